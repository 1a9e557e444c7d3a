/*
 * Carries what the user does in the three project trees to the project's business objects. The
 * constructor builds the models and installs handlers on them, so an in-place edit or a drop in a
 * view arrives here as a call with ids and text. Edits and moves take the project scope by the
 * call that raises without a project, while lookups made for display ask for it softly and answer
 * with nothing. A move suspends the tree's data-aware controls for its duration. Keyword marks
 * live in the keyword model and are refreshed from the stored links after each toggle.
 */
#include "app/trees/tree_controller.h"

#include "app/app_session.h"
#include "app/project_controller.h"

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_status.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "services/events.h"

namespace vlx::app {

namespace {
// The built-in variable "Topic Title", whose cached value a caption edit makes stale.
const QString TopicTitleVariableId = QStringLiteral("28B12790AD814335B259D5BF8DC67AD1");

// Library leaves the switch and shares the final return, so a value outside the enumeration is
// treated as the library too.
data::TVlxDataCtrlGroup GroupOf(TVlxProjectTree aTree) {
  switch (aTree) {
    case TVlxProjectTree::Topics:
      return data::dcgTopics;
    case TVlxProjectTree::Keywords:
      return data::dcgKeywords;
    case TVlxProjectTree::Library:
      break;
  }
  return data::dcgLibrary;
}

// The tree's data-aware controls suspended for a scope.
class TTreeControlsOff {
 public:
  // Begin and end use the same stored group set, so the two calls stay paired. The destructor
  // makes the end call, which covers early returns and exceptions alike.
  TTreeControlsOff(data::TmodDataConnection& aConnection, TVlxProjectTree aTree)
      : FConnection(aConnection), FGroups(data::DataCtrlGroups({GroupOf(aTree)})) {
    FConnection.BeginUpdateDataControls(FGroups);
  }
  ~TTreeControlsOff() { FConnection.EndUpdateDataControls(FGroups); }
  TTreeControlsOff(const TTreeControlsOff&) = delete;
  TTreeControlsOff& operator=(const TTreeControlsOff&) = delete;

 private:
  data::TmodDataConnection& FConnection;
  data::TVlxDataCtrlGroups FGroups;
};
}  // namespace

TVlxTreesController::TVlxTreesController(data::TVlxDataSession& aSession) : FSession(aSession) {
  VLX_ASSERT(FSession.modDataConnection);
  data::TmodDataConnection& connection = *FSession.modDataConnection;
  FTopics = std::make_unique<TVlxTopicTreeModel>(connection);
  FKeywords = std::make_unique<TVlxKeywordTreeModel>(connection);
  FLibrary = std::make_unique<TVlxLibraryTreeModel>(connection);
  // Always accepts the edit. A help id or context that was stored differently from the typed text
  // is reported through OnTopicValueStored, not through this result.
  FTopics->SetEditHandler([this](const QString& anId, int aColumn, const QString& aText) {
    EditTopic(anId, aColumn, aText);
    return true;
  });
  FKeywords->SetEditHandler([this](const QString& anId, int, const QString& aText) {
    EditKeyword(anId, aText);
    return true;
  });
  // Stores only a caption that the check leaves exactly as typed. If "Logo" would be corrected to
  // another name, the handler answers false and nothing is written.
  FLibrary->SetEditHandler([this](const QString& anId, int, const QString& aText) {
    QString message;
    if (CheckLibraryCaption(anId, aText, message) != aText) return false;
    EditLibraryItem(anId, aText);
    return true;
  });
  // The lambda copies the loop variable, because it runs long after the loop has ended. MoveNodes'
  // result is not passed on to the model.
  for (TVlxProjectTree tree : {TVlxProjectTree::Topics, TVlxProjectTree::Keywords, TVlxProjectTree::Library})
    Model(tree).SetDropHandler([this, tree](const QStringList& anIds, const TVlxDropMove& aMove) {
      MoveNodes(tree, anIds, aMove);
    });
  // Turns a status id into its position in the status list, ignoring letter case. Without a
  // project or a match it gives -1, for which StatusImage returns a null image.
  FTopics->SetStatusIndexOf([this](const QString& aStatusId) {
    data::TVlxProjectScope* scope = FSession.FindProjectScope();
    if (!scope) return -1;
    const data::TVlxStatusInfoArray& list = scope->StatusCache().StatusList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Id.compare(aStatusId, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
  });
}

TVlxTreesController::~TVlxTreesController() = default;

// The cast yields null for a plain data session, so callers must test the result. The list belongs
// to the project controller.
TVlxActionList* TVlxTreesController::Actions() const {
  auto* session = dynamic_cast<TVlxAppSession*>(&FSession);
  return session && session->ProjectController ? &session->ProjectController->Actions() : nullptr;
}

TVlxTreeModel& TVlxTreesController::Model(TVlxProjectTree aTree) {
  switch (aTree) {
    case TVlxProjectTree::Topics:
      return *FTopics;
    case TVlxProjectTree::Keywords:
      return *FKeywords;
    case TVlxProjectTree::Library:
      break;
  }
  return *FLibrary;
}

void TVlxTreesController::EditTopic(const QString& aTopicId, int aColumn, const QString& aText) {
  data::TVlxTopics& topics = FSession.ProjectScope().Topics();
  switch (aColumn) {
    case 0:
      // The caption is stored before the cached title is declared stale, so a listener that reads
      // it again at once finds the new one. Without the events service the caption is still
      // stored.
      topics.SetTopicCaption(aTopicId, aText);
      if (auto events = data::FindService<services::IVlxCliServiceEvents>())
        events->OnLibraryItemCacheInvalidationNeeded().Invoke(QStringList{TopicTitleVariableId});
      break;
    case 1: {
      // The setter's answer is handed on instead of aText, since the value stored may differ from
      // the one typed.
      const QString stored = topics.SetTopicHelpId(aTopicId, aText);
      if (OnTopicValueStored) OnTopicValueStored(aTopicId, QLatin1String(TopicHelpIdRow), stored);
      break;
    }
    case 2: {
      bool ok = false;
      // " 42 " gives 42; "abc", an empty text and a number too large for int all leave ok false
      // and store 0.
      const int wanted = aText.trimmed().toInt(&ok);
      const int stored = topics.SetTopicHelpContext(aTopicId, ok ? wanted : 0);
      if (OnTopicValueStored) OnTopicValueStored(aTopicId, QLatin1String(TopicHelpContextRow), QString::number(stored));
      break;
    }
    default:
      break;
  }
}

void TVlxTreesController::EditKeyword(const QString& aKeywordId, const QString& aText) {
  FSession.ProjectScope().Keywords().SetKeywordCaption(aKeywordId, aText);
}

QString TVlxTreesController::CheckLibraryCaption(const QString& anItemId, const QString& aText, QString& aMessage) {
  const QString corrected =
      FSession.ProjectScope().LibraryItemsCache().GenerateUniqueCaption(aText, QStringList{anItemId});
  aMessage.clear();
  if (corrected != aText)
    aMessage = rtl::Format(QStringLiteral("Invalid name. The library item name entered was invalid or already used and "
                                          "has been corrected from \"%s\" to \"%s\". Please check the library item name."),
                           {aText, corrected});
  return corrected;
}

void TVlxTreesController::EditLibraryItem(const QString& anItemId, const QString& aText) {
  // The comparison is exact, so a change of letter case alone is still stored. An item the tree
  // does not hold skips the comparison and goes straight to the setter.
  const QModelIndex node = FLibrary->IndexOfId(anItemId);
  if (node.isValid() && node.data(Qt::EditRole).toString() == aText) return;  // unchanged
  FSession.ProjectScope().LibraryItems().SetItemCaption(anItemId, aText);
}

bool TVlxTreesController::MoveNodes(TVlxProjectTree aTree, const QStringList& anIds, const TVlxDropMove& aMove) {
  if (anIds.isEmpty()) return false;
  data::TVlxProjectScope& scope = FSession.ProjectScope();
  // The scope is taken first, so without a project this raises before any edit is cancelled. The
  // cancel then comes before the controls are suspended.
  if (OnCancelEdit) OnCancelEdit(aTree);
  TTreeControlsOff off(scope.Connection(), aTree);
  bool moved = false;
  switch (aTree) {
    case TVlxProjectTree::Topics:
      // An empty reference id is passed on for topics, whereas the other two trees do nothing with
      // one.
      moved = scope.Topics().MoveTopic(anIds.first(), aMove.ReferenceId,
                                       data::TVlxTopicsAttachMode(aMove.AttachMode));
      break;
    case TVlxProjectTree::Keywords:
      if (aMove.ReferenceId.isEmpty()) break;
      // The move stands left of the || so that it runs for each id even when moved is already
      // true. Results of true then false leave moved true.
      for (const QString& id : anIds)
        moved = scope.Keywords().MoveKeyword(id, aMove.ReferenceId, data::TVlxKeywordsAttachMode(aMove.AttachMode)) ||
                moved;
      break;
    case TVlxProjectTree::Library:
      if (aMove.ReferenceId.isEmpty()) break;
      for (const QString& id : anIds) moved = scope.LibraryItems().MoveItem(id, aMove.ReferenceId, aMove.AttachMode) || moved;
      break;
  }
  return moved;
}

void TVlxTreesController::UpdateKeywordsAssociation(const QString& aTopicId) {
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  // An empty topic id or a closed project clears the marks, and the callback below still runs so
  // that the view can redraw.
  FKeywords->SetAssociatedKeywords(aTopicId.isEmpty() || !scope
                                       ? QStringList()
                                       : scope->TopicsKeywords().GetKeywordsAssociatedWithTopic(aTopicId));
  if (OnKeywordsAssociationUpdated) OnKeywordsAssociationUpdated();
}

void TVlxTreesController::ToggleKeywordAssociation(const QString& aTopicId, const QString& aKeywordId) {
  if (aTopicId.isEmpty() || aKeywordId.isEmpty()) return;
  data::TVlxTopicsKeywords& links = FSession.ProjectScope().TopicsKeywords();
  // The current marks decide between linking and unlinking, so they must be those of aTopicId, set
  // by an earlier UpdateKeywordsAssociation.
  if (FKeywords->IsAssociated(aKeywordId)) links.DissociateTopicFromKeyword(aTopicId, aKeywordId);
  else links.AssociateTopicWithKeyword(aTopicId, aKeywordId);
  UpdateKeywordsAssociation(aTopicId);
}

QImage TVlxTreesController::StatusImage(int anIndex) {
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  if (!scope || anIndex < 0) return {};
  try {
    const QList<QImage>& images = scope->StatusCache().ImgListStatus();
    // With five images, index 4 is the last valid one and 5 gives a null image.
    return anIndex < images.size() ? images[anIndex] : QImage();
  } catch (const rtl::Exception&) {
    return {};  // no SVG renderer: the tree shows no status images
  }
}

// The tree node rules out the root and folders before the cache is asked for the item. On false
// aPreview is left untouched.
bool TVlxTreesController::LibraryPreview(const QString& anItemId, TLibraryPreview& aPreview) {
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  const QModelIndex node = FLibrary->IndexOfId(anItemId);
  if (!scope || !node.isValid() || node.data(vtrIsRoot).toBool()) return false;
  constexpr int folder = 8;
  if (node.data(vtrKind).toInt() == folder) return false;
  const data::TVlxLibraryItemsCacheInfo* info = scope->LibraryItemsCache().GetItemFromCache(anItemId);
  if (!info) return false;
  aPreview = {info->Kind, info->Source, info->Caption, info->HintDescription};
  return true;
}

// These strings are the keys under which the state is stored; changing one would leave existing
// projects' saved state unread.
QString TVlxTreesController::StateKey(TVlxProjectTree aTree) {
  switch (aTree) {
    case TVlxProjectTree::Topics:
      return QStringLiteral("StatusToc");
    case TVlxProjectTree::Keywords:
      return QStringLiteral("StatusKw");
    case TVlxProjectTree::Library:
      break;
  }
  return QStringLiteral("StatusLib");
}

QStringList TVlxTreesController::LoadTreeState(TVlxProjectTree aTree) {
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  if (!scope) return {};
  const QString project = scope->Projects().GetProjectId();
  if (project.isEmpty()) return {};
  return scope->ProjectsMeta().GetItemMetaListValue(project, StateKey(aTree), nullptr);
}

// Unlike loading, saving without an open project raises instead of returning quietly; a project
// with an empty id is skipped.
void TVlxTreesController::SaveTreeState(TVlxProjectTree aTree, const QStringList& aLines) {
  data::TVlxProjectScope& scope = FSession.ProjectScope();
  const QString project = scope.Projects().GetProjectId();
  if (project.isEmpty()) return;
  scope.ProjectsMeta().SetItemMetaListValue(project, StateKey(aTree), &aLines);
}

}  // namespace vlx::app
