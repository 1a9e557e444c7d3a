// What the program's items ask outside the document: the session their document works for (the
// items' context of its root), the report-context test, the running generator (through the data
// client's view of it; every answer is empty or false while none runs), and the program's graphic
// handler with the picture classes installed at start-up.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "document/model/zvgraphics.h"

namespace vlx::data {
class TVlxDataSession;
class IVlxRunningGenerator;
}  // namespace vlx::data

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

// The session of the items' context of a document's tree (its absolute root, item_context.h);
// null without one.
vlx::data::TVlxDataSession* ItemSessionOf(const vlx::model::TCustomZVData* aZVData);

// True when a report generator runs for the document's session, or the document is drawn by the
// page layout for print (the test the page layout installs with SetReportDocumentTest). False with
// no generator and no test.
bool IsReportContext(const vlx::model::TCustomZVData* aZVData);
void SetReportDocumentTest(std::function<bool(const vlx::model::TCustomZVData*)> aTest);

// A running generator as the items see it; every answer is empty or false without one.
class TVlxItemGenerator {
 public:
  explicit TVlxItemGenerator(vlx::data::IVlxRunningGenerator* aGenerator = nullptr) : FGen(aGenerator) {}
  // The running generator of a session (none for null), or of a document's item session.
  static TVlxItemGenerator Of(const vlx::data::TVlxDataSession* aSession);
  static TVlxItemGenerator Of(const vlx::model::TCustomZVData* aZVData) { return Of(ItemSessionOf(aZVData)); }

  bool Runs() const { return FGen != nullptr; }
  bool IsReport() const;
  bool IsScriptHtml() const;
  bool IsChm() const;
  bool IsWord() const;
  QString Kind() const;
  // The HTML export folder (with a trailing separator; empty when none).
  QString HtmlExportPath() const;
  // Counted from 0; 0 while no report generator runs.
  int CurrentPageNumber() const;
  int TotalPageNumber() const;
  // The script HTML generators' link formats (with %topicid%, %helpid%, %anchorname%).
  QString LinkFormatTopic() const;
  QString LinkFormatAnchor() const;
  QString CurrentTopic() const;
  void SetCurrentTopic(const QString& aTopicId) const;
  void AddGeneratedFile(const QString& aFileName) const;
  // Log types of the generator log: 3 warning, 5 volatile information.
  void Log(const QString& aText, int aLogType) const;
  void LogWarning(const QString& aText) const;
  // An error line of the exception.
  void LogException(const std::exception& anException) const;
  // The template's HTML snippet for a movie of the kind (its tag list, else the built-in snippet).
  QString MovieTagContent(const QString& aKind) const;

 private:
  vlx::data::IVlxRunningGenerator* FGen;
};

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
