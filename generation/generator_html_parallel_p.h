// The topics of an HTML export on a pool of threads, used in their order.
//
// Each worker has its own pipeline (its own document and sheet) made like the single flow's. A
// topic goes to a worker only as its stored body, read by the caller on its own thread, with a copy
// of the single flow's sheet as it is then (text, paragraph and list styles, templates): a body
// merges its styles into an equal sheet as it would in the single flow. The worker's result is
// used only when the body holds nothing but text (TVlxDocumentPipeline::HoldsOnlyText), no handler
// that reaches outside the document was asked and its sheet did not change. Every other topic is
// exported by the caller in the single flow, in its turn; when that grows the sheet, the topics
// already handed out go to the workers again with the grown sheet. The output is therefore the
// single flow's, byte for byte.
//
// The run's session, the generator and its log are not safe to share: the caller holds the session
// lock for all its work and gives it up only while it waits for a worker; a worker takes it only
// to resolve a hyperlink, as the topic it exports.
//
// Failures: a worker's ordinary failure sends its topic to the single flow, which raises it there
// in its turn; a failed assertion is raised again on the caller's thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vlx::editing {
class TVlxDocumentPipeline;
}

namespace vlx::generation {

// The threads of the site export: VLX_THREADS when it holds a number from 1 up, else every core.
int SiteExportThreadCount();

class TVlxParallelTopicExport {
 public:
  // What a worker made of a topic: the body's HTML and the writer's progress (stage, percent) as
  // it came.
  struct TResult {
    QString Html;
    std::vector<std::pair<int, int>> Progress;
  };
  struct TCalls {
    // A worker's pipeline, made as the single flow's (called on the caller's thread).
    std::function<std::unique_ptr<editing::TVlxDocumentPipeline>()> MakePipeline;
    // A document's body as HTML.
    std::function<QString(editing::TVlxDocumentPipeline&)> WriteHtml;
    // The id and stored body of topic aIndex when a worker may take it; false: the single flow
    // exports it.
    std::function<bool(int aIndex, QString& aTopicId, QByteArray& aBody)> ReadBody;
    // Topic aIndex in its turn: a worker's result, or nullptr for the single flow.
    std::function<void(int aIndex, const TResult* aResult)> Use;
    // The generator's current topic, which a hyperlink resolves against.
    std::function<QString()> CurrentTopic;
    std::function<void(const QString&)> SetCurrentTopic;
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
  void Dispatch(int anIndex);
  void Start(int anIndex, std::shared_ptr<TJob> aJob);
  void RunJob(TJob& aJob);
  void GuardHandlers(TWorker& aWorker);

  editing::TVlxDocumentPipeline& FMaster;
  TCalls FCalls;
  int FThreads;
  bool FUsable = true;
  int FWorkerResults = 0;
  std::mutex FSessionLock;
  std::condition_variable FDone;
  std::mutex FFreeLock;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  std::vector<TWorker*> FFree;
  // The topics handed out and not yet used; a task holds its job as long as it runs.
  std::vector<std::shared_ptr<TJob>> FJobs;
  std::shared_ptr<const TSnapshot> FSnapshot;
  // Last: waits for the running jobs before the rest goes.
  QThreadPool FPool;
};

}  // namespace vlx::generation
