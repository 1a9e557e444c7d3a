/*
 * Implements the program's own document items: library references, invisible markers, condition
 * boxes, page-number fields, and image-map and barcode pictures. Library items hold an id in Tag
 * and look up caption, hints and sizes through the session's open project when asked, so a missing
 * entry shows up as a deleted item. The report context switches the editor's presentation off:
 * hints become empty, and placeholders and condition boxes take no room and draw nothing.
 * Page-number fields instead get their text from the running generator just before they are
 * measured or painted. Registration ties the style numbers to factories for these classes.
 */
#include "editing/items/vlx_zvitems.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "data/connection/service_access.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/session/data_session.h"
#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvmath.h"
#include "document/model/zvmeasurer.h"
#include "document/model/zvstyle.h"
#include "editing/items/vlx_zvutils.h"
#include "services/graphics.h"
#include "services/strings.h"

namespace vlx::editing {

using namespace vlx::model;
using vlx::canvas::IZVCanvas;
using vlx::canvas::TZVBrushStyle;
using vlx::canvas::TZVPenStyle;

const QString VlxDeletedItemHint = QStringLiteral("Associated library item has been deleted");
const QString VlxDeletedItemDescription = QStringLiteral("This item can safely be removed or replaced by another one");

namespace {

// The low byte is red and the third byte is blue, the reverse of the usual RGB notation: 0x0000FF
// is red, and 0x990099 reads the same both ways.
constexpr std::int32_t kPureRed = 0x0000FF;
constexpr std::int32_t kDeletedLineColor = 0xB2B2F2;  // RGB F2B2B2
constexpr std::int32_t kWindowText = static_cast<std::int32_t>(0xFF000008);
constexpr std::int32_t kZigZagColor = 0x990099;
constexpr std::int32_t kGrey = 0x808080;
constexpr std::int32_t kBoxBack = 0xEEEEEE;
constexpr std::int32_t kBoxFont = 0x3600D5;  // RGB D50036
// Limits the work for a very wide item: at 2 pixels a step, 1024 points reach 2046 pixels from the
// left edge.
constexpr int kMaxZigZagPoints = 1024;

// A tag may carry a link part behind the id, between "#/" and "\#": "42#/topic\#" has the id "42"
// and the target "topic". The match is greedy, so it runs to the last "\#" in the tag.
const QRegularExpression& TagLinkPart() {
  static const QRegularExpression re(QStringLiteral(R"(#/.*\\#)"));
  return re;
}
// The lookbehind and lookahead keep both delimiters out of the match, so capture 0 is the bare
// target.
const QRegularExpression& TagTarget() {
  static const QRegularExpression re(QStringLiteral(R"((?<=#/).*(?=\\#))"));
  return re;
}

// The open project of the session the document's items work for; null without one.
data::TVlxProjectScope* ProjectOf(const TCustomZVData* aZVData) {
  data::TVlxDataSession* session = ItemSessionOf(aZVData);
  return session ? session->FindProjectScope() : nullptr;
}

// Null means no session, no open project or no such id in the cache. The hint methods show all
// three as a deleted item.
const data::TVlxLibraryItemsCacheInfo* CachedLibraryItem(const TCustomZVData* aZVData, const QString& anId) {
  data::TVlxProjectScope* project = ProjectOf(aZVData);
  return project ? project->LibraryItemsCache().GetItemFromCache(anId) : nullptr;
}

// Used for measuring the condition box. PaintText sets Arial 10 on the canvas by itself, and the
// two must stay the same or the text no longer fits the box.
TZVFont ConditionalFont() {
  TZVFont font;
  font.Name = QStringLiteral("Arial");
  font.SetSize(10);
  return font;
}

}  // namespace

// --- base ---

TVlxZVItemBase::TVlxZVItemBase(TCustomZVData* aZVData)
    : TZVLabelItemInfo(aZVData),
      FSvcGraphics(data::FindService<services::IVlxCliServiceGraphics>()),
      FSvcStrings(data::FindService<services::IVlxCliServiceStrings>()) {}

// Delegates to the other constructor so that the services are looked up in one place.
TVlxZVItemBase::TVlxZVItemBase(TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo)
    : TVlxZVItemBase(aZVData) {
  FText = aText;
  FTextStyleNo = aTextStyleNo;
  VAlign = TZVVAlign::zvvaBaseline;
}

TVlxZVItemBase::~TVlxZVItemBase() = default;

// A derived class needs its own override, or the new item would be a plain TVlxZVItemBase.
std::unique_ptr<TCustomZVItemInfo> TVlxZVItemBase::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TVlxZVItemBase>(aZVData);
}

bool TVlxZVItemBase::GetBoolValue(TZVItemBoolProperty aProp) const {
  if (aProp == TZVItemBoolProperty::zvbpClickSelect) return true;
  return TZVLabelItemInfo::GetBoolValue(aProp);
}

QString TVlxZVItemBase::GetTagAsString() const {
  // remove edits the string in place, so it works on a copy and Tag keeps its link part. A tag
  // without one comes back whole.
  QString result = Tag;
  return result.remove(TagLinkPart());
}

// An empty result stands for "no target"; the variable item uses that to decide whether it is a
// jump.
QString TVlxZVItemBase::GetTargetAsString() const {
  const QRegularExpressionMatch m = TagTarget().match(Tag);
  return m.hasMatch() ? m.captured(0) : QString();
}

// Sizes in the code are meant for 96 dpi: a value of 2 becomes 3 at 144 dpi and 4 at 192.
int TVlxZVItemBase::ScaleToDocumentDpi(int aValue, int aPixelsPerInch) { return MulDiv(aValue, aPixelsPerInch, 96); }

bool TVlxZVItemBase::InReportContext() const { return IsReportContext(FParentZVData); }

void TVlxZVItemBase::Paint(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
                           TCustomZVData* aZVData) {
  // Goes through PaintText so that a derived item can replace the text drawing alone.
  PaintText(aX, aY, aCanvas, aState, aDli, aZVData);
}

void TVlxZVItemBase::PaintText(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                               const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // The qualified call is needed: this class's own Paint would lead straight back here without
  // end.
  TZVLabelItemInfo::Paint(aX, aY, aCanvas, aState, aDli, aZVData);
}

void TVlxZVItemBase::DrawLibraryItemFrame(IZVCanvas& aCanvas, int aX, int aY, TZVItemDrawStates aState,
                                          std::int32_t aLineColor, std::int32_t aBackColor, int anIconIndex) {
  const int ppi = DocumentPixelsPerInch();
  const int width = GetWidth(ZVStyle(), ppi), height = GetHeight(ZVStyle(), ppi);
  // A QImage with a zero side is null and cannot be painted on.
  if (width <= 0 || height <= 0) return;
  const QString title = HintText();
  std::int32_t fontColor = kWindowText, lineColor = aLineColor;
  // The deleted state is recognised by the title itself, which HintText sets to this constant when
  // there is no cache entry. An ordinary library title must therefore never have the same text.
  if (title == VlxDeletedItemHint) {
    fontColor = kPureRed;
    lineColor = kDeletedLineColor;
  }
  const services::TDrawingStyle style =
      aState.Contains(TZVItemDrawState::zvidsSelected) ? services::dsSelected : services::dsNormal;
  if (FSvcGraphics) {
    // The service paints on a QPainter; the frame reaches the item's canvas as an image.
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are undefined until filled; without this, spots the service
    // leaves unpainted would show leftovers.
    frame.fill(Qt::transparent);
    {
      // The block ends the painter before the image is handed to the canvas.
      QPainter painter(&frame);
      FSvcGraphics->DrawLibItemFrame(painter, title, HintDescription(), 0, 0, width, height, ppi, nullptr, anIconIndex,
                                     aBackColor, lineColor, fontColor, style, true);
    }
    aCanvas.DrawImage(QRect(aX, aY, width, height), frame);
    return;
  }
  // Without the graphics service a plain rectangle marks the place, with no title or icon.
  aCanvas.SetBrush(aBackColor, TZVBrushStyle::bsSolid);
  aCanvas.SetPen(lineColor, 1, TZVPenStyle::psSolid);
  aCanvas.Rectangle(QRect(aX, aY, width, height));
}

// --- library references ---

void TVlxZVItemFromLib::AfterLoading(TZVLoadFormat aFileFormat) {
  TVlxZVItemBase::AfterLoading(aFileFormat);
  // Replaces the caption stored in the document with the library's current one. The cache is asked
  // first, the library itself only on a miss. Without an open project the caption stays empty, and
  // so the text is cleared.
  const QString id = GetTagAsString();
  QString caption;
  if (const data::TVlxLibraryItemsCacheInfo* info = CachedLibraryItem(FParentZVData, id)) caption = info->Caption;
  else if (data::TVlxProjectScope* project = ProjectOf(FParentZVData))
    caption = project->LibraryItems().GetItemCaption(id);
  if (caption != Text()) SetText(caption);
}

QString TVlxZVItemFromLib::HintText() const {
  // Empty in a report, which also keeps the deleted marking out of the output, since that marking
  // depends on this text.
  if (InReportContext()) return {};
  const data::TVlxLibraryItemsCacheInfo* info = CachedLibraryItem(FParentZVData, GetTagAsString());
  return info ? info->HintTitle : VlxDeletedItemHint;
}

QString TVlxZVItemFromLib::HintDescription() const {
  if (InReportContext()) return {};
  const data::TVlxLibraryItemsCacheInfo* info = CachedLibraryItem(FParentZVData, GetTagAsString());
  return info ? info->HintDescription : VlxDeletedItemDescription;
}

TVlxZVItemLibVariable::TVlxZVItemLibVariable(TCustomZVData* aZVData) : TVlxZVItemFromLib(aZVData) {
  StyleNo = vlxsLibVariable;
}
TVlxZVItemLibVariable::TVlxZVItemLibVariable(TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo)
    : TVlxZVItemFromLib(aZVData, aText, aTextStyleNo) {
  StyleNo = vlxsLibVariable;
}
std::unique_ptr<TCustomZVItemInfo> TVlxZVItemLibVariable::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TVlxZVItemLibVariable>(aZVData);
}

bool TVlxZVItemLibVariable::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  // A variable acts as a link just when its tag holds a target, as in "42#/topic\#"; a bare "42"
  // does not.
  if (aProp == TZVItemBoolPropertyEx::zvbpJump) return !GetTargetAsString().isEmpty();
  return TVlxZVItemFromLib::GetBoolValueEx(aProp, aZVStyle);
}

QString TVlxZVItemLibVariable::GetVariableValue() const {
  // Reads the library at each call, so an edited variable gives its new value without the item
  // being touched. Without an open project the value is empty.
  data::TVlxProjectScope* project = ProjectOf(FParentZVData);
  return project ? project->LibraryItems().GetItemContentAsText(GetTagAsString()) : QString();
}

void TVlxZVItemLibVariable::PaintText(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                                      const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  TVlxZVItemFromLib::PaintText(aX, aY, aCanvas, aState, aDli, aZVData);
  const int left = aX, right = aX + aDli.Width, bottom = aY + aDli.Height;
  if (!InReportContext()) {
    std::vector<QPoint> points;
    // Points lie 2 pixels apart and alternate between two heights. With left 10 and right 17 the x
    // values are 10, 12, 14 and 16.
    for (int x = left; x < right && static_cast<int>(points.size()) < kMaxZigZagPoints; x += 2)
      points.emplace_back(x, points.size() % 2 == 0 ? bottom - 2 : bottom);
    // Pulls the last point to the right edge, from 16 to 17 in that example, so the line ends
    // exactly with the item. When the point limit was reached, this draws the rest as one straight
    // stroke.
    if (!points.empty()) points.back().setX(right);
    // A single point, as for an item at most 2 pixels wide, has no segment to draw.
    if (points.size() >= 2) {
      aCanvas.SetPen(kZigZagColor, 1, TZVPenStyle::psSolid);
      aCanvas.MoveTo(points.front().x(), points.front().y());
      for (std::size_t k = 1; k < points.size(); ++k) aCanvas.LineTo(points[k].x(), points[k].y());
    }
  }
  if (HintText() == VlxDeletedItemHint) {
    aCanvas.SetPen(kPureRed, 1, TZVPenStyle::psSolid);
    // The clear brush leaves the inside alone, so the text painted before stays readable under the
    // red outline.
    aCanvas.SetBrush(kPureRed, TZVBrushStyle::bsClear);
    aCanvas.Rectangle(QRect(left, aY, aDli.Width, aDli.Height));
  }
}

// In a report the placeholder takes no room. Without a style to convert the size, the
// placeholder's number is used as pixels unchanged.
int TVlxZVItemLibPlaceholder::GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  if (InReportContext()) return 0;
  return aZVStyle ? aZVStyle->GetAsPixels(PlaceholderWidth(), aPixelsPerInch) : PlaceholderWidth();
}

int TVlxZVItemLibPlaceholder::GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const {
  if (InReportContext()) return 0;
  return aZVStyle ? aZVStyle->GetAsPixels(PlaceholderHeight(), aPixelsPerInch) : PlaceholderHeight();
}

int TVlxZVItemLibPlaceholder::GetMinWidth(const TZVScreenAndDevice*, IZVCanvas*, TCustomZVData*) const {
  // The minimum is the full width, since a frame cannot be wrapped or narrowed like text.
  return GetWidth(ZVStyle(), DocumentPixelsPerInch());
}

bool TVlxZVItemLibPlaceholder::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpActualPrintSize) return false;
  return TVlxZVItemFromLib::GetBoolValueEx(aProp, aZVStyle);
}

void TVlxZVItemLibPlaceholder::Paint(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                                     const TZVDrawLineInfo&, TCustomZVData*) {
  if (InReportContext()) return;
  DrawLibraryItemFrame(aCanvas, aX, aY, aState, LineColor(), BackColor(), IconIndex());
}

void TVlxZVItemLibPlaceholder::OnDocWidthChange(int, TZVDrawLineInfo& aDli, IZVCanvas*, TCustomZVData*,
                                                const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                                                TZVDocWidthChangeStates) {
  // Layout for a device uses that device's resolution, so the frame keeps its proportion to the
  // text; without one the document's own resolution applies. The label's text measuring is not
  // called, because the frame's size does not depend on the caption.
  const int ppi = aSad ? aSad->ppixDevice : DocumentPixelsPerInch();
  aHShift = 0;
  aDli.Width = GetWidth(ZVStyle(), ppi);
  aDli.Height = GetHeight(ZVStyle(), ppi);
  aDesc = 0;
}

// Writes the two constructors and NewInstance for classes that differ in nothing but base and
// style number. The number is set in the body, after the base constructor has run, so the most
// derived class wins: TVlxZVTotalPagesNumberItem ends with vlxsTotalPagesNumber although its base
// set vlxsPageNumber.
#define VLX_ITEM_CONSTRUCTORS(Class, Base, Number)                                      \
  Class::Class(TCustomZVData* aZVData) : Base(aZVData) { StyleNo = Number; }            \
  Class::Class(TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo) \
      : Base(aZVData, aText, aTextStyleNo) {                                            \
    StyleNo = Number;                                                                   \
  }                                                                                     \
  std::unique_ptr<TCustomZVItemInfo> Class::NewInstance(TCustomZVData* aZVData) const { \
    return std::make_unique<Class>(aZVData);                                            \
  }

VLX_ITEM_CONSTRUCTORS(TVlxZVItemLibMovie, TVlxZVItemLibPlaceholder, vlxsLibMovie)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemLibDocument, TVlxZVItemLibPlaceholder, vlxsLibDocument)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemLibHtmlCode, TVlxZVItemLibPlaceholder, vlxsLibHtmlCode)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemLibSnippet, TVlxZVItemLibPlaceholder, vlxsLibSnippet)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemInvisible, TVlxZVItemBase, vlxsInvisible)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemInvisibleTopicBeginner, TVlxZVItemInvisible, vlxsTopicBeginner)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemInvisibleTopicSeparator, TVlxZVItemInvisible, vlxsTopicSeparator)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemLegacyV2Anchor, TVlxZVItemBase, vlxsLegacyV2Anchor)
VLX_ITEM_CONSTRUCTORS(TVlxZVItemHtmlSepar, TVlxZVItemBase, zvsLabel)
VLX_ITEM_CONSTRUCTORS(TVlxZVTocNumberItem, TVlxZVPageFieldBase, vlxsTocNumber)
VLX_ITEM_CONSTRUCTORS(TVlxZVPageNumberItem, TVlxZVPageFieldBase, vlxsPageNumber)
VLX_ITEM_CONSTRUCTORS(TVlxZVTotalPagesNumberItem, TVlxZVPageNumberItem, vlxsTotalPagesNumber)

#undef VLX_ITEM_CONSTRUCTORS

int TVlxZVItemLibMovie::PlaceholderWidth() const {
  // The fallback of 320 x 200 equals the one SaveMovieHtml uses for missing meta values; change
  // both together.
  const data::TVlxLibraryItemsCacheInfo* info = CachedLibraryItem(FParentZVData, GetTagAsString());
  return info ? info->Width : 320;
}

int TVlxZVItemLibMovie::PlaceholderHeight() const {
  const data::TVlxLibraryItemsCacheInfo* info = CachedLibraryItem(FParentZVData, GetTagAsString());
  return info ? info->Height : 200;
}

// --- markers ---

bool TVlxZVItemInvisible::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpActualPrintSize) return false;
  return TVlxZVItemBase::GetBoolValueEx(aProp, aZVStyle);
}

void TVlxZVItemInvisible::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, IZVCanvas* aCanvas,
                                           TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                           int& aDesc, TZVDocWidthChangeStates aState) {
  // The label's measuring keeps its sizes current; the marker itself takes no room.
  TVlxZVItemBase::OnDocWidthChange(aDocWidth, aDli, aCanvas, aZVData, aSad, aHShift, aDesc, aState);
  // Has to come after the base call, which receives the same variables by reference and may fill
  // them.
  aDli.Width = 0;
  aDli.Height = 0;
  aDesc = 0;
}

void TVlxZVItemInvisibleTopicBeginner::FollowCurrentTopic() const {
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(FParentZVData);
  // Both conditions count: a running generator alone is not enough, since a document outside the
  // report must not move the generator's current topic.
  if (gen.Runs() && InReportContext()) gen.SetCurrentTopic(Text());
}

TVlxZVItemConditional::TVlxZVItemConditional(TCustomZVData* aZVData) : TVlxZVItemBase(aZVData) {
  StyleNo = vlxsConditional;
  ProtectTextStyleNo = true;
}

TVlxZVItemConditional::TVlxZVItemConditional(TCustomZVData* aZVData, const QString& aText, std::int32_t aTextStyleNo)
    : TVlxZVItemBase(aZVData, aText, aTextStyleNo) {
  StyleNo = vlxsConditional;
  ProtectTextStyleNo = true;
}

std::unique_ptr<TCustomZVItemInfo> TVlxZVItemConditional::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TVlxZVItemConditional>(aZVData);
}

// The operation goes into the label text and the condition into Tag, both in upper case. Code that
// sets the text or Tag directly bypasses that conversion.
void TVlxZVItemConditional::SetOperation(const QString& aValue) { SetText(aValue.toUpper()); }
void TVlxZVItemConditional::SetCondition(const QString& aValue) { Tag = aValue.toUpper(); }
QString TVlxZVItemConditional::HintText() const { return Operation() + u' ' + Condition(); }

void TVlxZVItemConditional::BoxSize(int aPixelsPerInch, int& aWidth, int& aHeight) const {
  // Set before the report test because callers pass uninitialised variables and rely on getting 0
  // in a report.
  aWidth = aHeight = 0;
  if (InReportContext()) return;
  const TZVFont font = ConditionalFont();
  IZVTextMeasurer& measurer = TextMeasurer();
  // Two borders of 1 and two paddings of 2, each scaled: 2 + 4 = 6 pixels at 96 dpi, 4 + 8 = 12 at
  // 192.
  const int frame = 2 * ScaleToDocumentDpi(1, aPixelsPerInch) + 2 * ScaleToDocumentDpi(2, aPixelsPerInch);
  aWidth = measurer.TextWidth(font, aPixelsPerInch, Operation() + u' ' + Condition()) + frame;
  aHeight = measurer.Metrics(font, aPixelsPerInch).Height + frame;
}

int TVlxZVItemConditional::GetWidth(const TZVStyle*, int aPixelsPerInch) const {
  int w, h;
  // Width, height, layout and painting all take their numbers from BoxSize, so the room reserved
  // and the box drawn cannot drift apart.
  BoxSize(aPixelsPerInch, w, h);
  return w;
}

int TVlxZVItemConditional::GetHeight(const TZVStyle*, int aPixelsPerInch) const {
  int w, h;
  BoxSize(aPixelsPerInch, w, h);
  return h;
}

int TVlxZVItemConditional::GetMinWidth(const TZVScreenAndDevice*, IZVCanvas*, TCustomZVData*) const {
  return GetWidth(ZVStyle(), DocumentPixelsPerInch());
}

bool TVlxZVItemConditional::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpActualPrintSize) return false;
  return TVlxZVItemBase::GetBoolValueEx(aProp, aZVStyle);
}

void TVlxZVItemConditional::OnDocWidthChange(int, TZVDrawLineInfo& aDli, IZVCanvas*, TCustomZVData*,
                                             const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                                             TZVDocWidthChangeStates) {
  const int ppi = aSad ? aSad->ppixDevice : DocumentPixelsPerInch();
  aHShift = 0;
  BoxSize(ppi, aDli.Width, aDli.Height);
  aDesc = 0;
}

void TVlxZVItemConditional::Paint(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                                  const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  if (InReportContext()) return;
  TVlxZVItemBase::Paint(aX, aY, aCanvas, aState, aDli, aZVData);
}

void TVlxZVItemConditional::PaintText(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                                      const TZVDrawLineInfo&, TCustomZVData*) {
  if (InReportContext()) return;
  const int ppi = DocumentPixelsPerInch();
  const QString text = Operation() + u' ' + Condition();
  ResolveTextStyle();
  const TZVStyle* style = ZVStyle();
  const bool selected = aState.Contains(TZVItemDrawState::zvidsSelected);
  const bool current = aState.Contains(TZVItemDrawState::zvidsCurrent);
  // A selected item gets no highlight. Otherwise zvfhAlways highlights without further conditions,
  // while zvfhCurrent asks for the current item in a focused control. A current item that is not
  // highlighted gets the selection colour as its border only.
  const bool highlight = style && !selected &&
                         (style->FieldHighlightType == TZVFieldHighlightType::zvfhAlways ||
                          (style->FieldHighlightType == TZVFieldHighlightType::zvfhCurrent && current &&
                           aState.Contains(TZVItemDrawState::zvidsControlFocused)));
  std::int32_t pen = kGrey, brush = kBoxBack, fontColor = kBoxFont;
  if (highlight) {
    brush = style->SelColor;
    fontColor = style->SelTextColor;
  } else if (current && style) {
    pen = style->SelColor;
  }
  aCanvas.SetFont(QStringLiteral("Arial"), 10, 0, fontColor);
  aCanvas.SetPen(pen, ScaleToDocumentDpi(1, ppi), TZVPenStyle::psSolid);
  aCanvas.SetBrush(brush, TZVBrushStyle::bsSolid);
  int w, h;
  BoxSize(ppi, w, h);
  const QRect box(aX, aY, w, h);
  const int corner = ScaleToDocumentDpi(3, ppi);
  aCanvas.RoundRect(box, corner, corner);
  // The text inside the frame, its top at the frame's inner edge.
  aCanvas.SetTextAlign(vlx::canvas::taLeft | vlx::canvas::taTop);
  // The offset of 3 is the border of 1 plus the padding of 2 that BoxSize allows on each side.
  aCanvas.TextOut(box.left() + ScaleToDocumentDpi(3, ppi), box.top() + ScaleToDocumentDpi(3, ppi), text);
}

// --- page-number fields ---

void TVlxZVTocNumberItem::DumpProperties(TZVDumpWriter& aWriter) const {
  TVlxZVPageFieldBase::DumpProperties(aWriter);
  // Empty values are left out of the dump, unlike in GetExtraZVFProperties, which writes all
  // three.
  if (!TopicId.isEmpty()) aWriter.Property(QStringLiteral("TopicId"), TZVDumpWriter::Quoted(TopicId));
  if (!TopicHelpId.isEmpty()) aWriter.Property(QStringLiteral("TopicHelpId"), TZVDumpWriter::Quoted(TopicHelpId));
  if (!PageNumber.isEmpty()) aWriter.Property(QStringLiteral("PageNumber"), TZVDumpWriter::Quoted(PageNumber));
}

void TVlxZVTocNumberItem::Assign(const TCustomZVItemInfo& aSource) {
  if (const auto* toc = dynamic_cast<const TVlxZVTocNumberItem*>(&aSource)) {
    TopicId = toc->TopicId;
    TopicHelpId = toc->TopicHelpId;
    PageNumber = toc->PageNumber;
    return;
  }
  TVlxZVPageFieldBase::Assign(aSource);
}

bool TVlxZVTocNumberItem::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  // Names must match those in GetExtraZVFProperties letter for letter, or a saved value is not
  // found again on loading. True means the property was taken; an unknown name is passed to the
  // base class, whose answer counts.
  if (aPropName == "vlxtopicid") TopicId = aValue;
  else if (aPropName == "vlxtopichelpid") TopicHelpId = aValue;
  else if (aPropName == "vlxpagenb") PageNumber = aValue;
  else return TVlxZVPageFieldBase::SetExtraCustomProperty(aPropName, aValue);
  return true;
}

void TVlxZVTocNumberItem::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  TVlxZVPageFieldBase::GetExtraZVFProperties(aLines);
  aLines.emplace_back("vlxtopicid", TopicId);
  aLines.emplace_back("vlxtopichelpid", TopicHelpId);
  aLines.emplace_back("vlxpagenb", PageNumber);
}

void TVlxZVPageNumberItem::UpdateText() {
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(FParentZVData);
  // The generator's page number is raised by one for display, so 4 is shown as "5". Outside a
  // report the field is empty.
  const QString text = gen.IsReport() ? QString::number(gen.CurrentPageNumber() + 1) : QString();
  if (text != Text()) SetText(text);
}

int TVlxZVPageNumberItem::GetMinWidth(const TZVScreenAndDevice* aSad, IZVCanvas* aCanvas,
                                      TCustomZVData* aZVData) const {
  // The method is const, yet the width depends on the page just being laid out, so the text is
  // refreshed through a cast first. Otherwise page 10 could be measured with the single digit of
  // page 9. The cast is valid only as long as the item itself was not created const.
  auto* self = const_cast<TVlxZVPageNumberItem*>(this);
  self->UpdateText();
  self->UpdateMe();
  return TVlxZVPageFieldBase::GetMinWidth(aSad, aCanvas, aZVData);
}

void TVlxZVPageNumberItem::Paint(int aX, int aY, IZVCanvas& aCanvas, TZVItemDrawStates aState,
                                 const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {
  // Refreshed again here, as the generator may have moved to another page since the item was
  // measured.
  UpdateText();
  TVlxZVPageFieldBase::Paint(aX, aY, aCanvas, aState, aDli, aZVData);
}

void TVlxZVTotalPagesNumberItem::UpdateText() {
  // Cleared first, so that nothing remains outside a report. The total is already a count and is
  // shown without the added one of the page number.
  SetText(QString());
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(FParentZVData);
  if (gen.IsReport()) SetText(QString::number(gen.TotalPageNumber()));
}

// --- pictures ---

TVlxZVItemImageMap::TVlxZVItemImageMap(TCustomZVData* aZVData) : TZVGraphicItemInfo(aZVData) {
  StyleNo = vlxsImageMap;
  // ConvertImageMapTextToHtml writes the stored coordinates unscaled, so a picture drawn at
  // another size would no longer match its areas.
  Resizable = false;
}
TVlxZVItemImageMap::TVlxZVItemImageMap(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage, TZVVAlign aVAlign)
    : TZVGraphicItemInfo(aZVData, std::move(aImage), aVAlign) {
  StyleNo = vlxsImageMap;
  Resizable = false;
}
std::unique_ptr<TCustomZVItemInfo> TVlxZVItemImageMap::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TVlxZVItemImageMap>(aZVData);
}

TVlxZVItemBarCode::TVlxZVItemBarCode(TCustomZVData* aZVData) : TZVGraphicItemInfo(aZVData) {
  StyleNo = vlxsBarCode;
  Resizable = false;
}
TVlxZVItemBarCode::TVlxZVItemBarCode(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage, TZVVAlign aVAlign)
    : TZVGraphicItemInfo(aZVData, std::move(aImage), aVAlign) {
  StyleNo = vlxsBarCode;
  Resizable = false;
}
std::unique_ptr<TCustomZVItemInfo> TVlxZVItemBarCode::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TVlxZVItemBarCode>(aZVData);
}

// --- registration ---

namespace {

// Each T has a static object of its own, built at the first call and kept until the program ends,
// so the returned reference stays valid for the registry. The name counts at that first call only.
template <class T>
const TZVItemClass& VlxItemClass(const char* aName) {
  static const TZVItemClass c{QString::fromLatin1(aName), [](TCustomZVData* d) { return std::make_unique<T>(d); }};
  return c;
}

}  // namespace

// Must run before items are created by style number through the registry. A new item class needs
// an entry here besides its constructors; TVlxZVItemHtmlSepar has none, as it carries the label's
// number zvsLabel.
void RegisterVlxItemClasses() {
  const TZVItemClass& movie = VlxItemClass<TVlxZVItemLibMovie>("TVlxZVItemLibMovie");
  RegisterItemClass(vlxsLibVariable, VlxItemClass<TVlxZVItemLibVariable>("TVlxZVItemLibVariable"));
  RegisterItemClass(vlxsLibMovie, movie);
  RegisterItemClass(vlxsLibDocument, VlxItemClass<TVlxZVItemLibDocument>("TVlxZVItemLibDocument"));
  RegisterItemClass(vlxsLibHtmlCode, VlxItemClass<TVlxZVItemLibHtmlCode>("TVlxZVItemLibHtmlCode"));
  RegisterItemClass(vlxsLibSnippet, VlxItemClass<TVlxZVItemLibSnippet>("TVlxZVItemLibSnippet"));
  RegisterItemClass(vlxsInvisible, VlxItemClass<TVlxZVItemInvisible>("TVlxZVItemInvisible"));
  RegisterItemClass(vlxsTopicBeginner,
                    VlxItemClass<TVlxZVItemInvisibleTopicBeginner>("TVlxZVItemInvisibleTopicBeginner"));
  RegisterItemClass(vlxsTopicSeparator,
                    VlxItemClass<TVlxZVItemInvisibleTopicSeparator>("TVlxZVItemInvisibleTopicSeparator"));
  RegisterItemClass(vlxsConditional, VlxItemClass<TVlxZVItemConditional>("TVlxZVItemConditional"));
  RegisterItemClass(vlxsTocNumber, VlxItemClass<TVlxZVTocNumberItem>("TVlxZVTocNumberItem"));
  RegisterItemClass(vlxsPageNumber, VlxItemClass<TVlxZVPageNumberItem>("TVlxZVPageNumberItem"));
  RegisterItemClass(vlxsTotalPagesNumber, VlxItemClass<TVlxZVTotalPagesNumberItem>("TVlxZVTotalPagesNumberItem"));
  RegisterItemClass(vlxsImageMap, VlxItemClass<TVlxZVItemImageMap>("TVlxZVItemImageMap"));
  RegisterItemClass(vlxsBarCode, VlxItemClass<TVlxZVItemBarCode>("TVlxZVItemBarCode"));
  RegisterItemClass(vlxsLegacyV2Anchor, VlxItemClass<TVlxZVItemLegacyV2Anchor>("TVlxZVItemLegacyV2Anchor"));
  // The old number shares the movie's factory. Its constructor sets vlxsLibMovie, so an item
  // created through the old number starts out with the current one.
  RegisterItemClass(vlxsLibMovieOld, movie);
}

}  // namespace vlx::editing
