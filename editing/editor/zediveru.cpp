/*
 * Implements the text control in two layers: a viewer that holds the document, its style sheet and
 * one selection, and an editor that changes the document with undo. The selection's end doubles as
 * the caret, and its numbers count in the innermost document, which is the root or the table cell
 * being edited. New items go in by a fixed order: delete the selection, split the item at the
 * caret, insert, then repair the paragraphs and normalise. Item numbers can move at each of these
 * steps, so positions are read again or tracked.
 */
#include "editing/editor/zediveru.h"

#include <algorithm>

#include "document/formats/registry.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/editor/zediveru_undo.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// The word delimiters a control starts with.
const QString kDefaultDelimiters = QStringLiteral(" .;,:(){}\"/\\<>!?[]\u2013\u2014");

// Offsets are caret places inside an item. In a text item they count from 1, so abc has 1 before a
// and 4 after c, while other items have 0 before and 1 after.
int BeforeOffs(TCustomZVData& aData, int aItemNo) { return aData.GetOffsBeforeItem(aItemNo); }
int AfterOffs(TCustomZVData& aData, int aItemNo) { return aData.GetOffsAfterItem(aItemNo); }

// Position a precedes position b.
bool PositionBefore(int aItemA, int aOffsA, int aItemB, int aOffsB) {
  return aItemA < aItemB || (aItemA == aItemB && aOffsA < aOffsB);
}

}  // namespace

// --- the viewer ---

TCustomZediVeru::TCustomZediVeru(TZVStyle* aStyle) {
  // A sheet passed in is borrowed and must outlive the control; without one the control makes and
  // owns a sheet. Clear later compares the two pointers to tell which case holds.
  if (!aStyle) {
    FOwnStyle = std::make_unique<TZVStyle>();
    aStyle = FOwnStyle.get();
  }
  FStyle = aStyle;
  FData = std::make_unique<TZVRootData>(FStyle);
  if (RootProperties().Delimiters.isEmpty()) RootProperties().Delimiters = kDefaultDelimiters;
  FSelData = FData.get();
}

TCustomZediVeru::~TCustomZediVeru() {
  FSelData = nullptr;
  FTable = nullptr;
  FData.reset();
}

void TCustomZediVeru::SetStyle(TZVStyle* aStyle) {
  FStyle = aStyle ? aStyle : FOwnStyle.get();
  FData->SetZVStyle(FStyle);
}

void TCustomZediVeru::Clear() {
  // Cell editing ends first because FTable and FSelData point into the content that the next line
  // clears.
  EndCellEditing();
  FData->Clear();
  // An own sheet keeps no list styles of the cleared content: each body saved after a clear would
  // carry every list the control ever held.
  if (FStyle == FOwnStyle.get()) FData->DeleteUnusedStyles(false, false, true);
  Deselect();
}

void TCustomZediVeru::Format() {
  FData->NormalizeDocument(0, true);
  // Normalising can change the items, so the stored selection is brought back into range.
  ClampSelection();
}

bool TCustomZediVeru::KeyDown(int& aKey, std::uint16_t aShift) {
  if (OnKeyDown) OnKeyDown(*this, aKey, aShift);
  return aKey != 0;
}

bool TCustomZediVeru::KeyPress(QChar& aKey, std::uint16_t aShift) {
  if (OnKeyPress) OnKeyPress(*this, aKey, aShift);
  return !aKey.isNull();
}

TCustomZVData& TCustomZediVeru::InnermostDocument() { return FSelData ? *FSelData : *FData; }

// The end of the stored selection serves as the caret, so one made backwards has its end before
// its start.
int TCustomZediVeru::CurItemNo() { return FEndItemNo; }
int TCustomZediVeru::CurOffset() { return FEndOffs; }

bool TCustomZediVeru::GetSelectionBounds(TCustomZVData& aData, int& aStartItemNo, int& aStartOffs, int& aEndItemNo,
                                         int& aEndOffs) {
  if (&aData != &InnermostDocument() || !SelectionExists()) return false;
  return GetNormalizedSelection(aStartItemNo, aStartOffs, aEndItemNo, aEndOffs);
}

void TCustomZediVeru::SetSelectionBounds(TCustomZVData& aData, int aStartItemNo, int aStartOffs, int aEndItemNo,
                                         int aEndOffs) {
  if (&aData != &InnermostDocument()) {
    // The control's own document, or a cell of one of its tables (nested ones too): that cell is
    // edited in place, under the table of the control's document that holds it.
    TZVTableItemInfo* topTable = nullptr;
    if (&aData != FData.get()) {
      TCustomZVData* data = &aData;
      // Climbs from the cell to the root document through each cell's table and parent. For a cell
      // of a table nested in another table's cell, the loop runs twice and topTable ends as the
      // outer table, which is the one FTable must name. Each way out on failure comes before a
      // member is changed, so a refused document leaves the selection alone.
      while (data && data != FData.get()) {
        auto* cell = dynamic_cast<TZVTableCellData*>(data);
        TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
        TCustomZVData* parent = cell ? cell->GetParentData() : nullptr;
        if (!table || !parent || parent->GetItemNo(table) < 0) return;  // a document this control does not edit
        topTable = table;
        data = parent;
      }
      if (data != FData.get()) return;
    }
    // For the root document itself topTable is still null, which ends cell editing without moving
    // the caret behind the table.
    FTable = topTable;
    FSelData = &aData;
  }
  SetSelection(aStartItemNo, aStartOffs, aEndItemNo, aEndOffs);
}

void TCustomZediVeru::SetSelection(int aStartItemNo, int aStartOffs, int aEndItemNo, int aEndOffs) {
  // The ends are stored as given, without sorting. ClampSelection then brings them into the range
  // of the innermost document, so FSelData must be set before this call.
  FStartItemNo = aStartItemNo;
  FStartOffs = aStartOffs;
  FEndItemNo = aEndItemNo;
  FEndOffs = aEndOffs;
  ClampSelection();
  Invalidate();
}

void TCustomZediVeru::ClampSelection() {
  TCustomZVData& data = InnermostDocument();
  const int count = data.ItemCount();
  // An empty document has no item to stand on: item -1 with offset 0 marks that there is no caret,
  // which GetNormalizedSelection and GetCurrentItem test for.
  if (count == 0) {
    FStartItemNo = FEndItemNo = -1;
    FStartOffs = FEndOffs = 0;
    return;
  }
  auto clamp = [&](int& aItem, int& aOffs) {
    if (aItem < 0 || aItem >= count) {
      aItem = std::clamp(aItem, 0, count - 1);
      aOffs = aItem == count - 1 && FEndItemNo >= count ? AfterOffs(data, aItem) : BeforeOffs(data, aItem);
    }
    aOffs = std::clamp(aOffs, BeforeOffs(data, aItem), AfterOffs(data, aItem));
  };
  if (FEndItemNo < 0) FEndItemNo = FStartItemNo;
  if (FStartItemNo < 0) FStartItemNo = FEndItemNo;
  if (FEndItemNo < 0) FStartItemNo = FEndItemNo = 0;
  clamp(FStartItemNo, FStartOffs);
  clamp(FEndItemNo, FEndOffs);
}

// Gives the two ends in document order. A caret without a selection answers true with both ends
// equal, so callers also use this to read the caret; false means there is no caret item and the
// outputs are not set.
bool TCustomZediVeru::GetNormalizedSelection(int& aStartItemNo, int& aStartOffs, int& aEndItemNo, int& aEndOffs) const {
  if (FEndItemNo < 0) return false;
  if (PositionBefore(FEndItemNo, FEndOffs, FStartItemNo, FStartOffs)) {
    aStartItemNo = FEndItemNo;
    aStartOffs = FEndOffs;
    aEndItemNo = FStartItemNo;
    aEndOffs = FStartOffs;
  } else {
    aStartItemNo = FStartItemNo;
    aStartOffs = FStartOffs;
    aEndItemNo = FEndItemNo;
    aEndOffs = FEndOffs;
  }
  return true;
}

bool TCustomZediVeru::SelectionExists() const {
  if (FEndItemNo < 0 || FStartItemNo < 0) return false;
  if (FStartItemNo == FEndItemNo) return FStartOffs != FEndOffs;
  // After one item and before the next is the same place.
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  TCustomZVData& data = *FSelData;
  // With items ab and cd in one paragraph, item 0 offset 3 to item 1 offset 1 holds nothing. If cd
  // starts a new paragraph, the same two positions hold the break, and the selection exists.
  return !(ei == si + 1 && so == AfterOffs(data, si) && eo == BeforeOffs(data, ei) && data.GetItem(ei)->SameAsPrev());
}

void TCustomZediVeru::Deselect() {
  FStartItemNo = FEndItemNo;
  FStartOffs = FEndOffs;
  ClampSelection();
}

void TCustomZediVeru::SelectItem(int aItemNo) {
  TCustomZVData& data = InnermostDocument();
  if (aItemNo < 0 || aItemNo >= data.ItemCount()) return;
  SetSelection(aItemNo, BeforeOffs(data, aItemNo), aItemNo, AfterOffs(data, aItemNo));
}

void TCustomZediVeru::SelectAll() {
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) return;
  SetSelection(0, BeforeOffs(data, 0), data.ItemCount() - 1, AfterOffs(data, data.ItemCount() - 1));
}

QString TCustomZediVeru::GetSelText() {
  int si, so, ei, eo;
  if (!SelectionExists() || !GetNormalizedSelection(si, so, ei, eo)) return QString();
  TCustomZVData& data = InnermostDocument();
  QString result;
  for (int i = si; i <= ei; ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    if (i > si && !item->SameAsPrev()) result += QStringLiteral("\r\n");
    if (item->IsTextItem()) {
      // Turns caret offsets into string indexes: in abcd, offsets 2 to 4 give 1 to 3 and so bc.
      // Text items between the two ends are taken whole.
      const int from = i == si ? so - 1 : 0;
      const int to = i == ei ? eo - 1 : static_cast<int>(item->ItemText.size());
      if (to > from) result += item->ItemText.mid(from, to - from);
    } else {
      // An item that is not text counts only when the selection covers both its sides; between the
      // two end items that holds without looking at offsets. A tab gives a tab character, the
      // others one space.
      const bool whole = (i != si || so == 0) && (i != ei || eo == 1);
      if (whole) result += item->StyleNo == zvsTab ? QStringLiteral("\t") : QStringLiteral(" ");
    }
  }
  return result;
}

TCustomZVItemInfo* TCustomZediVeru::GetCurrentItem() {
  TCustomZVData& data = InnermostDocument();
  if (FEndItemNo < 0 || FEndItemNo >= data.ItemCount()) return nullptr;
  return data.GetItem(FEndItemNo);
}

int TCustomZediVeru::CurTextStyleNo() {
  TCustomZVItemInfo* item = GetCurrentItem();
  if (item && item->IsTextItem()) return InnermostDocument().GetActualStyle(item);
  return 0;
}

int TCustomZediVeru::CurParaStyleNo() {
  TCustomZVItemInfo* item = GetCurrentItem();
  return item ? item->ParaNo : 0;
}

bool TCustomZediVeru::EditCell(int aItemNo, int aRow, int aCol) {
  if (aItemNo < 0 || aItemNo >= FData->ItemCount()) return false;
  auto* table = dynamic_cast<TZVTableItemInfo*>(FData->GetItem(aItemNo));
  if (!table || aRow < 0 || aCol < 0 || aRow >= table->RowCount() || aCol >= table->ColCount()) return false;
  TZVTableCellData* cell = table->Cells(aRow, aCol);
  if (!cell) return false;
  // FSelData must name the cell before SetSelection runs, since the clamping there works on the
  // innermost document. An empty cell ends with item -1 and gets no caret.
  FTable = table;
  FSelData = cell;
  SetSelection(0, 0, 0, 0);
  if (cell->ItemCount() > 0) SetCaret(0, BeforeOffs(*cell, 0));
  return true;
}

void TCustomZediVeru::EndCellEditing() {
  if (!FTable) return;
  // A table that is no longer in the document gives a negative number, and the selection is then
  // only brought into range. FTable and FSelData are reset before SetCaret so that the position
  // counts in the root document.
  const int itemNo = FData->GetItemNo(FTable);
  FTable = nullptr;
  FSelData = FData.get();
  // The caret goes after the table in the control's document.
  if (itemNo >= 0) SetCaret(itemNo, 1);
  else ClampSelection();
}

int TCustomZediVeru::GetCaretLinearPos(int aBreakLen) { return TCustomZVData::GetCaretLinearPos(*this, aBreakLen); }

void TCustomZediVeru::SetCaretLinearPos(int aLinearPos, int aBreakLen) {
  TCustomZVData::SetCaretLinearPos(*this, aLinearPos, aBreakLen);
}

void TCustomZediVeru::GetSelectionLinear(int& aSelStart, int& aSelLength, int aBreakLen) {
  TCustomZVData::GetSelectionLinear(*this, aSelStart, aSelLength, aBreakLen);
}

void TCustomZediVeru::SetSelectionLinear(int aSelStart, int aSelLength, int aBreakLen) {
  TCustomZVData::SetSelectionLinear(*this, aSelStart, aSelLength, aBreakLen);
}

int TCustomZediVeru::GetLinearDocLength(int aBreakLen) { return TCustomZVData::GetLinearDocLength(*this, aBreakLen); }

// Looks in one direction from the selection without wrapping round, so a repeated call moves on
// from the last hit. Each text item is searched by itself: a word whose letters lie in two items
// is not found. A hit becomes the new selection.
bool TCustomZediVeru::SearchText(const QString& aText, TZVSearchOptions aOptions) {
  TCustomZVData& data = InnermostDocument();
  if (aText.isEmpty() || data.ItemCount() == 0) return false;
  const Qt::CaseSensitivity cs =
      aOptions.Contains(TZVSearchOption::zvseoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool down = aOptions.Contains(TZVSearchOption::zvseoDown);
  const bool whole = aOptions.Contains(TZVSearchOption::zvseoWholeWord);
  int si = 0, so = 0, ei = 0, eo = 0;
  if (!GetNormalizedSelection(si, so, ei, eo)) {
    si = ei = 0;
    so = eo = BeforeOffs(data, 0);
  }
  // A hit at 0-based index p of an item's text, as a whole word when asked.
  auto isWord = [&](const QString& s, int p) {
    if (!whole) return true;
    const int end = p + static_cast<int>(aText.size());
    // IsDelimiterAt counts from 1, so p names the character before the hit and end + 1 the one
    // after it. For cat in "a cat!" p is 2 and end is 5, which tests the space at place 2 and the
    // exclamation mark at place 6.
    return (p == 0 || data.IsDelimiterAt(s, p)) && (end >= s.size() || data.IsDelimiterAt(s, end + 1));
  };
  if (down) {
    for (int i = ei; i < data.ItemCount(); ++i) {
      TCustomZVItemInfo* item = data.GetItem(i);
      if (!item->IsTextItem()) continue;
      const QString& s = item->ItemText;
      int from = i == ei ? std::max(0, eo - 1) : 0;
      for (int p = s.indexOf(aText, from, cs); p >= 0; p = s.indexOf(aText, p + 1, cs))
        if (isWord(s, p)) {
          SetSelection(i, p + 1, i, p + 1 + static_cast<int>(aText.size()));
          return true;
        }
    }
  } else {
    for (int i = si; i >= 0; --i) {
      TCustomZVItemInfo* item = data.GetItem(i);
      if (!item->IsTextItem()) continue;
      const QString& s = item->ItemText;
      // The hit must end at or before the selection's start.
      int from = i == si ? so - 1 - static_cast<int>(aText.size()) : static_cast<int>(s.size());
      // lastIndexOf takes a negative start as counted from the end of the text, so a start below
      // zero is turned into no hit, and so is the step back from index 0. With the selection at
      // offset 5 and a two-letter text the first try is at index 2, where a hit ends exactly at
      // the selection.
      for (int p = from < 0 ? -1 : s.lastIndexOf(aText, from, cs); p >= 0;
           p = p > 0 ? s.lastIndexOf(aText, p - 1, cs) : -1)
        if (isWord(s, p)) {
          SetSelection(i, p + 1, i, p + 1 + static_cast<int>(aText.size()));
          return true;
        }
    }
  }
  return false;
}

// --- the editor ---

TCustomZediVeruEdit::TCustomZediVeruEdit(TZVStyle* aStyle)
    : TCustomZediVeru(aStyle),
      FUndo(std::make_unique<TZVEditorUndo>(*this)),
      FLiveSpelling(std::make_unique<TZVLiveSpelling>(RVData())) {
  RVData().SetEditorHost(this);
}

// The document belongs to the base class and is destroyed after this part of the object, so it has
// to forget its host first.
TCustomZediVeruEdit::~TCustomZediVeruEdit() { RVData().SetEditorHost(nullptr); }

void TCustomZediVeruEdit::Clear() {
  TCustomZediVeru::Clear();
  // The undo records go with the content, so clearing the control cannot be undone.
  FUndo->Clear();
}

bool TCustomZediVeruEdit::Undo() { return !ReadOnly && FUndo->Undo(); }
bool TCustomZediVeruEdit::Redo() { return !ReadOnly && FUndo->Redo(); }
bool TCustomZediVeruEdit::CanUndo() const { return !ReadOnly && FUndo->CanUndo(); }
bool TCustomZediVeruEdit::CanRedo() const { return !ReadOnly && FUndo->CanRedo(); }
void TCustomZediVeruEdit::ClearUndo() { FUndo->Clear(); }

bool TCustomZediVeruEdit::TypeText(const QString& aText) {
  if (!CanChange() || aText.isEmpty()) return false;
  TUpdateGuard guard(*this);
  TZVUndoBracket undo(*FUndo, &aText);
  return InsertText(aText);
}

void TCustomZediVeruEdit::BeginUndoGroup(const QString&) { FUndo->Begin(); }
void TCustomZediVeruEdit::EndUndoGroup() { FUndo->End(); }

void TCustomZediVeruEdit::BeginItemModify(TCustomZVData& aData, int aItemNo) {
  FUndo->Begin();
  FUndo->Cover(aData, aItemNo, aItemNo);
}

void TCustomZediVeruEdit::EndItemModify(TCustomZVData&, int) { FUndo->End(); }

void TCustomZediVeruEdit::ChangeProperties(TCustomZVData& aData, const std::vector<TZVTablePropertyChange>& aChanges,
                                           const std::function<void()>& aApply) {
  FUndo->Begin();
  // The destructor closes the undo group even when aApply throws; without it later changes would
  // fall into a group left open.
  struct TEnd {
    TZVEditorUndo& Undo;
    ~TEnd() { Undo.End(); }
  } end{*FUndo};
  for (const TZVTablePropertyChange& c : aChanges) FUndo->Cover(aData, c.ItemNo, c.ItemNo);
  aApply();
}

void TCustomZediVeruEdit::StartLiveSpelling() { FLiveSpelling->Start(); }
void TCustomZediVeruEdit::ClearLiveSpellingResults() { FLiveSpelling->Pause(); }

bool TCustomZediVeruEdit::LiveSpellingIdle(int aWordBudget) {
  if (!OnSpellingCheck) return false;
  return FLiveSpelling->Idle(
      [this](const QString& aWord, int aStyleNo) {
        bool misspelled = false;
        OnSpellingCheck(*this, aWord, aStyleNo, misspelled);
        return misspelled;
      },
      aWordBudget);
}

void TCustomZediVeruEdit::Changed(bool aClearRedo) {
  // A change made while no undo group is open is reported to FUndo as one from outside. Modified
  // is set at once, while OnChange waits if updates are held.
  if (!FUndo->Open()) FUndo->ChangedOutside(aClearRedo);
  if (LiveSpellingMode == TZVLiveSpellingMode::zvlspOnEdit) FLiveSpelling->Start();
  Modified = true;
  if (FUpdateCount > 0) {
    FChangedWhileHeld = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

void TCustomZediVeruEdit::EndUpdate() {
  // A call without a matching hold is ignored. However many changes came in between, OnChange is
  // raised once, when the outermost hold ends.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedWhileHeld) {
    FChangedWhileHeld = false;
    if (OnChange) OnChange(*this);
  }
}

void TCustomZediVeruEdit::SetItemExtraIntPropertyEd(TCustomZVData& aData, int aItemNo, int aProp, std::int32_t aValue) {
  FUndo->Begin();
  FUndo->Cover(aData, aItemNo, aItemNo);
  aData.SetItemExtraIntPropertyEx(aItemNo, aProp, aValue);
  FUndo->End();
  Changed();
}

void TCustomZediVeruEdit::SetItemExtraStrPropertyEd(TCustomZVData& aData, int aItemNo, int aProp,
                                                    const QString& aValue) {
  FUndo->Begin();
  FUndo->Cover(aData, aItemNo, aItemNo);
  aData.SetItemExtraStrPropertyEx(aItemNo, aProp, aValue);
  FUndo->End();
  Changed();
}

TCustomZVData* TCustomZediVeruEdit::InplaceEditor(TCustomZVData& aData) {
  if (!EditedTable() || &aData != &RVData()) return nullptr;
  return &InnermostDocument();
}

// Makes an item boundary at the position and gives the number of the item that follows it, which
// may equal the item count. In abcd, offset 3 leaves ab in place and puts cd into a new item after
// it; at an edge, or in an item that is not text, nothing is split.
int TCustomZediVeruEdit::SplitAt(int aItemNo, int aOffset) {
  TCustomZVData& data = InnermostDocument();
  TCustomZVItemInfo* item = data.GetItem(aItemNo);
  if (aOffset <= BeforeOffs(data, aItemNo)) return aItemNo;
  if (!item->IsTextItem() || aOffset >= AfterOffs(data, aItemNo)) return aItemNo + 1;
  std::unique_ptr<TCustomZVItemInfo> copy = item->CreateCopy(&data, false);
  QString rest = item->ItemText.mid(aOffset - 1);
  item->ItemText.truncate(aOffset - 1);
  // The second half goes on in the same line, so it must not inherit the break or page break of
  // the item it was copied from.
  copy->ItemOptions.Exclude(TZVItemOption::zvioBR);
  copy->ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
  copy->SetSameAsPrev(true);
  int index = aItemNo + 1;
  TCustomZVItemInfo* raw = copy.release();
  bool full = false;
  int listNo = -1;
  data.InsertFirstZVFItem(index, rest, raw, false, full, listNo);
  return aItemNo + 1;
}

TCustomZediVeruEdit::TInsertionPoint TCustomZediVeruEdit::PrepareInsertion() {
  TInsertionPoint point;
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) {
    point.AtParaStart = true;
    return point;
  }
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  // Uses the numbers from before the split; ei still names the same item afterwards, since a split
  // adds its new item behind it. With the caret between ab and cd of one item, Index names cd,
  // AtParaStart is false and RestInPara is true, as the split-off half continues the paragraph. At
  // a paragraph's end the next item starts a new one, so RestInPara is false.
  const bool before = eo <= BeforeOffs(data, ei);
  point.Index = SplitAt(ei, eo);
  point.AtParaStart = before && !data.GetItem(ei)->SameAsPrev();
  point.RestInPara = point.Index < data.ItemCount() && (before || data.GetItem(point.Index)->SameAsPrev());
  return point;
}

// Joins the new items to what stood around the caret. Putting X, a break and Y between ab and cd
// gives the paragraphs abX and Ycd: the first new item continues ab, and cd continues the last
// one. At a paragraph start the first new item takes over the paragraph settings of the item it
// pushes along.
void TCustomZediVeruEdit::FinishInsertion(int aFirst, int aCount, const TInsertionPoint& aPoint) {
  TCustomZVData& data = InnermostDocument();
  if (aCount <= 0) return;
  const int after = aFirst + aCount;
  TCustomZVItemInfo* first = data.GetItem(aFirst);
  TCustomZVItemInfo* rest = aPoint.RestInPara && after < data.ItemCount() ? data.GetItem(after) : nullptr;
  if (aPoint.AtParaStart && rest) {
    // The inserted content takes the place of the paragraph start.
    first->AssignParaProperties(*rest);
    first->ParaNo = rest->ParaNo;
  } else if (!aPoint.AtParaStart && aFirst > 0) {
    // The first inserted paragraph continues the caret's.
    first->ItemOptions.Exclude(TZVItemOption::zvioBR);
    first->ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
    first->SetSameAsPrev(true);
    first->ParaNo = data.GetItem(aFirst - 1)->ParaNo;
  }
  if (rest) {
    // What followed the caret in its paragraph continues the last inserted one.
    rest->ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
    rest->ItemOptions.Exclude(TZVItemOption::zvioBR);
    rest->SetSameAsPrev(true);
  }
  // The caret after the last inserted item, followed through the normalisation.
  TCustomZVData::TZVTrackedPosition caret{after - 1, AfterOffs(data, after - 1)};
  // Normalising can change item numbers, so the caret is passed in as a tracked position. The
  // range takes one item on each side to cover both joins.
  NormalizeRange(aFirst - 1, after, &caret);
  if (caret.ItemNo >= 0) SetCaret(caret.ItemNo, caret.Offset);
  else Deselect();
  Changed();
}

void TCustomZediVeruEdit::NormalizeRange(int aFirstItemNo, int aLastItemNo,
                                         TCustomZVData::TZVTrackedPosition* aTracked) {
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) return;
  // Callers may pass -1 or the item count, so both ends are clamped. The work starts at the first
  // item of the paragraph, not in its middle.
  const int first = data.GetFirstParaItem(std::clamp(aFirstItemNo, 0, data.ItemCount() - 1));
  data.NormalizeDocument(first, true, std::clamp(aLastItemNo, first, data.ItemCount() - 1), aTracked);
  ClampSelection();
}

int TCustomZediVeruEdit::SelectedRange(int& aFirst) {
  TCustomZVData& data = InnermostDocument();
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  // The end is split first because a split at the start would shift its number. With cd selected
  // in abcdef, the first split gives abcd and ef with end 1; the second gives ab, cd and ef, so
  // aFirst is 1 and end is raised to 2.
  int end = SplitAt(ei, eo);
  const int count = data.ItemCount();
  aFirst = SplitAt(si, so);
  if (data.ItemCount() > count) ++end;  // the start's split moved the end by one
  return end;
}

bool TCustomZediVeruEdit::DeleteSelection() {
  if (!CanChange() || !SelectionExists()) return false;
  TZVUndoBracket undo(*FUndo);
  TCustomZVData& data = InnermostDocument();
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  TCustomZVItemInfo* start = data.GetItem(si);
  if (si == ei && start->IsTextItem()) {
    // Within one text item no split is needed: in abcd, offsets 2 to 4 remove two characters from
    // index 1 and leave ad.
    start->ItemText.remove(so - 1, eo - so);
    TCustomZVData::TZVTrackedPosition caret{si, so};
    NormalizeRange(si, si + 1, &caret);
    if (caret.ItemNo >= 0) SetCaret(caret.ItemNo, caret.Offset);
    else Deselect();
    Changed();
    return true;
  }
  // Where the ends stand in their paragraphs, before the splits.
  const bool startAtParaStart = so <= BeforeOffs(data, si) && !start->SameAsPrev();
  const bool endBefore = eo <= BeforeOffs(data, ei);
  // Copied now, because the start item may be among those deleted below.
  const TZVItemOptions paraOptions = start->ItemOptions;
  const std::int32_t paraNo = start->ParaNo;
  const std::int32_t textStyle = start->IsTextItem() ? data.GetActualStyle(start) : 0;
  int first = 0;
  int end = SelectedRange(first);  // the selection is [first, end), maybe only a break
  // The rest of the end's paragraph joins the start's paragraph.
  const bool restJoins = end < data.ItemCount() && (endBefore || data.GetItem(end)->SameAsPrev());
  if (end == first && !restJoins) return false;
  // A selection of only a paragraph break gets here with first equal to end: no item is deleted,
  // and the whole effect is that the next item is joined on.
  if (restJoins) {
    TCustomZVItemInfo* next = data.GetItem(end);
    next->ItemOptions.Exclude(TZVItemOption::zvioBR);
    next->ItemOptions.Exclude(TZVItemOption::zvioPageBreakBefore);
    // When the start's paragraph loses its first item, the item left over opens the paragraph in
    // its place and takes its breaks and style; otherwise it continues the item before.
    if (startAtParaStart) {
      next->SetSameAsPrev(false);
      next->ItemOptions.Set(TZVItemOption::zvioBR, paraOptions.Contains(TZVItemOption::zvioBR));
      next->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore,
                            paraOptions.Contains(TZVItemOption::zvioPageBreakBefore));
      next->ParaNo = paraNo;
    } else {
      next->SetSameAsPrev(true);
      next->ParaNo = data.GetItem(first - 1)->ParaNo;
    }
  }
  data.DeleteItems(first, end - first);
  TCustomZVData::TZVTrackedPosition caret;
  // Emptying the middle one of three paragraphs thus still leaves three. If the whole document was
  // deleted, no empty item is made and the document has no items.
  if (startAtParaStart && !restJoins && !(first == 0 && data.ItemCount() == 0)) {
    // A whole paragraph went up to its end: an empty one stays in its place.
    auto* empty = new TZVTextItemInfo(&data);
    empty->StyleNo = textStyle;
    empty->ParaNo = paraNo;
    empty->ItemOptions.Set(TZVItemOption::zvioBR, paraOptions.Contains(TZVItemOption::zvioBR));
    empty->ItemOptions.Set(TZVItemOption::zvioPageBreakBefore,
                           paraOptions.Contains(TZVItemOption::zvioPageBreakBefore));
    QString text;
    TCustomZVItemInfo* raw = empty;
    bool full = false;
    int listNo = -1;
    int index = first;
    data.InsertFirstZVFItem(index, text, raw, false, full, listNo);
  }
  if (!startAtParaStart) caret = {first - 1, AfterOffs(data, first - 1)};
  else if (first < data.ItemCount()) caret = {first, BeforeOffs(data, first)};
  else caret.ItemNo = -1;
  NormalizeRange(first - 1, first, &caret);
  if (caret.ItemNo >= 0) SetCaret(caret.ItemNo, caret.Offset);
  else Deselect();
  Changed();
  return true;
}

bool TCustomZediVeruEdit::InsertText(const QString& aText) { return InsertTextInStyle(aText, -1, QString()); }

// A negative style means the style at the caret. Text with line breaks becomes one item for each
// line, empty lines included.
bool TCustomZediVeruEdit::InsertTextInStyle(const QString& aText, std::int32_t aStyleNo, const QString& aTag) {
  if (!CanChange()) return false;
  if (aText.isEmpty()) return false;
  TUpdateGuard guard(*this);
  TZVUndoBracket undo(*FUndo);
  DeleteSelection();
  TCustomZVData& data = InnermostDocument();
  QString text = aText;
  // The pair is replaced first; replacing the lone carriage return first would turn each pair into
  // two breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  const QStringList lines = text.split(u'\n');
  // Read after DeleteSelection, which moves the caret and can remove the item it stood in.
  TCustomZVItemInfo* current = GetCurrentItem();
  const std::int32_t styleNo = aStyleNo >= 0 ? aStyleNo : CurTextStyleNo();
  // One line into a text item of that style and tag: the text goes in where the caret is.
  if (lines.size() == 1 && current && current->IsTextItem() && data.GetActualStyle(current) == styleNo &&
      current->Tag == aTag) {
    // At offset 3 in abcd the text goes in at index 2, and the caret moves on by its length. No
    // item is added, so the paragraph repair is not needed.
    current->ItemText.insert(FEndOffs - 1, lines[0]);
    SetCaret(FEndItemNo, FEndOffs + static_cast<int>(lines[0].size()));
    Changed();
    return true;
  }
  const std::int32_t paraNo = CurParaStyleNo();
  const TInsertionPoint point = PrepareInsertion();
  int index = point.Index;
  const int first = index;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    auto item = std::make_unique<TZVTextItemInfo>(&data);
    item->StyleNo = styleNo;
    item->ParaNo = paraNo;
    item->Tag = aTag;
    // The first line continues the caret's paragraph and each later one starts its own;
    // FinishInsertion corrects the first when the caret was at a paragraph start.
    item->SetSameAsPrev(i == 0 && index > 0);
    QString s = lines[i];
    TCustomZVItemInfo* raw = item.release();
    bool full = false;
    int listNo = -1;
    data.InsertFirstZVFItem(index, s, raw, false, full, listNo);
    ++index;
  }
  FinishInsertion(first, index - first, point);
  return true;
}

bool TCustomZediVeruEdit::InsertStringTag(const QString& aText, const QString& aTag) {
  return InsertTextInStyle(aText, -1, aTag);
}

bool TCustomZediVeruEdit::InsertItem(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem) {
  if (!CanChange() || !aItem) return false;
  TUpdateGuard guard(*this);
  TZVUndoBracket undo(*FUndo);
  DeleteSelection();
  TCustomZVData& data = InnermostDocument();
  const TInsertionPoint point = PrepareInsertion();
  int index = point.Index;
  aItem->ParaNo = CurParaStyleNo();
  QString s = aText;
  TCustomZVItemInfo* raw = aItem.release();
  bool full = false;
  int listNo = -1;
  data.InsertFirstZVFItem(index, s, raw, true, full, listNo);
  FinishInsertion(point.Index, 1, point);
  return true;
}

bool TCustomZediVeruEdit::InsertZVF(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings) {
  if (!CanChange()) return false;
  TUpdateGuard guard(*this);
  TZVUndoBracket undo(*FUndo);
  DeleteSelection();
  TCustomZVData& data = InnermostDocument();
  const TInsertionPoint point = PrepareInsertion();
  const int before = data.ItemCount();
  const formats::TZVInsertion insertion = formats::TZVFormatRegistry::Global().Insert(
      aStream, {Style(), &data}, point.Index, formats::TZVZvfReadOptions{}, aWarnings);
  // Counted from the document, because a damaged stream may have inserted part of its content.
  // That part is joined in like a whole one, so a false answer does not mean that the document is
  // unchanged.
  const int inserted = data.ItemCount() - before;
  if (inserted > 0) FinishInsertion(insertion.Index, inserted, point);
  else NormalizeRange(point.Index - 1, point.Index);
  return insertion.Complete && inserted > 0;
}

formats::TZVRtfReaderSettings TCustomZediVeruEdit::RTFReaderSettings() const {
  return {.AddTextStyles = RTFReadProperties.TextStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded,
          .AddParaStyles = RTFReadProperties.ParaStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded,
          .IgnoreNotes = RTFReadProperties.IgnoreNotes,
          .BasePathLinks = RTFReadProperties.BasePathLinks,
          .AutoHideTableGridLines = RTFReadProperties.AutoHideTableGridLines};
}

bool TCustomZediVeruEdit::InsertRTF(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings,
                                    const std::optional<QString>& aBasePath) {
  if (!CanChange()) return false;
  TUpdateGuard guard(*this);
  TZVUndoBracket undo(*FUndo);
  DeleteSelection();
  TCustomZVData& data = InnermostDocument();
  const TInsertionPoint point = PrepareInsertion();
  const int before = data.ItemCount();
  const formats::TZVInsertion insertion = formats::TZVFormatRegistry::Global().Insert(
      aStream, {Style(), &data}, point.Index,
      formats::TZVRtfReadOptions{.Settings = RTFReaderSettings(), .BasePath = aBasePath}, aWarnings);
  const int inserted = data.ItemCount() - before;
  if (inserted > 0) FinishInsertion(insertion.Index >= 0 ? insertion.Index : point.Index, inserted, point);
  else NormalizeRange(point.Index - 1, point.Index);
  return insertion.Complete && inserted > 0;
}

bool TCustomZediVeruEdit::InsertXML(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings,
                                    const QString& aRootElement) {
  if (!CanChange()) return false;
  // Read into a scratch document over a sheet of its own, then inserted through the ZVF road.
  TZVStyle style;
  // Declared after the sheet it uses, so that it is destroyed before it. The selection is touched
  // only in InsertZVF, so a stream that yields no items leaves the document as it was.
  TZVRootData scratch(&style);
  PrepareScratch(scratch);
  formats::TZVFormatRegistry::Global().Read(
      aStream, {&style, &scratch}, formats::TZVXmlOptions{.RootElement = aRootElement, .Insertion = true}, aWarnings);
  return InsertScratch(style, scratch, aWarnings);
}

void TCustomZediVeruEdit::PrepareScratch(TZVRootData& aScratch) {
  aScratch.RootProperties()->UseStyleTemplates = RootProperties().UseStyleTemplates;
  aScratch.RootProperties()->StyleTemplateInsertMode = RootProperties().StyleTemplateInsertMode;
  // The content passes through a stream in between, so the options have it carry pictures,
  // controls and both text and paragraph styles.
  aScratch.RootProperties()->ZVFOptions = {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody,
                                           TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles,
                                           TZVFOption::zvfoSaveBinary};
}

bool TCustomZediVeruEdit::InsertScratch(TZVStyle& aStyle, TZVRootData& aScratch, vlx::rtl::TReadWarnings& aWarnings) {
  if (aScratch.ItemCount() == 0) return false;
  vlx::rtl::TBytesStream zvf;
  try {
    formats::TZVFormatRegistry::Global().Write(zvf, {&aStyle, &aScratch}, formats::TZVZvfWriteOptions{});
  } catch (const vlx::rtl::EWriteError&) {
    return false;
  }
  zvf.SetPosition(0);
  return InsertZVF(zvf, aWarnings);
}

bool TCustomZediVeruEdit::ApplyStyleConversion(int aUserData) {
  if (!CanChange() || !OnStyleConversion) return false;
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) return false;
  TZVUndoBracket undo(*FUndo);
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  int first = si, last = ei;
  const bool selection = SelectionExists();
  // With no selection the item at the caret is converted as a whole. A selection of only a break
  // gives last below first, so the loop does nothing.
  if (selection) last = SelectedRange(first) - 1;  // the selected parts become items of their own
  bool changed = false;
  for (int i = first; i <= last && i < data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    if (!item->IsTextItem()) continue;
    const int newStyle = OnStyleConversion(*this, data.GetActualStyle(item), aUserData);
    if (newStyle != item->StyleNo && newStyle >= 0) {
      item->StyleNo = newStyle;
      changed = true;
    }
  }
  if (selection && first <= last) SetSelection(first, BeforeOffs(data, first), last, AfterOffs(data, last));
  if (changed) Changed();
  return changed;
}

bool TCustomZediVeruEdit::ApplyParaStyleConversion(int aUserData) {
  if (!CanChange() || !OnParaStyleConversion) return false;
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) return false;
  TZVUndoBracket undo(*FUndo);
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  int first = 0, last = 0;
  data.ExpandToPara(si, ei, first, last);
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    // The handler is asked once for each paragraph; its further items copy the number from the
    // item before.
    if (item->SameAsPrev() && i > first) {
      item->ParaNo = data.GetItem(i - 1)->ParaNo;
      continue;
    }
    const int newPara = OnParaStyleConversion(*this, item->ParaNo, aUserData);
    if (newPara != item->ParaNo && newPara >= 0) {
      item->ParaNo = newPara;
      changed = true;
    }
  }
  if (changed) Changed();
  return changed;
}

bool TCustomZediVeruEdit::ApplyStyleTemplate(TZVStyleTemplateId aId) {
  if (!CanChange() || !Style()) return false;
  TZVStyleTemplate* tmpl = Style()->StyleTemplates().FindItemById(aId);
  if (!tmpl) return false;
  TCustomZVData& data = InnermostDocument();
  if (data.ItemCount() == 0) return false;
  TZVUndoBracket undo(*FUndo);
  TZVStyle& style = *Style();
  int si, so, ei, eo;
  GetNormalizedSelection(si, so, ei, eo);
  int first = 0, last = 0;
  data.ExpandToPara(si, ei, first, last);
  // Works on a copy of the old style: the template ids are set, the templates applied, and
  // FindSuchStyleEx gives the number for the result. The old number is clamped, so one outside the
  // sheet falls back to the nearest style. A null template is stored as id -1.
  auto textStyleFor = [&](int aOld, const TZVStyleTemplate* aText, const TZVStyleTemplate* aPara) {
    TFontInfo copy(nullptr);
    copy.Assign(style.TextStyles()[std::clamp(aOld, 0, style.TextStyles().Count() - 1)]);
    copy.SetStyleTemplateId(aText ? aText->Id() : -1);
    copy.SetParaStyleTemplateId(aPara ? aPara->Id() : -1);
    TZVStyleTemplate::ApplyToTextStyle(aText, copy, aPara);
    return style.TextStyles().FindSuchStyleEx(aOld, copy, TZVFontInfoProperties::Full());
  };
  // A text template touches the selected parts alone, or the item at the caret when nothing is
  // selected.
  if (tmpl->Kind() == TZVStyleTemplateKind::zvstkText) {
    const bool selection = SelectionExists();
    int a = si, b = ei;
    if (selection) b = SelectedRange(a) - 1;
    for (int i = a; i <= b; ++i) {
      TCustomZVItemInfo* item = data.GetItem(i);
      if (!item->IsTextItem()) continue;
      const TZVStyleTemplate* para = style.StyleTemplates().FindItemById(
          style.ParaStyles()[std::clamp(item->ParaNo, 0, style.ParaStyles().Count() - 1)].StyleTemplateId());
      item->StyleNo = textStyleFor(data.GetActualStyle(item), tmpl, para);
    }
  } else {
    for (int i = first; i <= last; ++i) {
      TCustomZVItemInfo* item = data.GetItem(i);
      // The item that opens a paragraph works out the new paragraph style and the others copy it,
      // so a paragraph keeps one number.
      if (!item->SameAsPrev() || i == first) {
        TParaInfo copy(nullptr);
        copy.Assign(style.ParaStyles()[std::clamp(item->ParaNo, 0, style.ParaStyles().Count() - 1)]);
        copy.SetStyleTemplateId(tmpl->Id());
        TZVStyleTemplate::ApplyToParaStyle(tmpl, copy);
        item->ParaNo = style.ParaStyles().FindSuchStyleEx(item->ParaNo, copy, TZVParaInfoProperties::Full());
      } else {
        item->ParaNo = data.GetItem(i - 1)->ParaNo;
      }
      // This kind also restyles the text, with no text template given, so the id of an earlier one
      // is replaced by -1.
      if (item->IsTextItem() && tmpl->Kind() == TZVStyleTemplateKind::zvstkParaText)
        item->StyleNo = textStyleFor(data.GetActualStyle(item), nullptr, tmpl);
    }
  }
  NormalizeRange(first, last + 1);
  Changed();
  return true;
}

}  // namespace vlx::editing
