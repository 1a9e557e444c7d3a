// The file lists of an import run as the import window makes them (one file, or the checked
// entries of a scanned folder), the folder scan, and the run-wide conversion of Word documents.
// The import job (app/import_job.h) runs the files. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::import {

// The files of a run: aFilePath trimmed (the File tab), or for the Folder tab aFolder followed by
// each checked entry, trimmed; empty texts are left out.
QStringList BuildFileList(const QString& aFilePath);
QStringList BuildFileList(const QString& aFolder, const QStringList& aCheckedEntries);
// The importable files of aFolder (and of its sub-folders when asked; folder links are never
// followed), each as its path relative to aBaseFolder beginning with "/", sorted. A file is
// importable when an importer takes its extension (letter case ignored).
QStringList ScanFolder(const QString& aBaseFolder, const QString& aFolder, bool aIncludeSubFolders);

// The Word documents among aFiles, each format converted with one start of the converter program;
// the importers then take the kept results until ClearOfficeConversions. A single file keeps its
// own run.
void PrepareOfficeConversions(const QStringList& aFiles);
void ClearOfficeConversions();

}  // namespace vlx::import
