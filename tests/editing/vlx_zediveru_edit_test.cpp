// The topic editor's control: Ctrl+Shift+Space types one no-break space, other chords go on to
// the key handlers, and every paste, a refused one too, is followed by OnAfterPaste.
#include "editing/editor/vlx_zediveru_edit.h"

#include <gtest/gtest.h>

#include "tests/editing/clipboard_memory.h"
#include "services/options/settings.h"

namespace vlx::editing {
namespace {

using vlx::services::ssCtrl;
using vlx::services::ssShift;

constexpr int kSpace = 0x20;

// The key handler captures this, so an instance must not be copied or moved: the handler would go
// on counting in the old object.
struct TTopicControl {
  vlx::model::TZVStyle Style;
  TVlxZediVeruEdit Edit{&Style};
  int KeyDowns = 0;
  TTopicControl() {
    Edit.RVData().AddNL(QStringLiteral("one two"), 0, 0);
    Edit.OnKeyDown = [this](TCustomZediVeru&, int&, std::uint16_t) { ++KeyDowns; };
  }
  QString Text() { return Edit.RVData().GetItem(0)->ItemText; }
};

TEST(TopicEditorControl, CtrlShiftSpaceTypesOneNoBreakSpace) {
  struct TCase {
    const char* Name;
    int SelStart, SelEnd;
    std::uint16_t Shift;
    QString Text;
    bool Left;
  };
  const QString nbsp(QChar(0x00A0));
  // Offsets count from 1, so 4 is the place after "one" and 8 the end of the seven characters. The
  // selection from 4 to 8 covers " two", which the no-break space replaces.
  const TCase cases[] = {
      {"at the caret", 4, 4, ssCtrl | ssShift, QStringLiteral("one") + nbsp + QStringLiteral(" two"), false},
      {"over a selection", 4, 8, ssCtrl | ssShift, QStringLiteral("one") + nbsp, false},
      {"Ctrl alone goes on", 4, 4, ssCtrl, QStringLiteral("one two"), true},
      {"Shift alone goes on", 4, 4, ssShift, QStringLiteral("one two"), true},
  };
  for (const TCase& c : cases) {
    TTopicControl t;
    t.Edit.SetSelection(0, c.SelStart, 0, c.SelEnd);
    // The key is a fresh variable for each case, since key handlers take it by reference and may
    // change it.
    int key = kSpace;
    EXPECT_EQ(t.Edit.KeyDown(key, c.Shift), c.Left) << c.Name;
    EXPECT_EQ(t.Text(), c.Text) << c.Name;
    // A chord the control uses itself must not reach the handler as well.
    EXPECT_EQ(t.KeyDowns, c.Left ? 1 : 0) << c.Name;
  }
}

TEST(TopicEditorControl, EveryPasteIsFollowedByTheEvent) {
  TMemoryClipboard clipboard;
  clipboard.Forms = {{QString::fromLatin1(kTextMimeType), "x"}};
  SetEditorClipboard(&clipboard);
  TTopicControl t;
  int after = 0;
  t.Edit.OnAfterPaste = [&](TVlxZediVeruEdit& aSender) {
    EXPECT_EQ(&aSender, &t.Edit);
    ++after;
  };
  t.Edit.SetCaret(0, 1);
  EXPECT_TRUE(t.Edit.Paste());
  EXPECT_EQ(after, 1);
  t.Edit.ReadOnly = true;  // refused
  // The refused paste returns false, yet the count below still goes up.
  EXPECT_FALSE(t.Edit.Paste());
  EXPECT_EQ(after, 2);
  // Offset 1 is the start of the text, so the x goes in front; a single x shows that the refused
  // paste inserted nothing.
  EXPECT_EQ(t.Text(), QStringLiteral("xone two"));
  // The clipboard is a local of this test, so the pointer to it is taken back before it goes out
  // of scope.
  SetEditorClipboard(nullptr);
}

}  // namespace
}  // namespace vlx::editing
