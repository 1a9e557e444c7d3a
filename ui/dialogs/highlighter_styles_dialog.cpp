/*
 * Edits syntax highlighting through three linked columns: choosing a language refills the
 * attributes, choosing an attribute shows its style, and a change of colour or font flag goes
 * straight to FStyles. FStyles is a reference, so its object must outlive the dialog, and Execute
 * loads it before filling the lists. The colour box in the first half keeps a colour as 0xRRGGBB
 * or -1 and signals the user's choices, not those set by code. FShowing and the signal blockers
 * keep the dialog's own refills from being written back as edits.
 */
#include "ui/dialogs/highlighter_styles_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "ui/dialogs/statuses_dialog.h"

namespace vlx::ui {

namespace {

// Item data of the entry that opens the colour dialog; it must differ from -1, no colour, and from
// RGB values, which run from 0 to 0xFFFFFF.
constexpr int MoreColors = -2;

// Swaps the outer bytes and keeps the middle one: 0x123456 gives 0x560000 | 0x3400 | 0x12 =
// 0x563412.
int BgrToRgb(std::int32_t aBgr) { return ((aBgr & 0xFF) << 16) | (aBgr & 0xFF00) | ((aBgr >> 16) & 0xFF); }

QIcon Swatch(int anRgb) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  if (anRgb < 0) painter.fillRect(0, 0, 16, 16, QBrush(Qt::gray, Qt::BDiagPattern));
  else painter.fillRect(0, 0, 16, 16, QColor::fromRgb(QRgb(anRgb)));
  painter.setPen(Qt::darkGray);
  // A one-pixel outline spans one pixel more than the given size, so 15 by 15 reaches the last row
  // and column of the 16-pixel image.
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

}  // namespace

// ---- TVlxHighlighterColorBox ----

TVlxHighlighterColorBox::TVlxHighlighterColorBox(int aDefault, const QString& aDefaultCaption, QWidget* aParent)
    : QWidget(aParent), FDefault(aDefault), FDefaultCaption(aDefaultCaption), FColor(aDefault) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  FBox = new QComboBox(this);
  FNoColor = new QToolButton(this);
  FNoColor->setText(QStringLiteral("No color"));
  FNoColor->setAccessibleName(FNoColor->text());
  FNoColor->setToolTip(FNoColor->text());
  FNoColor->setIcon(Swatch(-1));
  row->addWidget(FBox, 1);
  row->addWidget(FNoColor);
  Fill();
  connect(FBox, &QComboBox::activated, this, &TVlxHighlighterColorBox::Choose);
  connect(FNoColor, &QToolButton::clicked, this, [this] {
    SetColor(-1);
    Q_EMIT ColorChanged();
  });
}

// Rebuilds the whole list from FDefault and FColor, so a custom colour picked earlier vanishes
// once another is set. findData takes the first match: a colour equal to the default selects the
// default entry even if a named colour has the same value.
void TVlxHighlighterColorBox::Fill() {
  const QSignalBlocker block(FBox);
  FBox->clear();
  FBox->addItem(Swatch(FDefault), FDefaultCaption, FDefault);
  bool listed = FColor == FDefault;
  for (const TVlxNamedColor& named : Html4Colors()) {
    const int rgb = BgrToRgb(named.Color);
    FBox->addItem(Swatch(rgb), app::HighlighterColorText(rgb), rgb);
    FBox->setItemData(FBox->count() - 1, QString::fromLatin1(named.Name), Qt::ToolTipRole);
    listed = listed || rgb == FColor;
  }
  if (!listed && FColor >= 0) FBox->addItem(Swatch(FColor), app::HighlighterColorText(FColor), FColor);
  FBox->addItem(QStringLiteral("More colors..."), MoreColors);
  // No colour shows an empty box when it is not the default entry.
  FBox->setCurrentIndex(FColor < 0 && FDefault >= 0 ? -1 : FBox->findData(FColor));
}

void TVlxHighlighterColorBox::SetColor(int aColor) {
  FColor = aColor;
  Fill();
}

void TVlxHighlighterColorBox::Choose(int anIndex) {
  int color = FBox->itemData(anIndex).toInt();
  if (color == MoreColors) {
    const QColor chosen = QColorDialog::getColor(FColor >= 0 ? QColor::fromRgb(QRgb(FColor)) : Qt::black, this);
    // Cancelling leaves "More colors..." selected in the box, so the refill puts the entry for
    // FColor back.
    if (!chosen.isValid()) {
      Fill();
      return;
    }
    // rgb() carries alpha in the top byte: 0xFF336699 as an int would be negative and read as no
    // colour, while the mask leaves 0x336699.
    color = int(chosen.rgb() & 0xFFFFFF);
  }
  SetColor(color);
  Q_EMIT ColorChanged();
}

// ---- TwinSyntaxHighlighterEdit ----

TwinSyntaxHighlighterEdit::TwinSyntaxHighlighterEdit(app::TVlxHighlighterStyles& aStyles, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winSyntaxHighlighterEdit"), QStringLiteral("Customize syntax highlighters"),
                     QStringLiteral("Customize the style of available syntax highlighters"), aParent),
      FStyles(aStyles) {
  setWindowTitle(QStringLiteral("Syntax highlighting editor"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiProjectOptions);
  auto* columns = new QHBoxLayout(Body());
  auto list = [this, columns](const QString& aCaption, const QString& aName) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(aCaption, Body());
    auto* widget = new QListWidget(Body());
    widget->setObjectName(aName);
    widget->setAccessibleName(QString(aCaption).remove(QStringLiteral(" :")));
    label->setBuddy(widget);
    column->addWidget(label);
    column->addWidget(widget, 1);
    columns->addLayout(column, 1);
    return widget;
  };
  FLanguages = list(QStringLiteral("Language :"), QStringLiteral("lbLanguages"));
  FAttributes = list(QStringLiteral("Attribute :"), QStringLiteral("lbAttributes"));
  FStyle = new QGroupBox(QStringLiteral("Style :"), Body());
  auto* style = new QGridLayout(FStyle);
  FForeground = new TVlxHighlighterColorBox(0x000000, QStringLiteral("Default color"), FStyle);
  FForeground->Box()->setAccessibleName(QStringLiteral("Foreground color"));
  FBackground = new TVlxHighlighterColorBox(-1, QStringLiteral("Default color"), FStyle);
  FBackground->Box()->setAccessibleName(QStringLiteral("Background color"));
  style->addWidget(new QLabel(QStringLiteral("Foreground color :"), FStyle), 0, 0);
  style->addWidget(FForeground, 1, 0);
  style->addWidget(new QLabel(QStringLiteral("Background color :"), FStyle), 2, 0);
  style->addWidget(FBackground, 3, 0);
  auto* font = new QGroupBox(QStringLiteral("Font style"), FStyle);
  auto* fontLayout = new QVBoxLayout(font);
  // This order is shared with the flags in ShowStyle and the arguments in WriteStyle, so the three
  // must change together.
  const char* captions[] = {"Bold", "Italic", "Underline", "Strikethrough"};
  for (int i = 0; i < 4; ++i) {
    FStyleBoxes[i] = new QCheckBox(QString::fromLatin1(captions[i]), font);
    FStyleBoxes[i]->setAccessibleName(FStyleBoxes[i]->text());
    fontLayout->addWidget(FStyleBoxes[i]);
    connect(FStyleBoxes[i], &QCheckBox::toggled, this, &TwinSyntaxHighlighterEdit::WriteStyle);
  }
  style->addWidget(font, 4, 0);
  style->setRowStretch(5, 1);
  columns->addWidget(FStyle, 1);
  resize(640, 420);

  connect(FForeground, &TVlxHighlighterColorBox::ColorChanged, this, &TwinSyntaxHighlighterEdit::WriteStyle);
  connect(FBackground, &TVlxHighlighterColorBox::ColorChanged, this, &TwinSyntaxHighlighterEdit::WriteStyle);
  connect(FLanguages, &QListWidget::currentRowChanged, this, [this](int aRow) {
    FStyles.SelectLanguage(aRow);
    ShowAttributes();
  });
  connect(FAttributes, &QListWidget::currentRowChanged, this, [this](int aRow) {
    FStyles.SelectAttribute(aRow);
    ShowStyle();
  });
}

int TwinSyntaxHighlighterEdit::Execute() {
  FStyles.Load();
  {
    // With signals blocked, the refill cannot run the row handler halfway through; ShowAttributes
    // is called afterwards instead.
    const QSignalBlocker block(FLanguages);
    FLanguages->clear();
    FLanguages->addItems(FStyles.Languages());
    FLanguages->setCurrentRow(-1);
  }
  ShowAttributes();
  return exec();
}

void TwinSyntaxHighlighterEdit::ShowAttributes() {
  {
    const QSignalBlocker block(FAttributes);
    FAttributes->clear();
    FAttributes->addItems(FStyles.Attributes());
    FAttributes->setCurrentRow(-1);
  }
  // The blocker above also holds back the row change, so the styles are told here that no
  // attribute is selected, before ShowStyle asks for the selection.
  FStyles.SelectAttribute(-1);
  ShowStyle();
}

// Without a selected attribute the group is disabled, the colours become -1 and the flags are
// cleared. SetColor emits nothing, but setChecked emits toggled: without FShowing the first box to
// change would write the new colours together with flags left over from the previous attribute.
void TwinSyntaxHighlighterEdit::ShowStyle() {
  const services::syntax::TSyntaxAttribute* attribute = FStyles.Selected();
  FShowing = true;
  FStyle->setEnabled(attribute);
  FForeground->SetColor(attribute ? attribute->Foreground : -1);
  FBackground->SetColor(attribute ? attribute->Background : -1);
  const bool flags[] = {attribute && attribute->Bold, attribute && attribute->Italic, attribute && attribute->Underline,
                        attribute && attribute->StrikeOut};
  for (int i = 0; i < 4; ++i) FStyleBoxes[i]->setChecked(flags[i]);
  FShowing = false;
}

void TwinSyntaxHighlighterEdit::WriteStyle() {
  if (FShowing) return;
  FStyles.WriteStyle(FForeground->Color(), FBackground->Color(), FStyleBoxes[0]->isChecked(),
                     FStyleBoxes[1]->isChecked(), FStyleBoxes[2]->isChecked(), FStyleBoxes[3]->isChecked());
}

void TwinSyntaxHighlighterEdit::accept() {
  // If Save returns false the dialog stays open, with the edits still in FStyles.
  if (FStyles.Save()) TVlxDialogBase::accept();
}

void TwinSyntaxHighlighterEdit::reject() {
  if (FStyles.CanCancel()) TVlxDialogBase::reject();
}

}  // namespace vlx::ui
