// The library mass import's decisions, headless: the rows of the files to import (name, kind,
// source, path, the kind found from the extension), what a row's editors offer, the toolbar's
// toggles, the parent folders and the import itself. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

// The kind of a file from its extension, compared ignoring case with the whole patterns of the
// first filter entries of pictures (1), documents (3) and movies (2), in that order; 0 when none.
int LibraryImportKindOfFile(const QString& aFileName);
// "Picture", "Image Map", "Movie", "Document" for kinds 1, 9, 2, 3; "Include file in project",
// "Link to external file" for sources 1 and 2.
QString LibraryImportKindCaption(int aKind);
QString LibraryImportSourceCaption(int aSource);
// What the editors of a row offer: "Import As" by the initial kind (1: 1 and 9; 2; 3), "Source"
// 1 always and 2 only while Import As is 1, 2 or 3.
QList<int> LibraryImportKindChoices(int anInitialKind);
QList<int> LibraryImportSourceChoices(int anImportAs);

// The filter of "Add files...": "All Files  (*.*)|*.*", then the first entries of the document,
// picture and movie filters.
QString LibraryImportAddFilesFilter();

extern const QString SLibraryImportNothingAdded;

struct TVlxLibraryImportRow {
  QString Name;
  int ImportAs = 1;
  int Source = 1;
  QString FilePath;
  int InitialKind = 1;
  bool operator==(const TVlxLibraryImportRow&) const = default;
};

struct TVlxLibraryImportFolder {
  QString Id;
  QString Caption;
  int ImageIndex = 8;
};

class TVlxLibraryImport {
 public:
  explicit TVlxLibraryImport(const data::TVlxProjectScope& aScope);

  // Empties the rows, the ids of the last import and the folders; the relative-path option off and
  // allowed only for a project saved before.
  void Reset();
  // "Library items" (the library root's fixed id) first, then every folder sorted by caption.
  void LoadParentFolders();
  const QList<TVlxLibraryImportFolder>& ParentFolders() const { return FFolders; }
  int IndexOfFolder(const QString& anId) const;

  // A row for an existing file whose extension maps to a kind; false otherwise.
  bool AddItem(const QString& anItemPath);
  // True when at least one row was added.
  bool AddItems(const QStringList& anItemList);

  const QList<TVlxLibraryImportRow>& Rows() const { return FRows; }
  void SetName(int aRow, const QString& aName);
  // Only a kind the row's editor offers; an image map forces "Include file in project".
  bool SetImportAs(int aRow, int aKind);
  // Only a source the row's editor offers.
  bool SetSource(int aRow, int aSource);
  // The rows in any order; each once.
  void RemoveRows(QList<int> aRows);
  // Picture <-> image map in the given rows (source unchanged), other kinds unchanged.
  void TogglePictureImageMap(const QList<int>& aRows);
  // Included <-> external in the given picture, movie or document rows; image-map rows unchanged.
  void ToggleIncludedExternal(const QList<int>& aRows);

  bool RelativePathsAllowed() const { return FRelativeAllowed; }
  bool RelativePaths() const { return FRelative; }
  void SetRelativePaths(bool aValue) { FRelative = aValue && FRelativeAllowed; }

  // Creates an item per row in row order under the folder aParentId (the library root when empty)
  // inside one data-control bracket; aProgress(i, count) before each row. An error of the data
  // client stops the loop and is raised; the items made so far stay.
  void Import(const QString& aParentId, const std::function<void(int, int)>& aProgress = {});
  const QStringList& LastImportedIds() const { return FLastImportedIds; }

 private:
  const data::TVlxProjectScope& FScope;
  QList<TVlxLibraryImportRow> FRows;
  QList<TVlxLibraryImportFolder> FFolders;
  QStringList FLastImportedIds;
  bool FRelative = false;
  bool FRelativeAllowed = false;
};

}  // namespace vlx::app
