/*
 * Unpacks a zip archive, opened through libzip from a file or from memory, below an existing
 * folder. Both entry points end in the same run, which checks the entry count and the sizes the
 * archive declares before anything is written, then takes the entries in directory order. An entry
 * that cannot be taken becomes a line in the result and the run goes on; a crossed limit or a
 * failed write raises and ends it. The running byte total spans all entries, so one extraction
 * object serves one archive.
 */
#include "import/common/zip_extract.h"

#include <sys/stat.h>
#include "document/formats/zip/zip_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "import/common/work_folder.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"

namespace vlx::import {

namespace {

using vlx::formats::ZipApi;

// zip_discard closes the archive without writing changes back, which suits handles that are only
// read.
struct TZipCloser {
  void operator()(zip_t* aZip) const { ZipApi().zip_discard(aZip); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
  void operator()(zip_file_t* aFile) const { ZipApi().zip_fclose(aFile); }
};

QString ZipErrorText(zip_error_t* anError) { return QString::fromUtf8(ZipApi().zip_error_strerror(anError)); }

[[noreturn]] void RaiseUnreadable(const QString& aName, const QString& aReason) {
  throw EZipExtractError(rtl::Format(QStringLiteral("The archive \"%s\" cannot be read: %s"), {aName, aReason}));
}

// For an entry made on Unix the upper 16 bits of the external attributes hold the file mode:
// 0xA1FF0000 gives 0xA1FF, octal 120777, whose type bits 0120000 are S_IFLNK.
bool IsSymbolicLink(zip_t* aZip, zip_uint64_t anIndex) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (ZipApi().zip_file_get_external_attributes(aZip, anIndex, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

class TZipExtraction {
 public:
  TZipExtraction(zip_t* aZip, const QString& aName, const QString& aTarget, const TZipExtractLimits& aLimits)
      : FZip(aZip), FName(aName), FTarget(aTarget), FLimits(aLimits) {}

  TZipExtractResult Run() {
    if (!QFileInfo(FTarget).isDir())
      throw EZipExtractError(rtl::Format(QStringLiteral("The folder \"%s\" does not exist"), {FTarget}));
    const zip_int64_t count = ZipApi().zip_get_num_entries(FZip, 0);
    if (count < 0) RaiseUnreadable(FName, QStringLiteral("no entry list"));
    if (count > FLimits.MaxEntries)
      throw EZipExtractError(
          rtl::Format(QStringLiteral("The archive \"%s\" holds %d entries, more than the %d allowed"),
                      {FName, qint64(count), FLimits.MaxEntries}));
    // Must come before the first write, so that an archive declaring too much leaves nothing
    // behind.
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
      ZipApi().zip_stat_init(&st);
      // An entry without a known size is passed over here; WriteEntry still counts its real bytes.
      if (ZipApi().zip_stat_index(FZip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
      // Tested before the cast below, because a size beyond the signed range would turn negative
      // and lower the total. With the 1 GiB default, two entries of 600 MiB each pass this test,
      // and their sum of 1200 MiB raises at the second.
      if (st.size > zip_uint64_t(FLimits.MaxUnpackedBytes)) RaiseTooLarge();
      total += std::int64_t(st.size);
      if (total > FLimits.MaxUnpackedBytes) RaiseTooLarge();
    }
  }

  void Refuse(const QString& aReason) { FResult.Refused << aReason; }

  void ExtractEntry(zip_uint64_t anIndex) {
    // libzip converts the name to UTF-8 from the encoding it guesses, so fromUtf8 fits.
    const char* raw = ZipApi().zip_get_name(FZip, anIndex, ZIP_FL_ENC_GUESS);
    if (!raw) {
      Refuse(QStringLiteral("The entry #%1 has no name").arg(anIndex));
      return;
    }
    const QString stored = QString::fromUtf8(raw);
    if (IsSymbolicLink(FZip, anIndex))
      return Refuse(rtl::Format(QStringLiteral("The entry \"%s\" is a symbolic link"), {stored}));
    QString reason;
    const std::optional<QString> confined = ConfinedPath(FTarget, stored, &reason);
    if (!confined) return Refuse(reason);
    const QString target = *confined;
    const bool isFolder = QString(stored).replace(u'\\', u'/').endsWith(u'/');
    if (isFolder) {
      if (!QDir().mkpath(target)) Refuse(rtl::Format(QStringLiteral("The folder \"%s\" cannot be created"), {stored}));
      return;
    }
    // An archive need not list its folders, or may list them after their files, so the parent is
    // made here.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
      return Refuse(rtl::Format(QStringLiteral("The folder of \"%s\" cannot be created"), {stored}));
    // A folder made for an earlier entry may not be a link, but check again what now exists.
    if (QFileInfo(target).isSymLink() || QFileInfo(target).isDir())
      return Refuse(rtl::Format(QStringLiteral("A folder or link named \"%s\" exists"), {stored}));
    WriteEntry(anIndex, stored, target);
  }

  void WriteEntry(zip_uint64_t anIndex, const QString& aStored, const QString& aTarget) {
    std::unique_ptr<zip_file_t, TZipFileCloser> in(ZipApi().zip_fopen_index(FZip, anIndex, 0));
    if (!in)
      return Refuse(rtl::Format(QStringLiteral("The entry \"%s\" cannot be read: %s"),
                                {aStored, ZipErrorText(ZipApi().zip_get_error(FZip))}));
    QFile out(aTarget);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return Refuse(
          rtl::Format(QStringLiteral("The entry \"%s\" cannot be written: %s"), {aStored, out.errorString()}));
    char buffer[65536];
    for (;;) {
      const zip_int64_t got = ZipApi().zip_fread(in.get(), buffer, sizeof buffer);
      if (got < 0) {
        const QString reason = ZipErrorText(ZipApi().zip_file_get_error(in.get()));
        // A damaged entry leaves no partial file and costs only itself: the run goes on with the
        // next one.
        out.close();
        out.remove();
        return Refuse(rtl::Format(QStringLiteral("The entry \"%s\" cannot be read: %s"), {aStored, reason}));
      }
      if (got == 0) break;
      // Counts the bytes really unpacked, since declared sizes may be missing or wrong. The test
      // comes before the write, so the block that crosses the limit never reaches the disk.
      FUnpacked += got;
      if (FUnpacked > FLimits.MaxUnpackedBytes) {
        out.close();
        out.remove();
        RaiseTooLarge();
      }
      if (out.write(buffer, got) != got) {
        // The text is taken first because closing or removing a QFile can reset its error.
        const QString reason = out.errorString();
        out.close();
        out.remove();
        throw EZipExtractError(rtl::Format(QStringLiteral("The file \"%s\" cannot be written: %s"), {aTarget, reason}));
      }
    }
    // Reached only when the entry was read to its end, at once for an empty one. A second entry of
    // the same name overwrites the first file and counts again.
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

TZipExtractResult ExtractZipFile(const QString& aArchive, const QString& aTargetFolder,
                                 const TZipExtractLimits& aLimits) {
  int code = 0;
  const QByteArray path = QFile::encodeName(aArchive);
  TZipHandle zip(ZipApi().zip_open(path.constData(), ZIP_RDONLY, &code));
  if (!zip) {
    zip_error_t error;
    // zip_open reports a bare code, which needs an error object to become text. The object is
    // released before RaiseUnreadable, which does not return.
    ZipApi().zip_error_init_with_code(&error, code);
    const QString reason = ZipErrorText(&error);
    ZipApi().zip_error_fini(&error);
    RaiseUnreadable(aArchive, reason);
  }
  return TZipExtraction(zip.get(), aArchive, aTargetFolder, aLimits).Run();
}

TZipExtractResult ExtractZipBytes(const QByteArray& aArchive, const QString& aDisplayName, const QString& aTargetFolder,
                                  const TZipExtractLimits& aLimits) {
  zip_error_t error;
  ZipApi().zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It reads the bytes of aArchive in place, so they
  // must stay alive until the handle is discarded at the end of this function.
  zip_source_t* source =
      ZipApi().zip_source_buffer_create(aArchive.constData(), zip_uint64_t(aArchive.size()), 0, &error);
  if (!source) {
    const QString reason = ZipErrorText(&error);
    ZipApi().zip_error_fini(&error);
    RaiseUnreadable(aDisplayName, reason);
  }
  TZipHandle zip(ZipApi().zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    // After a failed open the source still belongs to the caller; after a successful one the
    // archive owns it and zip_discard releases it.
    ZipApi().zip_source_free(source);
    const QString reason = ZipErrorText(&error);
    ZipApi().zip_error_fini(&error);
    RaiseUnreadable(aDisplayName, reason);
  }
  ZipApi().zip_error_fini(&error);
  return TZipExtraction(zip.get(), aDisplayName, aTargetFolder, aLimits).Run();
}

}  // namespace vlx::import
