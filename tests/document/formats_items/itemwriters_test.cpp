// The item forms of every format: each item kind of one fixture document written as HTML (without
// and with CSS), RTF, the DOCX run XML and text, each a golden file beside the fixture's dump.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "document/formats/docx/docxitems.h"
#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/rtf/rtfitems.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/text/textitems.h"
#include "document/formats/zip/zippacker.h"
#include "document/model/zvdump.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "tests/document/golden/golden.h"

using namespace vlx::model;
using namespace vlx::formats;
using vlx::testing::GoldenPath;
using vlx::testing::MatchesGolden;

namespace {

// Two solid images of different colours, so that a wrong index would be visible in the saved
// picture.
class TImages : public IZVImageList {
 public:
  int Tag() const override { return 7; }
  int Count() const override { return 2; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  QImage Image(int aIndex) const override {
    // An index outside 0 and 1 gives a null image.
    if (aIndex < 0 || aIndex >= 2) return {};
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(aIndex == 0 ? Qt::blue : Qt::yellow);
    return img;
  }
};

// Colour 0 stands for the automatic colour, as in a save's tables.
class TColors : public TZVRTFTables {
 public:
  // Runs before any item adds its colours, which is what gives this one index 0.
  TColors() { AddColor(clWindowText); }
};

// Each call makes a new graphic, because the document takes ownership of the one it is given.
std::unique_ptr<TZVGraphic> SmallPng() {
  auto g = std::make_unique<TZVPngImage>();
  QImage img(2, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  g->SetImage(img);
  return g;
}

// One of each item kind with the properties their forms show.
struct Fixture {
  // Style comes before Data, which is built with its address. The items are numbered 0 to 11 in
  // the order added, and the tests use some of these numbers directly, so an item inserted in the
  // middle shifts them.
  TZVStyle Style;
  TZVRootData Data{&Style};
  TImages Images;
  Fixture() {
    Style.ResetTextStyles();
    Style.SpacesInTab = 4;
    Data.AddNL(QStringLiteral("Intro"), 0, 0);
    Data.AddBreakEx(2, TZVBreakStyle::zvbsDashed, clRed);
    Data.AddBreakEx(1, TZVBreakStyle::zvbs3d, clNone, {});
    // Item 2 is the break just added, after the intro and the dashed break. The quotes in the hint
    // test attribute escaping.
    Data.GetItem(2)->Hint = QStringLiteral("a \"3d\" rule");
    Data.AddNL(QStringLiteral("a"), 0, 0);
    Data.AddTab(0, -1);
    auto* tab = new TZVTabItemInfo(&Data);
    tab->Leader = QStringLiteral("..");
    tab->ParaNo = -1;
    Data.DoAddItem({}, tab);
    Data.AddNL(QStringLiteral(" b"), 0, -1);
    Data.AddPicture(QStringLiteral("pic"), SmallPng(), 0, TZVVAlign::zvvaMiddle);
    // The cast is unchecked, so this must directly follow the call that added the picture.
    auto* pic = static_cast<TZVGraphicItemInfo*>(Data.GetItem(Data.ItemCount() - 1));
    // Holds quotes, an ampersand and angle brackets, each of which needs escaping inside an
    // attribute.
    pic->Alt = QStringLiteral("say \"hi\" & <go>");
    pic->BorderWidth = 1;
    pic->BorderColor = clBlue;
    pic->OuterHSpacing = 2;
    pic->OuterVSpacing = 3;
    Data.AddHotPicture(QStringLiteral("linked"), SmallPng(), -1, TZVVAlign::zvvaBaseline, QStringLiteral("http://x"));
    auto* hot = static_cast<TZVGraphicItemInfo*>(Data.GetItem(Data.ItemCount() - 1));
    hot->ImageFileName = QStringLiteral("pics/a\"b.png");  // made absolute inside the output folder
    Data.AddBullet(QStringLiteral("bullet"), 0, &Images, -1, TZVVAlign::zvvaBaseline);
    static_cast<TZVBulletItemInfo*>(Data.GetItem(Data.ItemCount() - 1))->Alt = QStringLiteral("dot");
    // Shows the same list image as the bullet before it, which lets the HTML test check that a
    // shared image is saved once.
    Data.AddHotspot(QStringLiteral("spot"), 0, 1, &Images, -1, TZVVAlign::zvvaBaseline, QStringLiteral("#top"));
    // Describes a control by class name and size, so no real widget has to exist.
    auto ctrl = std::make_unique<TZVControlData>();
    ctrl->ClassName = QStringLiteral("TButton");
    ctrl->Width = 75;
    ctrl->Height = 25;
    Data.AddControl(QStringLiteral("button"), std::move(ctrl), 0, TZVVAlign::zvvaBaseline);
  }
};

QByteArray DumpOf(Fixture& f) { return ModelDumpText(f.Style, &f.Data).toUtf8(); }

// Writes the items in order with one image counter and one bullet list for the whole page. Both
// live outside the loop: the counter gives saved images successive numbers, and the list lets a
// later item reuse a bullet image already saved.
QByteArray Html(Fixture& f, bool aUseCSS, unsigned aOptions, const QString& aFolder) {
  const QString path = aFolder + u'/';
  // Item 8 is the linked picture. Its file name is put inside this run's output folder, whose name
  // is random, so the golden can match only if the page does not contain that folder's name.
  auto* hot = static_cast<TZVGraphicItemInfo*>(f.Data.GetItem(8));
  hot->ImageFileName = path + QStringLiteral("pics/a\"b.png");
  vlx::rtl::TBytesStream out;
  int counter = 0;
  TZVHTMLBulletList bullets;
  out.WriteBytes("<div>\n");
  for (int i = 0; i < f.Data.ItemCount(); ++i) {
    TZVHTMLItemContext c{.Stream = out, .Data = f.Data, .ItemNo = i};
    c.Path = path;
    c.ImagePrefix = QStringLiteral("img");
    c.ImageSaveNo = &counter;
    c.SaveOptions = aOptions;
    c.UseCSS = aUseCSS;
    c.Bullets = &bullets;
    // Comparing sizes adds a line break only after an item that wrote something, so silent items
    // leave no blank lines.
    const auto before = out.Size();
    SaveItemToHTML(f.Data.GetItem(i)->StyleNo, *f.Data.GetItem(i), c);
    if (out.Size() != before) out.WriteBytes("\n");
  }
  out.WriteBytes("</div>\n");
  return out.Bytes();
}

TEST(ItemForms, Html) {
  Fixture f;
  // Must come before Html, which puts the random folder into the linked picture's file name. A
  // later dump would carry that path and differ on each run.
  const QByteArray dump = DumpOf(f);
  QTemporaryDir dir;
  const unsigned legacy = SaveOptionBit(TZVSaveOption::zvsoNoHypertextImageBorders) |
                          SaveOptionBit(TZVSaveOption::zvsoImageSizes) |
                          SaveOptionBit(TZVSaveOption::zvsoUseItemImageFileNames);
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("html"), QStringLiteral("items.html")),
                            Html(f, false, legacy, dir.path())));
  // The PNG picture was saved unchanged inside the folder, the bullet's image once for both items.
  EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("img1.png"))));
  // The plain picture took number 1 and the linked one keeps its own file name, so the bullet gets
  // number 2. The hotspot reuses that file, which is why number 3 must not exist.
  EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("img2.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("img3.jpg"))));

  // A fresh folder, so files from the first run cannot influence the second.
  QTemporaryDir cssDir;
  const unsigned xhtml = SaveOptionBit(TZVSaveOption::zvsoXHTML) | SaveOptionBit(TZVSaveOption::zvsoUTF8) |
                         SaveOptionBit(TZVSaveOption::zvsoUseItemImageFileNames);
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("html"), QStringLiteral("items-css.html")),
                            Html(f, true, xhtml, cssDir.path())));
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("html"), QStringLiteral("items.model.txt")), dump));
}

TEST(ItemForms, Rtf) {
  Fixture f;
  TColors colors;
  TZVRTFSavingData saving(&colors);
  // A full pass over the items before any output, since the item writers refer to colours by their
  // index in this table.
  for (int i = 0; i < f.Data.ItemCount(); ++i)
    FillItemRTFTables(f.Data.GetItem(i)->StyleNo, *f.Data.GetItem(i), colors, nullptr, f.Data);
  vlx::rtl::TBytesStream out;
  // The same items are written twice into one stream, at level 0 and then at level 1, with a
  // marker line between, so the golden shows both forms side by side.
  for (int level : {0, 1}) {
    for (int i = 0; i < f.Data.ItemCount(); ++i) {
      TZVRTFItemContext c{.Stream = out, .Data = f.Data, .ItemNo = i, .Level = level, .SavingData = &saving};
      const auto before = out.Size();
      SaveItemToRTF(f.Data.GetItem(i)->StyleNo, *f.Data.GetItem(i), c);
      if (out.Size() != before) out.WriteBytes("\r\n");
    }
    if (level == 0) out.WriteBytes("--- in a cell\r\n");
  }
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("rtf"), QStringLiteral("items.rtf")), out.Bytes()));
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("rtf"), QStringLiteral("items.model.txt")), DumpOf(f)));
}

TEST(ItemForms, DocxRuns) {
  Fixture f;
  // Backs the package that saving works with. The golden compares the run markup alone, not these
  // bytes.
  vlx::rtl::TBytesStream archive;
  TZVZipPacker zip;
  ASSERT_TRUE(zip.CreateZipInStream(&archive));
  TZVDocXSavingData saving(&zip);
  vlx::rtl::TBytesStream out;
  for (int i = 0; i < f.Data.ItemCount(); ++i) {
    TZVDocXItemContext c{.Stream = out, .Data = f.Data, .ItemNo = i, .SavingData = &saving};
    const auto before = out.Size();
    SaveItemToOOXML(f.Data.GetItem(i)->StyleNo, *f.Data.GetItem(i), c);
    if (out.Size() != before) out.WriteBytes("\n");
  }
  // The fixture has two breaks, and each one that is written raises the index by one.
  EXPECT_EQ(saving.BreakIndex, 2);
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("docx"), QStringLiteral("items.xml")), out.Bytes()));
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("docx"), QStringLiteral("items.model.txt")), DumpOf(f)));
}

TEST(ItemForms, Text) {
  Fixture f;
  QString text;
  for (int i = 0; i < f.Data.ItemCount(); ++i) {
    TZVTextItemContext c{.Data = f.Data, .ItemNo = i};
    // Text items also pass through ItemAsText here, and the bar after each item makes an empty
    // form visible.
    text += ItemAsText(f.Data.GetItem(i)->StyleNo, *f.Data.GetItem(i), c);
    text += u'|';
  }
  text += u'\n';
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("text"), QStringLiteral("items.txt")), text.toUtf8()));
  EXPECT_TRUE(MatchesGolden(GoldenPath(QStringLiteral("text"), QStringLiteral("items.model.txt")), DumpOf(f)));
}

TEST(ItemForms, BreakTextWidthIsAtLeastOne) {
  TZVStyle style;
  TZVRootData data(&style);
  data.AddBreakEx(0, TZVBreakStyle::zvbsLine, clNone);
  // Set directly on the item, so the zero holds whatever AddBreakEx does with its width argument.
  static_cast<TZVBreakItemInfo*>(data.GetItem(0))->LineWidth = 0;
  TZVTextItemContext c{.Data = data, .ItemNo = 0};
  EXPECT_EQ(ItemAsText(zvsBreak, *data.GetItem(0), c), "-");
  // The minimum is stored back into the item, so asking for the text changes the model: a width of
  // 0 gives one dash and leaves 1 behind.
  EXPECT_EQ(static_cast<TZVBreakItemInfo*>(data.GetItem(0))->LineWidth, 1);
}

TEST(ItemForms, HtmlAttributeHelpers) {
  const unsigned x = SaveOptionBit(TZVSaveOption::zvsoXHTML);
  EXPECT_EQ(HtmlAttrValue("5", 0), "5");
  EXPECT_EQ(HtmlAttrValue("5", x), "\"5\"");
  // A value that already has quotes is not quoted a second time.
  EXPECT_EQ(HtmlAttrValue("\"5\"", x), "\"5\"");
  EXPECT_EQ(HtmlBooleanAttr("noshade", x), "noshade=\"noshade\"");
  EXPECT_EQ(XhtmlTagEnd(x), " /");
  EXPECT_EQ(HtmlImageBorderSizeAttrs(SaveOptionBit(TZVSaveOption::zvsoNoHypertextImageBorders) |
                                         SaveOptionBit(TZVSaveOption::zvsoImageSizes),
                                     4, 5, false),
            " border=0 width=4 height=5 ");
  // With the last argument true the sizes are left out even though their option is set, and
  // without the border option just the separating space remains.
  EXPECT_EQ(HtmlImageBorderSizeAttrs(SaveOptionBit(TZVSaveOption::zvsoImageSizes), 4, 5, true), " ");
  EXPECT_EQ(HtmlImageBorderSizeAttrs(SaveOptionBit(TZVSaveOption::zvsoNoHypertextImageBorders) |
                                         SaveOptionBit(TZVSaveOption::zvsoImageSizes) | x,
                                     4, 5, false),
            " width=\"4\" height=\"5\" ");  // XHTML pages have no border attribute
  // Each special character becomes a backslash, its hex code and a space. The space ends the code:
  // without it the b after \27 would be read as another hex digit, giving \27b.
  EXPECT_EQ(CssUrl(QStringLiteral("a'b).png")), "url('a\\27 b\\29 .png')");
}

}  // namespace
