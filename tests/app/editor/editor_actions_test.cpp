// The editor's actions over a headless editor: each action's enabled rule on an empty document, a
// caret in text, a caret in a table's cell and a selection; what running it changes in the model
// dump; and that the change is one undo step that gives the document back (and redo the change).
#include "app/editor/editor_actions.h"

#include <gtest/gtest.h>

#include <map>

#include "app/actions/action.h"
#include "document/model/zvdump.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "tests/editing/clipboard_memory.h"

namespace vlx::app {
namespace {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;

enum TState { sEmpty, sText, sTable, sSelection, sStateCount };
const char* const StateNames[] = {"empty", "text", "table", "selection"};

// The answers a user would give in the dialogs.
class TScriptedDialogs : public IVlxEditorDialogs {
 public:
  std::optional<TVlxFontFormat> EditFont(const TVlxFontFormat& aCurrent) override {
    TVlxFontFormat f = aCurrent;
    f.Name = QStringLiteral("Courier New");
    f.Italic = true;
    return f;
  }
  std::optional<TVlxParagraphFormat> EditParagraph(const TVlxParagraphFormat& aCurrent) override {
    TVlxParagraphFormat p = aCurrent;
    p.SpaceBefore = 17;
    return p;
  }
  std::optional<TVlxListFormat> EditList(const TVlxListFormat&) override {
    TVlxListFormat l;
    l.Kind = TVlxListFormat::TKind::Numbering;
    l.ListType = TZVListType::zvlstUpperRoman;
    l.StartFrom = 4;
    return l;
  }
  std::optional<TVlxTableSize> InsertTable(const TVlxTableSize&) override { return TVlxTableSize{3, 4}; }
  std::optional<TVlxTableFormat> EditTable(const TVlxTableFormat& aCurrent) override {
    TVlxTableFormat t = aCurrent;
    t.CellPadding = 9;
    return t;
  }
  std::optional<TVlxSymbol> ChooseSymbol(const QString&) override {
    return TVlxSymbol{QString(QChar(0x00A9)), QStringLiteral("Symbol")};
  }
  std::optional<TColor> ChooseColor(TColor, bool aBackground) override { return aBackground ? 0x00FFFF : 0x0000FF; }
};

struct TFixture {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TScriptedDialogs Dialogs;
  TVlxEditorActions Actions{[this] { return &Edit; }};
  TVlxActionList List;

  explicit TFixture(TState aState) {
    Edit.UndoLimit = -1;
    Actions.SetDialogs(&Dialogs);
    Actions.Register(List);
    TCustomZVData& data = Edit.RVData();
    if (aState == sEmpty) return;
    data.AddNL(QStringLiteral("alpha beta"), 0, 0);
    if (aState == sTable) {
      auto table = std::make_unique<TZVTableItemInfo>(2, 2, &data);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          table->Cells(r, c)->Clear();
          table->Cells(r, c)->AddNL(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
        }
      data.AddItem(QString(), std::move(table));
    }
    data.AddNL(QStringLiteral("gamma delta"), 0, 0);
    Edit.Format();
    if (aState == sTable) {
      Edit.EditCell(1, 0, 0);
      Edit.SetCaret(0, 3);
    } else if (aState == sText) {
      Edit.SetCaret(0, 3);
    } else {
      // From inside "beta" to inside "gamma".
      Edit.SetSelection(0, 8, 1, 3);
    }
  }
  QString Dump() { return ModelDumpText(Style, &Edit.RVData()); }
  QString DocumentDump() {
    TZVDumpWriter writer;
    Edit.RVData().DumpTo(writer);
    return writer.Text();
  }
  TVlxAction& Action(const char* aName) {
    TVlxAction* action = List.Find(QString::fromLatin1(aName));
    if (!action) throw std::runtime_error(aName);
    return *action;
  }
};

struct TCase {
  const char* Name;
  // Enabled on the empty, text, table and selection documents.
  bool Enabled[sStateCount];
  // The document the action runs on, and a line of the dump after the run that was not there
  // before (empty: the model does not change, no undo step).
  TState RunOn;
  const char* Changes;
};

// clang-format off
const TCase Cases[] = {
    {"zvActionCut",                   {0, 0, 0, 1}, sSelection, "Text = \"alpha bmma delta\""},
    {"zvActionCopy",                  {0, 0, 0, 1}, sSelection, ""},
    {"zvActionPaste",                 {0, 0, 0, 0}, sText, ""},
    {"actnUndo",                      {0, 0, 0, 0}, sText, ""},
    {"actnRedo",                      {0, 0, 0, 0}, sText, ""},
    {"actnSelectAll",                 {1, 1, 1, 1}, sText, ""},
    {"zvActionFontEx",                {1, 1, 1, 1}, sText, "FontName = \"Courier New\""},
    {"zvActionFontBold",              {1, 1, 1, 1}, sSelection, "Style = [fsBold]"},
    {"zvActionFontItalic",            {1, 1, 1, 1}, sTable, "Style = [fsItalic]"},
    {"zvActionFontUnderline",         {1, 1, 1, 1}, sSelection, "Style = [fsUnderline]"},
    {"zvActionFontStrikeout",         {1, 1, 1, 1}, sText, "Style = [fsStrikeOut]"},
    {"zvActionSubscript",             {1, 1, 1, 1}, sSelection, "zvsssSubscript"},
    {"zvActionSuperscript",           {1, 1, 1, 1}, sSelection, "zvsssSuperScript"},
    {"zvActionFontGrowOnePoint",      {1, 1, 1, 1}, sSelection, "Size = 11"},
    {"zvActionFontShrinkOnePoint",    {1, 1, 1, 1}, sSelection, "Size = 9"},
    {"zvActionTextColorStandard",     {1, 1, 1, 1}, sSelection, "Color = clRed"},
    {"zvActionFontHighlightStandard", {1, 1, 1, 1}, sSelection, "BackColor = clYellow"},
    {"zvActionClearFormat",           {1, 1, 1, 1}, sSelection, ""},
    {"zvActionChangeCase",            {0, 0, 0, 1}, sSelection, "Text = \"alpha bETA\""},
    {"zvActionParagraph",             {1, 1, 1, 1}, sSelection, "SpaceBefore = 17"},
    {"zvActionAlignLeft",             {1, 1, 1, 1}, sSelection, ""},
    {"zvActionAlignCenter",           {1, 1, 1, 1}, sSelection, "ParaNo = 1"},
    {"zvActionAlignRight",            {1, 1, 1, 1}, sSelection, "Alignment = zvaRight"},
    {"zvActionAlignJustify",          {1, 1, 1, 1}, sText, "Alignment = zvaJustify"},
    {"zvActionIndentInc",             {1, 1, 1, 1}, sSelection, "LeftIndent = 24"},
    {"zvActionIndentDec",             {1, 1, 1, 1}, sSelection, ""},
    {"zvActionLineSpacing100",        {1, 1, 1, 1}, sSelection, ""},
    {"zvActionLineSpacing150",        {1, 1, 1, 1}, sSelection, "LineSpacing = 150"},
    {"zvActionLineSpacing200",        {1, 1, 1, 1}, sText, "LineSpacing = 200"},
    {"zvActionParaBullets",           {1, 1, 1, 1}, sSelection, "TZVMarkerItemInfo"},
    {"zvActionParaNumbering",         {1, 1, 1, 1}, sTable, "zvlstDecimal"},
    {"zvActionParaList",              {1, 1, 1, 1}, sSelection, "zvlstUpperRoman"},
    {"zvActionInsertTable",           {1, 1, 1, 1}, sText, "TZVTableItemInfo"},
    {"zvActionInsertSymbol",          {1, 1, 1, 1}, sText, "FontName = \"Symbol\""},
    {"zvActionInsertHLine",           {1, 1, 1, 1}, sText, "TZVBreakItemInfo"},
    {"zvActionInsertPageBreak",       {1, 1, 1, 1}, sText, "zvioPageBreakBefore"},
    {"zvActionRemovePageBreak",       {1, 1, 1, 1}, sText, ""},
    {"zvActionInsertEquation",        {1, 1, 1, 1}, sText, "a=b+c"},
    {"zvActionTableInsertRowsAbove",  {0, 0, 1, 0}, sTable, "Grid = 3 x 2"},
    {"zvActionTableInsertRowsBelow",  {0, 0, 1, 0}, sTable, "Grid = 3 x 2"},
    {"zvActionTableInsertColLeft",    {0, 0, 1, 0}, sTable, "Grid = 2 x 3"},
    {"zvActionTableInsertColRight",   {0, 0, 1, 0}, sTable, "Grid = 2 x 3"},
    {"zvActionTableDeleteRows",       {0, 0, 1, 0}, sTable, "Grid = 1 x 2"},
    {"zvActionTableDeleteCols",       {0, 0, 1, 0}, sTable, "Grid = 2 x 1"},
    {"zvActionTableDeleteTable",      {0, 0, 1, 0}, sTable, "Text = \"\""},
    {"zvActionTableMergeCells",       {0, 0, 0, 0}, sTable, ""},
    {"zvActionTableSplitCells",       {0, 0, 1, 0}, sTable, "Grid = 2 x 3"},
    {"zvActionTableSelectTable",      {0, 0, 1, 0}, sTable, ""},
    {"zvActionTableSelectRows",       {0, 0, 1, 0}, sTable, ""},
    {"zvActionTableSelectCols",       {0, 0, 1, 0}, sTable, ""},
    {"zvActionTableSelectCell",       {0, 0, 1, 0}, sTable, ""},
    {"zvActionTableCellLeftBorder",   {0, 0, 1, 0}, sTable, ""},
    {"zvActionTableCellNoBorders",    {0, 0, 1, 0}, sTable, "VisibleBorders"},
    {"zvActionTableCellVAlignTop",    {0, 0, 1, 0}, sTable, "zvcTop"},
    {"zvActionTableCellVAlignMiddle", {0, 0, 1, 0}, sTable, "zvcMiddle"},
    {"zvActionTableCellVAlignBottom", {0, 0, 1, 0}, sTable, "zvcBottom"},
    {"zvActionTableProperties",       {0, 0, 1, 0}, sTable, "CellPadding = 9"},
};
// clang-format on

void RunCase(const TCase& c) {
  vlx::editing::EditorClipboard()->SetData({});
  for (int s = 0; s < sStateCount; ++s) {
    TFixture f(static_cast<TState>(s));
    TVlxAction& action = f.Action(c.Name);
    action.Update();
    EXPECT_EQ(action.Enabled(), c.Enabled[s]) << StateNames[s];
  }
  TFixture f(c.RunOn);
  const QString before = f.Dump(), documentBefore = f.DocumentDump();
  f.Action(c.Name).Execute();
  const QString after = f.Dump(), documentAfter = f.DocumentDump();
  if (!*c.Changes) {
    EXPECT_EQ(documentAfter, documentBefore);
    EXPECT_FALSE(f.Edit.CanUndo());
    return;
  }
  const QString changes = QString::fromLatin1(c.Changes);
  EXPECT_GT(after.count(changes), before.count(changes)) << after.toStdString();
  ASSERT_TRUE(f.Edit.Undo());
  EXPECT_EQ(f.DocumentDump(), documentBefore);
  EXPECT_FALSE(f.Edit.Undo()) << "more than one step";
  ASSERT_TRUE(f.Edit.Redo());
  EXPECT_EQ(f.DocumentDump(), documentAfter);
}

// The clipboard the cut, copy and paste actions use, empty at each test's start.
class EditorActions : public ::testing::Test {
 protected:
  void SetUp() override { vlx::editing::SetEditorClipboard(&FClipboard); }
  void TearDown() override { vlx::editing::SetEditorClipboard(nullptr); }
  vlx::editing::TMemoryClipboard FClipboard;
};

TEST_F(EditorActions, EachActionsRuleChangeAndUndoStep) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    RunCase(c);
  }
}

// Bold twice gives the text back its style; the checked state follows the caret's format; the
// undo and redo actions take the steps back and forth; a read-only editor enables none that edit.
TEST_F(EditorActions, TogglesCheckedStateUndoRedoAndReadOnly) {
  TFixture f(sSelection);
  const QString plain = f.DocumentDump();
  TVlxAction& bold = f.Action("zvActionFontBold");
  bold.Update();
  EXPECT_FALSE(bold.Checked());
  bold.Execute();
  bold.Update();
  EXPECT_TRUE(bold.Checked());
  const QString boldDump = f.DocumentDump();
  bold.Execute();
  EXPECT_EQ(f.Style.TextStyles()[f.Edit.CurTextStyleNo()].Style().Contains(TFontStyle::fsBold), false);

  TVlxAction& undo = f.Action("actnUndo");
  TVlxAction& redo = f.Action("actnRedo");
  EXPECT_TRUE(undo.Execute());
  EXPECT_EQ(f.DocumentDump(), boldDump);
  EXPECT_TRUE(undo.Execute());
  EXPECT_EQ(f.DocumentDump(), plain);
  undo.Update();
  EXPECT_FALSE(undo.Enabled());
  EXPECT_TRUE(redo.Execute());
  EXPECT_EQ(f.DocumentDump(), boldDump);
  // Clearing the format takes the bold away again.
  f.Action("zvActionClearFormat").Execute();
  EXPECT_FALSE(f.Style.TextStyles()[f.Edit.CurTextStyleNo()].Style().Contains(TFontStyle::fsBold));

  // The alignment actions are a radio group checked by the paragraph at the caret.
  f.Action("zvActionAlignCenter").Execute();
  f.List.UpdateAll();
  EXPECT_TRUE(f.Action("zvActionAlignCenter").Checked());
  EXPECT_FALSE(f.Action("zvActionAlignLeft").Checked());

  // Copy, then paste at a caret: the copied word is there twice, one step.
  TFixture g(sText);
  g.Edit.SetSelection(0, 1, 0, 6);
  ASSERT_TRUE(g.Action("zvActionCopy").Execute());
  g.Edit.SetCaret(1, 1);
  ASSERT_TRUE(g.Action("zvActionPaste").Execute());
  g.Edit.SelectAll();
  EXPECT_TRUE(g.Edit.GetSelText().endsWith(QStringLiteral("alphagamma delta"))) << g.Edit.GetSelText().toStdString();
  ASSERT_TRUE(g.Action("actnUndo").Execute());
  g.Edit.SelectAll();
  EXPECT_TRUE(g.Edit.GetSelText().endsWith(QStringLiteral("beta\r\ngamma delta")));

  f.Edit.ReadOnly = true;
  f.Edit.SetSelection(0, 1, 0, 3);
  f.List.UpdateAll();
  for (const char* name : {"zvActionFontBold", "zvActionCut", "zvActionPaste", "actnUndo", "zvActionParaBullets", "zvActionInsertTable"}) {
    EXPECT_FALSE(f.Action(name).Enabled()) << name;
  }
  EXPECT_TRUE(f.Action("zvActionCopy").Enabled());
  EXPECT_FALSE(f.Actions.ApplyFont(TVlxFontFormat{}));
}

// Without a default editor every action is disabled and running one does nothing; without the
// window's dialogs the dialog actions leave the document alone.
TEST_F(EditorActions, NoEditorAndNoDialogs) {
  TVlxActionList list;
  TVlxEditorActions none([] { return nullptr; });
  none.Register(list);
  list.UpdateAll();
  for (const auto& action : list.Actions()) EXPECT_FALSE(action->Enabled()) << action->Name().toStdString();

  TFixture f(sText);
  f.Actions.SetDialogs(nullptr);
  const QString before = f.Dump();
  for (const char* name : {"zvActionFontEx", "zvActionParagraph", "zvActionParaList", "zvActionInsertTable",
                           "zvActionInsertSymbol", "zvActionTextColorStandard"})
    f.Action(name).Execute();
  EXPECT_EQ(f.Dump(), before);
}

// A format of a few fields over a selection of mixed formats changes those fields only: the two
// paragraphs keep their different sizes and alignments.
TEST_F(EditorActions, OnlyTheValidFieldsOfAFormatApply) {
  TFixture f(sSelection);
  f.Edit.SetSelection(1, 1, 1, 12);
  f.Action("zvActionFontGrowOnePoint").Execute();
  f.Action("zvActionAlignCenter").Execute();
  f.Edit.SetSelection(0, 1, 1, 12);
  TVlxFontFormat italic;
  italic.Valid = TVlxFontFormat::fItalic;
  italic.Italic = true;
  ASSERT_TRUE(f.Actions.ApplyFont(italic));
  TVlxParagraphFormat spaced;
  spaced.Valid = TVlxParagraphFormat::fSpaceAfter;
  spaced.SpaceAfter = 6;
  ASSERT_TRUE(f.Actions.ApplyParagraph(spaced));
  TCustomZVData& data = f.Edit.RVData();
  const TFontInfo& first = f.Style.TextStyles()[data.GetItem(0)->StyleNo];
  const TFontInfo& last = f.Style.TextStyles()[data.GetItem(data.ItemCount() - 1)->StyleNo];
  EXPECT_TRUE(first.Style().Contains(TFontStyle::fsItalic) && last.Style().Contains(TFontStyle::fsItalic));
  EXPECT_EQ(first.SizeDouble() + 2, last.SizeDouble());
  EXPECT_EQ(f.Style.ParaStyles()[data.GetItem(0)->ParaNo].Alignment(), TZVAlignment::zvaLeft);
  EXPECT_EQ(f.Style.ParaStyles()[data.GetItem(data.ItemCount() - 1)->ParaNo].Alignment(), TZVAlignment::zvaCenter);
  EXPECT_EQ(f.Style.ParaStyles()[data.GetItem(0)->ParaNo].SpaceAfter(), 6);
  // Nothing valid changes nothing.
  EXPECT_FALSE(f.Actions.ApplyFont(TVlxFontFormat{.Valid = 0}));
}

// A cell selection: merging is enabled and merges the cells as one step; split gives them back;
// bullets on two paragraphs and again take the markers away.
TEST_F(EditorActions, CellSelectionMergeSplitAndListToggle) {
  TFixture f(sTable);
  f.Edit.EndCellEditing();
  auto* table = static_cast<TZVTableItemInfo*>(f.Edit.RVData().GetItem(1));
  f.Edit.SelectItem(1);
  table->Select(0, 0, 0, 1);
  TVlxAction& merge = f.Action("zvActionTableMergeCells");
  merge.Update();
  ASSERT_TRUE(merge.Enabled());
  const QString before = f.DocumentDump();
  merge.Execute();
  EXPECT_EQ(table->Cells(0, 0)->ColSpan, 2);
  EXPECT_EQ(table->Cells(0, 1), nullptr);
  table->Select(0, 0, 0, 0);
  f.Action("zvActionTableSplitCells").Execute();
  EXPECT_EQ(table->Cells(0, 0)->ColSpan, 1);
  ASSERT_NE(table->Cells(0, 1), nullptr);
  ASSERT_TRUE(f.Edit.Undo());
  ASSERT_TRUE(f.Edit.Undo());
  EXPECT_EQ(f.DocumentDump(), before);

  TFixture g(sSelection);
  const QString plain = g.DocumentDump();
  g.Action("zvActionParaBullets").Execute();
  int markers = 0;
  for (int i = 0; i < g.Edit.RVData().ItemCount(); ++i) markers += g.Edit.RVData().GetItem(i)->StyleNo == zvsListMarker;
  EXPECT_EQ(markers, 2);
  TVlxAction& bullets = g.Action("zvActionParaBullets");
  bullets.Update();
  EXPECT_TRUE(bullets.Checked());
  bullets.Execute();
  EXPECT_EQ(g.DocumentDump(), plain);
}

// Known fault of the editor's undo list, not of the actions: redoing a paragraph format changed in
// a cell edited in place gives the cell its old paragraph style back (undo itself is right).
TEST_F(EditorActions, DISABLED_RedoOfAParagraphFormatInACell) {
  TFixture f(sTable);
  f.Action("zvActionAlignRight").Execute();
  const QString after = f.DocumentDump();
  ASSERT_TRUE(f.Edit.Undo());
  ASSERT_TRUE(f.Edit.Redo());
  EXPECT_EQ(f.DocumentDump(), after);
}

}  // namespace
}  // namespace vlx::app
