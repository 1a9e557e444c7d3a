// The new-project dialog's work without a window: the title, the language (the program's
// language list, sorted by name) and the initial table of contents as lines, one topic caption a
// line with a leading tab per level; the contents can be taken from a compiled help file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::import {
class THelpTocTree;
struct TVlxImportContext;
}  // namespace vlx::import

namespace vlx::app {

struct TVlxLanguageChoice {
  QString Name;
  int LocaleId = 0;
};

class TVlxNewProjectEditor {
 public:
  // aSession: where a help file's contents are imported (may be null: no import).
  explicit TVlxNewProjectEditor(data::TVlxDataSession* aSession = nullptr);

  // The dialog's state when it is shown: the default title, English (United States) and six
  // lines of contents. Selecting the language tells OnLanguageChanged.
  void Reset();

  QString Title;
  // The contents box's text, lines joined with "\n".
  QString TocText;
  QStringList TocLines() const;

  const std::vector<TVlxLanguageChoice>& Languages() const { return FLanguages; }
  int LanguageIndex() const { return FLanguage; }
  // A row of Languages(); out of range selects nothing. OnLanguageChanged gets the locale id of
  // every selection, the same one again included.
  void SetLanguageIndex(int anIndex);
  int IndexOfLocale(int aLocaleId) const;
  // The selected language's locale id; below 0 without a selection.
  int LocaleId() const;
  std::function<void(int aLocaleId)> OnLanguageChanged;

  // The contents of a compiled help file (".chm", ".hhp") in place of the box's text; false,
  // with "An error occurred while decompiling the help file" shown, when it cannot be read, and
  // the text is kept.
  bool ImportToc(const import::TVlxImportContext& aContext, const QString& aFileName);
  // The same through the session's import context.
  bool ImportToc(const QString& aFileName);

 private:
  data::TVlxDataSession* FSession;
  std::vector<TVlxLanguageChoice> FLanguages;
  int FLanguage = -1;
};

// The filter of the contents import's file dialog.
QString HelpFileTocFilter();
// The entries of a help file's contents in pre-order, each after a tab per level.
QStringList TocLinesOf(const import::THelpTocTree& aTree);

// Tab in the contents box: a tab at the start of the caret's line, the caret one to the right.
void IndentTocLine(QString& aText, int& aCaret);
// Shift+Tab: one leading tab of the caret's line removed, the caret one to the left; false, and
// nothing changed, when the line does not start with a tab.
bool OutdentTocLine(QString& aText, int& aCaret);

}  // namespace vlx::app
