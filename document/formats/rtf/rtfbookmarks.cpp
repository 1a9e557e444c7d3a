/*
 * Splits link targets at the hash sign and gives out bookmark names, remembering both the answer
 * for each source name and the set of names already taken.
 */
#include "document/formats/rtf/rtfbookmarks.h"

#include "document/formats/rtf/rtfescape.h"

namespace vlx::formats {

namespace {

constexpr int kMaxBookmarkLength = 43;

}  // namespace

void SplitURLBookmark(const QString& aTarget, QString& aAddress, QString& aBookmark) {
  const qsizetype hash = aTarget.indexOf(u'#');
  aAddress = aTarget;
  aBookmark.clear();
  if (hash < 0 || (hash > 0 && !aTarget.left(hash).contains(u'.'))) return;
  aAddress = aTarget.left(hash);
  aBookmark = aTarget.mid(hash + 1);
}

QString TZVBookmarkNameMap::Get(const QString& aName) {
  const auto found = FNames.constFind(aName);
  if (found != FNames.constEnd()) return *found;
  const QString base = MakeRtfBookmarkName(aName);
  QString result = base;
  if (!base.isEmpty())
    for (int n = 1; FUsed.contains(result); ++n) {
      // The suffix replaces the tail once the limit is reached: a base of 43 characters keeps 41
      // of them before "10".
      const QString suffix = QString::number(n);
      result = base.left(kMaxBookmarkLength - suffix.size()) + suffix;
    }
  FNames.insert(aName, result);
  if (!result.isEmpty()) FUsed.insert(result);
  return result;
}

}  // namespace vlx::formats
