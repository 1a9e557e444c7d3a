/*
 * Shows a library item as a titled popup and fills its picture either at once or after background
 * scaling. The manager passes titles, placement and item to the popup. SetLibraryItem cancels the
 * pending scaling, then shows an icon or goes through the picture cache. A picture that fits is
 * shown directly; a larger one puts up the loading text while a pool task scales it and posts the
 * result back to the main thread. The cache and the widgets are touched on the main thread only,
 * and the pool task shares just a cancel flag with it.
 */
#include "ui/hint_window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include "app/library_preview.h"
#include "platform/di/container.h"
#include "services/debug_logging_service.h"

namespace vlx::ui {

namespace {
// Converts a length designed for 96 dpi to the widget's screen, dropping the fraction: 200 at 144
// dpi gives 300, and 128 at 110 dpi gives 146. Without a screen the length stays as it is.
int Scaled(const QWidget& aWidget, int aPixelsAt96) {
  const QScreen* screen = aWidget.screen();
  return int(aPixelsAt96 * (screen ? screen->logicalDotsPerInch() / 96.0 : 1.0));
}

void LogFailure(const QString& aTitle) {
  if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(aTitle);
}
}  // namespace

TwinHint::TwinHint(app::TVlxAppSession& aSession, QWidget* aMainWindow)
    : QWidget(aMainWindow, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FSession(aSession),
      FMainWindow(aMainWindow) {
  setObjectName(QStringLiteral("winHint"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  // The default reader can be replaced from outside; it is called only when the cache has no entry
  // for the item.
  PictureBytes = [this](const QString& anItemId, int aSource) {
    return app::LibraryItemPictureBytes(FSession, anItemId, aSource);
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  FTitle = new QLabel(this);
  FTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FPreview = new QLabel(this);
  FPreview->setObjectName(QStringLiteral("imgPreview"));
  FPreview->setAlignment(Qt::AlignCenter);
  FSubtitle = new QLabel(this);
  FSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
  layout->addWidget(FTitle);
  layout->addWidget(FPreview, 1);
  layout->addWidget(FSubtitle);
  FAutoHide = new QTimer(this);
  FAutoHide->setInterval(5000);
  FAutoHide->setSingleShot(true);
  connect(FAutoHide, &QTimer::timeout, this, &QWidget::hide);
  const int side = Scaled(*this, 200);
  resize(side, side);

  if (auto events = di::FindService<services::IVlxCliServiceEvents>()) {
    FSubscriptions.push_back(events->OnBeforeProjectClose().Subscribe([this] { FThumbnailCache.clear(); }));
    auto drop = [this](const QStringList& anIds) {
      // An empty list means every item, so the whole cache goes; otherwise only the listed ids are
      // dropped, and an id that isn't cached does no harm.
      if (anIds.isEmpty()) FThumbnailCache.clear();
      for (const QString& id : anIds) FThumbnailCache.erase(id);
    };
    FSubscriptions.push_back(events->OnLibraryItemCacheDeletionNeeded().Subscribe(drop));
    FSubscriptions.push_back(events->OnLibraryItemCacheInvalidationNeeded().Subscribe(drop));
  }
}

// A running task is not waited for: it owns its picture and a share of the flag, so it can finish
// after the popup is gone.
TwinHint::~TwinHint() { CancelTask(); }

int TwinHint::PreviewSize() const { return Scaled(*this, 128); }

// Raises the flag shared with the latest task and lets go of it. The next task gets a new flag, so
// cancelling one never affects another.
void TwinHint::CancelTask() {
  if (FTaskCancelled) *FTaskCancelled = true;
  FTaskCancelled.reset();
}

void TwinHint::SetLibraryItem(const QString& anItemId, int anItemKind, int anItemSource) {
  FLibraryItemId = anItemId;
  FLibraryItemKind = anItemKind;
  FLibraryItemSource = anItemSource;
  CancelTask();
  if (app::LibraryItemShowsPicture(anItemKind, anItemSource)) {
    DisplayThumbnailContent();
  } else {
    SetThumbnail(style()->standardIcon(QStyle::SP_FileIcon).pixmap(PreviewSize()).toImage());
  }
}

void TwinHint::DisplayThumbnailContent() {
  QImage picture;
  try {
    auto cached = FThumbnailCache.find(FLibraryItemId);
    if (cached != FThumbnailCache.end()) {
      picture = cached->second;
    } else {
      if (!picture.loadFromData(PictureBytes(FLibraryItemId, FLibraryItemSource))) {
        // A missing or unreadable picture shows the kind's large icon.
        SetThumbnail(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(PreviewSize()).toImage());
        // Nothing is cached here, so the next request for this item reads its bytes again.
        return;
      }
      FThumbnailCache[FLibraryItemId] = picture;
    }
  } catch (...) {
    LogFailure(QStringLiteral("TwinHint.DoDisplayThumbnailContent"));
    return;
  }
  const int side = PreviewSize();
  // Small pictures are never enlarged. This is also the way out for a picture whose scaled copy is
  // already cached.
  if (std::max(picture.width(), picture.height()) <= side) {
    SetThumbnail(picture);
    return;
  }
  SetLoading(true);
  // The task scales its own copy (QImage shares the pixels until one is changed, and scaling
  // makes a new image), so the cache may drop the picture meanwhile.
  auto cancelled = std::make_shared<std::atomic_bool>(false);
  FTaskCancelled = cancelled;
  const QString id = FLibraryItemId;
  QPointer<TwinHint> self(this);
  QThreadPool::globalInstance()->start([picture, side, cancelled, self, id] {
    if (*cancelled) return;
    const QImage scaled = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A second look after the slow step saves posting a result nobody wants.
    if (*cancelled) return;
    // Posted to the application object because the popup may die first. The check that counts runs
    // there, on the main thread, where the popup is also cancelled and used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [scaled, cancelled, self, id] {
          // Another item was asked for, or the popup is gone: the result is stale.
          if (!self || *cancelled) return;
          self->ThumbnailScaled(id, scaled);
        },
        Qt::QueuedConnection);
  });
}

void TwinHint::ThumbnailScaled(const QString& anItemId, const QImage& aScaled) {
  if (anItemId != FLibraryItemId) return;
  // The cache keeps the scaled picture for the next showing, when it still holds the item.
  auto cached = FThumbnailCache.find(anItemId);
  // Only an existing entry is replaced, so an item dropped during scaling doesn't come back. With
  // a preview of 128, an 800 x 400 picture is kept as 128 x 64 and is shown without a task next
  // time.
  if (cached != FThumbnailCache.end()) cached->second = aScaled;
  SetThumbnail(aScaled);
}

void TwinHint::SetThumbnail(const QImage& aPicture) {
  FLoading = false;
  FPicture = aPicture;
  FPreview->setPixmap(QPixmap::fromImage(aPicture));
}

void TwinHint::SetLoading(bool aValue) {
  // When one large picture follows another still loading, the loading text simply stays.
  if (aValue == FLoading) return;
  FLoading = aValue;
  FPicture = QImage();
  FPreview->setPixmap(QPixmap());
  FPreview->setText(aValue ? QStringLiteral("...") : QString());
}

void TwinHint::SetTitle(const QString& aTitle) {
  // The 8 pixels are the layout's left and right margins of 4 each.
  FTitle->setText(FTitle->fontMetrics().elidedText(aTitle, Qt::ElideRight, width() - 8));
  FTitle->setVisible(!aTitle.isEmpty());
}

void TwinHint::SetSubTitle(const QString& aSubTitle) {
  FSubtitle->setText(FSubtitle->fontMetrics().elidedText(aSubTitle, Qt::ElideRight, width() - 8));
  FSubtitle->setVisible(!aSubTitle.isEmpty());
}

void TwinHint::ShowHintWindow(const QRect& aCallerBoundsRect, const QRect& aCallerRect) {
  // The main window is held weakly; without one, the left edge of the caller's bounds stands in.
  const int mainLeft = FMainWindow ? FMainWindow->frameGeometry().left() : aCallerBoundsRect.left();
  setGeometry(app::HintWindowPlacement(aCallerBoundsRect, aCallerRect, mainLeft, Scaled(*this, 200)));
  FAutoHide->start();
  show();
  raise();
}

void TwinHint::enterEvent(QEnterEvent* aEvent) {
  QWidget::enterEvent(aEvent);
  hide();
}

void TwinHint::paintEvent(QPaintEvent* aEvent) {
  QWidget::paintEvent(aEvent);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // A one pixel outline reaches one pixel past the given width and height, so both are cut by one
  // to keep the right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TVlxCliServiceHintManager::Hide() {
  if (FHintWindow) FHintWindow->hide();
}

void TVlxCliServiceHintManager::ShowLibrayItemPreview(const QString& anItemId, int anItemKind, int anItemSource,
                                                      const QString& aTopTitle, const QString& aBottomTitle,
                                                      const QRect& aCallerBoundsRect, const QRect& aCallerRect) {
  if (!FHintWindow) return;
  try {
    FHintWindow->SetTitle(aTopTitle);
    FHintWindow->SetSubTitle(aBottomTitle);
    FHintWindow->ShowHintWindow(aCallerBoundsRect, aCallerRect);
    FHintWindow->SetLibraryItem(anItemId, anItemKind, anItemSource);
  } catch (...) {
    // The two titles are filled in by one call, so a percent sign and digit inside the first title
    // is not taken for a placeholder.
    LogFailure(QStringLiteral("TVlxCliServiceHintManager.ShowLibrayItemPreview(\"%1\", %2, \"%3\", \"%4\")")
                   .arg(anItemId)
                   .arg(anItemKind)
                   .arg(aTopTitle, aBottomTitle));
    throw;
  }
}

}  // namespace vlx::ui
