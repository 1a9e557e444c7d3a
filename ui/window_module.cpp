// The module "vlx6ui.so": the window layer's entry for the shell (see shell/window_module.h).
#include "platform/di/container.h"
#include "shell/window_module.h"
#include "ui/application_object.h"
#include "ui/hint_window.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/ui_kit_service.h"
#include "ui/main_window.h"

namespace {

QCoreApplication* CreateWindowApplication(int& argc, char** argv) {
  // release() gives up ownership, so the caller must delete the returned object.
  return vlx::ui::CreateApplicationObject(argc, argv, true).release();
}

void RegisterWindowServices(vlx::di::TContainer& aContainer) {
  using vlx::di::TLifetime;
  // As singletons, each service has one instance shared by those who resolve it from this
  // container.
  aContainer.RegisterType<vlx::ui::TVlxCliServiceUiKit, vlx::ui::IVlxCliServiceUiKit>(TLifetime::Singleton);
  aContainer.RegisterType<vlx::ui::TVlxCliServiceHintManager, vlx::ui::IVlxCliServiceHintManager>(
      TLifetime::Singleton);
}

int ShowWindowMessageDialog(const QString& aMsg, vlx::services::TMsgDlgType aType,
                            vlx::services::TMsgDlgButtons aButtons, int aHelpCtx) {
  return vlx::ui::ShowMessageDialog(aMsg, aType, aButtons, aHelpCtx);
}

// The entries are matched to the struct's fields by position, so their order must follow its
// declaration.
const vlx::shell::TVlxWindowModule WindowModule{CreateWindowApplication, RegisterWindowServices,
                                                ShowWindowMessageDialog, vlx::ui::RunMainWindow};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by its plain name, and default
// visibility exports it even in a build that hides symbols. The result points to a static object:
// the caller must not free it or use it after the library is unloaded.
extern "C" __attribute__((visibility("default"))) const vlx::shell::TVlxWindowModule* VlxWindowModule() {
  return &WindowModule;
}
