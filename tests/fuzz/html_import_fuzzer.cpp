// Fuzz target for the HTML viewer and the HTML import: any input ends in a document (or the silent
// abort of clipboard data out of form), never a crash, a hang or a sanitizer report. The bytes go
// through the viewer's decoding, parser and cascade, then the import into a document (with the
// read-hyperlink event once), and as clipboard data (the CF_HTML header and the single-cell unwrap).
// CTest replays corpus/html_import/ through replay_main.cpp, each input in every form; longer runs
// use libFuzzer, one form an input.
#include <cstddef>
#include <cstdint>

#include "document/formats/html/htmlviewimport.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/htmlview/htmlview.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/readlimits.h"

namespace {

using namespace vlx::formats;
using namespace vlx::model;

void Import(const QByteArray& aBytes, bool aClipboard, bool aProgram) {
  TZVStyle style;
  TZVRootData data(&style);
  data.RootProperties()->UseStyleTemplates = aProgram;
  if (aProgram)
    data.RootEvents()->OnReadHyperlink = [](TCustomZVData&, const QString& aTarget, const QString&, TZVLoadFormat,
                                            std::int32_t&, QString& aTag, QString&) { aTag = aTarget.left(8); };
  TZVHTMLImportDocumentTarget target(data, style);
  vlx::htmlview::THtmlViewer viewer;
  TZVHTMLViewImporter importer;
  importer.HTMLViewer = &viewer;
  if (aProgram) SetProgramHTMLImportSettings(importer);
  importer.CompleteLists = !aProgram;
  try {
    if (aClipboard) {
      importer.ImportClipboardData(aBytes, target, nullptr);
    } else {
      viewer.LoadFromBytes(aBytes);
      // No base path: no file is ever opened.
      importer.ImportHtmlViewer(target, QString());
    }
  } catch (const vlx::rtl::EAbort&) {
    if (!aClipboard) __builtin_trap();  // only clipboard data aborts
  }
}

// Set by libFuzzer's start (LLVMFuzzerInitialize), which the corpus replay never calls.
bool gOneFormAnInput = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gOneFormAnInput = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  // Smaller caps than a real read's: each cut is still reached, and a span or a nesting that
  // reaches the cap costs a fraction of what it costs at the program's limits, so the run tries
  // many more inputs a second. Blocks nest 8 deep and tables 2 deep; a table keeps 100 rows, 16
  // columns and 1,024 places: most inputs the run grows are lists and tables grown to the caps, and
  // each level and each place costs the import.
  static const bool limited = [] {
    vlx::rtl::TReadLimits limits = vlx::rtl::ReadLimits();
    limits.MaxGridRows = 100;
    limits.MaxGridColumns = 16;
    limits.MaxGridCells = 1024;
    limits.MaxHtmlBlockNesting = 8;
    limits.MaxDocumentNesting = 3;
    vlx::rtl::SetReadLimits(limits);
    return true;
  }();
  (void)limited;
  const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
  // Each form builds the viewer's document again, so a libFuzzer run takes one of them an input,
  // chosen by its size: the same bytes meet every form as the run grows and shrinks them.
  const std::size_t form = aSize % 3;
  if (!gOneFormAnInput || form == 0) Import(bytes, false, aSize % 2 == 0);
  if (!gOneFormAnInput || form == 1) Import(bytes, true, aSize % 2 == 1);
  if (!gOneFormAnInput || form == 2) {
    // The header form, the same bytes as its HTML.
    QByteArray cf = "Version:0.9\r\nStartHTML:" + QByteArray::number(aSize % 7) +
                    "\r\nEndHTML:" + QByteArray::number(static_cast<qulonglong>(aSize) + 60) +
                    "\r\nSourceURL:file:///none/x.html\r\n";
    Import(cf + bytes, true, false);
  }
  return 0;
}
