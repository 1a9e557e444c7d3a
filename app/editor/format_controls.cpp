/*
 * Turns the input of the formatting controls into values and applies them to the editor that the
 * source returns at the time of the call. Font and table edits go through FActions, while picture
 * edits go through PictureEdit, which checks the value, opens an undo step, makes the change and
 * reads the picture back. The picture shown last is shared state between those edits and
 * TakePictureToShow, so an edit from a box does not make the tab fill itself again. The styles
 * dialog stands apart: RunStylesDialog lends a sheet to a temporary editor, and
 * TVlxStyleTemplatesEditor changes the templates of a sheet.
 */
#include "app/editor/format_controls.h"

#include <algorithm>
#include <cmath>

#include "data/session/data_session.h"
#include "data/styles/func_styles.h"
#include "document/model/zvitems.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/vlx_editor.h"

namespace vlx::app {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;
using vlx::editing::TVlxEditor;
using vlx::editing::TVlxEditorHelper;

QStringList FontSizeBoxItems() {
  return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
          QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
          QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
          QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
}

std::optional<int> FontSizeHalfPoints(const QString& aText) {
  bool ok = false;
  const double points = aText.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(points)) return std::nullopt;
  // For "10.3" this is 20.6, which rounds to 21 half points; "10.25" gives 20.5, a tie, and goes
  // to the even 20.
  const double doubled = points * 2;
  // Far beyond any font: no half-point count.
  if (doubled >= 1e6) return std::nullopt;
  // The default rounding mode takes ties to even.
  const int halfPoints = static_cast<int>(std::nearbyint(doubled));
  // "0.25" doubles to 0.5, ties to 0 and is refused here, while "0.3" gives 0.6, rounds up to 1
  // and passes.
  if (halfPoints < 1) return std::nullopt;
  return halfPoints;
}

QString FontSizeText(int aHalfPoints) {
  // An odd count is a whole number of points and a half, so one decimal is exact. The division by
  // 2.0 keeps the half that an integer division would drop.
  return aHalfPoints % 2 == 0 ? QString::number(aHalfPoints / 2) : QString::number(aHalfPoints / 2.0, 'f', 1);
}

TVlxTableSize TableGallerySize(int anItem) {
  // The first value is (anItem + 1) / 10 rounded up. Item 23 gives (24 + 9) / 10 = 3 rows and 23 %
  // 10 + 1 = 4 columns; item 0 gives a table of one cell.
  return {(anItem + 1 + kTableGalleryColumns - 1) / kTableGalleryColumns, anItem % kTableGalleryColumns + 1};
}

bool TableGalleryItemSelected(int anItem, int aHotItem) {
  // Once the column is not right of the hot one, comparing the plain item numbers is the same as
  // comparing rows. With hot item 23, item 12 is in, item 14 is out by its column and item 33 by
  // its number. A negative hot item selects nothing.
  return anItem >= 0 && aHotItem >= 0 && anItem % kTableGalleryColumns <= aHotItem % kTableGalleryColumns &&
         anItem <= aHotItem;
}

QList<TVlxStyleGalleryItem> StyleGalleryItems(const TZVStyle* aStyle) {
  QList<TVlxStyleGalleryItem> items;
  // A null sheet gives an empty gallery.
  if (!aStyle) return items;
  const TZVStyleTemplateCollection& templates = aStyle->StyleTemplates();
  for (int i = 0; i < templates.Count(); ++i) {
    const TZVStyleTemplate& t = templates[i];
    if (!t.QuickAccess()) continue;
    // The template's font over the sheet's first text style.
    TFontInfo font(nullptr);
    // The first text style supplies what the template does not define. A sheet without text styles
    // leaves the defaults of TFontInfo as the base, since there is no index 0 to read.
    if (aStyle->TextStyles().Count() > 0) font.Assign(aStyle->TextStyles()[0]);
    TZVStyleTemplate::ApplyToTextStyle(&t, font, nullptr);
    TVlxStyleGalleryItem item;
    item.Id = t.Id();
    item.Caption = GetStyleDisplayName(t.Name(), false);
    item.FontName = font.FontName();
    item.SizeDouble = font.SizeDouble();
    item.Color = font.Color();
    item.Bold = font.Style().Contains(TFontStyle::fsBold);
    item.Italic = font.Style().Contains(TFontStyle::fsItalic);
    item.Underline = font.Style().Contains(TFontStyle::fsUnderline);
    item.StrikeOut = font.Style().Contains(TFontStyle::fsStrikeOut);
    items << item;
  }
  return items;
}

QString StyleGallerySample() { return QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz"); }

QStringList EditorContextMenuActions() {
  // The list opens with a separator because the window appends these entries below those the menu
  // already has.
  return {QString(),
          QStringLiteral("actnInsertCondition"),
          QString(),
          QStringLiteral("actnTopicAddToKeywords"),
          QString(),
          QStringLiteral("actnCut"),
          QStringLiteral("actnCopy"),
          QStringLiteral("actnPaste")};
}

QStringList ContextMenuSuggestions(const QStringList& aSuggestions) {
  return vlx::editing::CutSuggestions(aSuggestions, kSuggestionLimit, kSuggestionLimit);
}

// Resolves fonts the same way as StyleGalleryItems but lists templates without quick access too,
// so the dialog can switch it on. SetFont also compares two of these lists to find out whether it
// changed something.
QList<TVlxStyleTemplateEntry> TVlxStyleTemplatesEditor::Entries() const {
  QList<TVlxStyleTemplateEntry> entries;
  const TZVStyleTemplateCollection& templates = FStyle.StyleTemplates();
  for (int i = 0; i < templates.Count(); ++i) {
    const TZVStyleTemplate& t = templates[i];
    TFontInfo font(nullptr);
    if (FStyle.TextStyles().Count() > 0) font.Assign(FStyle.TextStyles()[0]);
    TZVStyleTemplate::ApplyToTextStyle(&t, font, nullptr);
    TVlxStyleTemplateEntry entry;
    entry.Id = t.Id();
    entry.Caption = GetStyleDisplayName(t.Name(), false);
    entry.QuickAccess = t.QuickAccess();
    entry.Font.Name = font.FontName();
    entry.Font.SizeDouble = font.SizeDouble();
    entry.Font.Bold = font.Style().Contains(TFontStyle::fsBold);
    entry.Font.Italic = font.Style().Contains(TFontStyle::fsItalic);
    entry.Font.Underline = font.Style().Contains(TFontStyle::fsUnderline);
    entry.Font.StrikeOut = font.Style().Contains(TFontStyle::fsStrikeOut);
    entry.Font.Color = font.Color();
    entry.Font.BackColor = font.BackColor();
    entries << entry;
  }
  return entries;
}

bool TVlxStyleTemplatesEditor::SetQuickAccess(int anId, bool aValue) {
  TZVStyleTemplate* t = FStyle.StyleTemplates().FindItemById(anId);
  // Setting the value it already has counts as no change, so the caller can take true as a reason
  // to refresh.
  if (!t || t->QuickAccess() == aValue) return false;
  t->SetQuickAccess(aValue);
  return true;
}

bool TVlxStyleTemplatesEditor::SetFont(int anId, const TVlxFontFormat& aFont) {
  TZVStyleTemplate* t = FStyle.StyleTemplates().FindItemById(anId);
  if (!t) return false;
  // The result comes from comparing resolved entries of the whole sheet before and after. False
  // for a known template therefore means that no resolved entry differs, not that the template was
  // left unwritten.
  const QList<TVlxStyleTemplateEntry> before = Entries();
  TZVSTFontInfo& font = t->TextStyle();
  // A copy that collects the newly defined properties; the template gets it back in one go at the
  // end. The font above is a reference, so its setters act on the template at once.
  TZVFontInfoProperties valid = t->ValidTextProperties();
  using P = TZVFontInfoProperty;
  // Bold, italic, underline and strikeout share one set, so it is read, changed in one flag and
  // written back to keep the others. The property is marked as defined also when the flag is
  // switched off: the template then says "not bold" instead of leaving bold open.
  auto style = [&](bool aOn, TFontStyle aStyle, P aProperty) {
    TFontStyles styles = font.Style();
    if (aOn) styles.Include(aStyle);
    else styles.Exclude(aStyle);
    font.SetStyle(styles);
    valid.Include(aProperty);
  };
  // An empty name is skipped even when marked valid, and the template's set of defined properties
  // stays as it was. The size below is treated the same way when it is not positive.
  if (aFont.Valid & TVlxFontFormat::fName && !aFont.Name.isEmpty())
    font.SetFontName(aFont.Name), valid.Include(P::zvfiFontName);
  if (aFont.Valid & TVlxFontFormat::fSize && aFont.SizeDouble > 0)
    font.SetSizeDouble(aFont.SizeDouble), valid.Include(P::zvfiSize);
  if (aFont.Valid & TVlxFontFormat::fBold) style(aFont.Bold, TFontStyle::fsBold, P::zvfiBold);
  if (aFont.Valid & TVlxFontFormat::fItalic) style(aFont.Italic, TFontStyle::fsItalic, P::zvfiItalic);
  if (aFont.Valid & TVlxFontFormat::fUnderline) style(aFont.Underline, TFontStyle::fsUnderline, P::zvfiUnderline);
  if (aFont.Valid & TVlxFontFormat::fStrikeOut) style(aFont.StrikeOut, TFontStyle::fsStrikeOut, P::zvfiStrikeout);
  if (aFont.Valid & TVlxFontFormat::fColor) font.SetColor(aFont.Color), valid.Include(P::zvfiColor);
  if (aFont.Valid & TVlxFontFormat::fBackColor) font.SetBackColor(aFont.BackColor), valid.Include(P::zvfiBackColor);
  // Without this the new values would sit in the font without counting as defined by the template.
  t->SetValidTextProperties(valid);
  return Entries() != before;
}

void RunStylesDialog(TVlxEditor& aHelper, TZVStyle& aStyle, const std::function<void(TCustomZediVeruEdit&)>& aDialog,
                     const std::function<void()>& aNotify) {
  TCustomZediVeruEdit* editor = aHelper.CreateTemporaryEditor();
  // Without a temporary editor the dialog does not run and aNotify is not called.
  if (!editor) return;
  TZVStyle* own = editor->Style();
  try {
    editor->SetStyle(&aStyle);
    aDialog(*editor);
    // The caller's sheet is taken off before the editor is destroyed, because it lives on after
    // the editor. The catch block keeps the same order.
    editor->SetStyle(own);
    aHelper.DestroyTemporaryEditor(editor);
  } catch (...) {
    editor->SetStyle(own);
    aHelper.DestroyTemporaryEditor(editor);
    // Rethrowing hands the failure to the caller and skips aNotify.
    throw;
  }
  // Called after the temporary editor is gone, so listeners do not meet it; an empty function is
  // allowed.
  if (aNotify) aNotify();
}

void NotifyRunStyleTemplatesChange() {
  vlx::data::TVlxDataSession* session = vlx::data::FindRunDataSession();
  if (session && session->VlxStyles) session->VlxStyles->_NotifyStyleTemplatesChange(nullptr);
}

namespace {

// One undo step over the caret's item: what changes while it lives is recorded when it goes.
class TPictureStep {
 public:
  explicit TPictureStep(TCustomZediVeruEdit& anEditor) : FEditor(anEditor) {
    FEditor.BeginUndoGroup(QString());
    TCustomZVData& data = FEditor.InnermostDocument();
    const int item = FEditor.CurItemNo();
    // The caret's item number can lie outside the document's items; the undo group is then opened
    // without marking an item.
    if (item >= 0 && item < data.ItemCount()) {
      FEditor.BeginItemModify(data, item);
      FEditor.EndItemModify(data, item);
    }
  }
  // Closing the group in the destructor ends it also when the edit throws.
  ~TPictureStep() { FEditor.EndUndoGroup(); }
  // A copy would call EndUndoGroup a second time for a single BeginUndoGroup.
  TPictureStep(const TPictureStep&) = delete;
  TPictureStep& operator=(const TPictureStep&) = delete;

 private:
  TCustomZediVeruEdit& FEditor;
};

TZVGraphicItemInfo* PictureItem(TCustomZediVeruEdit* anEditor) {
  // dynamic_cast answers null both for an item that is not a graphic and for a null current item,
  // so callers need one test.
  return anEditor ? dynamic_cast<TZVGraphicItemInfo*>(anEditor->GetCurrentItem()) : nullptr;
}

}  // namespace

// FActions asks Editor() through a lambda that holds this, so it follows the editor source. The
// object must therefore stay at the address where it was built.
TVlxFormatControls::TVlxFormatControls(TEditorSource anEditor, THelperSource aHelper)
    : FEditor(std::move(anEditor)), FHelper(std::move(aHelper)), FActions([this] { return Editor(); }) {}

TCustomZediVeruEdit* TVlxFormatControls::Editor() const { return FEditor ? FEditor() : nullptr; }

std::optional<TVlxFontFormat> TVlxFormatControls::CaretFont() const {
  if (!Editor()) return std::nullopt;
  return FActions.CurrentFont();
}

bool TVlxFormatControls::ApplyFontName(const QString& aName) {
  const QString name = aName.trimmed();
  if (name.isEmpty() || !Editor()) return false;
  TVlxFontFormat format;
  // Marking the name alone as valid leaves size, colour and styles out of the change, so a
  // selection with mixed formats keeps them.
  format.Valid = TVlxFontFormat::fName;
  format.Name = name;
  return FActions.ApplyFont(format);
}

TVlxFormatControls::TSizeResult TVlxFormatControls::ApplyFontSize(const QString& aText) {
  const std::optional<int> halfPoints = FontSizeHalfPoints(aText);
  if (!halfPoints) return TSizeResult::Beep;
  TVlxFontFormat format;
  format.Valid = TVlxFontFormat::fSize;
  // SizeDouble counts half points, as FontSizeHalfPoints does: "10.5" arrives here as 21.
  format.SizeDouble = *halfPoints;
  return FActions.ApplyFont(format) ? TSizeResult::Applied : TSizeResult::Unchanged;
}

int TVlxFormatControls::CurrentStyleTemplateId() const {
  // Stays the answer when the helper finds no template to report.
  int id = -1;
  QString name;
  TVlxEditorHelper::GetCurrentStyleTemplateInfo(Editor(), id, name);
  return id;
}

bool TVlxFormatControls::ApplyStyleTemplate(int anId) {
  TCustomZediVeruEdit* editor = Editor();
  return editor && editor->ApplyStyleTemplate(anId);
}

bool TVlxFormatControls::InsertTableOfItem(int anItem) {
  // Valid items are 0 to 79; the last one gives 8 rows and 10 columns.
  if (anItem < 0 || anItem >= kTableGalleryItems) return false;
  return FActions.InsertTable(TableGallerySize(anItem));
}

std::optional<TVlxPictureInfo> TVlxFormatControls::PictureAtCaret() const {
  TCustomZediVeruEdit* editor = Editor();
  TVlxEditor* helper = Helper();
  // A result with a value thus proves that both the helper and the editor exist. PictureEdit and
  // TakePictureToShow rely on this and use them without a further null test.
  if (!helper || !PictureItem(editor)) return std::nullopt;
  TVlxPictureInfo info;
  info.Width = helper->GetCurrentPictureWidth(editor, true);
  info.Height = helper->GetCurrentPictureHeight(editor, true);
  info.AltText = helper->GetCurrentPictureAltText(editor);
  info.VAlign = static_cast<TVlxVAlign>(helper->GetCurrentPictureVAlign(editor));
  info.Padding = helper->GetCurrentPicturePadding(editor);
  info.MarginLeftRight = helper->GetCurrentPictureMarginLeftRight(editor);
  info.MarginTopBottom = helper->GetCurrentPictureMarginTopBottom(editor);
  return info;
}

bool TVlxFormatControls::TakePictureToShow(TVlxPictureInfo& anInfo) {
  const std::optional<TVlxPictureInfo> info = PictureAtCaret();
  if (!info) return false;
  TCustomZediVeruEdit* editor = Editor();
  const TCustomZVItemInfo* item = editor->GetCurrentItem();
  // The stored pointers are compared and not followed, as the item may be gone by now. The values
  // are compared as well, so the same item with other values, for instance after an undo, is shown
  // again.
  if (FHasShown && editor == FShownEditor && item == FShownItem && *info == FShown) return false;
  FHasShown = true;
  FShownEditor = editor;
  FShownItem = item;
  FShown = *info;
  anInfo = *info;
  return true;
}

// Runs anEdit twice: first with isCheck true, when it answers whether the value is acceptable and
// new, then with false, when it makes the change. A refused value thus leaves no empty undo step
// behind.
template <class F>
bool TVlxFormatControls::PictureEdit(F anEdit) {
  TCustomZediVeruEdit* editor = Editor();
  TVlxEditor* helper = Helper();
  const std::optional<TVlxPictureInfo> before = PictureAtCaret();
  if (!before || !editor->CanChange()) return false;
  // The edit answers false, and makes no step, when the value is the picture's already.
  if (!anEdit(*before, *helper, *editor, true)) return false;
  {
    // The braces close the undo group before the picture is read back.
    TPictureStep step(*editor);
    anEdit(*before, *helper, *editor, false);
  }
  // Reading back catches what the edit changed besides the value asked for, such as the height
  // that follows a constrained width. FShown takes the values if this picture is the one shown;
  // otherwise TakePictureToShow still reports it.
  const std::optional<TVlxPictureInfo> after = PictureAtCaret();
  if (after && editor->GetCurrentItem() == FShownItem && editor == FShownEditor) FShown = *after;
  return true;
}

bool TVlxFormatControls::SetPictureWidth(int aWidth, bool aConstrainProportions) {
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    // A width of 0 or less is refused. An unchanged width is no edit even with
    // aConstrainProportions set, so it does not adjust the height.
    if (isCheck) return aWidth > 0 && aWidth != b.Width;
    h.SetCurrentPictureWidth(&e, aWidth, aConstrainProportions);
    return true;
  });
}

bool TVlxFormatControls::SetPictureHeight(int aHeight, bool aConstrainProportions) {
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    // The same test as for the width, so repeating the present height does not touch the width.
    if (isCheck) return aHeight > 0 && aHeight != b.Height;
    h.SetCurrentPictureHeight(&e, aHeight, aConstrainProportions);
    return true;
  });
}

bool TVlxFormatControls::SetPicturePadding(int aValue) {
  // Clamped before the comparison: -5 on a picture without padding becomes 0, equals the present
  // value and makes no undo step. The two margins do the same.
  const int value = std::max(0, aValue);
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    if (isCheck) return value != b.Padding;
    h.SetCurrentPicturePadding(&e, value);
    return true;
  });
}

bool TVlxFormatControls::SetPictureMarginLeftRight(int aValue) {
  const int value = std::max(0, aValue);
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    if (isCheck) return value != b.MarginLeftRight;
    h.SetCurrentPictureMarginLeftRight(&e, value);
    return true;
  });
}

bool TVlxFormatControls::SetPictureMarginTopBottom(int aValue) {
  const int value = std::max(0, aValue);
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    if (isCheck) return value != b.MarginTopBottom;
    h.SetCurrentPictureMarginTopBottom(&e, value);
    return true;
  });
}

bool TVlxFormatControls::SetPictureAltText(const QString& aText) {
  return PictureEdit([&](const TVlxPictureInfo& b, TVlxEditor& h, TCustomZediVeruEdit& e, bool isCheck) {
    // An empty text passes as an ordinary value, so the description can be cleared.
    if (isCheck) return aText != b.AltText;
    h.SetCurrentPictureAltText(&e, aText);
    return true;
  });
}

}  // namespace vlx::app
