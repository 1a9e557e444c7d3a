// Link annotations and their actions: clickable page areas that jump to a place in the document
// or open an outside address. The extended engine takes them over (TpwExPDFEngine::AddAnnotItem).
#pragma once

#include <QString>
#include <memory>

#include "pdf/pwutils.h"

namespace vlx::pdf {

enum class TpwAnnotHighlightMode { hmNone, hmInvertContent, hmInvertBorder, hmPushed };
enum class TpwAnnotBrushStyle { absSolid, absDashed, absBeveled, absInset, absUnderline };
// Annotation flags: the bit each sets in "/F".
enum TpwAnnotationPreferenceType : unsigned {
  apInvisible = 1,
  apHidden = 2,
  apPrint = 4,
  apNoZoom = 8,
  apNoRotate = 16,
  apNoView = 32,
  apReadOnly = 64,
  apLocked = 128,
  apToggleNoView = 256,
  apLockedContents = 512
};
enum class TpwAnnotActionType { aaGoTo, aaURI, aaNamed, aaGoToR, aaLaunch, aaJavaScript };
enum class TpwGoToOptions { goDefault, goFit, goFitWidth, goFitHeight, goFitRect };

class TpwAnnotBrush {
 public:
  int Width() const { return FWidth; }
  // Values below 1 are ignored.
  void SetWidth(int aValue) {
    if (aValue >= 1) FWidth = aValue;
  }
  TpwAnnotBrushStyle Style = TpwAnnotBrushStyle::absSolid;

 private:
  int FWidth = 1;
};

class TpwAnnotAction {
 public:
  virtual ~TpwAnnotAction() = default;
  TpwAnnotActionType SubType() const { return FSubType; }

 protected:
  explicit TpwAnnotAction(TpwAnnotActionType aType = TpwAnnotActionType::aaGoTo) : FSubType(aType) {}

 private:
  TpwAnnotActionType FSubType;
};

// A jump to a place on a page of the document (page from 1; rectangle in the engine's
// measurement unit, page coordinates, y downwards).
class TpwAnnotGoToAction : public TpwAnnotAction {
 public:
  TpwAnnotGoToAction() : TpwAnnotAction(TpwAnnotActionType::aaGoTo) {}
  int Page() const { return FPage; }
  // Values below 1 are ignored.
  void SetPage(int aValue) {
    if (aValue >= 1) FPage = aValue;
  }
  int Zoom() const { return FZoom; }
  // 1 to 16; others are ignored.
  void SetZoom(int aValue) {
    if (aValue >= 1 && aValue <= 16) FZoom = aValue;
  }
  TpwGoToOptions Options = TpwGoToOptions::goDefault;
  TpwRect Rect;

 private:
  int FPage = 0;
  int FZoom = 1;
};

// An outside address.
class TpwAnnotLinkAction : public TpwAnnotAction {
 public:
  TpwAnnotLinkAction() : TpwAnnotAction(TpwAnnotActionType::aaURI) {}
  explicit TpwAnnotLinkAction(const QString& aURI) : TpwAnnotLinkAction() { URI = aURI; }
  QString URI;
};

class TpwPDFAnnot {
 public:
  virtual ~TpwPDFAnnot() = default;
  // The area in the engine's measurement unit relative to the content band; in engine units on
  // the page once the engine has taken the annotation.
  TpwRect Rect;
  std::unique_ptr<TpwAnnotBrush> Brush;
  std::unique_ptr<TpwAnnotAction> Action;
  std::int32_t BackgroundColor = 0;
  std::int32_t BorderColor = 0;
  QString Contents, Title, Subject;
  // A set of TpwAnnotationPreferenceType bits.
  unsigned Preferences = 0;
  int PageNo = 0;
};

class TpwPDFLinkAnnot : public TpwPDFAnnot {
 public:
  TpwAnnotHighlightMode HighlightMode = TpwAnnotHighlightMode::hmNone;
  std::uint8_t BorderWidth = 0;
};

}  // namespace vlx::pdf
