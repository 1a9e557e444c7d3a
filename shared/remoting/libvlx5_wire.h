// How the library's types travel: each record as a record value of its own type name, each array
// as an array value (nil reads as empty). Readers are strict: a record of another type name, a
// missing field or a field of another type raises EMessageFormatError naming the record and field.
#pragma once

#include "platform/remoting/values.h"
#include "shared/remoting/libvlx5_types.h"

namespace vlx::libvlx5::wire {

using vlx::remoting::TRoParams;
using vlx::remoting::TRoType;
using vlx::remoting::TRoValue;

vlx::remoting::TRoValue ToValue(const SVlxProjectInfo& aValue);
vlx::remoting::TRoValue ToValue(const AVlxProjectInfo& aValue);
vlx::remoting::TRoValue ToValue(const UserInfo& aValue);
vlx::remoting::TRoValue ToValue(const DataParameterArray& aValue);
vlx::remoting::TRoValue ToValue(const TableRequestInfoArray& aValue);

SVlxProjectInfo ProjectInfoFrom(const TRoValue& aValue);
AVlxProjectInfo ProjectInfoArrayFrom(const TRoValue& aValue);
UserInfo UserInfoFrom(const TRoValue& aValue);  // Null gives an empty UserInfo
DataParameterArray DataParameterArrayFrom(const TRoValue& aValue);
TableRequestInfoArray TableRequestInfoArrayFrom(const TRoValue& aValue);

// Values of the wire types.
inline TRoValue W(const QString& aValue) { return TRoValue::WideString(aValue); }
inline TRoValue U(const QString& aValue) { return TRoValue::Utf8String(aValue); }
inline TRoValue B(bool aValue) { return TRoValue::Boolean(aValue); }
inline TRoValue I(std::int32_t aValue) { return TRoValue::Integer(aValue); }
inline TRoValue I64(std::int64_t aValue) { return TRoValue::Int64(aValue); }
inline TRoValue DT(double aValue) { return TRoValue::DateTime(aValue); }
inline TRoValue Bin(const QByteArray& aValue) { return TRoValue::Binary(aValue); }
inline TRoValue Strings(const QStringList& aValue) { return TRoValue::Utf8StringArray(aValue); }

// Typed reads of named parameters (strict, see TRoParams::Get).
QString ReadWide(const TRoParams& aParams, const QString& aName);
QString ReadUtf8(const TRoParams& aParams, const QString& aName);
bool ReadBoolean(const TRoParams& aParams, const QString& aName);
std::int32_t ReadInteger(const TRoParams& aParams, const QString& aName);
std::int64_t ReadInt64(const TRoParams& aParams, const QString& aName);
double ReadDateTime(const TRoParams& aParams, const QString& aName);
QByteArray ReadBinary(const TRoParams& aParams, const QString& aName);
QStringList ReadStringArray(const TRoParams& aParams, const QString& aName);
const TRoValue& ReadAny(const TRoParams& aParams, const QString& aName);

}  // namespace vlx::libvlx5::wire
