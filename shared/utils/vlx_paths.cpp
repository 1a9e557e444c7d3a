/*
 * Handles paths as text split on "/", and asks the system only for the current folder and the
 * program's own location. ExpandFileName does not look at the names on disk, so links are not
 * followed and a missing path expands like an existing one. ExtractFilePath and ExtractFileName
 * cut at the same last "/", so their results joined give the path back.
 */
#include "shared/utils/vlx_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vlx {

QString ExpandFileName(const QString& aPath) {
  if (aPath.isEmpty()) return QString();
  QString path = aPath;
  if (!path.startsWith(u'/')) path = IncludeTrailingPathDelimiter(QDir::currentPath()) + path;
  // Exactly two leading delimiters are kept: "//host/a" stays as it is, while "///a" becomes "/a".
  const bool leadingDouble = path.startsWith(QStringLiteral("//")) && !path.startsWith(QStringLiteral("///"));
  const bool trailing = path.endsWith(u'/');
  QStringList parts;
  for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
    if (name == QStringLiteral(".")) continue;
    if (name == QStringLiteral("..")) {
      // A ".." with no name left to remove is dropped, so "/../a" gives "/a".
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts << name;
  }
  QString result = (leadingDouble ? QStringLiteral("//") : QStringLiteral("/")) + parts.join(u'/');
  // The root already ends with "/", so nothing is added there; "/a/b/../" leaves the one name "a"
  // and gives "/a/".
  if (trailing && !parts.isEmpty()) result += u'/';
  return result;
}

QString IncludeTrailingPathDelimiter(const QString& aPath) {
  return aPath.isEmpty() || aPath.endsWith(u'/') ? aPath : aPath + u'/';
}

QString ExcludeTrailingPathDelimiter(const QString& aPath) {
  return aPath.size() > 1 && aPath.endsWith(u'/') ? aPath.left(aPath.size() - 1) : aPath;
}

QString ExtractFileName(const QString& aPath) { return aPath.mid(aPath.lastIndexOf(u'/') + 1); }

QString ExtractFilePath(const QString& aPath) { return aPath.left(aPath.lastIndexOf(u'/') + 1); }

QString GetProgramFileName() {
  // Qt knows the program path only once an application object exists; before that the link in
  // /proc is read.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return link.isEmpty() ? QString() : QFileInfo(link).absoluteFilePath();
}

QString GetProgramFolder() { return IncludeTrailingPathDelimiter(QFileInfo(GetProgramFileName()).absolutePath()); }

bool MatchesMask(const QString& aFileName, const QString& aMask) {
  // Greedy matching with one back-track point: the last "*" seen.
  qsizetype n = 0, m = 0, starMask = -1, starName = 0;
  while (n < aFileName.size()) {
    if (m < aMask.size() && aMask[m] == u'*') {
      // The star first stands for no characters, and each later mismatch lets it take one more.
      // With "a*b" and "axbb" it takes "x", then "xb", and the last "b" matches.
      starMask = m++;
      starName = n;
    } else if (m < aMask.size() && (aMask[m] == u'?' || aMask[m].toCaseFolded() == aFileName[n].toCaseFolded())) {
      ++m;
      ++n;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < aMask.size() && aMask[m] == u'*') ++m;
  return m == aMask.size();
}

}  // namespace vlx
