// The run-time library that scripts see: the classes unit (lists, string lists, streams,
// parser, collections, components) and the SysUtils routines, each registered by its
// Pascal declaration into a registry. Exception and its classes are part of the language
// (the System scope) and need no registration.
//
// Registration steps run once per registry; later calls do nothing. Routines that cannot mean
// anything here (resource streams of a Windows module, raw memory access, component streaming)
// raise ENotSupportedException with a message that says why.
//
// Dates: DateToStr and friends use fixed formats ("yyyy-mm-dd", "hh:nn:ss"), so that output does
// not depend on the machine; FormatDateTime takes the Delphi format specifiers.
#pragma once

#include "platform/pascal/host.h"

namespace vlx::pascal {

// Constants, types, classes and global routines of the classes unit.
void RegisterClassesUnit(TPascalRegistry& aRegistry);
// TReplaceFlags, TTimeStamp, TSystemTime, the file and time constants and the 116 routines.
void RegisterSysUtilsUnit(TPascalRegistry& aRegistry);
// Both, classes first.
void RegisterRuntimeLibrary(TPascalRegistry& aRegistry);

// Every byte of a script stream object from its start, as TMemoryStream.LoadFromStream takes them:
// the stream is left at its end. Raises EArgumentException when the object is no stream.
QByteArray ScriptStreamBytes(TObjectObj& aStream);

// The formats the date routines use.
QString FormatDateTimeText(const QString& aFormat, double aDateTime);
// Delphi FormatFloat: sections "pos;neg;zero", 0 # . , E+ E- and quoted literals.
QString FormatFloatText(const QString& aFormat, double aValue);
// Delphi StrToFloat with "." as decimal separator; false when the text is not a number.
bool TryTextToFloat(const QString& aText, double& aValue);

}  // namespace vlx::pascal
