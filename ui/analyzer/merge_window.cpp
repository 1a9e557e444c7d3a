/*
 * Builds the merge dialog and drives the model through its close. Each radio button carries its
 * item's position as its group id, so the checked id is the index handed to the model. An
 * accepting close first asks the model's CloseQuery and goes on to the base class only when that
 * returns true; other results go straight there. The model reports the start and end of its work
 * through OnRunning, which the constructor sets to switch the buttons and done wraps for the
 * length of one merge.
 */
#include "ui/analyzer/merge_window.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/analyzer/merge_model.h"
#include "ui/icons/icon_lists.h"
#include "ui/wait_window.h"

namespace vlx::ui {

namespace {

// Focusing an item checks it.
class TMergeItem : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void focusInEvent(QFocusEvent* aEvent) override {
    QRadioButton::focusInEvent(aEvent);
    setChecked(true);
  }
};

}  // namespace

TwinAnalyzerMerge::TwinAnalyzerMerge(app::TVlxLibItemMergeModel& aModel, QWidget* aOwner)
    : TVlxDialogBase(QStringLiteral("winAnalyzerMerge"), QStringLiteral("Merge multiple library items into one"),
                     QStringLiteral("All the listed library items will be replaced by the selected one."), aOwner),
      FModel(aModel) {
  setWindowTitle(QStringLiteral("Merge library items"));
  SetHeaderImage(app::aiAnalyze);
  setAccessibleName(windowTitle());
  auto* layout = new QVBoxLayout(Body());
  auto* caption = new QLabel(QStringLiteral("Select the final library item to merge to:"), Body());
  layout->addWidget(caption);
  auto* scroll = new QScrollArea(Body());
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("lstItems"));
  list->setAutoFillBackground(true);
  list->setBackgroundRole(QPalette::Base);
  auto* items = new QVBoxLayout(list);
  FGroup = new QButtonGroup(this);
  FGroup->setExclusive(true);
  const TVlxIcons* icons = WindowIcons();
  const auto& entries = FModel.Items();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* item = new TMergeItem(entries[i].Caption, list);
    item->setAccessibleName(entries[i].Caption);
    if (icons) item->setIcon(icons->List(TVlxIconListKind::LibraryIcons).Icon(entries[i].Kind));
    // The id is the position in the model's items: the third button gets 2, and checkedId returns
    // 2 while it is checked. Adding, skipping or sorting buttons without keeping this match would
    // merge into the wrong item.
    FGroup->addButton(item, int(i));
    items->addWidget(item);
    FItems << item;
  }
  items->addStretch(1);
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);
  auto* warningRow = new QHBoxLayout;
  auto* warningIcon = new QLabel(Body());
  warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
  auto* warning = new QLabel(
      QStringLiteral("Only the selected item will remain in the project: merged library items will be removed and "
                     "replaced in the library and topics' contents. This action can't be undone."),
      Body());
  warning->setWordWrap(true);
  warningRow->addWidget(warning, 1);
  layout->addLayout(warningRow);

  OkButton()->setText(QStringLiteral("Merge items"));
  OkButton()->setAccessibleName(OkButton()->text());
  OkButton()->setDefault(false);
  // Auto-default is cleared too, because QDialog makes a focused auto-default button the default
  // one, which would take Enter away from "Cancel".
  OkButton()->setAutoDefault(false);
  CancelButton()->setDefault(true);
  // Both buttons stay disabled from the start report to the end report, so neither can be clicked
  // while the merge runs.
  FModel.OnRunning = [this](bool isStarting) {
    OkButton()->setEnabled(!isStarting);
    CancelButton()->setEnabled(!isStarting);
  };
  resize(460, 380);
}

void TwinAnalyzerMerge::showEvent(QShowEvent* aEvent) {
  TVlxDialogBase::showEvent(aEvent);
  CancelButton()->setFocus();
}

int TwinAnalyzerMerge::SelectedIndex() const { return FGroup->checkedId(); }

int TwinAnalyzerMerge::MergeItems() { return exec(); }

// QDialog's accept and reject both end here, so returning before the base call keeps the window
// open with its selection intact.
void TwinAnalyzerMerge::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    // The wait window is freed also when the merge raises.
    std::unique_ptr<TwinWait> wait;
    // The constructor's handler is kept so that the wrapper can still call it and it can be put
    // back afterwards. The wrapper refers to the local wait pointer, so it must be taken out of
    // the model on every way out of this block, the exception path included.
    const auto running = FModel.OnRunning;
    FModel.OnRunning = [this, &wait, running](bool isStarting) {
      if (running) running(isStarting);
      if (isStarting) {
        wait = std::make_unique<TwinWait>(parentWidget() ? parentWidget() : this);
        wait->ShowMessage(QStringLiteral("Merging"), QStringLiteral("Merging selected library items"));
      } else if (wait) {
        wait->ForceClose();
        wait.reset();
      }
    };
    bool closes = false;
    try {
      closes = FModel.CloseQuery(true, SelectedIndex());
    } catch (...) {
      FModel.OnRunning = running;
      throw;
    }
    FModel.OnRunning = running;
    if (!closes) return;
  }
  TVlxDialogBase::done(aResult);
}

}  // namespace vlx::ui
