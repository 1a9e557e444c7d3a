// The hyperlink dialog on the offscreen platform over a project of stored topics: a topic and its
// anchor chosen by keys (incremental search, the tree's expand and collapse keys), an address typed
// with "Open link in a new window" through Process, a refused OK that keeps the dialog open, an
// existing e-mail link shown and cleared, and the dialog without an action. Each page is saved as a
// PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/hyperlink/hyperlink_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "app/dialogs/dialog_messages.h"
#include "app/trees/tree_models.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "tests/import/import_fixture.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/icons/icon_lists.h"
#include "app/actions/action.h"
#include "app/actions/action_images.h"

namespace vlx::ui {
namespace {

using vlx::test::TRecordingNotification;

// The fixture builds three topics, a small style set and a dialog with a recording host anew for
// each test. Styles and Icons are handed over by address, so they have to live longer than Window;
// TearDown destroys the dialog before the fixture's members go.
class HyperlinkDialog : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    vlx::test::TImportTest::SetUp();
    editing::TVlxEditor& helper = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    data::TVlxTopics& topics = *Session().VlxTopics;
    // The content is written in a temporary editor and stored with SetAsTopicContent before that
    // editor is destroyed. The returned id serves as the parent of a later topic and as the
    // expected link target in the tests.
    auto topic = [&](const char* aCaption, const QString& aParent, const QStringList& anAnchors) {
      const QString id = topics.CreateTopic();
      topics.SetTopicCaption(id, QString::fromLatin1(aCaption));
      topics.MoveTopic(id, aParent, data::vtamAddChild);
      editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
      e->RVData().AddNL(QString::fromLatin1(aCaption), 0, 0);
      for (const QString& anchor : anAnchors) {
        e->RVData().AddNL(anchor, 0, 0);
        // ItemCount() - 1 addresses the item just added, so the checkpoint lands on the anchor's
        // own line. For "Installing" the caption is item 0, "requirements" becomes item 1 and
        // "steps" item 2.
        e->RVData().SetCheckpointInfo(e->RVData().ItemCount() - 1, QString(), anchor, false);
      }
      helper.SetAsTopicContent(e, id);
      helper.DestroyTemporaryEditor(e);
      return id;
    };
    Installing = topic("Installing", topics.GetProjectTopic(), {QStringLiteral("requirements"), QStringLiteral("steps")});
    Options = topic("Options", topics.GetProjectTopic(), {});
    // Options must be created first, because its id is the parent here. This gives the tree a
    // second level, which the expand and collapse keys need.
    Proxy = topic("Proxy settings", Options, {});
    // The fixture adds just the Normal template, although the tests expect the style box to stand
    // at "Hyperlink"; that name does not come from the templates added here.
    model::MakeStandardStyleTemplate(model::TZVStandardStyle::zvssnNormal, -1, Styles.StyleTemplates().Add(), &Styles);
    app::TVlxHyperlinkEditor::THost host;
    // The host callbacks write into Log, so a test can check both that they ran and in which
    // order. ChooseOpenFile answers with a fixed path, which keeps a real file dialog from
    // blocking the run.
    host.SaveCurrentFrame = [this] { Log << QStringLiteral("save frame"); };
    host.LockContentsTree = [this](bool isLocked) { Log << (isLocked ? QStringLiteral("lock") : QStringLiteral("unlock")); };
    host.ChooseOpenFile = [](const app::TVlxFileDialogRequest&) { return QStringLiteral("/srv/docs/guide.pdf"); };
    // The icon set is registered before the dialog is constructed and withdrawn in TearDown after
    // the dialog is gone. Leaving the pointer set would keep the address of a fixture member that
    // no longer exists.
    SetWindowIcons(&Icons);
    Window = std::make_unique<TwinHyperlink>(Session(), &Styles, nullptr, std::move(host));
    TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override {
    Window.reset();
    SetWindowIcons(nullptr);
    TRecordingNotification::Answer = nullptr;
    vlx::test::TImportTest::TearDown();
  }
  // Finds a child by its object name, so renaming a widget breaks these tests. The check is not
  // fatal: a wrong name is reported, but null is still returned to the caller.
  template <class T>
  T* Child(const char* aName) {
    T* child = Window->findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
  }
  void Shot(const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    Window->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }
  // A click on a check box's indicator.
  static void Tick(QCheckBox* aBox) { QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(8, aBox->height() / 2)); }
  // A new link starts with no text, an existing one with "Write to us". The target is passed in
  // its stored comma-separated form, and an empty target means there is no link yet.
  app::TVlxHyperlinkRequest Request(const QString& aTarget, bool isNew, bool hasAction = true) {
    app::TVlxHyperlinkRequest r;
    r.HasAction = hasAction;
    r.InsertNew = isNew;
    r.Text = isNew ? QString() : QStringLiteral("Write to us");
    r.Target = aTarget;
    return r;
  }

  model::TZVStyle Styles;
  TVlxIcons Icons;
  std::unique_ptr<TwinHyperlink> Window;
  QStringList Log;
  QString Installing, Options, Proxy;
};

TEST_F(HyperlinkDialog, ATopicAndItsAnchorAreChosenByKeys) {
  Window->Controller().Setup(Request({}, true));
  Window->show();
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Insert hyperlink"));
  // The frame has to be saved before the contents tree is locked. No "unlock" may appear while the
  // dialog is open; the same log is compared again after OK.
  EXPECT_EQ(Log, (QStringList{"save frame", "lock"}));
  auto* tree = Child<TVlxHyperlinkTopicView>("tvTopicLink");
  EXPECT_TRUE(tree->isEnabled());
  auto* gallery = Child<QListWidget>("galLinkTo");
  ASSERT_EQ(gallery->count(), 4);
  EXPECT_EQ(gallery->item(2)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Internet / E-Mail"));
  EXPECT_EQ(Child<QComboBox>("cmbStyle")->currentText(), QStringLiteral("Hyperlink"));
  EXPECT_FALSE(Child<QPushButton>("btnClearLink")->isEnabled());

  // Typing a caption's start focuses that topic; the text follows and the anchors are listed.
  tree->setFocus();
  QTest::keyClicks(tree, QStringLiteral("inst"));
  auto* anchors = Child<QComboBox>("cmbAnchorLink");
  EXPECT_EQ(Child<QLineEdit>("edDisplayedText")->text(), QStringLiteral("Installing"));
  // Three entries are the "do not link" choice followed by the two anchors stored in SetUp. The
  // anchors therefore start at index 1, and "steps" is index 2.
  ASSERT_EQ(anchors->count(), 3);
  EXPECT_EQ(anchors->itemText(0), QStringLiteral("Do not link to any anchor"));
  EXPECT_TRUE(anchors->isEnabled());
  // "/" on the root collapses everything, "*" opens it all again.
  const QString title = Session().VlxTopics->GetTopicCaption(Session().VlxTopics->GetProjectTopic());
  tree->setCurrentIndex(tree->model()->index(0, 0));
  QTest::keyClicks(tree, QStringLiteral("/"));
  // The dump still lists the whole tree after the collapse, so it shows that the nodes are intact.
  // Whether the root is really closed is read from the view in the next check.
  EXPECT_EQ(Window->Controller().Topics().Dump(),
            "-" + title + " [42]\n  Installing [8]\n  -Options [0]\n    Proxy settings [8]");
  EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
  QTest::keyClicks(tree, QStringLiteral("*"));
  // Row 1 under the root is Options, the topic with a child of its own. Checking it shows that "*"
  // opens deeper levels and not just the root on which the key was pressed.
  EXPECT_TRUE(tree->isExpanded(tree->model()->index(1, 0, tree->model()->index(0, 0))));
  // The root itself is no link target: back to Installing by its name.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  // The wait above lasts longer than the keyboard input interval, so these keys start a new
  // search. Typed sooner, they would be appended to the earlier search text and might match
  // nothing.
  QTest::keyClicks(tree, QStringLiteral("in"));
  EXPECT_EQ(tree->currentIndex().data(app::vtrId).toString(), Installing);
  anchors->setCurrentIndex(2);
  Shot(QStringLiteral("hyperlink_topic"));

  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_FALSE(Window->isVisible());
  // The target joins the link kind, the topic's id and the anchor with commas. Index 2 of the
  // anchor box gives "steps"; index 0 would have meant a link without an anchor.
  EXPECT_EQ(Window->Controller().ResultTarget(), "topiclink," + Installing + ",steps,");
  EXPECT_EQ(Window->Controller().ResultText(), QStringLiteral("Installing"));
  EXPECT_EQ(Log, (QStringList{"save frame", "lock", "unlock"}));
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
}

TEST_F(HyperlinkDialog, ProcessReturnsAnAddressTypedInItsPage) {
  // Process does not return until the dialog closes, so the user's steps are queued beforehand and
  // run inside its event loop. Without the queued OK click the test would hang.
  QTimer::singleShot(0, [this] {
    auto* gallery = Child<QListWidget>("galLinkTo");
    gallery->setCurrentRow(2);
    EXPECT_EQ(Child<QStackedWidget>("pcHyperlink")->currentWidget()->objectName(), QStringLiteral("tsHyperlinkInternet"));
    // The address and e-mail fields share this page, and the fields of the option not chosen are
    // disabled. A new link starts on the address side.
    EXPECT_FALSE(Child<QLineEdit>("edEmailAddress")->isEnabled());
    QTest::keyClicks(Child<QLineEdit>("edInternetUrl"), QStringLiteral("https://example.com/help"));
    Tick(Child<QCheckBox>("cbInternetNewWindow"));
    Shot(QStringLiteral("hyperlink_internet"));
    QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  });
  QString text, target, style;
  ASSERT_TRUE(Window->Process(Request({}, true), text, target, &style));
  // Nothing was typed as displayed text, so it followed the address. The ticked box adds "blank"
  // as the third field of the target.
  EXPECT_EQ(text, QStringLiteral("https://example.com/help"));
  EXPECT_EQ(target, QStringLiteral("urltopic,https://example.com/help,blank,"));
  EXPECT_EQ(style, QStringLiteral("Hyperlink"));

  // Cancel leaves the text and target as they were.
  QTimer::singleShot(0, [this] { QTest::keyClick(Window.get(), Qt::Key_Escape); });
  // The same dialog object is run a second time. A false result has to leave the variables filled
  // by the first run untouched, which is why target is compared with the earlier address.
  EXPECT_FALSE(Window->Process(Request({}, true), text, target, &style));
  EXPECT_EQ(target, QStringLiteral("urltopic,https://example.com/help,blank,"));
}

TEST_F(HyperlinkDialog, ARefusedOkKeepsTheDialogOpenAndTypedTextStopsFollowing) {
  Window->Controller().Setup(Request({}, true));
  Window->show();
  Child<QListWidget>("galLinkTo")->setCurrentRow(3);
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_TRUE(Window->isVisible());
  // Both the text and the path are empty at this point, yet just the text is reported: the text is
  // checked first and the refusal ends there. The path's message appears once a text has been
  // typed.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{"The displayed text field is empty. Please enter a text to be displayed for the new link."});
  QTest::keyClicks(Child<QLineEdit>("edDisplayedText"), QStringLiteral("The guide"));
  TRecordingNotification::Messages.clear();
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{"The file path specified is empty. Please specify a file path."});
  // The ellipsis fills the path; the typed text stays.
  QTest::mouseClick(Child<QWidget>("edFilePathButton"), Qt::LeftButton);
  Tick(Child<QCheckBox>("cbFilePathRelative"));
  EXPECT_EQ(Child<QLineEdit>("edFilePath")->text(), QStringLiteral("/srv/docs/guide.pdf"));
  // Text typed by the user is no longer overwritten when the target changes. In the topic test,
  // where nothing was typed, the field took over the caption.
  EXPECT_EQ(Child<QLineEdit>("edDisplayedText")->text(), QStringLiteral("The guide"));
  Shot(QStringLiteral("hyperlink_file"));
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(Window->Controller().ResultTarget(), QStringLiteral("filelink,/srv/docs/guide.pdf,relative,"));
}

TEST_F(HyperlinkDialog, AnExistingLinkIsShownOnItsPageAndCanBeCleared) {
  // The stored target is taken apart to fill the page: "next" selects the radio button and
  // "sibling" ticks the box belonging to it.
  Window->Controller().Setup(Request(QStringLiteral("navigation,next,sibling,"), false));
  Window->show();
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Edit hyperlink"));
  EXPECT_TRUE(Child<QRadioButton>("rbNavigationNext")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("cbNavigationNextSibling")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("cbNavigationNextSibling")->isEnabled());
  // Each direction has its own sibling box, and just the box of the selected direction is enabled.
  // Choosing Previous below has to swap the two.
  EXPECT_FALSE(Child<QCheckBox>("cbNavigationPreviousSibling")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>("edDisplayedText")->isEnabled());
  Shot(QStringLiteral("hyperlink_navigation"));
  QTest::mouseClick(Child<QRadioButton>("rbNavigationPrevious"), Qt::LeftButton);
  EXPECT_TRUE(Child<QCheckBox>("cbNavigationPreviousSibling")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>("cbNavigationNextSibling")->isEnabled());
  EXPECT_EQ(Child<QLineEdit>("edDisplayedText")->text(), QStringLiteral("Write to us"));
  Window->hide();

  // Setup is called again on the same dialog, so whatever the navigation link left behind must be
  // replaced. The "mailto:" prefix selects the e-mail option, the address is shown without it, and
  // the third field becomes the subject.
  Window->Controller().Setup(Request(QStringLiteral("urltopic,mailto:help@example.com,Question,"), false));
  Window->show();
  EXPECT_TRUE(Child<QRadioButton>("rbEmailLink")->isChecked());
  EXPECT_EQ(Child<QLineEdit>("edEmailAddress")->text(), QStringLiteral("help@example.com"));
  EXPECT_EQ(Child<QLineEdit>("edEmailSubject")->text(), QStringLiteral("Question"));
  EXPECT_FALSE(Child<QLineEdit>("edInternetUrl")->isEnabled());
  Shot(QStringLiteral("hyperlink_email"));
  // The test answers Yes in advance, so clearing goes ahead without a real message box. TearDown
  // resets Answer, which is static and would otherwise carry over into later tests.
  TRecordingNotification::Answer = [](const QString&) { return app::mrYes; };
  QTest::mouseClick(Child<QPushButton>("btnClearLink"), Qt::LeftButton);
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(Window->Controller().ClearLinkChosen());
  // An empty target alone would not tell a removed link from one never filled in, so
  // ClearLinkChosen is checked as well. The displayed text survives the clearing.
  EXPECT_TRUE(Window->Controller().ResultTarget().isEmpty());
  EXPECT_EQ(Window->Controller().ResultText(), QStringLiteral("Write to us"));
}

TEST_F(HyperlinkDialog, WithoutAnActionTheTextStyleAndClearControlsAreHidden) {
  Window->Controller().Setup(Request(QStringLiteral("topiclink,") + Proxy + QStringLiteral(",,"), false, false));
  Window->show();
  // isHidden asks whether the widget itself was hidden. A plain visibility check would also fail
  // for a widget whose parent is not showing, and so would prove less.
  EXPECT_TRUE(Child<QWidget>("pnlText")->isHidden());
  EXPECT_TRUE(Child<QWidget>("pnlStyle")->isHidden());
  EXPECT_TRUE(Child<QPushButton>("btnClearLink")->isHidden());
  // Proxy was stored without anchors, so the box shows a single notice and is disabled. The target
  // written on OK then keeps its anchor field empty.
  EXPECT_EQ(Child<QComboBox>("cmbAnchorLink")->currentText(), QStringLiteral("No anchors in this topic"));
  EXPECT_FALSE(Child<QComboBox>("cmbAnchorLink")->isEnabled());
  Shot(QStringLiteral("hyperlink_image_map"));
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(Window->Controller().ResultTarget(), "topiclink," + Proxy + ",,");
}

TEST_F(HyperlinkDialog, TheActionWritesTheLinkIntoTheFocusedEditor) {
  editing::TVlxEditor& helper = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
  editing::TCustomZediVeruEdit* editor = helper.CreateTemporaryEditor();
  editor->RVData().AddNL(QStringLiteral("Read the guide now"), 0, 0);
  editor->Format();
  QWidget window;
  app::TVlxActionList actions;
  InstallEditorActions(actions, &window);
  TVlxHyperlinkWindowSide side;
  // SaveCurrentFrame is left unset here, so the log expected at the end holds "lock" and "unlock"
  // without "save frame".
  side.StyleTemplates = [this] { return &Styles; };
  side.Host.LockContentsTree = [this](bool isLocked) { Log << (isLocked ? QStringLiteral("lock") : QStringLiteral("unlock")); };
  InstallHyperlinkAction(actions, Session(), std::move(side), &window);
  {
    // The inner block ends the view's life before the temporary editor it shows is destroyed
    // below.
    VUvazIrovEdit view(*editor);
    view.resize(500, 200);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    // The offsets are positions counted from 1: "g" is the tenth character of "Read the guide
    // now", and 15 is the position after the "e". The selection is therefore exactly "guide".
    editor->SetSelection(0, 10, 0, 15);
    app::TVlxAction* action = actions.Find(QStringLiteral("zvActionInsertHyperlink"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->ImageIndex(), app::aiHyperlink);
    // The action opens a dialog of its own, not the fixture's Window, so it is looked up as the
    // active modal widget. The lambda has to be queued before Execute, which returns after the
    // dialog has closed.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<TwinHyperlink*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit hyperlink"));
      EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("edDisplayedText"))->text(), QStringLiteral("guide"));
      dialog->findChild<QListWidget*>(QStringLiteral("galLinkTo"))->setCurrentRow(2);
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edInternetUrl")), QStringLiteral("https://example.com/guide"));
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    EXPECT_TRUE(action->Execute());
    // Linking the selected word splits the single text item into "Read the ", "guide" and " now".
    // Just the middle one carries the link in its Tag.
    EXPECT_EQ(editor->RVData().ItemCount(), 3);
    EXPECT_EQ(editor->RVData().GetItem(1)->ItemText, QStringLiteral("guide"));
    EXPECT_EQ(editor->RVData().GetItem(1)->Tag, QStringLiteral("urltopic,https://example.com/guide,,"));
    EXPECT_EQ(Log, (QStringList{"lock", "unlock"}));
  }
  helper.DestroyTemporaryEditor(editor);
}

}  // namespace
}  // namespace vlx::ui
