// The library item dialog: a thin modal form over app/library/library_item_editor.h. The name box
// at the top, on the left the gallery of the storage choices the item's kind offers, on the right
// their pages (the included file's preview and its toolbar, the external path, the URL, the
// variable's value, the HTML code, the snippet's preview, the folder's export, the image map's
// picture, the barcode), the movie's size below them, and the progress of a conversion in the
// footer. Made once by the main window and reused; every input goes to the controller and the
// controls show its fields again.
#pragma once

#include <memory>

#include "app/library/library_item_editor.h"
#include "ui/kit/dialog_base.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class VUvazIrov;
class TVlxLibraryItemPreviewLabel;

class TwinLibraryItem : public TVlxDialogBase, public app::IVlxLibraryItemView {
  Q_OBJECT
 public:
  explicit TwinLibraryItem(data::TVlxDataSession& aSession, QWidget* aParent = nullptr);
  ~TwinLibraryItem() override;

  app::TVlxLibraryItemEditor& Controller() { return FController; }
  // Escape and Cancel; refused while a conversion rewrites the topics.
  void reject() override;

  // app::IVlxLibraryItemView
  int ShowModal() override;
  void Refresh() override;
  void FocusName() override;
  void ProcessMessages() override;
  QString ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) override;
  QString ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest, const QString& aFileName) override;
  QString ChooseFolder(const QString& aTitle) override;

  // Tests answer the file dialogs instead of the user; unset, the system's dialogs ask.
  std::function<QString(const app::TVlxFileDialogRequest&)> OpenFileAnswer;
  std::function<QString(const app::TVlxFileDialogRequest&, const QString&)> SaveFileAnswer;
  std::function<QString(const QString&)> FolderAnswer;

 protected:
  void showEvent(QShowEvent* anEvent) override;
  void closeEvent(QCloseEvent* anEvent) override;

 private:
  QWidget* Page(const QString& aDescription);
  QToolButton* ToolButton(QWidget* aParent, const char* aName, const QString& aCaption, const QString& aHint,
                          const std::function<void()>& aStep);
  void Guarded(const char* aTitle, const std::function<void()>& aStep);
  void ShowPreviews();
  void ReadInputs();

  app::TVlxLibraryItemEditor FController;
  data::TVlxDataSession& FSession;
  bool FRefreshing = false;
  int FShownSnippetVersion = -1;
  QLineEdit* FName = nullptr;
  QListWidget* FGallery = nullptr;
  QStackedWidget* FPages = nullptr;
  TVlxLibraryItemPreviewLabel* FIncludedPreview = nullptr;
  TVlxLibraryItemPreviewLabel* FImageMapPreview = nullptr;
  QToolButton* FIncludeFile = nullptr;
  QToolButton* FRemoveFile = nullptr;
  QToolButton* FIncludedActions = nullptr;
  QToolButton* FImgMapIncludeFile = nullptr;
  QToolButton* FImgMapRemoveFile = nullptr;
  QToolButton* FImgMapUpdate = nullptr;
  QToolButton* FImgMapActions = nullptr;
  QAction* FConvertToImageMap = nullptr;
  QLineEdit* FExternalPath = nullptr;
  QLineEdit* FUrl = nullptr;
  QLabel* FVideoNote = nullptr;
  QLineEdit* FVariableValue = nullptr;
  QPlainTextEdit* FHtmlCode = nullptr;
  std::unique_ptr<model::TZVStyle> FSnippetStyle;
  std::unique_ptr<editing::TCustomZediVeruEdit> FSnippetControl;
  VUvazIrov* FSnippetViewer = nullptr;
  QToolButton* FSnippetClear = nullptr;
  QToolButton* FFolderExport = nullptr;
  QLabel* FBarcode = nullptr;
  QWidget* FProperties = nullptr;
  QSpinBox* FWidth = nullptr;
  QSpinBox* FHeight = nullptr;
  QProgressBar* FProgress = nullptr;
};

}  // namespace vlx::ui
