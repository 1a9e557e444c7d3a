/*
 * Turns style numbers into header fields and header fields back into indexes, for text and
 * paragraph styles alike. Both kinds share one name lookup and one parser over the common
 * collection base, so the two pairs of public functions differ only in the collection they pass
 * and in the extra number check for text styles.
 */
#include "document/formats/zvf/zvfstylerefs.h"

#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Inner quotes are doubled so that the closing quote can be told apart: a"b is written as "a""b".
QByteArray QuotedName(const QString& aName) {
  QString quoted = aName;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return (u'"' + quoted + u'"').toUtf8();
}

int FindByName(const TCustomZVInfos& aStyles, const QString& aName) {
  for (int i = 0; i < aStyles.Count(); ++i)
    if (aStyles.InfoAt(i).StyleName() == aName) return i;
  // An unknown name falls back to index 0, so callers cannot tell it from a match on the first
  // style.
  return 0;
}

bool ParseStyleRef(const TCustomZVInfos& aStyles, TZVCodePage aCodePage, const char*& p, int& aIndex, bool& aNameUsed,
                   bool aUTF8) {
  if (!p) return false;
  // The number is tried first. When the field is neither form, the function returns false with
  // aNameUsed left as the caller set it.
  if (ParseZvfInt(p, aIndex)) {
    aNameUsed = false;
    return true;
  }
  if (*p != '"') return false;
  aNameUsed = true;
  QByteArray raw;
  ParseZvfQuotedStr(p, raw);
  aIndex = FindByName(aStyles, ZvfStrToWide(raw, aUTF8, aCodePage));
  return true;
}

}  // namespace

int FindTextStyleByName(const TZVStyle& aZVStyle, const QString& aName) {
  return FindByName(aZVStyle.TextStyles(), aName);
}
int FindParaStyleByName(const TZVStyle& aZVStyle, const QString& aName) {
  return FindByName(aZVStyle.ParaStyles(), aName);
}

QByteArray ZvfTextStyleRef(const TZVStyle& aZVStyle, bool aUseNames, int aStyleNo) {
  // The bounds are checked before the style is indexed. Out-of-range values, negative ones
  // included, come out as plain numbers.
  if (aUseNames && aStyleNo >= 0 && aStyleNo < 2147483647 && aStyleNo < aZVStyle.TextStyles().Count())
    return QuotedName(aZVStyle.TextStyles()[aStyleNo].StyleName());
  return QByteArray::number(aStyleNo);
}

QByteArray ZvfParaStyleRef(const TZVStyle& aZVStyle, bool aUseNames, int aIndex) {
  if (aUseNames && aIndex >= 0 && aIndex < aZVStyle.ParaStyles().Count())
    return QuotedName(aZVStyle.ParaStyles()[aIndex].StyleName());
  return QByteArray::number(aIndex);
}

bool ParseZvfTextStyleRef(const TZVStyle& aZVStyle, const char*& p, int& aStyleNo, bool& aNameUsed, bool aUTF8) {
  return ParseStyleRef(aZVStyle.TextStyles(), aZVStyle.DefCodePage, p, aStyleNo, aNameUsed, aUTF8);
}

bool ParseZvfParaStyleRef(const TZVStyle& aZVStyle, const char*& p, int& aIndex, bool& aNameUsed, bool aUTF8) {
  return ParseStyleRef(aZVStyle.ParaStyles(), aZVStyle.DefCodePage, p, aIndex, aNameUsed, aUTF8);
}

}  // namespace vlx::formats
