/*
 * Makes editor, viewer and report controls, sets them up alike, and moves documents between them
 * and streams, topics, files, plain text, XML and HTML. TVlxEditorHelper configures a control and
 * then answers its events: missing pictures, links, style conversions and keys. TVlxEditor owns
 * the controls it makes and keeps a handle for each, whose pointer is cleared before the control
 * is freed. The event handlers hold the helper's address, so a helper must outlive the controls it
 * has set up. Stored bodies are written through WriteStoredForm, and SetContent reads them back
 * through ReadStoredForm.
 */
#include "editing/vlx_editor.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <optional>

#include "data/connection/service_access.h"
#include "data/library/func_library_items_ex.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/formats/registry.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/delimited_list.h"
#include "editing/document_pipeline.h"
#include "editing/editing_session.h"
#include "editing/generator_graphic.h"
#include "editing/hyperlinks.h"
#include "editing/items/item_context.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/library_insertion.h"
#include "editing/stored_form.h"
#include "editing/style_copies_p.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/graphics.h"
#include "services/options/settings.h"
#include "services/utils.h"
#include "services/zediveru.h"

namespace vlx::editing {

using namespace vlx::model;
using vlx::data::FindService;
using vlx::data::IVlxRunningGenerator;
using vlx::data::TryService;

namespace {

// An item with this style number is a table; DoOnZVFPictureNeeded casts to TZVTableItemInfo on the
// strength of this number alone.
constexpr std::int32_t kTableStyleNo = -60;

// The stored-content options: binary, text and paragraph styles, unknown styles and large image
// indexes read as 0 (0x18E0).
TZVFOptions StoredContentOptions() {
  return {TZVFOption::zvfoConvUnknownStylesToZero, TZVFOption::zvfoConvLargeImageIdxToZero, TZVFOption::zvfoSaveBinary,
          TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles};
}

// The control options every control gets (0x5DBC3D).
TZVOptions StandardOptions() {
  using O = TZVOption;
  return {O::zvoAllowSelection, O::zvoScrollToEnd,         O::zvoClientTextWidth,     O::zvoShowCheckpoints,
          O::zvoShowPageBreaks, O::zvoAutoCopyUnicodeText, O::zvoAutoCopyZVF,         O::zvoAutoCopyImage,
          O::zvoAutoCopyRTF,    O::zvoDblClickSelectsWord, O::zvoRClickDeselects,     O::zvoShowItemHints,
          O::zvoShowGridLines,  O::zvoFastFormatting,      O::zvoAssignImageFileNames};
}

// The RTF options every control gets (0x398).
TZVRTFOptions StandardRTFOptions() {
  using O = TZVRTFOption;
  return {O::zvrtfSaveJpegAsJpeg, O::zvrtfSavePngAsPng, O::zvrtfSavePicturesBinary, O::zvrtfPNGInsteadOfBitmap,
          O::zvrtfSaveDocParameters};
}

// Key codes of the key rules.
constexpr int kKeyK = 75;

}  // namespace

// --- the helper ---

TVlxEditorHelper::TVlxEditorHelper(data::TVlxDataSession& aSession)
    : FSession(aSession),
      FOptionsSettings(FindService<vlx::services::IVlxCliOptionsSettings>()),
      FSvcEvents(FindService<vlx::services::IVlxCliServiceEvents>()),
      FSvcGraphics(TryService<vlx::services::IVlxCliServiceGraphics>()),
      FSvcZediVeru(TryService<vlx::services::IVlxCliServiceZediVeru>()),
      FSvcUtils(TryService<vlx::services::IVlxCliServiceUtils>()),
      FItemContext(std::make_unique<TVlxItemContext>(aSession)) {
  // The registry's first use installs the model's operations through the formats.
  vlx::formats::TZVFormatRegistry::Global();
}

TVlxEditorHelper::~TVlxEditorHelper() = default;

// Brings a new control into the state the other methods count on. Call it once per control: the
// delimiter is appended, so a second call would add it again. The handlers capture this object,
// and one also captures the control, so neither may go away while events can still fire.
void TVlxEditorHelper::SetupEditorProperties(TCustomZediVeru* aControl) {
  if (!aControl) return;
  TZVDataRootProperties& props = aControl->RootProperties();
  props.Delimiters += QChar(0x2019);                                   // step 1
  aControl->LiveSpellingMode = TZVLiveSpellingMode::zvlspManualStart;  // step 2
  aControl->MinTextWidth = 0;                                          // step 3
  aControl->MaxTextWidth = 0;
  props.UseStyleTemplates = true;                           // step 4
  aControl->SetOptions(StandardOptions());                  // step 5
  props.RTFOptions = StandardRTFOptions();                  // step 6
  TZVRTFReadProperties& rtf = aControl->RTFReadProperties;  // step 7
  rtf.AutoHideTableGridLines = false;
  rtf.BasePathLinks = false;
  rtf.IgnoreNotes = true;
  rtf.ParaStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  rtf.TextStyleMode = TZVReaderStyleMode::zvrsAddIfNeeded;
  props.ZVFOptions = StoredContentOptions();                            // step 8
  props.ZVFTextStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;  // step 9
  props.ZVFParaStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  // A control without a style skips this step only; the settings and handlers after it are still
  // applied.
  if (TZVStyle* style = aControl->Style()) {  // step 10
    style->InactiveSelColor = clNone;
    style->InactiveSelTextColor = clNone;
    if (style->Units != TZVStyleUnits::zvstuPixels) style->ConvertToDifferentUnits(TZVStyleUnits::zvstuPixels);
    style->UnitsPixelsPerInch = 96;
  }
  props.DocumentPixelsPerInch = 96;
  TZVDataRootEvents& events = aControl->RootEvents();  // step 11
  events.OnHTMLSaveImage = [this](TCustomZVData& aData, int aItemNo, const QString& aPath, TColor aBack,
                                  QString& aLocation, bool& aDoDefault) {
    DoOnHTMLSaveImage(aData, aItemNo, aPath, aBack, aLocation, aDoDefault);
  };
  events.OnReadHyperlink = [this](TCustomZVData& aData, const QString& aTarget, const QString& aExtras,
                                  TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aItemTag,
                                  QString& aItemName) {
    DoOnReadHyperlink(aData, aTarget, aExtras, aFormat, aStyleNo, aItemTag, aItemName);
  };
  // The event passes no control, so it is captured here; the handler needs its style and
  // resolution to work out the picture's display size.
  events.OnZVFPictureNeeded = [this, aControl](const QString& aItemName, TCustomZVItemInfo* aItem, int aIndex1,
                                               int aIndex2, bool) {
    return DoOnZVFPictureNeeded(*aControl, aItemName, aItem, aIndex1, aIndex2);
  };
  events.OnSaveItemToFile = [](const QString&, TCustomZVData&, int, TZVSaveFormat, QString&, bool& aDoDefault) {
    aDoDefault = true;
  };
  events.OnSaveImage2 = [this](TCustomZVData& aData, int aItemNo, const TZVGraphic& aGraphic, TZVSaveFormat aFormat,
                               const QString& aPath, const QString& aPrefix, int& aSaveNo, QString& aLocation,
                               bool& aDoDefault) {
    DoOnSaveImage2(aData, aItemNo, aGraphic, aFormat, aPath, aPrefix, aSaveNo, aLocation, aDoDefault);
  };
  events.OnWriteHyperlink = [this](int aId, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, QString& aTarget,
                                   QString& aExtras) {
    DoOnWriteHyperlink(aId, aData, aItemNo, aFormat, aTarget, aExtras);
  };
  // The document gets a plain pointer; the context stays owned by this helper and ends with it.
  aControl->RVData().SetItemContext(FItemContext.get());
  // A plain viewer is finished at this point, since undo, style conversion and these key handlers
  // belong to editors.
  if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl)) {  // step 12
    editor->UndoLimit = 0;
    editor->OnStyleConversion = [this](TCustomZediVeruEdit& aEditor, int aStyleNo, int aUserData) {
      return DoOnStyleConversion(aEditor, aStyleNo, aUserData);
    };
    editor->OnParaStyleConversion = [this](TCustomZediVeruEdit& aEditor, int aParaNo, int aUserData) {
      return DoOnParaStyleConversion(aEditor, aParaNo, aUserData);
    };
    // The two key handlers go in together or not at all. An editor that already has its own
    // OnKeyPress keeps it and gets no OnKeyDown from here either.
    if (!editor->OnKeyPress) {
      editor->OnKeyDown = [this](TCustomZediVeru& aSender, int& aKey, std::uint16_t aShift) {
        // This handler is installed only on a control that passed the cast to an editor above, so
        // the unchecked downcast holds.
        DoOnKeyDown(static_cast<TCustomZediVeruEdit&>(aSender), aKey, aShift);
      };
      editor->OnKeyPress = [this](TCustomZediVeru& aSender, QChar& aKey, std::uint16_t aShift) {
        DoOnKeyPress(static_cast<TCustomZediVeruEdit&>(aSender), aKey, aShift);
      };
    }
  }
}

// Builds a new bitmap on each call because the caller takes ownership of the result.
std::unique_ptr<TZVGraphic> TVlxEditorHelper::MissingPicture() {
  auto bitmap = std::make_unique<TZVBitmap>();
  bitmap->SetImage(MissingPictureImage());
  return bitmap;
}

// Returns a picture that the caller owns, from the first source that applies. Only the table
// branch can answer null; the other paths end in a placeholder or a loaded picture.
std::unique_ptr<TZVGraphic> TVlxEditorHelper::DoOnZVFPictureNeeded(TCustomZediVeru& aControl, const QString& aItemName,
                                                                   TCustomZVItemInfo* aItem, int aIndex1, int aIndex2) {
  // Step 1: a cell's background, else the table's own, as the table holds it.
  if (aItemName.isEmpty() && aItem && aItem->StyleNo == kTableStyleNo) {
    auto& table = static_cast<TZVTableItemInfo&>(*aItem);
    const TZVGraphic* current = table.BackgroundImage();
    // Indexes outside the table, such as -1 and -1, leave the table's own background chosen. A
    // cell that exists replaces that choice even when it has no background, and the answer is then
    // null rather than the table's picture.
    if (aIndex1 >= 0 && aIndex2 >= 0 && aIndex1 < table.RowCount() && aIndex2 < table.ColCount())
      if (const TZVTableCellData* cell = table.Cells(aIndex1, aIndex2)) current = cell->BackgroundImage();
    return current ? GlobalGraphicHandler().Clone(current) : nullptr;
  }
  // Step 2: while generating, a placeholder that fetches the picture only when it is drawn or saved.
  if (FSession.RunningGenerator()) {
    // This comes before the library lookup, so a generator run does not load the pictures while
    // the document is being read.
    auto placeholder = std::make_unique<TVlxGeneratorGraphic>(&FSession);
    placeholder->SetAssociatedLibItemId(aItemName);
    return placeholder;
  }
  // Step 3: the library's picture of that item id, at the picture's display size.
  try {
    // A std::exception raised from here on is dropped and the missing picture is returned, so one
    // library item that fails does not stop the reading of the whole document.
    data::TVlxProjectScope* project = FSession.FindProjectScope();
    if (project && !aItemName.isEmpty()) {
      // Width and height stay 0 when the item is not a picture or the control has no style.
      int width = 0, height = 0;
      if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(aItem); picture && aControl.Style()) {
        const int ppi = aControl.RVData().GetDocumentPixelsPerInch();
        width = picture->GetImageWidth(aControl.Style(), ppi);
        height = picture->GetImageHeight(aControl.Style(), ppi);
      }
      // The library's graphic is saved to bytes and loaded again by the document's graphic
      // handler, which gives the TZVGraphic that the document needs. When either half yields
      // nothing, control falls through to the missing picture.
      if (auto graphic = project->LibraryItemsEx().GetItemContentGraphic(aItemName, width, height))
        if (vlx::rtl::TBytesStream bytes(graphic->SaveToStream());
            auto converted = vlx::model::GlobalGraphicHandler().LoadFromStream(bytes))
          return converted;
    }
  } catch (const std::exception&) {}
  // Step 4: the placeholder keeps the reference.
  return MissingPicture();
}

// Turns a link met while reading into the item's tag. With T1 as the current topic, the target
// #intro gives the fields topiclink, T1, intro and an empty one. A target without the # gives
// urltopic, the target, an empty field and the extras. An empty target leaves the tag as it came,
// and the style number and item name are not changed.
void TVlxEditorHelper::DoOnReadHyperlink(TCustomZVData& aData, const QString& aTarget, const QString& aExtras,
                                         TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aItemTag,
                                         QString& aItemName) {
  if (aTarget.isEmpty()) return;
  // The four elements of a hyperlink string, quoted where they hold a comma or a quote.
  if (aTarget.startsWith(u'#'))
    aItemTag = WriteStrictDelimitedList(
        {QStringLiteral("topiclink"), FSession.GetUICurrentTopic(), aTarget.mid(1), QString()});
  else aItemTag = WriteStrictDelimitedList({QStringLiteral("urltopic"), aTarget, QString(), aExtras});
}

// Gives the writer the target and extras of a link. Outside a generator run the target is the
// item's tag and the extras are empty; during a run the stored link string is resolved against the
// project and decoded. An item number outside the document leaves both outputs untouched.
void TVlxEditorHelper::DoOnWriteHyperlink(int aId, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat,
                                          QString& aTarget, QString& aExtras) {
  if (aItemNo < 0 || aItemNo >= aData.ItemCount()) return;
  TCustomZVItemInfo& item = *aData.GetItem(aItemNo);
  // What the rewrite leaves is as without a handler.
  aTarget = item.Tag;
  aExtras.clear();
  if (!FSession.RunningGenerator()) return;
  const QString stored = StoredHyperlinkString(item);
  if (stored.isEmpty()) return;
  GetHyperlinkTargetExtraFromString(FSession.FindProjectScope(), stored, aTarget, aExtras);
  DecodeLinkTarget(aTarget);
}

namespace {

// An unset hook yields clNone; calling an empty std::function would throw std::bad_function_call.
TColor ColorOf(const std::function<TColor()>& aHook) { return aHook ? aHook() : clNone; }

}  // namespace

// Answers the number of the style that should replace aStyleNo. The user data only selects the
// kind of conversion; the colour itself is asked from the hook when the conversion runs. A control
// without a style and an unknown code both give the number back unchanged.
int TVlxEditorHelper::DoOnStyleConversion(TCustomZediVeruEdit& aEditor, int aStyleNo, int aUserData) {
  if (!aEditor.Style()) return aStyleNo;
  if (aUserData == kTextColorConversion) {
    const TColor color = ColorOf(Colors.CurrentTextColor);
    // Items refer to a style by number and may share it, so the colour goes onto a copy. Changing
    // the style in place would recolour other text that uses the same number.
    return TextStyleWith(*aEditor.Style(), aStyleNo, [&](TFontInfo& s) { s.SetColor(color); });
  }
  if (aUserData == kHighlightConversion) {
    const TColor color = ColorOf(Colors.CurrentHighlightColor);
    return TextStyleWith(*aEditor.Style(), aStyleNo, [&](TFontInfo& s) { s.SetBackColor(color); });
  }
  return aStyleNo;
}

// The paragraph counterpart knows a single code, and it changes the background colour, not the
// colour of the text.
int TVlxEditorHelper::DoOnParaStyleConversion(TCustomZediVeruEdit& aEditor, int aParaNo, int aUserData) {
  if (!aEditor.Style() || aUserData != kParaColorConversion) return aParaNo;
  const TColor color = ColorOf(Colors.CurrentParaColor);
  return ParaStyleWith(*aEditor.Style(), aParaNo, [&](TParaInfo& s) { s.Background().SetColor(color); });
}

// --- key rules ---

int TVlxEditorHelper::HeadingLevel(TCustomZediVeru& aControl) {
  // The result is -1 without a style or a template, 1 to 10 for the templates named heading 1 to
  // heading 10, and 11 for a template with another name, so Normal counts as 11.
  TZVStyle* style = aControl.Style();
  if (!style) return -1;
  TZVStyleTemplateId id = -1;
  const int text = aControl.CurTextStyleNo();
  if (text >= 0 && text < style->TextStyles().Count()) id = style->TextStyles()[text].StyleTemplateId();
  // The text style's template wins. The paragraph style is asked only when the text style has none
  // or its number is out of range.
  if (id < 0) {
    const int para = aControl.CurParaStyleNo();
    if (para >= 0 && para < style->ParaStyles().Count()) id = style->ParaStyles()[para].StyleTemplateId();
  }
  const TZVStyleTemplate* tmpl = id >= 0 ? style->StyleTemplates().FindItemById(id) : nullptr;
  if (!tmpl) return -1;
  // The comparison is exact and case-sensitive, so a template named Heading 2 with a capital would
  // give 11.
  for (int k = 1; k <= 10; ++k)
    if (tmpl->Name() == QStringLiteral("heading %1").arg(k)) return k;
  return 11;
}

QString TVlxEditorHelper::WordAtCaret(TCustomZediVeru& aControl) {
  TCustomZVItemInfo* item = aControl.GetCurrentItem();
  if (!item || !item->IsTextItem()) return QString();
  const QString& s = item->ItemText;
  // The caret offset is turned into an index from 0 and clamped, so the loops below stay inside
  // the string. In "red blue" offset 6 becomes index 5, the loops widen it to 4 and 8, and the
  // result is "blue". Only a space ends a word, so punctuation stays part of it, and a caret
  // between two spaces gives an empty string.
  const int caret = std::clamp(aControl.CurOffset() - 1, 0, static_cast<int>(s.size()));
  int from = caret, to = caret;
  while (from > 0 && s[from - 1] != u' ') --from;
  while (to < s.size() && s[to] != u' ') ++to;
  return s.mid(from, to - from);
}

// The style shortcuts are tried first, in table order, and the first match ends the handling.
// Ctrl+K is therefore reached only when no shortcut claims that key.
void TVlxEditorHelper::DoOnKeyDown(TCustomZediVeruEdit& aEditor, int& aKey, std::uint16_t aShift) {
  struct TShortcut {
    const char* Name;
    int Level;  // 0 Normal, -1 promote, -2 demote
  };
  static const TShortcut shortcuts[] = {{"StyleNormal", 0},   {"StyleHeading1", 1},     {"StyleHeading2", 2},
                                        {"StyleHeading3", 3}, {"StylePromotePara", -1}, {"StyleDemotePara", -2}};
  if (FOptionsSettings)
    for (const TShortcut& s : shortcuts) {
      if (!FOptionsSettings->IsShortCutFor(QString::fromLatin1(s.Name), static_cast<std::uint16_t>(aKey), aShift))
        continue;
      int level = s.Level;
      // Promote and demote work out their target from the level at the caret, and a result of 0
      // selects Normal just as the StyleNormal row does.
      if (level == -1) level = PromotedLevel(HeadingLevel(aEditor));
      if (level == -2) level = DemotedLevel(HeadingLevel(aEditor));
      const QString name = level == 0 ? QStringLiteral("Normal") : QStringLiteral("heading %1").arg(level);
      if (TZVStyle* style = aEditor.Style())
        if (const TZVStyleTemplate* tmpl = style->StyleTemplates().FindItemByName(name))
          aEditor.ApplyStyleTemplate(tmpl->Id());
      // Cleared even when the style has no template of that name, so a matched shortcut is used up
      // although nothing was applied.
      aKey = 0;
      return;
    }
  // Unlike the shortcuts above, this only announces the word and leaves aKey as it is.
  if (aKey == kKeyK && (aShift & vlx::services::ssCtrl)) {
    const QString word = WordAtCaret(aEditor);
    if (FSvcEvents) FSvcEvents->OnAddWordToKeywords().Invoke(aEditor.EventSender, word);
  }
}

// Tab indents and Shift+Tab outdents. The key is taken only when Indent changed something;
// otherwise, for example with the caret in the middle of a text, the tab goes on to the control.
void TVlxEditorHelper::DoOnKeyPress(TCustomZediVeruEdit& aEditor, QChar& aKey, std::uint16_t aShift) {
  if (aKey == u'\t') {
    if (Indent(aEditor, (aShift & vlx::services::ssShift) ? -kIndentStep : kIndentStep, kIndentLimit)) aKey = QChar();
    return;
  }
  // Ctrl+Space is taken before the word is looked up, so no space is typed even when there is no
  // event service to tell.
  if (aKey == u' ' && (aShift & vlx::services::ssCtrl)) {
    aKey = QChar();
    const QString word = WordAtCaret(aEditor);
    if (FSvcEvents) FSvcEvents->OnAutoCompletionNeeded().Invoke(aEditor.EventSender, word);
  }
}

// Answers true only when it changed the document, which is how DoOnKeyPress knows whether to
// swallow the tab. It acts on the caret's paragraph, and only from that paragraph's start: a list
// item goes one level deeper, and other paragraphs get new first-line and left indents. A positive
// step indents, while zero or less takes the outdent branch.
bool TVlxEditorHelper::Indent(TCustomZediVeruEdit& aEditor, int aStep, int aLimit) {
  if (aEditor.SelectionExists() || !aEditor.CanChange()) return false;
  TCustomZVData& data = aEditor.InnermostDocument();
  TZVStyle* style = aEditor.Style();
  const int itemNo = aEditor.CurItemNo();
  if (!style || itemNo < 0 || itemNo >= data.ItemCount()) return false;
  const bool atStart = aEditor.CurOffset() <= data.GetOffsBeforeItem(itemNo);
  // A list item's text: one level deeper while the list has one.
  if (aStep > 0 && atStart && itemNo > 0 && data.GetItem(itemNo - 1)->StyleNo == zvsListMarker) {
    auto* marker = dynamic_cast<TZVMarkerItemInfo*>(data.GetItem(itemNo - 1));
    if (!marker || !marker->HasList(*style)) return false;
    // Levels count from 0. In a list with 9 levels, an item at level 8 gives 8 + 1 >= 9 and stays
    // where it is.
    if (marker->Marker.Level + 1 >= style->ListStyles().ListAt(marker->Marker.ListNo).Levels().ItemCount())
      return false;
    marker->Marker.Level += 1;
    // The level was written straight into the marker, so the marker has to be worked out again
    // before the change is announced.
    data.RecalcMarker(itemNo - 1, false);
    aEditor.Changed();
    return true;
  }
  // The caret must be at the start of the paragraph's first item; an item that continues the one
  // before it does not qualify.
  if (!atStart || data.GetItem(itemNo)->SameAsPrev()) return false;
  if (aEditor.CurOffset() >= data.GetOffsAfterItem(itemNo)) return false;  // an empty item
  const int paraNo = data.GetItem(itemNo)->ParaNo;
  if (paraNo < 0 || paraNo >= style->ParaStyles().Count()) return false;
  const TParaInfo& para = style->ParaStyles()[paraNo];
  // Copied as numbers because para refers into the style list, which ParaStyleWith may add to
  // further down.
  const int f = para.FirstIndent(), l = para.LeftIndent();
  int first = f, left = l;
  // Outdenting first removes a positive first-line indent and leaves the left indent alone. After
  // that the left indent shrinks by one step, but not below 0. With a step of -24, a first-line
  // indent of 24 and a left indent of 24 become 0 and 24, and the next call makes them 0 and 0.
  if (aStep <= 0) {
    if (f > 0) first = 0;
    else {
      const int newLeft = std::max(l + aStep, 0);
      // Nothing is left to take away when the left indent cannot shrink and there is no first-line
      // indent. A left indent of 0 with a first-line indent of -10 still passes, and the negative
      // indent is then reset to 0.
      if (!(newLeft < l || f != 0)) return false;
      left = newLeft;
      if (left == 0) first = 0;
    }
  } else {
    // Indenting sets the first-line indent first and moves the left indent on later calls. With a
    // step of 24 and a limit of 60, the pair goes from 0 and 0 to 24 and 0, then 24 and 24, 24 and
    // 48, 24 and 60, after which the call answers false.
    if (f == 0) first = aStep;
    else {
      const int newLeft = std::min(l + aStep, aLimit);
      // A left indent already beyond the limit is not pulled back: 80 with a limit of 60 gives 60,
      // which is not larger, so nothing changes.
      if (!(l < newLeft)) return false;
      left = newLeft;
    }
  }
  const int newPara = ParaStyleWith(*style, paraNo, [&](TParaInfo& s) {
    s.SetFirstIndent(first);
    s.SetLeftIndent(left);
  });
  int a = 0, b = 0;
  // Each item carries its own paragraph style number, so the whole range from a to b, both
  // included, gets the new one. Changing only the caret's item would leave one paragraph with
  // mixed styles.
  data.ExpandToPara(itemNo, itemNo, a, b);
  for (int i = a; i <= b; ++i) data.GetItem(i)->ParaNo = newPara;
  aEditor.Changed();
  return true;
}

// Uses the same order as HeadingLevel, text style before paragraph style, but reports the
// template's id and name. A viewer or a control without a style gives -1 and an empty name. The id
// can be set while the name stays empty, when no template has that id.
void TVlxEditorHelper::GetCurrentStyleTemplateInfo(TCustomZediVeru* aControl, int& aStyleTemplateId,
                                                   QString& aStyleTemplateName) {
  aStyleTemplateId = -1;
  aStyleTemplateName.clear();
  if (!aControl || !aControl->IsEditor() || !aControl->Style()) return;
  TZVStyle& style = *aControl->Style();
  const int text = aControl->CurTextStyleNo();
  if (text >= 0 && text < style.TextStyles().Count()) aStyleTemplateId = style.TextStyles()[text].StyleTemplateId();
  if (aStyleTemplateId < 0) {
    const int para = aControl->CurParaStyleNo();
    if (para >= 0 && para < style.ParaStyles().Count()) aStyleTemplateId = style.ParaStyles()[para].StyleTemplateId();
  }
  if (const TZVStyleTemplate* tmpl = style.StyleTemplates().FindItemById(aStyleTemplateId))
    aStyleTemplateName = tmpl->Name();
}

// --- the content exchange ---

void PrepareCaretInsertion(const TVlxEditingContext* aProject, TCustomZediVeruEdit& aEditor) {
  // In a report the content starts on a paragraph of its own after the rest.
  IVlxRunningGenerator* generator = aProject ? aProject->Project.Session().RunningGenerator() : nullptr;
  // Outside a report the caret stays where it is and the document is only formatted.
  if (generator && generator->IsReportGenerator()) {
    aEditor.RVData().AddNLW(QString(), 0, 0);
    // The item just added has to be laid out before the caret goes there. MoveCarretToEnd formats
    // again by itself, but the SetCaret branch relies on this call.
    aEditor.Format();
    if (TVlxEditor* editor = aProject->Editing.VlxEditor) editor->MoveCarretToEnd(&aEditor);
    else
      aEditor.SetCaret(aEditor.RVData().ItemCount() - 1,
                       aEditor.RVData().GetOffsAfterItem(aEditor.RVData().ItemCount() - 1));
  } else {
    aEditor.Format();
  }
}

TVlxEditor::TVlxEditor(data::TVlxDataSession& aSession)
    : FSession(aSession),
      FSvcDebugLogging(FindService<vlx::services::IVlxCliServiceDebugLogging>()),
      FSvcGraphics(TryService<vlx::services::IVlxCliServiceGraphics>()),
      FSvcZediVeru(TryService<vlx::services::IVlxCliServiceZediVeru>()),
      FSvcUtils(TryService<vlx::services::IVlxCliServiceUtils>()) {
  // An editor can exist before any helper does, so it makes sure of the registry's first use as
  // well.
  vlx::formats::TZVFormatRegistry::Global();
}

// A report helper with the viewer that holds its document.
struct TVlxEditor::TReport {
  // Declared before Helper so that it is destroyed after it, because the report helper works on
  // this viewer's document.
  std::unique_ptr<TCustomZediVeru> Viewer;
  std::unique_ptr<vlx::doclayout::TZVReportHelper> Helper;
  TVlxReportHandle* Handle = nullptr;
};

TVlxEditor::~TVlxEditor() {
  // The handles are cleared while the controls still exist, so code that looks at one during the
  // teardown finds null and not a freed control.
  for (auto& [control, entry] : FControls) entry.second->Control = nullptr;
  FControls.clear();
  for (auto& [helper, entry] : FReports) entry->Handle->Report = nullptr;
  // The installed test captures this object and must be withdrawn before it goes. With no reports
  // left there is nothing of this object's to withdraw.
  if (!FReports.empty()) SetReportDocumentTest(nullptr);
  FReports.clear();
}

vlx::doclayout::TZVReportHelper* TVlxEditor::CreateTemporaryReportHelper() {
  return Logged(QStringLiteral("TVlxEditor.CreateTemporaryReportHelper"), [&] {
    auto report = std::make_unique<TReport>();
    report->Viewer = std::make_unique<TCustomZediVeru>();
    TVlxEditorHelper* helper = EditingPartOf(FSession).VlxEditorHelper;
    if (!helper) {
      // Made once and kept as a member, because the events of each control it sets up hold its
      // address.
      if (!FOwnHelper) FOwnHelper = std::make_unique<TVlxEditorHelper>(FSession);
      helper = FOwnHelper.get();
    }
    helper->SetupEditorProperties(report->Viewer.get());
    // Options() is copied here, so the reduced set has to be handed back with SetOptions to take
    // effect.
    TZVOptions options = report->Viewer->Options();
    options.Exclude(TZVOption::zvoShowCheckpoints);
    report->Viewer->SetOptions(options);
    report->Helper = std::make_unique<vlx::doclayout::TZVReportHelper>(report->Viewer->RVData());
    // Taken before report is moved into the map; the address serves both as the key and as the
    // caller's reference.
    vlx::doclayout::TZVReportHelper* raw = report->Helper.get();
    FReportHandles.push_back({raw});
    // The element's address is kept, so FReportHandles must be a container that does not move its
    // elements when it grows.
    report->Handle = &FReportHandles.back();
    FReports[raw] = std::move(report);
    // The program's items size and draw themselves as in a report inside these documents.
    SetReportDocumentTest([this](const TCustomZVData* aData) {
      // An item inside a table cell belongs to the cell's own document, so the outermost document
      // is compared with the viewers' documents. A null argument matches none of them and gives
      // false.
      const TCustomZVData* root = aData ? const_cast<TCustomZVData*>(aData)->GetAbsoluteRootData() : nullptr;
      for (const auto& [helper, entry] : FReports)
        if (root == &entry->Viewer->RVData()) return true;
      return false;
    });
    return raw;
  });
}

void TVlxEditor::DestroyTemporaryReportHelper(vlx::doclayout::TZVReportHelper* aReportHelper) {
  Logged(QStringLiteral("TVlxEditor.DestroyTemporaryReportHelper"), [&] {
    // Null does nothing. An address that is not in the map, such as one passed a second time,
    // raises before anything is freed.
    if (!aReportHelper) return;
    auto it = FReports.find(aReportHelper);
    if (it == FReports.end())
      throw EVlxEditorControlError(
          QStringLiteral("The report helper was not made by the editor helper or has already been destroyed"));
    // Must come before the erase, which destroys the entry through which the handle is reached.
    it->second->Handle->Report = nullptr;
    FReports.erase(it);
    if (FReports.empty()) SetReportDocumentTest(nullptr);
  });
}

TVlxReportHandle* TVlxEditor::HandleOf(vlx::doclayout::TZVReportHelper* aReportHelper) {
  auto it = FReports.find(aReportHelper);
  return it == FReports.end() ? nullptr : it->second->Handle;
}

TCustomZediVeru* TVlxEditor::ReportViewer(vlx::doclayout::TZVReportHelper* aReportHelper) const {
  auto it = FReports.find(aReportHelper);
  return it == FReports.end() ? nullptr : it->second->Viewer.get();
}

void TVlxEditor::LogFailure(const QString& aTitle) {
  if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitle);
}

// Makes an editor or a viewer, depending on T. The control is registered only after its set-up, so
// if the set-up throws, the unique_ptr frees the control and neither a handle nor a map entry
// remains.
template <class T>
T* TVlxEditor::MakeControl() {
  auto control = std::make_unique<T>();
  // Without the process's helper, one of this object's own binds the handlers.
  TVlxEditorHelper* helper = EditingPartOf(FSession).VlxEditorHelper;
  if (!helper) {
    if (!FOwnHelper) FOwnHelper = std::make_unique<TVlxEditorHelper>(FSession);
    helper = FOwnHelper.get();
  }
  helper->SetupEditorProperties(control.get());
  T* raw = control.get();
  FHandles.push_back({raw});
  // The map owns the control and also keeps the address of its handle, so FHandles must not move
  // its elements either.
  FControls[raw] = {std::move(control), &FHandles.back()};
  return raw;
}

// Serves editors and viewers alike, since the map is keyed by their common base class.
void TVlxEditor::DestroyControl(TCustomZediVeru* aControl) {
  if (!aControl) return;
  auto it = FControls.find(aControl);
  if (it == FControls.end())
    throw EVlxEditorControlError(
        QStringLiteral("The control was not made by the editor helper or has already been destroyed"));
  it->second.second->Control = nullptr;
  FControls.erase(it);
}

// Compares addresses without touching the control, so it can be asked about a control that is
// already destroyed; an unknown address gives null.
TVlxControlHandle* TVlxEditor::HandleOf(TCustomZediVeru* aControl) {
  auto it = FControls.find(aControl);
  return it == FControls.end() ? nullptr : it->second.second;
}

TCustomZediVeruEdit* TVlxEditor::CreateTemporaryEditor() {
  return Logged(QStringLiteral("TVlxEditor.CreateTemporaryEditor"), [&] { return MakeControl<TCustomZediVeruEdit>(); });
}

TCustomZediVeru* TVlxEditor::CreateTemporaryViewer() {
  return Logged(QStringLiteral("TVlxEditor.CreateTemporaryViewer"), [&] { return MakeControl<TCustomZediVeru>(); });
}

void TVlxEditor::DestroyTemporaryEditor(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.DestroyTemporaryEditor"), [&] { DestroyControl(aControl); });
}

void TVlxEditor::DestroyTemporaryViewer(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.DestroyTemporaryViewer"), [&] { DestroyControl(aControl); });
}

void TVlxEditor::Clear(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.Clear"), [&] {
    if (!aControl) return;
    aControl->Clear();
    aControl->Format();
  });
}

namespace {

// The whole document as stored ZVF; EVlxEditorContentError when the writer answers false.
QByteArray StoredBody(TCustomZediVeru& aControl) {
  vlx::rtl::TBytesStream out;
  if (!WriteStoredForm(aControl.RVData(), out))
    throw EVlxEditorContentError(QStringLiteral("The document could not be written as ZVF"));
  return out.Bytes();
}

}  // namespace

void TVlxEditor::GetContentAsStream(TCustomZediVeru* aControl, vlx::rtl::TStream* aStream) {
  Logged(QStringLiteral("TVlxEditor.GetContentAsStream"), [&] {
    if (!aControl || !aStream) return;
    // Emptied first, so a body shorter than the old content leaves no tail. If StoredBody then
    // raises, the stream stays empty and does not get its old content back.
    aStream->SetSize(0);
    aStream->SetPosition(0);
    const QByteArray body = StoredBody(*aControl);
    aStream->WriteBytes(body);
  });
}

bool TVlxEditor::SetContent(TCustomZediVeru* aControl, vlx::rtl::TStream* aContentStream) {
  return Logged(QStringLiteral("TVlxEditor.SetContent"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !aContentStream) return false;
    const bool ok = ReadStoredForm(editor->RVData(), *aContentStream);
    // A failed read can leave a partly filled document, and ReadOnly then keeps it from being
    // edited. The next successful call lifts this again. A null stream or a plain viewer returns
    // earlier and changes nothing.
    editor->ReadOnly = !ok;
    // The old selection refers to positions in the content that was just replaced.
    editor->Deselect();
    return ok;
  });
}

void TVlxEditor::SetAsTopicContent(TCustomZediVeru* aControl, const QString& aTopicId) {
  Logged(QStringLiteral("TVlxEditor.SetAsTopicContent(OBJECT, \"%1\")").arg(aTopicId), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor) return;
    // The body is complete before the project is asked for, so a failed write raises while the
    // topic still has its old content.
    const QByteArray body = StoredBody(*editor);
    // Without a project nothing is stored and no error is raised.
    if (data::TVlxProjectScope* project = FSession.FindProjectScope()) project->Topics().SetTopicContent(aTopicId, body);
  });
}

bool TVlxEditor::InsertTopicContent(TCustomZediVeru* aControl, const QString& aTopicId,
                                    vlx::rtl::TReadWarnings& aWarnings) {
  return Logged(QStringLiteral("TVlxEditor.InsertTopicContent(OBJECT, \"%1\")").arg(aTopicId), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    const std::optional<TVlxEditingContext> project = FindEditingContext(FSession);
    // A missing editor or project counts as success here, whereas InsertStream answers false for a
    // missing editor.
    if (!editor || !project) return true;
    return AppendStoredBody(*project, *editor, aTopicId, aWarnings);
  });
}

bool TVlxEditor::InsertStream(TCustomZediVeru* aControl, vlx::rtl::TStream* aStream,
                              vlx::rtl::TReadWarnings& aWarnings) {
  return Logged(QStringLiteral("TVlxEditor.InsertStream"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    // An empty stream is turned away before PrepareCaretInsertion, which in a report would already
    // have added an empty paragraph.
    if (!editor || !aStream || aStream->Size() == 0) return false;
    const std::optional<TVlxEditingContext> project = FindEditingContext(FSession);
    PrepareCaretInsertion(project ? &*project : nullptr, *editor);
    const bool done = editor->InsertZVF(*aStream, aWarnings);
    // The library belongs to a project, so without one the inserted pictures are left as they are
    // in the document.
    if (done && project) ImportImagesToLibrary(*project, editor);
    return done;
  });
}

bool TVlxEditor::InsertFile(TCustomZediVeru* aControl, const QString& aFilePath) {
  const std::optional<TVlxEditingContext> project = FindEditingContext(FSession);
  // The namespace is needed: inside this member, the bare name would find TVlxEditor::InsertFile
  // itself and not the free function.
  return editing::InsertFile(project ? &*project : nullptr, aControl, aFilePath);
}

void TVlxEditor::MoveCarretToEnd(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.MoveCarretToEnd"), [&] {
    // An empty document has no last item; the index below would be -1.
    if (!aControl || aControl->RVData().ItemCount() == 0) return;
    // Cell editing ends first because the position below is an item number of the main document,
    // not of a table cell.
    aControl->EndCellEditing();
    aControl->Format();
    TCustomZVData& data = aControl->RVData();
    const int last = data.ItemCount() - 1;
    // After the last item, also after the last character of a text item.
    aControl->SetCaret(last, data.GetOffsAfterItem(last));
    aControl->Invalidate();
  });
}

QString TVlxEditor::GetContentAsText(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetContentAsText"), [&] {
    if (!aControl) return QString();
    vlx::rtl::TBytesStream out;
    try {
      vlx::formats::TZVFormatRegistry::Global().Write(
          out, {aControl->Style(), &aControl->RVData()},
          vlx::formats::TZVTextWriteOptions{.LineWidth = 1, .Signature = false});
    } catch (const vlx::rtl::EWriteError&) {
      // What was written before the failure is the text.
    }
    const QByteArray& bytes = out.Bytes();
    // The bytes are read as UTF-16 units of two bytes each, so 10 bytes give 5 characters and an
    // odd last byte is dropped. QString copies them, so the result does not depend on the local
    // stream.
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  });
}

namespace {

// The program's XML settings for a file: root "vlxdoc", UTF-8, styles with their names, pictures as
// files in the file's folder, no background, styles loaded in replace mode.
vlx::formats::TZVXmlOptions ProgramXml(const QString& aFilePath) {
  // absolutePath has no slash at the end except for a root folder, so one is added only where it
  // is missing: /docs/a.xml gives /docs/, while /a.xml keeps a single slash.
  QString folder = QDir::cleanPath(QFileInfo(aFilePath).absolutePath());
  if (!folder.endsWith(u'/')) folder += u'/';
  return {.RootElement = QStringLiteral("vlxdoc"),
          .Encoding = QStringLiteral("UTF-8"),
          .Program = true,
          .BasePath = folder};
}

}  // namespace

void TVlxEditor::LoadFromXml(TCustomZediVeru* aControl, const QString& aFilePath) {
  Logged(QStringLiteral("TVlxEditor.LoadFromXml(OBJECT, \"%1\")").arg(aFilePath), [&] {
    if (!aControl) return;
    vlx::rtl::TFileStream file(aFilePath, vlx::rtl::TFileStream::TMode::fmOpenRead);
    // The warnings are collected for the reader and end with this call; the caller is not told of
    // them.
    vlx::rtl::TReadWarnings warnings;
    vlx::formats::TZVFormatRegistry::Global().Read(file, {aControl->Style(), &aControl->RVData()},
                                                   ProgramXml(aFilePath), warnings);
    aControl->Format();
  });
}

void TVlxEditor::SaveToXml(TCustomZediVeru* aControl, const QString& aFilePath) {
  Logged(QStringLiteral("TVlxEditor.SaveToXml(OBJECT, \"%1\")").arg(aFilePath), [&] {
    if (!aControl) return;
    // Written whole before the file is made, as the XML component's own save does.
    vlx::rtl::TBytesStream out;
    vlx::formats::TZVFormatRegistry::Global().Write(out, {aControl->Style(), &aControl->RVData()},
                                                    ProgramXml(aFilePath));
    // fmCreate empties an existing file, so it is opened only once the writer has succeeded; a
    // failure before this point leaves the old file as it was.
    vlx::rtl::TFileStream file(aFilePath, vlx::rtl::TFileStream::TMode::fmCreate);
    file.WriteBytes(out.Bytes());
  });
}

QString TVlxEditor::GetContentAsHtml(TCustomZediVeru* aControl, QString& aCssContent) {
  return Logged(QStringLiteral("TVlxEditor.GetContentAsHtml"), [&] {
    // Cleared before the first return, so a caller never finds older CSS beside an empty or failed
    // result.
    aCssContent.clear();
    if (!aControl || !aControl->Style()) return QString();
    IVlxRunningGenerator* generator = FSession.RunningGenerator();
    // The HTML and CSS options come from this one object, so both parts are written for the same
    // kind of export.
    const TVlxHtmlBodyExport exported = TVlxHtmlBodyExport::For(generator);
    std::function<void(int, int)> progress;
    // Set only during a generator run; otherwise an empty function is passed on. It holds the
    // generator by plain pointer and serves just the HTML write below.
    if (generator)
      progress = [generator](int aStage, int aPercent) { generator->DoOnZvProgress(aStage, aPercent); };
    QByteArray html;
    try {
      html = WriteDocument(*aControl, QStringLiteral("html"), exported.HtmlOptions(), std::move(progress));
    } catch (const EZediVeruError&) {
      // Only a failed HTML write is turned into EVlxEditorContentError; what the CSS write raises
      // further down reaches the caller unchanged.
      throw EVlxEditorContentError(QStringLiteral("The content could not be written as HTML"));
    }
    aCssContent = QString::fromUtf8(WriteDocument(*aControl, QStringLiteral("css"), exported.CssOptions()));
    return QString::fromUtf8(html);
  });
}

}  // namespace vlx::editing
