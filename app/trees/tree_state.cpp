/*
 * Turns the expansion state of an item tree into text lines, and such lines back into the nodes to
 * expand. Saving and restoring share one depth-first walk over column 0, so the running number
 * saved for the top node finds the same node again as long as the tree keeps its shape. Nothing
 * here touches a view: saving asks the caller's callbacks, and restoring returns indexes for the
 * caller to act on.
 */
#include "app/trees/tree_state.h"

#include <QHash>
#include <QStringView>

namespace vlx::app {

namespace {
// Whether toUpper leaves the text as it is without looking it up: ASCII with no small letter
// (the ids are upper-case hex).
bool IsUpperAscii(QStringView aText) {
  for (const QChar c : aText) {
    const char16_t u = c.unicode();
    if (u >= 0x80 || (u >= u'a' && u <= u'z')) return false;
  }
  return true;
}
}  // namespace

void ForEachTreeNode(const QAbstractItemModel& aModel, const std::function<void(const QModelIndex&, int)>& aVisit) {
  int absolute = 0;
  // Depth first without recursion: deep trees of damaged files do not exhaust the stack.
  struct TLevel {
    QModelIndex Parent;
    int Next = 0;
    int Rows = 0;
  };
  std::vector<TLevel> stack{{QModelIndex(), 0, aModel.rowCount()}};
  while (!stack.empty()) {
    TLevel& level = stack.back();
    if (level.Next >= level.Rows) {
      stack.pop_back();
      continue;
    }
    // Next advances before the push below, which may move the stack's storage; level must not be
    // used after that push.
    const QModelIndex node = aModel.index(level.Next++, 0, level.Parent);
    aVisit(node, absolute++);
    stack.push_back({node, 0, aModel.rowCount(node)});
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
  // Upper-case keys viewing aLines, or the upper-case copies of those with small letters.
  enum : char { NotNamed, Expanded, Collapsed };
  QHash<QStringView, char> states;
  states.reserve(aLines.size());
  std::vector<QString> upper;
  // Each line adds at most one copy, so this vector does not reallocate while the hash keys view
  // its strings.
  upper.reserve(size_t(aLines.size()));
  int topLine = -1;
  for (const QString& line : aLines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
    if (!IsUpperAscii(key)) key = upper.emplace_back(key.toString().toUpper());
    if (topLine < 0 && key.startsWith(u"TOPNODE")) {
      bool ok = false;
      const int n = eq < 0 ? 0 : QStringView(line).mid(eq + 1).trimmed().toInt(&ok);
      // "topnode=12" gives 12; a missing or unreadable number gives 0, which the range check at
      // the end drops.
      topLine = ok ? n : 0;
      continue;
    }
    char& state = states[key];
    // A new hash entry starts as NotNamed (0), so the first line for an id decides: "a1=0"
    // followed by "A1=1" leaves A1 collapsed.
    if (state == NotNamed) state = eq >= 0 && QStringView(line).mid(eq + 1) == u"0" ? Collapsed : Expanded;
  }
  TVlxTreeStateRestore result;
  int count = 0;
  QModelIndex top;
  ForEachTreeNode(aModel, [&](const QModelIndex& aNode, int anAbsolute) {
    ++count;
    if (anAbsolute == topLine) top = aNode;
    const QString id = anIdOf(aNode);
    const char state = IsUpperAscii(id) ? states.value(id, NotNamed) : states.value(id.toUpper(), NotNamed);
    if (state != Collapsed) result.Expand.push_back(aNode);
  });
  if (topLine > 0 && topLine < count) result.TopNode = top;
  return result;
}

}  // namespace vlx::app
