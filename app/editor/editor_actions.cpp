/*
 * Carries out the editor's formatting, list, table and insertion commands and registers them as
 * actions. Register walks a table of entries and gives each action a rule, answered by RuleHolds,
 * and a handler, which runs the entry's function on the editor that is current at that moment.
 * Text and paragraph changes pass through ConvertText and ConvertPara, which lend the editor a
 * conversion handler for one call. Changes written straight into the document are wrapped in a
 * TEditStep, so that they undo as one step. Dialogs supply the values, and the Apply and Insert
 * methods put them into the document.
 */
#include "app/editor/editor_actions.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvmathitem.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "services/options/settings.h"

namespace vlx::app {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;

namespace {

// --- style copies ---

// An equal text style, or a new non-standard copy, changed by aSet.
template <class FSet>
int TextStyleChanged(TZVStyle& aStyle, int aStyleNo, FSet aSet) {
  TFontInfos& styles = aStyle.TextStyles();
  // A number outside the list is handed back as it came, so the conversion leaves that item's
  // style number alone.
  if (aStyleNo < 0 || aStyleNo >= styles.Count()) return aStyleNo;
  TFontInfo copy(nullptr);
  copy.Assign(styles[aStyleNo]);
  aSet(copy);
  // Compared before the search, so a change without effect (bold on bold text) keeps the number
  // and adds no style to the list.
  if (copy.IsEqual(styles[aStyleNo], {})) return aStyleNo;
  copy.SetStandard(false);
  return styles.FindSuchStyleEx(aStyleNo, copy, TZVFontInfoProperties::Full());
}

// The paragraph twin of TextStyleChanged, with the same three outcomes: the old number for an
// index out of range, the old number for a change without effect, otherwise the number
// FindSuchStyleEx gives for the changed copy.
template <class FSet>
int ParaStyleChanged(TZVStyle& aStyle, int aParaNo, FSet aSet) {
  TParaInfos& styles = aStyle.ParaStyles();
  if (aParaNo < 0 || aParaNo >= styles.Count()) return aParaNo;
  TParaInfo copy(nullptr);
  copy.Assign(styles[aParaNo]);
  aSet(copy);
  if (copy.IsEqual(styles[aParaNo], {})) return aParaNo;
  copy.SetStandard(false);
  return styles.FindSuchStyleEx(aParaNo, copy, TZVParaInfoProperties::Full());
}

// The editor's conversion handlers replaced by aText / aPara for one conversion, then put back.
// Whether aSet changes the style of a text item the conversion would touch (the selected ones, else
// the one at the caret); the conversion splits the selected text into items of its own even when
// no style changes.
bool ChangesText(TCustomZediVeruEdit& aEditor, const std::function<void(TFontInfo&)>& aSet) {
  // Tries aSet on scratch copies, so the document and its styles stay as they are. ConvertText
  // runs aSet again for the real conversion, so aSet must do nothing but change its argument and
  // must give the same result for the same style.
  TCustomZVData& data = aEditor.InnermostDocument();
  TFontInfos& styles = aEditor.Style()->TextStyles();
  int si = 0, so = 0, ei = 0, eo = 0;
  // An empty document has no item to look at. Without a selection the loop below covers just the
  // item the normalized selection names.
  if (data.ItemCount() == 0 || !aEditor.GetNormalizedSelection(si, so, ei, eo)) return false;
  const bool selection = aEditor.SelectionExists();
  for (int i = si; i <= ei && i < data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    // Offsets count from 1: in "abc" offset 1 is before "a" and 4 after "c". A selection that
    // starts at 4 or ends at 1 therefore holds no character of the item, and its style must not
    // decide the answer.
    if (!item->IsTextItem()) continue;
    // The selection's ends touch an item only when they hold part of its text.
    if (selection && ((i == si && so > data.GetOffsAfterItem(i) - 1) || (i == ei && eo <= 1))) continue;
    const int no = data.GetActualStyle(item);
    if (no < 0 || no >= styles.Count()) continue;
    TFontInfo copy(nullptr);
    copy.Assign(styles[no]);
    aSet(copy);
    // One item that would change is enough; the conversion itself then works through the whole
    // selection.
    if (!copy.IsEqual(styles[no], {})) return true;
  }
  return false;
}

bool ConvertText(TCustomZediVeruEdit& aEditor, const std::function<void(TFontInfo&)>& aSet) {
  // Style() is tested first because ChangesText uses it without asking again. ChangesText comes
  // last, as it is the costly test and the one that keeps a change without effect from splitting
  // items.
  if (!aEditor.Style() || !aEditor.CanChange() || !ChangesText(aEditor, aSet)) return false;
  auto saved = std::move(aEditor.OnStyleConversion);
  // Puts the editor's own handler back when the function is left, by return or by exception. The
  // handler set below refers to aSet, which lives only as long as this call, so it must not stay
  // in the editor.
  struct TRestore {
    TCustomZediVeruEdit& Editor;
    decltype(saved)& Saved;
    ~TRestore() { Editor.OnStyleConversion = std::move(Saved); }
  } restore{aEditor, saved};
  // The editor calls this with a style number and takes the returned number for the text. The last
  // argument is not used, which is why a plain 0 is passed below.
  aEditor.OnStyleConversion = [&aSet](TCustomZediVeruEdit& anEditor, int aStyleNo, int) {
    return TextStyleChanged(*anEditor.Style(), aStyleNo, aSet);
  };
  // The result is worked out before the destructor of TRestore runs, so the borrowed handler is in
  // place for the whole conversion.
  return aEditor.ApplyStyleConversion(0);
}

// Works like ConvertText but without a check for a change that has no effect, and without asking
// CanChange(): ChangeSelectedParaStyles and ApplyParagraph ask before they call, and the paragraph
// actions carry the rule Editable.
bool ConvertPara(TCustomZediVeruEdit& aEditor, const std::function<void(TParaInfo&)>& aSet) {
  if (!aEditor.Style()) return false;
  auto saved = std::move(aEditor.OnParaStyleConversion);
  // As in ConvertText, the saved handler returns on every way out, since the borrowed one refers
  // to the caller's aSet.
  struct TRestore {
    TCustomZediVeruEdit& Editor;
    decltype(saved)& Saved;
    ~TRestore() { Editor.OnParaStyleConversion = std::move(Saved); }
  } restore{aEditor, saved};
  aEditor.OnParaStyleConversion = [&aSet](TCustomZediVeruEdit& anEditor, int aParaNo, int) {
    return ParaStyleChanged(*anEditor.Style(), aParaNo, aSet);
  };
  return aEditor.ApplyParaStyleConversion(0);
}

// The style at the caret, or null without a style object or with a number outside its list. The
// pointer leads into the editor's own list: read from it at once and do not free it.
const TFontInfo* CurrentTextStyle(TCustomZediVeruEdit& aEditor) {
  TZVStyle* style = aEditor.Style();
  const int no = aEditor.CurTextStyleNo();
  if (!style || no < 0 || no >= style->TextStyles().Count()) return nullptr;
  return &style->TextStyles()[no];
}

// The paragraph counterpart of CurrentTextStyle, null under the same conditions.
const TParaInfo* CurrentParaStyle(TCustomZediVeruEdit& aEditor) {
  TZVStyle* style = aEditor.Style();
  const int no = aEditor.CurParaStyleNo();
  if (!style || no < 0 || no >= style->ParaStyles().Count()) return nullptr;
  return &style->ParaStyles()[no];
}

// --- one undo step around changes the editor's own calls do not record ---

// The paragraphs of the selection (the caret's) in the innermost document.
bool SelectedParagraphs(TCustomZediVeruEdit& aEditor, int& aFirst, int& aLast) {
  // Returns false, with aFirst and aLast not set, for an empty document or when there is no
  // normalized selection. Otherwise the item range is widened to whole paragraphs: a caret in the
  // middle item of a three-item paragraph gives all three.
  TCustomZVData& data = aEditor.InnermostDocument();
  int si = 0, so = 0, ei = 0, eo = 0;
  if (data.ItemCount() == 0 || !aEditor.GetNormalizedSelection(si, so, ei, eo)) return false;
  data.ExpandToPara(si, ei, aFirst, aLast);
  return true;
}

// Opens a step covering items aFirst..aLast of the innermost document; the change made while it
// lives is one step, recorded when it goes (also on an exception).
class TEditStep {
 public:
  // Opens the group first, so that what the two item calls record falls into it. Both item numbers
  // refer to the innermost document at this moment, so the caller must not start or end cell
  // editing between finding the numbers and making the step, unless the items belong to the
  // document that is innermost here.
  TEditStep(TCustomZediVeruEdit& anEditor, int aFirst, int aLast) : FEditor(anEditor) {
    FEditor.BeginUndoGroup(QString());
    TCustomZVData& data = FEditor.InnermostDocument();
    // A number outside the document is passed over, so -1, -1 opens a bare group, as
    // ForSelectedCells does. With aFirst equal to aLast the same item is marked twice.
    for (int i : {aFirst, aLast})
      if (i >= 0 && i < data.ItemCount()) {
        FEditor.BeginItemModify(data, i);
        FEditor.EndItemModify(data, i);
      }
  }
  // Closes the group on every way out. Methods that change the document call Changed() while the
  // step is still alive, so the notification belongs to the same step.
  ~TEditStep() { FEditor.EndUndoGroup(); }
  // A copy would close the same group a second time in its destructor.
  TEditStep(const TEditStep&) = delete;
  TEditStep& operator=(const TEditStep&) = delete;

 private:
  // Not owned; the editor must outlive the step.
  TCustomZediVeruEdit& FEditor;
};

// --- tables ---

struct TTableAtCaret {
  // Owned by the document, so it is good only until a change that may remove the table.
  TZVTableItemInfo* Table = nullptr;
  // The cell edited in place, -1 when a cell selection (or nothing) is the table's.
  int Row = -1, Col = -1;
  // The table's index in the control's own document (RVData), not in the cell being edited.
  int ItemNo = -1;
};

// Finds the table in one of two ways: the one whose cell is being edited, with the cell's row and
// column, or the current item if it is a table, with Row and Col left at -1.
TTableAtCaret TableAtCaret(TCustomZediVeruEdit& aEditor) {
  TTableAtCaret at;
  if (TZVTableItemInfo* edited = aEditor.EditedTable()) {
    at.Table = edited;
    // While a cell is edited, the innermost document is that cell's data; the table looks it up to
    // give its row and column.
    at.Table->GetCellPosition(dynamic_cast<TZVTableCellData*>(&aEditor.InnermostDocument()), at.Row, at.Col);
  } else {
    at.Table = dynamic_cast<TZVTableItemInfo*>(aEditor.GetCurrentItem());
  }
  // The callers address the table by its index in the control's document. One that is not found
  // there is dropped, although Row and Col may still be set, so test Table before Row.
  if (at.Table) at.ItemNo = aEditor.RVData().GetItemNo(at.Table);
  if (at.ItemNo < 0) at.Table = nullptr;
  return at;
}

// Whether the table has cells to work on: a cell selection or the edited cell.
bool HasTableCells(const TTableAtCaret& aAt) {
  // The four bounds are thrown away; only the answer whether there is a selection counts. The
  // order of the arguments is top, left, columns, rows.
  int t = 0, l = 0, c = 0, r = 0;
  return aAt.Table && (aAt.Row >= 0 || aAt.Table->GetNormalizedSelectionBounds(false, t, l, c, r));
}

// Runs a structural change of the table at the caret as one step: cell editing ends first (the
// change may free the edited cell) with the table told which cell it was, and resumes in the
// nearest cell that is left.
bool TableChange(TCustomZediVeruEdit& aEditor, const std::function<void(TZVTableItemInfo&)>& aChange) {
  // Both tests come before the step is opened, so a refused call leaves no empty group in the undo
  // list.
  if (!aEditor.CanChange()) return false;
  TTableAtCaret at = TableAtCaret(aEditor);
  if (!HasTableCells(at)) return false;
  {
    // The inner block ends the step before the function returns. The table is marked by its number
    // before the change, which is valid here even if the change then removes the table.
    TEditStep step(aEditor, at.ItemNo, at.ItemNo);
    TCustomZVData& root = aEditor.RVData();
    // Row is -1 when a cell selection, not an edited cell, is the target; then there is no editing
    // to end and none to resume.
    if (at.Row >= 0) {
      aEditor.EndCellEditing();
      at.Table->EditedRow = at.Row;
      at.Table->EditedCol = at.Col;
    }
    aChange(*at.Table);
    // The change may have deleted the whole table, so the pointer in at.Table must not be used
    // from here on. The item is fetched again by number and checked to be a table.
    auto* table = at.ItemNo < root.ItemCount() ? dynamic_cast<TZVTableItemInfo*>(root.GetItem(at.ItemNo)) : nullptr;
    if (table) {
      // Clears the cell noted above, since it may no longer exist or may hold another cell's
      // content.
      table->EditedRow = table->EditedCol = -1;
      if (at.Row >= 0 && table->RowCount() > 0 && table->ColCount() > 0) {
        int mr = 0, mc = 0;
        // Keeps the caret as near as possible: with the caret in row 4 of a five-row table,
        // deleting that row leaves rows 0 to 3, and min(4, 3) moves it to row 3.
        const int r = std::min(at.Row, table->RowCount() - 1), c = std::min(at.Col, table->ColCount() - 1);
        // The position may now be covered by a merged cell. GetMainCell gives the cell that covers
        // it, and that one is opened for editing.
        if (table->Rows().GetMainCell(r, c, mr, mc)) aEditor.EditCell(at.ItemNo, mr, mc);
      }
    }
    // Reported once for the whole change, also when the table is gone.
    aEditor.Changed();
  }
  return true;
}

// The cells selected in the table at the caret, else the edited one.
template <class F>
bool ForSelectedCells(TCustomZediVeruEdit& aEditor, F aDo) {
  if (!aEditor.CanChange()) return false;
  const TTableAtCaret at = TableAtCaret(aEditor);
  // Starts as the edited cell, one by one. The call below overwrites the four values with a cell
  // selection if there is one; the code counts on them staying as they are when it returns false.
  int top = at.Row, left = at.Col, cols = 1, rows = 1;
  if (!at.Table) return false;
  if (!at.Table->GetNormalizedSelectionBounds(false, top, left, cols, rows) && at.Row < 0) return false;
  // Opened with -1, -1: no item is marked here, the step only groups what the calls on the cells
  // record.
  TEditStep step(aEditor, -1, -1);
  // Positions where Cells gives null have no cell of their own, as under a merged cell, and are
  // skipped, so aDo may use the cell without testing it.
  for (int r = top; r < top + rows; ++r)
    for (int c = left; c < left + cols; ++c)
      if (at.Table->Cells(r, c)) aDo(*at.Table, r, c);
  aEditor.Changed();
  return true;
}

// --- lists ---

int ListStyleFor(TZVStyle& aStyle, const TVlxListFormat& aFormat) {
  // Describes the wanted list as a one-level style and lets FindSuchStyle turn it into a number,
  // so that paragraphs given the same format can share a list.
  TZVListInfo list(nullptr);
  list.OneLevelPreview = true;
  TZVListLevel& level = list.AddLevel();
  level.ListType = aFormat.ListType;
  // The kind rules over the list type: a numbering type asked for as bullets becomes a Unicode
  // bullet, and an empty bullet text becomes U+2022.
  if (aFormat.Kind == TVlxListFormat::TKind::Bullets) {
    if (level.ListType != TZVListType::zvlstBullet && level.ListType != TZVListType::zvlstUnicodeBullet)
      level.ListType = TZVListType::zvlstUnicodeBullet;
    level.FormatString = aFormat.Bullet.isEmpty() ? QString(QChar(0x2022)) : aFormat.Bullet;
    level.FormatStringW = level.FormatString;
  } else {
    // The comparison relies on the numbering types standing in one run of the enumeration from
    // zvlstDecimal to zvlstUpperRoman. A type added outside that run would be turned into decimal
    // here.
    if (level.ListType < TZVListType::zvlstDecimal || level.ListType > TZVListType::zvlstUpperRoman)
      level.ListType = TZVListType::zvlstDecimal;
    // The place holder takes the first counter and the full stop follows it, so a decimal list
    // reads "1.", "2.", "3.".
    level.FormatString = QStringLiteral("%0:s.");
    level.FormatStringW = level.FormatString;
  }
  // The start value and the indent belong to the level, so two lists that differ only in these are
  // described as different styles.
  level.StartFrom = aFormat.StartFrom;
  level.LeftIndent = aFormat.Indent;
  level.FirstIndent = 0;
  level.MarkerIndent = 0;
  return aStyle.ListStyles().FindSuchStyle(list, true);
}

// --- character case ---

// Lower case, upper case, then each word capitalised, by what the selection holds now.
QString NextCase(const QString& aText) {
  // Goes round in three steps: "hello world" to "HELLO WORLD" to "Hello World" and back to "hello
  // world". The second test keeps text without letters, such as "123", which equals both its
  // forms, from being taken as lower case.
  if (aText == aText.toLower() && aText != aText.toUpper()) return aText.toUpper();
  if (aText == aText.toUpper()) {
    QString title = aText.toLower();
    bool start = true;
    for (QChar& c : title) {
      if (start && c.isLetter()) c = c.toUpper();
      // A digit does not start a new word, so "3RD" becomes "3rd" and not "3Rd".
      start = !c.isLetterOrNumber();
    }
    // A single capital such as "A" is its own title form; without this test the command would stay
    // stuck on it. It falls through to lower case instead.
    if (title != aText) return title;
  }
  // Also the way for mixed text: "heLLo" becomes "hello" and the round starts from there.
  return aText.toLower();
}

bool ChangeCase(TCustomZediVeruEdit& aEditor) {
  // The case of a word at the caret is not changed; there has to be a selection.
  if (!aEditor.CanChange() || !aEditor.SelectionExists()) return false;
  TCustomZVData& data = aEditor.InnermostDocument();
  int si = 0, so = 0, ei = 0, eo = 0;
  aEditor.GetNormalizedSelection(si, so, ei, eo);
  // The selected characters of each text item, as offsets into its text.
  struct TPart {
    int Item, From, To;
  };
  // The text is gathered first and changed later, because the next case depends on the whole
  // selection and not on single items.
  std::vector<TPart> parts;
  QString all;
  for (int i = si; i <= ei; ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    if (!item->IsTextItem()) continue;
    // Selection offsets count from 1 and string positions from 0, hence the -1. Offsets 2 to 4 in
    // "hello" become From 1 and To 3, the letters "el".
    const int from = i == si ? so - 1 : 0;
    const int to = i == ei ? eo - 1 : static_cast<int>(item->ItemText.size());
    // An item that the selection only touches at its edge gives no part.
    if (to <= from) continue;
    parts.push_back({i, from, to});
    // Joined without a gap, so a word split over two items by its formatting is still one word:
    // "hel" and "LO" are judged as "helLO" and both go to lower case.
    all += item->ItemText.mid(from, to - from);
  }
  const QString changed = NextCase(all);
  // A case change that alters the length (a sharp s to "SS") is left out: offsets would move.
  if (changed == all || changed.size() != all.size()) return false;
  // Opened only now that a change is certain, so a selection of digits leaves nothing to undo.
  TEditStep step(aEditor, si, ei);
  int at = 0;
  for (const TPart& part : parts) {
    const int length = part.To - part.From;
    // Each part takes back exactly as many characters as it gave, in the same order: parts of 3
    // and 2 characters get positions 0 to 2 and 3 to 4 of the changed text. This holds because the
    // total length was checked above.
    data.GetItem(part.Item)->ItemText.replace(part.From, length, changed.mid(at, length));
    at += length;
  }
  // The offsets read at the start still fit, since no item changed its length, so the same command
  // can be given again at once for the next case.
  aEditor.SetSelection(si, so, ei, eo);
  aEditor.Changed();
  return true;
}

// --- insertions ---

std::unique_ptr<TZVTableItemInfo> NewTable(TCustomZVData& aData, int aRows, int aCols) {
  // Only builds the table with its default look. It belongs to the caller until InsertItem takes
  // it, and aData has to be the document it will be inserted into.
  auto table = std::make_unique<TZVTableItemInfo>(aRows, aCols, &aData);
  table->SetBestWidth(-100);
  table->SetColor(TZVTableColorProperty::zvtcColor, clNone);
  table->SetBorderWidth(1);
  table->SetCellBorderWidth(1);
  table->SetBorderHSpacing(2);
  table->SetBorderVSpacing(2);
  table->SetCellPadding(1);
  table->SetCellHSpacing(2);
  table->SetCellVSpacing(2);
  table->SetBorderStyle(TZVTableBorderStyle::zvtbColor);
  table->SetCellBorderStyle(TZVTableBorderStyle::zvtbColor);
  return table;
}

}  // namespace

// The check for a changeable editor is inside ConvertText; the result is false when no selected
// text would change.
bool ChangeSelectedTextStyles(TCustomZediVeruEdit& anEditor, const std::function<void(TFontInfo&)>& aSet) {
  return ConvertText(anEditor, aSet);
}

// ConvertPara does not ask CanChange(), so it is asked here.
bool ChangeSelectedParaStyles(TCustomZediVeruEdit& anEditor, const std::function<void(TParaInfo&)>& aSet) {
  return anEditor.CanChange() && ConvertPara(anEditor, aSet);
}

// --- the object ---

TVlxEditorActions::TVlxEditorActions(TEditorSource aDefaultEditor) : FDefaultEditor(std::move(aDefaultEditor)) {}

// The source is asked on each call and the pointer is not kept, so the commands follow the user
// from one editor to another. The result is null without a source and when the source has no
// editor.
TCustomZediVeruEdit* TVlxEditorActions::Editor() const { return FDefaultEditor ? FDefaultEditor() : nullptr; }
bool TVlxEditorActions::HasEditor() const { return Editor() != nullptr; }
bool TVlxEditorActions::CanEdit() const {
  TCustomZediVeruEdit* editor = Editor();
  return editor && editor->CanChange();
}

// Gives the defaults of the format when there is no editor or no style at the caret. With a
// selection it still describes a single style, the editor's current one.
TVlxFontFormat TVlxEditorActions::CurrentFont() const {
  TVlxFontFormat format;
  TCustomZediVeruEdit* editor = Editor();
  const TFontInfo* style = editor ? CurrentTextStyle(*editor) : nullptr;
  if (!style) return format;
  format.Name = style->FontName();
  format.SizeDouble = style->SizeDouble();
  format.Bold = style->Style().Contains(TFontStyle::fsBold);
  format.Italic = style->Style().Contains(TFontStyle::fsItalic);
  format.Underline = style->Style().Contains(TFontStyle::fsUnderline);
  format.StrikeOut = style->Style().Contains(TFontStyle::fsStrikeOut);
  format.Script = style->SubSuperScriptType();
  format.Color = style->Color();
  format.BackColor = style->BackColor();
  return format;
}

TVlxParagraphFormat TVlxEditorActions::CurrentParagraph() const {
  TVlxParagraphFormat format;
  TCustomZediVeruEdit* editor = Editor();
  const TParaInfo* style = editor ? CurrentParaStyle(*editor) : nullptr;
  if (!style) return format;
  format.Alignment = style->Alignment();
  format.LeftIndent = style->LeftIndent();
  format.RightIndent = style->RightIndent();
  format.FirstIndent = style->FirstIndent();
  format.SpaceBefore = style->SpaceBefore();
  format.SpaceAfter = style->SpaceAfter();
  // The format holds spacing as a percentage, as ApplyParagraph writes it; spacing of another type
  // is shown as 100.
  format.LineSpacing = style->LineSpacingType() == TZVLineSpacingType::zvlsPercent ? style->LineSpacing() : 100;
  return format;
}

// Returns the default format for a caret outside a list. ToggleList and the checked state of the
// list actions read Kind from this result.
TVlxListFormat TVlxEditorActions::CurrentList() const {
  TVlxListFormat format;
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->Style() || editor->CurItemNo() < 0) return format;
  TCustomZVData& data = editor->InnermostDocument();
  int listNo = -1, level = 0, startFrom = 1;
  bool useStart = false;
  // A negative result means that the paragraph has no list marker.
  if (data.GetListMarkerInfo(editor->CurItemNo(), listNo, level, startFrom, useStart) < 0) return format;
  TZVListInfos& lists = editor->Style()->ListStyles();
  // A list without levels has to be turned away here: the clamp below would otherwise get an upper
  // bound of -1 under a lower bound of 0, which std::clamp does not allow.
  if (listNo < 0 || listNo >= lists.Count() || lists.ListAt(listNo).LevelCount() == 0) return format;
  const TZVListLevel& first = lists.ListAt(listNo).Level(std::clamp(level, 0, lists.ListAt(listNo).LevelCount() - 1));
  // Whatever is not numbered counts as bullets, and only then is the bullet text read. The start
  // value is the one of the list level, not the one the marker itself carries.
  format.Kind = first.HasNumbering() ? TVlxListFormat::TKind::Numbering : TVlxListFormat::TKind::Bullets;
  format.ListType = first.ListType;
  if (format.Kind == TVlxListFormat::TKind::Bullets) format.Bullet = first.FormatString;
  format.StartFrom = first.StartFrom;
  format.Indent = first.LeftIndent;
  return format;
}

// Returns false and leaves aFormat as it was when there is no table at the caret.
bool TVlxEditorActions::CurrentTable(TVlxTableFormat& aFormat) const {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor) return false;
  const TTableAtCaret at = TableAtCaret(*editor);
  if (!at.Table) return false;
  const TZVTableItemInfo& t = *at.Table;
  aFormat.BestWidth = t.BestWidth();
  aFormat.BorderWidth = t.BorderWidth();
  aFormat.CellBorderWidth = t.FCellBorderWidth;
  aFormat.CellPadding = t.CellPadding();
  // Cell spacing is one value in the format: it is read from the horizontal spacing, and
  // ApplyTable writes it to both directions.
  aFormat.CellSpacing = t.FCellHSpacing;
  aFormat.Color = t.GetColor(TZVTableColorProperty::zvtcColor);
  aFormat.HeadingRowCount = t.HeadingRowCount();
  return true;
}

bool TVlxEditorActions::ApplyFont(const TVlxFontFormat& aFormat) {
  TCustomZediVeruEdit* editor = Editor();
  // A format with no field marked valid asks for nothing and is refused.
  if (!editor || !editor->CanChange() || !(aFormat.Valid & TVlxFontFormat::fAll)) return false;
  const TVlxFontFormat f = aFormat;
  return ConvertText(*editor, [f](TFontInfo& s) {
    // An empty name or a size below 1 is ignored even if its field is marked valid, so such input
    // cannot spoil the style.
    if ((f.Valid & TVlxFontFormat::fName) && !f.Name.isEmpty()) s.SetFontName(f.Name);
    if ((f.Valid & TVlxFontFormat::fSize) && f.SizeDouble >= 1) s.SetSizeDouble(f.SizeDouble);
    // Starts from the styles the text already has and changes just the marked ones: applying bold
    // to italic text gives bold italic.
    TFontStyles styles = s.Style();
    auto set = [&](std::uint16_t aField, TFontStyle aStyle, bool aOn) {
      if (f.Valid & aField) styles.Set(aStyle, aOn);
    };
    set(TVlxFontFormat::fBold, TFontStyle::fsBold, f.Bold);
    set(TVlxFontFormat::fItalic, TFontStyle::fsItalic, f.Italic);
    set(TVlxFontFormat::fUnderline, TFontStyle::fsUnderline, f.Underline);
    set(TVlxFontFormat::fStrikeOut, TFontStyle::fsStrikeOut, f.StrikeOut);
    s.SetStyle(styles);
    if (f.Valid & TVlxFontFormat::fScript) s.SetSubSuperScriptType(f.Script);
    if (f.Valid & TVlxFontFormat::fColor) s.SetColor(f.Color);
    if (f.Valid & TVlxFontFormat::fBackColor) s.SetBackColor(f.BackColor);
  });
}

bool TVlxEditorActions::ApplyParagraph(const TVlxParagraphFormat& aFormat) {
  TCustomZediVeruEdit* editor = Editor();
  // As for the font, a format without a valid field is refused before the conversion is started.
  if (!editor || !editor->CanChange() || !(aFormat.Valid & TVlxParagraphFormat::fAll)) return false;
  const TVlxParagraphFormat f = aFormat;
  using P = TVlxParagraphFormat;
  return ConvertPara(*editor, [f](TParaInfo& s) {
    if (f.Valid & P::fAlignment) s.SetAlignment(f.Alignment);
    if (f.Valid & P::fLeftIndent) s.SetLeftIndent(f.LeftIndent);
    if (f.Valid & P::fRightIndent) s.SetRightIndent(f.RightIndent);
    if (f.Valid & P::fFirstIndent) s.SetFirstIndent(f.FirstIndent);
    if (f.Valid & P::fSpaceBefore) s.SetSpaceBefore(f.SpaceBefore);
    if (f.Valid & P::fSpaceAfter) s.SetSpaceAfter(f.SpaceAfter);
    if (f.Valid & P::fLineSpacing) {
      // The type is set along with the value, because the number would mean something else under a
      // spacing type other than percent.
      s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
      s.SetLineSpacing(f.LineSpacing);
    }
  });
}

bool TVlxEditorActions::ApplyList(const TVlxListFormat& aFormat) {
  TCustomZediVeruEdit* editor = Editor();
  int first = 0, last = 0;
  if (!editor || !editor->CanChange() || !editor->Style() || !SelectedParagraphs(*editor, first, last)) return false;
  TCustomZVData& data = editor->InnermostDocument();
  // Kept as a linear start and length, since adding or removing markers shifts the item numbers a
  // normal selection is made of.
  int selStart = 0, selLength = 0;
  editor->GetSelectionLinear(selStart, selLength);
  bool changed = false;
  {
    TEditStep step(*editor, first, last);
    // From here on -1 stands for "take the list away". The list style is looked up once, and the
    // paragraphs of the selection all get the same number.
    const int listNo = aFormat.Kind == TVlxListFormat::TKind::None ? -1 : ListStyleFor(*editor->Style(), aFormat);
    // From the last paragraph to the first, so the indexes before stay valid.
    for (int i = last; i >= first; --i) {
      // Markers stand at the start of a paragraph, so the other items are passed over. The count
      // is read anew each time because removing a marker shortens the document.
      if (i >= data.ItemCount() || !data.IsParaStart(i)) continue;
      int l = -1, level = 0, start = 1;
      bool reset = false;
      const bool hasMarker = data.GetListMarkerInfo(i, l, level, start, reset) >= 0;
      if (listNo < 0) {
        if (!hasMarker) continue;
        data.RemoveListMarker(i);
        changed = true;
      } else {
        // Only the first paragraph restarts the count; the ones after it go on from there. With a
        // start value of 5 and three paragraphs the numbers are 5, 6 and 7.
        const bool restart = i == first && aFormat.StartFrom != 1;
        // A paragraph already in this list is left alone, so applying the same list again reports
        // no change, unless a start value other than 1 asks for a restart.
        if (hasMarker && l == listNo && !restart) continue;
        // The marker goes on level 0 and the paragraph keeps its own style. A negative result
        // means that no marker was set and does not count as a change.
        if (data.SetListMarkerInfo(i, listNo, 0, aFormat.StartFrom, data.GetItem(i)->ParaNo, restart) >= 0)
          changed = true;
      }
    }
    // With nothing changed, the selection is left untouched and no change is reported.
    if (changed) {
      editor->SetSelectionLinear(selStart, selLength);
      editor->Changed();
    }
  }
  return changed;
}

bool TVlxEditorActions::InsertTable(const TVlxTableSize& aSize) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange() || aSize.Rows < 1 || aSize.Columns < 1) return false;
  // A table goes into the control's document only (cells are edited in place one level deep).
  if (editor->EditedTable()) editor->EndCellEditing();
  TCustomZVData& data = editor->RVData();
  // Larger sizes are cut without a message: 5000 by 200 becomes 1000 by 100.
  auto table = NewTable(data, std::min(aSize.Rows, 1000), std::min(aSize.Columns, 100));
  // Ownership moves into InsertItem, so the plain pointer is kept to find the table again
  // afterwards.
  TZVTableItemInfo* raw = table.get();
  if (!editor->InsertItem(QString(), std::move(table))) return false;
  // The index is looked up after the insertion, as it depends on where the caret was and on
  // whether a text was split. The caret then goes into the first cell.
  const int itemNo = data.GetItemNo(raw);
  if (itemNo >= 0) editor->EditCell(itemNo, 0, 0);
  return true;
}

// There are no valid flags here: the whole format is written, so start from what CurrentTable
// gives and change the wanted fields.
bool TVlxEditorActions::ApplyTable(const TVlxTableFormat& aFormat) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange()) return false;
  const TTableAtCaret at = TableAtCaret(*editor);
  if (!at.Table) return false;
  TVlxTableFormat current;
  CurrentTable(current);
  // An unchanged format, such as a dialog closed with OK and no edits, makes no undo step.
  if (current == aFormat) return false;
  TEditStep step(*editor, at.ItemNo, at.ItemNo);
  TZVTableItemInfo& t = *at.Table;
  t.SetBestWidth(aFormat.BestWidth);
  // Negative sizes are taken as 0.
  t.SetBorderWidth(std::max(0, aFormat.BorderWidth));
  t.SetCellBorderWidth(std::max(0, aFormat.CellBorderWidth));
  t.SetCellPadding(std::max(0, aFormat.CellPadding));
  t.SetCellHSpacing(std::max(0, aFormat.CellSpacing));
  t.SetCellVSpacing(std::max(0, aFormat.CellSpacing));
  t.SetColor(TZVTableColorProperty::zvtcColor, aFormat.Color);
  // Limited to the rows the table has: 5 heading rows asked for in a table of 3 give 3.
  t.SetHeadingRowCount(std::clamp(aFormat.HeadingRowCount, 0, t.RowCount()));
  editor->Changed();
  return true;
}

bool TVlxEditorActions::InsertSymbol(const TVlxSymbol& aSymbol) {
  TCustomZediVeruEdit* editor = Editor();
  if (!editor || !editor->CanChange() || aSymbol.Text.isEmpty()) return false;
  // Stays -1 when the symbol names no font, so no style of its own is asked for.
  int styleNo = -1;
  if (!aSymbol.FontName.isEmpty() && editor->Style()) {
    // A negative current number is replaced by style 0 as the base for the copy. If that style
    // already has the font, TextStyleChanged gives the same number back and no style is added.
    const int current = std::max(0, editor->CurTextStyleNo());
    styleNo = TextStyleChanged(*editor->Style(), current, [&](TFontInfo& s) { s.SetFontName(aSymbol.FontName); });
  }
  return editor->InsertTextInStyle(aSymbol.Text, styleNo, QString());
}

bool TVlxEditorActions::ApplyStyleTemplate(int aStyleTemplateId) {
  TCustomZediVeruEdit* editor = Editor();
  // Without an editor the answer is false; otherwise it is the editor's own.
  return editor && editor->ApplyStyleTemplate(aStyleTemplateId);
}

// --- the actions ---

namespace {

using E = TVlxEditorActions;

// Joins the modifier bit and the key code into the one number a shortcut is stored as. Letters are
// given as capitals, whose character codes equal their virtual-key codes.
constexpr std::uint16_t Ctrl(std::uint16_t aKey) { return std::uint16_t(services::scCtrl | aKey); }
constexpr std::uint16_t Shift(std::uint16_t aKey) { return std::uint16_t(services::scShift | aKey); }
// Windows virtual-key codes, for keys that have no letter or digit to write them with.
constexpr std::uint16_t VkF3 = 0x72, VkEqual = 0xBB;

// What an action needs to be enabled. RuleHolds needs a case for each value; one without a case
// leaves its actions disabled for good.
enum class TRule {
  Editor,        // a default editor exists
  Editable,      // ... that accepts changes
  Selection,     // ... with a selection
  EditSelection, // ... that accepts changes, with a selection
  CanUndo,
  CanRedo,
  CanPaste,
  InTable,       // an editable editor with a table at the caret
  TableCells,    // ... and cells of it selected or edited
  CanMerge,      // ... whose selected cells can be merged
};

// One row of the action table. Run and Checked are plain function pointers, so the lambdas in the
// table cannot capture anything and get the actions object and the editor as arguments. A ShortCut
// of 0 means none; GroupIndex is 30 for the alignments, 31 for the line spacings and 0 elsewhere.
struct TActionEntry {
  const char* Name;
  const char* Caption;
  std::uint16_t ShortCut;
  int GroupIndex;
  TRule Rule;
  void (*Run)(E&, TCustomZediVeruEdit&);
  // The checked state by the format at the caret; nullptr for an action that is never checked.
  bool (*Checked)(E&, TCustomZediVeruEdit&) = nullptr;
};

// Judges by the current style alone, so a selection of mixed text is reported by that one style.
bool HasStyle(TCustomZediVeruEdit& aEditor, TFontStyle aStyle) {
  const TFontInfo* s = CurrentTextStyle(aEditor);
  return s && s->Style().Contains(aStyle);
}

void ToggleStyle(E& e, TCustomZediVeruEdit& anEditor, TFontStyle aStyle, std::uint16_t aField) {
  TVlxFontFormat f;
  f.Valid = aField;
  // The current style decides for the whole selection: if it is bold, bold is taken off
  // everywhere, otherwise it is put on everywhere.
  const bool on = !HasStyle(anEditor, aStyle);
  f.Bold = f.Italic = f.Underline = f.StrikeOut = on;
  e.ApplyFont(f);
}

bool HasScript(TCustomZediVeruEdit& aEditor, TZVSubSuperScriptType aType) {
  const TFontInfo* s = CurrentTextStyle(aEditor);
  return s && s->SubSuperScriptType() == aType;
}

void ToggleScript(E& e, TCustomZediVeruEdit& anEditor, TZVSubSuperScriptType aType) {
  TVlxFontFormat f;
  f.Valid = TVlxFontFormat::fScript;
  // Choosing the type that is already set goes back to normal text. Choosing the other one
  // switches straight over, so subscript and superscript never need a step in between.
  f.Script = HasScript(anEditor, aType) ? TZVSubSuperScriptType::zvsssNormal : aType;
  e.ApplyFont(f);
}

void GrowFont(TCustomZediVeruEdit& anEditor, int aHalfPoints) {
  // Sizes are counted in half points: 11 points is 22, and one point more makes 24. Each style
  // starts from its own size, so text of 10 and 12 points becomes 11 and 13. The limits 2 and 3276
  // are 1 and 1638 points.
  ConvertText(anEditor, [aHalfPoints](TFontInfo& s) { s.SetSizeDouble(std::clamp(s.SizeDouble() + aHalfPoints, 2, 3276)); });
}

bool HasAlignment(TCustomZediVeruEdit& aEditor, TZVAlignment anAlignment) {
  const TParaInfo* p = CurrentParaStyle(aEditor);
  return p && p->Alignment() == anAlignment;
}

void Align(TCustomZediVeruEdit& anEditor, TZVAlignment anAlignment) {
  ConvertPara(anEditor, [anAlignment](TParaInfo& s) { s.SetAlignment(anAlignment); });
}

bool HasLineSpacing(TCustomZediVeruEdit& aEditor, int aPercent) {
  const TParaInfo* p = CurrentParaStyle(aEditor);
  // A spacing of another type never matches, even if its number happens to be 100.
  return p && p->LineSpacingType() == TZVLineSpacingType::zvlsPercent && p->LineSpacing() == aPercent;
}

void LineSpacing(TCustomZediVeruEdit& anEditor, int aPercent) {
  ConvertPara(anEditor, [aPercent](TParaInfo& s) {
    s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
    s.SetLineSpacing(aPercent);
  });
}

void Indent(TCustomZediVeruEdit& anEditor, int aStep) {
  ConvertPara(anEditor, [aStep](TParaInfo& s) {
    // The upper bound is the limit or the present indent, whichever is greater. A paragraph
    // already past the limit thus stays where it is on an increase and is not pulled back, while a
    // decrease moves it by the step. Below, the indent stops at 0.
    s.SetLeftIndent(std::clamp(s.LeftIndent() + aStep, 0, std::max<int>(E::kIndentLimit, s.LeftIndent())));
  });
}

bool HasList(E& e, TVlxListFormat::TKind aKind) { return e.CurrentList().Kind == aKind; }

void ToggleList(E& e, TVlxListFormat::TKind aKind) {
  TVlxListFormat f;
  // If the list at the caret is already of this kind, the format keeps its default, which has to
  // be the kind None for ApplyList to take the markers away. From the other kind it switches over
  // directly.
  if (!HasList(e, aKind)) {
    f.Kind = aKind;
    f.ListType = aKind == TVlxListFormat::TKind::Bullets ? TZVListType::zvlstUnicodeBullet : TZVListType::zvlstDecimal;
  }
  e.ApplyList(f);
}

void ChooseColor(E& e, bool aBackground) {
  if (!e.Dialogs()) return;
  const TVlxFontFormat current = e.CurrentFont();
  const auto color = e.Dialogs()->ChooseColor(aBackground ? current.BackColor : current.Color, aBackground);
  // No colour came back from the dialog, so the text stays as it is.
  if (!color) return;
  TVlxFontFormat f;
  f.Valid = aBackground ? TVlxFontFormat::fBackColor : TVlxFontFormat::fColor;
  // Both colours are filled and Valid picks the one that ApplyFont writes.
  f.Color = f.BackColor = *color;
  e.ApplyFont(f);
}

// Page breaks belong to paragraphs of the control's own document, so there is none to work on
// while a table cell is being edited. The break is kept at the first item of a paragraph, and
// aFirst gives that item.
bool PageBreakAt(TCustomZediVeruEdit& anEditor, int& aFirst) {
  if (anEditor.EditedTable() || anEditor.CurItemNo() < 0) return false;
  aFirst = anEditor.RVData().GetFirstParaItem(anEditor.CurItemNo());
  return true;
}

void SetPageBreak(TCustomZediVeruEdit& anEditor, bool aOn) {
  int first = 0;
  // A break already in the wanted state ends the call before an undo step is opened.
  if (!PageBreakAt(anEditor, first) || anEditor.RVData().GetPageBreaksBeforeItems(first) == aOn) return;
  TEditStep step(anEditor, first, first);
  anEditor.RVData().SetPageBreaksBeforeItems(first, aOn);
  anEditor.Changed();
}

// Takes the item over, gives it an empty name and drops the result, as the actions have nothing to
// do after a refused insertion.
void InsertItemOf(TCustomZediVeruEdit& anEditor, std::unique_ptr<TCustomZVItemInfo> anItem) {
  anEditor.InsertItem(QString(), std::move(anItem));
}

void ClearFormat(TCustomZediVeruEdit& anEditor) {
  TZVStyle* style = anEditor.Style();
  // The lambda below copies style 0, so the list must hold at least one style.
  if (!style || style->TextStyles().Count() == 0) return;
  // Every selected text item takes the first text style, kept in its paragraph's template.
  ConvertText(anEditor, [style](TFontInfo& s) {
    // Read before Assign, which overwrites it with the value of the first style.
    const TZVStyleTemplateId para = s.ParaStyleTemplateId();
    s.Assign(style->TextStyles()[0]);
    s.SetParaStyleTemplateId(para);
  });
}

// With aOnly the four flags become the cell's borders as they stand. Otherwise they are added to
// the visible ones: a cell with a left border that gets the top border shows both. The
// single-border actions therefore only switch borders on; "No Border" takes them off.
void CellBorders(TCustomZediVeruEdit& anEditor, bool aLeft, bool aTop, bool aRight, bool aBottom, bool aOnly) {
  ForSelectedCells(anEditor, [&](TZVTableItemInfo& t, int r, int c) {
    const TZVBooleanRect& v = t.Cells(r, c)->VisibleBorders();
    if (aOnly)
      t.SetCellVisibleBorders(aLeft, aTop, aRight, aBottom, r, c);
    else
      t.SetCellVisibleBorders(v.Left() || aLeft, v.Top() || aTop, v.Right() || aRight, v.Bottom() || aBottom, r, c);
  });
}

void CellVAlign(TCustomZediVeruEdit& anEditor, TZVCellVAlign anAlign) {
  ForSelectedCells(anEditor, [&](TZVTableItemInfo& t, int r, int c) { t.SetCellVAlign(anAlign, r, c); });
}

void SelectInTable(TCustomZediVeruEdit& anEditor, bool aRows, bool aCols) {
  TTableAtCaret at = TableAtCaret(anEditor);
  if (!at.Table) return;
  // Read before cell editing ends and the table is selected below, as both would disturb the
  // selection and the edited cell that the bounds come from.
  int top = at.Row, left = at.Col, cols = 1, rows = 1;
  if (!at.Table->GetNormalizedSelectionBounds(false, top, left, cols, rows) && at.Row < 0) {
    // With neither a cell selection nor an edited cell, the work starts from the first cell.
    top = left = 0;
  }
  if (anEditor.EditedTable()) anEditor.EndCellEditing();
  // The table has to be the selected item of the document before a cell selection inside it is
  // made.
  anEditor.SelectItem(at.ItemNo);
  TZVTableItemInfo& t = *at.Table;
  // The last two arguments of Select count the rows and columns beyond the first cell. A table of
  // 3 rows and 4 columns is selected whole with 2 and 3, and a single cell with 0 and 0.
  if (aRows && aCols)
    t.Select(0, 0, t.RowCount() - 1, t.ColCount() - 1);
  else if (aRows)
    t.SelectRows(top, rows);
  else if (aCols)
    t.SelectCols(left, cols);
  else
    t.Select(top, left, 0, 0);
  anEditor.Invalidate();
}

void DeleteTable(TCustomZediVeruEdit& anEditor) {
  const TTableAtCaret at = TableAtCaret(anEditor);
  if (!at.Table) return;
  // Cell editing ends first, so that the selection and the deletion work on the document that
  // holds the table and not on the text of the cell.
  if (anEditor.EditedTable()) anEditor.EndCellEditing();
  anEditor.SelectItem(at.ItemNo);
  anEditor.DeleteSelection();
}

void SplitCells(TZVTableItemInfo& t) {
  // Run by TableChange after cell editing has ended. Bounds of one by one lead to one of two
  // cases, told apart by the cell's spans; larger bounds have the merged cells among them
  // unmerged.
  int top = 0, left = 0, cols = 0, rows = 0;
  if (!t.GetNormalizedSelectionBounds(true, top, left, cols, rows)) return;
  const TZVTableCellData* cell = t.Cells(top, left);
  // A merged cell is split back into its cells, a plain one into two columns.
  if (cols == 1 && rows == 1 && cell && (cell->ColSpan > 1 || cell->RowSpan > 1))
    t.UnmergeCells(top, left, cell->ColSpan, cell->RowSpan, true, true);
  else if (cols > 1 || rows > 1)
    t.UnmergeSelectedCells(true, true);
  else
    t.SplitSelectedCellsVertically(2);
}

using K = TVlxListFormat::TKind;
using F = TVlxFontFormat;

// In the order the general module lists them.
const TActionEntry EditorActionEntries[] = {
    {"zvActionCut", "Cu&t", 0, 0, TRule::EditSelection, [](E&, TCustomZediVeruEdit& d) { d.Cut(); }},
    {"zvActionCopy", "&Copy", 0, 0, TRule::Selection, [](E&, TCustomZediVeruEdit& d) { d.Copy(); }},
    {"zvActionPaste", "&Paste", 0, 0, TRule::CanPaste, [](E&, TCustomZediVeruEdit& d) { d.Paste(); }},
    {"actnUndo", "Undo", Ctrl('Z'), 0, TRule::CanUndo, [](E&, TCustomZediVeruEdit& d) { d.Undo(); }},
    {"actnRedo", "Redo", Ctrl('Y'), 0, TRule::CanRedo, [](E&, TCustomZediVeruEdit& d) { d.Redo(); }},
    {"actnSelectAll", "Select All", Ctrl('A'), 0, TRule::Editor, [](E&, TCustomZediVeruEdit& d) { d.SelectAll(); }},
    {"zvActionFontEx", "&Font...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) {
       // Without a dialog provider the command does nothing; this holds for the other dialog
       // commands too.
       if (!e.Dialogs()) return;
       // The dialog opens with the format at the caret. A cancelled one gives no value, and
       // nothing is applied.
       if (auto f = e.Dialogs()->EditFont(e.CurrentFont())) e.ApplyFont(*f);
     }},
    {"zvActionFontBold", "&Bold", Ctrl('B'), 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleStyle(e, d, TFontStyle::fsBold, F::fBold); },
     [](E&, TCustomZediVeruEdit& d) { return HasStyle(d, TFontStyle::fsBold); }},
    {"zvActionFontItalic", "&Italic", Ctrl('I'), 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleStyle(e, d, TFontStyle::fsItalic, F::fItalic); },
     [](E&, TCustomZediVeruEdit& d) { return HasStyle(d, TFontStyle::fsItalic); }},
    {"zvActionFontUnderline", "&Underline", Ctrl('U'), 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleStyle(e, d, TFontStyle::fsUnderline, F::fUnderline); },
     [](E&, TCustomZediVeruEdit& d) { return HasStyle(d, TFontStyle::fsUnderline); }},
    {"zvActionFontStrikeout", "&Strikeout", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleStyle(e, d, TFontStyle::fsStrikeOut, F::fStrikeOut); },
     [](E&, TCustomZediVeruEdit& d) { return HasStyle(d, TFontStyle::fsStrikeOut); }},
    {"zvActionSubscript", "Subs&cript", Ctrl(VkEqual), 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleScript(e, d, TZVSubSuperScriptType::zvsssSubscript); },
     [](E&, TCustomZediVeruEdit& d) { return HasScript(d, TZVSubSuperScriptType::zvsssSubscript); }},
    {"zvActionSuperscript", "Su&perscript", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) { ToggleScript(e, d, TZVSubSuperScriptType::zvsssSuperScript); },
     [](E&, TCustomZediVeruEdit& d) { return HasScript(d, TZVSubSuperScriptType::zvsssSuperScript); }},
    {"zvActionFontGrowOnePoint", "Grow Font by One Point", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { GrowFont(d, 2); }},
    {"zvActionFontShrinkOnePoint", "Shrink Font by One Point", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { GrowFont(d, -2); }},
    {"zvActionTextColorStandard", "Text &Color...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) { ChooseColor(e, false); }},
    {"zvActionFontHighlightStandard", "Text &Background Color...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) { ChooseColor(e, true); }},
    {"zvActionClearFormat", "&Clear Format", 0, 0, TRule::Editable, [](E&, TCustomZediVeruEdit& d) { ClearFormat(d); }},
    {"zvActionChangeCase", "Change Cas&e", Shift(VkF3), 0, TRule::EditSelection,
     [](E&, TCustomZediVeruEdit& d) { ChangeCase(d); }},
    {"zvActionParagraph", "&Paragraph...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) {
       if (!e.Dialogs()) return;
       // As with the font, an empty result leaves the paragraphs alone.
       if (auto p = e.Dialogs()->EditParagraph(e.CurrentParagraph())) e.ApplyParagraph(*p);
     }},
    {"zvActionAlignLeft", "Align &Left", 0, 30, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Align(d, TZVAlignment::zvaLeft); },
     [](E&, TCustomZediVeruEdit& d) { return HasAlignment(d, TZVAlignment::zvaLeft); }},
    {"zvActionAlignCenter", "&Center", 0, 30, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Align(d, TZVAlignment::zvaCenter); },
     [](E&, TCustomZediVeruEdit& d) { return HasAlignment(d, TZVAlignment::zvaCenter); }},
    {"zvActionAlignRight", "Align &Right", 0, 30, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Align(d, TZVAlignment::zvaRight); },
     [](E&, TCustomZediVeruEdit& d) { return HasAlignment(d, TZVAlignment::zvaRight); }},
    {"zvActionAlignJustify", "&Justify", 0, 30, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Align(d, TZVAlignment::zvaJustify); },
     [](E&, TCustomZediVeruEdit& d) { return HasAlignment(d, TZVAlignment::zvaJustify); }},
    {"zvActionIndentInc", "&Increase Indent", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Indent(d, E::kIndentStep); }},
    {"zvActionIndentDec", "&Decrease Indent", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { Indent(d, -E::kIndentStep); }},
    {"zvActionLineSpacing100", "Single Line Spacing", 0, 31, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { LineSpacing(d, 100); },
     [](E&, TCustomZediVeruEdit& d) { return HasLineSpacing(d, 100); }},
    {"zvActionLineSpacing150", "1.5 Line Spacing", 0, 31, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { LineSpacing(d, 150); },
     [](E&, TCustomZediVeruEdit& d) { return HasLineSpacing(d, 150); }},
    {"zvActionLineSpacing200", "Double Line Spacing", 0, 31, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { LineSpacing(d, 200); },
     [](E&, TCustomZediVeruEdit& d) { return HasLineSpacing(d, 200); }},
    {"zvActionParaBullets", "&Bullets", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) { ToggleList(e, K::Bullets); },
     [](E& e, TCustomZediVeruEdit&) { return HasList(e, K::Bullets); }},
    {"zvActionParaNumbering", "&Numbering", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) { ToggleList(e, K::Numbering); },
     [](E& e, TCustomZediVeruEdit&) { return HasList(e, K::Numbering); }},
    {"zvActionParaList", "Bullets and &Numbering...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) {
       if (!e.Dialogs()) return;
       // The dialog may also return the kind None, which makes ApplyList remove the markers.
       if (auto l = e.Dialogs()->EditList(e.CurrentList())) e.ApplyList(*l);
     }},
    {"zvActionInsertTable", "Insert &Table...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) {
       if (!e.Dialogs()) return;
       // The dialog starts from the default size, not from the last one used; InsertTable then
       // checks and limits what comes back.
       if (auto s = e.Dialogs()->InsertTable(TVlxTableSize{})) e.InsertTable(*s);
     }},
    {"zvActionInsertSymbol", "&Symbol...", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit&) {
       if (!e.Dialogs()) return;
       // The font at the caret is handed over as the one to start with.
       if (auto s = e.Dialogs()->ChooseSymbol(e.CurrentFont().Name)) e.InsertSymbol(*s);
     }},
    {"zvActionInsertHLine", "&Line", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) {
       TCustomZVData& data = d.InnermostDocument();
       // Built for the innermost document, so the line goes into the cell when one is being
       // edited.
       InsertItemOf(d, std::make_unique<TZVBreakItemInfo>(&data));
     }},
    {"zvActionInsertPageBreak", "&Page Break", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { SetPageBreak(d, true); }},
    {"zvActionRemovePageBreak", "&Remove Page Break", 0, 0, TRule::Editable,
     [](E&, TCustomZediVeruEdit& d) { SetPageBreak(d, false); }},
    {"zvActionInsertEquation", "&Equation", 0, 0, TRule::Editable,
     [](E& e, TCustomZediVeruEdit& d) {
       // The initial equation is what gets inserted when no equation dialog is set; otherwise it
       // is the text the dialog opens with.
       QString expression = E::InitialEquation();
       if (e.EquationDialog()) {
         const std::optional<QString> chosen = e.EquationDialog()(expression);
         // A cancelled dialog and a text of blanks are treated alike: no item is created.
         if (!chosen || chosen->trimmed().isEmpty()) return;
         expression = chosen->trimmed();
       }
       TCustomZVData& data = d.InnermostDocument();
       auto math = std::make_unique<TZVMathItemInfo>(&data);
       math->SetText(expression);
       InsertItemOf(d, std::move(math));
     }},
    {"zvActionTableInsertRowsAbove", "Insert Rows &Above", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.InsertRowsAbove(1); }); }},
    {"zvActionTableInsertRowsBelow", "Insert Rows &Below", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) {
       // As many rows as are selected (several at once).
       TableChange(d, [](TZVTableItemInfo& t) {
         // rows starts at 1 for the case that no bounds are found. With three rows selected, three
         // new ones are added.
         int top = 0, left = 0, cols = 0, rows = 1;
         t.GetNormalizedSelectionBounds(true, top, left, cols, rows);
         t.InsertRowsBelow(std::max(1, rows));
       });
     }},
    {"zvActionTableInsertColLeft", "Insert Column &Left", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.InsertColsLeft(1); }); }},
    {"zvActionTableInsertColRight", "Insert Column &Right", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.InsertColsRight(1); }); }},
    {"zvActionTableDeleteRows", "Delete R&ows", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.DeleteSelectedRows(); }); }},
    {"zvActionTableDeleteCols", "Delete &Columns", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.DeleteSelectedCols(); }); }},
    {"zvActionTableDeleteTable", "Delete &Table", 0, 0, TRule::InTable,
     [](E&, TCustomZediVeruEdit& d) { DeleteTable(d); }},
    {"zvActionTableMergeCells", "&Merge Cells", 0, 0, TRule::CanMerge,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, [](TZVTableItemInfo& t) { t.MergeSelectedCells(true); }); }},
    {"zvActionTableSplitCells", "&Split Cells", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { TableChange(d, SplitCells); }},
    {"zvActionTableSelectTable", "Select &Table", 0, 0, TRule::InTable,
     [](E&, TCustomZediVeruEdit& d) { SelectInTable(d, true, true); }},
    {"zvActionTableSelectRows", "Select &Rows", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { SelectInTable(d, true, false); }},
    {"zvActionTableSelectCols", "Select &Columns", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { SelectInTable(d, false, true); }},
    {"zvActionTableSelectCell", "Select C&ell", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { SelectInTable(d, false, false); }},
    {"zvActionTableCellLeftBorder", "Left Border", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, true, false, false, false, false); }},
    {"zvActionTableCellRightBorder", "Right Border", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, false, false, true, false, false); }},
    {"zvActionTableCellTopBorder", "Top Border", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, false, true, false, false, false); }},
    {"zvActionTableCellBottomBorder", "Bottom Border", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, false, false, false, true, false); }},
    {"zvActionTableCellAllBorders", "All Borders", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, true, true, true, true, true); }},
    {"zvActionTableCellNoBorders", "No Border", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellBorders(d, false, false, false, false, true); }},
    {"zvActionTableCellVAlignTop", "Align Top", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellVAlign(d, TZVCellVAlign::zvcTop); }},
    {"zvActionTableCellVAlignMiddle", "Align Middle", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellVAlign(d, TZVCellVAlign::zvcMiddle); }},
    {"zvActionTableCellVAlignBottom", "Align Bottom", 0, 0, TRule::TableCells,
     [](E&, TCustomZediVeruEdit& d) { CellVAlign(d, TZVCellVAlign::zvcBottom); }},
    {"zvActionTableProperties", "Table &Properties...", 0, 0, TRule::InTable,
     [](E& e, TCustomZediVeruEdit&) {
       TVlxTableFormat current;
       // The dialogs are asked for first, then CurrentTable fills the format, so the dialog never
       // opens without a table at the caret.
       if (!e.Dialogs() || !e.CurrentTable(current)) return;
       if (auto t = e.Dialogs()->EditTable(current)) e.ApplyTable(*t);
     }},
};

// Answers for the moment of the call and stores nothing. Without an editor each rule fails, so the
// cases below may use the pointer freely.
bool RuleHolds(const TActionEntry& anEntry, TCustomZediVeruEdit* anEditor) {
  if (!anEditor) return false;
  switch (anEntry.Rule) {
    case TRule::Editor: return true;
    case TRule::Editable: return anEditor->CanChange();
    case TRule::Selection: return anEditor->SelectionExists();
    case TRule::EditSelection: return anEditor->CanChange() && anEditor->SelectionExists();
    case TRule::CanUndo: return anEditor->CanUndo();
    case TRule::CanRedo: return anEditor->CanRedo();
    case TRule::CanPaste: return anEditor->CanChange() && anEditor->CanPaste();
    // A table that is merely the current item is enough here, while TableCells also wants a cell
    // selection or an edited cell.
    case TRule::InTable: return anEditor->CanChange() && TableAtCaret(*anEditor).Table;
    case TRule::TableCells: return anEditor->CanChange() && HasTableCells(TableAtCaret(*anEditor));
    case TRule::CanMerge: {
      const TTableAtCaret at = TableAtCaret(*anEditor);
      return anEditor->CanChange() && at.Table && at.Table->CanMergeSelectedCells(true);
    }
  }
  // Reached only by a value that has no case above.
  return false;
}

}  // namespace

void TVlxEditorActions::Register(TVlxActionList& aList) {
  // Taken by reference, since the address of the entry is kept in the lambdas below. The table is
  // a constant of the whole program, so that address stays good; a copy in the loop would not.
  for (const TActionEntry& entry : EditorActionEntries) {
    TVlxAction& action = aList.Add(QString::fromLatin1(entry.Name), QString::fromLatin1(entry.Caption));
    // An entry with 0 keeps whatever shortcut a new action has.
    if (entry.ShortCut) action.SetShortCut(entry.ShortCut);
    action.SetImageIndex(ActionImageIndex(action.Name()));
    action.SetGroupIndex(entry.GroupIndex);
    const TActionEntry* e = &entry;
    TVlxAction* self = &action;
    // The rule and the handler keep this and the action's address. The object must therefore
    // outlive the actions, and the list must not move an action in memory once it is added.
    action.SetRule([this, e, self] {
      TCustomZediVeruEdit* editor = Editor();
      const bool enabled = RuleHolds(*e, editor);
      // The checked state is refreshed along with the enabled one and does not depend on it: in an
      // editor that cannot be changed, Bold is disabled but still shows whether the text is bold.
      // Without an editor it is unchecked.
      if (e->Checked) self->SetChecked(editor && e->Checked(*this, *editor));
      return enabled;
    });
    action.SetHandler([this, e] {
      // The editor is asked for again, because it may have changed or gone since the rule was last
      // worked out.
      if (TCustomZediVeruEdit* editor = Editor()) e->Run(*this, *editor);
    });
  }
}

}  // namespace vlx::app
