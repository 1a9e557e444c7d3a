/*
 * Builds the modal forms for fonts, paragraphs, lists, tables and symbols, and tracks which editor
 * the window's actions work on. A form loads the given format into its controls, Run shows it, and
 * Value reads the controls back once it is accepted; cancelling yields nullopt. Font and paragraph
 * results carry a mask of the changed fields, while list and table results are built whole. One
 * object that lives for the run holds the last focused editor, the dialogs and the actions.
 * InstallEditorActions must run first, because it connects the focus tracking that fills in that
 * editor.
 */
#include "ui/editor/editor_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "document/model/zvcolors.h"
#include "ui/editor/editor_command_dialogs.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {

using vlx::model::TColor;

// A colour list whose item data is the colour itself, stored as a qint32. Adding, finding and
// reading must all use that same type, so that a colour comes back exactly as it went in.
class TVlxColorChoice : public QComboBox {
 public:
  TVlxColorChoice(const QString& aCaption, TColor aColor, QWidget* aParent) : QComboBox(aParent) {
    setAccessibleName(aCaption);
    // The entry for "no colour" is added without AddColor, as clNone has no shade to paint in a
    // swatch.
    addItem(QStringLiteral("Automatic"), QVariant::fromValue<qint32>(vlx::model::clNone));
    // Red sits in the low byte and blue in the third: 0x0000FF is red and 0xFF0000 is blue, the
    // reverse of the usual web notation.
    const struct {
      const char* Name;
      TColor Color;
    } named[] = {{"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Navy", 0x800000},
                 {"Red", 0x0000FF},    {"Blue", 0xFF0000},   {"Yellow", 0x00FFFF}, {"Lime", 0x00FF00},
                 {"Gray", 0x808080},   {"White", 0xFFFFFF}};
    for (const auto& n : named) AddColor(QString::fromLatin1(n.Name), n.Color);
    int index = findData(QVariant::fromValue<qint32>(aColor));
    // A colour outside the list gets its own entry, so opening the dialog and pressing OK does not
    // change it. With "Automatic" at 0 and the ten names at 1 to 10, 0x123456 becomes "Custom" at
    // index 11.
    if (index < 0) {
      AddColor(QStringLiteral("Custom"), aColor);
      index = count() - 1;
    }
    setCurrentIndex(index);
  }
  TColor Color() const { return currentData().value<qint32>(); }

 private:
  void AddColor(const QString& aName, TColor aColor) {
    QPixmap swatch(12, 12);
    // Only the swatch uses the converted colour; the item data keeps aColor as given, so Color()
    // returns the caller's value and not its RGB form.
    const TColor rgb = vlx::model::ColorToRGB(aColor);
    swatch.fill(QColor(vlx::model::GetRValue(rgb), vlx::model::GetGValue(rgb), vlx::model::GetBValue(rgb)));
    addItem(QIcon(swatch), aName, QVariant::fromValue<qint32>(aColor));
  }
};

namespace {

// The range has to be set before the value: a new QSpinBox stops at 99, so a value of 500 would be
// cut to 99 first. A value outside aMin to aMax is moved to the nearer end.
QSpinBox* Spin(const QString& aCaption, int aMin, int aMax, int aValue, QWidget* aParent) {
  auto* spin = new QSpinBox(aParent);
  spin->setRange(aMin, aMax);
  spin->setValue(aValue);
  spin->setAccessibleName(aCaption);
  return spin;
}

// The caption without its colon names the control, as a reader hears it.
QString Named(const QString& aCaption) {
  // Removes the mnemonic marks and one closing colon: "S&tart at:" becomes "Start at".
  QString name = aCaption;
  name.remove(QLatin1Char('&'));
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name;
}

// Adds a labelled field and makes the label its buddy, so the letter after "&" in the caption
// moves the focus to the field. A field that already has an accessible name, such as one made by
// Spin, keeps it.
void AddRow(QFormLayout* aForm, const QString& aCaption, QWidget* aField) {
  if (aField->accessibleName().isEmpty()) aField->setAccessibleName(Named(aCaption));
  auto* label = new QLabel(aCaption, aField->parentWidget());
  label->setBuddy(aField);
  aForm->addRow(label, aField);
}

// The "&" stays in the visible caption as the shortcut but is taken out of the accessible name, so
// "B&old" is announced as "Bold".
QCheckBox* Check(const QString& aCaption, bool aChecked, QWidget* aParent) {
  auto* box = new QCheckBox(aCaption, aParent);
  box->setChecked(aChecked);
  box->setAccessibleName(Named(aCaption));
  return box;
}

// Shows the dialog modally and reads Value while the dialog and its controls still exist, as the
// caller holds it on its stack. V cannot be deduced from the argument, so callers name both types.
template <class D, class V>
std::optional<V> Run(D& aDialog) {
  if (aDialog.exec() != QDialog::Accepted) return std::nullopt;
  return aDialog.Value();
}

}  // namespace

// --- table size ---

TwinInsertTable::TwinInsertTable(const app::TVlxTableSize& aSize, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winInsertTable"), QStringLiteral("Insert Table"),
                     QStringLiteral("Choose the number of columns and rows of the new table."), aParent) {
  SetHeaderImage(app::aiTable);
  auto* form = new QFormLayout(Body());
  // The lower limit of 1 means that an accepted dialog cannot ask for a table without rows or
  // columns.
  FColumns = Spin(QStringLiteral("Number of columns"), 1, 100, aSize.Columns, Body());
  FRows = Spin(QStringLiteral("Number of rows"), 1, 1000, aSize.Rows, Body());
  AddRow(form, QStringLiteral("Number of &columns:"), FColumns);
  AddRow(form, QStringLiteral("Number of &rows:"), FRows);
}

// The braces fill the size by position, rows first, although the form shows columns first.
// Swapping them would still compile and would transpose the table.
app::TVlxTableSize TwinInsertTable::Value() const { return {FRows->value(), FColumns->value()}; }

// --- font ---

TwinFont::TwinFont(const app::TVlxFontFormat& aFormat, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winFont"), QStringLiteral("Font"),
                     QStringLiteral("The font, size, style and colours of the selected text."), aParent),
      FInitial(aFormat) {
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  FName = new QFontComboBox(Body());
  // The text is set separately from the font. An empty name thus leaves the field blank instead of
  // showing the combo's own default, and a name that is not installed still appears as given.
  if (!aFormat.Name.isEmpty()) FName->setCurrentFont(QFont(aFormat.Name));
  FName->setEditText(aFormat.Name);
  AddRow(form, QStringLiteral("&Font:"), FName);
  FSize = new QDoubleSpinBox(Body());
  FSize->setRange(1, 1638);
  FSize->setDecimals(1);
  FSize->setSingleStep(0.5);
  // SizeDouble counts half points, so 21 is shown as 10.5.
  FSize->setValue(aFormat.SizeDouble / 2.0);
  AddRow(form, QStringLiteral("&Size:"), FSize);
  FScript = new QComboBox(Body());
  FScript->addItems({QStringLiteral("Normal"), QStringLiteral("Subscript"), QStringLiteral("Superscript")});
  // The enum value is used as the list index here and cast back in Value, so the three captions
  // must stay in the order of TZVSubSuperScriptType.
  FScript->setCurrentIndex(static_cast<int>(aFormat.Script));
  AddRow(form, QStringLiteral("&Position:"), FScript);
  FColor = new TVlxColorChoice(QStringLiteral("Text color"), aFormat.Color, Body());
  AddRow(form, QStringLiteral("Text &color:"), FColor);
  FBackColor = new TVlxColorChoice(QStringLiteral("Background color"), aFormat.BackColor, Body());
  AddRow(form, QStringLiteral("&Background color:"), FBackColor);
  layout->addLayout(form);
  auto* effects = new QGroupBox(QStringLiteral("Style"), Body());
  auto* grid = new QHBoxLayout(effects);
  FBold = Check(QStringLiteral("B&old"), aFormat.Bold, effects);
  FItalic = Check(QStringLiteral("&Italic"), aFormat.Italic, effects);
  FUnderline = Check(QStringLiteral("&Underline"), aFormat.Underline, effects);
  FStrikeOut = Check(QStringLiteral("Stri&keout"), aFormat.StrikeOut, effects);
  for (QCheckBox* box : {FBold, FItalic, FUnderline, FStrikeOut}) grid->addWidget(box);
  layout->addWidget(effects);
}

// Starts from the format the dialog was opened with and marks in Valid just the fields whose
// control now differs. The caller can then apply those alone and leave the rest of the selection's
// formatting as it is.
app::TVlxFontFormat TwinFont::Value() const {
  using F = app::TVlxFontFormat;
  F f = FInitial;
  f.Valid = 0;
  // Compares before assigning, so an untouched control sets no bit. The lambda is generic because
  // the fields are strings, numbers, flags and enums.
  auto take = [&f](std::uint16_t aField, auto& aValue, const auto& aNew) {
    if (aValue == aNew) return;
    aValue = aNew;
    f.Valid |= aField;
  };
  const QString name = FName->currentText().trimmed();
  // A blank name means "leave the font alone" and is not taken as a change; this is also what a
  // field that was opened blank and never filled gives.
  if (!name.isEmpty()) take(F::fName, f.Name, name);
  // Rounds to whole half points: 10.5 gives 21, and a typed 10.3 gives 20.6 and so 21.
  take(F::fSize, f.SizeDouble, static_cast<int>(std::nearbyint(FSize->value() * 2)));
  take(F::fBold, f.Bold, FBold->isChecked());
  take(F::fItalic, f.Italic, FItalic->isChecked());
  take(F::fUnderline, f.Underline, FUnderline->isChecked());
  take(F::fStrikeOut, f.StrikeOut, FStrikeOut->isChecked());
  take(F::fScript, f.Script, static_cast<vlx::model::TZVSubSuperScriptType>(FScript->currentIndex()));
  take(F::fColor, f.Color, FColor->Color());
  take(F::fBackColor, f.BackColor, FBackColor->Color());
  return f;
}

// --- paragraph ---

TwinParagraph::TwinParagraph(const app::TVlxParagraphFormat& aFormat, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winParagraph"), QStringLiteral("Paragraph"),
                     QStringLiteral("The alignment, indents and spacing of the selected paragraphs."), aParent),
      FInitial(aFormat) {
  auto* form = new QFormLayout(Body());
  FAlignment = new QComboBox(Body());
  // In the order of TZVAlignment.
  FAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center"),
                        QStringLiteral("Justify")});
  // The bound keeps the index inside the four entries; a higher enum value selects the last one.
  FAlignment->setCurrentIndex(std::min(3, static_cast<int>(aFormat.Alignment)));
  AddRow(form, QStringLiteral("&Alignment:"), FAlignment);
  FLeft = Spin(QStringLiteral("Left indent"), 0, 2000, aFormat.LeftIndent, Body());
  FRight = Spin(QStringLiteral("Right indent"), 0, 2000, aFormat.RightIndent, Body());
  // Only the first-line indent may be negative, which allows a hanging indent where the first line
  // starts left of the others.
  FFirst = Spin(QStringLiteral("First line"), -2000, 2000, aFormat.FirstIndent, Body());
  FBefore = Spin(QStringLiteral("Space before"), 0, 2000, aFormat.SpaceBefore, Body());
  FAfter = Spin(QStringLiteral("Space after"), 0, 2000, aFormat.SpaceAfter, Body());
  AddRow(form, QStringLiteral("&Left indent:"), FLeft);
  AddRow(form, QStringLiteral("&Right indent:"), FRight);
  AddRow(form, QStringLiteral("&First line:"), FFirst);
  AddRow(form, QStringLiteral("Space &before:"), FBefore);
  AddRow(form, QStringLiteral("Space a&fter:"), FAfter);
  FLineSpacing = new QComboBox(Body());
  for (int percent : {100, 115, 150, 200, 250, 300})
    FLineSpacing->addItem(QStringLiteral("%1 %").arg(percent), percent);
  // A spacing that is not one of the presets is added, so that it can be shown and kept. For 130
  // the list gains "130 %" at index 6, and Value then finds no change.
  int index = FLineSpacing->findData(aFormat.LineSpacing);
  if (index < 0) {
    FLineSpacing->addItem(QStringLiteral("%1 %").arg(aFormat.LineSpacing), aFormat.LineSpacing);
    index = FLineSpacing->count() - 1;
  }
  FLineSpacing->setCurrentIndex(index);
  AddRow(form, QStringLiteral("Line &spacing:"), FLineSpacing);
}

// Uses the same scheme as TwinFont::Value: the initial format is the baseline, and Valid is
// cleared and rebuilt from the differences, whatever it held on entry.
app::TVlxParagraphFormat TwinParagraph::Value() const {
  using P = app::TVlxParagraphFormat;
  P p = FInitial;
  p.Valid = 0;
  auto take = [&p](std::uint16_t aField, auto& aValue, const auto& aNew) {
    if (aValue == aNew) return;
    aValue = aNew;
    p.Valid |= aField;
  };
  take(P::fAlignment, p.Alignment, static_cast<vlx::model::TZVAlignment>(FAlignment->currentIndex()));
  take(P::fLeftIndent, p.LeftIndent, FLeft->value());
  take(P::fRightIndent, p.RightIndent, FRight->value());
  take(P::fFirstIndent, p.FirstIndent, FFirst->value());
  take(P::fSpaceBefore, p.SpaceBefore, FBefore->value());
  take(P::fSpaceAfter, p.SpaceAfter, FAfter->value());
  // Reads the number stored as item data, not the caption with its percent sign.
  take(P::fLineSpacing, p.LineSpacing, FLineSpacing->currentData().toInt());
  return p;
}

// --- bullets and numbering ---

TwinBulletsNumbering::TwinBulletsNumbering(const app::TVlxListFormat& aFormat, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winBulletsNumbering"), QStringLiteral("Bullets and Numbering"),
                     QStringLiteral("A bulleted or numbered list for the selected paragraphs."), aParent) {
  using K = app::TVlxListFormat::TKind;
  using vlx::model::TZVListType;
  auto* layout = new QVBoxLayout(Body());
  auto* kinds = new QHBoxLayout;
  // The three buttons share one parent, which makes them exclusive without a button group.
  FNone = new QRadioButton(QStringLiteral("&None"), Body());
  FBullets = new QRadioButton(QStringLiteral("&Bulleted"), Body());
  FNumbering = new QRadioButton(QStringLiteral("N&umbered"), Body());
  for (QRadioButton* b : {FNone, FBullets, FNumbering}) {
    b->setAccessibleName(Named(b->text()));
    kinds->addWidget(b);
  }
  (aFormat.Kind == K::Bullets ? FBullets : aFormat.Kind == K::Numbering ? FNumbering : FNone)->setChecked(true);
  layout->addLayout(kinds);
  auto* form = new QFormLayout;
  FBullet = new QComboBox(Body());
  for (QChar c : {QChar(0x2022), QChar(0x25E6), QChar(0x25AA), QChar(0x2013), QChar(0x2713), QChar(0x27A4)})
    FBullet->addItem(QString(c), QString(c));
  int index = FBullet->findData(aFormat.Bullet);
  // An unlisted bullet is appended so that it survives the dialog. An empty one is not added, and
  // the first bullet is selected instead.
  if (index < 0 && !aFormat.Bullet.isEmpty()) {
    FBullet->addItem(aFormat.Bullet, aFormat.Bullet);
    index = FBullet->count() - 1;
  }
  FBullet->setCurrentIndex(std::max(0, index));
  AddRow(form, QStringLiteral("Bullet &character:"), FBullet);
  FNumberStyle = new QComboBox(Body());
  const struct {
    const char* Caption;
    TZVListType Type;
  } styles[] = {{"1, 2, 3", TZVListType::zvlstDecimal},      {"a, b, c", TZVListType::zvlstLowerAlpha},
                {"A, B, C", TZVListType::zvlstUpperAlpha},   {"i, ii, iii", TZVListType::zvlstLowerRoman},
                {"I, II, III", TZVListType::zvlstUpperRoman}};
  for (const auto& s : styles) FNumberStyle->addItem(QString::fromLatin1(s.Caption), static_cast<int>(s.Type));
  // A list type without an entry, such as the bullet type that Value returns for lists that are
  // not numbered, falls back to "1, 2, 3".
  FNumberStyle->setCurrentIndex(std::max(0, FNumberStyle->findData(static_cast<int>(aFormat.ListType))));
  AddRow(form, QStringLiteral("Number &style:"), FNumberStyle);
  FStartFrom = Spin(QStringLiteral("Start at"), 0, 32767, aFormat.StartFrom, Body());
  AddRow(form, QStringLiteral("S&tart at:"), FStartFrom);
  FIndent = Spin(QStringLiteral("Indent"), 0, 2000, aFormat.Indent, Body());
  AddRow(form, QStringLiteral("&Indent:"), FIndent);
  layout->addLayout(form);
  for (QRadioButton* b : {FNone, FBullets, FNumbering}) connect(b, &QRadioButton::toggled, this, [this] { KindChanged(); });
  // The initial button was checked before the signals were connected, so the enabled states have
  // to be set once by hand.
  KindChanged();
}

// Lets the user edit just the fields that matter for the chosen kind. It runs for the button going
// off as well as for the one coming on; it reads the current states afresh, so the last call
// leaves the right result.
void TwinBulletsNumbering::KindChanged() {
  FBullet->setEnabled(FBullets->isChecked());
  FNumberStyle->setEnabled(FNumbering->isChecked());
  FStartFrom->setEnabled(FNumbering->isChecked());
  FIndent->setEnabled(!FNone->isChecked());
}

// Builds the whole list format with no mask of changes. Disabled controls are still read, so Kind
// decides which of the other values have a meaning.
app::TVlxListFormat TwinBulletsNumbering::Value() const {
  using K = app::TVlxListFormat::TKind;
  app::TVlxListFormat l;
  l.Kind = FBullets->isChecked() ? K::Bullets : FNumbering->isChecked() ? K::Numbering : K::None;
  // The number style counts only for a numbered list; bullets and "None" both get the Unicode
  // bullet type, whatever the disabled combo shows.
  l.ListType = l.Kind == K::Numbering ? static_cast<vlx::model::TZVListType>(FNumberStyle->currentData().toInt())
                                      : vlx::model::TZVListType::zvlstUnicodeBullet;
  l.Bullet = FBullet->currentData().toString();
  l.StartFrom = FStartFrom->value();
  l.Indent = FIndent->value();
  return l;
}

// --- symbol ---

TwinSymbol::TwinSymbol(const QString& aFontName, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winSymbol"), QStringLiteral("Symbol"),
                     QStringLiteral("Choose a character to insert at the caret."), aParent) {
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  FFont = new QFontComboBox(Body());
  if (!aFontName.isEmpty()) FFont->setCurrentFont(QFont(aFontName));
  AddRow(form, QStringLiteral("&Font:"), FFont);
  layout->addLayout(form);
  FGrid = new QTableWidget(Body());
  FGrid->setObjectName(QStringLiteral("grdSymbols"));
  FGrid->setAccessibleName(QStringLiteral("Characters"));
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(FGrid, 1);
  // The grid takes its font from FFont, so the combo must exist and have its font selected before
  // this first fill.
  FillGrid();
  connect(FFont, &QFontComboBox::currentFontChanged, this, [this] { FillGrid(); });
  // A double click accepts at once. On an unfilled cell of the last row it gives no text, which
  // ChooseSymbol treats as no choice.
  connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  resize(520, 420);
}

// Rebuilds the grid in the chosen font. The characters are the same for each font: printable ASCII
// without the space, the upper Latin-1 range and a fixed set of signs. A font change also moves
// the selection back to the first cell.
void TwinSymbol::FillGrid() {
  QString chars;
  for (char16_t c = 0x21; c <= 0x7E; ++c) chars += QChar(c);
  // 0xAD is the soft hyphen, which normally has no visible shape and would look like an empty
  // cell.
  for (char16_t c = 0xA1; c <= 0xFF; ++c)
    if (c != 0xAD) chars += QChar(c);
  for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2191,
                     0x2192, 0x2193, 0x2194, 0x221E, 0x2260, 0x2264, 0x2265, 0x2211, 0x221A, 0x03B1, 0x03B2, 0x03C0,
                     0x03A9, 0x2713, 0x2717, 0x25A0, 0x25CF, 0x2605})
    chars += QChar(c);
  constexpr int kColumns = 16;
  FGrid->clear();
  FGrid->setColumnCount(kColumns);
  // Rounds up so that a partly filled last row is kept: 94 + 94 + 30 characters make 218, and (218
  // + 15) / 16 gives 14 rows, the last with 10 filled cells.
  FGrid->setRowCount((static_cast<int>(chars.size()) + kColumns - 1) / kColumns);
  QFont font = FFont->currentFont();
  font.setPointSize(11);
  for (int i = 0; i < chars.size(); ++i) {
    auto* cell = new QTableWidgetItem(QString(chars.at(i)));
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setFont(font);
    // Four hexadecimal digits padded with zeros: the code 0xE9 shows as "U+00E9".
    cell->setToolTip(QStringLiteral("U+%1").arg(chars.at(i).unicode(), 4, 16, QLatin1Char('0')).toUpper());
    // The table takes ownership of the item, and clear() deletes it at the next fill, so no
    // pointer to a cell may be kept across a font change.
    FGrid->setItem(i / kColumns, i % kColumns, cell);
  }
  for (int c = 0; c < kColumns; ++c) FGrid->setColumnWidth(c, 28);
  FGrid->setCurrentCell(0, 0);
}

// A cell without an item gives an empty text rather than a failure. The family comes along because
// the character was chosen by its look in that font.
app::TVlxSymbol TwinSymbol::Value() const {
  const QTableWidgetItem* cell = FGrid->currentItem();
  return {cell ? cell->text() : QString(), FFont->currentFont().family()};
}

// --- table properties ---

TwinTableProperties::TwinTableProperties(const app::TVlxTableFormat& aFormat, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winTableProperties"), QStringLiteral("Table Properties"),
                     QStringLiteral("The width, borders, spacing and colour of the table."), aParent) {
  SetHeaderImage(app::aiTable);
  auto* form = new QFormLayout(Body());
  auto* widthRow = new QWidget(Body());
  auto* widthLayout = new QHBoxLayout(widthRow);
  widthLayout->setContentsMargins(0, 0, 0, 0);
  FWidthKind = new QComboBox(widthRow);
  FWidthKind->setAccessibleName(QStringLiteral("Width"));
  FWidthKind->addItems({QStringLiteral("Automatic"), QStringLiteral("Percent"), QStringLiteral("Pixels")});
  // The sign of BestWidth carries the unit: 0 is automatic, a negative value a percentage and a
  // positive one pixels. So -50 selects "Percent" with 50 in the value field.
  FWidthKind->setCurrentIndex(aFormat.BestWidth == 0 ? 0 : aFormat.BestWidth < 0 ? 1 : 2);
  // The minimum of 1 keeps 0 free for "Automatic": neither percent nor pixels can produce it. An
  // automatic width puts 1 in the disabled field.
  FWidth = Spin(QStringLiteral("Width value"), 1, 10000, std::max(1, std::abs(aFormat.BestWidth)), widthRow);
  widthLayout->addWidget(FWidthKind);
  widthLayout->addWidget(FWidth);
  connect(FWidthKind, &QComboBox::currentIndexChanged, this,
          [this](int anIndex) { FWidth->setEnabled(anIndex != 0); });
  // The index was set before the signal was connected, so the first enabled state is set here.
  FWidth->setEnabled(FWidthKind->currentIndex() != 0);
  AddRow(form, QStringLiteral("&Width:"), widthRow);
  FBorderWidth = Spin(QStringLiteral("Border width"), 0, 100, aFormat.BorderWidth, Body());
  FCellBorderWidth = Spin(QStringLiteral("Cell border width"), 0, 100, aFormat.CellBorderWidth, Body());
  FCellPadding = Spin(QStringLiteral("Cell padding"), 0, 100, aFormat.CellPadding, Body());
  FCellSpacing = Spin(QStringLiteral("Cell spacing"), 0, 100, aFormat.CellSpacing, Body());
  FHeadingRows = Spin(QStringLiteral("Heading rows"), 0, 1000, aFormat.HeadingRowCount, Body());
  AddRow(form, QStringLiteral("&Border width:"), FBorderWidth);
  AddRow(form, QStringLiteral("Cell b&order width:"), FCellBorderWidth);
  AddRow(form, QStringLiteral("Cell &padding:"), FCellPadding);
  AddRow(form, QStringLiteral("Cell &spacing:"), FCellSpacing);
  AddRow(form, QStringLiteral("&Heading rows:"), FHeadingRows);
  FColor = new TVlxColorChoice(QStringLiteral("Background color"), aFormat.Color, Body());
  AddRow(form, QStringLiteral("Back&ground color:"), FColor);
}

app::TVlxTableFormat TwinTableProperties::Value() const {
  app::TVlxTableFormat t;
  const int kind = FWidthKind->currentIndex();
  // The reverse of the constructor's split: "Percent" with 50 gives -50, "Pixels" with 50 gives
  // 50, and "Automatic" ignores the number field.
  t.BestWidth = kind == 0 ? 0 : kind == 1 ? -FWidth->value() : FWidth->value();
  t.BorderWidth = FBorderWidth->value();
  t.CellBorderWidth = FCellBorderWidth->value();
  t.CellPadding = FCellPadding->value();
  t.CellSpacing = FCellSpacing->value();
  t.HeadingRowCount = FHeadingRows->value();
  t.Color = FColor->Color();
  return t;
}

// --- the window's dialogs ---

std::optional<app::TVlxFontFormat> TVlxEditorActionDialogs::EditFont(const app::TVlxFontFormat& aCurrent) {
  // The dialog lives on the stack, so its controls are gone when the method returns; the result is
  // a value that does not refer to them.
  TwinFont dialog(aCurrent, FParent);
  return Run<TwinFont, app::TVlxFontFormat>(dialog);
}

std::optional<app::TVlxParagraphFormat> TVlxEditorActionDialogs::EditParagraph(const app::TVlxParagraphFormat& aCurrent) {
  TwinParagraph dialog(aCurrent, FParent);
  return Run<TwinParagraph, app::TVlxParagraphFormat>(dialog);
}

std::optional<app::TVlxListFormat> TVlxEditorActionDialogs::EditList(const app::TVlxListFormat& aCurrent) {
  TwinBulletsNumbering dialog(aCurrent, FParent);
  return Run<TwinBulletsNumbering, app::TVlxListFormat>(dialog);
}

std::optional<app::TVlxTableSize> TVlxEditorActionDialogs::InsertTable(const app::TVlxTableSize& aDefault) {
  TwinInsertTable dialog(aDefault, FParent);
  return Run<TwinInsertTable, app::TVlxTableSize>(dialog);
}

std::optional<app::TVlxTableFormat> TVlxEditorActionDialogs::EditTable(const app::TVlxTableFormat& aCurrent) {
  TwinTableProperties dialog(aCurrent, FParent);
  return Run<TwinTableProperties, app::TVlxTableFormat>(dialog);
}

std::optional<app::TVlxSymbol> TVlxEditorActionDialogs::ChooseSymbol(const QString& aFontName) {
  TwinSymbol dialog(aFontName, FParent);
  auto symbol = Run<TwinSymbol, app::TVlxSymbol>(dialog);
  // An accepted dialog with an empty cell selected counts as cancelled, so callers that get a
  // symbol can rely on its text not being empty.
  if (symbol && symbol->Text.isEmpty()) return std::nullopt;
  return symbol;
}

// Uses the standard colour dialog instead of a form of this program. aBackground changes the title
// alone.
std::optional<TColor> TVlxEditorActionDialogs::ChooseColor(TColor aCurrent, bool aBackground) {
  RunModalBegin();
  // "No colour" cannot be shown in the picker, so clNone starts it at black.
  const TColor rgb = vlx::model::ColorToRGB(aCurrent == vlx::model::clNone ? 0 : aCurrent);
  const QColor chosen = QColorDialog::getColor(
      QColor(vlx::model::GetRValue(rgb), vlx::model::GetGValue(rgb), vlx::model::GetBValue(rgb)), FParent,
      aBackground ? QStringLiteral("Background Color") : QStringLiteral("Text Color"));
  // QColorDialog reports cancelling as an invalid colour. An accepted choice is a plain RGB value,
  // so clNone cannot be picked here.
  if (!chosen.isValid()) return std::nullopt;
  return vlx::model::RGB(chosen.red(), chosen.green(), chosen.blue());
}

// --- the window's editor actions ---

namespace {

// Tells whether the focus is in a field where the user types text. A combo box counts only when it
// is editable; a plain drop-down list does not take the actions away from the editor.
bool IsOtherTextField(QWidget* aWidget) {
  if (!aWidget) return false;
  if (auto* combo = qobject_cast<QComboBox*>(aWidget)) return combo->isEditable();
  return qobject_cast<QLineEdit*>(aWidget) || qobject_cast<QAbstractSpinBox*>(aWidget) ||
         qobject_cast<QTextEdit*>(aWidget) || qobject_cast<QPlainTextEdit*>(aWidget);
}

// The shared state of the window's actions. The function inside Actions captures this, so the
// object must stay at one address and must not be copied. The QPointer members turn null when
// their widget is destroyed.
struct TWindowEditorActions {
  QPointer<VUvazIrovEdit> LastEditor;
  QPointer<QWidget> Window;
  TVlxEditorActionDialogs Dialogs{nullptr};
  // The editor is looked up at the time of the call and not stored in Actions. It is null before
  // an editor has had the focus, after that editor is destroyed, and while another text field has
  // the focus, so that actions do not change the document while the user types elsewhere.
  app::TVlxEditorActions Actions{[this]() -> editing::TCustomZediVeruEdit* {
    if (!LastEditor || IsOtherTextField(QApplication::focusWidget())) return nullptr;
    return &LastEditor->Editor();
  }};
};

// Built at the first call and kept to the end of the run, which gives the this pointer in Actions
// and the address of Dialogs the lifetime they need.
TWindowEditorActions& WindowEditorActions() {
  static TWindowEditorActions actions;
  return actions;
}

}  // namespace

// The editor that actions may work on now; callers must expect nullptr, for instance while a line
// edit has the focus.
editing::TCustomZediVeruEdit* WindowDefaultEditor() { return WindowEditorActions().Actions.Editor(); }

// The last focused editor even while another text field has the focus; null if there was none or
// it has been destroyed.
VUvazIrovEdit* WindowLastEditor() { return WindowEditorActions().LastEditor.data(); }

void InstallEditorActions(app::TVlxActionList& aList, QWidget* aWindow) {
  TWindowEditorActions& w = WindowEditorActions();
  w.Window = aWindow;
  // Dialogs is assigned in place, so its address stays the same when a later call switches to
  // another window.
  w.Dialogs = TVlxEditorActionDialogs(aWindow);
  w.Actions.SetDialogs(&w.Dialogs);
  // The function holds a QPointer, so if the window is gone the equation dialog gets a null parent
  // rather than a dangling one.
  w.Actions.SetEquationDialog([window = QPointer<QWidget>(aWindow)](const QString& anInitial) {
    return RunEquationDialog(anInitial, window);
  });
  // One known action stands for the whole set: if it is in the list, the actions are not
  // registered a second time.
  if (!aList.Find(QStringLiteral("zvActionFontBold"))) w.Actions.Register(aList);
  InstallEditorCommands(aList, aWindow);
  // With aWindow as the context object, Qt drops this connection when the window is destroyed.
  QObject::connect(qApp, &QApplication::focusChanged, aWindow, [](QWidget*, QWidget* aNow) {
    // Walks up from the focused widget, so focus in a child of an editor counts as focus in that
    // editor. If no editor is found, as with a ribbon button or when the application loses the
    // focus, LastEditor stays as it was and a clicked command still has its target.
    for (QWidget* widget = aNow; widget; widget = widget->parentWidget())
      if (auto* editor = qobject_cast<VUvazIrovEdit*>(widget)) {
        WindowEditorActions().LastEditor = editor;
        return;
      }
  });
}

}  // namespace vlx::ui
