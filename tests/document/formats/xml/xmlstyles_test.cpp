// The "style" element and the settings groups: value forms, the edge cases of both directions, the
// four loading modes and their maps, and lengths under a comma-decimal locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>

#include "document/formats/xml/xmlsettings.h"
#include "document/formats/xml/xmlstyles.h"
#include "document/formats/xml/xmlvalues.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "tests/document/formats/xml/xmlsupport.h"

using namespace vlx::formats::xml;
using namespace vlx::model;
using vlx::testing::TXmlDocument;

namespace {

// One "font" element written for a text style.
QString FontAttrs(const std::function<void(TFontInfo&)>& aSetUp) {
  TZVStyle style;
  TFontInfo& f = style.TextStyles().Add();
  aSetUp(f);
  TXMLTree tree;
  TXMLTag* e = tree.Items.AddTag("font");
  SaveTextStyleToXML(*e, f, true, TZVFontInfoProperties::Full(), style, false);
  QStringList parts;
  for (const TXMLAttr& a : e->Attr)
    if (a.Name != "unicode") parts << QString::fromLatin1(a.Name) + QLatin1Char('=') + a.Value;
  return parts.join(QLatin1Char(' '));
}

TFontInfo& ReadFont(TZVStyle& aStyle, const QByteArray& aElement, TZVStyleUnits aUnits = TZVStyleUnits::zvstuPixels) {
  TXMLTree tree;
  tree.Parse(aElement);
  TFontInfo& f = aStyle.TextStyles().Add();
  LoadTextStyleFromXML(*tree.Items.Get(0), f, aStyle, nullptr, false, aUnits);
  return f;
}

TParaInfo& ReadPara(TZVStyle& aStyle, const QByteArray& aElement, TZVStyleUnits aUnits) {
  TXMLTree tree;
  tree.Parse(aElement);
  TParaInfo& p = aStyle.ParaStyles().Add();
  LoadParaStyleFromXML(*tree.Items.Get(0), p, aStyle, nullptr, false, aUnits);
  return p;
}

}  // namespace

TEST(XmlStyles, ValueForms) {
  EXPECT_EQ(XmlColorToText(clRed), QStringLiteral("clRed"));
  EXPECT_EQ(XmlColorToText(clNone), QStringLiteral("clNone"));
  EXPECT_EQ(XmlColorToText(0x00123456), QStringLiteral("$00123456"));
  EXPECT_EQ(XmlTextToColor(QStringLiteral("CLWINDOWTEXT")), clWindowText);
  EXPECT_EQ(XmlTextToColor(QStringLiteral("$FF000008")), clWindowText);
  EXPECT_EQ(XmlTextToColor(QStringLiteral("x10")), 16);
  EXPECT_THROW(XmlTextToColor(QStringLiteral("reddish")), vlx::rtl::EConvertError);
  EXPECT_EQ(XmlStrToIntDef(QStringLiteral("12a"), 7), 7);
  EXPECT_THROW(XmlStrToInt(QStringLiteral("")), vlx::rtl::EConvertError);
  int cs = -1;
  EXPECT_TRUE(XmlTextToCharset(QStringLiteral("RUSSIAN_CHARSET"), cs));
  EXPECT_EQ(cs, 204);
  EXPECT_FALSE(XmlTextToCharset(QStringLiteral("KLINGON_CHARSET"), cs));
  EXPECT_EQ(XmlCharsetToText(3), QString());
}

TEST(XmlStyles, TextStyleAttributes) {
  struct TCase {
    std::function<void(TFontInfo&)> SetUp;
    const char* Expected;
  };
  const TCase cases[] = {
      {[](TFontInfo& f) { f.SetSizeDouble(23); }, "sizedouble=23"},
      {[](TFontInfo& f) { f.SetSizeDouble(24); }, "size=12"},
      {[](TFontInfo& f) { f.SetSizeDouble(20); }, ""},
      {[](TFontInfo& f) { f.SetUnderlineType(TZVUnderlineType::zvutDashDotDotted); }, "underlinetype=dashdotdotted"},
      {[](TFontInfo& f) {
         f.SetProtection({TZVProtectOption::zvprModifyProtect, TZVProtectOption::zvprZVFInsertProtect});
       },
       "texteditingprotect=1"},
      {[](TFontInfo& f) { f.SetCharset(3); }, ""},  // a character set without identifier
      {[](TFontInfo& f) { f.SetStyleName(QStringLiteral("Font Style")); }, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(FontAttrs(c.SetUp), QString::fromLatin1(c.Expected));
  }
  TZVStyle style;
  EXPECT_EQ(ReadFont(style, "<font size=\"12\" />").SizeDouble(), 24);
  EXPECT_EQ(ReadFont(style, "<font sizedouble=\"23\" />").SizeDouble(), 23);
  EXPECT_EQ(ReadFont(style, "<font underlinetype=\"thickdashdotdotted\" />").UnderlineType(),
            TZVUnderlineType::zvutThickDashDotDotted);
  TFontInfo& odd = ReadFont(style, "<font underline=\"1\" underlinetype=\"wavy\" subsuperscripttype=\"up\" />");
  EXPECT_EQ(odd.UnderlineType(), TZVUnderlineType::zvutNormal);
  EXPECT_EQ(odd.SubSuperScriptType(), TZVSubSuperScriptType::zvsssNormal);
  EXPECT_TRUE(odd.Style().Contains(TFontStyle::fsUnderline));
  EXPECT_THROW(ReadFont(style, "<font charspacing=\"wide\" />"), vlx::rtl::EConvertError);
  EXPECT_THROW(ReadFont(style, "<font color=\"reddish\" />"), vlx::rtl::EConvertError);
}

TEST(XmlStyles, ParagraphLengthsFollowTheFileUnits) {
  TZVStyle pixels;
  // Line spacing in twips is converted after all attributes, whichever order they come in.
  TParaInfo& before = ReadPara(pixels, "<para linespacingtype=\"exact\" linespacing=\"240\" leftindent=\"1440\" />",
                               TZVStyleUnits::zvstuTwips);
  TParaInfo& after =
      ReadPara(pixels, "<para linespacing=\"240\" linespacingtype=\"exact\" />", TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(before.LineSpacing(), 16);
  EXPECT_EQ(after.LineSpacing(), 16);
  EXPECT_EQ(before.LeftIndent(), 96);
  TParaInfo& percent =
      ReadPara(pixels, "<para linespacing=\"150\" linespacingtype=\"%\" />", TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(percent.LineSpacing(), 150);
  TParaInfo& align = ReadPara(pixels, "<para align=\"center\" />", TZVStyleUnits::zvstuPixels);
  TXMLTree tree;
  tree.Parse("<para align=\"middle\" />");
  LoadParaStyleFromXML(*tree.Items.Get(0), align, pixels, nullptr, false, TZVStyleUnits::zvstuPixels);
  EXPECT_EQ(align.Alignment(), TZVAlignment::zvaCenter);
  TParaInfo& tabs =
      ReadPara(pixels, "<para><tab position=\"100\" align=\"RIGHT\" leader=\".\"/></para>", TZVStyleUnits::zvstuPixels);
  ASSERT_EQ(tabs.Tabs().Count(), 1);
  EXPECT_EQ(tabs.Tabs().Items(0).Align(), TZVTabAlign::zvtaRight);
  EXPECT_EQ(tabs.Tabs().Items(0).Leader(), QStringLiteral("."));
  EXPECT_THROW(ReadPara(pixels, "<para><tab position=\"x\"/></para>", TZVStyleUnits::zvstuPixels),
               vlx::rtl::EConvertError);
}

TEST(XmlStyles, LoadingModesAndMaps) {
  TXmlDocument source;
  source.Style.TextStyles().Add().SetColor(clRed);  // style 6, new to a default sheet
  const QByteArray file = source.Save();

  // Replace: the maps are the identity over the loaded styles.
  TXmlDocument replaced;
  replaced.Style.TextStyles().Clear();
  replaced.Style.TextStyles().Add();
  replaced.Load(file);
  EXPECT_EQ(replaced.Style.TextStyles().Count(), 7);

  // Merge: identical styles map to the existing ones, the new one is appended.
  TXmlDocument merged;
  merged.Xml.StyleLoadingMode = TStyleLoadingMode::slmMerge;
  TXMLTree tree;
  tree.Parse(file);
  TZVIntegerList text, para, list;
  TZVStyleUnits units;
  LoadStylesFromXML(tree.Items.Get(0)->FindChild("style"), merged.Style, TStyleLoadingMode::slmMerge, text, para, list,
                    false, units, false, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, nullptr);
  EXPECT_EQ(merged.Style.TextStyles().Count(), 7);
  EXPECT_EQ(text.Get(0), 0);
  EXPECT_EQ(text.Get(6), 6);

  // Map: nothing is added.
  TXmlDocument mapped;
  LoadStylesFromXML(tree.Items.Get(0)->FindChild("style"), mapped.Style, TStyleLoadingMode::slmMap, text, para, list,
                    false, units, false, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, nullptr);
  EXPECT_EQ(mapped.Style.TextStyles().Count(), 6);
  EXPECT_EQ(text.Count(), 7);

  // Ignore: the target keeps its styles and the maps are its identity.
  TXmlDocument ignored;
  LoadStylesFromXML(tree.Items.Get(0)->FindChild("style"), ignored.Style, TStyleLoadingMode::slmIgnore, text, para,
                    list, false, units, false, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, nullptr);
  EXPECT_EQ(text.Count(), 6);

  // Units: a sheet in twips converts into a pixel sheet, or (allowed, replacing) takes the units over.
  TXmlDocument twips;
  twips.Style.ConvertToTwips();
  twips.Style.ParaStyles()[0].SetLeftIndent(1440);
  const QByteArray twipsFile = twips.Save();
  EXPECT_TRUE(twipsFile.contains("units=\"twips\""));
  TXmlDocument converted;
  converted.Load(twipsFile);
  EXPECT_EQ(converted.Style.Units, TZVStyleUnits::zvstuPixels);
  EXPECT_EQ(converted.Style.ParaStyles()[0].LeftIndent(), 96);
  TXmlDocument takenOver;
  takenOver.Xml.CanChangeUnits = true;
  takenOver.Load(twipsFile);
  EXPECT_EQ(takenOver.Style.Units, TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(takenOver.Style.ParaStyles()[0].LeftIndent(), 1440);
  TXmlDocument odd;
  odd.Load("<zvxml><style units=\"furlongs\"><font/><para leftindent=\"7\"/></style></zvxml>");
  EXPECT_EQ(odd.Style.ParaStyles()[0].LeftIndent(), 7);
}

TEST(XmlStyles, TemplatesLinkByNameAndFallBackToNormal) {
  TXmlDocument doc;
  doc.Data.RootProperties()->UseStyleTemplates = true;
  doc.Load(
      "<zvxml><style>"
      "<styletemplate name=\"Normal\" kind=\"para\"/>"
      "<styletemplate name=\"Child\" parent=\"Missing\" next=\"Normal\" kind=\"paratext\"/>"
      "<font/><para styletemplate=\"Child\"/><para styletemplate=\"Nowhere\"/>"
      "</style><document/></zvxml>");
  TZVStyleTemplateCollection& t = doc.Style.StyleTemplates();
  ASSERT_EQ(t.Count(), 2);
  const TZVStyleTemplate* child = t.FindItemByName(QStringLiteral("Child"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->ParentId(), -1);
  EXPECT_EQ(child->NextId(), t.FindItemByName(QStringLiteral("Normal"))->Id());
  EXPECT_EQ(doc.Style.ParaStyles()[0].StyleTemplateId(), child->Id());
  EXPECT_EQ(doc.Style.ParaStyles()[1].StyleTemplateId(), t.NormalStyleTemplate()->Id());
  // Without style templates every style ends without one.
  TXmlDocument plain;
  plain.Load(doc.Save());
  EXPECT_EQ(plain.Style.ParaStyles()[0].StyleTemplateId(), -1);
}

TEST(XmlStyles, ListLevelsKeepStartAndImageListPictures) {
  QTemporaryDir dir;
  TXmlDocument doc;
  TZVListInfo& list = doc.Style.ListStyles().Add();
  TZVListLevel& numbered = list.AddLevel();
  numbered.ListType = TZVListType::zvlstDecimal;
  numbered.StartFrom = 5;
  numbered.FormatStringW = QStringLiteral("%0:s.\u00F6");
  TZVListLevel& pictures = list.AddLevel();
  pictures.ListType = TZVListType::zvlstImageList;
  auto images = std::make_unique<TZVXMLImageList>(2, 2);
  for (int i = 0; i < 2; ++i) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(100 * i, 0, 0));
    images->Add(image);
  }
  pictures.ImageList = doc.Style.AdoptImageList(std::move(images));
  doc.Xml.SaveImgToFiles = true;
  doc.Xml.SaveToFile(dir.filePath(QStringLiteral("l.xml")));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("markeril1.bmp"))));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("markeril2.bmp"))));
  TXmlDocument back;
  back.Xml.LoadFromFile(dir.filePath(QStringLiteral("l.xml")));
  const TZVListInfo& read = back.Style.ListStyles().ListAt(back.Style.ListStyles().Count() - 1);
  ASSERT_EQ(read.LevelCount(), 2);
  EXPECT_EQ(read.Level(0).StartFrom, 5);
  EXPECT_EQ(read.Level(0).FormatStringW, numbered.FormatStringW);
  ASSERT_TRUE(read.Level(1).ImageList);
  EXPECT_EQ(read.Level(1).ImageList->Count(), 2);
  EXPECT_EQ(read.Level(1).ImageList->Image(1).pixelColor(0, 0), QColor(100, 0, 0));
}

TEST(XmlSettings, PageSetupUnderACommaLocale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  const std::string keep = saved ? saved : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TZVDocParameters p;
  p.PageWidth = 8.5;
  p.LeftMargin = 1.0L / 3.0L;
  p.ZoomPercent = 100;
  TXMLTree tree;
  TXMLTag* e = tree.Items.AddTag("docparameters");
  SaveDocParametersToXML(*e, p);
  EXPECT_EQ(e->FindAttr("pagewidth")->Value, QStringLiteral("8.5"));
  EXPECT_EQ(e->FindAttr("leftmargin")->Value, QStringLiteral("0.333333333333333"));
  EXPECT_FALSE(e->FindAttr("zoompercent"));
  EXPECT_FALSE(e->FindAttr("zoommode"));
  EXPECT_FALSE(e->FindAttr("orientation"));
  TZVDocParameters back;
  e->SetAttr("orientation", QStringLiteral("portrait"));
  LoadDocParametersFromXML(e, back);
  EXPECT_EQ(static_cast<double>(back.PageWidth), 8.5);
  EXPECT_EQ(back.Orientation, TZVPrinterOrientation::poPortrait);
  e->Attr.FindAttrOfName("pagewidth")->Value = QStringLiteral("8,5");
  EXPECT_THROW(LoadDocParametersFromXML(e, back), vlx::rtl::EConvertError);
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, keep.c_str());
}

TEST(XmlSettings, LayoutAttributesOfEditorsAndViews) {
  TZVXMLViewSettings view;
  view.TabNavigation = 2;
  view.RTFEMFDefault = true;
  view.BackgroundStyle = 6;  // a corner position: no "backstyle"
  TXMLTree tree;
  TXMLTag* e = tree.Items.AddTag("document");
  SaveLayoutToXML(*e, view, false);
  EXPECT_FALSE(e->FindAttr("backstyle"));
  EXPECT_EQ(e->FindAttr("rtfdefaultimgformat")->Value, QStringLiteral("emf"));
  TZVXMLViewSettings editor;
  editor.IsEditor = true;
  editor.RTFEMFDefault = true;
  editor.BackgroundStyle = 2;
  e->Attr.FindAttrOfName("rtfdefaultimgformat")->Value = QStringLiteral("wmf");
  LoadLayoutFromXML(*e, editor);
  EXPECT_EQ(editor.TabNavigation, 1);  // a view's attribute leaves an editor alone
  EXPECT_FALSE(editor.RTFEMFDefault);
  EXPECT_FALSE(editor.RTFBitmapDefault);
  EXPECT_EQ(editor.BackgroundStyle, 2);
  // The background picture file is replaced, never followed through a link.
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("elsewhere.bmp"));
  vlx::testing::WriteAll(target, "keep");
  QFile::link(target, dir.filePath(QStringLiteral("backimg.bmp")));
  TXMLTree files;
  files.BaseFilePath = dir.path() + QLatin1Char('/');
  TXMLTag* d = files.Items.AddTag("document");
  view.BackgroundStyle = 1;
  view.BackgroundPicture = std::make_shared<TZVBitmap>();
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::red);
  view.BackgroundPicture->SetImage(image);
  SaveLayoutToXML(*d, view, true);
  EXPECT_EQ(d->FindAttr("backimgsource")->Value, QStringLiteral("backimg.bmp"));
  EXPECT_EQ(vlx::testing::ReadAll(target), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("backimg.bmp"))).isSymLink());
}

TEST(XmlSettings, PageSetupAndPropertiesAreResetByALoad) {
  TXmlDocument doc;
  doc.Data.RootProperties()->DocParameters().PageWidth = 11;
  doc.Data.RootProperties()->DocProperties() << QStringLiteral("a") << QStringLiteral("b\r\nc");
  const QByteArray file = doc.Save();
  TXmlDocument back;
  back.Load(file);
  EXPECT_EQ(static_cast<double>(back.Data.RootProperties()->DocParameters().PageWidth), 11.0);
  EXPECT_EQ(back.Data.RootProperties()->DocProperties(), (QStringList{QStringLiteral("a"), QStringLiteral("b\r\nc")}));
  back.Load("<zvxml><document/></zvxml>");
  EXPECT_TRUE(back.Data.RootProperties()->DocProperties().isEmpty());
  EXPECT_NE(static_cast<double>(back.Data.RootProperties()->DocParameters().PageWidth), 11.0);
}
