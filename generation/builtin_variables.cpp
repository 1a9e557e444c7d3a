/*
 * Turns constant tables of English rows into translated variable records appended to a caller's
 * list. AddCustomVariablesForKind picks the function for a build kind, and that function calls its
 * parent before adding its own rows, so the order in the list follows the chain of calls. There
 * are two separate chains, one starting at AddScriptVariables and one at AddReportVariables.
 * Existing entries of the list stay in place and duplicates are not checked, so calling twice
 * appends the rows twice.
 */
#include "generation/builtin_variables.h"

#include <QStringList>
#include <span>

#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

namespace {

// Shared by the CHM, ePub and Qt Help tables, so the three rows have the same source text and the
// same translation.
constexpr const char* kKeepTemporaryFilesDescription =
    "Temporary files created to generate the documentation are kept if checked.";

// The default is marked as localised because the choices are translated too; left in English,
// "Never" would no longer match its own entry in a translated list of choices.
constexpr TVlxBuiltInVariable kScriptVariables[] = {
    {"CleanOutputDirectory", "Clean output directory", "enum", "Never", "Never|Ask Before|Always", "",
     "Optionally clean the output directory before generation starts. WARNING: deletes any file and folder in that "
     "directory.",
     true},
};

// AddEPubVariables finds NormalStyleExport and FontSizeAsPercent by these ids to change their
// defaults. An id renamed only here would silently leave the ePub and Mobi lists with the defaults
// below.
constexpr TVlxBuiltInVariable kScriptHtmlVariables[] = {
    {"NumberingAsText", "Numbering as text", "bool", "0", "", "",
     "Generate text for the numbered lists instead of default HTML numbering. Usually looks closer to original.",
     false},
    {"NormalStyleExport", "Export normal style", "bool", "1", "", "",
     "Exports the normal style as the CSS base style if checked. Rely on browser's default style if not.", false},
    {"FontSizeAsPercent", "Font size as percent", "bool", "0", "", "",
     "Use percentage for the font size instead of points. Font size will be relative to either normal style or "
     "web-browser's default font.",
     false},
};

constexpr TVlxBuiltInVariable kChmVariables[] = {
    {"KeepTemporaryFiles", "Keep temporary files", "bool", "0", "", "", kKeepTemporaryFilesDescription, false},
    {"SaveImgSizeAsInches", "Force image sizes as Inches", "bool", "0", "", "",
     "Force image sizes and convert them from Pixels to Inches. This can produce better results for high resolution "
     "screens.",
     false},
};

// These rows are appended after the ePub default changes and are passed on to Mobi, which builds
// on the ePub list.
constexpr TVlxBuiltInVariable kEPubVariables[] = {
    {"KeepTemporaryFiles", "Keep temporary files", "bool", "0", "", "", kKeepTemporaryFilesDescription, false},
    {"BookId", "Book ID", "string", "", "", "", "Specify the unique book ID or ISBN.", false},
    {"CoverPicture", "Cover picture", "libpicture", "", "", "",
     "Specify the picture library item used as the cover picture for the book. Recommended formats are JPEG or PNG "
     "and size are 600x800 or 300x400.",
     false},
};

// The default has to be spelled exactly like one of the choices, since both are translated
// separately and should come out as the same text. "notsorted" travels in the extra field, which
// is copied without translation.
constexpr TVlxBuiltInVariable kMobiVariables[] = {
    {"MobiCompressionLvl", "Compression level", "enum", "Standard compression",
     "No compression|Standard compression|Kindle huffdic compression", "notsorted",
     "Specify the compression level for the final documentation.", true},
};

// None of these defaults is localised, so "doc" for VirtualFolder reaches the list unchanged in
// every interface language.
constexpr TVlxBuiltInVariable kQtHelpVariables[] = {
    {"AboutText", "About text", "memo", "", "", "",
     "Specify the text to replace the normal Qt Assistant about dialog text.", false},
    {"AboutIcon", "About icon", "libpicture", "", "", "",
     "Specify the library item to use as an icon to replace the normal Qt Assistant about dialog icon.", false},
    {"AboutMenuText", "About menu text", "string", "", "", "",
     "Specify the text to replace the normal Qt Assistant about item text in the Help menu.", false},
    {"AddressBarEnabled", "Address bar enabled", "bool", "0", "", "",
     "If disabled, users can't change the address bar visibility in Qt Assistant.", false},
    {"AddressBarVisible", "Address bar visible", "bool", "0", "", "",
     "Specify if the address bar should be shown by default.", false},
    {"ApplicationIcon", "Application icon", "libpicture", "", "", "",
     "Specify the library item to use as an icon to replace the normal Qt Assistant application icon.", false},
    {"DocumentationManagerEnabled", "Documentation manager enabled", "bool", "0", "", "",
     "If disabled, the documentation manager is not shown in Qt Assistant preference dialog.", false},
    {"FilterEnabled", "Filter enabled", "bool", "0", "", "",
     "If disabled, users can't change any filter when running Qt Assistant.", false},
    {"FilterVisible", "Filter visible", "bool", "0", "", "",
     "Specify if the filter toolbar should be shown by default.", false},
    {"FullTextSearchFallback", "Full text search fallback", "bool", "1", "", "",
     "If enabled, Qt Assistant will use full text search if a keyword can't be found in the index.", false},
    {"KeepTemporaryFiles", "Keep temporary files", "bool", "0", "", "", kKeepTemporaryFilesDescription, false},
    {"Namespace", "Namespace", "string", "", "", "", "Specify the unique documentation namespace.", false},
    {"VirtualFolder", "Virtual folder", "string", "doc", "", "",
     "Specify the virtual directory name in the specified namespace.", false},
};

// Start of the report chain, shared by Word and PDF. The title's default is display text and is
// translated, while "9" is copied as it stands.
constexpr TVlxBuiltInVariable kReportVariables[] = {
    {"TocTitle", "Table of contents title", "string", "Table of contents", "", "",
     "Specify the title to use for the table of contents.", true},
    {"HideCoverPage", "Hide the cover page", "bool", "0", "", "",
     "Hide the cover page for the generated documentation.", false},
    {"HideToc", "Hide the table of contents", "bool", "0", "", "",
     "Hide the table of contents for the generated documentation.", false},
    {"TocMaxLevels", "Number of levels in table of contents", "int", "9", "", "",
     "Maximum number of levels which will be displayed in the table of contents.", false},
};

constexpr TVlxBuiltInVariable kWordVariables[] = {
    {"GenerateRTFFormat", "Generate RTF format", "bool", "0", "", "",
     "Generate an RTF file instead of a DocX file. The RTF format is heavier but more compatible. Some formatting "
     "might be lost.",
     false},
};

constexpr TVlxBuiltInVariable kPdfVariables[] = {
    {"DoNotGenerateBkm", "Do not generate bookmarks", "bool", "0", "", "",
     "Do not generate any bookmarks in the PDF reader's bookmarks panel.", false},
};

// An empty text stays empty without a translation lookup. The pointer is dereferenced at once, so
// table rows must use "" and not null.
QString Translated(const char* aText) { return *aText ? vlx::VlxTranslate(aText) : QString(); }

// Translates what a user reads (name, description, choices) and copies id, kind and extra
// verbatim, so code can compare those in any interface language.
TVlxTemplateVariableInfo VariableFromRow(const TVlxBuiltInVariable& aRow) {
  TVlxTemplateVariableInfo variable;
  variable.id = QString::fromLatin1(aRow.id);
  variable.name = Translated(aRow.name);
  variable.kind = QString::fromLatin1(aRow.kind);
  // The row's flag decides: "Table of contents" is translated, whereas "0" or "doc" is taken
  // literally.
  variable.default_ = aRow.localisedDefault ? Translated(aRow.default_) : QString::fromLatin1(aRow.default_);
  QStringList choices;
  // Each choice is translated on its own and rejoined in the same order, so "Never|Ask
  // Before|Always" stays three choices. A translation must not contain "|", as it would read as an
  // extra choice. Without choices the joined text is empty.
  if (*aRow.values)
    for (const QString& choice : QString::fromLatin1(aRow.values).split(u'|'))
      choices.append(Translated(choice.toLatin1().constData()));
  variable.values = choices.join(u'|');
  variable.extra = QString::fromLatin1(aRow.extra);
  variable.description = Translated(aRow.description);
  return variable;
}

// The span lets tables of different lengths share this one loop.
void AppendRows(std::span<const TVlxBuiltInVariable> aRows, TVlxTemplateVariableInfoArray& aList) {
  for (const TVlxBuiltInVariable& row : aRows) aList.append(VariableFromRow(row));
}

// Looks only at entries from aFrom onwards, so a variable with the same id that was in the list
// before is left alone. An id that is not found changes nothing, and aDefault is stored
// untranslated.
void SetDefault(TVlxTemplateVariableInfoArray& aList, qsizetype aFrom, const QString& anId, const QString& aDefault) {
  for (qsizetype i = aFrom; i < aList.size(); ++i)
    if (aList[i].id == anId) aList[i].default_ = aDefault;
}

}  // namespace

void AddScriptVariables(TVlxTemplateVariableInfoArray& aList) { AppendRows(kScriptVariables, aList); }

void AddScriptHtmlVariables(TVlxTemplateVariableInfoArray& aList) {
  AddScriptVariables(aList);
  AppendRows(kScriptHtmlVariables, aList);
}

void AddChmVariables(TVlxTemplateVariableInfoArray& aList) {
  AddScriptHtmlVariables(aList);
  AppendRows(kChmVariables, aList);
}

// Reuses the HTML rows but reverses two of their defaults: NormalStyleExport goes from "1" to "0"
// and FontSizeAsPercent from "0" to "1".
void AddEPubVariables(TVlxTemplateVariableInfoArray& aList) {
  // Must be taken before the parent's rows are added. With two entries already in the list it is
  // 2, the parent's four rows take indexes 2 to 5, and the changes below touch 4 and 5.
  const qsizetype from = aList.size();
  AddScriptHtmlVariables(aList);
  SetDefault(aList, from, QStringLiteral("NormalStyleExport"), QStringLiteral("0"));
  SetDefault(aList, from, QStringLiteral("FontSizeAsPercent"), QStringLiteral("1"));
  AppendRows(kEPubVariables, aList);
}

// Going through the ePub function brings in its changed defaults as well as its rows: four HTML,
// three ePub and one Mobi row, eight in all.
void AddMobiVariables(TVlxTemplateVariableInfoArray& aList) {
  AddEPubVariables(aList);
  AppendRows(kMobiVariables, aList);
}

void AddQtHelpVariables(TVlxTemplateVariableInfoArray& aList) {
  AddScriptHtmlVariables(aList);
  AppendRows(kQtHelpVariables, aList);
}

// Does not build on the script rows, so report kinds get no CleanOutputDirectory variable.
void AddReportVariables(TVlxTemplateVariableInfoArray& aList) { AppendRows(kReportVariables, aList); }

void AddWordVariables(TVlxTemplateVariableInfoArray& aList) {
  AddReportVariables(aList);
  AppendRows(kWordVariables, aList);
}

void AddPdfVariables(TVlxTemplateVariableInfoArray& aList) {
  AddReportVariables(aList);
  AppendRows(kPdfVariables, aList);
}

void AddCustomVariablesForKind(const QString& aKind, TVlxTemplateVariableInfoArray& aList) {
  struct TKindRow {
    const char* kind;
    void (*add)(TVlxTemplateVariableInfoArray&);
  };
  // Adding a kind takes one row here. "code" and "html" map straight to the functions that the
  // other script kinds build on.
  static constexpr TKindRow kKinds[] = {
      {"chm", AddChmVariables},       {"code", AddScriptVariables},     {"pdf", AddPdfVariables},
      {"word", AddWordVariables},     {"epub", AddEPubVariables},       {"mobi", AddMobiVariables},
      {"qthelp", AddQtHelpVariables}, {"html", AddScriptHtmlVariables},
  };
  for (const TKindRow& row : kKinds)
    if (aKind == QLatin1String(row.kind)) {
      row.add(aList);
      return;
    }
}

}  // namespace vlx::generation
