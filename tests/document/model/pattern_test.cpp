/*
 * Checks that SubstitutePattern replaces string placeholders, with or without an index, and leaves
 * other format codes as text.
 */
#include "document/model/zvpattern.h"

#include <gtest/gtest.h>

using namespace vlx::model;

TEST(ModelPattern, OnlySubstitutionIsUnderstood) {
  const QStringList args{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  // An index also moves the running position: "%1:s-%s" takes B, then C. Positions past the last
  // argument give nothing, and "%%" gives one percent sign.
  const struct {
    const char* Pattern;
    const char* Expected;
  } cases[] = {{"%s.", "A."},         {"%s.%s)", "A.B)"}, {"%1:s-%s", "B-C"},
               {"%%s", "%s"},         {"100%", "100%"},   {"%d %x %n %p", "%d %x %n %p"},
               {"%s%s%s%s%s", "ABC"}, {"%9:s|%s", "|"},   {"%99999999999:s", ""},
               {"%-10s", "%-10s"},    {"%*s", "%*s"},     {"%2:S", "C"},
               {"%1:", "%1:"},        {"%:s", "%:s"},     {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(SubstitutePattern(QLatin1String(c.Pattern), args), QLatin1String(c.Expected)) << c.Pattern;
  EXPECT_EQ(SubstitutePattern(QStringLiteral("%s"), {}), QString());
}
