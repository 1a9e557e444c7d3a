// What the template manager's small dialogs decide, without a window: the copy of a template, a
// report template's text layout with its preview, an HTML-based template's variable, a file
// edited by an outside application, and an HTML tag override.
#pragma once

#include <QString>
#include <QStringList>

#include "generation/generator_types.h"
#include "generation/html_based_template.h"
#include "generation/report_template.h"
#include "services/template_html_tags.h"

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::app {

// "Duplicate template": a name, and for a report template the kind of the copy.
class TVlxTemplateDuplicate {
 public:
  explicit TVlxTemplateDuplicate(const generation::TVlxTemplateInfo& aTemplate) : FTemplate(aTemplate) {}

  // The kind choice shows only for "word" and "pdf" templates.
  bool KindChoiceVisible() const;
  // A "word" template's copy defaults to PDF, any other to Word.
  bool PdfPreselected() const;
  // The refusal shown on OK (the dialog stays), or empty.
  QString CheckClose(const QString& aTypedName, bool isPdfChecked, bool isWordChecked) const;
  // Letters, digits, spaces and underscores of the typed name (accents removed), trimmed.
  QString NewName(const QString& aTypedName) const;
  QString NewKind(bool isPdfChecked) const;

 private:
  generation::TVlxTemplateInfo FTemplate;
};

enum class TTextLayoutMode { tlmToc = 0, tlmTitle = 1 };

// "Text layout": one font and paragraph description of a report template, edited on a copy.
class TVlxTextLayoutEditor {
 public:
  TVlxTextLayoutEditor(const generation::TVlxReportTemplateFontInfo& aFontInfo, TTextLayoutMode aMode);

  generation::TVlxReportTemplateFontInfo& FontInfo() { return FFontInfo; }
  TTextLayoutMode Mode() const { return FMode; }
  // Alignment and page break for a title level; page number and leader for a contents level.
  bool AlignmentVisible() const { return FMode == TTextLayoutMode::tlmTitle; }
  bool PageNumberVisible() const { return FMode == TTextLayoutMode::tlmToc; }
  bool Modified() const { return FModified; }
  void SetModified() { FModified = true; }

  // The size box's text; 10 when it is no number.
  static int ReadFontSize(const QString& aText);
  // A spin box's text; 0 when it is no number.
  static int ReadSpin(const QString& aText);

  // The preview document: one paragraph "Topic title preview" in the layout, after the numbers
  // 1, 2, 3, 4 in the numbering format; for a contents level with page numbers, a right tab with
  // the leader at aTextWidth - 1 - the right indent and "123".
  void BuildPreview(model::TCustomZVData& aData, int aTextWidth) const;

 private:
  generation::TVlxReportTemplateFontInfo FFontInfo;
  TTextLayoutMode FMode;
  bool FModified = false;
};

// "Template Variable": a new variable (the id editable) or an existing one (the id fixed).
class TVlxTemplateVariableEditor {
 public:
  TVlxTemplateVariableEditor(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                             const generation::TVlxHtmlBasedTemplateVariable& aVariable, bool isNew);

  struct TFields {
    QString Id, Name, Description, Kind, DefaultValue, Options;
    QString NameDE, DescriptionDE, NameFR, DescriptionFR, NameES, DescriptionES;
  };
  // The controls' values for the variable (the options as comma-separated, quoted where needed).
  TFields Fields() const;
  bool IdEditable() const { return FNew; }
  static bool OptionsVisible(const QString& aKindText) { return aKindText == QStringLiteral("enum"); }
  static QStringList KindTexts();

  // The refusal shown on OK, or empty.
  QString CheckClose(const TFields& aFields) const;
  // The variable as stored on OK: the id only when editable, the options only for "enum".
  generation::TVlxHtmlBasedTemplateVariable Store(const TFields& aFields) const;

 private:
  const generation::TVlxHtmlBasedTemplateVariableList& FList;
  generation::TVlxHtmlBasedTemplateVariable FVariable;
  bool FNew;
};

// A list as comma-separated text, an item in double quotes when it holds a comma, a quote or a
// blank (a quote doubled inside), and back.
QString CommaText(const QStringList& aList);
QStringList FromCommaText(const QString& aText);

// "HTML Tag": the extensions label and the content of one tag override.
class TVlxTemplateHtmlTagEditor {
 public:
  explicit TVlxTemplateHtmlTagEditor(const services::TVlxCliServiceTemplateHtmlTag& aTag) : FTag(aTag) {}

  static QString AllText();  // "<all>"
  QString KindText() const { return FTag.KindAsString(); }
  // The extensions joined with ",", or "<all>".
  QString ExtensionsText() const;
  // The list the list editor starts with: the label's items in lower case, none for "<all>".
  static QStringList ListForEditor(const QString& aLabel);
  // The label after the list editor's OK.
  static QString LabelFromList(const QStringList& aList);
  // The tag on OK.
  services::TVlxCliServiceTemplateHtmlTag Store(const QString& aLabel, const QString& aContent) const;

 private:
  services::TVlxCliServiceTemplateHtmlTag FTag;
};

// An outside application installed for a file's type (a desktop entry).
struct TVlxExternalApplication {
  QString Name;
  QStringList Command;  // the entry's command line, split
  bool operator==(const TVlxExternalApplication&) const = default;
};

// "Edit file...": a working copy in the session's folder, edited outside, copied back on finish.
class TVlxExternalFileEdit {
 public:
  TVlxExternalFileEdit() = default;
  ~TVlxExternalFileEdit();
  TVlxExternalFileEdit(const TVlxExternalFileEdit&) = delete;
  TVlxExternalFileEdit& operator=(const TVlxExternalFileEdit&) = delete;

  static QString CreateFailedText() { return QStringLiteral("Couldn't create temporary file for external editor."); }
  // Makes the working copy; false (the message shown) when the file does not exist or cannot be
  // copied.
  bool Begin(const QString& aFilePath);
  const QString& InitialFilePath() const { return FInitialFilePath; }
  const QString& TempFilePath() const { return FTempFilePath; }
  // "Finish Editing" copies the working copy over the file; either way the copy is deleted.
  void Finish(bool isFinished);

  // The argv that opens the working copy with the desktop's default application.
  QStringList DefaultCommand() const;
  // The argv that opens the working copy with anApplication (its field codes replaced).
  QStringList CommandFor(const TVlxExternalApplication& anApplication) const;
  // The applications whose desktop entries name the file's type, by name; aDataFolders defaults
  // to the XDG data folders.
  QList<TVlxExternalApplication> ApplicationsFor(const QStringList& aDataFolders = {}) const;

 private:
  QString FInitialFilePath;
  QString FTempFilePath;
};

}  // namespace vlx::app
