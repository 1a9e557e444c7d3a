/*
 * Turns a topic subtree into a line-based text payload for the clipboard service and rebuilds
 * topics from such a payload. Copying walks the tree parent first and writes one fixed-size record
 * per topic after a cut flag. Pasting parses and checks the whole payload before it touches the
 * table, then creates the topics in record order, and stores the bodies in a second pass, once
 * every old id has its new one. Writer and reader share the line order of a record, so a change to
 * one needs the same change in the other.
 */
#include "data/topics/func_topics_clipboard.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <limits>

#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_tree_p.h"
#include "platform/rtl/readlimits.h"
#include "services/debug_logging_service.h"
#include "services/topic_clipboard.h"
#include "shared/schema/datasets.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;
namespace fld = schema;

namespace {

// Marks a line whose remainder is Base64 of the value's UTF-8 bytes; a line without it is the
// value itself.
constexpr QChar kEscape = QChar(0x0001);
// Value lines per record; also the offset of the empty line that closes the record, which makes
// kRecordLines one more.
constexpr int kValueLines = 16;
constexpr int kRecordLines = 17;

// Being noreturn, it lets callers use an optional or a parsed number right after the check without
// another branch.
[[noreturn]] void Refuse(const QString& aReason) {
  throw rtl::EConvertError(QStringLiteral("The clipboard does not hold topics that can be pasted: %1").arg(aReason));
}

QString Lines(int aLine) { return QStringLiteral("line %1").arg(aLine); }

// Accepts exactly 32 digits or upper-case A-F; lower-case letters are refused, so two ids cannot
// differ by case alone.
bool IsTopicId(const QString& anId) {
  if (anId.size() != 32) return false;
  for (QChar c : anId)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

// Strict UTF-8; nullopt when the bytes are not. A leading U+FEFF is a character of the value.
std::optional<QString> Utf8(const QByteArray& aBytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held back for
  // a next call.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder(aBytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// Accepts only the form toBase64 itself writes, by encoding the decoded bytes again and comparing.
// "QQ" without its padding is refused, because it stands for "A", which encodes as "QQ==".
std::optional<QByteArray> StrictBase64(const QString& aText) {
  const QByteArray::FromBase64Result r =
      QByteArray::fromBase64Encoding(aText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // toLatin1 does not keep characters outside Latin-1, so the text itself has to be checked for
  // non-ASCII characters.
  for (QChar c : aText)
    if (c.unicode() > 0x7F) return std::nullopt;
  if (!r || r.decoded.toBase64() != aText.toLatin1()) return std::nullopt;
  return r.decoded;
}

// Parses in 64 bits so that a number too large for int is reported as out of range, not as no
// number. An empty line, a leading "+" and blanks are refused although toLongLong would accept
// some of them.
int Number(const QString& aLine, int aLineNo, int aMin = std::numeric_limits<int>::min(),
           int aMax = std::numeric_limits<int>::max()) {
  bool ok = false;
  const qlonglong n = aLine.toLongLong(&ok, 10);
  const bool digits = !aLine.isEmpty() && !aLine.startsWith(u'+') && !aLine.contains(u' ');
  if (!ok || !digits) Refuse(QStringLiteral("%1 (\"%2\") is not a number").arg(Lines(aLineNo), aLine.left(40)));
  if (n < aMin || n > aMax) Refuse(QStringLiteral("%1 (%2) is out of range").arg(Lines(aLineNo)).arg(n));
  return int(n);
}

// Decodes one value line and turns a decoding failure into a refusal that names the line. The
// limit applies to the decoded value, not to its longer Base64 form; -1 means no limit.
QString Text(const QString& aLine, int aLineNo, int aMaxLength = -1) {
  QString value;
  try {
    value = DecodeClipboardValue(aLine);
  } catch (const rtl::EConvertError&) {
    Refuse(QStringLiteral("%1 holds a damaged value").arg(Lines(aLineNo)));
  }
  if (aMaxLength >= 0 && value.size() > aMaxLength)
    Refuse(QStringLiteral("%1 is longer than %2 characters").arg(Lines(aLineNo)).arg(aMaxLength));
  return value;
}

QString ClipboardFlagText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Keeps each value on one line: "a\nb" becomes the escape character followed by "YQpi". A value
// that itself starts with the escape character is encoded too, or DecodeClipboardValue would take
// its text for Base64.
QString EncodeClipboardValue(const QString& aValue) {
  if (!aValue.contains(u'\r') && !aValue.contains(u'\n') && !aValue.startsWith(kEscape)) return aValue;
  return kEscape + QString::fromLatin1(aValue.toUtf8().toBase64());
}

QString DecodeClipboardValue(const QString& aLine) {
  if (!aLine.startsWith(kEscape)) return aLine;
  const std::optional<QByteArray> bytes = StrictBase64(aLine.mid(1));
  const std::optional<QString> text = bytes ? Utf8(*bytes) : std::nullopt;
  if (!text) throw rtl::EConvertError(QStringLiteral("A damaged escaped value"));
  return *text;
}

// Writes the flag line, then 16 value lines and an empty one per topic, in the order
// ReadFromStream reads by index. The body goes out without EncodeClipboardValue, since it is
// already Base64 and has no line breaks.
QByteArray TVlxTopicsCopyInfo::WriteToStream() const {
  QString text;
  auto line = [&text](const QString& aValue) {
    text += aValue;
    text += QLatin1String("\r\n");
  };
  auto value = [&line](const QString& aValue) { line(EncodeClipboardValue(aValue)); };
  auto number = [&line](int aValue) { line(QString::number(aValue)); };
  line(ClipboardFlagText(bIsCut));
  for (const TVlxTopicsCopyInfoRec& r : aTopicList) {
    value(r.idtopics);
    value(r.idparent);
    number(r.order);
    number(r.kind);
    value(r.caption);
    value(r.urllink);
    value(r.urlfile);
    line(r.content);
    value(r.headertext);
    number(r.headerkind);
    value(r.footertext);
    number(r.footerkind);
    value(r.helpid);
    number(r.helpcontext);
    number(r.iconindex);
    number(r.visibility);
    line(QString());
  }
  return text.toUtf8();
}

// Parses into locals and assigns the members only at the end, so a refused payload leaves the
// object as it was. Raises EConvertError for any departure from the format.
void TVlxTopicsCopyInfo::ReadFromStream(const QByteArray& aStream) {
  QByteArray bytes = aStream;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (bytes.isEmpty()) Refuse(QStringLiteral("it is empty"));
  const std::optional<QString> text = Utf8(bytes);
  if (!text) Refuse(QStringLiteral("it is not UTF-8 text"));
  // Splitting at "\n" and then dropping one trailing "\r" per line accepts both CRLF and LF
  // endings. The empty piece after the final line break is not a line and is removed once, so a
  // closing empty line of the last record survives.
  QStringList lines = text->split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  // Lines after the flag. A remainder of 0 or 16 modulo 17 is accepted; none at all gives an empty
  // topic list.
  const qsizetype rest = lines.size() - 1;
  // The last topic may end at the end of the stream, without its empty line.
  if (rest % kRecordLines != 0 && rest % kRecordLines != kValueLines) Refuse(QStringLiteral("it ends inside a topic"));
  // Rounds up so that a last record without its empty line counts: 33 lines are 17 + 16, and (33 +
  // 16) / 17 gives 2.
  const qsizetype count = (rest + kRecordLines - 1) / kRecordLines;
  rtl::CheckStoredCount(count, kRecordLines, bytes.size(), QStringLiteral("copied topics"));

  bool isCut = false;
  if (lines[0].compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) isCut = true;
  else if (lines[0].compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
    Refuse(QStringLiteral("line 1 is neither True nor False"));
  std::vector<TVlxTopicsCopyInfoRec> list;
  list.reserve(size_t(count));
  QSet<QString> ids;
  constexpr int kByteMin = -128, kByteMax = 127;
  for (qsizetype k = 0; k < count; ++k) {
    const int base = int(1 + k * kRecordLines);  // index of the record's first line
    auto at = [&](int i) -> const QString& { return lines[base + i]; };
    auto no = [&](int i) { return base + i + 1; };
    TVlxTopicsCopyInfoRec r;
    r.idtopics = Text(at(0), no(0));
    if (!IsTopicId(r.idtopics)) Refuse(QStringLiteral("%1 is not a topic id").arg(Lines(no(0))));
    // Ids must be unique here because the paste maps each old id to one new topic.
    if (ids.contains(r.idtopics)) Refuse(QStringLiteral("the topic id of %1 appears twice").arg(Lines(no(0))));
    ids.insert(r.idtopics);
    // Only the length is checked: the parent may lie outside the copied topics, as it normally
    // does for the first record.
    r.idparent = Text(at(1), no(1), 32);
    r.order = Number(at(2), no(2));
    r.kind = Number(at(3), no(3), kByteMin, kByteMax);
    r.caption = Text(at(4), no(4), 255);
    r.urllink = Text(at(5), no(5), 1024);
    r.urlfile = Text(at(6), no(6), 1024);
    // Stays encoded in the record; the check here lets the paste decode it later without looking
    // for errors.
    r.content = at(7);
    if (!r.content.isEmpty() && !StrictBase64(r.content))
      Refuse(QStringLiteral("the body of %1 is not Base64").arg(Lines(no(7))));
    r.headertext = Text(at(8), no(8));
    r.headerkind = Number(at(9), no(9), kByteMin, kByteMax);
    r.footertext = Text(at(10), no(10));
    r.footerkind = Number(at(11), no(11), kByteMin, kByteMax);
    r.helpid = Text(at(12), no(12));
    r.helpcontext = Number(at(13), no(13));
    r.iconindex = Number(at(14), no(14));
    r.visibility = Number(at(15), no(15), kByteMin, kByteMax);
    // A value line too many or too few shifts the records, and a filled separator line reveals it.
    // The bounds test covers a last record that ends without one.
    if (base + kValueLines < lines.size() && !lines[base + kValueLines].isEmpty())
      Refuse(QStringLiteral("%1 should be empty").arg(Lines(no(kValueLines))));
    list.push_back(std::move(r));
  }
  // Reached only when every record passed.
  aTopicList = std::move(list);
  bIsCut = isCut;
}

// ---- TVlxTopics ----

void TVlxTopics::CopyTopicToClipboard(const QString& aTopicId, bool isCut) {
  // The clipboard is set after the whole subtree was collected, so a body that cannot be fetched
  // raises before the previous clipboard data is replaced.
  FrameVoid(FormatTitle("CopyTopicToClipboard(\"%s\", %s)", {aTopicId, ClipboardFlagText(isCut)}), [&] {
    if (!TreeReady() || !FTree->Exists(aTopicId)) return;
    TVlxTopicsCopyInfo info;
    info.bIsCut = isCut;
    const TVlxTopicClipboardBodies& bodies = Session().VlxTopicClipboardBodies;
    // Pre-order with an explicit stack; a damaged file's cycle cannot loop (each id once).
    QSet<QString> seen;
    QStringList stack{aTopicId};
    while (!stack.isEmpty()) {
      const QString id = stack.takeLast();
      if (seen.contains(id)) continue;
      seen.insert(id);
      TVlxTopicsCopyInfoRec r;
      r.idtopics = id;
      r.idparent = FTree->FieldOf(id, fld::topics_idparent).Text();
      r.order = GetTopicOrder(id);
      r.kind = GetTopicKind(id);
      r.caption = GetTopicCaption(id);
      r.urllink = GetTopicUrlLink(id);
      r.urlfile = GetTopicUrlFile(id);
      r.headertext = GetTopicHeaderText(id);
      r.headerkind = GetTopicHeaderKind(id);
      r.footertext = GetTopicFooterText(id);
      r.footerkind = GetTopicFooterKind(id);
      r.helpid = GetTopicHelpId(id);
      r.helpcontext = GetTopicHelpContext(id);
      r.iconindex = GetTopicIconIndex(id);
      // Read from the field because GetTopicVisibility answers 0 for the root topic whatever is
      // stored; null is copied as 0.
      r.visibility =
          FTree->FieldOf(id, fld::topics_visibility).IsNull() ? 0 : FTree->FieldOf(id, fld::topics_visibility).Int();
      const QByteArray body = GetTopicContent(id).value_or(QByteArray());
      // ForCopy, when the session sets it, supplies the bytes to put on the clipboard in place of
      // the stored body.
      if (!body.isEmpty()) r.content = QString::fromLatin1((bodies.ForCopy ? bodies.ForCopy(body) : body).toBase64());
      info.aTopicList.push_back(std::move(r));
      const QStringList children = FTree->ChildIds(id);
      // Pushed last to first so that the first child is popped first: for children A and B, A's
      // whole subtree is written before B. The paste relies on this order, both for the copied
      // topic being the first record and for parents preceding their children.
      for (qsizetype i = children.size() - 1; i >= 0; --i) stack.append(children[i]);
    }
    TryService<services::IVlxCliServiceTopicClipboard>()->SetTopicData(info.WriteToStream());
  });
}

void TVlxTopics::PasteTopicFromClipboard(const QString& aParentId) {
  FrameVoid(FormatTitle("PasteTopicFromClipboard(\"%s\")", {aParentId}), [&] {
    const std::optional<QByteArray> data = TryService<services::IVlxCliServiceTopicClipboard>()->GetTopicData();
    if (!data || !TreeReady()) return;
    // Everything is read and checked before the first change.
    TVlxTopicsCopyInfo info;
    // Raises on a damaged payload, before a cut deletes its source.
    info.ReadFromStream(*data);
    const TVlxTopicClipboardBodies& bodies = Session().VlxTopicClipboardBodies;
    for (const TVlxTopicsCopyInfoRec& r : info.aTopicList)
      if (!r.content.isEmpty() && bodies.Check) bodies.Check(QByteArray::fromBase64(r.content.toLatin1()));
    // CreateTopic needs a root topic, so without one the paste stops before the cut's deletion.
    const QString root = GetProjectTopic();
    if (root.isEmpty()) return;
    const QString parent = FTree->Exists(aParentId) ? aParentId : root;
    if (info.bIsCut && !info.aTopicList.empty()) {
      const QString cut = info.aTopicList.front().idtopics;
      // Has to come before the deletion, which would otherwise remove the destination together
      // with the cut topics.
      if (FTree->IsSelfOrBelow(parent, cut))
        throw EVlxTopicClipboardError(QStringLiteral("Cut topics cannot be pasted into their own subtree."));
      // Deleting first frees the ids, help ids and help contexts for the pasted topics. The result
      // is not checked: if a topic remains, keepId below turns false for its id.
      DeleteTopic(cut);
    }
    QHash<QString, QString> ids;
    bool first = true;
    for (const TVlxTopicsCopyInfoRec& r : info.aTopicList) {
      // The first record goes under the destination, the others under the copy of their old
      // parent. A parent without a copy so far sends the topic to the root.
      const QString place = first ? parent : ids.value(r.idparent, root);
      first = false;
      QString id = CreateTopic();
      if (id.isEmpty()) continue;
      // Placing each topic as last child in record order reproduces the sibling order, so the
      // record's order number is not used. The move comes before the edit below because that edit
      // may change the id.
      MoveTopic(id, place, vtamAddChild);
      // A cut keeps its ids, unless another topic holds one.
      const bool keepId = info.bIsCut && !FTree->Exists(r.idtopics);
      // One edit sets all these fields. The caption is written directly, since SetTopicCaption may
      // also derive a help id from it.
      EditTopic(id, [&](TMemDataTable& t) {
        if (keepId) t.SetValue(fld::topics_idtopics, TValue(r.idtopics));
        t.SetValue(fld::topics_caption, TValue(r.caption));
        t.SetValue(fld::topics_footerkind, TValue(r.footerkind));
        t.SetValue(fld::topics_footertext, TValue(r.footertext));
        t.SetValue(fld::topics_headerkind, TValue(r.headerkind));
        t.SetValue(fld::topics_headertext, TValue(r.headertext));
        t.SetValue(fld::topics_iconindex, TValue(r.iconindex));
        t.SetValue(fld::topics_kind, TValue(r.kind));
        t.SetValue(fld::topics_urlfile, TValue(r.urlfile));
        t.SetValue(fld::topics_urllink, TValue(r.urllink));
        t.SetValue(fld::topics_visibility, TValue(r.visibility));
      });
      // From here on the topic is known by its old id; the generated one no longer finds it.
      if (keepId) id = r.idtopics;
      ids.insert(r.idtopics, id);
      // Both setters store a unique value, so a copy whose original still holds the help id or
      // context gets another one, while a cut can get its own back.
      SetTopicHelpId(id, r.helpid);
      SetTopicHelpContext(id, r.helpcontext);
    }
    // Bodies wait for this second pass because a link may point to a topic that comes later in the
    // list, and Store needs the complete map from old to new ids.
    for (const TVlxTopicsCopyInfoRec& r : info.aTopicList) {
      // Happens when CreateTopic answered no id for this record.
      if (!ids.contains(r.idtopics)) {
        if (DebugLogging())
          DebugLogging()->LogWarning(
              QStringLiteral("New topic with id \"%s\" (old id \"%s\") couldn't be found. Content will remain empty."),
              {QString(), r.idtopics});
        continue;
      }
      if (r.content.isEmpty()) continue;
      const QByteArray body = QByteArray::fromBase64(r.content.toLatin1());
      // Without a Store function the body is handed on unchanged, with its links still naming the
      // old ids.
      if (bodies.Store) bodies.Store(ids.value(r.idtopics), body, ids);
      else SetTopicContent(ids.value(r.idtopics), body);
    }
  });
}

}  // namespace vlx::data
