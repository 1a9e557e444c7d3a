/*
 * Builds the modal dialogs behind the editor's commands and ties them to one shared command
 * object. Dialogs that edit or choose something take their start value in the constructor and
 * return the result through Value; the TVlxEditorCommandDialogs methods run them and turn a cancel
 * into nullopt. InstallEditorCommands gives the shared object its parent window and registers its
 * actions. The colour pickers attached to ribbon buttons read and write the remembered colours in
 * that same object.
 */
#include "ui/editor/editor_command_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include "app/actions/action.h"
#include "services/user_notification.h"
#include "ui/editor/color_combo.h"
#include "ui/editor/color_picker_popup.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/kit/message_dialog.h"
#include "ui/ribbon/ribbon.h"

namespace vlx::ui {

namespace {

// Makes a spoken name from a visible caption: "&Width:" becomes "Width". Only one closing colon is
// cut.
QString WithoutMnemonic(const QString& aCaption) {
  QString name = aCaption;
  name.remove(QLatin1Char('&'));
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name;
}

// A name the field already has is kept, so a caller can give a better one than the caption. The
// buddy link lets the caption's Alt key move the focus to the field.
void AddFormRow(QFormLayout* aForm, const QString& aCaption, QWidget* aField) {
  if (aField->accessibleName().isEmpty()) aField->setAccessibleName(WithoutMnemonic(aCaption));
  auto* label = new QLabel(aCaption, aField->parentWidget());
  label->setBuddy(aField);
  aForm->addRow(label, aField);
}

QSpinBox* NewSpin(const QString& aCaption, int aMin, int aMax, int aValue, QWidget* aParent) {
  auto* spin = new QSpinBox(aParent);
  // The range must be set before the value, since a new spin box stops at 99 and would cut a value
  // of 150 down to that. A value outside the given range ends at the nearest limit.
  spin->setRange(aMin, aMax);
  spin->setValue(aValue);
  spin->setAccessibleName(aCaption);
  return spin;
}

QCheckBox* NewCheck(const QString& aCaption, bool aChecked, QWidget* aParent) {
  auto* box = new QCheckBox(aCaption, aParent);
  box->setChecked(aChecked);
  box->setAccessibleName(WithoutMnemonic(aCaption));
  return box;
}

// With aNoneIsBlack the box shows clNone as a black swatch instead of an empty one; the border
// colour uses this, the background colour does not.
TVlxColorCombo* NewColorCombo(const QString& aCaption, vlx::model::TColor aColor, bool aNoneIsBlack, QWidget* aParent) {
  auto* combo = new TVlxColorCombo(aParent);
  combo->SetClNoneIsBlack(aNoneIsBlack);
  combo->SetColor(aColor);
  combo->setAccessibleName(aCaption);
  return combo;
}

}  // namespace

// --- borders and background ---

TwinParagraphBorders::TwinParagraphBorders(const app::TVlxBorderFormat& aFormat, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winParagraphBorders"), QStringLiteral("Borders and Background"),
                     QStringLiteral("The border and the background colour of the selected paragraphs."), aParent) {
  using vlx::model::TZVBorderStyle;
  auto* layout = new QVBoxLayout(Body());
  auto* border = new QGroupBox(QStringLiteral("Border"), Body());
  auto* form = new QFormLayout(border);
  FStyle = new QComboBox(border);
  // In the order of TZVBorderStyle.
  FStyle->addItems({QStringLiteral("None"), QStringLiteral("Single"), QStringLiteral("Double"),
                    QStringLiteral("Triple"), QStringLiteral("Thick inside"), QStringLiteral("Thick outside")});
  // The item index is the enum value, and Value casts it back, so a style added to the list and
  // not to the enum at the same place would shift the choice.
  FStyle->setCurrentIndex(static_cast<int>(aFormat.Style));
  AddFormRow(form, QStringLiteral("&Style:"), FStyle);
  // A format without a border may carry width 0, which is shown as 1, the lowest value offered.
  FWidth = NewSpin(QStringLiteral("Width"), 1, 100, std::max(1, aFormat.Width), border);
  AddFormRow(form, QStringLiteral("&Width:"), FWidth);
  FColor = NewColorCombo(QStringLiteral("Color"), aFormat.Color, true, border);
  AddFormRow(form, QStringLiteral("&Color:"), FColor);
  // A form row takes one field, so the four side boxes share a container widget.
  auto* sides = new QWidget(border);
  auto* sidesLayout = new QHBoxLayout(sides);
  sidesLayout->setContentsMargins(0, 0, 0, 0);
  FLeft = NewCheck(QStringLiteral("&Left"), aFormat.Left, sides);
  FTop = NewCheck(QStringLiteral("&Top"), aFormat.Top, sides);
  FRight = NewCheck(QStringLiteral("&Right"), aFormat.Right, sides);
  FBottom = NewCheck(QStringLiteral("&Bottom"), aFormat.Bottom, sides);
  for (QCheckBox* box : {FLeft, FTop, FRight, FBottom}) sidesLayout->addWidget(box);
  sidesLayout->addStretch();
  sides->setAccessibleName(QStringLiteral("Sides"));
  AddFormRow(form, QStringLiteral("Sides:"), sides);
  FPadding = NewSpin(QStringLiteral("Distance from text"), 0, 200, aFormat.Padding, border);
  AddFormRow(form, QStringLiteral("&Distance from text:"), FPadding);
  layout->addWidget(border);
  auto* background = new QGroupBox(QStringLiteral("Background"), Body());
  auto* backForm = new QFormLayout(background);
  FBackColor = NewColorCombo(QStringLiteral("Background color"), aFormat.BackColor, false, background);
  AddFormRow(backForm, QStringLiteral("Back&ground color:"), FBackColor);
  layout->addWidget(background);
  connect(FStyle, &QComboBox::currentIndexChanged, this, [this] { StyleChanged(); });
  // The index was set before the signal was connected, so the first enabled state has to be worked
  // out by a direct call.
  StyleChanged();
}

// Index 0 is "None" and turns off every border control. The background colour stays enabled
// because it works without a border.
void TwinParagraphBorders::StyleChanged() {
  const bool on = FStyle->currentIndex() > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{FWidth, FColor, FLeft, FTop, FRight, FBottom, FPadding})
    w->setEnabled(on);
}

// Disabled controls are read as well, so with style "None" the width, sides and padding still come
// back as last shown.
app::TVlxBorderFormat TwinParagraphBorders::Value() const {
  app::TVlxBorderFormat f;
  f.Style = static_cast<vlx::model::TZVBorderStyle>(FStyle->currentIndex());
  f.Width = FWidth->value();
  // The box shows clNone as black, so it is returned as the window text colour and the border
  // never carries "no colour".
  f.Color = FColor->Color() == vlx::model::clNone ? vlx::model::clWindowText : FColor->Color();
  f.Left = FLeft->isChecked();
  f.Top = FTop->isChecked();
  f.Right = FRight->isChecked();
  f.Bottom = FBottom->isChecked();
  f.Padding = FPadding->value();
  f.BackColor = FBackColor->Color();
  return f;
}

// --- style templates ---

TwinStyleTemplates::TwinStyleTemplates(const QList<app::TVlxStyleTemplateRow>& aRows, int aCurrentId, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winStyleTemplates"), QStringLiteral("Styles"),
                     QStringLiteral("Choose the style to apply to the selection."), aParent),
      FRows(aRows) {
  auto* layout = new QVBoxLayout(Body());
  auto* label = new QLabel(QStringLiteral("&Styles:"), Body());
  FList = new QListWidget(Body());
  FList->setObjectName(QStringLiteral("lbStyles"));
  FList->setAccessibleName(QStringLiteral("Styles"));
  label->setBuddy(FList);
  for (const app::TVlxStyleTemplateRow& row : FRows) {
    auto* item = new QListWidgetItem(row.Name, FList);
    item->setToolTip(row.Kind);
    item->setData(Qt::UserRole, row.Id);
    if (row.Id == aCurrentId) FList->setCurrentItem(item);
  }
  // The placeholder has no flags, so it cannot be chosen, and Value rejects it by the missing
  // enabled flag.
  if (FRows.isEmpty()) {
    auto* none = new QListWidgetItem(QStringLiteral("(no style in the document)"), FList);
    none->setFlags(Qt::NoItemFlags);
  }
  layout->addWidget(label);
  layout->addWidget(FList, 1);
  OkButton()->setText(QStringLiteral("&Apply"));
  // Negative means no choice, so style ids have to be 0 or more to be selectable.
  auto sync = [this] { OkButton()->setEnabled(Value() >= 0); };
  connect(FList, &QListWidget::currentRowChanged, this, sync);
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    // A double click does not go through the Apply button, so it needs its own check for a real
    // row.
    if (Value() >= 0) accept();
  });
  sync();
  resize(360, 380);
}

// Gives the id stored with the current row, or -1 when there is no current row or it is the
// placeholder.
int TwinStyleTemplates::Value() const {
  QListWidgetItem* item = FList->currentItem();
  return item && (item->flags() & Qt::ItemIsEnabled) ? item->data(Qt::UserRole).toInt() : -1;
}

// --- style inspector ---

TwinStyleInspector::TwinStyleInspector(const app::TVlxStyleInspection& anInspection, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winStyleInspector"), QStringLiteral("Style Inspector"),
                     QStringLiteral("The styles of the text at the caret."), aParent) {
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  auto* style = new QLabel(
      anInspection.StyleTemplateName.isEmpty() ? QStringLiteral("(none)") : anInspection.StyleTemplateName, Body());
  AddFormRow(form, QStringLiteral("Style:"), style);
  layout->addLayout(form);
  // Adds one box per style with a line for each property. A number of 0 or more joins the caption,
  // so "Text style" with 3 reads "Text style 3", while -1 leaves the caption alone.
  auto group = [&](const QString& aCaption, int aNumber, const QStringList& aLines) {
    auto* box = new QGroupBox(aNumber >= 0 ? QStringLiteral("%1 %2").arg(aCaption).arg(aNumber) : aCaption, Body());
    auto* lines = new QVBoxLayout(box);
    for (const QString& line : aLines) {
      auto* text = new QLabel(line, box);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      lines->addWidget(text);
    }
    if (aLines.isEmpty()) lines->addWidget(new QLabel(QStringLiteral("(none)"), box));
    layout->addWidget(box);
  };
  group(QStringLiteral("Text style"), anInspection.TextStyleNo, anInspection.TextLines);
  group(QStringLiteral("Paragraph style"), anInspection.ParaStyleNo, anInspection.ParaLines);
  layout->addStretch();
  // Nothing is edited here, so one button is enough: the OK button serves as "Close" and Cancel is
  // hidden.
  OkButton()->setText(QStringLiteral("&Close"));
  CancelButton()->hide();
  setMinimumWidth(340);
}

// --- anchors ---

TwinAnchors::TwinAnchors(const QStringList& anAnchors, const QString& aCurrent, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winAnchors"), QStringLiteral("Anchors"),
                     QStringLiteral("Set an anchor on the item at the caret, remove it, or go to an anchor."), aParent),
      FCurrent(aCurrent) {
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  FName = new QLineEdit(aCurrent, Body());
  FName->setObjectName(QStringLiteral("edAnchorName"));
  AddFormRow(form, QStringLiteral("Anchor name") + QLatin1Char(':'), FName);
  layout->addLayout(form);
  FList = new QListWidget(Body());
  FList->setObjectName(QStringLiteral("lbAnchors"));
  FList->setAccessibleName(QStringLiteral("Anchors"));
  FList->addItems(anAnchors);
  layout->addWidget(FList, 1);
  FGoTo = new QPushButton(QStringLiteral("&Go to"), this);
  FDelete = new QPushButton(QStringLiteral("&Delete"), this);
  Footer()->insertWidget(0, FGoTo);
  Footer()->insertWidget(1, FDelete);
  OkButton()->setText(QStringLiteral("&Add"));
  // Choosing a row copies its text to the name box. Sync is called directly too, because the box
  // reports no change when it already holds that text, and "Go to" must still follow the list's
  // current row.
  connect(FList, &QListWidget::currentTextChanged, this, [this](const QString& aText) {
    if (!aText.isEmpty()) FName->setText(aText);
    Sync();
  });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] { Finish(app::TVlxAnchorChoice::TOperation::GoTo); });
  connect(FName, &QLineEdit::textChanged, this, [this] { Sync(); });
  connect(FGoTo, &QPushButton::clicked, this, [this] { Finish(app::TVlxAnchorChoice::TOperation::GoTo); });
  connect(FDelete, &QPushButton::clicked, this, [this] { Finish(app::TVlxAnchorChoice::TOperation::Delete); });
  // Only the operation is set here; the name is already in FChoice, since Sync stores it after
  // every change of the box.
  connect(OkButton(), &QPushButton::clicked, this,
          [this] { FChoice.Operation = app::TVlxAnchorChoice::TOperation::Add; });
  Sync();
  resize(380, 360);
}

// Add needs a name that is not empty and differs from the anchor already on the item. With the
// current anchor "top", typing " top " trims to the same name, so Add is off while Delete stays
// on.
void TwinAnchors::Sync() {
  const QString name = FName->text().trimmed();
  OkButton()->setEnabled(!name.isEmpty() && name != FCurrent);
  FDelete->setEnabled(!FCurrent.isEmpty());
  FGoTo->setEnabled(FList->currentItem() != nullptr);
  FChoice.Name = name;
}

// Go to takes its name from the list, as the box may have been edited since the row was chosen;
// other operations take the trimmed text of the box.
void TwinAnchors::Finish(app::TVlxAnchorChoice::TOperation anOperation) {
  FChoice.Operation = anOperation;
  FChoice.Name = anOperation == app::TVlxAnchorChoice::TOperation::GoTo && FList->currentItem()
                     ? FList->currentItem()->text()
                     : FName->text().trimmed();
  // Without a current row there is nowhere to go, so the dialog stays open.
  if (anOperation == app::TVlxAnchorChoice::TOperation::GoTo && !FList->currentItem()) return;
  accept();
}

// --- equation ---

TwinEquation::TwinEquation(const QString& anExpression, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winEquation"), QStringLiteral("Equation"),
                     QStringLiteral("The expression of the equation, as \"a=b+c\"."), aParent) {
  auto* form = new QFormLayout(Body());
  FExpression = new QLineEdit(anExpression, Body());
  FExpression->setObjectName(QStringLiteral("edExpression"));
  FExpression->setMinimumWidth(280);
  // With the old expression selected, typing replaces it at once.
  FExpression->selectAll();
  AddFormRow(form, QStringLiteral("&Expression:"), FExpression);
  auto sync = [this] { OkButton()->setEnabled(!Value().isEmpty()); };
  connect(FExpression, &QLineEdit::textChanged, this, sync);
  sync();
}

QString TwinEquation::Value() const { return FExpression->text().trimmed(); }

std::optional<QString> RunEquationDialog(const QString& anInitial, QWidget* aParent) {
  TwinEquation dialog(anInitial, aParent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

// --- the window's dialogs ---

QStringList FileDialogFilters(const QString& aFilter) {
  // Reads pairs of caption and patterns separated by bars. "Images (*.png;*.jpg)|*.png;*.jpg"
  // becomes "Images (*.png *.jpg)": the caption loses its own pattern list and the semicolons turn
  // into spaces. A last part without a partner is dropped, so an empty filter gives an empty list.
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i].simplified();
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses of the caption.
    const int open = caption.lastIndexOf(QLatin1Char('('));
    // A caption that is nothing but parentheses is kept whole, since cutting it at position 0
    // would leave no text.
    if (open > 0 && caption.endsWith(QLatin1Char(')'))) caption = caption.left(open).trimmed();
    filters << QStringLiteral("%1 (%2)").arg(caption, patterns);
  }
  return filters;
}

std::optional<QString> TVlxEditorCommandDialogs::ChooseFile(const QString& aTitle, const QString& aFilter,
                                                            const QString& aDefaultExt) {
  RunModalBegin();
  QFileDialog dialog(FParent, aTitle);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(FileDialogFilters(aFilter));
  dialog.setDefaultSuffix(aDefaultExt);
  // An accepted dialog without a file counts as cancelled, which also guards the front() call
  // below.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

void TVlxEditorCommandDialogs::ShowWarning(const QString& aText) {
  ShowMessageDialog(aText, services::TMsgDlgType::mtWarning, services::mbOK, 0, FParent);
}

void TVlxEditorCommandDialogs::ShowError(const QString& aText) {
  ShowMessageDialog(aText, services::TMsgDlgType::mtError, services::mbOK, 0, FParent);
}

std::optional<app::TVlxBorderFormat> TVlxEditorCommandDialogs::EditBorders(const app::TVlxBorderFormat& aCurrent) {
  TwinParagraphBorders dialog(aCurrent, FParent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

std::optional<int> TVlxEditorCommandDialogs::ChooseStyleTemplate(const QList<app::TVlxStyleTemplateRow>& aRows,
                                                                 int aCurrentId) {
  TwinStyleTemplates dialog(aRows, aCurrentId, FParent);
  // Accepting without a real row is treated as a cancel, so the caller never receives -1.
  if (dialog.exec() != QDialog::Accepted || dialog.Value() < 0) return std::nullopt;
  return dialog.Value();
}

void TVlxEditorCommandDialogs::InspectStyle(const app::TVlxStyleInspection& anInspection) {
  TwinStyleInspector dialog(anInspection, FParent);
  dialog.exec();
}

std::optional<app::TVlxAnchorChoice> TVlxEditorCommandDialogs::EditAnchors(const QStringList& anAnchors,
                                                                           const QString& aCurrent) {
  TwinAnchors dialog(anAnchors, aCurrent, FParent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

// --- the window's commands ---

namespace {

// Commands keeps a pointer to Dialogs, so Dialogs is declared first and destroyed last. The editor
// is looked up through a function when it is needed, so no editor pointer is fixed here.
struct TWindowEditorCommands {
  TVlxEditorCommandDialogs Dialogs{nullptr};
  app::TVlxEditorCommands Commands{[] { return WindowDefaultEditor(); }, [] { return app::RunEditorHelper(); }};
};

TWindowEditorCommands& WindowCommands() {
  // Made at the first call and kept until the program ends, so references and pointers into it
  // stay valid.
  static TWindowEditorCommands commands;
  return commands;
}

// The action's picture with a bar of the colour under it.
QIcon ColorBarIcon(const QIcon& aBase, vlx::model::TColor aColor, const QSize& aSize) {
  QPixmap pixmap(aSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // A fifth of the height but at least 3 pixels: 16 gives 3 and 32 gives 6. The action's picture
  // is drawn in the rest.
  const int bar = std::max(3, aSize.height() / 5);
  if (!aBase.isNull()) aBase.paint(&painter, QRect(0, 0, aSize.width(), aSize.height() - bar));
  // The square swatch is squeezed to the height of the bar. For clNone only its frame is drawn,
  // which leaves the bar hollow.
  painter.drawPixmap(QRect(0, aSize.height() - bar, aSize.width(), bar), ColorSwatchPixmap(aColor, aSize.width()));
  return QIcon(pixmap);
}

}  // namespace

app::TVlxEditorCommands& WindowEditorCommands() { return WindowCommands().Commands; }

void InstallEditorCommands(app::TVlxActionList& aList, QWidget* aWindow) {
  TWindowEditorCommands& w = WindowCommands();
  // The new value is assigned into the existing object, so its address does not change, and a
  // later call moves the dialogs to another window.
  w.Dialogs = TVlxEditorCommandDialogs(aWindow);
  w.Commands.SetDialogs(&w.Dialogs);
  // One action stands for the whole set: when the list already has it, the commands are not
  // registered again.
  if (!aList.Find(QStringLiteral("actnFontColor"))) w.Commands.Register(aList);
}

void SetEditorProjectDialogs(app::IVlxProjectDialogs* aDialogs) {
  WindowCommands().Commands.SetProjectDialogs(aDialogs);
}

// Gives the button a menu that contains a colour picker, and draws the slot's remembered colour as
// a bar under its icon. The button owns the menu and the menu owns the picker; the model has no
// parent and is deleted through the picker's destroyed signal.
void AttachRememberedColorPicker(QToolButton& aButton, app::TVlxEditorCommands::TColorSlot aSlot) {
  auto* menu = new QMenu(&aButton);
  auto* model = new app::TVlxColorPickerModel;
  auto* picker = new TVlxColorPickerPopup(*model, menu);
  // The picker is made as a popup window; as a plain widget it can be embedded in the menu.
  picker->setWindowFlags(Qt::Widget);
  auto* holder = new QWidgetAction(menu);
  holder->setDefaultWidget(picker);
  menu->addAction(holder);
  // The model outlives the picker, which gives the model's handler back when it goes.
  QObject::connect(picker, &QObject::destroyed, [model] { delete model; });
  // Having no colour means black for text, while the other slots show it as an empty swatch.
  model->SetClNoneIsBlack(aSlot == app::TVlxEditorCommands::TColorSlot::Text);
  // The plain icon is kept from before the first repaint, so each new bar is drawn on it and not
  // on top of an earlier bar.
  const QIcon base = aButton.icon();
  QPointer<QToolButton> button(&aButton);
  auto repaint = [button, base, aSlot] {
    // The lambda is copied into a signal connection, so it checks that the button still exists.
    if (!button) return;
    const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(16, 16);
    button->setIcon(ColorBarIcon(base, WindowEditorCommands().RememberedColor(aSlot), size));
  };
  repaint();
  QObject::connect(menu, &QMenu::aboutToShow, picker, [picker, model, aSlot] {
    // The remembered colour may have changed since the menu was last open. Setting it here applies
    // nothing, because only Chosen leads to ApplyColor.
    model->SetColor(WindowEditorCommands().RememberedColor(aSlot));
    // A choice hides the picker itself, so without this the menu would be empty the next time it
    // opens.
    picker->show();
  });
  QObject::connect(picker, &TVlxColorPickerPopup::Chosen, menu, [menu, model, aSlot, repaint] {
    menu->close();
    // The colour must be stored before the next two steps: repaint reads it back from the
    // commands, and ApplyColor is told only the slot.
    WindowEditorCommands().SetRememberedColor(aSlot, model->Color());
    repaint();
    WindowEditorCommands().ApplyColor(aSlot);
  });
  aButton.setMenu(menu);
  // The arrow opens the menu while the main part of the button still runs its action.
  aButton.setPopupMode(QToolButton::MenuButtonPopup);
}

void AttachRememberedColorPickers(TVlxRibbon& aRibbon) {
  using S = app::TVlxEditorCommands::TColorSlot;
  // Pairs action names with colour slots. A name that matches no ribbon button has no effect.
  const struct {
    const char* Action;
    S Slot;
  } pickers[] = {{"actnFontColor", S::Text},
                 {"actnFontHighlight", S::Highlight},
                 {"actnParaBackColor", S::Paragraph},
                 {"actnPictureBackColor", S::PictureBack}};
  for (QToolButton* found : aRibbon.findChildren<QToolButton*>()) {
    auto* button = dynamic_cast<TVlxActionButton*>(found);
    if (!button) continue;
    // A button that already has a menu is left alone, so calling this again after new buttons
    // appear does not attach a second picker to the old ones.
    for (const auto& p : pickers)
      if (button->Action().Name() == QLatin1String(p.Action) && !button->menu())
        AttachRememberedColorPicker(*button, p.Slot);
  }
}

}  // namespace vlx::ui
