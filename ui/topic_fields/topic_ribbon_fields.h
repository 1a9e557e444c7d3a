// The ribbon's fields of the current topic over app::TVlxTopicFields: the boxes "Help Id" (stored
// when validated), "Help Context" (a spin box from 0, stored when its value is set) and
// "Description"; the drop-down menus of the topic kind, the header and the footer (each with its
// "Custom text" box, enabled for the custom kind only), the visibility, the status, the tags
// ("Included in builds") and the icon gallery. The kind, header, footer and visibility entries and
// the menus' designed first links are the general module's actions, run through Runner; the
// names the list lacks are left out. Without a current topic the fields are empty and disabled.
// The action list and the fields must outlive the widget. Main thread only.
#pragma once

#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/actions/action.h"

class QActionGroup;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QToolButton;

namespace vlx::app {
class TVlxTopicFields;
}

namespace vlx::ui {

class TVlxTopicRibbonFields : public QWidget {
  Q_OBJECT
 public:
  TVlxTopicRibbonFields(app::TVlxTopicFields& aFields, app::TVlxActionList& anActions, QWidget* aParent = nullptr);
  ~TVlxTopicRibbonFields() override;

  // After a topic change, on 0x8046 and after a change of the current topic's fields: the boxes
  // with their enabled state, one ticked action of each group, the gallery's selected icon.
  void ShowTopic();
  // Once: one gallery item per topic icon but the last (the root's); an item's tag is its index.
  void InitIconGallery(int aTopicIconCount, const std::function<QIcon(int)>& anImages);

  // Runs an action for a menu entry (the window's failure guard); Execute when unset.
  std::function<void(app::TVlxAction&)> Runner;
  // The status cache's image of a status by its position; none when unset.
  std::function<QIcon(int anIndex)> StatusImage;
  // The topics the icon gallery sets; the current topic when unset.
  std::function<QStringList()> SelectedTopicIds;

  // ---- the controls ----
  QLineEdit* HelpIdBox() const { return FHelpId; }
  QSpinBox* HelpContextBox() const { return FHelpContext; }
  QLineEdit* DescriptionBox() const { return FDescription; }
  QLineEdit* HeaderTextBox() const { return FHeaderText; }
  QLineEdit* FooterTextBox() const { return FFooterText; }
  QMenu* StatusMenu() const { return FStatusMenu; }
  QMenu* TagsMenu() const { return FTagsMenu; }
  QListWidget* IconGallery() const { return FGallery; }
  // Fills the status and tags menus as they are when they open.
  void FillStatusMenu();
  void FillTagsMenu();

 private:
  QToolButton* MenuButton(const QString& aName, const QString& aCaption, QMenu* aMenu);
  // A menu entry that shows an action and runs it; nothing for a name the list lacks.
  void AddActionEntry(QMenu* aMenu, const char* anActionName);
  void RunAction(app::TVlxAction& anAction);
  void CheckTags();
  void CommitText(QLineEdit* aBox);

  app::TVlxTopicFields& FFields;
  app::TVlxActionList& FActions;
  std::vector<app::TVlxActionSubscription> FSubscriptions;
  QLineEdit* FHelpId = nullptr;
  QSpinBox* FHelpContext = nullptr;
  QLineEdit* FDescription = nullptr;
  QLineEdit* FHeaderText = nullptr;
  QLineEdit* FFooterText = nullptr;
  QMenu* FStatusMenu = nullptr;
  QMenu* FTagsMenu = nullptr;
  QListWidget* FGallery = nullptr;
  // The icon index the gallery shows selected (-1: none).
  int FGalleryIcon = -1;
  QActionGroup* FStatusGroup = nullptr;
  QList<QWidget*> FTopicControls;
  bool FFilling = false;
};

}  // namespace vlx::ui
