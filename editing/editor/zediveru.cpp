#include "editing/editor/zediveru.h"

namespace vlx::editing {

TCustomZediVeru::TCustomZediVeru(vlx::model::TZVStyle* aStyle) {
  if (!aStyle) {
    FOwnStyle = std::make_unique<vlx::model::TZVStyle>();
    aStyle = FOwnStyle.get();
  }
  FStyle = aStyle;
  FData = std::make_unique<vlx::model::TZVRootData>(FStyle);
}

TCustomZediVeru::~TCustomZediVeru() { FData.reset(); }

void TCustomZediVeru::SetStyle(vlx::model::TZVStyle* aStyle) {
  FStyle = aStyle ? aStyle : FOwnStyle.get();
  FData->SetZVStyle(FStyle);
}

void TCustomZediVeru::Format() { FData->NormalizeDocument(0, true); }

}  // namespace vlx::editing
