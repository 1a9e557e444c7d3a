/*
 * Loads an HTML-based template folder into an editable model and writes the model back. Loading
 * starts from the ini file, whose sections give settings and variables, and then reads assets,
 * scripts and HTML tags from the folder that holds it. Scripts are kept as text and rewritten as a
 * set, whereas assets are only listed: their changes wait as actions that run on the disk at
 * saving time. Saving goes through the parts in a fixed order, with the ini changes held in memory
 * until the end. Every action path passes through InFolder, which keeps it within the template
 * folder.
 */
#include "generation/html_based_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

#include "generation/template_info_file.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/text_encoding.h"
#include "services/template_html_tags.h"

namespace vlx::generation {

namespace html_based_template {

using Action = TVlxHtmlBasedTemplateAssetsActionKind;

// Indexed by the numeric value of the variable kind, in both directions: entry 2, "enum", is
// vkEnum. The order must stay that of the enumeration.
constexpr std::array<QLatin1String, 7> kKindNames{QLatin1String("color"),  QLatin1String("bool"),
                                                  QLatin1String("enum"),   QLatin1String("int"),
                                                  QLatin1String("string"), QLatin1String("libpicture"),
                                                  QLatin1String("memo")};

// Looked for anywhere in a file name and in this letter case: "main.pas.txt" counts as a script,
// "main.pas" does not.
const QLatin1String kScriptMark(".pas.");

// An action's path in the template folder: its folder resolved inside it (links followed only
// where they stay in it), its last name kept as it is, so a link there is acted on, not followed.
// Raises EPathOutsideFolder for a path that leaves the folder.
QString InFolder(const QString& aFolder, const QString& aRelative) {
  // For folder "/t" and "assets/img/", the slash is cut, the path becomes "/t/assets/img", its
  // parent "/t/assets" is checked, and "img" is appended to the resolved parent.
  QString relative = aRelative;
  while (relative.endsWith(u'/')) relative.chop(1);
  const QString path = QDir::cleanPath(aFolder + u'/' + relative);
  const QFileInfo info(path);
  // The folder itself or a path above it has its parent outside: refused here.
  const QString parent = vlx::rtl::ResolvePathInFolder(aFolder, info.path());
  return QDir(parent).filePath(info.fileName());
}

[[noreturn]] void Fail(const QString& aWhat) { throw vlx::rtl::EInOutError(aWhat); }

// QFile::copy does not overwrite, so an existing target raises here; a caller that wants to
// replace a file must remove it first.
void CopyFileTo(const QString& aSource, const QString& aTarget) {
  if (!QFile::copy(aSource, aTarget))
    Fail(QStringLiteral("Cannot copy file \"%1\" to \"%2\".").arg(aSource, aTarget));
}

// Serves files and folders alike. A target that already exists makes the rename fail, and so
// raises.
void MoveTo(const QString& aSource, const QString& aTarget) {
  if (!QDir().rename(aSource, aTarget)) Fail(QStringLiteral("Cannot move \"%1\" to \"%2\".").arg(aSource, aTarget));
}

// Paths are resolved when the action runs, so each action sees the folder as the earlier ones left
// it. A refused path raises before anything is touched.
void Apply(const TVlxHtmlBasedTemplateAssetsAction& anAction, const QString& aFolder) {
  const QString target = InFolder(aFolder, anAction.path);
  const QFileInfo info(target);
  switch (anAction.kind) {
    case Action::akAddFile:
      // A source path takes precedence over is_folder. When it names no existing file, the action
      // is skipped without an error.
      if (!anAction.added_FilePath.isEmpty()) {
        if (QFileInfo(anAction.added_FilePath).isFile()) CopyFileTo(anAction.added_FilePath, target);
      } else if (anAction.is_folder) {
        // Creates missing parent folders too, and succeeds when the folder is already there.
        if (!QDir().mkpath(target)) Fail(QStringLiteral("Cannot create folder \"%1\".").arg(target));
      } else {
        // Opening for writing is enough to create the empty file; the object closes it on leaving
        // the block.
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
          Fail(QStringLiteral("Cannot create file \"%1\". %2").arg(target, file.errorString()));
      }
      return;
    case Action::akDeleteFile:
      // isDir follows links, hence the second test: a link to a folder must be removed as a link,
      // not have the contents of its destination deleted.
      if (info.isDir() && !info.isSymLink()) {
        if (!QDir(target).removeRecursively()) Fail(QStringLiteral("Cannot delete folder \"%1\".").arg(target));
      } else if (info.exists() || info.isSymLink()) {
        if (!QFile::remove(target)) Fail(QStringLiteral("Cannot delete file \"%1\".").arg(target));
      }
      return;
    case Action::akMoveFile:
      if (info.exists()) MoveTo(target, InFolder(aFolder, anAction.moved_NewPath));
      return;
    case Action::akRenameFile:
      // The new name is relative to the template folder, not to the file's own: renaming
      // "css/a.css" needs "css/b.css", while "b.css" would move it to the top.
      if (info.exists()) MoveTo(target, InFolder(aFolder, anAction.renamed_NewFileName));
      return;
    case Action::akUpdateFile:
      // Both files are checked before the old one is removed, so a missing content file leaves the
      // asset as it was. The removal itself is needed because CopyFileTo cannot overwrite.
      if (info.isFile() && QFileInfo(anAction.updated_ContentPath).isFile()) {
        if (!QFile::remove(target)) Fail(QStringLiteral("Cannot delete file \"%1\".").arg(target));
        CopyFileTo(anAction.updated_ContentPath, target);
      }
      return;
  }
}

// Works depth first: each child folder is filled before it is moved into its parent's list. Hidden
// entries are included.
void FillFolder(TVlxHtmlBasedTemplateAssetsFileItem& aNode) {
  const QFileInfoList entries =
      QDir(aNode.sFullPath).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    TVlxHtmlBasedTemplateAssetsFileItem child;
    child.sName = entry.fileName();
    child.isFolder = entry.isDir();
    child.sFullPath = entry.absoluteFilePath() + (child.isFolder ? QStringLiteral("/") : QString());
    if (child.isFolder) FillFolder(child);
    aNode.Children.push_back(std::move(child));
  }
}

}  // namespace html_based_template

using namespace html_based_template;

TVlxHtmlBasedTemplateVariable::TVlxHtmlBasedTemplateVariable(const QString& anId) : Id(anId) {}

// Assigning a newly built variable gives every field its declared default, so a field added later
// is reset without a change here.
void TVlxHtmlBasedTemplateVariable::Reset() { *this = TVlxHtmlBasedTemplateVariable(Id); }

// Id must be set beforehand, as it names the section to read. Missing keys come back empty.
void TVlxHtmlBasedTemplateVariable::LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile) {
  Reset();
  const QString section = kTemplateInfoVariablePrefix + Id;
  const auto read = [&](QLatin1String aKey) { return anIniFile.ReadString(section, aKey, QString()); };
  Name = read(kTemplateInfoKeyName);
  NameDE = read(kTemplateInfoKeyNameDE);
  NameES = read(kTemplateInfoKeyNameES);
  NameFR = read(kTemplateInfoKeyNameFR);
  Description = read(kTemplateInfoKeyDescription);
  DescriptionDE = read(kTemplateInfoKeyDescriptionDE);
  DescriptionES = read(kTemplateInfoKeyDescriptionES);
  DescriptionFR = read(kTemplateInfoKeyDescriptionFR);
  DefaultValue = read(kTemplateInfoKeyDefault);
  SetKindFromString(read(kTemplateInfoKeyKind));
  const QString values = read(kTemplateInfoKeyValues);
  // Splitting an empty text would give a list with one empty value, hence the test. Empty parts
  // are kept: "a||b" gives three values.
  if (!values.isEmpty()) EnumValues = values.split(u'|');
  Extra = read(kTemplateInfoKeyExtra);
}

void TVlxHtmlBasedTemplateVariable::SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const {
  const QString section = kTemplateInfoVariablePrefix + Id;
  const auto write = [&](QLatin1String aKey, const QString& aValue) { anIniFile.WriteString(section, aKey, aValue); };
  write(kTemplateInfoKeyName, Name);
  write(kTemplateInfoKeyNameDE, NameDE);
  write(kTemplateInfoKeyNameES, NameES);
  write(kTemplateInfoKeyNameFR, NameFR);
  write(kTemplateInfoKeyDescription, Description);
  write(kTemplateInfoKeyDescriptionDE, DescriptionDE);
  write(kTemplateInfoKeyDescriptionES, DescriptionES);
  write(kTemplateInfoKeyDescriptionFR, DescriptionFR);
  write(kTemplateInfoKeyDefault, DefaultValue);
  write(kTemplateInfoKeyKind, GetKindAsString());
  // Values are joined without escaping, so a value must not contain "|": it would be read back as
  // two.
  write(kTemplateInfoKeyValues, EnumValues.join(u'|'));
  // An empty Extra leaves an existing key alone; in a list save the section has been erased
  // before, so no old value remains.
  if (!Extra.isEmpty()) write(kTemplateInfoKeyExtra, Extra);
}

QString TVlxHtmlBasedTemplateVariable::GetKindAsString() const { return kKindNames[static_cast<std::size_t>(Kind)]; }

void TVlxHtmlBasedTemplateVariable::SetKindFromString(const QString& aValue) {
  // Set first and kept when no name matches, which covers an empty or missing "kind" key.
  Kind = TVlxHtmlBasedTemplateVariableKind::vkString;
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (aValue.compare(kKindNames[i], Qt::CaseInsensitive) == 0) Kind = static_cast<TVlxHtmlBasedTemplateVariableKind>(i);
}

void TVlxHtmlBasedTemplateVariableList::LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile) {
  Items.clear();
  for (const QString& section : anIniFile.ReadSections()) {
    if (!IsTemplateVariableSection(section)) continue;
    // The id keeps the spelling of the section name after the prefix.
    TVlxHtmlBasedTemplateVariable variable(section.mid(kTemplateInfoVariablePrefix.size()));
    variable.LoadFromIni(anIniFile);
    Items.append(std::move(variable));
  }
}

// Erasing first keeps removed or renamed variables from staying in the file. Whole sections go,
// including keys that a variable does not write itself.
void TVlxHtmlBasedTemplateVariableList::SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const {
  for (const QString& section : anIniFile.ReadSections())
    if (IsTemplateVariableSection(section)) anIniFile.EraseSection(section);
  for (const TVlxHtmlBasedTemplateVariable& variable : Items) variable.SaveToIni(anIniFile);
}

int TVlxHtmlBasedTemplateVariableList::FindById(const QString& anId) const {
  for (int i = 0; i < Items.size(); ++i)
    if (Items[i].Id.compare(anId, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TVlxHtmlBasedTemplateGlobalSettings::LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile) {
  const auto read = [&](QLatin1String aKey) { return anIniFile.ReadString(kTemplateInfoSectionConfig, aKey, QString()); };
  FileExtension = read(kTemplateInfoKeyExtension);
  InheritsFrom = read(kTemplateInfoKeyInherits);
  LinkFormatTopics = read(kTemplateInfoKeyLinkFormatTopic);
  LinkFormatAnchors = read(kTemplateInfoKeyLinkFormatAnchor);
}

void TVlxHtmlBasedTemplateGlobalSettings::SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const {
  anIniFile.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyExtension, FileExtension);
  anIniFile.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyInherits, InheritsFrom);
  anIniFile.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyLinkFormatTopic, LinkFormatTopics);
  anIniFile.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyLinkFormatAnchor, LinkFormatAnchors);
}

// Keyed by bare file name. A file that cannot be opened raises, leaving only the scripts read
// before it.
void TVlxHtmlBasedTemplateScripts::LoadFromFolder(const QString& aFolder) {
  Scripts.clear();
  for (const QFileInfo& entry : QDir(aFolder).entryInfoList(QDir::Files | QDir::Hidden)) {
    if (!entry.fileName().contains(kScriptMark)) continue;
    QFile file(entry.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
      Fail(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
    Scripts.insert(entry.fileName(), vlx::rtl::DecodeTextBytes(file.readAll()));
  }
}

// The map decides what remains: script files on disk that it lacks are deleted, so it must be
// loaded before it is saved to the same folder.
void TVlxHtmlBasedTemplateScripts::SaveToFolder(const QString& aFolder) const {
  for (const QFileInfo& entry : QDir(aFolder).entryInfoList(QDir::Files | QDir::Hidden))
    if (entry.fileName().contains(kScriptMark)) QFile::remove(entry.absoluteFilePath());
  for (auto it = Scripts.cbegin(); it != Scripts.cend(); ++it) {
    QFile file(QDir(aFolder).filePath(it.key()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value().toUtf8()) < 0)
      Fail(QStringLiteral("Cannot write file \"%1\". %2").arg(file.fileName(), file.errorString()));
  }
}

// Reset also drops the pending actions. Without an "assets" folder the tree stays empty.
void TVlxHtmlBasedTemplateAssets::LoadFromFolder(const QString& aFolder) {
  Reset();
  const QFileInfo assets(QDir(aFolder).filePath(QStringLiteral("assets")));
  if (!assets.isDir()) return;
  TVlxHtmlBasedTemplateAssetsFileItem root;
  root.sName = assets.fileName();
  root.sFullPath = assets.absoluteFilePath() + u'/';
  root.isFolder = true;
  FillFolder(root);
  FileTree.push_back(std::move(root));
}

// An action that raises stops the later ones, and those already done stay done. As the list is
// kept, empty it or reload before saving again: a repeated add from a source file would find its
// target present and raise.
void TVlxHtmlBasedTemplateAssets::SaveToFolder(const QString& aFolder) const {
  if (!QFileInfo(aFolder).isDir()) return;
  for (const TVlxHtmlBasedTemplateAssetsAction& action : ActionList) Apply(action, aFolder);
}

void TVlxHtmlBasedTemplateAssets::Reset() {
  ActionList.clear();
  FileTree.clear();
}

TVlxHtmlBasedTemplate::TVlxHtmlBasedTemplate()
    : FHtmlTags(std::make_unique<vlx::services::TVlxCliServiceTemplateHtmlTagList>()) {}

// Defined here because the header only declares the tag list's type, and unique_ptr needs the
// complete type to delete it.
TVlxHtmlBasedTemplate::~TVlxHtmlBasedTemplate() = default;

// The tag list is cleared in place, not replaced, so references obtained from HtmlTags() stay
// valid.
void TVlxHtmlBasedTemplate::Reset() {
  FAssets.Reset();
  FGlobalSettings.Reset();
  FVariableList.Reset();
  FScripts.Reset();
  FHtmlTags->Clear();
}

void TVlxHtmlBasedTemplate::LoadFromIniFile(const QString& anIniFilePath) {
  // Comes before the existence test, so a missing file gives an empty model and not the previous
  // template's data.
  Reset();
  if (!QFileInfo(anIniFilePath).isFile()) return;
  const std::unique_ptr<vlx::ini::TMemIniFile> ini = OpenTemplateInfoFile(anIniFilePath);
  FGlobalSettings.LoadFromIni(*ini);
  FVariableList.LoadFromIni(*ini);
  const QString folder = QFileInfo(anIniFilePath).absolutePath();
  FAssets.LoadFromFolder(folder);
  FScripts.LoadFromFolder(folder);
  FHtmlTags->LoadFromFolder(folder);
}

void TVlxHtmlBasedTemplate::SaveToIniFile(const QString& anIniFilePath) {
  // Starts from the file's present content, so sections the model does not know survive the save.
  const std::unique_ptr<vlx::ini::TMemIniFile> ini = OpenTemplateInfoFile(anIniFilePath);
  const QString folder = QFileInfo(anIniFilePath).absolutePath();
  try {
    FGlobalSettings.SaveToIni(*ini);
    FVariableList.SaveToIni(*ini);
    // Assets go before scripts, so the script step has the last word on script files directly in
    // the folder.
    FAssets.SaveToFolder(folder);
    FScripts.SaveToFolder(folder);
    FHtmlTags->SaveToFolder(folder);
  } catch (...) {
    // Keeps the settings and variables already put into the ini object when a folder step fails.
    ini->UpdateFile();
    throw;
  }
  ini->UpdateFile();
}

}  // namespace vlx::generation
