// The project's new-topic defaults and the project options page's controller over a project
// without a window: what a new topic receives from the stored "TDP_" keys, what the page shows
// and what each change writes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "app/commands/project_commands.h"
#include "app/dialogs/dialog_messages.h"
#include "app/options/new_topic_defaults.h"
#include "app/options/project_options.h"
#include "app/project_controller.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "shared/stringres/vlx_stringres.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;

// Exercises two users of the same project metadata keys against a real data session:
// ApplyNewTopicDefaults, which copies the stored defaults to a topic, and TVlxProjectOptions,
// which shows and edits them. The first group of tests writes the keys directly, creates a topic
// and reads it back. The second loads the page's state, calls its setters and looks at the stored
// keys, and one test follows a change from the page to a new topic. Message boxes are answered by
// TRecordingNotification.
vlx::test::TIsolatedHome IsolatedHome;

// Gives each test a new project in its own temporary directory, with no options page or
// controller. Tests reach the data through Scope(), which is valid between SetUp and TearDown.
class ProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    // An empty result means that the project was not created. The fatal check leaves SetUp and
    // GoogleTest skips the test body, so no test runs without a scope; TearDown still runs and
    // copes with the null pointer.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("options.vlx"))).isEmpty());
    FScope = std::make_unique<vlx::data::TVlxProjectScope>(Session());
  }
  void TearDown() override {
    // The scope was built on the session, so it goes first.
    FScope.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  const vlx::data::TVlxProjectScope& Scope() const { return *FScope; }
  QString Project() const { return Scope().Projects().GetProjectId(); }
  // Writes the key past the options page, so a test can also store values that the page would not
  // offer.
  void SetInt(const char* aKey, int aValue) {
    Scope().ProjectsMeta().SetItemMetaIntValue(Project(), QString::fromLatin1(aKey), aValue);
  }
  void SetText(const char* aKey, const QString& aValue) {
    Scope().ProjectsMeta().SetItemMetaStringValue(Project(), QString::fromLatin1(aKey), aValue);
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::data::TVlxProjectScope> FScope;
};

using NewTopicDefaults = ProjectFixture;

// Stores a value for every default at once. Header and footer get different positions, 1 and 2, so
// that mixing them up would show.
TEST_F(NewTopicDefaults, ANewTopicReceivesEveryStoredDefault) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  const QString status = Scope().Status().CreateStatus();
  // Of the three builds stored below, "Beta" exists because of this line, "pdf" is there without
  // being created, and "gone" matches no tag and must be dropped.
  ASSERT_EQ(Scope().Tags().CreateTag(QStringLiteral("Beta")), QStringLiteral("Beta"));
  SetInt(TdpIcon, 7);
  SetInt(TdpKind, ntkUrl);
  SetText(TdpFileOrUrl, QStringLiteral("https://example.org/a"));
  SetInt(TdpHeader, 1);
  SetText(TdpHeaderText, QStringLiteral("head"));
  SetInt(TdpFooter, 2);
  SetText(TdpFooterText, QStringLiteral("foot"));
  SetText(TdpStatus, status);
  const QStringList builds{QStringLiteral("Beta"), QStringLiteral("pdf"), QStringLiteral("gone")};
  Scope().ProjectsMeta().SetItemMetaListValue(Project(), QString::fromLatin1(TdpIncludedInBuilds), &builds);
  SetInt(TdpVisibility, 2);

  const QString topic = topics.CreateTopic();
  ApplyNewTopicDefaults(Scope(), topic);
  EXPECT_EQ(topics.GetTopicIconIndex(topic), 7);
  EXPECT_EQ(topics.GetTopicKind(topic), ntkUrl);
  EXPECT_EQ(topics.GetTopicUrlLink(topic), QStringLiteral("https://example.org/a"));
  // One key holds either a file or an address. With the kind ntkUrl it must reach the link alone.
  EXPECT_TRUE(topics.GetTopicUrlFile(topic).isEmpty());
  // Positions: "Hide the header" is the hidden kind 2, "Display custom text" the text kind 1.
  EXPECT_EQ(topics.GetTopicHeaderKind(topic), 2);
  EXPECT_EQ(topics.GetTopicHeaderText(topic), QStringLiteral("head"));
  EXPECT_EQ(topics.GetTopicFooterKind(topic), 1);
  EXPECT_EQ(topics.GetTopicFooterText(topic), QStringLiteral("foot"));
  EXPECT_EQ(topics.GetTopicStatusId(topic), status);
  QStringList tags = Scope().TopicsTags().GetTagsAssociatedWithTopic(topic);
  // Sorted so that the check does not depend on the order in which the tags are returned.
  tags.sort(Qt::CaseInsensitive);
  EXPECT_EQ(tags, (QStringList{QStringLiteral("Beta"), QStringLiteral("pdf")}));
  EXPECT_EQ(topics.GetTopicVisibility(topic), 2);
}

TEST_F(NewTopicDefaults, AddTopicAppliesThemWithOrWithoutASelectedNode) {
  SetInt(TdpHeader, 1);
  SetInt(TdpIcon, 3);
  // Goes through the command that adds a topic instead of calling ApplyNewTopicDefaults, so it
  // shows that the command applies the defaults itself.
  TVlxProjectController controller(Session());
  // No trees: no node is selected.
  const QString topic = controller.Commands().AddTopic(TVlxTopicAddMode::Add);
  ASSERT_FALSE(topic.isEmpty());
  // The stored header position 1 arrives as kind 2.
  EXPECT_EQ(Scope().Topics().GetTopicHeaderKind(topic), 2);
  EXPECT_EQ(Scope().Topics().GetTopicIconIndex(topic), 3);
}

TEST_F(NewTopicDefaults, HeaderAndFooterPositionsMapToTopicKinds) {
  struct TCase {
    int Stored;
    int Kind;
  };
  // Positions 1 and 2 change places on the way to the topic kind, while 0 and 3 stay as they are.
  // Copying the stored number straight to the topic would swap hidden and custom text.
  for (const TCase c : {TCase{0, 0}, TCase{1, 2}, TCase{2, 1}, TCase{3, 3}}) {
    SetInt(TdpHeader, c.Stored);
    SetInt(TdpFooter, c.Stored);
    // A new topic for each case, so that no value is left from the one before.
    const QString topic = Scope().Topics().CreateTopic();
    ApplyNewTopicDefaults(Scope(), topic);
    EXPECT_EQ(Scope().Topics().GetTopicHeaderKind(topic), c.Kind) << c.Stored;
    EXPECT_EQ(Scope().Topics().GetTopicFooterKind(topic), c.Kind) << c.Stored;
  }
}

TEST_F(NewTopicDefaults, TheFileOrAddressGoesOnlyWhereTheKindUsesIt) {
  struct TCase {
    int Kind;
    const char* Url;
    const char* File;
  };
  SetText(TdpFileOrUrl, QStringLiteral("x.html"));
  // The same text is stored throughout and only the kind changes: ntkUrl puts it in the link,
  // ntkFile in the file, and the other two kinds leave both empty.
  for (const TCase c : {TCase{ntkNormal, "", ""}, TCase{ntkEmpty, "", ""}, TCase{ntkUrl, "x.html", ""},
                        TCase{ntkFile, "", "x.html"}}) {
    SetInt(TdpKind, c.Kind);
    const QString topic = Scope().Topics().CreateTopic();
    ApplyNewTopicDefaults(Scope(), topic);
    EXPECT_EQ(Scope().Topics().GetTopicKind(topic), c.Kind);
    EXPECT_EQ(Scope().Topics().GetTopicUrlLink(topic), QLatin1String(c.Url)) << c.Kind;
    EXPECT_EQ(Scope().Topics().GetTopicUrlFile(topic), QLatin1String(c.File)) << c.Kind;
  }
}

TEST_F(NewTopicDefaults, WithoutStoredKeysATopicKeepsThePlainDefaults) {
  const QString topic = Scope().Topics().CreateTopic();
  ApplyNewTopicDefaults(Scope(), topic);
  // -1 stands for no icon of its own; 0 would be a real icon.
  EXPECT_EQ(Scope().Topics().GetTopicIconIndex(topic), -1);
  EXPECT_EQ(Scope().Topics().GetTopicKind(topic), ntkNormal);
  EXPECT_EQ(Scope().Topics().GetTopicHeaderKind(topic), 0);
  EXPECT_EQ(Scope().Topics().GetTopicFooterKind(topic), 0);
  EXPECT_EQ(Scope().Topics().GetTopicVisibility(topic), 0);
  EXPECT_TRUE(Scope().TopicsTags().GetTagsAssociatedWithTopic(topic).isEmpty());
  // Reading the defaults writes none of the keys.
  for (const char* key : {TdpIcon, TdpKind, TdpHeader, TdpStatus, TdpIncludedInBuilds, TdpVisibility})
    EXPECT_FALSE(Scope().ProjectsMeta().HasItemMetaKey(Project(), QString::fromLatin1(key))) << key;
}

// Adds what the options page needs to the project: the language list and a message recorder in a
// known state. The two helpers compare what the page shows as checked with what is stored.
class ProjectOptions : public ProjectFixture {
 protected:
  void SetUp() override {
    // The language list as the start-up loader builds it.
    if (vlx::VlxLanguageList().isEmpty()) vlx::BuildLanguageList();
    // The language list is shared by the whole process and built only when still empty; the
    // project, in contrast, is new for each test.
    ProjectFixture::SetUp();
    vlx::test::TRecordingNotification::Messages.clear();
    vlx::test::TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override {
    vlx::test::TRecordingNotification::Answer = nullptr;
    ProjectFixture::TearDown();
  }
  QStringList StoredBuilds() {
    // Reads the key itself, so it shows what ClickBuild wrote and not what the page holds.
    return Scope().ProjectsMeta().GetItemMetaListValue(Project(), QString::fromLatin1(TdpIncludedInBuilds), nullptr);
  }
  // BuildTags and BuildChecked run in parallel: the same index means the same row. Row 0 is the
  // "All Builds" entry, so its caption can appear in the result like a tag.
  QStringList CheckedBuilds(const TVlxProjectOptions& anOptions) {
    QStringList checked;
    for (size_t i = 0; i < anOptions.State().BuildTags.size(); ++i)
      if (anOptions.State().BuildChecked[i]) checked << anOptions.State().BuildTags[int(i)];
    return checked;
  }
};

TEST_F(ProjectOptions, LoadingShowsTheStoredValuesAndWritesNoKey) {
  // The topics are created in the reverse of their expected order. Ignoring case, "alpha" comes
  // before "Zeta"; a plain comparison would put the capital first. The default topic "Zeta" must
  // therefore be found at index 1.
  const QString first = Scope().Topics().CreateTopic();
  Scope().Topics().SetTopicCaption(first, QStringLiteral("Zeta"));
  const QString second = Scope().Topics().CreateTopic();
  Scope().Topics().SetTopicCaption(second, QStringLiteral("alpha"));
  Scope().Projects().SetProjectDefaultTopic(first);
  Scope().Projects().SetProjectAuthor(QStringLiteral("Ann"));
  Scope().Projects().SetProjectCharset(204);
  SetInt(TdpKind, ntkFile);
  SetInt(TdpHeader, 2);
  // No status has this id. The page falls back to its first status for display, but the stored
  // text must stay.
  SetText(TdpStatus, QStringLiteral("no such status"));

  TVlxProjectOptions options(Scope());
  options.Load();
  const TVlxProjectOptionsState& state = options.State();
  // The root topic is never offered; the rest sorted by caption.
  ASSERT_EQ(state.Topics.size(), 2u);
  EXPECT_EQ(state.Topics[0].Caption, QStringLiteral("alpha"));
  EXPECT_EQ(state.DefaultTopic, 1);
  EXPECT_EQ(state.Author, QStringLiteral("Ann"));
  // The position is -1 when nothing matches, so it is checked before it is used as an index.
  ASSERT_GE(state.Charset, 0);
  EXPECT_EQ(state.Charsets[state.Charset].Caption, QStringLiteral("Cyrillic"));
  EXPECT_EQ(state.Charsets.front().Caption, QStringLiteral("Arabic"));
  EXPECT_EQ(state.Charsets.size(), 13u);
  // The kind ntkFile makes the field visible and sets its caption.
  EXPECT_TRUE(state.FileOrUrlVisible());
  EXPECT_EQ(state.FileOrUrlCaption(), QStringLiteral("File :"));
  // Position 2 is custom text, so the header's text field shows; the footer has no stored position
  // and keeps its field hidden.
  EXPECT_TRUE(state.HeaderTextVisible());
  EXPECT_FALSE(state.FooterTextVisible());
  // An unknown stored status shows the first status.
  ASSERT_FALSE(state.Statuses.empty());
  EXPECT_EQ(state.Status, 0);
  // With no builds stored, the page checks "All Builds" instead of showing nothing checked.
  EXPECT_EQ(CheckedBuilds(options), QStringList{AllBuildsCaption()});
  EXPECT_TRUE(state.SynchronizeHelpId);
  EXPECT_TRUE(state.CompressIncludedPics);

  // These are the keys that the test did not store itself; kind, header and status are left out
  // because it did.
  for (const char* key : {TdpIcon, TdpFileOrUrl, TdpHeaderText, TdpFooter, TdpFooterText, TdpIncludedInBuilds,
                          TdpVisibility})
    EXPECT_FALSE(Scope().ProjectsMeta().HasItemMetaKey(Project(), QString::fromLatin1(key))) << key;
  // Loading must not repair the unknown status: a page that is only opened leaves the project as
  // it was.
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaStringValue(Project(), QString::fromLatin1(TdpStatus), QString()),
            QStringLiteral("no such status"));
  // The page stands for the root topic.
  EXPECT_TRUE(IsProjectOptionsTopic(Session(), Scope().Topics().GetProjectTopic()));
  EXPECT_FALSE(IsProjectOptionsTopic(Session(), first));
  EXPECT_FALSE(IsProjectOptionsTopic(Session(), QString()));
  // A default topic that matches no topic leaves the list without selection.
  Scope().Projects().SetProjectDefaultTopic(QStringLiteral("0123"));
  // Load may be called again on the same object and replaces the selection made before.
  options.Load();
  EXPECT_EQ(options.State().DefaultTopic, -1);
}

TEST_F(ProjectOptions, StoredIconsOutsideTheCustomIconsShowDefault) {
  struct TCase {
    int Stored;
    int Shown;
  };
  // The custom icons are 0 to 41. The values next to that range, 42 and -1, both show as -1, and
  // so does any other number outside it, such as -7.
  for (const TCase c : {TCase{-1, -1}, TCase{0, 0}, TCase{41, 41}, TCase{42, -1}, TCase{-7, -1}}) {
    SetInt(TdpIcon, c.Stored);
    TVlxProjectOptions options(Scope());
    options.Load();
    EXPECT_EQ(options.State().Icon, c.Shown) << c.Stored;
  }
  TVlxProjectOptions options(Scope());
  options.Load();
  options.SetIcon(-1);
  // The fallback 5 differs from the expected value, so -1 can only come from the key: choosing the
  // default icon stores it explicitly.
  EXPECT_EQ(Scope().ProjectsMeta().GetItemMetaIntValue(Project(), QString::fromLatin1(TdpIcon), 5), -1);
}

TEST_F(ProjectOptions, AllBuildsIsCheckedExactlyWhenNoTagIs) {
  Scope().Tags().CreateTag(QStringLiteral("beta"));
  Scope().Tags().CreateTag(QStringLiteral("Alpha"));
  // "BETA" must match the tag "beta" regardless of case, and the page then shows the tag's own
  // spelling.
  const QStringList stored{QStringLiteral("BETA"), QStringLiteral("gone")};
  Scope().ProjectsMeta().SetItemMetaListValue(Project(), QString::fromLatin1(TdpIncludedInBuilds), &stored);
  TVlxProjectOptions options(Scope());
  options.Load();
  const QStringList& tags = options.State().BuildTags;
  ASSERT_EQ(tags.first(), AllBuildsCaption());
  // Custom and system tags sorted ignoring case; the unknown stored name is ignored.
  EXPECT_EQ(tags.indexOf(QStringLiteral("Alpha")), 1);
  // Custom and system tags share one sorted list: "beta" comes before the built-in "chm".
  EXPECT_LT(tags.indexOf(QStringLiteral("beta")), tags.indexOf(QStringLiteral("chm")));
  EXPECT_EQ(CheckedBuilds(options), QStringList{QStringLiteral("beta")});
  const int beta = tags.indexOf(QStringLiteral("beta"));
  const int pdf = tags.indexOf(QStringLiteral("pdf"));

  struct TStep {
    const char* What;
    int Click;
    bool Accepted;
    QStringList Checked;
    QStringList Stored;
  };
  // The steps build on each other, so their order matters. They start with "beta" checked, from
  // the stored "BETA".
  const TStep steps[] = {
      {"checking a tag leaves All Builds unchecked", pdf, true, {"beta", "pdf"}, {"beta", "pdf"}},
      {"unchecking one of two tags", beta, true, {"pdf"}, {"pdf"}},
      {"unchecking the only tag checks All Builds", pdf, true, {AllBuildsCaption()}, {}},
      {"a checked All Builds refuses the click", 0, false, {AllBuildsCaption()}, {}},
      {"checking a tag unchecks All Builds", beta, true, {"beta"}, {"beta"}},
      {"checking All Builds unchecks every tag", 0, true, {AllBuildsCaption()}, {}},
  };
  // Each step checks the return value, the shown checks and the stored list. "All Builds" is never
  // written as a name: it is stored as an empty list. A refused click leaves both sides as they
  // were, so at least one row stays checked.
  for (const TStep& step : steps) {
    EXPECT_EQ(options.ClickBuild(step.Click), step.Accepted) << step.What;
    EXPECT_EQ(CheckedBuilds(options), step.Checked) << step.What;
    EXPECT_EQ(StoredBuilds(), step.Stored) << step.What;
  }
}

TEST_F(ProjectOptions, ChangesAreWrittenAtOnceAndReachANewTopic) {
  const QString status = Scope().Status().CreateStatus();
  TVlxProjectOptions options(Scope());
  options.Load();
  // There is no save step: each setter updates the state and the project together, so both are
  // compared right after the call.
  options.SetTitle(QStringLiteral("Manual"));
  EXPECT_EQ(Scope().Projects().GetProjectTitle(), QStringLiteral("Manual"));
  EXPECT_EQ(options.State().Title, QStringLiteral("Manual"));
  options.SetKind(ntkUrl);
  // The caption follows the kind just set, without another Load.
  EXPECT_EQ(options.State().FileOrUrlCaption(), QStringLiteral("URL :"));
  options.SetFileOrUrl(QStringLiteral("https://example.org"));
  // The setters take positions in the page's lists, not topic kinds: 1 hides the header and
  // becomes kind 2, and 2 is custom text and becomes kind 1.
  options.SetHeader(1);
  options.SetFooter(2);
  options.SetFooterText(QStringLiteral("foot"));
  // The new status is expected in the last position; the comparison with its id further down
  // confirms it.
  options.SetStatus(int(options.State().Statuses.size()) - 1);
  options.SetVisibility(1);
  options.SetSynchronizeHelpId(false);
  // An index into Charsets, not a charset number. What is stored is the Value of that entry.
  options.SetCharset(0);
  options.SetAuthor(QStringLiteral("Bob"));
  // Read with the fallback true, so false proves that the key was written.
  EXPECT_FALSE(Scope().ProjectsMeta().GetItemMetaBoolValue(Project(), QStringLiteral("SynchronizeHelpId"), true));
  EXPECT_EQ(Scope().Projects().GetProjectCharset(), options.State().Charsets[0].Value);
  EXPECT_EQ(Scope().Projects().GetProjectAuthor(), QStringLiteral("Bob"));

  // Nothing is handed from the page to the topic. The defaults travel only through the project's
  // keys, which is how both sides are tied together.
  const QString topic = Scope().Topics().CreateTopic();
  ApplyNewTopicDefaults(Scope(), topic);
  EXPECT_EQ(Scope().Topics().GetTopicKind(topic), ntkUrl);
  EXPECT_EQ(Scope().Topics().GetTopicUrlLink(topic), QStringLiteral("https://example.org"));
  EXPECT_EQ(Scope().Topics().GetTopicHeaderKind(topic), 2);
  EXPECT_EQ(Scope().Topics().GetTopicFooterKind(topic), 1);
  EXPECT_EQ(Scope().Topics().GetTopicFooterText(topic), QStringLiteral("foot"));
  EXPECT_EQ(Scope().Topics().GetTopicStatusId(topic), status);
  EXPECT_EQ(Scope().Topics().GetTopicVisibility(topic), 1);

  // The page reloaded shows what was written.
  TVlxProjectOptions again(Scope());
  // A second object starts without the first one's state, so what it shows was read from the
  // project.
  again.Load();
  EXPECT_EQ(again.State().Kind, ntkUrl);
  EXPECT_EQ(again.State().Statuses[again.State().Status].Id, status);
  EXPECT_FALSE(again.State().SynchronizeHelpId);
}

TEST_F(ProjectOptions, ALanguageWithoutItsDictionaryShowsTheLinkThatOffersIt) {
  TVlxProjectOptions options(Scope());
  options.Load();
  // The link is hidden before a language is chosen, so its later appearance comes from
  // SetLanguage.
  EXPECT_FALSE(options.State().DictionaryLinkVisible);
  const auto& languages = options.State().Languages;
  const auto german = std::find_if(languages.begin(), languages.end(), [](const TVlxOptionsItem& anItem) {
    return anItem.Value == 1031;
  });
  // Checked before the iterator is turned into a position; the end iterator would give an index
  // past the list.
  ASSERT_NE(german, languages.end());
  // SetLanguage takes the position in the list, while the project stores the entry's Value, here
  // 1031.
  options.SetLanguage(int(german - languages.begin()));
  EXPECT_EQ(Scope().Projects().GetProjectLanguage(), 1031);
  // This run has no dictionaries: none is installed for the language.
  EXPECT_TRUE(options.State().DictionaryLinkVisible);
  // Answers No, so the test ends at the question and agrees to no download.
  vlx::test::TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrNo; };
  options.UpdateDictionary();
  EXPECT_EQ(vlx::test::TRecordingNotification::Messages,
            QStringList{QStringLiteral("The corresponding dictionary is not installed on this system. Would you like "
                                       "to download it now ?")});
}

TEST_F(ProjectOptions, SynchronizingHelpIdsNeedsYes) {
  const QString topic = Scope().Topics().CreateTopic();
  // Switched off before the caption is set, so that the help id does not follow the caption yet.
  // Otherwise the synchronization below would have nothing left to change.
  Scope().ProjectsMeta().SetItemMetaBoolValue(Project(), QStringLiteral("SynchronizeHelpId"), false);
  Scope().Topics().SetTopicCaption(topic, QStringLiteral("Getting started"));
  const QString before = Scope().Topics().GetTopicHelpId(topic);
  TVlxProjectOptions options(Scope());
  options.Load();
  vlx::test::TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrNo; };
  // No returns false and leaves the id alone.
  EXPECT_FALSE(options.SynchronizeHelpIdsNow());
  EXPECT_EQ(Scope().Topics().GetTopicHelpId(topic), before);
  vlx::test::TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrYes; };
  EXPECT_TRUE(options.SynchronizeHelpIdsNow());
  EXPECT_NE(Scope().Topics().GetTopicHelpId(topic), before);
  // Only the beginning is compared: the id is made from the caption "Getting started", and its
  // exact form is not fixed here.
  EXPECT_TRUE(Scope().Topics().GetTopicHelpId(topic).startsWith(QStringLiteral("Getting"))) << Scope().Topics().GetTopicHelpId(topic).toStdString();
}

}  // namespace
