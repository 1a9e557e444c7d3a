/*
 * Builds the start page and keeps its two changing parts up to date: the recent lists, refilled
 * from the settings, and the news, fetched over the network. A news refresh runs from a message
 * through DoUpdateRssContent to DownloadRssContent, whose reply handler ends in
 * DoDisplayRssContent; a disabled feed or an unusable address goes straight to that last step.
 * Clicks and drops are passed on to the callbacks the window assigns, and an unassigned one is
 * skipped. Settings and logging are looked up at each use and may be absent.
 */
#include "ui/frames/welcome_frame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/welcome/welcome_page.h"
#include "platform/di/container.h"
#include "document/model/zvdata.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "services/debug_logging_service.h"
#include "services/options/settings.h"
#include "services/utils.h"
#include "shared/vlx_strings.h"
#include "ui/editor/zediveru_view.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {

namespace {

constexpr quint32 CMsgSidePanelsHideOrRestore = 0x8033;
constexpr quint32 CMsgRefreshRssFeedDisplay = 0x8034;
constexpr quint32 CMsgRefreshHistory = 0x8035;
constexpr int kDownloadTimeoutMs = 15000;
// The limit is 1048576 bytes and is applied twice: to abort a running download and to bound what
// is read from a finished one.
constexpr qint64 kMaxFeedBytes = 1024 * 1024;

std::shared_ptr<services::IVlxCliOptionsSettings> Settings() {
  return di::FindService<services::IVlxCliOptionsSettings>();
}

void DebugLog(const QString& aWarning) {
  if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>()) log->LogWarning(aWarning);
}

QListWidget* Gallery(QWidget* aParent, const QString& aName, const QString& aCaption) {
  auto* list = new QListWidget(aParent);
  list->setObjectName(aName);
  list->setAccessibleName(aCaption);
  list->setIconSize(QSize(32, 32));
  list->setFrameShape(QFrame::NoFrame);
  list->setWordWrap(true);
  list->setSpacing(3);
  return list;
}

QLabel* Heading(QWidget* aParent, const QString& aText) {
  auto* label = new QLabel(aText, aParent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Each item carries its value under UserRole for the click handlers and its image number under
// UserRole + 1. The number is kept because WindowIcons may still be null here; DoRefreshHistory
// uses it to give the task items their icons later.
void AddGalleryItem(QListWidget* aList, const QString& aCaption, const QString& aDescription, int anImage,
                    const QString& aValue) {
  auto* item = new QListWidgetItem(aCaption + u'\n' + aDescription, aList);
  item->setData(Qt::UserRole, aValue);
  item->setData(Qt::AccessibleTextRole, aCaption);
  item->setToolTip(aDescription);
  item->setData(Qt::UserRole + 1, anImage);
  if (const TVlxIcons* icons = WindowIcons()) item->setIcon(icons->ActionIcon(anImage, true));
}

}  // namespace

// The control is built on a raw pointer to the style, which works because FNewsStyle is declared
// before FNewsControl: members are made in that order and destroyed in reverse.
TfrmWelcome::TfrmWelcome(QWidget* aParent)
    : TfrmBase(aParent),
      FNewsStyle(std::make_unique<model::TZVStyle>()),
      FNewsControl(std::make_unique<editing::TCustomZediVeru>(FNewsStyle.get())) {
  setObjectName(QStringLiteral("frmWelcome"));
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  auto* title = new QLabel(QStringLiteral("Welcome to Vellarix"), this);
  title->setObjectName(QStringLiteral("lblWelcome"));
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.8);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns, 1);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(Heading(left, QStringLiteral("Common tasks")));
  FTasks = Gallery(left, QStringLiteral("galCommonTasks"), QStringLiteral("Common tasks"));
  AddGalleryItem(FTasks, QStringLiteral("New Project"), QStringLiteral("Create a new Vellarix project"), 0,
                 QStringLiteral("new"));
  AddGalleryItem(FTasks, QStringLiteral("Open Project"), QStringLiteral("Open an existing Vellarix project"), 1,
                 QStringLiteral("open"));
  AddGalleryItem(FTasks, QStringLiteral("Import..."), QStringLiteral("Import existing files"), 61,
                 QStringLiteral("import"));
  FTasks->setMaximumHeight(180);
  connect(FTasks, &QListWidget::itemClicked, this, &TfrmWelcome::TaskClicked);
  leftLayout->addWidget(FTasks);
  auto* recent = new QHBoxLayout;
  leftLayout->addLayout(recent, 1);
  auto* projects = new QVBoxLayout;
  projects->addWidget(Heading(left, QStringLiteral("Recent Projects")));
  FRecentProjects = Gallery(left, QStringLiteral("galRecentProjects"), QStringLiteral("Recent Projects"));
  projects->addWidget(FRecentProjects, 1);
  auto* places = new QVBoxLayout;
  places->addWidget(Heading(left, QStringLiteral("Recent Places")));
  FRecentPlaces = Gallery(left, QStringLiteral("galRecentPlaces"), QStringLiteral("Recent Places"));
  places->addWidget(FRecentPlaces, 1);
  recent->addLayout(projects, 1);
  recent->addLayout(places, 1);
  connect(FRecentProjects, &QListWidget::itemClicked, this, [this](QListWidgetItem* anItem) {
    if (OnOpenRecentProject) OnOpenRecentProject(anItem->data(Qt::UserRole).toString());
  });
  connect(FRecentPlaces, &QListWidget::itemClicked, this, [this](QListWidgetItem* anItem) {
    if (OnOpenRecentPlace) OnOpenRecentPlace(anItem->data(Qt::UserRole).toString());
  });
  columns->addWidget(left, 2);

  FNewsPanel = new QWidget(this);
  auto* newsLayout = new QVBoxLayout(FNewsPanel);
  newsLayout->setContentsMargins(0, 0, 0, 0);
  newsLayout->addWidget(Heading(FNewsPanel, QStringLiteral("Vellarix RSS news")));
  app::SetUpWelcomeNewsStyles(*FNewsStyle);
  FNews = new VUvazIrov(*FNewsControl, FNewsPanel);
  FNews->setObjectName(QStringLiteral("zvRss"));
  FNews->setAccessibleName(QStringLiteral("Vellarix RSS news"));
  FNews->OnJump = [this](VUvazIrov&, int anItemNo) { RssJump(anItemNo); };
  // The viewport is watched rather than the page, since its own width, after frame and scroll bar,
  // is what the text has to wrap at.
  FNews->viewport()->installEventFilter(this);
  newsLayout->addWidget(FNews, 1);
  columns->addWidget(FNewsPanel, 1);
  FNetwork = new QNetworkAccessManager(this);
  // Redirects are followed, but not from https to http.
  FNetwork->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  // A default that the owner may replace. Without the utilities service a click on a news address
  // does nothing.
  OpenAddress = [](const QString& anAddress) {
    if (auto utils = di::FindService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(anAddress);
  };
}

// The viewer goes before the control it shows; replies still running go with the manager.
TfrmWelcome::~TfrmWelcome() {
  // Left to QObject, the manager and the viewer would be deleted as children in the base
  // destructor, after FNewsControl is already gone. The filter is removed first so that no event
  // of the dying viewport reaches eventFilter, which uses FNews.
  delete FNetwork;
  FNews->viewport()->removeEventFilter(this);
  delete FNews;
}

void TfrmWelcome::UpdateContent() { DoRefreshHistory(); }

void TfrmWelcome::HandleVlxMessage(services::TVlxMessage& aMessage) {
  if (aMessage.Msg == CMsgRefreshRssFeedDisplay) DoUpdateRssContent();
  else if (aMessage.Msg == CMsgRefreshHistory) DoRefreshHistory();
}

// The download is not started here but asked for by message; HandleVlxMessage answers it with
// DoUpdateRssContent.
void TfrmWelcome::OnShow() {
  TfrmBase::OnShow();
  services::PostMessageToAllForms(CMsgSidePanelsHideOrRestore, 0, 0);
  services::PostMessageToAllForms(CMsgRefreshRssFeedDisplay, 0, 0);
}

void TfrmWelcome::OnHide() { services::PostMessageToAllForms(CMsgSidePanelsHideOrRestore, 1, 0); }

void TfrmWelcome::resizeEvent(QResizeEvent* anEvent) {
  TfrmBase::resizeEvent(anEvent);
  // The news and the recent projects each a third of the page.
  FNewsPanel->setFixedWidth(width() / 3);
}

bool TfrmWelcome::eventFilter(QObject* aWatched, QEvent* anEvent) {
  // The news wraps at the viewer's width.
  if (aWatched == FNews->viewport() && anEvent->type() == QEvent::Resize) {
    // The viewport is measured in screen pixels and the layout in unzoomed units, hence the
    // division. A viewport 600 wide at zoom 2 gives 300, less a margin on both sides and 2 more.
    // DocumentChanged follows so that the viewer takes up the new width.
    FNews->Layout().SetTextWidth(FNews->viewport()->width() / FNews->Zoom() - 2 * VUvazIrov::Margin - 2);
    FNews->DocumentChanged();
  }
  return TfrmBase::eventFilter(aWatched, anEvent);
}

// An entry without a description shows its value as the second line; the value handed to the click
// handler is item.Value in both cases.
void TfrmWelcome::FillRecent(QListWidget* aList, const app::TVlxMenuItems& anItems) {
  aList->clear();
  for (const app::TVlxMenuItem& item : anItems)
    AddGalleryItem(aList, item.Caption, item.Description.isEmpty() ? item.Value : item.Description, item.ImageIndex,
                   item.Value);
}

void TfrmWelcome::DoRefreshHistory() {
  // The window's pictures exist only once its images are made.
  if (const TVlxIcons* icons = WindowIcons())
    for (int i = 0; i < FTasks->count(); ++i)
      FTasks->item(i)->setIcon(icons->ActionIcon(FTasks->item(i)->data(Qt::UserRole + 1).toInt(), true));
  // Without the settings service both lists are emptied rather than left with old entries.
  const auto settings = Settings();
  FillRecent(FRecentProjects, settings ? app::WelcomeRecentProjects(settings->GetRecentProjects()) : app::TVlxMenuItems());
  FillRecent(FRecentPlaces, settings ? app::WelcomeRecentPlaces(settings->GetRecentPlaces()) : app::TVlxMenuItems());
}

void TfrmWelcome::TaskClicked(QListWidgetItem* anItem) {
  const QString task = anItem->data(Qt::UserRole).toString();
  // The three operands are members of one type, so the reference binds to the chosen member
  // without copying it. Any value but "new" and "open" leads to OnImport.
  const std::function<void()>& handler =
      task == QStringLiteral("new") ? OnNewProject : task == QStringLiteral("open") ? OnOpenProject : OnImport;
  if (handler) handler();
}

// Missing settings count as a feed that is switched off, so nothing is downloaded then.
void TfrmWelcome::DoUpdateRssContent() {
  const auto settings = Settings();
  if (settings && settings->GetShowRss()) DownloadRssContent();
  else DoDisplayRssContent(QByteArray(), true);
}

void TfrmWelcome::DownloadRssContent() {
  const QUrl address(app::NewsFeedUrl());
  // An unusable address shows the same result as a failed download, and FDownloads does not count
  // it.
  if (!address.isValid() || address.isEmpty()) return DoDisplayRssContent(QByteArray(), false);
  ++FDownloads;
  QNetworkRequest request(address);
  request.setTransferTimeout(kDownloadTimeoutMs);
  QNetworkReply* reply = FNetwork->get(request);
  // A feed larger than it can be is cut off: the error notice shows.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 aReceived, qint64) {
    if (aReceived > kMaxFeedBytes) reply->abort();
  });
  // With the page as context the handler is disconnected when the page goes. The reply is released
  // by deleteLater because it is still emitting its signal at this point.
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only an error-free reply with status 200 counts. Another status, a timeout or an abort gives
    // an empty body, which is logged and shown like a feed without items.
    const QByteArray body = reply->error() == QNetworkReply::NoError && status == 200 ? reply->read(kMaxFeedBytes) : QByteArray();
    if (body.isEmpty()) DebugLog(QStringLiteral("TfrmWelcome.DownloadRssContentThread: ") + reply->errorString());
    DoDisplayRssContent(body, false);
  });
}

// The news starts without items or feed version, and a feed that fails to parse leaves it so:
// ParseRssFeed throws before either is assigned. The exception is logged and goes no further, so
// the page is filled in any case.
void TfrmWelcome::DoDisplayRssContent(const QByteArray& aFeed, bool isDisabled) {
  app::TVlxWelcomeNews news;
  news.Disabled = isDisabled;
  news.OwnVersion = VlxVersionText;
  news.HomePage = app::HomePageUrl();
  news.DownloadPage = app::DownloadPageUrl();
  if (!isDisabled && !aFeed.isEmpty()) {
    try {
      const app::TVlxRssFeed feed = app::ParseRssFeed(aFeed);
      news.Items = feed.Items;
      news.Version = feed.Version;
    } catch (const std::exception& e) {
      if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>())
        log->LogException(e, QStringLiteral("TfrmWelcome.DownloadRssContentThread"));
    }
  }
  // The order matters: the document is filled, then formatted, and only then is the viewer told to
  // show it.
  app::FillWelcomeNews(FNewsControl->RVData(), news);
  FNewsControl->Format();
  FNews->DocumentChanged();
}

// The item's tag decides what happens; the item number serves to find the tag and to name the item
// in the log.
void TfrmWelcome::RssJump(int anItemNo) {
  const QString tag = FNewsControl->RVData().GetItemTag(anItemNo);
  switch (app::NewsLinkAction(tag)) {
    case app::TVlxNewsLinkAction::ActivateFeed:
      // The choice is stored for the next time the page is shown. The download is then started
      // directly, without the ShowRss check of DoUpdateRssContent, so it runs even when no
      // settings are there to store it.
      if (const auto settings = Settings()) settings->SetShowRss(true);
      DownloadRssContent();
      break;
    case app::TVlxNewsLinkAction::OpenAddress:
      if (OpenAddress) OpenAddress(tag);
      break;
    case app::TVlxNewsLinkAction::Unknown:
      DebugLog(QStringLiteral("Unknown URL \"%1\" for item #%2").arg(tag).arg(anItemNo));
      break;
  }
}

// Only local files are considered; web addresses in the drag are left out. The verdict is kept in
// FDropAccepted because dropEvent relies on it instead of testing the files again.
void TfrmWelcome::dragEnterEvent(QDragEnterEvent* anEvent) {
  QStringList files;
  for (const QUrl& url : anEvent->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  FDropAccepted = app::IsProjectFileDrop(files);
  if (FDropAccepted) anEvent->acceptProposedAction();
  else anEvent->ignore();
}

void TfrmWelcome::dropEvent(QDropEvent* anEvent) {
  QStringList files;
  for (const QUrl& url : anEvent->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  // The list is gathered anew from the drop event, so it is checked for being empty even after an
  // accepted drag.
  if (!FDropAccepted || files.isEmpty()) return anEvent->ignore();
  anEvent->acceptProposedAction();
  if (OnDropProject) OnDropProject(files.front());
}

}  // namespace vlx::ui
