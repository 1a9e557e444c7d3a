#include "generation/generator_html_parallel_p.h"

#include <QThread>

#include "document/model/zvdump.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "editing/document_pipeline.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/assertion.h"

namespace vlx::generation {

using editing::TVlxDocumentPipeline;

int SiteExportThreadCount() {
  bool ok = false;
  const int asked = qEnvironmentVariableIntValue("VLX_THREADS", &ok);
  if (ok && asked >= 1) return asked;
  return std::max(1, QThread::idealThreadCount());
}

// A copy of the master's styles as they were when topics were handed out, and the master sheet's
// dump then: a worker's sheet that still dumps the same after a topic added nothing.
struct TVlxParallelTopicExport::TSnapshot {
  std::unique_ptr<model::TZVStyle> Sheet;
  QString Dump;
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
  QString TopicId;
  bool Refused = false;
};

namespace {

QString SheetDump(TVlxDocumentPipeline& aPipeline) { return model::ModelDumpText(*aPipeline.Document().Style()); }

}  // namespace

TVlxParallelTopicExport::TVlxParallelTopicExport(TVlxDocumentPipeline& aMaster, int aThreads, TCalls aCalls)
    : FMaster(aMaster), FCalls(std::move(aCalls)), FThreads(std::max(1, aThreads)) {
  // Made once here, not first by two workers at once.
  model::GlobalGraphicHandler();
  for (int i = 0; i < FThreads; ++i) {
    auto worker = std::make_unique<TWorker>();
    worker->Pipeline = FCalls.MakePipeline();
    GuardHandlers(*worker);
    FFree.push_back(worker.get());
    FWorkers.push_back(std::move(worker));
  }
  FPool.setMaxThreadCount(FThreads);
}

TVlxParallelTopicExport::~TVlxParallelTopicExport() {
  FPool.clear();
  FPool.waitForDone();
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
  // A hyperlink resolves through the session as the topic the worker exports, under the lock.
  if (auto write = events.OnWriteHyperlink)
    events.OnWriteHyperlink = [this, worker, write](int anId, model::TCustomZVData& aData, int anItemNo,
                                                    model::TZVSaveFormat aFormat, QString& aTarget, QString& anExtras) {
      const std::lock_guard<std::mutex> guard(FSessionLock);
      struct TCurrent {
        const TCalls& Calls;
        const QString Saved;
        ~TCurrent() { Calls.SetCurrentTopic(Saved); }
      } current{FCalls, FCalls.CurrentTopic()};
      FCalls.SetCurrentTopic(worker->TopicId);
      write(anId, aData, anItemNo, aFormat, aTarget, anExtras);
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
  snapshot->Dump = model::ModelDumpText(master);
  return snapshot;
}

void TVlxParallelTopicExport::Dispatch(int anIndex) {
  auto job = std::make_shared<TJob>();
  if (!FCalls.ReadBody(anIndex, job->TopicId, job->Body)) return;
  Start(anIndex, std::move(job));
}

void TVlxParallelTopicExport::Start(int anIndex, std::shared_ptr<TJob> aJob) {
  aJob->Snapshot = FSnapshot;
  FJobs[std::size_t(anIndex)] = aJob;
  FPool.start([this, job = std::move(aJob)] { RunJob(*job); });
}

void TVlxParallelTopicExport::RunJob(TJob& aJob) {
  TWorker* worker = nullptr;
  {
    const std::lock_guard<std::mutex> guard(FFreeLock);
    VLX_ASSERT(!FFree.empty());
    worker = FFree.back();
    FFree.pop_back();
  }
  bool kept = false;
  TResult result;
  std::exception_ptr failure;
  try {
    TVlxDocumentPipeline& pipeline = *worker->Pipeline;
    pipeline.OnProgress = [&result](editing::TVlxPipelineStep aStep, int aStage, int aPercent) {
      if (aStep == editing::TVlxPipelineStep::psWrite) result.Progress.emplace_back(aStage, aPercent);
    };
    if (worker->Loaded != aJob.Snapshot) {
      pipeline.AdoptStyles(*aJob.Snapshot->Sheet);
      worker->Loaded = aJob.Snapshot;
    }
    worker->Refused = false;
    worker->TopicId = aJob.TopicId;
    const bool whole = pipeline.LoadStoredBody(aJob.Body);
    // As the single flow's conditional and library steps leave it.
    pipeline.Document().Format();
    // A body whose read repaired something goes to the single flow, which names the repairs.
    if (whole && pipeline.BodyWarnings().IsEmpty() && !worker->Refused && pipeline.HoldsOnlyText()) {
      result.Progress.clear();
      result.Html = FCalls.WriteHtml(pipeline);
      kept = !worker->Refused && SheetDump(pipeline) == aJob.Snapshot->Dump;
    }
  } catch (const rtl::EAssertionFailed&) {
    failure = std::current_exception();
  } catch (const std::exception&) {
    // The single flow exports the topic again and raises the failure in its turn.
    kept = false;
  }
  worker->Pipeline->OnProgress = nullptr;
  if (!kept) worker->Loaded.reset();
  {
    const std::lock_guard<std::mutex> guard(FFreeLock);
    FFree.push_back(worker);
  }
  {
    const std::lock_guard<std::mutex> guard(FSessionLock);
    aJob.Kept = kept;
    aJob.Result = std::move(result);
    aJob.Failure = failure;
    aJob.Done = true;
  }
  FDone.notify_all();
}

void TVlxParallelTopicExport::Run(int aCount) {
  FJobs.assign(std::size_t(std::max(0, aCount)), nullptr);
  std::unique_lock<std::mutex> held(FSessionLock);
  FSnapshot = MakeSnapshot();
  // Enough topics handed out ahead that no worker waits while the caller uses one.
  const int ahead = 4 * FThreads;
  int next = 0;
  for (int i = 0; i < aCount; ++i) {
    for (; next < aCount && next < i + ahead; ++next) Dispatch(next);
    const std::shared_ptr<TJob> job = std::move(FJobs[std::size_t(i)]);
    if (job) FDone.wait(held, [&job] { return job->Done; });
    if (job && job->Failure) std::rethrow_exception(job->Failure);
    if (job && job->Kept && job->Snapshot == FSnapshot) {
      ++FWorkerResults;
      FCalls.Use(i, &job->Result);
      continue;
    }
    FCalls.Use(i, nullptr);
    if (model::ModelDumpText(*FMaster.Document().Style()) == FSnapshot->Dump) continue;
    // The sheet grew: the topics handed out go again with it.
    FSnapshot = MakeSnapshot();
    for (int k = i + 1; k < next; ++k)
      if (const std::shared_ptr<TJob> stale = FJobs[std::size_t(k)]) {
        auto again = std::make_shared<TJob>();
        again->TopicId = stale->TopicId;
        again->Body = stale->Body;
        Start(k, std::move(again));
      }
  }
}

}  // namespace vlx::generation
