// A DOCX package written from a document and read back with libzip: its entries in order and
// their bytes.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <memory>

#include "document/formats/docx/docxformat.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "platform/rtl/streams.h"

namespace vlx::formats::testing {

// Saves a document as a DOCX package in memory and unpacks it again, so that tests can look at
// single entries. SaveDocXPackage keeps the result and the raw bytes, then ReadDocXEntries fills
// Names in archive order and Parts by name. If the bytes can't be opened as an archive, both stay
// empty. Part gives empty bytes for a missing entry as well as for an empty one; Has tells them
// apart.
struct TDocXPackage {
  bool Ok = false;
  QByteArray Bytes;
  QList<QByteArray> Names;
  QMap<QByteArray, QByteArray> Parts;
  QByteArray Part(const QByteArray& aName) const { return Parts.value(aName); }
  bool Has(const QByteArray& aName) const { return Parts.contains(aName); }
};

// A one-colour picture, PNG or (aBitmap) BMP.
inline std::unique_ptr<vlx::model::TZVGraphic> DocXTestPicture(int aWidth, int aHeight, Qt::GlobalColor aColor,
                                                               bool aBitmap = false) {
  std::unique_ptr<vlx::model::TZVGraphic> graphic;
  if (aBitmap) graphic = std::make_unique<vlx::model::TZVBitmap>();
  else graphic = std::make_unique<vlx::model::TZVPngImage>();
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(aColor);
  graphic->SetImage(image);
  return graphic;
}

// A fixed time makes two saves of one document comparable byte by byte.
inline QDateTime FixedDocXClock() { return QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)); }

inline void ReadDocXEntries(TDocXPackage& aPackage) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads aPackage.Bytes in place and does not own them, so they must stay unchanged
  // until the archive is closed.
  zip_source_t* source =
      zip_source_buffer_create(aPackage.Bytes.constData(), static_cast<zip_uint64_t>(aPackage.Bytes.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it
    // and zip_close releases it.
    if (source) zip_source_free(source);
    return;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const QByteArray name = zip_get_name(archive, index, 0);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    // Sized to the unpacked length. An entry that can't be opened is still listed, with zero
    // bytes.
    QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
    if (zip_file_t* file = zip_fopen_index(archive, index, 0)) {
      zip_fread(file, bytes.data(), stat.size);
      zip_fclose(file);
    }
    aPackage.Names.append(name);
    // A repeated name would replace the earlier bytes here, while Names keeps both.
    aPackage.Parts.insert(name, bytes);
  }
  zip_close(archive);
}

inline TDocXPackage SaveDocXPackage(vlx::model::TCustomZVData& aData, vlx::model::TColor aColor = 0xFF000005,
                                    bool aSelectionOnly = false) {
  TDocXPackage package;
  vlx::rtl::TBytesStream out;
  package.Ok = SaveDocXToStream(aData, out, aSelectionOnly, aColor, FixedDocXClock);
  package.Bytes = out.Bytes();
  ReadDocXEntries(package);
  return package;
}

}  // namespace vlx::formats::testing
