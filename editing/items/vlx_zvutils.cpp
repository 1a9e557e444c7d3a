#include "editing/items/vlx_zvutils.h"

#include <climits>

#include "data/connection/service_access.h"
#include "data/running_generator.h"
#include "document/model/zvmodel.h"
#include "editing/generator_graphic.h"
#include "services/graphics.h"
#include "services/template_html_tags.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

std::function<bool(const TCustomZVData*)>& ReportDocumentTest() {
  static std::function<bool(const TCustomZVData*)> test;
  return test;
}

}  // namespace

bool IsReportContext(const TCustomZVData* aZVData) {
  if (itemgen::IsReport()) return true;
  const auto& test = ReportDocumentTest();
  return aZVData && test && test(aZVData);
}

void SetReportDocumentTest(std::function<bool(const TCustomZVData*)> aTest) { ReportDocumentTest() = std::move(aTest); }

// --- the running generator ---

namespace itemgen {

namespace {
data::IVlxRunningGenerator* Gen() { return data::RunDataSession().RunningGenerator(); }
}  // namespace

bool Runs() { return Gen() != nullptr; }
bool IsReport() { return Gen() && Gen()->IsReportGenerator(); }
bool IsScriptHtml() { return Gen() && Gen()->IsHtmlScriptGenerator(); }
bool IsChm() { return Gen() && Gen()->IsChmGenerator(); }
bool IsWord() { return Gen() && Gen()->IsWordGenerator(); }
QString Kind() { return Gen() ? Gen()->Kind() : QString(); }
QString HtmlExportPath() { return Gen() ? Gen()->GetHtmlExportPath() : QString(); }
int CurrentPageNumber() { return Gen() ? Gen()->CurrentPageNumber() : 0; }
int TotalPageNumber() { return Gen() ? Gen()->TotalPageNumber() : 0; }
QString LinkFormatTopic() { return Gen() ? Gen()->GetLinkFormatTopic() : QString(); }
QString LinkFormatAnchor() { return Gen() ? Gen()->GetLinkFormatAnchor() : QString(); }
QString CurrentTopic() { return Gen() ? Gen()->CurrentTopic() : QString(); }
void SetCurrentTopic(const QString& aTopicId) {
  if (Gen()) Gen()->SetCurrentTopic(aTopicId);
}
void AddGeneratedFile(const QString& aFileName) {
  if (Gen() && !aFileName.isEmpty()) Gen()->AddGeneratedFile(aFileName);
}
void Log(const QString& aText, int aLogType) {
  if (Gen()) Gen()->Log(aText, static_cast<data::TVlxGeneratorLogType>(aLogType));
}
void LogWarning(const QString& aText) { Log(aText, static_cast<int>(data::TVlxGeneratorLogType::ltWarning)); }
void LogException(const std::exception& anException) {
  if (Gen()) Gen()->LogExceptionLine(anException);
}
QString MovieTagContent(const QString& aKind) {
  const QString content = Gen() ? Gen()->GetTemplateHtmlTagContent(0, aKind) : QString();
  return content.isNull() ? services::BuiltInMovieTagContent(aKind) : content;
}

}  // namespace itemgen

// --- graphic handler ---

namespace {

const TZVGraphicClass* StoredDxPngClass() {
  return GlobalGraphicHandler().TZVGraphicHandler::GetGraphicClass(QStringLiteral("TdxPNGImage"));
}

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

const TZVGraphicClass& DxPngImageClass() { return *StoredDxPngClass(); }

TVlxZVGraphicHandler::TVlxZVGraphicHandler() = default;

QString TVlxZVGraphicHandler::GetGraphicExt(const TZVGraphic& aGraphic) const {
  QString ext;
  if (const auto* placeholder = dynamic_cast<const TVlxGeneratorGraphic*>(&aGraphic))
    ext = placeholder->CachedGraphicExt();
  else ext = ServiceExtension(aGraphic);
  if (ext.isEmpty()) ext = TZVGraphicHandler::GetGraphicExt(aGraphic);
  return ext;
}

TZVGraphicType TVlxZVGraphicHandler::GetGraphicType(const TZVGraphic& aGraphic) const {
  // A placeholder answers from its cache, without fetching its picture.
  if (const auto* placeholder = dynamic_cast<const TVlxGeneratorGraphic*>(&aGraphic))
    return placeholder->CachedGraphicKind() == TZVGraphicType::zvgtOther ? TZVGraphicHandler::GetGraphicType(aGraphic)
                                                                         : placeholder->CachedGraphicKind();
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
  for (const char* name : {"TPNGObject", "TPNGImage", "TdxPNGImage"})
    if (aName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return GetGraphicClassByType(TZVGraphicType::zvgtPNG);
  return TZVGraphicHandler::GetGraphicClass(aName);
}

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
