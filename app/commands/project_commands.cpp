/*
 * Carries out the topic, keyword, library, clipboard, history and find-result commands on a
 * session's open project, and tells which of them may run now. RuleHolds answers that question
 * from the live state, while the commands test their own needs again and return without effect
 * when something is missing. Most take their targets from a tree's current node or selection,
 * broadcast a message that ends edits in progress, and then change the session's data objects,
 * often with the data controls locked. Navigation runs through the UI and the trees, and the
 * history lists stay right only because a history step raises a flag before it moves.
 */
#include "app/commands/project_commands.h"

#include <algorithm>

#include "app/app_session.h"
#include "app/library/library_item_hooks.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_properties.h"
#include "document/model/zvitem.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_clipboard.h"
#include "editing/library_insertion.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/messages.h"
#include "services/topic_clipboard.h"
#include "services/user_notification.h"

namespace vlx::app {

namespace {

// The answer of NotifyUser that Confirm takes as consent; any other value counts as a refusal.
constexpr int mrYes = 6;
// Only these two constants are compared, one with the lower bound and one with the upper. A
// message numbered outside the pair is not covered by this check.
static_assert(CMsgCancelEditToc >= services::VlxFirstMessage && CMsgCommitTopicLink <= services::VlxLastMessage);

// Both parameters are 0, so a receiver learns that the message came but not which node it
// concerns.
void Broadcast(unsigned aMessage) { services::SendMessageToAllForms(aMessage, 0, 0); }

// Disables the controls of some table groups for the length of a scope; nothing without a data
// connection.
class TControlsLock {
 public:
  TControlsLock(data::TmodDataConnection* aConnection, data::TVlxDataCtrlGroups aGroups)
      : FConnection(aConnection), FGroups(aGroups) {
    if (FConnection) FConnection->BeginUpdateDataControls(FGroups);
  }
  // Runs on an early return and on an exception too, so the groups disabled by the constructor do
  // not stay disabled.
  ~TControlsLock() {
    if (FConnection) FConnection->EndUpdateDataControls(FGroups);
  }
  // A copy would end the update a second time for a single begin.
  TControlsLock(const TControlsLock&) = delete;
  TControlsLock& operator=(const TControlsLock&) = delete;

 private:
  data::TmodDataConnection* FConnection;
  data::TVlxDataCtrlGroups FGroups;
};

}  // namespace

// Expects the id of the topic being left, before the focus moves. An ordinary move from C with
// Previous [A, B] gives Previous [A, B, C] and an empty Next.
void TVlxTopicHistory::BeforeTopicFocusChange(const QString& aCurrentTopicId) {
  // StepHistory has already moved the ids between the lists, so recording here would enter the
  // step twice and wipe Next. The flag covers one focus change and is used up by it.
  if (IsHistoryAction) {
    IsHistoryAction = false;
    return;
  }
  // With no topic to leave there is no step to record, and Next is kept as well.
  if (aCurrentTopicId.isEmpty()) return;
  // Going somewhere new ends the forward branch: the topics in Next no longer follow from this
  // one.
  Next.clear();
  Previous.append(aCurrentTopicId);
}

TVlxProjectCommands::TVlxProjectCommands(data::TVlxDataSession& aSession) : FSession(aSession) {}

bool TVlxProjectCommands::IsProjectOpen() const { return FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen(); }

// A UI held by this object wins; otherwise it comes from the session, if that is an application
// session. The result can be null, so callers test it.
TVlxUI* TVlxProjectCommands::UI() const {
  if (FUI) return FUI;
  auto* appSession = dynamic_cast<TVlxAppSession*>(&FSession);
  return appSession ? appSession->VlxUI : nullptr;
}

// Empty for a closed project, a missing tree, no current node and the project's own root topic
// alike. Callers read an empty id as "no ordinary topic to work on".
QString TVlxProjectCommands::CurrentTopicBelowRoot() const {
  if (!IsProjectOpen() || !FTrees || !FTrees->HasTree(TVlxProjectTree::Topics) || !FSession.VlxTopics) return {};
  const QString current = FTrees->CurrentNodeId(TVlxProjectTree::Topics);
  if (current.isEmpty() || current == FSession.VlxTopics->GetProjectTopic()) return {};
  return current;
}

QString TVlxProjectCommands::CurrentKeywordBelowRoot() const {
  if (!IsProjectOpen() || !FTrees || !FTrees->HasTree(TVlxProjectTree::Keywords) || !FSession.VlxKeywords) return {};
  const QString current = FTrees->CurrentNodeId(TVlxProjectTree::Keywords);
  if (current.isEmpty() || current == FSession.VlxKeywords->GetProjectKeyword()) return {};
  return current;
}

// Unlike the topic and keyword roots, which the project is asked for, the library root has a fixed
// id to compare with.
QString TVlxProjectCommands::CurrentLibraryItem() const {
  if (!IsProjectOpen() || !FTrees || !FTrees->HasTree(TVlxProjectTree::Library)) return {};
  const QString current = FTrees->CurrentNodeId(TVlxProjectTree::Library);
  if (current.isEmpty() || current == QString::fromUtf16(data::LibraryRootId)) return {};
  return current;
}

// Decides whether Copy, Cut and Paste work on topics or are handed to the focused text control.
bool TVlxProjectCommands::TopicTreeClipboardFocused() const {
  return FTrees && FTrees->HasTree(TVlxProjectTree::Topics) && FTrees->TreeHasFocus(TVlxProjectTree::Topics);
}

// Computed anew on each call, with nothing cached. A value outside the listed cases ends in false,
// so an unknown rule disables its command.
bool TVlxProjectCommands::RuleHolds(TVlxCommandRule aRule) const {
  switch (aRule) {
    case TVlxCommandRule::Always: return true;
    case TVlxCommandRule::EditorExists: return TopicEditorControl && TopicEditorControl();
    case TVlxCommandRule::ProjectIsOpen: return IsProjectOpen();
    case TVlxCommandRule::TopicSelected: return !CurrentTopicBelowRoot().isEmpty();
    // The root topic counts here, which is the difference from TopicSelected.
    case TVlxCommandRule::TopicOrProjectSelected:
      return IsProjectOpen() && FTrees && FTrees->HasTree(TVlxProjectTree::Topics) &&
             !FTrees->CurrentNodeId(TVlxProjectTree::Topics).isEmpty();
    case TVlxCommandRule::TopicsSelected:
      return IsProjectOpen() && FTrees && !FTrees->SelectedNodeIds(TVlxProjectTree::Topics).isEmpty();
    case TVlxCommandRule::KeywordSelected: return !CurrentKeywordBelowRoot().isEmpty();
    case TVlxCommandRule::TopicAndKeywordSelected:
      return !CurrentKeywordBelowRoot().isEmpty() && !CurrentTopicBelowRoot().isEmpty();
    // A folder passes this rule and a system variable does not.
    case TVlxCommandRule::LibraryItemSelectedNotSystem: {
      const QString item = CurrentLibraryItem();
      return !item.isEmpty() && FSession.VlxLibraryItems &&
             FSession.VlxLibraryItems->GetItemKind(item) != data::likSystemVariable;
    }
    // The other way round from the rule above: a folder has nothing to insert and is refused,
    // while a system variable passes.
    case TVlxCommandRule::TopicAndLibraryItemSelected: {
      const QString item = CurrentLibraryItem();
      return !CurrentTopicBelowRoot().isEmpty() && !item.isEmpty() && FSession.VlxLibraryItems &&
             FSession.VlxLibraryItems->GetItemKind(item) != data::likFolder;
    }
    // Either road is enough: a text control that can copy, or the focused topic tree with a
    // selection and a current topic below the root.
    case TVlxCommandRule::Copy:
      if (FView && FView->TextControlCan(TVlxEditCommand::Copy)) return true;
      return TopicTreeClipboardFocused() && !FTrees->SelectedNodeIds(TVlxProjectTree::Topics).isEmpty() &&
             !CurrentTopicBelowRoot().isEmpty();
    // The topic data is fetched from the clipboard service at each query. No service, no data and
    // an empty byte array all give false.
    case TVlxCommandRule::Paste: {
      if (FView && FView->TextControlCan(TVlxEditCommand::Paste)) return true;
      if (!IsProjectOpen() || !TopicTreeClipboardFocused()) return false;
      auto clipboard = data::FindService<services::IVlxCliServiceTopicClipboard>();
      const std::optional<QByteArray> bytes = clipboard ? clipboard->GetTopicData() : std::nullopt;
      return bytes && !bytes->isEmpty();
    }
    case TVlxCommandRule::HistoryPrevious: return !FHistory.Previous.isEmpty();
    case TVlxCommandRule::HistoryNext: return !FHistory.Next.isEmpty();
    case TVlxCommandRule::SearchClearResults: return !FFindResults.Lines.empty();
    // The upper bound matters beyond the command's state: LocateFindResult indexes Lines on the
    // strength of this test alone. The -1 left by ClearFindResults fails it.
    case TVlxCommandRule::SearchLocate:
      return FFindResults.SelectedIndex > 0 && FFindResults.SelectedIndex < int(FFindResults.Lines.size());
    case TVlxCommandRule::CustomPropertySelected: return !CurrentCustomPropertyName().isEmpty();
  }
  return false;
}

// Without a notification service the answer is no, so a deletion that cannot be asked about does
// not happen.
bool TVlxProjectCommands::Confirm(const QString& aQuestion) const {
  auto notification = data::TryService<services::IVlxCliServiceUserNotification>();
  return notification && notification->NotifyUser(aQuestion, services::TMsgDlgType::mtConfirmation,
                                                  services::mbYes | services::mbNo, -1) == mrYes;
}

// aKind is a TMsgDlgType passed as an int. Without a notification service the text is dropped
// silently.
void TVlxProjectCommands::Notify(const QString& aText, int aKind) const {
  if (auto notification = data::TryService<services::IVlxCliServiceUserNotification>())
    notification->NotifyUser(aText, services::TMsgDlgType(aKind), services::mbOK, -1);
}

// Calls the operation once for each id selected at the start, in the order the tree gives them.
// The list is not refreshed in between, so an operation may meet an id that an earlier call has
// already removed, such as the child of a deleted topic.
void TVlxProjectCommands::ForEachSelected(TVlxProjectTree aTree, bool doLockControls,
                                          const std::function<void(const QString&)>& anOperation) {
  if (!FTrees) return;
  // The ids first: the operation may change the selection.
  const QStringList ids = FTrees->SelectedNodeIds(aTree);
  // The optional makes the lock conditional yet lets it last until the function returns; a lock
  // declared inside the if would end before the loop.
  std::optional<TControlsLock> lock;
  if (doLockControls) lock.emplace(FSession.modDataConnection, data::dcgAll);
  for (const QString& id : ids) anOperation(id);
}

// The UI and the tree are both told, and either may be absent. Their results are ignored here,
// whereas StepHistory needs them to know whether the move worked.
void TVlxProjectCommands::MakeTopicCurrent(const QString& aTopicId) {
  if (TVlxUI* ui = UI()) ui->SetCurrentTopic(aTopicId);
  if (FTrees) FTrees->SelectNode(TVlxProjectTree::Topics, aTopicId);
}

// ---- topics ----

QString TVlxProjectCommands::AddTopic(TVlxTopicAddMode aMode) {
  if (!IsProjectOpen() || !FSession.VlxTopics) return {};
  data::TVlxTopics& topics = *FSession.VlxTopics;
  QString id;
  {
    // The inner block ends the lock before the caption editor opens below, so the topic controls
    // are enabled again by then.
    TControlsLock lock(FSession.modDataConnection, data::DataCtrlGroups({data::dcgTopics}));
    // The topic is created first and placed afterwards. With mode Add, or with nothing selected,
    // it stays where CreateTopic put it.
    id = topics.CreateTopic();
    const QStringList selected = FTrees ? FTrees->SelectedNodeIds(TVlxProjectTree::Topics) : QStringList();
    if (!selected.isEmpty()) {
      // With several topics selected, only the first one serves as the reference.
      const QString& reference = selected.first();
      switch (aMode) {
        case TVlxTopicAddMode::AddChild: topics.MoveTopic(id, reference, data::vtamAddChild); break;
        case TVlxTopicAddMode::AddBefore: topics.MoveTopic(id, reference, data::vtamInsert); break;
        // There is no direct "insert after" here, so the topic goes in before the reference and
        // then one step down. With siblings A, B and reference A, the order is New, A, B after the
        // insertion and A, New, B after the move.
        case TVlxTopicAddMode::AddAfter:
          topics.MoveTopic(id, reference, data::vtamInsert);
          topics.MoveTopicDown(id);
          break;
        case TVlxTopicAddMode::Add: break;
      }
    }
    // Also without a selected node: the defaults belong to every new topic.
    if (ApplyNewTopicDefaults) ApplyNewTopicDefaults(id);
    MakeTopicCurrent(id);
  }
  // The new topic is the current node by now, so the caption being edited is its own.
  if (FTrees && FTrees->HasTree(TVlxProjectTree::Topics)) {
    FTrees->FocusTree(TVlxProjectTree::Topics);
    FTrees->EditCurrentCaption(TVlxProjectTree::Topics);
  }
  return id;
}

// The question comes before the broadcast, so a refusal leaves a caption edit in progress alone.
void TVlxProjectCommands::DeleteTopics() {
  if (!FTrees || !FSession.VlxTopics ||
      !Confirm(QStringLiteral("Are you sure you want to delete the selected topics and their children ? This action "
                              "can't be undone.")))
    return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true, [this](const QString& anId) { FSession.VlxTopics->DeleteTopic(anId); });
}

// The selection only decides whether there is anything to rename; the caption edited is that of
// the current node. The tree gets the focus before its editor opens.
void TVlxProjectCommands::Rename(TVlxProjectTree aTree) {
  if (!FTrees || FTrees->SelectedNodeIds(aTree).isEmpty()) return;
  FTrees->FocusTree(aTree);
  FTrees->EditCurrentCaption(aTree);
}

void TVlxProjectCommands::RenameTopic() { Rename(TVlxProjectTree::Topics); }

void TVlxProjectCommands::MoveTopics(TVlxTopicMove aMove) {
  if (!FSession.VlxTopics) return;
  Broadcast(CMsgCancelEditToc);
  data::TVlxTopics& topics = *FSession.VlxTopics;
  ForEachSelected(TVlxProjectTree::Topics, true, [&](const QString& anId) {
    switch (aMove) {
      case TVlxTopicMove::Up: topics.MoveTopicUp(anId); break;
      case TVlxTopicMove::Down: topics.MoveTopicDown(anId); break;
      case TVlxTopicMove::Left: topics.MoveTopicLeft(anId); break;
      case TVlxTopicMove::Right: topics.MoveTopicRight(anId); break;
    }
  });
}

void TVlxProjectCommands::SetDefaultIcon() {
  if (!FSession.VlxTopics) return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true,
                  [this](const QString& anId) { FSession.VlxTopics->SetTopicIconIndex(anId, -1); });
}

void TVlxProjectCommands::SetTopicKind(int aKind) {
  if (!FSession.VlxTopics) return;
  // Both messages go out while the topics still have their old kind, so that receivers finish
  // their work against the state they were editing.
  Broadcast(CMsgCancelEditToc);
  Broadcast(CMsgCommitTopicLink);
  // No lock is taken here, unlike for the header and footer kinds, so the data controls stay
  // enabled through the loop.
  ForEachSelected(TVlxProjectTree::Topics, false,
                  [this, aKind](const QString& anId) { FSession.VlxTopics->SetTopicKind(anId, aKind); });
}

void TVlxProjectCommands::SetTopicHeaderKind(int aKind) {
  if (!FSession.VlxTopics) return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true,
                  [this, aKind](const QString& anId) { FSession.VlxTopics->SetTopicHeaderKind(anId, aKind); });
}

void TVlxProjectCommands::SetTopicFooterKind(int aKind) {
  if (!FSession.VlxTopics) return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true,
                  [this, aKind](const QString& anId) { FSession.VlxTopics->SetTopicFooterKind(anId, aKind); });
}

void TVlxProjectCommands::SetTopicVisibility(int aVisibility) {
  if (!FSession.VlxTopics) return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true, [this, aVisibility](const QString& anId) {
    FSession.VlxTopics->SetTopicVisibility(anId, aVisibility);
  });
  // Sent after ForEachSelected has returned and its lock has ended, so receivers read the new
  // values with the controls enabled.
  Broadcast(CMsgRefreshTopicProperties);
}

// A topic belongs to all builds by carrying no tag, so the command removes its tag associations
// instead of adding one per build.
void TVlxProjectCommands::IncludeInAllBuilds() {
  if (!FSession.VlxTopicsTags) return;
  Broadcast(CMsgCancelEditToc);
  ForEachSelected(TVlxProjectTree::Topics, true,
                  [this](const QString& anId) { FSession.VlxTopicsTags->DissociateAllForTopic(anId); });
}

void TVlxProjectCommands::AddCustomProperty() {
  if (!FView || !FTrees || !FSession.VlxTopicsProperties) return;
  // The root topic is accepted, so the project itself can be given custom properties.
  const QString topic = FTrees->CurrentNodeId(TVlxProjectTree::Topics);
  if (topic.isEmpty()) return;
  const std::optional<QString> name = FView->InputQuery(
      QStringLiteral("New custom property"), QStringLiteral("Specify the name of the new custom property:"), QString());
  // A cancelled dialog and an empty name both end the command. The name is used as typed, blanks
  // included.
  if (!name || name->isEmpty()) return;
  if (FSession.VlxTopicsProperties->GetTopicCustomPropertyExists(topic, *name)) {
    Notify(QStringLiteral("This property already exists. Make sure that you choose a unique property name."),
           int(services::TMsgDlgType::mtError));
    return;
  }
  // Writing an empty value is what brings the property into being.
  FSession.VlxTopicsProperties->SetTopicCustomPropertyValue(topic, *name, QString());
}

// A non-empty result also guarantees that the CurrentTopic hook is set and names a topic. The
// delete and rename commands call that hook afterwards without testing it.
QString TVlxProjectCommands::CurrentCustomPropertyName() const {
  if (!IsProjectOpen() || !CurrentTopic || !CurrentCustomProperty || CurrentTopic().isEmpty()) return {};
  return CurrentCustomProperty();
}

void TVlxProjectCommands::DeleteCustomProperty() {
  const QString name = CurrentCustomPropertyName();
  if (name.isEmpty() || !FSession.VlxTopicsProperties) return;
  // Read before the question is shown, so the answer applies to the topic it was asked about even
  // if the current topic changes meanwhile.
  const QString topic = CurrentTopic();
  if (!Confirm(rtl::Format(QStringLiteral("Delete the custom property \"%s\" ? This action cannot be undone."), {name})))
    return;
  FSession.VlxTopicsProperties->DeleteTopicCustomProperty(topic, name);
}

void TVlxProjectCommands::RenameCustomProperty() {
  const QString name = CurrentCustomPropertyName();
  if (name.isEmpty() || !FView || !FSession.VlxTopicsProperties) return;
  // Taken before the dialog opens, for the same reason as in DeleteCustomProperty.
  const QString topic = CurrentTopic();
  const std::optional<QString> newName = FView->InputQuery(
      QStringLiteral("Rename custom property"), QStringLiteral("Specify the new name of the property") + u':', QString());
  if (!newName || newName->isEmpty()) return;
  // Nothing is checked beforehand; a false result is the only sign that the rename was refused.
  if (!FSession.VlxTopicsProperties->RenameTopicCustomProperty(topic, name, *newName))
    Notify(QStringLiteral("An error occurred while renaming this property. Make sure that the property exists first."),
           int(services::TMsgDlgType::mtError));
}

void TVlxProjectCommands::ToggleTocExtendedView() {
  if (IsProjectOpen() && ToggleTocExtendedMode) ToggleTocExtendedMode();
}

void TVlxProjectCommands::RunTopicStats() {
  if (IsProjectOpen() && ShowTopicStats) ShowTopicStats();
}

// The project's options are reached through its root topic, so making that topic current is all it
// takes.
void TVlxProjectCommands::ShowProjectOptions() {
  if (!IsProjectOpen() || !FSession.VlxTopics) return;
  MakeTopicCurrent(FSession.VlxTopics->GetProjectTopic());
}

// ---- keywords ----

QString TVlxProjectCommands::AddKeyword(const QString& aCaption, bool doAddAsChild) {
  if (!IsProjectOpen() || !FSession.VlxKeywords) return {};
  // Trimmed outside the try block so that the handler below can still log it.
  const QString caption = aCaption.trimmed();
  try {
    data::TVlxKeywords& keywords = *FSession.VlxKeywords;
    // Both current ids are read before anything is created, because selecting the new keyword
    // further down changes the current one.
    const QString currentKeyword = FTrees ? FTrees->CurrentNodeId(TVlxProjectTree::Keywords) : QString();
    const QString currentTopic = FTrees ? FTrees->CurrentNodeId(TVlxProjectTree::Topics) : QString();
    QString id;
    {
      TControlsLock lock(FSession.modDataConnection, data::DataCtrlGroups({data::dcgTopics, data::dcgKeywords}));
      id = keywords.CreateKeyword();
      // The current topic may be the root here, whereas ToggleKeywordAssociation refuses it.
      if (FSession.VlxTopicsKeywords && !currentTopic.isEmpty())
        FSession.VlxTopicsKeywords->AssociateTopicWithKeyword(currentTopic, id);
      // Without doAddAsChild, or with no current keyword, the new one stays where CreateKeyword
      // put it.
      if (!currentKeyword.isEmpty() && doAddAsChild) keywords.MoveKeyword(id, currentKeyword, data::vkamAddChild);
      // Also without a current keyword: the typed caption is not dropped.
      keywords.SetKeywordCaption(id, caption.isEmpty() ? QStringLiteral("New keyword") : caption);
      if (TVlxUI* ui = UI()) ui->SetCurrentKeyword(id);
      if (FTrees) FTrees->SelectNode(TVlxProjectTree::Keywords, id);
    }
    if (FTrees && FTrees->HasTree(TVlxProjectTree::Keywords)) {
      FTrees->FocusTree(TVlxProjectTree::Keywords);
      FTrees->EditCurrentCaption(TVlxProjectTree::Keywords);
    }
    return id;
  } catch (...) {
    // Logs the call with its arguments: " Index " added as a child is entered as
    // TmodGeneral.AddKeyword("Index", True). Unwinding has already released the controls lock when
    // this runs.
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(rtl::Format(QStringLiteral("TmodGeneral.AddKeyword(\"%s\", %s)"),
                                    {caption, doAddAsChild ? QStringLiteral("True") : QStringLiteral("False")}));
    // Logging does not settle the failure; the caller still receives the original exception.
    throw;
  }
}

void TVlxProjectCommands::DeleteKeywords() {
  if (!FTrees || !FSession.VlxKeywords ||
      !Confirm(QStringLiteral("Are you sure you want to delete the selected keywords and their children ? This action "
                              "can't be undone.")))
    return;
  Broadcast(CMsgCancelEditKeywords);
  ForEachSelected(TVlxProjectTree::Keywords, false,
                  [this](const QString& anId) { FSession.VlxKeywords->DeleteKeyword(anId); });
}

void TVlxProjectCommands::MoveKeywords(bool toTheLeft) {
  if (!FSession.VlxKeywords) return;
  Broadcast(CMsgCancelEditKeywords);
  ForEachSelected(TVlxProjectTree::Keywords, false, [this, toTheLeft](const QString& anId) {
    if (toTheLeft)
      FSession.VlxKeywords->MoveKeywordLeft(anId);
    else
      FSession.VlxKeywords->MoveKeywordRight(anId);
  });
}

void TVlxProjectCommands::RenameKeyword() { Rename(TVlxProjectTree::Keywords); }

// Links or unlinks the selected keywords and the current topic, which must lie below the root.
void TVlxProjectCommands::ToggleKeywordAssociation() {
  if (!FTrees || !FSession.VlxTopicsKeywords) return;
  const QString topic = CurrentTopicBelowRoot();
  const QString keyword = FTrees->CurrentNodeId(TVlxProjectTree::Keywords);
  if (topic.isEmpty() || keyword.isEmpty()) return;
  data::TVlxTopicsKeywords& links = *FSession.VlxTopicsKeywords;
  // The focused keyword alone decides the direction for all of them.
  const bool dissociate = links.AreTopicAndKeywordAssociated(topic, keyword);
  // If K1 is focused and linked while K2 is selected and not linked, both get the dissociate call
  // and end unlinked; a second run links both. A keyword may thus be asked for the state it
  // already has.
  ForEachSelected(TVlxProjectTree::Keywords, false, [&](const QString& anId) {
    if (dissociate)
      links.DissociateTopicFromKeyword(topic, anId);
    else
      links.AssociateTopicWithKeyword(topic, anId);
  });
  if (UpdateKeywordsAssociation) UpdateKeywordsAssociation();
}

// Turns the selected text, or the word at the caret, into a keyword linked to the current topic.
// Without a topic the keyword is still found or created, just not linked.
QString TVlxProjectCommands::AddSelectionToKeywords() {
  editing::TCustomZediVeru* editor = TopicEditorControl ? TopicEditorControl() : nullptr;
  if (!editor || !IsProjectOpen() || !FSession.VlxKeywords || !FSession.VlxTopicsKeywords) return {};
  // A missing focus hook counts as focused.
  if (TopicEditorFocused && !TopicEditorFocused()) return {};
  if (!editor->SelectionExists()) {
    // The word at the caret: the run of non-blanks around it in its text item.
    model::TCustomZVItemInfo* item = editor->GetCurrentItem();
    if (!item || !item->IsTextItem()) return {};
    const QString& text = item->ItemText;
    // The editor's offset starts at 1 and string positions at 0, hence the -1; the clamp keeps the
    // scan inside the text. In "red fox" with offset 6 the caret is 5, the scan gives from 4 and
    // to 7, and offsets 5 to 8 select "fox". A caret directly behind a word still takes that word.
    const int caret = std::clamp(editor->CurOffset() - 1, 0, int(text.size()));
    int from = caret, to = caret;
    while (from > 0 && !text[from - 1].isSpace()) --from;
    while (to < text.size() && !text[to].isSpace()) ++to;
    // No character on either side of the caret belongs to a word: there are blanks around it, or
    // the text is empty.
    if (from == to) return {};
    const int itemNo = editor->CurItemNo();
    editor->SetSelection(itemNo, from + 1, itemNo, to + 1);
  }
  const QString caption = editor->GetSelText().trimmed();
  if (caption.isEmpty()) return {};
  QString topic = FTrees ? FTrees->CurrentNodeId(TVlxProjectTree::Topics) : QString();
  // The UI's topic stands in when the tree is absent or has no current node.
  if (topic.isEmpty())
    if (TVlxUI* ui = UI()) topic = ui->GetCurrentTopic();
  QString id;
  try {
    TControlsLock lock(FSession.modDataConnection, data::DataCtrlGroups({data::dcgTopics, data::dcgKeywords}));
    data::TVlxKeywords& keywords = *FSession.VlxKeywords;
    const QString root = keywords.GetProjectKeyword();
    // Searched below the project's root keyword first, so adding the same text twice links the
    // existing keyword again and makes no second one.
    id = keywords.GetKeywordByCaption(caption, root);
    if (id.isEmpty()) {
      id = keywords.CreateKeyword();
      keywords.SetKeywordCaption(id, caption);
    }
    if (!topic.isEmpty()) FSession.VlxTopicsKeywords->AssociateTopicWithKeyword(topic, id);
  } catch (...) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(QStringLiteral("TmodGeneral.actnTopicAddToKeywordsExecute"));
    throw;
  }
  // Reached only on success and after the lock has ended, so the refresh runs with the controls
  // enabled.
  if (UpdateKeywordsAssociation) UpdateKeywordsAssociation();
  return id;
}

void TVlxProjectCommands::ShowAssociatedTopics() {
  const QString keyword = CurrentKeywordBelowRoot();
  // The refresh depends on the order of these tests: the display hook is called only for a real
  // keyword, and the associations are updated only when it returns true.
  if (!keyword.isEmpty() && ShowKeywordAssociation && ShowKeywordAssociation(keyword) && UpdateKeywordsAssociation)
    UpdateKeywordsAssociation();
}

// ---- library ----

int TVlxProjectCommands::AddLibraryItem(int aKind) {
  // InsertNewLibraryItem goes on only for a result of 1, so 2 tells it that no item was made.
  if (!FLibraryItemDialog || !IsProjectOpen()) return 2;
  const QString parent = FTrees && FTrees->HasTree(TVlxProjectTree::Library) ? FTrees->CurrentNodeId(TVlxProjectTree::Library)
                                                                           : QString();
  return FLibraryItemDialog->InsertItem(aKind, parent);
}

void TVlxProjectCommands::EditLibraryItem() {
  if (!FLibraryItemDialog || !FTrees) return;
  const QString current = FTrees->CurrentNodeId(TVlxProjectTree::Library);
  if (current.isEmpty()) return;
  Broadcast(CMsgCancelEditLibrary);
  FLibraryItemDialog->EditLibraryItem(current);
}

void TVlxProjectCommands::InsertNewLibraryItem(int aKind) {
  editing::TCustomZediVeru* editor = TopicEditorControl ? TopicEditorControl() : nullptr;
  if (!editor) return;
  // The kinds this command accepts. Any other raises before the dialog opens, so no item is left
  // behind in the library.
  static const QList<int> kinds = {1, 2, 3, 5, 6, 7, 9, 10};
  if (!kinds.contains(aKind))
    throw rtl::Exception(rtl::Format(QStringLiteral("INTERNAL ERROR: Unknown library item kind \"%d\"."), {aKind}));
  if (AddLibraryItem(aKind) != 1) return;
  // The dialog holds the id of the item just made. Without an editing context the item stays in
  // the library but is not put into the topic.
  if (std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession))
    editing::InsertLibraryItem(*context, editor, FLibraryItemDialog->LibraryItemId(), true);
}

void TVlxProjectCommands::InsertSelectedLibraryItems() {
  editing::TCustomZediVeru* editor = TopicEditorControl ? TopicEditorControl() : nullptr;
  // A control that can only display fails this cast and ends the command below, as does an editor
  // that cannot be changed at present.
  auto* edit = dynamic_cast<editing::TCustomZediVeruEdit*>(editor);
  if (!FTrees || !FWindow || !edit || !edit->CanChange() || CurrentTopicBelowRoot().isEmpty()) return;
  const std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession);
  if (!context) return;
  // Copied before the broadcast and the insertions, either of which might disturb the selection,
  // and put back at the end.
  const QStringList selected = FTrees->SelectedNodeIds(TVlxProjectTree::Library);
  Broadcast(CMsgCancelEditLibrary);
  {
    // Groups the insertions into one editor update, which ends with this block, before the tree
    // selection is restored.
    editing::TCustomZediVeruEdit::TUpdateGuard updates(*edit);
    for (const QString& id : selected) editing::InsertLibraryItem(*context, editor, id, false);
  }
  FTrees->SelectNodes(TVlxProjectTree::Library, selected);
}

namespace {

// Null when the hook is missing, when the control is not an editable one, or when it lacks the
// focus. Without a focus hook the editor is taken as focused.
editing::TCustomZediVeruEdit* FocusedEditor(const std::function<editing::TCustomZediVeru*()>& aControl,
                                            const std::function<bool()>& aFocused) {
  auto* editor = dynamic_cast<editing::TCustomZediVeruEdit*>(aControl ? aControl() : nullptr);
  return editor && (!aFocused || aFocused()) ? editor : nullptr;
}

}  // namespace

void TVlxProjectCommands::PasteAsText() {
  if (editing::TCustomZediVeruEdit* editor = FocusedEditor(TopicEditorControl, TopicEditorFocused))
    editor->PasteForm(QString::fromLatin1(editing::kTextMimeType));
}

void TVlxProjectCommands::PasteSpecial() {
  editing::TCustomZediVeruEdit* editor = FocusedEditor(TopicEditorControl, TopicEditorFocused);
  // The choice is offered only when there is something the editor can paste. A dialog left without
  // a choice returns no form, and nothing is pasted.
  if (!editor || !ChoosePasteForm || !editor->CanPaste()) return;
  const std::optional<QString> form = ChoosePasteForm(editor->PasteForms());
  if (form) editor->PasteForm(*form);
}

void TVlxProjectCommands::DeleteLibraryItems() {
  if (!FTrees || !FSession.VlxLibraryItems) return;
  Broadcast(CMsgCancelEditLibrary);
  if (!Confirm(QStringLiteral("Are you sure you want to delete the selected library items ? This action can't be undone.")))
    return;
  // A refused item does not stop the loop; the rest are still deleted, and the user gets one
  // notice at the end instead of one per item.
  bool allDeleted = true;
  ForEachSelected(TVlxProjectTree::Library, false, [&](const QString& anId) {
    if (!FSession.VlxLibraryItems->DeleteItem(anId)) allDeleted = false;
  });
  if (!allDeleted)
    Notify(QStringLiteral("Some library items couldn't be deleted. Some items such as the system variables are read-only."),
           int(services::TMsgDlgType::mtWarning));
}

void TVlxProjectCommands::RenameLibraryItem() { Rename(TVlxProjectTree::Library); }

// ---- clipboard ----

void TVlxProjectCommands::Copy() {
  if (TopicTreeClipboardFocused()) {
    // Only the current topic is copied, even when several are selected.
    const QString topic = FTrees->CurrentNodeId(TVlxProjectTree::Topics);
    if (topic.isEmpty() || !FSession.VlxTopics) return;
    TControlsLock lock(FSession.modDataConnection, data::dcgAll);
    // The copy is made from the stored topic, so edits still in the open frame must be written
    // first or they would be missing from it.
    if (FWindow) FWindow->SaveCurrentFrameToDB();
    FSession.VlxTopics->CopyTopicToClipboard(topic, false);
  } else if (FView) {
    FView->TextControlRun(TVlxEditCommand::Copy);
  }
}

void TVlxProjectCommands::Cut() {
  if (TopicTreeClipboardFocused()) {
    const QString topic = FTrees->CurrentNodeId(TVlxProjectTree::Topics);
    if (topic.isEmpty() || !FSession.VlxTopics) return;
    TControlsLock lock(FSession.modDataConnection, data::dcgAll);
    // As Copy does: the cut topic's unsaved edits go with it.
    if (FWindow) FWindow->SaveCurrentFrameToDB();
    // The flag true marks a cut; Copy makes the same call with false.
    FSession.VlxTopics->CopyTopicToClipboard(topic, true);
  } else if (FView) {
    FView->TextControlRun(TVlxEditCommand::Cut);
  }
}

void TVlxProjectCommands::Paste() {
  if (FWindow && TopicTreeClipboardFocused()) {
    if (!FSession.VlxTopics) return;
    // The current node becomes the parent of the pasted topic; the root is allowed.
    const QString parent = FTrees->CurrentNodeId(TVlxProjectTree::Topics);
    Broadcast(CMsgCancelEditToc);
    TControlsLock lock(FSession.modDataConnection, data::dcgAll);
    FSession.VlxTopics->PasteTopicFromClipboard(parent);
  } else if (FView) {
    FView->TextControlRun(TVlxEditCommand::Paste);
  }
}

// ---- history and find results ----

void TVlxProjectCommands::StepHistory(QStringList& aSource, QStringList& anOther) {
  // Goes to the last id of aSource and puts the topic being left on anOther. At C with Previous
  // [A, B], one step back leads to B with Previous [A] and Next [C].
  if (aSource.isEmpty()) return;
  const QString current = FTrees ? FTrees->CurrentNodeId(TVlxProjectTree::Topics) : QString();
  // Must be set before the move: the focus change calls BeforeTopicFocusChange, which would
  // otherwise clear Next and record the step as a new one.
  FHistory.IsHistoryAction = true;
  if (!current.isEmpty()) anOther.append(current);
  // Taken out for good, even if the move fails, so a vanished topic is dropped and the next try
  // reaches the one before it.
  const QString target = aSource.takeLast();
  TVlxUI* ui = UI();
  // With a UI, both it and the tree, if there is one, must accept the topic; without a UI the tree
  // alone decides.
  const bool moved = ui ? ui->SetCurrentTopic(target) && (!FTrees || FTrees->SelectNode(TVlxProjectTree::Topics, target))
                        : FTrees && FTrees->SelectNode(TVlxProjectTree::Topics, target);
  if (moved) return;
  // A topic gone since: no focus change follows to clear the flag (the next move would go
  // unrecorded), and the topic we stay on is no step to go back to.
  FHistory.IsHistoryAction = false;
  if (!current.isEmpty()) anOther.removeLast();
}

// Back and forward are the same step with the two lists exchanged.
void TVlxProjectCommands::HistoryPrevious() { StepHistory(FHistory.Previous, FHistory.Next); }

void TVlxProjectCommands::HistoryNext() { StepHistory(FHistory.Next, FHistory.Previous); }

void TVlxProjectCommands::ClearFindResults() {
  // Clearing an empty list is no change, so listeners are not called.
  if (FFindResults.Lines.empty()) return;
  FFindResults.Lines.clear();
  FFindResults.SelectedIndex = -1;
  // Called once both the lines and the index are reset, so a listener never sees an index into
  // lines that are gone.
  if (FFindResults.OnChanged) FFindResults.OnChanged();
}

void TVlxProjectCommands::LocateFindResult() {
  if (!RuleHolds(TVlxCommandRule::SearchLocate)) return;
  const TVlxFindResultLine& line = FFindResults.Lines[std::size_t(FFindResults.SelectedIndex)];
  // A result line may carry no topic, and then there is nowhere to go.
  if (line.TopicId.isEmpty()) return;
  // The UI gets the text range to select as well as the topic; the tree then follows with the node
  // alone, also when there is no UI.
  if (TVlxUI* ui = UI()) ui->SetCurrentTopicAndSelect(line.TopicId, line.SelectionStart, line.SelectionLength);
  if (FTrees) FTrees->SelectNode(TVlxProjectTree::Topics, line.TopicId);
}

}  // namespace vlx::app
