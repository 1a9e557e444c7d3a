/*
 * Builds a ZIP archive on libzip's deferred model: adding an entry records a source, and its data
 * is compressed and written in Close. A Create call must succeed first, then entries are added,
 * then Close ends the packer's life, as it takes no new target afterwards. libzip writes a file
 * target itself, while a stream target is assembled in a memory buffer and copied out last. Once
 * FFailed is set, further adds return false and Close throws the work away.
 */
#include "document/formats/zip/zippacker.h"

#include "document/formats/zip/zip_api.h"

#include <QFile>
#include <QFileInfo>

#include "platform/rtl/streams.h"

namespace vlx::formats {

namespace {

// MS-DOS time and date; years outside 1980-2107 are clamped.
void DosTime(const QDateTime& aWhen, zip_uint16_t& aTime, zip_uint16_t& aDate) {
  QDate date = aWhen.date();
  QTime time = aWhen.time();
  if (!date.isValid() || date.year() < 1980) {
    // 1 January 1980, the earliest date the format holds; an invalid date gets it too.
    aDate = (1 << 5) | 1;
    aTime = 0;
    return;
  }
  if (date.year() > 2107) {
    date = QDate(2107, 12, 31);
    // Seconds are stored in steps of two, so 58 is the last one that fits.
    time = QTime(23, 59, 58);
  }
  // Hours start at bit 11 and minutes at bit 5, with halved seconds below: 13:45:30 gives 26624 +
  // 1440 + 15 = 28079.
  aTime = static_cast<zip_uint16_t>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
  // Years since 1980 start at bit 9 and months at bit 5: 15 March 2024 gives 22528 + 96 + 15 =
  // 22639.
  aDate = static_cast<zip_uint16_t>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
}

// The end record of an archive without entries (libzip writes nothing for one).
QByteArray EmptyArchive() {
  QByteArray bytes(22, '\0');
  bytes[0] = 'P';
  bytes[1] = 'K';
  bytes[2] = 5;
  bytes[3] = 6;
  return bytes;
}

}  // namespace

TZVZipPacker::TZVZipPacker(TZVZipClock aClock) : FClock(std::move(aClock)) {
  // Calling an empty std::function throws, so AddSource relies on a clock being set here.
  if (!FClock) {
    FClock = [] { return QDateTime::currentDateTime(); };
  }
}

TZVZipPacker::~TZVZipPacker() {
  if (!FClosed && (FZip || !FZipFileName.isEmpty())) {
    // A packer dropped without Close counts as failed, so Close removes the partial file instead
    // of completing it.
    FFailed = true;
    Close();
  }
  Discard();
}

bool TZVZipPacker::CreateZipFile(const QString& aFileName) {
  if (FZip || FZipStream || FClosed) {
    return false;
  }
  // libzip does not write the file until it closes the archive, so this trial open reports an
  // unusable path now.
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  file.close();
  int error = 0;
  FZip = ZipApi().zip_open(QFile::encodeName(aFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!FZip) {
    QFile::remove(aFileName);
    return false;
  }
  FZipFileName = aFileName;
  return true;
}

bool TZVZipPacker::CreateZipInStream(vlx::rtl::TStream* aStream) {
  if (FZip || FZipStream || FClosed || !aStream) {
    return false;
  }
  zip_error_t error;
  ZipApi().zip_error_init(&error);
  FBuffer = ZipApi().zip_source_buffer_create(nullptr, 0, 0, &error);
  if (FBuffer) {
    // The archive takes over one reference and releases it when closed. The extra one keeps the
    // buffer readable for CopyBufferToStream, and Discard gives it back.
    ZipApi().zip_source_keep(FBuffer);
    FZip = ZipApi().zip_open_from_source(FBuffer, ZIP_TRUNCATE, &error);
  }
  ZipApi().zip_error_fini(&error);
  if (!FZip) {
    Discard();
    return false;
  }
  FZipStream = aStream;
  return true;
}

bool TZVZipPacker::IsValidEntryName(const QByteArray& aFileName) {
  if (aFileName.isEmpty() || aFileName.startsWith('/') || aFileName.contains('\\') || aFileName.contains('\0')) {
    return false;
  }
  // Only a whole ".." part is refused: "a/../b" fails, "a..b/c" passes.
  for (const QByteArray& part : aFileName.split('/')) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

bool TZVZipPacker::Fail() {
  FFailed = true;
  return false;
}

bool TZVZipPacker::CheckName(const QByteArray& aFileName) {
  if (FFailed) {
    return false;
  }
  if (!FZip || !IsValidEntryName(aFileName) || FFileNames.contains(aFileName)) {
    return Fail();
  }
  return true;
}

bool TZVZipPacker::AddSource(const QByteArray& aFileName, zip_source* aSource, TMethod aMethod) {
  if (!aSource) {
    return Fail();
  }
  const zip_int64_t index = ZipApi().zip_file_add(FZip, aFileName.constData(), aSource, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    // libzip owns the source only after a successful add, so it is freed here and not in the later
    // failure branch.
    ZipApi().zip_source_free(aSource);
    return Fail();
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  const bool stored = aMethod == TMethod::Store;
  zip_uint16_t time = 0;
  zip_uint16_t date = 0;
  DosTime(FClock(), time, date);
  if (ZipApi().zip_set_file_compression(FZip, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) != 0 ||
      ZipApi().zip_file_set_dostime(FZip, entry, time, date, 0) != 0) {
    return Fail();
  }
  // Recorded last, so the set holds completed entries only; Close takes an empty set for an empty
  // archive.
  FFileNames.insert(aFileName);
  return true;
}

bool TZVZipPacker::AddBuffer(const QByteArray& aFileName, const QByteArray& aContent, TMethod aMethod) {
  if (!CheckName(aFileName)) {
    return false;
  }
  // libzip keeps a pointer to these bytes until Close. A list does not move its elements as it
  // grows, so the pointers stay valid.
  FContents.push_back(aContent);
  const QByteArray& bytes = FContents.back();
  return AddSource(aFileName,
                   ZipApi().zip_source_buffer(FZip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0),
                   aMethod);
}

bool TZVZipPacker::Add(const QByteArray& aFileName, const QByteArray& aContent) {
  return AddBuffer(aFileName, aContent, TMethod::Deflate);
}

bool TZVZipPacker::Add(const QByteArray& aFileName, const char* aContent, quint32 aSize) {
  if (aSize > 0 && !aContent) {
    return Fail();
  }
  return Add(aFileName, QByteArray(aContent, static_cast<qsizetype>(aSize)));
}

bool TZVZipPacker::AddStored(const QByteArray& aFileName, const QByteArray& aContent) {
  return AddBuffer(aFileName, aContent, TMethod::Store);
}

bool TZVZipPacker::AddFile(const QByteArray& aFileName, const QString& aSourceFile) {
  if (!CheckName(aFileName)) {
    return false;
  }
  const QFileInfo info(aSourceFile);
  // Checked now because the content is read only at Close, where the source file must still exist.
  if (!info.isFile() || !info.isReadable()) {
    return Fail();
  }
  return AddSource(aFileName, ZipApi().zip_source_file(FZip, QFile::encodeName(aSourceFile).constData(), 0, -1),
                   TMethod::Deflate);
}

// The archive goes before FContents, since its sources point into those bytes. Cleared pointers
// make repeated calls harmless.
void TZVZipPacker::Discard() {
  if (FZip) {
    ZipApi().zip_discard(FZip);
    FZip = nullptr;
  }
  if (FBuffer) {
    ZipApi().zip_source_free(FBuffer);
    FBuffer = nullptr;
  }
  FContents.clear();
}

bool TZVZipPacker::CopyBufferToStream() {
  // The whole archive is collected first, so a read error leaves the caller's stream untouched.
  QByteArray bytes;
  if (ZipApi().zip_source_open(FBuffer) != 0) {
    return false;
  }
  char chunk[65536];
  for (;;) {
    const zip_int64_t count = ZipApi().zip_source_read(FBuffer, chunk, sizeof chunk);
    if (count < 0) {
      ZipApi().zip_source_close(FBuffer);
      return false;
    }
    if (count == 0) {
      break;
    }
    bytes.append(chunk, static_cast<qsizetype>(count));
  }
  ZipApi().zip_source_close(FBuffer);
  try {
    FZipStream->WriteBuffer(bytes.constData(), bytes.size());
  } catch (const vlx::rtl::EStreamError&) {
    return false;
  }
  return true;
}

bool TZVZipPacker::Close() {
  if (FClosed || (!FZip && FZipFileName.isEmpty())) {
    return false;
  }
  FClosed = true;
  const bool toFile = !FZipFileName.isEmpty();
  bool ok = !FFailed;
  if (ok && FFileNames.isEmpty()) {
    Discard();
    if (toFile) {
      QFile file(FZipFileName);
      ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(EmptyArchive()) == 22;
    } else {
      try {
        FZipStream->WriteBytes(EmptyArchive());
      } catch (const vlx::rtl::EStreamError&) {
        ok = false;
      }
    }
  } else if (ok) {
    ok = ZipApi().zip_close(FZip) == 0;
    if (ok) {
      // A successful zip_close has freed the handle, and Discard must not free it again. After a
      // failed one the handle is still open and Discard releases it.
      FZip = nullptr;
      if (!toFile) {
        ok = CopyBufferToStream();
      }
    }
  }
  // Must follow the copy to the stream, because it releases FBuffer.
  Discard();
  if (!ok) {
    FFailed = true;
    if (toFile) {
      QFile::remove(FZipFileName);
    }
  }
  return ok;
}

}  // namespace vlx::formats
