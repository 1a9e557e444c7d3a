// Shared by the run-time library sources: the table of open file handles.
#pragma once

#include <QFile>

namespace vlx::pascal::rtlimpl {

// Opens aName with a FileOpen/FileCreate mode; -1 on failure.
int OpenHandle(const QString& aName, int aMode, bool aCreate);
QFile* HandleFile(int aHandle);  // nullptr for unknown handles
void CloseHandle(int aHandle);

// DOS-packed date-time of the file-age routines and back.
int DateTimeToFileDate(double aDateTime);
double FileDateToDateTime(int aFileDate);

}  // namespace vlx::pascal::rtlimpl
