// The auto-completion list of the topic editor without a window: the mode the word before the
// caret gives, the rows of that mode, the caption filter and the current row with its wrap. The
// popup of ui/editor shows it; the topic editor takes the accepted action.
#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

enum class TVlxAutoCompletionMode { amInsertTopicLink, amInsertLibraryItem, amInsertHyperlink };

// What the user chose: the mode, the row's id and the text to insert.
struct TVlxAutoCompletionAction {
  TVlxAutoCompletionMode Mode = TVlxAutoCompletionMode::amInsertTopicLink;
  QString Id;
  QString Text;
  bool operator==(const TVlxAutoCompletionAction&) const = default;
};

struct TVlxAutoCompletionRow {
  QString Id;
  QString Caption;
  bool operator==(const TVlxAutoCompletionRow&) const = default;
};

// The fixed id of the one row of the hyperlink mode.
inline constexpr char16_t kAutoCompletionHyperlinkId[] = u"{5B1D61A8-4999-433E-9FEA-9317D6E141D8}";

// The rows each mode lists, in any order.
class IVlxAutoCompletionSource {
 public:
  virtual ~IVlxAutoCompletionSource() = default;
  // Every topic but the project's root.
  virtual QVector<TVlxAutoCompletionRow> TopicRows() = 0;
  // Every library item of every kind.
  virtual QVector<TVlxAutoCompletionRow> LibraryItemRows() = 0;
};

// The rows of the open project, read with the data-aware controls suspended.
class TVlxProjectAutoCompletionSource : public IVlxAutoCompletionSource {
 public:
  explicit TVlxProjectAutoCompletionSource(const data::TVlxProjectScope& aScope) : FScope(aScope) {}
  QVector<TVlxAutoCompletionRow> TopicRows() override;
  QVector<TVlxAutoCompletionRow> LibraryItemRows() override;

 private:
  const data::TVlxProjectScope& FScope;
};

// The mode of a word, and the word without a leading "!" of the library mode: "!" first gives
// the library items; a word of 6 characters or more that starts, letter case ignored, with
// "http://", "https://", "ftp://", "ftps://", "sftp://" or "mailto://" gives the hyperlink;
// anything else the topic links.
TVlxAutoCompletionMode AutoCompletionModeForWord(QString& aWord);

class TVlxAutoCompletionModel {
 public:
  TVlxAutoCompletionMode Mode() const { return FMode; }
  void SetMode(TVlxAutoCompletionMode aMode) { FMode = aMode; }
  // "Auto-completion: link to topic...", "Auto-completion: insert library item...",
  // "Auto-completion: insert hyperlink...".
  QString Caption() const;

  // The mode from the word, that mode's rows from aSource, and the rest of the word as the filter.
  void Start(IVlxAutoCompletionSource& aSource, const QString& aWord);

  QString FilterText() const { return FFilter; }
  // Keeps the rows whose caption contains the text, letter case ignored (every row for an empty
  // text; the hyperlink row always, captioned "Insert hyperlink to " and the text), sorted by
  // caption; the first row becomes current.
  void SetFilterText(const QString& aText);

  // The rows that pass the filter.
  const QVector<TVlxAutoCompletionRow>& Rows() const { return FVisible; }
  // -1 when no row passes.
  int Current() const { return FCurrent; }
  // Out-of-range values are a bug.
  void SetCurrent(int aRow);
  // The next row, from the last to the first; the previous, from the first to the last.
  void MoveDown();
  void MoveUp();

  // The action of the current row: its id, and the filter text in the hyperlink mode or the row's
  // caption otherwise; nullopt without a current row.
  std::optional<TVlxAutoCompletionAction> Accept() const;

 private:
  TVlxAutoCompletionMode FMode = TVlxAutoCompletionMode::amInsertTopicLink;
  QVector<TVlxAutoCompletionRow> FAll;
  QVector<TVlxAutoCompletionRow> FVisible;
  QString FFilter;
  int FCurrent = -1;
};

}  // namespace vlx::app
