// The library item dialog on the offscreen platform over a new project: each kind's gallery and
// page, a picture inserted with its file chosen by a click and its name typed, a refused OK that
// keeps the dialog open with the message shown, an edited movie's size, a drop of a file on the
// included preview. Each page is saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/library/library_item_dialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/dialogs/dialog_messages.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/topics/func_topics.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "tests/import/import_fixture.h"
#include "ui/icons/icon_lists.h"

namespace vlx::ui {
namespace {

using vlx::test::TRecordingNotification;

QByteArray PngBytes() {
  QImage image(64, 40, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class LibraryItemDialog : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    SetWindowIcons(&Icons);
    Window = std::make_unique<TwinLibraryItem>(Session());
    Window->Controller().Host.SaveCurrentFrame = [this] { Log << QStringLiteral("save frame"); };
    Window->Controller().Host.ReloadCurrentFrame = [this] { Log << QStringLiteral("reload frame"); };
    Png = Write(QStringLiteral("Blue sky.png"), PngBytes());
    TRecordingNotification::Answer = [](const QString&) { return app::mrYes; };
  }
  void TearDown() override {
    Window.reset();
    SetWindowIcons(nullptr);
    TRecordingNotification::Answer = nullptr;
    vlx::test::TImportTest::TearDown();
  }
  template <class T>
  T* Child(const char* aName) {
    T* child = Window->findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
  }
  void Shot(const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    Window->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }
  QStringList Gallery() {
    QStringList entries;
    auto* gallery = Child<QListWidget>("galCustomizeItem");
    for (int i = 0; i < gallery->count(); ++i) entries << gallery->item(i)->data(Qt::AccessibleTextRole).toString();
    return entries;
  }
  // Runs aStep once the modal dialog shows.
  void WhenShown(std::function<void()> aStep) {
    QTimer::singleShot(0, Window.get(), [this, aStep] {
      if (!Window->isVisible()) return WhenShown(aStep);
      aStep();
    });
  }

  TVlxIcons Icons;
  std::unique_ptr<TwinLibraryItem> Window;
  QStringList Log;
  QString Png;
};

TEST_F(LibraryItemDialog, EachKindShowsItsStorageChoicesAndPage) {
  struct TCase {
    int Kind;
    const char* Shot;
    QStringList Gallery;
    bool Properties;
  };
  const TCase cases[] = {
      {1, "library-item-picture", {"Include File", "External File", "URL"}, false},
      {2, "library-item-movie", {"Include File", "External File", "URL"}, true},
      {3, "library-item-document", {"Include File", "External File"}, false},
      {5, "library-item-variable", {"Variable Value"}, false},
      {6, "library-item-html", {"HTML Code", "External File"}, false},
      {7, "library-item-snippet", {"Snippet Content"}, false},
      {8, "library-item-folder", {"Folder"}, false},
      {9, "library-item-imagemap", {"Image map"}, false},
      {10, "library-item-barcode", {"Barcode"}, false},
  };
  Window->show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    Window->Controller().PrepareInsert(c.Kind, QString());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Insert an item into the library..."));
    EXPECT_EQ(Gallery(), c.Gallery);
    EXPECT_EQ(Child<QListWidget>("galCustomizeItem")->currentRow(), 0);
    EXPECT_EQ(Child<QWidget>("pnlProperties")->isVisible(), c.Properties);
    QTest::qWait(20);
    Shot(QString::fromLatin1(c.Shot));
  }
  // The picture's preview says that nothing is included; the URL page is one click away.
  Window->Controller().PrepareInsert(1, QString());
  EXPECT_EQ(Child<QLabel>("imgIncluded")->text(), QStringLiteral("(No file included)"));
  EXPECT_FALSE(Child<QToolButton>("actnIncludedRemoveFile")->isEnabled());
  auto* gallery = Child<QListWidget>("galCustomizeItem");
  QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, gallery->visualItemRect(gallery->item(2)).center());
  EXPECT_EQ(Window->Controller().Page(), app::TVlxLibraryItemPage::Url);
  EXPECT_EQ(Child<QStackedWidget>("pcItemSettings")->currentIndex(), int(app::TVlxLibraryItemPage::Url));
  Window->hide();
}

TEST_F(LibraryItemDialog, APictureIsInsertedWithItsFileAndTypedName) {
  Window->OpenFileAnswer = [this](const app::TVlxFileDialogRequest&) { return Png; };
  bool refused = false;
  WhenShown([&] {
    EXPECT_EQ(Log, QStringList{"save frame"});
    // OK without a file is refused; the dialog stays.
    QTest::mouseClick(Window->OkButton(), Qt::LeftButton);
    refused = Window->isVisible() && TRecordingNotification::Messages.size() == 1;
    QTest::mouseClick(Child<QToolButton>("actnIncludedIncludeFile"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("edItemName")->text(), QStringLiteral("Blue sky"));
    EXPECT_EQ(Child<QToolButton>("actnIncludedIncludeFile")->text(), QStringLiteral("Replace file..."));
    EXPECT_FALSE(Child<QLabel>("imgIncluded")->pixmap().isNull());
    Shot(QStringLiteral("library-item-picture-included"));
    auto* name = Child<QLineEdit>("edItemName");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Header"));
    QTest::mouseClick(Window->OkButton(), Qt::LeftButton);
  });
  TRecordingNotification::Messages.clear();
  EXPECT_EQ(Window->Controller().InsertPicture(QString()), app::mrOk);
  EXPECT_TRUE(refused);
  EXPECT_EQ(Log, (QStringList{"save frame", "reload frame"}));
  const QString id = Window->Controller().LibraryItemId();
  data::TVlxLibraryItems& items = *Session().VlxLibraryItems;
  EXPECT_EQ(items.GetItemCaption(id), QStringLiteral("Header"));
  EXPECT_EQ(items.GetItemKind(id), 1);
  EXPECT_EQ(items.GetItemContent(id).value_or(QByteArray()), PngBytes());

  // Edited as a movie would be: the size boxes go to the meta values.
  items.SetItemKind(id, 2);
  WhenShown([&] {
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Edit library item Header"));
    auto* width = Child<QSpinBox>("edWidth");
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("480"));
    QTest::mouseClick(Window->OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(Window->Controller().EditLibraryItem(id), app::mrOk);
  EXPECT_EQ(Session().VlxLibraryItemsMeta->GetItemMetaIntValue(id, QStringLiteral("width"), 0), 480);
  // Escape cancels.
  WhenShown([&] { QTest::keyClick(Window.get(), Qt::Key_Escape); });
  EXPECT_EQ(Window->Controller().EditLibraryItem(id), app::mrCancel);
}

TEST_F(LibraryItemDialog, AFileDroppedOnThePreviewIsIncluded) {
  Window->Controller().PrepareInsert(1, QString());
  Window->show();
  auto* preview = Child<QLabel>("imgIncluded");
  auto drop = [&](const QString& aFile) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(aFile)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(preview, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(preview, &dropped);
    return accepted;
  };
  EXPECT_FALSE(drop(Write(QStringLiteral("notes.txt"), "text")));
  EXPECT_TRUE(Window->Controller().IncludedFile().isEmpty());
  EXPECT_TRUE(drop(Png));
  EXPECT_EQ(Window->Controller().IncludedFile(), Png);
  EXPECT_EQ(Child<QLineEdit>("edItemName")->text(), QStringLiteral("Blue sky"));
  Window->hide();
}

TEST_F(LibraryItemDialog, AnImageMapShowsItsShapesOverThePictureAndASnippetItsText) {
  Window->Controller().PrepareInsert(9, QString());
  Window->Controller().SetIncludedFile(Png);
  Window->show();
  const QImage plain = Child<QLabel>("imgImageMap")->pixmap().toImage();
  Window->Controller().Hooks.EditImageMap = [](const QByteArray& aPicture, const QString& aText) {
    EXPECT_FALSE(aPicture.isEmpty());
    EXPECT_TRUE(aText.isEmpty());
    return std::optional<QString>(QStringLiteral("R|4|4|30|20|Sky|urltopic,https://example.com,,|C|45|20|10|Sun||"));
  };
  QTest::mouseClick(Child<QToolButton>("actnImgMapUpdate"), Qt::LeftButton);
  EXPECT_EQ(Window->Controller().ImageMapData().left(2), QStringLiteral("R|"));
  const QImage drawn = Child<QLabel>("imgImageMap")->pixmap().toImage();
  ASSERT_EQ(drawn.size(), plain.size());
  EXPECT_NE(drawn.pixelColor(10, 10), plain.pixelColor(10, 10));
  EXPECT_EQ(drawn.pixelColor(60, 38), plain.pixelColor(60, 38));
  QTest::qWait(20);
  Shot(QStringLiteral("library-item-imagemap-shapes"));

  // A snippet made in the popup shows its text.
  Window->Controller().PrepareInsert(7, QString());
  Window->Controller().Hooks.EditSnippet = [this](QByteArray& aSnippet) {
    editing::TVlxEditor& helper = *editing::EditingPartOf(Session()).VlxEditor;
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    e->RVData().AddNL(QStringLiteral("Contact support at any time."), 0, 0);
    rtl::TBytesStream out;
    helper.GetContentAsStream(e, &out);
    aSnippet = out.Bytes();
    helper.DestroyTemporaryEditor(e);
    return app::mrOk;
  };
  QTest::mouseClick(Child<QToolButton>("actnSnippetUpdate"), Qt::LeftButton);
  EXPECT_TRUE(Child<QToolButton>("actnSnippetClear")->isEnabled());
  QTest::qWait(20);
  Shot(QStringLiteral("library-item-snippet-content"));
  QTest::mouseClick(Child<QToolButton>("actnSnippetClear"), Qt::LeftButton);
  EXPECT_TRUE(Window->Controller().SnippetData().isEmpty());
  Window->hide();
}

TEST_F(LibraryItemDialog, TheDialogCannotBeClosedWhileAConversionRewritesTheTopics) {
  Window->Controller().PrepareInsert(1, QString());
  Window->Controller().Name = QStringLiteral("Logo");
  Window->Controller().SetIncludedFile(Png);
  ASSERT_TRUE(Window->Controller().CloseQuery());
  const QString logo = Window->Controller().LibraryItemId();
  data::TVlxTopics& topics = *Session().VlxTopics;
  editing::TVlxEditor& helper = *editing::EditingPartOf(Session()).VlxEditor;
  for (int t = 0; t < 3; ++t) {
    const QString id = topics.CreateTopic();
    topics.MoveTopic(id, topics.GetProjectTopic(), data::vtamAddChild);
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    e->RVData().AddNL(QStringLiteral("Text"), 0, 0);
    e->Format();
    e->SetCaret(0, 5);
    editing::InsertLibraryItem(editing::EditingContextOf(Session()), e, logo, false);
    helper.SetAsTopicContent(e, id);
    helper.DestroyTemporaryEditor(e);
  }
  ASSERT_TRUE(Window->Controller().PrepareEdit(logo));
  Window->show();
  // While the topics are rewritten: Escape and closing leave the dialog open, its OK disabled.
  int tries = 0;
  bool stayed = true;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!Window->Controller().Converting()) return;
    ++tries;
    EXPECT_FALSE(Window->OkButton()->isEnabled());
    EXPECT_TRUE(Child<QWidget>("pbProgress")->isVisible());
    Window->reject();
    Window->close();
    stayed = stayed && Window->isVisible();
  });
  timer.start(0);
  Window->Controller().ConvertToImageMap();
  timer.stop();
  EXPECT_GT(tries, 0);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Window->OkButton()->isEnabled());
  EXPECT_FALSE(Child<QWidget>("pbProgress")->isVisible());
  EXPECT_EQ(Child<QStackedWidget>("pcItemSettings")->currentIndex(), int(app::TVlxLibraryItemPage::ImageMap));
  Window->hide();
}

}  // namespace
}  // namespace vlx::ui
