#include "import/common/zip_extract.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"

namespace vlx::import {

namespace {

struct TZipCloser {
  void operator()(zip_t* aZip) const { zip_discard(aZip); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
  void operator()(zip_file_t* aFile) const { zip_fclose(aFile); }
};

QString ZipErrorText(zip_error_t* anError) { return QString::fromUtf8(zip_error_strerror(anError)); }

[[noreturn]] void RaiseUnreadable(const QString& aName, const QString& aReason) {
  throw EZipExtractError(rtl::Format(QStringLiteral("The archive \"%s\" cannot be read: %s"), {aName, aReason}));
}

bool IsSymbolicLink(zip_t* aZip, zip_uint64_t anIndex) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(aZip, anIndex, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

class TZipExtraction {
 public:
  TZipExtraction(zip_t* aZip, const QString& aName, const QString& aTarget, const TZipExtractLimits& aLimits)
      : FZip(aZip), FName(aName), FTarget(aTarget), FLimits(aLimits) {}

  TZipExtractResult Run() {
    if (!QFileInfo(FTarget).isDir())
      throw EZipExtractError(rtl::Format(QStringLiteral("The folder \"%s\" does not exist"), {FTarget}));
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    if (count < 0) RaiseUnreadable(FName, QStringLiteral("no entry list"));
    if (count > FLimits.MaxEntries)
      throw EZipExtractError(
          rtl::Format(QStringLiteral("The archive \"%s\" holds %d entries, more than the %d allowed"),
                      {FName, qint64(count), FLimits.MaxEntries}));
    CheckDeclaredSizes(count);
    for (zip_int64_t i = 0; i < count; ++i) ExtractEntry(zip_uint64_t(i));
    return FResult;
  }

 private:
  void RaiseTooLarge() const {
    throw EZipExtractError(rtl::Format(QStringLiteral("The archive \"%s\" unpacks to more than %d bytes"),
                                       {FName, FLimits.MaxUnpackedBytes}));
  }

  // Refuses at once an archive whose own directory says it is too large.
  void CheckDeclaredSizes(zip_int64_t aCount) const {
    std::int64_t total = 0;
    for (zip_int64_t i = 0; i < aCount; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(FZip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
      if (st.size > zip_uint64_t(FLimits.MaxUnpackedBytes)) RaiseTooLarge();
      total += std::int64_t(st.size);
      if (total > FLimits.MaxUnpackedBytes) RaiseTooLarge();
    }
  }

  void Refuse(const QString& anEntry, const QString& aReason) {
    FResult.Refused << anEntry + QStringLiteral(": ") + aReason;
  }

  void ExtractEntry(zip_uint64_t anIndex) {
    const char* raw = zip_get_name(FZip, anIndex, ZIP_FL_ENC_GUESS);
    if (!raw) {
      Refuse(QStringLiteral("#%1").arg(anIndex), QStringLiteral("the entry has no name"));
      return;
    }
    const QString stored = QString::fromUtf8(raw);
    const QString problem = ZipEntryNameProblem(stored);
    if (!problem.isEmpty()) return Refuse(stored, problem);
    if (IsSymbolicLink(FZip, anIndex)) return Refuse(stored, QStringLiteral("symbolic links are not extracted"));

    QString name = stored;
    name.replace(u'\\', u'/');
    const bool isFolder = name.endsWith(u'/');
    QString target;
    try {
      target = rtl::ResolvePathInFolder(FTarget, name);
    } catch (const rtl::EPathOutsideFolder&) {
      return Refuse(stored, QStringLiteral("the entry lies outside the folder"));
    }
    if (isFolder) {
      if (!QDir().mkpath(target)) Refuse(stored, QStringLiteral("the folder cannot be created"));
      return;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
      return Refuse(stored, QStringLiteral("its folder cannot be created"));
    // A folder made for an earlier entry may not be a link, but check again what now exists.
    if (QFileInfo(target).isSymLink() || QFileInfo(target).isDir())
      return Refuse(stored, QStringLiteral("a folder or link of that name exists"));
    WriteEntry(anIndex, stored, target);
  }

  void WriteEntry(zip_uint64_t anIndex, const QString& aStored, const QString& aTarget) {
    std::unique_ptr<zip_file_t, TZipFileCloser> in(zip_fopen_index(FZip, anIndex, 0));
    if (!in) return Refuse(aStored, ZipErrorText(zip_get_error(FZip)));
    QFile out(aTarget);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Refuse(aStored, out.errorString());
    char buffer[65536];
    for (;;) {
      const zip_int64_t got = zip_fread(in.get(), buffer, sizeof buffer);
      if (got < 0) {
        const QString reason = ZipErrorText(zip_file_get_error(in.get()));
        out.close();
        out.remove();
        return Refuse(aStored, reason);
      }
      if (got == 0) break;
      FUnpacked += got;
      if (FUnpacked > FLimits.MaxUnpackedBytes) {
        out.close();
        out.remove();
        RaiseTooLarge();
      }
      if (out.write(buffer, got) != got) {
        const QString reason = out.errorString();
        out.close();
        out.remove();
        throw EZipExtractError(rtl::Format(QStringLiteral("The file \"%s\" cannot be written: %s"), {aTarget, reason}));
      }
    }
    ++FResult.FilesWritten;
  }

  zip_t* FZip;
  QString FName;
  QString FTarget;
  TZipExtractLimits FLimits;
  std::int64_t FUnpacked = 0;
  TZipExtractResult FResult;
};

}  // namespace

QString ZipEntryNameProblem(const QString& aName) {
  if (aName.isEmpty()) return QStringLiteral("the entry has no name");
  if (aName.contains(QChar(0))) return QStringLiteral("the name holds NUL");
  if (aName.startsWith(u'/') || aName.startsWith(u'\\')) return QStringLiteral("absolute names are not extracted");
  if (aName.size() >= 2 && aName[1] == u':' && aName[0].isLetter())
    return QStringLiteral("names with a drive letter are not extracted");
  const QStringList parts = QString(aName).replace(u'\\', u'/').split(u'/');
  for (const QString& part : parts)
    if (part == u"..") return QStringLiteral("names with \"..\" parts are not extracted");
  return {};
}

TZipExtractResult ExtractZipFile(const QString& aArchive, const QString& aTargetFolder,
                                 const TZipExtractLimits& aLimits) {
  int code = 0;
  const QByteArray path = QFile::encodeName(aArchive);
  TZipHandle zip(zip_open(path.constData(), ZIP_RDONLY, &code));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = ZipErrorText(&error);
    zip_error_fini(&error);
    RaiseUnreadable(aArchive, reason);
  }
  return TZipExtraction(zip.get(), aArchive, aTargetFolder, aLimits).Run();
}

TZipExtractResult ExtractZipBytes(const QByteArray& aArchive, const QString& aDisplayName, const QString& aTargetFolder,
                                  const TZipExtractLimits& aLimits) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(aArchive.constData(), zip_uint64_t(aArchive.size()), 0, &error);
  if (!source) {
    const QString reason = ZipErrorText(&error);
    zip_error_fini(&error);
    RaiseUnreadable(aDisplayName, reason);
  }
  TZipHandle zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    const QString reason = ZipErrorText(&error);
    zip_error_fini(&error);
    RaiseUnreadable(aDisplayName, reason);
  }
  zip_error_fini(&error);
  return TZipExtraction(zip.get(), aDisplayName, aTargetFolder, aLimits).Run();
}

}  // namespace vlx::import
