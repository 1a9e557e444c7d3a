// The window's run-time menus over their models (app/menus/run_time_menus.h): the backstage's
// "Recent projects" and "Help" pages, the scripts menu and the "Script Editor" command, and the web
// server's recent places. Each is refilled as it opens; a click hands its item back to the model.
#pragma once

#include <QMenu>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/menus/run_time_menus.h"

class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace vlx::app {
class TVlxAppSession;
}

namespace vlx::ui {

class TVlxIcons;
class TVlxRibbon;

// Replaces a menu's items by anItems (a separator item as a captioned section); a click on an
// item calls aClick with it. A failure of aClick goes to the window's failure handler.
void FillRunTimeMenu(QMenu& aMenu, const app::TVlxMenuItems& anItems,
                     const std::function<void(const app::TVlxMenuItem&)>& aClick, const TVlxIcons* anIcons);

// "Recent projects": the recent projects on the left half, the recent places on the right.
class TVlxBackstageRecentPage : public QWidget {
 public:
  TVlxBackstageRecentPage(std::shared_ptr<app::TVlxBackstageModel> aModel, const TVlxIcons* anIcons,
                          QWidget* aParent = nullptr);
  void Refresh();
  QListWidget* RecentProjects() const { return FProjects; }
  QListWidget* RecentPlaces() const { return FPlaces; }
  // The backstage closes after an item opened a project.
  std::function<void()> CloseBackstage;

 protected:
  void resizeEvent(QResizeEvent* anEvent) override;

 private:
  std::shared_ptr<app::TVlxBackstageModel> FModel;
  const TVlxIcons* FIcons;
  QWidget* FLeft = nullptr;
  QListWidget* FProjects = nullptr;
  QListWidget* FPlaces = nullptr;
};

// "Help": the support and tools items on the left half, the version memo on the right.
class TVlxBackstageHelpPage : public QWidget {
 public:
  TVlxBackstageHelpPage(std::shared_ptr<app::TVlxBackstageModel> aModel, QWidget* aParent = nullptr);
  void Refresh();
  QPlainTextEdit* VersionMemo() const { return FVersion; }
  QListWidget* Support() const { return FSupport; }
  QListWidget* Tools() const { return FTools; }
  std::function<void()> CloseBackstage;

 protected:
  void resizeEvent(QResizeEvent* anEvent) override;

 private:
  std::shared_ptr<app::TVlxBackstageModel> FModel;
  QWidget* FLeft = nullptr;
  QListWidget* FSupport = nullptr;
  QListWidget* FTools = nullptr;
  QPlainTextEdit* FVersion = nullptr;
};

// Installs the run-time menus on aRibbon: the two backstage pages (refreshed as it opens), the
// "Script Editor" action when the list has none, the scripts menu "mnuScripts" and the web
// server's places "mnuHttpServerRecentPlaces" on the "Extra" group. aSession's project controller
// runs the backstage's items (may be null: they do nothing); aWindow owns the windows opened.
void InstallRunTimeMenus(TVlxRibbon& aRibbon, app::TVlxAppSession* aSession, QWidget* aWindow,
                         const TVlxIcons* anIcons);

}  // namespace vlx::ui
