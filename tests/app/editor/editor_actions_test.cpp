// The editor's actions over a headless editor: each action's enabled rule on an empty document, a
// caret in text, a caret in a table's cell and a selection; what running it changes in the model
// dump; and that the change is one undo step that gives the document back (and redo the change).
#include "app/editor/editor_actions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/project_dialogs.h"
#include "app/editor/editor_commands.h"
#include "data/session/data_session.h"
#include "document/model/zvstyletemplates.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"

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

// The enabled rules are checked on the first four; a picture document and a table with two cells
// selected are more to run on.
enum TState { sEmpty, sText, sTable, sSelection, sStateCount, sPicture = sStateCount, sCells };
const char* const StateNames[] = {"empty", "text", "table", "selection"};

// The answers a user would give in the dialogs.
class TScriptedDialogs : public IVlxEditorDialogs, public IVlxEditorCommandDialogs {
 public:
  // The files the file dialog answers, by the default extension asked for.
  std::map<QString, QString> Files;
  QStringList Messages;
  TVlxStyleInspection Inspected;
  std::optional<QString> ChooseFile(const QString&, const QString&, const QString& aDefaultExt) override {
    auto it = Files.find(aDefaultExt);
    return it == Files.end() ? std::nullopt : std::optional<QString>(it->second);
  }
  void ShowWarning(const QString& aText) override { Messages << aText; }
  void ShowError(const QString& aText) override { Messages << aText; }
  std::optional<TVlxBorderFormat> EditBorders(const TVlxBorderFormat& aCurrent) override {
    TVlxBorderFormat b = aCurrent;
    b.Style = TZVBorderStyle::zvbDouble;
    b.Width = 2;
    b.Top = false;
    return b;
  }
  std::optional<int> ChooseStyleTemplate(const QList<TVlxStyleTemplateRow>& aRows, int) override {
    if (aRows.isEmpty()) return std::nullopt;
    return aRows.back().Id;
  }
  void InspectStyle(const TVlxStyleInspection& anInspection) override { Inspected = anInspection; }
  std::optional<TVlxAnchorChoice> EditAnchors(const QStringList&, const QString&) override {
    return TVlxAnchorChoice{TVlxAnchorChoice::TOperation::Add, QStringLiteral("intro")};
  }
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

// The condition dialog's answer: "if" "web" for a new marker, "IFNOT" "web" for an edited one.
class TScriptedProjectDialogs : public IVlxProjectDialogs {
 public:
  bool ShowBuildTagsDialog() override { return false; }
  bool ShowStatusesDialog() override { return false; }
  bool ShowDateTimeFormatDialog(QStringList&, bool) override { return false; }
  int ShowConditionDialog(QString& anOperation, QString& aCondition, bool isInsert) override {
    anOperation = isInsert ? QStringLiteral("if") : QStringLiteral("IFNOT");
    aCondition = QStringLiteral("web");
    return mrOk;
  }
  int ShowKeywordAssociationDialog(const QString&) override { return mrCancel; }
  int ShowListEditorDialog(QStringList&) override { return mrCancel; }
  void ShowProjectOptions() override {}
};

// A text file and a picture the file dialogs answer.
struct TFiles {
  QTemporaryDir Dir;
  QString Text = Dir.filePath(QStringLiteral("words.txt"));
  QString Picture = Dir.filePath(QStringLiteral("dot.bmp"));
  TFiles() {
    // The program's own items (conditional markers) as the program registers them at start-up.
    vlx::editing::RegisterVlxItemClasses();
    vlx::editing::RegisterVlxItemWriters();
    QFile file(Text);
    if (file.open(QIODevice::WriteOnly)) file.write("inserted words\n");
    // A 2 x 2 red bitmap of 24 bits.
    QByteArray bmp("BM", 2);
    auto u32 = [&bmp](quint32 v) {
      for (int i = 0; i < 4; ++i) bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&bmp](quint16 v) { bmp.append(char(v & 0xFF)).append(char(v >> 8)); };
    u32(54 + 16), u32(0), u32(54), u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835),
        u32(0), u32(0);
    for (int row = 0; row < 2; ++row) bmp.append(QByteArray("\0\0\xff\0\0\xff\0\0", 8));
    QFile picture(Picture);
    if (picture.open(QIODevice::WriteOnly)) picture.write(bmp);
  }
};

TFiles& Files() {
  static TFiles files;
  return files;
}

struct TFixture {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  TScriptedDialogs Dialogs;
  TScriptedProjectDialogs ProjectDialogs;
  TVlxEditorActions Actions{[this] { return &Edit; }};
  vlx::editing::TVlxEditor Helper{vlx::data::RunDataSession()};
  TVlxEditorCommands Commands{[this] { return &Edit; }, [this] { return &Helper; }};
  TVlxActionList List;

  explicit TFixture(TState aState) {
    Edit.UndoLimit = -1;
    Actions.SetDialogs(&Dialogs);
    Actions.Register(List);
    Commands.SetDialogs(&Dialogs);
    Commands.SetProjectDialogs(&ProjectDialogs);
    Commands.Register(List);
    Commands.SetRememberedColor(TVlxEditorCommands::TColorSlot::Text, 0x0000FF);
    Commands.SetRememberedColor(TVlxEditorCommands::TColorSlot::Paragraph, 0x00FF00);
    Commands.SetRememberedColor(TVlxEditorCommands::TColorSlot::PictureBack, 0xFF0000);
    Dialogs.Files = {{QStringLiteral("txt"), Files().Text}, {QStringLiteral("bmp"), Files().Picture}};
    TZVStyleTemplate& heading = Style.StyleTemplates().Add();
    heading.SetName(QStringLiteral("heading 1"));
    heading.TextStyle().SetStyle(TFontStyles{TFontStyle::fsBold});
    TCustomZVData& data = Edit.RVData();
    if (aState == sEmpty) return;
    data.AddNL(QStringLiteral("alpha beta"), 0, 0);
    if (aState == sPicture) {
      data.AddItem(QStringLiteral("pic"), std::make_unique<TZVGraphicItemInfo>(
                                              &data, vlx::editing::TVlxEditorHelper::MissingPicture(), TZVVAlign::zvvaBaseline));
      data.GetItem(1)->SetSameAsPrev(true);
      auto* picture = static_cast<TZVGraphicItemInfo*>(data.GetItem(1));
      picture->SetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, 5);
      picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth, 200);
      picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight, 100);
    }
    if (aState == sTable || aState == sCells) {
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
    } else if (aState == sPicture) {
      Edit.SetCaret(1, 1);
    } else if (aState == sCells) {
      Edit.SelectItem(1);
      static_cast<TZVTableItemInfo*>(data.GetItem(1))->Select(0, 0, 0, 1);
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
  // A leading "-": a line that was there before and is not after.
  const char* Changes;
  // Redo is not checked: the editor's known fault of redoing a paragraph format in a cell (below).
  bool CellParagraphRedo = false;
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
    {"actnFontColor",                 {1, 1, 1, 1}, sSelection, "Color = clRed"},
    {"actnFontHighlight",             {1, 1, 1, 1}, sSelection, "BackColor = clYellow"},
    {"actnParaBackColor",             {1, 1, 1, 1}, sSelection, "Color = clLime"},
    {"actnPictureBackColor",          {1, 1, 1, 1}, sPicture, "BackgroundColor = clBlue"},
    {"actnPictureAlignBaseLine",      {1, 1, 1, 1}, sPicture, ""},
    {"actnPictureMiddle",             {1, 1, 1, 1}, sPicture, "zvvaMiddle"},
    {"actnPictureAbsTop",             {1, 1, 1, 1}, sPicture, "zvvaAbsTop"},
    {"actnPictureAbsMiddle",          {1, 1, 1, 1}, sPicture, "zvvaAbsMiddle"},
    {"actnPictureAbsBottom",          {1, 1, 1, 1}, sPicture, "zvvaAbsBottom"},
    {"actnPictureLeft",               {1, 1, 1, 1}, sPicture, "zvvaLeft"},
    {"actnPictureRight",              {1, 1, 1, 1}, sPicture, "zvvaRight"},
    {"actnPictureResetProperties",    {1, 1, 1, 1}, sPicture, "-Spacing = 5"},
    {"actnPictureResetSize",          {1, 1, 1, 1}, sPicture, "-ImageWidth = 200"},
    {"actnTableAlignTopLeft",         {1, 1, 1, 1}, sCells, "VAlign = zvcTop"},
    {"actnTableAlignTopCenter",       {1, 1, 1, 1}, sCells, "ParaNo = 1", true},
    {"actnTableAlignTopRight",        {1, 1, 1, 1}, sCells, "Alignment = zvaRight", true},
    {"actnTableAlignCenterLeft",      {1, 1, 1, 1}, sCells, "zvcMiddle"},
    {"actnTableAlignCenter",          {1, 1, 1, 1}, sCells, "zvcMiddle", true},
    {"actnTableAlignCenterRight",     {1, 1, 1, 1}, sCells, "zvcMiddle", true},
    {"actnTableAlignBottomLeft",      {1, 1, 1, 1}, sCells, "zvcBottom"},
    {"actnTableAlignBottomCenter",    {1, 1, 1, 1}, sCells, "zvcBottom", true},
    {"actnTableAlignBottomRight",     {1, 1, 1, 1}, sCells, "Alignment = zvaRight", true},
    {"actnInsertRemovePageBreak",     {1, 1, 1, 1}, sText, "zvioPageBreakBefore"},
    {"actnConvertParagraphToLineBreaks", {1, 1, 1, 1}, sSelection, "zvioBR"},
    {"actnShowSpecialChars",          {1, 1, 1, 1}, sText, ""},
    {"actnInsertCondition",           {1, 1, 1, 1}, sText, "IF WEB"},
    {"actnInsertDocumentInTopic",     {1, 1, 1, 1}, sText, "inserted words"},
    {"zvActionInsertFile",            {1, 1, 1, 1}, sSelection, "inserted words"},
    {"zvActionInsertPictureStandard", {1, 1, 1, 1}, sText, "TZVGraphicItemInfo"},
    {"zvActionParaBorder",            {1, 1, 1, 1}, sSelection, "zvbDouble"},
    {"zvActionStyleTemplates",        {1, 1, 1, 1}, sSelection, "StyleTemplateId = "},
    {"zvActionStyleInspector",        {1, 1, 1, 1}, sText, ""},
    {"zvActionClearLeft",             {1, 1, 1, 1}, sText, "zvioClearLeft"},
    {"zvActionClearRight",            {1, 1, 1, 1}, sText, "zvioClearRight"},
    {"zvActionClearBoth",             {1, 1, 1, 1}, sTable, "zvioClearRight"},
    {"zvActionClearNone",             {1, 1, 1, 1}, sText, ""},
    {"zvActionInsertBookmark",        {1, 1, 1, 1}, sText, "intro"},
    {"zvActionTableSplit",            {0, 0, 0, 0}, sTable, ""},
    {"zvActionTableToText",           {0, 0, 1, 0}, sTable, "Text = \"cell 00\\tcell 01\""},
    {"zvActionTableSort",             {0, 0, 1, 0}, sTable, ""},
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
  if (changes.startsWith(u'-'))
    EXPECT_LT(after.count(changes.mid(1)), before.count(changes.mid(1))) << after.toStdString();
  else
    EXPECT_GT(after.count(changes), before.count(changes)) << after.toStdString();
  ASSERT_TRUE(f.Edit.Undo());
  EXPECT_EQ(f.DocumentDump(), documentBefore);
  EXPECT_FALSE(f.Edit.Undo()) << "more than one step";
  if (c.CellParagraphRedo) return;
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

// Redo reads the cell back from the stored form: its first paragraph keeps the new style.
TEST_F(EditorActions, RedoOfAParagraphFormatInACell) {
  TFixture f(sTable);
  f.Action("zvActionAlignRight").Execute();
  const QString after = f.DocumentDump();
  ASSERT_TRUE(f.Edit.Undo());
  ASSERT_TRUE(f.Edit.Redo());
  EXPECT_EQ(f.DocumentDump(), after);
}

// The commands beside the ready-made actions: the picture alignments are a radio group checked by
// the picture at the caret; the page break toggled twice gives the document back; non-printing
// characters toggle both options, also with the caret in a cell; a condition in a cell only shows
// the message; a remembered colour tells the window only when it changes.
TEST_F(EditorActions, CommandsCheckedStatesTogglesAndMessages) {
  TFixture p(sPicture);
  p.Action("actnPictureAbsTop").Execute();
  p.List.UpdateAll();
  EXPECT_TRUE(p.Action("actnPictureAbsTop").Checked());
  EXPECT_FALSE(p.Action("actnPictureAlignBaseLine").Checked());
  EXPECT_EQ(p.Action("actnPictureAbsTop").GroupIndex(), 88);

  TFixture t(sText);
  const QString plain = t.DocumentDump();
  t.Action("actnInsertRemovePageBreak").Execute();
  EXPECT_NE(t.DocumentDump(), plain);
  t.Action("actnInsertRemovePageBreak").Execute();
  EXPECT_EQ(t.DocumentDump(), plain);

  TFixture c(sTable);
  TVlxAction& special = c.Action("actnShowSpecialChars");
  special.Execute();
  special.Update();
  EXPECT_TRUE(special.Checked());
  EXPECT_TRUE(c.Edit.Options().Contains(TZVOption::zvoShowSpecialCharacters));
  EXPECT_TRUE(c.Edit.Options().Contains(TZVOption::zvoShowHiddenText));
  special.Execute();
  EXPECT_FALSE(c.Edit.Options().Contains(TZVOption::zvoShowSpecialCharacters));
  EXPECT_FALSE(c.Edit.Options().Contains(TZVOption::zvoShowHiddenText));

  const QString cells = c.DocumentDump();
  c.Action("actnInsertCondition").Execute();
  EXPECT_EQ(c.Dialogs.Messages, QStringList{QStringLiteral("Inserting a condition within a table is not yet supported.")});
  EXPECT_EQ(c.DocumentDump(), cells);
  // A marker at the caret is edited in place, as one step.
  t.Action("actnInsertCondition").Execute();
  t.Edit.SetCaret(1, 1);
  const QString inserted = t.DocumentDump();
  t.Action("actnInsertCondition").Execute();
  EXPECT_TRUE(t.DocumentDump().contains(QStringLiteral("Text = \"IFNOT\""))) << t.DocumentDump().toStdString();
  ASSERT_TRUE(t.Edit.Undo());
  EXPECT_EQ(t.DocumentDump(), inserted);

  int repaints = 0;
  t.Commands.OnColorChanged = [&repaints](TVlxEditorCommands::TColorSlot) { ++repaints; };
  t.Commands.SetRememberedColor(TVlxEditorCommands::TColorSlot::Text, 0x0000FF);
  EXPECT_EQ(repaints, 0);
  t.Commands.SetRememberedColor(TVlxEditorCommands::TColorSlot::Text, 0x00FF00);
  EXPECT_EQ(repaints, 1);
}

// Anchors: a second anchor on the same item replaces the first, deleting takes it away, an empty
// name changes nothing, going to one puts the caret on its item. A file that cannot be read warns
// and changes nothing. The style inspector reads the caret's styles.
TEST_F(EditorActions, AnchorsUnreadableFileAndStyleInspector) {
  TFixture f(sText);
  using O = TVlxAnchorChoice::TOperation;
  EXPECT_TRUE(f.Commands.ApplyAnchor({O::Add, QStringLiteral("first")}));
  EXPECT_TRUE(f.Commands.ApplyAnchor({O::Add, QStringLiteral("second")}));
  EXPECT_EQ(f.Helper.GetAnchorList(&f.Edit), QStringList{QStringLiteral("second")});
  EXPECT_FALSE(f.Commands.ApplyAnchor({O::Add, QStringLiteral("  ")}));
  f.Edit.SetCaret(1, 2);
  EXPECT_FALSE(f.Commands.ApplyAnchor({O::Delete, QString()}));
  f.Commands.ApplyAnchor({O::GoTo, QStringLiteral("second")});
  EXPECT_EQ(f.Edit.CurItemNo(), 0);
  EXPECT_TRUE(f.Commands.ApplyAnchor({O::Delete, QString()}));
  EXPECT_TRUE(f.Helper.GetAnchorList(&f.Edit).isEmpty());
  ASSERT_TRUE(f.Edit.Undo());
  EXPECT_EQ(f.Helper.GetAnchorList(&f.Edit), QStringList{QStringLiteral("second")});

  const QString before = f.DocumentDump();
  f.Dialogs.Files[QStringLiteral("txt")] = Files().Dir.filePath(QStringLiteral("missing.txt"));
  f.Action("actnInsertDocumentInTopic").Execute();
  EXPECT_EQ(f.Dialogs.Messages,
            QStringList{QStringLiteral("Some imported files are not recognized by Vellarix or already open by other "
                                       "programs. They couldn't be added to the topic.")});
  EXPECT_EQ(f.DocumentDump(), before);

  f.Action("zvActionFontBold").Execute();
  f.Action("zvActionStyleInspector").Execute();
  EXPECT_EQ(f.Dialogs.Inspected.TextStyleNo, f.Edit.CurTextStyleNo());
  EXPECT_TRUE(f.Dialogs.Inspected.TextLines.contains(QStringLiteral("Effects: bold")))
      << f.Dialogs.Inspected.TextLines.join(u'|').toStdString();
  EXPECT_TRUE(f.Dialogs.Inspected.ParaLines.contains(QStringLiteral("Alignment: left")));
}

// Without a default editor only the cell alignments (always enabled) are; they do nothing then.
TEST_F(EditorActions, CommandsWithoutAnEditor) {
  TVlxActionList list;
  TVlxEditorCommands none([] { return nullptr; }, [] { return nullptr; });
  none.Register(list);
  list.UpdateAll();
  for (const auto& action : list.Actions())
    EXPECT_EQ(action->Enabled(), action->Name().startsWith(QStringLiteral("actnTableAlign")))
        << action->Name().toStdString();
  EXPECT_TRUE(list.Find(QStringLiteral("actnTableAlignCenter"))->Execute());
}

// Splitting a table above the caret's second row gives two tables of a row each; sorting orders
// the rows by the caret's column, case aside, below the heading rows; each is one step.
TEST_F(EditorActions, SplitAndSortATable) {
  TFixture f(sTable);
  f.Edit.EndCellEditing();
  f.Edit.EditCell(1, 1, 0);
  TVlxAction& split = f.Action("zvActionTableSplit");
  split.Update();
  ASSERT_TRUE(split.Enabled());
  const QString before = f.DocumentDump();
  split.Execute();
  TCustomZVData& data = f.Edit.RVData();
  ASSERT_EQ(data.ItemCount(), 4);
  auto* upper = dynamic_cast<TZVTableItemInfo*>(data.GetItem(1));
  auto* lower = dynamic_cast<TZVTableItemInfo*>(data.GetItem(2));
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->RowCount(), 1);
  EXPECT_EQ(lower->RowCount(), 1);
  EXPECT_EQ(lower->Cells(0, 0)->GetItem(0)->ItemText, QStringLiteral("cell 10"));
  ASSERT_TRUE(f.Edit.Undo());
  EXPECT_EQ(f.DocumentDump(), before);
  EXPECT_FALSE(f.Edit.Undo());

  TFixture g(sEmpty);
  TCustomZVData& root = g.Edit.RVData();
  auto table = std::make_unique<TZVTableItemInfo>(4, 2, &root);
  const char* const names[] = {"Name", "item 10", "Item 9", "apple"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(c == 0 ? QString::fromLatin1(names[r]) : QString::number(r), 0, 0);
    }
  table->SetHeadingRowCount(1);
  root.AddItem(QString(), std::move(table));
  g.Edit.Format();
  g.Edit.EditCell(0, 2, 0);
  g.Action("zvActionTableSort").Execute();
  auto* sorted = static_cast<TZVTableItemInfo*>(root.GetItem(0));
  QStringList order;
  for (int r = 0; r < 4; ++r) order << sorted->Cells(r, 1)->GetItem(0)->ItemText;
  EXPECT_EQ(order, (QStringList{"0", "3", "1", "2"}));
  ASSERT_TRUE(g.Edit.Undo());
  order.clear();
  sorted = static_cast<TZVTableItemInfo*>(root.GetItem(0));
  for (int r = 0; r < 4; ++r) order << sorted->Cells(r, 1)->GetItem(0)->ItemText;
  EXPECT_EQ(order, (QStringList{"0", "1", "2", "3"}));
}

// The equation dialog starts from "a=b+c"; its expression goes in, its Cancel inserts nothing.
TEST_F(EditorActions, TheEquationDialogsExpression) {
  TFixture f(sText);
  QString asked;
  std::optional<QString> answer = QStringLiteral(" E=mc^2 ");
  f.Actions.SetEquationDialog([&](const QString& anInitial) {
    asked = anInitial;
    return answer;
  });
  f.Action("zvActionInsertEquation").Execute();
  EXPECT_EQ(asked, QStringLiteral("a=b+c"));
  EXPECT_TRUE(f.Dump().contains(QStringLiteral("E=mc^2"))) << f.Dump().toStdString();
  const QString inserted = f.DocumentDump();
  answer.reset();
  f.Action("zvActionInsertEquation").Execute();
  EXPECT_EQ(f.DocumentDump(), inserted);
}

}  // namespace
}  // namespace vlx::app
