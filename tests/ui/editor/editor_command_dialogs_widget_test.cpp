// The editor commands' dialogs offscreen: borders and background, styles, the style inspector and
// anchors show the values they are given, name their fields by their captions and answer what the
// user chose; the window's dialogs run modally behind the commands; the remembered colour's split
// button applies the colour picked. PNGs into $VLX_WIDGET_SHOTS when set.
#include "ui/editor/editor_command_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/actions/action.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "ui/editor/color_combo.h"
#include "ui/editor/color_picker_popup.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/ribbon/ribbon.h"

namespace vlx::ui {
namespace {

using namespace vlx::model;

// Does nothing unless VLX_WIDGET_SHOTS names a folder, which is created if needed. The result of
// the save is not checked, so a picture that cannot be written does not fail a test.
void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// Gives the first descendant of type W, or of a class derived from it, with exactly this
// accessible name. A missing field records a failure but does not stop the test, and the result is
// then null; tests that keep several such pointers assert them together before using them.
template <class W>
W* Named(QWidget* aDialog, const QString& anAccessibleName) {
  for (W* widget : aDialog->findChildren<W*>())
    if (widget->accessibleName() == anAccessibleName) return widget;
  ADD_FAILURE() << "no field named " << anAccessibleName.toStdString();
  return nullptr;
}

QPushButton* Button(QWidget* aDialog, const QString& aText) {
  for (QPushButton* button : aDialog->findChildren<QPushButton*>())
    if (button->text() == aText) return button;
  ADD_FAILURE() << "no button " << aText.toStdString();
  return nullptr;
}

// Every label's buddy is named by the label's caption without "&" and ":".
void ExpectFieldsNamedByCaptions(QWidget* aDialog) {
  // Counted so that a dialog without any labelled field fails instead of passing with nothing
  // compared.
  int labels = 0;
  for (QLabel* label : aDialog->findChildren<QLabel*>()) {
    // A label without a buddy is plain text and names no field.
    if (!label->buddy()) continue;
    // text() returns a copy, so the label keeps its caption. "&Width:" becomes "Width:" here and
    // "Width" once the colon is cut below.
    QString caption = label->text().remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    EXPECT_EQ(label->buddy()->accessibleName(), caption);
    ++labels;
  }
  EXPECT_GT(labels, 0);
}

// Gathers label texts and group box titles as whole entries. A contains() on the result therefore
// needs the exact text, not a part of it.
QStringList Texts(QWidget* aDialog) {
  QStringList texts;
  for (QLabel* label : aDialog->findChildren<QLabel*>()) texts << label->text();
  for (QGroupBox* box : aDialog->findChildren<QGroupBox*>()) texts << box->title();
  return texts;
}

TEST(EditorCommandDialogs, BordersAndBackground) {
  app::TVlxBorderFormat format;
  format.Style = TZVBorderStyle::zvbSingle;
  format.Width = 2;
  format.Color = 0x0000FF;
  format.Padding = 4;
  // Colours keep red in the lowest byte, then green, then blue. 0x00FFFF is thus red plus green,
  // the "yellow" expected below, and the 0x0000FF above is red.
  format.BackColor = 0x00FFFF;
  TwinParagraphBorders dialog(format);
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Borders and Background"));
  // Before any edit the answer must equal the input, so that merely opening the dialog and
  // pressing OK changes nothing.
  EXPECT_EQ(dialog.Value(), format);
  auto* style = Named<QComboBox>(&dialog, QStringLiteral("Style"));
  auto* width = Named<QSpinBox>(&dialog, QStringLiteral("Width"));
  auto* top = Named<QCheckBox>(&dialog, QStringLiteral("Top"));
  auto* back = Named<TVlxColorCombo>(&dialog, QStringLiteral("Background color"));
  ASSERT_TRUE(style && width && top && back);
  EXPECT_EQ(style->currentText(), QStringLiteral("Single"));
  EXPECT_EQ(back->currentText(), QStringLiteral("yellow"));
  // The list runs from no border at 0 through single at 1 to double at 2.
  style->setCurrentIndex(2);
  width->setValue(3);
  // The sides start checked, so one click clears Top. Left is not touched and must still be set in
  // the answer.
  QTest::mouseClick(top, Qt::LeftButton);
  // clNone stands for no background and has to come back as it is, not as some real colour.
  back->SetColor(clNone);
  Shot(&dialog, QStringLiteral("editor_paragraph_borders"));
  const app::TVlxBorderFormat chosen = dialog.Value();
  EXPECT_EQ(chosen.Style, TZVBorderStyle::zvbDouble);
  EXPECT_EQ(chosen.Width, 3);
  EXPECT_FALSE(chosen.Top);
  EXPECT_TRUE(chosen.Left);
  EXPECT_EQ(chosen.BackColor, clNone);
  // No border: its width, colour and sides are off.
  style->setCurrentIndex(0);
  EXPECT_FALSE(width->isEnabled());
  EXPECT_FALSE(top->isEnabled());
}

TEST(EditorCommandDialogs, StylesAndInspector) {
  // The numbers 11 to 13 differ from the row positions 0 to 2, so a dialog that answered the row
  // instead of the style's number would be caught.
  const QList<app::TVlxStyleTemplateRow> rows = {{11, QStringLiteral("Normal"), QStringLiteral("Paragraph and text")},
                                                 {12, QStringLiteral("heading 1"), QStringLiteral("Paragraph")},
                                                 {13, QStringLiteral("Code"), QStringLiteral("Text")}};
  // The second argument is the number of the style to preselect: 12 puts the list on "heading 1".
  TwinStyleTemplates styles(rows, 12);
  styles.show();
  EXPECT_EQ(styles.windowTitle(), QStringLiteral("Styles"));
  EXPECT_EQ(styles.List()->count(), 3);
  EXPECT_EQ(styles.Value(), 12);
  EXPECT_EQ(styles.OkButton()->text(), QStringLiteral("&Apply"));
  Shot(&styles, QStringLiteral("editor_styles"));
  styles.List()->setCurrentRow(2);
  EXPECT_EQ(styles.Value(), 13);
  // Row -1 clears the selection; with no style chosen there is nothing to apply.
  styles.List()->setCurrentRow(-1);
  EXPECT_FALSE(styles.OkButton()->isEnabled());

  // An empty list shows a placeholder row. Selecting that row must not count as a choice: the
  // value stays -1 and OK stays off.
  TwinStyleTemplates none({}, -1);
  none.show();
  EXPECT_EQ(none.List()->item(0)->text(), QStringLiteral("(no style in the document)"));
  none.List()->setCurrentRow(0);
  EXPECT_EQ(none.Value(), -1);
  EXPECT_FALSE(none.OkButton()->isEnabled());

  app::TVlxStyleInspection inspection;
  inspection.TextStyleNo = 3;
  inspection.ParaStyleNo = 1;
  inspection.StyleTemplateName = QStringLiteral("heading 1");
  inspection.TextLines = {QStringLiteral("Font: Arial"), QStringLiteral("Size: 10 pt")};
  inspection.ParaLines = {QStringLiteral("Alignment: center")};
  TwinStyleInspector inspector(inspection);
  // The dialog has to be shown before its buttons are checked: a child of a hidden window is never
  // visible, and the Cancel check below would pass for any button.
  inspector.show();
  EXPECT_EQ(inspector.windowTitle(), QStringLiteral("Style Inspector"));
  // The captions "Text style 3" and "Paragraph style 1" have to be formed from the two numbers
  // given above.
  const QStringList texts = Texts(&inspector);
  for (const char* text :
       {"heading 1", "Font: Arial", "Size: 10 pt", "Alignment: center", "Text style 3", "Paragraph style 1"})
    EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
  EXPECT_FALSE(inspector.CancelButton()->isVisible());
  Shot(&inspector, QStringLiteral("editor_style_inspector"));
}

TEST(EditorCommandDialogs, Anchors) {
  using O = app::TVlxAnchorChoice::TOperation;
  // Takes the names already in the document and the name at the caret, which is put into the edit
  // field.
  TwinAnchors dialog({QStringLiteral("intro"), QStringLiteral("usage")}, QStringLiteral("intro"));
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Anchors"));
  EXPECT_TRUE(Texts(&dialog).contains(QStringLiteral("Anchor name:")));
  // The caret's own name is no new anchor; a new name is.
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // The caret stands on "intro", so that anchor can be deleted, while going to it would lead
  // nowhere new.
  EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
  EXPECT_FALSE(dialog.GoToButton()->isEnabled());
  // The typed text must replace "intro"; without the selection it would be added to the old name.
  dialog.NameEdit()->selectAll();
  QTest::keyClicks(dialog.NameEdit(), QStringLiteral("setup"));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Shot(&dialog, QStringLiteral("editor_anchors"));
  // The answer is read after the dialog has closed, so Value() has to keep the operation and name
  // of the button that ended it.
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Value().Operation, O::Add);
  EXPECT_EQ(dialog.Value().Name, QStringLiteral("setup"));

  // An empty caret name means the caret is on no anchor, so there is nothing to delete until a row
  // is chosen.
  TwinAnchors other({QStringLiteral("intro"), QStringLiteral("usage")}, QString());
  other.show();
  EXPECT_FALSE(other.DeleteButton()->isEnabled());
  // Choosing a row copies its name into the edit field, and Go To then answers with that name. It
  // accepts the dialog just as OK does, so only Operation tells the two apart.
  other.List()->setCurrentRow(1);
  EXPECT_EQ(other.NameEdit()->text(), QStringLiteral("usage"));
  QTest::mouseClick(other.GoToButton(), Qt::LeftButton);
  EXPECT_EQ(other.result(), QDialog::Accepted);
  EXPECT_EQ(other.Value().Operation, O::GoTo);
  EXPECT_EQ(other.Value().Name, QStringLiteral("usage"));
}

TEST(EditorCommandDialogs, Equation) {
  TwinEquation dialog(QStringLiteral("a=b+c"));
  dialog.show();
  ExpectFieldsNamedByCaptions(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Equation"));
  EXPECT_EQ(dialog.Value(), QStringLiteral("a=b+c"));
  Shot(&dialog, QStringLiteral("editor_equation"));
  dialog.Expression()->selectAll();
  // Blanks alone count as an empty expression and switch OK off; real text switches it on again.
  QTest::keyClicks(dialog.Expression(), QStringLiteral("   "));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.Expression()->selectAll();
  QTest::keyClicks(dialog.Expression(), QStringLiteral("x^2+y^2=r^2"));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(dialog.Value(), QStringLiteral("x^2+y^2=r^2"));
}

TEST(EditorCommandDialogs, FileDialogFiltersFromTheCommandsFilters) {
  // Each entry has the form QFileDialog expects, a caption with its patterns in parentheses,
  // separated by blanks. The first entry joins the patterns of the three document kinds in
  // alphabetical order, while the HTML entry keeps "*.html" before "*.htm".
  EXPECT_EQ(FileDialogFilters(app::TVlxEditorCommands::DocumentFilter()),
            (QStringList{QStringLiteral("All documents (*.doc *.docx *.htm *.html *.rtf *.txt)"),
                         QStringLiteral("HTML file (*.html *.htm)"), QStringLiteral("Text file (*.txt)"),
                         QStringLiteral("Word document (*.doc *.docx *.rtf)"), QStringLiteral("All Files (*.*)")}));
}

// The window's dialogs behind the commands: the borders dialog's OK gives the paragraph its
// border, Cancel leaves it; the split button of the text colour applies the colour picked.
TEST(EditorCommandDialogs, TheWindowsDialogsAndColorPickerBehindTheCommands) {
  // Declared before the editor, which is given a pointer to it: locals are destroyed in reverse
  // order, so the style outlives the editor.
  TZVStyle style;
  editing::TCustomZediVeruEdit edit(&style);
  edit.UndoLimit = -1;
  edit.RVData().AddNL(QStringLiteral("text"), 0, 0);
  // Offsets count from 1, the place before the first character, so 1 to 5 selects all four letters
  // of "text".
  edit.SetSelection(0, 1, 0, 5);
  QWidget window;
  TVlxEditorCommandDialogs dialogs(&window);
  app::TVlxEditorCommands commands([&edit] { return &edit; }, [] { return nullptr; });
  commands.SetDialogs(&dialogs);
  app::TVlxActionList list;
  commands.Register(list);
  // Has to be called before Execute, which blocks in the dialog's own event loop. The zero timer
  // fires inside that loop, when the dialog is the active modal widget. The inner lambda copies
  // anOk because answer has returned by then.
  auto answer = [](bool anOk) {
    QTimer::singleShot(0, [anOk] {
      auto* modal = qobject_cast<TwinParagraphBorders*>(QApplication::activeModalWidget());
      ASSERT_NE(modal, nullptr);
      // Single is chosen before Cancel as well as before OK, so the Cancel run shows that a
      // changed value is dropped.
      Named<QComboBox>(modal, QStringLiteral("Style"))->setCurrentIndex(1);
      (anOk ? modal->OkButton() : modal->CancelButton())->click();
    });
  };
  // Follows the item's ParaNo to its style on every call, since a command may move the paragraph
  // to another style number instead of changing the old one.
  auto border = [&] { return style.ParaStyles()[edit.RVData().GetItem(0)->ParaNo].Border().Style(); };
  answer(false);
  // The action reports success even when the dialog is cancelled; only the border shows that
  // nothing was applied.
  ASSERT_TRUE(list.Find(QStringLiteral("zvActionParaBorder"))->Execute());
  EXPECT_EQ(border(), TZVBorderStyle::zvbNone);
  answer(true);
  ASSERT_TRUE(list.Find(QStringLiteral("zvActionParaBorder"))->Execute());
  EXPECT_EQ(border(), TZVBorderStyle::zvbSingle);
  // A single undo has to take back the whole change made by OK.
  EXPECT_TRUE(edit.Undo());
  EXPECT_EQ(border(), TZVBorderStyle::zvbNone);
}

TEST(EditorCommandDialogs, TheRememberedColorsSplitButton) {
  // A reference to the window's own commands, the same object in which the attached picker must
  // remember its colour.
  app::TVlxEditorCommands& commands = WindowEditorCommands();
  QToolButton button;
  button.setIconSize(QSize(16, 16));
  AttachRememberedColorPicker(button, app::TVlxEditorCommands::TColorSlot::Text);
  ASSERT_NE(button.menu(), nullptr);
  EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
  auto* picker = button.menu()->findChild<TVlxColorPickerPopup*>();
  ASSERT_NE(picker, nullptr);
  // The window's commands work on the window's default editor, none here: the colour is
  // remembered all the same.
  Q_EMIT button.menu()->aboutToShow();
  // The swatch is found by group and index, and the same index into StandardColors() gives the
  // colour expected below.
  QToolButton* red = picker->SwatchButton({app::TVlxColorGroup::Standard, 1});
  ASSERT_NE(red, nullptr);
  red->click();
  EXPECT_EQ(commands.RememberedColor(app::TVlxEditorCommands::TColorSlot::Text),
            app::TVlxColorPickerModel::StandardColors()[1]);

  // On the window's ribbon the four colour commands are split buttons.
  QWidget host;
  app::TVlxActionList list;
  InstallEditorActions(list, &host);
  TVlxRibbon* ribbon = BuildRibbon(host, list);
  QStringList split;
  // The cast leaves out tool buttons that are no action buttons. Every action button with a menu
  // is collected, so a fifth split button would fail the test as surely as a missing one.
  for (auto* found : ribbon->findChildren<QToolButton*>())
    if (auto* b = dynamic_cast<TVlxActionButton*>(found); b && b->menu()) split << b->Action().Name();
  // findChildren follows the widget tree, so the names are sorted to match the alphabetical list.
  split.sort();
  EXPECT_EQ(split, (QStringList{"actnFontColor", "actnFontHighlight", "actnParaBackColor", "actnPictureBackColor"}));
}

}  // namespace
}  // namespace vlx::ui
