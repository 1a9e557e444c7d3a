#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

TpwCustomPlainSheetEngine::TpwCustomPlainSheetEngine() {
  auto preferences = std::make_unique<TpwPlainSheetPreferences>();
  preferences->TpwPreferences::Assign(Preferences());
  SetPreferencesObject(std::move(preferences));
}

int TpwCustomPlainSheetEngine::AddTOCItem(const QString& aTitle, int aParentNode, int aPageNumber, double aTop) {
  if (!IsDocumentStarted() || aParentNode < -1 || aParentNode >= int(FTOCItems.size())) return -1;
  if (aPageNumber < 1 || aPageNumber > PageCount()) return -1;
  FTOCItems.push_back({aTitle, aParentNode, aPageNumber, aTop, QString()});
  return int(FTOCItems.size()) - 1;
}

int TpwCustomPlainSheetEngine::AddTOCItem(const QString& aTitle, int aParentNode, const QString& aURL) {
  if (!IsDocumentStarted() || aParentNode < -1 || aParentNode >= int(FTOCItems.size())) return -1;
  FTOCItems.push_back({aTitle, aParentNode, 0, 0, aURL});
  return int(FTOCItems.size()) - 1;
}

TpwCustomPDFEngine::TpwCustomPDFEngine() {
  auto preferences = std::make_unique<TpwPDFPreferences>();
  preferences->TpwPreferences::Assign(Preferences());
  SetPreferencesObject(std::move(preferences));
  SetFileExtension(QStringLiteral("pdf"));
  SetFileDescription(QStringLiteral("Adobe PDF Files"));
  using K = TpwCapabilityKind;
  SetCapabilities(
      {K::ckText, K::ckImage, K::ckShape, K::ckImageStretch, K::ckImageFrame, K::ckInputRes, K::ckImageReusable});
}

bool TpwCustomPDFEngine::IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription) {
  aDescription.clear();
  // Pictures are embedded as JPEG or as compressed pixels; fax encodings are not offered.
  return aFormat != TpwOutputImageFormat::ifCCITT3 && aFormat != TpwOutputImageFormat::ifCCITT4;
}

void TpwCustomPDFEngine::StartDocumentOutput() {
  TpwCustomPlainSheetEngine::StartDocumentOutput();
  if (Preferences().OutputToUserStream()) return;
  const QString name = FileName() + QLatin1Char('.') + FileExtension();
  FFile = CreateOutputFile(name);
  AddEngineFileName(name);
}

void TpwCustomPDFEngine::EndDocumentOutput() {
  TpwCustomPlainSheetEngine::EndDocumentOutput();
  FFile.reset();
}

void TpwExPDFEngine::StartDocumentOutput() {
  FAnnotations.clear();
  TpwCustomPDFEngine::StartDocumentOutput();
}

void TpwExPDFEngine::AddAnnotItem(std::unique_ptr<TpwPDFLinkAnnot> aAnnotation) {
  if (!aAnnotation || !IsDocumentStarted()) return;
  TpwRect r = ToNativeRect(aAnnotation->Rect);
  r.Left += BandRect().Left;
  r.Right += BandRect().Left;
  r.Top += BandRect().Top;
  r.Bottom += BandRect().Top;
  const TpwRect& band = BandRect();
  if (r.Left < band.Left || r.Top < band.Top || r.Right > band.Right || r.Bottom > band.Bottom) return;
  aAnnotation->Rect = r;
  FAnnotations[CurrentPage()].push_back(std::move(aAnnotation));
}

}  // namespace vlx::pdf
