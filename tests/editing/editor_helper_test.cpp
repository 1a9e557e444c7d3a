// The editor helper's key rules without a window (Tab indentation, heading promotion and
// demotion, the word at the caret and Ctrl+K against the shortcuts), read links as hyperlink
// strings, and the caret of MoveCarretToEnd.
#include <gtest/gtest.h>

#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvparastyles.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/vlx_editor.h"
#include "services/events.h"
#include "services/options/settings.h"

using namespace vlx::editing;
using namespace vlx::model;

namespace {

// Puts Helper into the editing part of the run session for as long as the object lives, so code
// that asks the session finds this one. The destructor empties the slot instead of restoring an
// earlier value, so two of these objects must not overlap.
struct THelperEditor {
  TVlxEditorHelper Helper{vlx::data::RunDataSession()};
  TVlxEditor Editor{vlx::data::RunDataSession()};
  TCustomZediVeruEdit* Control = nullptr;
  THelperEditor() {
    // Set before the control is created and cleared after it is destroyed, so the slot is filled
    // for the control's whole life.
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditorHelper = &Helper;
    Control = Editor.CreateTemporaryEditor();
  }
  ~THelperEditor() {
    Editor.DestroyTemporaryEditor(Control);
    vlx::editing::EditingPartOf(vlx::data::RunDataSession()).VlxEditorHelper = nullptr;
  }
  TCustomZVData& Data() { return Control->RVData(); }
  // Goes through the item's current ParaNo on each call, because an indent may move the paragraph
  // to another style instead of changing the one it had.
  const TParaInfo& Para() { return Control->Style()->ParaStyles()[Data().GetItem(0)->ParaNo]; }
};

constexpr std::uint16_t kShift = vlx::services::ssShift;
constexpr std::uint16_t kCtrl = vlx::services::ssCtrl;

TEST(EditorHelperKeys, TabIndentsByStepsUpToTheLimitAndShiftTabOutdents) {
  THelperEditor t;
  t.Data().AddNL(QStringLiteral("abc"), 0, 0);
  // Text offsets count from 1, so this is the place before "a", where Tab indents.
  t.Control->SetCaret(0, 1);
  struct TStep {
    std::uint16_t Shift;
    bool Handled;
    int First, Left;
  };
  // The first Tab sets the first-line indent to 48 and leaves the left one at 0. The next ten
  // raise the left indent from 48 to 480, so steps 0 to 10 are handled and step 11 is refused.
  std::vector<TStep> steps = {{0, true, 48, 0}};
  for (int left = 48; left <= 480; left += 48) steps.push_back({0, true, 48, left});
  steps.push_back({0, false, 48, 480});     // never above the limit
  steps.push_back({kShift, true, 0, 480});  // the first-line indent goes first
  steps.push_back({kShift, true, 0, 432});
  int n = 0;
  for (const TStep& s : steps) {
    // KeyPress takes the key by reference and turns it into the null character when it handles it,
    // so every step needs a fresh one.
    QChar key = u'\t';
    t.Control->KeyPress(key, s.Shift);
    EXPECT_EQ(key.isNull(), s.Handled) << "step " << n;
    EXPECT_EQ(t.Para().FirstIndent(), s.First) << "step " << n;
    EXPECT_EQ(t.Para().LeftIndent(), s.Left) << "step " << n;
    ++n;
  }
  // Inside the text, or with a selection, Tab types a tab.
  t.Control->SetCaret(0, 2);
  QChar key = u'\t';
  t.Control->KeyPress(key, 0);
  EXPECT_EQ(key, QChar(u'\t'));
  // Offsets 1 to 3 select "ab". The key variable can be used again because the press before left
  // it a tab.
  t.Control->SetSelection(0, 1, 0, 3);
  t.Control->KeyPress(key, 0);
  EXPECT_EQ(key, QChar(u'\t'));
}

TEST(EditorHelperKeys, PromotionAndDemotionStayWithinTheHeadingLevels) {
  struct TCase {
    int Level, Promoted, Demoted;
  };
  // Promotion takes one off and stops at 1, so 8 gives 7 and 10 gives 9. Demotion adds one, but
  // from 9 and 10 it comes round to 2. The levels 11 and -1 get the same answers as level 1.
  for (const TCase& c : {TCase{1, 1, 2}, TCase{2, 1, 3}, TCase{8, 7, 9}, TCase{9, 8, 2}, TCase{10, 9, 2},
                         TCase{11, 1, 2}, TCase{-1, 1, 2}}) {
    EXPECT_EQ(TVlxEditorHelper::PromotedLevel(c.Level), c.Promoted) << c.Level;
    EXPECT_EQ(TVlxEditorHelper::DemotedLevel(c.Level), c.Demoted) << c.Level;
  }
}

TEST(EditorHelperKeys, CtrlKGivesTheWordAtTheCaretUnlessAShortcutHoldsIt) {
  THelperEditor t;
  t.Data().AddNL(QStringLiteral("add keyword, here"), 0, 0);
  auto events = vlx::data::FindService<vlx::services::IVlxCliServiceEvents>();
  auto settings = vlx::data::FindService<vlx::services::IVlxCliOptionsSettings>();
  ASSERT_TRUE(events && settings);
  QStringList words;
  // The handler refers to words, so the list is declared first: locals go in reverse order and the
  // subscription ends before the list does.
  auto subscription = events->OnAddWordToKeywords().Subscribe([&](QObject*, const QString& aWord) { words << aWord; });
  struct TCase {
    int Offset;
    const char* Word;
  };
  // The delimiters are a single space here, so the comma belongs to the word.
  for (const TCase& c : {TCase{1, "add"}, TCase{6, "keyword,"}, TCase{13, "keyword,"}, TCase{18, "here"}}) {
    words.clear();
    // Offset 6 is inside "keyword,", 13 is after its comma and before the space, and 18 is after
    // the last letter of "here". A caret touching the end of a word still finds that word.
    t.Control->SetCaret(0, c.Offset);
    int key = 75;
    EXPECT_TRUE(t.Control->KeyDown(key, kCtrl));
    EXPECT_EQ(words, QStringList{QString::fromLatin1(c.Word)}) << c.Offset;
  }
  const std::uint16_t ctrlK = vlx::services::TextToShortCut(QStringLiteral("Ctrl+K"));
  // With the combination assigned to a style, the same press must no longer report a word. KeyDown
  // then returns false and sets the key to 0, where the presses above returned true.
  settings->SetShortCutFor(QStringLiteral("StyleNormal"), ctrlK);
  words.clear();
  int key = 75;
  EXPECT_FALSE(t.Control->KeyDown(key, kCtrl));
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(words.isEmpty());
  // The settings come from a service and not from this test, so the shortcut is taken back with 0
  // before later tests press Ctrl+K.
  settings->SetShortCutFor(QStringLiteral("StyleNormal"), 0);
}

TEST(EditorHelperLinks, ReadLinksBecomeHyperlinkStringsThatReadBackWhole) {
  THelperEditor t;
  // The callback belongs to the run session, which outlives this test, so the old one is kept and
  // put back at the end.
  const auto saved = vlx::data::RunDataSession().VlxUIGetCurrentTopic;
  vlx::data::RunDataSession().VlxUIGetCurrentTopic = [] { return QStringLiteral("T1"); };
  struct TCase {
    const char* Target;
    const char* Extras;
    const char* Tag;
    TVlxHyperlinkInfo Info;
  };
  using K = TVlxHyperlinkKind;
  // A target that is just "#x" is completed with the current topic, here T1. A field holding a
  // comma or a quote is put in quotes and its inner quotes are doubled; without that the comma in
  // "q=1,2" would split the address when the string is read back.
  for (const TCase& c : {TCase{"#x", "", "topiclink,T1,x,", {K::vlkTopic, "T1", "x", ""}},
                         TCase{"https://a.org/?q=1,2",
                               "",
                               "urltopic,\"https://a.org/?q=1,2\",,",
                               {K::vlkInternetMail, "https://a.org/?q=1,2", "", ""}},
                         TCase{"say \"hi\"",
                               "class=\"k\"",
                               "urltopic,\"say \"\"hi\"\"\",,\"class=\"\"k\"\"\"",
                               {K::vlkInternetMail, "say \"hi\"", "", "class=\"k\""}}}) {
    std::int32_t style = 0;
    QString tag, name;
    t.Helper.DoOnReadHyperlink(t.Data(), QString::fromUtf8(c.Target), QString::fromUtf8(c.Extras),
                               TZVLoadFormat::zvlfHTML, style, tag, name);
    EXPECT_EQ(tag, QString::fromUtf8(c.Tag)) << c.Target;
    TVlxHyperlinkInfo info;
    // Reading the string back must give the same kind, target, anchor and extras, which shows that
    // the quoting loses nothing.
    EXPECT_TRUE(GetHyperlinkInfoFromString(tag, info)) << c.Target;
    EXPECT_EQ(info, c.Info) << c.Target;
  }
  std::int32_t style = 0;
  QString tag = QStringLiteral("kept"), name;
  // With an empty target the handler leaves the tag it was given, so "kept" survives.
  t.Helper.DoOnReadHyperlink(t.Data(), QString(), QString(), TZVLoadFormat::zvlfRTF, style, tag, name);
  EXPECT_EQ(tag, QStringLiteral("kept"));
  vlx::data::RunDataSession().VlxUIGetCurrentTopic = saved;
}

TEST(EditorHelperCaret, MoveCarretToEndStandsAfterTheLastCharacter) {
  THelperEditor t;
  t.Editor.MoveCarretToEnd(t.Control);  // an empty document: nothing to do
  // An item number of -1 means that there is no current item.
  EXPECT_EQ(t.Control->CurItemNo(), -1);
  t.Data().AddNL(QStringLiteral("first"), 0, 0);
  t.Data().AddNL(QStringLiteral("last"), 0, 0);
  t.Editor.MoveCarretToEnd(t.Control);
  EXPECT_EQ(t.Control->CurItemNo(), 1);
  // "last" has four characters, so the place after them is offset 5.
  EXPECT_EQ(t.Control->CurOffset(), 5);
  ASSERT_TRUE(t.Control->InsertText(QStringLiteral("!")));
  EXPECT_EQ(t.Editor.GetContentAsText(t.Control), QStringLiteral("first\r\nlast!"));
}

TEST(EditorHelperReports, TemporaryReportHelpersLayOutAViewerOfTheirOwnInAReportContext) {
  THelperEditor t;
  vlx::doclayout::TZVReportHelper* report = t.Editor.CreateTemporaryReportHelper();
  ASSERT_NE(report, nullptr);
  TCustomZediVeru* viewer = t.Editor.ReportViewer(report);
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->IsEditor());
  // Compares addresses: the helper lays out the viewer's own document, not a copy of it.
  EXPECT_EQ(&report->Document(), &viewer->RVData());
  EXPECT_FALSE(viewer->Options().Contains(TZVOption::zvoShowCheckpoints));
  EXPECT_TRUE(t.Control->Options().Contains(TZVOption::zvoShowCheckpoints));
  EXPECT_TRUE(viewer->RootProperties().UseStyleTemplates);
  // The report context is a property of the document asked about, so the ordinary editor's
  // document does not count as one even while the helper exists.
  EXPECT_TRUE(IsReportContext(&viewer->RVData()));
  EXPECT_FALSE(IsReportContext(&t.Data()));
  t.Editor.DestroyTemporaryReportHelper(nullptr);
  t.Editor.DestroyTemporaryReportHelper(report);
  // Null was accepted above, but a helper that has already been destroyed is refused with an
  // exception.
  EXPECT_THROW(t.Editor.DestroyTemporaryReportHelper(report), EVlxEditorControlError);
  EXPECT_FALSE(IsReportContext(&t.Data()));
}

}  // namespace
