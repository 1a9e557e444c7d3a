// The editor helper's content exchange over a temporary editor: the set-up, loading and writing
// stored bodies and text, a failed load leaving the editor read-only, a failed write storing
// nothing, and the picture answer's placeholder.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "data/session/data_session.h"
#include "document/formats/zvf/zvfitemrecords.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"

using namespace vlx::editing;
using namespace vlx::model;

namespace {

// The length is two bytes per UTF-16 code unit, so the terminating zero stays out. The byte array
// holds its own copy, and a temporary string can be passed in.
QByteArray Utf16(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// Members are initialised in the order they are declared, so Editor exists before it creates
// Control. The destructor body runs before the members go, so the control is handed back while its
// editor is still alive.
struct TTempEditor {
  TVlxEditor Editor{vlx::data::RunDataSession()};
  TCustomZediVeruEdit* Control = Editor.CreateTemporaryEditor();
  ~TTempEditor() { Editor.DestroyTemporaryEditor(Control); }
};

}  // namespace

TEST(VlxEditor, TemporaryEditorsHaveTheStoredContentSetUp) {
  TTempEditor t;
  ASSERT_NE(t.Control, nullptr);
  const TZVDataRootProperties& p = t.Control->RootProperties();
  EXPECT_TRUE(p.UseStyleTemplates);
  // The whole option set is compared as one number, so an option added or dropped fails here.
  EXPECT_EQ(p.ZVFOptions.Bits(), 0x18E0u);
  EXPECT_EQ(p.ZVFTextStylesReadMode, TZVFReaderStyleMode::zvf_sInsertMerge);
  EXPECT_EQ(p.ZVFParaStylesReadMode, TZVFReaderStyleMode::zvf_sInsertMerge);
  EXPECT_EQ(t.Control->Style()->Units, TZVStyleUnits::zvstuPixels);
  EXPECT_EQ(t.Control->Style()->UnitsPixelsPerInch, 96);
  EXPECT_EQ(t.Control->UndoLimit, 0);
  // A null control is accepted; the check is that the call returns.
  t.Editor.DestroyTemporaryEditor(nullptr);
}

TEST(VlxEditor, BodiesInAndOut) {
  TTempEditor t;
  // The text item is stored as hex digits of UTF-16 in little-endian order: 4800 is H, 6500 is e,
  // and twenty digits make the five letters of Hello.
  const QByteArray body = "-8 1 3 2\r\n0 1 0 8 3 0\r\n480065006C006C006F00\r\n-3 1 -1 1 1 0 0\r\nlogo\r\n";
  vlx::rtl::TBytesStream in(body);
  ASSERT_TRUE(t.Editor.SetContent(t.Control, &in));
  EXPECT_FALSE(t.Control->ReadOnly);
  EXPECT_EQ(t.Editor.GetContentAsText(t.Control), QStringLiteral("Hello"));
  // Without a library the picture keeps its name on the placeholder.
  ASSERT_EQ(t.Control->RVData().ItemCount(), 2);
  const auto* picture = dynamic_cast<TZVGraphicItemInfo*>(t.Control->RVData().GetItem(1));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->ItemText, QStringLiteral("logo"));
  ASSERT_NE(picture->Image(), nullptr);
  EXPECT_EQ(picture->Image()->Width(), 50);
  const QImage image = picture->Image()->Image();
  EXPECT_EQ(image.pixelColor(25, 25), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(40, 10), QColor(255, 255, 255));

  // The stream starts with old bytes so that the next check can tell replacing from appending: the
  // result must begin with the new body.
  vlx::rtl::TBytesStream out(QByteArray("old"));
  t.Editor.GetContentAsStream(t.Control, &out);
  EXPECT_TRUE(out.Bytes().startsWith("-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n-9 2 0 0 2 0 10\r\n"));
  // The text came in as hex but goes out as raw UTF-16. The bytes 29 20 after it are U+2029, the
  // paragraph separator, in little-endian order.
  EXPECT_TRUE(out.Bytes().endsWith("0 1 0 8 0 0\r\n" + Utf16(QStringLiteral("Hello")) + "\x29\x20" +
                                   "-3 1 -1 1 1 0 0\r\nlogo\r\n"));

  t.Editor.Clear(t.Control);
  EXPECT_EQ(t.Editor.GetContentAsText(t.Control), QString());
  EXPECT_EQ(t.Editor.GetContentAsText(nullptr), QString());
}

TEST(VlxEditor, AFailedLoadLeavesTheEditorReadOnly) {
  TTempEditor t;
  // The first item is complete, while the second breaks off after its header line, so the load
  // fails part way through.
  vlx::rtl::TBytesStream cut(QByteArray("0 1 0 0 0\r\nA\r\n0 2 0 0 0\r\n"));
  EXPECT_FALSE(t.Editor.SetContent(t.Control, &cut));
  EXPECT_TRUE(t.Control->ReadOnly);
  // The item read before the failure stays in the control. Being read-only keeps this partial
  // content from being edited as if it were the whole body.
  EXPECT_EQ(t.Editor.GetContentAsText(t.Control), QStringLiteral("A"));
  TCustomZediVeru viewer;
  // This body is well formed, so the refusal comes from the kind of control and not from the
  // content.
  vlx::rtl::TBytesStream any(QByteArray("0 1 0 0 0\r\nB\r\n"));
  EXPECT_FALSE(t.Editor.SetContent(&viewer, &any));  // a viewer is no editor
}

TEST(VlxEditor, AWriterThatFailsStoresNothing) {
  TTempEditor t;
  constexpr std::int32_t kFailing = -777;
  // The handler is registered in a table that outlives this test's locals, so the test has to take
  // it out again at its end.
  vlx::formats::ZVFItemRecords().Register(kFailing,
                                          {.Save = [](const TCustomZVItemInfo&, vlx::formats::TZVFItemSaveContext&) {
                                            throw vlx::rtl::EWriteError(QStringLiteral("no"));
                                          }});
  // A good item stands ahead of the failing one, so the failure comes in the middle of a document
  // that has something to store.
  t.Control->RVData().AddNLW(QStringLiteral("x"), 0, 0, {}, false);
  auto item = std::make_unique<TZVBreakItemInfo>(&t.Control->RVData());
  // The changed style number sends an ordinary break item to the throwing handler.
  item->StyleNo = kFailing;
  t.Control->RVData().AddItem(QString(), std::move(item));
  vlx::rtl::TBytesStream out(QByteArray("previous"));
  EXPECT_THROW(t.Editor.GetContentAsStream(t.Control, &out), EVlxEditorContentError);
  // The handler's write error arrives as a content error, and neither a partial body nor the
  // earlier bytes remain in the stream.
  EXPECT_TRUE(out.Bytes().isEmpty());
  EXPECT_THROW(t.Editor.SetAsTopicContent(t.Control, QStringLiteral("id")), EVlxEditorContentError);
  // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
  // fails.
  vlx::formats::ZVFItemRecords().Unregister(kFailing);
}

TEST(VlxEditor, AClearedEditorStoresNoListsOfItsEarlierContent) {
  // The same list body stored after each clear: before, every body carried the lists of all the
  // bodies before it.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("list.html"));
  {
    // The inner block closes the file, which flushes it to disk before InsertFile reads it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><ul><li>one</li></ul><ol><li>two</li></ol></body></html>");
  }
  TTempEditor t;
  QList<QByteArray> bodies;
  for (int round = 0; round < 3; ++round) {
    t.Editor.Clear(t.Control);
    ASSERT_TRUE(t.Editor.InsertFile(t.Control, file));
    vlx::rtl::TBytesStream out;
    t.Editor.GetContentAsStream(t.Control, &out);
    bodies.append(out.Bytes());
  }
  // The file has one bulleted and one numbered list, hence two styles. Lists piling up over three
  // rounds would give six.
  EXPECT_EQ(t.Control->Style()->ListStyles().Count(), 2);
  // The bodies differ only in the lists' random ids.
  EXPECT_EQ(bodies[1].size(), bodies[0].size());
  // Sizes are compared, not bytes, because the ids differ from round to round.
  EXPECT_EQ(bodies[2].size(), bodies[0].size());
  TTempEditor reader;
  vlx::rtl::TBytesStream in(bodies[2]);
  ASSERT_TRUE(reader.Editor.SetContent(reader.Control, &in));
  EXPECT_EQ(reader.Control->Style()->ListStyles().Count(), 2);
  EXPECT_EQ(reader.Editor.GetContentAsText(reader.Control), t.Editor.GetContentAsText(t.Control));

  // A sheet the control does not own keeps its lists: other documents may use them.
  TZVStyle sheet;
  // One list marks the outside sheet; a count still at one after the clear shows that it was left
  // alone.
  sheet.ListStyles().Add();
  TTempEditor shared;
  shared.Control->SetStyle(&sheet);
  shared.Editor.Clear(shared.Control);
  EXPECT_EQ(sheet.ListStyles().Count(), 1);
  shared.Control->SetStyle(nullptr);
}
