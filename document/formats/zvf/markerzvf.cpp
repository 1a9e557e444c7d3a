/*
 * Writes and reads what a list marker stores beyond other items: a header tail of space-separated
 * fields and an optional extra line. The writer and reader of the tail mirror each other, so field
 * order and quoting must change in both together.
 */
#include "document/formats/zvf/markerzvf.h"

#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"

namespace vlx::formats {

using namespace vlx::model;

QByteArray ZvfMarkerHeaderTail(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aUseStyleNames) {
  QByteArray ref;
  const TZVListInfos& lists = aZVStyle.ListStyles();
  const bool valid = aMarker.ListNo >= 0 && aMarker.ListNo < lists.Count();
  // A ListNo outside the list styles is written as a number even when names are wanted, so it
  // survives as it is.
  if (const TZVListInfo* list = aUseStyleNames && valid ? &lists.ListAt(aMarker.ListNo) : nullptr) {
    QByteArray name = ZvfUtf8Str(list->StyleName());
    // ParseZvfQuotedStr folds doubled quotes back: the name A"B is stored as "A""B".
    name.replace("\"", "\"\"");
    ref = '"' + name + '"';
  } else {
    ref = QByteArray::number(aMarker.ListNo);
  }
  return ref + ' ' + QByteArray::number(aMarker.Level) + ' ' + QByteArray::number(aMarker.StartFrom) + ' ' +
         (aMarker.Reset ? '1' : '0');
}

QList<QByteArray> ZvfMarkerExtraLines(const TZVMarker& aMarker) {
  if (aMarker.NoHTMLImageSize) return {QByteArrayLiteral("nohtmlsize=1")};
  return {};
}

bool ReadZvfMarkerExtraLine(const QByteArray& aLine, TZVMarker& aMarker) {
  const qsizetype eq = aLine.indexOf('=');
  if (eq < 0 || aLine.left(eq) != "nohtmlsize") return false;
  // A value other than "1" switches the flag off, and the line still counts as consumed.
  aMarker.NoHTMLImageSize = aLine.mid(eq + 1) == "1";
  return true;
}

bool ReadZvfMarkerHeaderTail(const char*& p, TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aUTF8Strings,
                             bool& aNameUsed) {
  aNameUsed = *p == '"';
  if (aNameUsed) {
    QByteArray raw;
    ParseZvfQuotedStr(p, raw);
    const QString name = ZvfStrToWide(raw, aUTF8Strings, aZVStyle.DefCodePage);
    const TZVListInfos& lists = aZVStyle.ListStyles();
    aMarker.ListNo = 0;
    // The first of several equal names wins.
    for (int i = 0; i < lists.Count(); ++i)
      if (lists.ListAt(i).StyleName() == name) {
        aMarker.ListNo = i;
        break;
      }
  } else if (!ParseZvfInt(p, aMarker.ListNo)) {
    return false;
  }
  int reset = 0;
  // Each call also steps over the space after its number, leaving p at the next field.
  if (!ParseZvfInt(p, aMarker.Level) || !ParseZvfInt(p, aMarker.StartFrom) || !ParseZvfInt(p, reset)) return false;
  aMarker.Reset = reset != 0;
  return true;
}

}  // namespace vlx::formats
