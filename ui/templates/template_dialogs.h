// The template manager's small dialogs, thin over app/templates/template_dialogs.h: duplicate a
// template, a report level's text layout, a template variable, a file edited outside and an HTML
// tag override.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "app/templates/template_dialogs.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace vlx::editing {
class TCustomZediVeru;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class TVlxColorCombo;
class VUvazIrov;

class TwinTemplateDuplicate : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinTemplateDuplicate(QWidget* aParent = nullptr);
  ~TwinTemplateDuplicate() override;

  // The modal result; on OK the new name and kind, else both empty.
  int DuplicateTemplate(const generation::TVlxTemplateInfo& aTemplate, QString& aNewName, QString& aNewKind);
  void accept() override;

  QLineEdit* NameEdit() const { return FName; }
  QRadioButton* PdfButton() const { return FPdf; }
  QRadioButton* WordButton() const { return FWord; }

 private:
  std::unique_ptr<app::TVlxTemplateDuplicate> FModel;
  QLineEdit* FName = nullptr;
  QLabel* FKindLabel = nullptr;
  QRadioButton* FPdf = nullptr;
  QRadioButton* FWord = nullptr;
};

class TwinReportTemplateTextLayout : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinReportTemplateTextLayout(QWidget* aParent = nullptr);
  ~TwinReportTemplateTextLayout() override;

  // The modal result; on OK aFontInfo takes the edited values.
  int EditFontInfo(generation::TVlxReportTemplateFontInfo& aFontInfo, app::TTextLayoutMode aMode);
  bool Modified() const { return FModel && FModel->Modified(); }
  // The preview's document, for tests.
  editing::TCustomZediVeru& Preview() const { return *FPreviewControl; }

 private:
  void Fill();
  void Changed();
  QWidget* Row(const QString& aCaption, QWidget* aField);

  std::unique_ptr<app::TVlxTextLayoutEditor> FModel;
  bool FFilling = false;
  QFontComboBox* FFontName = nullptr;
  QComboBox* FFontSize = nullptr;
  QToolButton *FBold = nullptr, *FItalic = nullptr, *FUnderline = nullptr;
  QWidget* FAlignRow = nullptr;
  QToolButton* FAlign[4] = {};
  TVlxColorCombo *FFontColor = nullptr, *FBackColor = nullptr, *FBorderColor = nullptr;
  QComboBox* FNumbering = nullptr;
  QGroupBox* FPageNumberGroup = nullptr;
  QCheckBox* FShowPageNumber = nullptr;
  QLineEdit* FLeader = nullptr;
  QSpinBox *FIndentLeft = nullptr, *FIndentRight = nullptr, *FSpaceBefore = nullptr, *FSpaceAfter = nullptr;
  QCheckBox* FPageBreak = nullptr;
  QToolButton* FBorders[4] = {};  // top, bottom, left, right
  QSpinBox* FBorderSize = nullptr;
  QSpinBox* FOffsets[4] = {};  // top, bottom, left, right
  std::unique_ptr<model::TZVStyle> FPreviewStyle;
  std::unique_ptr<editing::TCustomZediVeru> FPreviewControl;
  VUvazIrov* FPreview = nullptr;
};

class TwinTemplateVariable : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinTemplateVariable(QWidget* aParent = nullptr);
  ~TwinTemplateVariable() override;

  // The new variable (the caller appends it), or none when cancelled.
  std::optional<generation::TVlxHtmlBasedTemplateVariable> NewVariable(
      const generation::TVlxHtmlBasedTemplateVariableList& aList);
  // True after OK, with aVariable updated.
  bool EditVariable(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                    generation::TVlxHtmlBasedTemplateVariable& aVariable);
  void accept() override;

  QLineEdit* Field(const QString& anObjectName) const;
  QComboBox* KindBox() const { return FKind; }

 private:
  bool Run(const generation::TVlxHtmlBasedTemplateVariableList& aList,
           generation::TVlxHtmlBasedTemplateVariable& aVariable, bool isNew);
  app::TVlxTemplateVariableEditor::TFields Fields() const;
  void UpdateOptions();

  std::unique_ptr<app::TVlxTemplateVariableEditor> FModel;
  QComboBox* FKind = nullptr;
  QWidget* FOptionsRow = nullptr;
};

class TwinEditExternalFile : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinEditExternalFile(QWidget* aParent = nullptr);
  ~TwinEditExternalFile() override;

  // The modal result; 0 when the working copy could not be made.
  int EditFile(const QString& aFilePath);
  int EditFileWith(const QString& aFilePath);

  // Starts a program detached; QProcess by default.
  std::function<bool(const QStringList&)> Launch;
  // Which application opens the file: one of the list, or a program the user picks (its argv);
  // empty when cancelled. A chooser dialog by default.
  std::function<QStringList(app::TVlxExternalFileEdit&)> ChooseCommand;

  app::TVlxExternalFileEdit& Edit() { return FEdit; }

 private:
  int Run(const QString& aFilePath, bool doChoose);
  QStringList ChooseWithDialog(app::TVlxExternalFileEdit& anEdit);

  app::TVlxExternalFileEdit FEdit;
};

class TwinTemplateHtmlTag : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinTemplateHtmlTag(QWidget* aParent = nullptr);
  ~TwinTemplateHtmlTag() override;

  int NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind aTagKind, services::TVlxCliServiceTemplateHtmlTag& aNewTag);
  int EditHtmlTag(services::TVlxCliServiceTemplateHtmlTag& anHtmlTag);
  // The extensions label's click: the list editor over its items.
  void EditExtensions();

  // The list editor (the list, changed in place); TwinListEditor by default.
  std::function<bool(QStringList&)> EditList;

  QLabel* ExtensionsLabel() const { return FExtensions; }
  QPlainTextEdit* Content() const { return FContent; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  QLabel* FKind = nullptr;
  QLabel* FExtensions = nullptr;
  QPlainTextEdit* FContent = nullptr;
};

}  // namespace vlx::ui
