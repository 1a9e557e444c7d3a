// Turns a page's display list into the engine's document items: text with a copy of the font,
// colours and background by mode, the origin moved from the alignment reference to the top-left,
// per-character advances, opaque backgrounds, clips, symbol fonts; shapes, paths, save and restore
// with restoring clip items; images looked up by MD5 and merged when drawn at the same rectangle;
// pattern fills as tiles; one end-of-page item. Coordinates are the canvas's pixels at the engine's
// input resolution; items are native pixels.
#pragma once

#include <functional>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

// Plays a picture the recorder kept as bytes into aRect on a canvas; false when it cannot read it.
// Without one, EMF and WMF bytes go to the canvas's own metafile player.
using TpwMetafilePlayer = std::function<bool(const QByteArray& aBytes, const QByteArray& aFormat, const QRectF& aRect,
                                             vlx::canvas::IZVCanvas& aCanvas)>;
void SetMetafilePlayer(TpwMetafilePlayer aPlayer);
const TpwMetafilePlayer& MetafilePlayer();

// The EMF processor's mapping of look-alike characters (U+2019 stays: extraction and search
// need the real quotation mark).
char16_t MapLookalikeChar(char16_t aChar);
// Drops the characters code page 1252 leaves undefined.
QString RemoveUndefinedAnsiChars(const QString& aText);
// True for a font whose only character set is the symbol set.
bool IsSymbolOnlyFont(const QString& aName);

class TpwMetafileProcessor {
 public:
  explicit TpwMetafileProcessor(TpwCustomDocumentEngine& aEngine);
  void Execute(const std::vector<vlx::canvas::TZVDisplayRecord>& aRecords, double aStartX, double aStartY);
  bool FCombineCharsToSentence = false;

 private:
  struct TState {
    vlx::canvas::TZVCanvasFont Font;
    TPen Pen;
    TBrush Brush;
    unsigned TextAlign = 0;
    bool BkTransparent = false;
    std::int32_t BkColor = 0xFFFFFF;
    bool IsClipRect = false;
    TpwRect ClipRect;
    int SymbolIdx = -1;
  };

  void Record(const vlx::canvas::TZVDisplayRecord& aRecord, int aDepth);
  TpwPoint Place(const QPointF& aPoint) const;
  TpwPoint Convert(const QPointF& aPoint) const;
  TFont ItemFont() const;
  TPen EnginePen() const;
  void AddShape(TpwShapeType aType, TpwPoints aPoints, bool aAlways = false);
  void Shape(const vlx::canvas::TZVShape& aShape);
  void Path(const vlx::canvas::TZVPath& aPath, bool aFill, bool aStroke);
  void FillRect(const QRectF& aRect);
  void Text(const vlx::canvas::TZVDisplayRecord& aRecord);
  void Image(const QRectF& aRect, const vlx::canvas::TZVCanvasImage& aImage);
  void Clip(const QRectF& aRect, const std::vector<QRectF>& aRects);
  void RestoreClip();
  void Append(const TpwItemPtr& aItem);
  void AppendText(const TpwItemPtr& aItem);
  void AlignTextOrigin(const QString& aText, const TFont& aFont, double& aX, double& aY, double aAngle, double aW);

  TpwCustomDocumentEngine& FEngine;
  TpwItemList* FItems;
  TpwItemList* FPTextList;
  bool FProcessText, FProcessImage, FProcessShape;
  double FStartX = 0, FStartY = 0;
  double FKx = 1, FKy = 1;
  TState FState;
  std::vector<TState> FMetaState;
  QPointF FUpdatePoint;
  double FUpdatePathX = 0;
  bool FHasUpdatePoint = false;
};

}  // namespace vlx::pdf
