// Root properties and events, page parameters, the layout record, picture saving and the
// whole-document operations of the formats.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <clocale>

#include "document/model/zvroot.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/support/recording_document_formats.h"

using namespace vlx::model;

namespace {

// Returns the message of a raised EZediVeruError, or a null string if nothing was raised, so
// comparing with an expected text also catches an error that failed to come.
QString RootRaisedMessage(const std::function<void()>& aFn) {
  try {
    aFn();
  } catch (const EZediVeruError& e) {
    return e.Message();
  }
  return {};
}

TEST(RootProperties, HeadersAreMirroredAsExtraDocuments) {
  TZVStyle style;
  TZVRootData header(&style);
  TZVDataRootProperties props(&style);
  // props keeps a pointer to the document and does not own it: header lives on the stack, and the
  // same object is set as a footer below.
  props.SetHeader(&header, TZVHFType::zvhftFirstPage);
  EXPECT_EQ(props.GetHeaderFooter(TZVFullHeaderFooterType::zvfhftFirstPageHeader), &header);
  ASSERT_TRUE(props.GetExtraDocuments());
  ASSERT_EQ(props.GetExtraDocuments()->size(), 1u);
  EXPECT_EQ(props.GetExtraDocuments()->front().first, "headerf");
  props.SetFooter(&header, TZVHFType::zvhftNormal);
  EXPECT_TRUE(props.HasHeaderOrFooter());
  // Null clears this one slot. Of the two extra documents, only the footer entry is left, although
  // both pointed to the same object.
  props.SetHeader(nullptr, TZVHFType::zvhftFirstPage);
  EXPECT_EQ(props.GetHeaderFooter(TZVFullHeaderFooterType::zvfhftFirstPageHeader), nullptr);
  ASSERT_EQ(props.GetExtraDocuments()->size(), 1u);
  EXPECT_EQ(props.GetExtraDocuments()->front().first, "footer");

  EXPECT_TRUE(props.AreAllDocParametersDefault());
  EXPECT_FALSE(props.IsDocParametersAssigned());
  // Called just for its effect: asking for the parameters must not make them count as changed.
  props.DocParameters();
  EXPECT_TRUE(props.AreAllDocParametersDefault());
  EXPECT_EQ(props.GetRealDocumentPixelsPerInch(), 96);
  props.DocumentPixelsPerInch = 120;
  EXPECT_EQ(props.GetRealDocumentPixelsPerInch(), 120);
}

TEST(RootEvents, HandlersAndDefaults) {
  TZVEventHandlerList list;
  QString order;
  // The values are not used; the two variables only lend their addresses as keys for the handlers.
  int a = 0, b = 0;
  list.RegisterHandler(&a, [&](void*) { order += u'x'; });
  list.RegisterHandler(&b, [&](void*) { order += u'b'; });
  // Registering a key again replaces its handler and moves it to the end, so the run gives "ba"
  // and the first handler's x never appears.
  list.RegisterHandler(&a, [&](void*) { order += u'a'; });
  list.Execute(nullptr);
  EXPECT_EQ(order, "ba");
  list.UnregisterHandler(&a);
  EXPECT_EQ(list.Find(&a), -1);

  TZVStyle style;
  TZVRootData data(&style);
  data.AddPicture({}, nullptr, 0, TZVVAlign::zvvaBaseline, QStringLiteral("own-tag"));
  // This number goes in as a plain picture and comes back as the hot picture, the kind that can
  // carry a link.
  std::int32_t no = zvsPicture;
  QString tag, name;
  data.RootEvents()->ReadHyperlink(data, QStringLiteral("target"), {}, TZVLoadFormat::zvlfRTF, no, tag, name);
  EXPECT_EQ(no, zvsHotPicture);
  EXPECT_EQ(tag, "target");
  QString target, extras;
  // With no handler set, the item's own tag serves as the link target.
  data.RootEvents()->WriteHyperlink(0, data, 0, TZVSaveFormat::zvsfHTML, target, extras);
  EXPECT_EQ(target, "own-tag");
  QString text;
  // False here means that no handler wrote the item.
  EXPECT_FALSE(data.RootEvents()->SaveItemToFile({}, data, 0, TZVSaveFormat::zvsfHTML, text));
  EXPECT_EQ(data.RootEvents()->GetImageFileName(QStringLiteral("a.png")), "a.png");
}

TEST(DocParameters, StoredLinesAndReadingBack) {
  TZVDocParameters p;
  EXPECT_TRUE(p.ZVFLines().isEmpty());
  EXPECT_TRUE(p.AreAllValuesDefault());
  p.Units = TZVUnits::zvuCentimeters;
  p.PageWidth = 21;
  // Only values that differ from the defaults are stored, so two changes give two lines. The unit
  // is written as a number, 1 for centimeters.
  EXPECT_EQ(p.ZVFLines(), (QList<QByteArray>{"Units=1", "PageWidth=21"}));
  TZVDocParameters back;
  for (const QByteArray& l : p.ZVFLines()) back.ReadProperyFromString(l, true, 0);
  EXPECT_EQ(back.Units, TZVUnits::zvuCentimeters);
  EXPECT_EQ(back.PageWidth, 21);

  TZVDocParameters zoom;
  // A percentage has no meaning when the page is fitted to the window, so the 50 is not written
  // while this mode is on.
  zoom.ZoomMode = TZVZoomMode::zvzmFullPage;
  zoom.ZoomPercent = 50;
  EXPECT_EQ(zoom.ZVFLines(), (QList<QByteArray>{"ZoomMode=0"}));
  zoom.ReadProperyFromString("pagewidth=3", true, 0);  // names are case-sensitive
  zoom.ReadProperyFromString("Unknown=1", true, 0);
  zoom.ReadProperyFromString("Title", true, 0);
  // Bytes 1 and 2 stand for CR and LF, which keeps a title of several lines on one stored line.
  // The literal is split before b because that letter is a hex digit and would otherwise join the
  // \x02 escape.
  zoom.ReadProperyFromString(
      "Title=a\x01\x02"
      "b",
      true, 0);
  // The wrongly cased name, the unknown one and the line without an equals sign were passed over
  // without an error or a change.
  EXPECT_EQ(zoom.PageWidth, TZVDocParameters().PageWidth);
  EXPECT_EQ(zoom.Title, "a\r\nb");

  TZVDocParameters mm;
  mm.ConvertToUnits(TZVUnits::zvuMillimeters);
  EXPECT_NEAR(static_cast<double>(mm.PageWidth), 210.0, 1e-6);
  // The default width is 210 mm: 210 / 25.4 * 1440 is about 11905.5, which rounds to 11906 twips.
  EXPECT_EQ(mm.ToTwips(mm.PageWidth), 11906);
}

TEST(DocParameters, LengthsUseAPointInEveryLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A copy is needed because a later setlocale call may overwrite the string behind the returned
  // pointer.
  const std::string saved = old ? old : "C";
  // A locale with a decimal comma when one is installed; the C locale otherwise.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  TZVDocParameters p;
  p.LeftMargin = 1.5;
  EXPECT_EQ(p.ZVFLines(), (QList<QByteArray>{"LeftMargin=1.5"}));
  // The long double 0.1L must come out in short form, without trailing digits from its binary
  // value.
  EXPECT_EQ(TZVDocParameters::LengthToText(0.1L), "0.1");
  EXPECT_EQ(TZVDocParameters::LengthToText(8.2677165354L), "8.2677165354");
  TZVDocParameters back;
  back.ReadProperyFromString("LeftMargin=1.5", true, 0);
  EXPECT_EQ(back.LeftMargin, 1.5);
  // The locale belongs to the whole process, so it has to be put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LayoutRecord, BothKindsReadBack) {
  TZVLayoutInfo full;
  full.LeftMargin = 5;
  full.MaxTextWidth = 600;
  full.BiDiMode = TZVBiDiMode::zvbdRightToLeft;
  const QByteArray bytes = full.SaveToBytes(true);
  EXPECT_EQ(bytes.size(), 4 + 8 + 25);
  TZVLayoutInfo back;
  back.LoadBinary(bytes, true);
  EXPECT_TRUE(back.Loaded);
  EXPECT_EQ(back.LeftMargin, 5);
  EXPECT_EQ(back.MaxTextWidth, 600);
  EXPECT_EQ(back.BiDiMode, TZVBiDiMode::zvbdRightToLeft);
  EXPECT_EQ(back.FirstMarkerListNo, -1);

  // Page information only, with the continuation values, written by hand.
  const QByteArray page = QByteArray::fromHex(
      "01000000"
      "10000000"
      "01000000"
      "00000000"
      "03000000"
      "02000000");
  TZVLayoutInfo p;
  // The record is a row of little-endian 32-bit numbers, given as hex text: kind 1, then size 16
  // for the four numbers after it, among them FirstParaAborted 1, list number 3 and level 2.
  p.LoadText(page.toHex());
  EXPECT_EQ(p.Kind, 1);
  EXPECT_EQ(p.FirstParaAborted, 1);
  EXPECT_EQ(p.FirstMarkerListNo, 3);
  EXPECT_EQ(p.FirstMarkerLevel, 2);
  EXPECT_EQ(p.SaveToBytes(false), page);
}

TEST(LayoutRecord, DamagedRecordsAreRefused) {
  TZVLayoutInfo full;
  full.FirstParaAborted = 1;
  const QByteArray bytes = full.SaveToBytes(false);
  // Cuts the record at each length from 0 to one byte short. A refusal must also leave Loaded
  // false.
  for (int n = 0; n < bytes.size(); ++n) {
    TZVLayoutInfo l;
    EXPECT_EQ(RootRaisedMessage([&] { l.LoadBinary(bytes.left(n), false); }), "Invalid ZVF format") << n;
    EXPECT_FALSE(l.Loaded);
  }
  QByteArray huge = bytes;
  // Bytes 4 to 7 hold the size. They become 0x7FFFFFFF, the largest signed 32-bit value, which no
  // real data could match and which would overflow if an offset were added to it.
  huge.replace(4, 4, QByteArray::fromHex("FFFFFF7F"));
  TZVLayoutInfo l;
  EXPECT_EQ(RootRaisedMessage([&] { l.LoadBinary(huge, false); }), "Invalid ZVF format");
  // Sixteen bytes of content satisfy the page record above, but they are too few for kind 0, so
  // the size has to be judged against the kind.
  QByteArray shortKind0 = QByteArray::fromHex(
                              "00000000"
                              "10000000") +
                          QByteArray(16, '\0');
  EXPECT_EQ(RootRaisedMessage([&] { l.LoadBinary(shortKind0, false); }), "Invalid ZVF format");
  EXPECT_EQ(RootRaisedMessage([&] { l.LoadText("0G"); }), "Invalid ZVF format");
}

TEST(SavePicture, HtmlPictureIsSavedAsJpegInsideTheFolder) {
  QTemporaryDir dir;
  TZVStyle style;
  TZVRootData data(&style);
  TZVBitmap bmp;
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::green);
  bmp.SetImage(img);
  // Makes sure the bitmap is not already fit for HTML; the .jpg name expected below depends on the
  // picture being converted.
  ASSERT_FALSE(GlobalGraphicHandler().IsHTMLGraphic(bmp));
  // The counter is raised before it goes into the name: 0 gives img1.jpg here, and the second save
  // gives escape2.jpg.
  int counter = 0;
  const QString location =
      data.SavePicture(TZVSaveFormat::zvsfHTML, QStringLiteral("img"), dir.path(), counter, false, clNone, bmp);
  EXPECT_EQ(location, "img1.jpg");
  EXPECT_EQ(counter, 1);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("img1.jpg"))));

  // A prefix that climbs out of the folder stays inside it.
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  const QString sub = dir.filePath(QStringLiteral("sub"));
  data.SavePicture(TZVSaveFormat::zvsfHTML, QStringLiteral("../escape"), sub, counter, false, clNone, bmp);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape2.jpg"))));
  EXPECT_TRUE(QFileInfo::exists(QDir(sub).filePath(QStringLiteral("escape2.jpg"))));
}

TEST(DocumentFormats, UnfilledOperationsRaiseAndTheStandInRecords) {
  TZVStyle style;
  TZVRootData data(&style);
  vlx::rtl::TBytesStream out;
  EXPECT_EQ(RootRaisedMessage([&] { data.SaveAsZVF(out); }), "Saving as ZVF is not available");
  EXPECT_EQ(RootRaisedMessage([&] { data.AddTextNL(QStringLiteral("a"), 0, 0, 0); }),
            "Adding text with line breaks is not available");
  EXPECT_FALSE(DocumentFormatsInstalled());
  {
    // The recorder is in force for as long as it lives. The inner block ends its life early, so
    // that the same operations can be seen to raise again afterwards.
    vlx::test::TRecordingDocumentFormats recorder;
    EXPECT_TRUE(DocumentFormatsInstalled());
    data.AddTextNL(QStringLiteral("a\r\nb"), 0, 1, 2, false, QStringLiteral("t"));
    const TZVPageSave page{};
    data.SaveAsZVF(out);
    data.SaveAsZVF(out, &page);
    EXPECT_TRUE(data.AppendZVF(out));
    vlx::rtl::TReadWarnings warnings;
    EXPECT_TRUE(data.LoadRTFFromStream(out, warnings));
    // The call log shows what each method passes on: the omitted page leaves no suffix, false is
    // logged as 0, and AppendZVF arrives as a ZVF load.
    EXPECT_EQ(recorder.Calls(),
              (QStringList{"AddTextNLW a\r\nb 0 1 2 0 t", "SaveZVF", "SaveZVF page", "LoadZVF", "LoadRTF "}));
  }
  EXPECT_EQ(RootRaisedMessage([&] { data.AppendZVF(out); }), "Loading ZVF is not available");
  vlx::rtl::TReadWarnings warnings;
  EXPECT_EQ(RootRaisedMessage([&] { data.LoadRTFFromStream(out, warnings); }), "Loading RTF is not available");
}

}  // namespace
