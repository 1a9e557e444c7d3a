// Copy, cut and paste of topic subtrees over a project, with the bodies' work of the editing layer:
// new ids and help ids, links between the copies, the cut's ids, and refused pastes that change
// nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_clipboard.h"
#include "data/topics/func_topics_content.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"
#include "editing/topic_clipboard_bodies.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "services/topic_clipboard.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::data::TVlxTopics;

// A namespace-scope object, built before main runs, so the isolated home is in place before a test
// opens its session.
vlx::test::TIsolatedHome ClipboardHome;

// Gives each test a fresh session and project. FDir is declared before FData and so is destroyed
// after it; TearDown also ends the session first, so the directory is still there while the
// project is in use.
class TopicClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    // A fatal failure here ends SetUp, and the test body is then skipped, but TearDown still runs.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("c.vlx"))).isEmpty());
    // The data layer reaches the editing layer's work on bodies through hooks in the session; they
    // have to be in place before the first copy or paste.
    vlx::editing::InstallTopicClipboardBodies(Session());
    FClipboard = vlx::data::TryService<vlx::services::IVlxCliServiceTopicClipboard>();
    // Starts from an empty payload, whatever an earlier test put there.
    FClipboard->SetTopicData(QByteArray());
    // Parent > (One > Grandchild, Two); One's body links to Two.
    FParent = Topic(QStringLiteral("Parent"), Root());
    FOne = Topic(QStringLiteral("One"), FParent);
    FGrand = Topic(QStringLiteral("Grandchild"), FOne);
    FTwo = Topic(QStringLiteral("Two"), FParent);
    FTarget = Topic(QStringLiteral("Target"), Root());
    // The line break matters: the payload is itself made of lines, so a header of two lines has to
    // come back whole.
    T().SetTopicHeaderText(FParent, QStringLiteral("Header\r\nsecond line"));
    T().SetTopicKind(FTwo, 2);
    T().SetTopicUrlLink(FTwo, QStringLiteral("https://example.org/"));
    vlx::editing::TVlxEditor editor(Session());
    // The temporary editor only builds the body. SetAsTopicContent has to come before
    // DestroyTemporaryEditor, and the TVlxEditor that made it also destroys it.
    vlx::editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
    vlx::editing::InsertHyperLinkToTopicId(e, QStringLiteral("see two"), FTwo);
    editor.SetAsTopicContent(e, FOne);
    editor.DestroyTemporaryEditor(e);
  }
  void TearDown() override {
    // Session() goes through FData, so the hooks are cleared while the session still exists.
    Session().VlxTopicClipboardBodies = {};
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  TVlxTopics& T() const { return *Session().VlxTopics; }
  QString Root() const { return T().GetProjectTopic(); }
  QString Topic(const QString& aCaption, const QString& aParent) {
    const QString id = T().CreateTopic();
    T().SetTopicCaption(id, aCaption);
    // Adds the topic as the last child, so the order of the calls in SetUp is the order of the
    // siblings: One before Two.
    T().MoveTopic(id, aParent, vlx::data::vtamAddChild);
    return id;
  }
  QStringList Children(const QString& aParent) const {
    QStringList ids;
    for (const vlx::data::TVlxTopicsInfo& i : T().GetTopicDirectChildrenList(aParent)) ids << i.Id;
    return ids;
  }
  // A topic without content reads as empty. A check that some id is absent therefore proves little
  // unless another check shows that the body has content.
  QByteArray Body(const QString& anId) const { return T().GetTopicContent(anId).value_or(QByteArray()); }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::shared_ptr<vlx::services::IVlxCliServiceTopicClipboard> FClipboard;
  QString FParent, FOne, FGrand, FTwo, FTarget;
};

TEST_F(TopicClipboard, TwoPastesOfACopyAreIndependentCopiesWithTheirOwnIdsHelpIdsAndLinks) {
  T().CopyTopicToClipboard(FParent, false);
  // The first line of the payload is the cut flag: False for a copy, True for a cut.
  EXPECT_TRUE(FClipboard->GetTopicData()->startsWith("False\r\n"));
  T().PasteTopicFromClipboard(FTarget);
  // The same payload is pasted again, so the new ids have to be made at paste time; ids made at
  // copy time would collide here.
  T().PasteTopicFromClipboard(FTarget);
  const QStringList copies = Children(FTarget);
  ASSERT_EQ(copies.size(), 2);
  // These two lists start with the originals and grow with each copied topic, so the second copy
  // is compared with the first as well as with the originals.
  QStringList helpIds{T().GetTopicHelpId(FParent), T().GetTopicHelpId(FOne), T().GetTopicHelpId(FTwo)};
  QList<int> contexts{T().GetTopicHelpContext(FParent), T().GetTopicHelpContext(FOne), T().GetTopicHelpContext(FTwo)};
  for (const QString& copy : copies) {
    SCOPED_TRACE(copy.toStdString());
    EXPECT_EQ(T().GetTopicCaption(copy), QStringLiteral("Parent"));
    EXPECT_EQ(T().GetTopicHeaderText(copy), QStringLiteral("Header\r\nsecond line"));
    const QStringList kids = Children(copy);
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(T().GetTopicCaption(kids[0]), QStringLiteral("One"));
    EXPECT_EQ(T().GetTopicCaption(kids[1]), QStringLiteral("Two"));
    EXPECT_EQ(T().GetTopicKind(kids[1]), 2);
    EXPECT_EQ(T().GetTopicUrlLink(kids[1]), QStringLiteral("https://example.org/"));
    ASSERT_EQ(Children(kids[0]).size(), 1);
    EXPECT_EQ(T().GetTopicCaption(Children(kids[0])[0]), QStringLiteral("Grandchild"));
    for (const QString& id : {copy, kids[0], kids[1]}) {
      EXPECT_FALSE(QStringList({FParent, FOne, FGrand, FTwo}).contains(id));
      // Help ids that differ only in case count as the same.
      EXPECT_FALSE(helpIds.contains(T().GetTopicHelpId(id), Qt::CaseInsensitive));
      EXPECT_FALSE(contexts.contains(T().GetTopicHelpContext(id)));
      helpIds << T().GetTopicHelpId(id);
      contexts << T().GetTopicHelpContext(id);
    }
    // The copy of One links to this copy's Two, not to the original.
    const QByteArray body = Body(kids[0]);
    // The body holds the link's target id as plain Latin-1 text, so a byte search finds it.
    EXPECT_TRUE(body.contains(kids[1].toLatin1())) << body.toStdString();
    EXPECT_FALSE(body.contains(FTwo.toLatin1()));
  }
  // Redirecting the links in the copies must not touch the original body.
  EXPECT_TRUE(Body(FOne).contains(FTwo.toLatin1()));
}

// A cut leaves the topics in place until the paste, which then moves them. Moving a topic under
// itself or its descendants would cut the branch off from the tree, so the topic, its child and
// its grandchild are all tried as targets.
TEST_F(TopicClipboard, ACutMovesTheTopicsWithTheirIdsAndIsRefusedIntoItsOwnSubtree) {
  T().CopyTopicToClipboard(FParent, true);
  EXPECT_TRUE(FClipboard->GetTopicData()->startsWith("True\r\n"));
  const int before = T().GetTopicCount();
  for (const QString& inside : {FParent, FOne, FGrand}) {
    SCOPED_TRACE(inside.toStdString());
    // The refusal has to come before the move begins and must keep the payload, because the paste
    // into Target below still uses it.
    EXPECT_THROW(T().PasteTopicFromClipboard(inside), vlx::data::EVlxTopicClipboardError);
    EXPECT_EQ(T().GetTopicCount(), before);
    EXPECT_EQ(T().GetTopicParent(FParent), Root());
  }
  T().PasteTopicFromClipboard(FTarget);
  // The same count shows a move: nothing was created and nothing was left behind.
  EXPECT_EQ(T().GetTopicCount(), before);
  EXPECT_EQ(Children(FTarget), QStringList{FParent});
  EXPECT_EQ(Children(FParent), QStringList({FOne, FTwo}));
  EXPECT_EQ(Children(FOne), QStringList{FGrand});
  // The ids are kept, so the link in One still names Two and the body needs no change.
  EXPECT_TRUE(Body(FOne).contains(FTwo.toLatin1()));
}

TEST_F(TopicClipboard, AnUnknownTargetTakesTheRootAndAnEmptyClipboardPastesNothing) {
  // This backend has no payload to give, which makes a paste do nothing. That differs from a
  // payload that exists but is empty, which ADamagedPayloadChangesNothing expects to throw.
  FClipboard->SetBackend(
      {[](const QString&) { return std::optional<QByteArray>(); }, [](const QString&, const QByteArray&) {}});
  T().PasteTopicFromClipboard(FTarget);
  // An empty backend puts the service back on its own store, which the copies below rely on.
  FClipboard->SetBackend({});
  EXPECT_TRUE(Children(FTarget).isEmpty());
  T().CopyTopicToClipboard(FTwo, false);
  // A copy of no topic leaves the clipboard as it was.
  const QByteArray copied = *FClipboard->GetTopicData();
  T().CopyTopicToClipboard(QStringLiteral("no such topic"), true);
  EXPECT_EQ(*FClipboard->GetTopicData(), copied);
  const QStringList before = Children(Root());
  // An unknown target is not an error: the topic becomes the last child of the root.
  T().PasteTopicFromClipboard(QStringLiteral("no such topic"));
  const QStringList after = Children(Root());
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(T().GetTopicCaption(after.last()), QStringLiteral("Two"));
}

TEST_F(TopicClipboard, ADamagedPayloadChangesNothing) {
  // A cut is used because a paste that went wrong halfway would show as a moved Parent.
  T().CopyTopicToClipboard(FParent, true);
  const QByteArray good = *FClipboard->GetTopicData();
  // A body that is valid Base64 but no document: the second record's body line.
  QList<QByteArray> lines = good.split('\n');
  QList<QByteArray> badBody = lines;
  // Index 25 passes the flag line and the 17 lines after it to reach the second record, so it
  // depends on the record layout. Splitting at \n leaves \r at the end of each line, which is why
  // it is added back here.
  badBody[1 + 17 + 7] = QByteArray("not a document at all").toBase64() + '\r';
  QByteArray random;
  // The unsigned product wraps and its top byte is taken: 0 for i = 0, 0x9E for i = 1, 0x3C for i
  // = 2. The bytes look random but are the same in each run.
  for (int i = 0; i < 4000; ++i) random.append(char((i * 2654435761u) >> 24));
  const int topics = T().GetTopicCount();
  const QStringList pending = Session().VlxTopicsContent->PendingTopicIds();
  // The last payload fails only at its second record, so a paste that applied records as it read
  // them would already have moved the first. The third is cut 40 bytes short.
  for (const QByteArray& payload : {QByteArray(), random, good.left(good.size() - 40), badBody.join('\n')}) {
    FClipboard->SetTopicData(payload);
    EXPECT_ANY_THROW(T().PasteTopicFromClipboard(FTarget));
    EXPECT_EQ(T().GetTopicCount(), topics);
    EXPECT_EQ(T().GetTopicParent(FParent), Root());
    // The pending list has to match too, so a refused paste leaves no body waiting in the content
    // store.
    EXPECT_EQ(Session().VlxTopicsContent->PendingTopicIds(), pending);
  }
}

TEST_F(TopicClipboard, APictureTheTargetProjectLacksTravelsInTheStreamAndBecomesALibraryItem) {
  // A size of 5 x 4 lets the check at the end recognise this picture.
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  vlx::data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
  const QString picture = library.CreateItem();
  // The same kind is asked for in GetItemList below; the two numbers must agree.
  library.SetItemKind(picture, 1);
  library.SetItemSource(picture, vlx::data::lisIncluded);
  library.SetItemExtension(picture, QStringLiteral("png"));
  library.SetItemContent(picture, png);
  vlx::editing::TVlxEditor editor(Session());
  vlx::editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
  vlx::editing::InsertLibraryItem(vlx::editing::EditingContextOf(Session()), e, picture, false);
  editor.SetAsTopicContent(e, FTwo);
  editor.DestroyTemporaryEditor(e);
  // The copy has to come before the deletion, since the picture's bytes are put into the payload
  // while the library still has them.
  T().CopyTopicToClipboard(FTwo, false);
  // As in another project: the library has no such item.
  ASSERT_TRUE(library.DeleteItem(picture));
  T().PasteTopicFromClipboard(FTarget);
  const vlx::data::TVlxLibraryItemsInfoArray items = library.GetItemList({1});
  // The original item is gone, so the only one of this kind is the one the paste made.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0].Id, picture);
  // The picture itself, not the placeholder of a missing one.
  const QImage pasted = QImage::fromData(library.GetItemContent(items[0].Id).value_or(QByteArray()));
  EXPECT_EQ(pasted.size(), QSize(5, 4));
  ASSERT_EQ(Children(FTarget).size(), 1);
  // The pasted body has to name the new item, not the id it was copied with.
  EXPECT_TRUE(Body(Children(FTarget)[0]).contains(items[0].Id.toLatin1()));
}

}  // namespace
