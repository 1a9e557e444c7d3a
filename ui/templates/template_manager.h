// The template manager window (TwinEditTemplate), thin over app/templates/template_manager.h: the
// template row (new, rename, delete, duplicate, the list, open location), the HTML-based page
// (general settings, variables, script files, assets, HTML tags) and the report page (page
// settings, cover, headers and footers, contents and title levels), "Save" and "Close". The
// dialogs it opens are those of ui/templates/template_dialogs.h and the script window.
#pragma once

#include <QByteArray>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/templates/html_template_page.h"
#include "app/templates/template_manager.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeru;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class VUvazIrov;

// The content editor that edits a report template's cover, header or footer (ZVF bytes in and
// out); its modal result. Until one is set, those parts cannot be edited (Cancel).
using TVlxTemplatePartEditor = std::function<int(QWidget* aParent, QByteArray& aZVF)>;
void SetTemplatePartEditor(TVlxTemplatePartEditor anEditor);

// The assets tree: drags stay inside it and are handed to OnDrop instead of moving items.
class TVlxAssetTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TVlxAssetTree(QWidget* aParent = nullptr);
  std::function<void(QTreeWidgetItem* aTarget, app::TVlxAssetDropPosition aPosition)> OnDrop;

 protected:
  void dragEnterEvent(QDragEnterEvent* anEvent) override;
  void dropEvent(QDropEvent* anEvent) override;
};

class TwinEditTemplate : public TVlxDialogBase, private app::IVlxTemplateManagerDialogs {
  Q_OBJECT
 public:
  // aSession: the run's session for the script window (may be null).
  TwinEditTemplate(generation::TVlxTemplates& aCatalogue, data::TVlxDataSession* aSession, QWidget* aParent = nullptr);
  ~TwinEditTemplate() override;

  // Shows the window modally on the template (name and kind) or the first one; the modal result
  // (1 after "Save", else 2).
  int EditTemplates(const QString& anInitialTemplateName, const QString& anInitialTemplateKind);
  void done(int aResult) override;

  app::TVlxTemplateManager& Manager() { return FManager; }
  QComboBox* TemplateList() const { return FTemplateList; }
  QLabel* StandardWarning() const { return FWarningText; }
  // The pages' selectors ("Edit template..." galleries) and controls, for tests.
  QListWidget* HtmlGallery() const { return FHtmlGallery; }
  QListWidget* ReportGallery() const { return FReportGallery; }
  QStackedWidget* Pages() const { return FPages; }
  QTreeWidget* Variables() const { return FVariables; }
  QListWidget* Scripts() const { return FScripts; }
  TVlxAssetTree* Assets() const { return FAssets; }
  QTreeWidget* Tags() const { return FTags; }
  // The level views (contents, titles) and their documents.
  VUvazIrov* LevelView(bool isToc) const { return isToc ? FTocView : FTitleView; }
  editing::TCustomZediVeru& LevelDocument(bool isToc) const { return isToc ? *FTocControl : *FTitleControl; }
  // The tree item of an asset path ("/assets/site.css"); null when none.
  QTreeWidgetItem* AssetItem(const QString& anAssetPath) const;
  // Ends a drag of the selected assets on aTarget.
  void DropAssets(QTreeWidgetItem* aTarget, app::TVlxAssetDropPosition aPosition);

  // The dialogs the window opens; tests answer them (the real dialogs by default).
  std::function<QString(const QString& aCaption, const QString& aPrompt, const QString& aDefault)> AskText;
  std::function<QString()> ChooseFile;
  std::function<int(QString&, QString&, std::function<bool(const QString&)>)> ScriptWindow;
  std::function<int(const QString&, bool)> ExternalEditor;

 private:
  struct THtmlControls;
  struct TReportControls;

  // IVlxTemplateManagerDialogs
  QString InputText(const QString& aCaption, const QString& aPrompt, const QString& aDefault) override;
  int DuplicateTemplate(const generation::TVlxTemplateInfo& aTemplate, QString& aNewName, QString& aNewKind) override;
  std::optional<generation::TVlxHtmlBasedTemplateVariable> NewVariable(
      const generation::TVlxHtmlBasedTemplateVariableList& aList) override;
  bool EditVariable(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                    generation::TVlxHtmlBasedTemplateVariable& aVariable) override;
  int EditTemplateScript(QString& aName, QString& aText, std::function<bool(const QString&)> aCheck) override;
  int EditExternalFile(const QString& aFilePath, bool doChooseProgram) override;
  int NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind aKind,
                 services::TVlxCliServiceTemplateHtmlTag& aTag) override;
  int EditHtmlTag(services::TVlxCliServiceTemplateHtmlTag& aTag) override;
  QString ChooseImportFile() override;
  void OpenFolder(const QString& aFolder) override;
  int EditFontInfo(generation::TVlxReportTemplateFontInfo& aFontInfo, app::TTextLayoutMode aMode) override;
  int EditStream(QByteArray& aZVF) override;

  void BuildTemplateRow(QWidget* aParent);
  QWidget* BuildHtmlPage();
  QWidget* BuildReportPage();
  // Runs a command, then shows the manager's state (the pages filled again after a load).
  void Run(const std::function<void()>& aCommand);
  void ShowState();
  void FillHtmlPage();
  void FillVariables();
  void FillScripts();
  void FillAssets();
  void FillTags();
  void FillReportPage();
  void FillLevels();
  void UpdateCommands();
  QList<app::TVlxAssetNode*> SelectedAssets() const;
  app::TVlxAssetNode* FocusedAsset() const;
  void AssetRenamed(QTreeWidgetItem* anItem);
  void ScriptRenamed(QListWidgetItem* anItem);
  void resizeEvent(QResizeEvent* anEvent) override;

  data::TVlxDataSession* FSession;
  app::TVlxTemplateManager FManager;
  int FShownLoad = -1;
  bool FFilling = false;
  QComboBox* FTemplateList = nullptr;
  QPushButton* FRename = nullptr;
  QPushButton* FDelete = nullptr;
  QLabel* FWarningIcon = nullptr;
  QLabel* FWarningText = nullptr;
  QStackedWidget* FPages = nullptr;
  QListWidget* FHtmlGallery = nullptr;
  QListWidget* FReportGallery = nullptr;
  QTreeWidget* FVariables = nullptr;
  QListWidget* FScripts = nullptr;
  TVlxAssetTree* FAssets = nullptr;
  QTreeWidget* FTags = nullptr;
  std::unique_ptr<model::TZVStyle> FTocStyle, FTitleStyle;
  std::unique_ptr<editing::TCustomZediVeru> FTocControl, FTitleControl;
  VUvazIrov* FTocView = nullptr;
  VUvazIrov* FTitleView = nullptr;
  std::unique_ptr<THtmlControls> FHtml;
  std::unique_ptr<TReportControls> FReport;
};

class TVlxRibbon;
class VUvazIrov;

// The "Templates Editor" command (actnTemplatesEditor) in the ribbon's "Templates" group: the
// manager on the first template.
void InstallTemplateManagerCommand(TVlxRibbon& aRibbon, data::TVlxDataSession* aSession, QWidget* aWindow);

// The template manager over the catalogue of the session's generation part, on a template (name
// and kind; both empty: the first one); the modal result. Raises rtl::Exception when the session
// has no catalogue.
int ShowTemplateManager(data::TVlxDataSession& aSession, const QString& aKind, const QString& aName,
                        QWidget* aParent = nullptr);

}  // namespace vlx::ui
