// The project analyser window without widgets: one run of the analyser with its five reporters,
// the report pages as tables (every column, hidden ones included, as text), the pages' filters,
// locating a place, similar library items, deletions and the merge command's checks, and the
// spreadsheet export. The user is asked and told through the user-notification service.
// Main thread only; a run is not re-entered.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxUI;

enum class TVlxAnalyzerPage { General = 0, Charts, Hyperlinks, Anchors, LibraryItems, Keywords, Spelling };

// "<Unknown>" in lower case: the general information before a run.
QString AnalyzerUnknownValue();
// The caption of a page ("General information", "Charts", ...).
QString AnalyzerPageCaption(TVlxAnalyzerPage aPage);
// The pages a workbook holds, in order: general information, hyperlinks, anchors, library items,
// keywords, spelling.
QList<TVlxAnalyzerPage> AnalyzerExportedPages();
QString AnalyzerLibraryKindCaption(int aKind);
QString AnalyzerLibrarySourceCaption(int aSource);

// A place address of the library items page: "topic://<id>#<pos>|<start>|<length>" or
// "build://<id>"; a number missing or not a number is -1.
struct TVlxAnalyzerPlace {
  QString Scheme, Id;
  int LinearPos = -1, SelStart = -1, SelLength = -1;
};
TVlxAnalyzerPlace ParseAnalyzerPlace(const QString& anAddress);

struct TVlxAnalyzerColumn {
  QString Caption;
  bool Visible = true;
};

// Column indexes of the pages' rows.
namespace cols {
enum TLinks { lnkKind, lnkCaption, lnkAction, lnkExtra, lnkTopic, lnkTopicId, lnkLinearPos, lnkSelStart, lnkSelLength };
enum TAnchors { ancName, ancTopic, ancTopicId, ancLinearPos };
enum TLibrary { libId, libKind, libCaption, libSource, libPlace, libUsedBy, libLinearPos, libSelStart, libSelLength };
enum TKeywords { kwId, kwCaption, kwAssociated };
enum TKeywordDetail { kwdTopicId, kwdCaption };
enum TSpelling { splWord, splTopic, splTopicId, splSelStart, splSelLength };
enum TGeneral { genCaption, genValue };
}  // namespace cols

enum class TVlxAnalyzerFilter { None, BrokenOnly, UnusedOnly };

// One grid page: its columns and its rows (one text per column), and the filter over them.
struct TVlxAnalyzerTable {
  std::vector<TVlxAnalyzerColumn> Columns;
  std::vector<QStringList> Rows;
  TVlxAnalyzerFilter Filter = TVlxAnalyzerFilter::None;
};

// A node of the chart: the topics in table-of-contents order, the root first (Depth 0).
struct TVlxAnalyzerChartNode {
  QString Id, ParentId, Caption;
  int IconIndex = -1;
  int Depth = 0;
  bool HasChildren = false;
};
// The fill colour of a chart node of a depth, 0x00RRGGBB.
quint32 AnalyzerChartColor(int aDepth);
// The topic picture of a chart node: its own, 42 for the root, 8 without children, else 1
// expanded and 0 collapsed.
int AnalyzerChartPicture(const TVlxAnalyzerChartNode& aNode, bool isExpanded);

class TVlxAnalyzerModel {
 public:
  // aUI: the state object that locating goes through (none: nothing is located).
  TVlxAnalyzerModel(data::TVlxDataSession& aSession, TVlxUI* aUI);
  ~TVlxAnalyzerModel();
  TVlxAnalyzerModel(const TVlxAnalyzerModel&) = delete;
  TVlxAnalyzerModel& operator=(const TVlxAnalyzerModel&) = delete;

  // (position, maximum) of a run.
  std::function<void(int aPosition, int aMax)> OnProgress;
  // The general module's save command; unset: the project is saved directly.
  std::function<void()> SaveProject;

  // "Analyze", after a successful run "Refresh".
  QString CommandCaption() const;
  bool Running() const { return FRunning; }
  bool HasResults() const { return FHasResults; }
  // One run; false (with "An error occurred while analyzing this project" shown) when it failed,
  // the previous results then stay.
  bool Run();
  // Back to the state before the first run.
  void Reset();

  const TVlxAnalyzerTable& Table(TVlxAnalyzerPage aPage) const;
  // The general information's groups and rows: (group, caption, value) in order.
  struct TGeneralRow {
    QString Group, Caption, Value;
  };
  const std::vector<TGeneralRow>& GeneralRows() const { return FGeneral; }
  const std::vector<TVlxAnalyzerChartNode>& Chart() const { return FChart; }

  void SetFilter(TVlxAnalyzerPage aPage, TVlxAnalyzerFilter aFilter);
  // The indexes of the rows the page's filter lets through, in order.
  QList<int> VisibleRows(TVlxAnalyzerPage aPage) const;
  static bool IsBrokenCell(TVlxAnalyzerPage aPage, int aColumn, const QString& aText);

  // A keyword row's detail (topic id, caption) sorted by caption; wrong rows, rows without id and
  // unknown ids are written to the debug log and give nothing.
  std::vector<QStringList> KeywordDetail(int aRow) const;

  // Locating: hyperlinks and anchors by topic and position, library items by their place address
  // (a build place does nothing), spelling by its selection. False when nothing was located.
  bool Locate(TVlxAnalyzerPage aPage, int aRow);
  // Moves the keywords table to the keyword of the row; false when there is none.
  bool LocateKeyword(int aRow);

  // "Select similar items" on the library items page from the focused row: the rows to select
  // (among the visible ones); empty when stopped with a message.
  QList<int> SelectSimilar(int aFocusedRow);
  // The deletions of the selected rows, asked first (only Yes deletes); the number refused.
  int DeleteLibraryItems(const QList<int>& aRows);
  int DeleteKeywords(const QList<int>& aRows);
  // "Merge selected items": the checks and the save question; the ids in selection order (an id
  // may come more than once), empty when refused with a message.
  QStringList MergeCandidates(const QList<int>& aSelectedRows, bool doAskSave = true);
  // The command: the checks, then the merge window over the ids, the data-aware controls
  // suspended throughout.
  void MergeSelected(const QList<int>& aSelectedRows, const std::function<void(const QStringList& anIds)>& aShowWindow);
  data::TVlxDataSession& Session() const { return FSession; }

  // The export: the workbook of all pages, every row expanded, or of one page; the messages shown.
  // False when the export failed or there is no grid.
  bool ExportAll(const QString& aFileName);
  bool ExportPage(TVlxAnalyzerPage aPage, const QString& aFileName);
  // The sheet of a page as it is exported: a header row of the visible columns, then the rows.
  std::vector<QStringList> SheetRows(TVlxAnalyzerPage aPage, bool isExpanded) const;

 private:
  struct TRun;
  void Fill();
  void AskSave();
  TVlxAnalyzerTable& MutableTable(TVlxAnalyzerPage aPage);

  data::TVlxDataSession& FSession;
  TVlxUI* FUI;
  std::unique_ptr<TRun> FRun;
  bool FRunning = false;
  bool FHasResults = false;
  std::vector<TGeneralRow> FGeneral;
  std::vector<TVlxAnalyzerChartNode> FChart;
  TVlxAnalyzerTable FTables[7];
};

}  // namespace vlx::app
