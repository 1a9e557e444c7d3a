// Hyperlink strings: the one short text every link of the program's documents stores as its
// target (a topic with an optional anchor, a navigation target, an Internet or e-mail address, a
// file). Stored as a comma-delimited strict list of four elements: keyword, Param1, Param2, Param3
// ("topiclink,<topic id>,<anchor>," ...). Parsing never fails; the editor helper's operations on
// documents (rewriting topic ids, inserting links) are here too.
#pragma once

#include <QHash>
#include <QString>

namespace vlx::data {
class TVlxProjectScope;
}
namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model

namespace vlx::editing {

class TCustomZediVeru;
class TVlxItemGenerator;

enum class TVlxHyperlinkKind { vlkTopic = 0, vlkNavigation = 1, vlkInternetMail = 2, vlkFile = 3 };

struct TVlxHyperlinkInfo {
  TVlxHyperlinkKind Kind = TVlxHyperlinkKind::vlkInternetMail;
  QString Param1;
  QString Param2;
  QString Param3;
  bool operator==(const TVlxHyperlinkInfo&) const = default;
};

// The stored string of a link item: the target part of a program item's tag, else the tag.
QString StoredHyperlinkString(const vlx::model::TCustomZVItemInfo& anItem);
// The keyword of a kind ("topiclink", "navigation", "urltopic", "filelink").
QString HyperlinkKeyword(TVlxHyperlinkKind aKind);

// Parses into a cleared record: no element gives an Internet link with empty parameters; the first
// element chooses the kind (any letter case), the next three fill the parameters. False for an
// unknown keyword (the record is then a cleared Internet link and callers treat it as no link).
bool GetHyperlinkInfoFromString(const QString& aString, TVlxHyperlinkInfo& anInfo);
// The four elements, each quoted when it holds a comma or a double quote.
QString SetHyperlinkInfoToString(const TVlxHyperlinkInfo& anInfo);
// One line for the user ("Topic: <caption> - Anchor: x", "E-Mail: a@b.c - Subject: s", ...),
// translated with the user interface; empty for an unknown keyword. A topic's caption comes from the
// opened project (empty without one: aProject nullptr).
QString GetHyperlinkDetailedTextFromString(const vlx::data::TVlxProjectScope* aProject, const QString& aString);
// The output target and extra attributes of a link while a generator runs, by the generator's kind;
// aTarget and anExtras are left unchanged where the kind gives nothing. Extras are whole attributes
// whose values are escaped; a "javascript:" or "data:" target is dropped (aTarget empty). Topic and
// navigation links reach the opened project; without one (aProject nullptr) they give nothing.
void GetHyperlinkTargetExtraFromString(const vlx::data::TVlxProjectScope* aProject, const QString& aString,
                                       QString& aTarget, QString& anExtras);

// What a link's target takes of its topic: the help id, whether the running build generates it
// and, for a web address topic, its address (each only where the one before leads to it).
struct TVlxLinkTopic {
  QString HelpId;
  bool Generated = false;
  bool WebAddress = false;
  QString UrlLink;
};
// What it takes of the running generator.
struct TVlxLinkGenerator {
  bool ScriptHtml = false;
  bool Chm = false;
  QString LinkFormatTopic;
  QString LinkFormatAnchor;
};
TVlxLinkGenerator LinkGeneratorOf(const TVlxItemGenerator& aGenerator);
TVlxLinkTopic LinkTopicOf(const vlx::data::TVlxProjectScope& aProject, const QString& aTopicId);
// GetHyperlinkTargetExtraFromString from facts read beforehand, for a document exported where the
// project cannot be reached: false (the target unknown) for a link that needs more (a navigation
// link, a topic aTopics does not hold, a link the help compiler is warned of).
bool HyperlinkTargetExtraFromFacts(const TVlxLinkGenerator& aGenerator, const QHash<QString, TVlxLinkTopic>& aTopics,
                                   const QString& aString, QString& aTarget, QString& anExtras);
// A link's target percent-decoded until it no longer changes, as the HTML writer is handed it.
void DecodeLinkTarget(QString& aTarget);
// The editor helper's target of the link item anItemNo while a generator runs (the item's tag,
// else what its stored string gives), from facts read beforehand; false as above.
bool WriteLinkFromFacts(const TVlxLinkGenerator& aGenerator, const QHash<QString, TVlxLinkTopic>& aTopics,
                        vlx::model::TCustomZVData& aData, int anItemNo, QString& aTarget, QString& anExtras);
// Every topic link (program items: the target part of the tag; other link items: the tag) whose
// topic id is a key of the map gets the new id; table cells included; no undo step.
void ReplaceHyperlinksToTopicIds(TCustomZediVeru* aControl, const QHash<QString, QString>& anOldIdsToNewIds);
void ReplaceHyperlinksToTopicIds(vlx::model::TCustomZVData& aData, const QHash<QString, QString>& anOldIdsToNewIds);

// aText as one link at the editor's insertion point, tagged with the string of a topic link (or
// an Internet link), in a link variant of text style 0. Nothing for a control that is no editor.
// Failures are reported under "TVlxEditor.InsertHyperLinkToTopicId(OBJECT, \"<text>\", \"<id>\")"
// (or ...ToUrl) and raised again.
void InsertHyperLinkToTopicId(TCustomZediVeru* anEditor, const QString& aText, const QString& aLinkedTopicId);
void InsertHyperLinkToUrl(TCustomZediVeru* anEditor, const QString& aText, const QString& anUrl);

// True for a "mailto:" address of the e-mail pattern.
bool IsEmailLink(const QString& aTarget);
// False for targets that must never reach an href ("javascript:", "data:", "vbscript:", in any
// case, with blanks or control characters anywhere before the colon).
bool IsSafeLinkTarget(const QString& aTarget);

}  // namespace vlx::editing
