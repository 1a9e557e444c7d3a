/*
 * Builds and runs a ribbon of action buttons: tabs hold pages, pages hold groups, and groups hold
 * buttons that mirror their action and run it on a click. A tab change switches the shown page,
 * while the checked state of the File button alone decides whether the backstage covers that page.
 * Where a page is too narrow, its groups collapse from the right into single drop-down buttons.
 * Buttons copy the runner and get their icon when they are made, so both providers must be set
 * before the first button is added. BuildRibbon puts the whole together in that order and skips
 * the names that have no action.
 */
#include "ui/ribbon/ribbon.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "ui/editor/editor_command_dialogs.h"

namespace vlx::ui {

namespace {

// The fallback wherever no runner was given. A std::exception from the command is logged under the
// action's name and stops here, so it doesn't travel on through Qt's signal delivery; an exception
// of another type still passes.
void RunLogged(app::TVlxAction& anAction) {
  try {
    anAction.Execute();
  } catch (const std::exception& e) {
    qWarning("%s: %s", qUtf8Printable(anAction.Name()), qUtf8Printable(rtl::ExceptionMessage(e)));
  }
}

}  // namespace

// The first Sync may call setVisible(true), so aParent matters: without one the button would open
// as a window of its own. The runner is copied into the click handler; a runner set on the ribbon
// later doesn't reach this button.
TVlxActionButton::TVlxActionButton(app::TVlxAction& anAction, bool isLarge, const TVlxActionIconProvider& anIcons,
                                   const TVlxActionRunner& aRunner, QWidget* aParent)
    : QToolButton(aParent), FAction(anAction) {
  // Only a leading "actn" is cut: "actnSave" gives "barBtnSave", while "zvActionFontBold" gives
  // "barBtnzvActionFontBold".
  setObjectName(QStringLiteral("barBtn") + anAction.Name().mid(anAction.Name().startsWith(QStringLiteral("actn")) ? 4 : 0));
  setAutoRaise(true);
  // The provider is asked only for an image index of 0 or more. No provider, a negative index or a
  // null icon all end in a text-only button.
  const QIcon icon = anIcons && anAction.ImageIndex() >= 0 ? anIcons(anAction.ImageIndex(), isLarge) : QIcon();
  if (!icon.isNull()) {
    setIcon(icon);
    setIconSize(isLarge ? QSize(32, 32) : QSize(16, 16));
    setToolButtonStyle(isLarge ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
  } else {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  const TVlxActionRunner runner = aRunner ? aRunner : TVlxActionRunner(RunLogged);
  connect(this, &QToolButton::clicked, this, [this, runner] {
    runner(FAction);
    Sync();  // a checkable button toggled itself: show the action's state again
  });
  // Later changes of the action arrive through the subscription; the direct call after it shows
  // the state the action has now.
  FSubscription = anAction.Subscribe([this] { Sync(); });
  Sync();
}

// Copies the action's whole state onto the button, so it can be called at any time and as often as
// needed. It can't start the command: setChecked emits toggled, and the runner hangs on clicked.
void TVlxActionButton::Sync() {
  const QString caption = app::PlainCaption(FAction.Caption());
  setText(FAction.Caption());
  setAccessibleName(caption);
  const QString shortcut = FAction.ShortCut().ShortCutText();
  // A caption "Save" with the shortcut text "Ctrl+S" gives "Save (Ctrl+S)"; without a shortcut the
  // caption stands alone.
  setToolTip(shortcut.isEmpty() ? caption : caption + QStringLiteral(" (") + shortcut + u')');
  setEnabled(FAction.Enabled());
  // Must come before setChecked, which Qt ignores on a button that isn't checkable. An action with
  // group index 0 is checkable only while it is checked, so it turns back into a plain push button
  // once the check goes.
  setCheckable(FAction.GroupIndex() != 0 || FAction.Checked());
  setChecked(FAction.Checked());
  // Both conditions must hold: a link shown on the bar stays out of sight while its action is
  // invisible, and the other way round.
  setVisible(FAction.Visible() && FLinkVisible);
}

// Changes only the link's half of the visibility and leaves the action alone; Sync combines the
// two.
void TVlxActionButton::SetLinkVisible(bool isVisible) {
  FLinkVisible = isVisible;
  Sync();
}

// Stacks the collapsed button, the row of controls and the caption. SetCollapsed shows either the
// button or the row, never both. The group starts hidden and appears with its first button or
// widget, so an empty group takes no room on the page.
TVlxRibbonGroup::TVlxRibbonGroup(const QString& aName, const QString& aCaption, QWidget* aParent)
    : QFrame(aParent), FCaption(aCaption) {
  setObjectName(aName);
  setAccessibleName(aCaption);
  setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 2, 4, 2);
  column->setSpacing(0);
  FCollapsed = new QToolButton(this);
  FCollapsed->setText(aCaption);
  FCollapsed->setAccessibleName(aCaption);
  FCollapsed->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  FCollapsed->setIconSize(QSize(32, 32));
  FCollapsed->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(FCollapsed);
  // The menu shows the buttons as they are when it opens and runs them as their clicks do.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // Filled anew at each opening, because captions, icons and enabled states may have changed
    // since the last one. Each entry clicks the real button, even though that stands in the hidden
    // row, so the same runner and the same Sync apply.
    menu->clear();
    for (TVlxActionButton* button : Buttons()) {
      // isHidden tells whether the button itself was hidden. isVisible would be false for every
      // button here, since the row around them is hidden while the group is collapsed.
      if (button->isHidden()) continue;
      QAction* item = menu->addAction(button->icon(), button->text());
      item->setEnabled(button->isEnabled());
      connect(item, &QAction::triggered, button, [button] { button->click(); });
    }
  });
  FCollapsed->setMenu(menu);
  FCollapsed->setVisible(false);
  // A group with controls of its own shows its whole row under the button instead.
  connect(FCollapsed, &QToolButton::clicked, this, [this] {
    // Groups made of action buttons alone use the menu instead.
    if (!FHasWidgets) return;
    // The Popup flag turns the row into a window while it stays a child of the group, so Buttons
    // still finds its contents. Changing the flags hides a widget, hence the show after the move
    // to the lower left corner of the button.
    FRow->setWindowFlags(Qt::Popup);
    FRow->move(FCollapsed->mapToGlobal(QPoint(0, FCollapsed->height())));
    FRow->show();
  });
  column->addWidget(FCollapsed, 1, Qt::AlignTop | Qt::AlignHCenter);
  FRow = new QWidget(this);
  auto* row = new QHBoxLayout(FRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  column->addWidget(FRow, 1);
  auto* label = new QLabel(aCaption, this);
  label->setAlignment(Qt::AlignCenter);
  label->setForegroundRole(QPalette::PlaceholderText);
  FCaptionLabel = label;
  column->addWidget(label);
  setVisible(false);
}

// Does nothing when the state already fits, so FitGroups can call it for each group on every
// resize.
void TVlxRibbonGroup::SetCollapsed(bool isCollapsed) {
  if (isCollapsed == IsCollapsed()) return;
  if (isCollapsed) {
    const QList<TVlxActionButton*> buttons = Buttons();
    // The button takes the icon of the group's first action button at this moment; FIcon serves
    // only groups without action buttons.
    FCollapsed->setIcon(buttons.isEmpty() ? FIcon : buttons.front()->icon());
  }
  // A row that was opened as a popup is still a window and has to become a plain child again
  // before it returns to the group. This comes before setVisible, because changing the flags hides
  // the widget.
  if (!isCollapsed && FRow->isWindow()) FRow->setWindowFlags(Qt::Widget);
  FRow->setVisible(!isCollapsed);
  FCollapsed->setVisible(isCollapsed);
}

// Reads the button's own hidden flag, not its visibility on screen, so the answer also holds while
// the page or the whole window isn't shown.
bool TVlxRibbonGroup::IsCollapsed() const { return !FCollapsed->isHidden(); }

// The width the group would take with its row shown, whatever its state now; FitGroups needs this
// figure for collapsed groups too. The caption may be wider than the row, so the larger of the two
// counts.
int TVlxRibbonGroup::ExpandedWidth() const {
  const QMargins margins = layout()->contentsMargins();
  return std::max(FRow->sizeHint().width(), FCaptionLabel->sizeHint().width()) + margins.left() +
         margins.right() + 2 * frameWidth();
}

// Same sum as ExpandedWidth with the drop-down button in place of the row. The caption stays
// visible in both states, so a long one limits what collapsing can save.
int TVlxRibbonGroup::CollapsedWidth() const {
  const QMargins margins = layout()->contentsMargins();
  return std::max(FCollapsed->sizeHint().width(), FCaptionLabel->sizeHint().width()) + margins.left() +
         margins.right() + 2 * frameWidth();
}

namespace {
// A tab's page: where its groups do not fit, they collapse from the right.
class TRibbonPage : public QWidget {
 public:
  using QWidget::QWidget;
  // A minimum width of 0 lets the window shrink below the width of the groups. With the layout's
  // own minimum the page would never become too narrow, and FitGroups would have nothing to
  // collapse.
  QSize minimumSizeHint() const override { return QSize(0, QWidget::minimumSizeHint().height()); }

  // Decides anew for each shown group, so the same pass collapses groups when the page shrinks and
  // opens them when it grows. If even the collapsed groups don't fit, they all stay collapsed.
  void FitGroups() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    std::vector<TVlxRibbonGroup*> groups;
    for (int i = 0; i < row->count(); ++i)
      if (auto* group = dynamic_cast<TVlxRibbonGroup*>(row->itemAt(i)->widget()); group && !group->isHidden())
        groups.push_back(group);
    const QMargins margins = row->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    int needed = 0;
    for (TVlxRibbonGroup* group : groups) needed += group->ExpandedWidth() + row->spacing();
    // With room for 500 and three groups of 200 expanded, 60 collapsed and a spacing of 2, needed
    // starts at 606. The rightmost group collapses and brings it to 606 - 140 = 466, which fits,
    // so the other two stay expanded.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
      const bool collapse = needed > room;
      if (collapse) needed -= (*it)->ExpandedWidth() - (*it)->CollapsedWidth();
      (*it)->SetCollapsed(collapse);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* anEvent) override {
    QWidget::resizeEvent(anEvent);
    FitGroups();
  }
  // The page also measures itself when shown, since groups and buttons may have been added while
  // it was hidden without any resize.
  void showEvent(QShowEvent* anEvent) override {
    QWidget::showEvent(anEvent);
    FitGroups();
  }
};
}  // namespace

// Large buttons stand directly in the row, small ones in column widgets inside it; Buttons depends
// on exactly these two levels. Seven small buttons in a row make columns of 3, 3 and 1.
void TVlxRibbonGroup::AddButton(TVlxActionButton* aButton, bool isLarge) {
  auto* row = static_cast<QHBoxLayout*>(FRow->layout());
  if (isLarge) {
    // Ends the open column, so a small button added after a large one starts a new column to its
    // right instead of filling one on its left.
    FColumn = nullptr;
    aButton->setParent(FRow);
    row->addWidget(aButton, 0, Qt::AlignTop);
  } else {
    // Small buttons stand three to a column.
    if (!FColumn || FColumn->layout()->count() == 3) {
      FColumn = new QWidget(FRow);
      auto* column = new QVBoxLayout(FColumn);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      row->addWidget(FColumn, 0, Qt::AlignTop);
    }
    aButton->setParent(FColumn);
    aButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FColumn->layout()->addWidget(aButton);
  }
  setVisible(true);
}

// Adds a control that isn't an action button. Such a control can't be shown as a menu entry, so
// from the first one on the collapsed group opens its whole row as a popup.
void TVlxRibbonGroup::AddWidget(QWidget* aWidget) {
  FColumn = nullptr;
  if (!FHasWidgets) {
    FHasWidgets = true;
    // With a menu in InstantPopup mode a press would open the menu and the clicked handler, which
    // shows the row, would not run. Both settings go, once for the group.
    FCollapsed->setMenu(nullptr);
    FCollapsed->setPopupMode(QToolButton::DelayedPopup);
  }
  aWidget->setParent(FRow);
  static_cast<QHBoxLayout*>(FRow->layout())->addWidget(aWidget, 0, Qt::AlignTop);
  setVisible(true);
}

// Collects the buttons in the order they were added, looking at the row's children and one level
// below them for the columns. Buttons hidden at the moment are included; callers that care test
// isHidden.
QList<TVlxActionButton*> TVlxRibbonGroup::Buttons() const {
  QList<TVlxActionButton*> result;
  for (QObject* child : FRow->children()) {
    if (auto* button = dynamic_cast<TVlxActionButton*>(child)) result.append(button);
    else
      for (QObject* inColumn : child->children())
        if (auto* button = dynamic_cast<TVlxActionButton*>(inColumn)) result.append(button);
  }
  return result;
}

struct TVlxRibbon::TPrivate {
  // A tab's index in Tabs is also its index in TabBar, and the code uses one for the other
  // throughout. Context is empty for a tab that doesn't depend on a context.
  struct TTab {
    QString Caption;
    QString Context;
    QWidget* Page = nullptr;
  };
  TVlxActionIconProvider Icons;
  TVlxActionRunner Runner;
  std::vector<TTab> Tabs;
  // Whether each context is shown. Looking up a name that isn't there yet adds it as false, so a
  // contextual tab starts hidden unless SetContextVisible(true) came first.
  std::map<QString, bool> Contexts;
  QWidget* QuickAccess = nullptr;
  // The links on the bar, in order, hidden ones included; this list, not the buttons, is what gets
  // saved.
  std::vector<app::TVlxBarItemLink> QuickAccessLinks;
  QToolButton* FileButton = nullptr;
  QTabBar* TabBar = nullptr;
  QLineEdit* Search = nullptr;
  QStringListModel* SearchCaptions = nullptr;
  QStackedWidget* Pages = nullptr;
  // A page of the Pages stack without a tab of its own; only the File button's state brings it up.
  QWidget* Backstage = nullptr;
  QWidget* BackstageButtons = nullptr;
  // Null until the first AddBackstagePage, as long as the backstage holds commands only.
  QStackedWidget* BackstagePages = nullptr;
  std::vector<QPushButton*> BackstagePageButtons;
  std::function<void()> BackstageOpening;
  // The page of the current tab, kept up to date while the backstage covers it; closing the
  // backstage returns to it.
  QWidget* LastPage = nullptr;

  // Compares captions exactly and gives -1 for an unknown one; callers must test this before they
  // index Tabs.
  int TabIndex(const QString& aCaption) const {
    for (std::size_t i = 0; i < Tabs.size(); ++i)
      if (Tabs[i].Caption == aCaption) return int(i);
    return -1;
  }
};

TVlxRibbon::TVlxRibbon(app::TVlxActionList& anActions, QWidget* aParent)
    : QWidget(aParent), d(std::make_unique<TPrivate>()), FActions(anActions) {
  setObjectName(QStringLiteral("barRibbon"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  d->QuickAccess = new QWidget(this);
  d->QuickAccess->setObjectName(QuickAccessBarName());
  d->QuickAccess->setAccessibleName(QStringLiteral("Quick Access Toolbar"));
  auto* quickRow = new QHBoxLayout(d->QuickAccess);
  quickRow->setContentsMargins(2, 2, 2, 2);
  quickRow->setSpacing(1);
  // The stretch stays the last item of the row, and buttons are inserted at count() - 1, just
  // before it, which keeps them packed to the left. The tab pages and the column of backstage
  // buttons work the same way.
  quickRow->addStretch(1);
  column->addWidget(d->QuickAccess);

  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(0, 0, 4, 0);
  d->FileButton = new QToolButton(this);
  d->FileButton->setText(QStringLiteral("File"));
  d->FileButton->setAccessibleName(QStringLiteral("File"));
  d->FileButton->setCheckable(true);
  // Listens to toggled rather than clicked, because SetBackstageOpen changes the check from code
  // and relies on being called back through this signal.
  connect(d->FileButton, &QToolButton::toggled, this, [this](bool isOpen) { SetBackstageOpen(isOpen); });
  tabRow->addWidget(d->FileButton);
  d->TabBar = new QTabBar(this);
  d->TabBar->setDrawBase(false);
  d->TabBar->setExpanding(false);
  // No scroll buttons, no shortened captions and a size policy that takes the hint as the minimum:
  // together they give the bar the full width of its visible tabs.
  d->TabBar->setUsesScrollButtons(false);
  d->TabBar->setElideMode(Qt::ElideNone);
  d->TabBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  connect(d->TabBar, &QTabBar::currentChanged, this, [this](int anIndex) {
    // The index is -1 when the bar has no current tab.
    if (anIndex < 0 || anIndex >= int(d->Tabs.size())) return;
    d->LastPage = d->Tabs[std::size_t(anIndex)].Page;
    // While the backstage is open only LastPage changes, so choosing a tab from code doesn't close
    // the backstage.
    if (!IsBackstageOpen()) d->Pages->setCurrentWidget(d->LastPage);
  });
  // A click on the tab that is already current emits no currentChanged, so this signal is what
  // closes the backstage in that case.
  connect(d->TabBar, &QTabBar::tabBarClicked, this, [this](int) { SetBackstageOpen(false); });
  tabRow->addWidget(d->TabBar);
  tabRow->addStretch(1);
  d->Search = new QLineEdit(this);
  d->Search->setObjectName(QStringLiteral("barEditSearchBox"));
  d->Search->setPlaceholderText(QStringLiteral("Type a command to execute..."));
  d->Search->setAccessibleName(QStringLiteral("Type a command to execute..."));
  d->Search->setClearButtonEnabled(true);
  d->Search->setMinimumWidth(220);
  d->SearchCaptions = new QStringListModel(this);
  // Matches anywhere in the caption and ignores case, so typing "pdf" offers each caption that
  // contains "PDF".
  auto* completer = new QCompleter(d->SearchCaptions, d->Search);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  d->Search->setCompleter(completer);
  // The captions offered are those of the actions enabled when the user starts typing.
  connect(d->Search, &QLineEdit::textEdited, this, [this] {
    QStringList captions;
    for (const auto& action : FActions.Actions()) {
      // Brings the action's state up to date before Visible and Enabled are read.
      action->Update();
      if (action->Visible() && action->Enabled() && !action->Caption().isEmpty())
        captions.append(app::PlainCaption(action->Caption()));
    }
    captions.removeDuplicates();
    // Setting the list resets the model under the completer, so it's done only when the captions
    // differ.
    if (captions != d->SearchCaptions->stringList()) d->SearchCaptions->setStringList(captions);
  });
  connect(d->Search, &QLineEdit::returnPressed, this, [this] {
    // Return in the completer's list first puts the chosen caption into the box.
    if (d->Search->completer()->popup()->isVisible()) d->Search->completer()->popup()->hide();
    RunCommandSearch();
  });
  tabRow->addWidget(d->Search);
  column->addLayout(tabRow);

  d->Pages = new QStackedWidget(this);
  d->Backstage = new QWidget(d->Pages);
  d->Backstage->setObjectName(QStringLiteral("barBackstageView"));
  d->Backstage->setAccessibleName(QStringLiteral("File"));
  auto* backColumn = new QHBoxLayout(d->Backstage);
  d->BackstageButtons = new QWidget(d->Backstage);
  d->BackstageButtons->setBackgroundRole(QPalette::Base);
  d->BackstageButtons->setAutoFillBackground(true);
  d->BackstageButtons->setMinimumWidth(180);
  auto* buttons = new QVBoxLayout(d->BackstageButtons);
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addStretch(1);
  backColumn->addWidget(d->BackstageButtons);
  backColumn->addStretch(1);
  // Added before the tab pages, the backstage is the stack's current page until the first AddTab
  // replaces it.
  d->Pages->addWidget(d->Backstage);
  // The stack asks for the room of its tallest page: only the shown one may count.
  connect(d->Pages, &QStackedWidget::currentChanged, this, [this](int aCurrent) {
    for (int i = 0; i < d->Pages->count(); ++i)
      d->Pages->widget(i)->setSizePolicy(i == aCurrent ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         i == aCurrent ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The size policies just changed alter the stack's size hint; this makes the surrounding
    // layout ask for it again.
    d->Pages->updateGeometry();
  });
  column->addWidget(d->Pages);
}

TVlxRibbon::~TVlxRibbon() = default;

// Call this and SetActionRunner before adding buttons: each button reads the icon provider and the
// runner once, when it's made.
void TVlxRibbon::SetIconProvider(TVlxActionIconProvider anIcons) { d->Icons = std::move(anIcons); }
void TVlxRibbon::SetActionRunner(TVlxActionRunner aRunner) { d->Runner = std::move(aRunner); }

// Adding a caption a second time does nothing. A tab with a context gets that context as its
// tooltip and is shown only while the context is.
void TVlxRibbon::AddTab(const QString& aCaption, const QString& aContext) {
  if (d->TabIndex(aCaption) >= 0) return;
  auto* page = new TRibbonPage(d->Pages);
  page->setAccessibleName(aCaption);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  row->addStretch(1);
  d->Pages->addWidget(page);
  // Must come before addTab: the first tab becomes current inside that call, and the
  // currentChanged handler then looks up its page in Tabs.
  d->Tabs.push_back({aCaption, aContext, page});
  const int index = d->TabBar->addTab(aCaption);
  d->TabBar->setTabToolTip(index, aContext);
  if (!aContext.isEmpty()) d->TabBar->setTabVisible(index, d->Contexts[aContext]);
  // Makes sure LastPage is set once a tab exists; without it, closing the backstage would have no
  // page to go back to.
  if (index == 0 || !d->LastPage) {
    d->LastPage = page;
    if (!IsBackstageOpen()) d->Pages->setCurrentWidget(page);
  }
}

// The tab must exist and the name must be new across all tabs, since FindGroup returns the first
// match. The group lands to the right of the earlier ones and stays hidden until it gets a
// control.
TVlxRibbonGroup& TVlxRibbon::AddGroup(const QString& aTabCaption, const QString& aName, const QString& aCaption) {
  const int index = d->TabIndex(aTabCaption);
  VLX_ASSERT(index >= 0 && !FindGroup(aName));
  QWidget* page = d->Tabs[std::size_t(index)].Page;
  auto* group = new TVlxRibbonGroup(aName, aCaption, page);
  auto* row = static_cast<QHBoxLayout*>(page->layout());
  row->insertWidget(row->count() - 1, group);
  return *group;
}

// Searches only the direct children of each page, which is where AddGroup puts the groups; nullptr
// when no page has the name.
TVlxRibbonGroup* TVlxRibbon::FindGroup(const QString& aName) const {
  for (const auto& tab : d->Tabs)
    if (auto* group = tab.Page->findChild<TVlxRibbonGroup*>(aName, Qt::FindDirectChildrenOnly)) return group;
  return nullptr;
}

// Returns false and adds nothing when the group or the action is unknown, which lets BuildRibbon
// list names whose actions may not be registered.
bool TVlxRibbon::AddButton(const QString& aGroupName, const QString& anActionName, bool isLarge) {
  TVlxRibbonGroup* group = FindGroup(aGroupName);
  app::TVlxAction* action = FActions.Find(anActionName);
  if (!group || !action) return false;
  auto* button = new TVlxActionButton(*action, isLarge, d->Icons, d->Runner, group);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu's handler keeps the action's name by value, as the string reference passed in may be
  // gone when the menu opens.
  connect(button, &QWidget::customContextMenuRequested, this, [this, button, name = anActionName](const QPoint& aPos) {
    QMenu menu;
    menu.addAction(QStringLiteral("Add to Quick Access Toolbar"), this, [this, name] { AddToQuickAccess(name); });
    menu.exec(button->mapToGlobal(aPos));
  });
  group->AddButton(button, isLarge);
  return true;
}

// Several tabs may share a context and switch together. The state is stored as well, so a tab
// added later for this context starts out right.
void TVlxRibbon::SetContextVisible(const QString& aContext, bool isVisible) {
  d->Contexts[aContext] = isVisible;
  for (std::size_t i = 0; i < d->Tabs.size(); ++i)
    if (d->Tabs[i].Context == aContext) d->TabBar->setTabVisible(int(i), isVisible);
  d->TabBar->updateGeometry();  // the bar's width follows the tabs shown
}

QStringList TVlxRibbon::VisibleTabs() const {
  QStringList result;
  for (std::size_t i = 0; i < d->Tabs.size(); ++i)
    if (d->TabBar->isTabVisible(int(i))) result.append(d->Tabs[i].Caption);
  return result;
}

QString TVlxRibbon::CurrentTab() const {
  const int index = d->TabBar->currentIndex();
  return index >= 0 ? d->Tabs[std::size_t(index)].Caption : QString();
}

// Ignores an unknown caption and a tab hidden with its context, and leaves an open backstage open.
void TVlxRibbon::SetCurrentTab(const QString& aCaption) {
  const int index = d->TabIndex(aCaption);
  if (index >= 0 && d->TabBar->isTabVisible(index)) d->TabBar->setCurrentIndex(index);
}

// The button runs through a wrapper around the runner known at this moment. Returns false when the
// action doesn't exist.
bool TVlxRibbon::AddBackstageButton(const QString& anActionName) {
  app::TVlxAction* action = FActions.Find(anActionName);
  if (!action) return false;
  const TVlxActionRunner runner = d->Runner ? d->Runner : TVlxActionRunner(RunLogged);
  // A command of the backstage closes it first: what it opens is then seen over the pages.
  auto* button = new TVlxActionButton(*action, false, d->Icons,
                                      [this, runner](app::TVlxAction& anAction) {
                                        SetBackstageOpen(false);
                                        runner(anAction);
                                      },
                                      d->BackstageButtons);
  button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* buttons = static_cast<QVBoxLayout*>(d->BackstageButtons->layout());
  buttons->insertWidget(buttons->count() - 1, button);
  return true;
}

// The File button's check is the only record of the state. A call that changes it sets the check
// and returns; the toggled signal calls again with the same value, and that second call switches
// the page. Calling with the state already in force repeats the second part, including the opening
// handler.
void TVlxRibbon::SetBackstageOpen(bool isOpen) {
  if (d->FileButton->isChecked() != isOpen) {
    d->FileButton->setChecked(isOpen);  // comes back here through toggled
    return;
  }
  if (isOpen) {
    // The handler runs before any page is shown, so it can still prepare their contents. The click
    // after it makes every opening start on the first page.
    if (d->BackstageOpening) d->BackstageOpening();
    if (d->BackstagePages && !d->BackstagePageButtons.empty()) d->BackstagePageButtons.front()->click();
    d->Pages->setCurrentWidget(d->Backstage);
  } else if (d->LastPage) {
    d->Pages->setCurrentWidget(d->LastPage);
  }
}

// Puts the page into a stack beside the command buttons and adds a button that selects it. The
// stack becomes the page's parent and with that its owner.
void TVlxRibbon::AddBackstagePage(const QString& aCaption, QWidget* aPage) {
  auto* column = static_cast<QHBoxLayout*>(d->Backstage->layout());
  if (!d->BackstagePages) {
    // The pages take the room the stretch beside the buttons had.
    delete column->takeAt(column->count() - 1);
    d->BackstagePages = new QStackedWidget(d->Backstage);
    d->BackstagePages->setObjectName(QStringLiteral("barBackstagePages"));
    column->addWidget(d->BackstagePages, 1);
  }
  aPage->setParent(d->BackstagePages);
  aPage->setAccessibleName(aCaption);
  d->BackstagePages->addWidget(aPage);
  // Captions start where the commands' pictures do.
  auto* button = new QPushButton(aCaption, d->BackstageButtons);
  button->setAccessibleName(aCaption);
  button->setCheckable(true);
  button->setAutoExclusive(true);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 6px; }"));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, this, [this, button, aPage] {
    // Keeps the button of the shown page checked; the automatic exclusion then clears the check of
    // the one before.
    button->setChecked(true);
    d->BackstagePages->setCurrentWidget(aPage);
  });
  d->BackstagePageButtons.push_back(button);
  auto* buttons = static_cast<QVBoxLayout*>(d->BackstageButtons->layout());
  // Starts at the trailing stretch and moves up to the Options command if there is one, so page
  // buttons stand above it. With ten commands of which Options is at index 9, the first page
  // button goes to 9 and pushes Options to 10; the next goes to 10, so pages keep their order.
  int at = buttons->count() - 1;
  for (int i = 0; i < buttons->count(); ++i)
    if (auto* b = dynamic_cast<TVlxActionButton*>(buttons->itemAt(i)->widget()))
      if (b->Action().Name() == QStringLiteral("actnOptions")) at = std::min(at, i);
  buttons->insertWidget(at, button);
}

QWidget* TVlxRibbon::BackstagePage() const { return d->BackstagePages ? d->BackstagePages->currentWidget() : nullptr; }

void TVlxRibbon::SetBackstageOpening(std::function<void()> aHandler) { d->BackstageOpening = std::move(aHandler); }

bool TVlxRibbon::IsBackstageOpen() const { return d->FileButton->isChecked(); }

// Rebuilds the bar from scratch. Links without a matching action are dropped from the stored list
// too, so a later save won't write them. Don't pass the ribbon's own list: it's cleared before
// aLinks is read.
void TVlxRibbon::SetQuickAccessLinks(const std::vector<app::TVlxBarItemLink>& aLinks) {
  auto* row = static_cast<QHBoxLayout*>(d->QuickAccess->layout());
  // The buttons are deleted at once, so this must not run while one of them is still handling an
  // event or showing its menu; RemoveFromQuickAccess queues its call for that reason.
  qDeleteAll(d->QuickAccess->findChildren<TVlxActionButton*>(QString(), Qt::FindDirectChildrenOnly));
  d->QuickAccessLinks.clear();
  for (const app::TVlxBarItemLink& link : aLinks) {
    app::TVlxAction* action = FActions.Find(link.ItemName);
    if (!action) continue;
    d->QuickAccessLinks.push_back(link);
    auto* button = new TVlxActionButton(*action, false, d->Icons, d->Runner, d->QuickAccess);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button, name = link.ItemName](const QPoint& aPos) {
              QMenu menu;
              menu.addAction(QStringLiteral("Remove from Quick Access Toolbar"), this,
                             [this, name] { RemoveFromQuickAccess(name); });
              menu.exec(button->mapToGlobal(aPos));
            });
    row->insertWidget(row->count() - 1, button);
    // A hidden link stays on the bar; its button shows only while the link and the action are visible.
    button->SetLinkVisible(link.Visible);
  }
}

std::vector<app::TVlxBarItemLink> TVlxRibbon::QuickAccessLinks() const { return d->QuickAccessLinks; }

// An action already on the bar isn't added again, even when its link is hidden. The new link goes
// to the end, and the list is changed as a copy because SetQuickAccessLinks clears the original.
void TVlxRibbon::AddToQuickAccess(const QString& anActionName) {
  auto links = d->QuickAccessLinks;
  if (std::any_of(links.begin(), links.end(), [&](const auto& aLink) { return aLink.ItemName == anActionName; })) return;
  links.push_back({anActionName, true});
  SetQuickAccessLinks(links);
}

void TVlxRibbon::RemoveFromQuickAccess(const QString& anActionName) {
  auto links = d->QuickAccessLinks;
  std::erase_if(links, [&](const auto& aLink) { return aLink.ItemName == anActionName; });
  // Removing from a button's own menu: the button goes once its menu has returned.
  QMetaObject::invokeMethod(this, [this, links] { SetQuickAccessLinks(links); }, Qt::QueuedConnection);
  // The list changes at once although the buttons follow later, so a save or another removal
  // before the queued call already sees the link gone.
  d->QuickAccessLinks = links;
}

void TVlxRibbon::SaveQuickAccess(settings::TVlxSettingsStore& aStore, const QString& aRootKey) const {
  app::SaveBarItems(aStore, aRootKey, QuickAccessBarName(), d->QuickAccessLinks);
}

// When nothing is loaded the bar keeps the links it has, which after BuildRibbon are the default
// ones.
void TVlxRibbon::LoadQuickAccess(settings::TVlxSettingsStore& aStore, const QString& aRootKey) {
  if (auto links = app::LoadBarItems(aStore, aRootKey, QuickAccessBarName())) SetQuickAccessLinks(*links);
}

QLineEdit* TVlxRibbon::CommandSearch() const { return d->Search; }

// Looks for an enabled action by the typed caption. Without a match the text stays in the box to
// be corrected. True means that an action was found and handed to the runner, not that the command
// succeeded, since RunLogged swallows its failures.
bool TVlxRibbon::RunCommandSearch() {
  app::TVlxAction* action = FActions.FindEnabledByCaption(d->Search->text());
  if (!action) return false;
  d->Search->clear();
  const TVlxActionRunner runner = d->Runner ? d->Runner : TVlxActionRunner(RunLogged);
  runner(*action);
  return true;
}

// Creates the ribbon as a child of aHost and fills it in a fixed order: providers, tabs, groups,
// buttons, then the steps that look up finished buttons, such as the paste menu and the icon-only
// style.
TVlxRibbon* BuildRibbon(QWidget& aHost, app::TVlxActionList& anActions, TVlxActionIconProvider anIcons,
                        TVlxActionRunner aRunner) {
  auto* ribbon = new TVlxRibbon(anActions, &aHost);
  ribbon->SetIconProvider(std::move(anIcons));
  ribbon->SetActionRunner(std::move(aRunner));
  struct TGroup {
    const char* Tab;
    const char* Name;
    const char* Caption;
  };
  // The order here is the order from left to right on each tab, and every Tab must be among those
  // added below, as AddGroup asserts it. Groups that get no button, such as
  // "barGroupTopicProperties", stay hidden until some control is put into them.
  static const TGroup groups[] = {
      {"Home", "barGroupProject", "Project"},
      {"Home", "barGroupToc", "Table of contents"},
      {"Home", "barGroupTopicProperties", "Topic properties"},
      {"Home", "barGroupKeywords", "Keywords"},
      {"Home", "barGroupLibrary", "Library"},
      {"Home", "barGroupGenerate", "Generate"},
      {"Write", "barGroupClipboard", "Clipboard"},
      {"Write", "barGroupFont", "Font"},
      {"Write", "barGroupParagraph", "Paragraph"},
      {"Write", "barGroupStyles", "Styles"},
      {"Write", "barGroupEditing", "Editing"},
      {"Insert", "barGroupInsertLibraryItems", "Library Items"},
      {"Insert", "barGroupInsertItems", "Items"},
      {"Insert", "barGroupInsertLinks", "Links"},
      {"Tools", "barGroupToolsText", "Text"},
      {"Tools", "barGroupToolsLowLevel", "Low level"},
      {"Tools", "barGroupToolsTemplates", "Templates"},
      {"Tools", "barGroupToolsExtra", "Extra"},
      {"Format", "barGroupPictureAdjust", "Adjust"},
      {"Format", "barGroupPictureProperties", "Properties"},
      {"Format", "barGroupPictureStyles", "Picture Styles"},
      {"Layout", "barGroupTable", "Table"},
      {"Layout", "barGroupTableRows", "Rows & Columns"},
      {"Layout", "barGroupTableMerge", "Merge"},
      {"Layout", "barGroupTableAlignment", "Alignment"},
      {"Layout", "barGroupTableDesign", "Design"},
      {"Layout", "barManagerBar2", "Data"},
  };
  for (const char* tab : {"Home", "Write", "Insert", "Tools"}) ribbon->AddTab(QString::fromLatin1(tab));
  ribbon->AddTab(QStringLiteral("Format"), QStringLiteral("Picture Tools"));
  ribbon->AddTab(QStringLiteral("Layout"), QStringLiteral("Table Tools"));
  for (const TGroup& group : groups)
    ribbon->AddGroup(QString::fromLatin1(group.Tab), QString::fromLatin1(group.Name), QString::fromLatin1(group.Caption));
  // The buttons of the actions that exist; the others come with the commands that make them.
  for (const char* name : {"actnNewProject", "actnOpen", "actnSave", "actnSaveAs", "actnClose", "actnServerConnect",
                           "actnServerDisconnect"})
    ribbon->AddButton(QStringLiteral("barGroupProject"), QString::fromLatin1(name));
  // The project commands: the first buttons of a group large, the others small.
  struct TPlaced {
    const char* Group;
    std::initializer_list<const char*> Large, Small;
  };
  // Entries of one group without large buttons share columns: the 13 small font buttons fill four
  // columns and start a fifth, and the two of the second "barGroupFont" entry complete it,
  // provided all the actions exist.
  static const TPlaced placed[] = {
      {"barGroupToc",
       {"actnTocAdd"},
       {"actnTocAddChild", "actnTocDelete", "actnTocRename", "actnMoveUp", "actnMoveDown", "actnMoveLeft",
        "actnMoveRight", "actnHistoryPrevious", "actnHistoryNext", "actnTocExtendedView"}},
      {"barGroupKeywords",
       {"actnKeywordAdd"},
       {"actnKeywordAddChild", "actnKeywordDelete", "actnKeywordRename", "actnKeywordMoveLeft", "actnKeywordMoveRight",
        "actnKeywordAssociation"}},
      {"barGroupLibrary",
       {"actnLibraryAddImage"},
       {"actnLibraryAddFolder", "actnLibraryAddDocument", "actnLibraryAddMovie", "actnLibraryAddVariable",
        "actnLibraryAddHtmlCode", "actnLibraryAddSnippet", "actnLibraryAddImageMap", "actnLibraryAddBarcode",
        "actnLibraryEdit", "actnLibraryDelete", "actnLibraryRename", "actnLibraryInsert", "actnLibraryImport"}},
      {"barGroupGenerate",
       {"actnGenerate"},
       {"actnGenerateHtmlDoc", "actnGeneratePdfDoc", "actnGenerateChmDoc", "actnGenerateWordDoc", "actnGenerateEpubDoc",
        "actnGenerateMobiDoc", "actnGenerateQtHelp"}},
      {"barGroupClipboard", {"actnPaste"}, {"actnCut", "actnCopy"}},
      // The editor actions, on the focused editor.
      {"barGroupFont",
       {},
       {"zvActionFontBold", "zvActionFontItalic", "zvActionFontUnderline", "zvActionFontStrikeout", "zvActionSubscript",
        "zvActionSuperscript", "zvActionFontGrowOnePoint", "zvActionFontShrinkOnePoint", "zvActionClearFormat",
        "zvActionTextColorStandard", "zvActionFontHighlightStandard", "zvActionChangeCase", "zvActionFontEx"}},
      {"barGroupParagraph",
       {},
       {"zvActionParaBullets", "zvActionParaNumbering", "zvActionIndentDec", "zvActionIndentInc", "zvActionAlignLeft",
        "zvActionAlignCenter", "zvActionAlignRight", "zvActionAlignJustify", "zvActionLineSpacing100",
        "zvActionLineSpacing150", "zvActionLineSpacing200", "zvActionParagraph", "zvActionParaList"}},
      {"barGroupFont", {}, {"actnFontColor", "actnFontHighlight"}},
      {"barGroupParagraph",
       {},
       {"actnParaBackColor", "zvActionParaBorder", "zvActionClearLeft", "zvActionClearRight", "zvActionClearBoth",
        "zvActionClearNone", "actnConvertParagraphToLineBreaks", "actnShowSpecialChars"}},
      {"barGroupStyles", {"zvActionStyleTemplates"}, {"zvActionStyleInspector"}},
      {"barGroupEditing", {}, {"actnSelectAll"}},
      {"barGroupInsertItems",
       {"zvActionInsertTable"},
       {"zvActionInsertSymbol", "zvActionInsertHLine", "zvActionInsertEquation", "zvActionInsertPageBreak",
        "zvActionRemovePageBreak"}},
      {"barGroupInsertItems",
       {"zvActionInsertPictureStandard"},
       {"zvActionInsertFile", "actnInsertDocumentInTopic", "actnInsertRemovePageBreak", "actnInsertCondition"}},
      {"barGroupInsertLinks", {"zvActionInsertHyperlink"}, {"zvActionInsertBookmark"}},
      {"barGroupPictureAdjust", {"actnPictureResetProperties"}, {"actnPictureResetSize", "actnPictureBackColor"}},
      {"barGroupPictureProperties",
       {},
       {"actnPictureAlignBaseLine", "actnPictureMiddle", "actnPictureAbsTop", "actnPictureAbsMiddle",
        "actnPictureAbsBottom", "actnPictureLeft", "actnPictureRight"}},
      {"barGroupTable",
       {"zvActionTableProperties"},
       {"zvActionTableSelectTable", "zvActionTableSelectRows", "zvActionTableSelectCols", "zvActionTableSelectCell",
        "zvActionTableDeleteTable", "zvActionTableSplit", "zvActionTableToText", "zvActionTableSort"}},
      {"barGroupTableRows",
       {},
       {"zvActionTableInsertRowsAbove", "zvActionTableInsertRowsBelow", "zvActionTableDeleteRows",
        "zvActionTableInsertColLeft", "zvActionTableInsertColRight", "zvActionTableDeleteCols"}},
      {"barGroupTableMerge", {"zvActionTableMergeCells", "zvActionTableSplitCells"}, {}},
      {"barGroupTableAlignment",
       {},
       {"zvActionTableCellVAlignTop", "zvActionTableCellVAlignMiddle", "zvActionTableCellVAlignBottom",
        "actnTableAlignTopLeft", "actnTableAlignTopCenter", "actnTableAlignTopRight", "actnTableAlignCenterLeft",
        "actnTableAlignCenter", "actnTableAlignCenterRight", "actnTableAlignBottomLeft", "actnTableAlignBottomCenter",
        "actnTableAlignBottomRight"}},
      {"barGroupTableDesign",
       {},
       {"zvActionTableCellLeftBorder", "zvActionTableCellTopBorder", "zvActionTableCellRightBorder",
        "zvActionTableCellBottomBorder", "zvActionTableCellAllBorders", "zvActionTableCellNoBorders"}},
      {"barGroupToolsText", {}, {"actnTextSyntaxHighlightCustomize", "actnSpellOptions", "actnManageDictionaries"}},
      {"barGroupToolsExtra", {"actnProjectOptions", "actnAnalyze"}, {"actnLaunchWebServer"}},
  };
  // The result of AddButton is ignored on purpose of the table: a name without an action leaves no
  // gap, and the next button takes its place.
  for (const TPlaced& group : placed) {
    for (const char* name : group.Large) ribbon->AddButton(QString::fromLatin1(group.Group), QString::fromLatin1(name), true);
    for (const char* name : group.Small) ribbon->AddButton(QString::fromLatin1(group.Group), QString::fromLatin1(name), false);
  }
  // Paste's drop-down: the pastes of one form.
  if (TVlxRibbonGroup* clipboard = ribbon->FindGroup(QStringLiteral("barGroupClipboard")))
    for (TVlxActionButton* button : clipboard->Buttons()) {
      if (button->Action().Name() != QStringLiteral("actnPaste")) continue;
      auto* menu = new QMenu(button);
      menu->setObjectName(QStringLiteral("mnuPaste"));
      const TVlxActionRunner runner = aRunner ? aRunner : TVlxActionRunner(RunLogged);
      for (const char* name : {"actnPasteAsText", "actnPasteSpecial"}) {
        app::TVlxAction* action = anActions.Find(QString::fromLatin1(name));
        if (!action) continue;
        QAction* item = menu->addAction(action->Caption());
        item->setObjectName(action->Name());
        // The item keeps a pointer to the action, so the action list has to outlive this menu.
        QObject::connect(item, &QAction::triggered, menu, [action, runner] { runner(*action); });
        // The enabled state is worked out at each opening of the menu, while the caption is read
        // only once, when the item is made.
        QObject::connect(menu, &QMenu::aboutToShow, item, [item, action] {
          try {
            action->Update();
            item->setEnabled(action->Enabled());
          } catch (...) {
            item->setEnabled(false);  // a failing rule leaves the item disabled
          }
        });
      }
      // With neither of the special pastes available, Paste stays a plain button without an arrow.
      if (menu->isEmpty()) {
        delete menu;
        continue;
      }
      button->setMenu(menu);
      // The main part of the button still runs Paste; only the arrow beside it opens the menu.
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  // The format buttons show their pictures only (their captions in the tooltips), as format bars do;
  // the dialog launchers keep theirs.
  for (const char* name : {"barGroupFont", "barGroupParagraph", "barGroupTableAlignment", "barGroupTableDesign"})
    if (TVlxRibbonGroup* group = ribbon->FindGroup(QString::fromLatin1(name)))
      for (TVlxActionButton* button : group->Buttons())
        if (!button->icon().isNull() && !button->Action().Caption().endsWith(QStringLiteral("...")))
          button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The order is that of the buttons from top to bottom. The place of "actnOptions" also decides
  // where AddBackstagePage inserts its page buttons.
  for (const char* name : {"actnSave", "actnSaveAs", "actnNewProject", "actnOpen", "actnImport", "actnClose",
                           "actnServerConnect", "actnServerDisconnect", "actnVacuumProject", "actnOptions", "actnExit"})
    ribbon->AddBackstageButton(QString::fromLatin1(name));
  AttachRememberedColorPickers(*ribbon);
  // The default bar, which LoadQuickAccess replaces when it finds stored links. Defaults without
  // an action are left out.
  ribbon->SetQuickAccessLinks({{QStringLiteral("actnSave")}, {QStringLiteral("actnUndo")}, {QStringLiteral("actnRedo")}});
  // A host without a layout gets a vertical one, and in a vertical box the ribbon goes to the top,
  // above what is there. With a layout of another kind the ribbon is only a child of the host, and
  // the caller has to place it.
  auto* layout = qobject_cast<QVBoxLayout*>(aHost.layout());
  if (!aHost.layout()) layout = new QVBoxLayout(&aHost);
  if (layout) layout->insertWidget(0, ribbon);
  return ribbon;
}

}  // namespace vlx::ui
