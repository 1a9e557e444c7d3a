// The editor helper's pictures over a project while a (fake) HTML generator runs: library pictures
// written into the export's "lib" folder, linked files copied, the warnings of failed files, file
// names that stay inside the folder, and the placeholders stored documents get while generating.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "document/model/zvitems.h"
#include "editing/generator_graphic.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "tests/support/fake_running_generator.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

using namespace vlx::editing;
using namespace vlx::model;
using vlx::test::TScopedFakeGenerator;

namespace {

// At namespace scope, so it is constructed before the first test runs and lasts until the program
// ends.
vlx::test::TIsolatedHome IsolatedHome;

QString U(const char* s) { return QString::fromUtf8(s); }

// Gives the bytes of an uncompressed picture 4 wide and 3 high. The unequal sides would show a
// swap of width and height, and neither can be confused with the 50 by 50 of the missing picture.
QByteArray Bitmap() {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// SetUp builds things in the order they are needed: the session, a project in it, the control and
// then the export folder. TearDown destroys the control while the session still exists. FDir is
// declared first and so is removed last, after whatever used the files in it.
class EditorPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    // NewProject answers with an empty string on failure, and without a project there is no
    // library for the pictures.
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(U("pictures.vlx"))).isEmpty());
    FControl = FEditor.CreateTemporaryEditor();
    // The slash at the end matters: the tests join names such as "lib/shot.png" straight onto this
    // path.
    FOut = FDir.filePath(U("out/"));
    QDir().mkpath(FOut);
  }
  void TearDown() override {
    FEditor.DestroyTemporaryEditor(FControl);
    FSession.reset();
  }
  // Adds a picture to the project's library and gives back its id. The source decides where the
  // picture comes from: 1 is content held in the library, 2 a linked file and 3 a web address. For
  // 2 and 3 the caller sets the path or address afterwards.
  QString NewPicture(int aSource, const QString& aCaption, const QString& anExtension,
                     const QByteArray& aContent = {}) {
    const QString id = Session().VlxLibraryItems->CreateItem();
    Session().VlxLibraryItems->SetItemKind(id, 1);
    Session().VlxLibraryItems->SetItemSource(id, aSource);
    Session().VlxLibraryItems->SetItemCaption(id, aCaption);
    Session().VlxLibraryItems->SetItemExtension(id, anExtension);
    // Left unset when there is none, as for linked files and addresses.
    if (!aContent.isEmpty()) Session().VlxLibraryItems->SetItemContent(id, aContent);
    return id;
  }
  // The picture handler's answer for a picture item naming anId.
  QString Save(const QString& anId, bool* aDoDefault = nullptr) {
    TCustomZVData& data = FControl->RVData();
    // Emptied on every call, so the picture is item 0, the index passed to the handler below.
    data.Clear();
    auto picture =
        std::make_unique<TZVGraphicItemInfo>(&data, TVlxEditorHelper::MissingPicture(), TZVVAlign::zvvaBaseline);
    // The library id travels as the item's name, and that is how the handler finds the library
    // picture. The image inside the item is just the missing picture.
    data.AddItem(anId, std::move(picture));
    // A marker that tells two results apart: it stays when the handler leaves the saving to the
    // default, while a failed save gives an empty location.
    QString location = U("unchanged");
    bool doDefault = true;
    FHelper.DoOnHTMLSaveImage(data, 0, FOut, clNone, location, doDefault);
    if (aDoDefault) *aDoDefault = doDefault;
    return location;
  }
  // A file that is missing or cannot be opened gives empty bytes, so a comparison with the
  // expected content simply fails.
  QByteArray FileBytes(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir FDir;
  QString FOut;
  // The session the fixture's data client lives in.
  vlx::data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
  TVlxEditorHelper FHelper{vlx::data::RunDataSession()};
  TVlxEditor FEditor{vlx::data::RunDataSession()};
  TCustomZediVeruEdit* FControl = nullptr;
};

TEST_F(EditorPictures, IncludedPicturesGoIntoTheLibFolderAsCompressedFiles) {
  const QString id = NewPicture(1, U("shot"), U("bmp"), Bitmap());
  bool doDefault = false;
  EXPECT_EQ(Save(id, &doDefault), U("unchanged"));  // no generator: the default saving
  EXPECT_TRUE(doDefault);
  // The generator counts as running while this object is in scope, so the calls above it saw none.
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FOut;
  // Compression is on unless a test turns it off, so the bitmap is written as PNG and its
  // extension changes with it. The location is relative to the export folder, while GeneratedFiles
  // below holds the full path.
  EXPECT_EQ(Save(id, &doDefault), U("lib/shot.png"));
  // False tells the caller that the picture has been written and the default saving must not
  // follow.
  EXPECT_FALSE(doDefault);
  EXPECT_TRUE(FileBytes(FOut + U("lib/shot.png")).startsWith("\x89PNG"));
  EXPECT_EQ(html.GeneratedFiles, QStringList{FOut + U("lib/shot.png")});
  EXPECT_TRUE(html.Lines.isEmpty());
  // A code generator writes nothing.
  html.SetKind(U("code"));
  EXPECT_EQ(Save(id, &doDefault), U("unchanged"));
  EXPECT_TRUE(doDefault);
}

TEST_F(EditorPictures, LinkedFilesAreCopiedAndAddressesKept) {
  const QString source = FDir.filePath(U("photo.jpg"));
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg bytes");
  }
  const QString linked = NewPicture(2, U("photo"), U("jpg"));
  Session().VlxLibraryItems->SetItemUrlFile(linked, source);
  const QString web = NewPicture(3, U("web"), U("png"));
  Session().VlxLibraryItems->SetItemUrlLink(web, U("https://example.org/a.png"));
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FOut;
  EXPECT_EQ(Save(linked), U("lib/photo.jpg"));
  // The file arrives byte for byte. Its content is not a real JPEG, so a copy that tried to decode
  // it would not get this far without a warning.
  EXPECT_EQ(FileBytes(FOut + U("lib/photo.jpg")), QByteArray("jpeg bytes"));
  EXPECT_EQ(Save(web), U("https://example.org/a.png"));
  // Only written files join the run's files: never an empty path for an address.
  EXPECT_EQ(html.GeneratedFiles, QStringList{FOut + U("lib/photo.jpg")});
}

TEST_F(EditorPictures, FailuresAreWarningsWithTheirTexts) {
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FOut;
  // The linked path does not exist, so the failure comes before any copying.
  const QString missing = NewPicture(2, U("gone"), U("png"));
  Session().VlxLibraryItems->SetItemUrlFile(missing, FDir.filePath(U("nowhere.png")));
  const QString source = FDir.filePath(U("busy.png"));
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png bytes");
  }
  const QString blocked = NewPicture(2, U("busy"), U("png"));
  Session().VlxLibraryItems->SetItemUrlFile(blocked, source);
  QDir().mkpath(FOut + U("lib/busy.png"));  // a folder where the copy must go
  const QString broken = NewPicture(1, U("broken"), U("bmp"), QByteArray("not a picture"));
  // Saved last, after compression has been switched off, so its bytes go straight to the file. A
  // folder of the same name stands in the way, and the write fails.
  const QString unsaved = NewPicture(1, U("unsaved"), U("gif"), QByteArray("GIF89a"));
  QDir().mkpath(FOut + U("lib/unsaved.gif"));

  EXPECT_EQ(Save(missing), QString());
  EXPECT_EQ(Save(blocked), QString());
  const QString brokenLocation = Save(broken);
  // Changed between the two saves on purpose: "broken" needs compression on to fail at optimizing,
  // while "unsaved" must not add a warning of that kind.
  Session().VlxProjectsMeta->SetItemMetaBoolValue(Session().CurrentProjectId(), U("CompressIncludedPics"), false);
  EXPECT_EQ(Save(unsaved), QString());
  const QStringList warnings = html.LinesOf(vlx::data::TVlxGeneratorLogType::ltWarning);
  // Stops the test on a wrong count, because the checks below index the list. The warnings come in
  // the order of the four saves.
  ASSERT_EQ(warnings.size(), 4) << warnings.join(u'\n').toStdString();
  EXPECT_EQ(warnings[0], U("An error occurred while including external library item \"gone\". The linked file "
                           "doesn't exist on this system."));
  EXPECT_EQ(warnings[1], U("An error occurred while saving the file: \"") + FOut +
                             U("lib/busy.png\". Make sure you are the owner of both the source and destination files "
                               "and you have Read/Write permissions"));
  EXPECT_TRUE(warnings[2].startsWith(
      U("An error occurred while optimizing picture \"broken\". This picture won't be optimized. ")))
      << warnings[2].toStdString();
  EXPECT_EQ(warnings[3], U("An error occurred while saving the file: \"") + FOut +
                             U("lib/unsaved.gif\". Make sure the file name only have valid characters and you have "
                               "the proper permissions to access the file"));
  // The picture that could not be optimised is written as it is.
  EXPECT_EQ(brokenLocation, U("lib/broken.bmp"));
  EXPECT_EQ(FileBytes(FOut + U("lib/broken.bmp")), QByteArray("not a picture"));
  // Of the four pictures just this one was written; the failed ones must not be listed as files of
  // the run.
  EXPECT_EQ(html.GeneratedFiles, QStringList{FOut + U("lib/broken.bmp")});
}

TEST(EditorPictureNames, CaptionsBecomeOneFileNameComponent) {
  struct TCase {
    const char* Name;
    const char* Component;
  };
  // Slashes, backslashes and control characters each become an underscore, so "../../evil.png"
  // turns into ".._.._evil.png": the dots remain but no longer lead anywhere. A name that is just
  // "." or ".." has no usable form and gives an empty string, as an empty name does.
  for (const TCase& c : {TCase{"logo.png", "logo.png"}, TCase{"../../evil.png", ".._.._evil.png"},
                         TCase{"a\\b.png", "a_b.png"}, TCase{"tab\there.png", "tab_here.png"},
                         TCase{"nul\x01.png", "nul_.png"}, TCase{"..", ""}, TCase{".", ""}, TCase{"", ""}}) {
    EXPECT_EQ(LibFileNameComponent(U(c.Name)), U(c.Component)) << c.Name;
  }
}

TEST_F(EditorPictures, FilesStayInsideTheLibFolder) {
  TScopedFakeGenerator html(U("html"));
  html.HtmlExport = FOut;
  Session().VlxProjectsMeta->SetItemMetaBoolValue(Session().CurrentProjectId(), U("CompressIncludedPics"), false);
  // A linked file whose name would lead out of the folder through a link planted there.
  QDir().mkpath(FOut + U("lib"));
  // The link points to a file that does not exist yet. Writing through it would create planted.png
  // outside the export, which is what the check below looks for. The name "out.png" is itself a
  // plain component, so cleaning the name cannot catch this case.
  ASSERT_TRUE(QFile::link(FDir.filePath(U("planted.png")), FOut + U("lib/out.png")));
  const QString id = NewPicture(1, U("out"), U("png"), QByteArray("\x89PNG\r\n\x1a\n"));
  // Refused like any failed save: an empty location, no generated file and one warning.
  EXPECT_EQ(Save(id), QString());
  EXPECT_FALSE(QFile::exists(FDir.filePath(U("planted.png"))));
  EXPECT_TRUE(html.GeneratedFiles.isEmpty());
  EXPECT_EQ(html.LinesOf(vlx::data::TVlxGeneratorLogType::ltWarning).size(), 1);
}

TEST_F(EditorPictures, StoredDocumentsGetPlaceholdersWhileGenerating) {
  const QString id = NewPicture(1, U("shot"), U("bmp"), Bitmap());
  // A stored document with a single picture item, whose name line is the library id. The same
  // bytes are loaded twice, with and without a generator.
  const QByteArray body = "-8 1 3 2\r\n-3 1 -1 1 1 0 0\r\n" + id.toLatin1() + "\r\n";
  {
    // The inner block ends the generator's run before the second load.
    TScopedFakeGenerator html(U("html"));
    vlx::rtl::TBytesStream in(body);
    ASSERT_TRUE(FEditor.SetContent(FControl, &in));
    const auto* picture = dynamic_cast<TZVGraphicItemInfo*>(FControl->RVData().GetItem(0));
    ASSERT_NE(picture, nullptr);
    const auto* placeholder = dynamic_cast<const TVlxGeneratorGraphic*>(picture->Image());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->AssociatedLibItemId(), id);
    EXPECT_EQ(placeholder->Width(), 4);
    EXPECT_EQ(placeholder->Height(), 3);
    // A copy draws the picture of its source's project; one made without a session has none.
    const std::unique_ptr<TZVGraphic> copy = GlobalGraphicHandler().Clone(placeholder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Image().size(), QSize(4, 3));
    EXPECT_FALSE(copy->Data().isEmpty());
    // Made without a session it cannot look the id up, so it falls back to the missing picture's
    // 50 by 50 and has no data.
    TVlxGeneratorGraphic alone;
    alone.SetAssociatedLibItemId(id);
    EXPECT_EQ(alone.Width(), 50);
    EXPECT_EQ(alone.Image().size(), QSize(50, 50));
    EXPECT_TRUE(alone.Data().isEmpty());
  }
  // Outside a build the library's picture itself.
  vlx::rtl::TBytesStream in(body);
  ASSERT_TRUE(FEditor.SetContent(FControl, &in));
  const auto* picture = dynamic_cast<TZVGraphicItemInfo*>(FControl->RVData().GetItem(0));
  ASSERT_NE(picture, nullptr);
  // The same bytes now give an ordinary graphic, again 4 wide.
  EXPECT_EQ(dynamic_cast<const TVlxGeneratorGraphic*>(picture->Image()), nullptr);
  EXPECT_EQ(picture->Image()->Width(), 4);
}

}  // namespace
