/*
 * Gathers files as rows, lets each row's name, kind and source be changed within what its type
 * permits, and then creates one library item per row. The kind comes from the file's extension,
 * looked up in the same filter strings that the file dialog shows, so the two agree. Row edits
 * ignore indexes outside the list. Importing leaves the rows as they are and records the new
 * items' ids in row order; Reset clears both.
 */
#include "app/library/library_import.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/project_scope.h"

namespace vlx::app {

namespace {

QString U(const char* aText) { return QString::fromUtf8(aText); }

// The first filter entry of each kind, in the order the kinds are tried.
struct TKindFilter {
  int Kind;
  const char* Filter;
};
// Each text is a caption, a bar and the patterns separated by semicolons. It is both shown in the
// dialog and parsed by LibraryImportKindOfFile, so a new extension belongs here only and must keep
// the "*." form.
const TKindFilter KKindFilters[] = {
    {data::likPicture, "All images|*.bmp;*.emf;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.wmf"},
    {data::likDocument, "All documents|*.doc;*.docx;*.htm;*.html;*.rtf;*.txt"},
    {data::likMovie, "All movie formats|*.avi;*.mov;*.mpg;*.mpeg;*.mp4;*.ogg;*.ogv;*.rm;*.ram;*.swf;*.wmv"},
};

bool IsValidRow(const QList<TVlxLibraryImportRow>& aRows, int aRow) { return aRow >= 0 && aRow < aRows.size(); }

}  // namespace

const QString SLibraryImportNothingAdded =
    QStringLiteral("No files were added. Please make sure that those file types are supported.");

// Only the part after the last dot counts, in any letter case: "Photo.JPG" becomes "*.JPG" and
// matches "*.jpg". The answer 0 means that no kind takes the file.
int LibraryImportKindOfFile(const QString& aFileName) {
  const QString suffix = QFileInfo(aFileName).suffix();
  if (suffix.isEmpty()) return 0;
  const QString pattern = U("*.") + suffix;
  for (const auto& entry : KKindFilters) {
    // Section 1 is the text after the bar, which leaves the caption out of the comparison.
    const QStringList patterns = U(entry.Filter).section(QLatin1Char('|'), 1).split(QLatin1Char(';'));
    for (const QString& p : patterns)
      if (p.compare(pattern, Qt::CaseInsensitive) == 0) return entry.Kind;
  }
  return 0;
}

QString LibraryImportAddFilesFilter() {
  QStringList entries{U("All Files  (*.*)|*.*")};
  // The dialog lists documents first, unlike the table, so the entries are picked by kind instead
  // of in table order.
  for (int kind : {data::likDocument, data::likPicture, data::likMovie})
    for (const auto& entry : KKindFilters)
      if (entry.Kind == kind) entries << U(entry.Filter);
  return entries.join(QLatin1Char('|'));
}

QString LibraryImportKindCaption(int aKind) {
  switch (aKind) {
    case data::likPicture: return U("Picture");
    case data::likImageMap: return U("Image Map");
    case data::likMovie: return U("Movie");
    case data::likDocument: return U("Document");
    default: return QString();
  }
}

QString LibraryImportSourceCaption(int aSource) {
  switch (aSource) {
    case data::lisIncluded: return U("Include file in project");
    case data::lisExternalFile: return U("Link to external file");
    default: return QString();
  }
}

// Only a picture has an alternative. The argument is the kind found when the file was added, not
// the one chosen since.
QList<int> LibraryImportKindChoices(int anInitialKind) {
  if (anInitialKind == data::likPicture) return {data::likPicture, data::likImageMap};
  return {anInitialKind};
}

QList<int> LibraryImportSourceChoices(int anImportAs) {
  // Kinds 1 to 3 may be linked, others only included. SetImportAs and ToggleIncludedExternal test
  // the same range, so change all three together.
  if (anImportAs >= 1 && anImportAs <= 3) return {data::lisIncluded, data::lisExternalFile};
  return {data::lisIncluded};
}

TVlxLibraryImport::TVlxLibraryImport(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

void TVlxLibraryImport::Reset() {
  FLastImportedIds.clear();
  FRows.clear();
  FFolders.clear();
  FRelative = false;
  // A project that was never saved has no folder yet to which paths could be relative.
  FRelativeAllowed = !FScope.Projects().GetProjectNeverSaved();
}

void TVlxLibraryImport::LoadParentFolders() {
  FFolders.clear();
  // The root leads the list, so there is a parent to choose even when the library has no folders.
  FFolders.append({QString::fromUtf16(data::LibraryRootId), U("Library items"), 0});
  // The data client answers sorted by caption.
  for (const auto& info : FScope.LibraryItems().GetItemList({data::likFolder}))
    FFolders.append({info.Id, info.Caption, 8});
}

int TVlxLibraryImport::IndexOfFolder(const QString& anId) const {
  for (int i = 0; i < FFolders.size(); ++i)
    if (FFolders[i].Id == anId) return i;
  return -1;
}

bool TVlxLibraryImport::AddItem(const QString& anItemPath) {
  const QFileInfo info(anItemPath);
  if (!info.isFile()) return false;
  const int kind = LibraryImportKindOfFile(anItemPath);
  if (kind == 0) return false;
  // The kind is stored twice: the first copy is what the user may change, the last stays fixed and
  // decides the choices. The name drops only the last extension, so "plan.v2.docx" gives
  // "plan.v2".
  FRows.append({info.completeBaseName(), kind, data::lisIncluded, anItemPath, kind});
  return true;
}

bool TVlxLibraryImport::AddItems(const QStringList& anItemList) {
  bool added = false;
  // The compound assignment still calls AddItem after an earlier success, so every path is tried;
  // the result is true when at least one was taken.
  for (const QString& path : anItemList) added |= AddItem(path);
  return added;
}

void TVlxLibraryImport::SetName(int aRow, const QString& aName) {
  if (IsValidRow(FRows, aRow)) FRows[aRow].Name = aName;
}

bool TVlxLibraryImport::SetImportAs(int aRow, int aKind) {
  // Checked against the initial kind, so a picture turned into an image map can be turned back.
  if (!IsValidRow(FRows, aRow) || !LibraryImportKindChoices(FRows[aRow].InitialKind).contains(aKind)) return false;
  FRows[aRow].ImportAs = aKind;
  // A kind that cannot be linked falls back to being included, or the row would keep a source its
  // choices no longer offer.
  if (aKind < 1 || aKind > 3) FRows[aRow].Source = data::lisIncluded;
  return true;
}

bool TVlxLibraryImport::SetSource(int aRow, int aSource) {
  if (!IsValidRow(FRows, aRow) || !LibraryImportSourceChoices(FRows[aRow].ImportAs).contains(aSource)) return false;
  FRows[aRow].Source = aSource;
  return true;
}

void TVlxLibraryImport::RemoveRows(QList<int> aRows) {
  // Highest row first, since each removal moves the later rows up. Repeats are erased so that {1,
  // 1} does not also remove the row that followed.
  std::sort(aRows.begin(), aRows.end(), std::greater<int>());
  aRows.erase(std::unique(aRows.begin(), aRows.end()), aRows.end());
  for (int row : aRows)
    if (IsValidRow(FRows, row)) FRows.removeAt(row);
}

// Rows of other kinds stay unchanged, so a mixed selection can be passed. Each row flips on its
// own, and a row named twice ends where it began.
void TVlxLibraryImport::TogglePictureImageMap(const QList<int>& aRows) {
  for (int row : aRows) {
    if (!IsValidRow(FRows, row)) continue;
    int& kind = FRows[row].ImportAs;
    if (kind == data::likPicture) kind = data::likImageMap;
    else if (kind == data::likImageMap) kind = data::likPicture;
  }
}

void TVlxLibraryImport::ToggleIncludedExternal(const QList<int>& aRows) {
  for (int row : aRows) {
    if (!IsValidRow(FRows, row)) continue;
    auto& r = FRows[row];
    // Rows that can only be included are passed over, which keeps the source within
    // LibraryImportSourceChoices.
    if (r.ImportAs < 1 || r.ImportAs > 3) continue;
    if (r.Source == data::lisIncluded) r.Source = data::lisExternalFile;
    else if (r.Source == data::lisExternalFile) r.Source = data::lisIncluded;
  }
}

void TVlxLibraryImport::Import(const QString& aParentId, const std::function<void(int, int)>& aProgress) {
  // Lives until the method returns or raises, so it spans the creation of all items.
  data::TVlxDataControlsUpdate bracket(&FScope.Connection());
  auto& items = FScope.LibraryItems();
  const QString parent = aParentId.isEmpty() ? QString::fromUtf16(data::LibraryRootId) : aParentId;
  // The saved state is asked again at import time, so a relative path is used only if the project
  // has a folder now.
  const bool relative = FRelative && !FScope.Projects().GetProjectNeverSaved();
  const QDir projectFolder = QFileInfo(FScope.Projects().GetProjectName()).absoluteDir();
  // Filled with empty ids up front so that positions match the rows. If a call raises halfway, the
  // rows not completed keep an empty id.
  FLastImportedIds = QStringList(FRows.size(), QString());
  for (int i = 0; i < FRows.size(); ++i) {
    // Reports the rows already done before this one starts: three rows give 0, 1 and 2 of 3.
    if (aProgress) aProgress(i, int(FRows.size()));
    const auto& row = FRows[i];
    const QString id = items.CreateItem();
    items.SetItemCaption(id, row.Name);
    items.SetItemKind(id, row.ImportAs);
    items.SetItemSource(id, row.Source);
    items.SetItemExtension(id, QFileInfo(row.FilePath).suffix());
    items.MoveItem(id, parent, data::vlamAddChild);
    // An included file has its content stored, a linked one only its path. With the project in
    // C:/work, the file C:/work/img/a.png is stored as "img/a.png" when relative paths are on.
    if (row.Source == data::lisIncluded) items.SetItemContentFromFile(id, row.FilePath);
    else items.SetItemUrlFile(id, relative ? projectFolder.relativeFilePath(row.FilePath) : row.FilePath);
    FLastImportedIds[i] = id;
  }
}

}  // namespace vlx::app
