// The content editor's decisions, headless: a modal rich-text editor of content that is no topic
// (a snippet library item, a report template's cover, header or footer), loaded from a ZVF file or
// stream and written back there when the user confirms. It sets up the window's editor, loads and
// saves, asks the close question, builds the system-variable menu, keeps the font boxes and the
// nonprinting characters, and answers the spelling commands of the editor's popup menu. The
// window (ui/editor/editor_popup.h) is a thin view over it. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::rtl {
class TStream;
}
namespace vlx::import {
class TVlxDictionaries;
}

namespace vlx::app {

class TVlxProjectController;

// One entry of the system-variable menu: a built-in variable, or the disabled entry of an empty
// library (no id).
struct TVlxVariableMenuEntry {
  QString Caption;
  QString LibraryItemId;
  bool Enabled = true;
  bool operator==(const TVlxVariableMenuEntry&) const = default;
};

// The texts of the font name and size boxes (the size in points, with decimals when needed).
struct TVlxFontBoxTexts {
  QString Name;
  QString Size;
  bool operator==(const TVlxFontBoxTexts&) const = default;
};

class TVlxEditorPopup {
 public:
  static QString ClassName() { return QStringLiteral("TwinEditorPopup"); }
  static constexpr const char* NoVariableCaption = "(no item in the library)";
  static constexpr const char* ModifiedQuestion = "The content has been modified. Do you want to save it first ?";
  static constexpr const char* DamagedMessage =
      "The content could not be read completely. It is shown read-only and will not be saved.";

  // Sets up anEditor (the window's, which it must outlive): the editor helper's standard set-up,
  // unlimited undo, no style templates, the editor options zvoWantTabs and
  // zvoNoCaretHighlightJumps, zvoFormatInvalidate, pictures' bodies in the stored form; the
  // spelling check over the session's dictionaries when the general module exists. aGeneralModule
  // (may be null) gets the insert-hyperlink action's mode.
  TVlxEditorPopup(data::TVlxDataSession& aSession, editing::TCustomZediVeruEdit& anEditor,
                  TVlxProjectController* aGeneralModule);
  TVlxEditorPopup(const TVlxEditorPopup&) = delete;
  TVlxEditorPopup& operator=(const TVlxEditorPopup&) = delete;

  editing::TCustomZediVeruEdit& Editor() const { return FEditor; }

  // EditFile and EditStream before the window shows: the snippet mode set, the file remembered
  // (the stream cleared) or the stream (the file name cleared, the stream at 0, owned by the
  // caller), then loaded; the load's result.
  bool PrepareFile(const QString& aDocumentFile, bool isSnippetMode);
  bool PrepareStream(rtl::TStream* aDocumentStream, bool isSnippetMode);
  const QString& DocumentFile() const { return FDocumentFile; }
  rtl::TStream* DocumentStream() const { return FDocumentStream; }

  // The system-variable menu is hidden in snippet mode; the insert-hyperlink action takes the
  // program's own hyperlink dialog in snippet mode, the standard one otherwise.
  bool SnippetMode() const { return FSnippetMode; }
  void SetSnippetMode(bool aValue);
  bool VariableMenuVisible() const { return !FSnippetMode; }

  // The document emptied (styles reset, no list styles nor templates), then the file's content
  // when it exists, else the stream's; false when there is neither or the read failed. A read
  // that failed is shown (DamagedMessage) and leaves the editor read-only, so a part of the
  // content is never saved over it.
  bool Load();
  // The whole document as ZVF into the file (replaced once it is written whole), else into the
  // stream (emptied first); nothing when the editor is read-only after a failed load. Raises when
  // the file cannot be written.
  void Save();
  // The close query for a modal result (mrOk saves; else a modified content asks the question:
  // Yes saves and the result becomes mrOk, so the caller takes the saved content; No drops it;
  // Cancel keeps the window). A failed save is shown and keeps the window. True when the window
  // may close.
  bool CanClose(int& aModalResult);
  // The window closed: the insert-hyperlink action takes the program's own dialog again.
  void Closed();

  // The built-in variables (kind 4) sorted by caption, or the disabled "(no item in the library)".
  std::vector<TVlxVariableMenuEntry> VariableMenu();
  // A reference to the library item at the caret of the default editor; nothing without one.
  void InsertVariable(const QString& aLibraryItemId);

  // The editor that the editing commands act on: the popup's while it is entered (EditorEntered),
  // none after EditorLeft.
  editing::TCustomZediVeruEdit* DefaultEditor() const { return FDefaultEditor; }
  void EditorEntered();
  void EditorLeft();

  // The font boxes: the texts of the current text style; the guard is set while the window shows
  // them, and a box's change under it does nothing.
  TVlxFontBoxTexts FontBoxTexts();
  class TFontBoxGuard {
   public:
    explicit TFontBoxGuard(TVlxEditorPopup& aPopup) : FPopup(aPopup) { ++FPopup.FUpdatingFontCombo; }
    ~TFontBoxGuard() { --FPopup.FUpdatingFontCombo; }
    TFontBoxGuard(const TFontBoxGuard&) = delete;
    TFontBoxGuard& operator=(const TFontBoxGuard&) = delete;

   private:
    TVlxEditorPopup& FPopup;
  };
  bool UpdatingFontBoxes() const { return FUpdatingFontCombo > 0; }
  // The font name to the selection of the default editor (only the name); false when nothing ran.
  bool ApplyFontName(const QString& aName);
  // The size box's text read as points (-1 when it is no number), doubled and rounded: below 1 it
  // only beeps (the answer is false and Beeps counts it); else the size to the selection.
  bool ApplyFontSize(const QString& aText);
  int Beeps() const { return FBeeps; }

  // "&Nonprinting Characters": special characters and hidden text shown together or hidden
  // together; checked while special characters show (enabled while the window's editor is).
  void ToggleNonprintingCharacters();
  bool NonprintingCharactersChecked() const;

  // The spelling commands of the popup menu: the checker's suggestions (more than 10 are cut to
  // the first 9); a word added to the user dictionary or ignored, then valid in the editor.
  QStringList Suggestions(const QString& aWord) const;
  void AddWordToDictionary(const QString& aWord);
  void IgnoreAll(const QString& aWord);
  // The suggestions' source; the dictionaries' spell checker by default (none without them).
  std::function<QStringList(const QString&)> SuggestionSource;

  // The session's spelling dictionaries; nullptr without them.
  import::TVlxDictionaries* Dictionaries() const;

 private:
  void SetHyperlinkUseStandardAction(bool aValue);

  data::TVlxDataSession& FSession;
  editing::TCustomZediVeruEdit& FEditor;
  TVlxProjectController* FGeneralModule;
  editing::TCustomZediVeruEdit* FDefaultEditor = nullptr;
  QString FDocumentFile;
  rtl::TStream* FDocumentStream = nullptr;
  bool FSnippetMode = false;
  int FUpdatingFontCombo = 0;
  int FBeeps = 0;
};

}  // namespace vlx::app
