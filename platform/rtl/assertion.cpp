#include "platform/rtl/assertion.h"

namespace vlx::rtl {

namespace {

// __FILE__ holds the compiler's path, absolute or from the build folder; the part below the
// source root is enough.
QString SourcePath(const char* aFile) {
  const QString path = QString::fromUtf8(aFile);
  for (const QString& root : {QStringLiteral(VLX_SOURCE_ROOT), QStringLiteral(VLX_SOURCE_ROOT_FROM_BUILD)})
    if (!root.isEmpty() && path.startsWith(root)) return path.mid(root.size());
  return path;
}

}  // namespace

void AssertionFailed(const char* aCondition, const char* aFile, int aLine) {
  throw EAssertionFailed(QStringLiteral("Assertion failed: %1 (%2, line %3)")
                             .arg(QString::fromUtf8(aCondition), SourcePath(aFile))
                             .arg(aLine));
}

}  // namespace vlx::rtl
