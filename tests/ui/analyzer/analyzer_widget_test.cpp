// The analyser window and the merge window on the offscreen platform over a small project: the
// run and the reset on close, keyword details on expansion, the chart's keys, similar items and
// the merge with Enter cancelling, the export and the print report as a PDF that qpdf accepts.
#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "app/analyzer/merge_model.h"
#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/connection/data_connection.h"
#include "platform/process/process.h"
#include "tests/app/analyzer/analyzer_fixture.h"
#include "ui/analyzer/analyzer_window.h"
#include "ui/analyzer/merge_window.h"
#include "ui/icons/icon_lists.h"

namespace vlx::test {
namespace {

using app::TVlxAnalyzerPage;

// Drives the analyser window through its button, commands and keys, and checks both what the
// pages' models show and what changed in the project. The fixture builds icons, user interface
// object and window on top of the analyser project, in that order, and takes them down in reverse.
// Modal windows block the call that opens them, so their steps are queued with a zero timer
// beforehand. Messages collects what the user was told and is shared state, so a test clears it
// before it compares a later part.
class AnalyzerWindowTest : public AnalyzerProjectTest {
 protected:
  // The icons are registered before the window is built, and the messages are cleared last so that
  // a test sees only its own.
  void SetUp() override {
    AnalyzerProjectTest::SetUp();
    FIcons = std::make_unique<ui::TVlxIcons>();
    ui::SetWindowIcons(FIcons.get());
    FUI = std::make_unique<app::TVlxUI>(Session());
    FWindow = std::make_unique<ui::TwinAnalyzer>(Session(), FUI.get());
    FWindow->ShowAndFocus();
    TRecordingNotification::Messages.clear();
  }
  // The window goes first because it was built with the session and FUI. The registered icon
  // pointer is set to null before the icons are destroyed, so it never points to freed memory.
  void TearDown() override {
    FWindow.reset();
    FUI.reset();
    ui::SetWindowIcons(nullptr);
    FIcons.reset();
    AnalyzerProjectTest::TearDown();
  }
  // The general information's values by caption.
  QString General(const QString& aCaption) const {
    // The cast is unchecked: the General page's grid has to be a QTreeWidget. The search includes
    // nested rows and takes the first match; a missing caption gives "(none)", which differs from
    // the "<unknown>" shown before a run.
    auto* tree = static_cast<QTreeWidget*>(FWindow->Grid(TVlxAnalyzerPage::General));
    const QList<QTreeWidgetItem*> found = tree->findItems(aCaption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QStringLiteral("(none)") : found[0]->text(1);
  }
  QAbstractItemModel* Rows(TVlxAnalyzerPage aPage) const { return FWindow->Grid(aPage)->model(); }
  // Compares the displayed text and returns the first match, or -1, so callers assert the row
  // before they build an index from it.
  int RowWith(TVlxAnalyzerPage aPage, int aColumn, const QString& aText) const {
    QAbstractItemModel* model = Rows(aPage);
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->index(r, aColumn).data().toString() == aText) return r;
    return -1;
  }
  // Does nothing unless the variable names a folder, which is created on demand.
  void Shot(const QString& aName) const {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    FWindow->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }
  static void ShotOf(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }
  std::unique_ptr<ui::TVlxIcons> FIcons;
  std::unique_ptr<app::TVlxUI> FUI;
  std::unique_ptr<ui::TwinAnalyzer> FWindow;
};

TEST_F(AnalyzerWindowTest, AnalyzeFillsThePagesAndClosingHidesAndResets) {
  EXPECT_EQ(General(U("Number of topics")), U("<unknown>"));
  EXPECT_EQ(FWindow->AnalyzeButton()->text(), U("Analyze"));
  EXPECT_FALSE(FWindow->Chart()->isEnabled());
  // The analysis is over when the click returns: the checks below follow without waiting for
  // events.
  QTest::mouseClick(FWindow->AnalyzeButton(), Qt::LeftButton);
  EXPECT_EQ(FWindow->AnalyzeButton()->text(), U("Refresh"));
  EXPECT_TRUE(FWindow->AnalyzeButton()->isEnabled());
  EXPECT_TRUE(FWindow->Progress()->isHidden());
  EXPECT_EQ(General(U("Number of topics")), U("3"));
  EXPECT_EQ(General(U("Number of hyperlinks")), U("3"));
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->rowCount(), 3);
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->columnCount(), 5) << "hidden columns are not shown";
  // The broken link is found by its text in column 1, so the test does not depend on the row
  // order.
  const int gone = RowWith(TVlxAnalyzerPage::Hyperlinks, 1, U("Gone"));
  ASSERT_GE(gone, 0);
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->index(gone, 2).data().toString(), U("<Broken>"));
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->index(gone, 2).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(Qt::red));
  EXPECT_TRUE(FWindow->Chart()->isEnabled());
  // The pages are shown even when no pictures are wanted, so switching through them is exercised
  // in either case.
  for (TVlxAnalyzerPage page :
       {TVlxAnalyzerPage::General, TVlxAnalyzerPage::Charts, TVlxAnalyzerPage::Hyperlinks, TVlxAnalyzerPage::Anchors,
        TVlxAnalyzerPage::LibraryItems, TVlxAnalyzerPage::Keywords, TVlxAnalyzerPage::Spelling}) {
    FWindow->ShowPage(page);
    Shot(U("analyzer-") + app::AnalyzerPageCaption(page).toLower().replace(u' ', u'-'));
  }

  // Filter through its command.
  FWindow->Command(TVlxAnalyzerPage::Hyperlinks, U("Show broken items only"))->trigger();
  // Filtering changes the model's own row count, 3 to 1, and clearing it brings the same 3 back
  // without a new run.
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->rowCount(), 1);
  FWindow->Command(TVlxAnalyzerPage::Hyperlinks, U("Clear filter"))->trigger();
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->rowCount(), 3);

  // Escape closes: hidden, and the reset state when shown again.
  FWindow->ShowPage(TVlxAnalyzerPage::Anchors);
  // Anchors was made current just before, so finding General afterwards proves a reset and not
  // merely an unchanged page.
  QTest::keyClick(FWindow.get(), Qt::Key_Escape);
  EXPECT_FALSE(FWindow->isVisible());
  FWindow->ShowAndFocus();
  EXPECT_EQ(FWindow->CurrentPage(), TVlxAnalyzerPage::General);
  EXPECT_EQ(FWindow->AnalyzeButton()->text(), U("Analyze"));
  EXPECT_EQ(General(U("Number of topics")), U("<unknown>"));
  EXPECT_EQ(Rows(TVlxAnalyzerPage::Hyperlinks)->rowCount(), 0);
  EXPECT_FALSE(FWindow->Chart()->isEnabled());
}

TEST_F(AnalyzerWindowTest, AKeywordRowFillsItsTopicsWhenExpandedAgainAfterACollapse) {
  FWindow->RunAnalysis();
  FWindow->ShowPage(TVlxAnalyzerPage::Keywords);
  auto* tree = static_cast<QTreeView*>(FWindow->Grid(TVlxAnalyzerPage::Keywords));
  QAbstractItemModel* model = tree->model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->index(0, 0).data().toString(), U("alpha"));
  // A plain index, not a persistent one, is held over both rounds; this works as long as filling
  // and collapsing leave the keyword's own row in place.
  const QModelIndex beta = model->index(1, 0);
  const auto children = [&] {
    QStringList texts;
    for (int r = 0; r < model->rowCount(beta); ++r) texts << model->index(r, 0, beta).data().toString();
    return texts;
  };
  // The second round starts from the collapsed state, where a single child row has taken the place
  // of the two topics. It shows that the details are filled on each expansion and not just on the
  // first.
  for (int round = 0; round < 2; ++round) {
    tree->expand(beta);
    // Lets work queued by the expansion run before the children are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(children(), QStringList({U("One"), U("Two")})) << round;
    if (round == 0) Shot(U("analyzer-keywords-expanded"));
    tree->collapse(beta);
    EXPECT_EQ(children(), QStringList({U("")}));
  }
  // Ctrl+Delete deletes the selected keyword once the user says Yes.
  tree->setCurrentIndex(model->index(0, 0));
  TRecordingNotification::Answer = [](const QString&) { return app::mrYes; };
  QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
  // A level of -1 means the keyword is gone; the other keyword keeps its level 1, so only the
  // selected row was deleted.
  EXPECT_EQ(Session().VlxKeywords->GetKeywordLevel(AlphaKeyword), -1);
  EXPECT_EQ(Session().VlxKeywords->GetKeywordLevel(BetaKeyword), 1);
}

TEST_F(AnalyzerWindowTest, TheChartCollapsesAndExpandsWithItsKeys) {
  FWindow->RunAnalysis();
  FWindow->ShowPage(TVlxAnalyzerPage::Charts);
  ui::TVlxAnalyzerChart* chart = FWindow->Chart();
  ASSERT_EQ(chart->ShownCaptions().size(), 4);
  chart->setFocus();
  QTest::keyClicks(chart, U("/"));
  EXPECT_EQ(chart->ShownCaptions().size(), 1);
  QTest::keyClicks(chart, U("*"));
  // Collapsing left one of the four captions. After expanding, mid(1) skips the first, so the test
  // fixes the order of the remaining three.
  EXPECT_EQ(chart->ShownCaptions().mid(1), QStringList({U("Two"), U("One"), U("Three")}));
}

TEST_F(AnalyzerWindowTest, SimilarItemsAreSelectedThenEnterCancelsTheMergeAndMergeItemsMerges) {
  FWindow->RunAnalysis();
  FWindow->ShowPage(TVlxAnalyzerPage::LibraryItems);
  QAbstractItemView* grid = FWindow->Grid(TVlxAnalyzerPage::LibraryItems);
  const int alpha = RowWith(TVlxAnalyzerPage::LibraryItems, 1, U("Alpha pic"));
  ASSERT_GE(alpha, 0);
  grid->setCurrentIndex(grid->model()->index(alpha, 0));
  // One selected row is not enough for a merge; the command becomes enabled once the similar item
  // brings the selection to two.
  EXPECT_FALSE(FWindow->Command(TVlxAnalyzerPage::LibraryItems, U("Merge selected items"))->isEnabled());
  FWindow->Command(TVlxAnalyzerPage::LibraryItems, U("Select similar items"))->trigger();
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("2 similar items have been found and selected.")}));
  EXPECT_EQ(FWindow->SelectedRows(TVlxAnalyzerPage::LibraryItems).size(), 2);
  EXPECT_TRUE(FWindow->Command(TVlxAnalyzerPage::LibraryItems, U("Merge selected items"))->isEnabled());
  Shot(U("analyzer-similar-selected"));

  // Enter: "Cancel", nothing merged.
  QStringList captions;
  bool cancelDefault = false;
  // Must be queued before the trigger below, which returns only when the merge window has closed.
  // The locals captured by reference are still alive then, and a failing ASSERT leaves just this
  // lambda, not the test.
  QTimer::singleShot(0, [&] {
    auto* merge = qobject_cast<ui::TwinAnalyzerMerge*>(QApplication::activeModalWidget());
    ASSERT_NE(merge, nullptr);
    for (QRadioButton* item : merge->Items()) captions << item->text();
    cancelDefault = merge->CancelButton()->isDefault();
    ShotOf(merge, U("analyzer-merge"));
    // The key goes to the window and not to a button, so the default button decides what happens.
    QTest::keyClick(merge, Qt::Key_Return);
  });
  FWindow->Command(TVlxAnalyzerPage::LibraryItems, U("Merge selected items"))->trigger();
  EXPECT_EQ(captions, QStringList({U("Alpha pic"), U("Beta pic")}));
  EXPECT_TRUE(cancelDefault);
  // Kind 1 shows that the item still exists; after the real merge the same call gives -1.
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(Alpha), 1);

  // "Merge items" without a choice stays; with "Beta pic" checked it merges and closes.
  QTimer::singleShot(0, [&] {
    auto* merge = qobject_cast<ui::TwinAnalyzerMerge*>(QApplication::activeModalWidget());
    ASSERT_NE(merge, nullptr);
    // Nothing is checked yet, so this click only produces the first of the two messages expected
    // below.
    QTest::mouseClick(merge->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(merge->isVisible());
    EXPECT_EQ(merge->SelectedIndex(), -1);
    // Focusing an item checks it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Sending the event directly keeps the check independent of whether the platform really moves
    // the focus. Index 1 is "Beta pic", the second caption collected above.
    QApplication::sendEvent(merge->Items()[1], &focusIn);
    EXPECT_EQ(merge->SelectedIndex(), 1);
    QTest::mouseClick(merge->OkButton(), Qt::LeftButton);
  });
  // Drops the message about similar items, so that the comparison below sees this merge alone. The
  // queued step has not run yet, as no event loop has run since.
  TRecordingNotification::Messages.clear();
  FWindow->Command(TVlxAnalyzerPage::LibraryItems, U("Merge selected items"))->trigger();
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("No item has been selected. Select an item to merge to."),
                                                           U("Items have been merged throughout the project.")}));
  EXPECT_EQ(Session().VlxLibraryItems->GetItemKind(Alpha), -1);
  // Both references now name the surviving item: a merge redirects references and does not drop
  // them.
  EXPECT_EQ(ReferencedItems(), QStringList({Beta, Beta}));
  // Zero means that each update lock on the data controls was released again, also after the
  // cancelled merge.
  EXPECT_EQ(Session().modDataConnection->DataControlsUpdateCount(), 0);
}

TEST_F(AnalyzerWindowTest, ExportAllAndTheReportPrintedToAPdf) {
  FWindow->RunAnalysis();
  const QString file = FDir.filePath(U("all.xlsx"));
  QString initial;
  // Stands in for the save dialog: it records what the dialog would have been given and returns a
  // fixed path.
  FWindow->ChooseSaveFile = [&](const app::TVlxFileDialogRequest& aRequest) {
    initial = aRequest.Filter + u'|' + aRequest.DefaultExt;
    return file;
  };
  FWindow->ExportAllToExcel();
  // The last part, "xlsx", is the default extension joined on by the lambda; the filter itself
  // ends with "*.*".
  EXPECT_EQ(initial, U("Excel file  (*.xlsx)|*.xlsx|All Files  (*.*)|*.*|xlsx"));
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList({U("Report has been successfully saved.")}));

  // The preview hides the window around it.
  bool hiddenMeanwhile = false;
  // The visibility is noted in here because the window is back by the time PrintAll returns.
  // Closing is queued with the preview as context, so the step is dropped if the preview is
  // destroyed first.
  FWindow->PreviewShown = [&](QWidget& aPreview) {
    hiddenMeanwhile = !FWindow->isVisible();
    QTimer::singleShot(0, &aPreview, [&aPreview] {
      ShotOf(&aPreview, U("analyzer-print-preview"));
      aPreview.close();
    });
  };
  FWindow->PrintAll();
  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_TRUE(FWindow->isVisible());

  const QString html = FWindow->ReportHtml(true);
  EXPECT_TRUE(html.contains(U("Vellarix Project Analyzer Report")));
  for (TVlxAnalyzerPage page : {TVlxAnalyzerPage::General, TVlxAnalyzerPage::Charts, TVlxAnalyzerPage::Spelling})
    EXPECT_TRUE(html.contains(U("<h2>") + app::AnalyzerPageCaption(page) + U("</h2>")));
  QTextDocument document;
  // The chart is registered in memory under this name before the HTML is set, so an image called
  // chart.png is found without a file.
  document.addResource(QTextDocument::ImageResource, QUrl(U("chart.png")), FWindow->Chart()->Picture());
  document.setHtml(html);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = FDir.filePath(U("report.pdf"));
  printer.setOutputFileName(pdf);
  document.print(&printer);
  process::TProcessRequest request;
  request.Program = U("qpdf");
  // The check needs qpdf on the machine running the test; its output is added to the failure text.
  // The limit of 60000 ms is one minute.
  request.Arguments = {U("--check"), pdf};
  request.TimeLimitMs = 60000;
  const process::TProcessResult checked = process::RunProcess(request);
  EXPECT_TRUE(checked.Succeeded) << checked.Output.toStdString();
  const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  // Needs no mkpath, since ShotOf has created the folder for the preview picture. QFile::copy
  // leaves an existing file of that name as it is.
  if (!shots.isEmpty()) QFile::copy(pdf, QDir(shots).filePath(U("analyzer-report.pdf")));
}

}  // namespace
}  // namespace vlx::test
