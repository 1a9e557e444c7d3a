/*
 * Checks what a running generator says about its kind and settings, and how the data session
 * tracks the current one. Plain fakes answer the kind and setting questions directly, without
 * being the session's generator. Scoped fakes make themselves the session's generator for as long
 * as they live, so their nesting decides which one the session returns. That state is shared, so a
 * scope has to end before code that expects no generator runs.
 */
#include "data/running_generator.h"

#include <gtest/gtest.h>

#include "data/session/data_session.h"
#include "tests/support/fake_running_generator.h"

namespace vlx::data::test {
namespace {

using vlx::test::TFakeRunningGenerator;
using vlx::test::TScopedFakeGenerator;

TEST(RunningGeneratorTest, KindTestsFollowTheClassTree) {
  struct TCase {
    const char* Kind;
    bool HtmlScript, Script, Report, Chm, Word, EPub;
  };
  // The kinds overlap: chm is also an HTML script and a script generator, and mobi answers as
  // EPub. code is a script generator without HTML, while word and pdf are report generators only.
  // An empty kind fits none of them.
  for (const TCase& c :
       {TCase{"html", true, true, false, false, false, false}, TCase{"chm", true, true, false, true, false, false},
        TCase{"qthelp", true, true, false, false, false, false}, TCase{"epub", true, true, false, false, false, true},
        TCase{"mobi", true, true, false, false, false, true}, TCase{"code", false, true, false, false, false, false},
        TCase{"word", false, false, true, false, true, false}, TCase{"pdf", false, false, true, false, false, false},
        TCase{"", false, false, false, false, false, false}}) {
    const TFakeRunningGenerator g(QString::fromLatin1(c.Kind));
    EXPECT_EQ(g.IsHtmlScriptGenerator(), c.HtmlScript) << c.Kind;
    EXPECT_EQ(g.IsScriptGenerator(), c.Script) << c.Kind;
    EXPECT_EQ(g.IsReportGenerator(), c.Report) << c.Kind;
    EXPECT_EQ(g.IsChmGenerator(), c.Chm) << c.Kind;
    EXPECT_EQ(g.IsWordGenerator(), c.Word) << c.Kind;
    EXPECT_EQ(g.IsEpubGenerator(), c.EPub) << c.Kind;
  }
}

TEST(RunningGeneratorTest, SettingsReadAsBooleansOnlyWhenTheyAreOne) {
  TFakeRunningGenerator g;
  // Booleans, numbers and text are mixed on purpose: "TRUE" counts in any case, " false " despite
  // its blanks, and "0" as text like the number 1 does.
  g.Settings = {{"b1", true}, {"b0", false}, {"t", "TRUE"}, {"f", " false "}, {"n1", 1}, {"n0", "0"}, {"x", "yes"}};
  // Both questions are asked for each name because one is not the negation of the other: a setting
  // can fail both.
  for (const char* name : {"b1", "t", "n1"}) {
    EXPECT_TRUE(g.CustomSettingIsTrue(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(g.CustomSettingIsFalse(QString::fromLatin1(name))) << name;
  }
  for (const char* name : {"b0", "f", "n0"}) {
    EXPECT_TRUE(g.CustomSettingIsFalse(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(g.CustomSettingIsTrue(QString::fromLatin1(name))) << name;
  }
  // Unassigned and unreadable settings are neither.
  for (const char* name : {"x", "missing"}) {
    EXPECT_FALSE(g.CustomSettingIsTrue(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(g.CustomSettingIsFalse(QString::fromLatin1(name))) << name;
  }
}

TEST(RunningGeneratorTest, ScopesNestAndGiveTheFormerBack) {
  // The session is shared, so a generator left behind by another test would spoil the comparisons
  // below; the test stops here in that case.
  ASSERT_EQ(vlx::data::RunDataSession().RunningGenerator(), nullptr);
  {
    TScopedFakeGenerator outer;
    EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), &outer);
    {
      TScopedFakeGenerator inner(QStringLiteral("pdf"));
      EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), &inner);
    }
    // The inner scope has to restore the generator it replaced, not clear the session.
    EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), &outer);
  }
  EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), nullptr);
}

}  // namespace
}  // namespace vlx::data::test
