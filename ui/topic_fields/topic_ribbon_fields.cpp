/*
 * Builds the topic fields of the ribbon (text boxes, drop-down menus and an icon gallery) and
 * keeps them in step with the current topic. Edits go through the topic fields object or a shared
 * action, and most are followed by reading the stored values back into the controls. ShowTopic is
 * the central refresh: it fills the controls under the FFilling flag, so that its own changes are
 * not stored as edits. The status and tag menus are refilled each time they open, and CheckTags
 * renews the tag ticks while the menu stays open.
 */
#include "ui/topic_fields/topic_ribbon_fields.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <climits>

#include "app/topic_fields/topic_fields.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

// In these four arrays the position is the stored value, as Tick compares the two: kind 2 ticks
// actnTopicLinkUrl. Reordering an array changes which action a value ticks.
constexpr const char* KindActions[] = {"actnTopicNormal", "actnTopicEmpty", "actnTopicLinkUrl", "actnTopicLinkFile"};
constexpr const char* HeaderActions[] = {"actnTopicHeaderDefault", "actnTopicHeaderCustom", "actnTopicHeaderHidden"};
constexpr const char* FooterActions[] = {"actnTopicFooterDefault", "actnTopicFooterCustom", "actnTopicFooterHidden"};
constexpr const char* VisibilityActions[] = {"actnTopicVisible", "actnTopicHiddenInToc", "actnTopicHidden"};

// Has two uses: its presence marks the entries that a refill deletes, and on tag entries its value
// is the tag that CheckTags looks up.
const char* const TagProperty = "vlxTag";
const char* const StaysOpenProperty = "vlxStaysOpen";

// A menu whose entries marked StaysOpenProperty run without closing it.
class TStayOpenMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  // The base handler would close the menu before triggering. Marked entries are therefore
  // triggered here and the event ends; disabled and unmarked entries keep the normal behaviour.
  void mouseReleaseEvent(QMouseEvent* anEvent) override {
    QAction* action = actionAt(anEvent->position().toPoint());
    if (action && action->isEnabled() && action->property(StaysOpenProperty).toBool()) {
      action->trigger();
      return;
    }
    QMenu::mouseReleaseEvent(anEvent);
  }
  // Gives Return, Enter and Space the same treatment as a mouse release, applied to the
  // highlighted entry.
  void keyPressEvent(QKeyEvent* anEvent) override {
    QAction* action = activeAction();
    const bool runKey = anEvent->key() == Qt::Key_Return || anEvent->key() == Qt::Key_Enter || anEvent->key() == Qt::Key_Space;
    if (runKey && action && action->isEnabled() && action->property(StaysOpenProperty).toBool()) {
      action->trigger();
      return;
    }
    QMenu::keyPressEvent(anEvent);
  }
};

// Ticks the action of aValue in a radio group of actions; none for a value outside it.
template <std::size_t N>
void Tick(app::TVlxActionList& anActions, const char* const (&aNames)[N], int aValue) {
  // For a value in range only the matching action is touched; the others are not cleared here.
  // With three names, 1 checks the second action, while -1 or 3 unchecks all three. Names that the
  // list does not hold are skipped.
  for (std::size_t i = 0; i < N; ++i)
    if (app::TVlxAction* action = anActions.Find(QLatin1String(aNames[i]))) {
      if (int(i) == aValue) action->SetChecked(true);
      else if (aValue < 0 || aValue >= int(N)) action->SetChecked(false);
    }
}

// A box captioned in a popup menu ("Custom text").
QLineEdit* AddMenuBox(QMenu* aMenu, const QString& aName, const QString& aCaption) {
  auto* host = new QWidget(aMenu);
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(24, 2, 4, 2);
  auto* label = new QLabel(aCaption, host);
  auto* box = new QLineEdit(host);
  box->setObjectName(aName);
  box->setAccessibleName(aCaption);
  box->setMinimumWidth(160);
  label->setBuddy(box);
  row->addWidget(label);
  row->addWidget(box, 1);
  auto* action = new QWidgetAction(aMenu);
  // The action takes ownership of the host, and the menu is the action's parent, so the box lives
  // as long as the menu. The caller gets a pointer it must not delete.
  action->setDefaultWidget(host);
  aMenu->addAction(action);
  return box;
}

}  // namespace

TVlxTopicRibbonFields::TVlxTopicRibbonFields(app::TVlxTopicFields& aFields, app::TVlxActionList& anActions, QWidget* aParent)
    : QWidget(aParent), FFields(aFields), FActions(anActions) {
  setObjectName(QStringLiteral("barTopicFields"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  // The three boxes, each with its caption.
  auto* boxes = new QGridLayout;
  boxes->setContentsMargins(0, 0, 0, 0);
  boxes->setVerticalSpacing(1);
  auto addBox = [this, boxes](QWidget* aBox, const QString& aName, const QString& aCaption) {
    aBox->setObjectName(aName);
    aBox->setAccessibleName(aCaption);
    aBox->setFixedWidth(130);
    auto* label = new QLabel(aCaption, this);
    label->setBuddy(aBox);
    // Read once before adding, because the first addWidget raises the row count and the box would
    // land one row below its label.
    const int at = boxes->rowCount();
    boxes->addWidget(label, at, 0);
    boxes->addWidget(aBox, at, 1);
    // Controls in this list are enabled only while there is a topic; ShowTopic walks it.
    FTopicControls.append(aBox);
  };
  FHelpId = new QLineEdit(this);
  addBox(FHelpId, QStringLiteral("edBarTopicId"), QStringLiteral("Help Id"));
  FHelpContext = new QSpinBox(this);
  FHelpContext->setRange(0, INT_MAX);
  // Typed digits are stored once the value is set (Return, leaving the box, the arrows).
  FHelpContext->setKeyboardTracking(false);
  addBox(FHelpContext, QStringLiteral("edBarHelpContext"), QStringLiteral("Help Context"));
  FDescription = new QLineEdit(this);
  addBox(FDescription, QStringLiteral("edBarTopicDescription"), QStringLiteral("Description"));
  row->addLayout(boxes);

  // The menus: kind, header, footer; status, visibility, tags; the icon gallery.
  auto* kind = new QMenu(this);
  for (const char* name : KindActions) AddActionEntry(kind, name);
  auto* header = new QMenu(this);
  AddActionEntry(header, HeaderActions[0]);
  AddActionEntry(header, HeaderActions[1]);
  // The box sits between the custom and hidden entries. It stays out of FTopicControls because it
  // also depends on the header kind, which ShowTopic checks separately.
  FHeaderText = AddMenuBox(header, QStringLiteral("edBarTopicHeaderCustomText"), QStringLiteral("Custom text"));
  AddActionEntry(header, HeaderActions[2]);
  auto* footer = new QMenu(this);
  AddActionEntry(footer, FooterActions[0]);
  AddActionEntry(footer, FooterActions[1]);
  FFooterText = AddMenuBox(footer, QStringLiteral("edBarTopicFooterCustomText"), QStringLiteral("Custom text"));
  AddActionEntry(footer, FooterActions[2]);
  auto* visibility = new QMenu(this);
  for (const char* name : VisibilityActions) AddActionEntry(visibility, name);

  FStatusMenu = new QMenu(this);
  FStatusGroup = new QActionGroup(FStatusMenu);
  FStatusGroup->setExclusive(true);
  // Checked here as well as in AddActionEntry, so that no separator is added without the entry
  // above it.
  if (FActions.Find(QStringLiteral("acntStatusManage"))) {
    AddActionEntry(FStatusMenu, "acntStatusManage");
    FStatusMenu->addSeparator();
  }
  FTagsMenu = new TStayOpenMenu(this);
  if (FActions.Find(QStringLiteral("actnManageBuildTags"))) {
    AddActionEntry(FTagsMenu, "actnManageBuildTags");
    FTagsMenu->addSeparator();
  }
  QAction* allBuilds = FTagsMenu->addAction(QStringLiteral("All Builds"));
  allBuilds->setObjectName(QStringLiteral("barBtnIncludeAllBuilds"));
  allBuilds->setCheckable(true);
  // The click has already toggled the entry. The tags are read again first, since CheckTags
  // derives the tick from them. This entry is not marked as staying open, so choosing it closes
  // the menu.
  connect(allBuilds, &QAction::triggered, this, [this] {
    if (app::TVlxAction* action = FActions.Find(QStringLiteral("actnTopicIncludedInBuildAll"))) RunAction(*action);
    FFields.RefreshTags();
    CheckTags();
  });
  FTagsMenu->addSeparator();
  connect(FStatusMenu, &QMenu::aboutToShow, this, [this] { FillStatusMenu(); });
  connect(FTagsMenu, &QMenu::aboutToShow, this, [this] { FillTagsMenu(); });

  auto* gallery = new QMenu(this);
  FGallery = new QListWidget(gallery);
  FGallery->setObjectName(QStringLiteral("barGalTopicIconItems"));
  FGallery->setAccessibleName(QStringLiteral("Topic icon"));
  FGallery->setViewMode(QListView::IconMode);
  FGallery->setIconSize(QSize(16, 16));
  FGallery->setGridSize(QSize(24, 24));
  FGallery->setMovement(QListView::Static);
  FGallery->setResizeMode(QListView::Adjust);
  // Room for ten columns and five rows of 24-pixel cells plus 8 pixels each way: 248 by 128.
  FGallery->setFixedSize(10 * 24 + 8, 5 * 24 + 8);
  auto* galleryAction = new QWidgetAction(gallery);
  galleryAction->setDefaultWidget(FGallery);
  gallery->addAction(galleryAction);
  // One click can arrive both as itemClicked and as itemActivated, depending on the platform
  // style. After the first has stored the icon, ShowTopic updates FGalleryIcon, so the second
  // finds the same index and returns. Without a SelectedTopicIds callback only the current topic
  // is changed.
  auto chooseIcon = [this, gallery](QListWidgetItem* anItem) {
    const int icon = anItem ? anItem->data(Qt::UserRole).toInt() : -1;
    gallery->hide();
    if (!anItem || icon == FGalleryIcon || FFields.CurrentTopic().isEmpty()) return;
    try {
      FFields.SetIconIndex(SelectedTopicIds ? SelectedTopicIds() : QStringList{FFields.CurrentTopic()}, icon);
      ShowTopic();
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinMain.barGalTopicIconClick"));
    }
  };
  connect(FGallery, &QListWidget::itemClicked, this, chooseIcon);
  connect(FGallery, &QListWidget::itemActivated, this, chooseIcon);

  auto* firstMenus = new QVBoxLayout;
  firstMenus->setSpacing(0);
  firstMenus->addWidget(MenuButton(QStringLiteral("barBtnTopicKind"), QStringLiteral("Topic kind"), kind));
  firstMenus->addWidget(MenuButton(QStringLiteral("barBtnTopicHeaderOptions"), QStringLiteral("Header"), header));
  firstMenus->addWidget(MenuButton(QStringLiteral("barBtnTopicFooterOptions"), QStringLiteral("Footer"), footer));
  row->addLayout(firstMenus);
  auto* secondMenus = new QVBoxLayout;
  secondMenus->setSpacing(0);
  secondMenus->addWidget(MenuButton(QStringLiteral("barBtnTopicStatus"), QStringLiteral("Status"), FStatusMenu));
  secondMenus->addWidget(MenuButton(QStringLiteral("barBtnTopicVisibility"), QStringLiteral("Visibility"), visibility));
  secondMenus->addWidget(
      MenuButton(QStringLiteral("barBtnTopicIncludedInBuilds"), QStringLiteral("Included in builds"), FTagsMenu));
  row->addLayout(secondMenus);
  QToolButton* icons = MenuButton(QStringLiteral("barGalTopicIcon"), QStringLiteral("Topic icon"), gallery);
  icons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  row->addWidget(icons);

  // Edits of the boxes: each stores its value, then shows what was stored.
  for (QLineEdit* box : {FHelpId, FDescription, FHeaderText, FFooterText})
    connect(box, &QLineEdit::editingFinished, this, [this, box] { CommitText(box); });
  connect(FHelpContext, &QSpinBox::valueChanged, this, [this](int aValue) {
    // ShowTopic's setValue also ends up here and must not be stored as an edit.
    if (FFilling) return;
    try {
      FFields.SetHelpContext(QString::number(aValue));
      // Showing the stored number may change the value again; the blocker keeps that from
      // re-entering this handler.
      const QSignalBlocker blocker(FHelpContext);
      FHelpContext->setValue(FFields.Values().HelpContext);
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinMain.edBarHelpContextChange"));
    }
  });
  // Comes last because it touches the boxes, the menu buttons and the gallery, which must all
  // exist by now.
  ShowTopic();
}

TVlxTopicRibbonFields::~TVlxTopicRibbonFields() = default;

// Besides building the button, it registers it in FTopicControls, so it is disabled without a
// topic. The menu's object name is derived: barBtnTopicKind gives barBtnTopicKindMenu.
QToolButton* TVlxTopicRibbonFields::MenuButton(const QString& aName, const QString& aCaption, QMenu* aMenu) {
  auto* button = new QToolButton(this);
  button->setObjectName(aName);
  button->setText(aCaption);
  button->setAccessibleName(aCaption);
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMenu(aMenu);
  aMenu->setObjectName(aName + QStringLiteral("Menu"));
  FTopicControls.append(button);
  return button;
}

// Mirrors a shared action as a menu entry. The sync function copies the action's state now, on the
// subscription's calls and after each click. An action missing from the list gives no entry.
void TVlxTopicRibbonFields::AddActionEntry(QMenu* aMenu, const char* anActionName) {
  app::TVlxAction* action = FActions.Find(QLatin1String(anActionName));
  if (!action) return;
  QAction* entry = aMenu->addAction(QString());
  // Replaces the four-letter prefix: actnTopicNormal becomes barBtnTopicNormal.
  entry->setObjectName(QStringLiteral("barBtn") + action->Name().mid(4));
  auto sync = [entry, action] {
    entry->setText(action->Caption());
    // An action outside a group is checkable only while it is checked, so a plain command shows no
    // empty check box. This precedes setChecked because a tick shows only on a checkable entry.
    entry->setCheckable(action->GroupIndex() != 0 || action->Checked());
    entry->setChecked(action->Checked());
    entry->setEnabled(action->Enabled());
    entry->setVisible(action->Visible());
  };
  sync();
  // The callback holds raw pointers to the entry and the action, so both must live as long as the
  // subscription is active.
  FSubscriptions.push_back(action->Subscribe(sync));
  connect(entry, &QAction::triggered, this, [this, action, sync] {
    RunAction(*action);
    try {
      ShowTopic();
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinMain.") + action->Name());
    }
    sync();  // a checkable entry toggled itself: show the action's state again
  });
}

// A set Runner takes over the whole run; otherwise the action is executed here and a failure is
// reported under its name.
void TVlxTopicRibbonFields::RunAction(app::TVlxAction& anAction) {
  if (Runner) {
    Runner(anAction);
    return;
  }
  try {
    anAction.Execute();
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinMain.") + anAction.Name());
  }
}

void TVlxTopicRibbonFields::CommitText(QLineEdit* aBox) {
  // editingFinished comes on Return and again when the box loses focus. The modified flag lets
  // only the first one store, and focus passing through an unedited box stores nothing.
  if (FFilling || !aBox->isModified()) return;
  // Cleared before storing, so another editingFinished arriving during the store or the failure
  // report is ignored.
  aBox->setModified(false);
  try {
    const QString text = aBox->text();
    if (aBox == FHeaderText) {
      // The header and footer setters return the text to show; the other two fields are read back
      // from Values().
      aBox->setText(FFields.SetHeaderText(text));
    } else if (aBox == FFooterText) {
      aBox->setText(FFields.SetFooterText(text));
    } else if (aBox == FHelpId) {
      FFields.SetHelpId(text);
      aBox->setText(FFields.Values().HelpId);
    } else {
      FFields.SetDescription(text);
      aBox->setText(FFields.Values().Description);
    }
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinMain.") + aBox->objectName() + QStringLiteral("Change"));
  }
}

// Disabling a focused box can make it emit editingFinished, and setting the spin box emits
// valueChanged; FFilling makes both handlers return.
void TVlxTopicRibbonFields::ShowTopic() {
  const app::TVlxTopicFieldValues values = FFields.Values();
  const bool hasTopic = !FFields.CurrentTopic().isEmpty();
  FFilling = true;
  // Clears the flag on leaving the scope, also by an exception; a flag left set would silence
  // later edits.
  struct TEnd {
    bool& Filling;
    ~TEnd() { Filling = false; }
  } end{FFilling};
  FDescription->setText(values.Description);
  FHelpId->setText(values.HelpId);
  FHelpContext->setValue(values.HelpContext);
  FHeaderText->setText(values.HeaderText);
  FFooterText->setText(values.FooterText);
  for (QWidget* control : FTopicControls) control->setEnabled(hasTopic);
  // Comes after the loop and needs more than a topic: the text boxes are usable only when the
  // header or footer kind allows a text.
  FHeaderText->setEnabled(hasTopic && values.HeaderTextEnabled());
  FFooterText->setEnabled(hasTopic && values.FooterTextEnabled());
  Tick(FActions, KindActions, values.Kind);
  Tick(FActions, HeaderActions, values.HeaderKind);
  Tick(FActions, FooterActions, values.FooterKind);
  Tick(FActions, VisibilityActions, values.Visibility);
  // Gallery items are numbered from 0, so -1 matches none and leaves nothing selected.
  FGalleryIcon = hasTopic ? values.IconIndex : -1;
  const QSignalBlocker blocker(FGallery);
  FGallery->clearSelection();
  for (int i = 0; i < FGallery->count(); ++i)
    if (FGallery->item(i)->data(Qt::UserRole).toInt() == FGalleryIcon) {
      FGallery->item(i)->setSelected(true);
      FGallery->setCurrentItem(FGallery->item(i));
    }
}

void TVlxTopicRibbonFields::InitIconGallery(int aTopicIconCount, const std::function<QIcon(int)>& anImages) {
  const QSignalBlocker blocker(FGallery);
  FGallery->clear();
  for (int n = 0; n < app::TVlxTopicFields::IconGalleryCount(aTopicIconCount); ++n) {
    auto* item = new QListWidgetItem(anImages ? anImages(n) : QIcon(), QString(), FGallery);
    // The item's number is the icon index that the click handler stores and ShowTopic searches
    // for.
    item->setData(Qt::UserRole, n);
    item->setToolTip(QString::number(n));
  }
  // Clearing the list dropped the selection, so it is restored here. The nested blocker in
  // ShowTopic puts back the blocked state it found, so signals stay blocked until this method
  // ends.
  ShowTopic();
}

void TVlxTopicRibbonFields::FillStatusMenu() {
  // Loops over a copy, since removing entries changes the menu's own list. The manage entry and
  // its separator lack the property and stay.
  const QList<QAction*> entries = FStatusMenu->actions();
  for (QAction* entry : entries)
    if (entry->property(TagProperty).isValid()) {
      FStatusMenu->removeAction(entry);
      // removeAction only detaches the entry; without the delete, old entries would pile up as
      // children of the menu at each opening.
      delete entry;
    }
  for (const app::TVlxStatusMenuItem& item : FFields.StatusMenu()) {
    QAction* entry = FStatusMenu->addAction(StatusImage ? StatusImage(item.ImageIndex) : QIcon(), item.Caption);
    entry->setProperty(TagProperty, item.Id);
    entry->setToolTip(item.Id);
    entry->setCheckable(true);
    entry->setChecked(item.Down);
    entry->setActionGroup(FStatusGroup);
    // The id is captured by value because the loop's item is gone when the entry is clicked. The
    // ticks need no refresh here, as the next opening rebuilds the entries.
    connect(entry, &QAction::triggered, this, [this, id = item.Id] {
      try {
        FFields.ChooseStatus(id);
      } catch (...) {
        HandleUiFailure(QStringLiteral("TwinMain.barBtnTopicStatusClick"));
      }
    });
  }
}

void TVlxTopicRibbonFields::FillTagsMenu() {
  const QList<QAction*> entries = FTagsMenu->actions();
  for (QAction* entry : entries)
    if (entry->property(TagProperty).isValid()) {
      FTagsMenu->removeAction(entry);
      delete entry;
    }
  const app::TVlxTagsMenu menu = FFields.TagsMenu();
  auto addTag = [this](const app::TVlxTagMenuItem& anItem) {
    QAction* entry = FTagsMenu->addAction(anItem.Tag);
    entry->setProperty(TagProperty, anItem.Tag);
    // Lets several tags be switched in one opening of the menu.
    entry->setProperty(StaysOpenProperty, true);
    entry->setCheckable(true);
    entry->setChecked(anItem.Down);
    connect(entry, &QAction::triggered, this, [this, tag = anItem.Tag] {
      try {
        FFields.ToggleTag(tag);
      } catch (...) {
        HandleUiFailure(QStringLiteral("TwinMain.TagButtonClick"));
      }
      // Runs after a failure too: the click has already flipped the entry's tick, and this sets it
      // back to what the topic really has.
      CheckTags();
    });
  };
  for (const app::TVlxTagMenuItem& item : menu.SystemTags) addTag(item);
  QAction* section = FTagsMenu->addSection(QStringLiteral("Custom tags"));
  // Set only so that the next refill finds and deletes the section; CheckTags skips it, as it is
  // not marked as staying open.
  section->setProperty(TagProperty, QString());
  for (const app::TVlxTagMenuItem& item : menu.CustomTags) addTag(item);
  CheckTags();
}

// "All Builds" is ticked exactly when the current tag list is empty, and a tag entry when HasTag
// confirms it. setChecked does not emit triggered, so no command runs from here.
void TVlxTopicRibbonFields::CheckTags() {
  for (QAction* entry : FTagsMenu->actions()) {
    if (entry->objectName() == QLatin1String("barBtnIncludeAllBuilds")) entry->setChecked(FFields.CurrentTags().isEmpty());
    else if (entry->property(StaysOpenProperty).toBool()) entry->setChecked(FFields.HasTag(entry->property(TagProperty).toString()));
  }
}

}  // namespace vlx::ui
