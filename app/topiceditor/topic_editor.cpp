/*
 * Drives the topic editing pane: it loads a topic's stored body into the editor control, tracks
 * changes and writes the body back through the session's business objects. UpdateContent is the
 * hub: it stores the topic being left, asks the CurrentTopic callback for the new one, reloads the
 * content and re-reads the kind, header and footer. IsBusy, FHiding, FContentModified and FDamaged
 * decide whether a change counts as an edit and whether a body may be stored. Service events and a
 * listener on the topics table keep the captions and breadcrumb current, and results reach the
 * surrounding window through optional callbacks. Links, file drops, auto completion and paragraph
 * indents act on the same editor.
 */
#include "app/topiceditor/topic_editor.h"

#include <QFileInfo>
#include <QUrl>

#include "app/editor/auto_completion.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/fixed_ids.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/model/zvborders.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitem.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/vlx_zediveru_edit.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/dataset/memtable.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "services/user_notification.h"
#include "services/utils.h"
#include "services/zediveru.h"

namespace vlx::app {

namespace {

// Gives null when the session is not an editing session, so callers test the result before they
// use the editor or its helper.
editing::TVlxEditingSession* EditingOf(data::TVlxDataSession& aSession) {
  return dynamic_cast<editing::TVlxEditingSession*>(&aSession);
}

}  // namespace

// Has the form caption, bar, patterns. DropFiles matches extensions against this same text, so an
// extension added here changes both the file dialog and which dropped files are inserted as
// documents.
QString TopicDocumentsFilter() { return QStringLiteral("All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt"); }

// The entries are joined with a single bar into one run of caption and pattern pairs; the first
// entry already holds its own bar, so each caption stays followed by its patterns.
QString TopicFileDialogFilter() {
  return QStringList{TopicDocumentsFilter(), QStringLiteral("HTML file  (*.html;*.htm)|*.html;*.htm"),
                     QStringLiteral("Text file  (*.txt)|*.txt"),
                     QStringLiteral("Word document  (*.doc;*.docx;*.rtf)|*.doc;*.docx;*.rtf"),
                     QStringLiteral("All Files  (*.*)|*.*")}
      .join(u'|');
}

// Any kind other than 1 and 2, including the 0 used without an open project, falls to the topic's
// title.
QString TopicHeaderCaption(int aHeaderKind) {
  switch (aHeaderKind) {
    case 1: return QStringLiteral("Header displays a custom title.");
    case 2: return QStringLiteral("Header is hidden.");
    default: return QStringLiteral("Header displays the topic's title.");
  }
}

QString TopicFooterCaption(int aFooterKind) {
  switch (aFooterKind) {
    case 1: return QStringLiteral("Footer displays a custom title.");
    case 2: return QStringLiteral("Footer is hidden.");
    default: return QStringLiteral("Footer displays the project's copyright.");
  }
}

// Unknown kinds show the normal page. That includes the negative kind which ReloadTopicContent and
// Breadcrumb take as a missing topic.
TVlxTopicKindPage TopicKindPage(int aKind) {
  switch (aKind) {
    case 1: return TVlxTopicKindPage::Empty;
    case 2: return TVlxTopicKindPage::Url;
    case 3: return TVlxTopicKindPage::File;
    default: return TVlxTopicKindPage::Normal;
  }
}

// Sorts an address into a web target, a folder or nothing. A file link yields the folder that
// holds the file, not the file: on Windows "C:/docs/a.txt" gives Folder with "C:/docs". A "file:"
// address takes that path even when isFileLink is false. Other text counts as Web only if the
// utility service finds a browser URL for it, and the target then keeps the trimmed text, not that
// URL.
TVlxOutsideTarget OutsideTargetOf(const QString& anAddress, bool isFileLink) {
  const QString text = anAddress.trimmed();
  if (text.isEmpty()) return {};
  // An empty path must stop here: QFileInfo would otherwise resolve it against the working
  // directory and give a folder nobody asked for.
  auto folderOf = [](const QString& aPath) -> TVlxOutsideTarget {
    if (aPath.isEmpty()) return {};
    return {TVlxOutsideTarget::Folder, QFileInfo(aPath).absolutePath()};
  };
  if (text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) return folderOf(QUrl(text).toLocalFile());
  if (isFileLink) return folderOf(text);
  if (services::TVlxCliServiceUtils::BrowserUrlFor(text).isEmpty()) return {};
  return {TVlxOutsideTarget::Web, text};
}

QString TVlxTopicEditor::DropFailedMessage() {
  return QStringLiteral(
      "Some imported files are not recognized by Vellarix or already open by other programs. They couldn't be added "
      "to the topic.");
}

TVlxTopicEditor::TVlxTopicEditor(data::TVlxDataSession& aSession, editing::TVlxZediVeruEdit& anEditor,
                                 model::TZVStyle* aStyleTemplates)
    : FSession(aSession), FEditor(anEditor), FStyleTemplates(aStyleTemplates) {
  // Any of these services may be absent; the methods below test each pointer before use.
  FSettings = data::FindService<services::IVlxCliOptionsSettings>();
  FSvcDebugLogging = data::FindService<services::IVlxCliServiceDebugLogging>();
  FSvcEvents = data::FindService<services::IVlxCliServiceEvents>();
  FSvcNotification = data::FindService<services::IVlxCliServiceUserNotification>();
  FSvcUtils = data::FindService<services::IVlxCliServiceUtils>();
  // Both handlers capture this, so the destructor has to clear them: the editor is held by
  // reference and is not destroyed with this object.
  FEditor.OnChange = [this](editing::TCustomZediVeruEdit&) { EditorChanged(); };
  FEditor.OnAfterPaste = [this](editing::TVlxZediVeruEdit&) { AfterPaste(); };
  Subscribe();
  // The breadcrumb follows its topics' rows as the tree does: a caption, picture or parent changed.
  if (FSession.modDataConnection)
    FTopicsTable = FSession.modDataConnection->GetTable(QStringLiteral("tbl_topics"));
  if (FTopicsTable) {
    // The key column is looked up once and reused for each row change; a table without that column
    // raises here instead of in the listener.
    FTopicKeyField = FTopicsTable->Schema().FieldIndexOrRaise(QStringLiteral("idtopics"));
    FTopicsListener = FTopicsTable->AddRowChangeListener([this](dataset::TRowChange aChange, const dataset::TValue* aRow) {
      // A full replacement brings no single row to compare, and an empty id list means no
      // breadcrumb is shown, so both are passed over.
      if (aChange == dataset::TRowChange::rcAllReplaced || !aRow || FBreadcrumbIds.isEmpty()) return;
      // FBreadcrumbIds is filled by Breadcrumb(), so only topics on the path last built there
      // cause a refresh.
      if (FBreadcrumbIds.contains(aRow[FTopicKeyField].Text()) && BreadcrumbRowChanged) BreadcrumbRowChanged();
    });
  }
}

// Detaches what was hooked up in the constructor, so that neither the table nor the editor calls
// into a destroyed object.
TVlxTopicEditor::~TVlxTopicEditor() {
  if (FTopicsTable) FTopicsTable->RemoveRowChangeListener(FTopicsListener);
  FEditor.OnChange = nullptr;
  FEditor.OnAfterPaste = nullptr;
}

// Runs the body, logs any exception under the operation's name and passes it on. Nested calls each
// log: a failure in ReloadTopicContent during UpdateContent is recorded under both names.
template <class F>
void TVlxTopicEditor::Logged(const char* anOperation, F aBody) {
  try {
    aBody();
  } catch (...) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(QStringLiteral("TfrmTopicEditor.") + QLatin1String(anOperation));
    throw;
  }
}

void TVlxTopicEditor::Subscribe() {
  if (!FSvcEvents) return;
  services::IVlxCliServiceEvents& events = *FSvcEvents;
  // Events for other topics, or during a load, are dropped. UpdateContent reads the kinds after
  // its reload has ended, so a change skipped during that reload is still picked up.
  auto current = [this](const QString& aTopicId) {
    return !IsBusy() && !aTopicId.isEmpty() && aTopicId == FCurrentTopicId;
  };
  FSubscriptions.push_back(
      events.OnTopicKindChanged().Subscribe([this, current](const QString& aTopicId, int, int aNew) {
        if (!current(aTopicId)) return;
        FKindPage = TopicKindPage(aNew);
        if (KindChanged) KindChanged();
      }));
  // The event comes before the business objects read the new value: it is kept from the event.
  auto captions = [this, current](int& aKind) {
    // The reference is bound to the member handed in below, so one lambda serves FHeaderKind and
    // FFooterKind alike.
    return [this, current, &aKind](const QString& aTopicId, int, int aNew) {
      if (!current(aTopicId)) return;
      aKind = aNew;
      if (CaptionsChanged) CaptionsChanged();
    };
  };
  FSubscriptions.push_back(events.OnTopicHeaderKindChanged().Subscribe(captions(FHeaderKind)));
  FSubscriptions.push_back(events.OnTopicFooterKindChanged().Subscribe(captions(FFooterKind)));
  FSubscriptions.push_back(events.OnStyleTemplatesChanged().Subscribe([this] { StyleTemplatesChanged(); }));
  FSubscriptions.push_back(events.OnLibraryItemCaptionChanged().Subscribe(
      [this](const QString& anId, const QString& aCaption) { LibraryItemCaptionChanged(anId, aCaption); }));
  FSubscriptions.push_back(events.OnSettingsChanged().Subscribe([this] {
    if (BreadcrumbChanged) BreadcrumbChanged();
  }));
}

// Tells listeners whether the caret is in a picture or a table, so that they can offer matching
// tools. It stays silent while content is loaded or cleared, when the caret moves without the
// user.
void TVlxTopicEditor::SelectionChanged() {
  try {
    if (IsBusy() || FHiding || !FSvcEvents || FEditor.RVData().ItemCount() == 0) return;
    services::TVlxEventEditorContext context;
    model::TCustomZVItemInfo* item = FEditor.GetCurrentItem();
    context.FInPicture = dynamic_cast<model::TZVGraphicItemInfo*>(item) != nullptr;
    // Two cases count as in a table: a cell is being edited, or the table itself is the current
    // item of the document.
    context.FInTable = FEditor.EditedTable() || dynamic_cast<model::TZVTableItemInfo*>(item);
    FSvcEvents->OnTopicEditorContextToolsChanged().Invoke(FEditor.EventSender, context);
  } catch (...) {
    // Only logged: the caret's move itself went well.
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TfrmTopicEditor.zvTopicContentSelect"));
  }
}

// Brings the open topic in line with a changed library item: references take the new caption, and
// pictures that bear the item's id as their name are fetched anew. Both are matched by id, so
// every occurrence in the document is visited.
void TVlxTopicEditor::LibraryItemCaptionChanged(const QString& anId, const QString& aCaption) {
  Logged("DoOnLibraryItemCaptionChanged", [&] {
    auto zediveru = data::FindService<services::IVlxCliServiceZediVeru>();
    if (!zediveru || anId.isEmpty() || FEditor.RVData().ItemCount() == 0) return;
    editing::TVlxEditingSession* editing = EditingOf(FSession);
    int references = 0, pictures = 0;
    {
      editing::TCustomZediVeruEdit::TUpdateGuard update(FEditor);
      // Tables are walked into: a reference or picture in a cell changes too.
      zediveru->IterateZVItems_Backward(
          &FEditor.RVData(),
          [&](model::TCustomZVData&, model::TCustomZVItemInfo& anItem, int) {
            if (!FEditor.CanChange()) return true;
            if (auto* reference = dynamic_cast<editing::TVlxZVItemFromLib*>(&anItem)) {
              if (reference->GetTagAsString() == anId) {
                reference->ItemText = aCaption;
                ++references;
              }
            } else if (auto* picture = dynamic_cast<model::TZVGraphicItemInfo*>(&anItem);
                       picture && picture->ItemText == anId && editing && editing->VlxEditorHelper) {
              // A picture that can't be supplied comes back as null; the old graphic then stays in
              // place.
              if (std::unique_ptr<model::TZVGraphic> fresh =
                      editing->VlxEditorHelper->DoOnZVFPictureNeeded(FEditor, anId, picture)) {
                picture->GraphicHolder().SetGraphic(std::move(fresh));
                ++pictures;
              }
            }
            return true;
          },
          0);
    }
    // New captions and pictures can differ in size, so the layout is computed again, but only if
    // something was replaced.
    if (references > 0 || pictures > 0) {
      FEditor.Invalidate();
      FEditor.Format();
      if (ContentLoaded) ContentLoaded();
    }
  });
}

// Also checks that the topics object exists. Callers rely on this to use VlxProjects and VlxTopics
// without further null tests.
bool TVlxTopicEditor::ProjectOpen() const {
  return FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen() && FSession.VlxTopics;
}

// True during a project operation or during this editor's own reload. Change, selection and event
// handlers use it to tell program activity from the user's.
bool TVlxTopicEditor::IsBusy() const {
  return (FSession.VlxProjects && FSession.VlxProjects->GetProjectBusy()) || FReloadingEditorContent;
}

void TVlxTopicEditor::SetupZVDefaults() {
  Logged("SetupZVDefaults", [&] {
    // The helper's general setup comes first; the options and widths set below would otherwise be
    // overwritten by it.
    if (editing::TVlxEditingSession* editing = EditingOf(FSession); editing && editing->VlxEditorHelper)
      editing->VlxEditorHelper->SetupEditorProperties(&FEditor);
    model::TZVOptions options = FEditor.Options();
    options.Include(model::TZVOption::zvoFormatInvalidate);
    const bool special = FSettings && FSettings->GetShowSpecialChars();
    options.Set(model::TZVOption::zvoShowSpecialCharacters, special);
    options.Set(model::TZVOption::zvoShowHiddenText, special);
    FEditor.SetOptions(options);
    FEditor.UndoLimit = -1;
    // Equal minimum and maximum keep the text column at one fixed width, whatever the size of the
    // window.
    FEditor.MinTextWidth = TextWidth;
    FEditor.MaxTextWidth = TextWidth;
  });
}

void TVlxTopicEditor::OnShow() {
  Logged("OnShow", [&] {
    // Dropping the flag first keeps the StoreContent call in UpdateContent from writing: OnHide
    // leaves the editor empty while FCurrentTopicId still names the old topic, and that emptiness
    // must not replace its body.
    FContentModified = false;
    UpdateContent();
  });
}

// Switches to the topic that CurrentTopic reports. Without that callback the id is empty and the
// editor shows no stored body.
void TVlxTopicEditor::UpdateContent() {
  Logged("UpdateContent", [&] {
    // Must come before the id changes: StoreContent writes under FCurrentTopicId, so the other
    // order would put the old topic's text into the new topic.
    StoreContent(true);
    FCurrentTopicId = CurrentTopic ? CurrentTopic() : QString();
    ReloadTopicContent(false);
    // Without an open project, 0 stands in for all three kinds, which selects the normal page and
    // the default captions.
    FKindPage = TopicKindPage(ProjectOpen() ? FSession.VlxTopics->GetTopicKind(FCurrentTopicId) : 0);
    FHeaderKind = ProjectOpen() ? FSession.VlxTopics->GetTopicHeaderKind(FCurrentTopicId) : 0;
    FFooterKind = ProjectOpen() ? FSession.VlxTopics->GetTopicFooterKind(FCurrentTopicId) : 0;
    if (KindChanged) KindChanged();
    if (CaptionsChanged) CaptionsChanged();
    if (BreadcrumbChanged) BreadcrumbChanged();
  });
}

void TVlxTopicEditor::OnHide() {
  Logged("OnHide", [&] {
    // Clearing the editor can raise change and selection events; with this flag set they neither
    // mark the topic as modified nor announce a new context.
    FHiding = true;
    try {
      StoreContent(true);
      FEditor.ClearLiveSpellingResults();
      FEditor.Clear();
      FContentModified = false;
      FDamaged = false;
    } catch (...) {
      // If storing fails, the editor has not been cleared and the flag is lifted, so the text
      // remains and further edits are tracked again.
      FHiding = false;
      throw;
    }
    FHiding = false;
    if (ContentLoaded) ContentLoaded();
  });
}

void TVlxTopicEditor::ApplyStyleTemplates() {
  if (FStyleTemplates && FEditor.Style()) FEditor.Style()->SetStyleTemplates(FStyleTemplates->StyleTemplates());
}

void TVlxTopicEditor::StyleTemplatesChanged() {
  // Styles are not exchanged in the middle of a load. The request is remembered and carried out at
  // the end of the next ReloadTopicContent.
  if (IsBusy()) {
    FNeedChangeStyleTemplates = true;
    return;
  }
  ApplyStyleTemplates();
  FEditor.Invalidate();
  if (ContentLoaded) ContentLoaded();
}

// Empties the editor and loads the body of FCurrentTopicId. It doesn't store anything first, so
// unsaved changes must have been written by the caller. With aKeepPosition the selection is taken
// before the clearing and set again after the load.
void TVlxTopicEditor::ReloadTopicContent(bool aKeepPosition) {
  Logged("ReloadTopicContent", [&] {
    // The hint cache compares item addresses. The items are about to be destroyed, and a new one
    // could get the same address and show the old hint.
    FPreviousItem = nullptr;
    FPreviousHint.clear();
    FReloadingEditorContent = true;
    int selStart = 0, selLength = 0;
    if (aKeepPosition) FEditor.GetSelectionLinear(selStart, selLength);
    // Runs after success and after failure alike; otherwise an exception would leave the editor
    // marked as reloading, and every later edit would be ignored.
    auto finish = [&] {
      FEditor.Format();
      if (FNeedChangeStyleTemplates) {
        ApplyStyleTemplates();
        FNeedChangeStyleTemplates = false;
      }
      // Lowered before the event and the callback, so that their handlers don't find the editor
      // still marked as reloading.
      FReloadingEditorContent = false;
      if (FSvcEvents) FSvcEvents->OnTopicEditorReady().Invoke(FEditor.EventSender);
      if (ContentLoaded) ContentLoaded();
    };
    try {
      FEditor.Clear();
      // The previous topic may have been damaged and left the editor read-only; the load has to
      // start writable.
      FEditor.ReadOnly = false;
      FDamaged = false;
      if (model::TZVStyle* style = FEditor.Style()) {
        // Styles of the previous topic would otherwise pile up in the shared style object with
        // each topic opened.
        style->ResetTextStyles();
        style->ResetParaStyles();
        style->ListStyles().Clear();
      }
      ApplyStyleTemplates();
      bool loaded = false;
      editing::TVlxEditingSession* editing = EditingOf(FSession);
      if (ProjectOpen() && !FCurrentTopicId.isEmpty() && editing && editing->VlxEditor &&
          FSession.VlxTopics->GetTopicKind(FCurrentTopicId) >= 0) {
        const std::optional<QByteArray> body = FSession.VlxTopics->GetTopicContent(FCurrentTopicId);
        // A missing body and an empty one are treated the same: neither counts as loaded, so the
        // "Normal" paragraph below is set up.
        if (body && !body->isEmpty()) {
          rtl::TBytesStream in(*body);
          rtl::TReadWarnings warnings;
          // Set before reading, so a body that fails halfway is shown as far as it was read and
          // doesn't get the empty topic's "Normal" style.
          loaded = true;
          // A damaged body shows what could be read, read-only: storing it would lose the rest.
          if (!FEditor.InsertZVF(in, warnings) || !warnings.IsEmpty()) FDamaged = true;
        }
      }
      ApplyStyleTemplates();
      // A topic without a body starts with an empty paragraph in "Normal".
      if (!loaded && FEditor.Style())
        if (model::TZVStyleTemplate* normal =
                FEditor.Style()->StyleTemplates().FindItemByName(QStringLiteral("Normal"))) {
          if (FEditor.RVData().ItemCount() == 0) FEditor.RVData().AddNL(QString(), 0, 0);
          FEditor.SetCaret(0, 1);
          FEditor.ApplyStyleTemplate(normal->Id());
        }
      // Without this, the first undo could take back the load itself.
      FEditor.ClearUndo();
      FEditor.Modified = false;
      // Comes after the last programmatic change. StoreContent tests FDamaged too, so a damaged
      // body is guarded against typing and against saving.
      FEditor.ReadOnly = FDamaged;
      FContentModified = false;
      if (aKeepPosition) {
        FEditor.SetSelectionLinear(selStart, selLength);
      } else if (FEditor.RVData().ItemCount() > 0) {
        // Caret offsets in a text item start at 1, in other items at 0.
        FEditor.SetCaret(0, FEditor.RVData().GetItem(0)->IsTextItem() ? 1 : 0);
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  });
}

void TVlxTopicEditor::SaveContentToDb() { StoreContent(false); }

// Writes the editor's content to FCurrentTopicId if it was modified. Nothing happens without an
// open project or a current topic, and a damaged topic is never written.
void TVlxTopicEditor::StoreContent(bool isLeaving) {
  Logged("SaveContentToDb", [&] {
    if (!ProjectOpen() || !FContentModified || FCurrentTopicId.isEmpty() || FDamaged) return;
    editing::TVlxEditingSession* editing = EditingOf(FSession);
    if (!editing || !editing->VlxEditor) return;
    int selStart = 0, selLength = 0;
    // Importing pictures and removing styles work on the document itself, so the selection is
    // noted here and set again at the end.
    FEditor.GetSelectionLinear(selStart, selLength);
    {
      editing::TCustomZediVeruEdit::TUpdateGuard update(FEditor);
      // Done before the body is written, so that what is stored already reflects the import.
      if (std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession))
        editing::ImportImagesToLibrary(*context, &FEditor);
      // Unused styles go when the topic is left; saved in place, the undo steps still name them.
      if (isLeaving || (!FEditor.CanUndo() && !FEditor.CanRedo()))
        FEditor.RVData().DeleteUnusedStyles(true, true, true);
      editing->VlxEditor->SetAsTopicContent(&FEditor, FCurrentTopicId);
      // Cleared only after the write: if it throws, the content still counts as modified and a
      // later save tries again.
      FContentModified = false;
      FEditor.Modified = false;
    }
    FEditor.SetSelectionLinear(selStart, selLength);
  });
}

// The editor's change handler. Changes made by a load, a busy project or OnHide don't count; any
// other marks both the topic's content and the project as modified.
void TVlxTopicEditor::EditorChanged() {
  if (IsBusy() || FHiding) return;
  FContentModified = true;
  if (FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen()) FSession.VlxProjects->SetProjectModified(true);
}

QString TVlxTopicEditor::HeaderCaption() const { return TopicHeaderCaption(FHeaderKind); }

QString TVlxTopicEditor::FooterCaption() const { return TopicFooterCaption(FFooterKind); }

QString TVlxTopicEditor::UrlLink() const {
  return ProjectOpen() ? FSession.VlxTopics->GetTopicUrlLink(FCurrentTopicId) : QString();
}

QString TVlxTopicEditor::UrlFile() const {
  return ProjectOpen() ? FSession.VlxTopics->GetTopicUrlFile(FCurrentTopicId) : QString();
}

// Builds the path from the outermost topic to the current one by following parents upwards. It
// also records the ids for the table listener, so row changes are noticed only for the path of the
// latest call. The list is cleared first: without a project or topic it stays empty.
std::vector<TVlxBreadcrumbItem> TVlxTopicEditor::Breadcrumb() const {
  std::vector<TVlxBreadcrumbItem> items;
  FBreadcrumbIds.clear();
  if (!ProjectOpen() || FCurrentTopicId.isEmpty()) return items;
  data::TVlxTopics& topics = *FSession.VlxTopics;
  const QString root = QString::fromUtf16(data::VlxIdRootParent);
  QString id = FCurrentTopicId;
  // A damaged tree (a loop of parents) stops at the row count.
  for (int guard = topics.GetTopicCount(); guard >= 0 && !id.isEmpty() && id != root; --guard) {
    // A parent id whose topic doesn't exist ends the path; what was collected so far is kept.
    if (topics.GetTopicKind(id) < 0) break;
    // Inserting at the front turns the upward walk around: for C under B under A the list grows as
    // C, then B C, then A B C.
    items.insert(items.begin(), {id, topics.GetTopicCaption(id), topics.GetTopicIconIndex(id)});
    id = topics.GetTopicParent(id);
  }
  for (const TVlxBreadcrumbItem& item : items) FBreadcrumbIds << item.Id;
  return items;
}

// Shown by default when there are no settings, unlike the ruler, which then stays hidden.
bool TVlxTopicEditor::ShowBreadcrumb() const { return !FSettings || FSettings->GetShowBreadcrumb(); }

bool TVlxTopicEditor::ShowRuler() const { return FSettings && FSettings->GetShowRuler(); }

void TVlxTopicEditor::ConvertTopicKind(int aNewKind) {
  Logged("ConvertTopicKind", [&] {
    // Edits still pending in the link fields are posted first, while the topic has its old kind
    // and the page with those fields is current.
    if (PostLinkEdits) PostLinkEdits();
    if (ProjectOpen() && !FCurrentTopicId.isEmpty()) FSession.VlxTopics->SetTopicKind(FCurrentTopicId, aNewKind);
  });
}

void TVlxTopicEditor::SetUrlLink(const QString& anUrl) {
  // An unchanged value is not written again, so merely leaving the field doesn't touch the topic.
  if (ProjectOpen() && !FCurrentTopicId.isEmpty() && anUrl != UrlLink())
    FSession.VlxTopics->SetTopicUrlLink(FCurrentTopicId, anUrl);
}

void TVlxTopicEditor::SetUrlFile(const QString& aPath) {
  if (ProjectOpen() && !FCurrentTopicId.isEmpty() && aPath != UrlFile())
    FSession.VlxTopics->SetTopicUrlFile(FCurrentTopicId, aPath);
}

// Puts the chosen completion in place of the selection, or of the word at the caret if nothing is
// selected, and adds a blank so typing can go on.
void TVlxTopicEditor::AutoCompletionDone(const TVlxAutoCompletionAction& anAction) {
  Logged("DoOnAutoCompletionNeeded", [&] {
    if (FEditor.ReadOnly) return;
    if (!FEditor.SelectionExists()) {
      // The word around the caret, with a blank as the only delimiter.
      model::TCustomZVItemInfo* item = FEditor.GetCurrentItem();
      if (item && item->IsTextItem()) {
        const QString& text = item->ItemText;
        // Turns the 1-based caret offset into a string index and keeps it within the text. In "see
        // the cat" with the caret at offset 7, the index is 6; the loops stop at 4 and 7, and
        // offsets 5 to 8 select "the".
        const int caret = std::clamp(FEditor.CurOffset() - 1, 0, int(text.size()));
        int from = caret, to = caret;
        while (from > 0 && text[from - 1] != u' ') --from;
        while (to < text.size() && text[to] != u' ') ++to;
        const int itemNo = FEditor.CurItemNo();
        // With blanks or a text end on both sides of the caret there is no word; nothing is
        // selected and the completion goes in at the caret.
        if (to > from) FEditor.SetSelection(itemNo, from + 1, itemNo, to + 1);
      }
    }
    switch (anAction.Mode) {
      case TVlxAutoCompletionMode::amInsertTopicLink:
        editing::InsertHyperLinkToTopicId(&FEditor, anAction.Text, anAction.Id);
        break;
      case TVlxAutoCompletionMode::amInsertLibraryItem:
        if (std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession))
          editing::InsertLibraryItem(*context, &FEditor, anAction.Id, false);
        break;
      case TVlxAutoCompletionMode::amInsertHyperlink:
        // The completed text serves as both the caption and the address of the link.
        editing::InsertHyperLinkToUrl(&FEditor, anAction.Text, anAction.Text);
        break;
    }
    FEditor.InsertText(QStringLiteral(" "));
    if (ContentLoaded) ContentLoaded();
  });
}

// Null when no editing context is available, so the caller must be ready to work without
// completions.
std::unique_ptr<IVlxAutoCompletionSource> TVlxTopicEditor::AutoCompletionSource() const {
  std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession);
  if (!context) return nullptr;
  return std::make_unique<TVlxProjectAutoCompletionSource>(context->Project);
}

// Takes pasted pictures into the library at once instead of waiting for the next save, then sets
// the user's selection again.
void TVlxTopicEditor::AfterPaste() {
  std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession);
  if (!context || FEditor.ReadOnly) return;
  int selStart = 0, selLength = 0;
  FEditor.GetSelectionLinear(selStart, selLength);
  {
    editing::TCustomZediVeruEdit::TUpdateGuard update(FEditor);
    editing::ImportImagesToLibrary(*context, &FEditor);
  }
  FEditor.SetSelectionLinear(selStart, selLength);
}

void TVlxTopicEditor::SetHeaderKind(int aKind) {
  if (ProjectOpen() && !FCurrentTopicId.isEmpty()) FSession.VlxTopics->SetTopicHeaderKind(FCurrentTopicId, aKind);
}

void TVlxTopicEditor::SetFooterKind(int aKind) {
  if (ProjectOpen() && !FCurrentTopicId.isEmpty()) FSession.VlxTopics->SetTopicFooterKind(FCurrentTopicId, aKind);
}

// Reads the indents and tab positions of the caret's paragraph. Without a style, or with a style
// number out of range, the default values are returned.
TVlxTopicEditor::TIndents TVlxTopicEditor::ParagraphIndents() {
  TIndents indents;
  model::TZVStyle* style = FEditor.Style();
  const int para = FEditor.CurParaStyleNo();
  if (!style || para < 0 || para >= style->ParaStyles().Count()) return indents;
  const model::TParaInfo& info = style->ParaStyles()[para];
  indents.First = info.FirstIndent();
  indents.Left = info.LeftIndent();
  indents.Right = info.RightIndent();
  for (int i = 0; i < info.Tabs().Count(); ++i) indents.Tabs.push_back(info.Tabs().Items(i).Position());
  return indents;
}

// Changes the indents of the selected paragraphs by giving them another paragraph style, not by
// altering the shared one, which other paragraphs may use. Returns whether anything changed; a
// read-only editor is left alone.
bool TVlxTopicEditor::SetParagraphIndents(int aFirst, int aLeft, int aRight) {
  model::TZVStyle* style = FEditor.Style();
  if (!style || FEditor.ReadOnly) return false;
  // The conversion hook is borrowed for this one call. The previous handler is put back on both
  // paths, also because the lambda refers to local variables that end with this method.
  auto saved = std::move(FEditor.OnParaStyleConversion);
  FEditor.OnParaStyleConversion = [&](editing::TCustomZediVeruEdit&, int aParaNo, int) {
    model::TParaInfos& styles = style->ParaStyles();
    if (aParaNo < 0 || aParaNo >= styles.Count()) return aParaNo;
    model::TParaInfo copy(nullptr);
    copy.Assign(styles[aParaNo]);
    // A first line indent may be negative, which gives a hanging indent, while left and right stop
    // at 0: the values -20, 40 and -5 become -20, 40 and 0.
    copy.SetFirstIndent(aFirst);
    copy.SetLeftIndent(std::max(aLeft, 0));
    copy.SetRightIndent(std::max(aRight, 0));
    copy.SetStandard(false);
    return styles.FindSuchStyleEx(aParaNo, copy, model::TZVParaInfoProperties::Full());
  };
  bool changed = false;
  try {
    changed = FEditor.ApplyParaStyleConversion(0);
  } catch (...) {
    FEditor.OnParaStyleConversion = std::move(saved);
    throw;
  }
  FEditor.OnParaStyleConversion = std::move(saved);
  if (changed && ContentLoaded) ContentLoaded();
  return changed;
}

// The OpenOutsideTarget callback, when set, replaces the utility service altogether; the service
// is only the fallback.
void TVlxTopicEditor::OpenOutside(const TVlxOutsideTarget& aTarget) {
  if (aTarget.Kind == TVlxOutsideTarget::None) return;
  if (OpenOutsideTarget) return OpenOutsideTarget(aTarget);
  if (!FSvcUtils) return;
  if (aTarget.Kind == TVlxOutsideTarget::Web) FSvcUtils->OpenWebBrowser(aTarget.Target);
  if (aTarget.Kind == TVlxOutsideTarget::Folder) FSvcUtils->OpenFolderInExplorer(aTarget.Target);
}

void TVlxTopicEditor::TestUrl(const QString& anUrl) { OpenOutside(OutsideTargetOf(anUrl, false)); }

// Resolves a navigation link relative to the current topic. Both words are compared without regard
// to case, and "sibling" matters only for previous and next. A target that is unknown or leads
// nowhere leaves the id empty, and no topic is opened.
void TVlxTopicEditor::Navigate(const QString& aTarget, const QString& aSecond) {
  if (!ProjectOpen() || !OpenTopic) return;
  data::TVlxTopics& topics = *FSession.VlxTopics;
  data::TVlxTopicsEx* ex = FSession.VlxTopicsEx;
  const QString target = aTarget.toLower();
  const bool sibling = aSecond.compare(QStringLiteral("sibling"), Qt::CaseInsensitive) == 0;
  QString id;
  if (target == u"default") {
    id = FSession.VlxProjects->GetProjectDefaultTopic();
    // A default topic that is not set or no longer exists leads back to the current topic.
    if (id.isEmpty() || topics.GetTopicKind(id) < 0) id = FCurrentTopicId;
  } else if (target == u"first") {
    id = topics.GetTopicFirst();
  } else if (target == u"last") {
    id = topics.GetTopicLast();
  } else if (target == u"parent") {
    id = topics.GetTopicParent(FCurrentTopicId);
    // The root is only the anchor of the tree, not a topic, so a top-level topic has no parent to
    // open.
    if (id == QString::fromUtf16(data::VlxIdRootParent)) id.clear();
  } else if (target == u"previous" && ex) {
    id = sibling ? ex->GetTopicPreviousSibblingGenerated(FCurrentTopicId, false)
                 : ex->GetTopicPreviousGenerated(FCurrentTopicId, false);
  } else if (target == u"next" && ex) {
    id = sibling ? ex->GetTopicNextSibblingGenerated(FCurrentTopicId, false)
                 : ex->GetTopicNextGenerated(FCurrentTopicId, false);
  }
  if (!id.isEmpty()) OpenTopic(id, QString());
}

void TVlxTopicEditor::Jump(const QString& anItemTag) {
  Logged("zvTopicContentJump", [&] {
    editing::TVlxHyperlinkInfo info;
    if (!editing::GetHyperlinkInfoFromString(anItemTag, info)) return;
    switch (info.Kind) {
      case editing::TVlxHyperlinkKind::vlkTopic:
        if (OpenTopic && !info.Param1.isEmpty()) OpenTopic(info.Param1, info.Param2);
        break;
      case editing::TVlxHyperlinkKind::vlkNavigation: Navigate(info.Param1, info.Param2); break;
      // Goes through the same sorting as a web address: whether anything opens depends on the
      // utility service finding a browser URL for it.
      case editing::TVlxHyperlinkKind::vlkInternetMail: OpenOutside(OutsideTargetOf(info.Param1, false)); break;
      // Opens the folder that holds the file; the file itself is not started.
      case editing::TVlxHyperlinkKind::vlkFile: OpenOutside(OutsideTargetOf(info.Param1, true)); break;
    }
  });
}

void TVlxTopicEditor::JumpToItem(int anItemNo) {
  model::TCustomZVData& data = FEditor.RVData();
  if (anItemNo < 0 || anItemNo >= data.ItemCount()) return;
  Jump(editing::StoredHyperlinkString(*data.GetItem(anItemNo)));
}

// A single document is inserted as text; everything else goes through the library import and is
// inserted as library items. So one dropped "a.docx" becomes topic content, while "a.docx" and
// "b.docx" together are imported.
bool TVlxTopicEditor::DropFiles(const QStringList& aFiles) {
  if (aFiles.isEmpty() || FEditor.ReadOnly) return false;
  bool success = false;
  auto strings = data::FindService<services::IVlxCliServiceStrings>();
  editing::TVlxEditingSession* editing = EditingOf(FSession);
  if (aFiles.size() == 1 && strings &&
      strings->IsExtensionInDialogFilterList(QFileInfo(aFiles.first()).suffix(), TopicDocumentsFilter())) {
    editing::TCustomZediVeruEdit::TUpdateGuard update(FEditor);
    success = editing && editing->VlxEditor && editing->VlxEditor->InsertFile(&FEditor, aFiles.first());
  } else if (ImportFiles) {
    QStringList imported;
    // If ImportFiles returns false, this value stands and no warning appears. Only an import that
    // ran but delivered no items counts as failed.
    success = true;
    if (ImportFiles(aFiles, imported)) {
      success = !imported.isEmpty();
      if (std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession)) {
        editing::TCustomZediVeruEdit::TUpdateGuard update(FEditor);
        for (const QString& id : imported) editing::InsertLibraryItem(*context, &FEditor, id, false);
      }
    }
  } else if (FSvcDebugLogging) {
    FSvcDebugLogging->LogWarning(QStringLiteral("TfrmTopicEditor.DropFiles: no library import"));
    return false;
  }
  if (!success && FSvcNotification)
    FSvcNotification->NotifyUser(DropFailedMessage(), services::TMsgDlgType::mtWarning, services::mbOK, 0);
  if (ContentLoaded) ContentLoaded();
  return success;
}

void TVlxTopicEditor::DoubleClickItem(model::TCustomZVItemInfo* anItem) {
  if (!anItem) return;
  QString id;
  // Pictures, image maps and barcodes by their item name; library references by their item id.
  if (auto* reference = dynamic_cast<editing::TVlxZVItemFromLib*>(anItem)) {
    id = reference->GetTagAsString();
  } else if (dynamic_cast<model::TZVGraphicItemInfo*>(anItem)) {
    id = anItem->ItemText;
  }
  // Plain text and other items that don't come from the library have no id, so a double click on
  // them does nothing here.
  if (id.isEmpty()) return;
  if (EditLibraryItem) {
    EditLibraryItem(id);
  } else if (FSvcDebugLogging) {
    FSvcDebugLogging->LogWarning(QStringLiteral("TfrmTopicEditor: no library item editor for ") + id);
  }
}

// Composes the hint from the item's own or the cached library texts, followed by its anchor name.
// The last item and its hint are kept, so repeated calls for the same item don't build it again; a
// reload drops them.
QString TVlxTopicEditor::ItemHint(model::TCustomZVItemInfo* anItem) {
  if (!anItem || IsBusy()) return QString();
  if (anItem == FPreviousItem) return FPreviousHint;
  QString hint;
  if (auto* item = dynamic_cast<editing::TVlxZVItemBase*>(anItem)) {
    const QString text = item->HintText(), description = item->HintDescription();
    if (!text.isEmpty() || !description.isEmpty()) hint = text + QStringLiteral("\r\n") + description;
  } else if (dynamic_cast<model::TZVGraphicItemInfo*>(anItem) && FSession.VlxLibraryItemsCache) {
    // A library picture: the cached entry of its item name, when cached.
    if (const data::TVlxLibraryItemsCacheInfo* info = FSession.VlxLibraryItemsCache->GetItemFromCache(anItem->ItemText))
      hint = info->HintTitle + QStringLiteral("\r\n") + info->HintDescription;
  }
  if (anItem->Checkpoint) {
    if (!hint.isEmpty()) hint += QStringLiteral("\r\n");
    // Both values are filled in by one call, so a "%1" or "%2" inside an anchor's name is left as
    // it is.
    hint += QStringLiteral("%1: %2").arg(QStringLiteral("Anchor"), anItem->Checkpoint->Name);
  }
  FPreviousItem = anItem;
  FPreviousHint = hint;
  return hint;
}

}  // namespace vlx::app
