// The generation window offscreen: the build list's commands and checks, the settings panel of
// the selected build, a run of every build shown in the log view with its links, and the window
// kept open while builds run. Each face is saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/generation/generation_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/generation/build_settings.h"
#include "data/builds/func_builds.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "editing/editor/zediveru.h"
#include "generation/build_meta_keys.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/templates.h"
#include "services/options/settings.h"
#include "tests/generation/generation_context.h"
#include "tests/support/run/data_session.h"
#include "ui/editor/zediveru_view.h"

namespace {

using vlx::data::TVlxBuildInfo;
using vlx::generation::TVlxGeneratorLogType;

// Writes its output file and a few lines; asks for the window to close while it runs.
class TWritingGenerator : public vlx::generation::TVlxGeneratorBase {
 public:
  // aWhileRunning may be empty. It is kept by value, so a generator goes on using the callback it
  // was made with even if the fixture's is replaced later.
  TWritingGenerator(QString aKind, std::function<void()> aWhileRunning)
      : TVlxGeneratorBase(vlx::generation::TestGenerationContext()),
        FKind(std::move(aKind)),
        FWhileRunning(std::move(aWhileRunning)) {}
  QString Kind() const override { return FKind; }

 protected:
  // Logs first, then calls the callback, then writes the file, so whatever the callback checks
  // happens while the build is still running. The build succeeds only if the file opens and all
  // four bytes of "done" are written.
  bool DoCompile() override {
    // Each volatile line gives way to the next one, so of these three only "Topic 3 of 3" is left
    // in the finished log.
    for (int i = 1; i <= 3; ++i) Log(QStringLiteral("Topic %1 of 3").arg(i), TVlxGeneratorLogType::ltVolatile);
    Log(QStringLiteral("Two topics have no keywords."), TVlxGeneratorLogType::ltWarning);
    if (FWhileRunning) FWhileRunning();
    // QFile does not create missing folders, and the tests' "out" folder does not exist before the
    // first build.
    QDir().mkpath(QFileInfo(FileName()).path());
    QFile out(FileName());
    return out.open(QIODevice::WriteOnly) && out.write("done") == 4;
  }

 private:
  QString FKind;
  std::function<void()> FWhileRunning;
};

class GenerationWindowWidget : public ::testing::Test {
 protected:
  // Built from the bottom up: session and project, templates, controller, then the window, which
  // works on the controller. TearDown takes them apart in the opposite direction.
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(S().VlxProjects->NewProject(FDir.filePath(QStringLiteral("w.vlx"))).isEmpty());
    // Only these three kinds get a template on disk. The name in the info file, "Standard", is
    // what the window's template link shows later on.
    for (const char* kind : {"html", "pdf", "epub"}) {
      const QString folder = FDir.filePath(QStringLiteral("templates/%1/default").arg(QLatin1String(kind)));
      QDir().mkpath(folder);
      QFile info(folder + QStringLiteral("/template.info"));
      ASSERT_TRUE(info.open(QIODevice::WriteOnly));
      info.write("[config]\nname=Standard\ncategory=Documents\nextension=out\n");
    }
    const QString root = FDir.filePath(QStringLiteral("templates/"));
    FTemplates = std::make_unique<vlx::generation::TVlxTemplates>(
        vlx::generation::TVlxTemplateFolders{[root] { return root; }, nullptr});
    // The session's generation part keeps a bare pointer to the templates owned by this fixture,
    // so TearDown has to clear it.
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = FTemplates.get();
    // Any builds the new project brings along are removed, so the tests can compare the whole list
    // with just the builds they make themselves.
    for (const TVlxBuildInfo& build : S().VlxBuilds->GetBuildList()) S().VlxBuilds->DeleteBuild(build.Id);
    // Called twice so that there are at least two statuses: when one is unchecked, another is
    // still left to be linked.
    S().VlxStatus->CreateStatus();
    S().VlxStatus->CreateStatus();
    // A tag that is not a build kind, so the tag list holds one entry the user may change beside
    // the fixed one for the kind.
    S().VlxTags->CreateTag(QStringLiteral("internal"));
    FController = std::make_unique<vlx::app::TVlxGenerationController>(S(), FTemplates.get());
    // WhileRunning is read when a generator is made, not here, so a test can set it after SetUp as
    // long as it does so before starting the run.
    FController->MakeGenerator = [this](const TVlxBuildInfo& aBuild) {
      return std::make_unique<TWritingGenerator>(aBuild.Kind.toLower(), WhileRunning);
    };
    FWindow = std::make_unique<vlx::ui::TwinGenerator>(*FController);
  }
  // The window goes before the controller it refers to, and the templates pointer is cleared while
  // the session still exists. FTemplates itself is released later, with the fixture.
  void TearDown() override {
    FWindow.reset();
    FController.reset();
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;
    FData.reset();
  }
  vlx::data::TVlxDataSession& S() const { return FData->Session(); }
  // Creates the build directly in the project's data, not through the window, and returns its id.
  // The kind doubles as the file extension: "Manual" of kind "pdf" is written to out/Manual.pdf.
  QString Build(const QString& aName, const QString& aKind, bool isEnabled = true) {
    const QString id = S().VlxBuilds->CreateBuild();
    S().VlxBuilds->SetBuildName(id, aName);
    S().VlxBuilds->SetBuildKind(id, aKind);
    S().VlxBuilds->SetBuildEnabled(id, isEnabled);
    S().VlxBuilds->SetBuildOutput(id, FDir.filePath(QStringLiteral("out/") + aName + QStringLiteral(".") + aKind));
    return id;
  }
  // Shows the window modelessly (as the modal show does) and lets it settle.
  void ShowWindow() {
    // show returns at once, unlike a modal exec, so the test can go on working with the open
    // window. The short wait lets pending events run.
    FWindow->show();
    QTest::qWait(20);
  }
  // Does nothing unless the variable names a folder, so the tests must not depend on the wait in
  // here.
  static void Shot(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Pending layouts first, as the screen would show them.
    QTest::qWait(30);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }
  // Gives the rows from top to bottom and marks each one that is not fully checked, so a single
  // comparison covers names, order and enabled flags, as in "Manual (off)".
  QStringList TreeTexts() const {
    QStringList texts;
    QTreeWidget* tree = FWindow->BuildList();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      texts << tree->topLevelItem(i)->text(0) + (tree->topLevelItem(i)->checkState(0) == Qt::Checked ? "" : " (off)");
    return texts;
  }

  // Members are destroyed in reverse order, so the folder, declared first, is deleted only after
  // everything that may have files open in it.
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::generation::TVlxTemplates> FTemplates;
  std::unique_ptr<vlx::app::TVlxGenerationController> FController;
  std::unique_ptr<vlx::ui::TwinGenerator> FWindow;
  // Empty unless a test sets it; each generator takes its own copy when it is made.
  std::function<void()> WhileRunning;
};

TEST_F(GenerationWindowWidget, TheListsCommandsAndChecksChangeTheProjectsBuilds) {
  Build(QStringLiteral("Web site"), QStringLiteral("html"));
  const QString manual = Build(QStringLiteral("Manual"), QStringLiteral("pdf"), false);
  ShowWindow();
  EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Generate documentation"));
  EXPECT_EQ(FWindow->GenerateButton()->text(), QStringLiteral("Generate"));
  EXPECT_EQ(TreeTexts(), (QStringList{"Web site", "Manual (off)"}));
  // Nothing selected: only the description shows, and the commands on a build are off.
  EXPECT_TRUE(FWindow->DescriptionLabel()->isVisible());
  EXPECT_FALSE(FWindow->OutputBox()->isVisible());
  EXPECT_FALSE(FWindow->CustomizeLink()->isVisible());
  EXPECT_FALSE(FWindow->Action(QStringLiteral("actnDelete"))->isEnabled());
  Shot(FWindow.get(), QStringLiteral("generation-list"));

  // The new build is added at the end, enabled, named after its kind and selected at once, which
  // in turn switches on the commands that need a build.
  FWindow->Action(QStringLiteral("actnAddKindle"))->trigger();
  EXPECT_EQ(TreeTexts(), (QStringList{"Web site", "Manual (off)", "Build mobi documentation"}));
  EXPECT_EQ(FWindow->BuildList()->currentItem()->text(0), QStringLiteral("Build mobi documentation"));
  EXPECT_TRUE(FWindow->Action(QStringLiteral("actnDelete"))->isEnabled());

  // A check box is the build's enabled flag.
  FWindow->BuildList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // Read back from the project rather than from the tree, to show that the check box reached the
  // stored build.
  EXPECT_TRUE(S().VlxBuilds->GetBuildEnabled(manual));

  // Selecting the PDF build shows its settings; customizing shows its tabs.
  FWindow->BuildList()->setCurrentItem(FWindow->BuildList()->topLevelItem(1));
  EXPECT_EQ(FController->CurrentBuild(), manual);
  EXPECT_TRUE(FWindow->OutputBox()->isVisible());
  EXPECT_EQ(FWindow->OutputBox()->text(), FDir.filePath(QStringLiteral("out/Manual.pdf")));
  EXPECT_EQ(FWindow->TemplateLink()->accessibleName(), QStringLiteral("Standard"));
  EXPECT_EQ(FWindow->CustomizeLink()->accessibleName(), QStringLiteral("Customize"));
  // The signal is emitted directly, which spares the test from finding where the link text lies
  // inside the label. Each activation switches the customization on or off.
  Q_EMIT FWindow->CustomizeLink()->linkActivated(QStringLiteral("#"));
  EXPECT_EQ(FWindow->CustomizeLink()->accessibleName(), QStringLiteral("Hide customization"));
  ASSERT_TRUE(FWindow->SettingsTabs()->isVisible());
  QStringList tabs;
  for (int i = 0; i < FWindow->SettingsTabs()->count(); ++i) tabs << FWindow->SettingsTabs()->tabText(i);
  // The PDF kind brings template variables of its own.
  EXPECT_EQ(tabs, (QStringList{"Template settings", "Conditional generation", "Options overrides",
                               "Variables overrides", "PDF settings"}));

  // The kind's tag is checked and cannot change; a status unchecked links all the others.
  QListWidget* tags = FWindow->TagList();
  // Two entries: the build's kind, which comes first, and the "internal" tag from SetUp.
  ASSERT_EQ(tags->count(), 2);
  EXPECT_EQ(tags->item(0)->text(), QStringLiteral("pdf"));
  EXPECT_FALSE(tags->item(0)->flags() & Qt::ItemIsEnabled);
  tags->item(1)->setCheckState(Qt::Checked);
  // Only the tag checked by hand is stored as a link; the fixed "pdf" entry is shown checked
  // without being among the build's tags.
  EXPECT_EQ(S().VlxBuildsTags->GetTagsAssociatedWithBuild(manual), QStringList{QStringLiteral("internal")});
  QListWidget* statuses = FWindow->StatusList();
  const int count = statuses->count();
  ASSERT_EQ(count, static_cast<int>(S().VlxStatus->GetStatusList().size()));
  ASSERT_GE(count, 2);
  for (int i = 0; i < count; ++i) EXPECT_EQ(statuses->item(i)->checkState(), Qt::Checked);
  statuses->item(0)->setCheckState(Qt::Unchecked);
  // With three statuses, for example, unchecking one leaves two linked to the build.
  EXPECT_EQ(S().VlxBuildsStatus->GetStatusAssociatedWithBuild(manual).size(), count - 1);
  FWindow->SettingsTabs()->setCurrentIndex(0);
  Shot(FWindow.get(), QStringLiteral("generation-settings"));

  // Moving and deleting (after the confirmation).
  FWindow->Action(QStringLiteral("actnBuildMoveUp"))->trigger();
  // The PDF build was still selected, so it moved from the second row to the first. It no longer
  // reads "(off)" because its box was checked above.
  EXPECT_EQ(TreeTexts(), (QStringList{"Manual", "Web site", "Build mobi documentation"}));
  // Queued before the delete command, because the confirmation is modal and blocks trigger until
  // it is answered. The ampersand that marks a button's shortcut key is removed from a copy of the
  // text before comparing.
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget())
      for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == QStringLiteral("Yes")) button->click();
  });
  FWindow->Action(QStringLiteral("actnDelete"))->trigger();
  EXPECT_EQ(TreeTexts(), (QStringList{"Web site", "Build mobi documentation"}));

  // Closing keeps the customization choice for the next showing.
  auto settings = vlx::data::FindService<vlx::services::IVlxCliOptionsSettings>();
  ASSERT_TRUE(settings);
  FWindow->close();
  // The stored setting is the reverse of the window's choice: customizing shown is saved as hide =
  // false, and after the link is used again it is saved as true.
  EXPECT_FALSE(settings->GetHideGenerationCustomization());
  ShowWindow();
  EXPECT_TRUE(FController->Settings().CustomizeSettings);
  Q_EMIT FWindow->CustomizeLink()->linkActivated(QStringLiteral("#"));
  FWindow->close();
  EXPECT_TRUE(settings->GetHideGenerationCustomization());
}

TEST_F(GenerationWindowWidget, GenerateRunsEveryBuildIntoTheLogAndTheWindowStaysOpenMeanwhile) {
  Build(QStringLiteral("Web site"), QStringLiteral("html"));
  // A disabled build between two enabled ones, to show that it is skipped without stopping the
  // run.
  Build(QStringLiteral("Draft"), QStringLiteral("pdf"), false);
  Build(QStringLiteral("Book"), QStringLiteral("epub"));
  ShowWindow();
  bool stayed = true;
  // Starts at a value no progress bar would report here, so the check below also fails if the bar
  // was never visible during a build.
  int progressSeen = -1;
  // Called from inside DoCompile of each enabled build, so these checks run twice, in the middle
  // of the run.
  WhileRunning = [&] {
    // A close request while builds run is refused; "Close" reads "Cancel".
    FWindow->close();
    // Combined with the earlier result, so one failed check is not hidden by a later good one.
    stayed = stayed && FWindow->isVisible();
    EXPECT_EQ(FWindow->CloseButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(FWindow->GenerateButton()->isEnabled());
    if (FWindow->Progress()->isVisible()) progressSeen = FWindow->Progress()->maximum();
  };
  // The click returns only when the whole run is over, so the results can be checked straight
  // away.
  QTest::mouseClick(FWindow->GenerateButton(), Qt::LeftButton);
  // The callback refers to local variables of this test, so it is dropped before they go out of
  // scope.
  WhileRunning = nullptr;
  EXPECT_TRUE(stayed);
  // The bar counts all three builds, including the disabled one that is only skipped.
  EXPECT_EQ(progressSeen, 3);
  EXPECT_TRUE(FWindow->isVisible());
  EXPECT_TRUE(FWindow->OutputPageShown());
  // The same button now leads back to the list; it is clicked again for that at the end of the
  // test.
  EXPECT_EQ(FWindow->GenerateButton()->text(), QStringLiteral("Back"));
  EXPECT_EQ(FWindow->CloseButton()->text(), QStringLiteral("Close"));
  EXPECT_FALSE(FWindow->Progress()->isVisible());
  const QString log = FController->Log().Dump();
  EXPECT_TRUE(log.contains(QStringLiteral("[0] <img 8>Skipping build \"Draft\""))) << log.toStdString();
  // The volatile lines leave their last.
  EXPECT_EQ(log.count(QStringLiteral("Topic 3 of 3")), 2) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Topic 1 of 3")));
  // One summary table for each build that ran, and none for the skipped one.
  EXPECT_EQ(log.count(QStringLiteral("<table>")), 2);
  // Every file the summary names exists.
  for (const char* name : {"out/Web site.html", "out/Book.epub"}) {
    const QString file = FDir.filePath(QLatin1String(name));
    EXPECT_TRUE(QFileInfo::exists(file)) << name;
    EXPECT_TRUE(log.contains(QStringLiteral("{Copy path|copy://") + file + u'}')) << name;
  }
  FWindow->resize(1000, 760);
  QTest::qWait(50);
  Shot(FWindow.get(), QStringLiteral("generation-log"));

  // "Copy path" of the first summary block, clicked in the view.
  vlx::editing::TCustomZediVeruEdit& viewer = FController->Log().Viewer();
  // Stays at -1 if no item has a copy link, which the assertion after the loop catches. The loop
  // stops at the first match, which belongs to "Web site", the first build that ran.
  int copyItem = -1;
  for (int i = 0; i < viewer.RVData().ItemCount() && copyItem < 0; ++i)
    if (FController->Log().LinkTag(i).startsWith(QStringLiteral("copy://"))) copyItem = i;
  ASSERT_GE(copyItem, 0);
  // Calls the view's jump handler with the item's index, as a click on the link would, without
  // working out where the link is drawn.
  FWindow->LogView()->OnJump(*FWindow->LogView(), copyItem);
  EXPECT_EQ(QApplication::clipboard()->text(), FDir.filePath(QStringLiteral("out/Web site.html")));

  // "Back" returns to the list with an empty log; the window then closes.
  QTest::mouseClick(FWindow->GenerateButton(), Qt::LeftButton);
  EXPECT_FALSE(FWindow->OutputPageShown());
  EXPECT_TRUE(FController->Log().Dump().isEmpty());
  // The same call that was refused during the run is accepted now that no build is running.
  FWindow->close();
  EXPECT_FALSE(FWindow->isVisible());
}

// The widgets of a tab by their accessible names.
template <class T>
T* Named(QWidget* aRoot, const QString& aName) {
  // Searches all levels below aRoot and returns the first match, or null if there is none, so
  // callers check the result before using it. The name must match exactly, including the space
  // before the colon in "Font :".
  for (T* widget : aRoot->findChildren<T*>())
    if (widget->accessibleName() == aName) return widget;
  return nullptr;
}

TEST_F(GenerationWindowWidget, LinesComingQuicklyAreDrawnTogetherAndTheLastOnceNoMoreCome) {
  // Turns the log on by hand, since no build is run here: the lines go straight into the log.
  FController->SetLogMode(true);
  ShowWindow();
  QScrollBar* bar = FWindow->LogView()->verticalScrollBar();
  for (int i = 0; i < 400; ++i)
    FController->Log().AddLogLine(QStringLiteral("Line %1").arg(i), TVlxGeneratorLogType::ltInfo);
  // Not every line was drawn as it came: the view's end lags behind the log's.
  const int drawnEnd = bar->maximum();
  // The window's timer draws the rest and follows the end.
  QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > drawnEnd && bar->value() == bar->maximum(), 2000);
  // Once laid out to the end, the view is still there.
  QTest::qWait(300);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The loop counts from 0 to 399, so this is the last line added and nothing was lost at the end.
  EXPECT_TRUE(FController->Log().Dump().contains(QStringLiteral("Line 399")));
}

TEST_F(GenerationWindowWidget, ThePdfAndChmTabsLoadWithoutStoringAndStoreEachEdit) {
  const QString pdf = Build(QStringLiteral("Manual"), QStringLiteral("pdf"));
  const QString chm = Build(QStringLiteral("Help"), QStringLiteral("chm"));
  ShowWindow();
  // Set before the build is chosen, so that its settings tabs are there to be searched.
  FController->Settings().CustomizeSettings = true;
  FController->SetCurrentBuild(pdf);
  vlx::data::TVlxBuildsMeta& meta = *S().VlxBuildsMeta;
  // Showing the PDF build has filled its controls with default values, yet no key may have been
  // stored for either build: loading a control must not count as an edit.
  for (const QString& id : {pdf, chm})
    for (const vlx::generation::TVlxBuildMetaKey& key : vlx::generation::BuildMetaKeys())
      EXPECT_FALSE(meta.HasItemMetaKey(id, QLatin1String(key.Key))) << key.Key;
  QTabWidget* tabs = FWindow->SettingsTabs();
  QWidget* page = nullptr;
  // Tabs are found by caption, because which ones exist, and so their positions, depends on the
  // kind of build.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("PDF settings")) {
      tabs->setCurrentIndex(i);
      page = tabs->widget(i);
    }
  ASSERT_NE(page, nullptr);
  QComboBox* printing = Named<QComboBox>(page, QStringLiteral("Printing:"));
  ASSERT_NE(printing, nullptr);
  // This is the default on display, as nothing is stored for the build yet.
  EXPECT_EQ(printing->currentText(), QStringLiteral("High Resolution"));
  // The permissions wait for "Encrypt document".
  EXPECT_FALSE(printing->isEnabled());
  QLineEdit* owner = Named<QLineEdit>(page, QStringLiteral("Owner password :"));
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->echoMode(), QLineEdit::Password);
  Shot(FWindow.get(), QStringLiteral("generation-pdf"));
  // click acts as the user would and sends the clicked signal, which setChecked does not.
  for (QCheckBox* box : page->findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("Encrypt document")) box->click();
  EXPECT_TRUE(meta.GetItemMetaBoolValue(pdf, QStringLiteral("PdfEncrypted"), false));
  EXPECT_TRUE(printing->isEnabled());
  printing->setCurrentIndex(1);
  // Each fallback is the opposite of the expected value, so a key that was never stored fails the
  // check instead of passing by chance.
  EXPECT_TRUE(meta.GetItemMetaBoolValue(pdf, QStringLiteral("PdfPermPrint"), false));
  EXPECT_FALSE(meta.GetItemMetaBoolValue(pdf, QStringLiteral("PdfPermHighResPrint"), true));

  // The second row is the CHM build, in the order they were created. Selecting it changes the set
  // of tabs.
  FWindow->BuildList()->setCurrentItem(FWindow->BuildList()->topLevelItem(1));
  EXPECT_EQ(FController->CurrentBuild(), chm);
  // Cleared so that a missing CHM tab is noticed below, rather than the old PDF page being
  // searched.
  page = nullptr;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("CHM settings")) {
      tabs->setCurrentIndex(i);
      page = tabs->widget(i);
    }
  ASSERT_NE(page, nullptr);
  QLineEdit* font = Named<QLineEdit>(page, QStringLiteral("Font :"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->text(), QStringLiteral("Arial"));
  font->setText(QStringLiteral("Verdana"));
  // setText does not emit editingFinished, which Qt sends when the user presses Return or leaves
  // the field, so the test sends it itself.
  Q_EMIT font->editingFinished();
  EXPECT_EQ(meta.GetItemMetaStringValue(chm, QStringLiteral("WinTabFontName"), {}), QStringLiteral("Verdana"));
  Shot(FWindow.get(), QStringLiteral("generation-chm"));
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Reset tab settings")) button->click();
  // Lets the window finish refreshing the tab before it is looked at again.
  QTest::qWait(20);
  // The fallback passed is empty, so "Arial" and "200" come from the build's data: the reset
  // leaves the default values there, also for the width that was never edited.
  EXPECT_EQ(meta.GetItemMetaStringValue(chm, QStringLiteral("WinTabFontName"), {}), QStringLiteral("Arial"));
  EXPECT_EQ(meta.GetItemMetaStringValue(chm, QStringLiteral("WinTabNavWidth"), {}), QStringLiteral("200"));
  // The tab shows the reset values.
  font = Named<QLineEdit>(tabs->currentWidget(), QStringLiteral("Font :"));
  // The field was looked up again on the current tab, because the pointer from before the reset
  // may belong to a page that has been replaced.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->text(), QStringLiteral("Arial"));
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("Options overrides")) tabs->setCurrentIndex(i);
  Shot(FWindow.get(), QStringLiteral("generation-options"));
}

}  // namespace
