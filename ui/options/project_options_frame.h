// The project options page (TfrmProjectOptions), shown while the root topic is selected: three
// tabs over the options controller (app/options/project_options.h). Every change is written at
// once; each showing reloads the page from the project with the change handlers quiet, so loading
// writes nothing. Message 0x8038 reloads the title.
#pragma once

#include <functional>
#include <memory>

#include "app/options/project_options.h"
#include "ui/frames/base_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace vlx::app {
class IVlxProjectDialogs;
}
namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::ui {

class TfrmProjectOptions : public TfrmBase {
  Q_OBJECT
 public:
  // aDialogs: the date and time formats dialog's provider (may be null: "Customize..." does nothing).
  TfrmProjectOptions(data::TVlxDataSession& aSession, app::IVlxProjectDialogs* aDialogs, QWidget* aParent = nullptr);
  ~TfrmProjectOptions() override;

  QString Caption() const override { return QStringLiteral("Project options"); }
  int ImageIndex() const override { return 23; }
  void UpdateContent() override;
  void HandleVlxMessage(services::TVlxMessage& aMessage) override;

  // The controller of the last showing; null while no project is open.
  app::TVlxProjectOptions* Options() const { return FOptions.get(); }
  QTabWidget* Tabs() const { return FTabs; }

 protected:
  void OnFirstTimeShown() override;

 private:
  struct TControls;
  void BuildLayout();
  void ShowState();
  void ShowRows();
  void ShowIcon();
  // Runs a change handler with the project open; failures are logged under the handler's name
  // and raised again.
  void Handle(const char* aName, const std::function<void(app::TVlxProjectOptions&)>& aHandler);

  data::TVlxDataSession& FSession;
  app::IVlxProjectDialogs* FDialogs;
  std::unique_ptr<app::TVlxProjectOptions> FOptions;
  std::unique_ptr<TControls> c;
  QTabWidget* FTabs = nullptr;
  bool FLoading = false;
};

}  // namespace vlx::ui
