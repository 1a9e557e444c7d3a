/*
 * Edits a list of date and time formats, one line edit for each, with a live preview of the box in
 * use. EditDateTimeFormat builds a fresh FEditor from the caller's formats, fills the boxes and
 * runs the dialog; typing writes a value to the editor by its index, and edits or focus moves
 * renew the preview. FEditor is null until then, so the handlers that can run earlier test for it.
 * The caller's list changes only when the dialog ends accepted.
 */
#include "ui/dialogs/date_time_format_dialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/actions/action_images.h"

namespace vlx::ui {

TwinDateTimeFormat::TwinDateTimeFormat(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winDateTimeFormat"), QStringLiteral("Define date and time formats"),
                     QStringLiteral("Specify custom date and time formats for system variables."), aParent) {
  SetHeaderImage(app::aiProjectOptions);
  setWindowTitle(QStringLiteral("Date / Time format options"));
  auto* layout = new QVBoxLayout(Body());
  auto* preview = new QGroupBox(QStringLiteral("Preview"), Body());
  auto* previewLayout = new QVBoxLayout(preview);
  FLblPreview = new QLabel(app::TVlxDateTimeFormatEditor::NoPreview(), preview);
  FLblPreview->setObjectName(QStringLiteral("lblPreview"));
  QFont bold = FLblPreview->font();
  bold.setBold(true);
  FLblPreview->setFont(bold);
  previewLayout->addWidget(FLblPreview);
  layout->addWidget(preview);

  auto* form = new QFormLayout;
  // Object names by format index: the same i picks the name, the caption, the box in FBoxes and
  // the editor's value, so the orders must agree and this table needs at least DateTimeFormatCount
  // entries.
  static const char* const names[] = {"edCurrentDateTime", "edDate",  "edDateLong", "edDay",
                                      "edDayLong",         "edMonth", "edMonthLong", "edTime",
                                      "edTimeLong",        "edYear",  "edYearLong"};
  const QStringList& captions = app::DateTimeFormatCaptions();
  for (int i = 0; i < app::DateTimeFormatCount; ++i) {
    auto* box = new QLineEdit(Body());
    box->setObjectName(QLatin1String(names[i]));
    box->setAccessibleName(captions[i]);
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this, i, box](const QString& aText) {
      if (FFilling || !FEditor) return;
      FEditor->SetValue(i, aText);
      ShowPreview(box);
    });
    form->addRow(captions[i] + QStringLiteral(" :"), box);
    FBoxes << box;
  }
  layout->addLayout(form);

  auto* bottom = new QHBoxLayout;
  auto* reset = new QPushButton(QStringLiteral("Reset"), Body());
  reset->setObjectName(QStringLiteral("btnReset"));
  reset->setToolTip(QStringLiteral("Reset format settings based on project language"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a format box
  // could set off Reset.
  reset->setAutoDefault(false);
  auto* infoIcon = new QLabel(Body());
  infoIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  // The program has no help file yet: the line is text only.
  auto* info = new QLabel(QStringLiteral("Initial format is based on project language. Click to launch the help "
                                         "file and learn more about formatting options."),
                          Body());
  info->setObjectName(QStringLiteral("lblInformation"));
  info->setWordWrap(true);
  bottom->addWidget(infoIcon, 0, Qt::AlignTop);
  bottom->addWidget(info, 1);
  layout->addLayout(bottom);
  auto* resetRow = new QHBoxLayout;
  resetRow->addWidget(reset);
  resetRow->addStretch(1);
  layout->addLayout(resetRow);
  connect(reset, &QPushButton::clicked, this, [this] {
    if (FEditor && FEditor->Reset()) ShowValues();
  });
  resize(440, 520);
}

bool TwinDateTimeFormat::EditDateTimeFormat(QStringList& aFormats, bool isOverrideEdit, int aLanguage) {
  FEditor = std::make_unique<app::TVlxDateTimeFormatEditor>(aFormats, isOverrideEdit, aLanguage);
  for (QLineEdit* box : FBoxes) box->setPlaceholderText(FEditor->EmptyHint());
  ShowValues();
  if (exec() != QDialog::Accepted) return false;
  aFormats = FEditor->Result();
  return true;
}

void TwinDateTimeFormat::ShowValues() {
  // setText emits textChanged, so FFilling keeps the handler from writing the values back and
  // previewing box after box; one preview for the focused box follows at the end.
  FFilling = true;
  for (int i = 0; i < FBoxes.size(); ++i) FBoxes[i]->setText(FEditor->Values()[i]);
  FFilling = false;
  ShowPreview(focusWidget());
}

void TwinDateTimeFormat::ShowPreview(QObject* aSender) {
  auto* box = qobject_cast<QLineEdit*>(aSender);
  // Focus can rest on a widget that is no format box, or on none at all; the cast then gives null
  // or FBoxes lacks the box, and the neutral text is shown.
  if (!FEditor || !box || !FBoxes.contains(box)) {
    FLblPreview->setText(app::TVlxDateTimeFormatEditor::NoPreview());
    return;
  }
  FLblPreview->setText(FEditor->Preview(box->text()));
}

bool TwinDateTimeFormat::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (anEvent->type() == QEvent::FocusIn) ShowPreview(aWatched);
  // The focus event is watched, not consumed: the base decides whether it goes on to the box.
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

void TwinDateTimeFormat::accept() {
  if (FEditor) FEditor->Confirm();
  TVlxDialogBase::accept();
}

void TwinDateTimeFormat::reject() {
  if (!FEditor) {
    TVlxDialogBase::reject();
    return;
  }
  // The editor decides how a cancel ends. Confirmed calls the base accept directly, which passes
  // by this class's accept and its call to Confirm, yet EditDateTimeFormat still sees Accepted and
  // copies the result.
  switch (FEditor->Cancel()) {
    case app::TVlxDateTimeFormatEditor::TClose::KeepOpen:
      return;
    case app::TVlxDateTimeFormatEditor::TClose::Confirmed:
      TVlxDialogBase::accept();
      return;
    case app::TVlxDateTimeFormatEditor::TClose::Cancelled:
      TVlxDialogBase::reject();
      return;
  }
}

}  // namespace vlx::ui
