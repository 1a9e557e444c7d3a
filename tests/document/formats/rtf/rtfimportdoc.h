// Test pictures, a root document over its own style sheet with style templates on and the program's RTF import
// settings, and a one-line description of what a read made, for the import tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvnote.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::testing {

// A PNG of aWidth x aHeight pixels in one colour.
inline QByteArray SolidPng(int aWidth, int aHeight, Qt::GlobalColor aColor) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(aColor);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

struct TRtfImportDoc {
  vlx::model::TZVStyle Sheet;
  vlx::model::TZVRootData Data{&Sheet};
  TRtfImportDoc() {
    vlx::formats::InstallRTFReading();
    Data.RootProperties()->UseStyleTemplates = true;
    vlx::formats::SetProgramRTFReadingSettings(Props());
  }
  vlx::formats::TZVRTFReaderProperties& Props() {
    return *static_cast<vlx::formats::TZVRTFReaderProperties*>(Data.GetRTFProperties());
  }
  vlx::formats::TZVRTFErrorCode Read(const QByteArray& aRtf) {
    vlx::rtl::TBytesStream in(aRtf);
    return Props().ReadFromStream(in, Data, false);
  }
};

inline QString DescribeItems(vlx::model::TCustomZVData& aData);

// One item: its text, "^" for a note mark, kind(format:content) for a note ("footnote(*:text)"), [cells] for a
// table, <style number> for other items; "#name" after the item of a checkpoint.
inline QString DescribeItem(vlx::model::TCustomZVItemInfo* aItem) {
  using namespace vlx::model;
  QString s;
  if (auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(aItem)) {
    const QString kind = note->ItemClassName().mid(3).chopped(8).toLower();
    s = kind + u'(' + note->FormatString + u':' + DescribeItems(note->Document()) + u')';
  } else if (dynamic_cast<TZVNoteReferenceItemInfo*>(aItem)) {
    s = QStringLiteral("^");
  } else if (auto* table = dynamic_cast<TZVTableItemInfo*>(aItem)) {
    QStringList cells;
    for (int r = 0; r < table->RowCount(); ++r)
      for (int c = 0; c < table->ColCount(); ++c)
        if (TZVTableCellData* cell = table->Cells(r, c)) cells << DescribeItems(*cell);
    s = u'[' + cells.join(u',') + u']';
  } else if (aItem->StyleNo >= 0) {
    s = aItem->ItemText;
  } else {
    s = QStringLiteral("<%1>").arg(aItem->StyleNo);
  }
  if (aItem->Checkpoint) s += u'#' + aItem->Checkpoint->Name;
  return s;
}

// The items in order, "/" before each that starts a paragraph (but the first).
inline QString DescribeItems(vlx::model::TCustomZVData& aData) {
  QString s;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    vlx::model::TCustomZVItemInfo* item = aData.GetItem(i);
    if (i > 0 && !item->SameAsPrev()) s += u'/';
    s += DescribeItem(item);
  }
  return s;
}

}  // namespace vlx::testing
