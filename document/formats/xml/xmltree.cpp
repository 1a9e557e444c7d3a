/*
 * Turns XML bytes into a tree of TXMLTag and writes such a tree back as bytes. The TXMLTree is
 * itself the topmost tag, at level -1, so top-level elements are its children at level 0. Parse
 * walks the bytes once while tracking the open tag, and passes the inside of each start tag to
 * AddTag, where the TXMLTag constructor splits off name and attributes. Ownership runs downward
 * through the child lists, while Parent and Root are plain back pointers set when a tag is added.
 * Saving gathers encoded lines recursively and joins them behind a declaration naming Encoding,
 * which also decides how non-ASCII values are written.
 */
#include "document/formats/xml/xmltree.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cstring>

#include "platform/rtl/streams.h"

namespace vlx::formats::xml {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass for
// blanks. Control characters, NUL included, do count as blank.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

// The result is a view into the caller's bytes and lives no longer than they do. Input made only
// of blanks gives an empty view, as b runs up to e.
QByteArrayView TrimBlanks(QByteArrayView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlankByte(s[b])) ++b;
  while (e > b && IsBlankByte(s[e - 1])) --e;
  return s.sliced(b, e - b);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal ignoring ASCII case, as XMLLower compares them.
bool SameIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

QString DecodePiece(QByteArrayView aPiece, bool aUTF8) {
  return aUTF8 ? QString::fromUtf8(aPiece) : QString::fromLatin1(aPiece);
}

// The number of a numeric reference: decimal, or hexadecimal after "x", "X", "$" or "0x"; -1 when
// unreadable.
qint64 ReferenceNumber(const QByteArray& aText) {
  QByteArray s = aText;
  int base = 10;
  if (s.startsWith("0x") || s.startsWith("0X")) {
    s = s.mid(2);
    base = 16;
  } else if (s.startsWith('x') || s.startsWith('X') || s.startsWith('$')) {
    s = s.mid(1);
    base = 16;
  }
  // The length is checked after the prefix is cut, so "&#x;" leaves nothing and is unreadable. Ten
  // hexadecimal digits stay below 2^40, well inside qint64; longer runs are refused even when they
  // are mostly leading zeros.
  if (s.isEmpty() || s.size() > 10) return -1;
  bool ok = false;
  const qint64 n = s.toLongLong(&ok, base);
  return ok && n >= 0 ? n : -1;
}

// The -1 of an unreadable number falls under aCode <= 0, so such a reference vanishes from the
// text like one to 0. Codes above U+FFFF become a surrogate pair.
void AppendCodePoint(QString& aOut, qint64 aCode) {
  if (aCode <= 0 || aCode > 0x10FFFF || (aCode >= 0xD800 && aCode <= 0xDFFF)) return;
  const char32_t c = static_cast<char32_t>(aCode);
  aOut.append(QString::fromUcs4(&c, 1));
}

// The first aCh in [aFrom, aLimit), -1 when none.
qsizetype IndexOfBefore(QByteArrayView s, char aCh, qsizetype aFrom, qsizetype aLimit) {
  // An empty or inverted range has to leave here, because the cast below would turn a negative
  // length into a huge one.
  if (aFrom >= aLimit) return -1;
  const void* hit = memchr(s.constData() + aFrom, aCh, static_cast<std::size_t>(aLimit - aFrom));
  return hit ? static_cast<const char*>(hit) - s.constData() : -1;
}

QByteArray ReplaceAll(QByteArray s, const char* aFrom, const QByteArray& aTo) {
  if (s.contains(aFrom)) s.replace(aFrom, aTo);
  return s;
}

}  // namespace

QByteArray XMLLower(const QByteArray& aName) {
  // Most names are lower case already: they are shared, not copied.
  qsizetype i = 0;
  while (i < aName.size() && !(aName[i] >= 'A' && aName[i] <= 'Z')) ++i;
  if (i == aName.size()) return aName;
  QByteArray r = aName;
  // Iterating by non-const reference detaches r, so the bytes shared with aName stay as they were.
  for (char& c : r) c = AsciiLower(c);
  return r;
}

QString XMLDecodeText(QByteArrayView aRaw, bool aUTF8) {
  if (aRaw.isEmpty()) return QString();
  const char* raw = aRaw.constData();
  const qsizetype n = aRaw.size();
  // Each search below covers only the bytes before the nearest hit so far. After the four passes
  // first is the earliest byte that needs work, or n when there is none.
  qsizetype first = n;
  for (const char c : {'&', '\r', '\n', '\t'})
    if (const void* hit = memchr(raw, c, static_cast<std::size_t>(first))) first = static_cast<const char*>(hit) - raw;
  // Most values (pictures in hexadecimal among them) have nothing to decode.
  if (first == n) return DecodePiece(aRaw, aUTF8);
  // Line breaks and tabs to spaces.
  QByteArray s(n, Qt::Uninitialized);
  char* o = s.data();
  memcpy(o, raw, static_cast<std::size_t>(first));
  qsizetype m = first;
  for (qsizetype i = first; i < n; ++i) {
    const char c = raw[i];
    if (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\t')) {
      // A CR LF or LF CR pair counts as one break: "a\r\nb" becomes "a b", while "a\n\nb" keeps
      // two spaces.
      if (c != '\t' && i + 1 < n && raw[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
      o[m++] = ' ';
    } else {
      o[m++] = c;
    }
  }
  s.truncate(m);
  if (s.contains('&')) {
    s = ReplaceAll(s, "&lt;", "<");
    s = ReplaceAll(s, "&gt;", ">");
    s = ReplaceAll(s, "&quot;", "\"");
    s = ReplaceAll(s, "&apos;", "'");
    // The replacement happens before decoding, so the no-break space must be inserted in the bytes
    // of the source encoding: two in UTF-8, one in Latin-1.
    s = ReplaceAll(s, "&nbsp;", aUTF8 ? QByteArray("\xC2\xA0") : QByteArray("\xA0"));
  }
  QString out;
  qsizetype pos = 0;
  while (pos <= s.size()) {
    // The text between references is decoded piece by piece. Cutting at "&" cannot split a UTF-8
    // sequence, since no byte of a multibyte character is in the ASCII range.
    const qsizetype ref = s.indexOf("&#", pos);
    if (ref < 0) {
      out.append(DecodePiece(s.mid(pos), aUTF8));
      break;
    }
    out.append(DecodePiece(s.mid(pos, ref - pos), aUTF8));
    const qsizetype semi = s.indexOf(';', ref + 2);
    if (semi < 0) break;  // what follows an unterminated reference is dropped
    // For "a&#66;c", ref is 1 and semi is 5, so the two bytes from 3 on, "66", are read, "B" is
    // appended and pos moves to 6.
    AppendCodePoint(out, ReferenceNumber(s.mid(ref + 2, semi - ref - 2)));
    pos = semi + 1;
  }
  // Had this gone with the other names, "&amp;lt;" would first turn into "&lt;" and then into "<".
  // Done last, it ends as the text "&lt;", which is what the writer had escaped.
  if (out.contains(QLatin1String("&amp;"))) out.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return out;
}

namespace {

// The ASCII characters the writer copies unchanged.
constexpr auto kStandsAsIs = [] {
  std::array<bool, 128> plain{};
  // Quotes are left out although element text keeps them, because escaping them depends on
  // aAttribute, which only the switch in AppendXMLEncoded looks at.
  for (int c = 32; c < 128; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  return plain;
}();

// XMLEncodeText appended to out (which grows as usual).
void AppendXMLEncoded(QByteArray& out, const QString& aValue, bool aUTF8, bool aAttribute) {
  const qsizetype n = aValue.size();
  const auto* text = reinterpret_cast<const char16_t*>(aValue.constData());
  for (qsizetype i = 0; i < n; ++i) {
    // A run of characters that stand as they are goes in one piece.
    // Eight at a time while all of them do (long values are mostly pictures in hexadecimal).
    qsizetype run = i;
    while (run + 8 <= n) {
      const char16_t* t = text + run;
      // OR-ing the eight units shows in one test whether one of them is 128 or more. It must come
      // before the table lookups, as kStandsAsIs has only 128 entries.
      if ((t[0] | t[1] | t[2] | t[3] | t[4] | t[5] | t[6] | t[7]) >= 128) break;
      if (!(kStandsAsIs[t[0]] & kStandsAsIs[t[1]] & kStandsAsIs[t[2]] & kStandsAsIs[t[3]] & kStandsAsIs[t[4]] &
            kStandsAsIs[t[5]] & kStandsAsIs[t[6]] & kStandsAsIs[t[7]]))
        break;
      run += 8;
    }
    while (run < n && text[run] < 128 && kStandsAsIs[text[run]]) ++run;
    if (run > i) {
      const qsizetype at = out.size();
      out.resize(at + run - i);
      char* o = out.data() + at;
      for (qsizetype k = i; k < run; ++k) *o++ = static_cast<char>(text[k]);
      // The character now at i is the one that ended the run. It is handled below in the same
      // pass, and the loop's ++i then steps over it.
      i = run;
      if (i == n) break;
    }
    const char16_t c = text[i];
    switch (c) {
      case '&': out.append("&amp;"); continue;
      case '<': out.append("&lt;"); continue;
      case '>': out.append("&gt;"); continue;
      case 0xA0: out.append("&nbsp;"); continue;
      case '"': out.append(aAttribute ? "&quot;" : "\""); continue;
      case '\'': out.append(aAttribute ? "&apos;" : "'"); continue;
      default: break;
    }
    if (c < 32) {
      // A NUL gets no reference, since AppendCodePoint would drop a reference to 0 on reading
      // anyway.
      if (c != 0) out.append("&#").append(QByteArray::number(c)).append(';');
      continue;
    }
    if (c < 128) {
      out.append(static_cast<char>(c));
      continue;
    }
    char32_t code = c;
    if (QChar::isHighSurrogate(c)) {
      // A high surrogate without its partner is dropped alone: i does not move, so the following
      // character is still written. A complete pair such as D83D DE00 is joined to 128512 and,
      // outside UTF-8, written as "&#128512;".
      if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1])) continue;
      code = QChar::surrogateToUcs4(c, text[i + 1]);
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      continue;
    }
    if (aUTF8) out.append(QString::fromUcs4(&code, 1).toUtf8());
    else out.append("&#").append(QByteArray::number(static_cast<quint32>(code))).append(';');
  }
}

}  // namespace

QByteArray XMLEncodeText(const QString& aValue, bool aUTF8, bool aAttribute) {
  QByteArray out;
  out.reserve(aValue.size() + 8);
  AppendXMLEncoded(out, aValue, aUTF8, aAttribute);
  return out;
}

// ---- lists ----

TXMLAttr& TXMLAttrList::AddAttr(const QByteArray& aName, const QString& aValue) {
  // Duplicate names are not checked, and a lookup finds the first one added. The returned
  // reference holds only until the next AddAttr, which may move the items.
  FItems.push_back(TXMLAttr{aName, aValue});
  return FItems.back();
}

TXMLAttr* TXMLAttrList::FindAttrOfName(const QByteArray& aName) {
  for (TXMLAttr& a : FItems)
    if (SameIgnoringAsciiCase(a.Name, aName)) return &a;
  return nullptr;
}

const TXMLAttr* TXMLAttrList::FindAttrOfName(const QByteArray& aName) const {
  // The other overload changes nothing, so casting const away here merely shares its search.
  return const_cast<TXMLAttrList*>(this)->FindAttrOfName(aName);
}

QByteArray TZVXMLUniStringList::Joined() const {
  qsizetype size = 0;
  // Two bytes a line for CR LF is one pair more than is written, so the appends below stay within
  // the reserved space.
  for (const QByteArray& l : FItems) size += l.size() + 2;
  QByteArray out;
  out.reserve(size);
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (i) out.append("\r\n");
    out.append(FItems[i]);
  }
  return out;
}

void TZVXMLUniStringList::SaveToStream(vlx::rtl::TStream& aStream) const { aStream.WriteBytes(Joined()); }

TXMLTag* TXMLTagList::AddTag(QByteArrayView aText, bool aUTF8) { return InsertTag(Count(), aText, aUTF8); }

// aIndex must lie between 0 and Count(). The returned pointer survives later insertions, because
// the list moves only the unique_ptrs and not the tags.
TXMLTag* TXMLTagList::InsertTag(int aIndex, QByteArrayView aText, bool aUTF8) {
  auto tag = std::make_unique<TXMLTag>(aText, aUTF8, FOwner->Root, FOwner);
  TXMLTag* result = tag.get();
  FItems.insert(FItems.begin() + aIndex, std::move(tag));
  return result;
}

// The tag may come from another tree or another depth, so levels and roots are rewritten through
// its whole subtree, not just on the tag. aTag must not be null.
TXMLTag* TXMLTagList::Append(std::unique_ptr<TXMLTag> aTag) {
  aTag->Parent = FOwner;
  aTag->SetLevelDeep(FOwner->Level + 1);
  aTag->SetRootDeep(FOwner->Root);
  FItems.push_back(std::move(aTag));
  return FItems.back().get();
}

// The subtree goes along with the tag, and the caller becomes its owner. Level and Root keep their
// old values until Append sets them again.
std::unique_ptr<TXMLTag> TXMLTagList::Take(int aIndex) {
  std::unique_ptr<TXMLTag> tag = std::move(FItems[static_cast<std::size_t>(aIndex)]);
  FItems.erase(FItems.begin() + aIndex);
  tag->Parent = nullptr;
  return tag;
}

TXMLTag* TXMLTagList::FindTagOfName(const QByteArray& aName) const {
  for (const auto& t : FItems)
    if (SameIgnoringAsciiCase(t->Name, aName)) return t.get();
  return nullptr;
}

int TXMLTagList::IndexOf(const TXMLTag* aTag) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == aTag) return static_cast<int>(i);
  return -1;
}

void TXMLTagList::Clear() { FItems.clear(); }

// ---- tags ----

TXMLTag::TXMLTag(QByteArrayView aText, bool aUTF8, TXMLTree* aRoot, TXMLTag* aParent) : Parent(aParent), Root(aRoot) {
  // A tag without a parent gets level -1, so that its children start at 0.
  Level = aParent ? aParent->Level + 1 : -1;
  const QByteArrayView text = TrimBlanks(aText);
  const qsizetype space = text.indexOf(' ');
  if (space < 0) {
    Name = text.toByteArray();
    return;
  }
  Name = text.first(space).toByteArray();
  qsizetype pos = space;
  while (pos < text.size()) {
    // For item a="1" b="2", pos starts at 4, "=" is at 6 and the quotes at 7 and 9: the name is
    // the trimmed " a", the value "1", and the search goes on from 10. When "=" or a quote is
    // missing the loop ends, keeping the attributes found so far.
    const qsizetype eq = text.indexOf('=', pos);
    if (eq < 0) break;
    const qsizetype q1 = text.indexOf('"', eq);
    if (q1 < 0) break;
    const qsizetype q2 = text.indexOf('"', q1 + 1);
    if (q2 < 0) break;
    Attr.AddAttr(TrimBlanks(text.sliced(pos, eq - pos)).toByteArray(),
                 XMLDecodeText(text.sliced(q1 + 1, q2 - q1 - 1), aUTF8));
    pos = q2 + 1;
  }
}

TXMLTag::~TXMLTag() {
  // Deep trees are freed child by child without deep recursion on the stack.
  std::vector<std::unique_ptr<TXMLTag>> pending;
  while (Items.Count() > 0) pending.push_back(Items.Take(Items.Count() - 1));
  // Before t is destroyed its children have moved to pending, so its own destructor finds an empty
  // list and the calls do not nest.
  while (!pending.empty()) {
    std::unique_ptr<TXMLTag> t = std::move(pending.back());
    pending.pop_back();
    while (t->Items.Count() > 0) pending.push_back(t->Items.Take(t->Items.Count() - 1));
  }
}

void TXMLTag::SetLevelDeep(int aLevel) {
  Level = aLevel;
  for (const auto& c : Items) c->SetLevelDeep(aLevel + 1);
}

void TXMLTag::SetRootDeep(TXMLTree* aRoot) {
  Root = aRoot;
  for (const auto& c : Items) c->SetRootDeep(aRoot);
}

TXMLTag* TXMLTag::NextSibling() const {
  if (!Parent) return nullptr;
  // The position is looked up anew on each call, so walking a long list with NextSibling takes
  // quadratic time; iterating over the parent's Items does not.
  const int i = Parent->Items.IndexOf(this);
  return i >= 0 && i + 1 < Parent->Items.Count() ? Parent->Items.Get(i + 1) : nullptr;
}

// Parent, Level and Root are kept, so the tag stays where it is in the tree and can be filled
// again. The children are destroyed, and pointers to them with them.
void TXMLTag::Clear() {
  Name.clear();
  Value.clear();
  ValueType = TXMLValueType::vtText;
  Attr.Clear();
  Items.Clear();
}

// Name, Value and attributes are copied, while children change owner through Append, which
// corrects their levels and roots. Taking from index 0 keeps their order. aSource must not be this
// tag or lie below it, because Items.Clear() destroys the old children before anything is moved.
void TXMLTag::TakeContentFrom(TXMLTag& aSource) {
  Name = aSource.Name;
  Value = aSource.Value;
  ValueType = aSource.ValueType;
  Attr = aSource.Attr;
  Items.Clear();
  while (aSource.Items.Count() > 0) Items.Append(aSource.Items.Take(0));
  aSource.Attr.Clear();
}

void TXMLTag::GetDocument(TZVXMLUniStringList& aLines, bool aTabs, bool aUTF8) const {
  // Top-level elements have level 0 and stand at the margin; a tag at level 2 gets two tabs.
  const QByteArray indent = aTabs && Level > 0 ? QByteArray(Level, '\t') : QByteArray();
  QByteArray line = indent;
  line.append('<').append(Name);
  for (const TXMLAttr& a : Attr) {
    line.append(' ').append(a.Name).append("=\"");
    AppendXMLEncoded(line, a.Value, aUTF8, true);
    line.append('"');
  }
  // There are three shapes: "<a />" with neither value nor children, "<a>v</a>" on one line with a
  // value alone, and with children an opening line carrying the value, the children's lines and a
  // closing line. ValueType plays no part, so a value read from CDATA is written as escaped text.
  if (Value.isEmpty() && Items.Count() == 0) {
    line.append(" />");
    aLines.Add(std::move(line));
    return;
  }
  line.append('>');
  AppendXMLEncoded(line, Value, aUTF8, false);
  if (Items.Count() == 0) {
    line.append("</").append(Name).append('>');
    aLines.Add(std::move(line));
    return;
  }
  aLines.Add(std::move(line));
  for (const auto& c : Items) c->GetDocument(aLines, aTabs, aUTF8);
  aLines.Add(indent + "</" + Name + ">");
}

// ---- tree ----

TXMLTree::TXMLTree(const QString& aEncoding) : TXMLTag(QByteArrayView(), true, nullptr, nullptr), Encoding(aEncoding) {
  // Child tags take their Root from the list's owner, so the tree must point to itself before the
  // first child is added.
  Root = this;
  Level = -1;
}

void TXMLTree::Parse(const QByteArray& aText) {
  // Pieces are views into the text: a tag costs no copies beyond its name and values.
  const QByteArrayView s(aText);
  Items.Clear();
  Attr.Clear();
  Value.clear();
  ValueType = TXMLValueType::vtText;
  // Bytes count as Latin-1 until a declaration names UTF-8; the initial value of Encoding is not
  // consulted.
  bool utf8 = false;
  TXMLTag* parent = this;
  int depth = 0;
  const qsizetype n = s.size();
  qsizetype pos = 0;
  // The next ">" and "=" found so far; searches resume from them, so the scan stays linear.
  qsizetype nextGt = -1;
  bool afterCData = false;
  while (pos < n) {
    const qsizetype textStart = pos;
    const qsizetype lt = s.indexOf('<', pos);
    if (lt < 0) {
      if (pos < n) parent->Value = XMLDecodeText(s.sliced(pos), utf8);
      return;
    }
    // An empty text right after a CDATA section keeps the section's value.
    if (!(afterCData && lt == pos)) parent->Value = XMLDecodeText(s.sliced(pos, lt - pos), utf8);
    afterCData = false;
    // The length test comes first because sliced() requires the whole range to lie inside the
    // text.
    if (lt + 9 <= n && SameIgnoringAsciiCase(s.sliced(lt, 9), "<![cdata[")) {
      const qsizetype end = s.indexOf("]]>", lt + 9);
      if (end < 0) return;
      parent->Value = XMLDecodeText(s.sliced(lt + 9, end - lt - 9), utf8);
      parent->ValueType = TXMLValueType::vtCDATA;
      afterCData = true;
      pos = end + 3;
      continue;
    }
    if (s.sliced(lt).startsWith("<!--")) {
      const qsizetype end = s.indexOf("-->", lt + 1);
      if (end < 0) return;
      pos = end + 3;
      continue;
    }
    if (s.sliced(lt).startsWith("<?")) {
      // In "<?>" the end is found at lt + 1, which makes end - lt - 2 equal to -1; qMax lifts that
      // to an empty view.
      const qsizetype end = s.indexOf("?>", lt + 1);
      if (end < 0) return;
      // "<?>" is an empty instruction.
      TXMLTag pi(s.sliced(lt + 2, qMax<qsizetype>(0, end - lt - 2)), utf8, this, nullptr);
      if (XMLLower(pi.Name) == "xml")
        if (const TXMLAttr* enc = pi.FindAttr("encoding")) {
          // The new encoding applies to what follows; text already decoded is left alone. Every
          // name other than UTF-8 leads to Latin-1.
          Encoding = enc->Value;
          utf8 = IsUTF8();
        }
      pos = end + 2;
      continue;
    }
    // The tag's end: the next ">" unless an "=" before it opens a double-quoted value.
    qsizetype from = lt;
    qsizetype end = -1;
    for (;;) {
      if (nextGt < from) nextGt = s.indexOf('>', from);
      if (nextGt < 0) return;
      // In <a t="x>y"> the first ">" is at 7, but the "=" at 4 opens a value that closes at 9. The
      // search resumes at 10, finds the ">" there with no "=" before it, and ends the tag.
      const qsizetype eq = IndexOfBefore(s, '=', from, nextGt);
      if (eq < 0) {
        end = nextGt;
        break;
      }
      const qsizetype q1 = s.indexOf('"', eq);
      if (q1 < 0) return;
      const qsizetype q2 = s.indexOf('"', q1 + 1);
      if (q2 < 0) return;
      from = q2 + 1;
    }
    const QByteArrayView inner = TrimBlanks(s.sliced(lt + 1, end - lt - 1));
    pos = end + 1;
    if (inner.isEmpty()) continue;
    if (inner.startsWith('/')) {
      // The name in an end tag is not compared: it closes whichever element is open. One with
      // nothing open ends the reading.
      if (!parent->Parent) return;
      parent = parent->Parent;
      --depth;
      continue;
    }
    // The limit also bounds the recursion of GetDocument and SetLevelDeep over a parsed tree. With
    // 256 elements open, even an empty one inside them stops the reading.
    if (depth >= MaxXMLDepth) return;
    // Later stretches of text overwrite the parent's Value, so the text before the first child is
    // stored separately. Trailing spaces stay, as the writer indents with tabs only: "ab\r\n\t"
    // gives "ab".
    if (parent->Items.Count() == 0) {
      // The writer's line break and indentation before the first child are not part of the text.
      qsizetype textEnd = lt;
      while (textEnd > textStart && (s[textEnd - 1] == '\r' || s[textEnd - 1] == '\n' || s[textEnd - 1] == '\t'))
        --textEnd;
      parent->LeadingText = XMLDecodeText(s.sliced(textStart, textEnd - textStart), utf8);
    }
    if (inner.endsWith('/')) {
      // An empty element never becomes the parent, so depth stays as it is. A blank left before
      // the slash is trimmed by the tag constructor.
      parent->Items.AddTag(inner.first(inner.size() - 1), utf8);
      continue;
    }
    parent = parent->Items.AddTag(inner, utf8);
    ++depth;
  }
}

void TXMLTree::LoadFromStream(vlx::rtl::TStream& aStream) { Parse(aStream.ReadRest()); }

// BaseFilePath is not set here; a caller that needs it must call ExtractBaseFilePath as well.
void TXMLTree::LoadFromFile(const QString& aFileName) {
  vlx::rtl::TFileStream f(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  LoadFromStream(f);
}

void TXMLTree::GetDocument(TZVXMLUniStringList& aLines, bool aTabs) const {
  aLines.Clear();
  if (Items.Count() > 0) Items.Get(0)->GetDocument(aLines, aTabs, IsUTF8());
}

QByteArray TXMLTree::SaveToBytes(bool aTabs) const {
  TZVXMLUniStringList lines;
  GetDocument(lines, aTabs);
  // The declaration has to come first, since Parse reads values as Latin-1 until it has seen one.
  // A tree without elements gives this line alone.
  QByteArray out = "<?xml version=\"1.0\" encoding=\"" + XMLEncodeText(Encoding, IsUTF8(), true) + "\"?>\r\n";
  out.append(lines.Joined());
  return out;
}

void TXMLTree::SaveToStream(vlx::rtl::TStream& aStream, bool aTabs) const { aStream.WriteBytes(SaveToBytes(aTabs)); }

void TXMLTree::SaveToFile(const QString& aFileName, bool aTabs) const {
  vlx::rtl::TFileStream f(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  SaveToStream(f, aTabs);
}

void TXMLTree::ExtractBaseFilePath(const QString& aFileName) {
  // For "in/../docs/a.xml" the folder is "in/../docs", which is cleaned to "docs" and stored as
  // "docs/". The path is only rewritten as text, without looking at the disk.
  const QString dir = QFileInfo(aFileName).path();
  BaseFilePath = dir.isEmpty() ? QString() : QDir::cleanPath(dir) + QLatin1Char('/');
}

}  // namespace vlx::formats::xml
