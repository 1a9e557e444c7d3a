// The window's image lists: every index drawn at its list's size, theme icons where the theme has
// them and stand-ins elsewhere, the colour buttons redrawn from their templates, and the ribbon's
// buttons with pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app/actions/action_images.h"
#include "document/model/zvtypes.h"
#include "platform/rtl/exception.h"
#include "services/graphics.h"
#include "ui/icons/icon_lists.h"
#include "ui/ribbon/ribbon.h"

namespace {

using namespace vlx;
using namespace vlx::ui;

// Stops at the first pixel whose alpha is above zero, so a partly transparent pixel is enough. A
// null or empty image has no pixels and gives false.
bool HasOpaquePixel(const QImage& anImage) {
  for (int y = 0; y < anImage.height(); ++y)
    for (int x = 0; x < anImage.width(); ++x)
      if (qAlpha(anImage.pixel(x, y)) > 0) return true;
  return false;
}

TEST(IconLists, EveryIndexIsDrawnAtItsListsSizeWithOrWithoutTheTheme) {
  struct {
    TVlxIconListKind Kind;
    int Count;
    int Size;
  } cases[] = {
      {TVlxIconListKind::SmallImages, 263, 16}, {TVlxIconListKind::LargeImages, 263, 32},
      {TVlxIconListKind::TopicIcons, 43, 16},   {TVlxIconListKind::KeywordIcons, 4, 16},
      {TVlxIconListKind::LibraryIcons, 13, 16}, {TVlxIconListKind::ChmIcons, 11, 24},
  };
  // No theme folder: every picture is a stand-in, and still a picture.
  for (const QString& folder : {TVlxIcons::DefaultThemeFolder(), QString()}) {
    const TVlxIcons icons(folder);
    for (const auto& c : cases) {
      const TVlxKitImageList& list = icons.List(c.Kind);
      ASSERT_EQ(list.Count(), c.Count) << int(c.Kind);
      EXPECT_EQ(list.Width(), c.Size);
      for (int i = 0; i < list.Count(); ++i) {
        const QImage image = list.Image(i);
        ASSERT_EQ(image.size(), QSize(c.Size, c.Size)) << int(c.Kind) << " image " << i << " " << qPrintable(folder);
        EXPECT_TRUE(HasOpaquePixel(image)) << int(c.Kind) << " image " << i;
        if (folder.isEmpty()) EXPECT_FALSE(list.IsThemeImage(i));
      }
      // Valid indexes run from 0 to Count - 1, for example 0 to 262 for the small images. An index
      // on either side gives a null picture and has to do so without raising an exception.
      EXPECT_TRUE(list.Image(-1).isNull());
      EXPECT_TRUE(list.Image(c.Count).isNull());
      EXPECT_TRUE(list.Icon(c.Count).isNull());
    }
  }
}

TEST(IconLists, NamedIndexesTakeTheThemesIconsAndTheOthersAStandIn) {
  const QString folder = TVlxIcons::DefaultThemeFolder();
  if (folder.isEmpty()) GTEST_SKIP() << "the breeze icon theme is not installed";
  const TVlxIcons icons(folder);
  const TVlxKitImageList& small = icons.List(TVlxIconListKind::SmallImages);
  for (int index : {app::aiNewProject, app::aiOpenProject, app::aiSave, app::aiExit, app::aiPanelToc, app::aiProject,
                    app::aiImport, app::aiPanelFindResults, app::aiWebServer})
    EXPECT_TRUE(small.IsThemeImage(index)) << index;
  EXPECT_FALSE(small.IsThemeImage(100));
  EXPECT_NE(small.SvgSource(app::aiSave), small.SvgSource(app::aiSaveAs));
  // The keyword list is built from action images 56 and 23 around two check boxes.
  const TVlxKitImageList& keywords = icons.List(TVlxIconListKind::KeywordIcons);
  EXPECT_EQ(keywords.SvgSource(0), small.SvgSource(app::aiPanelKeywords));
  EXPECT_EQ(keywords.SvgSource(3), small.SvgSource(app::aiKeyword));
  // Entry 1 has no vector source, unlike the entries at both ends, so the two check boxes are told
  // apart by comparing their drawn images.
  EXPECT_TRUE(keywords.SvgSource(1).isEmpty());
  EXPECT_NE(keywords.Image(1), keywords.Image(2));
}

TEST(IconLists, TheGraphicsServiceReadsAKitListsVectorSource) {
  // The braces matter: with round brackets this line would declare a function that returns icons
  // instead of creating an object.
  const TVlxIcons icons{QString()};
  services::TVlxCliServiceGraphics graphics;
  const QString svg = graphics.ImageListItemToSvgString(&icons.List(TVlxIconListKind::LargeImages), app::aiTextColor);
  EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg"))) << qPrintable(svg);
  // An index far beyond the list's 263 images gives an empty string, the service's counterpart to
  // the null pictures checked above.
  EXPECT_TRUE(graphics.ImageListItemToSvgString(&icons.List(TVlxIconListKind::LargeImages), 999).isEmpty());
}

TEST(ColorButtons, TemplatesTakeTheColourAndItsShadeInBothLists) {
  services::TVlxCliServiceGraphics graphics;
  // Colours keep red in the lowest byte, while the SVG text is written red first. So 0x0000FF
  // becomes #FF0000 and 0x123456 becomes #563412. The placeholder #cccccc is matched in either
  // letter case.
  EXPECT_EQ(ColorizeTemplate(QStringLiteral("a #cccccc b #CCCCCC c #999999"), 0x0000FF, 0x123456),
            QStringLiteral("a #FF0000 b #FF0000 c #563412"));
  // Without a chosen colour the text button falls back to black and the others to 0xEEEEEE; a
  // chosen colour is used unchanged. Expected is the colour that should appear in the redrawn
  // source.
  struct {
    int Index;
    services::TVlxColor Color;
    bool IsText;
    services::TVlxColor Expected;
  } cases[] = {
      {app::aiTextColor, model::clNone, true, 0x000000},
      {app::aiHighlightColor, model::clNone, false, 0xEEEEEE},
      {app::aiParagraphColor, 0x0000FF, false, 0x0000FF},
      {app::aiTextColor, 0x00FF00, true, 0x00FF00},
  };
  for (const auto& c : cases) {
    TVlxIcons icons{QString()};
    DrawColorButton(icons, graphics, c.Index, c.Color, c.IsText);
    const QString colour = ColorText(c.Expected);
    const QString shade = ColorText(graphics.ColorDarkenOrLighten(c.Expected, 70));
    for (bool isLarge : {false, true}) {
      const TVlxKitImageList& list =
          icons.List(isLarge ? TVlxIconListKind::LargeImages : TVlxIconListKind::SmallImages);
      const QString svg = list.SvgSource(c.Index);
      EXPECT_TRUE(svg.contains(colour)) << c.Index << " " << qPrintable(svg);
      EXPECT_TRUE(svg.contains(shade)) << c.Index;
      // No placeholder may remain after the redraw. The second condition excuses the case where
      // the requested colour is itself the placeholder's value.
      EXPECT_FALSE(svg.contains(QStringLiteral("#CCCCCC"), Qt::CaseInsensitive) && colour != QLatin1String("#CCCCCC"));
      // The bar at the bottom (the page of the paragraph button) shows the colour.
      const QImage image = list.Image(c.Index);
      // The sampled row is given for the 16 pixel picture and doubled for the 32 pixel one. Row 14
      // becomes 28, and the paragraph button's row 12 becomes 24.
      const int bar = (c.Index == app::aiParagraphColor ? 12 : 14) * (isLarge ? 2 : 1);
      // Qt's QRgb keeps blue in the lowest byte, where this colour type keeps red, so the channels
      // are swapped when the expected colour is built. For 0x0000FF, qBlue gives 255, which is
      // passed as red. The mask leaves alpha out of the comparison.
      const QRgb rgb = c.Expected;
      EXPECT_EQ(image.pixelColor(image.width() / 2, bar).rgb() & 0xFFFFFF,
                QColor(qBlue(rgb), qGreen(rgb), qRed(rgb)).rgb() & 0xFFFFFF)
          << c.Index << (isLarge ? " large" : " small");
    }
    // A second colour starts again from the template, not from the first colour.
    DrawColorButton(icons, graphics, c.Index, 0x808080, c.IsText);
    EXPECT_TRUE(icons.List(TVlxIconListKind::SmallImages).SvgSource(c.Index).contains(QStringLiteral("#808080")));
  }
  TVlxIcons icons{QString()};
  // Index 42 belongs to no colour button. The call has to raise an exception; FAIL is reached if
  // it returns normally.
  try {
    DrawColorButton(icons, graphics, 42, 0, false);
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Internal Error: Unknown color icon index."));
  }
}

TEST(RibbonIcons, TheProjectGroupsButtonsShowTheirActionsPictures) {
  app::TVlxActionList actions;
  const char* names[] = {"actnNewProject", "actnOpen", "actnSave", "actnSaveAs", "actnClose", "actnServerConnect",
                         "actnServerDisconnect"};
  // Cutting four characters drops the "actn" prefix, so "actnSave" gets the caption "Save". The
  // picture index is looked up by the full name.
  for (const char* name : names)
    actions.Add(QString::fromLatin1(name), QString::fromLatin1(name).mid(4)).SetImageIndex(app::ActionImageIndex(QString::fromLatin1(name)));
  const TVlxIcons icons;
  QWidget host;
  TVlxRibbon* ribbon = BuildRibbon(host, actions, [&](int anIndex, bool isLarge) { return icons.ActionIcon(anIndex, isLarge); });
  const QList<TVlxActionButton*> buttons = ribbon->FindGroup(QStringLiteral("barGroupProject"))->Buttons();
  ASSERT_EQ(buttons.size(), 7);
  for (TVlxActionButton* button : buttons) {
    EXPECT_GE(button->Action().ImageIndex(), 0) << qPrintable(button->Action().Name());
    EXPECT_FALSE(button->icon().isNull()) << qPrintable(button->Action().Name());
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
  }
  // An unknown name gives -1, which is why the loop above asks for an index of at least 0 from the
  // known ones.
  EXPECT_EQ(app::ActionImageIndex(QStringLiteral("actnNoSuchAction")), -1);
}

}  // namespace
