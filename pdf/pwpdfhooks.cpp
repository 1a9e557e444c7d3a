// The content writer's places in the file structure: per-document state, the page background,
// the thumbnail entry, late resources and the pattern and font objects.
#include "pdf/pwpdfengine.h"
#include "pdf/pwpdffont.h"

namespace vlx::pdf {

// Returns the content writer to its empty state, both when a document starts and when it is
// released. Names and object numbers kept here belong to one file, so none of them may reach the
// next.
void TpwCustomPDFEngine::ResetContentDocument() {
  FPathStatus = TpwPathStatus::psNoPath;
  FIsPathClosed = false;
  FFirstPoint = true;
  FPath.clear();
  FPattern_Hatcy = false;
  FPattern.clear();
  FPDGStateList.clear();
  FFontTable.clear();
  FMapFont.reset();
  FImageVariants.clear();
  // A negative number marks the background picture as not yet written; WritePageBackground tests
  // for it.
  FBGImageObj = -1;
  FBackgroundImageLeft = FBackgroundImageTop = FBackgroundImageWidth = FBackgroundImageHeight = 0;
  FThumbnails.clear();
  FThumbnailObjects.clear();
  FThumbnailPictures.clear();
  FCurrentTextObj = nullptr;
  FRunStoreList.clear();
  FRunStore.reset();
}

void TpwCustomPDFEngine::ContentDocumentStarted() {
  ResetContentDocument();
  // Created after the reset, which drops the font map.
  FMapFont = std::make_unique<TpwMapFont>();
}

void TpwCustomPDFEngine::ContentPageStarted() {
  FPathStatus = TpwPathStatus::psNoPath;
  FIsPathClosed = false;
  FFirstPoint = true;
  FPath.clear();
  // The background goes first so that everything drawn later lies over it.
  WritePageBackground();
}

QByteArray TpwCustomPDFEngine::ContentPageEnding() { return ThumbnailPageEntry(); }

void TpwCustomPDFEngine::WriteContentThumbnails() { WriteThumbnailObjects(); }

void TpwCustomPDFEngine::PrepareContentResources() {
  if (FBGImageObj > 0) RegisterPattern("PI");
}

void TpwCustomPDFEngine::WriteContentResources() {
  WritePatternObjects();
  WriteFontObjects();
}

void TpwCustomPDFEngine::ContentDocumentReleased() { ResetContentDocument(); }

}  // namespace vlx::pdf
