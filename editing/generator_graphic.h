// The picture that stands for a library item's picture in documents read while a generator runs:
// it knows the item id and, from one look at the picture when the id is set, its size, class, kind
// and extension, so generation does not decode pictures until they are drawn or saved. Drawing and
// saving fetch the library's picture each time; an item without one draws as a 50 x 50 bitmap with
// a red diagonal and saves nothing. Setting a size or loading bytes does nothing. The pictures come
// from the project open in the session the placeholder was made for (a copy keeps its source's);
// one made without a session, or while no project is open, has none.
#pragma once

#include <QString>
#include <memory>

#include "document/model/zvgraphics.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::editing {

class TVlxGeneratorGraphic : public vlx::model::TZVGraphic {
 public:
  // The session must outlive the placeholder.
  explicit TVlxGeneratorGraphic(vlx::data::TVlxDataSession* aSession = nullptr);

  // The class the placeholders report ("TVlxGeneratorGraphic").
  static const vlx::model::TZVGraphicClass& PlaceholderClass();

  // No class, no extension, kind zvgtOther, 50 x 50.
  void Reset();
  const QString& AssociatedLibItemId() const { return FAssociatedLibItemId; }
  // A new id takes the picture's size, class, kind and extension (Reset without a picture).
  void SetAssociatedLibItemId(const QString& aId);

  // What the library's picture was when the id was set (nullptr, empty, zvgtOther without one).
  const vlx::model::TZVGraphicClass* CachedGraphicClass() const { return FCachedGraphicClass; }
  const QString& CachedGraphicExt() const { return FCachedGraphicExt; }
  vlx::model::TZVGraphicType CachedGraphicKind() const { return FCachedGraphicKind; }

  int Width() const override { return FCachedWidth; }
  int Height() const override { return FCachedHeight; }
  bool Empty() const override { return FCachedWidth == 0 && FCachedHeight == 0; }
  // The library's picture now, or the red-diagonal placeholder.
  QImage Image() const override;
  // The library's picture's bytes, fetched on first use; empty without a picture.
  const QByteArray& Data() const override;
  bool LoadFromBytes(const QByteArray&) override { return false; }
  bool SetImage(const QImage&) override { return false; }
  // From another placeholder: its session, the id and everything cached; else as any graphic.
  void Assign(const vlx::model::TZVGraphic& aSource) override;
  bool CanUnload() const override { return false; }

 private:
  // The library's picture of the id as a model graphic; nullptr when there is none.
  std::unique_ptr<vlx::model::TZVGraphic> FetchPicture() const;

  vlx::data::TVlxDataSession* FSession;
  QString FAssociatedLibItemId;
  const vlx::model::TZVGraphicClass* FCachedGraphicClass = nullptr;
  QString FCachedGraphicExt;
  vlx::model::TZVGraphicType FCachedGraphicKind = vlx::model::TZVGraphicType::zvgtOther;
  int FCachedHeight = 50;
  int FCachedWidth = 50;
  mutable QByteArray FFetchedData;
  mutable bool FFetched = false;
};

// The 50 x 50 bitmap with a red line from its top-left to its bottom-right corner.
QImage MissingPictureImage();

}  // namespace vlx::editing
