// The build command after the project opened: overrides, selection and one generation per build.
#include <QStringList>

#include "data/builds/func_builds.h"
#include "data/library/func_library_items_ex.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_tags.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/templates.h"
#include "shell/application.h"
#include "shell/run_session.h"

namespace vlx::shell {

namespace {
const QString BuildLogTag = QStringLiteral("Global");

QString QuotedList(const QStringList& aNames) {
  QStringList quoted;
  for (const QString& name : aNames) quoted << u'"' + name + u'"';
  return quoted.join(QStringLiteral(", "));
}

}  // namespace

void TVlxCliServiceApplication::WarnUnknownBuildNames() {
  using namespace vlx::data;
  bool anyUnknown = false;
  const auto warn = [&](const QStringList& aNames, const QString& anOption) {
    for (const QString& name : aNames) {
      if (!Session().VlxBuildsEx->GetBuildByName(name).isEmpty()) continue;
      FSvcLogging->LogWarning(QStringLiteral("The project has no build named \"%s\" (option %s)."), {name, anOption},
                              BuildLogTag);
      anyUnknown = true;
    }
  };
  warn(FOptionsBuild->GetOnly(), QStringLiteral("only"));
  warn(FOptionsBuild->GetExcept(), QStringLiteral("except"));
  if (!anyUnknown) return;
  QStringList names;
  for (const TVlxBuildInfo& build : Session().VlxBuilds->GetBuildList()) names << build.Name;
  FSvcLogging->LogWarning(names.isEmpty() ? QStringLiteral("The project has no builds.")
                                          : QStringLiteral("The project's builds: ") + QuotedList(names),
                          BuildLogTag);
}

int TVlxCliServiceApplication::GenerateSelectedBuilds() {
  using namespace vlx::data;
  if (!Session().VlxBuilds || !Session().VlxBuildsEx)
    throw rtl::Exception(QStringLiteral("The builds objects do not exist"));
  for (const auto& [name, value] : FOptionsBuild->GetOutputOverrides()) {
    const QString id = Session().VlxBuildsEx->GetBuildByName(name);
    if (!id.isEmpty()) Session().VlxBuilds->SetBuildOutput(id, value);
  }
  for (const auto& [name, value] : FOptionsBuild->GetTemplateOverrides()) {
    const QString id = Session().VlxBuildsEx->GetBuildByName(name);
    if (!id.isEmpty()) Session().VlxBuilds->SetBuildTemplate(id, value);
  }
  WarnUnknownBuildNames();
  const QStringList only = FOptionsBuild->GetOnly();
  const QStringList except = FOptionsBuild->GetExcept();
  const TVlxBuildInfoArray builds = Session().VlxBuildsEx->GetBuildListFilteredByName(&only, &except);
  if (builds.empty()) {
    FSvcLogging->LogWarning(QStringLiteral("No valid build to generate."), BuildLogTag);
    return 1;
  }
  // For this run only: the command does not save the project.
  if (Session().VlxLibraryItemsEx)
    for (const auto& [name, value] : FOptionsBuild->GetVariableOverrides())
      Session().VlxLibraryItemsEx->SetVariableValueByName(name, value);
  if (Session().VlxBuildsStatus)
    for (const auto& [name, statuses] : FOptionsBuild->GetStatusesOverrides()) {
      const QString id = Session().VlxBuildsEx->GetBuildByName(name);
      if (id.isEmpty()) continue;
      Session().VlxBuildsStatus->DissociateAllForBuild(id);
      for (const QString& status : statuses) Session().VlxBuildsStatus->AssociateBuildWithStatus(id, status);
    }
  if (Session().VlxBuildsTags)
    for (const auto& [name, tags] : FOptionsBuild->GetTagOverrides()) {
      const QString id = Session().VlxBuildsEx->GetBuildByName(name);
      if (id.isEmpty()) continue;
      Session().VlxBuildsTags->DissociateAllForBuild(id);
      for (const QString& tag : tags) Session().VlxBuildsTags->AssociateBuildWithTag(id, tag);
    }

  bool anyFailed = false;
  for (const TVlxBuildInfo& build : builds)
    if (!GenerateBuild(build)) anyFailed = true;
  FSvcLogging->WaitForUserInput();
  // A build that failed makes the command fail, so that callers can tell.
  return anyFailed ? 1 : 0;
}

bool TVlxCliServiceApplication::GenerateBuild(const data::TVlxBuildInfo& aBuild) {
  const generation::TVlxGeneratorClass* generatorClass = generation::GetGeneratorClassFromBuildKind(aBuild.Kind);
  if (!generatorClass || !generatorClass->Create) throw rtl::Exception(QStringLiteral("Invalid build kind"));
  FSvcLogging->LogRaw(QString());
  FSvcLogging->LogInfo(rtl::Format(QStringLiteral("[%s \"%s\"]"), {QStringLiteral("Generating"), aBuild.Name}),
                       BuildLogTag);
  const QString failed =
      QStringLiteral("[X] ") + QStringLiteral("An error occurred while generating the documentation.");
  const std::unique_ptr<generation::TVlxGeneratorBase> generator = generatorClass->Create();
  generator->OnLog = [this](generation::TVlxGeneratorBase&, const QString& aLogLines,
                            generation::TVlxGeneratorLogType aLogType) { DoOnGeneratorLog(aLogLines, aLogType); };
  generator->OnProgress = [this](generation::TVlxGeneratorBase&, const QString& aPhase, int aDone, int aTotal) {
    FSvcLogging->LogProgress(aPhase, aDone, aTotal, BuildLogTag);
  };
  generator->SetFileName(Session().VlxBuildsEx ? Session().VlxBuildsEx->GetValidBuildOutput(aBuild.Id, aBuild.Output)
                                               : aBuild.Output);
  const generation::TVlxTemplates* templates = generation::RunGenerationSession().VlxTemplates;
  const QString templateFolder =
      templates ? templates->GetTemplateFromName(aBuild.Template, aBuild.Kind).folder : QString();
  // A template name that names nothing falls back on the default template: said, not hidden.
  if (templateFolder.isEmpty() && !aBuild.Template.trimmed().isEmpty())
    FSvcLogging->LogWarning(QStringLiteral("No %s template is named \"%s\": the default %s template is used."),
                            {aBuild.Kind.toLower(), aBuild.Template, aBuild.Kind.toLower()}, BuildLogTag);
  generator->SetTemplatePath(templateFolder);
  generator->GeneratorInfo().SetCurrentBuildId(aBuild.Id);
  generator->SetTemporaryOutputFallback(false);
  if (generator->Compile()) {
    FSvcLogging->LogInfo(
        rtl::Format(QStringLiteral("%s: %s"), {QStringLiteral("Generation successful"), generator->FileName()}),
        BuildLogTag);
    return true;
  }
  FSvcLogging->LogError(failed, BuildLogTag);
  return false;
}

}  // namespace vlx::shell
