/*
 * Turns the text of one override option into a map entry: both Add methods split it with
 * SplitOverride and store the result, so a repeated name replaces the earlier value.
 */
#include "services/options/build.h"

#include "platform/rtl/strings.h"

namespace vlx::services {

bool SplitOverride(const QString& aText, QString& aName, QString& aValue) {
  QString text = rtl::Trim(aText);
  if (text.isEmpty()) return false;
  qsizetype colon = text.indexOf(u':');
  // Only the whole text is trimmed: "a : b:c" gives the name "a " and the value " b:c".
  aName = colon < 0 ? text : text.left(colon);
  aValue = colon < 0 ? QString() : text.mid(colon + 1);
  // ":x" is refused here, after aName and aValue have been written.
  return !aName.isEmpty();
}

void TVlxCliOptionsBuild::AddStringOverride(TVlxStringOverrides& aMap, const QString& aText) {
  QString name, value;
  if (SplitOverride(aText, name, value)) aMap.AddOrSetValue(name, value);
}

void TVlxCliOptionsBuild::AddListOverride(TVlxListOverrides& aMap, const QString& aText) {
  QString name, value;
  if (!SplitOverride(aText, name, value)) return;
  // Every comma splits, empty pieces stay; an empty value is an empty list.
  QStringList items = value.isEmpty() ? QStringList() : value.split(u',', Qt::KeepEmptyParts);
  aMap.AddOrSetValue(name, items);
}

}  // namespace vlx::services
