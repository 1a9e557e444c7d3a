// What the document and file importers share: the topic named after the imported file and the
// hidden editor of one import.
#pragma once

#include <QString>

#include "editing/editor/zediveru.h"
#include "import/import_session.h"

namespace vlx::editing {
class TVlxEditor;
}
namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::import {

// A new last child of the root topic captioned with the file's name (with its extension, without
// its folder), made the current topic; its id.
QString CreateTopicNamedAfter(const TVlxImportContext& aContext, const QString& aFileName);

// The file read into the (empty) editor: RTF through the format registry with the editor's reader
// settings (the file's folder is the base of linked files), any other format through the editor helper's InsertFile. False when
// a file with content gave nothing (no reader for its format, or a damaged file). Footnotes and
// endnotes of RTF and of converted documents are read as notes. What the RTF read repaired or left
// out goes to aWarnings.
bool ReadIntoEditor(const TVlxImportContext& aContext, editing::TCustomZediVeruEdit& anEditor,
                    const QString& aFileName, rtl::TReadWarnings& aWarnings);

// A temporary editor of the editor helper for the length of a scope.
struct TTemporaryEditor {
  explicit TTemporaryEditor(const TVlxImportContext& aContext);
  ~TTemporaryEditor();
  TTemporaryEditor(const TTemporaryEditor&) = delete;
  TTemporaryEditor& operator=(const TTemporaryEditor&) = delete;
  editing::TVlxEditor& Owner;
  editing::TCustomZediVeruEdit* Control;
};

}  // namespace vlx::import
