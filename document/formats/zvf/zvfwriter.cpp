/*
 * Saves a document, or a range of it, as a stream of header lines each followed by its data lines.
 * The public functions all end in SaveWithRange, which settles the range, writes the
 * document-level records first (units, background, styles, properties, markers, layout) and then
 * hands the items to TWriterRun::WriteItems. Neighbouring text items that are alike are gathered
 * into one record, while other items go through the Save function registered for their kind. Page
 * saves change markers, item options and a root state flag for a while, so the document must not
 * be used elsewhere during a save.
 */
#include "document/formats/zvf/zvfwriter.h"

#include "document/formats/docoperations.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfitemrecords.h"
#include "document/formats/zvf/zvfstylerefs.h"
#include "document/model/zvcollectionbuilder.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmemorystream.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The provider is a function-local static, so it exists from the first call on, whatever the order
// of static initialisation. It stays empty until SetZVFSaveRangeProvider sets it.
TZVFSaveRangeProvider& RangeProvider() {
  static TZVFSaveRangeProvider provider;
  return provider;
}

// The name line of the style records: the style sheet's component name.
const QByteArray kStyleSheetName = QByteArrayLiteral("ZVStyle1");

// aLineCount is the number of data lines that follow, and aKind tells what they hold. DocHeader(2,
// 0, 8) gives "-9 2 0 0 0 0 8": an extra document, with its name on one line and its data on the
// next. The count has to match what the caller then writes.
QByteArray DocHeader(int aLineCount, int aReadType, int aKind) {
  return "-9 " + QByteArray::number(aLineCount) + " 0 0 " + QByteArray::number(aReadType) + " 0 " +
         QByteArray::number(aKind);
}

// One data line of binary data: a sized block, or hexadecimal text.
void WriteDataLine(vlx::rtl::TStream& aStream, const QByteArray& aBytes, bool aBinary) {
  if (aBinary) WriteSizedBytes(aStream, aBytes);
  else WriteLineToStream(aStream, StrToHexStr(aBytes));
}

// Holds what one save shares between its record writers. It keeps references to the document and
// the stream, so it must not outlive the call that made it.
class TWriterRun {
 public:
  TWriterRun(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFOptions aOptions, const TZVScreenAndDevice* aSad)
      : FData(aData), FStream(aStream), FOptions(aOptions), FSad(aSad), FStyle(aData.GetZVStyle()) {}

  bool Binary() const { return FOptions.Contains(TZVFOption::zvfoSaveBinary); }
  bool UseNames() const { return FOptions.Contains(TZVFOption::zvfoUseStyleNames); }

  void WriteCheckpoint(const TZVCPInfo* aCp) {
    // Callers pass an item's checkpoint as it is, so null simply writes nothing. Otherwise one
    // header and one name line are written, placed directly before the record of the item that
    // carries it.
    if (!aCp) return;
    WriteLineToStream(FStream, "-2 1 0 0 0 " + ZvfQuotedUtf8Str(aCp->Tag) + ' ' + (aCp->RaiseEvent ? '1' : '0') + ' ' +
                                   (aCp->Persistent ? '1' : '0'));
    WriteLineToStream(FStream, ZvfUtf8Str(aCp->Name));
  }

  // A text record of the items [aFirst, aFirst + aCount), each whole; aParaNo -1 when they continue.
  void WriteTextRun(int aFirst, int aCount, std::int32_t aParaNo) {
    // The first item supplies the style, options, tag and hint for the whole record. This is right
    // only because Joins has checked that the later items have the same ones.
    const TCustomZVItemInfo* item = FData.GetItem(aFirst);
    QList<QString> texts;
    for (int i = aFirst; i < aFirst + aCount; ++i) texts << FData.GetItemTextW(i);
    WriteTextRecord(*item, aParaNo, texts);
  }

  void WriteTextRecord(const TCustomZVItemInfo& aItem, std::int32_t aParaNo, const QList<QString>& aTexts,
                       std::int32_t aStyleNo = -1, const TZVItemOptions* aOptions = nullptr) {
    // A negative aStyleNo stands for the item's own style.
    const std::int32_t styleNo = aStyleNo >= 0 ? aStyleNo : aItem.StyleNo;
    QByteArray header = FStyle ? ZvfTextStyleRef(*FStyle, UseNames(), styleNo) : QByteArray::number(styleNo);
    TZVItemOptions options = aOptions ? *aOptions : aItem.ItemOptions;
    // The texts below are written as UTF-16 units, so the option must be set in the record whether
    // or not the item has it.
    options.Include(TZVItemOption::zvioUnicode);
    // Only the low six option bits are stored. Joins compares under the same mask, so items that
    // differ only in higher bits can still share a record.
    const int bits = static_cast<int>(options.Bits()) & 63;
    header += ' ' + QByteArray::number(aTexts.size()) + ' ' +
              (FStyle ? ZvfParaStyleRef(*FStyle, UseNames(), aParaNo) : QByteArray::number(aParaNo)) + ' ' +
              QByteArray::number(bits) + ' ' + (Binary() ? "0" : "3") + ' ' + ZvfQuotedUtf8Str(aItem.Tag);
    // The hint is the last field and is left out altogether when empty, so most of the header
    // stays the same with or without it.
    if (!aItem.Hint.isEmpty()) {
      QByteArray hint = ZvfUtf8Str(aItem.Hint);
      hint.replace("\"", "\"\"");
      header += " \"" + hint + '"';
    }
    WriteLineToStream(FStream, header);
    for (const QString& text : aTexts) {
      // The byte count is twice the number of UTF-16 units: three units make six bytes. Binary
      // saves and text saves write the same bytes and differ only in the last flag passed.
      const QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
      if (Binary()) {
        WriteRawTextLine(FStream, units, true, false);
      } else {
        WriteRawTextLine(FStream, units, true, true);
      }
    }
  }

  // Saves of a page write every list marker as restarting at its current count.
  void WriteItem(int aItemNo, std::int32_t aParaNo, const TZVTablePrintPart* aPart = nullptr,
                 bool aFirstOfPage = false) {
    TCustomZVItemInfo* item = FData.GetItem(aItemNo);
    WriteCheckpoint(item->Checkpoint);
    const TZVFItemRecord* record = ZVFItemRecords().Find(item->StyleNo);
    // An item kind with no registered Save adds nothing to the stream beyond its checkpoint.
    if (!record || !record->Save) return;
    TZVFItemSaveContext context{.Stream = FStream,
                                .Data = FData,
                                .ItemNo = aItemNo,
                                .ParaNo = aParaNo,
                                .Name = FData.GetItemTextW(aItemNo),
                                .Part = aPart,
                                .Sad = FSad,
                                .Options = FOptions};
    // The marker is set only for list markers in a page save; for other items the null pointer
    // skips both the change and its undoing.
    auto* marker = FInPage && item->StyleNo == zvsListMarker ? static_cast<TZVMarkerItemInfo*>(item) : nullptr;
    const TZVMarker kept = marker ? marker->Marker : TZVMarker();
    const TZVItemOptions options = item->ItemOptions;
    if (marker) {
      // The change is made in the live item because Save reads the marker from there. With a
      // Counter of 5, the record says to restart at 5, so the numbering holds without the earlier
      // pages.
      marker->Marker.Reset = true;
      marker->Marker.StartFrom = marker->Marker.Counter;
    }
    // The page's first item starts the page's first paragraph.
    if (aFirstOfPage) item->ItemOptions.Exclude(TZVItemOption::zvioSameAsPrev).Exclude(TZVItemOption::zvioBR);
    // Puts back what was changed for the save. It runs after success and also before an exception
    // is passed on, so saving leaves the item as it was.
    auto restore = [&] {
      item->ItemOptions = options;
      if (marker) {
        marker->Marker.Reset = kept.Reset;
        marker->Marker.StartFrom = kept.StartFrom;
      }
    };
    try {
      record->Save(*item, context);
    } catch (...) {
      restore();
      throw;
    }
    restore();
  }

  // Text item aItemNo from offset aFrom up to aTo (offsets from 1) as a record of its own. Its
  // ParaNo is -1 unless the part starts the item in a paragraph it starts, or starts a page.
  void WriteTextPart(int aItemNo, int aFrom, int aTo, bool aFirstOfPage) {
    const TCustomZVItemInfo& item = *FData.GetItem(aItemNo);
    const bool atStart = aFrom <= 1;
    // Only the part that holds the item's start writes its checkpoint, so an item split between
    // two pages does not carry it twice.
    if (atStart) WriteCheckpoint(item.Checkpoint);
    const std::int32_t paraNo = (atStart && !item.SameAsPrev()) || aFirstOfPage ? item.ParaNo : -1;
    // aTo is exclusive. Offsets 3 to 6 give mid(2, 3), the third to fifth characters, and the max
    // calls turn a reversed range into an empty text.
    const QString text = FData.GetItemTextW(aItemNo).mid(std::max(0, aFrom - 1), std::max(0, aTo - std::max(1, aFrom)));
    TZVItemOptions options = item.ItemOptions;
    if (aFirstOfPage) options.Exclude(TZVItemOption::zvioSameAsPrev).Exclude(TZVItemOption::zvioBR);
    WriteTextRecord(item, paraNo, {text}, -1, &options);
  }

  // Whether aItem can join the run that aRunFirst starts.
  bool Joins(const TCustomZVItemInfo& aRunFirst, std::int32_t aRunParaNo, const TCustomZVItemInfo& aItem) const {
    // One header serves the whole run, so each joined item has to start a paragraph of the same
    // style. A run with ParaNo -1 takes no more items, and an item with a checkpoint needs a new
    // run because the checkpoint record must stand before it.
    return aRunParaNo >= 0 && aItem.IsTextItem() && !aItem.SameAsPrev() && !aItem.Checkpoint &&
           aItem.StyleNo == aRunFirst.StyleNo && aItem.ParaNo == aRunFirst.ParaNo &&
           (aItem.ItemOptions.Bits() & 63) == (aRunFirst.ItemOptions.Bits() & 63) && aItem.Tag == aRunFirst.Tag &&
           aItem.Hint == aRunFirst.Hint;
  }

  // Writes the range in three steps: a table part at the start, the items between, and a table
  // part at the end. Text items wait in a run until something else has to be written. FInPage is
  // set here first, since WriteItem depends on it. The range must already be checked against the
  // item count.
  void WriteItems(const TZVFSaveRange& aRange, bool aRoot, TZVFSaveScope aScope) {
    const bool page = aScope == TZVFSaveScope::zvfss_Page || aScope == TZVFSaveScope::zvfss_FromPage;
    FInPage = page || aScope == TZVFSaveScope::zvfss_FullInPage;
    int first = aRange.StartItemNo, last = aRange.EndItemNo;
    // One text item, only part of it.
    if (first == last && !aRange.StartPart && !aRange.EndPart && FData.GetItem(first)->IsTextItem() &&
        (aRange.StartOffs > 1 || aRange.EndOffs < FData.GetOffsAfterItem(first))) {
      // For example, offsets 3 to 6 within one longer item give a single record and no progress
      // reports.
      WriteTextPart(first, aRange.StartOffs, aRange.EndOffs, page);
      return;
    }
    int progress = 0;
    const int total = aRange.EndItemNo - aRange.StartItemNo + 1;
    const bool reporting = aRoot && SaveProgressInit(FData, progress, total, TZVLongOperation::zvloZVFWrite);
    // The destructor ends the progress report on every way out, exceptions included, but only if
    // it was started.
    struct TProgressEnd {
      TCustomZVData& Data;
      bool Reporting;
      ~TProgressEnd() {
        if (Reporting) SaveProgressDone(Data, TZVLongOperation::zvloZVFWrite);
      }
    } progressEnd{FData, reporting};
    if (aRange.StartPart) {
      WriteItem(first, FData.GetItem(first)->ParaNo, aRange.StartPart, page);
      // Past this point the loop no longer meets StartItemNo, so its special handling of the first
      // item does not apply after a start part.
      ++first;
    }
    int closing = -1;
    // The end part is held back until the loop and the last run are written. The check on last
    // keeps an item already written as the start part from being written again.
    if (aRange.EndPart && last >= first) closing = last--;
    int runFirst = -1, runCount = 0;
    std::int32_t runParaNo = 0;
    // Writes the waiting run, if there is one, and empties it. It has to be called before any
    // other record is written, or the items would change order.
    auto flush = [&] {
      if (runCount > 0) WriteTextRun(runFirst, runCount, runParaNo);
      runFirst = -1;
      runCount = 0;
    };
    for (int i = first; i <= last; ++i) {
      TCustomZVItemInfo* item = FData.GetItem(i);
      const bool firstOfRange = i == aRange.StartItemNo;
      const bool firstOfPage = firstOfRange && page;
      // An item that continues a paragraph gets -1, except at the top of a page, where it must
      // name its own paragraph style because the paragraph's beginning is not in the stream.
      const std::int32_t paraNo = item->SameAsPrev() && !firstOfPage ? -1 : item->ParaNo;
      const bool partAtEnd =
          i == aRange.EndItemNo && !aRange.EndPart && item->IsTextItem() && aRange.EndOffs < FData.GetOffsAfterItem(i);
      // On a page the first text item takes this way even when it is whole, because WriteTextPart
      // can drop the options that tie it to the item before. It therefore never joins a run.
      if (firstOfRange && item->IsTextItem() && (aRange.StartOffs > 1 || page)) {
        flush();
        WriteTextPart(i, aRange.StartOffs, partAtEnd ? aRange.EndOffs : FData.GetOffsAfterItem(i), firstOfPage);
      } else if (firstOfRange && !item->IsTextItem() && aRange.StartOffs >= 1) {
        // The range starts after it.
      } else if (partAtEnd) {
        // The cut item needs its own record from offset 1, so the waiting run goes out first.
        flush();
        WriteTextPart(i, 1, aRange.EndOffs, false);
      } else if (item->IsTextItem()) {
        if (runCount > 0 && Joins(*FData.GetItem(runFirst), runParaNo, *item)) {
          ++runCount;
        } else {
          flush();
          // The order matters: the old run is flushed first, then the checkpoint is written, then
          // the new run begins. Later items with a checkpoint do not join, so none is lost inside
          // a run.
          WriteCheckpoint(item->Checkpoint);
          runFirst = i;
          runCount = 1;
          runParaNo = paraNo;
        }
      } else {
        flush();
        // A non-text item has offset 0 before it and 1 after it. A range that ends at offset 0 of
        // its last item stops in front of it, and the item is left out.
        if (i != aRange.EndItemNo || aRange.EndOffs >= 1) WriteItem(i, paraNo, nullptr, firstOfPage);
      }
      if (reporting)
        SaveProgressRun(FData, progress, i - aRange.StartItemNo + 1, total, TZVLongOperation::zvloZVFWrite);
    }
    flush();
    // The checkpoint behind the last item belongs to the document's end, so it is written only
    // when the range reaches that end and no end part is waiting.
    if (closing < 0 && aRange.EndItemNo == FData.ItemCount() - 1 &&
        aRange.EndOffs >= FData.GetOffsAfterItem(aRange.EndItemNo))
      WriteCheckpoint(FData.NotAddedCP());
    if (closing >= 0) {
      const TCustomZVItemInfo* item = FData.GetItem(closing);
      WriteItem(closing, item->SameAsPrev() ? -1 : item->ParaNo, aRange.EndPart, false);
    }
  }

  // The list markers before the range's first item (those the document keeps from earlier pages,
  // then its own up to the nearest one before that item), as the page markers record.
  void WritePageMarkers(int aFirstItemNo) {
    // The earlier pages' markers come first and the document's own follow, so the list keeps
    // document order.
    const TZVMarkersBefore* before = FData.MarkersBefore();
    TZVMarkerList list;
    if (before)
      for (const auto& m : before->Markers) list.Add(m.get());
    if (aFirstItemNo > 0)
      if (TZVMarkerItemInfo* prev = FData.FindPrevMarker(aFirstItemNo - 1))
        if (const TZVMarkerList* own = FData.GetMarkers(false)) {
          // If the marker is not in the list, the index is -1 and the loop adds nothing.
          const int index = own->IndexOf(&prev->Marker);
          for (int i = 0; i <= index; ++i) list.Add((*own)[i]);
        }
    if (list.Count() == 0) return;
    WriteLineToStream(FStream, DocHeader(2, Binary() ? ZVFReadTypeBinary : ZVFReadTypeText, 6));
    WriteLineToStream(FStream, QByteArray());
    // The list produces its data in final form, so it goes to the stream directly and not through
    // WriteDataLine.
    if (Binary()) FStream.WriteBytes(list.SaveToBytes(list.Count(), true));
    else FStream.WriteBytes(list.SaveText(list.Count()).toLatin1());
  }

  // The collection is first written to memory, because both forms of the data line need all the
  // bytes at once.
  void WriteCollection(int aKind, const vlx::componentstream::TStreamCollection& aCollection) {
    vlx::rtl::TBytesStream bytes;
    vlx::componentstream::TWriter writer(bytes);
    writer.WriteCollection(aCollection);
    const int readType = Binary() ? ZVFReadTypeBinary : ZVFReadTypeText;
    WriteLineToStream(FStream, DocHeader(2, readType, aKind));
    WriteLineToStream(FStream, kStyleSheetName);
    WriteDataLine(FStream, bytes.Bytes(), Binary());
  }

  void WriteStyles(bool aUseTemplates) {
    if (!FStyle) return;
    const bool text = FOptions.Contains(TZVFOption::zvfoSaveTextStyles);
    const bool para = FOptions.Contains(TZVFOption::zvfoSaveParaStyles);
    // Templates go out only when text and paragraph styles are both saved, and a sheet that
    // depends on a main sheet writes them only if it is set to do so.
    if (text && para && aUseTemplates && (!FStyle->MainZVStyle() || FStyle->SaveStyleTemplatesForNonMain)) {
      const TZVStyleTemplateCollection& templates = FStyle->StyleTemplates();
      if (FOptions.Contains(TZVFOption::zvfoSaveStyleTemplatesOnlyNames)) {
        // Each template takes two lines, name and id, so three templates give a line count of 6.
        WriteLineToStream(FStream, DocHeader(2 * templates.Count(), 0, 11));
        for (int i = 0; i < templates.Count(); ++i) {
          WriteLineToStream(FStream, ZvfUtf8Str(templates[i].Name()));
          WriteLineToStream(FStream, QByteArray::number(templates[i].Id()));
        }
      } else {
        WriteCollection(10, templates);
      }
      FStyle->UpdateModifiedProperties();
    }
    // This test leaves out the main-sheet condition, so styles can keep their template references
    // even when the templates themselves are not written.
    const bool keepTemplateRefs = text && para && aUseTemplates;
    const bool saved = FStyle->IgnoreStyleTemplates;
    // The flag sits on the shared style sheet and affects how the collections are written, so its
    // old value is put back after success and after an exception alike.
    FStyle->IgnoreStyleTemplates = !keepTemplateRefs;
    try {
      if (text) WriteCollection(1, FStyle->TextStyles());
      if (para) {
        WriteCollection(2, FStyle->ParaStyles());
        // List styles have no option of their own and follow the paragraph styles.
        TZVListInfos& lists = FStyle->ListStyles();
        WriteCollection(4, lists);
      }
    } catch (...) {
      FStyle->IgnoreStyleTemplates = saved;
      throw;
    }
    FStyle->IgnoreStyleTemplates = saved;
  }

  void WriteDocProperties(TZVDataRootProperties* aProps, bool aIsRoot) {
    if (aProps && aIsRoot && !aProps->DocProperties().isEmpty()) {
      const QStringList& props = aProps->DocProperties();
      WriteLineToStream(FStream, DocHeader(static_cast<int>(props.size()), 0, 5));
      for (const QString& p : props) WriteLineToStream(FStream, ZvfUtf8Str(p));
    }
    // The parameters record is written even when there are none, then with a line count of 0,
    // whereas the properties record above is left out when empty.
    const TZVDocParameters* params = FData.GetDocParameters(false);
    const QList<QByteArray> lines = params ? params->ZVFLines() : QList<QByteArray>();
    WriteLineToStream(FStream, DocHeader(static_cast<int>(lines.size()), 0, 7));
    WriteZvfLines(FStream, lines);
  }

  // Each object under its class name, so the reader makes it only from a registered class.
  void WriteDocObjects() {
    const TZVDocObjectCollection* objects = FData.GetDocObjects();
    // A document without objects gets no record at all.
    if (!objects || objects->Count() == 0) return;
    vlx::rtl::TBytesStream bytes;
    vlx::componentstream::TWriter writer(bytes);
    writer.WriteCollection(TZVCollectionBuilder(objects->Streamables(), DocObjectClasses()));
    WriteLineToStream(FStream, DocHeader(2, Binary() ? ZVFReadTypeBinary : ZVFReadTypeText, 12));
    WriteLineToStream(FStream, QByteArray());
    WriteDataLine(FStream, bytes.Bytes(), Binary());
  }

  void WriteExtraDocuments(TZVDataRootProperties* aProps) {
    if (!aProps || !aProps->GetExtraDocuments()) return;
    for (const auto& [name, doc] : *aProps->GetExtraDocuments()) {
      if (!doc) continue;
      vlx::rtl::TBytesStream bytes;
      // Each extra document is saved as a root of its own into memory and then embedded as one
      // data line. One without items yields an empty block, though its name is still recorded.
      SaveZVFToStream(*doc, bytes, false, clNone, nullptr, nullptr, true);
      WriteLineToStream(FStream, DocHeader(2, Binary() ? ZVFReadTypeBinary : ZVFReadTypeText, 8));
      WriteLineToStream(FStream, ZvfUtf8Str(name));
      WriteDataLine(FStream, bytes.Bytes(), Binary());
    }
  }

  void WriteBackground(TColor aColor, const TZVFBackground& aBackground) {
    const TZVGraphic* bitmap = aBackground.Bitmap.get();
    const QByteArray tail = QByteArray::number(aBackground.Style) + ' ' + QByteArray::number(aColor);
    // Without a usable picture, or with style 0, the record has no data lines but still carries
    // the style and colour.
    if (!bitmap || bitmap->Empty() || aBackground.Style == 0) {
      WriteLineToStream(FStream, "-7 0 -1 0 0 0 " + tail);
      return;
    }
    WriteLineToStream(FStream, "-7 2 0 0 " + QByteArray(Binary() ? "2" : "0") + " 0 " + tail);
    WriteLineToStream(FStream, bitmap->GraphicClass().Name().toLatin1());
    WriteDataLine(FStream, bitmap->Data(), Binary());
  }

  void WriteLayout(TZVLayoutInfo& aLayout, bool aSubDocument) {
    (void)aSubDocument;
    WriteLineToStream(FStream, DocHeader(2, Binary() ? ZVFReadTypeBinary : ZVFReadTypeText, 3));
    WriteLineToStream(FStream, QByteArray());
    if (Binary()) FStream.WriteBytes(aLayout.SaveToBytes(true));
    else WriteLineToStream(FStream, aLayout.SaveText());
  }

 private:
  TCustomZVData& FData;
  vlx::rtl::TStream& FStream;
  TZVFOptions FOptions;
  const TZVScreenAndDevice* FSad;
  // Null when the document has no style sheet; references are then written as plain numbers and
  // the style records are skipped.
  TZVStyle* FStyle;
  bool FInPage = false;
};

}  // namespace

TZVFSaveRange WholeDocumentRange(TCustomZVData& aData) {
  TZVFSaveRange range;
  if (aData.ItemCount() == 0) return range;
  range.StartItemNo = 0;
  // Text offsets begin at 1 and those of other items at 0, so the start lies before the first item
  // in either case.
  range.StartOffs = aData.GetItem(0)->IsTextItem() ? 1 : 0;
  range.EndItemNo = aData.ItemCount() - 1;
  range.EndOffs = aData.GetOffsAfterItem(range.EndItemNo);
  return range;
}

void SetZVFSaveRangeProvider(TZVFSaveRangeProvider aProvider) { RangeProvider() = std::move(aProvider); }

TZVFSaveRange GetSaveRange(TCustomZVData& aData, TZVFSaveScope aScope) {
  TZVFSaveRange range;
  // A full save does not ask the provider. With no provider, or when it returns false, any other
  // scope also covers the whole document, and what the provider put into the range is dropped.
  if (aScope != TZVFSaveScope::zvfss_Full && RangeProvider() && RangeProvider()(aData, aScope, range)) return range;
  return WholeDocumentRange(aData);
}

namespace {

// The first paragraph of the range is cut when the range starts inside an item or at an item that
// continues a paragraph, or at the start of a document that is itself a page cut there; the last
// likewise at the other end. A cut first paragraph keeps the list and level of its marker.
void MarkCutParagraphs(TCustomZVData& aData, const TZVFSaveRange& aRange, TZVLayoutInfo& aLayout) {
  const TCustomZVItemInfo* first = aData.GetItem(aRange.StartItemNo);
  const int firstOffs = first->IsTextItem() ? 1 : 0;
  // A text item with StartOffs 4 counts as cut because 4 is greater than 1, and a non-text item
  // counts as cut from offset 1.
  const bool firstCut = aRange.StartPart || aRange.StartOffs > firstOffs || !aData.IsParaStart(aRange.StartItemNo) ||
                        (aRange.StartItemNo == 0 && aData.State.Contains(TZVState::zvstFirstParaAborted));
  const bool atEnd = aRange.EndItemNo == aData.ItemCount() - 1;
  const bool lastCut = aRange.EndPart || aRange.EndOffs < aData.GetOffsAfterItem(aRange.EndItemNo) ||
                       (!atEnd && !aData.IsParaStart(aRange.EndItemNo + 1)) ||
                       (atEnd && aData.State.Contains(TZVState::zvstLastParaAborted));
  aLayout.FirstParaAborted = firstCut ? 1 : 0;
  aLayout.LastParaAborted = lastCut ? 1 : 0;
  // Both stay -1 unless the first paragraph is cut and a marker for it is found.
  aLayout.FirstMarkerListNo = -1;
  aLayout.FirstMarkerLevel = -1;
  if (!firstCut) return;
  int start = aRange.StartItemNo;
  while (start > 0 && !aData.IsParaStart(start)) --start;
  // The marker counts only if it lies before the range; one that is the first item itself is
  // written with the items.
  if (const TCustomZVItemInfo* head = aData.GetItem(start);
      head->StyleNo == zvsListMarker && start < aRange.StartItemNo) {
    const TZVMarker& m = static_cast<const TZVMarkerItemInfo*>(head)->Marker;
    aLayout.FirstMarkerListNo = m.ListNo;
    aLayout.FirstMarkerLevel = m.Level;
  } else if (start == 0 && aData.State.Contains(TZVState::zvstFirstParaAborted)) {
    // The paragraph was already cut when this document was made, so its marker is not among the
    // items and the values kept by the document are used.
    aLayout.FirstMarkerListNo = aData.FirstParaListNo();
    aLayout.FirstMarkerLevel = aData.FirstParaLevel();
  }
}

bool SaveWithRange(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFSaveScope aScope, TColor aColor,
                   TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot, const TZVScreenAndDevice* aSad,
                   const TZVFSaveRange* aRange) {
  // An empty document counts as saved, with nothing written to the stream, not even the opening
  // line.
  if (aData.ItemCount() == 0) return true;
  // Cells and notes write their documents through the container's ZVF operation.
  InstallBuiltInDocumentOperations();
  try {
    const TZVFOptions options = ZVFOptionsOf(aData);
    TWriterRun run(aData, aStream, options, aSad);
    TZVDataRootProperties* props = aData.RootProperties();
    const bool selection = aScope == TZVFSaveScope::zvfss_Selection;
    const bool page = aScope == TZVFSaveScope::zvfss_Page || aScope == TZVFSaveScope::zvfss_FromPage;
    const bool isRoot = aData.GetAbsoluteRootData() == &aData;
    WriteLineToStream(aStream, "-8 1 3 2");
    if (aRoot) {
      const TZVStyle* style = aData.GetZVStyle();
      // Pixels are the unwritten default, so a units record appears only for other units.
      if (style && style->Units != TZVStyleUnits::zvstuPixels) {
        WriteLineToStream(aStream, DocHeader(1, 0, 9));
        WriteLineToStream(aStream, QByteArray::number(static_cast<int>(style->Units)));
      }
      WriteLineToStream(aStream, DocHeader(1, 0, 13));
      WriteLineToStream(aStream, QByteArray::number(aData.GetDocumentPixelsPerInch()));
    }
    if (!selection && options.Contains(TZVFOption::zvfoSaveBack) && aBackground)
      run.WriteBackground(aColor, *aBackground);
    if (aRoot) {
      run.WriteStyles(props && props->UseStyleTemplates);
      if (options.Contains(TZVFOption::zvfoSaveDocProperties) && !page) run.WriteDocProperties(props, isRoot);
      if (options.Contains(TZVFOption::zvfoSaveDocObjects) && !page) run.WriteDocObjects();
    }
    const TZVFSaveRange range = aRange ? *aRange : GetSaveRange(aData, aScope);
    // An empty or out-of-bounds range is no error: the document-level records are still written,
    // and the save ends with true before the items.
    const bool empty =
        range.StartItemNo < 0 || range.EndItemNo < range.StartItemNo || range.EndItemNo >= aData.ItemCount();
    if (page && aLayout && !empty) {
      // This must come before WriteLayout, which saves the fields filled in here.
      MarkCutParagraphs(aData, range, *aLayout);
      if (isRoot) run.WritePageMarkers(range.StartItemNo);
    }
    if (!selection && aRoot && isRoot) run.WriteExtraDocuments(props);
    if (!selection && options.Contains(TZVFOption::zvfoSaveLayout) && aLayout) run.WriteLayout(*aLayout, !isRoot);
    if (empty) return true;
    run.WriteItems(range, aRoot, aScope);
    return true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Failed assertions go on to the caller; other standard exceptions become a false result, and
    // whatever was written by then stays in the stream.
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool SaveZVFToStreamEx(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFSaveScope aScope, TColor aColor,
                       TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot,
                       const TZVScreenAndDevice* aSad) {
  return SaveWithRange(aData, aStream, aScope, aColor, aBackground, aLayout, aRoot, aSad, nullptr);
}

bool SaveZVFPageToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVPageSave& aPage, bool aRoot) {
  TZVFSaveRange range;
  range.StartItemNo = aPage.StartItemNo;
  range.StartOffs = aPage.StartOffs;
  range.EndItemNo = aPage.EndItemNo;
  range.EndOffs = aPage.EndOffs;
  range.StartPart = aPage.StartPart;
  range.EndPart = aPage.EndPart;
  // With FromPage the given end is replaced by the document's end. The end part is cleared too, so
  // a table that was split there is no longer cut at its bottom.
  if (aPage.FromPage && aData.ItemCount() > 0) {
    range.EndItemNo = aData.ItemCount() - 1;
    range.EndOffs = aData.GetOffsAfterItem(range.EndItemNo);
    range.EndPart = nullptr;
  }
  const TZVFSaveScope scope = aPage.FromPage ? TZVFSaveScope::zvfss_FromPage : TZVFSaveScope::zvfss_Page;
  // The documents inside the page's items save whole, as parts of a page.
  TCustomZVData* root = aData.GetAbsoluteRootData();
  if (!root) root = &aData;
  // The earlier state is remembered so that a page save started inside another one does not clear
  // the outer one's flag.
  const bool saving = root->State.Contains(TZVState::zvstSavingPage);
  root->State.Include(TZVState::zvstSavingPage);
  const bool ok = SaveWithRange(aData, aStream, scope, clNone, nullptr, aPage.Layout, aRoot, aPage.Sad, &range);
  if (!saving) root->State.Exclude(TZVState::zvstSavingPage);
  return ok;
}

bool SaveZVFToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, TColor aColor,
                     TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot) {
  return SaveZVFToStreamEx(aData, aStream, GetZVFSaveScope(aData, aSelectionOnly), aColor, aBackground, aLayout, aRoot);
}

bool SaveZVFRangeToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVFSaveRange& aRange, bool aRoot) {
  // Saving under the selection scope leaves out the background, layout and extra documents, while
  // aRoot still decides about styles and properties.
  return SaveWithRange(aData, aStream, TZVFSaveScope::zvfss_Selection, clNone, nullptr, nullptr, aRoot, nullptr,
                       &aRange);
}

bool SaveZVF(TCustomZVData& aData, const QString& aFileName, bool aSelectionOnly, TColor aColor,
             TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
    return SaveZVFToStream(aData, file, aSelectionOnly, aColor, aBackground, aLayout, aRoot);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vlx::formats
