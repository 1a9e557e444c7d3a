/*
 * Finds and replaces text, a regular expression or a library item, in the topic editor or over
 * stored topics. TVlxDocumentSearch works on one editor: a match in the linear text is mapped back
 * to items and selected where possible, and ReplaceSelection() acts on that selection, which
 * carries the state between steps. TVlxFindReplace drives it: FindNext() and Replace() step
 * through the topic editor, while FindAll() and ReplaceAll() load topics into temporary editors
 * and collect FResults for ShowResults(). FLengthySearchCount is also the abort signal: Close()
 * zeroes it and the project loops test it.
 */
#include "app/editor/find_replace.h"

#include <algorithm>
#include <map>
#include <optional>

#include "app/app_session.h"
#include "app/commands/project_commands.h"
#include "app/editor/find_replace_regex.h"
#include "app/vlx_ui.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/format.h"
#include "platform/rtl/warnings.h"
#include "services/user_notification.h"

namespace vlx::app {

using editing::TCustomZediVeruEdit;
using model::TCustomZVData;

namespace {

// A break counts as two characters in the linear positions here, matching the CR LF that
// LinearForm() produces. Each linear call has to pass the same length, or positions in the text
// and in the editor drift apart with every break.
constexpr int kBreakLen = 2;
constexpr int kNotifyError = int(services::TMsgDlgType::mtError);
constexpr int kNotifyInformation = int(services::TMsgDlgType::mtInformation);

// The data-aware controls suspended for a scope; nothing without a data connection.
class TFindControlsLock {
 public:
  explicit TFindControlsLock(data::TVlxDataSession& aSession) : FConnection(aSession.modDataConnection) {
    if (FConnection) FConnection->BeginUpdateDataControls(data::dcgAll);
  }
  ~TFindControlsLock() {
    if (FConnection) FConnection->EndUpdateDataControls(data::dcgAll);
  }
  TFindControlsLock(const TFindControlsLock&) = delete;
  TFindControlsLock& operator=(const TFindControlsLock&) = delete;

 private:
  data::TmodDataConnection* FConnection;
};

// A position of the tree as the model maps a linear position.
struct TFindPlace {
  TCustomZVData* Data = nullptr;
  int ItemNo = -1;
  int Offset = 0;
};

// Data may come back as a table cell's document instead of the root, with ItemNo and Offset
// counted inside it. Nothing is returned when the model cannot map the position, which the search
// treats as no match.
std::optional<TFindPlace> PlaceOf(TCustomZediVeruEdit& anEditor, int aLinearPos) {
  TFindPlace place;
  int pos = aLinearPos;
  if (!TCustomZVData::LinearToItemPos(anEditor.RVData(), pos, kBreakLen, place.Offset, place.ItemNo, place.Data))
    return std::nullopt;
  return place;
}

// The 1-based paragraph of a position in its document and the 1-based character there.
void LineAndColumn(TCustomZVData& aData, int anItemNo, int anOffset, int& aLine, int& aColumn) {
  aLine = 0;
  int first = 0;
  for (int i = 0; i <= anItemNo && i < aData.ItemCount(); ++i) {
    model::TCustomZVItemInfo* item = aData.GetItem(i);
    // An item starts a paragraph unless it continues the previous item's line or follows a line
    // break inside the paragraph; the first item starts one whatever its flags say.
    if (i == 0 || (!item->SameAsPrev() && !item->BR())) {
      ++aLine;
      first = i;
    }
  }
  aLine = std::max(aLine, 1);
  // A non-text item counts as one character, and a BR item after the paragraph's first adds one
  // for its break. With "abc" followed by a picture, the picture at offset 0 gives 1 + 3 + 0 = 4.
  // Text offsets start at 1, so offset 3 in "abc" gives 1 + 2 = 3.
  int column = 1;
  for (int i = first; i < anItemNo && i < aData.ItemCount(); ++i) {
    model::TCustomZVItemInfo* item = aData.GetItem(i);
    column += item->IsTextItem() ? int(item->ItemText.size()) : 1;
    if (i > first && item->BR()) ++column;
  }
  if (anItemNo >= 0 && anItemNo < aData.ItemCount()) {
    model::TCustomZVItemInfo* item = aData.GetItem(anItemNo);
    if (anItemNo > first && item->BR()) ++column;
    column += item->IsTextItem() ? std::max(0, anOffset - 1) : anOffset;
  }
  aColumn = column;
}

// Text searched as the linear text holds it: memo line ends become CR LF.
QString LinearForm(const QString& aText) {
  QString text = aText;
  // The order matters: CR LF has to shrink to one LF before lone CRs are turned, or each pair
  // would end up as two breaks. The last step then widens every LF to two characters.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text;
}

bool IsWordDelimiter(TCustomZVData& aData, QChar aChar) {
  return aChar == u'\r' || aChar == u'\n' || aChar == u' ' || aChar.isSpace() || aData.IsDelimiterW(aChar);
}

// The library item a document item names: a reference's id, a picture's name; empty otherwise.
QString NamedLibraryItem(model::TCustomZVItemInfo* anItem) {
  if (auto* reference = dynamic_cast<editing::TVlxZVItemFromLib*>(anItem)) return reference->GetTagAsString();
  if (dynamic_cast<model::TZVGraphicItemInfo*>(anItem)) return anItem->ItemText;
  return {};
}

}  // namespace

// ---- one document ----

TVlxDocumentSearch::TVlxDocumentSearch(const TVlxFindRequest& aRequest) : FRequest(aRequest) {
  if (FRequest.FindPage == TVlxFindPage::RegularExpression) {
    FRegex = std::make_unique<TVlxFindRegex>();
    FRegex->Compile(FRequest.FindRegEx, FRequest.MatchCase);
  }
}

TVlxDocumentSearch::~TVlxDocumentSearch() = default;

QString TVlxDocumentSearch::ErrorMessage() const { return FRegex ? FRegex->ErrorMessage() : QString(); }

bool TVlxDocumentSearch::FindTextOrPattern(TCustomZediVeruEdit& anEditor, int aFrom, bool aForward,
                                           TVlxDocumentHit& aHit, int& anEnd) {
  // The whole text is read again at every call, because a replacement since the last one shifts
  // the positions.
  const QString all = TCustomZVData::GetLinearRangeText(anEditor.RVData(), 0, -1, kBreakLen);
  int start = -1, length = 0;
  if (FRegex) {
    if (!FRegex->IsValid()) return false;
    const TVlxFindRegex::TMatch match = FRegex->Match(all, aFrom);
    // Taken before Found is tested, so a search that stopped at the limit can be told from one
    // that simply found nothing.
    FLimitHit = match.LimitHit;
    if (!match.Found) return false;
    start = match.Start;
    length = match.Length;
  } else {
    const QString text = LinearForm(FRequest.FindText);
    if (text.isEmpty()) return false;
    const Qt::CaseSensitivity cs = FRequest.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    TCustomZVData& data = anEditor.RVData();
    auto isWord = [&](int p) {
      if (!FRequest.MatchWholeWord) return true;
      const int end = p + int(text.size());
      // The start and the end of the document count as word borders. Searching "cat" in "cat
      // concat", the match at 0 passes with a space at 3; the one at 7 fails because position 6
      // holds "n".
      return (p == 0 || IsWordDelimiter(data, all[p - 1])) && (end >= all.size() || IsWordDelimiter(data, all[end]));
    };
    if (aForward) {
      for (int p = all.indexOf(text, std::max(0, aFrom), cs); p >= 0; p = all.indexOf(text, p + 1, cs))
        if (isWord(p)) {
          start = p;
          break;
        }
    } else {
      // A backward match has to end at or before aFrom: with aFrom 10 and a text of 3 characters
      // the last possible start is 7. The tests for negative positions are needed, as
      // lastIndexOf() counts a negative start from the end and would wrap round.
      const int last = aFrom - int(text.size());
      for (int p = last < 0 ? -1 : all.lastIndexOf(text, last, cs); p >= 0; p = p > 0 ? all.lastIndexOf(text, p - 1, cs) : -1)
        if (isWord(p)) {
          start = p;
          break;
        }
    }
    if (start < 0) return false;
    length = int(text.size());
  }
  anEnd = start + length;
  const std::optional<TFindPlace> first = PlaceOf(anEditor, start);
  const std::optional<TFindPlace> last = PlaceOf(anEditor, anEnd);
  if (!first || !last) return false;
  aHit.SelStart = start;
  aHit.SelLength = length;
  LineAndColumn(*first->Data, first->ItemNo, first->Offset, aHit.Line, aHit.Column);
  aHit.Selectable = first->Data == last->Data;
  if (aHit.Selectable) {
    anEditor.SetSelectionBounds(*first->Data, first->ItemNo, first->Offset, last->ItemNo, last->Offset);
  } else {
    // Not selectable: the caret goes past the match in the search's direction.
    const TFindPlace& at = aForward ? *last : *first;
    anEditor.SetSelectionBounds(*at.Data, at.ItemNo, at.Offset, at.ItemNo, at.Offset);
  }
  anEditor.Invalidate();
  return true;
}

// Walks items rather than text: it takes its start from the selection, then goes through the top
// document in order and through each table's cells row by row. A hit is selected, and that
// selection is where the next call begins.
bool TVlxDocumentSearch::FindLibraryItem(TCustomZediVeruEdit& anEditor, TVlxDocumentHit& aHit) {
  const QString id = FRequest.FindLibraryItem;
  // An empty id would equal the empty name that NamedLibraryItem() gives for plain text, and so
  // match the first such item.
  if (id.isEmpty()) return false;
  TCustomZVData& root = anEditor.RVData();
  if (root.ItemCount() == 0) return false;
  // Where the caret stands: the item under it, or the next one when the caret is past a
  // non-text item (a hit just selected).
  int si = 0, so = 0, ei = 0, eo = 0;
  TCustomZVData& inner = anEditor.InnermostDocument();
  int startItem = 0;
  if (anEditor.GetNormalizedSelection(si, so, ei, eo) && ei >= 0 && ei < inner.ItemCount()) {
    startItem = ei;
    // Steps over the hit of the previous call. A picture found at item 4 is selected from offset 0
    // to 1, so ei is 4 and eo is 1, and the search goes on at item 5 instead of finding item 4
    // again.
    if (!inner.GetItem(ei)->IsTextItem() && eo >= inner.GetOffsAfterItem(ei)) ++startItem;
  }
  int startTop = startItem, startRow = -1, startCol = -1;
  if (&inner != &root) {
    model::TZVTableItemInfo* table = anEditor.EditedTable();
    startTop = table ? root.GetItemNo(table) : -1;
    if (startTop < 0 || !table->GetCellPosition(static_cast<model::TZVTableCellData*>(&inner), startRow, startCol)) {
      startTop = 0;
      startRow = startCol = -1;
    }
  }
  auto hitAt = [&](TCustomZVData& aData, int anItemNo) {
    if (NamedLibraryItem(aData.GetItem(anItemNo)).compare(id, Qt::CaseInsensitive) != 0) return false;
    anEditor.SetSelectionBounds(aData, anItemNo, 0, anItemNo, 1);
    anEditor.Invalidate();
    anEditor.GetSelectionLinear(aHit.SelStart, aHit.SelLength, kBreakLen);
    LineAndColumn(aData, anItemNo, 0, aHit.Line, aHit.Column);
    aHit.Selectable = true;
    return true;
  };
  for (int t = std::max(0, startTop); t < root.ItemCount(); ++t) {
    auto* table = dynamic_cast<model::TZVTableItemInfo*>(root.GetItem(t));
    if (!table) {
      if (hitAt(root, t)) return true;
      continue;
    }
    const bool inStartCell = t == startTop && startRow >= 0;
    // Only the caret's own cell is entered midway. In a 3 x 3 table with the caret in row 1,
    // column 2, that row is searched from column 2 and row 2 from column 0 again.
    for (int r = inStartCell ? startRow : 0; r < table->RowCount(); ++r)
      for (int c = (inStartCell && r == startRow) ? startCol : 0; c < table->ColCount(); ++c) {
        TCustomZVData* cell = table->Cells(r, c);
        if (!cell) continue;
        const int from = (inStartCell && r == startRow && c == startCol) ? startItem : 0;
        for (int j = from; j < cell->ItemCount(); ++j)
          if (hitAt(*cell, j)) return true;
      }
  }
  return false;
}

bool TVlxDocumentSearch::FindNext(TCustomZediVeruEdit& anEditor, TVlxDocumentHit* aHit) {
  FLimitHit = false;
  TVlxDocumentHit hit;
  bool found = false;
  if (FRequest.FindPage == TVlxFindPage::LibraryItem) {
    found = FindLibraryItem(anEditor, hit);
  } else {
    int start = 0, length = 0;
    if (anEditor.SelectionExists()) anEditor.GetSelectionLinear(start, length, kBreakLen);
    else start = anEditor.GetCaretLinearPos(kBreakLen);
    const bool forward = FRequest.Forward();
    // The length may be negative, hence the maximum and minimum: start 8 with length -3 gives 8
    // forward and 5 backward. Either way a plain-text search leaves the current selection behind.
    const int from = forward ? std::max(start, start + length) : std::min(start, start + length);
    int end = 0;
    found = FindTextOrPattern(anEditor, from, forward, hit, end);
  }
  if (found && aHit) *aHit = hit;
  return found;
}

bool TVlxDocumentSearch::ReplaceSelection(TCustomZediVeruEdit& anEditor,
                                          const std::function<void(TCustomZediVeruEdit&, const QString&)>& anInsertItem) {
  if (!anEditor.SelectionExists() || !anEditor.CanChange()) return false;
  if (FRequest.ReplacePage == TVlxReplacePage::LibraryItem) {
    if (FRequest.ReplaceLibraryItem.isEmpty() || !anInsertItem) return false;
    anInsertItem(anEditor, FRequest.ReplaceLibraryItem);
    return true;
  }
  int start = 0, length = 0;
  anEditor.GetSelectionLinear(start, length, kBreakLen);
  start = std::min(start, start + length);
  if (FRequest.ReplaceText.isEmpty()) {
    if (!anEditor.DeleteSelection()) return false;
  } else if (!anEditor.InsertText(FRequest.ReplaceText)) {
    return false;
  }
  // Selecting the replacement puts its start where FindNext() searches backward from, so the new
  // text is not searched itself. Five characters put in at 20 leave the caret at 25 and get
  // selected from 20 to 25. FindAll() switches this off through FAllForward, as it goes on from
  // the caret.
  if (!FAllForward && !FRequest.Forward()) {
    const int caret = anEditor.GetCaretLinearPos(kBreakLen);
    anEditor.SetSelectionLinear(start, caret - start, kBreakLen);
  }
  return true;
}

std::vector<TVlxDocumentHit> TVlxDocumentSearch::FindAll(
    TCustomZediVeruEdit& anEditor, bool doReplace, bool& aChanged,
    const std::function<void(TCustomZediVeruEdit&, const QString&)>& anInsertItem) {
  std::vector<TVlxDocumentHit> hits;
  aChanged = false;
  FLimitHit = false;
  TCustomZVData& root = anEditor.RVData();
  if (root.ItemCount() == 0) return hits;
  anEditor.SetSelectionBounds(root, 0, root.GetOffsBeforeItem(0), 0, root.GetOffsBeforeItem(0));
  // Always forward from the start, whatever the request's direction says.
  FAllForward = true;
  // The destructor drops the flag however the method is left; if it stayed set, later backward
  // replacements would no longer be selected.
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = false; }
  } restore{FAllForward};
  const bool byItem = FRequest.FindPage == TVlxFindPage::LibraryItem;
  int from = 0;
  for (;;) {
    TVlxDocumentHit hit;
    int end = 0;
    const bool found = byItem ? FindLibraryItem(anEditor, hit) : FindTextOrPattern(anEditor, from, true, hit, end);
    if (!found) break;
    hits.push_back(hit);
    if (byItem) {
      if (doReplace && ReplaceSelection(anEditor, anInsertItem)) aChanged = true;
      continue;
    }
    // Replaced: on after the replacement; else on after the match, also one across cells.
    if (doReplace && hit.Selectable && ReplaceSelection(anEditor, anInsertItem)) {
      aChanged = true;
      // Going on from the caret keeps the replacement out of the search: with "a" replaced by "aa"
      // at 0, the next search starts at 2 and not inside the new text.
      from = anEditor.GetCaretLinearPos(kBreakLen);
    } else {
      from = end;
    }
  }
  return hits;
}

// ---- the controller ----

TVlxFindReplace::TVlxFindReplace(data::TVlxDataSession& aSession, TVlxFindResults& aResults)
    : FSession(aSession), FResultsList(aResults) {}

TVlxFindReplace::~TVlxFindReplace() = default;

TVlxUI* TVlxFindReplace::UI() const {
  if (FUI) return FUI;
  auto* appSession = dynamic_cast<TVlxAppSession*>(&FSession);
  return appSession ? appSession->VlxUI : nullptr;
}

QString TVlxFindReplace::CurrentTopic() const {
  TVlxUI* ui = UI();
  return ui ? ui->GetCurrentTopic() : QString();
}

// Refuses an empty id, the project's own topic and every kind other than 0. A true answer also
// means that VlxTopics is set, which SearchStoredTopic() relies on when it asks for the caption.
bool TVlxFindReplace::IsNormalTopic(const QString& aTopicId) const {
  data::TVlxTopics* topics = FSession.VlxTopics;
  if (aTopicId.isEmpty() || !topics) return false;
  if (aTopicId == topics->GetProjectTopic()) return false;
  return topics->GetTopicKind(aTopicId) == 0;
}

void TVlxFindReplace::Notify(const QString& aText, int aKind) {
  // Kept before the service is looked up, so the message is recorded even when no notification
  // service is there.
  FLastMessage = aText;
  if (auto notification = data::TryService<services::IVlxCliServiceUserNotification>())
    notification->NotifyUser(aText, services::TMsgDlgType(aKind), services::mbOK, -1);
}

void TVlxFindReplace::SearchCountChanged(int aDelta) {
  // The floor of 0 matters after an abort: Close() has set the count to 0, and the -1 of the
  // ending search would otherwise leave it at -1, so that the next search would start at 0 and
  // stop as if aborted.
  FLengthySearchCount = std::max(0, FLengthySearchCount + aDelta);
  if (FView) FView->SearchStateChanged();
}

QString TVlxFindReplace::CloseCaption() const {
  return IsSearching() ? QStringLiteral("Abort") : QStringLiteral("Close");
}

void TVlxFindReplace::WindowShown() {
  // FindAll() and ReplaceAll() load content by topic id and not from the open editor, so unsaved
  // edits have to be stored first to be found.
  if (FView) FView->SaveContentToDb();
}

std::vector<TVlxFindLibraryNode> TVlxFindReplace::LibraryTree() const {
  std::vector<TVlxFindLibraryNode> roots;
  data::TVlxLibraryItems* library = FSession.VlxLibraryItems;
  if (!library) return roots;
  const data::TVlxLibraryItemsInfoArray items = library->GetItemList({});
  std::map<QString, std::vector<const data::TVlxLibraryItemsInfo*>> children;
  for (const data::TVlxLibraryItemsInfo& item : items) children[library->GetItemParent(item.Id)].push_back(&item);
  std::function<void(TVlxFindLibraryNode&, int)> fill = [&](TVlxFindLibraryNode& aNode, int aDepth) {
    auto it = children.find(aNode.Id);
    // The depth limit ends the recursion should the parent ids form a loop; an item that is its
    // own parent is skipped below.
    if (it == children.end() || aDepth > 64) return;
    for (const data::TVlxLibraryItemsInfo* child : it->second) {
      if (child->Id == aNode.Id) continue;
      TVlxFindLibraryNode node{child->Id, child->Caption, child->Kind, {}};
      fill(node, aDepth + 1);
      aNode.Children.push_back(std::move(node));
    }
    std::stable_sort(aNode.Children.begin(), aNode.Children.end(), [](const auto& a, const auto& b) {
      return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
  };
  const QString rootId = QString::fromUtf16(data::LibraryRootId);
  TVlxFindLibraryNode root{rootId, library->GetItemCaption(rootId), library->GetItemKind(rootId), {}};
  fill(root, 0);
  roots.push_back(std::move(root));
  return roots;
}

QString TVlxFindReplace::Validate() const {
  switch (Request.FindPage) {
    case TVlxFindPage::Text:
      if (Request.FindText.isEmpty()) return QStringLiteral("The text to find is empty. Specify which text to find.");
      break;
    case TVlxFindPage::RegularExpression:
      if (Request.FindRegEx.isEmpty())
        return QStringLiteral(
            "The regular expression to find is empty. Specify which regular expression to find.");
      break;
    case TVlxFindPage::LibraryItem:
      if (Request.FindLibraryItem.isEmpty())
        return QStringLiteral("No library items have been selected. Select a library item to find.");
      break;
  }
  if (Request.Scope == TVlxFindScope::CurrentDocument) {
    TFindControlsLock lock(FSession);
    if (!IsNormalTopic(CurrentTopic()))
      return QStringLiteral(
          "No topic is currently selected or the topic does not contain any content. Select a topic with content "
          "to perform the search.");
  }
  return {};
}

void TVlxFindReplace::InsertLibraryReference(TCustomZediVeruEdit& anEditor, const QString& anItemId) {
  const editing::TVlxEditingContext context = editing::EditingContextOf(FSession);
  editing::InsertLibraryItem(context, &anEditor, anItemId, false);
}

bool TVlxFindReplace::StepInEditor(TVlxDocumentSearch& aSearch, bool doReplace) {
  if (!IsNormalTopic(CurrentTopic()) || !FView) return false;
  TCustomZediVeruEdit* editor = FView->TopicEditor();
  if (!editor) return false;
  // Replaces first, then finds. With nothing selected Replace() therefore only goes to the next
  // match, and the following call replaces it.
  if (doReplace && editor->SelectionExists())
    aSearch.ReplaceSelection(*editor, [this](TCustomZediVeruEdit& e, const QString& id) { InsertLibraryReference(e, id); });
  if (!aSearch.FindNext(*editor)) return false;
  FView->FocusTopicEditor();
  return true;
}

void TVlxFindReplace::StepFindOrReplace(bool doReplace) {
  FLastMessage.clear();
  if (const QString error = Validate(); !error.isEmpty()) return Notify(error, kNotifyError);
  TVlxDocumentSearch search(Request);
  if (const QString error = search.ErrorMessage(); !error.isEmpty()) return Notify(error, kNotifyError);
  bool found = false;
  if (Request.Scope == TVlxFindScope::CurrentDocument) {
    found = StepInEditor(search, doReplace);
  } else {
    SearchCountChanged(+1);
    struct TUncount {
      TVlxFindReplace& Owner;
      ~TUncount() { Owner.SearchCountChanged(-1); }
    } uncount{*this};
    const bool forward = Request.Forward();
    QString topic = CurrentTopic();
    for (;;) {
      found = StepInEditor(search, doReplace);
      if (found) break;
      QString next;
      {
        // The lock covers only the look-up of the neighbouring topic and ends before
        // SetCurrentTopic(), so it is not held while the topic changes.
        TFindControlsLock lock(FSession);
        data::TVlxTopics* topics = FSession.VlxTopics;
        if (!topics || topic.isEmpty()) break;
        next = forward ? topics->GetTopicNext(topic) : topics->GetTopicPrevious(topic);
        // Reaching the project topic or the parent of the roots ends the walk; it does not wrap
        // round to the other end.
        if (next.isEmpty() || next == topics->GetProjectTopic() ||
            next == QString::fromUtf16(data::ProjectRootsParentId))
          break;
      }
      TVlxUI* ui = UI();
      if (!ui || !ui->SetCurrentTopic(next)) break;
      topic = next;
      if (FView) FView->ProcessMessages();
      // A backward search takes its start from the caret, so the caret has to stand at the end of
      // the new topic; from the start there would be nothing before it to search.
      if (!forward && IsNormalTopic(next) && FView)
        if (TCustomZediVeruEdit* editor = FView->TopicEditor())
          if (editing::TVlxEditor* helper = editing::EditingPartOf(FSession).VlxEditor) helper->MoveCarretToEnd(editor);
      // ProcessMessages() above may have let Close() run, which zeroes the count to stop this
      // loop.
      if (FLengthySearchCount == 0) break;
    }
  }
  if (!found && !doReplace)
    Notify(rtl::Format(QStringLiteral("%s has finished searching the project."), {QStringLiteral("Vellarix")}),
           kNotifyInformation);
}

void TVlxFindReplace::FindNext() { StepFindOrReplace(false); }
void TVlxFindReplace::Replace() { StepFindOrReplace(true); }

void TVlxFindReplace::SearchStoredTopic(TVlxDocumentSearch& aSearch, const QString& aTopicId, bool doReplace) {
  TFindControlsLock lock(FSession);
  if (!IsNormalTopic(aTopicId)) return;
  editing::TVlxEditor* helper = editing::EditingPartOf(FSession).VlxEditor;
  if (!helper) return;
  TCustomZediVeruEdit* editor = helper->CreateTemporaryEditor();
  // Declared after the lock, so the temporary editor is destroyed before the controls resume, also
  // when something below throws.
  struct TDestroy {
    editing::TVlxEditor& Helper;
    TCustomZediVeruEdit* Editor;
    ~TDestroy() { Helper.DestroyTemporaryEditor(Editor); }
  } destroy{*helper, editor};
  rtl::TReadWarnings warnings;
  // A damaged body is searched but never replaced: storing it back would drop what the read lost.
  const bool whole = helper->InsertTopicContent(editor, aTopicId, warnings);
  editor->Format();
  bool changed = false;
  const std::vector<TVlxDocumentHit> hits = aSearch.FindAll(
      *editor, doReplace && whole, changed,
      [this](TCustomZediVeruEdit& e, const QString& id) { InsertLibraryReference(e, id); });
  const QString caption = hits.empty() ? QString() : FSession.VlxTopics->GetTopicCaption(aTopicId);
  for (const TVlxDocumentHit& hit : hits)
    FResults.push_back({aTopicId, caption, hit.Line, hit.Column, hit.SelStart, hit.SelLength});
  // Stored only when something was replaced, so a plain search leaves the topic's body unwritten.
  if (changed) helper->SetAsTopicContent(editor, aTopicId);
}

void TVlxFindReplace::RunAll(bool doReplace) {
  FLastMessage.clear();
  if (const QString error = Validate(); !error.isEmpty()) return Notify(error, kNotifyError);
  TVlxDocumentSearch search(Request);
  if (const QString error = search.ErrorMessage(); !error.isEmpty()) return Notify(error, kNotifyError);
  FResults.clear();
  if (Request.Scope == TVlxFindScope::CurrentDocument) {
    SearchStoredTopic(search, CurrentTopic(), doReplace);
  } else {
    SearchCountChanged(+1);
    // Declared before the lock and so destroyed after it: the controls resume first, then the
    // progress is hidden and the count drops.
    struct TEnd {
      TVlxFindReplace& Owner;
      ~TEnd() {
        if (Owner.FView) {
          Owner.FView->HideProgress();
          Owner.FView->ProcessMessages();
        }
        Owner.SearchCountChanged(-1);
      }
    } end{*this};
    TFindControlsLock lock(FSession);
    const data::TVlxTopicsInfoArray topics =
        FSession.VlxTopics ? FSession.VlxTopics->GetTopicList(false) : data::TVlxTopicsInfoArray();
    if (FView) {
      FView->ShowProgress(int(topics.size()));
      FView->ProcessMessages();
    }
    for (const data::TVlxTopicsInfo& topic : topics) {
      // After an abort the topics already done stay replaced, and their hits are still shown.
      if (FLengthySearchCount == 0) break;
      if (!topic.Id.isEmpty()) SearchStoredTopic(search, topic.Id, doReplace);
      if (FView) {
        FView->StepProgress();
        FView->ProcessMessages();
      }
    }
  }
  ShowResults();
  if (FView) {
    // The topic editor may still show a body that a replacement has changed in storage, hence the
    // reload.
    FView->ReloadTopicContent();
    FView->CloseWindow();
  }
}

void TVlxFindReplace::FindAll() { RunAll(false); }
void TVlxFindReplace::ReplaceAll() { RunAll(true); }

void TVlxFindReplace::ShowResults() {
  if (ClearResults) ClearResults();
  FResultsList.Lines.clear();
  FResultsList.SelectedIndex = -1;
  // The headline has no topic id and -1 for both positions. It takes the first line, so
  // FResults[0] stands at Lines[1], and three results give four lines.
  FResultsList.Lines.push_back(
      {rtl::Format(QStringLiteral("Search results: %d items found"), {int(FResults.size())}) + QStringLiteral("..."),
       QString(), -1, -1});
  for (const TVlxFindResult& r : FResults)
    FResultsList.Lines.push_back(
        {QStringLiteral("... ") + rtl::Format(QStringLiteral("in topic \"%s\" at Line: %d - Column: %d"),
                                              {r.NodeCaption, r.SelLine, r.SelColumn}),
         r.NodeId, r.SelStart, r.SelLength});
  if (FResultsList.OnChanged) FResultsList.OnChanged();
  if (FView) FView->ShowFindResultsPanel();
}

void TVlxFindReplace::Close() {
  if (IsSearching()) {
    // Only asks for the stop: the running loop sees the 0 at its next test and unwinds by itself.
    // This call does not close the window.
    FLengthySearchCount = 0;
    if (FView) FView->SearchStateChanged();
    return;
  }
  if (FView) FView->CloseWindow();
}

}  // namespace vlx::app
