// Build meta: the HTML Help window flags and the overrides of the project settings and formats.
#include "data/tagsstatus/func_builds_meta.h"

#include "data/session/data_session.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {
namespace {

class BuildsMetaTest : public TFuncTest {
 protected:
  void SetUp() override {
    TFuncTest::SetUp();
    // MetaEx is given just a session and a table, so the objects it works with are placed on the
    // session, where it can look them up.
    vlx::data::RunDataSession().VlxBuildsMeta = &MetaObject;
    vlx::data::RunDataSession().VlxProjectsMetaEx = &ProjectsMetaObject;
  }
  void TearDown() override {
    // The run session outlives this fixture, so it must not keep pointers to the fixture's
    // members.
    vlx::data::RunDataSession().VlxBuildsMeta = nullptr;
    vlx::data::RunDataSession().VlxProjectsMetaEx = nullptr;
  }
  // The tables are declared before the objects built on their clones, because members are
  // initialised in this order and destroyed in reverse.
  TTestTable Meta{QStringLiteral("buildsmeta")};
  TTestTable ProjectsMeta{QStringLiteral("projectsmeta")};
  TVlxBuildsMeta MetaObject{vlx::data::RunDataSession(), Meta.Clone.get()};
  // Works on the same clone as MetaObject, so what one writes the other reads.
  TVlxBuildsMetaEx MetaEx{vlx::data::RunDataSession(), Meta.Clone.get()};
  TVlxProjectsMetaEx ProjectsMetaObject{vlx::data::RunDataSession(), ProjectsMeta.Clone.get()};
};

TEST_F(BuildsMetaTest, HtmlHelpWindowFlags) {
  struct TCase {
    QList<QPair<const char*, bool>> Keys;
    QString Buttons, Pane;
  };
  // The first case sets no key and gives the defaults. In the second, the two keys together clear
  // 0x40000 and set 0x40 in the pane value: 0x61520 becomes 0x21560. In the third, two keys add
  // 0x80800 to the buttons and one takes away 0x2000, so 0x304E becomes 0x8184E. In the fourth,
  // the buttons lose 0x2 and the pane loses 0x1400, giving 0x304C and 0x60120.
  const TCase cases[] = {
      {{}, "0x304E", "0x61520"},
      {{{"WinBtnCaptionVisible", false}, {"WinPosSave", false}}, "0x304E", "0x21560"},
      {{{"WinBtnLocateVisible", true}, {"WinBtnJump2Visible", true}, {"WinBtnPrintVisible", false}},
       "0x8184E",
       "0x61520"},
      {{{"WinTabSearchVisible", false}, {"WinTabFavoriteVisible", false}, {"WinBtnShowHideVisible", false}},
       "0x304C",
       "0x60120"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    // Each case gets a build of its own, so its keys do not reach the next one. n is already
    // incremented when a check fails, so build B0 is reported as 1.
    const QString build = QStringLiteral("B%1").arg(n++);
    for (const auto& [key, value] : c.Keys) MetaObject.SetItemMetaBoolValue(build, key, value);
    EXPECT_EQ(MetaEx.GetChmButtonVisibilityHex(build), c.Buttons) << n;
    EXPECT_EQ(MetaEx.GetChmNavigationPaneStyleHex(build), c.Pane) << n;
  }
}

TEST_F(BuildsMetaTest, ProjectSettingsOverridesAlone) {
  // With false the project's own settings are left out, so a build without overrides gives empty
  // texts and -1 for the numbers.
  TVlxProjectSettings none = MetaEx.GetProjectSettingsOverrides("B1", false);
  EXPECT_EQ(none.Title + none.Author + none.DefaultTopic + none.Version + none.Copyright + none.Summary + none.Comment,
            "");
  EXPECT_EQ(none.Language, -1);
  EXPECT_EQ(none.Charset, -1);

  TVlxProjectSettings given;
  given.Title = "T";
  given.Author = "A";
  given.DefaultTopic = "D";
  given.Version = "V";
  given.Copyright = "C";
  given.Summary = "S";
  given.Comment = "M";
  given.Language = 1031;
  // Stays at -1, the value for "no override", next to a language that is set, so the two numbers
  // are shown to be stored independently.
  given.Charset = -1;
  MetaEx.SetProjectSettingsOverrides("B1", given);
  // Reads the raw entries, since the stored names do not follow the fields: DefaultTopic is kept
  // under iddefaulttopic and Title under caption.
  EXPECT_EQ(MetaObject.GetItemMetaStringValue("B1", "ProjectSettingsOverride_iddefaulttopic", ""), "D");
  EXPECT_EQ(MetaObject.GetItemMetaStringValue("B1", "ProjectSettingsOverride_caption", ""), "T");
  const TVlxProjectSettings read = MetaEx.GetProjectSettingsOverrides("B1", false);
  EXPECT_EQ(QStringList(
                {read.Title, read.Author, read.DefaultTopic, read.Version, read.Copyright, read.Summary, read.Comment}),
            QStringList({"T", "A", "D", "V", "C", "S", "M"}));
  EXPECT_EQ(read.Language, 1031);
  EXPECT_EQ(read.Charset, -1);
  // Another build is untouched; a reset keeps the rows with empty values.
  EXPECT_EQ(MetaEx.GetProjectSettingsOverrides("B2", false).Author, "");
  const int rows = Meta.Rows({"key"}).size();
  MetaEx.ResetProjectSettingsOverrides("B1");
  EXPECT_EQ(Meta.Rows({"key"}).size(), rows);
  const TVlxProjectSettings reset = MetaEx.GetProjectSettingsOverrides("B1", false);
  EXPECT_EQ(reset.Title + reset.Comment, "");
  // The row is kept with an empty value, which must read back as -1 and not as 0.
  EXPECT_EQ(reset.Language, -1);
}

TEST_F(BuildsMetaTest, DateTimeOverridesOverTheProjectFormats) {
  const TVlxProjectDateTimeFormat project = ProjectsMetaObject.GetProjectDateTimeFormat();
  // If the project had no date format, the merged check below could not tell a fallback from an
  // empty override.
  ASSERT_FALSE(project.Date.isEmpty());
  TVlxProjectDateTimeFormat given;
  given.DateLong = "dddd d mmmm yyyy";
  given.Year = "yyyy";
  MetaEx.SetProjectDateTimeOverrides("B1", given);
  EXPECT_EQ(MetaObject.GetItemMetaStringValue("B1", "DateTimeOverride_DateLong", ""), "dddd d mmmm yyyy");
  const TVlxProjectDateTimeFormat alone = MetaEx.GetProjectDateTimeFormatOverrides("B1", false);
  EXPECT_EQ(alone.DateLong, "dddd d mmmm yyyy");
  // Date was not overridden: it is empty here, and with true it comes from the project.
  EXPECT_EQ(alone.Date, "");
  const TVlxProjectDateTimeFormat merged = MetaEx.GetProjectDateTimeFormatOverrides("B1", true);
  EXPECT_EQ(merged.DateLong, "dddd d mmmm yyyy");
  EXPECT_EQ(merged.Year, "yyyy");
  EXPECT_EQ(merged.Date, project.Date);
  EXPECT_EQ(merged.TimeLong, project.TimeLong);
  MetaEx.ResetProjectDateTimeFormatOverrides("B1");
  const TVlxProjectDateTimeFormat back = MetaEx.GetProjectDateTimeFormatOverrides("B1", true);
  // Goes through the key table by pointer to member, so after a reset each format listed there
  // must equal the project's again.
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
    EXPECT_EQ(back.*k.Field, project.*k.Field) << k.Key;
}

TEST_F(BuildsMetaTest, FailuresAreLoggedWithTheBuildId) {
  // These rules refuse changes while RefuseChanges is set, which makes the writes below fail.
  Meta.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  // The failure is logged and still reaches the caller as an exception.
  EXPECT_ANY_THROW(MetaEx.SetProjectDateTimeOverrides("B1", {}));
  EXPECT_ANY_THROW(MetaEx.ResetProjectSettingsOverrides("B1"));
  ASSERT_GE(LoggedTitles().size(), 2);
  // Searched for anywhere in the list, as other titles may be logged too. The build id appears
  // with its value, the format argument just as a fixed word.
  EXPECT_TRUE(LoggedTitles().contains("TVlxBuildsMetaEx.SetProjectDateTimeOverrides(\"B1\", DATETIME_FORMAT)"))
      << qPrintable(LoggedTitles().join('\n'));
  EXPECT_EQ(LoggedTitles().last(), "TVlxBuildsMetaEx.ResetProjectSettingsOverrides(\"B1\")");
}

}  // namespace
}  // namespace vlx::data::test
