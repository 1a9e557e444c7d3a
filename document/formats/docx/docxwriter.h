// The WordprocessingML body of one document: the main document part, a header or footer part, or
// (without the root element) the paragraphs of a document inside an item (a cell, a note, a box).
//
// Design note. The writer walks the items once, groups them into paragraphs and runs, writes text,
// breaks, hyperlinks and bookmarks itself and lets every other item write itself through the DOCX
// item-writer table (docxitemwriters.h). Everything that must hold across documents and parts
// (bookmark ids and names, numbering ids, catalogs, the page-break request, header and footer
// references) lives in the saving data. Writing switches text items to the style their template
// maps them to and lets styles remember their computed modified properties.
//
// Failures: the writer has no error results; a failing item writer or event raises through it.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVData;
class TZVCPInfo;
class TZVDocParameters;
}  // namespace vlx::model

namespace vlx::formats {

class TZVDocXSavingData;

// aRootDocument adds the declaration, the root element ("document", "hdr" or "ftr" by the saving
// data's part), the main part's background of aColor and section properties; aInCell makes the
// content end with a paragraph; aHiddenParent hides everything. aSelectionOnly writes the range the
// editor answers (zvfwriter.h's provider; without one the whole document), its edges cutting the
// first and last text items; nested documents of such a save write their own ranges; a selection
// inside the cell being edited (the range's ChosenData) is that cell's selection alone.
void SaveOOXMLDocumentToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath,
                               bool aSelectionOnly, bool aRootDocument, bool aInCell, bool aHiddenParent,
                               vlx::model::TColor aColor, TZVDocXSavingData& aSavingData);
// The bookmark pair of a named checkpoint (id from the saving data, name through its bookmark map);
// empty for a checkpoint without a name.
QByteArray GetOOXMLCheckpointStr(const vlx::model::TZVCPInfo* aCheckpoint, TZVDocXSavingData& aSavingData);
// Page size (with the landscape orientation), margins with header and footer distances and a zero
// gutter, in twips, and "<w:titlePg/>" when the first page has its own header and footer.
QByteArray SaveOOXMLSectionProperties(const vlx::model::TZVDocParameters& aParameters);

}  // namespace vlx::formats
