// The builds objects over a builds table as a new project has it.
#include "data/builds/func_builds.h"

#include "data/session/data_session.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "platform/di/container.h"
#include "platform/rtl/ids.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "shared/schema/table_rules.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {
namespace {

using dataset::TFilter;
using dataset::TValue;

// A client rule that reads every name with a mark, to show which reader is used.
class TMarkingBuildsRules : public schema::TbuildsDataTableRules {
 public:
  using TbuildsDataTableRules::TbuildsDataTableRules;
  // The mark goes in front of whatever the typed rule returns, so even an empty stored name reads
  // as "rule:" and is no longer empty.
  QString GetnameValue() const override { return QStringLiteral("rule:") + TbuildsDataTableRules::GetnameValue(); }
};
const QString MarkingRulesId = QStringLiteral("Test.MarkingBuilds");

// Every fixture object calls this when it is made, while the registrations are process-wide, so
// the static flag lets only the first call register.
void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  schema::RegisterTypedTableRules();
  dataset::RegisterDataTableRulesClass<TMarkingBuildsRules>(MarkingRulesId);
}

// The position in this list gives a build both its id and its starting order: chm is B0 with order
// 0, html is B1, qthelp is B6. The tests rely on these positions, so reordering the list breaks
// their expectations.
const QStringList Kinds = {"chm", "html", "word", "pdf", "epub", "mobi", "qthelp"};

// Gives each test a fresh table of seven builds. The builds objects work on Table.Clone, while the
// tests prepare and check rows through Table.Source, so a check sees what was really stored and
// not the object's own view of it.
class FuncBuildsTest : public TFuncTest {
 protected:
  void SetUp() override {
    TFuncTest::SetUp();
    // As a new project has them: one per kind, orders 0..6, no names, enabled.
    for (int i = 0; i < Kinds.size(); ++i)
      Table.Add({{"idbuilds", Id(i)}, {"order", QString::number(i)}, {"kind", Kinds[i]}, {"enabled", "-1"}});
    // The session is shared by the tests, so anything an earlier one installed is cleared. Without
    // a session builds object, Ex has to search by itself.
    vlx::data::RunDataSession().VlxBuildTemplateLookup = {};
    vlx::data::RunDataSession().VlxBuilds = nullptr;
  }
  // A test may install functions that capture its own locals by reference, as the output test does
  // with its list of calls, so they must not stay in the session after the test.
  void TearDown() override { vlx::data::RunDataSession().VlxBuildTemplateLookup = {}; }
  static QString Id(int i) { return QStringLiteral("B%1").arg(i); }
  // "id=value" of an integer field for every row in natural order ("id=<null>" for a null).
  QStringList Ints(const QString& aField) const {
    QStringList result;
    const dataset::TTableData data = Table.Source->SaveData();
    const int id = Table.Source->FieldIndex(QStringLiteral("idbuilds")), field = Table.Source->FieldIndex(aField);
    for (qsizetype r = 0; r < data.RowCount(); ++r) {
      // A null is told apart from 0 here because the builds object does not: GetBuildOrder answers
      // 0 for both.
      const TValue& v = data.Cell(r, field);
      result << data.Cell(r, id).Text() + u'=' + (v.IsNull() ? QStringLiteral("<null>") : QString::number(v.Int()));
    }
    return result;
  }
  QStringList Orders() const { return Ints(QStringLiteral("order")); }
  QStringList ListIds(const TVlxBuildInfoArray& aList) const {
    QStringList ids;
    for (const TVlxBuildInfo& b : aList) ids << b.Id;
    return ids;
  }
  // Before the objects, which resolve the services when made.
  struct TRegistered {
    // Members are made in the order they are declared, so this one has to stay above Table, Builds
    // and Ex.
    TRegistered() { RegisterOnce(); }
  } Registered;
  // Has to be declared before Builds and Ex, which take its clone when made and, being destroyed
  // in reverse order, are gone before it.
  TTestTable Table{QStringLiteral("builds")};
  // Both objects share one clone, so a filter, sort or rules id set on it affects both.
  TVlxBuilds Builds{vlx::data::RunDataSession(), Table.Clone.get()};
  TVlxBuildsEx Ex{vlx::data::RunDataSession(), Table.Clone.get()};
};

// A new build takes the order after the highest one, here 6 + 1 = 7, and starts disabled and
// without a kind.
TEST_F(FuncBuildsTest, CreateBuildIsNamedNewBuildAndPlacedLast) {
  const QString id = Builds.CreateBuild();
  EXPECT_TRUE(rtl::IsValidId(id)) << id.toStdString();
  EXPECT_EQ(Builds.GetBuildOrder(id), 7);
  EXPECT_EQ(Builds.GetBuildName(id), QStringLiteral("New build"));
  EXPECT_EQ(Builds.GetBuildLast(), id);
  EXPECT_FALSE(Builds.GetBuildEnabled(id));
  EXPECT_EQ(Builds.GetBuildKind(id), QString());

  // With no build left there is no last order to count from, so the next build starts again at 0.
  Builds.DeleteAllBuilds();
  EXPECT_EQ(Table.Source->RecordCount(), 0);
  const QString only = Builds.CreateBuild();
  EXPECT_EQ(Orders(), QStringList{only + QStringLiteral("=0")});
  EXPECT_TRUE(LoggedTitles().isEmpty());
}

// A move makes room by adding 1 to the builds behind the new place and never closes the gap it
// leaves, so the orders stay distinct but need not be consecutive.
TEST_F(FuncBuildsTest, MovesRenumberTheBuildsInBuildOrder) {
  const QString unknown = QStringLiteral("NOPE");
  // Worked example: B5 after B2 takes 2 + 1 = 3, B3 and B4 go from 3 and 4 to 4 and 5, and B6 goes
  // from 6 to 7 although B5 has left 5. A move to the end takes the last order plus 1, so B6 gets
  // 7 even when it is already last, while moving the first build to the front changes nothing.
  const struct {
    const char* Move;
    QString B, R;
    QStringList Orders;
  } cases[] = {
      {"after", Id(5), Id(2), {"B0=0", "B1=1", "B2=2", "B3=4", "B4=5", "B5=3", "B6=7"}},
      {"before", Id(5), Id(2), {"B0=0", "B1=1", "B2=3", "B3=4", "B4=5", "B5=2", "B6=7"}},
      {"after", Id(1), Id(6), {"B0=0", "B1=7", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"before", Id(6), Id(0), {"B0=1", "B1=2", "B2=3", "B3=4", "B4=5", "B5=6", "B6=0"}},
      {"first", Id(4), {}, {"B0=1", "B1=2", "B2=3", "B3=4", "B4=0", "B5=6", "B6=7"}},
      {"last", Id(6), {}, {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=7"}},
      {"last", Id(2), {}, {"B0=0", "B1=1", "B2=7", "B3=3", "B4=4", "B5=5", "B6=6"}},
      // Nothing changes:
      {"after", Id(2), Id(2), {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"before", Id(2), Id(2), {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"first", Id(0), {}, {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"after", unknown, Id(2), {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"before", Id(2), unknown, {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"first", unknown, {}, {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
      {"last", unknown, {}, {"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.Move), c.B, c.R).toStdString());
    // Every case starts from orders 0..6 again, as the cases share one table and the previous move
    // has left its own numbers and gaps.
    for (int i = 0; i < Kinds.size(); ++i) {
      Table.Source->Locate(QStringLiteral("idbuilds"), {TValue(Id(i))});
      Table.Source->Edit();
      Table.Source->FieldByName(QStringLiteral("order")).SetAsInteger(i);
      Table.Source->Post();
    }
    // Made a std::string so that == compares the text; two char pointers would be compared by
    // address.
    const std::string move = c.Move;
    if (move == "after") Builds.MoveBuildAfter(c.B, c.R);
    if (move == "before") Builds.MoveBuildBefore(c.B, c.R);
    if (move == "first") Builds.MoveBuildFirst(c.B);
    if (move == "last") Builds.MoveBuildLast(c.B);
    EXPECT_EQ(Orders(), c.Orders);
    // The list follows the new orders, and the clone's sort is put back.
    QStringList byOrder = c.Orders;
    // Sorts by the number behind the equals sign, so "B5=3" counts as 3. Orders within a case are
    // distinct, so the unstable sort still gives one possible result.
    std::sort(byOrder.begin(), byOrder.end(), [](const QString& a, const QString& b) {
      return a.section(u'=', 1).toInt() < b.section(u'=', 1).toInt();
    });
    QStringList ids;
    for (const QString& row : byOrder) ids << row.section(u'=', 0, 0);
    EXPECT_EQ(ListIds(Builds.GetBuildList()), ids);
    EXPECT_TRUE(Table.Clone->SortFieldNames().isEmpty());
  }
  // Unknown ids and moves onto the build itself are passed over quietly; they are not logged as
  // errors.
  EXPECT_TRUE(LoggedTitles().isEmpty());
}

// The neighbours are found by order and not by counting: after B3 moves to the front B2 has order
// 3 and B4 has 5, and the walk still steps from one to the other over the gap.
TEST_F(FuncBuildsTest, WalksFollowBuildOrderWithNullOrdersFirst) {
  Builds.MoveBuildFirst(Id(3));  // B3 first
  EXPECT_EQ(Builds.GetBuildFirst(), Id(3));
  EXPECT_EQ(Builds.GetBuildLast(), Id(6));
  EXPECT_EQ(Builds.GetBuildNext(Id(3)), Id(0));
  EXPECT_EQ(Builds.GetBuildNext(Id(2)), Id(4));
  EXPECT_EQ(Builds.GetBuildPrevious(Id(4)), Id(2));
  EXPECT_EQ(Builds.GetBuildPrevious(Id(0)), Id(3));
  for (const QString& none :
       {Builds.GetBuildNext(Id(6)), Builds.GetBuildPrevious(Id(3)), Builds.GetBuildNext(QStringLiteral("NOPE")),
        Builds.GetBuildPrevious(QStringLiteral("NOPE"))})
    EXPECT_EQ(none, QString());

  // Clears the order of B5 in the source. It then sorts ahead of B3, whose order is 0, although
  // GetBuildOrder reports 0 for B5 as well.
  Table.Source->Locate(QStringLiteral("idbuilds"), {TValue(Id(5))});
  Table.Source->Edit();
  Table.Source->FieldByName(QStringLiteral("order")).Clear();
  Table.Source->Post();
  EXPECT_EQ(Builds.GetBuildFirst(), Id(5));
  EXPECT_EQ(Builds.GetBuildOrder(Id(5)), 0);
  // The kind is matched ignoring case, and a kind that no build has gives an empty id.
  EXPECT_EQ(Builds.GetBuildFirstOfKind(QStringLiteral("HTML")), Id(1));
  EXPECT_EQ(Builds.GetBuildFirstOfKind(QStringLiteral("code")), QString());
}

// The only build is both first and last and has no neighbours. On an empty table every search
// gives an empty id and the list is empty.
TEST_F(FuncBuildsTest, WalksOverASingleBuildAndAnEmptyTable) {
  for (int i = 1; i < Kinds.size(); ++i) Builds.DeleteBuild(Id(i));
  EXPECT_EQ(Builds.GetBuildFirst(), Id(0));
  EXPECT_EQ(Builds.GetBuildLast(), Id(0));
  EXPECT_EQ(Builds.GetBuildNext(Id(0)), QString());
  EXPECT_EQ(Builds.GetBuildPrevious(Id(0)), QString());
  Builds.DeleteBuild(Id(0));
  EXPECT_EQ(Table.Source->RecordCount(), 0);
  for (const QString& none : {Builds.GetBuildFirst(), Builds.GetBuildLast(), Builds.GetBuildFirstOfKind("chm"),
                              Builds.GetBuildWithName("Build chm documentation")})
    EXPECT_EQ(none, QString());
  EXPECT_TRUE(Builds.GetBuildList().empty());
}

TEST_F(FuncBuildsTest, EnabledFlagReadsAndWrites) {
  EXPECT_TRUE(Builds.GetBuildEnabled(Id(0)));
  // An unknown build counts as enabled, unlike an existing build whose flag is null, which reads
  // as disabled further down.
  EXPECT_TRUE(Builds.GetBuildEnabled(QStringLiteral("NOPE")));
  Builds.SetBuildEnabled(Id(0), false);
  Builds.SetBuildEnabled(Id(1), false);
  Builds.SetBuildEnabled(Id(1), true);
  Builds.SetBuildEnabled(QStringLiteral("NOPE"), false);
  EXPECT_FALSE(Builds.GetBuildEnabled(Id(0)));
  // True is stored as -1 and false as 0. B2 was not touched and shows that writing to the unknown
  // id changed no other row.
  EXPECT_EQ(Ints(QStringLiteral("enabled")).mid(0, 3), (QStringList{"B0=0", "B1=-1", "B2=-1"}));
  Table.Source->Locate(QStringLiteral("idbuilds"), {TValue(Id(2))});
  Table.Source->Edit();
  Table.Source->FieldByName(QStringLiteral("enabled")).Clear();
  Table.Source->Post();
  EXPECT_FALSE(Builds.GetBuildEnabled(Id(2)));
  const TVlxBuildInfoArray list = Builds.GetBuildList();
  EXPECT_EQ((std::vector<bool>{list[0].Enabled, list[1].Enabled, list[2].Enabled}),
            (std::vector<bool>{false, true, false}));
}

TEST_F(FuncBuildsTest, FieldsAndTheListCarryEveryValue) {
  Builds.SetBuildName(Id(1), QStringLiteral("Web"));
  Builds.SetBuildKind(Id(1), QStringLiteral("code"));
  Builds.SetBuildOutput(Id(1), QStringLiteral("/out/web.h"));
  Builds.SetBuildTemplate(Id(1), QStringLiteral("Plain"));
  // Setting a field of an unknown build must not add a row, so the count stays at 7.
  Builds.SetBuildName(QStringLiteral("NOPE"), QStringLiteral("x"));
  EXPECT_EQ(Table.Source->RecordCount(), 7);
  const TVlxBuildInfoArray list = Builds.GetBuildList();
  // Stops the test here on a wrong size, since the elements are indexed below.
  ASSERT_EQ(list.size(), 7u);
  const TVlxBuildInfo& b = list[1];
  EXPECT_EQ((QStringList{b.Id, b.Kind, b.Name, QString::number(b.Order), b.Output, b.Template}),
            (QStringList{Id(1), "code", "Web", "1", "/out/web.h", "Plain"}));
  // No name is stored for B0, so the list carries one generated from its kind.
  EXPECT_EQ(list[0].Name, QStringLiteral("Build chm documentation"));
  EXPECT_EQ(Builds.GetBuildOutput(Id(1)), QStringLiteral("/out/web.h"));
  EXPECT_EQ(Builds.GetBuildTemplate(Id(1)), QStringLiteral("Plain"));
  for (const QString& none : {Builds.GetBuildKind("NOPE"), Builds.GetBuildName("NOPE"), Builds.GetBuildOutput("NOPE"),
                              Builds.GetBuildTemplate("NOPE")})
    EXPECT_EQ(none, QString());
  EXPECT_EQ(Builds.GetBuildOrder(QStringLiteral("NOPE")), 0);
}

TEST_F(FuncBuildsTest, NamesMatchIgnoringCaseIncludingTheGeneratedName) {
  Builds.SetBuildName(Id(1), QStringLiteral("Web"));
  // A caller's filter that hides every build does not hide them from the search, and stays.
  Table.Clone->SetFilter(TFilter::Equal(QStringLiteral("kind"), TValue("none")));
  Table.Clone->SetFiltered(true);
  EXPECT_EQ(Builds.GetBuildWithName(QStringLiteral("BUILD CHM DOCUMENTATION")), Id(0));
  EXPECT_EQ(Builds.GetBuildWithName(QStringLiteral("web")), Id(1));
  EXPECT_EQ(Ex.GetBuildByName(QStringLiteral("WEB")), Id(1));
  // The generated name of B1 stopped matching once a name was stored, as only the name a build
  // shows is searched.
  EXPECT_EQ(Builds.GetBuildWithName(QStringLiteral("Build html documentation")), QString());
  // The text is compared without trimming, so a trailing space prevents the match.
  EXPECT_EQ(Builds.GetBuildWithName(QStringLiteral("Web ")), QString());
  EXPECT_TRUE(Table.Clone->Filtered());
  // No visible row proves that the caller's filter is still in force after the searches.
  EXPECT_EQ(Table.Clone->RecordCount(), 0);
  Table.Clone->SetFiltered(false);

  // The session's builds object answers for the extended one when there is one.
  TVlxBuilds global(vlx::data::RunDataSession(), Table.Clone.get());
  // Points at a local object, so the pointer is cleared before the test ends.
  vlx::data::RunDataSession().VlxBuilds = &global;
  EXPECT_EQ(Ex.GetBuildByName(QStringLiteral("build word documentation")), Id(2));
  vlx::data::RunDataSession().VlxBuilds = nullptr;
}

// Reading, listing and searching all go through the rules set on the clone. The generated name is
// used only when the rule returns an empty one, so under the marking rule B0 is listed as "rule:"
// and not as "Build chm documentation".
TEST_F(FuncBuildsTest, NamesAreReadThroughTheTablesRule) {
  Table.Clone->SetBusinessRulesID(MarkingRulesId);
  Builds.SetBuildName(Id(1), QStringLiteral("Web"));
  EXPECT_EQ(Builds.GetBuildName(Id(1)), QStringLiteral("rule:Web"));
  EXPECT_EQ(Builds.GetBuildList()[0].Name, QStringLiteral("rule:"));
  EXPECT_EQ(Builds.GetBuildWithName(QStringLiteral("RULE:WEB")), Id(1));
  // The plain typed rules read the stored name: the empty one is generated here.
  Table.Clone->SetBusinessRulesID(schema::TbuildsDataTableRules::RulesId());
  EXPECT_EQ(Builds.GetBuildName(Id(2)), QStringLiteral("Build word documentation"));
  EXPECT_EQ(Builds.GetBuildName(Id(1)), QStringLiteral("Web"));
}

// Both lists match names ignoring case, including generated ones, and Except wins over Only. A
// null list and an empty one both mean no restriction, and a name that no build has, such as
// "absent", is ignored.
TEST_F(FuncBuildsTest, FilteredListKeepsOnlyAndDropsExceptInBuildOrder) {
  Builds.SetBuildName(Id(1), QStringLiteral("Web"));
  Builds.MoveBuildFirst(Id(3));
  const QStringList web = {"Web"}, webLower = {"web"}, empty;
  const QStringList several = {"WEB", "build pdf documentation", "Build chm documentation", "absent"};
  // Worked example: with B3 moved to the front, the names in several pick pdf (B3), chm (B0) and
  // Web (B1). They come in build order and not in the order of the names; with web as Except, B1
  // drops out and B3, B0 remain.
  const struct {
    const QStringList *Only, *Except;
    QStringList Ids;
  } cases[] = {
      {&web, &webLower, {}},
      {&several, nullptr, {"B3", "B0", "B1"}},
      {&several, &web, {"B3", "B0"}},
      {nullptr, &several, {"B2", "B4", "B5", "B6"}},
      {&empty, &empty, {"B3", "B0", "B1", "B2", "B4", "B5", "B6"}},
      {nullptr, nullptr, {"B3", "B0", "B1", "B2", "B4", "B5", "B6"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ListIds(Ex.GetBuildListFilteredByName(c.Only, c.Except)), c.Ids);
}

// The build's own template comes first, then the default the session's lookup gives for its kind.
// An empty kind is not looked up, otherwise B2 would get "default-".
TEST_F(FuncBuildsTest, TemplateOrTheDefaultOfTheKind) {
  Builds.SetBuildTemplate(Id(0), QStringLiteral("Mine"));
  Builds.SetBuildKind(Id(2), QString());
  EXPECT_EQ(Ex.GetBuildTemplateOrDefault(Id(1)), QString());  // no catalogue installed
  vlx::data::RunDataSession().VlxBuildTemplateLookup = {
      [](const QString& aKind) { return QStringLiteral("default-") + aKind; }, {}};
  EXPECT_EQ(Ex.GetBuildTemplateOrDefault(Id(0)), QStringLiteral("Mine"));
  EXPECT_EQ(Ex.GetBuildTemplateOrDefault(Id(1)), QStringLiteral("default-html"));
  EXPECT_EQ(Ex.GetBuildTemplateOrDefault(Id(2)), QString());
  EXPECT_EQ(Ex.GetBuildTemplateOrDefault(QStringLiteral("NOPE")), QString());
}

// A given path is trimmed and returned as it is. Without one the path is made from the output
// folder, the trimmed build name, the project title and the extension the lookup gives for the
// template and kind.
TEST_F(FuncBuildsTest, ValidOutputIsTheGivenPathOrOneInTheOutputFolder) {
  di::ServiceLocator<services::IVlxCliOptionsSettings>()->SetOutputUserPath(QStringLiteral("/tmp/Out"));
  QStringList asked;
  vlx::data::RunDataSession().VlxBuildTemplateLookup = {
      [](const QString& aKind) { return QStringLiteral("default-") + aKind; },
      [&](const QString& aName, const QString& aKind) {
        // Records each call, so the test can show which outputs needed the extension and with
        // which template.
        asked << aName + u'/' + aKind;
        return aKind == QStringLiteral("html") ? QStringLiteral("html") : QStringLiteral("chm");
      }};
  Builds.SetBuildName(Id(1), QStringLiteral("  Web "));
  Builds.SetBuildTemplate(Id(1), QStringLiteral("Blue"));
  EXPECT_EQ(Ex.GetValidBuildOutput(Id(1), QStringLiteral(" D:\\x.chm ")), QStringLiteral("D:\\x.chm"));
  EXPECT_TRUE(asked.isEmpty());
  // No projects object here, so the file has no title.
  EXPECT_EQ(Ex.GetValidBuildOutput(Id(1), QStringLiteral("  ")), QStringLiteral("/tmp/Out/Web/.html"));
  EXPECT_EQ(Ex.GetValidBuildOutput(Id(0), QString()), QStringLiteral("/tmp/Out/Build chm documentation/.chm"));
  // An unknown build has nothing to make a path from, yet a path given for it is still returned.
  EXPECT_EQ(Ex.GetValidBuildOutput(QStringLiteral("NOPE"), QString()), QString());
  EXPECT_EQ(Ex.GetValidBuildOutput(QStringLiteral("NOPE"), QStringLiteral("/x.chm")), QStringLiteral("/x.chm"));
  // Only the two made paths asked for an extension: B1 with its own template, B0 with the default
  // of its kind.
  EXPECT_EQ(asked, (QStringList{"Blue/html", "default-chm/chm"}));
}

TEST_F(FuncBuildsTest, DefaultOutputNamesTheFolderAfterTheBuildAndTheFileAfterTheProject) {
  services::TVlxCliServiceStrings strings;
  auto filter = [&](const QString& s) { return strings.FilterAlphaNumericString(s, true, true, true); };
  // A blank name falls back to the kind. Slashes and backslashes become underscores, so
  // "../../etc" stays one folder named ".._.._etc", and a name or kind that is just ".." becomes
  // "__" so it cannot mean the parent folder. The title loses its accents, colon and parentheses
  // and is trimmed.
  const struct {
    QString Name, Kind, Title, Expected;
  } cases[] = {
      {"Web", "html", "My Help: Guide", "/Out/Web/My Help Guide.html"},
      {"  ", "html", " Café_x-1 (beta) ", "/Out/html/Cafe_x-1 beta.html"},
      {"../../etc", "html", "T", "/Out/.._.._etc/T.html"},
      {"..", "html", "T", "/Out/__/T.html"},
      {"", "..", "T", "/Out/__/T.html"},
      {"a\\b", "html", "T", "/Out/a_b/T.html"},
  };
  // The output folder is passed with a trailing slash, which must not be doubled in the result.
  for (const auto& c : cases)
    EXPECT_EQ(DefaultBuildOutput(QStringLiteral("/Out/"), c.Name, c.Kind, c.Title, QStringLiteral("html"), filter),
              c.Expected);
}

TEST_F(FuncBuildsTest, NothingHappensWithoutAnOpenProject) {
  // Closes only the clone the objects use; the source stays open, so its rows can be counted at
  // the end.
  Table.Clone->Close();
  EXPECT_EQ(Builds.CreateBuild(), QString());
  EXPECT_TRUE(Builds.GetBuildEnabled(Id(0)));
  EXPECT_TRUE(Builds.GetBuildList().empty());
  EXPECT_EQ(Builds.GetBuildFirst(), QString());
  Builds.MoveBuildFirst(Id(3));
  Builds.DeleteAllBuilds();
  // Even a given path is refused here, whereas with an open table it is returned for an unknown
  // build too.
  EXPECT_EQ(Ex.GetValidBuildOutput(Id(0), QStringLiteral("x")), QString());
  EXPECT_TRUE(Ex.GetBuildListFilteredByName(nullptr, nullptr).empty());
  EXPECT_EQ(Table.Source->RecordCount(), 7);
  EXPECT_TRUE(LoggedTitles().isEmpty());
}

// Each failing method cancels its edit, logs its own call with the arguments and lets the
// exception through to the caller.
TEST_F(FuncBuildsTest, RefusedChangesAreCancelledLoggedAndRaised) {
  Table.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(Builds.SetBuildEnabled(Id(0), false), dataset::EDatabaseError);
  EXPECT_THROW(Builds.MoveBuildAfter(Id(5), Id(2)), dataset::EDatabaseError);
  EXPECT_THROW(Builds.SetBuildName(Id(1), QStringLiteral("Web")), dataset::EDatabaseError);
  EXPECT_THROW(Builds.CreateBuild(), dataset::EDatabaseError);
  EXPECT_THROW(Builds.DeleteAllBuilds(), dataset::EDatabaseError);
  // Back in browse state, so no edit or insert is left pending on the clone.
  EXPECT_EQ(Table.Clone->State(), dataset::dsBrowse);
  // The move logs twice, first the inner step and then the move itself. The inner entry is B3
  // going from 3 to 4: room is made before B5 gets its new order, so a refusal there leaves B5
  // where it was.
  EXPECT_EQ(LoggedTitles(), (QStringList{
                                "TVlxBuilds.SetBuildEnabled(\"B0\", False)",
                                "TVlxBuilds._SetBuildOrder(\"B3\", 4)",
                                "TVlxBuilds.MoveBuildAfter(\"B5\", \"B2\")",
                                "TVlxBuilds.SetBuildName(\"B1\", \"Web\")",
                                "TVlxBuilds.CreateBuild",
                                "TVlxBuilds.DeleteAllBuilds",
                            }));
  RefuseChanges = false;
  EXPECT_EQ(Orders(), (QStringList{"B0=0", "B1=1", "B2=2", "B3=3", "B4=4", "B5=5", "B6=6"}));
  EXPECT_TRUE(Builds.GetBuildEnabled(Id(0)));
  EXPECT_EQ(Builds.GetBuildName(Id(1)), QStringLiteral("Build html documentation"));
}

}  // namespace
}  // namespace vlx::data::test
