// The road of a stored topic body to an output format, without a window: the body read into the
// pipeline's own document, the sections a build excludes removed, the library references replaced
// by their content, then the document written in a format of the registry.
//
// A pipeline holds one document and its style sheet. The sheet lives as long as the pipeline:
// styles merged from one body stay for the next, so the pages written by one pipeline share one
// numbering of classes. Everything a run needs comes with the call or the constructor (the
// opened project, the editor helper that binds the document's handlers, the build's tags, the
// format and its options); the pipeline keeps nothing between runs but its document. What the
// steps reach outside it is the project's session, whose business objects are not safe to share
// between threads: a body read by topic id (LoadStoredBody takes the bytes instead), the project's tags
// (conditional sections), the library (items read, pictures of replaced content added), the
// topics' help ids and web addresses (the writer's links) and the running generator (its log and
// current topic). Pipelines side by side need those read beforehand or taken under one lock.
//
// Failures: a damaged body is no failure (BodyDamaged, what was read before the damage stays);
// library items that cannot be replaced answer false (LibraryItemsReplaced); the format's own
// failures and EZediVeruError for an unknown format pass through.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "document/formats/registry.h"
#include "editing/editing_session.h"
#include "platform/rtl/warnings.h"

namespace vlx::model {
class TZVStyle;
}  // namespace vlx::model

namespace vlx::data {
class IVlxRunningGenerator;
}  // namespace vlx::data

namespace vlx::editing {

class TCustomZediVeru;
class TCustomZediVeruEdit;
class TVlxEditorHelper;

enum class TVlxPipelineStep { psBody, psConditionals, psLibraryItems, psWrite };

// The step and its stage (0 starting, 1 running, 2 ending) with its percent; the write reports the
// writer's own progress, the other steps their start and end.
using TVlxPipelineProgress = std::function<void(TVlxPipelineStep aStep, int aStage, int aPercent)>;

struct TVlxPipelineSettings {
  // The sections kept are those of these tags (a build's tags and its kind); without a value the
  // conditional sections are not looked at.
  std::optional<QStringList> BuildTags;
  bool ReplaceLibraryItems = true;
  // A format of the registry; empty: nothing is written and the document stays for the caller.
  QString Format;
  vlx::formats::TZVFormatOptions FormatOptions;
};

struct TVlxPipelineResult {
  QByteArray Output;
  bool BodyDamaged = false;
  bool LibraryItemsReplaced = true;
};

// The HTML body export of the editor helper: the body with CSS classes (UTF-8, no head, no
// pictures saved) and the sheet's CSS. MarkersAsText, NoNormalStyle (no rule for style 0) and
// XHTML add to the standard options.
struct TVlxHtmlBodyExport {
  bool MarkersAsText = false;
  bool NoNormalStyle = false;
  bool XHTML = false;
  // The options of the "html" and "css" formats.
  vlx::formats::TZVFormatOptions HtmlOptions() const;
  vlx::formats::TZVFormatOptions CssOptions() const;
  // As a running generator asks: "NumberingAsText" true, "NormalStyleExport" false, ePub kinds for
  // XHTML; the standard options without one.
  static TVlxHtmlBodyExport For(const vlx::data::IVlxRunningGenerator* aGenerator);
};

class TVlxDocumentPipeline {
 public:
  // aProject gives the bodies and the library items (none: no body loads by topic id and no
  // library item is replaced, as for a worker); aHelper binds the document's handlers (nullptr:
  // one of the pipeline's own over the project's session; a worker must be given one). Both must
  // outlive the pipeline.
  TVlxDocumentPipeline(std::optional<TVlxEditingContext> aProject, TVlxEditorHelper* aHelper);
  ~TVlxDocumentPipeline();
  TVlxDocumentPipeline(const TVlxDocumentPipeline&) = delete;
  TVlxDocumentPipeline& operator=(const TVlxDocumentPipeline&) = delete;

  // Every step in turn for one topic, the document cleared first.
  TVlxPipelineResult Run(const QString& aTopicId, const TVlxPipelineSettings& aSettings);

  // The steps one by one. LoadBody clears the document, AppendBody adds the body after what the
  // document holds; both answer false when the body is damaged. ReplaceLibraryItems answers false
  // when some item could not be replaced.
  bool LoadBody(const QString& aTopicId);
  bool AppendBody(const QString& aTopicId);
  // A stored body as bytes, read beforehand (a worker that must not reach the topics itself).
  bool LoadStoredBody(const QByteArray& aBody);
  // What the last body read (LoadBody, AppendBody, LoadStoredBody) repaired or left out.
  const vlx::rtl::TReadWarnings& BodyWarnings() const { return FBodyWarnings; }
  void ApplyConditionals(const QStringList& aBuildTags);
  bool ReplaceLibraryItems();
  QByteArray Write(const QString& aFormat, const vlx::formats::TZVFormatOptions& aOptions = {});

  // True when the document holds only the model's text, line breaks, tabs and list markers: no
  // picture, table, note, control, library item or other item of the program, so neither the
  // conditional sections nor the library items have anything to do and only the writer's
  // hyperlink handler reaches outside the document.
  bool HoldsOnlyText() const;
  // The text, paragraph and list styles and the style templates of aSheet in place of the
  // document's own (the sheet's settings stay).
  void AdoptStyles(const vlx::model::TZVStyle& aSheet);

  // The document and its sheet, for what a caller adds or reads between the steps.
  TCustomZediVeruEdit& Document() { return *FDocument; }

  TVlxPipelineProgress OnProgress;

 private:
  void Report(TVlxPipelineStep aStep, int aStage, int aPercent);
  std::optional<TVlxEditingContext> FProject;
  std::unique_ptr<TVlxEditorHelper> FOwnHelper;
  std::unique_ptr<TCustomZediVeruEdit> FDocument;
  vlx::rtl::TReadWarnings FBodyWarnings;
};

// A document written in a format of the registry. aProgress, when set, receives the writer's stage
// (0 starting, 1 running, 2 ending) and percent for this write only. The format's failures pass
// through.
QByteArray WriteDocument(TCustomZediVeru& aControl, const QString& aFormat,
                         const vlx::formats::TZVFormatOptions& aOptions = {},
                         std::function<void(int aStage, int aPercent)> aProgress = {});

// Stored body bytes appended at the end of the document; false when they are damaged (what was
// read before the damage is inserted). What the read repaired or left out is added to aWarnings.
bool AppendStoredBodyBytes(TCustomZediVeruEdit& anEditor, const QByteArray& aBody, vlx::rtl::TReadWarnings& aWarnings);
// A normal topic's stored body appended at the end of the document (no undo step, no picture
// import); a topic linked to a file inserts the file; other kinds insert nothing. False when the
// body is damaged: what was read before the damage is inserted. Warnings as above.
bool AppendStoredBody(const TVlxEditingContext& aProject, TCustomZediVeruEdit& anEditor, const QString& aTopicId,
                      vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::editing
