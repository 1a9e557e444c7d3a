/*
 * Saves a root document as RTF together with up to six header and footer documents. One
 * TZVHFSavingData carries the state of a save: the style counts before it, the document to write
 * for each place, and the copies it owns. The order matters: counts are stored first, then each
 * place is checked and copied if its style sheet differs, then the writer runs, and finally the
 * added styles are removed while the object still exists. Without the option, or with a selection,
 * the document is written alone.
 */
#include "document/formats/rtf/rtfheaders.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/scope_exit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

bool ValidPlace(int aIndex) { return aIndex >= 0 && aIndex < TZVHFSavingData::PlaceCount; }

// Style numbers found in use, one set per kind, so that RestoreStylesCount can ask about a number
// without walking the documents again.
struct TStylesInUse {
  QSet<int> Text, Para, List;
};

// Collects from items first and from paragraph styles afterwards, because a paragraph style in use
// also keeps its default text style in use. A null entry in aUsers is skipped.
TStylesInUse StylesInUse(const std::vector<TCustomZVData*>& aUsers, const TZVStyle& aZVStyle) {
  TStylesInUse used;
  for (TCustomZVData* doc : aUsers) {
    if (!doc) continue;
    doc->EnumItems([&](TCustomZVData& aDoc, int aItemNo, bool&) {
      const TCustomZVItemInfo* item = aDoc.GetItem(aItemNo);
      // A text item's StyleNo is its text style. Other items use StyleNo for their kind, so their
      // text style, if they have one, comes from AssociatedTextStyleNo.
      if (item->IsTextItem()) used.Text.insert(item->StyleNo);
      else if (item->AssociatedTextStyleNo() >= 0) used.Text.insert(item->AssociatedTextStyleNo());
      used.Para.insert(item->ParaNo);
      if (item->StyleNo == zvsListMarker) used.List.insert(static_cast<const TZVMarkerItemInfo*>(item)->Marker.ListNo);
    });
  }
  // Paragraph numbers outside the style list are passed over, as they would index past its end.
  for (int p : used.Para)
    if (p >= 0 && p < aZVStyle.ParaStyles().Count()) used.Text.insert(aZVStyle.ParaStyles()[p].DefStyleNo());
  return used;
}

bool WriteWithHeadersFooters(TCustomZVData& aRoot, vlx::rtl::TStream& aStream, const QString& aPath, TColor aColor) {
  TZVStyle& style = *aRoot.GetZVStyle();
  TZVHFSavingData hf;
  hf.StoreStylesCount(style);
  // Declared after hf, so it runs before hf is destroyed and can still ask it for the users. It
  // runs on return and on exceptions alike.
  const vlx::rtl::TScopeExit restore([&] { hf.RestoreStylesCount(style, hf.StyleUsers(aRoot)); });
  try {
    const TZVDataRootProperties& props = *aRoot.RootProperties();
    for (int i = 0; i < TZVHFSavingData::PlaceCount; ++i)
      hf.ProcessZVData(i, props.GetHeaderFooter(HeaderFooterTypeOfPlace(i)), aRoot);
    TZVRTFSavingData saving;
    saving.Path = aPath;
    return SaveRTFToStream(aRoot, aStream, false, 0, aColor, saving, TZVRTFDocType::zvrtfdtMain, true, false,
                           hf.HeadersFooters());
  } catch (const vlx::rtl::EAssertionFailed&) {
    // A failed assertion is let through; other exceptions become the answer false.
    throw;
  } catch (...) {
    return false;
  }
}

// An empty set of headers needs no copies or style bookkeeping, so such a document takes the plain
// path even with the option on.
bool UsesHeadersFooters(TCustomZVData& aRoot, bool aSelectionOnly) {
  const TZVDataRootProperties* props = aRoot.RootProperties();
  return props && !aSelectionOnly && props->RTFOptions.Contains(TZVRTFOption::zvrtfSaveHeaderFooter) &&
         props->HasHeaderOrFooter();
}

}  // namespace

// The order of this table, of FDocs and of HeadersFooters() must stay the same, since the index
// alone links them. The index is not checked here; callers stay within 0 to 5.
TZVFullHeaderFooterType HeaderFooterTypeOfPlace(int aIndex) {
  static constexpr TZVFullHeaderFooterType kTypes[] = {
      TZVFullHeaderFooterType::zvfhftNormalHeader,    TZVFullHeaderFooterType::zvfhftNormalFooter,
      TZVFullHeaderFooterType::zvfhftFirstPageHeader, TZVFullHeaderFooterType::zvfhftFirstPageFooter,
      TZVFullHeaderFooterType::zvfhftEvenPagesHeader, TZVFullHeaderFooterType::zvfhftEvenPagesFooter};
  return kTypes[aIndex];
}

// Takes ownership. A copy already held for the place is destroyed, and with an index out of range
// the one passed in is destroyed on return.
bool TZVHFSavingData::SetZVByIndex(int aIndex, std::unique_ptr<TZVRootData> aCopy) {
  if (!ValidPlace(aIndex)) return false;
  FCopies[static_cast<std::size_t>(aIndex)] = std::move(aCopy);
  return true;
}

// The pointer handed out stays owned by this object; it is null for a place that needed no copy,
// and the answer is still true.
bool TZVHFSavingData::GetZVByIndex(int aIndex, TZVRootData*& aCopy) const {
  if (!ValidPlace(aIndex)) return false;
  aCopy = FCopies[static_cast<std::size_t>(aIndex)].get();
  return true;
}

bool TZVHFSavingData::SetZVDataByIndex(int aIndex, TCustomZVData* aZVData) {
  if (!ValidPlace(aIndex)) return false;
  FDocs[static_cast<std::size_t>(aIndex)] = aZVData;
  return true;
}

bool TZVHFSavingData::GetZVDataByIndex(int aIndex, TCustomZVData*& aZVData) const {
  if (!ValidPlace(aIndex)) return false;
  aZVData = FDocs[static_cast<std::size_t>(aIndex)];
  return true;
}

// The check comes first so that a mismatch throws before any copy is made.
void TZVHFSavingData::ProcessZVData(int aIndex, TCustomZVData* aZVData, TCustomZVData& aMain) {
  if (!ValidPlace(aIndex)) return;
  CheckStyleTemplates(aZVData, aMain);
  std::unique_ptr<TZVRootData> copy = MakeHeaderFooterCopy(aZVData, aMain);
  // copy.get() has to be read before the move on the next step empties copy.
  SetZVDataByIndex(aIndex, copy ? copy.get() : aZVData);
  SetZVByIndex(aIndex, std::move(copy));
}

void TZVHFSavingData::StoreStylesCount(const TZVStyle& aZVStyle) {
  TextStylesCount = aZVStyle.TextStyles().Count();
  ParaStylesCount = aZVStyle.ParaStyles().Count();
  ListStylesCount = aZVStyle.ListStyles().Count();
}

// Styles go from the end so that the numbers of the remaining ones do not shift. With 10 text
// styles stored, 13 present and number 11 in use, 12 is deleted and the loop stops at 11; number
// 10 stays too, since removing it would renumber 11.
void TZVHFSavingData::RestoreStylesCount(TZVStyle& aZVStyle, const std::vector<TCustomZVData*>& aUsers) {
  const TStylesInUse used = StylesInUse(aUsers, aZVStyle);
  for (int n = aZVStyle.TextStyles().Count(); n > TextStylesCount && !used.Text.contains(n - 1); --n)
    aZVStyle.DeleteTextStyle(n - 1);
  for (int n = aZVStyle.ParaStyles().Count(); n > ParaStylesCount && !used.Para.contains(n - 1); --n)
    aZVStyle.ParaStyles().Delete(n - 1);
  for (int n = aZVStyle.ListStyles().Count(); n > ListStylesCount && !used.List.contains(n - 1); --n)
    aZVStyle.ListStyles().Delete(n - 1);
}

std::vector<TCustomZVData*> TZVHFSavingData::StyleUsers(TCustomZVData& aMain) const {
  std::vector<TCustomZVData*> users{&aMain};
  for (int i = 0; i < PlaceCount; ++i) {
    TCustomZVData* doc = FDocs[static_cast<std::size_t>(i)];
    // Copied places are left out, because the copies vanish with this object and must not keep the
    // added styles alive. A document over another style sheet uses other numbers and is left out
    // as well.
    if (!FCopies[static_cast<std::size_t>(i)] && doc && doc->GetZVStyle() == aMain.GetZVStyle()) users.push_back(doc);
  }
  return users;
}

void TZVHFSavingData::CheckStyleTemplates(TCustomZVData* aZVData, TCustomZVData& aMain) {
  if (!aZVData) return;
  const TZVDataRootProperties* mainProps = aMain.RootProperties();
  const TZVDataRootProperties* props = aZVData->RootProperties();
  const bool mainUses = mainProps && mainProps->UseStyleTemplates;
  // Addresses are compared, not contents: an equal but separate set of templates is refused.
  if (mainUses && &aZVData->GetZVStyle()->StyleTemplates() != &aMain.GetZVStyle()->StyleTemplates())
    throw EZediVeruError(QStringLiteral("Headers/footers must use StyleTemplates of the main document"));
  // A document without root properties counts as not using style templates.
  if ((props && props->UseStyleTemplates) != mainUses)
    throw EZediVeruError(
        QStringLiteral("Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                       "StyleTemplateInsertMode"));
}

TZVRTFHeadersFooters TZVHFSavingData::HeadersFooters() const {
  return {FDocs[0], FDocs[1], FDocs[2], FDocs[3], FDocs[4], FDocs[5]};
}

// The source is streamed to memory as ZVF and inserted into an empty root over the main sheet. Its
// own options are changed for the write and put back whether the write succeeds or raises.
std::unique_ptr<TZVRootData> MakeHeaderFooterCopy(TCustomZVData* aZVData, TCustomZVData& aMain) {
  if (!aZVData || aZVData->GetZVStyle() == aMain.GetZVStyle()) return nullptr;
  auto copy = std::make_unique<TZVRootData>(aMain.GetZVStyle());
  copy->SetOptions(aZVData->GetOptions());
  TZVDataRootProperties& props = *copy->RootProperties();
  const TZVDataRootProperties* own = aZVData->RootProperties();
  const TZVDataRootProperties* main = aMain.RootProperties();
  if (own) props.ZVFOptions = own->ZVFOptions;
  if (main) {
    props.RTFOptions = main->RTFOptions;
    props.UseStyleTemplates = main->UseStyleTemplates;
  }
  if (own && own->DocumentPixelsPerInch > 0) props.DocumentPixelsPerInch = own->DocumentPixelsPerInch;
  // The source's events win; the main document's are used when it has none, so that the copy can
  // still raise them while it is read and saved.
  const TZVDataRootEvents* events = aZVData->RootEvents() ? aZVData->RootEvents() : aMain.RootEvents();
  if (events) *copy->RootEvents() = *events;

  // The styles go along, so that reading maps them onto the main style sheet.
  vlx::rtl::TBytesStream zvf;
  TZVDataRootProperties* ownWritable = aZVData->RootProperties();
  const TZVFOptions saved = ownWritable ? ownWritable->ZVFOptions : TZVFOptions{};
  TZVStyle* ownStyle = aZVData->GetZVStyle();
  const bool savedNonMain = ownStyle && ownStyle->SaveStyleTemplatesForNonMain;
  const auto restore = [&] {
    if (ownWritable) ownWritable->ZVFOptions = saved;
    if (ownStyle) ownStyle->SaveStyleTemplatesForNonMain = savedNonMain;
  };
  // Saving both style kinds is forced: without them in the stream the style numbers would have
  // nothing to be matched with on the main sheet.
  if (ownWritable)
    ownWritable->ZVFOptions += TZVFOptions{TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles};
  if (ownStyle) ownStyle->SaveStyleTemplatesForNonMain = true;
  bool written = false;
  try {
    written = SaveZVFToStream(*aZVData, zvf, false, clNone, nullptr, nullptr, true);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (!written) throw EZediVeruError(QStringLiteral("A header or footer could not be copied"));
  // The write left the position at the end, so reading has to start over from the beginning.
  zvf.Seek(0, vlx::rtl::TSeekOrigin::soBeginning);
  TColor color = clNone;
  // Warnings about reading back this program's own output stay in this local and are not passed
  // on.
  vlx::rtl::TReadWarnings ownOutput;
  if (!InsertZVFFromStream(*copy, zvf, 0, color, nullptr, nullptr, false, ownOutput))
    throw EZediVeruError(QStringLiteral("A header or footer could not be copied"));
  return copy;
}

// With headers the RTF is built in memory first, so a save that fails while being composed leaves
// an existing file untouched. The file is opened and truncated after that.
bool SaveRootRTF(TCustomZVData& aRoot, const QString& aFileName, bool aSelectionOnly, TColor aColor) {
  if (!UsesHeadersFooters(aRoot, aSelectionOnly)) return SaveRTF(aRoot, aFileName, aSelectionOnly, aColor);
  vlx::rtl::TBytesStream bytes;
  if (!WriteWithHeadersFooters(aRoot, bytes, QFileInfo(aFileName).absolutePath() + u'/', aColor)) return false;
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write counts as a failure, as does a failed flush.
  return file.write(bytes.Bytes()) == bytes.Bytes().size() && file.flush();
}

bool SaveRootRTFToStream(TCustomZVData& aRoot, vlx::rtl::TStream& aStream, bool aSelectionOnly, TColor aColor,
                         const QString& aPath) {
  if (UsesHeadersFooters(aRoot, aSelectionOnly)) return WriteWithHeadersFooters(aRoot, aStream, aPath, aColor);
  TZVRTFSavingData saving;
  saving.Path = aPath;
  return SaveRTFToStream(aRoot, aStream, aSelectionOnly, 0, aColor, saving, TZVRTFDocType::zvrtfdtMain, true, false);
}

}  // namespace vlx::formats
