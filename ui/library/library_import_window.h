// "Library item import" (TwinLibraryImport): the grid of the files to import over the mass
// import's model, its toolbar, the parent folder, "Create folder..." and the relative-path box;
// OK imports every row. Callers make the dialog for each use.
#pragma once

#include <QStringList>
#include <functional>

#include "app/library/library_import.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QTableWidget;
class QToolButton;

namespace vlx::ui {

// What "Create folder..." opens: the library item dialog's folder insertion with no parent; the
// new folder's id, or "" when cancelled. The library item dialog installs it.
void SetLibraryFolderCreator(std::function<QString(QWidget* aParent)> aCreator);

class TwinLibraryImport : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinLibraryImport(const data::TVlxProjectScope& aScope, QWidget* aParent = nullptr);

  // The files are added when the window shows; the modal result.
  int ShowImportForFiles(const QStringList& aFileList);
  // Adds rows for the files; warns when none was added.
  bool AddFiles(const QStringList& aFiles);
  void Reset();
  const QStringList& LastImportedIds() const { return FModel.LastImportedIds(); }
  app::TVlxLibraryImport& Model() { return FModel; }
  // The rows of the model in the order the grid shows them (sorted by name).
  QList<int> ShownRows() const;
  void SelectRows(const QList<int>& aModelRows);

  void accept() override;

  // The open dialog of "Add files..." (tests replace it).
  std::function<QStringList()> ChooseFiles;

 protected:
  void showEvent(QShowEvent* anEvent) override;

 private:
  void ShowRows();
  void ShowFolders(const QString& aSelectId);
  QList<int> SelectedRows() const;
  void UpdateCommands();
  void AddFilesFromDialog();
  void RemoveItems();
  void CreateFolder();

  app::TVlxLibraryImport FModel;
  QStringList FFileListToImport;
  QTableWidget* FGrid = nullptr;
  QComboBox* FCbParent = nullptr;
  QCheckBox* FCbRelative = nullptr;
  QProgressBar* FProgress = nullptr;
  QAction* FActRemove = nullptr;
  QToolButton* FBtnUpdate = nullptr;
  bool FFilling = false;
};

// The mass import over the files: shows the dialog modally, the modal result (1 OK); on OK
// aLastImportedIds (when given) gets the new ids in row order.
int ShowImportForFiles(const data::TVlxProjectScope& aScope, const QStringList& aFileList,
                       QStringList* aLastImportedIds = nullptr, QWidget* aParent = nullptr);
// The same for a list that may be missing: 0 without showing anything when aFileList is null.
int ShowImportForFiles(const data::TVlxProjectScope& aScope, const QStringList* aFileList,
                       QStringList* aLastImportedIds = nullptr, QWidget* aParent = nullptr);

}  // namespace vlx::ui
