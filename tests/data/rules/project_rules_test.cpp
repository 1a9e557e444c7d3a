// The rules, the project's date-time formats and the system variables on a real project of the
// server library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/rules/client_rules.h"
#include "data/rules/variables.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_meta.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "tests/support/fake_running_generator.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace vlx::data {
namespace {

using dataset::TMemDataTable;
using dataset::TValue;

vlx::test::TIsolatedHome IsolatedHome;

// Parent id for the topic rows that the tests add.
const QString RootTopic = QString::fromUtf16(RootTopicId);

namespace Var {
// Variables are looked up by these exact ids. Case counts: the lower-cased form of an id finds
// neither a value nor a caption.
const QString Title = QStringLiteral("B9235B49A5C64DEEAD6502F78F73EC3D");
const QString Author = QStringLiteral("CF7150479D3B46889E6D1C41742D7173");
const QString Date = QStringLiteral("6B1CCA8480784B0DA83E2D173605ACEC");
const QString DayLong = QStringLiteral("476707ED1F624EE48FF896D15DD5211A");
const QString CurrentDateTime = QStringLiteral("48024B1A532C487987F5A4AC6F9F5148");
const QString PageNumber = QStringLiteral("F8E10321CC6B4D6D981EB13776E2AA16");
const QString PageCount = QStringLiteral("0A564A207AD24A2C8FA189CD7D5094E5");
const QString TopicTitle = QStringLiteral("28B12790AD814335B259D5BF8DC67AD1");
const QString YearLong = QStringLiteral("09911E0E49C44D75A706105FB8797E5A");
}  // namespace Var

// The callback takes no arguments, so the id it returns has to live outside the test that sets it.
QString SelectedTopic;
QString UISelectedTopic() { return SelectedTopic; }

// Gives each test its own data session with a freshly created project in a temporary directory.
// The helpers work on that session's tables and meta data, so rows and formats set by one test do
// not reach the next.
class ProjectRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    // The new project's id has 32 characters. A failed assertion here keeps the test body from
    // running without a project.
    ASSERT_EQ(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("rules.vlx"))).size(), 32);
  }
  // The callback and the generator are cleared first, because Session() goes through FSession and
  // cannot be used after the reset.
  void TearDown() override {
    Session().VlxUIGetCurrentTopic = nullptr;
    Session().SetRunningGenerator(nullptr);
    FSession.reset();
  }
  // Takes the short table name: "tags" opens "tbl_tags".
  TMemDataTable* Api(const char* aName) {
    return Session().modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }
  // Appends a row, fills the named fields and posts it. Fields not listed are left for the table's
  // own rules to fill, and the new row stays current, so a test can read it back at once.
  void Add(const char* aTable, std::initializer_list<std::pair<const char*, TValue>> aFields) {
    TMemDataTable& t = *Api(aTable);
    t.Append();
    for (const auto& [field, value] : aFields) t.SetValue(t.FieldIndex(QLatin1String(field)), value);
    t.Post();
  }
  // Counts the rows whose idtopic equals the given topic, one lookup result per row.
  int CountOf(const char* aTable, const QString& aTopic) {
    return Api(aTable)->Lookup(QStringLiteral("idtopic"), {TValue(aTopic)}, QStringLiteral("idtopic")).size();
  }
  // Stores one format text as a meta value of the open project, under the format's key.
  void SetFormat(const char* aKey, const QString& aValue) {
    Session().VlxProjectsMetaEx->SetItemMetaStringValue(Session().VlxProjects->GetProjectId(), QLatin1String(aKey),
                                                        aValue);
  }

  // Declared before FSession and therefore destroyed after it, so the project's directory outlives
  // the session that uses it.
  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
};

TEST_F(ProjectRulesTest, PostedRowsCarryTheOpenProjectsId) {
  // The foreign project id given here must be overwritten on posting, not just filled in when
  // empty. The status row below covers the other case, with no id given.
  Add("tags", {{"name", "Beta"}, {"idproject", "SOMEONE"}});
  EXPECT_EQ(Api("tags")->AsString(Api("tags")->FieldIndex(QStringLiteral("idproject"))),
            Session().VlxProjects->GetProjectId());
  Add("status", {{"idstatus", "S1"}, {"caption", "Draft"}});
  EXPECT_EQ(Api("status")->AsString(Api("status")->FieldIndex(QStringLiteral("idproject"))),
            Session().VlxProjects->GetProjectId());
}

// Both topics get the same set of dependent rows, so the test shows that the clean-up removes
// those of the deleted topic and also that it spares those of the other.
TEST_F(ProjectRulesTest, DeletingATopicDeletesItsLinksPropertiesAndMeta) {
  for (const char* topic : {"A1000000000000000000000000000001", "A1000000000000000000000000000002"}) {
    Add("topics", {{"idtopics", topic}, {"idparent", RootTopic}, {"caption", "Topic"}});
    Add("topics_keywords", {{"idtopic", topic}, {"idkeyword", "C674637898DE49E3BB4167F6BFCE2FEB"}});
    Add("topics_tags", {{"idtopic", topic}, {"tagName", "Beta"}});
    Add("topicsproperties", {{"key", "color"}, {"value", "red"}, {"idtopic", topic}});
    Add("topicsmeta", {{"key", "k"}, {"value", "v"}, {"idtopic", topic}});
  }
  const QString gone = QStringLiteral("A1000000000000000000000000000001");
  const QString kept = QStringLiteral("A1000000000000000000000000000002");
  // A caller's filter on a link table survives the clean-up.
  TMemDataTable& links = *Api("topics_keywords");
  // The filter shows only the kept topic's row, so the row to be deleted is hidden at the time of
  // the clean-up, which still has to find it.
  links.SetFilter(dataset::TFilter::Equal(QStringLiteral("idtopic"), TValue(kept)));
  links.SetFiltered(true);
  TMemDataTable& topics = *Api("topics");
  // Delete acts on the current row. Without the assertion, a failed search would delete whichever
  // topic the cursor was on.
  ASSERT_TRUE(topics.Locate(QStringLiteral("idtopics"), {TValue(gone)}));
  topics.Delete();
  EXPECT_TRUE(links.Filtered());
  EXPECT_EQ(links.RecordCount(), 1);
  // The filter goes off before counting; otherwise a leftover row of the deleted topic could stay
  // hidden and the zero count would prove nothing.
  links.SetFiltered(false);
  for (const char* table : {"topics_keywords", "topics_tags", "topicsproperties", "topicsmeta"}) {
    EXPECT_EQ(CountOf(table, gone), 0) << table;
    EXPECT_EQ(CountOf(table, kept), 1) << table;
  }
}

TEST_F(ProjectRulesTest, DateTimeFormatsDefaultToTheProjectLanguageAndRoundTrip) {
  const TVlxProjectDateTimeFormat us = Session().VlxProjectsMetaEx->GetProjectDateTimeFormat();
  EXPECT_EQ(us.Date, QStringLiteral("m/d/yyyy"));
  // The default joins the short date and the short time of the project language with a space.
  EXPECT_EQ(us.CurrentDateTime, QStringLiteral("m/d/yyyy h:nn AMPM"));
  EXPECT_EQ(us.TimeLong, QStringLiteral("h:nn:ss AMPM"));
  EXPECT_EQ(us.Day, QStringLiteral("dd"));
  EXPECT_EQ(us.YearLong, QStringLiteral("yyyy"));

  // These two are stored before the language changes. Afterwards they keep their texts, while
  // formats never stored follow the new language: Date moves from m/d/yyyy to dd/mm/yyyy.
  SetFormat("Day", QStringLiteral("d"));
  SetFormat("daylong", QStringLiteral("dddd!"));  // keys match ignoring case
  Session().VlxProjects->SetProjectLanguage(1036);
  const TVlxProjectDateTimeFormat fr = Session().VlxProjectsMetaEx->GetProjectDateTimeFormat();
  EXPECT_EQ(fr.Day, QStringLiteral("d"));
  EXPECT_EQ(fr.DayLong, QStringLiteral("dddd!"));
  EXPECT_EQ(fr.Date, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(fr.DateLong, QStringLiteral("dddd d mmmm yyyy"));
  EXPECT_EQ(fr.Time, QStringLiteral("hh:nn"));
  EXPECT_EQ(fr.Month, QStringLiteral("mm"));

  TVlxProjectDateTimeFormat all;
  int n = 0;
  // Field is a pointer to member, so the key table drives the loop and a format added there is
  // covered too. Each field gets a different text, f1, f2 and so on, so two keys mixed up in
  // storage would show.
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys) all.*k.Field = QStringLiteral("f%1").arg(++n);
  Session().VlxProjectsMetaEx->SetProjectDateTimeFormat(all);
  const TVlxProjectDateTimeFormat back = Session().VlxProjectsMetaEx->GetProjectDateTimeFormat();
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
    EXPECT_EQ(back.*k.Field, all.*k.Field) << k.Key;
  // An empty text is stored and reads back as the default.
  all.Day.clear();
  Session().VlxProjectsMetaEx->SetProjectDateTimeFormat(all);
  EXPECT_EQ(Session().VlxProjectsMetaEx->GetProjectDateTimeFormat().Day, QStringLiteral("dd"));
}

// The moment is passed in, which makes the expected texts independent of the clock.
TEST_F(ProjectRulesTest, SystemVariableValues) {
  const rtl::TDateTime tuesday = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 0, 0);
  Session().VlxProjects->SetProjectTitle(QStringLiteral("The Guide"));
  Session().VlxProjects->SetProjectAuthor(QStringLiteral("Ann"));
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::Title, tuesday), QStringLiteral("The Guide"));
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::Author, tuesday), QStringLiteral("Ann"));
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::CurrentDateTime, tuesday),
            QStringLiteral("3/5/2024 2:07 PM"));
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::YearLong, tuesday), QStringLiteral("2024"));
  // A format stored in the project replaces the language's default for its variable: 3/5/2024
  // would now print as 2024-03-05.
  SetFormat("Date", QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::Date, tuesday), QStringLiteral("2024-03-05"));
  // The language supplies the day names as well as the default patterns, so the same Tuesday
  // becomes mardi.
  Session().VlxProjects->SetProjectLanguage(1036);
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::DayLong, tuesday), QStringLiteral("mardi"));
  // Page number and page count are known ids with captions, but they yield an empty text here, as
  // do an id in the wrong case and an empty id.
  for (const QString& id : {Var::PageNumber, Var::PageCount, Var::Date.toLower(), QString()})
    EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), id, tuesday), QString()) << id.toStdString();
  // This variant takes no moment, so the test asks only for some text and not for a particular
  // year.
  EXPECT_FALSE(GetSystemVariableValue(vlx::data::RunDataSession(), Var::YearLong).isEmpty());

  // Topic Title: the selected topic, or the generated one while a generator runs.
  Add("topics", {{"idtopics", "A1000000000000000000000000000001"}, {"idparent", RootTopic}, {"caption", "Selected"}});
  Add("topics", {{"idtopics", "A1000000000000000000000000000002"}, {"idparent", RootTopic}, {"caption", "Generated"}});
  SelectedTopic = QStringLiteral("A1000000000000000000000000000001");
  Session().VlxUIGetCurrentTopic = &UISelectedTopic;
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::TopicTitle, tuesday),
            QStringLiteral("Selected"));
  // The callback is still set and still names the first topic, so the changed answer shows that a
  // running generator takes precedence over the selection.
  vlx::test::TScopedFakeGenerator generator;
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::TopicTitle, tuesday),
            QStringLiteral("Generated"));

  // A missing business object is an "error" value, never an exception.
  TVlxProjectsMetaEx* meta = Session().VlxProjectsMetaEx;
  // The pointer is saved above and put back below, so that the session is whole again for
  // tear-down. EXPECT does not leave the function on failure, so the restoring line is still
  // reached.
  Session().VlxProjectsMetaEx = nullptr;
  EXPECT_EQ(GetSystemVariableValueAt(vlx::data::RunDataSession(), Var::Date, tuesday), QStringLiteral("error"));
  Session().VlxProjectsMetaEx = meta;
}

// Captions need neither a session nor a project, hence no fixture. They are fixed English texts,
// and an unknown id gives an empty string instead of an error.
TEST(SystemVariableCaptionTest, CaptionsByExactId) {
  EXPECT_EQ(GetSystemVariableCaption(Var::Title), QStringLiteral("Project Title"));
  EXPECT_EQ(GetSystemVariableCaption(Var::CurrentDateTime), QStringLiteral("Current Date/Time"));
  EXPECT_EQ(GetSystemVariableCaption(Var::PageNumber), QStringLiteral("Current Page Number"));
  EXPECT_EQ(GetSystemVariableCaption(Var::PageCount), QStringLiteral("Total Number of Pages"));
  EXPECT_EQ(GetSystemVariableCaption(Var::YearLong), QStringLiteral("Year - long"));
  EXPECT_EQ(GetSystemVariableCaption(Var::Title.toLower()), QString());
  EXPECT_EQ(GetSystemVariableCaption(QString()), QString());
}

}  // namespace
}  // namespace vlx::data
