// The general module's dialogs on Qt Widgets (app::IVlxGeneralDialogs): the project open and save
// dialogs, the new-project and server connection dialogs, the options dialog and the colour dialog
// with its custom colours.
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

 private:
  QPointer<QWidget> FParent;
  std::unique_ptr<TwinGenerator> FGeneration;
};

}  // namespace vlx::ui
