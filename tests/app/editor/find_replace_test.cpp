// Find and replace without a window: one document searched for texts, patterns and library items
// (a case table of texts and options, matches across table cells, the regular expressions' limits),
// then the controller over a project's stored topics with a scripted window: the checks before
// each step, find all and replace all over every topic, the abort, and the steps in the topic
// editor moving on to further topics.
#include "app/editor/find_replace.h"

#include <gtest/gtest.h>

#include "app/commands/project_commands.h"
#include "app/editor/find_replace_regex.h"
#include "app/vlx_ui.h"
#include "data/library/func_library_items.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "platform/rtl/warnings.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

using editing::TCustomZediVeruEdit;
using model::TCustomZVData;

QString Matched(TCustomZediVeruEdit& anEditor, const TVlxDocumentHit& aHit) {
  return TCustomZVData::GetLinearRangeText(anEditor.RVData(), aHit.SelStart, aHit.SelLength, 2);
}

// Writes a hit as "beta@1:7", with "|" for a paragraph break and a closing "!" where it cannot be
// selected. No hits give the empty string, which the cases without a match compare with.
QString Describe(TCustomZediVeruEdit& anEditor, const std::vector<TVlxDocumentHit>& aHits) {
  QStringList parts;
  for (const TVlxDocumentHit& hit : aHits)
    parts << QStringLiteral("%1@%2:%3%4")
                 .arg(Matched(anEditor, hit).replace(QStringLiteral("\r\n"), QStringLiteral("|")))
                 .arg(hit.Line)
                 .arg(hit.Column)
                 .arg(hit.Selectable ? QString() : QStringLiteral("!"));
  return parts.join(u' ');
}

QString Selected(TCustomZediVeruEdit& anEditor) { return anEditor.GetSelText(); }

// Three paragraphs, then a table of one row: "cell one" | "two beta".
class DocumentSearch : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    Helper = editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    Editor = Helper->CreateTemporaryEditor();
    TCustomZVData& data = Editor->RVData();
    data.AddNL(QStringLiteral("Alpha beta alphabet"), 0, 0);
    data.AddNL(QStringLiteral("Beta gamma"), 0, 0);
    data.AddNL(QString::fromUtf8("\xc3\x89lan"), 0, 0);
    auto table = std::make_unique<model::TZVTableItemInfo>(1, 2, &data);
    // The document owns the table from AddItem on. This plain pointer is usable only while the
    // table is in the document, so not after Editor->Clear().
    Table = table.get();
    data.AddItem(QString(), std::move(table));
    for (int c = 0; c < 2; ++c) Table->Cells(0, c)->Clear();
    Table->Cells(0, 0)->AddNL(QStringLiteral("cell one"), 0, 0);
    Table->Cells(0, 1)->AddNL(QStringLiteral("two beta"), 0, 0);
    Editor->Format();
  }
  void TearDown() override {
    Helper->DestroyTemporaryEditor(Editor);
    vlx::test::TImportTest::TearDown();
  }
  // Makes a new search for each call, so nothing carries over from one case to the next. The
  // changed flag is dropped; a test that needs it calls FindAll itself.
  std::vector<TVlxDocumentHit> All(const TVlxFindRequest& aRequest, bool doReplace = false) {
    TVlxDocumentSearch search(aRequest);
    bool changed = false;
    return search.FindAll(*Editor, doReplace, changed, nullptr);
  }
  editing::TVlxEditor* Helper = nullptr;
  TCustomZediVeruEdit* Editor = nullptr;
  model::TZVTableItemInfo* Table = nullptr;
};

TVlxFindRequest TextRequest(const QString& aText, bool doMatchCase = false, bool isWholeWord = false) {
  TVlxFindRequest r;
  r.FindText = aText;
  r.MatchCase = doMatchCase;
  r.MatchWholeWord = isWholeWord;
  return r;
}

TVlxFindRequest RegexRequest(const QString& aPattern, bool doMatchCase = false) {
  TVlxFindRequest r;
  r.FindPage = TVlxFindPage::RegularExpression;
  r.FindRegEx = aPattern;
  r.MatchCase = doMatchCase;
  return r;
}

// Hits come in document order, the main text before the cells. Lines and columns count from 1 and
// start again in each cell: "beta" in the second cell is 1:5, behind the four characters of "two
// ", though three paragraphs stand above the table.
TEST_F(DocumentSearch, FindsEveryHitOfTextsAndPatternsOnce) {
  struct TCase {
    const char* Name;
    TVlxFindRequest Request;
    const char* Expected;  // matched text @ line : column in its document; "!" not selectable
  };
  // "alpha" is found at 1:1 and inside "alphabet" at 1:12; the whole-word option keeps only the
  // first, as a letter follows the second. A \n in the text to find matches a paragraph break,
  // which reads back as \r\n. The pattern ^\w+$ fits only the one-word third paragraph, since the
  // other paragraphs and both cells contain a blank. Empty matches are dropped, so x*|^|$ ends
  // with no hits.
  const TCase cases[] = {
      {"text, any case", TextRequest(QStringLiteral("beta")), "beta@1:7 Beta@2:1 beta@1:5"},
      {"text, match case", TextRequest(QStringLiteral("Beta"), true), "Beta@2:1"},
      {"text, inside words too", TextRequest(QStringLiteral("alpha")), "Alpha@1:1 alpha@1:12"},
      {"text, whole words", TextRequest(QStringLiteral("alpha"), false, true), "Alpha@1:1"},
      {"text, whole word at a cell's end", TextRequest(QStringLiteral("one"), false, true), "one@1:6"},
      {"text, no hit", TextRequest(QStringLiteral("delta")), ""},
      {"text across a paragraph break", TextRequest(QStringLiteral("alphabet\nbeta")), "alphabet|Beta@1:12"},
      {"pattern", RegexRequest(QStringLiteral("b\\w+a")), "beta@1:7 Beta@2:1 beta@1:5"},
      {"pattern, match case", RegexRequest(QStringLiteral("b\\w+a"), true), "beta@1:7 beta@1:5"},
      {"pattern, letter case beyond ASCII", RegexRequest(QString::fromUtf8("\xc3\xa9lan")),
       "\xc3\x89lan@3:1"},
      {"pattern, line anchors", RegexRequest(QStringLiteral("^\\w+$")), "\xc3\x89lan@3:1"},
      {"pattern matching only the empty string", RegexRequest(QStringLiteral("x*|^|$")), ""},
      {"pattern matching only a position", RegexRequest(QStringLiteral("(?=a)")), ""},
      // Across the two cells: counted once, not selectable, and the search goes on after it.
      {"pattern across cells", RegexRequest(QStringLiteral("one\\s+two|beta")),
       "beta@1:7 Beta@2:1 one|two@1:6! beta@1:5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases search the same editor, so a search without replacing must leave the text as it
    // is, or later cases would no longer fit their expected strings.
    EXPECT_EQ(Describe(*Editor, All(c.Request)), QString::fromUtf8(c.Expected));
  }
}

TEST_F(DocumentSearch, ARegularExpressionRunsUnderLimits) {
  TVlxFindRegex bad;
  EXPECT_FALSE(bad.Compile(QStringLiteral("(ab"), true));
  EXPECT_TRUE(bad.ErrorMessage().contains(QStringLiteral("missing closing parenthesis"))) << bad.ErrorMessage().toStdString();
  TVlxDocumentSearch invalid(RegexRequest(QStringLiteral("[a")));
  EXPECT_FALSE(invalid.ErrorMessage().isEmpty());
  EXPECT_FALSE(invalid.FindNext(*Editor));

  // Catastrophic backtracking stops at the limit and counts as not found.
  TVlxFindRegex nested;
  // Nested repeats can split a run of n letters in 2^(n-1) ways, aaa for example as aaa, aa+a,
  // a+aa or a+a+a. The b at the end of the subject keeps the run from reaching $, so a
  // backtracking engine would try them all.
  ASSERT_TRUE(nested.Compile(QStringLiteral("(a+)+$"), true));
  const QString subject = QString(40000, u'a') + u'b';
  const TVlxFindRegex::TMatch match = nested.Match(subject, 0);
  // A limit hit is a miss with a flag: code that looks only at Found treats it as not found, and
  // LimitHit tells it from a true miss.
  EXPECT_FALSE(match.Found);
  EXPECT_TRUE(match.LimitHit);
  // The same pattern on a subject it matches quickly.
  EXPECT_TRUE(nested.Match(QStringLiteral("xaaa"), 0).Found);

  // Clear takes the table out too, so Table must not be used in the rest of this test.
  Editor->Clear();
  Editor->RVData().AddNL(subject, 0, 0);
  Editor->Format();
  TVlxDocumentSearch search(RegexRequest(QStringLiteral("(a+)+$")));
  EXPECT_FALSE(search.FindNext(*Editor));
  EXPECT_TRUE(search.LimitHit());
}

// The position lives in the editor's selection and not in the search object: a hit is selected,
// and the next step goes on from there. The backward search below is a new object and still starts
// from the hit where the forward one ended.
TEST_F(DocumentSearch, StepsForwardAndBackwardThroughTheSelection) {
  TVlxFindRequest r = TextRequest(QStringLiteral("beta"));
  TVlxDocumentSearch forward(r);
  // Text offsets count from 1, so this is the place before the first character, with all three
  // hits still ahead.
  Editor->SetCaret(0, 1);
  QStringList seen;
  TVlxDocumentHit hit;
  // The size check ends the loop if a search should wrap round. The three expected hits show that
  // it stops at the end of the document by itself.
  while (forward.FindNext(*Editor, &hit) && seen.size() < 10)
    seen << QStringLiteral("%1:%2 %3").arg(hit.Line).arg(hit.Column).arg(Selected(*Editor));
  EXPECT_EQ(seen.join(u','), QStringLiteral("1:7 beta,2:1 Beta,1:5 beta"));
  // The last hit is in the second cell, which is now edited in place.
  EXPECT_EQ(&Editor->InnermostDocument(), Table->Cells(0, 1));

  r.SearchForward = false;
  TVlxDocumentSearch backward(r);
  seen.clear();
  while (backward.FindNext(*Editor, &hit) && seen.size() < 10) seen << QStringLiteral("%1:%2").arg(hit.Line).arg(hit.Column);
  EXPECT_EQ(seen.join(u','), QStringLiteral("2:1,1:7"));
  // Backwards is read on the text page only.
  TVlxFindRequest pattern = RegexRequest(QStringLiteral("beta"));
  pattern.SearchForward = false;
  EXPECT_TRUE(pattern.Forward());
}

TEST_F(DocumentSearch, ReplacesEverySelectableHit) {
  TVlxFindRequest r = RegexRequest(QStringLiteral("one\\s+two|beta"));
  r.ReplaceText = QStringLiteral("X");
  TVlxDocumentSearch search(r);
  bool changed = false;
  const auto hits = search.FindAll(*Editor, true, changed, nullptr);
  // Three times "beta", plus the match from "one" to "two", which is counted but not replaced.
  EXPECT_EQ(hits.size(), 4u);
  EXPECT_TRUE(changed);
  // The match across the cells is left as it was.
  EXPECT_EQ(TCustomZVData::GetLinearRangeText(Editor->RVData(), 0, -1, 2),
            QString::fromUtf8("Alpha X alphabet\r\nX gamma\r\n\xc3\x89lan\r\n\r\ncell one\r\ntwo X\r\n"));

  // A replacement that contains the text it replaces is not searched again.
  TVlxFindRequest grow = TextRequest(QStringLiteral("x"));
  grow.ReplaceText = QStringLiteral("xx");
  TVlxDocumentSearch growing(grow);
  // X now stands in three places, and "x" matches it in any letter case. Searching the new "xx"
  // again would give further hits without end; the count of 3 shows that the search goes on behind
  // each replacement.
  EXPECT_EQ(growing.FindAll(*Editor, true, changed, nullptr).size(), 3u);
  EXPECT_TRUE(TCustomZVData::GetLinearRangeText(Editor->RVData(), 0, -1, 2).startsWith(QStringLiteral("Alpha xx alphabet")));

  // Backwards, one replace step leaves the replacement selected.
  TVlxFindRequest back = TextRequest(QStringLiteral("gamma"));
  back.SearchForward = false;
  back.ReplaceText = QStringLiteral("delta");
  TVlxDocumentSearch step(back);
  Editor->EndCellEditing();
  ASSERT_TRUE(step.FindNext(*Editor));
  EXPECT_TRUE(step.ReplaceSelection(*Editor, nullptr));
  EXPECT_EQ(Selected(*Editor), QStringLiteral("delta"));
}

TEST_F(DocumentSearch, FindsLibraryItemsFromTheCaretsItemOn) {
  // Pictures named by an item id, two of them right after the caret's text item, one in a cell.
  TCustomZVData& data = Editor->RVData();
  Editor->Clear();
  // An item is made for the document that will hold it, so the picture in the cell gets the cell's
  // data and not the main document's.
  auto picture = [](TCustomZVData& aData) {
    return std::make_unique<model::TZVGraphicItemInfo>(&aData, editing::TVlxEditorHelper::MissingPicture(),
                                                       model::TZVVAlign::zvvaBaseline);
  };
  data.AddNL(QStringLiteral("abcdef"), 0, 0);
  // The id is the item's text. "ID1", "id1" and "Id1" must all be found by "id1", while "other"
  // between them is passed over.
  data.AddItem(QStringLiteral("ID1"), picture(data));
  data.GetItem(1)->SetSameAsPrev(true);
  data.AddItem(QStringLiteral("other"), picture(data));
  data.GetItem(2)->SetSameAsPrev(true);
  data.AddItem(QStringLiteral("id1"), picture(data));
  data.GetItem(3)->SetSameAsPrev(true);
  auto table = std::make_unique<model::TZVTableItemInfo>(1, 2, &data);
  model::TZVTableItemInfo* cells = table.get();
  data.AddItem(QString(), std::move(table));
  cells->Cells(0, 1)->Clear();
  cells->Cells(0, 1)->AddItem(QStringLiteral("Id1"), picture(*cells->Cells(0, 1)));
  Editor->Format();

  TVlxFindRequest r;
  r.FindPage = TVlxFindPage::LibraryItem;
  r.FindLibraryItem = QStringLiteral("id1");
  TVlxDocumentSearch search(r);
  Editor->SetCaret(0, 4);  // inside the text: the next items are not skipped
  QStringList seen;
  TVlxDocumentHit hit;
  while (search.FindNext(*Editor, &hit) && seen.size() < 10) {
    int si, so, ei, eo;
    Editor->GetNormalizedSelection(si, so, ei, eo);
    seen << QStringLiteral("%1%2 %3-%4").arg(&Editor->InnermostDocument() == &data ? "" : "cell ").arg(si).arg(so).arg(eo);
  }
  // A picture has offset 0 before it and 1 behind it, so 0-1 is the whole picture. Items are
  // numbered within their own document, which is why the picture in the cell is item 0.
  EXPECT_EQ(seen.join(u','), QStringLiteral("1 0-1,3 0-1,cell 0 0-1"));

  bool changed = false;
  // The steps left the selection on the last hit. FindAll still gives all three, so it starts at
  // the top and not at the caret.
  EXPECT_EQ(search.FindAll(*Editor, false, changed, nullptr).size(), 3u);
}

// ---- the controller over a project ----

class TScriptedFindView : public IVlxFindReplaceView {
 public:
  // The hook runs in the middle of the controller's work, where a real window would handle its
  // messages. Tests use it to press the close button during a search or to open another topic in
  // the editor.
  void ProcessMessages() override {
    ++Processed;
    if (OnProcess) OnProcess();
  }
  void ShowProgress(int aMax) override { Log << QStringLiteral("progress %1").arg(aMax); }
  void StepProgress() override { ++Steps; }
  void HideProgress() override { Log << QStringLiteral("hide progress"); }
  TCustomZediVeruEdit* TopicEditor() override { return Editor; }
  void FocusTopicEditor() override { ++Focused; }
  void ShowFindResultsPanel() override { Log << QStringLiteral("results panel"); }
  void ReloadTopicContent() override { Log << QStringLiteral("reload"); }
  void SaveContentToDb() override { Log << QStringLiteral("save"); }
  void CloseWindow() override { Log << QStringLiteral("close"); }
  TCustomZediVeruEdit* Editor = nullptr;
  std::function<void()> OnProcess;
  QStringList Log;
  int Processed = 0, Steps = 0, Focused = 0;
};

// The three topics hold three hits for "beta" in any letter case: one in One, none in Two, two in
// Three. Two shows how the controller passes over a topic without hits.
class FindReplace : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    Helper = editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    UI = std::make_unique<TVlxUI>(Session());
    Find = std::make_unique<TVlxFindReplace>(Session(), Results);
    // The controller works with UI and View through plain pointers, so both have to outlive it;
    // TearDown therefore resets Find before UI.
    Find->SetVlxUI(UI.get());
    Find->SetView(&View);
    One = Topic(QStringLiteral("One"), {QStringLiteral("the first beta"), QStringLiteral("no hit")});
    Two = Topic(QStringLiteral("Two"), {QStringLiteral("nothing here")});
    Three = Topic(QStringLiteral("Three"), {QStringLiteral("beta and Beta")});
  }
  void TearDown() override {
    if (View.Editor) Helper->DestroyTemporaryEditor(View.Editor);
    Find.reset();
    UI.reset();
    vlx::test::TImportTest::TearDown();
  }
  QString Topic(const QString& aCaption, const QStringList& aParagraphs) {
    data::TVlxTopics& topics = *Session().VlxTopics;
    const QString id = topics.CreateTopic();
    topics.SetTopicCaption(id, aCaption);
    // Topics become children of the project topic in the order they are made, which is the order
    // the tests expect the search to follow.
    topics.MoveTopic(id, topics.GetProjectTopic(), data::vtamAddChild);
    TCustomZediVeruEdit* e = Helper->CreateTemporaryEditor();
    for (const QString& p : aParagraphs) e->RVData().AddNL(p, 0, 0);
    Helper->SetAsTopicContent(e, id);
    Helper->DestroyTemporaryEditor(e);
    return id;
  }
  // Reads the stored body through a new editor, so it shows what reached the project and not what
  // the topic editor holds.
  QString Body(const QString& aTopicId) {
    TCustomZediVeruEdit* e = Helper->CreateTemporaryEditor();
    rtl::TReadWarnings warnings;
    Helper->InsertTopicContent(e, aTopicId, warnings);
    const QString text = Helper->GetContentAsText(e);
    Helper->DestroyTemporaryEditor(e);
    return text;
  }
  QStringList Lines() const {
    QStringList lines;
    for (const TVlxFindResultLine& line : Results.Lines) lines << line.Text;
    return lines;
  }
  // The topic editor of the window: the current topic's body in an editor of its own.
  void OpenInTopicEditor(const QString& aTopicId) {
    if (View.Editor) Helper->DestroyTemporaryEditor(View.Editor);
    View.Editor = Helper->CreateTemporaryEditor();
    rtl::TReadWarnings warnings;
    Helper->InsertTopicContent(View.Editor, aTopicId, warnings);
    View.Editor->Format();
    // A forward search sees the whole body from here, while a backward one has nothing before it
    // unless the controller moves the caret to the end.
    View.Editor->SetCaret(0, 1);
  }

  editing::TVlxEditor* Helper = nullptr;
  std::unique_ptr<TVlxUI> UI;
  TVlxFindResults Results;
  TScriptedFindView View;
  std::unique_ptr<TVlxFindReplace> Find;
  QString One, Two, Three;
};

TEST_F(FindReplace, ChecksTheRequestBeforeEveryStep) {
  const QString library = Session().VlxLibraryItems->CreateItem();
  struct TCase {
    const char* Name;
    TVlxFindPage Page;
    // Goes into the find fields of all three pages, so Page alone decides which of them counts.
    QString What;
    TVlxFindScope Scope;
    bool CurrentTopic;
    const char* Message;
  };
  const TCase cases[] = {
      {"empty text", TVlxFindPage::Text, {}, TVlxFindScope::EntireProject, true,
       "The text to find is empty. Specify which text to find."},
      {"empty pattern", TVlxFindPage::RegularExpression, {}, TVlxFindScope::EntireProject, true,
       "The regular expression to find is empty. Specify which regular expression to find."},
      {"no library item", TVlxFindPage::LibraryItem, {}, TVlxFindScope::EntireProject, true,
       "No library items have been selected. Select a library item to find."},
      {"the project topic is current", TVlxFindPage::Text, QStringLiteral("beta"), TVlxFindScope::CurrentDocument,
       false,
       "No topic is currently selected or the topic does not contain any content. Select a topic with content to "
       "perform the search."},
      {"a bad pattern", TVlxFindPage::RegularExpression, QStringLiteral("(a"), TVlxFindScope::EntireProject, true,
       "missing closing parenthesis"},
      {"fine", TVlxFindPage::LibraryItem, library, TVlxFindScope::CurrentDocument, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(UI->SetCurrentTopic(c.CurrentTopic ? One : Session().VlxTopics->GetProjectTopic()));
    Find->Request = {};
    Find->Request.FindPage = c.Page;
    Find->Request.FindText = Find->Request.FindRegEx = Find->Request.FindLibraryItem = c.What;
    Find->Request.Scope = c.Scope;
    // A line left from an earlier search: it must survive a refused request and give way to the
    // summary once a search has run.
    Results.Lines = {{QStringLiteral("kept"), {}, -1, -1}};
    // The recorder is shared between tests, so it is emptied here for the count of one below to
    // hold for this case alone.
    vlx::test::TRecordingNotification::Messages.clear();
    Find->FindAll();
    if (*c.Message) {
      EXPECT_TRUE(Find->LastMessage().contains(QString::fromUtf8(c.Message))) << Find->LastMessage().toStdString();
      EXPECT_EQ(Lines(), QStringList{QStringLiteral("kept")});
      EXPECT_EQ(vlx::test::TRecordingNotification::Messages.size(), 1);
    } else {
      EXPECT_EQ(Lines(), QStringList{QStringLiteral("Search results: 0 items found...")});
    }
  }
}

TEST_F(FindReplace, FindAllListsTheHitsOfEveryStoredTopic) {
  Find->Request.FindText = QStringLiteral("beta");
  Find->Request.Scope = TVlxFindScope::EntireProject;
  Find->Request.SearchForward = false;  // the "all" steps search forward anyway
  bool cleared = false;
  Find->ClearResults = [&] { cleared = true; };
  Find->FindAll();
  EXPECT_TRUE(cleared);
  // The column is the start plus one. "the first " has ten characters, so that hit starts at 10
  // and is shown as column 11; in "beta and Beta" the second one starts at 9 and is shown as 10.
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Search results: 3 items found..."),
                                  QStringLiteral("... in topic \"One\" at Line: 1 - Column: 11"),
                                  QStringLiteral("... in topic \"Three\" at Line: 1 - Column: 1"),
                                  QStringLiteral("... in topic \"Three\" at Line: 1 - Column: 10")}));
  EXPECT_EQ(Results.Lines[1].TopicId, One);
  EXPECT_EQ(Results.Lines[1].SelectionStart, 10);
  EXPECT_EQ(Results.Lines[1].SelectionLength, 4);
  // The progress is sized by the number of topics and hidden before the results are shown; closing
  // the window comes last.
  EXPECT_EQ(View.Log, (QStringList{QStringLiteral("progress 3"), QStringLiteral("hide progress"),
                                   QStringLiteral("results panel"), QStringLiteral("reload"), QStringLiteral("close")}));
  EXPECT_EQ(View.Steps, 3);
  EXPECT_FALSE(Find->IsSearching());

  // The current document: only its stored body.
  ASSERT_TRUE(UI->SetCurrentTopic(Three));
  Find->Request.Scope = TVlxFindScope::CurrentDocument;
  Find->FindAll();
  EXPECT_EQ(Results.Lines.size(), 3u);
}

TEST_F(FindReplace, ReplaceAllStoresEveryChangedTopicAsPending) {
  Find->Request.FindPage = TVlxFindPage::RegularExpression;
  Find->Request.FindRegEx = QStringLiteral("\\bbeta\\b");
  Find->Request.ReplaceText = QStringLiteral("gamma");
  Find->Request.Scope = TVlxFindScope::EntireProject;
  Find->ReplaceAll();
  EXPECT_EQ(Results.Lines.size(), 4u);
  EXPECT_EQ(Body(One), QStringLiteral("the first gamma\r\nno hit"));
  EXPECT_EQ(Body(Two), QStringLiteral("nothing here"));
  EXPECT_EQ(Body(Three), QStringLiteral("gamma and gamma"));
  EXPECT_TRUE(View.Log.contains(QStringLiteral("reload")));
}

TEST_F(FindReplace, AbortStopsAfterTheCurrentTopicAndKeepsItsHits) {
  Find->Request.FindText = QStringLiteral("beta");
  Find->Request.Scope = TVlxFindScope::EntireProject;
  // The close button while the first topic's messages are processed.
  bool closed = false;
  View.OnProcess = [&] {
    // Steps is 1 once the first topic is counted. The closed flag keeps Close to a single call,
    // even if messages are processed again at the same count.
    if (View.Steps == 1 && !closed) {
      closed = true;
      EXPECT_TRUE(Find->IsSearching());
      EXPECT_EQ(Find->CloseCaption(), QStringLiteral("Abort"));
      // While a search runs, Close asks it to stop, and the caption says so: "Abort" during the
      // search, "Close" after it.
      Find->Close();
    }
  };
  Find->FindAll();
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Search results: 1 items found..."),
                                  QStringLiteral("... in topic \"One\" at Line: 1 - Column: 11")}));
  EXPECT_EQ(View.Steps, 1);
  EXPECT_FALSE(Find->IsSearching());
  EXPECT_EQ(Find->CloseCaption(), QStringLiteral("Close"));
}

TEST_F(FindReplace, FindNextMovesOnThroughTheTopics) {
  Find->Request.FindText = QStringLiteral("beta");
  Find->Request.Scope = TVlxFindScope::EntireProject;
  ASSERT_TRUE(UI->SetCurrentTopic(One));
  OpenInTopicEditor(One);
  // The window shows the topic made current in its editor.
  View.OnProcess = [&] { OpenInTopicEditor(UI->GetCurrentTopic()); };
  QStringList seen;
  // One step more than there are hits: the fourth finds nothing and leaves the last selection, so
  // the last entry comes twice. When the topic changes, the hook puts a new editor into the view,
  // so the controller must ask for TopicEditor() again after processing messages. The hook also
  // drops the selection, so a step within one topic would start over if messages were processed
  // before its search.
  for (int i = 0; i < 4; ++i) {
    Find->FindNext();
    seen << Session().VlxTopics->GetTopicCaption(UI->GetCurrentTopic()) + u' ' + View.Editor->GetSelText();
  }
  EXPECT_EQ(seen, (QStringList{QStringLiteral("One beta"), QStringLiteral("Three beta"), QStringLiteral("Three Beta"),
                               QStringLiteral("Three Beta")}));
  EXPECT_EQ(Find->LastMessage(), QStringLiteral("Vellarix has finished searching the project."));
  // The editor gets the focus for the three hits and not for the step without one.
  EXPECT_EQ(View.Focused, 3);

  // Backwards into the previous topic starts at its end.
  Find->Request.SearchForward = false;
  ASSERT_TRUE(UI->SetCurrentTopic(Two));
  OpenInTopicEditor(Two);
  Find->FindNext();
  EXPECT_EQ(UI->GetCurrentTopic(), One);
  // The hook leaves the caret at the start of One, so this hit is reached only if the controller
  // goes to the end of the topic first.
  EXPECT_EQ(View.Editor->GetSelText(), QStringLiteral("beta"));

  // Replace: the selection replaced, then the next hit selected.
  Find->Request.SearchForward = true;
  Find->Request.Scope = TVlxFindScope::CurrentDocument;
  Find->Request.ReplaceText = QStringLiteral("BETA!");
  ASSERT_TRUE(UI->SetCurrentTopic(Three));
  OpenInTopicEditor(Three);
  Find->FindNext();
  Find->Replace();
  // One call replaces one hit. "BETA!" itself matches "beta" in any letter case, so the search
  // must go on behind it, or the selection below would be "BETA".
  EXPECT_EQ(Helper->GetContentAsText(View.Editor), QStringLiteral("BETA! and Beta"));
  EXPECT_EQ(View.Editor->GetSelText(), QStringLiteral("Beta"));
}

TEST_F(FindReplace, ReplacesLibraryReferencesInStoredTopics) {
  // The reference has to pass through a stored topic body, so the item classes and writers are
  // registered before one is stored.
  editing::RegisterVlxItemClasses();
  editing::RegisterVlxItemWriters();
  data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
  const QString oldItem = library.CreateItem(), newItem = library.CreateItem();
  for (const QString& id : {oldItem, newItem}) library.SetItemKind(id, data::likVariable);
  // A topic with a reference to the old item inside its text.
  const QString topic = Topic(QStringLiteral("Refs"), {QStringLiteral("see ")});
  {
    TCustomZediVeruEdit* e = Helper->CreateTemporaryEditor();
    rtl::TReadWarnings warnings;
    Helper->InsertTopicContent(e, topic, warnings);
    Helper->MoveCarretToEnd(e);
    editing::InsertLibraryItem(editing::EditingContextOf(Session()), e, oldItem, false);
    Helper->SetAsTopicContent(e, topic);
    Helper->DestroyTemporaryEditor(e);
  }
  Find->Request.FindPage = TVlxFindPage::LibraryItem;
  Find->Request.FindLibraryItem = oldItem.toLower();  // any letter case of the id
  Find->Request.ReplacePage = TVlxReplacePage::LibraryItem;
  Find->Request.ReplaceLibraryItem = newItem;
  Find->Request.Scope = TVlxFindScope::EntireProject;
  Find->ReplaceAll();
  ASSERT_EQ(Results.Lines.size(), 2u);
  EXPECT_EQ(Results.Lines[1].TopicId, topic);
  // Found again, the new item is there and the old one is gone.
  Find->Request.ReplacePage = TVlxReplacePage::Text;
  Find->FindAll();
  // Just the summary is left, so no reference to the old item remains.
  EXPECT_EQ(Results.Lines.size(), 1u);
  Find->Request.FindLibraryItem = newItem;
  Find->FindAll();
  EXPECT_EQ(Results.Lines.size(), 2u);
}

}  // namespace
}  // namespace vlx::app
