// The script window's controller: builds and runs over the real engine with their report lines,
// files in and out, the question before the text is left, and template mode's name rules.
#include "app/scripts/script_editor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "generation/generator_scripter.h"
#include "shell/init.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::test::TRecordingNotification;

// The expected texts are written out here, so a change of wording in the program makes the
// comparisons below fail.
const QString ModifiedQuestion =
    QStringLiteral("The current project has been modified. Do you want to save it first ?");
const QString EmptyNameError =
    QStringLiteral("The script's name is empty. Please specify a valid unique name for that script.");
const QString UsedNameError = QStringLiteral(
    "The script's name is already used by another script. Please specify a valid unique name for that script.");
const QString PasNameError = QStringLiteral(
    "The script's name must include \".pas.\" before the extension. For example \"script.pas.html\" is a valid "
    "script name while \"script.html.pas\" isn't.");

// Plays the window for the controller. Its fields are public, so a test sets what the user would
// have done and reads back what the controller did to the view.
class TFakeScriptView : public IVlxScriptEditorView {
 public:
  QString Text;
  int CaretLine = 0, CaretColumn = 0;
  bool Modified = false;
  QStringList Messages;
  QString Name;
  // An empty answer stands for a dialog that was cancelled.
  QString OpenAnswer, SaveAnswer;
  QList<TVlxFileDialogRequest> Requests;

  QString ScriptText() const override { return Text; }
  // Text set by the controller counts as unmodified, so after a load or a new script no question
  // is due until Type() is called.
  void SetScriptText(const QString& aText, int aLine, int aColumn) override {
    Text = aText;
    CaretLine = aLine;
    CaretColumn = aColumn;
    Modified = false;
  }
  bool IsModified() const override { return Modified; }
  void SetModified(bool isModified) override { Modified = isModified; }
  void ClearMessages() override { Messages.clear(); }
  void AddMessage(const QString& aLine) override { Messages.append(aLine); }
  QString ScriptNameText() const override { return Name; }
  void SetScriptNameText(const QString& aName) override { Name = aName; }
  // The request is kept before answering, so tests can check its filter and folder and also count
  // how many dialogs were opened.
  QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) override {
    Requests.append(aRequest);
    return OpenAnswer;
  }
  QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest) override {
    Requests.append(aRequest);
    return SaveAnswer;
  }
  // Stands for the user's typing: it changes the text without the controller and marks it as
  // modified, which SetScriptText() doesn't.
  void Type(const QString& aText) {
    Text = aText;
    Modified = true;
  }
};

class ScriptEditor : public ::testing::Test {
 protected:
  // The container is built once and shared by the tests of this suite, while editor, view and
  // folder are new for each test.
  static void SetUpTestSuite() {
    Container = new vlx::di::TContainer;
    vlx::shell::TVlxCliInit::BuildDiContainer(*Container);
  }
  // GoogleTest calls this after the last test's fixture is gone, so the editors that use a
  // scripter from the container are destroyed before it.
  static void TearDownTestSuite() {
    delete Container;
    Container = nullptr;
  }
  void SetUp() override {
    TRecordingNotification::Messages.clear();
    // The answer is static and outlives a test. It is cleared here and in TearDown(), so an answer
    // set by one test can't decide a question in another.
    TRecordingNotification::Answer = nullptr;
    // The editor gets no data session here; the test about the data controls builds its own editor
    // with one.
    FEditor = std::make_unique<TVlxScriptEditor>(nullptr, Container->Resolve<vlx::generation::IVlxGeneratorScripter>());
    FEditor->ScriptsFolder = [this] { return FDir.path(); };
    FEditor->SetView(&FView);
  }
  void TearDown() override { TRecordingNotification::Answer = nullptr; }
  // Writes the bytes as they are, so a test decides on encoding and byte order mark itself. The
  // file is closed when the function returns, so the path can be read at once.
  QString Write(const QString& aName, const QByteArray& aBytes) {
    const QString path = FDir.filePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return path;
  }
  // Gives the same result to whatever question is asked, until another answer is set or the test
  // ends.
  static void AnswerWith(int aResult) {
    TRecordingNotification::Answer = [aResult](const QString&) { return aResult; };
  }

  static inline vlx::di::TContainer* Container = nullptr;
  QTemporaryDir FDir;
  TFakeScriptView FView;
  // Declared last and so destroyed first: the editor holds a pointer to FView and a callback that
  // reads FDir, and both must outlive it.
  std::unique_ptr<TVlxScriptEditor> FEditor;
};

TEST_F(ScriptEditor, RunListsTheBuildTheRunAndEachPrintedText) {
  // With neither a file nor a template set, showing the window starts a new script, with the caret
  // on the empty line between begin and end.
  FEditor->Shown();
  EXPECT_EQ(FView.Text, QStringLiteral("begin\n  \nend."));
  EXPECT_EQ(std::pair(FView.CaretLine, FView.CaretColumn), std::pair(2, 1));
  EXPECT_FALSE(FView.Modified);
  // The calls show how printed text becomes lines. "two" and "three" stay apart although printf
  // adds no line end, and the line break inside the last text splits it into "four" and "five".
  FView.Type(
      QStringLiteral("begin\n  printfln('one', []);\n  printf('%s', ['two']);\n  printfln('three', []);\n  "
                     "printf('four'#13#10'five', []);\nend."));
  EXPECT_TRUE(FEditor->BuildAndRunScript());
  EXPECT_EQ(FView.Messages, (QStringList{"[Info] Building...", "[Info] Done.", "[Info] Running...", "one", "two",
                                         "three", "four", "five", "[Info] Done."}));
  // A second run starts a new list.
  EXPECT_TRUE(FEditor->BuildAndRunScript());
  // The nine lines of the first run again, not eighteen.
  EXPECT_EQ(FView.Messages.size(), 9);
  // Building alone runs nothing.
  EXPECT_TRUE(FEditor->BuildScript());
  EXPECT_EQ(FView.Messages, (QStringList{"[Info] Building...", "[Info] Done."}));
}

TEST_F(ScriptEditor, CompileErrorsAreListedWithTheirPlaceAndNothingRuns) {
  FView.Type(QStringLiteral("begin\n  printfln('x', []);\n  undefinedthing;\nend."));
  EXPECT_FALSE(FEditor->BuildAndRunScript());
  ASSERT_GE(FView.Messages.size(), 4);
  EXPECT_EQ(FView.Messages.first(), QStringLiteral("[Info] Building..."));
  EXPECT_EQ(FView.Messages.last(), QStringLiteral("[Info] Done."));
  // The errors lie between two lines at the front, "Building..." and the summary, and "Done." at
  // the end, so their number is the size minus 3. A list of 4 lines holds one error, which is why
  // at least 4 are required above.
  const QStringList errors = FView.Messages.mid(2, FView.Messages.size() - 3);
  EXPECT_EQ(FView.Messages[1],
            QStringLiteral("[Error] %1 errors occurred while building the Templates").arg(errors.size()));
  for (const QString& line : errors)
    EXPECT_TRUE(line.startsWith(QStringLiteral("[Error] script(3, "))) << line.toStdString();
  EXPECT_FALSE(FView.Messages.contains(QStringLiteral("[Info] Running...")));
  EXPECT_FALSE(FView.Messages.contains(QStringLiteral("x")));
}

TEST_F(ScriptEditor, RunTimeFailuresFollowTheTextPrintedBeforeThem) {
  // The divisor is a variable set to 0, so the script builds and fails only when it runs. The
  // division is on the script's fifth line, which the message must name.
  FView.Type(
      QStringLiteral("var i: Integer;\nbegin\n  printfln('before', []);\n  i := 0;\n  i := 10 div i;\n  "
                     "printfln('after', []);\nend."));
  EXPECT_FALSE(FEditor->BuildAndRunScript());
  const int running = int(FView.Messages.indexOf(QStringLiteral("[Info] Running...")));
  ASSERT_GT(running, 0);
  // From "Running..." on, at least four lines are needed: itself, the printed text, the error and
  // "Done.". This also keeps the index running + 2 inside the list.
  ASSERT_GE(FView.Messages.size(), running + 4);
  EXPECT_EQ(FView.Messages[running + 1], QStringLiteral("before"));
  EXPECT_FALSE(FView.Messages.contains(QStringLiteral("after")));
  EXPECT_TRUE(FView.Messages[running + 2].contains(QStringLiteral("(5, ")))
      << FView.Messages[running + 2].toStdString();
  EXPECT_EQ(FView.Messages.last(), QStringLiteral("[Info] Done."));
}

TEST_F(ScriptEditor, ShowAndRunLoadsTheFileAndRunsItAMissingOneIsAnError) {
  const QString path = Write(QStringLiteral("hello.pas"), "begin printfln('hello', []); end.");
  // This only stores the path; loading and running happen in Shown().
  FEditor->SetScriptToLoadAndRun(path);
  FEditor->Shown();
  EXPECT_EQ(FView.Text, QStringLiteral("begin printfln('hello', []); end."));
  EXPECT_FALSE(FView.Modified);
  EXPECT_EQ(FEditor->CurrentFileName(), path);
  EXPECT_TRUE(FView.Messages.contains(QStringLiteral("hello")));
  // The path is used once.
  FView.Messages.clear();
  // Without a stored path the window starts a new script, so nothing runs and the current file
  // name is empty again.
  FEditor->Shown();
  EXPECT_TRUE(FView.Messages.isEmpty());
  EXPECT_TRUE(FEditor->CurrentFileName().isEmpty());

  const QString missing = FDir.filePath(QStringLiteral("gone.pas"));
  FEditor->SetScriptToLoadAndRun(missing);
  FEditor->Shown();
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QStringLiteral("File \"%1\" doesn't exist").arg(missing)});
  // The missing file is reported by a notification only; no build is started, so the list of
  // messages stays empty.
  EXPECT_TRUE(FView.Messages.isEmpty());
}

TEST_F(ScriptEditor, LeavingTheTextAsksOnlyWhenModified) {
  FEditor->Shown();
  EXPECT_TRUE(FEditor->ConfirmDiscardChanges(false));
  EXPECT_EQ(FEditor->CloseRequest(mrCancel), mrCancel);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());

  // Leaves is the expected result of ConfirmDiscardChanges(), Saved tells whether the target file
  // must exist afterwards.
  struct TCase {
    int Answer;
    QString SaveTo;  // the save dialog's answer
    bool Leaves;
    bool Saved;
  };
  const QString target = FDir.filePath(QStringLiteral("saved.pas"));
  const TCase cases[] = {
      {mrCancel, QString(), false, false},
      {mrNo, QString(), true, false},
      {mrYes, target, true, true},
      // The save dialog cancelled keeps the text.
      {mrYes, QString(), false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    // A file left by an earlier case would make the check for existence pass by itself.
    // NewScript() then drops the file name of the case that saved, since otherwise the last case
    // would save without opening the dialog it means to cancel.
    QFile::remove(target);
    FEditor->NewScript();
    FView.Type(QStringLiteral("begin printfln('kept', []); end."));
    TRecordingNotification::Messages.clear();
    FView.SaveAnswer = c.SaveTo;
    AnswerWith(c.Answer);
    EXPECT_EQ(FEditor->ConfirmDiscardChanges(false), c.Leaves);
    EXPECT_EQ(TRecordingNotification::Messages, QStringList{ModifiedQuestion});
    EXPECT_EQ(QFile::exists(target), c.Saved);
    // Answering No allows the text to be left but doesn't clear the flag; only a successful save
    // does.
    EXPECT_EQ(FView.Modified, !c.Saved);
  }
  EXPECT_EQ(FEditor->CurrentFileName(), QString());
  ASSERT_FALSE(FView.Requests.isEmpty());
  const TVlxFileDialogRequest& request = FView.Requests.first();
  EXPECT_EQ(request.DefaultExt, QStringLiteral("pas"));
  EXPECT_EQ(request.Filter, QStringLiteral("Vellarix Script file  (*.pas)|*.pas|All Files  (*.*)|*.*"));
  EXPECT_EQ(request.FilterIndex, 1);
  // The dialog opens in the folder that the ScriptsFolder callback returns.
  EXPECT_EQ(request.InitialDir, FDir.path());
}

TEST_F(ScriptEditor, SaveWritesTheTextOnceAndReportsAFailedWrite) {
  FEditor->Shown();
  // Unmodified text counts as saved: the result is true and no dialog opens.
  EXPECT_TRUE(FEditor->SaveScript()) << "nothing to save";
  EXPECT_TRUE(FView.Requests.isEmpty());

  // The accented letter shows that the file is written as UTF-8, because the bytes are read back
  // as UTF-8 and compared with the text.
  FView.Type(QStringLiteral("begin printfln('caf\u00E9', []); end."));
  FView.SaveAnswer = FDir.filePath(QStringLiteral("new.pas"));
  ASSERT_TRUE(FEditor->SaveScript());
  EXPECT_EQ(FEditor->CurrentFileName(), FView.SaveAnswer);
  QFile written(FView.SaveAnswer);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(written.readAll()), FView.Text);
  // Saved again without a dialog.
  FView.Type(QStringLiteral("begin end."));
  // The empty answer would now count as a cancelled dialog, so this save can succeed only by using
  // the current file name. The number of requests stays at 1.
  FView.SaveAnswer.clear();
  ASSERT_TRUE(FEditor->SaveScript());
  EXPECT_EQ(FView.Requests.size(), 1);

  // Loading another file: a write into a folder that is not there fails with its message.
  ASSERT_TRUE(FEditor->LoadScriptFile(Write(QStringLiteral("other.pas"), "begin end.")));
  // Drops other.pas as the current file, so the next save has to ask for a path and gets the one
  // that can't be written.
  FEditor->NewScript();
  FView.Type(QStringLiteral("begin end."));
  FView.SaveAnswer = FDir.filePath(QStringLiteral("no/such/folder/x.pas"));
  EXPECT_FALSE(FEditor->SaveScript());
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(
      TRecordingNotification::Messages[0].startsWith(QStringLiteral("An error occurred while saving the file: \"")));
  // After a failed write the text must still count as modified, so that the user is asked before
  // it is lost.
  EXPECT_TRUE(FView.Modified);
}

TEST_F(ScriptEditor, LoadingAskesFirstAndAGoneFileIsAnError) {
  // The file starts with the UTF-8 byte order mark, which must not reach the text. The literal is
  // split after it because a hex escape takes in all hex digits that follow, and the "b" of
  // "begin" would be one of them.
  const QString path = Write(QStringLiteral("load.pas"),
                             "\xEF\xBB\xBF"
                             "begin printfln('\xC3\xA9', []); end.");
  FEditor->Shown();
  FView.OpenAnswer = path;
  ASSERT_TRUE(FEditor->LoadScript());
  EXPECT_EQ(FView.Text, QStringLiteral("begin printfln('\u00E9', []); end."));
  EXPECT_EQ(FEditor->CurrentFileName(), path);
  EXPECT_EQ(std::pair(FView.CaretLine, FView.CaretColumn), std::pair(1, 1));

  FView.Type(QStringLiteral("changed"));
  AnswerWith(mrCancel);
  EXPECT_FALSE(FEditor->LoadScriptFile(path));
  EXPECT_EQ(FView.Text, QStringLiteral("changed"));
  // No lets the loading go on to the missing file. The question is recorded first, so only the
  // last message is the error.
  AnswerWith(mrNo);
  TRecordingNotification::Messages.clear();
  EXPECT_FALSE(FEditor->LoadScriptFile(FDir.filePath(QStringLiteral("gone.pas"))));
  EXPECT_EQ(TRecordingNotification::Messages.last(),
            QStringLiteral("File \"%1\" doesn't exist").arg(FDir.filePath(QStringLiteral("gone.pas"))));
}

TEST_F(ScriptEditor, TemplateNamesNeedTextUniqueAndPasBeforeTheExtension) {
  // The callback tells whether a name is free; here only "toc.pas.htm" is taken.
  FEditor->BeginTemplateEdit(QStringLiteral("index.pas.htm"), QStringLiteral("<html></html>"),
                             [](const QString& aName) { return aName != QStringLiteral("toc.pas.htm"); });
  // An empty error means that the name is accepted. "script.pas" fails because no extension
  // follows ".pas", while "Topic.PAS.htm" passes because case is ignored.
  const std::pair<const char*, QString> cases[] = {
      {"", EmptyNameError},         {"toc.pas.htm", UsedNameError}, {"script.html.pas", PasNameError},
      {"script.pas", PasNameError}, {"script.pas.html", QString()}, {"Topic.PAS.htm", QString()},
  };
  for (const auto& [name, error] : cases)
    EXPECT_EQ(FEditor->TemplateNameError(QString::fromLatin1(name)), error) << name;
}

TEST_F(ScriptEditor, TemplateModeReturnsTheEditsOnlyThroughOkOrYes) {
  // Starts a new template edit with the same content and a callback that accepts any name. The
  // messages are cleared last, so the checks see only what closing the window brings.
  auto begin = [this](const QString& aName) {
    FEditor->BeginTemplateEdit(aName, QStringLiteral("<p><%=1%></p>"), [](const QString&) { return true; });
    FEditor->Shown();
    TRecordingNotification::Messages.clear();
  };
  // Unchanged: OK returns what came in, without a question.
  begin(QStringLiteral("index.pas.htm"));
  EXPECT_TRUE(FEditor->IsTemplateMode());
  EXPECT_EQ(FView.Name, QStringLiteral("index.pas.htm"));
  EXPECT_EQ(FView.Text, QStringLiteral("<p><%=1%></p>"));
  EXPECT_EQ(std::pair(FView.CaretLine, FView.CaretColumn), std::pair(1, 1));
  EXPECT_FALSE(FEditor->BuildAndRunScript()) << "nothing runs in template mode";
  EXPECT_EQ(FEditor->CloseRequest(mrOk), mrOk);
  EXPECT_FALSE(FEditor->IsTemplateMode());
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());

  // OK with a bad name stays open with the error.
  begin(QStringLiteral("index.pas.htm"));
  FView.Type(QStringLiteral("<p>new</p>"));
  FView.Name = QStringLiteral("script.html.pas");
  // The result mrNone keeps the window open; the edit goes on with the text and name as they were.
  EXPECT_EQ(FEditor->CloseRequest(mrOk), mrNone);
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{PasNameError});
  EXPECT_TRUE(FEditor->IsTemplateMode());
  // The spaces around the name are removed before it is checked and returned.
  FView.Name = QStringLiteral("  script.pas.html ");
  EXPECT_EQ(FEditor->CloseRequest(mrOk), mrOk);
  EXPECT_EQ(FEditor->TemplateScriptName(), QStringLiteral("script.pas.html"));
  EXPECT_EQ(FEditor->TemplateScriptContent(), QStringLiteral("<p>new</p>"));

  // Close: No returns nothing; Yes with an empty name stays open; Yes with a good one is OK.
  begin(QStringLiteral("index.pas.htm"));
  FView.Type(QStringLiteral("<p>no</p>"));
  AnswerWith(mrNo);
  EXPECT_EQ(FEditor->CloseRequest(mrCancel), mrCancel);
  // After No the content reads as it came in, without the typed text.
  EXPECT_EQ(FEditor->TemplateScriptContent(), QStringLiteral("<p><%=1%></p>"));

  begin(QStringLiteral("index.pas.htm"));
  FView.Type(QStringLiteral("<p>yes</p>"));
  // Yes has to pass the same check of the name as OK, so an empty name keeps the window open even
  // though the request was to cancel.
  FView.Name.clear();
  AnswerWith(mrYes);
  EXPECT_EQ(FEditor->CloseRequest(mrCancel), mrNone);
  EXPECT_EQ(TRecordingNotification::Messages, (QStringList{ModifiedQuestion, EmptyNameError}));
  FView.Name = QStringLiteral("other.pas.htm");
  // The request was mrCancel, but Yes turns it into mrOk, which tells the caller to take the
  // edits.
  EXPECT_EQ(FEditor->CloseRequest(mrCancel), mrOk);
  EXPECT_EQ(FEditor->TemplateScriptName(), QStringLiteral("other.pas.htm"));
  EXPECT_EQ(FEditor->TemplateScriptContent(), QStringLiteral("<p>yes</p>"));

  // A rename alone is a change: its name is checked before it is returned.
  begin(QStringLiteral("index.pas.htm"));
  // The text is untouched, and "index.htm" has no ".pas." in it, so OK is refused because of the
  // name alone.
  FView.Name = QStringLiteral("index.htm");
  EXPECT_EQ(FEditor->CloseRequest(mrOk), mrNone);
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{PasNameError});
}

// The data-aware controls stay suspended while a script builds and runs, and come back after it,
// also after a failure.
TEST_F(ScriptEditor, BuildsAndRunsSuspendTheDataControlsToTheEnd) {
  vlx::test::TTestDataSession data;
  vlx::data::TmodDataConnection* connection = data.Session().modDataConnection;
  ASSERT_NE(connection, nullptr);
  TVlxScriptEditor editor(&data.Session(), Container->Resolve<vlx::generation::IVlxGeneratorScripter>());
  // Notes the suspension count each time the editor reports a line, which is how the test sees the
  // state in the middle of a build or run.
  struct TCountingView : TFakeScriptView {
    vlx::data::TmodDataConnection* Connection = nullptr;
    QList<int> Counts;
    void AddMessage(const QString& aLine) override {
      TFakeScriptView::AddMessage(aLine);
      Counts.append(Connection->DataControlsUpdateCount());
    }
  } view;
  view.Connection = connection;
  editor.SetView(&view);
  // One script that succeeds, one that fails to build and one that builds but fails when run, so
  // the suspension has to end on each of these ways out.
  for (const QString& script : {QStringLiteral("begin printfln('in', []); end."), QStringLiteral("begin x; end."),
                                QStringLiteral("var i: Integer; begin i := 0; i := 1 div i; end.")}) {
    view.Type(script);
    for (bool run : {true, false}) {
      view.Counts.clear();
      run ? editor.BuildAndRunScript() : editor.BuildScript();
      // "Building..." comes before the suspension.
      ASSERT_GE(view.Counts.size(), 2);
      // Only a count above zero is asked for, so the suspension may be nested to any depth while
      // it lasts.
      for (int count : view.Counts.mid(1)) EXPECT_GT(count, 0) << script.toStdString();
      EXPECT_EQ(connection->DataControlsUpdateCount(), 0) << script.toStdString();
    }
  }
  // The view is declared after the editor and so is destroyed before it. Detaching it keeps the
  // editor from holding a pointer to a view that is gone.
  editor.SetView(nullptr);
}

}  // namespace
