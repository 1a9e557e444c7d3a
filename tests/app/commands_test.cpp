// The project commands over a small project without widgets: the enabling rules, adding topics
// and keywords, the cancel-edit broadcasts before each tree change, the topic clipboard, the
// history and the find results. The trees and the window are scripted stand-ins.
#include "app/commands/project_commands.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <set>

#include "app/actions/project_command_actions.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_properties.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "tests/editing/clipboard_memory.h"
#include "services/messages.h"
#include "services/topic_clipboard.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using vlx::app::TVlxCommandRule;
using vlx::app::TVlxProjectTree;
using vlx::app::TVlxTopicAddMode;
using vlx::test::TRecordingNotification;

// Shared by all the tests of this program, since it is built once before they run.
vlx::test::TIsolatedHome IsolatedHome;

// The answer for Yes given to the recorded questions. The tests that need a No return 7 instead.
constexpr int mrYes = 6;

// The trees as the commands see them: current and selected ids, the focus, and what was asked.
class TScriptedTrees : public vlx::app::IVlxProjectTrees {
 public:
  bool HasTree(TVlxProjectTree) const override { return true; }
  // An empty string means that the tree has no current node. The lookup goes through find because
  // the method is const and must not add an entry.
  QString CurrentNodeId(TVlxProjectTree aTree) const override {
    auto it = Current.find(aTree);
    return it == Current.end() ? QString() : it->second;
  }
  QStringList SelectedNodeIds(TVlxProjectTree aTree) const override {
    auto it = Selected.find(aTree);
    return it == Selected.end() ? QStringList() : it->second;
  }
  // Refuses an empty id and, if Exists is set, one it does not know. In both cases it returns
  // before touching the state, so the old selection remains; the history test needs this for a
  // deleted topic.
  bool SelectNode(TVlxProjectTree aTree, const QString& anId) override {
    if (anId.isEmpty() || (Exists && !Exists(anId))) return false;
    // Told before Current changes, with the id being left, and only when the topic really changes.
    // On the first selection that id is empty.
    if (aTree == TVlxProjectTree::Topics && OnTopicFocus && anId != CurrentNodeId(aTree)) OnTopicFocus(CurrentNodeId(aTree));
    Current[aTree] = anId;
    Selected[aTree] = {anId};
    return true;
  }
  // Changes the selected nodes but leaves the current one alone, unlike SelectNode, which sets
  // both.
  void SelectNodes(TVlxProjectTree aTree, const QStringList& anIds) override { Selected[aTree] = anIds; }
  bool TreeHasFocus(TVlxProjectTree aTree) const override { return Focused.count(aTree) > 0; }
  // Replaces the whole set, so focusing one tree takes the focus from the others.
  void FocusTree(TVlxProjectTree aTree) override { Focused = {aTree}; }
  void EditCurrentCaption(TVlxProjectTree aTree) override { Edited.push_back({aTree, CurrentNodeId(aTree)}); }

  // Sets the state for a test directly, past the Exists check and without telling OnTopicFocus.
  // The first id becomes the current one; with an empty list value(0) gives an empty string, so
  // there is no current node.
  void Select(TVlxProjectTree aTree, const QStringList& anIds) {
    Selected[aTree] = anIds;
    Current[aTree] = anIds.value(0);
  }

  std::map<TVlxProjectTree, QString> Current;
  std::map<TVlxProjectTree, QStringList> Selected;
  std::set<TVlxProjectTree> Focused;
  // Records each caption edit with the node current at that time, so a test can tell that the new
  // node was selected before its editor was opened.
  std::vector<std::pair<TVlxProjectTree, QString>> Edited;
  // When this is left empty, SelectNode accepts any id that is not empty.
  std::function<bool(const QString&)> Exists;
  // The topic tree about to focus another node, leaving the one given.
  std::function<void(const QString&)> OnTopicFocus;
};

// Only the saving of the frame is scripted, through OnSave; the other operations do nothing.
class TScriptedWindow : public vlx::app::IVlxMainWindowOps {
 public:
  bool IsShown() const override { return true; }
  void FocusFirstTopic(bool) override {}
  void SaveCurrentFrameToDB() override {
    if (OnSave) OnSave();
  }
  void PostOpenWithMigration(const QString&) override {}
  void CloseWindow() override {}
  std::function<void()> OnSave;
};

// The answers of the input box, and what it was asked.
class TScriptedView : public vlx::app::IVlxCommandsView {
 public:
  bool TextControlCan(vlx::app::TVlxEditCommand) const override { return false; }
  void TextControlRun(vlx::app::TVlxEditCommand) override {}
  // Records the title and the prompt as "title|prompt" and ignores the proposed text. An Answer
  // without a value plays the cancelled box, which is also the state at the start.
  std::optional<QString> InputQuery(const QString& aTitle, const QString& aPrompt, const QString&) override {
    Asked.append(aTitle + u'|' + aPrompt);
    return Answer;
  }
  std::optional<QString> Answer;
  QStringList Asked;
};

// Receives the broadcasts as a form would, each with what the test finds at that moment.
class TBroadcastLog : public vlx::services::IVlxMessageReceiver {
 public:
  // Registers itself for as long as it lives. The logs are local variables of a test, so the
  // destructor has to take the registration back, or later broadcasts would reach a dead object.
  TBroadcastLog() { vlx::services::RegisterForm(this); }
  ~TBroadcastLog() override { vlx::services::RegisterForm(this, true); }
  void HandleVlxMessage(vlx::services::TVlxMessage& aMessage) override {
    // Writes the message number in hexadecimal and, if State is set, a space and its answer. State
    // is called during the broadcast, so the text shows the project at that moment, for example
    // "0x8043 here/0/0".
    Received.append(QStringLiteral("0x%1%2").arg(aMessage.Msg, 0, 16).arg(State ? QStringLiteral(" ") + State() : QString()));
  }
  QStringList Received;
  std::function<QString()> State;
};

// Each test gets a new project with a root topic and two topics, A and B, below it in that order.
// Several expected indices and counts depend on this start.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("commands.vlx"))).isEmpty());
    FUI = std::make_unique<vlx::app::TVlxUI>(Session());
    FCommands = std::make_unique<vlx::app::TVlxProjectCommands>(Session());
    // The commands get plain pointers to the trees, the window and the UI, which belong to the
    // fixture.
    FCommands->SetTrees(&FTrees);
    FCommands->SetMainWindow(&FWindow);
    FCommands->SetVlxUI(FUI.get());
    // An id counts as existing if a topic or a keyword with a caption has it. Library ids fail
    // this check, so tests set the library selection with Select, which does not ask.
    FTrees.Exists = [this](const QString& anId) {
      return !Topics().GetTopicCaption(anId).isEmpty() || !Session().VlxKeywords->GetKeywordCaption(anId).isEmpty();
    };
    Root = Topics().GetProjectTopic();
    A = Topics().CreateTopic();
    B = Topics().CreateTopic();
    // The messages and the answer are static and shared between tests, so they are set anew here.
    // Questions get a Yes unless a test says otherwise.
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Answer = [](const QString&) { return mrYes; };
    // Empties the topic clipboard, since the enabling rule for Paste is expected to be false
    // before the first copy.
    if (auto clipboard = vlx::data::FindService<vlx::services::IVlxCliServiceTopicClipboard>())
      clipboard->SetTopicData(QByteArray());
  }
  // Takes things down in the reverse order of their making: the commands use the UI, and both were
  // built on the session. The answer goes first, as a test may have left its own there.
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    FCommands.reset();
    FUI.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  vlx::data::TVlxTopics& Topics() const { return *Session().VlxTopics; }
  // Returns only the direct children, in the project's order, so an index in this list is the
  // position among the siblings.
  QStringList Children(const QString& aParent) const {
    QStringList ids;
    for (const auto& info : Topics().GetTopicDirectChildrenList(aParent)) ids.append(info.Id);
    return ids;
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::app::TVlxUI> FUI;
  std::unique_ptr<vlx::app::TVlxProjectCommands> FCommands;
  // The trees and the window are declared after the commands and so would be destroyed before
  // them. TearDown resets the commands earlier, while both still exist.
  TScriptedTrees FTrees;
  TScriptedWindow FWindow;
  QString Root, A, B;
};

TEST_F(Commands, EnablingRulesFollowTheTreesTheClipboardAndTheLists) {
  const QString rootKeyword = Session().VlxKeywords->GetProjectKeyword();
  const QString keyword = Session().VlxKeywords->CreateKeyword();
  vlx::data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
  const QString item = library.CreateItem();
  const QString folder = library.CreateItem();
  library.SetItemKind(folder, vlx::data::likFolder);
  QString systemVariable;
  // Keeps the id of the last system variable in the list; which one it is does not matter, but
  // there must be one, as the next line checks.
  for (const auto& info : library.GetItemList({vlx::data::likSystemVariable})) systemVariable = info.Id;
  ASSERT_FALSE(systemVariable.isEmpty());
  const QString libraryRoot = QString::fromUtf16(vlx::data::LibraryRootId);

  // An empty id stands for no selection in that tree.
  struct TCase {
    const char* Name;
    QString Topic, Keyword, Item;
    bool TocFocused;
    TVlxCommandRule Rule;
    bool Expected;
  };
  using R = TVlxCommandRule;
  // Pairs of cases show where the rules part. The project topic can be renamed but does not count
  // as a selected topic. A folder can be edited like any library item but cannot be used with a
  // topic, while a system variable is the reverse.
  const TCase cases[] = {
      {"topic: a topic", A, {}, {}, false, R::TopicSelected, true},
      {"topic: the project topic", Root, {}, {}, false, R::TopicSelected, false},
      {"topic: none", {}, {}, {}, false, R::TopicSelected, false},
      {"topic or project: the project topic", Root, {}, {}, false, R::TopicOrProjectSelected, true},
      {"topic or project: none", {}, {}, {}, false, R::TopicOrProjectSelected, false},
      {"rename: the project topic selected", Root, {}, {}, false, R::TopicsSelected, true},
      {"keyword: below the root", {}, keyword, {}, false, R::KeywordSelected, true},
      {"keyword: the root", {}, rootKeyword, {}, false, R::KeywordSelected, false},
      {"topic and keyword", A, keyword, {}, false, R::TopicAndKeywordSelected, true},
      {"topic and keyword: project topic", Root, keyword, {}, false, R::TopicAndKeywordSelected, false},
      {"library: an item", {}, {}, item, false, R::LibraryItemSelectedNotSystem, true},
      {"library: a folder", {}, {}, folder, false, R::LibraryItemSelectedNotSystem, true},
      {"library: a system variable", {}, {}, systemVariable, false, R::LibraryItemSelectedNotSystem, false},
      {"library: the root", {}, {}, libraryRoot, false, R::LibraryItemSelectedNotSystem, false},
      {"topic and library: an item", A, {}, item, false, R::TopicAndLibraryItemSelected, true},
      {"topic and library: a folder", A, {}, folder, false, R::TopicAndLibraryItemSelected, false},
      {"topic and library: a system variable", A, {}, systemVariable, false, R::TopicAndLibraryItemSelected, true},
      {"copy: a topic, tree focused", A, {}, {}, true, R::Copy, true},
      {"copy: the project topic", Root, {}, {}, true, R::Copy, false},
      {"copy: tree not focused", A, {}, {}, false, R::Copy, false},
      {"paste: an empty clipboard", A, {}, {}, true, R::Paste, false},
      {"history: empty stacks", A, {}, {}, false, R::HistoryPrevious, false},
      {"find results: none", A, {}, {}, false, R::SearchClearResults, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Sets all three trees in every case, even to nothing, so that no selection from the case
    // before can decide the result.
    FTrees.Select(TVlxProjectTree::Topics, c.Topic.isEmpty() ? QStringList() : QStringList{c.Topic});
    FTrees.Select(TVlxProjectTree::Keywords, c.Keyword.isEmpty() ? QStringList() : QStringList{c.Keyword});
    FTrees.Select(TVlxProjectTree::Library, c.Item.isEmpty() ? QStringList() : QStringList{c.Item});
    FTrees.Focused.clear();
    if (c.TocFocused) FTrees.Focused.insert(TVlxProjectTree::Topics);
    EXPECT_EQ(FCommands->RuleHolds(c.Rule), c.Expected);
  }

  // The clipboard, the history and the find results, as they fill.
  FTrees.Select(TVlxProjectTree::Topics, {A});
  FTrees.Focused = {TVlxProjectTree::Topics};
  // Copying A with the topic tree focused is what turns the Paste rule from false, as in the
  // table, to true.
  FCommands->Copy();
  EXPECT_TRUE(FCommands->RuleHolds(R::Paste));
  // Reports that A is being left, which puts it on the stack of previous topics. Nothing has been
  // stepped back yet, so the Next rule stays false.
  FCommands->History().BeforeTopicFocusChange(A);
  EXPECT_TRUE(FCommands->RuleHolds(R::HistoryPrevious));
  EXPECT_FALSE(FCommands->RuleHolds(R::HistoryNext));
  // A result line holds its text, a topic id, a start and a length. The summary has no topic and
  // -1 for both numbers, so it can be cleared but not located.
  FCommands->FindResults().Lines = {{QStringLiteral("Search results: 1 items found..."), QString(), -1, -1}, {QStringLiteral("x"), A, 0, 1}};
  EXPECT_TRUE(FCommands->RuleHolds(R::SearchClearResults));
  FCommands->FindResults().SelectedIndex = 0;
  EXPECT_FALSE(FCommands->RuleHolds(R::SearchLocate));  // the summary line
  FCommands->FindResults().SelectedIndex = 1;
  EXPECT_TRUE(FCommands->RuleHolds(R::SearchLocate));

  // Every rule answers false with the project closed, but Always and the lists'.
  Session().VlxProjects->CloseProject();
  // A is still selected in the tree and the clipboard still has its data, so these rules must
  // check for an open project themselves.
  for (R rule : {R::ProjectIsOpen, R::TopicSelected, R::TopicOrProjectSelected, R::TopicsSelected, R::KeywordSelected,
                 R::LibraryItemSelectedNotSystem, R::Copy, R::Paste})
    EXPECT_FALSE(FCommands->RuleHolds(rule)) << int(rule);
}

// Checks the link between an action's name, its rule and its shortcut, then runs one action
// through the list to see that the rule is applied.
TEST_F(Commands, TheActionsCarryTheirRulesAndShortcuts) {
  vlx::app::TVlxActionList list;
  vlx::app::RegisterProjectCommandActions(list, *FCommands);
  struct TCase {
    const char* Name;
    TVlxCommandRule Rule;
    // A Ctrl flag combined with the letter's code; 0 means that the action has no shortcut.
    std::uint16_t ShortCut;
  };
  const TCase cases[] = {
      {"actnTocAdd", TVlxCommandRule::ProjectIsOpen, 0},
      {"actnTocAddAfter", TVlxCommandRule::TopicSelected, 0},
      {"actnTocRename", TVlxCommandRule::TopicsSelected, 0},
      {"actnKeywordAssociation", TVlxCommandRule::TopicAndKeywordSelected, 0},
      {"actnCopy", TVlxCommandRule::Copy, vlx::services::scCtrl | 'C'},
      {"actnCut", TVlxCommandRule::Copy, vlx::services::scCtrl | 'X'},
      {"actnPaste", TVlxCommandRule::Paste, vlx::services::scCtrl | 'V'},
      {"actnHistoryPrevious", TVlxCommandRule::HistoryPrevious, 0},
      {"actnTopicCustomPropertyDelete", TVlxCommandRule::CustomPropertySelected, 0},
      {"actnTopicCustomPropertyRename", TVlxCommandRule::CustomPropertySelected, 0},
      {"actnTocExtendedView", TVlxCommandRule::ProjectIsOpen, 0},
      {"actnTopicStats", TVlxCommandRule::ProjectIsOpen, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The pointer is checked with ASSERT because the lines after it use it.
    vlx::app::TVlxAction* action = list.Find(QString::fromLatin1(c.Name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(vlx::app::ProjectCommandRule(action->Name()), c.Rule);
    EXPECT_EQ(action->ShortCut().ShortCutValue(), c.ShortCut);
  }
  // The four visibility actions are one radio group; running one follows the rule.
  EXPECT_EQ(list.Find(QStringLiteral("actnTopicVisible"))->GroupIndex(),
            list.Find(QStringLiteral("actnTopicHidden"))->GroupIndex());
  FTrees.Select(TVlxProjectTree::Topics, {});
  // With no topic selected the rule fails, so Execute answers false and does not call the command.
  // The root still has just A and B afterwards.
  EXPECT_FALSE(list.Find(QStringLiteral("actnTocAddBefore"))->Execute());
  EXPECT_EQ(Children(Root).size(), 2);
}

// The same key can mean something else, or nothing, in another tree, and the modifiers must match
// exactly: 0x20 alone toggles the association in the keyword tree, but with Ctrl it does nothing.
// An empty name means that the tree leaves the key alone.
TEST(CommandKeys, EachTreeHasItsOwnKeysAndOnlyWithTheirModifiers) {
  using vlx::app::ProjectTreeKeyAction;
  using vlx::services::ssCtrl;
  using vlx::services::ssShift;
  struct TCase {
    TVlxProjectTree Tree;
    std::uint16_t Key;
    vlx::services::TShiftState Shift;
    const char* Expected;
  };
  const TCase cases[] = {
      {TVlxProjectTree::Topics, 0x2D, ssCtrl, "actnTocAdd"},
      {TVlxProjectTree::Topics, 0x2D, ssCtrl | ssShift, "actnTocAddChild"},
      {TVlxProjectTree::Topics, 0x2D, 0, ""},
      {TVlxProjectTree::Topics, 0x26, ssCtrl, "actnMoveUp"},
      {TVlxProjectTree::Topics, 0x2E, ssCtrl, "actnTocDelete"},
      {TVlxProjectTree::Keywords, 0x2D, ssCtrl, "actnKeywordAdd"},
      {TVlxProjectTree::Keywords, 0x26, ssCtrl, ""},
      {TVlxProjectTree::Keywords, 0x20, 0, "actnKeywordAssociation"},
      {TVlxProjectTree::Keywords, 0x20, ssCtrl, ""},
      {TVlxProjectTree::Library, 0x2E, ssCtrl, "actnLibraryDelete"},
      {TVlxProjectTree::Library, 0x2D, ssCtrl, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProjectTreeKeyAction(c.Tree, c.Key, c.Shift), QLatin1String(c.Expected))
        << int(c.Tree) << " " << c.Key << " " << c.Shift;
}

TEST_F(Commands, AddingATopicPlacesItAppliesTheDefaultsAndOpensTheCaptionEditor) {
  const QString child = Topics().CreateTopic();
  // Places the topic below A, so that the second case can show that plain Add goes to the end of
  // the root's children even when a nested topic is selected.
  Topics().MoveTopic(child, A, vlx::data::vtamAddChild);
  struct TCase {
    const char* Name;
    TVlxTopicAddMode Mode;
    QStringList Selected;
    QString Parent;
    int Index;  // among the parent's children; -1: last
  };
  // The cases share one project, so the siblings grow. Before B gives index 1, since only A comes
  // ahead of it: A, new, B. After A, the first of the two selected, gives 1 again: A, newer, new,
  // B. With nothing selected, adding a child falls back to the root.
  const TCase cases[] = {
      {"add, nothing selected", TVlxTopicAddMode::Add, {}, Root, -1},
      {"add, a topic selected", TVlxTopicAddMode::Add, {child}, Root, -1},
      {"child", TVlxTopicAddMode::AddChild, {A}, A, -1},
      {"before", TVlxTopicAddMode::AddBefore, {B}, Root, 1},
      {"after the first of several selected", TVlxTopicAddMode::AddAfter, {A, B}, Root, 1},
      {"child with nothing selected", TVlxTopicAddMode::AddChild, {}, Root, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FTrees.Select(TVlxProjectTree::Topics, c.Selected);
    FTrees.Edited.clear();
    QStringList defaulted;
    // Set again in each pass because it writes to that pass's own list.
    FCommands->ApplyNewTopicDefaults = [&](const QString& anId) { defaulted.append(anId); };
    const QString id = FCommands->AddTopic(c.Mode);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Topics().GetTopicParent(id), c.Parent);
    const QStringList siblings = Children(c.Parent);
    // An Index of -1 is turned into the last position: with four siblings, 3 is expected.
    EXPECT_EQ(siblings.indexOf(id), c.Index < 0 ? siblings.size() - 1 : c.Index);
    // The defaults apply to every new topic, a selection or not.
    EXPECT_EQ(defaulted, QStringList{id});
    // The new topic must become the current one, not just be created, or the caption editor would
    // open on the old one.
    EXPECT_EQ(FUI->GetCurrentTopic(), id);
    // One edit only: a second caption editor for the same command would fail here.
    ASSERT_EQ(FTrees.Edited.size(), 1u);
    EXPECT_EQ(FTrees.Edited[0].second, id);
    EXPECT_TRUE(FTrees.TreeHasFocus(TVlxProjectTree::Topics));
  }
}

TEST_F(Commands, EachTreeChangeIsPrecededByItsCancelEditMessage) {
  const QString item = Session().VlxLibraryItems->CreateItem();
  const QString keyword = Session().VlxKeywords->CreateKeyword();
  TBroadcastLog log;
  // At each message: whether A is still there, its visibility and kind.
  log.State = [&] {
    // Evaluated at each broadcast, so it tells whether a message was sent before or after the
    // change it belongs to. GetTopicCaption gives an empty string for a deleted topic, which is
    // shown as "gone".
    return QStringLiteral("%1/%2/%3")
        .arg(Topics().GetTopicCaption(A).isEmpty() ? QStringLiteral("gone") : QStringLiteral("here"))
        .arg(Topics().GetTopicVisibility(A))
        .arg(Topics().GetTopicKind(A));
  };
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    QStringList Expected;
  };
  auto& c = *FCommands;
  // The effects add up from case to case, so the order of the rows matters. In the first row both
  // messages still see kind 0; the second row starts with kind 1. There 0x8043 comes before the
  // new visibility (0) and 0x8046 after it (2). Deleting the topic has to be last, since the other
  // rows and State need A; its message still finds A "here".
  const TCase cases[] = {
      {"kind", [&] { c.SetTopicKind(1); }, {"0x8043 here/0/0", "0x804a here/0/0"}},
      {"visibility", [&] { c.SetTopicVisibility(2); }, {"0x8043 here/0/1", "0x8046 here/2/1"}},
      {"move", [&] { c.MoveTopics(vlx::app::TVlxTopicMove::Down); }, {"0x8043 here/2/1"}},
      {"keyword delete", [&] { c.DeleteKeywords(); }, {"0x8044 here/2/1"}},
      {"library delete", [&] { c.DeleteLibraryItems(); }, {"0x8045 here/2/1"}},
      {"topic delete", [&] { c.DeleteTopics(); }, {"0x8043 here/2/1"}},
  };
  // The selections are made once and serve all the cases.
  FTrees.Select(TVlxProjectTree::Topics, {A});
  FTrees.Select(TVlxProjectTree::Keywords, {keyword});
  FTrees.Select(TVlxProjectTree::Library, {item});
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // Drops the messages of the previous command, since the whole list is compared.
    log.Received.clear();
    tc.Run();
    EXPECT_EQ(log.Received, tc.Expected);
  }
  // The messages alone do not prove that the deletions took place, so the three items are looked
  // up as well.
  EXPECT_TRUE(Topics().GetTopicCaption(A).isEmpty());
  EXPECT_TRUE(Session().VlxKeywords->GetKeywordCaption(keyword).isEmpty());
  EXPECT_TRUE(Session().VlxLibraryItems->GetItemCaption(item).isEmpty());

  // A question answered No changes nothing and sends nothing but the library's message.
  TRecordingNotification::Answer = [](const QString&) { return 7; };
  // A is gone by now, so the refused deletion is tried on B.
  FTrees.Select(TVlxProjectTree::Topics, {B});
  log.Received.clear();
  c.DeleteTopics();
  EXPECT_TRUE(log.Received.isEmpty());
  EXPECT_FALSE(Topics().GetTopicCaption(B).isEmpty());
}

TEST_F(Commands, AddKeywordAppliesTheTypedCaptionWithOrWithoutACurrentKeyword) {
  vlx::data::TVlxKeywords& keywords = *Session().VlxKeywords;
  const QString rootKeyword = keywords.GetProjectKeyword();
  const QString parent = keywords.CreateKeyword();
  // The new keywords must end up linked to the selected topic, so A has to be current in each
  // case.
  FTrees.Select(TVlxProjectTree::Topics, {A});
  struct TCase {
    const char* Name;
    QString CurrentKeyword;
    QString Caption;
    bool AsChild;
    QString ExpectedCaption, ExpectedParent;
  };
  // The typed text is trimmed, and blanks alone give the default "New keyword". The last case
  // meets "Inner" from the third under the same parent; names are compared without regard to case,
  // so "inner" becomes "inner 1". Without a current keyword both modes use the root.
  const TCase cases[] = {
      {"no current keyword", {}, QStringLiteral("  Typed  "), false, QStringLiteral("Typed"), rootKeyword},
      {"no current keyword, as child", {}, QStringLiteral("Other"), true, QStringLiteral("Other"), rootKeyword},
      {"a child of the current keyword", parent, QStringLiteral("Inner"), true, QStringLiteral("Inner"), parent},
      {"beside the current keyword", parent, QStringLiteral("Beside"), false, QStringLiteral("Beside"), rootKeyword},
      {"an empty caption", parent, QStringLiteral("   "), true, QStringLiteral("New keyword"), parent},
      {"a caption already there", parent, QStringLiteral("inner"), true, QStringLiteral("inner 1"), parent},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Selects the given keyword afresh, because each added keyword becomes the current one and
    // would otherwise be the parent of the next.
    FTrees.Select(TVlxProjectTree::Keywords, c.CurrentKeyword.isEmpty() ? QStringList() : QStringList{c.CurrentKeyword});
    FTrees.Edited.clear();
    const QString id = FCommands->AddKeyword(c.Caption, c.AsChild);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(keywords.GetKeywordCaption(id), c.ExpectedCaption);
    EXPECT_EQ(keywords.GetKeywordParent(id), c.ExpectedParent);
    // Adding a keyword links it to the topic in the same step, with no separate association
    // command.
    EXPECT_TRUE(Session().VlxTopicsKeywords->AreTopicAndKeywordAssociated(A, id));
    EXPECT_EQ(FUI->GetCurrentKeyword(), id);
    ASSERT_EQ(FTrees.Edited.size(), 1u);
    EXPECT_EQ(FTrees.Edited[0], std::make_pair(TVlxProjectTree::Keywords, id));
  }
}

// Covers the three sources in turn: the word around the caret, a real selection, and a caret
// between blanks.
TEST_F(Commands, AddToKeywordsNamesAKeywordAfterTheSelectionOrTheWordAtTheCaret) {
  vlx::data::TVlxKeywords& keywords = *Session().VlxKeywords;
  const QString rootKeyword = keywords.GetProjectKeyword();
  const QString existing = keywords.CreateKeyword();
  keywords.SetKeywordCaption(existing, QStringLiteral("Printing"));
  FTrees.Select(TVlxProjectTree::Topics, {A});
  vlx::editing::TCustomZediVeruEdit editor;
  // The double blanks are there for a reason: they give the caret a place that touches no word.
  editor.RVData().AddNL(QStringLiteral("Setting up  printing  today"), 0, 0);
  bool focused = false;
  // The commands ask for the editor and its focus through these callbacks at each call, so
  // changing the local flag is enough to switch the focus.
  FCommands->TopicEditorControl = [&editor]() -> vlx::editing::TCustomZediVeru* { return &editor; };
  FCommands->TopicEditorFocused = [&focused] { return focused; };
  editor.SetCaret(0, 15);  // inside "printing"
  EXPECT_TRUE(FCommands->AddSelectionToKeywords().isEmpty()) << "the editor does not have the focus";
  focused = true;
  // The word at the caret: the keyword of that caption, ignoring case, now linked.
  EXPECT_EQ(FCommands->AddSelectionToKeywords(), existing);
  // Taking the word at the caret also selects it in the editor.
  EXPECT_EQ(editor.GetSelText(), QStringLiteral("printing"));
  // The keyword "Printing" was found from the text "printing" and reused, and the missing link to
  // A was added.
  EXPECT_TRUE(Session().VlxTopicsKeywords->AreTopicAndKeywordAssociated(A, existing));
  // A selection, trimmed: a new keyword under the root.
  editor.SetSelection(0, 1, 0, 12);
  // Offsets count from 1 and the end is not included, so 1 to 12 covers eleven characters:
  // "Setting up" and one blank, which is trimmed away.
  const QString made = FCommands->AddSelectionToKeywords();
  ASSERT_FALSE(made.isEmpty());
  EXPECT_EQ(keywords.GetKeywordCaption(made), QStringLiteral("Setting up"));
  EXPECT_EQ(keywords.GetKeywordParent(made), rootKeyword);
  EXPECT_TRUE(Session().VlxTopicsKeywords->AreTopicAndKeywordAssociated(A, made));
  // Blanks alone name nothing.
  editor.SetCaret(0, 12);
  // The caret now stands between the two blanks after "up". Comparing the number of keywords shows
  // that none was made, beyond the empty id returned.
  const int count = int(keywords.GetKeywordList(false).size());
  EXPECT_TRUE(FCommands->AddSelectionToKeywords().isEmpty());
  EXPECT_EQ(int(keywords.GetKeywordList(false).size()), count);
}

// Tests two groups of commands on one editor: inserting library items at the caret, then pasting
// with a choice of form and as plain text.
TEST_F(Commands, InsertInTopicAndThePastesActOnTheFocusedEditor) {
  vlx::data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
  auto item = [&library](int aKind, const QString& aCaption) {
    const QString id = library.CreateItem();
    library.SetItemKind(id, aKind);
    library.SetItemCaption(id, aCaption);
    return id;
  };
  const QString first = item(vlx::data::likVariable, QStringLiteral("first"));
  const QString second = item(vlx::data::likSnippet, QStringLiteral("second"));
  // Declared before the editor, which is given its address, so that it is destroyed after it.
  vlx::model::TZVStyle style;
  vlx::editing::TCustomZediVeruEdit editor(&style);
  editor.RVData().AddNL(QStringLiteral("text"), 0, 0);
  // Offset 5 is the end of the four letters of "text", so the inserted items follow the text item.
  editor.SetCaret(0, 5);
  bool focused = true;
  FCommands->TopicEditorControl = [&editor]() -> vlx::editing::TCustomZediVeru* { return &editor; };
  FCommands->TopicEditorFocused = [&focused] { return focused; };
  FTrees.Select(TVlxProjectTree::Topics, {A});
  // Selected in the opposite order of their creation, so that the result shows which of the two
  // orders is used.
  FTrees.Select(TVlxProjectTree::Library, {second, first});
  TBroadcastLog broadcasts;
  FCommands->InsertSelectedLibraryItems();
  // In selection order after the caret's text, the selection kept, the library's edit cancelled first.
  QStringList tags;
  // Text items are skipped; for the inserted ones the tag holds the id of the library item.
  for (int i = 0; i < editor.RVData().ItemCount(); ++i)
    if (!editor.RVData().GetItem(i)->IsTextItem()) tags << editor.RVData().GetItem(i)->Tag;
  EXPECT_EQ(tags, (QStringList{second, first}));
  EXPECT_EQ(FTrees.SelectedNodeIds(TVlxProjectTree::Library), (QStringList{second, first}));
  // This log has no State, so the entry is the bare number. Inserting two items cancels the
  // library edit once, not once for each item.
  EXPECT_EQ(broadcasts.Received, QStringList{QStringLiteral("0x8045")});

  vlx::editing::TMemoryClipboard clipboard;
  // The editor keeps a pointer to this local clipboard outside the test, so it has to be set back
  // to null at the end.
  vlx::editing::SetEditorClipboard(&clipboard);
  clipboard.Forms = {{QStringLiteral("text/plain"), "plain"}, {QStringLiteral("text/rtf"), "{\\rtf1 {\\b rich}\\par}"}};
  QStringList offered;
  // Notes the forms on offer and returns no choice, which stands for a cancelled dialog.
  FCommands->ChoosePasteForm = [&offered](const QStringList& aForms) -> std::optional<QString> {
    offered = aForms;
    return std::nullopt;
  };
  const int count = editor.RVData().ItemCount();
  FCommands->PasteSpecial();
  // Rich text is offered ahead of plain text although the clipboard holds them in the other order.
  EXPECT_EQ(offered, (QStringList{"text/rtf", "text/plain"}));
  EXPECT_EQ(editor.RVData().ItemCount(), count) << "cancelled";
  focused = false;
  FCommands->PasteAsText();
  EXPECT_EQ(editor.RVData().ItemCount(), count) << "the editor does not have the focus";
  focused = true;
  FCommands->PasteAsText();
  editor.SelectAll();
  // Both forms were on the clipboard with different words, so the text shows which was pasted:
  // "plain" from the plain form and nothing from the rich one.
  EXPECT_TRUE(editor.GetSelText().contains(QStringLiteral("plain"))) << editor.GetSelText().toStdString();
  EXPECT_FALSE(editor.GetSelText().contains(QStringLiteral("rich")));
  // Must come before the local clipboard is destroyed at the end of the test.
  vlx::editing::SetEditorClipboard(nullptr);
}

// The focused keyword gives the direction for all. If each were toggled on its own, k2, which is
// linked at the start, would lose its link in the first call.
TEST_F(Commands, KeywordAssociationTogglesEverySelectedKeywordAsTheFocusedOneDecides) {
  vlx::data::TVlxTopicsKeywords& links = *Session().VlxTopicsKeywords;
  const QString k1 = Session().VlxKeywords->CreateKeyword();
  const QString k2 = Session().VlxKeywords->CreateKeyword();
  FTrees.Select(TVlxProjectTree::Topics, {A});
  links.AssociateTopicWithKeyword(A, k2);
  // Focused k1 is not linked: both get linked; then both unlinked.
  FTrees.Select(TVlxProjectTree::Keywords, {k1, k2});
  FCommands->ToggleKeywordAssociation();
  EXPECT_TRUE(links.AreTopicAndKeywordAssociated(A, k1));
  EXPECT_TRUE(links.AreTopicAndKeywordAssociated(A, k2));
  FCommands->ToggleKeywordAssociation();
  EXPECT_FALSE(links.AreTopicAndKeywordAssociated(A, k1));
  EXPECT_FALSE(links.AreTopicAndKeywordAssociated(A, k2));
}

TEST_F(Commands, ClipboardCommandsSaveTheFrameFirstAndPasteCopiesOrMovesTheTopics) {
  // Gives A a child, so that the test can tell whether copying and moving take the whole branch
  // along.
  const QString grandchild = Topics().CreateTopic();
  Topics().MoveTopic(grandchild, A, vlx::data::vtamAddChild);
  FTrees.Focused = {TVlxProjectTree::Topics};
  // The frame holds an unsaved caption of A: saving it is what the copy or cut must see.
  QString pendingCaption;
  // Plays the editing frame: a caption typed but not yet stored reaches the project only when the
  // commands ask for a save.
  FWindow.OnSave = [&] {
    if (!pendingCaption.isEmpty()) Topics().SetTopicCaption(A, pendingCaption);
  };
  auto clipboard = vlx::data::FindService<vlx::services::IVlxCliServiceTopicClipboard>();
  ASSERT_TRUE(clipboard);

  FTrees.Select(TVlxProjectTree::Topics, {A});
  pendingCaption = QStringLiteral("Copied edit");
  FCommands->Copy();
  FTrees.Select(TVlxProjectTree::Topics, {B});
  FCommands->Paste();
  FCommands->Paste();
  const QStringList underB = Children(B);
  // Pasting twice makes two copies, so a copy does not use up the clipboard.
  ASSERT_EQ(underB.size(), 2);
  for (const QString& copy : underB) {
    // A copy is a new topic with its own id, and so is its child, but it carries the caption that
    // was saved just before copying.
    EXPECT_NE(copy, A);
    EXPECT_EQ(Topics().GetTopicCaption(copy), QStringLiteral("Copied edit"));
    ASSERT_EQ(Children(copy).size(), 1);
    EXPECT_NE(Children(copy).first(), grandchild);
  }
  // The copies must not share a help id, even though they come from the same clipboard data.
  EXPECT_NE(Topics().GetTopicHelpId(underB[0]), Topics().GetTopicHelpId(underB[1]));

  // A cut saves first too (its edit was lost before), and its paste keeps the ids.
  FTrees.Select(TVlxProjectTree::Topics, {A});
  pendingCaption = QStringLiteral("Cut edit");
  FCommands->Cut();
  FTrees.Select(TVlxProjectTree::Topics, {B});
  FCommands->Paste();
  // After a cut the same id turns up below B, with its child still attached: the topic is moved
  // and not made again.
  EXPECT_EQ(Topics().GetTopicParent(A), B);
  EXPECT_EQ(Topics().GetTopicCaption(A), QStringLiteral("Cut edit"));
  EXPECT_EQ(Children(A), QStringList{grandchild});

  // A damaged payload changes nothing; its failure goes to the caller.
  const int before = Topics().GetTopicCount();
  // Replaces the clipboard data with something that cannot be read as a topic. The count taken
  // before shows that the failed paste left no half-made topic.
  clipboard->SetTopicData(QByteArray("False\r\nnot a topic\r\n"));
  EXPECT_ANY_THROW(FCommands->Paste());
  EXPECT_EQ(Topics().GetTopicCount(), before);
}

TEST_F(Commands, HistoryStepsBackAndForthAndAGoneTopicDoesNotSwallowTheNextMove) {
  vlx::app::TVlxTopicHistory& history = FCommands->History();
  // Connects the trees to the history: each change of the focused topic reports the one being
  // left, just before the focus moves.
  FTrees.OnTopicFocus = [&](const QString& aLeft) { history.BeforeTopicFocusChange(aLeft); };
  const QString c = Topics().CreateTopic();
  // Nothing is current yet, so an empty id is reported. The history does not keep it, and the
  // stack is A, B after the third selection.
  FTrees.SelectNode(TVlxProjectTree::Topics, A);
  FTrees.SelectNode(TVlxProjectTree::Topics, B);
  FTrees.SelectNode(TVlxProjectTree::Topics, c);
  EXPECT_EQ(history.Previous, (QStringList{A, B}));

  // With c current and A, B on the stack, B is taken off and focused, and c goes to the next
  // topics. Moving the focus reports c as well, but the flag keeps it from being recorded a second
  // time.
  FCommands->HistoryPrevious();
  EXPECT_EQ(FTrees.CurrentNodeId(TVlxProjectTree::Topics), B);
  EXPECT_EQ(history.Previous, QStringList{A});
  EXPECT_EQ(history.Next, QStringList{c});
  EXPECT_FALSE(history.IsHistoryAction);  // the focus change cleared it, unrecorded
  // The reverse step: c is taken from the next topics and B goes back on the previous ones.
  FCommands->HistoryNext();
  EXPECT_EQ(FTrees.CurrentNodeId(TVlxProjectTree::Topics), c);
  EXPECT_EQ(history.Previous, (QStringList{A, B}));

  // Back to a topic deleted since: the selection stays, the flag is cleared, the next focus
  // change is recorded.
  Topics().DeleteTopic(B);
  // Takes B off the stack, but the tree refuses it, so no focus change comes to clear the flag.
  // The command must do that itself, or the next real move would go unrecorded.
  FCommands->HistoryPrevious();
  EXPECT_EQ(FTrees.CurrentNodeId(TVlxProjectTree::Topics), c);
  EXPECT_FALSE(history.IsHistoryAction);
  // Since the step failed, c is not put among the next topics.
  EXPECT_TRUE(history.Next.isEmpty());
  FTrees.SelectNode(TVlxProjectTree::Topics, A);
  // A was left on the stack when B was taken off, and leaving c for A adds c.
  EXPECT_EQ(history.Previous, (QStringList{A, c}));
}

TEST_F(Commands, FindResultsAreClearedAndLocatedButNotTheSummaryLine) {
  vlx::app::TVlxFindResults& results = FCommands->FindResults();
  int changes = 0;
  // Counts the notices from the results. Setting the lines and the selected index directly sends
  // none, so the final count of 1 comes from clearing them.
  results.OnChanged = [&] { ++changes; };
  results.Lines = {{QStringLiteral("Search results: 1 items found..."), QString(), -1, -1}, {QStringLiteral("found"), B, 3, 4}};
  results.SelectedIndex = 0;
  FCommands->LocateFindResult();
  // The summary line has no topic, so locating it must not move the selection.
  EXPECT_NE(FUI->GetCurrentTopic(), B);
  results.SelectedIndex = 1;
  FCommands->LocateFindResult();
  EXPECT_EQ(FUI->GetCurrentTopic(), B);
  // The start and the length of the line, 3 and 4, are handed on as a request, so that the found
  // text can be selected in the topic.
  EXPECT_EQ(FUI->PendingRequest().SelectionStart, 3);
  EXPECT_EQ(FUI->PendingRequest().SelectionLength, 4);
  FCommands->ClearFindResults();
  EXPECT_TRUE(results.Lines.empty());
  EXPECT_EQ(changes, 1);
}

TEST_F(Commands, WithoutTreesOrWindowTheCommandsDoNothing) {
  // Null is allowed for both and means that there is no tree to ask for a selection and no frame
  // to save.
  FCommands->SetTrees(nullptr);
  FCommands->SetMainWindow(nullptr);
  const int before = Topics().GetTopicCount();
  FCommands->DeleteTopics();
  FCommands->MoveTopics(vlx::app::TVlxTopicMove::Up);
  FCommands->Copy();
  FCommands->Paste();
  FCommands->RenameTopic();
  // Covers the five calls above together: none may add or delete a topic.
  EXPECT_EQ(Topics().GetTopicCount(), before);
  EXPECT_FALSE(FCommands->RuleHolds(TVlxCommandRule::TopicSelected));
  // Adding still works: the new topic is the root's last child.
  const QString id = FCommands->AddTopic(TVlxTopicAddMode::AddChild);
  // Without trees there is no current topic for AddChild to use, so it falls back to the root, as
  // it does when nothing is selected.
  EXPECT_EQ(Topics().GetTopicParent(id), Root);
}

}  // namespace

namespace {

TEST_F(Commands, CustomPropertyCommandsActOnTheGridsFocusedRowOfTheCurrentTopic) {
  vlx::data::TVlxTopicsProperties& properties = *Session().VlxTopicsProperties;
  // Two properties, so that the rename can meet a name already taken and the deletion can be shown
  // to spare the other one.
  properties.SetTopicCustomPropertyValue(A, QStringLiteral("Owner"), QStringLiteral("Ann"));
  properties.SetTopicCustomPropertyValue(A, QStringLiteral("Team"), QStringLiteral("Blue"));
  TScriptedView view;
  // The commands keep a pointer to this local view, so the test ends by setting it back to null.
  FCommands->SetView(&view);
  QString focused;
  // Without the window's answers, or with no custom row focused, the commands are off.
  EXPECT_FALSE(FCommands->RuleHolds(TVlxCommandRule::CustomPropertySelected));
  // The topic and the focused row come from two callbacks. With the topic known but an empty
  // property name, the rule stays false; it needs both.
  FCommands->CurrentTopic = [this] { return A; };
  FCommands->CurrentCustomProperty = [&focused] { return focused; };
  EXPECT_FALSE(FCommands->RuleHolds(TVlxCommandRule::CustomPropertySelected));
  focused = QStringLiteral("Owner");
  EXPECT_TRUE(FCommands->RuleHolds(TVlxCommandRule::CustomPropertySelected));

  // Rename: a taken name is refused with the error, a cancelled box changes nothing, a free name
  // renames the property with its value.
  view.Answer = QStringLiteral("team");
  // The answer "team" collides with the existing "Team", so names are compared without regard to
  // case. The refusal shows in the recorded message.
  FCommands->RenameCustomProperty();
  EXPECT_EQ(view.Asked, QStringList{QStringLiteral("Rename custom property|Specify the new name of the property:")});
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("An error occurred while renaming this property. Make sure that the property exists first.")});
  view.Answer = std::nullopt;
  FCommands->RenameCustomProperty();
  // Owner keeps its value after both the refused and the cancelled attempt.
  EXPECT_EQ(properties.GetTopicCustomPropertyValue(A, QStringLiteral("Owner")), QStringLiteral("Ann"));
  view.Answer = QStringLiteral("Lead");
  FCommands->RenameCustomProperty();
  EXPECT_FALSE(properties.GetTopicCustomPropertyExists(A, QStringLiteral("Owner")));
  EXPECT_EQ(properties.GetTopicCustomPropertyValue(A, QStringLiteral("Lead")), QStringLiteral("Ann"));

  // Delete asks first: No keeps the property, Yes deletes it and no other.
  focused = QStringLiteral("Lead");
  // The error from the refused rename is still in the list, which is compared as a whole below.
  TRecordingNotification::Messages.clear();
  TRecordingNotification::Answer = [](const QString&) { return 7; };
  FCommands->DeleteCustomProperty();
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("Delete the custom property \"Lead\" ? This action cannot be undone.")});
  // Checked before the Yes answer is set, since the same command runs again and then does delete
  // the property.
  EXPECT_TRUE(properties.GetTopicCustomPropertyExists(A, QStringLiteral("Lead")));
  TRecordingNotification::Answer = [](const QString&) { return mrYes; };
  FCommands->DeleteCustomProperty();
  EXPECT_FALSE(properties.GetTopicCustomPropertyExists(A, QStringLiteral("Lead")));
  EXPECT_TRUE(properties.GetTopicCustomPropertyExists(A, QStringLiteral("Team")));
  FCommands->SetView(nullptr);
}

}  // namespace
