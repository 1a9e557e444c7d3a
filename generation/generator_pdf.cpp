/*
 * Lays a report out into pages and writes them as a PDF with links and an outline. DoBeforeCompile
 * creates the engine; DoFinishReport then updates and starts it, lets RunPages lay out and draw,
 * and destroys it, discarding the output of a failed run. The draw handlers fill CheckpointList
 * and the two link lists in a collecting pass, and the drawing pass and SavePdfToc read them
 * afterwards. Page indexes in these lists start at 0, while the engine is given page numbers from
 * 1. Positions are pixels at DpiTarget.
 */
#include "generation/generator_pdf.h"

#include <QFile>
#include <climits>

#include "data/projects/func_projects.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "generation/build_meta_keys.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvroot.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "generation/generator_info.h"
#include "generation/pdf_rich_text.h"
#include "pdf/pwmonitorawareness.h"
#include "pdf/pwpdfannot.h"
#include "pdf/pwpdfengine.h"
#include "platform/canvas/zvcanvasbase.h"
#include "platform/di/container.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/version.h"
#include "services/debug_logging_service.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

using vlx::model::TCustomZVData;

namespace {

// A copy of a document through ZVF with its styles and picture bodies.
void CopyDocument(TCustomZVData& aSource, TCustomZVData& aTarget) {
  // The options belong to the source's root and are only borrowed: they are put back before the
  // result is checked, so a write that returns false leaves them as they were too. Without the
  // three additions, styles or pictures could be missing from the copy.
  vlx::model::TZVFOptions& options = aSource.GetAbsoluteRootData()->RootProperties()->ZVFOptions;
  const vlx::model::TZVFOptions former = options;
  options.Include(vlx::model::TZVFOption::zvfoSaveTextStyles)
      .Include(vlx::model::TZVFOption::zvfoSaveParaStyles)
      .Include(vlx::model::TZVFOption::zvfoSavePicturesBody);
  rtl::TBytesStream stream;
  const bool saved = editing::WriteStoredForm(aSource, stream);
  options = former;
  if (!saved) throw editing::EVlxEditorContentError(QStringLiteral("A header or footer could not be written as ZVF"));
  stream.SetPosition(0);
  if (!editing::ReadStoredForm(aTarget, stream))
    throw editing::EVlxEditorContentError(QStringLiteral("A header or footer could not be read"));
}

// A value of the current build's settings, its default from the table of build settings.
int BuildInt(const data::TVlxDataSession& aSession, const QString& aBuildId, const QString& aKey) {
  return BuildMetaInt(aSession.VlxBuildsMeta, aBuildId, aKey);
}
bool BuildBool(const data::TVlxDataSession& aSession, const QString& aBuildId, const QString& aKey) {
  return BuildMetaBool(aSession.VlxBuildsMeta, aBuildId, aKey);
}
QString BuildString(const data::TVlxDataSession& aSession, const QString& aBuildId, const QString& aKey) {
  return BuildMetaText(aSession.VlxBuildsMeta, aBuildId, aKey);
}

}  // namespace

// The program's engine: the PDF engine as it is.
class TVlxPwPdfEngine : public pdf::TpwPDFEngine {};

// --- TVlxGeneratorPdf ---

TVlxGeneratorPdf::TVlxGeneratorPdf(const TVlxGenerationContext& aContext) : TVlxGeneratorBaseReport(aContext) {
  // The editor creates these helpers and takes them back in the destructor; FReportParts only
  // points to them, so Editor() must still be usable there.
  for (doclayout::TZVReportHelper*& part : FReportParts) part = Editor().CreateTemporaryReportHelper();
}

TVlxGeneratorPdf::~TVlxGeneratorPdf() {
  for (doclayout::TZVReportHelper* part : FReportParts) Editor().DestroyTemporaryReportHelper(part);
}

QStringList TVlxGeneratorPdf::FontEmbedExclusionList(data::TVlxFuncBaseMetaWithId* aBuildsMeta,
                                                     const QString& aBuildId) {
  return BuildMetaList(aBuildsMeta, aBuildId, QStringLiteral("PdfFontEmbedExclude"));
}

QStringList TVlxGeneratorPdf::GetDefaultFontExclusionList() {
  return BuildMetaList(nullptr, QString(), QStringLiteral("PdfFontEmbedExclude"));
}

bool TVlxGeneratorPdf::DoBeforeCompile() {
  return ReportStep(QStringLiteral("TVlxGeneratorPdf.DoBeforeCompile"), [&] {
    if (!PDFEngineCreate()) return false;
    return TVlxGeneratorBaseReport::DoBeforeCompile();
  });
}

// Fills the six helpers before any page is drawn. A page kind that shares the default gets its own
// copy of it, so DrawPdfPage can pick a slot by page number alone. With FirstPageSameAsDefault
// set, header slot 1 is filled from editor 0 and footer slot 4 from editor 3.
void TVlxGeneratorPdf::SetupHeadersFooters() {
  ReportStep(QStringLiteral("TVlxGeneratorPdf.SetupHeadersFooters"), [&] {
    const TVlxReportTemplate& t = TemplateInfo();
    // Editors: header default 0, first 1, even 2; footer default 3, first 4, even 5.
    const int sources[6] = {
        0, t.HeadersInfo.FirstPageSameAsDefault ? 0 : 1, t.HeadersInfo.EvenPagesSameAsDefault ? 0 : 2,
        3, t.FootersInfo.FirstPageSameAsDefault ? 3 : 4, t.FootersInfo.EvenPagesSameAsDefault ? 3 : 5};
    for (int i = 0; i < 6; ++i) {
      editing::TCustomZediVeru* viewer = Editor().ReportViewer(FReportParts[i]);
      CopyDocument(HeaderFooterEditor(sources[i])->RVData(), viewer->RVData());
    }
  });
}

void TVlxGeneratorPdf::DrawPdfPage(canvas::IZVCanvas& aCanvas, bool aCollecting) {
  ReportStep(QStringLiteral("TVlxGeneratorPdf.DrawPdfPage"), [&] {
    const TVlxReportTemplatePageInfo& page = TemplateInfo().PageInfo;
    const int n = CurrentPageNumber();
    const int width = ScaleToDpiTarget(page.CalculatedDocWidthRounded());
    // The collecting pass draws the body alone at the origin: its events give positions in the
    // text column, which the handlers move onto the page.
    if (aCollecting) {
      // CurrentPageNumber counts from 0 and DrawPageAt from 1, hence n + 1.
      Report()->DrawPageAt(0, 0, n + 1, aCanvas, false, ScaleToDpiTarget(page.CalculatedDocHeightRounded()));
      return;
    }
    // Index 0 is the first page and odd indexes are even printed pages: n = 0 gives slot 1, n = 1
    // (page 2) gives slot 2 and n = 2 (page 3) gives slot 0.
    const int which = n == 0 ? 1 : (n % 2 == 1 ? 2 : 0);
    for (int part = 0; part < 2; ++part) {
      // Footers sit three slots after headers: on page 2 the header is slot 2 and the footer is 1
      // * 3 + 2 = 5.
      doclayout::TZVReportHelper* helper = FReportParts[part * 3 + which];
      const TVlxIntRect r = part == 0 ? page.CalculatedHeaderRectRounded() : page.CalculatedFooterRectRounded();
      // The helper is bound to this canvas and formatted anew for each page drawn. The INT_MAX
      // limit keeps the text from being split, so page 1 is the only one to draw.
      helper->Init(aCanvas, width);
      while (helper->FormatNextPage(INT_MAX)) {}
      helper->DrawPageAt(ScaleToDpiTarget(r.Left), ScaleToDpiTarget(r.Top), 1, aCanvas, false,
                         ScaleToDpiTarget(r.Height()));
    }
    Report()->DrawPageAt(ScaleToDpiTarget(page.CalculatedDocLeftRounded()),
                         ScaleToDpiTarget(page.CalculatedDocTopRounded()), n + 1, aCanvas, false,
                         ScaleToDpiTarget(page.CalculatedDocHeightRounded()));
  });
}

// Records where an anchor landed. A tag is the index of an entry already in CheckpointList, so tag
// "12" updates entry 12, and an index out of range is ignored; an empty tag means the anchor has
// no entry yet, and one is appended. A tag that isn't a number throws into the catch below, which
// logs a warning and lets the build go on.
void TVlxGeneratorPdf::DoOnDrawCheckpoints(doclayout::TZVReportHelper&, TCustomZVData& aData, int anItemNo, int,
                                           int aY) {
  QString name;
  try {
    QString tag;
    bool raise = false;
    vlx::model::TZVCPInfo* cp = aData.GetItemCheckpoint(anItemNo);
    if (!cp) return;
    aData.GetCheckpointInfo(cp, tag, name, raise);
    // The collecting pass draws at the origin, so aY counts from the top of the text column: with
    // a scaled column top of 96 and an aY of 40, the anchor lies at 136 on the page.
    const double top = ScaleToDpiTarget(TemplateInfo().PageInfo.CalculatedDocTop()) + aY;
    if (!tag.isEmpty()) {
      bool ok = false;
      const int index = tag.toInt(&ok);
      if (!ok) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(tag));
      if (index >= 0 && index < static_cast<int>(CheckpointList().size())) {
        TVlxGeneratorBaseReportCheckPoint& c = *CheckpointList()[static_cast<size_t>(index)];
        c.Name = name;
        c.PageIndex = CurrentPageNumber();
        c.PageTop = top;
      }
    } else {
      // Appending keeps the indexes held in the tags valid. As IsTopicCheckPoint is false,
      // SavePdfToc leaves the entry out of the outline, while links can still find it by name.
      auto c = std::make_unique<TVlxGeneratorBaseReportCheckPoint>();
      c->Name = name;
      c->IsTopicCheckPoint = false;
      c->PageIndex = CurrentPageNumber();
      c->PageTop = top;
      CheckpointList().push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    DebugLogReportException(e, QStringLiteral("TVlxGeneratorPdf.DoOnDrawCheckpoints"));
    Log(QStringLiteral("An error occurred while generating anchor %1.").arg(name), TVlxGeneratorLogType::ltWarning);
  }
}

void TVlxGeneratorPdf::DoOnDrawHyperLinks(doclayout::TZVReportHelper&, TCustomZVData& aData, int anItemNo,
                                          const QRect& aRect) {
  QString target;
  try {
    const TVlxReportTemplatePageInfo& page = TemplateInfo().PageInfo;
    // Moves the area by the same offsets at which DrawPdfPage later draws the body, so that the
    // clickable area covers the drawn text.
    const QRectF r = QRectF(aRect).translated(ScaleToDpiTarget(page.CalculatedDocLeftRounded()),
                                              ScaleToDpiTarget(page.CalculatedDocTopRounded()));
    if (anItemNo < 0 || anItemNo >= aData.ItemCount()) return;
    // The target as the RTF writer writes it: the hyperlink string read for this build.
    QString extras;
    const QString stored = aData.GetItem(anItemNo)->Tag;
    editing::GetHyperlinkTargetExtraFromString(&Scope(), stored, target, extras);
    if (target.isEmpty()) return;
    // A leading # marks a target inside the document and is cut off, so "#intro" is looked up as
    // "intro"; every other non-empty target is passed on as a URL.
    if (target.startsWith(u'#')) FLinksToCheckpoints.push_back({r, target.mid(1), CurrentPageNumber()});
    else FLinksToInternet.push_back({r, CurrentPageNumber(), target});
  } catch (const std::exception& e) {
    DebugLogReportException(e, QStringLiteral("TVlxGeneratorPdf.DoOnDrawHyperLinks"));
    Log(QStringLiteral("An error occurred while generating link %1.").arg(target), TVlxGeneratorLogType::ltWarning);
  }
}

// Looks each link's name up in CheckpointList, ignoring case. The first entry of that name wins,
// and a link whose name isn't found gets no annotation and no message. The list must be complete
// for the whole document by now, as a target may lie on a later page.
void TVlxGeneratorPdf::WriteLinksToCheckpointsForCurrentPage() {
  ReportStep(QStringLiteral("TVlxGeneratorPdf.WriteLinksToCheckpointsForCurrentPage"), [&] {
    for (const TVlxGeneratorPdfLinkToCheckpoint& link : FLinksToCheckpoints) {
      if (link.PageIndex != CurrentPageNumber()) continue;
      for (const auto& c : CheckpointList())
        if (c->Name.compare(link.CheckpointName, Qt::CaseInsensitive) == 0) {
          PDFEngineAddLinkToCheckpoint(c->PageIndex + 1, link.CheckpointName, link.Area.left(), link.Area.top(),
                                       link.Area.right(), link.Area.bottom(), c->PageTop);
          break;
        }
    }
  });
}

// The list covers the whole document, so each page picks out its own links while it is the current
// one.
void TVlxGeneratorPdf::WriteLinksToInternetForCurrentPage() {
  ReportStep(QStringLiteral("TVlxGeneratorPdf.WriteLinksToInternetForCurrentPage"), [&] {
    for (const TVlxGeneratorPdfLinkToInternet& link : FLinksToInternet)
      if (link.PageIndex == CurrentPageNumber())
        PDFEngineAddLinkToInternet(link.Url, link.Area.left(), link.Area.top(), link.Area.right(), link.Area.bottom());
  });
}

// Outline entries follow the order of CheckpointList. An entry with a Url opens that address, and
// its page index is not used. Anchors that aren't topics, and topics hidden from the contents, are
// left out.
void TVlxGeneratorPdf::SavePdfToc() {
  ReportStep(QStringLiteral("TVlxGeneratorPdf.SavePdfToc"), [&] {
    for (const auto& c : CheckpointList()) {
      if (!c->IsTopicCheckPoint || !c->VisibleInToc) continue;
      if (c->Url.isEmpty()) PDFEngineAddTocItem(*c, c->Title, c->ParentIndexInToc, c->PageIndex + 1, c->PageTop);
      else PDFEngineAddTocItemUrl(*c, c->Title, c->ParentIndexInToc, c->Url);
    }
  });
}

// Needs a started engine. Layout, collecting and drawing run in this order because each uses what
// the one before it found: first the page count, then the positions of anchors and links.
bool TVlxGeneratorPdf::RunPages() {
  canvas::IZVCanvas* engineCanvas = PDFEngineCanvas();
  SetupHeadersFooters();
  Log(VlxTranslate("Building PDF report") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  // Without an engine canvas the layout takes the measuring canvas at the target resolution.
  canvas::TZVNullCanvas measuring(DpiTarget());
  canvas::IZVCanvas& layoutCanvas = engineCanvas ? *engineCanvas : static_cast<canvas::IZVCanvas&>(measuring);
  Paginate(layoutCanvas, QStringLiteral("Building page"));
  // With the table of contents shown, UpdatePageNumbers works from the first pagination. New
  // numbers can change the layout, so the report is paginated again, whether or not a number
  // changed, and the page count is read only after that.
  if (!SettingIsTrue(QStringLiteral("HideToc"))) {
    UpdatePageNumbers();
    Paginate(layoutCanvas, QStringLiteral("Updating page"));
  }
  const int pageCount = Report()->GetPagesCount();
  // Where anchors and links lie, on the measuring canvas (it draws no header or footer).
  FLinksToCheckpoints.clear();
  // The handlers only append, so links of an earlier run would otherwise be written again.
  FLinksToInternet.clear();
  Log(VlxTranslate("Getting links and checkpoints information"), TVlxGeneratorLogType::ltInfo);
  for (int n = 0; n < pageCount; ++n) {
    SetCurrentPageNumber(n);
    Log(VlxTranslate("Processing page") + QStringLiteral(" #") + QString::number(n), TVlxGeneratorLogType::ltVolatile);
    DrawPdfPage(measuring, true);
  }
  // The pages themselves report nothing more.
  auto onLink = std::move(Report()->OnDrawHyperlink);
  auto onCheckpoint = std::move(Report()->OnDrawCheckpoint);
  // Left in place, the handlers would record each link a second time and add the page offset to
  // positions that already include it. A move alone need not leave them empty, so they are set to
  // null.
  Report()->OnDrawHyperlink = nullptr;
  Report()->OnDrawCheckpoint = nullptr;
  // Puts the handlers back on every way out, an exception or a failed stop included. It refers to
  // the two locals above, so it has to be declared after them and destroyed before them.
  struct TRebind {
    doclayout::TZVReportHelper* Report;
    decltype(onLink)& Link;
    decltype(onCheckpoint)& Checkpoint;
    ~TRebind() {
      Report->OnDrawHyperlink = std::move(Link);
      Report->OnDrawCheckpoint = std::move(Checkpoint);
    }
  } rebind{Report(), onLink, onCheckpoint};
  Log(VlxTranslate("Creating PDF pages") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  for (int n = 0; n < pageCount; ++n) {
    SetCurrentPageNumber(n);
    Log(VlxTranslate("Creating page") + QStringLiteral(" #") + QString::number(n), TVlxGeneratorLogType::ltVolatile);
    // Page 0 goes onto the page that is there after the start, so a new one is asked for only from
    // the second page on.
    if (n > 0) PDFEngineNewPage();
    if (canvas::IZVCanvas* c = PDFEngineCanvas()) DrawPdfPage(*c, false);
    for (const auto& c : CheckpointList())
      if (c->PageIndex == n) PDFEngineCheckpoint(*c);
    // Annotations belong to the page that is open, so they are written before PDFEngineEndPage and
    // the next new page.
    WriteLinksToCheckpointsForCurrentPage();
    WriteLinksToInternetForCurrentPage();
    PDFEngineEndPage();
    Progress(VlxTranslate("Creating PDF pages"), n + 1, pageCount);
  }
  Report()->Clear();
  if (!SettingIsTrue(QStringLiteral("DoNotGenerateBkm"))) {
    Log(VlxTranslate("Saving table of contents"), TVlxGeneratorLogType::ltInfo);
    SavePdfToc();
  }
  // The outline has to be handed over before PDFEngineStop ends the document.
  Log(VlxTranslate("Generating PDF file"), TVlxGeneratorLogType::ltInfo);
  // A file the engine could not finish fails the build.
  if (!PDFEngineStop()) {
    Log(QStringLiteral("An error occurred while writing the PDF file."), TVlxGeneratorLogType::ltError);
    return false;
  }
  return true;
}

bool TVlxGeneratorPdf::DoFinishReport() {
  if (!TVlxGeneratorBaseReport::DoFinishReport()) return false;
  // The engine ends every name in its own extension: the run writes, reports and lists that file.
  QString name = FileName();
  // Manual.PDF becomes Manual.pdf and Guide.v2 becomes Guide.v2.pdf, as only a .pdf ending is cut
  // off.
  if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) name.chop(4);
  SetFileName(name + QStringLiteral(".pdf"));
  // The engine writes under a temporary name and is freed on every road out; a file it left
  // unfinished is removed, and an earlier PDF stays as it was.
  const bool result = WriteWholeOutput(FileName(), [&](const QString& aPartial) {
    // PDFEngineUpdate reads this name, so it has to be set before that call.
    FEngineFileName = aPartial;
    bool written = false, started = false;
    try {
      PDFEngineUpdate();
      started = PDFEngineStart();
      if (!started) {
        if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
          debug->LogError(QStringLiteral("PDF Engine didn't start"));
        Log(VlxTranslate(
                "An error occurred while starting the PDF generator. Make sure the file is not already in use."),
            TVlxGeneratorLogType::ltError);
      } else {
        written = RunPages();
      }
    } catch (...) {
      // Discarding comes before destroying on both failure paths and is skipped when the engine
      // never started. The exception is then passed on to WriteWholeOutput.
      if (started) PDFEngineDiscardOutput();
      PDFEngineDestroy();
      throw;
    }
    if (started && !written) PDFEngineDiscardOutput();
    PDFEngineDestroy();
    return written;
  });
  if (result) AddGeneratedFile(FileName());
  return result;
}

// --- TVlxGeneratorPdfNative ---

TVlxGeneratorPdfNative::TVlxGeneratorPdfNative(const TVlxGenerationContext& aContext) : TVlxGeneratorPdf(aContext) {
  // Set in the constructor so that whatever ScaleToDpiTarget scales later, such as page size, text
  // column and link areas, uses the same resolution the engine is given in PDFEngineCreate.
  SetDpiTarget(pdf::GetMonitorPixelsPerInch());
}

TVlxGeneratorPdfNative::~TVlxGeneratorPdfNative() = default;

bool TVlxGeneratorPdfNative::PDFEngineCreate() {
  if (!TVlxGeneratorPdf::PDFEngineCreate()) return false;
  try {
    RegisterPdfRichText();
    FPDFEngine = std::make_unique<TVlxPwPdfEngine>();
    // Hidden editor, report and engine input get the same resolution. If one differed, text laid
    // out in pixels would no longer match the page size and the link areas.
    HiddenEditor()->RootProperties().DocumentPixelsPerInch = DpiTarget();
    Editor().ReportViewer(Report())->RootProperties().DocumentPixelsPerInch = DpiTarget();
    FPDFEngine->SetInputXRes(DpiTarget());
    FPDFEngine->SetInputYRes(DpiTarget());
    FPDFEngine->SetMeasurementUnit(pdf::TpwUnitType::muPixels);
    FPDFEngine->SetReferencePoint(pdf::TpwReferencePoint::rpPage);
    pdf::TpwPDFPreferences& p = FPDFEngine->PDFPreferences();
    p.ActiveHyperLinks = false;
    p.ApplyEmfCharSpacing = true;
    using F = pdf::TpwPreferences;
    p.SetFlag(F::pfCalculateVariables, false);
    p.SetFlag(F::pfEmailAfterCreate, false);
    p.SetFlag(F::pfOpenAfterCreate, false);
    p.SetFlag(F::pfOutputToUserStream, false);
    p.SetFlag(F::pfProcessAfterEachPage, true);
    p.SetFlag(F::pfShowSetupDialog, false);
    p.SetFlag(F::pfUseImagesAsResources, false);
    return true;
  } catch (const rtl::Exception& e) {
    DebugLogReportException(e, QStringLiteral("TVlxGeneratorPdfNative.PDFEngineCreate"));
    LogException(e);
    // After a failure Engine() and PDFEngineCanvas return null instead of a half-prepared engine.
    FPDFEngine.reset();
    return false;
  }
}

// Can follow PDFEngineDiscardOutput, which has already freed the engine: resetting an empty
// pointer does nothing.
bool TVlxGeneratorPdfNative::PDFEngineDestroy() {
  if (!TVlxGeneratorPdf::PDFEngineDestroy()) return false;
  FPDFEngine.reset();
  return true;
}

canvas::IZVCanvas* TVlxGeneratorPdfNative::PDFEngineCanvas() { return FPDFEngine ? FPDFEngine->Canvas() : nullptr; }

// Carries the template's page and the build's settings over to the engine. It dereferences
// FPDFEngine, so PDFEngineCreate must have succeeded, and it runs before PDFEngineStart so that
// the settings are in place when the document begins.
void TVlxGeneratorPdfNative::PDFEngineUpdate() {
  TVlxGeneratorPdf::PDFEngineUpdate();
  ReportStep(QStringLiteral("TVlxGeneratorPdfNative.PDFEngineUpdate"), [&] {
    pdf::TpwPDFEngine& e = *FPDFEngine;
    const QString build = GeneratorInfo().CurrentBuildId();
    e.SetFileName(FEngineFileName.isEmpty() ? FileName() : FEngineFileName);
    const TVlxReportTemplatePageInfo& page = TemplateInfo().PageInfo;
    pdf::TpwPageSettings& ps = e.Page();
    ps.SetPaperSize(pdf::TpwPaperSize::Custom);
    if (page.Landscape()) ps.SetOrientation(pdf::TPrinterOrientation::poLandscape);
    ps.SetWidth(ScaleToDpiTarget(page.CalculatedWidth()));
    ps.SetHeight(ScaleToDpiTarget(page.CalculatedHeight()));
    ps.SetTopMargin(ScaleToDpiTarget(page.MarginTop()));
    ps.SetRightMargin(ScaleToDpiTarget(page.MarginRight()));
    ps.SetBottomMargin(ScaleToDpiTarget(page.MarginBottom()));
    ps.SetLeftMargin(ScaleToDpiTarget(page.MarginLeft()));
    // No room is kept for a header or footer of the engine's own: DrawPdfPage draws them at the
    // template's rectangles.
    ps.SetHeaderHeight(0);
    ps.SetFooterHeight(0);
    pdf::TpwImageSettings& images = e.ImageSettings();
    images.AutoSize = false;
    images.Center = true;
    images.KeepAspectRatio = false;
    images.Stretch = true;
    e.DocInfo().SetAuthor(Scope().Projects().GetProjectAuthor());
    e.DocInfo().SetSubject(Scope().Projects().GetProjectSummary());
    e.DocInfo().SetTitle(Scope().Projects().GetProjectTitle());
    e.DocInfo().SetCreator(QStringLiteral("Vellarix %1.%2.%3.%4")
                               .arg(rtl::VlxVersionMajor)
                               .arg(rtl::VlxVersionMinor)
                               .arg(rtl::VlxVersionRelease)
                               .arg(rtl::VlxVersionBuild));
    pdf::TpwViewerPreferences& v = e.ViewerPreferences;
    // Value 1 and unknown values both give one column.
    switch (BuildInt(Session(), build, QStringLiteral("PdfPageLayout"))) {
      case 0: v.PageLayout = pdf::TpwPageLayout::plSinglePage; break;
      case 2: v.PageLayout = pdf::TpwPageLayout::plTwoColumnLeft; break;
      case 3: v.PageLayout = pdf::TpwPageLayout::plTwoColumnRight; break;
      default: v.PageLayout = pdf::TpwPageLayout::plOneColumn; break;
    }
    switch (BuildInt(Session(), build, QStringLiteral("PdfPageMode"))) {
      case 1: v.PageMode = pdf::TpwPageMode::pmUseOutlines; break;
      case 2: v.PageMode = pdf::TpwPageMode::pmUseThumbs; break;
      case 3: v.PageMode = pdf::TpwPageMode::pmFullScreen; break;
      default: v.PageMode = pdf::TpwPageMode::pmUseNone; break;
    }
    v.PresentationMode.TransitionEffect = pdf::TpwTransitionEffect::teNone;
    v.PresentationMode.Duration = 2147483647;
    v.CenterWindow = BuildBool(Session(), build, QStringLiteral("PdfCenterWindow"));
    v.FitWindow = BuildBool(Session(), build, QStringLiteral("PdfFitWindow"));
    v.HideMenuBar = BuildBool(Session(), build, QStringLiteral("PdfHideMenu"));
    v.HideToolBar = BuildBool(Session(), build, QStringLiteral("PdfHideToolbar"));
    v.HideWindowUI = BuildBool(Session(), build, QStringLiteral("PdfHideWindowUI"));
    const int compression = BuildInt(Session(), build, QStringLiteral("PdfCompressionLevel"));
    // 0 or less turns compression off. The level is still set then, to clMaxCompress like 3 and
    // above, but goes with Enabled false.
    e.Compression.Enabled = compression > 0;
    e.Compression.Level = compression == 1   ? pdf::TpwCompressionLevel::clFastest
                          : compression == 2 ? pdf::TpwCompressionLevel::clNormal
                                             : pdf::TpwCompressionLevel::clMaxCompress;
    pdf::TpwPDFEncryptionSettings& enc = e.Encryption;
    const bool encrypted = BuildBool(Session(), build, QStringLiteral("PdfEncrypted"));
    // Level 0 selects 40 bits and any other value 128. The level is set for an unencrypted file
    // too, so the warning below also tests encrypted.
    const bool weak = BuildInt(Session(), build, QStringLiteral("PdfEncryptionLevel")) == 0;
    enc.SetEnabled(encrypted);
    enc.SetLevel(weak ? pdf::TpwPDFEncryptionLevel::elRC4_40Bit : pdf::TpwPDFEncryptionLevel::elRC4_128Bit);
    if (encrypted && weak)
      Log(QStringLiteral("The PDF file is encrypted with 40-bit RC4, which is weak: choose 128-bit encryption to "
                         "protect it."),
          TVlxGeneratorLogType::ltWarning);
    // The passwords go on as text (UTF-8 at the writer's edge); nothing here logs them.
    enc.SetOwnerPassword(BuildString(Session(), build, QStringLiteral("PdfOwnerPwd")));
    enc.SetUserPassword(BuildString(Session(), build, QStringLiteral("PdfUserPwd")));
    // Starts with nothing allowed and adds a bit for each setting that is true: with only
    // PdfPermCopy and PdfPermPrint on, the result is AllowCopy | AllowPrint.
    unsigned permissions = 0;
    const std::pair<const char*, unsigned> keys[] = {
        {"PdfPermCopy", pdf::AllowCopy},
        {"PdfPermModify", pdf::AllowModify},
        {"PdfPermFormFill", pdf::AllowFormFill},
        {"PdfPermPrint", pdf::AllowPrint},
        {"PdfPermAnnotation", pdf::AllowAnnotation},
        {"PdfPermAccessibility", pdf::AllowAccessibility},
        {"PdfPermDocAssembly", pdf::AllowDocAssembly},
        {"PdfPermHighResPrint", pdf::AllowHighResPrint},
    };
    for (const auto& [key, bit] : keys)
      if (BuildBool(Session(), build, QLatin1String(key))) permissions |= bit;
    enc.SetUserPermissions(permissions);
    // 0 embeds no TrueType fonts and 2 embeds them in full; 1 and unknown values embed subsets.
    // The exclusion list below is handed over in each case.
    switch (BuildInt(Session(), build, QStringLiteral("PdfFontEmbed"))) {
      case 0: e.PDFPreferences().EmbedTrueTypeFonts = pdf::TpwTTFontEmbedding::etfNone; break;
      case 2: e.PDFPreferences().EmbedTrueTypeFonts = pdf::TpwTTFontEmbedding::etfFull; break;
      default: e.PDFPreferences().EmbedTrueTypeFonts = pdf::TpwTTFontEmbedding::etfSubset; break;
    }
    e.FontEmbedExcludeList = FontEmbedExclusionList(&Scope().BuildsMeta(), build);
  });
}

bool TVlxGeneratorPdfNative::PDFEngineStart() {
  if (!TVlxGeneratorPdf::PDFEngineStart()) return false;
  try {
    FPDFEngine->BeginDoc();
    // Kept here because PDFEngineDiscardOutput deletes the files after the engine, which knows
    // their names, is gone.
    FEngineFiles = FPDFEngine->EngineFileNames();
    return FPDFEngine->EngineStatus() == pdf::TpwEngineStatus::esStarted;
  } catch (const rtl::Exception& e) {
    DebugLogReportException(e, QStringLiteral("TVlxGeneratorPdfNative.PDFEngineStart"));
    LogException(e);
    return false;
  }
}

bool TVlxGeneratorPdfNative::PDFEngineStop() {
  if (!TVlxGeneratorPdf::PDFEngineStop()) return false;
  try {
    FPDFEngine->EndDoc();
    // An error can show in the status as well as in an exception; both give false, which makes
    // RunPages fail and the output be discarded.
    return FPDFEngine->EngineStatus() != pdf::TpwEngineStatus::esError;
  } catch (const std::exception& e) {
    DebugLogReportException(e, QStringLiteral("TVlxGeneratorPdfNative.PDFEngineStop"));
    LogException(e);
    return false;
  }
}

void TVlxGeneratorPdfNative::PDFEngineDiscardOutput() {
  // The engine closes its file first.
  FPDFEngine.reset();
  for (const QString& file : FEngineFiles) QFile::remove(file);
  FEngineFiles.clear();
}

void TVlxGeneratorPdfNative::PDFEngineNewPage() { FPDFEngine->NewPage(); }

// The engine's state is saved first and restored after the catch, so a failed annotation still
// leaves save and restore paired for the drawing that follows. Such a link is missing from the
// PDF, yet the build goes on. aTitle serves only to name the calling method in the debug log.
void TVlxGeneratorPdfNative::AddLinkAnnotation(const QString& aTitle, double aLeft, double aTop, double aRight,
                                               double aBottom, std::unique_ptr<pdf::TpwAnnotAction> anAction) {
  FPDFEngine->SaveEngineState();
  try {
    auto annotation = std::make_unique<pdf::TpwPDFLinkAnnot>();
    annotation->Rect = pdf::MakePwRect(aLeft, aTop, aRight, aBottom);
    annotation->Action = std::move(anAction);
    annotation->HighlightMode = pdf::TpwAnnotHighlightMode::hmInvertBorder;
    FPDFEngine->AddAnnotItem(std::move(annotation));
  } catch (const std::exception& e) {
    DebugLogReportException(e, aTitle);
  }
  FPDFEngine->RestoreEngineState(-1);
}

// The checkpoint's name is not needed: the caller has already resolved it to a page, counted from
// 1, and a top position.
void TVlxGeneratorPdfNative::PDFEngineAddLinkToCheckpoint(int aPageNumber, const QString&, double aLeft, double aTop,
                                                          double aRight, double aBottom, double aTargetTop) {
  auto action = std::make_unique<pdf::TpwAnnotGoToAction>();
  action->SetPage(aPageNumber);
  // The target is a one-pixel square at the left edge: a top of 136 gives (0, 136, 1, 137).
  action->Rect = pdf::MakePwRect(0, aTargetTop, 1, aTargetTop + 1);
  AddLinkAnnotation(QStringLiteral("TVlxGeneratorPdfNative.PDFEngineAddLinkToCheckpoint"), aLeft, aTop, aRight, aBottom,
                    std::move(action));
}

void TVlxGeneratorPdfNative::PDFEngineAddLinkToInternet(const QString& anUrl, double aLeft, double aTop, double aRight,
                                                        double aBottom) {
  AddLinkAnnotation(QStringLiteral("TVlxGeneratorPdfNative.PDFEngineAddLinkToInternet"), aLeft, aTop, aRight, aBottom,
                    std::make_unique<pdf::TpwAnnotLinkAction>(anUrl));
}

void TVlxGeneratorPdfNative::PDFEngineAddTocItem(TVlxGeneratorBaseReportCheckPoint&, const QString& aTitle,
                                                 int aParentIndex, int aPageNumber, double aTop) {
  FPDFEngine->AddTOCItem(aTitle, aParentIndex, aPageNumber, aTop);
}

// Picks the AddTOCItem overload that takes a URL in place of the page number and top.
void TVlxGeneratorPdfNative::PDFEngineAddTocItemUrl(TVlxGeneratorBaseReportCheckPoint&, const QString& aTitle,
                                                    int aParentIndex, const QString& anUrl) {
  FPDFEngine->AddTOCItem(aTitle, aParentIndex, anUrl);
}

}  // namespace vlx::generation
