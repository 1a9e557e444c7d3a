// The mass import window: files handed over and dropped, the sorted grid over the rows in their
// added order, the toolbar's commands and the import through OK.
#include "ui/library/library_import_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include "data/library/func_library_items.h"
#include "tests/support/isolated_home.h"
#include "tests/ui/dialogs/dialog_fixture.h"

namespace {

using vlx::test::TRecordingNotification;
using vlx::ui::TwinLibraryImport;

vlx::test::TIsolatedHome IsolatedHome;

QString U(const char* aText) { return QString::fromUtf8(aText); }

class LibraryImportWindow : public vlx::test::DialogFixture {
 protected:
  QString Write(const QString& aName) {
    const QString path = FDir.filePath(aName);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes of " + aName.toUtf8());
    return path;
  }
  static QStringList Column(QTableWidget* aGrid, int aColumn) {
    QStringList texts;
    for (int i = 0; i < aGrid->rowCount(); ++i) texts << aGrid->item(i, aColumn)->text();
    return texts;
  }
  static void Drop(QWidget* aTarget, const QStringList& aFiles) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : aFiles) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aTarget, &enter);
    QDragMoveEvent move(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aTarget, &move);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aTarget, &drop);
    delete data;
  }
};

TEST_F(LibraryImportWindow, HandedOverFilesShowSortedAndOkImportsThemInTheOrderAdded) {
  const QStringList files{Write(U("zeta.png")), Write(U("alpha.docx")), Write(U("mid.mp4")), Write(U("skip.zip"))};
  QStringList ids;
  WhenModal([&](QWidget* aModal) {
    auto* dialog = qobject_cast<TwinLibraryImport*>(aModal);
    ASSERT_NE(dialog, nullptr);
    auto* grid = dialog->findChild<QTableWidget*>(U("grdItems"));
    EXPECT_EQ(Column(grid, 0), (QStringList{U("alpha"), U("mid"), U("zeta")}));
    EXPECT_EQ(Column(grid, 1), (QStringList{U("Document"), U("Movie"), U("Picture")}));
    EXPECT_EQ(Column(grid, 2), QStringList(3, U("Include file in project")));
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_TRUE(grid->isColumnHidden(4));
    auto* parent = dialog->findChild<QComboBox*>(U("cmbParentFolder"));
    EXPECT_EQ(parent->currentText(), U("Library items"));
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(U("chkRelativePaths"))->isEnabled()) << "an unsaved project";
    EXPECT_FALSE(dialog->findChild<QAction*>(U("actnRemoveItems"))->isEnabled()) << "nothing selected";
    EXPECT_FALSE(dialog->findChild<QLabel*>(U("lblCreateFolder"))->isEnabled()) << "no folder creator installed";
    Shot(dialog, U("library_import"));
    dialog->OkButton()->click();
  });
  EXPECT_EQ(vlx::ui::ShowImportForFiles(Scope(), files, &ids), 1);
  auto& items = *Session().VlxLibraryItems;
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(items.GetItemCaption(ids[0]), U("zeta"));
  EXPECT_EQ(items.GetItemCaption(ids[1]), U("alpha"));
  EXPECT_EQ(items.GetItemKind(ids[2]), 2);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  EXPECT_EQ(vlx::ui::ShowImportForFiles(Scope(), static_cast<const QStringList*>(nullptr), &ids), 0);
}

TEST_F(LibraryImportWindow, DroppingUnsupportedFilesWarnsAndTheSelectionCommandsChangeTheSelectedRows) {
  TwinLibraryImport dialog(Scope());
  dialog.show();
  auto* grid = dialog.findChild<QTableWidget*>(U("grdItems"));
  Drop(grid->viewport(), {Write(U("a.zip"))});
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{U("No files were added. Please make sure that those file types are supported.")});
  TRecordingNotification::Messages.clear();
  Drop(grid->viewport(), {Write(U("b.PNG")), Write(U("a.gif")), Write(U("c.rtf"))});
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  EXPECT_EQ(dialog.ShownRows(), (QList<int>{1, 0, 2}));
  dialog.SelectRows({0, 2});
  ASSERT_TRUE(dialog.findChild<QAction*>(U("actnRemoveItems"))->isEnabled());
  dialog.findChild<QAction*>(U("actnTogglePictureImageMap"))->trigger();
  EXPECT_EQ(Column(grid, 1), (QStringList{U("Picture"), U("Image Map"), U("Document")}));
  dialog.findChild<QAction*>(U("actnToggleIncludedExternal"))->trigger();
  EXPECT_EQ(Column(grid, 2),
            (QStringList{U("Include file in project"), U("Include file in project"), U("Link to external file")}));
  TRecordingNotification::Answer = [](const QString& aMessage) { return aMessage == U("Delete record?") ? 6 : 7; };
  dialog.findChild<QAction*>(U("actnRemoveItems"))->trigger();
  EXPECT_EQ(Column(grid, 0), QStringList{U("a")});
  EXPECT_EQ(dialog.Model().Rows().size(), 1);
}

TEST_F(LibraryImportWindow, CreateFolderSelectsTheNewFolder) {
  vlx::ui::SetLibraryFolderCreator([this](QWidget*) {
    auto& items = *Session().VlxLibraryItems;
    const QString id = items.CreateItem();
    items.SetItemKind(id, vlx::data::likFolder);
    items.SetItemCaption(id, U("Screens"));
    return id;
  });
  TwinLibraryImport dialog(Scope());
  dialog.show();
  EXPECT_TRUE(dialog.findChild<QLabel*>(U("lblCreateFolder"))->isEnabled());
  dialog.AddFiles({Write(U("x.png"))});
  dialog.findChild<QLabel*>(U("lblCreateFolder"))->linkActivated(U("create"));
  auto* parent = dialog.findChild<QComboBox*>(U("cmbParentFolder"));
  EXPECT_EQ(parent->currentText(), U("Screens"));
  dialog.accept();
  EXPECT_EQ(Session().VlxLibraryItems->GetItemParent(dialog.LastImportedIds().value(0)),
            parent->currentData().toString());
  vlx::ui::SetLibraryFolderCreator(nullptr);
}

}  // namespace
