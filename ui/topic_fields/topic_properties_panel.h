// The "Topic properties" panel: the vertical grid grdCustomTopicProperties over the properties
// model (app/topic_fields/topic_properties_model.h), categories expanded, with the value editors
// the rows ask for: a line edit, a spin box from 0, and for the aliases a read-only box whose
// button opens the list editor; above it the toolbar of the custom property actions. The window
// calls Reload after a topic change and on 0x8046.
// Main thread only.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/actions/action.h"
#include "app/topic_fields/topic_properties_model.h"
#include "ui/ribbon/ribbon.h"

class QToolBar;
class QTreeView;

namespace vlx::ui {

class TVlxTopicPropertiesPanel : public QWidget {
  Q_OBJECT
 public:
  TVlxTopicPropertiesPanel(data::TVlxDataSession& aSession, QWidget* aParent = nullptr);

  app::TVlxTopicPropertiesModel& Model() { return FModel; }
  QTreeView* Grid() const { return FGrid; }
  // The toolbar above the grid: buttons of the general module's custom property actions (add,
  // rename, delete) that the list holds. The list must outlive the panel.
  void SetToolbarActions(app::TVlxActionList& anActions, const TVlxActionIconProvider& anIcons = {},
                         const TVlxActionRunner& aRunner = {});
  QToolBar* Toolbar() const { return FToolbar; }

  // Fills the grid for the topic (empty: none) and expands the categories.
  void Reload(const QString& aTopicId);
  // The caption of the focused custom property row, empty otherwise.
  const QString& CurrentCustomProperty() const { return FCurrentCustomProperty; }

  // The aliases in the list editor; on OK they are stored and shown. Without a topic nothing.
  void EditAliases();
  // The list editor's run (the list in, the edited list out); the modal result, mrOk for OK
  // (app/dialogs/dialog_messages.h). The dialog by default.
  std::function<int(QStringList&)> EditList;

 private:
  app::TVlxTopicPropertiesModel FModel;
  QTreeView* FGrid = nullptr;
  QToolBar* FToolbar = nullptr;
  QString FCurrentCustomProperty;
};

}  // namespace vlx::ui
