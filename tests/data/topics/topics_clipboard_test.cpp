// The clipboard form of copied topics: its exact bytes, values that hold line breaks, and the
// payloads a paste must refuse before it changes anything.
#include <gtest/gtest.h>

#include "data/topics/func_topics_clipboard.h"

namespace vlx::data {
namespace {

// The two ids vary and the rest is fixed, so the expected bytes can be written out by hand. The
// values cover what the format must carry: a caption whose last letter takes two bytes in UTF-8,
// negative numbers, and a null footer text, which becomes an empty line.
TVlxTopicsCopyInfoRec Record(const QString& anId, const QString& aParent) {
  TVlxTopicsCopyInfoRec r;
  r.idtopics = anId;
  r.idparent = aParent;
  r.order = 2;
  r.kind = 1;
  r.caption = QStringLiteral("Caption \u00e9");
  r.urllink = QStringLiteral("https://example.org");
  r.urlfile = QStringLiteral("a.pdf");
  r.content = QStringLiteral("AAEC");
  r.headertext = QStringLiteral("head");
  r.headerkind = 1;
  r.footertext = QString();
  r.footerkind = -1;
  r.helpid = QStringLiteral("Caption");
  r.helpcontext = 7;
  r.iconindex = -1;
  r.visibility = 3;
  return r;
}

const QString kA = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kB = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");

// The second topic is a child of the first. The refusal cases further down count on the line
// numbers this gives: 1 is the flag, 2 to 17 are the first topic's values, 18 is its empty line,
// 19 to 34 are the second topic's values and 35 is its empty line.
QByteArray Payload() {
  TVlxTopicsCopyInfo info;
  info.bIsCut = true;
  info.aTopicList = {Record(kA, QStringLiteral("P")), Record(kB, kA)};
  return info.WriteToStream();
}

TEST(TopicClipboardStream, TheLayoutIsTheFlagThenSixteenValueLinesAndAnEmptyLinePerTopic) {
  auto record = [](const char* anId, const char* aParent) {
    return QStringLiteral(
               "%1\r\n%2\r\n2\r\n1\r\nCaption \u00e9\r\nhttps://example.org\r\na.pdf\r\nAAEC\r\nhead\r\n1\r\n"
               "\r\n-1\r\nCaption\r\n7\r\n-1\r\n3\r\n\r\n")
        .arg(QString::fromLatin1(anId), QString::fromLatin1(aParent));
  };
  const QString expected = QStringLiteral("True\r\n") + record("0123456789ABCDEF0123456789ABCDEF", "P") +
                           record("FEDCBA9876543210FEDCBA9876543210", "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(Payload(), expected.toUtf8());  // UTF-8 without a byte-order mark
  TVlxTopicsCopyInfo copy;
  copy.bIsCut = false;
  copy.aTopicList = {Record(kA, QString())};
  // A cleared body must still take up its line. Values are known by their position, so without
  // that line the header text would be read as the body.
  copy.aTopicList[0].content.clear();
  EXPECT_TRUE(copy.WriteToStream().startsWith("False\r\n"));
  EXPECT_TRUE(copy.WriteToStream().contains("\r\na.pdf\r\n\r\nhead\r\n"));  // no body: an empty line
}

TEST(TopicClipboardStream, ValuesWithLineBreaksOrTheEscapeTravelEscapedAndComeBackWhole) {
  struct TCase {
    QString Value;
    bool Escaped;
  };
  // Escaped tells whether encoding must change the value. A line break anywhere or U+0001 at the
  // start forces it, while U+0001 further in leaves the value as it is. The last value is escaped
  // because of its final line feed.
  const std::vector<TCase> cases = {
      {QStringLiteral("plain"), false},
      {QString(), false},
      {QStringLiteral("one\r\ntwo"), true},
      {QStringLiteral("lf\nonly"), true},
      {QStringLiteral("cr\ronly"), true},
      {QStringLiteral("\u0001starts with the escape"), true},
      {QStringLiteral("inner \u0001 escape"), false},
      {QStringLiteral("\uFEFFstarts with a zero-width no-break space\n"), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value.toStdString());
    const QString line = EncodeClipboardValue(c.Value);
    EXPECT_EQ(line != c.Value, c.Escaped);
    // One value is one line of the payload, so a break left in here would shift the values after
    // it.
    EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    EXPECT_EQ(DecodeClipboardValue(line), c.Value);
  }
  // The same through a whole payload: the header text is escaped for its line break, the footer
  // text for both reasons, and the caption because its single character is the escape itself.
  TVlxTopicsCopyInfo info;
  info.aTopicList = {Record(kA, QString())};
  info.aTopicList[0].headertext = QStringLiteral("Header\r\nsecond line");
  info.aTopicList[0].footertext = QStringLiteral("\u0001x\ny");
  info.aTopicList[0].caption = QStringLiteral("\u0001");
  TVlxTopicsCopyInfo back;
  back.ReadFromStream(info.WriteToStream());
  ASSERT_EQ(back.aTopicList.size(), 1u);
  EXPECT_EQ(back.aTopicList[0].headertext, info.aTopicList[0].headertext);
  EXPECT_EQ(back.aTopicList[0].footertext, info.aTopicList[0].footertext);
  EXPECT_EQ(back.aTopicList[0].caption, info.aTopicList[0].caption);
}

TEST(TopicClipboardStream, ReadingGivesBackEveryFieldAndAcceptsAByteOrderMarkLfLinesAndNoLastSeparator) {
  const QByteArray bytes = Payload();
  QByteArray lf = bytes;
  lf.replace("\r\n", "\n");
  // Cutting two bytes takes away the final CR LF, which is the second topic's empty line, so that
  // form ends right after the visibility line.
  for (const QByteArray& form : {bytes, QByteArray("\xEF\xBB\xBF") + bytes, lf, bytes.left(bytes.size() - 2)}) {
    TVlxTopicsCopyInfo info;
    info.ReadFromStream(form);
    ASSERT_EQ(info.aTopicList.size(), 2u);
    EXPECT_TRUE(info.bIsCut);
    // The second topic is compared because it lies behind the separator: a reader that is one line
    // off there would put each value into the wrong field.
    const TVlxTopicsCopyInfoRec& r = info.aTopicList[1];
    const TVlxTopicsCopyInfoRec e = Record(kB, kA);
    EXPECT_EQ(r.idtopics, e.idtopics);
    EXPECT_EQ(r.idparent, e.idparent);
    EXPECT_EQ(r.caption, e.caption);
    EXPECT_EQ(r.content, e.content);
    EXPECT_EQ(r.urllink, e.urllink);
    EXPECT_EQ(r.urlfile, e.urlfile);
    EXPECT_EQ(r.headertext, e.headertext);
    EXPECT_EQ(r.helpid, e.helpid);
    EXPECT_EQ(QList<int>({r.order, r.kind, r.headerkind, r.footerkind, r.helpcontext, r.iconindex, r.visibility}),
              QList<int>({2, 1, 1, -1, 7, -1, 3}));
  }
}

TEST(TopicClipboardStream, ADamagedOrForeignPayloadIsRefusedAndTheListIsKept) {
  const QByteArray good = Payload();
  // Splitting at the line feed leaves the carriage return at the end of the pieces, so withLine
  // has to put one back. The replaced line then differs in its text and not in its line ending.
  QList<QByteArray> lines = good.split('\n');
  auto withLine = [&](int aLine, const QByteArray& aText) {  // 1-based
    QList<QByteArray> copy = lines;
    copy[aLine - 1] = aText + '\r';
    return copy.join('\n');
  };
  struct TCase {
    const char* What;
    QByteArray Bytes;
    const char* Reason;
  };
  QByteArray random;
  // A fixed formula gives the same bytes on each run. The first is 13, a carriage return, and the
  // second is (7919 + 13) % 256 = 252, a byte that never occurs in UTF-8.
  for (int i = 0; i < 600; ++i) random.append(char((i * 7919 + 13) % 256));
  const std::vector<TCase> cases = {
      {"empty", QByteArray(), "it is empty"},
      {"random bytes", random, "it is not UTF-8 text"},
      {"text of another program", "Hello, world\r\n", "line 1 is neither True nor False"},
      {"ends inside a topic", good.left(good.size() / 2), "it ends inside a topic"},
      {"a word for a number", withLine(4, "two"), "line 4 (\"two\") is not a number"},
      {"a number beyond 32 bits", withLine(15, "4294967296"), "line 15 (4294967296) is out of range"},
      {"a kind beyond a byte", withLine(5, "300"), "line 5 (300) is out of range"},
      {"an id that is no id", withLine(2, "../../etc"), "line 2 is not a topic id"},
      {"the same id twice", withLine(19, kA.toLatin1()), "the topic id of line 19 appears twice"},
      {"a body that is no Base64", withLine(9, "!!!"), "the body of line 9 is not Base64"},
      {"a damaged escape", withLine(10, "\x01%%%"), "line 10 holds a damaged value"},
      {"a caption too long", withLine(6, QByteArray(256, 'c')), "line 6 is longer than 255 characters"},
      {"no empty line between topics", withLine(18, "x"), "line 18 should be empty"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TVlxTopicsCopyInfo info;
    info.aTopicList = {Record(kA, QString())};
    try {
      info.ReadFromStream(c.Bytes);
      ADD_FAILURE() << "read without an error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The clipboard does not hold topics that can be pasted: ") +
                                 QString::fromUtf8(c.Reason));
    }
    // The payloads made from good start with True, and some hold a whole valid first topic. One
    // record and a False flag afterwards show that nothing is stored until the whole payload has
    // passed.
    EXPECT_EQ(info.aTopicList.size(), 1u);
    EXPECT_FALSE(info.bIsCut);
  }
}

}  // namespace
}  // namespace vlx::data
