// The WinHelp project file and the topic infos of an import.
#include "import/importers/winhelp_file.h"

#include <gtest/gtest.h>

namespace {

using namespace vlx::import;

TEST(WinhelpFile, TheProjectFilesSections) {
  const THpjProject p =
      ParseHpjText(QStringLiteral("; made by helpdeco\r\n"
                                  "[OPTIONS]\r\n"
                                  "TITLE=Fixture Help\r\n"
                                  "COPYRIGHT=(c) Tests=all\r\n"
                                  "INDEX_SEPARATORS=\":\"\r\n"
                                  "title=lower case is another key\r\n"
                                  "NOVALUE\r\n"
                                  "\r\n"
                                  "[FILES]\r\n"
                                  "  help.rtf  \r\n"
                                  "sub\\more.rtf\r\n"
                                  "[MAP]\r\n"
                                  "ctx_intro 10\r\n"
                                  "ctx_two  20\r\n"
                                  "ctx_tab\t0x1E\r\n"
                                  "#define ctx_def 40\r\n"
                                  "ctx_bad abc\r\n"
                                  "alone\r\n"
                                  "[WINDOWS]\r\n"
                                  "main=\"Fixture\",,,,\r\n"));
  EXPECT_TRUE(p.HasTitle);
  // Keys are matched with regard to case, so the later "title=" line does not replace this value.
  EXPECT_EQ(p.Title, u"Fixture Help");
  // The value ends at a second equals sign: "(c) Tests=all" gives "(c) Tests".
  EXPECT_EQ(p.Copyright, u"(c) Tests");
  EXPECT_EQ(p.IndexSeparators, u":");
  EXPECT_EQ(p.Files, QStringList({"help.rtf", "sub\\more.rtf"}));
  // File order is kept. 0x1E is read as hexadecimal 30, a leading "#define" is skipped, a number
  // that can't be read becomes -1, and "alone", having no second word, gives no entry.
  const QList<QPair<QString, int>> map = {
      {"ctx_intro", 10}, {"ctx_two", 20}, {"ctx_tab", 30}, {"ctx_def", 40}, {"ctx_bad", -1}};
  EXPECT_EQ(p.Map, map);
  EXPECT_FALSE(ParseHpjText(QStringLiteral("[OPTIONS]\nTITLE\n")).HasTitle);
  // The system code page: 0xE9 is "é".
  EXPECT_EQ(ParseHpjBytes("[OPTIONS]\nTITLE=Caf\xe9\n").Title, QString::fromUtf8("Café"));
}

TEST(WinhelpFile, TopicInfosByContextString) {
  TVlxImporterWinhelpTopicInfoList list;
  list.SetTopic_Help_TopicContextNb(QStringLiteral("ctx_intro"), 10);
  // Lookup ignores case, outer blanks and the percent signs around the name.
  EXPECT_EQ(list.GetTopicIndex(QStringLiteral(" %CTX_Intro% ")), 0);
  EXPECT_EQ(list.GetTopicIndex(QStringLiteral("other")), -1);
  // Keywords are split at semicolons and blank ones dropped, while the colon in "Printing:Setup"
  // stays. The next call adds to the list instead of replacing it.
  list.SetTopic_Help_TopicKeywords(QStringLiteral("ctx_intro"), QStringLiteral("Printing:Setup; ;Fonts"));
  list.SetTopic_Help_TopicKeywords(QStringLiteral("CTX_INTRO"), QStringLiteral("More"));
  list.SetTopic_Help_TopicName(QStringLiteral("ctx_new"), QStringLiteral("New"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Help_TopicKeywords, QStringList({"Printing:Setup", "Fonts", "More"}));
  EXPECT_EQ(list.Items(0).Help_TopicContextNb, 10);
  EXPECT_EQ(list.Items(1).Help_TopicId, u"ctx_new");
  // An entry made by setting only a name has -1 as its context number.
  EXPECT_EQ(list.Items(1).Help_TopicContextNb, -1);
}

TEST(WinhelpFile, JumpTargets) {
  // The context string lies after "#" and before ">", with blanks trimmed: " a # b > c " gives
  // "b".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"ctx_intro>main", "ctx_intro"},
      {"ctx_intro", "ctx_intro"},
      {"%!JumpId(`x')#ctx_two", "ctx_two"},
      {" a # b > c ", "b"},
      {"", ""},
  };
  for (const auto& [target, context] : cases)
    EXPECT_EQ(WinhelpValidLink(QString::fromUtf8(target)), QString::fromUtf8(context)) << target;
}

}  // namespace
