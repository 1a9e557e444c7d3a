// The private work folder of one import: a new folder inside the process's volatile folder (or
// inside a given parent), made exclusively with mode 0700, and removed with everything in it when
// the object goes. Importers unpack and convert only there, so no run sees another run's files and
// nothing outside it is ever emptied.
//
// Paths named inside imported material (archive entries, "href" and "src" values, project files'
// lists) reach the disk only through ConfinedPath, which keeps them canonically inside a folder.
#pragma once

#include <QString>
#include <optional>

namespace vlx::import {

class TVlxImportWorkFolder {
 public:
  // aParent empty: the volatile folder. Raises rtl::EInOutError when no folder can be made.
  explicit TVlxImportWorkFolder(const QString& aParent = QString());
  ~TVlxImportWorkFolder();
  TVlxImportWorkFolder(const TVlxImportWorkFolder&) = delete;
  TVlxImportWorkFolder& operator=(const TVlxImportWorkFolder&) = delete;

  // The folder, with a trailing "/".
  const QString& Path() const { return FPath; }

 private:
  QString FPath;
};

// A name from imported material joined to aFolder: "\" read as "/", "%XX" left as it is (callers
// decode first where the material's form asks it). Refused (nullopt, with the reason in aReason):
// an empty name, an absolute name, a drive letter ("C:"), a ".." part, a NUL, and any name whose
// canonical path (symbolic links of the existing part followed) is not inside aFolder. The result
// is absolute; the file need not exist.
std::optional<QString> ConfinedPath(const QString& aFolder, const QString& aName, QString* aReason = nullptr);

}  // namespace vlx::import
