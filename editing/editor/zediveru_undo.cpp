/*
 * Records edits of the control's document as steps and replays them for undo and redo. A step
 * keeps the affected stretch as serialized items, before and after, placed by the number of items
 * ahead of it and behind it. Begin opens a step, Cover has to save items before they change, and
 * End saves the outcome and pushes the step; nested pairs merge into the outermost. Undo and Redo
 * exchange one saved stretch for the other, and a mismatch in item counts empties both stacks.
 */
#include "editing/editor/zediveru_undo.h"

#include <algorithm>

#include "document/formats/registry.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

int LastParaItem(TCustomZVData& aData, int aItemNo) {
  while (aItemNo + 1 < aData.ItemCount() && aData.GetItem(aItemNo + 1)->SameAsPrev()) ++aItemNo;
  return aItemNo;
}

// The root's ZVF options for one write of items as they are: no sheet, no document properties
// (style numbers stay the sheet's own), pictures and controls with their bodies.
class TRawZVFOptions {
 public:
  explicit TRawZVFOptions(TZVDataRootProperties& aProperties)
      : FProperties(aProperties), FKept(aProperties.ZVFOptions) {
    aProperties.ZVFOptions = {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody,
                              TZVFOption::zvfoSaveBinary};
  }
  ~TRawZVFOptions() { FProperties.ZVFOptions = FKept; }
  // A copy would write the kept options back a second time, possibly over newer ones.
  TRawZVFOptions(const TRawZVFOptions&) = delete;
  TRawZVFOptions& operator=(const TRawZVFOptions&) = delete;

 private:
  TZVDataRootProperties& FProperties;
  TZVFOptions FKept;
};

}  // namespace

// Only the outermost call starts a step and notes the caret; inner calls just raise the depth that
// End lowers.
void TZVEditorUndo::Begin() {
  if (FDepth++ > 0) return;
  FOpen = {};
  FOpen.CaretBefore = CaptureCaret();
}

// Continues the last typing step when the caret is still where that step left it and no new word
// begins; otherwise opens a new one.
void TZVEditorUndo::BeginTyping(const QString& aText) {
  if (FDepth == 0 && FTypingOpen && !FUndo.empty() && !aText.isEmpty() && !FRestoring) {
    TStep& last = FUndo.back();
    const QString& delimiters = FEditor.RootProperties().Delimiters;
    auto delimiter = [&](QChar c) { return c.isSpace() || delimiters.contains(c); };
    // Typing "ab cd" without moving the caret makes two steps, "ab " and "cd": the space joins the
    // word before it, and the c after it starts a new step.
    const bool newWord = delimiter(last.LastTyped) && !delimiter(aText.front());
    if (last.Typing && !newWord && CaptureCaret() == last.CaretAfter) {
      // The reopened step keeps its saved items and its first caret, so End only has to save the
      // new outcome. The depth is set by hand because Begin would reset FOpen.
      FOpen = std::move(last);
      FUndo.pop_back();
      FOpen.LastTyped = aText.back();
      FDepth = 1;
      return;
    }
  }
  // Noted before Begin raises the depth: typing inside another step must not turn that step into a
  // typing step.
  const bool outer = FDepth == 0;
  Begin();
  if (outer) {
    FOpen.Typing = true;
    FOpen.LastTyped = aText.isEmpty() ? QChar() : aText.back();
  }
}

// Must run before the items change, since it saves them as they stand. Repeated calls within a
// step only add what is not covered yet.
void TZVEditorUndo::Cover(TCustomZVData& aData, int aFirstItemNo, int aLastItemNo) {
  if (FDepth == 0 || FRestoring || FEditor.UndoLimit == 0 || FOpen.Broken) return;
  TCustomZVData& root = FEditor.RVData();
  // A sub-document is covered by the item that holds it in the control's document.
  for (TCustomZVData* data = &aData; data != &root;) {
    int itemNo = -1;
    TZVStoreSubZVData* location = nullptr;
    data->GetParentInfo(itemNo, location);
    TCustomZVData* parent = data->GetParentData();
    if (!parent || itemNo < 0) {
      // Without a path to the control's document the change cannot be placed, so End will drop the
      // whole history.
      FOpen.Broken = true;
      return;
    }
    aFirstItemNo = aLastItemNo = itemNo;
    data = parent;
  }
  const int count = root.ItemCount();
  if (count == 0) {
    if (!FOpen.Covered) FOpen.Covered = true;  // First 0, Tail 0: whatever comes in
    return;
  }
  // Tolerates empty and outlying ranges: with 5 items, 7 to 9 becomes 4 to 4, and 0 to -1 becomes
  // 0 to 0.
  aFirstItemNo = std::clamp(aFirstItemNo, 0, count - 1);
  aLastItemNo = std::clamp(aLastItemNo, aFirstItemNo, count - 1);
  // Whole paragraphs and one more on each side: normalising a paragraph's edge touches its
  // neighbour, and joining paragraphs changes the next one.
  int first = root.GetFirstParaItem(aFirstItemNo);
  if (first > 0) first = root.GetFirstParaItem(first - 1);
  int last = LastParaItem(root, aLastItemNo);
  if (last + 1 < count) last = LastParaItem(root, last + 1);
  if (!FOpen.Covered) {
    FOpen.Covered = true;
    FOpen.First = first;
    // Counting from the end keeps the position valid while the stretch grows or shrinks. With 10
    // items and a stretch 3 to 5, Tail is 4; if the edit leaves 12 items, the outcome is 12 - 4 -
    // 3 = 5 items from item 3.
    FOpen.Tail = count - last - 1;
    FOpen.Before.push_back({Save(first, last), last - first + 1});
    return;
  }
  // Items outside the step are still as they were: the step widens over them.
  if (first < FOpen.First) {
    // Saves only the missing front part and puts it first, so the chunks stay in document order:
    // widening from 3 to 1 saves items 1 and 2.
    FOpen.Before.insert(FOpen.Before.begin(), {Save(first, FOpen.First - 1), FOpen.First - first});
    FOpen.First = first;
  }
  // The first item behind the stretch by the present count. With 12 items and Tail 4 it is 8; a
  // last of 9 then saves items 8 and 9 and lowers Tail to 2.
  const int end = count - FOpen.Tail;
  if (last >= end) {
    FOpen.Before.push_back({Save(end, last), last - end + 1});
    FOpen.Tail = count - last - 1;
  }
}

// Without a selection the whole innermost document is covered. Inside a table cell, Cover widens
// either range to the outermost table holding it.
void TZVEditorUndo::CoverSelection() {
  TCustomZVData& data = FEditor.InnermostDocument();
  int si = 0, so = 0, ei = 0, eo = 0;
  if (!FEditor.GetNormalizedSelection(si, so, ei, eo)) {
    si = 0;
    ei = data.ItemCount() - 1;
  }
  Cover(data, si, ei);
}

void TZVEditorUndo::End() {
  if (FDepth == 0 || --FDepth > 0) return;
  TStep step = std::move(FOpen);
  FOpen = {};
  // Cleared up front, so that each early return below also ends the typing run.
  FTypingOpen = false;
  if (FRestoring || FEditor.UndoLimit == 0) return;
  if (step.Broken) {
    Clear();
    return;
  }
  if (!step.Covered) return;
  TCustomZVData& root = FEditor.RVData();
  const int count = root.ItemCount();
  const int afterCount = count - step.Tail - step.First;
  if (afterCount < 0) {  // a change outside what was covered
    Clear();
    return;
  }
  step.After = {Save(step.First, step.First + afterCount - 1), afterCount};
  if (step.Broken) {
    Clear();
    return;
  }
  // Equal bytes mean the edit had no effect and would make an undo that does nothing. A step saved
  // in several chunks is kept without this test.
  if (step.Before.size() == 1 && step.Before.front().Count == afterCount && step.Before.front().Zvf == step.After.Zvf)
    return;  // nothing changed
  step.CaretAfter = CaptureCaret();
  const bool typing = step.Typing;
  Push(std::move(step));
  // Set after Push, so that the next BeginTyping may reopen this step.
  FTypingOpen = typing;
}

// A new edit makes the undone steps unusable, so redo is emptied. A positive limit drops the
// oldest steps, a negative one leaves the stack unbounded, and with 0 End never gets here.
void TZVEditorUndo::Push(TStep aStep) {
  FRedo.clear();
  FUndo.push_back(std::move(aStep));
  if (FEditor.UndoLimit > 0)
    while (static_cast<int>(FUndo.size()) > FEditor.UndoLimit) FUndo.pop_front();
}

int TZVEditorUndo::BeforeCount(const TStep& aStep) const {
  int count = 0;
  for (const TChunk& c : aStep.Before) count += c.Count;
  return count;
}

bool TZVEditorUndo::Undo() {
  if (FUndo.empty() || FDepth > 0) return false;
  TStep step = std::move(FUndo.back());
  FUndo.pop_back();
  std::vector<const TChunk*> chunks;
  for (const TChunk& c : step.Before) chunks.push_back(&c);
  // Counts are checked before and after the exchange. Once one step does not fit, the positions in
  // the others cannot be relied on either, so the whole history goes.
  if (FEditor.RVData().ItemCount() != step.First + step.After.Count + step.Tail ||
      !Replace(step.First, step.After.Count, chunks) ||
      FEditor.RVData().ItemCount() != step.First + BeforeCount(step) + step.Tail) {
    Clear();
    FEditor.ClampSelection();
    return false;
  }
  // Comes after the exchange, because the caret's item numbers refer to the restored items.
  RestoreCaret(step.CaretBefore);
  FRedo.push_back(std::move(step));
  FEditor.Changed(false);
  return true;
}

bool TZVEditorUndo::Redo() {
  if (FRedo.empty() || FDepth > 0) return false;
  TStep step = std::move(FRedo.back());
  FRedo.pop_back();
  if (FEditor.RVData().ItemCount() != step.First + BeforeCount(step) + step.Tail ||
      !Replace(step.First, BeforeCount(step), {&step.After}) ||
      FEditor.RVData().ItemCount() != step.First + step.After.Count + step.Tail) {
    Clear();
    FEditor.ClampSelection();
    return false;
  }
  RestoreCaret(step.CaretAfter);
  // Pushed directly, since Push would clear the remaining redo steps.
  FUndo.push_back(std::move(step));
  FEditor.Changed(false);
  return true;
}

// Deletes aCount items at aFirst and reads the chunks in at the same place, one behind the other.
// A false makes the caller drop the history.
bool TZVEditorUndo::Replace(int aFirst, int aCount, const std::vector<const TChunk*>& aChunks) {
  TCustomZVData& root = FEditor.RVData();
  if (aFirst < 0 || aCount < 0 || aFirst + aCount > root.ItemCount()) return false;
  // The cell being edited may be among the items replaced.
  FEditor.EndCellEditing();
  // While this is set, Cover, End and ChangedOutside ignore the changes made here, so restoring
  // does not record itself. The local destructor resets it on every way out.
  FRestoring = true;
  struct TRestoring {
    bool& Flag;
    ~TRestoring() { Flag = false; }
  } restoring{FRestoring};
  root.DeleteItems(aFirst, aCount);
  int at = aFirst;
  for (const TChunk* chunk : aChunks) {
    // An empty stretch was saved as no bytes at all, so there is nothing to read.
    if (chunk->Count == 0) continue;
    vlx::rtl::TBytesStream in(chunk->Zvf);
    vlx::rtl::TReadWarnings warnings;
    const int before = root.ItemCount();
    const formats::TZVInsertion insertion = formats::TZVFormatRegistry::Global().Insert(
        in, {FEditor.Style(), &root}, at, formats::TZVZvfReadOptions{}, warnings);
    // The real growth of the document is compared with the chunk's count, as later positions
    // depend on it.
    const int inserted = root.ItemCount() - before;
    if (!insertion.Complete || inserted != chunk->Count) return false;
    at += inserted;
  }
  return true;
}

void TZVEditorUndo::Clear() {
  FUndo.clear();
  FRedo.clear();
  FTypingOpen = false;
}

// Undo steps are kept; Undo compares item counts before it applies one.
void TZVEditorUndo::ChangedOutside(bool aClearRedo) {
  if (FRestoring) return;
  if (aClearRedo) FRedo.clear();
  FTypingOpen = false;
}

QByteArray TZVEditorUndo::Save(int aFirstItemNo, int aLastItemNo) {
  if (aLastItemNo < aFirstItemNo) return {};
  TCustomZVData& root = FEditor.RVData();
  TRawZVFOptions raw(FEditor.RootProperties());
  vlx::rtl::TBytesStream out;
  // The offsets before the first and after the last item take both ends in whole.
  const formats::TZVZvfRange range{.StartItemNo = aFirstItemNo,
                                   .StartOffs = root.GetOffsBeforeItem(aFirstItemNo),
                                   .EndItemNo = aLastItemNo,
                                   .EndOffs = root.GetOffsAfterItem(aLastItemNo)};
  try {
    formats::TZVFormatRegistry::Global().Write(out, {FEditor.Style(), &root},
                                               formats::TZVZvfWriteOptions{.Selection = range});
  } catch (const vlx::rtl::EWriteError&) {
    FOpen.Broken = true;
  }
  return out.Bytes();
}

TZVEditorUndo::TCaret TZVEditorUndo::CaptureCaret() {
  TCaret caret;
  if (FEditor.EditedTable()) {
    // The cell's path from the control's document down, as item numbers and cell positions.
    std::vector<int> path;
    TCustomZVData* data = &FEditor.InnermostDocument();
    while (data && data != &FEditor.RVData()) {
      auto* cell = dynamic_cast<TZVTableCellData*>(data);
      TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
      TCustomZVData* parent = cell ? cell->GetParentData() : nullptr;
      int r = -1, c = -1;
      if (!table || !parent || !table->GetCellPosition(cell, r, c)) break;
      // Each level goes in front, so the path reads from the outside in. Cell (0, 3) of table item
      // 0, inside cell (1, 2) of table item 4, gives 4, 1, 2, 0, 0, 3; the first three fill the
      // table fields and the rest goes to Nested.
      path.insert(path.begin(), {parent->GetItemNo(table), r, c});
      data = parent;
    }
    if (data == &FEditor.RVData() && path.size() >= 3) {
      caret.TableItemNo = path[0];
      caret.Row = path[1];
      caret.Col = path[2];
      caret.Nested.assign(path.begin() + 3, path.end());
    }
  }
  // These positions belong to the innermost document, so they mean something only together with
  // the cell path above.
  caret.StartItemNo = FEditor.FStartItemNo;
  caret.StartOffs = FEditor.FStartOffs;
  caret.EndItemNo = FEditor.FEndItemNo;
  caret.EndOffs = FEditor.FEndOffs;
  return caret;
}

// The cell is entered first, because the selection set at the end is counted in the document being
// edited at that moment.
void TZVEditorUndo::RestoreCaret(const TCaret& aCaret) {
  if (aCaret.TableItemNo < 0 || !FEditor.EditCell(aCaret.TableItemNo, aCaret.Row, aCaret.Col))
    FEditor.EndCellEditing();
  else
    for (size_t k = 0; k + 2 < aCaret.Nested.size(); k += 3) {
      // Read anew each round, as the previous round moved the editing one table deeper.
      TCustomZVData& data = FEditor.InnermostDocument();
      const int item = aCaret.Nested[k];
      auto* table = item >= 0 && item < data.ItemCount() ? dynamic_cast<TZVTableItemInfo*>(data.GetItem(item)) : nullptr;
      const int r = aCaret.Nested[k + 1], c = aCaret.Nested[k + 2];
      TZVTableCellData* cell = table && r < table->RowCount() && c < table->ColCount() ? table->Cells(r, c) : nullptr;
      // If a nested cell no longer exists, the caret stays in the deepest one reached.
      if (!cell) break;
      FEditor.SetSelectionBounds(*cell, 0, 0, 0, 0);
    }
  FEditor.SetSelection(aCaret.StartItemNo, aCaret.StartOffs, aCaret.EndItemNo, aCaret.EndOffs);
}

// Covers the selection at once, so the bracket has to be created before the edit. Passing the
// typed text lets the step join the previous typing.
TZVUndoBracket::TZVUndoBracket(TZVEditorUndo& aUndo, const QString* aTyped) : FUndo(aUndo) {
  if (aTyped) aUndo.BeginTyping(*aTyped);
  else aUndo.Begin();
  aUndo.CoverSelection();
}

}  // namespace vlx::editing
