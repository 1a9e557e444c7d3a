/*
 * Turns the finished report document into one Word file, DOCX or RTF. The base class completes the
 * document first; it is then paginated at the screen's resolution, because the page numbers filled
 * in afterwards depend on that layout. Next the document's options are set for the export, and a
 * writer callback passed to WriteWholeOutput produces the file from memory. Resolution and RTF
 * options are shared with the rest of the report, so local guard objects put them back even when a
 * step throws. A failed export ends as a logged error and a false result.
 */
#include "generation/generator_word.h"

#include <QFile>
#include <QFileInfo>

#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "document/formats/registry.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvroot.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"
#include "pdf/pwmonitorawareness.h"
#include "platform/canvas/zvcanvasbase.h"
#include "platform/rtl/streams.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

namespace {

// True is the answer in doubt: without project metadata or a current project, and as the default
// passed for a project that does not hold the value.
bool CompressIncludedPictures(const data::TVlxDataSession& aSession) {
  if (!aSession.VlxProjectsMeta || !aSession.VlxProjects) return true;
  return aSession.VlxProjectsMeta->GetItemMetaBoolValue(aSession.VlxProjects->GetProjectId(),
                                                        QStringLiteral("CompressIncludedPics"), true);
}

QString WordError(const QString& aReason) {
  return QStringLiteral("An error occurred while generating the Word documentation: \"%1\".").arg(aReason);
}

// The document as RTF (with its headers and footers, as its options ask) or DOCX into a new file;
// false, and no file, when the writer fails or the file cannot be written.
template <class TOptions>
bool WriteWordFile(vlx::model::TCustomZVData& aRoot, const QString& aFileName, const TOptions& aOptions) {
  // The whole document is built in memory first, so a writer that fails has not yet created or
  // truncated any file.
  rtl::TBytesStream bytes;
  try {
    formats::TZVFormatRegistry::Global().Write(bytes, {aRoot.GetZVStyle(), &aRoot}, aOptions);
  } catch (const vlx::model::EZediVeruError&) {
    return false;
  }
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Success needs the full byte count and a successful flush, since written data may still sit in
  // the buffer. Otherwise the incomplete file is removed.
  if (file.write(bytes.Bytes()) == bytes.Bytes().size() && file.flush()) return true;
  file.close();
  file.remove();
  return false;
}

}  // namespace

bool TVlxGeneratorWord::DoFinishReport() {
  if (!TVlxGeneratorBaseReport::DoFinishReport()) return false;
  try {
    // One resolution serves both the canvas and the DPI target below, so that measuring and layout
    // agree.
    const int screenPpi = pdf::GetMonitorPixelsPerInch();
    // The measuring canvas stands for the screen's device context.
    canvas::TZVNullCanvas canvas(screenPpi);
    {
      const int former = DpiTarget();
      SetDpiTarget(screenPpi);
      // Its destructor runs at the end of this block, also when Paginate throws, so the export
      // below already sees the former DPI target.
      struct TRestoreDpi {
        TVlxGeneratorWord& Generator;
        int Dpi;
        ~TRestoreDpi() { Generator.SetDpiTarget(Dpi); }
      } restoreDpi{*this, former};
      Log(VlxTranslate("Building Word report") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
      Paginate(canvas, QStringLiteral("Building page"));
      // Must follow Paginate, which settles the page each entry falls on.
      if (!SettingIsTrue(QStringLiteral("HideToc"))) UpdatePageNumbers();
    }
    Log(VlxTranslate("Generating Word file"), TVlxGeneratorLogType::ltInfo);
    // The stored results of the page fields are those of the first page.
    SetCurrentPageNumber(0);
    editing::TCustomZediVeru* viewer = Editor().ReportViewer(Report());
    vlx::model::TZVDataRootProperties& root = viewer->RootProperties();
    // A copy, not a reference: the lines below change the original. The guard covers RTFOptions
    // only; the flags set in DocParameters stay with the document.
    const vlx::model::TZVRTFOptions formerOptions = root.RTFOptions;
    struct TRestoreOptions {
      vlx::model::TZVDataRootProperties& Root;
      vlx::model::TZVRTFOptions Options;
      ~TRestoreOptions() { Root.RTFOptions = Options; }
    } restoreOptions{root, formerOptions};
    root.RTFOptions.Include(vlx::model::TZVRTFOption::zvrtfSaveHeaderFooter);
    // Either part's flag makes the page different (a footer alone may differ).
    const TVlxReportTemplate& t = TemplateInfo();
    vlx::model::TZVDocParameters& parameters = root.DocParameters();
    // With a first-page header equal to the default but a differing footer, this is !true ||
    // !false, so the title page is on.
    parameters.TitlePage = !t.HeadersInfo.FirstPageSameAsDefault || !t.FootersInfo.FirstPageSameAsDefault;
    parameters.FacingPages = !t.HeadersInfo.EvenPagesSameAsDefault || !t.FootersInfo.EvenPagesSameAsDefault;
    root.RTFOptions.Set(vlx::model::TZVRTFOption::zvrtfPNGInsteadOfBitmap, CompressIncludedPictures(Session()));
    const bool rtf = SettingIsTrue(QStringLiteral("GenerateRTFFormat"));
    // The callback writes to the path it is given, not to FileName(), and the RTF base folder is
    // taken from that same path.
    const bool saved = WriteWholeOutput(FileName(), [&](const QString& aPartial) {
      if (rtf)
        return WriteWordFile(viewer->RVData(), aPartial,
                             formats::TZVRtfWriteOptions{.Background = vlx::model::clNone,
                                                         .Path = QFileInfo(aPartial).absolutePath() + u'/'});
      return WriteWordFile(viewer->RVData(), aPartial, formats::TZVDocxWriteOptions{.Background = vlx::model::clNone});
    });
    if (saved) {
      AddGeneratedFile(FileName());
    } else {
      // Asked only after a failure; when it finds no specific problem, the message falls back to
      // the general hint about a file in use.
      const QString problem = OutputFileProblem(FileName());
      Log(WordError(problem.isEmpty() ? QStringLiteral("Make sure the file is not already in use")
                                      : FileName() + QStringLiteral(": ") + problem),
          TVlxGeneratorLogType::ltError);
    }
    return saved;
  } catch (const rtl::Exception& e) {
    Log(WordError(e.Message()), TVlxGeneratorLogType::ltError);
    return false;
  }
}

}  // namespace vlx::generation
