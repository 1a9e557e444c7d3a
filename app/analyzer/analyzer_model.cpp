/*
 * Runs the project analysis and turns what its reporters collected into tables of text cells, one
 * table per page, plus a chart of the topics. Reset lays out the columns and placeholder values,
 * Run analyzes and, on success, lets Fill write the rows. Filters leave the rows in place:
 * VisibleRows gives indexes into the full table, and those indexes are what locating, selecting,
 * merging, deleting and exporting take or use. Hidden columns carry the ids and positions these
 * commands need. Deleting changes the session and not the tables, which keep their rows until they
 * are filled or reset again.
 */
#include "app/analyzer/analyzer_model.h"

#include <QDir>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "app/analyzer/analyzer_workbook.h"
#include "app/dialogs/dialog_messages.h"
#include "app/vlx_ui.h"
#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "editing/hyperlinks.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/reporters.h"
#include "import/import_session.h"
#include "platform/di/container.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "services/debug_logging_service.h"
#include "shared/utils/vlx_links.h"

namespace vlx::app {

using services::mbNo;
using services::mbOK;
using services::mbYes;
using services::TMsgDlgType;

namespace {

// The kind whose caption is "System variable". The unused filter leaves these items out and
// merging refuses them.
constexpr int kSystemVariable = 4;
const QString kRunFailed = QStringLiteral("An error occurred while analyzing this project");

// Holds back the data controls for the length of a scope, so a loop over many items does not
// refresh them at each step. The destructor ends the update on an early return or an exception
// too. In the delete and similar-items commands the scope closes before the result message, so the
// message appears after the update has ended.
class TControlsSuspended {
 public:
  explicit TControlsSuspended(data::TVlxDataSession& aSession) : FConnection(*aSession.modDataConnection) {
    FConnection.BeginUpdateDataControls(data::dcgAll);
  }
  ~TControlsSuspended() { FConnection.EndUpdateDataControls(data::dcgAll); }
  // A copy would end an update that was begun only once.
  TControlsSuspended(const TControlsSuspended&) = delete;
  TControlsSuspended& operator=(const TControlsSuspended&) = delete;

 private:
  data::TmodDataConnection& FConnection;
};

// The logging service is optional; without one the line is dropped.
void LogDebug(const QString& aLine) {
  if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>()) debug->LogDebug(aLine);
}

// -1 stands for "no position" throughout the model, so text that is no number gives the same
// answer as a missing value.
int ToNumber(const QString& aText) {
  bool ok = false;
  const int value = aText.toInt(&ok);
  return ok ? value : -1;
}

// The place addresses the library items reporter writes, "topic://" or "build://", an id of at
// most 63 ASCII letters and digits, then "#" and numbers and "|": read without a QUrl, which
// answers the same for them. False for any other address.
bool ParseReporterPlace(const QString& anAddress, TVlxAnalyzerPlace& aPlace) {
  const QStringView text(anAddress);
  QStringView scheme;
  for (QStringView known : {QStringView(u"topic"), QStringView(u"build")})
    if (text.startsWith(known) && text.mid(known.size()).startsWith(u"://")) scheme = known;
  // A scheme was accepted only together with the "://" after it, so "topic:abc" ends here and goes
  // to the general parser.
  if (scheme.isEmpty()) return false;
  const QStringView rest = text.mid(scheme.size() + 3);
  const qsizetype hash = rest.indexOf(u'#');
  const QStringView id = hash >= 0 ? rest.first(hash) : rest;
  const QStringView fragment = hash >= 0 ? rest.mid(hash + 1) : QStringView();
  const auto isIdChar = [](QChar aChar) {
    return (aChar >= u'0' && aChar <= u'9') || (aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z');
  };
  // The minus sign is let through because positions may be -1. A percent escape is not, so an
  // encoded fragment is left to QUrl.
  const auto isFragmentChar = [](QChar aChar) {
    return (aChar >= u'0' && aChar <= u'9') || aChar == u'-' || aChar == u'|';
  };
  // Nothing has been written to aPlace up to here. On a refusal the caller goes on with the same,
  // still untouched place.
  if (id.isEmpty() || id.size() > 63 || !std::all_of(id.begin(), id.end(), isIdChar) ||
      !std::all_of(fragment.begin(), fragment.end(), isFragmentChar))
    return false;
  aPlace.Scheme = scheme.toString();
  aPlace.Id = id.toString();
  // Without a "#" the three numbers keep the defaults of the place.
  if (hash >= 0) {
    const QList<QStringView> parts = fragment.split(u'|');
    // A part that is missing or no number gives -1: the fragment "7" yields 7, -1 and -1.
    const auto number = [&](qsizetype anIndex) {
      bool ok = false;
      const int value = anIndex < parts.size() ? parts[anIndex].toInt(&ok) : 0;
      return ok ? value : -1;
    };
    aPlace.LinearPos = number(0);
    aPlace.SelStart = number(1);
    aPlace.SelLength = number(2);
  }
  return true;
}

// The order of the pairs is the order of the cells in a row, so it has to agree with the cols
// indexes and with the rows that Fill writes.
std::vector<TVlxAnalyzerColumn> Columns(std::initializer_list<std::pair<const char*, bool>> aColumns) {
  std::vector<TVlxAnalyzerColumn> result;
  for (const auto& [caption, visible] : aColumns) result.push_back({QString::fromLatin1(caption), visible});
  return result;
}

// A value outside the four kinds gives an empty caption.
QString HyperlinkKindCaption(editing::TVlxHyperlinkKind aKind) {
  switch (aKind) {
    case editing::TVlxHyperlinkKind::vlkTopic: return QStringLiteral("Topic");
    case editing::TVlxHyperlinkKind::vlkNavigation: return QStringLiteral("Navigation");
    case editing::TVlxHyperlinkKind::vlkInternetMail: return QStringLiteral("Internet/E-Mail");
    case editing::TVlxHyperlinkKind::vlkFile: return QStringLiteral("File");
  }
  return QString();
}

}  // namespace

QString AnalyzerUnknownValue() { return QStringLiteral("<unknown>"); }

QString AnalyzerPageCaption(TVlxAnalyzerPage aPage) {
  switch (aPage) {
    case TVlxAnalyzerPage::General: return QStringLiteral("General information");
    case TVlxAnalyzerPage::Charts: return QStringLiteral("Charts");
    case TVlxAnalyzerPage::Hyperlinks: return QStringLiteral("Hyperlinks");
    case TVlxAnalyzerPage::Anchors: return QStringLiteral("Anchors");
    case TVlxAnalyzerPage::LibraryItems: return QStringLiteral("Library items");
    case TVlxAnalyzerPage::Keywords: return QStringLiteral("Keywords");
    case TVlxAnalyzerPage::Spelling: return QStringLiteral("Spelling");
  }
  return QString();
}

// The chart page is left out, as its data is a tree of nodes and not rows of cells; ExportPage
// refuses it too.
QList<TVlxAnalyzerPage> AnalyzerExportedPages() {
  return {TVlxAnalyzerPage::General,      TVlxAnalyzerPage::Hyperlinks, TVlxAnalyzerPage::Anchors,
          TVlxAnalyzerPage::LibraryItems, TVlxAnalyzerPage::Keywords,   TVlxAnalyzerPage::Spelling};
}

// The empty first entry lets the kinds 1 to 10 index the array directly: kind 3 is "Document".
// Anything outside that range gives an empty caption and never touches the array.
QString AnalyzerLibraryKindCaption(int aKind) {
  static const char* const captions[] = {"",          "Picture", "Movie",  "Document",  "System variable", "Variable",
                                         "HTML code", "Snippet", "Folder", "Image map", "Barcode"};
  return aKind >= 1 && aKind <= 10 ? QString::fromLatin1(captions[aKind]) : QString();
}

// SelectSimilar tests the same numbers: 2 compares items by their file, 3 by their link.
QString AnalyzerLibrarySourceCaption(int aSource) {
  switch (aSource) {
    case 1: return QStringLiteral("Included");
    case 2: return QStringLiteral("External file");
    case 3: return QStringLiteral("URL");
  }
  return QString();
}

// Tries the quick reader first and falls back to QUrl for whatever that one refuses. The scheme
// tells callers what the id belongs to, so they test it before they use the id.
TVlxAnalyzerPlace ParseAnalyzerPlace(const QString& anAddress) {
  TVlxAnalyzerPlace place;
  if (ParseReporterPlace(anAddress, place)) return place;
  const QUrl url(anAddress, QUrl::TolerantMode);
  // The place returned here still has its default scheme, and Locate goes on only for "topic".
  if (!url.isValid()) return place;
  place.Scheme = url.scheme();
  // Ids are kept as written: QUrl would lower the letters of a host.
  const qsizetype start = anAddress.indexOf(QStringLiteral("://"));
  if (start >= 0) {
    // Up to the first "/", "?" or "#"; a scan, as every row of the library items page is parsed.
    const QStringView rest = QStringView(anAddress).mid(start + 3);
    const auto end = std::find_if(rest.begin(), rest.end(),
                                  [](QChar aChar) { return aChar == u'/' || aChar == u'?' || aChar == u'#'; });
    place.Id = rest.first(end - rest.begin()).toString();
  }
  // Decoding matters, as a "|" may be written "%7C" in a URL: "5%7C2" becomes "5|2" and gives
  // position 5, selection start 2 and length -1.
  const QStringList parts = url.fragment(QUrl::FullyDecoded).split(u'|');
  if (url.hasFragment()) {
    place.LinearPos = parts.size() > 0 ? ToNumber(parts[0]) : -1;
    place.SelStart = parts.size() > 1 ? ToNumber(parts[1]) : -1;
    place.SelLength = parts.size() > 2 ? ToNumber(parts[2]) : -1;
  }
  return place;
}

// Depths 0 to 5 have a color each; deeper nodes share the last one.
quint32 AnalyzerChartColor(int aDepth) {
  static const quint32 colors[] = {0xD3F4A5, 0xE0EDFF, 0xFFF1E6, 0xF6E1E8, 0xEAEDFF, 0xE1F7EC};
  return aDepth >= 0 && aDepth < 6 ? colors[aDepth] : 0xE9ECF3;
}

// The order of the tests is the rule: the root has a fixed picture, then a topic's own icon wins,
// and only a topic without one shows whether it is a leaf, open or closed. A leaf ignores
// isExpanded.
int AnalyzerChartPicture(const TVlxAnalyzerChartNode& aNode, bool isExpanded) {
  if (aNode.Depth == 0) return 42;
  if (aNode.IconIndex >= 0) return aNode.IconIndex;
  if (!aNode.HasChildren) return 8;
  return isExpanded ? 1 : 0;
}

// One analysis with its reporters. It is kept after the run because the keyword detail still reads
// the reporters' lists. The analyzer must stay the first member: the reporters take its address
// when they are constructed, and members are destroyed in reverse order, so it also outlives them.
struct TVlxAnalyzerModel::TRun {
  explicit TRun(const import::TVlxImportContext& aContext)
      : Analyzer(aContext),
        Counter(&Analyzer),
        Links(&Analyzer),
        LibraryItems(&Analyzer),
        Keywords(&Analyzer),
        Words(&Analyzer) {
    // The numbers are item kinds as AnalyzerLibraryKindCaption counts them. Kind 8, the folder, is
    // missing from the list.
    LibraryItems.IncludeOnly({1, 2, 3, 4, 5, 6, 7, 9, 10});
  }
  import::TVlxAnalyzer Analyzer;
  import::TVlxAnalyzerReporterCounter Counter;
  import::TVlxAnalyzerReporterLinks Links;
  import::TVlxAnalyzerReporterLibraryItems LibraryItems;
  import::TVlxAnalyzerReporterKeywords Keywords;
  import::TVlxAnalyzerReporterWordsAndSpelling Words;
};

// Reset gives the pages their columns and placeholders, so they can be shown before a first run.
// The UI may be null, and the locate methods then return false.
TVlxAnalyzerModel::TVlxAnalyzerModel(data::TVlxDataSession& aSession, TVlxUI* aUI) : FSession(aSession), FUI(aUI) {
  Reset();
}

// Defined here because TRun is a complete type only after its definition above, and freeing FRun
// needs that.
TVlxAnalyzerModel::~TVlxAnalyzerModel() = default;

// The caption follows FHasResults, which a successful run sets and Reset clears.
QString TVlxAnalyzerModel::CommandCaption() const {
  return FHasResults ? QStringLiteral("Refresh") : QStringLiteral("Analyze");
}

void TVlxAnalyzerModel::Reset() {
  // A progress callback runs in the middle of an analysis and must not call this.
  VLX_ASSERT(!FRunning);
  FRun.reset();
  FHasResults = false;
  FGeneral.clear();
  FChart.clear();
  const QString unknown = AnalyzerUnknownValue();
  // Fill matches its values to these captions by position alone. The entry at 8, "Number of
  // barcodes", takes the ninth value, so a caption added or moved here needs the same change
  // there.
  for (const char* caption :
       {"Project title", "Number of topics", "Number of paragraphs", "Number of words", "Number of characters",
        "Number of hyperlinks", "Number of anchors", "Number of keywords"})
    FGeneral.push_back({QStringLiteral("Project"), QString::fromLatin1(caption), unknown});
  for (const char* caption :
       {"Number of barcodes", "Number of documents", "Number of HTML codes", "Number of movies", "Number of pictures",
        "Number of image maps", "Number of variables", "Number of snippets"})
    FGeneral.push_back({QStringLiteral("Library items"), QString::fromLatin1(caption), unknown});
  // Assigning a fresh table drops the filter along with the rows and columns.
  for (TVlxAnalyzerTable& table : FTables) table = TVlxAnalyzerTable();
  // Cells are addressed by column position, hidden ones included. Hiding a column keeps it out of
  // the exported sheets while the commands still read it.
  MutableTable(TVlxAnalyzerPage::General).Columns = Columns({{"Property", true}, {"Value", true}});
  MutableTable(TVlxAnalyzerPage::Hyperlinks).Columns = Columns({{"Kind", true},
                                                                {"Caption", true},
                                                                {"Action", true},
                                                                {"Extra", true},
                                                                {"Topic", true},
                                                                {"Topic ID", false},
                                                                {"Linear position", false},
                                                                {"Selection start", false},
                                                                {"Selection length", false}});
  MutableTable(TVlxAnalyzerPage::Anchors).Columns =
      Columns({{"Name", true}, {"Topic", true}, {"Topic ID", false}, {"Linear position", false}});
  // The column captioned "Topic Id" holds the whole address of the place, which may be a build's
  // as well as a topic's. Locate parses it again from there.
  MutableTable(TVlxAnalyzerPage::LibraryItems).Columns = Columns({{"Id", false},
                                                                  {"Kind", true},
                                                                  {"Caption", true},
                                                                  {"Source", true},
                                                                  {"Topic Id", false},
                                                                  {"Used by", true},
                                                                  {"Linear position", false},
                                                                  {"Selection start", false},
                                                                  {"Selection length", false}});
  MutableTable(TVlxAnalyzerPage::Keywords).Columns =
      Columns({{"Id", false}, {"Caption", true}, {"Associated topics", false}});
  MutableTable(TVlxAnalyzerPage::Spelling).Columns = Columns({{"Misspelled word", true},
                                                              {"Topic", true},
                                                              {"Topic Id", false},
                                                              {"Selection start", false},
                                                              {"Selection length", false}});
  // The general page starts with its full set of rows, each showing the unknown value, while the
  // other tables start empty.
  for (const TGeneralRow& row : FGeneral)
    MutableTable(TVlxAnalyzerPage::General).Rows.push_back({row.Caption, row.Value});
}

// Returns false both for a failed analysis and for a call made while one is going on. The second
// case shows no message, as the outer run reports its own result.
bool TVlxAnalyzerModel::Run() {
  // The progress callback may lead back here, for instance through a button pressed while the
  // analysis runs.
  if (FRunning) return false;
  FRunning = true;
  bool done = false;
  try {
    // Built in a local first: when Analyze answers false, FRun and the tables keep the results of
    // the run before.
    auto run = std::make_unique<TRun>(import::ImportContextOf(FSession));
    // OnProgress is tested at each step, so it may be set or cleared between two runs or even
    // during one.
    run->Analyzer.FOnProgress = [this](import::TVlxAnalyzer&, int aPosition, int aMax) {
      if (OnProgress) OnProgress(aPosition, aMax);
    };
    done = run->Analyzer.Analyze();
    if (done) {
      // Fill reads FRun, so the new run has to be in place before it is called.
      FRun = std::move(run);
      Fill();
      FHasResults = true;
    }
  } catch (const std::exception& E) {
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogException(E, QStringLiteral("TVlxAnalyzerModel.Run"));
    done = false;
  }
  // Cleared before the message, so that a Run or Reset called while the dialog is open is not
  // turned away.
  FRunning = false;
  if (!done) NotifyDialogUser(kRunFailed, TMsgDlgType::mtError, mbOK);
  return done;
}

// The page's enum value is the index, so FTables needs an entry for each page, the chart included.
TVlxAnalyzerTable& TVlxAnalyzerModel::MutableTable(TVlxAnalyzerPage aPage) { return FTables[int(aPage)]; }

const TVlxAnalyzerTable& TVlxAnalyzerModel::Table(TVlxAnalyzerPage aPage) const { return FTables[int(aPage)]; }

// Writes the tables and the chart from FRun, which must be set. Rows are replaced, while columns
// and filters stay, so a refresh keeps the filter the user chose.
void TVlxAnalyzerModel::Fill() {
  import::TVlxAnalyzer& analyzer = FRun->Analyzer;
  data::TVlxTopics& topics = *FSession.VlxTopics;
  const QString broken = import::AnalyzerBrokenMarker();
  const auto number = [](qint64 aValue) { return QString::number(aValue); };

  // General information.
  const import::TVlxAnalyzerReporterCounter& c = FRun->Counter;
  // Same order as the captions in Reset: eight values for the project, then eight for the library
  // items.
  const QStringList values = {FSession.VlxProjects->GetProjectTitle(),
                              number(qint64(analyzer.TopicList().size())),
                              number(c.FParagraphCount),
                              number(FRun->Words.FWordCount),
                              number(c.FCharacterCount),
                              number(c.FLinkCount),
                              number(c.FAnchorCount),
                              number(c.FKeywordCount),
                              number(c.FLibItemBarcodeCount),
                              number(c.FLibItemDocumentCount),
                              number(c.FLibItemHtmlCodeCount),
                              number(c.FLibItemMovieCount),
                              number(c.FLibItemPictureCount),
                              number(c.FLibItemImageMapCount),
                              number(c.FLibItemVariableCount),
                              number(c.FLibItemSnippetCount)};
  TVlxAnalyzerTable& general = MutableTable(TVlxAnalyzerPage::General);
  general.Rows.clear();
  for (std::size_t i = 0; i < FGeneral.size(); ++i) {
    // The value goes to both places, as the grid shows the table while the exported sheet is built
    // from FGeneral, which also knows the groups.
    FGeneral[i].Value = values[qsizetype(i)];
    general.Rows.push_back({FGeneral[i].Caption, FGeneral[i].Value});
  }

  // The chart: the root, then the run's topics in table-of-contents order.
  FChart.clear();
  // Maps a topic id to its position in FChart. Positions stay right when the vector grows, where
  // pointers to its nodes would not.
  QHash<QString, std::size_t> index;
  const QString root = topics.GetProjectTopic();
  if (!root.isEmpty()) {
    // The root has depth 0, no parent and no icon index. When there is no project topic, the
    // topics start at depth 1 without a root above them.
    FChart.push_back({root, QString(), analyzer.GetTopicCaptionForTopicId(root), -1, 0, false});
    index.insert(root, 0);
  }
  for (const data::TVlxTopicsInfo& topic : analyzer.TopicList()) {
    // Depth 1 holds for a topic whose parent is not in the chart; otherwise it is replaced below.
    TVlxAnalyzerChartNode node{
        topic.Id, topics.GetTopicParent(topic.Id), topic.Caption, topics.GetTopicIconIndex(topic.Id), 1, false};
    // Works in one pass because a parent comes before its children in this order. Under a root of
    // depth 0 a topic gets 1 and its own child 2, and each parent is marked as having children on
    // the way.
    if (const auto parent = index.constFind(node.ParentId); parent != index.constEnd()) {
      node.Depth = FChart[*parent].Depth + 1;
      FChart[*parent].HasChildren = true;
    }
    // For an id that appears twice the first position is kept, and later children attach to that
    // node.
    if (!index.contains(node.Id)) index.insert(node.Id, FChart.size());
    FChart.push_back(node);
  }

  // Hyperlinks and anchors.
  TVlxAnalyzerTable& links = MutableTable(TVlxAnalyzerPage::Hyperlinks);
  links.Rows.clear();
  links.Rows.reserve(FRun->Links.FLinks.size());
  for (const import::TVlxAnalyzerReporterLinkInfo& link : FRun->Links.FLinks) {
    editing::TVlxHyperlinkInfo info;
    editing::GetHyperlinkInfoFromString(link.Info, info);
    QString action = info.Param1, extra;
    // A topic link stores the target's id, which is replaced by a caption for display. No caption
    // means the target can't be found, and the marker written then is what the broken filter looks
    // for. A link with no target id keeps an empty action and does not count as broken.
    if (info.Kind == editing::TVlxHyperlinkKind::vlkTopic && !info.Param1.isEmpty()) {
      action = analyzer.GetTopicCaptionForTopicId(info.Param1);
      if (action.isEmpty()) action = broken;
    }
    // The second parameter depends on the kind: "intro" becomes "Anchor: intro" for a topic link,
    // "Subject: intro" for a mail address and "Target: intro" for another internet link. For the
    // remaining kinds it is shown as it is.
    if (!info.Param2.isEmpty()) {
      if (info.Kind == editing::TVlxHyperlinkKind::vlkTopic) extra = QStringLiteral("Anchor: ") + info.Param2;
      else if (info.Kind == editing::TVlxHyperlinkKind::vlkInternetMail)
        extra = (IsMailtoUrl(info.Param1) ? QStringLiteral("Subject: ") : QStringLiteral("Target: ")) + info.Param2;
      else extra = info.Param2;
    }
    links.Rows.push_back({HyperlinkKindCaption(info.Kind), link.Caption, action, extra,
                          analyzer.GetTopicCaptionForTopicId(link.TopicId), link.TopicId, number(link.LinearPos),
                          number(link.SelStart), number(link.SelLength)});
  }
  TVlxAnalyzerTable& anchors = MutableTable(TVlxAnalyzerPage::Anchors);
  anchors.Rows.clear();
  for (const import::TVlxAnalyzerReporterLinkInfo& anchor : FRun->Links.FAnchors)
    anchors.Rows.push_back(
        {anchor.Caption, analyzer.GetTopicCaptionForTopicId(anchor.TopicId), anchor.TopicId, number(anchor.LinearPos)});

  // Library items: a row per use, one for an item without use; by caption, then place, until the
  // user sorts. The items are put in caption order and only the rows of equal captions in place
  // order, the order a stable sort of all rows gives, without folding captions for every row.
  TVlxAnalyzerTable& library = MutableTable(TVlxAnalyzerPage::LibraryItems);
  library.Rows.clear();
  struct TItemRows {
    // Points at the caption inside the reporter's list, which FRun keeps alive and which is not
    // changed while the items are sorted.
    const QString* Caption;
    std::vector<QStringList> Rows;
  };
  std::vector<TItemRows> items;
  items.reserve(std::size_t(FRun->LibraryItems.FLibItemList.size()));
  std::size_t rowCount = 0;
  for (auto it = FRun->LibraryItems.FLibItemList.cbegin(); it != FRun->LibraryItems.FLibItemList.cend(); ++it) {
    const import::TVlxAnalyzerReporterLibItemInfo& item = it.value();
    TItemRows& rows = items.emplace_back(TItemRows{&item.Caption, {}});
    const QStringList base = {it.key(), AnalyzerLibraryKindCaption(item.Kind), item.Caption,
                              AnalyzerLibrarySourceCaption(item.Source)};
    if (item.UsedInPlaces.isEmpty()) {
      // The five empty cells bring the row to nine like the others, so column indexes hold for it
      // too. The empty "Used by" cell is what the unused filter tests.
      rows.Rows.push_back(base + QStringList{QString(), QString(), QString(), QString(), QString()});
      ++rowCount;
      continue;
    }
    rows.Rows.reserve(std::size_t(item.UsedInPlaces.size()));
    // An item used in three places gives three rows with the same id, which is why deleting has to
    // skip ids it has already seen.
    for (const QString& address : item.UsedInPlaces) {
      const TVlxAnalyzerPlace place = ParseAnalyzerPlace(address);
      QString usedBy;
      if (place.Scheme == u"topic") usedBy = QStringLiteral("Topic: ") + analyzer.GetTopicCaptionForTopicId(place.Id);
      else if (place.Scheme == u"build")
        usedBy = QStringLiteral("Build: ") + analyzer.GetBuildCaptionForBuildId(place.Id);
      const bool topic = place.Scheme == u"topic";
      // Positions are kept for topics; a build has no text to place a cursor in, so its cells hold
      // -1.
      rows.Rows.push_back(base + QStringList{address, usedBy, number(topic ? place.LinearPos : -1),
                                             number(topic ? place.SelStart : -1),
                                             number(topic ? place.SelLength : -1)});
    }
    rowCount += rows.Rows.size();
  }
  // Only pointers and row vectors move here, one entry per item, however many uses the items have.
  std::stable_sort(items.begin(), items.end(), [](const TItemRows& a, const TItemRows& b) {
    return a.Caption->compare(*b.Caption, Qt::CaseInsensitive) < 0;
  });
  library.Rows.reserve(rowCount);
  // Each turn takes the run of items whose captions are equal without regard to case. For "Logo",
  // "logo" and "Map" the first turn merges the rows of the first two, and the second takes "Map"
  // alone.
  for (auto group = items.begin(); group != items.end();) {
    auto end = std::next(group);
    while (end != items.end() && group->Caption->compare(*end->Caption, Qt::CaseInsensitive) == 0) ++end;
    // The start of the group is kept as an offset, which stays valid when appending makes the
    // vector grow.
    const auto first = library.Rows.end() - library.Rows.begin();
    for (auto it = group; it != end; ++it)
      std::move(it->Rows.begin(), it->Rows.end(), std::back_inserter(library.Rows));
    // Places are compared as text. Rows of unused items have an empty place and so come first in
    // their group.
    std::stable_sort(library.Rows.begin() + first, library.Rows.end(),
                     [](const QStringList& a, const QStringList& b) { return a[cols::libPlace] < b[cols::libPlace]; });
    group = end;
  }

  // Keywords, sorted by caption.
  TVlxAnalyzerTable& keywords = MutableTable(TVlxAnalyzerPage::Keywords);
  keywords.Rows.clear();
  // The count is stored as text, and the unused filter compares it with "0".
  for (const import::TVlxAnalyzerReporterKeywordsInfo& keyword : FRun->Keywords.FKeywordsList)
    keywords.Rows.push_back({keyword.Id, keyword.Caption, number(keyword.UsedInTopics.size())});
  std::stable_sort(keywords.Rows.begin(), keywords.Rows.end(), [](const QStringList& a, const QStringList& b) {
    return a[cols::kwCaption].compare(b[cols::kwCaption], Qt::CaseInsensitive) < 0;
  });

  TVlxAnalyzerTable& spelling = MutableTable(TVlxAnalyzerPage::Spelling);
  spelling.Rows.clear();
  // A misspelled word has a selection but no linear position, so its table has no such column.
  for (const import::TVlxZvItemSelection& word : FRun->Words.FMisspelledWordList)
    spelling.Rows.push_back({word.MisspelledWord, analyzer.GetTopicCaptionForTopicId(word.TopicId), word.TopicId,
                             number(word.SelectionStart), number(word.SelectionLength)});
}

// Stores the choice and nothing else; the next VisibleRows call applies it.
void TVlxAnalyzerModel::SetFilter(TVlxAnalyzerPage aPage, TVlxAnalyzerFilter aFilter) {
  MutableTable(aPage).Filter = aFilter;
}

// The result holds indexes into the whole table, not positions in the filtered view: with broken
// rows at 1 and 3 out of four it is {1, 3}. Other methods expect such indexes, so a view has to
// translate its own row numbers through this list.
QList<int> TVlxAnalyzerModel::VisibleRows(TVlxAnalyzerPage aPage) const {
  const TVlxAnalyzerTable& table = Table(aPage);
  const QString broken = import::AnalyzerBrokenMarker();
  const auto passes = [&](const QStringList& aRow) {
    switch (table.Filter) {
      case TVlxAnalyzerFilter::None: return true;
      // Hyperlinks are judged by their action and library items by their caption. The other pages
      // have no broken rows to pick and show everything.
      case TVlxAnalyzerFilter::BrokenOnly:
        if (aPage == TVlxAnalyzerPage::Hyperlinks) return aRow[cols::lnkAction] == broken;
        if (aPage == TVlxAnalyzerPage::LibraryItems) return aRow[cols::libCaption] == broken;
        return true;
      // System variables can't be deleted or merged, so they are not offered as unused even when
      // nothing refers to them.
      case TVlxAnalyzerFilter::UnusedOnly:
        if (aPage == TVlxAnalyzerPage::LibraryItems)
          return aRow[cols::libKind] != AnalyzerLibraryKindCaption(kSystemVariable) && aRow[cols::libUsedBy].isEmpty();
        if (aPage == TVlxAnalyzerPage::Keywords) return aRow[cols::kwAssociated] == u"0";
        return true;
    }
    return true;
  };
  QList<int> rows;
  for (std::size_t i = 0; i < table.Rows.size(); ++i)
    if (passes(table.Rows[i])) rows.append(int(i));
  return rows;
}

// The column is checked along with the text, so the same text in another column, such as a
// hyperlink's caption, is not marked.
bool TVlxAnalyzerModel::IsBrokenCell(TVlxAnalyzerPage aPage, int aColumn, const QString& aText) {
  if (aText != import::AnalyzerBrokenMarker()) return false;
  return (aPage == TVlxAnalyzerPage::Hyperlinks && aColumn == cols::lnkAction) ||
         (aPage == TVlxAnalyzerPage::LibraryItems && aColumn == cols::libCaption) ||
         (aPage == TVlxAnalyzerPage::Keywords && aColumn == cols::kwCaption);
}

// Lists the topics of one keyword, sorted by caption. A bad row, an empty id or an unknown keyword
// gives an empty list and a line in the debug log, without a message to the user.
std::vector<QStringList> TVlxAnalyzerModel::KeywordDetail(int aRow) const {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::Keywords);
  std::vector<QStringList> detail;
  if (aRow < 0 || std::size_t(aRow) >= table.Rows.size()) {
    LogDebug(QStringLiteral("Invalid message parameters in TwinAnalyzer.CMsg_Analyzer_SecondLevelGridRequired"));
    return detail;
  }
  const QString id = table.Rows[std::size_t(aRow)][cols::kwId];
  if (id.isEmpty()) {
    LogDebug(QStringLiteral("Invalid keyword id in TwinAnalyzer.CMsg_Analyzer_SecondLevelGridRequired"));
    return detail;
  }
  // The topics are not in the table but in the reporter's list, so a kept run is needed here.
  if (!FRun || !FRun->Keywords.FKeywordsList.contains(id)) {
    LogDebug(QStringLiteral("Unknown keyword id in TwinAnalyzer.CMsg_Analyzer_SecondLevelGridRequired"));
    return detail;
  }
  // Captions come from the session and not from the run, so a topic renamed since the analysis
  // shows its present name.
  for (const QString& topic : FRun->Keywords.FKeywordsList[id].UsedInTopics)
    detail.push_back({topic, FSession.VlxTopics->GetTopicCaption(topic)});
  std::stable_sort(detail.begin(), detail.end(), [](const QStringList& a, const QStringList& b) {
    return a[cols::kwdCaption].compare(b[cols::kwdCaption], Qt::CaseInsensitive) < 0;
  });
  return detail;
}

// Goes to the topic a row stands for, as precisely as the row allows. False means that the row has
// no place to go to or that the topic could not be shown.
bool TVlxAnalyzerModel::Locate(TVlxAnalyzerPage aPage, int aRow) {
  const TVlxAnalyzerTable& table = Table(aPage);
  if (!FUI || aRow < 0 || std::size_t(aRow) >= table.Rows.size()) return false;
  const QStringList& row = table.Rows[std::size_t(aRow)];
  QString topic;
  // -1 marks what a page does not supply: anchors have no selection, and spelling has no linear
  // position.
  int position = -1, start = -1, length = -1;
  switch (aPage) {
    case TVlxAnalyzerPage::Hyperlinks:
      topic = row[cols::lnkTopicId];
      position = ToNumber(row[cols::lnkLinearPos]);
      start = ToNumber(row[cols::lnkSelStart]);
      length = ToNumber(row[cols::lnkSelLength]);
      break;
    case TVlxAnalyzerPage::Anchors:
      topic = row[cols::ancTopicId];
      position = ToNumber(row[cols::ancLinearPos]);
      break;
    case TVlxAnalyzerPage::LibraryItems: {
      const TVlxAnalyzerPlace place = ParseAnalyzerPlace(row[cols::libPlace]);
      // An item used by a build, or not used at all, has no topic to open.
      if (place.Scheme != u"topic") return false;
      topic = place.Id;
      position = place.LinearPos;
      start = place.SelStart;
      length = place.SelLength;
      break;
    }
    case TVlxAnalyzerPage::Spelling:
      topic = row[cols::splTopicId];
      start = ToNumber(row[cols::splSelStart]);
      length = ToNumber(row[cols::splSelLength]);
      // A misspelling is of use only with the word selected, so there is no falling back to the
      // bare topic as on the other pages.
      if (topic.isEmpty() || start < 0 || length < 0) return false;
      break;
    default: return false;
  }
  if (topic.isEmpty()) return false;
  // The selection is preferred, then the cursor position, then the topic by itself. A row with
  // position 12, start -1 and length -1 places the cursor at 12. The first two ways report success
  // as soon as the call returns; the last one passes on the answer of the UI.
  if (start >= 0 && length >= 0) FUI->SetCurrentTopicAndSelect(topic, start, length);
  else if (position >= 0) FUI->SetCurrentTopicAndPlaceCursor(topic, position);
  else return FUI->SetCurrentTopic(topic);
  return true;
}

// The general, chart and keyword pages are not handled by Locate; keywords have this method, which
// selects by id.
bool TVlxAnalyzerModel::LocateKeyword(int aRow) {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::Keywords);
  if (!FUI || aRow < 0 || std::size_t(aRow) >= table.Rows.size()) return false;
  return FUI->SetCurrentKeyword(table.Rows[std::size_t(aRow)][cols::kwId]);
}

// Asks only when there are unsaved changes. Answering No does not stop the caller, which goes on
// with the project unsaved.
void TVlxAnalyzerModel::AskSave() {
  if (!FSession.VlxProjects->GetProjectModified()) return;
  if (NotifyDialogUser(QStringLiteral("The project needs to be saved first. Save the project now ?"),
                       TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The callback, when set, takes the place of the session's own save.
  if (SaveProject) SaveProject();
  else FSession.VlxProjects->SaveProject();
}

// Finds the items that match the focused one and returns their rows for the view to select.
QList<int> TVlxAnalyzerModel::SelectSimilar(int aFocusedRow) {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::LibraryItems);
  if (aFocusedRow < 0 || std::size_t(aFocusedRow) >= table.Rows.size()) {
    NotifyDialogUser(QStringLiteral("No item selected. Select at least one item."), TMsgDlgType::mtError, mbOK);
    return {};
  }
  AskSave();
  const QString id = table.Rows[std::size_t(aFocusedRow)][cols::libId];
  data::TVlxLibraryItems& library = *FSession.VlxLibraryItems;
  // The table may be older than the library, so the id is checked against the session before
  // anything is compared.
  if (id.isEmpty() || library.GetItemKind(id) < 0) {
    NotifyDialogUser(QStringLiteral("An error occurred while getting information about this item."),
                     TMsgDlgType::mtError, mbOK);
    return {};
  }
  QSet<QString> similar;
  {
    TControlsSuspended suspended(FSession);
    const int kind = library.GetItemKind(id);
    const int source = library.GetItemSource(id);
    const QString extension = library.GetItemExtension(id);
    // Items that point to a file or a link are compared by kind, source, extension and address,
    // without looking at content. The focused item meets its own conditions and so is part of the
    // result.
    if (source == 2 || source == 3) {
      const QString place = source == 2 ? library.GetItemUrlFile(id) : library.GetItemUrlLink(id);
      for (const data::TVlxLibraryItemsInfo& item : library.GetItemList({kind}))
        if (item.Kind == kind && item.Source == source && item.Extension == extension &&
            (source == 2 ? library.GetItemUrlFile(item.Id) : library.GetItemUrlLink(item.Id)) == place)
          similar.insert(item.Id);
    } else {
      for (const data::TVlxLibraryItemsInfo& item : library.GetItemsWithSameContent(id, {id})) similar.insert(item.Id);
      // The focused item is added by hand, so that it is selected together with its matches.
      similar.insert(id);
    }
  }
  QList<int> rows;
  const QList<int> visible = VisibleRows(TVlxAnalyzerPage::LibraryItems);
  // Walking backwards and prepending leaves the rows in ascending order. Rows hidden by the filter
  // are not in the list and so are not selected.
  for (auto it = visible.crbegin(); it != visible.crend(); ++it)
    if (similar.contains(table.Rows[std::size_t(*it)][cols::libId])) rows.prepend(*it);
  // The number counts items and not rows, the focused item included: one item used in three places
  // counts as 1 but selects three rows.
  NotifyDialogUser(QStringLiteral("%1 similar items have been found and selected.").arg(similar.size()),
                   TMsgDlgType::mtInformation, mbOK);
  return rows;
}

// Returns how many items the library refused to delete. 0 therefore also covers an empty selection
// and a question not answered with Yes.
int TVlxAnalyzerModel::DeleteLibraryItems(const QList<int>& aRows) {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::LibraryItems);
  if (aRows.isEmpty()) return 0;
  // Only Yes deletes: closing the question is no answer to delete on.
  if (NotifyDialogUser(
          QStringLiteral("Are you sure you want to delete the selected library items ? This action can't be undone."),
          TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return 0;
  int refused = 0;
  {
    TControlsSuspended suspended(FSession);
    QSet<QString> done;
    for (int row : aRows) {
      if (row < 0 || std::size_t(row) >= table.Rows.size()) continue;
      const QString id = table.Rows[std::size_t(row)][cols::libId];
      // A row per use: an item is deleted once.
      if (id.isEmpty() || done.contains(id)) continue;
      done.insert(id);
      // A refusal is counted and the loop goes on, so one read-only item does not keep the others
      // from being deleted.
      if (!FSession.VlxLibraryItems->DeleteItem(id)) ++refused;
    }
  }
  if (refused > 0)
    NotifyDialogUser(QStringLiteral("%1 library items couldn't be deleted. Some items such as the system variables "
                                    "are read-only.")
                         .arg(refused),
                     TMsgDlgType::mtWarning, mbOK);
  return refused;
}

// Works like DeleteLibraryItems, except that deleting a keyword takes its children along.
int TVlxAnalyzerModel::DeleteKeywords(const QList<int>& aRows) {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::Keywords);
  if (aRows.isEmpty()) return 0;
  if (NotifyDialogUser(QStringLiteral("Are you sure you want to delete the selected keywords and their children ? "
                                      "This action can't be undone."),
                       TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return 0;
  int refused = 0;
  {
    TControlsSuspended suspended(FSession);
    for (int row : aRows) {
      if (row < 0 || std::size_t(row) >= table.Rows.size()) continue;
      const QString id = table.Rows[std::size_t(row)][cols::kwId];
      if (id.isEmpty()) continue;
      // A child of a keyword deleted before is gone already (its level is -1).
      if (FSession.VlxKeywords->GetKeywordLevel(id) < 0) continue;
      if (!FSession.VlxKeywords->DeleteKeyword(id)) ++refused;
    }
  }
  if (refused > 0)
    NotifyDialogUser(QStringLiteral("%1 keywords couldn't be deleted.").arg(refused), TMsgDlgType::mtWarning, mbOK);
  return refused;
}

// Checks whether the selected rows can be merged and returns their ids. An empty list means that
// they can't. Pass false for doAskSave when the question about saving has been asked already.
QStringList TVlxAnalyzerModel::MergeCandidates(const QList<int>& aSelectedRows, bool doAskSave) {
  const TVlxAnalyzerTable& table = Table(TVlxAnalyzerPage::LibraryItems);
  if (aSelectedRows.size() < 2) {
    NotifyDialogUser(QStringLiteral("Not enough items selected. Select at least two items."), TMsgDlgType::mtError,
                     mbOK);
    return {};
  }
  if (doAskSave) AskSave();
  QStringList ids;
  QString kind;
  bool mismatch = false;
  for (int row : aSelectedRows) {
    if (row < 0 || std::size_t(row) >= table.Rows.size()) continue;
    const QStringList& cells = table.Rows[std::size_t(row)];
    // The first valid row sets the kind that the others have to match; captions are compared here,
    // since the table holds no kind number.
    if (ids.isEmpty() && kind.isNull()) kind = cells[cols::libKind];
    if (cells[cols::libKind] != kind) {
      mismatch = true;
      break;
    }
    if (!cells[cols::libId].isEmpty()) ids << cells[cols::libId];
  }
  // The message waits until the loop has ended, so it is shown once however many rows differ.
  if (mismatch) {
    NotifyDialogUser(
        QStringLiteral("Only items of the same kind can be merged. Please select items of the same kind only."),
        TMsgDlgType::mtError, mbOK);
    return {};
  }
  // All kinds are equal at this point, so testing the first one covers the whole selection.
  if (kind == AnalyzerLibraryKindCaption(kSystemVariable)) {
    NotifyDialogUser(QStringLiteral("System variables can't be merged. Please select other library items to merge."),
                     TMsgDlgType::mtError, mbOK);
    return {};
  }
  return ids;
}

void TVlxAnalyzerModel::MergeSelected(const QList<int>& aSelectedRows,
                                      const std::function<void(const QStringList& anIds)>& aShowWindow) {
  // Called just for its message: with fewer than two rows it returns before any question about
  // saving, and the window is not opened.
  if (aSelectedRows.size() < 2) {
    MergeCandidates(aSelectedRows);
    return;
  }
  // Asked before the controls are suspended; false is passed below so that the user is not asked
  // twice.
  AskSave();
  QStringList ids;
  {
    TControlsSuspended suspended(FSession);
    ids = MergeCandidates(aSelectedRows, false);
    // The window runs inside the suspended scope, so the controls are released once it has
    // returned.
    if (!ids.isEmpty()) aShowWindow(ids);
  }
}

// Builds the rows of a sheet as the page shows them: visible columns only, and only the rows that
// pass the filter.
std::vector<QStringList> TVlxAnalyzerModel::SheetRows(TVlxAnalyzerPage aPage, bool isExpanded) const {
  std::vector<QStringList> rows;
  if (aPage == TVlxAnalyzerPage::General) {
    QString group;
    for (const TGeneralRow& row : FGeneral) {
      // A heading is written whenever the group changes, which relies on the rows of one group
      // standing together. The two groups of eight rows give 18 rows in all.
      if (row.Group != group) {
        group = row.Group;
        rows.push_back({group, QString()});
      }
      rows.push_back({row.Caption, row.Value});
    }
    return rows;
  }
  const TVlxAnalyzerTable& table = Table(aPage);
  QStringList header;
  // Remembers the table position of each visible column, so the cells line up with the header
  // although hidden columns lie between them.
  QList<int> shown;
  for (std::size_t i = 0; i < table.Columns.size(); ++i)
    if (table.Columns[i].Visible) {
      header << table.Columns[i].Caption;
      shown << int(i);
    }
  if (aPage == TVlxAnalyzerPage::Keywords && isExpanded) header << QStringLiteral("Linked topics");
  rows.push_back(header);
  for (int r : VisibleRows(aPage)) {
    QStringList cells;
    for (int c : shown) cells << table.Rows[std::size_t(r)][c];
    if (aPage == TVlxAnalyzerPage::Keywords && isExpanded) {
      // Without a run there is no detail to fetch, and asking for it would write a line to the
      // debug log for each keyword.
      const std::vector<QStringList> detail = FRun ? KeywordDetail(r) : std::vector<QStringList>();
      // The keyword row gets an empty last cell, and each topic follows in a row with an empty
      // first one. A keyword "print" linked to "Setup" gives "print" and "", then "" and "Setup",
      // under the header "Caption" and "Linked topics".
      rows.push_back(cells + QStringList{QString()});
      for (const QStringList& topic : detail) rows.push_back({QString(), topic[cols::kwdCaption]});
      continue;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Writes one sheet per exported page, with the keywords expanded. The filters set on the pages
// apply, so the report holds what the user sees.
bool TVlxAnalyzerModel::ExportAll(const QString& aFileName) {
  std::vector<TVlxWorkbookSheet> sheets;
  for (TVlxAnalyzerPage page : AnalyzerExportedPages())
    sheets.push_back({AnalyzerPageCaption(page), SheetRows(page, true)});
  // A failed write is logged and shown, and the caller gets false instead of the exception.
  try {
    WriteWorkbook(aFileName, sheets);
  } catch (const std::exception& E) {
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogException(E, QStringLiteral("TVlxAnalyzerModel.ExportAll"));
    NotifyDialogUser(QStringLiteral("An error occurred while saving the report: \"%1\".").arg(ExceptionText(E)),
                     TMsgDlgType::mtError, mbOK);
    return false;
  }
  NotifyDialogUser(QStringLiteral("Report has been successfully saved."), TMsgDlgType::mtInformation, mbOK);
  return true;
}

// Writes a workbook with the single sheet of that page and reports the result as ExportAll does.
bool TVlxAnalyzerModel::ExportPage(TVlxAnalyzerPage aPage, const QString& aFileName) {
  try {
    // Thrown inside the try block, so a request for the chart page ends in the same log entry and
    // message as a failed write, before any file is touched.
    if (aPage == TVlxAnalyzerPage::Charts)
      throw rtl::Exception(QStringLiteral("Internal Error: Unknown grid type specified"));
    WriteWorkbook(aFileName, {{AnalyzerPageCaption(aPage), SheetRows(aPage, true)}});
  } catch (const std::exception& E) {
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogException(E, QStringLiteral("TVlxAnalyzerModel.ExportPage"));
    NotifyDialogUser(QStringLiteral("An error occurred while saving the report: \"%1\".").arg(ExceptionText(E)),
                     TMsgDlgType::mtError, mbOK);
    return false;
  }
  NotifyDialogUser(QStringLiteral("Report has been successfully saved."), TMsgDlgType::mtInformation, mbOK);
  return true;
}

}  // namespace vlx::app
