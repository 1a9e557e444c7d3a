/*
 * Links document items to the world outside their document. A document leads through its absolute
 * root and the item context there to a session, and the session leads to the running generator,
 * which a thin wrapper makes usable even when there is none. The second half answers questions
 * about a picture's type and extension, first from a placeholder's cache or the graphics service
 * and then from the model's own handler. InstallVlxGraphicHandler has to run before stored
 * documents with the program's picture class names are read.
 */
#include "editing/items/vlx_zvutils.h"

#include <climits>

#include "data/connection/service_access.h"
#include "data/running_generator.h"
#include "data/session/data_session.h"
#include "document/model/zvmodel.h"
#include "editing/generator_graphic.h"
#include "editing/items/item_context.h"
#include "services/graphics.h"
#include "services/template_html_tags.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// One test for the whole process, kept in a function-local static so that it exists at first use.
// It stays empty until SetReportDocumentTest is called.
std::function<bool(const TCustomZVData*)>& ReportDocumentTest() {
  static std::function<bool(const TCustomZVData*)> test;
  return test;
}

}  // namespace

// Each step may end the search with null: no document, a root that is not a TZVRootData, or an
// item context of another type. The session is borrowed, not owned.
data::TVlxDataSession* ItemSessionOf(const TCustomZVData* aZVData) {
  if (!aZVData) return nullptr;
  const auto* root = dynamic_cast<const TZVRootData*>(const_cast<TCustomZVData*>(aZVData)->GetAbsoluteRootData());
  const auto* context = root ? dynamic_cast<const TVlxItemContext*>(root->ItemContext()) : nullptr;
  return context ? &context->Session : nullptr;
}

// The generator is asked first. The installed test is called only when that says no, and never
// with a null document.
bool IsReportContext(const TCustomZVData* aZVData) {
  if (TVlxItemGenerator::Of(aZVData).IsReport()) return true;
  const auto& test = ReportDocumentTest();
  return aZVData && test && test(aZVData);
}

// Replaces any earlier test, and an empty function switches the test off.
void SetReportDocumentTest(std::function<bool(const TCustomZVData*)> aTest) { ReportDocumentTest() = std::move(aTest); }

// --- the running generator ---

TVlxItemGenerator TVlxItemGenerator::Of(const data::TVlxDataSession* aSession) {
  // A null session and a session without a running generator give the same result, a wrapper whose
  // Runs() is false.
  return TVlxItemGenerator(aSession ? aSession->RunningGenerator() : nullptr);
}

// The wrapper holds a borrowed pointer, so it must not outlive the generator. Each method tests it
// first, and callers need no check of their own.
bool TVlxItemGenerator::IsReport() const { return FGen && FGen->IsReportGenerator(); }
bool TVlxItemGenerator::IsScriptHtml() const { return FGen && FGen->IsHtmlScriptGenerator(); }
bool TVlxItemGenerator::IsChm() const { return FGen && FGen->IsChmGenerator(); }
bool TVlxItemGenerator::IsWord() const { return FGen && FGen->IsWordGenerator(); }
QString TVlxItemGenerator::Kind() const { return FGen ? FGen->Kind() : QString(); }
QString TVlxItemGenerator::HtmlExportPath() const { return FGen ? FGen->GetHtmlExportPath() : QString(); }
int TVlxItemGenerator::CurrentPageNumber() const { return FGen ? FGen->CurrentPageNumber() : 0; }
int TVlxItemGenerator::TotalPageNumber() const { return FGen ? FGen->TotalPageNumber() : 0; }
QString TVlxItemGenerator::LinkFormatTopic() const { return FGen ? FGen->GetLinkFormatTopic() : QString(); }
QString TVlxItemGenerator::LinkFormatAnchor() const { return FGen ? FGen->GetLinkFormatAnchor() : QString(); }
QString TVlxItemGenerator::CurrentTopic() const { return FGen ? FGen->CurrentTopic() : QString(); }
// Const because it changes the generator and not the wrapper.
void TVlxItemGenerator::SetCurrentTopic(const QString& aTopicId) const {
  if (FGen) FGen->SetCurrentTopic(aTopicId);
}
void TVlxItemGenerator::AddGeneratedFile(const QString& aFileName) const {
  // An empty name is dropped here, so callers may pass the result of a failed save straight on.
  if (FGen && !aFileName.isEmpty()) FGen->AddGeneratedFile(aFileName);
}
void TVlxItemGenerator::Log(const QString& aText, int aLogType) const {
  // The number is cast without a range check, so it must be a value of TVlxGeneratorLogType.
  if (FGen) FGen->Log(aText, static_cast<data::TVlxGeneratorLogType>(aLogType));
}
void TVlxItemGenerator::LogWarning(const QString& aText) const {
  Log(aText, static_cast<int>(data::TVlxGeneratorLogType::ltWarning));
}
void TVlxItemGenerator::LogException(const std::exception& anException) const {
  if (FGen) FGen->LogExceptionLine(anException);
}
QString TVlxItemGenerator::MovieTagContent(const QString& aKind) const {
  const QString content = FGen ? FGen->GetTemplateHtmlTagContent(0, aKind) : QString();
  // Tests for null, not for empty: a template that defines the tag with empty content keeps it,
  // and the built-in snippet is used only when there is no generator or no such tag.
  return content.isNull() ? services::BuiltInMovieTagContent(aKind) : content;
}

// --- graphic handler ---

namespace {

const TZVGraphicClass* StoredDxPngClass() {
  // The qualified call skips the override below, which would answer this name with the handler's
  // current PNG class instead of the class registered under it.
  return GlobalGraphicHandler().TZVGraphicHandler::GetGraphicClass(QStringLiteral("TdxPNGImage"));
}

// Recognises the picture by its bytes, not by its class. The result is empty without the service,
// and the kind it also reports is not used.
QString ServiceExtension(const TZVGraphic& aGraphic) {
  const auto graphics = data::FindService<services::IVlxCliServiceGraphics>();
  if (!graphics) return {};
  services::TVlxGraphicClass kind;
  QString ext;
  const QByteArray& bytes = aGraphic.Data();
  graphics->FindGraphicClass(bytes.constData(), bytes.size(), kind, ext);
  return ext;
}

}  // namespace

// The factory calls PngObjectClass() again, so it must not run until the static is initialised.
// The same holds for the GIF classes.
const TZVGraphicClass& PngObjectClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TPngObject"), &PNGClass(), [] { return std::make_unique<TZVPngImage>(PngObjectClass()); },
      QStringLiteral("png"));
  return c;
}

const TZVGraphicClass& GifImageClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TGIFImage"), &GraphicBaseClass(), [] { return std::make_unique<TZVWICImage>(GifImageClass()); },
      QStringLiteral("gif"));
  return c;
}

const TZVGraphicClass& JvGifImageClass() {
  // An alias: what it makes is a TGIFImage.
  static const TZVGraphicClass c(
      QStringLiteral("TJvGifImage"), &GifImageClass(), [] { return std::make_unique<TZVWICImage>(GifImageClass()); },
      QStringLiteral("gif"));
  return c;
}

// The base lookup must know "TdxPNGImage", because its result is dereferenced untested.
const TZVGraphicClass& DxPngImageClass() { return *StoredDxPngClass(); }

TVlxZVGraphicHandler::TVlxZVGraphicHandler() = default;

QString TVlxZVGraphicHandler::GetGraphicExt(const TZVGraphic& aGraphic) const {
  QString ext;
  if (const auto* placeholder = dynamic_cast<const TVlxGeneratorGraphic*>(&aGraphic))
    ext = placeholder->CachedGraphicExt();
  else ext = ServiceExtension(aGraphic);
  // Both sources may have no answer, such as a placeholder with an empty cache or a missing
  // service, and then the model decides.
  if (ext.isEmpty()) ext = TZVGraphicHandler::GetGraphicExt(aGraphic);
  return ext;
}

TZVGraphicType TVlxZVGraphicHandler::GetGraphicType(const TZVGraphic& aGraphic) const {
  // A placeholder answers from its cache, without fetching its picture.
  if (const auto* placeholder = dynamic_cast<const TVlxGeneratorGraphic*>(&aGraphic))
    return placeholder->CachedGraphicKind() == TZVGraphicType::zvgtOther ? TZVGraphicHandler::GetGraphicType(aGraphic)
                                                                         : placeholder->CachedGraphicKind();
  // Only these extensions are mapped. For "gif" or "tif", for example, the type stays zvgtOther
  // and the model's handler decides.
  const QString ext = ServiceExtension(aGraphic);
  TZVGraphicType type = TZVGraphicType::zvgtOther;
  if (ext == u"bmp") type = TZVGraphicType::zvgtBitmap;
  else if (ext == u"ico") type = TZVGraphicType::zvgtIcon;
  else if (ext == u"emf" || ext == u"wmf") type = TZVGraphicType::zvgtMetafile;
  else if (ext == u"jpg" || ext == u"jpeg") type = TZVGraphicType::zvgtJPEG;
  else if (ext == u"png") type = TZVGraphicType::zvgtPNG;
  return type == TZVGraphicType::zvgtOther ? TZVGraphicHandler::GetGraphicType(aGraphic) : type;
}

const TZVGraphicClass* TVlxZVGraphicHandler::GetGraphicClass(const QString& aName) const {
  // Case is ignored, so the "TPngObject" of PngObjectClass also matches the first name and gives
  // the handler's PNG class.
  for (const char* name : {"TPNGObject", "TPNGImage", "TdxPNGImage"})
    if (aName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return GetGraphicClassByType(TZVGraphicType::zvgtPNG);
  return TZVGraphicHandler::GetGraphicClass(aName);
}

// The new handler goes in first, because the registrations below belong to the handler that
// GlobalGraphicHandler() returns at that moment.
void InstallVlxGraphicHandler() {
  SetGlobalGraphicHandler(std::make_unique<TVlxZVGraphicHandler>());
  ProcessSwitches().GraphicCacheLimit = INT_MAX;
  TZVGraphicHandler& handler = GlobalGraphicHandler();
  handler.RegisterClass(PngObjectClass());
  handler.RegisterHTMLGraphicFormat(PngObjectClass());
  handler.RegisterClass(GifImageClass());
  handler.RegisterClass(JvGifImageClass());
  handler.SetDefaultGraphicClass(TZVGraphicType::zvgtGIF, &GifImageClass());
  handler.RegisterHTMLGraphicFormat(GifImageClass());
  handler.RegisterPngGraphic(&DxPngImageClass());
}

}  // namespace vlx::editing
