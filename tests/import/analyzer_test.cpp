// The project analyser over a project of the real server: the reverse walk with table cells
// first and its stop rules, kinds walked, progress, store-back once and the failure path; then
// the reporters' records on a small project.
#include <gtest/gtest.h>

#include <QDir>

#include "data/builds/func_builds.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics_keywords.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "generation/generation_session.h"
#include "generation/templates.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/modifiers.h"
#include "import/analyzer/reporters.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "services/options/settings.h"
#include "tests/import/import_fixture.h"

namespace vlx::test {
namespace {

using import::TVlxAnalyzer;
using import::TVlxAnalyzerReporter;
using model::TCustomZVData;
using model::TCustomZVItemInfo;
using model::TZVTableItemInfo;

// Records each dispatched item as its text ("table" for a table) and stops at one text.
class TRecorder : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  // Items holds the latest run alone, so a second Analyze can be checked without the first one's
  // records. Wholes and SaveAsked are not reset here: they add up over runs, and a test that runs
  // the analyser twice must allow for that.
  void Starting() override {
    ++StartCount;
    Items.clear();
  }
  // Is called for a walked topic even when its document has no items, so Wholes shows which topics
  // were opened while Items may stay empty.
  void ProcessWholeDocument(editing::TCustomZediVeruEdit&, const QString& aTopicId) override { Wholes << aTopicId; }
  void CallBack(const QString&, TCustomZVData& aZVData, TCustomZVItemInfo& anItem, int anItemNo,
                bool& aDoContinue) override {
    // A table is recognised by its style number and gets a fixed word, so expected lists can name
    // it like a text.
    const QString text = anItem.StyleNo == model::zvsTable ? QStringLiteral("table") : aZVData.GetItemTextW(anItemNo);
    // The record comes before the stop and raise checks, so the item that stops or breaks the walk
    // is still the last one in the list.
    Items << text;
    // Qt treats a null QString and an empty one as equal, so an unset StopAt or RaiseAt matches an
    // item with empty text. Documents walked with this recorder therefore need a text in each
    // item.
    if (text == StopAt) aDoContinue = false;
    if (text == RaiseAt) throw std::runtime_error("test failure");
  }
  bool DoSaveBack() override {
    // Counts the question, whatever the answer; the tests use the count to see whether the
    // analyser went on to this reporter after an earlier one had answered.
    ++SaveAsked;
    return SaveBack;
  }
  // Items belongs to the latest run, Wholes to the recorder's whole life.
  QStringList Items, Wholes;
  // Texts that end the walk: StopAt through the callback's flag, RaiseAt through an exception.
  QString StopAt, RaiseAt;
  bool SaveBack = false;
  int StartCount = 0, SaveAsked = 0;
};

// Builds topics in the session's project and offers two table documents whose walk order can be
// worked out by hand. The helpers are static, so they can be passed as plain builder functions.
class AnalyzerTest : public TImportTest {
 protected:
  // A normal topic whose body the builder makes in a temporary editor.
  static QString Topic(const QString& aCaption, const std::function<void(editing::TCustomZediVeruEdit&)>& aBuild) {
    const QString id = vlx::data::RunDataSession().VlxTopics->CreateTopic();
    vlx::data::RunDataSession().VlxTopics->SetTopicCaption(id, aCaption);
    // Without a builder the topic keeps the body CreateTopic gave it, which is how the tests get a
    // topic with an empty document.
    if (!aBuild) return id;
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    aBuild(*editor);
    // The builder adds items straight to the data, so the editor is formatted once more before its
    // content is stored.
    editor->Format();
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetAsTopicContent(editor, id);
    // The temporary editor is given back here on the normal path, after its content went into the
    // topic; the tests work with the id from then on.
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
    return id;
  }
  static void Cell(TZVTableItemInfo* aTable, int aRow, int aCol, const QString& aText) {
    // Clearing first makes the text the cell's sole item; otherwise whatever the cell already held
    // would show up as an extra record in the walk.
    aTable->Cells(aRow, aCol)->Clear();
    aTable->Cells(aRow, aCol)->AddNL(aText, 0, 0);
  }
  // "A", a 2 x 2 table whose second row is one merged cell, "B".
  static void TableDocument(editing::TCustomZediVeruEdit& anEditor) {
    TCustomZVData& data = anEditor.RVData();
    data.AddNL(QStringLiteral("A"), 0, 0);
    auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
    // The raw pointer is taken before the move, because the unique_ptr is null once the document
    // owns the table and the cells are still to be filled.
    TZVTableItemInfo* t = table.get();
    data.AddItem(QString(), std::move(table));
    Cell(t, 0, 0, QStringLiteral("c00"));
    Cell(t, 0, 1, QStringLiteral("c01"));
    Cell(t, 1, 0, QStringLiteral("c10"));
    Cell(t, 1, 1, QStringLiteral("c11"));
    // Starts at row 1, column 0 and spans two columns and one row. "c11" joins "c10" in that cell,
    // and position (1, 1) has no cell of its own any more.
    t->MergeCells(1, 0, 2, 1, true);
    data.AddNL(QStringLiteral("B"), 0, 0);
  }
  // "A", a 1 x 2 table whose first cell holds "x" and an inner 1 x 2 table, "B".
  static void NestedDocument(editing::TCustomZediVeruEdit& anEditor) {
    TCustomZVData& data = anEditor.RVData();
    data.AddNL(QStringLiteral("A"), 0, 0);
    auto outer = std::make_unique<TZVTableItemInfo>(1, 2, &data);
    // As above, the pointer outlives the move into the document, so the cells can be filled
    // afterwards.
    TZVTableItemInfo* o = outer.get();
    data.AddItem(QString(), std::move(outer));
    Cell(o, 0, 0, QStringLiteral("x"));
    Cell(o, 0, 1, QStringLiteral("o1"));
    TCustomZVData* cell = o->Cells(0, 0);
    // The inner table's parent is the cell's data, not the document's; it is then added behind
    // "x", so a backward walk of the cell meets the inner table first and "x" last.
    auto inner = std::make_unique<TZVTableItemInfo>(1, 2, cell);
    TZVTableItemInfo* i = inner.get();
    cell->AddItem(QString(), std::move(inner));
    Cell(i, 0, 0, QStringLiteral("i0"));
    Cell(i, 0, 1, QStringLiteral("i1"));
    data.AddNL(QStringLiteral("B"), 0, 0);
  }
};

// Two directions mix here. Items of a document or a cell are taken last to first, but the cells of
// a table row by row from the top left. So after "B" come "c00" and "c01", then the merged cell
// backward as "c11", "c10", then the table itself and "A".
TEST_F(AnalyzerTest, WalksBackwardWithCellsFirstAndSkipsMergedCells) {
  Topic(U("T"), TableDocument);
  TVlxAnalyzer analyzer(Context());
  TRecorder recorder(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // The merge moved "c11" into the row's first cell; the absent cell gives nothing.
  EXPECT_EQ(recorder.Items, QStringList({U("B"), U("c00"), U("c01"), U("c11"), U("c10"), U("table"), U("A")}));
}

// In the third case the stop at "i0" drops "i1", the inner table's own record and "x", since all
// of them belong to the cell holding the inner table; the outer table then goes on with "o1", its
// own record and "A". In the fourth the inner table finishes, and the stop at "o1" sits in the
// outer table, so that table's record and "A" are missing.
TEST_F(AnalyzerTest, StopRulesOfCellsAndNestedTables) {
  struct TCase {
    std::function<void(editing::TCustomZediVeruEdit&)> Build;
    QString StopAt;
    QStringList Expected;
  } cases[] = {
      // A stop in a cell of a top-level table ends the topic's walk.
      {TableDocument, U("c01"), {U("B"), U("c00"), U("c01")}},
      // A stop in the document itself ends it too.
      {TableDocument, U("B"), {U("B")}},
      // A stop in a nested table ends only the cell holding it: the outer table goes on.
      {NestedDocument, U("i0"), {U("B"), U("i0"), U("o1"), U("table"), U("A")}},
      {NestedDocument, U("o1"), {U("B"), U("i0"), U("i1"), U("table"), U("x"), U("o1")}},
  };
  for (const TCase& c : cases) {
    // The topic lives for one case and is deleted at the end of the loop body. If it stayed, the
    // next run would walk it too and its records would mix with those of the next case.
    const QString id = Topic(U("T"), c.Build);
    TVlxAnalyzer analyzer(Context());
    // The constructor registers the recorder with the analyser, so no call to RegisterReporter is
    // needed.
    TRecorder recorder(&analyzer);
    recorder.StopAt = c.StopAt;
    ASSERT_TRUE(analyzer.Analyze());
    EXPECT_EQ(recorder.Items, c.Expected) << c.StopAt.toStdString();
    vlx::data::RunDataSession().VlxTopics->DeleteTopic(id);
  }
}

TEST_F(AnalyzerTest, OnlyNormalTopicsAreWalkedAndProgressFollowsEveryTopic) {
  const QString a = Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("a"), 0, 0); });
  const QString empty = Topic(U("E"), nullptr);
  // Kind 1 takes the topic out of the walk but not out of the topic list: it is missing from
  // Wholes below and still counts in the progress.
  vlx::data::RunDataSession().VlxTopics->SetTopicKind(empty, 1);
  const QString nobody = Topic(U("N"), nullptr);  // normal, no stored body: an empty document
  TVlxAnalyzer analyzer(Context());
  TRecorder recorder(&analyzer);
  TRecorder second(&analyzer);
  // The constructor did this already, so the second call must leave the list at two reporters;
  // StartCount below confirms that Starting ran once.
  analyzer.RegisterReporter(&recorder);  // registered once only
  EXPECT_EQ(analyzer.Reporters().size(), 2u);
  QList<QPair<int, int>> progress;
  analyzer.FOnProgress = [&](TVlxAnalyzer&, int aPos, int aMax) { progress << qMakePair(aPos, aMax); };
  // The captions come from the list that Analyze fills, so before a run even an existing topic has
  // none.
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a), QString()) << "before the first run";
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(recorder.StartCount, 1);
  // The topic without a body is passed on as well; being of the normal kind decides, not having
  // content.
  EXPECT_EQ(recorder.Wholes, QStringList({a, nobody}));
  // One report at the start and one after each topic: with three topics the positions go 0, 1, 2,
  // 3, and the skipped topic takes its step like the others.
  EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  // Caption look-ups: the run's list, the root topic too, ids compared exactly.
  EXPECT_EQ(analyzer.TopicList().size(), 3u);
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a), U("A"));
  // The look-up is case-sensitive: a lower-cased id finds nothing and gives an empty caption.
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a.toLower()), QString());
  // The root is not among the three listed topics, yet its caption is found and equals the one the
  // project stores.
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(QString::fromUtf16(data::RootTopicId)),
            vlx::data::RunDataSession().VlxTopics->GetTopicCaption(QString::fromUtf16(data::RootTopicId)));
  // An unknown build id gives an empty caption, not an error.
  EXPECT_EQ(analyzer.GetBuildCaptionForBuildId(U("none")), QString());
  analyzer.UnregisterReporter(&second);
  // Taking out a reporter that is no longer registered does nothing; the recorder stays as the one
  // left.
  analyzer.UnregisterReporter(&second);
  EXPECT_EQ(analyzer.Reporters().size(), 1u);
}

TEST_F(AnalyzerTest, OnlyTheRootThenAnEmptyBody) {
  TVlxAnalyzer analyzer(Context());
  TRecorder recorder(&analyzer);
  // The recorder asks for a store-back, so the second run also covers writing an empty document
  // back.
  recorder.SaveBack = true;
  QList<QPair<int, int>> progress;
  analyzer.FOnProgress = [&](TVlxAnalyzer&, int aPos, int aMax) { progress << qMakePair(aPos, aMax); };
  ASSERT_TRUE(analyzer.Analyze());
  // The root is not counted, so the maximum is 0 and the opening report is the one report made.
  // Starting still runs, but no document is passed on.
  EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 0}}));
  EXPECT_EQ(recorder.StartCount, 1);
  EXPECT_TRUE(recorder.Wholes.isEmpty());
  // A new topic's body is empty: the walk sees an empty document and asks the reporters once.
  const QString nobody = Topic(U("N"), nullptr);
  // A missing content and an empty one are treated alike here; this checks the precondition of the
  // second run.
  ASSERT_TRUE(vlx::data::RunDataSession().VlxTopics->GetTopicContent(nobody).value_or(QByteArray()).isEmpty());
  // Starting leaves this count alone, so it is set to zero by hand before the second run.
  recorder.SaveAsked = 0;
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(recorder.Wholes, QStringList{nobody});
  EXPECT_TRUE(recorder.Items.isEmpty());
  EXPECT_EQ(recorder.SaveAsked, 1);
  // The recorder said yes to storing, and the body still reads as empty: an empty document
  // survives being stored back.
  EXPECT_EQ(Body(nobody), QString());
}

TEST_F(AnalyzerTest, StoresBackOnceAndOnlyWhenAsked) {
  const QString a = Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("a"), 0, 0); });
  const QString b = Topic(U("B"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("b"), 0, 0); });
  ASSERT_NO_THROW(vlx::data::RunDataSession().VlxProjects->SaveProject());
  const QByteArray bodyA = *vlx::data::RunDataSession().VlxTopics->GetTopicContent(a);
  const QByteArray bodyB = *vlx::data::RunDataSession().VlxTopics->GetTopicContent(b);

  // A reporter that changes topic A's text and asks for it.
  class TChanger : public TVlxAnalyzerReporter {
   public:
    TChanger(TVlxAnalyzer* aParent, QString aTopic) : TVlxAnalyzerReporter(aParent), FTopic(std::move(aTopic)) {}
    void ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId) override {
      // Set anew for each document, so a yes for topic A does not carry over to topic B.
      FChanged = aTopicId == FTopic;
      // Item 0 is the one text the topic was built with; the change is made in the open document
      // and reaches the project through the store-back.
      if (FChanged) anEditor.RVData().SetItemTextW(0, U("changed"));
    }
    // Gives the answer prepared by ProcessWholeDocument for the document at hand, so it relies on
    // being asked after that call.
    bool DoSaveBack() override { return FChanged; }
    QString FTopic;
    bool FChanged = false;
  };
  TVlxAnalyzer analyzer(Context());
  TChanger changer(&analyzer, a);
  // The order of registration matters: the changer is asked first. For A it says yes, which ends
  // the questions; for B it says no, so the recorder is asked, once in total.
  TRecorder later(&analyzer);
  later.SaveBack = true;
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(later.SaveAsked, 1) << "asked for B only: A was stored at the first answer";
  EXPECT_EQ(Body(a), U("changed"));
  EXPECT_NE(*vlx::data::RunDataSession().VlxTopics->GetTopicContent(a), bodyA);
  // B was stored back through the second reporter; without any reporter asking it stays as it was.
  later.SaveBack = false;
  // An empty id equals no topic, so the changer changes nothing and answers no; with the
  // recorder's no as well, the run must store nothing.
  changer.FTopic.clear();
  ASSERT_NO_THROW(vlx::data::RunDataSession().VlxProjects->SaveProject());
  // Read afresh, because the first run stored B again; the comparison below is of the bytes before
  // and after the second run.
  const QByteArray storedB = *vlx::data::RunDataSession().VlxTopics->GetTopicContent(b);
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(*vlx::data::RunDataSession().VlxTopics->GetTopicContent(b), storedB);
  EXPECT_EQ(Body(b), U("b"));
  (void)bodyB;
}

// A link that carries an anchor gives a record of each kind; an empty text starting a paragraph
// counts one paragraph and no character; a picture without item text is a use of nothing.
TEST_F(AnalyzerTest, ALinkedAnchorAnEmptyParagraphAndAPictureWithoutItem) {
  // The target topic comes first, as the link in the other one needs its id.
  const QString two = Topic(U("Two"), nullptr);
  const QString one = Topic(U("One"), [&](editing::TCustomZediVeruEdit& e) {
    TCustomZVData& data = e.RVData();
    data.AddNL(QString(), 0, 0);
    data.AddNL(U("ab "), 0, 0);
    // The caret can be moved to the end once the items added so far are laid out; the link is then
    // inserted at that place, behind "ab ".
    e.Format();
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->MoveCarretToEnd(&e);
    editing::InsertHyperLinkToTopicId(&e, U("link"), two);
    // The last item is the link just inserted, so one item carries both the link and the anchor,
    // and the two records share its position.
    data.SetCheckpointInfo(data.ItemCount() - 1, U("tag"), U("here"), false);
    data.AddItem(QString(), std::make_unique<model::TZVGraphicItemInfo>(
                                &data, editing::TVlxEditorHelper::MissingPicture(), model::TZVVAlign::zvvaBaseline));
    // Puts the picture into the link's paragraph; as the start of a new one it would raise the
    // paragraph count below from 2 to 3.
    data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
  });
  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterLinks links(&analyzer);
  import::TVlxAnalyzerReporterCounter counter(&analyzer);
  import::TVlxAnalyzerReporterLibraryItems items(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // The empty paragraph, its break, "ab ": the link starts at 0 + 2 + 3.
  ASSERT_EQ(links.FLinks.size(), 1u);
  EXPECT_EQ(links.FLinks[0].Caption, U("link"));
  EXPECT_EQ(links.FLinks[0].LinearPos, 5);
  // The length of "link".
  EXPECT_EQ(links.FLinks[0].SelLength, 4);
  ASSERT_EQ(links.FAnchors.size(), 1u);
  EXPECT_EQ(links.FAnchors[0].Caption, U("here"));
  EXPECT_EQ(links.FAnchors[0].TopicId, one);
  EXPECT_EQ(links.FAnchors[0].LinearPos, 5);
  // The empty text is the first paragraph; "ab ", the link and the picture share the second.
  EXPECT_EQ(counter.FParagraphCount, 2);
  // "ab " gives 3 and "link" gives 4; neither the empty text nor the picture adds a character.
  EXPECT_EQ(counter.FCharacterCount, 3 + 4);
  EXPECT_EQ(counter.FLinkCount, 1);
  EXPECT_EQ(counter.FAnchorCount, 1);
  // The counter goes by the item, so the picture counts although it names no library item, while
  // the library list has no entry for it.
  EXPECT_EQ(counter.FLibItemPictureCount, 1);
  EXPECT_FALSE(items.FLibItemList.contains(QString()));
  for (const import::TVlxAnalyzerReporterLibItemInfo& item : items.FLibItemList)
    EXPECT_TRUE(item.UsedInPlaces.isEmpty()) << item.Caption.toStdString();
}

// The positions the reporters use are those of ItemPosToLinear at every offset of every item,
// cells and nested tables included, also when a walk changes the item it is at.
TEST_F(AnalyzerTest, LinearPositionsAreThoseOfTheModel) {
  // A text continuing a paragraph in another style, an empty text, a line break, a picture, then
  // a nested table.
  const auto mixed = [](editing::TCustomZediVeruEdit& e) {
    // Each item adds a different way to separate or join texts, which is what the linear position
    // depends on; the nested document at the end adds cells within cells.
    TCustomZVData& data = e.RVData();
    data.AddNL(U("one"), 0, 0);
    // The paragraph number -1 continues the paragraph of "one" instead of starting another, here
    // in text style 1.
    data.AddNL(U("two"), 1, -1);
    data.AddNL(QString(), 0, 0);
    data.AddNL(U("three"), 0, 0);
    // Turns the start of "three" into a line break within the paragraph, another kind of
    // separation to be counted.
    data.GetItem(data.ItemCount() - 1)->SetBR(true);
    data.AddItem(U("pic"), std::make_unique<model::TZVGraphicItemInfo>(
                               &data, editing::TVlxEditorHelper::MissingPicture(), model::TZVVAlign::zvvaBaseline));
    data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
    NestedDocument(e);
  };
  for (const auto& build :
       std::vector<std::function<void(editing::TCustomZediVeruEdit&)>>{TableDocument, NestedDocument, mixed}) {
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    build(*editor);
    editor->Format();
    TCustomZVData& root = editor->RVData();
    import::TVlxAnalyzerLinearPositions positions;
    // Counts the comparisons, so that the test cannot pass by checking nothing.
    int places = 0;
    const std::function<void(TCustomZVData&)> check = [&](TCustomZVData& aData) {
      // Goes backward as the analyser does. The order matters because a text is lengthened by "++"
      // after its offsets were compared: that moves what follows it, while the items still to come
      // lie before it and keep their positions.
      for (int i = aData.ItemCount() - 1; i >= 0; --i) {
        TCustomZVItemInfo* item = aData.GetItem(i);
        // The cells are checked before the table item itself, as in the walk. A position swallowed
        // by a merge has no cell, so the null check skips it.
        if (auto* table = dynamic_cast<TZVTableItemInfo*>(item))
          for (int r = 0; r < table->Rows().Count(); ++r)
            for (int c = 0; c < table->Rows()[r]->Count(); ++c)
              if (model::TZVTableCellData* cell = table->Rows()[r]->Get(c)) check(*cell->GetZVData());
        // Offsets of a text run from 1 to its length plus 1, so "one" is compared at 1, 2, 3 and
        // 4; other items have the two offsets 0 and 1, before and after.
        const int last = item->IsTextItem() ? aData.GetItemTextLength(i) + 1 : 1;
        for (int offset = item->IsTextItem() ? 1 : 0; offset <= last; ++offset) {
          int expected = -1;
          // The model works out the expected value from the root document for the given item and
          // offset; the class under test must give the same number for the same place.
          ASSERT_TRUE(TCustomZVData::ItemPosToLinear(root, aData, -1, expected, offset, i));
          EXPECT_EQ(positions.Of(aData, i, offset), expected) << aData.GetItemTextW(i).toStdString() << " " << offset;
          ++places;
        }
        // The walk may change the item it is at: the answers for the items before it hold.
        if (item->IsTextItem()) aData.SetItemTextW(i, aData.GetItemTextW(i) + U("++"));
      }
    };
    check(root);
    EXPECT_GT(places, 10);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
  }
}

// "A" is walked first and raises at its single text, so "B" is not reached. Analyze catches the
// exception, logs it under its own title and returns false instead of letting it through to the
// caller.
TEST_F(AnalyzerTest, AnExceptionEndsTheRunLoggedAndFalse) {
  Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("boom"), 0, 0); });
  Topic(U("B"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("b"), 0, 0); });
  TVlxAnalyzer analyzer(Context());
  TRecorder recorder(&analyzer);
  recorder.RaiseAt = U("boom");
  // The titles are static and may hold entries of earlier runs, so they are emptied for the check
  // below to mean something.
  TRecordingDebugLogging::ExceptionTitles.clear();
  EXPECT_FALSE(analyzer.Analyze());
  EXPECT_EQ(recorder.Items, QStringList({U("boom")})) << "results gathered so far stay";
  EXPECT_TRUE(TRecordingDebugLogging::ExceptionTitles.contains(U("TVlxAnalyzer.Analyze")));
  // The same analyser serves another run.
  recorder.RaiseAt.clear();
  EXPECT_TRUE(analyzer.Analyze());
  // Two records and not three: Starting cleared the one left by the failed run.
  EXPECT_EQ(recorder.Items, QStringList({U("boom"), U("b")}));
}

// Topic "One": "Hello " (anchor "start"), a link to "Two", the same picture twice, a new paragraph
// with a link to the root topic, a reference to a deleted variable in a paragraph of its own. Topic "Two": "w" with a
// keyword. A build of a template whose "Logo" setting names the picture ("Icon" is "LibPicture").
class ReportersTest : public AnalyzerTest {
 protected:
  void SetUp() override {
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    AnalyzerTest::SetUp();
    ASSERT_TRUE(FTemplates.isValid());
    // The template sits in a folder named after its build kind; the build below uses the same
    // kind, "html".
    QDir().mkpath(FTemplates.filePath(U("html/pics")));
    QFile info(FTemplates.filePath(U("html/pics/template.info")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The name "Pics" is what the build refers to. The two settings differ in how their kind is
    // spelled: "Logo" counts as a picture setting and "Icon" does not, which the library item test
    // relies on.
    info.write("[config]\r\nname=Pics\r\n[var_Logo]\r\nkind=libpicture\r\n[var_Icon]\r\nkind=LibPicture\r\n");
    info.close();
    // The path is copied into the closure, so the catalogue does not refer back to this local
    // variable.
    const QString root = FTemplates.path();
    FCatalogue = std::make_unique<generation::TVlxTemplates>(
        generation::TVlxTemplateFolders{[root] { return root; }, [] { return QString(); }});
    // The session gets a plain pointer and the fixture stays the owner, so TearDown has to take it
    // back.
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = FCatalogue.get();

    Picture = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(Picture, 1);
    vlx::data::RunDataSession().VlxLibraryItems->SetItemCaption(Picture, U("Logo"));
    Movie = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(Movie, 2);
    Folder = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(Folder, 8);
    Deleted = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(Deleted, 5);

    // "Two" is made before "One", which links to it, and so also comes first in the walk.
    Two = Topic(U("Two"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("w"), 0, 0); });
    One = Topic(U("One"), [this](editing::TCustomZediVeruEdit& e) {
      TCustomZVData& data = e.RVData();
      data.AddNL(U("Hello "), 0, 0);
      // Item 0 is "Hello ", which thereby becomes the anchor at position 0.
      data.SetCheckpointInfo(0, U("tag"), U("start"), false);
      e.Format();
      vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->MoveCarretToEnd(&e);
      editing::InsertHyperLinkToTopicId(&e, U("World"), Two);
      for (int i = 0; i < 2; ++i) {
        // A new picture for each pass, since the document takes over the one it is given; both
        // name the same library item and stay in the paragraph of the link.
        auto picture = std::make_unique<model::TZVGraphicItemInfo>(&data, editing::TVlxEditorHelper::MissingPicture(),
                                                                   model::TZVVAlign::zvvaBaseline);
        data.AddItem(Picture, std::move(picture));
        data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
      }
      data.AddNL(U("Up"), 0, 0);
      e.Format();
      vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->MoveCarretToEnd(&e);
      editing::InsertHyperLinkToTopicId(&e, U("Root"), QString::fromUtf16(data::RootTopicId));
      // The reference is made while the item still exists; deleting the item after the topic is
      // stored is what leaves a broken reference behind.
      auto reference = editing::CreateLibraryReference(Context().EditingContext(), data, Deleted, 0);
      // The text is copied out first: in a single call the move could empty the pointer before the
      // text is read from it.
      const QString text = reference->ItemText;
      data.AddItem(text, std::move(reference));
    });
    ASSERT_TRUE(vlx::data::RunDataSession().VlxLibraryItems->DeleteItem(Deleted));
    Keyword = vlx::data::RunDataSession().VlxKeywords->CreateKeyword();
    ASSERT_TRUE(vlx::data::RunDataSession().VlxTopicsKeywords->AssociateTopicWithKeyword(Two, Keyword));
    Build = vlx::data::RunDataSession().VlxBuilds->CreateBuild();
    vlx::data::RunDataSession().VlxBuilds->SetBuildKind(Build, U("html"));
    vlx::data::RunDataSession().VlxBuilds->SetBuildTemplate(Build, U("Pics"));
    // The two settings name different items, so the places listed for each item show which setting
    // was followed.
    vlx::data::RunDataSession().VlxBuildsMeta->SetItemMetaStringValue(Build, U("Logo"), Picture);
    vlx::data::RunDataSession().VlxBuildsMeta->SetItemMetaStringValue(Build, U("Icon"), Movie);
  }
  void TearDown() override {
    // Must come before the fixture's members are destroyed, or the session would keep a pointer to
    // a deleted catalogue.
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;
    AnalyzerTest::TearDown();
  }
  QTemporaryDir FTemplates;
  // Declared after the folder it reads from and therefore destroyed before it.
  std::unique_ptr<generation::TVlxTemplates> FCatalogue;
  QString Picture, Movie, Folder, Deleted, One, Two, Keyword, Build;
};

TEST_F(ReportersTest, LinksAnchorsAndCounts) {
  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterLinks links(&analyzer);
  import::TVlxAnalyzerReporterCounter counter(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // Each link becomes one line: topic, caption, info, linear position, selection start, length. In
  // "One", "Hello " takes 0 to 5, "World" starts at 6 and ends before 11, the pictures are at 11
  // and 12, the paragraph break takes two places, "Up" starts at 15 and "Root" at 17.
  QStringList lines;
  for (const import::TVlxAnalyzerReporterLinkInfo& l : links.FLinks)
    lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(l.TopicId == One ? U("One") : l.TopicId, l.Caption, l.Info)
                 .arg(l.LinearPos)
                 .arg(l.SelStart)
                 .arg(l.SelLength);
  // Topics in tree order, records of one topic in reverse document order.
  EXPECT_EQ(lines, QStringList({U("One|Root|topiclink,923BBCA384CB4BD1B935C8C7AA8AB7CC,,|17|17|4"),
                                QStringLiteral("One|World|topiclink,%1,,|6|6|5").arg(Two)}));
  ASSERT_EQ(links.FAnchors.size(), 1u);
  EXPECT_EQ(links.FAnchors[0].Caption, U("start"));
  EXPECT_EQ(links.FAnchors[0].Info, U("tag"));
  EXPECT_EQ(links.FAnchors[0].LinearPos, 0);
  // An anchor marks a place and selects nothing, which is given as -1, while its linear position
  // is valid.
  EXPECT_EQ(links.FAnchors[0].SelStart, -1);
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(QString::fromUtf16(data::RootTopicId)),
            vlx::data::RunDataSession().VlxTopics->GetTopicCaption(QString::fromUtf16(data::RootTopicId)));

  // In order: "w", "Hello ", "World", "Up" and "Root", 18 in all. The pictures and the variable
  // reference add nothing.
  EXPECT_EQ(counter.FCharacterCount, 1 + 6 + 5 + 2 + 4);
  EXPECT_EQ(counter.FLinkCount, 2);
  EXPECT_EQ(counter.FAnchorCount, 1);
  EXPECT_EQ(counter.FLibItemPictureCount, 2);
  // Counted from the item in the text, so the deleted variable still counts.
  EXPECT_EQ(counter.FLibItemVariableCount, 1);
  EXPECT_EQ(counter.FParagraphCount, 4) << "w; Hello, Up and the variable";
  EXPECT_EQ(counter.FKeywordCount, 1);
}

TEST_F(ReportersTest, LibraryItemPlacesBuildFirstAndBrokenReferences) {
  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterLibraryItems items(&analyzer);
  items.IncludeOnly({1, 2, 3, 4, 5, 6, 7, 9, 10});
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_FALSE(items.FLibItemList.contains(Folder)) << "kind 8 left out";
  ASSERT_TRUE(items.FLibItemList.contains(Picture));
  const import::TVlxAnalyzerReporterLibItemInfo& picture = items.FLibItemList[Picture];
  EXPECT_EQ(picture.Caption, U("Logo"));
  EXPECT_EQ(picture.Kind, 1);
  // Builds are listed before topics, and within a topic the later place comes first: 12 is the
  // second picture, 11 the first. The part after "#" is linear position, selection start and
  // length, a picture being one place long.
  EXPECT_EQ(picture.UsedInPlaces,
            QStringList({QStringLiteral("build://%1").arg(Build), QStringLiteral("topic://%1#12|12|1").arg(One),
                         QStringLiteral("topic://%1#11|11|1").arg(One)}));
  // "LibPicture" is not a picture setting.
  EXPECT_TRUE(items.FLibItemList[Movie].UsedInPlaces.isEmpty());
  ASSERT_TRUE(items.FLibItemList.contains(Deleted));
  const import::TVlxAnalyzerReporterLibItemInfo& broken = items.FLibItemList[Deleted];
  // The entry is filed under the id the text still names, but its own Id stays empty, as there is
  // no such item in the project.
  EXPECT_EQ(broken.Caption, U("<Broken>"));
  EXPECT_EQ(broken.Id, QString());
  EXPECT_EQ(broken.UsedInPlaces.size(), 1);

  // A kind left out reads as broken too; Starting resets the entries.
  items.IncludeOnly({2});
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(items.FLibItemList[Picture].Caption, U("<Broken>"));
  // The build and the two pictures again; without the reset the places of both runs would add up
  // to 6.
  EXPECT_EQ(items.FLibItemList[Picture].UsedInPlaces.size(), 3);
}

TEST_F(ReportersTest, KeywordsFromTheAssociations) {
  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterKeywords keywords(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // The keyword comes from its association with topic "Two"; nothing in the text of the topics
  // names it.
  ASSERT_EQ(keywords.FKeywordsList.size(), 1);
  EXPECT_EQ(keywords.FKeywordsList[Keyword].UsedInTopics, QStringList({Two}));
  EXPECT_EQ(keywords.FKeywordsList[Keyword].Caption,
            vlx::data::RunDataSession().VlxKeywords->GetKeywordCaption(Keyword));
}

// Pictures P1 and P2 of one content: P1 twice in "A", P2 in "B" and in a snippet's content and
// P2 as a build's "Logo"; "C" uses none.
class MergeTest : public ReportersTest {
 protected:
  // Builds on the project of ReportersTest, so topics "One" and "Two" are also there as bodies a
  // merge must leave alone.
  void SetUp() override {
    ReportersTest::SetUp();
    P1 = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(P1, 1);
    P2 = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(P2, 1);
    const auto pictures = [](const QString& anId, int aCount) {
      // The id and the count are captured by value, because the returned builder runs after this
      // call has ended.
      return [anId, aCount](editing::TCustomZediVeruEdit& e) {
        TCustomZVData& data = e.RVData();
        data.AddNL(U("text"), 0, 0);
        for (int i = 0; i < aCount; ++i) {
          data.AddItem(anId, std::make_unique<model::TZVGraphicItemInfo>(
                                 &data, editing::TVlxEditorHelper::MissingPicture(), model::TZVVAlign::zvvaBaseline));
          data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
        }
      };
    };
    A = Topic(U("A"), pictures(P1, 2));
    B = Topic(U("B"), pictures(P2, 1));
    // A count of 0 gives a body with the text alone, whatever id is passed.
    C = Topic(U("C"), pictures(P2, 0));
    Snippet = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
    vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(Snippet, 7);
    editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
    pictures(P2, 1)(*editor);
    editor->Format();
    // A snippet keeps its content as a stored document, so it is written from an editor into
    // bytes; these no longer depend on the editor, which is destroyed before they are stored.
    rtl::TBytesStream out;
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->GetContentAsStream(editor, &out);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
    ASSERT_TRUE(vlx::data::RunDataSession().VlxLibraryItems->SetItemContent(Snippet, out.Bytes()));
    // Replaces the picture set by the base fixture, so the build now uses P2 and must be changed
    // by the merge.
    vlx::data::RunDataSession().VlxBuildsMeta->SetItemMetaStringValue(Build, U("Logo"), P2);
    ASSERT_NO_THROW(vlx::data::RunDataSession().VlxProjects->SaveProject());
  }
  // The stored bodies of the topics.
  QStringList Bodies() const {
    // One hex string per topic in the fixed order One, Two, A, B, C, so a test can compare by
    // index: 3 is "B". A missing body counts as an empty one.
    QStringList bodies;
    for (const QString& id : {One, Two, A, B, C})
      bodies << QString::fromLatin1(
          vlx::data::RunDataSession().VlxTopics->GetTopicContent(id).value_or(QByteArray()).toHex());
    return bodies;
  }
  QString P1, P2, A, B, C, Snippet;
};

TEST_F(MergeTest, RepointsEveryReferenceThenDeletesTheMergedItem) {
  const QStringList before = Bodies();
  // The list holds P2 twice and the final item itself; neither may do harm: P2 is deleted and P1
  // is kept.
  const import::TVlxLibItemMergeResult result = import::MergeLibraryItems(Context(), {P2, P1, P2}, P1);
  EXPECT_TRUE(result.Done);
  EXPECT_EQ(result.Message, U("Items have been merged throughout the project."));
  // A kind of -1 is the answer for an item that does not exist.
  EXPECT_EQ(vlx::data::RunDataSession().VlxLibraryItems->GetItemKind(P2), -1) << "deleted";
  EXPECT_EQ(vlx::data::RunDataSession().VlxLibraryItems->GetItemKind(P1), 1);
  EXPECT_EQ(vlx::data::RunDataSession().VlxBuildsMeta->GetItemMetaStringValue(Build, U("Logo"), QString()), P1);
  ASSERT_NO_THROW(vlx::data::RunDataSession().VlxProjects->SaveProject());
  // Only "B" changed.
  const QStringList after = Bodies();
  // "A" already used P1 and the other three have no reference to P2, so their bytes must stay the
  // same; a merge that stored each topic again could alter them.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_NE(after[3], before[3]);
  EXPECT_EQ(after[4], before[4]);

  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterLibraryItems items(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // If a reference to P2 were left in a topic or in the build, the deleted item would be listed
  // here as broken.
  EXPECT_FALSE(items.FLibItemList.contains(P2));
  // One place in the build, two in "A" and one in "B". The snippet's own use is not part of the
  // list, so it is checked separately below.
  EXPECT_EQ(items.FLibItemList[P1].UsedInPlaces.size(), 1 + 2 + 1)
      << items.FLibItemList[P1].UsedInPlaces.join(u' ').toStdString();
  EXPECT_TRUE(items.FLibItemList[P1].UsedInPlaces.contains(QStringLiteral("build://%1").arg(Build)));
  // The snippet names the final item.
  editing::TCustomZediVeruEdit* editor = vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->CreateTemporaryEditor();
  rtl::TBytesStream in(vlx::data::RunDataSession().VlxLibraryItems->GetItemContent(Snippet).value_or(QByteArray()));
  ASSERT_TRUE(vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->SetContent(editor, &in));
  // Item 0 is "text" and item 1 the picture, whose item text is the id of its library item.
  EXPECT_EQ(editor->RVData().GetItemTextW(1), P1);
  vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->DestroyTemporaryEditor(editor);
}

TEST_F(MergeTest, RefusalsAndAFailedRunChangeNothing) {
  struct TCase {
    QStringList Ids;
    QString Final;
    const char* Message;
  };
  // Two items of kind 4, so that this case gets past the checks on number and equal kind and is
  // refused for the kind itself.
  const QString variable = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
  vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(variable, 4);
  const QString other = vlx::data::RunDataSession().VlxLibraryItems->CreateItem();
  vlx::data::RunDataSession().VlxLibraryItems->SetItemKind(other, 4);
  const TCase cases[] = {
      {{P1}, P1, "Not enough items selected. Select at least two items."},
      {{P1, Movie}, P1, "Only items of the same kind can be merged. Please select items of the same kind only."},
      {{variable, other}, variable, "System variables can't be merged. Please select other library items to merge."},
      {{P1, P2}, QString(), "No item has been selected. Select an item to merge to."},
  };
  // Taken before the refusals and compared at the very end, so it covers the refused merges, the
  // failed one and the merge of an item into itself.
  const QStringList before = Bodies();
  for (const TCase& c : cases) {
    const import::TVlxLibItemMergeResult result = import::MergeLibraryItems(Context(), c.Ids, c.Final);
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.Message, U(c.Message));
  }
  // A run that raises midway deletes nothing.
  TVlxAnalyzer analyzer(Context());
  TRecorder failing(&analyzer);
  // In "A" the pictures come before "text" in the backward walk, so the run breaks off after some
  // references have already been visited.
  failing.RaiseAt = U("text");
  // The given analyser brings its own reporter into the merge's run, which is how the failure gets
  // in.
  const import::TVlxLibItemMergeResult failed = import::MergeLibraryItems(Context(), {P1, P2}, P1, &analyzer);
  EXPECT_FALSE(failed.Done);
  EXPECT_EQ(failed.Message, U("An error occurred while analyzing this project"));
  EXPECT_EQ(vlx::data::RunDataSession().VlxLibraryItems->GetItemKind(P2), 1);
  // The build's setting still names P2, so it is not changed either when the run fails.
  EXPECT_EQ(vlx::data::RunDataSession().VlxBuildsMeta->GetItemMetaStringValue(Build, U("Logo"), QString()), P2);
  // Two uses of one item: merged into itself, nothing changes.
  EXPECT_TRUE(import::MergeLibraryItems(Context(), {P2, P2}, P2).Done);
  // The repeated id satisfies the minimum of two, but the final item is not deleted even when it
  // is the one item in the list.
  EXPECT_EQ(vlx::data::RunDataSession().VlxLibraryItems->GetItemKind(P2), 1);
  ASSERT_NO_THROW(vlx::data::RunDataSession().VlxProjects->SaveProject());
  EXPECT_EQ(Bodies(), before);
}

TEST_F(AnalyzerTest, WordsAreCountedAndMisspellingsOutsideLinksListed) {
  const QString folder = FDir.filePath(U("dictionaries/"));
  QDir().mkpath(folder);
  // The path has to be set before ReloadDictionaries, which finds the files written here through
  // it.
  data::TryService<services::IVlxCliOptionsSettings>()->SetDictionariesUserPath(folder);
  // The locale 1033 is the number by which the dictionary is enabled further down.
  Write(U("dictionaries/en.info"), "[dictionary]\nlocale=1033\nname=en\n");
  Write(U("dictionaries/en.aff"), "SET UTF-8\n");
  // The first line of a .dic file gives the number of words that follow; "wrold" and "xyzzy" are
  // left out on purpose.
  Write(U("dictionaries/en.dic"), "2\nhello\nworld\n");
  import::TVlxDictionaries dictionaries(Session());
  dictionaries.ReloadDictionaries();
  // The session gets a pointer to a local object, so it is reset at the end of the test.
  vlx::import::ImportPartOf(Session()).VlxDictionaries = &dictionaries;

  const QString two = Topic(U("Two"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("world"), 0, 0); });
  const QString one = Topic(U("One"), [&](editing::TCustomZediVeruEdit& e) {
    e.RVData().AddNL(U("hello wrold, "), 0, 0);
    e.Format();
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditor->MoveCarretToEnd(&e);
    // "xyzzy" is not in the dictionary, so it would be reported if the texts of links were
    // checked.
    editing::InsertHyperLinkToTopicId(&e, U("xyzzy"), two);
  });
  TVlxAnalyzer analyzer(Context());
  import::TVlxAnalyzerReporterWordsAndSpelling words(&analyzer);
  // No dictionary enabled: nothing is misspelled.
  ASSERT_TRUE(analyzer.Analyze());
  // "world", "hello", "wrold" and "xyzzy"; counting words does not need a dictionary.
  EXPECT_EQ(words.FWordCount, 4u);
  EXPECT_TRUE(words.FMisspelledWordList.empty());
  // Loading alone does not switch a dictionary on: the run before this line found no misspelling,
  // the one after it does.
  ASSERT_TRUE(dictionaries.EnableDictionary(1033, true));
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(words.FWordCount, 4u) << "the link's word counts";
  ASSERT_EQ(words.FMisspelledWordList.size(), 1u) << "but is not checked";
  EXPECT_EQ(words.FMisspelledWordList[0].TopicId, one);
  EXPECT_EQ(words.FMisspelledWordList[0].MisspelledWord, U("wrold"));
  // "hello " takes the first six places. The comma after "wrold" is not part of the word, so the
  // length is 5.
  EXPECT_EQ(words.FMisspelledWordList[0].SelectionStart, 6);
  EXPECT_EQ(words.FMisspelledWordList[0].SelectionLength, 5);
  // Done before the local dictionaries go out of scope, or the session would be left with a
  // dangling pointer.
  vlx::import::ImportPartOf(Session()).VlxDictionaries = nullptr;
}

}  // namespace
}  // namespace vlx::test
