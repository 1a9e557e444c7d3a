/*
 * Runs Pascal scripts against the data business objects and checks what they print, how they fail
 * and what ends up stored. A fixture builds in-memory client tables, puts business objects on
 * clones of them and hands their addresses to the run's data session, where the script globals
 * such as VlxTopics find them. A script is compiled by an engine over one shared registry, its
 * printed text is collected, and the test compares that text with an expected string and often
 * reads the source table as well. The session keeps plain pointers to objects owned by the fixture
 * or by the test body, so teardown sets them back to null before the fixture's members are
 * destroyed.
 */
#include "shell/scripter/script_api_data.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

#include "data/builds/func_builds.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_ex.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/rules/client_rules.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_ex.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/memtable.h"
#include "platform/dataset/rules.h"
#include "platform/di/container.h"
#include "platform/pascal/engine.h"
#include "platform/pascal/rtl.h"
#include "services/events.h"
#include "shared/schema/datasets.h"
#include "shared/schema/table_rules.h"

namespace vlx::shell {
namespace {

using dataset::TMemDataTable;

// Both the root topic and the root keyword get this id as parent. No row added here carries it as
// its own id, so a walk towards the parents ends at the root row.
const QString kParentOfRoots = QStringLiteral("B83B441ACA1447F09375D76FE462A435");
const QString kRefusingRules = QStringLiteral("Test.ScriptApiRefusing");
// A global switch, because the table creates its rules object from the registered id and a test
// has no handle on that object. SetUp and TearDown both reset it, so a test that fails halfway
// cannot make later posts fail.
bool gRefuse = false;

// Gives a test a database failure on demand. Only the topicsproperties table is created with these
// rules, so setting gRefuse leaves posts to the other tables working.
class TRefusingRules : public dataset::TDataTableRules {
 public:
  using TDataTableRules::TDataTableRules;
  void BeforePost(TMemDataTable&) override {
    // Throwing before the post keeps the row from being stored. The message text matters: the
    // failure test expects the very same words in the script's E.Message and in the engine's last
    // error.
    if (gRefuse) throw dataset::EDatabaseError(QStringLiteral("refused post"));
  }
};

// The registry that the data tables go into, as the registration service fills the global one.
pascal::TPascalRegistry& Registry() {
  // Both statics are initialised on the first call and kept for the whole process, so the engines
  // of all tests share one registry and nothing is registered twice. The lambda returns a value
  // only so that it can initialise a static.
  static pascal::TPascalRegistry reg;
  static const bool once = [] {
    pascal::RegisterRuntimeLibrary(reg);
    // The caption filter handed over here returns its text unchanged, whatever the three flags
    // say.
    RegisterScriptHelperFunctions(reg,
                                  [] { return TVlxFilterFn([](const QString& s, bool, bool, bool) { return s; }); });
    for (const TVlxScriptClassTable& t : ScriptApiClassTables(reg)) RegisterScriptClassTable(reg, t);
    // Rules classes are registered under an id and tables name them by that id, so this must have
    // run before a table asks for kRefusingRules or a client rule. The fixture's FRegistered
    // member sees to that order.
    dataset::RegisterDataTableRulesClass<TRefusingRules>(kRefusingRules);
    schema::RegisterTypedTableRules();
    data::RegisterClientRules();
    // The script globals read the test container's data session, as a run's registration sets it.
    SetScriptDataSession(di::ServiceLocator<data::TVlxDataSession>());
    return true;
  }();
  (void)once;
  return reg;
}

// A client table of the project schema and the clone a business object works on.
struct TTable {
  // The order counts: the rules id is set before the table opens, and Source must be open before
  // the cursor is cloned. Clone gets no schema here, since it takes its structure from Source.
  // Rules set on Source also stop posts made through Clone, as the refused property post shows.
  explicit TTable(const QString& aName, const QString& aRules = {})
      : Source(std::make_unique<TMemDataTable>(schema::DatasetSchema(aName), aName)),
        Clone(std::make_unique<TMemDataTable>(aName + QStringLiteral("_clone"))) {
    if (!aRules.isEmpty()) Source->SetBusinessRulesID(aRules);
    Source->Open();
    Clone->CloneCursor(*Source);
  }
  // Appends one row and posts it. Values are given as text whatever the field's type, so a boolean
  // is written as "-1" or "0" and a number as its digits. Fields that are not listed are left
  // unset, which the builds without names rely on.
  void Add(std::initializer_list<std::pair<const char*, QString>> aFields) {
    Source->Append();
    for (const auto& [name, value] : aFields) Source->FieldByName(QString::fromUtf8(name)).SetAsString(value);
    Source->Post();
  }
  // The value of aField in every row whose aKeyField is aKey, in natural order.
  QStringList Values(const QString& aKeyField, const QString& aKey, const QString& aField) const {
    // Works on a saved copy of the data by row index. The key comparison is exact and
    // case-sensitive, unlike many lookups of the business objects, so tests pass the id as it was
    // stored. No matching row gives an empty list; a matching row with an empty field still gives
    // an entry.
    QStringList out;
    const dataset::TTableData data = Source->SaveData();
    for (qsizetype r = 0; r < data.RowCount(); ++r)
      if (data.Cell(r, Source->FieldIndex(aKeyField)).Text() == aKey)
        out << data.Cell(r, Source->FieldIndex(aField)).Text();
    return out;
  }
  std::unique_ptr<TMemDataTable> Source;
  std::unique_ptr<TMemDataTable> Clone;
};

// The outcome of one run. When the script does not compile, the struct keeps its defaults, so Ran
// is false and Output is empty.
struct TScriptRun {
  bool Ran = false;
  QString Output;  // printed lines joined by "\n"
  // Copied from the engine after the run. It is meaningful when Ran is false, and then holds the
  // script exception's class, message and script line.
  pascal::TPascalRunError Error;
};

// Base fixture with topics, keywords, their links, custom properties and three meta tables. The
// constructor creates tables and business objects, SetUp fills the rows and publishes the objects
// in the session, and TearDown withdraws them. GoogleTest makes a new fixture for each test, so no
// rows carry over.
class ScriptData : public ::testing::Test {
 protected:
  void SetUp() override {
    gRefuse = false;
    // The root ids come from the data layer as UTF-16 constants. The rows must use exactly these
    // ids, since GetProjectTopic and GetProjectKeyword are expected to find them.
    const QString root = QString::fromUtf16(data::RootTopicId), rootKeyword = QString::fromUtf16(data::RootKeywordId);
    Topics.Add({{"idtopics", root},
                {"idparent", kParentOfRoots},
                {"caption", QStringLiteral("Root")},
                {"order", QStringLiteral("0")}});
    // The help id "First" is used by later tests: giving it to a second topic must produce
    // "First1", and searching for "FIRST" must find T1.
    Topics.Add({{"idtopics", QStringLiteral("T1")},
                {"idparent", root},
                {"caption", QStringLiteral("First")},
                {"helpid", QStringLiteral("First")},
                {"order", QStringLiteral("0")}});
    Keywords.Add(
        {{"idkeywords", rootKeyword}, {"idparent", kParentOfRoots}, {"caption", QStringLiteral("Project keywords")}});
    // The captions "one" and "two" are taken on purpose, so the keyword tree test can provoke
    // numbered captions such as "one 1".
    Keywords.Add({{"idkeywords", QStringLiteral("K1")}, {"idparent", rootKeyword}, {"caption", QStringLiteral("one")}});
    Keywords.Add({{"idkeywords", QStringLiteral("K2")}, {"idparent", rootKeyword}, {"caption", QStringLiteral("two")}});
    // The session stores addresses of fixture members without owning them. Scripts reach the
    // objects through these pointers at run time, so a global follows whatever the session holds
    // when the script runs.
    vlx::data::RunDataSession().VlxTopicsContent = &FContent;
    vlx::data::RunDataSession().VlxTopics = &FTopics;
    vlx::data::RunDataSession().VlxKeywords = &FKeywords;
    vlx::data::RunDataSession().VlxTopicsKeywords = &FTopicsKeywords;
    vlx::data::RunDataSession().VlxTopicsProperties = &FProperties;
    vlx::data::RunDataSession().VlxTopicsMeta = &FTopicsMeta;
    vlx::data::RunDataSession().VlxLibraryItemsMeta = &FItemsMeta;
    vlx::data::RunDataSession().VlxProjectsMeta = &FProjectsMeta;
    // The globals of the business objects go through the session's project scope.
    vlx::data::RunDataSession().HoldProjectScope();
  }
  void TearDown() override {
    // Pairs with the HoldProjectScope in SetUp. A test that releases the scope itself has to hold
    // it again before it ends, as the null-global test does.
    vlx::data::RunDataSession().ReleaseProjectScope();
    vlx::data::RunDataSession().VlxTopics = nullptr;
    vlx::data::RunDataSession().VlxTopicsContent = nullptr;
    vlx::data::RunDataSession().VlxKeywords = nullptr;
    vlx::data::RunDataSession().VlxTopicsKeywords = nullptr;
    vlx::data::RunDataSession().VlxTopicsProperties = nullptr;
    vlx::data::RunDataSession().VlxTopicsMeta = nullptr;
    vlx::data::RunDataSession().VlxLibraryItemsMeta = nullptr;
    vlx::data::RunDataSession().VlxProjectsMeta = nullptr;
    // SetUp does not set these two. Single tests point them at objects local to the test body,
    // which are already destroyed when TearDown runs, so the pointers have to go here.
    vlx::data::RunDataSession().VlxProjects = nullptr;
    vlx::data::RunDataSession().VlxLibraryItems = nullptr;
    gRefuse = false;
  }

  // Compiles aScript into e (with e's own registrations) and runs it.
  static TScriptRun Run(pascal::TPascalEngine& e, const QString& aScript) {
    e.AddCode(QStringLiteral("main"), aScript);
    if (!e.Compile()) {
      for (const pascal::TPascalMessage& m : e.Errors()) ADD_FAILURE() << m.FLine << ": " << m.FMessage.toStdString();
      return {};
    }
    return RunAgain(e);
  }
  // Runs the compiled program of e once more.
  static TScriptRun RunAgain(pascal::TPascalEngine& e) {
    TScriptRun r;
    QString out;
    // The handler appends to the local string, so each run installs its own before starting and
    // gets only its own output, not that of an earlier run on the same engine.
    e.SetOnPrint([&out](const QString& s) { out += s; });
    r.Ran = e.Run();
    r.Error = e.LastError();
    // Carriage returns are dropped so that expected strings can use "\n" alone. One final line
    // break is removed too: WriteLn('x') yields "x", while a further empty WriteLn would still
    // leave one "\n" at the end.
    out.remove(u'\r');
    if (out.endsWith(u'\n')) out.chop(1);
    r.Output = out;
    return r;
  }
  // Makes a new engine for the call, so script variables do not survive from one call to the next.
  // What persists between two calls in a test is the content of the tables.
  static TScriptRun Run(const QString& aScript) {
    pascal::TPascalEngine e(Registry());
    return Run(e, aScript);
  }

  // C++ initialises members in the order of their declaration, so this one has to stay above the
  // tables. The comma expression calls Registry() for its effect and stores true.
  const bool FRegistered = (Registry(), true);  // the rules id must exist before the tables
  TTable Topics{QStringLiteral("topics")};
  TTable Keywords{QStringLiteral("keywords")};
  TTable Links{QStringLiteral("topics_keywords")};
  TTable Properties{QStringLiteral("topicsproperties"), kRefusingRules};
  TTable TopicsMeta{QStringLiteral("topicsmeta")};
  TTable ItemsMeta{QStringLiteral("libraryitemsmeta")};
  TTable ProjectsMeta{QStringLiteral("projectsmeta")};
  // The business objects hold raw pointers to the clones, so they are declared after the tables
  // and destroyed before them. FTopics and FContent work on the same clone.
  data::TVlxTopics FTopics{vlx::data::RunDataSession(), Topics.Clone.get()};
  data::TVlxTopicsContent FContent{vlx::data::RunDataSession(), Topics.Clone.get()};
  data::TVlxKeywords FKeywords{vlx::data::RunDataSession(), Keywords.Clone.get()};
  data::TVlxTopicsKeywords FTopicsKeywords{vlx::data::RunDataSession(), Links.Clone.get()};
  data::TVlxTopicsProperties FProperties{vlx::data::RunDataSession(), Properties.Clone.get()};
  data::TVlxTopicsMeta FTopicsMeta{vlx::data::RunDataSession(), TopicsMeta.Clone.get()};
  data::TVlxLibraryItemsMeta FItemsMeta{vlx::data::RunDataSession(), ItemsMeta.Clone.get()};
  data::TVlxProjectsMeta FProjectsMeta{vlx::data::RunDataSession(), ProjectsMeta.Clone.get()};
};

TEST_F(ScriptData, TheWindowsFrameReachesAScriptAsAnObjectAndIsNilWithoutAWindow) {
  auto events = di::ServiceLocator<services::IVlxCliServiceEvents>();
  QObject frame;
  const QString script = QStringLiteral(
      "var u: TVlxUI; begin u := TVlxUI.Create; "
      "if u.GetCurrentFrame = nil then WriteLn('nil') else WriteLn('frame'); "
      "if u.GetTopicEditorObject = nil then WriteLn('no editor'); u.Free; end.");
  {
    // The handler answers the request for the current frame with a plain QObject as long as answer
    // lives. At the end of the block the subscription is gone, so the same script run again sees
    // nil. Nothing in the test supplies a topic editor, hence "no editor" in both runs.
    auto answer = events->OnCurrentFrameNeeded().Subscribe([&](QObject*& aFrame) { aFrame = &frame; });
    const TScriptRun r = Run(script);
    ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
    EXPECT_EQ(r.Output, QStringLiteral("frame\nno editor"));
  }
  const TScriptRun r = Run(script);
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("nil\nno editor"));
}

// Property names ignore case and keep the spelling of their first write: 'COLOR' reads the value
// of 'Color'. Renaming 'size' to 'color' is refused because that name is taken, while 'Width' is
// free. A write for the unknown topic NOPE stores nothing, so its property does not exist and its
// list has length 0.
TEST_F(ScriptData, CustomTopicPropertiesAreSetReadRenamedListedAndDeleted) {
  const TScriptRun r =
      Run(QStringLiteral("var a: TVlxTopicsPropertyInfoArray; i: Integer;\n"
                         "begin\n"
                         "  VlxTopicsProperties.SetTopicCustomPropertyValue('T1', 'Color', 'red');\n"
                         "  VlxTopicsProperties.SetTopicCustomPropertyValue('T1', 'size', '10');\n"
                         "  VlxTopicsProperties.SetTopicCustomPropertyValue('NOPE', 'Color', 'blue');\n"
                         "  WriteLn(VlxTopicsProperties.GetTopicCustomPropertyValue('T1', 'COLOR'));\n"
                         "  WriteLn(VlxTopicsProperties.GetTopicCustomPropertyExists('T1', 'size'), ' ',\n"
                         "          VlxTopicsProperties.GetTopicCustomPropertyExists('NOPE', 'Color'));\n"
                         "  WriteLn(VlxTopicsProperties.RenameTopicCustomProperty('T1', 'size', 'color'), ' ',\n"
                         "          VlxTopicsProperties.RenameTopicCustomProperty('T1', 'size', 'Width'));\n"
                         "  a := VlxTopicsProperties.GetTopicCustomPropertiesList('T1');\n"
                         "  for i := 0 to High(a) do WriteLn(a[i].key, '=', a[i].value, '@', a[i].topicid);\n"
                         "  VlxTopicsProperties.DeleteTopicCustomProperty('T1', 'color');\n"
                         "  WriteLn(Length(VlxTopicsProperties.GetTopicCustomPropertiesList('T1')), ' ',\n"
                         "          Length(VlxTopicsProperties.GetTopicCustomPropertiesList('NOPE')));\n"
                         "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("red\nTRUE FALSE\nFALSE TRUE\nColor=red@T1\nWidth=10@T1\n1 0"));
  // After the script deleted 'color', the source table must hold just the renamed row, which
  // proves that rename and delete reached the stored data and not only the returned arrays.
  EXPECT_EQ(Properties.Values(QStringLiteral("idtopic"), QStringLiteral("T1"), QStringLiteral("key")),
            QStringList{QStringLiteral("Width")});
}

// A link is made only between an existing keyword and an ordinary topic: the unknown KX and the
// project topic both give FALSE. Keywords come back in the order they were linked, K2 before K1.
// K1 then has one topic, since the link to the project topic was refused. An unknown topic gives
// an empty array.
TEST_F(ScriptData, KeywordLinksOfATopicComeAsStringArrays) {
  const TScriptRun r = Run(QStringLiteral(
      "var k: TStringDynArray; i: Integer;\n"
      "begin\n"
      "  WriteLn(VlxTopicsKeywords.AssociateTopicWithKeyword('T1', 'K2'), ' ',\n"
      "          VlxTopicsKeywords.AssociateTopicWithKeyword('T1', 'K1'), ' ',\n"
      "          VlxTopicsKeywords.AssociateTopicWithKeyword('T1', 'KX'), ' ',\n"
      "          VlxTopicsKeywords.AssociateTopicWithKeyword(VlxTopics.GetProjectTopic, 'K1'));\n"
      "  k := VlxTopicsKeywords.GetKeywordsAssociatedWithTopic('T1');\n"
      "  for i := 0 to High(k) do Write(k[i], ' ');\n"
      "  WriteLn(Length(VlxTopicsKeywords.GetTopicsAssociatedWithKeyword('K1')));\n"
      "  WriteLn(VlxTopicsKeywords.DissociateTopicFromKeyword('T1', 'K2'), ' ',\n"
      "          VlxTopicsKeywords.AreTopicAndKeywordAssociated('T1', 'K2'), ' ',\n"
      "          VlxTopicsKeywords.AreTopicAndKeywordAssociated('T1', 'K1'), ' ',\n"
      "          Length(VlxTopicsKeywords.GetKeywordsAssociatedWithTopic('none')), ' ', VlxKeywords.ClassName);\n"
      "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("TRUE TRUE FALSE FALSE\nK2 K1 1\nTRUE FALSE TRUE 0 TVlxKeywords"));
}

// The first script writes and the second, in a new engine, reads, so the values must have passed
// through the tables. The topic, library item and project metas each have a table of their own.
TEST_F(ScriptData, PerItemMetaValuesAreStoredAsTextAndReadBackTyped) {
  TScriptRun r =
      Run(QStringLiteral("var l: TStringList;\n"
                         "begin\n"
                         "  VlxTopicsMeta.SetItemMetaBoolValue('T1', 'Flag', True);\n"
                         "  VlxTopicsMeta.SetItemMetaIntValue('T1', 'Count', -42);\n"
                         "  l := TStringList.Create; l.Add('a b'); l.Add('c');\n"
                         "  VlxTopicsMeta.SetItemMetaListValue('T1', 'Items', l); l.Free;\n"
                         "  VlxTopicsMeta.SetItemMetaListValue('T1', 'None', nil);\n"
                         "  VlxTopicsMeta.SetItemMetaStringValue('T1', 'Text', 'abc'#13#10);\n"
                         "  VlxLibraryItemsMeta.SetItemMetaStringValue('L1', 'Text', 'item');\n"
                         "  VlxProjectsMeta.SetItemMetaStringValue('P1', 'Text', 'project');\n"
                         "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // The stored forms are: True as "-1", the number as its digits, and a list joined with "|" where
  // an item containing a space is quoted, so 'a b' and 'c' become "a b"|c. The nil list written
  // under 'None' leaves no row, which is why four values are expected after five writes. The line
  // break after 'abc' is stored as given.
  EXPECT_EQ(TopicsMeta.Values(QStringLiteral("idtopic"), QStringLiteral("T1"), QStringLiteral("value")),
            (QStringList{QStringLiteral("-1"), QStringLiteral("-42"), QStringLiteral("\"a b\"|c"),
                         QStringLiteral("abc\r\n")}));
  EXPECT_EQ(ItemsMeta.Values(QStringLiteral("idlibraryitem"), QStringLiteral("L1"), QStringLiteral("value")),
            QStringList{QStringLiteral("item")});
  EXPECT_EQ(ProjectsMeta.Values(QStringLiteral("idproject"), QStringLiteral("P1"), QStringLiteral("value")),
            QStringList{QStringLiteral("project")});

  // Ids and keys are found regardless of case, and a key that is not there returns the default,
  // here 7. The text comes back as [abc], without the line break that was stored. A list result is
  // a new object the script must free: even a default is copied, so l <> d is TRUE, and a nil
  // default gives an empty list. After DeleteAllKeysForItemId, 'Count' falls back to its default 5
  // while the other two metas keep their values.
  r =
      Run(QStringLiteral("var l, d: TStringList;\n"
                         "begin\n"
                         "  WriteLn(VlxTopicsMeta.GetItemMetaBoolValue('t1', 'FLAG', False), ' ', "
                         "VlxTopicsMeta.GetItemMetaIntValue('T1', 'count', 0),\n"
                         "          ' ', VlxTopicsMeta.GetItemMetaIntValue('T1', 'missing', 7), ' [', "
                         "VlxTopicsMeta.GetItemMetaStringValue('T1', 'Text', 'x'), ']');\n"
                         "  l := VlxTopicsMeta.GetItemMetaListValue('T1', 'Items', nil);\n"
                         "  WriteLn(l.Count, ' [', l[0], '] [', l[1], ']'); l.Free;\n"
                         "  d := TStringList.Create; d.Add('default');\n"
                         "  l := VlxTopicsMeta.GetItemMetaListValue('T1', 'missing', d);\n"
                         "  WriteLn(l.Count, ' ', l[0], ' ', l <> d); l.Free; d.Free;\n"
                         "  l := VlxTopicsMeta.GetItemMetaListValue('T1', 'missing', nil);\n"
                         "  WriteLn(l.Count); l.Free;\n"
                         "  VlxTopicsMeta.DeleteAllKeysForItemId('T1');\n"
                         "  WriteLn(VlxTopicsMeta.GetItemMetaIntValue('T1', 'Count', 5), ' ', "
                         "VlxLibraryItemsMeta.GetItemMetaStringValue('L1', 'Text', ''),\n"
                         "          ' ', VlxProjectsMeta.GetItemMetaStringValue('P1', 'Text', ''), ' ', "
                         "VlxProjectsMeta is TVlxFuncBaseMetaWithId);\n"
                         "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("TRUE -42 7 [abc]\n2 [a b] [c]\n1 default TRUE\n0\n5 item project TRUE"));
  EXPECT_TRUE(TopicsMeta.Source->IsEmpty());
}

// In this meta table a value is found by its key alone, so the script methods take no item id. The
// session has no global for such an object in this fixture, so the test registers a variable of
// its own on the engine.
TEST_F(ScriptData, KeyOnlyMetaTakesTheKeyFirst) {
  TTable vlxmeta(QStringLiteral("vlxmeta"));
  data::TVlxMeta meta(vlx::data::RunDataSession(), vlxmeta.Clone.get());
  // The engine is given the address of this pointer, not the object, and it reads it as an untyped
  // pointer. The pointer is typed as the common base class, and the cast relies on that base lying
  // at the object's own address, which the last test checks. It has to outlive the runs of e.
  data::TVlxFuncBase* held = &meta;
  pascal::TPascalEngine e(Registry());
  e.RegisterObjectVariable(QStringLiteral("TestMeta"), QStringLiteral("TVlxFuncBaseMeta"),
                           reinterpret_cast<void* const*>(&held));
  const TScriptRun r =
      Run(e, QStringLiteral(
                 "var l: TStringList;\n"
                 "begin\n"
                 "  TestMeta.SetItemMetaIntValue('n', 12); TestMeta.SetItemMetaBoolValue('b', False);\n"
                 "  TestMeta.SetItemMetaStringValue('s', 'text');\n"
                 "  l := TStringList.Create; l.Add('x'); TestMeta.SetItemMetaListValue('l', l); l.Free;\n"
                 "  l := TestMeta.GetItemMetaListValue('L', nil);\n"
                 "  WriteLn(TestMeta.GetItemMetaIntValue('N', 0), ' ', TestMeta.GetItemMetaBoolValue('b', True), ' ',\n"
                 "          TestMeta.GetItemMetaStringValue('s', ''), ' ', l.Count, l[0]); l.Free;\n"
                 "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // The keys are written in lower case and read as 'N' and 'L', so the lookup ignores case here
  // too. "1x" is the list's count followed directly by its first item.
  EXPECT_EQ(r.Output, QStringLiteral("12 FALSE text 1x"));
  // Complements the "-1" for True in the test above: False is written as an explicit "0", not as
  // an absent row. Reading it with a default of True must therefore still give FALSE.
  EXPECT_EQ(vlxmeta.Values(QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("value")),
            QStringList{QStringLiteral("0")});
}

// Captions are made unique among existing keywords: 'one' is taken by K1, so the new keyword gets
// "one 1". 'two' gives "two 1", but stays "two" when K2 itself is excluded from the comparison.
// Arguments are evaluated from left to right, so the first WriteLn still shows "New keyword"
// before the caption is set.
TEST_F(ScriptData, KeywordTreeWithRecordArraysAndTheAttachModes) {
  const TScriptRun r = Run(QStringLiteral(
      "var k: TVlxKeywordsInfoArray; i: Integer; id: string;\n"
      "begin\n"
      "  id := VlxKeywords.CreateKeyword;\n"
      "  WriteLn(VlxKeywords.GetKeywordCaption(id), '|', VlxKeywords.SetKeywordCaption(id, 'one'), '|',\n"
      "          VlxKeywords.GenerateUniqueCaption('two', VlxKeywords.GetProjectKeyword, []), '|',\n"
      "          VlxKeywords.GenerateUniqueCaption('two', VlxKeywords.GetProjectKeyword, ['K2']));\n"
      "  WriteLn(VlxKeywords.MoveKeyword(id, 'K2', vkamAddChild), ' ', VlxKeywords.GetKeywordParent(id), ' ',\n"
      "          VlxKeywords.GetKeywordLevel(id), ' ', VlxKeywords.GetKeywordByCaption('ONE', ''));\n"
      "  k := VlxKeywords.GetKeywordList(False);\n"
      "  for i := 0 to High(k) do Write(k[i].Caption, '<', Length(k[i].ParentId), ' ');\n"
      "  WriteLn(Length(VlxKeywords.GetKeywordDirectChildrenList('K2')));\n"
      "  WriteLn(VlxKeywords.DeleteKeyword('K2'), ' ', "
      "VlxKeywords.GetKeywordDirectChildrenCount(VlxKeywords.GetProjectKeyword));\n"
      "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // After the move the new keyword lies under K2 at level 2, with the root at level 0. The number
  // behind "<" is the length of the parent id: 32 for the root keyword's id and 2 for "K2"; the
  // root itself is left out of the list. Deleting K2 does not move its child up, so K1 alone
  // remains below the root.
  EXPECT_EQ(r.Output, QStringLiteral("New keyword|one 1|two 1|two\nTRUE K2 2 K1\none<32 two<32 one 1<2 1\nTRUE 1"));
}

TEST_F(ScriptData, TopicTreeFieldsListsAndContentStreams) {
  // Nine bytes with a zero at the start and a byte above 127, so any passage through text on the
  // way would change them. The length is given explicitly because a constructor that looks for the
  // terminator would stop at the first byte.
  const QByteArray body("\0\xff{\\rtf1}", 9);
  FContent.SetPendingContent(QStringLiteral("T1"), body);
  const TScriptRun r = Run(QStringLiteral(
      "var l, ids: TStringList; t: TVlxTopicsInfoArray; h: TVlxIntegerArray; i: Integer; m: TMemoryStream;\n"
      "begin\n"
      "  l := TStringList.Create; l.Add('A'); l.Add(#9'B'); l.Add('C');\n"
      "  ids := TStringList.Create;\n"
      "  VlxTopics.CreateMultipleTopics(l, '', ids); l.Free;\n"
      "  WriteLn(ids.Count, ' ', VlxTopics.GetTopicCount, ' ', VlxTopics.GetTopicLevel(ids[1]));\n"
      "  h := VlxTopics.GetTopicIndexHierarchy(ids[1], False);\n"
      "  for i := 0 to High(h) do Write(h[i], ' ');\n"
      "  WriteLn(VlxTopics.SetTopicKind(ids[2], 2), ' ', VlxTopics.SetTopicHelpId(ids[2], 'First'));\n"
      "  t := VlxTopics.GetTopicList(False);\n"
      "  for i := 0 to High(t) do Write(t[i].Caption, ':', t[i].HelpId, ':', t[i].Kind, ' ');\n"
      "  WriteLn(VlxTopics.MoveTopic(ids[2], 'T1', vtamAddChild), ' ', VlxTopics.GetTopicParent(ids[2]) = 'T1');\n"
      "  WriteLn(VlxTopics.GetTopicContent('NOPE') = nil);\n"
      "  m := VlxTopics.GetTopicContent('T1');\n"
      "  WriteLn(m.Size, ' ', m.Position);\n"
      "  VlxTopics.SetTopicContent(ids[0], m); m.Free;\n"
      "  WriteLn(ids[0]); ids.Free;\n"
      "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  const QStringList lines = r.Output.split(u'\n');
  ASSERT_EQ(lines.size(), 6) << r.Output.toStdString();
  // The tab before 'B' makes it a child of 'A', hence level 2 and the path "2 1": second topic
  // below the root, then first below A. The count of 5 is the root, T1 and the three new topics,
  // while the list leaves the root out. New topics take their caption as help id, and C's 'First'
  // becomes "First1" because T1 has it.
  EXPECT_EQ(lines.mid(0, 5).join(u'\n'),
            QStringLiteral("3 5 2\n2 1 2 First1\nFirst:First:0 A:A:0 B:B:0 C:First1:2 TRUE TRUE\nTRUE\n9 0"));
  // The last printed line is the generated id of topic A, which cannot be written into the
  // expected string. It is used here to look up the content that the script copied from T1 to A.
  ASSERT_TRUE(FContent.HasPendingContent(lines[5])) << FContent.PendingTopicIds().join(u',').toStdString();
  EXPECT_EQ(FContent.GetTopicContent(lines[5]), body) << "the bytes went through the script streams unchanged";
}

TEST_F(ScriptData, GeneratedTopicsObjectMadeByTheScriptOverTheTopicsTable) {
  // Set through the program's object before the run. The script's own TVlxTopicsEx works on the
  // same table and must see the change: it reports T1 as not generated.
  FTopics.SetTopicVisibility(QStringLiteral("T1"), 2);
  const TScriptRun r = Run(QStringLiteral(
      "var x: TVlxTopicsEx; h: TVlxIntegerArray;\n"
      "begin\n"
      "  x := TVlxTopicsEx.Create(VlxTopics.DataTable);\n"
      "  h := x.GetTopicIndexHierarchyGenerated(VlxTopics.GetProjectTopic, False, False);\n"
      "  WriteLn(x.FindTopicWithHelpId('FIRST'), ' ', x.GetTopicIsGenerated('T1', False, True), ' ',\n"
      "          Length(x.GetTopicListGenerated(False, True)), ' ', Length(h), ' ', x is TVlxFuncBase);\n"
      "  x.Free;\n"
      "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("T1 FALSE 1 0 TRUE"));

  // This session pointer is not handled by SetUp or TearDown, so the test sets it and clears it
  // again right after the run, before global is destroyed. The check on the output uses EXPECT and
  // comes after the clearing.
  data::TVlxTopicsEx global(vlx::data::RunDataSession(), Topics.Clone.get());
  vlx::data::RunDataSession().VlxTopicsEx = &global;
  const TScriptRun g = Run(QStringLiteral("begin WriteLn(VlxTopicsEx.FindTopicWithHelpId('first')); end."));
  vlx::data::RunDataSession().VlxTopicsEx = nullptr;
  EXPECT_EQ(g.Output, QStringLiteral("T1")) << "the program's own generated-topics object";
}

TEST_F(ScriptData, ANullGlobalIsNilAndACallOnItFailsAtRunTime) {
  // Without a project scope the business objects' globals are nil.
  vlx::data::RunDataSession().ReleaseProjectScope();
  // The script compiles although VlxProjects is nil, since the global is resolved at run time.
  // Asking Assigned is harmless and prints FALSE; the method call in the next statement stops the
  // run.
  const QString script = QStringLiteral(
      "begin\n"
      "  WriteLn(Assigned(VlxProjects));\n"
      "  WriteLn(VlxProjects.GetProjectLanguage, ' ', VlxProjects.GetProjectIsOpen, ' [', VlxProjects.GetProjectId, "
      "']');\n"
      "  VlxProjects.SetProjectModified(True);\n"
      "  WriteLn(VlxProjects.GetProjectModified, ' ', VlxProjects.GetProjectCharsetAsHtml);\n"
      "end.");
  pascal::TPascalEngine e(Registry());
  TScriptRun r = Run(e, script);
  EXPECT_FALSE(r.Ran);
  EXPECT_EQ(r.Output, QStringLiteral("FALSE"));
  EXPECT_EQ(r.Error.FClassName, QStringLiteral("EAccessViolation"));
  // The error names the script's third line, and nothing of that WriteLn was printed before the
  // failure, so Output holds just the line before it.
  EXPECT_EQ(r.Error.FLine, 3);

  TTable projects(QStringLiteral("projects"));
  data::TVlxProjects object(vlx::data::RunDataSession(), projects.Clone.get());
  vlx::data::RunDataSession().VlxProjects = &object;
  // The scope is held again both to make the global visible and to match the release in TearDown.
  // The program compiled earlier then runs unchanged and finds the object.
  vlx::data::RunDataSession().HoldProjectScope();
  r = RunAgain(e);
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // The projects table has no rows, so these are the values the object gives without data:
  // language 1033, not open, an empty id and the charset windows-1252. Only the modified flag was
  // set by the script.
  EXPECT_EQ(r.Output, QStringLiteral("TRUE\n1033 FALSE []\nTRUE windows-1252"));
  EXPECT_TRUE(object.GetProjectModified());
}

// The second topics table shares nothing with the fixture's but the root id, so the printed
// caption tells which object answered. Swapping the session pointer between two runs of one
// compiled program is enough; no new compile or registration is needed.
TEST_F(ScriptData, AScriptSeesTheObjectTheProgramHoldsAtEachRun) {
  TTable other(QStringLiteral("topics"));
  other.Add({{"idtopics", QString::fromUtf16(data::RootTopicId)}, {"caption", QStringLiteral("Other root")}});
  data::TVlxTopics replacement(vlx::data::RunDataSession(), other.Clone.get());
  pascal::TPascalEngine e(Registry());
  TScriptRun r = Run(e, QStringLiteral("begin WriteLn(VlxTopics.GetTopicCaption(VlxTopics.GetProjectTopic)); end."));
  EXPECT_EQ(r.Output, QStringLiteral("Root"));
  vlx::data::RunDataSession().VlxTopics = &replacement;
  r = RunAgain(e);
  EXPECT_EQ(r.Output, QStringLiteral("Other root"));
}

// The C++ exception thrown by the table rules has to arrive in the script as an ordinary
// Exception. The first call is caught by the script and execution goes on; the second is not, so
// the run ends at the script's fourth line and 'not reached' is never printed.
TEST_F(ScriptData, AFailureOfABusinessObjectIsAScriptExceptionWithItsMessage) {
  gRefuse = true;
  const TScriptRun r =
      Run(QStringLiteral("begin\n"
                         "  try VlxTopicsProperties.SetTopicCustomPropertyValue('T1', 'a', 'b');\n"
                         "  except on E: Exception do WriteLn('caught ', E.Message); end;\n"
                         "  VlxTopicsProperties.SetTopicCustomPropertyValue('T1', 'a', 'b');\n"
                         "  WriteLn('not reached');\n"
                         "end."));
  EXPECT_FALSE(r.Ran);
  EXPECT_EQ(r.Output, QStringLiteral("caught refused post"));
  EXPECT_EQ(r.Error.FMessage, QStringLiteral("refused post"));
  EXPECT_EQ(r.Error.FLine, 4);
  EXPECT_TRUE(Properties.Source->IsEmpty()) << "the refused append was cancelled";
}

// Create takes a data table, and the new object shares that table's rows: a caption changed
// through t is visible in FTopics, and freeing t leaves the table in place. A script class derived
// from TVlxTopics keeps its own class name. With nil the object is still created, but has no table
// and gives an empty caption.
TEST_F(ScriptData, ConstructorsMakeTheClassBeingCreatedOverAnotherObjectsTable) {
  const TScriptRun r = Run(
      QStringLiteral("type TMyTopics = class(TVlxTopics) end;\n"
                     "var t: TVlxTopics;\n"
                     "begin\n"
                     "  t := TMyTopics.Create(VlxTopics.DataTable);\n"
                     "  WriteLn(t.ClassName, ' ', t.GetTopicCaption('T1'), ' ', t.DataTable = VlxTopics.DataTable);\n"
                     "  t.SetTopicCaption('T1', 'Renamed'); t.Free;\n"
                     "  t := TVlxTopics.Create(nil);\n"
                     "  WriteLn('[', t.GetTopicCaption('T1'), '] ', t.DataTable = nil); t.Free;\n"
                     "  WriteLn(VlxTopicsMeta is TVlxFuncBaseMetaWithId, ' ', VlxTopicsMeta.DataTable <> nil);\n"
                     "  VlxTopics.LockState; VlxTopics.LockState; VlxTopics.UnlockState;\n"
                     "  try TVlxFuncBaseMetaWithId.Create(nil); except on E: Exception do WriteLn(E.ClassName, ': ', "
                     "E.Message); end;\n"
                     "  try TVlxTopics.Create(VlxTopics); except on E: Exception do WriteLn(E.ClassName); end;\n"
                     "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // Two constructor calls must fail inside the script at run time: the abstract meta class cannot
  // be created, and passing a business object where a table is expected gives EInvalidCast.
  EXPECT_EQ(r.Output,
            QStringLiteral("TMyTopics First TRUE\n[] TRUE\nTRUE TRUE\n"
                           "EAbstractError: Cannot create an instance of the abstract class TVlxFuncBaseMetaWithId\n"
                           "EInvalidCast"));
  EXPECT_EQ(FTopics.GetTopicCaption(QStringLiteral("T1")), QStringLiteral("Renamed"));
  // The script locked twice and unlocked once. The count is read from the C++ object, so the calls
  // went to the program's own FTopics and not to a copy.
  EXPECT_EQ(FTopics.LockStateCount(), 1);
}

TEST_F(ScriptData, LibraryItemsOperationsRun) {
  TTable items(QStringLiteral("libraryitems"));
  items.Add(
      {{"idlibraryitems", QStringLiteral("L1")}, {"caption", QStringLiteral("pic")}, {"kind", QStringLiteral("1")}});
  // Made after SetUp has held the project scope; publishing it in the session is enough for the
  // script to find it. The item has no content, so its text is expected to be empty.
  data::TVlxLibraryItems object(vlx::data::RunDataSession(), items.Clone.get());
  vlx::data::RunDataSession().VlxLibraryItems = &object;
  const TScriptRun r = Run(QStringLiteral(
      "begin VlxLibraryItems._CancelUpdates; WriteLn('[', VlxLibraryItems.GetItemContentAsText('L1'), ']'); end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  EXPECT_EQ(r.Output, QStringLiteral("[]"));
}

// Checks the conversion of a saved table state into the script's record. Both tables involved are
// the same clone, so s.DataTable can be compared with VlxTopics.DataTable by identity.
TEST_F(ScriptData, SavedTableStateAsTheScriptRecord) {
  Topics.Clone->Sort({QStringLiteral("caption"), QStringLiteral("idtopics")},
                     {dataset::sdAscending, dataset::sdDescending});
  data::TVlxFuncTableState state;
  state.DataTable = Topics.Clone.get();
  state.RecNo = 2;
  state.Filter = dataset::TFilter::Equal(QStringLiteral("idparent"), dataset::TValue(QStringLiteral("A1")));
  state.Filtered = true;
  state.SortDirections = Topics.Clone->SortDirections();
  state.SortFieldNames = Topics.Clone->SortFieldNames();
  const data::TVlxFuncTableState empty;
  pascal::TPascalEngine e(Registry());
  // Registered on this engine alone and not in the shared registry, so other tests do not see
  // SavedState. The callback refers to state and empty by reference; they are declared before e
  // and so outlive it.
  e.RegisterHeader(
      QStringLiteral("function SavedState(aEmpty: Boolean): TVlxFuncTableState;"),
      [&](pascal::TCallArgs& a) { a.SetResult(TableStateToScript(Registry(), a.Bool(0) ? empty : state)); });
  const TScriptRun r = Run(
      e,
      QStringLiteral(
          "var s: TVlxFuncTableState;\n"
          "begin\n"
          "  s := SavedState(False);\n"
          "  WriteLn(s.DataTable = VlxTopics.DataTable, ' ', s.RecNo, ' ', s.Filter, ' ', s.Filtered, ' ',\n"
          "          s.SortDirections[0], s.SortDirections[1], ' ', s.SortFieldNames[0], ',', s.SortFieldNames[1]);\n"
          "  s := SavedState(True);\n"
          "  WriteLn(s.DataTable = nil, ' ', s.RecNo, ' [', s.Filter, '] ', Length(s.SortFieldNames));\n"
          "end."));
  ASSERT_TRUE(r.Ran) << r.Error.FMessage.toStdString();
  // The directions print as their ordinals, "01" for ascending and then descending. The filter
  // part is taken from the state itself, so the test does not fix the wording of filter texts. A
  // default state gives nil, 0, an empty filter and no sort fields.
  EXPECT_EQ(r.Output,
            QStringLiteral("TRUE 2 ") + state.Filter.Text() + QStringLiteral(" TRUE 01 caption,idtopics\nTRUE 0 [] 0"));
}

// Builds as a new project has them (one per kind, no names), their tags and meta, tags,
// statuses and library items, each object held by the run's session.
class ScriptDataProject : public ScriptData {
 protected:
  // The base must come first, since it resets the switch, adds the topics and holds the project
  // scope. The rows below belong to the extra tables of this fixture.
  void SetUp() override {
    ScriptData::SetUp();
    const char* kinds[] = {"chm", "html", "word"};
    // Gives B0 chm, B1 html and B2 word with orders 0 to 2. B2 is the one that is disabled: "-1"
    // stands for true and "0" for false. No name is set.
    for (int i = 0; i < 3; ++i)
      Builds.Add({{"idbuilds", QStringLiteral("B%1").arg(i)},
                  {"order", QString::number(i)},
                  {"kind", QString::fromLatin1(kinds[i])},
                  {"enabled", i < 2 ? QStringLiteral("-1") : QStringLiteral("0")}});
    // Set on the clone that the build objects read through. An unnamed build is then read as, for
    // example, "Build chm documentation" for B0, while the name stored in Source stays empty.
    Builds.Clone->SetBusinessRulesID(QStringLiteral("ClientRules.Builds"));
    Status.Add({{"idstatus", QString::fromUtf16(data::DefaultStatusId)},
                {"caption", QStringLiteral("Complete")},
                {"color", QStringLiteral("65280")},
                {"order", QStringLiteral("0")}});
    const QString root = QString::fromUtf16(data::LibraryRootId);
    Items.Add({{"idlibraryitems", root},
               {"idparent", QString::fromUtf16(data::ProjectRootsParentId)},
               {"caption", QStringLiteral("Library")},
               {"kind", QStringLiteral("8")}});
    // Each entry is id, caption and kind. V1 is later set by its caption "Version" as a variable,
    // and F1 serves as the folder that L1 is moved into.
    const char* items[][3] = {{"F1", "folder", "8"}, {"L1", "pic", "1"}, {"M1", "map", "9"}, {"V1", "Version", "5"}};
    for (const auto& item : items)
      Items.Add({{"idlibraryitems", QString::fromLatin1(item[0])},
                 {"idparent", root},
                 {"caption", QString::fromLatin1(item[1])},
                 {"kind", QString::fromLatin1(item[2])}});
    vlx::data::RunDataSession().VlxBuilds = &FBuilds;
    vlx::data::RunDataSession().VlxBuildsEx = &FBuildsEx;
    vlx::data::RunDataSession().VlxBuildsMeta = &FBuildsMeta;
    vlx::data::RunDataSession().VlxBuildsMetaEx = &FBuildsMetaEx;
    vlx::data::RunDataSession().VlxTags = &FTags;
    vlx::data::RunDataSession().VlxTopicsTags = &FTopicsTags;
    vlx::data::RunDataSession().VlxBuildsTags = &FBuildsTags;
    vlx::data::RunDataSession().VlxBuildsTagsEx = &FBuildsTagsEx;
    vlx::data::RunDataSession().VlxStatus = &FStatus;
    vlx::data::RunDataSession().VlxLibraryItems = &FItems;
    vlx::data::RunDataSession().VlxLibraryItemsEx = &FItemsEx;
  }
  void TearDown() override {
    // A test can leave pending content in FItems, as the library test does for L1, so its updates
    // are cancelled before the pointers are withdrawn.
    FItems._CancelUpdates();
    vlx::data::RunDataSession().VlxBuilds = nullptr;
    vlx::data::RunDataSession().VlxBuildsEx = nullptr;
    vlx::data::RunDataSession().VlxBuildsMeta = nullptr;
    vlx::data::RunDataSession().VlxBuildsMetaEx = nullptr;
    vlx::data::RunDataSession().VlxTags = nullptr;
    vlx::data::RunDataSession().VlxTopicsTags = nullptr;
    vlx::data::RunDataSession().VlxBuildsTags = nullptr;
    vlx::data::RunDataSession().VlxBuildsTagsEx = nullptr;
    vlx::data::RunDataSession().VlxStatus = nullptr;
    vlx::data::RunDataSession().VlxLibraryItemsEx = nullptr;
    // Runs last, mirroring SetUp. It also clears VlxLibraryItems, which is why that pointer does
    // not appear in the list above.
    ScriptData::TearDown();
  }
  // The ASSERT leaves only this helper, not the calling test, so checks written after the call
  // still run when the script has failed. GoogleTest allows ASSERT only in functions returning
  // void.
  static void ExpectOutput(const QString& aScript, const QString& anOutput) {
    const TScriptRun r = Run(aScript);
    ASSERT_TRUE(r.Ran) << r.Error.FLine << ": " << r.Error.FMessage.toStdString();
    EXPECT_EQ(r.Output, anOutput);
  }

  TTable Builds{QStringLiteral("builds")};
  TTable BuildsMeta{QStringLiteral("buildsmeta")};
  TTable Tags{QStringLiteral("tags")};
  TTable TopicsTags{QStringLiteral("topics_tags")};
  TTable BuildsTags{QStringLiteral("builds_tags")};
  TTable Status{QStringLiteral("status")};
  TTable Items{QStringLiteral("libraryitems")};
  // The plain and the extended object of a pair work on one clone, so a value written through
  // VlxBuilds is read by VlxBuildsEx without any refresh. The same holds for the build metas and
  // the library items.
  data::TVlxBuilds FBuilds{vlx::data::RunDataSession(), Builds.Clone.get()};
  data::TVlxBuildsEx FBuildsEx{vlx::data::RunDataSession(), Builds.Clone.get()};
  data::TVlxBuildsMeta FBuildsMeta{vlx::data::RunDataSession(), BuildsMeta.Clone.get()};
  data::TVlxBuildsMetaEx FBuildsMetaEx{vlx::data::RunDataSession(), BuildsMeta.Clone.get()};
  data::TVlxTags FTags{vlx::data::RunDataSession(), Tags.Clone.get()};
  data::TVlxTopicsTags FTopicsTags{vlx::data::RunDataSession(), TopicsTags.Clone.get()};
  data::TVlxBuildsTags FBuildsTags{vlx::data::RunDataSession(), BuildsTags.Clone.get()};
  // Takes the session alone and no table, unlike its neighbours.
  data::TVlxBuildsTagsEx FBuildsTagsEx{vlx::data::RunDataSession()};
  data::TVlxStatus FStatus{vlx::data::RunDataSession(), Status.Clone.get()};
  data::TVlxLibraryItems FItems{vlx::data::RunDataSession(), Items.Clone.get()};
  data::TVlxLibraryItemsEx FItemsEx{vlx::data::RunDataSession(), Items.Clone.get()};
};

// Walking by GetBuildNext ends with an empty id. The name filters ignore case and also match
// generated names: the three entries of only select all builds, excluding 'web' leaves 2 with or
// without only, and two nil lists give 3, hence "223". The result follows the build order after
// the move, B2, B0, B1, and not the order of the filter list.
TEST_F(ScriptDataProject, AScriptWalksTheBuildsAndFiltersThemByTheNamesTheClientRuleReads) {
  ExpectOutput(
      QStringLiteral(
          "var b: TVlxBuildInfoArray; only, excl: TStringList; i: Integer; id: string; x: TVlxBuildsEx;\n"
          "begin\n"
          "  id := VlxBuilds.GetBuildFirst;\n"
          "  while id <> '' do begin Write(VlxBuilds.GetBuildName(id), ';'); id := VlxBuilds.GetBuildNext(id); end;\n"
          "  WriteLn;\n"
          "  VlxBuilds.SetBuildName('B1', 'We'#9'b');\n"
          "  VlxBuilds.MoveBuildFirst('B2');\n"
          "  only := TStringList.Create; only.Add('WEB'); only.Add('build chm documentation'); only.Add('Build word "
          "documentation');\n"
          "  excl := TStringList.Create; excl.Add('web');\n"
          "  b := VlxBuildsEx.GetBuildListFilteredByName(only, nil);\n"
          "  for i := 0 to High(b) do Write(b[i].Id, ':', b[i].Name, ':', b[i].Kind, ':', b[i].Enabled, ':', "
          "b[i].Order, ' ');\n"
          "  WriteLn(Length(VlxBuildsEx.GetBuildListFilteredByName(only, excl)), "
          "Length(VlxBuildsEx.GetBuildListFilteredByName(nil, excl)),\n"
          "          Length(VlxBuildsEx.GetBuildListFilteredByName(nil, nil)));\n"
          "  only.Free; excl.Free;\n"
          "  WriteLn(VlxBuildsEx.GetBuildByName('BUILD CHM DOCUMENTATION'), ' ', VlxBuilds.GetBuildWithName('web'), ' "
          "[',\n"
          "          VlxBuildsEx.GetValidBuildOutput('B0', ' D:\\x.chm '), '] ', VlxBuilds.GetBuildEnabled('NOPE'));\n"
          "  x := TVlxBuildsEx.Create(VlxBuilds.DataTable);\n"
          "  VlxBuilds.SetBuildTemplate('B1', 'Mine');\n"
          "  WriteLn(x.GetBuildTemplateOrDefault('B1'), ' [', x.GetBuildTemplateOrDefault('B0'), '] ', x.ClassName); "
          "x.Free;\n"
          "end."),
      QStringLiteral(
          "Build chm documentation;Build html documentation;Build word documentation;\n"
          "B2:Build word documentation:word:FALSE:0 B0:Build chm documentation:chm:TRUE:1 B1:Web:html:TRUE:2 223\n"
          "B0 B1 [D:\\x.chm] TRUE\n"
          "Mine [] TVlxBuildsEx"));
  // The script passed a name with a tab inside, and the stored name has lost it.
  EXPECT_EQ(Builds.Values(QStringLiteral("idbuilds"), QStringLiteral("B1"), QStringLiteral("name")),
            QStringList{QStringLiteral("Web")});
  EXPECT_EQ(Builds.Values(QStringLiteral("idbuilds"), QStringLiteral("B0"), QStringLiteral("name")),
            QStringList{QString()})
      << "the generated name is only read, never stored";
}

// A record field without an override reads as an empty string or -1. The script changes the record
// it has read and writes it back whole, so Charset, which it did not touch, stays -1. The title
// can also be read through VlxBuildsMeta under its own key, since both objects use one table.
// After the reset, title and language are back to empty and -1.
TEST_F(ScriptDataProject, BuildOverridesTravelAsWholeRecords) {
  ExpectOutput(
      QStringLiteral("var p: TVlxProjectSettings; f: TVlxProjectDateTimeFormat;\n"
                     "begin\n"
                     "  WriteLn(VlxBuildsMetaEx.GetChmButtonVisibilityHex('B0'), ' ', "
                     "VlxBuildsMetaEx.GetChmNavigationPaneStyleHex('B0'));\n"
                     "  p := VlxBuildsMetaEx.GetProjectSettingsOverrides('B0', False);\n"
                     "  WriteLn('[', p.Title, p.Comment, '] ', p.Language, ' ', p.Charset);\n"
                     "  p.Title := 'Other title'; p.Comment := 'c'; p.Language := 1036;\n"
                     "  VlxBuildsMetaEx.SetProjectSettingsOverrides('B0', p);\n"
                     "  f.Date := 'yyyy'; f.YearLong := 'YY'; VlxBuildsMetaEx.SetProjectDateTimeOverrides('B0', f);\n"
                     "  p := VlxBuildsMetaEx.GetProjectSettingsOverrides('B0', False);\n"
                     "  f := VlxBuildsMetaEx.GetProjectDateTimeFormatOverrides('B0', False);\n"
                     "  WriteLn(p.Title, ' ', p.Comment, ' ', p.Language, ' ', p.Charset, ' ', f.Date, ' [', f.Time, "
                     "'] ', f.YearLong, ' ',\n"
                     "          VlxBuildsMeta.GetItemMetaStringValue('B0', 'ProjectSettingsOverride_caption', ''));\n"
                     "  VlxBuildsMetaEx.ResetProjectSettingsOverrides('B0');\n"
                     "  p := VlxBuildsMetaEx.GetProjectSettingsOverrides('B0', False);\n"
                     "  WriteLn('[', p.Title, '] ', p.Language, ' ', VlxBuildsMetaEx is TVlxBuildsMeta);\n"
                     "end."),
      QStringLiteral("0x304E 0x61520\n[] -1 -1\nOther title c 1036 -1 yyyy [] YY Other title\n[] -1 TRUE"));
}

// Creating ' Beta ' trims the name, while 'chm' is refused with an empty result because it is a
// system tag; one own tag and eight system tags make 9. Links need an existing tag and an existing
// build. T1 carries Beta and is therefore included in B1, which has Beta too, but not in B0.
TEST_F(ScriptDataProject, TagsLinksConditionListsAndStatuses) {
  ExpectOutput(
      QStringLiteral("var l: TStringList; a: TStringDynArray; s: TVlxStatusInfoArray; id: string; i: Integer;\n"
                     "begin\n"
                     "  WriteLn('[', VlxTags.CreateTag(' Beta '), '] [', VlxTags.CreateTag('chm'), '] ', "
                     "VlxTags.GetTagCount(True), ' ',\n"
                     "          VlxTags.IsSystemTag(' PDF '));\n"
                     "  l := VlxTags.GetTagListAll; WriteLn(l.Count, ' ', l[0], ' ', l[8]); l.Free;\n"
                     "  WriteLn(VlxTopicsTags.AssociateTopicWithTag('T1', 'Beta'), ' ', "
                     "VlxTopicsTags.AssociateTopicWithTag('T1', 'nope'), ' ',\n"
                     "          VlxBuildsTags.AssociateBuildWithTag('B1', 'Beta'), ' ', "
                     "VlxBuildsTags.AssociateBuildWithTag('NOPE', 'Beta'));\n"
                     "  a := VlxTopicsTags.GetTopicsAssociatedWithTag('Beta');\n"
                     "  WriteLn(Length(a), a[0], ' ', Length(VlxBuildsTags.GetTagsAssociatedWithBuild('B1')), ' ',\n"
                     "          VlxBuildsTagsEx.IsTopicIncludedInBuild('T1', 'B1'), ' ', "
                     "VlxBuildsTagsEx.IsTopicIncludedInBuild('T1', 'B0'));\n"
                     "  l := TStringList.Create;\n"
                     "  VlxBuildsTagsEx.ConditionAdd('beta', l); VlxBuildsTagsEx.ConditionAdd('unknown', l); "
                     "VlxBuildsTagsEx.ConditionAdd('Beta', l);\n"
                     "  Write(l.CommaText, ' ');\n"
                     "  VlxBuildsTagsEx.ConditionInvert(l); Write(l.CommaText, ' ');\n"
                     "  WriteLn(VlxBuildsTagsEx.ConditionRemove('pdf', l), VlxBuildsTagsEx.ConditionRemove('pdf', l), "
                     "' ', l.Count);\n"
                     "  VlxBuildsTagsEx.ConditionReset(l); WriteLn(l.Count); l.Free;\n"
                     "  id := VlxStatus.CreateStatus;\n"
                     "  VlxStatus.SetStatusColor(id, 16744512); VlxStatus.SetStatusCaption(id, 'Review');\n"
                     "  s := VlxStatus.GetStatusList;\n"
                     "  for i := 0 to High(s) do Write(s[i].Caption, ':', s[i].Color, ':', s[i].Order, ' ');\n"
                     "  WriteLn(VlxStatus.GetStatusByCaption('REVIEW') = id, ' ', VlxStatus.GetStatusColor(id), ' ', "
                     "VlxStatus.DeleteStatus(id), ' ',\n"
                     "          VlxStatus.GetStatusCount);\n"
                     "end."),
      QStringLiteral("[Beta] [] 9 TRUE\n9 Beta word\nTRUE FALSE TRUE FALSE\n1T1 1 TRUE FALSE\n"
                     "BETA chm,code,epub,html,mobi,pdf,qthelp,word TRUEFALSE 7\n9\n"
                     "Complete:65280:0 Review:16744512:1 TRUE 16744512 TRUE 1"));
}

// An empty kind list means no restriction and gives all 5 items, the root included. Moving F1
// beside L1 fails because L1 lies in F1 by then, so the folder would end up inside itself. Setting
// nil as content is refused and keeps what was there: the size read afterwards is still 5.
TEST_F(ScriptDataProject, LibraryItemsByKindMovesContentsAndVariables) {
  ExpectOutput(
      QStringLiteral(
          "var l: TVlxLibraryItemsInfoArray; i: Integer; m: TStringStream; c: TMemoryStream;\n"
          "begin\n"
          "  l := VlxLibraryItems.GetItemList([9, 1]);\n"
          "  for i := 0 to High(l) do Write(l[i].Id, ':', l[i].Caption, ':', l[i].Kind, ' ');\n"
          "  WriteLn(Length(VlxLibraryItems.GetItemList([])));\n"
          "  WriteLn(VlxLibraryItems.MoveItem('L1', 'F1', vlamAddChild), ' ', VlxLibraryItems.GetItemParent('L1'), ' "
          "',\n"
          "          VlxLibraryItems.MoveItem('F1', 'L1', vlamAdd));\n"
          "  m := TStringStream.Create('abc'#0'd');\n"
          "  WriteLn(VlxLibraryItems.SetItemContent('L1', m), ' ', VlxLibraryItems.SetItemContent('L1', nil), ' ',\n"
          "          VlxLibraryItems.SetItemContent('NOPE', m)); m.Free;\n"
          "  c := VlxLibraryItems.GetItemContent('L1');\n"
          "  WriteLn(c.Size, ' ', c.Position, ' ', VlxLibraryItems.GetItemContent('NOPE') = nil); c.Free;\n"
          "  VlxLibraryItemsEx.SetVariableValueByName('Version', '1.2');\n"
          "  WriteLn(VlxLibraryItems.GetItemContentAsText('V1'), ' ', VlxLibraryItemsEx.FilterCaptionString('My "
          "Picture (final).png'),\n"
          "          ' ', VlxLibraryItems.GetItemKind('NOPE'), ' ', VlxLibraryItems.GetItemByCaption('Version'));\n"
          "end."),
      QStringLiteral("M1:map:9 L1:pic:1 5\nTRUE F1 FALSE\nTRUE FALSE FALSE\n5 0 TRUE\n1.2 My Picture finalpng -1 V1"));
  ASSERT_TRUE(FItems.HasPendingContent(QStringLiteral("L1")));
  // The expected bytes contain a zero, so the length 5 is given explicitly. Reading from the C++
  // object confirms that neither the script string nor the stream cut the content at that zero.
  EXPECT_EQ(FItems.GetItemContent(QStringLiteral("L1")), QByteArray("abc\0d", 5)) << "the bytes went through unchanged";
}

// Business objects reach the script engine as untyped pointers, as the cast in the key-only meta
// test shows. That works only while the conversion to TVlxFuncBase does not move the address. A
// class that gained another base in front of it would fail here instead of misbehaving in scripts.
TEST(ScriptDataHost, EveryClassKeepsItsBusinessObjectBaseAtItsOwnAddress) {
  // Has no schema and is not opened, since the test compares addresses and calls no method of the
  // objects.
  TMemDataTable table(QStringLiteral("t"));
  // The cast to the base class applies any offset the compiler needs; casting the object straight
  // to void* does not. The two are equal exactly when the base lies at the start of the object.
  auto same = [](auto* aObject) {
    return static_cast<void*>(static_cast<data::TVlxFuncBase*>(aObject)) == static_cast<void*>(aObject);
  };
  data::TVlxProjects projects(vlx::data::RunDataSession(), &table);
  data::TVlxTopicsMeta topicsMeta(vlx::data::RunDataSession(), &table);
  data::TVlxLibraryItemsMeta itemsMeta(vlx::data::RunDataSession(), &table);
  data::TVlxMeta meta(vlx::data::RunDataSession(), &table);
  data::TVlxTopicsProperties properties(vlx::data::RunDataSession(), &table);
  data::TVlxLibraryItems items(vlx::data::RunDataSession(), &table);
  data::TVlxTopicsEx topicsEx(vlx::data::RunDataSession(), &table);
  data::TVlxBuilds builds(vlx::data::RunDataSession(), &table);
  data::TVlxBuildsEx buildsEx(vlx::data::RunDataSession(), &table);
  data::TVlxBuildsMetaEx buildsMetaEx(vlx::data::RunDataSession(), &table);
  data::TVlxTopicsTags topicsTags(vlx::data::RunDataSession(), &table);
  data::TVlxBuildsTags buildsTags(vlx::data::RunDataSession(), &table);
  data::TVlxTags tags(vlx::data::RunDataSession(), &table);
  data::TVlxStatus status(vlx::data::RunDataSession(), &table);
  data::TVlxLibraryItemsEx itemsEx(vlx::data::RunDataSession(), &table);
  EXPECT_TRUE(same(&projects) && same(&topicsMeta) && same(&itemsMeta) && same(&meta) && same(&properties) &&
              same(&items) && same(&topicsEx));
  EXPECT_TRUE(same(&builds) && same(&buildsEx) && same(&buildsMetaEx) && same(&topicsTags) && same(&buildsTags) &&
              same(&tags) && same(&status) && same(&itemsEx));
}

}  // namespace
}  // namespace vlx::shell
