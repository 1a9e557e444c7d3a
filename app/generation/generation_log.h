// The generation window's log: a read-only document of the log lines, each build's checkpoint
// and heading, its outcome and the summary of a run, with the links of the summary followed
// through the desktop actions the window gives. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "generation/generator_types.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class IZVImageList;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::app {

// The log's pictures, by their index in its image list.
enum TVlxLogImage : int {
  liUnknownKind = 0,
  liCopyPath = 1,
  liWord = 2,
  liPdf = 3,
  liCode = 4,
  liChm = 5,
  liHtml = 6,
  liDebug = 7,
  liInfo = 8,
  liWarning = 9,
  liError = 10,
  liSuccess = 11,
  liEpub = 12,
  liMobi = 13,
  liOpenLocation = 14,
  liQtHelp = 15,
  liWebServer = 16,
  liCount = 17
};

// A kind's picture in the log and in the build list (the shared small images), ignoring case;
// 0 for any other kind.
int LogImageOfKind(const QString& aKind);
int BuildListImageOfKind(const QString& aKind);
// The shared small image each log picture is copied from.
int LogImageSharedIndex(int aLogImage);

// One build of one run.
struct TVlxGenerationSummary {
  QString BuildName;
  int CheckPointIndex = 0;
  bool Success = false;
  QString GeneratedFile;
  QString Kind;
  int LogWarningCount = 0;
  int LogErrorCount = 0;
};

// What following a link does outside the log; the window implements it, tests record it.
class IVlxGenerationLinkActions {
 public:
  virtual ~IVlxGenerationLinkActions() = default;
  // A file or a web address opened by the desktop.
  virtual void OpenDocument(const QString& aFileOrUrl) = 0;
  virtual void OpenFolder(const QString& aFolder) = 0;
  virtual void CopyText(const QString& aText) = 0;
  // An outside program started from its argument list; false when it did not start.
  virtual bool StartProgram(const QString& aProgram, const QStringList& aArguments) = 0;
  // The built-in web server dialog serving aFile at the default port, the browser opened.
  virtual void Serve(const QString& aFile) = 0;
  // The web server warning; true when the user chose to serve.
  virtual bool AskServe() = 0;
  virtual void ShowError(const QString& aMessage) = 0;
  // Scrolls the log so that the item aItemNo is at the top.
  virtual void ScrollToItem(int anItemNo) = 0;
};

// Where Qt's help viewer is looked for: the folder of the configured help generator, then Qt's
// binaries folder, then the PATH (empty entries are skipped).
struct TVlxHelpViewerPlaces {
  QString HelpGeneratorPath;
  QString QtBinariesFolder;
  QStringList PathFolders;
};
// The viewer's file, empty when none exists.
QString FindHelpViewer(const TVlxHelpViewerPlaces& aPlaces);

class TVlxGenerationLog {
 public:
  TVlxGenerationLog();
  ~TVlxGenerationLog();
  TVlxGenerationLog(const TVlxGenerationLog&) = delete;
  TVlxGenerationLog& operator=(const TVlxGenerationLog&) = delete;

  // The read-only document the window's viewer shows.
  editing::TCustomZediVeruEdit& Viewer() { return *FViewer; }
  // The pictures of the log; until the window gives its own, a list of empty pictures.
  void SetImages(model::IZVImageList* anImages);
  model::IZVImageList* Images() const { return FImages; }

  // After every line, build and summary: the window shows the new tail and handles its events.
  std::function<void()> OnFlush;
  IVlxGenerationLinkActions* Actions = nullptr;
  TVlxHelpViewerPlaces HelpViewerPlaces;
  // The settings the links read.
  std::function<bool()> ShowServerWarning;

  // Empty log; the next volatile line replaces nothing.
  void Clear();
  // One line: a volatile one replaces the previous volatile line; a picture by type starts the
  // paragraph; each further line of a text is a paragraph of its own.
  void AddLogLine(const QString& aText, generation::TVlxGeneratorLogType aType);
  // A named checkpoint before the next item; its number.
  int AddCheckpoint(const QString& aName);
  // "Generating: " + aName as a heading.
  void AddBuildHeading(const QString& aName);
  // The success picture, "Generation successful: " and aFile as a link to itself.
  void AddSuccess(const QString& aFile);
  void WriteGenerationSummary(const std::vector<TVlxGenerationSummary>& aSummary);
  void FlushLog();

  // The link tag of item anItemNo of the log's document; empty when it is no link.
  QString LinkTag(int anItemNo) const;
  // Follows a link tag through Actions.
  void FollowLink(const QString& aTag);
  // The item of checkpoint aNumber; -1 when there is none.
  int CheckpointItemNo(int aNumber) const;

  // The log as text, a paragraph a line: "[style] " then its items (text, "<img N>", links as
  // "{text|tag}", tables as "<table>" with each cell's paragraphs as "| ..."), for tests.
  QString Dump() const;

 private:
  void AddPicture(int anImage, bool aNewParagraph, int aParaNo);
  std::unique_ptr<model::TZVStyle> FStyle;
  std::unique_ptr<editing::TCustomZediVeruEdit> FViewer;
  std::unique_ptr<model::IZVImageList> FOwnImages;
  model::IZVImageList* FImages = nullptr;
  int FLastVolatileItemId = -1;
};

}  // namespace vlx::app
