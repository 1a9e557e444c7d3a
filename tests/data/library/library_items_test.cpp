// The library items, their cache and their pictures over a library table with its client rules.
#include "data/library/func_library_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "data/library/func_library_items_cache.h"
#include "data/library/func_library_items_ex.h"
#include "data/rules/client_rules.h"
#include "data/session/data_session.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/graphics.h"
#include "tests/data/func/fixture.h"
#include "tests/support/fake_running_generator.h"

namespace vlx::data::test {
namespace {

using dataset::TFilter;
using dataset::TValue;

const QString Root = QString::fromUtf16(LibraryRootId);
// Rows with this id are added with an empty caption, and the item object still reads back a name
// and a value for them.
const QString TitleVariable = QStringLiteral("B9235B49A5C64DEEAD6502F78F73EC3D");  // "Project Title"

// SetUp runs before each test, but the rules need registering once per process. The static flag
// survives from one fixture object to the next and turns later calls into no-ops.
void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClientRules();
}

class LibraryItemsTest : public TFuncTest {
 protected:
  // The order matters: the rules are registered, then named on the source, and then the clone is
  // taken over that source. The objects built afterwards work on a clone of a table that already
  // has its rules.
  void SetUp() override {
    TFuncTest::SetUp();
    RegisterOnce();
    Items.Source->SetBusinessRulesID(QStringLiteral("ClientRules.LibraryItems"));
    Items.Clone->CloneCursor(*Items.Source);
    Events = di::ServiceLocator<services::IVlxCliServiceEvents>();
    // Caption events are collected as "id=caption" so that a test can compare both parts at once.
    // The subscription starts before the root row is added, so a test that counts events clears
    // the list first.
    CaptionSub = Events->OnLibraryItemCaptionChanged().Subscribe(
        [this](const QString& anId, const QString& aCaption) { CaptionChanges << anId + u'=' + aCaption; });
    // The item object, its extension and the cache share one clone, so a filter, sort order or
    // open edit left by one of them would be seen by the others. Metadata has a table of its own.
    Object = std::make_unique<TVlxLibraryItems>(vlx::data::RunDataSession(), Items.Clone.get());
    Ex = std::make_unique<TVlxLibraryItemsEx>(vlx::data::RunDataSession(), Items.Clone.get());
    Cache = std::make_unique<TVlxLibraryItemsCache>(vlx::data::RunDataSession(), Items.Clone.get());
    MetaObject = std::make_unique<TVlxLibraryItemsMeta>(vlx::data::RunDataSession(), Meta.Clone.get());
    vlx::data::RunDataSession().VlxLibraryItems = Object.get();
    vlx::data::RunDataSession().VlxLibraryItemsEx = Ex.get();
    vlx::data::RunDataSession().VlxLibraryItemsCache = Cache.get();
    vlx::data::RunDataSession().VlxLibraryItemsMeta = MetaObject.get();
    // The root row is added last, because adding a row fires the rules and these reach the cache,
    // which must exist and be known to the session by then.
    Add(Root, QString::fromUtf16(ProjectRootsParentId), QStringLiteral("Library items"), -1);
  }
  // The session outlives the fixture, so the generator, the picture hooks and the four raw
  // pointers are reset here, before the unique_ptr members destroy the objects behind them.
  void TearDown() override {
    vlx::data::RunDataSession().SetRunningGenerator(nullptr);
    vlx::data::RunDataSession().VlxLibraryPictureHooks = {};
    vlx::data::RunDataSession().VlxLibraryItems = nullptr;
    vlx::data::RunDataSession().VlxLibraryItemsEx = nullptr;
    vlx::data::RunDataSession().VlxLibraryItemsCache = nullptr;
    vlx::data::RunDataSession().VlxLibraryItemsMeta = nullptr;
  }
  // Adds a row through the client table (its rules fire the cache's events).
  QString Add(const QString& anId, const QString& aParent, const QString& aCaption, int aKind, int aSource = -1,
              const QString& anUrlFile = QString()) {
    // Kind and source are passed as text like the other fields. The id is returned so that a test
    // can add a row and name it in one statement.
    Items.Add({{"idlibraryitems", anId},
               {"idparent", aParent},
               {"caption", aCaption},
               {"kind", QString::number(aKind)},
               {"source", QString::number(aSource)},
               {"urlfile", anUrlFile}});
    return anId;
  }
  // Rows gives entries such as "idlibraryitems=P1". Removing the prefix leaves the bare ids in
  // table order.
  QStringList Ids() const {
    return Items.Rows({QStringLiteral("idlibraryitems")})
        .replaceInStrings(QStringLiteral("idlibraryitems="), QString());
  }

  // The tables are declared first and so are destroyed last, after the objects that hold their
  // clones. Those objects are made in SetUp rather than as direct members, because the clone is
  // taken again there.
  TTestTable Items{QStringLiteral("libraryitems")};
  TTestTable Meta{QStringLiteral("libraryitemsmeta")};
  std::shared_ptr<services::IVlxCliServiceEvents> Events;
  services::TVlxEventSubscription CaptionSub;
  QStringList CaptionChanges;
  std::unique_ptr<TVlxLibraryItems> Object;
  std::unique_ptr<TVlxLibraryItemsEx> Ex;
  std::unique_ptr<TVlxLibraryItemsCache> Cache;
  std::unique_ptr<TVlxLibraryItemsMeta> MetaObject;
};

TEST_F(LibraryItemsTest, NewItemsAreNumberedInTheRootFolder) {
  // The two declarators are evaluated from left to right, so a takes the plain caption and b finds
  // it taken and gets the number 1.
  const QString a = Object->CreateItem(), b = Object->CreateItem();
  ASSERT_EQ(a.size(), 32);
  EXPECT_EQ(Object->GetItemCaption(a), QStringLiteral("NewItem"));
  EXPECT_EQ(Object->GetItemCaption(b), QStringLiteral("NewItem1"));
  EXPECT_EQ(Object->GetItemParent(b), Root);
  EXPECT_EQ(Object->GetItemKind(a), -1);
  EXPECT_EQ(Object->GetProjectItem(), Root);

  // Without the root folder, or without a project, nothing is made.
  Items.Clone->Close();
  EXPECT_EQ(Object->CreateItem(), QString());
  // The answer is -1 as before the close, but now it means that the item cannot be found, while
  // earlier it was the kind of a newly made item.
  EXPECT_EQ(Object->GetItemKind(a), -1);
  EXPECT_EQ(Object->GetItemList({}).size(), 0u);
}

TEST_F(LibraryItemsTest, CaptionsAreFilteredAndMadeUnique) {
  const QString logo = Add(QStringLiteral("L1"), Root, QStringLiteral("LOGO"), 1);
  // A caption holds at most 45 characters, so this one fills it and leaves no room for a number.
  const QString long45 = QString(45, u'x');
  const QString taken45 = Add(QStringLiteral("L2"), Root, long45, 1);
  Add(QStringLiteral("L3"), Root, QStringLiteral("Item5"), 1);
  const QString item = Add(QStringLiteral("I1"), Root, QStringLiteral("Mine"), 1);
  struct TCase {
    QString Requested, Stored;
  };
  // The cases run in order on one item, so each starts from the caption stored by the one before.
  // Colons, brackets and letters outside ASCII are dropped, while spaces, hyphens and underscores
  // stay. For the 45 x's the last character gives way to the number: 44 x's and a 1. "Item5" gets
  // 6, one past its own trailing 5. A blank request falls back to "NewItem".
  const TCase cases[] = {
      {"Photo: sea (1)", "Photo sea 1"},
      {"Logo", "Logo1"},  // taken in other letter case
      {long45, long45.left(44) + u'1'},
      {"Item5", "Item56"},  // the base keeps its own trailing number
      {"   ", "NewItem"},
      {"Mine", "Mine"},  // its own caption is no clash
      {QStringLiteral("caf\u00E9 \u4E2D-ok_9"), "caf -ok_9"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Object->SetItemCaption(item, c.Requested), c.Stored) << c.Requested.toStdString();
    EXPECT_EQ(Object->GetItemCaption(item), c.Stored);
  }
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("Logo"), {}), QStringLiteral("Logo1"));
  // The second argument lists items whose captions do not count as taken. With the holder of
  // "LOGO" excluded, "Logo" is free and comes back unchanged. In the same way the 45-character
  // caption is not shortened.
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("Logo"), {logo}), QStringLiteral("Logo"));
  EXPECT_EQ(Cache->GenerateUniqueCaption(long45, {taken45}), long45);
  // This function only filters. It does not look for clashes, and it drops the dot along with the
  // brackets.
  EXPECT_EQ(Ex->FilterCaptionString(QStringLiteral("My Picture (final).png")), QStringLiteral("My Picture finalpng"));
  EXPECT_EQ(Object->SetItemCaption(QStringLiteral("nope"), QStringLiteral("x")), QString());
  // Finding an item by caption is case-sensitive, unlike the test for a taken caption. "logo"
  // therefore finds nothing, although it could not be given to another item unchanged.
  EXPECT_EQ(Object->GetItemByCaption(QStringLiteral("LOGO")), logo);
  EXPECT_EQ(Object->GetItemByCaption(QStringLiteral("logo")), QString());  // exact
}

// The cache finds a taken caption by its case-folded form: a rename, a deletion and the close
// free it, an invalidation of all takes every caption again.
TEST_F(LibraryItemsTest, ACaptionIsFreeAgainAfterARenameADeletionOrTheClose) {
  const QString a = Add(QStringLiteral("A1"), Root, QStringLiteral("Sea"), 1);
  const QString b = Add(QStringLiteral("B1"), Root, QStringLiteral("Sky"), 1);
  // The clash with "Sea" is found regardless of case, and the number is added to the spelling that
  // was asked for.
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("sEA"), {}), QStringLiteral("sEA1"));
  EXPECT_EQ(Object->SetItemCaption(a, QStringLiteral("Ocean")), QStringLiteral("Ocean"));
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("sea"), {}), QStringLiteral("sea"));
  // Item a now holds "Ocean", so b gets the number. Item a itself may change to "ocean", since its
  // own caption does not count against it.
  EXPECT_EQ(Object->SetItemCaption(b, QStringLiteral("OCEAN")), QStringLiteral("OCEAN1"));
  EXPECT_EQ(Object->SetItemCaption(a, QStringLiteral("ocean")), QStringLiteral("ocean")) << "its own caption";
  ASSERT_TRUE(Object->DeleteItem(a));
  // Deleting a freed the caption, so b can now take it without a number.
  EXPECT_EQ(Object->SetItemCaption(b, QStringLiteral("Ocean")), QStringLiteral("Ocean"));
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("ocean"), {}), QStringLiteral("ocean1"));
  // An empty list stands for all items. The row of b is still in the table, yet "ocean" counts as
  // free, so uniqueness is judged by the cache and not by the rows. The invalidation below reads
  // the rows again and the clash returns.
  Cache->OnLibraryItemCacheDeletionNeeded({});
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("ocean"), {}), QStringLiteral("ocean"));
  Cache->OnLibraryItemCacheInvalidationNeeded({});
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("ocean"), {}), QStringLiteral("ocean1"));
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("ocean"), {b}), QStringLiteral("ocean"));
  // The close event empties the cache in the same way, so captions of one project do not block
  // those of the next.
  Events->OnBeforeProjectClose().Invoke();
  EXPECT_EQ(Cache->GenerateUniqueCaption(QStringLiteral("ocean"), {}), QStringLiteral("ocean"));
}

TEST_F(LibraryItemsTest, CacheRecordsAndHints) {
  const QString pic = Add(QStringLiteral("P1"), Root, QStringLiteral("Sea"), likPicture, lisIncluded);
  const QString doc = Add(QStringLiteral("D1"), Root, QStringLiteral("Manual"), likDocument, lisExternalFile,
                          QStringLiteral("docs/manual.pdf"));
  const QString movie = Add(QStringLiteral("M1"), Root, QStringLiteral("Clip"), likMovie, lisIncluded);
  const QString bigMovie = Add(QStringLiteral("M2"), Root, QStringLiteral("Big"), likMovie, lisIncluded);
  const QString html = Add(QStringLiteral("H1"), Root, QStringLiteral("Banner"), likHtmlCode, lisIncluded);
  const QString variable = Add(QStringLiteral("V1"), Root, QStringLiteral("Version"), likVariable);
  const QString folder = Add(QStringLiteral("F1"), Root, QStringLiteral("Images"), likFolder);
  // The second movie gets a size in its metadata while the first has none, which shows both the
  // stored size and the default of 320 by 200.
  MetaObject->SetItemMetaIntValue(bigMovie, QStringLiteral("width"), 640);
  MetaObject->SetItemMetaIntValue(bigMovie, QStringLiteral("height"), 480);
  // The 60 characters are longer than the hint shows: the description keeps the first 50 and adds
  // three dots.
  ASSERT_TRUE(Object->SetItemContentFromText(html, QString(60, u'h')));
  ASSERT_TRUE(Object->SetItemContentFromText(variable, QStringLiteral("6.0")));
  // The sizes and contents were written after the rows had entered the cache, so these three
  // entries are renewed before they are checked.
  Cache->OnLibraryItemCacheInvalidationNeeded({bigMovie.toLower(), html, variable});  // ids ignore case

  struct TCase {
    QString Id, Title, Description;
    int Width, Height;
  };
  // A title is the caption, two spaces and the kind in brackets, but a folder shows its caption
  // alone. The description depends on the item: a source line for included files, the path for an
  // external file, and the content itself for HTML code and variables.
  const TCase cases[] = {
      {pic, "Sea  (Picture)", "Source: Included file", 0, 0},
      {doc, "Manual  (Document)", "Source: docs/manual.pdf", 0, 0},
      {movie, "Clip  (Movie)", "Source: Included file", 320, 200},
      {bigMovie, "Big  (Movie)", "Source: Included file", 640, 480},
      {html, "Banner  (HTML Code)", QString(50, u'h') + QStringLiteral("..."), 0, 0},
      {variable, "Version  (Variable)", "6.0", 0, 0},
      {folder, "Images", "", 0, 0},
  };
  for (const TCase& c : cases) {
    const TVlxLibraryItemsCacheInfo* info = Cache->GetItemFromCache(c.Id);
    // The test must stop on a null entry, since the following lines read through the pointer.
    ASSERT_NE(info, nullptr) << c.Id.toStdString();
    EXPECT_EQ(info->HintTitle, c.Title);
    EXPECT_EQ(info->HintDescription, c.Description) << c.Id.toStdString();
    EXPECT_EQ(info->Width, c.Width);
    EXPECT_EQ(info->Height, c.Height);
  }

  // A rename: the new caption, and one caption event for it.
  CaptionChanges.clear();
  Object->SetItemCaption(pic, QStringLiteral("Ocean"));
  EXPECT_EQ(Cache->GetItemFromCache(pic)->Caption, QStringLiteral("Ocean"));
  EXPECT_EQ(CaptionChanges, QStringList{pic + QStringLiteral("=Ocean")});
  // This posts the row again with its caption untouched. The count stays at 1, so the event
  // depends on a changed caption and not on the post.
  Object->SetItemKind(pic, likPicture);  // no caption change: no event
  EXPECT_EQ(CaptionChanges.size(), 1);

  // Deletion of all: every entry whose id has a row; the close drops the rest.
  Cache->OnLibraryItemCacheDeletionNeeded({});
  EXPECT_EQ(Cache->GetItemFromCache(pic), nullptr);
  EXPECT_EQ(Cache->GetItemFromCache(Root), nullptr);
  // The rows were not touched by the deletion, so invalidating all items builds their entries
  // again from the table.
  Cache->OnLibraryItemCacheInvalidationNeeded({});
  EXPECT_NE(Cache->GetItemFromCache(folder), nullptr);
  Events->OnBeforeProjectClose().Invoke();
  EXPECT_EQ(Cache->GetItemFromCache(folder), nullptr);
}

TEST_F(LibraryItemsTest, DeleteTakesTheSubtreeAndStopsAtASystemVariable) {
  // The root folder is refused even while it is empty.
  EXPECT_FALSE(Object->DeleteItem(Root));
  // The tree is F with the folder G and the picture Q in it, and P inside G. Deleting F must
  // therefore go down two levels to reach P.
  const QString f = Add(QStringLiteral("F"), Root, QStringLiteral("F"), likFolder);
  const QString g = Add(QStringLiteral("G"), f, QStringLiteral("G"), likFolder);
  const QString p = Add(QStringLiteral("P"), g, QStringLiteral("P"), likPicture, lisIncluded);
  const QString q = Add(QStringLiteral("Q"), f, QStringLiteral("Q"), likPicture, lisIncluded);
  // P gets content waiting for a save, which lives in a file of its own. The path is fetched now
  // because it can no longer be asked for once the item is deleted.
  ASSERT_TRUE(Object->SetItemContent(p, QByteArray("pending")));
  const QString file = Object->PendingContentFile(p);
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_TRUE(Object->DeleteItem(f));
  EXPECT_EQ(Ids(), QStringList{Root});
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(Object->HasPendingContent(p));  // the next save deletes the stored content
  EXPECT_EQ(Object->PendingContentFile(p), QString());
  // Q had no content set in this session, yet its deletion is also recorded as pending, so its
  // stored content is covered by the next save.
  EXPECT_TRUE(Object->HasPendingContent(q));
  EXPECT_EQ(Cache->GetItemFromCache(q), nullptr);

  // A system variable is refused; its folder stays, the children before it are gone.
  const QString h = Add(QStringLiteral("H"), Root, QStringLiteral("H"), likFolder);
  Add(QStringLiteral("A"), h, QStringLiteral("A"), likPicture);
  Add(TitleVariable, h, QString(), likSystemVariable);
  EXPECT_FALSE(Object->DeleteItem(TitleVariable));
  // A false answer does not mean that nothing changed. Child A comes before the system variable
  // and is already deleted when the walk stops, and it is not brought back.
  EXPECT_FALSE(Object->DeleteItem(h));
  EXPECT_EQ(Ids(), (QStringList{Root, h, TitleVariable}));
  EXPECT_FALSE(Object->DeleteItem(QStringLiteral("missing")));
}

TEST_F(LibraryItemsTest, MovesChangeOnlyTheFolder) {
  // The folders nest as Top, F and Inner, with the picture Pic beside Inner in F. Item X starts in
  // the root folder and is the one moved about.
  const QString top = Add(QStringLiteral("TOP"), Root, QStringLiteral("Top"), likFolder);
  const QString f = Add(QStringLiteral("F"), top, QStringLiteral("F"), likFolder);
  const QString inner = Add(QStringLiteral("INNER"), f, QStringLiteral("Inner"), likFolder);
  const QString pic = Add(QStringLiteral("PIC"), f, QStringLiteral("Pic"), likPicture);
  const QString x = Add(QStringLiteral("X"), Root, QStringLiteral("X"), likPicture);
  struct TCase {
    const char* What;
    QString Item, Ref;
    int Mode;
    bool Result;
    QString Parent;  // of Item afterwards
  };
  // The cases share one tree, so their order matters. X goes from the root folder to F, Inner,
  // Top, F and back to the root folder, and the failing cases then expect it still there. A
  // picture cannot hold children, so its folder is used. Moving Top into Inner is refused because
  // Inner lies in F and F lies in Top, which would close a loop.
  const TCase cases[] = {
      {"child of a picture goes to its folder", x, pic, vlamAddChild, true, f},
      {"child-first of a folder", x, inner, vlamAddChildFirst, true, inner},
      {"beside a folder goes to its parent", x, f, vlamAdd, true, top},
      {"insert beside a picture", x, pic, vlamInsert, true, f},
      {"add first beside the top folder", x, top, vlamAddFirst, true, Root},
      {"into the root folder", x, Root, vlamAddChild, true, Root},
      {"beside the root folder", x, Root, vlamAdd, false, Root},
      {"mode 5", x, f, 5, false, Root},
      {"the root folder", Root, f, vlamAddChild, false, QString::fromUtf16(ProjectRootsParentId)},
      {"an unknown reference", x, "nope", vlamAddChild, false, Root},
      {"into its own child", top, inner, vlamAddChild, false, Root},
      {"into itself", f, f, vlamAddChild, false, top},
      {"beside its own child", top, pic, vlamAdd, false, Root},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Object->MoveItem(c.Item, c.Ref, c.Mode), c.Result) << c.What;
    // The parent is checked after refused moves as well, since a false answer must leave the item
    // where it was.
    EXPECT_EQ(Object->GetItemParent(c.Item), c.Parent) << c.What;
  }

  // A damaged tree with a loop of non-folders: the walk ends.
  Add(QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("Loop1"), likPicture);
  // The two rows name each other as parent and neither is a folder. A search upwards for a folder
  // would go from L1 to L2 and back for ever unless it were bounded, and the move is refused when
  // it finds none.
  Add(QStringLiteral("L2"), QStringLiteral("L1"), QStringLiteral("Loop2"), likPicture);
  EXPECT_FALSE(Object->MoveItem(x, QStringLiteral("L1"), vlamAddChild));
  EXPECT_EQ(Object->GetItemParent(x), Root);
}

TEST_F(LibraryItemsTest, ListsByKindSortedByCaptionKeepTheTableState) {
  Add(QStringLiteral("B"), Root, QStringLiteral("beta"), likImageMap);
  Add(QStringLiteral("A"), Root, QStringLiteral("Alpha"), likPicture);
  Add(QStringLiteral("D"), Root, QStringLiteral("Doc"), likDocument);
  Add(QStringLiteral("F"), Root, QStringLiteral("Folder"), likFolder);
  // A filter is put on the shared clone so that the test can check afterwards that the list left
  // both the filter and its switch as they were.
  const TFilter filter =
      TFilter::Equal(QStringLiteral("kind"), TValue(8)) || TFilter::Equal(QStringLiteral("kind"), TValue(-1));
  Items.Clone->SetFilter(filter);
  Items.Clone->SetFiltered(true);
  auto ids = [](const TVlxLibraryItemsInfoArray& aList) {
    QStringList r;
    for (const TVlxLibraryItemsInfo& i : aList) r << i.Id;
    return r;
  };
  const TVlxLibraryItemsInfoArray pictures = Object->GetItemList({likPicture, likImageMap});
  EXPECT_EQ(ids(pictures), (QStringList{"A", "B"}));
  EXPECT_EQ(pictures[1].Kind, likImageMap);
  EXPECT_EQ(pictures[1].Caption, QStringLiteral("beta"));
  EXPECT_TRUE(Items.Clone->Filtered());
  EXPECT_EQ(Items.Clone->Filter(), filter);
  Items.Clone->SetFiltered(false);
  // An empty set of kinds lists all items, the root folder included. The sort ignores letter case:
  // "beta" comes before "Doc", where a plain comparison of character codes would put it last.
  EXPECT_EQ(ids(Object->GetItemList({})), (QStringList{"A", "B", "D", "F", Root}));
  // The sort order used for the list must not stay on the clone, because the other objects read
  // through the same one.
  EXPECT_TRUE(Items.Clone->SortFieldNames().isEmpty());
}

TEST_F(LibraryItemsTest, FieldsOfItemsAndOfUnknownIds) {
  const QString id = Object->CreateItem();
  EXPECT_TRUE(Object->SetItemKind(id, likPicture));
  EXPECT_TRUE(Object->SetItemSource(id, lisUrlLink));
  // The extension is stored without its dot and in lower case, so ".PNG" reads back as "png".
  EXPECT_TRUE(Object->SetItemExtension(id, QStringLiteral(".PNG")));
  EXPECT_TRUE(Object->SetItemUrlLink(id, QStringLiteral("https://example.org/a.png")));
  EXPECT_TRUE(Object->SetItemUrlFile(id, QStringLiteral("images\\a.png")));
  EXPECT_EQ(Object->GetItemKind(id), likPicture);
  EXPECT_EQ(Object->GetItemSource(id), lisUrlLink);
  EXPECT_EQ(Object->GetItemExtension(id), QStringLiteral("png"));  // by the client rule
  EXPECT_EQ(Object->GetItemUrlLink(id), QStringLiteral("https://example.org/a.png"));
  // When the file cannot be found, the path comes back exactly as stored, with its backslash.
  EXPECT_EQ(Object->GetItemUrlFileAbsolute(id), QStringLiteral("images\\a.png"));  // no such file anywhere
  const QString none = QStringLiteral("nope");
  // For an unknown id the numeric getters answer -1, the caption is empty and the setters answer
  // false. None of them raises.
  EXPECT_EQ(Object->GetItemKind(none), -1);
  EXPECT_EQ(Object->GetItemSource(none), -1);
  EXPECT_EQ(Object->GetItemCaption(none), QString());
  EXPECT_FALSE(Object->SetItemKind(none, 1));
  EXPECT_FALSE(Object->SetItemUrlFile(none, QStringLiteral("x")));
  // A refused post is passed on, and the edit does not stay open.
  EXPECT_THROW(Object->SetItemUrlFile(id, QString(513, u'a')), std::exception);
  EXPECT_EQ(Items.Clone->State(), dataset::dsBrowse);
}

TEST_F(LibraryItemsTest, PendingContentsAndTheTextForm) {
  const QString id = Add(QStringLiteral("C1"), Root, QStringLiteral("Content"), likVariable);
  // A known item without content gives an empty byte array, while an unknown id gives no value at
  // all, so a caller can tell the two apart.
  EXPECT_EQ(Object->GetItemContent(id), QByteArray());  // nothing stored, not logged in
  EXPECT_EQ(Object->GetItemContent(QStringLiteral("nope")), std::nullopt);
  ASSERT_TRUE(Object->SetItemContentFromText(id, QStringLiteral("abc")));
  // The text form is a four-byte count, lowest byte first, followed by the text: 3, 0, 0, 0 and
  // "abc" make 7 bytes. The length is passed explicitly because the array would otherwise end at
  // the first zero byte.
  EXPECT_EQ(Object->GetItemContent(id), QByteArray("\x03\0\0\0abc", 7));
  EXPECT_EQ(Object->GetItemContentAsText(id), QStringLiteral("abc"));
  const QString file = Object->PendingContentFile(id);
  EXPECT_TRUE(file.contains(QStringLiteral("/lib/")));
  ASSERT_TRUE(Object->SetItemContent(id, QByteArray("second")));
  // A second write replaces the content in the same file, so the path stays valid while the item
  // has pending content.
  EXPECT_EQ(Object->PendingContentFile(id), file);  // one file per item
  EXPECT_EQ(Object->GetItemContent(id), QByteArray("second"));

  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("in.bin"));
  QFile out(source);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  const QByteArray big(200000, 'z');
  out.write(big);
  // The file has to be closed before it is read through its path, or part of the data could still
  // be in the write buffer.
  out.close();
  EXPECT_TRUE(Object->SetItemContentFromFile(id, source));
  EXPECT_EQ(Object->GetItemContent(id), big);
  EXPECT_FALSE(Object->SetItemContentFromFile(id, dir.filePath(QStringLiteral("missing"))));
  EXPECT_FALSE(Object->SetItemContent(QStringLiteral("nope"), QByteArray("x")));

  // Cancelling removes both the file and the note that content is pending. The item then has no
  // stored content either, so its text is empty.
  Object->_CancelUpdates();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(Object->HasPendingContent(id));
  EXPECT_EQ(Object->GetItemContentAsText(id), QString());

  // The text form's count is checked against the bytes that follow.
  struct TCase {
    QByteArray Data;
    std::optional<QString> Text;
  };
  // A count of 0 is valid and gives an empty text, which differs from no value. Three bytes are
  // too few for the count itself, and a count of 5 with 3 bytes behind it is refused. A count of 2
  // before "abc" gives "ab", so extra bytes are ignored.
  const TCase cases[] = {
      {LibraryContentFromText(QStringLiteral("\u00E9t\u00E9")), QStringLiteral("\u00E9t\u00E9")},
      {QByteArray("\0\0\0\0", 4), QString()},
      {QByteArray("\x02\0\0", 3), std::nullopt},
      {QByteArray("\x05\0\0\0abc", 7), std::nullopt},
      {QByteArray("\xFF\xFF\xFF\xFF", 4), std::nullopt},
      {QByteArray("\x02\0\0\0abc", 7), QStringLiteral("ab")},
  };
  for (const TCase& c : cases) EXPECT_EQ(LibraryContentToText(c.Data), c.Text) << c.Data.toHex().toStdString();
  // The count says 127 but 5 bytes follow. The conversion has no value for this, and the item
  // object turns that into an empty string.
  ASSERT_TRUE(Object->SetItemContent(id, QByteArray("\x7F\0\0\0short", 9)));
  EXPECT_EQ(Object->GetItemContentAsText(id), QString());
}

TEST_F(LibraryItemsTest, VariablesByNameAndSystemVariableValues) {
  // No item has this caption yet, so the call makes one with the variable kind. The second call
  // finds it by caption and replaces its content, which is why the list still has one entry.
  Ex->SetVariableValueByName(QStringLiteral("Edition"), QStringLiteral("First"));
  const QString id = Object->GetItemByCaption(QStringLiteral("Edition"));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(Object->GetItemKind(id), likVariable);
  EXPECT_EQ(Object->GetItemContentAsText(id), QStringLiteral("First"));
  Ex->SetVariableValueByName(QStringLiteral("Edition"), QStringLiteral("Second"));
  EXPECT_EQ(Object->GetItemList({likVariable}).size(), 1u);
  EXPECT_EQ(Object->GetItemContentAsText(id), QStringLiteral("Second"));
  // A name that must be filtered makes a new variable each time: the match is exact.
  Ex->SetVariableValueByName(QStringLiteral("Edition (2)"), QStringLiteral("x"));
  // The brackets are filtered out of the stored caption, so the item has to be looked up as
  // "Edition 2" and not by the name that was passed in.
  EXPECT_EQ(Object->GetItemContentAsText(Object->GetItemByCaption(QStringLiteral("Edition 2"))), QStringLiteral("x"));

  // The row's own caption is empty, so the name that is read back comes from the item's id and not
  // from the table.
  Add(TitleVariable, Root, QString(), likSystemVariable);
  EXPECT_EQ(Object->GetItemCaption(TitleVariable), QStringLiteral("Project Title"));
  EXPECT_EQ(Object->GetItemContentAsText(TitleVariable), QStringLiteral("error"));  // no projects object here
}

TEST_F(LibraryItemsTest, PicturesAndPlaceholders) {
  // The picture is 5 by 4 pixels, unlike the placeholder sizes below, so a width of 5 shows that
  // the stored picture came back.
  QImage png(5, 4, QImage::Format_RGB32);
  png.fill(Qt::red);
  const auto included = Add(QStringLiteral("P1"), Root, QStringLiteral("Pic"), likPicture, lisIncluded);
  const auto graphic = services::TVlxGraphic::FromImage(png);
  ASSERT_TRUE(Ex->SetItemContentGraphic(included, graphic.get()));
  // A null graphic is refused and leaves the earlier content in place, as the comparison with the
  // saved stream on the next line shows.
  EXPECT_FALSE(Ex->SetItemContentGraphic(included, nullptr));
  EXPECT_EQ(Object->GetItemContent(included), graphic->SaveToStream());
  const auto back = Ex->GetItemContentGraphic(included, 0, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GraphicClass(), services::TVlxGraphicClass::gcBitmap);
  EXPECT_EQ(back->Width(), 5);

  const auto missing = Add(QStringLiteral("E1"), Root, QStringLiteral("Logo"), likPicture, lisExternalFile,
                           QStringLiteral("no/such/logo.png"));
  const auto link = Add(QStringLiteral("U1"), Root, QStringLiteral("Web"), likPicture, lisUrlLink);
  const auto orphan = QStringLiteral("GONE");
  struct TCase {
    QString Id;
    int W, H;
    QSize Size;
    QColor Line;
  };
  const QColor blue(0xEB, 0xD7, 0xA3), red(0xF2, 0xB2, 0xB2);
  // A width or height that is not positive falls back to 320 or 200, each on its own: 100 and -5
  // give 100 by 200. An item that exists but has no picture to show gets blue lines, and an id
  // without a row gets red ones.
  for (const TCase& c : {TCase{missing, 0, 0, {320, 200}, blue}, TCase{link, 100, -5, {100, 200}, blue},
                         TCase{orphan, 50, 40, {50, 40}, red}}) {
    const auto p = Ex->GetItemContentGraphic(c.Id, c.W, c.H);
    ASSERT_NE(p, nullptr) << c.Id.toStdString();
    EXPECT_EQ(p->Image().size(), c.Size);
    EXPECT_EQ(p->Image().pixelColor(0, 0), c.Line) << c.Id.toStdString();
    // The corner pixel belongs to the coloured line, and this one to the background. It lies ten
    // pixels right of the centre, for example at 170, 100 in the picture of 320 by 200.
    EXPECT_EQ(p->Image().pixelColor(c.Size.width() / 2 + 10, c.Size.height() / 2), QColor(0xFD, 0xF6, 0xEC));
  }

  // A report gets blank bitmaps and a warning for the missing file; an HTML build gets nothing.
  vlx::test::TScopedFakeGenerator generator(QStringLiteral("pdf"));
  for (const QString& id : {missing, link, orphan}) {
    const auto p = Ex->GetItemContentGraphic(id, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Image().size(), QSize(1, 1));
  }
  // Three pictures were asked for but one warning is expected: the link and the unknown id get
  // their blank bitmap without a message.
  EXPECT_EQ(generator.LinesOf(TVlxGeneratorLogType::ltWarning),
            QStringList{QStringLiteral("An error occurred while including external library item \"Logo\". The "
                                       "linked file doesn't exist on this system.")});
  // The same generator is switched to another kind. Now even the included picture, whose content
  // is present, gives null, so callers must check the result before using it.
  generator.SetKind(QStringLiteral("chm"));
  EXPECT_EQ(Ex->GetItemContentGraphic(included, 0, 0), nullptr);
  EXPECT_EQ(Ex->GetItemContentGraphic(missing, 0, 0), nullptr);
}

}  // namespace
}  // namespace vlx::data::test
