// The stored form's helpers above the byte encodings: pictures as hexadecimal text, bytes and sized
// blocks; embedded controls over their opaque component bytes; the paragraph reference of an item
// header; the save scope and the progress of a long save.
//
// Controls are never created from the stream: a control is its class name and component bytes as
// read, written back unchanged; only its size (Width, Height) and position are looked up in those
// bytes. Graphics are created through the model's graphic handler from a class it knows or from
// the type it detects in the data.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "document/model/zvroot.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

using vlx::model::TCustomZVData;
using vlx::model::TZVControlData;
using vlx::model::TZVGraphic;
using vlx::model::TZVLongOperation;

enum class TZVFSaveScope : std::uint8_t { zvfss_Full, zvfss_Selection, zvfss_Page, zvfss_FromPage, zvfss_FullInPage };

// --- pictures ---
// The graphic's saved bytes; empty for none.
QByteArray GraphicToBytes(const TZVGraphic* aGraphic);
QByteArray GraphicToHexStr(const TZVGraphic* aGraphic);
// Decodes (as HexStrToStream) and loads what was decoded, even after a bad pair; the decoding result.
bool LoadGraphicFromHex(const QByteArray& s, TZVGraphic& aGraphic);
bool LoadGraphicFromBytes(const QByteArray& aBytes, TZVGraphic& aGraphic);
// The graphic of the type the handler detects in the bytes; nullptr when it knows none.
std::unique_ptr<TZVGraphic> CreateGraphicFromBytes(const QByteArray& aBytes);
std::unique_ptr<TZVGraphic> CreateGraphicFromHex(const QByteArray& s);
// A 4-byte length and that many bytes; EReadError when the length exceeds what remains.
QByteArray ReadSizedBlock(vlx::rtl::TStream& aStream);
bool LoadGraphicFromSizedStream(vlx::rtl::TStream& aStream, TZVGraphic& aGraphic);
std::unique_ptr<TZVGraphic> CreateGraphicFromSizedStream(vlx::rtl::TStream& aStream);
// A sized block of the graphic's bytes (an empty block for none).
void WriteSizedGraphic(vlx::rtl::TStream& aStream, const TZVGraphic* aGraphic);
// A 4-byte little-endian length, then the bytes.
void WriteSizedBytes(vlx::rtl::TStream& aStream, const QByteArray& aBytes);

// --- controls ---
// aControl takes the class name and the bytes as they are, with the size and position found in
// them (0 when the bytes are not a component stream). False only when the hexadecimal text is bad.
bool LoadControlFromBytes(const QByteArray& aBytes, TZVControlData& aControl, const QString& aClassName);
bool LoadControlFromHex(const QByteArray& s, TZVControlData& aControl, const QString& aClassName);
QByteArray ControlToHexStr(const TZVControlData& aControl);
void WriteSizedControl(vlx::rtl::TStream& aStream, const TZVControlData& aControl);

// --- header fields ---
// The paragraph reference of an item header: -1 when aContinues, else aParaNo (by name with the
// root's zvfoUseStyleNames).
QByteArray ZvfItemParaStyleRef(std::int32_t aParaNo, TCustomZVData& aData, bool aContinues);
// The root's ZVF options (a new document's when the document has no root).
vlx::model::TZVFOptions ZVFOptionsOf(TCustomZVData& aData);

// --- save helpers ---
// zvfss_Selection with the flag; else zvfss_FullInPage while the absolute root saves a page; else
// zvfss_Full.
TZVFSaveScope GetZVFSaveScope(TCustomZVData& aData, bool aSelectionOnly);
// True only when aMax > 1000 and a progress handler is assigned (then "starting" is reported).
bool SaveProgressInit(TCustomZVData& aData, int& aProgress, int aMax, TZVLongOperation aOperation);
// Reports the rounded percentage when it changed.
void SaveProgressRun(TCustomZVData& aData, int& aProgress, int aPosition, int aMax, TZVLongOperation aOperation);
void SaveProgressDone(TCustomZVData& aData, TZVLongOperation aOperation);

}  // namespace vlx::formats
