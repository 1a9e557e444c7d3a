// The project commands of the general module: topics, keywords and library items added, deleted,
// moved and renamed; topic kind, header, footer, visibility, default icon and build inclusion;
// keyword association; the topic clipboard; the topic history; the find results. They change
// project data only through the business objects of the session, reach the trees through
// IVlxProjectTrees, the window through IVlxMainWindowOps and the focused text control and input
// box through IVlxCommandsView; each is null in command runs, where a command needing it does
// nothing and its rule answers false. A command that changes the rows under a tree first
// broadcasts that tree's cancel-edit message (services/messages.h). Commands on every selected
// node take the ids first, then run once per id; a failure stops the loop there and goes to the
// caller, the controls resumed. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/commands/project_trees.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeru;
}

namespace vlx::app {

class IVlxLibraryItemDialog;
class IVlxMainWindowOps;
class TVlxUI;

// The window's custom messages the commands broadcast.
inline constexpr unsigned CMsgCancelEditToc = 0x8043;
inline constexpr unsigned CMsgCancelEditKeywords = 0x8044;
inline constexpr unsigned CMsgCancelEditLibrary = 0x8045;
inline constexpr unsigned CMsgRefreshTopicProperties = 0x8046;
inline constexpr unsigned CMsgCommitTopicLink = 0x804A;

enum class TVlxEditCommand { Copy, Cut, Paste };

// The window's side of the commands that is neither a tree nor IVlxMainWindowOps.
class IVlxCommandsView {
 public:
  virtual ~IVlxCommandsView() = default;
  // Whether the focused control is a text box or combo box that can run aCommand now: a
  // selection of one character or more to copy or cut, text on the clipboard to paste.
  virtual bool TextControlCan(TVlxEditCommand aCommand) const = 0;
  // The focused text control's own copy, cut or paste.
  virtual void TextControlRun(TVlxEditCommand aCommand) = 0;
  // The text typed into an input box; nullopt when cancelled.
  virtual std::optional<QString> InputQuery(const QString& aTitle, const QString& aPrompt, const QString& aDefault) = 0;
};

// The topic history: the ids left behind ("Previous") and those stepped back over ("Next"), the
// top at the back.
struct TVlxTopicHistory {
  QStringList Previous;
  QStringList Next;
  // Set while Previous or Next moves the focus.
  bool IsHistoryAction = false;
  // The topic tree is about to focus another node, leaving aCurrentTopicId (empty: none).
  void BeforeTopicFocusChange(const QString& aCurrentTopicId);
};

// One line of the find-results list; the summary line has no topic.
struct TVlxFindResultLine {
  QString Text;
  QString TopicId;
  int SelectionStart = -1;
  int SelectionLength = -1;
};

// The find-results list: the first line is the summary ("Search results: %d items found...").
struct TVlxFindResults {
  std::vector<TVlxFindResultLine> Lines;
  int SelectedIndex = -1;
  // Called after the lines changed.
  std::function<void()> OnChanged;
};

// The enabling rules, one per OnUpdate handler of the actions.
enum class TVlxCommandRule {
  Always,
  ProjectIsOpen,
  TopicSelected,           // a current topic below the project topic
  TopicOrProjectSelected,  // a current node of the topic tree, the project topic included
  TopicsSelected,          // the topic tree has selected nodes
  KeywordSelected,         // a current keyword below the root keyword
  TopicAndKeywordSelected,
  LibraryItemSelectedNotSystem,
  TopicAndLibraryItemSelected,
  Copy,
  Paste,
  HistoryPrevious,
  HistoryNext,
  SearchClearResults,
  SearchLocate,
  CustomPropertySelected,  // the properties grid's focused row is a custom property
  EditorExists,            // the topic editor control of "Insert another ..." exists
};

enum class TVlxTopicAddMode { Add, AddChild, AddBefore, AddAfter };
enum class TVlxTopicMove { Up, Down, Left, Right };

class TVlxProjectCommands {
 public:
  explicit TVlxProjectCommands(data::TVlxDataSession& aSession);
  TVlxProjectCommands(const TVlxProjectCommands&) = delete;
  TVlxProjectCommands& operator=(const TVlxProjectCommands&) = delete;

  // Not owned; null in command runs.
  void SetTrees(IVlxProjectTrees* aTrees) { FTrees = aTrees; }
  IVlxProjectTrees* Trees() const { return FTrees; }
  void SetMainWindow(IVlxMainWindowOps* aWindow) { FWindow = aWindow; }
  void SetView(IVlxCommandsView* aView) { FView = aView; }
  // The UI state object; without one, the app session's (app_session.h) when it has one.
  void SetVlxUI(TVlxUI* aUI) { FUI = aUI; }
  // The library item dialog the library's add and edit commands open; not owned, null: nothing.
  void SetLibraryItemDialog(IVlxLibraryItemDialog* aDialog) { FLibraryItemDialog = aDialog; }
  // The editor "Insert another ..." inserts into; none while unset or null.
  std::function<editing::TCustomZediVeru*()> TopicEditorControl;
  // Whether that editor has the focus ("Add to keywords" and the pastes act only then); unset: it has.
  std::function<bool()> TopicEditorFocused;
  // The paste-special question over the clipboard's forms (MIME types); the chosen one, nullopt
  // when cancelled. Unset: nothing is pasted.
  std::function<std::optional<QString>(const QStringList& aForms)> ChoosePasteForm;
  // The library's mass import with no file yet; nothing while unset.
  std::function<void()> ImportLibraryFiles;

  // Applies the project's new-topic defaults to a topic just added; nothing while unset.
  std::function<void(const QString& aTopicId)> ApplyNewTopicDefaults;
  // The keyword association dialog on a keyword: true when it returned OK; nothing while unset.
  std::function<bool(const QString& aKeywordId)> ShowKeywordAssociation;
  // The window's current topic and the caption of the properties grid's focused custom property
  // row (empty: none); no custom property while unset.
  std::function<QString()> CurrentTopic;
  std::function<QString()> CurrentCustomProperty;
  // Toggles the topic tree's extended mode; the new mode. Nothing while unset.
  std::function<bool()> ToggleTocExtendedMode;
  // The project analyser; nothing while unset.
  std::function<void()> ShowTopicStats;
  // Shows the current topic's keyword links again after a command changed them; nothing while unset.
  std::function<void()> UpdateKeywordsAssociation;

  bool RuleHolds(TVlxCommandRule aRule) const;

  // ---- topics ----
  // The new topic's id (empty when no project is open).
  QString AddTopic(TVlxTopicAddMode aMode);
  void DeleteTopics();
  void RenameTopic();
  void MoveTopics(TVlxTopicMove aMove);
  void SetDefaultIcon();
  void SetTopicKind(int aKind);
  void SetTopicHeaderKind(int aKind);
  void SetTopicFooterKind(int aKind);
  void SetTopicVisibility(int aVisibility);
  void IncludeInAllBuilds();
  void AddCustomProperty();
  // Asks "Delete the custom property "%s" ? ..." and deletes it from the current topic on Yes.
  void DeleteCustomProperty();
  // Asks for the new name; a refused rename shows an error.
  void RenameCustomProperty();
  void ShowProjectOptions();
  void ToggleTocExtendedView();
  void RunTopicStats();

  // ---- keywords ----
  // The caption is trimmed; an empty one gives "New keyword". The new keyword's id.
  QString AddKeyword(const QString& aCaption, bool doAddAsChild);
  void DeleteKeywords();
  void MoveKeywords(bool toTheLeft);
  void RenameKeyword();
  void ToggleKeywordAssociation();
  // "Add to keywords": the editor's selection (else the word at the caret, selected first), trimmed,
  // becomes a keyword under the root (an existing one of that caption, ignoring case, else a new
  // one) associated with the current topic. The new or found keyword's id; empty when nothing.
  QString AddSelectionToKeywords();
  void ShowAssociatedTopics();

  // ---- library ----
  // "Add picture..." and the others: the dialog creates an item of aKind under the library tree's
  // current node; its modal result (2 without a dialog or a project).
  int AddLibraryItem(int aKind);
  // "Item properties": the dialog on the library tree's current item, after 0x8045.
  void EditLibraryItem();
  // "Insert another picture..." and the others: a new item of aKind (1, 2, 3, 5, 6, 7, 9, 10;
  // another raises) made by the dialog, then inserted at the topic editor's caret.
  void InsertNewLibraryItem(int aKind);
  // "Insert in topic": the library tree's selected items at the editor's caret, in selection order,
  // the selection kept.
  void InsertSelectedLibraryItems();
  // "Paste as text" and "Paste Special...": the focused editor's paste of the clipboard's text
  // alone, or of the form the user chooses among those it holds.
  void PasteAsText();
  void PasteSpecial();
  void DeleteLibraryItems();
  void RenameLibraryItem();

  // ---- clipboard ----
  void Copy();
  void Cut();
  void Paste();

  // ---- history and find results ----
  TVlxTopicHistory& History() { return FHistory; }
  void HistoryPrevious();
  void HistoryNext();
  TVlxFindResults& FindResults() { return FFindResults; }
  void ClearFindResults();
  void LocateFindResult();

 private:
  bool IsProjectOpen() const;
  QString CurrentTopicBelowRoot() const;
  QString CurrentKeywordBelowRoot() const;
  QString CurrentLibraryItem() const;
  QString CurrentCustomPropertyName() const;
  bool TopicTreeClipboardFocused() const;
  TVlxUI* UI() const;
  void MakeTopicCurrent(const QString& aTopicId);
  // The selected topics, each through anOperation, the controls suspended when asked.
  void ForEachSelected(TVlxProjectTree aTree, bool doLockControls, const std::function<void(const QString&)>& anOperation);
  void StepHistory(QStringList& aSource, QStringList& anOther);
  void Rename(TVlxProjectTree aTree);
  bool Confirm(const QString& aQuestion) const;
  void Notify(const QString& aText, int aKind) const;

  data::TVlxDataSession& FSession;
  IVlxProjectTrees* FTrees = nullptr;
  IVlxMainWindowOps* FWindow = nullptr;
  IVlxCommandsView* FView = nullptr;
  TVlxUI* FUI = nullptr;
  IVlxLibraryItemDialog* FLibraryItemDialog = nullptr;
  TVlxTopicHistory FHistory;
  TVlxFindResults FFindResults;
};

}  // namespace vlx::app
