#include "generation/search_index.h"

#include "generation/html_utils.h"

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

QString LowerAsciiLetters(QStringView aWord) {
  QString result = aWord.toString();
  for (QChar& c : result)
    if (c >= u'A' && c <= u'Z') c = QChar(char16_t(c.unicode() + 32));
  return result;
}

}  // namespace

TVlxJsSearchEngine::TVlxJsSearchEngine(TVlxSearchTopicSource aTopics) : FTopics(std::move(aTopics)) {}

int TVlxJsSearchEngine::TopicNumber(const QString& aTopicId) {
  const QString key = aTopicId.toCaseFolded();
  const auto found = FTopicNumbers.constFind(key);
  if (found != FTopicNumbers.constEnd()) return found.value();
  const int number = int(FTopicReferenceList.size());
  FTopicReferenceList.append(aTopicId);
  FTopicNumbers.insert(key, number);
  return number;
}

void TVlxJsSearchEngine::CountWord(const QString& aWord, int aTopic) {
  auto found = FWordNumbers.find(aWord);
  if (found == FWordNumbers.end()) {
    found = FWordNumbers.insert(aWord, int(FWords.size()));
    FWords.push_back(TWordEntry{aWord, {}, -1});
  }
  TWordEntry& entry = FWords[std::size_t(found.value())];
  // Topics are mostly added in order: a number above the highest seen is a new pair.
  if (aTopic > entry.LastTopic) {
    entry.Counts.emplace_back(aTopic, 1);
    entry.LastTopic = aTopic;
    return;
  }
  for (auto it = entry.Counts.rbegin(); it != entry.Counts.rend(); ++it)
    if (it->first == aTopic) {
      ++it->second;
      return;
    }
  entry.Counts.emplace_back(aTopic, 1);
}

void TVlxJsSearchEngine::AddSearchData(const QString& aSearchData, const QString& aAssociatedTopicId) {
  if (aSearchData.isEmpty() || aAssociatedTopicId.isEmpty()) return;
  const int topic = TopicNumber(aAssociatedTopicId);
  const qsizetype n = aSearchData.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && !IsWordSeparator(aSearchData.at(i))) continue;
    if (i - start >= 3) CountWord(LowerAsciiLetters(QStringView(aSearchData).mid(start, i - start)), topic);
    start = i + 1;
  }
}

void TVlxJsSearchEngine::ClearSearchData() {
  FTopicReferenceList.clear();
  FTopicNumbers.clear();
  FWords.clear();
  FWordNumbers.clear();
}

QString TVlxJsSearchEngine::GetJsData() const {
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
      js += QString::number(topic);
      js += u',';
      js += QString::number(count);
      js += u']';
    }
    js += u']';
  }
  js += QLatin1String("];window.bSearchDataLoaded=true;");
  return js;
}

}  // namespace vlx::generation
