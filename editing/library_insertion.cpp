/*
 * Brings library items, files and HTML into an editor and later resolves or refreshes the
 * references left there. A file is routed by its extension: pictures become library items, ZVF,
 * RTF and HTML are read directly, and the rest goes through the Office converters with plain text
 * as the last resort. Replacement and picture import walk the document backwards, tables included,
 * so that items can change during the walk. Entry points that edit check IsEditor first, and the
 * later casts to the edit control rely on it. Warnings and handled errors go to the running
 * generator's log.
 */
#include "editing/library_insertion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "data/connection/service_access.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/running_generator.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "document/formats/converters/officeconverter.h"
#include "document/formats/registry.h"
#include "document/model/zvdata.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/caret_insert_p.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/graphics.h"
#include "services/zediveru.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// Lower case and without dots, the form PlainFileExtension gives, since the lookup compares
// exactly.
const QStringList& PictureExtensions() {
  static const QStringList list{QStringLiteral("bmp"), QStringLiteral("emf"),  QStringLiteral("gif"),
                                QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("wmf")};
  return list;
}

// Logs an exception under the title and raises it again, so wrapping a body changes neither its
// result nor its failures. Without the logging service it is only raised again.
template <class F>
auto Logged(const QString& aTitle, F aBody) -> decltype(aBody()) {
  try {
    return aBody();
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(e, aTitle);
    throw;
  }
}

// For failures the caller handles itself: unlike Logged, it raises nothing again.
void DebugLog(const QString& aTitle, const std::exception& e) {
  if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(e, aTitle);
}

// Null without a project as well as without a running generator, and the log helpers below accept
// that.
data::IVlxRunningGenerator* RunningGenerator(const TVlxEditingContext* aProject) {
  return aProject ? aProject->Project.Session().RunningGenerator() : nullptr;
}

void LogToGenerator(data::IVlxRunningGenerator* aGenerator, const std::exception& e) {
  TVlxItemGenerator(aGenerator).LogException(e);
}

// What a read repaired or left out, as warning lines of the running generator.
void LogReadWarnings(data::IVlxRunningGenerator* aGenerator, const vlx::rtl::TReadWarnings& aWarnings) {
  if (!aGenerator) return;
  for (const QString& line : aWarnings.ToLines()) aGenerator->Log(line, data::TVlxGeneratorLogType::ltWarning);
}

// True only for an edit control that is not read-only. ReadOnly is read after IsEditor() has
// confirmed the type, and && keeps that order.
bool IsEditor(TCustomZediVeru* aControl) {
  return aControl && aControl->IsEditor() && !static_cast<TCustomZediVeruEdit*>(aControl)->ReadOnly;
}

// No value means that the file could not be opened. An empty file gives an empty array, which
// callers treat as content.
std::optional<QByteArray> ReadFile(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// The project's name is a file path, so "/work/book/guide.x" gives "/work/book". A project without
// a name has no folder.
QString ProjectFolder(const data::TVlxProjectScope& aProject) {
  const QString name = aProject.Projects().GetProjectName();
  return name.isEmpty() ? QString() : QFileInfo(name).absolutePath();
}

bool CompressIncludedPics(const data::TVlxProjectScope& aProject) {
  return aProject.ProjectsMeta().GetItemMetaBoolValue(aProject.Projects().GetProjectId(),
                                                      QStringLiteral("CompressIncludedPics"), true);
}

// The picture bytes as stored: optimised when the project asks (the extension follows), else as
// they are. A failed optimisation keeps the bytes and reports to the logs.
QByteArray StoredPicture(const data::TVlxProjectScope& aProject, const QByteArray& aBytes, QString& anExtension) {
  if (!CompressIncludedPics(aProject)) return aBytes;
  auto graphics = data::FindService<services::IVlxCliServiceGraphics>();
  if (!graphics) return aBytes;
  // The service works on a copy. If it throws halfway, aBytes is still whole and can be stored
  // instead.
  QByteArray bytes = aBytes;
  try {
    anExtension = PlainFileExtension(graphics->OptimizePicture(anExtension, &bytes));
    return bytes;
  } catch (const std::exception& e) {
    DebugLog(QStringLiteral("Picture compression exception"), e);
    LogToGenerator(aProject.Session().RunningGenerator(), e);
    return aBytes;
  }
}

// A new picture library item; its id.
QString NewPictureItem(const data::TVlxProjectScope& aProject, const QByteArray& aBytes, const QString& anExtension,
                       const QString* aCaption) {
  data::TVlxLibraryItems& items = aProject.LibraryItems();
  QString ext = PlainFileExtension(anExtension);
  // Optimising may change the format, so ext is stored only after this call and then fits the
  // stored bytes.
  const QByteArray content = StoredPicture(aProject, aBytes, ext);
  const QString id = items.CreateItem();
  // Without an id nothing has been stored, and callers take the empty id as failure.
  if (id.isEmpty()) return id;
  items.SetItemContent(id, content);
  // A null caption leaves the item's caption unset, which differs from passing an empty one.
  if (aCaption) items.SetItemCaption(id, *aCaption);
  items.SetItemExtension(id, ext);
  items.SetItemKind(id, data::likPicture);
  items.SetItemSource(id, data::lisIncluded);
  return id;
}

std::unique_ptr<TZVGraphic> LibraryPicture(const TVlxEditingContext& aContext, TCustomZediVeru& aControl,
                                           const QString& anId) {
  // With a helper, the picture is requested the same way as for a stored document that names it.
  // Without one the caller gets the missing-picture image, owned by the caller either way.
  if (TVlxEditorHelper* helper = aContext.Editing.VlxEditorHelper)
    return helper->DoOnZVFPictureNeeded(aControl, anId, nullptr, -1, -1);
  return TVlxEditorHelper::MissingPicture();
}

// Every document of a walk: the document, then its tables' cells from the last.
void WalkBackward(TCustomZVData& aData, const std::function<bool(TCustomZVData&, int)>& aVisit) {
  // Going from the last item down lets the visitor replace the item at i by any number of others.
  // If item 3 becomes three items, they take places 3 to 5 and the walk goes on with 2, which has
  // not moved. Items put in this way are not visited themselves.
  for (int i = aData.ItemCount() - 1; i >= 0; --i) {
    // A table is not shown to the visitor, only the items in its cells are.
    if (auto* table = dynamic_cast<TZVTableItemInfo*>(aData.GetItem(i))) {
      for (int r = table->RowCount() - 1; r >= 0; --r)
        for (int c = table->ColCount() - 1; c >= 0; --c)
          if (TZVTableCellData* cell = table->Cells(r, c)) WalkBackward(*cell, aVisit);
      continue;
    }
    // Ends the walk of this document only. If it is a cell, the walk goes on with the next cell of
    // the outer table.
    if (!aVisit(aData, i)) return;
  }
}

// The program's Office import converters whose filter names the extension, in their order; the
// first that converts the file gives the RTF inserted at the caret. A converter that does not
// recognise the file's signature is not run. A failure raised stops the walk; it is logged, or
// raised again when aRaise.
bool InsertThroughOfficeConverter(const TVlxEditingContext* aProject, TCustomZediVeruEdit& anEditor,
                                  const QString& aFile, const QString& anExtension, bool aRaise = false) {
  if (anExtension.isEmpty()) return false;
  formats::TZVOfficeConverter& converter = formats::ProgramOfficeConverter();
  // The dot keeps "doc" from matching other words in a filter, but ".doc" is still found in
  // "*.docx". The signature test below decides in such cases.
  const QString dotted = u'.' + anExtension;
  try {
    formats::TZVOfficeCnvList& converters = converter.ImportConverters();
    for (int i = 0; i < converters.Count(); ++i) {
      if (!converters[i].Filter.toLower().contains(dotted)) continue;
      bool recognised = false;
      try {
        // An abort counts as not recognised, and the loop tries the next converter. Other
        // exceptions leave the loop for the handler below.
        recognised = converter.IsValidImporter(aFile, i);
      } catch (const vlx::rtl::EAbort&) {}
      if (!recognised || !converter.ImportRTF(aFile, i)) continue;
      // The converter leaves its RTF in its own stream, which has to be read from the start.
      converter.Stream().SetPosition(0);
      // Comes after the conversion, so a file that no converter can handle leaves the caret and
      // the document as they were.
      PrepareCaretInsertion(aProject, anEditor);
      vlx::rtl::TReadWarnings warnings;
      anEditor.InsertRTF(converter.Stream(), warnings);
      LogReadWarnings(RunningGenerator(aProject), warnings);
      // The converter object is shared by the whole program, so its stream is emptied after use
      // and also when something was raised.
      converter.Stream().SetSize(0);
      // The pictures come out of the RTF, and only a project has a library to take them.
      if (aProject) ImportImagesToLibrary(*aProject, &anEditor);
      return true;
    }
  } catch (const std::exception& e) {
    converter.Stream().SetSize(0);
    if (aRaise) throw;
    DebugLog(QStringLiteral("InsertFile OfficeConverter exception"), e);
    LogToGenerator(RunningGenerator(aProject), e);
  }
  return false;
}

// A library item's file through the converters: an external one as it is, included content from a
// temporary file of the volatile folder, deleted afterwards. False when there is no file to convert;
// aDone tells whether a converter inserted it.
bool InsertLibraryFileThroughOfficeConverter(const TVlxEditingContext& aContext, TCustomZediVeruEdit& anEditor,
                                             const QString& anItemId, int aSource, const QString& anExtension,
                                             const QByteArray& aBytes, bool& aDone) {
  aDone = false;
  // Any source other than included content is taken as a file on disk. The return value is true
  // even if no converter took it, and aDone carries that answer.
  if (aSource != data::lisIncluded) {
    aDone = InsertThroughOfficeConverter(&aContext, anEditor,
                                         aContext.Project.LibraryItems().GetItemUrlFileAbsolute(anItemId), anExtension,
                                         true);
    return true;
  }
  if (aBytes.isEmpty()) return false;
  // The id is appended directly, so the folder has to end with a separator. The name has no
  // extension, which is why the extension is passed on separately.
  const QString file = GetVolatileFolder() + vlx::rtl::CreateNewId();
  // Removes the temporary file on every way out, including a failed write and a raised conversion
  // error. It refers to file, which is declared before it and so outlives it.
  struct TRemoveFile {
    const QString& FFile;
    ~TRemoveFile() { QFile::remove(FFile); }
  } removeFile{file};
  {
    // The inner block closes the file before the converter opens it by name. A short write or a
    // failed flush counts as no file.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(aBytes) != aBytes.size() || !out.flush()) return false;
  }
  // Failures are raised here, so that they reach the log entry of the calling insertion instead of
  // looking like an unknown format.
  aDone = InsertThroughOfficeConverter(&aContext, anEditor, file, anExtension, true);
  return true;
}

// RTF read from a file: its linked pictures load from inside the file's folder only.
bool InsertRTFFileAtCaret(TCustomZediVeruEdit& anEditor, vlx::rtl::TStream& aStream, const QString& aFolder,
                          vlx::rtl::TReadWarnings& aWarnings) {
  // The folder comes from absolutePath(), which normally has no slash at its end: "/docs" is
  // passed as "/docs/".
  return anEditor.InsertRTF(aStream, aWarnings, aFolder + u'/');
}

}  // namespace

// Trims first, then lowers the case and strips the leading dots, so " ..PNG " becomes "png". Inner
// dots stay, and an empty extension stays empty.
QString PlainFileExtension(const QString& anExtension) {
  QString ext = anExtension.trimmed().toLower();
  while (ext.startsWith(u'.')) ext.remove(0, 1);
  return ext;
}

// Picks the item class by the library item's kind and ties it to the library through its tag,
// which the replacement and update steps read later. Pictures, image maps, bar codes and unknown
// kinds give null, and the caller owns what it gets.
std::unique_ptr<TCustomZVItemInfo> CreateLibraryReference(const TVlxEditingContext& aContext, TCustomZVData& aData,
                                                          const QString& anItemId, std::int32_t aTextStyleNo) {
  data::TVlxLibraryItems& items = aContext.Project.LibraryItems();
  std::unique_ptr<TVlxZVItemBase> item;
  switch (items.GetItemKind(anItemId)) {
    case data::likMovie: item = std::make_unique<TVlxZVItemLibMovie>(&aData, QString(), aTextStyleNo); break;
    case data::likDocument: item = std::make_unique<TVlxZVItemLibDocument>(&aData, QString(), aTextStyleNo); break;
    case data::likHtmlCode: item = std::make_unique<TVlxZVItemLibHtmlCode>(&aData, QString(), aTextStyleNo); break;
    case data::likSnippet: item = std::make_unique<TVlxZVItemLibSnippet>(&aData, QString(), aTextStyleNo); break;
    case data::likSystemVariable:
    case data::likVariable:
      // Only a variable gets a text here, its caption. The other classes start with an empty one.
      item = std::make_unique<TVlxZVItemLibVariable>(&aData, items.GetItemCaption(anItemId), aTextStyleNo);
      break;
    default: return nullptr;
  }
  item->Tag = anItemId;
  return item;
}

// Inserts a reference or a picture for the library item, depending on its kind. OnlyReplaceContent
// matters for pictures alone, and does nothing in a control that cannot be edited.
void InsertLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor, const QString& aLibraryItem,
                       bool OnlyReplaceContent) {
  if (!IsEditor(anEditor)) return;
  Logged(QStringLiteral("TVlxEditor.InsertLibraryItem(OBJECT, \"%1\", %2)")
             .arg(aLibraryItem, OnlyReplaceContent ? QStringLiteral("True") : QStringLiteral("False")),
         [&] {
           TCustomZVData& data = anEditor->RVData();
           const int kind = aContext.Project.LibraryItems().GetItemKind(aLibraryItem);
           switch (kind) {
             case data::likPicture: {
               auto* editor = static_cast<TCustomZediVeruEdit*>(anEditor);
               // If the current item is not a picture there is nothing to replace, and the code
               // goes on to insert a new one.
               if (OnlyReplaceContent)
                 if (auto* current = dynamic_cast<TZVGraphicItemInfo*>(editor->GetCurrentItem())) {
                   // The picture keeps its tag (and so its link) and its alignment.
                   current->SetImage(LibraryPicture(aContext, *anEditor, aLibraryItem), &editor->InnermostDocument());
                   // A picture carries its library id in ItemText. UpdateLibraryItem loads the
                   // picture again by it, and ImportImagesToLibrary uses it to see whether the
                   // library already has the picture.
                   current->ItemText = aLibraryItem;
                   // The item was changed directly and not through an editing command, so the
                   // editor has to be told.
                   editor->Changed();
                   break;
                 }
               auto picture = std::make_unique<TZVGraphicItemInfo>(&data, LibraryPicture(aContext, *anEditor, aLibraryItem),
                                                                   TZVVAlign::zvvaBaseline);
               InsertItemAtCaret(*anEditor, aLibraryItem, std::move(picture));
               break;
             }
             case data::likImageMap:
             case data::likBarcode: {
               std::unique_ptr<TZVGraphicItemInfo> picture;
               if (kind == data::likImageMap)
                 picture = std::make_unique<TVlxZVItemImageMap>(&data, LibraryPicture(aContext, *anEditor, aLibraryItem),
                                                                TZVVAlign::zvvaBaseline);
               else
                 picture = std::make_unique<TVlxZVItemBarCode>(&data, LibraryPicture(aContext, *anEditor, aLibraryItem),
                                                               TZVVAlign::zvvaBaseline);
               // Image maps and bar codes carry the id in the tag as well, where UpdateLibraryItem
               // looks for it.
               picture->Tag = aLibraryItem;
               InsertItemAtCaret(*anEditor, aLibraryItem, std::move(picture));
               break;
             }
             default:
               // A kind without a reference class gives null, and nothing is inserted.
               if (auto reference = CreateLibraryReference(aContext, data, aLibraryItem, 0))
                 InsertItemAtCaret(*anEditor, aLibraryItem, std::move(reference));
               break;
           }
         });
}

// Compares exactly, so it expects the form that PlainFileExtension gives.
bool IsHtmlExtension(const QString& anExtension) {
  return anExtension == u"htm" || anExtension == u"html" || anExtension == u"xhtml";
}

// Reads the page into a hidden editor, writes that in the stored form and inserts the result at
// the caret, so a page that fails to read never reaches the target document. The page comes from
// the named file or from the bytes. Exceptions are logged and become false, they do not leave this
// function.
bool InsertHtmlAtCaret(TCustomZediVeru& anEditor, const QString* aFileName, const QByteArray* aBytes,
                       data::IVlxRunningGenerator* aGenerator) {
  if (!(aFileName && QFileInfo(*aFileName).isFile()) && !aBytes) return false;
  try {
    // Relative picture addresses are resolved against the file's folder. Bytes without a file have
    // no base path.
    const QString basePath = aFileName ? QFileInfo(*aFileName).absolutePath() : QString();
    TZVStyle& source = *anEditor.Style();
    // The page is read with a copy of the target's styles. Reading adds styles and the cleanup
    // below deletes some, and neither may touch the target's own. It is declared before the hidden
    // editor that uses it, so it is destroyed after it.
    TZVStyle style;
    style.Units = source.Units;
    style.UnitsPixelsPerInch = source.UnitsPixelsPerInch;
    style.ListStyles().AssignFrom(source.ListStyles());
    style.TextStyles().AssignFrom(source.TextStyles());
    style.ParaStyles().AssignFrom(source.ParaStyles());
    style.DefCodePage = source.DefCodePage;
    TCustomZediVeruEdit hidden(&style);
    hidden.SetOptions(anEditor.Options());
    hidden.RootProperties().ZVFOptions = anEditor.RootProperties().ZVFOptions;
    // The page's pictures travel with it ("data:" ones have no file); the library takes them after.
    hidden.RootProperties().ZVFOptions.Include(TZVFOption::zvfoSavePicturesBody);
    // The hidden editor borrows the target's handlers, so links and pictures are resolved as they
    // would be in the target itself.
    TZVDataRootEvents& from = anEditor.RootEvents();
    TZVDataRootEvents& to = hidden.RootEvents();
    to.OnReadHyperlink = from.OnReadHyperlink;
    to.OnImportPicture = from.OnImportPicture;
    to.OnAssignImageFileName = from.OnAssignImageFileName;
    to.OnZVFPictureNeeded = from.OnZVFPictureNeeded;
    std::unique_ptr<vlx::rtl::TStream> in;
    if (aFileName) in = std::make_unique<vlx::rtl::TFileStream>(*aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    else in = std::make_unique<vlx::rtl::TBytesStream>(*aBytes);
    vlx::rtl::TReadWarnings warnings;
    formats::TZVFormatRegistry::Global().Read(*in, {&style, &hidden.RVData()},
                                              formats::TZVHtmlReadOptions{.BasePath = basePath, .Program = true},
                                              warnings);
    LogReadWarnings(aGenerator, warnings);
    hidden.Format();
    // The copy brought along all of the target's styles. Those the page does not use are dropped
    // before writing, so the stored form stays free of them.
    hidden.RVData().DeleteUnusedStyles(true, true, true);
    vlx::rtl::TBytesStream out;
    if (!WriteStoredForm(hidden.RVData(), out)) return false;
    // The warnings of the read are already logged, and without this they would be logged again
    // with those of the insertion.
    warnings.Clear();
    const bool done = InsertZVFAtCaret(anEditor, out.Bytes(), warnings);
    LogReadWarnings(aGenerator, warnings);
    return done;
  } catch (const std::exception& e) {
    DebugLog(QStringLiteral("Insert HTML exception"), e);
    LogToGenerator(aGenerator, e);
    return false;
  }
}

// Returns whether something was inserted. A null project is allowed, but then relative paths are
// not looked up in a project folder and pictures are refused.
bool InsertFile(const TVlxEditingContext* aProject, TCustomZediVeru* anEditor, const QString& aFile) {
  if (!IsEditor(anEditor)) return false;
  return Logged(QStringLiteral("TVlxEditor.InsertFile(OBJECT, \"%1\")").arg(aFile), [&] {
    QString file = aFile.trimmed();
    if (!QFileInfo(file).isFile()) {
      const QString folder = aProject ? ProjectFolder(aProject->Project) : QString();
      // Second try, relative to the project: "pics/a.png" in a project under "/work/book" becomes
      // "/work/book/pics/a.png". An absolute path comes back unchanged and so fails the test
      // again.
      file = folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(file);
      if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
    }
    const QFileInfo info(file);
    const QString ext = PlainFileExtension(info.suffix());
    // The file is read before the editor is touched, so an unreadable one changes nothing.
    const std::optional<QByteArray> bytes = ReadFile(file);
    if (!bytes) return false;
    if (PictureExtensions().contains(ext)) {
      // A picture is inserted by way of a new library item, which needs a project.
      if (!aProject) return false;
      QString id;
      {
        const QString caption = info.completeBaseName();
        id = NewPictureItem(aProject->Project, *bytes, ext, &caption);
      }
      if (id.isEmpty()) return false;
      // The guard lives until the return and so covers the whole insertion.
      TCustomZediVeruEdit::TUpdateGuard update(*static_cast<TCustomZediVeruEdit*>(anEditor));
      InsertLibraryItem(*aProject, anEditor, id, false);
      return true;
    }
    auto& editor = *static_cast<TCustomZediVeruEdit*>(anEditor);
    if (ext == u"zvf" || ext == u"rtf" || IsHtmlExtension(ext)) {
      PrepareCaretInsertion(aProject, editor);
      vlx::rtl::TBytesStream in(*bytes);
      vlx::rtl::TReadWarnings warnings;
      // HTML is read again by file name instead of from the bytes, because the reader needs the
      // file's folder for its pictures. It logs its own warnings, so the list here stays empty in
      // that case.
      const bool done = ext == u"zvf"   ? InsertZVFAtCaret(*anEditor, *bytes, warnings)
                        : ext == u"rtf" ? InsertRTFFileAtCaret(editor, in, info.absolutePath(), warnings)
                                        : InsertHtmlAtCaret(*anEditor, &file, nullptr, RunningGenerator(aProject));
      LogReadWarnings(RunningGenerator(aProject), warnings);
      if (done && aProject) ImportImagesToLibrary(*aProject, anEditor);
      return done;
    }
    // A text file skips the converters. For other extensions, a file that no converter takes falls
    // through to the text insertion below.
    if (ext != u"txt" && InsertThroughOfficeConverter(aProject, editor, file, ext)) return true;
    PrepareCaretInsertion(aProject, editor);
    // The bytes are decoded as UTF-8 whatever the extension was.
    return InsertTextAtCaret(*anEditor, QString::fromUtf8(*bytes));
  });
}

// Inserts the content behind a library item, not a reference to it. ReplaceOne uses it with a
// scratch editor and without the import, while other callers can have new pictures taken into the
// library at once.
bool InsertFileFromLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor,
                               const QString& aLibraryItem, bool doImportNewImagesToLibrary) {
  if (!IsEditor(anEditor)) return false;
  data::TVlxLibraryItems& items = aContext.Project.LibraryItems();
  data::IVlxRunningGenerator* generator = RunningGenerator(&aContext);
  return Logged(QStringLiteral("TVlxEditor.InsertFileFromLibraryItem(OBJECT, \"%1\")").arg(aLibraryItem), [&] {
    const QString caption = items.GetItemCaption(aLibraryItem);
    const int source = items.GetItemSource(aLibraryItem);
    const QString ext = PlainFileExtension(items.GetItemExtension(aLibraryItem));
    // Stays without a value when the linked file is missing or unreadable, or when the source is
    // neither external nor included. The branches below then insert nothing.
    std::optional<QByteArray> bytes;
    QString path;
    if (source == data::lisExternalFile) {
      path = items.GetItemUrlFileAbsolute(aLibraryItem);
      if (!path.isEmpty() && QFileInfo(path).isFile()) bytes = ReadFile(path);
    } else if (source == data::lisIncluded) {
      bytes = items.GetItemContent(aLibraryItem);
    }
    bool done = false;
    vlx::rtl::TReadWarnings warnings;
    if (ext == u"zvf") {
      done = bytes && InsertZVFAtCaret(*anEditor, *bytes, warnings);
    } else if (ext == u"rtf") {
      // As with HTML, a linked file's pictures load from its folder; included content has none.
      if (!bytes) return false;
      vlx::rtl::TBytesStream in(*bytes);
      auto& edit = *static_cast<TCustomZediVeruEdit*>(anEditor);
      // Without a folder the RTF reader gets no place from which to load linked pictures.
      done = source == data::lisExternalFile
                 ? InsertRTFFileAtCaret(edit, in, QFileInfo(path).absolutePath(), warnings)
                 : edit.InsertRTF(in, warnings);
    } else if (IsHtmlExtension(ext)) {
      // A linked file keeps its folder as the base path of its pictures; included content has none.
      if (!bytes) return false;
      done = source == data::lisExternalFile ? InsertHtmlAtCaret(*anEditor, &path, nullptr, generator)
                                             : InsertHtmlAtCaret(*anEditor, nullptr, &*bytes, generator);
    } else if (ext == u"txt" && source == data::lisIncluded) {
      // Included text is read through the library's own text access. A linked text file takes the
      // last branch and is decoded as UTF-8.
      done = InsertTextAtCaret(*anEditor, items.GetItemContentAsText(aLibraryItem));
    } else {
      if (!bytes) return false;
      if (ext != u"txt" && ext != u"htm" && ext != u"html" && ext != u"xhtml") {
        // A false result means there was nothing to convert, such as empty included content, and
        // ends the insertion. When a file existed but no converter took it, done stays false and
        // the text fallback follows.
        if (!InsertLibraryFileThroughOfficeConverter(aContext, *static_cast<TCustomZediVeruEdit*>(anEditor),
                                                     aLibraryItem, source, ext, *bytes, done))
          return false;
        if (!done && generator)
          TVlxItemGenerator(generator).LogWarning(
              QStringLiteral("The format of the \"%1\" library item is unknown. Importing it as a text file instead.")
                  .arg(caption));
      }
      // Reached for linked text files and for formats no converter took. The latter have been
      // reported just above.
      if (!done) done = InsertTextAtCaret(*anEditor, QString::fromUtf8(*bytes));
    }
    LogReadWarnings(generator, warnings);
    if (done && doImportNewImagesToLibrary) ImportImagesToLibrary(aContext, anEditor);
    return done;
  });
}

namespace {

// One replacement step at (document, index); false when a snippet's content could not go in.
bool ReplaceOne(const TVlxEditingContext& aContext, TCustomZVData& aData, int anIndex, QString& aRememberedTopic) {
  // The wrapper lets the code below work the same with and without a generator, while the topic
  // lookup and its log line are spared when none runs.
  const TVlxItemGenerator gen(RunningGenerator(&aContext));
  if (gen.Runs()) {
    const QString topic = gen.CurrentTopic();
    // Logs a topic once, when it differs from the one logged last, and not again for each of its
    // items.
    if (topic != aRememberedTopic) {
      aRememberedTopic = topic;
      gen.Log(QStringLiteral("Updating topic \"%1\"").arg(aContext.Project.Topics().GetTopicCaption(topic)), 5);
    }
  }
  TCustomZVItemInfo* item = aData.GetItem(anIndex);
  // The walk runs backwards, so the separator is met before the content that precedes it. Setting
  // the topic here makes it current for those items.
  if (auto* end = dynamic_cast<TVlxZVItemInvisibleTopicSeparator*>(item)) {
    if (gen.Runs() && !end->Text().isEmpty()) gen.SetCurrentTopic(end->Text());
    return true;
  }
  if (auto* variable = dynamic_cast<TVlxZVItemLibVariable*>(item)) {
    const QString id = variable->GetTagAsString();
    // A negative style number is not a text style and is replaced by style 0.
    const std::int32_t style = std::max(0, variable->TextStyleNo());
    std::unique_ptr<TCustomZVItemInfo> replacement;
    // The page number and page count are not known yet at this point, so these two variables
    // become fields that are filled in later. The others become plain text with their present
    // value.
    if (id == QStringView(PageNumberVariableId)) {
      replacement = std::make_unique<TVlxZVPageNumberItem>(&aData, QString(), style);
    } else if (id == QStringView(PageCountVariableId)) {
      replacement = std::make_unique<TVlxZVTotalPagesNumberItem>(&aData, QString(), style);
    } else {
      replacement = TextItemClass().Create(&aData);
      replacement->StyleNo = style;
      replacement->ItemText = variable->GetVariableValue();
    }
    // The new item takes over the paragraph settings and the tag, so it stands in the same
    // paragraph with the same link as the variable did.
    replacement->AssignParaProperties(*variable);
    replacement->ParaNo = variable->ParaNo;
    replacement->Tag = variable->Tag;
    // Copied out first, because the item is moved away in the same call that needs its text.
    const QString text = replacement->ItemText;
    aData.DeleteItems(anIndex, 1);
    InsertItemAt(aData, anIndex, text, std::move(replacement));
    return true;
  }
  if (dynamic_cast<TVlxZVItemLibDocument*>(item) || dynamic_cast<TVlxZVItemLibSnippet*>(item)) {
    const QString id = static_cast<TVlxZVItemBase*>(item)->GetTagAsString();
    // The content is first built apart, on the document's own style, so that the reference is
    // deleted only when its content is ready. If reading or writing it fails, the reference stays
    // in place.
    TCustomZediVeruEdit scratch(aData.GetZVStyle());
    if (!InsertFileFromLibraryItem(aContext, &scratch, id, false)) return false;
    vlx::rtl::TBytesStream out;
    if (!WriteStoredForm(scratch.RVData(), out)) return false;
    // Taken before the deletion, because the item must not be used after it.
    const TZVItemOptions options = item->ItemOptions;
    aData.DeleteItems(anIndex, 1);
    const int before = aData.ItemCount();
    if (!InsertZVFAt(aData, anIndex, out.Bytes())) return false;
    // The first inserted item takes over whether the reference continued its paragraph. If "See "
    // is followed by a reference in the same line, the content goes on in that line. The test
    // skips this when nothing was added or no item stands at the index.
    if (aData.ItemCount() > before && anIndex < aData.ItemCount())
      aData.GetItem(anIndex)->SetSameAsPrev(options.Contains(TZVItemOption::zvioSameAsPrev));
    return true;
  }
  return true;
}

}  // namespace

// Replaces the variables, documents and snippets in the whole document by their content. The
// result is false if one replacement or the final picture import failed, but the other items are
// still handled.
bool ReplaceLibraryItems(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor) {
  // True, because a control that cannot be edited has nothing to replace and that is no failure.
  if (!IsEditor(anEditor)) return true;
  // Stands outside the try below, so a failure to format is logged and raised, not turned into
  // false.
  Logged(QStringLiteral("TVlxEditor.ReplaceLibraryItems"), [&] { anEditor->Format(); });
  bool result = true;
  try {
    QString remembered;
    WalkBackward(anEditor->RVData(), [&](TCustomZVData& aData, int anIndex) {
      // The inner try keeps one failing item from ending the walk.
      try {
        if (!ReplaceOne(aContext, aData, anIndex, remembered)) result = false;
      } catch (const std::exception&) {
        result = false;
      }
      return true;
    });
    // The single import for all inserted contents, since ReplaceOne inserts them without one.
    ImportImagesToLibrary(aContext, anEditor);
  } catch (const std::exception&) {
    result = false;
  }
  return result;
}

// Refreshes the items whose tag is the given id after the library item has changed. Pictures are
// loaded anew and variables get their new caption, while other items with the tag stay as they
// are.
void UpdateLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor, const QString& anItemId) {
  if (!IsEditor(anEditor)) return;
  Logged(QStringLiteral("TVlxEditor.UpdateLibraryItem(OBJECT, \"%1\")").arg(anItemId), [&] {
    WalkBackward(anEditor->RVData(), [&](TCustomZVData& aData, int anIndex) {
      TCustomZVItemInfo* item = aData.GetItem(anIndex);
      if (item->Tag != anItemId) return true;
      if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(item)) {
        picture->SetImage(LibraryPicture(aContext, *anEditor, item->ItemText), &aData);
      } else if (auto* variable = dynamic_cast<TVlxZVItemLibVariable*>(item)) {
        // If the cache does not know the item, the variable keeps its old text.
        if (const data::TVlxLibraryItemsCacheInfo* info = aContext.Project.LibraryItemsCache().GetItemFromCache(anItemId))
          variable->SetText(info->Caption);
      }
      return true;
    });
    // Pictures and texts may have changed their size, so the layout is computed again once, after
    // the walk.
    anEditor->Format();
  });
}

// Makes library items of the pictures that are not in the library yet, from their linked file if
// there is one, else from their own bytes.
void ImportImagesToLibrary(const TVlxEditingContext& aContext, TCustomZVData& aData, bool aCanChange) {
  const data::TVlxProjectScope& project = aContext.Project;
  WalkBackward(aData, [&](TCustomZVData& aDoc, int anIndex) {
    auto* picture = dynamic_cast<TZVGraphicItemInfo*>(aDoc.GetItem(anIndex));
    // These two are library items already, although they derive from the picture item.
    if (!picture || dynamic_cast<TVlxZVItemImageMap*>(picture) || dynamic_cast<TVlxZVItemBarCode*>(picture))
      return true;
    QString file = picture->ImageFileName;
    // The name may come from a link: "my%20pic.png" is tried as "my pic.png", but only when no
    // file has the name as written.
    if (!file.isEmpty() && !QFileInfo(file).isFile()) file = QUrl::fromPercentEncoding(file.toUtf8());
    QString id;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
      if (const std::optional<QByteArray> bytes = ReadFile(file)) {
        const QString caption = QFileInfo(file).completeBaseName();
        id = NewPictureItem(project, *bytes, QFileInfo(file).suffix(), &caption);
      }
      // From here on the picture belongs to the library, and a later import does not read the file
      // again.
      picture->ImageFileName.clear();
    } else if (project.LibraryItems().GetItemCaption(picture->ItemText).isEmpty()) {
      TZVGraphic* graphic = picture->GraphicHolder().Graphic();
      if (graphic && !graphic->Empty()) {
        // The bytes have no file name to take the extension from, so the graphics service
        // recognises it. Without the service it stays empty.
        QString ext;
        if (auto graphics = data::FindService<services::IVlxCliServiceGraphics>()) {
          services::TVlxGraphicClass kind;
          graphics->FindGraphicClass(graphic->Data().constData(), graphic->Data().size(), kind, ext);
        }
        id = NewPictureItem(project, graphic->Data(), ext, nullptr);
      }
    }
    // Points the picture to its new library item. When aCanChange is false the library still
    // receives the picture, but the document keeps its old reference.
    if (!id.isEmpty() && aCanChange) picture->ItemText = id;
    return true;
  });
}

void ImportImagesToLibrary(const TVlxEditingContext& aContext, TCustomZediVeru* aViewer) {
  if (!aViewer) return;
  aViewer->Format();
  // A viewer or read-only editor is passed with aCanChange false.
  ImportImagesToLibrary(aContext, aViewer->RVData(), IsEditor(aViewer));
}

// Lowers the names of all checkpoints, those in table cells included, and works on viewers as well
// as editors. Names that differ only in case, such as "Intro" and "INTRO", become equal, and links
// to them are not changed here.
void ReplaceAnchorsToLowercase(TCustomZediVeru* aViewer) {
  if (!aViewer) return;
  // Held in a std::function so that the lambda can call itself for the cells, which may hold
  // tables of their own.
  std::function<void(TCustomZVData&)> lower = [&](TCustomZVData& aData) {
    for (int i = 0; i < aData.ItemCount(); ++i) {
      TCustomZVItemInfo* item = aData.GetItem(i);
      if (item->Checkpoint) item->Checkpoint->Name = item->Checkpoint->Name.toLower();
      if (auto* table = dynamic_cast<TZVTableItemInfo*>(item))
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TZVTableCellData* cell = table->Cells(r, c)) lower(*cell);
    }
  };
  lower(aViewer->RVData());
}

}  // namespace vlx::editing
