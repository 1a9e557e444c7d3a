// The image map editor window: shapes drawn with the tools over a picture, the shape list and the
// panel, the panel's edits, Delete, the link through the link hook, OK and Cancel.
#include "ui/library/image_map_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/ui/dialogs/dialog_fixture.h"

namespace {

using vlx::ui::TVlxImageMapTool;
using vlx::ui::TwinImageMap;

QString M(const char* aText) { return QString::fromUtf8(aText); }

// Encodes a plain one-colour picture as PNG in memory. The buffer writes straight into bytes, so
// no file is needed.
QByteArray Picture(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(QColor(90, 160, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Qt keeps the button that caused an event apart from those held down: a move has no causing
// button, and aButtons gives the held ones. sendEvent delivers at once, so callers can check the
// result on the next line.
void Mouse(QWidget* aViewport, QEvent::Type aType, const QPoint& aAt, Qt::MouseButtons aButtons) {
  QMouseEvent event(aType, QPointF(aAt), aViewport->mapToGlobal(QPointF(aAt)),
                    aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, aButtons, Qt::NoModifier);
  QCoreApplication::sendEvent(aViewport, &event);
}

// The stop halfway makes the drag arrive as several moves, as from a real mouse. The release
// reports no held buttons, because the left one is already up.
void Drag(QWidget* aViewport, const QPoint& aFrom, const QPoint& aTo) {
  Mouse(aViewport, QEvent::MouseButtonPress, aFrom, Qt::LeftButton);
  Mouse(aViewport, QEvent::MouseMove, (aFrom + aTo) / 2, Qt::LeftButton);
  Mouse(aViewport, QEvent::MouseMove, aTo, Qt::LeftButton);
  Mouse(aViewport, QEvent::MouseButtonRelease, aTo, Qt::NoButton);
}

class ImageMapWindow : public vlx::test::DialogFixture {};

TEST_F(ImageMapWindow, ThreeShapesDrawnWithTheToolsAreListedAndWritten) {
  TwinImageMap editor(&Scope());
  editor.Load(Picture(400, 300), QString());
  editor.show();
  QWidget* viewport = editor.View()->viewport();
  editor.ChooseTool(TVlxImageMapTool::Rectangle);
  Drag(viewport, {10, 20}, {110, 70});
  EXPECT_TRUE(editor.findChild<QToolButton*>(M("toolSelect"))->isChecked()) << "Select after a shape is drawn";
  editor.ChooseTool(TVlxImageMapTool::Circle);
  // The width of 60 gives a radius of 30, and the circle hangs from the top left corner: its
  // centre is 200 + 30 = 230 and 100 + 30 = 130, although the drag was just 30 high.
  Drag(viewport, {200, 100}, {260, 130});
  editor.ChooseTool(TVlxImageMapTool::Polygon);
  for (const QPoint& p : {QPoint(300, 200), QPoint(390, 210), QPoint(350, 290)})
    Mouse(viewport, QEvent::MouseButtonPress, p, Qt::LeftButton), Mouse(viewport, QEvent::MouseButtonRelease, p, {});
  // A double click arrives as a press followed by a double-click event. It closes the polygon on
  // its last corner, and the text below still counts three points, so the repeated corner is not
  // added.
  Mouse(viewport, QEvent::MouseButtonPress, {350, 290}, Qt::LeftButton);
  Mouse(viewport, QEvent::MouseButtonDblClick, {350, 290}, Qt::LeftButton);
  auto* list = editor.findChild<QComboBox*>(M("cmbShapeList"));
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), M("Rectangle #1"));
  EXPECT_EQ(list->itemText(1), M("Circle #1"));
  EXPECT_EQ(list->itemText(2), M("Polygon #1"));
  // Fields are joined by bars: a rectangle gives left, top, right and bottom, a circle its centre
  // and radius, a polygon its point count and then the points. Each shape ends with title and
  // link, both empty here.
  EXPECT_EQ(editor.GetImageMapText(), M("R|10|20|110|70|||C|230|130|30|||P|3|300|200|390|210|350|290||"));
  Shot(&editor, M("image_map"));

  list->setCurrentIndex(1);
  auto* radius = editor.findChild<QSpinBox*>(M("edCircleRadius"));
  // isVisibleTo asks about visibility relative to the editor, which shows that the panel has
  // switched to the circle's fields.
  ASSERT_TRUE(radius->isVisibleTo(&editor));
  EXPECT_FALSE(editor.findChild<QSpinBox*>(M("edRectRight"))->isVisibleTo(&editor));
  // The shape keeps its bounding box, so radius 25 becomes width 50. The top left corner stays at
  // 200, 100, which moves the centre to 225, 125, as the last check of this test expects.
  radius->setValue(25);
  EXPECT_EQ(editor.Editor().Shapes()[1].Width, 50);
  auto* title = editor.findChild<QLineEdit*>(M("edTitle"));
  title->setFocus();
  QTest::keyClicks(title, M("Help | index"));
  // The hook takes the place of the link dialog: it writes the new link into its argument and
  // returns true to have it applied.
  editor.EditLink = [](QString& aLink) {
    aLink = M("http://example.com/");
    return true;
  };
  editor.findChild<QLabel*>(M("edLink"))->linkActivated(M("link"));
  EXPECT_EQ(editor.Editor().Shapes()[1].Link, M("http://example.com/"));
  EXPECT_NE(editor.findChild<QLabel*>(M("edLink"))->text(), M("Click to change..."));

  // Select the rectangle with the mouse and move it outside the picture's left edge.
  Drag(viewport, {50, 40}, {20, 40});
  // The same press selects the rectangle and starts the move: 30 to the left takes Left from 10 to
  // -20, as shapes may lie partly outside the picture.
  EXPECT_EQ(editor.Editor().Shapes()[0].Left, -20);
  EXPECT_EQ(editor.findChild<QSpinBox*>(M("edRectLeft"))->value(), -20);
  // After the move the rectangle's right edge is 110 - 30 = 80 and its bottom 70, so this press
  // hits the bottom right handle. Dragging it by 20 each way gives width 120 and bottom 90.
  Drag(viewport, {80, 70}, {100, 90});
  EXPECT_EQ(editor.Editor().Shapes()[0].Width, 120) << "the handle resizes";
  EXPECT_EQ(editor.findChild<QSpinBox*>(M("edRectBottom"))->value(), 90);
  // An angle delta of 120 is one notch of an ordinary wheel.
  QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &wheel);
  EXPECT_GT(editor.View()->transform().m11(), 1.0) << "the wheel zooms in";
  // Choosing Delete acts at once on the selected shape, here the rectangle from the drags above,
  // without another click in the picture.
  editor.ChooseTool(TVlxImageMapTool::Delete);
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), M("Circle #1"));
  // The title contains the separator, so it is written in quotes, while the link is written plain.
  EXPECT_TRUE(editor.GetImageMapText().startsWith(M("C|225|125|25|\"Help | index\"|http://example.com/|P|3|")));
}

TEST_F(ImageMapWindow, OkReturnsTheTextAndCancelLeavesIt) {
  QString data = M("R|1|2|3|4|a|b");
  WhenModal([](QWidget* aModal) {
    auto* editor = qobject_cast<TwinImageMap*>(aModal);
    ASSERT_NE(editor, nullptr);
    editor->CancelButton()->click();
  });
  EXPECT_FALSE(vlx::ui::EditImageMap(&Scope(), Picture(20, 20), data));
  EXPECT_EQ(data, M("R|1|2|3|4|a|b"));
  WhenModal([](QWidget* aModal) {
    auto* editor = qobject_cast<TwinImageMap*>(aModal);
    // The title goes to the selected shapes, so the shape has to be selected first.
    editor->Editor().SetSelection({0});
    // At 300 characters the title must come back whole, neither cut nor quoted, since it holds no
    // bar.
    editor->Editor().SetTitle(QString(300, QLatin1Char('x')));
    editor->OkButton()->click();
  });
  EXPECT_TRUE(vlx::ui::EditImageMap(&Scope(), Picture(20, 20), data));
  EXPECT_EQ(data, M("R|1|2|3|4|") + QString(300, QLatin1Char('x')) + M("|b"));
}

TEST_F(ImageMapWindow, TheLinkLabelOpensTheHyperlinkDialogOnTheShapesLink) {
  TwinImageMap editor(&Scope());
  editor.Load(Picture(50, 50), M("R|1|2|30|40|t|http://example.org/a"));
  editor.show();
  editor.findChild<QComboBox*>(M("cmbShapeList"))->setCurrentIndex(0);
  editor.Editor().SetSelection({0});
  QString shown;
  WhenModal([&](QWidget* aModal) {
    shown = aModal->objectName();
    qobject_cast<QDialog*>(aModal)->reject();
  });
  // EditLink is not replaced in this test, so the click runs the window's own hook and opens the
  // real dialog. The call returns after the dialog is rejected, by which time shown is filled.
  editor.findChild<QLabel*>(M("edLink"))->linkActivated(M("link"));
  EXPECT_EQ(shown, M("winHyperlink"));
  EXPECT_EQ(editor.GetImageMapText(), M("R|1|2|30|40|t|http://example.org/a")) << "Cancel keeps the link";
}

}  // namespace
