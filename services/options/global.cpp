/*
 * Makes the project path absolute when it is set, so a later change of the current folder does not
 * alter which project it names.
 */
#include "services/options/global.h"

#include <QDir>

#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"

namespace vlx::services {

void TVlxCliOptionsGlobal::SetProjectPath(const QString& aValue) {
  if (aValue == FProjectPath) return;
  QString path = rtl::Trim(aValue);
  // A blank path stays empty instead of turning into the current folder.
  if (!path.isEmpty() && QDir::isRelativePath(path)) {
    // The only character no POSIX path may hold.
    if (path.contains(QChar(u'\0'))) throw rtl::EArgumentException(QStringLiteral("Illegal characters in path."));
    QString folder = QDir::currentPath();
    if (!folder.endsWith(u'/')) folder += u'/';
    path = folder + path;
  }
  FProjectPath = path;
}

}  // namespace vlx::services
