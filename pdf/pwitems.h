// The document items: one object per text run, shape, image, clip, path, paragraph or table, in
// native pixels; the band and page containers, engine states and image resources.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

#include "pdf/pwfont.h"
#include "pdf/pwsettings.h"
#include "pdf/pwutils.h"

namespace vlx::pdf {

enum class TpwShapeType {
  stLine,
  stRectangle,
  stRoundRect,
  stEllipse,
  stPolygon,
  stPolyLine,
  stArc,
  stChord,
  stPie,
  stPolyBezier
};
enum class TpwPenJoinStyle { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum class TpwPenCapStyle { pcsNone, pcsRound, pcsSquare, pcsFlat };
enum class TpwPathOperation {
  poBeginPath,
  poEndPath,
  poCloseFigure,
  poAbortPath,
  poFillPath,
  poStrokeAndFillPath,
  poStrokePath,
  poSelectClipPath
};
// Point types of a poly-draw item.
enum : std::uint8_t { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };

// A picture the engine keeps: the decoded pixels and, when it came encoded, its bytes ("png",
// "jpeg", "bmp").
struct TpwGraphic {
  QImage Image;
  QByteArray Encoded;
  QByteArray Format;
  bool IsStream = false;  // an encoded image stream that belongs to its item or caller
  int Width() const;
  int Height() const;
  // The bytes the graphic is saved as (its own encoding, else BMP).
  QByteArray SavedBytes() const;
};
using TpwGraphicPtr = std::shared_ptr<TpwGraphic>;

class TpwDocumentItem {
 public:
  virtual ~TpwDocumentItem() = default;
};
using TpwItemPtr = std::shared_ptr<TpwDocumentItem>;
using TpwItemList = std::vector<TpwItemPtr>;

struct TpwIntPoint {
  int X = 0;
  int Y = 0;
};

class TpwTextItem : public TpwDocumentItem {
 public:
  double X = 0, Y = 0;
  QStringList Lines;
  int RotationAngle = 0;
  TFont Font;
  TBrush Brush;
  TpwTextEffects TextEffects;
  bool IsClipRect() const { return FIsClipRect; }
  void SetIsClipRect(bool aValue) {
    FIsClipRect = aValue;
    if (!aValue) ClipRect = {};
  }
  TpwRect ClipRect;
  TpwHAlignment Alignment = TpwHAlignment::haLeft;
  bool IsFromMetafile = false;
  bool IsWideString = false;
  TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
  double WidthOfTheText = -1.0;
  TpwIntPoint CenterAndRightAlignTextPos;
  int MaxDigitWidth = 0;
  std::vector<double> CharSpaceArray;
  // Sets the width and the centre-and-right position from a measured width.
  void SetMeasuredWidth(double aWidth);

 private:
  bool FIsClipRect = false;
};

class TpwTextBoxItem : public TpwTextItem {
 public:
  double BoxWidth = 0, BoxHeight = 0;
  TpwFrame Frame;
  TpwHAlignment HAlign = TpwHAlignment::haLeft;
  TpwVAlignment VAlign = TpwVAlignment::vaTop;
  TPen Pen;
};

class TpwImageItem : public TpwDocumentItem {
 public:
  TpwImageItem() = default;
  // Position and size from a rectangle given in any corner order.
  explicit TpwImageItem(const TpwRect& aRect);
  double X = 0, Y = 0, Width = 0, Height = 0;
  int IndexNo = -1;
  TpwFrame Frame;
  TPen Pen;
  TBrush Brush;
  TpwImageSettings Settings;
  TpwRect DisplayRect;
  bool IsFromMetafile = false;
};

class TpwImageStream : public TpwImageItem {
 public:
  using TpwImageItem::TpwImageItem;
  QByteArray Stream;
  int ImageWidth = 0, ImageHeight = 0;
};

class TpwShapeItem : public TpwDocumentItem {
 public:
  std::unique_ptr<TBrush> Brush;  // only a filled shape has one
  TPen Pen;
  TpwShapeType ShapeType = TpwShapeType::stLine;
  TpwPoints Points;
  int NoPoints() const { return int(Points.size()); }
  void SetPoints(const TpwPoints& aPoints) { Points = aPoints; }
  TpwPenJoinStyle PenJoinStyle = TpwPenJoinStyle::pjsNone;
  TpwPenCapStyle PenCapStyle = TpwPenCapStyle::pcsNone;
  TpwLineArtSettings LineArtSettings;
};

class TpwPolyShapeItem : public TpwDocumentItem {
 public:
  std::vector<std::unique_ptr<TpwShapeItem>> Shapes;
  bool FillAlternate = false;
};

class TpwPolyPolygonItem : public TpwDocumentItem {
 public:
  std::unique_ptr<TBrush> Brush;
  TPen Pen;
  int NoPoly = 0;
  bool FillAlternate = false;
  std::vector<int> NoPoints;  // [0] the total, then one count per polygon
  TpwPoints Points;
};

class TpwPolyDrawItem : public TpwDocumentItem {
 public:
  std::unique_ptr<TBrush> Brush;
  std::unique_ptr<TPen> Pen;
  std::vector<std::uint8_t> Operations;
  TpwPoints Points;
  int NoPoints() const { return int(Points.size()); }
};

class TpwClipItem : public TpwDocumentItem {
 public:
  TBrush Brush;
  TPen Pen;
  bool Restore = false;
  unsigned Mode = 0;  // region combine mode (1 intersects)
  std::vector<TpwIntRect> ClipRects;
  int NoRects() const { return int(ClipRects.size()); }
  void SetRects(int aCount) { ClipRects.resize(std::size_t(std::max(0, aCount))); }
  TpwIntRect GetRects(int aPosition) const { return ClipRects.at(std::size_t(aPosition)); }
};

class TpwEOFItem : public TpwDocumentItem {
 public:
  bool Status = false;
};

// A path element: the path operators between which shapes are recorded, or, from a page's
// display list, the elements themselves (Elements).
class TpwPathItem : public TpwDocumentItem {
 public:
  std::unique_ptr<TBrush> Brush;
  std::unique_ptr<TPen> Pen;
  TpwPathOperation PathOperation = TpwPathOperation::poBeginPath;
  unsigned Mode = 0;
  bool FillAlternate = false;
};

class TpwParagraphItem : public TpwDocumentItem {
 public:
  double X = 0, Y = 0, Width = 0, Height = 0;
  TFont Font;
  TBrush Brush;
  QStringList Lines;
  TpwTextFormatting Settings;
  TpwTextEffects TextEffects;
};

class TpwTableItem;

// The items of one band or page.
class TpwBandItem {
 public:
  virtual ~TpwBandItem() = default;
  TpwItemList DocumentItems;
  TpwItemList TextItems;
  double OffsetY = 0;
};

class TpwPageItem : public TpwBandItem {
 public:
  TpwPageSettings Settings;
};

// One saved drawing state.
struct TpwEngineState {
  TFont Font;
  TPen Pen;
  TBrush Brush;
  TpwImageSettings ImageSettings;
  TpwTextFormatting TextFormatting;
  TpwTableSettings TableSettings;
  TpwPageSettings Page;
  TpwTextEffects TextEffects;
};

struct TpwHashValue {
  MD5Digest HashValue{};
  QString Objectnumber;
  bool Equal = false;
  bool FirstTime = false;
};

// One line per item, numbers with at most two decimals: the golden form of page tests.
QString DumpItem(const TpwDocumentItem& aItem);
QStringList DumpItems(const TpwItemList& aItems);

}  // namespace vlx::pdf
