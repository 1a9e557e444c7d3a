// The compile pipeline over an empty project of in-memory tables: what a run gives back to the
// project, the family table, the checks and their texts, template
// inheritance, assets, the output file pool and its encodings, the clean-up, the script generator
// over a recording engine, and the CSS font sizes.
#include "generation/generator_base.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/fixed_ids.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_topics.h"
#include "generation/generation_session.h"
#include "generation/generator_html.h"
#include "generation/generator_info.h"
#include "generation/generator_script.h"
#include "generation/project_link.h"
#include "generation/templates.h"
#include "platform/rtl/exception.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// One message a generator logged, kept in the order it arrived.
struct TLine {
  QString Text;
  TVlxGeneratorLogType Type;
};

// A file that can't be opened reads as empty, the same as an empty file, so checks for absence use
// QFileInfo::exists instead.
QByteArray ReadAll(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, and
// the calling test goes on.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << aPath.toStdString();
  file.write(aBytes);
}

// A generator whose output is what a test hands it; it records the calls of the family.
class TTestGenerator : public TVlxGeneratorBase {
 public:
  // Takes its context from the run's session, so the test must hold a project object before it
  // makes a generator.
  TTestGenerator() : TVlxGeneratorBase(TestGenerationContext()) {}
  QString Kind() const override { return QStringLiteral("html"); }
  // Stands in for the whole compile step. Left unset, the step succeeds and writes nothing; an
  // exception it throws passes through DoCompile to the base's Compile.
  std::function<bool(TTestGenerator&)> OnCompile;
  // The steps in the order they were entered. Each override notes its name before it calls the
  // base or the handler, so a step that fails or throws is listed too.
  QStringList Calls;
  // Tells the base that the run's result is one file, which then has to be replaced as a whole.
  bool SingleFile = false;
  using TVlxGeneratorBase::CleanOutputDirectory;
  using TVlxGeneratorBase::CleanRefusalReason;
  using TVlxGeneratorBase::WriteWholeOutput;

 protected:
  bool IsSingleFileOutput() const override { return SingleFile; }
  bool DoBeforeCompile() override {
    Calls << QStringLiteral("before");
    return TVlxGeneratorBase::DoBeforeCompile();
  }
  bool DoCompile() override {
    Calls << QStringLiteral("compile");
    return OnCompile ? OnCompile(*this) : true;
  }
  bool DoAfterCompile() override {
    Calls << QStringLiteral("after");
    return TVlxGeneratorBase::DoAfterCompile();
  }
};

// Gives each test a project, a template root and an output path in a temporary folder, and
// collects what the generators log. A test writes its template folders first, then calls Scan,
// then compiles.
class GeneratorBaseTest : public ::testing::Test {
 protected:
  // Both paths end in a slash because the tests append names to them directly. The output folder
  // isn't made here, so a run also has to cope with one that doesn't exist yet.
  void SetUp() override {
    ASSERT_TRUE(FTemp.isValid());
    FRoot = FTemp.path() + QStringLiteral("/templates/");
    QDir().mkpath(FRoot);
    FOut = FTemp.path() + QStringLiteral("/out/");
  }
  // The session outlives the test, while the catalogue is a member of the fixture. The session's
  // raw pointer must be cleared here, before the members are destroyed, and the project link reset
  // so that a charset set by one test doesn't reach the next.
  void TearDown() override {
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;
    SetGenerationProjectLink({});
    EXPECT_EQ(ActiveGenerator(vlx::data::RunDataSession()), nullptr);
  }
  // A template folder of kind html with a template.info.
  QString MakeTemplate(const QString& aFolder, const QByteArray& anInfo) {
    // The folder comes back without a trailing slash, while a generator reports its template path
    // with one.
    const QString folder = FRoot + QStringLiteral("html/") + aFolder;
    WriteFile(folder + QStringLiteral("/template.info"), anInfo);
    return folder;
  }
  void Scan() {
    // The fixture owns the catalogue and the session part only points at it. The root is given as
    // a function, which reads FRoot when it is called.
    FCatalogue = std::make_unique<TVlxTemplates>(TVlxTemplateFolders{[this] { return FRoot; }, nullptr});
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = FCatalogue.get();
  }
  template <class G>
  void Listen(G& aGenerator) {
    // The handler holds a pointer to the fixture and appends to one shared list. A test that runs
    // several generators clears FLines between them, or messages of an earlier run could satisfy a
    // later check.
    aGenerator.OnLog = [this](TVlxGeneratorBase&, const QString& aText, TVlxGeneratorLogType aType) {
      FLines.push_back({aText, aType});
    };
  }
  // Both the text and the type must match exactly; part of a message doesn't count.
  bool Logged(const QString& aText, TVlxGeneratorLogType aType) const {
    for (const TLine& line : FLines)
      if (line.Text == aText && line.Type == aType) return true;
    return false;
  }
  // All messages as text, each after the number of its type, to be shown when an expectation
  // fails.
  QString Dump() const {
    QString text;
    for (const TLine& line : FLines) text += QString::number(int(line.Type)) + u' ' + line.Text + u'\n';
    return text;
  }

  // Declared first, so it is destroyed last: the project is still there while the other members
  // go.
  TTestProjectObjects FProject;
  QTemporaryDir FTemp;
  QString FRoot;
  QString FOut;
  std::unique_ptr<TVlxTemplates> FCatalogue;
  std::vector<TLine> FLines;
};

// Looks up the generator class for each build kind, then makes generators from the classes to
// check the kind they report and whether they are HTML script generators.
TEST(GeneratorFamily, BuildKindsNameTheirClassesIgnoringCase) {
  // This test has no fixture, so it needs its own project for the contexts made below.
  const TTestProjectObjects project;
  struct TCase {
    const char* kind;
    const char* found;  // nullptr: no class
    bool generated;
  };
  // Case doesn't matter, but the whole name does: "HTML" finds the html class, while "htm" and the
  // empty string find none.
  const TCase cases[] = {
      {"html", "html", true}, {"HTML", "html", true},     {"Html", "html", true}, {"code", "code", true},
      {"chm", "chm", true},   {"word", "word", true},     {"pdf", "pdf", true},   {"epub", "epub", true},
      {"mobi", "mobi", true}, {"qthelp", "qthelp", true}, {"", nullptr, false},   {"htm", nullptr, false},
  };
  for (const TCase& c : cases) {
    const TVlxGeneratorClass* cls = GetGeneratorClassFromBuildKind(QString::fromLatin1(c.kind));
    if (!c.found) {
      EXPECT_EQ(cls, nullptr) << c.kind;
      continue;
    }
    ASSERT_NE(cls, nullptr) << c.kind;
    EXPECT_EQ(cls->Kind, QString::fromLatin1(c.found));
    // Create can be empty, so it is tested as a bool before anything below calls it.
    EXPECT_EQ(bool(cls->Create), c.generated) << c.kind;
    EXPECT_NE(cls->AddCustomVariables, nullptr);
  }
  const std::unique_ptr<TVlxGeneratorBase> html = GetGeneratorClassFromBuildKind(QStringLiteral("html"))->Create(TestGenerationContext());
  EXPECT_EQ(html->Kind(), QStringLiteral("html"));
  EXPECT_TRUE(html->IsHtmlScriptGenerator());
  EXPECT_FALSE(GetGeneratorClassFromBuildKind(QStringLiteral("code"))->Create(TestGenerationContext())->IsHtmlScriptGenerator());
  // These kinds keep their own name and still count as HTML script generators, unlike code above.
  for (const char* kind : {"chm", "epub", "mobi", "qthelp"}) {
    const std::unique_ptr<TVlxGeneratorBase> made = GetGeneratorClassFromBuildKind(QString::fromLatin1(kind))->Create(TestGenerationContext());
    EXPECT_EQ(made->Kind(), QString::fromLatin1(kind));
    EXPECT_TRUE(made->IsHtmlScriptGenerator()) << kind;
  }
}

// Bad file names and templates have to be refused before the run begins: Compile returns false,
// logs one error, calls none of the steps and leaves no active generator behind.
TEST_F(GeneratorBaseTest, FailuresBeforeTheRunNeitherPrepareNorEndIt) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  // No template is named Gone, so the parent lookup fails.
  const QString orphan = MakeTemplate(QStringLiteral("orphan"), "[config]\nname=Orphan\ninherits=Gone\n");
  // The templates a and b name each other as parent, a loop that the merge has to detect instead
  // of following it forever.
  MakeTemplate(QStringLiteral("a"), "[config]\nname=A\ninherits=B\n");
  const QString cyclic = MakeTemplate(QStringLiteral("b"), "[config]\nname=B\ninherits=A\n");
  Scan();
  struct TCase {
    QString file;
    QString templatePath;
    QString error;
  };
  // A path that ends in the output folder's slash has no file name, and one with only spaces after
  // the slash is treated the same way.
  const TCase cases[] = {
      {FOut, plain, QStringLiteral("Specified output file name is invalid.")},
      {FOut + QStringLiteral("  "), plain, QStringLiteral("Specified output file name is invalid.")},
      {FOut + QStringLiteral("index.html"), FTemp.path() + QStringLiteral("/nowhere"),
       QStringLiteral("The template folder can't be found on this system. Make sure the specified template is "
                      "available.")},
      {FOut + QStringLiteral("index.html"), orphan,
       QStringLiteral("The parent html template \"Gone\" is missing on this system")},
      {FOut + QStringLiteral("index.html"), cyclic,
       QStringLiteral("Unable to merge the base template with the parent template")},
  };
  for (const TCase& c : cases) {
    FLines.clear();
    TTestGenerator generator;
    Listen(generator);
    EXPECT_FALSE(generator.Compile(c.file, c.templatePath));
    EXPECT_FALSE(generator.LastResult());
    EXPECT_TRUE(Logged(c.error, TVlxGeneratorLogType::ltError)) << Dump().toStdString();
    // An empty list shows that not even the preparing step was entered. It also means that the
    // ending step isn't called for a run that never started.
    EXPECT_TRUE(generator.Calls.isEmpty()) << generator.Calls.join(u',').toStdString();
    EXPECT_EQ(generator.GeneratorInfo().LogErrorCount(), 1);
    EXPECT_EQ(ActiveGenerator(vlx::data::RunDataSession()), nullptr);
  }
}

// Builds the chain grand, parent, child. Parents are merged before children, so for a file that
// several of them have, the youngest template wins.
TEST_F(GeneratorBaseTest, InheritanceMergesTheWholeChainOldestFirst) {
  const QString grand =
      MakeTemplate(QStringLiteral("grand"), "[config]\nname=Grand\nextension=htm\n[var_x]\nkind=int\n");
  WriteFile(grand + QStringLiteral("/g.pas.txt"), "grand");
  WriteFile(grand + QStringLiteral("/shared.txt"), "grand");
  const QString parent = MakeTemplate(QStringLiteral("parent"), "[config]\nname=Parent\ninherits=Grand\n");
  WriteFile(parent + QStringLiteral("/shared.txt"), "parent");
  WriteFile(parent + QStringLiteral("/p.txt"), "parent");
  // The parent is written in lower case here, although the template calls itself Parent; the
  // lookup has to find it all the same.
  const QString child = MakeTemplate(QStringLiteral("child"), "[config]\nname=Child\ninherits=parent\n");
  WriteFile(child + QStringLiteral("/p.txt"), "child");
  Scan();
  TTestGenerator generator;
  Listen(generator);
  QString merged;
  // The merged folder is known only while the run is on, so its path is taken from inside the
  // compile step. Its files are read further down while the generator still exists.
  generator.OnCompile = [&merged](TTestGenerator& g) {
    merged = g.TemplatePath();
    return true;
  };
  ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("index.html"), child)) << Dump().toStdString();
  // The merge goes to a folder of its own, so the child's source folder isn't the one that
  // receives the inherited files.
  EXPECT_NE(merged, child + u'/');
  // One file for each depth: g.pas.txt exists only in grand, shared.txt is in grand and parent and
  // comes from parent, p.txt is in parent and child and comes from child.
  EXPECT_EQ(ReadAll(merged + QStringLiteral("g.pas.txt")), QByteArray("grand"));
  EXPECT_EQ(ReadAll(merged + QStringLiteral("shared.txt")), QByteArray("parent"));
  EXPECT_EQ(ReadAll(merged + QStringLiteral("p.txt")), QByteArray("child"));
  // The info files are merged by key and not replaced: the name is the child's, while the
  // extension and the var_x section come from grand, two levels up.
  const QByteArray info = ReadAll(merged + QStringLiteral("template.info"));
  EXPECT_TRUE(info.contains("name=Child")) << info.toStdString();
  EXPECT_TRUE(info.contains("extension=htm")) << info.toStdString();
  EXPECT_TRUE(info.contains("[var_x]")) << info.toStdString();
  // The information object keeps the entry that was asked for.
  EXPECT_EQ(generator.GeneratorInfo().TemplateInfo().name, QStringLiteral("Child"));
  EXPECT_EQ(generator.Calls,
            QStringList({QStringLiteral("before"), QStringLiteral("compile"), QStringLiteral("after")}));
}

// An exception in the compile step must not skip the ending: files are closed, the error is logged
// and the session forgets the generator.
TEST_F(GeneratorBaseTest, AFailingStepStillEndsTheRun) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  TTestGenerator generator;
  Listen(generator);
  // The body has no return statement, so the return type must be written out; otherwise it would
  // be deduced as void and not fit the handler's type. The session has to know the running
  // generator at this point.
  generator.OnCompile = [](TTestGenerator& g) -> bool {
    g.WriteToFile(g.OutputPath() + QStringLiteral("half.txt"), QStringLiteral("half"));
    EXPECT_EQ(ActiveGenerator(vlx::data::RunDataSession()), &g);
    EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), &g);
    throw rtl::EInOutError(QStringLiteral("disk full"));
  };
  EXPECT_FALSE(generator.Compile(FOut + QStringLiteral("index.html"), plain));
  // The ending step is entered although the compile step threw.
  EXPECT_EQ(generator.Calls,
            QStringList({QStringLiteral("before"), QStringLiteral("compile"), QStringLiteral("after")}));
  // The logged text carries the class name of the exception as well as its message.
  EXPECT_TRUE(
      Logged(QStringLiteral("An exception occurred: [ EInOutError: disk full ]"), TVlxGeneratorLogType::ltError))
      << Dump().toStdString();
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("half.txt")), QByteArray("half"));  // closed, so complete
  EXPECT_EQ(ActiveGenerator(vlx::data::RunDataSession()), nullptr);
  EXPECT_EQ(vlx::data::RunDataSession().RunningGenerator(), nullptr);
}

// A build may override variables, and a script may change the project. The test runs once with
// success and once with an exception, and the project must look the same after both.
TEST_F(GeneratorBaseTest, ARunGivesTheProjectBackItsItemsVariablesAndCurrentTopicAlsoWhenItFails) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  // The fixed root rows of topics and library items are put in by hand, since the in-memory
  // project starts empty.
  const QString root = QString::fromUtf16(vlx::data::RootTopicId);
  FProject.Add(QStringLiteral("topics"), {{"idtopics", root}, {"caption", QStringLiteral("Root")}});
  vlx::data::TVlxProjectScope& project = FProject.Scope();
  const QString first = project.Topics().CreateTopic(), second = project.Topics().CreateTopic();
  ASSERT_FALSE(first.isEmpty());
  FProject.Add(QStringLiteral("libraryitems"), {{"idlibraryitems", QString::fromUtf16(vlx::data::LibraryRootId)},
                                                {"caption", QStringLiteral("Library items")}});
  vlx::data::TVlxLibraryItems& items = project.LibraryItems();
  // Sorted, so that two lists compare equal whatever order the items come back in.
  const auto ids = [&items] {
    QStringList list;
    for (const vlx::data::TVlxLibraryItemsInfo& item : items.GetItemList({})) list << item.Id;
    list.sort();
    return list;
  };
  items.CreateItem();
  const QString product = items.CreateItem();
  ASSERT_FALSE(product.isEmpty());
  items.SetItemKind(product, vlx::data::likVariable);
  items.SetItemContentFromText(product, QStringLiteral("Old"));
  const QString build = QStringLiteral("B1");
  // The override is stored in the build's meta data under the prefix followed by the item's id, so
  // it applies only to a run with this build id.
  project.BuildsMeta().SetItemMetaStringValue(build, QStringLiteral("VarOverride_") + product, QStringLiteral("New"));
  const QStringList before = ids();

  // The second pass works on the project the first one left, so anything the first run failed to
  // restore would show again here.
  for (const bool fails : {false, true}) {
    ASSERT_TRUE(project.Topics().SetCurrentTopic(first));
    TTestGenerator generator;
    Listen(generator);
    generator.GeneratorInfo().SetCurrentBuildId(build);
    QString seen;
    // Reads the overridden value, then makes an extra item, changes the variable and moves the
    // current topic: three changes that the end of the run has to take back.
    generator.OnCompile = [&](TTestGenerator&) -> bool {
      seen = items.GetItemContentAsText(product);
      items.CreateItem();
      items.SetItemContentFromText(product, QStringLiteral("Changed"));
      project.Topics().SetCurrentTopic(second);
      if (fails) throw rtl::EInOutError(QStringLiteral("disk full"));
      return true;
    };
    EXPECT_EQ(generator.Compile(FOut + QStringLiteral("index.html"), plain), !fails) << Dump().toStdString();
    // The run sees New, the build's override. After it the item reads Old again, neither New nor
    // the Changed that the run wrote itself.
    EXPECT_EQ(seen, QStringLiteral("New")) << fails;
    EXPECT_EQ(items.GetItemContentAsText(product), QStringLiteral("Old")) << fails;
    EXPECT_EQ(ids(), before) << fails;
    EXPECT_EQ(project.Topics().GetCurrentTopic(), first) << fails;
  }
}

// The same impossible output path is compiled twice. By default the run moves to a temporary
// folder with a warning; with the fallback switched off it fails before the first step.
TEST_F(GeneratorBaseTest, AnOutputFolderThatCannotBeMadeIsTemporaryInTheWindowAndAFailureInACommand) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  // A plain file takes the place of a folder in the wanted path, so making the folder fails
  // whatever rights the user has.
  WriteFile(FTemp.path() + QStringLiteral("/file"), "in the way");
  const QString wanted = FTemp.path() + QStringLiteral("/file/out/index.html");
  TTestGenerator window;
  Listen(window);
  EXPECT_TRUE(window.Compile(wanted, plain)) << Dump().toStdString();
  EXPECT_TRUE(Logged(QStringLiteral("Can't create the specified output directory. Using a temporary output directory "
                                    "instead."),
                     TVlxGeneratorLogType::ltWarning));
  // The folder is replaced but the file name is kept, and FileName reports the new place.
  EXPECT_NE(window.FileName(), wanted);
  EXPECT_TRUE(window.FileName().endsWith(QStringLiteral("/index.html")));

  FLines.clear();
  TTestGenerator command;
  Listen(command);
  // Without the fallback the reason given by the system is part of the error text, and FileName
  // keeps the path that was asked for.
  command.SetTemporaryOutputFallback(false);
  EXPECT_FALSE(command.Compile(wanted, plain));
  EXPECT_TRUE(Logged(QStringLiteral("Can't create the specified output directory: \"") + FTemp.path() +
                         QStringLiteral("/file/out/\" (Not a directory)."),
                     TVlxGeneratorLogType::ltError))
      << Dump().toStdString();
  EXPECT_TRUE(command.Calls.isEmpty());
  EXPECT_EQ(command.FileName(), wanted);
}

// The manifest lists the files of the last finished run. While a run is on, it begins with a mark,
// then holds that older list, then after a second mark the files written so far.
TEST_F(GeneratorBaseTest, TheManifestIsMarkedIncompleteWhileARunWritesAndTheNextRunDeletesWhatAKilledOneWrote) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  // What a killed run left: the list of the run before it, then what it wrote itself.
  WriteFile(FOut + QStringLiteral(".vellarix-generated.lst"), "# incomplete\nold.html\n# written\nhalf.html\nsub/half.css\n");
  // Four files for the different cases: old.html belongs to the finished run, half.html and
  // sub/half.css to the killed one, and mine.txt is in no list.
  for (const char* name : {"old.html", "half.html", "sub/half.css", "mine.txt"})
    WriteFile(FOut + QString::fromLatin1(name), "x");
  TTestGenerator generator;
  Listen(generator);
  QByteArray during;
  generator.OnCompile = [&](TTestGenerator& g) {
    g.WriteToFile(g.OutputPath() + QStringLiteral("index.html"), QStringLiteral("new"));
    // The manifest is read from disk in the middle of the run, because a killed process leaves
    // exactly this state behind.
    during = ReadAll(FOut + QStringLiteral(".vellarix-generated.lst"));
    return true;
  };
  ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("index.html"), plain)) << Dump().toStdString();
  EXPECT_TRUE(Logged(QStringLiteral("The last generation in \"") + FOut +
                         QStringLiteral("\" did not finish: the files it wrote are deleted."),
                     TVlxGeneratorLogType::ltWarning))
      << Dump().toStdString();
  // The older list is carried over, so old.html is still first. The killed run's two entries are
  // gone and the new file stands after the second mark, so it was listed before the run ended.
  EXPECT_EQ(during, QByteArray("# incomplete\nold.html\n# written\nindex.html\n"));
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("half.html")));
  // The folder sub held only half.css, so it is removed together with that file.
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("sub")));
  // Only the killed run's files are deleted at the start. The older run's file stays on disk,
  // although the finished manifest below no longer lists it.
  EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("old.html")));
  EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("mine.txt")));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral(".vellarix-generated.lst")), QByteArray("index.html\n"));
}

// A whole output is written under a partial name and renamed when it is complete. Three runs
// follow: one that is made to look killed, one whose writing fails and one that replaces the book
// through WriteToFile.
TEST_F(GeneratorBaseTest, AWholeOutputStaysUntilItsReplacementIsInPlaceAlsoAfterAKilledRun) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  const QString manifest = FOut + QStringLiteral(".vellarix-generated.lst");
  // A run that renamed its book into place and was killed before it finished: its list as it stood.
  QByteArray killed;
  {
    TTestGenerator generator;
    generator.OnCompile = [&](TTestGenerator& g) {
      // The callback gets the partial path and writes there; true means the content is complete
      // and may take the final name.
      g.WriteWholeOutput(g.OutputPath() + QStringLiteral("book.pdf"), [](const QString& aPartial) {
        WriteFile(aPartial, "first");
        return true;
      });
      g.WriteToFile(g.OutputPath() + QStringLiteral("half.html"), QStringLiteral("x"));
      // Kept so that it can be put back later: the run itself goes on to finish and replaces the
      // manifest.
      killed = ReadAll(manifest);
      return true;
    };
    ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("book.pdf"), plain));
  }
  // The partial name is listed before the rename and the whole line after it. A cleaner can
  // therefore delete a leftover partial file and still know that book.pdf is complete and has to
  // stay.
  EXPECT_EQ(killed, QByteArray("# incomplete\n# written\n.book.partial.pdf\n# whole book.pdf\nhalf.html\n"));
  // Turns the finished run into a killed one: the files are all in place, but the manifest says
  // that the run never ended.
  WriteFile(manifest, killed);
  // The next run deletes what the killed one left half-made, not the book; a run that fails keeps it.
  {
    TTestGenerator generator;
    QByteArray seen;
    generator.OnCompile = [&](TTestGenerator& g) {
      seen = ReadAll(g.OutputPath() + QStringLiteral("book.pdf"));
      // At this point the clean-up of the killed run has already happened: half.html is gone and
      // the book is still readable.
      EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("half.html")));
      // The callback leaves a short partial file and returns false, so WriteWholeOutput returns
      // false as well. The negation makes the run itself succeed, which shows that the book
      // survives without help from a failed run.
      return !g.WriteWholeOutput(g.OutputPath() + QStringLiteral("book.pdf"), [](const QString& aPartial) {
        WriteFile(aPartial, "hal");
        return false;
      });
    };
    ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("book.pdf"), plain));
    EXPECT_EQ(seen, QByteArray("first"));
    EXPECT_EQ(ReadAll(FOut + QStringLiteral("book.pdf")), QByteArray("first"));
  }
  // The output file of a script run, written whole: the earlier one is there while the run writes.
  {
    TTestGenerator generator;
    // With a single-file output, plain WriteToFile calls to the output name go to the partial
    // file, and the rename happens at the end of the run.
    generator.SingleFile = true;
    QByteArray seen, during;
    generator.OnCompile = [&](TTestGenerator& g) {
      g.WriteToFile(g.OutputPath() + QStringLiteral("book.pdf"), QStringLiteral("second"));
      // Still the old content, although the new one has just been written.
      seen = ReadAll(FOut + QStringLiteral("book.pdf"));
      during = ReadAll(manifest);
      return true;
    };
    ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("book.pdf"), plain));
    EXPECT_EQ(seen, QByteArray("first"));
    // No whole line yet: the rename hasn't taken place while the run is still writing.
    EXPECT_EQ(during, QByteArray("# incomplete\n# written\n.book.partial.pdf\n"));
    EXPECT_EQ(ReadAll(FOut + QStringLiteral("book.pdf")), QByteArray("second"));
  }
  // Neither a partial file nor half.html may remain. The hidden filter is needed because the
  // manifest and partial names begin with a dot.
  EXPECT_EQ(QDir(FOut).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral(".vellarix-generated.lst"), QStringLiteral("book.pdf")}));
}

// Checks the pool of output files: one file for names that differ only in case, old content
// dropped at the first write and kept at later ones, and no write that leads out of the output
// folder, by a path or by a link.
TEST_F(GeneratorBaseTest, OutputFilesIgnoreCaseTruncateOnceAndStayInsideTheOutputFolder) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  // Must vanish at the first write, while the second write of the run is appended.
  WriteFile(FOut + QStringLiteral("page.html"), "old content");
  WriteFile(FTemp.path() + QStringLiteral("/elsewhere/keep.txt"), "keep");
  ASSERT_TRUE(QFile::link(FTemp.path() + QStringLiteral("/elsewhere"), FOut + QStringLiteral("link")));
  // A file that is a link out, in a folder already written to, and a link to a file inside.
  ASSERT_TRUE(QDir().mkpath(FOut + QStringLiteral("many")));
  ASSERT_TRUE(QFile::link(FTemp.path() + QStringLiteral("/elsewhere/keep.txt"), FOut + QStringLiteral("many/out.txt")));
  // The target doesn't exist yet, so this link leads nowhere until the run writes through it.
  ASSERT_TRUE(QFile::link(FOut + QStringLiteral("many/target.txt"), FOut + QStringLiteral("many/in.txt")));
  TTestGenerator generator;
  Listen(generator);
  // Three times the number of files the pool keeps open, so files have to be closed and opened
  // again between the rounds.
  constexpr int kFiles = 3 * kMaxOpenOutputFiles;
  generator.OnCompile = [](TTestGenerator& g) {
    const QString out = g.OutputPath();
    g.WriteToFile(out + QStringLiteral("page.html"), QStringLiteral("a"));
    // The same file as page.html for the pool, so the result is "ab" in page.html and not a second
    // file.
    g.WriteToFile(out + QStringLiteral("PAGE.html"), QStringLiteral("b"));
    // More files than the pool keeps open, written in turns: every write lands.
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < kFiles; ++i)
        g.WriteToFile(out + QStringLiteral("many/f%1.txt").arg(i), QString::number(round));
    // Four refused names, each tried three times: a path that climbs above the output folder, one
    // through a linked folder, an absolute one and a linked file.
    for (int i = 0; i < 3; ++i) {
      g.WriteToFile(out + QStringLiteral("a/../../escape.txt"), QStringLiteral("x"));
      g.WriteToFile(out + QStringLiteral("link/keep.txt"), QStringLiteral("x"));
      g.WriteToFile(QStringLiteral("/etc/vlx-never.txt"), QStringLiteral("x"));
      g.WriteToFile(out + QStringLiteral("many/out.txt"), QStringLiteral("x"));
    }
    g.WriteToFile(out + QStringLiteral("many/in.txt"), QStringLiteral("in"));
    return true;
  };
  // The compile step returned true, but the refused writes are errors, and they make the run fail.
  EXPECT_FALSE(generator.Compile(FOut + QStringLiteral("index.html"), plain));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("page.html")), QByteArray("ab"));
  // Each round added its digit, 0, 1 and 2. A file that was cut again on reopening would hold only
  // the last one.
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadAll(FOut + QStringLiteral("many/f%1.txt").arg(i)), QByteArray("012"));
  // A link inside leads to its target.
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("many/target.txt")), QByteArray("in"));
  EXPECT_FALSE(QFileInfo::exists(FTemp.path() + QStringLiteral("/escape.txt")));
  EXPECT_EQ(ReadAll(FTemp.path() + QStringLiteral("/elsewhere/keep.txt")), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/vlx-never.txt")));
  int reported = 0;
  for (const TLine& line : FLines)
    if (line.Text.startsWith(QStringLiteral("Couldn't write to file: \""))) ++reported;
  // Twelve refused writes but four messages: a name is reported once, however often it is tried.
  EXPECT_EQ(reported, 4) << Dump().toStdString();
  // The message shows the name as the script gave it, with the dots not resolved.
  EXPECT_TRUE(Logged(QStringLiteral("Couldn't write to file: \"") + FOut +
                         QStringLiteral("a/../../escape.txt\". Make sure you have the correct rights"),
                     TVlxGeneratorLogType::ltError));
  // Refused names are not among the run's files.
  for (const QString& file : generator.GeneratorInfo().GeneratedFiles())
    EXPECT_FALSE(file.contains(QStringLiteral("escape")));
}

// Encoding flags are looked up at each write, so changing them during a run affects what follows,
// also in a file that was already begun.
TEST_F(GeneratorBaseTest, ByteOrderMarksAndTheProjectCodePage) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  TVlxGenerationProjectLink link;
  link.ProjectCharset = [] { return 238; };  // Central European, code page 1250
  SetGenerationProjectLink(link);
  TTestGenerator generator;
  generator.OnCompile = [](TTestGenerator& g) {
    const QString out = g.OutputPath();
    // Two letters that take two bytes each in UTF-8, C4 85 and C5 A0, but one byte each in code
    // page 1250, B9 and 8A. The bytes on disk therefore tell which encoding was used.
    const QString text = QStringLiteral("\u0105\u0160");
    g.WriteToFile(out + QStringLiteral("plain.txt"), text);
    // From here a new file starts with the three bytes EF BB BF. The file plain.txt was begun
    // before this and gets none.
    g.GeneratorInfo().BOMOutput = true;
    g.WriteToFile(out + QStringLiteral("bom.txt"), text);
    g.GeneratorInfo().ForceOutputEncoding = true;
    g.WriteToFile(out + QStringLiteral("cp.txt"), text);
    g.WriteToFile(out + QStringLiteral("plain.txt"), text);  // later writes follow the flags
    return true;
  };
  ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("index.html"), plain));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("bom.txt")), QByteArray("\xEF\xBB\xBF\xC4\x85\xC5\xA0"));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("cp.txt")), QByteArray("\xB9\x8A"));  // code page 1250 has no mark
  // The first four bytes were written as UTF-8 and the last two in the code page, after the flag
  // was set: the file isn't converted as a whole.
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("plain.txt")), QByteArray("\xC4\x85\xC5\xA0\xB9\x8A"));
}

// Copies a template's assets folder into the output. A folder of version control data is left out
// without an error, while an asset that would land outside the output is refused with one.
TEST_F(GeneratorBaseTest, AssetsAreCopiedInsideTheOutputFolderOnly) {
  const QString withAssets = MakeTemplate(QStringLiteral("assets"), "[config]\nname=Assets\n");
  WriteFile(withAssets + QStringLiteral("/assets/css/site.css"), "css");
  WriteFile(withAssets + QStringLiteral("/assets/js/app.js"), "js");
  WriteFile(withAssets + QStringLiteral("/assets/.svn/entries"), "svn");
  Scan();
  // The output's js folder leads outside: that asset is refused, the others are copied.
  QDir().mkpath(FOut);
  QDir().mkpath(FTemp.path() + QStringLiteral("/outside"));
  ASSERT_TRUE(QFile::link(FTemp.path() + QStringLiteral("/outside"), FOut + QStringLiteral("js")));
  TTestGenerator generator;
  Listen(generator);
  EXPECT_FALSE(generator.Compile(FOut + QStringLiteral("index.html"), withAssets));
  // The asset list holds paths relative to the assets folder, while the generated files below are
  // full paths. The refused app.js is in neither.
  EXPECT_EQ(generator.GeneratorInfo().AssetsList(), QStringList{QStringLiteral("css/site.css")});
  EXPECT_EQ(generator.GeneratorInfo().GeneratedFiles().size(), 1);
  EXPECT_TRUE(generator.GeneratorInfo().GeneratedFiles().at(0).endsWith(QStringLiteral("/out/css/site.css")));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("css/site.css")), QByteArray("css"));
  EXPECT_FALSE(QFileInfo::exists(FTemp.path() + QStringLiteral("/outside/app.js")));
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral(".svn")));
  EXPECT_TRUE(Logged(QStringLiteral("Couldn't write to file: \"") + FOut +
                         QStringLiteral("js/app.js\". Make sure you have the correct rights"),
                     TVlxGeneratorLogType::ltError))
      << Dump().toStdString();
}

// The first run leaves a list of its files, and the second one cleans the folder by that list.
// Whatever else lies in the folder stays.
TEST_F(GeneratorBaseTest, CleaningDeletesOnlyWhatTheLastRunWrote) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  WriteFile(FOut + QStringLiteral("mine.txt"), "mine");
  TTestGenerator first;
  first.OnCompile = [](TTestGenerator& g) {
    g.WriteToFile(g.OutputPath() + QStringLiteral("sub/deep/page.html"), QStringLiteral("x"));
    g.WriteToFile(g.OutputPath() + QStringLiteral("index.html"), QStringLiteral("x"));
    return true;
  };
  ASSERT_TRUE(first.Compile(FOut + QStringLiteral("index.html"), plain));
  // Added after the first run and so in no list. It keeps the folder sub from being removed, while
  // sub/deep becomes empty and goes.
  WriteFile(FOut + QStringLiteral("sub/other.txt"), "other");
  TTestGenerator second;
  Listen(second);
  second.OnCompile = [](TTestGenerator& g) { return g.CleanOutputDirectory(); };
  ASSERT_TRUE(second.Compile(FOut + QStringLiteral("index.html"), plain)) << Dump().toStdString();
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("index.html")));
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("sub/deep")));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("sub/other.txt")), QByteArray("other"));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("mine.txt")), QByteArray("mine"));

  // Folders that must never be emptied, and what holds them.
  const QString home = QDir::homePath();
  // The file system root, the home folder, the template root, a folder inside it, and the
  // temporary folder, which is refused because it contains the template root.
  for (const QString& folder : {QStringLiteral("/"), home + QStringLiteral("/"), FRoot, FRoot + QStringLiteral("html/"),
                                FTemp.path() + QStringLiteral("/")})
    EXPECT_FALSE(second.CleanRefusalReason(folder).isEmpty()) << folder.toStdString();
  // An empty reason means that cleaning is allowed.
  EXPECT_TRUE(second.CleanRefusalReason(FOut).isEmpty());
}

// A script engine that records what it is asked and prints the script's text.
class TRecordingScripter : public IVlxGeneratorScripter {
 public:
  // Names in the order they were loaded. The last one is taken as the current script, so a script
  // must be loaded before it is compiled or its messages are read.
  QStringList Loaded;
  // Name of the script whose compilation is to fail. Empty, it matches no script and all of them
  // compile.
  QString FailCompileOf;
  std::function<void(const QString&)> Print;
  QString Current;
  void RegisterAll() override {}
  void SetVariableAddress_GeneratorInfo(TVlxGeneratorInfo* const*) override {}
  void SetUseHtmlFilter(bool) override {}
  // Must be called before RunScript, which calls the stored handler without checking that there is
  // one.
  void SetOnPrint(std::function<void(const QString&)> aHandler) override { Print = std::move(aHandler); }
  bool LoadFromFile(const QString& aPath, const QString& aName) override {
    Loaded << aName;
    Current = QString::fromUtf8(ReadAll(aPath));
    return true;
  }
  bool LoadFromString(const QString& aContent, const QString& aName) override {
    Loaded << aName;
    Current = aContent;
    return true;
  }
  bool CompileScript(bool) override { return Loaded.last() != FailCompileOf; }
  // Running a script prints its own text, so the output file shows which script was written to it.
  bool RunScript(bool) override {
    Print(Current);
    return true;
  }
  // One message of each kind, whatever the script. The second number comes first when logged: 3
  // and 2 here become "(2, 3)" in the text.
  TVlxGeneratorScriptMessageList GetMessagesCompile() const override {
    return {{3, 2, QStringLiteral("';' expected"), Loaded.last(), TVlxGeneratorScriptMessageKind::smError},
            {1, 1, QStringLiteral("unused"), Loaded.last(), TVlxGeneratorScriptMessageKind::smWarning},
            {0, 0, QStringLiteral("note"), Loaded.last(), TVlxGeneratorScriptMessageKind::smInfo}};
  }
  TVlxGeneratorScriptMessageList GetMessagesRuntime() const override { return {}; }
};

class TTestCodeGenerator : public TVlxGeneratorCode {
 public:
  using TVlxGeneratorCode::TVlxGeneratorCode;
};

// Only files directly in the template folder with ".pas." in their name are scripts. Each is
// loaded, compiled and run in turn, and its output is named after it.
TEST_F(GeneratorBaseTest, ScriptsRunInNameOrderAndTheFirstFailureEndsTheLoop) {
  const QString folder = FRoot + QStringLiteral("code/three");
  WriteFile(folder + QStringLiteral("/template.info"), "[config]\nname=Three\n");
  WriteFile(folder + QStringLiteral("/b.pas.txt"), "B");
  WriteFile(folder + QStringLiteral("/a.pas.h"), "A");
  WriteFile(folder + QStringLiteral("/C.pas.txt"), "C");
  WriteFile(folder + QStringLiteral("/x.pas.pas.txt"), "X");
  WriteFile(folder + QStringLiteral("/readme.pas"), "not a script");
  WriteFile(folder + QStringLiteral("/sub/d.pas.txt"), "not a script either");
  Scan();
  // Upper case sorts before lower case, so C comes ahead of a and b. The file readme.pas has
  // nothing after ".pas", and the folder sub isn't searched.
  EXPECT_EQ(TVlxGeneratorBaseScript::TemplateScriptFiles(folder),
            QStringList({QStringLiteral("C.pas.txt"), QStringLiteral("a.pas.h"), QStringLiteral("b.pas.txt"),
                         QStringLiteral("x.pas.pas.txt")}));

  // Shared by both generators below, so its records can still be read after a generator is gone.
  auto engine = std::make_shared<TRecordingScripter>();
  {
    TTestCodeGenerator generator(TestGenerationContext(), engine);
    Listen(generator);
    ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("out.h"), folder)) << Dump().toStdString();
  }
  // The output name is the script's name without ".pas": C.pas.txt gives C.txt and a.pas.h gives
  // a.h.
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("C.txt")), QByteArray("C"));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("a.h")), QByteArray("A"));
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("x.pas.txt")), QByteArray("X"));  // only the first ".pas" goes

  FLines.clear();
  engine->Loaded.clear();
  // The second script in order fails, so the first still runs and the two after it must never be
  // loaded.
  engine->FailCompileOf = QStringLiteral("a.pas.h");
  TTestCodeGenerator failing(TestGenerationContext(), engine);
  Listen(failing);
  EXPECT_FALSE(failing.Compile(FOut + QStringLiteral("out.h"), folder));
  EXPECT_EQ(engine->Loaded, QStringList({QStringLiteral("C.pas.txt"), QStringLiteral("a.pas.h")}));
  // The number covers all messages of the failed script, so the warning and the note are counted
  // as well. Only errors and warnings get a prefix in their own lines.
  EXPECT_TRUE(Logged(QStringLiteral("3 errors occurred while building the Templates"), TVlxGeneratorLogType::ltError));
  EXPECT_TRUE(Logged(QStringLiteral("[Error] a.pas.h(2, 3): ';' expected"), TVlxGeneratorLogType::ltError));
  EXPECT_TRUE(Logged(QStringLiteral("[Warning] a.pas.h(1, 1): unused"), TVlxGeneratorLogType::ltWarning));
  EXPECT_TRUE(Logged(QStringLiteral("a.pas.h(0, 0): note"), TVlxGeneratorLogType::ltText)) << Dump().toStdString();
}

// Deletes the files in the generated list, then the folders that held them if nothing is left
// inside.
TEST_F(GeneratorBaseTest, TemporaryFilesGoWithTheFoldersTheyLeaveEmpty) {
  const QString plain = MakeTemplate(QStringLiteral("plain"), "[config]\nname=Plain\n");
  Scan();
  WriteFile(FOut + QStringLiteral("Keep/stay.txt"), "stay");
  auto engine = std::make_shared<TRecordingScripter>();
  TTestCodeGenerator generator(TestGenerationContext(), engine);
  Listen(generator);
  ASSERT_TRUE(generator.Compile(FOut + QStringLiteral("out.h"), plain));
  // The list is replaced by hand after the run, and its files are written after that. The last
  // entry lies outside the output folder and must be left alone.
  generator.GeneratorInfo().GeneratedFiles() = {FOut + QStringLiteral("Mixed/Case/a.txt"),
                                                FOut + QStringLiteral("Keep/b.txt"), QStringLiteral("/etc/passwd")};
  WriteFile(FOut + QStringLiteral("Mixed/Case/a.txt"), "a");
  WriteFile(FOut + QStringLiteral("Keep/b.txt"), "b");
  generator.DeleteTemporaryFiles();
  // Only the folder that held a.txt itself is removed; its parent is left, though it is now empty
  // as well.
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("Mixed/Case")));
  EXPECT_TRUE(QFileInfo::exists(FOut + QStringLiteral("Mixed")));  // never listed: it stays
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("Keep/b.txt")));
  // The folder Keep held a listed file too, but stay.txt is still in it, so the folder remains.
  EXPECT_EQ(ReadAll(FOut + QStringLiteral("Keep/stay.txt")), QByteArray("stay"));
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/passwd")));
  // The folder is logged with the upper and lower case it has on disk.
  EXPECT_TRUE(Logged(QStringLiteral("Deleting directory ") + FOut + QStringLiteral("Mixed/Case/"),
                     TVlxGeneratorLogType::ltVolatile))
      << Dump().toStdString();
}

// Opens the CSS step to the test, so that a style sheet can be converted without a run.
class TCssGenerator : public TVlxGeneratorHtml {
 public:
  using TVlxGeneratorHtml::TVlxGeneratorHtml;
  // The step changes its argument in place. The text is taken by value, so the caller's copy stays
  // as it was and the changed one is returned.
  QString Process(QString aCss, int aDefault) {
    FDefaultFontSize = aDefault;
    DoProcessCss(aCss);
    return aCss;
  }
};

TEST_F(GeneratorBaseTest, FontSizesBecomePercentagesButMarginsStayInPoints) {
  TVlxTemplateInfo info;
  // Both variables are switched on through their default values, since no build sets them here.
  TVlxTemplateVariableInfo percent{QStringLiteral("FontSizeAsPercent"), QStringLiteral("p")};
  percent.kind = QStringLiteral("bool");
  percent.default_ = QStringLiteral("1");
  TVlxTemplateVariableInfo normal{QStringLiteral("NormalStyleExport"), QStringLiteral("n")};
  normal.kind = QStringLiteral("bool");
  normal.default_ = QStringLiteral("1");
  info.variables = {percent, normal};
  TCssGenerator generator(TestGenerationContext(), std::make_shared<TRecordingScripter>());
  generator.GeneratorInfo().SetTemplateInfo(info);
  // With a default size of 10, 12pt becomes 120% and 15pt becomes 150%, with or without a space
  // after the colon. The 12pt margin is left alone, and so is "13 pt", where a space parts number
  // and unit.
  const QString css = QStringLiteral(
      "body { font-size: 10pt; margin-left: 12pt; }\n.a { font-size: 12pt; }\n.b { font-size:15pt; }\n"
      ".c { font-size: 13 pt; }\n.d { font-size: 25pt }");
  EXPECT_EQ(generator.Process(css, 10),
            QStringLiteral("body { font-size: 10pt; margin-left: 12pt; }\n.a { font-size: 120%; }\n"
                           ".b { font-size:150%; }\n.c { font-size: 13 pt; }\n.d { font-size: 25pt }"));
  // Halves go to the even neighbour: 1/8 of 100 is 12.5.
  EXPECT_EQ(generator.Process(QStringLiteral("p { font-size: 9pt; } q { font-size: 1pt; }"), 8),
            QStringLiteral("p { font-size: 9pt; } q { font-size: 12%; }"));
}

}  // namespace
}  // namespace vlx::generation
