// The data of an HTML site's full-text search, which runs in the reader's browser without a
// server. Template scripts feed it the plain text of each topic (VlxJsSearchEngine); it counts,
// per word, the occurrences in each topic and writes the topic list and the word index as one
// JavaScript text.
//
// Topics and words keep the order in which they were first added, so the same run writes the same
// file. The words of an added text are counted on a thread of the engine's own, in the order the
// texts came, while the caller goes on; every other call waits for them first. With cores to
// spare, the words of each text are first cut and counted apart on a few more threads in turn,
// and the engine's thread only adds each text's counts to the index, in order. Topic ids are
// compared without regard to letter case. What GetJsData writes about a topic (kind, caption, help
// id, link) comes from the topic source given at construction; without one, or for an id the
// source does not know, a topic is a normal topic with empty texts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vlx::generation {

// What the index asks about a topic id.
struct TVlxSearchTopicSource {
  std::function<int(const QString&)> Kind;  // 2: a topic that is an external link
  std::function<QString(const QString&)> Caption;
  std::function<QString(const QString&)> HelpId;
  std::function<QString(const QString&)> UrlLink;
};

class TVlxOrderedQueue;

class TVlxJsSearchEngine {
 public:
  explicit TVlxJsSearchEngine(TVlxSearchTopicSource aTopics = {});
  ~TVlxJsSearchEngine();
  TVlxJsSearchEngine(const TVlxJsSearchEngine&) = delete;
  TVlxJsSearchEngine& operator=(const TVlxJsSearchEngine&) = delete;

  // Adds the words of aSearchData (three characters or more, A to Z lowered; in Han, Hiragana,
  // Katakana and Hangul text the words ICU's word iterator finds, of any length) to the topic,
  // which joins the topic list when it is new. Does nothing when either argument is empty.
  void AddSearchData(const QString& aSearchData, const QString& aAssociatedTopicId);
  // Empties the topic list and the word index.
  void ClearSearchData();
  // "var aTl=[...];var oWl=[...];window.bSearchDataLoaded=true;" without line breaks.
  QString GetJsData() const;

  int TopicCount() const;
  int WordCount() const;

 private:
  struct TWordEntry {
    QString Word;
    std::vector<std::pair<int, int>> Counts;  // topic number, occurrences; first-seen order
    int LastTopic = -1;                       // the highest topic number in Counts
  };

  // The words of one text with their occurrences, in the order first seen.
  struct TTextWords;

  // Waits for the texts still being counted.
  void Settle() const;
  void Count(const QString& aSearchData, const QString& aAssociatedTopicId);
  int TopicNumber(const QString& aTopicId);
  // aCount occurrences of a word in a topic.
  void CountWord(QStringView aWord, int aTopic, int aCount = 1);
  // The words of one text between separators, each through aCount(word): a view of aToken, or of
  // aScratch (which it overwrites) for a word with capital letters, valid during the call.
  template <class F>
  static void ForEachWord(QStringView aToken, QString& aScratch, F aCount);

  TVlxSearchTopicSource FTopics;
  QStringList FTopicReferenceList;
  QHash<QString, int> FTopicNumbers;  // case-folded id -> number
  std::vector<TWordEntry> FWords;
  QHash<QStringView, int> FWordNumbers;  // word (a view of its entry's Word) -> index in FWords
  // The texts being counted, from the first one on. Its thread ends before the rest goes.
  mutable std::unique_ptr<TVlxOrderedQueue> FFeed;
  // The threads that cut and count the texts apart, in turn; none: the feed's thread counts. Last:
  // they end (and finish what the feed waits for) before the feed does.
  mutable std::vector<std::unique_ptr<TVlxOrderedQueue>> FCounters;
  std::size_t FNextCounter = 0;
};

}  // namespace vlx::generation
