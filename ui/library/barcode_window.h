// "Barcode Editor" (TwinEditorBarcode): the property grid of the barcode's settings in their
// categories beside the live preview; a thin view over app/library/barcode_editor.h. OK gives
// the new data string and the PNG drawn at the preview's size.
#pragma once

#include <QByteArray>
#include <QHash>
#include <optional>

#include "app/library/barcode_editor.h"
#include "ui/kit/dialog_base.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vlx::ui {

class TwinEditorBarcode : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinEditorBarcode(QWidget* aParent = nullptr);

  // Loads the data string (an unknown symbology's warning shown) and shows the editor modally; on
  // OK aBarcodeData is replaced and the PNG returned, on Cancel nothing and aBarcodeData is kept.
  std::optional<QByteArray> EditBarcodeAndGeneratePNG(QString& aBarcodeData);
  // The rows from the data string, as the first step of the above; the warnings shown.
  void LoadBarcodeData(const QString& aData);
  app::TVlxBarcodeEditor& Editor() { return FEditor; }
  QTreeWidget* Grid() const { return FGrid; }
  QLabel* Preview() const { return FPreview; }
  // The editor widget of a row.
  QWidget* RowEditor(const QString& aKey) const { return FEditors.value(aKey); }

 protected:
  void resizeEvent(QResizeEvent* anEvent) override;

 private:
  void ShowValues();
  void UpdateBarcodePreview();

  app::TVlxBarcodeEditor FEditor;
  QTreeWidget* FGrid = nullptr;
  QLabel* FPreview = nullptr;
  QHash<QString, QWidget*> FEditors;
  QHash<QString, QTreeWidgetItem*> FRowItems;
  QHash<QString, QTreeWidgetItem*> FCategoryItems;
  bool FFilling = false;
};

// The barcode editor over a data string: the PNG on OK (aBarcodeData replaced), nothing on Cancel.
std::optional<QByteArray> EditBarcodeAndGeneratePNG(QString& aBarcodeData, QWidget* aParent = nullptr);

}  // namespace vlx::ui
