/*
 * Exercises a store that keeps a tree of keys with typed values in a text file. Edits are held in
 * memory until Flush merges them into the file, so many tests open a second store on the same file
 * to see what really reached it. The parser is tested directly with ParseSettingsText, and
 * TRegistry is tested as a layer over the store that opens a key, reads and writes below it and
 * flushes when the key is closed. The tests with files share a fixture that gives each of them a
 * temporary folder of its own.
 */
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/settings/registry.h"
#include "platform/settings/settings_text.h"

namespace vlx::settings {
namespace {

// The cfg folder does not exist at the start. Tests that begin with a store therefore also show
// that Flush creates the folder, and WriteFile has to create it for itself.
class SettingsStoreTest : public ::testing::Test {
 protected:
  QString FileName() const { return FDir.path() + QStringLiteral("/cfg/settings.ini"); }
  // A file that cannot be opened gives empty text, so a check for some content fails in the
  // ordinary way.
  QString ReadFile() const {
    QFile f(FileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // ASSERT_TRUE can stand only in a function returning void, and a failure leaves this helper but
  // not the test that called it.
  void WriteFile(const QByteArray& aText) const {
    QDir().mkpath(FDir.path() + QStringLiteral("/cfg"));
    QFile f(FileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aText);
  }

  // The folder and its content are deleted with the fixture, after the stores local to the test
  // body are gone.
  QTemporaryDir FDir;
};

// A bare value of a hand-edited file: an integer when it is a sign or none and decimal digits that
// fit 32 bits, else the text itself.
TEST(SettingsText, ABareValueIsAnIntegerOnlyWhenItIsOne) {
  // 2147483647 is the largest 32-bit integer; one more is kept as text instead of being cut or
  // wrapped. Leading zeros do not mean octal, so -0012 is -12, and hex or exponent forms stay
  // text.
  const std::pair<const char*, TRegValue> cases[] = {
      {"42", TRegValue::FromInteger(42)},
      {"+7", TRegValue::FromInteger(7)},
      {"-0012", TRegValue::FromInteger(-12)},
      {"2147483647", TRegValue::FromInteger(2147483647)},
      {"2147483648", TRegValue::FromString(QStringLiteral("2147483648"))},
      {"+", TRegValue::FromString(QStringLiteral("+"))},
      {"-x", TRegValue::FromString(QStringLiteral("-x"))},
      {"4 2", TRegValue::FromString(QStringLiteral("4 2"))},
      {"0x10", TRegValue::FromString(QStringLiteral("0x10"))},
      {"1e3", TRegValue::FromString(QStringLiteral("1e3"))},
      {"+-1", TRegValue::FromString(QStringLiteral("+-1"))},
      {"\u0661\u0662", TRegValue::FromString(QStringLiteral(u"\u0661\u0662"))},  // digits of another script
      {"", TRegValue::FromString(QString())},
  };
  for (const auto& [text, expected] : cases) {
    // The root is new for each case, so no key or value from an earlier text can satisfy the
    // checks.
    TVlxSettingsNode root;
    QString error;
    // The value is put under a section, because a value in front of the first section is a parse
    // error.
    ASSERT_TRUE(ParseSettingsText(QStringLiteral("[K]\nV=") + QString::fromUtf8(text) + u'\n', root, error)) << text;
    const TVlxSettingsNode* key = root.FindChild(QStringLiteral("K"));
    // FindValue is compared with 0 because V must be the first entry of Values, the one read next.
    // The test for the key comes first, since a missing one gives null.
    ASSERT_TRUE(key && key->FindValue(QStringLiteral("V")) == 0) << text;
    EXPECT_EQ(key->Values[0].second, expected) << text;
  }
}

TEST_F(SettingsStoreTest, ValuesSurviveAWriteAndReadWithTheirTypesAndAwkwardNames) {
  const QString key = QStringLiteral("Software\\Maker\\App");
  // The names hold characters that mean something in the file: an equals sign, quotes, outer
  // blanks, a slash, or nothing at all. The types must survive too: the text "42" must not return
  // as an integer, and empty binary data must not return as empty text.
  const std::vector<std::pair<QString, TRegValue>> values = {
      {QStringLiteral("Plain"), TRegValue::FromString(QStringLiteral("text with \"quotes\" and \\ back"))},
      {QStringLiteral("Lines"), TRegValue::FromString(QStringLiteral("a\nb\r\tc\x01"))},
      {QStringLiteral("Unicode"), TRegValue::FromString(QStringLiteral(u"Größe ςσ 日本"))},
      {QStringLiteral(""), TRegValue::FromString(QStringLiteral("default value"))},
      {QStringLiteral("a=b \"c\""), TRegValue::FromInteger(-5)},
      {QStringLiteral(" padded "), TRegValue::FromInteger(2147483647)},
      {QStringLiteral("/usr/bin/vlx6"), TRegValue::FromString(QStringLiteral(" "))},
      {QStringLiteral("Blob"), TRegValue::FromBinary(QByteArray("\x00\xff\x10", 3))},
      {QStringLiteral("Empty"), TRegValue::FromBinary(QByteArray())},
      {QStringLiteral("Number"), TRegValue::FromString(QStringLiteral("42"))},
  };
  {
    TVlxSettingsStore store(FileName());
    for (const auto& [name, value] : values) store.SetValue(key, name, value);
    // A key without values must be written as well, or it would be lost at the next read.
    store.CreateKey(key + QStringLiteral("\\Empty%Key\\Leaf"));
    store.Flush();
  }
  // Only the user may read the file: it can hold credentials.
  EXPECT_EQ(QFile::permissions(FileName()) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
  TVlxSettingsStore reread(FileName());
  QStringList names;
  for (const auto& v : values) names << v.first;
  // The names come back in the order they were set, not sorted.
  EXPECT_EQ(reread.ValueNames(key), names);
  for (const auto& [name, value] : values) EXPECT_EQ(reread.Value(key, name), value) << name.toStdString();
  EXPECT_TRUE(reread.KeyExists(key + QStringLiteral("\\Empty%Key\\Leaf")));
  EXPECT_EQ(reread.LastWarning(), QString());
}

TEST_F(SettingsStoreTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  TVlxSettingsStore store(FileName());
  // Backslashes at either end of the path are dropped, so this is the same key as the one in the
  // next call.
  store.SetValue(QStringLiteral("\\Software\\A\\"), QStringLiteral("ZoomLevel"), TRegValue::FromInteger(1));
  // This changes the value made above to 2; it neither adds a second one nor takes over the new
  // spelling.
  store.SetValue(QStringLiteral("software\\a"), QStringLiteral("ZOOMLEVEL"), TRegValue::FromInteger(2));
  EXPECT_EQ(store.KeyNames(QStringLiteral("SOFTWARE")), QStringList{QStringLiteral("A")});
  EXPECT_EQ(store.ValueNames(QStringLiteral("Software\\A")), QStringList{QStringLiteral("ZoomLevel")});
  EXPECT_EQ(store.Value(QStringLiteral("Software\\A"), QStringLiteral("zoomlevel"))->Integer, 2);
}

TEST_F(SettingsStoreTest, DeletingAKeyTakesItsWholeSubTreeAndDeletingAValueOnlyThatValue) {
  TVlxSettingsStore store(FileName());
  store.SetValue(QStringLiteral("R\\Bars\\Item1"), QStringLiteral("Caption"),
                 TRegValue::FromString(QStringLiteral("x")));
  store.SetValue(QStringLiteral("R\\Bars"), QStringLiteral("Count"), TRegValue::FromInteger(1));
  store.SetValue(QStringLiteral("R"), QStringLiteral("Keep"), TRegValue::FromInteger(1));
  store.SetValue(QStringLiteral("R"), QStringLiteral("Drop"), TRegValue::FromInteger(1));
  // Item1 goes with its parent, although it is not named in the call.
  EXPECT_TRUE(store.DeleteKey(QStringLiteral("r\\bars")));
  // The result tells whether something was deleted, so a second call gives false.
  EXPECT_FALSE(store.DeleteKey(QStringLiteral("R\\Bars")));
  // An empty path means the root, which cannot be deleted.
  EXPECT_FALSE(store.DeleteKey(QString()));
  EXPECT_TRUE(store.DeleteValue(QStringLiteral("R"), QStringLiteral("drop")));
  EXPECT_FALSE(store.DeleteValue(QStringLiteral("R"), QStringLiteral("Drop")));
  store.Flush();
  // Reading from a new store shows that the deletions reached the file and not just the memory of
  // the first store.
  TVlxSettingsStore reread(FileName());
  EXPECT_FALSE(reread.KeyExists(QStringLiteral("R\\Bars\\Item1")));
  EXPECT_EQ(reread.ValueNames(QStringLiteral("R")), QStringList{QStringLiteral("Keep")});
}

TEST_F(SettingsStoreTest, TwoProcessesDoNotUndoEachOthersEdits) {
  TVlxSettingsStore first(FileName());
  TVlxSettingsStore second(FileName());
  first.SetValue(QStringLiteral("K"), QStringLiteral("Old"), TRegValue::FromInteger(1));
  first.Flush();
  // The second store read the file before the first changed it again.
  EXPECT_EQ(second.Value(QStringLiteral("K"), QStringLiteral("Old"))->Integer, 1);
  first.SetValue(QStringLiteral("K"), QStringLiteral("FromFirst"), TRegValue::FromInteger(1));
  first.Flush();
  // The two edits of the second store are made after the file gained FromFirst.
  second.SetValue(QStringLiteral("K"), QStringLiteral("FromSecond"), TRegValue::FromInteger(2));
  second.DeleteValue(QStringLiteral("K"), QStringLiteral("Old"));
  // The flush applies its own two edits to what the file holds now: FromFirst stays, FromSecond is
  // added and Old goes. Writing out the whole tree as it was read earlier would lose FromFirst.
  second.Flush();
  TVlxSettingsStore reread(FileName());
  EXPECT_EQ(reread.ValueNames(QStringLiteral("K")),
            (QStringList{QStringLiteral("FromFirst"), QStringLiteral("FromSecond")}));
}

// A burst of reads and writes looks at the file once; a value set to what the store holds is no
// edit, so another process's change of it survives the next write, which still merges.
TEST_F(SettingsStoreTest, ABurstLooksAtTheFileOnceAndAFlushStillMerges) {
  const QString k = QStringLiteral("K");
  TVlxSettingsStore first(FileName());
  TVlxSettingsStore other(FileName());
  first.SetValue(k, QStringLiteral("X"), TRegValue::FromInteger(1));
  first.Flush();
  {
    // The burst lasts as long as this object, so the block around it sets where the file is looked
    // at again.
    const TVlxSettingsStore::TBurst burst(first);
    EXPECT_EQ(first.Value(k, QStringLiteral("X"))->Integer, 1);
    other.SetValue(k, QStringLiteral("X"), TRegValue::FromInteger(2));
    other.SetValue(k, QStringLiteral("Y"), TRegValue::FromInteger(3));
    other.Flush();
    // The file now has X=2 and Y=3, but within the burst the store answers from what it read
    // before.
    EXPECT_EQ(first.Value(k, QStringLiteral("X"))->Integer, 1);
    EXPECT_FALSE(first.Value(k, QStringLiteral("Y")));
    // X is 1 in the store, so setting 1 records nothing, though the file has 2. Recorded as an
    // edit, it would overwrite the other store's change at the flush.
    first.SetValue(k, QStringLiteral("X"), TRegValue::FromInteger(1));
    EXPECT_FALSE(first.HasPendingChanges());
    first.SetValue(k, QStringLiteral("Z"), TRegValue::FromInteger(4));
    // Z is the single edit, and the merge leaves X=2, Y=3 and Z=4 in the file.
    first.Flush();
  }
  EXPECT_EQ(first.Value(k, QStringLiteral("Y"))->Integer, 3);
  TVlxSettingsStore reread(FileName());
  EXPECT_EQ(reread.ValueNames(k), (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
  EXPECT_EQ(reread.Value(k, QStringLiteral("X"))->Integer, 2);
  // Once the burst is over, an outside write is seen at the next read.
  other.SetValue(k, QStringLiteral("Y"), TRegValue::FromInteger(5));
  other.Flush();
  EXPECT_EQ(first.Value(k, QStringLiteral("Y"))->Integer, 5);
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
  // The quote opened on the third line is never closed. The whole file is refused for it, so even
  // the good value on the second line is not taken over.
  WriteFile("[Software\\A]\nGood=1\nBad=\"unterminated\n");
  TVlxSettingsStore store(FileName());
  EXPECT_FALSE(store.KeyExists(QStringLiteral("Software\\A")));
  EXPECT_TRUE(store.LastWarning().contains(QStringLiteral("line 3")));
  EXPECT_TRUE(QFile::exists(FileName() + QStringLiteral(".bad")));
  // The damaged file has been moved to the .bad name and not copied, so the next flush writes a
  // new file without overwriting the user's old text.
  EXPECT_FALSE(QFile::exists(FileName()));
  store.SetValue(QStringLiteral("Software\\A"), QStringLiteral("New"), TRegValue::FromInteger(3));
  store.Flush();
  EXPECT_TRUE(ReadFile().contains(QStringLiteral("New=3")));
}

TEST(SettingsTextTest, ParseErrorsAndLenientHandEdits) {
  struct TCase {
    const char* Text;
    bool Ok;
  };
  // Hand edits may use either comment sign, blank lines, blanks around the equals sign and a byte
  // order mark. Text behind a closing quote, hex data that is not hex and an empty section name
  // are errors, as are the rows with their own remarks.
  const TCase cases[] = {
      {"; comment\n# other\n\n[A]\nName = 5\n", true},
      {"\xEF\xBB\xBF[A]\nName=x\n", true},
      {"Name=1\n", false},      // outside a section
      {"[A\nName=1\n", false},  // no closing bracket
      {"[A]\nno equals sign\n", false},
      {"[A]\n=1\n", false},             // bare empty name
      {"[A]\nName=\"a\\q\"\n", false},  // unknown escape
      {"[A]\nName=\"a\" tail\n", false},
      {"[A]\nName=hex:zz\n", false},
      {"[]\n", false},
  };
  for (const TCase& c : cases) {
    TVlxSettingsNode root;
    QString error;
    // Only success or failure is compared; the wording of the error is left open.
    EXPECT_EQ(ParseSettingsText(QString::fromUtf8(c.Text), root, error), c.Ok) << c.Text;
  }
  TVlxSettingsNode root;
  QString error;
  ASSERT_TRUE(
      ParseSettingsText(QStringLiteral("[A]\nZoomLevel=900\nTitle=hello world\nBig=99999999999\n"), root, error));
  const TVlxSettingsNode* a = root.FindChild(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  // The bare 900 becomes an integer, the title keeps its inner blank without quotes, and
  // 99999999999 is too large for 32 bits and stays text.
  EXPECT_EQ(a->Values[0].second, TRegValue::FromInteger(900));
  EXPECT_EQ(a->Values[1].second, TRegValue::FromString(QStringLiteral("hello world")));
  EXPECT_EQ(a->Values[2].second, TRegValue::FromString(QStringLiteral("99999999999")));
}

TEST_F(SettingsStoreTest, RegistryReadsAreLenientAndWritesNeedAWritableKey) {
  TVlxSettingsStore store(FileName());
  TRegistry reg(store);
  // The second argument says whether to create a missing key. Without it the open fails and no key
  // is open, which is why the write below raises.
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\X"), false));
  EXPECT_THROW(reg.WriteString(QStringLiteral("A"), QStringLiteral("x")), ERegistryException);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\X"), true));
  // The blanks on both sides are ignored when this text is read as an integer below.
  reg.WriteString(QStringLiteral("IntText"), QStringLiteral(" 12 "));
  reg.WriteString(QStringLiteral("Junk"), QStringLiteral("abc"));
  reg.WriteInteger(QStringLiteral("Int"), 7);
  reg.WriteBool(QStringLiteral("Flag"), true);
  reg.WriteString(QStringLiteral("TrueText"), QStringLiteral("True"));
  reg.WriteBinary(QStringLiteral("Blob"), QByteArray("xy"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("IntText"), -1), 12);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Junk"), -1), -1);
  // Binary data, text that is no number and a missing value all give the caller's default instead
  // of an exception.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Blob"), -1), -1);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Missing"), -1), -1);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Int")), QStringLiteral("7"));
  // A flag is kept as a number, so true reads as "1" when asked for as text.
  EXPECT_EQ(reg.ReadString(QStringLiteral("Flag")), QStringLiteral("1"));
  // Any number other than zero counts as true, here 7. Text that is neither a truth word nor a
  // number gives the default, so Junk follows whatever is passed.
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("Int"), false));
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("TrueText"), false));
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("Junk"), true));
  EXPECT_FALSE(reg.ReadBool(QStringLiteral("Junk"), false));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Blob")), TRegDataType::rdBinary);
  // Paths start at the root whatever key is open.
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\X\\Sub\\"), true));
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\X\\Sub"));
  reg.CloseKey();
  // The key exists and can be read, but opening it this way makes the write below raise.
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\X")));
  EXPECT_THROW(reg.WriteInteger(QStringLiteral("Int"), 8), ERegistryException);
  EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Sub")});
}

TEST_F(SettingsStoreTest, NothingIsWrittenUntilAKeyIsClosedAndAFailedWriteKeepsTheEdits) {
  TVlxSettingsStore store(FileName());
  {
    // The inner block ends the life of the registry object, which closes its key and flushes the
    // store. Until then the file does not exist.
    TRegistry reg(store);
    reg.OpenKey(QStringLiteral("A"), true);
    reg.WriteInteger(QStringLiteral("N"), 1);
    EXPECT_FALSE(QFile::exists(FileName()));
  }
  EXPECT_TRUE(ReadFile().contains(QStringLiteral("[A]\nN=1\n")));
  EXPECT_FALSE(store.HasPendingChanges());

  // Setting the value it already has writes nothing: the file is not written again.
  const QFileInfo before(FileName());
  // The time is copied now, because the file's own time is about to be changed.
  const QDateTime written = before.lastModified();
  {
    QFile file(FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving the time back by a minute makes a rewrite visible even where file times are coarse;
    // otherwise a quick second write could carry the same time.
    ASSERT_TRUE(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
  }
  store.SetValue(QStringLiteral("A"), QStringLiteral("N"), TRegValue::FromInteger(1));
  store.Flush();
  EXPECT_FALSE(store.HasPendingChanges());
  // A new QFileInfo is used because the earlier one may answer from its cache.
  EXPECT_EQ(QFileInfo(FileName()).lastModified(), written.addSecs(-60));
  store.SetValue(QStringLiteral("A"), QStringLiteral("N"), TRegValue::FromInteger(2));
  store.Flush();
  EXPECT_TRUE(ReadFile().contains(QStringLiteral("[A]\nN=2\n")));

  // A folder in the way of the file: the write fails, raises, and the edit waits for the next try.
  TVlxSettingsStore blocked(FDir.path() + QStringLiteral("/blocked/settings.ini"));
  // The folder takes the very name of the settings file, so no file can be put there.
  QDir().mkpath(FDir.path() + QStringLiteral("/blocked/settings.ini"));
  blocked.SetValue(QStringLiteral("A"), QStringLiteral("N"), TRegValue::FromInteger(1));
  EXPECT_THROW(blocked.Flush(), ERegistryException);
  // The failed flush must not drop the edit, or the user's change would be lost without a second
  // chance to write it.
  EXPECT_TRUE(blocked.HasPendingChanges());
}

}  // namespace
}  // namespace vlx::settings
