// The ribbon's formatting controls on the offscreen platform over an editor widget: keys typed into
// the font boxes, clicks on the galleries and the picture boxes, the model dump and the undo steps
// out; the "Picture Tools" tab while the caret is on a picture; the editor's context menu.
#include "ui/ribbon/format_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action.h"
#include "app/editor/editor_actions.h"
#include "app/editor/editor_commands.h"
#include "app/editor/editor_geometry.h"
#include "data/session/data_session.h"
#include "document/model/zvdump.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"
#include "import/spelling/spell_checker.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {
namespace {

using namespace vlx::model;
using vlx::editing::TCustomZediVeruEdit;

// A window built for one test: a document of three items, "alpha beta", a picture and "gamma
// delta", shown in an editor under a ribbon whose controls reach them through callbacks. Every
// test makes its own, changes the document through the controls and reads the result from a text
// dump. The order of the fields matters: Edit takes the address of Style, and Host comes after
// both, so its child widgets are destroyed while the document they show still exists.
struct TWindow {
  TZVStyle Style;
  TCustomZediVeruEdit Edit{&Style};
  vlx::editing::TVlxEditor Helper{vlx::data::RunDataSession()};
  app::TVlxEditorActions Actions{[this] { return &Edit; }};
  app::TVlxEditorCommands Commands{[this] { return &Edit; }, [this] { return &Helper; }};
  app::TVlxActionList List;
  QWidget Host;
  TVlxRibbon* Ribbon = nullptr;
  VUvazIrovEdit* View = nullptr;
  TVlxFormatControlsHost* Controls = nullptr;
  int Beeps = 0;
  int HeadingId = -1;

  TWindow() {
    // The tests count edits by undoing them and compare the document with its start, so the undo
    // history has to be kept.
    Edit.UndoLimit = -1;
    Actions.Register(List);
    Commands.Register(List);
    // These three have no handler here. They give the context menu its last entries, and a test
    // sets its own handler where it needs one.
    List.Add(QStringLiteral("actnCut"), QStringLiteral("Cut"));
    List.Add(QStringLiteral("actnCopy"), QStringLiteral("Copy"));
    List.Add(QStringLiteral("actnPaste"), QStringLiteral("Paste"));
    TZVStyleTemplate& heading = Style.StyleTemplates().Add();
    heading.SetName(QStringLiteral("heading 1"));
    heading.TextStyle().SetStyle(TFontStyles{TFontStyle::fsBold});
    heading.SetValidTextProperties({TZVFontInfoProperty::zvfiBold});
    // Tests find the heading's gallery item by this id, because the gallery shows "heading 1" as
    // "Heading 1".
    HeadingId = heading.Id();
    TZVStyleTemplate& quiet = Style.StyleTemplates().Add();
    quiet.SetName(QStringLiteral("Quiet"));
    // Without quick access this template stays out of the style gallery until the styles dialog
    // ticks it.
    quiet.SetQuickAccess(false);
    TCustomZVData& data = Edit.RVData();
    data.AddNL(QStringLiteral("alpha beta"), 0, 0);
    data.AddItem(QStringLiteral("pic"),
                 std::make_unique<TZVGraphicItemInfo>(&data, vlx::editing::TVlxEditorHelper::MissingPicture(),
                                                      TZVVAlign::zvvaBaseline));
    // Keeps the picture in the paragraph of "alpha beta" instead of starting a new one.
    data.GetItem(1)->SetSameAsPrev(true);
    auto* picture = static_cast<TZVGraphicItemInfo*>(data.GetItem(1));
    // Spacing, width and height all differ, so a box filled from the wrong property shows up. The
    // 2:1 size also gives the proportions test an easy ratio.
    picture->SetExtraIntProperty(TZVExtraItemProperty::zvepSpacing, 5);
    picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth, 200);
    picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight, 100);
    data.AddNL(QStringLiteral("gamma delta"), 0, 0);
    Edit.Format();
    Ribbon = BuildRibbon(Host, List);
    // Host is the parent and deletes the view, so the raw pointer needs no delete.
    View = new VUvazIrovEdit(Edit, &Host);
    Host.layout()->addWidget(View);
    TVlxFormatControlsSources sources;
    sources.Editor = [this] { return View; };
    sources.Helper = [this] { return &Helper; };
    // Counts refused input instead of making a sound.
    sources.Beep = [this] { ++Beeps; };
    Controls = AttachFormatControls(*Ribbon, sources);
    Host.resize(1300, 600);
    Host.show();
    Host.activateWindow();
    // A constructor cannot use the ASSERT macros, which return from the function. The window has
    // to be active for the focus checks and typed keys to work.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Host));
    View->setFocus();
    View->DocumentChanged();
    // Offsets count from 1 and stand before a character, so this selects "eta", the picture and
    // "ga": formatting has to work across several items.
    Edit.SetSelection(0, 8, 2, 3);
    Controls->Sync();
  }
  QString Dump() { return ModelDumpText(Style, &Edit.RVData()); }
  // Leaves the style sheet out, unlike Dump, so comparisons before and after undo look at the
  // document alone.
  QString DocumentDump() {
    TZVDumpWriter writer;
    Edit.RVData().DumpTo(writer);
    return writer.Text();
  }
  // Types aText over the box's text and presses Return.
  void Enter(QWidget* aBox, const QString& aText) {
    aBox->setFocus();
    // Handles three kinds of box: a line edit itself, a combo box with its editor, and a spin box,
    // whose line edit is not public and is looked up as a child.
    QLineEdit* line = qobject_cast<QLineEdit*>(aBox);
    if (!line)
      if (auto* combo = qobject_cast<QComboBox*>(aBox)) line = combo->lineEdit();
    if (!line) line = aBox->findChild<QLineEdit*>();
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClicks(line, aText);
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // Counts by undoing, so the document is back at its start afterwards and a second call counts
  // only the edits made in between.
  int UndoSteps() {
    int steps = 0;
    while (Edit.Undo()) ++steps;
    return steps;
  }
};

TEST(FormatControlsWidget, FontBoxesFollowTheCaretAndApplyTypedValues) {
  TWindow w;
  EXPECT_EQ(w.Controls->FontSize()->currentText(), QStringLiteral("10"));
  const QString before = w.DocumentDump();
  w.Enter(w.Controls->FontSize(), QStringLiteral("10.5"));
  // The size is stored doubled, which keeps half points whole: 10.5 becomes 21.
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("SizeDouble = 21"))) << w.Dump().toStdString();
  // Return applies the value and hands the focus back to the editor.
  EXPECT_TRUE(w.View->hasFocus());
  w.Enter(w.Controls->FontSize(), QStringLiteral("14"));
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("Size = 14"))) << w.Dump().toStdString();
  // Too small a size and text that is no number are both refused: each beeps once and leaves the
  // document alone.
  w.Enter(w.Controls->FontSize(), QStringLiteral("0.2"));
  w.Enter(w.Controls->FontSize(), QStringLiteral("abc"));
  EXPECT_EQ(w.Beeps, 2);
  w.Enter(w.Controls->FontName(), QStringLiteral("Courier New"));
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("FontName = \"Courier New\""))) << w.Dump().toStdString();
  // The caret's font shows in the boxes.
  w.View->setFocus();
  w.Controls->Sync();
  EXPECT_EQ(w.Controls->FontSize()->currentText(), QStringLiteral("14"));
  EXPECT_EQ(w.Controls->FontName()->currentText(), QStringLiteral("Courier New"));
  // Three accepted values, 10.5, 14 and the font name, make three steps; the two refused ones add
  // none.
  EXPECT_EQ(w.UndoSteps(), 3);
  EXPECT_EQ(w.DocumentDump(), before);
}

TEST(FormatControlsWidget, StyleAndTableGalleries) {
  TWindow w;
  QListWidget* styles = w.Controls->StyleGallery()->List();
  ASSERT_GE(styles->count(), 1);
  QListWidgetItem* heading = nullptr;
  for (int i = 0; i < styles->count(); ++i)
    if (styles->item(i)->data(Qt::UserRole).toInt() == w.HeadingId) heading = styles->item(i);
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), QStringLiteral("Heading 1"));
  // The gallery's tab has to be current for the click below to land on a visible item.
  w.Ribbon->SetCurrentTab(QStringLiteral("Write"));
  // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
  // list.
  QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualItemRect(heading).center());
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("StyleTemplateId = %1").arg(w.HeadingId))) << w.Dump().toStdString();
  w.Controls->Sync();
  EXPECT_TRUE(heading->isSelected());
  // Also takes the template back, so the count after the table is inserted starts from zero.
  EXPECT_EQ(w.UndoSteps(), 1);

  // Hovering item 23 selects the 3 x 4 rectangle; a click inserts the table.
  w.Edit.SetCaret(0, 3);
  TVlxTableGallery* table = w.Controls->TableGallery();
  // Starts from another item, so the hover below has to change it.
  table->SetHotItem(5);
  // Builds the event as Qt would report it: a move has no button at all, and a release names the
  // left button but no longer counts it as held.
  auto send = [table](QEvent::Type aType, int anItem) {
    const QPointF at = table->ItemRect(anItem).center();
    QMouseEvent event(aType, at, table->mapToGlobal(at), aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      aType == QEvent::MouseButtonRelease || aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(table, &event);
  };
  send(QEvent::MouseMove, 23);
  EXPECT_EQ(table->HotItem(), 23);
  int selected = 0;
  // Adds one for each selected item. The items run row by row, ten to a row, counted from 0: item
  // 23 is 2 * 10 + 3, the third row and fourth column, so 3 * 4 = 12 are selected. Item 13 is the
  // fourth in its row and inside; item 14 is the fifth and outside.
  for (int i = 0; i < app::kTableGalleryItems; ++i) selected += table->IsItemSelected(i);
  EXPECT_EQ(selected, 12);
  EXPECT_TRUE(table->IsItemSelected(13));
  EXPECT_FALSE(table->IsItemSelected(14));
  send(QEvent::MouseButtonRelease, 23);
  TZVTableItemInfo* inserted = nullptr;
  // The caret stood inside the first text, so the table's index is searched for rather than
  // assumed.
  for (int i = 0; i < w.Edit.RVData().ItemCount() && !inserted; ++i)
    inserted = dynamic_cast<TZVTableItemInfo*>(w.Edit.RVData().GetItem(i));
  ASSERT_TRUE(inserted);
  EXPECT_EQ(inserted->RowCount(), 3);
  EXPECT_EQ(inserted->ColCount(), 4);
  EXPECT_EQ(w.UndoSteps(), 1);
}

TEST(FormatControlsWidget, PictureToolsShowFillAndEditThePicture) {
  TWindow w;
  EXPECT_FALSE(w.Ribbon->VisibleTabs().contains(QStringLiteral("Format")));
  w.Edit.SetCaret(1, 1);
  w.Controls->Sync();
  ASSERT_TRUE(w.Ribbon->VisibleTabs().contains(QStringLiteral("Format")));
  EXPECT_EQ(w.Controls->PictureWidth()->value(), 200);
  EXPECT_EQ(w.Controls->PictureHeight()->value(), 100);
  EXPECT_EQ(w.Controls->PicturePadding()->value(), 5);
  const QString filled = w.DocumentDump();
  // Setting a box's value from the picture must not count as a user's edit and be written back to
  // the picture.
  EXPECT_EQ(w.UndoSteps(), 0) << "filling wrote to the picture";
  EXPECT_EQ(w.DocumentDump(), filled);

  w.Ribbon->SetCurrentTab(QStringLiteral("Format"));
  w.Enter(w.Controls->PicturePadding(), QStringLiteral("-3"));
  // A negative padding becomes 0 in the picture, and the box shows the corrected value too.
  EXPECT_EQ(w.Controls->Controls().PictureAtCaret()->Padding, 0);
  EXPECT_EQ(w.Controls->PicturePadding()->value(), 0);
  w.Enter(w.Controls->PictureMarginsTopBottom(), QStringLiteral("6"));
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("OuterVSpacing = 6")));
  w.Enter(w.Controls->PictureAltText(), QStringLiteral("Dot"));
  EXPECT_EQ(w.Controls->Controls().PictureAtCaret()->AltText, QStringLiteral("Dot"));
  // "Constrain Proportions" on: the height follows and shows at once.
  app::TVlxAction* constrain = w.List.Find(ConstrainProportionsActionName());
  ASSERT_TRUE(constrain);
  EXPECT_TRUE(constrain->Checked());
  // Halving the width from 200 to 100 takes the height from 100 to 50.
  w.Enter(w.Controls->PictureWidth(), QStringLiteral("100"));
  EXPECT_EQ(w.Controls->PictureHeight()->value(), 50);
  // Running the action turns the constraint off, so the width of 300 leaves the height at 50 where
  // the ratio would give 150.
  constrain->Execute();
  EXPECT_FALSE(constrain->Checked());
  w.Enter(w.Controls->PictureWidth(), QStringLiteral("300"));
  EXPECT_EQ(w.Controls->PictureHeight()->value(), 50);

  w.Edit.SetCaret(0, 3);
  w.Controls->Sync();
  EXPECT_FALSE(w.Ribbon->VisibleTabs().contains(QStringLiteral("Format")));
  // Five values were entered: padding, margins, alternative text and two widths. The bound is a
  // minimum, so a height that follows may take a step of its own.
  EXPECT_GE(w.UndoSteps(), 5);
  EXPECT_EQ(w.DocumentDump(), filled);
}

TEST(FormatControlsWidget, ContextMenuEndsWithTheWindowsEntries) {
  TWindow w;
  // The caller owns the menu it gets back.
  std::unique_ptr<QMenu> menu(w.Controls->BuildEditorContextMenu(*w.View, QPoint(20, 12)));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  // Guards the index arithmetic in the next check.
  ASSERT_GE(texts.size(), 4);
  EXPECT_EQ(texts.mid(texts.size() - 4), (QStringList{"-", "Cut", "Copy", "Paste"}));
  EXPECT_TRUE(texts.contains(QStringLiteral("Insert / Edit condition"))) << texts.join(u'|').toStdString();
  EXPECT_FALSE(texts.startsWith(QStringLiteral("-")));

  // A right click on the editor shows that menu as its popup; "Copy" there runs the action.
  int copies = 0;
  w.List.Find(QStringLiteral("actnCopy"))->SetHandler([&copies] { ++copies; });
  QStringList shown;
  // The popup holds up sendEvent below until it closes, so its checks and the key press are
  // scheduled beforehand and run inside its event loop.
  QTimer::singleShot(100, w.View, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    for (QAction* action : popup->actions()) {
      if (!action->isSeparator()) shown << action->text();
      // Makes "Copy" the current entry, so the Return key below triggers it and closes the popup.
      if (action->text() == QStringLiteral("Copy")) popup->setActiveAction(action);
    }
    QTest::keyClick(popup, Qt::Key_Return);
  });
  const QPoint at(20, 12);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.View->viewport()->mapToGlobal(at));
  QApplication::sendEvent(w.View->viewport(), &event);
  EXPECT_TRUE(shown.contains(QStringLiteral("Paste"))) << shown.join(u'|').toStdString();
  EXPECT_EQ(copies, 1);
}

// The styles dialog lists every template with its gallery box; what OK applies shows in the gallery,
// and the temporary editor it ran over is gone.
TEST(FormatControlsWidget, StylesDialogChoosesTheGallerysTemplates) {
  TWindow w;
  const int shown = w.Controls->StyleGallery()->List()->count();
  QStringList listed;
  // Takes the place of running the dialog for the user: the callback gets the dialog, changes it
  // and applies it while the button's click is still in progress.
  w.Controls->Sources().RunStylesDialog = [&](TwinStyles& aDialog) {
    for (int i = 0; i < aDialog.List()->count(); ++i) {
      QListWidgetItem* item = aDialog.List()->item(i);
      // Notes the tick before the next line changes it, so "Quiet" is listed as "Quiet-".
      listed << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-"));
      if (item->text() == QStringLiteral("Quiet")) item->setCheckState(Qt::Checked);
    }
    EXPECT_TRUE(aDialog.FontButton()->isEnabled());
    if (const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS"); !shots.isEmpty()) {
      aDialog.show();
      QCoreApplication::processEvents();
      aDialog.grab().save(shots + QStringLiteral("/format_controls_styles_dialog.png"));
    }
    EXPECT_TRUE(aDialog.Apply());
  };
  ASSERT_TRUE(w.Controls->StylesDialogButton());
  w.Ribbon->SetCurrentTab(QStringLiteral("Write"));
  w.Controls->StylesDialogButton()->click();
  EXPECT_TRUE(listed.contains(QStringLiteral("Quiet-"))) << listed.join(u'|').toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("Heading 1+")));
  // Only "Quiet" was newly ticked, so the gallery grows by one.
  EXPECT_EQ(w.Controls->StyleGallery()->List()->count(), shown + 1);
  EXPECT_EQ(w.Edit.Style(), &w.Style);
}

// A misspelled word under the point: the checker's suggestions first (one replaces the word as one
// step), then adding the word to the user dictionary drops its mark.
TEST(FormatControlsWidget, ContextMenuSuggestsAndAddsMisspelledWords) {
  TWindow w;
  QTemporaryDir dir;
  // The file closes when the lambda ends, so its text is on disk before the checker loads it.
  auto write = [&](const char* aName, const QByteArray& aText) {
    QFile file(dir.filePath(QString::fromLatin1(aName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aText);
  };
  write("en.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
  // The first line of a Hunspell word list is its number of words.
  write("en.dic", "4\nalpha\nbeta\ngamma\ndelta\n");
  vlx::import::TVlxSpellChecker checker;
  checker.SetEnabled(checker.AddHunspellDictionary(dir.filePath(QStringLiteral("en.dic")),
                                                   dir.filePath(QStringLiteral("en.aff")), 1033),
                     true);
  checker.AddUserDictionary(dir.filePath(QStringLiteral("custom.dic")));
  w.Controls->Sources().SpellChecker = [&checker] { return &checker; };
  TCustomZVData& data = w.Edit.RVData();
  // Writes the text directly, past the undo history, so the Undo further down has only the
  // replacement to take back. The layout and the view then have to be refreshed by hand.
  data.GetItem(0)->ItemText = QStringLiteral("alpha bta");
  w.Edit.Format();
  w.View->DocumentChanged();
  w.Edit.OnSpellingCheck = [&checker](TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
    aMisspelled = checker.IsMisspelled(aWord);
  };
  w.Edit.StartLiveSpelling();
  // Draws the view and gives the event loop several turns, so the live check can work through the
  // text before the marks are read.
  auto spell = [&] {
    (void)w.View->Render();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  spell();
  using TMarks = std::vector<VUvazIrov::TSpellingMark>;
  // Item 0, offset 7, length 3: "alpha " takes six characters, so "bta" starts at the seventh.
  ASSERT_EQ(w.View->LiveSpellingMarks(), (TMarks{{0, 7, 3}}));
  // The point over "bta".
  w.Edit.SetCaret(0, 8);
  QRectF caret;
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), vlx::app::TZVViewPosition{0, 8}, caret));
  // The caret's rectangle is in layout coordinates, while the menu takes a viewport point.
  const QPoint at = w.View->ToViewport(caret.center()).toPoint();
  std::unique_ptr<QMenu> menu(w.Controls->BuildEditorContextMenu(*w.View, at));
  QList<QAction*> actions = menu->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.front()->text(), QStringLiteral("beta"));
  QStringList texts;
  for (QAction* action : actions) texts << action->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Add to Dictionary")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Ignore All")));
  actions.front()->trigger();
  EXPECT_EQ(w.Edit.RVData().GetItemTextW(0), QStringLiteral("alpha beta"));
  ASSERT_TRUE(w.Edit.Undo());
  EXPECT_EQ(w.Edit.RVData().GetItemTextW(0), QStringLiteral("alpha bta"));
  spell();
  // Deletes the first menu together with its actions, so the list taken from it must not be used
  // after this.
  menu.reset(w.Controls->BuildEditorContextMenu(*w.View, at));
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("Add to Dictionary")) action->trigger();
  EXPECT_FALSE(checker.IsMisspelled(QStringLiteral("bta")));
  // The marks change only when the text is checked again, so the added word needs another pass.
  spell();
  EXPECT_EQ(w.View->LiveSpellingMarks(), TMarks{});
}

}  // namespace
}  // namespace vlx::ui
