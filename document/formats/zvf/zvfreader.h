// The ZVF reader: loads a stream of records into a document, inserts it at an index or appends it,
// merging or mapping the styles it carries into the document's style sheet.
//
// The whole stream is read into one buffer and cut into lines in place by the line mode (text lines,
// sized blocks, UTF-16 lines). What a read repairs or leaves out goes into the TReadWarnings it is
// given, each kind once, at the offset of its line; a read nested in another (a note, a table cell)
// adds its warnings to the outer read's list, at the outer line. A malformed stream ends the read
// with false, keeping the items inserted before. Sized
// blocks are checked against the bytes left before anything is allocated; sub-documents nest only as
// deep as the read limits allow. Sized sub-documents (table cells) are the model's
// SaveZVFWithSizeToStream and LoadZVFWithSizeFromStream, which reach this reader through the
// container's ZVF operation.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "document/formats/zvf/zvfwriter.h"

namespace vlx::model {
class TZVStyleTemplateCollection;
}

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}  // namespace vlx::rtl

namespace vlx::formats {

// Style template names and ids read from a names record.
struct TZVFStyleTemplateNames {
  QStringList Names;
  std::vector<int> Ids;
};

struct TZVFReadResult {
  // The index of the first inserted item.
  int Index = 0;
  int NonFirstItemsAdded = 0;
  bool FailedBecauseOfProtect = false;
  bool ZVFInserted = false;
  bool FullReformat = false;
};

// The reading core. Loading (aAllowReplaceStyles) replaces the document: only then are the
// background, layout, document properties and parameters and extra documents taken, and styles
// replace instead of merging.
bool ReadZVFStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aIndex, std::int32_t aParaNo,
                   bool aAllowReplaceStyles, bool aAppendMode, bool aEditFlag, TColor& aColor,
                   TZVFBackground* aBackground, TZVLayoutInfo* aLayout, TZVFReadResult& aResult,
                   vlx::rtl::TReadWarnings& aWarnings,
                   vlx::model::TZVStyleTemplateCollection* aReadStyleTemplates = nullptr,
                   TZVFStyleTemplateNames* aReadStyleTemplateNames = nullptr);
// Clears the document, then inserts at 0 replacing the styles.
bool LoadZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, TColor& aColor, TZVFBackground* aBackground,
                       TZVLayoutInfo* aLayout, vlx::rtl::TReadWarnings& aWarnings,
                       vlx::model::TZVStyleTemplateCollection* aReadStyleTemplates = nullptr,
                       TZVFStyleTemplateNames* aReadStyleTemplateNames = nullptr);
bool InsertZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aIndex, TColor& aColor,
                         TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aAllowReplaceStyles,
                         vlx::rtl::TReadWarnings& aWarnings);
// At the end; aParaNo for the first item (-1: continue the last paragraph when possible).
bool AppendZVFFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aParaNo, TColor& aColor,
                         TZVFBackground* aBackground, vlx::rtl::TReadWarnings& aWarnings);
// False when the file cannot be opened or anything raises.
bool LoadZVF(TCustomZVData& aData, const QString& aFileName, TColor& aColor, TZVFBackground* aBackground,
             TZVLayoutInfo* aLayout, vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::formats
