// List styles: the streamed form of levels and list styles, the marker font text, picture levels
// and the CSS rules of markers written as text.
#include "document/formats/html/listcss.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/ini/stylesini.h"
#include "document/model/zvliststyles.h"

#include <gtest/gtest.h>

#include <QImage>

#include "document/model/zvgraphics.h"
#include "document/model/zvinfo.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/componentstream.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using namespace vlx::componentstream;
using vlx::ini::TMemIniFile;

// Makes an opaque red picture of the given size. Tests change only the size to get pictures that
// differ.
std::unique_ptr<TZVGraphic> RedPng(int w, int h) {
  auto png = std::make_unique<TZVPngImage>();
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgb(255, 0, 0));
  EXPECT_TRUE(png->SetImage(image));
  return png;
}

// A list style with a level of every kind of content: a numbered level with its own font and
// options, a Unicode bullet, a picture level and a level with defaults only.
void FillSample(TZVListInfo& x) {
  x.SetStyleName(QStringLiteral("Sample \"list\""));
  x.SetListID(123456);
  x.OneLevelPreview = true;
  TZVListLevel& l0 = x.AddLevel();
  l0.ListType = TZVListType::zvlstUpperRoman;
  l0.FormatString = QStringLiteral("%0:s.");
  l0.StartFrom = 5;
  l0.LeftIndent = 24;
  l0.FirstIndent = -12;
  l0.MarkerIndent = 3;
  l0.MarkerAlignment = TZVMarkerAlignment::zvmaRight;
  l0.Options = zvloLegalStyleNumbering;
  l0.Font().Name = QStringLiteral("Wingdings");
  l0.Font().Size = 10;
  // Style is a set of bits. The texts expected further down show them: 1 is B, 2 is I, 4 is U and
  // 8 is S, so this is bold and struck out.
  l0.Font().Style = 1 | 8;
  // Red sits in the lowest byte, so this value is clRed, the name the INI text uses.
  l0.Font().Color = 0x000000FF;
  l0.Font().Charset = 2;
  TZVListLevel& l1 = x.AddLevel();
  l1.ListType = TZVListType::zvlstUnicodeBullet;
  l1.FormatStringW = QString(QChar(0x2605)) + QString(300, QChar(u'x'));  // long: a four-byte length
  l1.FormatString = QString();
  TZVListLevel& l2 = x.AddLevel();
  l2.ListType = TZVListType::zvlstPicture;
  // The level takes its own copy: the picture made here is gone at the end of the statement, while
  // the tests read the level's picture later.
  l2.SetPicture(RedPng(3, 2).get());
  x.AddLevel();
}

// A failed ASSERT leaves only this helper, and the calling test runs on. Differences are reported
// field by field, with the level number from the trace, before the overall comparison that would
// only say "not equal".
void ExpectSameLevels(const TZVListInfo& a, const TZVListInfo& b) {
  ASSERT_EQ(a.LevelCount(), b.LevelCount());
  for (int j = 0; j < a.LevelCount(); ++j) {
    SCOPED_TRACE(j);
    const TZVListLevel& x = a.Level(j);
    const TZVListLevel& y = b.Level(j);
    EXPECT_EQ(x.ListType, y.ListType);
    EXPECT_EQ(x.StartFrom, y.StartFrom);
    EXPECT_EQ(x.FormatString, y.FormatString);
    EXPECT_EQ(x.FormatStringW, y.FormatStringW);
    EXPECT_EQ(x.HasFontObject(), y.HasFontObject());
    EXPECT_EQ(x.HasPicture(), y.HasPicture());
    EXPECT_TRUE(x.IsSimpleEqual(y));
  }
}

TEST(ListStreams, ListStyleRoundTripThroughTheComponentStream) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  FillSample(lists.Add());
  const QByteArray bytes = ComponentToBytes(lists.ListAt(0));
  // The marker pattern goes out only as hexadecimal code properties.
  EXPECT_TRUE(bytes.contains("FormatStringCodeW"));
  EXPECT_TRUE(bytes.contains("FormatStringWCode"));
  // Looks for the name with its length byte 12 in front and the type byte of a short string
  // behind, so the longer FormatString names cannot match. The literal is split because the F
  // would otherwise be read as part of the hexadecimal escape.
  EXPECT_FALSE(
      bytes.contains("\x0c"
                     "FormatString\x06"));
  EXPECT_TRUE(bytes.contains("LstID"));
  EXPECT_TRUE(bytes.contains("Font.Name"));
  EXPECT_FALSE(bytes.contains("Height"));

  TZVStyle other;
  other.ListStyles().Clear();
  TZVListInfo& y = other.ListStyles().Add();
  BytesToComponent(bytes, y);
  EXPECT_EQ(y.StyleName(), lists.ListAt(0).StyleName());
  EXPECT_EQ(y.StoredListID(), 123456);
  EXPECT_TRUE(y.OneLevelPreview);
  ExpectSameLevels(lists.ListAt(0), y);
  EXPECT_TRUE(y.IsSimpleEqual(lists.ListAt(0), false, false));
  EXPECT_EQ(y.Level(0).Font().Name, QStringLiteral("Wingdings"));
  EXPECT_EQ(y.Level(0).Font().Style, 1 | 8);
  EXPECT_EQ(y.Level(2).Picture()->Width(), 3);
  // Reading must not give a font to a level that had none, or a later save would differ.
  EXPECT_FALSE(y.Level(3).HasFontObject());
}

TEST(ListStreams, DefaultsWriteNothingButTheIdentifier) {
  TZVStyle sheet;
  TZVListInfo& x = sheet.ListStyles().Add();
  x.AddLevel();
  // Asking for the font creates the object, so this level has one while the level before it has
  // not. Both must stream alike.
  x.AddLevel().Font();  // a default font object has nothing to stream
  const QByteArray bytes = ComponentToBytes(x);
  EXPECT_FALSE(bytes.contains("FormatString"));
  EXPECT_FALSE(bytes.contains("FirstIndent"));
  EXPECT_FALSE(bytes.contains("Options"));
  EXPECT_FALSE(bytes.contains("Font.Name"));
  EXPECT_FALSE(bytes.contains("Font.Size"));
  // A list style never read its identifier before: one is made and written.
  EXPECT_NE(x.StoredListID(), 0);
  TZVListInfo& y = sheet.ListStyles().Add();
  BytesToComponent(bytes, y);
  EXPECT_EQ(y.StoredListID(), x.StoredListID());
  ASSERT_EQ(y.LevelCount(), 2);
  // The stream holds no pattern, so this middle dot is the level's own default.
  EXPECT_EQ(y.Level(0).FormatString, QString(QChar(0x00B7)));
  // A font object with nothing but defaults does not make a level different from one read from a
  // stream without font data.
  EXPECT_TRUE(y.Level(1).IsSimpleEqual(x.Level(1)));
}

TEST(ListStreams, SheetCollectionKeepsLevels) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  FillSample(lists.Add());
  lists.Add().AddLevel().ListType = TZVListType::zvlstDecimal;
  vlx::rtl::TBytesStream out;
  TWriter w(out);
  w.WriteCollection(lists);

  TZVStyle other;
  vlx::rtl::TBytesStream in(out.Bytes());
  TReader r(in);
  // The target sheet is not emptied first, so the count of two must result from the read itself.
  ReadStyleCollection(r, other.ListStyles());
  ASSERT_EQ(other.ListStyles().Count(), 2);
  ExpectSameLevels(lists.ListAt(0), other.ListStyles().ListAt(0));
  ExpectSameLevels(lists.ListAt(1), other.ListStyles().ListAt(1));
}

TEST(ListStreams, ReadOnlyByteCodeOfThePattern) {
  // A stored level that holds its pattern as bytes of the system code page ("FormatStringCode").
  class TOldLevel : public TStreamable {
   public:
    // Writes under the class name of the real level, so that the level accepts the bytes. The
    // object is static because a reference to it is returned.
    const TClassInfo& StreamClass() const override {
      static TClassInfo info(QStringLiteral("TZVListLevel"));
      return info;
    }
    void DefineProperties(TFiler& aFiler) override {
      // Defines only the writing side, as this class is never read. The text is hexadecimal, two
      // digits per byte: 2A is the star and 2E the full stop, which gives "*.".
      aFiler.DefineProperty(
          QStringLiteral("FormatStringCode"), {}, [](TWriter& w) { w.WriteString("2A2E"); }, true);
    }
  };
  TZVListLevel level;
  BytesToComponent(ComponentToBytes(TOldLevel()), level);
  EXPECT_EQ(level.FormatString, QStringLiteral("*."));
}

struct TFakeImageList : IZVImageList {
  explicit TFakeImageList(int aTag) : FTag(aTag) {}
  int Tag() const override { return FTag; }
  int Count() const override { return 4; }
  int FTag;
};

// Stands for the document that knows the image lists. An unknown tag gives null, which the reader
// must cope with.
struct TFakeDocument : IZVImageListSource {
  IZVImageList* ImageListOfTag(int aTag) override {
    for (TFakeImageList* l : Lists)
      if (l->Tag() == aTag) return l;
    return nullptr;
  }
  std::vector<TFakeImageList*> Lists;
};

TEST(ListStreams, ImageListsGoByTagThroughTheAttachedDocument) {
  TFakeImageList first(7), second(9);
  TFakeDocument doc;
  doc.Lists = {&first, &second};
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  TZVListInfo& x = lists.Add();
  TZVListLevel& l0 = x.AddLevel();
  l0.ListType = TZVListType::zvlstImageListCounter;
  // The level only points to the list and does not own it; here the list is a local object of the
  // test.
  l0.ImageList = &second;
  l0.ImageIndex = 2;
  TZVListLevel copy(l0);
  EXPECT_TRUE(copy.IsSimpleEqual(l0));
  // Which image list a level uses is part of the comparison, so another list with the same index
  // makes the levels unequal.
  copy.ImageList = &first;
  EXPECT_FALSE(copy.IsSimpleEqual(l0));

  EXPECT_FALSE(ComponentToBytes(x).contains("ILTag"));  // no document: no reference
  // A pointer cannot be stored, so the level writes the list's tag, and this needs a document that
  // can find the list again. On reading, the other sheet looks tag 9 up through its own document.
  lists.FZVData = &doc;
  const QByteArray bytes = ComponentToBytes(x);
  EXPECT_TRUE(bytes.contains("ILTag"));

  TZVStyle other;
  other.ListStyles().Clear();
  TZVListInfo& y = other.ListStyles().Add();
  other.ListStyles().FZVData = &doc;
  BytesToComponent(bytes, y);
  EXPECT_EQ(y.Level(0).ImageList, &second);
  EXPECT_EQ(y.Level(0).ImageIndex, 2);
  doc.Lists = {&first};  // a tag the document does not know, or no document: no image list
  BytesToComponent(bytes, y);
  EXPECT_EQ(y.Level(0).ImageList, nullptr);
  other.ListStyles().FZVData = nullptr;
  BytesToComponent(bytes, y);
  EXPECT_EQ(y.Level(0).ImageList, nullptr);

  lists.Add().Assign(x);
  // Must clear the reference in each list style, including the copy made by Assign; a pointer left
  // behind would outlive the image list.
  lists.RemoveImageList(&second);
  EXPECT_EQ(lists.ListAt(0).Level(0).ImageList, nullptr);
  EXPECT_EQ(lists.ListAt(1).Level(0).ImageList, nullptr);
}

TEST(ListStreams, MarkerFontText) {
  TZVMarkerFont f;
  // The second field is the height in pixels at 96 per inch, negative, from a size in points: 8 *
  // 96 / 72 = 10.67, rounded to 11. Size 12 gives exactly 16.
  EXPECT_EQ(MarkerFontToText(f), QStringLiteral("Arial,-11,,0,clWindowText,1"));
  f.Name = QStringLiteral("Symbol");
  f.Size = 12;
  f.Style = 1 | 2;
  f.Color = 0x00123456;
  f.Charset = 2;
  const QString text = MarkerFontToText(f);
  // A colour without a name is written as `$` and eight hexadecimal digits, while named ones such
  // as clWindowText keep their name.
  EXPECT_EQ(text, QStringLiteral("Symbol,-16,BI,0,$00123456,2"));
  TZVMarkerFont g;
  TextToMarkerFont(text, g);
  EXPECT_TRUE(g.IsEqual(f));

  struct Case {
    QString Text;
    QString Name;
    int Size;
    bool Raises;
  };
  // Fields are applied from left to right and an error does not undo the earlier ones. In the last
  // row the name and 13 * 72 / 96 = 9.75, rounded to size 10, are in place before the colour
  // raises.
  const Case cases[] = {
      {"Courier", "Courier", 8, false},         // fewer fields: the rest stays
      {"Courier,-13,U", "Courier", 10, false},  // height in pixels at 96 per inch
      {"Courier,x,B", "Courier", 8, true},      // the name before the bad height stays applied
      {"Courier,-13,,0,clNoSuchColour", "Courier", 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    TZVMarkerFont h;
    if (c.Raises) EXPECT_THROW(TextToMarkerFont(c.Text, h), vlx::rtl::EConvertError);
    else TextToMarkerFont(c.Text, h);
    EXPECT_EQ(h.Name, c.Name);
    EXPECT_EQ(h.Size, c.Size);
  }
}

TEST(ListStreams, IniFontAndPicture) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  FillSample(lists.Add());
  TMemIniFile ini;
  SaveToINI(lists, ini, QStringLiteral("S"));
  // The keys carry the list index and then the level index. Size 10 becomes 13 pixels, and bold
  // with strikeout becomes BS.
  EXPECT_EQ(ini.ReadString("S", "List0LvlFont0", ""), QStringLiteral("Wingdings,-13,BS,0,clRed,2"));
  EXPECT_EQ(ini.ReadString("S", "List0LvlGraphicClass2", ""), QStringLiteral("TPngImage"));
  EXPECT_TRUE(ini.ValueExists("S", "List0LvlPicture2_0"));
  // The last level has no font object, so no key is written, and its absence is how the loader can
  // tell.
  EXPECT_FALSE(ini.ValueExists("S", "List0LvlFont3"));

  TZVStyle other;
  LoadFromINI(other.ListStyles(), ini, QStringLiteral("S"));
  ASSERT_EQ(other.ListStyles().Count(), 1);
  const TZVListInfo& y = other.ListStyles().ListAt(0);
  EXPECT_TRUE(y.Level(0).HasFontObject());
  EXPECT_TRUE(y.Level(0).Font().IsEqual(lists.ListAt(0).Level(0).Font()));
  ASSERT_TRUE(y.Level(2).HasPicture());
  // A picture loaded from the INI form is marked transparent, and the level must still compare
  // equal to the one saved.
  EXPECT_TRUE(y.Level(2).Picture()->Transparent());
  EXPECT_TRUE(y.Level(2).IsSimpleEqual(lists.ListAt(0).Level(2)));

  // An unknown class or undecodable data leaves the level without picture; the rest loads.
  for (const char* cls : {"TNoSuchGraphic", "TPngImage"}) {
    ini.WriteString("S", "List0LvlGraphicClass2", cls);
    ini.WriteString("S", "List0LvlPicture2_0", "00FF");
    // The picture data is spread over numbered keys. The second part is emptied so that nothing of
    // the saved picture can follow the two bad bytes.
    ini.WriteString("S", "List0LvlPicture2_1", "");
    LoadFromINI(other.ListStyles(), ini, QStringLiteral("S"));
    // The first round fails on the class name, the second on the data, since the bytes 00 FF are
    // no PNG. The level itself stays, so there are still four.
    EXPECT_FALSE(other.ListStyles().ListAt(0).Level(2).HasPicture()) << cls;
    EXPECT_EQ(other.ListStyles().ListAt(0).LevelCount(), 4);
  }
}

TEST(ListStreams, PictureLevelsCompareByTheirGraphics) {
  TZVListLevel a, b;
  a.ListType = b.ListType = TZVListType::zvlstPicture;
  a.SetPicture(RedPng(3, 2).get());
  EXPECT_FALSE(a.IsSimpleEqual(b));  // one picture missing
  // Only the height differs, 3 instead of 2, which is enough to make the levels unequal.
  b.SetPicture(RedPng(3, 3).get());
  EXPECT_FALSE(a.IsSimpleEqual(b));
  EXPECT_EQ(a.SimilarityValue(b), 5000 + 11 * 100);
  b.SetPicture(RedPng(3, 2).get());
  EXPECT_TRUE(a.IsSimpleEqual(b));
  TZVPngImage empty;
  b.SetPicture(&empty);  // an empty picture frees the level's
  EXPECT_FALSE(b.HasPicture());
  TZVListLevel c(a);
  EXPECT_TRUE(c.IsSimpleEqual(a));
  // A copied level has a picture object of its own with the same content, so changing or freeing
  // one level's picture does not touch the other.
  EXPECT_NE(c.Picture(), a.Picture());
}

TEST(ListStreams, CssRulesOfMarkersAsText) {
  TZVStyle sheet;
  TZVListInfos& lists = sheet.ListStyles();
  lists.Clear();
  TZVListInfo& x = lists.Add();
  TZVListLevel& l0 = x.AddLevel();  // bullet, default font, text starts 10 px after the marker
  TZVListLevel& l1 = x.AddLevel();
  l1.ListType = TZVListType::zvlstPicture;  // no font: skipped
  TZVListLevel& l2 = x.AddLevel();
  l2.ListType = TZVListType::zvlstDecimal;
  l2.MarkerIndent = 10;  // text at the marker: no inline block
  l2.Font().Name = QStringLiteral("Wingdings");
  l2.Font().Style = 4 | 8;
  (void)l0;
  // The options are a bit set in which each enum value gives the position of its bit, hence the
  // shifts.
  const int options = (1 << static_cast<int>(TZVSaveCSSOption::zvcssMarkersAsText)) |
                      (1 << static_cast<int>(TZVSaveCSSOption::zvcssUTF8));
  vlx::rtl::TBytesStream out;
  SaveCSSToStream(lists, out, "/* Bullets */", options);
  const QList<QByteArray> lines = out.Bytes().split('\n');
  // Title, two rules and the empty piece after the last line break. The split is at the line feed,
  // so each full line keeps its carriage return.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QByteArray("/* Bullets */\r"));
  // The default marker font gives 8pt Arial with fallbacks. The 10 px between marker and text
  // become the minimum width of an inline block, which keeps the text in its place.
  EXPECT_EQ(lines[1], QByteArray("span.bullet0 {font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; "
                                 "color: #000000; display: inline-block; text-indent: 0px; min-width: 10px;}\r"));
  // Rules are numbered as they are written, not by level: the picture level is skipped, so level 2
  // becomes bullet1. Wingdings is replaced by fonts with Unicode symbols, and the style bits 4 and
  // 8 become underline and line-through.
  EXPECT_EQ(lines[2], QByteArray("span.bullet1 {font-size: 8pt; font-family: Symbola, 'Arial Unicode MS', "
                                 "'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif; text-decoration: "
                                 "underline line-through; color: #000000;}\r"));
}

}  // namespace
}  // namespace vlx::model
