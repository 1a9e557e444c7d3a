// Row identifiers: 32 upper-case hexadecimal digits of a random (version 4) GUID.
#pragma once

#include <QString>

namespace vlx::rtl {

// From the installed environment (environment.h): a new GUID unless a test fixed it.
QString CreateNewId();

// True when s is 32 hexadecimal digits (either case).
bool IsValidId(const QString& s);

}  // namespace vlx::rtl
