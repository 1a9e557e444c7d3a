// The editor helper's operations at the caret or on the selection: picture properties, paragraph
// and page breaks, anchors, style templates. "Picture" means an editor whose current item is a
// picture; otherwise getters answer 0 or the empty text and setters do nothing. Each change
// reformats the touched paragraphs and reports the editor changed.
#include "data/connection/service_access.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/caret_insert_p.h"
#include "editing/style_copies_p.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/syntax/syntax_highlighter.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// Gives the spelling of a flag inside the operation titles that LogFailure writes when a call
// fails.
QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Accepts nullptr, so the result of PictureEditor can be passed straight in. The cast also answers
// nullptr when there is no current item or it is not a picture.
TZVGraphicItemInfo* CurrentPicture(TCustomZediVeruEdit* aEditor) {
  return aEditor ? dynamic_cast<TZVGraphicItemInfo*>(aEditor->GetCurrentItem()) : nullptr;
}

// The value starts at 0 and is only touched when there is a picture, so an answer of 0 can mean
// "no picture" as well as a stored 0.
int ExtraInt(TCustomZediVeruEdit* aEditor, TZVExtraItemProperty aProp) {
  TZVGraphicItemInfo* picture = CurrentPicture(aEditor);
  std::int32_t value = 0;
  if (picture) picture->GetExtraIntProperty(aProp, value);
  return value;
}

// Shared path of the colour, margin and padding setters. CanChange is asked before the item is
// touched, and Changed is reported only after the property has been written. The value is handed
// on as given, without a range check or dpi conversion.
void SetExtraInt(TCustomZediVeruEdit* aEditor, TZVExtraItemProperty aProp, int aValue) {
  TZVGraphicItemInfo* picture = CurrentPicture(aEditor);
  if (!picture || !aEditor->CanChange()) return;
  picture->SetExtraIntProperty(aProp, aValue);
  aEditor->Changed();
}

// Rounds halves to even, as the sizes converted to 96 dots per inch do.
int RoundHalfEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

}  // namespace

// Answers the editor only while its current item is a picture. Setters rely on this: once the
// result is not null, they use CurrentPicture(editor) without another null check.
TCustomZediVeruEdit* TVlxEditor::PictureEditor(TCustomZediVeru* aControl) {
  auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
  return CurrentPicture(editor) ? editor : nullptr;
}

// A viewer and nullptr both fail the cast and give nullptr. Unlike PictureEditor, this accepts
// every kind of item.
TCustomZVItemInfo* TVlxEditor::GetCurrentItem(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentItem"), [&]() -> TCustomZVItemInfo* {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    return editor ? editor->GetCurrentItem() : nullptr;
  });
}

QString TVlxEditor::GetCurrentPictureAltText(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentItem"), [&] {
    QString alt;
    // Without a picture, alt keeps its initial empty text, which is then the answer.
    if (TZVGraphicItemInfo* picture = CurrentPicture(PictureEditor(aControl)))
      picture->GetExtraStrProperty(TZVExtraItemStrProperty::zvespAlt, alt);
    return alt;
  });
}

// The new text becomes part of the operation title, so a failure's log entry shows what was being
// set.
void TVlxEditor::SetCurrentPictureAltText(TCustomZediVeru* aControl, const QString& anAltText) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.SetCurrentPictureAltText(OBJECT, \"%s\")"), {anAltText}), [&] {
    TCustomZediVeruEdit* editor = PictureEditor(aControl);
    if (!editor || !editor->CanChange()) return;
    CurrentPicture(editor)->SetExtraStrProperty(TZVExtraItemStrProperty::zvespAlt, anAltText);
    editor->Changed();
  });
}

TColor TVlxEditor::GetCurrentPictureBackColor(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentPictureBackColor"), [&] {
    // The colour travels as a plain integer property; the setter makes the opposite cast, so both
    // casts have to stay in step.
    return static_cast<TColor>(ExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepColor));
  });
}

void TVlxEditor::SetCurrentPictureBackColor(TCustomZediVeru* aControl, TColor aColor) {
  Logged(QStringLiteral("TVlxEditor.SetCurrentPictureBackColor"),
         [&] { SetExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepColor, static_cast<int>(aColor)); });
}

namespace {

// Measures one side of the current picture in pixels of the innermost document, which is a table
// cell's own document while a cell is edited. SetPictureSize uses it with aConvert false, so that
// both sides are compared in the same unit.
int PictureSize(TCustomZediVeruEdit* aEditor, bool aWidth, bool aConvert) {
  TZVGraphicItemInfo* picture = CurrentPicture(aEditor);
  if (!picture) return 0;
  TCustomZVData& data = aEditor->InnermostDocument();
  const int ppi = data.GetDocumentPixelsPerInch();
  const int size =
      aWidth ? picture->GetImageWidth(aEditor->Style(), ppi) : picture->GetImageHeight(aEditor->Style(), ppi);
  // A resolution of 0 or less cannot be converted, so the size is answered as it is instead of
  // dividing by it.
  if (!aConvert || ppi <= 0) return size;
  // For example, 200 pixels at 120 ppi become 200 * 96 / 120 = 160. A half goes to the even
  // neighbour: 5 pixels at 192 ppi are 2.5 and become 2.
  return RoundHalfEven(static_cast<double>(size) * 96.0 / ppi);
}

// The new size of one side; with proportions kept the other side follows (never to 0).
void SetPictureSize(TCustomZediVeruEdit* aEditor, bool aWidth, int aNewSize, bool aConstrain) {
  // Image maps and barcodes keep the size of their library picture.
  if (!CurrentPicture(aEditor) || !CurrentPicture(aEditor)->Resizable || !aEditor->CanChange()) return;
  // 0 means that the other side is left alone. It stays so when proportions are not kept, or when
  // the current size is below 1 and gives no ratio.
  int other = 0;
  if (aConstrain) {
    // Both sides are read before either is written; reading them after the new size is set would
    // lose the old ratio.
    const int own = PictureSize(aEditor, aWidth, false);
    const int otherNow = PictureSize(aEditor, !aWidth, false);
    // A picture of 300 x 200 given the width 150 gets the height 200 * 150 / 300 = 100. The
    // division drops the fraction: 300 x 2 given the width 100 yields 200 / 300 = 0, so the height
    // is not written.
    other = own >= 1 ? otherNow * aNewSize / own : 0;
  }
  TZVGraphicItemInfo* picture = CurrentPicture(aEditor);
  picture->SetExtraIntProperty(aWidth ? TZVExtraItemProperty::zvepImageWidth : TZVExtraItemProperty::zvepImageHeight,
                               aNewSize);
  if (other > 0)
    picture->SetExtraIntProperty(aWidth ? TZVExtraItemProperty::zvepImageHeight : TZVExtraItemProperty::zvepImageWidth,
                                 other);
  aEditor->Changed();
}

}  // namespace

// With aDoConvertTo96Dpi the answer is scaled from the document's resolution to 96 dpi; otherwise
// it is in document pixels.
int TVlxEditor::GetCurrentPictureWidth(TCustomZediVeru* aControl, bool aDoConvertTo96Dpi) {
  return Logged(
      rtl::Format(QStringLiteral("TVlxEditor.GetCurrentPictureWidt(OBJECT, %s)"), {BoolText(aDoConvertTo96Dpi)}),
      [&] { return PictureSize(PictureEditor(aControl), true, aDoConvertTo96Dpi); });
}

int TVlxEditor::GetCurrentPictureHeight(TCustomZediVeru* aControl, bool aDoConvertTo96Dpi) {
  return Logged(
      rtl::Format(QStringLiteral("TVlxEditor.GetCurrentPictureHeight(OBJECT, %s)"), {BoolText(aDoConvertTo96Dpi)}),
      [&] { return PictureSize(PictureEditor(aControl), false, aDoConvertTo96Dpi); });
}

// aNewWidth is written without conversion and is compared with the unconverted width when
// proportions are kept. It therefore pairs with GetCurrentPictureWidth called with
// aDoConvertTo96Dpi false: at 144 ppi a width of 150 reads as 100 when converted.
void TVlxEditor::SetCurrentPictureWidth(TCustomZediVeru* aControl, int aNewWidth, bool aDoConstrainProportions) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.SetCurrentPictureWidth(OBJECT, %d, %s)"),
                     {aNewWidth, BoolText(aDoConstrainProportions)}),
         [&] { SetPictureSize(PictureEditor(aControl), true, aNewWidth, aDoConstrainProportions); });
}

// Works as the width setter does with the sides swapped: with proportions kept, the width follows
// the height.
void TVlxEditor::SetCurrentPictureHeight(TCustomZediVeru* aControl, int aNewHeight, bool aDoConstrainProportions) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.SetCurrentPictureHeight(OBJECT, %d, %s)"),
                     {aNewHeight, BoolText(aDoConstrainProportions)}),
         [&] { SetPictureSize(PictureEditor(aControl), false, aNewHeight, aDoConstrainProportions); });
}

// Left and right share the one outer horizontal spacing property, so they cannot differ.
int TVlxEditor::GetCurrentPictureMarginLeftRight(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentPictureMarginLeftRight"),
                [&] { return ExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepOuterHSpacing); });
}

void TVlxEditor::SetCurrentPictureMarginLeftRight(TCustomZediVeru* aControl, int aNewMargin) {
  Logged(rtl::Format(QStringLiteral("SetCurrentPictureMarginLeftRight(OBJECT, %d)"), {aNewMargin}),
         [&] { SetExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepOuterHSpacing, aNewMargin); });
}

// Top and bottom likewise share the outer vertical spacing property.
int TVlxEditor::GetCurrentPictureMarginTopBottom(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentPictureMarginTopBottom"),
                [&] { return ExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepOuterVSpacing); });
}

void TVlxEditor::SetCurrentPictureMarginTopBottom(TCustomZediVeru* aControl, int aNewMargin) {
  Logged(rtl::Format(QStringLiteral("SetCurrentPictureMarginTopBottom(OBJECT, %d)"), {aNewMargin}),
         [&] { SetExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepOuterVSpacing, aNewMargin); });
}

// Padding is the zvepSpacing property, separate from the two outer spacings used for the margins.
int TVlxEditor::GetCurrentPicturePadding(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentPicturePadding"),
                [&] { return ExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepSpacing); });
}

void TVlxEditor::SetCurrentPicturePadding(TCustomZediVeru* aControl, int aNewSpacing) {
  Logged(rtl::Format(QStringLiteral("SetCurrentPicturePadding(OBJECT, %d)"), {aNewSpacing}),
         [&] { SetExtraInt(PictureEditor(aControl), TZVExtraItemProperty::zvepSpacing, aNewSpacing); });
}

// VAlign is a member of the picture item and not an extra property, so this pair does not go
// through ExtraInt and SetExtraInt.
int TVlxEditor::GetCurrentPictureVAlign(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentPictureVAlign"), [&] {
    TZVGraphicItemInfo* picture = CurrentPicture(PictureEditor(aControl));
    return picture ? static_cast<int>(picture->VAlign) : 0;
  });
}

// aVAlign must be the number of a TZVVAlign value, because it is cast directly.
void TVlxEditor::SetCurrentPictureVAlign(TCustomZediVeru* aControl, int aVAlign) {
  Logged(QStringLiteral("TVlxEditor.SetCurrentPictureVAlign"), [&] {
    TCustomZediVeruEdit* editor = PictureEditor(aControl);
    if (!editor || !editor->CanChange()) return;
    CurrentPicture(editor)->VAlign = static_cast<TZVVAlign>(aVAlign);
    editor->Changed();
  });
}

void TVlxEditor::SetCurrentCellsAlignment(TCustomZediVeru* aControl, int anHVAlignment) {
  Logged(QStringLiteral("TVlxEditor.SetCurrentCellsAlignment"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    // Only 0 to 8 are valid, as the value indexes the two tables of three entries below. The style
    // sheet is needed because horizontal alignment is applied through paragraph styles.
    if (!editor || !editor->CanChange() || !editor->Style() || anHVAlignment < 0 || anHVAlignment > 8) return;
    TZVTableItemInfo* table = editor->EditedTable();
    // When no cell is being edited, the table can still be the current item itself, with cells
    // selected in it.
    if (!table) table = dynamic_cast<TZVTableItemInfo*>(editor->GetCurrentItem());
    if (!table) return;
    int top = 0, left = 0, cols = 1, rows = 1;
    auto* edited = editor->EditedTable() ? dynamic_cast<TZVTableCellData*>(&editor->InnermostDocument()) : nullptr;
    const bool cellSelection = table->GetNormalizedSelectionBounds(false, top, left, cols, rows);
    // Without selected cells, the target is the edited cell, whose position goes into top and
    // left. This depends on cols and rows still being 1. A table that is merely the current item,
    // with neither, is left unchanged.
    if (!cellSelection && !(edited && table->GetCellPosition(edited, top, left))) return;
    static constexpr TZVAlignment kHorizontal[] = {TZVAlignment::zvaLeft, TZVAlignment::zvaCenter,
                                                   TZVAlignment::zvaRight};
    static constexpr TZVCellVAlign kVertical[] = {TZVCellVAlign::zvcTop, TZVCellVAlign::zvcMiddle,
                                                  TZVCellVAlign::zvcBottom};
    // The value packs both directions: 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
    const TZVAlignment horizontal = kHorizontal[anHVAlignment % 3];
    TZVStyle& style = *editor->Style();
    // Aligns whole paragraphs, because all items of a paragraph must carry the same ParaNo. It
    // steps back to the start of the first paragraph and runs past aLast until the next paragraph
    // starts. With paragraphs starting at items 0, 2 and 4, a range of 1 to 2 changes items 0 to
    // 3.
    auto align = [&](TCustomZVData& aCell, int aFirst, int aLast) {
      for (int i = aCell.GetFirstParaItem(aFirst); i < aCell.ItemCount() && (i <= aLast || !aCell.IsParaStart(i)); ++i)
        aCell.GetItem(i)->ParaNo =
            ParaStyleWith(style, aCell.GetItem(i)->ParaNo, [&](TParaInfo& s) { s.SetAlignment(horizontal); });
    };
    for (int r = top; r < top + rows; ++r)
      for (int c = left; c < left + cols; ++c) {
        TZVTableCellData* cell = table->Cells(r, c);
        // A position in the rectangle may have no cell of its own and is then skipped.
        if (!cell) continue;
        // The vertical position is set before the check for an empty cell, so cells without items
        // receive it too.
        table->SetCellVAlign(kVertical[anHVAlignment / 3], r, c);
        if (cell->ItemCount() == 0) continue;
        // The range starts as the whole cell. Only the edited cell, when no cells are selected, is
        // narrowed to the editor's text selection.
        int si = 0, so = 0, ei = cell->ItemCount() - 1, eo = 0;
        if (!cellSelection && cell == edited) editor->GetNormalizedSelection(si, so, ei, eo);
        align(*cell, std::max(si, 0), ei);
      }
    editor->Changed();
  });
}

// The id goes to ApplyStyleTemplate unchanged; a viewer or nullptr is ignored.
void TVlxEditor::ApplyStyleToSelection(TCustomZediVeru* aControl, int aStyleId) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.ApplyStyleToSelection(OBJECT, \"%d\""), {aStyleId}), [&] {
    if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl)) editor->ApplyStyleTemplate(aStyleId);
  });
}

void TVlxEditor::ConvertParagraphBreaksToLineBreaks(TCustomZediVeru* aControl, bool aDoProcessSelectionOnly) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.ConvertParagraphBreaksToLineBreaks(EDITOR, %s)"),
                     {BoolText(aDoProcessSelectionOnly)}),
         [&] {
           auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
           if (!editor) {
             // The other operations here ignore a wrong control silently; this one leaves a
             // warning, provided the logging service exists.
             if (FSvcDebugLogging)
               FSvcDebugLogging->LogWarning(QStringLiteral("EDITOR must be a TCustomZediVeruEdit to use this method"));
             return;
           }
           if (!editor->CanChange()) return;
           TCustomZVData& data = editor->InnermostDocument();
           if (data.ItemCount() == 0) return;
           // The range starts as the whole innermost document and is narrowed only when a
           // selection was asked for, exists and could be read.
           int first = 0, last = data.ItemCount() - 1;
           int si, so, ei, eo;
           if (aDoProcessSelectionOnly && editor->SelectionExists() && editor->GetNormalizedSelection(si, so, ei, eo)) {
             first = si;
             last = ei;
           }
           // Item 0 has no item before it to join, and the loop reads item i - 1, so the range
           // starts at 1 at the earliest.
           first = std::max(first, 1);
           for (int i = last; i >= first; --i) {
             TCustomZVItemInfo* item = data.GetItem(i);
             TCustomZVItemInfo* prev = data.GetItem(i - 1);
             // Skipped are items that already continue a line or follow a line break, list
             // markers, and items after a full-width item. The rest join the paragraph before
             // them: four plain one-item paragraphs become one paragraph of four lines.
             if (item->SameAsPrev() || item->BR() || item->StyleNo == zvsListMarker ||
                 prev->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth))
               continue;
             item->SetBR(true);
           }
           editor->Changed();
           // The paragraph structure may have changed in many places, so the whole document is
           // laid out again.
           editor->Format();
         });
}

// Works in the innermost document, so inside a table cell it addresses the cell's paragraph;
// TogglePageBreak addresses the main document instead. The break goes on the paragraph's first
// item, even when the caret is in a later one.
void TVlxEditor::InsertPageBreakBeforeCurrentItem(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.InsertPageBreakBeforeCurrentItem"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !editor->CanChange() || editor->CurItemNo() < 0) return;
    TCustomZVData& data = editor->InnermostDocument();
    data.SetPageBreaksBeforeItems(data.GetFirstParaItem(editor->CurItemNo()), true);
    editor->Changed();
  });
}

void TVlxEditor::TogglePageBreak(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.TogglePageBreak"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !editor->CanChange() || editor->CurItemNo() < 0) return;
    // The page break belongs to the first item of the current paragraph of the control's document.
    TCustomZVData& data = editor->RVData();
    int itemNo = editor->CurItemNo();
    // While a cell is edited, the current item number does not refer to the main document, so the
    // item number of the table there is used. A negative number means there is nothing to toggle.
    if (editor->EditedTable()) itemNo = data.GetItemNo(editor->EditedTable());
    if (itemNo < 0) return;
    const int first = data.GetFirstParaItem(itemNo);
    bool hasBreak = false;
    try {
      hasBreak = data.GetPageBreaksBeforeItems(first);
    } catch (...) {
      // A failed read is logged and not raised. hasBreak is then still false, so the toggle
      // switches the break on.
      rtl::WarnCurrentException(rtl::lcEditing(), "TVlxEditor.TogglePageBreak");
    }
    data.SetPageBreaksBeforeItems(first, !hasBreak);
    editor->Changed();
  });
}

// Only reads, so it works on viewers as well as editors. Names are listed as found, without
// sorting or removing duplicates.
QStringList TVlxEditor::GetAnchorList(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetAnchorList"), [&] {
    QStringList names;
    if (!aControl) return names;
    // Visits the items in order and descends into their sub-documents, such as table cells. An
    // item's own anchor comes before those inside it. The std::function lets the lambda call
    // itself.
    std::function<void(TCustomZVData&)> walk = [&](TCustomZVData& aData) {
      for (int i = 0; i < aData.ItemCount(); ++i) {
        TCustomZVItemInfo* item = aData.GetItem(i);
        if (item->Checkpoint) names << item->Checkpoint->Name;
        for (int s = 0; s < item->SubZVDataCount(); ++s)
          if (TCustomZVData* sub = item->SubZVData(s)) walk(*sub);
      }
    };
    walk(aControl->RVData());
    return names;
  });
}

// An empty answer means no editor, no current item or no anchor on it.
QString TVlxEditor::GetCurrentAnchorName(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetCurrentAnchorName"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    TCustomZVItemInfo* item = editor ? editor->GetCurrentItem() : nullptr;
    return item && item->Checkpoint ? item->Checkpoint->Name : QString();
  });
}

void TVlxEditor::InsertAnchorBeforeCurrentItem(TCustomZediVeru* aControl, const QString& aName) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.InsertAnchorBeforeCurrentItem(OBJECT, \"%s\")"), {aName}), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    // An empty name is refused, since GetCurrentAnchorName uses the empty text to say that there
    // is no anchor.
    if (!editor || aName.isEmpty() || !editor->CanChange() || editor->CurItemNo() < 0) return;
    editor->InnermostDocument().SetCheckpointInfo(editor->CurItemNo(), QString(), aName, false);
    editor->Changed();
  });
}

void TVlxEditor::RemoveCurrentAnchor(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.RemoveCurrentAnchor"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !editor->CanChange() || editor->CurItemNo() < 0) return;
    // The editor is reported changed only when an anchor was really removed.
    if (editor->InnermostDocument().RemoveCheckpoint(editor->CurItemNo())) editor->Changed();
  });
}

void TVlxEditor::SyntaxHighlightSelection(TCustomZediVeru* aControl, const QString& aLanguageCode) {
  Logged(rtl::Format(QStringLiteral("TVlxEditor.SyntaxHighlightSelection(OBJECT, \"%s\")"), {aLanguageCode}), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !editor->CanChange()) return;
    // This must come before GetSelText, so that the highlighter receives the code with line breaks
    // in place of paragraph breaks. The call logs its own failures, so an exception from it is
    // logged under both titles.
    ConvertParagraphBreaksToLineBreaks(editor, true);
    // The service is looked up on each call and may be absent; the test below covers that together
    // with a language it cannot highlight.
    auto highlighter = data::FindService<services::IVlxCliServiceSyntaxHighlighter>();
    vlx::rtl::TBytesStream html;
    if (!highlighter || !highlighter->HighlightCodeToHTMLStream(editor->GetSelText(), aLanguageCode, &html)) return;
    // The local copy keeps the HTML alive while InsertHtmlAtCaret reads it through the pointer.
    const QByteArray bytes = html.Bytes();
    InsertHtmlAtCaret(*editor, nullptr, &bytes, FSession.RunningGenerator());
  });
}

}  // namespace vlx::editing
