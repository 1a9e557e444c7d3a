/*
 * Writes a bar's links as numbered sub-keys of one key and reads them back in the order of those
 * sub-keys' names. Saving deletes the old key, writes the named links and flushes the store;
 * loading sorts the names, so the padded number carries the order.
 */
#include "app/actions/bar_items.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/settings/registry.h"

namespace vlx::app {

namespace {
QString BarKey(const QString& aRootKey, const QString& aBarName) { return aRootKey + u'\\' + aBarName; }
}  // namespace

void SaveBarItems(settings::TVlxSettingsStore& aStore, const QString& aRootKey, const QString& aBarName,
                  const std::vector<TVlxBarItemLink>& aLinks) {
  settings::TRegistry registry(aStore);
  const QString barKey = BarKey(aRootKey, aBarName);
  if (registry.KeyExists(barKey)) aStore.DeleteKey(barKey);
  // Counts written links, not list positions: with a nameless link between two named ones, the
  // named ones become 000 and 001.
  int index = 0;
  for (const TVlxBarItemLink& link : aLinks) {
    if (link.ItemName.isEmpty()) continue;
    // The padding makes text order equal number order: "ItemLink002" sorts before "ItemLink010",
    // where "2" would sort after "10".
    registry.OpenKey(aRootKey + u'\\' + rtl::Format(QStringLiteral("%s\\%s%.3d"), {aBarName, QStringLiteral("ItemLink"), index++}),
                     true);
    registry.WriteString(QStringLiteral("ItemName"), link.ItemName);
    registry.WriteBool(QStringLiteral("Visible"), link.Visible);
  }
  aStore.Flush();
}

std::optional<std::vector<TVlxBarItemLink>> LoadBarItems(settings::TVlxSettingsStore& aStore, const QString& aRootKey,
                                                         const QString& aBarName) {
  const QString barKey = BarKey(aRootKey, aBarName);
  QStringList names = aStore.KeyNames(barKey);
  if (names.isEmpty()) return std::nullopt;
  // The registry lists sub-keys alphabetically.
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  std::vector<TVlxBarItemLink> links;
  settings::TRegistry registry(aStore);
  for (const QString& name : names) {
    // A sub-key that can't be opened is passed over and the others still load.
    if (!registry.OpenKeyReadOnly(barKey + u'\\' + name)) continue;
    links.push_back({registry.ReadString(QStringLiteral("ItemName")), registry.ReadBool(QStringLiteral("Visible"), true)});
  }
  return links;
}

}  // namespace vlx::app
