// Link annotation objects: the rectangle in the page's default space, the border, the highlight
// mode, the flags and the go-to or URI action.
#include "pdf/pwpdfannot.h"

#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

namespace {

// hmNone and a value outside the list both end in "/N", so a link always gets a valid highlight
// name.
const char* HighlightName(TpwAnnotHighlightMode aMode) {
  switch (aMode) {
    case TpwAnnotHighlightMode::hmInvertContent: return "/I";
    case TpwAnnotHighlightMode::hmInvertBorder: return "/O";
    case TpwAnnotHighlightMode::hmPushed: return "/P";
    default: return "/N";
  }
}

// The name has to match the key that follows it in AnnotationBody: "/S /GoTo" goes with "/D", "/S
// /URI" with "/URI".
const char* ActionName(TpwAnnotActionType aType) {
  switch (aType) {
    case TpwAnnotActionType::aaURI: return "/URI";
    case TpwAnnotActionType::aaNamed: return "/Named";
    case TpwAnnotActionType::aaGoToR: return "/GoToR";
    case TpwAnnotActionType::aaLaunch: return "/Launch";
    case TpwAnnotActionType::aaJavaScript: return "/JavaScript";
    default: return "/GoTo";
  }
}

const char* DestinationName(TpwGoToOptions aOptions) {
  switch (aOptions) {
    case TpwGoToOptions::goFit: return "/Fit";
    case TpwGoToOptions::goFitWidth: return "/FitH";
    case TpwGoToOptions::goFitHeight: return "/FitV";
    case TpwGoToOptions::goFitRect: return "/FitR";
    default: return "/XYZ";
  }
}

}  // namespace

// Builds the "/D" entry: the page object, the fit name, then the operands that fit takes, in page
// space. When PageInfo has no such page the text is empty, and AnnotationBody then writes the
// annotation without an action.
QByteArray TpwExPDFEngine::GoToDestination(const TpwAnnotGoToAction& aAction) {
  const auto x = [this](double aValue) { return FormatPdfNumber(ToPageX(aValue)); };
  const auto y = [this](int aPage, double aValue) { return FormatPdfNumber(ToPageY(aPage, aValue)); };
  const TpwRect target = ToNativeRect(aAction.Rect);
  const int p = aAction.Page();
  const TpwPageInfo* info = PageInfo(p);
  if (!info) return {};
  QByteArray action =
      QByteArray("/D [") + QByteArray::number(info->ObjNo) + " 0 R " + DestinationName(aAction.Options) + " ";
  switch (aAction.Options) {
    // "/XYZ" takes left, top and a magnification, where 1 means 100 percent.
    case TpwGoToOptions::goDefault:
      action += x(target.Left) + " " + y(p, target.Top) + " " + QByteArray::number(aAction.Zoom());
      break;
    case TpwGoToOptions::goFit: break;
    case TpwGoToOptions::goFitWidth: action += y(p, target.Top) + " "; break;
    case TpwGoToOptions::goFitHeight: action += x(target.Left) + " "; break;
    // "/FitR" wants left, bottom, right, top, so Bottom comes before Top.
    case TpwGoToOptions::goFitRect:
      action += x(target.Left) + " " + y(p, target.Bottom) + " " + x(target.Right) + " " + y(p, target.Top) + " ";
      break;
  }
  return action + " ]";
}

// Expects Rect in engine units already, while the go-to rectangle is converted by GoToDestination
// itself.
QByteArray TpwExPDFEngine::AnnotationBody(const TpwPDFAnnot& aAnnotation, int aObjNo) {
  const auto x = [this](double aValue) { return FormatPdfNumber(ToPageX(aValue)); };
  const auto y = [this](int aPage, double aValue) { return FormatPdfNumber(ToPageY(aPage, aValue)); };
  const TpwRect& r = aAnnotation.Rect;
  const int page = aAnnotation.PageNo;
  QByteArray body =
      "/Type /Annot/Rect [" + x(r.Left) + " " + y(page, r.Top) + " " + x(r.Right) + " " + y(page, r.Bottom) + "]";
  if (const auto* link = dynamic_cast<const TpwPDFLinkAnnot*>(&aAnnotation)) {
    // The two zeros are the corner radii of the border and the third number is its width; a width
    // of 0 draws no border.
    body += QByteArray("/Subtype /Link/H ") + HighlightName(link->HighlightMode) + "/Border [0 0 " +
            QByteArray::number(link->BorderWidth) + "]/C [" + ColorToPdfRgb(link->BorderColor).toLatin1() + "]";
  }
  // Stays empty for a null Action, for the other action kinds and for an unknown target page. The
  // "/A" entry below relies on this: text that is not empty proves that Action can be
  // dereferenced.
  QByteArray action;
  if (const auto* go = dynamic_cast<const TpwAnnotGoToAction*>(aAnnotation.Action.get())) {
    action = GoToDestination(*go);
  } else if (const auto* uri = dynamic_cast<const TpwAnnotLinkAction*>(aAnnotation.Action.get())) {
    action = " /URI <" + UriHex(uri->URI, aObjNo) + ">";
  }
  if (!action.isEmpty())
    body += "/A << /Type /Action/S " + QByteArray(ActionName(aAnnotation.Action->SubType())) + action + " >> ";
  // The bits go out as they stand: apPrint with apLocked is 4 + 128, written as "/F 132".
  return body + "/F " + QByteArray::number(aAnnotation.Preferences) + "\r\n";
}

}  // namespace vlx::pdf
