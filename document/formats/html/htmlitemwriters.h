// The HTML writers of document items (see document/formats/itemwriters.h for how an item class
// registers its entry and the rule for unknown items).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "document/formats/itemwriters.h"
#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVHTMLBulletList;
class TZVHTMLListCSSList;

// What one item's HTML writer gets; one context per item written, filled by the document writer.
struct TZVHTMLItemContext {
  vlx::rtl::TStream& Stream;
  const vlx::model::TCustomZVData& Data;
  int ItemNo = 0;
  // The item's text as the document stores it.
  QByteArray Text{};
  // Folder of the output file, with a trailing separator; pictures are saved inside it.
  QString Path{};
  QString ImagePrefix{};
  // Counter of saved pictures, shared across the save.
  int* ImageSaveNo = nullptr;
  vlx::model::TColor CurrentFileColor = vlx::model::clNone;
  // TZVSaveOptions bits.
  unsigned SaveOptions = 0;
  bool UseCSS = true;
  // Pictures of bullets and list markers already saved in this save (may be none).
  TZVHTMLBulletList* Bullets = nullptr;
  // The list CSS classes of the save (the marker text classes).
  TZVHTMLListCSSList* ListBullets = nullptr;
};

struct TZVHTMLItemWriter {
  std::function<void(const vlx::model::TCustomZVItemInfo&, TZVHTMLItemContext&)> SaveToHTML{};
};

using TZVHTMLItemWriters = TZVItemWriterTable<TZVHTMLItemWriter>;

// The process-wide table, filled with the model's items on first use.
TZVHTMLItemWriters& HTMLItemWriters();
// Fills aTable with the entries of the model's own item classes (called once by the accessor).
void RegisterHTMLModelItemWriters(TZVHTMLItemWriters& aTable);
// The list marker's entry (markers written as text).
void RegisterHTMLMarkerItem(TZVHTMLItemWriters& aTable);
// Writes the item of style number aStyleNo; an unknown item writes nothing.
void SaveItemToHTML(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVHTMLItemContext& aContext);

}  // namespace vlx::formats
