// The editor actions' dialogs offscreen: each shows the values it is given, names its fields by
// their captions, and answers what the user typed; the window's dialogs run modally behind the
// actions (OK applies, Cancel leaves the document alone). PNGs into $VLX_WIDGET_SHOTS when set.
#include "ui/editor/editor_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/actions/action.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"

namespace vlx::ui {
namespace {

using namespace vlx::model;

// Returns at once unless VLX_WIDGET_SHOTS names a folder, so a normal run writes no files. Each
// test takes its picture after its edits and while the dialog is still shown.
void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// Looks a field up by the name a screen reader would announce and returns the first match of type
// W. When there is none it records a failure and returns null without ending the test, hence the
// ASSERT_TRUE after each group of lookups.
template <class W>
W* Named(QWidget* aDialog, const QString& anAccessibleName) {
  for (W* widget : aDialog->findChildren<W*>())
    if (widget->accessibleName() == anAccessibleName) return widget;
  ADD_FAILURE() << "no field named " << anAccessibleName.toStdString();
  return nullptr;
}

// Every label's buddy is named by the label's caption without "&" and ":".
void ExpectFieldsNamedByCaptions(QWidget* aDialog) {
  // Makes the check fail for a dialog in which no label has a buddy; otherwise the loop could pass
  // without comparing anything.
  int labels = 0;
  for (QLabel* label : aDialog->findChildren<QLabel*>()) {
    if (!label->buddy()) continue;
    QString caption = label->text().remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    EXPECT_EQ(label->buddy()->accessibleName(), caption);
    ++labels;
  }
  EXPECT_GT(labels, 0);
}

// Types the digits as a user would instead of calling setValue. The selection makes them replace
// the old number: without it, a 3 typed into a field holding 6 would give a two-digit value.
void SetSpin(QSpinBox* aSpin, int aValue) {
  aSpin->selectAll();
  QTest::keyClicks(aSpin, QString::number(aValue));
}

TEST(EditorDialogs, InsertTableShowsAndAnswersTheTypedSize) {
  // The size is given with the rows first: {4, 6} is four rows and six columns, and the different
  // numbers would show a swap.
  TwinInsertTable dialog({4, 6});
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  QSpinBox* columns = Named<QSpinBox>(&dialog, QStringLiteral("Number of columns"));
  QSpinBox* rows = Named<QSpinBox>(&dialog, QStringLiteral("Number of rows"));
  ASSERT_TRUE(columns && rows);
  EXPECT_EQ(columns->value(), 6);
  EXPECT_EQ(rows->value(), 4);
  SetSpin(columns, 3);
  SetSpin(rows, 12);
  Shot(&dialog, QStringLiteral("editor_insert_table"));
  EXPECT_EQ(dialog.Value().Columns, 3);
  EXPECT_EQ(dialog.Value().Rows, 12);
}

TEST(EditorDialogs, FontShowsTheFormatAndAnswersEveryField) {
  app::TVlxFontFormat format;
  format.Name = QStringLiteral("Arial");
  // SizeDouble counts half points: 21 is shown as 10.5, and the 14 set further down comes back as
  // 28.
  format.SizeDouble = 21;
  format.Bold = true;
  // Red sits in the lowest byte, so 0x0000FF is the combo's "Red".
  format.Color = 0x0000FF;
  format.BackColor = 0x123456;  // none of the named colours
  TwinFont dialog(format);
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  auto* size = Named<QDoubleSpinBox>(&dialog, QStringLiteral("Size"));
  auto* bold = Named<QCheckBox>(&dialog, QStringLiteral("Bold"));
  auto* italic = Named<QCheckBox>(&dialog, QStringLiteral("Italic"));
  auto* script = Named<QComboBox>(&dialog, QStringLiteral("Position"));
  auto* color = Named<QComboBox>(&dialog, QStringLiteral("Text color"));
  auto* back = Named<QComboBox>(&dialog, QStringLiteral("Background color"));
  ASSERT_TRUE(size && bold && italic && script && color && back);
  EXPECT_DOUBLE_EQ(size->value(), 10.5);
  EXPECT_TRUE(bold->isChecked());
  EXPECT_EQ(color->currentText(), QStringLiteral("Red"));
  EXPECT_EQ(back->currentText(), QStringLiteral("Custom"));
  // Unchanged, the dialog answers what it was given with no field to apply (the font name too,
  // whatever face stands in for it here).
  app::TVlxFontFormat same = dialog.Value();
  // Valid is a set of bits naming the fields to apply. It has to be empty here even though the
  // values themselves are all filled in.
  EXPECT_EQ(same.Valid, 0);
  EXPECT_EQ(same.Name, QStringLiteral("Arial"));
  EXPECT_EQ(same.SizeDouble, 21);
  EXPECT_EQ(same.BackColor, 0x123456);
  EXPECT_TRUE(same.Bold);
  QTest::mouseClick(italic, Qt::LeftButton);
  // Entry 2 is superscript; entry 0 of the colour list below stands for no colour and answers
  // clNone.
  script->setCurrentIndex(2);
  color->setCurrentIndex(0);
  size->setValue(14);
  Shot(&dialog, QStringLiteral("editor_font"));
  const app::TVlxFontFormat f = dialog.Value();
  EXPECT_TRUE(f.Italic);
  EXPECT_EQ(f.Script, TZVSubSuperScriptType::zvsssSuperScript);
  EXPECT_EQ(f.Color, clNone);
  EXPECT_EQ(f.SizeDouble, 28);
  using F = app::TVlxFontFormat;
  // Exactly the four edited fields are marked. Name, bold and background stay out, so applying the
  // answer to text of mixed formats leaves those as they are.
  EXPECT_EQ(f.Valid, F::fItalic | F::fScript | F::fColor | F::fSize);
}

TEST(EditorDialogs, ParagraphShowsTheFormatAndAnswersTheTypedValues) {
  app::TVlxParagraphFormat format;
  format.Alignment = TZVAlignment::zvaCenter;
  format.LeftIndent = 24;
  format.LineSpacing = 130;  // not one of the listed spacings
  TwinParagraph dialog(format);
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  // An untouched dialog returns every value, the unlisted spacing of 130 included, but marks none
  // for applying, so the expected format is the input with Valid cleared.
  app::TVlxParagraphFormat unchanged = format;
  unchanged.Valid = 0;
  EXPECT_EQ(dialog.Value(), unchanged);
  auto* alignment = Named<QComboBox>(&dialog, QStringLiteral("Alignment"));
  auto* before = Named<QSpinBox>(&dialog, QStringLiteral("Space before"));
  auto* spacing = Named<QComboBox>(&dialog, QStringLiteral("Line spacing"));
  ASSERT_TRUE(alignment && before && spacing);
  EXPECT_EQ(alignment->currentText(), QStringLiteral("Center"));
  alignment->setCurrentIndex(3);
  SetSpin(before, 8);
  // Looked up by the item's data, which is the spacing value itself, so the test does not depend
  // on the order of the list.
  spacing->setCurrentIndex(spacing->findData(200));
  Shot(&dialog, QStringLiteral("editor_paragraph"));
  const app::TVlxParagraphFormat p = dialog.Value();
  EXPECT_EQ(p.Alignment, TZVAlignment::zvaJustify);
  EXPECT_EQ(p.SpaceBefore, 8);
  EXPECT_EQ(p.LineSpacing, 200);
  // The indent is still in the answer, but its bit is missing from Valid below because it was not
  // changed.
  EXPECT_EQ(p.LeftIndent, 24);
  using P = app::TVlxParagraphFormat;
  EXPECT_EQ(p.Valid, P::fAlignment | P::fSpaceBefore | P::fLineSpacing);
}

TEST(EditorDialogs, BulletsAndNumberingEnablesTheFieldsOfTheChosenKind) {
  app::TVlxListFormat format;
  format.Kind = app::TVlxListFormat::TKind::Bullets;
  TwinBulletsNumbering dialog(format);
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  auto* numbered = Named<QRadioButton>(&dialog, QStringLiteral("Numbered"));
  auto* none = Named<QRadioButton>(&dialog, QStringLiteral("None"));
  auto* style = Named<QComboBox>(&dialog, QStringLiteral("Number style"));
  auto* bullet = Named<QComboBox>(&dialog, QStringLiteral("Bullet character"));
  auto* start = Named<QSpinBox>(&dialog, QStringLiteral("Start at"));
  ASSERT_TRUE(numbered && none && style && bullet && start);
  // The kind passed in decides which fields start enabled; for bullets that is the character and
  // not the number style.
  EXPECT_TRUE(bullet->isEnabled());
  EXPECT_FALSE(style->isEnabled());
  // Choosing the other kind has to swap the enabled fields at once, before OK. The number style
  // and start value can only be set after this.
  QTest::mouseClick(numbered, Qt::LeftButton);
  EXPECT_FALSE(bullet->isEnabled());
  EXPECT_TRUE(style->isEnabled() && start->isEnabled());
  style->setCurrentIndex(style->findText(QStringLiteral("a, b, c")));
  SetSpin(start, 3);
  Shot(&dialog, QStringLiteral("editor_bullets_numbering"));
  app::TVlxListFormat l = dialog.Value();
  EXPECT_EQ(l.Kind, app::TVlxListFormat::TKind::Numbering);
  EXPECT_EQ(l.ListType, TZVListType::zvlstLowerAlpha);
  EXPECT_EQ(l.StartFrom, 3);
  // None wins over the number style and start value that are still in their fields.
  QTest::mouseClick(none, Qt::LeftButton);
  EXPECT_EQ(dialog.Value().Kind, app::TVlxListFormat::TKind::None);
}

TEST(EditorDialogs, SymbolAnswersTheCurrentCellInTheChosenFont) {
  TwinSymbol dialog(QStringLiteral("Courier New"));
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  ASSERT_GT(dialog.Grid()->rowCount(), 10);
  EXPECT_EQ(dialog.Grid()->accessibleName(), QStringLiteral("Characters"));
  // The grid starts on "!", U+0021, the first visible character after the blank.
  EXPECT_EQ(dialog.Value().Text, QStringLiteral("!"));
  // The copyright sign sits among the Latin-1 characters.
  QTableWidgetItem* copyright = dialog.Grid()->findItems(QString(QChar(0x00A9)), Qt::MatchExactly).value(0);
  // value(0) gives null when nothing was found, so a grid without the sign stops the test here
  // instead of passing null to setCurrentItem.
  ASSERT_NE(copyright, nullptr);
  dialog.Grid()->setCurrentItem(copyright);
  Shot(&dialog, QStringLiteral("editor_symbol"));
  EXPECT_EQ(dialog.Value().Text, QString(QChar(0x00A9)));
  // Only tested for not being empty, because the font asked for may not be installed where the
  // test runs.
  EXPECT_FALSE(dialog.Value().FontName.isEmpty());
}

TEST(EditorDialogs, TablePropertiesShowAndAnswerTheWidthKindAndSpacing) {
  app::TVlxTableFormat format;
  // The sign carries the kind of width: negative is a percentage, positive a fixed width and 0 no
  // width at all. So -80 is shown as "Percent" with 80 in the field, and 300 of the fixed kind
  // comes back as 300.
  format.BestWidth = -80;
  format.CellPadding = 3;
  TwinTableProperties dialog(format);
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  // The sign taken off for display has to be put back in the answer.
  EXPECT_EQ(dialog.Value(), format);
  auto* kind = Named<QComboBox>(&dialog, QStringLiteral("Width"));
  auto* width = Named<QSpinBox>(&dialog, QStringLiteral("Width value"));
  auto* padding = Named<QSpinBox>(&dialog, QStringLiteral("Cell padding"));
  ASSERT_TRUE(kind && width && padding);
  EXPECT_EQ(kind->currentText(), QStringLiteral("Percent"));
  EXPECT_EQ(width->value(), 80);
  kind->setCurrentIndex(2);
  SetSpin(width, 300);
  SetSpin(padding, 5);
  Shot(&dialog, QStringLiteral("editor_table_properties"));
  EXPECT_EQ(dialog.Value().BestWidth, 300);
  EXPECT_EQ(dialog.Value().CellPadding, 5);
  // The first kind sets no width: the field is switched off and the answer is 0, although 300 is
  // still in it.
  kind->setCurrentIndex(0);
  EXPECT_FALSE(width->isEnabled());
  EXPECT_EQ(dialog.Value().BestWidth, 0);
}

// The window's dialogs behind the actions: the insert-table dialog's OK inserts a table of the
// typed size, its Cancel inserts nothing.
TEST(EditorDialogs, TheWindowsDialogsRunModallyBehindTheActions) {
  // The editor gets a pointer to this style, so it is declared first and destroyed last.
  TZVStyle style;
  editing::TCustomZediVeruEdit edit(&style);
  edit.UndoLimit = -1;
  edit.RVData().AddNL(QStringLiteral("text"), 0, 0);
  // Offset 5 is the place after the last of the four letters, where the table is to be inserted.
  edit.SetCaret(0, 5);
  QWidget window;
  TVlxEditorActionDialogs dialogs(&window);
  app::TVlxEditorActions actions([&edit] { return &edit; });
  actions.SetDialogs(&dialogs);
  app::TVlxActionList list;
  actions.Register(list);
  // Queues the user's part and has to run before Execute, which does not return while the dialog
  // is open. The timer fires in the dialog's event loop and finds it as the active modal widget;
  // the cast gives null if some other dialog has opened.
  auto answer = [](bool anOk) {
    QTimer::singleShot(0, [anOk] {
      auto* modal = qobject_cast<TwinInsertTable*>(QApplication::activeModalWidget());
      ASSERT_NE(modal, nullptr);
      // The size is typed before Cancel too, so the cancelled run proves that it is thrown away.
      // Three and five differ so that swapped rows and columns would be noticed.
      SetSpin(Named<QSpinBox>(modal, QStringLiteral("Number of rows")), 3);
      SetSpin(Named<QSpinBox>(modal, QStringLiteral("Number of columns")), 5);
      (anOk ? modal->OkButton() : modal->CancelButton())->click();
    });
  };
  answer(false);
  ASSERT_TRUE(list.Find(QStringLiteral("zvActionInsertTable"))->Execute());
  // Only the text item is left after Cancel, even though the action itself reported success.
  EXPECT_EQ(edit.RVData().ItemCount(), 1);
  answer(true);
  ASSERT_TRUE(list.Find(QStringLiteral("zvActionInsertTable"))->Execute());
  // The new table must be the one being edited after the insert; the check also guards the two
  // calls on the pointer below.
  ASSERT_NE(edit.EditedTable(), nullptr);
  EXPECT_EQ(edit.EditedTable()->RowCount(), 3);
  EXPECT_EQ(edit.EditedTable()->ColCount(), 5);
}

}  // namespace
}  // namespace vlx::ui
