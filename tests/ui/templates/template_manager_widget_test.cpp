// The template manager window on the offscreen platform, over copies of the program's templates
// and a user template root in a temporary folder: clicks and keys in, the saved template files
// out; each page saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/templates/template_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "document/model/zvroot.h"
#include "editing/editor/zediveru.h"
#include "generation/template_info_file.h"
#include "generation/templates.h"
#include "platform/ini/inifile.h"
#include "shared/utils/vlx_folders.h"
#include "tests/support/run/run_services.h"
#include "ui/icons/icon_lists.h"

namespace {

using vlx::test::TRecordingNotification;

// Queues aStep for the modal dialog opened next. Steps can be nested: one that is about to open a
// second dialog queues another first, which then runs in the inner dialog's loop with that dialog
// as the active modal widget.
void WhenModalThen(std::function<void(QWidget*)> aStep) {
  QTimer::singleShot(0, [aStep = std::move(aStep)] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    // The dialog is used again after the step, so aStep may close it but must not delete it.
    aStep(modal);
    // A step that failed half-way leaves its dialog open: the modal loop ends all the same.
    if (modal->isVisible()) modal->hide();
  });
}

void ManagerShot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  // Nothing is written unless the variable names a folder.
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // Pending layout and paint events are handled first, so the picture shows the window after the
  // latest change.
  QApplication::processEvents();
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// Finds a child by type and object name. A missing one is reported with its name, yet null is
// still returned, since a fatal assertion can't be used in a function that returns a value.
template <class T>
T* Named(QWidget* aParent, const char* aName) {
  T* found = aParent->findChild<T*>(QString::fromUtf8(aName));
  EXPECT_NE(found, nullptr) << aName;
  return found;
}

// Creates the parent folders and replaces any earlier content, so the fixture can write files into
// folders that don't exist yet and overwrite a copied one. A failed open ends this helper, not the
// calling test.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aBytes);
}

// Builds a system and a user template root in a temporary folder for each test. The tests count on
// what is written here: Blue has one variable, two scripts and one asset, so adding to it changes
// the numbers they expect.
class TemplateManagerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own templates are copied, so the window works on the copy and not on the
    // source folder.
    vlx::CopyFolder(QStringLiteral(VLX_TEMPLATES_SOURCE_DIR), Root.filePath(QStringLiteral("system")));
    WriteFile(User("html/Blue/template.info"),
              "[config]\nname=Blue\nextension=htm\n[var_Colour]\nname=Colour\nkind=color\n");
    WriteFile(User("html/Blue/page.pas.html"), "begin end.");
    WriteFile(User("html/Blue/toc.pas.js"), "var toc;");
    WriteFile(User("html/Blue/assets/site.css"), "body{}");
    // Book starts as a copy of the default report template. Its info file is written after the
    // copy, so that it replaces any that came along.
    vlx::CopyFolder(Root.filePath(QStringLiteral("system/pdf/default")), User("pdf/Book"));
    WriteFile(User("pdf/Book/template.info"), "[config]\nname=Book\nPageSize=Letter\n");
    // The two callbacks read Root through this fixture, so the catalogue must not outlive it.
    Catalogue = std::make_unique<vlx::generation::TVlxTemplates>(
        vlx::generation::TVlxTemplateFolders{[this] { return Root.filePath(QStringLiteral("system")); },
                                             [this] { return Root.filePath(QStringLiteral("user")); }});
    TRecordingNotification::Messages.clear();
    // The answer is static, and several tests leave their own handler in it, so it is reset both
    // before and after each test.
    TRecordingNotification::Answer = nullptr;
    vlx::ui::SetWindowIcons(&Icons);
  }
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    // The window code was given the address of a member of this fixture, so the pointer is
    // withdrawn before that member is destroyed.
    vlx::ui::SetWindowIcons(nullptr);
  }
  QString User(const char* aRelative) const {
    return Root.filePath(QStringLiteral("user/") + QString::fromUtf8(aRelative));
  }
  QString Config(const char* aFolder, const char* aSection, const char* aKey) const {
    const auto ini = vlx::generation::OpenTemplateInfoFile(User(aFolder) + QStringLiteral("/template.info"));
    return ini->ReadString(QString::fromUtf8(aSection), QString::fromUtf8(aKey), QStringLiteral("<none>"));
  }

  // Members are destroyed in reverse order, so the catalogue goes before the folder it refers to
  // is removed.
  QTemporaryDir Root;
  vlx::ui::TVlxIcons Icons;
  std::unique_ptr<vlx::generation::TVlxTemplates> Catalogue;
};

// Changes one setting and adds one variable, then checks in the saved file that both arrived and
// that the variable already there was kept.
TEST_F(TemplateManagerWindow, EditsTheGeneralSettingsAndVariablesAndSavesThem) {
  vlx::ui::TwinEditTemplate window(*Catalogue, nullptr);
  WhenModalThen([&](QWidget* aModal) {
    EXPECT_EQ(window.TemplateList()->currentText(), QStringLiteral("Blue"));
    EXPECT_FALSE(window.StandardWarning()->isVisible());
    auto* extension = Named<QLineEdit>(aModal, "edtExtension");
    EXPECT_EQ(extension->text(), QStringLiteral("htm"));
    // With the old text selected the typing replaces "htm"; otherwise the new extension would be
    // added to it.
    extension->selectAll();
    QTest::keyClicks(extension, QStringLiteral("xhtml"));
    ManagerShot(aModal, QStringLiteral("template-manager-general"));
    // The gallery row picks the page of settings: in these tests 0 is general, 1 variables, 2
    // scripts and 3 assets.
    window.HtmlGallery()->setCurrentRow(1);
    EXPECT_EQ(window.Variables()->topLevelItemCount(), 1);
    // Queued before the click below, which blocks until the variable dialog is closed. The new row
    // can therefore be checked right after the click.
    WhenModalThen([&](QWidget* aVariable) {
      QTest::keyClicks(aVariable->findChild<QLineEdit*>(QStringLiteral("edId")), QStringLiteral("Width"));
      QTest::keyClicks(aVariable->findChild<QLineEdit*>(QStringLiteral("edName")), QStringLiteral("Page width"));
      QTest::mouseClick(aVariable->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    });
    QTest::mouseClick(Named<QToolButton>(aModal, "actnNewVariable"), Qt::LeftButton);
    // This has to be fatal, because the next line dereferences the second row.
    ASSERT_EQ(window.Variables()->topLevelItemCount(), 2);
    EXPECT_EQ(window.Variables()->topLevelItem(1)->text(0), QStringLiteral("Width"));
    // Adding a variable doesn't select it, so the edit action stays disabled until a row is
    // chosen.
    EXPECT_FALSE(Named<QToolButton>(aModal, "actnEditVariable")->isEnabled());
    window.Variables()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(Named<QToolButton>(aModal, "actnDeleteVariable")->isEnabled());
    ManagerShot(aModal, QStringLiteral("template-manager-variables"));
    QTest::mouseClick(Named<QPushButton>(aModal, "btnSave"), Qt::LeftButton);
  });
  EXPECT_EQ(window.EditTemplates(QStringLiteral("Blue"), QStringLiteral("html")), 1);
  EXPECT_EQ(Config("html/Blue", "config", "extension"), QStringLiteral("xhtml"));
  EXPECT_EQ(Config("html/Blue", "var_Width", "name"), QStringLiteral("Page width"));
  // The untouched variable must survive the save with its kind.
  EXPECT_EQ(Config("html/Blue", "var_Colour", "kind"), QStringLiteral("color"));
}

// Covers two ways of not saving: a standard template whose controls are disabled, and a changed
// user template that is left without storing the change.
TEST_F(TemplateManagerWindow, AStandardTemplateIsReadOnlyAndCancelKeepsTheModifiedEntry) {
  vlx::ui::TwinEditTemplate window(*Catalogue, nullptr);
  // The file's bytes are taken before the window opens and compared after it closes, to show that
  // the standard template wasn't rewritten.
  const QByteArray standard = [&] {
    QFile file(Root.filePath(QStringLiteral("system/html/default/template.info")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  WhenModalThen([&](QWidget* aModal) {
    EXPECT_TRUE(window.StandardWarning()->isVisible());
    EXPECT_FALSE(Named<QPushButton>(aModal, "btnSave")->isEnabled());
    EXPECT_FALSE(Named<QPushButton>(aModal, "btnRename")->isEnabled());
    EXPECT_FALSE(Named<QLineEdit>(aModal, "edtExtension")->isEnabled());
    EXPECT_FALSE(Named<QToolButton>(aModal, "actnNewVariable")->isEnabled());
    window.HtmlGallery()->setCurrentRow(3);
    EXPECT_FALSE(Named<QToolButton>(aModal, "actnNewFolder")->isEnabled());
    ManagerShot(aModal, QStringLiteral("template-manager-standard-assets"));

    // Nothing has been changed yet, so this switch asks no question. The message count further
    // down relies on that.
    window.TemplateList()->setCurrentIndex(window.TemplateList()->findText(QStringLiteral("Blue")));
    EXPECT_FALSE(window.StandardWarning()->isVisible());
    window.HtmlGallery()->setCurrentRow(0);
    // One more character is enough to make the template count as modified.
    QTest::keyClicks(Named<QLineEdit>(aModal, "edtExtension"), QStringLiteral("l"));
    // The answer 2 refuses the switch, so the list must go back to Blue although Book was asked
    // for.
    TRecordingNotification::Answer = [](const QString&) { return 2; };
    window.TemplateList()->setCurrentIndex(window.TemplateList()->findText(QStringLiteral("Book")));
    EXPECT_EQ(window.TemplateList()->currentText(), QStringLiteral("Blue"));
    // One question for one attempt: putting the list back to Blue must not ask a second time.
    EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
    // Close asks again; No closes without saving.
    TRecordingNotification::Answer = [](const QString&) { return 7; };
    QTest::mouseClick(Named<QPushButton>(aModal, "btnCancel"), Qt::LeftButton);
  });
  EXPECT_EQ(window.EditTemplates(QStringLiteral("Default"), QStringLiteral("html")), 2);
  // The typed character never reached the disk.
  EXPECT_EQ(Config("html/Blue", "config", "extension"), QStringLiteral("htm"));
  QFile file(Root.filePath(QStringLiteral("system/html/default/template.info")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), standard);
}

// Deletes a script, adds a folder and moves an asset, checking the disk before and after Save,
// since these changes are held in the window until then.
TEST_F(TemplateManagerWindow, ScriptsAndAssetsChangeOnDiskOnlyWhenSaved) {
  vlx::ui::TwinEditTemplate window(*Catalogue, nullptr);
  WhenModalThen([&](QWidget* aModal) {
    window.HtmlGallery()->setCurrentRow(2);
    ASSERT_EQ(window.Scripts()->count(), 2);
    // The second entry is toc.pas.js; the check after the deletion shows that page.pas.html is the
    // one left.
    window.Scripts()->item(1)->setSelected(true);
    // The answer 6 confirms the deletion.
    TRecordingNotification::Answer = [](const QString&) { return 6; };
    QTest::mouseClick(Named<QToolButton>(aModal, "actnDeleteScript"), Qt::LeftButton);
    ASSERT_EQ(window.Scripts()->count(), 1);
    EXPECT_EQ(window.Scripts()->item(0)->text(), QStringLiteral("page.pas.html"));
    // The script is gone from the list but must stay on disk until the template is saved.
    EXPECT_TRUE(QFile::exists(User("html/Blue/toc.pas.js")));

    window.HtmlGallery()->setCurrentRow(3);
    QTest::mouseClick(Named<QToolButton>(aModal, "actnNewFolder"), Qt::LeftButton);
    // A new folder opens its name for editing in place, and that editor is a child of the tree's
    // viewport.
    auto* editor = window.Assets()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("fonts"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename runs once the name editor has let the item go.
    for (int i = 0; i < 100 && !window.AssetItem(QStringLiteral("/assets/fonts/")); ++i) QTest::qWait(10);
    EXPECT_NE(window.AssetItem(QStringLiteral("/assets/fonts/")), nullptr);
    // A file dropped onto the folder goes into it.
    window.Assets()->clearSelection();
    // DropAssets is given a target but no source: it moves the selected items, so site.css has to
    // be the one item selected.
    window.AssetItem(QStringLiteral("/assets/site.css"))->setSelected(true);
    // The drop is called directly with its target and position, without simulating a drag by
    // mouse.
    window.DropAssets(window.AssetItem(QStringLiteral("/assets/fonts/")), vlx::app::TVlxAssetDropPosition::dpOnto);
    ASSERT_NE(window.AssetItem(QStringLiteral("/assets/fonts/site.css")), nullptr);
    window.AssetItem(QStringLiteral("/assets/fonts/"))->setExpanded(true);
    window.Assets()->setCurrentItem(window.AssetItem(QStringLiteral("/assets/fonts/site.css")));
    EXPECT_TRUE(Named<QToolButton>(aModal, "actnEditAsset")->isEnabled());
    ManagerShot(aModal, QStringLiteral("template-manager-assets"));
    // The new folder already holds a file in the tree, yet nothing has been created on disk.
    EXPECT_FALSE(QDir(User("html/Blue/assets/fonts")).exists());
    QTest::mouseClick(Named<QPushButton>(aModal, "btnSave"), Qt::LeftButton);
  });
  EXPECT_EQ(window.EditTemplates(QStringLiteral("Blue"), QStringLiteral("html")), 1);
  EXPECT_FALSE(QFile::exists(User("html/Blue/toc.pas.js")));
  EXPECT_TRUE(QFile::exists(User("html/Blue/page.pas.html")));
  // A move needs both checks: the file is at the new path, and the one below shows it has left the
  // old path.
  EXPECT_TRUE(QFile::exists(User("html/Blue/assets/fonts/site.css")));
  EXPECT_FALSE(QFile::exists(User("html/Blue/assets/site.css")));
}

// A pdf template opens on the second page of the stack, which has a gallery of its own for the
// report settings.
TEST_F(TemplateManagerWindow, AReportTemplatesPageSettingsAreSaved) {
  vlx::ui::TwinEditTemplate window(*Catalogue, nullptr);
  WhenModalThen([&](QWidget* aModal) {
    EXPECT_EQ(window.Pages()->currentIndex(), 1);
    auto* paper = Named<QComboBox>(aModal, "cmbPaperSize");
    // This comes from PageSize in the info file written by the fixture.
    EXPECT_EQ(paper->currentText(), QStringLiteral("Letter"));
    EXPECT_FALSE(Named<QWidget>(aModal, "edtCustomWidth")->isEnabled());
    // Custom is chosen and left again, to check that the width box is enabled and then disabled
    // with it.
    paper->setCurrentIndex(paper->findText(QStringLiteral("Custom")));
    EXPECT_TRUE(Named<QWidget>(aModal, "edtCustomWidth")->isEnabled());
    paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
    EXPECT_FALSE(Named<QWidget>(aModal, "edtCustomWidth")->isEnabled());
    QTest::mouseClick(Named<QWidget>(aModal, "btnLandscape"), Qt::LeftButton);
    ManagerShot(aModal, QStringLiteral("template-manager-report-page"));
    window.ReportGallery()->setCurrentRow(2);
    // The check box and the edit button with the same number belong together: the button becomes
    // enabled when the box is checked.
    auto* firstFooter = Named<QCheckBox>(aModal, "chkSpecific4");
    EXPECT_FALSE(Named<QPushButton>(aModal, "btnEditPart4")->isEnabled());
    firstFooter->click();
    EXPECT_TRUE(Named<QPushButton>(aModal, "btnEditPart4")->isEnabled());
    ManagerShot(aModal, QStringLiteral("template-manager-report-headers"));
    window.ReportGallery()->setCurrentRow(3);
    const auto& levels = window.LevelDocument(true).RVData();
    // With three items a level, 27 items make nine levels.
    ASSERT_EQ(levels.ItemCount(), 27);  // each level's text, tab and "123"
    EXPECT_EQ(levels.GetItem(0)->ItemText, QStringLiteral(" Level 1"));
    // Tags count levels from zero: item 26 is the last of the ninth level, and 26 / 3 gives 8.
    EXPECT_EQ(levels.GetItemTag(26), QStringLiteral("8"));
    ManagerShot(aModal, QStringLiteral("template-manager-report-toc"));
    QTest::mouseClick(Named<QPushButton>(aModal, "btnSave"), Qt::LeftButton);
  });
  EXPECT_EQ(window.EditTemplates(QStringLiteral("Book"), QStringLiteral("pdf")), 1);
  EXPECT_EQ(Config("pdf/Book", "config", "PageSize"), QStringLiteral("A5"));
  EXPECT_EQ(Config("pdf/Book", "config", "Landscape"), QStringLiteral("1"));
  // Saving the page settings must leave the name in the same section alone.
  EXPECT_EQ(Config("pdf/Book", "config", "name"), QStringLiteral("Book"));
}

// Duplicating, renaming and deleting act on the disk at once, unlike the edits in the other tests,
// so the files are checked while the window is still open.
TEST_F(TemplateManagerWindow, TheTemplateRowDuplicatesRenamesAndDeletesUserTemplates) {
  vlx::ui::TwinEditTemplate window(*Catalogue, nullptr);
  QStringList asked;
  // Takes the place of the text prompt, so renaming opens no further dialog. The three arguments
  // are joined with bars so that one comparison covers them, and the dash in the answer is there
  // to be filtered out.
  window.AskText = [&](const QString& aCaption, const QString& aPrompt, const QString& aDefault) {
    asked << aCaption + u'|' + aPrompt + u'|' + aDefault;
    return QStringLiteral("Navy-Blue");
  };
  WhenModalThen([&](QWidget* aModal) {
    EXPECT_TRUE(window.StandardWarning()->isVisible());
    // Queued before the click that opens the duplicate dialog, and run in that dialog's loop.
    WhenModalThen([&](QWidget* aDuplicate) {
      QTest::keyClicks(aDuplicate->findChild<QLineEdit*>(QStringLiteral("edTemplateName")), QStringLiteral("Copy 1"));
      QTest::mouseClick(aDuplicate->findChild<QPushButton*>(QStringLiteral("btnDuplicate")), Qt::LeftButton);
    });
    QTest::mouseClick(Named<QPushButton>(aModal, "btnDuplicate"), Qt::LeftButton);
    // The window moves to the new copy, which is a user template and therefore shows no warning.
    EXPECT_EQ(window.TemplateList()->currentText(), QStringLiteral("Copy 1"));
    EXPECT_FALSE(window.StandardWarning()->isVisible());
    EXPECT_TRUE(QFile::exists(User("html/Copy 1/template.info")));

    QTest::mouseClick(Named<QPushButton>(aModal, "btnRename"), Qt::LeftButton);
    // The prompt offers the current name as its default.
    EXPECT_EQ(asked, QStringList{QStringLiteral("New template name|New name|Copy 1")});
    EXPECT_EQ(window.TemplateList()->currentText(), QStringLiteral("NavyBlue"));
    EXPECT_TRUE(QFile::exists(User("html/NavyBlue/template.info")));

    TRecordingNotification::Answer = [](const QString&) { return 6; };
    QTest::mouseClick(Named<QPushButton>(aModal, "btnDelete"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(User("html/NavyBlue")));
    EXPECT_EQ(window.TemplateList()->findText(QStringLiteral("NavyBlue")), -1);
    // With the selected template gone, the list falls back to its first entry.
    EXPECT_EQ(window.TemplateList()->currentIndex(), 0);
    // The last message is the report that follows the confirmation.
    EXPECT_EQ(TRecordingNotification::Messages.back(),
              QStringLiteral("The selected template has been deleted from the file system."));
    QTest::mouseClick(Named<QPushButton>(aModal, "btnCancel"), Qt::LeftButton);
  });
  // Cancel returns 2, but it doesn't bring the deleted template back.
  EXPECT_EQ(window.EditTemplates(QStringLiteral("Default"), QStringLiteral("html")), 2);
}

}  // namespace
