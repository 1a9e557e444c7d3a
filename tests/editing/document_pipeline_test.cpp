// A stored body through the headless pipeline over a small project: the build's sections and the
// library's variables reach the output, a damaged body keeps what was read, and each run starts
// from an empty document.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdump.h"
#include "editing/conditionals.h"
#include "editing/document_pipeline.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace vlx::editing {
namespace {

vlx::test::TIsolatedHome PipelineHome;

// Plain text in 8 bits, so the output compares as it is.
vlx::formats::TZVFormatOptions Ansi() { return {{QStringLiteral("unicode"), QStringLiteral("0")}}; }

class DocumentPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVlxItemClasses();
    RegisterVlxItemWriters();
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("p.vlx"))).isEmpty());
    FVersion = Session().VlxLibraryItems->CreateItem();
    Session().VlxLibraryItems->SetItemCaption(FVersion, QStringLiteral("version"));
    Session().VlxLibraryItems->SetItemKind(FVersion, data::likVariable);
    Session().VlxLibraryItems->SetItemContentFromText(FVersion, QStringLiteral("4.2"));
    // "always", then a section for web sites with the version, then one for every other build.
    FSections = Topic(QStringLiteral("Sections"));
    TCustomZediVeruEdit* e = FEditor.CreateTemporaryEditor();
    e->RVData().AddNL(QStringLiteral("always"), 0, 0);
    FEditor.MoveCarretToEnd(e);
    InsertCondition(e, QStringLiteral("IF"), QStringLiteral("html"));
    e->InsertText(QStringLiteral("web only, version "));
    InsertLibraryItem(EditingContextOf(Session()), e, FVersion, false);
    InsertCondition(e, QStringLiteral("IF NOT"), QStringLiteral("html"));
    e->InsertText(QStringLiteral("not on the web"));
    FEditor.SetAsTopicContent(e, FSections);
    FEditor.Clear(e);
    e->RVData().AddNL(QStringLiteral("first paragraph"), 0, 0);
    e->RVData().AddNL(QStringLiteral("second paragraph"), 0, 0);
    FTwo = Topic(QStringLiteral("Two"));
    FEditor.SetAsTopicContent(e, FTwo);
    FEditor.DestroyTemporaryEditor(e);
  }
  void TearDown() override { FData.reset(); }

  data::TVlxDataSession& Session() const { return FData->Session(); }
  data::TVlxTopics& T() const { return *Session().VlxTopics; }
  QString Topic(const QString& aCaption) {
    const QString id = T().CreateTopic();
    T().SetTopicCaption(id, aCaption);
    T().MoveTopic(id, T().GetProjectTopic(), data::vtamAddChild);
    return id;
  }
  QByteArray Body(const QString& anId) const { return T().GetTopicContent(anId).value_or(QByteArray()); }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  TVlxEditor FEditor{data::RunDataSession()};
  QString FVersion, FSections, FTwo;
};

TEST_F(DocumentPipeline, TheBuildsSectionsAndTheLibrarysValuesReachTheFormat) {
  struct TCase {
    const char* Name;
    std::optional<QStringList> Tags;
    QStringList Present, Absent;
  };
  const TCase cases[] = {
      {"no build", std::nullopt, {"always", "web only, version 4.2", "not on the web"}, {}},
      {"html", QStringList{"HTML", "internal"}, {"always", "web only, version 4.2"}, {"not on the web"}},
      {"pdf", QStringList{"pdf"}, {"always", "not on the web"}, {"web only", "4.2"}},
  };
  TVlxDocumentPipeline pipeline(EditingContextOf(Session()), nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList steps;
    pipeline.OnProgress = [&steps](TVlxPipelineStep aStep, int aStage, int) {
      if (aStage == 0) steps << QString::number(int(aStep));
    };
    const TVlxPipelineResult result =
        pipeline.Run(FSections, {.BuildTags = c.Tags, .Format = QStringLiteral("txt"), .FormatOptions = Ansi()});
    EXPECT_FALSE(result.BodyDamaged);
    EXPECT_TRUE(result.LibraryItemsReplaced);
    const QString text = QString::fromUtf8(result.Output);
    for (const QString& s : c.Present) EXPECT_TRUE(text.contains(s)) << text.toStdString();
    for (const QString& s : c.Absent) EXPECT_FALSE(text.contains(s)) << text.toStdString();
    // The sections are looked at only for a build; the text writer reports no progress of its own.
    EXPECT_EQ(steps, c.Tags ? QStringList({"0", "1", "2"}) : QStringList({"0", "2"}));
  }
  pipeline.OnProgress = nullptr;
  // Without the library step the reference stays an item of its own and shows no value.
  const TVlxPipelineResult kept = pipeline.Run(FSections, {.ReplaceLibraryItems = false, .Format = QStringLiteral("model")});
  EXPECT_FALSE(QString::fromUtf8(kept.Output).contains(QStringLiteral("4.2")));
}

TEST_F(DocumentPipeline, ADamagedBodyKeepsWhatWasReadAndTheNextRunStartsEmpty) {
  const QByteArray whole = Body(FTwo);
  const QString damaged = Topic(QStringLiteral("Damaged"));
  // Cut inside the second paragraph's text (UTF-16 in the stored form).
  const QString word = QStringLiteral("second");
  const qsizetype second =
      whole.indexOf(QByteArray(reinterpret_cast<const char*>(word.utf16()), word.size() * 2));
  ASSERT_GT(second, 0);
  T().SetTopicContent(damaged, whole.left(second + 3));
  TVlxDocumentPipeline pipeline(EditingContextOf(Session()), nullptr);
  const TVlxPipelineSettings asText{.Format = QStringLiteral("txt"), .FormatOptions = Ansi()};

  const TVlxPipelineResult cut = pipeline.Run(damaged, asText);
  EXPECT_TRUE(cut.BodyDamaged);
  EXPECT_TRUE(QString::fromUtf8(cut.Output).contains(QStringLiteral("first paragraph")));

  const TVlxPipelineResult next = pipeline.Run(FSections, asText);
  EXPECT_FALSE(next.BodyDamaged);
  EXPECT_FALSE(QString::fromUtf8(next.Output).contains(QStringLiteral("first paragraph")));
  EXPECT_TRUE(QString::fromUtf8(next.Output).contains(QStringLiteral("always")));

  // The same bytes handed in, without the topic.
  EXPECT_FALSE(pipeline.LoadStoredBody(whole.left(second + 3)));
  EXPECT_TRUE(QString::fromUtf8(pipeline.Write(QStringLiteral("txt"), Ansi())).contains(QStringLiteral("first")));
  EXPECT_TRUE(pipeline.LoadStoredBody(whole));

  // A topic with no body, and one that does not exist, give an empty document.
  EXPECT_FALSE(pipeline.Run(Topic(QStringLiteral("Empty")), asText).BodyDamaged);
  EXPECT_TRUE(QString::fromUtf8(pipeline.Run(QStringLiteral("no such topic"), asText).Output).trimmed().isEmpty());
}

TEST_F(DocumentPipeline, TheHtmlBodyAndItsSheetAreTheEditorHelpersExport) {
  TVlxDocumentPipeline pipeline(EditingContextOf(Session()), nullptr);
  const TVlxHtmlBodyExport exported;
  const TVlxPipelineResult result =
      pipeline.Run(FTwo, {.Format = QStringLiteral("html"), .FormatOptions = exported.HtmlOptions()});
  const QByteArray css = pipeline.Write(QStringLiteral("css"), exported.CssOptions());

  TCustomZediVeruEdit* e = FEditor.CreateTemporaryEditor();
  vlx::rtl::TReadWarnings warnings;
  ASSERT_TRUE(FEditor.InsertTopicContent(e, FTwo, warnings));
  EXPECT_TRUE(warnings.IsEmpty());
  QString editorCss;
  EXPECT_EQ(QString::fromUtf8(result.Output), FEditor.GetContentAsHtml(e, editorCss));
  EXPECT_EQ(QString::fromUtf8(css), editorCss);
  FEditor.DestroyTemporaryEditor(e);
  EXPECT_TRUE(QString::fromUtf8(result.Output).contains(QStringLiteral("second paragraph")));
  EXPECT_FALSE(css.isEmpty());
}

// The editor's insertions of a damaged body keep what was read and hand what the read repaired to
// their caller.
TEST_F(DocumentPipeline, TheEditorsInsertionsOfADamagedBodyGiveTheirWarningsToTheCaller) {
  const QByteArray whole = Body(FTwo);
  // A last paragraph in a text style the body does not have.
  const QString tail = QStringLiteral("tail");
  const QByteArray damaged =
      whole + "40 1 0 8 3 0\r\n" +
      QByteArray(reinterpret_cast<const char*>(tail.utf16()), tail.size() * 2).toHex().toUpper() + "\r\n";
  const QString damagedTopic = Topic(QStringLiteral("Damaged"));
  T().SetTopicContent(damagedTopic, damaged);
  using TInsert = std::function<bool(TCustomZediVeruEdit*, const QByteArray&, vlx::rtl::TReadWarnings&)>;
  struct TCase {
    const char* Name;
    TInsert Insert;
  };
  const TCase cases[] = {
      {"topic content",
       [&](TCustomZediVeruEdit* e, const QByteArray& aBody, vlx::rtl::TReadWarnings& w) {
         return FEditor.InsertTopicContent(e, aBody == whole ? FTwo : damagedTopic, w);
       }},
      {"stream",
       [&](TCustomZediVeruEdit* e, const QByteArray& aBody, vlx::rtl::TReadWarnings& w) {
         vlx::rtl::TBytesStream in(aBody);
         return FEditor.InsertStream(e, &in, w);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCustomZediVeruEdit* e = FEditor.CreateTemporaryEditor();
    vlx::rtl::TReadWarnings warnings;
    c.Insert(e, damaged, warnings);
    EXPECT_EQ(warnings.ToLines().size(), 1) << warnings.ToLines().join(u'\n').toStdString();
    EXPECT_TRUE(warnings.ToLines().join(u'\n').contains(QStringLiteral("style")))
        << warnings.ToLines().join(u'\n').toStdString();
    EXPECT_TRUE(FEditor.GetContentAsText(e).contains(QStringLiteral("second paragraph")));
    FEditor.Clear(e);
    vlx::rtl::TReadWarnings none;
    EXPECT_TRUE(c.Insert(e, whole, none));
    EXPECT_TRUE(none.IsEmpty()) << none.ToLines().join(u'\n').toStdString();
    FEditor.DestroyTemporaryEditor(e);
  }
}

// A second pipeline given the first one's styles writes a body as the first one does, and tells a
// body of text alone from one whose items reach outside the document.
TEST_F(DocumentPipeline, APipelineWithAdoptedStylesWritesTheSameBody) {
  const TVlxHtmlBodyExport exported;
  TVlxDocumentPipeline master(EditingContextOf(Session()), nullptr);
  master.Run(FSections, {.BuildTags = QStringList{"html"}});
  const TVlxPipelineResult expected =
      master.Run(FTwo, {.Format = QStringLiteral("html"), .FormatOptions = exported.HtmlOptions()});

  TVlxEditorHelper helper(Session());
  TVlxDocumentPipeline worker(std::nullopt, &helper);
  worker.AdoptStyles(*master.Document().Style());
  EXPECT_EQ(model::ModelDumpText(*worker.Document().Style()), model::ModelDumpText(*master.Document().Style()));
  ASSERT_TRUE(worker.LoadStoredBody(Body(FTwo)));
  EXPECT_EQ(worker.Write(QStringLiteral("html"), exported.HtmlOptions()), expected.Output);

  struct TCase {
    const char* Name;
    QByteArray Body;
    bool OnlyText;
  };
  const TCase cases[] = {
      {"paragraphs", Body(FTwo), true},
      {"empty", QByteArray(), true},
      {"conditions and a library item", Body(FSections), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    worker.LoadStoredBody(c.Body);
    EXPECT_EQ(worker.HoldsOnlyText(), c.OnlyText);
  }
}

}  // namespace
}  // namespace vlx::editing
