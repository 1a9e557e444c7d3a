/*
 * Turns a .hlp file into project topics: an external tool unpacks it into the work folder, the
 * .hpj file found there gives title, index separators, RTF names and context numbers, and each RTF
 * is then loaded into a temporary editor. In that editor pictures are put in first, then pages
 * become topics, then links are converted, and last the page contents are stored; each step relies
 * on item numbers or topic ids left by the ones before. The topic list, the picture map and the
 * warnings are shared by the RTF files of one import, while the set of current infos is emptied
 * for each file.
 */
#include "import/importers/importer_winhelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "document/formats/registry.h"
#include "document/formats/text/textitemwriters.h"
#include "document/model/zvitems.h"
#include "document/model/zvnote.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editing_session.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "import/common/work_folder.h"
#include "import/importers/importer_file.h"
#include "import/importers/importer_help.h"
#include "import/importers/importer_topics_p.h"
#include "platform/process/process.h"
#include "platform/rtl/format.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/debug_logging_service.h"
#include "services/graphics.h"
#include "services/options/settings.h"
#include "services/user_notification.h"
#include "shared/utils/vlx_text.h"

namespace vlx::import {

using model::TCustomZVData;

namespace {

// The decompiler may take long on a large file, but not for ever.
constexpr int kDecompilerTimeLimitMs = 10 * 60 * 1000;

bool IsNote(const TCustomZVData& aData, int anItemNo) { return aData.GetItem(anItemNo)->StyleNo == model::zvsFootnote; }

// A topic file read as RTF with hidden text and footnotes kept, its folder the base of links and
// pictures; false when it cannot be opened or read. What the read repaired or left out goes to
// aWarnings.
bool ReadWinhelpRtf(TCustomZVData& aData, const QString& aPath, const formats::TZVRtfReaderSettings& aSettings,
                    rtl::TReadWarnings& aWarnings) {
  std::unique_ptr<rtl::TFileStream> file;
  try {
    file = std::make_unique<rtl::TFileStream>(aPath, rtl::TFileStream::TMode::fmOpenRead);
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion goes on to the caller before the wider handler below can turn it into a
    // plain false.
    throw;
  } catch (const rtl::Exception&) {
    return false;
  }
  // Only the document model's own exception means an unreadable file here; anything else the
  // reader raises passes through to DoParseRTFFile, which reports it.
  try {
    formats::TZVFormatRegistry::Global().Read(
        *file, {aData.GetZVStyle(), &aData},
        formats::TZVRtfReadOptions{
            .Settings = aSettings, .WinHelp = true, .BasePath = QFileInfo(aPath).absolutePath() + u'/'},
        aWarnings);
  } catch (const model::EZediVeruError&) {
    return false;
  }
  return true;
}

// A text item in a style whose text options are exactly "hidden".
bool IsHiddenTarget(editing::TCustomZediVeruEdit& anEditor, int anItemNo) {
  TCustomZVData& data = anEditor.RVData();
  const model::TCustomZVItemInfo* item = data.GetItem(anItemNo);
  if (!item->IsTextItem() || !anEditor.Style()) return false;
  const model::TZVTextOptions options = anEditor.Style()->TextStyles()[item->StyleNo].Options();
  // Equality and not Contains: text that is hidden and has a further option is no link target,
  // though IsHiddenText still counts it as hidden.
  return options == model::TZVTextOptions{model::TZVTextOption::zvteoHidden};
}

// Wider than IsHiddenTarget: the hidden option may stand beside others. ConvertLinks uses it to
// pass over hidden text, so that a link target is not made a link itself.
bool IsHiddenText(editing::TCustomZediVeruEdit& anEditor, int anItemNo) {
  const model::TCustomZVItemInfo* item = anEditor.RVData().GetItem(anItemNo);
  return item->IsTextItem() && anEditor.Style() &&
         anEditor.Style()->TextStyles()[item->StyleNo].Options().Contains(model::TZVTextOption::zvteoHidden);
}

// The link variant of a text style.
std::int32_t JumpVariant(editing::TCustomZediVeruEdit& anEditor, std::int32_t aStyleNo) {
  // A copy of the style with the jump flag set is looked up with the full set of properties, so
  // link text keeps the look it had before.
  model::TZVStyle& style = *anEditor.Style();
  model::TFontInfo link(nullptr);
  link.Assign(style.TextStyles()[aStyleNo]);
  link.SetJump(true);
  return style.TextStyles().FindSuchStyleEx(aStyleNo, link, model::TZVFontInfoProperties::Full());
}

// The picture at anItemNo replaced by a hot picture linking to aLink: the same picture, size,
// alignment, paragraph and anchor, deleted and inserted at its place as the editor inserts items.
void MakeHotPicture(TCustomZVData& aData, int anItemNo, const QString& aLink) {
  // An item that is no graphic item is left as it is, without a link.
  const auto* picture = dynamic_cast<const model::TZVGraphicItemInfo*>(aData.GetItem(anItemNo));
  if (!picture) return;
  auto hot = std::make_unique<model::TZVHotGraphicItemInfo>(&aData);
  hot->Assign(*picture);
  hot->Tag = aLink;
  QString text = picture->ItemText;
  // The anchor's fields (the checkpoint goes with the deleted item).
  std::optional<model::TZVCPInfo> anchor;
  if (const model::TZVCPInfo* cp = picture->Checkpoint) {
    anchor.emplace();
    anchor->Assign(*cp, false);
  }
  // The old picture and its checkpoint are gone after this call, so everything still needed from
  // them (format, text, anchor fields) has been copied above.
  aData.DeleteItems(anItemNo, 1);
  model::TCustomZVItemInfo* raw = hot.release();
  bool fullReformat = false;
  int newListNo = -1;
  int at = anItemNo;
  // The document owns the new item once the insertion succeeds; when it is refused, the released
  // pointer is still ours and has to be deleted here.
  if (!aData.InsertFirstZVFItem(at, text, raw, false, fullReformat, newListNo)) {
    delete raw;
    return;
  }
  if (anchor) {
    aData.SetCheckpointInfo(at, anchor->Tag, anchor->Name, anchor->RaiseEvent);
    // SetCheckpointInfo is given no persistence flag, so that one is set on the new checkpoint
    // afterwards.
    if (model::TZVCPInfo* restored = aData.GetItemCheckpoint(at)) restored->Persistent = anchor->Persistent;
  }
}

}  // namespace

// Each of these services may be absent and is tested before use: without them the tool path gets
// no folder in front, bitmaps are stored unchanged and nothing is logged.
TVlxImporterWinhelp::TVlxImporterWinhelp(const TVlxImportContext& aContext, const QString& aFileName)
    : TVlxImporterBase(aContext, aFileName),
      FOptionsSettings(data::FindService<services::IVlxCliOptionsSettings>()),
      FSvcDebugLogging(data::FindService<services::IVlxCliServiceDebugLogging>()),
      FSvcGraphics(data::FindService<services::IVlxCliServiceGraphics>()) {}

TVlxImporterWinhelp::~TVlxImporterWinhelp() = default;

bool TVlxImporterWinhelp::DoImport() {
  if (!QFileInfo(FileName()).isFile()) {
    ReportError(QString::fromUtf8(ImportInputMissingMessage));
    return false;
  }
  QString output;
  if (!DoDecompileHlp(output)) {
    ReportError(QString::fromUtf8(WinhelpDecompileFailedMessage) + QStringLiteral("\r\n") + output);
    return false;
  }
  // The comma holds unless the project file names separators of its own. These resets must come
  // before the parsing, which fills the same members.
  FIndexSeparators = QStringLiteral(",");
  FTopicList.Clear();
  FRtfFiles.clear();
  FPictureItems.clear();
  // Must run before the RTF files: it supplies their names, and its context numbers have to be in
  // the topic list before the pages look for them.
  DoParseHPJFile();
  DoParseRTFFiles();
  ReportWarnings();
  return true;
}

// On false, aOutput tells why, either that the tool is missing or what it printed, and DoImport
// puts it below its own message.
bool TVlxImporterWinhelp::DoDecompileHlp(QString& aOutput) {
  try {
    DoProgress(QStringLiteral("Decompiling HLP file..."), -1, -1);
    const QString tool =
        (FOptionsSettings ? FOptionsSettings->GetVendorsSystemPath() : QString()) + QStringLiteral("helpdeco/helpdeco");
    if (!QFileInfo(tool).isFile()) {
      aOutput = rtl::Format(QString::fromUtf8(WinhelpNoDecompilerMessage), {tool});
      return false;
    }
    // Later steps append file names straight to FFolder, so the path must end with a separator. It
    // is also where the tool runs and where its results are looked for.
    FFolder = WorkFolder();
    process::TProcessRequest request;
    request.Program = tool;
    // Absolute, because the tool runs in the work folder, where a relative path would point
    // somewhere else.
    request.Arguments = {QFileInfo(FileName()).absoluteFilePath()};
    request.WorkingFolder = FFolder;
    request.TimeLimitMs = kDecompilerTimeLimitMs;
    const process::TProcessResult run = process::RunProcess(request);
    aOutput = QString::fromLocal8Bit(run.Output);
    // The error text goes on a line of its own below the tool's output, or stands alone when the
    // tool printed nothing.
    if (!run.Succeeded && !run.ErrorText.isEmpty())
      aOutput += (aOutput.isEmpty() ? QString() : QStringLiteral("\r\n")) + run.ErrorText;
    return run.Succeeded;
  } catch (...) {
    // Logged with the file name and then raised again unchanged; the other methods with such a
    // handler do the same, so one failure can be logged at several levels.
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(QStringLiteral("TVlxImporterWinhelp.DoDecompileHlp(\"%s\")"), {FileName()});
    throw;
  }
}

QString TVlxImporterWinhelp::DefaultRtfPath() const {
  // Only the last extension is dropped: "guide.v2.hlp" gives "guide.v2.rtf".
  return FFolder + QFileInfo(FileName()).completeBaseName() + QStringLiteral(".rtf");
}

void TVlxImporterWinhelp::DoParseHPJFile() {
  data::TVlxProjects& projects = Context().Project.Projects();
  try {
    QString path = FFolder + QFileInfo(FileName()).completeBaseName() + QStringLiteral(".hpj");
    if (!QFileInfo(path).isFile()) {
      const QStringList found = QDir(FFolder).entryList({QStringLiteral("*.hpj")}, QDir::Files, QDir::Name);
      // With no .hpj file at all the defaults stay, and DoParseRTFFiles then has just the RTF
      // named after the help file to read.
      if (found.isEmpty()) return;
      path = FFolder + found.first();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const THpjProject project = ParseHpjBytes(file.readAll());
    if (project.HasTitle) projects.SetProjectTitle(project.Title);
    if (project.HasCopyright) projects.SetProjectCopyright(project.Copyright);
    if (project.HasIndexSeparators) FIndexSeparators = project.IndexSeparators;
    for (const QString& name : project.Files) {
      // A name of the project file must stay inside the work folder.
      QString reason;
      const std::optional<QString> confined = ConfinedPath(FFolder, name, &reason);
      if (!confined) {
        // A refused name costs only itself: the reason joins the warnings and the remaining names
        // are still read.
        FWarnings << reason;
        continue;
      }
      const QString resolved = *confined;
      // Compared without letter case, so "Main.rtf" and "MAIN.RTF" are parsed once; a second pass
      // would create all the topics of the file again.
      if (!FRtfFiles.contains(resolved, Qt::CaseInsensitive)) FRtfFiles << resolved;
    }
    // These entries have a number but no topic id yet, and that is how CreateTopicFromFootnotes
    // knows that a page may still take them.
    for (const auto& [context, number] : project.Map) FTopicList.SetTopic_Help_TopicContextNb(context, number);
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxImporterWinhelp.DoParseHPJFile"));
    throw;
  }
}

void TVlxImporterWinhelp::DoParseRTFFiles() {
  try {
    const QString defaultPath = DefaultRtfPath();
    // Remembers whether the list already held the RTF named after the help file. If not, that file
    // is read last, so it is neither missed nor read twice.
    bool defaultRead = false;
    for (const QString& path : FRtfFiles) {
      if (!QFileInfo(path).isFile()) {
        // A listed file that was not unpacked is only a warning, unlike one that exists but cannot
        // be read, which ends the import.
        FWarnings << QFileInfo(path).fileName() + QStringLiteral(": the file does not exist");
        continue;
      }
      if (path.compare(defaultPath, Qt::CaseInsensitive) == 0) defaultRead = true;
      DoParseRTFFile(path);
    }
    if (!defaultRead && QFileInfo(defaultPath).isFile()) DoParseRTFFile(defaultPath);
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxImporterWinhelp.DoParseRTFFiles"));
    throw;
  }
}

void TVlxImporterWinhelp::DoParseRTFFile(const QString& aPath) {
  if (!QFileInfo(aPath).isFile()) return;
  try {
    TTemporaryEditor editor(Context());
    editing::TCustomZediVeruEdit& control = *editor.Control;
    control.Clear();
    try {
      rtl::TReadWarnings warnings;
      // The editor's reading settings, with hidden text and footnotes kept.
      const bool read = ReadWinhelpRtf(control.RVData(), aPath, control.RTFReaderSettings(), warnings);
      // Taken over before the result is tested, so the messages of a failed read are kept too.
      for (const QString& line : warnings.ToLines()) FWarnings << QFileInfo(aPath).fileName() + QStringLiteral(": ") + line;
      // Raised inside the inner try, so a refusal reaches the user through the same handler as an
      // exception from the reader.
      if (!read) throw rtl::EInOutError(QStringLiteral("The RTF reader refused the file"));
      control.Format();
    } catch (const std::exception& e) {
      ReportError(rtl::Format(QStringLiteral("%s: \"%s\""),
                              {QString::fromUtf8(WinhelpRtfUnreadableMessage), rtl::ExceptionMessage(e)}));
      throw;
    }
    // StoreTopicContents uses this set to tell the pages of this document from those of earlier
    // files, whose item numbers mean nothing here.
    FCurrentFileInfos.clear();
    // Has to come before FindTopics: putting pictures in place of text can change the item
    // numbers, and FindTopics records the number of each title.
    ImportPictures(control);
    FindTopics(control);
    // Needs the topic ids made by FindTopics, since a target without one gives no link. A picture
    // is swapped for a hot picture at the same index, so the recorded numbers still fit.
    ConvertLinks(control);
    StoreTopicContents(control);
  } catch (...) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(QStringLiteral("TVlxImporterWinhelp.DoParseRTFFile(\"%s\")"), {aPath});
    throw;
  }
}

void TVlxImporterWinhelp::ImportPictures(editing::TCustomZediVeruEdit& anEditor) {
  const QStringList files =
      QDir(FFolder).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.wmf")}, QDir::Files, QDir::Name);
  for (int i = 0; i < files.size(); ++i) {
    const QString& name = files[i];
    DoProgress(rtl::Format(QStringLiteral("Importing picture \"%s\""), {name}), i, int(files.size()) - 1);
    // Keyed by the lower-case file name and kept from one RTF file to the next, so a picture
    // becomes one library item however many files use it.
    QString item = FPictureItems.value(name.toLower());
    if (item.isEmpty()) {
      QFile file(FFolder + name);
      // A picture that cannot be opened is passed over, and its references stay in the text as
      // they are.
      if (!file.open(QIODevice::ReadOnly)) continue;
      QByteArray bytes = file.readAll();
      QString extension = QFileInfo(name).suffix().toLower();
      // The bytes are handed over by address and the returned extension is the one stored, so both
      // are used only after this call. A .wmf file is stored as read.
      if (extension == u"bmp" && FSvcGraphics) extension = FSvcGraphics->OptimizePicture(QStringLiteral("png"), &bytes);
      data::TVlxLibraryItems& library = Context().Project.LibraryItems();
      item = library.CreateItem();
      library.SetItemKind(item, 1);
      library.SetItemSource(item, 1);
      library.SetItemCaption(item, RemoveXmlForbiddenControls(QFileInfo(name).completeBaseName()));
      library.SetItemExtension(item, u'.' + extension);
      library.SetItemContent(item, bytes);
      FPictureItems.insert(name.toLower(), item);
    }
    // Every reference of the four forms is replaced by the picture.
    const QStringList forms = {QStringLiteral("{bmc %1}"), QStringLiteral("{bml %1}"), QStringLiteral("{bmr %1}"),
                               QStringLiteral("{bmct %1}")};
    anEditor.SetCaret(0, 0);
    // One reference is replaced per round, searching from the start each time, until a round finds
    // none of the four forms. For "a.bmp" the first form is "{bmc a.bmp}". This ends only because
    // each replaced reference is gone from the text.
    for (;;) {
      bool found = false;
      for (const QString& form : forms) {
        anEditor.SetCaret(0, 0);
        if (anEditor.SearchText(form.arg(name), {editing::TZVSearchOption::zvseoDown})) {
          editing::InsertLibraryItem(Context().EditingContext(), &anEditor, item, false);
          found = true;
          break;
        }
      }
      if (!found) break;
    }
  }
}

void TVlxImporterWinhelp::FindTopics(editing::TCustomZediVeruEdit& anEditor) {
  TCustomZVData& data = anEditor.RVData();
  // s is the first item of the current page and b the latest page break seen since. With notes at
  // 0 and 1, a break before 5, notes at 5 and 6 and a last item 9, item 6 closes page 0 and moves
  // s to 5, and item 9 closes page 5.
  int s = -1, b = -1;
  const int count = data.ItemCount();
  for (int i = 0; i < count; ++i) {
    if (IsNote(data, i)) {
      if (s < 0 && b < 0) s = i;
      // A break ends a page only once a note follows it; a break with no note after it stays
      // inside the page.
      if (s >= 0 && b > 0) {
        CreateTopicFromFootnotes(anEditor, s);
        s = b;
        b = -1;
      }
    }
    if (i == count - 1) {
      // No later note can close the last page, so the last item does. When the document has no
      // notes, s is still -1 and the call returns at once.
      CreateTopicFromFootnotes(anEditor, s);
      b = i;
    } else if (data.GetItem(i)->PageBreakBefore()) {
      b = i;
    }
  }
}

void TVlxImporterWinhelp::CreateTopicFromFootnotes(editing::TCustomZediVeruEdit& anEditor, int aStart) {
  TCustomZVData& data = anEditor.RVData();
  if (aStart < 0 || aStart >= data.ItemCount()) return;
  // The title is the first item that is neither a note nor blank. If there is none, title equals
  // the item count, and StoreTopicContents skips the page.
  int title = aStart;
  while (title < data.ItemCount() && (IsNote(data, title) || data.GetItemTextW(title).trimmed().isEmpty())) ++title;
  QString context, caption, keywords;
  for (int i = aStart; i < title && i < data.ItemCount(); ++i) {
    if (!IsNote(data, i)) continue;
    auto* note = dynamic_cast<model::TCustomZVNoteItemInfo*>(data.GetItem(i));
    if (!note) continue;
    QString text = formats::GetDocumentText(note->Document(), false);
    while (!text.isEmpty() && text[0].isSpace()) text.remove(0, 1);
    // A note reads as a mark, one more character and the value: "# intro" gives the mark "#" and
    // the value "intro". Two characters or fewer leave no value. When a mark occurs twice on a
    // page, the later value wins.
    if (text.size() <= 2) continue;
    const QString value = text.mid(2).trimmed();
    const QChar mark = text[0];
    if (mark == u'#') context = value;
    else if (mark == u'$') caption = value;
    else if (mark.toUpper() == u'K') keywords = value;
  }
  // A page without a context string still needs a help id, so it gets a fresh one.
  if (context.isEmpty()) context = rtl::CreateNewId();
  DoProgress(rtl::Format(QStringLiteral("Creating topic \"%s\"..."), {caption}), aStart, data.ItemCount() - 1);
  // One info per page: a context string met again gets an info of its own (links go to the first),
  // so no page loses its topic. An info the map made is taken by the first page naming it.
  int index = FTopicList.GetTopicIndex(context);
  if (index < 0 || !FTopicList.Items(index).VLX_TopicId.isEmpty()) {
    // A repeated context keeps the number of the first: if "intro" is mapped to 10, a second page
    // named "intro" gets an entry of its own, also with 10. An unknown context gets -1.
    const int contextNumber = index < 0 ? -1 : FTopicList.Items(index).Help_TopicContextNb;
    index = FTopicList.Append(context);
    FTopicList.Items(index).Help_TopicContextNb = contextNumber;
  }
  TVlxImporterWinhelpTopicInfo& info = FTopicList.Items(index);
  if (!caption.isEmpty()) info.Help_TopicName = caption;
  if (!keywords.isEmpty()) FTopicList.AddKeywords(index, keywords);
  // Valid only in the document now in the editor.
  info.ZVF_Title_StartItemNo = title;
  data::TVlxTopics& topics = Context().Project.Topics();
  info.VLX_TopicId = topics.CreateTopic();
  topics.SetTopicCaption(info.VLX_TopicId, RemoveXmlForbiddenControls(caption));
  topics.SetTopicHelpId(info.VLX_TopicId, context);
  topics.SetTopicHelpContext(info.VLX_TopicId, info.Help_TopicContextNb);
  FCurrentFileInfos.insert(index);
  // Comes last, as it needs both the keywords and the topic id set above.
  AssignKeywords(info);
}

void TVlxImporterWinhelp::AssignKeywords(const TVlxImporterWinhelpTopicInfo& anInfo) {
  data::TVlxKeywords& keywords = Context().Project.Keywords();
  data::TVlxTopicsKeywords& topicsKeywords = Context().Project.TopicsKeywords();
  for (const QString& text : anInfo.Help_TopicKeywords) {
    // Starts with one empty part so that back() is valid from the first character on. With "," as
    // separator, "Printing,Setup" becomes two levels, Setup below Printing.
    QStringList parts{QString()};
    for (QChar c : text) {
      if (FIndexSeparators.contains(c)) parts << QString();
      else parts.back() += c;
    }
    // A separator at the end adds no level: "Printing," is the same as "Printing".
    if (parts.size() > 1 && parts.back().trimmed().isEmpty()) parts.removeLast();
    QString current = keywords.GetProjectKeyword();
    for (int i = 0; i < parts.size(); ++i) {
      const QString part = RemoveXmlForbiddenControls(parts[i]).trimmed();
      // Looked up with its parent, so an existing keyword is used again and a level is created
      // only when the lookup finds nothing.
      QString keyword = keywords.GetKeywordByCaption(part, current);
      if (keyword.isEmpty()) {
        keyword = keywords.CreateKeyword();
        keywords.MoveKeyword(keyword, current, data::vkamAddChild);
        keywords.SetKeywordCaption(keyword, part);
      }
      // Only the deepest level gets the topic; each level above it just becomes the parent for the
      // next lookup.
      if (i == parts.size() - 1) topicsKeywords.AssociateTopicWithKeyword(anInfo.VLX_TopicId, keyword);
      else current = keyword;
    }
  }
}

QString TVlxImporterWinhelp::DoGetLinkTitle(editing::TCustomZediVeruEdit& anEditor, int anItemNo) {
  try {
    TCustomZVData& data = anEditor.RVData();
    // A link is an item directly followed by hidden text that names its target. The last item has
    // no follower and so is no link.
    if (anItemNo + 1 >= data.ItemCount() || !IsHiddenTarget(anEditor, anItemNo + 1)) return {};
    const int index = FTopicList.GetTopicIndex(WinhelpValidLink(data.GetItemTextW(anItemNo + 1)));
    // A context known from the map alone has no topic, so the item stays plain instead of linking
    // to nothing.
    if (index < 0 || FTopicList.Items(index).VLX_TopicId.isEmpty()) return {};
    return QStringLiteral("topiclink,") + FTopicList.Items(index).VLX_TopicId;
  } catch (...) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(QStringLiteral("TVlxImporterWinhelp.DoGetLinkTitle(SENDER, DATA, %d)"),
                                     {anItemNo});
    throw;
  }
}

void TVlxImporterWinhelp::ConvertLinks(editing::TCustomZediVeruEdit& anEditor) {
  TCustomZVData& data = anEditor.RVData();
  for (int i = 0; i + 1 < data.ItemCount(); ++i) {
    model::TCustomZVItemInfo* item = data.GetItem(i);
    const bool picture = item->StyleNo == model::zvsPicture;
    if (!picture && (!item->IsTextItem() || IsHiddenText(anEditor, i))) continue;
    const QString link = DoGetLinkTitle(anEditor, i);
    if (link.isEmpty()) continue;
    if (picture) {
      MakeHotPicture(data, i, link);
      // item points to the deleted picture by now and must not be used again in this round.
      continue;
    }
    item->Tag = link;
    // Both are needed: the tag holds the target and the jump style makes the text a link. The
    // hidden target text itself is not removed here.
    item->StyleNo = JumpVariant(anEditor, item->StyleNo);
  }
}

void TVlxImporterWinhelp::StoreTopicContents(editing::TCustomZediVeruEdit& anEditor) {
  editing::TVlxEditingSession& editingPart = Context().Editing;
  TCustomZVData& data = anEditor.RVData();
  // The ranges first: the walk removes the page breaks inside them.
  struct TRange {
    int Info, First, End;  // items First .. End - 1
  };
  std::vector<TRange> ranges;
  for (int index = 0; index < FTopicList.Count(); ++index) {
    const TVlxImporterWinhelpTopicInfo& info = FTopicList.Items(index);
    // Only pages of this file: an info of an earlier file points into another document.
    if (info.VLX_TopicId.isEmpty() || !FCurrentFileInfos.contains(index)) continue;
    const int t = info.ZVF_Title_StartItemNo;
    if (t < 0 || t >= data.ItemCount()) continue;
    int end = data.ItemCount();
    int b = -1;
    for (int i = t; i < data.ItemCount(); ++i) {
      model::TCustomZVItemInfo* item = data.GetItem(i);
      // The same rule as in FindTopics: a page ends at the last break before the next note. With
      // the title at 2, a break before 5 and notes at 5 and 6, item 6 sets the end to 5.
      if (IsNote(data, i) && b > 0) {
        end = b;
        break;
      }
      if (item->PageBreakBefore()) {
        // Cleared so that the stored topics carry no page breaks; b keeps the position for the
        // test above.
        item->SetPageBreakBefore(false);
        b = i;
      }
    }
    // Begins after the title item, which is therefore not part of the content. The example above
    // gives items 3 and 4.
    ranges.push_back({index, t + 1, end});
  }
  if (ranges.empty()) return;
  // Each page is cut from a copy of the whole document.
  rtl::TBytesStream whole;
  // Taken after the links are converted and the breaks cleared, so each page cut from it has both
  // changes.
  editingPart.VlxEditor->GetContentAsStream(&anEditor, &whole);
  for (const TRange& r : ranges) {
    const TVlxImporterWinhelpTopicInfo& info = FTopicList.Items(r.Info);
    DoProgress(rtl::Format(QStringLiteral("Importing topic \"%s\"..."), {info.Help_TopicName}), r.Info,
               FTopicList.Count() - 1);
    // Nothing follows the title, for example a title at 9 in a document of 10 items: the topic
    // exists but gets no content.
    if (r.First >= r.End) continue;
    TTemporaryEditor page(Context());
    // A new stream over the same bytes for each page, so that reading starts at the beginning
    // again.
    rtl::TBytesStream in(whole.Bytes());
    if (!editingPart.VlxEditor->SetContent(page.Control, &in)) continue;
    TCustomZVData& copy = page.Control->RVData();
    // The tail goes first, because deleting the front would shift r.End. For items 3 and 4 of 10,
    // items 5 to 9 are deleted and then 0 to 2, which leaves two.
    if (r.End < copy.ItemCount()) copy.DeleteItems(r.End, copy.ItemCount() - r.End);
    copy.DeleteItems(0, r.First);
    if (copy.ItemCount() == 0) continue;
    // The item before it was deleted, so the first one left must not count as continuing that
    // item's paragraph.
    copy.GetItem(0)->SetSameAsPrev(false);
    page.Control->Format();
    editingPart.VlxEditor->SetAsTopicContent(page.Control, info.VLX_TopicId);
  }
}

void TVlxImporterWinhelp::ReportWarnings() { ReportSkippedParts(FSvcUserNotification.get(), FileName(), FWarnings); }

void RegisterWinhelpImporter(TVlxImporterRegistry& aRegistry) {
  // Ties the ".hlp" extension to this importer. The factory ignores the import options and makes a
  // new object for each import, so no topics or pictures carry over from an earlier one.
  aRegistry.Register({QStringLiteral("winhelp"),
                      {QStringLiteral(".hlp")},
                      [](const TVlxImportContext& aContext, const QString& aFileName, const TVlxImportOptions&) {
                        return std::make_unique<TVlxImporterWinhelp>(aContext, aFileName);
                      },
                      {}});
}

}  // namespace vlx::import
