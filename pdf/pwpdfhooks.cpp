// The content writer's hooks in the file structure. Each is called at its place by the file
// writer (pwpdfengine.cpp); the content writer fills them.
#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

void TpwCustomPDFEngine::ContentDocumentStarted() {}

void TpwCustomPDFEngine::ContentPageStarted() {}

QByteArray TpwCustomPDFEngine::ContentPageEnding() { return {}; }

void TpwCustomPDFEngine::WriteContentThumbnails() {}

void TpwCustomPDFEngine::PrepareContentResources() {}

void TpwCustomPDFEngine::WriteContentResources() {}

void TpwCustomPDFEngine::ContentDocumentReleased() {}

bool TpwCustomPDFEngine::IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription) {
  aDescription.clear();
  // Pictures are embedded as JPEG or as compressed pixels; fax encodings need the extras' encoder.
  return aFormat != TpwOutputImageFormat::ifCCITT3 && aFormat != TpwOutputImageFormat::ifCCITT4;
}

}  // namespace vlx::pdf
