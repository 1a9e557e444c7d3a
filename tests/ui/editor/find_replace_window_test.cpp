// The find and replace window on the offscreen platform over a project of stored topics: its
// fields and pages, the checks' messages, find all through the buttons into the find-results
// lines, Escape, and the abort button being the one control that takes input during a project
// search. Saved as PNGs into $VLX_WIDGET_SHOTS when it is set.
#include "ui/editor/find_replace_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/commands/project_commands.h"
#include "app/vlx_ui.h"
#include "data/library/func_library_items.h"
#include "tests/import/import_fixture.h"

namespace vlx::ui {
namespace {

// Runs the real window against a session holding three stored topics and three library items,
// driving it by simulated clicks and keys. SetUp must build in order: the session first, then the
// UI object, the stored content and the window, whose controller gets a plain pointer to the UI.
// The window's host callbacks write short words into Log, so a test can check which were called
// and in what order, while found lines arrive in Results. The last test puts a probe between
// controller and window to act in the middle of a running search.
class FindWindow : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    UI = std::make_unique<app::TVlxUI>(Session());
    editing::TVlxEditor& helper = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    data::TVlxTopics& topics = *Session().VlxTopics;
    for (const char* caption : {"Installing", "Options", "Troubleshooting"}) {
      const QString id = topics.CreateTopic();
      topics.SetTopicCaption(id, QString::fromLatin1(caption));
      topics.MoveTopic(id, topics.GetProjectTopic(), data::vtamAddChild);
      editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
      // The texts fix the positions expected later: "option" starts at column 15 here and at
      // column 6 in the next line. For the topic "Options" this line also holds the word
      // "Options", which a whole-word search for "option" has to pass over.
      e->RVData().AddNL(QStringLiteral("Set the proxy option before the %1 step.").arg(QString::fromLatin1(caption)), 0, 0);
      e->RVData().AddNL(QStringLiteral("Each option has a default."), 0, 0);
      // The content has to be stored in the topic before the temporary editor is given back to the
      // helper that created it.
      helper.SetAsTopicContent(e, id);
      helper.DestroyTemporaryEditor(e);
      Topics << id;
    }
    data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
    for (const char* caption : {"Logo", "Company name", "Banner"}) {
      const QString id = library.CreateItem();
      library.SetItemCaption(id, QString::fromLatin1(caption));
    }
    TwinFindAndReplace::THost host;
    host.ShowFindResultsPanel = [this] { Log << QStringLiteral("results panel"); };
    host.SaveContentToDb = [this] { Log << QStringLiteral("save"); };
    host.ReloadTopicContent = [this] { Log << QStringLiteral("reload"); };
    Window = std::make_unique<TwinFindAndReplace>(Session(), Results, std::move(host));
    Window->Controller().SetVlxUI(UI.get());
  }
  void TearDown() override {
    // The window goes first because its controller still points at UI, and both go before the base
    // class tears down the session they were built on.
    Window.reset();
    UI.reset();
    vlx::test::TImportTest::TearDown();
  }
  template <class T>
  T* Child(const char* aName) {
    T* child = Window->findChild<T*>(QString::fromLatin1(aName));
    // ASSERT_NE needs a function returning void, so a missing child is recorded with its name and
    // the null pointer is still returned.
    EXPECT_NE(child, nullptr) << aName;
    return child;
  }
  static void Shot(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }

  std::unique_ptr<app::TVlxUI> UI;
  app::TVlxFindResults Results;
  std::unique_ptr<TwinFindAndReplace> Window;
  QStringList Log, Topics;
};

TEST_F(FindWindow, ShowsItsPagesAndOptions) {
  Window->ShowWindow();
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Find and Replace..."));
  EXPECT_TRUE(Window->windowFlags() & Qt::WindowStaysOnTopHint);
  // Showing the window runs the save callback once and neither of the others.
  EXPECT_EQ(Log, QStringList{QStringLiteral("save")});
  auto* pages = Child<QTabWidget>("pcFind");
  auto* forward = Child<QCheckBox>("cbSearchForward");
  EXPECT_EQ(pages->tabText(0), QStringLiteral("Text"));
  EXPECT_EQ(pages->tabText(1), QStringLiteral("Regular expression"));
  EXPECT_EQ(pages->tabText(2), QStringLiteral("Library item"));
  // The second half accepts a run in which no widget has the focus at all, as when the window was
  // not activated.
  EXPECT_TRUE(Child<QPlainTextEdit>("edFindText")->hasFocus() || !QApplication::focusWidget());
  // "Search forward" is for texts only; the other pages search forward.
  forward->setChecked(false);
  // The box was unchecked just before, so finding it checked below shows that the page change set
  // it.
  pages->setCurrentIndex(1);
  EXPECT_FALSE(forward->isEnabled());
  EXPECT_TRUE(forward->isChecked());
  pages->setCurrentIndex(0);
  EXPECT_TRUE(forward->isEnabled());
  // The library trees: the root, its items sorted by caption.
  auto* items = Child<QTreeWidget>("tvFindLibraryItems");
  ASSERT_EQ(items->topLevelItemCount(), 1);
  QStringList captions;
  for (int i = 0; i < items->topLevelItem(0)->childCount(); ++i) captions << items->topLevelItem(0)->child(i)->text(0);
  EXPECT_TRUE(std::is_sorted(captions.begin(), captions.end(),
                             [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
  // Beside the built-in variables.
  captions = captions.filter(QRegularExpression(QStringLiteral("^(Banner|Company name|Logo)$")));
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Banner"), QStringLiteral("Company name"), QStringLiteral("Logo")}));
  EXPECT_TRUE(items->topLevelItem(0)->isExpanded());
  // An accessible name is read out as it stands, so the ampersand that marks a shortcut key in a
  // button's text must not reach it.
  for (const char* name : {"btnFindNext", "btnFindAll", "btnReplace", "btnReplaceAll", "btnClose"})
    EXPECT_FALSE(Child<QPushButton>(name)->accessibleName().contains(u'&')) << name;
  // Escape clicks the close button.
  QTest::keyClick(Window.get(), Qt::Key_Escape);
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(FindWindow, FindAllFillsTheResultsAndAnEmptyTextIsRefused) {
  Window->ShowWindow();
  Child<QRadioButton>("rbEntireProject")->setChecked(true);
  // The search text is still empty: one message appears, the window stays open and no result line
  // is written, not even the summary.
  QTest::mouseClick(Child<QPushButton>("btnFindAll"), Qt::LeftButton);
  EXPECT_EQ(vlx::test::TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Results.Lines.empty());

  QTest::keyClicks(Child<QPlainTextEdit>("edFindText"), QStringLiteral("option"));
  // Without whole words, "Options" in the second topic's first line could count as a seventh hit.
  Child<QCheckBox>("cbMatchWord")->setChecked(true);
  Shot(Window.get(), QStringLiteral("find_replace_window"));
  QTest::mouseClick(Child<QPushButton>("btnFindAll"), Qt::LeftButton);
  QStringList lines;
  for (const app::TVlxFindResultLine& line : Results.Lines) lines << line.Text;
  // The summary comes first, then the hits by topic and line. Three topics with two hits each give
  // 6.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Search results: 6 items found..."),
                                QStringLiteral("... in topic \"Installing\" at Line: 1 - Column: 15"),
                                QStringLiteral("... in topic \"Installing\" at Line: 2 - Column: 6"),
                                QStringLiteral("... in topic \"Options\" at Line: 1 - Column: 15"),
                                QStringLiteral("... in topic \"Options\" at Line: 2 - Column: 6"),
                                QStringLiteral("... in topic \"Troubleshooting\" at Line: 1 - Column: 15"),
                                QStringLiteral("... in topic \"Troubleshooting\" at Line: 2 - Column: 6")}));
  EXPECT_FALSE(Window->isVisible());
  // "save" dates from ShowWindow. The search itself adds the results panel and then the reload.
  EXPECT_EQ(Log, (QStringList{QStringLiteral("save"), QStringLiteral("results panel"), QStringLiteral("reload")}));
  // isHidden asks about the bar's own state. isVisible would be false here anyway, since the
  // window around it is closed.
  EXPECT_TRUE(Child<QProgressBar>("pbProgress")->isHidden());

  // The results as the main window's list shows them, beside the window.
  QWidget pair;
  // The layout, label and list belong to the pair widget on the stack and are deleted with it.
  auto* layout = new QHBoxLayout(&pair);
  // The search closed the window, so it is shown again for its picture.
  Window->show();
  auto* shot = new QLabel(&pair);
  shot->setPixmap(Window->grab());
  auto* list = new QListWidget(&pair);
  list->setAccessibleName(QStringLiteral("Find results"));
  for (const QString& line : lines) list->addItem(line);
  list->setMinimumWidth(380);
  layout->addWidget(shot);
  layout->addWidget(list);
  pair.show();
  Shot(&pair, QStringLiteral("find_replace_results"));
}

TEST_F(FindWindow, OnlyTheAbortButtonTakesInputDuringAProjectSearch) {
  Window->ShowWindow();
  Child<QRadioButton>("rbEntireProject")->setChecked(true);
  QTest::keyClicks(Child<QPlainTextEdit>("edFindText"), QStringLiteral("option"));
  auto* close = Child<QPushButton>("btnClose");
  auto* findAll = Child<QPushButton>("btnFindAll");
  auto* text = Child<QPlainTextEdit>("edFindText");
  QStringList seen;
  // While the first topic's messages are processed: typing is dropped, Abort is clicked.
  Window->Controller().SetView(nullptr);
  // Stands in for the window as the controller's view. Progress, state changes, closing and
  // message processing are passed on to the real window, so its buttons behave as usual, while the
  // topic editor and host calls do nothing and leave Log alone.
  struct TProbe : app::IVlxFindReplaceView {
    TwinFindAndReplace& Window;
    std::function<void()> OnProcess;
    explicit TProbe(TwinFindAndReplace& aWindow) : Window(aWindow) {}
    void ProcessMessages() override {
      // The window handles its pending events first, and only then does the test's hook act.
      Window.ProcessMessages();
      if (OnProcess) OnProcess();
    }
    void ShowProgress(int aMax) override { Window.ShowProgress(aMax); }
    void StepProgress() override { Window.StepProgress(); }
    void HideProgress() override { Window.HideProgress(); }
    editing::TCustomZediVeruEdit* TopicEditor() override { return nullptr; }
    void FocusTopicEditor() override {}
    void ShowFindResultsPanel() override {}
    void ReloadTopicContent() override {}
    void SaveContentToDb() override {}
    void CloseWindow() override { Window.CloseWindow(); }
    void SearchStateChanged() override { Window.SearchStateChanged(); }
  } probe(*Window);
  Window->Controller().SetView(&probe);
  bool aborted = false;
  probe.OnProcess = [&] {
    // Calls outside a running search are ignored. The flag is set before the click on Abort, so a
    // nested call caused by that click returns here instead of clicking again.
    if (aborted || !Window->Controller().IsSearching()) return;
    // The close button doubles as Abort during a search, so its text is recorded together with the
    // disabled state of Find All.
    seen << close->text() << (findAll->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    QTest::keyClicks(text, QStringLiteral("xyz"));
    // If typing got through, this would read "option" with "xyz" added.
    seen << text->toPlainText();
    aborted = true;
    QTest::mouseClick(close, Qt::LeftButton);
  };
  // The hook runs inside this click, so the whole search and its abort are over when the call
  // returns.
  QTest::mouseClick(findAll, Qt::LeftButton);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Abort"), QStringLiteral("disabled"), QStringLiteral("option")}));
  EXPECT_EQ(close->text(), QStringLiteral("Close"));
  EXPECT_TRUE(findAll->isEnabled());
  // Aborted before the first topic: the summary alone.
  ASSERT_FALSE(Results.Lines.empty());
  EXPECT_EQ(Results.Lines.front().Text, QStringLiteral("Search results: 0 items found..."));
  // The probe is a local that dies at the end of the test, while the window and its controller
  // live until TearDown. The real view goes back in so that no pointer to the probe remains.
  Window->Controller().SetView(Window.get());
}

}  // namespace
}  // namespace vlx::ui
