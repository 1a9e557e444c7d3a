// A document's content as HTML under a running generator: its settings and kind choose the
// writer's options (markers as text, no rule for style 0, XHTML), and its progress handler is
// bound for the call only, also when the save fails.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "data/session/data_session.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "tests/support/fake_running_generator.h"

using namespace vlx::editing;
using namespace vlx::model;
using namespace vlx::formats;

namespace {

struct THtmlEditor {
  TVlxEditor Editor{vlx::data::RunDataSession()};
  TCustomZediVeruEdit* Control = Editor.CreateTemporaryEditor();
  ~THtmlEditor() { Editor.DestroyTemporaryEditor(Control); }

  void Load(const QByteArray& aBody) {
    vlx::rtl::TBytesStream in(aBody);
    ASSERT_TRUE(Editor.SetContent(Control, &in));
  }
  // The writer's own output for the control's document with the given options.
  QString Direct(unsigned anOptions, TZVSaveCSSOptions aCss, QString& aSheet) {
    vlx::rtl::TBytesStream html;
    TColor current = clNone;
    int imgSaveNo = 0;
    EXPECT_TRUE(SaveHTMLToStreamEx(Control->RVData(), html, {}, {}, {}, {}, {}, {}, anOptions, clNone, current,
                                   imgSaveNo, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    vlx::rtl::TBytesStream sheet;
    SaveCSSToStream(*Control->Style(), sheet, aCss);
    aSheet = QString::fromUtf8(sheet.Bytes());
    return QString::fromUtf8(html.Bytes());
  }
};

// A bullet list, a paragraph and a line: markers, style 0 and XHTML each change what is written.
void ListAndRule(TCustomZediVeruEdit& aControl) {
  TZVStyle& style = *aControl.Style();
  style.ListStyles().Clear();
  style.ListStyles().Add().AddLevel().LeftIndent = 24;
  TCustomZVData& data = aControl.RVData();
  data.AddNL(QStringLiteral("apple"), 0, 0);
  data.AddNL(QStringLiteral("pear"), 0, 0);
  data.AddNL(QStringLiteral("after the list"), 0, 0);
  data.AddBreakEx(2, TZVBreakStyle::zvbsLine, clRed);
  for (int i = 1; i >= 0; --i) data.SetListMarkerInfo(i, 0, 0, 1, 0, false);
}

constexpr unsigned Bit(TZVSaveOption o) { return SaveOptionBit(o); }

}  // namespace

TEST(ContentAsHtml, TheRunningGeneratorsSettingsAndKindChooseTheWritersOptions) {
  THtmlEditor t;
  ListAndRule(*t.Control);
  const TZVSaveCSSOptions utf8{TZVSaveCSSOption::zvcssUTF8};
  const TZVSaveCSSOptions noStyle0{TZVSaveCSSOption::zvcssUTF8, TZVSaveCSSOption::zvcssDefault0Style};
  const unsigned markers = Bit(TZVSaveOption::zvsoMarkersAsText), default0 = Bit(TZVSaveOption::zvsoDefault0Style),
                 xhtml = Bit(TZVSaveOption::zvsoXHTML);
  struct TCase {
    const char* Name;
    std::optional<QString> Kind;  // no running generator without one
    std::optional<bool> NumberingAsText, NormalStyleExport;
    unsigned Options;
    TZVSaveCSSOptions Css;
  };
  const TCase cases[] = {
      {"no generator", std::nullopt, true, false, 0x5124, utf8},
      {"html, settings unset", QStringLiteral("html"), std::nullopt, std::nullopt, 0x5124, utf8},
      {"html, numbering false, normal style true", QStringLiteral("html"), false, true, 0x5124, utf8},
      {"html, numbering as text", QStringLiteral("html"), true, std::nullopt, 0x5124 | markers, utf8},
      {"chm, no normal style", QStringLiteral("chm"), std::nullopt, false, 0x5124 | default0, noStyle0},
      {"epub", QStringLiteral("epub"), std::nullopt, std::nullopt, 0x5124 | xhtml, utf8},
      {"mobi, all three", QStringLiteral("mobi"), true, false, 0x5124 | markers | default0 | xhtml, noStyle0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<vlx::test::TScopedFakeGenerator> generator;
    if (c.Kind) {
      generator.emplace(*c.Kind);
      if (c.NumberingAsText) generator->Settings.insert(QStringLiteral("NumberingAsText"), *c.NumberingAsText);
      if (c.NormalStyleExport) generator->Settings.insert(QStringLiteral("NormalStyleExport"), *c.NormalStyleExport);
    }
    QString css, expectedCss;
    const QString html = t.Editor.GetContentAsHtml(t.Control, css);
    EXPECT_EQ(html, t.Direct(c.Options, c.Css, expectedCss));
    EXPECT_EQ(css, expectedCss);
  }
  // Each addition changes what is written, so the comparisons above tell the options apart.
  QString a, b;
  EXPECT_NE(t.Direct(0x5124, utf8, a), t.Direct(0x5124 | markers, utf8, b));
  EXPECT_NE(t.Direct(0x5124, utf8, a), t.Direct(0x5124 | xhtml, utf8, b));
  t.Direct(0x5124, utf8, a);
  t.Direct(0x5124 | default0, noStyle0, b);
  EXPECT_NE(a, b);
}

TEST(ContentAsHtml, TheProgressHandlerIsBoundForTheCallOnlyAlsoWhenTheSaveFails) {
  THtmlEditor t;
  // The writer reports progress for documents of more than 1000 items.
  QByteArray body;
  for (int i = 0; i < 1200; ++i) body += "0 1 0 0 0\r\nline\r\n";
  t.Load(body);
  TZVDataRootEvents& events = t.Control->RootEvents();
  int earlier = 0;
  events.OnProgress = [&earlier](TZVLongOperation, TZVProgressStage, int) { ++earlier; };

  vlx::test::TScopedFakeGenerator generator;
  QString css;
  t.Editor.GetContentAsHtml(t.Control, css);
  ASSERT_FALSE(generator.Progress.isEmpty());
  EXPECT_EQ(generator.Progress.first(), std::pair(0, 0));
  EXPECT_EQ(generator.Progress.last().first, 2);
  EXPECT_EQ(earlier, 0);
  // The control's own handler is back.
  ASSERT_TRUE(events.OnProgress);
  events.OnProgress(TZVLongOperation::zvloHTMLWrite, TZVProgressStage::zvpstgRunning, 5);
  EXPECT_EQ(earlier, 1);

  // A save that fails half-way: the caller gets the failure, the handler is restored.
  generator.Progress.clear();
  events.OnSaveItemToFile = [](const QString&, TCustomZVData&, int anItemNo, TZVSaveFormat, QString&, bool&) {
    if (anItemNo == 1100) throw std::runtime_error("disk full");
  };
  EXPECT_THROW(t.Editor.GetContentAsHtml(t.Control, css), EVlxEditorContentError);
  EXPECT_FALSE(generator.Progress.isEmpty());
  const int before = generator.Progress.size();
  events.OnProgress(TZVLongOperation::zvloHTMLWrite, TZVProgressStage::zvpstgRunning, 5);
  EXPECT_EQ(earlier, 2);
  EXPECT_EQ(generator.Progress.size(), before);
}
