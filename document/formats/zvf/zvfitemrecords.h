// The ZVF records of non-text items: each kind's header tail, its fixed data lines and its extra
// property lines (name=value), written and read back by the kind's entry in the ZVF item table.
//
// Header of an item record: [StyleNo LineCount ParaRef Options ReadType Tag Tail], seven fields
// with single spaces (an empty tail leaves a space after the tag; the equation writes six fields).
// The extra-property lines follow a class's fixed lines and come before its data line; a class's
// lines come after its base class's. The line count is always the number of lines written, so the
// reader finds the data line and the end of the record by position.
//
// The table (see document/formats/itemwriters.h) is filled for the model's kinds; other layers
// register the kinds they add (the program's own items reuse the label and picture records through
// the helpers below, adding their own extra lines). A kind without an entry writes nothing and reads
// its lines as extra-property lines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "document/formats/itemwriters.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/model/zvroot.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

using vlx::model::TCustomZVItemInfo;
using vlx::model::TZVFOptions;

// Damage a ZVF read got past. Each kind goes once per read into the read's TReadWarnings, at the
// line where it was first met (ReportZVFWarning).
enum class TZVFWarning : std::uint8_t {
  zvfwUnknownPicFmt,
  zvfwInvalidPicture,
  zvfwUnknownCtrls,
  zvfwConvUnknownStyles,
  zvfwConvLargeImageIdx,
  zvfwUnknownStyleProperties
};
// Adds aWarning to the warnings of the read running (the outermost, when reads nest); nothing
// outside a read.
void ReportZVFWarning(TZVFWarning aWarning);

enum class TZVFReadMode : std::uint8_t { rmText, rmBeforeBinary, rmBinary, rmBeforeUnicode, rmUnicode, rmAfterUnicode };
enum class TZVFReadState : std::uint8_t { rstHeader, rstData, rstSkip };

// ReadType of a record header.
inline constexpr int ZVFReadTypeText = 0;
inline constexpr int ZVFReadTypeNoBody = 1;
inline constexpr int ZVFReadTypeBinary = 2;
inline constexpr int ZVFReadTypeUnicodeHex = 3;

struct TZVFItemSaveContext {
  vlx::rtl::TStream& Stream;
  TCustomZVData& Data;
  int ItemNo = 0;
  // -1 when the item continues the previous item's paragraph.
  std::int32_t ParaNo = 0;
  QString Name{};
  // The printed part of a table that a page save cuts, nullptr otherwise.
  const vlx::model::TZVTablePrintPart* Part = nullptr;
  bool ForceSameAsPrev = false;
  const vlx::model::TZVScreenAndDevice* Sad = nullptr;
  TZVFOptions Options{};

  bool Binary() const { return Options.Contains(vlx::model::TZVFOption::zvfoSaveBinary); }
};

struct TZVFItemReadContext {
  TCustomZVData& Data;
  TZVFOptions Options{};
  int ReadType = 0;
  int LineNo = 0;
  int LineCount = 0;
  // The record's name (the item's text).
  QString Name{};
  TZVFReadMode ReadMode = TZVFReadMode::rmText;
  bool UTF8Strings = false;
  bool UTF8Complete = false;
  // Set when a style or a list was given by name (the reader's mapping is then not applied).
  bool AssStyleNameUsed = false;
  // The stream's pixels per inch (0 when it gave none).
  int PixelsPerInch = 0;
  // A picture's graphic made from its class line, until its data line.
  std::unique_ptr<vlx::model::TZVGraphic> Graphic{};

  vlx::model::TZVCodePage CodePage() const;
  bool LastLine() const { return LineNo == LineCount - 1; }
  void AddWarning(TZVFWarning aWarning) const;
  // A name or string line decoded as the stream declares.
  QString DecodeName(const QByteArray& aLine) const;
  QString DecodeString(const QByteArray& aLine) const;
};

struct TZVFItemRecord {
  // Writes the whole record.
  std::function<void(const TCustomZVItemInfo&, TZVFItemSaveContext&)> Save{};
  // The tail at the cursor; false fails the read.
  std::function<bool(TCustomZVItemInfo&, const char*& p, TZVFItemReadContext&)> ReadHeaderTail{};
  // Data line LineNo; false fails the read.
  std::function<bool(TCustomZVItemInfo&, const QByteArray& aLine, TZVFItemReadContext&)> ReadLine{};
};

using TZVFItemRecords = TZVItemWriterTable<TZVFItemRecord>;

TZVFItemRecords& ZVFItemRecords();
void RegisterZVFModelItemRecords(TZVFItemRecords& aTable);

// --- helpers of the item records (also for the kinds other layers add) ---

// "name=value" lines.
QByteArray ZvfExtraIntLine(const QByteArray& aName, std::int64_t aValue);
QByteArray ZvfExtraStrLine(const QByteArray& aName, const QString& aValue);
// The extra-property lines of the model's classes that aItem is (base class first).
QList<QByteArray> ZvfExtraPropertyLines(const TCustomZVItemInfo& aItem);
// One name=value line applied through the item's setters; a line without "=" or an unknown name is
// ignored. Integer values that are not numbers read as 0.
void ReadZVFExtraPropertyLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, bool aUTF8Strings,
                              vlx::model::TZVCodePage aCodePage);

// The header line (without its line end). aParaIgnoresForce: the ParaRef is the given ParaNo even with
// the force flag; aOptionsIgnoreForce: the options are computed without the force flag.
QByteArray ZvfItemHeader(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext, int aLineCount, int aReadType,
                         const QByteArray& aTail, bool aParaIgnoresForce = false, bool aOptionsIgnoreForce = false);
// The header without a tail and without the trailing space (six fields).
QByteArray ZvfItemHeaderSixFields(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext, int aLineCount,
                                  int aReadType);
void WriteZvfLines(vlx::rtl::TStream& aStream, const QList<QByteArray>& aLines);

// A vertical alignment at the cursor: baseline when the line ends, else one number.
bool ReadZvfVAlignTail(TCustomZVItemInfo& aItem, const char*& p);
// Pictures (and the kinds built on them): the record with the given extra lines.
void SaveZvfPictureRecord(const TCustomZVItemInfo& aItem, TZVFItemSaveContext& aContext,
                          const QList<QByteArray>& aExtraLines);
bool ReadZvfPictureLine(TCustomZVItemInfo& aItem, const QByteArray& aLine, TZVFItemReadContext& aContext);

}  // namespace vlx::formats
