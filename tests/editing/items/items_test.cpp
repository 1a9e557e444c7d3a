// The program's own items without a project: the item tag's two parts, registration and the stored
// number, the stored form of the table-of-contents number, the field texts in RTF and OOXML,
// markers writing nothing, the conditional's sizes, and the graphic handler's class names.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "data/session/data_session.h"
#include "document/formats/docx/docxitemwriters.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/rtf/rtfitemwriters.h"
#include "document/formats/text/textitemwriters.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvmeasurer.h"
#include "document/model/zvstyle.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"

using namespace vlx::editing;
using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Registers in its constructor what the tests below rely on: the item classes that loading creates
// by number, their writers, and the handler that knows the graphic classes.
struct TRegistered {
  TRegistered() {
    RegisterVlxItemClasses();
    RegisterVlxItemWriters();
    InstallVlxGraphicHandler();
  }
};
// A global object, so the registration is done before the first test starts.
const TRegistered Registered;

// A temporary editor with helpers to fill, store and load its document. Control is made from
// Editor and must stay declared after it.
struct TTempEditor {
  TVlxEditor Editor{vlx::data::RunDataSession()};
  TCustomZediVeruEdit* Control = Editor.CreateTemporaryEditor();
  ~TTempEditor() { Editor.DestroyTemporaryEditor(Control); }
  TCustomZVData& Data() { return Control->RVData(); }
  // Hands the item to the document and gives back a plain pointer of the item's own type, so a
  // test can go on setting its fields. The document owns the item; the pointer must not be deleted
  // or used once the document is gone.
  template <class T>
  T* Add(std::unique_ptr<T> anItem, const QString& aName = QString()) {
    T* raw = anItem.get();
    Data().AddItem(aName, std::move(anItem));
    return raw;
  }
  QByteArray Stored() {
    vlx::rtl::TBytesStream out;
    Editor.GetContentAsStream(Control, &out);
    return out.Bytes();
  }
  // Must return void, because ASSERT_TRUE leaves the function with a plain return. It leaves just
  // this function: the caller carries on after a failed load.
  void Load(const QByteArray& aBytes) {
    vlx::rtl::TBytesStream in(aBytes);
    ASSERT_TRUE(Editor.SetContent(Control, &in));
  }
};

// The writer is found by the item's StyleNo, so this runs the code registered for that number.
QByteArray Rtf(const TCustomZVItemInfo& anItem, TCustomZVData& aData) {
  vlx::rtl::TBytesStream out;
  TZVRTFItemContext c{out, aData};
  SaveItemToRTF(anItem.StyleNo, anItem, c);
  return out.Bytes();
}

// Joins the three stages of writing, with "|" between them: what goes before the run, inside it
// and after it. An item that writes nothing therefore gives "||".
QByteArray Ooxml(const TCustomZVItemInfo& anItem, TCustomZVData& aData) {
  vlx::rtl::TBytesStream out;
  TZVDocXItemContext c{out, aData};
  SaveItemToOOXMLBeforeRun(anItem.StyleNo, anItem, c);
  out.WriteBytes("|");
  SaveItemToOOXML(anItem.StyleNo, anItem, c);
  out.WriteBytes("|");
  SaveItemToOOXMLAfterRun(anItem.StyleNo, anItem, c);
  return out.Bytes();
}

QByteArray Html(const TCustomZVItemInfo& anItem, TCustomZVData& aData) {
  vlx::rtl::TBytesStream out;
  TZVHTMLItemContext c{out, aData};
  SaveItemToHTML(anItem.StyleNo, anItem, c);
  return out.Bytes();
}

}  // namespace

TEST(VlxItemTag, IdAndTarget) {
  const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
  // A tag is an id, optionally followed by a target between "#/" and "\#". Without these marks the
  // whole tag is the id, and with nothing between them the target is empty.
  const struct {
    QString Tag, Id, Target;
  } cases[] = {
      {id, id, QString()},
      {id + QStringLiteral("#/topiclink,X,,\\#"), id, QStringLiteral("topiclink,X,,")},
      // The pattern is greedy: the target runs to the last "\#".
      {id + QStringLiteral("#/a\\#b\\#"), id, QStringLiteral("a\\#b")},
      {QStringLiteral("#/\\#"), QString(), QString()},
      {QString(), QString(), QString()},
  };
  // One item serves all the cases, so both parts have to be worked out from Tag at the time of the
  // call. Reading them needs no document, hence the null.
  TVlxZVItemLibVariable item(nullptr);
  for (const auto& c : cases) {
    item.Tag = c.Tag;
    EXPECT_EQ(item.GetTagAsString(), c.Id) << c.Tag.toStdString();
    EXPECT_EQ(item.GetTargetAsString(), c.Target) << c.Tag.toStdString();
  }
}

TEST(VlxItemTag, AVariableIsALinkOnlyWithATarget) {
  TZVStyle style;
  TVlxZVItemLibVariable item(nullptr);
  // The marks are there but hold nothing, and that is not enough to make the variable a link.
  item.Tag = QStringLiteral("ID#/\\#");
  EXPECT_FALSE(item.GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, style));
  item.Tag = QStringLiteral("ID#/urltopic,https://x.org,,\\#");
  EXPECT_TRUE(item.GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, style));
  EXPECT_TRUE(item.GetBoolValue(TZVItemBoolProperty::zvbpClickSelect));
}

TEST(VlxItemRegistry, ClassesByNumberAndTheSecondMovieNumber) {
  const struct {
    std::int32_t No;
    const char* Class;
  } cases[] = {{-210, "TVlxZVItemLibVariable"},
               {-120, "TVlxZVItemLibMovie"},
               {-130, "TVlxZVItemLibMovie"},
               {-90, "TVlxZVItemLibDocument"},
               {-50, "TVlxZVItemLibHtmlCode"},
               {-230, "TVlxZVItemLibSnippet"},
               {-270, "TVlxZVItemInvisible"},
               {-280, "TVlxZVItemInvisibleTopicBeginner"},
               {-290, "TVlxZVItemInvisibleTopicSeparator"},
               {-170, "TVlxZVItemConditional"},
               {-310, "TVlxZVTocNumberItem"},
               {-330, "TVlxZVPageNumberItem"},
               {-350, "TVlxZVTotalPagesNumberItem"},
               {-390, "TVlxZVItemImageMap"},
               {-510, "TVlxZVItemBarCode"},
               {-250, "TVlxZVItemLegacyV2Anchor"}};
  // The numbers -120 and -130 share a class, so the item must keep the number it was asked for;
  // otherwise a document stored with -130 would be written back with the other one.
  for (const auto& c : cases) {
    const auto item = CreateItemByStyleNo(c.No, nullptr);
    ASSERT_NE(item, nullptr) << c.No;
    EXPECT_EQ(item->ItemClassName(), QLatin1String(c.Class));
    EXPECT_EQ(item->StyleNo, c.No);
  }
  // Registering again is no change; another class for a taken number is refused.
  EXPECT_NO_THROW(RegisterVlxItemClasses());
  // Static, so the description lives on after the call, whatever the registry does with it.
  static const TZVItemClass other{QStringLiteral("Other"),
                                  [](TCustomZVData* d) { return std::make_unique<TVlxZVItemBase>(d); }};
  // Here -210 already belongs to the library variable, and a second class for it throws instead of
  // replacing the first.
  EXPECT_THROW(RegisterItemClass(-210, other), EZediVeruError);
}

TEST(VlxItemStored, AMovieStoredAs130KeepsItsNumber) {
  TTempEditor t;
  auto movie = std::make_unique<TVlxZVItemLibMovie>(&t.Data(), QString(), 0);
  // Set by hand after construction, so that the item is stored under the older number.
  movie->StyleNo = vlxsLibMovieOld;
  movie->Tag = QStringLiteral("MOVIEID");
  t.Add(std::move(movie), QStringLiteral("MOVIEID"));
  const QByteArray stored = t.Stored();
  // A second editor, so nothing of the first document can help the loading.
  TTempEditor back;
  back.Load(stored);
  ASSERT_EQ(back.Data().ItemCount(), 1);
  auto* loaded = dynamic_cast<TVlxZVItemLibMovie*>(back.Data().GetItem(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->StyleNo, vlxsLibMovieOld);
  EXPECT_EQ(loaded->GetTagAsString(), QStringLiteral("MOVIEID"));
  // Storing the loaded document again gives the same bytes, so the trip loses and adds nothing.
  EXPECT_EQ(back.Stored(), stored);
}

TEST(VlxItemStored, ATocNumberKeepsItsFieldsAndOtherExtraLinesGoToTheLabel) {
  TTempEditor t;
  auto toc = std::make_unique<TVlxZVTocNumberItem>(&t.Data(), QStringLiteral("XXXXX"), 0);
  toc->TopicId = QStringLiteral("T1");
  toc->TopicHelpId = QStringLiteral("intro-page");
  toc->PageNumber = QStringLiteral("7");
  toc->Tag = QStringLiteral("P#T1");
  t.Add(std::move(toc));
  const QByteArray stored = t.Stored();
  // The fields are written as name=value lines, in this order, each ended by a carriage return and
  // line feed.
  EXPECT_TRUE(stored.contains("vlxtopicid=T1\r\nvlxtopichelpid=intro-page\r\nvlxpagenb=7\r\n"));
  TTempEditor back;
  back.Load(stored);
  auto* loaded = dynamic_cast<TVlxZVTocNumberItem*>(back.Data().GetItem(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->TopicId, QStringLiteral("T1"));
  EXPECT_EQ(loaded->TopicHelpId, QStringLiteral("intro-page"));
  EXPECT_EQ(loaded->PageNumber, QStringLiteral("7"));
  // The label's own text is stored apart from the three fields and comes back as it was.
  EXPECT_EQ(loaded->Text(), QStringLiteral("XXXXX"));
  EXPECT_EQ(back.Stored(), stored);

  TVlxZVTocNumberItem fresh(nullptr);
  // A name that is not one of the three is passed on to the label, which knows this one: the call
  // succeeds and sets RemoveSpaceBelow, while the three fields stay empty.
  EXPECT_TRUE(fresh.SetExtraCustomProperty("removespacebelow", QStringLiteral("1")));
  EXPECT_TRUE(fresh.RemoveSpaceBelow);
  EXPECT_TRUE(fresh.TopicId.isEmpty() && fresh.TopicHelpId.isEmpty() && fresh.PageNumber.isEmpty());
  EXPECT_FALSE(fresh.SetExtraCustomProperty("VlxPageNb", QStringLiteral("3")));  // names are exact
  // Assign copies the three fields only.
  loaded->SetText(QStringLiteral("label"));
  fresh.Assign(*loaded);
  EXPECT_EQ(fresh.PageNumber, QStringLiteral("7"));
  EXPECT_EQ(fresh.Text(), QString());
}

TEST(VlxItemFields, RtfAndOoxmlTexts) {
  TTempEditor t;
  // The label text "XXXXX" differs from the page number set below, so the output shows which of
  // the two was written.
  auto* toc = t.Add(std::make_unique<TVlxZVTocNumberItem>(&t.Data(), QStringLiteral("XXXXX"), 0));
  toc->TopicHelpId = QStringLiteral("intro");
  toc->PageNumber = QStringLiteral("12");
  auto* page = t.Add(std::make_unique<TVlxZVPageNumberItem>(&t.Data(), QString(), 0));
  auto* total = t.Add(std::make_unique<TVlxZVTotalPagesNumberItem>(&t.Data(), QString(), 0));
  // The table-of-contents field shows PageNumber, not the label text.
  EXPECT_EQ(Rtf(*toc, t.Data()), QByteArray(R"({\field{\*\fldinst PAGEREF _topic_intro \\h }{\fldrslt 12}})"));
  // The field's opening parts and instruction come before the run, the shown number is the text
  // inside it, and the closing part comes after. The bars are the ones the helper puts in.
  EXPECT_EQ(Ooxml(*toc, t.Data()),
            QByteArray(
                R"(<w:r><w:fldChar w:fldCharType="begin" /></w:r>)"
                R"(<w:r><w:instrText xml:space="preserve">PAGEREF _topic_intro \h  \* MERGEFORMAT </w:instrText></w:r>)"
                R"(<w:r><w:fldChar w:fldCharType="separate" /></w:r>|<w:t>12</w:t>|)"
                R"(<w:r><w:fldChar w:fldCharType="end" /></w:r>)"));
  // Outside a report build the numbers are empty.
  EXPECT_EQ(Rtf(*page, t.Data()), QByteArray(R"({\field{\*\fldinst PAGE}{\fldrslt }})"));
  EXPECT_EQ(Rtf(*total, t.Data()), QByteArray(R"({\field{\*\fldinst NUMPAGES}{\fldrslt }})"));
  EXPECT_EQ(Ooxml(*page, t.Data()),
            QByteArray(R"(<w:r><w:fldChar w:fldCharType="begin" /></w:r>)"
                       R"(<w:r><w:instrText xml:space="preserve">PAGE  \* Arabic  \* MERGEFORMAT</w:instrText></w:r>)"
                       R"(<w:r><w:fldChar w:fldCharType="separate" /></w:r>|<w:t></w:t>|)"
                       R"(<w:r><w:fldChar w:fldCharType="end" /></w:r>)"));
  EXPECT_TRUE(Ooxml(*total, t.Data()).contains(R"(NUMPAGES  \* Arabic  \* MERGEFORMAT</w:instrText>)"));
  // Texts beyond ASCII: \u escapes in RTF, UTF-8 in OOXML; no field writes HTML.
  toc->PageNumber = QStringLiteral("\u0664");
  // U+0664 is 1636 in decimal, the form that an RTF escape takes. In UTF-8 the same character is
  // the two bytes D9 and A4.
  EXPECT_TRUE(Rtf(*toc, t.Data()).contains(R"({\fldrslt \u1636 })")) << Rtf(*toc, t.Data()).constData();
  EXPECT_TRUE(Ooxml(*toc, t.Data()).contains("<w:t>\xD9\xA4</w:t>"));
  // The casts give the list one element type; the three pointers are of different classes.
  for (const TCustomZVItemInfo* item : {static_cast<TCustomZVItemInfo*>(toc), static_cast<TCustomZVItemInfo*>(page),
                                        static_cast<TCustomZVItemInfo*>(total)})
    EXPECT_TRUE(Html(*item, t.Data()).isEmpty());
}

TEST(VlxItemMarkers, WriteNothingAndTakeNoRoom) {
  TTempEditor t;
  auto* invisible = t.Add(std::make_unique<TVlxZVItemInvisible>(&t.Data(), QStringLiteral("x"), 0));
  auto* start = t.Add(std::make_unique<TVlxZVItemInvisibleTopicBeginner>(&t.Data(), QStringLiteral("T1"), 0));
  auto* end = t.Add(std::make_unique<TVlxZVItemInvisibleTopicSeparator>(&t.Data(), QStringLiteral("T1"), 0));
  auto* cond = t.Add(std::make_unique<TVlxZVItemConditional>(&t.Data(), QStringLiteral("IF"), 0));
  // Each item is given a text or id, so the empty outputs mean that the writers hold it back, not
  // that there was nothing to write.
  for (TVlxZVItemBase* item : std::initializer_list<TVlxZVItemBase*>{invisible, start, end, cond}) {
    EXPECT_TRUE(Rtf(*item, t.Data()).isEmpty()) << item->ItemClassName().toStdString();
    EXPECT_TRUE(Html(*item, t.Data()).isEmpty());
    // Two bars and nothing else: all three stages were empty.
    EXPECT_EQ(Ooxml(*item, t.Data()), QByteArray("||"));
    TZVTextItemContext c{t.Data()};
    EXPECT_TRUE(ItemAsText(item->StyleNo, *item, c).isEmpty());
  }
  // The conditional is left out here because it is drawn with its text and so has a size, which is
  // tested further down.
  for (TVlxZVItemBase* item : std::initializer_list<TVlxZVItemBase*>{invisible, start, end}) {
    EXPECT_EQ(item->GetWidth(t.Control->Style(), 96), 0);
    EXPECT_EQ(item->GetHeight(t.Control->Style(), 96), 0);
    EXPECT_FALSE(item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpActualPrintSize, *t.Control->Style()));
  }
  // The legacy anchor is a plain program item: label outputs, click select, empty hints.
  TVlxZVItemLegacyV2Anchor anchor(&t.Data(), QStringLiteral("old"), 0);
  // Compared with what a plain label with the same text writes, so the test does not depend on the
  // details of the label's HTML.
  EXPECT_EQ(Html(anchor, t.Data()), Html(TZVLabelItemInfo(&t.Data(), 0, QStringLiteral("old")), t.Data()));
  EXPECT_TRUE(anchor.HintText().isEmpty() && anchor.HintDescription().isEmpty());
  EXPECT_TRUE(anchor.GetBoolValue(TZVItemBoolProperty::zvbpClickSelect));
}

TEST(VlxItemMarkers, TheHtmlSeparatorWritesItsBreak) {
  TTempEditor t;
  TVlxZVItemHtmlSepar separ(&t.Data(), QStringLiteral("ABC-CS"), 0);
  // The separator carries the number of an ordinary label, so the number alone cannot choose its
  // output; the writer has to tell the two apart by the item itself.
  EXPECT_EQ(separ.StyleNo, zvsLabel);
  // The item's text becomes the id of the break element.
  EXPECT_EQ(Html(separ, t.Data()), QByteArray(R"(<br class="_VlxHtmlSepar" id="ABC-CS"/>)"));
  // A label of the same number still writes as a label.
  TZVLabelItemInfo label(&t.Data(), 0, QStringLiteral("plain"));
  EXPECT_FALSE(Html(label, t.Data()).contains("_VlxHtmlSepar"));
}

TEST(VlxItemConditional, UpperCaseAndArial10AtEveryResolution) {
  TTempEditor t;
  TVlxZVItemConditional cond(&t.Data(), QStringLiteral("if"), 3);
  EXPECT_EQ(cond.Operation(), QStringLiteral("if"));  // the constructor takes the text as given
  // The setters turn the text into capitals, unlike the constructor just checked.
  cond.SetOperation(QStringLiteral("if not"));
  cond.SetCondition(QStringLiteral("beta,chm"));
  EXPECT_EQ(cond.Operation(), QStringLiteral("IF NOT"));
  EXPECT_EQ(cond.Condition(), QStringLiteral("BETA,CHM"));
  // The operation and the condition joined by one space, which is also the text measured below.
  EXPECT_EQ(cond.HintText(), QStringLiteral("IF NOT BETA,CHM"));
  EXPECT_TRUE(cond.ProtectTextStyleNo);
  // The stub measurer: 10 pt at 96 dpi is 13 px, height 15, 7 px per character; frame 2*1 + 2*2.
  const TZVFont arial = [] {
    // The font is built here and not taken from the document, because the item's size must not
    // depend on the document's text styles.
    TZVFont f;
    f.SetSize(10);
    return f;
  }();
  const int text = TextMeasurer().TextWidth(arial, 96, QStringLiteral("IF NOT BETA,CHM"));
  EXPECT_EQ(cond.GetWidth(t.Control->Style(), 96), text + 6);
  EXPECT_EQ(cond.GetHeight(t.Control->Style(), 96), TextMeasurer().Metrics(arial, 96).Height + 6);
  // At 192 dpi, twice 96, the frame's 6 pixels become 12. The text is measured anew at that
  // resolution instead of being doubled, since rounding could make the two differ.
  EXPECT_EQ(cond.GetWidth(t.Control->Style(), 192),
            TextMeasurer().TextWidth(arial, 192, QStringLiteral("IF NOT BETA,CHM")) + 12);
  // Made with capitals and with a different last argument, 0 instead of 3. The equal widths show
  // that neither plays a part in the size.
  TVlxZVItemConditional other(&t.Data(), QStringLiteral("IF NOT"), 0);
  other.SetCondition(QStringLiteral("BETA,CHM"));
  EXPECT_EQ(other.GetWidth(t.Control->Style(), 96), cond.GetWidth(t.Control->Style(), 96));
  // 3 * 144 / 96 is 4.5; cutting off the fraction would give 4.
  EXPECT_EQ(TVlxZVItemBase::ScaleToDocumentDpi(3, 144), 5);  // 4.5 rounds away from zero
}

TEST(VlxGraphicHandler, OlderClassNamesLoad) {
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  // Different names lead to one class, and the case of the letters does not matter: "tpngobject"
  // is found like "TPNGObject".
  for (const char* name : {"TPNGObject", "tpngobject", "TPNGImage", "TdxPNGImage"}) {
    const TZVGraphicClass* c = handler.GetGraphicClass(QLatin1String(name));
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->Name(), QStringLiteral("TdxPNGImage"));
  }
  // A 1 x 1 GIF.
  static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                       0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                       0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  // The length is passed along because the data contains zero bytes, at which a plain C string
  // would end.
  const QByteArray gif(reinterpret_cast<const char*>(kGif), sizeof kGif);
  for (const char* name : {"TGIFImage", "TJvGifImage"}) {
    const TZVGraphicClass* c = handler.GetGraphicClass(QLatin1String(name));
    ASSERT_NE(c, nullptr) << name;
    // The class creates an empty graphic that the caller owns; the picture comes in with
    // LoadFromBytes.
    std::unique_ptr<TZVGraphic> g = c->Create();
    ASSERT_TRUE(g && g->LoadFromBytes(gif)) << name;
    // The loaded graphic reports "TGIFImage" even when it was asked for as "TJvGifImage", so the
    // older name is good for finding the class and is not kept.
    EXPECT_EQ(g->GraphicClass().Name(), QStringLiteral("TGIFImage"));
    EXPECT_EQ(g->Width(), 1);
    // Type and extension are asked of the handler for the loaded graphic, so they do not depend on
    // the name used to find the class.
    EXPECT_EQ(handler.GetGraphicType(*g), TZVGraphicType::zvgtGIF);
    EXPECT_EQ(handler.GetGraphicExt(*g), QStringLiteral("gif"));
  }
}
