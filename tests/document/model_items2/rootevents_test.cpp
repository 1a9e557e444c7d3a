// The root events beyond those the items use: each default without a handler, and what a handler
// changes.
#include <gtest/gtest.h>

#include "document/model/zvitems.h"
#include "document/model/zvroot.h"

using namespace vlx::model;

namespace {

// Checks the object through which a document calls the handlers set by its application. Each call
// has a neutral result when no handler is set: empty text or code, a null control, or arguments
// left as they were passed in. The second test assigns handlers one by one and checks that their
// results come back, converted to bytes where the file format needs it.
TEST(RootEvents, DefaultsWithoutHandlers) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVDataRootEvents& ev = *data.RootEvents();
  EXPECT_FALSE(ev.IsOnCopyAssigned());
  ev.DoCopy();
  EXPECT_FALSE(ev.IsOnReadHyperlinkAssigned());
  EXPECT_FALSE(ev.IsOnWriteHyperlinkAssigned());
  EXPECT_FALSE(ev.IsOnReadMergeFieldAssigned());
  EXPECT_FALSE(ev.IsOnSaveItemToFileAssigned());
  TZVObjectExportProperties props{QStringLiteral("3"), QStringLiteral("Pic 3"), {}};
  ev.GetObjectPropertiesForSaving(data, 0, TZVSaveFormat::zvsfDocX, props);
  EXPECT_EQ(props.Id, "3");
  std::int32_t styleNo = 2;
  QString tag = QStringLiteral("t"), name = QStringLiteral("n");
  // Style, tag and name are passed by reference and keep the caller's values, so a field that
  // nobody handles is read as it stands.
  ev.ReadMergeField(data, QStringLiteral("F"), {}, TZVLoadFormat::zvlfRTF, styleNo, tag, name);
  EXPECT_EQ(styleNo, 2);
  EXPECT_EQ(tag, "t");
  TZVControlData control;
  EXPECT_EQ(ev.SaveComponentToFile({}, control, data, 0, TZVSaveFormat::zvsfHTML), "");
  EXPECT_EQ(ev.ZVFControlNeeded(QStringLiteral("b"), {}), nullptr);
  EXPECT_EQ(ev.GetExtraRTFCode(TZVRTFSaveArea::zv_rtfs_Doc, nullptr, -1, -1, false, 1252), "");
  EXPECT_EQ(ev.GetExtraDocXCode(TZVDocXSaveArea::zv_docxs_Settings, nullptr, -1, -1), "");
  EXPECT_EQ(ev.GetExtraHTMLCode(TZVHTMLSaveArea::zv_thms_Head, true), "");
  EXPECT_EQ(ev.GetParaHTMLCode(data, 0, true, true), "");
  // Calling these with nothing registered must simply return.
  ev.ExecuteSave();
  ev.ExecuteAfterHScroll();
}

TEST(RootEvents, HandlersDecide) {
  TZVStyle style;
  TZVRootData data(&style);
  TZVDataRootEvents& ev = *data.RootEvents();
  int copies = 0;
  ev.OnCopy = [&] { ++copies; };
  ev.DoCopy();
  EXPECT_EQ(copies, 1);
  ev.OnWriteObjectProperties = [](TCustomZVData&, int aItemNo, TZVSaveFormat, TZVObjectExportProperties& p) {
    // Item 2 gives 2 + 10 = 12, which shows that the item number reaches the handler and that its
    // change reaches the caller.
    p.Id = QString::number(aItemNo + 10);
  };
  TZVObjectExportProperties props;
  ev.GetObjectPropertiesForSaving(data, 2, TZVSaveFormat::zvsfRTF, props);
  EXPECT_EQ(props.Id, "12");
  ev.OnSaveRTFExtra = [](TZVRTFSaveArea, const void*, int, int, bool, QString& aCode) {
    aCode = QStringLiteral("\\x\u00e9");
  };
  // RTF code is converted to the code page passed in, so under 1252 the accented letter becomes
  // the single byte E9.
  EXPECT_EQ(ev.GetExtraRTFCode(TZVRTFSaveArea::zv_rtfs_Doc, nullptr, -1, -1, false, 1252), QByteArray("\\x\xe9"));
  ev.OnSaveDocXExtra = [](TZVDocXSaveArea, const void*, int, int, QString& aCode) { aCode = QStringLiteral("\u00e9"); };
  // DocX code is UTF-8, so the same letter takes the two bytes C3 A9.
  EXPECT_EQ(ev.GetExtraDocXCode(TZVDocXSaveArea::zv_docxs_Settings, nullptr, 0, 0), QByteArray("\xc3\xa9"));
  ev.OnZVFControlNeeded = [](const QString& aName, const QString&) {
    auto c = std::make_unique<TZVControlData>();
    c->ClassName = aName;
    return c;
  };
  // The handler's control is handed over to the caller, which owns it from here on.
  auto control = ev.ZVFControlNeeded(QStringLiteral("TButton"), {});
  ASSERT_TRUE(control);
  EXPECT_EQ(control->ClassName, "TButton");
  ev.OnSaveComponentToFile = [](const QString&, const TZVControlData& c, TCustomZVData&, int, TZVSaveFormat) {
    return c.ClassName;
  };
  EXPECT_EQ(ev.SaveComponentToFile({}, *control, data, 0, TZVSaveFormat::zvsfText), "TButton");
  ev.OnGetParaHTMLCode = [](TCustomZVData&, int aItemNo, bool aStart, bool) {
    return aStart ? QStringLiteral("<!--%1-->").arg(aItemNo) : QString();
  };
  EXPECT_EQ(ev.GetParaHTMLCode(data, 4, true, false), "<!--4-->");
  int saves = 0;
  // The handler receives the document as its sender, not the events object. It captures the local
  // counter by reference, so it may run only while that counter exists.
  ev.SaveHandlers.RegisterHandler(&saves, [&](void* aSender) {
    EXPECT_EQ(aSender, &data);
    ++saves;
  });
  ev.ExecuteSave();
  EXPECT_EQ(saves, 1);
}

}  // namespace
