/*
 * Moves pictures, controls, paragraph references and progress between the model and the stored
 * form. Each picture or control is reduced to one byte array, which then travels as hexadecimal
 * text or as a block behind a 4-byte length, so the hex and sized variants are thin wrappers
 * around the byte versions. Loading into a graphic keeps the caller's object, while creating one
 * lets the global handler choose it from the data. Sized blocks must be read in the order they
 * were written, since only the length marks where the next begins.
 */
#include "document/formats/zvf/zvfprimitives.h"

#include <cmath>

#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfstylerefs.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

QByteArray GraphicToBytes(const TZVGraphic* aGraphic) { return aGraphic ? aGraphic->Data() : QByteArray(); }

QByteArray GraphicToHexStr(const TZVGraphic* aGraphic) { return StrToHexStr(GraphicToBytes(aGraphic)); }

bool LoadGraphicFromBytes(const QByteArray& aBytes, TZVGraphic& aGraphic) { return aGraphic.LoadFromBytes(aBytes); }

bool LoadGraphicFromHex(const QByteArray& s, TZVGraphic& aGraphic) {
  vlx::rtl::TBytesStream stream;
  const bool decoded = HexStrToStream(s, stream);
  aGraphic.LoadFromBytes(stream.Bytes());
  return decoded;
}

std::unique_ptr<TZVGraphic> CreateGraphicFromBytes(const QByteArray& aBytes) {
  vlx::rtl::TBytesStream stream(aBytes);
  return GlobalGraphicHandler().LoadFromStream(stream);
}

// The decoding result is not passed on: the handler is given whatever bytes were decoded.
std::unique_ptr<TZVGraphic> CreateGraphicFromHex(const QByteArray& s) {
  QByteArray bytes;
  HexStrToBytes(s, bytes);
  return CreateGraphicFromBytes(bytes);
}

QByteArray ReadSizedBlock(vlx::rtl::TStream& aStream) {
  std::uint32_t size = 0;
  unsigned char raw[4];
  aStream.ReadBuffer(raw, 4);
  // Lowest byte first: 2C 01 00 00 gives 0x2C + 0x100 = 300. Each byte is widened before its
  // shift, so a top byte of 0x80 or more does not run into the sign bit of an int.
  size = std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 | std::uint32_t(raw[3]) << 24;
  // Checked before the read, so a damaged length is never requested from the stream. A length of 0
  // passes and gives an empty block.
  if (std::int64_t(size) > aStream.Remaining()) throw vlx::rtl::EReadError(QStringLiteral("Stream read error"));
  return aStream.ReadBytes(size);
}

bool LoadGraphicFromSizedStream(vlx::rtl::TStream& aStream, TZVGraphic& aGraphic) {
  return aGraphic.LoadFromBytes(ReadSizedBlock(aStream));
}

std::unique_ptr<TZVGraphic> CreateGraphicFromSizedStream(vlx::rtl::TStream& aStream) {
  return CreateGraphicFromBytes(ReadSizedBlock(aStream));
}

void WriteSizedBytes(vlx::rtl::TStream& aStream, const QByteArray& aBytes) {
  const auto size = static_cast<std::uint32_t>(aBytes.size());
  const unsigned char raw[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  aStream.WriteBuffer(raw, 4);
  aStream.WriteBytes(aBytes);
}

void WriteSizedGraphic(vlx::rtl::TStream& aStream, const TZVGraphic* aGraphic) {
  WriteSizedBytes(aStream, GraphicToBytes(aGraphic));
}

namespace {

// The root object's size and position, read without creating anything; damaged data leaves 0.
void ScanControlProperties(const QByteArray& aBytes, TZVControlData& aControl) {
  // Cleared first, so a reused aControl keeps no values from an earlier load.
  aControl.Width = aControl.Height = aControl.Left = aControl.Top = 0;
  aControl.Tag = 0;
  try {
    vlx::rtl::TBytesStream stream(aBytes);
    vlx::componentstream::TBinaryReader reader(stream);
    // The signature and two strings stand before the property list and must be consumed to reach
    // the first property name.
    reader.ReadSignature();
    reader.ReadShortString();
    reader.ReadShortString();
    // Each turn must consume one name and its value, which is why unmatched properties are skipped
    // by value; otherwise the next name would be read from the middle of a value.
    while (!reader.EndOfList()) {
      const QString name = reader.ReadShortString();
      if (name.compare(u"Width", Qt::CaseInsensitive) == 0) aControl.Width = reader.ReadInteger();
      else if (name.compare(u"Height", Qt::CaseInsensitive) == 0) aControl.Height = reader.ReadInteger();
      else if (name.compare(u"Left", Qt::CaseInsensitive) == 0) aControl.Left = reader.ReadInteger();
      else if (name.compare(u"Top", Qt::CaseInsensitive) == 0) aControl.Top = reader.ReadInteger();
      else if (name.compare(u"Tag", Qt::CaseInsensitive) == 0) aControl.Tag = reader.ReadInteger();
      else reader.SkipValue();
    }
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Failed assertions go on to the caller. Other stream exceptions end the scan quietly:
    // properties already read keep their values and the rest stay 0.
    throw;
  } catch (const vlx::rtl::Exception&) {}
}

}  // namespace

bool LoadControlFromBytes(const QByteArray& aBytes, TZVControlData& aControl, const QString& aClassName) {
  aControl.ClassName = aClassName;
  aControl.ComponentBytes = aBytes;
  ScanControlProperties(aBytes, aControl);
  return true;
}

bool LoadControlFromHex(const QByteArray& s, TZVControlData& aControl, const QString& aClassName) {
  vlx::rtl::TBytesStream stream;
  // Bad text returns before aControl is touched, so its previous contents remain.
  if (!HexStrToStream(s, stream)) return false;
  return LoadControlFromBytes(stream.Bytes(), aControl, aClassName);
}

QByteArray ControlToHexStr(const TZVControlData& aControl) { return StrToHexStr(aControl.ComponentBytes); }

void WriteSizedControl(vlx::rtl::TStream& aStream, const TZVControlData& aControl) {
  WriteSizedBytes(aStream, aControl.ComponentBytes);
}

TZVFOptions ZVFOptionsOf(TCustomZVData& aData) {
  if (TZVDataRootProperties* p = aData.RootProperties()) return p->ZVFOptions;
  static const TZVDataRootProperties defaults;
  return defaults.ZVFOptions;
}

QByteArray ZvfItemParaStyleRef(std::int32_t aParaNo, TCustomZVData& aData, bool aContinues) {
  // Replaced before the style lookup, so a continuing item gets -1 on both paths below.
  const std::int32_t paraNo = aContinues ? -1 : aParaNo;
  const TZVStyle* style = aData.GetZVStyle();
  // Without a style collection there are no names to refer to, so the plain number is written even
  // when style names are asked for.
  if (!style) return QByteArray::number(paraNo);
  return ZvfParaStyleRef(*style, ZVFOptionsOf(aData).Contains(TZVFOption::zvfoUseStyleNames), paraNo);
}

TZVFSaveScope GetZVFSaveScope(TCustomZVData& aData, bool aSelectionOnly) {
  if (aSelectionOnly) return TZVFSaveScope::zvfss_Selection;
  // The page-saving state is read from the absolute root, so nested data gets the same answer as
  // the document holding it.
  TCustomZVData* root = aData.GetAbsoluteRootData();
  if (root && root->State.Contains(TZVState::zvstSavingPage)) return TZVFSaveScope::zvfss_FullInPage;
  return TZVFSaveScope::zvfss_Full;
}

bool SaveProgressInit(TCustomZVData& aData, int& aProgress, int aMax, TZVLongOperation aOperation) {
  aProgress = 0;
  TZVDataRootEvents* events = aData.RootEvents();
  // A maximum of exactly 1000 still returns false. The later progress calls do not repeat this
  // threshold, so the caller has to remember the result.
  if (aMax <= 1000 || !events || !events->IsOnProgressAssigned()) return false;
  events->DoProgress(aOperation, TZVProgressStage::zvpstgStarting, 0);
  return true;
}

void SaveProgressRun(TCustomZVData& aData, int& aProgress, int aPosition, int aMax, TZVLongOperation aOperation) {
  if (aMax <= 0) return;
  // Computed in double, so the product cannot overflow an int. Halves go to the even number in the
  // default rounding mode: with aMax 2000, position 10 is 0.5 and gives 0, position 30 is 1.5 and
  // gives 2.
  const int percent = static_cast<int>(std::nearbyint(double(aPosition) * 100.0 / double(aMax)));
  // aProgress starts at 0, so nothing is reported until the percentage first leaves 0.
  if (percent == aProgress) return;
  aProgress = percent;
  if (TZVDataRootEvents* events = aData.RootEvents())
    events->DoProgress(aOperation, TZVProgressStage::zvpstgRunning, percent);
}

void SaveProgressDone(TCustomZVData& aData, TZVLongOperation aOperation) {
  if (TZVDataRootEvents* events = aData.RootEvents()) events->DoProgress(aOperation, TZVProgressStage::zvpstgEnding, 0);
}

}  // namespace vlx::formats
