// A project's style templates: the default set from the style files or the standard templates,
// and templates saved in a project and read back after reopening, through the real server library.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/styles/func_styles.h"
#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

using namespace vlx;
using namespace vlx::data;
using model::TZVStyle;
using model::TZVStyleTemplateKind;

namespace {

// A global, so it is constructed before main runs any test and lasts until the process ends.
vlx::test::TIsolatedHome IsolatedHome;

// Keeps the index order of the templates, so comparing two of these lists checks the order as well
// as the names.
QStringList Names(const TZVStyle& aSheet) {
  QStringList names;
  for (int i = 0; i < aSheet.StyleTemplates().Count(); ++i) names << aSheet.StyleTemplates()[i].Name();
  return names;
}

// A style file holding one template of the given name.
void WriteStyleFile(const QString& aFolder, const QString& aName) {
  // Creates missing parent folders and is content if the folder is there. The file name is
  // appended directly below, so aFolder must end with a slash.
  QDir().mkpath(aFolder);
  TZVStyle sheet;
  sheet.StyleTemplates().Add().SetName(aName);
  ASSERT_TRUE(vlx::formats::SaveToZVST(sheet.StyleTemplates(), aFolder + QStringLiteral("default.vxs"),
                                       model::TZVStyleUnits::zvstuPixels));
}

class ProjectStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    // The trailing slash is added by hand because filePath gives none. Neither folder exists yet,
    // so a test that writes no style file leaves TVlxStyles with the standard templates.
    FUserPath = FDir.filePath(QStringLiteral("user")) + u'/';
    FSystemPath = FDir.filePath(QStringLiteral("system")) + u'/';
    FStyles = std::make_unique<TVlxStyles>(vlx::data::RunDataSession(), FUserPath, FSystemPath);
    // Subscribed before the project is made, so FChanges counts from there on; the tests rely on
    // NewProject adding nothing to it.
    FSubscription = di::ServiceLocator<services::IVlxCliServiceEvents>()->OnStyleTemplatesChanged().Subscribe(
        [this] { ++FChanges; });
    ASSERT_EQ(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("styles.vlx"))).size(), 32);
  }
  void TearDown() override {
    // The handler increments a member through this, so the subscription ends before the session is
    // taken down.
    FSubscription = {};
    FSession.reset();
  }
  dataset::TMemDataTable* Api(const char* aName) {
    return Session().modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }
  // Declared first and so destroyed last: the folder is removed after the objects that use files
  // in it.
  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
  QString FUserPath, FSystemPath;
  std::unique_ptr<TVlxStyles> FStyles;
  services::TVlxEventSubscription FSubscription;
  int FChanges = 0;
};

// The sheet starts with a template named "Old", and the exact count and first names show that
// loading replaces the content instead of adding to it.
TEST_F(ProjectStylesTest, ProjectWithoutTemplatesGetsTheStandardSet) {
  TZVStyle sheet;
  sheet.StyleTemplates().Add().SetName(QStringLiteral("Old"));
  FStyles->_LoadFromProject(&sheet);
  const QStringList names = Names(sheet);
  ASSERT_EQ(names.size(), 44);
  EXPECT_EQ(names.mid(0, 5), QStringList({"Normal", "Normal Indent", "No Spacing", "heading 1", "heading 2"}));
  // Three names come before the headings, so heading n sits at index n + 2 and heading 9 at index
  // 11.
  EXPECT_EQ(names[11], QStringLiteral("heading 9"));
  EXPECT_EQ(names[12], QStringLiteral("List Paragraph"));
  EXPECT_EQ(FChanges, 2);
  // Zero means that every update begun on the templates during loading was also ended.
  EXPECT_EQ(sheet.StyleTemplates().UpdateCount(), 0);
  EXPECT_EQ(sheet.StyleTemplates().NameCounter(), 0);
}

TEST_F(ProjectStylesTest, DefaultSetComesFromTheUserFileElseTheSystemFile) {
  TZVStyle sheet;
  WriteStyleFile(FSystemPath, QStringLiteral("From system"));
  // With false the templates are replaced without an event; with true, further down, the same call
  // raises one.
  FStyles->_ResetStyleTemplates(&sheet, false);
  EXPECT_EQ(Names(sheet), QStringList{"From system"});
  EXPECT_EQ(FChanges, 0);
  // Both files exist from here on, so the result shows that the user file wins over the system
  // file.
  WriteStyleFile(FUserPath, QStringLiteral("From user"));
  FStyles->_ResetStyleTemplates(&sheet, true);
  EXPECT_EQ(Names(sheet), QStringList{"From user"});
  EXPECT_EQ(FChanges, 1);

  // A null sheet is accepted and raises no event, even though the flag asks for one.
  FStyles->_ResetStyleTemplates(nullptr, true);
  EXPECT_EQ(FChanges, 1);
}

TEST_F(ProjectStylesTest, TemplatesSurviveSaveAndReopen) {
  TZVStyle sheet;
  auto& templates = sheet.StyleTemplates();
  // The references returned by Add are still used after later Add calls, so the collection must
  // keep its templates in place as it grows.
  auto& normal = templates.Add();
  normal.SetName(QStringLiteral("Normal"));
  auto& note = templates.Add();
  // Spaces, quotes and a bar could be mistaken for separators in a stored text, and the next name
  // adds a letter outside ASCII; both must come back unchanged.
  note.SetName(QStringLiteral("Note with spaces, \"quotes\" | and bars"));
  note.SetParentId(normal.Id());
  note.SetNextId(normal.Id());
  note.ParaStyle().SetLeftIndent(33);
  note.SetValidParaProperties({model::TZVParaInfoProperty::zvpiLeftIndent});
  auto& mark = templates.Add();
  mark.SetName(QStringLiteral("Kr\u00e4ftig markiert"));
  mark.SetKind(TZVStyleTemplateKind::zvstkText);
  mark.TextStyle().SetStyle({model::TFontStyle::fsBold});
  mark.SetValidTextProperties({model::TZVFontInfoProperty::zvfiBold});
  FStyles->_SaveToProject(&sheet);
  Session().VlxProjects->SaveProject();
  // The file name is taken while the project is still open, as it is needed to open it again.
  const QString file = Session().VlxProjects->GetProjectName();
  Session().VlxProjects->CloseProject();
  ASSERT_FALSE(Session().VlxProjects->OpenProject(file, false).isEmpty());

  TZVStyle reopened;
  FStyles->_LoadFromProject(&reopened);
  // Saving, closing and reopening raise nothing; the one event comes from loading, against two
  // when the standard set has to be used.
  EXPECT_EQ(FChanges, 1);
  EXPECT_EQ(Names(reopened), Names(sheet));
  const auto& r = reopened.StyleTemplates();
  ASSERT_EQ(r.Count(), 3);
  // Parent and next must point into the reopened set itself, which shows that the links were
  // rebuilt from the stored ids.
  EXPECT_EQ(r[1].Parent(), &r[0]);
  EXPECT_EQ(r[1].Next(), &r[0]);
  EXPECT_EQ(r[1].Id(), note.Id());
  EXPECT_EQ(r[1].ParaStyle().LeftIndent(), 33);
  EXPECT_EQ(r[2].Kind(), TZVStyleTemplateKind::zvstkText);
  EXPECT_EQ(r[2].TextStyle().Style(), model::TFontStyles({model::TFontStyle::fsBold}));
}

// The session and its objects are still there, but no project is open; saving must then do nothing
// and not throw.
TEST_F(ProjectStylesTest, NothingIsSavedWithoutAnOpenProject) {
  Session().VlxProjects->CloseProject();
  TZVStyle sheet;
  sheet.StyleTemplates().Add();
  EXPECT_NO_THROW(FStyles->_SaveToProject(&sheet));
}

}  // namespace
