/*
 * Holds the state behind the build list and the log page, and drives the builds that are run from
 * them. Changed tells the view to read that state again, and the view's clicks come back as method
 * calls. A full run goes from GenerateClicked to RunAllBuilds. A quick run goes from QuickGenerate
 * through Show and Activate to RunQuickGeneration, with FQuickPending carrying it across those
 * calls. Both runs hand a TRunView to a TVlxBuildJob; it writes the log, advances the progress and
 * collects the records for the closing summary.
 */
#include "app/generation/generation_window.h"

#include <QDir>
#include <QLibraryInfo>
#include <QProcessEnvironment>

#include "app/generation/build_settings.h"
#include "data/builds/func_builds.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "generation/generator_base.h"
#include "generation/templates.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "services/options/options.h"
#include "services/options/settings.h"

namespace vlx::app {

using generation::TVlxGeneratorLogType;

const std::vector<TVlxAddBuildCommand>& AddBuildCommands() {
  // Built once, on the first call, and shared by later callers, so references to it stay valid.
  // Kind is the last string of an entry.
  static const std::vector<TVlxAddBuildCommand> commands = {
      {"actnAddChm", "CHM documentation", "Build CHM documentation", "chm"},
      {"actnAddHtml", "HTML documentation", "Build HTML documentation", "html"},
      {"actnAddWord", "Word documentation", "Build Word documentation", "word"},
      {"actnAddPdf", "PDF documentation", "Build PDF documentation", "pdf"},
      {"actnAddEpub", "EPub documentation", "Build EPub documentation", "epub"},
      {"actnAddKindle", "Kindle documentation", "Build Kindle documentation", "mobi"},
      {"actnAddQtHelp", "Qt Help documentation", "Build Qt Help documentation", "qthelp"},
      {"actnAddCode", "Code generation", "Generated code", "code"},
  };
  return commands;
}

// The log as the job writes it: every build's checkpoint and heading, its lines, its outcome and
// its summary record, the progress bar counting builds.
class TVlxGenerationController::TRunView : public IVlxBuildJobView {
 public:
  TRunView(TVlxGenerationController& anOwner, bool isQuick) : FOwner(anOwner), FQuick(isQuick) {}

  // Ignored: the bar moves only in Advance, one step for each build finished or skipped.
  void Progress(const QString&, int, int) override {}
  // CancelRun only sets this flag; the run stops when the job asks here and acts on the answer.
  bool CancelRequested() const override { return FOwner.FCancelRequested; }
  void BuildStarting(const data::TVlxBuildInfo& aBuild) override {
    TVlxGenerationLog& log = FOwner.Log();
    // A quick run is headed by its kind, not by the build's own name; BuildFinished makes the same
    // choice, so heading and summary agree.
    const QString name = FQuick ? FOwner.FQuickKind : aBuild.Name;
    // Kept until BuildFinished, which stores it in the record so that the summary can point back
    // to this build's place in the log.
    FCheckpoint = log.AddCheckpoint(name);
    log.AddBuildHeading(name);
    if (!FQuick) return;
    // A filled FTempBuild means that QuickGenerate had to create the build; it is cleared only
    // after the run, so it can still be tested here.
    if (!FOwner.FTempBuild.isEmpty())
      log.AddLogLine(QStringLiteral("No build of this kind in the build list. Using a temporary default build."),
                     TVlxGeneratorLogType::ltWarning);
    else
      log.AddLogLine(rtl::Format(QStringLiteral("Using first build of kind \"%s\" named \"%s\"."),
                                 {FOwner.FQuickKind, aBuild.Name}),
                     TVlxGeneratorLogType::ltInfo);
  }
  // A skipped build gets no summary record but still counts as a step: with 4 builds, 3 finished
  // and 1 skipped bring the position to 4.
  void BuildSkipped(const data::TVlxBuildInfo&) override { Advance(); }
  void BuildFinished(const TVlxBuildResult& aResult) override {
    if (aResult.Succeeded) FOwner.Log().AddSuccess(aResult.FileName);
    TVlxGenerationSummary record;
    record.BuildName = FQuick ? aResult.Kind : aResult.Build.Name;
    record.CheckPointIndex = FCheckpoint;
    record.Success = aResult.Succeeded;
    record.GeneratedFile = aResult.FileName;
    record.Kind = aResult.Kind;
    record.LogWarningCount = aResult.LogWarningCount;
    record.LogErrorCount = aResult.LogErrorCount;
    Summary.push_back(record);
    Advance();
  }
  void Log(const QString& aText, TVlxGeneratorLogType aType) override { FOwner.Log().AddLogLine(aText, aType); }

  std::vector<TVlxGenerationSummary> Summary;

 private:
  // The position is raised before Changed, so the view reads the new value when it is told.
  void Advance() {
    ++FOwner.FProgressPosition;
    FOwner.Changed();
    FOwner.Log().FlushLog();
  }
  TVlxGenerationController& FOwner;
  bool FQuick;
  int FCheckpoint = 0;
};

TVlxGenerationController::TVlxGenerationController(data::TVlxDataSession& aSession,
                                                   generation::TVlxTemplates* aTemplates)
    : FSession(aSession),
      FTemplates(aTemplates),
      FLog(std::make_unique<TVlxGenerationLog>()),
      FSettings(std::make_unique<TVlxBuildSettings>(aSession, aTemplates)) {}

// Defined here because the header only forward-declares TVlxBuildSettings, and the unique_ptr
// needs the complete type to delete it.
TVlxGenerationController::~TVlxGenerationController() = default;

// View may be null, as in a run without a window; the state still changes, and nobody is told.
void TVlxGenerationController::Changed() {
  if (View) View->StateChanged();
}

QString TVlxGenerationController::CloseCaption() const {
  if (FRunning) return QStringLiteral("Cancel");
  return FOutputPage ? QStringLiteral("Close") : QStringLiteral("Cancel");
}

// Resets the page and notifies even when the mode is unchanged: after a full run has turned to the
// log, SetLogMode(false) brings the build list back.
void TVlxGenerationController::SetLogMode(bool aValue) {
  if (FLogMode != aValue) FLogMode = aValue;
  FOutputPage = FLogMode;
  Changed();
}

void TVlxGenerationController::Show() {
  if (SaveCurrentFrame) SaveCurrentFrame();
  FAlreadyActivated = false;
  FCurrentBuild.clear();
  // Cleared before the list is filled, so that a row index left from an earlier showing cannot
  // select a build in RefreshBuildList.
  FNodeIndexToSelect = -1;
  FSettings->CustomizeSettings = false;
  FSplitterPosition = -1;
  const auto settings = data::FindService<services::IVlxCliOptionsSettings>();
  const auto global = data::FindService<services::IVlxCliOptionsGlobal>();
  // With no settings service, or when a settings reset is asked for, the defaults above stand:
  // customization off and no splitter position.
  if (settings && !(global && global->GetResetSettings())) {
    FSettings->CustomizeSettings = !settings->GetHideGenerationCustomization();
    FSplitterPosition = settings->GetBuildSplitterPos();
  }
  // Qt's help viewer: beside the configured help generator, in Qt's programs, on the PATH.
  FLog->HelpViewerPlaces.HelpGeneratorPath = settings ? settings->GetQtCompilerUserPath() : QString();
  FLog->HelpViewerPlaces.QtBinariesFolder = QLibraryInfo::path(QLibraryInfo::BinariesPath);
  FLog->HelpViewerPlaces.PathFolders = QProcessEnvironment::systemEnvironment()
                                           .value(QStringLiteral("PATH"))
                                           .split(QDir::listSeparator(), Qt::SkipEmptyParts);
  if (FTemplates) FTemplates->UpdateTemplateList();
  {
    // The braces end this update object before the page is chosen and the final Changed is sent.
    // The caches are refreshed first, then the rows, then the settings for an empty selection.
    data::TVlxDataControlsUpdate update(FSession.modDataConnection);
    FSettings->UpdateCaches();
    RefreshBuildList();
    FSettings->UpdateBuildSettings(FCurrentBuild);
  }
  FOutputPage = FLogMode;
  // A quick run's warning about its temporary build is written before the show: kept.
  if (!FQuickPending) FLog->Clear();
  Changed();
}

void TVlxGenerationController::Close(int aSplitterPosition) {
  const auto settings = data::FindService<services::IVlxCliOptionsSettings>();
  if (!settings) return;
  // Stored inverted: the option says "hide", the field says "customize". Show inverts it again
  // when reading.
  settings->SetHideGenerationCustomization(!FSettings->CustomizeSettings);
  // A negative position means there is none to keep, so the stored one stays.
  if (aSplitterPosition >= 0) settings->SetBuildSplitterPos(aSplitterPosition);
}

void TVlxGenerationController::Activate() {
  if (FAlreadyActivated) return;
  // Set before the run, so that another activation arriving while builds run returns at once. Show
  // clears it for the next showing.
  FAlreadyActivated = true;
  if (FLogMode && FQuickPending) RunQuickGeneration();
}

// Refills the rows from the session and carries out a pending selection. FCurrentBuild is left
// alone otherwise, so it may name a build that no longer has a row.
void TVlxGenerationController::RefreshBuildList() {
  FRows.clear();
  if (!FSession.VlxBuilds) return;
  for (const data::TVlxBuildInfo& build : FSession.VlxBuilds->GetBuildList()) {
    FRows.push_back({build.Id, build.Name, build.Kind, build.Order, build.Enabled, BuildListImageOfKind(build.Kind)});
    // Compares the index of the row just added: a pending 2 matches on the third push, when the
    // size is 3. A pending -1 never matches, and an index past the end stays pending.
    if (static_cast<int>(FRows.size()) - 1 == FNodeIndexToSelect) {
      // Consumed before the selection, because SetCurrentBuild may notify the view, which could
      // ask for a refresh in turn.
      FNodeIndexToSelect = -1;
      SetCurrentBuild(build.Id);
    }
  }
  Changed();
}

void TVlxGenerationController::SetCurrentBuild(const QString& anId) {
  // Selecting the same build again does not reload its settings, so a move in the list, which
  // keeps the id, leaves them as they are.
  if (FCurrentBuild == anId) return;
  FCurrentBuild = anId;
  {
    data::TVlxDataControlsUpdate update(FSession.modDataConnection);
    FSettings->UpdateBuildSettings(FCurrentBuild);
  }
  Changed();
}

// Looks the selection up by id, so it stays right when rows move; -1 also when the selected build
// has no row.
int TVlxGenerationController::CurrentRow() const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].Id == FCurrentBuild) return static_cast<int>(i);
  return -1;
}

QString TVlxGenerationController::AddBuild(const QString& aKind) {
  data::TVlxBuilds& builds = *FSession.VlxBuilds;
  const QString id = builds.CreateBuild();
  builds.SetBuildKind(id, aKind);
  builds.SetBuildName(id, rtl::Format(QStringLiteral("Build %s documentation"), {aKind}));
  builds.SetBuildEnabled(id, true);
  // The new build is expected last: with 3 builds before, the list holds 4 and index 3 is selected
  // during the refresh.
  FNodeIndexToSelect = static_cast<int>(builds.GetBuildList().size()) - 1;
  RefreshBuildList();
  // Does nothing when the refresh has already selected this build; otherwise it makes sure the new
  // one is current.
  SetCurrentBuild(id);
  return id;
}

QString TVlxGenerationController::RenameBuild(const QString& aName) {
  if (FCurrentBuild.isEmpty()) return QString();
  FSession.VlxBuilds->SetBuildName(FCurrentBuild, aName);
  // The row is changed in place, which spares refilling the list.
  for (TVlxBuildRow& row : FRows)
    if (row.Id == FCurrentBuild) row.Name = aName;
  QString output;
  // A default is worked out only for a build without an output of its own. It is shown and
  // returned, but not stored by this method.
  if (FSession.VlxBuilds->GetBuildOutput(FCurrentBuild).isEmpty()) {
    output = FSession.VlxBuildsEx->GetValidBuildOutput(FCurrentBuild, QString());
    FSettings->ShowOutput(output);
  }
  Changed();
  return output;
}

bool TVlxGenerationController::DeleteBuild() {
  if (FCurrentBuild.isEmpty()) return false;
  // Without a view nobody can confirm, so nothing is deleted.
  if (!View || !View->Confirm(QStringLiteral("Delete this build ? This action can't be undone."))) return false;
  FSession.VlxBuilds->DeleteBuild(FCurrentBuild);
  RefreshBuildList();
  // Until this call FCurrentBuild still holds the deleted id; clearing it also loads the settings
  // for no selection.
  SetCurrentBuild(QString());
  return true;
}

void TVlxGenerationController::MoveUp() {
  const int row = CurrentRow();
  if (row >= 0) {
    const QString neighbour = FSession.VlxBuilds->GetBuildPrevious(FCurrentBuild);
    // At the end of the list there is no neighbour: nothing moves, and the list is only read
    // again.
    if (!neighbour.isEmpty()) {
      FSession.VlxBuilds->MoveBuildBefore(FCurrentBuild, neighbour);
      // The build moves from row 2 to row 1, say, so the refresh must select row 1 to stay on it.
      FNodeIndexToSelect = row - 1;
    }
  }
  RefreshBuildList();
}

void TVlxGenerationController::MoveDown() {
  const int row = CurrentRow();
  if (row >= 0) {
    const QString neighbour = FSession.VlxBuilds->GetBuildNext(FCurrentBuild);
    if (!neighbour.isEmpty()) {
      FSession.VlxBuilds->MoveBuildAfter(FCurrentBuild, neighbour);
      FNodeIndexToSelect = row + 1;
    }
  }
  RefreshBuildList();
}

// Stores the flag and mirrors it in the row, without a refill. The view is notified on each call,
// so the bulk commands below notify once per row.
void TVlxGenerationController::SetBuildEnabled(const QString& anId, bool isEnabled) {
  FSession.VlxBuilds->SetBuildEnabled(anId, isEnabled);
  for (TVlxBuildRow& row : FRows)
    if (row.Id == anId) row.Enabled = isEnabled;
  Changed();
}

void TVlxGenerationController::EnableAll() {
  // Loops over a copy, because each call notifies the view, and a refresh from there would clear
  // FRows under the loop.
  for (const TVlxBuildRow& row : std::vector<TVlxBuildRow>(FRows)) SetBuildEnabled(row.Id, true);
}

void TVlxGenerationController::EnableNone() {
  for (const TVlxBuildRow& row : std::vector<TVlxBuildRow>(FRows)) SetBuildEnabled(row.Id, false);
}

void TVlxGenerationController::EnableInvert() {
  // The old value comes from the copy, so each row is inverted from the state it had when the
  // command began.
  for (const TVlxBuildRow& row : std::vector<TVlxBuildRow>(FRows)) SetBuildEnabled(row.Id, !row.Enabled);
}

void TVlxGenerationController::EnableOnlySelected() {
  for (const TVlxBuildRow& row : std::vector<TVlxBuildRow>(FRows)) SetBuildEnabled(row.Id, row.Id == FCurrentBuild);
}

// One button with two meanings: on the log page it only turns back to the list, on the list page
// it starts the run. The log is cleared in both cases.
void TVlxGenerationController::GenerateClicked(const QString& anOutputText) {
  if (FRunning) return;
  FLog->Clear();
  if (FOutputPage) {
    FOutputPage = false;
    Changed();
    return;
  }
  // Stored before RunAllBuilds takes its copy of the build list.
  if (!FCurrentBuild.isEmpty()) FSession.VlxBuilds->SetBuildOutput(FCurrentBuild, anOutputText);
  RunAllBuilds();
}

void TVlxGenerationController::RunAllBuilds() {
  const data::TVlxBuildInfoArray builds = FSession.VlxBuilds->GetBuildList();
  FOutputPage = true;
  FRunning = true;
  FCancelRequested = false;
  FProgressMax = static_cast<int>(builds.size());
  FProgressPosition = 0;
  Changed();
  // Declared before the view and the job, so it is destroyed after them: the window counts as
  // running until the summary is written, and is released even if the run throws.
  struct TEnd {
    TVlxGenerationController& Owner;
    ~TEnd() {
      Owner.FRunning = false;
      Owner.FCancelRequested = false;
      Owner.Changed();
    }
  } end{*this};
  TRunView view(*this, false);
  TVlxBuildJob job(FSession, FTemplates);
  // Replaces the job's own factory only when one was given.
  if (MakeGenerator) job.MakeGenerator = MakeGenerator;
  job.RunBuilds(builds, view);
  if (job.Cancelled()) FLog->AddLogLine(QStringLiteral("Generation cancelled."), TVlxGeneratorLogType::ltWarning);
  FLog->WriteGenerationSummary(view.Summary);
}

bool TVlxGenerationController::QuickGenerate(const QString& aKind, const QString& aTemplatePath) {
  FTempBuild.clear();
  FQuickBuild.clear();
  // Stays false when the window closes without an activation or the chosen build is not found.
  FLastGenerationResult = false;
  // Log mode is still on after the return; showing the build list again needs SetLogMode(false).
  SetLogMode(true);
  FLog->Clear();
  FQuickKind = aKind;
  FQuickTemplatePath = aTemplatePath;
  data::TVlxBuilds& builds = *FSession.VlxBuilds;
  FQuickBuild = builds.GetBuildFirstOfKind(aKind);
  if (FQuickBuild.isEmpty()) {
    FTempBuild = builds.CreateBuild();
    builds.SetBuildKind(FTempBuild, aKind);
    builds.SetBuildName(FTempBuild, rtl::Format(QStringLiteral("Build %s documentation"), {aKind}));
    builds.SetBuildEnabled(FTempBuild, true);
    FQuickBuild = FTempBuild;
    FLog->AddLogLine(
        QStringLiteral("No build found in this project for this documentation format: using default settings."),
        TVlxGeneratorLogType::ltWarning);
  }
  // Must be set before the window is shown: Show then keeps the log, and Activate starts the run.
  FQuickPending = true;
  // The temporary build goes on every path, also when the window or the run raises.
  struct TEnd {
    TVlxGenerationController& Owner;
    ~TEnd() {
      Owner.FQuickPending = false;
      if (!Owner.FTempBuild.isEmpty() && Owner.FSession.VlxBuilds)
        Owner.FSession.VlxBuilds->DeleteBuild(Owner.FTempBuild);
      Owner.FTempBuild.clear();
    }
  } end{*this};
  // Without a view the two steps that a window would trigger are called directly, in the same
  // order.
  if (View) View->ShowModal();
  else {
    Show();
    Activate();
  }
  return FLastGenerationResult;
}

void TVlxGenerationController::RunQuickGeneration() {
  if (!FQuickPending) return;
  // Cleared first, so the run happens once for each QuickGenerate.
  FQuickPending = false;
  data::TVlxBuildInfoArray builds;
  // Picks the chosen build out of the session's list, so the job gets its current data; if it is
  // gone, the result stays false.
  for (const data::TVlxBuildInfo& build : FSession.VlxBuilds->GetBuildList())
    if (build.Id == FQuickBuild) builds.push_back(build);
  if (builds.empty()) return;
  FOutputPage = true;
  FRunning = true;
  FCancelRequested = false;
  FProgressMax = 1;
  FProgressPosition = 0;
  Changed();
  struct TEnd {
    TVlxGenerationController& Owner;
    ~TEnd() {
      Owner.FRunning = false;
      Owner.Changed();
    }
  } end{*this};
  TRunView view(*this, true);
  TVlxBuildJob job(FSession, FTemplates);
  if (MakeGenerator) job.MakeGenerator = MakeGenerator;
  // The build was asked for by its kind, so its enabled flag must not keep it from running.
  job.SkipDisabled = false;
  job.TemplatePath = FQuickTemplatePath;
  FLastGenerationResult = job.RunBuilds(builds, view);
  FLog->WriteGenerationSummary(view.Summary);
}

}  // namespace vlx::app
