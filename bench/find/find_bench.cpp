// Find all over the stored contents of every topic of a project of 1,000 and of 10,000 topics
// (each body three paragraphs and a table of one row; every tenth topic holds the word searched):
//   find all, ours: the find and replace controller's find all over the entire project, each
//                   topic loaded into a hidden editor and searched as text
//   regex, ours:    the same with a regular expression, over 10,000 topics
//   regex, grep -P: the same pattern, letter case ignored, over the topics' plain texts exported
//                   one file per topic, run as a process (grep -P -i -o -r)
// "/ours" and "/grep -P" pair up in ratios.py; run.sh prints the 10,000 / 1,000 growth.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "app/commands/project_commands.h"
#include "app/editor/find_replace.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx;

// The run's session with the editing part the hidden editors need.
class TFindBenchSession : public data::TVlxDataSession, public editing::TVlxEditingSession {};

const char* const kPattern = "\\bne+dle\\w*";

std::unique_ptr<test::TTestDataSession> Data;
std::unique_ptr<QTemporaryDir> Folder;
int OpenSize = 0;

QString BodyText(int n) {
  return QStringLiteral("Topic %1 explains the option in a few words; the %2 is here.")
      .arg(n)
      .arg(n % 10 == 0 ? QStringLiteral("needle") : QStringLiteral("thread"));
}

// A new project of that size in the run's session, each topic with its body; its plain texts one
// file per topic in aTexts when given.
data::TVlxDataSession& OpenProject(int aTopics, const QString& aTexts = QString()) {
  if (!Data) {
    test::BuildTestContainerOnce([](di::TContainer& c) {
      c.RegisterType<TFindBenchSession, data::TVlxDataSession>(di::TLifetime::Singleton);
    });
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<test::TTestDataSession>(QStringLiteral(VLX_SERVER_LIBRARY));
    editing::EditingPartOf(Data->Session()).VlxEditor = new editing::TVlxEditor(Data->Session());
  }
  data::TVlxDataSession& s = Data->Session();
  if (OpenSize == aTopics && aTexts.isEmpty()) return s;
  if (OpenSize) s.VlxProjects->CloseProject();
  OpenSize = 0;
  static int projects = 0;
  if (s.VlxProjects->NewProject(Folder->filePath(QStringLiteral("find%1-%2.vlx").arg(aTopics).arg(++projects))).isEmpty())
    throw std::runtime_error("no project");
  editing::TVlxEditor& helper = *editing::EditingPartOf(s).VlxEditor;
  for (int n = 0; n < aTopics; ++n) {
    const QString id = s.VlxTopics->CreateTopic();
    editing::TCustomZediVeruEdit* e = helper.CreateTemporaryEditor();
    model::TCustomZVData& doc = e->RVData();
    doc.AddNL(BodyText(n), 0, 0);
    doc.AddNL(QStringLiteral("A second paragraph with more words to read through."), 0, 0);
    auto table = std::make_unique<model::TZVTableItemInfo>(1, 2, &doc);
    model::TZVTableItemInfo* cells = table.get();
    doc.AddItem(QString(), std::move(table));
    for (int c = 0; c < 2; ++c) {
      cells->Cells(0, c)->Clear();
      cells->Cells(0, c)->AddNL(QStringLiteral("cell %1").arg(c), 0, 0);
    }
    doc.AddNL(QStringLiteral("The last paragraph."), 0, 0);
    helper.SetAsTopicContent(e, id);
    if (!aTexts.isEmpty()) {
      QFile file(QDir(aTexts).filePath(QStringLiteral("%1.txt").arg(n)));
      if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("no text file");
      file.write(helper.GetContentAsText(e).toUtf8());
    }
    helper.DestroyTemporaryEditor(e);
  }
  OpenSize = aTopics;
  return s;
}

void FindAllOurs(benchmark::State& aState, int aTopics, bool isRegex) {
  data::TVlxDataSession& s = OpenProject(aTopics);
  app::TVlxUI ui(s);
  app::TVlxFindResults results;
  app::TVlxFindReplace find(s, results);
  find.SetVlxUI(&ui);
  find.Request.Scope = app::TVlxFindScope::EntireProject;
  if (isRegex) {
    find.Request.FindPage = app::TVlxFindPage::RegularExpression;
    find.Request.FindRegEx = QString::fromLatin1(kPattern);
  } else {
    find.Request.FindText = QStringLiteral("needle");
  }
  for (auto _ : aState) {
    find.FindAll();
    if (int(find.LastResults().size()) != aTopics / 10) throw std::runtime_error("wrong hits");
  }
}

void GrepPeer(benchmark::State& aState, int aTopics) {
  const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
  if (grep.isEmpty()) {
    aState.SkipWithError("grep is not installed");
    return;
  }
  QTemporaryDir texts;
  OpenProject(aTopics, texts.path());
  for (auto _ : aState) {
    QProcess process;
    process.start(grep, {QStringLiteral("-P"), QStringLiteral("-i"), QStringLiteral("-o"), QStringLiteral("-r"),
                         QString::fromLatin1(kPattern), texts.path()});
    if (!process.waitForFinished(60000)) throw std::runtime_error("grep did not finish");
    if (process.readAllStandardOutput().count('\n') != aTopics / 10) throw std::runtime_error("grep: wrong hits");
  }
  // The next case wants a project without texts again.
  Data->Session().VlxProjects->CloseProject();
  OpenSize = 0;
}

const bool Registered = [] {
  auto add = [](const std::string& aName, std::function<void(benchmark::State&)> aRun) {
    benchmark::RegisterBenchmark(aName.c_str(), std::move(aRun))->Unit(benchmark::kMillisecond);
  };
  add("find all over stored contents, 1,000 topics/ours", [](benchmark::State& s) { FindAllOurs(s, 1000, false); });
  add("find all over stored contents, 10,000 topics/ours", [](benchmark::State& s) { FindAllOurs(s, 10000, false); });
  add("regex search, 10,000 topics/ours", [](benchmark::State& s) { FindAllOurs(s, 10000, true); });
  add("regex search, 10,000 topics/grep -P", [](benchmark::State& s) { GrepPeer(s, 10000); });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Data) {
    delete editing::EditingPartOf(Data->Session()).VlxEditor;
    editing::EditingPartOf(Data->Session()).VlxEditor = nullptr;
  }
  Data.reset();
  Folder.reset();
  return 0;
}
