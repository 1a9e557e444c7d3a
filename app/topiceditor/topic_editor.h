// The topic editor's decisions without a window: which topic the editor holds, the page of its
// kind with the header and footer captions, the breadcrumb of its parents, the body loaded into
// and stored from the editor control, links followed, files dropped, program items double
// clicked, item hints. The widget (ui/topiceditor) shows what it answers and calls it on every
// event; what belongs to other windows (navigation, the library item editor, the mass import,
// the link edits of the kind pages) comes through the hooks below, which the window installs.
// Operations log a failure under "TfrmTopicEditor.<operation>" and raise it again.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::dataset {
class TMemDataTable;
}
namespace vlx::model {
class TZVStyle;
class TCustomZVItemInfo;
}  // namespace vlx::model
namespace vlx::editing {
class TVlxZediVeruEdit;
}
namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class IVlxCliServiceUserNotification;
class IVlxCliServiceUtils;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::app {

struct TVlxAutoCompletionAction;
class IVlxAutoCompletionSource;

// The pages of the topic kinds (stored kinds 0 normal, 1 empty, 2 URL, 3 file).
enum class TVlxTopicKindPage { Normal, Empty, Url, File };

// One button of the breadcrumb: a topic from the first level below the root down to the topic.
struct TVlxBreadcrumbItem {
  QString Id;
  QString Caption;
  int IconIndex = -1;
  bool operator==(const TVlxBreadcrumbItem&) const = default;
};

// The filter of the documents a dropped file or a file topic may be.
QString TopicDocumentsFilter();
// The file dialog's filter of a file topic's path box.
QString TopicFileDialogFilter();
// Captions of the header and footer kinds (0 default, 1 custom title, 2 hidden).
QString TopicHeaderCaption(int aHeaderKind);
QString TopicFooterCaption(int aFooterKind);
TVlxTopicKindPage TopicKindPage(int aKind);

// What a click on a link does outside the project: http, https, ftp and mailto go to the web
// browser; a file (a file link or a "file:" address) opens the folder that holds it, never the
// file; anything else does nothing.
struct TVlxOutsideTarget {
  enum TKind { None, Web, Folder } Kind = None;
  QString Target;
  bool operator==(const TVlxOutsideTarget&) const = default;
};
TVlxOutsideTarget OutsideTargetOf(const QString& anAddress, bool isFileLink);

class TVlxTopicEditor {
 public:
  static constexpr int TextWidth = 784;
  // The warning of files that could be neither inserted nor imported.
  static QString DropFailedMessage();

  // The editor and the project's style templates (may be nullptr) must outlive the controller.
  TVlxTopicEditor(data::TVlxDataSession& aSession, editing::TVlxZediVeruEdit& anEditor,
                  model::TZVStyle* aStyleTemplates);
  ~TVlxTopicEditor();
  TVlxTopicEditor(const TVlxTopicEditor&) = delete;
  TVlxTopicEditor& operator=(const TVlxTopicEditor&) = delete;

  editing::TVlxZediVeruEdit& Editor() { return FEditor; }

  // --- the window's hooks ---
  // The topic the window shows (the main window's current topic).
  std::function<QString()> CurrentTopic;
  // Makes a topic current, showing the anchor when one is named.
  std::function<void(const QString& aTopicId, const QString& anAnchor)> OpenTopic;
  // Posts the pending edits of the URL and file path boxes (message 0x804A to every frame).
  std::function<void()> PostLinkEdits;
  // The page of a kind, the captions, the breadcrumb: the widget shows them again.
  std::function<void()> KindChanged;
  std::function<void()> CaptionsChanged;
  std::function<void()> BreadcrumbChanged;
  // A row of a topic the breadcrumb shows was changed (caption, picture, parent): the widget shows
  // the breadcrumb again once the change is done, never from inside this call, which comes while
  // the topics table posts.
  std::function<void()> BreadcrumbRowChanged;
  // The body was loaded into the editor (the view lays it out again).
  std::function<void()> ContentLoaded;
  // The library item editor on an item id; the mass import of files (true with the ids it made,
  // false when cancelled). Unset: logged and nothing done.
  std::function<void(const QString& aLibraryItemId)> EditLibraryItem;
  std::function<bool(const QStringList& aFiles, QStringList& aImportedIds)> ImportFiles;
  // Opens a target outside the project; unset: the utilities' web browser or file manager.
  std::function<void(const TVlxOutsideTarget& aTarget)> OpenOutsideTarget;

  // --- frame operations ---
  // Before the first showing: the standard set-up and the editor's own options.
  void SetupZVDefaults();
  // The showing: the shown topic's body stored, the current one loaded.
  void OnShow();
  void UpdateContent();
  // The hiding: the body stored, the editor emptied.
  void OnHide();
  void ReloadTopicContent(bool aKeepPosition);
  // Stores the body only when the editor changed it since the last load or save (in place: the
  // undo steps keep working).
  void SaveContentToDb();

  const QString& CurrentTopicId() const { return FCurrentTopicId; }
  bool ContentModified() const { return FContentModified; }
  // The body was damaged when read: what was read is shown read-only and never stored.
  bool Damaged() const { return FDamaged; }
  bool IsBusy() const;

  // --- what the widget shows ---
  TVlxTopicKindPage KindPage() const { return FKindPage; }
  QString HeaderCaption() const;
  QString FooterCaption() const;
  QString UrlLink() const;
  QString UrlFile() const;
  std::vector<TVlxBreadcrumbItem> Breadcrumb() const;
  bool ShowBreadcrumb() const;
  bool ShowRuler() const;

  // --- user actions ---
  // The "Convert this topic to ..." links: the link edits posted, then the kind stored.
  void ConvertTopicKind(int aNewKind);
  void SetUrlLink(const QString& anUrl);
  void SetUrlFile(const QString& aPath);
  void SetHeaderKind(int aKind);
  void SetFooterKind(int aKind);
  // "Test URL": the address through the outside-target rule.
  void TestUrl(const QString& anUrl);
  // A link item clicked (its tag).
  void Jump(const QString& anItemTag);
  // A link of the top document clicked.
  void JumpToItem(int anItemNo);
  // Files dropped at the caret; false when the warning was shown.
  bool DropFiles(const QStringList& aFiles);
  // A double click on an item of the top document: the library item editor for a picture, image
  // map, barcode (its name) or library reference (its library item id).
  void DoubleClickItem(model::TCustomZVItemInfo* anItem);
  // The hint of an item (the last one is kept).
  QString ItemHint(model::TCustomZVItemInfo* anItem);
  // The selection moved: the context tools hear whether the caret is on a picture or in a table
  // (nothing while busy, hidden or empty).
  void SelectionChanged();
  // A library item's new caption: its references show it, its pictures are fetched again (table
  // cells included).
  void LibraryItemCaptionChanged(const QString& anId, const QString& aCaption);
  // The editor's change: the body modified and the project too.
  void EditorChanged();

  // The auto-completion window's choice: the blank-delimited word at the caret (unless text is
  // selected) becomes a link to the topic, the library item or the address, then a blank.
  void AutoCompletionDone(const TVlxAutoCompletionAction& anAction);
  // The rows the auto-completion window offers; nullptr without a project.
  std::unique_ptr<IVlxAutoCompletionSource> AutoCompletionSource() const;
  // After a paste: outside pictures become library items, the selection stays.
  void AfterPaste();

  // --- the ruler: the caret paragraph's indents and tab stops, in the style's pixels ---
  struct TIndents {
    int First = 0;
    int Left = 0;
    int Right = 0;
    std::vector<int> Tabs;
    bool operator==(const TIndents&) const = default;
  };
  TIndents ParagraphIndents();
  // The selected paragraphs take the indents (one undo step); false when nothing changed.
  bool SetParagraphIndents(int aFirst, int aLeft, int aRight);

 private:
  template <class F>
  void Logged(const char* anOperation, F aBody);
  void StoreContent(bool isLeaving);
  void ApplyStyleTemplates();
  void StyleTemplatesChanged();
  void Subscribe();
  bool ProjectOpen() const;
  void OpenOutside(const TVlxOutsideTarget& aTarget);
  void Navigate(const QString& aTarget, const QString& aSecond);

  data::TVlxDataSession& FSession;
  editing::TVlxZediVeruEdit& FEditor;
  model::TZVStyle* FStyleTemplates;
  std::shared_ptr<services::IVlxCliOptionsSettings> FSettings;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcNotification;
  std::shared_ptr<services::IVlxCliServiceUtils> FSvcUtils;
  std::vector<services::TVlxEventSubscription> FSubscriptions;
  dataset::TMemDataTable* FTopicsTable = nullptr;
  int FTopicsListener = -1;
  int FTopicKeyField = -1;
  // The ids of the breadcrumb last given out.
  mutable QStringList FBreadcrumbIds;
  QString FCurrentTopicId;
  TVlxTopicKindPage FKindPage = TVlxTopicKindPage::Normal;
  int FHeaderKind = 0;
  int FFooterKind = 0;
  bool FContentModified = false;
  bool FReloadingEditorContent = false;
  bool FHiding = false;
  bool FNeedChangeStyleTemplates = false;
  bool FDamaged = false;
  model::TCustomZVItemInfo* FPreviousItem = nullptr;
  QString FPreviousHint;
};

}  // namespace vlx::app
