/*
 * Keeps a barcode's settings as a list of texts, one per row of a fixed table, and converts them
 * to and from the data string and the settings structure. Values are found by position, so the
 * table, the list built on loading and the reading in Settings must keep the same order. Edits run
 * through an update counter, and the preview callback fires only while that counter is 0.
 */
#include "app/library/barcode_editor.h"

#include "platform/rtl/warnings.h"

namespace vlx::app {

namespace {

QString T(const char* aText) { return QString::fromUtf8(aText); }

QStringList SymbologyNames() {
  QStringList names;
  for (const QString& id : editing::BarcodeSymbologyIds()) names << editing::BarcodeSymbologyDisplayName(id);
  names.sort();
  return names;
}

// Gives 41 entries: "Auto", then "Version 1" to "Version 40".
QStringList SizeVersions() {
  QStringList versions{T("Auto")};
  for (int i = 1; i <= 40; ++i) versions << QStringLiteral("Version %1").arg(i);
  return versions;
}

// The index serves both the table and FValues, as the two run in parallel; -1 stands for an
// unknown key.
int RowIndex(const QString& aKey) {
  const auto& rows = BarcodeRows();
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].Key == aKey) return i;
  return -1;
}

}  // namespace

// Built once, on the first call, and shared afterwards. Inserting or moving a row shifts the fixed
// indexes used in LoadBarcodeData and Settings, so all three must change together. Min and Max
// matter to rows with a number range and are 0 elsewhere.
const QList<TVlxBarcodeRow>& BarcodeRows() {
  using E = TVlxBarcodeRowEditor;
  static const QList<TVlxBarcodeRow> rows = [] {
    const QString main = T("Main properties"), text = T("Text properties"), look = T("Appearance"),
                  specific = T("Specific properties");
    return QList<TVlxBarcodeRow>{
        {main, T("Symbology"), T("symbology"), E::List, SymbologyNames(), 0, 0,
         editing::BarcodeSymbologyDisplayName(T("QRCode"))},
        {text, T("Text"), T("text"), E::Memo, {}, 0, 0, QString()},
        {text, T("Show text"), T("showtext"), E::Check, {T("True"), T("False")}, 0, 0, T("False")},
        {text, T("Font size"), T("fontsize"), E::Spin, {}, 6, 30, T("13")},
        {look, T("Color"), T("color"), E::Color, {}, 0, 0xFFFFFF, T("0")},
        {look, T("Rotation angle"), T("rotation"), E::List, {T("0"), T("90"), T("-90"), T("180")}, 0, 0, T("0")},
        {look, T("Module size"), T("modulesize"), E::Spin, {}, 1, 20, T("2")},
        {specific, T("Size version"), T("sizeversion"), E::List, SizeVersions(), 0, 0, T("Auto")},
        {specific,
         T("Compaction mode"),
         T("compactionmode"),
         E::List,
         {T("Numeric"), T("AlphaNumeric"), T("Byte")},
         0,
         0,
         T("Byte")},
        {specific,
         T("Error correction level"),
         T("errorcorrection"),
         E::List,
         {T("L"), T("M"), T("Q"), T("H")},
         0,
         0,
         T("M")},
    };
  }();
  return rows;
}

const QStringList& BarcodeCategories() {
  static const QStringList categories{T("Main properties"), T("Text properties"), T("Appearance"),
                                      T("Specific properties")};
  return categories;
}

// No callback can be set yet, so filling the defaults here notifies nobody.
TVlxBarcodeEditor::TVlxBarcodeEditor() { ResetBarcodeProperties(); }

// The list is briefly empty between clearing and refilling. The bracket lets the preview see only
// the complete list, and inside an outer update it waits for that one to end.
void TVlxBarcodeEditor::ResetBarcodeProperties() {
  BeginUpdate();
  FValues.clear();
  for (const auto& row : BarcodeRows()) FValues << row.Default;
  EndUpdate();
}

QStringList TVlxBarcodeEditor::LoadBarcodeData(const QString& aData) {
  rtl::TReadWarnings warnings;
  const editing::TVlxBarcodeSettings s = editing::LoadBarcodeData(aData, &warnings);
  BeginUpdate();
  // Positional: each entry must stand at the index of its row in BarcodeRows, for example the font
  // size at 3 and the module size at 6.
  FValues = {editing::BarcodeSymbologyDisplayName(s.Symbology),
             s.Text,
             s.ShowText ? T("True") : T("False"),
             QString::number(s.FontSize),
             QString::number(s.Color),
             s.Rotation,
             QString::number(s.ModuleSize),
             s.SizeVersion,
             s.CompactionMode,
             s.ErrorCorrection};
  EndUpdate();
  QStringList lines;
  for (const auto& warning : warnings.Items()) lines << warning.Text;
  return lines;
}

// Turns the row texts back into typed settings. A number that does not parse, such as an empty
// font size, leaves the structure's own initial value in place.
editing::TVlxBarcodeSettings TVlxBarcodeEditor::Settings() const {
  editing::TVlxBarcodeSettings s;
  s.Symbology = editing::BarcodeSymbologyIdFromDisplayName(FValues[0]);
  s.Text = FValues[1];
  // Letter case is ignored, and any text other than "True" counts as off.
  s.ShowText = FValues[2].compare(T("True"), Qt::CaseInsensitive) == 0;
  bool ok = false;
  if (const int v = FValues[3].toInt(&ok); ok) s.FontSize = v;
  if (const int v = FValues[4].toInt(&ok); ok) s.Color = v;
  s.Rotation = FValues[5];
  if (const int v = FValues[6].toInt(&ok); ok) s.ModuleSize = v;
  s.SizeVersion = FValues[7];
  s.CompactionMode = FValues[8];
  s.ErrorCorrection = FValues[9];
  return s;
}

QString TVlxBarcodeEditor::BuildBarcodeData() const { return editing::BuildBarcodeData(Settings()); }

QByteArray TVlxBarcodeEditor::RenderBarcodePNG(int aWidth, int aHeight) const {
  return editing::RenderBarcodePNG(Settings(), aWidth, aHeight);
}

QString TVlxBarcodeEditor::Value(const QString& aKey) const {
  const int index = RowIndex(aKey);
  return index < 0 ? QString() : FValues[index];
}

void TVlxBarcodeEditor::SetValue(const QString& aKey, const QString& aValue) {
  const int index = RowIndex(aKey);
  // Writing the same text again stops here, so it does not trigger a new rendering of the preview.
  if (index < 0 || FValues[index] == aValue) return;
  FValues[index] = aValue;
  Changed();
}

// The font size has its own rule per symbology and is tested first. The rows under "Specific
// properties" appear together or not at all, the remaining known rows show for every symbology,
// and an unknown key is hidden.
bool TVlxBarcodeEditor::RowVisible(const QString& aKey) const {
  const QString id = editing::BarcodeSymbologyIdFromDisplayName(FValues[0]);
  if (aKey == T("fontsize")) return editing::BarcodeShowsFontSize(id);
  const int index = RowIndex(aKey);
  if (index >= 0 && BarcodeRows()[index].Category == T("Specific properties")) return editing::BarcodeShowsQrRows(id);
  return index >= 0;
}

// A category disappears once all its rows are hidden, as the specific one does for a symbology
// without the QR rows.
bool TVlxBarcodeEditor::CategoryVisible(const QString& aCategory) const {
  for (const auto& row : BarcodeRows())
    if (row.Category == aCategory && RowVisible(row.Key)) return true;
  return false;
}

// After two BeginUpdate calls the first end lowers the counter to 1 in silence and the second
// reaches 0 and notifies, even if no value changed. An end without a begin does nothing.
void TVlxBarcodeEditor::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TVlxBarcodeEditor::Changed() {
  if (FUpdateCount == 0 && PreviewChanged) PreviewChanged();
}

}  // namespace vlx::app
