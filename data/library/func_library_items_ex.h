// TVlxLibraryItemsEx (over the API clone of "tbl_libraryitems"): the caption filter, a variable's
// value set by its name, and the picture of an item as the editor and the report generators show
// it. The start-up loader makes it after TVlxLibraryItems and frees it before; scripts see it as
// VlxLibraryItemsEx. Works through VlxLibraryItems when that exists, else through an instance
// of its own over the same clone.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "data/func/func_base.h"

namespace vlx::services {
class IVlxCliServiceGraphics;
class IVlxCliServiceUtils;
class TVlxGraphic;
class TVlxImageList;
}  // namespace vlx::services

namespace vlx::data {

class TVlxLibraryItems;
class TVlxLibraryItemsEx;

class TVlxLibraryItemsEx : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxLibraryItemsEx)
 public:
  explicit TVlxLibraryItemsEx(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxLibraryItemsEx() override;

  // Keeps space, "-", digits, ASCII letters and "_": 'My Picture (final).png' gives
  // 'My Picture finalpng'.
  QString FilterCaptionString(const QString& aCaption);
  // The first variable (kind 5) captioned exactly aVariableName gets the value as its text
  // content; without one a new variable is made and named (filtered and made unique).
  void SetVariableValueByName(const QString& aVariableName, const QString& aVariableValue);
  // A new picture owned by the caller, or null: null while an HTML script generator runs, the
  // picture of an included or external content, a blank 1 x 1 bitmap for a report, or a
  // placeholder frame of the display size (320 x 200 for a size of 0 or less) in the editor.
  std::unique_ptr<services::TVlxGraphic> GetItemContentGraphic(const QString& anItemId, int anEditorDisplayWidth,
                                                               int anEditorDisplayHeight);
  // False for null; otherwise the picture's stream form becomes the item's content.
  bool SetItemContentGraphic(const QString& anItemId, const services::TVlxGraphic* aGraphic);

 private:
  TVlxLibraryItems& Items();
  std::unique_ptr<services::TVlxGraphic> Placeholder(const QString& aTitle, const QString& aDescription, int aWidth,
                                                     int aHeight, bool aDeleted);

  std::shared_ptr<services::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<services::IVlxCliServiceUtils> FSvcUtils;
  std::unique_ptr<TVlxLibraryItems> FOwnItems;
};

}  // namespace vlx::data
