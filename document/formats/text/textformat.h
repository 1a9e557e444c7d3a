// Plain text: a document or its selection as UTF-16 or 8-bit text, plain text into items, and the
// text of a whole document.
//
// Writers answer false when anything raised (what was written stays). Line breaks of the output are
// CR LF before every item that starts a paragraph or a line, except the first; endnotes follow the
// text of a root document after a separator line. Adding text breaks it into paragraphs and lines
// at CR, LF, CR LF, LF CR, U+2029, U+000B, U+2028 and U+000C, and makes tab items of TAB when the
// style sheet does not turn tabs into spaces.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/formats/text/textitemwriters.h"
#include "document/model/zvcodepages.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVData;
}

namespace vlx::formats {

using vlx::model::TCustomZVData;
using vlx::model::TZVCodePage;

bool SaveTextToStreamW(TCustomZVData& aData, const QString& aPath, vlx::rtl::TStream& aStream, int aLineWidth,
                       bool aSelectionOnly, bool aTextOnly, bool aForANSI, bool aUnicodeWriteSignature, bool aRoot);
bool DoSaveTextToStreamW(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, bool aRoot,
                         TZVTextSavingData& aSaveData);
// The UTF-16 text converted to aCodePage.
bool SaveTextToStreamA(TCustomZVData& aData, const QString& aPath, vlx::rtl::TStream& aStream, int aLineWidth,
                       bool aSelectionOnly, bool aTextOnly, TZVCodePage aCodePage, bool aRoot);
// UTF-16 with a byte-order mark, or 8-bit in aCodePage; the whole document.
bool SaveText(TCustomZVData& aData, const QString& aFileName, int aLineWidth, bool aUnicode, TZVCodePage aCodePage);

// 8-bit text from the position to the end (zero bytes become "?"), converted from aCodePage.
void LoadTextFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aStyleNo, std::int32_t aParaNo,
                        bool aAsSingleParagraph, TZVCodePage aCodePage);
bool LoadText(TCustomZVData& aData, const QString& aFileName, std::int32_t aStyleNo, std::int32_t aParaNo,
              bool aAsSingleParagraph, TZVCodePage aCodePage);
// UTF-16 from the position to the end; false for an odd byte count or when anything raises.
bool LoadTextFromStreamW(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aStyleNo, std::int32_t aParaNo,
                         bool aDefAsSingleParagraph);
bool LoadTextW(TCustomZVData& aData, const QString& aFileName, std::int32_t aStyleNo, std::int32_t aParaNo,
               bool aDefAsSingleParagraph);

// Adds aStr as text items of aStyleNo: the first paragraph in aFirstParaNo (-1: continuing the last
// one), the others in aOtherParaNo; with aDefAsSingleParagraph CR and LF make new lines, not new
// paragraphs.
void AddTextNLW(TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                std::int32_t aOtherParaNo, bool aDefAsSingleParagraph, const QString& aTag);

}  // namespace vlx::formats

namespace vlx::formats {

class TZVFormatRegistry;

// "txt" (extension .txt), options TZVTextReadOptions and TZVTextWriteOptions. Reading: UTF-16 when
// the data starts with a byte-order mark, else 8-bit in CodePage (text key "codepage"; default: the
// document's); Single ("single") makes line breaks new lines of one paragraph. Writing: Unicode
// ("unicode", default true) writes UTF-16 with a byte-order mark, else 8-bit in CodePage.
void RegisterTextFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
