// The ribbon's formatting controls over a headless editor: the font size rule as a table, the
// gallery rectangles and sizes, the style gallery's templates, and what each control changes in the
// model dump as one undo step; the picture tools' refill rule.
#include "app/editor/format_controls.h"

#include <gtest/gtest.h>

#include "data/session/data_session.h"
#include "document/model/zvdump.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"

namespace vlx::app {
namespace {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;

// Points are doubled and rounded to a whole number, halves to the even one: 1.25 gives 2.5 and so
// 2, 1.75 gives 3.5 and so 4. For 0.25 the result is 0.5, which rounds to 0 and is refused like a
// text that is no number. Negative, huge and "nan" input is refused too.
TEST(FormatControls, FontSizeRule) {
  const struct {
    const char* Text;
    int HalfPoints;  // 0: a beep
  } cases[] = {
      {"10", 20},  {"10.5", 21}, {" 12 ", 24}, {"0.5", 1}, {"0.75", 2}, {"0.25", 0}, {"0.2", 0},
      {"1.25", 2}, {"1.75", 4},  {"abc", 0},   {"", 0},    {"-3", 0},   {"1e9", 0},  {"nan", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<int> got = FontSizeHalfPoints(QString::fromLatin1(c.Text));
    // A missing value and 0 count as the same here, so the table can write a refusal as 0.
    EXPECT_EQ(got.value_or(0), c.HalfPoints);
  }
  EXPECT_EQ(FontSizeText(21), QStringLiteral("10.5"));
  EXPECT_EQ(FontSizeText(20), QStringLiteral("10"));
  EXPECT_EQ(FontSizeBoxItems().size(), 16);
  EXPECT_EQ(FontSizeBoxItems().front(), QStringLiteral("8"));
  EXPECT_EQ(FontSizeBoxItems().back(), QStringLiteral("72"));
}

TEST(FormatControls, TableGalleryRectangleAndSize) {
  QList<int> selected;
  // The gallery is ten items wide, so item 23 is row 2, column 3, both from 0. The rectangle from
  // the first item to it covers rows 0 to 2 and columns 0 to 3, which makes twelve items.
  for (int i = 0; i < kTableGalleryItems; ++i)
    if (TableGalleryItemSelected(i, 23)) selected << i;
  EXPECT_EQ(selected, (QList<int>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
  // With -1 there is no item to reach to, so not even the first one is selected.
  EXPECT_FALSE(TableGalleryItemSelected(0, -1));
  const struct { int Item, Rows, Columns; } cases[] = {{0, 1, 1}, {9, 1, 10}, {10, 2, 1}, {23, 3, 4}, {79, 8, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    EXPECT_EQ(TableGallerySize(c.Item).Rows, c.Rows);
    EXPECT_EQ(TableGallerySize(c.Item).Columns, c.Columns);
  }
}

TEST(FormatControls, ContextMenuEntriesAndSuggestions) {
  EXPECT_EQ(EditorContextMenuActions(), (QStringList{"", "actnInsertCondition", "", "actnTopicAddToKeywords", "",
                                                     "actnCut", "actnCopy", "actnPaste"}));
  QStringList words;
  for (int i = 0; i < 11; ++i) words << QStringLiteral("w%1").arg(i);
  // Eleven words are cut to the first ten in their order; a list of exactly ten passes unchanged.
  EXPECT_EQ(ContextMenuSuggestions(words), words.mid(0, 10));
  EXPECT_EQ(ContextMenuSuggestions(words.mid(0, 10)), words.mid(0, 10));
}

// Style stands before Edit because the editor is built on it and must go first when the fixture is
// destroyed. The lambdas in Controls hold this, so a fixture must not be copied or moved.
struct TFixture {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  vlx::editing::TVlxEditor Helper{vlx::data::RunDataSession()};
  TVlxFormatControls Controls{[this] { return &Edit; }, [this] { return &Helper; }};
  int HeadingId = -1, HiddenId = -1;

  explicit TFixture(bool withPictures = false) {
    Edit.UndoLimit = -1;
    TZVStyleTemplate& heading = Style.StyleTemplates().Add();
    heading.SetName(QStringLiteral("heading 1"));
    heading.TextStyle().SetStyle(TFontStyles{TFontStyle::fsBold});
    heading.TextStyle().SetSizeDouble(32);
    // Only the properties named here count as set by the template; its font name, for one, is not
    // among them.
    heading.SetValidTextProperties({TZVFontInfoProperty::zvfiBold, TZVFontInfoProperty::zvfiSize});
    HeadingId = heading.Id();
    TZVStyleTemplate& hidden = Style.StyleTemplates().Add();
    hidden.SetName(QStringLiteral("Quiet"));
    hidden.SetQuickAccess(false);
    HiddenId = hidden.Id();
    TCustomZVData& data = Edit.RVData();
    data.AddNL(QStringLiteral("alpha beta"), 0, 0);
    if (withPictures)
      for (int i = 0; i < 2; ++i) {
        data.AddItem(QStringLiteral("pic"),
                     std::make_unique<TZVGraphicItemInfo>(&data, vlx::editing::TVlxEditorHelper::MissingPicture(),
                                                          TZVVAlign::zvvaBaseline));
        data.GetItem(data.ItemCount() - 1)->SetSameAsPrev(true);
        auto* picture = static_cast<TZVGraphicItemInfo*>(data.GetItem(data.ItemCount() - 1));
        // Spacings of 5 and 6 tell the two pictures apart when their values are shown. Their size
        // of 200 by 100 gives the tests on kept proportions a simple ratio.
        picture->SetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, 5 + i);
        picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth, 200);
        picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight, 100);
      }
    // This text is item 1 without the pictures and item 3 with them, so the selection below takes
    // its index from the item count.
    data.AddNL(QStringLiteral("gamma delta"), 0, 0);
    Edit.Format();
    // From inside "beta" to inside "gamma".
    Edit.SetSelection(0, 8, data.ItemCount() - 1, 3);
  }
  QString Dump() { return ModelDumpText(Style, &Edit.RVData()); }
  // Leaves out the style sheet. Undo is checked against this dump, so text styles that a change
  // added to the sheet may stay there.
  QString DocumentDump() {
    TZVDumpWriter writer;
    Edit.RVData().DumpTo(writer);
    return writer.Text();
  }
  // aChange made a line aLine appear in the dump, and is one undo step that gives the document back.
  void ExpectOneStep(const std::function<bool()>& aChange, const QString& aLine) {
    // The undo list must be empty on entry, as the second Undo at the end has to fail. A passed
    // check leaves it empty again, so calls can follow one another; after other edits a test has
    // to call ClearUndo first.
    const QString before = Dump(), documentBefore = DocumentDump();
    EXPECT_TRUE(aChange());
    const QString after = Dump();
    // Counts are compared because the line may be in the dump before the change already.
    EXPECT_GT(after.count(aLine), before.count(aLine)) << after.toStdString();
    ASSERT_TRUE(Edit.Undo());
    EXPECT_EQ(DocumentDump(), documentBefore);
    EXPECT_FALSE(Edit.Undo()) << "more than one step";
  }
};

TEST(FormatControls, FontBoxesApplyOneFieldAsOneStep) {
  TFixture f;
  f.ExpectOneStep(
      [&] { return f.Controls.ApplyFontSize(QStringLiteral("10.5")) == TVlxFormatControls::TSizeResult::Applied; },
      QStringLiteral("SizeDouble = 21"));
  f.ExpectOneStep([&] { return f.Controls.ApplyFontName(QStringLiteral("Courier New")); },
                  QStringLiteral("FontName = \"Courier New\""));
  // Only the name changed: the size is the caret's still.
  f.Controls.ApplyFontName(QStringLiteral("Courier New"));
  ASSERT_TRUE(f.Controls.CaretFont());
  EXPECT_EQ(f.Controls.CaretFont()->Name, QStringLiteral("Courier New"));
  // The sizes are half points, so 20 is a 10 point font. This is also why entering "10" further
  // down is reported as unchanged.
  EXPECT_EQ(f.Controls.CaretFont()->SizeDouble, 20);
  for (const char* bad : {"abc", "0.25", "0.2"}) {
    SCOPED_TRACE(bad);
    const QString before = f.DocumentDump();
    EXPECT_EQ(f.Controls.ApplyFontSize(QString::fromLatin1(bad)), TVlxFormatControls::TSizeResult::Beep);
    EXPECT_EQ(f.DocumentDump(), before);
  }
  EXPECT_EQ(f.Controls.ApplyFontSize(QStringLiteral("10")), TVlxFormatControls::TSizeResult::Unchanged);

  // Without an editor and a helper, each control has to do nothing and say so by its result.
  TVlxFormatControls none{[] { return nullptr; }, [] { return nullptr; }};
  EXPECT_FALSE(none.CaretFont());
  EXPECT_FALSE(none.ApplyFontName(QStringLiteral("Arial")));
  EXPECT_NE(none.ApplyFontSize(QStringLiteral("12")), TVlxFormatControls::TSizeResult::Applied);
  EXPECT_FALSE(none.InsertTableOfItem(3));
  EXPECT_FALSE(none.PictureAtCaret());
}

TEST(FormatControls, StyleGalleryListsQuickAccessTemplatesAndApplies) {
  TFixture f;
  const QList<TVlxStyleGalleryItem> items = StyleGalleryItems(&f.Style);
  QList<int> ids;
  for (const auto& item : items) ids << item.Id;
  EXPECT_FALSE(ids.contains(f.HiddenId));
  ASSERT_TRUE(ids.contains(f.HeadingId));
  const TVlxStyleGalleryItem& heading = items[int(ids.indexOf(f.HeadingId))];
  EXPECT_TRUE(heading.Bold);
  EXPECT_EQ(heading.SizeDouble, 32);
  EXPECT_TRUE(StyleGalleryItems(nullptr).isEmpty());
  // The drop-down has at least two columns, even for an empty gallery.
  EXPECT_EQ(StyleGalleryDropDownColumns(0), 2);
  EXPECT_EQ(StyleGalleryDropDownColumns(5), 5);

  f.ExpectOneStep([&] { return f.Controls.ApplyStyleTemplate(f.HeadingId); },
                  QStringLiteral("StyleTemplateId = %1").arg(f.HeadingId));
  // Applied once more, since the check above has undone its own change.
  f.Controls.ApplyStyleTemplate(f.HeadingId);
  EXPECT_EQ(f.Controls.CurrentStyleTemplateId(), f.HeadingId);
}

TEST(FormatControls, TableGalleryInsertsThePickedSize) {
  TFixture f;
  // Ends the fixture's selection, so the table goes in at a plain caret position inside "alpha".
  f.Edit.SetCaret(0, 3);
  f.ExpectOneStep([&] { return f.Controls.InsertTableOfItem(23); }, QStringLiteral("TZVTableItemInfo"));
  ASSERT_TRUE(f.Controls.InsertTableOfItem(23));
  TZVTableItemInfo* table = nullptr;
  for (int i = 0; i < f.Edit.RVData().ItemCount() && !table; ++i)
    table = dynamic_cast<TZVTableItemInfo*>(f.Edit.RVData().GetItem(i));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->ColCount(), 4);
  // After the insertion the new table is the one being edited, so typing can go on in a cell.
  EXPECT_EQ(f.Edit.EditedTable(), table);
  // The items run from 0 to 79, so 80 is the first one past the end.
  EXPECT_FALSE(f.Controls.InsertTableOfItem(80));
}

TEST(FormatControls, PictureToolsRefillOnlyForAnotherPictureOrOtherValues) {
  TFixture f(true);
  TVlxPictureInfo shown;
  f.Edit.SetCaret(0, 3);
  EXPECT_FALSE(f.Controls.TakePictureToShow(shown)) << "not on a picture";
  f.Edit.SetCaret(1, 1);
  ASSERT_TRUE(f.Controls.TakePictureToShow(shown));
  EXPECT_EQ(shown.Width, 200);
  EXPECT_EQ(shown.Height, 100);
  EXPECT_EQ(shown.Padding, 5);
  // True means that the boxes have to be filled again. The controls remember what they gave out
  // last and compare the picture at the caret with it.
  EXPECT_FALSE(f.Controls.TakePictureToShow(shown)) << "the same picture";
  // Away and back, nothing shown between: no refill.
  f.Edit.SetCaret(0, 3);
  EXPECT_FALSE(f.Controls.TakePictureToShow(shown));
  f.Edit.SetCaret(1, 1);
  EXPECT_FALSE(f.Controls.TakePictureToShow(shown));
  // The second picture fills the tab.
  f.Edit.SetCaret(2, 1);
  ASSERT_TRUE(f.Controls.TakePictureToShow(shown));
  EXPECT_EQ(shown.Padding, 6);
  // An edit through the tools keeps the shown values; a change behind them (undo) refills.
  EXPECT_TRUE(f.Controls.SetPicturePadding(9));
  EXPECT_EQ(f.Controls.ShownPicture().Padding, 9);
  // The edit has also updated the remembered values, so the boxes are not refilled after the
  // user's own change.
  EXPECT_FALSE(f.Controls.TakePictureToShow(shown));
  ASSERT_TRUE(f.Edit.Undo());
  f.Edit.SetCaret(2, 1);
  // Undo brought the document back to 6 while the remembered padding is still 9; this difference
  // causes the refill.
  ASSERT_TRUE(f.Controls.TakePictureToShow(shown));
  EXPECT_EQ(shown.Padding, 6);
}

TEST(FormatControls, PictureEditsAreOneStepEach) {
  TFixture f(true);
  f.Edit.SetCaret(1, 1);
  TVlxPictureInfo shown;
  f.Controls.TakePictureToShow(shown);
  f.ExpectOneStep([&] { return f.Controls.SetPicturePadding(8); }, QStringLiteral("Spacing = 8"));
  f.ExpectOneStep([&] { return f.Controls.SetPictureMarginLeftRight(4); }, QStringLiteral("OuterHSpacing = 4"));
  // A negative value stores 0.
  ASSERT_TRUE(f.Controls.SetPictureMarginLeftRight(4));
  ASSERT_TRUE(f.Controls.SetPictureMarginLeftRight(-1));
  EXPECT_EQ(f.Controls.PictureAtCaret()->MarginLeftRight, 0);
  ASSERT_TRUE(f.Controls.SetPicturePadding(-4));
  EXPECT_EQ(f.Controls.PictureAtCaret()->Padding, 0);
  // The edits just made have left their steps behind, which would break the check for a single
  // step.
  f.Edit.ClearUndo();
  f.ExpectOneStep([&] { return f.Controls.SetPictureMarginTopBottom(7); }, QStringLiteral("OuterVSpacing = 7"));
  f.ExpectOneStep([&] { return f.Controls.SetPictureAltText(QStringLiteral("A red dot")); },
                  QStringLiteral("A red dot"));
  f.ExpectOneStep([&] { return f.Controls.SetPictureWidth(300, false); }, QStringLiteral("ImageWidth = 300"));
  // Proportions kept: the height follows and the shown values have it at once.
  f.Controls.TakePictureToShow(shown);
  ASSERT_TRUE(f.Controls.SetPictureWidth(100, true));
  // The picture is 200 by 100, so a width of 100 halves the height to 50. Both the remembered
  // values and the picture itself must have it.
  EXPECT_EQ(f.Controls.ShownPicture().Height, 50);
  EXPECT_EQ(f.Controls.PictureAtCaret()->Height, 50);
  ASSERT_TRUE(f.Controls.SetPictureHeight(200, false));
  EXPECT_EQ(f.Controls.PictureAtCaret()->Width, 100);
  // The value the picture has already: no step.
  const QString before = f.DocumentDump();
  // With the list emptied, CanUndo shows whether the two calls below have recorded a step.
  f.Edit.ClearUndo();
  EXPECT_FALSE(f.Controls.SetPictureHeight(200, true));
  EXPECT_FALSE(f.Controls.SetPictureAltText(QString()));
  EXPECT_FALSE(f.Edit.CanUndo());
  EXPECT_EQ(f.DocumentDump(), before);
  // Filling the boxes writes nothing back.
  f.Edit.SetCaret(2, 1);
  f.Controls.TakePictureToShow(shown);
  EXPECT_EQ(f.DocumentDump(), before);
  EXPECT_FALSE(f.Edit.CanUndo());
  f.Edit.ReadOnly = true;
  EXPECT_FALSE(f.Controls.SetPicturePadding(3));
}

// The styles dialog edits the sheet it is given through a temporary editor, which gets its own sheet
// back and goes also when the dialog fails; only a dialog that ended well notifies.
TEST(FormatControls, StylesDialogEditsTheSheetThroughATemporaryEditor) {
  TFixture f;
  TVlxStyleTemplatesEditor editor(f.Style);
  ASSERT_FALSE(editor.SetQuickAccess(f.HeadingId, true)) << "no change";
  int notified = 0;
  // Once the dialog has ended, this pointer serves only for the lookup in HandleOf and must not be
  // dereferenced.
  TCustomZediVeruEdit* seen = nullptr;
  RunStylesDialog(
      f.Helper, f.Style,
      [&](TCustomZediVeruEdit& anEditor) {
        seen = &anEditor;
        // The editor works on the caller's own sheet and not on a copy, so the edits below are in
        // f.Style as soon as they are made.
        EXPECT_EQ(anEditor.Style(), &f.Style);
        TVlxStyleTemplatesEditor edits(*anEditor.Style());
        EXPECT_TRUE(edits.SetQuickAccess(f.HiddenId, true));
        TVlxFontFormat font;
        // Valid names the fields to apply. Bold and size are not among them and must keep the
        // template's values.
        font.Valid = TVlxFontFormat::fName | TVlxFontFormat::fItalic;
        font.Name = QStringLiteral("Courier New");
        font.Italic = true;
        EXPECT_TRUE(edits.SetFont(f.HeadingId, font));
        EXPECT_FALSE(edits.SetFont(f.HeadingId, font)) << "no change";
      },
      [&] { ++notified; });
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(f.Helper.HandleOf(seen), nullptr) << "the temporary editor is gone";
  QList<int> ids;
  for (const auto& item : StyleGalleryItems(&f.Style)) ids << item.Id;
  EXPECT_TRUE(ids.contains(f.HiddenId));
  const TVlxStyleGalleryItem heading = StyleGalleryItems(&f.Style)[int(ids.indexOf(f.HeadingId))];
  EXPECT_EQ(heading.FontName, QStringLiteral("Courier New"));
  EXPECT_TRUE(heading.Italic);
  EXPECT_TRUE(heading.Bold) << "the fields not given stay";
  EXPECT_EQ(heading.SizeDouble, 32);

  // The exception has to reach the caller, but only after the temporary editor is destroyed, and
  // without a notification: the count stays at 1 from the first run.
  EXPECT_THROW(RunStylesDialog(
                   f.Helper, f.Style,
                   [&](TCustomZediVeruEdit& anEditor) {
                     seen = &anEditor;
                     throw std::runtime_error("dialog failed");
                   },
                   [&] { ++notified; }),
               std::runtime_error);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(f.Helper.HandleOf(seen), nullptr);
}

}  // namespace
}  // namespace vlx::app
