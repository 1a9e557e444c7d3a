/*
 * Holds the state of commands and tells listeners when it changes. The caption, checked, enabled
 * and visible setters return early on an equal value and otherwise end in Changed, which walks a
 * listener map that subscriptions hold weakly. A list owns its actions and sets their back
 * pointer, through which an action reaches its radio group and the settings behind a named
 * shortcut. The idle pass re-runs rules, whose results go through SetEnabled and so reach the
 * listeners too.
 */
#include "app/actions/action.h"

#include <algorithm>

#include "platform/rtl/assertion.h"

namespace vlx::app {

using TListenerMap = std::map<int, std::function<void()>>;

TVlxActionSubscription::TVlxActionSubscription(std::weak_ptr<TListenerMap> aListeners, int anId)
    : FListeners(std::move(aListeners)), FId(anId) {}

TVlxActionSubscription::TVlxActionSubscription(TVlxActionSubscription&& anOther) noexcept
    : FListeners(std::move(anOther.FListeners)), FId(anOther.FId) {
  // Listener ids start at 1, so 0 matches no listener in a map.
  anOther.FId = 0;
}

TVlxActionSubscription& TVlxActionSubscription::operator=(TVlxActionSubscription&& anOther) noexcept {
  if (this != &anOther) {
    // The subscription held so far has to end first, or its listener would stay in the map with no
    // owner to remove it.
    Reset();
    FListeners = std::move(anOther.FListeners);
    FId = anOther.FId;
    anOther.FId = 0;
  }
  return *this;
}

TVlxActionSubscription::~TVlxActionSubscription() { Reset(); }

void TVlxActionSubscription::Reset() {
  // The lock fails once the action has freed its map, and there is nothing left to erase then.
  if (auto listeners = FListeners.lock()) listeners->erase(FId);
  FListeners.reset();
  FId = 0;
}

TVlxAction::TVlxAction(const QString& aName, const QString& aCaption)
    : FName(aName), FCaption(aCaption), FListeners(std::make_shared<TListenerMap>()) {}

void TVlxAction::Changed() {
  // A listener may unsubscribe itself or others while it runs: call a snapshot of the ids.
  std::vector<int> ids;
  for (const auto& [id, listener] : *FListeners) ids.push_back(id);
  // A listener may free the action itself. This second owner keeps the map alive, so the loop
  // reads keep and no member from here on.
  const auto keep = FListeners;
  for (const int id : ids) {
    // An id may have been erased by an earlier listener. Listeners added during the walk are not
    // in the snapshot and wait for the next change.
    const auto it = keep->find(id);
    if (it != keep->end()) {
      // A copy, because a listener that ends its own subscription erases the stored function while
      // it runs.
      const auto listener = it->second;
      listener();
    }
  }
}

void TVlxAction::SetCaption(const QString& aCaption) {
  if (aCaption == FCaption) return;
  FCaption = aCaption;
  Changed();
}

void TVlxAction::SetShortCut(std::uint16_t aCode) {
  // Code and name exclude each other: the setter called last clears what the other one stored.
  FShortCutCode = aCode;
  FShortCutName.clear();
}

void TVlxAction::SetShortCutName(const QString& aShortCutId) {
  FShortCutName = aShortCutId;
  FShortCutCode = 0;
}

services::TVlxShortCut TVlxAction::ShortCut() const {
  if (!FShortCutName.isEmpty()) {
    if (FList && FList->Settings()) return FList->Settings()->GetShortCutFor(FShortCutName);
    return {};
  }
  services::TVlxShortCut shortcut;
  shortcut.SetShortCutValue(FShortCutCode);
  return shortcut;
}

void TVlxAction::SetChecked(bool isChecked) {
  if (isChecked == FChecked) return;
  FChecked = isChecked;
  // With B checked while A is on, A is unchecked and notifies first, then B notifies. The nested
  // SetChecked(false) never comes back here, as isChecked is false.
  if (isChecked && FGroupIndex != 0 && FList) FList->UncheckGroup(*this);
  Changed();
}

void TVlxAction::SetEnabled(bool isEnabled) {
  if (isEnabled == FEnabled) return;
  FEnabled = isEnabled;
  Changed();
}

void TVlxAction::SetVisible(bool isVisible) {
  if (isVisible == FVisible) return;
  FVisible = isVisible;
  Changed();
}

void TVlxAction::Update() {
  if (FRule) SetEnabled(FRule());
}

bool TVlxAction::Execute() {
  // The state from the last idle pass may be stale, so the rule decides anew.
  Update();
  if (!FEnabled || !FHandler) return false;
  // The handler may replace itself (or free nothing else): run a copy.
  const THandler handler = FHandler;
  handler();
  return true;
}

TVlxActionSubscription TVlxAction::Subscribe(std::function<void()> aListener) {
  const int id = FNextListenerId++;
  FListeners->emplace(id, std::move(aListener));
  return TVlxActionSubscription(FListeners, id);
}

TVlxActionList::TVlxActionList(std::shared_ptr<const services::IVlxCliOptionsSettings> aSettings)
    : FSettings(std::move(aSettings)) {}

TVlxAction& TVlxActionList::Add(const QString& aName, const QString& aCaption) {
  VLX_ASSERT(!Find(aName));
  FActions.push_back(std::make_unique<TVlxAction>(aName, aCaption));
  FActions.back()->FList = this;
  return *FActions.back();
}

TVlxAction* TVlxActionList::Find(const QString& aName) const {
  for (const auto& action : FActions)
    if (action->Name() == aName) return action.get();
  return nullptr;
}

QString PlainCaption(const QString& aCaption) {
  QString result;
  for (qsizetype i = 0; i < aCaption.size(); ++i) {
    if (aCaption[i] == u'&') {
      // "Save && &Close" reads "Save & Close": the pair gives one "&" and skips its second half, a
      // single "&" is dropped.
      if (i + 1 < aCaption.size() && aCaption[i + 1] == u'&') {
        result += u'&';
        ++i;
      }
      continue;
    }
    result += aCaption[i];
  }
  return result;
}

TVlxAction* TVlxActionList::FindEnabledByCaption(const QString& aCaption) const {
  const QString wanted = aCaption.trimmed();
  if (wanted.isEmpty()) return nullptr;
  for (const auto& action : FActions) {
    if (!action->Visible() || PlainCaption(action->Caption()).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
      continue;
    // Rules run for matching captions alone; a disabled match does not hide an enabled one further
    // on.
    action->Update();
    if (action->Enabled()) return action.get();
  }
  return nullptr;
}

void TVlxActionList::UpdateAll() {
  for (const auto& action : FActions) action->Update();
}

void TVlxActionList::UncheckGroup(const TVlxAction& aChecked) {
  for (const auto& action : FActions)
    if (action.get() != &aChecked && action->GroupIndex() == aChecked.GroupIndex()) action->SetChecked(false);
}

void TVlxActionIdleUpdater::Attach(TVlxActionList& aList) {
  if (std::find(FLists.begin(), FLists.end(), &aList) == FLists.end()) FLists.push_back(&aList);
}

void TVlxActionIdleUpdater::Detach(TVlxActionList& aList) { std::erase(FLists, &aList); }

void TVlxActionIdleUpdater::Idle() {
  if (FRunning) return;
  FRunning = true;
  struct TEnd {
    bool& Running;
    // The destructor clears the flag even when a rule throws; otherwise later idle passes would
    // return at once.
    ~TEnd() { Running = false; }
  } end{FRunning};
  // A rule may detach a list: walk a copy.
  const auto lists = FLists;
  // The pointer is looked up before it is used, since a list detached meanwhile may be gone.
  for (TVlxActionList* list : lists)
    if (std::find(FLists.begin(), FLists.end(), list) != FLists.end()) list->UpdateAll();
}

}  // namespace vlx::app
