// Fuzz target for the RTF reader and the RTF import: any input ends the read with a result code,
// never a crash, a hang or a sanitizer report. The reader runs once with no consumer and once with
// every event recorded; the import reads the input into a document and inserts it at a caret.
// CTest replays corpus/rtf/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/formats/rtf/rtfimport.h"
#include "document/formats/rtf/rtfreader.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::formats;
using namespace vlx::model;

void ReadWithEveryEvent(const QByteArray& aBytes) {
  TZVRTFReader r;
  std::size_t runs = 0;
  r.OnNewText = [&](TZVRTFReader& rd, const QByteArray& t, TZVRTFPosition) {
    runs += static_cast<std::size_t>(t.size());
    (void)AnsiToUnicodeCP(rd.GetCurrentCodePage(), t);
  };
  r.OnNewUnicodeText = [&](TZVRTFReader&, const QString& t, TZVRTFPosition) {
    runs += static_cast<std::size_t>(t.size());
  };
  r.OnNewPicture = [](TZVRTFReader&, TZVRTFPicture*, std::unique_ptr<TZVGraphic>& g, TZVRTFPosition, const QString&,
                      bool& inserted) { inserted = g != nullptr; };
  r.OnNewObject = [](TZVRTFReader&, TZVRTFObject&, TZVRTFPosition, bool& inserted) { inserted = true; };
  r.OnUpdateMarker = [](TZVRTFReader& rd) { (void)rd.RTFState().ParaProps().HasMarker(); };
  r.OnTable = [](TZVRTFReader& rd, TZVRTFTableEventKind, bool& processed) {
    processed = rd.RTFState().RowPropsView().CellProps.size() % 7 != 3;
  };
  r.OnRequiredPageBreak = [](TZVRTFReader&) {};
  r.OnHeaderFooter = [](TZVRTFReader&, TZVRTFHeaderFooterType t, bool, bool& supported) {
    supported = t != TZVRTFHeaderFooterType::rtf_hf_FooterF;
  };
  r.OnNote = [](TZVRTFReader&, TZVRTFNoteEventType, TZVRTFPosition) {};
  r.OnBookmarkStart = [](TZVRTFReader&, const QString&) {};
  r.OnNewSeq = [](TZVRTFReader&, TZVRTFPosition, const QString&, TZVRTFSeqType, bool, int) {};
  r.OnNewPageNumber = [](TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType) {};
  r.OnNewPageCount = [](TZVRTFReader&, TZVRTFPosition, TZVRTFPageNumberType) {};
  r.OnStyleSheet = [](TZVRTFReader&) {};
  r.OnEndParsing = [](TZVRTFReader& rd) { rd.CreateListsFromOverrides(); };
  r.TabAsSeparateChar = aBytes.size() % 2 == 0;
  r.SkipHiddenText = aBytes.size() % 3 == 0;
  vlx::rtl::TBytesStream in(aBytes);
  (void)r.ReadFromStream(in);
  if (runs > static_cast<std::size_t>(aBytes.size()) * 4 + 64) __builtin_trap();
}

// The whole import, once with the program's settings and once with the defaults (closest styles,
// hidden text and notes kept, everything else read).
void Import(const QByteArray& aBytes, bool aProgram) {
  InstallRTFReading();
  TZVStyle style;
  TZVRootData data(&style);
  data.RootProperties()->UseStyleTemplates = aProgram;
  auto& props = *static_cast<TZVRTFReaderProperties*>(data.GetRTFProperties());
  if (aProgram) SetProgramRTFReadingSettings(props);
  props.SkipHiddenText = aProgram;
  vlx::rtl::TBytesStream in(aBytes);
  (void)props.ReadFromStream(in, data, false);
}

// The editor's insertion at the caret: into a document that has content, between its paragraphs.
void InsertAtCaret(const QByteArray& aBytes) {
  InstallRTFReading();
  TZVStyle style;
  TZVRootData data(&style);
  data.RootProperties()->UseStyleTemplates = true;
  auto& props = *static_cast<TZVRTFReaderProperties*>(data.GetRTFProperties());
  SetProgramRTFReadingSettings(props);
  props.IgnoreNotes = aBytes.size() % 2 == 0;
  data.AddNL(QStringLiteral("before"), 0, 0);
  data.AddNL(QStringLiteral("after"), 0, 0);
  vlx::rtl::TBytesStream in(aBytes);
  int index = 1;
  try {
    (void)props.InsertFromStreamEd(in, data, index);
  } catch (const std::exception&) {
    // the insertion lets the header and footer checks' errors through
  }
  if (index < -1 || index >= data.ItemCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
  {
    TZVRTFReader bare;
    vlx::rtl::TBytesStream in(bytes);
    (void)bare.ReadFromStream(in);
  }
  ReadWithEveryEvent(bytes);
  Import(bytes, true);
  Import(bytes, false);
  InsertAtCaret(bytes);
  return 0;
}
