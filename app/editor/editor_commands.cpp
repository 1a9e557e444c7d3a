/*
 * Drives editor commands from a static table: Register turns each entry into an action with a
 * rule, which refreshes its enabled and checked state, and a handler, which runs the entry's
 * function on the default editor. The functions look at the caret, selection or table, leave early
 * when there is nothing to do, and open an undo step before they alter items directly. Dialog
 * commands only collect values and hand them to public methods such as ApplyBorder, ApplyAnchor
 * and InsertDocument. The editor and helper are fetched anew through callbacks, and the closures
 * hold the commands object by pointer, so it must outlive the registered actions.
 */
#include "app/editor/editor_commands.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/project_dialogs.h"
#include "app/editor/editor_actions.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "document/model/zvborders.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/conditionals.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/options/settings.h"

namespace vlx::app {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;
using vlx::editing::TVlxEditor;

namespace {

// One undo step over items aFirst..aLast of aData (the editor's root or innermost document): what
// changes while it lives is recorded when it goes.
class TCommandStep {
 public:
  // Only the two end items are passed to the editor, not those between them. An index outside the
  // document, such as -1 for no caret item, is skipped, yet the group is still opened so that the
  // destructor has one to close.
  TCommandStep(TCustomZediVeruEdit& anEditor, TCustomZVData& aData, int aFirst, int aLast) : FEditor(anEditor) {
    FEditor.BeginUndoGroup(QString());
    for (int i : {aFirst, aLast})
      if (i >= 0 && i < aData.ItemCount()) {
        FEditor.BeginItemModify(aData, i);
        FEditor.EndItemModify(aData, i);
      }
  }
  // Closing the group here covers early returns too, so a step must be a local that is created
  // after the checks and outlives the last change.
  ~TCommandStep() { FEditor.EndUndoGroup(); }
  // A copy would close the same undo group a second time.
  TCommandStep(const TCommandStep&) = delete;
  TCommandStep& operator=(const TCommandStep&) = delete;

 private:
  TCustomZediVeruEdit& FEditor;
};

// A step over the caret's item in the innermost document.
struct TCaretCommandStep : TCommandStep {
  // CurItemNo counts within the innermost document, so it is paired with that document and not
  // with the root.
  explicit TCaretCommandStep(TCustomZediVeruEdit& anEditor)
      : TCommandStep(anEditor, anEditor.InnermostDocument(), anEditor.CurItemNo(), anEditor.CurItemNo()) {}
};

// The paragraphs of the selection in the innermost document.
bool CommandSelectionRange(TCustomZediVeruEdit& anEditor, int& aFirst, int& aLast) {
  TCustomZVData& data = anEditor.InnermostDocument();
  int si = 0, so = 0, ei = 0, eo = 0;
  // The offsets so and eo are required by the call but not used: the result is widened to whole
  // paragraphs. On false the output arguments are left as the caller set them.
  if (data.ItemCount() == 0 || !anEditor.GetNormalizedSelection(si, so, ei, eo)) return false;
  data.ExpandToPara(si, ei, aFirst, aLast);
  return true;
}

// Null both without a current item and when that item is of another kind, so callers need a single
// test.
TZVGraphicItemInfo* CommandPictureAtCaret(TCustomZediVeruEdit& anEditor) {
  return dynamic_cast<TZVGraphicItemInfo*>(anEditor.GetCurrentItem());
}

// The result points into the style's own list, so callers read from it at once and don't keep it
// across style changes. A number outside the list gives null.
const TParaInfo* CommandParaAtCaret(TCustomZediVeruEdit& anEditor) {
  TZVStyle* style = anEditor.Style();
  const int no = anEditor.CurParaStyleNo();
  if (!style || no < 0 || no >= style->ParaStyles().Count()) return nullptr;
  return &style->ParaStyles()[no];
}

// The first item of the caret's paragraph in the innermost document, -1 without one.
int CommandParagraphStart(TCustomZediVeruEdit& anEditor) {
  TCustomZVData& data = anEditor.InnermostDocument();
  const int item = anEditor.CurItemNo();
  return item >= 0 && item < data.ItemCount() ? data.GetFirstParaItem(item) : -1;
}

using C = TVlxEditorCommands;

// A rule decides only whether an action is enabled. The handler made in Register does not test it
// again, which is why functions such as AlignCells and SplitTable check CanChange and the table
// themselves.
enum class TCommandRule {
  Always,
  Editor,    // a default editor exists
  Editable,  // ... that accepts changes
  Helper,    // an editable editor and the editor helper
  InTable,   // an editable editor with a table at the caret
  TableRow,  // ... and a row below its first at the caret
};

// Run and Checked are plain function pointers, so the lambdas in the table can't capture anything
// and get all they need through their two arguments.
struct TCommandEntry {
  const char* Name;
  const char* Caption;
  int GroupIndex;
  TCommandRule Rule;
  void (*Run)(C&, TCustomZediVeruEdit&);
  // Left null for commands without a checked state; Register's rule then leaves the action's
  // checked state alone.
  bool (*Checked)(C&, TCustomZediVeruEdit&) = nullptr;
};

// --- pictures ---

void SetPictureAlign(C& c, TCustomZediVeruEdit& d, TVlxVAlign anAlign) {
  TVlxEditor* helper = c.Helper();
  TZVGraphicItemInfo* picture = CommandPictureAtCaret(d);
  // An unchanged alignment returns before the step is opened, so choosing the current one adds no
  // undo entry. The cast relies on TVlxVAlign and TZVVAlign having the same numeric values.
  if (!helper || !picture || !d.CanChange() || picture->VAlign == static_cast<TZVVAlign>(anAlign)) return;
  TCaretCommandStep step(d);
  helper->SetCurrentPictureVAlign(&d, static_cast<int>(anAlign));
}

// Without a picture at the caret the answer is false for every alignment, so none of the group's
// actions shows as checked.
bool HasPictureAlign(TCustomZediVeruEdit& d, TVlxVAlign anAlign) {
  TZVGraphicItemInfo* picture = CommandPictureAtCaret(d);
  return picture && picture->VAlign == static_cast<TZVVAlign>(anAlign);
}

void ResetPicture(C& c, TCustomZediVeruEdit& d, bool aSizeOnly) {
  TVlxEditor* helper = c.Helper();
  if (!helper || !CommandPictureAtCaret(d) || !d.CanChange()) return;
  // One step encloses all the setter calls below, so a single undo brings back everything the
  // reset changed.
  TCaretCommandStep step(d);
  if (!aSizeOnly) helper->SetCurrentPictureAltText(&d, QString());
  helper->SetCurrentPictureWidth(&d, 0, false);
  helper->SetCurrentPictureHeight(&d, 0, false);
  // The size-only reset stops after width and height; alternative text, alignment, padding and
  // margins are kept.
  if (aSizeOnly) return;
  helper->SetCurrentPictureVAlign(&d, static_cast<int>(TVlxVAlign::vlxVaBaseline));
  helper->SetCurrentPicturePadding(&d, 1);
  helper->SetCurrentPictureMarginLeftRight(&d, 0);
  helper->SetCurrentPictureMarginTopBottom(&d, 0);
}

// --- tables, breaks ---

void AlignCells(C& c, TCustomZediVeruEdit& d, TVlxHVAlignment anAlignment) {
  TVlxEditor* helper = c.Helper();
  if (!helper || !d.CanChange()) return;
  // The table being edited comes first; the current item is consulted only when no cell is being
  // edited, that is when the caret is on the table itself.
  TZVTableItemInfo* table = d.EditedTable();
  if (!table) table = dynamic_cast<TZVTableItemInfo*>(d.GetCurrentItem());
  // The number is looked up in the root document. A table the root does not list yields a negative
  // number and the command ends without a change.
  const int itemNo = table ? d.RVData().GetItemNo(table) : -1;
  if (itemNo < 0) return;
  // The step covers the table item in the root, because the cells belong to it.
  TCommandStep step(d, d.RVData(), itemNo, itemNo);
  helper->SetCurrentCellsAlignment(&d, static_cast<int>(anAlignment));
}

void TogglePageBreak(C& c, TCustomZediVeruEdit& d) {
  TVlxEditor* helper = c.Helper();
  if (!helper || !d.CanChange() || d.CurItemNo() < 0) return;
  TCustomZVData& root = d.RVData();
  // While a cell is edited, CurItemNo counts items of the cell's document. The break is recorded
  // in the root, so there the edited table's own number is used instead.
  const int itemNo = d.EditedTable() ? root.GetItemNo(d.EditedTable()) : d.CurItemNo();
  if (itemNo < 0) return;
  // The step covers the first item of the paragraph: with a paragraph of items 4 to 6 and the
  // caret in 6, item 4 is recorded.
  const int first = root.GetFirstParaItem(itemNo);
  TCommandStep step(d, root, first, first);
  helper->TogglePageBreak(&d);
}

void ParagraphsToLineBreaks(C& c, TCustomZediVeruEdit& d) {
  TVlxEditor* helper = c.Helper();
  int first = 0, last = 0;
  if (!helper || !d.CanChange() || !CommandSelectionRange(d, first, last)) return;
  // Without a selection the step spans the whole innermost document instead of the caret's
  // paragraph: 12 items give the range 0 to 11.
  if (!d.SelectionExists()) {
    first = 0;
    last = d.InnermostDocument().ItemCount() - 1;
  }
  TCommandStep step(d, d.InnermostDocument(), first, last);
  helper->ConvertParagraphBreaksToLineBreaks(&d, true);
}

// Applies to the editor and every cell of its tables, nested ones included.
void ToggleSpecialChars(C&, TCustomZediVeruEdit& d) {
  // Only the display changes, not the document, so there is no CanChange test and no undo step,
  // and the command also works in a read-only editor.
  TZVOptions options = d.Options();
  // The new state comes from the special characters option alone. Hidden text is then set to the
  // same value, so the two agree after a toggle even if they differed before.
  const bool on = !options.Contains(TZVOption::zvoShowSpecialCharacters);
  // Without the settings service the toggle still works on the editor, but the choice is not
  // stored.
  if (auto settings = vlx::data::FindService<vlx::services::IVlxCliOptionsSettings>())
    settings->SetShowSpecialChars(on);
  options.Set(TZVOption::zvoShowSpecialCharacters, on);
  options.Set(TZVOption::zvoShowHiddenText, on);
  d.SetOptions(options);
  // Showing or hiding characters alters the layout, so formatting follows once the new options are
  // in place.
  d.Format();
}

bool HasSpecialChars(C&, TCustomZediVeruEdit& d) { return d.Options().Contains(TZVOption::zvoShowSpecialCharacters); }

// --- text flow ---

void SetClear(TCustomZediVeruEdit& d, bool aLeft, bool aRight) {
  const int first = CommandParagraphStart(d);
  TCustomZVData& data = d.InnermostDocument();
  // The test for a missing paragraph comes first, so that the flags are never read at index -1.
  // Flags that already match end the command before an undo step is opened.
  if (first < 0 || !d.CanChange() || (data.GetClearLeft(first) == aLeft && data.GetClearRight(first) == aRight)) return;
  TCommandStep step(d, data, first, first);
  // Both flags are written together, so Clear Left also drops a right clear that was set before.
  data.SetClearLeft(first, aLeft);
  data.SetClearRight(first, aRight);
  // The flags are set on the document directly, past the helper, so the editor has to be told of
  // the change here.
  d.Changed();
}

// Both flags must match exactly: with left and right set, only Clear Both is checked, and neither
// Clear Left nor Clear Right.
bool HasClear(TCustomZediVeruEdit& d, bool aLeft, bool aRight) {
  const int first = CommandParagraphStart(d);
  TCustomZVData& data = d.InnermostDocument();
  return first >= 0 && data.GetClearLeft(first) == aLeft && data.GetClearRight(first) == aRight;
}

// --- tables ---

struct TTableHere {
  // Callers test this first. It is null unless the table is an item of the root document, and only
  // then is ItemNo a usable index.
  TZVTableItemInfo* Table = nullptr;
  int ItemNo = -1;
  // The row and column of the edited cell or the top left of the cell selection, -1 without.
  int Row = -1, Col = -1;
};

// Finds the table in one of two ways: through the cell being edited, or as the current item with
// perhaps some cells selected. In the second case Row and Col can stay -1 although a table was
// found.
TTableHere TableHere(TCustomZediVeruEdit& d) {
  TTableHere at;
  at.Table = d.EditedTable();
  if (at.Table) {
    at.Table->GetCellPosition(dynamic_cast<TZVTableCellData*>(&d.InnermostDocument()), at.Row, at.Col);
  } else if ((at.Table = dynamic_cast<TZVTableItemInfo*>(d.GetCurrentItem()))) {
    // The call also reports the size of the selection, which is not needed here.
    int cols = 0, rows = 0;
    if (!at.Table->GetNormalizedSelectionBounds(true, at.Row, at.Col, cols, rows)) at.Row = at.Col = -1;
  }
  at.ItemNo = at.Table ? d.RVData().GetItemNo(at.Table) : -1;
  // Dropping the table when the root does not list it lets callers rely on ItemNo after one test
  // of Table.
  if (at.ItemNo < 0) at.Table = nullptr;
  return at;
}

// The plain text of a cell, its paragraphs joined by spaces.
QString CellText(const TZVTableCellData* aCell) {
  QString text;
  if (!aCell) return text;
  for (int i = 0; i < aCell->ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aCell->GetItem(i);
    // No space is added while the text is still empty, so empty leading paragraphs leave no trace,
    // while an empty one in the middle leaves two spaces: "a", "", "b" gives "a", two spaces, "b".
    // Items that are not text add nothing.
    if (i > 0 && aCell->IsParaStart(i) && !text.isEmpty()) text += u' ';
    if (item->IsTextItem()) text += item->ItemText;
  }
  return text;
}

bool HasMergedCells(const TZVTableItemInfo& aTable) {
  for (int r = 0; r < aTable.RowCount(); ++r)
    for (int c = 0; c < aTable.ColCount(); ++c) {
      const TZVTableCellData* cell = aTable.Cells(r, c);
      // A missing cell counts as merged: its place is covered by a neighbor's span.
      if (!cell || cell->ColSpan > 1 || cell->RowSpan > 1) return true;
    }
  return false;
}

// The table is cut above the caret's row into two tables, one after the other; a cell that spans
// the cut keeps the table whole.
void SplitTable(C&, TCustomZediVeruEdit& d) {
  TTableHere at = TableHere(d);
  // Row 0 has nothing above it to keep as the upper table, and -1 means no cell is known; both end
  // the command.
  if (!d.CanChange() || !at.Table || at.Row <= 0 || at.Row >= at.Table->RowCount()) return;
  TZVTableItemInfo& t = *at.Table;
  for (int c = 0; c < t.ColCount(); ++c) {
    int mr = 0, mc = 0;
    // Each column is checked before anything is touched. With the cut at row 2, a cell spanning
    // rows 1 and 2 reports main row 1, which differs from 2, so the split is refused.
    if (!t.Rows().GetMainCell(at.Row, c, mr, mc) || mr != at.Row) return;
  }
  TCustomZVData& root = d.RVData();
  TCommandStep step(d, root, at.ItemNo, at.ItemNo);
  // Cell editing must end before the rows move, as the edited cell's row is about to change
  // tables. The caret's row and column were saved in at beforehand.
  if (d.EditedTable()) d.EndCellEditing();
  // The lower table: the properties of the table, the rows from the cut down.
  std::unique_ptr<TCustomZVItemInfo> copy = t.CreateCopy(&root, false);
  // A plain pointer kept beside the owner, since the new table is still needed after ownership is
  // released below.
  auto* lower = dynamic_cast<TZVTableItemInfo*>(copy.get());
  if (!lower) return;
  const int rows = t.RowCount(), cols = t.ColCount();
  // The copy's own rows are replaced by empty slots for the moved ones. With 5 rows cut at row 2
  // there are 3 slots, and rows 2, 3 and 4 go to 0, 1 and 2.
  lower->Rows().Reset(rows - at.Row, cols);
  for (int r = at.Row; r < rows; ++r) lower->Rows().Put(r - at.Row, t.Rows().Take(r));
  // Take empties a row's slot but leaves it in the list, which is why the loop can advance r. The
  // empty slots are removed here in one go.
  t.Rows().Remove(at.Row, rows - at.Row);
  // The upper table can't have more heading rows than rows left: 3 headings with a cut at row 2
  // become 2. The lower table starts without any.
  t.SetHeadingRowCount(std::min(t.HeadingRowCount(), t.RowCount()));
  lower->SetHeadingRowCount(0);
  lower->SetSameAsPrev(false);
  int index = at.ItemNo + 1;
  QString name;
  // Ownership leaves the smart pointer just before the document is handed the item.
  TCustomZVItemInfo* raw = copy.release();
  bool full = false;
  int list = -1;
  root.InsertFirstZVFItem(index, name, raw, false, full, list);
  d.Changed();
  d.Format();
  // The number is looked up again instead of taken from index; a negative result means the table
  // is not in the root, and no cell is opened.
  const int lowerNo = root.GetItemNo(lower);
  if (lowerNo >= 0 && lower->RowCount() > 0) {
    int mr = 0, mc = 0;
    // Editing resumes in the first row of the lower table, the row the caret was in. An unknown
    // column of -1 becomes 0, and GetMainCell finds the real cell where that place is covered by a
    // merged one.
    if (lower->Rows().GetMainCell(0, std::clamp(at.Col, 0, cols - 1), mr, mc)) d.EditCell(lowerNo, mr, mc);
  }
}

// The rows below the heading rows in the order of the caret's column's text (the locale's, case aside);
// a table with merged cells stays as it is.
void SortTable(C&, TCustomZediVeruEdit& d) {
  TTableHere at = TableHere(d);
  // Moving single rows would tear apart cells that span several of them, so merged cells rule out
  // sorting.
  if (!d.CanChange() || !at.Table || HasMergedCells(*at.Table)) return;
  TZVTableItemInfo& t = *at.Table;
  // Without a known column the first one is the key. The heading count is limited to the row
  // count, so that first is a valid start for the loops below.
  const int col = std::max(0, at.Col), first = std::clamp(t.HeadingRowCount(), 0, t.RowCount());
  if (t.RowCount() - first < 2 || col >= t.ColCount()) return;
  std::vector<int> order;
  for (int r = first; r < t.RowCount(); ++r) order.push_back(r);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Keys are indexed by the table's row number, heading rows included, so the comparison can use
  // the numbers in order directly. Each text is collected once instead of at every comparison.
  std::vector<QString> keys(static_cast<std::size_t>(t.RowCount()));
  for (int r = first; r < t.RowCount(); ++r) keys[static_cast<std::size_t>(r)] = CellText(t.Cells(r, col));
  // Rows with equal text keep their order, which also makes the sorted test below a reliable sign
  // that no row has to move.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return collator.compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
  });
  // order holds row numbers, so ascending numbers mean the table is already sorted; it returns
  // before an undo step is opened.
  if (std::is_sorted(order.begin(), order.end())) return;
  TCommandStep step(d, d.RVData(), at.ItemNo, at.ItemNo);
  if (d.EditedTable()) d.EndCellEditing();
  TZVTableRows& rows = t.Rows();
  // All rows are taken out before one is put back, since a target slot may still hold a row that
  // has not been moved.
  std::vector<std::unique_ptr<TZVTableRow>> taken;
  for (int r = first; r < t.RowCount(); ++r) taken.push_back(rows.Take(r));
  // With one heading row and the texts c, a, b in rows 1 to 3, order is 2, 3, 1. Slot 1 then gets
  // taken[2 - 1], the row with a, because taken counts from the first sorted row.
  for (std::size_t i = 0; i < order.size(); ++i)
    rows.Put(first + static_cast<int>(i), std::move(taken[static_cast<std::size_t>(order[i] - first)]));
  d.Changed();
  d.Format();
}

// The table becomes its text: a paragraph a row, the cells separated by tabs.
void TableToText(C&, TCustomZediVeruEdit& d) {
  TTableHere at = TableHere(d);
  if (!d.CanChange() || !at.Table) return;
  QStringList lines;
  for (int r = 0; r < at.Table->RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < at.Table->ColCount(); ++c)
      if (at.Table->Cells(r, c)) cells << CellText(at.Table->Cells(r, c));
    lines << cells.join(u'\t');
  }
  if (d.EditedTable()) d.EndCellEditing();
  // With the table selected, the insertion below takes its place. The text was gathered before,
  // while the cells still existed.
  d.SelectItem(at.ItemNo);
  QString text = lines.join(u'\n');
  // Only a table with at most one row and one cell can give an empty text, as further rows or
  // cells add separators. A space then stands in for it.
  if (text.isEmpty()) text = QStringLiteral(" ");
  d.InsertTextInStyle(text, -1, QString());
}

// --- dialogs ---

void InsertDocumentDialog(C& c, const QString& aTitle) {
  // Shared by two commands that differ in the title alone. A cancelled file dialog ends quietly,
  // while a failed insertion is reported.
  if (!c.Dialogs()) return;
  const auto file = c.Dialogs()->ChooseFile(aTitle, C::DocumentFilter(), QStringLiteral("txt"));
  if (!file) return;
  if (!c.InsertDocument(*file))
    c.Dialogs()->ShowWarning(QStringLiteral(
        "Some imported files are not recognized by Vellarix or already open by other programs. They couldn't be "
        "added to the topic."));
}

void InsertCondition(C& c, TCustomZediVeruEdit& d) {
  if (!c.Dialogs() || !c.ProjectDialogs() || !d.CanChange()) return;
  if (d.EditedTable()) {
    c.Dialogs()->ShowError(QStringLiteral("Inserting a condition within a table is not yet supported."));
    return;
  }
  // A marker at the caret is edited, as one step; otherwise a new one goes in.
  if (auto* marker = dynamic_cast<vlx::editing::TVlxZVItemConditional*>(d.GetCurrentItem())) {
    // The step is opened before the dialog, because EditConditionalItem works on the marker itself
    // and its old state has to be recorded first. A change is reported only when the dialog was
    // confirmed.
    TCaretCommandStep step(d);
    if (EditConditionalItem(*c.ProjectDialogs(), marker) == mrOk) d.Changed();
    return;
  }
  InsertConditionalItem(*c.ProjectDialogs(), &d);
}

// In the order the general module lists them.
const TCommandEntry CommandEntries[] = {
    {"actnFontColor", "Font color", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) { c.ApplyColor(C::TColorSlot::Text); }},
    {"actnFontHighlight", "Text Highlight Color", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) { c.ApplyColor(C::TColorSlot::Highlight); }},
    {"actnParaBackColor", "Paragraph Background Color", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) { c.ApplyColor(C::TColorSlot::Paragraph); }},
    {"actnPictureBackColor", "Background Color", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) { c.ApplyColor(C::TColorSlot::PictureBack); }},
#define VLX_PICTURE_ALIGN(name, caption, value)                                          \
  {                                                                                      \
    name, caption, 88, TCommandRule::Editor,                                             \
        [](C& c, TCustomZediVeruEdit& d) { SetPictureAlign(c, d, TVlxVAlign::value); },  \
        [](C&, TCustomZediVeruEdit& d) { return HasPictureAlign(d, TVlxVAlign::value); } \
  }
    VLX_PICTURE_ALIGN("actnPictureAlignBaseLine", "Bottom to base line of text", vlxVaBaseline),
    VLX_PICTURE_ALIGN("actnPictureMiddle", "Middle to base line of text", vlxVaMiddle),
    VLX_PICTURE_ALIGN("actnPictureAbsTop", "Top to line top", vlxVaAbsTop),
    VLX_PICTURE_ALIGN("actnPictureAbsMiddle", "Middle to line middle", vlxVaAbsMiddle),
    VLX_PICTURE_ALIGN("actnPictureAbsBottom", "Bottom to line bottom", vlxVaAbsBottom),
    VLX_PICTURE_ALIGN("actnPictureLeft", "To left side", vlxVaLeft),
    VLX_PICTURE_ALIGN("actnPictureRight", "To right side", vlxVaRight),
#undef VLX_PICTURE_ALIGN
    {"actnPictureResetProperties", "Reset Picture Properties", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit& d) { ResetPicture(c, d, false); }},
    {"actnPictureResetSize", "Reset Picture Size", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit& d) { ResetPicture(c, d, true); }},
#define VLX_CELL_ALIGN(name, caption, value)                                           \
  {                                                                                    \
    name, caption, 0, TCommandRule::Always,                                            \
        [](C& c, TCustomZediVeruEdit& d) { AlignCells(c, d, TVlxHVAlignment::value); } \
  }
    VLX_CELL_ALIGN("actnTableAlignTopLeft", "Top left alignment", vlxHVaTopLeft),
    VLX_CELL_ALIGN("actnTableAlignTopCenter", "Top center alignment", vlxHVaTopCenter),
    VLX_CELL_ALIGN("actnTableAlignTopRight", "Top right alignment", vlxHVaTopRight),
    VLX_CELL_ALIGN("actnTableAlignCenterLeft", "Middle left alignment", vlxHVaCenterLeft),
    VLX_CELL_ALIGN("actnTableAlignCenter", "Middle center alignment", vlxHVaCenter),
    VLX_CELL_ALIGN("actnTableAlignCenterRight", "Middle right alignment", vlxHVaCenterRight),
    VLX_CELL_ALIGN("actnTableAlignBottomLeft", "Bottom left alignment", vlxHVaBottomLeft),
    VLX_CELL_ALIGN("actnTableAlignBottomCenter", "Bottom center alignment", vlxHVaBottomCenter),
    VLX_CELL_ALIGN("actnTableAlignBottomRight", "Bottom right alignment", vlxHVaBottomRight),
#undef VLX_CELL_ALIGN
    {"actnInsertRemovePageBreak", "Page break", 0, TCommandRule::Editor, TogglePageBreak},
    {"actnConvertParagraphToLineBreaks", "Paragraph to line breaks", 0, TCommandRule::Editor, ParagraphsToLineBreaks},
    {"actnShowSpecialChars", "&Nonprinting Characters", 0, TCommandRule::Editor, ToggleSpecialChars, HasSpecialChars},
    {"actnInsertCondition", "Insert / Edit condition", 0, TCommandRule::Editor, InsertCondition},
    {"actnInsertDocumentInTopic", "Insert content in topic...", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) { InsertDocumentDialog(c, QStringLiteral("Insert content in topic")); }},
    // The editor platform's ready-made ones.
    {"zvActionInsertFile", "&File...", 0, TCommandRule::Helper,
     [](C& c, TCustomZediVeruEdit&) { InsertDocumentDialog(c, QStringLiteral("Insert File")); }},
    {"zvActionInsertPictureStandard", "&Picture...", 0, TCommandRule::Editable,
     [](C& c, TCustomZediVeruEdit&) {
       if (!c.Dialogs()) return;
       // An empty result means the dialog was cancelled, and no warning is shown. The warning is
       // for a file that was chosen but could not be inserted.
       if (auto file =
               c.Dialogs()->ChooseFile(QStringLiteral("Insert Picture"), C::PictureFilter(), QStringLiteral("bmp")))
         if (!c.InsertPicture(*file))
           c.Dialogs()->ShowWarning(
               QStringLiteral("The picture \"%1\" could not be read.").arg(QFileInfo(*file).fileName()));
     }},
    {"zvActionParaBorder", "&Borders and Background...", 0, TCommandRule::Editable,
     [](C& c, TCustomZediVeruEdit&) {
       if (!c.Dialogs()) return;
       // The dialog starts from the border at the caret, but the result goes to all paragraphs of
       // the selection, which take over every field of it.
       if (auto b = c.Dialogs()->EditBorders(c.CurrentBorder())) c.ApplyBorder(*b);
     }},
    {"zvActionStyleTemplates", "&Styles...", 0, TCommandRule::Editable,
     [](C& c, TCustomZediVeruEdit& d) {
       if (!c.Dialogs()) return;
       int id = -1;
       QString name;
       // Only the id is used, to preselect the current style; the name is there because the call
       // fills both.
       vlx::editing::TVlxEditorHelper::GetCurrentStyleTemplateInfo(&d, id, name);
       if (auto chosen = c.Dialogs()->ChooseStyleTemplate(c.StyleTemplates(), id)) d.ApplyStyleTemplate(*chosen);
     }},
    {"zvActionStyleInspector", "Style &Inspector", 0, TCommandRule::Editor,
     [](C& c, TCustomZediVeruEdit&) {
       if (c.Dialogs()) c.Dialogs()->InspectStyle(c.InspectCurrentStyle());
     }},
    {"zvActionClearLeft", "Clear &Left", 89, TCommandRule::Editable,
     [](C&, TCustomZediVeruEdit& d) { SetClear(d, true, false); },
     [](C&, TCustomZediVeruEdit& d) { return HasClear(d, true, false); }},
    {"zvActionClearRight", "Clear &Right", 89, TCommandRule::Editable,
     [](C&, TCustomZediVeruEdit& d) { SetClear(d, false, true); },
     [](C&, TCustomZediVeruEdit& d) { return HasClear(d, false, true); }},
    {"zvActionClearBoth", "Clear &Both", 89, TCommandRule::Editable,
     [](C&, TCustomZediVeruEdit& d) { SetClear(d, true, true); },
     [](C&, TCustomZediVeruEdit& d) { return HasClear(d, true, true); }},
    {"zvActionClearNone", "&No Clear", 89, TCommandRule::Editable,
     [](C&, TCustomZediVeruEdit& d) { SetClear(d, false, false); },
     [](C&, TCustomZediVeruEdit& d) { return HasClear(d, false, false); }},
    {"zvActionTableSplit", "Split &Table", 0, TCommandRule::TableRow, SplitTable},
    {"zvActionTableToText", "Convert to &Text", 0, TCommandRule::InTable, TableToText},
    {"zvActionTableSort", "S&ort", 0, TCommandRule::InTable, SortTable},
    {"zvActionInsertBookmark", "&Anchors...", 0, TCommandRule::Helper,
     [](C& c, TCustomZediVeruEdit& d) {
       if (!c.Dialogs()) return;
       TVlxEditor* helper = c.Helper();
       // The anchor list and the name at the caret are read before the dialog opens. The dialog
       // changes nothing itself: ApplyAnchor carries out what was chosen.
       if (auto choice = c.Dialogs()->EditAnchors(helper->GetAnchorList(&d), helper->GetCurrentAnchorName(&d)))
         c.ApplyAnchor(*choice);
     }},
};

// Runs whenever an action's state is refreshed, so it must not change the document. Without an
// editor, only Always holds.
bool CommandRuleHolds(C& c, TCommandRule aRule, TCustomZediVeruEdit* anEditor) {
  switch (aRule) {
    case TCommandRule::Always: return true;
    case TCommandRule::Editor: return anEditor;
    case TCommandRule::Editable: return anEditor && anEditor->CanChange();
    case TCommandRule::Helper: return anEditor && anEditor->CanChange() && c.Helper();
    case TCommandRule::InTable: return anEditor && anEditor->CanChange() && TableHere(*anEditor).Table;
    case TCommandRule::TableRow: {
      if (!anEditor || !anEditor->CanChange()) return false;
      const TTableHere at = TableHere(*anEditor);
      // Above 0 leaves out both the first row, which can't be split off, and -1 for an unknown
      // row.
      return at.Table && at.Row > 0;
    }
  }
  // Every rule returns inside the switch; this line satisfies the compiler and turns away a value
  // outside the enumeration.
  return false;
}

QString ColorLine(TColor aColor) {
  // The hexadecimal value is padded with zeros to six digits: 255 becomes $0000FF.
  return aColor == clNone ? QStringLiteral("none") : QStringLiteral("$%1").arg(aColor, 6, 16, QChar('0')).toUpper();
}

}  // namespace

TVlxEditorCommands::TVlxEditorCommands(TEditorSource aDefaultEditor, THelperSource aHelper)
    : FDefaultEditor(std::move(aDefaultEditor)), FHelper(std::move(aHelper)) {}

// Asks the source at each call, so a change of default editor is noticed. Callers must expect
// null, from an unset source as well as from a source without an editor.
TCustomZediVeruEdit* TVlxEditorCommands::Editor() const { return FDefaultEditor ? FDefaultEditor() : nullptr; }

void TVlxEditorCommands::SetRememberedColor(TColorSlot aSlot, TColor aColor) {
  TColor& slot = FColors[static_cast<int>(aSlot)];
  // Setting the same color again does not notify. Otherwise the value is stored first, so a
  // listener that reads the slot finds the new color.
  if (slot == aColor) return;
  slot = aColor;
  if (OnColorChanged) OnColorChanged(aSlot);
}

// True means that the document was changed. Text, highlight and paragraph colors act on the
// selection through new style attributes, while the picture color acts on the single picture at
// the caret.
bool TVlxEditorCommands::ApplyColor(TColorSlot aSlot) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange()) return false;
  const TColor color = RememberedColor(aSlot);
  switch (aSlot) {
    case TColorSlot::Text: return ChangeSelectedTextStyles(*editor, [color](TFontInfo& s) { s.SetColor(color); });
    case TColorSlot::Highlight:
      return ChangeSelectedTextStyles(*editor, [color](TFontInfo& s) { s.SetBackColor(color); });
    case TColorSlot::Paragraph:
      return ChangeSelectedParaStyles(*editor, [color](TParaInfo& s) { s.Background().SetColor(color); });
    case TColorSlot::PictureBack: {
      TVlxEditor* helper = Helper();
      TZVGraphicItemInfo* picture = CommandPictureAtCaret(*editor);
      // A picture that already has the color returns false before a step is opened, so no empty
      // undo entry appears.
      if (!helper || !picture || helper->GetCurrentPictureBackColor(editor) == color) return false;
      TCaretCommandStep step(*editor);
      helper->SetCurrentPictureBackColor(editor, color);
      return true;
    }
  }
  return false;
}

TVlxBorderFormat TVlxEditorCommands::CurrentBorder() const {
  TVlxBorderFormat format;
  TCustomZediVeruEdit* editor = Editor();
  const TParaInfo* p = editor ? CommandParaAtCaret(*editor) : nullptr;
  // Without an editor or a valid paragraph style the caller gets the format's default values.
  if (!p) return format;
  const TZVBorder& b = p->Border();
  format.Style = b.Style();
  format.Width = b.Width();
  format.Color = b.Color();
  b.VisibleBorders().GetValues(format.Left, format.Top, format.Right, format.Bottom);
  // One padding value stands for all four sides, and it is read from the left. With offsets of 4
  // left and 10 top it reads 4, and ApplyBorder then sets all sides to 4.
  format.Padding = b.BorderOffsets().Left();
  format.BackColor = p->Background().Color();
  return format;
}

bool TVlxEditorCommands::ApplyBorder(const TVlxBorderFormat& aFormat) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange()) return false;
  // The lambda carries its own copy of the format, so it does not depend on the caller's object.
  const TVlxBorderFormat f = aFormat;
  return ChangeSelectedParaStyles(*editor, [f](TParaInfo& s) {
    TZVBorder& b = s.Border();
    b.SetStyle(f.Style);
    // Negative widths and paddings are raised to 0 before they reach the style.
    b.SetWidth(std::max(0, f.Width));
    b.SetColor(f.Color);
    b.VisibleBorders().SetValues(f.Left, f.Top, f.Right, f.Bottom);
    b.BorderOffsets().SetAll(std::max(0, f.Padding));
    s.Background().SetColor(f.BackColor);
  });
}

QList<TVlxStyleTemplateRow> TVlxEditorCommands::StyleTemplates() const {
  QList<TVlxStyleTemplateRow> rows;
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->Style()) return rows;
  const TZVStyleTemplateCollection& templates = editor->Style()->StyleTemplates();
  for (int i = 0; i < templates.Count(); ++i) {
    const TZVStyleTemplate& t = templates[i];
    // The combined kind is the default, and the two tests below replace it for the narrower kinds.
    QString kind = QStringLiteral("Paragraph and text");
    if (t.Kind() == TZVStyleTemplateKind::zvstkPara) kind = QStringLiteral("Paragraph");
    if (t.Kind() == TZVStyleTemplateKind::zvstkText) kind = QStringLiteral("Text");
    rows.append({t.Id(), t.Name(), kind});
  }
  return rows;
}

TVlxStyleInspection TVlxEditorCommands::InspectCurrentStyle() const {
  TVlxStyleInspection inspection;
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->Style()) return inspection;
  TZVStyle& style = *editor->Style();
  vlx::editing::TVlxEditorHelper::GetCurrentStyleTemplateInfo(editor, inspection.StyleTemplateId,
                                                              inspection.StyleTemplateName);
  // Both numbers are reported even when they lie outside the style lists; the descriptive lines
  // are then left empty.
  inspection.TextStyleNo = editor->CurTextStyleNo();
  inspection.ParaStyleNo = editor->CurParaStyleNo();
  if (inspection.TextStyleNo >= 0 && inspection.TextStyleNo < style.TextStyles().Count()) {
    const TFontInfo& t = style.TextStyles()[inspection.TextStyleNo];
    QStringList effects;
    if (t.Style().Contains(TFontStyle::fsBold)) effects << QStringLiteral("bold");
    if (t.Style().Contains(TFontStyle::fsItalic)) effects << QStringLiteral("italic");
    if (t.Style().Contains(TFontStyle::fsUnderline)) effects << QStringLiteral("underline");
    if (t.Style().Contains(TFontStyle::fsStrikeOut)) effects << QStringLiteral("strikeout");
    // SizeDouble counts half points, so 21 is shown as 10.5 pt.
    inspection.TextLines << QStringLiteral("Font: %1").arg(t.FontName())
                         << QStringLiteral("Size: %1 pt").arg(t.SizeDouble() / 2.0)
                         << QStringLiteral("Effects: %1")
                                .arg(effects.isEmpty() ? QStringLiteral("none") : effects.join(QStringLiteral(", ")))
                         << QStringLiteral("Color: %1").arg(ColorLine(t.Color()))
                         << QStringLiteral("Background: %1").arg(ColorLine(t.BackColor()));
  }
  if (const TParaInfo* p = CommandParaAtCaret(*editor)) {
    // Indexed by the numeric value of the alignment, so the order must follow that enumeration. A
    // value outside 0 to 4 is shown as left.
    static const char* const alignments[] = {"left", "right", "center", "justify", "distribute"};
    const int a = static_cast<int>(p->Alignment());
    inspection.ParaLines
        << QStringLiteral("Alignment: %1").arg(QString::fromLatin1(a >= 0 && a < 5 ? alignments[a] : "left"))
        << QStringLiteral("Indents: left %1, right %2, first line %3")
               .arg(p->LeftIndent())
               .arg(p->RightIndent())
               .arg(p->FirstIndent())
        << QStringLiteral("Spacing: before %1, after %2").arg(p->SpaceBefore()).arg(p->SpaceAfter())
        << QStringLiteral("Background: %1").arg(ColorLine(p->Background().Color()));
  }
  return inspection;
}

// The result tells whether the document changed, not whether the operation found its target: GoTo
// returns false even after moving the caret.
bool TVlxEditorCommands::ApplyAnchor(const TVlxAnchorChoice& aChoice) {
  TCustomZediVeruEdit* editor = Editor();
  TVlxEditor* helper = Helper();
  if (!editor || !helper || !editor->CanChange()) return false;
  switch (aChoice.Operation) {
    case TVlxAnchorChoice::TOperation::Add: {
      const QString name = aChoice.Name.trimmed();
      // Blank names and the name already at the caret are refused before a step is opened. The
      // comparison uses the trimmed name, so added spaces don't count as a change.
      if (name.isEmpty() || editor->CurItemNo() < 0 || helper->GetCurrentAnchorName(editor) == name) return false;
      TCaretCommandStep step(*editor);
      helper->InsertAnchorBeforeCurrentItem(editor, name);
      return true;
    }
    case TVlxAnchorChoice::TOperation::Delete: {
      if (helper->GetCurrentAnchorName(editor).isEmpty()) return false;
      TCaretCommandStep step(*editor);
      helper->RemoveCurrentAnchor(editor);
      return true;
    }
    case TVlxAnchorChoice::TOperation::GoTo: {
      // The anchors of the control's document; those in cells are reached through their table.
      TCustomZVData& root = editor->RVData();
      for (int i = 0; i < root.ItemCount(); ++i) {
        TCustomZVItemInfo* item = root.GetItem(i);
        // Most items may carry no checkpoint, so that is tested before the name. The first item
        // with exactly this name wins.
        if (!item->Checkpoint || item->Checkpoint->Name != aChoice.Name) continue;
        // The index i counts items of the root document, so a cell being edited has to be left
        // before the caret is placed by it.
        if (editor->EditedTable()) editor->EndCellEditing();
        editor->SetCaret(i, root.GetOffsBeforeItem(i));
        editor->Invalidate();
        return false;
      }
      return false;
    }
  }
  return false;
}

// The file is first loaded into a temporary editor and then carried over as a stream. A file that
// can't be loaded therefore leaves the target document untouched.
bool TVlxEditorCommands::InsertDocument(const QString& aFilePath) {
  TCustomZediVeruEdit* editor = Editor();
  TVlxEditor* helper = Helper();
  if (!editor || !helper || !editor->CanChange()) return false;
  TCustomZediVeruEdit* temporary = helper->CreateTemporaryEditor();
  // Destroys the temporary editor on each way out, including the early return for an unreadable
  // file.
  struct TFree {
    TVlxEditor* Helper;
    TCustomZediVeruEdit* Editor;
    ~TFree() { Helper->DestroyTemporaryEditor(Editor); }
  } release{helper, temporary};
  // Folders and missing paths are turned away before the helper tries to load them.
  if (!QFileInfo(aFilePath).isFile() || !helper->InsertFile(temporary, aFilePath)) return false;
  temporary->Format();
  vlx::rtl::TBytesStream stream;
  helper->GetContentAsStream(temporary, &stream);
  // Writing leaves the position at the end of the stream, so it is rewound for InsertStream to
  // read from the start.
  stream.SetPosition(0);
  vlx::rtl::TReadWarnings warnings;
  bool inserted = false;
  {
    TCustomZVData& data = editor->InnermostDocument();
    // A caret number of -1 becomes 0. In an empty document the upper limit is max(0, -1), again 0;
    // ExpandToPara is then skipped, and the step's own range check ignores index 0.
    const int at = std::clamp(editor->CurItemNo(), 0, std::max(0, data.ItemCount() - 1));
    int first = 0, last = 0;
    if (data.ItemCount() > 0) data.ExpandToPara(at, at, first, last);
    // Declared inside the inner block, so the undo group closes after formatting and the change
    // notice but before the function returns.
    TCommandStep step(*editor, data, first, last);
    inserted = helper->InsertStream(editor, &stream, warnings);
    editor->Format();
    editor->Changed();
  }
  return inserted;
}

bool TVlxEditorCommands::InsertPicture(const QString& aFilePath) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange()) return false;
  std::unique_ptr<TZVGraphic> graphic = GlobalGraphicHandler().LoadFromFile(aFilePath);
  if (!graphic) return false;
  TCustomZVData& data = editor->InnermostDocument();
  // Ownership passes from the graphic to the item and then to the editor. The item is built for
  // the innermost document, so a picture inserted while a cell is edited belongs to that cell.
  auto picture = std::make_unique<TZVGraphicItemInfo>(&data, std::move(graphic), TZVVAlign::zvvaBaseline);
  return editor->InsertItem(QString(), std::move(picture));
}

QString TVlxEditorCommands::DocumentFilter() {
  // Descriptions and patterns alternate, separated by bars. Each string holds one such pair, so
  // joining them with another bar keeps the sequence intact.
  return QStringList{
      QStringLiteral("All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt"),
      QStringLiteral("HTML file  (*.html;*.htm)|*.html;*.htm"), QStringLiteral("Text file  (*.txt)|*.txt"),
      QStringLiteral("Word document  (*.doc;*.docx;*.rtf)|*.doc;*.docx;*.rtf"), QStringLiteral("All Files  (*.*)|*.*")}
      .join(QLatin1Char('|'));
}

QString TVlxEditorCommands::PictureFilter() {
  return QStringLiteral(
      "All pictures|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.wmf;*.emf;*.svg|Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|"
      "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif|All Files  (*.*)|*.*");
}

void TVlxEditorCommands::Register(TVlxActionList& aList) {
  for (const TCommandEntry& entry : CommandEntries) {
    TVlxAction& action = aList.Add(QString::fromLatin1(entry.Name), QString::fromLatin1(entry.Caption));
    action.SetImageIndex(ActionImageIndex(action.Name()));
    action.SetGroupIndex(entry.GroupIndex);
    // Points into the static table, so it stays valid for as long as the closures may run.
    const TCommandEntry* e = &entry;
    TVlxAction* self = &action;
    action.SetRule([this, e, self] {
      TCustomZediVeruEdit* editor = Editor();
      // The checked state is refreshed as a side effect of the rule, and without an editor it is
      // cleared. Entries without a Checked function are passed over.
      if (e->Checked) self->SetChecked(editor && e->Checked(*this, *editor));
      return CommandRuleHolds(*this, e->Rule, editor);
    });
    action.SetHandler([this, e] {
      // The editor is fetched again at the time of the click, since it may have changed after the
      // rule last ran. Without one, even a command with the Always rule does nothing.
      if (TCustomZediVeruEdit* editor = Editor()) e->Run(*this, *editor);
    });
  }
}

TVlxEditor* RunEditorHelper() {
  // The cast yields null both without a running session and for a session of another kind, and the
  // caller then gets no helper.
  auto* editing = dynamic_cast<vlx::editing::TVlxEditingSession*>(vlx::data::FindRunDataSession());
  return editing ? editing->VlxEditor : nullptr;
}

}  // namespace vlx::app
