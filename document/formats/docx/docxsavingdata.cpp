/*
 * Keeps the state of one DOCX save: a relation catalog for each part that asked for one, and a
 * record of the image-list images stored in the ZIP. An image goes into the package at its first
 * reference, and later references just add the current part to that image's set. Those sets later
 * tell which relationships a part needs, so CurPart must name the part being written before an
 * image is requested. A graphic that cannot be stored ends the save with an exception.
 */
#include "document/formats/docx/docxsavingdata.h"

#include <QBuffer>
#include <QImage>

#include "document/formats/zip/zippacker.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

[[noreturn]] void ImageNotSaved() { throw EZediVeruError(QStringLiteral("Error while saving image to DocX")); }

QByteArray ImageListExtension(TZVDocXImageListPicType aType) {
  switch (aType) {
    case TZVDocXImageListPicType::zvdxilptBitmap: return "bmp";
    case TZVDocXImageListPicType::zvdxilptIcon: return "ico";
    case TZVDocXImageListPicType::zvdxilptPng: return "png";
  }
  return "png";
}

}  // namespace

std::unique_ptr<TZVGraphic> DocXExportedGraphic(const TZVGraphic& aGraphic) {
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  const TZVGraphicType type = handler.GetGraphicType(aGraphic);
  if (type == TZVGraphicType::zvgtBitmap && handler.IsPngClassAssigned()) return handler.GraphicToPng(aGraphic);
  if (type == TZVGraphicType::zvgtIcon) return handler.IconToPng(aGraphic);
  return nullptr;
}

TZVDocXSavingData::TZVDocXSavingData(TZVZipPacker* aZip) : FZip(aZip) {}

TZVDocXSavingData::~TZVDocXSavingData() = default;

TZVDocXRelationCatalog& TZVDocXSavingData::GetCatalogs(TZVDocXPart aPart) {
  // Bound by reference so that a catalog made here stays in the array. Later calls then append to
  // the same lists, and ids taken from the list sizes keep counting.
  std::unique_ptr<TZVDocXRelationCatalog>& catalog = FCatalogs[aPart];
  if (!catalog) catalog = std::make_unique<TZVDocXRelationCatalog>();
  return *catalog;
}

const TZVDocXRelationCatalog* TZVDocXSavingData::CatalogIfAny(TZVDocXPart aPart) const {
  return FCatalogs[aPart].get();
}

void TZVDocXSavingData::AddGraphic(const TZVGraphic& aGraphic, const QString& aFileName) {
  // The tests run left to right, so a missing packer or an empty graphic raises the same error as
  // a failed Add, before anything is dereferenced or written.
  if (!FZip || aGraphic.Empty() ||
      !FZip->Add(QStringLiteral("word/media/").append(aFileName).toUtf8(), aGraphic.Data()))
    ImageNotSaved();
}

void TZVDocXSavingData::AddImageListImage(const IZVImageList* aImageList, int aImageIndex, QByteArray& aFileName,
                                          QByteArray& aRelId) {
  aFileName.clear();
  aRelId.clear();
  if (!aImageList || aImageIndex < 0 || aImageIndex >= aImageList->Count()) return;
  // The handler turns every image into PNG here, the numbering part included.
  const TZVDocXImageListPicType type = TZVDocXImageListPicType::zvdxilptPng;
  // An entry is found by list pointer and picture kind. Its index becomes part of the file name
  // and the id, so entries are appended and keep their place: image 3 of the second list gives
  // "bullet1_3.png" and "prId1_3".
  int list = 0;
  while (list < static_cast<int>(FImageLists.size()) &&
         !(FImageLists[list].ImageList == aImageList && FImageLists[list].PicsType == type))
    ++list;
  if (list == static_cast<int>(FImageLists.size()))
    FImageLists.push_back({aImageList, type, std::vector<TZVDocXParts>(static_cast<std::size_t>(aImageList->Count()))});
  std::vector<TZVDocXParts>& parts = FImageLists[list].SavedIndices;
  // The list may have grown since its entry was made.
  if (static_cast<int>(parts.size()) <= aImageIndex) parts.resize(static_cast<std::size_t>(aImageIndex) + 1);
  // Read before CurPart is included further down; after that the set is never empty and the image
  // would not be stored.
  const bool isNew = parts[aImageIndex].IsEmpty();
  const QByteArray suffix = QByteArray::number(list) + '_' + QByteArray::number(aImageIndex);
  const QByteArray fileName = "bullet" + suffix + '.' + ImageListExtension(type);
  if (isNew) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!aImageList->Image(aImageIndex).save(&buffer, "PNG")) ImageNotSaved();
    TZVPngImage png;
    if (!png.LoadFromBytes(bytes)) ImageNotSaved();
    AddGraphic(png, QString::fromUtf8(fileName));
    HasPng = true;
  }
  // Reached only when storing succeeded, since a failure throws, so a failed image is not recorded
  // as saved.
  parts[aImageIndex].Include(CurPart);
  aFileName = fileName;
  aRelId = "prId" + suffix;
}

bool TZVDocXSavingData::HasImageListImagesFor(TZVDocXPart aPart) const {
  for (const TZVDocXImageListItem& item : FImageLists)
    for (const TZVDocXParts& parts : item.SavedIndices)
      if (parts.Contains(aPart)) return true;
  return false;
}

QList<TZVDocXImageListRelation> TZVDocXSavingData::ImageListRelations() const {
  QList<TZVDocXImageListRelation> result;
  for (int l = 0; l < static_cast<int>(FImageLists.size()); ++l) {
    const TZVDocXImageListItem& item = FImageLists[l];
    // The loop index itself goes into the relation. With images 0 and 2 saved, the numbers stay 0
    // and 2 and match the stored file names.
    for (int i = 0; i < static_cast<int>(item.SavedIndices.size()); ++i)
      if (!item.SavedIndices[i].IsEmpty())
        result.append({l, i, ImageListExtension(item.PicsType), item.SavedIndices[i]});
  }
  return result;
}

}  // namespace vlx::formats
