/*
 * Maps each project tree to its popup menu as plain names, leaving it to the caller to find the
 * actions behind them.
 */
#include "app/trees/tree_menus.h"

namespace vlx::app {

// The list order is the menu order. The names are plain text that the compiler cannot check, so
// renaming an action means changing it here too.
TVlxTreeMenu ProjectTreeMenu(TVlxProjectTree aTree) {
  switch (aTree) {
    case TVlxProjectTree::Topics:
      return {QStringLiteral("mnuToc"),
              {QStringLiteral("actnTocAdd"), QStringLiteral("actnTocDelete"), QStringLiteral("actnTocRename"),
               QStringLiteral("actnCut"), QStringLiteral("actnCopy"), QStringLiteral("actnPaste")}};
    case TVlxProjectTree::Keywords:
      return {QStringLiteral("mnuKeywords"),
              {QStringLiteral("actnKeywordAdd"), QStringLiteral("actnKeywordDelete"), QStringLiteral("actnKeywordRename"),
               QStringLiteral("actnKeywordAssociation"), QStringLiteral("actnKeywordAssociatedTopics")}};
    case TVlxProjectTree::Library:
      return {QStringLiteral("mnuLibrary"),
              {QStringLiteral("actnLibraryAddImage"), QStringLiteral("actnLibraryAddFolder"),
               QStringLiteral("actnLibraryEdit"), QStringLiteral("actnLibraryDelete"), QStringLiteral("actnLibraryRename"),
               QStringLiteral("actnLibraryInsert")}};
  }
  // Reached only for a value outside the enumeration.
  return {};
}

}  // namespace vlx::app
