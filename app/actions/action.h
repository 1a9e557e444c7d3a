// Actions: the commands of the window as data, without widgets. An action has a caption, a
// shortcut, an image index, a radio group, a checked and an enabled state, the rule that decides
// whether it is enabled and the handler that runs it. Views (ribbon buttons, menu items, the command
// search) show an action and listen to its changes; the idle updater re-runs the rules whenever the
// program is idle. Main thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "services/options/settings.h"

namespace vlx::app {

class TVlxActionList;

// A caption as it reads: "&Open project" is "Open project", "&&" one "&".
QString PlainCaption(const QString& aCaption);

// Ends a listener's subscription when it is freed; harmless when the action went first.
class TVlxActionSubscription {
 public:
  TVlxActionSubscription() = default;
  TVlxActionSubscription(std::weak_ptr<std::map<int, std::function<void()>>> aListeners, int anId);
  TVlxActionSubscription(TVlxActionSubscription&& anOther) noexcept;
  TVlxActionSubscription& operator=(TVlxActionSubscription&& anOther) noexcept;
  ~TVlxActionSubscription();
  void Reset();

 private:
  std::weak_ptr<std::map<int, std::function<void()>>> FListeners;
  int FId = 0;
};

class TVlxAction {
 public:
  using TRule = std::function<bool()>;
  using THandler = std::function<void()>;

  // aName: the component name the views and the saved bars refer to ("actnSave").
  TVlxAction(const QString& aName, const QString& aCaption);
  TVlxAction(const TVlxAction&) = delete;
  TVlxAction& operator=(const TVlxAction&) = delete;

  const QString& Name() const { return FName; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& aCaption);

  // A fixed shortcut code (scCtrl | 'N'), or a named shortcut of the user's settings, read each time
  // through GetShortCutFor so that a change in the shortcut editor shows at once. Without the
  // settings a named shortcut is none.
  void SetShortCut(std::uint16_t aCode);
  void SetShortCutName(const QString& aShortCutId);
  services::TVlxShortCut ShortCut() const;

  // Index into the action image lists; -1 for none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int anIndex) { FImageIndex = anIndex; }

  // Actions of one list sharing a group index other than 0 are a radio group: checking one
  // unchecks the others.
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int anIndex) { FGroupIndex = anIndex; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool isChecked);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool isEnabled);
  bool Visible() const { return FVisible; }
  void SetVisible(bool isVisible);

  // Without a rule the enabled state stays as set.
  void SetRule(TRule aRule) { FRule = std::move(aRule); }
  void SetHandler(THandler aHandler) { FHandler = std::move(aHandler); }

  // Re-runs the rule; a rule that raises lets the failure through and leaves the state as it was.
  void Update();
  // Re-runs the rule, then runs the handler when the action is enabled and has one; false when it
  // did not run. The handler's failures go to the caller.
  bool Execute();

  // aListener is called after each change of caption, checked, enabled or visible state.
  [[nodiscard]] TVlxActionSubscription Subscribe(std::function<void()> aListener);

 private:
  friend class TVlxActionList;
  void Changed();

  QString FName;
  QString FCaption;
  std::uint16_t FShortCutCode = 0;
  QString FShortCutName;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  TRule FRule;
  THandler FHandler;
  TVlxActionList* FList = nullptr;
  std::shared_ptr<std::map<int, std::function<void()>>> FListeners;
  int FNextListenerId = 1;
};

// Owns actions in the order they were added. It must outlive the views bound to its actions.
class TVlxActionList {
 public:
  explicit TVlxActionList(std::shared_ptr<const services::IVlxCliOptionsSettings> aSettings = nullptr);
  TVlxActionList(const TVlxActionList&) = delete;
  TVlxActionList& operator=(const TVlxActionList&) = delete;

  // A second action of the same name is a bug.
  TVlxAction& Add(const QString& aName, const QString& aCaption);
  TVlxAction* Find(const QString& aName) const;
  // The first enabled, visible action whose caption, read without its accelerator "&", equals the
  // typed aCaption (trimmed) without regard to case, its rule re-run first; nullptr when none.
  TVlxAction* FindEnabledByCaption(const QString& aCaption) const;
  const std::vector<std::unique_ptr<TVlxAction>>& Actions() const { return FActions; }
  const services::IVlxCliOptionsSettings* Settings() const { return FSettings.get(); }

  // Re-runs every rule, in order.
  void UpdateAll();

 private:
  friend class TVlxAction;
  void UncheckGroup(const TVlxAction& aChecked);

  std::shared_ptr<const services::IVlxCliOptionsSettings> FSettings;
  std::vector<std::unique_ptr<TVlxAction>> FActions;
};

// Re-runs the rules of its lists when the program is idle: the window calls Idle each time its
// event loop is about to wait; a headless test calls it by hand. A call from inside a rule (a rule
// that runs an event loop) does nothing.
class TVlxActionIdleUpdater {
 public:
  void Attach(TVlxActionList& aList);
  void Detach(TVlxActionList& aList);
  void Idle();

 private:
  std::vector<TVlxActionList*> FLists;
  bool FRunning = false;
};

}  // namespace vlx::app
