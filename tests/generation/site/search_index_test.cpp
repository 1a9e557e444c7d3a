/*
 * Feeds short texts to TVlxJsSearchEngine and compares the script text it returns with literal
 * strings, so order, escaping and punctuation of the output are all pinned. A topic source, where
 * one is given, supplies the kind, caption, help id and address for a topic id; AddSearchData then
 * takes a text with its topic id, and GetJsData writes two lists. They are tied by position: in
 * oWl each word is followed by pairs of a topic's index in aTl and the word's count there.
 * Changing the order of the AddSearchData calls therefore changes the expected strings.
 */
#include "generation/search_index.h"

#include <gtest/gtest.h>

#include <map>

namespace vlx::generation {
namespace {

// The kind decides which field becomes the link in aTl: the rows of kind 0 are written as helpId
// plus ".html", the row of kind 2 as its url.
struct TTopicRow {
  int kind;
  QString caption;
  QString helpId;
  QString url;
};

// A source over a fixed table of topics.
TVlxSearchTopicSource SourceOf(const std::map<QString, TTopicRow>& aRows) {
  // The map is captured by value and each of the four callbacks holds its own copy of this lambda,
  // so the source stays usable after the caller's temporary map is gone. An unknown id gives kind
  // 0 and empty texts, where at() alone would throw.
  auto row = [aRows](const QString& id) { return aRows.count(id) ? aRows.at(id) : TTopicRow{0, {}, {}, {}}; };
  return {[row](const QString& id) { return row(id).kind; }, [row](const QString& id) { return row(id).caption; },
          [row](const QString& id) { return row(id).helpId; }, [row](const QString& id) { return row(id).url; }};
}

// An engine without data still writes both lists and the loaded flag, so a reader of the script
// finds the same names defined.
const QString kEmpty = QStringLiteral("var aTl=[];var oWl=[];window.bSearchDataLoaded=true;");

TEST(SearchIndexTest, WritesTopicsAndWordsInTheOrderTheyCame) {
  // Captions are turned into HTML entities first and percent-encoded after that: "&" becomes
  // "&amp;" and then "%26amp%3B". In the address the colon, the dot and the space are encoded
  // while the slashes stay.
  TVlxJsSearchEngine engine(SourceOf({
      {QStringLiteral("T1"), {0, QStringLiteral("Start & \"go\""), QStringLiteral("start-here"), {}}},
      {QStringLiteral("T2"), {2, QStringLiteral(u"Caf\u00e9's web"), {}, QStringLiteral("https://x.org/a b")}},
  }));
  // Words keep the order of their first appearance, so "zebra" stands before "apple". It occurs
  // twice in topic 0, hence [0,2]; "Apple" is lower-cased and shares its entry with the second
  // text, hence [[0,1],[1,1]].
  engine.AddSearchData(QStringLiteral("zebra Apple zebra"), QStringLiteral("T1"));
  engine.AddSearchData(QStringLiteral("apple mango"), QStringLiteral("T2"));
  EXPECT_EQ(engine.GetJsData(),
            QStringLiteral("var aTl=[['start-here.html','Start%20%26amp%3B%20%26quot%3Bgo%26quot%3B'],"
                           "['https%3A//x%2Eorg/a%20b','Caf%26eacute%3B%27s%20web']];"
                           "var oWl=['zebra',[[0,2]],'apple',[[0,1],[1,1]],'mango',[[1,1]]];"
                           "window.bSearchDataLoaded=true;"));
}

TEST(SearchIndexTest, CountsAndCutsWordsAsTheReaderSearches) {
  struct TCase {
    const char* name;
    QString text;
    QString words;  // the oWl list
  };
  // Words under three letters are dropped after the cut, so "don't" leaves "don" and loses "t".
  // Lower-casing reaches "ABC" but not the accented capitals, which is why the two spellings of
  // the French word stay separate entries.
  const TCase cases[] = {
      {"short words only add the topic", QStringLiteral("a an I to"), QString()},
      {"hyphen and apostrophe separate", QStringLiteral("well-known don't"),
       QStringLiteral("'well',[[0,1]],'known',[[0,1]],'don',[[0,1]]")},
      {"underscore, hash and ampersand join", QStringLiteral("snake_case #tag a&b&c"),
       QStringLiteral("'snake_case',[[0,1]],'#tag',[[0,1]],'a&b&c',[[0,1]]")},
      {"a no-break space joins", QStringLiteral(u"one\u00a0two"), QStringLiteral(u"'one\u00a0two',[[0,1]]")},
      {"accented capitals keep their case", QStringLiteral(u"\u00c9t\u00c9 \u00e9t\u00e9 ABC"),
       QStringLiteral(u"'\u00c9t\u00c9',[[0,1]],'\u00e9t\u00e9',[[0,1]],'abc',[[0,1]]")},
      {"quotes in words are escaped", QStringLiteral("it`s a|b~c"), QStringLiteral("'it`s',[[0,1]],'a|b~c',[[0,1]]")},
  };
  for (const TCase& c : cases) {
    // Without a source the topic has neither help id nor caption, so its entry is ['.html','']. It
    // is written even when no word of the text was long enough.
    TVlxJsSearchEngine engine;
    engine.AddSearchData(c.text, QStringLiteral("T"));
    EXPECT_EQ(engine.GetJsData(), QStringLiteral("var aTl=[['.html','']];var oWl=[") + c.words +
                                      QStringLiteral("];window.bSearchDataLoaded=true;"))
        << c.name;
  }
  // Every separator of the list ends a word: 26 words of three letters.
  TVlxJsSearchEngine engine;
  // A character that failed to separate would join its two neighbours into one word and leave 25
  // instead of 26.
  engine.AddSearchData(QStringLiteral("aaa!bbb\"ccc$ddd(eee)fff*ggg+hhh,iii.jjj/kkk:lll;mmm<nnn=ooo>ppp?qqq[rrr\\sss]"
                                      "ttt^uuu{vvv}www\txxx\nyyy\rzzz"),
                       QStringLiteral("T"));
  // The zero character separates too: joined to "aaa" it would make a 27th word, while "aaa" alone
  // is already counted.
  engine.AddSearchData(QString(QChar(0)) + QStringLiteral("aaa"), QStringLiteral("T"));
  EXPECT_EQ(engine.WordCount(), 26);
}

TEST(SearchIndexTest, HelpIdsAndWordsCannotEndTheirScriptString) {
  TVlxJsSearchEngine engine(SourceOf({
      {QStringLiteral("T1"), {0, QString(), QStringLiteral("a',globalThis.INJ=1,'"), {}}},
      {QStringLiteral("T2"), {0, QString(), QStringLiteral("b\\\"</script>\n"), {}}},
  }));
  engine.AddSearchData(QStringLiteral(u"x ctl\u0001\u2028z"), QStringLiteral("T1"));
  engine.AddSearchData(QStringLiteral("y"), QStringLiteral("T2"));
  EXPECT_EQ(engine.GetJsData(), QStringLiteral("var aTl=[['a\\',globalThis.INJ=1,\\'.html',''],"
                                               "['b\\\\\\\"\\u003C/script\\u003E\\n.html','']];"
                                               "var oWl=['ctl\\u0001\\u2028z',[[0,1]]];window.bSearchDataLoaded=true;"));
}

TEST(SearchIndexTest, ChineseJapaneseAndKoreanWordsOfAnyLengthOtherScriptsFromThree) {
  struct TCase {
    const char* name;
    QString text;
    QStringList words;  // each counted once, in this order
  };
  // The three-letter minimum does not hold for these scripts: the single kana between two Japanese
  // words is an entry of its own. In the mixed text "Qt" and "an" are dropped, while "vlx6" passes
  // with its digit counted.
  const TCase cases[] = {
      {"Chinese without spaces", QStringLiteral(u"\u5982\u4F55\u5FEB\u901F\u5907\u4EFD\u9879\u76EE"),
       {QStringLiteral(u"\u5982\u4F55"), QStringLiteral(u"\u5FEB\u901F"), QStringLiteral(u"\u5907\u4EFD"),
        QStringLiteral(u"\u9879\u76EE")}},
      {"Japanese kana and kanji", QStringLiteral(u"\u30D5\u30A1\u30A4\u30EB\u3092\u4FDD\u5B58"),
       {QStringLiteral(u"\u30D5\u30A1\u30A4\u30EB"), QStringLiteral(u"\u3092"), QStringLiteral(u"\u4FDD\u5B58")}},
      {"Korean words of two syllables", QStringLiteral(u"\uBC31\uC5C5 \uD30C\uC77C"),
       {QStringLiteral(u"\uBC31\uC5C5"), QStringLiteral(u"\uD30C\uC77C")}},
      {"Latin runs beside CJK keep the three-letter minimum",
       QStringLiteral(u"Qt\u5E2E\u52A9 vlx6\u5907\u4EFD an"),
       {QStringLiteral(u"\u5E2E\u52A9"), QStringLiteral("vlx6"), QStringLiteral(u"\u5907\u4EFD")}},
      {"punctuation inside CJK text is no word", QStringLiteral(u"\u5907\u4EFD\u3002\u300C\u5FEB\u901F\u300D"),
       {QStringLiteral(u"\u5907\u4EFD"), QStringLiteral(u"\u5FEB\u901F")}},
  };
  for (const TCase& c : cases) {
    TVlxJsSearchEngine engine;
    engine.AddSearchData(c.text, QStringLiteral("T"));
    QStringList entries;
    for (const QString& word : c.words) entries << u'\'' + word + QStringLiteral("',[[0,1]]");
    EXPECT_EQ(engine.GetJsData(), QStringLiteral("var aTl=[['.html','']];var oWl=[") + entries.join(u',') +
                                      QStringLiteral("];window.bSearchDataLoaded=true;"))
        << c.name;
  }
}

TEST(SearchIndexTest, RepeatsAddUpAndIdsIgnoreCase) {
  TVlxJsSearchEngine engine(SourceOf({{QStringLiteral("ab"), {0, QStringLiteral("A"), QStringLiteral("a"), {}}},
                                      {QStringLiteral("cd"), {0, QStringLiteral("C"), QStringLiteral("c"), {}}}}));
  engine.AddSearchData(QStringLiteral("word word"), QStringLiteral("ab"));
  engine.AddSearchData(QStringLiteral("word"), QStringLiteral("cd"));
  // "AB" finds the topic added as "ab", so its two words join the first two and give [0,4]; no
  // third topic appears.
  engine.AddSearchData(QStringLiteral("word word"), QStringLiteral("AB"));  // the first topic again
  // An empty text or an empty id adds nothing at all, unlike a text of short words, which still
  // adds its topic.
  engine.AddSearchData(QString(), QStringLiteral("ef"));
  engine.AddSearchData(QStringLiteral("text"), QString());
  EXPECT_EQ(engine.TopicCount(), 2);
  EXPECT_EQ(engine.GetJsData(), QStringLiteral("var aTl=[['a.html','A'],['c.html','C']];var oWl=['word',[[0,4],[1,1]]];"
                                               "window.bSearchDataLoaded=true;"));
  engine.ClearSearchData();
  EXPECT_EQ(engine.GetJsData(), kEmpty);
  EXPECT_EQ(TVlxJsSearchEngine().GetJsData(), kEmpty);
}

// Topic numbers and counts of several digits are written whole.
TEST(SearchIndexTest, NumbersOfSeveralDigitsAreWrittenWhole) {
  TVlxJsSearchEngine engine;
  for (int i = 0; i < 12; ++i) engine.AddSearchData(QStringLiteral("other"), QStringLiteral("T%1").arg(i));
  // T11 was the twelfth id added, so its topic number is 11, and 120 repeats give the pair
  // [11,120].
  engine.AddSearchData(QStringLiteral("word ").repeated(120), QStringLiteral("T11"));
  const QString js = engine.GetJsData();
  EXPECT_TRUE(js.contains(QStringLiteral("'word',[[11,120]]"))) << js.toStdString();
  EXPECT_TRUE(js.contains(QStringLiteral("[10,1],[11,1]]"))) << js.toStdString();
}

// The texts' words counted apart on the counters (VLX_THREADS from 4 up) and added in order give
// the index counted on the feed's thread alone, also across a settle in the middle and for a topic
// added again after others.
TEST(SearchIndexTest, CountingOnSeveralThreadsGivesTheIndexOfOne) {
  // The caller's value is kept so that it can be put back below; isNull tells a variable that was
  // not set from one set to an empty text.
  const QByteArray saved = qgetenv("VLX_THREADS");
  const auto build = [](const char* aThreads) {
    // Set before the engine is made, so the engine finds this value whenever it reads the
    // variable.
    qputenv("VLX_THREADS", aThreads);
    TVlxJsSearchEngine engine;
    QStringList words = {QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma"),
                         QStringLiteral(u"\u6771\u4eac\u90fd"), QStringLiteral("delta-epsilon"), QStringLiteral("ok")};
    // 300 texts share 40 topic ids, so T0 returns at i = 40, 80 and so on, after other topics.
    // Each text has one to seven entries of the list, and the closing number, at most "10", is too
    // short to count as a word.
    for (int i = 0; i < 300; ++i) {
      QString text;
      for (int k = 0; k <= i % 7; ++k) text += words[std::size_t((i * 3 + k * k) % words.size())] + u' ';
      engine.AddSearchData(text + QString::number(i % 11), QStringLiteral("T%1").arg(i % 40));
      // Asking for the word count needs the texts so far to be settled; 149 more follow, which
      // must join the same index.
      if (i == 150) {
        EXPECT_GT(engine.WordCount(), 0);
      }
    }
    return engine.GetJsData();
  };
  const QString one = build("1");
  const QString several = build("16");
  if (saved.isNull()) qunsetenv("VLX_THREADS");
  else qputenv("VLX_THREADS", saved);
  EXPECT_EQ(several, one);
  // Two equal but empty results would pass the comparison above. The text for i = 0 starts with
  // "alpha", so topic 0 must be listed for it.
  EXPECT_TRUE(one.contains(QStringLiteral("'alpha',[[0,")));
}

}  // namespace
}  // namespace vlx::generation
