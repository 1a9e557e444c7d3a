// Modules of our own: shared objects built beside the program that hold code (and the libraries it
// brings) a run may never need, loaded when first used. A module is looked for only in the
// program's own folder, never in the working folder or on the search path, and stays loaded for
// the run: what it made holds its code.
#pragma once

#include <QString>

#include "platform/rtl/exception.h"

namespace vlx::rtl {

// A module that cannot be loaded or lacks its entry.
VLX_DECLARE_EXCEPTION(EModuleError, Exception)

// The absolute path of the module aFileName ("vlx6tcp.so") in the program's folder.
QString OwnModulePath(const QString& aFileName);

// The address of aSymbol in the module aFileName, loading the module at the first call. Raises
// EModuleError "The module "<path>" could not be loaded: <reason>".
void* OwnModuleEntry(const QString& aFileName, const char* aSymbol);

}  // namespace vlx::rtl
