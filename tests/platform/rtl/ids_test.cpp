/*
 * Checks that new ids have the shape of a random GUID without dashes and that IsValidId refuses
 * text of another form.
 */
#include "platform/rtl/ids.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSet>

using namespace vlx::rtl;

TEST(Ids, AreThirtyTwoUpperCaseHexDigitsOfARandomGuid) {
  QSet<QString> seen;
  // Digit 13 is the version and digit 17 the variant, 8 to B.
  const QRegularExpression shape(QStringLiteral("^[0-9A-F]{12}4[0-9A-F]{3}[89AB][0-9A-F]{15}$"));
  for (int i = 0; i < 200; ++i) {
    QString id = CreateNewId();
    EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(IsValidId(id));
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200);
  // This text has 31 digits; the next has 32 characters but ends in G.
  EXPECT_FALSE(IsValidId(QStringLiteral("923BBCA384CB4BD1B935C8C7AA8AB7C")));
  EXPECT_FALSE(IsValidId(QStringLiteral("923BBCA384CB4BD1B935C8C7AA8AB7CG")));
}
