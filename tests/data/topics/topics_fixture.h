// A topics table with its API clone and the topic objects over it, as the start-up loader makes
// them; topics are added through the designed table, as the user interface would.
#pragma once

#include <QString>
#include <QStringList>

#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_tree_p.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {

inline const QString Root = QString::fromUtf16(RootTopicId);
inline const QString RootParent = QString::fromUtf16(ParentOfRootsId);

class TTopicsTest : public TFuncTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One row; order, visibility and help context are left null when given as kNull.
  static constexpr int kNull = -1000;
  void Add(const QString& anId, const QString& aParent, int anOrder, int aVisibility = kNull,
           const QString& aHelpId = QString(), int aHelpContext = kNull);
  // The topic's field through the designed table ("<null>" for null, "<missing>" without a row).
  QString Field(const QString& anId, const char* aField) const;
  // "id>parent@order" of every row in natural order ("root" for the root's id).
  QStringList Shape() const;
  // The API clone's cursor, filter state and sort, to show that an operation left them alone.
  QString CloneState() const;

  TTestTable Topics{QStringLiteral("topics")};
  TVlxTopics TopicsObject{vlx::data::RunDataSession(), Topics.Clone.get()};
};

}  // namespace vlx::data::test
