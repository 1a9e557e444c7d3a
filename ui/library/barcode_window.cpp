/*
 * Shows one editing widget per barcode setting next to a picture of the result. FEditor holds the
 * values: a change in a widget goes to it under the row's key, and its PreviewChanged callback
 * redraws the picture and updates which rows are visible. In the other direction ShowValues copies
 * the values into the widgets, with FFilling set so that they do not report back. Editing a
 * barcode means loading the string, running the dialog and, on OK, reading string and PNG from
 * FEditor.
 */
#include "ui/library/barcode_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

namespace {

using app::TVlxBarcodeRowEditor;

// 0x00BBGGRR as a colour and back.
QColor ColorOf(int aValue) { return QColor(aValue & 0xFF, (aValue >> 8) & 0xFF, (aValue >> 16) & 0xFF); }
// Red is the lowest byte: (255, 128, 0) gives 255 + 128 * 256 = 33023, which the rows hold as
// decimal text.
int ValueOf(const QColor& aColor) { return aColor.red() | (aColor.green() << 8) | (aColor.blue() << 16); }

void ShowColor(QPushButton* aButton, int aValue) {
  const QColor color = ColorOf(aValue);
  QPixmap swatch(16, 16);
  swatch.fill(color);
  aButton->setIcon(QIcon(swatch));
  // The caption reads in the usual web order, the reverse of the stored value: 0x0080FF is shown
  // as #FF8000.
  aButton->setText(color.name(QColor::HexRgb).toUpper());
}

}  // namespace

TwinEditorBarcode::TwinEditorBarcode(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winEditorBarcode"), QStringLiteral("Barcode Editor"), QString(), aParent) {
  setWindowTitle(QStringLiteral("Barcode Editor"));
  SetHeaderImage(261);
  auto* layout = new QHBoxLayout(Body());
  FGrid = new QTreeWidget(Body());
  FGrid->setObjectName(QStringLiteral("grdProperties"));
  FGrid->setAccessibleName(QStringLiteral("Properties"));
  FGrid->setColumnCount(2);
  FGrid->setHeaderHidden(true);
  FGrid->setRootIsDecorated(true);
  FGrid->setIndentation(8);
  FGrid->setSelectionMode(QAbstractItemView::NoSelection);
  FGrid->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  FGrid->header()->resizeSection(0, 128);
  FGrid->header()->setStretchLastSection(true);
  FGrid->setMinimumWidth(340);
  // Categories have to exist before the rows, which look up their parent item by name; a row
  // without a match would belong to no tree and stay unseen.
  for (const QString& category : app::BarcodeCategories()) {
    auto* item = new QTreeWidgetItem(FGrid, {category});
    item->setFirstColumnSpanned(true);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // Enabled only, so the item can be neither selected nor edited in place; values change through
    // the widgets in column 1.
    item->setFlags(Qt::ItemIsEnabled);
    FCategoryItems.insert(category, item);
  }
  for (const app::TVlxBarcodeRow& row : app::BarcodeRows()) {
    auto* item = new QTreeWidgetItem(FCategoryItems.value(row.Category), {row.Caption});
    item->setFlags(Qt::ItemIsEnabled);
    item->setToolTip(0, row.Caption);
    FRowItems.insert(row.Key, item);
    QWidget* editor = nullptr;
    // The handlers below outlive this loop, so they capture their own copy of the key.
    const QString key = row.Key;
    // Each kind must create its widget here, as editor is used unchecked after the switch.
    // ShowValues casts by the same kind, so the two switches have to be changed together.
    switch (row.Editor) {
      case TVlxBarcodeRowEditor::List: {
        auto* box = new QComboBox(FGrid);
        box->addItems(row.Values);
        connect(box, &QComboBox::currentTextChanged, this, [this, key](const QString& aText) {
          if (!FFilling) FEditor.SetValue(key, aText);
        });
        editor = box;
        break;
      }
      case TVlxBarcodeRowEditor::Memo: {
        auto* memo = new QPlainTextEdit(FGrid);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Two lines of text plus 12 pixels: a line spacing of 16 gives a height of 44.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 2 + 12);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, key, memo] {
          if (!FFilling) FEditor.SetValue(key, memo->toPlainText());
        });
        editor = memo;
        break;
      }
      case TVlxBarcodeRowEditor::Check: {
        auto* check = new QCheckBox(FGrid);
        connect(check, &QCheckBox::toggled, this, [this, key](bool isChecked) {
          if (!FFilling) FEditor.SetValue(key, isChecked ? QStringLiteral("True") : QStringLiteral("False"));
        });
        editor = check;
        break;
      }
      case TVlxBarcodeRowEditor::Spin: {
        auto* spin = new QSpinBox(FGrid);
        spin->setRange(row.Min, row.Max);
        connect(spin, &QSpinBox::valueChanged, this, [this, key](int aValue) {
          if (!FFilling) FEditor.SetValue(key, QString::number(aValue));
        });
        editor = spin;
        break;
      }
      case TVlxBarcodeRowEditor::Color: {
        auto* button = new QPushButton(FGrid);
        // Otherwise Return could press this button and open the colour dialog.
        button->setAutoDefault(false);
        // No FFilling test is needed: ShowValues only changes the button's icon and text, which
        // emits no clicked signal.
        connect(button, &QPushButton::clicked, this, [this, key, button] {
          const QColor chosen = QColorDialog::getColor(ColorOf(FEditor.Value(key).toInt()), this);
          // An invalid colour means the colour dialog was cancelled; the value stays.
          if (!chosen.isValid()) return;
          FEditor.SetValue(key, QString::number(ValueOf(chosen)));
          // The PreviewChanged handler redraws the picture but not the editors, so the button has
          // to be refreshed here.
          ShowColor(button, ValueOf(chosen));
        });
        editor = button;
        break;
      }
    }
    editor->setObjectName(QStringLiteral("ed_") + row.Key);
    editor->setAccessibleName(row.Caption);
    FGrid->setItemWidget(item, 1, editor);
    FEditors.insert(row.Key, editor);
  }
  FGrid->expandAll();
  layout->addWidget(FGrid);

  FPreview = new QLabel(Body());
  FPreview->setObjectName(QStringLiteral("bcPreview"));
  FPreview->setAccessibleName(QStringLiteral("Preview"));
  FPreview->setAlignment(Qt::AlignCenter);
  FPreview->setMinimumSize(200, 200);
  // Ignoring the size hint keeps the picture from steering the layout. Otherwise a larger pixmap
  // could enlarge the label, which in turn sets the size of the next picture.
  FPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  FPreview->setStyleSheet(QStringLiteral("background: white;"));
  layout->addWidget(FPreview, 1);

  // Connected only now because UpdateBarcodePreview needs the row items, the category items and
  // the preview label.
  FEditor.PreviewChanged = [this] { UpdateBarcodePreview(); };
  resize(720, 480);
  ShowValues();
  UpdateBarcodePreview();
}

void TwinEditorBarcode::LoadBarcodeData(const QString& aData) {
  const QStringList warnings = FEditor.LoadBarcodeData(aData);
  // The rows are filled before any warning appears. When called from EditBarcodeAndGeneratePNG,
  // the warning comes up before the editor itself is shown.
  ShowValues();
  if (!warnings.isEmpty())
    app::NotifyDialogUser(warnings.join(QLatin1Char('\n')), services::TMsgDlgType::mtWarning, services::mbOK);
}

std::optional<QByteArray> TwinEditorBarcode::EditBarcodeAndGeneratePNG(QString& aBarcodeData) {
  LoadBarcodeData(aBarcodeData);
  if (exec() != QDialog::Accepted) return std::nullopt;
  aBarcodeData = FEditor.BuildBarcodeData();
  // Rendered afresh instead of taken from the label, whose picture may have been scaled down.
  return FEditor.RenderBarcodePNG(FPreview->width(), FPreview->height());
}

void TwinEditorBarcode::ShowValues() {
  // Setting a widget's value emits its change signal at once. Without the flag, values would be
  // written back while the form is half filled; a spin box limited to 100 would turn a stored 500
  // into 100.
  FFilling = true;
  for (const app::TVlxBarcodeRow& row : app::BarcodeRows()) {
    const QString value = FEditor.Value(row.Key);
    QWidget* editor = FEditors.value(row.Key);
    switch (row.Editor) {
      case TVlxBarcodeRowEditor::List: static_cast<QComboBox*>(editor)->setCurrentText(value); break;
      case TVlxBarcodeRowEditor::Memo:
        // setPlainText resets the cursor and the undo history, so equal text is left alone.
        if (static_cast<QPlainTextEdit*>(editor)->toPlainText() != value)
          static_cast<QPlainTextEdit*>(editor)->setPlainText(value);
        break;
      case TVlxBarcodeRowEditor::Check:
        // "True" in any case ticks the box; everything else, including an empty value, clears it.
        static_cast<QCheckBox*>(editor)->setChecked(value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0);
        break;
      case TVlxBarcodeRowEditor::Spin: static_cast<QSpinBox*>(editor)->setValue(value.toInt()); break;
      case TVlxBarcodeRowEditor::Color: ShowColor(static_cast<QPushButton*>(editor), value.toInt()); break;
    }
  }
  FFilling = false;
}

void TwinEditorBarcode::UpdateBarcodePreview() {
  // Visibility is asked again at every update, since a changed value can make other rows or whole
  // categories apply or not.
  for (const app::TVlxBarcodeRow& row : app::BarcodeRows())
    FRowItems.value(row.Key)->setHidden(!FEditor.RowVisible(row.Key));
  for (auto it = FCategoryItems.cbegin(); it != FCategoryItems.cend(); ++it)
    it.value()->setHidden(!FEditor.CategoryVisible(it.key()));
  QPixmap picture;
  picture.loadFromData(FEditor.RenderBarcodePNG(FPreview->width(), FPreview->height()), "PNG");
  // Pictures are only shrunk, never enlarged: 400 x 200 in a 200 x 200 label becomes 200 x 100, a
  // smaller one stays as drawn. If loading failed, the null pixmap empties the label.
  if (!picture.isNull() && (picture.width() > FPreview->width() || picture.height() > FPreview->height()))
    picture = picture.scaled(FPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  FPreview->setPixmap(picture);
}

void TwinEditorBarcode::resizeEvent(QResizeEvent* anEvent) {
  TVlxDialogBase::resizeEvent(anEvent);
  // The picture is drawn for the label's size, so it has to be rendered again when the window
  // changes.
  UpdateBarcodePreview();
}

std::optional<QByteArray> EditBarcodeAndGeneratePNG(QString& aBarcodeData, QWidget* aParent) {
  // A new dialog for each call, so no values carry over from an earlier barcode.
  TwinEditorBarcode editor(aParent);
  return editor.EditBarcodeAndGeneratePNG(aBarcodeData);
}

}  // namespace vlx::ui
