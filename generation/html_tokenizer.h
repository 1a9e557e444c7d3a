// A small HTML tokenizer: text runs, start and end tags with their attributes, comments, PHP
// blocks and other markup declarations, in document order. It never fails: a "<" that starts no
// markup is text, an unclosed tag or comment runs to the end. Raw-text elements (script, style)
// give their content as one text token. Entity handling is an option of each tokenizer: with it
// off, text comes as written.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace vlx::generation {

enum class THtmlTokenKind { htText, htStartTag, htEndTag, htComment, htPhp, htOther };

struct THtmlAttribute {
  QString Name;  // as written
  QString Value;
  bool HasValue = false;
};

struct THtmlToken {
  THtmlTokenKind Kind = THtmlTokenKind::htText;
  QStringView Raw;           // the token as written
  QString Name;              // tags: the name in lower case
  QStringView Inner;         // tags: between the brackets, without a closing "/"; comments and PHP: the content
  QString Text;              // text: as written, or with character references decoded
  bool SelfClosing = false;  // "<br/>"
  bool InRawText = false;    // text inside script or style
  QList<THtmlAttribute> Attributes;

  // The value of the first attribute of that name (ignoring case); empty when absent.
  QString Attribute(QStringView aName) const;
  bool HasAttribute(QStringView aName) const;
};

struct THtmlTokenizerOptions {
  bool DecodeEntities = false;  // character references in text decoded
  // Without DecodeEntities: "&nbsp;" and "&nbsp" in text become U+00A0, other references stay.
  bool DecodeNoBreakSpace = false;
};

class THtmlTokenizer {
 public:
  explicit THtmlTokenizer(QStringView aHtml, THtmlTokenizerOptions anOptions = {});
  // The next token; false at the end.
  bool Next(THtmlToken& aToken);

 private:
  bool ReadMarkup(THtmlToken& aToken);
  QStringView FHtml;
  THtmlTokenizerOptions FOptions;
  qsizetype FPos = 0;
  QString FRawTextEnd;  // "</script" while inside a raw-text element
};

// The tag written back: "<" + name, each attribute with its value in double quotes (an empty value
// kept as =""; a value holding a double quote in single quotes), "/" for a self-closing tag, ">".
QString HtmlTagCode(const THtmlToken& aTag);

}  // namespace vlx::generation
