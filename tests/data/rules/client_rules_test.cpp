/*
 * Checks what the client rules do to rows of in-memory tables: the values they fill in or clean on
 * a post, the deletes and captions they refuse, and the events and messages that follow. Each
 * table comes with a clone that sees the same rows through its own cursor and runs the same rules,
 * so several tests write through both. Rows are posted with Add and read back with Text, then the
 * outcome is compared with the fired events in FFired or the messages from TakeMessages. Both
 * lists build up as a test runs, so the order of edits and the points where they are emptied
 * matter to the expected values.
 */
#include "data/rules/client_rules.h"

#include <gtest/gtest.h>

#include <tuple>

#include "data/session/data_session.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_meta.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "platform/rtl/exception.h"
#include "rules_fixture.h"
#include "shared/schema/datasets.h"
#include "shared/vlx_strings.h"

namespace vlx::data::test {
namespace {

using dataset::TMemDataTable;
using dataset::TValue;

const QString RootTopic = QString::fromUtf16(RootTopicId);
const QString RootKeyword = QString::fromUtf16(RootKeywordId);
const QString DefaultStatus = QString::fromUtf16(DefaultStatusId);
// The same id closes the library item cases below, where its caption is forced to "Date".
const QString DateVariable = QStringLiteral("6B1CCA8480784B0DA83E2D173605ACEC");

// The message of the exception aCall raises, "" when it raises none.
template <class F>
QString RefusalOf(F aCall) {
  // Only rtl::Exception is caught; another type escapes and fails the test. An empty result means
  // nothing was raised, so callers compare with the full message.
  try {
    aCall();
  } catch (const rtl::Exception& e) {
    // Pins the exact class name, so a more specific exception with the same text would be noticed.
    EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    return e.Message();
  }
  return QString();
}

TEST_F(RulesTest, EveryTableButVlxMetaIsStampedWithTheOpenProjectAndAnswersItsAdvancedInterface) {
  struct TCase {
    const char* Dataset;
    const char* Rules;
    bool HasAdvanced;
  };
  const TCase cases[] = {
      {"projects", "Projects", true},
      {"projectsmeta", "ProjectsMeta", true},
      {"topics", "Topics", true},
      {"topicsmeta", "TopicsMeta", true},
      {"topicsproperties", "TopicsProperties", true},
      {"topics_keywords", "Topics_Keywords", true},
      {"topics_tags", "Topics_Tags", true},
      {"keywords", "Keywords", true},
      {"keywordsmeta", "KeywordsMeta", true},
      {"libraryitems", "LibraryItems", true},
      {"libraryitemsmeta", "LibraryItemsMeta", true},
      {"builds", "Builds", true},
      {"buildsmeta", "BuildsMeta", true},
      {"builds_status", "BuildsStatus", true},
      {"builds_tags", "BuildsTags", true},
      {"status", "Status", true},
      {"tags", "Tags", true},
  };
  ASSERT_EQ(vlx::data::RunDataSession().VlxProjects, nullptr);  // no project: the stamp is the empty id
  for (const TCase& c : cases) {
    TRulesTable t(c.Dataset, c.Rules);
    // The clone shares the table's rows, so the two rounds use different keys, K1 and K2, and both
    // rows can stand side by side.
    for (TMemDataTable* table : {t.Table.get(), t.Clone.get()}) {
      table->Append();
      const dataset::TTableSchema& s = table->Schema();
      // Gives each required field a value so that the post is not stopped by a missing one. The
      // project id is left out because it gets a foreign value next.
      for (int i = 0; i < s.FieldCount(); ++i)
        if (s.Field(i).Required && s.Field(i).Name != QLatin1String("idproject"))
          table->SetValue(i, table == t.Table.get() ? QStringLiteral("K1") : QStringLiteral("K2"));
      // The rule must overwrite this on the post, not just fill a gap: "SOMEONE" turns into the
      // empty id of the session without a project.
      table->SetValue(table->FieldIndex(QStringLiteral("idproject")), QStringLiteral("SOMEONE"));
      table->Post();
      EXPECT_EQ(table->AsString(table->FieldIndex(QStringLiteral("idproject"))), QString()) << c.Dataset;
    }
    EXPECT_NE(t.Clone->Rules(), nullptr) << c.Dataset;  // the clone took the table's rules id
  }
  // The typed interfaces of the client rules.
  TRulesTable topics("topics", "Topics");
  EXPECT_NE(dataset::TypedRules<IAdvancedTopics>(*topics), nullptr);
  EXPECT_NE(dataset::TypedRules<IAdvancedTopics>(*topics.Clone), nullptr);
  // Asking for an interface that the rules do not implement gives null, so callers have to test
  // the pointer.
  EXPECT_EQ(dataset::TypedRules<IAdvancedKeywords>(*topics), nullptr);
  TRulesTable status("status", "Status");
  EXPECT_NE(dataset::TypedRules<IAdvancedstatus>(*status), nullptr);
  EXPECT_NE(dynamic_cast<TBizStatusClientRules*>(status->Rules()), nullptr);
}

TEST_F(RulesTest, RegistrationIsIdempotentAndCoversEveryId) {
  // Registering twice must do no harm, as more than one caller may ask for the rules.
  RegisterClientRules();
  RegisterClientRules();
  for (const char* id : {"VlxMeta", "Builds", "BuildsMeta", "BuildsStatus", "BuildsTags", "Keywords", "KeywordsMeta",
                         "LibraryItems", "LibraryItemsMeta", "Projects", "ProjectsMeta", "Status", "Tags", "Topics",
                         "TopicsMeta", "Topics_Keywords", "TopicsProperties", "Topics_Tags"})
    EXPECT_TRUE(dataset::IsDataTableRulesRegistered(QStringLiteral("ClientRules.") + QLatin1String(id))) << id;
  // Field rules are looked up through a separate function, with an id made of the prefix, the
  // table and the field. The field without a rule, checked last, shows that the lookup can also
  // answer no.
  for (const char* id : {"Projects.Author", "Projects.Comment", "Projects.Copyright", "Projects.Summary",
                         "Projects.Version", "Topics.Caption"})
    EXPECT_TRUE(IsFieldRulesRegistered(QStringLiteral("ClientRules.") + QLatin1String(id))) << id;
  EXPECT_FALSE(IsFieldRulesRegistered(QStringLiteral("ClientRules.Topics.Kind")));
}

TEST_F(RulesTest, TopicDefaultsAndCaptionCleanUp) {
  struct TCase {
    const char* Id;
    TValue Caption, Kind, IconIndex, Visibility;
    const char *WantCaption, *WantKind, *WantIcon, *WantVisibility;
  };
  // T1 leaves caption, kind and icon null and gets "New topic", 0 and -1. T2 loses only its TAB,
  // and T3 its CR, LF and form feed. An icon index below -1 is raised to -1, as with the -7 of T3,
  // while 0 in the last row is a valid index and stays.
  const TCase cases[] = {
      {"T1", TValue(), TValue(), TValue(), 2, "New topic", "0", "-1", "2"},
      {"T2", "Intro\t", 3, 5, 1, "Intro", "3", "5", "1"},
      {"T3", QStringLiteral("A\u00a0B\r\n\f"), 1, -7, 0, "A B", "1", "-1", "0"},
      {"T4", "Ok", 0, -1, 0, "Ok", "0", "-1", "0"},
      {"923BBCA384CB4BD1B935C8C7AA8AB7CC", "Root", 0, 0, 1, "Root", "0", "0", "0"},
  };
  TRulesTable t("topics", "Topics");
  for (const TCase& c : cases) {
    t.Add({{"idtopics", c.Id},
           {"caption", c.Caption},
           {"kind", c.Kind},
           {"iconindex", c.IconIndex},
           {"visibility", c.Visibility}});
    EXPECT_EQ(t.Text("caption"), QString::fromUtf8(c.WantCaption)) << c.Id;
    EXPECT_EQ(t.Text("kind"), QLatin1String(c.WantKind)) << c.Id;
    EXPECT_EQ(t.Text("iconindex"), QLatin1String(c.WantIcon)) << c.Id;
    EXPECT_EQ(t.Text("visibility"), QLatin1String(c.WantVisibility)) << c.Id;
  }
}

TEST_F(RulesTest, AnUnchangedCaptionKeepsWhatWasLoaded) {
  TRulesTable t("topics", "Topics");
  t.Add({{"idtopics", "T1"}, {"caption", "Plain"}});
  // A TAB in the stored row, loaded without rules (as from the server), survives an edit of
  // another field: a caption is cleaned only when it changed.
  TMemDataTable raw(schema::DatasetSchema(QStringLiteral("topics")));
  raw.Open();
  raw.Append();
  raw.SetValue(raw.FieldIndex(QStringLiteral("idtopics")), QStringLiteral("T1"));
  raw.SetValue(raw.FieldIndex(QStringLiteral("caption")), QStringLiteral("Tab\there"));
  raw.Post();
  // Loading replaces the "Plain" row without cleaning the captions, and the row must then be found
  // again before the edit.
  t->LoadData(raw.SaveData());
  t.Find(QStringLiteral("T1"));
  t->Edit();
  t->SetValue(t->FieldIndex(QStringLiteral("order")), 4);
  t->Post();
  EXPECT_EQ(t.Text("caption"), QStringLiteral("Tab\there"));
  t->Edit();
  // Now the caption itself changes, so it is cleaned. The TAB is removed and not turned into a
  // space: "New\tname" becomes "Newname".
  t->SetValue(t->FieldIndex(QStringLiteral("caption")), QStringLiteral("New\tname"));
  t->Post();
  EXPECT_EQ(t.Text("caption"), QStringLiteral("Newname"));
}

TEST_F(RulesTest, RootKeywordKeepsItsNameOthersAreCleaned) {
  TRulesTable t("keywords", "Keywords");
  // The fixed name wins over the supplied "Index", and it also comes back when the caption is set
  // to null. An ordinary keyword keeps its own text, less the TAB.
  t.Add({{"idkeywords", RootKeyword}, {"caption", "Index"}});
  EXPECT_EQ(t.Text("caption"), QStringLiteral("Project keywords"));
  t->Edit();
  t->SetNull(t->FieldIndex(QStringLiteral("caption")));
  t->Post();
  EXPECT_EQ(t.Text("caption"), QStringLiteral("Project keywords"));
  t.Add({{"idkeywords", "K1"}, {"caption", "Key\tword"}});
  EXPECT_EQ(t.Text("caption"), QStringLiteral("Keyword"));
}

TEST_F(RulesTest, ACaptionHoldingAControlCharacterIsRefused) {
  // The characters XML cannot carry; TAB, LF and CR are cleaned as before.
  for (const auto& [table, rules, id] : {std::tuple{"topics", "Topics", "idtopics"},
                                         std::tuple{"keywords", "Keywords", "idkeywords"},
                                         std::tuple{"libraryitems", "LibraryItems", "idlibraryitems"}}) {
    TRulesTable t(table, rules);
    t.Add({{id, "X1"}, {"caption", "Plain"}});
    // The character is refused in the middle, at the end and as the whole caption. The first case
    // also needs a string that does not stop at a zero character.
    for (const QString& caption : {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("bell\x07"),
                                   QStringLiteral("\x1F")}) {
      t.Find(QStringLiteral("X1"));
      t->Edit();
      t->SetValue(t->FieldIndex(QStringLiteral("caption")), caption);
      EXPECT_THROW(t->Post(), rtl::Exception) << table;
      // Ends the edit that the refused post left open and brings the stored caption back, so the
      // next round starts from the same row.
      t->Cancel();
      EXPECT_EQ(t.Text("caption"), QStringLiteral("Plain")) << table;
    }
  }
}

TEST_F(RulesTest, LibraryItemExtensionsSystemVariablesAndCacheEvents) {
  struct TCase {
    const char* Id;
    TValue Extension, Caption, Kind, Source;
    const char *WantExtension, *WantCaption, *WantSource;
  };
  // A leading dot is dropped and letters become lower case, so ".JPG" gives "jpg" and "." an empty
  // string. A null extension stays null, which Text shows as "<null>". For the last id the
  // supplied caption and source are both replaced, "Renamed" by "Date" and 0 by 1.
  const TCase cases[] = {
      {"L1", ".JPG", "Pic\nture", 1, 0, "jpg", "Picture", "0"},
      {"L2", ".", "Dot", 1, 0, "", "Dot", "0"},
      {"L3", "PnG", "x", 2, 3, "png", "x", "3"},
      {"L4", TValue(), "y", 1, 0, "<null>", "y", "0"},
      {"6B1CCA8480784B0DA83E2D173605ACEC", TValue(), "Renamed", 4, 0, "<null>", "Date", "1"},
  };
  TRulesTable t("libraryitems", "LibraryItems");
  for (const TCase& c : cases) {
    t.Add({{"idlibraryitems", c.Id},
           {"extension", c.Extension},
           {"caption", c.Caption},
           {"kind", c.Kind},
           {"source", c.Source}});
    EXPECT_EQ(t.Text("extension"), QLatin1String(c.WantExtension)) << c.Id;
    EXPECT_EQ(t.Text("caption"), QLatin1String(c.WantCaption)) << c.Id;
    EXPECT_EQ(t.Text("source"), QLatin1String(c.WantSource)) << c.Id;
  }
  // One event per posted row, five in all; the list is then emptied so that the deletes can be
  // counted alone.
  EXPECT_EQ(FFired.size(), 5);
  EXPECT_EQ(FFired.first(), QStringLiteral("Invalidation(L1)"));
  FFired.clear();

  t.Find(DateVariable);
  // The refusal must come before the row is removed and before an event is fired: the row can
  // still be located, and the only event seen afterwards is the one for L2.
  EXPECT_EQ(RefusalOf([&] { t->Delete(); }), QStringLiteral("System variables can't be deleted."));
  EXPECT_TRUE(t->Locate(QStringLiteral("idlibraryitems"), {TValue(DateVariable)}));
  t.Find(QStringLiteral("L2"));
  t->Delete();
  EXPECT_FALSE(t->Locate(QStringLiteral("idlibraryitems"), {TValue(QStringLiteral("L2"))}));
  EXPECT_EQ(FFired, QStringList{QStringLiteral("Deletion(L2)")});
  FFired.clear();

  t.Settle();
  t.Find(QStringLiteral("L3"));
  // Four rows are left, yet the refresh fires a single event, for L3, the row the cursor stands
  // on.
  t->RefreshData(t->SaveData());
  EXPECT_EQ(FFired, QStringList{QStringLiteral("Invalidation(L3)")});
}

// The events are not emptied between the two halves, so the final count of four also shows that
// posting and deleting vlxmeta rows fires none.
TEST_F(RulesTest, SystemKeysAndTheCompleteStatusCannotBeDeleted) {
  TRulesTable meta("vlxmeta", "VlxMeta");
  // The supplied version is replaced on the post by the program's own text, while the value of the
  // key "Other" is stored as given.
  meta.Add({{"key", "VlxVersion"}, {"value", "0.0.0.1"}});
  EXPECT_EQ(meta.Text("value"), VlxVersionText);
  meta.Add({{"key", "SchemaVersion"}, {"value", "7"}});
  meta.Add({{"key", "Other"}, {"value", "v"}});
  EXPECT_EQ(meta.Text("value"), QStringLiteral("v"));
  for (const char* key : {"VlxVersion", "SchemaVersion"}) {
    meta.Find(QLatin1String(key));
    EXPECT_EQ(RefusalOf([&] { meta->Delete(); }), QStringLiteral("This Vellarix system key can't be deleted.")) << key;
  }
  meta.Find(QStringLiteral("Other"));
  meta->Delete();
  // Three keys were added and only "Other" could be deleted, so the two system keys remain.
  EXPECT_EQ(meta->RecordCount(), 2);

  TRulesTable status("status", "Status");
  status.Add({{"idstatus", DefaultStatus}, {"caption", "Complete"}});
  status.Add({{"idstatus", "S2"}, {"caption", "Draft"}});
  status.Find(DefaultStatus);
  EXPECT_EQ(RefusalOf([&] { status->Delete(); }), QStringLiteral("The \"Complete\" status can't be deleted."));
  status.Find(QStringLiteral("S2"));
  status->Delete();
  status.Settle();
  status->RefreshData(status->SaveData());
  EXPECT_EQ(status->RecordCount(), 1);
  // Two posts, one delete, one refresh; the refused delete fires nothing.
  EXPECT_EQ(FFired, QStringList(4, QStringLiteral("StatusList()")));
}

TEST_F(RulesTest, CustomPropertyEventsNameTheTopic) {
  TRulesTable t("topicsproperties", "TopicsProperties");
  t.Add({{"key", "color"}, {"value", "red"}, {"idtopic", "T1"}});
  // Posted through the clone, which leaves the cursor of the main table on the T1 row. The delete
  // that follows therefore removes T1 and not the row added last.
  t.Add({{"key", "size"}, {"value", "2"}, {"idtopic", "T2"}}, t.Clone.get());
  t->Delete();
  t.Settle();
  t->RefreshData(t->SaveData());
  // The two posts name their topics, the delete names none, and the refresh names T2, the only row
  // left. A listener must therefore cope with an empty topic id.
  EXPECT_EQ(FFired, (QStringList{QStringLiteral("Properties(T1)"), QStringLiteral("Properties(T2)"),
                                 QStringLiteral("Properties()"), QStringLiteral("Properties(T2)")}));
}

TEST_F(RulesTest, BuildNamesAreCleanedAndAnEmptyNameReadsAsTheKindsDocumentation) {
  TRulesTable t("builds", "Builds");
  t.Add({{"idbuilds", "B1"}, {"kind", "html"}, {"name", ""}});
  // The pointer stays good for the whole test and reads whichever row is current: first B1, whose
  // empty name is built from the kind "html", then B2 with its own cleaned name.
  IAdvancedBuilds* rules = dataset::TypedRules<IAdvancedBuilds>(*t);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->GetnameValue(), QStringLiteral("Build html documentation"));
  EXPECT_EQ(t.Text("name"), QString());  // the stored value is unchanged
  t.Add({{"idbuilds", "B2"}, {"kind", "chm"}, {"name", "My\tbuild"}});
  EXPECT_EQ(rules->GetnameValue(), QStringLiteral("Mybuild"));
}

TEST_F(RulesTest, FieldRulesPostTheirMessagesOncePerChangeThroughTableOrClone) {
  TRulesTable projects("projects", "Projects");
  // No field with a rule is given a value here, so the post must leave the message list empty.
  projects.Add({{"idproject", ""}});
  EXPECT_TRUE(TakeMessages().isEmpty());
  for (TMemDataTable* table : {projects.Table.get(), projects.Clone.get()}) {
    // The clone has its own cursor, so each of the two has to be placed on the row before it is
    // edited.
    table->First();
    table->Edit();
    for (const char* field : {"author", "comment", "copyright", "summary", "version"})
      table->SetValue(table->FieldIndex(QLatin1String(field)), table->Name());
    table->SetValue(table->FieldIndex(QStringLiteral("language")), 1036);  // no field rule
    table->Post();
    // Five fields with rules changed and "language" has none, so one post gives five equal
    // messages. TakeMessages empties the list, which lets the second round expect five again and
    // not ten.
    EXPECT_EQ(TakeMessages(), QList<quint32>(5, 0x8049)) << table->Name().toStdString();
  }

  TRulesTable topics("topics", "Topics");
  topics.Add({{"idtopics", RootTopic}, {"caption", "Title"}});
  topics.Add({{"idtopics", "T2"}, {"caption", "Other"}});
  // Two topics were added but only the root topic's caption posts a message; renaming T2 at the
  // end posts none either.
  EXPECT_EQ(TakeMessages(), QList<quint32>{0x8038});
  topics.Clone->Locate(QStringLiteral("idtopics"), {TValue(RootTopic)});
  topics.Clone->Edit();
  // The field index comes from the main table, which works because the clone has the same fields
  // in the same order.
  topics.Clone->SetValue(topics->FieldIndex(QStringLiteral("caption")), QStringLiteral("New title"));
  topics.Clone->Post();
  EXPECT_EQ(TakeMessages(), QList<quint32>{0x8038});
  topics.Find(QStringLiteral("T2"));
  topics->Edit();
  topics->SetValue(topics->FieldIndex(QStringLiteral("caption")), QStringLiteral("Renamed"));
  topics->Post();
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(RulesTest, ADeletedTopicTakesItsPendingContentAndMetaRowsWithIt) {
  TRulesTable topics("topics", "Topics");
  TRulesTable meta("topicsmeta", "TopicsMeta");
  // Both helpers work on the clones, so the delete made through the main table also shows that the
  // change carries across.
  TVlxTopicsContent content(vlx::data::RunDataSession(), topics.Clone.get());
  TVlxTopicsMeta topicsMeta(vlx::data::RunDataSession(), meta.Clone.get());
  // The rules reach the helpers through these session pointers. They point to local objects and
  // must be null again before the test returns, so no ASSERT, which could leave early, may stand
  // between here and the reset.
  vlx::data::RunDataSession().VlxTopicsContent = &content;
  vlx::data::RunDataSession().VlxTopicsMeta = &topicsMeta;
  topics.Add({{"idtopics", "T1"}, {"caption", "One"}});
  topics.Add({{"idtopics", "T2"}, {"caption", "Two"}});
  meta.Add({{"key", "a"}, {"value", "1"}, {"idtopic", "T1"}});
  meta.Add({{"key", "b"}, {"value", "2"}, {"idtopic", "T1"}});
  // Shares the key "a" with a row of T1, so removing by key instead of by topic would take this
  // one too.
  meta.Add({{"key", "a"}, {"value", "3"}, {"idtopic", "T2"}});
  content.SetPendingContent(QStringLiteral("T1"), QByteArray("body"));
  content.SetPendingContent(QStringLiteral("T2"), QByteArray("body"));
  topics.Find(QStringLiteral("T1"));
  topics->Delete();
  vlx::data::RunDataSession().VlxTopicsContent = nullptr;
  vlx::data::RunDataSession().VlxTopicsMeta = nullptr;
  EXPECT_FALSE(content.HasPendingContent(QStringLiteral("T1")));
  EXPECT_TRUE(content.HasPendingContent(QStringLiteral("T2")));
  // Two of the three meta rows belonged to T1. Asserted, because the row is read next and an empty
  // table would have none.
  ASSERT_EQ(meta->RecordCount(), 1);
  meta->First();
  EXPECT_EQ(meta.Text("idtopic"), QStringLiteral("T2"));
  EXPECT_EQ(topics->RecordCount(), 1);
}

}  // namespace
}  // namespace vlx::data::test
