// The template manager without a window: the list of installed templates, the current template
// and its modified state, the file commands (new, duplicate, rename, delete, open location) and
// the save of the current template's model. The pages of the HTML-based and the report templates
// are controllers of their own (html_template_page.h, report_template_page.h) over the models the
// manager loads. Built-in ("standard") templates are never written: every command that would
// change one refuses, and saving one does nothing.
//
// Messages go through the user-notification service; the input box, the dialogs and the file
// explorer through IVlxTemplateManagerDialogs, which the window implements and tests script.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/templates/template_dialogs.h"
#include "generation/generator_types.h"

namespace vlx::generation {
class TVlxTemplates;
}

namespace vlx::app {

class TVlxHtmlTemplatePage;
class TVlxReportTemplatePage;

class IVlxTemplateManagerDialogs {
 public:
  virtual ~IVlxTemplateManagerDialogs() = default;
  // An input box; empty when cancelled.
  virtual QString InputText(const QString& aCaption, const QString& aPrompt, const QString& aDefault) = 0;
  // The duplicate dialog: its modal result, the new name and kind on OK.
  virtual int DuplicateTemplate(const generation::TVlxTemplateInfo& aTemplate, QString& aNewName,
                                QString& aNewKind) = 0;
  virtual std::optional<generation::TVlxHtmlBasedTemplateVariable> NewVariable(
      const generation::TVlxHtmlBasedTemplateVariableList& aList) = 0;
  virtual bool EditVariable(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                            generation::TVlxHtmlBasedTemplateVariable& aVariable) = 0;
  // The script window in template mode; 1 with the name and text updated.
  virtual int EditTemplateScript(QString& aName, QString& aText, std::function<bool(const QString&)> aCheck) = 0;
  // The external file editor on a file ("Edit", or "Edit with..." when doChooseProgram); its result.
  virtual int EditExternalFile(const QString& aFilePath, bool doChooseProgram) = 0;
  virtual int NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind aKind,
                         services::TVlxCliServiceTemplateHtmlTag& aTag) = 0;
  virtual int EditHtmlTag(services::TVlxCliServiceTemplateHtmlTag& aTag) = 0;
  // The open dialog for an asset to import ("All Files  (*.*)|*.*"); empty when cancelled.
  virtual QString ChooseImportFile() = 0;
  virtual void OpenFolder(const QString& aFolder) = 0;
  // The text layout dialog on one level of a report template.
  virtual int EditFontInfo(generation::TVlxReportTemplateFontInfo& aFontInfo, TTextLayoutMode aMode) = 0;
  // The content editor popup on a rich-text part (ZVF bytes); 1 when confirmed. Cancel until the
  // window has a popup editor.
  virtual int EditStream(QByteArray& aZVF) {
    (void)aZVF;
    return 2;
  }
};

// One entry of the template list.
struct TVlxTemplateListEntry {
  QString Text;   // the name, then " (Standard)" for a built-in template
  QString Value;  // "[kind] name", then the same suffix
  QString Kind;
  int ImageIndex = -1;  // of the window's small images
};

class TVlxTemplateManager {
 public:
  TVlxTemplateManager(generation::TVlxTemplates& aCatalogue, IVlxTemplateManagerDialogs& aDialogs);
  ~TVlxTemplateManager();
  TVlxTemplateManager(const TVlxTemplateManager&) = delete;
  TVlxTemplateManager& operator=(const TVlxTemplateManager&) = delete;

  // The kinds of the "New template" menu, in its order, with their captions.
  struct TKindCommand {
    const char* Kind;
    const char* Caption;
  };
  static const QList<TKindCommand>& NewTemplateCommands();
  static QString StandardSuffix();  // " (Standard)"
  static QString EntryValue(const generation::TVlxTemplateInfo& aTemplate);
  // A value read back: the kind between "[" and the first "]" from the fourth character on, in
  // lower case; the name after the first space from there, the standard suffix removed.
  static void ParseEntryValue(const QString& aValue, QString& aName, QString& aKind);
  // The small image of a kind's entries; -1 for a kind that is not listed.
  static int KindImageIndex(const QString& aKind);

  // Rescans the catalogue and rebuilds the entries (templates of the seven kinds only, by text).
  void RefreshTemplateList();
  const QList<TVlxTemplateListEntry>& Entries() const { return FEntries; }
  // The entry whose parsed name and kind equal the arguments exactly; -1 when none does.
  int IndexOf(const QString& aName, const QString& aKind) const;
  // The entry of the current template; -1 when none is current.
  int CurrentIndex() const;

  // The window shows: the list refreshed, the initial template (both values set) or else the
  // first entry selected. A template that no longer exists selects nothing.
  void Show(const QString& anInitialName, const QString& anInitialKind);
  // The user chose an entry; false when the discard question kept the current template.
  bool SelectEntry(int anIndex);
  bool SelectTemplate(const QString& aName, const QString& aKind);

  const generation::TVlxTemplateInfo& CurrentTemplate() const { return FCurrentTemplate; }
  // Through ConfirmDiscard: false (nothing changed) when the user cancels; else the template
  // becomes current and its page is loaded.
  bool SetCurrentTemplate(const generation::TVlxTemplateInfo& aTemplate);
  bool HasTemplate() const { return !FCurrentTemplate.name.isEmpty(); }
  bool IsStandard() const { return FCurrentTemplate.standard; }
  // Nothing may change: no template, or a standard one.
  bool ReadOnly() const { return !HasTemplate() || IsStandard(); }
  generation::TVlxTemplateGroup CurrentGroup() const;
  // Counts the loads of the pages, so a view knows when to fill them again.
  int LoadCount() const { return FLoadCount; }

  bool Modified() const { return FModified; }
  // Every edit of a page; ignored while the pages are filled and for a read-only template.
  void SetModified();
  bool RefreshingUI() const { return FRefreshingUI; }
  void SetRefreshingUI(bool isRefreshing) { FRefreshingUI = isRefreshing; }

  static QString DiscardQuestion();
  // True when nothing is modified, or the user answers No (the edits are dropped and the page
  // loaded again) or Yes and the save succeeds; false on Cancel.
  bool ConfirmDiscard();
  // Writes the current model to the template's "template.info" (and its files) when modified and
  // not standard. A failed write is shown with its reason, keeps the template modified and answers
  // false. After a write the page is loaded again from the folder.
  bool SaveTemplate();

  // "Save": true when the window may close.
  bool SaveAndClose();
  // "Close" or the window frame: true when the window may close.
  bool CanClose();

  // The commands of the template row.
  void CreateTemplate(const QString& aKind);
  // Copies aSource into the user folder as aRequestedName of aKind and selects it; false (shown)
  // when refused or failed.
  bool DuplicateTemplate(const generation::TVlxTemplateInfo& aSource, const QString& aRequestedName,
                         const QString& aKind);
  void Duplicate();
  void Rename();
  void Delete();
  // "Open location": true when the window closes.
  bool OpenLocation();

  generation::TVlxTemplates& Catalogue() { return FCatalogue; }
  IVlxTemplateManagerDialogs& Dialogs() { return FDialogs; }
  TVlxHtmlTemplatePage& HtmlPage() const { return *FHtmlPage; }
  TVlxReportTemplatePage& ReportPage() const { return *FReportPage; }

 private:
  void LoadPages();
  void ShowError(const QString& aTitle, const QString& aText);
  // The user template root; empty when none is set.
  QString UserRoot() const;
  // aFolder resolved inside the user root (a template folder, never the root); empty when it is
  // not in it.
  QString UserTemplateFolder(const QString& aFolder) const;
  QString FilterName(const QString& aText) const;

  generation::TVlxTemplates& FCatalogue;
  IVlxTemplateManagerDialogs& FDialogs;
  QList<TVlxTemplateListEntry> FEntries;
  generation::TVlxTemplateInfo FCurrentTemplate;
  bool FRefreshingUI = false;
  bool FModified = false;
  int FLoadCount = 0;
  std::unique_ptr<TVlxHtmlTemplatePage> FHtmlPage;
  std::unique_ptr<TVlxReportTemplatePage> FReportPage;
};

}  // namespace vlx::app
