#include "app/generation/generation_log.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "document/model/zvborders.h"
#include "document/model/zvdata.h"
#include "document/model/zvitem.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace vlx::app {

using generation::TVlxGeneratorLogType;
using namespace vlx::model;

namespace {

// Text styles.
constexpr int tsNormal = 0;
// The text style numbers are places in TextStyles, so they must match the order of the text()
// calls in AddLogStyles.
constexpr int tsHeading = 1;
constexpr int tsJump = 2;
// Paragraph styles.
constexpr int psDefault = 0;
// These likewise follow the order of the para() calls in AddLogStyles.
constexpr int psHeading = 1;
constexpr int psSummary = 2;
constexpr int psSummaryIndented = 3;
// Number 4 is taken by "Summary WarnAndErrors", which is added between the indented and the table
// styles.
constexpr int psSummaryTable = 5;
constexpr int psSummaryTableRight = 6;

// Passed in place of a paragraph style, it appends the item to the current paragraph instead of
// starting a new one.
constexpr int ContinuePara = -1;

// AddLogLine compares the start of each logged text with this sentence to decide whether to add a
// download link. It must keep the wording of the logged message, or the link no longer appears.
const char* const MissingChmCompiler =
    "The required Microsoft HTML HelpWorkshop CHM compiler hasn't been found on this system. Download and install it "
    "or set its path in the options dialog.";
const char* const HtmlHelpWorkshopPage =
    "https://learn.microsoft.com/en-us/previous-versions/windows/desktop/htmlhelp/microsoft-html-help-downloads";

// BuildList and Log are indices into two different picture lists, so one can't stand in for the
// other.
struct TKindImages {
  const char* Kind;
  int BuildList;
  int Log;
};
constexpr TKindImages KindImages[] = {{"chm", 136, liChm},       {"html", 137, liHtml}, {"word", 29, liWord},
                                      {"pdf", 66, liPdf},        {"epub", 165, liEpub}, {"mobi", 166, liMobi},
                                      {"qthelp", 209, liQtHelp}, {"code", 135, liCode}};

// Matches without regard to letter case and returns null for an unknown kind; each caller then
// picks its own fallback picture.
const TKindImages* KindImagesOf(const QString& aKind) {
  for (const TKindImages& k : KindImages)
    if (rtl::SameText(QLatin1String(k.Kind), aKind)) return &k;
  return nullptr;
}

// The pictures of a log without a window: the right count, no pixels.
class TEmptyLogImages : public IZVImageList {
 public:
  int Tag() const override { return 0; }
  int Count() const override { return liCount; }
  int Width() const override { return 16; }
  int Height() const override { return 16; }
};

// Both lists are emptied first because styles are used by number: one left at the front would
// shift every ts and ps constant.
void AddLogStyles(TZVStyle& aStyle) {
  aStyle.TextStyles().Clear();
  aStyle.ParaStyles().Clear();
  const auto text = [&](const char* aName, int aSize, bool isBold, TColor aColor, bool isJump) {
    TFontInfo& font = aStyle.TextStyles().Add();
    font.SetStyleName(QString::fromLatin1(aName));
    font.SetFontName(QStringLiteral("Tahoma"));
    font.SetSize(aSize);
    font.SetUnicode(true);
    font.SetColor(aColor);
    if (isBold) font.SetStyle(TFontStyles{TFontStyle::fsBold});
    if (isJump) {
      font.SetJump(true);
      font.SetHoverEffects(TZVHoverEffects{TZVHoverEffect::zvheUnderline});
    }
  };
  text("Normal text", 10, false, clWindowText, false);
  text("Heading", 11, true, clBlack, false);
  text("Jump", 10, false, clHotLight, true);
  // The reference points into the style list. Each one is finished with before the next para()
  // call, so nothing relies on it staying valid while the list grows; keep that order when adding
  // styles.
  const auto para = [&](const char* aName, int aBefore, int anAfter) -> TParaInfo& {
    TParaInfo& p = aStyle.ParaStyles().Add();
    p.SetStyleName(QString::fromLatin1(aName));
    p.SetSpaceBefore(aBefore);
    p.SetSpaceAfter(anAfter);
    return p;
  };
  para("Default Paragraph", 2, 2);
  TParaInfo& heading = para("Heading", 12, 10);
  heading.Border().SetStyle(TZVBorderStyle::zvbSingle);
  heading.Border().SetColor(clBtnShadow);
  heading.Border().SetWidth(1);
  // Only the bottom side stays visible, which draws the heading's border as a line beneath it.
  heading.Border().VisibleBorders().SetLeft(false);
  heading.Border().VisibleBorders().SetTop(false);
  heading.Border().VisibleBorders().SetRight(false);
  heading.Border().BorderOffsets().SetBottom(1);
  TParaInfo& summary = para("Summary", 7, 0);
  summary.Background().SetColor(clInfoBk);
  summary.SetLineSpacing(120);
  TParaInfo& indented = para("Summary Indented", 0, 0);
  indented.SetLeftIndent(22);
  indented.Background().SetColor(clInfoBk);
  indented.SetLineSpacing(120);
  // Keeps place 4 filled; removing it would move the two table styles away from psSummaryTable and
  // psSummaryTableRight.
  para("Summary WarnAndErrors", 0, 0);
  TParaInfo& table = para("Summary Table", 0, 0);
  table.Background().SetColor(clInfoBk);
  table.SetLineSpacing(120);
  TParaInfo& right = para("Summary Table Right", 0, 0);
  right.Background().SetColor(clInfoBk);
  right.SetLineSpacing(120);
  right.SetAlignment(TZVAlignment::zvaRight);
}

// Accepts either slash, even mixed, and keeps the last one: "C:\docs\a.chm" gives "C:\docs\". A
// name without a folder gives an empty string.
QString FolderOf(const QString& aFile) {
  const int slash = std::max(aFile.lastIndexOf(u'/'), aFile.lastIndexOf(u'\\'));
  return slash < 0 ? QString() : aFile.left(slash + 1);
}

// Writes one line per paragraph, headed by its style number. Links become {text|tag}, headings
// **text** and pictures <img n>. A build's name cell in the summary reads "| [5] <img n> Manual:".
void DumpData(const TCustomZVData& aData, const QString& aIndent, QStringList& aLines) {
  QString line;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    // An item that doesn't continue the previous one starts a paragraph, so the collected line is
    // handed over first.
    if (!item->SameAsPrev()) {
      if (!line.isEmpty()) aLines << line;
      line = aIndent + u'[' + QString::number(item->ParaNo) + QStringLiteral("] ");
    }
    if (item->IsTextItem()) {
      if (item->StyleNo == tsJump) line += u'{' + item->ItemText + u'|' + item->Tag + u'}';
      else if (item->StyleNo == tsHeading) line += QStringLiteral("**") + item->ItemText + QStringLiteral("**");
      else line += item->ItemText;
    } else if (const auto* bullet = dynamic_cast<const TZVBulletItemInfo*>(item)) {
      line += QStringLiteral("<img %1>").arg(bullet->ImageIndex);
    } else if (const auto* table = dynamic_cast<const TZVTableItemInfo*>(item)) {
      line += QStringLiteral("<table>");
      // The table's line goes out before its cells so that they follow it. Each cell is dumped by
      // recursion and its paragraphs are joined with " / " into a single line.
      aLines << line;
      line.clear();
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c) {
          QStringList cell;
          DumpData(*table->Cells(r, c), QString(), cell);
          aLines << aIndent + QStringLiteral("| ") + cell.join(QStringLiteral(" / "));
        }
      line = QString();
      continue;
    }
  }
  // The last paragraph has no successor to push it out.
  if (!line.isEmpty()) aLines << line;
}

}  // namespace

int LogImageOfKind(const QString& aKind) {
  const TKindImages* k = KindImagesOf(aKind);
  return k ? k->Log : liUnknownKind;
}

int BuildListImageOfKind(const QString& aKind) {
  const TKindImages* k = KindImagesOf(aKind);
  return k ? k->BuildList : 0;
}

int LogImageSharedIndex(int aLogImage) {
  // The place in this array is the log picture's index and the value is its index in the shared
  // list: log picture 2 gives 29. A new li constant needs its entry at the same place, since the
  // language silently fills missing entries at the end with 0.
  static constexpr int shared[liCount] = {0,   10,  29,  66,  135, 136, 137, 139, 140,
                                          141, 142, 143, 165, 166, 195, 209, 210};
  return aLogImage >= 0 && aLogImage < liCount ? shared[aLogImage] : 0;
}

// Returns the first candidate that is an executable file, so the order of appending is the order
// of preference: beside the help generator, then the Qt folder, then PathFolders. An empty result
// means none was found.
QString FindHelpViewer(const TVlxHelpViewerPlaces& aPlaces) {
  const auto existing = [](const QString& aFolder, const char* aName) -> QString {
    // QDir treats an empty path as the current directory, so an unset folder must be turned away
    // here.
    if (aFolder.isEmpty()) return QString();
    const QFileInfo file(QDir(aFolder).filePath(QString::fromLatin1(aName)));
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
  };
  QStringList candidates;
  if (!aPlaces.HelpGeneratorPath.isEmpty())
    candidates << existing(QFileInfo(aPlaces.HelpGeneratorPath).path(), "assistant");
  candidates << existing(aPlaces.QtBinariesFolder, "assistant") << existing(aPlaces.QtBinariesFolder, "assistant-qt6");
  // Here the Qt 6 name is preferred, whereas in the Qt folder the plain name comes first.
  for (const QString& folder : aPlaces.PathFolders)
    candidates << existing(folder, "assistant-qt6") << existing(folder, "assistant");
  for (const QString& candidate : candidates)
    if (!candidate.isEmpty()) return candidate;
  return QString();
}

// FImages takes its pointer from FOwnImages. Members are initialised in the order the class
// declares them, so FOwnImages has to be declared before FImages.
TVlxGenerationLog::TVlxGenerationLog()
    : FStyle(std::make_unique<TZVStyle>()), FOwnImages(std::make_unique<TEmptyLogImages>()), FImages(FOwnImages.get()) {
  AddLogStyles(*FStyle);
  // The viewer gets a bare pointer to the style, so FStyle must outlive it.
  FViewer = std::make_unique<editing::TCustomZediVeruEdit>(FStyle.get());
  FViewer->ReadOnly = true;
}

TVlxGenerationLog::~TVlxGenerationLog() = default;

// Null goes back to the log's own empty list. The log keeps a bare pointer, so the caller's list
// must stay alive while in use; pictures added earlier were given the previous list.
void TVlxGenerationLog::SetImages(IZVImageList* anImages) { FImages = anImages ? anImages : FOwnImages.get(); }

void TVlxGenerationLog::Clear() {
  FViewer->Clear();
  // A mark left from the old content would make the next volatile line delete fresh items.
  FLastVolatileItemId = -1;
  FlushLog();
}

// aParaNo counts only when a new paragraph starts; callers that continue a line pass 0.
void TVlxGenerationLog::AddPicture(int anImage, bool aNewParagraph, int aParaNo) {
  FViewer->RVData().AddBullet(QString(), anImage, FImages, aNewParagraph ? aParaNo : ContinuePara,
                              TZVVAlign::zvvaMiddle);
}

// A volatile line replaces the one before it. If "10%" was written as item 10, the next volatile
// text deletes from item 10 to the end and is written there again. A line of another type in
// between clears the mark, so the earlier volatile line then stays in the log.
void TVlxGenerationLog::AddLogLine(const QString& aText, TVlxGeneratorLogType aType) {
  TCustomZVData& data = FViewer->RVData();
  if (aType == TVlxGeneratorLogType::ltVolatile && FLastVolatileItemId >= 0 && FLastVolatileItemId < data.ItemCount()) {
    // The volatile line's paragraph goes whole: its text and the lines that followed it.
    data.DeleteItems(FLastVolatileItemId, data.ItemCount() - FLastVolatileItemId);
  }
  FLastVolatileItemId = -1;
  // Taken after the deletion, so that it is the index of this text's first item.
  const int firstItem = data.ItemCount();
  int image = -1;
  switch (aType) {
    case TVlxGeneratorLogType::ltDebug: image = liDebug; break;
    case TVlxGeneratorLogType::ltInfo: image = liInfo; break;
    case TVlxGeneratorLogType::ltWarning: image = liWarning; break;
    case TVlxGeneratorLogType::ltError: image = liError; break;
    // Other types, the volatile one among them, leave image at -1 and get no picture.
    default: break;
  }
  QStringList lines = aText.split(u'\n');
  // Splitting at the line feed leaves the carriage return of a Windows line ending, so "a\r\nb"
  // has to be trimmed to "a" and "b".
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  if (image >= 0) AddPicture(image, true, psDefault);
  // The first line joins the picture's paragraph and the rest get their own: the error "a\nb"
  // shows the picture with "a", and "b" below it without one.
  for (int i = 0; i < lines.size(); ++i)
    data.AddNL(lines[i], tsNormal, i == 0 && image >= 0 ? ContinuePara : psDefault);
  if (rtl::StartsText(QString::fromLatin1(MissingChmCompiler), aText))
    data.AddNL(QStringLiteral("Download Microsoft's HTML Help Workshop"), tsJump, psDefault,
               QStringLiteral("HTMLHELPWS"));
  FlushLog();
  if (aType == TVlxGeneratorLogType::ltVolatile) FLastVolatileItemId = firstItem;
}

int TVlxGenerationLog::AddCheckpoint(const QString& aName) { return FViewer->RVData().AddNamedCheckpoint(aName); }

void TVlxGenerationLog::AddBuildHeading(const QString& aName) {
  FViewer->RVData().AddNL(QStringLiteral("Generating") + QStringLiteral(": ") + aName, tsHeading, psHeading);
  // Without this reset the next volatile line would delete from the old mark to the end, taking
  // this heading with it.
  FLastVolatileItemId = -1;
}

void TVlxGenerationLog::AddSuccess(const QString& aFile) {
  TCustomZVData& data = FViewer->RVData();
  AddPicture(liSuccess, true, psDefault);
  data.AddNL(QStringLiteral("Generation successful") + QStringLiteral(": "), tsNormal, ContinuePara);
  // The tag is the bare path without a prefix, so FollowLink treats it as a file to open.
  data.AddNL(aFile, tsJump, ContinuePara, aFile);
  FLastVolatileItemId = -1;
}

// Each record gives a one-row table, with the build's name on the left and its counts on the
// right, followed by an indented line of links or an error notice. The anchor holds the checkpoint
// number, so the counts and "See build logs above" lead back to that build's part of the log.
void TVlxGenerationLog::WriteGenerationSummary(const std::vector<TVlxGenerationSummary>& aSummary) {
  TCustomZVData& data = FViewer->RVData();
  FLastVolatileItemId = -1;
  data.AddNL(QStringLiteral("Summary"), tsHeading, psHeading);
  for (const TVlxGenerationSummary& record : aSummary) {
    const QString anchor = QStringLiteral("anchor://") + QString::number(record.CheckPointIndex);
    auto table = std::make_unique<TZVTableItemInfo>(1, 2, &data);
    table->SetBestWidth(-100);
    table->SetBorderWidth(0);
    table->SetCellBorderWidth(0);
    table->SetCellHSpacing(0);
    table->SetCellVSpacing(0);
    table->SetBorderHSpacing(0);
    table->SetBorderVSpacing(0);
    table->SetColor(TZVTableColorProperty::zvtcColor, clInfoBk);
    // Both pointers refer to cells owned by the table, so they are filled before the table is
    // handed to the document.
    TZVTableCellData* left = table->Cells(0, 0);
    TZVTableCellData* right = table->Cells(0, 1);
    left->BestWidth = -75;
    right->BestWidth = -25;
    left->Color = clInfoBk;
    right->Color = clInfoBk;
    for (TZVTableCellData* cell : {left, right}) {
      cell->VisibleBorders().SetLeft(false);
      cell->VisibleBorders().SetTop(false);
      cell->VisibleBorders().SetRight(false);
      cell->VisibleBorders().SetBottom(false);
    }
    table->SetCellPadding(2);
    table->FOptions.Include(TZVTableOption::zvtoHideGridLines);
    left->VAlign = TZVCellVAlign::zvcBottom;
    right->VAlign = TZVCellVAlign::zvcBottom;
    left->Clear();
    right->Clear();
    left->AddBullet(QString(), LogImageOfKind(record.Kind), FImages, psSummaryTable, TZVVAlign::zvvaMiddle);
    left->AddNL(QStringLiteral(" ") + rtl::Format(QStringLiteral("%s:"), {record.BuildName}), tsNormal, ContinuePara);
    // Tells whether the right cell already has its paragraph. With 2 warnings and 1 error, the
    // warning picture opens it and the error picture continues on the same line; with errors
    // alone, the error picture opens it.
    bool rightStarted = false;
    if (record.LogWarningCount > 0) {
      right->AddBullet(QString(), liWarning, FImages, psSummaryTableRight, TZVVAlign::zvvaMiddle);
      right->AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
      right->AddNL(QString::number(record.LogWarningCount) + u' ', tsJump, ContinuePara, anchor);
      rightStarted = true;
    }
    if (record.LogErrorCount > 0) {
      right->AddBullet(QString(), liError, FImages, rightStarted ? ContinuePara : psSummaryTableRight,
                       TZVVAlign::zvvaMiddle);
      right->AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
      right->AddNL(QString::number(record.LogErrorCount) + u' ', tsJump, ContinuePara, anchor);
      rightStarted = true;
    }
    // With neither count to show, an empty text still gives the cell a paragraph in the summary
    // style.
    if (!rightStarted) right->AddNL(QString(), tsNormal, psSummaryTableRight);
    // Must be set before the move below, which leaves the table pointer null.
    table->ParaNo = psSummary;
    data.AddItem(QString(), std::move(table));
    if (!record.Success) {
      AddPicture(liError, true, psSummaryIndented);
      data.AddNL(QStringLiteral(" ") + QStringLiteral("An error occurred while generating the documentation.") +
                     QStringLiteral(" "),
                 tsNormal, ContinuePara);
      data.AddNL(QStringLiteral("See build logs above for details."), tsJump, ContinuePara, anchor);
      // A failed build gets no file links.
      continue;
    }
    const QString spaces = QStringLiteral("     ");
    AddPicture(liCopyPath, true, psSummaryIndented);
    data.AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
    // The prefixes used in these tags are the ones FollowLink tests for; change both together.
    data.AddNL(QStringLiteral("Copy path"), tsJump, ContinuePara, QStringLiteral("copy://") + record.GeneratedFile);
    data.AddNL(spaces, tsNormal, ContinuePara);
    AddPicture(liOpenLocation, false, 0);
    data.AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
    data.AddNL(QStringLiteral("Open location"), tsJump, ContinuePara,
               QStringLiteral("folder://") + FolderOf(record.GeneratedFile));
    data.AddNL(spaces, tsNormal, ContinuePara);
    AddPicture(liSuccess, false, 0);
    data.AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
    // Kinds other than html and qthelp keep the bare path, which FollowLink opens directly if the
    // file exists.
    QString openTag = record.GeneratedFile;
    if (record.Kind == QStringLiteral("html")) openTag = QStringLiteral("warnhttp://") + record.GeneratedFile;
    else if (record.Kind == QStringLiteral("qthelp")) openTag = QStringLiteral("qthelp://") + record.GeneratedFile;
    data.AddNL(QStringLiteral("Open file"), tsJump, ContinuePara, openTag);
    if (record.Kind == QStringLiteral("html")) {
      data.AddNL(spaces, tsNormal, ContinuePara);
      AddPicture(liWebServer, false, 0);
      data.AddNL(QStringLiteral(" "), tsNormal, ContinuePara);
      data.AddNL(QStringLiteral("Launch web server..."), tsJump, ContinuePara,
                 QStringLiteral("serve://") + record.GeneratedFile);
    }
  }
  FlushLog();
}

// OnFlush is optional; without it the log is only collected.
void TVlxGenerationLog::FlushLog() {
  if (OnFlush) OnFlush();
}

QString TVlxGenerationLog::LinkTag(int anItemNo) const {
  const TCustomZVData& data = FViewer->RVData();
  if (anItemNo < 0 || anItemNo >= data.ItemCount()) return QString();
  const TCustomZVItemInfo* item = data.GetItem(anItemNo);
  // Items other than links give an empty tag, which FollowLink ignores, so a caller may pass the
  // result straight on.
  return item->StyleNo == tsJump ? item->Tag : QString();
}

// Gives -1 for a negative number or one the document has no checkpoint for.
int TVlxGenerationLog::CheckpointItemNo(int aNumber) const {
  TCustomZVData& data = FViewer->RVData();
  TZVCPInfo* cp = aNumber >= 0 ? data.GetCheckpointByNo(aNumber) : nullptr;
  return cp ? data.GetCheckpointItemNo(cp) : -1;
}

void TVlxGenerationLog::FollowLink(const QString& aTag) {
  if (!Actions || aTag.isEmpty()) return;
  const auto rest = [&](const char* aPrefix) -> std::optional<QString> {
    const QString prefix = QString::fromLatin1(aPrefix);
    if (!rtl::StartsText(prefix, aTag)) return std::nullopt;
    return aTag.mid(prefix.size());
  };
  if (aTag == QStringLiteral("HTMLHELPWS")) {
    Actions->OpenDocument(QString::fromLatin1(HtmlHelpWorkshopPage));
  } else if (const auto number = rest("anchor://")) {
    bool ok = false;
    int no = number->toInt(&ok);
    // An unreadable number falls back to checkpoint 0.
    if (!ok) no = 0;
    const int item = CheckpointItemNo(no);
    if (item >= 0) Actions->ScrollToItem(item);
  } else if (const auto text = rest("copy://")) {
    Actions->CopyText(*text);
  } else if (const auto folder = rest("folder://")) {
    Actions->OpenFolder(*folder);
  } else if (const auto file = rest("qthelp://")) {
    const QString viewer = FindHelpViewer(HelpViewerPlaces);
    // An empty viewer path skips the start, so a missing viewer and a failed start end in the same
    // error message.
    if (viewer.isEmpty() || !Actions->StartProgram(viewer, {QStringLiteral("-collectionFile"), *file}))
      Actions->ShowError(QStringLiteral(
          "QtHelp's assistant.exe program can't be found on this system. Make sure that the QtHelp generator path is "
          "correctly setup in the options dialog."));
  } else if (const auto served = rest("serve://")) {
    Actions->Serve(*served);
  } else if (const auto page = rest("warnhttp://")) {
    // The question is put only if ShowServerWarning is set and returns true. If it isn't put, or
    // the answer is no, the page opens directly as a document.
    if (ShowServerWarning && ShowServerWarning() && Actions->AskServe()) Actions->Serve(*page);
    else Actions->OpenDocument(*page);
  } else if (QFileInfo(aTag).isFile()) {
    Actions->OpenDocument(aTag);
  } else {
    Actions->ShowError(rtl::Format(QStringLiteral("File \"%s\" doesn't exist"), {aTag}));
  }
}

// Paragraphs are joined by line feeds; a log holding just the heading for "Manual" gives "[1]
// **Generating: Manual**".
QString TVlxGenerationLog::Dump() const {
  QStringList lines;
  DumpData(FViewer->RVData(), QString(), lines);
  return lines.join(u'\n');
}

}  // namespace vlx::app
