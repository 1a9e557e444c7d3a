// The item elements and the component: defaults, common attributes, page breaks, tables with
// merged cells, bullets, boxes, opaque controls, picture file names, read limits and the errors a
// load ends with, the meta element and the root rules.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "document/formats/xml/xmlcomponent.h"
#include "document/formats/xml/xmlvalues.h"
#include "document/model/zvbox.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/readlimits.h"
#include "tests/document/formats/xml/xmlsupport.h"

using namespace vlx::formats::xml;
using namespace vlx::model;
using vlx::testing::TXmlDocument;

namespace {

QByteArray Png(QColor aColor, int aSize = 2) {
  QImage image(aSize, aSize, QImage::Format_RGB32);
  image.fill(aColor);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::unique_ptr<TZVGraphic> PngGraphic(QColor aColor) {
  auto g = std::make_unique<TZVPngImage>();
  g->LoadFromBytes(Png(aColor));
  return g;
}

class TListOf : public IZVImageList {
 public:
  explicit TListOf(int aCount) : FCount(aCount) {}
  int Tag() const override { return 3; }
  int Count() const override { return FCount; }
  int Width() const override { return 2; }
  int Height() const override { return 2; }
  QImage Image(int aIndex) const override {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(20 * aIndex, 0, 0));
    return image;
  }

 private:
  int FCount;
};

int Count(const QByteArray& aHaystack, const char* aNeedle) { return aHaystack.count(aNeedle); }

}  // namespace

TEST(XmlItems, DefaultsAndCommonAttributes) {
  TXmlDocument doc;
  doc.LoadBody(
      "<utext>a</utext><default textstyleno=\"3\" parastyleno=\"1\"/><utext>b</utext>"
      "<utext tagnumber=\"15\" textstyleno=\"x\">c</utext><utext tag=\"t\" tagnumber=\"0\">d</utext>"
      "<utext br=\"1\">e</utext><utext br=\"0\">f</utext><break/><utext br=\"0\">g</utext>");
  ASSERT_EQ(doc.Data.ItemCount(), 8);
  // The first "default" element serves the whole container; a later one only what follows it.
  EXPECT_EQ(doc.Data.GetItem(0)->StyleNo, 3);
  EXPECT_EQ(doc.Data.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(doc.Data.GetItem(2)->Tag, QStringLiteral("15"));
  EXPECT_EQ(doc.Data.GetItem(2)->StyleNo, 3);  // bad text keeps the default
  EXPECT_EQ(doc.Data.GetItem(3)->Tag, QString());
  EXPECT_FALSE(doc.Data.GetItem(4)->SameAsPrev());
  EXPECT_TRUE(doc.Data.GetItem(5)->SameAsPrev());
  EXPECT_FALSE(doc.Data.GetItem(7)->SameAsPrev());  // never continues a break
  TXmlDocument first;
  first.LoadBody("<utext br=\"0\">x</utext>");
  EXPECT_FALSE(first.Data.GetItem(0)->SameAsPrev());
  // A break without attributes after a "default" with width and colour.
  TXmlDocument breaks;
  breaks.LoadBody("<default breakwidth=\"3\" breakcolor=\"clRed\"/><break/>");
  auto* b = static_cast<TZVBreakItemInfo*>(breaks.Data.GetItem(0));
  EXPECT_EQ(b->LineWidth, 3);
  EXPECT_EQ(b->Color, clRed);
}

TEST(XmlItems, PageBreaksHintsAndControlCharactersRoundTrip) {
  TXmlDocument doc;
  doc.Data.AddNL(QStringLiteral("one"), 0, 0, QStringLiteral("tag\r\nwith\tbreaks"));
  doc.Data.AddNL(QStringLiteral("two"), 0, 0);
  doc.Data.GetItem(1)->SetPageBreakBefore(true);
  doc.Data.GetItem(1)->Hint = QStringLiteral("a\r\nhint");
  doc.Data.SetCheckpointInfo(0, QStringLiteral("cp\r\ntag"), QStringLiteral("name\x01"), false);
  const QByteArray file = doc.Save();
  EXPECT_TRUE(file.contains("tag=\"tag&#13;&#10;with&#9;breaks\""));
  EXPECT_TRUE(file.contains("<pagebreak />"));
  TXmlDocument back;
  back.Load(file);
  ASSERT_EQ(back.Data.ItemCount(), 2);
  EXPECT_EQ(back.Data.GetItem(0)->Tag, QStringLiteral("tag\r\nwith\tbreaks"));
  EXPECT_TRUE(back.Data.GetItem(1)->PageBreakBefore());
  EXPECT_EQ(back.Data.GetItem(1)->Hint, QStringLiteral("a\r\nhint"));
  TZVCPInfo* cp = back.Data.GetItemCheckpoint(0);
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->Tag, QStringLiteral("cp\r\ntag"));
  EXPECT_EQ(cp->Name, QStringLiteral("name\x01"));
  EXPECT_FALSE(cp->RaiseEvent);
  EXPECT_EQ(back.Save(), file);
  // "pagebreak" before a picture puts the break on it; as the last child it does nothing.
  TXmlDocument pictures;
  pictures.LoadBody("<utext>a</utext><pagebreak/><image class=\"TPngImage\" img=\"" + XmlBytesToHex(Png(Qt::red)) +
                    "\"/><pagebreak/>");
  ASSERT_EQ(pictures.Data.ItemCount(), 2);
  EXPECT_TRUE(pictures.Data.GetItem(1)->PageBreakBefore());
}

TEST(XmlItems, EmptyDocumentsAndSelections) {
  TXmlDocument empty;
  empty.Data.AddNL(QString(), 0, 0);
  EXPECT_EQ(Count(empty.Save(), "<utext"), 0);
  TXmlDocument styled;
  styled.Data.AddNL(QString(), 0, 1);
  EXPECT_EQ(Count(styled.Save(), "<utext"), 1);
  TXmlDocument cut;
  cut.Data.AddNL(QStringLiteral("abcdef"), 0, 0);
  cut.Data.AddNL(QStringLiteral("ghi"), 0, 0);
  cut.Xml.SelectionBounds = [](int& si, int& so, int& ei, int& eo) {
    si = 0, so = 3, ei = 1, eo = 2;
    return true;
  };
  vlx::rtl::TBytesStream out;
  cut.Xml.SaveSelectionToStream(out);
  EXPECT_TRUE(out.Bytes().contains("<utext>cdef</utext>"));
  EXPECT_TRUE(out.Bytes().contains("<utext>g</utext>"));
  EXPECT_FALSE(out.Bytes().contains("docparameters"));
  // A start offset at the end of its item begins at the next item.
  cut.Xml.SelectionBounds = [](int& si, int& so, int& ei, int& eo) {
    si = 0, so = 7, ei = 1, eo = 4;
    return true;
  };
  vlx::rtl::TBytesStream next;
  cut.Xml.SaveSelectionToStream(next);
  EXPECT_FALSE(next.Bytes().contains("abcdef"));
  EXPECT_TRUE(next.Bytes().contains("<utext>ghi</utext>"));
}

TEST(XmlItems, TablesWithMergedCells) {
  TXmlDocument doc;
  auto table = std::make_unique<TZVTableItemInfo>(2, 3, &doc.Data);
  table->MergeCells(0, 0, 2, 1, true);
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNL(QStringLiteral("wide"), 0, 0);
  table->FCellVPadding = 4;
  table->SetColBandSize(3);
  table->FOptions.Include(TZVTableOption::zvtoNoCellSelect);
  doc.Data.AddItem(QStringLiteral("grid"), std::move(table));
  const QByteArray file = doc.Save();
  EXPECT_TRUE(file.contains("cellvpadding=\"4\""));
  EXPECT_FALSE(file.contains("cellhpadding"));
  EXPECT_TRUE(file.contains("colbandsize=\"3\""));
  EXPECT_FALSE(file.contains("rowbandsize"));
  EXPECT_TRUE(file.contains("cellselect=\"0\""));
  EXPECT_TRUE(file.contains("<cell colspan=\"2\">\r\n<utext>wide</utext>\r\n</cell>\r\n<cell />"));
  TXmlDocument back;
  back.Load(file);
  auto* t = dynamic_cast<TZVTableItemInfo*>(back.Data.GetItem(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ItemText, QStringLiteral("grid"));
  EXPECT_EQ(t->Cells(0, 0)->ColSpan, 2);
  EXPECT_EQ(t->Cells(0, 1), nullptr);
  EXPECT_EQ(t->Cells(0, 0)->GetItemTextW(0), QStringLiteral("wide"));
  EXPECT_TRUE(t->FOptions.Contains(TZVTableOption::zvtoNoCellSelect));
  EXPECT_EQ(back.Save(), file);

  TXmlDocument odd;
  odd.Load(
      "<zvxml><style units=\"twips\"><font/><para/></style><document><table rows=\"2\" cols=\"1\" width=\"-50\">"
      "<other/><row><cell width=\"300\" rotation=\"45\" valign=\"center\"/></row></table>"
      "<table rows=\"1\" cols=\"1\" width=\"1500\"/><table rows=\"x\" cols=\"1\"/></document></zvxml>");
  ASSERT_EQ(odd.Data.ItemCount(), 2);  // no usable "rows": nothing
  auto* o = static_cast<TZVTableItemInfo*>(odd.Data.GetItem(0));
  EXPECT_EQ(o->FBestWidth, -50);
  EXPECT_EQ(o->Cells(1, 0)->BestWidth, 20);  // a "row" at index 1 describes row 1
  EXPECT_EQ(o->Cells(1, 0)->Rotation, TZVDocRotation::zvrot270);
  EXPECT_EQ(o->Cells(1, 0)->VAlign, TZVCellVAlign::zvcVDefault);
  EXPECT_EQ(static_cast<TZVTableItemInfo*>(odd.Data.GetItem(1))->FBestWidth, 100);
}

TEST(XmlItems, BulletsShareEntriesWithoutTouchingItems) {
  QTemporaryDir dir;
  TListOf ten(10), other(10);
  TXmlDocument doc;
  doc.Data.AddBullet(QStringLiteral("a"), 2, &ten, 0);
  doc.Data.AddBullet(QStringLiteral("b"), 2, &ten, 0);
  doc.Data.AddBullet(QStringLiteral("c"), 5, &ten, 0);
  doc.Data.AddBullet(QStringLiteral("d"), 7, &ten, 0);
  doc.Data.AddBullet(QStringLiteral("e"), 2, &other, 0);
  const QByteArray file = doc.Save();
  EXPECT_EQ(Count(file, "<img>"), 4);
  EXPECT_TRUE(file.contains("img=\"0\">a<") && file.contains("img=\"0\">b<") && file.contains("img=\"3\">e<"));
  // Saving leaves the bullets as they were.
  auto* first = static_cast<TZVBulletItemInfo*>(doc.Data.GetItem(0));
  EXPECT_EQ(first->ImageList, &ten);
  EXPECT_EQ(first->ImageIndex, 2);
  TXmlDocument back;
  back.Load(file);
  auto* b = static_cast<TZVBulletItemInfo*>(back.Data.GetItem(4));
  ASSERT_TRUE(b->ImageList);
  EXPECT_EQ(b->ImageIndex, 0);
  EXPECT_EQ(b->ImageList->Image(0).pixelColor(0, 0), QColor(40, 0, 0));
  EXPECT_EQ(back.Save(), file);
  // Files: the first free names.
  vlx::testing::WriteAll(dir.filePath(QStringLiteral("bullet1.bmp")), "x");
  vlx::testing::WriteAll(dir.filePath(QStringLiteral("bullet2.bmp")), "x");
  doc.Xml.SaveImgToFiles = true;
  doc.Xml.SaveToFile(dir.filePath(QStringLiteral("b.xml")));
  EXPECT_TRUE(
      vlx::testing::ReadAll(dir.filePath(QStringLiteral("b.xml"))).contains("<imgsource>bullet3.bmp</imgsource>"));
  // An index without an entry ends the load with a clear error.
  TXmlDocument bad;
  EXPECT_THROW(bad.Load("<zvxml><bullets><img>00</img></bullets><document><bullet img=\"5\"/></document></zvxml>"),
               EZediVeruXMLError);
  EXPECT_THROW(bad.LoadBody("<utext textstyleno=\"99\">x</utext>"), EZediVeruXMLError);
  EXPECT_THROW(bad.LoadBody("<bullet img=\"many\"/>"), vlx::rtl::EConvertError);
}

TEST(XmlItems, UnknownNamesAndCutBitmapsReloadFromOurOwnOutput) {
  // A text style name the sheet lacks leaves the style the item had, so what is saved loads again.
  TXmlDocument doc;
  doc.LoadBody(
      "<default textstyle=\"Nope\"/><utext>a</utext><tab textstyle=\"Heading\"/><tab textstyle=\"Nope\"/>"
      "<sidenote textstyle=\"Nope\"><document/></sidenote>");
  ASSERT_EQ(doc.Data.ItemCount(), 4);
  EXPECT_EQ(static_cast<TZVTabItemInfo*>(doc.Data.GetItem(1))->TextStyleNo, 1);
  EXPECT_EQ(static_cast<TZVTabItemInfo*>(doc.Data.GetItem(2))->TextStyleNo, 0);
  EXPECT_EQ(static_cast<TZVSidenoteItemInfo*>(doc.Data.GetItem(3))->TextStyleNo(), 0);
  const QByteArray file = doc.Save();
  TXmlDocument back;
  back.Load(file);
  EXPECT_EQ(back.Save(), file);
  // An uncompressed bitmap whose header claims more rows than the bytes hold is no picture; the
  // whole one still is.
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  QByteArray tall = bmp;
  tall[22] = '\x10';
  tall[23] = '\x10';  // 4112 rows
  for (const auto& [bytes, readable] : {std::pair{bmp, true}, std::pair{tall, false}}) {
    TXmlDocument bullets;
    bullets.Load("<zvxml><bullets><img>" + XmlBytesToHex(bytes) + "</img></bullets><document><bullet img=\"0\"/>"
                 "<hotspot img=\"" + XmlBytesToHex(bmp) + "\" hotimg=\"" + XmlBytesToHex(tall) +
                 "\"/></document></zvxml>");
    auto* b = static_cast<TZVBulletItemInfo*>(bullets.Data.GetItem(0));
    ASSERT_TRUE(b->ImageList);
    EXPECT_EQ(b->ImageList->Count(), readable ? 1 : 0);
    auto* h = static_cast<TZVHotspotItemInfo*>(bullets.Data.GetItem(1));
    ASSERT_TRUE(h->ImageList);
    EXPECT_EQ(h->ImageList->Count(), 1);
    EXPECT_EQ(h->HotImageIndex, 0);
  }
}

TEST(XmlItems, BoxesAndOpaqueControls) {
  TXmlDocument doc;
  doc.LoadBody(
      "<sidenote textstyleno=\"0\">side<document><utext>in</utext></document>"
      "<boxproperties heighttype=\"bottommargin\" borderstyle=\"NONE\" borderleftvisible=\"0\"/></sidenote>"
      "<sidenote textstyleno=\"0\"><document/><boxproperties heighttype=\"relbottommargin\"/></sidenote>"
      "<control data=\"0102\" class=\"TMystery\">c</control><control data=\"zz\"/>");
  ASSERT_EQ(doc.Data.ItemCount(), 3);
  auto* side = dynamic_cast<TZVSidenoteItemInfo*>(doc.Data.GetItem(0));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->ItemText, QStringLiteral("side"));
  EXPECT_EQ(side->BoxProperties.HeightType, TZVBoxHeightType::zvbhtRelBottomMargin);
  EXPECT_EQ(side->BoxProperties.Border.Style(), TZVBorderStyle::zvbNone);
  EXPECT_FALSE(side->BoxProperties.Border.VisibleBorders().Left());
  EXPECT_EQ(side->Document().GetItemTextW(0), QStringLiteral("in"));
  EXPECT_EQ(static_cast<TZVSidenoteItemInfo*>(doc.Data.GetItem(1))->BoxProperties.HeightType,
            TZVBoxHeightType::zvbhtAuto);
  auto* control = dynamic_cast<TZVControlItemInfo*>(doc.Data.GetItem(2));
  ASSERT_TRUE(control && control->Control());
  EXPECT_EQ(control->Control()->ClassName, QStringLiteral("TMystery"));
  EXPECT_EQ(control->Control()->ComponentBytes, QByteArray("\x01\x02"));
  const QByteArray file = doc.Save();
  EXPECT_TRUE(file.contains("borderstyle=\"none\""));
  EXPECT_TRUE(file.contains("class=\"TMystery\" data=\"0102\""));
  // Data before the class offers the callback an empty class name.
  TXmlDocument offered;
  QStringList names;
  offered.Xml.LoadCallbacks.OnLoadControl = [&](const QString& aClass, const QString&, TXMLTag&) {
    names << aClass;
    return std::unique_ptr<TZVControlData>();
  };
  offered.LoadBody("<control data=\"01\" class=\"TLate\"/>");
  EXPECT_EQ(names, QStringList{QString()});
}

TEST(XmlItems, PictureFileNamesStayInsideTheFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  const QString sub = dir.filePath(QStringLiteral("sub"));
  vlx::testing::WriteAll(dir.filePath(QStringLiteral("x.png")), Png(Qt::blue));
  vlx::testing::WriteAll(sub + QStringLiteral("/x.png"), Png(Qt::green));
  const QByteArray body =
      "<zvxml><document>"
      "<image imgsource=\"../x.png\"/><image imgsource=\"" +
      dir.filePath(QStringLiteral("x.png")).toUtf8() +
      "\"/><image imgsource=\"file:x.png\"/><image imgsource=\"sub\\x.png\"/>"
      "<image imgsource=\"x.png\">ok</image></document></zvxml>";
  vlx::testing::WriteAll(sub + QStringLiteral("/p.xml"), body);
  TXmlDocument doc;
  doc.Xml.LoadFromFile(sub + QStringLiteral("/p.xml"));
  ASSERT_EQ(doc.Data.ItemCount(), 1);
  EXPECT_EQ(doc.Data.GetItem(0)->ItemText, QStringLiteral("ok"));
  EXPECT_EQ(static_cast<TZVGraphicItemInfo*>(doc.Data.GetItem(0))->Image()->Image().pixelColor(0, 0),
            QColor(Qt::green));

  // Names from items lose separators and leading dots; files are created, never reused or followed.
  TXmlDocument out;
  out.Data.AddPicture(QStringLiteral("../../.evil"), PngGraphic(Qt::red), 0, TZVVAlign::zvvaBaseline);
  out.Data.AddPicture(QStringLiteral("/"), PngGraphic(Qt::red), 0, TZVVAlign::zvvaBaseline);
  const QString planted = dir.filePath(QStringLiteral("target.png"));
  vlx::testing::WriteAll(planted, "keep");
  QFile::link(planted, sub + QStringLiteral("/evil1.png"));
  out.Xml.SaveImgToFiles = true;
  out.Xml.SaveToFile(sub + QStringLiteral("/o.xml"));
  const QByteArray written = vlx::testing::ReadAll(sub + QStringLiteral("/o.xml"));
  EXPECT_TRUE(written.contains("imgsource=\"evil2.png\""));
  EXPECT_TRUE(written.contains("imgsource=\"Image1.png\""));
  EXPECT_EQ(vlx::testing::ReadAll(planted), QByteArray("keep"));
}

TEST(XmlItems, ReadLimits) {
  const vlx::rtl::TReadLimits saved = vlx::rtl::ReadLimits();
  vlx::rtl::TReadLimits limits = saved;
  limits.MaxGridRows = 10;
  limits.MaxDocumentNesting = 3;
  vlx::rtl::SetReadLimits(limits);
  TXmlDocument doc;
  EXPECT_ANY_THROW(doc.LoadBody("<utext>before</utext><table rows=\"11\" cols=\"1\"/>"));
  EXPECT_EQ(doc.Data.ItemCount(), 1);  // what was read stays
  QByteArray nested = "<utext>x</utext>";
  for (int i = 0; i < 5; ++i) nested = "<table rows=\"1\" cols=\"1\"><row><cell>" + nested + "</cell></row></table>";
  EXPECT_ANY_THROW(doc.LoadBody(nested));
  QByteArray fine = "<utext>x</utext>";
  for (int i = 0; i < 3; ++i) fine = "<table rows=\"1\" cols=\"1\"><row><cell>" + fine + "</cell></row></table>";
  EXPECT_NO_THROW(doc.LoadBody(fine));
  EXPECT_THROW(doc.LoadBody("<table rows=\"1\" cols=\"1\"><row/><row><cell/></row></table>"), EZediVeruXMLError);
  vlx::rtl::SetReadLimits(saved);
}

TEST(XmlComponent, RootMetaAndAppend) {
  TXmlDocument doc;
  doc.Data.AddNL(QStringLiteral("kept"), 0, 0);
  EXPECT_THROW(doc.Load("<other><document><utext>x</utext></document></other>"), EZediVeruXMLError);
  EXPECT_EQ(doc.Data.ItemCount(), 1);
  EXPECT_THROW(doc.Load("<!DOCTYPE x><zvxml><document/></zvxml>"), EZediVeruXMLError);
  doc.Xml.AppendFromStream(*std::make_unique<vlx::rtl::TBytesStream>(
      QByteArray("<ZVXML><meta app=\"1\"><x>y</x></meta><document><utext>added</utext></document></ZVXML>")));
  ASSERT_EQ(doc.Data.ItemCount(), 2);
  EXPECT_EQ(doc.Data.GetItemTextW(1), QStringLiteral("added"));
  EXPECT_EQ(doc.Xml.Meta().FindAttr("app")->Value, QStringLiteral("1"));
  const QByteArray file = doc.Save();
  EXPECT_TRUE(file.contains("<zvxml>\r\n<meta app=\"1\">"));
  EXPECT_TRUE(file.contains("<x>y</x>"));
  EXPECT_EQ(doc.Xml.Meta().Items.Count(), 1);  // the component keeps its meta element
  TXmlDocument plain;
  plain.Data.AddNL(QStringLiteral("t"), 0, 0);
  const QByteArray only = plain.Save();
  EXPECT_FALSE(only.contains("<meta"));
  EXPECT_FALSE(only.contains("<bullets"));
  EXPECT_FALSE(only.contains("<print"));
  EXPECT_FALSE(only.contains("<subdocuments"));
}
TEST(XmlItems, NotesWithStyleTemplatesReloadFromOurOwnOutput) {
  // The template's text style a note's text takes at saving is in the saved sheet.
  for (const char* note : {"<footnote>fn<document><utext>in a footnote</utext></document></footnote>",
                           "<sidenote><document><utext>in a sidenote</utext></document></sidenote>"}) {
    TXmlDocument doc;
    doc.Data.RootProperties()->UseStyleTemplates = true;
    doc.LoadBody(note, "<style><styletemplate name=\"Normal\" kind=\"para\"/><para name=\"Centered\"/></style>");
    QByteArray file = doc.Save();
    // The first round may normalise the sheet; from then on the file stays as it is.
    for (int round = 0; round < 2; ++round) {
      TXmlDocument back;
      back.Data.RootProperties()->UseStyleTemplates = true;
      ASSERT_NO_THROW(back.Load(file)) << note;
      const QByteArray again = back.Save();
      if (round == 1) EXPECT_EQ(again, file) << note;
      file = again;
    }
  }
}
