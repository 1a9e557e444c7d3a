// The import window and the dictionary installation window offscreen: clicks and typing in, the
// controller's state, the project's topics and the user's dictionary folder out; each window saved
// as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/import/dictionary_installer.h"
#include "app/import/import_editor.h"
#include "app/options/project_options.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "import/import_session.h"
#include "import/importers/importer_base.h"
#include "import/spelling/dictionaries.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "services/options/settings.h"
#include "tests/import/import_fixture.h"
#include "ui/icons/icon_lists.h"
#include "ui/import/import_window.h"
#include "ui/import/install_dictionaries_window.h"

namespace {

using vlx::app::TVlxImportEditor;
using vlx::app::TVlxImportPage;
using vlx::test::TRecordingNotification;
using vlx::test::U;
using vlx::ui::TwinImport;

// The window run's images, for the header pictures of the shots.
void UseWindowIconsForShots() {
  // Nothing is loaded unless pictures are wanted and no icon set is registered yet. The set is
  // static because its address stays registered after this function returns.
  if (qEnvironmentVariableIsEmpty("VLX_WIDGET_SHOTS") || vlx::ui::WindowIcons()) return;
  static const vlx::ui::TVlxIcons icons;
  vlx::ui::SetWindowIcons(&icons);
}

void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + U(".png")));
}

// The first button with the accessible name is returned whether or not it is visible. Null means
// that no such button exists.
QToolButton* ButtonNamed(QWidget* aWindow, const QString& aName) {
  for (QToolButton* button : aWindow->findChildren<QToolButton*>())
    if (button->accessibleName() == aName) return button;
  return nullptr;
}

// Clicks the link of a label (its text begins at the left).
void ClickLink(QLabel* aLink) {
  QTest::mouseClick(aLink, Qt::LeftButton, Qt::NoModifier, QPoint(6, aLink->height() / 2));
}

// Turns the check column into one character per row, so a whole state fits into one comparison.
// With just the first two of nine levels checked the result is "xx.......".
QString Checks(const QTreeWidget* aLevels) {
  QString checks;
  for (int row = 0; row < aLevels->topLevelItemCount(); ++row)
    checks += aLevels->topLevelItem(row)->checkState(0) == Qt::Checked ? u'x' : u'.';
  return checks;
}

QStringList Values(const QTreeWidget* aLevels) {
  QStringList values;
  for (int row = 0; row < aLevels->topLevelItemCount(); ++row) values << aLevels->topLevelItem(row)->text(1);
  return values;
}

// Puts each entry's text and check state into one string, such as "/intro.html [x]", so a single
// comparison covers the order, the names and the checks.
QStringList ListTexts(const QListWidget* aList) {
  QStringList texts;
  for (int row = 0; row < aList->count(); ++row)
    texts << aList->item(row)->text() + (aList->item(row)->checkState() == Qt::Checked ? U(" [x]") : U(" [ ]"));
  return texts;
}

// Files ending in ".raise" go to an importer that raises.
class TRaisingImporter : public vlx::import::TVlxImporterBase {
 public:
  using TVlxImporterBase::TVlxImporterBase;

 protected:
  // Stands in for an importer that fails halfway with an input or output error, so the window's
  // handling of an exception can be tested without damaging a real file.
  bool DoImport() override { throw vlx::rtl::EInOutError(U("disk gone")); }
};

void RegisterRaisingImporter() {
  // The registry is global, so the static initialiser makes sure the importer is added once per
  // process however often this is called. It stays registered for later tests, where only a
  // ".raise" file would reach it.
  static const bool registered = [] {
    vlx::import::TVlxImporterRegistry::Global().Register(
        {U("raising"),
         {U(".raise")},
         [](const vlx::import::TVlxImportContext& aContext, const QString& aFileName,
            const vlx::import::TVlxImportOptions&) {
           return std::unique_ptr<vlx::import::TVlxImporterBase>(new TRaisingImporter(aContext, aFileName));
         },
         nullptr});
    return true;
  }();
  (void)registered;
}

class ImportWindow : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    TImportTest::SetUp();
    UseWindowIconsForShots();
  }
  QString Html(const QString& aName, const char* aText) {
    return Write(aName, QByteArray("<html><body><p>") + aText + "</p></body></html>");
  }
};

TEST_F(ImportWindow, TheFilePageOffersSplittingByExtensionWithTheModeAndLevelRules) {
  // The window works on the editor it is given and keeps no separate settings, so the tests change
  // one and read the other. The editor is declared first and thus destroyed last.
  TVlxImportEditor editor(Session());
  TwinImport window(editor);
  QString filter;
  // Replacing the chooser avoids a real file dialog and records the filter it was asked to use.
  // The returned path need not exist, because the file page judges splitting by the extension.
  window.ChooseFile = [&](const QString& aFilter) {
    filter = aFilter;
    return U("/docs/manual.zvf");
  };
  window.show();
  EXPECT_EQ(window.windowTitle(), U("Import files and folders"));
  EXPECT_EQ(window.Gallery()->item(0)->data(Qt::AccessibleTextRole).toString(), U("File"));
  EXPECT_EQ(window.Gallery()->item(1)->data(Qt::AccessibleTextRole).toString(), U("Folder"));
  EXPECT_EQ(window.findChild<QStackedWidget*>()->currentWidget()->objectName(), U("tabFile"));
  // With no path entered there is no extension to allow splitting, so the box starts disabled and
  // its panel hidden. The outline level is still preselected for later.
  EXPECT_FALSE(window.SplitBox()->isEnabled());
  EXPECT_FALSE(window.SplitPanel()->isVisible());
  EXPECT_TRUE(window.OutlineLevelButton()->isChecked());
  EXPECT_EQ(window.FilePathBox()->property("Tag").toInt(), -999);
  EXPECT_EQ(window.FolderPathBox()->property("Tag").toInt(), -999);

  // "Pick file" fills the box; a ".zvf" file may be split.
  ButtonNamed(&window, U("Pick file"))->click();
  EXPECT_EQ(filter, TVlxImportEditor::FileFilter());
  EXPECT_TRUE(filter.startsWith(U("All documents|*.chm;*.doc;*.docx;*.epub;*.hlp;*.htm;*.html;*.rtf;*.txt|")));
  EXPECT_EQ(window.FilePathBox()->text(), U("/docs/manual.zvf"));
  ASSERT_TRUE(window.SplitBox()->isEnabled());
  QTest::mouseClick(window.SplitBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, window.SplitBox()->height() / 2));
  EXPECT_TRUE(editor.Split());
  EXPECT_TRUE(window.SplitPanel()->isVisible());
  EXPECT_EQ(window.Levels()->headerItem()->text(1), U("Outline level"));
  EXPECT_EQ(Values(window.Levels()),
            (QStringList{U("1"), U("2"), U("3"), U("4"), U("5"), U("6"), U("7"), U("8"), U("9")}));

  // The level rules: unchecking level 3 unchecks the levels below; checking level 5 checks those above.
  window.Levels()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  // The checked levels have to form an unbroken run from the top. Clearing row 2 of nine checked
  // rows also clears rows 3 to 8 and leaves two.
  EXPECT_EQ(Checks(window.Levels()), U("xx......."));
  window.Levels()->topLevelItem(4)->setCheckState(0, Qt::Checked);
  // Checking row 4 fills the gap at rows 2 and 3, so rows 0 to 4 are checked. The importer's
  // options then hold five split levels.
  EXPECT_EQ(Checks(window.Levels()), U("xxxxx...."));
  EXPECT_EQ(editor.Options().SplitLevels.size(), 5);

  // Only the value column takes an editor; a typed value reaches the importer.
  QTreeWidgetItem* first = window.Levels()->topLevelItem(0);
  // Column 0 holds the level's name and must not become editable. The missing line edit shows that
  // the request was ignored, and the text is compared in case it changed anyway.
  window.Levels()->editItem(first, 0);
  EXPECT_EQ(window.Levels()->viewport()->findChild<QLineEdit*>(), nullptr);
  EXPECT_EQ(first->text(0), U("Level 1"));
  window.Levels()->editItem(first, 1);
  auto* spin = window.Levels()->viewport()->findChild<QSpinBox*>();
  ASSERT_NE(spin, nullptr);
  // The old value is selected so that the typed 4 replaces it. Without this the digit would be
  // added to the existing 1.
  spin->selectAll();
  QTest::keyClicks(spin, U("4"));
  QTest::keyClick(spin, Qt::Key_Return);
  // The delegate commits from the event queue.
  QApplication::processEvents();
  // The typed value has to arrive in the editor's level list and also in the options built from
  // it, since the importer works from the options.
  EXPECT_EQ(editor.Levels()[0].Value, 4);
  EXPECT_EQ(editor.Options().SplitLevels[0].OutlineLevel, 4);

  window.FontSizeButton()->click();
  EXPECT_EQ(window.Levels()->headerItem()->text(1), U("Font size"));
  // Switching the mode replaces the values with the font size defaults, 20 down to 12. The 4 typed
  // as an outline level does not show up among them.
  EXPECT_EQ(Values(window.Levels()),
            (QStringList{U("20"), U("19"), U("18"), U("17"), U("16"), U("15"), U("14"), U("13"), U("12")}));
  Shot(&window, U("import-file"));

  // A typed ".txt" file disables and unchecks splitting.
  window.FilePathBox()->clear();
  QTest::keyClicks(window.FilePathBox(), U("/docs/notes.txt"));
  // The extension is judged again while typing. Splitting has to be switched off as well as
  // disabled, or the options would still ask to split a file that does not allow it.
  EXPECT_FALSE(window.SplitBox()->isEnabled());
  EXPECT_FALSE(window.SplitBox()->isChecked());
  EXPECT_FALSE(window.SplitPanel()->isVisible());
  EXPECT_FALSE(editor.Options().Split);
}

TEST_F(ImportWindow, AFolderOfHtmlFilesIsListedCheckedAndImportedAndTheWindowCloses) {
  // Two files lie directly in the folder and one in a subfolder, so the listing shows whether
  // subfolders were searched. The folders come first because the files are written into them.
  QDir(FDir.path()).mkpath(U("site/sub"));
  Html(U("site/intro.html"), "Introduction");
  Html(U("site/usage.htm"), "Usage");
  Html(U("site/sub/faq.html"), "Questions");
  const QString site = FDir.filePath(U("site"));
  TVlxImportEditor editor(Session());
  TwinImport window(editor);
  QString caption;
  window.ChooseFolder = [&](const QString& aCaption, const QString&) {
    caption = aCaption;
    return site;
  };
  window.show();
  // The row's position is given in viewport coordinates, so the click goes to the viewport. A real
  // click checks that choosing a row changes both the visible page and the editor's Page.
  QTest::mouseClick(window.Gallery()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    window.Gallery()->visualItemRect(window.Gallery()->item(1)).center());
  EXPECT_EQ(window.findChild<QStackedWidget*>()->currentWidget()->objectName(), U("tabFolder"));
  EXPECT_EQ(editor.Page, TVlxImportPage::Folder);

  ButtonNamed(&window, U("Pick Folder"))->click();
  EXPECT_EQ(caption, U("Select a folder to import"));
  EXPECT_EQ(window.FolderPathBox()->text(), site);
  // Choosing a folder lists it at once, with names relative to it and each entry checked. The file
  // in "sub" is absent because subfolders are not included yet.
  EXPECT_EQ(ListTexts(window.FileList()), (QStringList{U("/intro.html [x]"), U("/usage.htm [x]")}));
  EXPECT_FALSE(window.RefreshUnderlined());

  // Typing a folder empties the list and underlines "Refresh" until it is clicked.
  window.FolderPathBox()->end(false);
  QTest::keyClick(window.FolderPathBox(), Qt::Key_Slash);
  // The old entries belong to the path before the edit, so they are dropped at the first key. The
  // underlined link tells the user that the list has to be read again.
  EXPECT_EQ(window.FileList()->count(), 0);
  EXPECT_TRUE(window.RefreshUnderlined());
  EXPECT_TRUE(window.RefreshLink()->text().contains(U("underline")));
  QTest::mouseClick(window.IncludeSubFoldersBox(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(6, window.IncludeSubFoldersBox()->height() / 2));
  ClickLink(window.RefreshLink());
  EXPECT_FALSE(window.RefreshUnderlined());
  EXPECT_TRUE(window.RefreshLink()->text().contains(U("text-decoration: none")));
  // The added slash at the end of the path does not show up as a double slash in the names. The
  // subfolder's file is sorted in between the others and not put at the end.
  EXPECT_EQ(ListTexts(window.FileList()),
            (QStringList{U("/intro.html [x]"), U("/sub/faq.html [x]"), U("/usage.htm [x]")}));

  ClickLink(window.CheckNoneLink());
  EXPECT_EQ(ListTexts(window.FileList()),
            (QStringList{U("/intro.html [ ]"), U("/sub/faq.html [ ]"), U("/usage.htm [ ]")}));
  ClickLink(window.CheckAllLink());
  window.FileList()->item(1)->setCheckState(Qt::Unchecked);
  // Row 1 is "/sub/faq.html", so unchecking it leaves the first and third files. The list handed
  // to the import has full paths, unlike the relative names on display.
  EXPECT_EQ(editor.BuildFileList(), (QStringList{site + U("/intro.html"), site + U("/usage.htm")}));
  Shot(&window, U("import-folder"));

  window.OkButton()->click();

  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty()) << TRecordingNotification::Messages.join(u'\n').toStdString();
  // The topics are named after their files, and the unchecked one produced none. This compares the
  // project itself, not the window's list.
  EXPECT_EQ(Tree(), (QStringList{U("intro.html"), U("usage.htm")}));
}

TEST_F(ImportWindow, AFailedRunOrAnEmptyListKeepsTheWindowOpenWithTheErrorShown) {
  // The same text is expected in two forms: alone when the path is empty, and after the path and a
  // colon when a file was named but does not exist.
  const QString noFile =
      U("Error importing file. No file specified or file doesn't exist. Please specify a valid file to import.");
  TVlxImportEditor editor(Session());
  TwinImport window(editor);
  window.show();
  window.OkButton()->click();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{noFile});

  TRecordingNotification::Messages.clear();
  const QString missing = FDir.filePath(U("gone.html"));
  QTest::keyClicks(window.FilePathBox(), missing);
  window.OkButton()->click();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{missing + U(": ") + noFile});
  EXPECT_TRUE(Tree().isEmpty());

  // An importer that raises: the failure is shown, the run's suspension ends, the window stays.
  RegisterRaisingImporter();
  TRecordingNotification::Messages.clear();
  // The count is taken before the run because its absolute value does not matter here. After the
  // exception it has to be the same again, or the data controls would stay suspended for the rest
  // of the session.
  const int suspended = Session().modDataConnection->DataControlsUpdateCount();
  window.FilePathBox()->setText(Write(U("broken.raise"), "x"));
  window.OkButton()->click();
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  // The message is searched for the importer's own text, which shows that the cause of the failure
  // reaches the user and is not replaced by a general sentence.
  EXPECT_TRUE(TRecordingNotification::Messages[0].contains(U("disk gone")))
      << TRecordingNotification::Messages[0].toStdString();
  EXPECT_EQ(Session().modDataConnection->DataControlsUpdateCount(), suspended);

  // Cancel closes without importing.
  window.FilePathBox()->setText(Html(U("here.html"), "Here"));
  window.CancelButton()->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Tree().isEmpty());
}

// ---- the dictionary installation window

class InstallDictionariesWindow : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    TImportTest::SetUp();
    UseWindowIconsForShots();
    // The slash at the end is needed, because the tests join file names to this path directly, as
    // in FUserFolder + "de-DE.dic".
    FUserFolder = FDir.filePath(U("dictionaries/"));
    QDir().mkpath(FUserFolder);
    // The user folder is set before the dictionaries are loaded, so that they look in the
    // temporary folder and the installation does not write into the real one.
    vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>()->SetDictionariesUserPath(FUserFolder);
    FDictionaries = std::make_unique<vlx::import::TVlxDictionaries>(Session());
    FDictionaries->ReloadDictionaries();
    vlx::import::ImportPartOf(Session()).VlxDictionaries = FDictionaries.get();
  }
  void TearDown() override {
    // The session holds just a plain pointer, so it is cleared before the dictionaries are
    // destroyed and before the base class takes down the session.
    vlx::import::ImportPartOf(Session()).VlxDictionaries = nullptr;
    FDictionaries.reset();
    TImportTest::TearDown();
  }
  // The test works on a copy in the temporary folder, which leaves the stored package untouched.
  // The copy's path is what gets entered in the window.
  QString Package(const char* aName) {
    const QString copy = FDir.filePath(U(aName));
    QFile::copy(QDir(U(VLX_DICTIONARY_PACKAGES)).filePath(U(aName)), copy);
    return copy;
  }
  QString FUserFolder;
  std::unique_ptr<vlx::import::TVlxDictionaries> FDictionaries;
};

TEST_F(InstallDictionariesWindow, APackageIsInstalledAndTheWindowClosesAFailureKeepsItOpen) {
  vlx::app::TVlxDictionaryInstaller installer(Session());
  vlx::ui::TwinInstallDictionaries window(installer);
  vlx::app::TVlxFileDialogRequest asked;
  const QString bad = Package("not-a-zip.oxt");
  window.ChooseFile = [&](const vlx::app::TVlxFileDialogRequest& aRequest) {
    asked = aRequest;
    return bad;
  };
  window.show();
  EXPECT_EQ(window.windowTitle(), U("Install dictionaries..."));
  EXPECT_EQ(window.OkButton()->text(), U("Install dictionary"));
  EXPECT_TRUE(window.OkButton()->isDefault());
  EXPECT_EQ(window.PathBox()->property("Tag").toInt(), -999);
  EXPECT_EQ(window.PathBox()->accessibleName(), U("Local OpenOffice.org dictionary file:"));
  EXPECT_TRUE(window.InformationLine()->text().contains(U("Click here to download dictionaries...")));
  QStringList opened;
  // The opener is replaced so that clicking the line records the address and does not start a
  // browser.
  installer.OpenAddress = [&](const QString& anAddress) { opened << anAddress; };
  QTest::mouseClick(window.InformationLine(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
  EXPECT_EQ(opened, QStringList{vlx::app::DictionaryCatalogueUrl()});

  ButtonNamed(&window, U("Pick a dictionary file"))->click();
  // The request is checked after the button click, since the chooser copies it into asked when it
  // is called. The filter starts on its first entry, the ".oxt" files.
  EXPECT_EQ(asked.Filter, U("OpenOffice.org dictionary file  (*.oxt)|*.oxt|All Files  (*.*)|*.*"));
  EXPECT_EQ(asked.DefaultExt, U("oxt"));
  EXPECT_EQ(asked.FilterIndex, 1);
  EXPECT_EQ(window.PathBox()->text(), bad);
  Shot(&window, U("install-dictionaries"));

  // The file has the right extension but is no archive, so the failure comes from extracting it
  // and not from its name. The window stays open so that another file can be chosen.
  window.OkButton()->click();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{U("The specified dictionary file couldn't be extracted. Please make sure to specify a valid "
                          "OpenOffice.org dictionary file.")});

  TRecordingNotification::Messages.clear();
  window.PathBox()->setText(Package("de-DE.oxt"));
  // Return is pressed in the path box and the button is not clicked. It works because the install
  // button is the window's default, as checked above.
  QTest::keyClick(window.PathBox(), Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{U("The specified dictionary has been installed.")});
  EXPECT_TRUE(QFileInfo::exists(FUserFolder + U("de-DE.dic")));
  EXPECT_TRUE(QFileInfo::exists(FUserFolder + U("de-DE.aff")));
  // Besides the word list and the affix file, the installation writes a small ini file with the
  // locale. For "de-DE" that is the number 1031, stored as text.
  vlx::ini::TMemIniFile info(FUserFolder + U("de-DE.info"));
  EXPECT_EQ(info.ReadString(U("dictionary"), U("locale"), QString()), U("1031"));
  // The test does not reload the dictionaries itself, so finding the locale here means that the
  // installation also updated the set already loaded.
  EXPECT_TRUE(FDictionaries->GetDictionaryInfo(1031).localeid == 1031);
}

}  // namespace
