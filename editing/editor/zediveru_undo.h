// The editor control's undo list. A step holds the whole paragraphs of the control's document that
// a change replaced and those it left in their place, each as ZVF without styles (pictures with
// their bodies), with the caret before and after. A change inside a sub-document (a cell, a note)
// records the item that holds it in the control's document. Styles a change added to the sheet stay.
//
// Call order: the outermost Begin opens a step, Cover names the items about to change (before they
// change; later covers widen the step), the matching End records it. Nested brackets join the open
// step. A step that covered nothing or left its items as they were is dropped.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <deque>
#include <vector>

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

class TCustomZediVeruEdit;

class TZVEditorUndo {
 public:
  // The editor outlives the list; its UndoLimit is read at every End (0: nothing recorded).
  explicit TZVEditorUndo(TCustomZediVeruEdit& aEditor) : FEditor(aEditor) {}
  TZVEditorUndo(const TZVEditorUndo&) = delete;
  TZVEditorUndo& operator=(const TZVEditorUndo&) = delete;

  void Begin();
  // Text typed at the caret: joins the last step while it was typing that left the caret here and
  // aText does not start a new word (the first letter after a delimiter does).
  void BeginTyping(const QString& aText);
  // Items aFirstItemNo..aLastItemNo of aData are about to change. A document the control does not
  // hold makes the step unrecordable: its End empties both lists.
  void Cover(vlx::model::TCustomZVData& aData, int aFirstItemNo, int aLastItemNo);
  // The selection (or the caret's item) of the editor's innermost document.
  void CoverSelection();
  // An End without a Begin is ignored.
  void End();
  bool Open() const { return FDepth > 0; }

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // False (both lists emptied) when the document no longer matches the step (changed unrecorded).
  bool Undo();
  bool Redo();
  void Clear();
  // A change made without a step: the redo list no longer applies (kept when aClearRedo is false,
  // for a change the steps do not cover), and typing starts a new step.
  void ChangedOutside(bool aClearRedo);
  int UndoCount() const { return static_cast<int>(FUndo.size()); }
  int RedoCount() const { return static_cast<int>(FRedo.size()); }

 private:
  struct TCaret {
    int TableItemNo = -1, Row = -1, Col = -1;
    // A cell of a nested table: (item, row, column) a level at a time, each in the cell before.
    std::vector<int> Nested;
    int StartItemNo = -1, StartOffs = 0, EndItemNo = -1, EndOffs = 0;
    bool operator==(const TCaret&) const = default;
  };
  struct TChunk {
    QByteArray Zvf;
    int Count = 0;
  };
  struct TStep {
    bool Covered = false;
    bool Broken = false;
    // The step's items start at First; Tail items after them stay as they were.
    int First = 0;
    int Tail = 0;
    std::vector<TChunk> Before;
    TChunk After;
    // The document's item count after the step (before it: after an undo), to see a stale step.
    int CountAfter = 0;
    int CountBefore = 0;
    TCaret CaretBefore, CaretAfter;
    bool Typing = false;
    QChar LastTyped;
  };

  TCaret CaptureCaret();
  void RestoreCaret(const TCaret& aCaret);
  QByteArray Save(int aFirstItemNo, int aLastItemNo);
  int BeforeCount(const TStep& aStep) const;
  // Replaces aCount items at aFirst by the chunks; false when the document does not hold them.
  bool Replace(int aFirst, int aCount, const std::vector<const TChunk*>& aChunks);
  void Push(TStep aStep);

  TCustomZediVeruEdit& FEditor;
  std::deque<TStep> FUndo, FRedo;
  TStep FOpen;
  int FDepth = 0;
  bool FRestoring = false;
  // The last step may take more typing.
  bool FTypingOpen = false;
};

// A step of the editor's own around one operation: opened with its selection covered (as typing
// when aTyped is given), recorded when the bracket goes, also on an exception.
class TZVUndoBracket {
 public:
  explicit TZVUndoBracket(TZVEditorUndo& aUndo, const QString* aTyped = nullptr);
  ~TZVUndoBracket() { FUndo.End(); }
  TZVUndoBracket(const TZVUndoBracket&) = delete;
  TZVUndoBracket& operator=(const TZVUndoBracket&) = delete;

 private:
  TZVEditorUndo& FUndo;
};

}  // namespace vlx::editing
