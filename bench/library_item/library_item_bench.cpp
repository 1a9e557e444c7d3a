// The library item dialog's conversion of a picture into an image map and back over a project of
// 1,000 and of 10,000 topics (each body two paragraphs and a table of one row; every tenth topic
// holds the picture, every hundredth in a table cell): each iteration converts once, so every
// reference is rewritten and its topic stored. run.sh prints the 10,000 / 1,000 growth.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "app/library/library_item_editor.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx;

// Measures how converting a library item scales with the number of topics that must be searched
// and rewritten. This session joins the data and editing sides in one object, which the container
// hands out as the data session. OpenProject builds the topics once per size and keeps them in the
// globals below, so repeated calls of a benchmark reuse the same project. Convert then flips the
// item between its two kinds, one conversion per iteration, and main tears the shared state down
// in a fixed order.
class TLibraryBenchSession : public data::TVlxDataSession, public editing::TVlxEditingSession {};

std::unique_ptr<test::TTestDataSession> Data;
std::unique_ptr<QTemporaryDir> Folder;
// The topic count of the project now open, 0 before the first; it is set only once all topics are
// stored.
int OpenSize = 0;
// The id of the item under conversion; it belongs to the open project and is replaced with it.
QString Picture;

// Answers every question with Yes.
class TYesView : public app::IVlxLibraryItemView {
 public:
  int ShowModal() override { return 2; }
  void Refresh() override {}
  void FocusName() override {}
  QString ChooseOpenFile(const app::TVlxFileDialogRequest&) override { return {}; }
  QString ChooseSaveFile(const app::TVlxFileDialogRequest&, const QString&) override { return {}; }
  QString ChooseFolder(const QString&) override { return {}; }
};

data::TVlxDataSession& OpenProject(int aTopics) {
  if (!Data) {
    // The registration comes before the test session is made, so that the session resolved is the
    // combined class.
    test::BuildTestContainerOnce([](di::TContainer& c) {
      c.RegisterType<TLibraryBenchSession, data::TVlxDataSession>(di::TLifetime::Singleton);
    });
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<test::TTestDataSession>(QStringLiteral(VLX_SERVER_LIBRARY));
    // Made with plain new and held by a raw pointer; main deletes it.
    editing::EditingPartOf(Data->Session()).VlxEditor = new editing::TVlxEditor(Data->Session());
  }
  data::TVlxDataSession& s = Data->Session();
  if (OpenSize == aTopics) return s;
  if (OpenSize) s.VlxProjects->CloseProject();
  if (s.VlxProjects->NewProject(Folder->filePath(QStringLiteral("library%1.vlx").arg(aTopics))).isEmpty())
    throw std::runtime_error("no project");
  Picture = s.VlxLibraryItems->CreateItem();
  s.VlxLibraryItems->SetItemKind(Picture, data::likPicture);
  s.VlxLibraryItems->SetItemSource(Picture, data::lisIncluded);
  s.VlxLibraryItems->SetItemContent(Picture, QByteArray("picture bytes"));
  const editing::TVlxEditingContext context = editing::EditingContextOf(s);
  editing::TVlxEditor& helper = *context.Editing.VlxEditor;
  for (int n = 0; n < aTopics; ++n) {
    const QString id = s.VlxTopics->CreateTopic();
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    model::TCustomZVData& doc = e->RVData();
    doc.AddNL(QStringLiteral("Topic %1 shows the screen.").arg(n), 0, 0);
    auto table = std::make_unique<model::TZVTableItemInfo>(1, 2, &doc);
    // The document takes over the table in the next call, so this plain pointer is kept to fill
    // the cells afterwards.
    model::TZVTableItemInfo* cells = table.get();
    doc.AddItem(QString(), std::move(table));
    for (int c = 0; c < 2; ++c) {
      cells->Cells(0, c)->Clear();
      cells->Cells(0, c)->AddNL(QStringLiteral("cell %1").arg(c), 0, 0);
    }
    // Topics 0, 100, 200 and so on get the picture in the second cell, with the item id as the
    // item's name. With the branch below, 1,000 topics hold 10 pictures in cells and 90 in the
    // text.
    if (n % 100 == 0)
      cells->Cells(0, 1)->AddItem(Picture, std::make_unique<model::TZVGraphicItemInfo>(
                                               cells->Cells(0, 1), editing::TVlxEditorHelper::MissingPicture(),
                                               model::TZVVAlign::zvvaBaseline));
    doc.AddNL(QStringLiteral("The last paragraph."), 0, 0);
    e->Format();
    if (n % 10 == 0 && n % 100 != 0) {
      // InsertLibraryItem is given no position, so the caret is first put into the opening text.
      e->SetCaret(0, 5);
      editing::InsertLibraryItem(context, e, Picture, false);
    }
    // The content is stored before the temporary editor goes; one editor per topic keeps only one
    // document in memory here.
    helper.SetAsTopicContent(e, id);
    helper.DestroyTemporaryEditor(e);
  }
  OpenSize = aTopics;
  return s;
}

void Convert(benchmark::State& aState, int aTopics) {
  // Building the project happens before the loop and so stays out of the measured time.
  data::TVlxDataSession& s = OpenProject(aTopics);
  app::TVlxLibraryItemEditor editor(s);
  TYesView view;
  editor.SetView(&view);
  // The answer is shared state rather than part of the editor, so it is cleared again after the
  // loop.
  test::TRecordingNotification::Answer = [](const QString&) { return 6; };
  if (!editor.PrepareEdit(Picture)) throw std::runtime_error("no item");
  for (auto _ : aState) {
    // The direction follows the item's current kind, not the iteration number, because an odd
    // number of iterations leaves the project with an image map for the next call.
    if (editor.LibraryItemKind() == data::likPicture) editor.ConvertToImageMap();
    else editor.ConvertToPicture();
    // Progress must reach the full topic count, so a conversion that stops early is not reported
    // as a fast one.
    if (editor.ProgressPosition() != aTopics) throw std::runtime_error("topics skipped");
  }
  test::TRecordingNotification::Answer = nullptr;
}

// The initializer runs before main, so both sizes are registered by the time the benchmarks are
// run.
const bool Registered = [] {
  auto add = [](const std::string& aName, std::function<void(benchmark::State&)> aRun) {
    benchmark::RegisterBenchmark(aName.c_str(), std::move(aRun))->Unit(benchmark::kMillisecond);
  };
  add("picture to image map conversion, 1,000 topics/ours", [](benchmark::State& s) { Convert(s, 1000); });
  add("picture to image map conversion, 10,000 topics/ours", [](benchmark::State& s) { Convert(s, 10000); });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Data is still null when no benchmark ran, for instance when a filter matched none.
  if (Data) {
    // The editor was built on the session, so it goes first, while the session still exists.
    delete editing::EditingPartOf(Data->Session()).VlxEditor;
    editing::EditingPartOf(Data->Session()).VlxEditor = nullptr;
  }
  // The session is released before the temporary folder that holds its project files.
  Data.reset();
  Folder.reset();
  return 0;
}
