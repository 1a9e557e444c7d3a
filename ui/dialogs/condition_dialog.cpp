/*
 * Lets the user pick a conditional operation and, for an If, tick the build tags it depends on;
 * FEditor holds the state and the widgets mirror it. EditCondition loads the editor, ShowEditor
 * and ShowTags copy it into the widgets, and the lambdas connected in the constructor carry user
 * changes back. FFilling is raised while widgets are filled, so that the signals this sets off are
 * not taken for user input. Gallery rows, stacked pages and TPage values share one numbering, and
 * the editor must be loaded before ShowEditor runs.
 */
#include "ui/dialogs/condition_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

namespace {
using TPage = app::TVlxConditionEditor::TPage;

QLabel* PageText(const QString& aText, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return label;
}
}  // namespace

TwinCondition::TwinCondition(const data::TVlxProjectScope& aScope, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winCondition"), QStringLiteral("Insert / Edit conditional section"),
                     QStringLiteral("Specify the kind of conditional operation and its associated condition."),
                     aParent),
      FEditor(aScope) {
  SetHeaderImage(app::aiProjectOptions);
  auto* row = new QHBoxLayout(Body());
  auto* operation = new QGroupBox(QStringLiteral("Operation"), Body());
  auto* operationLayout = new QVBoxLayout(operation);
  FGallery = new QListWidget(operation);
  FGallery->setObjectName(QStringLiteral("galOperation"));
  FGallery->setAccessibleName(QStringLiteral("Operation"));
  // The row of an entry is cast to TPage and also used as the index into FPages, so these entries,
  // the pages added below and the enum must stay in the same order. Row 1, "Else", opens the page
  // added second.
  const struct {
    const char* Caption;
    const char* Hint;
    QStyle::StandardPixmap Icon;
  } items[] = {{"If", "Insert a IF or IF NOT statement", QStyle::SP_ArrowRight},
               {"Else", "Insert an ELSE statement", QStyle::SP_ArrowDown},
               {"End", "Close the previous statement", QStyle::SP_DialogCloseButton}};
  for (const auto& item : items) {
    auto* entry = new QListWidgetItem(style()->standardIcon(item.Icon), QLatin1String(item.Caption), FGallery);
    entry->setToolTip(QLatin1String(item.Hint));
  }
  FGallery->setFixedWidth(120);
  operationLayout->addWidget(FGallery);
  row->addWidget(operation);

  auto* condition = new QGroupBox(QStringLiteral("Condition"), Body());
  auto* conditionLayout = new QVBoxLayout(condition);
  FPages = new QStackedWidget(condition);
  auto* ifPage = new QWidget(FPages);
  auto* ifLayout = new QVBoxLayout(ifPage);
  ifLayout->setContentsMargins(0, 0, 0, 0);
  FRbIf = new QRadioButton(QStringLiteral("IF: the following tags are included"), ifPage);
  FRbIf->setObjectName(QStringLiteral("rbIf"));
  FRbIfNot = new QRadioButton(QStringLiteral("IF NOT: the following tags are not included"), ifPage);
  FRbIfNot->setObjectName(QStringLiteral("rbIfNot"));
  // Radio buttons with the same parent exclude one another, so checking one clears the other and a
  // single toggled handler on FRbIfNot is enough to track both.
  FRbIf->setChecked(true);
  auto* tagsRow = new QHBoxLayout;
  tagsRow->addWidget(new QLabel(QStringLiteral("Current build tags include:"), ifPage), 1);
  auto* manage = new QLabel(QStringLiteral("<a href=\"tags\">Manage tags</a>"), ifPage);
  manage->setObjectName(QStringLiteral("lblManageTags"));
  tagsRow->addWidget(manage);
  FLbConditions = new QListWidget(ifPage);
  FLbConditions->setObjectName(QStringLiteral("lbConditions"));
  FLbConditions->setAccessibleName(QStringLiteral("Build tags"));
  ifLayout->addWidget(FRbIf);
  ifLayout->addWidget(FRbIfNot);
  ifLayout->addLayout(tagsRow);
  ifLayout->addWidget(FLbConditions, 1);
  FPages->addWidget(ifPage);
  FPages->addWidget(PageText(QStringLiteral("Follows an If operation. Content defined after an Else operation will be "
                                            "included only if the previous If operation is False."),
                             FPages));
  FPages->addWidget(PageText(QStringLiteral("Closes and clears any open conditional section. All content after the End "
                                            "operation will be included everywhere."),
                             FPages));
  conditionLayout->addWidget(FPages);
  row->addWidget(condition, 1);
  resize(520, 380);

  connect(FGallery, &QListWidget::currentRowChanged, this, [this](int aRow) {
    // A row of -1 means the gallery has no current entry, so there is no page to go with it.
    if (FFilling || aRow < 0) return;
    FEditor.SetPage(static_cast<TPage>(aRow));
    FPages->setCurrentIndex(aRow);
  });
  connect(FRbIfNot, &QRadioButton::toggled, this, [this](bool isChecked) { FEditor.SetIsNot(isChecked); });
  // itemChanged also fires for the flags, check state, font and tooltip set in ShowTags; without
  // the test the refill would write back into the editor while its tags are being walked.
  connect(FLbConditions, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    if (!FFilling) FEditor.SetChecked(FLbConditions->row(anItem), anItem->checkState() == Qt::Checked);
  });
  connect(manage, &QLabel::linkActivated, this, [this] {
    // The ticked tags are saved as a condition before the tags dialog runs, because that dialog
    // can change the list; FillTags then gets this text to rebuild it. An unset ManageTags makes
    // the link do nothing, and an unconfirmed dialog leaves the ticks alone.
    const QString kept = FEditor.CheckedCondition();
    if (ManageTags && ManageTags(this)) {
      FEditor.FillTags(kept);
      ShowTags();
    }
  });
}

int TwinCondition::EditCondition(QString& anOperation, QString& aCondition, bool isInsert) {
  if (isInsert) {
    setWindowTitle(QStringLiteral("Insert conditional operation"));
    FEditor.LoadInsert();
  } else {
    setWindowTitle(QStringLiteral("Edit conditional operation"));
    FEditor.LoadEdit(anOperation, aCondition);
  }
  ShowEditor();
  const int result = exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
  anOperation = FEditor.Operation();
  aCondition = FEditor.Condition();
  return result;
}

// FFilling stops the gallery handler, which is why the page is switched here by hand. The IF NOT
// handler has no such test, but it just hands the editor the value read from it. The flag is
// dropped before ShowTags, which raises and clears it itself.
void TwinCondition::ShowEditor() {
  FFilling = true;
  const int page = static_cast<int>(FEditor.Page());
  FGallery->setCurrentRow(page);
  FPages->setCurrentIndex(page);
  (FEditor.IsNot() ? FRbIfNot : FRbIf)->setChecked(true);
  FFilling = false;
  ShowTags();
}

void TwinCondition::ShowTags() {
  FFilling = true;
  FLbConditions->clear();
  for (const app::TVlxConditionTag& tag : FEditor.Tags()) {
    auto* item = new QListWidgetItem(tag.Name, FLbConditions);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(tag.Checked ? Qt::Checked : Qt::Unchecked);
    if (tag.IsSystem) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      item->setToolTip(QStringLiteral("System tag"));
    }
  }
  FFilling = false;
}

void TwinCondition::accept() {
  // A refusal by the editor leaves the dialog open, and exec in EditCondition keeps running.
  if (!FEditor.CanAccept()) return;
  TVlxDialogBase::accept();
}

}  // namespace vlx::ui
