// The ZVF writer: a document, a selection or a page of it as a stream of records (the version,
// units and resolution, background, style templates and styles, document properties and
// parameters, extra documents, layout, then the items: runs of text items and one record per
// non-text item, each checkpoint before its item).
//
// Every writer answers false when anything raised, keeping the bytes already written; a document
// without items writes nothing and answers true.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "document/formats/zvf/zvfprimitives.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

using vlx::model::TColor;
using vlx::model::TZVLayoutInfo;

// The document's background as ZVF carries it.
struct TZVFBackground {
  // The background style as a number (0: none).
  int Style = 0;
  std::unique_ptr<vlx::model::TZVGraphic> Bitmap{};
};

// The items a save covers: first and last item with their offsets (text offsets from 1; 0 before a
// non-text item, 1 after it), the printed table parts that open and close a page, and the item a
// multi-cell selection saves.
struct TZVFSaveRange {
  int StartItemNo = 0;
  int StartOffs = 0;
  int EndItemNo = -1;
  int EndOffs = 0;
  const vlx::model::TZVTablePrintPart* StartPart = nullptr;
  const vlx::model::TZVTablePrintPart* EndPart = nullptr;
  vlx::model::TCustomZVItemInfo* SelectionOwner = nullptr;
  // A selection inside the sub-document being edited (a cell): the RTF and DOCX writers save that
  // document's selection instead.
  vlx::model::TCustomZVData* ChosenData = nullptr;
};

// The whole document's range.
TZVFSaveRange WholeDocumentRange(TCustomZVData& aData);
// The range of a save scope: the editor answers selections (and the page layer pages) through the
// provider; without one every scope saves the whole document.
using TZVFSaveRangeProvider = std::function<bool(TCustomZVData&, TZVFSaveScope, TZVFSaveRange&)>;
void SetZVFSaveRangeProvider(TZVFSaveRangeProvider aProvider);
TZVFSaveRange GetSaveRange(TCustomZVData& aData, TZVFSaveScope aScope);

bool SaveZVFToStreamEx(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFSaveScope aScope, TColor aColor,
                       TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot,
                       const vlx::model::TZVScreenAndDevice* aSad = nullptr);
// A printed page (zvfss_Page), or from it to the end (zvfss_FromPage), as the page layer gives it:
// no document properties or objects; the page's layout record, when given, gets the cut-paragraph
// marks and is written with zvfoSaveLayout, and a root writes the list markers before the page.
// Every list marker is written as restarting at its current count.
bool SaveZVFPageToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const vlx::model::TZVPageSave& aPage,
                         bool aRoot);
bool SaveZVFToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, TColor aColor,
                     TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot);
// The part aRange as a selection of aData is written (zvfss_Selection), without asking the range
// provider.
bool SaveZVFRangeToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVFSaveRange& aRange, bool aRoot);
// Creates or truncates the file; false when anything raises.
bool SaveZVF(TCustomZVData& aData, const QString& aFileName, bool aSelectionOnly, TColor aColor,
             TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot);

}  // namespace vlx::formats
