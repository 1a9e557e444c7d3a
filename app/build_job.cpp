/*
 * Generates a project's documentation builds one after another and collects a result for each. Run
 * serves builds chosen by name: it applies temporary overrides to the project, generates, and puts
 * the old values back on every way out. RunBuilds takes a ready list, applies no overrides and can
 * skip disabled builds. Both check for cancellation between builds and share Compile, which
 * connects the generator's log and progress to the view and to the result.
 */
#include "app/build_job.h"

#include <optional>

#include "data/library/func_library_items.h"
#include "data/library/func_library_items_ex.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_tags.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/templates.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace vlx::app {

using generation::TVlxGeneratorLogType;

namespace {

QString QuotedList(const QStringList& aNames) {
  QStringList quoted;
  for (const QString& name : aNames) quoted << u'"' + name + u'"';
  return quoted.join(QStringLiteral(", "));
}

std::unique_ptr<generation::TVlxGeneratorBase> GeneratorOfKind(data::TVlxDataSession& aSession,
                                                               const data::TVlxBuildInfo& aBuild) {
  const generation::TVlxGeneratorClass* generatorClass = generation::GetGeneratorClassFromBuildKind(aBuild.Kind);
  // Raising here has two outcomes: in Run it ends the whole run, while GenerateInWindow turns it
  // into a failed result for that build.
  if (!generatorClass || !generatorClass->Create) throw rtl::Exception(QStringLiteral("Invalid build kind"));
  return generatorClass->Create(generation::GenerationContextOf(aSession));
}

}  // namespace

// What the overrides changed, put back newest first.
class TVlxBuildJob::TRestore {
 public:
  explicit TRestore(data::TVlxDataSession& aSession) : FSession(aSession) {}
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

  // Like the other recorders, this reads the current value at once, so it must be called before
  // the override is written.
  void Output(const QString& anId) {
    const QString old = FSession.VlxBuilds->GetBuildOutput(anId);
    FUndo.push_back([this, anId, old] { FSession.VlxBuilds->SetBuildOutput(anId, old); });
  }
  void Template(const QString& anId) {
    const QString old = FSession.VlxBuilds->GetBuildTemplate(anId);
    FUndo.push_back([this, anId, old] { FSession.VlxBuilds->SetBuildTemplate(anId, old); });
  }
  // Statuses are replaced as a whole, so the undo clears whatever the build has by then and
  // associates the remembered ones again.
  void Statuses(const QString& anId) {
    const QStringList old = FSession.VlxBuildsStatus->GetStatusAssociatedWithBuild(anId);
    FUndo.push_back([this, anId, old] {
      FSession.VlxBuildsStatus->DissociateAllForBuild(anId);
      for (const QString& status : old) FSession.VlxBuildsStatus->AssociateBuildWithStatus(anId, status);
    });
  }
  void Tags(const QString& anId) {
    const QStringList old = FSession.VlxBuildsTags->GetTagsAssociatedWithBuild(anId);
    FUndo.push_back([this, anId, old] {
      FSession.VlxBuildsTags->DissociateAllForBuild(anId);
      for (const QString& tag : old) FSession.VlxBuildsTags->AssociateBuildWithTag(anId, tag);
    });
  }
  // Before the variable named aName is set: its content comes back, or a variable the setting
  // made goes again.
  void Variable(const QString& aName) {
    data::TVlxLibraryItems* items = FSession.VlxLibraryItems;
    if (!items) return;
    const QString id = VariableId(aName);
    // No such variable exists yet, so there is no id to remember; the undo looks the name up again
    // and deletes what it finds.
    if (id.isEmpty()) {
      FUndo.push_back([this, aName] {
        const QString made = VariableId(aName);
        if (!made.isEmpty()) FSession.VlxLibraryItems->DeleteItem(made);
      });
      return;
    }
    const std::optional<QByteArray> old = items->GetItemContent(id);
    FUndo.push_back([this, id, old] {
      // Content that could not be read before comes back as empty text.
      if (old) FSession.VlxLibraryItems->SetItemContent(id, *old);
      else FSession.VlxLibraryItems->SetItemContentFromText(id, QString());
    });
  }
  void Run() {
    while (!FUndo.empty()) {
      // The entry is moved out and popped before it is called. If an undo raises during the normal
      // restore in Run, the catch block there continues with the remaining entries and does not
      // repeat the failed one. Going backwards matters when one value is changed twice: after A to
      // B to C, the undos set B, then A.
      const std::function<void()> undo = std::move(FUndo.back());
      FUndo.pop_back();
      undo();
    }
  }

 private:
  // The variable SetVariableValueByName sets: the first captioned exactly aName.
  QString VariableId(const QString& aName) const {
    for (const data::TVlxLibraryItemsInfo& info : FSession.VlxLibraryItems->GetItemList({data::likVariable}))
      if (info.Caption == aName) return info.Id;
    return QString();
  }

  data::TVlxDataSession& FSession;
  std::vector<std::function<void()>> FUndo;
};

// The default factory keeps a reference to the session, which must therefore outlive the job.
TVlxBuildJob::TVlxBuildJob(data::TVlxDataSession& aSession, const generation::TVlxTemplates* aTemplates)
    : MakeGenerator([&aSession](const data::TVlxBuildInfo& aBuild) { return GeneratorOfKind(aSession, aBuild); }),
      FSession(aSession),
      FTemplates(aTemplates) {}

TVlxBuildJob::~TVlxBuildJob() = default;

void TVlxBuildJob::Warn(IVlxBuildJobView& aView, const QString& aText) {
  FWarnings << aText;
  aView.Log(aText, TVlxGeneratorLogType::ltWarning);
}

// Unknown names only produce warnings and do not stop the run by themselves. If "only" holds one
// known and one misspelt name, the misspelt one is reported, followed once by the list of builds
// the project does have.
void TVlxBuildJob::WarnUnknownNames(IVlxBuildJobView& aView) {
  bool anyUnknown = false;
  const auto warn = [&](const QStringList& aNames, const QString& anOption) {
    for (const QString& name : aNames) {
      if (!FSession.VlxBuildsEx->GetBuildByName(name).isEmpty()) continue;
      Warn(aView, rtl::Format(QStringLiteral("The project has no build named \"%s\" (option %s)."), {name, anOption}));
      anyUnknown = true;
    }
  };
  warn(Only, QStringLiteral("only"));
  warn(Except, QStringLiteral("except"));
  if (!anyUnknown) return;
  QStringList names;
  for (const data::TVlxBuildInfo& build : FSession.VlxBuilds->GetBuildList()) names << build.Name;
  Warn(aView, names.isEmpty() ? QStringLiteral("The project has no builds.")
                              : QStringLiteral("The project's builds: ") + QuotedList(names));
}

// Returns true only if at least one build matched, each generated build succeeded and nothing was
// cancelled.
bool TVlxBuildJob::Run(IVlxBuildJobView& aView) {
  FResults.clear();
  FWarnings.clear();
  FCancelled = false;
  if (!FSession.VlxBuilds || !FSession.VlxBuildsEx)
    throw rtl::Exception(QStringLiteral("The builds objects do not exist"));
  TRestore restore(FSession);
  try {
    // Outputs and templates have to be set before the build list is fetched below, because
    // generation reads both from the fetched entries and not from the project again. Overrides for
    // unknown builds are passed over.
    for (const auto& [name, value] : Overrides.Outputs) {
      const QString id = FSession.VlxBuildsEx->GetBuildByName(name);
      if (id.isEmpty()) continue;
      restore.Output(id);
      FSession.VlxBuilds->SetBuildOutput(id, value);
    }
    for (const auto& [name, value] : Overrides.Templates) {
      const QString id = FSession.VlxBuildsEx->GetBuildByName(name);
      if (id.isEmpty()) continue;
      restore.Template(id);
      FSession.VlxBuilds->SetBuildTemplate(id, value);
    }
    WarnUnknownNames(aView);
    const data::TVlxBuildInfoArray builds = FSession.VlxBuildsEx->GetBuildListFilteredByName(&Only, &Except);
    // Variables, statuses and tags are still untouched here, so only output and template changes
    // need undoing.
    if (builds.empty()) {
      Warn(aView, QStringLiteral("No valid build to generate."));
      restore.Run();
      return false;
    }
    // Each of the next three groups is passed over when the session lacks the object it works on.
    if (FSession.VlxLibraryItemsEx)
      for (const auto& [name, value] : Overrides.Variables) {
        restore.Variable(name);
        FSession.VlxLibraryItemsEx->SetVariableValueByName(name, value);
      }
    if (FSession.VlxBuildsStatus)
      for (const auto& [name, statuses] : Overrides.Statuses) {
        const QString id = FSession.VlxBuildsEx->GetBuildByName(name);
        if (id.isEmpty()) continue;
        restore.Statuses(id);
        // An override replaces the statuses and does not add to them: a build with "Draft" and an
        // override of "Final" is generated with "Final" alone, and an empty override leaves it
        // with none. Tags below work the same way.
        FSession.VlxBuildsStatus->DissociateAllForBuild(id);
        for (const QString& status : statuses) FSession.VlxBuildsStatus->AssociateBuildWithStatus(id, status);
      }
    if (FSession.VlxBuildsTags)
      for (const auto& [name, tags] : Overrides.Tags) {
        const QString id = FSession.VlxBuildsEx->GetBuildByName(name);
        if (id.isEmpty()) continue;
        restore.Tags(id);
        FSession.VlxBuildsTags->DissociateAllForBuild(id);
        for (const QString& tag : tags) FSession.VlxBuildsTags->AssociateBuildWithTag(id, tag);
      }
    bool allSucceeded = true;
    for (const data::TVlxBuildInfo& build : builds) {
      // Asked only between builds; results of the builds already finished stay in FResults, and
      // the run then counts as unsuccessful.
      if (aView.CancelRequested()) {
        FCancelled = true;
        break;
      }
      FResults.push_back(Generate(build, aView));
      if (!FResults.back().Succeeded) allSucceeded = false;
    }
    // The project's own values return before the result is reported, so the overrides last only
    // for the generation.
    restore.Run();
    return allSucceeded && !FCancelled;
  } catch (...) {
    restore.Run();
    throw;
  }
}

// Expects the caller to have resolved the template folder; an empty one stands for the default
// template. Fills the result in place, so warnings the caller added earlier are kept.
void TVlxBuildJob::Compile(generation::TVlxGeneratorBase& aGenerator, const data::TVlxBuildInfo& aBuild,
                           const QString& aTemplateFolder, TVlxBuildResult& aResult, IVlxBuildJobView& aView) {
  aGenerator.OnLog = [&](generation::TVlxGeneratorBase&, const QString& aLogLines, TVlxGeneratorLogType aLogType) {
    // Warnings and errors go to the result and also to the view; other log types reach the view
    // alone. One call adds one entry, even if its text has several lines.
    if (aLogType == TVlxGeneratorLogType::ltWarning) aResult.Warnings << aLogLines;
    if (aLogType == TVlxGeneratorLogType::ltError) aResult.Errors << aLogLines;
    aView.Log(aLogLines, aLogType);
  };
  aGenerator.OnProgress = [&](generation::TVlxGeneratorBase&, const QString& aPhase, int aDone, int aTotal) {
    aView.Progress(aPhase, aDone, aTotal);
  };
  // The generator's handlers reach this frame: none may outlive it, also when Compile raises.
  struct TUnhook {
    generation::TVlxGeneratorBase& Generator;
    ~TUnhook() {
      Generator.OnLog = nullptr;
      Generator.OnProgress = nullptr;
    }
  } unhook{aGenerator};
  aGenerator.SetFileName(FSession.VlxBuildsEx->GetValidBuildOutput(aBuild.Id, aBuild.Output));
  aGenerator.SetTemplatePath(aTemplateFolder);
  aGenerator.GeneratorInfo().SetCurrentBuildId(aBuild.Id);
  aGenerator.SetTemporaryOutputFallback(false);
  aResult.Kind = aGenerator.Kind();
  aResult.Succeeded = aGenerator.Compile();
  // Read back after compiling, so the result carries the name the generator ended up with.
  aResult.FileName = aGenerator.FileName();
  // These counts come from the generator, so they need not match the lists in the result: the
  // template warning Generate adds itself is only in the list.
  aResult.LogWarningCount = aGenerator.GeneratorInfo().LogWarningCount();
  aResult.LogErrorCount = aGenerator.GeneratorInfo().LogErrorCount();
}

TVlxBuildResult TVlxBuildJob::Generate(const data::TVlxBuildInfo& aBuild, IVlxBuildJobView& aView) {
  TVlxBuildResult result;
  result.Build = aBuild;
  // Made before BuildStarting, so a build whose generator cannot be made is never announced to the
  // view.
  const std::unique_ptr<generation::TVlxGeneratorBase> generator = MakeGenerator(aBuild);
  aView.BuildStarting(aBuild);
  aView.Log(rtl::Format(QStringLiteral("[%s \"%s\"]"), {QStringLiteral("Generating"), aBuild.Name}),
            TVlxGeneratorLogType::ltInfo);
  const QString templateFolder =
      FTemplates ? FTemplates->GetTemplateFromName(aBuild.Template, aBuild.Kind).folder : QString();
  // A template name that names nothing falls back on the default template: said, not hidden.
  if (templateFolder.isEmpty() && !aBuild.Template.trimmed().isEmpty()) {
    const QString warning =
        rtl::Format(QStringLiteral("No %s template is named \"%s\": the default %s template is used."),
                    {aBuild.Kind.toLower(), aBuild.Template, aBuild.Kind.toLower()});
    result.Warnings << warning;
    aView.Log(warning, TVlxGeneratorLogType::ltWarning);
  }
  Compile(*generator, aBuild, templateFolder, result, aView);
  if (result.Succeeded) {
    aView.Log(rtl::Format(QStringLiteral("%s: %s"), {QStringLiteral("Generation successful"), result.FileName}),
              TVlxGeneratorLogType::ltInfo);
  } else {
    const QString error =
        QStringLiteral("[X] ") + QStringLiteral("An error occurred while generating the documentation.");
    // Added after the generator's own errors, so a failed result has at least one error even if
    // the generator logged none.
    result.Errors << error;
    aView.Log(error, TVlxGeneratorLogType::ltError);
  }
  aView.BuildFinished(result);
  return result;
}

// An empty list, or one with only skipped builds, returns true unless cancelled. Project values
// are not changed here, so there is nothing to restore.
bool TVlxBuildJob::RunBuilds(const data::TVlxBuildInfoArray& aBuilds, IVlxBuildJobView& aView) {
  FResults.clear();
  FWarnings.clear();
  FCancelled = false;
  if (!FSession.VlxBuilds || !FSession.VlxBuildsEx)
    throw rtl::Exception(QStringLiteral("The builds objects do not exist"));
  bool allSucceeded = true;
  for (const data::TVlxBuildInfo& build : aBuilds) {
    if (aView.CancelRequested()) {
      FCancelled = true;
      break;
    }
    aView.BuildStarting(build);
    // BuildStarting has already been called, so a skipped build is announced and then closed by
    // BuildSkipped instead of BuildFinished. It leaves no entry in FResults and does not affect
    // the return value.
    if (SkipDisabled && !build.Enabled) {
      aView.Log(rtl::Format(QStringLiteral("Skipping build \"%s\""), {build.Name}), TVlxGeneratorLogType::ltInfo);
      aView.BuildSkipped(build);
      continue;
    }
    FResults.push_back(GenerateInWindow(build, aView));
    if (!FResults.back().Succeeded) allSucceeded = false;
    aView.BuildFinished(FResults.back());
  }
  return allSucceeded && !FCancelled;
}

// Unlike Generate, this leaves BuildStarting and BuildFinished to RunBuilds, which therefore
// reports the end of a build even when no generator could be made.
TVlxBuildResult TVlxBuildJob::GenerateInWindow(const data::TVlxBuildInfo& aBuild, IVlxBuildJobView& aView) {
  TVlxBuildResult result;
  result.Build = aBuild;
  // Set in advance for the early return below; Compile overwrites it with the generator's kind.
  result.Kind = aBuild.Kind;
  std::unique_ptr<generation::TVlxGeneratorBase> generator;
  try {
    generator = MakeGenerator(aBuild);
  } catch (const rtl::Exception& e) {
    // A kind without a generator fails its build alone; the run goes on.
    result.Errors << e.Message();
    aView.Log(e.Message(), TVlxGeneratorLogType::ltError);
    return result;
  }
  // A set TemplatePath applies to all builds of the run and bypasses the lookup by name, along
  // with its warning.
  QString templateFolder = TemplatePath;
  if (templateFolder.isEmpty()) {
    templateFolder = FTemplates ? FTemplates->GetTemplateFromName(aBuild.Template, aBuild.Kind).folder : QString();
    // This warning goes to the view only and is not stored in the result.
    if (templateFolder.isEmpty() && !aBuild.Template.isEmpty())
      aView.Log(rtl::Format(
                    QStringLiteral("Template \"%s\" couldn't be found on this system. Using default template instead."),
                    {aBuild.Template}),
                TVlxGeneratorLogType::ltWarning);
  }
  Compile(*generator, aBuild, templateFolder, result, aView);
  return result;
}

}  // namespace vlx::app
