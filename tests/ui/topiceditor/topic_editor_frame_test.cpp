// The topic editor page on the offscreen platform over a project of the run's session: keys typed
// into the editor reach the stored body, the page of each kind with its boxes and convert links,
// the breadcrumb's buttons, the ruler's drags as undo steps. Saved as PNGs into $VLX_WIDGET_SHOTS
// when it is set.
#include "ui/topiceditor/topic_editor_frame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/project_controller.h"
#include "data/styles/func_styles.h"
#include "data/topics/func_topics.h"
#include "document/model/zvparastyles.h"
#include "editing/editor/vlx_zediveru_edit.h"
#include "editing/hyperlinks.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "tests/import/import_fixture.h"
#include "ui/editor/auto_completion_popup.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/topiceditor/ruler.h"

namespace vlx::ui {
namespace {

// Drives the topic editor frame with keys, clicks and drags and compares the outcome with what the
// project stores. A test creates topics with Topic(), brings one up with Show(), acts on the
// frame's widgets and reads the store; typed text reaches it when SaveContentToDb() runs or
// another topic is shown. The frame turns to its surroundings through callbacks: FShown answers
// which topic is current, while Opened and the tests' own lists record what it asked for. Changed
// settings are followed by the settings event, which makes the frame apply them.
class TopicEditorPage : public vlx::test::TImportTest {
 protected:
  // The editor helper, the style templates and the settings are in place before the frame is
  // constructed. The frame is only sized here; the first Show() makes it visible, once a topic
  // exists.
  void SetUp() override {
    TImportTest::SetUp();
    // Allocated with new and kept as a plain pointer, so TearDown() has to delete it.
    editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper = new editing::TVlxEditorHelper(Session());
    Session().VlxStyles->_ResetStyleTemplates(&FTemplates, false);
    // Both settings are written explicitly because tests below change them, and each test should
    // start from the same state.
    Settings()->SetShowRuler(false);
    Settings()->SetShowBreadcrumb(true);
    FFrame = std::make_unique<TfrmTopicEditor>(Session(), &FTemplates);
    FFrame->Controller().CurrentTopic = [this] { return FShown; };
    // Only the caption is noted and nothing is opened, so the frame stays on the topic in FShown.
    FFrame->Controller().OpenTopic = [this](const QString& anId, const QString&) {
      Opened << Topics().GetTopicCaption(anId);
    };
    FFrame->resize(1000, 700);
  }
  // The frame goes first, while the helper and the session it works with still exist. The helper's
  // pointer is cleared after the delete so that the session's data keeps no dangling address.
  void TearDown() override {
    FFrame.reset();
    delete editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper;
    editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper = nullptr;
    TImportTest::TearDown();
  }
  static std::shared_ptr<services::IVlxCliOptionsSettings> Settings() {
    return di::FindService<services::IVlxCliOptionsSettings>();
  }
  data::TVlxTopics& Topics() { return *Session().VlxTopics; }
  // Without a parent the topic goes directly below the project topic. Without paragraphs no body
  // is written at all; otherwise each string is added as an item of its own.
  QString Topic(const QString& aCaption, const QString& aParent = QString(), const QStringList& aParagraphs = {}) {
    const QString id = Topics().CreateTopic();
    Topics().SetTopicCaption(id, aCaption);
    Topics().MoveTopic(id, aParent.isEmpty() ? Topics().GetProjectTopic() : aParent, data::vtamAddChild);
    if (!aParagraphs.isEmpty()) {
      editing::TVlxEditor& editor = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
      // The body is composed in a temporary editor and stored from there, so it has the same
      // format as one written by the application. The editor has to be handed back with
      // DestroyTemporaryEditor().
      editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
      for (const QString& p : aParagraphs) e->RVData().AddNL(p, 0, 0);
      editor.SetAsTopicContent(e, id);
      editor.DestroyTemporaryEditor(e);
    }
    return id;
  }
  // FShown is set first because the frame reads it through CurrentTopic. Only the first call shows
  // the window; later ones ask the visible frame to update its content, which is also how a test
  // leaves a topic. The pending events are then handled, so that checks see the settled page.
  void Show(const QString& aTopicId) {
    FShown = aTopicId;
    if (FFrame->isVisible()) FFrame->UpdateContent();
    else FFrame->show();
    QCoreApplication::processEvents();
  }
  // The page's index equals the topic's kind: 0 text, 1 empty, 2 link to a URL, 3 link to a file.
  int Page() { return FFrame->findChild<QStackedWidget*>(QStringLiteral("pcTopicKind"))->currentIndex(); }
  // Hidden buttons do not count, so a link that belongs only to another page gives null.
  QPushButton* Link(const QString& aCaption) {
    for (QPushButton* b : FFrame->findChildren<QPushButton*>())
      if (b->text() == aCaption && b->isVisible()) return b;
    return nullptr;
  }
  // Buttons without text are left out, so the list holds captions only.
  QStringList PathButtons() {
    QStringList captions;
    for (QToolButton* b : FFrame->findChildren<QToolButton*>(QStringLiteral("btnTopicPath")))
      if (!b->text().isEmpty()) captions << b->text();
    return captions;
  }
  void Shot(const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    FFrame->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }

  // Declared before FFrame, which is built with its address, so the templates are destroyed after
  // the frame.
  model::TZVStyle FTemplates;
  std::unique_ptr<TfrmTopicEditor> FFrame;
  QString FShown;
  // Captions rather than ids, in the order in which the frame asked for the topics.
  QStringList Opened;
};

TEST_F(TopicEditorPage, KeysTypedIntoTheTopicAreStored) {
  const QString id = Topic(QStringLiteral("Typing"), QString(), {QStringLiteral("stored body")});
  Show(id);
  VUvazIrovEdit* editor = FFrame->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->objectName(), QStringLiteral("zvTopicContent"));
  EXPECT_EQ(FFrame->Caption(), QStringLiteral("Topic Editor"));
  EXPECT_EQ(Page(), 0);
  editor->setFocus();
  // The caret goes behind "stored body", so the keys that follow extend the text.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral(" and more"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("Second line"));
  EXPECT_EQ(Body(id), QStringLiteral("stored body")) << "nothing stored before the page saves";
  FFrame->SaveContentToDb();
  // Return started a new paragraph, which Body() gives as "\r\n" between the two texts.
  EXPECT_EQ(Body(id), QStringLiteral("stored body and more\r\nSecond line"));
  EXPECT_TRUE(ModelDump(id).contains(QStringLiteral("Text = \"Second line\""))) << ModelDump(id).toStdString();
  Shot(QStringLiteral("topic-editor-normal"));

  // Ctrl+Z takes the typing back; leaving the topic stores that too.
  for (int i = 0; i < 10 && FFrame->Controller().Editor().CanUndo(); ++i)
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  // No explicit save this time: showing another topic has to store the undone text. The loop above
  // ends after ten steps at the latest, so undo that never ran out could not hang the test.
  Show(Topic(QStringLiteral("Other")));
  EXPECT_EQ(Body(id), QStringLiteral("stored body"));
}

TEST_F(TopicEditorPage, EachKindHasItsPageAndTheUrlBoxIsPostedBeforeAConversion) {
  const QString id = Topic(QStringLiteral("Kinds"));
  // The kind is stored before the topic is shown, so the frame has to open on page 1 right away.
  Topics().SetTopicKind(id, 1);
  Show(id);
  EXPECT_EQ(Page(), 1);
  Shot(QStringLiteral("topic-editor-empty"));
  ASSERT_NE(Link(QStringLiteral("Convert this topic to a link to a URL")), nullptr);
  EXPECT_EQ(Link(QStringLiteral("Convert this topic to a link to an empty topic")), nullptr) << "not on its own page";
  Link(QStringLiteral("Convert this topic to a link to a URL"))->click();
  EXPECT_EQ(Topics().GetTopicKind(id), 2);
  EXPECT_EQ(Page(), 2);

  // An unposted edit of the URL box goes first, then the kind.
  auto* url = FFrame->findChild<QLineEdit*>(QStringLiteral("edSpecifyUrl"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->accessibleName(), QStringLiteral("Specify URL :"));
  url->setFocus();
  QTest::keyClicks(url, QStringLiteral("https://example.org/help"));
  Shot(QStringLiteral("topic-editor-url"));
  // click() calls the button directly and does not move the focus, so the typed address is still
  // an unposted edit in the box at this moment. Changing the kind first could lose it.
  Link(QStringLiteral("Convert this topic to a link to an external file"))->click();
  EXPECT_EQ(Topics().GetTopicUrlLink(id), QStringLiteral("https://example.org/help"));
  EXPECT_EQ(Topics().GetTopicKind(id), 3);
  EXPECT_EQ(Page(), 3);

  // The file box's button asks for a file with the documents' filter.
  QString filter;
  // Answers in place of a file dialog and keeps the filter it was asked with. No file has to exist
  // at the path, since the test checks only that it is stored and shown.
  FFrame->ChooseFile = [&](const app::TVlxFileDialogRequest& aRequest) {
    filter = aRequest.Filter;
    return QStringLiteral("/tmp/manual.docx");
  };
  for (QPushButton* b : FFrame->findChildren<QPushButton*>())
    if (b->accessibleName() == QStringLiteral("Browse")) b->click();
  // Only the first two entries of the filter are fixed here; more may follow them.
  EXPECT_TRUE(filter.startsWith(
      QStringLiteral("All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt|HTML file  (*.html;*.htm)")));
  EXPECT_EQ(Topics().GetTopicUrlFile(id), QStringLiteral("/tmp/manual.docx"));
  EXPECT_EQ(FFrame->findChild<QLineEdit*>(QStringLiteral("edFilePath"))->text(), QStringLiteral("/tmp/manual.docx"));
  Shot(QStringLiteral("topic-editor-file"));

  Link(QStringLiteral("Convert this topic to a topic with text"))->click();
  EXPECT_EQ(Topics().GetTopicKind(id), 0);
  EXPECT_EQ(Page(), 0);
}

TEST_F(TopicEditorPage, HeaderAndFooterCaptionsAndTheirMenus) {
  const QString id = Topic(QStringLiteral("Header"));
  Show(id);
  auto* header = FFrame->findChild<QPushButton*>(QStringLiteral("lblTopicHeaderKind"));
  auto* footer = FFrame->findChild<QPushButton*>(QStringLiteral("lblTopicFooterKind"));
  // A new topic has header and footer kind 0, and these are the captions for it.
  EXPECT_EQ(header->text(), QStringLiteral("Header displays the topic's title."));
  EXPECT_EQ(footer->text(), QStringLiteral("Footer displays the project's copyright."));
  EXPECT_EQ(header->toolTip(), QStringLiteral("Change topic header"));
  header->click();
  // The menu is still open when click() returns, and it is picked out among the frame's menus by
  // being visible.
  QMenu* menu = nullptr;
  for (QMenu* m : FFrame->findChildren<QMenu*>())
    if (m->isVisible()) menu = m;
  ASSERT_NE(menu, nullptr);
  // The entries stand in the order of the kinds, so index 2 stores header kind 2, the hidden
  // header.
  menu->actions()[2]->trigger();
  menu->close();
  EXPECT_EQ(Topics().GetTopicHeaderKind(id), 2);
  EXPECT_EQ(header->text(), QStringLiteral("Header is hidden."));
  // Written straight to the store with no new Show(), so the caption has to follow the change by
  // itself.
  Topics().SetTopicFooterKind(id, 1);
  EXPECT_EQ(footer->text(), QStringLiteral("Footer displays a custom title."));
}

TEST_F(TopicEditorPage, TheBreadcrumbShowsTheParentsAndOpensThem) {
  const QString a = Topic(QStringLiteral("Chapter"));
  const QString a1 = Topic(QStringLiteral("Section"), a);
  const QString a2 = Topic(QStringLiteral("Detail"), a1);
  QStringList run;
  FFrame->RunAction = [&](const QString& anAction) { run << anAction; };
  Show(a2);
  const QStringList path = PathButtons();
  // Three topics were made but four buttons are expected: one stands ahead of "Chapter", which
  // lies directly below the project topic. Its caption is not checked, hence mid(1).
  ASSERT_EQ(path.size(), 4);
  EXPECT_EQ(path.mid(1), (QStringList{QStringLiteral("Chapter"), QStringLiteral("Section"), QStringLiteral("Detail")}));
  // OpenTopic only records the caption, so the path still belongs to "Detail" after the click.
  for (QToolButton* b : FFrame->findChildren<QToolButton*>(QStringLiteral("btnTopicPath")))
    if (b->text() == QStringLiteral("Chapter")) b->click();
  EXPECT_EQ(Opened, QStringList{QStringLiteral("Chapter")});
  // The history buttons have the same object names as the actions they pass to RunAction.
  FFrame->findChild<QToolButton*>(QStringLiteral("actnHistoryPrevious"))->click();
  FFrame->findChild<QToolButton*>(QStringLiteral("actnHistoryNext"))->click();
  EXPECT_EQ(run, (QStringList{QStringLiteral("actnHistoryPrevious"), QStringLiteral("actnHistoryNext")}));
  Shot(QStringLiteral("topic-editor-breadcrumb"));

  // A caption changed elsewhere (the tree's editor) shows once the change is done.
  Topics().SetTopicCaption(a1, QStringLiteral("Renamed section"));
  // The first call lets a posted update run. processEvents() alone does not carry out
  // deleteLater() here, so those deletions are sent explicitly; otherwise replaced buttons would
  // still be found as children and their captions listed next to the new ones.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(PathButtons().mid(1),
            (QStringList{QStringLiteral("Chapter"), QStringLiteral("Renamed section"), QStringLiteral("Detail")}));

  // The setting hides it.
  Settings()->SetShowBreadcrumb(false);
  // The setting is written before the event is sent, so the frame finds the new value when it
  // looks.
  di::FindService<services::IVlxCliServiceEvents>()->OnSettingsChanged().Invoke();
  EXPECT_FALSE(FFrame->findChild<QWidget*>(QStringLiteral("BreadCrumbTopic"))->isVisible());
}

TEST_F(TopicEditorPage, RulerDragsChangeTheIndentsInOneUndoStep) {
  const QString id =
      Topic(QStringLiteral("Ruler"), QString(), {QStringLiteral("indented paragraph"), QStringLiteral("plain")});
  Show(id);
  TVlxRuler* ruler = FFrame->Ruler();
  EXPECT_FALSE(ruler->isVisible()) << "hidden by default";
  Settings()->SetShowRuler(true);
  di::FindService<services::IVlxCliServiceEvents>()->OnSettingsChanged().Invoke();
  ASSERT_TRUE(ruler->isVisible());
  QCoreApplication::processEvents();
  editing::TVlxZediVeruEdit& editor = FFrame->Controller().Editor();
  // Puts the caret into the first paragraph, the one whose indent the drag should change. This
  // moves it in the editor's model and not through the widget, so the next two lines tell the
  // widget and its listeners by hand.
  editor.SetCaret(0, 1);
  FFrame->Editor()->DocumentChanged();
  Q_EMIT FFrame->Editor()->CaretMoved();
  const QPoint from(int(ruler->MarkerX(TVlxRuler::mkLeft)), ruler->height() - 3);
  // The distance is scaled with the zoom so that the indent comes out as 96 in either case: at
  // zoom 1 the drag is 96 pixels long, at 1.5 it would be 144.
  const QPoint to = from + QPoint(int(96 * FFrame->Editor()->Zoom()), 0);
  QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, from);
  // A stop on the way gives the drag more than one move, which must still end up as a single undo
  // step.
  QTest::mouseMove(ruler, from + QPoint(20, 0));
  QTest::mouseMove(ruler, to);
  QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, to);
  const model::TZVStyle& style = *editor.Style();
  // Indents belong to paragraph styles, which items refer to by number. Both paragraphs were added
  // with style 0, so changing that style in place would have indented the second one too; its
  // indent has to stay 0.
  EXPECT_EQ(style.ParaStyles()[editor.RVData().GetItem(0)->ParaNo].LeftIndent(), 96);
  EXPECT_EQ(style.ParaStyles()[editor.RVData().GetItem(1)->ParaNo].LeftIndent(), 0);
  EXPECT_EQ(ruler->Indents().Left, 96);
  Shot(QStringLiteral("topic-editor-ruler"));
  // One undo brings back the indent of 0, and nothing is left to undo after it, so the moves added
  // no steps of their own.
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(style.ParaStyles()[editor.RVData().GetItem(0)->ParaNo].LeftIndent(), 0);
  EXPECT_FALSE(editor.CanUndo());

  // The zoom follows the main window's; the ruler's markers with it.
  const double left = ruler->MarkerX(TVlxRuler::mkRight);
  // The event carries a percentage: 150 becomes a zoom factor of 1.5.
  di::FindService<services::IVlxCliServiceEvents>()->OnZoomLevelChanged().Invoke(150);
  EXPECT_DOUBLE_EQ(FFrame->Editor()->Zoom(), 1.5);
  EXPECT_GT(ruler->MarkerX(TVlxRuler::mkRight), left);
}

TEST_F(TopicEditorPage, CtrlSpaceCompletesTheWordWithALinkToATopic) {
  // The target has to exist before the completion is asked for, because its caption is what the
  // popup should offer.
  const QString target = Topic(QStringLiteral("Installation guide"));
  const QString id = Topic(QStringLiteral("Completion"), QString(), {QStringLiteral("read")});
  Show(id);
  VUvazIrovEdit* editor = FFrame->Editor();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral(" Installation"));
  // The popup starts with the word in front of the caret, so its filter box holds "Installation"
  // and not the whole line.
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  auto* popup = FFrame->findChild<TVlxAutoCompletionPopup*>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->FilterBox()->text(), QStringLiteral("Installation"));
  Shot(QStringLiteral("topic-editor-completion"));
  popup->AcceptCurrent();
  FFrame->SaveContentToDb();
  // Accepting replaces the typed word: "read Installation" becomes "read Installation guide " with
  // a space behind it, and the word does not appear twice.
  EXPECT_EQ(Body(id), QStringLiteral("read Installation guide "));
  // The plain text shows only the caption. That it is a link is seen from the target's id in the
  // dump of the model.
  EXPECT_TRUE(ModelDump(id).contains(target)) << ModelDump(id).toStdString();
}

TEST_F(TopicEditorPage, DropsFromTheLibraryTreeRunTheInsertionAtTheDropPoint) {
  const QString id =
      Topic(QStringLiteral("Drops"), QString(), {QStringLiteral("first line"), QStringLiteral("second line")});
  Show(id);
  // An empty widget is enough for the tree: the frame gets it from LibraryTree, and the drop below
  // names the same widget as its source.
  QWidget library;
  QStringList run;
  FFrame->LibraryTree = [&]() -> QWidget* { return &library; };
  // Notes the editor's current item at the moment the action is run. "at 1" therefore shows that
  // the caret had already moved to the drop point.
  FFrame->RunAction = [&](const QString& anAction) {
    run << QStringLiteral("%1 at %2").arg(anAction).arg(FFrame->Controller().Editor().CurItemNo());
  };
  VUvazIrovEdit* editor = FFrame->Editor();
  QCoreApplication::processEvents();
  // A point five units below the top of the second paragraph, converted from the layout's
  // coordinates to the viewport's, which DropData() is given.
  const QPoint second = editor->ToViewport(QPointF(20, editor->Layout().BlockTop(1) + 5)).toPoint();
  QMimeData item;
  item.setData(QStringLiteral("application/x-vlx-library-item"), "id");
  EXPECT_TRUE(editor->DropData(item, second, Qt::CopyAction, &library));
  EXPECT_EQ(run, QStringList{QStringLiteral("actnLibraryInsert at 1")});

  // A dropped text file goes in as content at the drop point.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(Write(QStringLiteral("dropped.txt"), "from the file"))});
  EXPECT_TRUE(editor->DropData(file, second, Qt::CopyAction, nullptr));
  FFrame->SaveContentToDb();
  EXPECT_TRUE(Body(id).contains(QStringLiteral("from the file"))) << Body(id).toStdString();
  // Still the one entry from the first drop: the file went in without the library's insertion
  // action.
  EXPECT_EQ(run.size(), 1);
}

TEST_F(TopicEditorPage, CtrlClickOnALinkOpensItsTopic) {
  const QString target = Topic(QStringLiteral("Target topic"));
  // Built by hand instead of with Topic(), which can write only plain paragraphs, while this body
  // needs a link inside it.
  const QString id = Topics().CreateTopic();
  Topics().SetTopicCaption(id, QStringLiteral("With a link"));
  Topics().MoveTopic(id, Topics().GetProjectTopic(), data::vtamAddChild);
  {
    editing::TVlxEditor& helper = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    e->RVData().AddNL(QStringLiteral("go "), 0, 0);
    // Offset 4 is behind the three characters of "go ", so the link is inserted after them.
    e->SetCaret(0, 4);
    editing::InsertHyperLinkToTopicId(e, QStringLiteral("there and back again"), target);
    helper.SetAsTopicContent(e, id);
    helper.DestroyTemporaryEditor(e);
  }
  Show(id);
  VUvazIrovEdit* editor = FFrame->Editor();
  QCoreApplication::processEvents();
  const int y = editor->ToViewport(QPointF(0, editor->Layout().BlockTop(0) + 6)).toPoint().y();
  // A plain click edits; Ctrl+click follows the link.
  for (int x = 10; x < 300 && Opened.isEmpty(); x += 8)
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  // The clicks went along the line every 8 pixels, so the link's exact place need not be known.
  // Any opening would have ended the sweep early and shown up here.
  EXPECT_TRUE(Opened.isEmpty());
  // The same points again, now with Ctrl, so the key alone makes the difference. The sweep stops
  // at the first opening, which leaves exactly one entry in Opened.
  for (int x = 10; x < 300 && Opened.isEmpty(); x += 8)
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(x, y));
  EXPECT_EQ(Opened, QStringList{QStringLiteral("Target topic")});

  // A right click asks the window for its rich-text popup menu there.
  QList<QPoint> popups;
  // The callback receives screen coordinates, so the expected point is mapped from the viewport
  // before it is compared.
  FFrame->ShowRichTextPopup = [&](const QPoint& aGlobal) { popups << aGlobal; };
  QTest::mouseClick(editor->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, y));
  EXPECT_EQ(popups, QList<QPoint>{editor->viewport()->mapToGlobal(QPoint(40, y))});
}

TEST_F(TopicEditorPage, ADamagedBodyIsShownReadOnlyWithAWarning) {
  const QString id = Topic(QStringLiteral("Damaged"), QString(),
                           {QStringLiteral("a long enough paragraph"), QStringLiteral("and more")});
  // A copy of the stored bytes, shortened by a third of their length: a body of 300 bytes would
  // keep its first 200. It is kept for the comparison at the end.
  QByteArray body = *Topics().GetTopicContent(id);
  body.chop(body.size() / 3);
  Topics().SetTopicContent(id, body);
  Show(id);
  auto* warning = FFrame->findChild<QLabel*>(QStringLiteral("lblTopicDamaged"));
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->isVisible());
  Shot(QStringLiteral("topic-editor-damaged"));
  FFrame->Editor()->setFocus();
  // Neither the typing nor the save may touch the stored bytes. Writing back what could still be
  // read would lose the rest of the body for good, so the content is compared byte for byte.
  QTest::keyClicks(FFrame->Editor(), QStringLiteral("typed"));
  FFrame->SaveContentToDb();
  EXPECT_EQ(*Topics().GetTopicContent(id), body);
  // An intact topic hides the same label again, so the warning belongs to the topic shown and does
  // not stick to the page.
  Show(Topic(QStringLiteral("Sound")));
  EXPECT_FALSE(warning->isVisible());
}

}  // namespace
}  // namespace vlx::ui
