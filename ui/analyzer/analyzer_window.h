// The project analyser window: modeless, without owner, over the analyser model of app/analyzer.
// Its pages show the last run (general information, the chart, hyperlinks, anchors, library
// items, keywords, spelling), each with its filter and action menus; the footer runs the analysis,
// exports to spreadsheets and prints. Closing it (also before the project closes) hides and
// resets it; the frame of the main window stores its edits when the window shows.
#pragma once

#include <QPersistentModelIndex>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/analyzer/analyzer_model.h"
#include "services/events.h"
#include "ui/analyzer/analyzer_views.h"
#include "ui/kit/dialog_base.h"

class QAbstractItemView;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace vlx::app {
struct TVlxFileDialogRequest;
}

namespace vlx::ui {

class TwinAnalyzer : public TVlxDialogBase {
  Q_OBJECT
 public:
  // aUI: the state object locating goes through.
  TwinAnalyzer(data::TVlxDataSession& aSession, app::TVlxUI* aUI, QWidget* aParent = nullptr);
  ~TwinAnalyzer() override;

  app::TVlxAnalyzerModel& Model() { return *FModel; }

  // Runs a window command by its action name ("actnKeywordAssociatedTopics", the spelling
  // options); false when there is none.
  std::function<bool(const QString& anAction)> RunCommand;
  // The save dialog; unset: the general module's.
  std::function<QString(const app::TVlxFileDialogRequest& aRequest)> ChooseSaveFile;
  // The print preview once it is set up, before it shows (tests and window shots).
  std::function<void(QWidget& aPreview)> PreviewShown;
  // The frame the main window shows (its content stored and reloaded around the window's work).
  std::function<QObject*()> CurrentFrame;

  // "Analyze" / "Refresh".
  void RunAnalysis();
  // Shown, raised and focused; the frame stores its content first.
  void ShowAndFocus();
  app::TVlxAnalyzerPage CurrentPage() const;
  void ShowPage(app::TVlxAnalyzerPage aPage);
  // The grid of a page; none on the chart.
  QAbstractItemView* Grid(app::TVlxAnalyzerPage aPage) const;
  // The page's rows selected in its grid (indexes into the model's rows), in selection order, and
  // the focused one (-1 none).
  QList<int> SelectedRows(app::TVlxAnalyzerPage aPage) const;
  int FocusedRow(app::TVlxAnalyzerPage aPage) const;
  void SelectRows(app::TVlxAnalyzerPage aPage, const QList<int>& aRows, int aFocused);
  // The commands of the pages by caption ("Locate topic", "Show broken items only", ...).
  QAction* Command(app::TVlxAnalyzerPage aPage, const QString& aCaption) const;
  QPushButton* AnalyzeButton() const { return FAnalyze; }
  QToolButton* ExportButton() const { return FExport; }
  QProgressBar* Progress() const { return FProgress; }
  TVlxAnalyzerChart* Chart() const { return FChart; }

  // The export commands.
  void ExportAllToExcel();
  void ExportPageToExcel();
  void PrintAll();
  void PrintPage();
  // The composed report (every page) or the report of one page, as HTML with the chart as the
  // resource "chart.png".
  QString ReportHtml(bool isAll) const;

 protected:
  void reject() override;

 private:
  using TVlxAnalyzerPage = app::TVlxAnalyzerPage;
  QWidget* BuildGridPage(TVlxAnalyzerPage aPage, QAbstractItemView* aGrid, const QStringList& aFilters,
                         const QStringList& anActions, bool hasSpellingOptions);
  void Fill();
  void ResetWindow();
  void ApplyFilter(TVlxAnalyzerPage aPage, app::TVlxAnalyzerFilter aFilter);
  void RunAction(TVlxAnalyzerPage aPage, const QString& aCaption);
  void UpdateActions();
  void FillKeywords();
  void KeywordExpanded(const QModelIndex& anIndex);
  void KeywordCollapsed(const QModelIndex& anIndex);
  void KeywordDetailRequired(int aRow, QPersistentModelIndex anIndex);
  QString AskExportFile();
  void Print(bool isAll);
  void UpdateFrame();

  std::unique_ptr<app::TVlxAnalyzerModel> FModel;
  std::vector<services::TVlxEventSubscription> FSubscriptions;
  QTabWidget* FPages = nullptr;
  QTreeWidget* FGeneral = nullptr;
  TVlxAnalyzerChart* FChart = nullptr;
  QTreeView* FKeywords = nullptr;
  QStandardItemModel* FKeywordItems = nullptr;
  std::map<TVlxAnalyzerPage, QAbstractItemView*> FGrids;
  std::map<TVlxAnalyzerPage, TVlxAnalyzerTableModel*> FTables;
  std::map<TVlxAnalyzerPage, std::vector<QAction*>> FCommands;
  QPushButton* FAnalyze = nullptr;
  QToolButton* FExport = nullptr;
  QProgressBar* FProgress = nullptr;
  QAction* FExportPageExcel = nullptr;
};

}  // namespace vlx::ui
