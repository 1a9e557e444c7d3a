#include "generation/search_index.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>

#include "generation/generator_html_parallel_p.h"
#include "generation/html_utils.h"
#include "generation/ordered_queue_p.h"

namespace vlx::generation {

namespace {

// U+0000, tab, LF, CR, space and ! " $ ' ( ) * + , - . / : ; < = > ? [ \ ] ^ { } end a word;
// everything else, every character above U+007F included, belongs to one.
bool IsWordSeparator(QChar c) {
  const char16_t u = c.unicode();
  if (u > 0x7F) return false;
  switch (u) {
    case 0x00:
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'!':
    case u'"':
    case u'$':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'<':
    case u'=':
    case u'>':
    case u'?':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'{':
    case u'}': return true;
    default: return false;
  }
}

// The decimal digits of aValue (a sign first when negative) appended, as QString::number writes
// them, without a string of their own.
void AppendNumber(QString& aTarget, int aValue) {
  char16_t digits[12];
  char16_t* end = digits + 12;
  char16_t* at = end;
  // Negated as unsigned: the lowest int too.
  unsigned value = aValue < 0 ? 0u - unsigned(aValue) : unsigned(aValue);
  do {
    *--at = char16_t(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (aValue < 0) *--at = u'-';
  aTarget.append(QStringView(at, end - at));
}

// aText as the inside of a JavaScript string literal in either quote: backslash, both quotes, the
// angle brackets, the controls and the two line separators escaped; the rest as it is.
QString JsStringText(const QString& aText) {
  QString result;
  result.reserve(aText.size());
  for (const QChar c : aText) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'\\': result += QLatin1String("\\\\"); break;
      case u'\'': result += QLatin1String("\\'"); break;
      case u'"': result += QLatin1String("\\\""); break;
      case u'\n': result += QLatin1String("\\n"); break;
      case u'\r': result += QLatin1String("\\r"); break;
      case u'\t': result += QLatin1String("\\t"); break;
      default:
        if (u < 0x20 || u == 0x7F || u == u'<' || u == u'>' || u == 0x2028 || u == 0x2029)
          result += QStringLiteral("\\u") + QString::number(int(u), 16).toUpper().rightJustified(4, u'0');
        else result += c;
    }
  }
  return result;
}

// Han, Hiragana, Katakana and Hangul, with the marks that continue their words: these are written
// without spaces between words (or with short words), so their words come from ICU's word
// iterator and are kept at any length.
bool IsCjk(char32_t c) {
  if (c < 0x80) return false;
  switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul: return true;
    default: return c == 0x3005 || c == 0x30FC || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
  }
}

// The code point at aAt and its length in UTF-16 units.
char32_t CodePointAt(QStringView aText, qsizetype aAt, qsizetype& aLength) {
  const QChar c = aText.at(aAt);
  if (c.isHighSurrogate() && aAt + 1 < aText.size() && aText.at(aAt + 1).isLowSurrogate()) {
    aLength = 2;
    return QChar::surrogateToUcs4(c, aText.at(aAt + 1));
  }
  aLength = 1;
  return c.unicode();
}

// Calls aVisit with each word ICU finds in aRun (letters, kana or ideographs; no punctuation).
template <class F>
void ForEachIcuWord(QStringView aRun, F aVisit) {
  // Making a word iterator loads its rules and dictionaries; a clone of one made once shares them.
  static const std::unique_ptr<icu::BreakIterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_FAILURE(status) ? nullptr : std::move(made);
  }();
  if (!prototype) {
    aVisit(aRun);
    return;
  }
  std::unique_ptr<icu::BreakIterator> words(prototype->clone());
  const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(aRun.utf16()), int32_t(aRun.size()));
  words->setText(text);
  std::int32_t start = words->first();
  for (std::int32_t end = words->next(); end != icu::BreakIterator::DONE; start = end, end = words->next()) {
    const std::int32_t status = words->getRuleStatus();
    if ((status >= UBRK_WORD_LETTER && status < UBRK_WORD_LETTER_LIMIT) ||
        (status >= UBRK_WORD_KANA && status < UBRK_WORD_KANA_LIMIT) ||
        (status >= UBRK_WORD_IDEO && status < UBRK_WORD_IDEO_LIMIT))
      aVisit(aRun.mid(start, end - start));
  }
}

// aWord with A to Z lowered: aWord itself when it has none, else a view of aScratch.
QStringView LowerAsciiLetters(QStringView aWord, QString& aScratch) {
  const auto capital = std::find_if(aWord.begin(), aWord.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
  if (capital == aWord.end()) return aWord;
  aScratch.resize(aWord.size());
  QChar* out = aScratch.data();
  for (qsizetype i = 0; i < aWord.size(); ++i) {
    const QChar c = aWord[i];
    out[i] = c >= u'A' && c <= u'Z' ? QChar(char16_t(c.unicode() + 32)) : c;
  }
  return aScratch;
}

}  // namespace

struct TVlxJsSearchEngine::TTextWords {
  QString Text;
  std::deque<QString> Lowered;  // the words with capital letters, lowered; the others are views of Text
  std::vector<std::pair<QStringView, int>> Words;
  std::promise<void> Counted;
  std::future<void> Ready = Counted.get_future();

  void Count() {
    QHash<QStringView, int> numbers;
    const std::less<const QChar*> before;
    const QChar* const begin = Text.constData();
    const QChar* const end = begin + Text.size();
    const auto add = [&](QStringView aWord) {
      const auto found = numbers.constFind(aWord);
      if (found != numbers.constEnd()) {
        ++Words[std::size_t(found.value())].second;
        return;
      }
      QStringView kept = aWord;
      if (before(aWord.data(), begin) || !before(aWord.data(), end)) kept = Lowered.emplace_back(aWord.toString());
      numbers.insert(kept, int(Words.size()));
      Words.emplace_back(kept, 1);
    };
    QString scratch;
    const qsizetype n = Text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
      if (i < n && !IsWordSeparator(Text.at(i))) continue;
      ForEachWord(QStringView(Text).mid(start, i - start), scratch, add);
      start = i + 1;
    }
  }
};

TVlxJsSearchEngine::TVlxJsSearchEngine(TVlxSearchTopicSource aTopics) : FTopics(std::move(aTopics)) {}

TVlxJsSearchEngine::~TVlxJsSearchEngine() = default;

void TVlxJsSearchEngine::Settle() const {
  // The counters first: the feed waits for their texts, and a counter only wakes for a batch.
  for (const std::unique_ptr<TVlxOrderedQueue>& counter : FCounters) counter->Drain();
  if (FFeed) FFeed->Drain();
}

int TVlxJsSearchEngine::TopicCount() const {
  Settle();
  return int(FTopicReferenceList.size());
}

int TVlxJsSearchEngine::WordCount() const {
  Settle();
  return int(FWords.size());
}

int TVlxJsSearchEngine::TopicNumber(const QString& aTopicId) {
  const QString key = aTopicId.toCaseFolded();
  const auto found = FTopicNumbers.constFind(key);
  if (found != FTopicNumbers.constEnd()) return found.value();
  const int number = int(FTopicReferenceList.size());
  FTopicReferenceList.append(aTopicId);
  FTopicNumbers.insert(key, number);
  return number;
}

void TVlxJsSearchEngine::CountWord(QStringView aWord, int aTopic, int aCount) {
  auto found = FWordNumbers.find(aWord);
  if (found == FWordNumbers.end()) {
    // The key views the entry's own text, whose characters stay in place as the entries move.
    FWords.push_back(TWordEntry{aWord.toString(), {}, -1});
    found = FWordNumbers.insert(QStringView(FWords.back().Word), int(FWords.size()) - 1);
  }
  TWordEntry& entry = FWords[std::size_t(found.value())];
  // Topics are mostly added in order: a number above the highest seen is a new pair.
  if (aTopic > entry.LastTopic) {
    entry.Counts.emplace_back(aTopic, aCount);
    entry.LastTopic = aTopic;
    return;
  }
  for (auto it = entry.Counts.rbegin(); it != entry.Counts.rend(); ++it)
    if (it->first == aTopic) {
      it->second += aCount;
      return;
    }
  entry.Counts.emplace_back(aTopic, aCount);
}

void TVlxJsSearchEngine::AddSearchData(const QString& aSearchData, const QString& aAssociatedTopicId) {
  if (aSearchData.isEmpty() || aAssociatedTopicId.isEmpty()) return;
  if (!FFeed) {
    FFeed = std::make_unique<TVlxOrderedQueue>();
    // A counter for every four threads of the site export, at most three.
    const int counters = std::clamp(SiteExportThreadCount() / 4, 0, 3);
    for (int i = 0; i < counters; ++i) FCounters.push_back(std::make_unique<TVlxOrderedQueue>());
  }
  if (FCounters.empty()) {
    // Only the feed's thread counts from here until the next Settle.
    FFeed->Post([this, aSearchData, aAssociatedTopicId] { Count(aSearchData, aAssociatedTopicId); },
                aSearchData.size());
    return;
  }
  // Cut and counted apart on a counter, added to the index in order on the feed's thread.
  auto words = std::make_shared<TTextWords>();
  words->Text = aSearchData;
  FCounters[FNextCounter++ % FCounters.size()]->Post(
      [words] {
        try {
          words->Count();
          words->Counted.set_value();
        } catch (...) {
          words->Counted.set_exception(std::current_exception());
        }
      },
      aSearchData.size());
  FFeed->Post(
      [this, words, aAssociatedTopicId] {
        words->Ready.get();
        const int topic = TopicNumber(aAssociatedTopicId);
        for (const auto& [word, count] : words->Words) CountWord(word, topic, count);
      },
      aSearchData.size());
}

void TVlxJsSearchEngine::Count(const QString& aSearchData, const QString& aAssociatedTopicId) {
  const int topic = TopicNumber(aAssociatedTopicId);
  QString scratch;
  const qsizetype n = aSearchData.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && !IsWordSeparator(aSearchData.at(i))) continue;
    ForEachWord(QStringView(aSearchData).mid(start, i - start), scratch,
                [&](QStringView aWord) { CountWord(aWord, topic); });
    start = i + 1;
  }
}

template <class F>
void TVlxJsSearchEngine::ForEachWord(QStringView aToken, QString& aScratch, F aCount) {
  // Runs of other scripts are words of three characters or more; runs of CJK text are cut by ICU.
  qsizetype at = 0;
  while (at < aToken.size()) {
    qsizetype end = at, length = 0;
    const bool cjk = IsCjk(CodePointAt(aToken, at, length));
    while (end < aToken.size() && IsCjk(CodePointAt(aToken, end, length)) == cjk) end += length;
    const QStringView run = aToken.mid(at, end - at);
    if (!cjk) {
      if (run.size() >= 3) aCount(LowerAsciiLetters(run, aScratch));
    } else {
      ForEachIcuWord(run, [&](QStringView aWord) { aCount(aWord); });
    }
    at = end;
  }
}

void TVlxJsSearchEngine::ClearSearchData() {
  Settle();
  FNextCounter = 0;
  FTopicReferenceList.clear();
  FTopicNumbers.clear();
  FWords.clear();
  FWordNumbers.clear();
}

QString TVlxJsSearchEngine::GetJsData() const {
  Settle();
  QString js;
  js.reserve(64 + FTopicReferenceList.size() * 64 + qsizetype(FWords.size()) * 24);
  js += QLatin1String("var aTl=[");
  for (qsizetype i = 0; i < FTopicReferenceList.size(); ++i) {
    const QString& id = FTopicReferenceList.at(i);
    const int kind = FTopics.Kind ? FTopics.Kind(id) : 0;
    const QString caption = JSEncode(HTMLEncode(FTopics.Caption ? FTopics.Caption(id) : QString()));
    if (i > 0) js += u',';
    js += QLatin1String("['");
    if (kind == 2) {
      js += JSEncode(FTopics.UrlLink ? FTopics.UrlLink(id) : QString());
    } else {
      js += JsStringText(FTopics.HelpId ? FTopics.HelpId(id) : QString());
      js += QLatin1String(".html");
    }
    js += QLatin1String("','");
    js += caption;
    js += QLatin1String("']");
  }
  js += QLatin1String("];var oWl=[");
  bool firstWord = true;
  for (const TWordEntry& entry : FWords) {
    if (!firstWord) js += u',';
    firstWord = false;
    js += u'\'';
    js += JsStringText(entry.Word);
    js += QLatin1String("',[");
    bool firstPair = true;
    for (const auto& [topic, count] : entry.Counts) {
      if (!firstPair) js += u',';
      firstPair = false;
      js += u'[';
      AppendNumber(js, topic);
      js += u',';
      AppendNumber(js, count);
      js += u']';
    }
    js += u']';
  }
  js += QLatin1String("];window.bSearchDataLoaded=true;");
  return js;
}

}  // namespace vlx::generation
