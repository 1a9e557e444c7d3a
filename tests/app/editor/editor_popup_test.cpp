// The content editor's controller over a project of the run's session: the editor's set-up, load
// and save of a file or a stream, the close question, the snippet mode, the system-variable menu,
// the font boxes, the nonprinting characters and the spelling commands.
#include "app/editor/editor_popup.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "data/library/func_library_items.h"
#include "document/model/zvitem.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/stored_form.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

using editing::TZVEditorOption;
using vlx::model::TZVFOption;
using vlx::model::TZVOption;
using vlx::test::TRecordingNotification;

// Each test gets its own editor, helper, project controller and popup over the base fixture's
// session. Questions the popup asks are answered from FAnswers, so a test has to queue its answers
// before it makes the call that asks.
class EditorPopup : public vlx::test::TImportTest {
 protected:
  // The base set-up comes first because everything below takes Session(). The helper is entered in
  // the session's editing part before the controller and the popup are built.
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    FHelper = std::make_unique<editing::TVlxEditorHelper>(Session());
    editing::EditingPartOf(Session()).VlxEditorHelper = FHelper.get();
    FGeneral = std::make_unique<TVlxProjectController>(Session());
    FPopup = std::make_unique<TVlxEditorPopup>(Session(), FEditor, FGeneral.get());
    // Answers are handed out in the order they were queued. With an empty queue the reply is -1,
    // which equals none of the button results the tests queue.
    TRecordingNotification::Answer = [this](const QString&) {
      if (FAnswers.empty()) return -1;
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    };
  }
  // Takes things down against the order of SetUp. The static Answer callback captures this fixture
  // and would outlive it, so it goes first. The popup was given the controller and is destroyed
  // before it, and the session's pointer to the helper is cleared before the helper is freed. The
  // base comes last because Session() is still needed here.
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    FPopup.reset();
    FGeneral.reset();
    editing::EditingPartOf(Session()).VlxEditorHelper = nullptr;
    FHelper.reset();
    vlx::test::TImportTest::TearDown();
  }
  // A stored document of one paragraph per line.
  static QByteArray Stored(const QStringList& aParagraphs) {
    // A separate editor builds the bytes, so the document in FEditor stays as it is.
    editing::TCustomZediVeruEdit editor;
    for (const QString& p : aParagraphs) editor.RVData().AddNL(p, 0, 0);
    rtl::TBytesStream out;
    // A non-fatal check, since the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(editing::WriteStoredForm(editor.RVData(), out));
    return out.Bytes();
  }
  // Reads the bytes back into a fresh editor, so tests can compare the saved text without
  // depending on the stored bytes. A failed read yields a marker that differs from the texts the
  // tests expect.
  static QString TextOf(const QByteArray& aStored) {
    editing::TCustomZediVeruEdit editor;
    rtl::TBytesStream in(aStored);
    if (!editing::ReadStoredForm(editor.RVData(), in)) return QStringLiteral("<damaged>");
    editor.SelectAll();
    return editor.GetSelText();
  }
  // Reads the text by way of the selection, so a selection made earlier in the test is gone
  // afterwards. Paragraphs come back joined by CR LF.
  QString Text() {
    FEditor.SelectAll();
    const QString text = FEditor.GetSelText();
    FEditor.Deselect();
    return text;
  }
  // The user's typing at the end of the document.
  void Type(const QString& aText) {
    vlx::model::TCustomZVData& data = FEditor.RVData();
    // An empty document has no last item, and the index would be -1, so the caret is left where it
    // is.
    if (data.ItemCount() > 0) FEditor.SetCaret(data.ItemCount() - 1, data.GetOffsAfterItem(data.ItemCount() - 1));
    // A failure here returns from this helper but does not stop the calling test.
    ASSERT_TRUE(FEditor.TypeText(aText));
  }

  // Declared before FEditor, which keeps its address: members are destroyed in reverse order, so
  // the style outlives the editor.
  vlx::model::TZVStyle FStyle;
  editing::TCustomZediVeruEdit FEditor{&FStyle};
  std::unique_ptr<editing::TVlxEditorHelper> FHelper;
  std::unique_ptr<TVlxProjectController> FGeneral;
  std::unique_ptr<TVlxEditorPopup> FPopup;
  std::deque<int> FAnswers;
};

// Checks the state right after construction, before a Prepare call has loaded anything.
TEST_F(EditorPopup, SetsUpTheEditorForContentThatIsNoTopic) {
  EXPECT_TRUE(FEditor.RootProperties().Delimiters.endsWith(QChar(0x2019)));  // the standard set-up
  EXPECT_EQ(FEditor.UndoLimit, -1);
  EXPECT_FALSE(FEditor.RootProperties().UseStyleTemplates);
  EXPECT_EQ(FEditor.EditorOptions,
            (editing::TZVEditorOptions{TZVEditorOption::zvoWantTabs, TZVEditorOption::zvoNoCaretHighlightJumps}));
  EXPECT_TRUE(FEditor.Options().Contains(TZVOption::zvoFormatInvalidate));
  EXPECT_FALSE(FEditor.Options().Contains(TZVOption::zvoShowSpecialCharacters));
  EXPECT_EQ(FEditor.RootProperties().ZVFOptions,
            (vlx::model::TZVFOptions{TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoConvUnknownStylesToZero,
                                     TZVFOption::zvfoConvLargeImageIdxToZero, TZVFOption::zvfoSaveBinary,
                                     TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles}));
  EXPECT_FALSE(FPopup->SnippetMode());
  EXPECT_TRUE(FGeneral->HyperlinkUseStandardAction());
}

// Both cases run on the same popup with the snippet mode first, so the second also proves that
// nothing of that mode sticks. It is also the case in which Closed visibly changes the hyperlink
// setting, from true to false.
TEST_F(EditorPopup, SnippetModeHidesTheVariableMenuAndTakesTheProgramsHyperlinkDialog) {
  struct TCase {
    bool Snippet;
    bool MenuVisible;
    bool StandardHyperlink;
  };
  for (const TCase& c : {TCase{true, false, false}, TCase{false, true, true}}) {
    SCOPED_TRACE(c.Snippet);
    rtl::TBytesStream stream;
    FPopup->PrepareStream(&stream, c.Snippet);
    EXPECT_EQ(FPopup->SnippetMode(), c.Snippet);
    EXPECT_EQ(FPopup->VariableMenuVisible(), c.MenuVisible);
    EXPECT_EQ(FGeneral->HyperlinkUseStandardAction(), c.StandardHyperlink);
    // Closing gives the action back to the program's own dialog.
    FPopup->Closed();
    EXPECT_FALSE(FGeneral->HyperlinkUseStandardAction());
  }
}

TEST_F(EditorPopup, LoadsAStreamAndOkRewritesItEvenUnchanged) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Hello"), QStringLiteral("world")}));
  // Left at the end on purpose: loading has to go back to the start by itself, or it would find no
  // content.
  stream.SetPosition(stream.Size());
  EXPECT_TRUE(FPopup->PrepareStream(&stream, true));
  EXPECT_EQ(Text(), QStringLiteral("Hello\r\nworld"));
  EXPECT_FALSE(FEditor.Modified);
  EXPECT_FALSE(FEditor.CanUndo());
  EXPECT_FALSE(FEditor.ReadOnly);
  // The caller's stream is cleared and written again, whatever it holds now.
  stream.SetPosition(stream.Size());
  // Makes the stream 14 bytes longer than the content. Overwriting from the start without clearing
  // would leave those bytes behind, and the comparison with a freshly written form below would
  // fail.
  stream.WriteBytes("trailing bytes");
  // CanClose takes the result by reference and may change it, so the value is checked again after
  // the call.
  int result = mrOk;
  EXPECT_TRUE(FPopup->CanClose(result));
  EXPECT_EQ(result, mrOk);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  rtl::TBytesStream expected;
  ASSERT_TRUE(editing::WriteStoredForm(FEditor.RVData(), expected));
  EXPECT_EQ(stream.Bytes(), expected.Bytes());
  // The stream is handed back rewound, so the caller can read it without seeking.
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(TextOf(stream.Bytes()), QStringLiteral("Hello\r\nworld"));
}

// In the row "cancel, save first", typing makes the text "Old new", the queued mrYes answers the
// question, the stream is written, and the result turns from mrCancel into mrOk, so the caller
// sees an accepted edit. With mrOk from the start the change is saved without a question.
TEST_F(EditorPopup, TheCloseQuestionDecidesWhatAChangeBecomes) {
  struct TCase {
    const char* Name;
    int ModalResult;
    bool Change;
    int Answer;  // -1: no question expected
    bool Closes;
    int ResultAfter;
    const char* Stored;
  };
  const TCase cases[] = {
      {"cancel unchanged", mrCancel, false, -1, true, mrCancel, "Old"},
      {"cancel, keep the window", mrCancel, true, mrCancel, false, mrCancel, "Old"},
      {"cancel, drop the change", mrCancel, true, mrNo, true, mrCancel, "Old"},
      {"cancel, save first", mrCancel, true, mrYes, true, mrOk, "Old new"},
      {"ok", mrOk, true, -1, true, mrOk, "Old new"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list is static and would otherwise carry the question of an earlier case into this
    // comparison. Shown is not cleared here, which is why its last entry is the one examined
    // below.
    TRecordingNotification::Messages.clear();
    const QByteArray before = Stored({QStringLiteral("Old")});
    // Must live until CanClose has run, because saving writes into this same object.
    rtl::TBytesStream stream(before);
    FPopup->PrepareStream(&stream, false);
    if (c.Change) Type(QStringLiteral(" new"));
    if (c.Answer >= 0) FAnswers.push_back(c.Answer);
    int result = c.ModalResult;
    EXPECT_EQ(FPopup->CanClose(result), c.Closes);
    EXPECT_EQ(result, c.ResultAfter);
    EXPECT_EQ(TRecordingNotification::Messages,
              c.Answer >= 0 ? QStringList{QString::fromLatin1(TVlxEditorPopup::ModifiedQuestion)} : QStringList());
    if (c.Answer >= 0) {
      ASSERT_FALSE(TRecordingNotification::Shown.isEmpty());
      EXPECT_EQ(TRecordingNotification::Shown.back().DlgType, services::TMsgDlgType::mtConfirmation);
      EXPECT_EQ(TRecordingNotification::Shown.back().Buttons, services::mbYes | services::mbNo | services::mbCancel);
    }
    EXPECT_EQ(TextOf(stream.Bytes()), QString::fromLatin1(c.Stored));
    // Kept open, the window still holds the change.
    if (!c.Closes) EXPECT_EQ(Text(), QStringLiteral("Old new"));
    // Drops an answer that was not asked for, so one failing case does not feed the next.
    FAnswers.clear();
  }
}

TEST_F(EditorPopup, AFileIsLoadedAndSavedAndAMissingOneStartsEmpty) {
  const QString file = Write(QStringLiteral("cover.vxc"), Stored({QStringLiteral("Cover")}));
  EXPECT_TRUE(FPopup->PrepareFile(file, false));
  // A document opened from a file has no stream, so saving goes to the path.
  EXPECT_EQ(FPopup->DocumentStream(), nullptr);
  EXPECT_EQ(Text(), QStringLiteral("Cover"));
  Type(QStringLiteral(" page"));
  int result = mrOk;
  EXPECT_TRUE(FPopup->CanClose(result));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(TextOf(saved.readAll()), QStringLiteral("Cover page"));

  // A file that does not exist (no stream with it): an empty, editable document, written on OK.
  const QString missing = FDir.filePath(QStringLiteral("footer-even.vxc"));
  // False means that nothing was loaded, not that editing is refused. Missing files, empty streams
  // and damaged content all return false; ReadOnly tells the damaged case apart.
  EXPECT_FALSE(FPopup->PrepareFile(missing, false));
  EXPECT_EQ(Text(), QString());
  EXPECT_FALSE(FEditor.ReadOnly);
  Type(QStringLiteral("Footer"));
  result = mrOk;
  EXPECT_TRUE(FPopup->CanClose(result));
  QFile made(missing);
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  EXPECT_EQ(TextOf(made.readAll()), QStringLiteral("Footer"));

  // An empty stream is new content; no stream at all leaves the editor empty.
  rtl::TBytesStream empty;
  EXPECT_FALSE(FPopup->PrepareStream(&empty, true));
  EXPECT_FALSE(FEditor.ReadOnly);
  EXPECT_FALSE(FPopup->PrepareStream(nullptr, true));
  EXPECT_EQ(Text(), QString());
}

// The folder does not exist, which loading treats like any missing file. The failure comes up at
// saving: CanClose then returns false even for mrOk, and the typed text stays in the editor.
TEST_F(EditorPopup, AFileThatCannotBeWrittenIsShownAndKeepsTheWindow) {
  EXPECT_FALSE(FPopup->PrepareFile(FDir.filePath(QStringLiteral("missing/folder/cover.vxc")), false));
  Type(QStringLiteral("Cover"));
  int result = mrOk;
  EXPECT_FALSE(FPopup->CanClose(result));
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(TRecordingNotification::Messages.front().startsWith(QStringLiteral("Cannot create file")));
  EXPECT_EQ(Text(), QStringLiteral("Cover"));
}

TEST_F(EditorPopup, DamagedContentIsShownReadOnlyAndNeverWrittenBack) {
  const QByteArray whole = Stored({QStringLiteral("First paragraph"), QStringLiteral("Second paragraph")});
  // Cutting the last 7 bytes leaves content that is present but cannot be read to its end, unlike
  // an empty stream, which counts as new.
  const QByteArray damaged = whole.left(whole.size() - 7);
  rtl::TBytesStream stream(damaged);
  EXPECT_FALSE(FPopup->PrepareStream(&stream, true));
  EXPECT_TRUE(FEditor.ReadOnly);
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QString::fromLatin1(TVlxEditorPopup::DamagedMessage)});
  int result = mrOk;
  // The window may close with OK although nothing is saved. This is the exception to OK rewriting
  // unchanged content: the stream keeps exactly the bytes it came with.
  EXPECT_TRUE(FPopup->CanClose(result));
  EXPECT_EQ(stream.Bytes(), damaged);
  // The next load of sound content makes the editor writable again.
  rtl::TBytesStream sound(whole);
  EXPECT_TRUE(FPopup->PrepareStream(&sound, true));
  EXPECT_FALSE(FEditor.ReadOnly);
}

TEST_F(EditorPopup, TheVariableMenuListsTheBuiltInVariablesByCaption) {
  const std::vector<TVlxVariableMenuEntry> menu = FPopup->VariableMenu();
  ASSERT_GT(menu.size(), 3u);
  QStringList captions;
  for (const TVlxVariableMenuEntry& entry : menu) {
    captions << entry.Caption;
    EXPECT_TRUE(entry.Enabled);
    EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(entry.LibraryItemId), data::likSystemVariable);
  }
  QStringList sorted = captions;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(captions, sorted);
  // A user variable (kind 5) is not a built-in one.
  const QString own = Session().VlxLibraryItems->CreateItem();
  Session().VlxLibraryItems->SetItemKind(own, data::likVariable);
  EXPECT_EQ(FPopup->VariableMenu().size(), menu.size());

  // A click inserts a reference at the caret of the default editor only.
  rtl::TBytesStream stream;
  FPopup->PrepareStream(&stream, false);
  // No editor has been entered yet, so there is no default editor and the click changes nothing.
  // After EditorEntered the same call adds one item.
  FPopup->InsertVariable(menu.front().LibraryItemId);
  EXPECT_EQ(FEditor.RVData().ItemCount(), 0);
  FPopup->EditorEntered();
  FPopup->InsertVariable(menu.front().LibraryItemId);
  ASSERT_EQ(FEditor.RVData().ItemCount(), 1);
  // Checks the beginning of the tag, so more may follow the item's id there.
  EXPECT_TRUE(FEditor.RVData().GetItem(0)->Tag.startsWith(menu.front().LibraryItemId));
  EXPECT_TRUE(FEditor.Modified);
  FPopup->EditorLeft();
  EXPECT_EQ(FPopup->DefaultEditor(), nullptr);
}

// The placeholder carries an empty id and is disabled, so the menu is not blank yet offers nothing
// to insert.
TEST_F(EditorPopup, WithoutAProjectTheVariableMenuHasOneDisabledEntry) {
  Session().VlxProjects->CloseProject();
  EXPECT_EQ(FPopup->VariableMenu(),
            (std::vector<TVlxVariableMenuEntry>{{QStringLiteral("(no item in the library)"), QString(), false}}));
}

TEST_F(EditorPopup, FontBoxesShowTheCurrentStyleAndApplyTheirValue) {
  rtl::TBytesStream stream(Stored({QStringLiteral("Some text")}));
  FPopup->PrepareStream(&stream, true);
  EXPECT_EQ(FPopup->FontBoxTexts(), (TVlxFontBoxTexts{QStringLiteral("Arial"), QStringLiteral("10")}));
  FEditor.SelectAll();
  // Without the default editor nothing applies; under the guard neither.
  EXPECT_FALSE(FPopup->ApplyFontName(QStringLiteral("Courier New")));
  FPopup->EditorEntered();
  {
    // While the guard lives, both Apply calls are refused although the default editor is set. Its
    // scope ends before the calls that must succeed.
    TVlxEditorPopup::TFontBoxGuard guard(*FPopup);
    EXPECT_FALSE(FPopup->ApplyFontName(QStringLiteral("Courier New")));
    EXPECT_FALSE(FPopup->ApplyFontSize(QStringLiteral("12")));
  }
  EXPECT_TRUE(FPopup->ApplyFontName(QStringLiteral("Courier New")));
  EXPECT_EQ(FPopup->FontBoxTexts().Name, QStringLiteral("Courier New"));
  EXPECT_EQ(FPopup->FontBoxTexts().Size, QStringLiteral("10"));

  struct TCase {
    const char* Text;
    bool Applied;
    const char* Shown;
  };
  // The rows build on each other: each refused entry shows "9" because " 9 " was the last size
  // applied. The small values fit rounding to half points: 0.3 becomes 0.5 and is applied, while
  // 0.2 becomes 0 and is refused like "0".
  const TCase cases[] = {{"12", true, "12"},  {"10.5", true, "10.5"}, {" 9 ", true, "9"},
                         {"0", false, "9"},   {"abc", false, "9"},    {"-3", false, "9"},
                         {"0.2", false, "9"}, {"", false, "9"},       {"0.3", true, "0.5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // The counter runs on through the test, so each case compares with its value just before: one
    // more for a refused size, none for an applied one.
    const int beeps = FPopup->Beeps();
    FEditor.SelectAll();
    EXPECT_EQ(FPopup->ApplyFontSize(QString::fromLatin1(c.Text)), c.Applied);
    EXPECT_EQ(FPopup->Beeps(), beeps + (c.Applied ? 0 : 1));
    EXPECT_EQ(FPopup->FontBoxTexts().Size, QString::fromLatin1(c.Shown));
  }
  EXPECT_EQ(FPopup->FontBoxTexts().Name, QStringLiteral("Courier New"));
}

TEST_F(EditorPopup, NonprintingCharactersShowAndHideWithHiddenText) {
  EXPECT_FALSE(FPopup->NonprintingCharactersChecked());
  FPopup->ToggleNonprintingCharacters();
  EXPECT_TRUE(FEditor.Options().Contains(TZVOption::zvoShowSpecialCharacters));
  EXPECT_TRUE(FEditor.Options().Contains(TZVOption::zvoShowHiddenText));
  EXPECT_TRUE(FPopup->NonprintingCharactersChecked());
  // Hidden text shown alone still counts as off: both go on.
  vlx::model::TZVOptions options = FEditor.Options();
  // Leaves hidden text on and special characters off, a mixed state that the next toggle must turn
  // fully on, not off.
  options.Exclude(TZVOption::zvoShowSpecialCharacters);
  FEditor.SetOptions(options);
  FPopup->ToggleNonprintingCharacters();
  EXPECT_TRUE(FPopup->NonprintingCharactersChecked());
  FPopup->ToggleNonprintingCharacters();
  EXPECT_FALSE(FEditor.Options().Contains(TZVOption::zvoShowSpecialCharacters));
  EXPECT_FALSE(FEditor.Options().Contains(TZVOption::zvoShowHiddenText));
  // The toggle changes its two options and leaves the others as they were.
  EXPECT_TRUE(FEditor.Options().Contains(TZVOption::zvoFormatInvalidate));
}

// The limit and the cut differ: 10 suggestions are shown whole, while 11 are cut to the first 9.
TEST_F(EditorPopup, SuggestionsAboveTenAreCutToNine) {
  for (const int count : {0, 9, 10, 11, 15}) {
    SCOPED_TRACE(count);
    QStringList all;
    for (int i = 0; i < count; ++i) all << QStringLiteral("word%1").arg(i);
    FPopup->SuggestionSource = [all](const QString&) { return all; };
    const QStringList shown = FPopup->Suggestions(QStringLiteral("wrod"));
    EXPECT_EQ(shown, count > 10 ? all.mid(0, 9) : all);
  }
}

TEST_F(EditorPopup, AnIgnoredOrAddedWordLosesItsMarks) {
  rtl::TBytesStream stream(Stored({QStringLiteral("teh cat and dgo")}));
  FPopup->PrepareStream(&stream, true);
  FEditor.OnSpellingCheck = [](editing::TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
    aMisspelled = aWord == QStringLiteral("teh") || aWord == QStringLiteral("dgo");
  };
  FEditor.StartLiveSpelling();
  FEditor.LiveSpelling().SetVisibleItems(0, 0);
  // Each call does a slice of the checking and returns true while work remains, so the marks are
  // complete after the loop.
  while (FEditor.LiveSpellingIdle(100)) {}
  const vlx::model::TCustomZVItemInfo& item = *FEditor.RVData().GetItem(0);
  ASSERT_NE(FEditor.LiveSpelling().Marks(item), nullptr);
  EXPECT_EQ(FEditor.LiveSpelling().Marks(item)->size(), 2u);
  // The check callback would still call "teh" misspelled, so the mark disappears through IgnoreAll
  // and not through a changed answer.
  FPopup->IgnoreAll(QStringLiteral("teh"));
  // Marks hold a start counted from 1 and a length: in "teh cat and dgo" the last word begins at
  // character 13 and has 3 letters.
  EXPECT_EQ(*FEditor.LiveSpelling().Marks(item), (std::vector<editing::TZVSpellMark>{{13, 3}}));
  FPopup->AddWordToDictionary(QStringLiteral("dgo"));
  // With its last mark gone the item still has a list, now empty, so the pointer can be followed
  // here.
  EXPECT_TRUE(FEditor.LiveSpelling().Marks(item)->empty());
}

}  // namespace
}  // namespace vlx::app
