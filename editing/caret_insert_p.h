// Insertion into documents for the editor helper's own operations: at an item index of a document,
// and at an editor's caret (replacing its selection; a viewer's at the end of its document).
// Private to editing/.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model
namespace vlx::data {
class IVlxRunningGenerator;
}

namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::editing {

class TCustomZediVeru;

// The item goes in as the readers insert it (Inserting, Inserted, registered).
void InsertItemAt(vlx::model::TCustomZVData& aData, int anIndex, const QString& aName,
                  std::unique_ptr<vlx::model::TCustomZVItemInfo> anItem);
// ZVF bytes with their styles merged into the document's sheet.
bool InsertZVFAt(vlx::model::TCustomZVData& aData, int anIndex, const QByteArray& aBytes);
// Text as paragraphs of text style aStyleNo (tagged when aTag is given).
bool InsertTextAt(vlx::model::TCustomZVData& aData, int anIndex, const QString& aText, std::int32_t aStyleNo = 0,
                  const QString& aTag = QString());

void InsertItemAtCaret(TCustomZediVeru& anEditor, const QString& aName,
                       std::unique_ptr<vlx::model::TCustomZVItemInfo> anItem);
// What the read repaired or left out goes to aWarnings.
bool InsertZVFAtCaret(TCustomZediVeru& anEditor, const QByteArray& aBytes, vlx::rtl::TReadWarnings& aWarnings);
bool InsertTextAtCaret(TCustomZediVeru& anEditor, const QString& aText, std::int32_t aStyleNo = 0,
                       const QString& aTag = QString());
// The HTML of a file (its folder the base path of pictures) or of bytes (no base path) read through
// the format registry into a hidden editor over a copy of the editor's styles, then inserted as ZVF.
// Any failure is logged ("Insert HTML exception", the generator log) and answers false. The reads'
// warnings go to the log of aGenerator when one runs.
bool InsertHtmlAtCaret(TCustomZediVeru& anEditor, const QString* aFileName, const QByteArray* aBytes,
                       vlx::data::IVlxRunningGenerator* aGenerator);

}  // namespace vlx::editing
