// The build tags dialog's work without a window: the custom tags of the project as a list of
// names sorted ignoring case, edited in memory; nothing reaches the project before Apply.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

class TVlxBuildTagsEditor {
 public:
  explicit TVlxBuildTagsEditor(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

  // The project's custom tags (the system tags never appear).
  void Load();
  const QStringList& Tags() const { return FTags; }
  // The trimmed name into its sorted place (a name already listed is listed again); its row, or
  // -1 for a blank name.
  int Add(const QString& aName);
  // Removes the row; with no row (-1 or out of range) the error "No tag selected. ..." is shown.
  bool Delete(int aRow);
  // OK: every listed name created in list order (an existing one creates nothing, a system tag
  // name is refused), then every custom tag not listed (ignoring case) deleted.
  void Apply();

 private:
  const data::TVlxProjectScope& FScope;
  QStringList FTags;
};

}  // namespace vlx::app
