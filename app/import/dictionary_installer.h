// The dictionary installation window's work without a window: the package file, the open dialog's
// set-up, the catalogue page the information line opens, and the installation through the
// session's dictionaries, which shows its own refusals. Main thread only.
#pragma once

#include <QString>
#include <functional>

#include "app/project_controller.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxDictionaryInstaller {
 public:
  explicit TVlxDictionaryInstaller(data::TVlxDataSession& aSession);

  // The path box's text.
  QString FileName;

  // The ellipsis button's open dialog: the package filter, default extension "oxt", index 1.
  static TVlxFileDialogRequest PackageDialog();
  // The information line's click: OpenAddress with the dictionary catalogue's address.
  void OpenCatalogue();
  // The shell's "open" of an address (the user's browser through the utilities service by default).
  std::function<void(const QString&)> OpenAddress;
  // "Install dictionary": installs FileName; on success shows "The specified dictionary has been
  // installed." and answers true (the window closes); a refusal was shown and answers false.
  // Raises when the session has no dictionaries.
  bool Install();

 private:
  data::TVlxDataSession& FSession;
};

inline constexpr const char* DictionaryInstalledMessage = "The specified dictionary has been installed.";

}  // namespace vlx::app
