// The ribbon's formatting controls, headless: the font name and size boxes, the style gallery, the
// table-size gallery, the extra entries of the editor's context menu and the picture tools of the
// "Format" tab. Each works on the editor its source answers (the one that last had the focus, also
// while the focus is in one of the boxes) and, when it changes the document, as one undo step.
// Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/editor/editor_actions.h"
#include "app/editor/editor_commands.h"
#include "document/model/zvtypes.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
class TVlxEditor;
}  // namespace vlx::editing
namespace vlx::model {
class TZVStyle;
class TCustomZVItemInfo;
}  // namespace vlx::model

namespace vlx::app {

// The entries of the font size box, in points.
QStringList FontSizeBoxItems();
// A size box's text in half points: the number times 2 to the nearest integer, ties to even;
// nullopt when the text is not a number or the result is below one half point.
std::optional<int> FontSizeHalfPoints(const QString& aText);
// The box's text for a size in half points: "10", "10.5".
QString FontSizeText(int aHalfPoints);

// The table-size gallery: 10 columns of 8 rows, item n at row n / 10 and column n % 10.
constexpr int kTableGalleryColumns = 10;
constexpr int kTableGalleryRows = 8;
constexpr int kTableGalleryItems = kTableGalleryColumns * kTableGalleryRows;
// The table item anItem inserts: rows up to its row, columns up to its column.
TVlxTableSize TableGallerySize(int anItem);
// Whether anItem is in the rectangle from the top left item to aHotItem.
bool TableGalleryItemSelected(int anItem, int aHotItem);

// A style template the gallery shows, with the font its sample is drawn in.
struct TVlxStyleGalleryItem {
  int Id = -1;
  QString Caption;
  QString FontName;
  int SizeDouble = 20;
  vlx::model::TColor Color = vlx::model::clWindowText;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TVlxStyleGalleryItem&) const = default;
};
// The style templates marked for quick access, in their order.
QList<TVlxStyleGalleryItem> StyleGalleryItems(const vlx::model::TZVStyle* aStyle);
// The sample drawn on each item.
QString StyleGallerySample();
// The drop-down's column count: the most the in-ribbon gallery shows, at least 2.
inline int StyleGalleryDropDownColumns(int aShownColumns) { return aShownColumns < 2 ? 2 : aShownColumns; }

// The names of the actions the window appends to the editor's context menu, in order; an empty
// name is a separator.
QStringList EditorContextMenuActions();
// The spelling suggestions the context menu lists: the first 10.
constexpr int kSuggestionLimit = 10;
QStringList ContextMenuSuggestions(const QStringList& aSuggestions);

// What the picture tools show of the picture at the caret (sizes in pixels at 96 dpi).
struct TVlxPictureInfo {
  int Width = 0, Height = 0;
  QString AltText;
  TVlxVAlign VAlign = TVlxVAlign::vlxVaBaseline;
  int Padding = 0, MarginLeftRight = 0, MarginTopBottom = 0;
  bool operator==(const TVlxPictureInfo&) const = default;
};

// A template as the styles dialog edits it: whether the style gallery shows it, and its font.
struct TVlxStyleTemplateEntry {
  int Id = -1;
  QString Caption;
  bool QuickAccess = true;
  TVlxFontFormat Font;
  bool operator==(const TVlxStyleTemplateEntry&) const = default;
};

// The styles dialog's edits of a sheet's templates.
class TVlxStyleTemplatesEditor {
 public:
  explicit TVlxStyleTemplatesEditor(vlx::model::TZVStyle& aStyle) : FStyle(aStyle) {}
  QList<TVlxStyleTemplateEntry> Entries() const;
  // False for an unknown template or no change.
  bool SetQuickAccess(int anId, bool aValue);
  // The fields of aFont's Valid set on the template, which defines them from then on.
  bool SetFont(int anId, const TVlxFontFormat& aFont);

 private:
  vlx::model::TZVStyle& FStyle;
};

// The styles dialog over a temporary editor of aHelper that shows aStyle: aDialog edits the editor's
// sheet, then the editor gets its own sheet back and goes, also when the dialog fails; aNotify
// tells the change when the dialog ended well.
void RunStylesDialog(vlx::editing::TVlxEditor& aHelper, vlx::model::TZVStyle& aStyle,
                     const std::function<void(vlx::editing::TCustomZediVeruEdit&)>& aDialog,
                     const std::function<void()>& aNotify);
// Fires the run's OnStyleTemplatesChanged (nothing without the run's styles object).
void NotifyRunStyleTemplatesChange();

class TVlxFormatControls {
 public:
  using TEditorSource = std::function<vlx::editing::TCustomZediVeruEdit*()>;
  using THelperSource = std::function<vlx::editing::TVlxEditor*()>;
  TVlxFormatControls(TEditorSource anEditor, THelperSource aHelper);

  vlx::editing::TCustomZediVeruEdit* Editor() const;
  vlx::editing::TVlxEditor* Helper() const { return FHelper ? FHelper() : nullptr; }

  // --- font boxes ---
  // The font at the caret the boxes show; nullopt without an editor.
  std::optional<TVlxFontFormat> CaretFont() const;
  // The name alone; false when nothing changed.
  bool ApplyFontName(const QString& aName);
  enum class TSizeResult { Applied, Unchanged, Beep };
  // The box's text as a size (FontSizeHalfPoints); Beep, nothing changed, when it gives none.
  TSizeResult ApplyFontSize(const QString& aText);

  // --- style gallery ---
  // The id of the style template at the caret, -1 without one.
  int CurrentStyleTemplateId() const;
  // The template applied to the selection; false when nothing changed.
  bool ApplyStyleTemplate(int anId);

  // --- table gallery ---
  // A table of the item's size at the caret, its first cell then edited.
  bool InsertTableOfItem(int anItem);

  // --- picture tools ---
  // The picture at the caret; nullopt when the caret is not on one.
  std::optional<TVlxPictureInfo> PictureAtCaret() const;
  // Whether the tab must be filled again for the picture at the caret: true for another picture
  // than the one last shown, or for the same item whose values are not those shown (an item freed
  // and another made at its place is never taken for the one shown). aInfo gets the values, which
  // become the ones shown.
  bool TakePictureToShow(TVlxPictureInfo& anInfo);
  // The values shown last; the box edits keep them in step.
  const TVlxPictureInfo& ShownPicture() const { return FShown; }
  // The edits of the boxes, each one undo step; false when nothing changed. A negative padding or
  // margin stores 0.
  bool SetPictureWidth(int aWidth, bool aConstrainProportions);
  bool SetPictureHeight(int aHeight, bool aConstrainProportions);
  bool SetPicturePadding(int aValue);
  bool SetPictureMarginLeftRight(int aValue);
  bool SetPictureMarginTopBottom(int aValue);
  bool SetPictureAltText(const QString& aText);

 private:
  template <class F>
  bool PictureEdit(F aEdit);
  TEditorSource FEditor;
  THelperSource FHelper;
  TVlxEditorActions FActions;
  // The picture shown last: its editor, item and values.
  const vlx::editing::TCustomZediVeruEdit* FShownEditor = nullptr;
  const vlx::model::TCustomZVItemInfo* FShownItem = nullptr;
  TVlxPictureInfo FShown;
  bool FHasShown = false;
};

}  // namespace vlx::app
