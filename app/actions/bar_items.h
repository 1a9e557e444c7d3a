// The links a tool bar shows, kept in the settings store the way the window's bars are saved:
// under <root>\<bar>, one sub-key "ItemLinkNNN" per link (NNN its index in the bar, three digits),
// with the string "ItemName" (the linked action's name) and the Boolean "Visible".
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vlx::settings {
class TVlxSettingsStore;
}

namespace vlx::app {

struct TVlxBarItemLink {
  QString ItemName;
  bool Visible = true;
  bool operator==(const TVlxBarItemLink&) const = default;
};

// Replaces what was saved for the bar: the bar's key is cleared first, so a bar that became shorter
// keeps no stale links. Links without a name are left out. Writes the store's file (raises
// ERegistryException when it cannot).
void SaveBarItems(settings::TVlxSettingsStore& aStore, const QString& aRootKey, const QString& aBarName,
                  const std::vector<TVlxBarItemLink>& aLinks);
// The saved links in the order of their sub-keys' names; a link without "Visible" is visible.
// std::nullopt when nothing is saved for the bar (it then keeps its designed links). Names no action
// bears are the caller's to skip.
std::optional<std::vector<TVlxBarItemLink>> LoadBarItems(settings::TVlxSettingsStore& aStore, const QString& aRootKey,
                                                         const QString& aBarName);

}  // namespace vlx::app
