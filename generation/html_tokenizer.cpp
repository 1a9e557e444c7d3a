/*
 * Cuts HTML into tokens in one forward pass, with FPos as the shared read position. Next tries
 * ReadMarkup at a "<" and otherwise gathers text up to the next "<" that ReadMarkup accepts. A
 * script or style start tag leaves its end-tag prefix in FRawTextEnd, which makes the following
 * call of Next take the content whole. Raw and Inner are views into the source, so the source text
 * must outlive the tokenizer and its tokens.
 */
#include "generation/html_tokenizer.h"

#include "document/formats/html/htmlentities.h"

namespace vlx::generation {

namespace {

bool IsTokenSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool IsTokenLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The attributes of a tag's inside after its name.
QList<THtmlAttribute> ReadAttributes(QStringView aText) {
  QList<THtmlAttribute> result;
  qsizetype i = 0;
  const qsizetype n = aText.size();
  while (i < n) {
    while (i < n && (IsTokenSpace(aText[i]) || aText[i] == u'/')) ++i;
    if (i >= n) break;
    const qsizetype nameStart = i;
    while (i < n && !IsTokenSpace(aText[i]) && aText[i] != u'=' && aText[i] != u'/') ++i;
    THtmlAttribute attribute;
    attribute.Name = aText.mid(nameStart, i - nameStart).toString();
    // Looks ahead with j and leaves i at the end of the name: in "checked class=x" no "=" follows
    // the space, so checked gets no value and the next round starts at class.
    qsizetype j = i;
    while (j < n && IsTokenSpace(aText[j])) ++j;
    if (j < n && aText[j] == u'=') {
      ++j;
      while (j < n && IsTokenSpace(aText[j])) ++j;
      attribute.HasValue = true;
      if (j < n && (aText[j] == u'"' || aText[j] == u'\'')) {
        const QChar quote = aText[j];
        const qsizetype close = aText.indexOf(quote, j + 1);
        // A value whose quote is never closed takes the rest of the tag.
        const qsizetype end = close < 0 ? n : close;
        attribute.Value = aText.mid(j + 1, end - j - 1).toString();
        i = close < 0 ? n : close + 1;
      } else {
        // Only white space ends an unquoted value, so href=/a/b keeps its slashes.
        const qsizetype valueStart = j;
        while (j < n && !IsTokenSpace(aText[j])) ++j;
        attribute.Value = aText.mid(valueStart, j - valueStart).toString();
        i = j;
      }
    }
    // The name is empty when the item starts with "=": its value has been read past, but the pair
    // is dropped.
    if (!attribute.Name.isEmpty()) result.append(attribute);
    else ++i;
  }
  return result;
}

}  // namespace

QString THtmlToken::Attribute(QStringView aName) const {
  for (const THtmlAttribute& a : Attributes)
    if (QStringView(a.Name).compare(aName, Qt::CaseInsensitive) == 0) return a.Value;
  return QString();
}

bool THtmlToken::HasAttribute(QStringView aName) const {
  for (const THtmlAttribute& a : Attributes)
    if (QStringView(a.Name).compare(aName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

THtmlTokenizer::THtmlTokenizer(QStringView aHtml, THtmlTokenizerOptions anOptions)
    : FHtml(aHtml), FOptions(anOptions) {}

// Expects FPos at a "<". On success FPos moves past the markup; on false neither FPos nor aToken
// has changed, so Next can go on and use both for text.
bool THtmlTokenizer::ReadMarkup(THtmlToken& aToken) {
  const qsizetype n = FHtml.size();
  const QStringView rest = FHtml.mid(FPos);
  if (rest.startsWith(u"<!--")) {
    const qsizetype close = FHtml.indexOf(u"-->", FPos + 4);
    const qsizetype end = close < 0 ? n : close + 3;
    aToken.Kind = THtmlTokenKind::htComment;
    aToken.Inner = FHtml.mid(FPos + 4, (close < 0 ? n : close) - FPos - 4);
    aToken.Raw = FHtml.mid(FPos, end - FPos);
    FPos = end;
    return true;
  }
  // Tested before the general "<?" case, which ends at the first ">" and would cut PHP code at an
  // arrow such as $a->b.
  if (rest.startsWith(u"<?php", Qt::CaseInsensitive)) {
    const qsizetype close = FHtml.indexOf(u"?>", FPos + 5);
    const qsizetype end = close < 0 ? n : close + 2;
    aToken.Kind = THtmlTokenKind::htPhp;
    aToken.Inner = FHtml.mid(FPos + 5, (close < 0 ? n : close) - FPos - 5).trimmed();
    aToken.Raw = FHtml.mid(FPos, end - FPos);
    FPos = end;
    return true;
  }
  if (rest.size() < 2) return false;
  const QChar next = rest[1];
  if (next == u'!' || next == u'?') {
    const qsizetype close = FHtml.indexOf(u'>', FPos + 2);
    if (close < 0) return false;
    aToken.Kind = THtmlTokenKind::htOther;
    aToken.Inner = FHtml.mid(FPos + 1, close - FPos - 1);
    aToken.Raw = FHtml.mid(FPos, close + 1 - FPos);
    FPos = close + 1;
    return true;
  }
  const bool isEnd = next == u'/';
  qsizetype i = FPos + (isEnd ? 2 : 1);
  // A name must start with a letter, so the "<" in "a < b" or "<3" stays text.
  if (i >= n || !IsTokenLetter(FHtml[i])) return false;
  const qsizetype nameStart = i;
  while (i < n && !IsTokenSpace(FHtml[i]) && FHtml[i] != u'>' && FHtml[i] != u'/') ++i;
  const qsizetype nameEnd = i;
  // Null while outside a quoted value. Inside one a ">" does not end the tag, as in <a
  // title="x>y">.
  QChar quote;
  for (; i < n; ++i) {
    const QChar c = FHtml[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      // A quote only opens a value after "=".
      qsizetype k = i - 1;
      while (k > nameEnd && IsTokenSpace(FHtml[k])) --k;
      if (FHtml[k] == u'=') quote = c;
    } else if (c == u'>') {
      aToken.Kind = isEnd ? THtmlTokenKind::htEndTag : THtmlTokenKind::htStartTag;
      aToken.Name = FHtml.mid(nameStart, nameEnd - nameStart).toString().toLower();
      aToken.SelfClosing = FHtml[i - 1] == u'/';
      const qsizetype innerStart = FPos + 1;
      qsizetype innerEnd = aToken.SelfClosing ? i - 1 : i;
      // For an end tag Inner keeps the leading slash: </p> gives "/p".
      aToken.Inner = FHtml.mid(innerStart, innerEnd - innerStart);
      aToken.Raw = FHtml.mid(FPos, i + 1 - FPos);
      if (!isEnd) aToken.Attributes = ReadAttributes(FHtml.mid(nameEnd, innerEnd - nameEnd));
      FPos = i + 1;
      if (!isEnd && !aToken.SelfClosing && (aToken.Name == u"script" || aToken.Name == u"style"))
        FRawTextEnd = QStringLiteral("</") + aToken.Name;
      return true;
    }
  }
  return false;  // not closed: the "<" is text
}

bool THtmlTokenizer::Next(THtmlToken& aToken) {
  // Clears what a reused token still holds from the call before.
  aToken = THtmlToken();
  const qsizetype n = FHtml.size();
  if (FPos >= n) return false;
  if (!FRawTextEnd.isEmpty()) {
    qsizetype close = FHtml.indexOf(FRawTextEnd, FPos, Qt::CaseInsensitive);
    if (close < 0) close = n;
    // Cleared before the content is returned, so the end tag is read as markup by the next call.
    // With empty content, as in <script></script>, no text token is made and this call goes on to
    // the end tag.
    FRawTextEnd.clear();
    if (close > FPos) {
      aToken.Kind = THtmlTokenKind::htText;
      aToken.InRawText = true;
      aToken.Raw = FHtml.mid(FPos, close - FPos);
      aToken.Text = aToken.Raw.toString();
      FPos = close;
      return true;
    }
  }
  if (FHtml[FPos] == u'<' && ReadMarkup(aToken)) return true;
  // Text up to the next "<" that starts markup.
  const qsizetype start = FPos;
  // The character at FPos is text already, either a plain one or a "<" that ReadMarkup refused, so
  // the search starts behind it.
  qsizetype i = FPos + 1;
  for (;;) {
    i = FHtml.indexOf(u'<', i);
    if (i < 0) {
      i = n;
      break;
    }
    const qsizetype save = FPos;
    // ReadMarkup works at FPos, so the position is lent to the probe and put back. In "1 < 2 <b>"
    // the first "<" is refused and the second accepted, which gives the text "1 < 2 ".
    FPos = i;
    THtmlToken probe;
    const bool markup = ReadMarkup(probe);
    FPos = save;
    // The probe may have met a script or style tag. Left set, the prefix would make the next call
    // return that start tag as raw text.
    FRawTextEnd.clear();
    if (markup) break;
    ++i;
  }
  aToken.Kind = THtmlTokenKind::htText;
  aToken.Raw = FHtml.mid(start, i - start);
  aToken.Text =
      FOptions.DecodeEntities ? formats::DecodeCharacterReferences(aToken.Raw.toString()) : aToken.Raw.toString();
  // The form with the semicolon is replaced first, or "&nbsp;" would leave its ";" behind.
  if (!FOptions.DecodeEntities && FOptions.DecodeNoBreakSpace && !aToken.InRawText)
    aToken.Text.replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)))
        .replace(QStringLiteral("&nbsp"), QString(QChar(0xA0)));
  FPos = i;
  return true;
}

// Built from Name and Attributes, not from Raw: changes made to them show up, while the original
// spacing and the case of the tag name are lost.
QString HtmlTagCode(const THtmlToken& aTag) {
  QString code = aTag.Kind == THtmlTokenKind::htEndTag ? QStringLiteral("</") : QStringLiteral("<");
  code += aTag.Name;
  for (const THtmlAttribute& a : aTag.Attributes) {
    code += u' ';
    code += a.Name;
    if (!a.HasValue) continue;
    const QChar quote = a.Value.contains(u'"') ? u'\'' : u'"';
    code += u'=';
    code += quote;
    code += a.Value;
    code += quote;
  }
  if (aTag.SelfClosing) code += u'/';
  code += u'>';
  return code;
}

}  // namespace vlx::generation
