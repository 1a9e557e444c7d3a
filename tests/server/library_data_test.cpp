// Table data through the real library: fetch filtered to the session's project, changes saved as
// deltas through the server rules, failed changes sent back, contents, and the refused entry
// points of the data service.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <functional>

#include "platform/dataset/binary.h"
#include "platform/remoting/exceptions.h"
#include "server/db/db_datetime.h"
#include "server/migrations/svr_migrations.h"
#include "server/server_version.h"
#include "shared/schema/datasets.h"
#include "tests/server/library_support.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

using dataset::TValue;
using namespace vlx::libvlx5;

// Key of the topic that a new project already contains; added topics get it as their parent, and
// EditRow looks it up to change the row.
const QString Root = QString(VlxIdRootTopic);

// Each test works on a project file of its own in its own temporary folder, with one logged-in
// client that already has that project open.
class LibraryDataTest : public ::testing::Test {
 protected:
  // The file must exist before OpenProject. The fatal assertion on the returned id keeps a test
  // body from running against a session without the right project.
  void SetUp() override {
    FFile = FFolder.File(QStringLiteral("data.vlx"));
    FProjectId = MakeNewProject(FFile);
    FClient.LogIn();
    ASSERT_EQ(FClient.Project.OpenProject(FFile, false), FProjectId);
  }
  // Closes the project and reads the file directly.
  std::unique_ptr<TVlxDbConnection> Closed() {
    // The session lets go of the file first, so the queries see what was really stored. Afterwards
    // the session has no project: a test resets the returned connection and calls OpenProject
    // before it uses the client for project data again.
    FClient.Project.CloseProject();
    return OpenDb(FFile);
  }
  // Works on the current row, so call it between Append or EditRow and Post.
  void Set(dataset::TMemDataTable& aTable, const QString& aField, const TValue& aValue) {
    aTable.FieldByName(aField).SetValue(aValue);
  }
  // Searches by the first primary key field of the table's schema and leaves the row in edit
  // state; the caller sets fields and then posts. The assertion returns from this helper only, so
  // a missing key is recorded as a failure while the calling test runs on.
  void EditRow(dataset::TMemDataTable& aTable, const QString& aKey) {
    ASSERT_TRUE(aTable.Locate(aTable.Schema().Field(aTable.Schema().PrimaryKey().front()).Name, {aKey}));
    aTable.Edit();
  }

  // Declared before the client, hence destroyed after it: members go in reverse order, and the
  // folder with the project file outlives the session that uses it.
  TTempFolder FFolder;
  QString FFile;
  QString FProjectId;
  TServerClient FClient;
};

TEST_F(LibraryDataTest, OpenFetchChangeSaveCloseAndReadItBack) {
  std::map<QString, dataset::TTableData> all = FetchAll(FClient.Project);
  // The fetch must bring one table per dataset of the shared schema. The row counts below are
  // those of a newly made project, so a change to the rows that creation inserts has to change
  // these numbers too.
  EXPECT_EQ(all.size(), schema::Datasets().size());
  EXPECT_EQ(RowCount(all["topics"]), 1);
  EXPECT_EQ(RowCount(all["builds"]), 7);
  EXPECT_EQ(RowCount(all["libraryitems"]), 21);
  EXPECT_EQ(RowCount(all["vlxmeta"]), 2);
  // Compares the layout that travelled with the data to the shared schema, for each fetched
  // dataset.
  for (const auto& [name, data] : all)
    EXPECT_TRUE(data.Schema().SameLayout(*schema::DatasetSchema(name))) << name.toStdString();

  auto topics = Table(FClient.Project, QStringLiteral("topics"));
  topics->Append();
  Set(*topics, QStringLiteral("idtopics"), QStringLiteral("A0000000000000000000000000000001"));
  Set(*topics, QStringLiteral("idparent"), Root);
  // Holds one character beyond ASCII and one that needs two UTF-16 units, so a lossy conversion on
  // the way to the file or back would show.
  Set(*topics, QStringLiteral("caption"), QStringLiteral("Caf\u00E9 \U0001F600"));
  // 70000 characters are more than a 16-bit length can count; length(description) below would
  // reveal a cut.
  Set(*topics, QStringLiteral("description"), QString(70000, u'd'));
  topics->Post();
  auto meta = Table(FClient.Project, QStringLiteral("projectsmeta"));
  meta->Append();
  Set(*meta, QStringLiteral("key"), QStringLiteral("Theme"));
  Set(*meta, QStringLiteral("value"), QStringLiteral("dark"));
  Set(*meta, QStringLiteral("idproject"), FProjectId);
  meta->Post();
  // The deltas come back one per table in the order the tables were passed, each change carrying
  // its own status and message.
  std::vector<dataset::TDelta> back = Save(FClient.Project, {topics.get(), meta.get()});
  ASSERT_EQ(back.size(), 2u);
  for (const dataset::TDelta& d : back)
    for (const dataset::TDeltaChange& c : d.Changes())
      EXPECT_EQ(c.Status, dataset::csResolved) << c.Message.toStdString();
  // Save also applies the answer to the tables: resolved changes are no longer pending. The test
  // of failed changes shows the opposite case, where the count stays at 1.
  EXPECT_FALSE(topics->HasChanges());
  EXPECT_FALSE(meta->HasChanges());
  // The explicit length 4 is needed because the content begins with a zero byte; without it the
  // literal would be taken as an empty string.
  ASSERT_TRUE(
      FClient.Project.SetTopicContent(QStringLiteral("A0000000000000000000000000000001"), QByteArray("\0zvf", 4)));

  auto db = Closed();
  // The topic was posted without idproject, yet the stored row carries the id of the session's
  // project. Rows joins the columns of a row with a bar.
  EXPECT_EQ(Rows(*db, QStringLiteral("SELECT caption, length(description), idproject FROM topics WHERE idtopics = "
                                     "'A0000000000000000000000000000001'")),
            QStringList{QStringLiteral("Caf\u00E9 \U0001F600|70000|") + FProjectId});
  EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT value FROM projectsmeta WHERE key = 'Theme'")), u"dark");
  // Release the direct connection before the session opens the file again.
  db.reset();

  ASSERT_EQ(FClient.Project.OpenProject(FFile, false), FProjectId);
  dataset::TTableData again = Fetch(FClient.Project, QStringLiteral("topics"));
  // The topic of a new project plus the one added above.
  EXPECT_EQ(RowCount(again), 2);
  EXPECT_EQ(Cell(again, QStringLiteral("A0000000000000000000000000000001"), QStringLiteral("caption")).Text(),
            QStringLiteral("Caf\u00E9 \U0001F600"));
  // The test set no creation date, so a value here was filled in during the save.
  EXPECT_FALSE(Cell(again, QStringLiteral("A0000000000000000000000000000001"), QStringLiteral("datecreated")).IsNull());
  EXPECT_EQ(FClient.Project.GetTopicContent(QStringLiteral("A0000000000000000000000000000001")),
            QByteArray("\0zvf", 4));
}

TEST_F(LibraryDataTest, FetchSeesOnlyTheSessionsProject) {
  // The foreign rows are written directly into the file, because a save through the library stamps
  // rows with the session's own project id.
  auto db = Closed();
  Exec(*db, QStringLiteral("INSERT INTO topics (idtopics, caption, idproject) VALUES ('F1', 'foreign', 'OTHER'), "
                           "('F2', 'none', NULL)"));
  Exec(*db, QStringLiteral("INSERT INTO vlxmeta (key, value) VALUES ('Extra', 'x')"));
  db.reset();
  FClient.Project.OpenProject(FFile, false);
  // The file now holds three topics. Neither the one of project OTHER nor the one with a NULL
  // project belongs to the session, which leaves one.
  EXPECT_EQ(RowCount(Fetch(FClient.Project, QStringLiteral("topics"))), 1);
  EXPECT_EQ(RowCount(Fetch(FClient.Project, QStringLiteral("vlxmeta"))), 3);  // not filtered
}

// Each case stores one value in a topic of its own and reads it through the library. A value the
// field can take is converted; one it cannot take arrives as null and does not make the whole
// fetch fail.
TEST_F(LibraryDataTest, StoredValuesOfOtherFormsReadAsTheFieldTakesThemOrAsNull) {
  // Stored is pasted into the INSERT as SQL, so a case can choose the storage form itself: a
  // number, quoted text, a blob or bytes cast to text. A default TValue as Read means null.
  struct TCase {
    const char* Column;  // of topics
    const char* Stored;  // SQL of the stored value
    TValue Read;
  };
  // Text that is no valid UTF-8 reads as Qt decodes it.
  auto decoded = [](const char* aBytes) { return TValue(QString::fromUtf8(aBytes)); };
  // For order, 3.0 is whole and reads as 3, while 3.5 has a fraction and 4294967296 is 2^32, too
  // large for 32 bits, so both read as null. CAST of a blob to TEXT stores the bytes unchecked,
  // which is how malformed UTF-8 gets in. The literal with 0xFF is split because the hex escape
  // would otherwise swallow the B. The text with a zero byte is built from QChar(0), since
  // decoded() stops at the first zero.
  const std::vector<TCase> cases = {
      {"order", "' 12 '", TValue(12)},
      {"order", "'twelve'", TValue()},
      {"order", "3.0", TValue(3)},
      {"order", "3.5", TValue()},
      {"order", "4294967296", TValue()},
      {"kind", "200", TValue()},
      {"kind", "-5", TValue(-5)},
      {"caption", "42", TValue(QStringLiteral("42"))},
      {"caption", "X'436166C3A9'", TValue(QStringLiteral("Caf\u00E9"))},
      {"caption", "CAST(X'41FF42' AS TEXT)",
       decoded("A\xFF"
               "B")},
      {"caption", "CAST(X'41C3' AS TEXT)", decoded("A\xC3")},
      {"caption", "CAST(X'EDA080' AS TEXT)", decoded("\xED\xA0\x80")},
      {"caption", "CAST(X'C0AF' AS TEXT)", decoded("\xC0\xAF")},
      {"caption", "CAST(X'F4908080' AS TEXT)", decoded("\xF4\x90\x80\x80")},
      {"caption", "CAST(X'EFBBBF41EFBFBEF48FBFBF' AS TEXT)",
       decoded("\xEF\xBB\xBF"
               "A\xEF\xBF\xBE\xF4\x8F\xBF\xBF")},
      {"caption", "CAST(X'410042' AS TEXT)", TValue(QStringLiteral("A") + QChar(0) + QStringLiteral("B"))},
      {"caption", "''", TValue(QString())},
      {"caption", "X''", TValue(QString())},
      {"datecreated", "'2024-02-03 04:05:06.000'",
       TValue(*StoredTextToDateTime(QStringLiteral("2024-02-03 04:05:06.000")))},
      {"datecreated", "45000", TValue(45000.0)},
      {"datecreated", "'no date'", TValue()},
  };
  auto db = Closed();
  // The column needs its backquotes because order is an SQL keyword. Case 0 becomes row ODD0, case
  // 1 row ODD1. The last arg call fills %3 and %4 in one pass, so a percent sign in the first of
  // them could not be mistaken for a place marker.
  for (size_t i = 0; i < cases.size(); ++i)
    Exec(*db, QStringLiteral("INSERT INTO topics (idtopics, idproject, `%1`) VALUES ('ODD%2', '%3', %4)")
                  .arg(QLatin1String(cases[i].Column))
                  .arg(i)
                  .arg(FProjectId, QLatin1String(cases[i].Stored)));
  db.reset();
  FClient.Project.OpenProject(FFile, false);
  const dataset::TTableData topics = Fetch(FClient.Project, QStringLiteral("topics"));
  // The key built from the index ties a row to its case, whatever order the rows arrive in.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Cell(topics, QStringLiteral("ODD%1").arg(i), QLatin1String(cases[i].Column)), cases[i].Read)
        << cases[i].Column << " = " << cases[i].Stored;
}

TEST_F(LibraryDataTest, RequestsLimitRowsAndFields) {
  // Requests are matched to dataset names by position: the first limits libraryitems to 3 of its
  // 21 rows, the second narrows topics to one field.
  TableRequestInfo limited;
  limited.MaxRecords = 3;
  TableRequestInfo some;
  some.DynamicSelectFieldNames = QStringList{QStringLiteral("caption")};
  std::vector<dataset::TTableData> data = dataset::LoadDataPacket(
      FClient.Project.GetData({QStringLiteral("libraryitems"), QStringLiteral("topics")}, {limited, some}));
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(RowCount(data[0]), 3);
  QStringList fields;
  for (const dataset::TFieldDef& f : data[1].Schema().Fields()) fields << f.Name;
  // Only caption was asked for; the key field comes along in front of it, so the rows can still be
  // identified.
  EXPECT_EQ(fields, (QStringList{QStringLiteral("idtopics"), QStringLiteral("caption")}));

  // The first pass names an unknown table, the second a known table with an unknown field. Both
  // have to fail as a whole, not return partial data.
  for (const QString& table : {QStringLiteral("nosuch"), QStringLiteral("topics")}) {
    TableRequestInfo bad;
    bad.DynamicSelectFieldNames = QStringList{QStringLiteral("nofield")};
    EXPECT_THROW(FClient.Project.GetData({table}, {bad}), rtl::Exception);
  }
}

// The client posts values that the server rules must replace or ignore, then the file is read
// directly. The rules act silently: the changes of the first save are expected back as resolved,
// even where nothing of them was stored.
TEST_F(LibraryDataTest, ServerRulesRewriteWhatIsStored) {
  auto items = Table(FClient.Project, QStringLiteral("libraryitems"));
  // Writes a wrong project id into each new row, so the queries below prove that the server
  // overwrites it and does not merely fill in a missing one.
  auto add = [&](const QString& aId, const TValue& aKind, const QString& aExtension, const QString& aCaption) {
    items->Append();
    Set(*items, QStringLiteral("idlibraryitems"), aId);
    Set(*items, QStringLiteral("kind"), aKind);
    Set(*items, QStringLiteral("extension"), aExtension);
    Set(*items, QStringLiteral("caption"), aCaption);
    Set(*items, QStringLiteral("idproject"), QStringLiteral("WRONG"));
    items->Post();
  };
  // One leading dot is removed and the rest lowered: .PNG is stored as png, while ..Jpg keeps its
  // second dot and becomes .jpg.
  add(QStringLiteral("L1"), 1, QStringLiteral(".PNG"), QStringLiteral("pic"));
  add(QStringLiteral("L2"), 1, QStringLiteral("..Jpg"), QStringLiteral("pic2"));
  add(QStringLiteral("L3"), 1, QString(), QStringLiteral("pic3"));
  // With kind 4 the caption is dropped and source becomes 1, although neither was asked for; the
  // other added items get source -1.
  add(QStringLiteral("L4"), 4, QString(), QStringLiteral("not built in"));
  add(QStringLiteral("L5"), TValue(), QStringLiteral(".Txt"), QStringLiteral("no kind"));  // no kind: still stored
  // An item that a new project already contains. Its caption must still read Date and its source 1
  // after the save, not Renamed and 3.
  EditRow(*items, QStringLiteral("6B1CCA8480784B0DA83E2D173605ACEC"));
  Set(*items, QStringLiteral("caption"), QStringLiteral("Renamed"));
  Set(*items, QStringLiteral("source"), 3);
  items->Post();
  ASSERT_TRUE(items->Locate(QStringLiteral("idlibraryitems"), {QStringLiteral("B9235B49A5C64DEEAD6502F78F73EC3D")}));
  items->Delete();  // a built-in variable: kept

  auto keywords = Table(FClient.Project, QStringLiteral("keywords"));
  // The root keyword is protected in the same way: its caption stays as the project was created
  // with.
  EditRow(*keywords, QString(VlxIdRootKeyword));
  Set(*keywords, QStringLiteral("caption"), QStringLiteral("Mine"));
  keywords->Post();

  auto vlxmeta = Table(FClient.Project, QStringLiteral("vlxmeta"));
  EditRow(*vlxmeta, QStringLiteral("VlxVersion"));
  Set(*vlxmeta, QStringLiteral("value"), QStringLiteral("1.0"));
  vlxmeta->Post();
  // A second copy of the same table, because the first one already holds an edit of this row. It
  // is saved on its own after the others, so the edit and the deletion are tried separately.
  auto vlxmeta2 = Table(FClient.Project, QStringLiteral("vlxmeta"));
  ASSERT_TRUE(vlxmeta2->Locate(QStringLiteral("key"), {QStringLiteral("VlxVersion")}));
  vlxmeta2->Delete();

  auto topics = Table(FClient.Project, QStringLiteral("topics"));
  topics->Append();
  Set(*topics, QStringLiteral("idtopics"), QStringLiteral("T1"));
  // Explicit nulls and a missing caption ask for the defaults: the row is stored as New topic with
  // kind 0 and iconindex -1.
  Set(*topics, QStringLiteral("kind"), TValue());
  Set(*topics, QStringLiteral("iconindex"), TValue());
  topics->Post();
  // For the root topic the stored values must come out as visibility 0 and iconindex -1, in place
  // of 2 and -5.
  EditRow(*topics, Root);
  Set(*topics, QStringLiteral("visibility"), 2);
  Set(*topics, QStringLiteral("iconindex"), -5);
  topics->Post();

  auto status = Table(FClient.Project, QStringLiteral("status"));
  status->Append();
  // Only the key is set; the project id found in the file must come from the server.
  Set(*status, QStringLiteral("idstatus"), QStringLiteral("S1"));
  status->Post();

  // TDateTime counts days, so 1.0 / 86400 is one second. The margin keeps a modification time that
  // lost some precision in its stored text from comparing as earlier than the save.
  const rtl::TDateTime before = rtl::Now() - 1.0 / 86400;
  for (const dataset::TDelta& d :
       Save(FClient.Project, {items.get(), keywords.get(), vlxmeta.get(), topics.get(), status.get()}))
    for (const dataset::TDeltaChange& c : d.Changes())
      EXPECT_EQ(c.Status, dataset::csResolved) << c.Message.toStdString();
  // The outcome of the deletion is judged by the file alone: the VlxVersion query below must still
  // find the row with the server's own version.
  Save(FClient.Project, {vlxmeta2.get()});

  auto db = Closed();
  EXPECT_EQ(Rows(*db, QStringLiteral("SELECT idlibraryitems, extension, caption, source, idproject FROM libraryitems "
                                     "WHERE idlibraryitems IN ('L1', 'L2', 'L3', 'L4', 'L5') ORDER BY idlibraryitems")),
            (QStringList{"L1|png|pic|-1|" + FProjectId, "L2|.jpg|pic2|-1|" + FProjectId, "L3||pic3|-1|" + FProjectId,
                         "L4|||1|" + FProjectId, "L5|txt|no kind|-1|" + FProjectId}));
  EXPECT_EQ(Rows(*db, QStringLiteral("SELECT caption, source FROM libraryitems WHERE idlibraryitems = "
                                     "'6B1CCA8480784B0DA83E2D173605ACEC'")),
            QStringList{QStringLiteral("Date|1")});
  // Five items were added, and the total also shows that the deleted built-in one is still there.
  EXPECT_EQ(Count(*db, QStringLiteral("libraryitems")), 21 + 5);
  EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT caption FROM keywords WHERE idkeywords = '%1'").arg(VlxIdRootKeyword)),
            u"Project keywords");
  EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT value FROM vlxmeta WHERE key = 'VlxVersion'")), ServerVersionString());
  EXPECT_EQ(Rows(*db, QStringLiteral("SELECT caption, kind, iconindex, datecreated IS NOT NULL, idproject FROM topics "
                                     "WHERE idtopics = 'T1'")),
            QStringList{"New topic|0|-1|1|" + FProjectId});
  EXPECT_EQ(Rows(*db, QStringLiteral("SELECT visibility, iconindex FROM topics WHERE idtopics = '%1'").arg(Root)),
            QStringList{QStringLiteral("0|-1")});
  const QString modified =
      Scalar(*db, QStringLiteral("SELECT datemodified FROM topics WHERE idtopics = '%1'").arg(Root));
  // Editing the root topic must have moved its modification time to the moment of the save.
  EXPECT_GE(*StoredTextToDateTime(modified), before) << modified.toStdString();
  EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT idproject FROM status WHERE idstatus = 'S1'")), FProjectId);
}

// Each change succeeds or fails alone, within one delta as well as across the deltas of one call.
TEST_F(LibraryDataTest, FailedChangesComeBackAndTheOthersAreStored) {
  auto topics = Table(FClient.Project, QStringLiteral("topics"));
  topics->Append();
  Set(*topics, QStringLiteral("idtopics"), QStringLiteral("GOOD1"));
  topics->Post();
  auto keywords = Table(FClient.Project, QStringLiteral("keywords"));
  // The failing insert stands before the good one, so a server that stopped at the first error
  // would leave GOOD2 out.
  keywords->Append();  // the key of the root keyword again: refused by the file
  Set(*keywords, QStringLiteral("idkeywords"), QString(VlxIdRootKeyword));
  keywords->Post();
  keywords->Append();
  Set(*keywords, QStringLiteral("idkeywords"), QStringLiteral("GOOD2"));
  keywords->Post();
  // A row that another change removed meanwhile cannot be updated.
  auto status = Table(FClient.Project, QStringLiteral("status"));
  // Both copies must be loaded before the deletion is saved; status2 then still shows a row that
  // the file has lost.
  auto status2 = Table(FClient.Project, QStringLiteral("status"));
  status->First();
  // Read the key before Delete, as the current row changes with it.
  const QString gone = status->FieldByName(QStringLiteral("idstatus")).AsString();
  status->Delete();
  Save(FClient.Project, {status.get()});
  EditRow(*status2, gone);
  Set(*status2, QStringLiteral("caption"), QStringLiteral("late"));
  status2->Post();

  // Results are addressed by position from here on: 0 is topics, 1 is keywords, 2 is status2.
  std::vector<dataset::TDelta> back = Save(FClient.Project, {topics.get(), keywords.get(), status2.get()});
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].Changes().front().Status, dataset::csResolved);
  ASSERT_EQ(back[1].Changes().size(), 2u);
  EXPECT_EQ(back[1].Changes()[0].Status, dataset::csFailed);
  // The text of SQLite's own constraint error reaches the client in the message of the change.
  EXPECT_TRUE(back[1].Changes()[0].Message.contains(QStringLiteral("UNIQUE")))
      << back[1].Changes()[0].Message.toStdString();
  EXPECT_EQ(back[1].Changes()[1].Status, dataset::csResolved);
  EXPECT_EQ(back[2].Changes().front().Status, dataset::csFailed);
  // Two keyword changes were pending; the resolved one has been taken out, so exactly the failed
  // one is left for another try.
  EXPECT_EQ(keywords->ChangeCount(), 1);  // the failed one stays pending
  EXPECT_EQ(status2->ChangeCount(), 1);
  auto db = Closed();
  // The root keyword and GOOD2.
  EXPECT_EQ(Count(*db, QStringLiteral("keywords")), 2);
  EXPECT_EQ(Scalar(*db, QStringLiteral("SELECT count(*) FROM topics WHERE idtopics = 'GOOD1'")), u"1");
}

TEST_F(LibraryDataTest, DeltasOfUnknownTablesOrFieldsFailEveryChange) {
  // Builds a delta by hand, because a table fetched from the server could not carry an unknown
  // name. It holds a single insert with the value X for its one key field.
  auto bad = [](const QString& aTable, const QString& aField) {
    auto schema = std::make_shared<const dataset::TTableSchema>(
        aTable, std::vector<dataset::TFieldDef>{{aField, dataset::datWideString, 32, true, true, {}, {}}});
    dataset::TDelta delta(schema);
    delta.AddChange(dataset::TDeltaChange{1, dataset::ctInsert, dataset::csPending, {}, {}, {TValue("X")}});
    return delta;
  };
  // The call itself succeeds: unknown names are reported in the changes of each delta, so a bad
  // delta does not hide the answer for the next one.
  std::vector<dataset::TDelta> back = dataset::LoadDeltaPacket(
      FClient.Project.UpdateData(dataset::SaveDeltaPacket({bad(QStringLiteral("nosuch"), QStringLiteral("id")),
                                                           bad(QStringLiteral("topics"), QStringLiteral("nofield"))})));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Changes().front().Message, QStringLiteral("Unknown dataset 'nosuch'"));
  EXPECT_EQ(back[1].Changes().front().Status, dataset::csFailed);
  // A packet that cannot be decoded has no changes to report on, so here the whole call throws.
  EXPECT_THROW(FClient.Project.UpdateData(QByteArray("VXDD damaged")), rtl::Exception);
}

TEST_F(LibraryDataTest, Contents) {
  auto& p = FClient.Project;
  // An id without stored content gives empty bytes, not an error.
  EXPECT_TRUE(p.GetTopicContent(QStringLiteral("none")).isEmpty());
  // Ten bytes: two control bytes, the seven letters and 0xFF. The length has to be given since the
  // first byte is zero.
  const QByteArray content("\x00\x01picture\xff", 10);
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("I1"), content));
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("I2"), content));
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("I3"), content));
  // One byte longer than the others, so it must not count as the same content.
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("I4"), content + 'x'));
  // Empty content is still stored as a row, as the list at the end shows, but its checksum is the
  // empty string, the same answer as for an unknown id.
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("I5"), QByteArray()));
  EXPECT_EQ(p.GetLibraryItemContent(QStringLiteral("I1")), content);
  // The checksum is the MD5 of the content as lower-case hex digits.
  EXPECT_EQ(p.GetLibraryItemContentChecksum(QStringLiteral("I1")),
            QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
  EXPECT_EQ(p.GetLibraryItemContentChecksum(QStringLiteral("I5")), QString());
  EXPECT_EQ(p.GetLibraryItemContentChecksum(QStringLiteral("none")), QString());
  // The item asked about is left out of its own result. The second argument lists further ids to
  // leave out.
  EXPECT_EQ(p.GetLibraryItemsWithSameContent(QStringLiteral("I1"), {}), (QStringList{"I2", "I3"}));
  EXPECT_EQ(p.GetLibraryItemsWithSameContent(QStringLiteral("I1"), {"I2", "I3"}), QStringList());
  // The excluded id is compared as plain text, quotes included. No item has that id, so both
  // matches remain.
  EXPECT_EQ(p.GetLibraryItemsWithSameContent(QStringLiteral("I1"), {"I2' OR '1'='1"}), (QStringList{"I2", "I3"}));
  EXPECT_EQ(p.GetLibraryItemsWithSameContent(QStringLiteral("none"), {}), QStringList());

  // Another project's rows in the same file are out of reach.
  auto db = Closed();
  Exec(*db, QStringLiteral("INSERT INTO libraryitemscontent VALUES ('F1', x'00', 'OTHER', NULL)"));
  db.reset();
  p.OpenProject(FFile, false);
  EXPECT_TRUE(p.GetLibraryItemContent(QStringLiteral("F1")).isEmpty());
  // True means that the call was carried out, not that a row went away: F1 is still in the file at
  // the end, whereas I1 is gone.
  EXPECT_TRUE(p.DeleteLibraryItemContent(QStringLiteral("F1")));
  EXPECT_TRUE(p.DeleteLibraryItemContent(QStringLiteral("I1")));
  db = Closed();
  EXPECT_EQ(Column(*db, QStringLiteral("SELECT idlibraryitems FROM libraryitemscontent ORDER BY 1")),
            (QStringList{"F1", "I2", "I3", "I4", "I5"}));
}

// Between BeginSave and EndSave, row changes and contents share one transaction, whose fate is
// decided by the argument of EndSave or by closing the project.
TEST_F(LibraryDataTest, ASaveHoldsRowsAndContentsInOneTransaction) {
  auto& p = FClient.Project;
  auto topics = Table(p, QStringLiteral("topics"));
  // Captures the table pointer by reference, so it adds to the fresh table once topics is
  // reassigned below.
  auto addTopic = [&](const QString& anId) {
    topics->Append();
    Set(*topics, QStringLiteral("idtopics"), anId);
    Set(*topics, QStringLiteral("idparent"), Root);
    topics->Post();
  };
  // Reads the file outside the session by closing the project, querying and opening it again. Use
  // it only after EndSave, since closing the project discards a running save.
  auto stored = [&](const char* aSql) {
    auto db = Closed();
    const QString value = Scalar(*db, QString::fromLatin1(aSql));
    db.reset();
    EXPECT_FALSE(p.OpenProject(FFile, false).isEmpty());
    return value;
  };
  // Rolled back: neither the rows nor the contents, though every call succeeded.
  const QString dropped = QStringLiteral("D0000000000000000000000000000001");
  EXPECT_TRUE(p.BeginSave());
  addTopic(dropped);
  // Sends the delta without applying the reply to the table, so the topic stays pending there.
  // That is why a new table is fetched for the committed save; otherwise the dropped topic would
  // be sent again.
  dataset::LoadDeltaPacket(p.UpdateData(dataset::SaveDeltaPacket({topics->GetDelta()})));
  EXPECT_TRUE(p.SetTopicContent(dropped, "body"));
  EXPECT_TRUE(p.SetLibraryItemContent(QStringLiteral("L1"), "lib"));
  EXPECT_EQ(p.GetTopicContent(dropped), QByteArray("body"));  // the save sees its own writes
  EXPECT_TRUE(p.EndSave(false));
  // Only the D and K prefixes tell the two added topics apart in these queries.
  EXPECT_EQ(stored("SELECT count(*) FROM topics WHERE idtopics LIKE 'D%'"), u"0");
  EXPECT_EQ(stored("SELECT count(*) FROM topicscontent"), u"0");
  EXPECT_EQ(stored("SELECT count(*) FROM libraryitemscontent WHERE idlibraryitems = 'L1'"), u"0");

  // Committed: all of it.
  topics = Table(p, QStringLiteral("topics"));
  const QString kept = QStringLiteral("K0000000000000000000000000000001");
  EXPECT_TRUE(p.BeginSave());
  addTopic(kept);
  Save(p, {topics.get()});
  EXPECT_TRUE(p.SetTopicContent(kept, "body"));
  EXPECT_TRUE(p.EndSave(true));
  EXPECT_EQ(stored("SELECT length(content) FROM topicscontent WHERE idtopics LIKE 'K%'"), u"4");

  // A save cut off by closing the project stores nothing, and cannot be committed afterwards.
  EXPECT_TRUE(p.BeginSave());
  // Replaces the content inside the save; the shorter text committed before must be back once the
  // project has been reopened.
  EXPECT_TRUE(p.SetTopicContent(kept, "a longer body"));
  EXPECT_TRUE(p.CloseProject());
  EXPECT_FALSE(p.OpenProject(FFile, false).isEmpty());
  // Reopening does not revive the save, so there is nothing to commit and the call throws.
  EXPECT_THROW(p.EndSave(true), rtl::Exception);
  EXPECT_EQ(p.GetTopicContent(kept), QByteArray("body"));
  // Without a save the calls store at once, as before.
  EXPECT_TRUE(p.SetTopicContent(kept, "now"));
  EXPECT_EQ(stored("SELECT content FROM topicscontent WHERE idtopics LIKE 'K%'"), u"now");
}

TEST_F(LibraryDataTest, ASaveMeetingTheFileHeldByAnotherProgramIsTheLockRefusal) {
  auto& p = FClient.Project;
  auto topics = Table(p, QStringLiteral("topics"));
  topics->Append();
  Set(*topics, QStringLiteral("idtopics"), QStringLiteral("B0000000000000000000000000000001"));
  Set(*topics, QStringLiteral("idparent"), Root);
  topics->Post();
  auto other = OpenDb(FFile);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without any write, and holds it until the
  // rollback below.
  Exec(*other, QStringLiteral("BEGIN IMMEDIATE"));
  // Every write of a save meets it, and the client knows the refusal by its class.
  const std::vector<std::function<void()>> writes{
      [&] { p.BeginSave(); },
      [&] { p.UpdateData(dataset::SaveDeltaPacket({topics->GetDelta()})); },
      [&] { p.SetTopicContent(QStringLiteral("B0000000000000000000000000000001"), "body"); },
      [&] { p.SetLibraryItemContent(QStringLiteral("L1"), "lib"); },
  };
  // As BeginSave is refused, no save is running and the three calls after it meet the lock as
  // single writes.
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_THROW(writes[i](), EVlxProjectIsLockedException) << i;
  // The table still holds its change, because the refused UpdateData threw and nothing was applied
  // to it. Save can therefore send it again.
  Exec(*other, QStringLiteral("ROLLBACK"));
  other.reset();
  // Once the other program lets go, the same change is stored.
  for (const dataset::TDelta& d : Save(p, {topics.get()}))
    for (const dataset::TDeltaChange& c : d.Changes()) EXPECT_EQ(c.Status, dataset::csResolved);
}

TEST_F(LibraryDataTest, ClientSqlAndCommandsAreRefused) {
  auto& p = FClient.Project;
  DataParameterArray out;
  const std::vector<std::function<void()>> calls{
      [&] { p.SQLGetData(QStringLiteral("SELECT * FROM topics"), true, -1); },
      [&] { p.SQLGetDataEx(QStringLiteral("SELECT 1"), true, -1, QString()); },
      [&] { p.SQLExecuteCommand(QStringLiteral("DELETE FROM topics")); },
      [&] { p.SQLExecuteCommandEx(QStringLiteral("DELETE FROM topics"), QString()); },
      [&] { p.ExecuteCommand(QStringLiteral("Any"), {}); },
      [&] { p.ExecuteCommandEx(QStringLiteral("Any"), {}, out); },
  };
  // Each call has to throw; returning normally is the failure. The class is compared by name.
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE();
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), QStringLiteral("EVlxSvrAccessDenied"));
    }
  }
  // The topic of the new project is still there, so neither DELETE took effect.
  EXPECT_EQ(Count(*Closed(), QStringLiteral("topics")), 1);
}

TEST_F(LibraryDataTest, SchemaAndSmallOperations) {
  auto& p = FClient.Project;
  // An empty name asks for the schema of all datasets.
  const QString all = p.GetSchema(QString());
  for (const schema::TDatasetInfo& info : schema::Datasets())
    EXPECT_TRUE(all.contains(QStringLiteral("Name=\"%1\"").arg(info.Name))) << info.Name.toStdString();
  const QString one = p.GetTableSchema({QStringLiteral("tags")});
  EXPECT_TRUE(one.contains(QStringLiteral("Name=\"tags\"")));
  EXPECT_FALSE(one.contains(QStringLiteral("Name=\"topics\"")));
  EXPECT_THROW(p.GetTableSchema({QStringLiteral("nosuch")}), rtl::Exception);
  EXPECT_TRUE(p.GetDbVersion().startsWith(QStringLiteral("SQLite: 3.")));
  // One hour of tolerance, as 1.0 / 24 of a day.
  EXPECT_NEAR(p.GetDateTime(), rtl::Now(), 1.0 / 24);
  EXPECT_NO_THROW(p.NoOperation());
  EXPECT_EQ(p.ListProjects().Count(), 0);
  EXPECT_GT(p.GetMemoryUsed_FastMM(), 0);
  EXPECT_TRUE(p.VacuumProject());
  EXPECT_TRUE(p.CloseProject());
  // Vacuuming needs an open project and answers false without one, while the database version can
  // be asked for at any time.
  EXPECT_FALSE(p.VacuumProject());
  EXPECT_TRUE(p.GetDbVersion().startsWith(QStringLiteral("SQLite: 3.")));
}

}  // namespace
}  // namespace vlx::server::test
