/*
 * Writes small template folders to disk and checks how the catalogue lists them, merges inherited
 * variables and copies template trees; the last tests check the built-in variables of each kind
 * without folders. A template lies at root/kind/folder with its settings in template.info.
 * TVlxTemplates gets its two roots through callbacks and answers from its scan, so files written
 * after the first question need UpdateTemplateList. TVlxTemplatesEx adds look-ups by path and
 * copying on top of a catalogue. The run's data session is shared by the whole program, so what a
 * test sets there must be cleared again.
 */
#include "data/session/data_session.h"
#include "generation/templates.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "generation/builtin_variables.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/template_info_file.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// Order and repeated ids are kept, so comparing the result checks the sorting as well as the
// content.
QStringList IdsOf(const TVlxTemplateVariableInfoArray& aList) {
  QStringList ids;
  for (const TVlxTemplateVariableInfo& variable : aList) ids.append(variable.id);
  return ids;
}

// Gives each entry as kind/name, with the name from [config] or, failing that, the folder's name.
QStringList NamesOf(const QList<TVlxTemplateInfo>& aList) {
  QStringList names;
  for (const TVlxTemplateInfo& entry : aList) names.append(entry.kind + u'/' + entry.name);
  return names;
}

// Two template roots in a temporary folder.
class TemplatesTest : public ::testing::Test {
 protected:
  // Both roots end in a slash because MakeTemplate appends the kind to them directly.
  void SetUp() override {
    ASSERT_TRUE(FTemp.isValid());
    FSystemRoot = FTemp.path() + QStringLiteral("/system/");
    FUserRoot = FTemp.path() + QStringLiteral("/user/");
    QDir().mkpath(FSystemRoot);
    QDir().mkpath(FUserRoot);
  }
  // The session outlives each test, so the active generator is cleared here; a pointer to a
  // generator local to a finished test must not stay behind.
  void TearDown() override { SetActiveGenerator(vlx::data::RunDataSession(), nullptr); }

  // The callbacks hold this fixture's address and read the root when they are called, so a
  // catalogue made from them must not outlive the fixture.
  TVlxTemplateFolders Folders() const {
    return {[this] { return FSystemRoot; }, [this] { return FUserRoot; }};
  }
  // Missing parent folders are made first. The file is closed when the function returns, so its
  // bytes are on disk for the next scan. A failed ASSERT leaves this helper only.
  static void WriteFile(const QString& aPath, const QByteArray& aBytes) {
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }
  // A template folder; an empty text writes no template.info.
  QString MakeTemplate(const QString& aRoot, const QString& aKind, const QString& aFolder,
                       const QByteArray& anInfo = {}) {
    // aRoot must end in a slash. The returned path has none at its end, so callers add "/file"
    // themselves.
    const QString folder = aRoot + aKind + u'/' + aFolder;
    QDir().mkpath(folder);
    if (!anInfo.isEmpty()) WriteFile(folder + QStringLiteral("/template.info"), anInfo);
    return folder;
  }

  QTemporaryDir FTemp;
  QString FSystemRoot;
  QString FUserRoot;
};

TEST_F(TemplatesTest, ScansBothRootsKindByKind) {
  // Two templates share the name "Default", one under each root. They must stay two entries, told
  // apart by their folder and by the standard flag.
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("default"),
               "[config]\r\nname=Default\r\ncategory=Web\r\nextension=html\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("bare"));
  MakeTemplate(FSystemRoot, QStringLiteral("pdf"), QStringLiteral("default"), "[config]\r\nextension=pdf\r\n");
  MakeTemplate(FUserRoot, QStringLiteral("html"), QStringLiteral("default"), "[config]\r\nname=Default\r\n");
  MakeTemplate(FUserRoot, QStringLiteral("code"), QStringLiteral("c-consts"), "[config]\r\nname=C constants\r\n");

  const TVlxTemplates catalogue(Folders());
  const QList<TVlxTemplateInfo>& list = catalogue.GetTemplateList();
  // Kinds in the order of the built-in root, then the user root's new ones; per kind, built-in first.
  EXPECT_EQ(NamesOf(list),
            QStringList({QStringLiteral("html/bare"), QStringLiteral("html/Default"), QStringLiteral("html/Default"),
                         QStringLiteral("pdf/default"), QStringLiteral("code/C constants")}));
  // Without a template.info the folder is still listed: its name stands in for the missing one and
  // the other texts stay empty.
  const TVlxTemplateInfo& bare = list[0];
  // The root's trailing slash is cleaned away before the parts are joined, so the folder has
  // single slashes throughout.
  EXPECT_EQ(bare.folder, QDir::cleanPath(FSystemRoot) + QStringLiteral("/html/bare"));
  EXPECT_TRUE(bare.standard);
  EXPECT_TRUE(bare.category.isEmpty());
  EXPECT_TRUE(bare.extension.isEmpty());
  EXPECT_TRUE(bare.variables.isEmpty()) << "no template.info: not even the built-in variables";
  EXPECT_EQ(list[1].category, QStringLiteral("Web"));
  EXPECT_EQ(list[1].extension, QStringLiteral("html"));
  EXPECT_FALSE(list[2].standard);
  EXPECT_EQ(list[3].name, QStringLiteral("default")) << "the folder name when [config] has no name";

  // The same name under both roots: the built-in one is found first.
  const TVlxTemplateInfo found = catalogue.GetTemplateFromName(QStringLiteral("DEFAULT"), QStringLiteral("Html"));
  EXPECT_EQ(found.folder, list[1].folder);
  // A record with an empty folder means that nothing was found; the look-ups have no other sign
  // for it.
  EXPECT_TRUE(catalogue.GetTemplateFromName(QStringLiteral("Default"), QStringLiteral("chm")).folder.isEmpty());

  // For html the entry named "Default" wins although "bare" stands before it. The code kind has no
  // such entry, so its only template is taken.
  EXPECT_EQ(catalogue.GetDefaultTemplateFor(QStringLiteral("HTML")).folder, list[1].folder);
  EXPECT_EQ(catalogue.GetDefaultTemplateFor(QStringLiteral("code")).name, QStringLiteral("C constants"));
  EXPECT_TRUE(catalogue.GetDefaultTemplateFor(QStringLiteral("epub")).folder.isEmpty());
}

// Neither kind has a template named "Default" here. For html the scan order decides between
// "modern" and "simple", so renaming a folder can change the default.
TEST_F(TemplatesTest, DefaultTemplateFallsBackToTheFirstOfItsKind) {
  MakeTemplate(FSystemRoot, QStringLiteral("chm"), QStringLiteral("alpha"), "[config]\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("modern"), "[config]\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("simple"), "[config]\r\n");
  const TVlxTemplates catalogue(Folders());
  EXPECT_EQ(catalogue.GetDefaultTemplateFor(QStringLiteral("chm")).name, QStringLiteral("alpha"));
  EXPECT_EQ(catalogue.GetDefaultTemplateFor(QStringLiteral("html")).name, QStringLiteral("modern"));
}

TEST_F(TemplatesTest, VariablesFromTheFileAndTheKindSortedByName) {
  // The "var_" prefix and the keys match in any letter case: [VAR_alpha] with NAME gives the
  // variable "alpha". What follows the prefix becomes the id with its case kept, and a section
  // such as [other] is passed over.
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("default"),
               "[config]\r\nname=Default\r\n"
               "[var_Zeta]\r\nname=zeta\r\nname.de=Zeta DE\r\ndescription=Last\r\nkind=string\r\ndefault=z\r\n"
               "[VAR_alpha]\r\nNAME=Alpha\r\nkind=enum\r\nvalues=a|b\r\nextra=notsorted\r\n"
               "[var_NumberingAsText]\r\nname=My numbering\r\nkind=bool\r\ndefault=1\r\n"
               "[other]\r\nname=not a variable\r\n");
  const TVlxTemplates catalogue(Folders());
  const TVlxTemplateVariableInfoArray& variables = catalogue.GetTemplateList().at(0).variables;
  // Declared and built-in variables side by side (the same id twice), sorted by lower-cased name.
  EXPECT_EQ(IdsOf(variables), QStringList({QStringLiteral("alpha"), QStringLiteral("CleanOutputDirectory"),
                                           QStringLiteral("NormalStyleExport"), QStringLiteral("FontSizeAsPercent"),
                                           QStringLiteral("NumberingAsText"), QStringLiteral("NumberingAsText"),
                                           QStringLiteral("Zeta")}));
  const TVlxTemplateVariableInfo& zeta = variables.last();
  EXPECT_EQ(zeta.name_de, QStringLiteral("Zeta DE"));
  EXPECT_EQ(zeta.name_fr, QStringLiteral("zeta")) << "a missing translation falls back to the name";
  // Descriptions fall back in the same way: only the plain one is given, so the Spanish one
  // repeats it.
  EXPECT_EQ(zeta.description_es, QStringLiteral("Last"));
  EXPECT_EQ(zeta.default_, QStringLiteral("z"));
  EXPECT_EQ(variables[0].values, QStringLiteral("a|b"));
  EXPECT_EQ(variables[0].extra, QStringLiteral("notsorted"));
  // Indexes 4 and 5 are the two entries with one id; their names show that the declared one did
  // not replace the built-in one.
  EXPECT_EQ(variables[4].name, QStringLiteral("My numbering"));
  EXPECT_EQ(variables[5].name, QStringLiteral("Numbering as text"));
}

TEST_F(TemplatesTest, ChildTemplatesMergeTheirParentsVariables) {
  // The base has a variable the child declares again, "color", and one it does not, "logo", so
  // replacing and adding can be told apart.
  const QByteArray parentInfo =
      "[config]\r\nname=Base\r\n[var_color]\r\nname=Colour\r\nkind=color\r\ndefault=FF0000\r\n"
      "[var_logo]\r\nname=Logo\r\nkind=libpicture\r\n";
  MakeTemplate(FSystemRoot, QStringLiteral("epub"), QStringLiteral("base"), parentInfo);
  MakeTemplate(
      FSystemRoot, QStringLiteral("epub"), QStringLiteral("child"),
      "[config]\r\nname=Child\r\ninherits=Base\r\n[var_color]\r\nname=Colour\r\nkind=color\r\ndefault=00FF00\r\n"
      "[var_extra]\r\nname=Another\r\nkind=string\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("epub"), QStringLiteral("empty-child"));  // no template.info
  // "BASE" differs from the parent's name only in letter case. Unlike GetTemplateFromName, the
  // inherits key needs the exact spelling.
  MakeTemplate(FSystemRoot, QStringLiteral("epub"), QStringLiteral("wrong-case"),
               "[config]\r\nname=Wrong case\r\ninherits=BASE\r\n[var_own]\r\nname=Own\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("epub"), QStringLiteral("orphan"),
               "[config]\r\nname=Orphan\r\ninherits=Missing\r\n[var_own]\r\nname=Own\r\n");
  const TVlxTemplates catalogue(Folders());

  const TVlxTemplateInfo base = catalogue.GetTemplateFromName(QStringLiteral("Base"), QStringLiteral("epub"));
  const TVlxTemplateInfo child = catalogue.GetTemplateFromName(QStringLiteral("Child"), QStringLiteral("epub"));
  ASSERT_FALSE(child.folder.isEmpty());
  // The child's colour replaces the parent's in place; the merged list is sorted by name again.
  QStringList expected = IdsOf(base.variables);
  expected.prepend(QStringLiteral("extra"));  // its name "Another" sorts first
  EXPECT_EQ(IdsOf(child.variables), expected);
  for (const TVlxTemplateVariableInfo& variable : child.variables) {
    if (variable.id == QLatin1String("color")) {
      EXPECT_EQ(variable.default_, QStringLiteral("00FF00"));
    }
  }
  // One more than the base: only "extra" is new. "color" and the built-in variables, which both
  // templates have, are matched by id and not listed twice.
  EXPECT_EQ(child.variables.size(), base.variables.size() + 1);

  // A parent found only with another letter case, or not at all, gives nothing.
  EXPECT_EQ(IdsOf(catalogue.GetTemplateFromName(QStringLiteral("Wrong case"), QStringLiteral("epub")).variables)
                .count(QStringLiteral("logo")),
            0);
  EXPECT_EQ(IdsOf(catalogue.GetTemplateFromName(QStringLiteral("Orphan"), QStringLiteral("epub")).variables)
                .count(QStringLiteral("logo")),
            0);
}

TEST_F(TemplatesTest, InheritedVariablesCountOnlyWhatTheParentHasAtThatMoment) {
  // "a-grand" inherits nothing; "b-child" inherits "c-parent", which stands later and inherits "a-grand".
  MakeTemplate(FSystemRoot, QStringLiteral("qthelp"), QStringLiteral("a-grand"),
               "[config]\r\nname=Grand\r\n[var_g]\r\nname=G\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("qthelp"), QStringLiteral("b-child"),
               "[config]\r\nname=Child\r\ninherits=Parent\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("qthelp"), QStringLiteral("c-parent"),
               "[config]\r\nname=Parent\r\ninherits=Grand\r\n[var_p]\r\nname=P\r\n");
  // Templates are merged in folder order. When b-child takes over the variables of c-parent, that
  // one has only its own "p"; it receives "g" from a-grand afterwards, too late for b-child. With
  // a folder name sorted before b-child the parent would hand on both.
  const TVlxTemplates catalogue(Folders());
  const QStringList child =
      IdsOf(catalogue.GetTemplateFromName(QStringLiteral("Child"), QStringLiteral("qthelp")).variables);
  const QStringList parent =
      IdsOf(catalogue.GetTemplateFromName(QStringLiteral("Parent"), QStringLiteral("qthelp")).variables);
  EXPECT_TRUE(child.contains(QStringLiteral("p")));
  EXPECT_FALSE(child.contains(QStringLiteral("g")));
  EXPECT_TRUE(parent.contains(QStringLiteral("g")));
}

TEST_F(TemplatesTest, CategoryTreeGroupsAndSorts) {
  // "Beta" has no category and so stands on the top level itself, beside the node made for "Web".
  // The fourth template is of another kind but shares the category, so one node can hold several
  // kinds.
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("t1"), "[config]\r\nname=zebra\r\ncategory=Web\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("t2"), "[config]\r\nname=Beta\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("t3"), "[config]\r\nname=Apple\r\ncategory=Web\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("word"), QStringLiteral("t4"),
               "[config]\r\nname=Letter\r\ncategory=Web\r\nextension=docx\r\ninherits=x\r\n");
  const TVlxTemplates catalogue(Folders());
  const QList<TVlxTemplateHierarchy>& tree = catalogue.GetTemplateCategoryHierarchy();
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0].name, QStringLiteral("Beta"));
  // A filled folder marks a template and an empty one a category node, as the check on "Web" shows
  // below.
  EXPECT_FALSE(tree[0].folder.isEmpty());
  EXPECT_EQ(tree[1].name, QStringLiteral("Web"));
  EXPECT_EQ(tree[1].kind, QStringLiteral("html")) << "the kind of the first template met";
  EXPECT_TRUE(tree[1].folder.isEmpty());
  ASSERT_EQ(tree[1].subtemplates.size(), 3);
  EXPECT_EQ(tree[1].subtemplates[0].name, QStringLiteral("Apple"));
  EXPECT_EQ(tree[1].subtemplates[1].name, QStringLiteral("Letter"));
  EXPECT_EQ(tree[1].subtemplates[1].extension, QStringLiteral("docx"));
  // The tree carries the key as written, although no template named "x" exists.
  EXPECT_EQ(tree[1].subtemplates[1].inherits, QStringLiteral("x"));
  EXPECT_EQ(tree[1].subtemplates[2].name, QStringLiteral("zebra"));
}

TEST_F(TemplatesTest, RescanFollowsTheSettingsAndMissingRootsGiveNothing) {
  MakeTemplate(FUserRoot, QStringLiteral("html"), QStringLiteral("mine"), "[config]\r\n");
  const QString otherRoot = FTemp.path() + QStringLiteral("/other");  // no trailing delimiter
  MakeTemplate(otherRoot + u'/', QStringLiteral("chm"), QStringLiteral("theirs"), "[config]\r\n");
  // Captured by reference below, so assigning to it acts like a change of the setting while the
  // catalogue lives.
  QString userRoot = FUserRoot;
  // The built-in root does not exist on disk. That is no error: the scan gives only what the user
  // root holds.
  TVlxTemplates catalogue(
      {[this] { return FTemp.path() + QStringLiteral("/missing/"); }, [&userRoot] { return userRoot; }});
  EXPECT_EQ(NamesOf(catalogue.GetTemplateList()), QStringList({QStringLiteral("html/mine")}));
  userRoot = otherRoot;
  // Replaces the whole list, so the template of the former root is gone. The new root has no slash
  // at its end and is still read correctly.
  catalogue.UpdateTemplateList();
  EXPECT_EQ(NamesOf(catalogue.GetTemplateList()), QStringList({QStringLiteral("chm/theirs")}));
  // An empty root gives no templates; it must not be taken for the current folder.
  userRoot.clear();
  catalogue.UpdateTemplateList();
  EXPECT_TRUE(catalogue.GetTemplateList().isEmpty());
  EXPECT_TRUE(catalogue.GetTemplateCategoryHierarchy().isEmpty());
  // With no callbacks set the catalogue can still be asked and answers with an empty list.
  const TVlxTemplates unset({});
  EXPECT_TRUE(unset.GetTemplateList().isEmpty());
}

// The folders are read when the catalogue is first asked, not when it is made: what is there by
// then is listed, and an unreadable template.info raises from that first question.
TEST_F(TemplatesTest, TheFirstQuestionScansAndAnUnreadableTemplateInfoRaises) {
  // Made while both roots are empty; the template written next is found all the same.
  const TVlxTemplates later(Folders());
  MakeTemplate(FUserRoot, QStringLiteral("html"), QStringLiteral("mine"), "[config]\r\n");
  EXPECT_EQ(later.GetTemplateFromName(QStringLiteral("mine"), QStringLiteral("html")).kind, QStringLiteral("html"));

  const QString folder = MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("broken"));
  // The entry exists under the right name but is a folder, so opening it fails. A missing
  // template.info, by contrast, is accepted.
  QDir().mkpath(folder + QStringLiteral("/template.info"));  // a folder cannot be read as a file
  const TVlxTemplates catalogue(Folders());
  EXPECT_THROW(catalogue.GetTemplateList(), vlx::rtl::EInOutError);
  // A new catalogue, to show that an explicit scan raises as the first question does.
  TVlxTemplates rescanned(Folders());
  EXPECT_THROW(rescanned.UpdateTemplateList(), vlx::rtl::EInOutError);
}

TEST_F(TemplatesTest, TemplateInfoInWindows1252IsReadWithoutLoss) {
  // The single byte E9 followed by a line end is not valid UTF-8, so the file has to be read as
  // Windows-1252, where it is the accented e. The second file starts with the UTF-8 mark and
  // spells the same letter as C3 A9; both must give the same character.
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("legacy"), "[config]\r\nname=Caf\xE9\r\n");
  MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("utf8"),
               "\xEF\xBB\xBF[config]\r\nname=Caf\xC3\xA9 2\r\n");
  const TVlxTemplates catalogue(Folders());
  EXPECT_EQ(NamesOf(catalogue.GetTemplateList()),
            QStringList({QStringLiteral("html/Caf") + QChar(0xE9), QStringLiteral("html/Caf") + QChar(0xE9) + " 2"}));
}

TEST_F(TemplatesTest, PathLookUps) {
  const QString folder =
      MakeTemplate(FSystemRoot, QStringLiteral("mobi"), QStringLiteral("kindle"), "[config]\r\nname=K\r\n");
  TVlxTemplates catalogue(Folders());
  const TVlxTemplatesEx ex(&catalogue);
  // Catalogue folders are stored cleaned, and the look-up compares exactly, so the test cleans its
  // path the same way. A single slash at the end is accepted.
  const QString path = QDir::cleanPath(folder);
  EXPECT_EQ(ex.GetTemplateInfoFromPath(path).name, QStringLiteral("K"));
  EXPECT_EQ(ex.GetTemplateInfoFromPath(path + u'/').name, QStringLiteral("K"));
  EXPECT_EQ(ex.GetTemplateKindFromPath(path + u'/'), QStringLiteral("mobi"));
  EXPECT_TRUE(ex.GetTemplateInfoFromPath(path.toUpper()).folder.isEmpty()) << "exact comparison";
  EXPECT_TRUE(ex.GetTemplateKindFromPath(QString()).isEmpty());

  // Without a catalogue of its own it reads the program's one.
  const TVlxTemplatesEx global(vlx::generation::GenerationPartOf(vlx::data::RunDataSession()));
  EXPECT_TRUE(global.GetTemplateInfoFromPath(path).folder.isEmpty());
  vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = &catalogue;
  EXPECT_EQ(global.GetTemplateInfoFromPath(path).name, QStringLiteral("K"));
  // The catalogue is local to this test, so the session must let go of it before it is destroyed.
  vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;

  struct TCase {
    QString path;
    QString name;
  };
  // One slash at the end is dropped and the part after the last remaining slash is returned.
  // "/a/b//" loses one slash and ends in another, so its name is empty.
  const TCase names[] = {
      {QStringLiteral("/a/b/default/"), QStringLiteral("default")},
      {QStringLiteral("/a/b/default"), QStringLiteral("default")},
      {QStringLiteral("/a/b//"), QString()},
      {QStringLiteral("plain"), QStringLiteral("plain")},
      {QString(), QString()},
  };
  for (const TCase& c : names)
    EXPECT_EQ(TVlxTemplatesEx::GetTemplateRawNameFromPath(c.path), c.name) << c.path.toStdString();

  EXPECT_EQ(GetTemplateGroupFromKind(QStringLiteral("code")), TVlxTemplateGroup::tgCode);
  EXPECT_EQ(GetTemplateGroupFromKind(QStringLiteral("word")), TVlxTemplateGroup::tgReport);
  EXPECT_EQ(GetTemplateGroupFromKind(QStringLiteral("pdf")), TVlxTemplateGroup::tgReport);
  // Kinds are compared with their letter case here, so "PDF" is not recognised and falls to the
  // HTML group, as the kinds without a group of their own do.
  EXPECT_EQ(GetTemplateGroupFromKind(QStringLiteral("PDF")), TVlxTemplateGroup::tgHtml);
  EXPECT_EQ(GetTemplateGroupFromKind(QStringLiteral("chm")), TVlxTemplateGroup::tgHtml);
}

TEST_F(TemplatesTest, CopyAndMergeGivesTheUnionWithTheChildWinning) {
  // The parent alone has an extension and a name for var_a, while both set its kind. Reading the
  // merged file can thus tell a kept key from a replaced one.
  const QString parent = MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("parent"),
                                      "[config]\r\nname=Parent\r\nextension=htm\r\n[var_a]\r\nname=A\r\nkind=int\r\n");
  WriteFile(parent + QStringLiteral("/index.pas.html"), "parent index");
  WriteFile(parent + QStringLiteral("/assets/css/site.css"), "parent css");
  WriteFile(parent + QStringLiteral("/assets/.svn/entries"), "skipped");
  const QString child = MakeTemplate(FSystemRoot, QStringLiteral("html"), QStringLiteral("child"),
                                     "[config]\r\nname=Child\r\ninherits=Parent\r\n[var_a]\r\nkind=string\r\n");
  WriteFile(child + QStringLiteral("/index.pas.html"), "child index");
  WriteFile(child + QStringLiteral("/toc.pas.html"), "child toc");

  TVlxTemplates catalogue(Folders());
  const TVlxTemplatesEx ex(&catalogue);
  // Neither level of this path exists yet; the copy has to make both.
  const QString target = FTemp.path() + QStringLiteral("/merged/run");
  // The order matters: the parent is copied first and the child over it, so that the child wins
  // where both have a file or a key. The other way round the parent's index page would remain.
  ASSERT_TRUE(ex.CopyAndMergeTemplateToFolder(
      catalogue.GetTemplateFromName(QStringLiteral("Parent"), QStringLiteral("html")), target));
  ASSERT_TRUE(ex.CopyAndMergeTemplateToFolder(
      catalogue.GetTemplateFromName(QStringLiteral("Child"), QStringLiteral("html")), target));

  // The marker keeps a missing file apart from an empty one in the comparisons.
  const auto read = [](const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  };
  EXPECT_EQ(read(target + QStringLiteral("/index.pas.html")), QByteArray("child index"));
  EXPECT_EQ(read(target + QStringLiteral("/toc.pas.html")), QByteArray("child toc"));
  EXPECT_EQ(read(target + QStringLiteral("/assets/css/site.css")), QByteArray("parent css"));
  // Folders named .svn are left out at depth too, here inside assets.
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/assets/.svn")));

  // Template.info is merged key by key instead of being overwritten like the pages. "extension"
  // comes from the parent, "inherits" from the child, and for "name" the child's value replaces
  // the parent's; var_a ends with the parent's name "A" and the child's kind "string".
  const vlx::ini::TMemIniFile merged(target + QStringLiteral("/template.info"));
  EXPECT_EQ(merged.ReadString(QStringLiteral("config"), QStringLiteral("name"), QString()), QStringLiteral("Child"));
  EXPECT_EQ(merged.ReadString(QStringLiteral("config"), QStringLiteral("extension"), QString()), QStringLiteral("htm"));
  EXPECT_EQ(merged.ReadString(QStringLiteral("config"), QStringLiteral("inherits"), QString()),
            QStringLiteral("Parent"));
  EXPECT_EQ(merged.ReadString(QStringLiteral("var_a"), QStringLiteral("name"), QString()), QStringLiteral("A"));
  EXPECT_EQ(merged.ReadString(QStringLiteral("var_a"), QStringLiteral("kind"), QString()), QStringLiteral("string"));
}

TEST_F(TemplatesTest, CopyAndMergeFailureIsAnErrorLineOfTheGeneratorHandedIn) {
  // Declared before the generator, so it is destroyed after it.
  const TTestProjectObjects project;
  TVlxGeneratorBase generator(TestGenerationContext());
  QStringList lines;
  // Collects the generator's log lines. The list is captured by reference and is declared after
  // the generator, so no line may be logged once the test body has ended.
  generator.OnLog = [&lines](TVlxGeneratorBase&, const QString& aText, TVlxGeneratorLogType) { lines.append(aText); };
  SetActiveGenerator(vlx::data::RunDataSession(), &generator);
  // Copying works from the record handed in, so no catalogue is needed.
  const TVlxTemplatesEx ex(nullptr);
  const QString target = FTemp.path() + QStringLiteral("/target");
  // An empty record must not copy whatever the current folder holds.
  EXPECT_FALSE(ex.CopyAndMergeTemplateToFolder(TVlxTemplateInfo(), target, &generator));
  // This record names a folder that does not exist, so its failure differs from that of the empty
  // record above.
  TVlxTemplateInfo gone;
  gone.folder = FTemp.path() + QStringLiteral("/gone");
  EXPECT_FALSE(ex.CopyAndMergeTemplateToFolder(gone, target, &generator));
  // Without one the failure is the result alone.
  EXPECT_FALSE(ex.CopyAndMergeTemplateToFolder(gone, target));
  // Three failures but two lines: the third call named no generator, and although one is active in
  // the session, nothing was logged there.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("An exception occurred: [ EInOutError: "))) << lines[0].toStdString();
  EXPECT_EQ(generator.GeneratorInfo().LogErrorCount(), 2);
  // Either outcome is accepted, a target that was not made or one left empty; what counts is that
  // no file was copied.
  EXPECT_TRUE(QDir(target).isEmpty() || !QFileInfo::exists(target));
}

TEST_F(TemplatesTest, TemplateInfoWriterKeepsOtherSectionsAndReadsBack) {
  vlx::ini::TMemIniFile ini;
  // The text holds one thing of each sort: a key to be replaced, a [config] key the record does
  // not know, a variable missing from the new list, and a foreign section.
  ini.SetText(
      QStringLiteral("[config]\r\nname=Old\r\nlinkformattopic=%helpid%.htm\r\n[var_gone]\r\nname=Gone\r\n"
                     "[report]\r\npaper=A4\r\n"));
  TVlxTemplateInfo info;
  info.name = QStringLiteral("New");
  info.category = QStringLiteral("Cat");
  info.extension = QStringLiteral("html");
  TVlxTemplateVariableInfo variable;
  variable.id = QStringLiteral("Width");
  variable.name = QStringLiteral("Width");
  variable.name_fr = QStringLiteral("Largeur");
  variable.kind = QStringLiteral("int");
  variable.default_ = QStringLiteral("800");
  variable.values = QString();
  variable.extra = QStringLiteral("x=1");
  variable.description = QStringLiteral("Page width");
  info.variables = {variable};
  WriteTemplateInfo(ini, info);

  // Variable sections are replaced as a set, so a variable taken off the list also disappears from
  // the file.
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("var_gone")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("report"), QStringLiteral("paper"), QString()), QStringLiteral("A4"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("config"), QStringLiteral("linkformattopic"), QString()),
            QStringLiteral("%helpid%.htm"));
  // An empty translation is not written. Otherwise reading back would find an empty value instead
  // of falling back to the name.
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("var_Width"), QStringLiteral("name.de")));

  TVlxTemplateInfo back;
  ReadTemplateInfo(ini, back);
  EXPECT_EQ(back.name, QStringLiteral("New"));
  EXPECT_EQ(back.category, QStringLiteral("Cat"));
  EXPECT_EQ(back.extension, QStringLiteral("html"));
  // Exactly one: reading a template.info gives the declared variables only, and the built-in ones
  // of a kind are added elsewhere.
  ASSERT_EQ(back.variables.size(), 1);
  // The record read back is not quite the one written: German and Spanish take the plain name
  // "Width", French keeps "Largeur", and all three descriptions repeat the plain one.
  TVlxTemplateVariableInfo expected = variable;
  expected.name_de = expected.name_es = QStringLiteral("Width");
  expected.description_de = expected.description_fr = expected.description_es = QStringLiteral("Page width");
  EXPECT_EQ(back.variables[0], expected);
}

TEST(BuiltInVariablesTest, EachKindAddsItsGeneratorsList) {
  struct TCase {
    QString kind;
    QStringList ids;
  };
  // The lists grow from one another as the kinds do: html starts with the script list, and epub
  // with the html list. The report kinds start from a list of their own, without
  // CleanOutputDirectory.
  const QStringList script = {QStringLiteral("CleanOutputDirectory")};
  const QStringList html = script + QStringList{QStringLiteral("NumberingAsText"), QStringLiteral("NormalStyleExport"),
                                                QStringLiteral("FontSizeAsPercent")};
  const QStringList epub = html + QStringList{QStringLiteral("KeepTemporaryFiles"), QStringLiteral("BookId"),
                                              QStringLiteral("CoverPicture")};
  const QStringList report = {QStringLiteral("TocTitle"), QStringLiteral("HideCoverPage"), QStringLiteral("HideToc"),
                              QStringLiteral("TocMaxLevels")};
  const TCase cases[] = {
      {QStringLiteral("code"), script},
      {QStringLiteral("html"), html},
      {QStringLiteral("chm"),
       html + QStringList{QStringLiteral("KeepTemporaryFiles"), QStringLiteral("SaveImgSizeAsInches")}},
      {QStringLiteral("epub"), epub},
      {QStringLiteral("mobi"), epub + QStringList{QStringLiteral("MobiCompressionLvl")}},
      {QStringLiteral("word"), report + QStringList{QStringLiteral("GenerateRTFFormat")}},
      {QStringLiteral("pdf"), report + QStringList{QStringLiteral("DoNotGenerateBkm")}},
      {QStringLiteral("HTML"), {}},
      {QStringLiteral("other"), {}},
  };
  // The order counts as well as the content. "HTML" in capitals is an unknown kind here and adds
  // nothing, just like "other".
  for (const TCase& c : cases) {
    TVlxTemplateVariableInfoArray list;
    AddCustomVariablesForKind(c.kind, list);
    EXPECT_EQ(IdsOf(list), c.ids) << c.kind.toStdString();
  }

  TVlxTemplateVariableInfoArray qthelp;
  AddCustomVariablesForKind(QStringLiteral("qthelp"), qthelp);
  // The four html variables come first and 13 more follow, 17 in all. AboutText at index 4 and
  // VirtualFolder at the end mark the bounds of the added part.
  ASSERT_EQ(qthelp.size(), html.size() + 13);
  EXPECT_EQ(qthelp[html.size()].id, QStringLiteral("AboutText"));
  EXPECT_EQ(qthelp.last().id, QStringLiteral("VirtualFolder"));
  EXPECT_EQ(qthelp.last().default_, QStringLiteral("doc"));
}

TEST(BuiltInVariablesTest, RowsCarryTheirTextsAndEPubChangesTwoDefaults) {
  // Returns the first match, or an empty record when the id is missing, so a comparison with a
  // filled text fails for an absent variable.
  const auto find = [](const TVlxTemplateVariableInfoArray& aList, const char* anId) {
    for (const TVlxTemplateVariableInfo& variable : aList)
      if (variable.id == QLatin1String(anId)) return variable;
    return TVlxTemplateVariableInfo();
  };
  TVlxTemplateVariableInfoArray html, epub, mobi, pdf;
  AddScriptHtmlVariables(html);
  AddEPubVariables(epub);
  AddMobiVariables(mobi);
  AddPdfVariables(pdf);

  const TVlxTemplateVariableInfo clean = find(html, "CleanOutputDirectory");
  EXPECT_EQ(clean.name, QStringLiteral("Clean output directory"));
  EXPECT_EQ(clean.kind, QStringLiteral("enum"));
  EXPECT_EQ(clean.default_, QStringLiteral("Never"));
  EXPECT_EQ(clean.values, QStringLiteral("Never|Ask Before|Always"));
  EXPECT_TRUE(clean.description.startsWith(QStringLiteral("Optionally clean the output directory")));
  EXPECT_TRUE(clean.extra.isEmpty());

  // The same two ids have opposite defaults: 1 and 0 for html, 0 and 1 for epub. They are held as
  // text, like the other defaults.
  EXPECT_EQ(find(html, "NormalStyleExport").default_, QStringLiteral("1"));
  EXPECT_EQ(find(html, "FontSizeAsPercent").default_, QStringLiteral("0"));
  EXPECT_EQ(find(epub, "NormalStyleExport").default_, QStringLiteral("0"));
  EXPECT_EQ(find(epub, "FontSizeAsPercent").default_, QStringLiteral("1"));
  EXPECT_EQ(find(epub, "CoverPicture").kind, QStringLiteral("libpicture"));

  const TVlxTemplateVariableInfo compression = find(mobi, "MobiCompressionLvl");
  // The default has to be spelled exactly like one of the choices in values, which are separated
  // by "|"; here it is the second of three.
  EXPECT_EQ(compression.default_, QStringLiteral("Standard compression"));
  EXPECT_EQ(compression.values, QStringLiteral("No compression|Standard compression|Kindle huffdic compression"));
  EXPECT_EQ(compression.extra, QStringLiteral("notsorted"));

  EXPECT_EQ(find(pdf, "TocTitle").default_, QStringLiteral("Table of contents"));
  EXPECT_EQ(find(pdf, "TocMaxLevels").kind, QStringLiteral("int"));
  // A number is kept as text too; the kind "int" only says how to read it.
  EXPECT_EQ(find(pdf, "TocMaxLevels").default_, QStringLiteral("9"));
  EXPECT_EQ(find(pdf, "DoNotGenerateBkm").name, QStringLiteral("Do not generate bookmarks"));
}

}  // namespace
}  // namespace vlx::generation
