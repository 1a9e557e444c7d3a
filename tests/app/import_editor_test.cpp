// The import window's controller over a project of the run's session: the split options and their
// level rules, the folder list, and runs of real files through "Import" with the window's close
// answer and the messages shown.
#include "app/import/import_editor.h"

#include <QDir>

#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "tests/import/import_fixture.h"

namespace {

using vlx::app::TVlxImportEditor;
using vlx::app::TVlxImportPage;
using vlx::import::TVlxImporterDocumentSplitMode;
using vlx::test::TRecordingNotification;
using vlx::test::U;

const QString NoFile =
    U("Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.");

// One character per level, the first level leftmost: "xx......." means only levels 1 and 2 are
// checked.
QString Checks(const TVlxImportEditor& anEditor) {
  QString checks;
  for (const vlx::app::TVlxImportSplitLevel& level : anEditor.Levels()) checks += level.Checked ? u'x' : u'.';
  return checks;
}

QList<int> Values(const TVlxImportEditor& anEditor) {
  QList<int> values;
  for (const vlx::app::TVlxImportSplitLevel& level : anEditor.Levels()) values << level.Value;
  return values;
}

QStringList EntryTexts(const TVlxImportEditor& anEditor) {
  QStringList texts;
  for (const vlx::app::TVlxImportFolderEntry& entry : anEditor.Entries()) texts << entry.Text;
  return texts;
}

class ImportEditor : public vlx::test::TImportTest {
 protected:
  // Repeats the title in the body as "<title> text", so a test can tell from a topic's body which
  // file it came from.
  QString Html(const QString& aName, const char* aTitle) {
    return Write(aName, QByteArray("<html><head><title>") + aTitle + "</title></head><body><p>" + aTitle +
                            " text</p></body></html>");
  }
};

TEST_F(ImportEditor, CheckingALevelChecksThoseAboveAndUncheckingOneUnchecksThoseBelow) {
  TVlxImportEditor editor(Session());
  EXPECT_EQ(Checks(editor), U("xxxxxxxxx"));
  EXPECT_EQ(editor.Levels()[0].Caption, U("Level 1"));
  EXPECT_EQ(editor.Levels()[8].Caption, U("Level 9"));
  struct {
    int Row;
    bool Checked;
    const char* After;
  } const steps[] = {
      {2, false, "xx......."}, {4, true, "xxxxx...."},  {0, false, "........."}, {8, true, "xxxxxxxxx"},
      {8, false, "xxxxxxxx."}, {-1, true, "xxxxxxxx."}, {9, true, "xxxxxxxx."},
  };
  // The steps build on each other in one editor. Unchecking row 2 leaves rows 0 and 1, checking
  // row 4 fills 0 to 4, and unchecking row 0 clears all. Rows -1 and 9 lie outside 0 to 8 and
  // change nothing.
  for (const auto& step : steps) {
    editor.SetLevelChecked(step.Row, step.Checked);
    EXPECT_EQ(Checks(editor), U(step.After)) << step.Row << " " << step.Checked;
  }
  // The importer gets the levels down to the first unchecked one.
  editor.SetLevelChecked(2, false);
  // The mode changes which value each level carries, not which levels are checked: the two left by
  // the line above go to the importer with sizes 20 and 19, and the outline level stays 0.
  editor.SetSplitMode(TVlxImporterDocumentSplitMode::smFontSize);
  const vlx::import::TVlxImportOptions options = editor.Options();
  EXPECT_EQ(options.SplitMode, TVlxImporterDocumentSplitMode::smFontSize);
  ASSERT_EQ(options.SplitLevels.size(), 2);
  EXPECT_EQ(options.SplitLevels[0].FontSize, 20);
  EXPECT_EQ(options.SplitLevels[1].FontSize, 19);
  EXPECT_EQ(options.SplitLevels[1].OutlineLevel, 0);
}

TEST_F(ImportEditor, TheSplitModeRewritesTheValuesWhateverWasTyped) {
  TVlxImportEditor editor(Session());
  EXPECT_EQ(editor.LevelValueCaption(), U("Outline level"));
  EXPECT_EQ(Values(editor), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The typed 42 is lost at the next mode change, because the change writes the whole list anew:
  // font sizes run from 20 down to 12, outline levels from 1 to 9.
  editor.SetLevelValue(0, 42);
  editor.SetSplitMode(TVlxImporterDocumentSplitMode::smFontSize);
  EXPECT_EQ(editor.LevelValueCaption(), U("Font size"));
  EXPECT_EQ(Values(editor), (QList<int>{20, 19, 18, 17, 16, 15, 14, 13, 12}));
  editor.SetLevelValue(3, 7);
  editor.SetSplitMode(TVlxImporterDocumentSplitMode::smOutlineLevel);
  EXPECT_EQ(Values(editor), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const vlx::import::TVlxImportOptions options = editor.Options();
  ASSERT_EQ(options.SplitLevels.size(), 9);
  EXPECT_EQ(options.SplitLevels[8].OutlineLevel, 9);
  // In outline mode the font size is the field left at 0, the mirror of the font size mode.
  EXPECT_EQ(options.SplitLevels[8].FontSize, 0);
}

TEST_F(ImportEditor, SplittingIsOfferedOnlyForDocumentsAndUncheckedWhenItGoes) {
  struct {
    const char* Path;
    bool CanSplit;
  } const cases[] = {
      {"/d/manual.zvf", true}, {"/d/a.htm", true},      {"/d/a.HTML", true},  {"/d/a.doc", true},
      {"/d/a.docx", true},     {"/d/a.rtf", true},      {" /d/a.rtf ", true}, {"/d/notes.txt", false},
      {"/d/help.chm", false},  {"/d/book.epub", false}, {"/d/rtf", false},    {"", false},
  };
  for (const auto& c : cases) {
    TVlxImportEditor editor(Session());
    // Each case starts from a file that can be split with the option on, so the new path has to
    // clear the option and not merely find it off.
    editor.SetFilePath(U("/d/first.docx"));
    editor.SetSplit(true);
    ASSERT_TRUE(editor.Split());
    editor.SetFilePath(U(c.Path));
    EXPECT_EQ(editor.CanSplit(), c.CanSplit) << c.Path;
    EXPECT_EQ(editor.Split(), c.CanSplit) << c.Path;
    // For a file that can't be split the option can't be switched back on either, and the options
    // handed to the importer agree. The extension decides, in any letter case and with blanks
    // around the path ignored; "/d/rtf" has no extension and is refused.
    editor.SetSplit(true);
    EXPECT_EQ(editor.Split(), c.CanSplit) << c.Path;
    EXPECT_EQ(editor.Options().Split, c.CanSplit) << c.Path;
  }
}

TEST_F(ImportEditor, TheFolderListHoldsTheImportableFilesAndATypedFolderWaitsForRefresh) {
  QDir(FDir.path()).mkpath(U("site/sub"));
  Html(U("site/b.htm"), "B");
  Html(U("site/a.html"), "A");
  Html(U("site/sub/c.html"), "C");
  // No importer takes a pdf, so this file must be missing from each list below.
  Write(U("site/manual.pdf"), "%PDF-1.4");
  const QString site = FDir.filePath(U("site"));
  TVlxImportEditor editor(Session());
  editor.Page = TVlxImportPage::Folder;

  // Choosing a folder scans it at once, so no refresh is pending, unlike a path set through
  // SetFolderPath.
  editor.ChooseFolder(site);
  EXPECT_EQ(EntryTexts(editor), (QStringList{U("/a.html"), U("/b.htm")}));
  EXPECT_FALSE(editor.RefreshMarked());
  // This is a plain field and scans nothing by itself; the new setting shows in the list after
  // Refresh.
  editor.IncludeSubFolders = true;
  editor.Refresh();
  EXPECT_EQ(EntryTexts(editor), (QStringList{U("/a.html"), U("/b.htm"), U("/sub/c.html")}));
  EXPECT_EQ(editor.BuildFileList(), (QStringList{site + U("/a.html"), site + U("/b.htm"), site + U("/sub/c.html")}));
  // Unchecking takes row 1 out of the files to import but leaves it in the list, which is how
  // CheckAll can bring the count back to 3.
  editor.SetEntryChecked(1, false);
  EXPECT_EQ(editor.BuildFileList(), (QStringList{site + U("/a.html"), site + U("/sub/c.html")}));
  editor.CheckNone();
  EXPECT_TRUE(editor.BuildFileList().isEmpty());
  editor.CheckAll();
  EXPECT_EQ(editor.BuildFileList().size(), 3);

  // A folder typed by hand empties the list until it is refreshed; a trailing "/" changes nothing.
  editor.SetFolderPath(site + U("/sub/"));
  EXPECT_TRUE(editor.Entries().isEmpty());
  EXPECT_TRUE(editor.RefreshMarked());
  editor.Refresh();
  EXPECT_FALSE(editor.RefreshMarked());
  // Entries begin with "/" and are joined to the folder, so the typed trailing slash must not be
  // doubled in the full path.
  EXPECT_EQ(editor.BuildFileList(), QStringList{site + U("/sub/c.html")});
  // The File page's list is its box alone.
  editor.Page = TVlxImportPage::File;
  // A box of blanks counts as empty and gives no file at all, rather than one file with a blank
  // name.
  editor.SetFilePath(U("  "));
  EXPECT_TRUE(editor.BuildFileList().isEmpty());
}

TEST_F(ImportEditor, AFolderOfHtmlFilesIsImportedAndTheWindowMayClose) {
  QDir(FDir.path()).mkpath(U("site"));
  Html(U("site/intro.html"), "Introduction");
  Html(U("site/usage.htm"), "Usage");
  TVlxImportEditor editor(Session());
  editor.Page = TVlxImportPage::Folder;
  editor.ChooseFolder(FDir.filePath(U("site")));

  // True tells the window that it may close. The checks after it make sure that neither the error
  // list nor a message says otherwise.
  EXPECT_TRUE(editor.Import());

  EXPECT_TRUE(editor.Errors().isEmpty());
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty()) << TRecordingNotification::Messages.join(u'\n').toStdString();
  // Topics take the file name as their caption, not the HTML title: "intro.html", not
  // "Introduction".
  EXPECT_EQ(Tree(), (QStringList{U("intro.html"), U("usage.htm")}));
  EXPECT_TRUE(Body(TopicId(U("usage.htm"))).contains(U("Usage text"))) << Body(TopicId(U("usage.htm"))).toStdString();
}

TEST_F(ImportEditor, TheSplitOptionsReachTheDocumentImporter) {
  // Two first level headings with one second level heading under the first, enough to tell a split
  // at one level from a split at two.
  const QString guide = Write(U("guide.html"),
                              "<html><body><h1>Install</h1><p>one</p><h2>Linux</h2><p>two</p>"
                              "<h1>Use</h1><p>three</p></body></html>");
  struct {
    bool Split;
    int Levels;
    QStringList Tree;
  } const cases[] = {
      {false, 9, {U("guide.html")}},
      {true, 1, {U("Install"), U("Use")}},
      {true, 2, {U("Install"), U("  Linux"), U("Use")}},
  };
  for (const auto& c : cases) {
    // All cases share one project, so the topics of the case before are removed to let Tree() show
    // this run alone.
    for (const vlx::data::TVlxTopicsInfo& topic : Session().VlxTopics->GetTopicList(false))
      Session().VlxTopics->DeleteTopic(topic.Id);
    TVlxImportEditor editor(Session());
    editor.SetFilePath(guide);
    editor.SetSplit(c.Split);
    // Unchecking row N also unchecks the rows below it and leaves exactly N levels: with 1 only
    // row 0 stays checked. For 9 there is no such row, and the levels stay all checked as they
    // start.
    if (c.Levels < 9) editor.SetLevelChecked(c.Levels, false);
    EXPECT_TRUE(editor.Import());
    // A child topic is shown with two blanks before it, so at two levels "Linux" sits under
    // "Install", and at one level it is no topic of its own.
    EXPECT_EQ(Tree(), c.Tree) << c.Levels;
  }
}

TEST_F(ImportEditor, TheWindowStaysOpenWithTheErrorsListedWhenAFileFailsOrNothingIsImported) {
  // A folder scanned while missing.html still existed.
  QDir(FDir.path()).mkpath(U("run"));
  Write(U("run/notes.txt"), "Notes");
  const QString pdf = Write(U("manual.pdf"), "%PDF-1.4");
  const QString missing = Html(U("run/missing.html"), "Soon gone");
  // A skipped or failed file is reported as its full path, a colon and the reason. A run with no
  // file at all shows the bare NoFile text.
  const QString skipped = pdf + U(": No importer is available for this type of file.");
  const QString failed = missing + U(": ") + NoFile;
  using vlx::services::TMsgDlgType;
  struct {
    QString File;  // the File page with this file, else the Folder page with these entries checked
    QStringList Checked;
    bool Closes;
    QString Shown;
    TMsgDlgType Kind;
  } const cases[] = {
      {{}, {}, false, NoFile, TMsgDlgType::mtError},
      {{}, {U("/missing.html")}, false, failed, TMsgDlgType::mtError},
      {{}, {U("/missing.html"), U("/notes.txt")}, false, failed, TMsgDlgType::mtError},
      {pdf, {}, false, skipped, TMsgDlgType::mtWarning},
      {{}, {U("/notes.txt")}, true, {}, TMsgDlgType::mtError},
  };
  for (const auto& c : cases) {
    // The record of shown messages is static and outlives each editor, so it is emptied before
    // every run.
    TRecordingNotification::Shown.clear();
    TVlxImportEditor editor(Session());
    editor.Page = TVlxImportPage::Folder;
    // The scan has to come before the file is removed. Its entry then stays in the list while the
    // file is gone, which makes the import of that entry fail.
    editor.ChooseFolder(FDir.filePath(U("run")));
    ASSERT_EQ(EntryTexts(editor), (QStringList{U("/missing.html"), U("/notes.txt")}));
    QFile::remove(missing);
    // Sets every row, not only the wanted ones, since the entries of a fresh scan start out
    // checked.
    for (int i = 0; i < editor.Entries().size(); ++i)
      editor.SetEntryChecked(i, c.Checked.contains(editor.Entries()[i].Text));
    // The folder was scanned for this case too, but with the File page active its entries don't
    // count and only the box is imported.
    if (!c.File.isEmpty()) {
      editor.Page = TVlxImportPage::File;
      editor.SetFilePath(c.File);
    }

    // A failed file keeps the window open even when notes.txt beside it was imported. A skipped
    // file does so here because it was the only one, and it is shown as a warning, not as an
    // error.
    EXPECT_EQ(editor.Import(), c.Closes) << c.Checked.join(u',').toStdString();

    ASSERT_EQ(TRecordingNotification::Shown.size(), c.Shown.isEmpty() ? 0 : 1) << c.Checked.join(u',').toStdString();
    if (!c.Shown.isEmpty()) {
      EXPECT_EQ(TRecordingNotification::Shown[0].Msg, c.Shown);
      EXPECT_EQ(TRecordingNotification::Shown[0].DlgType, c.Kind);
    }
    // Puts the file back, because the next case expects both entries when it scans the folder
    // again.
    Html(U("run/missing.html"), "Soon gone");
  }
  // The runs that held notes.txt imported it, the failed one too.
  EXPECT_EQ(Tree(), QStringList(2, U("notes.txt")));
  // A missing file typed on the File page.
  TRecordingNotification::Shown.clear();
  TVlxImportEditor editor(Session());
  editor.SetFilePath(missing + U(".none"));
  EXPECT_FALSE(editor.Import());
  // The failure is also kept in the editor's own list, with the path and the reason in separate
  // fields, where the message joins the two.
  ASSERT_EQ(editor.Errors().size(), 1);
  EXPECT_EQ(editor.Errors()[0].ErrorFile, missing + U(".none"));
  EXPECT_EQ(editor.Errors()[0].ErrorMessage, NoFile);
}

class ImportEditorWithoutProject : public vlx::test::TImportTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the flag is already in place when
  // the setup runs.
  ImportEditorWithoutProject() { OpenProjectAtStart = false; }
};

TEST_F(ImportEditorWithoutProject, AFileImportedWithNoProjectOpenLandsUnderTheRootOfANewOne) {
  const QString text = Write(U("notes.txt"), "Notes");
  TVlxImportEditor editor(Session());
  editor.SetFilePath(text);
  // Confirms the starting point: with a project already open, the check after the import would
  // prove nothing.
  ASSERT_FALSE(Session().VlxProjects->GetProjectIsOpen());

  EXPECT_TRUE(editor.Import());

  EXPECT_TRUE(Session().VlxProjects->GetProjectIsOpen());
  EXPECT_EQ(Tree(), QStringList{U("notes.txt")});
  // The new topic hangs directly under the root topic of the project that the import made.
  EXPECT_EQ(Session().VlxTopics->GetTopicParent(TopicId(U("notes.txt"))), Session().VlxTopics->GetProjectTopic());
}

}  // namespace
