// The RTF import: reader events to items, styles, tables, lists and fields of the document model.
#include "document/formats/rtf/rtfimport.h"

#include <QFileInfo>

#include "document/formats/docoperations.h"
#include "document/formats/rtf/rtfimport_p.h"
#include "document/model/zvborders.h"
#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

namespace {

// Every type without a case of its own, the unspecified one included, becomes decimal numbering.
TZVListType ModelListType(TZVRTFParaListType t) {
  switch (t) {
    case TZVRTFParaListType::rtf_pn_Bullet: return TZVListType::zvlstBullet;
    case TZVRTFParaListType::rtf_pn_LowerLetter: return TZVListType::zvlstLowerAlpha;
    case TZVRTFParaListType::rtf_pn_UpperLetter: return TZVListType::zvlstUpperAlpha;
    case TZVRTFParaListType::rtf_pn_LowerRoman: return TZVListType::zvlstLowerRoman;
    case TZVRTFParaListType::rtf_pn_UpperRoman: return TZVListType::zvlstUpperRoman;
    default: return TZVListType::zvlstDecimal;
  }
}

}  // namespace

// ---- the settings object ----

TZVRTFReaderProperties::TZVRTFReaderProperties(TCustomZVData* aZVData) : FZVData(aZVData) {}
TZVRTFReaderProperties::~TZVRTFReaderProperties() = default;

// Copies conversion settings and default style numbers. The bound document, BasePath and the
// results of the last read stay as they are in this object.
void TZVRTFReaderProperties::Assign(const TZVRTFReaderProperties& s) {
  TextStyleMode = s.TextStyleMode;
  ParaStyleMode = s.ParaStyleMode;
  IgnorePictures = s.IgnorePictures;
  IgnoreNotes = s.IgnoreNotes;
  IgnoreSequences = s.IgnoreSequences;
  IgnoreTables = s.IgnoreTables;
  IgnoreFields = s.IgnoreFields;
  SkipHiddenText = s.SkipHiddenText;
  FParaStyleNo = s.FParaStyleNo;
  FTextStyleNo = s.FTextStyleNo;
  UseHypertextStyles = s.UseHypertextStyles;
  LineBreaksAsParagraphs = s.LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = s.ExtractMetafileBitmaps;
  ConvertHighlight = s.ConvertHighlight;
}

// Zero is accepted, being the first style; a negative number is refused before the field changes.
void TZVRTFReaderProperties::SetTextStyleNo(std::int32_t aValue) {
  if (aValue < 0) throw vlx::rtl::Exception(QStringLiteral("Value must not be negative"));
  FTextStyleNo = aValue;
}

void TZVRTFReaderProperties::SetParaStyleNo(std::int32_t aValue) {
  if (aValue < 0) throw vlx::rtl::Exception(QStringLiteral("Value must not be negative"));
  FParaStyleNo = aValue;
}

// Shared by the file and stream reads, which differ in aRead alone. It resets the results, runs
// the import and turns exceptions into a code, keeping the exception itself in Failure for a
// caller that wants to raise it again.
template <class TRead>
TZVRTFErrorCode TZVRTFReaderProperties::Read(TCustomZVData& aZVData, bool aInsertMode, const TRead& aRead) {
  try {
    // Cleared first so that a read that raises does not leave warnings or a failure of the
    // previous one behind.
    Warnings.Clear();
    Failure = nullptr;
    FZVData = &aZVData;
    EditFlag = false;
    // False just for a plain read into an empty root document. The end of parsing then also takes
    // page size, margins and document texts from the file; in the other cases the existing
    // document keeps its own.
    InsertFlag = !(!aInsertMode && aZVData.ItemCount() == 0 && aZVData.GetFlags().Contains(TZVFlag::zvflRoot));
    // Stays -1 until InsertItem adds the first item to the target document.
    Index = -1;
    // Declared outside the inner block, since the import refers to it and its warnings are
    // collected after the import is gone.
    TZVRTFReader reader;
    {
      // Must come before the import in this block: destruction runs in reverse, so the import is
      // finished when the lock ends.
      TZVMarkerRecountLock recount(aZVData);  // markers counted once, at the end
      TZVRTFImport import(*this, reader);
      import.Prepare();
      ErrorCode = aRead(reader);
      import.Finish();
    }
    Warnings = reader.Warnings();
    TZVDataRootProperties* root = aZVData.RootProperties();
    // Styles may have changed by mapping the file's templates, so the document's owner is told,
    // unless the mode ignores the source's templates.
    if (root && root->UseStyleTemplates &&
        root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates)
      if (TZVDataRootEvents* events = aZVData.RootEvents()) events->ExecuteStyleTemplatesChange();
    return ErrorCode;
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Assertions mark programming errors and are not disguised as an unreadable file.
    throw;
  } catch (...) {
    // The code says that something was raised, Failure says what; ReadRTF uses the two together.
    ErrorCode = TZVRTFErrorCode::rtf_ec_Exception;
    Failure = std::current_exception();
    return ErrorCode;
  }
}

TZVRTFErrorCode TZVRTFReaderProperties::ReadFromFile(const QString& aFileName, TCustomZVData& aZVData,
                                                     bool aInsertMode) {
  return Read(aZVData, aInsertMode, [&](TZVRTFReader& r) { return r.ReadFromFile(aFileName); });
}

TZVRTFErrorCode TZVRTFReaderProperties::ReadFromStream(vlx::rtl::TStream& aStream, TCustomZVData& aZVData,
                                                       bool aInsertMode) {
  return Read(aZVData, aInsertMode, [&](TZVRTFReader& r) { return r.ReadFromStream(aStream); });
}

// The caret version of Read. It has no catch, so exceptions reach the caller directly. aIndex is
// written after the parse; when something is raised it keeps the value it came in with.
TZVRTFErrorCode TZVRTFReaderProperties::InsertFromStreamEd(vlx::rtl::TStream& aStream, TCustomZVData& aZVData,
                                                           int& aIndex) {
  Warnings.Clear();
  Failure = nullptr;
  FZVData = &aZVData;
  EditFlag = true;
  InsertFlag = true;
  // Stored unchecked here; Prepare brings it into the document's range.
  FInsertAt = aIndex;
  Index = -1;
  TZVRTFReader reader;
  {
    TZVMarkerRecountLock recount(aZVData);  // markers counted once, at the end
    TZVRTFImport import(*this, reader);
    import.Prepare();
    ErrorCode = reader.ReadFromStream(aStream);
    import.Finish();
  }
  Warnings = reader.Warnings();
  aIndex = Index;
  TZVDataRootProperties* root = aZVData.RootProperties();
  if (root && root->UseStyleTemplates &&
      root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates)
    if (TZVDataRootEvents* events = aZVData.RootEvents()) events->ExecuteStyleTemplatesChange();
  return ErrorCode;
}

// ---- preparation ----

TZVRTFImport::~TZVRTFImport() = default;

// Copies the settings into the reader and hangs this object's methods on its events, so it has to
// run before the parse. An ignore option leaves the matching handler unset, which is how that kind
// of content is dropped.
void TZVRTFImport::Prepare() {
  ZVData = P.FZVData;
  CurrentZVData = ZVData;
  Style = ZVData->GetZVStyle();
  // An insertion at the caret and a whole read treat the last paragraph mark differently, hence
  // the link to EditFlag.
  R.ProcessFinalPar = P.EditFlag;
  R.SkipHiddenText = P.SkipHiddenText;
  // 96 is the fallback for a document without a style sheet.
  R.PixelsPerInch = Style ? Style->UnitsPixelsPerInch : 96;
  // The cast goes by number, so the two enumerations have to keep the same order.
  R.ConvertHighlight = static_cast<TZVRTFHighlightConvert>(static_cast<int>(P.ConvertHighlight));
  R.BasePath = P.BasePath;
  R.ExtractMetafileBitmaps = P.ExtractMetafileBitmaps;
  R.DefCodePage = ZVData->GetDefaultCodePage();
  // Has to agree with AddText, which makes a tab item under the same condition and expects the tab
  // to arrive as a text of its own.
  R.TabAsSeparateChar = Style && Style->SpacesInTab == 0;
  // With 20 items a caret position of -1 becomes 0 and 500 becomes 20. Without EditFlag the new
  // items go to the end.
  InsertPoint = P.EditFlag ? std::clamp(P.FInsertAt, 0, ZVData->ItemCount()) : ZVData->ItemCount();
  P.NonFirstItemsAdded = 0;
  P.FailedBecauseOfProtect = false;
  P.FullReformat = false;
  // -1 stands for "no such header or footer seen"; HeaderFooter fills these in.
  P.FHeaderYMM = P.FFooterYMM = -1;
  // The file's templates are mapped just when both style modes may add styles: with the
  // closest-style mode there would be no new style to attach a template to.
  if (const TZVDataRootProperties* root = ZVData->RootProperties();
      root && root->UseStyleTemplates && P.TextStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded &&
      P.ParaStyleMode == TZVReaderStyleMode::zvrsAddIfNeeded &&
      root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates) {
    MapsStyleTemplates = true;
    R.OnStyleSheet = [this](TZVRTFReader&) { ReaderStyleSheet(); };
  }
  R.OnNewText = [this](TZVRTFReader&, const QByteArray& t, TZVRTFPosition p) { NewText(t, p); };
  R.OnNewUnicodeText = [this](TZVRTFReader&, const QString& t, TZVRTFPosition p) { NewUnicodeText(t, p); };
  if (!P.IgnorePictures) {
    R.OnNewPicture = [this](TZVRTFReader&, TZVRTFPicture* pic, std::unique_ptr<TZVGraphic>& g, TZVRTFPosition p,
                            const QString& f, bool& inserted) { NewPicture(pic, g, p, f, inserted); };
    R.OnImportPicture = [this](TZVRTFReader&, const QString& aLocation, std::unique_ptr<TZVGraphic>& aGraphic,
                               bool& aInvalid) {
      // Asks the events of the document being filled, which may be a cell, a note or a header.
      // Without events the graphic stays empty and NewPicture decides what to put there.
      if (TZVDataRootEvents* events = CurrentZVData->RootEvents())
        aGraphic = events->ImportPicture(aLocation, 0, 0, aInvalid);
    };
  }
  if (!P.IgnoreTables)
    R.OnTable = [this](TZVRTFReader&, TZVRTFTableEventKind k, bool& processed) { Table(k, processed); };
  if (!P.IgnoreNotes)
    R.OnNote = [this](TZVRTFReader&, TZVRTFNoteEventType aWhat, TZVRTFPosition aPos) { Note(aWhat, aPos); };
  // The break is held back until the next item of the same document. Remembering the document
  // keeps a note or header read in between from taking it.
  R.OnRequiredPageBreak = [this](TZVRTFReader&) {
    PageBreak = true;
    PageBreakZVData = CurrentZVData;
  };
  // Held until the next item, which InsertItem then marks. A second bookmark before that item
  // replaces the first name.
  if (!P.IgnoreBookmarks) R.OnBookmarkStart = [this](TZVRTFReader&, const QString& aName) { BookmarkName = aName; };
  if (!P.IgnoreSequences)
    R.OnNewSeq = [this](TZVRTFReader& r, TZVRTFPosition aPos, const QString& aName, TZVRTFSeqType aType, bool aReset,
                        int aStartFrom) {
      if (P.SkipHiddenText && r.RTFState().CharProps().Hidden) return;
      aPos = Rule(aPos);
      QString name = aName;
      // Notes count under these reserved names, compare MakeEndnote. A field of the file with such
      // a name, in whatever case, gets a leading underscore, so "@Footnote@" becomes "_@Footnote@"
      // and does not join the notes' counter.
      if (name.compare(QLatin1String("@footnote@"), Qt::CaseInsensitive) == 0 ||
          name.compare(QLatin1String("@endnote@"), Qt::CaseInsensitive) == 0)
        name.prepend(u'_');
      // The paragraph style is settled before the text style, because GetTextStyleNo takes it as
      // an argument.
      const int para = GetParaNoForPosition(aPos);
      auto item = std::make_unique<TZVSeqItemInfo>(CurrentZVData, name, static_cast<TZVSeqType>(aType),
                                                   GetTextStyleNo(false, para), aStartFrom, aReset);
      item->ParaNo = para;
      InsertLabelItem(std::move(item), aPos);
    };
  if (!P.IgnoreFields) {
    // Builds the handlers for page number and page count, which differ in the item class alone.
    // The inner lambda copies aCount, so it stays valid after pageField goes out of scope.
    const auto pageField = [this](bool aCount) {
      return [this, aCount](TZVRTFReader& r, TZVRTFPosition aPos, TZVRTFPageNumberType aType) {
        if (P.SkipHiddenText && r.RTFState().CharProps().Hidden) return;
        aPos = Rule(aPos);
        const int para = GetParaNoForPosition(aPos);
        // Another conversion by number: both enumerations of number types must keep the same
        // order.
        const auto type = static_cast<TZVPageNumberType>(aType);
        std::unique_ptr<TCustomZVItemInfo> item;
        if (aCount) item = std::make_unique<TZVPageCountItemInfo>(CurrentZVData, type, GetTextStyleNo(false, para));
        else item = std::make_unique<TZVPageNumberItemInfo>(CurrentZVData, type, GetTextStyleNo(false, para));
        item->ParaNo = para;
        InsertLabelItem(std::move(item), aPos);
      };
    };
    R.OnNewPageNumber = pageField(false);
    R.OnNewPageCount = pageField(true);
  }
  // Left unset without a listener, so that the parse makes no progress calls for nothing.
  if (TZVDataRootEvents* events = ZVData->RootEvents(); events && events->IsOnProgressAssigned())
    R.OnProgress = [events](TZVRTFReader&, TZVRTFProgressStage aStage, int aPercent) {
      events->DoProgress(TZVLongOperation::zvloRTFRead, static_cast<TZVProgressStage>(aStage), aPercent);
    };
  // Headers and footers belong to a whole read; text inserted at the caret must not replace those
  // of the document.
  if (!P.EditFlag) {
    TZVDataRootProperties* root = ZVData->RootProperties();
    if (root && root->HasHeaderOrFooter()) {
      R.OnHeaderFooter = [this](TZVRTFReader&, TZVRTFHeaderFooterType t, bool s, bool& supported) {
        HeaderFooter(t, s, supported);
      };
      for (int k = 0; k < 6; ++k) {
        TCustomZVData* doc = root->GetHeaderFooter(static_cast<TZVFullHeaderFooterType>(k));
        if (!doc) continue;
        // Cleared before the parse, so that a place the file does not mention ends up empty and
        // does not keep old content.
        doc->Clear();
        TZVDataRootProperties* own = doc->RootProperties();
        if (!own) continue;
        // The templates must be the same object, not merely equal. The same demand is made when
        // headers are saved.
        if (root->UseStyleTemplates && doc->GetZVStyle() && Style &&
            &doc->GetZVStyle()->StyleTemplates() != &Style->StyleTemplates())
          throw EZediVeruError(QStringLiteral("Headers/footers must use StyleTemplates of the main document"));
        // The insert mode matters just when templates are used, but the use itself has to agree in
        // both directions.
        if ((root->UseStyleTemplates && own->StyleTemplateInsertMode != root->StyleTemplateInsertMode) ||
            own->UseStyleTemplates != root->UseStyleTemplates)
          throw EZediVeruError(
              QStringLiteral("Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                             "StyleTemplateInsertMode"));
      }
    }
  }
  // Document properties are taken at the end, when the whole file has been seen. An insertion
  // returns at once, so the page layout of the document it goes into does not change.
  R.OnEndParsing = [this](TZVRTFReader&) {
    if (P.EditFlag || P.InsertFlag) return;
    const TZVRTFDocProperties& d = R.DocProps();
    if (P.ReadDocParameters)
      if (TZVDocParameters* params = ZVData->GetAbsoluteRootData()->GetDocParameters(true)) {
        params->PageWidth = params->FromTwips(d.PaperWidthTw);
        params->PageHeight = params->FromTwips(d.PaperHeightTw);
        params->LeftMargin = params->FromTwips(d.LeftMarginTw);
        params->RightMargin = params->FromTwips(d.RightMarginTw);
        params->TopMargin = params->FromTwips(d.TopMarginTw);
        params->BottomMargin = params->FromTwips(d.BottomMarginTw);
        params->ZoomPercent = d.ViewScale;
        params->FacingPages = d.FacingPages;
        // Kinds other than full page and best fit become custom zoom, which relies on ZoomPercent
        // set above.
        params->ZoomMode = d.ZoomKind == TZVRTFZoomKind::rtf_zk_FullPage  ? TZVZoomMode::zvzmFullPage
                           : d.ZoomKind == TZVRTFZoomKind::rtf_zk_BestFit ? TZVZoomMode::zvzmPageWidth
                                                                          : TZVZoomMode::zvzmCustom;
        params->MirrorMargins = d.MirrorMargins;
        params->Author = d.Author;
        params->Title = d.Title;
        params->Comments = d.Comments;
        params->Orientation = d.Landscape ? TZVPrinterOrientation::poLandscape : TZVPrinterOrientation::poPortrait;
        TZVRTFSectionProperties& sect = R.RTFState().SectProps();
        // Zero or less means the file gave no distance, and the parameter keeps its present value.
        // The values come from the section that is current when parsing ends.
        if (sect.FooterYTw > 0) params->FooterY = params->FromTwips(sect.FooterYTw);
        if (sect.HeaderYTw > 0) params->HeaderY = params->FromTwips(sect.HeaderYTw);
        params->TitlePage = sect.HasTitlePage;
      }
    // Tied to reading notes, since the setting concerns footnote numbering.
    if (TZVStyle* sheet = ZVData->GetZVStyle(); sheet && !P.IgnoreNotes)
      sheet->FootnotePageReset = d.FootnotePageRestart;
  };
  // The marker is completed at this event rather than when it is inserted, because the paragraph's
  // indents and numbering may still change up to its end.
  R.OnUpdateMarker = [this](TZVRTFReader&) { ReaderUpdateMarker(); };
}

// Called after the parse, also when the reader answered with an error code. It settles the last
// marker, closes what is still open and points CurrentZVData back out of the notes.
void TZVRTFImport::Finish() {
  try {
    ReaderUpdateMarker();
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    // A marker that cannot be completed is logged and passed over, so that open tables and notes
    // below are still closed.
    rtl::WarnCurrentException(rtl::lcDocument(), "TZVRTFImport.Finish");
  }
  // Tables and notes still open after a failed read keep what they hold.
  while (!Tables.empty()) EndTable(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
  // The first entry is the outermost note, so its PrevZVData is the document outside every open
  // note; the entries above it lead just one step out.
  if (!Notes.empty()) CurrentZVData = Notes.front().PrevZVData;
  Notes.clear();
}

// ---- items ----

int TZVRTFImport::GetParaNoForPosition(TZVRTFPosition aPos) {
  // A new paragraph takes its style from the paragraph properties. Text that continues one must
  // share the number of the item before it, since the items of a paragraph have one style.
  if (aPos == TZVRTFPosition::rtf_ts_NewPara) return GetParaStyleNo();
  if (CurrentZVData == ZVData) {
    // The target document is filled at InsertPoint, so the item before it counts: at 5 that is
    // item 4. At 0 nothing precedes, and style 0 is used. Other documents are appended to, so
    // there the last item counts.
    if (InsertPoint >= 1 && InsertPoint <= ZVData->ItemCount()) return ZVData->GetItem(InsertPoint - 1)->ParaNo;
    return 0;
  }
  const int n = CurrentZVData->ItemCount();
  return n > 0 ? CurrentZVData->GetItem(n - 1)->ParaNo : 0;
}

// Every item of the import passes through here. It settles how the item joins the one before, adds
// a list marker, pending bookmark and page break, and then either appends to a nested document or
// inserts at InsertPoint in the target. Failure to insert raises EAbort, which ends the read.
void TZVRTFImport::InsertItem(QString aText, std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos) {
  // Ownership is handed on below, but the item is still needed afterwards for loading and for
  // noting its position, hence the plain pointer.
  TCustomZVItemInfo* item = aItem.get();
  if (aPos == TZVRTFPosition::rtf_ts_ContinuePara) {
    item->SetSameAsPrev(true);
  } else if (aPos == TZVRTFPosition::rtf_ts_NewLine || !P.AllowNewPara) {
    // When new paragraphs are not allowed, what would begin one becomes a line break within the
    // current paragraph.
    item->SetBR(true);
  } else if (item->StyleNo != zvsListMarker && item->StyleNo != zvsTable && !IgnoreLists) {
    // InsertParaMarker calls InsertItem again for the marker; the test for zvsListMarker stops
    // that from going on. Once a marker is in, this item follows it on the same line.
    if (InsertParaMarker(item->ParaNo)) item->SetSameAsPrev(true);
  }
  // Items other than text keep hidden and protected on themselves, taken from the current
  // character properties. Tables are left out.
  if (auto* nt = dynamic_cast<TZVNonTextItemInfo*>(item); nt && item->StyleNo != zvsTable) {
    nt->Hidden = R.RTFState().CharProps().Hidden;
    nt->DeleteProtect = R.RTFState().CharProps().IsProtected;
  }
  // Taken after the marker was inserted. In a list paragraph the nested call has therefore used up
  // bookmark and page break, and they sit on the marker, the paragraph's first item.
  const QString bookmark = BookmarkName;
  BookmarkName.clear();
  // A break that came in another document stays pending until that document gets an item.
  if (PageBreak && PageBreakZVData == CurrentZVData) {
    item->SetPageBreakBefore(true);
    PageBreak = false;
  }
  TCustomZVData& target = *CurrentZVData;
  // True when the item before the given position takes the full width. Nothing can continue its
  // line, so the new item has to start a paragraph.
  const auto fullWidthLast = [&](int aBefore) {
    return aBefore > 0 && target.GetItem(aBefore - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
  };
  if (&target != ZVData) {
    if (!Tables.empty()) {
      // A cell of the row being read: the row is open again; a page break before its first
      // paragraph is the row's.
      TTableContext& t = *Tables.back();
      // CurrentCol is tested against the row first, since it is -1 outside cells and would be a
      // wild index.
      if (CurrentCol >= 0 && CurrentCol < static_cast<int>(t.LastRow.size()) &&
          &target == t.LastRow[static_cast<std::size_t>(CurrentCol)].get()) {
        if (target.ItemCount() == 0 && CurrentCol == 0 && R.RTFState().ParaProps().PageBreakBefore)
          t.PageBreakBefore = true;
        t.RowFinished = false;
      }
    }
    // The first item of a document has nothing to continue, whatever position the reader reported.
    if (target.ItemCount() == 0 || fullWidthLast(target.ItemCount())) {
      item->SetSameAsPrev(false);
    }
    // Read before the item is added, so it is the index the item will have.
    const int at = target.ItemCount();
    if (!bookmark.isEmpty()) {
      auto* cp = new TZVCPInfo;
      cp->Name = bookmark;
      item->Checkpoint = cp;
    }
    target.AddItemAsIs(aText, std::move(aItem));
    target.DoOnAddSpecialItem(at);
    item->AfterLoading(TZVLoadFormat::zvlfRTF);
    if (item->StyleNo == zvsListMarker) {
      LastMarkerIndex = at;
      LastMarkerData = &target;
    }
    NoteMarkInserted(item, target, at);
    return;
  }
  if (InsertPoint == 0 || fullWidthLast(InsertPoint)) item->SetSameAsPrev(false);
  // The insertion point can have run past the end when items before it were joined or removed, so
  // it is pulled back.
  if (InsertPoint > target.ItemCount()) InsertPoint = target.ItemCount();
  // At the end plain appending is enough. In the middle the document's own insertion is used, as
  // it has to deal with the neighbours and may refuse at protected text.
  if (InsertPoint == target.ItemCount()) {
    if (!bookmark.isEmpty()) {
      auto* cp = new TZVCPInfo;
      cp->Name = bookmark;
      item->Checkpoint = cp;
    }
    target.AddItemAsIs(aText, std::move(aItem));
    target.DoOnAddSpecialItem(InsertPoint);
  } else {
    // Released before the call, so a refusal has to delete the item by hand. After success the
    // document owns it.
    TCustomZVItemInfo* raw = aItem.release();
    bool fullReformat = false;
    int newListNo = -1;
    if (!target.InsertFirstZVFItem(InsertPoint, aText, raw, P.EditFlag, fullReformat, newListNo)) {
      delete raw;
      // Set before raising, so that the caller can tell a protected place from a damaged file.
      P.FailedBecauseOfProtect = true;
      throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
    }
    // Kept across the items: once an insertion asks for a full reformat, later ones do not take
    // that back.
    if (fullReformat) P.FullReformat = true;
    if (!bookmark.isEmpty()) target.SetCheckpointInfo(InsertPoint, QString(), bookmark, false);
  }
  item->AfterLoading(TZVLoadFormat::zvlfRTF);
  // The first item inserted into the target gives the index reported to the caller. In a list
  // paragraph that is the marker, and the text after it is counted as a further item.
  if (FirstTime) {
    FirstTime = false;
    P.Index = InsertPoint;
  } else {
    ++P.NonFirstItemsAdded;
  }
  if (item->StyleNo == zvsListMarker) {
    // Remembered with its document for ReaderUpdateMarker, which finishes the marker when the
    // paragraph ends.
    LastMarkerIndex = InsertPoint;
    LastMarkerData = &target;
  }
  NoteMarkInserted(item, target, InsertPoint);
  // Moves on so that the next item lands after this one.
  ++InsertPoint;
}

// Field text is usually read in a group nested within the field, so the current state is tried
// first and then the saved outer ones. The result points into the reader and is good until its
// states change.
const TZVRTFReaderState* TZVRTFImport::FindFieldState(bool aHyperlink) {
  const auto matches = [&](const TZVRTFReaderState& s) {
    const QString code = s.FieldCode().trimmed();
    return aHyperlink ? TZVRTFReader::IsHyperlinkField(code) : TZVRTFReader::IsMergeField(code);
  };
  if (matches(R.RTFState())) return &R.RTFState();
  for (int i = 0; i < R.SavedStateCount(); ++i) {
    const TZVRTFReaderState& s = R.SavedStateAt(i);
    // States without a field code are passed over before the costlier test of the command.
    if (!s.FieldCode().isEmpty() && matches(s)) return &s;
  }
  return nullptr;
}

bool TZVRTFImport::IsInsideHyperlink() { return FindFieldState(true) != nullptr; }

// False when no enclosing merge field is found or when it has no name, so the caller can leave the
// text as it is.
bool TZVRTFImport::GetMergeFieldName(QString& aFieldName) {
  aFieldName.clear();
  const TZVRTFReaderState* st = FindFieldState(false);
  if (!st) return false;
  const QString code = st->FieldCode().trimmed();
  if (code.isEmpty()) return false;
  aFieldName = TZVRTFReader::GetFieldCommandValue(code);
  return !aFieldName.isEmpty();
}

// Makes a relative target absolute. With "C:/docs/" as the base, "pic.png" becomes
// "C:/docs/pic.png", while "#top", "//server/x" and "D:/x" stay unchanged. The base is put in
// front as it stands, so it must end with its separator.
QString TZVRTFImport::ApplyBasePath(const QString& aTarget) const {
  const QString& t = aTarget;
  if (t.isEmpty() || t.startsWith(u'#')) return t;
  // Two equal slashes at the start name a server, so the target is already complete.
  if (t.size() >= 2 && t.at(0) == t.at(1) && (t.at(0) == u'\\' || t.at(0) == u'/')) return t;
  // A colon alone does not make a target absolute: it must look like a URL or have the colon in
  // second place, as a drive letter does.
  if (t.contains(u':') && (LooksLikeURL(t) || (t.size() >= 2 && t.at(1) == u':'))) return t;
  // One leading slash counts from the root of the base path, not from its folder.
  if (t.startsWith(u'\\') || t.startsWith(u'/')) return ExtractURLRoot(P.BasePath) + t;
  return P.BasePath + t;
}

// Splits the field code into target, hint and remaining switches. It answers false outside a link
// field, and the three strings are then empty. Links to bookmarks in REF and PAGEREF fields become
// "#" and the bookmark's name.
bool TZVRTFImport::GetHyperlinkInfo(QString& aTarget, QString& aHint, QString& aExtras) {
  aTarget.clear();
  aHint.clear();
  aExtras.clear();
  const TZVRTFReaderState* st = FindFieldState(true);
  if (!st) return false;
  QString code = st->FieldCode().trimmed();
  if (code.isEmpty()) return false;
  // One leading backslash is dropped so that the command name can be compared from the first
  // character.
  if (code.startsWith(u'\\')) code.remove(0, 1);
  const QString upper = code.toUpper();
  if (upper.startsWith(u"REF") || upper.startsWith(u"PAGEREF")) {
    aTarget = u'#' + TZVRTFReader::GetFieldCommandValue(code);
    return true;
  }
  if (!upper.startsWith(u"HYPERLINK")) return false;
  int start = 0, len = 0;
  QString target = TZVRTFReader::GetFieldCommandValueEx(code, start, len, false);
  QString extras = code;
  // start counts from 1, QString positions from 0. The target is cut out so that its text cannot
  // be mistaken for switches below.
  if (len > 0) extras.remove(start - 1, len);
  // 9 is the length of "HYPERLINK".
  extras = extras.mid(9).trimmed();
  // Escapes in the target, from the end.
  for (int i = static_cast<int>(target.size()) - 2; i >= 0; --i)
    if (target.at(i) == u'\\' && (target.at(i + 1) == u'\\' || target.at(i + 1) == u'"')) {
      target.remove(i, 1);
      // An extra step back, so that a character already dealt with is not paired again. Four
      // backslashes therefore become two; without the step they would shrink to one.
      --i;
    }
  QString location;
  bool quoted = false;
  for (int i = 0; i < extras.size(); ++i) {
    const QChar c = extras.at(i);
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    // A switch is a backslash, a letter and a space outside quotes. For \l "top" \o "Tip" the loop
    // gives the location "top" and the hint "Tip"; other switches stay in extras without being
    // interpreted.
    if (quoted || c != u'\\' || i + 2 >= extras.size() || extras.at(i + 2) != u' ') continue;
    const QChar sw = extras.at(i + 1);
    if (sw != u'l' && sw != u'o') continue;
    // Skips the backslash, the letter and the space, so j stands on the value.
    int j = i + 3;
    QString value;
    if (j < extras.size() && extras.at(j) == u'"') {
      ++j;
      while (j < extras.size() && extras.at(j) != u'"') {
        // Steps over the escaping backslash, so an escaped quote joins the value and does not end
        // it.
        if (extras.at(j) == u'\\' && j + 1 < extras.size() && (extras.at(j + 1) == u'"' || extras.at(j + 1) == u'\\'))
          ++j;
        value += extras.at(j);
        ++j;
      }
    } else {
      while (j < extras.size() && extras.at(j) != u' ') value += extras.at(j++);
    }
    (sw == u'o' ? aHint : location) = value;
    // j stands on the closing quote or the space after the value, and the loop's own increment
    // passes it. The quote thus does not switch quoted on.
    i = j;
  }
  // The location becomes the fragment: "a.htm" with "top" gives "a.htm#top", and without a target
  // just "#top" remains.
  if (!location.isEmpty() && !location.startsWith(u'#')) location.prepend(u'#');
  target += location;
  if (!CurrentZVData->GetOptions().Contains(TZVOption::zvoPercentEncodedURL)) target = DecodeURLPercent(target, false);
  // Comes last, when the fragment is attached: a link within the document then starts with "#" and
  // ApplyBasePath leaves it alone.
  if (P.BasePathLinks) target = ApplyBasePath(target);
  aTarget = target;
  aExtras = extras;
  return true;
}

// Makes one text item, or a tab item, and passes it to InsertItem. Link and merge field handlers
// may replace style, tag and text before the item takes them.
void TZVRTFImport::AddText(const QString& aText, TZVRTFPosition aPos) {
  const int para = GetParaNoForPosition(aPos);
  int styleNo = GetTextStyleNo(false, para);
  std::unique_ptr<TCustomZVItemInfo> item;
  QString text;
  // A lone tab becomes an item when the sheet has no spaces per tab; otherwise ReplaceTabs below
  // turns tabs into text.
  if (Style->SpacesInTab == 0 && aText == u"\t") {
    auto tab = std::make_unique<TZVTabItemInfo>(CurrentZVData);
    tab->TextStyleNo = styleNo;
    tab->ParaNo = para;
    item = std::move(tab);
  } else {
    auto t = std::make_unique<TZVTextItemInfo>(CurrentZVData);
    t->BeforeLoading(TZVLoadFormat::zvlfRTF);
    text = CurrentZVData->ReplaceTabs(aText);
    QString target, hint, extras, tag;
    if (GetHyperlinkInfo(target, hint, extras)) {
      if (TZVDataRootEvents* events = CurrentZVData->RootEvents()) {
        // The handler works on a copy. A negative answer is ignored, because a text item needs a
        // text style.
        std::int32_t s = styleNo;
        events->ReadHyperlink(*CurrentZVData, target, extras, TZVLoadFormat::zvlfRTF, s, tag, text);
        if (s >= 0) styleNo = s;
      } else {
        // Without events to interpret the link, its target is stored as the tag so that it is not
        // lost.
        tag = target;
      }
      t->Hint = hint;
    }
    // Runs after the link, so in a merge field inside a link its handler sees the link's results
    // and has the last word.
    ReadMergeField(styleNo, tag, text);
    t->StyleNo = styleNo;
    t->ParaNo = para;
    t->Tag = tag;
    item = std::move(t);
  }
  InsertItem(text, std::move(item), aPos);
}

// Does nothing unless the target document's owner listens for merge fields. A negative style
// number from the handler keeps the old one, while tag and text are changed in place.
void TZVRTFImport::ReadMergeField(std::int32_t& aStyleNo, QString& aTag, QString& aText) {
  TZVDataRootEvents* events = ZVData->RootEvents();
  QString name;
  if (!events || !events->IsOnReadMergeFieldAssigned() || !GetMergeFieldName(name)) return;
  std::int32_t styleNo = aStyleNo;
  events->ReadMergeField(*CurrentZVData, name, QString(), TZVLoadFormat::zvlfRTF, styleNo, aTag, aText);
  if (styleNo >= 0) aStyleNo = styleNo;
}

void TZVRTFImport::NewText(const QByteArray& aText, TZVRTFPosition aPos) {
  const TZVRTFReaderState& st = R.RTFState();
  if (P.SkipHiddenText && st.CharProps().Hidden) return;
  // A paragraph made just to carry a page break adds no empty item; the break itself reaches the
  // document through the pending flag or the paragraph properties.
  if (aText.isEmpty() && aPos == TZVRTFPosition::rtf_ts_NewPara && st.ParaProps().PageBreakPara) return;
  // The end of a cell would add an empty paragraph after a full-width item such as a nested table.
  // It is left out, or the cell would gain a blank line at each read.
  if (CurrentZVData != ZVData && R.EndingCell() && aText.isEmpty() && CurrentZVData->ItemCount() > 0 &&
      CurrentZVData->GetItem(CurrentZVData->ItemCount() - 1)->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth))
    return;
  aPos = Rule(aPos);
  // The bytes have no meaning without the code page current at this point in the file, so they are
  // converted at once.
  AddText(AnsiToUnicodeCP(R.GetCurrentCodePage(), aText), aPos);
}

void TZVRTFImport::NewUnicodeText(const QString& aText, TZVRTFPosition aPos) {
  if (P.SkipHiddenText && R.RTFState().CharProps().Hidden) return;
  AddText(aText, Rule(aPos));
}

// The common way in for sequences, page numbers and note marks. A surrounding link may change the
// item's style, tag and hint, and the name set by the handler becomes the item's text.
void TZVRTFImport::InsertLabelItem(std::unique_ptr<TCustomZVItemInfo> aItem, TZVRTFPosition aPos) {
  aItem->BeforeLoading(TZVLoadFormat::zvlfRTF);
  QString name;
  QString target, hint, extras;
  if (GetHyperlinkInfo(target, hint, extras)) {
    aItem->Hint = hint;
    if (TZVDataRootEvents* events = ZVData->RootEvents())
      events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, aItem->StyleNo, aItem->Tag, name);
  }
  InsertItem(name, std::move(aItem), aPos);
}

void TZVRTFImport::NewPicture(TZVRTFPicture* aPicture, std::unique_ptr<TZVGraphic>& aGraphic, TZVRTFPosition aPos,
                              const QString& aFileName, bool& aInserted) {
  // Stays false on each early return, and turns true after InsertItem has come back, so a picture
  // that raised or was skipped is not reported as inserted.
  aInserted = false;
  if (P.SkipHiddenText && R.RTFState().CharProps().Hidden) return;
  aPos = Rule(aPos);
  std::unique_ptr<TCustomZVItemInfo> item;
  QString name, tag;
  QString target, hint, extras;
  const bool link = GetHyperlinkInfo(target, hint, extras);
  TZVDataRootEvents* events = ZVData->RootEvents();
  const TZVGraphic* g = nullptr;
  if (P.OnCustomImageItem) {
    bool freeGraphic = false;
    g = aGraphic.get();
    P.OnCustomImageItem(*CurrentZVData, aGraphic, link, item, freeGraphic, aPicture, aFileName, name);
    if (freeGraphic) aGraphic.reset();
    if (link && item && events)
      events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, item->StyleNo, item->Tag, name);
  } else {
    if (!aGraphic) {
      // Without a usable graphic this kind of picture is skipped and gets no placeholder.
      if (aPicture && aPicture->ShpPict) return;
      // The placeholder is made from a copy of the style sheet's picture, because the item will
      // own its graphic. If that fails an empty bitmap serves, so the item has a graphic in any
      // case.
      const TZVGraphic* invalid = Style->InvalidPicture();
      if (invalid) {
        aGraphic = GlobalGraphicHandler().CreateGraphic(&invalid->GraphicClass());
        if (aGraphic) aGraphic->Assign(*invalid);
      }
      if (!aGraphic) aGraphic = std::make_unique<TZVBitmap>();
    }
    // Starts as an ordinary picture. The link and merge field handlers may choose another item
    // type through this number, and an unknown one gives no item, so the picture is dropped.
    std::int32_t styleNo = zvsPicture;
    if (link && events) events->ReadHyperlink(*ZVData, target, extras, TZVLoadFormat::zvlfRTF, styleNo, tag, name);
    ReadMergeField(styleNo, tag, name);
    item = CreateItemByStyleNo(styleNo, CurrentZVData);
    if (!item) return;
    auto* graphicItem = dynamic_cast<TZVGraphicItemInfo*>(item.get());
    // A handler may have chosen a type that cannot hold a graphic; going on would lose the picture
    // silently.
    if (!graphicItem) throw EZediVeruError(QStringLiteral("Invalid class typecast"));
    // The address is taken before the move; the graphic itself stays where it is and is now owned
    // by the item.
    g = aGraphic.get();
    graphicItem->GraphicHolder().SetGraphic(std::move(aGraphic));
    item->Tag = tag;
  }
  if (!item) return;
  // Done before sizes and borders are set, since those are computed in the sheet's units already
  // and would otherwise be converted a second time.
  item->ConvertToDifferentUnits(*Style, TZVStyleUnits::zvstuPixels, Style->Units, false);
  auto* graphicItem = dynamic_cast<TZVGraphicItemInfo*>(item.get());
  if (graphicItem && !g) g = graphicItem->GraphicHolder().Graphic();
  if (aPicture && graphicItem && g) {
    const bool metafile = GlobalGraphicHandler().GetGraphicType(*g) == TZVGraphicType::zvgtMetafile;
    // A metafile gets an explicit size even at 100 percent.
    const bool scaled = metafile || aPicture->PicScaleX != 100 || aPicture->PicScaleY != 100;
    if (scaled || aPicture->SuggestedWidthTw > 0 || aPicture->SuggestedHeightTw > 0) {
      const TZVStyleLength gw = Style->StandardPixelsToUnits(g->Width());
      const TZVStyleLength gh = Style->StandardPixelsToUnits(g->Height());
      // The size suggested by the file wins; without one the graphic's own size is used.
      const TZVStyleLength w = aPicture->SuggestedWidthTw > 0 ? Style->TwipsToUnits(aPicture->SuggestedWidthTw) : gw;
      const TZVStyleLength h = aPicture->SuggestedHeightTw > 0 ? Style->TwipsToUnits(aPicture->SuggestedHeightTw) : gh;
      // A natural width of 200 with a scale of 50 gives 200 / 100 * 50 = 100. With scale 100 and a
      // suggested width equal to the natural one the field is left alone, so the item keeps its
      // natural size.
      if (scaled || w != gw) graphicItem->ImageWidth = RoundHalfEvenInt(w / 100.0 * aPicture->PicScaleX);
      if (scaled || h != gh) graphicItem->ImageHeight = RoundHalfEvenInt(h / 100.0 * aPicture->PicScaleY);
    }
  }
  const TZVRTFCharProperties& run = R.RTFState().CharProps();
  // RTF describes the frame of a picture as a border of the surrounding characters, so it is taken
  // from the run and stored on the item.
  if (run.BorderWidthTw > 0 && run.BorderType != TZVRTFBorderType::rtf_brdr_None) {
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepBorderWidth, Style->TwipsToUnits(run.BorderWidthTw));
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepBorderColor, static_cast<std::int32_t>(run.BorderColor));
    item->SetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, Style->TwipsToUnits(run.BorderSpacingTw));
  }
  item->ParaNo = GetParaNoForPosition(aPos);
  item->Hint = hint;
  if (ZVData->GetOptions().Contains(TZVOption::zvoAssignImageFileNames) && events) {
    item->SetExtraStrProperty(TZVExtraItemStrProperty::zvespImageFileName, events->GetImageFileName(aFileName));
  }
  item->BeforeLoading(TZVLoadFormat::zvlfRTF);
  InsertItem(name, std::move(item), aPos);
  aInserted = true;
}

// Called at the start and the end of a header or footer group. In between, CurrentZVData points to
// the header's document, so the other handlers fill it without knowing. HFType also selects the
// list map in use.
void TZVRTFImport::HeaderFooter(TZVRTFHeaderFooterType aType, bool aStarting, bool& aSupported) {
  aSupported = false;
  TZVDataRootProperties* root = ZVData->RootProperties();
  if (aStarting) {
    using H = TZVRTFHeaderFooterType;
    using F = TZVFullHeaderFooterType;
    TCustomZVData* doc = nullptr;
    if (root) switch (aType) {
        case H::rtf_hf_Header: doc = root->GetHeaderFooter(F::zvfhftNormalHeader); break;
        case H::rtf_hf_Footer: doc = root->GetHeaderFooter(F::zvfhftNormalFooter); break;
        case H::rtf_hf_HeaderL: doc = root->GetHeaderFooter(F::zvfhftEvenPagesHeader); break;
        case H::rtf_hf_FooterL: doc = root->GetHeaderFooter(F::zvfhftEvenPagesFooter); break;
        case H::rtf_hf_HeaderF: doc = root->GetHeaderFooter(F::zvfhftFirstPageHeader); break;
        case H::rtf_hf_FooterF: doc = root->GetHeaderFooter(F::zvfhftFirstPageFooter); break;
        default: break;
      }
    // Without a document for the place aSupported stays false and the current document does not
    // change.
    if (doc) {
      CurrentZVData = doc;
      // Cleared at each start, so when several sections of a file have a header of the same kind,
      // the last one read remains.
      doc->Clear();
      aSupported = true;
      HFType = aType;
    }
    TZVRTFSectionProperties& sect = R.RTFState().SectProps();
    // Twips to millimetres: 25.4 / 1440 equals 127 / 7200. A distance of 720 twips gives 12.7,
    // stored as 13.
    if (aType == TZVRTFHeaderFooterType::rtf_hf_Header) P.FHeaderYMM = RoundHalfEvenInt(sect.HeaderYTw * 127.0 / 7200);
    if (aType == TZVRTFHeaderFooterType::rtf_hf_Footer) P.FFooterYMM = RoundHalfEvenInt(sect.FooterYTw * 127.0 / 7200);
  } else if (HFType != TZVRTFHeaderFooterType::rtf_hf_MainText) {
    CurrentZVData->MassSimpleConcateAll();
    CurrentZVData = ZVData;
    HFType = TZVRTFHeaderFooterType::rtf_hf_MainText;
  }
  // A header may have its own style sheet, so the sheet used for units and new styles follows the
  // current document.
  Style = CurrentZVData->GetZVStyle();
}

// ---- notes ----

void TZVRTFImport::InsertNoteMark(TZVRTFPosition aPos) {
  const int para = GetParaNoForPosition(aPos);
  // TakeNoteMarkFromText may have left the style of the mark it cut off. It is used for one mark
  // and then reset, so the next note finds its own.
  if (NoteCharTextStyleNo < 0) NoteCharTextStyleNo = GetTextStyleNo(true, para);
  auto mark = std::make_unique<TZVNoteReferenceItemInfo>(CurrentZVData, NoteCharTextStyleNo);
  NoteCharTextStyleNo = -1;
  mark->ParaNo = para;
  InsertLabelItem(std::move(mark), aPos);
}

// Cuts the last character off the text before the note and returns it: "word1" leaves "word" and
// gives "1". It returns an empty string when there is no text to take it from, and the note is
// then numbered automatically.
QString TZVRTFImport::TakeNoteMarkFromText() {
  TCustomZVData& doc = *CurrentZVData;
  const bool target = &doc == ZVData;
  // Before the first insertion the preceding item belongs to the existing document, not to this
  // file, and must not lose a character.
  if (target && FirstTime) return {};
  const int last = target ? InsertPoint - 1 : doc.ItemCount() - 1;
  if (last < 0 || last >= doc.ItemCount()) return {};
  TCustomZVItemInfo* item = doc.GetItem(last);
  // Negative style numbers are not text items, and an empty text has no last character.
  if (item->StyleNo < 0 || item->ItemText.isEmpty()) return {};
  const QString mark = item->ItemText.right(1);
  item->ItemText.chop(1);
  NoteCharTextStyleNo = item->StyleNo;
  if (item->ItemText.isEmpty()) {
    // The mark takes the place of the text it emptied.
    auto ref = std::make_unique<TZVNoteReferenceItemInfo>(&doc, NoteCharTextStyleNo);
    NoteCharTextStyleNo = -1;
    ref->ParaNo = item->ParaNo;
    // The options of the old item carry its place in the line, so the reference joins its
    // neighbours as the text did.
    ref->ItemOptions = item->ItemOptions;
    ref->Hidden = R.RTFState().CharProps().Hidden;
    ReplaceItem(doc, last, std::move(ref));
    // Tells StartNote that a mark already exists and that none has to be inserted.
    LastNoteRefIndex = last;
    LastNoteRefData = &doc;
  }
  return mark;
}

// Replaces one item at the same index and returns the new one, which the document owns. Pointers
// to the old item are invalid afterwards; the callers store the returned one. A refused insertion
// raises EAbort after the old item is gone.
TCustomZVItemInfo* TZVRTFImport::ReplaceItem(TCustomZVData& aData, int aAt, std::unique_ptr<TCustomZVItemInfo> aItem) {
  QString cpName, cpTag;
  bool cpRaise = false;
  const TZVCPInfo* cp = aData.GetItem(aAt)->Checkpoint;
  const bool hasCp = cp != nullptr;
  // The checkpoint is copied by value because deleting the item takes it along; it is put back on
  // the new item below.
  if (hasCp) {
    cpName = cp->Name;
    cpTag = cp->Tag;
    cpRaise = cp->RaiseEvent;
  }
  aData.DeleteItems(aAt, 1);
  aItem->BeforeLoading(TZVLoadFormat::zvlfRTF);
  TCustomZVItemInfo* raw = aItem.release();
  QString text;
  bool fullReformat = false;
  int listNo = -1;
  // A separate variable goes to the insertion, so aAt is sure to name the right item for the
  // checkpoint.
  int at = aAt;
  if (!aData.InsertFirstZVFItem(at, text, raw, false, fullReformat, listNo)) {
    delete raw;
    throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
  }
  if (hasCp) aData.SetCheckpointInfo(aAt, cpTag, cpName, cpRaise);
  return raw;
}

// The remembered index is checked against the item itself, since insertions may have shifted it. A
// search is needed just when they have.
int TZVRTFImport::NoteIndex(const TNoteContext& aNote) {
  const TCustomZVData& d = *aNote.PrevZVData;
  if (aNote.NoteIndex >= 0 && aNote.NoteIndex < d.ItemCount() && d.GetItem(aNote.NoteIndex) == aNote.Note)
    return aNote.NoteIndex;
  return d.GetItemNo(aNote.Note);
}

// Turns a mark into a footnote and directs further reading into its document. The state outside is
// pushed onto Notes and comes back in EndNote.
void TZVRTFImport::StartNote(TZVRTFPosition aPos) {
  // The mark just inserted into this document becomes the note; without one the note gets a
  // literal mark (the last character of the text before it) or an automatic one.
  if (LastNoteRefData != CurrentZVData) LastNoteRefIndex = -1;
  QString literal;
  // First a character of the text is tried as the mark. If it emptied its item, that item already
  // became the reference; otherwise one is inserted here.
  if (LastNoteRefIndex < 0) {
    literal = TakeNoteMarkFromText();
    if (LastNoteRefIndex < 0) InsertNoteMark(aPos);
  }
  TCustomZVData& doc = *CurrentZVData;
  const int at = LastNoteRefIndex;
  // Both steps above have to leave a valid index; the range is tested before GetItem uses it.
  auto* mark = at >= 0 && at < doc.ItemCount() ? dynamic_cast<TZVNoteReferenceItemInfo*>(doc.GetItem(at)) : nullptr;
  if (!mark) throw EZediVeruError(QStringLiteral("Invalid class typecast"));
  auto footnote = std::make_unique<TZVFootnoteItemInfo>(&doc, 0, 1, false);
  // Assign takes over style and paragraph from the mark, so it comes before the format string and
  // tag, which are set for the note alone.
  footnote->Assign(*mark);
  // A literal mark becomes the format string and so replaces the number that would be shown.
  if (!literal.isEmpty()) footnote->FormatString = literal;
  footnote->Tag = mark->Tag;
  auto* note = static_cast<TCustomZVNoteItemInfo*>(ReplaceItem(doc, at, std::move(footnote)));
  Notes.push_back({&doc, note, at, RTFParaStyleTemplate, ParaStyleTemplate, CurrentRow, CurrentCol, LastMarkerIndex,
                   LastMarkerData, Tables.size()});
  // Reset after being saved above: inside the note neither the outer paragraph's marker nor the
  // outer table cell may be touched.
  LastMarkerIndex = CurrentRow = CurrentCol = -1;
  LastNoteRefIndex = -1;
  CurrentZVData = &note->Document();
}

// The sign that a note is an endnote comes inside the note, when a footnote has been started
// already. The footnote is therefore replaced by an endnote in its place.
void TZVRTFImport::MakeEndnote() {
  if (Notes.empty()) return;
  TNoteContext& n = Notes.back();
  // Ignored when reading is not directly in the note's document, or when the note was converted
  // before.
  if (CurrentZVData != &n.Note->Document() || !dynamic_cast<TZVFootnoteItemInfo*>(n.Note)) return;
  const int at = NoteIndex(n);
  if (at < 0) return;
  auto endnote = std::make_unique<TZVEndnoteItemInfo>(n.PrevZVData, 0, 1, false);
  // The content read so far, then the footnote's own properties.
  endnote->Document().AppendFrom(n.Note->Document());
  // The base class's Assign is named on purpose: it copies the item's properties, while the
  // content was moved over by AppendFrom. It brings the footnote's sequence name along, so SeqName
  // has to be set after it.
  endnote->TZVSeqItemInfo::Assign(*n.Note);
  endnote->Tag = n.Note->Tag;
  endnote->SeqName = QStringLiteral("@endnote@");
  // The old note is destroyed by the replacement, so the context and CurrentZVData must both be
  // pointed at the new one.
  n.Note = static_cast<TCustomZVNoteItemInfo*>(ReplaceItem(*n.PrevZVData, at, std::move(endnote)));
  n.NoteIndex = at;
  CurrentZVData = &n.Note->Document();
  LastNoteRefIndex = -1;
}

void TZVRTFImport::EndNote() {
  if (Notes.empty()) return;
  // Tables the note leaves open end with it.
  while (Tables.size() > Notes.back().TableCount) EndTable(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
  // Copied before the pop, because the reference into the vector would no longer be valid.
  const TNoteContext n = Notes.back();
  Notes.pop_back();
  // Joins neighbouring text pieces of the note now that no more will be added to it.
  n.Note->Document().MassSimpleConcateAll();
  CurrentZVData = n.PrevZVData;
  RTFParaStyleTemplate = n.RTFParaStyleTemplate;
  ParaStyleTemplate = n.ParaStyleTemplate;
  CurrentRow = n.ParentRow;
  CurrentCol = n.ParentCol;
  // The paragraph around the note gets its pending marker back, so its own end can still complete
  // it.
  LastMarkerIndex = n.LastMarkerIndex;
  LastMarkerData = n.LastMarkerData;
  LastNoteRefIndex = -1;
  // Looked up again, because the document may have changed while the note was read; with the note
  // gone the call is left out.
  if (const int at = NoteIndex(n); at >= 0) CurrentZVData->AfterReadNote(at);
}

void TZVRTFImport::Note(TZVRTFNoteEventType aWhat, TZVRTFPosition aPos) {
  aPos = Rule(aPos);
  switch (aWhat) {
    case TZVRTFNoteEventType::rtf_ne_Character: InsertNoteMark(aPos); break;
    case TZVRTFNoteEventType::rtf_ne_Start: StartNote(aPos); break;
    case TZVRTFNoteEventType::rtf_ne_EndNote: MakeEndnote(); break;
    case TZVRTFNoteEventType::rtf_ne_End: EndNote(); break;
  }
}

// ---- lists ----

namespace {

// Packs the four flags into one number; bold with underline gives 1 + 4 = 5. MarkerFontMatches
// compares this number directly, so the bit values must equal those of TZVMarkerFont.
int MarkerFontStyleBits(const TZVRTFFontStyles& s) {
  return (s.Bold ? 1 : 0) | (s.Italic ? 2 : 0) | (s.Underline ? 4 : 0) | (s.StrikeOut ? 8 : 0);
}

TZVMarkerAlignment ModelMarkerAlignment(TZVRTFAlignment a) {
  switch (a) {
    case TZVRTFAlignment::rtf_al_Right: return TZVMarkerAlignment::zvmaRight;
    case TZVRTFAlignment::rtf_al_Center: return TZVMarkerAlignment::zvmaCenter;
    default: return TZVMarkerAlignment::zvmaLeft;
  }
}

// Other list types do not use the format string, so a difference in it must not prevent a match.
// The range test relies on the order of the enumeration.
bool ComparesListFormat(TZVListType t) {
  return t == TZVListType::zvlstBullet || (t >= TZVListType::zvlstDecimal && t <= TZVListType::zvlstUpperRoman);
}

// The level text without its length: placeholders of levels 0 to 9 as "%s" (level 0) or "%N:s" in
// aFormat, always "%N:s" in aFormat2.
void ListLevelFormats97(const TZVRTFListLevel97& aLevel, QString& aFormat, QString& aFormat2) {
  aFormat.clear();
  aFormat2.clear();
  // The first character is the length of the level text and is dropped. The rest, codes 0, ".", 1,
  // gives "%s.%1:s" in aFormat and "%0:s.%1:s" in aFormat2.
  const QString text = aLevel.Text.mid(1);
  for (QChar c : text) {
    const char16_t code = c.unicode();
    // Codes above 9 are ordinary characters; 0 to 9 stand for the number of that level.
    if (code > 9) {
      aFormat += c;
      aFormat2 += c;
      continue;
    }
    const QString numbered = QStringLiteral("%") + QString::number(code) + QStringLiteral(":s");
    aFormat += code == 0 ? QStringLiteral("%s") : numbered;
    aFormat2 += numbered;
  }
}

}  // namespace

// The index alone is not enough, since it could point into another document's items while a note
// or header is being read.
bool TZVRTFImport::MarkerPending() const { return LastMarkerIndex >= 0 && LastMarkerData == CurrentZVData; }

// The main text and each header kind have a map of their own, because a header's document may use
// another style sheet with other list numbers. An empty optional means the lists have not been
// converted for it yet.
std::optional<std::vector<int>>& TZVRTFImport::ListTableMap97() {
  return ListTableMaps97[std::min<std::size_t>(static_cast<std::size_t>(HFType), ListTableMaps97.size() - 1)];
}

const TZVRTFFont* TZVRTFImport::MarkerFontEntry(int aFontIndex) const {
  const TZVRTFFontList& fonts = R.FontTable();
  if (fonts.Count() == 0) return nullptr;
  // A font number missing from the table falls back to the first font.
  return &fonts.Get(fonts.Valid(aFontIndex) ? aFontIndex : 0);
}

QString TZVRTFImport::MarkerFontName(int aFontIndex) const {
  const TZVRTFFont* font = MarkerFontEntry(aFontIndex);
  return font ? font->Name : TZVMarkerFont().Name;
}

bool TZVRTFImport::MarkerFontMatches(const TZVListLevel& aLevel, const TZVRTFCustomMarkerProperties& aProps) const {
  const TZVMarkerFont defaults;
  // A level without a font object is compared as if it had the default font.
  const TZVMarkerFont& f = aLevel.FontObject() ? *aLevel.FontObject() : defaults;
  return f.Style == MarkerFontStyleBits(aProps.FontStyle) && f.Color == static_cast<quint32>(aProps.Color) &&
         f.Size == aProps.FontSize && f.Name.compare(MarkerFontName(aProps.FontIndex), Qt::CaseInsensitive) == 0;
}

void TZVRTFImport::SetMarkerFont(TZVListLevel& aLevel, const TZVRTFCustomMarkerProperties& aProps) {
  TZVMarkerFont& f = aLevel.Font();
  if (const TZVRTFFont* font = MarkerFontEntry(aProps.FontIndex)) {
    f.Name = font->Name;
    f.Charset = font->Charset;
  }
  f.Style = MarkerFontStyleBits(aProps.FontStyle);
  f.Color = static_cast<quint32>(aProps.Color);
  f.Size = aProps.FontSize;
}

// Has to test what FillListLevel97 sets: a property filled there but not compared here would let
// different lists be taken for equal.
bool TZVRTFImport::ListLevelMatches97(const TZVListLevel& aLevel, const TZVRTFListLevel97& aLevel97) const {
  QString format, format2;
  ListLevelFormats97(aLevel97, format, format2);
  const TZVListType type = ModelListType(aLevel97.ListType);
  const TZVStyleLength left = Style->TwipsToUnits(aLevel97.LeftIndentTw);
  // -1000 marks a missing tab position. Otherwise FirstIndent is the distance from the left indent
  // to the tab: a tab at 1080 and a left indent of 720 twips give 360.
  const TZVStyleLength first = aLevel97.TabPosTw == -1000 ? 0 : Style->TwipsToUnits(aLevel97.TabPosTw) - left;
  // Either spelling of the format is accepted, since "%s" and "%0:s" both name the first level.
  return aLevel.ListType == type && aLevel.StartFrom == aLevel97.Start &&
         aLevel.MarkerAlignment == ModelMarkerAlignment(aLevel97.Alignment) && aLevel.LeftIndent == left &&
         Style->TwipsToUnits(aLevel97.FirstIndentTw) + left == aLevel.MarkerIndent &&
         ((aLevel.Options & zvloLevelReset) == 0) == aLevel97.NoRestart &&
         ((aLevel.Options & zvloLegalStyleNumbering) != 0) == aLevel97.Legal && MarkerFontMatches(aLevel, aLevel97) &&
         aLevel.FirstIndent == first &&
         (!ComparesListFormat(type) || aLevel.FormatString == format || aLevel.FormatString == format2);
}

bool TZVRTFImport::ListMatches97(const TZVListInfo& aStyle, TZVRTFList97& aList) const {
  // A style with fewer levels cannot serve the list; further levels in the style do not matter.
  if (aStyle.LevelCount() < aList.Count()) return false;
  for (int l = 0; l < aList.Count(); ++l)
    if (!ListLevelMatches97(aStyle.Level(l), *aList.Get(l))) return false;
  return true;
}

void TZVRTFImport::FillListLevel97(TZVListLevel& aLevel, const TZVRTFListLevel97& aLevel97) {
  QString format, format2;
  ListLevelFormats97(aLevel97, format, format2);
  aLevel.ListType = ModelListType(aLevel97.ListType);
  aLevel.FormatString = format;
  aLevel.MarkerAlignment = ModelMarkerAlignment(aLevel97.Alignment);
  SetMarkerFont(aLevel, aLevel97);
  aLevel.LeftIndent = Style->TwipsToUnits(aLevel97.LeftIndentTw);
  // FirstIndentTw counts from the left indent and is negative for a hanging marker: 720 and -360
  // twips put the marker at 360.
  aLevel.MarkerIndent = Style->TwipsToUnits(aLevel97.FirstIndentTw) + aLevel.LeftIndent;
  aLevel.FirstIndent = aLevel97.TabPosTw == -1000 ? 0 : Style->TwipsToUnits(aLevel97.TabPosTw) - aLevel.LeftIndent;
  aLevel.StartFrom = aLevel97.Start;
  // Options are switched one by one, so the others of a new level keep their defaults.
  if (aLevel97.NoRestart) aLevel.Options &= static_cast<quint8>(~zvloLevelReset);
  if (aLevel97.Legal) aLevel.Options |= zvloLegalStyleNumbering;
}

// Starts at the first level the style lacks and leaves the present ones as they are.
void TZVRTFImport::AddMissingListLevels(TZVListInfo& aStyle, TZVRTFList97& aList) {
  for (int l = aStyle.LevelCount(); l < aList.Count(); ++l) FillListLevel97(aStyle.AddLevel(), *aList.Get(l));
}

// Gives each list of the file's table a list style, once for the current map. Later calls return
// at once, so it may be called for every list paragraph.
void TZVRTFImport::CreateListStyles97() {
  std::optional<std::vector<int>>& map = ListTableMap97();
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded || map) return;
  // Done once for the whole file, not once per map, since it changes the reader's tables.
  if (!ListsFromOverrides) {
    R.CreateListsFromOverrides();
    ListsFromOverrides = true;
  }
  TZVListInfos& styles = Style->ListStyles();
  // The border between styles that were there and those added here. ReaderUpdateMarker changes the
  // levels of the added ones alone.
  ListStylesCountBefore = styles.Count();
  map.emplace();
  // Styles made by this conversion are used; of the earlier ones each is taken once.
  std::vector<bool> used(static_cast<std::size_t>(ListStylesCountBefore), false);
  int firstUnused = 0;
  for (int i = 0; i < R.ListTable().Count(); ++i) {
    TZVRTFList97& list = R.ListTable().Get(i);
    while (firstUnused < ListStylesCountBefore && used[static_cast<std::size_t>(firstUnused)]) ++firstUnused;
    int found = -1;
    // Two equal lists in the file must not share a style, or they would count on together. With 3
    // styles present and both lists equal to style 1, the first takes 1 and the second gets a new
    // style 3, so the map holds 1 and 3.
    for (int s = firstUnused; s < ListStylesCountBefore && found < 0; ++s)
      if (!used[static_cast<std::size_t>(s)] && ListMatches97(styles.ListAt(s), list)) found = s;
    if (found >= 0) {
      used[static_cast<std::size_t>(found)] = true;
    } else {
      TZVListInfo& info = styles.Add();
      info.SetStandard(false);
      info.ClearLevels();
      for (int l = 0; l < list.Count(); ++l) FillListLevel97(info.AddLevel(), *list.Get(l));
      found = styles.Count() - 1;
    }
    // One entry per list in table order, so that a list index of the file serves directly as an
    // index into the map.
    map->push_back(found);
  }
}

// Follows the paragraph's override to its list and on to the list style. Each step is checked,
// because the numbers come from the file; null means that there is no usable level, and aListNo is
// then -1.
TZVRTFListLevel97* TZVRTFImport::ParagraphLevel97(const TZVRTFParaProperties& aProps, int& aListNo) {
  aListNo = -1;
  const std::optional<std::vector<int>>& map = ListTableMap97();
  if (!map || !R.ListOverrideTable().Valid(aProps.ListOverrideIndex)) return nullptr;
  const int listIndex = R.ListOverrideTable().Get(aProps.ListOverrideIndex).ListIndex;
  if (!R.ListTable().Valid(listIndex) || listIndex >= static_cast<int>(map->size())) return nullptr;
  const int listNo = (*map)[static_cast<std::size_t>(listIndex)];
  if (listNo < 0 || listNo >= Style->ListStyles().Count()) return nullptr;
  TZVRTFListLevel97* level = R.ListTable().Get(listIndex).Get(aProps.ListLevel);
  if (level) aListNo = listNo;
  return level;
}

// Inserts a marker for a paragraph with a list override. The list must have been converted by
// CreateListStyles97 before, or no level is found.
bool TZVRTFImport::InsertListMarker97(int aParaNo) {
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded) return false;
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  int listNo = -1;
  // A level outside the list (9 or more, negative) or an override without a list: no marker.
  if (!ParagraphLevel97(p, listNo)) return false;
  const int level = p.ListLevel;
  TZVRTFListOverride97& over = R.ListOverrideTable().Get(p.ListOverrideIndex);
  int start = 1;
  bool reset = false;
  // Taken once per override level: the first paragraph restarts the count, and those after it go
  // on counting.
  if (level < over.Count() && !over.Get(level).Used) {
    // An override's start value applies once.
    TZVRTFListOverrideLevel97& o = over.Get(level);
    start = o.Start;
    reset = o.UseStart;
    o.Used = true;
  }
  const TZVListInfo& style = Style->ListStyles().ListAt(listNo);
  // The level may be missing from a style, as AddMissingListLevels runs later, so its indent is
  // read behind a test.
  LastMarkerFirstIndent = level < style.LevelCount() ? style.Level(level).FirstIndent : 0;
  auto marker = std::make_unique<TZVMarkerItemInfo>(CurrentZVData, listNo, level, start, reset);
  marker->ParaNo = aParaNo;
  marker->BeforeLoading(TZVLoadFormat::zvlfRTF);
  InsertItem(QString(), std::move(marker), TZVRTFPosition::rtf_ts_NewPara);
  // Tells ReaderUpdateMarker which of the two ways of completing the marker applies.
  IsLastMarkerWord97 = true;
  return true;
}

// Decides whether a new paragraph begins with a marker and of which kind. True means that one was
// inserted and the caller's item must follow it on the same line.
bool TZVRTFImport::InsertParaMarker(int aParaNo) {
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded) return false;
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  // A paragraph without old-style numbering ends the run, so the next numbered one looks for its
  // list afresh and starts again.
  if (!p.HasMarker()) LevelToListNo.clear();
  if (p.ListOverrideIndex >= 0) {
    CreateListStyles97();
    return InsertListMarker97(aParaNo);
  }
  const int level = p.HasMarker() ? p.MarkerProps->Level : 0;
  // Old-style levels run from 1 to 11 and are stored at 0 to 10; 0 stands for no marker.
  if (level <= 0 || level > 11) return false;
  if (LevelToListNo.empty()) LevelToListNo.assign(11, -1);
  // The first marker of a level in this run restarts its numbering; later ones continue it.
  const bool reset = LevelToListNo[static_cast<std::size_t>(level - 1)] < 0;
  // The list is chosen when the paragraph's marker is complete.
  auto marker = std::make_unique<TZVMarkerItemInfo>(CurrentZVData, -1, -1, p.MarkerProps->Start, reset);
  LastMarkerFirstIndent = Style->TwipsToUnits(p.FirstIndentTw);
  marker->ParaNo = aParaNo;
  marker->BeforeLoading(TZVLoadFormat::zvlfRTF);
  InsertItem(QString(), std::move(marker), TZVRTFPosition::rtf_ts_NewPara);
  IsLastMarkerWord97 = false;
  return true;
}

// Finds or creates a one-level list style that fits an old-style marker, and remembers it for the
// level. -1 means that the marker cannot be given a list.
int TZVRTFImport::GetOldStyleListNo(const TZVRTFMarkerProperties* aMarker) {
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded || !aMarker ||
      aMarker->FontIndex >= R.FontTable().Count() || aMarker->Level <= 0 || aMarker->Level > 11)
    return -1;
  const TZVRTFMarkerProperties& m = *aMarker;
  TZVListInfos& styles = Style->ListStyles();
  if (LevelToListNo.empty()) LevelToListNo.assign(11, -1);
  // A reference, so both assignments in the return statements below also store the answer for the
  // next paragraph.
  int& known = LevelToListNo[static_cast<std::size_t>(m.Level - 1)];
  // Levels 1 to 10 keep their list within a run, so numbering goes on even if a later paragraph
  // has other indents. Level 11 is looked up anew each time.
  if (m.Level <= 10 && known >= 0 && known < styles.Count()) return known;
  TZVListType type;
  QString format, format2;
  // In a bullet the text before is the whole marker, so no number placeholder is added.
  if (m.Level == 11 || (m.Level == 10 && m.ListType == TZVRTFParaListType::rtf_pn_Default)) {
    type = TZVListType::zvlstBullet;
    format = format2 = m.TextBefore;
  } else {
    type = ModelListType(m.ListType);
    // With "(" before and ")" after this gives "(%s)"; format2 is the other spelling of it,
    // "(%0:s)".
    format = m.TextBefore + QStringLiteral("%s") + m.TextAfter;
    format2 = m.TextBefore + QStringLiteral("%0:s") + m.TextAfter;
  }
  const TZVMarkerAlignment alignment =
      m.Level == 11 ? TZVMarkerAlignment::zvmaLeft : ModelMarkerAlignment(m.Alignment);
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  const TZVStyleLength l = Style->TwipsToUnits(p.LeftIndentTw), f = Style->TwipsToUnits(p.FirstIndentTw);
  const TZVStyleLength i = Style->TwipsToUnits(m.IndentTw), s = Style->TwipsToUnits(m.SpaceTw);
  // Distance from the left indent to the text. A hanging marker with a first indent of -360,
  // marker indent 360 and space 0 gives max(0, 0) = 0, so the text starts at the left indent.
  // Without hanging the result is kept from going below 0.
  const TZVStyleLength first = m.Hanging ? std::max(f + i, s) : std::max<TZVStyleLength>(0, std::max(i, s) + f);
  const auto indentsMatch = [&](const TZVListLevel& v) {
    if (v.LeftIndent != l || v.FirstIndent != first) return false;
    // The marker's reference point depends on its alignment: its start, its end at the text, or
    // the middle. With left indent 720, first indent -360 and text at 720, the three are 360, 720
    // and 540.
    switch (alignment) {
      case TZVMarkerAlignment::zvmaRight: return v.FirstIndent + v.LeftIndent == v.MarkerIndent;
      case TZVMarkerAlignment::zvmaCenter: return (l + f + v.FirstIndent + v.LeftIndent) / 2 == v.MarkerIndent;
      default: return l + f == v.MarkerIndent;
    }
  };
  // Just the first level is compared, because a marker of this kind is always placed on level 0.
  for (int n = 0; n < styles.Count(); ++n) {
    const TZVListInfo& style = styles.ListAt(n);
    if (style.LevelCount() == 0) continue;
    const TZVListLevel& v = style.Level(0);
    if (v.ListType == type && v.MarkerAlignment == alignment && indentsMatch(v) && MarkerFontMatches(v, m) &&
        (v.FormatString == format || v.FormatString == format2))
      return known = n;
  }
  TZVListInfo& info = styles.Add();
  info.SetStandard(false);
  info.ClearLevels();
  TZVListLevel& v = info.AddLevel();
  v.ListType = type;
  v.LeftIndent = l;
  v.MarkerIndent = l + f;
  v.FirstIndent = first;
  v.MarkerAlignment = alignment;
  // Right and centred markers get the same positions that indentsMatch expects; otherwise the next
  // such paragraph would not find this style and would add another.
  if (alignment == TZVMarkerAlignment::zvmaRight) v.MarkerIndent = v.FirstIndent + v.LeftIndent;
  else if (alignment == TZVMarkerAlignment::zvmaCenter)
    v.MarkerIndent = (v.FirstIndent + v.LeftIndent + v.MarkerIndent) / 2;
  SetMarkerFont(v, m);
  v.FormatString = format;
  return known = styles.Count() - 1;
}

// Puts the completed paragraph style on the marker's item and those after it, up to the next
// paragraph. Items after a line break still belong to the paragraph, so BR does not end the walk.
void TZVRTFImport::ApplyParaNoToParagraph(TCustomZVData& aData, int aItemNo) {
  const int paraNo = GetParaStyleNo();
  if (aData.GetItem(aItemNo)->ParaNo == paraNo) return;
  for (int i = aItemNo; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (i > aItemNo && !item->SameAsPrev() && !item->BR()) break;
    item->ParaNo = paraNo;
  }
}

// Completes the last marker now that the paragraph's properties are final. Newer lists take
// indents and font from their first paragraph, old-style markers get their list here. Then the
// paragraph style is applied once more and the marker is no longer pending.
void TZVRTFImport::ReaderUpdateMarker() {
  // A note or header read in the middle of the paragraph leaves the paragraph's marker pending.
  if (P.ParaStyleMode != TZVReaderStyleMode::zvrsAddIfNeeded || !MarkerPending()) return;
  TCustomZVData& data = *CurrentZVData;
  // The item may have gone since it was noted; there is nothing to complete then.
  if (LastMarkerIndex >= data.ItemCount()) {
    LastMarkerIndex = -1;
    return;
  }
  auto* marker = dynamic_cast<TZVMarkerItemInfo*>(data.GetItem(LastMarkerIndex));
  if (!marker) throw vlx::rtl::Exception(QStringLiteral("Invalid class typecast"));
  TZVRTFParaProperties& p = R.RTFState().ParaProps();
  if (IsLastMarkerWord97) {
    int listNo = -1;
    TZVRTFListLevel97* level97 = p.ListOverrideIndex >= 0 ? ParagraphLevel97(p, listNo) : nullptr;
    if (level97) {
      // Comes before the indents are read, which are taken from the finished properties below.
      p.Finalize();
      TZVListInfo& style = Style->ListStyles().ListAt(listNo);
      TZVRTFList97& list =
          R.ListTable().Get(R.ListOverrideTable().Get(p.ListOverrideIndex).ListIndex);
      const int level = p.ListLevel;
      // Styles that were in the document before the import are left as they are, since other
      // paragraphs may use them.
      const bool ours = listNo >= ListStylesCountBefore;
      // The first paragraph of a level decides its indents; the flag keeps later paragraphs from
      // changing them again.
      if (!level97->IndentsUpdated) {
        AddMissingListLevels(style, list);
        if (ours && level < style.LevelCount()) {
          // The level takes the indents of the paragraph it starts.
          TZVListLevel& v = style.Level(level);
          const TZVStyleLength oldLeft = v.LeftIndent, oldFirst = v.FirstIndent, oldMarker = v.MarkerIndent;
          // In right-to-left paragraphs the marker stands on the right, so the right indent is the
          // starting side.
          const int start = p.BiDiMode == TZVRTFBiDiMode::rtf_bidi_RTL ? p.RightIndentTw : p.LeftIndentTw;
          v.MarkerIndent = Style->TwipsToUnits(start + p.FirstIndentTw);
          v.LeftIndent = Style->TwipsToUnits(start);
          // A hanging first line without a tab puts its text at the paragraph indent.
          if (p.FirstIndentTw < 0 && p.MarkerTabTw == -1000) p.MarkerTabTw = start;
          // Without a tab the old distance between marker and text is kept. Old left 720, first 0,
          // marker 360 and a new marker at 1440 give 720 + 0 + 1440 - 360 = 1800, so the first
          // indent becomes 360 for a left indent of 1440.
          const TZVStyleLength textAt = p.MarkerTabTw == -1000 ? oldLeft + oldFirst + v.MarkerIndent - oldMarker
                                                               : Style->TwipsToUnits(p.MarkerTabTw);
          LastMarkerFirstIndent = textAt - v.LeftIndent;
          v.FirstIndent = LastMarkerFirstIndent;
        }
        // Set for earlier styles too, although their levels were not changed, so the check is not
        // repeated.
        level97->IndentsUpdated = true;
      }
      if (!level97->FontSizeDefined) {
        const TZVRTFCharProperties& c = R.RTFState().CharProps();
        AddMissingListLevels(style, list);
        if (ours && level < style.LevelCount()) {
          // The marker takes the size, style and colour of the paragraph's text.
          TZVMarkerFont& f = style.Level(level).Font();
          // SizeDouble holds twice the point size, so 24 gives 12.
          f.Size = c.SizeDouble / 2;
          // Bits are added, so a bold set by the list itself stays even when the text is not bold.
          f.Style |= MarkerFontStyleBits(c.Style);
          f.Color = static_cast<quint32>(c.Color);
        }
        level97->FontSize = c.SizeDouble / 2;
        level97->FontSizeDefined = true;
      }
    }
  } else {
    marker->Marker.ListNo = GetOldStyleListNo(p.MarkerProps.get());
    // The lists made for old-style markers have one level, hence level 0. Without a list the
    // marker stays as it was inserted.
    if (marker->Marker.ListNo >= 0) {
      marker->Marker.Level = 0;
      data.RecalcMarker(LastMarkerIndex, true);
    }
  }
  // The style chosen at the start of the paragraph may differ from the one its final properties
  // give.
  ApplyParaNoToParagraph(data, LastMarkerIndex);
  // Done with, so a second call for the same paragraph, such as the one in Finish, changes
  // nothing.
  LastMarkerIndex = -1;
}

// ---- program settings and installation ----

void SetProgramRTFReadingSettings(TZVRTFReaderProperties& aProps) {
  // Sets a fixed group of options and leaves the others alone. Both style modes are set to add,
  // without which list markers are not imported at all.
  aProps.ParaStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  aProps.TextStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  aProps.IgnoreNotes = true;
  aProps.BasePathLinks = false;
  aProps.AutoHideTableGridLines = false;
}

// Reads a whole document and answers with success or failure, without the reason. The root's own
// reader settings are used if it has them, else default ones that end with the call.
bool LoadRTFIntoDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aFileName,
                         vlx::rtl::TReadWarnings& aWarnings) {
  auto* root = dynamic_cast<TZVRootData*>(&aData);
  TZVRTFReaderProperties* props = root ? static_cast<TZVRTFReaderProperties*>(root->GetRTFProperties()) : nullptr;
  TZVRTFReaderProperties local(&aData);
  if (!props) props = &local;
  const QString saved = props->BasePath;
  // Relative names in the file count from its own folder; the final slash is needed because
  // ApplyBasePath joins without one. An empty file name keeps the present base path.
  if (!aFileName.isEmpty()) props->BasePath = QFileInfo(aFileName).absolutePath() + u'/';
  const TZVRTFErrorCode ec = props->ReadFromStream(aStream, aData, false);
  // Reached after an ordinary failure as well, since ReadFromStream turns exceptions other than
  // assertions into a code.
  props->BasePath = saved;
  aWarnings.Append(props->Warnings);
  return ec == TZVRTFErrorCode::rtf_ec_OK;
}

void InstallRTFReading() {
  // A local static is initialised once, even with calls from several threads, so repeated
  // installation sets the factory a single time.
  static const bool installed = [] {
    SetRTFReaderPropertiesFactory([](TCustomZVData* aData) -> std::unique_ptr<TZVRTFReaderPropertiesBase> {
      return std::make_unique<TZVRTFReaderProperties>(aData);
    });
    return true;
  }();
  (void)installed;
  InstallBuiltInDocumentOperations();
}

}  // namespace vlx::formats
