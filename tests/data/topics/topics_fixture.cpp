/*
 * Gives the topic tests a session that points at their topics object, a way to fill the topics
 * table, and string forms of its rows to compare. Add writes to Topics.Source, and Field and Shape
 * read the same table, so they show what is stored without going through the object under test.
 * CloneState looks at Topics.Clone instead, so that a test can compare its position, filter and
 * sort before and after a call. SetUp has to run before code that looks for the topics object in
 * the session.
 */
#include "tests/data/topics/topics_fixture.h"

#include "data/session/data_session.h"
#include "platform/dataset/memtable.h"

namespace vlx::data::test {

using dataset::TValue;

void TTopicsTest::SetUp() {
  TFuncTest::SetUp();
  vlx::data::RunDataSession().VlxTopics = &TopicsObject;
}

// TopicsObject belongs to the fixture, so the session must not keep its address after the test.
void TTopicsTest::TearDown() { vlx::data::RunDataSession().VlxTopics = nullptr; }

// kNull leaves order and help context unset, and an empty aHelpId does the same for the help id.
// Visibility is cleared explicitly, so null is stored whatever Append put there.
void TTopicsTest::Add(const QString& anId, const QString& aParent, int anOrder, int aVisibility, const QString& aHelpId,
                      int aHelpContext) {
  dataset::TMemDataTable& t = *Topics.Source;
  t.Append();
  t.FieldByName(QStringLiteral("idtopics")).SetAsString(anId);
  t.FieldByName(QStringLiteral("idparent")).SetAsString(aParent);
  t.FieldByName(QStringLiteral("caption")).SetAsString(QStringLiteral("Caption ") + anId);
  if (anOrder != kNull) t.FieldByName(QStringLiteral("order")).SetAsInteger(anOrder);
  if (aVisibility != kNull) t.FieldByName(QStringLiteral("visibility")).SetAsInteger(aVisibility);
  else t.FieldByName(QStringLiteral("visibility")).Clear();
  if (!aHelpId.isEmpty()) t.FieldByName(QStringLiteral("helpid")).SetAsString(aHelpId);
  if (aHelpContext != kNull) t.FieldByName(QStringLiteral("helpcontext")).SetAsInteger(aHelpContext);
  t.Post();
}

// An unknown topic and a null value give different markers, so a test cannot mistake one for the
// other. Numbers come back as text: an order of 0 reads "0".
QString TTopicsTest::Field(const QString& anId, const char* aField) const {
  const QList<TValue> v = Topics.Source->Lookup(QStringLiteral("idtopics"), {TValue(anId)}, QString::fromUtf8(aField));
  if (v.isEmpty()) return QStringLiteral("<missing>");
  if (v.front().IsNull()) return QStringLiteral("<null>");
  return v.front().Kind() == TValue::vkText ? v.front().Text() : QString::number(v.front().Int());
}

// One string per row in the order of the saved data: topic T under Root with order 0 gives
// "T>root@0", and a null order ends in "@null".
QStringList TTopicsTest::Shape() const {
  QStringList rows;
  const dataset::TTableData data = Topics.Source->SaveData();
  const int id = Topics.Source->FieldIndex(QStringLiteral("idtopics"));
  const int parent = Topics.Source->FieldIndex(QStringLiteral("idparent"));
  const int order = Topics.Source->FieldIndex(QStringLiteral("order"));
  for (qsizetype r = 0; r < data.RowCount(); ++r) {
    const QString p = data.Cell(r, parent).Text() == Root ? QStringLiteral("root") : data.Cell(r, parent).Text();
    const TValue& o = data.Cell(r, order);
    rows << data.Cell(r, id).Text() + u'>' + p + u'@' +
                (o.IsNull() ? QStringLiteral("null") : QString::number(o.Int()));
  }
  return rows;
}

QString TTopicsTest::CloneState() const {
  const dataset::TMemDataTable& c = *Topics.Clone;
  return QStringLiteral("rec=%1 filtered=%2 sort=%3")
      .arg(c.RecNo())
      .arg(c.Filtered())
      .arg(c.SortFieldNames().join(u','));
}

}  // namespace vlx::data::test
