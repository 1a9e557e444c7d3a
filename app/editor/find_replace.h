// Find and replace, without a window: what to find (a text, a regular expression or a reference
// to a library item), what replaces a hit (a text or a reference to another item), the options and
// the scope (the current topic or every topic of the project). The single steps (find next,
// replace) work in the topic editor and may move on to further topics; the "all" steps work on the
// stored topic bodies in hidden editors, store changed bodies as pending content and list their
// hits in the find-results list. A project-wide run processes the window's messages between topics
// and stops at the next topic once aborted. Main thread only.
//
// Positions of hits are linear positions of the hit's topic document (editing/editor/zediveru.h).
// A result's line and column are the 1-based paragraph of the document holding the hit (a table
// cell's own document for a hit in a cell) and the 1-based character of the hit's start in that
// paragraph; they do not depend on the width the editor lays the text out at.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::app {

class TVlxFindRegex;
class TVlxUI;
struct TVlxFindResults;

enum class TVlxFindPage { Text, RegularExpression, LibraryItem };
enum class TVlxReplacePage { Text, LibraryItem };
enum class TVlxFindScope { CurrentDocument, EntireProject };

// The window's fields.
struct TVlxFindRequest {
  TVlxFindPage FindPage = TVlxFindPage::Text;
  QString FindText;
  QString FindRegEx;
  // The id of the library item to find; empty when none is selected.
  QString FindLibraryItem;
  TVlxReplacePage ReplacePage = TVlxReplacePage::Text;
  QString ReplaceText;
  QString ReplaceLibraryItem;
  bool MatchCase = false;
  bool MatchWholeWord = false;
  // Read on the text page only: regular expressions and library items are searched forward.
  bool SearchForward = true;
  TVlxFindScope Scope = TVlxFindScope::CurrentDocument;
  bool Forward() const { return FindPage != TVlxFindPage::Text || SearchForward; }
};

// One hit in a document.
struct TVlxDocumentHit {
  int SelStart = 0;
  int SelLength = 0;
  int Line = 0;
  int Column = 0;
  // False for a match whose ends lie in different sub-documents (across table cells): it counts
  // as found, the caret goes to its end, nothing is selected and nothing replaces it.
  bool Selectable = true;
};

// One hit of the "all" steps.
struct TVlxFindResult {
  QString NodeId;
  QString NodeCaption;
  int SelLine = 0;
  int SelColumn = 0;
  int SelStart = 0;
  int SelLength = 0;
};

// Searches one editor with one request; a regular expression is compiled once.
class TVlxDocumentSearch {
 public:
  // An invalid pattern finds nothing (ErrorMessage says why).
  explicit TVlxDocumentSearch(const TVlxFindRequest& aRequest);
  ~TVlxDocumentSearch();
  TVlxDocumentSearch(const TVlxDocumentSearch&) = delete;
  TVlxDocumentSearch& operator=(const TVlxDocumentSearch&) = delete;
  QString ErrorMessage() const;
  // A regular expression's match limit stopped the last search.
  bool LimitHit() const { return FLimitHit; }

  // The next hit from the caret (before it when searching backwards), selected in the editor;
  // false when there is none (the selection is left as it was).
  bool FindNext(editing::TCustomZediVeruEdit& anEditor, TVlxDocumentHit* aHit = nullptr);
  // The selection replaced by the replacement text, or by a reference to the replacement library
  // item through anInsertItem; false when there is no selection or nothing was replaced. The
  // replacement text is selected afterwards when searching backwards.
  bool ReplaceSelection(editing::TCustomZediVeruEdit& anEditor,
                        const std::function<void(editing::TCustomZediVeruEdit&, const QString&)>& anInsertItem);
  // Every hit forward from the document's start, each replaced when doReplace; aChanged tells
  // whether anything was replaced.
  std::vector<TVlxDocumentHit> FindAll(editing::TCustomZediVeruEdit& anEditor, bool doReplace, bool& aChanged,
                                       const std::function<void(editing::TCustomZediVeruEdit&, const QString&)>& anInsertItem);

 private:
  bool FindTextOrPattern(editing::TCustomZediVeruEdit& anEditor, int aFrom, bool aForward, TVlxDocumentHit& aHit,
                         int& anEnd);
  bool FindLibraryItem(editing::TCustomZediVeruEdit& anEditor, TVlxDocumentHit& aHit);
  const TVlxFindRequest FRequest;
  std::unique_ptr<TVlxFindRegex> FRegex;
  bool FLimitHit = false;
  // Set while FindAll runs: forward whatever the request says.
  bool FAllForward = false;
};

// The window's side of the controller.
class IVlxFindReplaceView {
 public:
  virtual ~IVlxFindReplaceView() = default;
  // The window's events, so that it stays responsive and the abort can be clicked.
  virtual void ProcessMessages() = 0;
  // The progress bar: shown with aMax steps, advanced, hidden.
  virtual void ShowProgress(int aMax) = 0;
  virtual void StepProgress() = 0;
  virtual void HideProgress() = 0;
  // The topic editor of the current topic; nullptr when the current page has none.
  virtual editing::TCustomZediVeruEdit* TopicEditor() = 0;
  virtual void FocusTopicEditor() = 0;
  // The find-results panel shown (not auto-hidden).
  virtual void ShowFindResultsPanel() = 0;
  // The current page frame's topic reloaded from the project (the caret not kept).
  virtual void ReloadTopicContent() = 0;
  // The current page frame's pending content stored into the project.
  virtual void SaveContentToDb() = 0;
  virtual void CloseWindow() = 0;
  // The actions' states may have changed (a project search started or ended).
  virtual void SearchStateChanged() {}
};

// A node of the window's library trees.
struct TVlxFindLibraryNode {
  QString Id;
  QString Caption;
  int Kind = -1;
  std::vector<TVlxFindLibraryNode> Children;
};

class TVlxFindReplace {
 public:
  // aResults: the main window's find-results list (the project commands'); not owned.
  TVlxFindReplace(data::TVlxDataSession& aSession, TVlxFindResults& aResults);
  ~TVlxFindReplace();
  TVlxFindReplace(const TVlxFindReplace&) = delete;
  TVlxFindReplace& operator=(const TVlxFindReplace&) = delete;

  // Not owned; may be null (nothing is shown then).
  void SetView(IVlxFindReplaceView* aView) { FView = aView; }
  // The UI state object; without one, the app session's.
  void SetVlxUI(TVlxUI* aUI) { FUI = aUI; }
  // Runs the "Clear results" action; without it the list is emptied directly.
  std::function<void()> ClearResults;

  TVlxFindRequest Request;

  // The window shown: the frame's content saved, so that stored contents are current.
  void WindowShown();
  // The library trees' content: the library root with its descendants, each level sorted by
  // caption (letter case ignored).
  std::vector<TVlxFindLibraryNode> LibraryTree() const;

  // The first failure of the checks before every step, in their order; empty when none.
  QString Validate() const;
  // The actions; a failed check is shown as an error and nothing is searched.
  void FindNext();
  void Replace();
  void FindAll();
  void ReplaceAll();
  // Closes the window, or aborts the project search that runs.
  void Close();

  bool IsSearching() const { return FLengthySearchCount > 0; }
  bool SearchActionsEnabled() const { return !IsSearching(); }
  QString CloseCaption() const;
  // The hits of the last "all" step, as they were listed.
  const std::vector<TVlxFindResult>& LastResults() const { return FResults; }
  // The message the last step showed; empty when none.
  const QString& LastMessage() const { return FLastMessage; }

 private:
  TVlxUI* UI() const;
  bool IsNormalTopic(const QString& aTopicId) const;
  QString CurrentTopic() const;
  void Notify(const QString& aText, int aKind);
  // One step in the topic editor; true when found.
  bool StepInEditor(TVlxDocumentSearch& aSearch, bool doReplace);
  void StepFindOrReplace(bool doReplace);
  void SearchStoredTopic(TVlxDocumentSearch& aSearch, const QString& aTopicId, bool doReplace);
  void RunAll(bool doReplace);
  void ShowResults();
  void InsertLibraryReference(editing::TCustomZediVeruEdit& anEditor, const QString& anItemId);
  void SearchCountChanged(int aDelta);

  data::TVlxDataSession& FSession;
  TVlxFindResults& FResultsList;
  IVlxFindReplaceView* FView = nullptr;
  TVlxUI* FUI = nullptr;
  int FLengthySearchCount = 0;
  std::vector<TVlxFindResult> FResults;
  QString FLastMessage;
};

}  // namespace vlx::app
