// Plain text: breaking text into items, loading UTF-16 and 8-bit text, writing a document as text,
// and the whole-document text.
#include <gtest/gtest.h>

#include "document/formats/text/textformat.h"
#include "document/model/zvitems.h"
#include "document/model/zvnote.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

struct TDoc {
  TZVStyle Style;
  TZVRootData Data{&Style};
};

// Each item as its text, "<tab>" for a tab, prefixed "|" when it starts a paragraph and "/" when it
// starts a line of the paragraph.
QStringList Shape(TCustomZVData& aData) {
  QStringList shape;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    const QString mark = !item->SameAsPrev() ? (item->BR() ? QStringLiteral("/") : QStringLiteral("|")) : QString();
    shape << mark + (item->StyleNo == zvsTab ? QStringLiteral("<tab>") : item->ItemText);
  }
  return shape;
}

QByteArray Wide(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

}  // namespace

TEST(PlainText, BreaksTextIntoParagraphsAndLines) {
  struct TCase {
    QString Text;
    bool Single;
    QStringList Shape;
  };
  const TCase cases[] = {
      {QStringLiteral("a\r\nb\r\n"), false, {"|a", "|b", "|"}},
      {QStringLiteral("a\r\nb\r\n"), true, {"|a", "/b", "/"}},
      {QStringLiteral("a\n\rb"), false, {"|a", "|b"}},
      {QStringLiteral("a\r\rb"), false, {"|a", "|", "|b"}},
      {QStringLiteral("a\vb\u2029c"), false, {"|a", "/b", "|c"}},
      {QStringLiteral("a\tb"), false, {"|a", "<tab>", "b"}},
      {QStringLiteral("x") + QChar(0) + QStringLiteral("y"), false, {"|x?y"}},
  };
  for (const TCase& c : cases) {
    TDoc doc;
    AddTextNLW(doc.Data, c.Text, 0, 0, 0, c.Single, {});
    EXPECT_EQ(Shape(doc.Data), c.Shape) << c.Text.toStdString();
  }
  TDoc spaces;
  spaces.Style.SpacesInTab = 4;
  AddTextNLW(spaces.Data, QStringLiteral("a\tb"), 0, 0, 0, false, {});
  EXPECT_EQ(Shape(spaces.Data), QStringList{QStringLiteral("|a    b")});
  TDoc page;
  AddTextNLW(page.Data, QStringLiteral("a\fb"), 0, 0, 0, false, {});
  ASSERT_EQ(page.Data.ItemCount(), 2);
  EXPECT_TRUE(page.Data.GetItem(1)->PageBreakBefore());
  TDoc none;
  AddTextNLW(none.Data, QString(), 0, -1, 0, false, {});
  EXPECT_EQ(none.Data.ItemCount(), 0);
}

TEST(PlainText, LoadsUtf16WithEitherByteOrderAndRefusesOddSizes) {
  TDoc little;
  vlx::rtl::TBytesStream le(QByteArray("\xFF\xFE\x78\x00\x0D\x00\x0A\x00\x79\x00", 10));
  ASSERT_TRUE(LoadTextFromStreamW(little.Data, le, 0, 0, false));
  EXPECT_EQ(Shape(little.Data), (QStringList{QStringLiteral("|x"), QStringLiteral("|y")}));
  TDoc big;
  vlx::rtl::TBytesStream be(QByteArray("\xFE\xFF\x00\x78\x00\x79", 6));
  ASSERT_TRUE(LoadTextFromStreamW(big.Data, be, 0, 0, false));
  EXPECT_EQ(Shape(big.Data), QStringList{QStringLiteral("|xy")});
  TDoc odd;
  vlx::rtl::TBytesStream bad(QByteArray("\x78\x00\x79", 3));
  EXPECT_FALSE(LoadTextFromStreamW(odd.Data, bad, 0, 0, false));
  TDoc ansi;
  vlx::rtl::TBytesStream bytes(QByteArray("caf\xE9\x00!", 6));
  LoadTextFromStream(ansi.Data, bytes, 0, 0, false, 1252);
  EXPECT_EQ(Shape(ansi.Data), QStringList{QString::fromUtf8("|caf\u00E9?!")});
}

TEST(PlainText, WritesParagraphsEndnotesAndTheDocumentText) {
  TDoc doc;
  doc.Data.AddNLW(QStringLiteral("x"), 0, 0, {}, false);
  doc.Data.AddNLW(QStringLiteral("y"), 0, 0, {}, false);
  vlx::rtl::TBytesStream out;
  ASSERT_TRUE(SaveTextToStreamW(doc.Data, {}, out, 1, false, false, false, true, true));
  EXPECT_EQ(out.Bytes(), QByteArray("\xFF\xFE", 2) + Wide(QStringLiteral("x\r\ny")));

  // An endnote's document follows the text after a line of LineWidth / 3 hyphens.
  auto note = std::make_unique<TZVEndnoteItemInfo>(&doc.Data, 0, 1, false);
  note->Document().AddNLW(QStringLiteral("note"), 0, 0, {}, false);
  doc.Data.AddItem(QString(), std::move(note));
  for (const int width : {9, 1}) {
    vlx::rtl::TBytesStream text;
    ASSERT_TRUE(SaveTextToStreamW(doc.Data, {}, text, width, false, false, false, false, true));
    EXPECT_TRUE(
        text.Bytes().endsWith(Wide(width == 9 ? QStringLiteral("\r\n---\r\nnote") : QStringLiteral("\r\n\r\nnote"))))
        << width;
  }
  vlx::rtl::TBytesStream ansi;
  ASSERT_TRUE(SaveTextToStreamA(doc.Data, {}, ansi, 1, false, true, 1252, true));
  EXPECT_EQ(ansi.Bytes(), "x\r\ny\r\n");

  TDoc pic;
  pic.Data.AddNLW(QStringLiteral("a"), 0, 0, {}, false);
  pic.Data.AddPicture(QStringLiteral("p"), nullptr, 0, TZVVAlign::zvvaBaseline);
  EXPECT_EQ(GetDocumentText(pic.Data, false), QStringLiteral("a\r\n"));
  TDoc empty;
  EXPECT_EQ(GetDocumentText(empty.Data, false), QString());
}
