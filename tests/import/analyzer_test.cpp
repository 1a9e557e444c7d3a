// The project analyser over a project of the real server: the reverse walk with table cells
// first and its stop rules, kinds walked, progress, store-back once and the failure path; then
// the reporters' records on a small project.
#include <gtest/gtest.h>

#include <QDir>

#include "data/builds/func_builds.h"
#include "data/library/func_library_items.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics_keywords.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"
#include "generation/templates.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/reporters.h"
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
  void Starting() override {
    ++StartCount;
    Items.clear();
  }
  void ProcessWholeDocument(editing::TCustomZediVeruEdit&, const QString& aTopicId) override { Wholes << aTopicId; }
  void CallBack(const QString&, TCustomZVData& aZVData, TCustomZVItemInfo& anItem, int anItemNo,
                bool& aDoContinue) override {
    const QString text = anItem.StyleNo == model::zvsTable ? QStringLiteral("table") : aZVData.GetItemTextW(anItemNo);
    Items << text;
    if (text == StopAt) aDoContinue = false;
    if (text == RaiseAt) throw std::runtime_error("test failure");
  }
  bool DoSaveBack() override {
    ++SaveAsked;
    return SaveBack;
  }
  QStringList Items, Wholes;
  QString StopAt, RaiseAt;
  bool SaveBack = false;
  int StartCount = 0, SaveAsked = 0;
};

class AnalyzerTest : public TImportTest {
 protected:
  // A normal topic whose body the builder makes in a temporary editor.
  static QString Topic(const QString& aCaption, const std::function<void(editing::TCustomZediVeruEdit&)>& aBuild) {
    const QString id = data::VlxTopics->CreateTopic();
    data::VlxTopics->SetTopicCaption(id, aCaption);
    if (!aBuild) return id;
    editing::TCustomZediVeruEdit* editor = editing::VlxEditor->CreateTemporaryEditor();
    aBuild(*editor);
    editor->Format();
    editing::VlxEditor->SetAsTopicContent(editor, id);
    editing::VlxEditor->DestroyTemporaryEditor(editor);
    return id;
  }
  static void Cell(TZVTableItemInfo* aTable, int aRow, int aCol, const QString& aText) {
    aTable->Cells(aRow, aCol)->Clear();
    aTable->Cells(aRow, aCol)->AddNL(aText, 0, 0);
  }
  // "A", a 2 x 2 table whose second row is one merged cell, "B".
  static void TableDocument(editing::TCustomZediVeruEdit& anEditor) {
    TCustomZVData& data = anEditor.RVData();
    data.AddNL(QStringLiteral("A"), 0, 0);
    auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
    TZVTableItemInfo* t = table.get();
    data.AddItem(QString(), std::move(table));
    Cell(t, 0, 0, QStringLiteral("c00"));
    Cell(t, 0, 1, QStringLiteral("c01"));
    Cell(t, 1, 0, QStringLiteral("c10"));
    Cell(t, 1, 1, QStringLiteral("c11"));
    t->MergeCells(1, 0, 2, 1, true);
    data.AddNL(QStringLiteral("B"), 0, 0);
  }
  // "A", a 1 x 2 table whose first cell holds "x" and an inner 1 x 2 table, "B".
  static void NestedDocument(editing::TCustomZediVeruEdit& anEditor) {
    TCustomZVData& data = anEditor.RVData();
    data.AddNL(QStringLiteral("A"), 0, 0);
    auto outer = std::make_unique<TZVTableItemInfo>(1, 2, &data);
    TZVTableItemInfo* o = outer.get();
    data.AddItem(QString(), std::move(outer));
    Cell(o, 0, 0, QStringLiteral("x"));
    Cell(o, 0, 1, QStringLiteral("o1"));
    TCustomZVData* cell = o->Cells(0, 0);
    auto inner = std::make_unique<TZVTableItemInfo>(1, 2, cell);
    TZVTableItemInfo* i = inner.get();
    cell->AddItem(QString(), std::move(inner));
    Cell(i, 0, 0, QStringLiteral("i0"));
    Cell(i, 0, 1, QStringLiteral("i1"));
    data.AddNL(QStringLiteral("B"), 0, 0);
  }
};

TEST_F(AnalyzerTest, WalksBackwardWithCellsFirstAndSkipsMergedCells) {
  Topic(U("T"), TableDocument);
  TVlxAnalyzer analyzer;
  TRecorder recorder(&analyzer);
  ASSERT_TRUE(analyzer.Analyze());
  // The merge moved "c11" into the row's first cell; the absent cell gives nothing.
  EXPECT_EQ(recorder.Items, QStringList({U("B"), U("c00"), U("c01"), U("c11"), U("c10"), U("table"), U("A")}));
}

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
    const QString id = Topic(U("T"), c.Build);
    TVlxAnalyzer analyzer;
    TRecorder recorder(&analyzer);
    recorder.StopAt = c.StopAt;
    ASSERT_TRUE(analyzer.Analyze());
    EXPECT_EQ(recorder.Items, c.Expected) << c.StopAt.toStdString();
    data::VlxTopics->DeleteTopic(id);
  }
}

TEST_F(AnalyzerTest, OnlyNormalTopicsAreWalkedAndProgressFollowsEveryTopic) {
  const QString a = Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("a"), 0, 0); });
  const QString empty = Topic(U("E"), nullptr);
  data::VlxTopics->SetTopicKind(empty, 1);
  const QString nobody = Topic(U("N"), nullptr);  // normal, no stored body: an empty document
  TVlxAnalyzer analyzer;
  TRecorder recorder(&analyzer);
  TRecorder second(&analyzer);
  analyzer.RegisterReporter(&recorder);  // registered once only
  EXPECT_EQ(analyzer.Reporters().size(), 2u);
  QList<QPair<int, int>> progress;
  analyzer.FOnProgress = [&](TVlxAnalyzer&, int aPos, int aMax) { progress << qMakePair(aPos, aMax); };
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a), QString()) << "before the first run";
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(recorder.StartCount, 1);
  EXPECT_EQ(recorder.Wholes, QStringList({a, nobody}));
  EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  // Caption look-ups: the run's list, the root topic too, ids compared exactly.
  EXPECT_EQ(analyzer.TopicList().size(), 3u);
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a), U("A"));
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(a.toLower()), QString());
  EXPECT_EQ(analyzer.GetTopicCaptionForTopicId(QString::fromUtf16(data::RootTopicId)),
            data::VlxTopics->GetTopicCaption(QString::fromUtf16(data::RootTopicId)));
  EXPECT_EQ(analyzer.GetBuildCaptionForBuildId(U("none")), QString());
  analyzer.UnregisterReporter(&second);
  analyzer.UnregisterReporter(&second);
  EXPECT_EQ(analyzer.Reporters().size(), 1u);
}

TEST_F(AnalyzerTest, StoresBackOnceAndOnlyWhenAsked) {
  const QString a = Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("a"), 0, 0); });
  const QString b = Topic(U("B"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("b"), 0, 0); });
  ASSERT_NO_THROW(data::VlxProjects->SaveProject());
  const QByteArray bodyA = *data::VlxTopics->GetTopicContent(a);
  const QByteArray bodyB = *data::VlxTopics->GetTopicContent(b);

  // A reporter that changes topic A's text and asks for it.
  class TChanger : public TVlxAnalyzerReporter {
   public:
    TChanger(TVlxAnalyzer* aParent, QString aTopic) : TVlxAnalyzerReporter(aParent), FTopic(std::move(aTopic)) {}
    void ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId) override {
      FChanged = aTopicId == FTopic;
      if (FChanged) anEditor.RVData().SetItemTextW(0, U("changed"));
    }
    bool DoSaveBack() override { return FChanged; }
    QString FTopic;
    bool FChanged = false;
  };
  TVlxAnalyzer analyzer;
  TChanger changer(&analyzer, a);
  TRecorder later(&analyzer);
  later.SaveBack = true;
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(later.SaveAsked, 1) << "asked for B only: A was stored at the first answer";
  EXPECT_EQ(Body(a), U("changed"));
  EXPECT_NE(*data::VlxTopics->GetTopicContent(a), bodyA);
  // B was stored back through the second reporter; without any reporter asking it stays as it was.
  later.SaveBack = false;
  changer.FTopic.clear();
  ASSERT_NO_THROW(data::VlxProjects->SaveProject());
  const QByteArray storedB = *data::VlxTopics->GetTopicContent(b);
  ASSERT_TRUE(analyzer.Analyze());
  EXPECT_EQ(*data::VlxTopics->GetTopicContent(b), storedB);
  EXPECT_EQ(Body(b), U("b"));
  (void)bodyB;
}

TEST_F(AnalyzerTest, AnExceptionEndsTheRunLoggedAndFalse) {
  Topic(U("A"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("boom"), 0, 0); });
  Topic(U("B"), [](editing::TCustomZediVeruEdit& e) { e.RVData().AddNL(U("b"), 0, 0); });
  TVlxAnalyzer analyzer;
  TRecorder recorder(&analyzer);
  recorder.RaiseAt = U("boom");
  TRecordingDebugLogging::ExceptionTitles.clear();
  EXPECT_FALSE(analyzer.Analyze());
  EXPECT_EQ(recorder.Items, QStringList({U("boom")})) << "results gathered so far stay";
  EXPECT_TRUE(TRecordingDebugLogging::ExceptionTitles.contains(U("TVlxAnalyzer.Analyze")));
  // The same analyser serves another run.
  recorder.RaiseAt.clear();
  EXPECT_TRUE(analyzer.Analyze());
  EXPECT_EQ(recorder.Items, QStringList({U("boom"), U("b")}));
}

}  // namespace
}  // namespace vlx::test
