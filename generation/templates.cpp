/*
 * Keeps an in-memory picture of the template folders on disk and answers look-ups from it. A scan
 * goes through each kind folder under the system root and then the user root, reads the template
 * folders into one flat list, adds inherited variables once that list is complete, since a parent
 * may stand after its child, and derives the category tree. The first question starts the scan;
 * UpdateTemplateList repeats it. TVlxTemplatesEx searches the same list by folder path and can lay
 * a template over a target folder.
 */
#include "generation/templates.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "generation/builtin_variables.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/template_info_file.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::generation {

namespace {

// Sub-folders in a fixed order (by name, ignoring case), so that every machine lists alike.
QStringList SubFolders(const QString& aFolder) {
  return QDir(aFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

template <typename T>
void SortByLowerCaseName(QList<T>& aList) {
  std::stable_sort(aList.begin(), aList.end(),
                   [](const T& a, const T& b) { return a.name.toLower() < b.name.toLower(); });
}

QString RootOf(const std::function<QString()>& aPath) {
  return aPath ? IncludeTrailingPathDelimiter(aPath()) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVlxTemplates

TVlxTemplates::TVlxTemplates(TVlxTemplateFolders aFolders) : FFolders(std::move(aFolders)) {}

void TVlxTemplates::UpdateTemplateList() { Scan(); }

void TVlxTemplates::Scan() const {
  // The flag must also be up before UpdateVariables runs: that step calls GetTemplateFromName,
  // whose EnsureScanned would otherwise start Scan again without end.
  FScanned = true;  // a scan that raises keeps what it read and is not repeated by each question
  FTemplateList.clear();
  FHierarchy.clear();
  const QString systemRoot = RootOf(FFolders.SystemPath);
  const QString userRoot = RootOf(FFolders.UserPath);
  // System kinds chm and html with user kinds html and pdf give chm, html, pdf. Taking the system
  // root first within each kind puts built-in templates ahead of user ones, and look-ups that
  // return the first match depend on that order.
  for (const QString& kind : GetTemplateKinds(systemRoot, userRoot)) {
    ScanDirectory(systemRoot, kind, systemRoot);
    ScanDirectory(userRoot, kind, systemRoot);
  }
  UpdateVariables();
  CreateTemplateHierarchy();
}

QStringList TVlxTemplates::GetTemplateKinds(const QString& aSystemRoot, const QString& aUserRoot) const {
  QStringList kinds;
  for (const QString& root : {aSystemRoot, aUserRoot}) {
    const QString path = ExpandFileName(root);
    if (path.isEmpty() || !QFileInfo(path).isDir()) continue;
    for (const QString& name : SubFolders(path))
      if (!kinds.contains(name)) kinds.append(name);
  }
  return kinds;
}

void TVlxTemplates::ScanDirectory(const QString& aRoot, const QString& aKind, const QString& aSystemRoot) const {
  if (aRoot.isEmpty()) return;
  const QString kindFolder = IncludeTrailingPathDelimiter(ExpandFileName(aRoot + aKind + u'/'));
  if (!QFileInfo(kindFolder).isDir()) return;
  for (const QString& name : SubFolders(kindFolder)) {
    const QString folder = kindFolder + name;
    // When both roots lead to the same folder, its entry is found again and refilled instead of
    // being listed twice.
    auto found = std::find_if(FTemplateList.begin(), FTemplateList.end(),
                              [&folder](const TVlxTemplateInfo& anEntry) { return anEntry.folder == folder; });
    if (found == FTemplateList.end()) {
      FTemplateList.append(TVlxTemplateInfo());
      // Taken anew after the append, which may move the list's storage and leave the old iterator
      // invalid.
      found = FTemplateList.end() - 1;
    }
    TVlxTemplateInfo& entry = *found;
    entry.standard = aRoot == aSystemRoot;
    entry.name = name;
    // A refilled entry still holds its earlier texts, so they are dropped before the read; a
    // folder without an info file is listed with these four empty.
    entry.category.clear();
    entry.extension.clear();
    entry.inherits.clear();
    entry.variables.clear();
    const QString infoFile = folder + u'/' + kTemplateInfoFileName;
    if (QFileInfo::exists(infoFile)) {
      ReadTemplateInfo(*OpenTemplateInfoFile(infoFile), entry);
      AddCustomVariablesForKind(aKind, entry.variables);
      SortByLowerCaseName(entry.variables);
    }
    // Set after the read, so folder and kind follow the place on disk whatever the read left in
    // the record; the search above compares this exact path.
    entry.folder = folder;
    entry.kind = aKind;
  }
}

// Gives an entry its parent's variables, with its own winning: parent ids a, b and child ids b, c
// give a, the child's b, and c.
void TVlxTemplates::UpdateVariables() const {
  for (TVlxTemplateInfo& entry : FTemplateList) {
    if (entry.inherits.isEmpty()) continue;
    const TVlxTemplateInfo parent = GetTemplateFromName(entry.inherits, entry.kind);
    // The look-up ignores case and answers an empty record on a miss; the exact comparison drops
    // both a missing parent and one whose name differs in case.
    if (parent.name != entry.inherits || parent.variables.isEmpty()) continue;
    if (entry.variables.isEmpty()) {
      entry.variables = parent.variables;
      continue;
    }
    TVlxTemplateVariableInfoArray merged = parent.variables;
    for (const TVlxTemplateVariableInfo& variable : std::as_const(entry.variables)) {
      auto same = std::find_if(merged.begin(), merged.end(),
                               [&variable](const TVlxTemplateVariableInfo& v) { return v.id == variable.id; });
      if (same != merged.end()) *same = variable;
      else merged.append(variable);
    }
    SortByLowerCaseName(merged);
    entry.variables = merged;
  }
}

// Builds two levels: templates without a category stand at the top, the others under a node named
// after their category. One plain template and two of category Web give two top nodes, the Web
// node holding both of its templates.
void TVlxTemplates::CreateTemplateHierarchy() const {
  const auto nodeOf = [](const TVlxTemplateInfo& anEntry) {
    TVlxTemplateHierarchy node;
    node.name = anEntry.name;
    node.folder = anEntry.folder;
    node.kind = anEntry.kind;
    node.extension = anEntry.extension;
    node.inherits = anEntry.inherits;
    return node;
  };
  for (const TVlxTemplateInfo& entry : std::as_const(FTemplateList)) {
    if (entry.category.isEmpty()) {
      FHierarchy.append(nodeOf(entry));
      continue;
    }
    // Matched by name alone, so a category used by two kinds shares one node, which keeps the kind
    // of the entry that made it.
    auto group = std::find_if(FHierarchy.begin(), FHierarchy.end(),
                              [&entry](const TVlxTemplateHierarchy& aNode) { return aNode.name == entry.category; });
    if (group == FHierarchy.end()) {
      TVlxTemplateHierarchy node;
      node.name = entry.category;
      node.kind = entry.kind;
      FHierarchy.append(node);
      group = FHierarchy.end() - 1;
    }
    group->subtemplates.append(nodeOf(entry));
  }
  SortByLowerCaseName(FHierarchy);
  for (TVlxTemplateHierarchy& node : FHierarchy) SortByLowerCaseName(node.subtemplates);
}

TVlxTemplateInfo TVlxTemplates::GetTemplateFromName(const QString& aTemplateName, const QString& aTemplateKind) const {
  EnsureScanned();
  for (const TVlxTemplateInfo& entry : FTemplateList)
    if (vlx::rtl::SameText(entry.name, aTemplateName) && vlx::rtl::SameText(entry.kind, aTemplateKind)) return entry;
  return TVlxTemplateInfo();
}

TVlxTemplateInfo TVlxTemplates::GetDefaultTemplateFor(const QString& aTemplateKind) const {
  EnsureScanned();
  const TVlxTemplateInfo* result = nullptr;
  for (const TVlxTemplateInfo& entry : FTemplateList) {
    if (!vlx::rtl::SameText(entry.kind, aTemplateKind)) continue;
    // The test is on the folder name, not on entry.name. Whichever of the two names comes first in
    // the list wins; neither is preferred.
    const QString rawName = TVlxTemplatesEx::GetTemplateRawNameFromPath(entry.folder);
    if (vlx::rtl::SameText(rawName, QStringLiteral("default")) ||
        vlx::rtl::SameText(rawName, QStringLiteral("c-consts")))
      return entry;
    if (!result) result = &entry;
  }
  return result ? *result : TVlxTemplateInfo();
}

// ---------------------------------------------------------------------------------------------
// TVlxTemplatesEx

TVlxTemplatesEx::TVlxTemplatesEx(const TVlxTemplates* aCatalogue) : FCatalogue(aCatalogue) {}

TVlxTemplatesEx::TVlxTemplatesEx(const TVlxGenerationSession& aPart) : FPart(&aPart) {}

const QList<TVlxTemplateInfo>& TVlxTemplatesEx::List() const {
  static const QList<TVlxTemplateInfo> kNone;
  // Read at each call, so a catalogue set on the session later is picked up. The returned
  // reference is to the catalogue's own list, which UpdateTemplateList refills.
  const TVlxTemplates* catalogue = FPart ? FPart->VlxTemplates : FCatalogue;
  return catalogue ? catalogue->GetTemplateList() : kNone;
}

TVlxTemplateInfo TVlxTemplatesEx::GetTemplateInfoFromPath(const QString& aTemplatePath) const {
  const QString path = IncludeTrailingPathDelimiter(aTemplatePath);
  for (const TVlxTemplateInfo& entry : List())
    if (IncludeTrailingPathDelimiter(entry.folder) == path) return entry;
  return TVlxTemplateInfo();
}

QString TVlxTemplatesEx::GetTemplateKindFromPath(const QString& aTemplatePath) const {
  return GetTemplateInfoFromPath(aTemplatePath).kind;
}

QString TVlxTemplatesEx::GetTemplateRawNameFromPath(const QString& aTemplatePath) {
  QString path = aTemplatePath;
  // "t/html/default/" and "t/html/default" both give "default"; a text without a slash comes back
  // whole, since lastIndexOf answers -1 and mid then starts at 0.
  if (path.endsWith(u'/')) path.chop(1);
  return path.mid(path.lastIndexOf(u'/') + 1);
}

bool TVlxTemplatesEx::CopyAndMergeTemplateToFolder(const TVlxTemplateInfo& aTemplateInfo, const QString& aFolder,
                                                   data::IVlxRunningGenerator* aLog) const {
  try {
    // An empty record or a vanished folder must not copy whatever the current folder holds.
    if (aTemplateInfo.folder.isEmpty() || !QFileInfo(aTemplateInfo.folder).isDir())
      throw vlx::rtl::EInOutError(
          QStringLiteral("The template folder \"%1\" does not exist.").arg(aTemplateInfo.folder));
    if (!QDir().mkpath(aFolder))
      throw vlx::rtl::EInOutError(QStringLiteral("Cannot create folder \"%1\".").arg(aFolder));
    const QString infoFile = IncludeTrailingPathDelimiter(aFolder) + kTemplateInfoFileName;
    // Opened before the copy, which may overwrite this very file: the target's keys have to be in
    // memory by then.
    const std::unique_ptr<vlx::ini::TMemIniFile> merged = OpenTemplateInfoFile(infoFile);
    CopyFolder(aTemplateInfo.folder, aFolder);
    const std::unique_ptr<vlx::ini::TMemIniFile> copied = OpenTemplateInfoFile(infoFile);
    // With A=1, B=2 in the target and B=3, C=4 in the template, the file ends as A=1, B=3, C=4.
    for (const QString& section : copied->ReadSections())
      for (const QString& key : copied->ReadSection(section))
        merged->WriteString(section, key, copied->ReadString(section, key, QString()));
    merged->UpdateFile();
    return true;
  } catch (const std::exception& e) {
    // Files copied before the failure stay in aFolder; nothing here takes them back.
    if (aLog) aLog->LogExceptionLine(e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------

TVlxTemplateGroup GetTemplateGroupFromKind(const QString& aKind) {
  if (aKind == QLatin1String("code")) return TVlxTemplateGroup::tgCode;
  if (aKind == QLatin1String("word") || aKind == QLatin1String("pdf")) return TVlxTemplateGroup::tgReport;
  return TVlxTemplateGroup::tgHtml;
}

}  // namespace vlx::generation
