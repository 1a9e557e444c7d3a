// File names made from project content (captions, help ids, extensions) and paths that must stay
// inside a folder. Every writer that names files after content goes through these two.
#pragma once

#include <QString>

#include "platform/rtl/exception.h"

namespace vlx::rtl {

// A path that leaves the folder it must stay in.
VLX_DECLARE_EXCEPTION(EPathOutsideFolder, EInOutError)

// One file-name component made from aText: "/", "\", NUL and control characters become
// aReplacement; a result that is empty, "." or ".." becomes aReplacement alone (or "_" when
// aReplacement is itself unsafe).
QString SafeFileNameComponent(const QString& aText, QChar aReplacement = u'_');

// aPath (relative to aBaseFolder, or absolute) resolved as the system would open it: "." and ".."
// applied and every symbolic link of the existing part followed. Raises EPathOutsideFolder
// "The path "<path>" is outside the folder "<base>"" unless the result is aBaseFolder or below it,
// and EInOutError when aBaseFolder does not exist or a path holds NUL. The result is absolute and
// canonical for the part that exists; the rest need not exist yet.
QString ResolvePathInFolder(const QString& aBaseFolder, const QString& aPath);

}  // namespace vlx::rtl
