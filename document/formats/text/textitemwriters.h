// The plain-text forms of document items (see document/formats/itemwriters.h for how an item class
// registers its entry and the rule for unknown items).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "document/formats/itemwriters.h"

namespace vlx::formats {

// One per save, freed by its creator.
struct TZVTextSavingData {
  // Width of a text line in characters (the separator before endnotes).
  int LineWidth = 80;
  // Hidden content and items that are not always part of the text are left out.
  bool TextOnly = false;
  // The text is meant for 8-bit output.
  bool ForANSI = false;
  bool WriteSignature = false;
  // Folder of the output file.
  QString Path{};
};

struct TZVTextItemContext {
  const vlx::model::TCustomZVData& Data;
  int ItemNo = 0;
  // The item's text as the document stores it.
  QByteArray Text{};
  TZVTextSavingData* SavingData = nullptr;
};

struct TZVTextItemWriter {
  std::function<QString(const vlx::model::TCustomZVItemInfo&, TZVTextItemContext&)> AsText{};
};

using TZVTextItemWriters = TZVItemWriterTable<TZVTextItemWriter>;

TZVTextItemWriters& TextItemWriters();
// Fills aTable with the entries of the model's own item classes (called once by the accessor).
void RegisterTextModelItemWriters(TZVTextItemWriters& aTable);
// An unknown item's text is empty.
QString ItemAsText(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVTextItemContext& aContext);
// The text of the whole document: text items and the items always part of the text (their text forms),
// joined, CR LF before each item that starts a paragraph.
QString GetDocumentText(vlx::model::TCustomZVData& aData, bool aForANSI);

}  // namespace vlx::formats
