/*
 * Builds the PDF text for the viewer preferences and page transitions, and guards changes to the
 * encryption settings. The text consists of bare dictionary entries, which the caller puts into a
 * dictionary of its own. In the viewer preferences, modes and layouts without a case of their own
 * fall back to a default name. The encryption setters run the owner check before they store
 * anything, so a refused change throws and leaves the old value in place.
 */
#include "pdf/pwpdfprefs.h"

namespace vlx::pdf {

QByteArray TpwViewerPreferences::GetViewerPreferences(TpwPageMode aPageMode, TpwPageLayout /*aPageLayout*/,
                                                      bool aCenterWindow, bool aFitWindow, bool aHideWindowUI,
                                                      bool aHideMenuBar, bool aHideToolBar,
                                                      TpwNonFullScreenPageMode aNonFullScreenPageMode) const {
  QByteArray text = "/PageMode";
  switch (aPageMode) {
    case TpwPageMode::pmUseOutlines: text += "/UseOutlines"; break;
    case TpwPageMode::pmUseThumbs: text += "/UseThumbs"; break;
    case TpwPageMode::pmFullScreen: text += "/FullScreen"; break;
    default: text += "/UseNone"; break;
  }
  text += "/PageLayout";
  switch (PageLayout) {
    case TpwPageLayout::plSinglePage: text += "/SinglePage"; break;
    case TpwPageLayout::plTwoColumnLeft: text += "/TwoColumnLeft"; break;
    case TpwPageLayout::plTwoColumnRight: text += "/TwoColumnRight"; break;
    default: text += "/OneColumn"; break;
  }
  text += "/ViewerPreferences <<";
  // The flags are written only when set; a viewer takes a missing one as false.
  if (aCenterWindow) text += "/CenterWindow true";
  if (aFitWindow) text += "/FitWindow true";
  if (aHideWindowUI) text += "/HideWindowUI true";
  if (aHideMenuBar) text += "/HideMenubar true";
  if (aHideToolBar) text += "/HideToolbar true";
  // This entry has a meaning only for full screen mode: it says what the viewer shows after
  // leaving it.
  if (aPageMode == TpwPageMode::pmFullScreen) {
    text += "/NonFullScreenPageMode";
    switch (aNonFullScreenPageMode) {
      case TpwNonFullScreenPageMode::nfspmUseOutlines: text += "/UseOutlines"; break;
      case TpwNonFullScreenPageMode::nfspmUseThumbs: text += "/UseThumbs"; break;
      default: text += "/UseNone"; break;
    }
  }
  return text + " >>";
}

QByteArray TpwViewerPreferences::GetViewerPreferences() const {
  return GetViewerPreferences(PageMode, PageLayout, CenterWindow, FitWindow, HideWindowUI, HideMenuBar, HideToolBar,
                              NonFullScreenPageMode);
}

// Uses one duration both for how long the page stays and for how long the effect runs. A duration
// of 3 with teWipeBottomToTop gives "/Dur 3/Trans <</Type/Trans/D 3/S/Wipe/Di 90 >>".
QByteArray TpwViewerPreferences::GetTransitionEffectAndDuration(int aDuration, TpwTransitionEffect aEffect) {
  using E = TpwTransitionEffect;
  // Each text starts with the style name for /S and goes on with the entries that style needs,
  // such as /Di for the direction in degrees. There is no fallback, so a new effect needs a case
  // of its own.
  const char* style = nullptr;
  switch (aEffect) {
    case E::teNone: return {};
    case E::teSplitHorizontalInward: style = "/Split/Dm/H/M/I"; break;
    case E::teSplitHorizontalOutward: style = "/Split/Dm/H/M/O"; break;
    case E::teSplitVerticalInward: style = "/Split/Dm/V/M/I"; break;
    case E::teSplitVerticalOutward: style = "/Split/Dm/V/M/O"; break;
    case E::teBlindsHorizontal: style = "/Blinds/Dm/H"; break;
    case E::teBlindsVertical: style = "/Blinds/Dm/V"; break;
    case E::teBoxInward: style = "/Box/M/I"; break;
    case E::teBoxOutward: style = "/Box/M/O"; break;
    case E::teWipeLeftToRight: style = "/Wipe/Di 0"; break;
    case E::teWipeBottomToTop: style = "/Wipe/Di 90"; break;
    case E::teWipeRightToLeft: style = "/Wipe/Di 180"; break;
    case E::teWipeTopToBottom: style = "/Wipe/Di 270"; break;
    case E::teDissolve: style = "/Dissolve"; break;
    case E::teGlitterLeftToRight: style = "/Glitter/Di 0"; break;
    case E::teGlitterTopToBottom: style = "/Glitter/Di 270"; break;
    case E::teGlitterTopLeftToBottomRight: style = "/Glitter/Di 315"; break;
  }
  const QByteArray duration = QByteArray::number(aDuration);
  return "/Dur " + duration + "/Trans <</Type/Trans/D " + duration + "/S" + style + " >>";
}

void TpwPDFEncryptionSettings::CheckOwner() const {
  if (!FIsOwner) throw EPDFEncryptionError(QStringLiteral("User cannot change encryption settings"));
}

void TpwPDFEncryptionSettings::SetEnabled(bool aValue) {
  CheckOwner();
  FEnabled = aValue;
}

void TpwPDFEncryptionSettings::SetLevel(TpwPDFEncryptionLevel aValue) {
  CheckOwner();
  FLevel = aValue;
}

void TpwPDFEncryptionSettings::SetOwnerPassword(const QString& aValue) {
  CheckOwner();
  FOwnerPassword = aValue;
}

void TpwPDFEncryptionSettings::SetUserPassword(const QString& aValue) {
  CheckOwner();
  FUserPassword = aValue;
}

void TpwPDFEncryptionSettings::SetUserPermissions(unsigned aValue) {
  CheckOwner();
  // Bits outside the eight known permissions are dropped: 0x1FF is stored as 0xFF.
  FUserPermissions = aValue & AllowAll;
}

}  // namespace vlx::pdf
