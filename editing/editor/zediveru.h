// The document controls without a window: a viewer (TCustomZediVeru) shows a root document over a
// style sheet; an editor (TCustomZediVeruEdit) also changes it. This is the part the content
// exchange needs (the document, its style sheet and the events of its root); the editing operations
// at the caret come with the editor control.
#pragma once

#include <memory>

#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"

namespace vlx::editing {

class TCustomZediVeru {
 public:
  // aStyle is not owned (nullptr: a sheet the control makes and owns).
  explicit TCustomZediVeru(vlx::model::TZVStyle* aStyle = nullptr);
  TCustomZediVeru(const TCustomZediVeru&) = delete;
  TCustomZediVeru& operator=(const TCustomZediVeru&) = delete;
  virtual ~TCustomZediVeru();

  vlx::model::TZVRootData& RVData() { return *FData; }
  vlx::model::TZVStyle* Style() const { return FStyle; }
  // The sheet stays the caller's.
  void SetStyle(vlx::model::TZVStyle* aStyle);
  vlx::model::TZVDataRootProperties& RootProperties() { return *FData->RootProperties(); }
  vlx::model::TZVDataRootEvents& RootEvents() { return *FData->RootEvents(); }

  void Clear() { FData->Clear(); }
  // Normalisation only; line layout belongs to the page layer.
  void Format();
  virtual bool IsEditor() const { return false; }

 private:
  std::unique_ptr<vlx::model::TZVStyle> FOwnStyle;
  vlx::model::TZVStyle* FStyle;
  std::unique_ptr<vlx::model::TZVRootData> FData;
};

class TCustomZediVeruEdit : public TCustomZediVeru {
 public:
  using TCustomZediVeru::TCustomZediVeru;
  bool IsEditor() const override { return true; }
  int UndoLimit = 0;
  bool ReadOnly = false;
};

}  // namespace vlx::editing
