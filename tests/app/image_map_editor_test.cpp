// The image map editor without a window: the panel's edits and what they write, new shapes from
// the tools, the shape list and the selection, and titles kept whole.
#include "app/library/image_map_editor.h"

#include <gtest/gtest.h>

namespace {

using vlx::app::TVlxImageMapEditor;
using TKind = vlx::app::TVlxImageMapShape::TKind;

// Reads the literal as UTF-8, which the Japanese and accented titles further down need to arrive
// whole.
QString Q(const char* aText) { return QString::fromUtf8(aText); }

TEST(ImageMapEditor, ThePanelWritesTheShownShapeAsTheTextStoresIt) {
  TVlxImageMapEditor editor;
  editor.AddRectangle({0, 0, 5, 5});
  editor.SetSelection({0});
  // Each setter works on the single selected shape. Left 10 passes the starting rectangle's right
  // side for a moment, and the later right and bottom still give 10|20|110|70.
  editor.SetLeft(10);
  editor.SetTop(20);
  editor.SetRight(110);
  editor.SetBottom(70);
  // After the letter and the four sides come the title and the link, both empty here, hence the
  // two closing bars. One more bar joins the next shape.
  EXPECT_EQ(editor.GetImageMapText(), Q("R|10|20|110|70||"));
  const auto panel = editor.Panel();
  EXPECT_TRUE(panel.ShapeGroup && panel.RectangleGroup && !panel.CircleGroup);
  EXPECT_EQ((QList<int>{panel.RectTop, panel.RectRight, panel.RectBottom, panel.RectLeft}),
            (QList<int>{20, 110, 70, 10}));
  EXPECT_EQ(panel.LinkText, Q("Click to change..."));

  editor.AddCircle({100, 100, 30, 12});
  EXPECT_EQ(editor.Shapes()[1].Height, 30) << "a circle's height follows its width";
  editor.SetSelection({1});
  // The circle's top left corner stays at 100, 100 and its box grows to 50 by 50, so the centre
  // written to the text becomes 125, 125.
  editor.SetRadius(25);
  EXPECT_EQ(editor.Shapes()[1].Width, 50);
  EXPECT_EQ(editor.Shapes()[1].Height, 50);
  EXPECT_EQ(editor.Panel().CircleRadius, 25);
  EXPECT_TRUE(editor.Panel().CircleGroup);
  EXPECT_EQ(editor.GetImageMapText(), Q("R|10|20|110|70|||C|125|125|25||"));
}

TEST(ImageMapEditor, APolygonOfThreePointsWritesTheLetterAndEightFieldsAndStaysInsideThePicture) {
  TVlxImageMapEditor editor;
  editor.SetPictureSize({200, 100});
  // Two points make no polygon. The next one gets index 0, so the refused call left no shape
  // behind.
  EXPECT_EQ(editor.AddPolygon({{1, 2}, {3, 4}}), -1);
  // New points are clamped to the 200 by 100 picture: x 250 becomes 199, the last column, and y -5
  // becomes 0.
  ASSERT_EQ(editor.AddPolygon({{10, 10}, {250, 20}, {30, -5}}), 0);
  EXPECT_EQ(editor.GetImageMapText(), Q("P|3|10|10|199|20|30|0||"));
  EXPECT_EQ(editor.GetImageMapText().split(Q("|")).size(), 10) << "the letter, the count, six coordinates, title, link";
  editor.SetSelection({0});
  const auto panel = editor.Panel();
  EXPECT_TRUE(panel.ShapeGroup && !panel.RectangleGroup && !panel.CircleGroup);
  // The second argument is an offset: the clamped point 199, 20 moves to 299, 120.
  editor.MoveShape(0, {100, 100});
  EXPECT_EQ(editor.Shapes()[0].Points[1], QPoint(299, 120)) << "a shape may be moved outside the picture";
}

TEST(ImageMapEditor, TitlesWithBarsAndOfAnyLengthAndScriptAreKept) {
  const QString long300 = QString(300, QLatin1Char('t'));
  const QString titles[] = {Q("a|b \"c\""), long300, Q("Ünïcødé 日本語")};
  for (const QString& title : titles) {
    TVlxImageMapEditor editor;
    editor.AddRectangle({1, 2, 3, 4});
    editor.SetSelection({0});
    editor.SetTitle(title);
    editor.SetLink(Q("http://x/") + title);
    TVlxImageMapEditor reread;
    reread.Load(editor.GetImageMapText());
    ASSERT_EQ(reread.Shapes().size(), 1) << title.left(20).toStdString();
    EXPECT_EQ(reread.Shapes()[0].Title, title);
    EXPECT_EQ(reread.Shapes()[0].Link, Q("http://x/") + title);
  }
}

TEST(ImageMapEditor, TheListCountsPerKindAndOnlyASingleSelectionIsShown) {
  TVlxImageMapEditor editor;
  editor.Load(Q("R|0|0|10|10|||C|5|5|2|||R|1|1|2|2|||P|3|0|0|1|0|0|1||"));
  EXPECT_EQ(editor.ShapeListCaptions(),
            (QStringList{Q("Rectangle #1"), Q("Circle #1"), Q("Rectangle #2"), Q("Polygon #1")}));
  // With two shapes selected no shape is shown, so the title set below has no target and is
  // dropped.
  editor.SetSelection({0, 2});
  EXPECT_EQ(editor.ShownShape(), -1);
  EXPECT_FALSE(editor.Panel().ShapeGroup);
  editor.SetTitle(Q("ignored"));
  EXPECT_EQ(editor.Shapes()[0].Title, QString());
  // Rows 0 and 2 go in one call. The survivors are the old rows 1 and 3, so removing the first
  // must not shift the second.
  editor.DeleteSelected();
  EXPECT_EQ(editor.ShapeListCaptions(), (QStringList{Q("Circle #1"), Q("Polygon #1")}));
  EXPECT_TRUE(editor.Selection().isEmpty());
}

}  // namespace
