#include "platform/rtl/safepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <filesystem>

namespace vlx::rtl {

namespace {

bool IsUnsafeChar(QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Symbolic links a path may pass through before the resolution gives up (as the system's ELOOP).
constexpr int MaxLinks = 40;

}  // namespace

QString SafeFileNameComponent(const QString& aText, QChar aReplacement) {
  if (IsUnsafeChar(aReplacement) || aReplacement == u'.') aReplacement = u'_';
  QString result = aText;
  for (QChar& c : result)
    if (IsUnsafeChar(c)) c = aReplacement;
  if (result.isEmpty() || result == QStringLiteral(".") || result == QStringLiteral("..")) return QString(aReplacement);
  return result;
}

QString ResolvePathInFolder(const QString& aBaseFolder, const QString& aPath) {
  if (aBaseFolder.contains(QChar(0)) || aPath.contains(QChar(0)))
    throw EInOutError(QStringLiteral("The path \"%1\" holds a NUL character").arg(aPath));
  const QString base = QFileInfo(aBaseFolder).canonicalFilePath();
  if (base.isEmpty() || !QFileInfo(base).isDir())
    throw EInOutError(QStringLiteral("The folder \"%1\" does not exist").arg(aBaseFolder));

  // Walk the components as the system does: ".." goes to the parent of what was resolved so far,
  // and a component that is a link is replaced by its target before the walk goes on.
  QStringList pending = aPath.split(u'/', Qt::SkipEmptyParts);
  QString current = QDir::isAbsolutePath(aPath) ? QStringLiteral("/") : base;
  bool exists = true;
  int links = 0;
  while (!pending.isEmpty()) {
    const QString part = pending.takeFirst();
    if (part == QStringLiteral(".")) continue;
    if (part == QStringLiteral("..")) {
      current = current == QStringLiteral("/") ? current : QFileInfo(current).path();
      exists = QFileInfo::exists(current);
      continue;
    }
    const QString next = current == QStringLiteral("/") ? current + part : current + u'/' + part;
    const QFileInfo info(next);
    if (exists && info.isSymLink()) {
      if (++links > MaxLinks) throw EInOutError(QStringLiteral("Too many symbolic links in \"%1\"").arg(aPath));
      std::error_code ec;
      const QString target = QString::fromStdString(std::filesystem::read_symlink(next.toStdString(), ec).string());
      if (ec) throw EInOutError(QStringLiteral("Cannot read the link \"%1\"").arg(next));
      QStringList rest = target.split(u'/', Qt::SkipEmptyParts);
      rest.append(pending);
      pending = rest;
      if (target.startsWith(u'/')) current = QStringLiteral("/");  // a relative target goes on from the link's folder
      continue;
    }
    current = next;
    exists = exists && info.exists();
  }
  if (current != base && !current.startsWith(base == QStringLiteral("/") ? base : base + u'/'))
    throw EPathOutsideFolder(QStringLiteral("The path \"%1\" is outside the folder \"%2\"").arg(aPath, aBaseFolder));
  return current;
}

}  // namespace vlx::rtl
