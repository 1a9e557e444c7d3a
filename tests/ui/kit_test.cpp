// The window's kit: message dialogs, the dialog base and the failure handler, driven by keys on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "services/options/global.h"
#include "services/options/settings.h"
#include "tests/support/run/run_services.h"
#include "ui/application_object.h"
#include "ui/clipboard/system_clipboard.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/failure_handler.h"
#include "ui/kit/find_panel.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/ui_kit_service.h"
#include "ui/wait_window.h"

namespace {

using namespace vlx::services;
using namespace vlx::ui;

// Runs aCheck on the modal dialog once it is shown.
void OnModal(std::function<void(QWidget*)> aCheck) {
  // The zero timer fires only once an event loop runs, here the one the modal dialog starts for
  // itself. OnModal must therefore be called before exec() or ShowMessageDialog(), and aCheck has
  // to close the dialog or that call would not return. The lambda copies aCheck, but whatever
  // aCheck holds by reference must still be alive when the timer fires.
  QTimer::singleShot(0, [aCheck] {
    QWidget* modal = QApplication::activeModalWidget();
    // A failed ASSERT leaves just this lambda, not the test, so it keeps aCheck from running on a
    // null pointer.
    ASSERT_NE(modal, nullptr);
    aCheck(modal);
  });
}

// Names come in the order findChildren meets the buttons, so a caller that cares only which
// buttons exist sorts both lists first.
QStringList ButtonNames(QWidget* aDialog) {
  QStringList names;
  for (QPushButton* b : aDialog->findChildren<QPushButton*>()) names << b->accessibleName();
  return names;
}

TEST(MessageDialog, KindsGiveCaptionsAndButtonSetsTheirOrderDefaultAndEscape) {
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtWarning), QStringLiteral("Warning"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtError), QStringLiteral("Error"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtInformation), QStringLiteral("Information"));
  EXPECT_EQ(MessageDialogCaption(TMsgDlgType::mtConfirmation), QStringLiteral("Confirmation"));
  // An empty set behaves like mbOK alone. Escape prefers Cancel, then No: Yes|No gives mrNo, but
  // adding Cancel gives mrCancel. OK|Help falls back to mrOk, while Abort|Retry|Ignore gives
  // mrCancel although it has no Cancel button.
  struct {
    TMsgDlgButtons Buttons;
    int Count;
    TMsgDlgBtn Default;
    int Escape;
  } cases[] = {
      {mbOK, 1, mbOK, mrOk},
      {0, 1, mbOK, mrOk},
      {mbYes | mbNo, 2, mbYes, mrNo},
      {mbYes | mbNo | mbCancel, 3, mbYes, mrCancel},
      {mbOK | mbCancel, 2, mbOK, mrCancel},
      {mbOK | mbHelp, 2, mbOK, mrOk},
      {mbAbort | mbRetry | mbIgnore, 3, mbAbort, mrCancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageDialogButtons(c.Buttons).size(), c.Count) << c.Buttons;
    EXPECT_EQ(MessageDialogDefaultButton(c.Buttons), c.Default) << c.Buttons;
    EXPECT_EQ(MessageDialogEscapeResult(c.Buttons), c.Escape) << c.Buttons;
  }
}

TEST(MessageDialog, ReturnAnswersTheDefaultAndEscapeTheCancellingButton) {
  struct {
    TMsgDlgButtons Buttons;
    Qt::Key Key;
    int Result;
    QStringList Names;
  } cases[] = {
      {mbYes | mbNo | mbCancel, Qt::Key_Return, mrYes, {"Yes", "No", "Cancel"}},
      {mbYes | mbNo | mbCancel, Qt::Key_Escape, mrCancel, {"Yes", "No", "Cancel"}},
      {mbYes | mbNo, Qt::Key_Escape, mrNo, {"Yes", "No"}},
      {mbOK, Qt::Key_Return, mrOk, {"OK"}},
  };
  for (const auto& c : cases) {
    // These live outside the lambda because the dialog is read while it is open and compared after
    // ShowMessageDialog has returned.
    QString title, text;
    QStringList names;
    OnModal([&](QWidget* aDialog) {
      title = aDialog->accessibleName();
      text = aDialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
      names = ButtonNames(aDialog);
      // The key goes to the dialog itself and not to a button, so the dialog must find the default
      // or escaping button on its own.
      QTest::keyClick(aDialog, c.Key);
    });
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Save the project?"), TMsgDlgType::mtConfirmation, c.Buttons, -1),
              c.Result);
    EXPECT_EQ(title, QStringLiteral("Confirmation"));
    EXPECT_EQ(text, QStringLiteral("Save the project?"));
    // Both lists are sorted, so a case checks which buttons are there and not how they are laid
    // out.
    names.sort();
    QStringList expected = c.Names;
    expected.sort();
    EXPECT_EQ(names, expected);
  }
}

class TSampleDialog : public TVlxDialogBase {
 public:
  TSampleDialog() : TVlxDialogBase(QStringLiteral("dlgSample"), QStringLiteral("Sample"), QStringLiteral("A sample")) {
    // The size set in the constructor is the one the base must take as the minimum, so the test
    // below expects 420 x 260 again from minimumSize().
    resize(420, 260);
  }
};

TEST(DialogBase, TheDesignedSizeIsTheMinimumEscapeCancelsAndTheModalStepRunsFirst) {
  int steps = 0;
  // Starting at -1 tells a check that did not run from a modal step that did not run, which would
  // leave 0.
  int stepsWhenShown = -1;
  // The step is registered outside any dialog and holds a reference to a local, so it is cleared
  // with nullptr once the dialog has finished.
  SetModalBeginStep([&] { ++steps; });
  bool cancelled = false;
  {
    // The inner scope destroys this dialog before the second one is created, which is when its
    // size gets stored.
    TSampleDialog dialog;
    // Listening to the button shows that Escape goes through a click on Cancel; a bare reject()
    // would return Rejected too but leave cancelled false.
    QObject::connect(dialog.CancelButton(), &QPushButton::clicked, [&] { cancelled = true; });
    OnModal([&](QWidget* aDialog) {
      stepsWhenShown = steps;
      EXPECT_EQ(aDialog->minimumSize(), QSize(420, 260));
      EXPECT_EQ(aDialog->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Sample"));
      EXPECT_EQ(ButtonNames(aDialog), QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
      // The new size is set before Escape, so it has to be kept even though the dialog is
      // cancelled.
      aDialog->resize(500, 330);
      QTest::keyClick(aDialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  SetModalBeginStep(nullptr);
  EXPECT_EQ(stepsWhenShown, 1);
  EXPECT_TRUE(cancelled);
  // The size stored at destruction comes back at the next showing; never below the minimum.
  TSampleDialog again;
  OnModal([](QWidget* aDialog) {
    // 500 x 330 lies above the 420 x 260 minimum in both directions, so it returns unchanged.
    EXPECT_EQ(aDialog->size(), QSize(500, 330));
    QTest::keyClick(aDialog, Qt::Key_Return);
  });
  EXPECT_EQ(again.exec(), QDialog::Accepted);
}

TEST(PasteSpecial, TheFormsAreListedByNameAndTheChosenOneAnswers) {
  const QStringList forms{QStringLiteral("text/rtf"), QStringLiteral("text/plain")};
  QStringList shown;
  // Builds the callback that ChoosePasteForm runs on its dialog in place of a user: it notes the
  // listed rows, selects aRow and answers aResult. The row and result are captured by value
  // because pick has returned by the time the callback runs; shown is shared by reference so that
  // the test can read it.
  auto pick = [&shown](int aRow, int aResult) {
    return [&shown, aRow, aResult](QDialog& aDialog) {
      auto* list = aDialog.findChild<QListWidget*>(QStringLiteral("lstPasteForms"));
      shown.clear();
      for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
      if (list) list->setCurrentRow(aRow);
      return aResult;
    };
  };
  // Row 1 answers with the second entry of forms as it was passed in, not with the readable name
  // shown in the list.
  EXPECT_EQ(vlx::ui::ChoosePasteForm(forms, nullptr, pick(1, QDialog::Accepted)), QStringLiteral("text/plain"));
  EXPECT_EQ(shown, (QStringList{"Rich Text Format (RTF)", "Unformatted text"}));
  // Row 0 is selected here too, so the empty answer comes from the rejection and not from a
  // missing selection.
  EXPECT_EQ(vlx::ui::ChoosePasteForm(forms, nullptr, pick(0, QDialog::Rejected)), std::nullopt);
  // With no forms there is nothing to choose, so even an Accepted result gives no answer.
  EXPECT_EQ(vlx::ui::ChoosePasteForm({}, nullptr, pick(0, QDialog::Accepted)), std::nullopt);
}

TEST(FailureHandler, AFailureInAnEventHandlerIsLoggedShownAndTheLoopGoesOn) {
  // The recordings are static and outlive each test. They are cleared first because the checks
  // below compare whole lists, so a leftover entry would fail them.
  vlx::test::TRecordingNotification::Messages.clear();
  vlx::test::TRecordingDebugLogging::ExceptionTitles.clear();
  QEventLoop loop;
  bool after = false;
  // The exception is thrown from a timer callback inside loop.exec(), so it has to be caught
  // around event delivery. The title expected below, TVlxWidgetApplication.notify, names that
  // place.
  QTimer::singleShot(0, [] { throw vlx::rtl::Exception(QStringLiteral("The handler failed")); });
  // This later timer is also what ends the loop, so it has to fire after the failure for exec() to
  // return and after to become true.
  QTimer::singleShot(5, [&] {
    after = true;
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(after);
  EXPECT_EQ(vlx::test::TRecordingNotification::Messages, QStringList{QStringLiteral("The handler failed")});
  EXPECT_EQ(vlx::test::TRecordingDebugLogging::ExceptionTitles,
            QStringList{QStringLiteral("TVlxWidgetApplication.notify")});
}

TEST(FindPanel, WordsAndPhrasesMustBeFoundInACellAndAMinusInNone) {
  const QStringList cells = {QStringLiteral("Getting started"), QStringLiteral("Installation guide")};
  // Each word may be found in a different cell: "started guide" matches through the first cell and
  // the second, while the same words in quotes fail because no single cell holds them in a row.
  // Case is ignored. A minus word rejects the row if any cell holds it, so "guide -getting" fails
  // on the first cell although "guide" is found in the second.
  struct {
    const char* Text;
    bool Matches;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"START", true},
      {"started guide", true},
      {"started manual", false},
      {"\"getting started\"", true},
      {"\"started guide\"", false},  // a phrase lies in one cell
      {"-manual", true},
      {"-guide", false},
      {"guide -getting", false},
      {"-", false},  // a lone minus is a word to find
      {"\"unclosed phrase", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FindPanelMatches(cells, QString::fromLatin1(c.Text)), c.Matches) << c.Text;
  // The counterpart of the lone minus above: it matches once a cell contains the character, so it
  // is searched for and not dropped as an empty exclusion.
  EXPECT_TRUE(FindPanelMatches({QStringLiteral("a-b")}, QStringLiteral("-")));
}

// A tree of two topics with a child each, and a two-row grid, each above a find panel.
struct TFindFixture {
  // Host owns both views as their parent. Members are destroyed in reverse order, so the models go
  // before Host deletes the views; a Qt view lets go of a model that is destroyed.
  QWidget Host;
  QStandardItemModel TreeModel;
  QStandardItemModel GridModel;
  QTreeView* Tree = new QTreeView(&Host);
  QTableView* Grid = new QTableView(&Host);
  TFindFixture() {
    auto* column = new QVBoxLayout(&Host);
    column->addWidget(Tree);
    column->addWidget(Grid);
    // The object names double as the keys under which the settings keep each panel's visibility,
    // so the settings test uses the same strings.
    Tree->setObjectName(QStringLiteral("tvFindTest"));
    Grid->setObjectName(QStringLiteral("grdFindTest"));
    for (const char* topic : {"Introduction", "Reference"}) {
      auto* item = new QStandardItem(QString::fromLatin1(topic));
      item->appendRow(new QStandardItem(QString::fromLatin1(topic) + QStringLiteral(" details")));
      TreeModel.appendRow(item);
    }
    // Renames "Reference details", so that a search for "function" matches a child whose parent
    // does not match.
    TreeModel.item(1)->child(0)->setText(QStringLiteral("Functions"));
    GridModel.appendRow({new QStandardItem(QStringLiteral("Draft")), new QStandardItem(QStringLiteral("red"))});
    GridModel.appendRow({new QStandardItem(QStringLiteral("Final")), new QStandardItem(QStringLiteral("green"))});
    Tree->setModel(&TreeModel);
    Grid->setModel(&GridModel);
    // isVisible() on a panel is true only when its ancestors are shown too, so the host must be on
    // screen.
    Host.show();
  }
};

TEST(DialogBase, HeaderPicturesComeFromTheWindowsLargeImagesWhileItHasThem) {
  auto headerOf = [](QWidget& aDialog) {
    return aDialog.findChild<QLabel*>(QStringLiteral("imgHeader"))->pixmap().toImage();
  };
  {
    // No window icons are set yet, so the same number that gives a picture below gives none here.
    TSampleDialog dialog;
    dialog.SetHeaderImage(24);
    EXPECT_TRUE(headerOf(dialog).isNull());
  }
  TVlxIcons icons{QString()};
  // A pointer to a local object is registered, so it is taken back with nullptr at the end; later
  // tests then start without icons, as the first block here expects.
  SetWindowIcons(&icons);
  const QImage project = icons.List(TVlxIconListKind::LargeImages).Image(24);
  // Checked first, because an empty project picture would compare equal to an empty header and the
  // checks below would prove nothing.
  ASSERT_EQ(project.size(), QSize(32, 32));
  TSampleDialog dialog;
  dialog.SetHeaderImage(24);
  // The trip through a QPixmap can change the pixel format, and images of different formats may
  // compare unequal, so the header is converted back first.
  EXPECT_EQ(headerOf(dialog).convertToFormat(project.format()), project);
  dialog.SetHeaderImage(263);  // out of range: no picture
  EXPECT_TRUE(headerOf(dialog).isNull());
  // The wait window gets no SetHeaderImage call here, yet must show the same picture by itself.
  TwinWait wait;
  EXPECT_EQ(headerOf(wait).convertToFormat(project.format()), project);
  SetWindowIcons(nullptr);
}

TEST(FindPanel, TheTextAppliesAfterTheDelayKeepsParentsAndClosingShowsEveryRow) {
  TFindFixture f;
  auto* treePanel = new TVlxFindPanel(*f.Tree);
  auto* gridPanel = new TVlxFindPanel(*f.Grid);
  EXPECT_EQ(TVlxFindPanel::Of(*f.Tree), treePanel);
  EXPECT_FALSE(treePanel->isVisible());
  // Ctrl+F in the view opens its panel.
  f.Tree->setFocus();
  QTest::keyClick(f.Tree, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(treePanel->IsPanelVisible());
  EXPECT_TRUE(treePanel->isVisible());
  QTest::keyClicks(treePanel->FindBox(), QStringLiteral("function"));
  // Filtering hides rows in the view and leaves the model's rows in place, so these indexes stay
  // valid through the test.
  const QModelIndex intro = f.TreeModel.index(0, 0), reference = f.TreeModel.index(1, 0);
  EXPECT_FALSE(f.Tree->isRowHidden(0, QModelIndex())) << "applied before the delay";
  QTest::qWait(TVlxFindPanel::ApplyDelayMs / 2);
  EXPECT_FALSE(f.Tree->isRowHidden(0, QModelIndex())) << "applied before the delay";
  // Together with the half delay above, one and a half delays have now passed since the last key,
  // enough for the filter to apply.
  QTest::qWait(TVlxFindPanel::ApplyDelayMs);
  // "function" is in neither "Introduction" nor its child, so both are hidden. "Reference" does
  // not match either, but stays because its child "Functions" does.
  EXPECT_TRUE(f.Tree->isRowHidden(0, QModelIndex()));
  EXPECT_FALSE(f.Tree->isRowHidden(1, QModelIndex())) << "the parent of a row shown";
  EXPECT_FALSE(f.Tree->isRowHidden(0, reference));
  EXPECT_TRUE(f.Tree->isRowHidden(0, intro));
  // Escape closes the panel: every row again.
  QTest::keyClick(treePanel->FindBox(), Qt::Key_Escape);
  EXPECT_FALSE(treePanel->IsPanelVisible());
  EXPECT_FALSE(f.Tree->isRowHidden(0, QModelIndex()));
  EXPECT_FALSE(f.Tree->isRowHidden(0, intro));
  // A grid row shows when a cell holds each word.
  gridPanel->SetPanelVisible(true);
  gridPanel->FindBox()->setText(QStringLiteral("final -red"));
  // Applies the text at once instead of waiting for the delay. "final -red" hides Draft/red on
  // both counts and keeps Final/green, since "green" does not contain "red".
  gridPanel->ApplyFilter();
  EXPECT_TRUE(f.Grid->isRowHidden(0));
  EXPECT_FALSE(f.Grid->isRowHidden(1));
}

TEST(UiKitFindPanels, ThePanelOpensAsSavedUnlessTheRunResetsAndEachChangeIsSaved) {
  // Both services come from the global container and are shared with other tests, so the reset
  // flag and the saved visibility are put back further down.
  auto settings = vlx::di::ServiceLocator<IVlxCliOptionsSettings>();
  auto global = vlx::di::ServiceLocator<IVlxCliOptionsGlobal>();
  TVlxCliServiceUiKit kit;
  vlx::di::TInjector injector(vlx::di::GlobalContainer());
  // The kit is built by hand, so it has to be injected before the Setup calls, which depend on the
  // settings.
  kit.Inject(injector);
  // Opposite saved states let one fixture show both ways of opening; each panel is then flipped to
  // prove that both changes are saved.
  settings->SetFindPanelVisible(QStringLiteral("tvFindTest"), true);
  settings->SetFindPanelVisible(QStringLiteral("grdFindTest"), false);
  {
    TFindFixture f;
    kit.SetupCommonProperties_TreeList(f.Tree);
    kit.SetupCommonProperties_GridView(f.Grid);
    ASSERT_NE(TVlxFindPanel::Of(*f.Tree), nullptr);
    EXPECT_TRUE(TVlxFindPanel::Of(*f.Tree)->IsPanelVisible());
    EXPECT_FALSE(TVlxFindPanel::Of(*f.Grid)->IsPanelVisible());
    TVlxFindPanel::Of(*f.Tree)->SetPanelVisible(false);
    TVlxFindPanel::Of(*f.Grid)->SetPanelVisible(true);
    EXPECT_FALSE(settings->IsFindPanelVisible(QStringLiteral("tvFindTest")));
    EXPECT_TRUE(settings->IsFindPanelVisible(QStringLiteral("grdFindTest")));
  }
  {
    // The flag is raised just around the setup call, which is when the saved state is looked up.
    // The panel stays closed although true was saved, and that saved value is left alone.
    global->SetResetSettings(true);
    TFindFixture f;
    kit.SetupCommonProperties_GridView(f.Grid);
    global->SetResetSettings(false);
    EXPECT_FALSE(TVlxFindPanel::Of(*f.Grid)->IsPanelVisible()) << "the run resets the settings";
    EXPECT_TRUE(settings->IsFindPanelVisible(QStringLiteral("grdFindTest")));
  }
  settings->SetFindPanelVisible(QStringLiteral("grdFindTest"), false);
  // The wrong class of control: nothing set up.
  QTreeView tree;
  kit.SetupCommonProperties_GridView(&tree);
  QTableView grid;
  kit.SetupCommonProperties_TreeList(&grid);
  EXPECT_EQ(TVlxFindPanel::Of(tree), nullptr);
  EXPECT_EQ(TVlxFindPanel::Of(grid), nullptr);
}

TEST(UiKitSkin, KnownElementsGiveThePalettesColourAndOthersTheDefault) {
  TVlxCliServiceUiKit kit;
  const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
  // TVlxColor keeps red in the lowest byte and blue in the third: red 0x10, green 0x20 and blue
  // 0x30 pack to 0x302010.
  const TVlxColor expected = TVlxColor(window.red() | (window.green() << 8) | (window.blue() << 16));
  EXPECT_EQ(kit.GetSkinColorFor(QStringLiteral("Form"), QStringLiteral("FormContent"), 0x123456), expected);
  // Group and element must both be known; if either is not, the caller's default comes back
  // unchanged.
  EXPECT_EQ(kit.GetSkinColorFor(QStringLiteral("Form"), QStringLiteral("NoSuchElement"), 0x123456), 0x123456);
  EXPECT_EQ(kit.GetSkinColorFor(QStringLiteral("NoSuchGroup"), QStringLiteral("FormContent"), 0x123456), 0x123456);
}

}  // namespace
