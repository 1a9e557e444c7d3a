// The UI-kit service of the window run: dock panels shown and hidden, the skin's colours, which
// items a toolbar shows saved to and restored from the user settings, and the find panels of grids
// and trees, whose visibility the settings keep per control. Controls come as plain objects and
// are tested for their class; a wrong class writes an error line to the debug log and does
// nothing. Singleton of the container; main thread only.
#pragma once

#include <QString>
#include <memory>

#include "platform/di/container.h"
#include "services/debug_logging_service.h"
#include "services/graphics.h"
#include "services/options/global.h"
#include "services/options/settings.h"
#include "shared/vlx_service.h"

class QAbstractItemView;
class QObject;

namespace vlx::ui {

class IVlxCliServiceUiKit : public virtual IVlxService {
 public:
  // A docked or floating panel that is visible becomes invisible.
  virtual void DockPanelHide(QObject* aDockPanel) = 0;
  // A panel that is not in aDockSite (a main window) is docked there on the side of aDockType;
  // then an invisible panel is made visible. aDockPosition is the panel's place among the panels
  // of that side (0 first; beyond the last, last). Failures are logged, not raised.
  virtual void DockPanelShow(QObject* aDockPanel, QObject* aDockSite, services::TVlxDockingType aDockType,
                             int aDockPosition) = 0;
  // Writes the toolbar's items under aRootKey (below the settings root), one sub-key
  // "<bar>\ItemLinkNNN" per item in order with "ItemName" (the action's object name) and
  // "Visible" (the action's); the bar's earlier sub-keys are removed first.
  virtual void SaveToRegistry_BarItems(QObject* aBar, const QString& aRootKey) = 0;
  // With at least one saved sub-key: the toolbar's items become the saved ones, in the sub-keys'
  // order, each found by name among the actions of the bar's window (names that no action bears
  // are skipped; "Visible" true when absent). With none the bar keeps its items.
  virtual void LoadFromRegistry_BarItems(QObject* aBar, const QString& aRootKey) = 0;
  // The colour of an element of the skin (the application's palette): "Form" "FormContent" (the
  // page background), "Form" "FormTextColor"; aDefaultValue for a group or element it lacks.
  virtual services::TVlxColor GetSkinColorFor(const QString& aGroupName, const QString& anElementName,
                                              services::TVlxColor aDefaultValue) = 0;
  // Gives a grid (QTableView) or a tree (QTreeView) its find panel (find_panel.h), opened when
  // the settings say it was open for a control of that object name, unless the run resets the
  // settings; each change of its visibility is stored in the settings.
  virtual void SetupCommonProperties_GridView(QObject* aGridView) = 0;
  virtual void SetupCommonProperties_TreeList(QObject* aTreeList) = 0;
};

class TVlxCliServiceUiKit : public TVlxService, public IVlxCliServiceUiKit {
  VLX_CLASS_NAME(TVlxCliServiceUiKit)
 public:
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionsGlobal);
    aInjector.Field(FOptionsSettings);
    aInjector.Field(FSvcDebugLogging);
  }

  void DockPanelHide(QObject* aDockPanel) override;
  void DockPanelShow(QObject* aDockPanel, QObject* aDockSite, services::TVlxDockingType aDockType,
                     int aDockPosition) override;
  void SaveToRegistry_BarItems(QObject* aBar, const QString& aRootKey) override;
  void LoadFromRegistry_BarItems(QObject* aBar, const QString& aRootKey) override;
  services::TVlxColor GetSkinColorFor(const QString& aGroupName, const QString& anElementName,
                                      services::TVlxColor aDefaultValue) override;
  void SetupCommonProperties_GridView(QObject* aGridView) override;
  void SetupCommonProperties_TreeList(QObject* aTreeList) override;

 private:
  void SetupFindPanel(QAbstractItemView& aView, const QString& aTitle);
  void LogError(const QString& aText);
  void LogException(const QString& aTitleFmt, const rtl::TVarRecList& anArgs);

  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionsGlobal;
  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
};

}  // namespace vlx::ui
