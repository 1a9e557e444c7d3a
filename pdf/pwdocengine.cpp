/*
 * Collects what is drawn into item lists per page and band and later hands them to the output
 * routines. BeginDoc opens the first page; leaving a page plays its canvas records into the
 * current lists. Pages are rendered and freed either one by one or together in EndDoc, depending
 * on ProcessAfterEachPage. FinishDocument brings the engine back to idle after success, abort and
 * failure alike. The current page number, the two current lists and the vertical offset belong
 * together and have to be switched together.
 */
#include "pdf/pwdocengine.h"

#include <QFile>
#include <QLocale>
#include <cmath>

#include "pdf/pwmetafileprocessor.h"
#include "pdf/pwmonitorawareness.h"

namespace vlx::pdf {

namespace {
// Only the pointer is kept and nothing here deletes it, so the loader has to outlive its use.
IpwRichTextLoader* gRichTextLoader = nullptr;
// Zero means no override. It is read in the constructor, so a change affects only engines made
// afterwards.
int gScreenPPIOverride = 0;
}  // namespace

IpwRichTextLoader* RichTextLoader() { return gRichTextLoader; }
void SetRichTextLoader(IpwRichTextLoader* aLoader) { gRichTextLoader = aLoader; }

void TpwCustomDocumentEngine::SetScreenPPIForTests(int aPixelsPerInch) { gScreenPPIOverride = aPixelsPerInch; }

TpwCustomDocumentEngine::TpwCustomDocumentEngine()
    : FFrame(this),
      FImageSettings(this),
      FTextFormatting(std::make_unique<TpwTextFormatting>()),
      FPreferences(std::make_unique<TpwPreferences>()),
      FPageBorder(std::make_unique<TpwBorder>()) {
  // The resolution comes first: the image settings, the unit factor and the input resolution below
  // are all taken from it.
  SetScreenPPI(gScreenPPIOverride > 0 ? gScreenPPIOverride : GetMonitorPixelsPerInch());
  // Objects made before the resolution was set again take it now.
  FPage = TpwPageSettings();
  FImageSettings.SetSourceDPI(ScreenPPI());
  SetMeasurementUnit(TpwUnitType::muInches);
  SetCapabilities({TpwCapabilityKind::ckText, TpwCapabilityKind::ckImage, TpwCapabilityKind::ckShape});
  // Input and screen resolution start out equal, so pixel values pass through ToNativeX and
  // ToNativeY unchanged.
  FInputXRes = FInputYRes = ScreenPPI();
}

TpwCustomDocumentEngine::~TpwCustomDocumentEngine() {
  // The settings object must not keep a pointer to an engine that is gone.
  if (FSettings) FSettings->Detach(this);
}

void TpwCustomDocumentEngine::SetCapabilities(std::initializer_list<TpwCapabilityKind> aKinds) {
  FCapabilities = 0;
  // One bit per kind, at the position of its enum value: the kind with value 3 sets 8.
  for (auto k : aKinds) FCapabilities |= 1u << unsigned(k);
}

void TpwCustomDocumentEngine::SetSettings(TpwDocSettings* aSettings) {
  // Leaves the old settings before joining the new ones, so the engine is attached to one object
  // at a time. Null just detaches.
  if (FSettings) FSettings->Detach(this);
  FSettings = aSettings;
  if (FSettings) FSettings->Attach(this);
}

bool TpwCustomDocumentEngine::IsImageFormatSupported(TpwOutputImageFormat, QString& aDescription) {
  aDescription.clear();
  return true;
}

// ---- units

void TpwCustomDocumentEngine::SetMeasurementUnit(TpwUnitType aUnit) {
  FMeasurementUnit = aUnit;
  // The page, text and table settings convert lengths themselves, so each needs the new factor.
  // One left out would go on converting by the former unit.
  FNativeConversionFactor = PixelsPerUnit(aUnit);
  FPage.SetNativeFactor(FNativeConversionFactor);
  FTextFormatting->SetNativeFactor(FNativeConversionFactor);
  FTableSettings.SetNativeFactor(FNativeConversionFactor);
}

double TpwCustomDocumentEngine::ToNativeX(double aValue) const {
  // A factor other than 1 converts units to pixels: with 96, a value of 2 gives 192. A factor of 1
  // means the value is already in pixels and only the resolutions differ: 100 at an input
  // resolution of 192 and a screen resolution of 96 gives 50.
  if (FNativeConversionFactor != 1.0) return FNativeConversionFactor * aValue;
  return aValue * ScreenPPI() / FInputXRes;
}

double TpwCustomDocumentEngine::ToNativeY(double aValue) const {
  if (FNativeConversionFactor != 1.0) return FNativeConversionFactor * aValue;
  return aValue * ScreenPPI() / FInputYRes;
}

TpwRect TpwCustomDocumentEngine::ToNativeRect(const TpwRect& aRect) const {
  return {ToNativeX(aRect.Left), ToNativeY(aRect.Top), ToNativeX(aRect.Right), ToNativeY(aRect.Bottom)};
}

void TpwCustomDocumentEngine::SetReferencePoint(TpwReferencePoint aValue) {
  FReferencePoint = aValue;
  UpdateBandRect();
}

void TpwCustomDocumentEngine::SetFileName(const QString& aName) {
  // The name is fixed once the document has started; later calls are ignored.
  if (FIsDocumentStarted) return;
  // The extension is cut off whatever its case, so with "pdf" the name "Report.PDF" is kept as
  // "Report".
  const QString suffix = QLatin1Char('.') + FFileExtension;
  if (!FFileExtension.isEmpty() && aName.endsWith(suffix, Qt::CaseInsensitive))
    FFileName = aName.left(aName.size() - suffix.size());
  else FFileName = aName;
}

void TpwCustomDocumentEngine::SetUserStream(QIODevice* aStream) {
  if (!FIsDocumentStarted) FUserStream = aStream;
}

void TpwCustomDocumentEngine::SetTextFormatting(std::unique_ptr<TpwTextFormatting> aFormatting) {
  // Null is ignored, so FTextFormatting always points to an object. Otherwise the old object is
  // destroyed and pointers to it become invalid.
  if (!aFormatting) return;
  FTextFormatting = std::move(aFormatting);
  FTextFormatting->ScaleIndents(FNativeConversionFactor);
  FTextFormatting->SetNativeFactor(FNativeConversionFactor);
}

void TpwCustomDocumentEngine::SetTableSettings(const TpwTableSettings& aSettings) {
  // Values given in the measurement unit are stored native.
  TpwTableSettings copy;
  copy.SetNativeFactor(FNativeConversionFactor);
  copy.SetColumnWidth(aSettings.NativeColumnWidth());
  copy.SetRowHeight(aSettings.NativeRowHeight());
  copy.SetTitleHeight(aSettings.NativeTitleHeight());
  copy.SetInternalMargin(aSettings.NativeMargin());
  copy.AutoAdjustColumnWidth = aSettings.AutoAdjustColumnWidth;
  copy.EnableTitle = aSettings.EnableTitle;
  FTableSettings.Assign(copy);
}

// ---- bands

TpwBandItem* TpwCustomDocumentEngine::Band(TpwBandType aType) const {
  // For content the band is the current page itself. Page numbers start at 1 and FPages at 0,
  // hence the step down. The result is null before the first page and for a page already rendered
  // and freed.
  switch (aType) {
    case TpwBandType::btHeader: return FHeaderItem.get();
    case TpwBandType::btFooter: return FFooterItem.get();
    case TpwBandType::btWatermark: return FWatermarkItem.get();
    case TpwBandType::btStamp: return FStampItem.get();
    case TpwBandType::btContent: break;
  }
  return FCurrentPage >= 1 && FCurrentPage <= int(FPages.size()) ? FPages[std::size_t(FCurrentPage - 1)].get()
                                                                 : nullptr;
}

void TpwCustomDocumentEngine::SetBandType(TpwBandType aType) {
  FBandType = aType;
  UpdateBandRect();
}

void TpwCustomDocumentEngine::UpdateBandRect() {
  // Without a current page the rectangle keeps its last value.
  if (!FIsDocumentStarted || FCurrentPage > FPageCount || FCurrentPage < 1) return;
  TpwPageItem* page = FPages[std::size_t(FCurrentPage - 1)].get();
  if (!page) return;
  const TpwPageSettings& s = page->Settings;
  // R and B are margin widths, not coordinates, so the right and bottom edges are W - R and H - B.
  const double W = s.NativeWidth(), H = s.NativeHeight(), L = s.NativeLeft(), R = s.NativeRight(), T = s.NativeTop(),
               B = s.NativeBottom(), HH = s.NativeHeader(), FH = s.NativeFooter();
  switch (FReferencePoint) {
    case TpwReferencePoint::rpPage: FBandRect = {0, 0, W, H}; return;
    case TpwReferencePoint::rpMargin: FBandRect = {L, T, W - R, H - B}; return;
    case TpwReferencePoint::rpBand: break;
  }
  switch (FBandType) {
    // The three bands share their edges. With T = 50, HH = 30, H = 1000, FH = 40 and B = 50, the
    // header runs from 50 to 80, the content from 80 to 910 and the footer from 910 to 950.
    case TpwBandType::btContent: FBandRect = {L, T + HH, W - R, H - FH - B}; break;
    case TpwBandType::btHeader: FBandRect = {L, T, W - R, T + HH}; break;
    case TpwBandType::btFooter: FBandRect = {L, H - FH - B, W - R, H - B}; break;
    // Watermark and stamp use the whole area inside the margins.
    default: FBandRect = {L, T, W - R, H - B}; break;
  }
  // The input-resolution ratio, applied once to every side.
  FBandRect = ScalePwRect(FBandRect, double(FInputYRes) / ScreenPPI());
}

void TpwCustomDocumentEngine::BeginBand(TpwBandType aType) {
  if (!FIsDocumentStarted) return;
  SetBandType(aType);
  TpwBandItem* band = Band(aType);
  // From here on AddItem and the vertical offset work on the band. The offset continues where the
  // band was last left.
  FCurrentDocumentItemList = &band->DocumentItems;
  FCurrentTextItemList = &band->TextItems;
  FCurrentOffsetY = band->OffsetY;
}

void TpwCustomDocumentEngine::EndBand(TpwBandType aType) {
  if (!FIsDocumentStarted) return;
  // Stores the offset with the band before the current lists and offset go back to the page.
  // Without a page both lists become null and AddItem then drops what it gets.
  Band(aType)->OffsetY = FCurrentOffsetY;
  SetBandType(TpwBandType::btContent);
  TpwBandItem* page = Band(TpwBandType::btContent);
  FCurrentDocumentItemList = page ? &page->DocumentItems : nullptr;
  FCurrentTextItemList = page ? &page->TextItems : nullptr;
  FCurrentOffsetY = page ? page->OffsetY : 0;
}

void TpwCustomDocumentEngine::ClearBand(TpwBandType aType) {
  TpwBandItem* band = Band(aType);
  if (!band) return;
  // The lists are emptied but not replaced, so the current list pointers stay valid even when this
  // band is the open one.
  band->DocumentItems.clear();
  band->TextItems.clear();
  band->OffsetY = 0;
}

TpwPageItem* TpwCustomDocumentEngine::GetPageItem(int aIndex) const {
  // Counts from 0, unlike FCurrentPage. A page already rendered also gives null, because its slot
  // is empty.
  return aIndex >= 0 && aIndex < int(FPages.size()) ? FPages[std::size_t(aIndex)].get() : nullptr;
}

void TpwCustomDocumentEngine::AddItem(const TpwItemPtr& aItem) {
  // Outside a page or band there is nowhere to put the item, and it is dropped.
  if (!FCurrentDocumentItemList) return;
  // A text box also passes the cast to a text item, so it is excluded by name. With sorting on,
  // plain text goes into its own list, which is rendered after the document items.
  const bool text = dynamic_cast<TpwTextItem*>(aItem.get()) && !dynamic_cast<TpwTextBoxItem*>(aItem.get());
  (FSortTextItems && text ? FCurrentTextItemList : FCurrentDocumentItemList)->push_back(aItem);
}

// ---- states

int TpwCustomDocumentEngine::SaveEngineState() {
  // The result is the state's position in the list and serves as its identifier for
  // RestoreEngineState; -1 means nothing was saved.
  if (!FIsDocumentStarted) return -1;
  auto state = std::make_unique<TpwEngineState>();
  state->Font = FFont;
  state->Brush = FBrush;
  state->Pen = FPen;
  state->ImageSettings.Assign(FImageSettings);
  state->TextFormatting.Assign(*FTextFormatting);
  state->TableSettings.Assign(FTableSettings);
  state->TextEffects = FTextEffects;
  state->Page.Assign(FPage);
  FEngineStateList.push_back(std::move(state));
  return int(FEngineStateList.size()) - 1;
}

void TpwCustomDocumentEngine::RestoreEngineState(int aIndex) {
  if (!FIsDocumentStarted) return;
  // -1 stands for the state saved last. Restoring does not remove a state, so the same identifier
  // can be used again.
  if (aIndex == -1) aIndex = int(FEngineStateList.size()) - 1;
  if (aIndex < 0 || aIndex >= int(FEngineStateList.size())) {
    Error<EInvalidEngineState>(QStringLiteral("Not a valid Engine State identifier"));
    // Keeps the bad index from being used where Error returns.
    return;
  }
  const TpwEngineState& state = *FEngineStateList[std::size_t(aIndex)];
  FFont = state.Font;
  FPen = state.Pen;
  FBrush = state.Brush;
  FImageSettings.Assign(state.ImageSettings);
  FTextFormatting->Assign(state.TextFormatting);
  FTableSettings.Assign(state.TableSettings);
  FPage.Assign(state.Page);
  FTextEffects = state.TextEffects;
}

void TpwCustomDocumentEngine::ClearEngineStates() {
  if (!FIsDocumentStarted) return;
  // The state saved at BeginDoc stays: EndDoc restores it.
  if (FDefaultState >= 0 && FDefaultState < int(FEngineStateList.size())) {
    // Taken out before clear, which would destroy it with the others. It moves to position 0, so
    // identifiers handed out earlier no longer hold.
    auto keep = std::move(FEngineStateList[std::size_t(FDefaultState)]);
    FEngineStateList.clear();
    FEngineStateList.push_back(std::move(keep));
    FDefaultState = 0;
  } else {
    FEngineStateList.clear();
  }
}

void TpwCustomDocumentEngine::SetWorkingPage(int aPageNo) {
  // When pages are rendered as soon as they are left, there is no earlier page to go back to.
  if (Preferences().ProcessAfterEachPage()) return;
  if (aPageNo < 1 || aPageNo > FPageCount) {
    Error<EInvalidPageNumber>(QStringLiteral("Invalid Page Number"));
    return;
  }
  // The old page is closed before FCurrentPage changes, since its canvas records are played into
  // the current lists and placed by the current band rectangle.
  if (FCurrentPage >= 1 && FCanvas) {
    FPages[std::size_t(FCurrentPage - 1)]->OffsetY = FCurrentOffsetY;
    CloseCanvasAndProcess();
  }
  FCurrentPage = aPageNo;
  TpwPageItem* page = FPages[std::size_t(aPageNo - 1)].get();
  // The canvas takes the size of the page it now draws.
  OpenCanvas(page->Settings);
  FCurrentDocumentItemList = &page->DocumentItems;
  FCurrentTextItemList = &page->TextItems;
  FCurrentOffsetY = page->OffsetY;
  UpdateBandRect();
}

// ---- page flow

void TpwCustomDocumentEngine::OpenCanvas(const TpwPageSettings&) {
  // The caller draws in pixels of the input resolution.
  FCanvas = std::make_unique<vlx::canvas::TZVDisplayListCanvas>(FInputYRes);
}

void TpwCustomDocumentEngine::CloseCanvasAndProcess() {
  if (!FCanvas) return;
  // Moved out first, so that FCanvas is already null while the records are played and a nested
  // call finds nothing to close.
  const auto canvas = std::move(FCanvas);
  ProcessMetafile(canvas->Records(), 0, 0);
}

void TpwCustomDocumentEngine::BeginDoc() {
  FNoSorting = false;
  if (FIsDocumentStarted) return;
  Raise(OnBeforeBeginDoc);
  int result = 1;
  // The dialog's result 2 means cancelled: no document is started and only the status changes.
  if (Preferences().ShowSetupDialog()) result = ShowDefaultSetupDialog();
  if (result == 2) {
    FEngineStatus = TpwEngineStatus::esCancelled;
    return;
  }
  // The order matters: StartDocument clears the page list, NewPage fills in the first page, and
  // the output starts with that page already there. A failed output goes through FinishDocument,
  // which clears FIsDocumentStarted.
  StartDocument();
  NewPage();
  StartDocumentOutput();
  if (!FIsDocumentStarted) return;  // the output could not be created
  FEngineStatus = TpwEngineStatus::esStarted;
  FTablenumber = -1;
  Raise(OnAfterBeginDoc);
}

void TpwCustomDocumentEngine::StartDocument() {
  // Set first, because SaveEngineState refuses to work before the document has started.
  FIsDocumentStarted = true;
  FPages.clear();
  FHeaderItem = std::make_unique<TpwBandItem>();
  FFooterItem = std::make_unique<TpwBandItem>();
  FWatermarkItem = std::make_unique<TpwBandItem>();
  FStampItem = std::make_unique<TpwBandItem>();
  FImageResourceList.clear();
  FImageResourceHashList.clear();
  FEngineStateList.clear();
  // Saved right after the list is cleared, so the default state gets position 0. FinishDocument
  // restores it.
  FDefaultState = SaveEngineState();
  FEngineFileNames.clear();
  FCurrentPage = 0;
  FPageCount = 0;
  TableOnLastpage.clear();
  RowsOnPage.clear();
}

void TpwCustomDocumentEngine::NewPage() {
  if (!FIsDocumentStarted) return;
  // A requested abort takes effect here, at the next page. The document is ended instead of
  // extended, and FAbortRequested makes FinishDocument delete the files.
  if (FAbortCreation) {
    Preferences().SetOpenAfterCreate(false);
    FAbortRequested = true;
    EndDoc();
    FAbortCreation = false;
    return;
  }
  const bool afterEach = Preferences().ProcessAfterEachPage();
  if (FCurrentPage >= 1) {
    FPages[std::size_t(FCurrentPage - 1)]->OffsetY = FCurrentOffsetY;
    // Pages kept until EndDoc only have their canvas turned into items now. With rendering after
    // each page, ProcessPage plays the canvas itself and then frees the page.
    if (!afterEach) CloseCanvasAndProcess();
    else ProcessPage();
  }
  ++FPageCount;
  // A new page goes to the end and becomes current, even when an earlier page was the working
  // page.
  FCurrentPage = FPageCount;
  auto page = std::make_unique<TpwPageItem>();
  // The page gets its own copy, so a later change to FPage affects only the pages that follow.
  page->Settings.Assign(FPage);
  // These pointers stay valid after the move into FPages, since the page object itself does not
  // move.
  FCurrentDocumentItemList = &page->DocumentItems;
  FCurrentTextItemList = &page->TextItems;
  FCurrentOffsetY = 0;
  OpenCanvas(page->Settings);
  FPages.push_back(std::move(page));
  // Comes after push_back, because the band rectangle is computed from the current page's entry in
  // FPages.
  SetBandType(TpwBandType::btContent);
}

void TpwCustomDocumentEngine::EndDoc() {
  if (!FIsDocumentStarted || int(FPages.size()) < FCurrentPage) return;
  if (!Preferences().ProcessAfterEachPage()) {
    if (FCurrentPage >= 1) FPages[std::size_t(FCurrentPage - 1)]->OffsetY = FCurrentOffsetY;
    CloseCanvasAndProcess();
    for (int i = 1; i <= int(FPages.size()); ++i) {
      // Rendering takes the page from FCurrentPage, so the loop sets it for each page and brings
      // the band rectangle along.
      FCurrentPage = i;
      UpdateBandRect();
      ProcessPage();
    }
  } else {
    ProcessPage();
  }
  Raise(OnBeforeEndDoc);
  // Page items are released before the output is closed; handlers of OnBeforeEndDoc are the last
  // to see the page list.
  FPages.clear();
  EndDocumentOutput();
  Raise(OnAfterEndDoc);
  // Opening the file with the desktop's viewer is left to the caller: a command-line run has none.
  if (Preferences().EmailAfterCreate()) PrepareEmail();
  FinishDocument();
  FEngineStatus = TpwEngineStatus::esFinished;
}

void TpwCustomDocumentEngine::PrepareEmail() { FEmailSettings.Attachments.append(FEngineFileNames); }

void TpwCustomDocumentEngine::FinishDocument() {
  // Has to come first: RestoreEngineState needs the document still marked as started and the state
  // list still filled.
  if (FDefaultState >= 0 && FDefaultState < int(FEngineStateList.size())) RestoreEngineState(FDefaultState);
  FHeaderItem.reset();
  FFooterItem.reset();
  FWatermarkItem.reset();
  FStampItem.reset();
  FCanvas.reset();
  FImageResourceList.clear();
  FImageResourceHashList.clear();
  // An aborted or failed document has its recorded files deleted, so this has to run before the
  // list of names is cleared.
  if (FAbortRequested)
    for (const QString& name : FEngineFileNames)
      if (QFile::exists(name)) QFile::remove(name);
  FAbortRequested = false;
  FEngineFileNames.clear();
  FEmailSettings.Attachments.clear();
  FEngineStateList.clear();
  FDefaultState = -1;
  FPages.clear();
  FCurrentDocumentItemList = FCurrentTextItemList = nullptr;
  FCurrentPage = 0;
  FPageCount = 0;
  FTextRotationAngle = 0;
  FTextAlignment = TpwHAlignment::haLeft;
  // Cleared late, since the restore at the top depends on it. From here calls that need a started
  // document do nothing.
  FIsDocumentStarted = false;
  FIsTableStarted = FIsParagraphStarted = false;
  FTableItem.reset();
  FParagraphItem.reset();
  FParaItem.clear();
}

std::unique_ptr<QIODevice> TpwCustomDocumentEngine::CreateOutputFile(const QString& aFileName) {
  auto file = std::make_unique<QFile>(aFileName);
  // Readable too: the signing pass reads the finished file back.
  if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    FEngineStatus = TpwEngineStatus::esError;
    FAbortRequested = true;  // deletes the files already made
    // The clean-up runs before the throw, so the caller gets the exception with the engine already
    // idle and able to begin another document.
    FinishDocument();
    FEngineStatus = TpwEngineStatus::esError;
    throw EFileCreateError(
        QStringLiteral("File could not be created!\r\n\r\n\"%1\": %2").arg(aFileName, file->errorString()));
  }
  return file;
}

void TpwCustomDocumentEngine::AbandonDocument() {
  // The flag makes FinishDocument delete the files. The status is set afterwards and stays as the
  // mark of the failure.
  FAbortRequested = true;
  FinishDocument();
  FEngineStatus = TpwEngineStatus::esError;
}

bool TpwCustomDocumentEngine::IsPageToRender(int aPageNo) const {
  // An empty selection means every page. With "1, 3-5" page 4 is rendered and page 2 is not.
  if (FPagesToRender.isEmpty()) return true;
  for (const QString& raw : FPagesToRender.split(QLatin1Char(','))) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty()) continue;
    bool valid = true;
    for (QChar c : entry)
      if (!c.isDigit() && c != QLatin1Char('-')) valid = false;
    // An entry with any character other than digits and dashes is skipped, and the rest of the
    // list still counts.
    if (!valid) continue;
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    // "3-5" is cut into 3 and 5, both included. "2-" has no readable end and "-3" no readable
    // start, so neither selects a page.
    if (dash >= 0) {
      bool okFrom = false, okTo = false;
      const int from = entry.left(dash).toInt(&okFrom);
      const int to = entry.mid(dash + 1).toInt(&okTo);
      // A range with an empty or unreadable bound selects nothing.
      if (okFrom && okTo && from <= aPageNo && aPageNo <= to) return true;
    } else if (entry.toInt() == aPageNo) {
      return true;
    }
  }
  return false;
}

void TpwCustomDocumentEngine::ProcessPage() {
  const bool afterEach = Preferences().ProcessAfterEachPage();
  // Null when there is no current page or when its slot has been emptied, so a page is not
  // rendered twice.
  TpwPageItem* page =
      FCurrentPage >= 1 && FCurrentPage <= int(FPages.size()) ? FPages[std::size_t(FCurrentPage - 1)].get() : nullptr;
  if (!page) return;
  try {
    RenderPage(*page);
  } catch (...) {
    // A page that fails half-way leaves no document behind that looks complete.
    if (FIsDocumentStarted) AbandonOutput();
    // Passes on the same exception, so the caller learns of the failure.
    throw;
  }
  FreeItems(page->TextItems);
  ReleaseStreamResources();
  FreeItems(page->DocumentItems);
  // Images kept as resources may be used by later pages and stay in memory.
  if (afterEach && !Preferences().UseImagesAsResources()) FreeImageResources();
  // The slot is emptied but not erased, so page numbers keep matching positions in FPages.
  FPages[std::size_t(FCurrentPage - 1)].reset();
  // The page's items are gone; later drawing has no list until the next page.
  FCurrentDocumentItemList = FCurrentTextItemList = nullptr;
}

void TpwCustomDocumentEngine::RenderPage(TpwPageItem& aPage) {
  const bool afterEach = Preferences().ProcessAfterEachPage();
  TpwPageItem* page = &aPage;
  if (IsPageToRender(FCurrentPage)) {
    Raise(OnBeforeBeginPage);
    // Played after OnBeforeBeginPage, so what a handler draws on the canvas still becomes part of
    // this page. Pages kept until EndDoc had their canvas closed earlier.
    if (afterEach) CloseCanvasAndProcess();
    FBandType = TpwBandType::btContent;
    StartPageOutput();
    Raise(OnAfterBeginPage);
    RenderPageBorder();
    if (FSortTextItems && FCurrentPage == 1) {
      SortTextItems(FHeaderItem->TextItems);
      SortTextItems(FFooterItem->TextItems);
    }
    // An output with the header capability gets the band once, with page 1; others have it drawn
    // on each rendered page. Watermark, footer and stamp follow the same rule.
    if (!HasCapability(TpwCapabilityKind::ckHeader) || FCurrentPage == 1) {
      FBandType = TpwBandType::btHeader;
      RenderItems(FHeaderItem->DocumentItems);
      RenderTextItems(FHeaderItem->TextItems);
    }
    // Rendered ahead of the page's own items, so the content is drawn over the watermark.
    if (!HasCapability(TpwCapabilityKind::ckWatermark) || FCurrentPage == 1) {
      FBandType = TpwBandType::btWatermark;
      SortTextItems(FWatermarkItem->TextItems);
      RenderItems(FWatermarkItem->DocumentItems);
      RenderTextItems(FWatermarkItem->TextItems);
    }
    FBandType = TpwBandType::btContent;
    SortTextItems(page->TextItems);
    RenderItems(page->DocumentItems);
    RenderTextItems(page->TextItems);
    if (!HasCapability(TpwCapabilityKind::ckFooter) || FCurrentPage == 1) {
      FBandType = TpwBandType::btFooter;
      RenderItems(FFooterItem->DocumentItems);
      RenderTextItems(FFooterItem->TextItems);
    }
    // The stamp is the last band, so it is drawn over the content.
    if (!HasCapability(TpwCapabilityKind::ckStamp) || FCurrentPage == 1) {
      FBandType = TpwBandType::btStamp;
      SortTextItems(FStampItem->TextItems);
      RenderItems(FStampItem->DocumentItems);
      RenderTextItems(FStampItem->TextItems);
    }
    FBandType = TpwBandType::btContent;
    Raise(OnBeforeEndPage);
    EndPageOutput();
    Raise(OnAfterEndPage);
  } else if (afterEach) {
    // A page outside the selection gets no output, and its recorded drawing is thrown away.
    FCanvas.reset();
  }
}

void TpwCustomDocumentEngine::FreeItems(TpwItemList& aList) { aList.clear(); }

void TpwCustomDocumentEngine::RenderItems(TpwItemList& aList) {
  // Walks a copy, so a render routine that adds to or clears the list does not disturb the loop,
  // and the items live until it ends.
  for (const TpwItemPtr& ptr : TpwItemList(aList)) {
    TpwDocumentItem* item = ptr.get();
    // The first cast that fits decides, so a derived type has to be tested before its base, as the
    // text box is before the text item.
    if (auto* box = dynamic_cast<TpwTextBoxItem*>(item)) RenderTextBox(*box);
    else if (auto* text = dynamic_cast<TpwTextItem*>(item)) RenderText(*text);
    else if (auto* stream = dynamic_cast<TpwImageStream*>(item)) RenderImageStream(*stream);
    else if (auto* image = dynamic_cast<TpwImageItem*>(item)) RenderImage(*image);
    else if (auto* shape = dynamic_cast<TpwShapeItem*>(item)) {
      // Join and cap are passed through fields, because the render calls for the single shapes
      // receive only the pen. They have to be set before RenderShape.
      FPenJoin = shape->PenJoinStyle;
      FPenCap = shape->PenCapStyle;
      RenderShape(*shape);
    } else if (auto* poly = dynamic_cast<TpwPolyShapeItem*>(item)) {
      if (!poly->Shapes.empty()) {
        // The first shape decides how the whole group is drawn: as closed polygons or as open
        // lines. Groups of other shapes are passed over.
        const auto t = poly->Shapes.front()->ShapeType;
        if (t == TpwShapeType::stPolygon || t == TpwShapeType::stPolyLine)
          RenderPolyShape(*poly, t == TpwShapeType::stPolygon);
      }
    } else if (auto* table = dynamic_cast<TpwTableItem*>(item)) RenderTable(*table);
    else if (auto* para = dynamic_cast<TpwParagraphItem*>(item)) RenderParagraph(*para);
    else if (auto* clip = dynamic_cast<TpwClipItem*>(item)) RenderClip(*clip);
    else if (auto* path = dynamic_cast<TpwPathItem*>(item)) RenderPath(*path);
    else if (auto* pp = dynamic_cast<TpwPolyPolygonItem*>(item)) RenderPolyPolygon(*pp);
    else if (auto* eof = dynamic_cast<TpwEOFItem*>(item)) RenderEndOfFile(*eof);
    else if (auto* pd = dynamic_cast<TpwPolyDrawItem*>(item)) RenderPolyDraw(*pd);
    else RenderOtherItem(*item);
  }
}

void TpwCustomDocumentEngine::RenderShape(TpwShapeItem& aItem) {
  const TpwPoints& p = aItem.Points;
  if (p.empty()) return;
  const TBrush* brush = aItem.Brush.get();
  // A point the item lacks reads as a default point instead of reaching beyond the list.
  auto at = [&](std::size_t i) { return i < p.size() ? p[i] : TpwPoint{}; };
  switch (aItem.ShapeType) {
    case TpwShapeType::stLine: RenderLine(aItem.Pen, at(0), at(1)); break;
    case TpwShapeType::stRectangle: RenderRectangle(aItem.Pen, brush, at(0), at(1)); break;
    case TpwShapeType::stRoundRect: RenderRoundRect(aItem.Pen, brush, at(0), at(1), at(2)); break;
    case TpwShapeType::stEllipse: RenderEllipse(aItem.Pen, brush, at(0), at(1)); break;
    // Polygon and polyline share one routine; the last argument tells whether the shape is closed.
    case TpwShapeType::stPolygon: RenderPolygon(p, aItem.NoPoints(), brush, aItem.Pen, true); break;
    case TpwShapeType::stPolyLine: RenderPolygon(p, aItem.NoPoints(), brush, aItem.Pen, false); break;
    case TpwShapeType::stArc: RenderArc(aItem.Pen, at(0), at(1), at(2), at(3)); break;
    case TpwShapeType::stChord: RenderChord(aItem.Pen, brush, at(0), at(1), at(2), at(3)); break;
    case TpwShapeType::stPie: RenderPie(aItem.Pen, brush, at(0), at(1), at(2), at(3)); break;
    case TpwShapeType::stPolyBezier: RenderPolyBezier(p, aItem.NoPoints(), aItem.Pen); break;
  }
}

void TpwCustomDocumentEngine::RenderTextItems(TpwItemList& aList) {
  FIsLastElementInTextList = false;
  // A copy, as in RenderItems. The flag below goes by position in this copy, so it is set only
  // when the very last entry is a text item.
  const TpwItemList items = aList;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* text = dynamic_cast<TpwTextItem*>(items[i].get());
    if (!text) continue;
    FIsLastElementInTextList = i + 1 == items.size();
    RenderText(*text);
  }
}

void TpwCustomDocumentEngine::SortTextItems(TpwItemList& aList) {
  // Entries that are not text count as lying at 0, 0.
  auto yOf = [](const TpwItemPtr& p) {
    auto* t = dynamic_cast<TpwTextItem*>(p.get());
    return t ? t->Y : 0.0;
  };
  auto xOf = [](const TpwItemPtr& p) {
    auto* t = dynamic_cast<TpwTextItem*>(p.get());
    return t ? t->X : 0.0;
  };
  // Sorts by height on the page. The stable sort keeps items of equal Y in the order they were
  // drawn, and the loop below then orders them from left to right.
  if (!FNoSorting) std::stable_sort(aList.begin(), aList.end(), [&](auto& a, auto& b) { return yOf(a) < yOf(b); });
  double previous = -FYFactor;
  for (std::size_t i = 0; i < aList.size(); ++i) {
    const double y = yOf(aList[i]);
    if (y == previous && previous + FYFactor > y) {
      std::size_t j = i;
      // Moves an item left past neighbours on its line that start further right. With (X 50, Y 10)
      // followed by (X 20, Y 10), the second has the same Y as the first and 50 > 20, so they
      // change places.
      while (j > 0 && yOf(aList[j - 1]) >= y && xOf(aList[j - 1]) > xOf(aList[j])) {
        std::swap(aList[j - 1], aList[j]);
        --j;
      }
    }
    previous = y;
  }
}

// ---- metafiles

void TpwCustomDocumentEngine::PlayMetafile(const vlx::canvas::TZVDisplayListCanvas& aMetafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  ProcessMetafile(aMetafile.Records(), 0, 0);
}

void TpwCustomDocumentEngine::PlayMetafile(double aX, double aY, const vlx::canvas::TZVDisplayListCanvas& aMetafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  // The position is given in the measurement unit and converted here; ProcessMetafile then adds
  // the corner of the band.
  ProcessMetafile(aMetafile.Records(), ToNativeX(aX), ToNativeY(aY));
}

void TpwCustomDocumentEngine::PlayMetafile(const TpwRect& aDestRect,
                                           const vlx::canvas::TZVDisplayListCanvas& aMetafile) {
  // Needs an open canvas as well as a started document, so it does nothing while the canvas is
  // being closed and played.
  if (!FIsDocumentStarted || !FCanvas) return;
  FNoSorting = false;
  // A display list has no frame of its own to stretch: it is placed at the rectangle's corner, in
  // page coordinates (no band origin).
  const TpwRect r = ScalePwRect(aDestRect, PixelsPerUnit(FMeasurementUnit));
  TpwMetafileProcessor processor(*this);
  processor.FCombineCharsToSentence = true;
  // Placed at whole pixels; the rectangle's width and height are not used.
  processor.Execute(aMetafile.Records(), std::round(r.Left), std::round(r.Top));
}

void TpwCustomDocumentEngine::ProcessMetafile(const std::vector<vlx::canvas::TZVDisplayRecord>& aRecords, double aX,
                                              double aY) {
  TpwMetafileProcessor processor(*this);
  processor.FCombineCharsToSentence = true;
  // Records count from the corner of the current band rectangle: with its left side at 50, an
  // offset of 5 places them from 55.
  processor.Execute(aRecords, aX + FBandRect.Left, aY + FBandRect.Top);
}

// ---- images

int TpwCustomDocumentEngine::AddImage(const TpwGraphic& aGraphic, bool aAsResource) {
  if (!FIsDocumentStarted || !HasCapability(TpwCapabilityKind::ckImage)) return -1;
  // The choice is stored in the preferences, so it also holds for images added later.
  Preferences().SetUseImagesAsResources(aAsResource);
  // Either decoded pixels or encoded bytes are enough; only a graphic with neither is refused.
  if (aGraphic.Image.isNull() && aGraphic.Encoded.isEmpty()) {
    Error<EUnsupportedGraphics>(QStringLiteral("Unknown Graphics format"));
    return -1;
  }
  return AddImageResource(std::make_shared<TpwGraphic>(aGraphic));
}

int TpwCustomDocumentEngine::FindImageResource(const QByteArray& aSaved, MD5Digest& aDigest) {
  // Equal images are looked for only when the output can reuse them and resources are wanted;
  // otherwise each image is stored anew.
  if (!HasCapability(TpwCapabilityKind::ckImageReusable) || !Preferences().UseImagesAsResources()) return -1;
  // The digest goes back to the caller even when nothing is found, so AddImageResource can store
  // it without computing it again.
  FMD5ImageHash.GetHash(aSaved, aDigest);
  for (std::size_t i = 0; i < FImageResourceHashList.size(); ++i)
    if (FImageResourceHashList[i] && TpwMD5::CompareHash(FImageResourceHashList[i]->HashValue, aDigest)) return int(i);
  return -1;
}

int TpwCustomDocumentEngine::AddImageResource(TpwGraphicPtr aGraphic) {
  auto hash = std::make_unique<TpwHashValue>();
  const int found = FindImageResource(aGraphic->SavedBytes(), hash->HashValue);
  if (found < 0) {
    FImageResourceList.push_back(std::move(aGraphic));
    // Keeps both lists aligned, so that one index serves the image and its hash. With three images
    // after the push, the hash list is brought to two entries and then gets the third.
    FImageResourceHashList.resize(FImageResourceList.size() - 1);
    FImageResourceHashList.push_back(std::move(hash));
    return int(FImageResourceList.size()) - 1;
  }
  // The new graphic is dropped and the stored one's index returned. The object number is the index
  // with a zero appended: index 4 gives "40".
  FImageResourceHashList[std::size_t(found)]->Equal = true;
  FImageResourceHashList[std::size_t(found)]->Objectnumber = QString::number(found) + QLatin1Char('0');
  return found;
}

int TpwCustomDocumentEngine::AddStreamResource(TpwGraphicPtr aStream) {
  // Marked before it is stored, because ReleaseStreamResources and FreeImageResources tell the two
  // kinds apart by this flag.
  aStream->IsStream = true;
  return AddImageResource(std::move(aStream));
}

TpwGraphicPtr TpwCustomDocumentEngine::GetImageResource(int aIndex) const {
  // Null for an index out of range and for an image already released.
  return aIndex >= 0 && aIndex < int(FImageResourceList.size()) ? FImageResourceList[std::size_t(aIndex)] : nullptr;
}

void TpwCustomDocumentEngine::FreeImageResources() {
  for (std::size_t i = 0; i < FImageResourceList.size(); ++i)
    if (FImageResourceList[i] && !FImageResourceList[i]->IsStream) {
      // Entries are emptied, not erased, so indexes handed out earlier keep their meaning. The
      // hash goes too, so a later equal image is not matched to an empty entry.
      FImageResourceList[i].reset();
      if (i < FImageResourceHashList.size()) FImageResourceHashList[i].reset();
    }
}

void TpwCustomDocumentEngine::ReleaseStreamResources() {
  for (auto& g : FImageResourceList)
    if (g && g->IsStream) g.reset();
}

// ---- variables

void TpwCustomDocumentEngine::ExpandPageVariables(const QString& aText, QString& aResult) const {
  // Both arguments may be the same string, as in ExpandVariables, since the new text is complete
  // before it is assigned. FPageCount holds the pages made so far.
  aResult = ReplaceAllStr(aText, QStringLiteral("<%Pg#%>"), QString::number(FCurrentPage));
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%PgCnt%>"), QString::number(FPageCount));
}

void TpwCustomDocumentEngine::ExpandVariables(const QString& aText, bool aWithPageVariables, QString& aResult) {
  aResult = aText;
  // With variables switched off the text is returned as it came.
  if (!Preferences().CalculateVariables() || aText.isEmpty()) return;
  if (aWithPageVariables) ExpandPageVariables(aResult, aResult);
  // Taken once, so the date and time in one text belong to the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%ShortDate%>"), locale.toString(now.date(), QLocale::ShortFormat));
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%ShortTime%>"), locale.toString(now.time(), QLocale::ShortFormat));
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%LongDate%>"), locale.toString(now.date(), QLocale::LongFormat));
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%LongTime%>"), locale.toString(now.time(), QLocale::LongFormat));
  // Replacements run one after another, so an author text that contains "<%Title%>" has it filled
  // in two steps later.
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%Author%>"), FDocInfo.Author());
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%Creator%>"), FDocInfo.Creator());
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%Subject%>"), FDocInfo.Subject());
  aResult = ReplaceAllStr(aResult, QStringLiteral("<%Title%>"), FDocInfo.Title());
  // What is left in "<%" and "%>" is offered to the handler by name; without a handler it stays in
  // the text.
  if (!OnCalcVariables) return;
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = aResult.indexOf(QStringLiteral("<%"), from);
    if (open < 0) break;
    const qsizetype close = aResult.indexOf(QStringLiteral("%>"), open + 2);
    if (close < 0) break;
    const QString name = aResult.mid(open + 2, close - open - 2);
    // An opening mark without its own end is passed over: in "<% a <%Foo%>" the first name found
    // is " a <%Foo", so the search restarts at 2 and finds "Foo".
    if (name.isEmpty() || name.contains(QStringLiteral("<%"))) {
      from = open + 2;
      continue;
    }
    // Page variables can still be here when the caller asked to leave them out. They are kept and
    // not offered to the handler.
    if (name.compare(QStringLiteral("Pg#"), Qt::CaseInsensitive) == 0 ||
        name.compare(QStringLiteral("PgCnt"), Qt::CaseInsensitive) == 0) {
      from = close + 2;
      continue;
    }
    // Starts empty, so a name the handler does not fill in disappears from the text.
    QString value;
    OnCalcVariables(*this, name, value);
    // Replaces this and the later places with the same name in one go, leaving the text before it
    // alone.
    aResult = aResult.left(open) +
              ReplaceAllStr(aResult.mid(open), QStringLiteral("<%") + name + QStringLiteral("%>"), value);
    // The search goes on behind the inserted value, so a placeholder inside it is left as it is at
    // this place.
    from = open + value.size();
  }
}

}  // namespace vlx::pdf
