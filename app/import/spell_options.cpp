/*
 * Edits a copy of the dictionaries' active flags and writes it back on Apply alone. The
 * constructor fills the rows, SetActive changes them, and Apply compares them with the state at
 * that moment and switches what differs. Apply and Cancel end with the same notification.
 */
#include "app/import/spell_options.h"

#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "import/spelling/spell_checker.h"
#include "platform/rtl/exception.h"

namespace vlx::app {

namespace {

import::TVlxDictionaries& SessionDictionaries(data::TVlxDataSession& aSession) {
  import::TVlxDictionaries* dictionaries = import::ImportPartOf(aSession).VlxDictionaries;
  // Raised while the constructor still binds its reference, so no TVlxSpellOptions exists without
  // dictionaries.
  if (!dictionaries) throw rtl::Exception(QStringLiteral("The spelling dictionaries are not available."));
  return *dictionaries;
}

}  // namespace

QString SpellLanguageCaption(const import::TVlxDictionaries& aDictionaries) {
  QStringList names;
  for (const import::TVlxDictionaryInfo& dictionary : aDictionaries.GetDictionariesList())
    if (dictionary.active) names << dictionary.name;
  return names.isEmpty() ? QStringLiteral("No dictionaries enabled") : names.join(QStringLiteral("; "));
}

TVlxSpellOptions::TVlxSpellOptions(data::TVlxDataSession& aSession) : FDictionaries(SessionDictionaries(aSession)) {
  for (const import::TVlxDictionaryInfo& dictionary : FDictionaries.GetDictionariesList())
    FRows.append({dictionary.name, int(dictionary.localeid), dictionary.active});
}

void TVlxSpellOptions::SetActive(int aRow, bool isActive) {
  if (aRow >= 0 && aRow < FRows.size()) FRows[aRow].Active = isActive;
}

QStringList TVlxSpellOptions::UserWords() const { return FDictionaries.SpellChecker().UserWords(); }

void TVlxSpellOptions::Apply() {
  // The state is read again here, because it may have changed since the rows were filled.
  QList<int> active;
  for (const import::TVlxDictionaryInfo& dictionary : FDictionaries.GetDictionariesList())
    if (dictionary.active) active << int(dictionary.localeid);
  QList<int> switched;
  for (const TRow& row : FRows) {
    // The switch call is given no wanted state, so it is made only where row and state differ, and
    // once per locale. If two rows share locale 7 and both were turned off, the first switches it
    // and the second is skipped.
    if (row.Active == active.contains(row.LocaleId) || switched.contains(row.LocaleId)) continue;
    switched << row.LocaleId;
    FDictionaries.SwitchDictionaryStatus(row.LocaleId);
  }
  // Sent even when nothing was switched.
  FDictionaries.NotifyActiveDictionariesChange(true);
}

void TVlxSpellOptions::Cancel() { FDictionaries.NotifyActiveDictionariesChange(true); }

}  // namespace vlx::app
