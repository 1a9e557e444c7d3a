// The generation window's per-build tabs without widgets: the template settings, the option and
// variable overrides, the CHM window and the PDF output of the current build. Loading a tab
// reads only (a build shown makes no rows); every edit is written at once, an absent key reading
// as the default of the build settings table (generation/build_meta_keys.h). Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::generation {
class TVlxTemplates;
}

namespace vlx::app {

inline const QString UseDefaultValue = QStringLiteral("<use default value>");

// An item of a choice list and the value it stores.
struct TVlxMetaChoice {
  QString Caption;
  QString Value;
};

// A row of "Template settings".
struct TVlxTemplateSettingRow {
  int Index = 0;  // the variable's place in the template
  QString Id;
  QString Caption;
  QString Kind;         // lower case: string, memo, int, bool, color, enum, libpicture
  QStringList Items;    // enum and libpicture choices
  QString Value;        // what the row shows
  QString Description;  // "description (default: text)"
};

// A row of "Variables overrides".
struct TVlxVariableOverrideRow {
  QString Id;
  QString Caption;
  QString Value;  // stored, possibly empty
  // What the row shows: the value, or "<use default value>" in grey.
  QString Shown() const { return Value.isEmpty() ? UseDefaultValue : Value; }
  bool Grey() const { return Value.isEmpty() || Value == UseDefaultValue; }
};

// The option overrides of a build as the tab shows them.
struct TVlxOptionOverrides {
  QString Title, Author, Version, Copyright, Summary, Comment;
  int DefaultTopic = 0;  // item of TopicChoices
  int Language = 0;      // item of LanguageChoices
  int Charset = 0;       // item of CharsetChoices
};

// The CHM tab's eleven toolbar buttons, in their order: caption and key.
struct TVlxChmButton {
  const char* Caption;
  const char* Key;
};
const std::vector<TVlxChmButton>& ChmButtons();

// The PDF tab's choice lists, in item order.
const QStringList& PdfPageLayouts();
const QStringList& PdfPageModes();
const QStringList& PdfViewerModes();  // with their keys by PdfViewerModeKeys
const QStringList& PdfViewerModeKeys();
const QStringList& PdfCompressionLevels();
const QStringList& PdfEncryptionLevels();
const QStringList& PdfPrintings();
const QStringList& PdfCopyings();
const QStringList& PdfModifyings();
const QStringList& PdfModifyingKeys();
const QStringList& PdfFontEmbeddings();

class TVlxBuildMetaTabs {
 public:
  TVlxBuildMetaTabs(data::TVlxDataSession& aSession, generation::TVlxTemplates* aTemplates);

  // The user-interface language (7 German, 9 English, 10 Spanish, 12 French).
  int LanguageId = 9;
  // The date/time format dialog in override mode over the eleven formats; true when confirmed.
  std::function<bool(QStringList&)> EditDateTimeFormats;

  // Reads every tab of anId ("" for none); nothing is written.
  void Load(const QString& anId);
  const QString& Build() const { return FBuild; }

  // --- template settings ---
  const std::vector<TVlxTemplateSettingRow>& TemplateRows() const { return FTemplateRows; }
  // Stores aText (a check box's "True"/"False", a colour's decimal number, a picture's caption).
  void SetTemplateSetting(int aRow, const QString& aText);

  // --- options overrides ---
  const std::vector<TVlxMetaChoice>& TopicChoices() const { return FTopics; }
  const std::vector<TVlxMetaChoice>& LanguageChoices() const { return FLanguages; }
  const std::vector<TVlxMetaChoice>& CharsetChoices() const { return FCharsets; }
  const TVlxOptionOverrides& Overrides() const { return FOverrides; }
  // aField: "caption", "author", "version", "copyright", "summary" or "comment"; an empty text
  // removes the override.
  void SetOverrideText(const QString& aField, const QString& aText);
  void SetDefaultTopic(int anItem);
  void SetLanguage(int anItem);
  void SetCharset(int anItem);
  void ResetOverrides();
  // "Customize..." of the date and time formats; true when they were stored.
  bool CustomizeDateTimeFormats();

  // --- variables overrides ---
  const std::vector<TVlxVariableOverrideRow>& VariableRows() const { return FVariables; }
  void SetVariableOverride(int aRow, const QString& aText);

  // --- CHM and PDF settings ---
  bool Bool(const QString& aKey) const;
  int Int(const QString& aKey) const;
  QString Text(const QString& aKey) const;
  QStringList List(const QString& aKey) const;
  void SetBool(const QString& aKey, bool aValue);
  void SetInt(const QString& aKey, int aValue);
  void SetText(const QString& aKey, const QString& aValue);
  void SetList(const QString& aKey, const QStringList& aValue);
  // The eleven buttons' states stored together, in ChmButtons order.
  void SetChmButtons(const std::vector<bool>& aStates);
  void ResetChmButtons();
  void ResetChmPosition();
  void ResetChmTabs();
  // "Printing:" and "Copying:" as one index over their two keys.
  int PrintingIndex() const;
  void SetPrintingIndex(int anIndex);
  int CopyingIndex() const;
  void SetCopyingIndex(int anIndex);
  void ResetPdfViewer();

 private:
  void LoadTemplateRows();
  void LoadOverrides();
  void LoadVariables();

  data::TVlxDataSession& FSession;
  generation::TVlxTemplates* FTemplates;
  QString FBuild;
  std::vector<TVlxTemplateSettingRow> FTemplateRows;
  std::vector<TVlxMetaChoice> FTopics, FLanguages, FCharsets;
  TVlxOptionOverrides FOverrides;
  std::vector<TVlxVariableOverrideRow> FVariables;
};

}  // namespace vlx::app
