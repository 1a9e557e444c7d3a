/*
 * Gives footnotes, endnotes and note references their behaviour. A note item owns a nested
 * document; style, unit, undo and dump calls go to the sequence base first and then on to that
 * content. Content travels as ZVF bytes when it is replaced or recorded for undo, and when it is
 * copied with the formats installed. The content points back at its item and has the absolute root
 * of the item's document as its parent, so both links must move together. A reference climbs the
 * parent chain to the note that holds it and takes its text from there. The search functions walk
 * a document's sequence list.
 */
#include "document/model/zvnote.h"

#include "document/model/zvdump.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

namespace {

// The ZVF options a saved undo content leaves out, switched off for the duration of a save.
class TZVFOptionsOff {
 public:
  // Without data or root properties the guard does nothing. Otherwise the whole option set is
  // kept, not just the four that are excluded, so an option that was already off stays off after
  // the restore.
  explicit TZVFOptionsOff(TCustomZVData* aData) : FProps(aData ? aData->RootProperties() : nullptr) {
    if (!FProps) return;
    FSaved = FProps->ZVFOptions;
    for (TZVFOption o : {TZVFOption::zvfoSaveBack, TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles,
                         TZVFOption::zvfoSaveLayout})
      FProps->ZVFOptions.Exclude(o);
  }
  ~TZVFOptionsOff() {
    // Also runs when the save throws, so an exception cannot leave the document with its options
    // switched off.
    if (FProps) FProps->ZVFOptions = FSaved;
  }
  TZVFOptionsOff(const TZVFOptionsOff&) = delete;
  TZVFOptionsOff& operator=(const TZVFOptionsOff&) = delete;

 private:
  TZVDataRootProperties* FProps;
  TZVFOptions FSaved;
};

}  // namespace

// --- the content ---

TZVNoteData::TZVNoteData(TCustomZVNoteItemInfo* aOwner, TCustomZVData* aMainZVData)
    : TZVSubData(aMainZVData ? aMainZVData->GetAbsoluteRootData() : nullptr, aOwner), FOwner(aOwner) {
  SetFlags({TZVFlag::zvflTrim, TZVFlag::zvflMouseXYAlwaysCorrect, TZVFlag::zvflCanUseCustomPPI});
}

// Clears here and not in the base destructor, because virtual calls made while clearing still
// reach this class's overrides.
TZVNoteData::~TZVNoteData() { Clear(); }

// The same mapping as in the constructor: a note inside a nested document is parented to the
// outermost one, so a walk up from the content skips the levels between.
void TZVNoteData::SetMainZVData(TCustomZVData* aData) { SetParentData(aData ? aData->GetAbsoluteRootData() : nullptr); }

// Reports no position, wherever the note stands; the item that holds the content is reached
// through Owner() instead.
void TZVNoteData::GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) {
  aParentItemNo = -1;
  aLocation = nullptr;
}

// The question goes to the owner, which asks the main document; clNone results when either link is
// missing.
TColor TZVNoteData::GetColor() const { return FOwner ? FOwner->GetSubDocColor() : clNone; }

QString TZVNoteData::GetNoteText() { return FOwner ? FOwner->Text() : QString(); }

void TZVNoteData::MovingToUndoList() {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this);
}

void TZVNoteData::MovingFromUndoList() {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

void TZVUndoChangeItemDocInfo::Undo(TCustomZVData& aData) {
  // An index outside the document, or an item there that is not a note, makes the record do
  // nothing.
  if (ItemNo < 0 || ItemNo >= aData.ItemCount()) return;
  if (auto* note = dynamic_cast<TCustomZVNoteItemInfo*>(aData.GetItem(ItemNo))) {
    // A local copy keeps the bytes alive through the call, independent of this record, while
    // ReplaceDocument hands the host a new one.
    const QByteArray stream = Stream;
    note->ReplaceDocument(&stream, ItemNo);
  }
}

// --- notes ---

TCustomZVNoteItemInfo::TCustomZVNoteItemInfo(TCustomZVData* aZVData)
    : TZVSeqItemInfo(aZVData), FDocument(std::make_unique<TZVNoteData>(this, aZVData)) {}

TCustomZVNoteItemInfo::~TCustomZVNoteItemInfo() = default;

void TCustomZVNoteItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVSeqItemInfo::DumpProperties(aWriter);
  aWriter.Open(QStringLiteral("content"));
  FDocument->DumpTo(aWriter);
  aWriter.Close();
}

int TCustomZVNoteItemInfo::NumberTypeOrdinal() const {
  const TZVStyle* style = ZVStyle();
  // Without a style sheet the ordinal is 0, whatever the kind of note.
  return style ? static_cast<int>(NoteNumbering(*style)) : 0;
}

TColor TCustomZVNoteItemInfo::GetSubDocColor() const {
  TCustomZVData* main = FDocument->MainZVData();
  return main ? main->GetColor() : clNone;
}

int TCustomZVNoteItemInfo::IndexInDocumentList() const {
  return FParentZVData ? GetIndexInList(FParentZVData->GetSeqList(false)) : -1;
}

void TCustomZVNoteItemInfo::SetParentZVData(TCustomZVData* aValue) {
  TZVSeqItemInfo::SetParentZVData(aValue);
  // The base holds the document the item sits in, the content holds that document's absolute root.
  // Without this call the content would go on asking the old document for styles and colour.
  FDocument->SetMainZVData(aValue);
}

// Three answers are fixed for notes of every kind and do not depend on the base; other properties
// fall through to it.
bool TCustomZVNoteItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpFloating: return false;
    case TZVItemBoolProperty::zvbpKeepWithPrior:
    case TZVItemBoolProperty::zvbpIsNote: return true;
    default: return TZVSeqItemInfo::GetBoolValue(aProp);
  }
}

QByteArray TCustomZVNoteItemInfo::ContentAsZVF() const {
  // The result is also empty when the formats are not installed, so Assign makes the same test
  // itself and copies the items directly in that case.
  if (!DocumentFormatsInstalled()) return {};
  vlx::rtl::TBytesStream out;
  FDocument->SaveAsZVF(out);
  return out.Bytes();
}

void TCustomZVNoteItemInfo::LoadContentFromZVF(const QByteArray& aBytes) {
  vlx::rtl::TBytesStream in(aBytes);
  // Appends to what is there; both callers clear the content first.
  FDocument->AppendZVF(in);
}

void TCustomZVNoteItemInfo::Assign(const TCustomZVItemInfo& aSource) {
  // The test against this matters: clearing would otherwise destroy the source before it is read.
  // A source that is not a note leaves the content alone, and only the base properties are
  // assigned.
  if (auto* src = dynamic_cast<const TCustomZVNoteItemInfo*>(&aSource); src && src != this) {
    FDocument->Clear();
    if (DocumentFormatsInstalled()) LoadContentFromZVF(src->ContentAsZVF());
    else FDocument->AppendFrom(*src->FDocument);
  }
  TZVSeqItemInfo::Assign(aSource);
}

void TCustomZVNoteItemInfo::MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const {
  TZVSeqItemInfo::MarkStylesInUse(aData);
  // Styles used only inside the note must be marked too, or they would count as unused;
  // UpdateStyles then has to reach the same content to adjust its indices.
  FDocument->DoMarkStylesInUse(aData);
}

void TCustomZVNoteItemInfo::UpdateStyles(const TZVDeleteUnusedStylesData& aData) {
  TZVSeqItemInfo::UpdateStyles(aData);
  // The override receives the data as const while DoUpdateStyles takes it by plain reference; the
  // cast joins the two signatures.
  FDocument->DoUpdateStyles(const_cast<TZVDeleteUnusedStylesData&>(aData));
}

void TCustomZVNoteItemInfo::ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                                  TZVIntegerList* aOldIndices, int& aIndex) {
  // aIndex is one running reference, handed to the item and then to its content. The order of the
  // two calls decides which of them sees which value, so ChangeTextStyles keeps the same order.
  TZVSeqItemInfo::ChangeParagraphStyles(aParaMapList, aNewIndices, aOldIndices, aIndex);
  FDocument->ChangeParagraphStyles(aParaMapList, aNewIndices, aOldIndices, aIndex);
}

void TCustomZVNoteItemInfo::ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                             TZVIntegerList* aOldIndices, int& aIndex) {
  TZVSeqItemInfo::ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
  FDocument->ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
}

void TCustomZVNoteItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                    TZVStyleUnits aNewUnits, bool aRecursive) {
  TZVSeqItemInfo::ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits, aRecursive);
  // Without aRecursive only the item itself is converted, and lengths in the content stay in the
  // old units.
  if (aRecursive) FDocument->ConvertToDifferentUnits(aOldUnits, aNewUnits, true);
}

void TCustomZVNoteItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVSeqItemInfo::MovingToUndoList(aItemNo, aZVData);
  FDocument->MovingToUndoList();
}

void TCustomZVNoteItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  TZVSeqItemInfo::MovingFromUndoList(aItemNo, aZVData);
  FDocument->MovingFromUndoList();
}

bool TCustomZVNoteItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  // Counterpart of GetExtraZVFProperties, which leaves the line out for an empty string; a value
  // of "*" therefore survives a save and makes HasCustomMark true.
  if (aPropName == "format") {
    FormatString = aValue;
    return true;
  }
  return TZVSeqItemInfo::SetExtraCustomProperty(aPropName, aValue);
}

void TCustomZVNoteItemInfo::GetExtraZVFProperties(TZVFExtraLines& aLines) const {
  TZVSeqItemInfo::GetExtraZVFProperties(aLines);
  if (!FormatString.isEmpty()) aLines.emplace_back("format", FormatString);
}

// The order is record, clear, load. The previous content has to be saved before Clear, and the
// record is already with the host if loading then throws.
void TCustomZVNoteItemInfo::ReplaceDocument(const QByteArray* aStream, int aItemNo) {
  if (TCustomZVData* parent = FParentZVData) {
    IZVEditorHost& host = parent->EditorHost();
    // Looked up only when the caller does not know the index. If it is still negative the item is
    // not in the document, and the content is replaced without an undo record.
    if (aItemNo < 0) aItemNo = parent->GetItemNo(this);
    if (aItemNo >= 0 && host.KeepsUndo()) {
      QByteArray previous;
      {
        // The inner block limits the guard to the save: the options are back before the host is
        // called with the new record.
        TZVFOptionsOff off(parent);
        previous = ContentAsZVF();
      }
      host.AddUndoRecord(*parent, std::make_unique<TZVUndoChangeItemDocInfo>(aItemNo, std::move(previous)));
    }
  }
  FDocument->Clear();
  // A null pointer and empty bytes have the same effect, a note with no content.
  if (aStream && !aStream->isEmpty()) LoadContentFromZVF(*aStream);
}

void TCustomZVNoteItemInfo::ReplaceDocumentEd(const QByteArray* aStream) {
  TCustomZVData* parent = FParentZVData;
  const int itemNo = parent ? parent->GetItemNo(this) : -1;
  // Without a document, or a place in it, there is no item change to open, so the content is
  // replaced directly.
  if (!parent || itemNo < 0) {
    ReplaceDocument(aStream, itemNo);
    return;
  }
  IZVEditorHost& host = parent->EditorHost();
  host.BeginItemModify(*parent, itemNo);
  // Keeps the begin and end calls paired: on an exception the change is closed first and the
  // exception then goes on to the caller.
  try {
    ReplaceDocument(aStream, itemNo);
  } catch (...) {
    host.EndItemModify(*parent, itemNo);
    throw;
  }
  host.EndItemModify(*parent, itemNo);
}

QByteArray TCustomZVNoteItemInfo::SaveFormattingToBytes() const {
  QByteArray b = TZVSeqItemInfo::SaveFormattingToBytes();
  const std::int32_t kind = FormattingBytes.isEmpty() && FormattingKind == 0 ? 0 : FormattingKind;
  // Written lowest byte first, so the bytes do not depend on the machine: kind 258 is stored as 02
  // 01 00 00. The unsigned cast makes the shifts well defined for a negative kind as well.
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((static_cast<std::uint32_t>(kind) >> (8 * i)) & 0xFF));
  // For kind 0 the four zero bytes end the block, even if FormattingBytes holds something.
  if (kind != 0) b.append(FormattingBytes);
  return b;
}

bool TCustomZVNoteItemInfo::LoadFormattingFromBytes(const QByteArray& aBytes, int& aPos) {
  // Reset before anything is read, so a failed load leaves no layout data from an earlier one.
  FormattingKind = 0;
  FormattingBytes.clear();
  if (!TZVSeqItemInfo::LoadFormattingFromBytes(aBytes, aPos)) return false;
  // The remaining length is tested before the four bytes are touched; aPos moves only after they
  // are read.
  if (aPos < 0 || aBytes.size() - aPos < 4) return false;
  std::uint32_t v = 0;
  // The step through an 8-bit unsigned type is needed where char is signed: a byte of FF would
  // otherwise be widened to all ones and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(aBytes[aPos + i])) << (8 * i);
  aPos += 4;
  FormattingKind = static_cast<std::int32_t>(v);
  // The bytes of a kind are the printing side's; without one they are kept as they are.
  if (FormattingKind != 0) {
    // No length is stored, so everything up to the end belongs to this kind. The block therefore
    // has to be the last one in aBytes.
    FormattingBytes = aBytes.mid(aPos);
    aPos = static_cast<int>(aBytes.size());
  }
  return true;
}

// --- footnotes and endnotes ---

TZVFootnoteItemInfo::TZVFootnoteItemInfo(TCustomZVData* aZVData) : TZVFootOrEndnoteItemInfo(aZVData) {
  StyleNo = zvsFootnote;
  // Footnotes share this sequence name and endnotes share another, which keeps the two counts
  // apart.
  SeqName = QStringLiteral("@footnote@");
}

TZVFootnoteItemInfo::TZVFootnoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom,
                                         bool aReset)
    : TZVFootnoteItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  StartFrom = aStartFrom;
  Reset = aReset;
}

std::unique_ptr<TCustomZVItemInfo> TZVFootnoteItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVFootnoteItemInfo>(aZVData);
}

QString TZVFootnoteItemInfo::GetHTMLAnchorName() const {
  // Uses the place in the sequence list, not the displayed number: a footnote behind two other
  // entries gets _footnote2. The name changes when an entry is inserted before it, and a note
  // outside a document gets -1.
  return QStringLiteral("_footnote%1").arg(IndexInDocumentList());
}

void TZVFootnoteItemInfo::CalcDisplayString() {
  // Only a negative SZVCounter means none, so 0 from the printing side is used as a number.
  FText = GetDisplayString(SZVCounter >= 0 ? SZVCounter : Counter);
  FUpdated = false;
}

bool TZVFootnoteItemInfo::PageReset() const {
  const TZVStyle* style = ZVStyle();
  return style && style->FootnotePageReset;
}

// A number already given by the printing side wins. With a restart on each page the final number
// is not known yet, so a fixed one is measured in its place.
QString TZVFootnoteItemInfo::GetTextForFormatting() {
  if (SZVCounter >= 0) return GetDisplayString(SZVCounter);
  if (PageReset()) return GetDisplayString(4);
  return FText;
}

QString TZVFootnoteItemInfo::GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) {
  // The page-local number applies only while SZVCounter is unset; once it is set,
  // CalcDisplayString builds FText from it. A negative PageNoteNumber means the draw item has
  // none.
  if (PageReset() && SZVCounter < 0 && aDrawItem && aDrawItem->PageNoteNumber >= 0)
    return GetDisplayString(aDrawItem->PageNoteNumber);
  return FText;
}

bool TZVFootnoteItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpHasPrintingWidth && aZVStyle.FootnotePageReset) return true;
  return TZVFootOrEndnoteItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

TZVEndnoteItemInfo::TZVEndnoteItemInfo(TCustomZVData* aZVData) : TZVFootOrEndnoteItemInfo(aZVData) {
  StyleNo = zvsEndnote;
  SeqName = QStringLiteral("@endnote@");
}

TZVEndnoteItemInfo::TZVEndnoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom,
                                       bool aReset)
    : TZVEndnoteItemInfo(aZVData) {
  FTextStyleNo = aTextStyleNo;
  StartFrom = aStartFrom;
  Reset = aReset;
}

std::unique_ptr<TCustomZVItemInfo> TZVEndnoteItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVEndnoteItemInfo>(aZVData);
}

QString TZVEndnoteItemInfo::GetHTMLAnchorName() const {
  return QStringLiteral("_endnote%1").arg(IndexInDocumentList());
}

// --- note reference ---

TZVNoteReferenceItemInfo::TZVNoteReferenceItemInfo(TCustomZVData* aZVData) : TZVNoteReferenceItemInfo(aZVData, 0) {}

TZVNoteReferenceItemInfo::TZVNoteReferenceItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo)
    : TZVLabelItemInfo(aZVData, aTextStyleNo, QString()) {
  StyleNo = zvsNoteReference;
  // Gives the text at creation, which is empty outside a note. Later renumbering of the note is
  // picked up by RefreshText.
  FText = OwnerNoteText();
}

std::unique_ptr<TCustomZVItemInfo> TZVNoteReferenceItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVNoteReferenceItemInfo>(aZVData);
}

TCustomZVNoteItemInfo* TZVNoteReferenceItemInfo::OwnerNote() const {
  // Up through nested documents (cells) to the content of a note; only note contents are
  // TZVNoteData, so any other owner gives no note rather than a failed cast.
  for (TCustomZVData* d = FParentZVData; d; d = d->GetParentData())
    if (auto* note = dynamic_cast<TZVNoteData*>(d)) return note->Owner();
  return nullptr;
}

QString TZVNoteReferenceItemInfo::OwnerNoteText() const {
  const TCustomZVNoteItemInfo* owner = OwnerNote();
  return owner ? owner->GetNoteText() : QString();
}

void TZVNoteReferenceItemInfo::RefreshText() {
  const QString s = OwnerNoteText();
  // Compares first, so a layout pass with an unchanged number does not go through SetText.
  if (s != FText) SetText(s);
}

QString TZVNoteReferenceItemInfo::GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo,
                                                     int aPageCount) {
  const TZVStyle* style = ZVStyle();
  // A page-local number comes before the note's own: for note 7 drawn with PageNoteNumber 2, the
  // reference prints the text for 2, in the owner's numbering format.
  if (style && style->FootnotePageReset && aDrawItem && aDrawItem->PageNoteNumber >= 0)
    if (TCustomZVNoteItemInfo* owner = OwnerNote()) return owner->GetDisplayString(aDrawItem->PageNoteNumber);
  // Stops at the content document rather than at the owner, because the text set for printing is
  // stored there.
  for (TCustomZVData* d = FParentZVData; d; d = d->GetParentData())
    if (auto* note = dynamic_cast<TZVNoteData*>(d)) return note->GetNoteTextForPrinting();
  return QString();
}

bool TZVNoteReferenceItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpHasPrintingWidth)
    return aZVStyle.FootnotePageReset && dynamic_cast<const TZVFootnoteItemInfo*>(OwnerNote()) != nullptr;
  return TZVLabelItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

void TZVNoteReferenceItemInfo::OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                                TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift,
                                                int& aDesc, TZVDocWidthChangeStates aState) {
  // Has to come before the base call, which would otherwise lay out the old number.
  RefreshText();
  TZVLabelItemInfo::OnDocWidthChange(aDocWidth, aDli, aCanvas, aZVData, aSad, aHShift, aDesc, aState);
}

// --- searching ---

TCustomZVNoteItemInfo* FindNextNoteOfClass(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                           const std::function<bool(const TCustomZVNoteItemInfo&)>& aIsOfClass,
                                           bool aAllowHidden) {
  TZVSeqList* list = aData.GetSeqList(false);
  if (!list) return nullptr;
  int start = 0;
  if (aAfterItem) {
    const int index = list->IndexOf(aAfterItem);
    // An item that is not in the list ends the search instead of restarting it, so a loop over the
    // notes cannot begin again from the top.
    if (index < 0) return nullptr;
    start = index + 1;
  }
  for (int i = start; i < list->Count(); ++i) {
    // The list can also hold sequences that are not notes; the cast gives null for them and they
    // are skipped before aIsOfClass is called.
    auto* note = dynamic_cast<TCustomZVNoteItemInfo*>((*list)[i]);
    if (note && aIsOfClass(*note) && (aAllowHidden || !note->Hidden)) return note;
  }
  return nullptr;
}

namespace {

template <class T>
bool IsOf(const TCustomZVNoteItemInfo& aNote) {
  // Accepts classes derived from T as well as T itself.
  return dynamic_cast<const T*>(&aNote) != nullptr;
}

// Tests the kind of content and not the class, so text boxes are found along with sidenotes.
bool IsSidenoteClass(const TCustomZVNoteItemInfo& aNote) { return aNote.SubDocKind() != TZVSubDocKind::zvsdkNote; }

}  // namespace

TCustomZVNoteItemInfo* FindFirstFootnote(TCustomZVData& aData, bool aAllowHidden) {
  return FindNextNoteOfClass(aData, nullptr, IsOf<TZVFootnoteItemInfo>, aAllowHidden);
}
TCustomZVNoteItemInfo* FindFirstEndnote(TCustomZVData& aData, bool aAllowHidden) {
  return FindNextNoteOfClass(aData, nullptr, IsOf<TZVEndnoteItemInfo>, aAllowHidden);
}
TCustomZVNoteItemInfo* FindFirstSidenote(TCustomZVData& aData, bool aAllowHidden) {
  return FindNextNoteOfClass(aData, nullptr, IsSidenoteClass, aAllowHidden);
}
// Passing the previous result back in visits the footnotes in list order until nullptr; a null
// aAfterItem makes this the same as FindFirstFootnote.
TCustomZVNoteItemInfo* FindNextFootnote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                        bool aAllowHidden) {
  return FindNextNoteOfClass(aData, aAfterItem, IsOf<TZVFootnoteItemInfo>, aAllowHidden);
}
TCustomZVNoteItemInfo* FindNextEndnote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                       bool aAllowHidden) {
  return FindNextNoteOfClass(aData, aAfterItem, IsOf<TZVEndnoteItemInfo>, aAllowHidden);
}
TCustomZVNoteItemInfo* FindNextSidenote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                        bool aAllowHidden) {
  return FindNextNoteOfClass(aData, aAfterItem, IsSidenoteClass, aAllowHidden);
}
// The view is asked only for its document; aAllowHidden is passed on as the caller gave it.
TCustomZVNoteItemInfo* FindFirstFootnoteOfView(IZVDocumentView& aView, bool aAllowHidden) {
  return FindFirstFootnote(aView.Document(), aAllowHidden);
}
TCustomZVNoteItemInfo* FindFirstEndnoteOfView(IZVDocumentView& aView, bool aAllowHidden) {
  return FindFirstEndnote(aView.Document(), aAllowHidden);
}
TCustomZVNoteItemInfo* FindNextFootnoteOfView(IZVDocumentView& aView, const TCustomZVNoteItemInfo* aAfterItem,
                                              bool aAllowHidden) {
  return FindNextFootnote(aView.Document(), aAfterItem, aAllowHidden);
}
TCustomZVNoteItemInfo* FindNextEndnoteOfView(IZVDocumentView& aView, const TCustomZVNoteItemInfo* aAfterItem,
                                             bool aAllowHidden) {
  return FindNextEndnote(aView.Document(), aAfterItem, aAllowHidden);
}

}  // namespace vlx::model
