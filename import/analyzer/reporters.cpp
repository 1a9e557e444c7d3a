/*
 * Collects facts about a project while the analyser walks its topics, and supplies the helpers
 * that decide what counts as a link, a picture or a library reference. Starting clears a
 * reporter's results and loads whatever comes from the project's own lists. CallBack then adds
 * what single items contribute, while the spelling reporter works on a whole document at once.
 * Positions are linear ones within a topic, so a result can later be turned back into a selection.
 * The merge code relies on the picture style test and the build setting walk as well.
 */
#include "import/analyzer/reporters.h"

#include "data/builds/func_builds.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics_keywords.h"
#include "document/model/zvdata.h"
#include "document/model/zvitem.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "generation/generation_session.h"
#include "generation/templates.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "import/spelling/spell_helper.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::import {

using model::TCustomZVData;
using model::TCustomZVItemInfo;

namespace {

// Style numbers of the program's items.
constexpr std::int32_t kHtmlCode = -50;
constexpr std::int32_t kDocument = -90;
constexpr std::int32_t kMovie = -120;
constexpr std::int32_t kVariable = -210;
constexpr std::int32_t kSnippet = -230;
constexpr std::int32_t kImageMap = -390;
constexpr std::int32_t kBarcode = -510;

// Gives the offset just behind an item, the counterpart to the start offset in AnalyzerItemStart.
// A text "abc" runs from offset 1 to 4, a picture from 0 to 1.
int EndOffset(TCustomZVData& aZVData, int anItemNo) {
  TCustomZVItemInfo* item = aZVData.GetItem(anItemNo);
  if (!item->IsTextItem()) return 1;
  const int length = aZVData.GetItemTextLength(anItemNo);
  if (length > 0) return length + 1;
  model::TZVStyle* style = aZVData.GetZVStyle();
  const std::int32_t styleNo = aZVData.GetItemStyle(anItemNo);
  // An empty text whose style gives it a width ends at offset 2, one past its start; any other
  // empty text ends where it starts, at 1. The style number is checked against the list before it
  // is used as an index.
  if (style && styleNo >= 0 && styleNo < style->TextStyles().Count() && style->TextStyles()[styleNo].EmptyWidth() > 0)
    return 2;
  return 1;
}

}  // namespace

// Both the usage report and RepointItem of the merge depend on this test. A style added here must
// really keep a library id as its item text, since the merge overwrites that text.
bool AnalyzerIsPictureStyle(std::int32_t aStyleNo) {
  return aStyleNo == model::zvsPicture || aStyleNo == model::zvsHotPicture || aStyleNo == kImageMap ||
         aStyleNo == kBarcode;
}

QString AnalyzerBrokenMarker() { return QStringLiteral("<") + VlxTranslate("Broken") + QStringLiteral(">"); }

int AnalyzerItemStart(TVlxAnalyzerLinearPositions& aPositions, TCustomZVData& aZVData, int anItemNo) {
  return aPositions.Of(aZVData, anItemNo, aZVData.GetItem(anItemNo)->IsTextItem() ? 1 : 0);
}

// Taken as the difference of two linear positions, not from the character count, so it works for
// texts and other items alike.
int AnalyzerItemLength(TVlxAnalyzerLinearPositions& aPositions, TCustomZVData& aZVData, int anItemNo) {
  return aPositions.Of(aZVData, anItemNo, EndOffset(aZVData, anItemNo)) -
         AnalyzerItemStart(aPositions, aZVData, anItemNo);
}

bool AnalyzerItemIsLink(TCustomZVData& aZVData, TCustomZVItemInfo& anItem) {
  model::TZVStyle* style = aZVData.GetZVStyle();
  // The jump property is looked up through the style, so in a document without one no item counts
  // as a link.
  return style && anItem.GetBoolValueEx(model::TZVItemBoolPropertyEx::zvbpJump, *style);
}

// Has to recognise the same references as RepointItem in the merge; a form known only here would
// be reported as used but not re-pointed before its item is deleted.
QString AnalyzerReferencedLibItemId(TCustomZVData& aZVData, int anItemNo) {
  TCustomZVItemInfo* item = aZVData.GetItem(anItemNo);
  if (const auto* fromLib = dynamic_cast<const editing::TVlxZVItemFromLib*>(item)) return fromLib->GetTagAsString();
  if (AnalyzerIsPictureStyle(item->StyleNo)) return aZVData.GetItemTextW(anItemNo);
  return QString();
}

void AnalyzerForEachBuildPictureSetting(
    const TVlxImportContext& aContext,
    const std::function<void(const QString& aBuildId, const QString& aVariableId, const QString& aValue)>& aVisit) {
  generation::TVlxTemplates* templates = aContext.Generation.VlxTemplates;
  // Without a template list nothing is visited, and the caller gets no sign of it.
  if (!templates) return;
  templates->UpdateTemplateList();
  for (const data::TVlxBuildInfo& build : aContext.Project.Builds().GetBuildList()) {
    // A build without a template of its own is examined through the default one, so its picture
    // settings are found too.
    const QString templateName = aContext.Project.BuildsEx().GetBuildTemplateOrDefault(build.Id);
    const generation::TVlxTemplateInfo info = templates->GetTemplateFromName(templateName, build.Kind);
    for (const generation::TVlxTemplateVariableInfo& variable : info.variables) {
      if (variable.kind != u"libpicture") continue;  // exact comparison
      // The value is read before the visitor runs, so the visitor may overwrite this very setting,
      // as the merge does.
      const QString value =
          aContext.Project.BuildsMeta().GetItemMetaStringValue(build.Id, variable.id, QString());
      if (!value.isEmpty()) aVisit(build.Id, variable.id, value);
    }
  }
}

// ---- links and anchors ----

void TVlxAnalyzerReporterLinks::Starting() {
  FAnchors.clear();
  FLinks.clear();
}

// The two tests are independent: a link that also carries a checkpoint is entered in both lists.
void TVlxAnalyzerReporterLinks::CallBack(const QString& aTopicId, TCustomZVData& aZVData, TCustomZVItemInfo& anItem,
                                         int anItemNo, bool&) {
  if (AnalyzerItemIsLink(aZVData, anItem)) {
    TVlxAnalyzerReporterLinkInfo link;
    link.Caption = aZVData.GetItemTextW(anItemNo);
    link.Info = editing::StoredHyperlinkString(anItem);
    link.TopicId = aTopicId;
    link.LinearPos = link.SelStart = AnalyzerItemStart(FParent->LinearPositions(), aZVData, anItemNo);
    link.SelLength = AnalyzerItemLength(FParent->LinearPositions(), aZVData, anItemNo);
    FLinks.push_back(link);
  }
  if (const model::TZVCPInfo* checkpoint = anItem.Checkpoint) {
    TVlxAnalyzerReporterLinkInfo anchor;
    anchor.Caption = checkpoint->Name;
    anchor.Info = checkpoint->Tag;
    anchor.TopicId = aTopicId;
    // Offset 0 of a text item is the place before its first character.
    anchor.LinearPos = AnalyzerItemStart(FParent->LinearPositions(), aZVData, anItemNo);
    // An anchor is a place, not a range; -1 marks that there is nothing to select.
    anchor.SelStart = anchor.SelLength = -1;
    FAnchors.push_back(anchor);
  }
}

// ---- counts ----

void TVlxAnalyzerReporterCounter::Starting() {
  FAnchorCount = FCharacterCount = FKeywordCount = FLibItemBarcodeCount = FLibItemDocumentCount = 0;
  FLibItemHtmlCodeCount = FLibItemImageMapCount = FLibItemMovieCount = FLibItemPictureCount = 0;
  FLibItemSnippetCount = FLibItemVariableCount = FLinkCount = FParagraphCount = 0;
  // Keywords belong to the project rather than to topic items, so their count is complete before
  // the walk begins.
  FKeywordCount = static_cast<int>(FParent->Context().Project.Keywords().GetKeywordList(false).size());
}

void TVlxAnalyzerReporterCounter::CallBack(const QString&, TCustomZVData& aZVData, TCustomZVItemInfo& anItem,
                                           int anItemNo, bool&) {
  const std::int32_t styleNo = aZVData.GetItemStyle(anItemNo);
  // Style numbers from 0 up are text styles, whose length adds to the characters. Negative ones
  // mark other items, of which only a tab counts as a character.
  if (styleNo >= 0) FCharacterCount += aZVData.GetItemTextLength(anItemNo);
  else switch (styleNo) {
      case model::zvsTab: FCharacterCount += 1; break;
      case model::zvsPicture:
      case model::zvsHotPicture: ++FLibItemPictureCount; break;
      case kHtmlCode: ++FLibItemHtmlCodeCount; break;
      case kDocument: ++FLibItemDocumentCount; break;
      case kMovie: ++FLibItemMovieCount; break;
      case kVariable: ++FLibItemVariableCount; break;
      case kSnippet: ++FLibItemSnippetCount; break;
      case kImageMap: ++FLibItemImageMapCount; break;
      case kBarcode: ++FLibItemBarcodeCount; break;
      default: break;
    }
  if (AnalyzerItemIsLink(aZVData, anItem)) ++FLinkCount;
  if (anItem.Checkpoint) ++FAnchorCount;
  // Counts only items that open a new paragraph. A paragraph made of "Hello ", a bold "world"
  // continuing the line and a text after a line break adds 1, not 3.
  if (!anItem.SameAsPrev() && !anItem.BR()) ++FParagraphCount;
}

// ---- library items ----

TVlxAnalyzerReporterLibItemInfo& TVlxAnalyzerReporterLibraryItems::EntryOf(const QString& anId) {
  auto it = FLibItemList.find(anId);
  if (it == FLibItemList.end()) {
    TVlxAnalyzerReporterLibItemInfo broken;
    broken.Caption = AnalyzerBrokenMarker();
    it = FLibItemList.insert(anId, broken);
  }
  return it.value();
}

// The library's items go in before the build settings are visited, because EntryOf would otherwise
// enter existing items as broken, and the later insert would replace the entry along with its
// places.
void TVlxAnalyzerReporterLibraryItems::Starting() {
  FLibItemList.clear();
  for (const data::TVlxLibraryItemsInfo& item : FParent->Context().Project.LibraryItems().GetItemList(FIncludingOnly)) {
    TVlxAnalyzerReporterLibItemInfo entry;
    entry.Id = item.Id;
    entry.Caption = item.Caption;
    entry.Extension = item.Extension;
    entry.Kind = item.Kind;
    entry.Source = item.Source;
    FLibItemList.insert(item.Id, entry);
  }
  // Pictures named by the builds' settings.
  AnalyzerForEachBuildPictureSetting(FParent->Context(), [this](const QString& aBuildId, const QString&, const QString& aValue) {
    EntryOf(aValue).UsedInPlaces << QStringLiteral("build://%1").arg(aBuildId);
  });
}

void TVlxAnalyzerReporterLibraryItems::CallBack(const QString& aTopicId, TCustomZVData& aZVData, TCustomZVItemInfo&,
                                                int anItemNo, bool&) {
  const QString id = AnalyzerReferencedLibItemId(aZVData, anItemNo);
  if (id.isEmpty()) return;
  TVlxAnalyzerLinearPositions& positions = FParent->LinearPositions();
  const int start = AnalyzerItemStart(positions, aZVData, anItemNo);
  EntryOf(id).UsedInPlaces << QStringLiteral("topic://%1#%2|%3|%4")
                                  .arg(aTopicId)
                                  .arg(start)
                                  .arg(start)
                                  .arg(AnalyzerItemLength(positions, aZVData, anItemNo));
}

// ---- keywords ----

void TVlxAnalyzerReporterKeywords::Starting() {
  const data::TVlxProjectScope& project = FParent->Context().Project;
  FKeywordsList.clear();
  for (const data::TVlxKeywordsInfo& keyword : project.Keywords().GetKeywordList(false)) {
    TVlxAnalyzerReporterKeywordsInfo entry;
    entry.Id = keyword.Id;
    entry.Caption = keyword.Caption;
    entry.UsedInTopics = project.TopicsKeywords().GetTopicsAssociatedWithKeyword(keyword.Id);
    FKeywordsList.insert(keyword.Id, entry);
  }
}

// ---- words and spelling ----

void TVlxAnalyzerReporterWordsAndSpelling::Starting() {
  FCurrentTopicId.clear();
  FMisspelledWordList.clear();
  FWordCount = 0;
}

void TVlxAnalyzerReporterWordsAndSpelling::ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor,
                                                                const QString& aTopicId) {
  FCurrentTopicId = aTopicId;
  // Borrowed, not owned: the pointer still names the last editor after the walk, so it must not be
  // used once that editor is gone.
  FRvEditor = &anEditor;
  TVlxDictionaries* dictionaries = FParent->Context().Imports.VlxDictionaries;
  TVlxSpellChecker* checker = dictionaries ? &dictionaries->SpellChecker() : nullptr;
  // Positions are worked out afresh for this document, separately from the parent's.
  TVlxAnalyzerLinearPositions positions;
  TVlxZvDxSpellHelper::IterateWords(anEditor.RVData(), [&](const TVlxSpellWord& aWord) {
    // Counted before the filters below, so words in links and words without a checker are part of
    // the total.
    ++FWordCount;
    TCustomZVData& zvData = *aWord.Data;
    // The item number is tested first, because a word with a negative one has no item to ask.
    // Returning true moves on to the next word.
    if (!checker || (aWord.ItemNo >= 0 && AnalyzerItemIsLink(zvData, *zvData.GetItem(aWord.ItemNo)))) return true;
    if (!checker->IsMisspelled(aWord.Word)) return true;
    TVlxZvItemSelection selection;
    selection.TopicId = FCurrentTopicId;
    // A word without an item keeps start and length 0 but is still listed.
    if (aWord.ItemNo >= 0) {
      // The length is the distance between two linear positions: a word at offset 5 with length 3
      // is measured from 5 to 8.
      selection.SelectionStart = positions.Of(zvData, aWord.ItemNo, aWord.Offset);
      selection.SelectionLength =
          positions.Of(zvData, aWord.ItemNo, aWord.Offset + aWord.Length) - selection.SelectionStart;
    }
    selection.MisspelledWord = aWord.Word;
    FMisspelledWordList.push_back(selection);
    return true;
  });
}

}  // namespace vlx::import
