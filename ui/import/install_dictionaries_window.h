// "Install dictionaries..." (TwinInstallDictionaries) over the dictionary installer: the package's
// path box with its open dialog, the information line that opens the dictionary catalogue, and
// "Install dictionary", which closes the window only after an installation.
#pragma once

#include <functional>

#include "app/import/dictionary_installer.h"
#include "ui/kit/dialog_base.h"

class QLabel;
class QLineEdit;

namespace vlx::ui {

class TwinInstallDictionaries : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinInstallDictionaries(app::TVlxDictionaryInstaller& anInstaller, QWidget* aParent = nullptr);

  // The ellipsis button's open dialog: the chosen file, empty when cancelled.
  std::function<QString(const app::TVlxFileDialogRequest&)> ChooseFile;

  void PickFile();
  QLineEdit* PathBox() const { return FEdPath; }
  QLabel* InformationLine() const { return FInformation; }

 protected:
  void accept() override;

 private:
  app::TVlxDictionaryInstaller& FInstaller;
  QLineEdit* FEdPath = nullptr;
  QLabel* FInformation = nullptr;
};

}  // namespace vlx::ui
