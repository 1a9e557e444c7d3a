// Settings of the PDF engine that the caller fills before BeginDoc: viewer preferences with the
// page transition, stream compression, the PDF version and the encryption settings.
#pragma once

#include <QString>
#include <cstdint>

#include "pdf/pwutils.h"

namespace vlx::pdf {

enum class TpwPDFVersion { PDF_VER14, PDF_VER15, PDF_VER16, PDF_VER17, PDFA_VER1B, PDFA_VER2B, PDFA_VER3B };
enum class TpwPDFFontEncoding {
  feWinAnsiEncoding,
  feMacRomanEncoding,
  feMacExpertEncoding,
  feStandardEncoding,
  fePDFDocEncoding
};

enum class TpwPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum class TpwPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum class TpwNonFullScreenPageMode { nfspmUseNone, nfspmUseOutlines, nfspmUseThumbs };
enum class TpwTransitionEffect {
  teNone,
  teSplitHorizontalInward,
  teSplitHorizontalOutward,
  teSplitVerticalInward,
  teSplitVerticalOutward,
  teBlindsHorizontal,
  teBlindsVertical,
  teBoxInward,
  teBoxOutward,
  teWipeLeftToRight,
  teWipeBottomToTop,
  teWipeRightToLeft,
  teWipeTopToBottom,
  teDissolve,
  teGlitterLeftToRight,
  teGlitterTopToBottom,
  teGlitterTopLeftToBottomRight
};

struct TpwPresentationMode {
  int Duration = 1;  // seconds
  TpwTransitionEffect TransitionEffect = TpwTransitionEffect::teNone;
};

class TpwViewerPreferences {
 public:
  TpwPageLayout PageLayout = TpwPageLayout::plOneColumn;
  TpwPageMode PageMode = TpwPageMode::pmUseNone;
  bool HideToolBar = false, HideMenuBar = false, HideWindowUI = false, FitWindow = false, CenterWindow = false;
  TpwNonFullScreenPageMode NonFullScreenPageMode = TpwNonFullScreenPageMode::nfspmUseNone;
  TpwPresentationMode PresentationMode;

  // The catalog entries for the viewer; the layout written is this object's own PageLayout.
  QByteArray GetViewerPreferences(TpwPageMode aPageMode, TpwPageLayout aPageLayout, bool aCenterWindow, bool aFitWindow,
                                  bool aHideWindowUI, bool aHideMenuBar, bool aHideToolBar,
                                  TpwNonFullScreenPageMode aNonFullScreenPageMode) const;
  QByteArray GetViewerPreferences() const;
  // The page entries of a presentation: "/Dur" and "/Trans"; empty for teNone (viewers would
  // otherwise advance the pages on their own).
  static QByteArray GetTransitionEffectAndDuration(int aDuration, TpwTransitionEffect aTransitionEffect);
};

enum class TpwCompressionLevel { clFastest, clNormal, clMaxCompress };
struct TpwCompression {
  bool Enabled = true;
  TpwCompressionLevel Level = TpwCompressionLevel::clMaxCompress;
};

enum class TpwPDFEncryptionLevel { elRC4_40Bit, elRC4_128Bit, elAES_128Bit };
enum TpwUserPermission : unsigned {
  AllowCopy = 1u << 0,
  AllowModify = 1u << 1,
  AllowPrint = 1u << 2,
  AllowAnnotation = 1u << 3,
  AllowFormFill = 1u << 4,
  AllowAccessibility = 1u << 5,
  AllowDocAssembly = 1u << 6,
  AllowHighResPrint = 1u << 7,
  AllowAll = 0xFF
};

VLX_DECLARE_EXCEPTION(EPDFEncryptionError, vlx::rtl::Exception)

// The security handler's settings. Passwords are text (UTF-8 at the callers' edge); they enter the
// key computation in PDFDocEncoding. An object without the owner flag refuses changes with
// EPDFEncryptionError "User cannot change encryption settings" and hides the owner password.
class TpwPDFEncryptionSettings {
 public:
  explicit TpwPDFEncryptionSettings(bool aIsOwner = true) : FIsOwner(aIsOwner) {}
  bool Enabled() const { return FEnabled; }
  TpwPDFEncryptionLevel Level() const { return FLevel; }
  QString OwnerPassword() const { return FIsOwner ? FOwnerPassword : QString(); }
  QString UserPassword() const { return FUserPassword; }
  unsigned UserPermissions() const { return FUserPermissions; }
  void SetEnabled(bool aValue);
  void SetLevel(TpwPDFEncryptionLevel aValue);
  void SetOwnerPassword(const QString& aValue);
  void SetUserPassword(const QString& aValue);
  void SetUserPermissions(unsigned aValue);

 private:
  void CheckOwner() const;
  bool FIsOwner;
  bool FEnabled = false;
  TpwPDFEncryptionLevel FLevel = TpwPDFEncryptionLevel::elRC4_128Bit;
  QString FOwnerPassword, FUserPassword;
  unsigned FUserPermissions = AllowAll;
};

}  // namespace vlx::pdf
