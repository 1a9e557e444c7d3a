// The hyperlink dialog without a window over a project of stored topics: every kind of link set up
// from its string and built again unchanged, OK's checks in their order (a case table), the style
// it preselects and the "Hyperlink" template it adds, the displayed text following the fields until
// the user types, the anchors of the focused topic, "Clear link", and the topic tree's copy with its
// pictures, keys and incremental search.
#include "app/hyperlink/hyperlink_editor.h"

#include <gtest/gtest.h>

#include "app/dialogs/dialog_messages.h"
#include "data/topics/func_topics.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

using vlx::test::TRecordingNotification;

// Fixture for the dialog's logic with no window: a project with three topics, a style sheet
// without a "Hyperlink" template, and a host whose callbacks write to Log, so a test can check
// which calls were made and in what order. The tests drive Editor through Setup, Shown, the field
// methods and Accept, and read the state back through F().
class Hyperlink : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    // Topic() builds the bodies with this helper, so it has to be set before the first topic is
    // made.
    Helper = editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    // The order of the anchors matters: the dialog lists them after its own first entry, which
    // makes "intro" index 1 and "setup" index 2.
    Started = Topic(QStringLiteral("Getting started"), {}, {QStringLiteral("intro"), QStringLiteral("setup")});
    // Options comes before Proxy because its id is the parent passed for Proxy. The tree test also
    // relies on this creation order for its expected dump.
    Options = Topic(QStringLiteral("Options"), {});
    Proxy = Topic(QStringLiteral("Proxy settings"), Options);
    // "Hyperlink" is left out on purpose: the style test needs it missing at first and later
    // counts these three templates plus the one the dialog adds.
    for (model::TZVStandardStyle kind : {model::TZVStandardStyle::zvssnNormal, model::TZVStandardStyle::zvssnStrong,
                                         model::TZVStandardStyle::zvssnEmphasis})
      model::MakeStandardStyleTemplate(kind, -1, Styles.StyleTemplates().Add(), &Styles);
    TVlxHyperlinkEditor::THost host;
    host.SaveCurrentFrame = [this] { Log << QStringLiteral("save frame"); };
    host.LockContentsTree = [this](bool isLocked) { Log << (isLocked ? QStringLiteral("lock") : QStringLiteral("unlock")); };
    // The filter and its index go into Log, and the answer is whatever the test has put in
    // ChosenFile.
    host.ChooseOpenFile = [this](const TVlxFileDialogRequest& aRequest) {
      Log << QStringLiteral("open %1 %2").arg(aRequest.Filter).arg(aRequest.FilterIndex);
      return ChosenFile;
    };
    Editor = std::make_unique<TVlxHyperlinkEditor>(Session(), &Styles, nullptr, std::move(host));
    // The answer is static and outlives a test, so it is reset here and again in TearDown.
    // Otherwise the reply set by the "Clear link" test would carry over into the next one.
    TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override {
    // The dialog was built on the session and on callbacks that capture this fixture, so it goes
    // first, while both still exist.
    Editor.reset();
    TRecordingNotification::Answer = nullptr;
    vlx::test::TImportTest::TearDown();
  }
  // A topic under aParent (the project topic when empty), its body one paragraph per anchor.
  QString Topic(const QString& aCaption, const QString& aParent, const QStringList& anAnchors = {}) {
    data::TVlxTopics& topics = *Session().VlxTopics;
    const QString id = topics.CreateTopic();
    topics.SetTopicCaption(id, aCaption);
    topics.MoveTopic(id, aParent.isEmpty() ? topics.GetProjectTopic() : aParent, data::vtamAddChild);
    editing::TCustomZediVeruEdit* e = Helper->CreateTemporaryEditor();
    e->RVData().AddNL(aCaption, 0, 0);
    for (const QString& anchor : anAnchors) {
      e->RVData().AddNL(QStringLiteral("About ") + anchor, 0, 0);
      // The anchor is attached to the paragraph just added, the last item. For "setup" in Started
      // that is index 2, after the caption at 0 and "About intro" at 1.
      e->RVData().SetCheckpointInfo(e->RVData().ItemCount() - 1, QString(), anchor, false);
    }
    // The content must be stored in the topic before the temporary editor that holds it is
    // destroyed.
    Helper->SetAsTopicContent(e, id);
    Helper->DestroyTemporaryEditor(e);
    return id;
  }
  // By default this describes editing an existing link from an action. The text is the same in
  // each request, so a test can tell whether the dialog kept it or replaced it.
  TVlxHyperlinkRequest Request(const QString& aTarget, bool isNew = false, bool hasAction = true) {
    TVlxHyperlinkRequest r;
    r.HasAction = hasAction;
    r.InsertNew = isNew;
    r.Text = QStringLiteral("the link");
    r.Target = aTarget;
    return r;
  }
  const TVlxHyperlinkFields& F() const { return Editor->Fields(); }

  editing::TVlxEditor* Helper = nullptr;
  model::TZVStyle Styles;
  std::unique_ptr<TVlxHyperlinkEditor> Editor;
  QStringList Log;
  // An empty name stands for a cancelled open dialog.
  QString ChosenFile;
  // These hold topic ids, not captions; the ids are made at run time, so expected links are put
  // together from them.
  QString Started, Options, Proxy;
};

// Sets the dialog up from a link string, checks the fields it filled, then accepts without
// touching anything and expects the very same string back. A parser and a builder that disagree on
// quoting, empty fields or options fail here.
TEST_F(Hyperlink, EveryKindOfLinkIsSetUpFromItsStringAndBuiltAgainUnchanged) {
  struct TCase {
    QString Target;
    TVlxHyperlinkPage Page;
    // A field the set-up filled, as "name=value".
    QString Shown;
  };
  // Writes out the fields of the current page alone, so a link that lands on the wrong page also
  // gives the wrong text. Flags print as 0 or 1, and an anchor index outside the list prints as an
  // empty name instead of failing.
  auto fieldsOf = [this] {
    const TVlxHyperlinkFields& f = F();
    QStringList s;
    if (f.Page == TVlxHyperlinkPage::Topic)
      s << "topic=" + Session().VlxTopics->GetTopicCaption(f.FocusedTopic) << "anchor=" + f.Anchors.value(f.AnchorIndex);
    // The two digits stand for previous and next in that order: "navigation,previous,sibling,"
    // gives siblings=10 enabled=10, while the default choice has both boxes off and disabled.
    if (f.Page == TVlxHyperlinkPage::Navigation)
      s << "navigation=" + TVlxHyperlinkEditor::NavigationKeyword(f.Navigation)
        << QStringLiteral("siblings=%1%2").arg(f.PreviousSibling).arg(f.NextSibling)
        << QStringLiteral("enabled=%1%2").arg(f.PreviousSiblingEnabled).arg(f.NextSiblingEnabled);
    if (f.Page == TVlxHyperlinkPage::Internet)
      s << QStringLiteral("email=%1").arg(f.EmailLink) << "url=" + f.Url << QStringLiteral("blank=%1").arg(f.NewWindow)
        << "address=" + f.EmailAddress << "subject=" + f.EmailSubject;
    if (f.Page == TVlxHyperlinkPage::File) s << "path=" + f.FilePath << QStringLiteral("relative=%1").arg(f.RelativePath);
    return s.join(u' ');
  };
  const TCase cases[] = {
      {"topiclink," + Proxy + ",,", TVlxHyperlinkPage::Topic, "topic=Proxy settings anchor=No anchors in this topic"},
      {"topiclink," + Started + ",setup,", TVlxHyperlinkPage::Topic, "topic=Getting started anchor=setup"},
      {"navigation,default,,", TVlxHyperlinkPage::Navigation, "navigation=default siblings=00 enabled=00"},
      {"navigation,previous,sibling,", TVlxHyperlinkPage::Navigation, "navigation=previous siblings=10 enabled=10"},
      {"navigation,next,sibling,", TVlxHyperlinkPage::Navigation, "navigation=next siblings=01 enabled=01"},
      {"navigation,parent,,", TVlxHyperlinkPage::Navigation, "navigation=parent siblings=00 enabled=00"},
      {"urltopic,https://example.com/a,,", TVlxHyperlinkPage::Internet,
       "email=0 url=https://example.com/a blank=0 address= subject="},
      {"urltopic,https://example.com/a,blank,", TVlxHyperlinkPage::Internet,
       "email=0 url=https://example.com/a blank=1 address= subject="},
      {"urltopic,\"https://example.com/?a=1,2\",,", TVlxHyperlinkPage::Internet,
       "email=0 url=https://example.com/?a=1,2 blank=0 address= subject="},
      {"urltopic,mailto:support@example.com,\"Hello, you\",", TVlxHyperlinkPage::Internet,
       "email=1 url= blank=0 address=support@example.com subject=Hello, you"},
      // Accepted by the dialog although the e-mail pattern refuses it: its subject is kept.
      {"urltopic,mailto:a,Hi,", TVlxHyperlinkPage::Internet, "email=1 url= blank=0 address=a subject=Hi"},
      {"filelink,C:\\Docs\\manual.pdf,,", TVlxHyperlinkPage::File, "path=C:\\Docs\\manual.pdf relative=0"},
      {"filelink,files/manual.pdf,relative,", TVlxHyperlinkPage::File, "path=files/manual.pdf relative=1"},
  };
  // One dialog object serves the whole table, so a value left over from an earlier case would
  // show. The quoted address, for example, expects blank=0 right after a case with blank=1.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target.toStdString());
    Editor->Setup(Request(c.Target));
    Editor->Shown();
    EXPECT_EQ(F().Page, c.Page);
    EXPECT_EQ(fieldsOf(), c.Shown);
    EXPECT_EQ(F().Caption, QStringLiteral("Edit hyperlink"));
    EXPECT_TRUE(F().ClearLinkEnabled);
    EXPECT_FALSE(F().TextEnabled);
    // The results are read after a successful Accept; if it refuses, the recorded messages are
    // printed to show which check failed.
    ASSERT_TRUE(Editor->Accept()) << TRecordingNotification::Messages.join(u'|').toStdString();
    EXPECT_EQ(Editor->ResultTarget(), c.Target);
    EXPECT_EQ(Editor->ResultText(), QStringLiteral("the link"));
    // Ends the round as a closing window would, so that the next case starts from a dialog that is
    // no longer shown.
    Editor->Hidden();
    Editor->Closed();
  }
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
}

// The displayed text is checked before the fields of the page, so cases aimed at a page check
// supply a text first, typed or taken from a field. Without an action the text check is skipped.
TEST_F(Hyperlink, OkChecksTheShownPageInOrderAndStaysOpenOnAFailure) {
  struct TCase {
    const char* Name;
    // Run after Setup and Shown, as a user's input would be.
    std::function<void()> Steps;
    bool HasAction;
    const char* Message;  // empty: accepted
    const char* Target;   // the built link, topic ids as <started>
  };
  const TCase cases[] = {
      {"no text before anything else", [] {}, true,
       "The displayed text field is empty. Please enter a text to be displayed for the new link.", ""},
      {"blanks only count as no text", [this] { Editor->TypeDisplayedText(QStringLiteral("   ")); }, true,
       "The displayed text field is empty. Please enter a text to be displayed for the new link.", ""},
      {"no topic", [this] { Editor->TypeDisplayedText(QStringLiteral("x")); }, true,
       "No topic or invalid topic selection. Please select a topic to link to.", ""},
      {"the project topic", [this] { Editor->FocusTopic(Session().VlxTopics->GetProjectTopic()); }, true,
       "No topic or invalid topic selection. Please select a topic to link to.", ""},
      {"a topic, its caption as the text", [this] { Editor->FocusTopic(Started); }, true, "", "topiclink,<started>,,"},
      {"a topic's anchor", [this] { Editor->FocusTopic(Started), Editor->ChooseAnchor(2); }, true, "",
       "topiclink,<started>,setup,"},
      {"no text is no failure without an action", [] {}, false,
       "No topic or invalid topic selection. Please select a topic to link to.", ""},
      {"no navigation choice",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Navigation);
         Editor->ChooseNavigation(TVlxNavigationChoice::None);
         // The typed text gets this case past the text check, so that the missing navigation
         // choice is what gets reported.
         Editor->TypeDisplayedText(QStringLiteral("x"));
       },
       true, "No navigation option has been selected. Please select a navigation item.", ""},
      {"previous among siblings",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Navigation);
         Editor->ChooseNavigation(TVlxNavigationChoice::Previous);
         Editor->SetPreviousSibling(true);
         // Both boxes are set, yet the link carries a single "sibling" for the chosen direction.
         Editor->SetNextSibling(true);
       },
       true, "", "navigation,previous,sibling,"},
      {"next without its own sibling box",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Navigation);
         Editor->ChooseNavigation(TVlxNavigationChoice::Next);
         // The box of the other direction is set here. It must not count for Next, so the option
         // field stays empty.
         Editor->SetPreviousSibling(true);
       },
       true, "", "navigation,next,,"},
      {"no address", [this] { Editor->ChoosePage(TVlxHyperlinkPage::Internet), Editor->TypeDisplayedText("x"); }, true,
       "The Internet link provided is empty. Please specify an Internet link.", ""},
      {"an address in a new window, trimmed",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Internet);
         // The blanks at both ends are dropped from the built link.
         Editor->EditUrl(QStringLiteral(" https://example.com/ "));
         Editor->SetNewWindow(true);
       },
       true, "", "urltopic,https://example.com/,blank,"},
      {"no e-mail address",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Internet);
         // A filled web address must not satisfy the e-mail check: once the e-mail choice is made,
         // the address field for e-mail is the one that counts.
         Editor->EditUrl(QStringLiteral("https://example.com/"));
         Editor->ChooseEmailLink(true);
       },
       true, "The e-mail address provided is empty. Please specify an e-mail address.", ""},
      {"a one-letter e-mail address",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::Internet);
         Editor->ChooseEmailLink(true);
         Editor->EditEmailAddress(QStringLiteral("a"));
         Editor->EditEmailSubject(QStringLiteral("Hi"));
       },
       true, "", "urltopic,mailto:a,Hi,"},
      {"no file", [this] { Editor->ChoosePage(TVlxHyperlinkPage::File), Editor->TypeDisplayedText("x"); }, true,
       "The file path specified is empty. Please specify a file path.", ""},
      {"a relative file",
       [this] {
         Editor->ChoosePage(TVlxHyperlinkPage::File);
         // The trailing blank is trimmed and the comma forces quotes, so "doc,1.pdf " becomes a
         // quoted "doc,1.pdf" in the link.
         Editor->EditFilePath(QStringLiteral("doc,1.pdf "));
         Editor->SetRelativePath(true);
       },
       true, "", "filelink,\"doc,1.pdf\",relative,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The request carries "the link" as its text, but a new link starts with an empty one, as the
    // first case shows. Setup also drops the focused topic: the case without an action follows one
    // that focused Started and still reports no topic.
    Editor->Setup(Request({}, true, c.HasAction));
    Editor->Shown();
    c.Steps();
    // Cleared after the steps, so what remains is what Accept itself reports.
    TRecordingNotification::Messages.clear();
    const bool accepted = Editor->Accept();
    // An empty expected message has the terminating zero as its first character, which means the
    // case should be accepted.
    EXPECT_EQ(accepted, !*c.Message);
    if (*c.Message) {
      // Comparing the whole list also proves that checking stops at the first failure: one
      // message, never two.
      EXPECT_EQ(TRecordingNotification::Messages, QStringList{QString::fromUtf8(c.Message)});
      // Shown is not cleared between cases, so the entry of this failure is the last one.
      EXPECT_EQ(TRecordingNotification::Shown.value(TRecordingNotification::Shown.size() - 1).DlgType, services::TMsgDlgType::mtError);
    } else {
      EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
      // The table cannot know the topic's id, so the placeholder is replaced here.
      EXPECT_EQ(Editor->ResultTarget(), QString::fromUtf8(c.Target).replace(QStringLiteral("<started>"), Started));
    }
  }
}

TEST_F(Hyperlink, ALinkToADeletedTopicFocusesNothingAndOkReportsTheSelection) {
  // Creating and then deleting a topic gives an id of the right form that no longer leads
  // anywhere.
  const QString gone = Topic(QStringLiteral("Gone"), {});
  Session().VlxTopics->DeleteTopic(gone);
  Editor->Setup(Request("topiclink," + gone + ",,"));
  Editor->Shown();
  // The kind of link in the string picks the page even though its topic cannot be found.
  EXPECT_EQ(F().Page, TVlxHyperlinkPage::Topic);
  EXPECT_TRUE(F().FocusedTopic.isEmpty());
  // The existing link brings its own text, so the text check passes and the missing topic is what
  // stops OK.
  EXPECT_FALSE(Editor->Accept());
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("No topic or invalid topic selection. Please select a topic to link to.")});
}

TEST_F(Hyperlink, ClearLinkAsksAndGivesAnEmptyTargetWithTheGivenText) {
  Editor->Setup(Request(QStringLiteral("urltopic,https://example.com/,,")));
  Editor->Shown();
  // Answering No must leave the dialog as it was, with no choice recorded.
  TRecordingNotification::Answer = [](const QString&) { return mrNo; };
  EXPECT_FALSE(Editor->ClearLink());
  EXPECT_FALSE(Editor->ClearLinkChosen());
  TRecordingNotification::Answer = [](const QString&) { return mrYes; };
  EXPECT_TRUE(Editor->ClearLink());
  // Two identical questions, one for each call, the refused one included.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList(2, QStringLiteral("Are you sure you want to clear the link associated with the selected text ?")));
  EXPECT_EQ(TRecordingNotification::Shown.value(TRecordingNotification::Shown.size() - 1).DlgType, services::TMsgDlgType::mtConfirmation);
  // An empty target is the signal to remove the link: the insert-hyperlink action turns it into
  // plain text.
  EXPECT_TRUE(Editor->ResultTarget().isEmpty());
  EXPECT_EQ(Editor->ResultText(), QStringLiteral("the link"));
  // Showing the dialog again forgets the choice.
  Editor->Shown();
  EXPECT_FALSE(Editor->ClearLinkChosen());
}

TEST_F(Hyperlink, TheDisplayedTextFollowsTheFieldsUntilTheUserTypesInIt) {
  Editor->Setup(Request({}, true));
  Editor->Shown();
  EXPECT_EQ(F().Caption, QStringLiteral("Insert hyperlink"));
  EXPECT_TRUE(F().TextEnabled);
  EXPECT_FALSE(F().ClearLinkEnabled);
  Editor->FocusTopic(Options);
  EXPECT_EQ(F().DisplayedText, QStringLiteral("Options"));
  // No page is chosen between these steps; a change to a field is enough to set the text, here to
  // the wording of the navigation choice.
  Editor->ChooseNavigation(TVlxNavigationChoice::Last);
  EXPECT_EQ(F().DisplayedText, QStringLiteral("Last topic"));
  Editor->EditUrl(QStringLiteral("https://example.com/"));
  EXPECT_EQ(F().DisplayedText, QStringLiteral("https://example.com/"));
  Editor->EditEmailAddress(QStringLiteral("me@example.com"));
  EXPECT_EQ(F().DisplayedText, QStringLiteral("me@example.com"));
  Editor->EditFilePath(QStringLiteral("a.pdf"));
  EXPECT_EQ(F().DisplayedText, QStringLiteral("a.pdf"));
  // From here on the text belongs to the user, and the two field changes that follow must leave it
  // alone.
  Editor->TypeDisplayedText(QStringLiteral("Read this"));
  Editor->EditUrl(QStringLiteral("https://example.org/"));
  Editor->FocusTopic(Proxy);
  EXPECT_EQ(F().DisplayedText, QStringLiteral("Read this"));

  // An existing link never follows.
  Editor->Setup(Request(QStringLiteral("urltopic,https://example.com/,,")));
  Editor->EditUrl(QStringLiteral("https://example.org/"));
  EXPECT_EQ(F().DisplayedText, QStringLiteral("the link"));
  EXPECT_FALSE(F().TextEnabled);

  // The file button fills the path from the open dialog, cancelling keeps it.
  Editor->Setup(Request({}, true));
  // The Setup above has also let go of the text typed earlier, so the chosen path becomes the
  // displayed text again.
  ChosenFile = QStringLiteral("/home/me/guide.pdf");
  Editor->BrowseFile();
  ChosenFile.clear();
  Editor->BrowseFile();
  EXPECT_EQ(F().FilePath, QStringLiteral("/home/me/guide.pdf"));
  EXPECT_EQ(F().DisplayedText, QStringLiteral("/home/me/guide.pdf"));
  // Both calls opened the dialog with the same filter, the cancelled one too. Filtering on "open"
  // leaves out the frame and lock entries that Shown wrote.
  EXPECT_EQ(Log.filter(QStringLiteral("open")), QStringList(2, QStringLiteral("open All Files  (*.*)|*.* 1")));
}

TEST_F(Hyperlink, TheFocusedTopicListsItsAnchors) {
  Editor->Setup(Request({}, true));
  Editor->Shown();
  Editor->FocusTopic(Started);
  // The first entry means no anchor, so the topic's own anchors start at index 1 and index 0 is
  // the choice after a topic gets the focus.
  EXPECT_EQ(F().Anchors, (QStringList{"Do not link to any anchor", "intro", "setup"}));
  EXPECT_EQ(F().AnchorIndex, 0);
  EXPECT_TRUE(F().AnchorsEnabled);
  Editor->FocusTopic(Proxy);
  // The list is never left empty: a single notice takes the place of the anchors and the control
  // is disabled.
  EXPECT_EQ(F().Anchors, QStringList{QStringLiteral("No anchors in this topic")});
  EXPECT_FALSE(F().AnchorsEnabled);
  Editor->FocusTopic(Session().VlxTopics->GetProjectTopic());
  EXPECT_EQ(F().Anchors, QStringList{QStringLiteral("No anchors in this topic")});
  // A link to the anchorless topic carries no anchor.
  Editor->FocusTopic(Proxy);
  ASSERT_TRUE(Editor->Accept());
  // The notice is selected at this point, and its wording must not end up in the anchor field of
  // the link.
  EXPECT_EQ(Editor->ResultTarget(), "topiclink," + Proxy + ",,");
  // Showing saves the frame first and locks the contents tree until hidden.
  Editor->Hidden();
  EXPECT_EQ(Log, (QStringList{"save frame", "lock", "unlock"}));
}

TEST_F(Hyperlink, TheStyleIsPreselectedWithItsFallbacksAndAHyperlinkTemplateAddedWhenMissing) {
  model::TZVStyleTemplateCollection& templates = Styles.StyleTemplates();
  // Makes sure the template found after Setup was added by the dialog and not by the fixture.
  ASSERT_EQ(templates.FindItemByName(QStringLiteral("Hyperlink")), nullptr);
  TVlxHyperlinkRequest fresh = Request({}, true);
  fresh.CaretStyleTemplateName = QStringLiteral("Strong");
  Editor->Setup(fresh);
  const model::TZVStyleTemplate* added = templates.FindItemByName(QStringLiteral("Hyperlink"));
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->QuickAccess());
  EXPECT_EQ(added->Kind(), model::TZVStyleTemplateKind::zvstkText);
  // The names are listed alphabetically, while the sheet received them as Normal, Strong, Emphasis
  // and then Hyperlink.
  EXPECT_EQ(F().Styles, (QStringList{"Emphasis", "Hyperlink", "Normal", "Strong"}));
  // The caret stands in "Strong", but a new link does not take that style.
  EXPECT_EQ(Editor->ResultStyleName(), QStringLiteral("Hyperlink"));

  struct TCase {
    const char* Name;
    bool InsertNew;
    const char* Target;
    const char* Caret;
    const char* Action;
    const char* Chosen;
  };
  // For an existing link the caret's template comes first, then the action's when the caret has
  // none. A name missing from the sheet falls back to "Hyperlink" and not to the action's: "Gone"
  // with "Emphasis" gives "Hyperlink".
  const TCase cases[] = {
      {"a new link", true, "urltopic,x,,", "Strong", "Emphasis", "Hyperlink"},
      {"an empty target", false, "", "Strong", "Emphasis", "Hyperlink"},
      {"the caret's template", false, "urltopic,x,,", "Strong", "Emphasis", "Strong"},
      {"the action's template", false, "urltopic,x,,", "", "Emphasis", "Emphasis"},
      {"an unknown template", false, "urltopic,x,,", "Gone", "Emphasis", "Hyperlink"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVlxHyperlinkRequest r = Request(QString::fromUtf8(c.Target), c.InsertNew);
    r.CaretStyleTemplateName = QString::fromUtf8(c.Caret);
    r.ActionStyleTemplateName = QString::fromUtf8(c.Action);
    Editor->Setup(r);
    EXPECT_EQ(Editor->ResultStyleName(), QString::fromUtf8(c.Chosen));
  }
  // Three templates from the fixture and one added; the repeated Setup calls found it there and
  // did not add another.
  EXPECT_EQ(templates.Count(), 4);
  // The index refers to the sorted list, so 0 is "Emphasis" and not "Normal", the first template
  // of the sheet.
  Editor->ChooseStyle(0);
  EXPECT_EQ(Editor->ResultStyleName(), QStringLiteral("Emphasis"));
  // Without an action no style is handed back and the text, style and clear controls are hidden.
  Editor->Setup(Request(QStringLiteral("urltopic,x,,"), false, false));
  EXPECT_TRUE(Editor->ResultStyleName().isEmpty());
  // The three flags are joined before the check, so one visible control is enough to fail it.
  EXPECT_FALSE(F().TextVisible || F().StyleVisible || F().ClearLinkVisible);
}

TEST_F(Hyperlink, TheTopicTreeIsACopyWithPicturesKeysAndSearch) {
  // Has to be set before Setup, which takes the copy. The topic then shows this picture instead of
  // one chosen by the tree.
  Session().VlxTopics->SetTopicIconIndex(Started, 5);
  Editor->Setup(Request({}, true));
  TVlxHyperlinkTopicTree& tree = Editor->Topics();
  const QString title = Session().VlxTopics->GetTopicCaption(Session().VlxTopics->GetProjectTopic());
  // In the dump "-" marks a closed node and "+" an open one; children are printed in both cases
  // and leaves have no mark.
  EXPECT_EQ(tree.Dump(), "-" + title + " [42]\n  Getting started [5]\n  -Options [0]\n    Proxy settings [8]");
  Editor->Shown();
  // Showing the dialog opens the nodes that have children, and the picture of Options changes from
  // 0 to 1 with it.
  EXPECT_EQ(tree.Dump(), "+" + title + " [42]\n  Getting started [5]\n  +Options [1]\n    Proxy settings [8]");
  // The copy does not follow the project.
  Session().VlxTopics->SetTopicCaption(Proxy, QStringLiteral("Proxy"));
  // The topic has been renamed in the project, but the tree still finds it by its id and gives the
  // caption from the time of Setup.
  EXPECT_EQ(tree.CaptionOf(tree.IndexOfId(Proxy)), QStringLiteral("Proxy settings"));

  const QModelIndex root = tree.index(0, 0);
  const QModelIndex options = tree.IndexOfId(Options);
  EXPECT_TRUE(tree.HandleKey(QStringLiteral("-"), options));
  EXPECT_FALSE(tree.IsExpanded(options));
  // Options was already closed by the key before, so the root closing is the change to see here.
  EXPECT_TRUE(tree.HandleKey(QStringLiteral("/"), root));
  EXPECT_EQ(tree.Dump(), "-" + title + " [42]\n  Getting started [5]\n  -Options [0]\n    Proxy settings [8]");
  EXPECT_TRUE(tree.HandleKey(QStringLiteral("+"), root));
  // "+" opens the root alone and its child stays closed, whereas "*" below opens the nodes
  // underneath as well.
  EXPECT_FALSE(tree.IsExpanded(options));
  EXPECT_TRUE(tree.HandleKey(QStringLiteral("*"), root));
  EXPECT_TRUE(tree.IsExpanded(options));
  // A letter is not a tree key; false leaves it to the caller.
  EXPECT_FALSE(tree.HandleKey(QStringLiteral("a"), root));
  // With no node focused the key still counts as handled.
  EXPECT_TRUE(tree.HandleKey(QStringLiteral("+"), QModelIndex()));

  // Incremental search: case ignored, from the focused node on and round again.
  EXPECT_EQ(tree.IdOf(tree.FindCaption(QStringLiteral("pro"), root, true)), Proxy);
  // Proxy is the last node, so finding Options means that the search passed the end and went on
  // from the top.
  EXPECT_EQ(tree.IdOf(tree.FindCaption(QStringLiteral("o"), tree.IndexOfId(Proxy), true)), Options);
  // Here the node where the search starts is itself the match.
  EXPECT_EQ(tree.IdOf(tree.FindCaption(QStringLiteral("Options"), options, false)), Options);
  // With no match the search ends after going round and gives an invalid index.
  EXPECT_FALSE(tree.FindCaption(QStringLiteral("zzz"), root, false).isValid());
}

}  // namespace
}  // namespace vlx::app
