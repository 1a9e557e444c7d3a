/*
 * Holds the title, language and contents text of a project about to be created, and fills the
 * contents either with default lines or from a help file. Language rows are positions in a list
 * sorted once by the constructor. Both import overloads end in the same error message and replace
 * the text only after a successful read. The free functions at the end convert a contents tree to
 * tabbed lines and edit the tabs around a caret.
 */
#include "app/dialogs/new_project_editor.h"

#include <algorithm>
#include <optional>

#include "app/dialogs/dialog_messages.h"
#include "import/import_session.h"
#include "import/importers/importer_chm.h"
#include "shared/stringres/vlx_stringres.h"

namespace vlx::app {

namespace {

constexpr int DefaultLocaleId = 1033;

// Finds the line break before the caret and returns the position after it. In "a\nbc" with the
// caret at 3, the search starts at 2, finds the break at 1 and gives 2. Without a break, -1 + 1
// gives 0. A caret at 0 is handled apart, since a start of -1 would make lastIndexOf search from
// the end of the text.
int LineStart(const QString& aText, int aCaret) {
  const int from = std::clamp(aCaret, 0, int(aText.size()));
  return from == 0 ? 0 : int(aText.lastIndexOf(u'\n', from - 1)) + 1;
}

}  // namespace

TVlxNewProjectEditor::TVlxNewProjectEditor(data::TVlxDataSession* aSession) : FSession(aSession) {
  for (const TVlxLanguageItem& language : VlxLanguageList()) FLanguages.push_back({language.Name, int(language.Lcid)});
  std::stable_sort(FLanguages.begin(), FLanguages.end(), [](const TVlxLanguageChoice& a, const TVlxLanguageChoice& b) {
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
}

void TVlxNewProjectEditor::Reset() {
  Title = QStringLiteral("Title of this help project");
  TocText = QStringList{QStringLiteral("Introduction"), QStringLiteral("\tWelcome"), QStringLiteral("\tWhat's new"),
                        QStringLiteral("Getting Started"), QStringLiteral("\tSystem requirements"),
                        QStringLiteral("\tGetting help")}
                .join(u'\n');
  SetLanguageIndex(IndexOfLocale(DefaultLocaleId));
}

QStringList TVlxNewProjectEditor::TocLines() const { return TocText.split(u'\n'); }

void TVlxNewProjectEditor::SetLanguageIndex(int anIndex) {
  // An index of -1 from IndexOfLocale ends here as no selection, and the callback is not run.
  FLanguage = anIndex >= 0 && anIndex < int(FLanguages.size()) ? anIndex : -1;
  if (FLanguage >= 0 && OnLanguageChanged) OnLanguageChanged(FLanguages[size_t(FLanguage)].LocaleId);
}

int TVlxNewProjectEditor::IndexOfLocale(int aLocaleId) const {
  for (size_t i = 0; i < FLanguages.size(); ++i)
    if (FLanguages[i].LocaleId == aLocaleId) return int(i);
  return -1;
}

int TVlxNewProjectEditor::LocaleId() const { return FLanguage >= 0 ? FLanguages[size_t(FLanguage)].LocaleId : -1; }

bool TVlxNewProjectEditor::ImportToc(const import::TVlxImportContext& aContext, const QString& aFileName) {
  // Being optional keeps a failed import apart from a help file with no entries, which succeeds
  // and empties the text.
  std::optional<QStringList> lines;
  try {
    import::TVlxImporterChm importer(aContext, aFileName);
    if (importer.Import()) lines = TocLinesOf(importer.TocTree());
  } catch (const std::exception&) {
    lines.reset();
  }
  if (!lines) {
    NotifyDialogUser(QStringLiteral("An error occurred while decompiling the help file"),
                     services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  TocText = lines->join(u'\n');
  return true;
}

bool TVlxNewProjectEditor::ImportToc(const QString& aFileName) {
  std::optional<import::TVlxImportContext> context;
  try {
    if (FSession) context.emplace(import::ImportContextOf(*FSession));
  } catch (const std::exception&) {
    context.reset();
  }
  // This call is outside the try block and shows its own message on failure, so the one below is
  // for a null session or a context that could not be made.
  if (context) return ImportToc(*context, aFileName);
  NotifyDialogUser(QStringLiteral("An error occurred while decompiling the help file"), services::TMsgDlgType::mtError,
                   services::mbOK);
  return false;
}

QString HelpFileTocFilter() {
  return QStringLiteral("CHM help file  (*.chm; *.hhp)|*.chm;*.hhp|All Files  (*.*)|*.*");
}

QStringList TocLinesOf(const import::THelpTocTree& aTree) {
  QStringList lines;
  for (const int node : aTree.PreOrder()) lines << QString(aTree.Depth(node), u'\t') + aTree.Item(node).sName;
  return lines;
}

void IndentTocLine(QString& aText, int& aCaret) {
  aText.insert(LineStart(aText, aCaret), u'\t');
  // The text has already grown by one, so size() - 1 is its old length, the furthest valid caret
  // before the insertion. For "ab" with the caret at 2, the result is 3.
  aCaret = std::clamp(aCaret, 0, int(aText.size()) - 1) + 1;
}

bool OutdentTocLine(QString& aText, int& aCaret) {
  const int start = LineStart(aText, aCaret);
  if (start >= aText.size() || aText[start] != u'\t') return false;
  aText.remove(start, 1);
  // Here size() + 1 is the length before the removal. The lower bound keeps a caret that stood
  // before the tab on its own line: with "\tab" and the caret at 0, it stays 0 instead of becoming
  // -1.
  aCaret = std::max(start, std::clamp(aCaret, 0, int(aText.size()) + 1) - 1);
  return true;
}

}  // namespace vlx::app
