// The generation window (TwinGenerator) over the generation controller: the build list with its
// tool bar and menus, the build settings panel, and the log in a read-only document viewer with
// its links. Made once, shown modally; while builds run only the log takes input and the window
// does not close ("Close" reads "Cancel" and stops the run after the running build).
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <memory>

#include "app/generation/generation_log.h"
#include "app/generation/generation_window.h"
#include "ui/kit/dialog_base.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vlx::ui {

class VUvazIrov;

class TwinGenerator : public TVlxDialogBase, public app::IVlxGenerationView, public app::IVlxGenerationLinkActions {
  Q_OBJECT
 public:
  TwinGenerator(app::TVlxGenerationController& aController, QWidget* aParent = nullptr);
  ~TwinGenerator() override;

  app::TVlxGenerationController& Controller() { return FController; }

  // The view of the controller.
  bool Confirm(const QString& aQuestion) override;
  void StateChanged() override;
  void ShowModal() override { exec(); }
  // The links' desktop actions.
  void OpenDocument(const QString& aFileOrUrl) override;
  void OpenFolder(const QString& aFolder) override;
  void CopyText(const QString& aText) override;
  bool StartProgram(const QString& aProgram, const QStringList& anArguments) override;
  void Serve(const QString& aFile) override;
  bool AskServe() override;
  void ShowError(const QString& aMessage) override;
  void ScrollToItem(int anItemNo) override;

  // The parts tests drive.
  QTreeWidget* BuildList() const { return FTree; }
  QPushButton* GenerateButton() const { return OkButton(); }
  QPushButton* CloseButton() const { return CancelButton(); }
  QProgressBar* Progress() const { return FProgress; }
  VUvazIrov* LogView() const { return FLogView; }
  QLineEdit* OutputBox() const { return FEdOutput; }
  QLabel* TemplateLink() const { return FTemplateLink; }
  QLabel* CustomizeLink() const { return FCustomizeLink; }
  QLabel* DescriptionLabel() const { return FDescription; }
  QTabWidget* SettingsTabs() const { return FTabs; }
  QListWidget* TagList() const { return FTags; }
  QListWidget* StatusList() const { return FStatuses; }
  QAction* Action(const QString& aName) const;
  bool OutputPageShown() const;

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* anEvent) override;
  void closeEvent(QCloseEvent* anEvent) override;

 private:
  QWidget* MakeGenerationPage();
  QWidget* MakeSettingsPanel();
  QWidget* MakeConditionalTab();
  void FillBuildList();
  void ShowSettings();
  void UpdateCommands();
  void ShowTemplateMenu();
  void BrowseOutput();
  void ValidateOutput();
  void FlushLog();
  // The log view laid out and scrolled to its end, the window's events run.
  void ShowLogEnd();
  void FillTab(int aTab);

  app::TVlxGenerationController& FController;
  std::unique_ptr<model::IZVImageList> FLogImages;
  QStackedWidget* FPages = nullptr;
  QSplitter* FSplitter = nullptr;
  QTreeWidget* FTree = nullptr;
  QToolBar* FToolBar = nullptr;
  QMenu* FListMenu = nullptr;
  QProgressBar* FProgress = nullptr;
  VUvazIrov* FLogView = nullptr;
  QLabel* FDescription = nullptr;
  QWidget* FOutputRow = nullptr;
  QLineEdit* FEdOutput = nullptr;
  QLabel* FOutputMark = nullptr;
  QWidget* FTemplateRow = nullptr;
  QLabel* FTemplateLink = nullptr;
  QLabel* FCustomizeLink = nullptr;
  QLabel* FEditLink = nullptr;
  QTabWidget* FTabs = nullptr;
  std::vector<QWidget*> FTabPages;
  QListWidget* FTags = nullptr;
  QListWidget* FStatuses = nullptr;
  std::vector<QAction*> FActions;
  bool FFilling = false;
  bool FOutputEdited = false;
  // The build whose values the tabs show; another one refills them.
  QString FTabsBuild;
  bool FTabsFilled = false;
  // When the log view was last redrawn; a flush sooner than FLogFlushWait ms after it waits for
  // FLogTimer.
  QElapsedTimer FLastLogFlush;
  qint64 FLogFlushWait = 0;
  // The log view shows its end and follows it as the layout grows.
  bool FFollowLogEnd = true;
  QTimer* FLogTimer = nullptr;
};

}  // namespace vlx::ui
