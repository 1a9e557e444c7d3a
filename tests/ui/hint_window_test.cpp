// The library item preview: cached thumbnails, scaling off the main thread, and results that
// come too late.
#include "ui/hint_window.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QThreadPool>

#include "app/app_session.h"
#include "services/events.h"

namespace {

QByteArray PngOf(QSize aSize, QColor aColour) {
  QImage image(aSize, QImage::Format_RGB32);
  image.fill(aColour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class HintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FHint = std::make_unique<vlx::ui::TwinHint>(FSession);
    FHint->PictureBytes = [this](const QString& anId, int) {
      ++FReads[anId];
      return anId == QLatin1String("BIG") ? PngOf({900, 600}, Qt::red) : PngOf({40, 30}, Qt::blue);
    };
  }
  void Settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
  vlx::app::TVlxAppSession FSession;
  std::unique_ptr<vlx::ui::TwinHint> FHint;
  std::map<QString, int> FReads;
};

TEST_F(HintWindow, ASmallPictureShowsAtOnceABigOneIsScaledOnceAndCached) {
  FHint->SetLibraryItem(QStringLiteral("SMALL"), 1, 1);
  EXPECT_FALSE(FHint->Loading());
  EXPECT_EQ(FHint->Picture().size(), QSize(40, 30));
  FHint->SetLibraryItem(QStringLiteral("BIG"), 1, 1);
  EXPECT_TRUE(FHint->Loading());
  Settle();
  EXPECT_FALSE(FHint->Loading());
  const int side = FHint->PreviewSize();
  EXPECT_EQ(FHint->Picture().size(), QSize(side, side * 600 / 900));
  // The scaled picture stays in the cache: shown at once the next time, nothing read again.
  FHint->SetLibraryItem(QStringLiteral("BIG"), 1, 1);
  EXPECT_FALSE(FHint->Loading());
  EXPECT_EQ(FReads[QStringLiteral("BIG")], 1);
}

TEST_F(HintWindow, AScalingResultForAnItemNoLongerShownNeverReplacesTheNewOne) {
  FHint->SetLibraryItem(QStringLiteral("BIG"), 1, 1);
  FHint->SetLibraryItem(QStringLiteral("SMALL"), 9, 2);
  Settle();
  EXPECT_EQ(FHint->Picture().pixelColor(0, 0), QColor(Qt::blue));
  // The popup gone before its task ends: the result is dropped without touching it.
  FHint->SetLibraryItem(QStringLiteral("BIG"), 1, 1);
  EXPECT_TRUE(FHint->Loading());
  FHint.reset();
  Settle();
}

TEST_F(HintWindow, AnInvalidatedItemIsReadAgainAndOtherKindsShowNoContent) {
  auto events = vlx::di::ServiceLocator<vlx::services::IVlxCliServiceEvents>();
  FHint->SetLibraryItem(QStringLiteral("SMALL"), 1, 1);
  FHint->SetLibraryItem(QStringLiteral("SMALL"), 1, 1);
  EXPECT_EQ(FReads[QStringLiteral("SMALL")], 1);
  events->OnLibraryItemCacheInvalidationNeeded().Invoke({QStringLiteral("SMALL")});
  FHint->SetLibraryItem(QStringLiteral("SMALL"), 1, 1);
  EXPECT_EQ(FReads[QStringLiteral("SMALL")], 2);
  // A snippet, a folder, a picture from a web address: no picture of their own is read.
  for (auto [kind, source] : {std::pair{7, 1}, std::pair{8, 1}, std::pair{1, 3}}) FHint->SetLibraryItem(QStringLiteral("X"), kind, source);
  EXPECT_EQ(FReads.count(QStringLiteral("X")), 0u);
}

}  // namespace
