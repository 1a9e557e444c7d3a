// The file runs: the importer bracket, ImportFiles' results and recorded errors, the new project of
// a run without one.
#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "import/import_files.h"
#include "import/importers/importer_base.h"
#include "tests/import/import_fixture.h"

using namespace vlx::import;
using vlx::test::TImportTest;
using vlx::test::TRecordingNotification;

using vlx::test::U;

namespace {

// Checks a single importer's bracket and whole file runs against the fixture's project. A probe
// importer looks at the shared data session from inside its own import, while the run tests write
// real files, import them, and compare the result, the recorded errors, the notifications and the
// topic tree. The tests reach the same session through RunDataSession, so counts are compared with
// a value taken beforehand.
class ImportFilesTest : public TImportTest {};

// An importer that records what the bracket shows it and answers, or raises, as told.
class TProbeImporter : public TVlxImporterBase {
 public:
  using TVlxImporterBase::TVlxImporterBase;
  bool Answer = true;
  bool Raise = false;
  bool WasActive = false;
  int ControlsSuspended = 0;

 protected:
  // Both observations are stored before the throw, so they can be checked in the raising round
  // too.
  bool DoImport() override {
    WasActive = Active();
    ControlsSuspended = vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount();
    if (Raise) throw vlx::rtl::EInOutError(U("disk gone"));
    return Answer;
  }
};

TEST_F(ImportFilesTest, TheBracketSuspendsTheControlsAndAlwaysCompletes) {
  for (const bool raise : {false, true}) {
    TProbeImporter importer(U("/x/y.rtf"));
    importer.Raise = raise;
    importer.Answer = false;
    int completions = 0;
    // Completion is reported after the importer has become inactive, and once per import, whether
    // DoImport returns or throws.
    importer.OnComplete = [&](TVlxImporterBase& aSender) {
      EXPECT_EQ(&aSender, &importer);
      EXPECT_FALSE(aSender.Active());
      ++completions;
    };
    // The count is a nesting depth, so the test expects one more than this during the import and
    // the same again afterwards, also when the exception passes through.
    const int before = vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount();
    if (raise) EXPECT_THROW(importer.Import(), vlx::rtl::EInOutError);
    else EXPECT_FALSE(importer.Import());
    EXPECT_TRUE(importer.WasActive);
    EXPECT_EQ(importer.ControlsSuspended, before + 1);
    EXPECT_EQ(vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount(), before);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(importer.Active());
  }
}

TEST_F(ImportFilesTest, TheRunIsTrueOnlyWhenSomethingWasImportedAndNothingFailed) {
  const QString text = Write(U("notes.txt"), "First line\nSecond line");
  const QString other = Write(U("manual.pdf"), "%PDF-1.4");
  const QString missing = FDir.filePath(U("missing.rtf"));
  const QString noImporter = U("No importer is available for this type of file.");
  const QString noFile =
      U("Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.");
  // A file without an importer is recorded as skipped and doesn't spoil the result: notes.txt with
  // manual.pdf is still true. A missing file is a failure and makes the run false in either order.
  // An empty list is false because nothing was imported.
  struct {
    QStringList Files;
    bool Result;
    QList<TVlxImporterError> Errors;
  } const cases[] = {
      {{text}, true, {}},
      {{other}, false, {{other, noImporter, true}}},
      {{text, other}, true, {{other, noImporter, true}}},
      {{missing, text}, false, {{missing, noFile, false}}},
      {{text, missing}, false, {{missing, noFile, false}}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    // Messages is static and would otherwise carry over from the previous run.
    TRecordingNotification::Messages.clear();
    TVlxImportFiles run;
    EXPECT_EQ(run.ImportFiles(c.Files), c.Result) << c.Files.join(u',').toStdString();
    // Must stop the test on a wrong size, because the loop below indexes Errors() by the expected
    // count.
    ASSERT_EQ(run.Errors().size(), c.Errors.size());
    QStringList shown;
    for (int i = 0; i < c.Errors.size(); ++i) {
      EXPECT_EQ(run.Errors()[i].ErrorFile, c.Errors[i].ErrorFile);
      EXPECT_EQ(run.Errors()[i].ErrorMessage, c.Errors[i].ErrorMessage);
      EXPECT_EQ(run.Errors()[i].Skipped, c.Errors[i].Skipped);
      shown << c.Errors[i].ErrorFile + U(": ") + c.Errors[i].ErrorMessage;
    }
    EXPECT_EQ(TRecordingNotification::Messages, shown);
  }
  // Every run that held notes.txt imported it as a topic of its own with the file's text.
  const QStringList tree = Tree();
  // Four of the six lists hold notes.txt, among them the two with a missing file, so a failure
  // neither stops the files after it nor takes back those before it.
  EXPECT_EQ(tree, QStringList(4, U("notes.txt")));
  // TopicId returns the first topic with this caption. The file's single LF comes back as CR LF,
  // the break between paragraphs.
  EXPECT_EQ(Body(TopicId(U("notes.txt"))), U("First line\r\nSecond line"));
}

class ImportFilesWithoutProject : public TImportTest {
 protected:
  // Set in the constructor because SetUp, which reads the flag, runs after it.
  ImportFilesWithoutProject() { OpenProjectAtStart = false; }
};

TEST_F(ImportFilesWithoutProject, ARunWithoutAProjectMakesANewOneFirst) {
  const QString text = Write(U("readme.txt"), "Hello");
  // Confirms the starting state; with a project already open the test would prove nothing.
  ASSERT_FALSE(vlx::data::RunDataSession().VlxProjects->GetProjectIsOpen());
  TVlxImportFiles run;
  EXPECT_TRUE(run.ImportFiles({text}));
  EXPECT_TRUE(vlx::data::RunDataSession().VlxProjects->GetProjectIsOpen());
  EXPECT_EQ(Tree(), QStringList{U("readme.txt")});
  // The topic hangs directly below the new project's own topic.
  EXPECT_EQ(vlx::data::RunDataSession().VlxTopics->GetTopicParent(TopicId(U("readme.txt"))),
            vlx::data::RunDataSession().VlxTopics->GetProjectTopic());
}

}  // namespace
