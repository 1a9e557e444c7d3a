// The build command after the project opened: the command line's view of the build job.
#include <QStringList>

#include "app/build_job.h"
#include "generation/generation_session.h"
#include "shell/application.h"
#include "shell/run_session.h"

namespace vlx::shell {

namespace {
const QString BuildLogTag = QStringLiteral("Global");

// The job's lines and the generators' lines under "Global", each build after a blank line, and
// the progress counts as the logging service shows them.
class TCommandLineBuildView : public app::IVlxBuildJobView {
 public:
  explicit TCommandLineBuildView(services::IVlxCliServiceLogging& aLogging) : FLogging(aLogging) {}
  void Progress(const QString& aPhase, int aDone, int aTotal) override {
    FLogging.LogProgress(aPhase, aDone, aTotal, BuildLogTag);
  }
  void BuildStarting(const data::TVlxBuildInfo&) override { FLogging.LogRaw(QString()); }
  void Log(const QString& aText, generation::TVlxGeneratorLogType aType) override {
    FLogging.Log(aText, TVlxCliServiceApplication::LoggingLevelOf(aType), BuildLogTag);
  }

 private:
  services::IVlxCliServiceLogging& FLogging;
};

template <class T>
std::vector<std::pair<QString, T>> Pairs(const services::TVlxCaseInsensitiveMap<T>& aMap) {
  std::vector<std::pair<QString, T>> pairs;
  for (const auto& [name, value] : aMap) pairs.emplace_back(name, value);
  return pairs;
}

}  // namespace

int TVlxCliServiceApplication::GenerateSelectedBuilds() {
  app::TVlxBuildJob job(Session(), Session().VlxTemplates);
  job.Only = FOptionsBuild->GetOnly();
  job.Except = FOptionsBuild->GetExcept();
  job.Overrides.Outputs = Pairs(FOptionsBuild->GetOutputOverrides());
  job.Overrides.Templates = Pairs(FOptionsBuild->GetTemplateOverrides());
  job.Overrides.Variables = Pairs(FOptionsBuild->GetVariableOverrides());
  job.Overrides.Statuses = Pairs(FOptionsBuild->GetStatusesOverrides());
  job.Overrides.Tags = Pairs(FOptionsBuild->GetTagOverrides());
  TCommandLineBuildView view(*FSvcLogging);
  const bool succeeded = job.Run(view);
  if (job.Results().empty()) return 1;
  FSvcLogging->WaitForUserInput();
  // A build that failed makes the command fail, so that callers can tell.
  return succeeded ? 0 : 1;
}

}  // namespace vlx::shell
