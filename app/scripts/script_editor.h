// The script window's work without a window: its own script engine (the whole script API, the
// window's generator information object, every printed text a line of the message list), the
// build and run with their report lines, loading and saving script files, the question before
// the text is left, and the template mode, where the window edits one template script's name and
// text and neither runs nor writes anything. The window (ui/scripts) implements the view and
// shows what the controller decides. Main thread only; a build or run must not nest.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/menus/run_time_menus.h"
#include "app/project_controller.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::generation {
class IVlxGeneratorScripter;
class TVlxGeneratorInfo;
}  // namespace vlx::generation

namespace vlx::app {

// What the controller asks of the window.
class IVlxScriptEditorView {
 public:
  virtual ~IVlxScriptEditorView() = default;
  virtual QString ScriptText() const = 0;
  // Replaces the text, puts the caret at aLine, aColumn (from 1) and marks it not modified.
  virtual void SetScriptText(const QString& aText, int aLine, int aColumn) = 0;
  virtual bool IsModified() const = 0;
  virtual void SetModified(bool isModified) = 0;
  virtual void ClearMessages() = 0;
  // Adds a line to the message list and selects it, so the list follows the output.
  virtual void AddMessage(const QString& aLine) = 0;
  // "Script name :" (template mode).
  virtual QString ScriptNameText() const = 0;
  virtual void SetScriptNameText(const QString& aName) = 0;
  // The shared file dialogs; empty when cancelled.
  virtual QString ChooseOpenFile(const TVlxFileDialogRequest& aRequest) = 0;
  virtual QString ChooseSaveFile(const TVlxFileDialogRequest& aRequest) = 0;
};

// Whether no other script of the template uses a name.
using TScriptEditorCheckUniqueName = std::function<bool(const QString&)>;

class TVlxScriptEditor {
 public:
  // anEngine: a new engine of the services when null. aSession (may be null): its data-aware
  // controls are suspended during builds and runs, and the generator information is over it.
  explicit TVlxScriptEditor(data::TVlxDataSession* aSession = nullptr,
                            std::shared_ptr<generation::IVlxGeneratorScripter> anEngine = {});
  ~TVlxScriptEditor();
  TVlxScriptEditor(const TVlxScriptEditor&) = delete;
  TVlxScriptEditor& operator=(const TVlxScriptEditor&) = delete;

  void SetView(IVlxScriptEditorView* aView) { FView = aView; }

  // The text of a new script and its caret (line 2, column 1).
  static QString NewScriptText();

  // ShowAndRunScript's: the script that Shown loads and runs.
  void SetScriptToLoadAndRun(const QString& aPath) { FScriptPathToLoadAndRunWhenShown = aPath; }
  // EditTemplateScript's: template mode over a name, a text and the name check.
  void BeginTemplateEdit(const QString& aName, const QString& aContent, TScriptEditorCheckUniqueName aCheck);
  bool IsTemplateMode() const { return FTemplateEditMode; }
  // After the window closed with OK: the name (trimmed) and the text.
  const QString& TemplateScriptName() const { return FTemplateScriptName; }
  const QString& TemplateScriptContent() const { return FTemplateScriptContent; }

  // The window shows: script mode starts a new script, template mode shows the name and text;
  // then the script to load and run, when one was set (a missing file is an error message).
  void Shown();

  // "New script", "Load script", an item of its drop-down (false when the file is gone, with
  // the error shown), "Save script" (false when not saved, cancelled included).
  void NewScript();
  bool LoadScript();
  bool LoadScriptFile(const QString& aPath);
  bool SaveScript();
  // The drop-down of "Load script": the scripts menu's items.
  TVlxMenuItems ScriptMenuItems() const { return ScriptsMenuItems(); }

  // "Build script": true when the script compiled.
  bool BuildScript();
  // "Run script": builds, then runs; true when it ran without failure.
  bool BuildAndRunScript();

  // Whether the current text may be left; in template mode isClosingWithOk says the window
  // closes through "Save", and doTurnIntoOk is set when a Yes to the question returns the edits.
  bool ConfirmDiscardChanges(bool isClosingWithOk, bool* doTurnIntoOk = nullptr);
  // A close request with aResult (mrOk or mrCancel): the modal result the window closes with,
  // or mrNone when it stays open. Closing ends template mode; after OK the name and text are kept.
  int CloseRequest(int aResult);

  // The three rules of a template script's name, on aName as it is: the failure's text, empty
  // when it passes.
  QString TemplateNameError(const QString& aName) const;
  // The close's check: only when something changed; a failure is an error message.
  bool ValidateTemplateScriptName();

  const QString& CurrentFileName() const { return FCurrentFileName; }
  // The settings' user scripts folder, where the file dialogs start.
  std::function<QString()> ScriptsFolder;

 private:
  void AddInfo(const QString& aText);
  void AddError(const QString& aText);
  bool LoadFile(const QString& aPath);
  bool IsChanged() const;
  TVlxFileDialogRequest ScriptFileDialog() const;

  data::TVlxDataSession* FSession;
  std::shared_ptr<generation::IVlxGeneratorScripter> FEngine;
  std::unique_ptr<generation::TVlxGeneratorInfo> FDummyGeneratorInfo;
  generation::TVlxGeneratorInfo* FGeneratorInfoRef = nullptr;
  IVlxScriptEditorView* FView = nullptr;
  QString FCurrentFileName;
  QString FScriptPathToLoadAndRunWhenShown;
  TScriptEditorCheckUniqueName FTemplateCheckUniqueNameMethod;
  bool FTemplateEditMode = false;
  QString FTemplateScriptName;
  QString FTemplateScriptContent;
};

}  // namespace vlx::app
