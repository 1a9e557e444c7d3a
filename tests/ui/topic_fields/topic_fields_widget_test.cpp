// The topic properties panel offscreen: values typed into the grid and the aliases' list editor
// reach the project; the grid shows what was stored.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "app/dialogs/dialog_messages.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/list_editor_dialog.h"
#include "ui/topic_fields/topic_properties_panel.h"

namespace {

using TopicPropertiesPanel = vlx::test::DialogFixture;
using vlx::ui::TVlxTopicPropertiesPanel;

// Opens the value editor of a row by its name, types aText over its value and presses Return.
void TypeInto(TVlxTopicPropertiesPanel& aPanel, const char* aName, const QString& aText) {
  QTreeView* grid = aPanel.Grid();
  // Column 0 of the grid holds the name and column 1 the value, so the edit goes to the sibling
  // index.
  const QModelIndex value = aPanel.Model().IndexOfName(QString::fromLatin1(aName)).siblingAtColumn(1);
  grid->setCurrentIndex(value);
  grid->edit(value);
  QWidget* editor = grid->indexWidget(value);
  // No editor means that the row couldn't be edited. The assertion ends this helper while the
  // calling test continues, so its later checks fail as well.
  ASSERT_NE(editor, nullptr) << aName;
  // Ctrl+A selects the old value so that the typing replaces it.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, aText);
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits on Return through a queued call.
  QApplication::processEvents();
}

// Each value is typed into the grid and read back from the project. The help ID is the case where
// the stored value differs from the typed one.
TEST_F(TopicPropertiesPanel, TypedValuesAreStoredAndTheGridShowsTheStoredOnes) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  const QString a = topics.CreateTopic(), b = topics.CreateTopic();
  // Another topic takes this ID first, so that the first topic can't have it too.
  topics.SetTopicHelpId(b, QStringLiteral("taken"));
  // The property is stored before Reload, so the grid already has a row for it.
  Scope().TopicsProperties().SetTopicCustomPropertyValue(a, QStringLiteral("Owner"), QStringLiteral("Ann"));

  TVlxTopicPropertiesPanel panel(Session());
  panel.resize(320, 260);
  panel.show();
  panel.Reload(a);

  TypeInto(panel, "vlx_sys_d35cr1pt10n_vlx", QStringLiteral("About A"));
  EXPECT_EQ(topics.GetTopicDescription(a), QStringLiteral("About A"));
  TypeInto(panel, "vlx_sys_h31p1d_vlx", QStringLiteral("taken"));
  const QString helpId = topics.GetTopicHelpId(a);
  // The comparison is made in lower case, so "Taken" wouldn't pass as a different ID either.
  EXPECT_NE(helpId.toLower(), QStringLiteral("taken"));
  const QModelIndex helpIdRow = panel.Model().IndexOfName(QStringLiteral("vlx_sys_h31p1d_vlx"));
  // The grid must show the ID that was stored, not the text that was typed.
  EXPECT_EQ(helpIdRow.siblingAtColumn(1).data().toString(), helpId);
  TypeInto(panel, "vlx_sys_h31pctx_vlx", QStringLiteral("17"));
  EXPECT_EQ(topics.GetTopicHelpContext(a), 17);

  // The custom properties are children of the second top-level row. Owner is the first of them,
  // reached by position and not by name, so the steps of TypeInto are repeated on this index.
  const QModelIndex owner = panel.Model().index(0, 1, panel.Model().index(1, 0));
  panel.Grid()->setCurrentIndex(owner);
  EXPECT_EQ(panel.CurrentCustomProperty(), QStringLiteral("Owner"));
  panel.Grid()->edit(owner);
  QWidget* editor = panel.Grid()->indexWidget(owner);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, QStringLiteral("Bob"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Scope().TopicsProperties().GetTopicCustomPropertyValue(a, QStringLiteral("Owner")), QStringLiteral("Bob"));
  panel.Grid()->setCurrentIndex(helpIdRow);
  // On a built-in row there is no custom property, so the name is empty.
  EXPECT_TRUE(panel.CurrentCustomProperty().isEmpty());
  Shot(&panel, QStringLiteral("topic_properties_panel"));
}

// Runs the button three times: cancelled, accepted, and with no topic loaded.
TEST_F(TopicPropertiesPanel, TheAliasesButtonOpensTheListEditorAndStoresItsListOnOk) {
  vlx::data::TVlxTopics& topics = Scope().Topics();
  const QString a = topics.CreateTopic();
  const QStringList start{QStringLiteral("alpha"), QStringLiteral("beta")};
  Scope().TopicsMeta().SetItemMetaListValue(a, QStringLiteral("Aliases"), &start);
  TVlxTopicPropertiesPanel panel(Session());
  panel.show();
  panel.Reload(a);
  const QModelIndex aliases = panel.Model().IndexOfName(QStringLiteral("vlx_sys_h3lpaliases_vlx")).siblingAtColumn(1);
  // The cell shows how many aliases there are, not their names.
  EXPECT_EQ(aliases.data().toString(), QStringLiteral("2 alias(es)"));
  auto* button = panel.findChild<QToolButton*>(QStringLiteral("btnAliases"));
  ASSERT_NE(button, nullptr);

  // Cancel keeps the list; OK stores the edited one.
  WhenModal([](QWidget* aModal) { static_cast<QDialog*>(aModal)->reject(); });
  QTest::mouseClick(button, Qt::LeftButton);
  // A rejected editor must leave the stored list with its two entries.
  EXPECT_EQ(Scope().TopicsMeta().GetItemMetaListValue(a, QStringLiteral("Aliases"), nullptr), start);
  WhenModal([](QWidget* aModal) {
    auto* editor = qobject_cast<vlx::ui::TwinListEditor*>(aModal);
    ASSERT_NE(editor, nullptr);
    // Replaces the name prompt, so Add gets "gamma" without opening another dialog.
    editor->AskName = [](const QString&, const QString&, const QString&) { return QStringLiteral("gamma"); };
    editor->Add();
    Shot(editor, QStringLiteral("topic_aliases_editor"));
    editor->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  // The new alias goes after the existing ones, whose order is kept.
  EXPECT_EQ(Scope().TopicsMeta().GetItemMetaListValue(a, QStringLiteral("Aliases"), nullptr),
            (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
  // The same index is read again without a Reload, so storing the list has to refresh the cell
  // from 2 to 3.
  EXPECT_EQ(aliases.data().toString(), QStringLiteral("3 alias(es)"));

  // Without a topic the button opens nothing.
  panel.Reload(QString());
  int opened = 0;
  // Counts calls in place of the real editor. An unwanted call would then show up as a number and
  // not as a modal dialog that nobody closes.
  panel.EditList = [&opened](QStringList&) { return ++opened, vlx::app::mrOk; };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(opened, 0);
}

}  // namespace
