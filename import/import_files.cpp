/*
 * Makes the file lists of an import run and groups its Word documents by converter, so that each
 * group is converted together. A scan yields paths that begin with the separator, and the folder
 * form of BuildFileList appends such entries to the folder without adding one.
 * PrepareOfficeConversions comes before the files are imported and ClearOfficeConversions after
 * them.
 */
#include "import/import_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "document/formats/converters/officeconverter.h"
#include "import/importers/importer_base.h"
#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::import {

namespace {

void ScanInto(const QString& aBase, const QString& aFolder, bool aIncludeSubFolders, QStringList& aResult) {
  const TVlxImporterRegistry& registry = TVlxImporterRegistry::Global();
  const QFileInfoList entries =
      QDir(aFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName().isEmpty()) continue;
    if (entry.isDir()) {
      // Folder links could lead out of the tree or round in a circle.
      if (aIncludeSubFolders && !entry.isSymLink()) ScanInto(aBase, entry.filePath(), true, aResult);
      continue;
    }
    if (!registry.FindForFile(entry.fileName())) continue;
    // aBase ends with the separator, and starting one character early keeps it: with "/home/in/"
    // (9 characters), "/home/in/a/b.docx" is cut at 8 and gives "/a/b.docx".
    aResult << entry.filePath().mid(aBase.size() - 1);
  }
}

}  // namespace

QStringList BuildFileList(const QString& aFilePath) {
  const QString file = aFilePath.trimmed();
  return file.isEmpty() ? QStringList() : QStringList{file};
}

QStringList BuildFileList(const QString& aFolder, const QStringList& aCheckedEntries) {
  QStringList result;
  for (const QString& entry : aCheckedEntries) {
    const QString file = (aFolder + entry).trimmed();
    if (!file.isEmpty()) result << file;
  }
  return result;
}

QStringList ScanFolder(const QString& aBaseFolder, const QString& aFolder, bool aIncludeSubFolders) {
  QStringList result;
  const QString base = AddTrailingBackslash(aBaseFolder);
  const QString folder = AddTrailingBackslash(aFolder);
  // The closing separators make the prefix test respect whole names: "/data2/" does not start with
  // "/data/". A base of one character, such as the root alone, gives an empty list.
  if (base.size() < 2 || !folder.startsWith(base) || !QFileInfo(folder).isDir()) return result;
  ScanInto(base, folder, aIncludeSubFolders, result);
  // ScanInto orders names only within one folder, so the whole list is sorted again.
  std::sort(result.begin(), result.end());
  return result;
}

void PrepareOfficeConversions(const QStringList& aFiles) {
  std::map<int, QStringList> byConverter;
  formats::TZVOfficeConverter& converter = formats::ProgramOfficeConverter();
  formats::TZVOfficeCnvList& converters = converter.ImportConverters();
  for (const QString& file : aFiles) {
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != u"doc" && ext != u"docx") continue;
    for (int i = 0; i < converters.Count(); ++i) {
      // A substring test: ".doc" is also found in a filter of "*.docx", so IsValidImporter has the
      // last word. The first converter that recognises the file takes it, which keeps a file out
      // of two groups.
      if (!converters[i].Filter.toLower().contains(u'.' + ext)) continue;
      bool recognised = false;
      try {
        // An EAbort counts as not recognised and the next converter is tried; other exceptions end
        // the preparation.
        recognised = converter.IsValidImporter(file, i);
      } catch (const rtl::EAbort&) {}
      if (!recognised) continue;
      byConverter[i] << file;
      break;
    }
  }
  for (const auto& [index, files] : byConverter)
    if (files.size() > 1) converters.PrepareImports(files, index);
}

void ClearOfficeConversions() { formats::ProgramOfficeConverter().ImportConverters().ClearPreparedImports(); }

}  // namespace vlx::import
