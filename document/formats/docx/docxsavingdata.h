// The state of one DOCX save that item writers read and change, and the package it fills.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "document/formats/docx/docxpackage.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {
class TCustomZVData;
class TZVGraphic;
class IZVImageList;
}  // namespace vlx::model

namespace vlx::formats {

// Where media files of the package go; the DOCX packer provides it.
class IZVDocXPackage {
 public:
  virtual ~IZVDocXPackage() = default;
  // Stores the bytes as aPartName ("word/media/img1.png"); false on failure.
  virtual bool AddPart(const QString& aPartName, const QByteArray& aBytes) = 0;
};


class TZVDocXSavingData {
 public:
  explicit TZVDocXSavingData(IZVDocXPackage* aPackage = nullptr) : FPackage(aPackage) {}
  int FootnoteIndex = 0;
  int EndnoteIndex = 0;
  int BookmarkIndex = 0;
  int NoteBookmarkIndex = 0;
  int DrawingIndex = 0;
  int ImageIndex = 0;
  // The running number of horizontal rules (breaks).
  int HRNumber = 0;
  bool CurInTextBox = false;
  TZVDocXPart CurPart = TZVDocXPart::zvdocxpMain;
  // The bodies of the notes ("w:footnote" and "w:endnote" elements), filled by the note items.
  QByteArray FootnotesStream;
  QByteArray EndnotesStream;
  // Writes a sub-document (a note's or a box's content) as paragraphs into the stream, hidden when
  // asked; the DOCX document writer fills it. Without it the content is left out.
  std::function<void(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aHidden)> SaveSubDocument;
  bool InMainOrHeaderFooter() const {
    return CurPart == TZVDocXPart::zvdocxpMain || CurPart >= TZVDocXPart::zvdocxpHeader;
  }
  bool SavePageBreakBeforePara = false;
  // The media files of the part being written.
  QStringList CurCatalogImages;

  // Stores the graphic as "word/media/" + aFileName; EZediVeruError "Error while saving image to
  // DocX" when it cannot.
  void AddGraphic(const vlx::model::TZVGraphic& aGraphic, const QString& aFileName);
  // Stores an image-list image as PNG under a name beginning "bullet"; both empty outside the list.
  void AddImageListImage(const vlx::model::IZVImageList& aImageList, int aImageIndex, QString& aRelId,
                         QString& aFileName);

 private:
  IZVDocXPackage* FPackage;
  int FBulletCount = 0;
};

}  // namespace vlx::formats
