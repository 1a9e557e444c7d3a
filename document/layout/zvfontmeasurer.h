// The model's measuring and table-formatting seams answered by the fonts layer and the layout, so
// the items measure with the faces pages are drawn in.
#pragma once

#include "document/model/zvmeasurer.h"
#include "document/model/zvtable.h"
#include "platform/layout/linebreaker.h"

namespace vlx::doclayout {

// The pixel em of the platform's height rule; metrics rounded once from the face's design values.
class TZVFontTextMeasurer : public vlx::model::IZVTextMeasurer {
 public:
  vlx::model::TZVTextMetrics Metrics(const vlx::model::TZVFont& aFont, int aPixelsPerInch) override;
  int TextWidth(const vlx::model::TZVFont& aFont, int aPixelsPerInch, const QString& aText) override;
};

// Lays the table's cells out at the document width and stores their last layout (left, top, width,
// height in pixels at 96 ppi).
class TZVLayoutTableFormatter : public vlx::model::IZVTableFormatter {
 public:
  void Format(vlx::model::TZVTableItemInfo& aTable, vlx::model::TCustomZVData& aData, int aDocWidth) override;
};

// Installs both for the life of the object (the stub and the model's own rule come back after).
class TZVLayoutSeams {
 public:
  TZVLayoutSeams();
  ~TZVLayoutSeams();
  TZVLayoutSeams(const TZVLayoutSeams&) = delete;
  TZVLayoutSeams& operator=(const TZVLayoutSeams&) = delete;

 private:
  TZVFontTextMeasurer FMeasurer;
  TZVLayoutTableFormatter FFormatter;
};

}  // namespace vlx::doclayout
