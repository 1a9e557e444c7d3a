// The auto-completion list without a window: the mode a word gives, the rows that pass the
// filter, the wrap of Down and Up and the accepted action; then the rows of a real project.
#include "app/editor/auto_completion.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QTemporaryDir>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "tests/support/isolated_home.h"
#include "tests/support/auto_completion_printer.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::app::TVlxAutoCompletionAction;
using vlx::app::TVlxAutoCompletionMode;
using vlx::app::TVlxAutoCompletionModel;
using vlx::app::TVlxAutoCompletionRow;
using Mode = TVlxAutoCompletionMode;

// At namespace scope this is constructed before the first test of the file runs and lasts until
// the program exits, so the project test below already finds it in place. As a local in one test
// it would end with that test.
vlx::test::TIsolatedHome IsolatedHome;

// Fixed rows in place of a project. They are deliberately out of order and mixed in case: a plain
// code-unit sort would put "beta notes" after "Uninstalling", so the expected lists show that the
// model sorts and ignores case.
class TScriptedRows : public vlx::app::IVlxAutoCompletionSource {
 public:
  QVector<TVlxAutoCompletionRow> TopicRows() override {
    ++TopicReads;
    // "50% off" is here for the filter test, which types "%" and "_" to prove that neither acts as
    // a wildcard.
    return {{"t1", "Installing"}, {"t2", "beta notes"}, {"t3", "Uninstalling"}, {"t4", "50% off"}, {"t5", "Alpha"}};
  }
  QVector<TVlxAutoCompletionRow> LibraryItemRows() override {
    ++LibraryReads;
    return {{"l1", "Logo"}, {"l2", "Banner"}, {"l3", "logout button"}};
  }
  // The counts grow for as long as the object lives, so a test that checks them needs a new source
  // for each case.
  int TopicReads = 0, LibraryReads = 0;
};

// Keeps the order of the rows, so comparing the result checks the sorting as well as the filter.
QStringList Captions(const TVlxAutoCompletionModel& aModel) {
  QStringList captions;
  for (const auto& row : aModel.Rows()) captions << row.Caption;
  return captions;
}

// The function both returns the mode and edits the word it is given: "!log" gives the library mode
// and leaves "log", while the other modes leave the word as typed.
TEST(AutoCompletion, TheWordChoosesTheMode) {
  const struct {
    const char* Word;
    Mode Expected;
    const char* Rest;
  } cases[] = {
      {"!log", Mode::amInsertLibraryItem, "log"},
      {"!", Mode::amInsertLibraryItem, ""},
      {"!http://a.org", Mode::amInsertLibraryItem, "http://a.org"},
      {"http://a", Mode::amInsertHyperlink, "http://a"},
      {"HTTPS://A.ORG", Mode::amInsertHyperlink, "HTTPS://A.ORG"},
      {"ftp://", Mode::amInsertHyperlink, "ftp://"},  // exactly 6 characters
      {"ftps://x", Mode::amInsertHyperlink, "ftps://x"},
      {"sftp://x", Mode::amInsertHyperlink, "sftp://x"},
      {"mailto://me", Mode::amInsertHyperlink, "mailto://me"},
      {"ftp:/", Mode::amInsertTopicLink, "ftp:/"},  // too short for an address
      {"http", Mode::amInsertTopicLink, "http"},
      {"mailto:me@a.org", Mode::amInsertTopicLink, "mailto:me@a.org"},
      {"www.a.org", Mode::amInsertTopicLink, "www.a.org"},
      {"xhttp://a", Mode::amInsertTopicLink, "xhttp://a"},
      {"", Mode::amInsertTopicLink, ""},
  };
  for (const auto& c : cases) {
    // A named, writable copy, because the call on the next line changes it and the check after
    // that reads what is left.
    QString word = QString::fromLatin1(c.Word);
    EXPECT_EQ(vlx::app::AutoCompletionModeForWord(word), c.Expected) << c.Word;
    EXPECT_EQ(word, QString::fromLatin1(c.Rest)) << c.Word;
  }
}

TEST(AutoCompletion, RowsPassTheFilterByCaptionIgnoringCaseSortedByCaption) {
  // The text may match anywhere in a caption, so "install" also finds "Uninstalling". "_" finds
  // nothing because no scripted caption contains that character.
  const struct {
    const char* Word;
    const char* Caption;
    const char* Rows;  // captions joined by "|"
  } cases[] = {
      {"install", "Auto-completion: link to topic...", "Installing|Uninstalling"},
      {"", "Auto-completion: link to topic...", "50% off|Alpha|beta notes|Installing|Uninstalling"},
      {"%", "Auto-completion: link to topic...", "50% off"},  // the text is no pattern
      {"_", "Auto-completion: link to topic...", ""},
      {"!LOG", "Auto-completion: insert library item...", "Logo|logout button"},
      {"!", "Auto-completion: insert library item...", "Banner|Logo|logout button"},
      {"!zzz", "Auto-completion: insert library item...", ""},
      {"https://a.org", "Auto-completion: insert hyperlink...", "Insert hyperlink to https://a.org"},
  };
  for (const auto& c : cases) {
    TScriptedRows source;
    TVlxAutoCompletionModel model;
    model.Start(source, QString::fromLatin1(c.Word));
    EXPECT_EQ(model.Caption(), QString::fromLatin1(c.Caption)) << c.Word;
    EXPECT_EQ(Captions(model).join(u'|'), QString::fromLatin1(c.Rows)) << c.Word;
    // An empty list has no current row, marked by -1; otherwise the first row is current straight
    // after Start.
    EXPECT_EQ(model.Current(), model.Rows().isEmpty() ? -1 : 0) << c.Word;
    // Only the rows of the word's mode are read.
    EXPECT_EQ(source.TopicReads + source.LibraryReads, QByteArray(c.Word).startsWith("https") ? 0 : 1) << c.Word;
  }
}

TEST(AutoCompletion, DownAndUpWrapAroundTheRows) {
  TScriptedRows source;
  TVlxAutoCompletionModel model;
  model.Start(source, QStringLiteral("n"));  // "beta notes", "Installing", "Uninstalling"
  // The indexes in the table below hold only for three rows, so a different count stops the test
  // here.
  ASSERT_EQ(model.Rows().size(), 3);
  // Starting at row 0, Down gives 1, 2 and then wraps to 0; Up wraps to 2, then gives 1, 0 and
  // wraps to 2 again.
  const struct {
    bool Down;
    int Expected;
  } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
  for (const auto& s : steps) {
    s.Down ? model.MoveDown() : model.MoveUp();
    EXPECT_EQ(model.Current(), s.Expected);
  }
  // Filtering everything away moves the current row to -1, and Down and Up must leave it there:
  // wrapping by the row count would have no rows to count with. Accept then has nothing to give.
  model.SetFilterText(QStringLiteral("nothing"));
  model.MoveDown();
  model.MoveUp();
  EXPECT_EQ(model.Current(), -1);
  EXPECT_FALSE(model.Accept());
}

TEST(AutoCompletion, AcceptGivesTheRowOrTheTypedAddress) {
  TScriptedRows source;
  TVlxAutoCompletionModel model;
  model.Start(source, QStringLiteral("ALPHA"));
  // The action carries the row's own id and caption, "Alpha", and not the "ALPHA" that was typed.
  EXPECT_EQ(model.Accept(), (TVlxAutoCompletionAction{Mode::amInsertTopicLink, "t5", "Alpha"}));

  // A second Start on the same model replaces both the mode and the rows of the first.
  model.Start(source, QStringLiteral("!ban"));
  EXPECT_EQ(model.Accept(), (TVlxAutoCompletionAction{Mode::amInsertLibraryItem, "l2", "Banner"}));

  // The address row passes whatever is typed and follows the text.
  const QString fixedId = QString::fromUtf16(vlx::app::kAutoCompletionHyperlinkId);
  model.Start(source, QStringLiteral("http://a.org"));
  model.SetFilterText(QStringLiteral("http://b.org/x"));
  EXPECT_EQ(Captions(model), QStringList{QStringLiteral("Insert hyperlink to http://b.org/x")});
  // Unlike the other modes, the action holds the bare address and not the caption shown in the
  // list.
  EXPECT_EQ(model.Accept(), (TVlxAutoCompletionAction{Mode::amInsertHyperlink, fixedId, "http://b.org/x"}));
  // SetFilterText keeps the mode chosen by Start: empty text still gives a hyperlink here, whereas
  // Start with an empty word would give topic links.
  model.SetFilterText(QString());
  EXPECT_EQ(model.Accept(), (TVlxAutoCompletionAction{Mode::amInsertHyperlink, fixedId, ""}));
}

TEST(AutoCompletion, ProjectRowsAreTheTopicsButTheRootAndEveryLibraryItem) {
  // Declared before the session so that it is destroyed after it; the folder must outlive the
  // project opened inside it.
  QTemporaryDir dir;
  vlx::test::TTestDataSession data;
  ASSERT_FALSE(data.Session().VlxProjects->NewProject(dir.filePath(QStringLiteral("complete.vlx"))).isEmpty());
  const vlx::data::TVlxProjectScope scope(data.Session());
  const QString topic = scope.Topics().CreateTopic();
  scope.Topics().SetTopicCaption(topic, QStringLiteral("Getting started"));
  const QString item = scope.LibraryItems().CreateItem();
  ASSERT_FALSE(scope.LibraryItems().SetItemCaption(item, QStringLiteral("Company logo")).isEmpty());

  vlx::app::TVlxProjectAutoCompletionSource source(scope);
  const QVector<TVlxAutoCompletionRow> topics = source.TopicRows();
  // Looks for the one row instead of comparing the whole list, so other topics in a new project do
  // not matter. It also shows the list is not empty, without which the loop below would pass
  // without checking anything.
  EXPECT_TRUE(topics.contains(TVlxAutoCompletionRow{topic, QStringLiteral("Getting started")}));
  for (const auto& row : topics) EXPECT_NE(row.Id, scope.Topics().GetProjectTopic());
  const QVector<TVlxAutoCompletionRow> items = source.LibraryItemRows();
  EXPECT_TRUE(items.contains(TVlxAutoCompletionRow{item, QStringLiteral("Company logo")}));

  TVlxAutoCompletionModel model;
  // The whole path at once: "!" selects the library items, "company" filters them regardless of
  // case, and the first row left carries the id that CreateItem returned.
  model.Start(source, QStringLiteral("!company"));
  EXPECT_EQ(model.Accept(), (TVlxAutoCompletionAction{Mode::amInsertLibraryItem, item, "Company logo"}));
}

}  // namespace
