// The remoting interface library "u_Svr_LibVlx5" shared by the program and the project server:
// its names and ids, its record and array, the records it takes from the data service, and its
// typed errors. The services are in libvlx5_intf.h (interfaces, client proxies, event receiver)
// and libvlx5_invk.h (server invokers, event writer).
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/remoting/exceptions.h"
#include "platform/remoting/values.h"

namespace vlx::libvlx5 {

inline constexpr QLatin1String LibraryName("u_Svr_LibVlx5");
inline constexpr QLatin1String LibraryId("{DD77B08A-9EF2-4EBF-BCC0-D194A164CCD2}");
inline constexpr QLatin1String ProjectGroupId("{0A4966D2-9C44-4355-8231-2D34C685CBD6}");
inline constexpr QLatin1String LoginGroupId("{6ECB5C80-BD88-40D3-AD60-F215325A6A39}");

inline constexpr QLatin1String SvcVlx5Name("u_Svr_SvcVlx5");
inline constexpr QLatin1String SvcVlx5ServiceId("{3A92D0E1-26FE-45C9-8209-C662A0F4DFD3}");
inline constexpr QLatin1String SvcVlx5InterfaceId("{6AE18BE0-5E3F-43E0-8100-47D0A06D0A77}");
inline constexpr QLatin1String SvcLoginName("u_Svr_SvcLogin");
inline constexpr QLatin1String SvcLoginServiceId("{AA7EC5E2-7442-47A4-839B-1F31A04BEE9D}");
inline constexpr QLatin1String SvcLoginInterfaceId("{F9630EFB-468F-499A-B5AB-4A4F15AD68C9}");

inline constexpr QLatin1String DataUpdateEventName("DataUpdateEvent");
inline constexpr QLatin1String DataUpdateEventSinkId("{96648133-6086-4DAB-902D-82343C6FD222}");
inline constexpr QLatin1String DataUpdateEventInterfaceId("{1A383407-D0DC-41D5-B0F2-D83B63F8C826}");
inline constexpr QLatin1String OnDataUpdateName("OnDataUpdate");

// ---- records of the library ----

struct SVlxProjectInfo {
  QString FileName;
  bool operator==(const SVlxProjectInfo& aOther) const { return FileName == aOther.FileName; }
};

// An array of SVlxProjectInfo that owns its elements. Reading or writing outside 0..Count()-1
// raises EListError "Array index out of bounds (<index>)."; deleting there "Invalid index <index>".
class AVlxProjectInfo {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const SVlxProjectInfo& Items(int aIndex) const;
  void SetItems(int aIndex, const SVlxProjectInfo& aItem);
  // Appends; answers the new element's index.
  int Add(const SVlxProjectInfo& aItem);
  void Delete(int aIndex);
  void Clear() { FItems.clear(); }

  bool operator==(const AVlxProjectInfo& aOther) const { return FItems == aOther.FItems; }

 private:
  std::vector<SVlxProjectInfo> FItems;
};

// ---- records of the data service that the library uses ----

struct UserInfo {
  QString SessionID;
  QString UserID;
  QStringList Privileges;
  vlx::remoting::TRoArray Attributes;  // values of any type
  QByteArray UserData;
  bool operator==(const UserInfo& aOther) const = default;
};

struct DataParameter {
  QString Name;
  vlx::remoting::TRoValue Value;  // of any type
  bool operator==(const DataParameter& aOther) const = default;
};
using DataParameterArray = std::vector<DataParameter>;

// What a data request asks of one table.
struct TableRequestInfo {
  bool IncludeSchema = false;
  int MaxRecords = -1;  // -1: every row
  DataParameterArray Parameters;
  QStringList DynamicSelectFieldNames;  // empty: every field
  bool operator==(const TableRequestInfo& aOther) const = default;
};
using TableRequestInfoArray = std::vector<TableRequestInfo>;

// ---- typed errors ----

class EVlxServerException : public vlx::remoting::ERemoteError {
  VLX_CLASS_NAME(EVlxServerException)
 public:
  using vlx::remoting::ERemoteError::ERemoteError;
};

VLX_DECLARE_EXCEPTION(EVlxProjectNeedsMigrationException, EVlxServerException)
VLX_DECLARE_EXCEPTION(EVlxProjectIsTooNewException, EVlxServerException)
VLX_DECLARE_EXCEPTION(EVlxProjectIsLockedException, EVlxServerException)
VLX_DECLARE_EXCEPTION(EVlxProjectFormatIsUnknownException, EVlxServerException)
VLX_DECLARE_EXCEPTION(EVlxProjectFileDoesntExistException, EVlxServerException)
VLX_DECLARE_EXCEPTION(EVlxProjectFileIsReadOnlyException, EVlxServerException)

// The project must first be converted by an older product version, whose major number it carries;
// copies carry it too. Travels as the field "VersionToUseToMigrate" after the message.
class EVlxProjectIsTooOldException : public EVlxServerException {
  VLX_CLASS_NAME(EVlxProjectIsTooOldException)
 public:
  explicit EVlxProjectIsTooOldException(const QString& aMessage, int aVersionToUseToMigrate = 0)
      : EVlxServerException(aMessage), FVersionToUseToMigrate(aVersionToUseToMigrate) {}
  int VersionToUseToMigrate() const { return FVersionToUseToMigrate; }
  void SetVersionToUseToMigrate(int aVersion) { FVersionToUseToMigrate = aVersion; }
  void WriteFields(vlx::remoting::TRoParams& aFields) const override;
  void ReadFields(const vlx::remoting::TRoParams& aFields) override;

 private:
  int FVersionToUseToMigrate;
};

// Registers the eight error classes so that each arrives as its own class. Idempotent and
// thread-safe; the proxies, invokers and the event receiver call it themselves.
void RegisterLibVlx5();

}  // namespace vlx::libvlx5
