/*
 * Implements five modal dialogs of the template editor: duplicating a template, text layout with a
 * live preview, a template variable, waiting for an external program, and an HTML tag. Their entry
 * methods load a model or the widgets, run exec, and write the result back to the caller only
 * after OK. The rules live in the app classes, and the dialogs carry values between those and the
 * widgets. The duplicate and variable dialogs also ask their model in accept and stay open while
 * it refuses.
 */
#include "ui/templates/template_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/dialog_messages.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "ui/dialogs/list_editor_dialog.h"
#include "ui/editor/color_combo.h"
#include "ui/editor/zediveru_view.h"

namespace vlx::ui {

namespace {

// Header pictures of the window's large images.
constexpr int kImageDuplicate = 178, kImageTextLayout = 44, kImageVariable = 203, kImageExternalFile = 1,
              kImageHtmlTag = 256;

// Shows a refusal as an error with a single OK button. It returns nothing, so a void accept can
// leave with it in one return statement.
void Refuse(const QString& aMessage) {
  app::NotifyDialogUser(aMessage, services::TMsgDlgType::mtError, services::mbOK);
}

// Derives the accessible name from the visible caption by dropping the " :", so "Leader character
// :" is read out as "Leader character". The object name matters too: the variable dialog finds its
// edits by it.
QLineEdit* NamedEdit(QWidget* aParent, const QString& anObjectName, const QString& aCaption) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(anObjectName);
  edit->setAccessibleName(QString(aCaption).remove(QStringLiteral(" :")));
  return edit;
}

}  // namespace

// --- Duplicate ---

TwinTemplateDuplicate::TwinTemplateDuplicate(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winTemplateDuplicate"), QStringLiteral("Duplicate a template"),
                     QStringLiteral("Specify the new template's properties"), aParent) {
  setWindowTitle(QStringLiteral("Duplicate template"));
  SetHeaderImage(kImageDuplicate);
  auto* form = new QFormLayout(Body());
  FName = NamedEdit(Body(), QStringLiteral("edTemplateName"), QStringLiteral("New template name :"));
  form->addRow(QStringLiteral("New template name :"), FName);
  // The two radio buttons share a container of their own. Qt makes radio buttons under one parent
  // exclude each other, and DuplicateTemplate can hide both through that parent.
  auto* kinds = new QWidget(Body());
  auto* kindsLayout = new QHBoxLayout(kinds);
  kindsLayout->setContentsMargins(0, 0, 0, 0);
  FPdf = new QRadioButton(QStringLiteral("PDF"), kinds);
  FPdf->setObjectName(QStringLiteral("rbTemplateKindPdf"));
  FWord = new QRadioButton(QStringLiteral("Word"), kinds);
  FWord->setObjectName(QStringLiteral("rbTemplateKindWord"));
  kindsLayout->addWidget(FPdf);
  kindsLayout->addWidget(FWord);
  kindsLayout->addStretch(1);
  FKindLabel = new QLabel(QStringLiteral("New template kind :"), Body());
  FKindLabel->setObjectName(QStringLiteral("lblTemplateKind"));
  form->addRow(FKindLabel, kinds);
  OkButton()->setText(QStringLiteral("Duplicate"));
  OkButton()->setObjectName(QStringLiteral("btnDuplicate"));
  resize(420, 200);
}

TwinTemplateDuplicate::~TwinTemplateDuplicate() = default;

// Makes a fresh model for each call, so one dialog object can be used repeatedly. Both output
// strings are cleared before the dialog opens and therefore come back empty after a cancel.
int TwinTemplateDuplicate::DuplicateTemplate(const generation::TVlxTemplateInfo& aTemplate, QString& aNewName,
                                             QString& aNewKind) {
  FModel = std::make_unique<app::TVlxTemplateDuplicate>(aTemplate);
  // When the kind is not offered, the label and the radio buttons are hidden, but the preselected
  // button still counts: NewKind reads it after OK all the same.
  const bool visible = FModel->KindChoiceVisible();
  FKindLabel->setVisible(visible);
  FPdf->parentWidget()->setVisible(visible);
  (FModel->PdfPreselected() ? FPdf : FWord)->setChecked(true);
  FName->clear();
  aNewName.clear();
  aNewKind.clear();
  if (exec() != QDialog::Accepted) return app::mrCancel;
  // The model turns the raw input into the final name and kind, so callers get its form and not
  // the text as typed.
  aNewName = FModel->NewName(FName->text());
  aNewKind = FModel->NewKind(FPdf->isChecked());
  return app::mrOk;
}

// An empty answer from CheckClose means the input is fine. On a refusal the base accept is not
// called, so the dialog stays open with the input kept. Without a model there is nothing to check.
void TwinTemplateDuplicate::accept() {
  const QString refusal = FModel ? FModel->CheckClose(FName->text(), FPdf->isChecked(), FWord->isChecked()) : QString();
  if (!refusal.isEmpty()) return Refuse(refusal);
  TVlxDialogBase::accept();
}

// --- Text layout ---

TwinReportTemplateTextLayout::TwinReportTemplateTextLayout(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winReportTemplateTextLayout"), QStringLiteral("Specify the text layout"),
                     QStringLiteral("Adjust font, paragraph and border settings."), aParent),
      FPreviewStyle(std::make_unique<model::TZVStyle>()),
      FPreviewControl(std::make_unique<editing::TCustomZediVeru>(FPreviewStyle.get())) {
  // The widgets built below report to Changed. A signal fired during construction has no effect
  // there, because FModel is not set before EditFontInfo.
  setWindowTitle(QStringLiteral("Text layout"));
  SetHeaderImage(kImageTextLayout);
  auto* columns = new QHBoxLayout(Body());
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  // Makes a checkable button for a font style, an alignment or a border side. It starts as a child
  // of the dialog and moves to the row's widget once a layout takes it in.
  const auto toggle = [this](const QString& aName, const QString& aText, const QString& anAccessible) {
    auto* button = new QToolButton(this);
    button->setObjectName(aName);
    button->setText(aText);
    button->setAccessibleName(anAccessible);
    button->setCheckable(true);
    connect(button, &QToolButton::toggled, this, &TwinReportTemplateTextLayout::Changed);
    return button;
  };
  // QSpinBox clamps what it is given to the range: a left indent of -5 would show as 0, and the
  // next Changed would store 0. Only the border offsets pass a negative minimum.
  const auto spin = [this](const QString& aName, int aMin, const QString& anAccessible) {
    auto* box = new QSpinBox(this);
    box->setObjectName(aName);
    box->setRange(aMin, 9999);
    box->setAccessibleName(anAccessible);
    connect(box, &QSpinBox::valueChanged, this, &TwinReportTemplateTextLayout::Changed);
    return box;
  };
  // Packs widgets side by side into one widget, so that a form row can hold several and can be
  // shown or hidden as one.
  const auto row = [](QWidget* aParent, std::initializer_list<QWidget*> aWidgets) {
    auto* widget = new QWidget(aParent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : aWidgets) layout->addWidget(w);
    layout->addStretch(1);
    return widget;
  };

  auto* fontGroup = new QGroupBox(QStringLiteral("Font settings"), Body());
  auto* fontForm = new QFormLayout(fontGroup);
  FFontName = new QFontComboBox(fontGroup);
  FFontName->setObjectName(QStringLiteral("cmbFontName"));
  FFontName->setAccessibleName(QStringLiteral("Font"));
  connect(FFontName, &QFontComboBox::currentTextChanged, this, &TwinReportTemplateTextLayout::Changed);
  fontForm->addRow(QStringLiteral("Font :"), FFontName);
  FFontSize = new QComboBox(fontGroup);
  FFontSize->setObjectName(QStringLiteral("edFontSize"));
  FFontSize->setAccessibleName(QStringLiteral("Size"));
  FFontSize->setEditable(true);
  // The sizes are suggestions, as the box is editable; Changed reads the typed text through
  // ReadFontSize. The signal is connected after the items are in, so adding them does not trigger
  // it.
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) FFontSize->addItem(QString::number(size));
  connect(FFontSize, &QComboBox::currentTextChanged, this, &TwinReportTemplateTextLayout::Changed);
  fontForm->addRow(QStringLiteral("Size :"), FFontSize);
  FBold = toggle(QStringLiteral("btnFontBold"), QStringLiteral("B"), QStringLiteral("Bold"));
  FItalic = toggle(QStringLiteral("btnFontItalic"), QStringLiteral("I"), QStringLiteral("Italic"));
  FUnderline = toggle(QStringLiteral("btnFontUnderline"), QStringLiteral("U"), QStringLiteral("Underline"));
  fontForm->addRow(QStringLiteral("Formatting :"), row(fontGroup, {FBold, FItalic, FUnderline}));
  const QString alignNames[4] = {QStringLiteral("btnAlignLeft"), QStringLiteral("btnAlignCenter"),
                                 QStringLiteral("btnAlignRight"), QStringLiteral("btnAlignJustify")};
  const QString alignTexts[4] = {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                                 QStringLiteral("Justify")};
  // A button group is exclusive by default, so checking one alignment releases the other. Both
  // buttons emit toggled then, and Changed runs for each.
  auto* alignGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    FAlign[i] = toggle(alignNames[i], alignTexts[i], alignTexts[i]);
    alignGroup->addButton(FAlign[i]);
  }
  // Kept as a member because EditFontInfo shows or hides the whole alignment row depending on the
  // mode.
  FAlignRow = row(fontGroup, {FAlign[0], FAlign[1], FAlign[2], FAlign[3]});
  fontForm->addRow(QStringLiteral("Alignment :"), FAlignRow);
  FFontColor = new TVlxColorCombo(fontGroup);
  FFontColor->setObjectName(QStringLiteral("edFontColor"));
  FFontColor->setAccessibleName(QStringLiteral("Color"));
  fontForm->addRow(QStringLiteral("Color :"), FFontColor);
  FBackColor = new TVlxColorCombo(fontGroup);
  FBackColor->setObjectName(QStringLiteral("edBackColor"));
  FBackColor->setAccessibleName(QStringLiteral("Background color"));
  fontForm->addRow(QStringLiteral("Background color :"), FBackColor);
  for (TVlxColorCombo* combo : {FFontColor, FBackColor})
    connect(combo, &TVlxColorCombo::ColorChanged, this, &TwinReportTemplateTextLayout::Changed);
  left->addWidget(fontGroup);

  auto* paraGroup = new QGroupBox(QStringLiteral("Paragraph settings"), Body());
  auto* paraForm = new QFormLayout(paraGroup);
  FNumbering = new QComboBox(paraGroup);
  FNumbering->setObjectName(QStringLiteral("edNumberingFormat"));
  FNumbering->setAccessibleName(QStringLiteral("Numbering format"));
  FNumbering->setEditable(true);
  FNumbering->addItems({QString(), QStringLiteral("n"), QStringLiteral("r"), QStringLiteral("R"), QStringLiteral("a"),
                        QStringLiteral("A"), QStringLiteral("n.n.n.n"), QStringLiteral("R.r n.a"),
                        QStringLiteral("A) n.n-n/")});
  connect(FNumbering, &QComboBox::currentTextChanged, this, &TwinReportTemplateTextLayout::Changed);
  paraForm->addRow(QStringLiteral("Numbering format :"), FNumbering);
  // Page number and leader character sit in a group of their own, so EditFontInfo can hide them
  // together.
  FPageNumberGroup = new QGroupBox(paraGroup);
  FPageNumberGroup->setObjectName(QStringLiteral("grpPageNumber"));
  auto* pageForm = new QFormLayout(FPageNumberGroup);
  FShowPageNumber = new QCheckBox(QStringLiteral("Show page number"), FPageNumberGroup);
  FShowPageNumber->setObjectName(QStringLiteral("cbShowPageNumber"));
  connect(FShowPageNumber, &QCheckBox::toggled, this, &TwinReportTemplateTextLayout::Changed);
  pageForm->addRow(FShowPageNumber);
  FLeader = NamedEdit(FPageNumberGroup, QStringLiteral("edLeaderChar"), QStringLiteral("Leader character :"));
  connect(FLeader, &QLineEdit::textChanged, this, &TwinReportTemplateTextLayout::Changed);
  pageForm->addRow(QStringLiteral("Leader character :"), FLeader);
  paraForm->addRow(FPageNumberGroup);
  FIndentLeft = spin(QStringLiteral("edIndentLeft"), 0, QStringLiteral("Left indent"));
  FIndentRight = spin(QStringLiteral("edIndentRight"), 0, QStringLiteral("Right indent"));
  FSpaceBefore = spin(QStringLiteral("edSpaceBefore"), 0, QStringLiteral("Space before"));
  FSpaceAfter = spin(QStringLiteral("edSpaceAfter"), 0, QStringLiteral("Space after"));
  paraForm->addRow(QStringLiteral("Left indent :"), FIndentLeft);
  paraForm->addRow(QStringLiteral("Right indent :"), FIndentRight);
  paraForm->addRow(QStringLiteral("Space before :"), FSpaceBefore);
  paraForm->addRow(QStringLiteral("Space after :"), FSpaceAfter);
  FPageBreak = new QCheckBox(QStringLiteral("Page break before"), paraGroup);
  FPageBreak->setObjectName(QStringLiteral("cbPageBreakBefore"));
  connect(FPageBreak, &QCheckBox::toggled, this, &TwinReportTemplateTextLayout::Changed);
  paraForm->addRow(FPageBreak);
  left->addWidget(paraGroup);
  left->addStretch(1);

  auto* borderGroup = new QGroupBox(QStringLiteral("Borders"), Body());
  auto* borderForm = new QFormLayout(borderGroup);
  // The order top, bottom, left, right fixes the indexes of FBorders and FOffsets. Fill and
  // Changed use the same order, so a change here has to be made in both.
  const QString sides[4] = {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                            QStringLiteral("Right")};
  for (int i = 0; i < 4; ++i)
    FBorders[i] = toggle(QStringLiteral("btnBorder") + sides[i], sides[i], sides[i] + QStringLiteral(" border"));
  borderForm->addRow(QStringLiteral("Visible borders :"),
                     row(borderGroup, {FBorders[0], FBorders[1], FBorders[2], FBorders[3]}));
  FBorderColor = new TVlxColorCombo(borderGroup);
  FBorderColor->setObjectName(QStringLiteral("edBorderColor"));
  FBorderColor->setAccessibleName(QStringLiteral("Border color"));
  connect(FBorderColor, &TVlxColorCombo::ColorChanged, this, &TwinReportTemplateTextLayout::Changed);
  borderForm->addRow(QStringLiteral("Border color :"), FBorderColor);
  FBorderSize = spin(QStringLiteral("edBorderSize"), 0, QStringLiteral("Border size"));
  borderForm->addRow(QStringLiteral("Border size :"), FBorderSize);
  // The side names also build the object names, such as edBorderOffsetTop. Offsets may go below
  // zero, unlike the sizes and indents.
  for (int i = 0; i < 4; ++i) {
    FOffsets[i] = spin(QStringLiteral("edBorderOffset") + sides[i], -999, QStringLiteral("Offset ") + sides[i].toLower());
    borderForm->addRow(QStringLiteral("Offset %1 :").arg(sides[i].toLower()), FOffsets[i]);
  }
  right->addWidget(borderGroup);
  auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), Body());
  auto* previewLayout = new QVBoxLayout(previewGroup);
  // The preview refers to FPreviewControl, which is a member of the dialog. Left to Qt's child
  // cleanup it would be deleted only after the members are gone, which is why the destructor
  // deletes it by hand.
  FPreview = new VUvazIrov(*FPreviewControl, previewGroup);
  FPreview->setObjectName(QStringLiteral("zvPreview"));
  FPreview->setMinimumHeight(110);
  previewLayout->addWidget(FPreview);
  right->addWidget(previewGroup, 1);
  resize(760, 560);
}

// The preview goes before the control it shows.
TwinReportTemplateTextLayout::~TwinReportTemplateTextLayout() { delete FPreview; }

// Loads the values into a new model, sets which parts the mode offers, fills the widgets and runs
// the dialog. The caller's structure is assigned from the model only after OK.
int TwinReportTemplateTextLayout::EditFontInfo(generation::TVlxReportTemplateFontInfo& aFontInfo,
                                               app::TTextLayoutMode aMode) {
  FModel = std::make_unique<app::TVlxTextLayoutEditor>(aFontInfo, aMode);
  FAlignRow->setVisible(FModel->AlignmentVisible());
  // Hiding the widget alone would leave its "Alignment :" label behind, so the form's whole row is
  // switched. The cast holds because the row's parent is the font group, whose layout is a
  // QFormLayout.
  static_cast<QFormLayout*>(FAlignRow->parentWidget()->layout())->setRowVisible(FAlignRow, FModel->AlignmentVisible());
  // The page break box has no condition of its own; it follows the alignment row.
  FPageBreak->setVisible(FModel->AlignmentVisible());
  FPageNumberGroup->setVisible(FModel->PageNumberVisible());
  Fill();
  if (exec() != QDialog::Accepted) return app::mrCancel;
  aFontInfo = FModel->FontInfo();
  return app::mrOk;
}

// Copies the model into the widgets and then draws the first preview.
void TwinReportTemplateTextLayout::Fill() {
  // Setting a widget fires Changed, which reads the whole set of widgets into the same structure f
  // refers to. Without this flag the first setter would overwrite the values not yet shown with
  // old widget contents.
  FFilling = true;
  const generation::TVlxReportTemplateFontInfo& f = FModel->FontInfo();
  FFontName->setCurrentFont(QFont(f.Font));
  // The combo box selects among installed fonts and may settle on another one. Writing the name
  // into the edit field afterwards keeps the stored name even when that font is missing here.
  FFontName->setEditText(f.Font);
  FFontSize->setEditText(QString::number(f.Size));
  FBold->setChecked(f.Bold);
  FItalic->setChecked(f.Italic);
  FUnderline->setChecked(f.Underline);
  // The buttons in the order left, center, right, justify; the values 0, 2, 1, 3.
  const int buttonOfAlign[4] = {0, 2, 1, 3};
  // Value 1 checks button 2, Right, and value 2 checks button 1, Center. The clamp keeps the index
  // inside the table: a stored 7 becomes 3 and checks Justify.
  FAlign[buttonOfAlign[std::clamp(static_cast<int>(f.Align), 0, 3)]]->setChecked(true);
  FFontColor->SetColor(f.Color);
  FBackColor->SetColor(f.BackgroundColor);
  FNumbering->setEditText(f.NumberingFormat);
  FShowPageNumber->setChecked(f.ShowPageNumber);
  FLeader->setText(f.LeaderChar);
  FIndentLeft->setValue(f.IndentLeft);
  FIndentRight->setValue(f.IndentRight);
  FSpaceBefore->setValue(f.SpaceBefore);
  FSpaceAfter->setValue(f.SpaceAfter);
  FPageBreak->setChecked(f.PageBreakBefore);
  // Listed in the order of the sides in the constructor: top, bottom, left, right.
  const bool borders[4] = {f.BorderTop, f.BorderBottom, f.BorderLeft, f.BorderRight};
  for (int i = 0; i < 4; ++i) FBorders[i]->setChecked(borders[i]);
  FBorderColor->SetColor(f.BorderColor);
  FBorderSize->setValue(f.BorderSize);
  const int offsets[4] = {f.BorderOffsetTop, f.BorderOffsetBottom, f.BorderOffsetLeft, f.BorderOffsetRight};
  for (int i = 0; i < 4; ++i) FOffsets[i]->setValue(offsets[i]);
  // The widgets now agree with the model, so from here on a signal means a change to take over.
  FFilling = false;
  // The three steps depend on each other: build the content, format it, then tell the view. The
  // width leaves 40 pixels of the viewport free but does not go under 100: a viewport of 360 gives
  // 320, and one of 98 gives 100 rather than 58.
  FModel->BuildPreview(FPreviewControl->RVData(), std::max(100, FPreview->viewport()->width() - 40));
  FPreviewControl->Format();
  FPreview->DocumentChanged();
}

// The single handler for the layout widgets. It does not ask which one changed but stores the full
// set again and rebuilds the preview. It leaves at once while Fill is running or before a model
// exists.
void TwinReportTemplateTextLayout::Changed() {
  if (FFilling || !FModel) return;
  generation::TVlxReportTemplateFontInfo& f = FModel->FontInfo();
  f.Font = FFontName->currentText();
  // The size box holds free text, so reading it as a number is left to the model's own parser.
  f.Size = app::TVlxTextLayoutEditor::ReadFontSize(FFontSize->currentText());
  f.Bold = FBold->isChecked();
  f.Italic = FItalic->isChecked();
  f.Underline = FUnderline->isChecked();
  // Maps a button's index to the stored value, the reverse of the table in Fill: button 1, Center,
  // stores 2 and button 2, Right, stores 1. Swapping 1 and 2 is its own inverse, so both tables
  // hold the same numbers and must be changed together.
  const generation::TVlxHorizontalAlignment aligns[4] = {
      generation::TVlxHorizontalAlignment(0), generation::TVlxHorizontalAlignment(2),
      generation::TVlxHorizontalAlignment(1), generation::TVlxHorizontalAlignment(3)};
  // If no button is checked, the alignment in the model stays as it was.
  for (int i = 0; i < 4; ++i)
    if (FAlign[i]->isChecked()) f.Align = aligns[i];
  f.Color = FFontColor->Color();
  f.BackgroundColor = FBackColor->Color();
  f.NumberingFormat = FNumbering->currentText();
  f.ShowPageNumber = FShowPageNumber->isChecked();
  f.LeaderChar = FLeader->text();
  f.IndentLeft = FIndentLeft->value();
  f.IndentRight = FIndentRight->value();
  f.SpaceBefore = FSpaceBefore->value();
  f.SpaceAfter = FSpaceAfter->value();
  f.PageBreakBefore = FPageBreak->isChecked();
  f.BorderTop = FBorders[0]->isChecked();
  f.BorderBottom = FBorders[1]->isChecked();
  f.BorderLeft = FBorders[2]->isChecked();
  f.BorderRight = FBorders[3]->isChecked();
  f.BorderColor = FBorderColor->Color();
  f.BorderSize = FBorderSize->value();
  f.BorderOffsetTop = FOffsets[0]->value();
  f.BorderOffsetBottom = FOffsets[1]->value();
  f.BorderOffsetLeft = FOffsets[2]->value();
  f.BorderOffsetRight = FOffsets[3]->value();
  // Reached only for changes after Fill has finished, so opening the dialog does not mark the
  // layout as modified.
  FModel->SetModified();
  // Repeats the steps at the end of Fill, with the viewport's present width, so the preview also
  // follows a resized dialog at the next change.
  FModel->BuildPreview(FPreviewControl->RVData(), std::max(100, FPreview->viewport()->width() - 40));
  FPreviewControl->Format();
  FPreview->DocumentChanged();
}

// --- Variable ---

TwinTemplateVariable::TwinTemplateVariable(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winTemplateVariable"), QStringLiteral("Manage a template variable"),
                     QStringLiteral("Setup the template variable's properties."), aParent) {
  setWindowTitle(QStringLiteral("Template Variable"));
  SetHeaderImage(kImageVariable);
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // Creates an edit under Body and gives it a labelled row. The edits are not kept in members
  // apart from the options one; Field finds them again by object name.
  const auto add = [&](QFormLayout* aForm, const QString& aName, const QString& aCaption) {
    QLineEdit* edit = NamedEdit(Body(), aName, aCaption);
    aForm->addRow(aCaption, edit);
    return edit;
  };
  add(form, QStringLiteral("edId"), QStringLiteral("Id :"));
  add(form, QStringLiteral("edName"), QStringLiteral("Name :"));
  add(form, QStringLiteral("edDescription"), QStringLiteral("Description :"));
  FKind = new QComboBox(Body());
  FKind->setObjectName(QStringLiteral("cmbKind"));
  FKind->setAccessibleName(QStringLiteral("Kind"));
  FKind->addItems(app::TVlxTemplateVariableEditor::KindTexts());
  // Connected after the kinds are added on purpose. The first item added changes the current text,
  // and UpdateOptions works on FOptionsRow, which is assigned only further down.
  connect(FKind, &QComboBox::currentTextChanged, this, &TwinTemplateVariable::UpdateOptions);
  form->addRow(QStringLiteral("Kind :"), FKind);
  add(form, QStringLiteral("edDefaultValue"), QStringLiteral("Default value :"));
  FOptionsRow = add(form, QStringLiteral("edOptions"), QStringLiteral("Options :"));
  // Hidden until Run has loaded a kind and UpdateOptions decides about the row.
  form->setRowVisible(FOptionsRow, false);
  // The suffix completes the object names, so "DE" gives edNameDE and edDescriptionDE. Fields and
  // Run spell these names out, so a further language needs entries there too.
  const struct {
    const char* title;
    const char* suffix;
  } translations[] = {{"German Translation", "DE"}, {"French Translation", "FR"}, {"Spanish Translation", "ES"}};
  for (const auto& t : translations) {
    auto* group = new QGroupBox(QString::fromUtf8(t.title), Body());
    auto* groupForm = new QFormLayout(group);
    const QString suffix = QString::fromUtf8(t.suffix);
    add(groupForm, QStringLiteral("edName") + suffix, QStringLiteral("Name :"));
    add(groupForm, QStringLiteral("edDescription") + suffix, QStringLiteral("Description :"));
    layout->addWidget(group);
  }
  OkButton()->setText(QStringLiteral("Save"));
  OkButton()->setObjectName(QStringLiteral("btnSave"));
  resize(440, 520);
}

TwinTemplateVariable::~TwinTemplateVariable() = default;

// Returns null for an unknown name, and Fields and Run use the result directly. The names they
// pass must therefore match those given in the constructor.
QLineEdit* TwinTemplateVariable::Field(const QString& anObjectName) const {
  return findChild<QLineEdit*>(anObjectName);
}

// Shows or hides the options row with its label. The way to the form goes through the first item
// of the body's layout, so the form has to stay the first thing added there.
void TwinTemplateVariable::UpdateOptions() {
  static_cast<QFormLayout*>(FOptionsRow->parentWidget()->layout()->itemAt(0)->layout())
      ->setRowVisible(FOptionsRow, app::TVlxTemplateVariableEditor::OptionsVisible(FKind->currentText()));
}

// Collects the input in the member order of TFields. The list is positional, so swapping two texts
// here would compile and still mix up the fields.
app::TVlxTemplateVariableEditor::TFields TwinTemplateVariable::Fields() const {
  const auto text = [this](const char* aName) { return Field(QString::fromUtf8(aName))->text(); };
  return {text("edId"),     text("edName"),          text("edDescription"), FKind->currentText(),
          text("edDefaultValue"), text("edOptions"), text("edNameDE"),      text("edDescriptionDE"),
          text("edNameFR"), text("edDescriptionFR"), text("edNameES"),      text("edDescriptionES")};
}

// Shared by NewVariable and EditVariable: fills the widgets from the model, runs the dialog and
// stores the result. aVariable is assigned only after OK.
bool TwinTemplateVariable::Run(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                               generation::TVlxHtmlBasedTemplateVariable& aVariable, bool isNew) {
  FModel = std::make_unique<app::TVlxTemplateVariableEditor>(aList, aVariable, isNew);
  const app::TVlxTemplateVariableEditor::TFields f = FModel->Fields();
  const auto set = [this](const char* aName, const QString& aValue) { Field(QString::fromUtf8(aName))->setText(aValue); };
  set("edId", f.Id);
  // The id can be typed for a new variable only; an existing one keeps its id, shown but disabled.
  Field(QStringLiteral("edId"))->setEnabled(isNew);
  set("edName", f.Name);
  set("edDescription", f.Description);
  const int kind = FKind->findText(f.Kind);
  if (kind >= 0) FKind->setCurrentIndex(kind);
  else FKind->setCurrentText(f.Kind);
  set("edDefaultValue", f.DefaultValue);
  set("edOptions", f.Options);
  set("edNameDE", f.NameDE);
  set("edDescriptionDE", f.DescriptionDE);
  set("edNameFR", f.NameFR);
  set("edDescriptionFR", f.DescriptionFR);
  set("edNameES", f.NameES);
  set("edDescriptionES", f.DescriptionES);
  // Called directly because the combo box sends no signal when the kind loaded is the one already
  // selected; the row could then still show the state of the previous run.
  UpdateOptions();
  if (exec() != QDialog::Accepted) return false;
  aVariable = FModel->Store(Fields());
  return true;
}

// Starts from a default-constructed variable and returns nothing on cancel, so the caller can tell
// a cancel from a variable with empty fields.
std::optional<generation::TVlxHtmlBasedTemplateVariable> TwinTemplateVariable::NewVariable(
    const generation::TVlxHtmlBasedTemplateVariableList& aList) {
  generation::TVlxHtmlBasedTemplateVariable variable;
  if (!Run(aList, variable, true)) return std::nullopt;
  return variable;
}

// Returns false on cancel, with aVariable as it was passed in.
bool TwinTemplateVariable::EditVariable(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                                        generation::TVlxHtmlBasedTemplateVariable& aVariable) {
  return Run(aList, aVariable, false);
}

// Checks the fields as they stand in the widgets, before anything is stored. A refusal leaves the
// dialog open for correction.
void TwinTemplateVariable::accept() {
  const QString refusal = FModel ? FModel->CheckClose(Fields()) : QString();
  if (!refusal.isEmpty()) return Refuse(refusal);
  TVlxDialogBase::accept();
}

// --- External file ---

TwinEditExternalFile::TwinEditExternalFile(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winEditExternalFile"), QStringLiteral("Edit file using an external application"),
                     QStringLiteral("A file is currently being edited by an external application."), aParent) {
  setWindowTitle(QStringLiteral("Edit file..."));
  SetHeaderImage(kImageExternalFile);
  auto* layout = new QVBoxLayout(Body());
  // The two large buttons stand in for the base dialog's OK and Cancel, which are hidden below.
  // They go to the same accept and reject, so exec reports them in the usual way.
  const auto big = [this, layout](const QString& aText, const QString& aName) {
    auto* button = new QPushButton(aText, Body());
    button->setObjectName(aName);
    button->setMinimumHeight(48);
    layout->addWidget(button);
    return button;
  };
  connect(big(QStringLiteral("Finish Editing"), QStringLiteral("backOrderOptionsFinish")), &QPushButton::clicked, this,
          &QDialog::accept);
  connect(big(QStringLiteral("Cancel Editing"), QStringLiteral("backOrderOptionsCancel")), &QPushButton::clicked, this,
          &QDialog::reject);
  layout->addStretch(1);
  OkButton()->hide();
  CancelButton()->hide();
  // Starts the program detached, so it keeps running independently of this process. The first
  // entry is the program and the rest its arguments: {"prog", "a.txt"} runs prog with a.txt. An
  // empty list starts nothing and gives false.
  Launch = [](const QStringList& anArgv) {
    return !anArgv.isEmpty() && QProcess::startDetached(anArgv.front(), anArgv.mid(1));
  };
  // Launch and ChooseCommand are replaceable defaults. Run calls them through the members, so
  // another launcher or chooser can be put in before editing starts.
  ChooseCommand = [this](app::TVlxExternalFileEdit& anEdit) { return ChooseWithDialog(anEdit); };
  resize(420, 240);
}

TwinEditExternalFile::~TwinEditExternalFile() = default;

int TwinEditExternalFile::EditFile(const QString& aFilePath) { return Run(aFilePath, false); }

int TwinEditExternalFile::EditFileWith(const QString& aFilePath) { return Run(aFilePath, true); }

// Opens the file in another program and waits in this dialog until the user says the editing is
// finished or cancelled. It returns 0 without showing the dialog when Begin refuses the file.
int TwinEditExternalFile::Run(const QString& aFilePath, bool doChoose) {
  if (!FEdit.Begin(aFilePath)) return 0;
  const QStringList argv = doChoose ? ChooseCommand(FEdit) : FEdit.DefaultCommand();
  // An empty command, as after a cancelled chooser, launches nothing, but the dialog still opens.
  if (!argv.isEmpty()) Launch(argv);
  const int result = exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
  // Finish is told whether the edit counts. It runs after either button, so an edit that was begun
  // is also ended.
  FEdit.Finish(result == app::mrOk);
  return result;
}

// Lets the user pick a program and returns its command line, or an empty list on cancel. The
// handlers capture argv and apps by reference, which holds because exec returns before these
// locals go away.
QStringList TwinEditExternalFile::ChooseWithDialog(app::TVlxExternalFileEdit& anEdit) {
  QDialog chooser(this);
  chooser.setWindowTitle(QStringLiteral("Open with"));
  auto* layout = new QVBoxLayout(&chooser);
  auto* list = new QListWidget(&chooser);
  list->setObjectName(QStringLiteral("lbApplications"));
  list->setAccessibleName(QStringLiteral("Applications"));
  // Kept in a local list because the row chosen later is used as an index into it; the widget's
  // rows have to stay in the same order.
  const QList<app::TVlxExternalApplication> apps = anEdit.ApplicationsFor();
  for (const app::TVlxExternalApplication& a : apps) list->addItem(a.Name);
  if (!apps.isEmpty()) list->setCurrentRow(0);
  layout->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &chooser);
  QPushButton* other = buttons->addButton(QStringLiteral("Other program..."), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  QStringList argv;
  connect(buttons, &QDialogButtonBox::accepted, &chooser, [&] {
    // The current row is -1 when the list is empty. Open then closes the chooser with argv still
    // empty.
    if (list->currentRow() >= 0) argv = anEdit.CommandFor(apps[list->currentRow()]);
    chooser.accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
  // A double click raises the button box's accepted signal and so takes the same path as Open.
  connect(list, &QListWidget::itemDoubleClicked, buttons, &QDialogButtonBox::accepted);
  connect(other, &QPushButton::clicked, &chooser, [&] {
    const QString program = QFileDialog::getOpenFileName(&chooser, QStringLiteral("Open with"));
    // Cancelling the file dialog leads back to the chooser, not out of it.
    if (program.isEmpty()) return;
    // Wraps the chosen program as an application entry, its file name as the name and its path as
    // the command, so CommandFor builds the line as it does for a listed one.
    argv = anEdit.CommandFor({QFileInfo(program).fileName(), {program}});
    chooser.accept();
  });
  chooser.resize(360, 320);
  chooser.exec();
  return argv;
}

// --- HTML tag ---

TwinTemplateHtmlTag::TwinTemplateHtmlTag(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winTemplateHtmlTag"), QStringLiteral("Define custom HTML tag"),
                     QStringLiteral("Update custom HTML settings such as handled extensions and tag content."),
                     aParent) {
  setWindowTitle(QStringLiteral("HTML Tag"));
  SetHeaderImage(kImageHtmlTag);
  auto* layout = new QVBoxLayout(Body());
  auto* form = new QFormLayout;
  layout->addLayout(form);
  FKind = new QLabel(Body());
  FKind->setObjectName(QStringLiteral("lblKind"));
  form->addRow(QStringLiteral("Kind :"), FKind);
  // A plain label made to act like a link. Its text is also the dialog's only store for the
  // extensions: EditExtensions rewrites it and EditHtmlTag reads it back after OK.
  FExtensions = new QLabel(Body());
  FExtensions->setObjectName(QStringLiteral("lblExtensions"));
  FExtensions->setAccessibleName(QStringLiteral("Extensions"));
  FExtensions->setCursor(Qt::PointingHandCursor);
  // A label takes no keyboard focus by default; without this the key branch of eventFilter could
  // not be reached.
  FExtensions->setFocusPolicy(Qt::StrongFocus);
  FExtensions->setStyleSheet(QStringLiteral("QLabel { color: palette(link); text-decoration: underline; }"));
  // A QLabel has no clicked signal, so its mouse and key events are watched by the dialog instead.
  FExtensions->installEventFilter(this);
  form->addRow(QStringLiteral("Extensions :"), FExtensions);
  layout->addWidget(new QLabel(QStringLiteral("Tag content :"), Body()));
  FContent = new QPlainTextEdit(Body());
  FContent->setObjectName(QStringLiteral("memoContent"));
  FContent->setAccessibleName(QStringLiteral("Tag content"));
  layout->addWidget(FContent, 1);
  layout->addWidget(new QLabel(QStringLiteral("Available placeholders:"), Body()));
  auto* placeholders = new QTreeWidget(Body());
  placeholders->setObjectName(QStringLiteral("lstPlaceholders"));
  placeholders->setAccessibleName(QStringLiteral("Available placeholders"));
  placeholders->setHeaderHidden(true);
  placeholders->setColumnCount(2);
  placeholders->setRootIsDecorated(false);
  placeholders->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("%LOCATION%"), QStringLiteral("Final URL of the HTML element")}));
  placeholders->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("%WIDTH%"), QStringLiteral("Width of the HTML element")}));
  placeholders->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("%HEIGHT%"), QStringLiteral("Height of the HTML element")}));
  // Sized after the items are in, since the width is taken from their contents.
  placeholders->resizeColumnToContents(0);
  placeholders->setMaximumHeight(90);
  layout->addWidget(placeholders);
  OkButton()->setText(QStringLiteral("Save"));
  OkButton()->setObjectName(QStringLiteral("btnSave"));
  CancelButton()->setText(QStringLiteral("Close"));
  // The default opens the list editor over this dialog. It is a member so that another way of
  // editing the list can be set.
  EditList = [this](QStringList& aList) {
    TwinListEditor editor(this);
    return editor.EditList(aList) == app::mrOk;
  };
  resize(480, 440);
}

TwinTemplateHtmlTag::~TwinTemplateHtmlTag() = default;

// Sets just the kind and leaves the rest to EditHtmlTag, so content or extensions already in
// aNewTag appear as starting values. The kind stays set even when the user cancels.
int TwinTemplateHtmlTag::NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind aTagKind,
                                    services::TVlxCliServiceTemplateHtmlTag& aNewTag) {
  aNewTag.Kind = aTagKind;
  return EditHtmlTag(aNewTag);
}

// Shows the tag's texts and builds the new tag from the label and the memo after OK. On cancel
// anHtmlTag is left alone, including when the extensions label was edited meanwhile.
int TwinTemplateHtmlTag::EditHtmlTag(services::TVlxCliServiceTemplateHtmlTag& anHtmlTag) {
  const app::TVlxTemplateHtmlTagEditor editor(anHtmlTag);
  FKind->setText(editor.KindText());
  FExtensions->setText(editor.ExtensionsText());
  FContent->setPlainText(anHtmlTag.Content);
  if (exec() != QDialog::Accepted) return app::mrCancel;
  anHtmlTag = editor.Store(FExtensions->text(), FContent->toPlainText());
  return app::mrOk;
}

// Turns the label's text into a list, has it edited and turns it back. When the list editor is
// cancelled the label keeps its text.
void TwinTemplateHtmlTag::EditExtensions() {
  QStringList list = app::TVlxTemplateHtmlTagEditor::ListForEditor(FExtensions->text());
  if (EditList(list)) FExtensions->setText(app::TVlxTemplateHtmlTagEditor::LabelFromList(list));
}

// Opens the extensions editor on a left click, taken at the release of the button, or on Space or
// Return while the label has the focus.
bool TwinTemplateHtmlTag::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (aWatched == FExtensions) {
    const bool click = anEvent->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(anEvent)->button() == Qt::LeftButton;
    const bool key = anEvent->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(anEvent)->key() == Qt::Key_Space ||
                      static_cast<QKeyEvent*>(anEvent)->key() == Qt::Key_Return);
    if (click || key) {
      EditExtensions();
      // The event ends here. A Return passed on could otherwise reach the dialog and press its
      // default button.
      return true;
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

}  // namespace vlx::ui
