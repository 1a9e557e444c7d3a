// The compiled help file's parts: unpacked in-process, the sitemap tree, the context numbers.
#include "import/importers/chm_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/rtl/text_encoding.h"

namespace {

using namespace vlx::import;

// Takes a compiled help file through three separate steps: unpacking it into a folder, turning a
// sitemap into a tree, and handing the context numbers of the binary tables to the entries of that
// tree. The input is either a fixture or markup built in memory. Trees are compared as text lines
// in pre-order, so a wrong depth, order, address or number shows in one comparison. The steps do
// not call one another here: a test decodes the text itself, and a tree has to be filled before
// context numbers can be assigned to it.
QString Fixture(const QString& aName) { return QStringLiteral(VLX_IMPORT_FIXTURES "/") + aName; }

// "depth|name|url|context" per entry in pre-order.
QStringList Dump(const TChmTocTree& aTree) {
  QStringList out;
  for (int node : aTree.PreOrder()) {
    const TChmTOCItem& item = aTree.Item(node);
    // Name and address go in through one two-argument arg(), so a name that holds "%3" is not
    // taken for the place of the address. A context of -1 marks an entry without a number.
    out << QStringLiteral("%1|%2|%3|%4").arg(aTree.Depth(node)).arg(item.sName, item.sUrl).arg(item.nHelpContext);
  }
  return out;
}

TEST(ChmFile, TheCompiledFileUnpacksAndItsSitemapGivesTheTree) {
  QTemporaryDir dir;
  const TChmUnpackResult r = UnpackChmFile(Fixture(QStringLiteral("chm/help.chm")), dir.path());
  // Refused lists what the unpacker would not write; a sound file must leave it empty.
  EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(u'\n').toStdString();
  for (const char* name :
       {"toc.hhc", "index.hhk", "intro.htm", "second.htm", "sub/Page.htm", "sub/deep.htm", "#STRINGS", "#IVB"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(name)))) << name;
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/::DataSpace")));

  QFile hhc(dir.filePath(QStringLiteral("toc.hhc")));
  ASSERT_TRUE(hhc.open(QIODevice::ReadOnly));
  TChmTocTree tree;
  // The parser takes text, not bytes, so the file is decoded first.
  ASSERT_TRUE(ParseChmSitemap(vlx::rtl::DecodeTextBytes(hhc.readAll()), tree));
  // Addresses stay as the sitemap writes them: the backslash in sub\Page.htm is not turned into a
  // slash here.
  EXPECT_EQ(Dump(tree),
            QStringList({"0|Introduction|intro.htm|-1", "1|Second page|second.htm|-1", "2|Sub page|sub\\Page.htm|-1",
                         "0|Deep & far|sub/deep.htm|-1", "0|Web site|http://www.example.com/help/|-1"}));
}

TEST(ChmFile, SitemapEdgeCases) {
  struct TCase {
    const char* Name;
    QByteArray Html;
    QStringList Tree;
  };
  // One entry whose name and page share a stem: "A" gives the name A and the page A.htm. The LI
  // stays open, as sitemaps usually leave it.
  const auto obj = [](const char* aName) {
    return QByteArray("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"") + aName +
           "\"><param name=\"Local\" value=\"" + aName + ".htm\"></OBJECT>";
  };
  // In the three-level case the two closing tags after C lead from depth 2 back to 0, so D stands
  // beside A.
  const std::vector<TCase> cases = {
      {"no list", "<html><object><param name=Name value=A></object></html>", {}},
      {"an empty list keeps the current entry",
       "<ul>" + obj("A") + "<ul></ul>" + obj("B") + "</ul>",
       {"0|A|A.htm|-1", "0|B|B.htm|-1"}},
      {"three levels then top level",
       "<ul>" + obj("A") + "<ul>" + obj("B") + "<ul>" + obj("C") + "</ul></ul>" + obj("D") + "</ul>",
       {"0|A|A.htm|-1", "1|B|B.htm|-1", "2|C|C.htm|-1", "0|D|D.htm|-1"}},
      {"parameter names in any case, the anchor dropped",
       "<ul><li><object><PARAM NAME=\"nAmE\" VALUE=\"X\"><param name=\"local\" value=\"x.htm#sec\"><param "
       "name=\"Other\" value=\"o\"></object></ul>",
       {"0|X|x.htm|-1"}},
  };
  for (const TCase& c : cases) {
    TChmTocTree tree;
    const bool parsed = ParseChmSitemap(QString::fromUtf8(c.Html), tree);
    // The return value tells whether there was a list at all: without a "<ul>" the parse fails and
    // the tree stays empty, even though an object is present.
    EXPECT_EQ(parsed, c.Html.toLower().contains("<ul>")) << c.Name;
    EXPECT_EQ(Dump(tree), c.Tree) << c.Name;
  }

  // Nesting past the cap stays at the deepest level, in order.
  QByteArray deep = "<ul>";
  // A list is opened after each entry and none is closed, so without a cap entry i would stand at
  // depth i.
  for (int i = 0; i < 10; ++i) deep += obj(QByteArray::number(i).constData()) + "<ul>";
  TChmTocTree tree;
  ASSERT_TRUE(ParseChmSitemap(QString::fromUtf8(deep), tree, 3));
  QStringList depths;
  // Depth and name are joined: "34" is entry 4 held at depth 3, the cap passed above.
  for (int node : tree.PreOrder()) depths << QString::number(tree.Depth(node)) + tree.Item(node).sName;
  EXPECT_EQ(depths, QStringList({"00", "11", "22", "33", "34", "35", "36", "37", "38", "39"}));

  // A hostile depth without the cap's help still reads in linear time and stack.
  QByteArray hostile;
  for (int i = 0; i < 20000; ++i) hostile += "<ul><object><param name=name value=n>";
  // The tree still holds the ten entries from above. The count of exactly 20000 shows that a parse
  // starts the tree afresh.
  ASSERT_TRUE(ParseChmSitemap(QString::fromUtf8(hostile), tree));
  EXPECT_EQ(tree.Count(), 20000);
}

TEST(ChmFile, ContextNumbersGoToTheFirstEntryOfTheirPage) {
  // The .hhp folder fixture carries a hand-made #STRINGS and #IVB (chmcmd writes absolute paths).
  QFile strings(Fixture(QStringLiteral("chm-hhp/#STRINGS")));
  QFile ivb(Fixture(QStringLiteral("chm-hhp/#IVB")));
  ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
  ASSERT_TRUE(ivb.open(QIODevice::ReadOnly));
  const QHash<int, QString> texts = ParseChmStrings(strings.readAll());
  EXPECT_EQ(texts.value(1), u"intro.htm");
  const QList<QPair<int, int>> records = ParseChmIvb(ivb.readAll());
  ASSERT_EQ(records.size(), 3);
  // A record pairs a context number with a key into the strings: 10 goes with key 1, which is
  // intro.htm.
  EXPECT_EQ(records[0], qMakePair(10, 1));

  TChmTocTree tree;
  ASSERT_TRUE(ParseChmSitemap(
      QStringLiteral("<ul><li><object><param name=name value=A><param name=local value=intro.htm></object>"
                     "<li><object><param name=name value=B><param name=local value=intro.htm></object>"
                     "<li><object><param name=name value=C><param name=local value=Second.htm></object>"
                     "<li><object><param name=name value=D><param name=local value=sub\\Page.htm></object></ul>"),
      tree));
  // The numbers are written into the existing entries, so this has to follow the parse. 10 leads
  // through intro.htm to A, and B, on the same page, keeps -1.
  AssignChmHelpContexts(tree, texts, records);
  // Only the first of two entries of a page; a page named in another letter case matches nothing.
  EXPECT_EQ(Dump(tree),
            QStringList({"0|A|intro.htm|10", "0|B|intro.htm|-1", "0|C|Second.htm|-1", "0|D|sub\\Page.htm|30"}));
  // The length is given because the literal holds zero bytes and would otherwise end at the first
  // one. Seven bytes are too few for a whole record and give an empty list.
  EXPECT_TRUE(ParseChmIvb(QByteArray("\x04\0\0\0\x01\0\0", 7)).isEmpty());
}

TEST(ChmFile, AFileThatIsNoHelpFileIsAnError) {
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("bad.chm"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The text begins with the signature of a real help file, so a look at the first four letters is
  // not enough to refuse it.
  f.write("ITSF but not really");
  f.close();
  // The output folder is kept apart from bad.chm, so the emptiness check at the end sees just what
  // the unpacker left behind.
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  try {
    UnpackChmFile(bad, out);
    FAIL() << "no error";
  } catch (const EChmUnpackError& e) {
    EXPECT_EQ(e.Message(), u"The file is not a compiled HTML Help file or cannot be read");
  }
  EXPECT_TRUE(QDir(out).isEmpty());
}

}  // namespace
