/*
 * Checks the typed accessors that rules classes lay over tables and over the changes of a delta.
 * Table tests open a table with its rules attached and reach them through TypedRules; delta tests
 * run their checks inside ProcessDelta, because the delta accessors need a current change and
 * throw without one. The rules must be registered before a table or processor can take them by id,
 * which the fixture does ahead of each test.
 */
#include <gtest/gtest.h>

#include "platform/dataset/errors.h"
#include "shared/schema/datasets.h"
#include "shared/schema/delta_rules.h"
#include "shared/schema/table_rules.h"

using namespace vlx::dataset;
using namespace vlx::schema;

namespace {

// SetUp runs before each test, so registration has to bear repetition across tests as well as
// within one.
struct TTypedRules : ::testing::Test {
  void SetUp() override {
    RegisterTypedTableRules();
    RegisterTypedTableRules();  // a second call does nothing
    RegisterTypedBusinessProcessorRules();
    RegisterTypedBusinessProcessorRules();
  }
};

// Attaches the rules before opening. The name must be that of a known dataset: DatasetSchema
// throws on others before the lookup result is dereferenced.
std::unique_ptr<TMemDataTable> OpenTable(const char* aDataset) {
  auto t = std::make_unique<TMemDataTable>(DatasetSchema(aDataset), QStringLiteral("tbl_%1").arg(aDataset));
  t->SetBusinessRulesID(FindDataset(aDataset)->TableRulesId);
  t->Open();
  return t;
}

}  // namespace

TEST_F(TTypedRules, EveryDatasetRegistersBothFamilies) {
  for (const TDatasetInfo& d : Datasets()) {
    EXPECT_TRUE(IsDataTableRulesRegistered(d.TableRulesId)) << d.Name.toStdString();
    EXPECT_TRUE(IsBusinessProcessorRulesRegistered(d.DeltaRulesId)) << d.Name.toStdString();
  }
  EXPECT_EQ(TtopicsDataTableRules::RulesId(), "{86596E11-8E09-40E2-855B-12E6AB07491F}");
  EXPECT_EQ(Itopics::InterfaceId(), "8899CE21-2E82-4D25-A24E-292D4E855C9C");
  // For deltas the interface and the rules share one id, while the table side has two different
  // ones.
  EXPECT_EQ(ItopicsDelta::InterfaceId(), TtopicsBusinessProcessorRules::RulesId());
}

TEST_F(TTypedRules, AccessorsReadAndWriteTheirFieldsByPosition) {
  auto tags = OpenTable("tags");
  Itags* t = TypedRules<Itags>(*tags);
  ASSERT_NE(t, nullptr);
  // Setters work only between Append or Edit and Post, as the refused write after Post shows.
  t->Append();
  t->SetnameValue(QStringLiteral("A tag name longer than thirty-two characters, kept whole"));
  t->SetidprojectValue(QStringLiteral("P1"));
  t->Post();
  EXPECT_EQ(tags->AsString(tags_name), "A tag name longer than thirty-two characters, kept whole");
  EXPECT_EQ(tags->AsString(tags_idproject), "P1");
  EXPECT_TRUE(t->GetlockedbyIsNull());
  EXPECT_THROW(t->SetnameValue(QStringLiteral("x")), EDatabaseError);  // not editing

  auto links = OpenTable("topics_tags");
  Itopics_tags* l = TypedRules<Itopics_tags>(*links);
  l->Append();
  l->SetidtopicValue(QStringLiteral("T1"));
  l->SettagNameValue(tags->AsString(tags_name));  // a link holds the whole tag name
  l->Post();
  EXPECT_EQ(l->GettagNameValue(), tags->AsString(tags_name));

  auto topics = OpenTable("topics");
  Itopics* p = TypedRules<Itopics>(*topics);
  ASSERT_NE(p, nullptr);
  p->Append();
  EXPECT_EQ(p->GetkindValue(), 0);        // default
  EXPECT_EQ(p->GeticonindexValue(), -1);  // default
  EXPECT_TRUE(p->GetorderIsNull());
  EXPECT_EQ(p->GetorderValue(), 0);  // a null number reads 0
  p->SetidtopicsValue(QStringLiteral("T1"));
  // Negative on purpose: the one-byte value must keep its sign when the table hands it back as a
  // wider number.
  p->SetkindValue(std::int8_t(-7));
  p->SetcaptionValue(QStringLiteral("Intro"));
  p->SetdatecreatedValue(45000.25);
  p->SetcaptionIsNull(false);  // does nothing
  EXPECT_EQ(p->GetcaptionValue(), "Intro");
  // True clears the field; false, as two lines above, leaves the value alone.
  p->SethelpidIsNull(true);
  p->Post();
  EXPECT_EQ(topics->Value(topics_kind), TValue(-7));
  EXPECT_DOUBLE_EQ(p->GetdatecreatedValue(), 45000.25);
  p->Edit();
  p->SetcaptionIsNull(true);
  EXPECT_TRUE(p->GetcaptionIsNull());
  EXPECT_EQ(p->GetcaptionValue(), "");
  // One character more than 255 is refused with an error and not cut to fit.
  EXPECT_THROW(p->SetcaptionValue(QString(256, QChar(u'x'))), EDatabaseError);
  // Drops the edit, including the caption set to null, and leaves the posted record in place to be
  // found by its key.
  p->Cancel();
  EXPECT_TRUE(p->Locate("idtopics", {"T1"}, 0));
  EXPECT_EQ(p->RecordCount(), 1);

  // The accessors rely on field positions: rules of one dataset refuse another's table.
  EXPECT_THROW(tags->SetBusinessRulesID(TtopicsDataTableRules::RulesId()), EDatabaseError);
}

TEST_F(TTypedRules, ContentStreamWritesIntoTheFieldWhileEditing) {
  auto contents = OpenTable("topicscontent");
  // The narrower interface is enough for reading and writing fields, while Append and Post are
  // called through the full one. Both pointers come from the same table.
  ItopicscontentFields* c = TypedRules<Itopicscontent>(*contents);
  Itopicscontent* table = TypedRules<Itopicscontent>(*contents);
  table->Append();
  contents->SetValue(topicscontent_idtopics, QStringLiteral("T1"));
  EXPECT_TRUE(c->GetcontentIsNull());
  TBlobStream& s = c->GetcontentValue();
  // Outside a bracket each write reaches the field at once, without a separate step to store it.
  s.WriteBytes(QByteArray("ZVF1"));
  EXPECT_EQ(contents->AsBytes(topicscontent_content), "ZVF1");
  s.BeginUpdate();
  s.WriteBytes(QByteArray("+more"));
  EXPECT_EQ(contents->AsBytes(topicscontent_content), "ZVF1");  // held until the bracket closes
  s.EndUpdate();
  EXPECT_EQ(contents->AsBytes(topicscontent_content), "ZVF1+more");
  table->Post();

  // Reading refills the same stream from the field and rewinds it, without writing back.
  TBlobStream& again = c->GetcontentValue();
  // The stream belongs to the rules and is used again, so a reference kept from an earlier call
  // sees its content and position change.
  EXPECT_EQ(&again, &s);
  EXPECT_EQ(again.Position(), 0);
  EXPECT_EQ(again.ReadRest(), "ZVF1+more");
  // The stream itself takes the bytes, but the record was posted and its field keeps the old
  // content.
  again.WriteBytes(QByteArray("lost"));  // outside edit state: not stored
  EXPECT_EQ(contents->AsBytes(topicscontent_content), "ZVF1+more");
  again.BeginUpdate();
  EXPECT_EQ(c->GetcontentValue().Size(), 0);  // inside a bracket it stays empty
  again.EndUpdate();
  // The one appended record is the only change; the write outside edit state added none.
  EXPECT_EQ(contents->ChangeCount(), 1);
}

namespace {

// Runs aCheck as the rules of a one-change delta of aDataset.
void WithChange(const char* aDataset, TChangeType aType, std::vector<TValue> aOld, std::vector<TValue> aNew,
                const std::function<void(TBusinessProcessor&)>& aCheck, TDeltaChange* aResult = nullptr) {
  TBusinessProcessor p(QString::fromLatin1(aDataset));
  // The rules go in before the delta is processed, since aCheck reaches them through p.Rules().
  p.SetBusinessRulesID(FindDataset(aDataset)->DeltaRulesId);
  TDelta delta(DatasetSchema(aDataset));
  delta.AddChange({1, aType, csPending, {}, std::move(aOld), std::move(aNew)});
  // An exception thrown by aCheck does not leave ProcessDelta but marks the change as failed. The
  // expected 0 turns that into a test failure, with the text of the change as explanation.
  EXPECT_EQ(p.ProcessDelta(delta, [&](const TDelta&, const TDeltaChange&) { aCheck(p); }), 0)
      << delta.Changes()[0].Message.toStdString();
  // Copied out because the delta ends with this function.
  if (aResult) *aResult = delta.Changes()[0];
}

// Builds a row with one value for each of the 22 fields of topics. Those not set here stay null,
// which the tests use for helpid.
std::vector<TValue> TopicRow(const QString& aCaption, const TValue& aOrder) {
  std::vector<TValue> row(22);
  row[topics_idtopics] = QStringLiteral("T1");
  row[topics_caption] = aCaption;
  row[topics_order] = aOrder;
  row[topics_kind] = 0;
  return row;
}

}  // namespace

// A deletion has no new row, so the plain accessors answer null, empty text or 0. In an update the
// new row exists, and there a null order makes the number accessor throw.
TEST_F(TTypedRules, DeltaAccessorsOfADeletionReadTheOldRowOnly) {
  WithChange("topics", ctDelete, TopicRow("Old", 4), {}, [](TBusinessProcessor& p) {
    auto* r = dynamic_cast<ItopicsDelta*>(p.Rules());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->GetcaptionIsNull());
    EXPECT_EQ(r->GetcaptionValue(), "");
    EXPECT_EQ(r->GetorderValue(), 0);  // absent, not null
    EXPECT_EQ(r->GetOldcaptionValue(), "Old");
    EXPECT_EQ(r->GetOldorderValue(), 4);
    EXPECT_TRUE(r->GetOldhelpidIsNull());
  });
}

TEST_F(TTypedRules, DeltaAccessorsRewriteTheNewValues) {
  TDeltaChange result;
  WithChange(
      "topics", ctUpdate, TopicRow("Old", 1), TopicRow("New", TValue()),
      [](TBusinessProcessor& p) {
        auto* r = dynamic_cast<ItopicsDelta*>(p.Rules());
        EXPECT_THROW(r->GetorderValue(), EVariantTypeCastError);  // a null integer
        EXPECT_TRUE(r->GetorderIsNull());
        // False leaves the value in place, so the caption still reads New.
        r->SetcaptionIsNull(false);
        EXPECT_EQ(r->GetcaptionValue(), "New");
        // Setters change the new values of the change itself, so they show in the result
        // afterwards, while the old order stays 1.
        r->SetorderValue(7);
        r->SetvisibilityValue(std::int8_t(0));
        r->SethelpidIsNull(true);
        EXPECT_TRUE(r->GethelpidIsNull());
        EXPECT_EQ(r->GethelpidValue(), "");
        r->SetdatemodifiedValue(45001.5);
        EXPECT_EQ(r->GetOldorderValue(), 1);
      },
      &result);
  EXPECT_EQ(result.NewValues[topics_order], TValue(7));
  EXPECT_EQ(result.NewValues[topics_visibility], TValue(0));
  EXPECT_EQ(result.NewValues[topics_datemodified], TValue(45001.5));
  EXPECT_EQ(result.OldValues[topics_order], TValue(1));
}

TEST_F(TTypedRules, DeltaContentStreamsAndForeignDeltas) {
  TDeltaChange result;
  // Values in field order: id, content and two left null. The content is therefore at index 1 in
  // the checks on the result.
  auto row = [](const TValue& content) {
    return std::vector<TValue>{QStringLiteral("L1"), content, TValue(), TValue()};
  };
  WithChange(
      "libraryitemscontent", ctUpdate, row(QByteArray("old")), row(QByteArray("new")),
      [](TBusinessProcessor& p) {
        auto* r = dynamic_cast<IlibraryitemscontentDelta*>(p.Rules());
        TBlobStream& s = r->GetcontentValue();
        EXPECT_EQ(s.ReadRest(), "new");
        // Position 3 is the end of "new", so writing "er" there gives "newer" and replaces
        // nothing.
        s.SetPosition(3);
        s.WriteBytes(QByteArray("er"));
        std::unique_ptr<TBlobStream> old = r->GetOldcontentValue();
        EXPECT_EQ(old->ReadRest(), "old");
        old->WriteBytes(QByteArray("!"));  // independent of the change
        // Asking for the stream again rewinds it, so the whole content is read and not just what
        // follows the last write.
        EXPECT_EQ(r->GetcontentValue().ReadRest(), "newer");
      },
      &result);
  EXPECT_EQ(result.NewValues[1], TValue(QByteArray("newer")));
  EXPECT_EQ(result.OldValues[1], TValue(QByteArray("old")));

  // Rules of one dataset on another's delta: the fields are not there.
  TBusinessProcessor p(QStringLiteral("tags"));
  // A processor takes the rules of another dataset, where a table refuses them. The error comes
  // only when a field is looked up, and its message names that field.
  p.SetBusinessRulesID(TtopicsBusinessProcessorRules::RulesId());
  TDelta delta(DatasetSchema("tags"));
  delta.AddChange({1, ctInsert, csPending, {}, {}, {QStringLiteral("t"), TValue(), TValue()}});
  p.ProcessDelta(
      delta, [&](const TDelta&, const TDeltaChange&) { dynamic_cast<ItopicsDelta*>(p.Rules())->GetcaptionValue(); });
  // The error was caught during processing and stored in the change; the last line makes the same
  // call outside processing, where it does throw.
  EXPECT_EQ(delta.Changes()[0].Status, csFailed);
  EXPECT_TRUE(delta.Changes()[0].Message.contains("caption"));
  EXPECT_THROW(dynamic_cast<ItopicsDelta*>(p.Rules())->GetcaptionValue(), EDatabaseError);  // no change now
}
