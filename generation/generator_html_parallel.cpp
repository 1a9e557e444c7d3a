#include "generation/generator_html_parallel_p.h"

#include <QThread>
#include <algorithm>
#include <thread>

#include "document/model/zvdump.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "editing/document_pipeline.h"
#include "editing/editor/zediveru.h"
#include "generation/thread_heap_p.h"
#include "platform/rtl/assertion.h"

namespace vlx::generation {

using editing::TVlxDocumentPipeline;

int SiteExportThreadCount() {
  bool ok = false;
  const int asked = qEnvironmentVariableIntValue("VLX_THREADS", &ok);
  if (ok && asked >= 1) return asked;
  return std::max(1, QThread::idealThreadCount());
}

// A copy of the master's styles as they were when topics were handed out, and the bytes of the
// master's sheet then (StyleSheetBytes): a worker's sheet with the same bytes after a topic dumps
// the same, so the topic added nothing.
struct TVlxParallelTopicExport::TSnapshot {
  std::unique_ptr<model::TZVStyle> Sheet;
  QByteArray Bytes;
};

struct TVlxParallelTopicExport::TJob {
  QByteArray Body;
  std::shared_ptr<const TSnapshot> Snapshot;
  QString TopicId;
  bool Done = false;
  bool Kept = false;
  TResult Result;
  std::exception_ptr Failure;
};

struct TVlxParallelTopicExport::TWorker {
  std::unique_ptr<TVlxDocumentPipeline> Pipeline;
  // The snapshot its sheet equals; none after a topic that changed it.
  std::shared_ptr<const TSnapshot> Loaded;
  bool Refused = false;
  std::thread Thread;
};

namespace {

QByteArray SheetBytes(TVlxDocumentPipeline& aPipeline) { return model::StyleSheetBytes(*aPipeline.Document().Style()); }

}  // namespace

TVlxParallelTopicExport::TVlxParallelTopicExport(TVlxDocumentPipeline& aMaster, int aThreads, TCalls aCalls)
    : FMaster(aMaster), FCalls(std::move(aCalls)), FThreads(std::max(1, aThreads)) {
  // Made once here, not first by two workers at once.
  model::GlobalGraphicHandler();
  for (int i = 0; i < FThreads; ++i) {
    auto worker = std::make_unique<TWorker>();
    worker->Pipeline = FCalls.MakePipeline();
    GuardHandlers(*worker);
    FWorkers.push_back(std::move(worker));
  }
  if (!FUsable) return;
  for (const std::unique_ptr<TWorker>& worker : FWorkers)
    worker->Thread = std::thread([this, w = worker.get()] { Work(*w); });
}

TVlxParallelTopicExport::~TVlxParallelTopicExport() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FStop = true;
    FQueue.clear();
  }
  FWork.notify_all();
  for (const std::unique_ptr<TWorker>& worker : FWorkers)
    if (worker->Thread.joinable()) worker->Thread.join();
}

void TVlxParallelTopicExport::GuardHandlers(TWorker& aWorker) {
  model::TZVDataRootEvents& events = aWorker.Pipeline->Document().RootEvents();
  // Handlers the export does not know may reach anything: then no worker is used.
  if (events.OnStyleTemplatesChange || events.OnCopy || events.OnAssignImageFileName || events.OnGetExtraHTMLCode ||
      events.OnGetParaHTMLCode || events.OnImportPicture || events.OnZVFImageListNeeded || events.OnInsertControl ||
      events.OnWriteObjectProperties || events.OnReadMergeField || events.OnSaveComponentToFile ||
      events.OnZVFControlNeeded || events.OnSaveRTFExtra || events.OnSaveDocXExtra)
    FUsable = false;
  TWorker* worker = &aWorker;
  // The editor helper's handlers read the session, the library and the output folder: a worker's
  // document that asks one is exported again by the single flow. Its item-to-file handler, which
  // the writer asks for every item, only lets the writer write the item.
  events.OnReadHyperlink = [worker](auto&&...) { worker->Refused = true; };
  events.OnZVFPictureNeeded = [worker](auto&&...) -> std::unique_ptr<model::TZVGraphic> {
    worker->Refused = true;
    return nullptr;
  };
  events.OnSaveImage2 = [worker](model::TCustomZVData&, int, const model::TZVGraphic&, model::TZVSaveFormat,
                                 const QString&, const QString&, int&, QString&, bool& aDoDefault) {
    worker->Refused = true;
    aDoDefault = false;
  };
  events.OnHTMLSaveImage = [worker](model::TCustomZVData&, int, const QString&, model::TColor, QString&,
                                    bool& aDoDefault) {
    worker->Refused = true;
    aDoDefault = false;
  };
  // A link's target as the editor helper's handler gives it, from the facts read beforehand.
  if (events.OnWriteHyperlink)
    events.OnWriteHyperlink = [this, worker](int, model::TCustomZVData& aData, int anItemNo, model::TZVSaveFormat,
                                             QString& aTarget, QString& anExtras) {
      if (!editing::WriteLinkFromFacts(FCalls.LinkGenerator, FCalls.LinkTopics, aData, anItemNo, aTarget, anExtras))
        worker->Refused = true;
    };
}

std::shared_ptr<const TVlxParallelTopicExport::TSnapshot> TVlxParallelTopicExport::MakeSnapshot() const {
  auto snapshot = std::make_shared<TSnapshot>();
  const model::TZVStyle& master = *FMaster.Document().Style();
  snapshot->Sheet = std::make_unique<model::TZVStyle>();
  snapshot->Sheet->SetStyleTemplates(master.StyleTemplates());
  snapshot->Sheet->SetListStyles(master.ListStyles());
  snapshot->Sheet->SetParaStyles(master.ParaStyles());
  snapshot->Sheet->SetTextStyles(master.TextStyles());
  snapshot->Bytes = model::StyleSheetBytes(master);
  return snapshot;
}

void TVlxParallelTopicExport::HandOut(int anEnd) {
  std::vector<std::shared_ptr<TJob>> jobs;
  for (; FHanded < anEnd; ++FHanded) {
    std::shared_ptr<TJob>& job = FJobs[std::size_t(FHanded)];
    if (FHanded == FRead) {
      ++FRead;
      auto read = std::make_shared<TJob>();
      if (FCalls.ReadBody(FHanded, read->TopicId, read->Body)) job = std::move(read);
    }
    if (!job) continue;
    job->Snapshot = FSnapshot;
    jobs.push_back(job);
  }
  Queue(jobs);
}

void TVlxParallelTopicExport::Queue(std::vector<std::shared_ptr<TJob>>& aJobs) {
  if (aJobs.empty()) return;
  bool wake = false;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    for (std::shared_ptr<TJob>& job : aJobs) FQueue.push_back(std::move(job));
    wake = FIdle > 0;
  }
  // One worker; it wakes the next while work is left (the caller's wake-ups cost it its time).
  if (wake) FWork.notify_one();
}

void TVlxParallelTopicExport::Work(TWorker& aWorker) {
  GrowThreadHeap();
  std::unique_lock<std::mutex> held(FLock);
  for (;;) {
    while (FQueue.empty() && !FStop) {
      ++FIdle;
      FWork.wait(held);
      --FIdle;
    }
    if (FStop) return;
    const std::shared_ptr<TJob> job = std::move(FQueue.front());
    FQueue.pop_front();
    const bool more = !FQueue.empty() && FIdle > 0;
    held.unlock();
    if (more) FWork.notify_one();
    RunJob(aWorker, *job);
    held.lock();
    job->Done = true;
    if (FAwaited == job.get()) FDone.notify_one();
  }
}

void TVlxParallelTopicExport::RunJob(TWorker& aWorker, TJob& aJob) {
  bool kept = false;
  TResult result;
  std::exception_ptr failure;
  try {
    TVlxDocumentPipeline& pipeline = *aWorker.Pipeline;
    pipeline.OnProgress = [&result](editing::TVlxPipelineStep aStep, int aStage, int aPercent) {
      if (aStep == editing::TVlxPipelineStep::psWrite) result.Progress.emplace_back(aStage, aPercent);
    };
    if (aWorker.Loaded != aJob.Snapshot) {
      pipeline.AdoptStyles(*aJob.Snapshot->Sheet);
      aWorker.Loaded = aJob.Snapshot;
    }
    aWorker.Refused = false;
    const bool whole = pipeline.LoadStoredBody(aJob.Body);
    // As the single flow's conditional and library steps leave it.
    pipeline.Document().Format();
    // A body whose read repaired something goes to the single flow, which names the repairs.
    if (whole && pipeline.BodyWarnings().IsEmpty() && !aWorker.Refused && pipeline.HoldsOnlyText()) {
      result.Progress.clear();
      result.Html = FCalls.WriteHtml(pipeline);
      kept = !aWorker.Refused && SheetBytes(pipeline) == aJob.Snapshot->Bytes;
      if (kept && FCalls.Cut) result.Cut = FCalls.Cut(aJob.TopicId, result.Html, result.Piece);
      if (result.Cut && FCalls.TextOf) {
        result.Text = FCalls.TextOf(result.Piece);
        result.HasText = true;
      }
    }
  } catch (const rtl::EAssertionFailed&) {
    failure = std::current_exception();
  } catch (const std::exception&) {
    // The single flow exports the topic again and raises the failure in its turn.
    kept = false;
  }
  aWorker.Pipeline->OnProgress = nullptr;
  if (!kept) aWorker.Loaded.reset();
  // Read by the caller only once Done is set, under the lock.
  aJob.Kept = kept;
  aJob.Result = std::move(result);
  aJob.Failure = failure;
}

void TVlxParallelTopicExport::Run(int aCount) {
  FJobs.assign(std::size_t(std::max(0, aCount)), nullptr);
  FRead = FHanded = 0;
  FSnapshot = MakeSnapshot();
  // The topics handed out ahead: enough that no worker waits while the caller uses one, handed out
  // again once half of them are used. Each time the sheet grows, the work done ahead is lost: the
  // window then halves, and grows again by one with each topic that leaves the sheet as it was, so
  // bodies that each bring a style of their own cost the workers little more than the single flow.
  const int widest = 8 * FThreads;
  int ahead = widest;
  for (int i = 0; i < aCount; ++i) {
    // A topic the window did not reach is the single flow's: never read or handed out here.
    FRead = std::max(FRead, i);
    FHanded = std::max(FHanded, i);
    if (FHanded < aCount && FHanded - i <= ahead / 2) HandOut(std::min(aCount, i + ahead));
    const std::shared_ptr<TJob> job = std::move(FJobs[std::size_t(i)]);
    // A body read but not handed out (the window closed): the single flow takes the topic.
    const bool handed = job && job->Snapshot;
    if (handed) {
      std::unique_lock<std::mutex> held(FLock);
      if (!job->Done) {
        FAwaited = job.get();
        FDone.wait(held, [&job] { return job->Done; });
        FAwaited = nullptr;
      }
    }
    if (handed && job->Failure) std::rethrow_exception(job->Failure);
    if (handed && job->Kept && job->Snapshot == FSnapshot) {
      ++FWorkerResults;
      ahead = std::min(widest, ahead + 1);
      FCalls.Use(i, &job->Result);
      continue;
    }
    FCalls.Use(i, nullptr);
    // Bytes that differ where the dumps would not only hand the topics out once more.
    if (model::StyleSheetBytes(*FMaster.Document().Style()) == FSnapshot->Bytes) {
      ahead = std::min(widest, ahead + 1);
      continue;
    }
    // The sheet grew: the topics handed out go again with it, as many as the narrower window holds.
    FSnapshot = MakeSnapshot();
    ahead /= 2;
    for (int k = i + 1; k < FHanded; ++k)
      if (const std::shared_ptr<TJob> stale = FJobs[std::size_t(k)]) {
        auto again = std::make_shared<TJob>();
        again->TopicId = stale->TopicId;
        again->Body = stale->Body;
        FJobs[std::size_t(k)] = std::move(again);
      }
    FHanded = std::min(FHanded, i + 1);
  }
}

}  // namespace vlx::generation
