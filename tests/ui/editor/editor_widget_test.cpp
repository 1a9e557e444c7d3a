// The editor widgets offscreen: keys through the control's handlers to the document, caret
// motion, clicks, drags and double clicks, Ctrl+wheel, links, the input method, and a realistic
// document painted at 100 % and 200 % (saved as PNGs when VLX_EDITOR_SHOTS names a folder); the
// system clipboard and live spelling on view.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QDir>
#include <QInputMethodEvent>
#include <QTest>
#include <QWheelEvent>

#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/vlx_zediveru_edit.h"
#include "editing/editor/zediveru_clipboard.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/items/vlx_zvitems.h"
#include "import/spelling/dictionaries.h"
#include "tests/support/run/data_session.h"
#include "ui/editor/zediveru_clipboard_qt.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {
namespace {

using namespace vlx::model;
using vlx::app::TZVViewPosition;
using vlx::editing::TCustomZediVeruEdit;

// The document's text with "|" between paragraphs (other items as spaces); the selection stays.
QString Dump(TCustomZediVeruEdit& aEdit) {
  int si = -1, so = 0, ei = -1, eo = 0;
  const bool selected = aEdit.GetNormalizedSelection(si, so, ei, eo);
  const int caretItem = aEdit.CurItemNo(), caretOffset = aEdit.CurOffset();
  aEdit.SelectAll();
  QString text = aEdit.GetSelText().replace(QStringLiteral("\r\n"), QStringLiteral("|"));
  if (selected) aEdit.SetSelection(caretItem == si && caretOffset == so ? ei : si, caretItem == si && caretOffset == so ? eo : so,
                                   caretItem, caretOffset);
  return text;
}

struct TEditorWindow {
  TZVStyle Style;
  vlx::editing::TVlxZediVeruEdit Edit{&Style};
  std::unique_ptr<VUvazIrovEdit> View;
  explicit TEditorWindow(const QStringList& aParagraphs) {
    for (const QString& p : aParagraphs) Edit.RVData().AddNL(p, 0, 0);
    TZVOptions options = Edit.Options();
    options.Include(TZVOption::zvoDblClickSelectsWord);
    Edit.SetOptions(options);
    View = std::make_unique<VUvazIrovEdit>(Edit);
    View->resize(600, 300);
    View->show();
    View->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(View.get()));
    View->setFocus();
    View->DocumentChanged();
  }
  QString Dump() { return vlx::ui::Dump(Edit); }
  QPoint PointOf(TZVViewPosition aPos) {
    QRectF r;
    EXPECT_TRUE(vlx::app::CaretRect(View->Layout(), aPos, r));
    return View->ToViewport(r.center()).toPoint();
  }
};

struct TKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  QString Text;  // typed text instead of a key
};

TKey Type(const char* aText) { return TKey{Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(aText)}; }

void Send(QWidget& aWidget, const std::vector<TKey>& aKeys) {
  for (const TKey& k : aKeys) {
    if (!k.Text.isEmpty()) QTest::keyClicks(&aWidget, k.Text);
    else QTest::keyClick(&aWidget, k.Key, k.Modifiers);
  }
}

// Keys typed and moved over a small document; the document and the caret are what the user
// would expect after them.
TEST(EditorWidgetKeys, KeysEditTheDocumentAtTheCaret) {
  struct TCase {
    const char* Name;
    int CaretLinear;
    std::vector<TKey> Keys;
    const char* Dump;
  };
  const std::vector<TCase> cases = {
      {"typing", 0, {Type("ab")}, "abHello world|Second line"},
      {"right and typing", 0, {{Qt::Key_Right}, {Qt::Key_Right}, Type("x")}, "Hexllo world|Second line"},
      {"word right", 0, {{Qt::Key_Right, Qt::ControlModifier}, Type("X")}, "Hello Xworld|Second line"},
      {"end of line", 0, {{Qt::Key_End}, Type("!")}, "Hello world!|Second line"},
      {"down keeps the column", 2, {{Qt::Key_Down}, Type("_")}, "Hello world|Se_cond line"},
      {"over the paragraph end", 11, {{Qt::Key_Right}, Type("^")}, "Hello world|^Second line"},
      {"backspace joins paragraphs", 13, {{Qt::Key_Backspace}}, "Hello worldSecond line"},
      {"delete", 0, {{Qt::Key_Delete}, {Qt::Key_Delete}}, "llo world|Second line"},
      {"ctrl+backspace a word", 11, {{Qt::Key_Backspace, Qt::ControlModifier}}, "Hello |Second line"},
      {"enter splits", 5, {{Qt::Key_Return}}, "Hello| world|Second line"},
      {"shift selection replaced", 0,
       {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, Type("J")},
       "Jllo world|Second line"},
      {"select all and type", 4, {{Qt::Key_A, Qt::ControlModifier}, Type("new")}, "new"},
      {"ctrl+end", 0, {{Qt::Key_End, Qt::ControlModifier}, Type(".")}, "Hello world|Second line."},
      {"a grapheme at a time", 11, {{Qt::Key_Left}, Type("|")}, "Hello worl|d|Second line"},
  };
  for (const TCase& c : cases) {
    TEditorWindow w({QStringLiteral("Hello world"), QStringLiteral("Second line")});
    w.Edit.SetCaretLinearPos(c.CaretLinear);
    Send(*w.View, c.Keys);
    EXPECT_EQ(w.Dump().toStdString(), c.Dump) << c.Name;
  }
  // Typed words are undone a word at a time and made again.
  TEditorWindow undo({QStringLiteral("Start")});
  undo.Edit.UndoLimit = -1;
  undo.Edit.SetCaretLinearPos(5);
  QTest::keyClicks(undo.View.get(), QStringLiteral(" one two"));
  QTest::keyClick(undo.View.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undo.Dump(), QStringLiteral("Start one "));
  QTest::keyClick(undo.View.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undo.Dump(), QStringLiteral("Start "));
  QTest::keyClick(undo.View.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(undo.Dump(), QStringLiteral("Start one "));
  // The caret stands where the step left it: typing goes on there.
  QTest::keyClicks(undo.View.get(), QStringLiteral("!"));
  EXPECT_EQ(undo.Dump(), QStringLiteral("Start one !"));
  // A combining accent goes with its letter: one step over both.
  TEditorWindow accents({QStringLiteral("e\u0301x")});
  accents.Edit.SetCaretLinearPos(0);
  QTest::keyClick(accents.View.get(), Qt::Key_Right);
  EXPECT_EQ(accents.Edit.CurOffset(), 3);
  QTest::keyClick(accents.View.get(), Qt::Key_Backspace);
  EXPECT_EQ(accents.Dump(), QStringLiteral("x"));
}

// The control's key handlers see every key first; the topic editor's chord types a no-break
// space without them.
TEST(EditorWidgetKeys, HandlersComeFirstAndCtrlShiftSpaceTypesANoBreakSpace) {
  TEditorWindow w({QStringLiteral("one two")});
  std::vector<std::pair<int, std::uint16_t>> downs;
  std::vector<QChar> presses;
  w.Edit.OnKeyDown = [&](vlx::editing::TCustomZediVeru&, int& aKey, std::uint16_t aShift) {
    downs.emplace_back(aKey, aShift);
    if (aKey == 0x74) aKey = 0;  // F5 swallowed
  };
  w.Edit.OnKeyPress = [&](vlx::editing::TCustomZediVeru&, QChar& aKey, std::uint16_t aShift) {
    presses.push_back(aKey);
    if (aKey == u' ' && (aShift & 4)) aKey = QChar();  // Ctrl+Space, as the helper takes it
    if (aKey == u'\t') aKey = QChar();                 // Tab's indentation
  };
  w.Edit.SetSelection(0, 5, 0, 8);
  QTest::keyClick(w.View.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.Dump(), QStringLiteral("one \u00A0"));
  EXPECT_TRUE(downs.empty());
  EXPECT_TRUE(presses.empty());

  QTest::keyClick(w.View.get(), Qt::Key_Space, Qt::ControlModifier);
  QTest::keyClick(w.View.get(), Qt::Key_Tab);
  QTest::keyClick(w.View.get(), Qt::Key_F5);
  EXPECT_EQ(w.Dump(), QStringLiteral("one \u00A0"));
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0], std::make_pair(0x20, std::uint16_t(4)));
  EXPECT_EQ(downs[1].first, 0x09);
  EXPECT_EQ(downs[2].first, 0x74);
  EXPECT_EQ(presses, (std::vector<QChar>{u' ', u'\t'}));
  // The focus stays in the editor after Tab.
  EXPECT_TRUE(w.View->hasFocus());

  // A read-only editor types nothing.
  w.Edit.ReadOnly = true;
  QTest::keyClicks(w.View.get(), QStringLiteral("zz"));
  QTest::keyClick(w.View.get(), Qt::Key_Backspace);
  EXPECT_EQ(w.Dump(), QStringLiteral("one \u00A0"));
}

struct TMemoryClipboard : vlx::editing::IZVClipboard {
  vlx::editing::TZVClipboardForms Forms;
  QByteArray Data(const QString& aMimeType) override { return Forms.value(aMimeType); }
  void SetData(const vlx::editing::TZVClipboardForms& aForms) override { Forms = aForms; }
};

// Copy, cut and paste keys are the control's; the topic editor hears of every paste, a refused one too.
TEST(EditorWidgetKeys, ClipboardKeysAndTheAfterPasteEvent) {
  TMemoryClipboard clipboard;
  vlx::editing::SetEditorClipboard(&clipboard);
  TEditorWindow w({QStringLiteral("Hello world")});
  TZVOptions options = w.Edit.Options();
  options.Include(TZVOption::zvoAutoCopyUnicodeText);
  w.Edit.SetOptions(options);
  int afterPastes = 0;
  w.Edit.OnAfterPaste = [&](vlx::editing::TVlxZediVeruEdit& aSender) {
    EXPECT_EQ(&aSender, &w.Edit);
    ++afterPastes;
  };
  w.Edit.SetSelection(0, 1, 0, 6);
  QTest::keyClick(w.View.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard.Forms.value(QString::fromLatin1(vlx::editing::kTextMimeType)), QByteArray("Hello"));
  QTest::keyClick(w.View.get(), Qt::Key_End);
  QTest::keyClick(w.View.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.Dump(), QStringLiteral("Hello worldHello"));
  EXPECT_EQ(afterPastes, 1);
  w.Edit.SetSelection(0, 6, 0, 12);
  QTest::keyClick(w.View.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w.Dump(), QStringLiteral("HelloHello"));
  EXPECT_EQ(clipboard.Forms.value(QString::fromLatin1(vlx::editing::kTextMimeType)), QByteArray(" world"));
  w.Edit.ReadOnly = true;
  QTest::keyClick(w.View.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.Dump(), QStringLiteral("HelloHello"));
  EXPECT_EQ(afterPastes, 2);
  vlx::editing::SetEditorClipboard(nullptr);
}

TEST(EditorWidgetMouse, ClicksDragsAndDoubleClicksSelect) {
  TEditorWindow w({QStringLiteral("Hello brave world"), QStringLiteral("Another paragraph here")});
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 7}));
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{0, 7}));
  EXPECT_EQ(w.View->Anchor(), (TZVViewPosition{0, 7}));
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, Qt::ShiftModifier, w.PointOf({1, 8}));
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("brave world\r\nAnother"));

  // A drag from one position to another.
  QTest::mousePress(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 2}));
  QMouseEvent move(QEvent::MouseMove, QPointF(w.PointOf({0, 5})), w.View->viewport()->mapToGlobal(QPointF(w.PointOf({0, 5}))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.View->viewport(), &move);
  QTest::mouseRelease(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 5}));
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("ell"));

  QTest::mouseDClick(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 9}));
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("brave"));
  // A third click soon after selects the paragraph.
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 9}));
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("Hello brave world"));
}

TEST(EditorWidgetMouse, AClickInACellEditsTheCellInPlace) {
  TEditorWindow w({QStringLiteral("Above the table")});
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &w.Edit.RVData());
  TZVTableItemInfo* t = table.get();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      t->Cells(r, c)->Clear();
      t->Cells(r, c)->AddNL(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
    }
  w.Edit.RVData().AddItem({}, std::move(table));
  w.View->DocumentChanged();
  QRectF at;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {t->Cells(1, 1), 0, 4}, at));
  QRectF first;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {t->Cells(0, 0), 0, 1}, first));
  EXPECT_GT(at.left(), first.left());
  EXPECT_GT(at.top(), first.top());
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, w.View->ToViewport(at.center()).toPoint());
  EXPECT_EQ(&w.Edit.InnermostDocument(), t->Cells(1, 1));
  EXPECT_EQ(w.Edit.CurItemNo(), 0);
  EXPECT_EQ(w.Edit.CurOffset(), 4);
  QTest::keyClicks(w.View.get(), QStringLiteral("X"));
  EXPECT_EQ(t->Cells(1, 1)->GetItem(0)->ItemText, QStringLiteral("celXl 11"));
  // The cell's new text is laid out: its caret stands after the X.
  QRectF after;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {t->Cells(1, 1), 0, 5}, after));
  EXPECT_GT(after.left(), at.left());
  // A click outside the table ends the cell's editing.
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({0, 3}));
  EXPECT_EQ(&w.Edit.InnermostDocument(), &w.Edit.Document());
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{0, 3}));
}

TEST(EditorWidgetMouse, LinksPicturesAndTheZoomWheel) {
  TEditorWindow w({QStringLiteral("Plain text ")});
  TFontInfo& link = w.Style.TextStyles().Add();
  link.SetJump(true);
  link.SetColor(0xFF0000);
  w.Edit.RVData().AddNL(QStringLiteral("a link"), w.Style.TextStyles().Count() - 1, -1);
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(qRgb(10, 120, 200));
  auto png = std::make_unique<TZVPngImage>();
  png->SetImage(image);
  w.Edit.RVData().AddPicture(QStringLiteral("blue"), std::move(png), -1, TZVVAlign::zvvaBaseline);
  w.View->DocumentChanged();
  std::vector<int> jumps;
  w.View->OnJump = [&](VUvazIrov&, int aItemNo) { jumps.push_back(aItemNo); };

  // An editor follows a link on Ctrl+click only.
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, w.PointOf({1, 3}));
  EXPECT_TRUE(jumps.empty());
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{1, 3}));
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, Qt::ControlModifier, w.PointOf({1, 3}));
  EXPECT_EQ(jumps, std::vector<int>{1});

  // A click on the picture selects it whole.
  QRectF before, after;
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {2, 0}, before));
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {2, 1}, after));
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {},
                    w.View->ToViewport(QPointF((before.left() + after.left()) / 2, before.center().y())).toPoint());
  EXPECT_EQ(w.View->Anchor(), (TZVViewPosition{2, 0}));
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{2, 1}));

  std::vector<int> zooms;
  QObject::connect(w.View.get(), &VUvazIrov::ZoomRequested, [&](int aSteps) { zooms.push_back(aSteps); });
  const QPointF at(50, 20);
  QWheelEvent up(at, w.View->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w.View->viewport(), &up);
  EXPECT_EQ(zooms, std::vector<int>{2});
}

// The control's view seam: what helpers and scripts call on the control reaches its window.
TEST(EditorWidgetView, MoveCaretToAndScrollToSelectionThroughTheControl) {
  QStringList paragraphs;
  for (int i = 0; i < 120; ++i) paragraphs << QStringLiteral("Paragraph %1 of a long topic").arg(i);
  TEditorWindow w(paragraphs);
  ASSERT_EQ(w.Edit.View, w.View.get());
  w.Edit.SetCaret(100, 4);
  QRectF caret;
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {100, 4}, caret));
  EXPECT_FALSE(w.View->VisibleRect().contains(caret));
  vlx::editing::ScrollToSelection(w.Edit);
  // What came into view was laid out, so the caret may stand elsewhere now, but in view.
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {100, 4}, caret));
  EXPECT_TRUE(w.View->VisibleRect().contains(caret));

  // A client point of the window: its scrolling counts.
  const QPoint client = w.View->ToViewport(QPointF(caret.left() + 20, caret.center().y())).toPoint();
  const TZVViewPosition expected = vlx::app::PositionAt(w.View->Layout(), w.View->ToDocument(QPointF(client)));
  ASSERT_EQ(expected.ItemNo, 100);
  w.Edit.SetCaret(0, 1);
  EXPECT_TRUE(vlx::editing::MoveCaretTo(w.Edit, client.x(), client.y()));
  EXPECT_EQ(w.View->Caret(), expected);
  EXPECT_FALSE(w.Edit.SelectionExists());

  // Without a window nothing moves.
  w.View.reset();
  EXPECT_EQ(w.Edit.View, nullptr);
  EXPECT_FALSE(vlx::editing::MoveCaretTo(w.Edit, 10, 10));
  vlx::editing::ScrollToSelection(w.Edit);
  EXPECT_EQ(w.Edit.CurItemNo(), expected.ItemNo);
}

TEST(EditorWidgetInput, PreeditShowsAndCommitTypes) {
  TEditorWindow w({QStringLiteral("ab")});
  w.Edit.SetCaret(0, 2);
  QInputMethodEvent compose(QStringLiteral("ka"), {});
  QCoreApplication::sendEvent(w.View.get(), &compose);
  EXPECT_EQ(w.View->Preedit(), QStringLiteral("ka"));
  EXPECT_EQ(w.Dump(), QStringLiteral("ab"));
  QInputMethodEvent commit(QString(), {});
  commit.setCommitString(QStringLiteral("\u304B"));
  QCoreApplication::sendEvent(w.View.get(), &commit);
  EXPECT_TRUE(w.View->Preedit().isEmpty());
  EXPECT_EQ(w.Dump(), QStringLiteral("a\u304Bb"));
  EXPECT_EQ(w.View->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a\u304Bb"));
  EXPECT_EQ(w.View->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
  const QRect caret = w.View->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(w.View->viewport()->rect().contains(caret.center()));
}

// Assistive technology reads the text, the caret and the selection and finds characters on screen.
TEST(EditorWidgetAccessibility, TheTextInterfaceFollowsTheControl) {
  TEditorWindow w({QStringLiteral("Hello world"), QStringLiteral("Second line")});
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w.View.get());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_FALSE(accessible->state().readOnly);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 23);
  EXPECT_EQ(text->text(0, 23), QStringLiteral("Hello world\nSecond line"));
  EXPECT_EQ(text->text(6, 14), QStringLiteral("world\nSe"));
  text->setCursorPosition(14);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{1, 3}));
  EXPECT_EQ(text->cursorPosition(), 14);
  text->setSelection(0, 2, 4);
  EXPECT_EQ(text->selectionCount(), 1);
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("ll"));
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 4));
  // Characters stand left to right on their line; a point finds its character again.
  const QRect h = text->characterRect(0);
  const QRect e = text->characterRect(1);
  const QRect s = text->characterRect(12);
  EXPECT_GT(h.width(), 0);
  EXPECT_EQ(e.left(), h.right() + 1);
  EXPECT_GT(s.top(), h.bottom());
  EXPECT_EQ(text->offsetAtPoint(e.topLeft() + QPoint(1, e.height() / 2)), 1);
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);
}

// A realistic document: a heading, a paragraph with a link and a picture, a list, a table,
// Arabic right to left, special characters and a selection.
struct TSampleDocument : TEditorWindow {
  TSampleDocument() : TEditorWindow({}) {
    TCustomZVData& d = Edit.RVData();
    TFontInfo& heading = Style.TextStyles().Add();
    heading.SetSize(18);
    heading.SetStyle(TFontStyles{TFontStyle::fsBold});
    const int headingStyle = Style.TextStyles().Count() - 1;
    TFontInfo& link = Style.TextStyles().Add();
    link.SetJump(true);
    link.SetColor(0xCC3300);
    const int linkStyle = Style.TextStyles().Count() - 1;
    TParaInfo& rtl = Style.ParaStyles().Add();
    rtl.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
    const int rtlPara = Style.ParaStyles().Count() - 1;
    d.AddNL(QStringLiteral("Getting started"), headingStyle, 0);
    d.AddNL(QStringLiteral("The editor shows the topic as it is written: text with a "), 0, 0);
    d.AddNL(QStringLiteral("link to the guide"), linkStyle, -1);
    d.AddNL(QStringLiteral(", a picture "), 0, -1);
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 210));
    for (int x = 0; x < 48; ++x) image.setPixel(x, x * 32 / 48, qRgb(250, 200, 0));
    auto png = std::make_unique<TZVPngImage>();
    png->SetImage(image);
    d.AddPicture(QStringLiteral("chart"), std::move(png), -1, TZVVAlign::zvvaBaseline);
    d.AddNL(QStringLiteral(" and no-break\u00A0spaces between words that wrap at the column's width."), 0, -1);
    Style.ListStyles().Clear();
    TZVListInfo& list = Style.ListStyles().Add();
    TZVListLevel& level = list.AddLevel();
    level.ListType = TZVListType::zvlstDecimal;
    level.FormatString = QStringLiteral("%0:s.");
    level.LeftIndent = 24;
    for (const char* text : {"Open the project", "Choose a topic", "Type"}) {
      d.AddItem({}, std::make_unique<TZVMarkerItemInfo>(&d, 0, 0, 1, false));
      d.AddNL(QString::fromLatin1(text), 0, -1);
    }
    auto table = std::make_unique<TZVTableItemInfo>(2, 3, &d);
    const char* cells[2][3] = {{"Key", "Action", "Note"}, {"Ctrl+Shift+Space", "no-break space", "one character"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        table->Cells(r, c)->Clear();
        table->Cells(r, c)->AddNL(QString::fromLatin1(cells[r][c]), r == 0 ? headingStyle : 0, 0);
      }
    d.AddItem({}, std::move(table));
    d.AddNL(QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 (Arabic, right to left)"), 0,
            rtlPara);
    d.AddNL(QStringLiteral("A last paragraph with a selection in it."), 0, 0);
    TZVOptions options = Edit.Options();
    options.Include(TZVOption::zvoShowSpecialCharacters);
    Edit.SetOptions(options);
    View->resize(820, 560);
    View->DocumentChanged();
    const int last = d.ItemCount() - 1;
    Edit.SetSelection(last, 8, last, 25);
    View->SetSpellingMarks({{last, 3, 4}});
  }
};

int InkPixels(const QImage& aImage, const QRect& aRect, QRgb aNot = qRgb(255, 255, 255)) {
  int n = 0;
  for (int y = std::max(0, aRect.top()); y <= std::min(aImage.height() - 1, aRect.bottom()); ++y)
    for (int x = std::max(0, aRect.left()); x <= std::min(aImage.width() - 1, aRect.right()); ++x)
      if (aImage.pixel(x, y) != aNot) ++n;
  return n;
}

TEST(EditorWidgetPaint, ARealisticDocumentAt100And200Percent) {
  TSampleDocument w;
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  for (double zoom : {1.0, 2.0}) {
    w.View->SetZoom(zoom);
    w.View->ScrollToRect(QRectF(0, 0, 1, 1));
    const QImage image = w.View->Render();
    if (!folder.isEmpty())
      image.save(QDir(folder).filePath(QStringLiteral("editor-%1.png").arg(int(zoom * 100))));
    // Every block shows something where it stands.
    for (int b = 0; b < w.View->Layout().BlockCount(); ++b) {
      const double top = w.View->Layout().BlockTop(b);
      const QPointF a = w.View->ToViewport(QPointF(0, top));
      const QPointF z = w.View->ToViewport(QPointF(w.View->Layout().TextWidth(), top + w.View->Layout().Block(b).Height));
      if (a.y() >= image.height()) break;
      EXPECT_GT(InkPixels(image, QRectF(a, z).toAlignedRect()), 20) << "block " << b << " at " << zoom;
    }
    // The picture's blue is painted where its item stands.
    QRectF picture;
    ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {4, 0}, picture));
    w.View->ScrollToRect(picture.adjusted(0, 0, 48, 0));
    const QImage shown = w.View->Render();
    bool blue = false;
    const QPoint p = w.View->ToViewport(picture.topLeft()).toPoint();
    for (int y = p.y(); y < p.y() + int(40 * zoom) && !blue; ++y)
      for (int x = p.x(); x < p.x() + int(48 * zoom) && !blue; ++x)
        blue = shown.valid(x, y) && shown.pixel(x, y) == qRgb(30, 140, 210);
    EXPECT_TRUE(blue) << zoom;
  }
  // The Arabic paragraph runs from the right edge of the column.
  w.View->SetZoom(1);
  const int rtl = w.View->Layout().BlockCount() - 2;
  const auto& line = w.View->Layout().Block(rtl).Paragraph->Lines.at(0);
  double right = 0;
  for (const auto& piece : line.Pieces) right = std::max(right, piece.X + piece.Width);
  EXPECT_NEAR(right, w.View->Layout().TextWidth(), 1);
}

// Every kind of item on one page, with special characters shown, at 100 % and 200 % (saved as PNGs
// when VLX_EDITOR_SHOTS names a folder): a horizontal line, the program's variable, placeholder and
// condition, an image map and a barcode each paint ink in their own boxes.
TEST(EditorWidgetPaint, EveryItemKindPaintsInItsBox) {
  TEditorWindow w({QStringLiteral("Above the line")});
  TCustomZVData& d = w.Edit.RVData();
  auto line = std::make_unique<TZVBreakItemInfo>(&d, 2, TZVBreakStyle::zvbsLine, TColor(0x808080));
  d.AddItem(QString(), std::move(line));
  d.AddNL(QStringLiteral("A variable "), 0, 0);
  auto add = [&](std::unique_ptr<TCustomZVItemInfo> aItem) {
    d.AddItem(QString(), std::move(aItem));
    d.GetItem(d.ItemCount() - 1)->SetSameAsPrev(true);
    d.AddNL(QStringLiteral(" then "), 0, -1);
    return d.ItemCount() - 2;
  };
  const int variable = add(std::make_unique<vlx::editing::TVlxZVItemLibVariable>(&d, QStringLiteral("Product name"), 0));
  const int movie = add(std::make_unique<vlx::editing::TVlxZVItemLibMovie>(&d, QStringLiteral("intro.mp4"), 0));
  const int condition = add(std::make_unique<vlx::editing::TVlxZVItemConditional>(&d, QStringLiteral("IF"), 0));
  auto picture = [] {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(qRgb(200, 60, 60));
    auto png = std::make_unique<TZVPngImage>();
    png->SetImage(image);
    return png;
  };
  const int map = add(std::make_unique<vlx::editing::TVlxZVItemImageMap>(&d, picture(), TZVVAlign::zvvaBaseline));
  const int code = add(std::make_unique<vlx::editing::TVlxZVItemBarCode>(&d, picture(), TZVVAlign::zvvaBaseline));
  TZVOptions options = w.Edit.Options();
  options.Include(TZVOption::zvoShowSpecialCharacters);
  w.Edit.SetOptions(options);
  w.View->resize(900, 400);
  w.View->DocumentChanged();
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  for (double zoom : {1.0, 2.0}) {
    w.View->SetZoom(zoom);
    w.View->ScrollToRect(QRectF(0, 0, 1, 1));
    if (!folder.isEmpty())
      w.View->Render().save(QDir(folder).filePath(QStringLiteral("editor-items-%1.png").arg(int(zoom * 100))));
    for (int item : {1, variable, movie, condition, map, code}) {
      QRectF box;
      if (item == 1) {
        // The line spans the column in its own block.
        const int block = w.View->Layout().BlockOfItem(1);
        ASSERT_GE(block, 0);
        box = QRectF(0, w.View->Layout().BlockTop(block), w.View->Layout().TextWidth(),
                     w.View->Layout().Block(block).Height);
      } else {
        ASSERT_TRUE(vlx::app::ObjectRect(w.View->Layout(), item, box)) << item;
      }
      w.View->ScrollToRect(QRectF(box.topLeft(), QSizeF(std::min(box.width(), 400.0), std::min(box.height(), 150.0))));
      const QImage image = w.View->Render();
      const QRect shown = QRectF(w.View->ToViewport(box.topLeft()), w.View->ToViewport(box.bottomRight())).toAlignedRect();
      EXPECT_GT(InkPixels(image, shown), int(10 * zoom)) << "item " << item << " at " << zoom;
      // The condition's text stays inside its frame: nothing under the frame's bottom.
      if (item == condition)
        EXPECT_EQ(InkPixels(image, QRect(shown.left() + 2, shown.bottom() + 2, shown.width() - 4, int(6 * zoom))), 0)
            << zoom;
      // The line's paragraph shows no pilcrow over the line: only its grey.
      if (item == 1) {
        int blue = 0;
        for (int y = std::max(0, shown.top()); y <= std::min(image.height() - 1, shown.bottom()); ++y)
          for (int x = std::max(0, shown.left()); x <= std::min(image.width() - 1, shown.right()); ++x)
            blue += image.pixelColor(x, y).blue() > image.pixelColor(x, y).red() + 40;
        EXPECT_EQ(blue, 0) << zoom;
      }
    }
  }
}

// Special characters: a space's dot stands at about half the x-height of its text's font, so
// that of large text is higher above the base line than that of body text.
TEST(EditorWidgetPaint, ASpacesDotStandsAtItsFontsMiddle) {
  TEditorWindow w({});
  TFontInfo& large = w.Style.TextStyles().Add();
  large.SetSize(24);
  w.Edit.RVData().AddNL(QStringLiteral("Big words"), w.Style.TextStyles().Count() - 1, 0);
  TZVOptions options = w.Edit.Options();
  options.Include(TZVOption::zvoShowSpecialCharacters);
  w.Edit.SetOptions(options);
  w.View->DocumentChanged();
  const QImage image = w.View->Render();
  QRectF space, next;
  double baseline = 0;
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {0, 4}, space, &baseline));
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {0, 5}, next));
  const QPointF from = w.View->ToViewport(QPointF(space.left(), baseline));
  const QPointF to = w.View->ToViewport(QPointF(next.left(), baseline));
  int lowest = -1;
  for (int y = int(from.y()) - 20; y <= int(from.y()); ++y)
    for (int x = int(from.x()) + 1; x < int(to.x()); ++x)
      if (image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 120) lowest = y;
  ASSERT_GE(lowest, 0);
  EXPECT_LT(lowest, from.y() - 6);
}

// Text of a hidden style: while the options do not show hidden text it is neither painted nor given
// room and the caret goes past it; shown, it is painted with a dotted underline and the caret
// enters it.
TEST(EditorWidgetHiddenText, HiddenTextTakesRoomOnlyWhileTheOptionsShowIt) {
  TEditorWindow w({});
  TFontInfo& hidden = w.Style.TextStyles().Add();
  hidden.SetOptions({TZVTextOption::zvteoHidden});
  hidden.SetColor(0x0000FF);
  TCustomZVData& d = w.Edit.RVData();
  d.AddNL(QStringLiteral("Seen "), 0, 0);
  d.AddNL(QStringLiteral("secret"), w.Style.TextStyles().Count() - 1, -1);
  d.AddNL(QStringLiteral(" end"), 0, -1);
  d.AddNL(QStringLiteral("a hidden paragraph"), w.Style.TextStyles().Count() - 1, 0);
  d.AddNL(QStringLiteral("next"), 0, 0);
  auto show = [&](bool aShow) {
    TZVOptions options = w.Edit.Options();
    options.Set(TZVOption::zvoShowHiddenText, aShow);
    w.Edit.SetOptions(options);
    w.View->DocumentChanged();
  };
  auto red = [&](const QImage& aImage, double aTop, double aBottom) {
    int n = 0;
    for (int y = std::max(0, int(aTop)); y < std::min(aImage.height(), int(std::ceil(aBottom))); ++y)
      for (int x = 0; x < aImage.width(); ++x) {
        const QColor c = aImage.pixelColor(x, y);
        n += c.red() > 150 && c.green() < 110 && c.blue() < 110;
      }
    return n;
  };
  auto x = [&](TZVViewPosition aPos) {
    QRectF r;
    EXPECT_TRUE(vlx::app::CaretRect(w.View->Layout(), aPos, r));
    return r.left();
  };
  show(false);
  EXPECT_DOUBLE_EQ(x({2, 1}), x({0, 6}));
  EXPECT_EQ(red(w.View->Render(), 0, w.View->viewport()->height()), 0);
  w.View->SetCaret({0, 6});
  QTest::keyClick(w.View.get(), Qt::Key_Right);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{2, 2}));
  QTest::keyClick(w.View.get(), Qt::Key_Left);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{0, 6}));
  // A paragraph of hidden text alone has no height; the caret goes from the first paragraph's end
  // to the start of the one after it, and back.
  EXPECT_EQ(w.View->Layout().Block(1).Height, 0);
  EXPECT_EQ(w.View->Layout().BlockTop(2), w.View->Layout().BlockTop(1));
  w.View->SetCaret({2, 5});
  QTest::keyClick(w.View.get(), Qt::Key_Right);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{4, 1}));
  QTest::keyClick(w.View.get(), Qt::Key_Left);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{2, 5}));
  QTest::keyClick(w.View.get(), Qt::Key_Down);
  EXPECT_EQ(w.View->Caret().ItemNo, 4);

  show(true);
  EXPECT_GT(x({2, 1}), x({0, 6}) + 20);
  EXPECT_GT(w.View->Layout().Block(1).Height, 10);
  const QImage image = w.View->Render();
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  if (!folder.isEmpty()) image.save(QDir(folder).filePath(QStringLiteral("editor-hidden-text.png")));
  QRectF caret;
  double baseline = 0;
  ASSERT_TRUE(vlx::app::CaretRect(w.View->Layout(), {1, 1}, caret, &baseline));
  const double top = w.View->ToViewport(caret.topLeft()).y();
  const double base = w.View->ToViewport(QPointF(0, baseline)).y();
  EXPECT_GT(red(image, top, base), 30);
  // "secret" has no descender: the red below its base line is the dotted underline.
  EXPECT_GT(red(image, base + 1, base + 4), 5);
  w.View->SetCaret({0, 6});
  QTest::keyClick(w.View.get(), Qt::Key_Right);
  EXPECT_EQ(w.View->Caret(), (TZVViewPosition{1, 2}));
}

// Without another clipboard installed the widget copies to and pastes from the system clipboard.
TEST(EditorWidgetClipboard, CopyAndPasteGoThroughTheSystemClipboard) {
  vlx::editing::SetEditorClipboard(nullptr);
  TEditorWindow w({QStringLiteral("Hello world")});
  TZVOptions options = w.Edit.Options();
  options.Include(TZVOption::zvoAutoCopyUnicodeText);
  options.Include(TZVOption::zvoAutoCopyZVF);
  w.Edit.SetOptions(options);
  w.Edit.SetSelection(0, 1, 0, 6);
  QTest::keyClick(w.View.get(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  for (const char* type : {vlx::editing::kZVFMimeType, vlx::editing::kHTMLMimeType, vlx::editing::kTextMimeType})
    EXPECT_TRUE(copied->hasFormat(QString::fromLatin1(type))) << type;
  EXPECT_EQ(copied->text(), QStringLiteral("Hello"));
  EXPECT_TRUE(copied->data(QString::fromLatin1(vlx::editing::kHTMLMimeType)).contains("Hello"));
  // What another program put there: HTML alone imports.
  auto* html = new QMimeData;
  html->setData(QStringLiteral("text/html"), "<html><body><p>from <b>elsewhere</b></p></body></html>");
  QGuiApplication::clipboard()->setMimeData(html);
  QTest::keyClick(w.View.get(), Qt::Key_End);
  QTest::keyClick(w.View.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(w.Dump().startsWith(QStringLiteral("Hello worldfrom elsewhere"))) << w.Dump().toStdString();
  // Text alone comes as the clipboard's text.
  QGuiApplication::clipboard()->setText(QStringLiteral(" plain"));
  QTest::keyClick(w.View.get(), Qt::Key_End);
  QTest::keyClick(w.View.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(w.Dump().contains(QStringLiteral("elsewhere plain"))) << w.Dump().toStdString();
  vlx::editing::SetEditorClipboard(nullptr);
}

// Red pixels of the spelling line under item aItemNo's characters [aFrom, aFrom + aLength) of
// aData (nullptr: the top document).
int RedUnder(TEditorWindow& w, const QImage& aImage, int aItemNo, int aFrom, int aLength,
             TCustomZVData* aData = nullptr) {
  int red = 0;
  for (const QRectF& r : vlx::app::DeepSelectionRects(w.View->Layout(), aData ? *aData : w.Edit.RVData(),
                                                      {aItemNo, aFrom}, {aItemNo, aFrom + aLength})) {
    const QRect box = QRectF(w.View->ToViewport(r.topLeft()), w.View->ToViewport(r.bottomRight())).toAlignedRect();
    for (int y = box.top(); y <= box.bottom() + 2; ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (aImage.valid(x, y) && qRed(aImage.pixel(x, y)) > 180 && qGreen(aImage.pixel(x, y)) < 100) ++red;
  }
  return red;
}

// Paints, then lets the idle slices run until the marks on view stay.
void SpellOnView(TEditorWindow& w) {
  (void)w.View->Render();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// The words on view are checked while idle and their marks painted; an edit drops the marks of
// what it touched at once, and the edited text is checked again.
TEST(EditorWidgetSpelling, MisspeltWordsAreMarkedWhenIdleAndAnEditDropsTheMark) {
  TEditorWindow w({QStringLiteral("Helo world"), QStringLiteral("all fine here")});
  QStringList asked;
  w.Edit.OnSpellingCheck = [&](TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
    asked << aWord;
    aMisspelled = aWord == QStringLiteral("Helo") || aWord == QStringLiteral("wrld");
  };
  SpellOnView(w);
  EXPECT_TRUE(asked.isEmpty());  // not started: no edit yet
  w.Edit.StartLiveSpelling();
  SpellOnView(w);
  using TMarks = std::vector<VUvazIrov::TSpellingMark>;
  EXPECT_EQ(w.View->LiveSpellingMarks(), (TMarks{{0, 1, 4}}));
  EXPECT_TRUE(asked.contains(QStringLiteral("here")));
  QImage image = w.View->Render();
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  if (!folder.isEmpty()) image.save(QDir(folder).filePath(QStringLiteral("editor-misspelling.png")));
  EXPECT_GT(RedUnder(w, image, 0, 1, 4), 4);
  EXPECT_EQ(RedUnder(w, image, 0, 6, 5), 0);
  // "Helo" becomes "Hello": the mark goes before any check.
  w.View->SetCaret({0, 4});
  asked.clear();
  ASSERT_TRUE(w.View->TypeText(QStringLiteral("l")));
  EXPECT_EQ(w.View->LiveSpellingMarks(), TMarks{});
  EXPECT_EQ(RedUnder(w, w.View->Render(), 0, 1, 5), 0);
  // "world" becomes "wrld": checked again, only the edited paragraph.
  w.Edit.SetSelection(0, 8, 0, 9);
  ASSERT_TRUE(w.Edit.DeleteSelection());
  w.View->DocumentChanged();
  SpellOnView(w);
  EXPECT_EQ(w.View->LiveSpellingMarks(), (TMarks{{0, 7, 4}})) << Dump(w.Edit).toStdString();
  EXPECT_FALSE(asked.contains(QStringLiteral("fine")));
  // Paused: every mark goes.
  w.Edit.ClearLiveSpellingResults();
  EXPECT_EQ(w.View->LiveSpellingMarks(), TMarks{});
}

// The focused editor widget is the dictionaries' current editor until it is destroyed.
TEST(EditorWidgetSpelling, TheFocusedWidgetIsTheDictionariesCurrentEditor) {
  vlx::test::TTestDataSession data;
  vlx::import::TVlxDictionaries dictionaries(data.Session());
  auto current = [&](bool& aFocused) {
    aFocused = false;
    return dictionaries.CurrentEditor ? dictionaries.CurrentEditor(aFocused) : nullptr;
  };
  bool focused = false;
  auto first = std::make_unique<TEditorWindow>(QStringList{QStringLiteral("one")});
  first->View->SetDictionaries(&dictionaries);  // has the focus already
  EXPECT_EQ(current(focused), &first->Edit);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(first->Edit.OnSpellingCheck);  // the dictionaries' checker
  auto second = std::make_unique<TEditorWindow>(QStringList{QStringLiteral("two")});
  second->View->SetDictionaries(&dictionaries);
  EXPECT_EQ(current(focused), &second->Edit);
  first->View->activateWindow();
  first->View->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(first->View.get()));
  EXPECT_EQ(current(focused), &first->Edit);
  EXPECT_TRUE(focused);
  second.reset();  // not the current editor: nothing changes
  EXPECT_EQ(current(focused), &first->Edit);
  first.reset();
  EXPECT_EQ(current(focused), nullptr);
}

// "Above", a 2 x 2 table of cells "ab" "cd" / "ef" "gh", and "Below"; with aNested, cell 1,0 holds
// "ef", a 1 x 2 table of "n1" "n2", then "after".
struct TTableWindow : TEditorWindow {
  explicit TTableWindow(bool aNested = false) : TEditorWindow({QStringLiteral("Above")}) {
    auto table = std::make_unique<TZVTableItemInfo>(2, 2, &Edit.RVData());
    const char* texts[] = {"ab", "cd", "ef", "gh"};
    for (int k = 0; k < 4; ++k) {
      TZVTableCellData* cell = table->Cells(k / 2, k % 2);
      cell->Clear();
      cell->AddNL(QString::fromUtf8(texts[k]), 0, 0);
    }
    if (aNested) {
      TZVTableCellData* cell = table->Cells(1, 0);
      auto nested = std::make_unique<TZVTableItemInfo>(1, 2, cell);
      for (int c = 0; c < 2; ++c) {
        nested->Cells(0, c)->Clear();
        nested->Cells(0, c)->AddNL(QStringLiteral("n%1").arg(c + 1), 0, 0);
      }
      cell->AddItem({}, std::move(nested));
      cell->AddNL(QStringLiteral("after"), 0, 0);
    }
    Edit.RVData().AddItem({}, std::move(table));
    Edit.RVData().AddNL(QStringLiteral("Below"), 0, 0);
    View->DocumentChanged();
  }
  TZVTableItemInfo& Table() { return *static_cast<TZVTableItemInfo*>(Edit.RVData().GetItem(1)); }
  // A cell by its path: row and column, then item, row and column of each nested table.
  TZVTableCellData* Cell(const std::vector<int>& aPath) {
    TZVTableCellData* cell = Table().Cells(aPath.at(0), aPath.at(1));
    for (size_t k = 2; k + 2 < aPath.size(); k += 3)
      cell = static_cast<TZVTableItemInfo*>(cell->GetItem(aPath[k]))->Cells(aPath[k + 1], aPath[k + 2]);
    return cell;
  }
  // "top" or the cell as "r,c" ("r,c/r,c" in a nested table), then the caret as "item:offset".
  std::string Where() {
    QString path;
    for (TCustomZVData* data = &Edit.InnermostDocument(); data != &Edit.RVData();) {
      auto* cell = dynamic_cast<TZVTableCellData*>(data);
      int r = -1, c = -1;
      if (!cell || !cell->GetTable() || !cell->GetTable()->GetCellPosition(cell, r, c)) return "lost";
      path = QStringLiteral("%1,%2").arg(r).arg(c) + (path.isEmpty() ? QString() : u'/' + path);
      data = cell->GetParentData();
    }
    return QStringLiteral("%1 %2:%3")
        .arg(path.isEmpty() ? QStringLiteral("top") : path)
        .arg(Edit.CurItemNo())
        .arg(Edit.CurOffset())
        .toStdString();
  }
  // A cell's paragraphs joined by "|", a nested table as "[cell,cell]".
  static QString Text(TCustomZVData& aData) {
    QString text;
    for (int i = 0; i < aData.ItemCount(); ++i) {
      TCustomZVItemInfo* item = aData.GetItem(i);
      if (i > 0 && !item->SameAsPrev()) text += u'|';
      if (auto* table = dynamic_cast<TZVTableItemInfo*>(item)) {
        QStringList cells;
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c) cells << Text(*table->Cells(r, c));
        text += u'[' + cells.join(u',') + u']';
      } else {
        text += item->ItemText;
      }
    }
    return text;
  }
  void CopyOurFormAndText() {
    TZVOptions options = Edit.Options();
    options.Include(TZVOption::zvoAutoCopyUnicodeText);
    options.Include(TZVOption::zvoAutoCopyZVF);
    Edit.SetOptions(options);
  }
  std::string Cells() {
    QStringList cells;
    for (int k = 0; k < 4; ++k) cells << Text(*Table().Cells(k / 2, k % 2));
    return cells.join(QStringLiteral(" / ")).toStdString();
  }
  void Start(const std::vector<int>& aCell, int aItemNo, int aOffset) {
    if (aCell.empty()) View->SetCaret({aItemNo, aOffset});
    else View->SetDeepCaret({Cell(aCell), aItemNo, aOffset});
  }
};

// A table below a paragraph of fractional height: its top border is drawn sharp at 100 % and
// 200 %, a dark row rather than the faint half a clip at its edge kept.
TEST(EditorWidgetPaint, TableBordersFallOnWholePixels) {
  TTableWindow w;
  for (double zoom : {1.0, 2.0}) {
    w.View->SetZoom(zoom);
    w.View->ScrollToRect(QRectF(0, 0, 1, 1));
    const QImage image = w.View->Render();
    const int block = w.View->Layout().BlockOfItem(1);
    ASSERT_GE(block, 0);
    const QPointF top = w.View->ToViewport(QPointF(40, w.View->Layout().BlockTop(block)));
    int darkest = 255;
    for (int y = int(top.y()) - 2; y <= int(top.y()) + 2; ++y) darkest = std::min(darkest, qGray(image.pixel(int(top.x()), y)));
    EXPECT_LT(darkest, 90) << zoom;
  }
}

// Keys in table cells move over the cell's text and on to the neighbouring cell, in and out of
// the table and of nested tables; typing, Enter and deleting edit the cell; deleting stops at its
// edges, a text selection at the table's.
TEST(EditorWidgetCells, KeysMoveAndEditInsideCells) {
  struct TCase {
    const char* Name;
    bool Nested;
    std::vector<int> Cell;  // empty: the top document
    int ItemNo, Offset;
    std::vector<TKey> Keys;
    const char* Where;
    const char* Cells;
  };
  const char* plain = "ab / cd / ef / gh";
  const char* nested = "ab / cd / ef|[n1,n2]|after / gh";
  const TKey right{Qt::Key_Right}, left{Qt::Key_Left}, shiftRight{Qt::Key_Right, Qt::ShiftModifier};
  const std::vector<TCase> cases = {
      {"right in the cell", false, {0, 0}, 0, 1, {right, Type("X")}, "0,0 0:3", "aXb / cd / ef / gh"},
      {"right past the end to the next cell", false, {0, 0}, 0, 3, {right, Type("X")}, "0,1 0:2",
       "ab / Xcd / ef / gh"},
      {"right past a row's end to the next row", false, {0, 1}, 0, 3, {right}, "1,0 0:1", plain},
      {"left to the previous cell", false, {0, 1}, 0, 1, {left, Type("X")}, "0,0 0:4", "abX / cd / ef / gh"},
      {"left from the first cell before the table", false, {0, 0}, 0, 1, {left}, "top 1:0", plain},
      {"right from the last cell after the table", false, {1, 1}, 0, 3, {right}, "top 1:1", plain},
      {"right from above into the first cell", false, {}, 0, 6, {right, right, Type("X")}, "0,0 0:2",
       "Xab / cd / ef / gh"},
      {"left from below into the last cell", false, {}, 2, 1, {left, left, Type("X")}, "1,1 0:4",
       "ab / cd / ef / ghX"},
      {"end", false, {0, 1}, 0, 2, {{Qt::Key_End}, Type("X")}, "0,1 0:4", "ab / cdX / ef / gh"},
      {"home", false, {0, 1}, 0, 2, {{Qt::Key_Home}, Type("X")}, "0,1 0:2", "ab / Xcd / ef / gh"},
      {"down to the cell below", false, {0, 0}, 0, 2, {{Qt::Key_Down}, Type("X")}, "1,0 0:3", "ab / cd / eXf / gh"},
      {"up out of the table", false, {0, 1}, 0, 1, {{Qt::Key_Up}}, "top 0:6", plain},
      {"down from above into the first row", false, {}, 0, 1, {{Qt::Key_Down}}, "0,0 0:1", plain},
      {"enter splits the cell's paragraph", false, {0, 0}, 0, 2, {{Qt::Key_Return}}, "0,0 1:1",
       "a|b / cd / ef / gh"},
      {"backspace", false, {0, 0}, 0, 3, {{Qt::Key_Backspace}}, "0,0 0:2", "a / cd / ef / gh"},
      {"backspace at the cell's start", false, {0, 1}, 0, 1, {{Qt::Key_Backspace}}, "0,1 0:1", plain},
      {"delete", false, {0, 0}, 0, 1, {{Qt::Key_Delete}}, "0,0 0:1", "b / cd / ef / gh"},
      {"delete at the cell's end", false, {0, 0}, 0, 3, {{Qt::Key_Delete}}, "0,0 0:3", plain},
      {"shift+right selects, typing replaces", false, {0, 0}, 0, 1, {shiftRight, Type("Z")}, "0,0 0:2",
       "Zb / cd / ef / gh"},
      {"a selection stops at the table's end", false, {1, 1}, 0, 2, {shiftRight, shiftRight, Type("Z")}, "1,1 0:3",
       "ab / cd / ef / gZ"},
      {"right into a nested table", true, {1, 0}, 0, 3, {right, right, Type("X")}, "1,0/0,0 0:2",
       "ab / cd / ef|[Xn1,n2]|after / gh"},
      {"right out of a nested table", true, {1, 0, 1, 0, 1}, 0, 3, {right, right, Type("Y")}, "1,0 2:2",
       "ab / cd / ef|[n1,n2]|Yafter / gh"},
      {"left back into a nested table", true, {1, 0}, 2, 1, {left, left}, "1,0/0,1 0:3", nested},
      {"down into a nested table", true, {1, 0}, 0, 1, {{Qt::Key_Down}}, "1,0/0,0 0:1", nested},
      {"typing in a nested cell", true, {1, 0, 1, 0, 0}, 0, 2, {Type("x"), {Qt::Key_Backspace}, {Qt::Key_Backspace}},
       "1,0/0,0 0:1", "ab / cd / ef|[1,n2]|after / gh"},
  };
  for (const TCase& c : cases) {
    TTableWindow w(c.Nested);
    w.Start(c.Cell, c.ItemNo, c.Offset);
    Send(*w.View, c.Keys);
    EXPECT_EQ(w.Where(), c.Where) << c.Name;
    EXPECT_EQ(w.Cells(), c.Cells) << c.Name;
  }
}

// Hidden text in cells: left and right pass over it, over a paragraph of it alone and over it at
// a cell's edges, as outside tables.
TEST(EditorWidgetCells, KeysPassOverHiddenTextInCells) {
  struct TCase {
    const char* Name;
    std::vector<int> Cell;
    int ItemNo, Offset;
    Qt::Key Key;
    const char* Where;
  };
  const std::vector<TCase> cases = {
      {"right over hidden text in a paragraph", {0, 0}, 0, 3, Qt::Key_Right, "0,0 2:2"},
      {"left back over it", {0, 0}, 2, 2, Qt::Key_Left, "0,0 0:3"},
      {"right over a hidden paragraph", {0, 1}, 0, 3, Qt::Key_Right, "0,1 2:1"},
      {"left back over it", {0, 1}, 2, 1, Qt::Key_Left, "0,1 0:3"},
      {"right past a hidden last paragraph and a hidden first item", {1, 0}, 0, 3, Qt::Key_Right, "1,1 1:1"},
      {"left back to the shown end of the cell before", {1, 1}, 1, 1, Qt::Key_Left, "1,0 0:3"},
  };
  TTableWindow w;
  TFontInfo& style = w.Style.TextStyles().Add();
  style.SetOptions({TZVTextOption::zvteoHidden});
  const int hidden = w.Style.TextStyles().Count() - 1;
  auto fill = [&](const std::vector<int>& aCell, const std::vector<std::tuple<const char*, int, int>>& aItems) {
    TZVTableCellData* cell = w.Cell(aCell);
    cell->Clear();
    for (const auto& [text, styleNo, para] : aItems) cell->AddNL(QString::fromUtf8(text), styleNo, para);
  };
  fill({0, 0}, {{"ab", 0, 0}, {"XY", hidden, -1}, {"cd", 0, -1}});
  fill({0, 1}, {{"cd", 0, 0}, {"gone", hidden, 0}, {"ef", 0, 0}});
  fill({1, 0}, {{"ef", 0, 0}, {"zz", hidden, 0}});
  fill({1, 1}, {{"q", hidden, 0}, {"gh", 0, -1}});
  w.View->DocumentChanged();
  for (const TCase& c : cases) {
    w.Start(c.Cell, c.ItemNo, c.Offset);
    QTest::keyClick(w.View.get(), c.Key);
    EXPECT_EQ(w.Where(), c.Where) << c.Name;
  }
}

// A click in a nested table's cell, or the control's caret placement there, edits that cell; a
// step taken back there puts the caret back in it, though the step made the tables anew.
TEST(EditorWidgetCells, NestedCellsAreClickedAndTheirStepsUndone) {
  TTableWindow w(true);
  w.Edit.UndoLimit = -1;
  QRectF at;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {w.Cell({1, 0, 1, 0, 1}), 0, 2}, at));
  QRectF outer;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {w.Cell({1, 0}), 0, 1}, outer));
  EXPECT_GT(at.top(), outer.top());
  // The control's caret placement at a point edits the cell there, as a click does.
  const QPoint point = w.View->ToViewport(at.center()).toPoint();
  ASSERT_TRUE(vlx::editing::MoveCaretTo(w.Edit, point.x(), point.y()));
  EXPECT_EQ(w.Where(), "1,0/0,1 0:2");
  w.Start({}, 0, 1);
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(w.Where(), "1,0/0,1 0:2");
  QTest::keyClicks(w.View.get(), QStringLiteral("Q"));
  EXPECT_EQ(w.Cells(), "ab / cd / ef|[n1,nQ2]|after / gh");
  QTest::keyClick(w.View.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Cells(), "ab / cd / ef|[n1,n2]|after / gh");
  EXPECT_EQ(w.Where(), "1,0/0,1 0:2");
  QTest::keyClick(w.View.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Where(), "1,0/0,1 0:3");
  QTest::keyClicks(w.View.get(), QStringLiteral("!"));
  EXPECT_EQ(w.Cells(), "ab / cd / ef|[n1,nQ!2]|after / gh");
  // A double click selects a word of the cell.
  QRectF word;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {w.Cell({1, 0}), 2, 3}, word));
  QTest::mouseDClick(w.View->viewport(), Qt::LeftButton, {}, w.View->ToViewport(word.center()).toPoint());
  EXPECT_EQ(w.Edit.GetSelText(), QStringLiteral("after"));
}

// A selection in a cell is painted over the cell's text, and so are the spelling marks of the
// cells' words.
TEST(EditorWidgetCells, SelectionsAndSpellingMarksInCellsArePainted) {
  TTableWindow w(true);
  w.Edit.OnSpellingCheck = [](TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
    aMisspelled = aWord == QStringLiteral("gh") || aWord == QStringLiteral("n2");
  };
  w.Start({0, 1}, 0, 1);
  const QImage before = w.View->Render();
  QTest::keyClick(w.View.get(), Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(w.Edit.GetSelText(), QStringLiteral("cd"));
  const QImage after = w.View->Render();
  const std::vector<QRectF> rects = vlx::app::DeepSelectionRects(w.View->Layout(), *w.Cell({0, 1}), {0, 1}, {0, 3});
  ASSERT_EQ(rects.size(), 1u);
  const QRect box = QRectF(w.View->ToViewport(rects[0].topLeft()), w.View->ToViewport(rects[0].bottomRight()))
                        .toAlignedRect()
                        .adjusted(1, 1, -1, -1);
  int changed = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_GT(changed, box.width() * box.height() / 2);
  // Outside the cell nothing changed.
  EXPECT_EQ(before.copy(0, 0, before.width(), box.top() - 12), after.copy(0, 0, after.width(), box.top() - 12));

  w.Edit.StartLiveSpelling();
  SpellOnView(w);
  TZVTableCellData* gh = w.Cell({1, 1});
  TZVTableCellData* n2 = w.Cell({1, 0, 1, 0, 1});
  using TMarks = std::vector<VUvazIrov::TSpellingMark>;
  EXPECT_EQ(w.View->LiveSpellingMarks(), (TMarks{{0, 1, 2, n2}, {0, 1, 2, gh}}));
  const QImage marked = w.View->Render();
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  if (!folder.isEmpty()) marked.save(QDir(folder).filePath(QStringLiteral("editor-cells.png")));
  EXPECT_GT(RedUnder(w, marked, 0, 1, 2, gh), 4);
  EXPECT_GT(RedUnder(w, marked, 0, 1, 2, n2), 4);
  EXPECT_EQ(RedUnder(w, marked, 0, 1, 2, w.Cell({0, 0})), 0);
}

// The cells of the table's cell selection as "rc rc ...", row by row.
std::string SelectedCells(TZVTableItemInfo& aTable) {
  QStringList cells;
  for (int r = 0; r < aTable.RowCount(); ++r)
    for (int c = 0; c < aTable.ColCount(); ++c)
      if (aTable.IsCellSelected(r, c)) cells << QStringLiteral("%1%2").arg(r).arg(c);
  return cells.join(u' ').toStdString();
}

// Shift and the arrows past the edited cell, or a drag out of it, select a range of its table's
// cells, which is painted; an arrow without Shift, a click or typing ends it and the caret goes on
// in the cell it stood in.
TEST(EditorWidgetCells, ShiftArrowsAndDragsSelectARangeOfCells) {
  struct TCase {
    const char* Name;
    std::vector<TKey> Keys;
    const char* Selected;
    const char* Where;
    const char* Cells;
  };
  const TKey shiftRight{Qt::Key_Right, Qt::ShiftModifier}, shiftLeft{Qt::Key_Left, Qt::ShiftModifier},
      shiftDown{Qt::Key_Down, Qt::ShiftModifier};
  const char* plain = "ab / cd / ef / gh";
  const std::vector<TCase> cases = {
      {"text first, then the next cell", {shiftRight}, "", "0,0 0:3", plain},
      {"on into the next cell", {shiftRight, shiftRight}, "00 01", "0,0 0:3", plain},
      {"and down a row", {shiftRight, shiftRight, shiftDown}, "00 01 10 11", "0,0 0:3", plain},
      {"and back left", {shiftRight, shiftRight, shiftDown, shiftLeft}, "00 10", "0,0 0:3", plain},
      {"back to the first cell: no range", {shiftDown, {Qt::Key_Up, Qt::ShiftModifier}}, "", "0,0 0:2", plain},
      {"an arrow ends it", {shiftDown, {Qt::Key_Right}}, "", "0,0 0:3", plain},
      {"typing ends it at the caret", {shiftRight, shiftRight, Type("Z")}, "", "0,0 0:4", "abZ / cd / ef / gh"},
  };
  for (const TCase& c : cases) {
    TTableWindow w;
    w.Start({0, 0}, 0, 2);
    Send(*w.View, c.Keys);
    EXPECT_EQ(SelectedCells(w.Table()), c.Selected) << c.Name;
    EXPECT_EQ(w.View->CellRangeTable(), *c.Selected ? &w.Table() : nullptr) << c.Name;
    EXPECT_EQ(w.Where(), c.Where) << c.Name;
    EXPECT_EQ(w.Cells(), c.Cells) << c.Name;
  }

  // A drag from a cell over another selects the cells between, painted whole.
  TTableWindow w;
  w.View->resize(900, 300);
  QRectF from, to;
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {w.Cell({0, 0}), 0, 2}, from));
  ASSERT_TRUE(vlx::app::CellCaretRect(w.View->Layout(), 1, {w.Cell({1, 1}), 0, 2}, to));
  const QPoint press = w.View->ToViewport(from.center()).toPoint(), over = w.View->ToViewport(to.center()).toPoint();
  const QImage before = w.View->Render();
  QTest::mousePress(w.View->viewport(), Qt::LeftButton, {}, press);
  QMouseEvent move(QEvent::MouseMove, QPointF(over), w.View->viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.View->viewport(), &move);
  QTest::mouseRelease(w.View->viewport(), Qt::LeftButton, {}, over);
  EXPECT_EQ(SelectedCells(w.Table()), "00 01 10 11");
  const std::vector<QRectF> cells = vlx::app::SelectedCellRects(w.View->Layout(), w.Table());
  ASSERT_EQ(cells.size(), 4u);
  const QImage after = w.View->Render();
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  if (!folder.isEmpty()) after.save(QDir(folder).filePath(QStringLiteral("editor-cell-range.png")));
  for (const QRectF& cell : cells) {
    // A corner of each cell away from its text and border.
    const QPoint corner = w.View->ToViewport(cell.bottomRight() - QPointF(4, 2.5)).toPoint();
    EXPECT_EQ(before.pixel(corner), qRgb(255, 255, 255));
    EXPECT_NE(after.pixel(corner), qRgb(255, 255, 255));
  }
  // A click ends the range.
  QTest::mouseClick(w.View->viewport(), Qt::LeftButton, {}, press);
  EXPECT_EQ(SelectedCells(w.Table()), "");
  EXPECT_EQ(w.Where(), "0,0 0:2");
}

// A range of cells copies as a table of those cells (and as their text); pasted, it is a table.
TEST(EditorWidgetCells, ARangeOfCellsCopiesAsATable) {
  TTableWindow w;
  w.CopyOurFormAndText();
  w.Start({0, 1}, 0, 1);
  QTest::keyClick(w.View.get(), Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(SelectedCells(w.Table()), "01 11");
  QTest::keyClick(w.View.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cd\r\ngh\r\n"));
  EXPECT_EQ(SelectedCells(w.Table()), "01 11");  // copying keeps the range
  w.Start({}, 2, 6);
  QTest::keyClick(w.View.get(), Qt::Key_V, Qt::ControlModifier);
  TZVTableItemInfo* pasted = nullptr;
  for (int i = 2; i < w.Edit.RVData().ItemCount(); ++i)
    if (auto* table = dynamic_cast<TZVTableItemInfo*>(w.Edit.RVData().GetItem(i))) pasted = table;
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->RowCount(), 2);
  ASSERT_EQ(pasted->ColCount(), 1);
  EXPECT_EQ(TTableWindow::Text(*pasted->Cells(0, 0)), QStringLiteral("cd"));
  EXPECT_EQ(TTableWindow::Text(*pasted->Cells(1, 0)), QStringLiteral("gh"));
  EXPECT_EQ(w.Cells(), "ab / cd / ef / gh");
}

// A picture selected alone shows handles; dragging one resizes the picture in one undo step.
// Image maps and barcodes show none.
TEST(EditorWidgetMouse, APicturesHandlesResizeItInOneStep) {
  TEditorWindow w({QStringLiteral("Text ")});
  w.Edit.UndoLimit = -1;
  auto picture = [](int aWidth, int aHeight) {
    QImage image(aWidth, aHeight, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    auto png = std::make_unique<TZVPngImage>();
    png->SetImage(image);
    return png;
  };
  TEditorWindow others({QStringLiteral("Text ")});
  others.Edit.RVData().AddItem(QStringLiteral("map"), std::make_unique<vlx::editing::TVlxZVItemImageMap>(
                                                          &others.Edit.RVData(), picture(20, 20), TZVVAlign::zvvaBaseline));
  others.Edit.RVData().AddItem(QStringLiteral("code"), std::make_unique<vlx::editing::TVlxZVItemBarCode>(
                                                           &others.Edit.RVData(), picture(20, 20), TZVVAlign::zvvaBaseline));
  others.View->DocumentChanged();
  for (int item : {1, 2}) {
    others.View->SetCaret({item, 0});
    others.View->SetCaret({item, 1}, true);
    EXPECT_TRUE(others.View->ResizeHandles().empty()) << item;
  }
  w.Edit.RVData().AddPicture(QStringLiteral("blue"), picture(40, 30), -1, TZVVAlign::zvvaBaseline);
  w.View->DocumentChanged();
  auto* blue = static_cast<TZVGraphicItemInfo*>(w.Edit.RVData().GetItem(1));
  auto size = [&] { return QSize(blue->GetImageWidth(&w.Style, 96), blue->GetImageHeight(&w.Style, 96)); };
  EXPECT_TRUE(w.View->ResizeHandles().empty());
  auto drag = [&](int aHandle, QPointF aBy) {
    w.View->SetCaret({1, 0});
    w.View->SetCaret({1, 1}, true);
    const std::vector<QRectF> handles = w.View->ResizeHandles();
    EXPECT_EQ(handles.size(), 8u);
    if (handles.size() != 8) return;
    const QPoint from = w.View->ToViewport(handles[size_t(aHandle)].center()).toPoint();
    const QPoint to = from + aBy.toPoint();
    QTest::mousePress(w.View->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w.View->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.View->viewport(), &move);
    QTest::mouseRelease(w.View->viewport(), Qt::LeftButton, {}, to);
  };
  QRectF box;
  ASSERT_TRUE(vlx::app::ObjectRect(w.View->Layout(), 1, box));
  w.View->SetCaret({1, 0});
  w.View->SetCaret({1, 1}, true);
  const QImage shown = w.View->Render();
  const QRect handle = QRectF(w.View->ToViewport(w.View->ResizeHandles()[2].topLeft()),
                              w.View->ToViewport(w.View->ResizeHandles()[2].bottomRight()))
                           .toAlignedRect();
  EXPECT_EQ(shown.pixel(handle.topLeft() + QPoint(1, 0)), qRgb(0, 0, 0));  // the handle's frame
  const QString folder = qEnvironmentVariable("VLX_EDITOR_SHOTS");
  if (!folder.isEmpty()) shown.save(QDir(folder).filePath(QStringLiteral("editor-picture-handles.png")));
  drag(2, {20, 10});  // the bottom right corner
  EXPECT_EQ(size(), QSize(60, 40));
  QRectF grown;
  ASSERT_TRUE(vlx::app::ObjectRect(w.View->Layout(), 1, grown));
  EXPECT_EQ(grown.size(), box.size() + QSizeF(20, 10));
  drag(7, {-10, 0});  // the left edge: the width alone
  EXPECT_EQ(size(), QSize(70, 40));
  drag(4, {30, 15});  // the top edge: the height alone, smaller
  EXPECT_EQ(size(), QSize(70, 25));
  EXPECT_EQ(w.Dump(), QStringLiteral("Text  "));
  for (QSize before : {QSize(70, 40), QSize(60, 40), QSize(40, 30)}) {
    QTest::keyClick(w.View.get(), Qt::Key_Z, Qt::ControlModifier);
    blue = static_cast<TZVGraphicItemInfo*>(w.Edit.RVData().GetItem(1));
    EXPECT_EQ(size(), before);
  }
  EXPECT_FALSE(w.Edit.CanUndo());
}

// A drag of aData entering at a viewport point, then dropped there (or moved over it); answers
// whether the widget took the drop (or accepted the drag).
bool DropEvent(VUvazIrovEdit& aView, const QMimeData& aData, QPoint aAt, QEvent::Type aType = QEvent::Drop) {
  // The application sends moves and drops to the widget that accepted the drag's entry.
  QDragEnterEvent enter(aAt, Qt::CopyAction | Qt::MoveAction, &aData, Qt::LeftButton, Qt::NoModifier);
  enter.setAccepted(false);
  QCoreApplication::sendEvent(aView.viewport(), &enter);
  if (!enter.isAccepted()) return false;
  if (aType == QEvent::Drop) {
    QDropEvent drop(QPointF(aAt), Qt::CopyAction | Qt::MoveAction, &aData, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(aView.viewport(), &drop);
    return drop.isAccepted();
  }
  QDragMoveEvent move(aAt, Qt::CopyAction | Qt::MoveAction, &aData, Qt::LeftButton, Qt::NoModifier);
  move.setAccepted(false);
  QCoreApplication::sendEvent(aView.viewport(), &move);
  return move.isAccepted();
}

// Data dragged from elsewhere goes in at the drop point; files only to the host, which also sees
// every drag and may take a drop; nothing the data names is opened.
TEST(EditorWidgetDrops, DroppedDataFilesAndTheHostsEvents) {
  TEditorWindow w({QStringLiteral("Hello world"), QStringLiteral("Second line")});
  QMimeData text;
  text.setText(QStringLiteral("dropped "));
  EXPECT_TRUE(DropEvent(*w.View, text, w.PointOf({1, 1}), QEvent::DragMove));
  EXPECT_EQ(w.View->DropPosition().ItemNo, 1);
  EXPECT_EQ(w.View->DropPosition().Offset, 1);
  EXPECT_TRUE(DropEvent(*w.View, text, w.PointOf({1, 1})));
  EXPECT_EQ(w.Dump(), QStringLiteral("Hello world|dropped Second line"));
  EXPECT_EQ(w.View->DropPosition().Data, nullptr);

  // Files: refused without the host's handler, the document as it was.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/nonexistent/notes.txt"))});
  EXPECT_FALSE(DropEvent(*w.View, files, w.PointOf({0, 7}), QEvent::DragMove));
  EXPECT_FALSE(DropEvent(*w.View, files, w.PointOf({0, 7})));
  EXPECT_EQ(w.Dump(), QStringLiteral("Hello world|dropped Second line"));
  QStringList gotFiles;
  int gotItem = -1, gotOffset = -1;
  w.Edit.OnDropFiles = [&](TCustomZediVeruEdit&, const QStringList& aFiles, TCustomZVData& aData, int aItemNo,
                           int aOffset, bool& aHandled) {
    EXPECT_EQ(&aData, &w.Edit.RVData());
    gotFiles = aFiles;
    gotItem = aItemNo;
    gotOffset = aOffset;
    aHandled = true;
  };
  EXPECT_TRUE(DropEvent(*w.View, files, w.PointOf({0, 7}), QEvent::DragMove));
  EXPECT_TRUE(DropEvent(*w.View, files, w.PointOf({0, 7})));
  EXPECT_EQ(gotFiles, QStringList{QStringLiteral("/nonexistent/notes.txt")});
  EXPECT_EQ(gotItem, 0);
  EXPECT_EQ(gotOffset, 7);
  EXPECT_EQ(w.Dump(), QStringLiteral("Hello world|dropped Second line"));

  // The host refuses drags and takes drops first.
  bool refuse = true, take = true;
  int dropped = 0;
  w.Edit.OnDragOver = [&](TCustomZediVeruEdit&, QObject*, const QMimeData&, TCustomZVData&, int, int, bool& aAccept) {
    if (refuse) aAccept = false;
  };
  w.Edit.OnDragDrop = [&](TCustomZediVeruEdit&, QObject*, const QMimeData& aData, TCustomZVData&, int aItemNo,
                          int aOffset, bool& aHandled) {
    EXPECT_EQ(aData.text(), QStringLiteral("dropped "));
    EXPECT_EQ(aItemNo, 0);
    EXPECT_EQ(aOffset, 1);
    ++dropped;
    aHandled = take;
  };
  EXPECT_FALSE(DropEvent(*w.View, text, w.PointOf({0, 1}), QEvent::DragMove));
  EXPECT_EQ(w.View->DropPosition().Data, nullptr);
  refuse = false;
  EXPECT_TRUE(DropEvent(*w.View, text, w.PointOf({0, 1}), QEvent::DragMove));
  EXPECT_TRUE(DropEvent(*w.View, text, w.PointOf({0, 1})));
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(w.Dump(), QStringLiteral("Hello world|dropped Second line"));
  take = false;
  EXPECT_TRUE(DropEvent(*w.View, text, w.PointOf({0, 1})));
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(w.Dump(), QStringLiteral("dropped Hello world|dropped Second line"));
}

// The selection dragged within the widget moves to the drop point (Ctrl copies it), forward,
// backward and into a table's cell, as one step taken back whole; dropped on itself it stays.
TEST(EditorWidgetDrops, ADraggedSelectionMovesInOneStep) {
  struct TCase {
    const char* Name;
    int From, Length;  // the selection, linear
    TZVViewPosition To;
    Qt::DropAction Action;
    bool Taken;
    const char* Dump;
  };
  const std::vector<TCase> cases = {
      {"forward", 6, 5, {1, 1}, Qt::MoveAction, true, "Hello |worldSecond line"},
      {"backward", 20, 4, {0, 1}, Qt::MoveAction, true, "lineHello world|Second "},
      {"over a paragraph end", 9, 6, {1, 12}, Qt::MoveAction, true, "Hello worcond lineld|Se"},
      {"copied", 6, 5, {1, 8}, Qt::CopyAction, true, "Hello world|Second worldline"},
      {"on itself", 6, 5, {0, 9}, Qt::MoveAction, false, "Hello world|Second line"},
  };
  for (const TCase& c : cases) {
    TEditorWindow w({QStringLiteral("Hello world"), QStringLiteral("Second line")});
    w.Edit.UndoLimit = -1;
    TZVOptions options = w.Edit.Options();
    options.Include(TZVOption::zvoAutoCopyZVF);
    w.Edit.SetOptions(options);
    w.Edit.SetSelectionLinear(c.From, c.Length);
    const std::unique_ptr<QMimeData> data = MimeDataOf(w.Edit.SelectionForms());
    EXPECT_EQ(w.View->DropData(*data, w.PointOf(c.To), c.Action, w.View.get()), c.Taken) << c.Name;
    EXPECT_EQ(w.Dump().toStdString(), c.Dump) << c.Name;
    if (!c.Taken) continue;
    QTest::keyClick(w.View.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Dump(), QStringLiteral("Hello world|Second line")) << c.Name;
    EXPECT_FALSE(w.Edit.CanUndo()) << c.Name;
  }
  // A click on the selection that does not drag places the caret there.
  TEditorWindow click({QStringLiteral("Hello world")});
  click.Edit.SetSelection(0, 7, 0, 12);
  QTest::mouseClick(click.View->viewport(), Qt::LeftButton, {}, click.PointOf({0, 9}));
  EXPECT_EQ(click.View->Caret(), (TZVViewPosition{0, 9}));
  EXPECT_FALSE(click.Edit.SelectionExists());
  // From the top document into a cell: the linear positions cross documents.
  TTableWindow t;
  t.CopyOurFormAndText();
  t.Edit.UndoLimit = -1;
  t.Edit.SetSelection(0, 1, 0, 6);
  const std::unique_ptr<QMimeData> data = MimeDataOf(t.Edit.SelectionForms());
  QRectF cell;
  ASSERT_TRUE(vlx::app::CellCaretRect(t.View->Layout(), 1, {t.Cell({1, 1}), 0, 2}, cell));
  EXPECT_TRUE(t.View->DropData(*data, t.View->ToViewport(cell.center()).toPoint(), Qt::MoveAction, t.View.get()));
  EXPECT_EQ(t.Cells(), "ab / cd / ef / gAboveh");
  EXPECT_EQ(t.Where(), "1,1 0:7");
  EXPECT_EQ(t.Edit.RVData().GetItem(0)->ItemText, QString());
}

}  // namespace
}  // namespace vlx::ui
