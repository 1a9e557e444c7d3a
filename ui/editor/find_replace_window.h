// The find and replace window: a thin stay-on-top window over the controller of
// app/editor/find_replace.h. The main window hands it its side (the topic editor, the find-results
// panel, the current frame) through THost. While a project-wide search runs, the close button
// (then "Abort") is the one control of the program that takes input.
#pragma once

#include <functional>
#include <memory>

#include "app/editor/find_replace.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::ui {

class TwinFindAndReplace : public TVlxDialogBase, public app::IVlxFindReplaceView {
  Q_OBJECT
 public:
  // The main window's side; an unset member does nothing (the topic editor is then none).
  struct THost {
    std::function<editing::TCustomZediVeruEdit*()> TopicEditor;
    std::function<void()> FocusTopicEditor;
    std::function<void()> ShowFindResultsPanel;
    std::function<void()> ReloadTopicContent;
    std::function<void()> SaveContentToDb;
    std::function<void()> ClearResults;
  };

  TwinFindAndReplace(data::TVlxDataSession& aSession, app::TVlxFindResults& aResults, THost aHost,
                     QWidget* aParent = nullptr);
  ~TwinFindAndReplace() override;

  app::TVlxFindReplace& Controller() { return FController; }
  // Shows the window as the main window opens it: the lists rebuilt, the first pages, the text
  // to find selected and focused, the frame's content saved.
  void ShowWindow();

  // --- app::IVlxFindReplaceView ---
  void ProcessMessages() override;
  void ShowProgress(int aMax) override;
  void StepProgress() override;
  void HideProgress() override;
  editing::TCustomZediVeruEdit* TopicEditor() override;
  void FocusTopicEditor() override;
  void ShowFindResultsPanel() override;
  void ReloadTopicContent() override;
  void SaveContentToDb() override;
  void CloseWindow() override;
  void SearchStateChanged() override;

 protected:
  void closeEvent(QCloseEvent* anEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  // The fields into the controller's request.
  void ReadRequest();
  void Run(void (app::TVlxFindReplace::*aStep)());
  void FindPageChanged(int anIndex);
  void FillLibraryTrees();

  app::TVlxFindReplace FController;
  THost FHost;
  QTabWidget* FFindPages = nullptr;
  QPlainTextEdit* FFindText = nullptr;
  QPlainTextEdit* FFindRegEx = nullptr;
  QTreeWidget* FFindItems = nullptr;
  QTabWidget* FReplacePages = nullptr;
  QPlainTextEdit* FReplaceText = nullptr;
  QTreeWidget* FReplaceItems = nullptr;
  QCheckBox* FMatchCase = nullptr;
  QCheckBox* FMatchWord = nullptr;
  QCheckBox* FSearchForward = nullptr;
  QRadioButton* FCurrentDocument = nullptr;
  QRadioButton* FEntireProject = nullptr;
  QPushButton* FFindNext = nullptr;
  QPushButton* FFindAll = nullptr;
  QPushButton* FReplace = nullptr;
  QPushButton* FReplaceAll = nullptr;
  QPushButton* FClose = nullptr;
  QProgressBar* FProgress = nullptr;
  // Set while a project-wide search holds the program's input.
  bool FInputGate = false;
};

}  // namespace vlx::ui
