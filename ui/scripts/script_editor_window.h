// The script window (TwinScriptEditor): writes, loads, saves, builds and runs scripts against the
// open project over its controller (app/scripts/script_editor.h), or edits one template script's
// name and text for the template editor. The code editor has line numbers and colours the text
// through the syntax service's tables; the message list below it follows the output. The window
// frees itself when closed without a modal loop (the "Script Editor" command's road).
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <functional>
#include <memory>

#include "app/scripts/script_editor.h"
#include "app/scripts/script_highlighting.h"
#include "ui/kit/dialog_base.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace vlx::ui {

// Colours a document by ScriptHighlightSpans over its whole text.
class TVlxScriptHighlighter : public QSyntaxHighlighter {
 public:
  TVlxScriptHighlighter(QTextDocument* aDocument, bool isTemplateMode);
  void SetTemplateMode(bool isTemplateMode);

 protected:
  void highlightBlock(const QString& aText) override;

 private:
  bool FTemplateMode;
  // Set by every change of the text, before the blocks it touched are coloured again.
  bool FStale = true;
  QList<app::TVlxHighlightSpan> FSpans;
};

// A plain-text code editor with a line-number gutter; Return keeps the line's indent, Tab types a
// tab, no wrapping.
class TVlxCodeEditor : public QPlainTextEdit {
 public:
  explicit TVlxCodeEditor(QWidget* aParent = nullptr);
  int GutterWidth() const;
  void PaintGutter(QPaintEvent* anEvent);

 protected:
  void resizeEvent(QResizeEvent* anEvent) override;
  void keyPressEvent(QKeyEvent* anEvent) override;

 private:
  QWidget* FGutter;
};

class TwinScriptEditor : public TVlxDialogBase, private app::IVlxScriptEditorView {
  Q_OBJECT
 public:
  // aSession: the run's session (may be null); anEngine: a new engine of the services when null.
  explicit TwinScriptEditor(data::TVlxDataSession* aSession, QWidget* aParent = nullptr,
                            std::shared_ptr<generation::IVlxGeneratorScripter> anEngine = {});
  ~TwinScriptEditor() override;

  // Loads and runs aScriptPath as the window shows, modally; the modal result.
  int ShowAndRunScript(const QString& aScriptPath);
  // Template mode, modally: after OK (1) the name and text come back through the arguments.
  int EditTemplateScript(QString& aScriptName, QString& aScriptContent,
                         app::TScriptEditorCheckUniqueName aCheckUniqueName);
  // The "Script Editor" command's window: not modal, on top, freed when closed.
  void ShowModeless();

  app::TVlxScriptEditor& Controller() { return FController; }
  TVlxCodeEditor* Editor() const { return FEditor; }
  QListWidget* Messages() const { return FMessages; }
  QLineEdit* ScriptName() const { return FScriptName; }
  // The file dialogs (the general dialogs by default); tests answer them.
  std::function<QString(const app::TVlxFileDialogRequest&, bool isSave)> ChooseFile;

  void done(int aResult) override;

 protected:
  void showEvent(QShowEvent* anEvent) override;

 private:
  QString ScriptText() const override;
  void SetScriptText(const QString& aText, int aLine, int aColumn) override;
  bool IsModified() const override;
  void SetModified(bool isModified) override;
  void ClearMessages() override;
  void AddMessage(const QString& aLine) override;
  QString ScriptNameText() const override;
  void SetScriptNameText(const QString& aName) override;
  QString ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) override;
  QString ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest) override;

  void ApplyMode();
  void FillScriptsMenu();
  void CheckNameBox();
  // Runs a command of the window; a failure is shown, the window stays.
  void Run(const std::function<void()>& aCommand);

  app::TVlxScriptEditor FController;
  TVlxCodeEditor* FEditor = nullptr;
  TVlxScriptHighlighter* FHighlighter = nullptr;
  QListWidget* FMessages = nullptr;
  QWidget* FNameLabel = nullptr;
  QLineEdit* FScriptName = nullptr;
  QToolButton* FNew = nullptr;
  QToolButton* FLoad = nullptr;
  QToolButton* FSave = nullptr;
  QToolButton* FRun = nullptr;
  QMenu* FScriptsMenu = nullptr;
  bool FShownOnce = false;
};

}  // namespace vlx::ui
