// HTMLToText: a small event reader over the HTML text (text, start and end tags) that drives a
// writer with a pending separator.
#include <QStringList>
#include <QStringView>
#include <algorithm>

#include "document/formats/html/htmlentities.h"
#include "generation/html_utils.h"

namespace vlx::generation {

using vlx::formats::DecodeCharacterReference;
using vlx::formats::DecodeCharacterReferences;
using vlx::formats::HexDigit;

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool IsHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Runs of white space as one space.
QString FoldSpaces(QStringView aText) {
  QString result;
  result.reserve(aText.size());
  bool inSpace = false;
  for (const QChar c : aText) {
    if (IsHtmlSpace(c)) {
      if (!inSpace) result += u' ';
      inSpace = true;
    } else {
      result += c;
      inSpace = false;
    }
  }
  return result;
}

QString TrimSpaces(const QString& aText) {
  qsizetype start = 0, end = aText.size();
  while (start < end && IsHtmlSpace(aText[start])) ++start;
  while (end > start && IsHtmlSpace(aText[end - 1])) --end;
  return aText.mid(start, end - start);
}

// The pending separator between written texts.
class TTextWriter {
 public:
  enum TState { sNone = 0, sWord = 1, sSpace = 2, sLineBreak = 3, sParagraph = 4 };

  void LineBreakTag() {
    if (FState == sWord || FState == sSpace) FState = sLineBreak;
  }
  void BlockTag() {
    if (FState == sWord || FState == sSpace || FState == sLineBreak) FState = sParagraph;
  }
  void Text(const QString& aText, bool isPreformatted) {
    const QString trimmed = TrimSpaces(aText);
    if (trimmed.isEmpty()) {
      if (FState == sWord) FResult += aText;
      return;
    }
    switch (FState) {
      case sWord:
        if (!isPreformatted && IsHtmlSpace(aText[0])) FResult += u' ';
        break;
      case sSpace: FResult += u' '; break;
      case sLineBreak: FResult += kLineBreak; break;
      case sParagraph: FResult += kLineBreak + kLineBreak; break;
      case sNone: break;
    }
    if (isPreformatted) {
      FResult += aText;
      FState = sWord;
    } else {
      FResult += trimmed;
      FState = IsHtmlSpace(aText[aText.size() - 1]) ? sSpace : sWord;
    }
  }
  const QString& Result() const { return FResult; }

 private:
  TState FState = sNone;
  QString FResult;
};

enum class TTagKind { tkNone, tkStart, tkEnd, tkOther };

struct TTag {
  TTagKind kind = TTagKind::tkNone;
  QString name;  // lower case
  bool selfClosing = false;
  qsizetype end = 0;  // index after the tag
};

// The tag that starts at aText[aPos] == '<'; tkNone when the "<" is plain text.
TTag ReadTag(QStringView aText, qsizetype aPos) {
  TTag tag;
  const qsizetype n = aText.size();
  if (aText.mid(aPos).startsWith(u"<!--")) {
    const qsizetype close = aText.indexOf(u"-->", aPos + 4);
    tag.kind = TTagKind::tkOther;
    tag.end = close < 0 ? n : close + 3;
    return tag;
  }
  if (aPos + 1 >= n) return tag;
  const QChar next = aText[aPos + 1];
  if (next == u'!' || next == u'?') {
    const qsizetype close = aText.indexOf(u'>', aPos + 2);
    if (close < 0) return tag;
    tag.kind = TTagKind::tkOther;
    tag.end = close + 1;
    return tag;
  }
  const bool isEnd = next == u'/';
  qsizetype i = aPos + (isEnd ? 2 : 1);
  if (i >= n || !IsAsciiLetter(aText[i])) return tag;
  const qsizetype nameStart = i;
  while (i < n && !IsHtmlSpace(aText[i]) && aText[i] != u'>' && aText[i] != u'/') ++i;
  const QString name = aText.mid(nameStart, i - nameStart).toString().toLower();
  QChar quote;
  for (; i < n; ++i) {
    const QChar c = aText[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      tag.kind = isEnd ? TTagKind::tkEnd : TTagKind::tkStart;
      tag.name = name;
      tag.selfClosing = aText[i - 1] == u'/';
      tag.end = i + 1;
      return tag;
    }
  }
  return tag;  // not closed: the "<" is text
}

// The index after the end tag of a raw-text element (script, style), or the end of the text.
qsizetype SkipRawText(QStringView aText, qsizetype aPos, const QString& aName) {
  const QString endTag = QStringLiteral("</") + aName;
  const qsizetype close = aText.indexOf(endTag, aPos, Qt::CaseInsensitive);
  if (close < 0) return aText.size();
  const qsizetype gt = aText.indexOf(u'>', close);
  return gt < 0 ? aText.size() : gt + 1;
}

bool IsBlockTag(const QString& aName) {
  static const QStringList kBlockTags = {
      QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
      QStringLiteral("h5"),  QStringLiteral("h6"), QStringLiteral("p"),  QStringLiteral("pre"), QStringLiteral("tr")};
  return kBlockTags.contains(aName);
}

}  // namespace

QString HTMLToText(const QString& HtmlInput) {
  if (HtmlInput.isEmpty()) return QString();
  const QStringView html(HtmlInput);
  TTextWriter writer;
  int preDepth = 0;
  qsizetype textStart = 0;
  const auto flushText = [&](qsizetype anEnd) {
    if (anEnd <= textStart) return;
    const QStringView raw = html.mid(textStart, anEnd - textStart);
    const bool isPreformatted = preDepth > 0;
    const QString text = isPreformatted ? raw.toString() : FoldSpaces(raw);
    writer.Text(DecodeCharacterReferences(text), isPreformatted);
  };
  qsizetype i = 0;
  while (i < html.size()) {
    if (html[i] != u'<') {
      ++i;
      continue;
    }
    const TTag tag = ReadTag(html, i);
    if (tag.kind == TTagKind::tkNone) {
      ++i;
      continue;
    }
    flushText(i);
    i = tag.end;
    if (tag.kind == TTagKind::tkStart && !tag.selfClosing &&
        (tag.name == QLatin1String("script") || tag.name == QLatin1String("style")))
      i = SkipRawText(html, i, tag.name);
    textStart = i;
    if (tag.kind == TTagKind::tkOther) continue;
    const bool isStart = tag.kind == TTagKind::tkStart;
    if (tag.name == QLatin1String("pre") && !tag.selfClosing)
      preDepth = isStart ? preDepth + 1 : std::max(0, preDepth - 1);
    if (isStart && tag.name == QLatin1String("br")) writer.LineBreakTag();
    else if ((isStart && tag.name == QLatin1String("hr")) || IsBlockTag(tag.name)) writer.BlockTag();
  }
  flushText(html.size());
  return writer.Result();
}

}  // namespace vlx::generation
