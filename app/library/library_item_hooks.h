// What the library item dialog reaches outside itself, and what others reach of it. The image map
// editor, the barcode editor and the content editor popup (snippet mode) are other windows: the
// dialog calls them through these hooks, which those windows fill (unset: the button does nothing).
// The commands, the topic editor and the mass import open the dialog through
// IVlxLibraryItemDialog, which the window implements. Main thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace vlx::app {

struct TVlxLibraryItemHooks {
  // The image map editor on a picture's bytes and the map text; the new text, nullopt on Cancel.
  std::function<std::optional<QString>(const QByteArray& aPicture, const QString& anImageMapText)> EditImageMap;
  // The barcode editor on the barcode data string (changed in place on OK); the PNG it made,
  // nullopt on Cancel.
  std::function<std::optional<QByteArray>(QString& aBarcodeData)> EditBarcodeAndGeneratePNG;
  // The content editor popup in snippet mode on a ZVF stream (changed in place); its modal result
  // (1 OK).
  std::function<int(QByteArray& aSnippet)> EditSnippet;
};

// The library item dialog's entry points: the modal result, 1 OK, 2 Cancel.
class IVlxLibraryItemDialog {
 public:
  virtual ~IVlxLibraryItemDialog() = default;
  // Creates an item of aKind (1 picture ... 10 barcode; not 4) under the folder of aParentItem.
  virtual int InsertItem(int aKind, const QString& aParentItem) = 0;
  // 2 at once, showing nothing, for a built-in variable (kind 4).
  virtual int EditLibraryItem(const QString& aLibraryItem) = 0;
  // The item the last OK created or edited.
  virtual QString LibraryItemId() const = 0;

  int InsertPicture(const QString& aParentItem) { return InsertItem(1, aParentItem); }
  int InsertMovie(const QString& aParentItem) { return InsertItem(2, aParentItem); }
  int InsertDocument(const QString& aParentItem) { return InsertItem(3, aParentItem); }
  int InsertVariable(const QString& aParentItem) { return InsertItem(5, aParentItem); }
  int InsertHtmlCode(const QString& aParentItem) { return InsertItem(6, aParentItem); }
  int InsertSnippet(const QString& aParentItem) { return InsertItem(7, aParentItem); }
  int InsertFolder(const QString& aParentItem) { return InsertItem(8, aParentItem); }
  int InsertImageMap(const QString& aParentItem) { return InsertItem(9, aParentItem); }
  int InsertBarcode(const QString& aParentItem) { return InsertItem(10, aParentItem); }
};

}  // namespace vlx::app
