#include "app/trees/tree_state.h"

#include <QHash>

namespace vlx::app {

void ForEachTreeNode(const QAbstractItemModel& aModel, const std::function<void(const QModelIndex&, int)>& aVisit) {
  int absolute = 0;
  // Depth first without recursion: deep trees of damaged files do not exhaust the stack.
  std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next >= aModel.rowCount(parent)) {
      stack.pop_back();
      continue;
    }
    const QModelIndex node = aModel.index(next++, 0, parent);
    aVisit(node, absolute++);
    stack.emplace_back(node, 0);
  }
}

QStringList SaveTreeState(const QAbstractItemModel& aModel, const std::function<bool(const QModelIndex&)>& isExpanded,
                          const QModelIndex& aTopNode, const std::function<QString(const QModelIndex&)>& anIdOf) {
  QStringList lines;
  int top = -1;
  ForEachTreeNode(aModel, [&](const QModelIndex& aNode, int anAbsolute) {
    if (aTopNode.isValid() && aNode == aTopNode.siblingAtColumn(0)) top = anAbsolute;
    if (!isExpanded(aNode)) lines << anIdOf(aNode) + QStringLiteral("=0");
  });
  if (top >= 0) lines.prepend(QStringLiteral("topnode=") + QString::number(top));
  return lines;
}

TVlxTreeStateRestore RestoreTreeState(const QAbstractItemModel& aModel, const QStringList& aLines,
                                      const std::function<QString(const QModelIndex&)>& anIdOf) {
  QHash<QString, QString> values;
  int topLine = -1;
  for (const QString& line : aLines) {
    const int eq = line.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? line : line.left(eq)).toUpper();
    if (topLine < 0 && key.startsWith(QStringLiteral("TOPNODE"))) {
      bool ok = false;
      const int n = eq < 0 ? 0 : line.mid(eq + 1).trimmed().toInt(&ok);
      topLine = ok ? n : 0;
      continue;
    }
    if (!values.contains(key)) values.insert(key, eq < 0 ? QString() : line.mid(eq + 1));
  }
  TVlxTreeStateRestore result;
  int count = 0;
  QModelIndex top;
  ForEachTreeNode(aModel, [&](const QModelIndex& aNode, int anAbsolute) {
    ++count;
    if (anAbsolute == topLine) top = aNode;
    const auto it = values.constFind(anIdOf(aNode).toUpper());
    if (it == values.constEnd() || it.value() != QStringLiteral("0")) result.Expand.push_back(aNode);
  });
  if (topLine > 0 && topLine < count) result.TopNode = top;
  return result;
}

}  // namespace vlx::app
