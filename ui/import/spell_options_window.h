// "Spelling options" (TwinSpellOptions) over its model: the installed dictionaries as check boxes
// and the user dictionary's words; OK applies the states.
#pragma once

#include "app/import/spell_options.h"
#include "ui/kit/dialog_base.h"

class QListWidget;

namespace vlx::ui {

class TwinSpellOptions : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinSpellOptions(app::TVlxSpellOptions& anOptions, QWidget* aParent = nullptr);

  QListWidget* Dictionaries() const { return FDictionaries; }
  QListWidget* UserWords() const { return FUserWords; }

 private:
  app::TVlxSpellOptions& FOptions;
  QListWidget* FDictionaries = nullptr;
  QListWidget* FUserWords = nullptr;
};

}  // namespace vlx::ui
