// The project dialogs' controllers over a project without a window: build tags, statuses, date
// and time formats, condition, keyword association and the list editor, and the commands' steps
// around a scripted dialog provider.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/dialogs/build_tags_editor.h"
#include "app/dialogs/condition_editor.h"
#include "app/dialogs/date_time_format_editor.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/keyword_association_editor.h"
#include "app/dialogs/list_editor.h"
#include "app/dialogs/project_dialogs.h"
#include "app/dialogs/statuses_editor.h"
#include "data/connection/service_access.h"
#include "data/fixed_ids.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "editing/items/vlx_zvitems.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/exception.h"
#include "services/events.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::test::TRecordingNotification;

// Built during static initialisation, so it is in place before the first fixture is set up and
// lasts until the process ends.
vlx::test::TIsolatedHome IsolatedHome;

// Each test gets a fresh fixture object, so it works on its own new project in its own temporary
// directory and can count rows, tags and ids from a known start.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    // An empty result counts as failure. A fatal assertion in SetUp makes the framework skip the
    // test body but still run TearDown, where resetting the still null FScope does nothing.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("dialogs.vlx"))).isEmpty());
    // The scope is built over the session, so it comes after the project has been opened in it.
    FScope = std::make_unique<vlx::data::TVlxProjectScope>(Session());
    // The recorder is static and outlives a test. It is cleared last, so that tests can compare
    // the whole message list and not be upset by earlier tests or by creating the project.
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override {
    // Drops the scripted answer so that it cannot leak into the next test through the static
    // member.
    TRecordingNotification::Answer = nullptr;
    // The scope goes before the session it was built over; the reverse order would leave it
    // referring to a destroyed session.
    FScope.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  const vlx::data::TVlxProjectScope& Scope() const { return *FScope; }
  // Sets one answer for every question asked until the next call or TearDown. The value is
  // captured by copy because the lambda outlives this call.
  static void AnswerAll(int aResult) {
    TRecordingNotification::Answer = [aResult](const QString&) { return aResult; };
  }

  // Declared first and therefore destroyed last: the directory is removed after the scope and
  // session that use the project file in it are gone.
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::data::TVlxProjectScope> FScope;
};

// ---- build tags ----

TEST_F(Dialogs, BuildTagsAreEditedInMemoryAndWrittenOnApply) {
  Scope().Tags().CreateTag(QStringLiteral("Old"));
  Scope().Tags().CreateTag(QStringLiteral("keep"));
  TVlxBuildTagsEditor editor(Scope());
  editor.Load();
  // The order ignores case: by character code "Old" would come before "keep".
  EXPECT_EQ(editor.Tags(), (QStringList{QStringLiteral("keep"), QStringLiteral("Old")}));
  EXPECT_EQ(editor.Add(QStringLiteral("   ")), -1);
  // The name is trimmed, and the returned index is the place after sorting, here 0, because "Beta"
  // goes before "keep".
  EXPECT_EQ(editor.Add(QStringLiteral("  Beta  ")), 0);
  // The list is Beta, keep, Old at this point. The duplicate goes in after its equal, giving index
  // 2 and moving "Old" to 3, the row deleted below.
  EXPECT_EQ(editor.Add(QStringLiteral("keep")), 2);  // listed again
  EXPECT_EQ(editor.Tags(), (QStringList{QStringLiteral("Beta"), QStringLiteral("keep"), QStringLiteral("keep"),
                                        QStringLiteral("Old")}));
  EXPECT_FALSE(editor.Delete(-1));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QStringLiteral("No tag selected. Select a tag to be deleted.")});
  EXPECT_TRUE(editor.Delete(3));
  // Nothing reaches the project before Apply (Cancel applies nothing).
  EXPECT_EQ(Scope().Tags().GetTagListCustom().size(), 2);
  // Apply reconciles the project with the list: "Old" is deleted, "Beta" is created, and the two
  // "keep" entries end up as the one tag that already existed.
  editor.Apply();
  QStringList stored = Scope().Tags().GetTagListCustom();
  // Sorted here so that the check does not depend on the order in which the project returns its
  // tags.
  stored.sort(Qt::CaseInsensitive);
  EXPECT_EQ(stored, (QStringList{QStringLiteral("Beta"), QStringLiteral("keep")}));

  // Every tag removed: every custom tag deleted.
  editor.Load();
  while (!editor.Tags().isEmpty()) editor.Delete(0);
  editor.Apply();
  EXPECT_TRUE(Scope().Tags().GetTagListCustom().isEmpty());
}

// ---- statuses ----

TEST_F(Dialogs, StatusRowsAddedWithNewIdsRandomColoursAndTheNextOrder) {
  vlx::rtl::TEnvironmentScope environment(std::make_shared<vlx::rtl::TSeededEnvironment>(7));
  // A second generator with the same seed, not installed as the environment. It replays the values
  // the editor draws, so random results can be checked exactly.
  vlx::rtl::TSeededEnvironment expected(7);
  TVlxStatusesEditor editor(Scope());
  editor.Load();
  const size_t loaded = editor.Rows().size();
  ASSERT_GE(loaded, 1u);
  // Loaded rows carry gapless orders starting at 0, which is why the next order equals the number
  // of rows.
  for (size_t i = 0; i < loaded; ++i) EXPECT_EQ(editor.Rows()[i].Order, int(i));
  EXPECT_FALSE(TVlxStatusesEditor::CanAdd(QStringLiteral("  ")));
  EXPECT_EQ(editor.Add(QStringLiteral(" ")), -1);
  const int row = editor.Add(QStringLiteral("Review"));
  // Stops the test on a wrong index, since the row is used as a subscript next.
  ASSERT_EQ(row, int(loaded));
  const TVlxStatusRow& added = editor.Rows()[row];
  // Declarators in one declaration are initialised from left to right, so the draws are red,
  // green, blue, as in the editor. Splitting or reordering them would assign the values to the
  // wrong channels.
  const int red = expected.Random(256), green = expected.Random(256), blue = expected.Random(256);
  EXPECT_EQ(added.Id, QStringLiteral("new-") + expected.NewId());
  // Red sits in the lowest byte: red 1, green 2, blue 3 would give 1 + 512 + 196608 = 197121.
  EXPECT_EQ(added.Color, red + green * 256 + blue * 65536);
  EXPECT_EQ(added.Order, int(loaded));
  EXPECT_EQ(added.Caption, QStringLiteral("Review"));
}

// Two extra statuses on top of the loaded ones give at least three rows, enough for a move in the
// middle as well as at both ends.
TEST_F(Dialogs, StatusMovesExchangeOrdersAndApplyRenumbersInShownOrder) {
  Scope().Status().CreateStatus();
  Scope().Status().CreateStatus();
  TVlxStatusesEditor editor(Scope());
  editor.Load();
  const QString last = editor.Rows().back().Id;
  const int lastRow = int(editor.Rows().size()) - 1;
  EXPECT_EQ(editor.Move(0, true), 0);  // the first row up: nothing
  // A move past either end returns the unchanged index, so a caller can select the returned row
  // without a special case.
  EXPECT_EQ(editor.Move(lastRow, false), lastRow);
  EXPECT_EQ(editor.Move(lastRow, true), lastRow - 1);
  EXPECT_EQ(editor.Rows()[lastRow - 1].Id, last);
  // The moved row takes over its neighbour's order, so the order still equals the index after the
  // exchange.
  EXPECT_EQ(editor.Rows()[lastRow - 1].Order, lastRow - 1);
  // Carries the row to the top one step at a time. With three rows it already stands at 1, so a
  // single pass moves it to 0.
  for (int row = lastRow - 1; row > 0; --row) EXPECT_EQ(editor.Move(row, true), row - 1);
  ASSERT_EQ(editor.Rows()[0].Id, last);
  editor.SetCaption(0, QStringLiteral("First"));

  int begins = 0, ends = 0;
  auto events = vlx::data::TryService<vlx::services::IVlxCliServiceEvents>();
  ASSERT_TRUE(events);
  // The lambdas hold references to the two counters, which are therefore declared before the
  // subscriptions.
  auto begin = events->OnStatusListBeginUpdate().Subscribe([&] { ++begins; });
  auto end = events->OnStatusListEndUpdate().Subscribe([&] { ++ends; });
  editor.Apply();
  // However many rows Apply writes, listeners get one begin and one end around the whole batch,
  // not a pair for each row.
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  const auto stored = Scope().Status().GetStatusList();
  ASSERT_EQ(stored.size(), editor.Rows().size());
  // Read back from the project, the ids must follow the editor's rows one by one, which shows that
  // the exchanged orders were stored.
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].Id, editor.Rows()[i].Id) << i;
  EXPECT_EQ(stored[0].Caption, QStringLiteral("First"));
}

TEST_F(Dialogs, TheBuiltInStatusIsNeitherDeletedNorRecolouredAndANewRowDeletedCreatesNothing) {
  TVlxStatusesEditor editor(Scope());
  editor.Load();
  // The row is looked up by its fixed id, because neither its caption nor its position identifies
  // it. The result -1 means not found and must be ruled out before it is used as an index.
  const int builtIn = [&] {
    for (size_t i = 0; i < editor.Rows().size(); ++i)
      if (editor.Rows()[i].Id == QString::fromUtf16(vlx::data::DefaultStatusId)) return int(i);
    return -1;
  }();
  ASSERT_GE(builtIn, 0);
  EXPECT_FALSE(editor.CanDelete(builtIn));
  EXPECT_FALSE(editor.SetColor(builtIn, 0x123456));
  // The caption of the built-in status may change, unlike its colour and its existence; the last
  // check reads it back from the project.
  editor.SetCaption(builtIn, QStringLiteral("Done"));
  // Taken from the project, not the editor. The row added next exists in the editor alone, so this
  // number must still hold after Apply.
  const int count = Scope().Status().GetStatusCount();
  const int added = editor.Add(QStringLiteral("Temporary"));
  EXPECT_TRUE(editor.CanDelete(added));
  EXPECT_TRUE(editor.SetColor(added, 0x00FF00));
  // Copied now, because the row is gone after the deletion.
  const QString newId = editor.Rows()[added].Id;
  // A selection holding the built-in status keeps that row.
  editor.Delete({added, builtIn});
  // A row that was never stored is listed as deleted too, so Apply meets an id the project does
  // not know and must leave the status count alone.
  EXPECT_EQ(editor.DeletedIds(), QStringList{newId});
  EXPECT_EQ(int(editor.Rows().size()), count);
  editor.Apply();
  EXPECT_EQ(Scope().Status().GetStatusCount(), count);
  EXPECT_EQ(Scope().Status().GetStatusCaption(QString::fromUtf16(vlx::data::DefaultStatusId)), QStringLiteral("Done"));
}

// ---- date and time formats ----

TEST_F(Dialogs, DateTimeFormatsPreviewResetAndCloseQuestion) {
  // 45000.5: 15 March 2023, 12:00.
  vlx::rtl::TEnvironmentScope environment(std::make_shared<vlx::rtl::TSeededEnvironment>(1, 45000.5));
  // Placeholder texts f0, f1 and so on, each different, so that a value changed or put in the
  // wrong slot shows up.
  QStringList formats;
  for (int i = 0; i < DateTimeFormatCount; ++i) formats << QStringLiteral("f%1").arg(i);
  // The flag selects project formats instead of overrides, and 1033 is the locale id of US
  // English, which the month name below depends on.
  TVlxDateTimeFormatEditor project(formats, false, 1033);
  EXPECT_TRUE(project.EmptyHint().isEmpty());
  // In these patterns "mm" is the month and "nn" the minute. The fraction .5 of the date value is
  // half a day, hence 12:00.
  EXPECT_EQ(project.Preview(QStringLiteral("yyyy-mm-dd hh:nn")), QStringLiteral("2023-03-15 12:00"));
  EXPECT_EQ(project.Preview(QStringLiteral("mmmm")), QStringLiteral("March"));

  // Reset asks first in project mode. Refusing must leave both the values and the modified flag
  // untouched.
  AnswerAll(mrNo);
  EXPECT_FALSE(project.Reset());
  EXPECT_EQ(project.Values(), formats);
  EXPECT_FALSE(project.Modified());
  EXPECT_EQ(project.Cancel(), TVlxDateTimeFormatEditor::TClose::Cancelled);
  AnswerAll(mrYes);
  EXPECT_TRUE(project.Reset());
  EXPECT_EQ(project.Values()[3], QStringLiteral("dd"));
  EXPECT_EQ(project.Values()[10], QStringLiteral("yyyy"));
  // The first default is put together from two others, the date at 1 and the time at 7, with a
  // space between them.
  EXPECT_EQ(project.Values()[0], project.Values()[1] + u' ' + project.Values()[7]);
  EXPECT_TRUE(project.Modified());

  // Answers to the question asked when a changed editor is cancelled: Cancel keeps it open, No
  // drops the changes, Yes closes it as if confirmed.
  struct TCase {
    int Answer;
    TVlxDateTimeFormatEditor::TClose Close;
    bool Kept;
  };
  for (const TCase c : {TCase{mrCancel, TVlxDateTimeFormatEditor::TClose::KeepOpen, false},
                        TCase{mrNo, TVlxDateTimeFormatEditor::TClose::Cancelled, false},
                        TCase{mrYes, TVlxDateTimeFormatEditor::TClose::Confirmed, true}}) {
    // A new editor for each answer, so that one outcome cannot affect the next.
    TVlxDateTimeFormatEditor editor(formats, false, 1033);
    editor.SetValue(2, QStringLiteral("d mmmm yyyy"));
    AnswerAll(c.Answer);
    EXPECT_EQ(editor.Cancel(), c.Close) << c.Answer;
    // The edited text may appear in the result just when the answer was Yes, so the comparison
    // itself is compared with the expected flag.
    EXPECT_EQ(editor.Result()[2] == QStringLiteral("d mmmm yyyy"), c.Kept) << c.Answer;
  }

  TVlxDateTimeFormatEditor overrides(formats, true, 1033);
  EXPECT_EQ(overrides.EmptyHint(), QStringLiteral("<use default value>"));
  // Cleared so that the check after the reset sees messages from that call alone.
  TRecordingNotification::Messages.clear();
  EXPECT_TRUE(overrides.Reset());
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());  // no question in override mode
  // In override mode a reset empties the values instead of filling in defaults; an empty value
  // stands for the default, as the hint says.
  for (const QString& value : overrides.Values()) EXPECT_TRUE(value.isEmpty());
}

// A dialog provider that answers as a test says.
class TScriptedDialogs : public IVlxProjectDialogs {
 public:
  bool ShowBuildTagsDialog() override { return false; }
  bool ShowStatusesDialog() override { return false; }
  bool ShowDateTimeFormatDialog(QStringList& aFormats, bool isOverrideEdit) override {
    // Recorded before the Confirm check, so a test can look at what was shown even when the dialog
    // is refused.
    Shown = aFormats;
    Override = isOverrideEdit;
    if (!Confirm) return false;
    aFormats = Edited;
    return true;
  }
  // Writes its outputs whatever the result is, even on cancel. The caller must therefore look at
  // the result before it takes them over.
  int ShowConditionDialog(QString& anOperation, QString& aCondition, bool isInsert) override {
    Insert = isInsert;
    ShownOperation = anOperation;
    anOperation = Operation;
    aCondition = Condition;
    return Result;
  }
  int ShowKeywordAssociationDialog(const QString&) override { return mrCancel; }
  int ShowListEditorDialog(QStringList& aList) override {
    // Changes the list before returning, on cancel too, so a caller that passed its own list
    // directly would see the extra item.
    aList << QStringLiteral("added");
    return Result;
  }
  void ShowProjectOptions() override {}

  bool Confirm = false;
  // Starts as true so that finding false after the call proves that the caller passed the flag.
  bool Override = true;
  bool Insert = false;
  QStringList Shown, Edited;
  QString ShownOperation, Operation, Condition;
  int Result = mrOk;
};

TEST_F(Dialogs, ProjectDateTimeFormatsAreStoredAndTheirVariablesInvalidatedOnlyWhenConfirmed) {
  auto events = vlx::data::TryService<vlx::services::IVlxCliServiceEvents>();
  QList<QStringList> invalidated;
  auto subscription =
      events->OnLibraryItemCacheInvalidationNeeded().Subscribe([&](const QStringList& anIds) { invalidated << anIds; });
  const vlx::data::TVlxProjectDateTimeFormat before = Scope().ProjectsMetaEx().GetProjectDateTimeFormat();
  TScriptedDialogs dialogs;
  EXPECT_FALSE(EditProjectDateTimeFormat(Scope(), dialogs));
  EXPECT_FALSE(dialogs.Override);
  EXPECT_EQ(dialogs.Shown.size(), DateTimeFormatCount);
  EXPECT_EQ(dialogs.Shown[1], before.Date);
  EXPECT_TRUE(invalidated.isEmpty());
  // A refused dialog writes nothing, not even the default that was shown: the project has no
  // stored "Date" key afterwards.
  EXPECT_FALSE(Scope().ProjectsMeta().HasItemMetaKey(Scope().Projects().GetProjectId(), QStringLiteral("Date")));

  dialogs.Confirm = true;
  // Starts from the shown formats and changes index 1 alone, the date, so the other values go back
  // as they came.
  dialogs.Edited = dialogs.Shown;
  dialogs.Edited[1] = QStringLiteral("dd.mm.yyyy");
  EXPECT_TRUE(EditProjectDateTimeFormat(Scope(), dialogs));
  EXPECT_EQ(Scope().ProjectsMetaEx().GetProjectDateTimeFormat().Date, QStringLiteral("dd.mm.yyyy"));
  ASSERT_EQ(invalidated.size(), 1);
  // One event names the variables of all the formats, although a single format was changed.
  EXPECT_EQ(invalidated[0].size(), DateTimeFormatCount);
  EXPECT_TRUE(invalidated[0].contains(QStringLiteral("6B1CCA8480784B0DA83E2D173605ACEC")));  // "Date"
}

// ---- condition ----

TEST_F(Dialogs, ConditionsAreUpperCaseWithSystemTagsFirst) {
  Scope().Tags().CreateTag(QStringLiteral("Beta"));
  Scope().Tags().CreateTag(QStringLiteral("internal"));
  struct TCase {
    const char* What;
    const char* Operation;
    const char* Condition;
    TVlxConditionEditor::TPage Page;
    const char* ResultOperation;
    const char* ResultCondition;
  };
  using P = TVlxConditionEditor::TPage;
  // The result follows the order of the tag list, not of the input. "beta,Pdf" matches both tags
  // regardless of case and gives "PDF,BETA", as PDF is a system tag. In "gone,INTERNAL" the first
  // name matches no tag and drops out.
  const TCase cases[] = {
      {"a custom and a system tag in any case", "if", "beta,Pdf", P::If, "IF", "PDF,BETA"},
      {"a tag that no longer exists is lost", "IF NOT", "gone,INTERNAL", P::If, "IF NOT", "INTERNAL"},
      {"an ELSE marker", "ELSE", "", P::Else, "ELSE", ""},
      {"an END marker keeps no condition", "end", "BETA", P::End, "END", ""},
  };
  for (const TCase& c : cases) {
    TVlxConditionEditor editor(Scope());
    editor.LoadEdit(QLatin1String(c.Operation), QLatin1String(c.Condition));
    EXPECT_EQ(editor.Page(), c.Page) << c.What;
    EXPECT_EQ(editor.Operation(), QLatin1String(c.ResultOperation)) << c.What;
    EXPECT_EQ(editor.Condition(), QLatin1String(c.ResultCondition)) << c.What;
  }
  // The list: system tags first, marked.
  TVlxConditionEditor editor(Scope());
  editor.LoadInsert();
  // Eight system tags at 0 to 7, then the two created above, so index 8 is the first custom one.
  ASSERT_EQ(editor.Tags().size(), 10u);
  EXPECT_TRUE(editor.Tags()[0].IsSystem);
  EXPECT_FALSE(editor.Tags()[8].IsSystem);
  EXPECT_EQ(editor.Operation(), QStringLiteral("IF"));
}

TEST_F(Dialogs, InsertingIfNotWithTwoTagsAndTheCheckOfOk) {
  Scope().Tags().CreateTag(QStringLiteral("beta"));
  TVlxConditionEditor editor(Scope());
  editor.LoadInsert();
  EXPECT_FALSE(editor.CanAccept());
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QStringLiteral("At least one build tag must be checked.")});
  editor.SetIsNot(true);
  // The single custom tag comes after the system tags and is therefore last. It is checked before
  // "code" on purpose: the condition still comes out in list order.
  editor.SetChecked(int(editor.Tags().size()) - 1, true);  // beta
  editor.SetChecked(1, true);                              // code
  EXPECT_TRUE(editor.CanAccept());
  EXPECT_EQ(editor.Operation(), QStringLiteral("IF NOT"));
  EXPECT_EQ(editor.Condition(), QStringLiteral("CODE,BETA"));
  // "Manage tags": the checks survive a refill with a new tag.
  const QString kept = editor.CheckedCondition();
  Scope().Tags().CreateTag(QStringLiteral("alpha"));
  // The checks are carried over as tag names, so they stay right even if the new tag shifts the
  // positions.
  editor.FillTags(kept);
  EXPECT_EQ(editor.Condition(), QStringLiteral("CODE,BETA"));
  editor.SetPage(TVlxConditionEditor::TPage::Else);
  // ELSE needs no tag, so it is accepted, and the condition is empty although two tags were
  // checked.
  EXPECT_TRUE(editor.CanAccept());
  EXPECT_TRUE(editor.Condition().isEmpty());
}

TEST_F(Dialogs, AConditionalItemReceivesTheDialogsResultOnlyOnOk) {
  TScriptedDialogs dialogs;
  // The scripted result is still mrOk here, so mrCancel can come only from the handling of the
  // null item.
  EXPECT_EQ(EditConditionalItem(dialogs, nullptr), mrCancel);
  vlx::editing::TVlxZVItemConditional item(nullptr);
  item.SetOperation(QStringLiteral("IF"));
  item.SetCondition(QStringLiteral("PDF"));
  dialogs.Operation = QStringLiteral("ELSE");
  dialogs.Result = mrCancel;
  EXPECT_EQ(EditConditionalItem(dialogs, &item), mrCancel);
  EXPECT_FALSE(dialogs.Insert);
  EXPECT_EQ(dialogs.ShownOperation, QStringLiteral("IF"));
  // The dialog had already written "ELSE" to its output, so an unchanged "IF" shows that the item
  // is not updated on cancel.
  EXPECT_EQ(item.Operation(), QStringLiteral("IF"));
  dialogs.Result = mrOk;
  EXPECT_EQ(EditConditionalItem(dialogs, &item), mrOk);
  EXPECT_EQ(item.Operation(), QStringLiteral("ELSE"));
  // The script's condition was never set, so the empty text replaces "PDF": both values are taken
  // over together.
  EXPECT_TRUE(item.Condition().isEmpty());
}

// ---- keyword association ----

TEST_F(Dialogs, KeywordAssociationTogglesCountAndWritesEveryTopicButTheRoot) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  const QString a = topics.CreateTopic();
  const QString b = topics.CreateTopic();
  const QString child = topics.CreateTopic();
  // Makes the tree differ from the order of creation: the topics were made as a, b, child, but the
  // nodes must read root, a, child, b.
  ASSERT_TRUE(topics.MoveTopic(child, a, vlx::data::vtamAddChild));
  const QString keyword = Scope().Keywords().CreateKeyword();
  Scope().Keywords().SetKeywordCaption(keyword, QStringLiteral("setup"));
  Scope().TopicsKeywords().AssociateTopicWithKeyword(b, keyword);

  TVlxKeywordAssociationEditor editor(Scope());
  editor.Load(keyword);
  ASSERT_EQ(editor.Nodes().size(), 4u);
  EXPECT_EQ(editor.Nodes()[0].Id, topics.GetProjectTopic());
  EXPECT_EQ(editor.Nodes()[1].Id, a);
  EXPECT_EQ(editor.Nodes()[2].Id, child);
  // The parent is an index into the same node list, so 1 means topic a.
  EXPECT_EQ(editor.Nodes()[2].Parent, 1);
  EXPECT_EQ(editor.Nodes()[3].Id, b);
  EXPECT_EQ(editor.Statistics(), QStringLiteral("Keyword \"setup\" is associated with 1 topics."));
  // The top node has its own image, 3; of the others, an associated topic shows 2 and one without
  // the keyword shows 1.
  EXPECT_EQ(editor.NodeImage(0), 3);
  EXPECT_EQ(editor.NodeImage(3), 2);
  EXPECT_EQ(editor.NodeImage(1), 1);

  editor.Toggle(1);
  editor.Toggle(1);  // twice: as it was
  EXPECT_EQ(editor.NodeImage(1), 1);
  // The count goes from 1 to 2 with the child, back to 1 when b is switched off, and to 2 again
  // with the top node.
  editor.Toggle(2);
  editor.Toggle(3);
  editor.Toggle(0);  // the top node counts but is never written
  EXPECT_EQ(editor.Statistics(), QStringLiteral("Keyword \"setup\" is associated with 2 topics."));
  editor.Apply();
  QStringList stored = Scope().TopicsKeywords().GetTopicsAssociatedWithKeyword(keyword);
  // Apply both adds and removes: b loses its association, the child gains one, and the top node is
  // left out although it was switched on.
  EXPECT_EQ(stored, QStringList{child});
}

// ---- list editor ----

TEST_F(Dialogs, ListEditorAddsNumberedItemsRenamesMovesAndDeletes) {
  TVlxListEditor editor({QStringLiteral("one"), QStringLiteral("two")});
  // A blank name is replaced by "Item" and the new item's position counted from 1: with two items
  // present it becomes "Item 3" at index 2.
  EXPECT_EQ(editor.Add(QString()), 2);
  EXPECT_EQ(editor.Add(QStringLiteral("   ")), 3);
  EXPECT_EQ(editor.Add(QStringLiteral(" five ")), 4);
  EXPECT_EQ(editor.Items(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("Item 3"),
                                         QStringLiteral("Item 4"), QStringLiteral("five")}));
  // Unlike adding, renaming to a blank text is refused and the old name stays.
  EXPECT_FALSE(editor.Rename(0, QStringLiteral("  ")));
  EXPECT_TRUE(editor.Rename(0, QStringLiteral(" first ")));
  EXPECT_EQ(editor.Items()[0], QStringLiteral("first"));
  EXPECT_EQ(editor.Move(0, true), 0);
  EXPECT_EQ(editor.Move(4, false), 4);
  // Exchanges "five" with "Item 4" above it and returns the new index.
  EXPECT_EQ(editor.Move(4, true), 3);
  EXPECT_EQ(editor.Items()[3], QStringLiteral("five"));
  EXPECT_TRUE(editor.Delete(0));
  EXPECT_EQ(editor.Items().size(), 4);
  EXPECT_TRUE(editor.CheckSelected(0));
  EXPECT_FALSE(editor.CheckSelected(-1));
  // The list holds this one message, so the refused rename and the moves at the ends were silent.
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{QStringLiteral("No item selected. Select an item first.")});
}

TEST_F(Dialogs, EditListRefusesANullListAndKeepsTheItemsOnlyOnOk) {
  TScriptedDialogs dialogs;
  // Caught by hand instead of with a throw assertion, because the message text is checked as well.
  try {
    EditList(dialogs, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Internal Error: List is not assigned."));
  }
  QStringList list{QStringLiteral("a")};
  dialogs.Result = mrCancel;
  EXPECT_EQ(EditList(dialogs, &list), mrCancel);
  // The script appended to the list it was given before cancelling, so the unchanged list shows
  // that the dialog worked on a copy.
  EXPECT_EQ(list, QStringList{QStringLiteral("a")});
  dialogs.Result = mrOk;
  EXPECT_EQ(EditList(dialogs, &list), mrOk);
  // A single "added" item: the one from the cancelled call has left no trace.
  EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("added")}));
}

}  // namespace
