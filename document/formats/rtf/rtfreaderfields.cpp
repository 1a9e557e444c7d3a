// The RTF reader's pictures, objects and fields.
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <utility>

#include "document/formats/rtf/rtfreader.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvstrings.h"
#include "platform/rtl/assertion.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Does no range check: the caller must have made sure that four bytes follow aOffset. The offset
// need not be aligned.
std::uint32_t ReadU32(const QByteArray& d, qsizetype aOffset) {
  return qFromLittleEndian<std::uint32_t>(d.constData() + aOffset);
}
std::uint16_t ReadU16(const QByteArray& d, qsizetype aOffset) {
  return qFromLittleEndian<std::uint16_t>(d.constData() + aOffset);
}

// The 14-byte file header of a device-independent bitmap held in aDib (info header first), with the
// offset of its pixels after the info header, the colour masks and the palette; empty when the info
// header is damaged.
QByteArray BitmapFileHeader(const QByteArray& aDib) {
  // 12 bytes is the smallest info header, and this check also covers the read of its bit count at
  // offset 10.
  if (aDib.size() < 12) return {};
  const std::uint32_t headerSize = ReadU32(aDib, 0);
  // Once the header is known to lie inside the data and, in the other branch, to have 40 bytes or
  // more, the fixed offsets up to 32 can be read without further checks.
  if (headerSize < 12 || headerSize > static_cast<std::uint32_t>(aDib.size())) return {};
  std::uint64_t palette = 0;
  if (headerSize == 12) {
    const std::uint16_t bits = ReadU16(aDib, 10);
    // The 12-byte header goes with palette entries of three bytes: 8 bits per pixel take 256 * 3 =
    // 768 bytes.
    if (bits <= 8) palette = (std::uint64_t{1} << bits) * 3;
  } else {
    if (headerSize < 40) return {};
    const std::uint16_t bits = ReadU16(aDib, 14);
    const std::uint32_t compression = ReadU32(aDib, 16);
    const std::uint32_t used = ReadU32(aDib, 32);
    // A stated colour count wins. A zero count means a full palette up to 8 bits per pixel, so 4
    // bits give 16 entries or 64 bytes, and no palette above that.
    const std::uint64_t entries = used != 0 ? used : (bits <= 8 ? (std::uint64_t{1} << bits) : 0);
    palette = entries * 4;
    // Only the 40-byte header has its colour masks after it, three for compression 3 and four for
    // 6. Longer headers hold the masks inside themselves, so counting them again would shift the
    // pixels.
    if (headerSize == 40 && (compression == 3 || compression == 6)) palette += compression == 3 ? 12 : 16;
  }
  // Added up in 64 bits, so a huge colour count cannot wrap round to a plausible offset. A 40-byte
  // header with a full 8-bit palette gives 14 + 40 + 1024 = 1078.
  const std::uint64_t offset = 14 + std::uint64_t{headerSize} + palette;
  if (offset > 14 + static_cast<std::uint64_t>(aDib.size())) return {};
  QByteArray header("BM");
  // The bytes added by resize are not initialised, which is why the reserved field at offset 6 is
  // written as well.
  header.resize(14);
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(14 + aDib.size()), header.data() + 2);
  qToLittleEndian<std::uint32_t>(0, header.data() + 6);
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(offset), header.data() + 10);
  return header;
}

// The one bitmap of a Windows metafile (a DIB record beside records that draw nothing), else empty.
QByteArray WmfSingleDib(const QByteArray& aWmf) {
  if (aWmf.size() < 18) return {};
  // The header length is counted in 16-bit words, so the usual 9 puts the first record at byte 18.
  const std::uint16_t headerWords = ReadU16(aWmf, 2);
  qsizetype pos = qsizetype{headerWords} * 2;
  // Records that only set state. One that is neither listed here nor a bitmap record below means
  // that the metafile draws something else, and replacing it by its bitmap would lose that part.
  static const std::uint16_t passive[] = {0x0000, 0x001E, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107,
                                          0x0127, 0x012D, 0x012E, 0x01F0, 0x0201, 0x0209, 0x020B, 0x020C,
                                          0x020D, 0x020E, 0x0231, 0x02FA, 0x02FC, 0x0416, 0x0626};
  QByteArray dib;
  while (pos + 6 <= aWmf.size()) {
    const std::uint32_t words = ReadU32(aWmf, pos);
    const std::uint16_t function = ReadU16(aWmf, pos + 4);
    // A record has at least three words, its size and its function. Refusing smaller sizes also
    // keeps the loop moving, since a size of 0 would leave pos where it is.
    if (words < 3 || static_cast<std::uint64_t>(words) * 2 > static_cast<std::uint64_t>(aWmf.size() - pos)) return {};
    const qsizetype size = static_cast<qsizetype>(words) * 2;
    if (function == 0x0000) break;
    qsizetype dibAt = -1;
    // The bitmap follows the six bytes of size and function and the record's parameters, here 22
    // bytes, hence 28.
    if (function == 0x0F43) dibAt = 28;                                   // STRETCHDIB
    // The high byte of the function is its number of parameter words. A record of exactly that
    // many plus three has no bitmap: for 0x0B41 that is 11 + 3 = 14 words. Such a record ends the
    // search with an empty result, as it still paints.
    if (function == 0x0B41 && words != (function >> 8) + 3u) dibAt = 26;  // DIBSTRETCHBLT with a bitmap
    if (function == 0x0940 && words != (function >> 8) + 3u) dibAt = 22;  // DIBBITBLT with a bitmap
    if (dibAt >= 0) {
      // A second bitmap, or one that would start past the end of its record, means that there is
      // no single bitmap to extract.
      if (!dib.isEmpty() || dibAt >= size) return {};
      dib = aWmf.mid(pos + dibAt, size - dibAt);
    } else if (std::find(std::begin(passive), std::end(passive), function) == std::end(passive)) {
      return {};
    }
    pos += size;
  }
  if (dib.isEmpty()) return {};
  const QByteArray header = BitmapFileHeader(dib);
  return header.isEmpty() ? QByteArray() : header + dib;
}

// Saturates instead of wrapping, so 40000 becomes 32767 and not a negative coordinate.
std::int16_t ClampI16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

// A placeable metafile header for Windows metafile bits: the frame from the metafile's window
// (SetWindowOrg/SetWindowExt) when it has one, so that its units per inch give the physical size
// aWidthTw x aHeightTw; else the frame aW x aH at aUnitsPerInch.
QByteArray PlaceableWmf(const QByteArray& aBits, int aWidthTw, int aHeightTw, int aW, int aH, int aUnitsPerInch) {
  std::int64_t left = 0, top = 0, right = aW, bottom = aH, inch = aUnitsPerInch;
  if (aBits.size() >= 18) {
    qsizetype pos = qsizetype{ReadU16(aBits, 2)} * 2;
    bool haveExt = false;
    std::int64_t orgX = 0, orgY = 0, extX = 0, extY = 0;
    // Ten bytes are the record's size and function plus the two parameters read below.
    while (pos + 10 <= aBits.size()) {
      const std::uint32_t words = ReadU32(aBits, pos);
      const std::uint16_t function = ReadU16(aBits, pos + 4);
      if (words < 3 || static_cast<std::uint64_t>(words) * 2 > static_cast<std::uint64_t>(aBits.size() - pos)) break;
      // Both window records store y before x. The last origin found counts, but only the first
      // extent without a zero in it.
      if (function == 0x020B) {
        orgY = static_cast<std::int16_t>(ReadU16(aBits, pos + 6));
        orgX = static_cast<std::int16_t>(ReadU16(aBits, pos + 8));
      } else if (function == 0x020C && !haveExt) {
        extY = static_cast<std::int16_t>(ReadU16(aBits, pos + 6));
        extX = static_cast<std::int16_t>(ReadU16(aBits, pos + 8));
        haveExt = extX != 0 && extY != 0;
      } else if (function == 0x0000) {
        break;
      }
      pos += static_cast<qsizetype>(words) * 2;
    }
    // The width must be positive because it is the divisor below. Without it, or without a window
    // extent, the frame passed in stays.
    if (haveExt && aWidthTw > 0) {
      left = orgX;
      top = orgY;
      right = orgX + extX;
      bottom = orgY + extY;
      // Chosen so that the extent covers the wanted width: 2000 units over 2880 twips, which is
      // two inches, give 1000 units per inch. The same figure then holds for the height.
      inch = std::llabs(extX) * 1440 / aWidthTw;
    }
  }
  (void)aHeightTw;
  // The frame is 16-bit: a larger one is scaled down with its units per inch.
  while (std::max({std::llabs(left), std::llabs(top), std::llabs(right), std::llabs(bottom)}) > 32767 && inch > 1) {
    // Halving the frame and the units per inch together keeps the physical size. A right edge of
    // 70000 at 2540 becomes 35000 at 1270, then 17500 at 635, which fits.
    left /= 2;
    top /= 2;
    right /= 2;
    bottom /= 2;
    inch /= 2;
  }
  // Filled with zeros because the handle at offset 4 and the reserved field at 16 are not written
  // below but do enter the checksum.
  QByteArray header(22, '\0');
  char* h = header.data();
  qToLittleEndian<std::uint32_t>(0x9AC6CDD7u, h);
  qToLittleEndian<std::int16_t>(ClampI16(left), h + 6);
  qToLittleEndian<std::int16_t>(ClampI16(top), h + 8);
  qToLittleEndian<std::int16_t>(ClampI16(right), h + 10);
  qToLittleEndian<std::int16_t>(ClampI16(bottom), h + 12);
  qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(std::clamp<std::int64_t>(inch, 1, 65535)), h + 14);
  // The checksum is the exclusive-or of the ten words before it, so it must be computed after all
  // the other fields are in place.
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= qFromLittleEndian<std::uint16_t>(h + 2 * i);
  qToLittleEndian<std::uint16_t>(sum, h + 20);
  return header + aBits;
}

// A device-dependent bitmap as a DIB file, empty when its rows do not fit the data or it has more
// than 100 megapixels.
QByteArray DdbToDib(const TZVRTFPicture& p) {
  // 64-bit values keep the products of width, height and stride below from overflowing.
  const std::int64_t w = p.PicW, h = p.PicH, stride = p.WBMWidthBytes;
  const int bits = p.WBMBitsPixel * std::max(1, p.WBMPlanes);
  if (w <= 0 || h <= 0 || stride <= 0 || w * h > 100'000'000) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
  // The data must hold all the rows, and a row must hold all its pixels: 10 pixels of 1 bit need
  // at least 2 bytes. The copy below relies on the first of these checks.
  if (stride * h > p.Data.size() || (w * bits + 7) / 8 > stride) return {};
  // DIB rows are padded to four bytes: 10 pixels of 24 bits are 30 bytes of data and take 32.
  const std::int64_t dibStride = ((w * bits + 31) / 32) * 4;
  const int colors = bits <= 8 ? (1 << bits) : 0;
  QByteArray info(40 + colors * 4, '\0');
  char* b = info.data();
  qToLittleEndian<std::uint32_t>(40, b);
  qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(w), b + 4);
  qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(-h), b + 8);  // rows top down, as the DDB keeps them
  qToLittleEndian<std::uint16_t>(1, b + 12);
  qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), b + 14);
  // A device-dependent bitmap has no palette of its own, so an even grey ramp stands in for it.
  // With 16 colours the levels go 0, 17, 34 and so on up to 255.
  for (int i = 0; i < colors; ++i) {
    const auto grey = static_cast<char>(colors == 1 ? 0 : i * 255 / (colors - 1));
    b[40 + i * 4] = b[40 + i * 4 + 1] = b[40 + i * 4 + 2] = grey;
  }
  // Zero-filled so that the padding after a shorter source row is defined. Copying the smaller of
  // the two strides keeps a wider source row from running into the next one.
  QByteArray pixels(static_cast<qsizetype>(dibStride * h), '\0');
  for (std::int64_t row = 0; row < h; ++row)
    std::copy_n(p.Data.constData() + row * stride, std::min(stride, dibStride), pixels.data() + row * dibStride);
  const QByteArray dib = info + pixels;
  return BitmapFileHeader(dib) + dib;
}

// The numbering a field code names after "\\* " (or else after "\\*"): the first of aNames, in
// their order, that follows the switch; aDefault when none does.
template <class T, std::size_t N>
T NumberingSwitch(const QString& aCode, const std::pair<const char*, T> (&aNames)[N], T aDefault) {
  // Matches by case and by beginning only, so where one name begins another the longer one must
  // come first in aNames. The form with a space is tried for all the names before the form
  // without.
  for (const char* prefix : {"\\* ", "\\*"})
    for (const auto& k : aNames)
      if (aCode.contains(QLatin1String(prefix) + QLatin1String(k.first))) return k.second;
  return aDefault;
}

// Under the default rounding mode ties go to the even number, so 2.5 gives 2 and 3.5 gives 4. The
// clamp comes before the cast because converting a value out of range to int is undefined.
int RoundHalfEven(double v) { return static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)); }

}  // namespace

// ---- pictures ----

TZVRTFErrorCode TZVRTFReader::ReadPictureHex(std::uint8_t aFirst) {
  // Bytes are gathered in blocks of 64 KB, so the picture data does not grow one byte at a time.
  QByteArray buffer;
  buffer.reserve(65536);
  // "high" says which half of the byte comes next and survives spaces and line breaks, so "4", a
  // line break and "A" still make 0x4A.
  bool high = true, anyDigit = false;
  std::uint8_t value = 0;
  std::uint8_t ch = aFirst;
  bool have = true;
  while (have) {
    const int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                  : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                  : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                             : -1;
    if (d >= 0) {
      anyDigit = true;
      if (high) {
        value = static_cast<std::uint8_t>(d << 4);
        high = false;
      } else {
        buffer += static_cast<char>(value | d);
        high = true;
        if (buffer.size() >= 65536) {
          FPicture->Data += buffer;
          buffer.clear();
        }
      }
    } else if (ch != ' ' && ch != '\r' && ch != '\n') {
      // Something other than a digit or white space before the first digit means that there are no
      // picture data here at all.
      if (!anyDigit) return EC::rtf_ec_InvalidPicture;
      // Only whole bytes are in the buffer, so a last digit without a partner is dropped.
      FPicture->Data += buffer;
      // The character that ended the digits belongs to what follows, a closing brace for instance,
      // so it is put back for the next GetChar.
      UngetChar();
      return EC::rtf_ec_OK;
    }
    have = !IsEOF() && GetChar(ch);
  }
  return EC::rtf_ec_OK;  // the input ended: the buffered bytes are not written
}

// Paragraph properties are finalized and table nesting is checked before the handler runs, since
// it may read both from the state. A failed assertion passes through, and other exceptions become
// rtf_ec_Aborted.
TZVRTFErrorCode TZVRTFReader::RaiseNewPicture(TZVRTFPicture* aPicture, std::unique_ptr<TZVGraphic>& aGraphic,
                                              const QString& aFileName, bool& aInserted) {
  aInserted = false;
  try {
    FRTFState->ParaProps().Finalize();
    CheckTableNesting(true);
    OnNewPicture(*this, aPicture, aGraphic, FPosition, aFileName, aInserted);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return EC::rtf_ec_Aborted;
  }
  return EC::rtf_ec_OK;
}

// Offers the linked picture that ReadIncludePictureField loaded but found marked invalid. Without
// a handler or such a picture it does nothing and reports success.
TZVRTFErrorCode TZVRTFReader::InsertFallbackPicture(bool aFieldEnd) {
  TZVRTFReaderState& st = *FRTFState;
  if (!OnNewPicture || !st.InvalidFieldPicture) return EC::rtf_ec_OK;
  bool inserted = false;
  // The field code may be swapped during the event, so it is kept here and put back both after
  // success and after an exception.
  const QString code = st.FFieldCode;
  try {
    st.ParaProps().Finalize();
    GlobalGraphicHandler().AfterImportGraphic(*st.InvalidFieldPicture);
    if (aFieldEnd) {
      // At the end of the field the handler should see the code that applies around the field, not
      // the picture field's own.
      if (!FSaveList.empty()) st.FFieldCode = FSaveList.back()->FFieldCode;
      CheckTableNesting(true);
    }
    // There is no picture record for a linked file, so handlers must accept a null aPicture. The
    // answer in "inserted" is not used here.
    OnNewPicture(*this, nullptr, st.InvalidFieldPicture, FPosition, QString(), inserted);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    st.FFieldCode = code;
    return EC::rtf_ec_Aborted;
  }
  st.FFieldCode = code;
  FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
  return EC::rtf_ec_OK;
}

// Creates an empty graphic for the picture type, loads the collected bytes into it, settles the
// suggested size and offers the result to the consumer. If the consumer does not insert it, the
// stand-by picture of the surrounding field is tried.
TZVRTFErrorCode TZVRTFReader::FinishPicture() {
  EC ec = AppendChar(0, false, true);
  TZVRTFReaderState& st = *FRTFState;
  // Destroys the picture that "pic" below refers to, so nothing may use "pic" after this has run.
  const auto cleanUp = [&] {
    FPicture.reset();
    st.InvalidFieldPicture.reset();
    FAfterTableRow = false;
  };
  if (ec != EC::rtf_ec_OK) {
    cleanUp();
    return ec;
  }
  // The field has already delivered its linked file. The picture in its result shows the same
  // thing and would appear twice.
  if (st.FieldPictureIncluded) {
    cleanUp();
    return EC::rtf_ec_OK;
  }
  if (!FPicture) return EC::rtf_ec_OK;
  TZVRTFPicture& pic = *FPicture;
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  std::unique_ptr<TZVGraphic> graphic;
  using T = TZVRTFPictureType;
  switch (pic.PicType) {
    case T::rtf_pict_EMF:
    case T::rtf_pict_WMF:
      graphic = handler.CreateGraphicByType(TZVGraphicType::zvgtMetafile);
      if (graphic) handler.SetMetafileEnhanced(*graphic, pic.PicType == T::rtf_pict_EMF);
      break;
    case T::rtf_pict_PNG: graphic = handler.CreateGraphicByType(TZVGraphicType::zvgtPNG); break;
    case T::rtf_pict_JPEG: graphic = handler.CreateGraphicByType(TZVGraphicType::zvgtJPEG); break;
    case T::rtf_pict_DIB:
    case T::rtf_pict_DDB: graphic = handler.CreateGraphicByType(TZVGraphicType::zvgtBitmap); break;
    default: break;
  }
  bool invalid = false;
  // An unsupported type or empty data is not an error: the event below is still raised, with an
  // empty or unloaded graphic, and the handler can go by the picture record.
  if (graphic && !pic.Data.isEmpty()) {
    switch (pic.PicType) {
      case T::rtf_pict_WMF: {
        // In map mode 1 the size is in pixels, otherwise in hundredths of a millimetre, 2540 to
        // the inch: a PicW of 5080 is two inches or 2880 twips. This must come before
        // PlaceableWmf, which works from the suggested width.
        if (pic.PicW > 0 && pic.PicH > 0) {
          const double ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
          const double unit = pic.MetafileMapMode == 1 ? ppi : 2540.0;
          pic.SuggestedWidthTw = RoundHalfEven(pic.PicW / unit * 1440);
          pic.SuggestedHeightTw = RoundHalfEven(pic.PicH / unit * 1440);
        }
        const int unitsPerInch = pic.MetafileMapMode == 1 ? (PixelsPerInch > 0 ? PixelsPerInch : 96) : 2540;
        const QByteArray wmf =
            PlaceableWmf(pic.Data, pic.SuggestedWidthTw, pic.SuggestedHeightTw, pic.PicW, pic.PicH, unitsPerInch);
        invalid = !graphic->LoadFromBytes(wmf);
        if (!invalid) handler.SetMetafileEnhanced(*graphic, false);
        if (!invalid && ExtractMetafileBitmaps) {
          // Searches the original bits and not "wmf", because the record positions are counted
          // from a metafile without the placeable header.
          const QByteArray bmp = WmfSingleDib(pic.Data);
          std::unique_ptr<TZVGraphic> bitmap =
              bmp.isEmpty() ? nullptr : handler.CreateGraphicByType(TZVGraphicType::zvgtBitmap);
          // If the bitmap does not load, the metafile already in "graphic" is kept.
          if (bitmap && bitmap->LoadFromBytes(bmp)) graphic = std::move(bitmap);
        }
        break;
      }
      case T::rtf_pict_EMF:
        invalid = !graphic->LoadFromBytes(pic.Data);
        if (!invalid && ExtractMetafileBitmaps)
          if (std::unique_ptr<TZVGraphic> bitmap = handler.ExtractBitmapFromMetafile(*graphic))
            graphic = std::move(bitmap);
        break;
      case T::rtf_pict_DIB:
        // The first 14 bytes of the data are the place of the file header, which is rebuilt from
        // the info header after them. With nothing beyond those bytes, the graphic stays unloaded
        // but is not called invalid.
        if (pic.Data.size() > 14) {
          const QByteArray header = BitmapFileHeader(pic.Data.mid(14));
          if (header.isEmpty()) {
            invalid = true;
          } else {
            pic.Data.replace(0, 14, header);
            invalid = !graphic->LoadFromBytes(pic.Data);
          }
        }
        break;
      case T::rtf_pict_DDB: {
        // These bits carry no header, so the size and depth come from the picture's own
        // properties.
        const QByteArray dib = DdbToDib(pic);
        invalid = dib.isEmpty() || !graphic->LoadFromBytes(dib);
        break;
      }
      default: invalid = !graphic->LoadFromBytes(pic.Data); break;
    }
  }
  // A goal size given in the document overrides the size worked out for a metafile, but only when
  // both its sides are set.
  if (pic.PicWGoalTw != 0 && pic.PicHGoalTw != 0) {
    pic.SuggestedWidthTw = pic.PicWGoalTw;
    pic.SuggestedHeightTw = pic.PicHGoalTw;
  }
  if (invalid) {
    cleanUp();
    return EC::rtf_ec_InvalidPicture;
  }
  if (graphic) handler.AfterImportGraphic(*graphic);
  bool inserted = false;
  if (OnNewPicture) {
    ec = RaiseNewPicture(FPicture.get(), graphic, QString(), inserted);
    if (ec != EC::rtf_ec_OK) {
      cleanUp();
      return ec;
    }
    // Recorded only for this kind of picture, and only after the handler has answered.
    if (pic.ShpPict) FShpPictInserted = inserted;
    if (inserted) FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
  }
  FAfterTableRow = false;
  // The stand-by picture is offered before cleanUp, which would destroy it.
  if (!inserted) ec = InsertFallbackPicture(false);
  cleanUp();
  return ec;
}

// FObject stays alive after the event. An object that is missing, or a consumer without a handler,
// still counts as success.
TZVRTFErrorCode TZVRTFReader::RaiseNewObject() {
  if (OnNewObject && FObject) {
    bool inserted = false;
    try {
      FRTFState->ParaProps().Finalize();
      OnNewObject(*this, *FObject, FPosition, inserted);
    } catch (const vlx::rtl::EAssertionFailed&) {
      throw;
    } catch (...) {
      return EC::rtf_ec_Aborted;
    }
    FObjectInserted = inserted;
    FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
  }
  FAfterTableRow = false;
  return EC::rtf_ec_OK;
}

// ---- fields ----

QString TZVRTFReader::GetFieldCommandValueEx(const QString& s, int& aStartIndex, int& aLen, bool aIgnorePrefixes) {
  aStartIndex = 0;
  aLen = 0;
  const int n = static_cast<int>(s.size());
  if (n <= 1) return {};
  const auto at = [&](int i) { return s.at(i - 1); };  // 1-based
  for (int i = 2; i <= n; ++i) {
    const QChar c = at(i);
    // Unless prefixes are ignored, a switch in front of the argument ends the search with an empty
    // result. A doubled backslash or one before a quote is not taken for a switch.
    if (c == u'\\' && !aIgnorePrefixes && i < n && at(i + 1) != u'\\' && at(i + 1) != u'"') return {};
    // A value begins at a character that follows a space and is neither a space nor a backslash.
    // In "SEQ Figure \\* roman" that is the F, so aStartIndex is 5 and aLen is 6.
    if (c == u' ' || c == u'\\' || at(i - 1) != u' ') continue;
    int end = n;  // last character of the value
    // A quoted value may contain spaces: it ends at a quote followed by a space, unless that quote
    // is the opening one or has a backslash before it. If there is none, the value runs to the end
    // of the string.
    if (c == u'"') {
      for (int j = i + 1; j <= n; ++j)
        if (at(j) == u' ' && at(j - 1) == u'"' && j - 1 != i && (j - 2 < 1 || at(j - 2) != u'\\')) {
          end = j - 1;
          break;
        }
    } else {
      for (int j = i + 1; j <= n; ++j)
        if (at(j) == u' ') {
          end = j - 1;
          break;
        }
    }
    aStartIndex = i;
    aLen = end - i + 1;
    QString value = s.mid(i - 1, aLen);
    // The quotes are taken off the result only. aLen still counts them, so a caller that cuts the
    // value out of the code removes them too.
    if (value.size() >= 2 && value.startsWith(u'"')) value = value.mid(1, value.size() - 2);
    return value;
  }
  return {};
}

// Tries the field readers in turn. Each compares the keyword itself and reports success for a
// field that is not its own, so the chain simply moves on. The picture reader returns no code,
// because its failures leave the field to its stored result.
TZVRTFErrorCode TZVRTFReader::ReadFieldInstruction() {
  const QString code = FRTFState->FFieldCode.trimmed();
  ReadIncludePictureField(code);
  EC ec = ReadSymbolField(code);
  if (ec == EC::rtf_ec_OK) ec = ReadSeqField(code);
  if (ec == EC::rtf_ec_OK) ec = ReadPageField(code, false);
  if (ec == EC::rtf_ec_OK) ec = ReadPageField(code, true);
  if (ec == EC::rtf_ec_OK) ec = ReadDocPropertyField(code);
  return ec;
}

// Loads aPath as it stands, so the caller must have resolved it against the base folder first. The
// handler goes before the file, and a graphic with neither width nor height counts as not loaded.
std::unique_ptr<TZVGraphic> TZVRTFReader::LoadLinkedPicture(const QString& aPath, bool& aInvalid) {
  std::unique_ptr<TZVGraphic> graphic;
  if (OnImportPicture) OnImportPicture(*this, aPath, graphic, aInvalid);
  if (!graphic) graphic = GlobalGraphicHandler().LoadFromFile(aPath);
  if (graphic && graphic->Width() == 0 && graphic->Height() == 0) graphic.reset();
  return graphic;
}

void TZVRTFReader::ReadIncludePictureField(const QString& aCode) {
  if (!OnNewPicture) return;
  FAfterTableRow = false;
  QString code = aCode;
  if (code.startsWith(u'\\')) code.remove(0, 1);
  const QString upper = code.toUpper();
  if (!upper.startsWith(u"INCLUDEPICTURE") && !upper.startsWith(u"IMPORT")) return;
  TZVRTFReaderState& st = *FRTFState;
  try {
    QString location = GetFieldCommandValue(code);
    // Field codes write a backslash twice, so pics\\a.png has to become pics\a.png before it is
    // resolved.
    location.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    // Only files inside the base folder load: no absolute paths, "..", other folders or network.
    QString path = ResolveLinkedPicturePath(BasePath, location);
    bool invalid = false;
    std::unique_ptr<TZVGraphic> graphic = path.isEmpty() ? nullptr : LoadLinkedPicture(path, invalid);
    // The location is tried as written first, so a file that really has %20 in its name is found.
    // Only then is my%20pic.png read as "my pic.png".
    if (!graphic || invalid) {
      // Resolved again after decoding, because decoding can produce separators and dots that the
      // first check did not see.
      const QString decoded = ResolveLinkedPicturePath(BasePath, DecodeURLPercent(location, false));
      if (!decoded.isEmpty() && decoded != path) {
        bool invalid2 = false;
        // An invalid graphic from the first attempt is given up only when the second attempt
        // yields one.
        if (std::unique_ptr<TZVGraphic> g2 = LoadLinkedPicture(decoded, invalid2)) {
          graphic = std::move(g2);
          invalid = invalid2;
        }
        path = decoded;
      }
    }
    if (!graphic) return;
    if (invalid) {
      // Kept in the state, so that a usable picture in the field's result can still win over it.
      st.InvalidFieldPicture = std::move(graphic);
      return;
    }
    CheckTableNesting(true);
    st.ParaProps().Finalize();
    GlobalGraphicHandler().AfterImportGraphic(*graphic);
    const QString own = st.FFieldCode;
    // While the handler runs, the field code is that of the second state from the top, so that it
    // sees what surrounds this field. This needs two saved states; with fewer the field's own code
    // stays.
    if (FSaveList.size() >= 2) st.FFieldCode = SavedState(1).FFieldCode;
    bool inserted = false;
    try {
      OnNewPicture(*this, nullptr, graphic, FPosition, path, inserted);
    } catch (...) {
      st.FFieldCode = own;
      throw;
    }
    st.FFieldCode = own;
    FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
    // Makes FinishPicture skip the picture stored in the field's result until FinishField clears
    // the flag.
    st.FieldPictureIncluded = true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    // the field is left to its result
  }
}

TZVRTFErrorCode TZVRTFReader::ReadSymbolField(const QString& aCode) {
  if (!aCode.toUpper().startsWith(u"SYMBOL")) return EC::rtf_ec_OK;
  const QString rest = aCode.mid(7).trimmed();
  const qsizetype space = rest.indexOf(u' ');
  // The character number must be followed by a space, so a field that ends right after it is left
  // to its result.
  if (space < 0) return EC::rtf_ec_OK;
  bool ok = false;
  const qlonglong number = rest.left(space).toLongLong(&ok, 10);
  if (!ok || number < 0 || number > 0x10FFFF) return EC::rtf_ec_OK;  // not a number: left to the result
  TZVRTFReaderState& st = *FRTFState;
  TZVRTFCharProperties& c = st.CharProps();
  // The font name is accepted only in quotes. If they are missing or not closed, nothing is
  // changed and the field is left to its result.
  const qsizetype f = rest.indexOf(QLatin1String("\\f"));
  if (f >= 0) {
    const QString t = rest.mid(f + 3);
    if (!t.startsWith(u'"')) return EC::rtf_ec_OK;
    const qsizetype close = t.indexOf(u'"', 1);
    if (close < 0) return EC::rtf_ec_OK;
    c.FontName = t.mid(1, close - 1);
  }
  const int savedSize = c.SizeDouble;
  const qsizetype s = rest.indexOf(QLatin1String("\\s"));
  if (s >= 0) {
    QString t = rest.mid(s + 3);
    const qsizetype sp = t.indexOf(u' ');
    if (sp >= 0) t.truncate(sp);
    bool sizeOk = false;
    const double points = t.toDouble(&sizeOk);
    // The switch is in points and SizeDouble in half points, so 10.5 becomes 21. Values that are
    // not finite or are very large are ignored.
    if (sizeOk && std::isfinite(points) && std::fabs(points) < 1e6) c.SizeDouble = RoundHalfEven(points * 2);
  }
  EC ec = EC::rtf_ec_OK;
  if (rest.contains(QLatin1String("\\u"))) {
    // The characters must go where the text around the field goes and not into the instruction
    // being read. So the destination is borrowed from the nearest saved state outside the field,
    // and put back afterwards.
    const TRTFrds saved = st.rds;
    for (int i = static_cast<int>(FSaveList.size()) - 1; i >= 0; --i) {
      const TRTFrds r = FSaveList[static_cast<std::size_t>(i)]->rds;
      if (r != TRTFrds::rdsField && r != TRTFrds::rdsFldInst) {
        st.rds = r;
        break;
      }
    }
    // A code point above 0xFFFF takes two UTF-16 units, which go through one after the other.
    for (QChar u : CodePointToUnicode(static_cast<std::uint32_t>(number))) {
      ec = HandleUnicodeChar(u.unicode());
      if (ec != EC::rtf_ec_OK) break;
    }
    if (ec == EC::rtf_ec_OK) ec = AppendChar(0, false, false);
    st.rds = saved;
  } else if (number < 256) {
    ec = AppendChar(static_cast<std::uint8_t>(number), false, false);
    if (ec == EC::rtf_ec_OK) ec = AppendChar(0, false, false);
  }
  // Size and font name hold for this symbol only, so they are undone after the last AppendChar,
  // whether or not it succeeded.
  c.SizeDouble = savedSize;
  c.FontName.clear();
  return ec;
}

// The state is marked and the position moved on only when the event has returned normally, so
// aEvent still passes the position from before the field.
TZVRTFErrorCode TZVRTFReader::RaiseFieldEvent(const std::function<void()>& aEvent) {
  try {
    FRTFState->ParaProps().Finalize();
    aEvent();
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return EC::rtf_ec_Aborted;
  }
  FRTFState->FieldInserted = true;
  FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
  FAfterTableRow = false;
  return EC::rtf_ec_OK;
}

TZVRTFErrorCode TZVRTFReader::ReadSeqField(const QString& aCode) {
  if (!aCode.toUpper().startsWith(u"SEQ")) return EC::rtf_ec_OK;
  int start = 0, len = 0;
  QString code = aCode;
  const QString name = GetFieldCommandValueEx(code, start, len, true);
  // The name is cut out first, so that switch text inside it is not taken for a real switch. start
  // counts from 1, hence the subtraction.
  if (len > 0) code.remove(start - 1, len);
  code.remove(0, 3);
  static const std::pair<const char*, TZVRTFSeqType> kinds[] = {{"alphabetic", TZVRTFSeqType::rtf_seqLowerAlpha},
                                                                {"ALPHABETIC", TZVRTFSeqType::rtf_seqUpperAlpha},
                                                                {"roman", TZVRTFSeqType::rtf_seqLowerRoman},
                                                                {"ROMAN", TZVRTFSeqType::rtf_seqUpperRoman}};
  const TZVRTFSeqType type = NumberingSwitch(code, kinds, TZVRTFSeqType::rtf_seqDecimal);
  bool reset = false;
  int startFrom = 0;
  const qsizetype r = code.indexOf(QLatin1String("\\r "));
  if (r >= 0) {
    qsizetype i = r + 3;
    std::int64_t v = 0;
    while (i < code.size() && code.at(i).isDigit() && code.at(i).unicode() < 128) {
      // Set only once a digit has been seen, so "\\r" without a number does not restart the
      // sequence.
      reset = true;
      // Stops at 2147483647 instead of overflowing, however many digits follow.
      v = std::min<std::int64_t>(v * 10 + (code.at(i).unicode() - '0'), INT32_MAX);
      ++i;
    }
    startFrom = static_cast<int>(v);
  }
  if (!OnNewSeq) {
    FAfterTableRow = false;
    return EC::rtf_ec_OK;
  }
  return RaiseFieldEvent([&] { OnNewSeq(*this, FPosition, name, type, reset, startFrom); });
}

TZVRTFErrorCode TZVRTFReader::ReadPageField(const QString& aCode, bool aCount) {
  const QString upper = aCode.toUpper();
  // PAGEREF begins with PAGE as well and would otherwise be taken for a page number.
  if (upper.startsWith(u"PAGEREF")) return EC::rtf_ec_OK;
  const QLatin1String keyword(aCount ? "NUMPAGES" : "PAGE");
  if (!upper.startsWith(keyword)) return EC::rtf_ec_OK;
  const QString code = aCode.mid(keyword.size());
  using N = TZVRTFPageNumberType;
  // "ArabicDash" stands before "Arabic" because NumberingSwitch stops at the first name that fits,
  // and the shorter one would fit both.
  static const std::pair<const char*, N> kinds[] = {
      {"ROMAN", N::rtf_pntUpperRoman},      {"roman", N::rtf_pntLowerRoman},       {"ALPHABETIC", N::rtf_pntUpperAlpha},
      {"alphabetic", N::rtf_pntLowerAlpha}, {"ArabicDash", N::rtf_pntDecimalDash}, {"Arabic", N::rtf_pntDecimal}};
  const N type = NumberingSwitch(code, kinds, N::rtf_pntDefault);
  const auto& event = aCount ? OnNewPageCount : OnNewPageNumber;
  if (!event) return EC::rtf_ec_OK;
  return RaiseFieldEvent([&] { event(*this, FPosition, type); });
}

TZVRTFErrorCode TZVRTFReader::ReadDocPropertyField(const QString& aCode) {
  if (!aCode.toUpper().startsWith(u"DOCPROPERTY")) return EC::rtf_ec_OK;
  int start = 0, len = 0;
  // Of the document properties only Pages, spelled exactly so, raises an event. The others are
  // left to the field's result.
  if (GetFieldCommandValueEx(aCode, start, len, true) != u"Pages" || !OnNewPageCount) return EC::rtf_ec_OK;
  return RaiseFieldEvent([&] { OnNewPageCount(*this, FPosition, TZVRTFPageNumberType::rtf_pntDecimal); });
}

// The stand-by picture is offered first, because the lines after it clear the state it depends on.
// Clearing that state also keeps the next field from inheriting this one's code or picture flag.
TZVRTFErrorCode TZVRTFReader::FinishField() {
  TZVRTFReaderState& st = *FRTFState;
  const EC ec = InsertFallbackPicture(true);
  st.FFieldCode.clear();
  st.FieldPictureIncluded = false;
  st.InvalidFieldPicture.reset();
  FAfterTableRow = false;
  return ec;
}

}  // namespace vlx::formats
