// The spelling options without a window: the installed dictionaries with their state, switched in
// the dialog and applied on OK, the user dictionary's words, and the dictionaries caption of the
// status bar's languages button. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::import {
class TVlxDictionaries;
}

namespace vlx::app {

// The names of the active dictionaries joined by "; " in list order, else "No dictionaries enabled".
QString SpellLanguageCaption(const import::TVlxDictionaries& aDictionaries);

class TVlxSpellOptions {
 public:
  // Raises when the session has no dictionaries.
  explicit TVlxSpellOptions(data::TVlxDataSession& aSession);

  struct TRow {
    QString Name;
    int LocaleId = 0;
    bool Active = false;
    bool operator==(const TRow&) const = default;
  };
  // The dictionaries by name as the dialog shows them, with the states chosen so far.
  const QList<TRow>& Rows() const { return FRows; }
  void SetActive(int aRow, bool isActive);
  QStringList UserWords() const;

  // OK: the changed dictionaries switched; then, as after any closing of the dialog, the change
  // announced and the list saved into the project.
  void Apply();
  void Cancel();

 private:
  import::TVlxDictionaries& FDictionaries;
  QList<TRow> FRows;
};

}  // namespace vlx::app
