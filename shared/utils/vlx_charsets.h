// The character-set and locale tables.
#pragma once

#include <QList>
#include <QString>

namespace vlx {

struct TVlxCharsetEntry {
  QString CharsetName;
  QString DisplayName;
  int Charset;
  int CodePage;
  QString HtmlCharset;
};
const QList<TVlxCharsetEntry>& VlxCharsets();
// The code page of a project's character set (a charset number of VlxCharsets, as the project
// options offer them); 1252 when the number is not in the table. Not the document model's font
// charset conversion (CodePageOfCharset in document/model/zvcodepages.h), which knows more charsets
// and answers 0 for unknown ones.
int CharsetToCodePage(int aCharset);

struct TVlxLocaleInfo {
  QString Name;  // a lower-case language tag
  quint32 Lcid = 0;
  int CodePageId = 0;  // the ANSI code page, or 0
};
const QList<TVlxLocaleInfo>& VlxLocales();
// The row of a language tag: its full form ("fr" is taken as "fr-fr") wins over its two letters.
TVlxLocaleInfo GetLocaleInfoFromTag(const QString& aTag);

}  // namespace vlx
