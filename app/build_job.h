// One run of a project's builds, as the command line and the generation window start it: the
// selection (only / except), the overrides of this run (output, template, variables, statuses,
// tags) put back when the run ends, one generation per selected build with its warnings and
// errors, and the run's lines and progress shown through a view. Works on the open project of its
// data session. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/progress.h"
#include "data/builds/func_builds.h"
#include "generation/generator_types.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::generation {
class TVlxGeneratorBase;
class TVlxTemplates;
}  // namespace vlx::generation

namespace vlx::app {

struct TVlxBuildResult;

// A view of a build job: its progress, the start and end of each build and every line of the job
// and of its generators.
class IVlxBuildJobView : public IVlxProgress {
 public:
  virtual void BuildStarting(const data::TVlxBuildInfo& aBuild) {}
  // A build of the window's road that did not run (disabled).
  virtual void BuildSkipped(const data::TVlxBuildInfo& aBuild) {}
  virtual void BuildFinished(const TVlxBuildResult& aResult) {}
  virtual void Log(const QString& aText, generation::TVlxGeneratorLogType aType) = 0;
};

// Values of this run only, by build name (variables by variable name); names that match nothing
// are skipped.
struct TVlxBuildOverrides {
  std::vector<std::pair<QString, QString>> Outputs;
  std::vector<std::pair<QString, QString>> Templates;
  std::vector<std::pair<QString, QString>> Variables;
  std::vector<std::pair<QString, QStringList>> Statuses;
  std::vector<std::pair<QString, QStringList>> Tags;
};

struct TVlxBuildResult {
  data::TVlxBuildInfo Build;
  QString FileName;
  // The generator's kind; the build's own when no generator was made.
  QString Kind;
  bool Succeeded = false;
  QStringList Warnings;
  QStringList Errors;
  // The generator's own counts of its warning and error lines.
  int LogWarningCount = 0;
  int LogErrorCount = 0;
};

class TVlxBuildJob {
 public:
  using TGeneratorFactory = std::function<std::unique_ptr<generation::TVlxGeneratorBase>(const data::TVlxBuildInfo&)>;

  // aTemplates may be null: every build then uses its kind's default template.
  TVlxBuildJob(data::TVlxDataSession& aSession, const generation::TVlxTemplates* aTemplates);
  ~TVlxBuildJob();
  TVlxBuildJob(const TVlxBuildJob&) = delete;
  TVlxBuildJob& operator=(const TVlxBuildJob&) = delete;

  QStringList Only;
  QStringList Except;
  TVlxBuildOverrides Overrides;
  // The generator of a build; by default the one its kind names, raising "Invalid build kind"
  // for a kind without one.
  TGeneratorFactory MakeGenerator;

  // The window's road (RunBuilds): every build given gets BuildStarting, a disabled one is
  // skipped when SkipDisabled is set, a build whose generator cannot be made fails alone with an
  // error line, and the view writes the headings and outcomes itself.
  bool SkipDisabled = true;
  // A template folder every build of RunBuilds uses instead of its own template (a quick run's).
  QString TemplatePath;

  // Applies the overrides, warns of unknown selection names, generates each selected build and
  // puts the overridden values back (also when it raises). True when at least one build was
  // selected and every build that ran succeeded. Raises when the project has no builds objects.
  bool Run(IVlxBuildJobView& aView);

  // The window's road: aBuilds in order, no selection and no overrides. True when every build
  // that ran succeeded.
  bool RunBuilds(const data::TVlxBuildInfoArray& aBuilds, IVlxBuildJobView& aView);

  // The builds that ran, in order; empty when none was selected.
  const std::vector<TVlxBuildResult>& Results() const { return FResults; }
  // The warnings of the run that belong to no build.
  const QStringList& Warnings() const { return FWarnings; }
  // True when the view asked to stop before every selected build ran.
  bool Cancelled() const { return FCancelled; }

 private:
  class TRestore;
  void WarnUnknownNames(IVlxBuildJobView& aView);
  void Warn(IVlxBuildJobView& aView, const QString& aText);
  TVlxBuildResult Generate(const data::TVlxBuildInfo& aBuild, IVlxBuildJobView& aView);
  TVlxBuildResult GenerateInWindow(const data::TVlxBuildInfo& aBuild, IVlxBuildJobView& aView);
  // Runs aGenerator for aBuild: log handlers, output, template, build id, Compile.
  void Compile(generation::TVlxGeneratorBase& aGenerator, const data::TVlxBuildInfo& aBuild,
               const QString& aTemplateFolder, TVlxBuildResult& aResult, IVlxBuildJobView& aView);

  data::TVlxDataSession& FSession;
  const generation::TVlxTemplates* FTemplates;
  std::vector<TVlxBuildResult> FResults;
  QStringList FWarnings;
  bool FCancelled = false;
};

}  // namespace vlx::app
