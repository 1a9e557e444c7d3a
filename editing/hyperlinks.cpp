/*
 * Turns the comma-delimited text that a link stores into a record and back, and works out from
 * that record the target and extra attributes an output writes. Both ways to a target, one asking
 * the opened project and one using facts gathered beforehand, run through ReadTargetExtra, which
 * asks a TLinkReader for whatever the text does not hold. A false result there means the reader
 * could not answer, not that the link is empty. Inserting links at the caret and replacing topic
 * ids in documents go through the same parse and write functions, so the stored form is defined in
 * one place.
 */
#include "editing/hyperlinks.h"

#include <QRegularExpression>
#include <QUrl>

#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/model/zvdata.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/caret_insert_p.h"
#include "editing/delimited_list.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "services/debug_logging_service.h"
#include "services/zediveru.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

QString Tr(const char* aText) { return VlxTranslate(aText); }

const QRegularExpression& EmailPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^mailto:[a-zA-Z0-9._%-]+@[a-zA-Z0-9_\.-]+\.[a-zA-Z]{2,6}$)"));
  return re;
}

// The anchor's own name: the Word and RTF writers turn it into a bookmark through their per-save
// map, the same for the link as for the anchor.
QString TopicBookmark(const QString& aHelpId) { return QStringLiteral("#_topic_") + aHelpId; }

// Placeholders are found in any letter case, and a format may leave some of them out:
// "%HelpId%.htm" with the help id "intro" gives "intro.htm".
QString FillLinkFormat(QString aFormat, const QString& aTopicId, const QString& aHelpId, const QString& anAnchor) {
  aFormat.replace(QStringLiteral("%topicid%"), aTopicId, Qt::CaseInsensitive);
  aFormat.replace(QStringLiteral("%helpid%"), aHelpId, Qt::CaseInsensitive);
  aFormat.replace(QStringLiteral("%anchorname%"), anAnchor, Qt::CaseInsensitive);
  return aFormat;
}

// A JavaScript string literal's content: quotes, backslashes, angle brackets, ampersands and
// control characters as escapes.
QString JsStringContent(const QString& aText) {
  QString out;
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'\'' || u == u'"' || u == u'<' || u == u'>' || u == u'&' || u < 0x20 || u == 0x2028 ||
        u == 0x2029)
      out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

// A topic that stands for a web address: no output has a page for it, links lead to the address.
bool IsWebAddressTopic(const data::TVlxProjectScope& aProject, const QString& aTopicId) {
  return aProject.Topics().GetTopicKind(aTopicId) == 2;
}

// A topic that the running build leaves out (never generated, or left out by its tags or status)
// has no page or bookmark: a link to it keeps its text only.
bool IsGeneratedTopic(const data::TVlxProjectScope& aProject, const QString& aTopicId) {
  return aProject.TopicsEx().GetTopicIsGenerated(aTopicId, false, true);
}

// Gives an empty id for a word it does not know. The default, first, last and parent topics are
// returned without asking whether the build generates them; ReadTargetExtra checks that
// afterwards.
QString NavigationTopic(const data::TVlxProjectScope& aProject, const TVlxHyperlinkInfo& anInfo) {
  const QString& where = anInfo.Param1;
  const bool sibling = anInfo.Param2 == u"sibling";
  data::TVlxTopics& topics = aProject.Topics();
  if (where == u"default") {
    // A project that names no default topic falls back to its first topic.
    QString id = aProject.Projects().GetProjectDefaultTopic();
    return id.isEmpty() ? topics.GetTopicFirst() : id;
  }
  if (where == u"first") return topics.GetTopicFirst();
  if (where == u"last") return topics.GetTopicLast();
  // The remaining words are relative to the topic being generated, so the generator is asked only
  // from here on.
  const QString current = TVlxItemGenerator::Of(&aProject.Session()).CurrentTopic();
  if (where == u"parent") return topics.GetTopicParent(current);
  data::TVlxTopicsEx& topicsEx = aProject.TopicsEx();
  if (where == u"previous")
    return sibling ? topicsEx.GetTopicPreviousSibblingGenerated(current, false)
                   : topicsEx.GetTopicPreviousGenerated(current, false);
  if (where == u"next")
    return sibling ? topicsEx.GetTopicNextSibblingGenerated(current, false)
                   : topicsEx.GetTopicNextGenerated(current, false);
  return {};
}

// The link variant of the text style at the caret, so that a link keeps the font and size of the
// text it joins: the same style with the jump flag (an equal existing one, else a new copy).
std::int32_t LinkTextStyle(TCustomZediVeru& anEditor, TZVStyle& aStyle) {
  std::int32_t base = anEditor.CurTextStyleNo();
  // The caret's style number can lie outside the list, for example when it is negative; style 0 is
  // then the base.
  if (base < 0 || base >= aStyle.TextStyles().Count()) base = 0;
  // The jump flag is set on a separate copy, because changing the base style itself would turn all
  // text that uses it into links.
  TFontInfo link(nullptr);
  link.Assign(aStyle.TextStyles()[base]);
  link.SetJump(true);
  return aStyle.TextStyles().FindSuchStyleEx(base, link, TZVFontInfoProperties::Full());
}

// Shared body of the two public insert functions; aTitle serves only as the heading of a logged
// exception.
void InsertLink(TCustomZediVeru* anEditor, const QString& aText, const TVlxHyperlinkInfo& aLink,
                const QString& aTitle) {
  if (!anEditor || !anEditor->IsEditor() || !anEditor->Style()) return;
  try {
    InsertTextAtCaret(*anEditor, aText, LinkTextStyle(*anEditor, *anEditor->Style()), SetHyperlinkInfoToString(aLink));
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(e, aTitle);
    // Rethrown without naming the exception, so that the caller catches the original type, whether
    // or not a log service was found.
    throw;
  }
}

}  // namespace

void InsertHyperLinkToTopicId(TCustomZediVeru* anEditor, const QString& aText, const QString& aLinkedTopicId) {
  // The topic id goes into Param1 and the rest stays empty, so the id "abc" is stored as
  // "topiclink,abc,,". Both texts of the title are filled in by one arg call, so a "%2" inside
  // aText is not taken for a placeholder.
  InsertLink(anEditor, aText, {TVlxHyperlinkKind::vlkTopic, aLinkedTopicId, {}, {}},
             QStringLiteral("TVlxEditor.InsertHyperLinkToTopicId(OBJECT, \"%1\", \"%2\")").arg(aText, aLinkedTopicId));
}

void InsertHyperLinkToUrl(TCustomZediVeru* anEditor, const QString& aText, const QString& anUrl) {
  InsertLink(anEditor, aText, {TVlxHyperlinkKind::vlkInternetMail, anUrl, {}, {}},
             QStringLiteral("TVlxEditor.InsertHyperLinkToUrl(OBJECT, \"%1\", \"%2\")").arg(aText, anUrl));
}

QString StoredHyperlinkString(const TCustomZVItemInfo& anItem) {
  // A table-of-contents number's tag is its topic link itself once its page is known.
  if (dynamic_cast<const TVlxZVTocNumberItem*>(&anItem) && anItem.Tag.startsWith(QStringLiteral("topiclink,")))
    return anItem.Tag;
  // The tag of a program item holds more than the link, so the item takes the link part out
  // itself. For other items the whole tag is the link text.
  if (const auto* own = dynamic_cast<const TVlxZVItemBase*>(&anItem)) return own->GetTargetAsString();
  return anItem.Tag;
}

QString HyperlinkKeyword(TVlxHyperlinkKind aKind) {
  switch (aKind) {
    case TVlxHyperlinkKind::vlkTopic: return QStringLiteral("topiclink");
    case TVlxHyperlinkKind::vlkNavigation: return QStringLiteral("navigation");
    case TVlxHyperlinkKind::vlkInternetMail: return QStringLiteral("urltopic");
    case TVlxHyperlinkKind::vlkFile: return QStringLiteral("filelink");
  }
  // Reached only by a value outside the enum; SetHyperlinkInfoToString then writes no keyword.
  return {};
}

bool GetHyperlinkInfoFromString(const QString& aString, TVlxHyperlinkInfo& anInfo) {
  // Cleared first, so that nothing from an earlier use of the record survives a short text or an
  // unknown keyword.
  anInfo = TVlxHyperlinkInfo{};
  const QStringList elements = ReadStrictDelimitedList(aString, u',');
  if (elements.isEmpty()) return true;
  const QString keyword = elements[0].toLower();
  bool known = false;
  // The keywords come from the function that also writes them, so reading and writing agree. A new
  // kind must be added to this list as well, or its links are read as unknown.
  for (TVlxHyperlinkKind kind : {TVlxHyperlinkKind::vlkTopic, TVlxHyperlinkKind::vlkNavigation,
                                 TVlxHyperlinkKind::vlkInternetMail, TVlxHyperlinkKind::vlkFile})
    if (keyword == HyperlinkKeyword(kind)) {
      anInfo.Kind = kind;
      known = true;
    }
  if (!known) return false;
  // Missing elements leave their parameter empty and elements after the fourth are ignored:
  // "TopicLink,t1,a" gives a topic link with "t1", "a" and an empty Param3.
  if (elements.size() > 1) anInfo.Param1 = elements[1];
  if (elements.size() > 2) anInfo.Param2 = elements[2];
  if (elements.size() > 3) anInfo.Param3 = elements[3];
  return true;
}

QString SetHyperlinkInfoToString(const TVlxHyperlinkInfo& anInfo) {
  QStringList elements;
  const QString keyword = HyperlinkKeyword(anInfo.Kind);
  if (!keyword.isEmpty()) elements << keyword;
  // Empty parameters are written too, because the reader tells them apart by position alone.
  elements << anInfo.Param1 << anInfo.Param2 << anInfo.Param3;
  return WriteStrictDelimitedList(elements, u',');
}

bool IsEmailLink(const QString& aTarget) { return EmailPattern().match(aTarget).hasMatch(); }

// Gathers the text before the first colon in lower case and compares it with the refused schemes.
// An empty target passes.
bool IsSafeLinkTarget(const QString& aTarget) {
  QString scheme;
  for (QChar c : aTarget) {
    if (c == u':') break;
    // Browsers drop tabs and line breaks inside an address, so blanks and control characters are
    // skipped: " Java<tab>Script:x" is compared as "javascript".
    if (c.unicode() <= 0x20) continue;
    // One of these characters before any colon means that the text has no scheme, so a relative
    // path such as "a/b:c" is accepted.
    if (c == u'/' || c == u'?' || c == u'#') return true;
    scheme += c.toLower();
  }
  return scheme != u"javascript" && scheme != u"data" && scheme != u"vbscript";
}

QString GetHyperlinkDetailedTextFromString(const data::TVlxProjectScope* aProject, const QString& aString) {
  TVlxHyperlinkInfo info;
  if (!GetHyperlinkInfoFromString(aString, info)) return {};
  QString result;
  switch (info.Kind) {
    case TVlxHyperlinkKind::vlkTopic:
      result = QStringLiteral("%1: %2").arg(
          Tr("Topic"), aProject ? aProject->Topics().GetTopicCaption(info.Param1) : QString());
      if (!info.Param2.isEmpty()) result += QStringLiteral(" - %1: %2").arg(Tr("Anchor"), info.Param2);
      break;
    case TVlxHyperlinkKind::vlkNavigation: {
      result = Tr("Navigation") + QStringLiteral(": ");
      static const std::pair<const char16_t*, const char*> kTargets[] = {
          {u"default", "Default topic"}, {u"first", "First topic"},       {u"last", "Last topic"},
          {u"parent", "Parent topic"},   {u"previous", "Previous topic"}, {u"next", "Next topic"}};
      // A word that is not in the table adds nothing, which leaves the bare "Navigation: " label.
      for (const auto& [name, text] : kTargets)
        if (info.Param1 == QStringView(name)) result += Tr(text);
      if (info.Param2 == u"sibling") result += QStringLiteral(" (%1)").arg(Tr("Sibling"));
      break;
    }
    case TVlxHyperlinkKind::vlkInternetMail:
      if (IsEmailLink(info.Param1)) {
        // Cuts off the seven characters of "mailto:", which the pattern has just confirmed.
        result = QStringLiteral("%1: %2").arg(Tr("E-Mail"), info.Param1.mid(7));
        if (!info.Param2.trimmed().isEmpty()) result += QStringLiteral(" - %1: %2").arg(Tr("Subject"), info.Param2);
      } else {
        result = QStringLiteral("%1: %2").arg(Tr("Internet"), info.Param1);
        if (info.Param2.toLower() == u"blank") result += QStringLiteral(" (%1)").arg(Tr("New Window"));
      }
      break;
    case TVlxHyperlinkKind::vlkFile:
      result = QStringLiteral("%1: %2").arg(Tr("File"), info.Param1);
      if (info.Param2.toLower() == u"relative") result += QStringLiteral(" (%1)").arg(Tr("Relative"));
      break;
  }
  return result;
}

namespace {

// What a link's target reads beyond its string: the linked topic, the navigation's topic, the log.
// A reader that cannot answer makes the target unknown (false).
class TLinkReader {
 public:
  virtual ~TLinkReader() = default;
  virtual const TVlxLinkGenerator& Generator() const = 0;
  // The topic's facts, read in their order: a later field only when the earlier ones lead to it.
  virtual bool Topic(const QString& aTopicId, TVlxLinkTopic& aTopic) = 0;
  // An empty aTopicId with a true result means that the navigation leads nowhere; false means that
  // this reader cannot tell.
  virtual bool NavigationTopic(const TVlxHyperlinkInfo& anInfo, QString& aTopicId) = 0;
  // A false result stops the whole reading of the link, so that the warning is not lost when the
  // reader has no log to write to.
  virtual bool LogRiskyChmLink(const QString& aTarget) = 0;
};

// The target and extras of a topic (Param2: its anchor) as the generator links it.
void TopicTarget(const TVlxLinkGenerator& aGen, const TVlxLinkTopic& aTopic, const QString& aTopicId,
                 const QString& anAnchor, QString& aTarget) {
  // A web address topic leads to its address in each kind of output. Script HTML fills one of its
  // two formats, chosen by whether there is an anchor. Other outputs get a bookmark inside the
  // document: the anchor "a1" gives "#a1", and the help id "intro" without an anchor gives
  // "#_topic_intro".
  if (aTopic.WebAddress) aTarget = aTopic.UrlLink;
  else if (aGen.ScriptHtml)
    aTarget = FillLinkFormat(anAnchor.isEmpty() ? aGen.LinkFormatTopic : aGen.LinkFormatAnchor, aTopicId, aTopic.HelpId,
                             anAnchor);
  else if (!anAnchor.isEmpty()) aTarget = u'#' + anAnchor;
  else aTarget = TopicBookmark(aTopic.HelpId);
}

// Three outcomes must be kept apart. True with the outputs untouched means that the link gives
// nothing, true with an empty target means that the link must keep its text only, and false means
// that the reader lacks an answer. On false aTarget may already have been overwritten, so callers
// must not use it.
bool ReadTargetExtra(TLinkReader& aReader, const QString& aString, QString& aTarget, QString& anExtras) {
  TVlxHyperlinkInfo info;
  if (!GetHyperlinkInfoFromString(aString, info)) return true;
  const TVlxLinkGenerator& gen = aReader.Generator();
  switch (info.Kind) {
    case TVlxHyperlinkKind::vlkTopic: {
      TVlxLinkTopic topic;
      if (!aReader.Topic(info.Param1, topic)) return false;
      // Without a help id there is nothing to link to, and the caller's target stays as it was. A
      // topic that is merely not generated clears the target instead.
      if (topic.HelpId.isEmpty()) return true;
      if (!topic.Generated) {
        aTarget.clear();
        return true;
      }
      TopicTarget(gen, topic, info.Param1, info.Param2, aTarget);
      break;
    }
    case TVlxHyperlinkKind::vlkNavigation: {
      QString id;
      if (!aReader.NavigationTopic(info, id)) return false;
      // The root is treated like no topic at all, so the outputs stay unchanged.
      if (id.isEmpty() || id == QStringView(data::RootTopicId)) return true;
      TVlxLinkTopic topic;
      if (!aReader.Topic(id, topic)) return false;
      if (topic.HelpId.isEmpty()) return true;
      if (!topic.Generated) {
        aTarget.clear();
        return true;
      }
      // A navigation link has no anchor and names no topic id.
      TopicTarget(gen, topic, QString(), QString(), aTarget);
      break;
    }
    case TVlxHyperlinkKind::vlkInternetMail: {
      aTarget = info.Param1;
      // In a CHM build, a target that starts with two backslashes and contains "..", such as
      // "\\srv\a\..\b", is logged before it is used.
      if (gen.Chm && aTarget.size() >= 3 && aTarget.startsWith(QStringLiteral("\\\\")) &&
          aTarget.contains(QStringLiteral("..")) && !aReader.LogRiskyChmLink(aTarget))
        return false;
      if (IsEmailLink(aTarget) && !info.Param2.isEmpty())
        aTarget =
            QStringLiteral("%1?%2=%3").arg(aTarget, QStringLiteral("subject"), formats::HtmlEscapeAttrW(info.Param2));
      else if (info.Param2 == u"blank")
        anExtras = QStringLiteral("%1=\"_%2\"").arg(QStringLiteral("target"), QStringLiteral("blank"));
      break;
    }
    case TVlxHyperlinkKind::vlkFile: {
      aTarget = info.Param1;
      QString path = info.Param1;
      path.replace(u'\\', u'/');
      if (info.Param2 != u"relative") {
        aTarget = QStringLiteral("file:///") + path;
      } else if (gen.Chm) {
        aTarget.clear();
        // The path sits in a script literal inside an attribute. It is escaped for the script
        // first and for the attribute second, because the browser undoes the attribute's escapes
        // before it runs the script.
        anExtras = QStringLiteral("onclick=\"relativelnk('%1')\" style=\"cursor:pointer\"")
                       .arg(formats::HtmlEscapeAttrW(JsStringContent(path)));
      } else {
        aTarget = path;
      }
      break;
    }
  }
  // Applies to each kind that gets this far, so the address of a web address topic is tested just
  // like one stored in the link itself.
  if (!IsSafeLinkTarget(aTarget)) aTarget.clear();
  return true;
}

// The opened project and the running generator answer.
class TProjectLinkReader final : public TLinkReader {
 public:
  // The generator's values are copied once here, so a reader describes the generator as it was at
  // construction. A null project is allowed.
  explicit TProjectLinkReader(const data::TVlxProjectScope* aProject)
      : FProject(aProject), FGen(TVlxItemGenerator::Of(aProject ? &aProject->Session() : nullptr)) {
    FValues = LinkGeneratorOf(FGen);
  }
  const TVlxLinkGenerator& Generator() const override { return FValues; }
  bool Topic(const QString& aTopicId, TVlxLinkTopic& aTopic) override {
    // Topic links have no target without the project.
    if (!FProject) return true;
    aTopic.HelpId = FProject->Topics().GetTopicHelpId(aTopicId);
    // From here on the defaults of TVlxLinkTopic stand for whatever is not read, so a topic
    // without a help id also counts as not generated.
    if (aTopic.HelpId.isEmpty()) return true;
    aTopic.Generated = IsGeneratedTopic(*FProject, aTopicId);
    if (!aTopic.Generated) return true;
    aTopic.WebAddress = IsWebAddressTopic(*FProject, aTopicId);
    if (aTopic.WebAddress) aTopic.UrlLink = FProject->Topics().GetTopicUrlLink(aTopicId);
    return true;
  }
  bool NavigationTopic(const TVlxHyperlinkInfo& anInfo, QString& aTopicId) override {
    // The namespace is written out because the member function of the same name hides the free
    // one.
    if (FProject) aTopicId = editing::NavigationTopic(*FProject, anInfo);
    return true;
  }
  bool LogRiskyChmLink(const QString& aTarget) override {
    // The caption is that of the topic in which the link stands, so that the author can find it,
    // not that of the link's destination.
    const QString caption = FProject ? FProject->Topics().GetTopicCaption(FGen.CurrentTopic()) : QString();
    FGen.Log(
        QStringLiteral("A link contained in the topic \"%1\" might cause the Microsoft HTML Help Compiler to crash: %2")
            .arg(caption, aTarget),
        3);
    return true;
  }

 private:
  // Not owned, and null when no project is open.
  const data::TVlxProjectScope* FProject;
  TVlxItemGenerator FGen;
  TVlxLinkGenerator FValues;
};

// Facts read beforehand answer; a navigation link, a topic they do not hold and a log line are
// left to the project.
class TFactsLinkReader final : public TLinkReader {
 public:
  TFactsLinkReader(const TVlxLinkGenerator& aGen, const QHash<QString, TVlxLinkTopic>& aTopics)
      : FGen(aGen), FTopics(aTopics) {}
  const TVlxLinkGenerator& Generator() const override { return FGen; }
  bool Topic(const QString& aTopicId, TVlxLinkTopic& aTopic) override {
    const auto found = FTopics.constFind(aTopicId);
    // A topic missing from the map is an open question and gives false. An entry with an empty
    // help id is a complete answer: the link gives nothing.
    if (found == FTopics.cend()) return false;
    aTopic = found.value();
    return true;
  }
  bool NavigationTopic(const TVlxHyperlinkInfo&, QString&) override { return false; }
  bool LogRiskyChmLink(const QString&) override { return false; }

 private:
  // Both members are references, so the caller's generator values and map must outlive the reader.
  const TVlxLinkGenerator& FGen;
  const QHash<QString, TVlxLinkTopic>& FTopics;
};

}  // namespace

TVlxLinkGenerator LinkGeneratorOf(const TVlxItemGenerator& aGenerator) {
  TVlxLinkGenerator values;
  values.ScriptHtml = aGenerator.IsScriptHtml();
  values.Chm = aGenerator.IsChm();
  // The formats are read for script HTML only, because TopicTarget uses them nowhere else.
  if (values.ScriptHtml) {
    values.LinkFormatTopic = aGenerator.LinkFormatTopic();
    values.LinkFormatAnchor = aGenerator.LinkFormatAnchor();
  }
  return values;
}

TVlxLinkTopic LinkTopicOf(const data::TVlxProjectScope& aProject, const QString& aTopicId) {
  TVlxLinkTopic topic;
  // Goes through the method that also serves direct reading, so that facts gathered beforehand
  // equal those read live. Its result can be ignored, since the project reader returns true on
  // each path.
  TProjectLinkReader(&aProject).Topic(aTopicId, topic);
  return topic;
}

void GetHyperlinkTargetExtraFromString(const data::TVlxProjectScope* aProject, const QString& aString, QString& aTarget,
                                       QString& anExtras) {
  TProjectLinkReader reader(aProject);
  // The result is dropped because the project reader answers each question with true, so the
  // target cannot remain unknown.
  ReadTargetExtra(reader, aString, aTarget, anExtras);
}

// Decodes repeatedly because a target may be encoded more than once: "a%2520b" becomes "a%20b" and
// then "a b". Each decoded escape shortens the text, so the loop ends.
void DecodeLinkTarget(QString& aTarget) {
  for (QString decoded = QUrl::fromPercentEncoding(aTarget.toUtf8()); decoded != aTarget;
       decoded = QUrl::fromPercentEncoding(aTarget.toUtf8()))
    aTarget = decoded;
}

bool WriteLinkFromFacts(const TVlxLinkGenerator& aGenerator, const QHash<QString, TVlxLinkTopic>& aTopics,
                        TCustomZVData& aData, int anItemNo, QString& aTarget, QString& anExtras) {
  // An item number out of range counts as answered and leaves both outputs as they were.
  if (anItemNo < 0 || anItemNo >= aData.ItemCount()) return true;
  const TCustomZVItemInfo& item = *aData.GetItem(anItemNo);
  // The tag is the starting value and remains wherever the stored text gives no target of its own.
  aTarget = item.Tag;
  anExtras.clear();
  const QString stored = StoredHyperlinkString(item);
  if (stored.isEmpty()) return true;
  // On false the caller has to get the target from the project; what aTarget holds by then is not
  // a result.
  if (!HyperlinkTargetExtraFromFacts(aGenerator, aTopics, stored, aTarget, anExtras)) return false;
  DecodeLinkTarget(aTarget);
  return true;
}

bool HyperlinkTargetExtraFromFacts(const TVlxLinkGenerator& aGenerator, const QHash<QString, TVlxLinkTopic>& aTopics,
                                   const QString& aString, QString& aTarget, QString& anExtras) {
  TFactsLinkReader reader(aGenerator, aTopics);
  return ReadTargetExtra(reader, aString, aTarget, anExtras);
}

void ReplaceHyperlinksToTopicIds(TCustomZVData& aData, const QHash<QString, QString>& anOldIdsToNewIds) {
  auto walk = [&](TCustomZVData& aContainer, TCustomZVItemInfo& anItem, int) {
    // The style comes from the container that holds the item, not from aData, because the walk
    // also reaches items inside table cells.
    TZVStyle* style = aContainer.GetZVStyle();
    if (!style || !anItem.GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, *style)) return true;
    const QString stored = StoredHyperlinkString(anItem);
    if (stored.isEmpty()) return true;
    TVlxHyperlinkInfo info;
    if (!GetHyperlinkInfoFromString(stored, info) || info.Kind != TVlxHyperlinkKind::vlkTopic) return true;
    // Each link is looked up once and its new id is not looked up again, so a map that swaps two
    // ids works in a single pass.
    const auto it = anOldIdsToNewIds.constFind(info.Param1);
    if (it == anOldIdsToNewIds.constEnd()) return true;
    // Only the id changes; the anchor and the third parameter are written back as they were read.
    info.Param1 = it.value();
    const QString link = SetHyperlinkInfoToString(info);
    // A program item keeps its own part of the tag, and the link is put back between "#/" and
    // "\#". Assigning the link alone would lose that part.
    if (const auto* own = dynamic_cast<const TVlxZVItemBase*>(&anItem))
      anItem.Tag = own->GetTagAsString() + QStringLiteral("#/") + link + QStringLiteral("\\#");
    else anItem.Tag = link;
    return true;
  };
  if (auto service = data::FindService<services::IVlxCliServiceZediVeru>()) {
    service->IterateZVItems_Backward(&aData, walk, 0);
  } else {
    // Without a registered service a local one makes the same walk, so the ids are replaced either
    // way.
    services::TVlxCliServiceZediVeru local;
    local.IterateZVItems_Backward(&aData, walk, 0);
  }
}

void ReplaceHyperlinksToTopicIds(TCustomZediVeru* aControl, const QHash<QString, QString>& anOldIdsToNewIds) {
  if (!aControl) return;
  aControl->Format();
  ReplaceHyperlinksToTopicIds(aControl->RVData(), anOldIdsToNewIds);
}

}  // namespace vlx::editing
