/*
 * Gives an import a folder of its own and keeps names from imported material inside a chosen
 * folder. The constructor either ends with an existing folder in FPath or throws. ConfinedPath
 * first refuses names by their spelling, then leaves the check against the real file system to
 * ResolvePathInFolder.
 */
#include "import/common/work_folder.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "platform/rtl/exception.h"
#include "platform/rtl/safepaths.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::import {

TVlxImportWorkFolder::TVlxImportWorkFolder(const QString& aParent) {
  const QString parent = AddTrailingBackslash(aParent.isEmpty() ? GetVolatileFolder() : aParent);
  if (!QDir().mkpath(parent)) throw rtl::EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(parent));
  // mkdtemp makes the folder exclusively (never an existing one) with mode 0700.
  QByteArray pattern = QFile::encodeName(parent + QStringLiteral("import-XXXXXX"));
  // mkdtemp replaces the X's in the buffer itself, so the pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data()))
    throw rtl::EInOutError(QStringLiteral("Cannot create a work folder in \"%1\"").arg(parent));
  FPath = AddTrailingBackslash(QFile::decodeName(pattern));
}

TVlxImportWorkFolder::~TVlxImportWorkFolder() {
  if (!FPath.isEmpty()) DeleteFolder(FPath);
}

std::optional<QString> ConfinedPath(const QString& aFolder, const QString& aName, QString* aReason) {
  const auto refuse = [&](const QString& aWhy) -> std::optional<QString> {
    if (aReason) *aReason = aWhy;
    return std::nullopt;
  };
  QString name = aName;
  // Must come before the checks, which look only for "/": "..\a" becomes "../a" and is refused.
  name.replace(u'\\', u'/');
  if (name.trimmed().isEmpty()) return refuse(QStringLiteral("The name is empty"));
  if (name.contains(QChar(0))) return refuse(QStringLiteral("The name \"%1\" holds a NUL character").arg(aName));
  if (name.startsWith(u'/')) return refuse(QStringLiteral("The name \"%1\" is absolute").arg(aName));
  if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
    return refuse(QStringLiteral("The name \"%1\" names a drive").arg(aName));
  // Any ".." part is refused, even in "a/../b", which would stay inside.
  for (const QString& part : name.split(u'/'))
    if (part == QStringLiteral("..")) return refuse(QStringLiteral("The name \"%1\" leaves its folder").arg(aName));
  try {
    return rtl::ResolvePathInFolder(aFolder, name);
  } catch (const rtl::Exception& e) {
    return refuse(e.Message());
  }
}

}  // namespace vlx::import
