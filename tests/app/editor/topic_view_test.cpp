// The topic page's viewer over a project of the run's session: a topic's stored body shown in a
// read-only viewer with the standard set-up, replaced by the next topic's.
#include "app/editor/topic_view.h"

#include <gtest/gtest.h>

#include "editing/editor/zediveru.h"
#include "tests/import/import_fixture.h"

namespace vlx::app {
namespace {

class TopicViewer : public vlx::test::TImportTest {
 protected:
  QString Topic(const QString& aCaption, const QStringList& aParagraphs) {
    data::TVlxTopics& topics = *Session().VlxTopics;
    const QString id = topics.CreateTopic();
    topics.SetTopicCaption(id, aCaption);
    topics.MoveTopic(id, topics.GetProjectTopic(), data::vtamAddChild);
    editing::TVlxEditor& editor = *editing::EditingPartOf(data::RunDataSession()).VlxEditor;
    editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
    for (const QString& p : aParagraphs) e->RVData().AddNL(p, 0, 0);
    editor.SetAsTopicContent(e, id);
    editor.DestroyTemporaryEditor(e);
    return id;
  }
  static QString Text(editing::TCustomZediVeruEdit& aViewer) {
    aViewer.SelectAll();
    return aViewer.GetSelText();
  }
};

TEST_F(TopicViewer, ShowsEachTopicsBodyReadOnly) {
  const QString one = Topic(QStringLiteral("One"), {QStringLiteral("first paragraph"), QStringLiteral("second")});
  const QString two = Topic(QStringLiteral("Two"), {QStringLiteral("another body")});
  vlx::model::TZVStyle style;
  editing::TCustomZediVeruEdit viewer(&style);
  SetUpTopicViewer(Session(), viewer);
  EXPECT_TRUE(viewer.ReadOnly);

  EXPECT_TRUE(LoadTopicIntoViewer(Session(), one, viewer));
  EXPECT_EQ(Text(viewer), QStringLiteral("first paragraph\r\nsecond"));
  EXPECT_TRUE(viewer.ReadOnly);
  EXPECT_FALSE(viewer.Modified);
  EXPECT_FALSE(viewer.InsertText(QStringLiteral("typed")));

  // The next topic replaces the body; no topic leaves the viewer empty.
  EXPECT_TRUE(LoadTopicIntoViewer(Session(), two, viewer));
  EXPECT_EQ(Text(viewer), QStringLiteral("another body"));
  EXPECT_FALSE(LoadTopicIntoViewer(Session(), QString(), viewer));
  EXPECT_EQ(Text(viewer), QString());
  EXPECT_TRUE(viewer.ReadOnly);
}

}  // namespace
}  // namespace vlx::app
