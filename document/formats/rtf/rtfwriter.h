// The RTF document writer: a document of the model as an RTF 1.x document, or as a fragment when a
// sub-document (header, footer, cell, note) is written inside a larger save.
//
// Design note. A complete document at nesting level 0 builds the tables of the save (fonts,
// colours, style sheet, lists; rtftables.h) and the bookmark map in the saving data, writes the
// header, the paragraphs and items in document order and the closing brace, and frees what it
// built, also after a failure. Nested saves (header and footer groups here; cells, notes and boxes
// from their item writers) reuse the same saving data and never rebuild it. Every non-text item
// writes itself through the RTF item-writer table (rtfitemwriters.h).
//
// Failures: any exception while writing makes the save answer false; what was written so far stays
// in the stream. A document without items writes nothing at all and answers true.
#pragma once

#include <QString>
#include <memory>

#include "document/formats/rtf/rtfitemwriters.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/model/zvlists.h"
#include "document/model/zvroot.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

// The six header and footer documents of a save; each may be absent.
struct TZVRTFHeadersFooters {
  vlx::model::TCustomZVData* Header = nullptr;
  vlx::model::TCustomZVData* Footer = nullptr;
  vlx::model::TCustomZVData* FirstPageHeader = nullptr;
  vlx::model::TCustomZVData* FirstPageFooter = nullptr;
  vlx::model::TCustomZVData* EvenPagesHeader = nullptr;
  vlx::model::TCustomZVData* EvenPagesFooter = nullptr;
};

// Where a handler of the root events may insert extra RTF code (none is assigned in the program).
using TZVRTFSaveArea = vlx::model::TZVRTFSaveArea;

// A new root's options (duplicate Unicode, EMF as WMF, JPEG and PNG as stored), and the program's
// editors' and report controls' (JPEG and PNG as stored, binary pictures, bitmaps as PNG, document
// parameters).
inline constexpr unsigned kZVRTFNewRootOptions = 0x1E;
inline constexpr unsigned kZVRTFProgramOptions = 920;

// The root's RTF options (a new root's 0x1E when the document has no root properties).
vlx::model::TZVRTFOptions RTFOptionsOf(vlx::model::TCustomZVData& aData);
inline bool HasRTFOption(vlx::model::TZVRTFOptions aOptions, vlx::model::TZVRTFOption aOption) {
  return aOptions.Contains(aOption);
}
// The options as their 16-bit value and back.
unsigned RTFOptionsToInt(vlx::model::TZVRTFOptions aOptions);
vlx::model::TZVRTFOptions RTFOptionsFromInt(unsigned aValue);

// Level is the table nesting level (0 for a page-level document); aColor the document background
// (clWindow: none; clNone for sub-documents). aCompleteDocument with level 0 writes the header, the
// tables and the closing brace; aHiddenParent marks the text of a hidden container. aSelectionOnly
// writes the range the editor answers (zvfwriter.h's provider; without one the whole document), its
// edges cutting the first and last text items, a start inside a paragraph with that paragraph's
// formatting and list marker, the last paragraph mark only when it reaches the end; nested
// documents of such a save (cells) write their own ranges; a selection inside the cell being edited
// (the range's ChosenData) is that cell's document saved alone.
bool SaveRTFToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, int aLevel,
                     vlx::model::TColor aColor, TZVRTFSavingData& aSavingData, TZVRTFDocType aDocType,
                     bool aCompleteDocument, bool aHiddenParent, const TZVRTFHeadersFooters& aHeadersFooters = {});
// A complete document into a new file (replacing one); false when it cannot be created or the
// save fails.
bool SaveRTF(vlx::model::TCustomZVData& aData, const QString& aFileName, bool aSelectionOnly,
             vlx::model::TColor aColor);

// The text style may be written as RTF: it is code for no format, or exactly RTF code. Its twin for
// DOCX (DOCX or DOCX-in-run code).
bool TextStyleFitsRTF(vlx::model::TCustomZVData& aData, int aStyleNo);
bool TextStyleFitsDocX(vlx::model::TCustomZVData& aData, int aStyleNo);

// The tables of a save. MakeFontTable: every text style's font (aStyleToFont gets one number per
// text style; may be nullptr), in style-template mode every template's (aStyleTemplateToFont gets
// a list, else stays empty), the marker fonts of the list styles. MakeRTFTables: the colours of
// the styles (clWindowText first with aAddDefColors) and one count per list style in
// aListOverrideCounts (either may be nullptr). FillRTFTables: what the document's non-text items
// add (tables fill from their cells in turn).
void MakeFontTable(vlx::model::TCustomZVData& aData, TCustomZVRTFTables& aTables,
                   vlx::model::TZVIntegerList* aStyleToFont,
                   std::unique_ptr<vlx::model::TZVIntegerList>& aStyleTemplateToFont);
void MakeRTFTables(vlx::model::TCustomZVData& aData, TCustomZVRTFTables* aTables,
                   vlx::model::TZVIntegerList* aListOverrideCounts, bool aAddDefColors);
void FillRTFTables(const vlx::model::TCustomZVData& aData, TCustomZVRTFTables& aTables,
                   vlx::model::TZVIntegerList* aListOverrideCounts);

// The page set-up as RTF control words and a line end.
void SaveDocParametersToRTF(const vlx::model::TZVDocParameters& aParameters, vlx::rtl::TStream& aStream,
                            bool aSaveAnsi);

}  // namespace vlx::formats
