// The library item dialog without a window: the item being created or edited (its name, where its
// content lives, the value of its kind), the page shown by kind, OK's checks and the saving through
// the library business objects, the previews, and the dialog's file actions (include, replace,
// remove and export a file, drops, the external path and URL, picture <-> image map with every
// reference in the normal topics rewritten, the folder export, the image map, barcode and snippet
// buttons through TVlxLibraryItemHooks). The window implements IVlxLibraryItemView and shows the
// fields after each change (Refresh). Messages and questions go through the user-notification
// service. One instance is made once and reused for every call. Main thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/library/library_item_hooks.h"
#include "app/project_controller.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeru;
}

namespace vlx::app {

// The pages, one per storage choice of the gallery.
enum class TVlxLibraryItemPage { Included, External, Url, Variable, Html, Snippet, Folder, ImageMap, Barcode };

// The window's side.
class IVlxLibraryItemView {
 public:
  virtual ~IVlxLibraryItemView() = default;
  // Shows the dialog modally: 1 OK (after CloseQuery accepted), 2 Cancel.
  virtual int ShowModal() = 0;
  // The fields changed: the controls show them again.
  virtual void Refresh() = 0;
  // The name box focused, its text selected.
  virtual void FocusName() = 0;
  // Lets the window paint and take no input meanwhile (a conversion runs).
  virtual void ProcessMessages() {}
  virtual QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) = 0;
  virtual QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest, const QString& aFileName) = 0;
  // A folder; empty when cancelled.
  virtual QString ChooseFolder(const QString& aTitle) = 0;
};

// What the main window lends the dialog; each unset part does nothing.
struct TVlxLibraryItemHost {
  // The current page frame's content saved (before showing) and reloaded (after closing).
  std::function<void()> SaveCurrentFrame;
  std::function<void()> ReloadCurrentFrame;
  // The editor of the editor actions, refreshed after an edit; null without one.
  std::function<editing::TCustomZediVeru*()> DefaultEditor;
  // The library tree shows the item.
  std::function<void(const QString& anItemId)> ShowItem;
};

// A preview: a picture's bytes, else an icon of the large image list (-1: none), and a caption.
struct TVlxLibraryItemPreview {
  QByteArray Picture;
  int IconIndex = -1;
  QString Caption;
};

// The file filters of the dialog ("description|patterns|..."), by kind: pictures and image maps
// (1, 9), movies (2), documents (3), external HTML code (6); empty for another kind.
QString LibraryItemFileFilter(int aKind);
// The header image of a kind.
int LibraryItemHeaderImage(int aKind);
// The pages offered for a kind, in gallery order.
QList<TVlxLibraryItemPage> LibraryItemPagesOfKind(int aKind);

class TVlxLibraryItemEditor : public IVlxLibraryItemDialog {
 public:
  // The placeholder of an item's stored content, unchanged.
  static QString IncludedFilePlaceholder() { return QStringLiteral("(Included File)"); }

  explicit TVlxLibraryItemEditor(data::TVlxDataSession& aSession);
  ~TVlxLibraryItemEditor() override;
  TVlxLibraryItemEditor(const TVlxLibraryItemEditor&) = delete;
  TVlxLibraryItemEditor& operator=(const TVlxLibraryItemEditor&) = delete;

  void SetView(IVlxLibraryItemView* aView) { FView = aView; }
  TVlxLibraryItemHost Host;
  TVlxLibraryItemHooks Hooks;

  // IVlxLibraryItemDialog
  int InsertItem(int aKind, const QString& aParentItem) override;
  int EditLibraryItem(const QString& aLibraryItem) override;
  QString LibraryItemId() const override { return FLibraryItemId; }

  // The opening steps without showing (the entry points run them, then show); public for tests.
  void PrepareInsert(int aKind, const QString& aParentItem);
  // False for kind 4 (and an unknown item), nothing prepared.
  bool PrepareEdit(const QString& aLibraryItem);
  // The window's OK: true when the dialog may close (the item saved).
  bool CloseQuery();
  // The window's closing (OK or Cancel): the kind's data dropped, the frame reloaded.
  void Closed();
  // The window's showing: the current frame saved.
  void Shown();

  // ---- state ----
  int LibraryItemKind() const { return FLibraryItemKind; }
  void SetLibraryItemKind(int aKind);
  bool InsertMode() const { return FInsertMode; }
  QString ParentId() const { return FParentId; }
  QString IncludedFile() const { return FIncludedFile; }
  void SetIncludedFile(const QString& aFile);
  QString ImageMapData() const { return FImageMapData; }
  void SetImageMapData(const QString& aText);
  QByteArray& SnippetData() { return FSnippetData; }
  QString BarcodeData() const { return FBarcodeData; }
  void SetBarcodeData(const QString& aData) { FBarcodeData = aData; }
  // The barcode preview's PNG (empty: "(Empty)").
  QByteArray BarcodePicture() const { return FBarcodePicture; }
  void SetBarcodePicture(const QByteArray& aPng) { FBarcodePicture = aPng; }
  // True in insert mode; in edit mode when the included file is no longer the stored content.
  bool HasNewIncludedFile() const;

  TVlxLibraryItemPage Page() const { return FPage; }
  // The gallery's choice: shows its page.
  void SetPage(TVlxLibraryItemPage aPage) { FPage = aPage; }

  // The inputs, as typed.
  QString Name;
  QString ExternalPath;
  QString Url;
  QString VariableValue;
  QString HtmlCode;
  // The movie's spin boxes.
  QString MovieWidth = QStringLiteral("320");
  QString MovieHeight = QStringLiteral("200");

  // The window's texts.
  QString WindowCaption() const { return FCaption; }
  QString Title() const;
  QString Subtitle() const;
  int HeaderImage() const { return LibraryItemHeaderImage(FLibraryItemKind); }
  bool MoviePropertiesVisible() const { return FLibraryItemKind == 2; }

  // ---- previews ----
  TVlxLibraryItemPreview IncludedPreview() const;
  // The picture under the image map's shapes; empty while no file is included.
  QByteArray ImageMapPicture() const;
  // The snippet stream into a viewer (cleared, its styles reset, formatted); false, the viewer
  // left empty and the failure logged, when it cannot be read.
  bool LoadSnippetPreview(editing::TCustomZediVeru& aViewer);
  // The snippet viewer's standard set-up, once (nothing in a session without editing).
  void SetUpSnippetViewer(editing::TCustomZediVeru& aViewer);
  // Counts the snippet's changes, so the window knows when to load its preview again.
  int SnippetVersion() const { return FSnippetVersion; }

  // ---- file actions ----
  // "Include file..." or "Replace file..." by whether a file is included.
  QString IncludeFileCaption() const;
  bool FileActionsEnabled() const { return !FIncludedFile.isEmpty(); }
  bool ConvertToImageMapVisible() const { return FLibraryItemKind == 1; }
  bool SnippetClearEnabled() const { return !FSnippetData.isEmpty(); }
  bool FolderExportEnabled() const { return !FInsertMode; }
  // A conversion is rewriting the topics: the window disables its controls and shows the progress.
  bool Converting() const { return FConverting; }
  int ProgressMax() const { return FProgressMax; }
  int ProgressPosition() const { return FProgressPosition; }

  void IncludeFile();
  void RemoveFile();
  // Raises rtl::EInOutError when the target cannot be written.
  void ExportFile();
  void BrowseExternalPath();
  void ShowUrl();
  // Whether a drag holding aFiles may be dropped on the included preview (or the image map view).
  bool AcceptsDrop(const QStringList& aFiles, bool onImageMapView) const;
  // A drop of aFiles that AcceptsDrop accepted.
  void Drop(const QStringList& aFiles, bool onImageMapView);
  void ConvertToImageMap();
  void ConvertToPicture();
  // Every reference to the item in the normal topics replaced by one that suits its kind; topics
  // are stored only when changed. The number of topics stored.
  int RewriteReferences();
  void UpdateImageMap();
  void UpdateSnippet();
  void ClearSnippet();
  void UpdateBarcode();
  // The stored contents of the edited folder (its sub-folders' too) written into a chosen folder;
  // the number written.
  int ExportFolderContent();

  // A test's or the window's answer instead of the user's web browser.
  std::function<void(const QString&)> OpenUrl;

 private:
  bool Validate();
  void Save();
  void LoadItem();
  void ProposeName(const QString& aFile);
  bool Confirm(const QString& aQuestion) const;
  void Notify(const QString& aText, int aKind) const;
  void Refresh() const;
  bool IncludedFileExists() const;
  void Convert(int aNewKind);

  data::TVlxDataSession& FSession;
  IVlxLibraryItemView* FView = nullptr;
  QString FLibraryItemId;
  int FLibraryItemKind = 0;
  QString FParentId;
  bool FInsertMode = true;
  QString FIncludedFile;
  QString FImageMapData;
  QByteArray FSnippetData;
  int FSnippetVersion = 0;
  QString FBarcodeData;
  QByteArray FBarcodePicture;
  TVlxLibraryItemPage FPage = TVlxLibraryItemPage::Included;
  QString FCaption;
  bool FConverting = false;
  int FProgressMax = 0;
  int FProgressPosition = 0;
};

}  // namespace vlx::app
