// The library mass import without a window, over a small project: the kind of a file, the rows and
// their editors, the toggles, the parent folders and the items the import makes.
#include "app/library/library_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/project_scope.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::app::TVlxLibraryImport;
using vlx::app::TVlxLibraryImportRow;

// At namespace scope, so it is constructed before any test body runs and stays alive until the
// process ends.
vlx::test::TIsolatedHome IsolatedHome;

QString U(const char* aText) { return QString::fromUtf8(aText); }

// Kind 1 is an image, 2 a movie, 3 a document and 0 a file the import does not take. The near
// misses matter most: "a.jpe" and "a.jp" give 0 although they begin like listed suffixes, and
// "a.png.zip" gives 0 because a supported suffix in the middle of the name does not count.
TEST(LibraryImportKinds, WholePatternsOfTheFirstFilterEntriesIgnoringCase) {
  const struct {
    const char* File;
    int Kind;
  } cases[] = {
      {"/x/a.PNG", 1}, {"/x/a.tiff", 1}, {"/x/a.Jpeg", 1},    {"/x/a.docx", 3}, {"/x/a.htm", 3},
      {"/x/a.TXT", 3}, {"/x/a.mp4", 2},  {"/x/a.ogv", 2},     {"/x/a.zip", 0},  {"/x/a.jpe", 0},
      {"/x/a.jp", 0},  {"/x/noext", 0},  {"/x/a.png.zip", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vlx::app::LibraryImportKindOfFile(U(c.File)), c.Kind) << c.File;
}

TEST(LibraryImportKinds, TheRowEditorsOfferByTheInitialKindAndTheSourceByTheKind) {
  using vlx::app::LibraryImportKindChoices;
  using vlx::app::LibraryImportSourceChoices;
  // Kind 9 is the image map. Only a row that began as an image may switch between 1 and 9; movies
  // and documents have a single choice.
  EXPECT_EQ(LibraryImportKindChoices(1), (QList<int>{1, 9}));
  EXPECT_EQ(LibraryImportKindChoices(2), (QList<int>{2}));
  EXPECT_EQ(LibraryImportKindChoices(3), (QList<int>{3}));
  // Source 1 includes the file in the project and 2 keeps it external. An image map can only be
  // included.
  EXPECT_EQ(LibraryImportSourceChoices(1), (QList<int>{1, 2}));
  EXPECT_EQ(LibraryImportSourceChoices(9), (QList<int>{1}));
  EXPECT_EQ(vlx::app::LibraryImportAddFilesFilter(),
            U("All Files  (*.*)|*.*|All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt|"
              "All images|*.bmp;*.emf;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.wmf|"
              "All movie formats|*.avi;*.mov;*.mpg;*.mpeg;*.mp4;*.ogg;*.ogv;*.rm;*.ram;*.swf;*.wmv"));
}

class LibraryImport : public ::testing::Test {
 protected:
  // The scope is built on the session once a project exists. If NewProject returns an empty
  // string, the ASSERT leaves SetUp early and the test body is skipped, but TearDown still runs,
  // with FScope null.
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(U("import.vlx"))).isEmpty());
    FScope = std::make_unique<vlx::data::TVlxProjectScope>(Session());
  }
  // The scope was built from the session that FData owns, so it has to go first.
  void TearDown() override {
    FScope.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& Session() const { return FData->Session(); }
  vlx::data::TVlxLibraryItems& Items() const { return *Session().VlxLibraryItems; }
  // Creates the file below "files" next to the project and returns its path. The QFile closes on
  // return, so the bytes are on disk before an import reads them.
  QString Write(const QString& aName, const QByteArray& aBytes) {
    QDir().mkpath(FDir.filePath(U("files")));
    const QString path = FDir.filePath(U("files/") + aName);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
    return path;
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::data::TVlxProjectScope> FScope;
};

TEST_F(LibraryImport, FourDroppedFilesGiveThreeRowsAndAnUnsupportedOneAloneAddsNothing) {
  TVlxLibraryImport import(*FScope);
  import.Reset();
  const QString png = Write(U("Shot.PNG"), "png"), docx = Write(U("Guide.docx"), "doc"),
                mp4 = Write(U("Clip.mp4"), "mp4"), zip = Write(U("All.zip"), "zip");
  EXPECT_TRUE(import.AddItems({png, docx, mp4, zip}));
  // A row holds the name without its suffix, the kind to import as, the source, the path and the
  // kind found from the file. The zip is dropped while the others keep the order they were passed
  // in.
  EXPECT_EQ(import.Rows(), (QList<TVlxLibraryImportRow>{
                               {U("Shot"), 1, 1, png, 1}, {U("Guide"), 3, 1, docx, 3}, {U("Clip"), 2, 1, mp4, 2}}));
  TVlxLibraryImport other(*FScope);
  other.Reset();
  // Three separate reasons to refuse: an unsupported suffix, a supported suffix on a file that
  // does not exist, and a directory.
  EXPECT_FALSE(other.AddItems({zip, FDir.filePath(U("missing.png")), FDir.filePath(U("files"))}));
  EXPECT_TRUE(other.Rows().isEmpty());
}

TEST_F(LibraryImport, EditorsAndTogglesKeepTheRulesOfEachRow) {
  TVlxLibraryImport import(*FScope);
  import.Reset();
  const QString png = Write(U("a.png"), "p"), doc = Write(U("b.rtf"), "d"), png2 = Write(U("c.gif"), "g");
  import.AddItems({png, doc, png2});
  import.SetSource(0, 2);
  import.TogglePictureImageMap({0, 1});
  EXPECT_EQ(import.Rows()[0].ImportAs, 9);
  EXPECT_EQ(import.Rows()[0].Source, 2) << "the toggle keeps the source";
  EXPECT_EQ(import.Rows()[1].ImportAs, 3);
  import.ToggleIncludedExternal({0, 1});
  // Row 0 became an image map through the toggle and so still has source 2; row 1 goes from 1 to 2
  // in the same call.
  EXPECT_EQ(import.Rows()[0].Source, 2) << "an image-map row is left alone";
  EXPECT_EQ(import.Rows()[1].Source, 2);
  import.SetSource(2, 2);
  EXPECT_TRUE(import.SetImportAs(2, 9));
  EXPECT_EQ(import.Rows()[2].Source, 1) << "choosing an image map forces the inclusion";
  EXPECT_FALSE(import.SetSource(2, 2));
  EXPECT_FALSE(import.SetImportAs(1, 9)) << "a document is not offered as an image map";
  import.RemoveRows({2, 0, 2});
  ASSERT_EQ(import.Rows().size(), 1);
  EXPECT_EQ(import.Rows()[0].Name, U("b"));
}

TEST_F(LibraryImport, TheParentFoldersStartWithTheLibraryRootThenTheFoldersByCaption) {
  // Zeta is created before Alpha, so creation order would give the wrong list and only sorting by
  // caption passes.
  const QString b = Items().CreateItem(), a = Items().CreateItem();
  for (const auto& [id, caption] : {std::pair{b, U("Zeta")}, std::pair{a, U("Alpha")}}) {
    Items().SetItemKind(id, vlx::data::likFolder);
    Items().SetItemCaption(id, caption);
  }
  TVlxLibraryImport import(*FScope);
  import.Reset();
  import.LoadParentFolders();
  QStringList shown;
  for (const auto& folder : import.ParentFolders()) shown << folder.Id + U(" ") + folder.Caption;
  EXPECT_EQ(shown, (QStringList{U("0DD8935649914C1C90BDAF93AE2E51BF Library items"), a + U(" Alpha"), b + U(" Zeta")}));
  EXPECT_EQ(import.IndexOfFolder(b), 2);
}

TEST_F(LibraryImport, TheImportMakesOneItemPerRowInRowOrderUnderTheParent) {
  const QString folder = Items().CreateItem();
  Items().SetItemKind(folder, vlx::data::likFolder);
  TVlxLibraryImport import(*FScope);
  import.Reset();
  EXPECT_FALSE(import.RelativePathsAllowed()) << "an unsaved project";
  import.SetRelativePaths(true);
  const QString zeta = Write(U("zeta.png"), "PNGBYTES"), alpha = Write(U("alpha.mp4"), "movie");
  QDir().mkpath(FDir.filePath(U("files/sub")));
  // The same base name in another directory, so two rows want the caption "zeta" under one parent.
  const QString twin = FDir.filePath(U("files/sub/zeta.png"));
  QFile::copy(zeta, twin);
  import.AddItems({zeta, alpha, twin});
  import.SetSource(1, 2);
  QList<int> progress;
  import.Import(folder, [&](int i, int n) { progress << i << n;
});
// Flattened pairs of zero-based row and total: (0,3), (1,3), (2,3). The index never reaches the
// total.
EXPECT_EQ(progress, (QList<int>{0, 3, 1, 3, 2, 3}));
const QStringList ids = import.LastImportedIds();
ASSERT_EQ(ids.size(), 3);
EXPECT_EQ(Items().GetItemCaption(ids[1]), U("alpha")) << "row order, not the display's";
EXPECT_EQ(Items().GetItemCaption(ids[0]), U("zeta"));
EXPECT_NE(Items().GetItemCaption(ids[2]), U("zeta")) << "the data client makes the caption unique";
for (const QString& id : ids) EXPECT_EQ(Items().GetItemParent(id), folder);
EXPECT_EQ(Items().GetItemKind(ids[0]), 1);
EXPECT_EQ(Items().GetItemExtension(ids[0]), U("png"));
EXPECT_EQ(Items().GetItemContent(ids[0]).value_or(QByteArray()), QByteArray("PNGBYTES"));
EXPECT_EQ(Items().GetItemKind(ids[1]), 2);
EXPECT_EQ(Items().GetItemSource(ids[1]), 2);
// Relative paths were switched on above, yet have no effect until the project is saved.
EXPECT_EQ(Items().GetItemUrlFile(ids[1]), alpha) << "absolute in an unsaved project";
}  // namespace

TEST_F(LibraryImport, ASavedProjectStoresExternalPathsRelativeWhenAskedAndTheRootIsTheDefaultParent) {
  // Saving has to come first, since relative paths are allowed only for a saved project.
  Session().VlxProjects->SaveProject();
  TVlxLibraryImport import(*FScope);
  import.Reset();
  ASSERT_TRUE(import.RelativePathsAllowed());
  import.SetRelativePaths(true);
  import.AddItem(Write(U("guide.html"), "<p>x</p>"));
  import.SetSource(0, 2);
  import.Import(QString());
  // value(0) yields an empty string when nothing was imported, so the checks below fail instead of
  // crashing.
  const QString id = import.LastImportedIds().value(0);
  // Relative to the project's directory: import.vlx and "files" sit side by side.
  EXPECT_EQ(Items().GetItemUrlFile(id), U("files/guide.html"));
  // The empty parent passed to Import ends up as the library root.
  EXPECT_EQ(Items().GetItemParent(id), QString::fromUtf16(vlx::data::LibraryRootId));
  import.Reset();
  // Reset clears the results of the last import as well as the relative-path choice.
  EXPECT_TRUE(import.LastImportedIds().isEmpty());
  EXPECT_FALSE(import.RelativePaths());
}

}  // namespace
