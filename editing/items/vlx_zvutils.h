// What the program's items ask outside the document: the report-context test, the running
// generator (through the data client's view of it; every answer is empty or false while none
// runs), and the program's graphic handler with the picture classes installed at start-up.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "document/model/zvgraphics.h"

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

// True when a report generator runs, or the document is drawn by the page layout for print (the
// test the page layout installs with SetReportDocumentTest). False with no generator and no test.
bool IsReportContext(const vlx::model::TCustomZVData* aZVData);
void SetReportDocumentTest(std::function<bool(const vlx::model::TCustomZVData*)> aTest);

// The running generator as the items see it.
namespace itemgen {
bool Runs();
bool IsReport();
bool IsScriptHtml();
bool IsChm();
bool IsWord();
QString Kind();
// The HTML export folder (with a trailing separator; empty when none).
QString HtmlExportPath();
// Counted from 0; 0 while no report generator runs.
int CurrentPageNumber();
int TotalPageNumber();
// The script HTML generators' link formats (with %topicid%, %helpid%, %anchorname%).
QString LinkFormatTopic();
QString LinkFormatAnchor();
QString CurrentTopic();
void SetCurrentTopic(const QString& aTopicId);
void AddGeneratedFile(const QString& aFileName);
// Log types of the generator log: 3 warning, 5 volatile information.
void Log(const QString& aText, int aLogType);
void LogWarning(const QString& aText);
// An error line of the exception.
void LogException(const std::exception& anException);
// The template's HTML snippet for a movie of the kind (its tag list, else the built-in snippet).
QString MovieTagContent(const QString& aKind);
}  // namespace itemgen

// Answers for the generator's picture placeholders from their cache, names extensions and kinds
// through the graphics service, and maps the stored names of older PNG classes to the PNG class.
class TVlxZVGraphicHandler : public vlx::model::TZVGraphicHandler {
 public:
  TVlxZVGraphicHandler();
  QString GetGraphicExt(const vlx::model::TZVGraphic& aGraphic) const override;
  vlx::model::TZVGraphicType GetGraphicType(const vlx::model::TZVGraphic& aGraphic) const override;
  // "TPNGObject", "TPNGImage", "TdxPNGImage" (any case): the PNG class; else the model's lookup.
  const vlx::model::TZVGraphicClass* GetGraphicClass(const QString& aName) const override;
};

// The picture classes of stored documents: "TPngObject", "TGIFImage" (and its alias
// "TJvGifImage") and "TdxPNGImage", the handler's PNG class.
const vlx::model::TZVGraphicClass& PngObjectClass();
const vlx::model::TZVGraphicClass& GifImageClass();
const vlx::model::TZVGraphicClass& JvGifImageClass();
const vlx::model::TZVGraphicClass& DxPngImageClass();

// The start-up steps: a TVlxZVGraphicHandler replaces the model's handler, the graphic cache never
// evicts, and the picture classes are registered for streaming and HTML output.
void InstallVlxGraphicHandler();

}  // namespace vlx::editing
