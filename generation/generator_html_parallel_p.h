// The topics of an HTML export on threads of their own, used in their order.
//
// Each worker has its own pipeline (its own document and sheet) made like the single flow's. A
// topic goes to a worker only as its stored body, read by the caller on its own thread, with a copy
// of the single flow's sheet as it is then (text, paragraph and list styles, templates): a body
// merges its styles into an equal sheet as it would in the single flow. The worker's result is
// used only when the body holds nothing but text (TVlxDocumentPipeline::HoldsOnlyText), no handler
// that reaches outside the document was asked and its sheet did not change. Every other topic is
// exported by the caller in the single flow, in its turn; when that grows the sheet, the topics
// already handed out go to the workers again with the grown sheet. The output is therefore the
// single flow's, byte for byte. Each time the sheet grows fewer topics are handed out ahead, more
// again as topics leave it as it was.
//
// The run's session, the generator and its log are not safe to share, and no worker reaches them:
// a link's target comes from facts the caller read beforehand (TCalls::LinkTopics); a link that
// needs more sends its topic to the single flow. A worker may also cut its body's HTML into its
// piece (TCalls::Cut), which then reads nothing but the HTML.
//
// The caller hands topics out a batch at a time and wakes one idle worker per batch, which wakes
// the next while topics are left; a worker wakes the caller only when it waits for that topic.
//
// Failures: a worker's ordinary failure sends its topic to the single flow, which raises it there
// in its turn; a failed assertion is raised again on the caller's thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "editing/hyperlinks.h"

namespace vlx::editing {
class TVlxDocumentPipeline;
}

namespace vlx::generation {

// The threads of the site export: VLX_THREADS when it holds a number from 1 up, else every core.
int SiteExportThreadCount();

class TVlxParallelTopicExport {
 public:
  // What a worker made of a topic: the body's HTML, the writer's progress (stage, percent) as it
  // came, the topic's piece when the worker cut it (Cut) and the piece's text (TextOf).
  struct TResult {
    QString Html;
    std::vector<std::pair<int, int>> Progress;
    QString Piece;
    bool Cut = false;
    QString Text;
    bool HasText = false;
  };
  struct TCalls {
    // A worker's pipeline, made as the single flow's (called on the caller's thread).
    std::function<std::unique_ptr<editing::TVlxDocumentPipeline>()> MakePipeline;
    // A document's body as HTML (on a worker).
    std::function<QString(editing::TVlxDocumentPipeline&)> WriteHtml;
    // The piece of topic aTopicId cut from its body's HTML, on a worker; false: the caller cuts it.
    // None: the caller cuts every piece.
    std::function<bool(const QString& aTopicId, const QString& aHtml, QString& aPiece)> Cut;
    // The plain text of a piece a worker cut, on the worker; none: no text is made.
    std::function<QString(const QString& aPiece)> TextOf;
    // The id and stored body of topic aIndex when a worker may take it; false: the single flow
    // exports it.
    std::function<bool(int aIndex, QString& aTopicId, QByteArray& aBody)> ReadBody;
    // Topic aIndex in its turn: a worker's result, or nullptr for the single flow.
    std::function<void(int aIndex, const TResult* aResult)> Use;
    // What links take of the running generator and of the topics they may lead to.
    editing::TVlxLinkGenerator LinkGenerator;
    QHash<QString, editing::TVlxLinkTopic> LinkTopics;
  };

  // aMaster is the single flow's pipeline; its sheet is read after each topic the single flow took.
  TVlxParallelTopicExport(editing::TVlxDocumentPipeline& aMaster, int aThreads, TCalls aCalls);
  ~TVlxParallelTopicExport();
  TVlxParallelTopicExport(const TVlxParallelTopicExport&) = delete;
  TVlxParallelTopicExport& operator=(const TVlxParallelTopicExport&) = delete;

  // False when the workers' documents cannot stand in for the master's (a handler of its own that
  // the export does not know): the caller then exports every topic itself.
  bool Usable() const { return FUsable; }
  // Topics 0 .. aCount - 1, each through Use in order.
  void Run(int aCount);
  // How many topics a worker's result served (tests, the log).
  int WorkerResults() const { return FWorkerResults; }

 private:
  struct TSnapshot;
  struct TJob;
  struct TWorker;
  std::shared_ptr<const TSnapshot> MakeSnapshot() const;
  // Jobs for the topics from FHanded up to aEnd (bodies read once), then one wake-up of the idle
  // workers.
  void HandOut(int anEnd);
  void Queue(std::vector<std::shared_ptr<TJob>>& aJobs);
  void Work(TWorker& aWorker);
  void RunJob(TWorker& aWorker, TJob& aJob);
  void GuardHandlers(TWorker& aWorker);

  editing::TVlxDocumentPipeline& FMaster;
  TCalls FCalls;
  int FThreads;
  bool FUsable = true;
  int FWorkerResults = 0;
  int FRead = 0;    // topics whose bodies were read (their jobs made)
  int FHanded = 0;  // topics handed out with the current sheet or an older one
  // The queue and every job's result.
  std::mutex FLock;
  std::condition_variable FWork;  // idle workers
  std::condition_variable FDone;  // the caller, waiting for FAwaited
  std::deque<std::shared_ptr<TJob>> FQueue;
  const TJob* FAwaited = nullptr;
  int FIdle = 0;
  bool FStop = false;
  // The topics handed out and not yet used (caller only); a worker holds its job while it runs.
  std::vector<std::shared_ptr<TJob>> FJobs;
  std::shared_ptr<const TSnapshot> FSnapshot;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
};

}  // namespace vlx::generation
