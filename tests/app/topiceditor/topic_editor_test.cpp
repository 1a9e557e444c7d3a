// The topic editor's controller over a new project of the run's session: what it loads into its
// editor and stores back, the page of the topic's kind, the breadcrumb, the links it follows, the
// files dropped on it and the items double clicked in it.
#include "app/topiceditor/topic_editor.h"

#include <gtest/gtest.h>

#include "app/editor/auto_completion.h"
#include "data/fixed_ids.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/styles/func_styles.h"
#include "data/topics/func_topics.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "editing/editor/vlx_zediveru_edit.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

using vlx::test::TRecordingNotification;

// Fixture that drives the controller without its widget. The controller asks for the current topic
// through a callback and hands topics and outside targets to two others, so the tests steer it by
// setting FShown and read what it did from Opened and Outside.
class TopicEditor : public vlx::test::TImportTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the lines below reach the project's business objects
    // through Session() and the run's editing part.
    TImportTest::SetUp();
    // The standard set-up of the run's editor helper, as the program makes it.
    editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper = new editing::TVlxEditorHelper(Session());
    // The templates are filled before the controller gets their address and before SetupZVDefaults
    // runs; NewEmptyTopicStartsInTheNormalTemplate expects to find "Normal" among them.
    Session().VlxStyles->_ResetStyleTemplates(&FTemplates, false);
    FController = std::make_unique<TVlxTopicEditor>(Session(), FEditor, &FTemplates);
    // Reads FShown at the moment of the call, not now, so a test can change the current topic by
    // assigning the field.
    FController->CurrentTopic = [this] { return FShown; };
    // Records the caption instead of the id, which is made anew in each run. An anchor is added
    // after a hash: topic A with anchor part2 becomes "A#part2".
    FController->OpenTopic = [this](const QString& aTopicId, const QString& anAnchor) {
      Opened << Caption(aTopicId) + (anAnchor.isEmpty() ? QString() : u'#' + anAnchor);
    };
    // Outside targets are just collected, so no test starts a browser or a file manager.
    FController->OpenOutsideTarget = [this](const TVlxOutsideTarget& aTarget) { Outside.push_back(aTarget); };
    FController->SetupZVDefaults();
  }
  void TearDown() override {
    // The controller goes first: it was built on the session, the editor and the templates, and
    // the helper must still exist while it is destroyed. The helper is a plain pointer that SetUp
    // allocated, so it is deleted here and set to null, leaving no dangling pointer in the run's
    // editing part.
    FController.reset();
    delete editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper;
    editing::EditingPartOf(data::RunDataSession()).VlxEditorHelper = nullptr;
    TImportTest::TearDown();
  }
  data::TVlxTopics& Topics() { return *Session().VlxTopics; }
  // Creates a topic and attaches it as a child of aParent, or of the project topic when aParent is
  // empty. Topics made one after the other under the same parent thus become siblings in that
  // order, which the navigation test relies on. Without paragraphs no body is written, which is
  // how the tests get an empty topic.
  QString Topic(const QString& aCaption, const QString& aParent = QString(), const QStringList& aParagraphs = {}) {
    const QString id = Topics().CreateTopic();
    Topics().SetTopicCaption(id, aCaption);
    Topics().MoveTopic(id, aParent.isEmpty() ? Topics().GetProjectTopic() : aParent, data::vtamAddChild);
    if (!aParagraphs.isEmpty()) {
      editing::TVlxEditor& editor = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
      // The body is composed in a temporary editor, so that FEditor and the controller's modified
      // state stay untouched. It may be destroyed only after SetAsTopicContent has taken the
      // content from it.
      editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
      for (const QString& p : aParagraphs) e->RVData().AddNL(p, 0, 0);
      editor.SetAsTopicContent(e, id);
      editor.DestroyTemporaryEditor(e);
    }
    return id;
  }
  QString Caption(const QString& aTopicId) { return Topics().GetTopicCaption(aTopicId); }
  // FShown has to be set before UpdateContent, because the controller asks CurrentTopic for the
  // topic to load. The same call makes the controller store the topic it leaves, if that was
  // modified, so tests also use Show to trigger a save.
  void Show(const QString& aTopicId) {
    FShown = aTopicId;
    FController->UpdateContent();
  }
  // Text of the live editor, which may differ from the stored body until the controller has saved;
  // the tests read the stored one with Body.
  QString EditorText() { return editing::EditingPartOf(data::RunDataSession()).VlxEditor->GetContentAsText(&FEditor); }

  // The template set handed to the controller. It is separate from FStyle: a template added here
  // reaches FStyle only when the controller applies it, as the test on templates changed during
  // opening shows.
  model::TZVStyle FTemplates;
  // The editor's own styles. Declared before FEditor, which takes its address, so that it is built
  // earlier and destroyed later than the editor.
  model::TZVStyle FStyle;
  editing::TVlxZediVeruEdit FEditor{&FStyle};
  std::unique_ptr<TVlxTopicEditor> FController;
  QString FShown;
  QStringList Opened;
  std::vector<TVlxOutsideTarget> Outside;
};

// Follows one body through its whole life: loading, leaving it unmodified, typing, leaving it
// modified, and hiding the editor.
TEST_F(TopicEditor, ShowsTheBodyStoresWhatWasTypedAndNothingElse) {
  const QString one = Topic(QStringLiteral("One"), QString(), {QStringLiteral("first body")});
  const QString two = Topic(QStringLiteral("Two"), QString(), {QStringLiteral("second body")});
  // Saving clears the modified flag that creating the topics had set; otherwise the check after
  // the first switch could not tell whether the controller had marked the project.
  Session().VlxProjects->SaveProject();
  // The raw stored bytes, not the text: a needless save could write the same text in a different
  // form, and only a byte comparison would notice.
  const std::optional<QByteArray> stored = Topics().GetTopicContent(one);

  Show(one);
  EXPECT_EQ(FController->CurrentTopicId(), one);
  EXPECT_EQ(EditorText(), QStringLiteral("first body"));
  EXPECT_FALSE(FEditor.ReadOnly);
  EXPECT_EQ(FEditor.UndoLimit, -1);
  EXPECT_EQ(FEditor.MinTextWidth, 784);
  EXPECT_EQ(FEditor.MaxTextWidth, 784);
  EXPECT_TRUE(FEditor.Options().Contains(model::TZVOption::zvoFormatInvalidate));

  // Leaving it unmodified stores nothing: the body stays byte-identical, the project unmodified.
  Show(two);
  EXPECT_EQ(Topics().GetTopicContent(one), stored);
  EXPECT_FALSE(Session().VlxProjects->GetProjectModified());
  EXPECT_EQ(EditorText(), QStringLiteral("second body"));

  // Typing marks body and project modified; leaving stores it; the saved project holds it.
  FEditor.SetCaret(0, 1);
  ASSERT_TRUE(FEditor.TypeText(QStringLiteral("typed ")));
  EXPECT_TRUE(FController->ContentModified());
  EXPECT_TRUE(Session().VlxProjects->GetProjectModified());
  // Showing the other topic is what stores the typed text of "Two"; there is no explicit save
  // before the check.
  Show(one);
  EXPECT_FALSE(FController->ContentModified());
  EXPECT_EQ(Body(two), QStringLiteral("typed second body"));
  Session().VlxProjects->SaveProject();
  EXPECT_EQ(Body(two), QStringLiteral("typed second body"));

  // Hiding stores the change and empties the editor.
  ASSERT_TRUE(FEditor.TypeText(QStringLiteral("more ")));
  FController->OnHide();
  EXPECT_EQ(Body(one), QStringLiteral("more first body"));
  EXPECT_EQ(FEditor.RVData().ItemCount(), 0);
}

// An empty topic has no body to bring a paragraph style along, so the controller must choose one,
// and doing so must not count as an edit.
TEST_F(TopicEditor, NewEmptyTopicStartsInTheNormalTemplate) {
  const model::TZVStyleTemplate* normal = FTemplates.StyleTemplates().FindItemByName(QStringLiteral("Normal"));
  ASSERT_NE(normal, nullptr);
  Show(Topic(QStringLiteral("Empty")));
  const int para = FEditor.CurParaStyleNo();
  ASSERT_GE(para, 0);
  // The id is looked up in FStyle, not in FTemplates, because the paragraph style belongs to the
  // editor's own style set. The name is then compared, which holds across both sets.
  const model::TZVStyleTemplate* applied =
      FStyle.StyleTemplates().FindItemById(FStyle.ParaStyles()[para].StyleTemplateId());
  ASSERT_NE(applied, nullptr);
  EXPECT_EQ(applied->Name(), QStringLiteral("Normal"));
  EXPECT_FALSE(FController->ContentModified());
}

// A body that cannot be read completely must not be written back, since saving the part that was
// loaded would destroy the rest. The test cuts the stored bytes and then tries both typing and a
// forced save.
TEST_F(TopicEditor, DamagedBodyIsShownReadOnlyAndNeverStored) {
  const QString id = Topic(QStringLiteral("Damaged"), QString(),
                           {QStringLiteral("a long enough paragraph"), QStringLiteral("and another")});
  QByteArray body = *Topics().GetTopicContent(id);
  // Cuts off the last third of the stream, so its beginning is still there but its end is missing.
  body.chop(body.size() / 3);
  Topics().SetTopicContent(id, body);

  Show(id);
  EXPECT_TRUE(FController->Damaged());
  EXPECT_TRUE(FEditor.ReadOnly);
  EXPECT_FALSE(FEditor.TypeText(QStringLiteral("x")));
  // Calls the change handler directly, because the read-only editor has just refused the typing.
  // The save that follows must still leave the truncated bytes exactly as they were.
  FController->EditorChanged();  // a change that slipped through
  FController->SaveContentToDb();
  EXPECT_EQ(*Topics().GetTopicContent(id), body);

  // A sound body shown next is editable again.
  Show(Topic(QStringLiteral("Sound"), QString(), {QStringLiteral("fine")}));
  EXPECT_FALSE(FController->Damaged());
  EXPECT_FALSE(FEditor.ReadOnly);
}

TEST_F(TopicEditor, KindPagesAndCaptionsFollowTheCurrentTopicOnly) {
  const QString one = Topic(QStringLiteral("One"));
  const QString other = Topic(QStringLiteral("Other"));
  int kindChanges = 0;
  // Counts notifications, so that both a missing one and a superfluous one are noticed.
  FController->KindChanged = [&] { ++kindChanges; };
  Show(one);
  EXPECT_EQ(FController->KindPage(), TVlxTopicKindPage::Normal);
  EXPECT_EQ(FController->HeaderCaption(), QStringLiteral("Header displays the topic's title."));
  EXPECT_EQ(FController->FooterCaption(), QStringLiteral("Footer displays the project's copyright."));

  // The URL box's unposted edit is posted before the kind changes.
  QStringList order;
  // Stands in for the URL box. It notes the topic's kind at the moment of the call: "post at kind
  // 0" proves that the post came before the new kind was written, while a post that came too late
  // would read "post at kind 2".
  FController->PostLinkEdits = [&] {
    order << QStringLiteral("post at kind %1").arg(Topics().GetTopicKind(one));
    FController->SetUrlLink(QStringLiteral("https://example.org/"));
  };
  // Starts again from zero, so that notifications from showing the topic are not counted with
  // those of the conversion.
  kindChanges = 0;
  FController->ConvertTopicKind(2);
  EXPECT_EQ(order, QStringList{QStringLiteral("post at kind 0")});
  EXPECT_EQ(Topics().GetTopicKind(one), 2);
  EXPECT_EQ(FController->KindPage(), TVlxTopicKindPage::Url);
  EXPECT_EQ(FController->UrlLink(), QStringLiteral("https://example.org/"));
  EXPECT_EQ(kindChanges, 1);

  // Another topic's kind change leaves the page.
  Topics().SetTopicKind(other, 3);
  EXPECT_EQ(FController->KindPage(), TVlxTopicKindPage::Url);
  EXPECT_EQ(kindChanges, 1);

  Topics().SetTopicHeaderKind(one, 2);
  Topics().SetTopicFooterKind(one, 1);
  EXPECT_EQ(FController->HeaderCaption(), QStringLiteral("Header is hidden."));
  EXPECT_EQ(FController->FooterCaption(), QStringLiteral("Footer displays a custom title."));
  Topics().SetTopicHeaderKind(other, 1);
  EXPECT_EQ(FController->HeaderCaption(), QStringLiteral("Header is hidden."));
  // The mapping alone, without a topic. A kind outside 0 to 3, here 7, falls back to the normal
  // page.
  for (auto [kind, page] : {std::pair{0, TVlxTopicKindPage::Normal},
                            {1, TVlxTopicKindPage::Empty},
                            {2, TVlxTopicKindPage::Url},
                            {3, TVlxTopicKindPage::File},
                            {7, TVlxTopicKindPage::Normal}})
    EXPECT_EQ(TopicKindPage(kind), page) << kind;
  EXPECT_EQ(TopicHeaderCaption(1), QStringLiteral("Header displays a custom title."));
  EXPECT_EQ(TopicFooterCaption(2), QStringLiteral("Footer is hidden."));
}

TEST_F(TopicEditor, BreadcrumbRunsFromTheRootToTheTopic) {
  const QString a = Topic(QStringLiteral("A"));
  const QString a1 = Topic(QStringLiteral("A1"), a);
  Topics().SetTopicIconIndex(a1, 7);
  Show(a1);
  const std::vector<TVlxBreadcrumbItem> crumbs = FController->Breadcrumb();
  // Project topic, A and A1. The project topic is the first crumb; its parent, the fixed root
  // parent id, is not listed.
  ASSERT_EQ(crumbs.size(), 3u);
  EXPECT_EQ(crumbs[0].Id, Topics().GetProjectTopic());
  EXPECT_EQ(Topics().GetTopicParent(crumbs[0].Id), QString::fromUtf16(data::VlxIdRootParent));
  EXPECT_EQ(crumbs[1], (TVlxBreadcrumbItem{a, QStringLiteral("A"), Topics().GetTopicIconIndex(a)}));
  EXPECT_EQ(crumbs[2], (TVlxBreadcrumbItem{a1, QStringLiteral("A1"), 7}));

  // Rows the breadcrumb shows tell the widget when they change; other topics' rows do not.
  int told = 0;
  FController->BreadcrumbRowChanged = [&] { ++told; };
  const QString b = Topic(QStringLiteral("B"));
  Topics().SetTopicCaption(b, QStringLiteral("B2"));
  EXPECT_EQ(told, 0);
  Topics().SetTopicCaption(a, QStringLiteral("A renamed"));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(FController->Breadcrumb()[1].Caption, QStringLiteral("A renamed"));
  ASSERT_TRUE(Topics().MoveTopic(a1, b, data::vtamAddChild));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(FController->Breadcrumb()[1].Id, b);
  Show(QString());
  EXPECT_TRUE(FController->Breadcrumb().empty());
  // B was on the path a moment ago. With no current topic the breadcrumb is empty, so the count
  // must stay at 2.
  Topics().SetTopicCaption(b, QStringLiteral("B3"));
  EXPECT_EQ(told, 2);
}

// The tree is A(A1), B below the project topic. Plain previous and next follow reading order
// through all levels, A, A1, B, while the sibling form stays on one level: previous from B is A1,
// but its previous sibling is A.
TEST_F(TopicEditor, LinksGoToTopicsAndNavigationTargets) {
  const QString a = Topic(QStringLiteral("A"));
  const QString a1 = Topic(QStringLiteral("A1"), a);
  const QString b = Topic(QStringLiteral("B"));
  struct TCase {
    QString Current;
    QString Tag;
    QString Expected;  // the caption opened, "" for nothing
  } cases[] = {
      {b, QStringLiteral("topiclink,%1,,").arg(a1), QStringLiteral("A1")},
      {b, QStringLiteral("topiclink,%1,part2,").arg(a), QStringLiteral("A#part2")},
      {b, QStringLiteral("navigation,previous,,"), QStringLiteral("A1")},
      {b, QStringLiteral("navigation,previous,sibling,"), QStringLiteral("A")},
      {a, QStringLiteral("navigation,next,,"), QStringLiteral("A1")},
      {a, QStringLiteral("navigation,next,sibling,"), QStringLiteral("B")},
      {a1, QStringLiteral("navigation,parent,,"), QStringLiteral("A")},
      {a1, QStringLiteral("navigation,first,,"), QStringLiteral("A")},
      {a1, QStringLiteral("navigation,last,,"), QStringLiteral("B")},
      {a1, QStringLiteral("navigation,default,,"), QStringLiteral("A1")},
      {a1, QStringLiteral("navigation,elsewhere,,"), QString()},
      {a1, QStringLiteral("nolink,x,,"), QString()},
  };
  for (const TCase& c : cases) {
    Show(c.Current);
    // Cleared after Show and before Jump, so that the list holds what this one link opened.
    // Joining the entries makes a second opening visible too, as "A|A1" would not match "A".
    Opened.clear();
    FController->Jump(c.Tag);
    EXPECT_EQ(Opened.join(u'|'), c.Expected) << c.Tag.toStdString();
  }
  // The project's default topic when it has one.
  Session().VlxProjects->SetProjectDefaultTopic(b);
  Opened.clear();
  FController->Jump(QStringLiteral("navigation,default,,"));
  EXPECT_EQ(Opened, QStringList{QStringLiteral("B")});
  EXPECT_TRUE(Outside.empty());
}

TEST_F(TopicEditor, OutsideLinksOpenOnlyWebAddressesAndFoldersOfFiles) {
  using T = TVlxOutsideTarget;
  // Computed the way Qt does it, so that the expectation fits the platform's path form. The file
  // need not exist: absolutePath only works on the path, and /tmp/x/tool.sh gives /tmp/x.
  const QString folder = QFileInfo(QStringLiteral("/tmp/x/tool.sh")).absolutePath();
  // An empty Expected stands for "nothing is handed on". The same path appears in two link forms:
  // filelink leads to its folder, whereas a bare path in a urltopic link leads nowhere.
  struct TCase {
    QString Tag;
    T Expected;
  } cases[] = {
      {QStringLiteral("urltopic,https://example.org/a,,"), {T::Web, QStringLiteral("https://example.org/a")}},
      {QStringLiteral("urltopic,http://example.org,,"), {T::Web, QStringLiteral("http://example.org")}},
      {QStringLiteral("urltopic,ftp://example.org/f,,"), {T::Web, QStringLiteral("ftp://example.org/f")}},
      {QStringLiteral("urltopic,mailto:a@b.c,,"), {T::Web, QStringLiteral("mailto:a@b.c")}},
      {QStringLiteral("urltopic,www.example.org,,"), {T::Web, QStringLiteral("www.example.org")}},
      {QStringLiteral("urltopic,file:///tmp/x/tool.sh,,"), {T::Folder, folder}},
      {QStringLiteral("filelink,/tmp/x/tool.sh,,"), {T::Folder, folder}},
      {QStringLiteral("urltopic,javascript:alert(1),,"), {}},
      {QStringLiteral("urltopic,/tmp/x/tool.sh,,"), {}},
      {QStringLiteral("urltopic,smb://host/share,,"), {}},
      {QStringLiteral("urltopic,,,"), {}},
      {QStringLiteral("filelink,,,"), {}},
  };
  for (const TCase& c : cases) {
    Outside.clear();
    FController->Jump(c.Tag);
    if (c.Expected.Kind == T::None) {
      EXPECT_TRUE(Outside.empty()) << c.Tag.toStdString();
    } else {
      ASSERT_EQ(Outside.size(), 1u) << c.Tag.toStdString();
      EXPECT_EQ(Outside[0], c.Expected) << c.Tag.toStdString();
    }
  }
  // "Test URL" takes the same road.
  Outside.clear();
  FController->TestUrl(QStringLiteral("calc.exe"));
  FController->TestUrl(QStringLiteral("https://example.org/"));
  // One entry for two calls: calc.exe was dropped, and the second address passed.
  ASSERT_EQ(Outside.size(), 1u);
  EXPECT_EQ(Outside[0].Target, QStringLiteral("https://example.org/"));
  EXPECT_TRUE(Opened.empty());
}

TEST_F(TopicEditor, DroppedFilesAreInsertedOrImported) {
  Show(Topic(QStringLiteral("Drops"), QString(), {QStringLiteral("body")}));
  const QString text = Write(QStringLiteral("notes.txt"), "dropped text");
  const QString picture = Write(QStringLiteral("a.png"), "not really");
  QList<QStringList> imports;
  bool importAnswer = false;
  // Plays the mass import dialog. It leaves anIds empty, so its answer alone separates the cases:
  // false is a cancel, true is an OK that created no items.
  FController->ImportFiles = [&](const QStringList& aFiles, QStringList& anIds) {
    imports << aFiles;
    return importAnswer;
  };
  // The message list is static and may still hold entries of earlier tests, and the checks below
  // compare it as a whole.
  TRecordingNotification::Messages.clear();

  // One document of the list: inserted at the caret.
  FEditor.SetCaret(0, 1);
  EXPECT_TRUE(FController->DropFiles({text}));
  EXPECT_TRUE(EditorText().contains(QStringLiteral("dropped text")));
  EXPECT_TRUE(imports.isEmpty());

  // A Word document goes through the import converter.
  EXPECT_TRUE(FController->DropFiles({QStringLiteral(VLX_DOCUMENT_FIXTURES "/notes.docx")}));
  EXPECT_TRUE(EditorText().contains(QStringLiteral("The first claim stands"))) << EditorText().toStdString();

  // Two files, or a file outside the list: the mass import; its cancel warns nothing.
  EXPECT_TRUE(FController->DropFiles({text, picture}));
  EXPECT_TRUE(FController->DropFiles({picture}));
  // Two calls, each with its complete file list in the order dropped. The text file that was
  // inserted on its own before goes to the import here because it came with a second file.
  EXPECT_EQ(imports, (QList<QStringList>{{text, picture}, {picture}}));
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());

  // An import that ends with OK and made nothing: the warning.
  importAnswer = true;
  // Unlike the cancelled import, which counts as handled and returns true, an OK without any new
  // item returns false and leaves exactly one message.
  EXPECT_FALSE(FController->DropFiles({picture}));
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{TVlxTopicEditor::DropFailedMessage()});
}

// The controller finds the library id in a different place for each item type: in the tag of a
// variable, in ItemText for a picture. A null item and plain text must not open anything.
TEST_F(TopicEditor, DoubleClickOpensTheLibraryItemOfAReference) {
  Show(Topic(QStringLiteral("Refs")));
  QStringList edited;
  FController->EditLibraryItem = [&](const QString& anId) { edited << anId; };
  editing::TVlxZVItemLibVariable variable(&FEditor.RVData(), QStringLiteral("Version"), 0);
  // A tag can carry a library id and a link together. The id is the part before "#/", so this one
  // must yield LIBID1 without the topic link behind it.
  variable.Tag = QStringLiteral("LIBID1#/topiclink,T1,,\\#");
  FController->DoubleClickItem(&variable);
  FController->DoubleClickItem(nullptr);
  model::TZVGraphicItemInfo picture(&FEditor.RVData(), editing::TVlxEditorHelper::MissingPicture(),
                                    model::TZVVAlign::zvvaBaseline);
  picture.ItemText = QStringLiteral("PIC1");
  FController->DoubleClickItem(&picture);
  model::TZVTextItemInfo text(&FEditor.RVData());
  text.ItemText = QStringLiteral("plain");
  FController->DoubleClickItem(&text);
  EXPECT_EQ(edited, (QStringList{QStringLiteral("LIBID1"), QStringLiteral("PIC1")}));
}

TEST_F(TopicEditor, HintsNameTheAnchor) {
  Show(Topic(QStringLiteral("Hints"), QString(), {QStringLiteral("text")}));
  model::TCustomZVItemInfo* item = FEditor.RVData().GetItem(0);
  EXPECT_EQ(FController->ItemHint(item), QString());
  EXPECT_EQ(FController->ItemHint(nullptr), QString());
  FEditor.SetCaret(0, 1);
  // The anchor is attached to the item at the caret, here item 0, and is found later as that
  // item's Checkpoint.
  editing::EditingPartOf(data::RunDataSession())
      .VlxEditor->InsertAnchorBeforeCurrentItem(&FEditor, QStringLiteral("intro"));
  // Saving must precede the reload, which reads the stored body: without it the new anchor would
  // be lost. The reload also replaces the items, so the pointer has to be fetched again
  // afterwards.
  FController->SaveContentToDb();
  FController->ReloadTopicContent(false);  // forgets the last item
  item = FEditor.RVData().GetItem(0);
  ASSERT_NE(item->Checkpoint, nullptr);
  EXPECT_EQ(FController->ItemHint(item), QStringLiteral("Anchor: intro"));

  // A library picture: the cached title and description.
  const QString logo = Session().VlxLibraryItems->CreateItem();
  Session().VlxLibraryItems->SetItemCaption(logo, QStringLiteral("Logo"));
  // The cache is told about the changed id before the lookup, so that the entry reflects the
  // caption just set.
  Session().VlxLibraryItemsCache->OnLibraryItemCacheInvalidationNeeded({logo});
  const data::TVlxLibraryItemsCacheInfo* cached = Session().VlxLibraryItemsCache->GetItemFromCache(logo);
  ASSERT_NE(cached, nullptr);
  model::TZVGraphicItemInfo picture(&FEditor.RVData(), editing::TVlxEditorHelper::MissingPicture(),
                                    model::TZVVAlign::zvvaBaseline);
  picture.ItemText = logo;
  EXPECT_EQ(FController->ItemHint(&picture), cached->HintTitle + QStringLiteral("\r\n") + cached->HintDescription);
  // Keeps the comparison above meaningful, which would also hold if the title were empty on both
  // sides.
  EXPECT_FALSE(cached->HintTitle.isEmpty());
  model::TZVGraphicItemInfo unknown(&FEditor.RVData(), editing::TVlxEditorHelper::MissingPicture(),
                                    model::TZVVAlign::zvvaBaseline);
  unknown.ItemText = QStringLiteral("NOT-CACHED");
  EXPECT_EQ(FController->ItemHint(&unknown), QString());
}

TEST_F(TopicEditor, RulerIndentsAreOneUndoStepEach) {
  const QString id = Topic(QStringLiteral("Ruler"), QString(), {QStringLiteral("first"), QStringLiteral("second")});
  Show(id);
  FEditor.SetCaret(0, 1);
  const TVlxTopicEditor::TIndents before = FController->ParagraphIndents();
  // The arguments are first line, left and right indent. The next call changes only the left one,
  // from 48 to 96, so two undos must lead first back to 48 and then to the original values.
  EXPECT_TRUE(FController->SetParagraphIndents(24, 48, 12));
  EXPECT_EQ(FController->ParagraphIndents(), (TVlxTopicEditor::TIndents{24, 48, 12, {}}));
  EXPECT_TRUE(FController->SetParagraphIndents(24, 96, 12));
  // The second paragraph keeps its own; the helper's conversion handler is back.
  FEditor.SetCaret(1, 1);
  EXPECT_EQ(FController->ParagraphIndents(), before);
  FEditor.SetCaret(0, 1);
  ASSERT_TRUE(FEditor.Undo());
  EXPECT_EQ(FController->ParagraphIndents().Left, 48);
  ASSERT_TRUE(FEditor.Undo());
  EXPECT_EQ(FController->ParagraphIndents(), before);
  // Setting the values the paragraph already has returns false, as nothing changes.
  EXPECT_FALSE(FController->SetParagraphIndents(before.First, before.Left, before.Right));
  // Stored when the topic is left.
  EXPECT_TRUE(FController->SetParagraphIndents(0, 48, 0));
  Show(Topic(QStringLiteral("Next")));
  EXPECT_TRUE(ModelDump(id).contains(QStringLiteral("LeftIndent = 48"))) << ModelDump(id).toStdString();
}

TEST_F(TopicEditor, AutoCompletionReplacesTheWordAndAddsABlank) {
  const QString target = Topic(QStringLiteral("Installing"));
  struct TCase {
    TVlxAutoCompletionAction Action;
    bool Select;  // a selection is replaced as it stands
    QString Text;
    QString Tag;
  } cases[] = {
      {{TVlxAutoCompletionMode::amInsertTopicLink, target, QStringLiteral("Installing")},
       false,
       QStringLiteral("see Installing "),
       QStringLiteral("topiclink,%1,,").arg(target)},
      {{TVlxAutoCompletionMode::amInsertHyperlink, QString(), QStringLiteral("https://example.org")},
       false,
       QStringLiteral("see https://example.org "),
       QStringLiteral("urltopic,https://example.org,,")},
      {{TVlxAutoCompletionMode::amInsertTopicLink, target, QStringLiteral("Installing")},
       true,
       QStringLiteral("Installing inst"),
       QStringLiteral("topiclink,%1,,").arg(target)},
  };
  for (const TCase& c : cases) {
    Show(Topic(QStringLiteral("Completion"), QString(), {QStringLiteral("see inst")}));
    // Offsets count from 1, so 1 to 5 covers the four characters of "see ". They are replaced by
    // "Installing" and a blank, while "inst" stays: "Installing inst". In the other branch offset
    // 7 lies between "in" and "st", and the whole word around the caret is replaced.
    if (c.Select) FEditor.SetSelection(0, 1, 0, 5);  // "see "
    else FEditor.SetCaret(0, 7);                     // inside "inst"
    FController->AutoCompletionDone(c.Action);
    EXPECT_EQ(EditorText(), c.Text) << c.Text.toStdString();
    // Collects the links of the tagged items. Exactly one is expected, so the blank added after
    // the link must not belong to it, and text typed next does not continue the link.
    QStringList tags;
    for (int i = 0; i < FEditor.RVData().ItemCount(); ++i)
      if (!FEditor.RVData().GetItem(i)->Tag.isEmpty())
        tags << editing::StoredHyperlinkString(*FEditor.RVData().GetItem(i));
    EXPECT_EQ(tags, QStringList{c.Tag}) << c.Text.toStdString();
    EXPECT_TRUE(FController->ContentModified());
  }
  EXPECT_NE(FController->AutoCompletionSource(), nullptr);
}

TEST_F(TopicEditor, ALibraryItemsNewCaptionReachesItsReferencesInCellsToo) {
  Show(Topic(QStringLiteral("References")));
  model::TCustomZVData& data = FEditor.RVData();
  // Starts from an empty document, so that the items added below have the fixed indexes 0, 1 and
  // 2.
  data.Clear();
  auto reference = [&](model::TCustomZVData& aData, const QString& aTag) {
    auto item = std::make_unique<editing::TVlxZVItemLibVariable>(&aData, QStringLiteral("Old"), 0);
    item->Tag = aTag;
    aData.AddItem(QStringLiteral("Old"), std::move(item));
  };
  reference(data, QStringLiteral("LIB1"));
  reference(data, QStringLiteral("LIB2"));
  auto table = std::make_unique<model::TZVTableItemInfo>(1, 1, &data);
  // The plain pointer is taken before the table moves into the document, which owns it from then
  // on; it stays valid as long as the document keeps the item.
  model::TZVTableItemInfo* cells = table.get();
  data.AddItem(QString(), std::move(table));
  // Removes what a new cell starts with, so that the reference becomes its item 0.
  cells->Cells(0, 0)->Clear();
  reference(*cells->Cells(0, 0), QStringLiteral("LIB1#/topiclink,T1,,\\#"));
  auto captions = [&] {
    return QStringList{data.GetItem(0)->ItemText, data.GetItem(1)->ItemText, cells->Cells(0, 0)->GetItem(0)->ItemText};
  };
  // Goes through the event, which also proves that the controller listens to it. LIB1 matches with
  // and without a link behind the id; LIB2 keeps its old caption.
  di::FindService<services::IVlxCliServiceEvents>()->OnLibraryItemCaptionChanged().Invoke(QStringLiteral("LIB1"),
                                                                                          QStringLiteral("New"));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("New"), QStringLiteral("Old"), QStringLiteral("New")}));
  // A read-only (damaged) body is left alone.
  FEditor.ReadOnly = true;
  FController->LibraryItemCaptionChanged(QStringLiteral("LIB2"), QStringLiteral("Newer"));
  EXPECT_EQ(captions()[1], QStringLiteral("Old"));
}

// While a project opens, the controller is busy and must put off a template change instead of
// dropping it. The change is made inside the after-open event to hit exactly that moment.
TEST_F(TopicEditor, TemplatesChangedWhileTheProjectOpensApplyAtTheNextReload) {
  const QString id = Topic(QStringLiteral("Styled"), QString(), {QStringLiteral("text")});
  // The project has to be on disk, since it is closed and opened again by its path below.
  Session().VlxProjects->SaveProject();
  const QString path = Session().VlxProjects->GetProjectName();
  Show(id);
  Session().VlxProjects->CloseProject();
  auto events = di::FindService<services::IVlxCliServiceEvents>();
  bool busyThen = false;
  auto opening = events->OnAfterProjectOpen().Subscribe([&] {
    busyThen = FController->IsBusy();
    FTemplates.StyleTemplates().Add().SetName(QStringLiteral("Added while opening"));
    events->OnStyleTemplatesChanged().Invoke();
  });
  ASSERT_FALSE(Session().VlxProjects->OpenProject(path, false).isEmpty());
  // Without this the next check would prove little: it confirms that the event really arrived
  // while the controller was busy.
  ASSERT_TRUE(busyThen);
  EXPECT_EQ(FStyle.StyleTemplates().FindItemByName(QStringLiteral("Added while opening")), nullptr);
  Show(id);
  EXPECT_NE(FStyle.StyleTemplates().FindItemByName(QStringLiteral("Added while opening")), nullptr);
  // Not busy: at once.
  FTemplates.StyleTemplates().Add().SetName(QStringLiteral("Added later"));
  events->OnStyleTemplatesChanged().Invoke();
  EXPECT_NE(FStyle.StyleTemplates().FindItemByName(QStringLiteral("Added later")), nullptr);
}

TEST_F(TopicEditor, SelectionChangesTellWhetherTheCaretIsOnAPictureOrInATable) {
  Show(Topic(QStringLiteral("Context")));
  // Builds text, picture and table as items 0, 1 and 2, so that the loop can put the caret on each
  // kind in turn.
  model::TCustomZVData& data = FEditor.RVData();
  data.Clear();
  data.AddNL(QStringLiteral("text"), 0, 0);
  data.AddItem(QStringLiteral("PIC"),
               std::make_unique<model::TZVGraphicItemInfo>(&data, editing::TVlxEditorHelper::MissingPicture(),
                                                           model::TZVVAlign::zvvaBaseline));
  data.AddItem(QString(), std::make_unique<model::TZVTableItemInfo>(1, 1, &data));
  QStringList heard;
  auto subscription = di::FindService<services::IVlxCliServiceEvents>()->OnTopicEditorContextToolsChanged().Subscribe(
      [&](QObject*, const services::TVlxEventEditorContext& aContext) {
        heard << QStringLiteral("%1%2").arg(aContext.FInPicture ? "picture" : "-", aContext.FInTable ? " table" : "");
      });
  for (int item : {0, 1, 2}) {
    // In text the first position is offset 1; for a picture or table, offset 0 is the place before
    // the item.
    FEditor.SetCaret(item, item == 0 ? 1 : 0);
    FController->SelectionChanged();
  }
  // Now the caret is inside the cell instead of on the table item, and the answer must still be
  // "in table".
  ASSERT_TRUE(FEditor.EditCell(2, 0, 0));
  FController->SelectionChanged();
  EXPECT_EQ(heard, (QStringList{"-", "picture", "- table", "- table"}));
  FEditor.EndCellEditing();
  FController->OnHide();
  // Drops whatever hiding the editor may have reported, so that only the call on the empty editor
  // is judged.
  heard.clear();
  FController->SelectionChanged();
  EXPECT_TRUE(heard.isEmpty()) << "an empty editor tells nothing";
}

TEST_F(TopicEditor, UndoAfterAnInPlaceSaveFindsItsStyles) {
  const QString id = Topic(QStringLiteral("Undo"), QString(), {QStringLiteral("first"), QStringLiteral("second")});
  Show(id);
  FEditor.SetCaret(0, 1);
  const TVlxTopicEditor::TIndents before = FController->ParagraphIndents();
  ASSERT_TRUE(FController->SetParagraphIndents(24, 48, 12));
  ASSERT_TRUE(FController->SetParagraphIndents(0, 96, 0));
  // Ctrl+S stores the page in place: the style of the first step is unused now.
  FController->SaveContentToDb();
  ASSERT_TRUE(FEditor.Undo());
  EXPECT_EQ(FController->ParagraphIndents(), (TVlxTopicEditor::TIndents{24, 48, 12, {}}));
  ASSERT_TRUE(FEditor.Undo());
  EXPECT_EQ(FController->ParagraphIndents(), before);
  // Leaving the topic stores it without the styles no paragraph uses.
  ASSERT_TRUE(FController->SetParagraphIndents(0, 96, 0));
  Show(Topic(QStringLiteral("Elsewhere")));
  const QString dump = ModelDump(id);
  EXPECT_TRUE(dump.contains(QStringLiteral("LeftIndent = 96"))) << dump.toStdString();
  // The undo above brought the style with 48 back into use for a while. Leaving the topic ends its
  // undo history, so unused styles can go, and only the one with 96 is stored.
  EXPECT_FALSE(dump.contains(QStringLiteral("LeftIndent = 48"))) << dump.toStdString();
}

}  // namespace
}  // namespace vlx::app
