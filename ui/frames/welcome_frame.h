// The welcome page: the common tasks, the three most recent projects and places, and the news of
// the product's feed in a read-only viewer, downloaded anew each time the page is shown. A
// project file dropped on the page opens. Shown, it asks the window to hide the side panels
// (0x8033 with 0); hidden, to restore them (0x8033 with 1).
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "app/menus/run_time_menus.h"
#include "ui/frames/base_frame.h"

class QListWidget;
class QListWidgetItem;
class QNetworkAccessManager;
class QNetworkReply;

namespace vlx::editing {
class TCustomZediVeru;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class VUvazIrov;

class TfrmWelcome : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmWelcome(QWidget* aParent = nullptr);
  ~TfrmWelcome() override;
  QString Caption() const override { return QStringLiteral("Welcome to Vellarix"); }
  void UpdateContent() override;
  // 0x8034 refreshes the news, 0x8035 the recent lists.
  void HandleVlxMessage(services::TVlxMessage& aMessage) override;

  std::function<void()> OnNewProject;
  std::function<void()> OnOpenProject;
  std::function<void()> OnImport;
  std::function<void(const QString&)> OnOpenRecentProject;
  std::function<void(const QString&)> OnOpenRecentPlace;
  // A dropped project file; the handler asks whether the current project may close.
  std::function<void(const QString&)> OnDropProject;
  // The browser's "open" of a news address.
  std::function<void(const QString&)> OpenAddress;

  // The recent lists from the settings.
  void DoRefreshHistory();
  // A download when the feed is on, else the notice of a disabled feed.
  void DoUpdateRssContent();
  void DownloadRssContent();
  // The news viewer's content from a download's result (no items: the error notice).
  void DoDisplayRssContent(const QByteArray& aFeed, bool isDisabled);
  // A click on a news link by its item.
  void RssJump(int anItemNo);

  QListWidget* Tasks() const { return FTasks; }
  QListWidget* RecentProjects() const { return FRecentProjects; }
  QListWidget* RecentPlaces() const { return FRecentPlaces; }
  editing::TCustomZediVeru& News() const { return *FNewsControl; }
  int Downloads() const { return FDownloads; }

 protected:
  void OnShow() override;
  void OnHide() override;
  void resizeEvent(QResizeEvent* anEvent) override;
  void dragEnterEvent(QDragEnterEvent* anEvent) override;
  void dropEvent(QDropEvent* anEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void FillRecent(QListWidget* aList, const app::TVlxMenuItems& anItems);
  void TaskClicked(QListWidgetItem* anItem);

  QListWidget* FTasks = nullptr;
  QListWidget* FRecentProjects = nullptr;
  QListWidget* FRecentPlaces = nullptr;
  QWidget* FNewsPanel = nullptr;
  std::unique_ptr<model::TZVStyle> FNewsStyle;
  std::unique_ptr<editing::TCustomZediVeru> FNewsControl;
  VUvazIrov* FNews = nullptr;
  QNetworkAccessManager* FNetwork = nullptr;
  bool FDropAccepted = false;
  int FDownloads = 0;
};

}  // namespace vlx::ui
