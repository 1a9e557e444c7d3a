// The import job without a window: each file's result and recorded error, what the view sees
// (progress, each file's start, the messages after the run), a stop between files, an importer
// that raises, and the new project of a run without one.
#include "app/import_job.h"

#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "import/import_session.h"
#include "import/importers/importer_base.h"
#include "platform/rtl/exception.h"
#include "tests/import/import_fixture.h"

namespace {

using vlx::app::TVlxImporterError;
using vlx::app::TVlxImportFileResult;
using vlx::app::TVlxImportJob;
using vlx::test::TRecordingNotification;
using vlx::test::U;

// Files ending in ".raise" go to an importer that raises, after it counted the suspended controls.
int ControlsSuspendedInImporter = 0;

class TRaisingImporter : public vlx::import::TVlxImporterBase {
 public:
  using TVlxImporterBase::TVlxImporterBase;

 protected:
  // The count is taken just before the throw, while the brackets are still open; once the
  // exception has left Run it is back at its old value.
  bool DoImport() override {
    ControlsSuspendedInImporter = vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount();
    throw vlx::rtl::EInOutError(U("disk gone"));
  }
};

// The importer registry is global to the process. The static value runs the registration on the
// first call and keeps later calls from adding the importer twice.
void RegisterRaisingImporter() {
  static const bool registered = [] {
    vlx::import::TVlxImporterRegistry::Global().Register(
        {U("raising"), {U(".raise")},
         [](const vlx::import::TVlxImportContext& aContext, const QString& aFileName,
            const vlx::import::TVlxImportOptions&) {
           return std::unique_ptr<vlx::import::TVlxImporterBase>(new TRaisingImporter(aContext, aFileName));
         },
         nullptr});
    return true;
  }();
  (void)registered;
}

// Writes every call of the job as one line into a single list, so a test can compare the order of
// progress, file starts and messages and not only their content.
class TRecordingView : public vlx::app::IVlxImportJobView {
 public:
  void Progress(const QString& aPhase, int aDone, int aTotal) override {
    Lines << U("progress %1 %2/%3").arg(aPhase).arg(aDone).arg(aTotal);
  }
  // The default -1 means no stop. With 1 the answer turns true as soon as the first file has
  // started, so the job sees it when it next asks.
  bool CancelRequested() const override { return CancelAfter >= 0 && Started >= CancelAfter; }
  void FileStarting(const QString& aFileName) override {
    ++Started;
    Lines << U("start ") + QFileInfo(aFileName).fileName();
  }
  void ShowMessage(const QString& aText, bool aWarning) override {
    Lines << (aWarning ? U("warning ") : U("error ")) + aText;
  }
  QStringList Lines;
  int Started = 0;
  int CancelAfter = -1;
};

class ImportJob : public vlx::test::TImportTest {
 protected:
  // Only prepares the job: the files are set here, and the test runs it with the view of its
  // choice.
  std::unique_ptr<TVlxImportJob> Job(const QStringList& aFiles) {
    auto job = std::make_unique<TVlxImportJob>(Session(), vlx::import::ImportPartOf(Session()));
    job->Files = aFiles;
    return job;
  }
};

TEST_F(ImportJob, TheRunIsTrueOnlyWhenSomethingWasImportedAndNothingFailed) {
  const QString text = Write(U("notes.txt"), "First line\nSecond line");
  const QString other = Write(U("manual.pdf"), "%PDF-1.4");
  const QString missing = FDir.filePath(U("missing.rtf"));
  const QString noImporter = U("No importer is available for this type of file.");
  const QString noFile =
      U("Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.");
  // A skipped file doesn't spoil a run that imported another one, a failed file does in either
  // order, and an empty list is false without any error.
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
    // Messages are collected in a static list across runs; without this each case would see those
    // of the case before it.
    TRecordingNotification::Messages.clear();
    std::unique_ptr<TVlxImportJob> job = Job(c.Files);
    // This view passes the job's messages on to the notification service, where the recorder picks
    // them up.
    vlx::app::TVlxImportNotificationView view;
    EXPECT_EQ(job->Run(view), c.Result) << c.Files.join(u',').toStdString();
    ASSERT_EQ(job->Errors().size(), c.Errors.size());
    QStringList shown;
    for (int i = 0; i < c.Errors.size(); ++i) {
      EXPECT_EQ(job->Errors()[i].ErrorFile, c.Errors[i].ErrorFile);
      EXPECT_EQ(job->Errors()[i].ErrorMessage, c.Errors[i].ErrorMessage);
      EXPECT_EQ(job->Errors()[i].Skipped, c.Errors[i].Skipped);
      shown << c.Errors[i].ErrorFile + U(": ") + c.Errors[i].ErrorMessage;
    }
    EXPECT_EQ(TRecordingNotification::Messages, shown);
    // Each file of these uncancelled runs has a result, the skipped and the failed ones included.
    EXPECT_EQ(job->Results().size(), static_cast<size_t>(c.Files.size()));
  }
  // Every run that held notes.txt imported it as a topic of its own with the file's text.
  EXPECT_EQ(Tree(), QStringList(4, U("notes.txt")));
  // The file holds a bare line feed, and the topic's text comes back with carriage return and line
  // feed.
  EXPECT_EQ(Body(TopicId(U("notes.txt"))), U("First line\r\nSecond line"));
}

TEST_F(ImportJob, TheViewSeesEachFileTheCountsAndTheMessagesAfterTheFiles) {
  const QString text = Write(U("a.txt"), "A");
  const QString other = Write(U("b.pdf"), "%PDF-1.4");
  const QString missing = FDir.filePath(U("c.rtf"));
  std::unique_ptr<TVlxImportJob> job = Job({text, other, missing});
  TRecordingView view;

  EXPECT_FALSE(job->Run(view));

  // Progress opens with 0/3 and then follows each finished file, whatever its outcome. The skipped
  // file gives a warning and the failed one an error, and both come after the last count.
  EXPECT_EQ(view.Lines,
            (QStringList{U("progress Importing files 0/3"), U("start a.txt"), U("progress Importing files 1/3"),
                         U("start b.pdf"), U("progress Importing files 2/3"), U("start c.rtf"),
                         U("progress Importing files 3/3"),
                         U("warning ") + other + U(": No importer is available for this type of file."),
                         U("error ") + missing +
                             U(": Error importing file. No file specified or file doesn't exist. Please specify a "
                               "valid file to import.")}));
  ASSERT_EQ(job->Results().size(), 3u);
  // A result names the importer that took the file. For the pdf the name is empty, because none
  // did.
  EXPECT_EQ(job->Results()[0].Importer, U("file"));
  EXPECT_EQ(job->Results()[0].Result, TVlxImportFileResult::Imported);
  EXPECT_EQ(job->Results()[1].Importer, QString());
  EXPECT_EQ(job->Results()[1].Result, TVlxImportFileResult::Skipped);
  EXPECT_EQ(job->Results()[2].Result, TVlxImportFileResult::Failed);
  EXPECT_FALSE(job->Cancelled());
  // The job's view is the only way its messages reach the user.
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
}

TEST_F(ImportJob, AStopBetweenFilesKeepsWhatWasImportedAndAnswersFalse) {
  const QString first = Write(U("first.txt"), "1");
  const QString second = Write(U("second.txt"), "2");
  std::unique_ptr<TVlxImportJob> job = Job({first, second});
  TRecordingView view;
  // The stop is asked for while the first file is under way. That file is still finished, and the
  // second never starts.
  view.CancelAfter = 1;
  const int before = Session().modDataConnection->DataControlsUpdateCount();

  EXPECT_FALSE(job->Run(view));

  EXPECT_TRUE(job->Cancelled());
  ASSERT_EQ(job->Results().size(), 1u);
  EXPECT_EQ(Tree(), QStringList{U("first.txt")});
  // A stopped run has to give back the suspension of the data controls too, or they would stay
  // frozen after it.
  EXPECT_EQ(Session().modDataConnection->DataControlsUpdateCount(), before);
}

TEST_F(ImportJob, AnImporterThatRaisesEndsTheRunsBracketAndPassesOn) {
  RegisterRaisingImporter();
  const QString text = Write(U("a.txt"), "A");
  const QString raising = Write(U("b.raise"), "x");
  // The raising file stands in the middle: a.txt shows that earlier work is kept, and c.txt that
  // the run doesn't go on after the exception.
  std::unique_ptr<TVlxImportJob> job = Job({text, raising, Write(U("c.txt"), "C")});
  TRecordingView view;
  const int before = Session().modDataConnection->DataControlsUpdateCount();

  EXPECT_THROW(job->Run(view), vlx::rtl::EInOutError);

  // The run's bracket and the importer's are both open while it works, both closed after.
  EXPECT_EQ(ControlsSuspendedInImporter, before + 2);
  EXPECT_EQ(Session().modDataConnection->DataControlsUpdateCount(), before);
  EXPECT_EQ(Tree(), QStringList{U("a.txt")});
  EXPECT_FALSE(view.Lines.contains(U("start c.txt")));
}

class ImportJobWithoutProject : public vlx::test::TImportTest {
 protected:
  // Set in the constructor, as the fixture's setup, which runs after it, is what would open the
  // project.
  ImportJobWithoutProject() { OpenProjectAtStart = false; }
};

TEST_F(ImportJobWithoutProject, ARunWithoutAProjectMakesANewOneFirst) {
  const QString text = Write(U("readme.txt"), "Hello");
  ASSERT_FALSE(Session().VlxProjects->GetProjectIsOpen());
  TVlxImportJob job(Session(), vlx::import::ImportPartOf(Session()));
  job.Files = {text};
  vlx::app::TVlxImportNotificationView view;
  EXPECT_TRUE(job.Run(view));
  EXPECT_TRUE(Session().VlxProjects->GetProjectIsOpen());
  EXPECT_EQ(Tree(), QStringList{U("readme.txt")});
  // With no topic chosen by anyone, the file goes directly under the root of the new project.
  EXPECT_EQ(Session().VlxTopics->GetTopicParent(TopicId(U("readme.txt"))), Session().VlxTopics->GetProjectTopic());
}

}  // namespace
