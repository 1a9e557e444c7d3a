/*
 * Runs a stored topic body through a chain of steps: read it into the document that the pipeline
 * owns, drop excluded sections, put library content in place of references, and write the result
 * to bytes. The steps work on this one document, so each sees what the one before left, and they
 * can also be called singly. The free functions work on a control passed in; the methods add
 * progress reports and keep the warnings. The write reports through a handler bound to the
 * document's root for that call.
 */
#include "editing/document_pipeline.h"

#include <optional>
#include <typeinfo>

#include "data/running_generator.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "editing/conditionals.h"
#include "editing/editor/zediveru.h"
#include "editing/library_insertion.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"

namespace vlx::editing {

using vlx::formats::TZVFormatOptions;
using vlx::formats::TZVFormatRegistry;

namespace {

// The body export's standard options: the writer's option bits 0x5124.
constexpr int kBodyExportOptions = 0x5124;

QString Switch(bool aOn) { return aOn ? QStringLiteral("1") : QStringLiteral("0"); }

// Binds a progress handler to the document's root for one write, also when it raises.
class TWriteProgress {
 public:
  TWriteProgress(TCustomZediVeru& aControl, std::function<void(int, int)> aHandler)
      : FEvents(aControl.RootEvents()), FSaved(FEvents.OnProgress) {
    // Without a handler the one already bound to the root stays in force.
    if (aHandler)
      FEvents.OnProgress = [handler = std::move(aHandler)](vlx::model::TZVLongOperation,
                                                           vlx::model::TZVProgressStage aStage,
                                                           int aPercent) { handler(int(aStage), aPercent); };
  }
  ~TWriteProgress() { FEvents.OnProgress = FSaved; }
  TWriteProgress(const TWriteProgress&) = delete;
  TWriteProgress& operator=(const TWriteProgress&) = delete;

 private:
  vlx::model::TZVDataRootEvents& FEvents;
  // Must stay below FEvents: members are initialised in the order of their declaration, and this
  // copy is read through that reference.
  decltype(vlx::model::TZVDataRootEvents::OnProgress) FSaved;
};

}  // namespace

TZVFormatOptions TVlxHtmlBodyExport::HtmlOptions() const {
  return {{QStringLiteral("options"), QString::number(kBodyExportOptions)},
          {QStringLiteral("zvsoMarkersAsText"), Switch(MarkersAsText)},
          {QStringLiteral("zvsoDefault0Style"), Switch(NoNormalStyle)},
          {QStringLiteral("zvsoXHTML"), Switch(XHTML)}};
}

TZVFormatOptions TVlxHtmlBodyExport::CssOptions() const {
  // E-book style sheets may not hold a direction: the pages' dir attributes carry it.
  return {{QStringLiteral("zvcssUTF8"), Switch(true)},
          {QStringLiteral("zvcssDefault0Style"), Switch(NoNormalStyle)},
          {QStringLiteral("zvcssNoDirection"), Switch(XHTML)}};
}

TVlxHtmlBodyExport TVlxHtmlBodyExport::For(const vlx::data::IVlxRunningGenerator* aGenerator) {
  TVlxHtmlBodyExport result;
  // The defaults are all false, which leaves the standard options.
  if (!aGenerator) return result;
  result.MarkersAsText = aGenerator->CustomSettingIsTrue(QStringLiteral("NumberingAsText"));
  result.NoNormalStyle = aGenerator->CustomSettingIsFalse(QStringLiteral("NormalStyleExport"));
  result.XHTML = aGenerator->IsEpubGenerator();
  return result;
}

bool AppendStoredBody(const TVlxEditingContext& aProject, TCustomZediVeruEdit& anEditor, const QString& aTopicId,
                      vlx::rtl::TReadWarnings& aWarnings) {
  vlx::data::TVlxTopics& topics = aProject.Project.Topics();
  const int kind = topics.GetTopicKind(aTopicId);
  if (kind == 3) {
    InsertFile(&aProject, &anEditor, topics.GetTopicUrlFile(aTopicId));
    return true;
  }
  if (kind != 0) return true;
  // A topic without stored content does not count as damaged and answers true.
  const std::optional<QByteArray> body = topics.GetTopicContent(aTopicId);
  return !body || AppendStoredBodyBytes(anEditor, *body, aWarnings);
}

bool AppendStoredBodyBytes(TCustomZediVeruEdit& anEditor, const QByteArray& aBody,
                           vlx::rtl::TReadWarnings& aWarnings) {
  if (aBody.isEmpty()) return true;
  vlx::rtl::TBytesStream in(aBody);
  vlx::model::TCustomZVData& data = anEditor.RVData();
  // The item count as insertion place is one past the last item, so the body goes in at the end.
  return ReadStoredForm(data, in, {.InsertAt = data.ItemCount()}, aWarnings);
}

TVlxDocumentPipeline::TVlxDocumentPipeline(std::optional<TVlxEditingContext> aProject, TVlxEditorHelper* aHelper)
    : FProject(std::move(aProject)), FDocument(std::make_unique<TCustomZediVeruEdit>()) {
  if (!aHelper) {
    // A pipeline without a project (a worker) works with the helper it is given.
    VLX_ASSERT(FProject);
    // FOwnHelper is declared above FDocument, so the document is destroyed first and its handlers
    // do not outlive the helper.
    FOwnHelper = std::make_unique<TVlxEditorHelper>(FProject->Project.Session());
    aHelper = FOwnHelper.get();
  }
  aHelper->SetupEditorProperties(FDocument.get());
}

// Defaulted here and not in the header, where the classes held by unique_ptr are only declared and
// could not be deleted.
TVlxDocumentPipeline::~TVlxDocumentPipeline() = default;

void TVlxDocumentPipeline::Report(TVlxPipelineStep aStep, int aStage, int aPercent) {
  if (OnProgress) OnProgress(aStep, aStage, aPercent);
}

bool TVlxDocumentPipeline::LoadBody(const QString& aTopicId) {
  FDocument->Clear();
  FDocument->Format();
  return AppendBody(aTopicId);
}

bool TVlxDocumentPipeline::AppendBody(const QString& aTopicId) {
  Report(TVlxPipelineStep::psBody, 0, 0);
  // Cleared for each read, so that BodyWarnings speaks of the last body only. Without a project
  // nothing is read and the answer is true.
  FBodyWarnings.Clear();
  const bool whole = !FProject || AppendStoredBody(*FProject, *FDocument, aTopicId, FBodyWarnings);
  Report(TVlxPipelineStep::psBody, 2, 100);
  return whole;
}

bool TVlxDocumentPipeline::LoadStoredBody(const QByteArray& aBody) {
  FDocument->Clear();
  FDocument->Format();
  Report(TVlxPipelineStep::psBody, 0, 0);
  FBodyWarnings.Clear();
  const bool whole = AppendStoredBodyBytes(*FDocument, aBody, FBodyWarnings);
  Report(TVlxPipelineStep::psBody, 2, 100);
  return whole;
}

void TVlxDocumentPipeline::ApplyConditionals(const QStringList& aBuildTags) {
  Report(TVlxPipelineStep::psConditionals, 0, 0);
  // The whole document is normalised before the sections are looked for.
  FDocument->Format();
  VLX_ASSERT(FProject);
  ProcessConditionals(FProject->Project, FDocument->RVData(), aBuildTags);
  Report(TVlxPipelineStep::psConditionals, 2, 100);
}

bool TVlxDocumentPipeline::ReplaceLibraryItems() {
  Report(TVlxPipelineStep::psLibraryItems, 0, 0);
  VLX_ASSERT(FProject);
  // The namespace is needed: inside the class the plain name finds this method and not the free
  // function.
  const bool replaced = editing::ReplaceLibraryItems(*FProject, FDocument.get());
  Report(TVlxPipelineStep::psLibraryItems, 2, 100);
  return replaced;
}

QByteArray WriteDocument(TCustomZediVeru& aControl, const QString& aFormat, const TZVFormatOptions& aOptions,
                         std::function<void(int, int)> aProgress) {
  vlx::rtl::TBytesStream out;
  {
    // The inner block ends the binding as soon as the write is over, before the bytes are
    // returned.
    TWriteProgress progress(aControl, std::move(aProgress));
    TZVFormatRegistry::Global().Write(aFormat, out, {aControl.Style(), &aControl.RVData(), &aControl.RVData()},
                                      aOptions);
  }
  return out.Bytes();
}

QByteArray TVlxDocumentPipeline::Write(const QString& aFormat, const TZVFormatOptions& aOptions) {
  std::function<void(int, int)> handler;
  // Without OnProgress the handler stays empty and WriteDocument binds nothing. The lambda, which
  // holds this, is unbound again when the write ends.
  if (OnProgress)
    handler = [this](int aStage, int aPercent) { OnProgress(TVlxPipelineStep::psWrite, aStage, aPercent); };
  return WriteDocument(*FDocument, aFormat, aOptions, std::move(handler));
}

bool TVlxDocumentPipeline::HoldsOnlyText() const {
  const vlx::model::TCustomZVData& data = FDocument->RVData();
  for (int i = 0; i < data.ItemCount(); ++i) {
    // The exact classes: the program's own items derive from the model's.
    const vlx::model::TCustomZVItemInfo& item = *data.GetItem(i);
    // typeid on the dereferenced item gives its real class, where a dynamic_cast would also let
    // derived items pass. An empty document answers true.
    const std::type_info& kind = typeid(item);
    if (kind != typeid(vlx::model::TZVTextItemInfo) && kind != typeid(vlx::model::TZVBreakItemInfo) &&
        kind != typeid(vlx::model::TZVTabItemInfo) && kind != typeid(vlx::model::TZVMarkerItemInfo))
      return false;
  }
  return true;
}

void TVlxDocumentPipeline::AdoptStyles(const vlx::model::TZVStyle& aSheet) {
  vlx::model::TZVStyle& own = *FDocument->Style();
  // The templates first: the styles name them.
  own.SetStyleTemplates(aSheet.StyleTemplates());
  own.SetListStyles(aSheet.ListStyles());
  own.SetParaStyles(aSheet.ParaStyles());
  own.SetTextStyles(aSheet.TextStyles());
}

TVlxPipelineResult TVlxDocumentPipeline::Run(const QString& aTopicId, const TVlxPipelineSettings& aSettings) {
  TVlxPipelineResult result;
  // Damage is only noted; the later steps go on with what was read. Conditionals come before the
  // library step, so a reference inside a removed section is not replaced. Both steps assert a
  // project, so a pipeline without one needs BuildTags unset and ReplaceLibraryItems false.
  result.BodyDamaged = !LoadBody(aTopicId);
  if (aSettings.BuildTags) ApplyConditionals(*aSettings.BuildTags);
  if (aSettings.ReplaceLibraryItems) result.LibraryItemsReplaced = ReplaceLibraryItems();
  if (!aSettings.Format.isEmpty()) result.Output = Write(aSettings.Format, aSettings.FormatOptions);
  return result;
}

}  // namespace vlx::editing
