/*
 * Exports the topics of a project as HTML and cuts them into pieces that are kept under keys for
 * the template's scripts. DoBeforeCompile does the main work: it loads each topic, on worker
 * threads when possible, writes it as HTML, wraps it in separator tags and has CutHtml divide it,
 * rewriting links and images on the way. The style sheet is written last and stored as one more
 * piece. CutHtml holds the cutting rules for both routes, SplitHtml on the generator itself and
 * CutTopicPiece for the workers. The pieces live from DoBeforeCompile until DoAfterCompile clears
 * them.
 */
#include "generation/generator_html.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "document/model/zvtypes.h"
#include "editing/conditionals.h"
#include "editing/document_pipeline.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/vlx_editor.h"
#include "generation/generator_html_parallel_p.h"
#include "generation/generator_info.h"
#include "generation/html_utils.h"
#include "generation/template_info_file.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/format.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

// An unknown key gives a null string. The returned string shares its buffer with the stored piece,
// which is what lets TakeHtmlPieceText recognise it later.
QString TVlxGeneratorBaseScriptHtml::GetHtmlPieceFromTopicPart(const QString& aTopicPart) const {
  return FHtmlPieces.value(aTopicPart);
}

// Hands out the plain text a worker has already made for a piece. The lookup goes by the address
// of the characters, so an unmodified copy from GetHtmlPieceFromTopicPart is found, while an equal
// string in another buffer is not. The caller has to be ready for false.
bool TVlxGeneratorBaseScriptHtml::TakeHtmlPieceText(const QString& aHtml, QString& aText) {
  const auto found = FPieceTexts.find(aHtml.constData());
  // The same characters for as long: the same text.
  if (found == FPieceTexts.end() || found->Piece.size() != aHtml.size()) return false;
  aText = std::move(found->Text);
  // The entry is emptied and erased, so a second request for the same piece returns false.
  FPieceTexts.erase(found);
  return true;
}

// Text is appended, never replaced, so a piece grows token by token. The empty key stands for text
// outside the separators, which is dropped.
void TVlxGeneratorBaseScriptHtml::AddHtmlPiece(const QString& aKey, const QString& aText) {
  if (aKey.isEmpty()) return;
  FHtmlPieces[aKey].append(aText);
}

// Starts from the defaults on each run, so a format read from another template does not linger. A
// key that is absent or empty in the template's file leaves its default in place.
void TVlxGeneratorBaseScriptHtml::ReadLinkFormats() {
  FLinkFormatTopic = kTemplateInfoDefaultLinkFormatTopic;
  FLinkFormatAnchor = kTemplateInfoDefaultLinkFormatAnchor;
  const QString infoFile = TemplatePath() + kTemplateInfoFileName;
  if (!QFileInfo::exists(infoFile)) return;
  const auto ini = OpenTemplateInfoFile(infoFile);
  const QString topic = ini->ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyLinkFormatTopic, QString());
  const QString anchor = ini->ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyLinkFormatAnchor, QString());
  if (!topic.isEmpty()) FLinkFormatTopic = topic;
  if (!anchor.isEmpty()) FLinkFormatAnchor = anchor;
}

void TVlxGeneratorBaseScriptHtml::ReadTemplateHtmlTags() {
  FTemplateHtmlTags = std::make_unique<services::TVlxCliServiceTemplateHtmlTagList>();
  try {
    if (!TemplatePath().isEmpty()) FTemplateHtmlTags->LoadFromFolder(TemplatePath());
  } catch (const std::exception& e) {
    // Unreadable tags: the built-in snippets serve.
    LogException(e);
    // Loading may have stopped halfway, and a partly filled list must not be used.
    FTemplateHtmlTags->Clear();
  }
}

// Gives an empty string for kinds other than vtkMovie, and also before ReadTemplateHtmlTags has
// made the list.
QString TVlxGeneratorBaseScriptHtml::GetTemplateHtmlTagContent(int aTagKind, const QString& anExtension) const {
  if (!FTemplateHtmlTags || aTagKind != static_cast<int>(services::TVlxCliServiceTemplateHtmlTagKind::vtkMovie))
    return QString();
  return FTemplateHtmlTags->GetTagContentFor(services::TVlxCliServiceTemplateHtmlTagKind::vtkMovie, anExtension);
}

namespace {

// A page's body as HTML; a writer that fails is the editor helper's content error.
QString BodyHtml(editing::TVlxDocumentPipeline& aPipeline, const editing::TVlxHtmlBodyExport& anExport) {
  try {
    return QString::fromUtf8(aPipeline.Write(QStringLiteral("html"), anExport.HtmlOptions()));
  } catch (const model::EZediVeruError&) {
    throw editing::EVlxEditorContentError(QStringLiteral("The content could not be written as HTML"));
  }
}

}  // namespace

// Fills FHtmlPieces before the scripts run. Problems with the default topic only give warnings;
// false comes from the base class alone.
bool TVlxGeneratorBaseScriptHtml::DoBeforeCompile() {
  if (!TVlxGeneratorBaseScript::DoBeforeCompile()) return false;
  // Both maps are cleared together because the texts are keyed by the addresses of the pieces'
  // characters.
  FHtmlPieces.clear();
  FPieceTexts.clear();
  const QString defaultTopic = Scope().Projects().GetProjectDefaultTopic();
  if (defaultTopic.isEmpty())
    Log(VlxTranslate("No default topic setup for this project: this could cause problems with the generated "
                     "documentation."),
        TVlxGeneratorLogType::ltWarning);
  else if (Scope().Topics().GetTopicKind(defaultTopic) != 0)
    Log(VlxTranslate("Default topic is not a normal topic: this could cause problems with the generated "
                     "documentation."),
        TVlxGeneratorLogType::ltWarning);
  ReadLinkFormats();
  ReadTemplateHtmlTags();
  editing::TVlxDocumentPipeline pipeline(Context().EditingContext(), Context().Editing.VlxEditorHelper);
  DoPrepareEditor(&pipeline.Document());
  // May be null. The export then goes on without progress and without applying conditional
  // sections.
  data::IVlxRunningGenerator* running = Session().RunningGenerator();
  // The writer's progress of each page; the other steps are too short to show.
  pipeline.OnProgress = [running](editing::TVlxPipelineStep aStep, int aStage, int aPercent) {
    if (running && aStep == editing::TVlxPipelineStep::psWrite) running->DoOnZvProgress(aStage, aPercent);
  };
  const editing::TVlxHtmlBodyExport exported = editing::TVlxHtmlBodyExport::For(running);
  Log(VlxTranslate("Preparing topics") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  bool replaced = true, first = true;
  // No value and an empty list differ here: with an empty list the conditionals are still applied,
  // with no tag set.
  const std::optional<QStringList> tags =
      running ? std::optional<QStringList>(editing::CurrentBuildTags(Scope())) : std::nullopt;
  const data::TVlxTopicsInfoArray topics = Scope().TopicsEx().GetTopicListGenerated(false, false);
  int done = 0;
  // One topic in its turn: a worker's result, or else through the pipeline here.
  using TWorkerResult = TVlxParallelTopicExport::TResult;
  // Serves both routes. Without a worker's result the topic is loaded, filtered, given its library
  // items and written by the shared pipeline; with one, those steps are skipped and only the
  // result is stored.
  const auto exportTopic = [&](const data::TVlxTopicsInfo& topic, const TWorkerResult* aWorker) {
    Log(VlxTranslate("Preparing") + u' ' + topic.Caption, TVlxGeneratorLogType::ltVolatile);
    GeneratorInfo().SetCurrentTopic(topic.Id);
    if (!aWorker) {
      if (!pipeline.LoadBody(topic.Id)) WarnDamagedBody(topic.Id);
      WarnBodyRepairs(topic.Id, pipeline.BodyWarnings());
      // A topic alone in the document bounds its own conditional sections.
      if (tags) pipeline.ApplyConditionals(*tags);
    }
    if (first) Log(VlxTranslate("Replacing library items"), TVlxGeneratorLogType::ltInfo);
    // The warning once, after the first topic that has an item left.
    if (!aWorker && !pipeline.ReplaceLibraryItems() && replaced) {
      // The flag is tested after ReplaceLibraryItems in the condition, so later topics still get
      // their items replaced once the warning has been given.
      replaced = false;
      Log(VlxTranslate("Some library items couldn't be replaced. Make sure associated files are available and "
                       "handled by Vellarix."),
          TVlxGeneratorLogType::ltWarning);
    }
    if (first) Log(VlxTranslate("Extracting HTML content") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
    first = false;
    // For a topic "T1" the key is "T1-C" and the separators carry the ids "T1-CS" and "T1-CE";
    // CutHtml drops the final letter to get the key back.
    const QString key = topic.Id + QStringLiteral("-C");
    if (aWorker && running)
      for (const auto& [stage, percent] : aWorker->Progress) running->DoOnZvProgress(stage, percent);
    if (aWorker && aWorker->Cut) {
      // Cut by the worker as SplitHtml cuts it here.
      FHtmlPieces.insert(key, aWorker->Piece);
      // The map's copy and the worker's piece share one buffer, so this address is the one a later
      // lookup sees. Empty pieces can share an address with each other and would collide as keys.
      if (aWorker->HasText && !aWorker->Piece.isEmpty())
        FPieceTexts.insert(aWorker->Piece.constData(), {aWorker->Piece, aWorker->Text});
    } else {
      const QString html = aWorker ? aWorker->Html : BodyHtml(pipeline, exported);
      // The piece is cut from the body: room for all of it at once, not a reallocation per token.
      QString piece;
      // The reserved string is moved into the map first, so the appends below grow it in place.
      // Inserting also discards an earlier piece under this key, which appending would otherwise
      // extend.
      piece.reserve(html.size());
      FHtmlPieces.insert(key, std::move(piece));
      // Each topic is exported between its two separators and cut like the whole export.
      SplitHtml(QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"") + key + QStringLiteral("S\"/>") + html +
                QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"") + key + QStringLiteral("E\"/>"));
    }
    Progress(VlxTranslate("Extracting HTML content"), ++done, int(topics.size()));
  };
  const int threads = topics.size() > 1 ? SiteExportThreadCount() : 1;
  std::optional<TVlxParallelTopicExport> parallel;
  if (threads > 1) {
    TVlxParallelTopicExport::TCalls calls;
    editing::TVlxEditorHelper* helper = Context().Editing.VlxEditorHelper;
    // Each worker gets a pipeline of its own, prepared by the same hook as the main one so that
    // its pages come out alike.
    calls.MakePipeline = [this, helper] {
      auto worker = std::make_unique<editing::TVlxDocumentPipeline>(std::nullopt, helper);
      DoPrepareEditor(&worker->Document());
      return worker;
    };
    calls.WriteHtml = [exported](editing::TVlxDocumentPipeline& aPipeline) { return BodyHtml(aPipeline, exported); };
    data::TVlxTopics& stored = Scope().Topics();
    // Only topics of kind 0 supply a body here; the others report false. Missing content is passed
    // on as an empty body.
    calls.ReadBody = [&topics, &stored](int anIndex, QString& aTopicId, QByteArray& aBody) {
      aTopicId = topics[std::size_t(anIndex)].Id;
      if (stored.GetTopicKind(aTopicId) != 0) return false;
      aBody = stored.GetTopicContent(aTopicId).value_or(QByteArray());
      return true;
    };
    calls.Use = [&](int anIndex, const TWorkerResult* aResult) { exportTopic(topics[std::size_t(anIndex)], aResult); };
    // When no cut is set, the workers deliver HTML and exportTopic cuts it through SplitHtml.
    if (CutsOnWorkers())
      calls.Cut = [this](const QString& aTopicId, const QString& aHtml, QString& aPiece) {
        return CutTopicPiece(aTopicId + QStringLiteral("-C"), aHtml, aPiece);
      };
    calls.TextOf = [](const QString& aPiece) { return HTMLToText(aPiece); };
    // The targets of links to the generated topics, read here for the workers.
    calls.LinkGenerator = editing::LinkGeneratorOf(editing::TVlxItemGenerator::Of(&Session()));
    if (const data::TVlxProjectScope* project = Session().FindProjectScope()) {
      calls.LinkTopics.reserve(qsizetype(topics.size()));
      for (const data::TVlxTopicsInfo& topic : topics)
        calls.LinkTopics.insert(topic.Id, editing::LinkTopicOf(*project, topic.Id));
    }
    parallel.emplace(pipeline, threads, std::move(calls));
    // Without usable workers the plain loop below exports the topics one after another.
    if (!parallel->Usable()) parallel.reset();
  }
  if (parallel) parallel->Run(int(topics.size()));
  else
    for (const data::TVlxTopicsInfo& topic : topics) exportTopic(topic, nullptr);
  // Still set only when there were no topics; the log then shows the same stages as in any other
  // run.
  if (first) {
    Log(VlxTranslate("Replacing library items"), TVlxGeneratorLogType::ltInfo);
    Log(VlxTranslate("Extracting HTML content") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  }
  // The sheet after the last page: each page only adds to it.
  QString css = QString::fromUtf8(pipeline.Write(QStringLiteral("css"), exported.CssOptions()));
  // DoProcessCss divides by this size, so it has to be set before that call. It is the size of the
  // first text style, or 10 when there is none.
  FDefaultFontSize = 10;
  if (pipeline.Document().Style() && pipeline.Document().Style()->TextStyles().Count() > 0)
    FDefaultFontSize = pipeline.Document().Style()->TextStyles()[0].Size();
  // The sheet is converted before it is stored, since AddHtmlPiece can only append.
  DoProcessCss(css);
  AddHtmlPiece(QStringLiteral("_Style"), css);
  return true;
}

namespace {
// Must stay equal to the class written into the separators by DoBeforeCompile and CutTopicPiece,
// or no piece would ever open.
const QString kHtmlSeparatorClass = QStringLiteral("_VlxHtmlSepar");
}  // namespace

// Decodes fully before encoding once, so a link that is already percent-encoded does not get its
// percent signs encoded again.
QString TVlxGeneratorBaseScriptHtml::ProcessHref(const QString& aHref) const {
  QString value = aHref;
  try {
    static const QRegularExpression apos(QStringLiteral("&apos;"), QRegularExpression::CaseInsensitiveOption);
    value.replace(apos, QStringLiteral("'"));
    value = HTMLDecode(value);
  } catch (const std::exception&) {
    // The value may be partly decoded by now, so the encoding starts again from the original.
    value = aHref;
  }
  return URLEncode(URLDecodeRepeated(value));
}

namespace {

// A piece's text without a paragraph cut in two at either end.
void TrimPiece(QString& aPiece) {
  // The separators can fall inside a paragraph and leave half of it on each side. For example,
  // "</p><p>Text</p><p>" becomes "<p>Text</p>". Just one tag is removed at each end, and a "<p"
  // with attributes is kept.
  if (aPiece.size() > 2 && aPiece.endsWith(QStringLiteral("<p>"))) aPiece.chop(3);
  if (aPiece.size() > 3 && aPiece.startsWith(QStringLiteral("</p>"))) aPiece.remove(0, 4);
}

}  // namespace

// Does nothing when no piece is open, so the extra call at the end of SplitHtml has no effect
// after CutHtml has closed its last piece.
void TVlxGeneratorBaseScriptHtml::CloseHtmlPiece() {
  if (FHtmlCurrentPiece.isEmpty()) return;
  TrimPiece(FHtmlPieces[FHtmlCurrentPiece]);
  FHtmlCurrentPiece.clear();
}

// An override calls this first and then changes the options, as they are replaced as a whole.
void TVlxGeneratorBaseScriptHtml::DoBeforeSplitHtml() { FCutEntities = THtmlTokenizerOptions{}; }

void TVlxGeneratorBaseScriptHtml::DoAfterSplitHtml() { FCutEntities = StandardCutEntities(); }

// Walks the tokens and reports to the sink: Open and Close frame a piece, Add passes one token
// with the current key. It changes no member itself, but it calls ProcessHref and ProcessImageTag,
// which also run on worker threads through CutTopicPiece, so overrides of those must not touch
// shared state.
template <class TSink>
void TVlxGeneratorBaseScriptHtml::CutHtml(const QString& aHtml, const THtmlTokenizerOptions& anOptions,
                                          TSink& aSink) const {
  QString current;
  const auto close = [&] {
    if (current.isEmpty()) return;
    aSink.Close(current);
    current.clear();
  };
  THtmlTokenizer tokenizer(aHtml, anOptions);
  THtmlToken token;
  while (tokenizer.Next(token)) {
    switch (token.Kind) {
      case THtmlTokenKind::htComment:
        aSink.Add(current, QStringLiteral("<!-- ") + token.Inner.toString() + QStringLiteral(" -->"));
        break;
      case THtmlTokenKind::htPhp:
        aSink.Add(current, QStringLiteral("<?php ") + token.Inner.toString() + QStringLiteral(" ?>"));
        break;
      case THtmlTokenKind::htStartTag:
        // A separator is consumed and never reaches a piece. It first closes the open piece, so a
        // start without an end before it also works. Then "T1-CS" opens "T1-C", while "T1-CE"
        // opens nothing.
        if (token.Name == u"br" && token.Attribute(u"class") == kHtmlSeparatorClass) {
          const QString id = token.Attribute(u"id");
          close();
          if (id.endsWith(u'S')) {
            current = id.left(id.size() - 1);
            aSink.Open(current);
          }
        } else if (token.Name == u"br") {
          aSink.Add(current, QStringLiteral("<") + token.Inner.trimmed().toString() + QStringLiteral("/>"));
        } else if (token.Name == u"a" && token.HasAttribute(u"href")) {
          // Anchors without a target do not come here; they keep their attributes and go through
          // the last branch.
          aSink.Add(current, ReplaceHrefValue(HtmlTagCode(token), ProcessHref(token.Attribute(u"href"))));
        } else if (token.Name == u"img") {
          aSink.Add(current, ProcessImageTag(HtmlTagCode(token)));
        } else aSink.Add(current, HtmlTagCode(token));
        break;
      case THtmlTokenKind::htEndTag:
        aSink.Add(current, token.Name == u"a" ? token.Raw.toString() : HtmlTagCode(token));
        break;
      // The test is for null and not for empty: a token whose decoded text is empty adds nothing,
      // instead of falling back to its raw form.
      default: aSink.Add(current, token.Text.isNull() ? token.Raw.toString() : token.Text); break;
    }
  }
  // A piece still open at the end of the input is closed, and so trimmed, as if its end separator
  // had been there.
  close();
}

void TVlxGeneratorBaseScriptHtml::SplitHtml(const QString& aHtml) {
  DoBeforeSplitHtml();
  // The destructor restores the entity options on each way out, including the return for empty
  // input and an exception from the cut.
  struct TAfter {
    TVlxGeneratorBaseScriptHtml* Generator;
    ~TAfter() { Generator->DoAfterSplitHtml(); }
  } after{this};
  if (aHtml.isEmpty()) return;
  // An earlier split that ended in an exception may have left a key here.
  FHtmlCurrentPiece.clear();
  // The generator's own pieces, through its AddHtmlPiece.
  struct TSink {
    TVlxGeneratorBaseScriptHtml& Generator;
    void Open(const QString& aKey) { Generator.FHtmlCurrentPiece = aKey; }
    void Add(const QString& aKey, const QString& aText) { Generator.AddHtmlPiece(aKey, aText); }
    void Close(const QString&) { Generator.CloseHtmlPiece(); }
  } sink{*this};
  CutHtml(aHtml, FCutEntities, sink);
  CloseHtmlPiece();
}

// Works on the caller's string instead of the generator's maps, which lets workers run it. It
// bypasses AddHtmlPiece and DoBeforeSplitHtml, so a class that changes either would get a
// different piece here than from SplitHtml.
bool TVlxGeneratorBaseScriptHtml::CutTopicPiece(const QString& aKey, const QString& aHtml, QString& aPiece) const {
  // One piece, as SplitHtml cuts the topic's separators and HTML with this class's hooks.
  struct TSink {
    const QString& Key;
    QString& Piece;
    // Set when the topic's own HTML opens a piece under another key. One string cannot hold that
    // result, so the method returns false.
    bool Other = false;
    void Open(const QString& aKey) { Other = Other || aKey != Key; }
    void Add(const QString& aKey, const QString& aText) {
      if (aKey.isEmpty()) return;
      if (aKey != Key) Other = true;
      else Piece.append(aText);
    }
    void Close(const QString& aKey) {
      if (aKey == Key) TrimPiece(Piece);
    }
  } sink{aKey, aPiece};
  aPiece.clear();
  aPiece.reserve(aHtml.size());
  CutHtml(QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"") + aKey + QStringLiteral("S\"/>") + aHtml +
              QStringLiteral("<br class=\"_VlxHtmlSepar\" id=\"") + aKey + QStringLiteral("E\"/>"),
          THtmlTokenizerOptions{}, sink);
  return !sink.Other;
}

bool TVlxGeneratorBaseScriptHtml::DoAfterCompile() {
  // Scripts are finished with the pieces by now; nothing in the base step may ask for them.
  FHtmlPieces.clear();
  FPieceTexts.clear();
  return TVlxGeneratorBaseScript::DoAfterCompile();
}

// Runs only when FontSizeAsPercent is set and true. Sizes become relative to the default size:
// with 10 as the base, "font-size: 12pt;" becomes "font-size: 120%;".
void TVlxGeneratorBaseScriptHtml::DoProcessCss(QString& aCss) {
  const QVariant asPercent = GeneratorInfo().GetCustomSettingValue(QStringLiteral("FontSizeAsPercent"));
  if (!asPercent.isValid() || !asPercent.toBool()) return;
  Log(VlxTranslate("Converting font sizes to percent") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  const QVariant normal = GeneratorInfo().GetCustomSettingValue(QStringLiteral("NormalStyleExport"));
  const bool keepFirst = normal.isValid() && normal.toBool();
  // Guards the division below against a style whose size is zero or negative.
  const int base = FDefaultFontSize > 0 ? FDefaultFontSize : 10;
  // Only font sizes: margins and other point values stay in points.
  static const QRegularExpression sizes(QStringLiteral("(font-size:\\s*)(\\d+)(\\s*)pt(?=;)"),
                                        QRegularExpression::CaseInsensitiveOption);
  QString result;
  qsizetype last = 0;
  bool first = true;
  // The text between matches is copied unchanged. A fractional size such as "10.5pt", or one with
  // no semicolon after it, does not match and so stays in points.
  for (auto it = sizes.globalMatch(aCss); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    result += QStringView(aCss).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    // With NormalStyleExport the first size in the sheet stays absolute. A size with a space
    // before its unit, as in "12 pt", is also left alone.
    const bool keep = (first && keepFirst) || !m.captured(3).isEmpty();
    first = false;
    bool ok = false;
    const int value = m.captured(2).toInt(&ok);
    // A number too large for an int fails to convert and is kept as written.
    if (keep || !ok) {
      result += m.captured(0);
      continue;
    }
    // With a base of 8, a size of 9 gives 112.5, which is written as 112%.
    const long percent = std::lrint(double(value) / base * 100.0);  // halves to the even neighbour
    result += m.captured(1) + QString::number(percent) + u'%';
  }
  // Adds what follows the last match, or the whole sheet when nothing matched.
  result += QStringView(aCss).mid(last);
  aCss = result;
}

// Compares the output name without its last extension, so "guide.v2.html" is looked up as
// "guide.v2". A clash is only reported and the run goes on.
bool TVlxGeneratorHtml::DoBeforeCompile() {
  const QString base = QFileInfo(FileName()).completeBaseName();
  if (!Scope().TopicsEx().FindTopicWithHelpId(base).isEmpty())
    Log(VlxTranslate("The output file name is the same as one of the topics' help id: this could cause problems."),
        TVlxGeneratorLogType::ltWarning);
  return TVlxGeneratorBaseScriptHtml::DoBeforeCompile();
}

}  // namespace vlx::generation
