// The barcode editor's decisions, headless: the property rows in their categories with their
// editors, values and defaults, the rows shown by symbology, the update counter that holds the
// preview back, the data string in and out and the PNG of the settings. Main thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "editing/items/barcode_data.h"

namespace vlx::app {

enum class TVlxBarcodeRowEditor { List, Memo, Check, Spin, Color };

struct TVlxBarcodeRow {
  QString Category;
  QString Caption;
  QString Key;
  TVlxBarcodeRowEditor Editor = TVlxBarcodeRowEditor::List;
  // The list's texts (the symbology's display names); a spin box's range.
  QStringList Values;
  int Min = 0, Max = 0;
  QString Default;
};

// The ten rows in the order of the data string's keys.
const QList<TVlxBarcodeRow>& BarcodeRows();
// "Main properties", "Text properties", "Appearance", "Specific properties".
const QStringList& BarcodeCategories();

class TVlxBarcodeEditor {
 public:
  // Every row at its default.
  TVlxBarcodeEditor();

  // Rows from the data string inside an update; absent keys take their defaults. An unknown
  // stored symbology opens on the default: the warnings are returned for the user.
  QStringList LoadBarcodeData(const QString& aData);
  void ResetBarcodeProperties();
  // The pairs of every row, the symbology as its stored id.
  QString BuildBarcodeData() const;
  editing::TVlxBarcodeSettings Settings() const;
  // The PNG of the settings at the preview's size.
  QByteArray RenderBarcodePNG(int aWidth, int aHeight) const;

  // A row's value as text (the symbology by its display name, "True"/"False", numbers).
  QString Value(const QString& aKey) const;
  void SetValue(const QString& aKey, const QString& aValue);
  bool RowVisible(const QString& aKey) const;
  bool CategoryVisible(const QString& aCategory) const;

  // While the counter is above 0 changes do not reach the preview; ending the last update does.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Called for every change that reaches the preview.
  std::function<void()> PreviewChanged;

 private:
  void Changed();
  QStringList FValues;
  int FUpdateCount = 0;
};

}  // namespace vlx::app
