// The generation window without widgets: its two faces (the build list with its settings, and
// the log), the build list and its commands, the run of every build and the quick run of one
// format, each through the build job, the log written as the builds run. The window shows what
// this says and tells it the user's clicks. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/build_job.h"
#include "app/generation/generation_log.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::generation {
class TVlxTemplates;
}

namespace vlx::app {

class TVlxBuildSettings;

// A row of the build list.
struct TVlxBuildRow {
  QString Id;
  QString Name;
  QString Kind;
  int Order = 0;
  bool Enabled = false;
  // The kind's picture among the shared small images.
  int ImageIndex = 0;
};

// One of the add commands: its action, caption, hint and kind.
struct TVlxAddBuildCommand {
  const char* Action;
  const char* Caption;
  const char* Hint;
  const char* Kind;
};
// In menu order; a separator goes before "code".
const std::vector<TVlxAddBuildCommand>& AddBuildCommands();

// What the controller asks of its window.
class IVlxGenerationView {
 public:
  virtual ~IVlxGenerationView() = default;
  // A Yes/No question; true on Yes.
  virtual bool Confirm(const QString& aQuestion) = 0;
  // The faces, captions, list or progress changed: the window shows them again.
  virtual void StateChanged() = 0;
  // Shown modally until the window closes (the quick run's part two comes on its activation).
  virtual void ShowModal() = 0;
};

class TVlxGenerationController {
 public:
  // aTemplates may be null: every build uses its kind's default template.
  TVlxGenerationController(data::TVlxDataSession& aSession, generation::TVlxTemplates* aTemplates);
  ~TVlxGenerationController();
  TVlxGenerationController(const TVlxGenerationController&) = delete;
  TVlxGenerationController& operator=(const TVlxGenerationController&) = delete;

  IVlxGenerationView* View = nullptr;
  // The generator of a build; by default the one its kind names (tests give their own).
  TVlxBuildJob::TGeneratorFactory MakeGenerator;
  // Before anything is generated, the main window's page stores its pending edits.
  std::function<void()> SaveCurrentFrame;

  TVlxGenerationLog& Log() { return *FLog; }
  TVlxBuildSettings& Settings() { return *FSettings; }
  data::TVlxDataSession& Session() { return FSession; }

  // --- faces ---
  bool LogMode() const { return FLogMode; }
  void SetLogMode(bool aValue);
  // The page shown: false the build list and settings, true the log.
  bool OutputPageShown() const { return FOutputPage; }
  QString GenerateCaption() const { return FOutputPage ? QStringLiteral("Back") : QStringLiteral("Generate"); }
  QString CloseCaption() const;
  bool GenerateVisible() const { return !FLogMode; }
  bool GenerateEnabled() const { return !FRunning; }
  bool ProgressVisible() const { return FRunning; }
  int ProgressMax() const { return FProgressMax; }
  int ProgressPosition() const { return FProgressPosition; }
  // While builds run only the log takes input and the window cannot close.
  bool Running() const { return FRunning; }
  bool CanClose() const { return !FRunning; }

  // --- life cycle ---
  // Each showing: the frame's edits stored, the catalogue rescanned, the lists filled, the log
  // cleared.
  void Show();
  // The first activation after a show: the quick run's part two when one is waiting.
  void Activate();
  // The build list's width kept from the last closing; -1 when none applies.
  int SplitterPosition() const { return FSplitterPosition; }
  // The window closes: the customization choice and the list's width are kept.
  void Close(int aSplitterPosition);

  // --- the build list ---
  const std::vector<TVlxBuildRow>& Rows() const { return FRows; }
  void RefreshBuildList();
  // The row to select after the list is next filled; -1 for none.
  int NodeIndexToSelect() const { return FNodeIndexToSelect; }
  const QString& CurrentBuild() const { return FCurrentBuild; }
  void SetCurrentBuild(const QString& anId);
  int CurrentRow() const;
  bool HasSelection() const { return CurrentRow() >= 0; }

  QString AddBuild(const QString& aKind);
  // Stores the name; the default output when the build keeps none (to show it), else empty.
  QString RenameBuild(const QString& aName);
  // After the confirmation; false when the user said No.
  bool DeleteBuild();
  void MoveUp();
  void MoveDown();
  void SetBuildEnabled(const QString& anId, bool isEnabled);
  void EnableAll();
  void EnableNone();
  void EnableInvert();
  void EnableOnlySelected();

  // --- runs ---
  // "Generate" (or "Back" on the log): the output field's text is stored first.
  void GenerateClicked(const QString& anOutputText);
  // "Close" during a run asks the run to stop after the build that is running.
  void CancelRun() { FCancelRequested = true; }
  // The quick run of a format, part one: the build is chosen and the window shown modally; the
  // result of the generation.
  bool QuickGenerate(const QString& aKind, const QString& aTemplatePath);
  // Part two, on the window's first activation.
  void RunQuickGeneration();
  const QString& TempBuild() const { return FTempBuild; }

 private:
  class TRunView;
  void RunAllBuilds();
  void Changed();

  data::TVlxDataSession& FSession;
  generation::TVlxTemplates* FTemplates;
  std::unique_ptr<TVlxGenerationLog> FLog;
  std::unique_ptr<TVlxBuildSettings> FSettings;
  std::vector<TVlxBuildRow> FRows;
  bool FLogMode = false;
  bool FOutputPage = false;
  bool FRunning = false;
  bool FCancelRequested = false;
  bool FAlreadyActivated = false;
  bool FLastGenerationResult = false;
  int FProgressMax = 0;
  int FProgressPosition = 0;
  int FNodeIndexToSelect = -1;
  int FSplitterPosition = -1;
  QString FCurrentBuild;
  QString FTempBuild;
  // The quick run waiting for the activation: its kind, template folder and build.
  QString FQuickKind;
  QString FQuickTemplatePath;
  QString FQuickBuild;
  bool FQuickPending = false;
};

}  // namespace vlx::app
