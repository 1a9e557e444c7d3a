#include "document/formats/text/textitems.h"

#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// A run of LineWidth characters: "=" for a line of 2 pixels and more at 96 per inch, else "-".
QString BreakAsText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  auto& br = const_cast<TZVBreakItemInfo&>(static_cast<const TZVBreakItemInfo&>(aItem));
  if (br.LineWidth < 1) br.LineWidth = 1;  // stored back, as the item reports it from now on
  const TZVStyle* style = const_cast<TCustomZVData&>(c.Data).GetZVStyle();
  const int pixels = style ? style->GetAsStandardPixels(br.LineWidth) : br.LineWidth;
  return QString(br.LineWidth, pixels >= 2 ? u'=' : u'-');
}

QString MarkerText(const TCustomZVItemInfo& aItem, TZVTextItemContext& c) {
  const TZVStyle* style = const_cast<TCustomZVData&>(c.Data).GetZVStyle();
  if (!style) return {};
  return MarkerAsText(static_cast<const TZVMarkerItemInfo&>(aItem).Marker, *style,
                      c.SavingData && c.SavingData->ForANSI);
}

}  // namespace

void RegisterTextItemKinds(TZVTextItemWriters& aTable) {
  aTable.Register(zvsBreak, {.AsText = BreakAsText});
  aTable.Register(zvsTab,
                  {.AsText = [](const TCustomZVItemInfo&, TZVTextItemContext&) { return QStringLiteral("\t"); }});
  aTable.Register(zvsListMarker, {.AsText = MarkerText});
  // Pictures, bullets, hotspots and controls have no text.
}

}  // namespace vlx::formats
