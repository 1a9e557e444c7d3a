// The DOCX forms of labels, numbered sequences, page fields, notes, note references, sidenotes,
// text boxes and equations.
#pragma once

#include "document/formats/docx/docxitemwriters.h"

namespace vlx::formats {

void RegisterDocXFieldItemKinds(TZVDocXItemWriters& aTable);
// The character border (w:bdr) of a rectangle item whose border shows; empty otherwise.
QByteArray DocXRectBorderRunProperties(const vlx::model::TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext);

}  // namespace vlx::formats
