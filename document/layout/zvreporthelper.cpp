#include "document/layout/zvreporthelper.h"

#include <cmath>

#include "document/model/zvstyle.h"

namespace vlx::doclayout {

using namespace vlx::model;

namespace {

// A header or footer is one page this tall.
constexpr int kWholeHeight = 2147483647;

}  // namespace

TZVReportHelper::TZVReportHelper()
    : FOwnStyle(std::make_unique<TZVStyle>()), FOwnData(std::make_unique<TZVRootData>(FOwnStyle.get())) {
  FData = FOwnData.get();
}

TZVReportHelper::TZVReportHelper(TCustomZVData& aData) : FData(&aData) {}

TZVReportHelper::~TZVReportHelper() = default;

void TZVReportHelper::Init(vlx::canvas::IZVCanvas& aCanvas, int aPageWidth) {
  FAdapter = std::make_unique<TZVLayoutAdapter>(aCanvas.PixelsPerInch());
  FLayout.reset();
  TZVStyle* style = FData->GetZVStyle();
  if (!style) return;
  auto flow = FAdapter->BuildFlow(*FData, *style);
  FLayout = std::make_unique<vlx::layout::TLayoutDocument>(flow, std::max(1, aPageWidth), aCanvas.PixelsPerInch());
}

bool TZVReportHelper::FormatNextPage(int aMaxHeight) {
  return FLayout && FLayout->FormatNextPage(std::max(1, aMaxHeight));
}

int TZVReportHelper::GetPagesCount() const { return FLayout ? FLayout->PageCount() : 0; }

int TZVReportHelper::GetPageNo(const TCustomZVData* aData, int aItemNo, int aOffsetInItem) const {
  if (!FLayout || !FAdapter) return -1;
  const int key = FAdapter->KeyOf(aData, aItemNo);
  return key < 0 ? -1 : FLayout->PageOfKey(key, aOffsetInItem);
}

void TZVReportHelper::DrawPage(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview,
                               int aHeight, int aFieldPageNo, int aFieldPageCount) {
  if (!FLayout || aPageNo < 1 || aPageNo > FLayout->PageCount()) return;
  if (!TransparentBackground) {
    aCanvas.SetBrush(0xFFFFFF, vlx::canvas::TZVBrushStyle::bsSolid);
    aCanvas.FillRect(QRectF(aLeft, aTop, FLayout->PageWidth(), aHeight));
  }
  const auto& keys = FAdapter->Keys();
  auto onLink = [&](int aKey, const QRectF& aRect) {
    if (!OnDrawHyperlink || aKey < 0 || aKey >= int(keys.size())) return;
    OnDrawHyperlink(*this, *keys[size_t(aKey)].Data, keys[size_t(aKey)].ItemNo, aRect.toAlignedRect());
  };
  auto onCheckpoint = [&](int aKey, const QString&, double aX, double aY) {
    if (!OnDrawCheckpoint || aKey < 0 || aKey >= int(keys.size())) return;
    const TZVLayoutKey& k = keys[size_t(aKey)];
    const TZVCPInfo* cp = k.Data->GetItem(k.ItemNo)->Checkpoint;
    // Only checkpoints that ask for the event.
    if (!cp || !cp->RaiseEvent) return;
    OnDrawCheckpoint(*this, *k.Data, k.ItemNo, int(std::lround(aX)), int(std::lround(aY)));
  };
  FLayout->DrawPage(aPageNo, aCanvas, aLeft, aTop, aHeight, aPreview, onLink, onCheckpoint, aFieldPageNo,
                    aFieldPageCount);
}

void TZVReportHelper::DrawPageAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview,
                                 int aHeight) {
  DrawPage(aLeft, aTop, aPageNo, aCanvas, aPreview, aHeight, 0, 0);
}

void TZVReportHelper::Clear() {
  FLayout.reset();
  FAdapter.reset();
  if (FOwnData) FOwnData->Clear();
}

void TZVReportHelper::SetHeader(TZVReportHelper* aHelper, TZVHFType aType) { FHeaders[int(aType)] = aHelper; }

void TZVReportHelper::SetFooter(TZVReportHelper* aHelper, TZVHFType aType) { FFooters[int(aType)] = aHelper; }

namespace {

TZVReportHelper* Pick(TZVReportHelper* const aHelpers[3], int aPageNo) {
  if (aPageNo == 1 && aHelpers[int(TZVHFType::zvhftFirstPage)]) return aHelpers[int(TZVHFType::zvhftFirstPage)];
  if (aPageNo % 2 == 0 && aHelpers[int(TZVHFType::zvhftEvenPages)]) return aHelpers[int(TZVHFType::zvhftEvenPages)];
  return aHelpers[int(TZVHFType::zvhftNormal)];
}

}  // namespace

TZVReportHelper* TZVReportHelper::HeaderFor(int aPageNo) const { return Pick(FHeaders, aPageNo); }

TZVReportHelper* TZVReportHelper::FooterFor(int aPageNo) const { return Pick(FFooters, aPageNo); }

void TZVReportHelper::DrawDecoration(TZVReportHelper* aHelper, int aLeft, int aTop, int aPageNo,
                                     vlx::canvas::IZVCanvas& aCanvas, int aWidth, int aHeight) {
  if (!aHelper) return;
  if (!aHelper->FLayout || aHelper->FLayout->PageWidth() != std::max(1, aWidth)) {
    aHelper->Init(aCanvas, aWidth);
    while (aHelper->FormatNextPage(kWholeHeight)) {}
  }
  aHelper->DrawPage(aLeft, aTop, 1, aCanvas, false, aHeight, aPageNo, GetPagesCount());
}

void TZVReportHelper::DrawHeaderAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth,
                                   int aHeight) {
  DrawDecoration(HeaderFor(aPageNo), aLeft, aTop, aPageNo, aCanvas, aWidth, aHeight);
}

void TZVReportHelper::DrawFooterAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth,
                                   int aHeight) {
  DrawDecoration(FooterFor(aPageNo), aLeft, aTop, aPageNo, aCanvas, aWidth, aHeight);
}

}  // namespace vlx::doclayout
