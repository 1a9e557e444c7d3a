/*
 * Offers completions for a typed word: topics, library items or a single hyperlink row. Start
 * picks the mode from the word's beginning, loads and sorts the rows for it into FAll, and then
 * filters them. SetFilterText rebuilds FVisible from FAll as the text changes, the move methods
 * shift FCurrent within FVisible, and Accept turns the current row into an action. FCurrent is -1
 * when no row is selected.
 */
#include "app/editor/auto_completion.h"

#include <algorithm>

#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "platform/rtl/assertion.h"

namespace vlx::app {

namespace {

QString HyperlinkRowCaption(const QString& aText) { return QStringLiteral("Insert hyperlink to %1").arg(aText); }

bool IsHyperlinkRow(const TVlxAutoCompletionRow& aRow) { return aRow.Id == QStringView(kAutoCompletionHyperlinkId); }

}  // namespace

QVector<TVlxAutoCompletionRow> TVlxProjectAutoCompletionSource::TopicRows() {
  // Lives until the function returns, so it covers the whole reading of the list.
  data::TVlxDataControlsUpdate suspended(&FScope.Connection());
  QVector<TVlxAutoCompletionRow> rows;
  for (const auto& topic : FScope.Topics().GetTopicList(false)) rows.append({topic.Id, topic.Caption});
  return rows;
}

QVector<TVlxAutoCompletionRow> TVlxProjectAutoCompletionSource::LibraryItemRows() {
  data::TVlxDataControlsUpdate suspended(&FScope.Connection());
  QVector<TVlxAutoCompletionRow> rows;
  for (const auto& item : FScope.LibraryItems().GetItemList({})) rows.append({item.Id, item.Caption});
  return rows;
}

// The word is changed for the caller: "!logo" becomes "logo" in library mode. The mark is tested
// first, so it wins even when a scheme follows it; a plain "intro" means a topic link.
TVlxAutoCompletionMode AutoCompletionModeForWord(QString& aWord) {
  if (aWord.startsWith(u'!')) {
    aWord.remove(0, 1);
    return TVlxAutoCompletionMode::amInsertLibraryItem;
  }
  static const char16_t* const kSchemes[] = {u"http://", u"https://", u"ftp://", u"ftps://", u"sftp://", u"mailto://"};
  if (aWord.size() >= 6)
    for (const char16_t* scheme : kSchemes)
      if (aWord.startsWith(QStringView(scheme), Qt::CaseInsensitive)) return TVlxAutoCompletionMode::amInsertHyperlink;
  return TVlxAutoCompletionMode::amInsertTopicLink;
}

QString TVlxAutoCompletionModel::Caption() const {
  switch (FMode) {
    case TVlxAutoCompletionMode::amInsertTopicLink: return QStringLiteral("Auto-completion: link to topic...");
    case TVlxAutoCompletionMode::amInsertLibraryItem: return QStringLiteral("Auto-completion: insert library item...");
    case TVlxAutoCompletionMode::amInsertHyperlink: return QStringLiteral("Auto-completion: insert hyperlink...");
  }
  return QString();
}

void TVlxAutoCompletionModel::Start(IVlxAutoCompletionSource& aSource, const QString& aWord) {
  QString word = aWord;
  FMode = AutoCompletionModeForWord(word);
  switch (FMode) {
    case TVlxAutoCompletionMode::amInsertTopicLink: FAll = aSource.TopicRows(); break;
    case TVlxAutoCompletionMode::amInsertLibraryItem: FAll = aSource.LibraryItemRows(); break;
    case TVlxAutoCompletionMode::amInsertHyperlink:
      FAll = {{QString::fromUtf16(kAutoCompletionHyperlinkId), HyperlinkRowCaption(word)}};
      break;
  }
  // The stable sort keeps rows whose captions differ only in case in the order the source gave
  // them.
  std::stable_sort(FAll.begin(), FAll.end(), [](const TVlxAutoCompletionRow& a, const TVlxAutoCompletionRow& b) {
    return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
  });
  // Must follow the loading and sorting, as it builds the visible rows from FAll. It gets the word
  // without its "!", which would otherwise have to occur in the captions.
  SetFilterText(word);
}

// The mode stays as Start chose it, whatever is typed later. An empty text is contained in every
// caption and so shows all rows.
void TVlxAutoCompletionModel::SetFilterText(const QString& aText) {
  FFilter = aText;
  FVisible.clear();
  // The row is a copy, so the new hyperlink caption does not reach FAll.
  for (TVlxAutoCompletionRow row : FAll) {
    if (IsHyperlinkRow(row)) {
      row.Caption = HyperlinkRowCaption(aText);
      FVisible.append(row);
    } else if (row.Caption.contains(aText, Qt::CaseInsensitive)) {
      FVisible.append(row);
    }
  }
  // The selection returns to the first row at each change, so an index from a longer list cannot
  // survive.
  FCurrent = FVisible.isEmpty() ? -1 : 0;
}

void TVlxAutoCompletionModel::SetCurrent(int aRow) {
  VLX_ASSERT(aRow >= -1 && aRow < FVisible.size());
  FCurrent = aRow;
}

void TVlxAutoCompletionModel::MoveDown() {
  if (FVisible.isEmpty()) return;
  // Wraps round: with three rows 2 goes to 0. From -1 it goes to the first row.
  FCurrent = FCurrent + 1 >= FVisible.size() ? 0 : FCurrent + 1;
}

void TVlxAutoCompletionModel::MoveUp() {
  if (FVisible.isEmpty()) return;
  // Both 0 and -1 go to the last row.
  FCurrent = FCurrent <= 0 ? int(FVisible.size() - 1) : FCurrent - 1;
}

std::optional<TVlxAutoCompletionAction> TVlxAutoCompletionModel::Accept() const {
  // Covers an empty list as well as a cleared selection.
  if (FCurrent < 0) return std::nullopt;
  const TVlxAutoCompletionRow& row = FVisible[FCurrent];
  // A hyperlink row's caption is the sentence "Insert hyperlink to ...", so the typed text is
  // handed over instead.
  return TVlxAutoCompletionAction{FMode, row.Id,
                                  FMode == TVlxAutoCompletionMode::amInsertHyperlink ? FFilter : row.Caption};
}

}  // namespace vlx::app
