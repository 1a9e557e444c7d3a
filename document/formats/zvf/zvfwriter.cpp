#include "document/formats/zvf/zvfwriter.h"

#include "document/formats/docoperations.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfitemrecords.h"
#include "document/formats/zvf/zvfstylerefs.h"
#include "document/model/zvcollectionbuilder.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmemorystream.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

TZVFSaveRangeProvider& RangeProvider() {
  static TZVFSaveRangeProvider provider;
  return provider;
}

// The name line of the style records: the style sheet's component name.
const QByteArray kStyleSheetName = QByteArrayLiteral("ZVStyle1");

QByteArray DocHeader(int aLineCount, int aReadType, int aKind) {
  return "-9 " + QByteArray::number(aLineCount) + " 0 0 " + QByteArray::number(aReadType) + " 0 " +
         QByteArray::number(aKind);
}

// One data line of binary data: a sized block, or hexadecimal text.
void WriteDataLine(vlx::rtl::TStream& aStream, const QByteArray& aBytes, bool aBinary) {
  if (aBinary) WriteSizedBytes(aStream, aBytes);
  else WriteLineToStream(aStream, StrToHexStr(aBytes));
}

class TWriterRun {
 public:
  TWriterRun(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFOptions aOptions, const TZVScreenAndDevice* aSad)
      : FData(aData), FStream(aStream), FOptions(aOptions), FSad(aSad), FStyle(aData.GetZVStyle()) {}

  bool Binary() const { return FOptions.Contains(TZVFOption::zvfoSaveBinary); }
  bool UseNames() const { return FOptions.Contains(TZVFOption::zvfoUseStyleNames); }

  void WriteCheckpoint(const TZVCPInfo* aCp) {
    if (!aCp) return;
    WriteLineToStream(FStream, "-2 1 0 0 0 " + ZvfQuotedUtf8Str(aCp->Tag) + ' ' + (aCp->RaiseEvent ? '1' : '0') + ' ' +
                                   (aCp->Persistent ? '1' : '0'));
    WriteLineToStream(FStream, ZvfUtf8Str(aCp->Name));
  }

  // A text record of the items [aFirst, aFirst + aCount), each whole; aParaNo -1 when they continue.
  void WriteTextRun(int aFirst, int aCount, std::int32_t aParaNo) {
    const TCustomZVItemInfo* item = FData.GetItem(aFirst);
    QList<QString> texts;
    for (int i = aFirst; i < aFirst + aCount; ++i) texts << FData.GetItemTextW(i);
    WriteTextRecord(*item, aParaNo, texts);
  }

  void WriteTextRecord(const TCustomZVItemInfo& aItem, std::int32_t aParaNo, const QList<QString>& aTexts,
                       std::int32_t aStyleNo = -1) {
    const std::int32_t styleNo = aStyleNo >= 0 ? aStyleNo : aItem.StyleNo;
    QByteArray header = FStyle ? ZvfTextStyleRef(*FStyle, UseNames(), styleNo) : QByteArray::number(styleNo);
    TZVItemOptions options = aItem.ItemOptions;
    options.Include(TZVItemOption::zvioUnicode);
    const int bits = static_cast<int>(options.Bits()) & 63;
    header += ' ' + QByteArray::number(aTexts.size()) + ' ' +
              (FStyle ? ZvfParaStyleRef(*FStyle, UseNames(), aParaNo) : QByteArray::number(aParaNo)) + ' ' +
              QByteArray::number(bits) + ' ' + (Binary() ? "0" : "3") + ' ' + ZvfQuotedUtf8Str(aItem.Tag);
    if (!aItem.Hint.isEmpty()) {
      QByteArray hint = ZvfUtf8Str(aItem.Hint);
      hint.replace("\"", "\"\"");
      header += " \"" + hint + '"';
    }
    WriteLineToStream(FStream, header);
    for (const QString& text : aTexts) {
      const QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
      if (Binary()) {
        WriteRawTextLine(FStream, units, true, false);
      } else {
        WriteRawTextLine(FStream, units, true, true);
      }
    }
  }

  void WriteItem(int aItemNo, std::int32_t aParaNo) {
    TCustomZVItemInfo* item = FData.GetItem(aItemNo);
    WriteCheckpoint(item->Checkpoint);
    const TZVFItemRecord* record = ZVFItemRecords().Find(item->StyleNo);
    if (!record || !record->Save) return;
    TZVFItemSaveContext context{.Stream = FStream,
                                .Data = FData,
                                .ItemNo = aItemNo,
                                .ParaNo = aParaNo,
                                .Name = FData.GetItemTextW(aItemNo),
                                .Sad = FSad,
                                .Options = FOptions};
    record->Save(*item, context);
  }

  // Whether aItem can join the run that aRunFirst starts.
  bool Joins(const TCustomZVItemInfo& aRunFirst, std::int32_t aRunParaNo, const TCustomZVItemInfo& aItem) const {
    return aRunParaNo >= 0 && aItem.IsTextItem() && !aItem.SameAsPrev() && !aItem.Checkpoint &&
           aItem.StyleNo == aRunFirst.StyleNo && aItem.ParaNo == aRunFirst.ParaNo &&
           (aItem.ItemOptions.Bits() & 63) == (aRunFirst.ItemOptions.Bits() & 63) && aItem.Tag == aRunFirst.Tag &&
           aItem.Hint == aRunFirst.Hint;
  }

  void WriteItems(const TZVFSaveRange& aRange, bool aRoot) {
    int progress = 0;
    const int total = aRange.EndItemNo - aRange.StartItemNo + 1;
    const bool reporting = aRoot && SaveProgressInit(FData, progress, total, TZVLongOperation::zvloZVFWrite);
    int runFirst = -1, runCount = 0;
    std::int32_t runParaNo = 0;
    auto flush = [&] {
      if (runCount > 0) WriteTextRun(runFirst, runCount, runParaNo);
      runFirst = -1;
      runCount = 0;
    };
    for (int i = aRange.StartItemNo; i <= aRange.EndItemNo; ++i) {
      TCustomZVItemInfo* item = FData.GetItem(i);
      const std::int32_t paraNo = item->SameAsPrev() ? -1 : item->ParaNo;
      if (item->IsTextItem()) {
        if (runCount > 0 && Joins(*FData.GetItem(runFirst), runParaNo, *item)) {
          ++runCount;
        } else {
          flush();
          WriteCheckpoint(item->Checkpoint);
          runFirst = i;
          runCount = 1;
          runParaNo = paraNo;
        }
      } else {
        flush();
        WriteItem(i, paraNo);
      }
      if (reporting)
        SaveProgressRun(FData, progress, i - aRange.StartItemNo + 1, total, TZVLongOperation::zvloZVFWrite);
    }
    flush();
    if (aRange.EndItemNo == FData.ItemCount() - 1) WriteCheckpoint(FData.NotAddedCP());
    if (reporting) SaveProgressDone(FData, TZVLongOperation::zvloZVFWrite);
  }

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
    if (text && para && aUseTemplates && (!FStyle->MainZVStyle() || FStyle->SaveStyleTemplatesForNonMain)) {
      const TZVStyleTemplateCollection& templates = FStyle->StyleTemplates();
      if (FOptions.Contains(TZVFOption::zvfoSaveStyleTemplatesOnlyNames)) {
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
    const bool keepTemplateRefs = text && para && aUseTemplates;
    const bool saved = FStyle->IgnoreStyleTemplates;
    FStyle->IgnoreStyleTemplates = !keepTemplateRefs;
    try {
      if (text) WriteCollection(1, FStyle->TextStyles());
      if (para) {
        WriteCollection(2, FStyle->ParaStyles());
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
    const TZVDocParameters* params = FData.GetDocParameters(false);
    const QList<QByteArray> lines = params ? params->ZVFLines() : QList<QByteArray>();
    WriteLineToStream(FStream, DocHeader(static_cast<int>(lines.size()), 0, 7));
    WriteZvfLines(FStream, lines);
  }

  // Each object under its class name, so the reader makes it only from a registered class.
  void WriteDocObjects() {
    const TZVDocObjectCollection* objects = FData.GetDocObjects();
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
      SaveZVFToStream(*doc, bytes, false, clNone, nullptr, nullptr, true);
      WriteLineToStream(FStream, DocHeader(2, Binary() ? ZVFReadTypeBinary : ZVFReadTypeText, 8));
      WriteLineToStream(FStream, ZvfUtf8Str(name));
      WriteDataLine(FStream, bytes.Bytes(), Binary());
    }
  }

  void WriteBackground(TColor aColor, const TZVFBackground& aBackground) {
    const TZVGraphic* bitmap = aBackground.Bitmap.get();
    const QByteArray tail = QByteArray::number(aBackground.Style) + ' ' + QByteArray::number(aColor);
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
  TZVStyle* FStyle;
};

}  // namespace

TZVFSaveRange WholeDocumentRange(TCustomZVData& aData) {
  TZVFSaveRange range;
  if (aData.ItemCount() == 0) return range;
  range.StartItemNo = 0;
  range.StartOffs = aData.GetItem(0)->IsTextItem() ? 1 : 0;
  range.EndItemNo = aData.ItemCount() - 1;
  range.EndOffs = aData.GetOffsAfterItem(range.EndItemNo);
  return range;
}

void SetZVFSaveRangeProvider(TZVFSaveRangeProvider aProvider) { RangeProvider() = std::move(aProvider); }

TZVFSaveRange GetSaveRange(TCustomZVData& aData, TZVFSaveScope aScope) {
  TZVFSaveRange range;
  if (aScope != TZVFSaveScope::zvfss_Full && RangeProvider() && RangeProvider()(aData, aScope, range)) return range;
  return WholeDocumentRange(aData);
}

bool SaveZVFToStreamEx(TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVFSaveScope aScope, TColor aColor,
                       TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot,
                       const TZVScreenAndDevice* aSad) {
  if (aData.ItemCount() == 0) return true;
  // Cells and notes write their documents through the container's ZVF operation.
  InstallBuiltInDocumentOperations();
  try {
    const TZVFOptions options = ZVFOptionsOf(aData);
    TWriterRun run(aData, aStream, options, aSad);
    TZVDataRootProperties* props = aData.RootProperties();
    const bool selection = aScope == TZVFSaveScope::zvfss_Selection;
    const bool page = aScope == TZVFSaveScope::zvfss_Page || aScope == TZVFSaveScope::zvfss_FromPage;
    WriteLineToStream(aStream, "-8 1 3 2");
    if (aRoot) {
      const TZVStyle* style = aData.GetZVStyle();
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
      if (options.Contains(TZVFOption::zvfoSaveDocProperties) && !page)
        run.WriteDocProperties(props, aData.GetAbsoluteRootData() == &aData);
      if (options.Contains(TZVFOption::zvfoSaveDocObjects) && !page) run.WriteDocObjects();
    }
    if (!selection && aRoot && aData.GetAbsoluteRootData() == &aData) run.WriteExtraDocuments(props);
    if (!selection && options.Contains(TZVFOption::zvfoSaveLayout) && aLayout)
      run.WriteLayout(*aLayout, aData.GetAbsoluteRootData() != &aData);
    const TZVFSaveRange range = GetSaveRange(aData, aScope);
    if (range.EndItemNo < range.StartItemNo || range.StartItemNo < 0) return true;
    run.WriteItems(range, aRoot);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveZVFToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, TColor aColor,
                     TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot) {
  return SaveZVFToStreamEx(aData, aStream, GetZVFSaveScope(aData, aSelectionOnly), aColor, aBackground, aLayout, aRoot);
}

bool SaveZVF(TCustomZVData& aData, const QString& aFileName, bool aSelectionOnly, TColor aColor,
             TZVFBackground* aBackground, TZVLayoutInfo* aLayout, bool aRoot) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
    return SaveZVFToStream(aData, file, aSelectionOnly, aColor, aBackground, aLayout, aRoot);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vlx::formats
