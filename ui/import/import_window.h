// "Import files and folders" (TwinImport) over the import window's controller: the File page (the
// file box with "Pick file", the split switch, mode and levels) and the Folder page (the folder box
// with "Pick Folder", "Include sub-folders", the checked list of files with "Refresh", "Check all"
// and "Check none"); "Import" runs the files and closes only when the run succeeded.
#pragma once

#include <functional>

#include "app/import/import_editor.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace vlx::ui {

class TwinImport : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinImport(app::TVlxImportEditor& anEditor, QWidget* aParent = nullptr);

  // "Pick file": the chosen file, empty when cancelled (the general module's open dialog).
  std::function<QString(const QString& aFilter)> ChooseFile;
  // "Pick Folder": the chosen folder, empty when cancelled (the folder browser by default).
  std::function<QString(const QString& aCaption, const QString& aStart)> ChooseFolder;

  void ShowPage(app::TVlxImportPage aPage);
  void PickFile();
  void PickFolder();
  void Refresh();

  QListWidget* Gallery() const { return FGallery; }
  QLineEdit* FilePathBox() const { return FEdFilePath; }
  QCheckBox* SplitBox() const { return FCbSplit; }
  QWidget* SplitPanel() const { return FSplitPanel; }
  QRadioButton* FontSizeButton() const { return FRbFontSize; }
  QRadioButton* OutlineLevelButton() const { return FRbOutlineLevel; }
  QTreeWidget* Levels() const { return FTvLevels; }
  QLineEdit* FolderPathBox() const { return FEdFolderPath; }
  QCheckBox* IncludeSubFoldersBox() const { return FCbIncludeSubFolders; }
  QListWidget* FileList() const { return FLbFileList; }
  QLabel* RefreshLink() const { return FRefreshLink; }
  QLabel* CheckAllLink() const { return FCheckAllLink; }
  QLabel* CheckNoneLink() const { return FCheckNoneLink; }
  // Whether "Refresh" is shown underlined (a folder typed since the last refresh).
  bool RefreshUnderlined() const;

 protected:
  void showEvent(QShowEvent* anEvent) override;
  void accept() override;

 private:
  void ShowSplit();
  void ShowLevels();
  void ShowFileList();
  void ShowRefreshLink();

  app::TVlxImportEditor& FEditor;
  QListWidget* FGallery = nullptr;
  QStackedWidget* FPages = nullptr;
  QLineEdit* FEdFilePath = nullptr;
  QCheckBox* FCbSplit = nullptr;
  QWidget* FSplitPanel = nullptr;
  QRadioButton* FRbFontSize = nullptr;
  QRadioButton* FRbOutlineLevel = nullptr;
  QTreeWidget* FTvLevels = nullptr;
  QLineEdit* FEdFolderPath = nullptr;
  QCheckBox* FCbIncludeSubFolders = nullptr;
  QListWidget* FLbFileList = nullptr;
  QLabel* FRefreshLink = nullptr;
  QLabel* FCheckAllLink = nullptr;
  QLabel* FCheckNoneLink = nullptr;
  // Set while the window itself changes checks and texts.
  bool FUpdatingCheck = false;
};

}  // namespace vlx::ui
