/*
 * Loads shared objects on demand and hands out the addresses of their symbols. A process-wide
 * handle table keyed by path lets later calls for a loaded module skip dlopen and go straight to
 * dlsym.
 */
#include "platform/rtl/modules.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>

#include "platform/rtl/format.h"

namespace vlx::rtl {

QString OwnModulePath(const QString& aFileName) {
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return QDir(dir).absoluteFilePath(aFileName);
}

void* OwnModuleEntry(const QString& aFileName, const char* aSymbol) {
  static std::mutex lock;
  static QHash<QString, void*> handles;  // by path; never closed
  std::lock_guard<std::mutex> hold(lock);
  const QString path = OwnModulePath(aFileName);
  void* handle = handles.value(path);
  // Clears an error left by an earlier call, so that the text read below belongs to this one.
  dlerror();
  if (!handle) {
    handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // A failed load is not remembered, so the next call tries again.
    if (handle) handles.insert(path, handle);
  }
  void* symbol = handle ? dlsym(handle, aSymbol) : nullptr;
  if (!symbol) {
    const char* reason = dlerror();
    throw EModuleError(Format(QStringLiteral("The module \"%s\" could not be loaded: %s"),
                              {path, QString::fromLocal8Bit(reason ? reason : "unknown reason")}));
  }
  return symbol;
}

}  // namespace vlx::rtl
