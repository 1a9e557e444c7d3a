// Pictures of an HTML save: saved only inside the save's folder, never over a file already there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvroot.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// Builds a 3 by 2 red image in one of two graphic classes. The class decides how the picture is
// saved: in the tests below the PNG class ends up as a .png file and the bitmap as a .jpg.
std::unique_ptr<TZVGraphic> Picture(bool aPng) {
  std::unique_ptr<TZVGraphic> g;
  if (aPng) g = std::make_unique<TZVPngImage>();
  else g = std::make_unique<TZVBitmap>();
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  g->SetImage(img);
  return g;
}

// Style stands before Data because Data is constructed with its address, and it is destroyed after
// Data for the same reason. Counter is handed to the writer by reference and outlives a save, so a
// second Save on the same object does not start numbering afresh unless the test resets it.
struct PictureDoc {
  TZVStyle Style;
  TZVRootData Data{&Style};
  int Counter = 0;
  // The picture is the first item added, so it has item number 0, which the object properties test
  // relies on.
  explicit PictureDoc(bool aPng = false) { Data.AddPicture({}, Picture(aPng), 0, TZVVAlign::zvvaBaseline); }
  QByteArray Save(const QString& aPath, const QString& aPrefix, unsigned aOptions = kHTMLBodyExportOptions) {
    vlx::rtl::TBytesStream out;
    TColor current = clNone;
    // EXPECT rather than ASSERT: the fatal form returns without a value and cannot be used in a
    // function that returns the bytes.
    EXPECT_TRUE(SaveHTMLToStreamEx(Data, out, aPath, {}, aPrefix, {}, {}, {}, aOptions, clWhite, current, Counter, 0, 0,
                                   0, 0, nullptr, nullptr, nullptr));
    return out.Bytes();
  }
};

QStringList Files(const QString& aDir) { return QDir(aDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name); }

TEST(HtmlPictures, NoFolderWritesNoFile) {
  QTemporaryDir dir;
  const QString before = QDir::currentPath();
  // With an empty path, a picture written under a bare relative name would land in the working
  // directory. Moving there makes such a file visible to the listing below.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  PictureDoc d;
  const QByteArray html = d.Save({}, {});
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before the temporary folder goes.
  QDir::setCurrent(before);
  EXPECT_EQ(Files(dir.path()), QStringList());
  EXPECT_FALSE(html.contains("<img")) << html.constData();
}

TEST(HtmlPictures, SavedInsideTheFolderUnderACleanName) {
  QTemporaryDir dir;
  PictureDoc d;
  // The prefix tries to climb out of the folder and to start with a dot. Without its separators
  // and leading dots, "../sub/.pic" leaves "sub.pic"; the number 1 and the extension make
  // "sub.pic1.jpg", the same name in the folder and in the src attribute.
  const QByteArray html = d.Save(dir.path(), QStringLiteral("../sub/.pic"));
  EXPECT_EQ(Files(dir.path()), QStringList{"sub.pic1.jpg"});
  EXPECT_TRUE(html.contains("src=\"sub.pic1.jpg\"")) << html.constData();
  PictureDoc png(true);
  png.Save(dir.path(), QStringLiteral("web"));
  QFile saved(QDir(dir.path()).filePath(QStringLiteral("web1.png")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The first bytes of the file are compared, so a JPEG under a .png name would fail. The hex
  // escape ends before P, which is not a hex digit.
  EXPECT_TRUE(saved.readAll().startsWith("\x89PNG"));
}

TEST(HtmlPictures, AnExistingFileIsKeptUnlessOverriding) {
  QTemporaryDir dir;
  QFile existing(QDir(dir.path()).filePath(QStringLiteral("img1.jpg")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("mine");
  existing.close();
  PictureDoc d;
  // Numbering begins at 1, but img1.jpg is taken, so the picture moves on to img2.jpg and the page
  // must refer to that name.
  EXPECT_TRUE(d.Save(dir.path(), QStringLiteral("img")).contains("src=\"img2.jpg\""));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), "mine");
  existing.close();
  // Numbering starts over so that img1.jpg is the candidate again. With the override option set,
  // the taken name is now used and its content replaced.
  d.Counter = 0;
  d.Save(dir.path(), QStringLiteral("img"), kHTMLBodyExportOptions | SaveOptionBit(TZVSaveOption::zvsoOverrideImages));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_NE(existing.readAll(), "mine");
  // Two files in all: the overriding save reused img1.jpg instead of adding a third.
  EXPECT_EQ(Files(dir.path()), (QStringList{"img1.jpg", "img2.jpg"}));
}

}  // namespace

TEST(HtmlPictures, ItemFileNamesAreRelativeToThePageFolder) {
  struct TCase {
    const char* Folder;
    const char* File;
    const char* Url;
  };
  const TCase cases[] = {
      {"/out/html", "/out/html/pics/a.png", "pics/a.png"},  // a folder without its final separator
      {"/out/html/", "/out/html/pics/a.png", "pics/a.png"},
      {"/out/html", "/out/other/a.png", "../other/a.png"},
      {"/out/html", "bg.png", "bg.png"},  // already relative
      {"/out/html", "sub/bg.png", "sub/bg.png"},
      {"", "/x/a.png", "/x/a.png"},  // no folder: nothing to be relative to
  };
  // Only the strings are compared; the test creates none of these paths. From /out/html to
  // /out/other/a.png the way is one folder up and then down, hence "../other/a.png".
  for (const TCase& c : cases)
    EXPECT_EQ(ItemImageURL(QString::fromUtf8(c.Folder), QString::fromUtf8(c.File)), QString::fromUtf8(c.Url))
        << c.Folder << " " << c.File;
}

namespace {

// The picture's id comes from the application's object properties for HTML, escaped.
TEST(HtmlPictures, IdAttributeFromTheObjectProperties) {
  const struct {
    const char* Name;
    TZVSaveFormat For;  // the format the handler answers for
    const char* Id;
    const char* Expected;  // in the img element; empty: no id at all
  } cases[] = {
      {"plain id", TZVSaveFormat::zvsfHTML, "figure-1", "<img id=\"figure-1\" "},
      {"escaped", TZVSaveFormat::zvsfHTML, "a\"b<c", "<img id=\"a&quot;b&lt;c\" "},
      {"empty id", TZVSaveFormat::zvsfHTML, "", ""},
      {"another format's id", TZVSaveFormat::zvsfDocX, "7", ""},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    PictureDoc d;
    // Item numbers start at 0, so -1 still standing after the save means the handler was not
    // called.
    int asked = -1;
    d.Data.RootEvents()->OnWriteObjectProperties = [&](TCustomZVData&, int aItemNo, TZVSaveFormat aFormat,
                                                       TZVObjectExportProperties& aProps) {
      asked = aItemNo;
      // In the DocX row the HTML save asks for another format than the handler answers for, so Id
      // stays untouched and the page must look as it does for an empty id.
      if (aFormat == c.For) aProps.Id = QString::fromUtf8(c.Id);
    };
    const QByteArray html = d.Save(dir.path(), QStringLiteral("p"));
    // Checked in the rows without an id too, so that a missing attribute cannot come from a
    // handler that was never asked.
    EXPECT_EQ(asked, 0) << c.Name;
    if (QByteArray(c.Expected).isEmpty()) EXPECT_FALSE(html.contains(" id=")) << c.Name << html.constData();
    else EXPECT_TRUE(html.contains(c.Expected)) << c.Name << html.constData();
  }
}

// The document may finish pending changes before each save (nested saves of notes included).
class TCountingData : public TZVRootData {
 public:
  using TZVRootData::TZVRootData;
  // Only counts. The base method is not called, so Saves is exactly the number of times a writer
  // asked the document to prepare.
  void DoBeforeSaving() override { ++Saves; }
  int Saves = 0;
};

TEST(HtmlPictures, EverySaveLetsTheDocumentPrepare) {
  for (const unsigned options : {kHTMLBodyExportOptions, kHTMLBodyExportOptions | SaveOptionBit(TZVSaveOption::zvsoXHTML),
                                 0u}) {
    TZVStyle style;
    TCountingData data(&style);
    data.AddNL(QStringLiteral("text"), 0, 0);
    vlx::rtl::TBytesStream out;
    TColor current = clNone;
    int counter = 0;
    ASSERT_TRUE(SaveHTMLToStreamEx(data, out, {}, {}, {}, {}, {}, {}, options, clWhite, current, counter, 0, 0, 0, 0,
                                   nullptr, nullptr, nullptr));
    EXPECT_EQ(data.Saves, 1) << options;
    // The writer without CSS runs on the same document, so the count goes on from 1 to 2. A writer
    // that prepared twice, or not at all, would miss these exact numbers.
    ASSERT_TRUE(SaveHTMLToStream(data, out, {}, {}, {}, options, clWhite, counter, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(data.Saves, 2) << options;
  }
}

}  // namespace
