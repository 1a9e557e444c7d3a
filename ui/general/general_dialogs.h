// The general module's dialogs on Qt Widgets (app::IVlxGeneralDialogs): the project open and save
// dialogs, the new-project and server connection dialogs, the options dialog, the colour dialog
// with its custom colours, the import window and the dictionary installation window.
#pragma once

#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/project_controller.h"

class QWidget;

namespace vlx::ui {

class TwinGenerator;

// "Title|*.a;*.b|All|*.*" as a Qt file dialog's filters ("Title (*.a *.b)"), one per pair; a pair
// without its pattern is left out. The title keeps what it says; the pattern list is what Qt reads.
QStringList QtFileFilters(const QString& aFilter);

// The colour dialog's custom colours as the settings keep them: one line per colour,
// "Color" + a letter from A and the colour as six hexadecimal digits, blue first (0x00BBGGRR).
QStringList CustomColorLines(const QList<quint32>& aColors);
// The colours of such lines, in the order of their letters A to P; lines that do not parse are
// skipped.
QList<quint32> CustomColorsFromLines(const QStringList& aLines);

class TwinAnalyzer;

class TVlxGeneralDialogs : public app::IVlxGeneralDialogs {
 public:
  // aParent: the window the dialogs are modal over (may go before this object).
  explicit TVlxGeneralDialogs(QWidget* aParent);
  ~TVlxGeneralDialogs() override;
  QString ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) override;
  QString ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest) override;
  int ShowNewProject(app::TVlxNewProjectEditor& anEditor) override;
  void ShowServerConnection(app::TVlxServerConnection& aConnection) override;
  void ShowWebServer() override;
  void ShowHighlighterStyles() override;
  void AttachGenerationWindow(app::TVlxGenerationController& aController) override;
  TwinGenerator* GenerationWindow() const { return FGeneration.get(); }
  void ShowOptions(app::TVlxOptionsEditor& anEditor) override;
  std::optional<quint32> ChooseColor(quint32 anInitial, QStringList& aCustomColors) override;
  int ShowImport(app::TVlxImportEditor& anEditor) override;
  int ShowInstallDictionaries(app::TVlxDictionaryInstaller& anInstaller) override;
  int ShowSpellOptions(app::TVlxSpellOptions& anOptions) override;
  // The analyser window of the run's session: made at the first call, then shown and focused again.
  void ShowAnalyzer() override;
  TwinAnalyzer* Analyzer() const { return FAnalyzer.get(); }

 private:
  QPointer<QWidget> FParent;
  std::unique_ptr<TwinAnalyzer> FAnalyzer;
  std::unique_ptr<TwinGenerator> FGeneration;
};

}  // namespace vlx::ui
