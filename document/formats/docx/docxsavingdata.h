// The state of one DOCX save that the part writers and the item writers read and change: the part
// being written, the relation catalogs of the parts, the image-list images already stored, the
// running numbers, the note bodies and the list numbering ids. It stores media in the package
// (a ZIP packer it does not own).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/formats/docx/docxpackage.h"
#include "document/formats/rtf/rtfbookmarks.h"
#include "document/model/zvlists.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {
class TCustomZVData;
class TZVGraphic;
class IZVImageList;
}  // namespace vlx::model

namespace vlx::formats {

class TZVZipPacker;

enum class TZVDocXImageListPicType : std::uint8_t { zvdxilptBitmap, zvdxilptIcon, zvdxilptPng };

// The images of one image list saved as one picture kind, with the parts that refer to each.
struct TZVDocXImageListItem {
  const vlx::model::IZVImageList* ImageList = nullptr;
  TZVDocXImageListPicType PicsType = TZVDocXImageListPicType::zvdxilptPng;
  std::vector<TZVDocXParts> SavedIndices;
};

// The graphic as the package stores it: a PNG for a bitmap (with a PNG class) or an icon;
// nullptr when the graphic itself is stored.
std::unique_ptr<vlx::model::TZVGraphic> DocXExportedGraphic(const vlx::model::TZVGraphic& aGraphic);

class TZVDocXSavingData {
 public:
  explicit TZVDocXSavingData(TZVZipPacker* aZip = nullptr);
  ~TZVDocXSavingData();
  TZVDocXSavingData(const TZVDocXSavingData&) = delete;
  TZVDocXSavingData& operator=(const TZVDocXSavingData&) = delete;

  TZVDocXPart CurPart = TZVDocXPart::zvdocxpMain;
  // The numbering part refers to pictures; an image-list image was saved as bitmap, icon or PNG.
  bool HasNumPics = false;
  bool HasBitmaps = false;
  bool HasIcons = false;
  bool HasPng = false;
  bool CurInTextBox = false;
  // The next paragraph gets a page break before it.
  bool SavePageBreakBeforePara = false;
  // A selection is being saved: nested documents (cells, notes) write the range the editor gives
  // them, else all of them.
  bool SelectionOnly = false;
  int BookmarkIndex = 0;
  int ImageIndex = 0;
  int DrawingIndex = 0;
  // The running number of horizontal rules (breaks).
  int BreakIndex = 0;
  int NoteBookmarkIndex = 0;
  // Per list style: restart counts, then the running numbering id (a restarting marker raises it
  // first); the plain instance's id.
  vlx::model::TZVIntegerList ListOverrideOffsetsList1;
  vlx::model::TZVIntegerList ListOverrideOffsetsList2;
  int FootnoteIndex = 0;
  int EndnoteIndex = 0;
  // The bodies of the notes ("w:footnote" and "w:endnote" elements), filled by the note items.
  QByteArray FootnotesStream;
  QByteArray EndnotesStream;
  // Header and footer reference elements of the section properties.
  QByteArray SectProps;
  bool CallProgress = false;
  // Checkpoint and link-anchor names to bookmark names, one map for the whole package.
  TZVBookmarkNameMap BookmarkNames;
  // Writes a sub-document (a note's or a box's content) as paragraphs into the stream, hidden when
  // asked; the DOCX document writer fills it. Without it the content is left out.
  std::function<void(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aHidden)> SaveSubDocument;

  bool InMainOrHeaderFooter() const {
    return CurPart == TZVDocXPart::zvdocxpMain || CurPart >= TZVDocXPart::zvdocxpHeader;
  }
  // The catalog of a part (made on first use); CurCatalog the one of CurPart.
  TZVDocXRelationCatalog& GetCatalogs(TZVDocXPart aPart);
  TZVDocXRelationCatalog& CurCatalog() { return GetCatalogs(CurPart); }
  // nullptr when the part's catalog was never made.
  const TZVDocXRelationCatalog* CatalogIfAny(TZVDocXPart aPart) const;

  // Stores the graphic's bytes as "word/media/" + aFileName; EZediVeruError "Error while saving
  // image to DocX" when it cannot.
  void AddGraphic(const vlx::model::TZVGraphic& aGraphic, const QString& aFileName);
  // Stores image aImageIndex of the list once per package (as PNG) and names it for the current
  // part: "bulletL_I.png" and "prIdL_I". Both empty without a list or outside it.
  void AddImageListImage(const vlx::model::IZVImageList* aImageList, int aImageIndex, QByteArray& aFileName,
                         QByteArray& aRelId);
  bool HasImageListImagesFor(TZVDocXPart aPart) const;
  // Every saved image-list image with the parts that refer to it.
  QList<TZVDocXImageListRelation> ImageListRelations() const;
  const std::vector<TZVDocXImageListItem>& ImageLists() const { return FImageLists; }

 private:
  TZVZipPacker* FZip;
  std::array<std::unique_ptr<TZVDocXRelationCatalog>, ZVDocXPartCount> FCatalogs;
  std::vector<TZVDocXImageListItem> FImageLists;
};

}  // namespace vlx::formats
