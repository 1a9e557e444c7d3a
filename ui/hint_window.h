// The library item preview: a small borderless popup beside the hovered node of the library tree
// with the item's title, a picture (the thumbnail of a picture, image map or barcode item,
// otherwise the kind's icon) and a subtitle. It hides after five seconds or when the pointer
// enters it. Pictures are decoded once and cached per item id; one larger than the preview is
// scaled on the shared thread pool from a copy of the cached picture, and a result that comes
// after another item was asked for, or after the popup is gone, is dropped. The hint manager
// service drives it. Main thread only, but for the scaling.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "services/events.h"
#include "shared/vlx_service.h"

class QLabel;
class QTimer;

namespace vlx::app {
class TVlxAppSession;
}

namespace vlx::ui {

class TwinHint : public QWidget {
  Q_OBJECT
 public:
  explicit TwinHint(app::TVlxAppSession& aSession, QWidget* aMainWindow = nullptr);
  ~TwinHint() override;

  void SetLibraryItem(const QString& anItemId, int anItemKind, int anItemSource);
  void SetTitle(const QString& aTitle);
  void SetSubTitle(const QString& aSubTitle);
  // Places the popup beside aCallerRect within aCallerBoundsRect (screen coordinates), restarts
  // the five seconds and shows it without taking the focus.
  void ShowHintWindow(const QRect& aCallerBoundsRect, const QRect& aCallerRect);

  // The picture bytes of an item (id, source); the library's by default.
  std::function<QByteArray(const QString&, int)> PictureBytes;
  // The picture shown now, and whether the loader shows instead.
  QImage Picture() const { return FPicture; }
  bool Loading() const { return FLoading; }
  // The side of the square preview area, in pixels.
  int PreviewSize() const;

 protected:
  void enterEvent(QEnterEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  void DisplayThumbnailContent();
  void SetThumbnail(const QImage& aPicture);
  void SetLoading(bool aValue);
  void ThumbnailScaled(const QString& anItemId, const QImage& aScaled);
  void CancelTask();

  app::TVlxAppSession& FSession;
  QPointer<QWidget> FMainWindow;
  QString FLibraryItemId;
  int FLibraryItemKind = 0;
  int FLibraryItemSource = 0;
  std::map<QString, QImage> FThumbnailCache;
  std::shared_ptr<std::atomic_bool> FTaskCancelled;
  QImage FPicture;
  bool FLoading = false;
  QLabel* FTitle = nullptr;
  QLabel* FPreview = nullptr;
  QLabel* FSubtitle = nullptr;
  QTimer* FAutoHide = nullptr;
  std::vector<services::TVlxEventSubscription> FSubscriptions;
};

class IVlxCliServiceHintManager : public virtual IVlxService {
 public:
  virtual void Hide() = 0;
  // Title, subtitle, placement, then the item (which starts loading its preview).
  virtual void ShowLibrayItemPreview(const QString& anItemId, int anItemKind, int anItemSource, const QString& aTopTitle,
                                     const QString& aBottomTitle, const QRect& aCallerBoundsRect,
                                     const QRect& aCallerRect) = 0;
};

// Nothing to do until the window run gives it the popup (SetHintWindow).
class TVlxCliServiceHintManager : public TVlxService, public IVlxCliServiceHintManager {
  VLX_CLASS_NAME(TVlxCliServiceHintManager)
 public:
  void SetHintWindow(TwinHint* aHintWindow) { FHintWindow = aHintWindow; }
  void Hide() override;
  void ShowLibrayItemPreview(const QString& anItemId, int anItemKind, int anItemSource, const QString& aTopTitle,
                             const QString& aBottomTitle, const QRect& aCallerBoundsRect,
                             const QRect& aCallerRect) override;

 private:
  QPointer<TwinHint> FHintWindow;
};

}  // namespace vlx::ui
