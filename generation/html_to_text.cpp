// HTMLToText: the HTML tokenizer's text and tags drive a writer with a pending separator.
#include <QStringList>
#include <QStringView>
#include <algorithm>

#include "document/formats/html/htmlentities.h"
#include "generation/html_tokenizer.h"
#include "generation/html_utils.h"

namespace vlx::generation {

using vlx::formats::DecodeCharacterReferences;

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The non-breaking space is not among them, so a decoded "&nbsp;" is neither folded nor trimmed.
bool IsHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Runs of white space as one space.
QString FoldSpaces(QStringView aText) {
  // Never longer than the text: written in place, then cut to its length.
  QString result(aText.size(), Qt::Uninitialized);
  // For "a \n b" the first space is written, the next two characters are skipped, and the five
  // characters become "a b".
  QChar* out = result.data();
  bool inSpace = false;
  for (const QChar c : aText) {
    if (IsHtmlSpace(c)) {
      if (!inSpace) *out++ = u' ';
      inSpace = true;
    } else {
      *out++ = c;
      inSpace = false;
    }
  }
  result.truncate(out - result.constData());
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
  // What stands between the text written so far and the next one. Nothing is written until that
  // text arrives, so separators at the start or end of the input vanish.
  enum TState { sNone = 0, sWord = 1, sSpace = 2, sLineBreak = 3, sParagraph = 4 };

  // Repeated breaks do not add up: in "a<br><br>b" the second finds sLineBreak and changes
  // nothing. A pending paragraph is not weakened either.
  void LineBreakTag() {
    if (FState == sWord || FState == sSpace) FState = sLineBreak;
  }
  void BlockTag() {
    if (FState == sWord || FState == sSpace || FState == sLineBreak) FState = sParagraph;
  }
  void Text(const QString& aText, bool isPreformatted) {
    const QString trimmed = TrimSpaces(aText);
    if (trimmed.isEmpty()) {
      // Keeps the space between inline elements, as in "<b>a</b> <b>b</b>". In the other states
      // white space alone is dropped.
      if (FState == sWord) FResult += aText;
      return;
    }
    switch (FState) {
      case sWord:
        // Preformatted text brings its own leading white space, so adding one here would double
        // it.
        if (!isPreformatted && IsHtmlSpace(aText[0])) FResult += u' ';
        break;
      case sSpace: FResult += u' '; break;
      case sLineBreak: FResult += kLineBreak; break;
      case sParagraph: FResult += kLineBreak + kLineBreak; break;
      case sNone: break;
    }
    // Written untrimmed, trailing white space included, so no space is left pending.
    if (isPreformatted) {
      FResult += aText;
      FState = sWord;
    } else {
      FResult += trimmed;
      // The trailing space is held back: "a " before a line break gives "a" and the break, without
      // a space at the line's end.
      FState = IsHtmlSpace(aText[aText.size() - 1]) ? sSpace : sWord;
    }
  }
  const QString& Result() const { return FResult; }

 private:
  TState FState = sNone;
  QString FResult;
};

// The comparison is exact, so names must arrive in lower case.
bool IsBlockTag(const QString& aName) {
  static const QStringList kBlockTags = {
      QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
      QStringLiteral("h5"),  QStringLiteral("h6"), QStringLiteral("p"),  QStringLiteral("pre"), QStringLiteral("tr")};
  return kBlockTags.contains(aName);
}

}  // namespace

QString HTMLToText(const QString& HtmlInput) {
  if (HtmlInput.isEmpty()) return QString();
  TTextWriter writer;
  int preDepth = 0;
  THtmlTokenizer tokenizer(HtmlInput);
  THtmlToken token;
  while (tokenizer.Next(token)) {
    switch (token.Kind) {
      case THtmlTokenKind::htText: {
        if (token.InRawText) break;  // script and style content
        const bool isPreformatted = preDepth > 0;
        // Folding comes before decoding, so spaces written as references inside a text are not
        // merged: "a&#32;&#32;b" keeps both.
        const QString text = isPreformatted ? token.Text : FoldSpaces(token.Text);
        // Without an ampersand there is no reference to decode.
        writer.Text(text.contains(u'&') ? DecodeCharacterReferences(text) : text, isPreformatted);
        break;
      }
      case THtmlTokenKind::htStartTag:
      case THtmlTokenKind::htEndTag: {
        const bool isStart = token.Kind == THtmlTokenKind::htStartTag;
        // A depth, so that nested elements end correctly; a stray end tag cannot take it below
        // zero. The tag also counts as a block below.
        if (token.Name == QLatin1String("pre") && !token.SelfClosing)
          preDepth = isStart ? preDepth + 1 : std::max(0, preDepth - 1);
        if (isStart && token.Name == QLatin1String("br")) writer.LineBreakTag();
        else if ((isStart && token.Name == QLatin1String("hr")) || IsBlockTag(token.Name)) writer.BlockTag();
        break;
      }
      default: break;
    }
  }
  return writer.Result();
}

}  // namespace vlx::generation
