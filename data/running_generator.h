// The one view of the generator whose build runs, for the code below the generation layer: the
// data client, the editor helper and the program's document items ask it that a generation runs,
// of which kind, with which settings, where its pictures go, how links are formed, which topic is
// being rendered, and they add to the run's file lists and log. The generation layer implements it
// and sets it on the run's data session for the time of a compile; tests set a fake. Main thread only.
#pragma once

#include <QString>
#include <QVariant>
#include <exception>

namespace vlx::data {

// The type of one generation log line.
enum class TVlxGeneratorLogType { ltText = 0, ltDebug = 1, ltInfo = 2, ltWarning = 3, ltError = 4, ltVolatile = 5 };

// The build kinds of the generator classes (lower case).
namespace generator_kind {
inline constexpr const char16_t* Chm = u"chm";
inline constexpr const char16_t* Html = u"html";
inline constexpr const char16_t* Word = u"word";
inline constexpr const char16_t* Pdf = u"pdf";
inline constexpr const char16_t* EPub = u"epub";
inline constexpr const char16_t* Mobi = u"mobi";
inline constexpr const char16_t* QtHelp = u"qthelp";
inline constexpr const char16_t* Code = u"code";
}  // namespace generator_kind

class IVlxRunningGenerator {
 public:
  virtual ~IVlxRunningGenerator() = default;

  // The build kind of the generator's class, one of generator_kind.
  virtual QString Kind() const = 0;

  // Class tests, by kind unless a class answers for itself. Script generators run template scripts
  // (code and the HTML family); the HTML script generators export the topics to HTML pieces first
  // (html, chm, qthelp, epub, mobi); report generators build one paginated document (word, pdf).
  // The ePub test holds for its Kindle subclass too.
  bool IsKind(const char16_t* aKind) const { return Kind().compare(QStringView(aKind), Qt::CaseInsensitive) == 0; }
  virtual bool IsHtmlScriptGenerator() const {
    return IsKind(generator_kind::Html) || IsKind(generator_kind::Chm) || IsKind(generator_kind::QtHelp) ||
           IsEpubGenerator();
  }
  virtual bool IsScriptGenerator() const { return IsHtmlScriptGenerator() || IsKind(generator_kind::Code); }
  virtual bool IsReportGenerator() const { return IsKind(generator_kind::Word) || IsKind(generator_kind::Pdf); }
  virtual bool IsChmGenerator() const { return IsKind(generator_kind::Chm); }
  virtual bool IsWordGenerator() const { return IsKind(generator_kind::Word); }
  virtual bool IsEpubGenerator() const { return IsKind(generator_kind::EPub) || IsKind(generator_kind::Mobi); }

  // A template variable's value for the current build, typed by the variable's kind (text,
  // integer, Boolean); an invalid value when the template has no such variable.
  virtual QVariant GetCustomSettingValue(const QString& aName) const = 0;
  // True when the setting holds the Boolean true (a Boolean, or a text or number that reads as one).
  bool CustomSettingIsTrue(const QString& aName) const;
  // True when the setting holds the Boolean false; an unassigned setting is neither.
  bool CustomSettingIsFalse(const QString& aName) const;

  // The output folder with a trailing delimiter.
  virtual QString GetOutputPath() const = 0;
  // Where an HTML export's pictures and library files go, with a trailing delimiter: the output
  // folder, the ePub generators' "OEBPS" folder inside it. Empty for the other generators.
  virtual QString GetHtmlExportPath() const = 0;
  // The HTML script generators' link patterns with the placeholders "%topicid%", "%helpid%" and
  // "%anchorname%"; empty for the other generators.
  virtual QString GetLinkFormatTopic() const = 0;
  virtual QString GetLinkFormatAnchor() const = 0;
  // The HTML piece stored under a topic part key (topic id + "-C", "_Style"); empty when absent or
  // when the generator is no HTML script generator.
  virtual QString GetHtmlPieceFromTopicPart(const QString& aKey) const = 0;
  // The plain text (generation's HTMLToText) of aHtml when the generator made it beforehand: a
  // piece GetHtmlPieceFromTopicPart handed out, itself and not an equal copy. Each is handed out
  // once; false for any other text.
  virtual bool TakeHtmlPieceText(const QString& aHtml, QString& aText) {
    (void)aHtml;
    (void)aText;
    return false;
  }

  // The generator information's current topic: the topic being rendered. Setting it also makes
  // that topic the current topic of the topics business object.
  virtual QString CurrentTopic() const = 0;
  virtual void SetCurrentTopic(const QString& aTopicId) = 0;

  // Appends a full path to the run's generated-files list, and a path relative to the output
  // folder to its assets list.
  virtual void AddGeneratedFile(const QString& aFullPath) = 0;
  virtual void AddAssetFile(const QString& aRelativePath) = 0;

  // A line in the generation log (the counters of information, warning and error lines follow).
  virtual void Log(const QString& aLogLines, TVlxGeneratorLogType aLogType) = 0;
  // An error line "An exception occurred: [ <class>: <message> ]". Never raises.
  virtual void LogExceptionLine(const std::exception& E) = 0;
  // The progress of a long document operation (stage 0 starting, 1 running, 2 ending; percent).
  virtual void DoOnZvProgress(int aStage, int aPercentDone) = 0;

  // A report generator's page counters: the zero-based page being laid out or drawn, and the
  // page count; 0 for the other generators.
  virtual int CurrentPageNumber() const = 0;
  virtual int TotalPageNumber() const = 0;

  // The template's HTML snippet of a tag kind (0 movie) for a content extension; a null string
  // when the template has none, so the caller takes its built-in snippet.
  virtual QString GetTemplateHtmlTagContent(int aTagKind, const QString& anExtension) const {
    (void)aTagKind;
    (void)anExtension;
    return QString();
  }
};

}  // namespace vlx::data
