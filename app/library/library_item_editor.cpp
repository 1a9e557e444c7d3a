/*
 * Holds the state and decisions of the dialog that inserts or edits one library item, leaving
 * windows to a view that may be absent. PrepareInsert or PrepareEdit fills the fields, the view
 * changes them, and CloseQuery checks the name, validates and then saves, so project data is
 * mostly untouched before OK. Converting between picture and image map is the exception: it writes
 * at once and re-inserts the item in the topics that use it. The included file is tracked in one
 * string that is empty, a placeholder for content already stored, or a path on disk; validation,
 * saving, preview and export branch on it.
 */
#include "app/library/library_item_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "app/dialogs/dialog_messages.h"
#include "app/editor/find_replace.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "services/utils.h"

namespace vlx::app {

namespace {

using P = TVlxLibraryItemPage;

constexpr int kMaxCaptionLength = 45;

// Filters are caption and pattern pairs separated by "|". The first pair has to list every
// accepted extension, because AcceptsDrop reads that pair alone: an extension added just to a
// later pair could be picked in the dialog but would be refused on a drop.
const char* const PictureFilter =
    "All images|*.bmp;*.emf;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.wmf|Bitmaps  (*.bmp)|*.bmp|GIF images  "
    "(*.gif)|*.gif|JPEG images  (*.jpg; *.jpeg)|*.jpg;*.jpeg|PNG images  (*.png)|*.png|Windows metafiles  (*.emf; "
    "*.wmf)|*.emf;*.wmf|TIFF images  (*.tif; *.tiff)|*.tif;*.tiff|All Files  (*.*)|*.*";
const char* const MovieFilter =
    "All movie formats|*.avi;*.mov;*.mpg;*.mpeg;*.mp4;*.ogg;*.ogv;*.rm;*.ram;*.swf;*.wmv|Audio Video Interleave "
    "file  (*.avi)|*.avi|Apple QuickTime movie  (*.mov)|*.mov|MPEG file  (*.mpg;*.mpeg;*.mp4)|*.mpg;*.mpeg;*.mp4|Ogg "
    "Vorbis video  (*.ogg;*.ogv)|*.ogg;*.ogv|RealPlayer video  (*.rm;*.ram)|*.rm;*.ram|Flash media file  "
    "(*.swf)|*.swf|Windows media video  (*.wmv)|*.wmv|All Files  (*.*)|*.*";
const char* const DocumentFilter =
    "All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt|HTML file  (*.html;*.htm)|*.html;*.htm|Text file  "
    "(*.txt)|*.txt|Word document  (*.doc;*.docx;*.rtf)|*.doc;*.docx;*.rtf|All Files  (*.*)|*.*";
// Serves the file dialogs only; AcceptsDrop turns HTML code items away before it looks at a
// filter.
const char* const HtmlCodeFilter =
    "HTML file  (*.html;*.htm)|*.html;*.htm|Text file  (*.txt)|*.txt|All Files  (*.*)|*.*";

const char* const NoFileMessage =
    "No file have been included or the included file doesn't exist on disk. Please include a valid file.";

// The argument completes the sentence, so it must read well after "a valid": "item width" gives
// "Please enter a valid item width."
QString EmptyField(const char* aWhat) {
  return rtl::Format(QStringLiteral("Empty field. Please enter a valid %s."), {QString::fromLatin1(aWhat)});
}
QString InvalidField(const char* aWhat) {
  return rtl::Format(QStringLiteral("Invalid field. Please enter a valid %s."), {QString::fromLatin1(aWhat)});
}

// A spin box's text: empty, not a number or below 0 is refused.
bool IsValidSize(const QString& aText) {
  // Trims as Save does before its own toInt, so a text accepted here converts there too: " 320 "
  // gives 320 and "0" passes, while "", "12px" and "-1" are refused.
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok);
  return ok && value >= 0;
}

// The extension of a URL as of a file name: the last part of its path.
QString UrlExtension(const QString& anUrl) {
  // Working on the parsed path keeps a query out of the result: for a path "/img/logo.png"
  // followed by "?v=2" the last part is "logo.png" and the extension "png". Text that doesn't
  // parse, or has no path, is used as it stands.
  const QUrl url(anUrl);
  const QString path = url.isValid() && !url.path().isEmpty() ? url.path() : anUrl;
  return QFileInfo(path.section(u'/', -1)).suffix();
}

// Backslashes become slashes first, since Qt takes them for separators on Windows only. Elsewhere
// "C:\docs.v2\readme" would otherwise yield "v2\readme" as its extension instead of none.
QString FileExtension(const QString& aPath) { return QFileInfo(QString(aPath).replace(u'\\', u'/')).suffix(); }

// The first entry's patterns of a filter ("All images|*.bmp;...").
QString FirstFilterText(int aKind) { return LibraryItemFileFilter(aKind).section(u'|', 0, 1); }

TVlxFileDialogRequest FilterRequest(int aKind) {
  TVlxFileDialogRequest request;
  request.Filter = LibraryItemFileFilter(aKind);
  request.FilterIndex = 1;
  return request;
}

// Suspends the data controls for the lifetime of a scope. Ending in the destructor keeps the begin
// and end calls paired on early returns and exceptions, which CloseQuery and RewriteReferences
// rely on. A session without a connection makes it a no-op.
class TControlsBracket {
 public:
  explicit TControlsBracket(data::TVlxDataSession& aSession) : FConnection(aSession.modDataConnection) {
    if (FConnection) FConnection->BeginUpdateDataControls(data::dcgAll);
  }
  ~TControlsBracket() {
    if (FConnection) FConnection->EndUpdateDataControls(data::dcgAll);
  }
  // A copy would call EndUpdateDataControls a second time for a single begin.
  TControlsBracket(const TControlsBracket&) = delete;
  TControlsBracket& operator=(const TControlsBracket&) = delete;

 private:
  data::TmodDataConnection* FConnection;
};

}  // namespace

// Image maps share the picture filter because their content is a picture too. A kind with no file
// behind it gets an empty filter.
QString LibraryItemFileFilter(int aKind) {
  switch (aKind) {
    case data::likPicture:
    case data::likImageMap: return QString::fromLatin1(PictureFilter);
    case data::likMovie: return QString::fromLatin1(MovieFilter);
    case data::likDocument: return QString::fromLatin1(DocumentFilter);
    case data::likHtmlCode: return QString::fromLatin1(HtmlCodeFilter);
    default: return {};
  }
}

// Kinds 2 and 3 give 33 and 29, the same indexes IncludedPreview uses for movies and documents;
// keep both places in step. Anything outside 1 to 10 falls back to 22.
int LibraryItemHeaderImage(int aKind) {
  switch (aKind) {
    case 1: return 32;
    case 2: return 33;
    case 3: return 29;
    case 4: return 248;
    case 5: return 76;
    case 6: return 31;
    case 7: return 25;
    case 8: return 195;
    case 9: return 196;
    case 10: return 261;
    default: return 22;
  }
}

// The order matters: PrepareInsert opens the first page of the list. Kind 1 gives Included,
// External, Url; kind 3 gives Included, External; an unknown kind gives an empty list, which
// callers must handle.
QList<TVlxLibraryItemPage> LibraryItemPagesOfKind(int aKind) {
  QList<P> pages;
  if (aKind >= 1 && aKind <= 3) pages << P::Included;
  if ((aKind >= 1 && aKind <= 3) || aKind == 6) pages << P::External;
  if (aKind == 1 || aKind == 2) pages << P::Url;
  if (aKind == 5) pages << P::Variable;
  if (aKind == 6) pages << P::Html;
  if (aKind == 7) pages << P::Snippet;
  if (aKind == 8) pages << P::Folder;
  if (aKind == 9) pages << P::ImageMap;
  if (aKind == 10) pages << P::Barcode;
  // HTML code offers its own page first.
  if (aKind == 6) pages = {P::Html, P::External};
  return pages;
}

TVlxLibraryItemEditor::TVlxLibraryItemEditor(data::TVlxDataSession& aSession) : FSession(aSession) {}

TVlxLibraryItemEditor::~TVlxLibraryItemEditor() = default;

// Without a notification service the answer counts as No, so replacing, removing and converting
// don't go ahead unasked.
bool TVlxLibraryItemEditor::Confirm(const QString& aQuestion) const {
  auto notification = data::FindService<services::IVlxCliServiceUserNotification>();
  return notification && notification->NotifyUser(aQuestion, services::TMsgDlgType::mtConfirmation,
                                                  services::mbYes | services::mbNo, -1) == mrYes;
}

// aKind is the raw number of a TMsgDlgType value. Callers here pass 1 for refused input, 0 for a
// corrected name and 2 for the export result, so reordering that enumeration would change the
// dialogs shown.
void TVlxLibraryItemEditor::Notify(const QString& aText, int aKind) const {
  if (auto notification = data::FindService<services::IVlxCliServiceUserNotification>())
    notification->NotifyUser(aText, services::TMsgDlgType(aKind), services::mbOK, -1);
}

// The view is optional; without one the editor's state still changes and nothing is redrawn.
void TVlxLibraryItemEditor::Refresh() const {
  if (FView) FView->Refresh();
}

QString TVlxLibraryItemEditor::Title() const {
  return FInsertMode ? QStringLiteral("Insert a local or distant item in the library")
                     : QStringLiteral("Edit the specified library item");
}

QString TVlxLibraryItemEditor::Subtitle() const {
  return FInsertMode ? QStringLiteral("Specify the file name to insert and whether this is a local or distant file.")
                     : QStringLiteral("Specify the properties of the library item");
}

// Leaves the current page alone, so a caller that changes the kind must choose a fitting page
// itself, as Convert does.
void TVlxLibraryItemEditor::SetLibraryItemKind(int aKind) {
  if (aKind == FLibraryItemKind) return;
  FLibraryItemKind = aKind;
  Refresh();
}

// Changes the dialog's state only; the project's content is replaced or cleared later, in Save.
void TVlxLibraryItemEditor::SetIncludedFile(const QString& aFile) {
  FIncludedFile = aFile;
  Refresh();
}

void TVlxLibraryItemEditor::SetImageMapData(const QString& aText) {
  if (aText == FImageMapData) return;
  FImageMapData = aText;
  Refresh();
}

// True also for an empty string in edit mode: removing the stored file is a change that validation
// and saving have to see. Only an untouched placeholder means "keep what the project holds".
bool TVlxLibraryItemEditor::HasNewIncludedFile() const {
  return FInsertMode || FIncludedFile != IncludedFilePlaceholder();
}

// The placeholder is excluded because it stands for content inside the project and names no file
// on disk. A path whose file was deleted after it was chosen gives false as well.
bool TVlxLibraryItemEditor::IncludedFileExists() const {
  return !FIncludedFile.isEmpty() && FIncludedFile != IncludedFilePlaceholder() && QFileInfo(FIncludedFile).isFile();
}

// ---- opening ----

void TVlxLibraryItemEditor::PrepareInsert(int aKind, const QString& aParentItem) {
  // The empty id is what makes Save create a new item instead of overwriting one.
  FLibraryItemId.clear();
  FParentId = aParentItem;
  Name.clear();
  ExternalPath.clear();
  Url.clear();
  VariableValue.clear();
  HtmlCode.clear();
  // The same 320 by 200 that LoadItem falls back to when a movie has no stored size.
  MovieWidth = QStringLiteral("320");
  MovieHeight = QStringLiteral("200");
  FSnippetData.clear();
  // The version goes up wherever the snippet data is replaced or cleared, so a change can be
  // noticed without comparing the bytes. Keep the two together in new code.
  ++FSnippetVersion;
  FImageMapData.clear();
  FBarcodeData.clear();
  FBarcodePicture.clear();
  FInsertMode = true;
  FCaption = QStringLiteral("Insert an item into the library...");
  FIncludedFile.clear();
  FLibraryItemKind = aKind;
  const QList<P> pages = LibraryItemPagesOfKind(aKind);
  // A kind without pages, such as 0, still needs a valid page value.
  FPage = pages.isEmpty() ? P::Included : pages.first();
  Refresh();
}

// Refuses system variables and negative kinds before touching any field, so a false result leaves
// the previous state as it was.
bool TVlxLibraryItemEditor::PrepareEdit(const QString& aLibraryItem) {
  data::TVlxLibraryItems* items = FSession.VlxLibraryItems;
  if (!items) return false;
  const int kind = items->GetItemKind(aLibraryItem);
  if (kind == data::likSystemVariable || kind < 0) return false;
  FParentId.clear();
  FIncludedFile.clear();
  FInsertMode = false;
  FCaption = rtl::Format(QStringLiteral("Edit library item %s"), {items->GetItemCaption(aLibraryItem)});
  // Kind and id must be set before LoadItem, which reads both to decide what to fetch.
  FLibraryItemKind = kind;
  FLibraryItemId = aLibraryItem;
  LoadItem();
  Refresh();
  return true;
}

// Fills the fields from the stored item and derives the page from its kind and source. It expects
// VlxLibraryItems to exist, which PrepareEdit has checked; the meta data may be missing, and
// defaults then apply.
void TVlxLibraryItemEditor::LoadItem() {
  data::TVlxLibraryItems& items = *FSession.VlxLibraryItems;
  data::TVlxLibraryItemsMeta* meta = FSession.VlxLibraryItemsMeta;
  const QString& id = FLibraryItemId;
  const int source = items.GetItemSource(id);
  // Path and URL are read whatever the source is, so switching to the other page shows the value
  // stored there.
  ExternalPath = items.GetItemUrlFile(id);
  Url = items.GetItemUrlLink(id);
  MovieWidth = QStringLiteral("320");
  MovieHeight = QStringLiteral("200");
  switch (FLibraryItemKind) {
    case data::likPicture:
    case data::likMovie:
    case data::likDocument:
      // A document has no Url page, so one whose source is a URL link opens on Included instead.
      FPage = source == data::lisExternalFile                                       ? P::External
              : source == data::lisUrlLink && FLibraryItemKind != data::likDocument ? P::Url
                                                                                    : P::Included;
      if (FLibraryItemKind == data::likMovie && meta) {
        MovieWidth = QString::number(meta->GetItemMetaIntValue(id, QStringLiteral("width"), 320));
        MovieHeight = QString::number(meta->GetItemMetaIntValue(id, QStringLiteral("height"), 200));
      }
      break;
    case data::likVariable:
      FPage = P::Variable;
      VariableValue = items.GetItemContentAsText(id);
      break;
    case data::likHtmlCode:
      FPage = source == data::lisExternalFile ? P::External : P::Html;
      // Read for an external source too: Save leaves the stored text alone in that case, and it is
      // shown again when the user returns to the Html page.
      HtmlCode = items.GetItemContentAsText(id);
      break;
    case data::likSnippet:
      FPage = P::Snippet;
      FSnippetData = items.GetItemContent(id).value_or(QByteArray());
      ++FSnippetVersion;
      break;
    case data::likFolder: FPage = P::Folder; break;
    case data::likImageMap:
      FPage = P::ImageMap;
      FImageMapData = meta ? meta->GetItemMetaStringValue(id, QStringLiteral("imagemap"), QString()) : QString();
      break;
    case data::likBarcode:
      FPage = P::Barcode;
      FBarcodeData = meta ? meta->GetItemMetaStringValue(id, QStringLiteral("barcode"), QString()) : QString();
      // The content is the finished PNG, while the meta text above is the data the barcode editor
      // reopens. Both are needed, as the one isn't derived from the other here.
      FBarcodePicture = items.GetItemContent(id).value_or(QByteArray());
      break;
    default: break;
  }
  Name = items.GetItemCaption(id);
  // Stored bytes are represented by the placeholder rather than a path. If the user doesn't touch
  // it, HasNewIncludedFile stays false and Save writes no content; empty or missing content leaves
  // the string empty.
  const std::optional<QByteArray> content = items.GetItemContent(id);
  FIncludedFile = content && !content->isEmpty() ? IncludedFilePlaceholder() : QString();
}

// Returns the modal result and stores nothing itself; the item is written by Save through
// CloseQuery. Without a view the result is mrCancel.
int TVlxLibraryItemEditor::InsertItem(int aKind, const QString& aParentItem) {
  PrepareInsert(aKind, aParentItem);
  return FView ? FView->ShowModal() : mrCancel;
}

// An item that PrepareEdit refuses gives mrCancel, the same result as a dialog the user cancelled.
int TVlxLibraryItemEditor::EditLibraryItem(const QString& aLibraryItem) {
  if (!PrepareEdit(aLibraryItem)) return mrCancel;
  const int result = FView ? FView->ShowModal() : mrCancel;
  if (result == mrOk) {
    // Listeners are told first, so cached data of the item can be dropped before the open editor
    // is updated below.
    if (auto events = data::FindService<services::IVlxCliServiceEvents>())
      events->OnLibraryItemCacheInvalidationNeeded().Invoke(QStringList{FLibraryItemId});
    editing::TCustomZediVeru* editor = Host.DefaultEditor ? Host.DefaultEditor() : nullptr;
    // Updating the text needs an editing session; with a plain data session the item is saved and
    // the editor is left alone.
    if (editor && dynamic_cast<editing::TVlxEditingSession*>(&FSession))
      if (std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession))
        editing::UpdateLibraryItem(*context, editor, FLibraryItemId);
  }
  return result;
}

// Counterpart of Closed: the host's frame is saved when the dialog appears and reloaded when it
// goes.
void TVlxLibraryItemEditor::Shown() {
  if (Host.SaveCurrentFrame) Host.SaveCurrentFrame();
}

void TVlxLibraryItemEditor::Closed() {
  // LoadItem fills just the field that belongs to the item's kind, so data left here would survive
  // into the next edit. A picture later converted to an image map, for example, would start with
  // the previous item's map.
  FSnippetData.clear();
  ++FSnippetVersion;
  FBarcodeData.clear();
  FImageMapData.clear();
  if (Host.ReloadCurrentFrame) Host.ReloadCurrentFrame();
}

// ---- OK ----

bool TVlxLibraryItemEditor::CloseQuery() {
  // RewriteReferences lets the view process messages while it runs, so a close request can arrive
  // in the middle of a conversion. It is refused until the conversion ends.
  if (FConverting) return false;
  data::TVlxLibraryItems* items = FSession.VlxLibraryItems;
  data::TVlxLibraryItemsCache* cache = FSession.VlxLibraryItemsCache;
  if (!items || !cache) return false;
  TControlsBracket bracket(FSession);
  const QString trimmed = Name.trimmed();
  // When editing, the item's own id is left out of the comparison; otherwise its unchanged name
  // would count as already used.
  const QString unique =
      cache->GenerateUniqueCaption(trimmed, FInsertMode ? QStringList() : QStringList{FLibraryItemId});
  // Checked before the comparison with the unique name, so that a blank name is reported as empty
  // and not silently replaced by a generated one.
  if (trimmed.isEmpty()) {
    Notify(QStringLiteral("Empty name. Please enter a valid library item name."), 1);
    if (FView) FView->FocusName();
    return false;
  }
  // Compares the untrimmed name, so surrounding spaces count as a difference too. The corrected
  // name is put in the field and closing is refused once, which lets the user see it before
  // pressing OK again.
  if (Name != unique) {
    const QString old = Name;
    Name = unique;
    Refresh();
    Notify(rtl::Format(QStringLiteral("Invalid name. The library item name entered was invalid or already used and "
                                      "has been corrected from \"%s\" to \"%s\". Please check the library item name."),
                       {old, unique}),
           0);
    if (FView) FView->FocusName();
    return false;
  }
  // The last check before anything is written: a refusal up to this point leaves the project as it
  // was.
  if (!Validate()) return false;
  Save();
  // Moves the table's cursor to the saved item. This has to follow Save, which gives a new item
  // its id.
  if (FSession.modDataConnection)
    if (dataset::TMemDataTable* table = FSession.modDataConnection->GetTable(QStringLiteral("tbl_libraryitems")))
      if (table->Active())
        table->Locate(QStringLiteral("idlibraryitems"), {dataset::TValue(FLibraryItemId)}, dataset::loCaseInsensitive);
  if (Host.ShowItem) Host.ShowItem(FLibraryItemId);
  return true;
}

// The conditions form one chain, so the first that fails supplies the message and the user sees
// one problem at a time. Most depend on the current page: a missing path matters on External but
// not on Included. Folders and snippets have no condition and pass.
bool TVlxLibraryItemEditor::Validate() {
  QString error;
  const int kind = FLibraryItemKind;
  const bool fileKind = kind == data::likPicture || kind == data::likMovie || kind == data::likDocument;
  // An edited picture still holding the placeholder isn't new and passes; an inserted one with no
  // file, or one whose file was removed, is stopped.
  if (fileKind && FPage == P::Included && HasNewIncludedFile() && !IncludedFileExists())
    error = QString::fromLatin1(NoFileMessage);
  else if ((fileKind || kind == data::likHtmlCode) && FPage == P::External && ExternalPath.isEmpty())
    error = EmptyField("file path to include at generation time");
  else if ((kind == data::likPicture || kind == data::likMovie) && FPage == P::Url && Url.isEmpty())
    error = EmptyField("URL to display at viewing time");
  else if (kind == data::likMovie && !IsValidSize(MovieWidth)) error = InvalidField("item width");
  else if (kind == data::likMovie && !IsValidSize(MovieHeight)) error = InvalidField("item height");
  else if (kind == data::likVariable && VariableValue.isEmpty())
    error = QStringLiteral("A variable's value can't be empty. Please specify a value for the variable.");
  else if (kind == data::likHtmlCode && FPage == P::Html && HtmlCode.isEmpty())
    error = QStringLiteral("The HTML code value can't be empty. Please specify an HTML code.");
  else if (kind == data::likImageMap && HasNewIncludedFile() && !IncludedFileExists())
    error = QString::fromLatin1(NoFileMessage);
  else if (kind == data::likBarcode && FBarcodePicture.isEmpty())
    error = QStringLiteral("Empty barcode. Please create a valid barcode first.");
  if (error.isEmpty()) return true;
  Notify(error, 1);
  return false;
}

// Writes the fields to the project. It relies on Validate having passed and on VlxLibraryItems
// being set, both ensured by CloseQuery.
void TVlxLibraryItemEditor::Save() {
  data::TVlxLibraryItems& items = *FSession.VlxLibraryItems;
  data::TVlxLibraryItemsMeta* meta = FSession.VlxLibraryItemsMeta;
  // A new item is created first because the later calls need its id. An empty parent leaves it
  // where CreateItem put it.
  if (FLibraryItemId.isEmpty()) {
    FLibraryItemId = items.CreateItem();
    if (!FParentId.isEmpty()) items.MoveItem(FLibraryItemId, FParentId, data::vlamAddChild);
  }
  const QString& id = FLibraryItemId;
  // Takes back the caption the project returns, so the field matches what was stored.
  Name = items.SetItemCaption(id, Name);
  items.SetItemKind(id, FLibraryItemKind);
  const bool newFile = HasNewIncludedFile();
  const bool fileExists = IncludedFileExists();
  switch (FLibraryItemKind) {
    // Movies store their size and then continue with the steps shared by pictures and documents.
    case data::likMovie:
      if (meta) {
        meta->SetItemMetaIntValue(id, QStringLiteral("width"), MovieWidth.trimmed().toInt());
        meta->SetItemMetaIntValue(id, QStringLiteral("height"), MovieHeight.trimmed().toInt());
      }
      [[fallthrough]];
    case data::likPicture:
    case data::likDocument:
      // Reached when the file was removed, or none was chosen, and the item now uses a path or
      // URL: content no longer wanted is emptied. Validate has already refused this combination on
      // the Included page.
      if (newFile && !fileExists) items.SetItemContent(id, QByteArray());
      if (FPage == P::Included) {
        items.SetItemSource(id, data::lisIncluded);
        // With the placeholder just the source is written, so the stored bytes and their extension
        // stay.
        if (newFile && fileExists) {
          items.SetItemContentFromFile(id, FIncludedFile);
          items.SetItemExtension(id, FileExtension(FIncludedFile));
        }
      } else if (FPage == P::External) {
        items.SetItemSource(id, data::lisExternalFile);
        items.SetItemUrlFile(id, ExternalPath);
        items.SetItemExtension(id, FileExtension(ExternalPath));
      } else if (FPage == P::Url && FLibraryItemKind != data::likDocument) {
        items.SetItemSource(id, data::lisUrlLink);
        items.SetItemUrlLink(id, Url);
        items.SetItemExtension(id, UrlExtension(Url));
      }
      break;
    case data::likVariable: items.SetItemContentFromText(id, VariableValue); break;
    case data::likHtmlCode:
      // Switching to an external file doesn't erase the HTML text stored before; LoadItem reads it
      // back.
      if (FPage == P::External) {
        items.SetItemSource(id, data::lisExternalFile);
        items.SetItemUrlFile(id, ExternalPath);
        items.SetItemExtension(id, FileExtension(ExternalPath));
      } else {
        items.SetItemSource(id, data::lisIncluded);
        items.SetItemContentFromText(id, HtmlCode);
      }
      break;
    case data::likSnippet:
      items.SetItemSource(id, data::lisIncluded);
      items.SetItemExtension(id, QStringLiteral("zvf"));
      items.SetItemContent(id, FSnippetData);
      break;
    case data::likImageMap:
      if (newFile && !fileExists) items.SetItemContent(id, QByteArray());
      items.SetItemSource(id, data::lisIncluded);
      if (newFile && fileExists) {
        items.SetItemContentFromFile(id, FIncludedFile);
        items.SetItemExtension(id, FileExtension(FIncludedFile));
      }
      // The picture lives in the content and the map's text in the meta data, under the same key
      // LoadItem reads.
      if (meta) meta->SetItemMetaStringValue(id, QStringLiteral("imagemap"), FImageMapData);
      break;
    case data::likBarcode:
      items.SetItemSource(id, data::lisIncluded);
      items.SetItemContent(id, QByteArray());
      if (!FBarcodePicture.isEmpty()) {
        items.SetItemContent(id, FBarcodePicture);
        items.SetItemExtension(id, QStringLiteral("png"));
      }
      // Kept beside the PNG so the barcode can be edited again; the picture alone wouldn't give
      // UpdateBarcode its data.
      if (meta) meta->SetItemMetaStringValue(id, QStringLiteral("barcode"), FBarcodeData);
      break;
    default: break;
  }
}

// ---- previews ----

TVlxLibraryItemPreview TVlxLibraryItemEditor::IncludedPreview() const {
  // Exactly one of caption, icon or picture is set for movies, documents, pictures and image maps.
  // Other kinds that have content get an empty preview.
  TVlxLibraryItemPreview preview;
  if (FIncludedFile.isEmpty()) {
    preview.Caption = QStringLiteral("(No file included)");
    return preview;
  }
  if (FLibraryItemKind == data::likMovie) preview.IconIndex = 33;
  else if (FLibraryItemKind == data::likDocument) preview.IconIndex = 29;
  else if (FLibraryItemKind == data::likPicture || FLibraryItemKind == data::likImageMap)
    preview.Picture = ImageMapPicture();
  return preview;
}

// Returns the bytes behind the current included file, for plain pictures as well as image maps:
// the stored content for the placeholder, otherwise the file on disk. A missing item or unreadable
// file gives an empty array rather than an error.
QByteArray TVlxLibraryItemEditor::ImageMapPicture() const {
  if (FIncludedFile.isEmpty()) return {};
  if (FIncludedFile == IncludedFilePlaceholder()) {
    if (!FSession.VlxLibraryItems || FLibraryItemId.isEmpty()) return {};
    return FSession.VlxLibraryItems->GetItemContent(FLibraryItemId).value_or(QByteArray());
  }
  QFile file(FIncludedFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void TVlxLibraryItemEditor::SetUpSnippetViewer(editing::TCustomZediVeru& aViewer) {
  if (auto* editingPart = dynamic_cast<editing::TVlxEditingSession*>(&FSession))
    if (editingPart->VlxEditorHelper) editingPart->VlxEditorHelper->SetupEditorProperties(&aViewer);
}

// Empty data is valid and shows an empty, formatted viewer with a true result. When the content
// can't be read, the error is logged, not raised, and the viewer is cleared so that no half-loaded
// text remains.
bool TVlxLibraryItemEditor::LoadSnippetPreview(editing::TCustomZediVeru& aViewer) {
  try {
    aViewer.Clear();
    if (!FSnippetData.isEmpty()) {
      auto* editingPart = dynamic_cast<editing::TVlxEditingSession*>(&FSession);
      editing::TVlxEditor* helper = editingPart ? editingPart->VlxEditor : nullptr;
      rtl::TBytesStream in(FSnippetData);
      if (!helper || !helper->SetContent(&aViewer, &in))
        throw rtl::Exception(QStringLiteral("The snippet's content cannot be read."));
    }
    aViewer.Format();
    return true;
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(e, QStringLiteral("TwinLibraryItem.DoLoadSnippetPreview"));
    aViewer.Clear();
    aViewer.Format();
    return false;
  }
}

// ---- file actions ----

QString TVlxLibraryItemEditor::IncludeFileCaption() const {
  return (FIncludedFile.isEmpty() ? QStringLiteral("Include file") : QStringLiteral("Replace file")) +
         QStringLiteral("...");
}

// Never overwrites a name that is already there. The base name loses just its last extension:
// "plan.v2.png" proposes "plan.v2", made unique if that is taken.
void TVlxLibraryItemEditor::ProposeName(const QString& aFile) {
  if (!Name.isEmpty() || !FSession.VlxLibraryItemsCache) return;
  Name = FSession.VlxLibraryItemsCache->GenerateUniqueCaption(QFileInfo(aFile).completeBaseName(), {});
  Refresh();
}

void TVlxLibraryItemEditor::IncludeFile() {
  if (!FView) return;
  const TVlxFileDialogRequest request = FilterRequest(FLibraryItemKind);
  // Asked before the file dialog opens, so a No costs the user no choice of file.
  if (!FIncludedFile.isEmpty() &&
      !Confirm(QStringLiteral("Replace existing included file ? This action can't be undone.")))
    return;
  const QString file = FView->ChooseOpenFile(request);
  if (file.isEmpty()) return;
  // Stored as an absolute path, since the file is read again at OK and a relative one would depend
  // on the working directory at that moment.
  SetIncludedFile(QFileInfo(file).absoluteFilePath());
  ProposeName(file);
}

// On the Included page OK is then refused until another file is chosen; on External or Url, Save
// empties the stored content.
void TVlxLibraryItemEditor::RemoveFile() {
  if (Confirm(QStringLiteral("Remove existing included file ? This action can't be undone.")))
    SetIncludedFile(QString());
}

// Exports from one of two places: a newly chosen file is copied from disk, while content already
// saved is written out of the project.
void TVlxLibraryItemEditor::ExportFile() {
  if (!FView || FIncludedFile.isEmpty()) return;
  const bool fromFile = IncludedFileExists();
  QString extension =
      fromFile ? QFileInfo(FIncludedFile).suffix()
               : (FSession.VlxLibraryItems ? FSession.VlxLibraryItems->GetItemExtension(FLibraryItemId) : QString());
  // The dot is added back by the filter text, so ".png" must become "png" to give "*.png" and not
  // "*..png".
  if (extension.startsWith(u'.')) extension.remove(0, 1);
  TVlxFileDialogRequest request;
  request.DefaultExt = extension;
  request.Filter = rtl::Format(QStringLiteral("%s file  (*.%s)|*.%s"), {extension, extension, extension});
  request.FilterIndex = 1;
  const QString target = FView->ChooseSaveFile(request, Name);
  if (target.isEmpty()) return;
  if (fromFile) {
    // QFile::copy doesn't overwrite, so an existing target is reported here with the system's own
    // "exists" text.
    if (QFileInfo::exists(target)) throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(EEXIST)));
    QFile source(FIncludedFile);
    if (!source.copy(target)) throw rtl::EInOutError(source.errorString());
    return;
  }
  const QByteArray content = FSession.VlxLibraryItems
                                 ? FSession.VlxLibraryItems->GetItemContent(FLibraryItemId).value_or(QByteArray())
                                 : QByteArray();
  QFile out(target);
  // Comparing the written count with the size turns a partial write into an error as well.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
    throw rtl::EInOutError(out.errorString());
}

// Needs no confirmation, unlike IncludeFile: it replaces a path in a field, not included content.
void TVlxLibraryItemEditor::BrowseExternalPath() {
  if (!FView) return;
  const QString file = FView->ChooseOpenFile(FilterRequest(FLibraryItemKind));
  if (file.isEmpty()) return;
  ExternalPath = file;
  // ProposeName refreshes only when it fills the name, so the new path needs its own refresh.
  Refresh();
  ProposeName(file);
}

void TVlxLibraryItemEditor::ShowUrl() {
  // Only web addresses go to the browser; a file or other scheme typed here opens nothing.
  const QUrl url(Url.trimmed());
  // Text without a scheme is stopped too, as is an http address without a host.
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return;
  // A supplied OpenUrl replaces the browser service entirely.
  if (OpenUrl) {
    OpenUrl(Url.trimmed());
    return;
  }
  if (auto utils = data::FindService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(Url.trimmed());
}

// onImageMapView tells which target the files are over: the image map view takes image maps, the
// other one pictures, movies and documents. Just the first file is examined, and it is also the
// one Drop uses.
bool TVlxLibraryItemEditor::AcceptsDrop(const QStringList& aFiles, bool onImageMapView) const {
  if (aFiles.isEmpty()) return false;
  const int kind = FLibraryItemKind;
  if (onImageMapView ? kind != data::likImageMap
                     : !(kind == data::likPicture || kind == data::likMovie || kind == data::likDocument))
    return false;
  const QString suffix = QFileInfo(aFiles.first()).suffix();
  if (suffix.isEmpty()) return false;
  // Matches against the filter's first pair, ignoring case: "photo.PNG" looks for ".PNG" and finds
  // "*.png".
  return FirstFilterText(kind).contains(u'.' + suffix, Qt::CaseInsensitive);
}

void TVlxLibraryItemEditor::Drop(const QStringList& aFiles, bool onImageMapView) {
  if (!AcceptsDrop(aFiles, onImageMapView)) return;
  if (!FIncludedFile.isEmpty() &&
      !Confirm(QStringLiteral("Replace existing included file ? This action can't be undone.")))
    return;
  SetIncludedFile(QFileInfo(aFiles.first()).absoluteFilePath());
  ProposeName(aFiles.first());
}

void TVlxLibraryItemEditor::ConvertToImageMap() {
  if (!Confirm(QStringLiteral("Convert the currently included picture to an image map ? This action could be lengthy "
                              "and it cannot be undone.")))
    return;
  Convert(data::likImageMap);
}

void TVlxLibraryItemEditor::ConvertToPicture() {
  if (!Confirm(QStringLiteral("Convert the currently included image map to a picture ? This action could be lengthy "
                              "and it cannot be undone.")))
    return;
  Convert(data::likPicture);
}

// Unlike other changes, the new kind goes into the project immediately and cancelling the dialog
// doesn't take it back, hence the confirmations in both callers. The references come last, when
// the item already has its new kind. An item not yet saved has no id, so just the dialog's state
// changes.
void TVlxLibraryItemEditor::Convert(int aNewKind) {
  if (!FLibraryItemId.isEmpty() && FSession.VlxLibraryItems)
    FSession.VlxLibraryItems->SetItemKind(FLibraryItemId, aNewKind);
  SetLibraryItemKind(aNewKind);
  FPage = aNewKind == data::likImageMap ? P::ImageMap : P::Included;
  // SetLibraryItemKind has refreshed the view with the old page, so it has to be drawn again.
  Refresh();
  RewriteReferences();
}

// Loads the topics one after another into a temporary editor, inserts the item anew wherever it
// occurs and returns how many topics were stored. With 40 topics of which 3 use the item, the
// result is 3. It returns 0 without doing anything when the item has no parent or the session
// offers no editor.
int TVlxLibraryItemEditor::RewriteReferences() {
  data::TVlxLibraryItems* items = FSession.VlxLibraryItems;
  data::TVlxTopics* topics = FSession.VlxTopics;
  if (FLibraryItemId.isEmpty() || !items || !topics || items->GetItemParent(FLibraryItemId).isEmpty()) return 0;
  if (!dynamic_cast<editing::TVlxEditingSession*>(&FSession)) return 0;
  const std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession);
  editing::TVlxEditor* helper = context ? context->Editing.VlxEditor : nullptr;
  if (!helper) return 0;
  TControlsBracket bracket(FSession);
  editing::TCustomZediVeruEdit* editor = helper->CreateTemporaryEditor();
  // Cleans up on exceptions too. If FConverting stayed true, CloseQuery would refuse to close from
  // then on. Being declared after the bracket, it runs first, while the data controls are still
  // suspended.
  struct TEnd {
    TVlxLibraryItemEditor& Owner;
    editing::TVlxEditor& Helper;
    editing::TCustomZediVeruEdit* Editor;
    ~TEnd() {
      Owner.FConverting = false;
      Owner.Refresh();
      Helper.DestroyTemporaryEditor(Editor);
    }
  } end{*this, *helper, editor};
  const data::TVlxTopicsInfoArray list = topics->GetTopicList(false);
  FProgressMax = int(list.size());
  FProgressPosition = 0;
  FConverting = true;
  Refresh();
  if (FView) FView->ProcessMessages();
  // The item is both searched for and its own replacement: the aim is not another item but a fresh
  // insertion that follows the new kind.
  TVlxFindRequest request;
  request.FindPage = TVlxFindPage::LibraryItem;
  request.FindLibraryItem = FLibraryItemId;
  request.ReplacePage = TVlxReplacePage::LibraryItem;
  request.ReplaceLibraryItem = FLibraryItemId;
  int stored = 0;
  for (const data::TVlxTopicsInfo& topic : list) {
    if (topic.Id.isEmpty() || topic.Kind != 0) continue;
    // The editor is reused, and a topic with an empty body loads nothing, so without this the
    // previous topic's text would be searched and could be stored under the wrong id.
    helper->Clear(editor);
    if (const std::optional<QByteArray> body = topics->GetTopicContent(topic.Id); body && !body->isEmpty()) {
      rtl::TBytesStream in(*body);
      helper->SetContent(editor, &in);
    }
    editor->Format();
    TVlxDocumentSearch search(request);
    bool changed = false;
    search.FindAll(*editor, true, changed, [&](editing::TCustomZediVeruEdit& anEditor, const QString& anId) {
      editing::InsertLibraryItem(*context, &anEditor, anId, false);
    });
    // Topics without the item are never written back, so they stay unmodified.
    if (changed) {
      helper->SetAsTopicContent(editor, topic.Id);
      ++stored;
    }
    ++FProgressPosition;
    Refresh();
    if (FView) FView->ProcessMessages();
  }
  return stored;
}

// A hook result without a value leaves the map as it is; SetImageMapData then refreshes only for a
// text that differs.
void TVlxLibraryItemEditor::UpdateImageMap() {
  if (!Hooks.EditImageMap) return;
  const QByteArray picture = ImageMapPicture();
  if (const std::optional<QString> text = Hooks.EditImageMap(picture, FImageMapData)) SetImageMapData(*text);
}

void TVlxLibraryItemEditor::UpdateSnippet() {
  if (!Hooks.EditSnippet) return;
  if (Hooks.EditSnippet(FSnippetData) == mrOk) {
    ++FSnippetVersion;
    Refresh();
  }
}

// An empty snippet passes Validate, so OK after this stores the item with no content.
void TVlxLibraryItemEditor::ClearSnippet() {
  FSnippetData.clear();
  ++FSnippetVersion;
  Refresh();
}

// Without a returned PNG the old picture stays. Validate needs a non-empty one before a barcode
// can be saved.
void TVlxLibraryItemEditor::UpdateBarcode() {
  if (!Hooks.EditBarcodeAndGeneratePNG) return;
  if (const std::optional<QByteArray> png = Hooks.EditBarcodeAndGeneratePNG(FBarcodeData)) {
    FBarcodePicture = *png;
    Refresh();
  }
}

// Writes the included content of the folder and its subfolders as files, all directly in the
// chosen directory. A folder with one picture and a subfolder with two documents gives three files
// side by side and returns 3.
int TVlxLibraryItemEditor::ExportFolderContent() {
  data::TVlxLibraryItems* items = FSession.VlxLibraryItems;
  if (!FView || !items || FInsertMode || FLibraryItemId.isEmpty()) return 0;
  const QString folder = FView->ChooseFolder(QStringLiteral("Select a folder to import"));
  if (folder.isEmpty()) return 0;
  const data::TVlxLibraryItemsInfoArray all = items->GetItemList({});
  // Parents are looked up once per item here, because visit goes through the whole list again for
  // every folder.
  QHash<QString, QString> parents;
  for (const data::TVlxLibraryItemsInfo& info : all) parents.insert(info.Id, items->GetItemParent(info.Id));
  int count = 0;
  // Stops a folder from being handled twice, so a loop in the parent links can't recurse forever.
  // Ids are upper-cased to match the case-insensitive parent comparison below.
  QSet<QString> visited;
  std::function<void(const QString&)> visit = [&](const QString& aFolder) {
    if (visited.contains(aFolder.toUpper())) return;
    visited.insert(aFolder.toUpper());
    for (const data::TVlxLibraryItemsInfo& info : all) {
      if (parents.value(info.Id).compare(aFolder, Qt::CaseInsensitive) != 0) continue;
      if (info.Kind == data::likFolder) {
        visit(info.Id);
        continue;
      }
      // External files and URL links have no bytes of their own in the project to write.
      if (info.Source != data::lisIncluded) continue;
      const QByteArray content = items->GetItemContent(info.Id).value_or(QByteArray());
      if (content.isEmpty()) continue;
      // The caption and extension come from the project: one name, kept inside the chosen folder.
      const QString name = rtl::SafeFileNameComponent(info.Caption + u'.' + info.Extension);
      const QString path = rtl::ResolvePathInFolder(folder, name);
      QFile out(path);
      // An error ends the whole export; files written before it remain on disk and the closing
      // message isn't shown.
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
        throw rtl::EInOutError(out.errorString());
      ++count;
    }
  };
  visit(FLibraryItemId);
  Notify(rtl::Format(QStringLiteral("Done. %d item(s) were exported to disk."), {count}), 2);
  return count;
}

}  // namespace vlx::app
