/*
 * Takes template folders through real temporary directories: a model loads template.info with the
 * scripts and assets beside it, the test changes the model in memory, saves it, and looks at what
 * reached the disk. Checks after a save read the files through a new ini reader, as raw bytes or
 * as a sorted listing, so a value that merely stayed in the model cannot pass. Asset changes are
 * queued as actions and carried out by the save, which is why the tests load, queue and then save.
 */
#include "generation/html_based_template.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "services/template_html_tags.h"

namespace vlx::generation {
namespace {

using Kind = TVlxHtmlBasedTemplateVariableKind;
using ActionKind = TVlxHtmlBasedTemplateAssetsActionKind;

// Creates the parent folders first, because QFile::open does not make them. The ASSERT needs a
// void function and leaves just this helper when it fails, so the calling test carries on. The
// file closes on return, so the bytes are on disk before a model loads them.
void WriteTemplateFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// The "<missing>" text tells a file that cannot be opened from an empty one, so no fixture may
// have it as its content.
QByteArray ReadTemplateFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every path below aRoot, relative, sorted; folders end with "/".
QStringList AssetListing(const QString& aRoot) {
  QStringList paths;
  // A std::function, because the lambda calls itself and an auto variable cannot be named in its
  // own initializer.
  const std::function<void(const QString&)> walk = [&](const QString& aFolder) {
    // Without NoDotAndDotDot the walk would enter "." and recurse without end.
    for (const QFileInfo& entry : QDir(aFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      // Relative to aRoot rather than aFolder, so a nested file keeps its folders, as in
      // "styles/deep/b.css".
      const QString relative = QDir(aRoot).relativeFilePath(entry.absoluteFilePath());
      paths.append(entry.isDir() ? relative + u'/' : relative);
      if (entry.isDir()) walk(entry.absoluteFilePath());
    }
  };
  walk(aRoot);
  // Sorting the complete list makes the comparison independent of the order of the walk. A folder
  // lands before its contents, since "img/" is a prefix of "img/move.js".
  paths.sort();
  return paths;
}

// Mixes known and unknown content. The key "own" and the section [other] must survive a save,
// while "unknown" sits in a variable's section, which is rewritten, and is lost. COLOR and VAR_
// are in upper case to show that kinds and section prefixes are matched without regard to case.
const QByteArray kInfo =
    "[config]\r\nname=Blue\r\ncategory=Sites\r\nextension=.htm\r\ninherits=\r\nlinkformattopic=%helpid%.htm\r\n"
    "own=kept\r\n"
    "[var_Colour]\r\nname=Colour\r\nname.fr=Couleur\r\nkind=COLOR\r\ndefault=#FF0000\r\nextra=css:main\r\n"
    "unknown=dropped\r\n"
    "[other]\r\nkey=value\r\n"
    "[VAR_layout]\r\nname=Layout\r\nkind=enum\r\nvalues=wide|narrow||boxed\r\n";

TEST(HtmlBasedTemplateTest, LoadsTheFolderAndSavesItBackKeepingWhatTheModelDoesNotKnow) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  const QString info = folder + QStringLiteral("/template.info");
  WriteTemplateFile(info, kInfo);
  // Letters outside ASCII show that scripts are read as UTF-8. The next file also ends in .txt but
  // lacks .pas, so it must not be taken for a script.
  WriteTemplateFile(folder + QStringLiteral("/page.pas.txt"), QStringLiteral("begin // Grüße 日本 end.").toUtf8());
  WriteTemplateFile(folder + QStringLiteral("/readme.txt"), "not a script");
  WriteTemplateFile(folder + QStringLiteral("/assets/css/site.css"), "body{}");
  WriteTemplateFile(folder + QStringLiteral("/assets/logo.png"), "png");

  TVlxHtmlBasedTemplate model;
  model.LoadFromIniFile(info);
  EXPECT_EQ(model.GlobalSettings().FileExtension, QStringLiteral(".htm"));
  EXPECT_EQ(model.GlobalSettings().LinkFormatTopics, QStringLiteral("%helpid%.htm"));
  EXPECT_EQ(model.GlobalSettings().LinkFormatAnchors, QString());
  ASSERT_EQ(model.VariableList().Items.size(), 2);
  const TVlxHtmlBasedTemplateVariable& colour = model.VariableList().Items[0];
  EXPECT_EQ(colour.Id, QStringLiteral("Colour"));
  EXPECT_EQ(colour.Kind, Kind::vkColor);
  EXPECT_EQ(colour.NameFR, QStringLiteral("Couleur"));
  EXPECT_EQ(colour.NameDE, QString());  // no fall-back to the name
  // Empty entries keep their place: "wide|narrow||boxed" gives four values with the third one
  // empty, and the save below joins them into the same text.
  EXPECT_EQ(model.VariableList().Items[1].EnumValues,
            QStringList({QStringLiteral("wide"), QStringLiteral("narrow"), QString(), QStringLiteral("boxed")}));
  // The lookup returns an index and ignores case, with -1 for an unknown id.
  EXPECT_EQ(model.VariableList().FindById(QStringLiteral("LAYOUT")), 1);
  EXPECT_EQ(model.VariableList().FindById(QStringLiteral("none")), -1);
  EXPECT_EQ(model.Scripts().Scripts.keys(), QStringList{QStringLiteral("page.pas.txt")});
  EXPECT_EQ(model.Scripts().Scripts.value(QStringLiteral("page.pas.txt")), QStringLiteral("begin // Grüße 日本 end."));
  // Stops the test here if the tree is empty, because the next line takes its first element. The
  // tree has one root, the assets folder itself.
  ASSERT_EQ(model.Assets().FileTree.size(), 1u);
  const TVlxHtmlBasedTemplateAssetsFileItem& root = model.Assets().FileTree[0];
  EXPECT_EQ(root.sName, QStringLiteral("assets"));
  EXPECT_TRUE(root.isFolder);
  EXPECT_TRUE(root.sFullPath.endsWith(QStringLiteral("/assets/")));
  // Counts direct children: the css folder and logo.png. The file site.css belongs to css.
  EXPECT_EQ(root.Children.size(), 2u);

  model.GlobalSettings().InheritsFrom = QStringLiteral("Base");
  // Changes the kind but leaves EnumValues filled, to show further down that the values are
  // written for a memo too.
  model.VariableList().Items[1].Kind = Kind::vkMemo;
  // Empties the map alone. The file page.pas.txt goes when the save finds no entry for it.
  model.Scripts().Scripts.clear();
  model.Scripts().Scripts.insert(QStringLiteral("toc.pas.txt"), QStringLiteral("ü"));
  model.SaveToIniFile(info);

  // Reads the file afresh. The default "?" separates an absent key from one written empty.
  vlx::ini::TMemIniFile saved(info);
  EXPECT_EQ(saved.ReadString("config", "name", "?"), QStringLiteral("Blue"));
  EXPECT_EQ(saved.ReadString("config", "category", "?"), QStringLiteral("Sites"));
  EXPECT_EQ(saved.ReadString("config", "own", "?"), QStringLiteral("kept"));
  EXPECT_EQ(saved.ReadString("config", "inherits", "?"), QStringLiteral("Base"));
  EXPECT_TRUE(saved.ValueExists("config", "linkformatanchor"));  // written empty
  EXPECT_EQ(saved.ReadString("other", "key", "?"), QStringLiteral("value"));
  // The section is written in a fixed order with all twelve keys, including those the loaded text
  // did not have, such as name.de. The exact comparison therefore fails if a key is added, dropped
  // or moved.
  EXPECT_EQ(saved.ReadSection("var_Colour"),
            QStringList({"name", "name.de", "name.es", "name.fr", "description", "description.de", "description.es",
                         "description.fr", "default", "kind", "values", "extra"}));
  EXPECT_EQ(saved.ReadString("var_Colour", "kind", "?"), QStringLiteral("color"));
  EXPECT_EQ(saved.ReadString("var_Colour", "extra", "?"), QStringLiteral("css:main"));
  EXPECT_EQ(saved.ReadString("var_layout", "kind", "?"), QStringLiteral("memo"));
  EXPECT_EQ(saved.ReadString("var_layout", "values", "?"), QStringLiteral("wide|narrow||boxed"));
  EXPECT_FALSE(saved.ValueExists("var_Colour", "unknown"));
  // The removed script is gone, the new one written as UTF-8; other files stay.
  EXPECT_EQ(ReadTemplateFile(folder + QStringLiteral("/page.pas.txt")), QByteArray("<missing>"));
  // Compares bytes, so another encoding or a leading byte order mark would fail.
  EXPECT_EQ(ReadTemplateFile(folder + QStringLiteral("/toc.pas.txt")), QStringLiteral("ü").toUtf8());
  EXPECT_EQ(ReadTemplateFile(folder + QStringLiteral("/readme.txt")), QByteArray("not a script"));
}

// Each row gives the text read, the kind expected and the text written back. Case is ignored, and
// an unrecognised text becomes a string: "integer" is not the spelling "int", so it is written
// back as "string".
TEST(HtmlBasedTemplateTest, KindTexts) {
  const struct {
    const char* text;
    Kind kind;
    const char* written;
  } cases[] = {{"color", Kind::vkColor, "color"},     {"Bool", Kind::vkBoolean, "bool"},
               {"ENUM", Kind::vkEnum, "enum"},        {"int", Kind::vkInteger, "int"},
               {"libpicture", Kind::vkLibraryPicture, "libpicture"},
               {"memo", Kind::vkMemo, "memo"},        {"string", Kind::vkString, "string"},
               {"integer", Kind::vkString, "string"}, {"", Kind::vkString, "string"}};
  for (const auto& c : cases) {
    TVlxHtmlBasedTemplateVariable variable(QStringLiteral("v"));
    // Starts from memo so that the rows expecting a string prove the kind was set, not just left
    // as it was.
    variable.Kind = Kind::vkMemo;
    variable.SetKindFromString(QString::fromUtf8(c.text));
    EXPECT_EQ(variable.Kind, c.kind) << c.text;
    EXPECT_EQ(variable.GetKindAsString(), QString::fromUtf8(c.written)) << c.text;
  }
}

TEST(HtmlBasedTemplateTest, MissingInfoFileLeavesTheTemplateEmpty) {
  QTemporaryDir dir;
  WriteTemplateFile(dir.path() + QStringLiteral("/page.pas.txt"), "x");
  WriteTemplateFile(dir.path() + QStringLiteral("/assets/a.css"), "x");
  TVlxHtmlBasedTemplate model;
  // An entry from earlier use shows that loading clears the scripts even when there is no info
  // file to read.
  model.Scripts().Scripts.insert(QStringLiteral("old.pas.txt"), QStringLiteral("old"));
  model.LoadFromIniFile(dir.path() + QStringLiteral("/template.info"));
  EXPECT_TRUE(model.Scripts().Scripts.isEmpty());
  EXPECT_TRUE(model.Assets().FileTree.empty());
  EXPECT_TRUE(model.VariableList().Items.isEmpty());
}

TEST(HtmlBasedTemplateTest, PendingAssetActionsApplyInOrder) {
  QTemporaryDir dir, outside;
  const QString folder = dir.path();
  WriteTemplateFile(folder + QStringLiteral("/template.info"), "[config]\r\nname=T\r\n");
  WriteTemplateFile(folder + QStringLiteral("/assets/old/a.css"), "a");
  WriteTemplateFile(folder + QStringLiteral("/assets/old/deep/b.css"), "b");
  WriteTemplateFile(folder + QStringLiteral("/assets/gone/c.css"), "c");
  WriteTemplateFile(folder + QStringLiteral("/assets/move.js"), "m");
  WriteTemplateFile(folder + QStringLiteral("/assets/page.html"), "before");
  WriteTemplateFile(outside.path() + QStringLiteral("/new.png"), "png");
  WriteTemplateFile(outside.path() + QStringLiteral("/content.html"), "after");

  TVlxHtmlBasedTemplate model;
  model.LoadFromIniFile(folder + QStringLiteral("/template.info"));
  // Queues one action; aSet fills in the fields particular to its kind. Paths start at the
  // template folder, hence the "assets/" prefix, and a folder's path ends with "/".
  auto add = [&](ActionKind aKind, const QString& aPath, auto aSet) {
    TVlxHtmlBasedTemplateAssetsAction action;
    action.kind = aKind;
    action.path = aPath;
    aSet(action);
    model.Assets().ActionList.append(action);
  };
  const auto none = [](TVlxHtmlBasedTemplateAssetsAction&) {};
  // Comes first because new.png and move.js are put into this folder by later actions.
  add(ActionKind::akAddFile, QStringLiteral("assets/img/"), [](auto& a) { a.is_folder = true; });
  add(ActionKind::akAddFile, QStringLiteral("assets/img/new.png"),
      [&](auto& a) { a.added_FilePath = outside.path() + QStringLiteral("/new.png"); });
  // With no source path the action creates an empty file.
  add(ActionKind::akAddFile, QStringLiteral("assets/empty.txt"), none);
  // A source that does not exist adds nothing and does not stop the actions after it.
  add(ActionKind::akAddFile, QStringLiteral("assets/ghost.png"),
      [&](auto& a) { a.added_FilePath = outside.path() + QStringLiteral("/no-such.png"); });
  add(ActionKind::akDeleteFile, QStringLiteral("assets/gone/"), [](auto& a) { a.is_folder = true; });
  // The new name is a full path from the template folder, and the contents go along:
  // old/deep/b.css becomes styles/deep/b.css.
  add(ActionKind::akRenameFile, QStringLiteral("assets/old/"), [](auto& a) {
    a.is_folder = true;
    a.renamed_NewFileName = QStringLiteral("assets/styles/");
  });
  add(ActionKind::akMoveFile, QStringLiteral("assets/move.js"),
      [](auto& a) { a.moved_NewPath = QStringLiteral("assets/img/move.js"); });
  add(ActionKind::akUpdateFile, QStringLiteral("assets/page.html"),
      [&](auto& a) { a.updated_ContentPath = outside.path() + QStringLiteral("/content.html"); });
  // Missing targets do nothing.
  add(ActionKind::akDeleteFile, QStringLiteral("assets/none.css"), none);
  add(ActionKind::akMoveFile, QStringLiteral("assets/none.css"),
      [](auto& a) { a.moved_NewPath = QStringLiteral("assets/x.css"); });
  add(ActionKind::akUpdateFile, QStringLiteral("assets/none.css"),
      [&](auto& a) { a.updated_ContentPath = outside.path() + QStringLiteral("/content.html"); });
  model.SaveToIniFile(folder + QStringLiteral("/template.info"));

  // The exact list also proves what is absent: gone/, old/, ghost.png, x.css and move.js at its
  // former place.
  EXPECT_EQ(AssetListing(folder + QStringLiteral("/assets")),
            QStringList({"empty.txt", "img/", "img/move.js", "img/new.png", "page.html", "styles/", "styles/a.css",
                         "styles/deep/", "styles/deep/b.css"}));
  EXPECT_EQ(ReadTemplateFile(folder + QStringLiteral("/assets/page.html")), QByteArray("after"));
  EXPECT_EQ(ReadTemplateFile(folder + QStringLiteral("/assets/img/new.png")), QByteArray("png"));
  EXPECT_EQ(model.Assets().ActionList.size(), 11);  // kept after applying
}

TEST(HtmlBasedTemplateTest, AFailingAssetActionStillWritesTheInfoFileAndRaises) {
  QTemporaryDir dir, outside;
  const QString info = dir.path() + QStringLiteral("/template.info");
  WriteTemplateFile(info, "[config]\r\nname=T\r\n");
  WriteTemplateFile(dir.path() + QStringLiteral("/assets/logo.png"), "old");
  WriteTemplateFile(outside.path() + QStringLiteral("/logo.png"), "new");
  TVlxHtmlBasedTemplate model;
  model.LoadFromIniFile(info);
  // The file on disk has no extension key, so finding this value later proves that the info file
  // was written despite the exception.
  model.GlobalSettings().FileExtension = QStringLiteral(".xhtml");
  // The kind is not set, so the test relies on the default being the one that adds a file.
  TVlxHtmlBasedTemplateAssetsAction action;
  action.path = QStringLiteral("assets/logo.png");
  action.added_FilePath = outside.path() + QStringLiteral("/logo.png");  // the target exists: not overwritten
  model.Assets().ActionList.append(action);
  EXPECT_THROW(model.SaveToIniFile(info), vlx::rtl::EInOutError);
  EXPECT_EQ(ReadTemplateFile(dir.path() + QStringLiteral("/assets/logo.png")), QByteArray("old"));
  EXPECT_EQ(vlx::ini::TMemIniFile(info).ReadString("config", "extension", "?"), QStringLiteral(".xhtml"));
}

}  // namespace
}  // namespace vlx::generation
