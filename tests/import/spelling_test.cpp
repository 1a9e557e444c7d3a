// The spelling dictionaries: descriptors, the spell checker's rules (SET encodings, the user
// dictionary, ignored words, nothing enabled), the project's stored list across a reload, and the
// word iterator.
#include <QDir>
#include <QFile>
#include <functional>

#include "data/connection/service_access.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "import/common/zip_extract.h"
#include "import/spelling/dictionaries.h"
#include "import/spelling/spell_helper.h"
#include "platform/ini/inifile.h"
#include "services/options/settings.h"
#include "tests/import/import_fixture.h"

using namespace vlx::import;
using vlx::test::TImportTest;
using vlx::test::U;

namespace {

// Each test starts with two descriptors in a temporary user folder, read once and with nothing
// enabled. Listed shows what the dictionaries object holds and Stored what the project has kept,
// so a test can compare the two.
class Spelling : public TImportTest {
 protected:
  void SetUp() override {
    TImportTest::SetUp();
    FUserFolder = FDir.filePath(U("dictionaries/"));
    QDir().mkpath(FUserFolder);
    // The path is set and the files are written before the dictionaries object is made and
    // reloaded, since that reload reads the folder.
    vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>()->SetDictionariesUserPath(FUserFolder);
    // German in ISO 8859-1 for 1031, a shared English pair for 1033 and 2057.
    WriteDictionary(U("de-DE"), "1031", "SET ISO8859-1\n",
                    QByteArray("3\nStra\xDF"
                               "e\nWort\nhallo\n"));
    // One descriptor may name several locales, separated by commas; each becomes an entry of its
    // own.
    WriteDictionary(U("en"), "1033, 2057", "SET UTF-8\n", "2\nhello\nworld\n");
    FDictionaries = std::make_unique<TVlxDictionaries>(Session());
    FDictionaries->ReloadDictionaries();
  }
  void TearDown() override {
    // Released before the base class tears down, because the object was built on its Session().
    FDictionaries.reset();
    TImportTest::TearDown();
  }
  // Writes the three files that make up a dictionary: the descriptor, the affix rules and the word
  // list. They belong together by their shared base name. The first line of the word list is its
  // number of words.
  void WriteDictionary(const QString& aBase, const QByteArray& aLocales, const QByteArray& anAff,
                       const QByteArray& aDic) {
    Write(U("dictionaries/") + aBase + U(".info"),
          "[dictionary]\nlocale=" + aLocales + "\nname=" + aBase.toUtf8() + "\n");
    Write(U("dictionaries/") + aBase + U(".aff"), anAff);
    Write(U("dictionaries/") + aBase + U(".dic"), aDic);
  }
  // One line per entry, as "locale|display name|word list|on or off". Only the file name of the
  // word list is kept, as the temporary folder differs from run to run.
  QStringList Listed() const {
    QStringList lines;
    for (const TVlxDictionaryInfo& info : FDictionaries->GetDictionariesList())
      lines << QStringLiteral("%1|%2|%3|%4")
                   .arg(info.localeid)
                   .arg(info.name, QFileInfo(info.dictionaryfile).fileName(), info.active ? U("on") : U("off"));
    return lines;
  }
  // Reads the project's metadata directly and not through FDictionaries, so it shows what was
  // really stored.
  QStringList Stored() const {
    return vlx::data::RunDataSession().VlxProjectsMeta->GetItemMetaListValue(
        vlx::data::RunDataSession().VlxProjects->GetProjectId(), U("ActiveDictionaryList"), nullptr);
  }

  // Ends with a slash, so file names are appended to it directly.
  QString FUserFolder;
  std::unique_ptr<TVlxDictionaries> FDictionaries;
};

// Two descriptors give three entries, as "en" serves both 1033 and 2057 with one en.dic. The
// display names come from the locale and not from the descriptor's name, and they set the order:
// United Kingdom, United States, German.
TEST_F(Spelling, DescriptorsGiveOneDictionaryPerLocaleSortedByDisplayName) {
  EXPECT_EQ(Listed(),
            (QStringList{U("2057|English (United Kingdom)|en.dic|off"), U("1033|English (United States)|en.dic|off"),
                         U("1031|German (Germany)|de-DE.dic|off")}));
  EXPECT_EQ(FDictionaries->GetDictionariesCount(), 3);
  EXPECT_EQ(FDictionaries->GetActiveDictionariesCount(), 0);
}

// A descriptor is a file ending ".info" in any case; other files, hidden ones and folders are not.
TEST_F(Spelling, DescriptorsAreTheFilesEndingInfoInAnyCase) {
  // Only the descriptor is written here, without .aff or .dic, and the entry is still listed with
  // the file name fr-FR.dic.
  Write(U("dictionaries/fr-FR.INFO"), "[dictionary]\nlocale=1036\nname=fr\n");
  Write(U("dictionaries/it.info.bak"), "[dictionary]\nlocale=1040\nname=it\n");
  Write(U("dictionaries/.nl.info"), "[dictionary]\nlocale=1043\nname=nl\n");
  // A folder whose name ends like a descriptor; the name alone does not make it one.
  QDir().mkpath(FUserFolder + U("es.info"));
  FDictionaries->ReloadDictionaries();
  EXPECT_EQ(Listed(),
            (QStringList{U("2057|English (United Kingdom)|en.dic|off"), U("1033|English (United States)|en.dic|off"),
                         U("1036|French (France)|fr-FR.dic|off"), U("1031|German (Germany)|de-DE.dic|off")}));
}

// Dictionaries whose folders are read at their first use: what the folders hold then, whichever
// member comes first.
TEST_F(Spelling, AFirstUseReadsTheFoldersWhenTheReadWasPutOff) {
  // Each pair holds a label for the trace and the member called first. The count of 4 is the three
  // entries of SetUp plus French; the spell checker counts 5 because the user dictionary is one
  // more entry.
  const std::vector<std::pair<const char*, std::function<void(TVlxDictionaries&)>>> firstUses = {
      {"list", [](TVlxDictionaries& d) { d.GetDictionariesList(); }},
      {"count", [](TVlxDictionaries& d) { EXPECT_EQ(d.GetDictionariesCount(), 4); }},
      {"enable", [](TVlxDictionaries& d) { EXPECT_TRUE(d.EnableDictionary(1036, false)); }},
      {"spell checker", [](TVlxDictionaries& d) { EXPECT_EQ(d.SpellChecker().Count(), 5); }},
  };
  for (const auto& [name, use] : firstUses) {
    SCOPED_TRACE(name);
    // A new object for each turn, as an object has only one first use.
    FDictionaries = std::make_unique<TVlxDictionaries>(Session());
    FDictionaries->ReloadDictionariesAtFirstUse();
    WriteDictionary(U("fr-FR"), "1036", "SET UTF-8\n", "1\nbonjour\n");  // after the put-off, before the use
    use(*FDictionaries);
    EXPECT_EQ(Listed().size(), 4);
    // Only the "enable" turn switches French on. The label is turned into a std::string so that
    // its text is compared and not its address.
    EXPECT_TRUE(
        Listed().contains(U("1036|French (France)|fr-FR.dic|") + (std::string(name) == "enable" ? U("on") : U("off"))));
    // Without this the next turn would find the French files already there when the read is put
    // off, and could not tell a late read from an early one.
    for (const char* extension : {".info", ".aff", ".dic"}) QFile::remove(FUserFolder + U("fr-FR") + U(extension));
  }
  // Cleared before any use: nothing is read afterwards.
  FDictionaries = std::make_unique<TVlxDictionaries>(Session());
  // Clearing also cancels the pending read: the folder still holds the two dictionaries of SetUp,
  // yet the list stays empty.
  FDictionaries->ReloadDictionariesAtFirstUse();
  FDictionaries->ClearDictionaries();
  EXPECT_EQ(Listed(), QStringList());
}

TEST_F(Spelling, AWordIsMisspelledOnlyWhenNoEnabledDictionaryTakesIt) {
  TVlxSpellChecker& checker = FDictionaries->SpellChecker();
  // Nothing enabled: nothing is misspelled, and the user dictionary stays off.
  EXPECT_FALSE(checker.IsMisspelled(U("Strase")));
  // The user dictionary is the last entry. It follows the others: off while none of them is
  // enabled, on with the first.
  EXPECT_FALSE(checker.Entry(checker.Count() - 1).Enabled);
  ASSERT_TRUE(FDictionaries->EnableDictionary(1031, true));
  EXPECT_TRUE(checker.Entry(checker.Count() - 1).Enabled);
  EXPECT_FALSE(checker.IsMisspelled(U("Straße")));  // through the dictionary's Latin-1
  EXPECT_TRUE(checker.IsMisspelled(U("Strase")));
  // "hello" is in the English list only, and English is not enabled yet.
  EXPECT_TRUE(checker.IsMisspelled(U("hello")));
  // Any enabled dictionary may take a word.
  ASSERT_TRUE(FDictionaries->EnableDictionaries({U("1031"), U("1033")}, true));
  EXPECT_FALSE(checker.IsMisspelled(U("hello")));
  EXPECT_FALSE(checker.IsMisspelled(U("Wort")));
  // The user dictionary (UTF-8, kept in custom.dic) and ignored words.
  checker.AddWord(U("Vellarixé"));
  EXPECT_FALSE(checker.IsMisspelled(U("Vellarixé")));
  // Read back while the checker is still in use, so AddWord has to have written the word at once.
  QFile custom(FUserFolder + U("custom.dic"));
  ASSERT_TRUE(custom.open(QIODevice::ReadOnly));
  // One word per line without a count in front, unlike the .dic files of SetUp. The "é" is stored
  // as the two bytes C3 A9.
  EXPECT_EQ(custom.readAll(), QByteArray("Vellarix\xC3\xA9\n"));
  checker.Ignore(U("qwxz"));
  EXPECT_FALSE(checker.IsMisspelled(U("qwxz")));
  // The suggestion comes from the enabled English list, one missing letter away.
  EXPECT_TRUE(checker.Suggestions(U("helo")).contains(U("hello")));
  // Enabling an id without a dictionary does nothing and answers false.
  EXPECT_FALSE(FDictionaries->EnableDictionary(1036, false));
  // One unknown id is enough for the answer false, although 1031 in the same call has a
  // dictionary.
  EXPECT_FALSE(FDictionaries->EnableDictionaries({U("1031"), U("9999")}, false));
}

TEST_F(Spelling, TheProjectKeepsItsActiveSetAcrossAReload) {
  ASSERT_TRUE(FDictionaries->EnableDictionaries({U("2057"), U("1031")}, true));
  // The ids come back in ascending order and not in the order of the call, 2057 before 1031.
  EXPECT_EQ(Stored(), (QStringList{U("1031"), U("2057")}));
  // The reload reads the folder anew; the active set has to survive it both in the project and in
  // the entries.
  FDictionaries->ReloadDictionaries();
  EXPECT_EQ(Stored(), (QStringList{U("1031"), U("2057")}));
  EXPECT_EQ(FDictionaries->GetActiveDictionariesCount(), 2);
  EXPECT_TRUE(FDictionaries->GetDictionaryInfo(2057).active);
  EXPECT_FALSE(FDictionaries->GetDictionaryInfo(1033).active);
  // Switching turns an active dictionary off; 2057 was on, so only 1031 remains stored.
  FDictionaries->SwitchDictionaryStatus(2057);
  EXPECT_EQ(Stored(), QStringList{U("1031")});
  FDictionaries->DisableAllDictionaries();
  EXPECT_EQ(Stored(), QStringList());
  // With nothing enabled the checker is back to accepting everything, even the wrong "Strase".
  EXPECT_FALSE(FDictionaries->SpellChecker().IsMisspelled(U("Strase")));
}

TEST_F(Spelling, LiveSpellingFollowsTheCurrentEditorAndTheActiveDictionaries) {
  WriteDictionary(U("fr"), "1036", "SET UTF-8\n", "1\nbonjour\n");
  FDictionaries->ReloadDictionaries();
  vlx::editing::TCustomZediVeruEdit editor;
  bool focused = true;
  // The callback is asked for the editor and its focus when live spelling is updated. It captures
  // the local variables by reference, so changing focused below changes the next answer.
  FDictionaries->CurrentEditor = [&](bool& aFocused) {
    aFocused = focused;
    return &editor;
  };
  FDictionaries->UpdateLiveSpell();
  EXPECT_FALSE(editor.LiveSpelling().Running());  // no dictionary active
  ASSERT_TRUE(FDictionaries->EnableDictionary(1031, true));
  // Enabling a dictionary starts live spelling by itself; no UpdateLiveSpell is called in between.
  EXPECT_TRUE(editor.LiveSpelling().Running());
  EXPECT_FALSE(vlx::editing::SpellApostrophesSeparate());
  // French, 1036, is what switches the apostrophe to a separator; German alone left it off.
  ASSERT_TRUE(FDictionaries->EnableDictionary(1036, false));
  EXPECT_TRUE(vlx::editing::SpellApostrophesSeparate());
  FDictionaries->PauseLiveSpell();
  EXPECT_FALSE(editor.LiveSpelling().Running());
  // A pause lasts until the next update and no longer.
  FDictionaries->UpdateLiveSpell();
  EXPECT_TRUE(editor.LiveSpelling().Running());
  focused = false;  // the editor lost the focus: its marks go
  FDictionaries->UpdateLiveSpell();
  EXPECT_FALSE(editor.LiveSpelling().Running());
  // The editor and focused are locals that end before TearDown releases FDictionaries, so the
  // callback that refers to them is taken away first.
  FDictionaries->CurrentEditor = nullptr;
  FDictionaries->DisableAllDictionaries();
  // The setting belongs to no object and would otherwise stay as it is for the tests that follow.
  vlx::editing::SetSpellApostrophesSeparate(false);
}

TEST(SpellHelper, WordsOfTextItemsAndTableCellsByIcuBoundaries) {
  vlx::model::TZVStyle style;
  vlx::editing::TCustomZediVeru viewer(&style);
  vlx::model::TCustomZVData& data = viewer.RVData();
  data.AddNL(U("Hello, wörld 42 l'été!"), 0, 0);
  auto table = std::make_unique<vlx::model::TZVTableItemInfo>(1, 2, &data);
  // The plain pointer is taken before the table moves into the document, as its cells are filled
  // after that.
  vlx::model::TZVTableItemInfo* cells = table.get();
  data.AddItem(QString(), std::move(table));
  cells->Cells(0, 1)->Clear();
  cells->Cells(0, 1)->AddNL(U("in cell"), 0, 0);
  data.AddNL(U("after"), 0, 0);
  QStringList words;
  // The visitor answers true to go on. Words come in document order, those of the table's cells
  // between the texts around it, and ItemNo counts within aWord.Data, which is the cell for words
  // in a cell.
  EXPECT_TRUE(TVlxZvDxSpellHelper::IterateWords(data, [&](const TVlxSpellWord& aWord) {
    words << QStringLiteral("%1:%2:%3:%4")
                 .arg(aWord.Data == &data ? U("doc") : U("cell"))
                 .arg(aWord.ItemNo)
                 .arg(aWord.Offset)
                 .arg(aWord.Word);
    // Offset counts from 1: "Hello, " has seven characters, so "wörld" is at 8, and mid() needs
    // one less.
    EXPECT_EQ(aWord.Data->GetItemTextW(aWord.ItemNo).mid(aWord.Offset - 1, aWord.Length), aWord.Word);
    return true;
  }));
  // The number 42 is no word, and "l'été" stays whole. "after" is in item 2 because the table
  // itself is item 1.
  EXPECT_EQ(words, (QStringList{U("doc:0:1:Hello"), U("doc:0:8:wörld"), U("doc:0:17:l'été"), U("cell:0:1:in"),
                                U("cell:0:4:cell"), U("doc:2:1:after")}));
  int visited = 0;
  // The visitor answers true at the first word and false at the second, so the walk ends there and
  // reports that it was cut short.
  EXPECT_FALSE(TVlxZvDxSpellHelper::IterateWords(data, [&](const TVlxSpellWord&) { return ++visited < 2; }));
  EXPECT_EQ(visited, 2);
}

// ---- installation from extension packages

QString Package(const char* aName) { return QDir(U(VLX_DICTIONARY_PACKAGES)).filePath(U(aName)); }

TEST_F(Spelling, APackageInstallsItsSpellingFilesUnderItsOwnName) {
  // A copy named as the user saved it: the files take the package's name.
  const QString oxt = FDir.filePath(U("de-DE.oxt"));
  ASSERT_TRUE(QFile::copy(Package("de-DE.oxt"), oxt));
  // A descriptor from an earlier installation. Its locale is replaced by the package's, 1 becoming
  // 1031, while the name the user sees is kept.
  Write(U("dictionaries/de-DE.info"), "[dictionary]\nlocale=1\nname=Kept name\n");
  ASSERT_TRUE(FDictionaries->InstallOOoDictionay(oxt))
      << vlx::test::TRecordingNotification::Messages.join(u'\n').toStdString();
  // The installed word list is the package's own (not the system's, which may be missing).
  const QString unpacked = FDir.filePath(U("unpacked"));
  ASSERT_TRUE(QDir().mkpath(unpacked));
  vlx::import::ExtractZipFile(oxt, unpacked);
  // Inside the package the list is called de_DE_frami.dic; outside it takes the base name of the
  // .oxt file. Comparing sizes also tells it from the three-word list of SetUp, which had the same
  // name.
  EXPECT_EQ(QFileInfo(FUserFolder + U("de-DE.dic")).size(), QFileInfo(unpacked + U("/de_DE_frami.dic")).size());
  EXPECT_TRUE(QFileInfo::exists(FUserFolder + U("de-DE.aff")));
  // The package's hyphenation patterns are not taken over.
  EXPECT_FALSE(QFileInfo::exists(FUserFolder + U("hyph_de_DE.dic")));
  vlx::ini::TMemIniFile info(FUserFolder + U("de-DE.info"));
  EXPECT_EQ(info.ReadString(U("dictionary"), U("locale"), QString()), U("1031"));
  EXPECT_EQ(info.ReadString(U("dictionary"), U("name"), QString()), U("Kept name"));
  // No temporary file is left beside them.
  EXPECT_EQ(QDir(FUserFolder).entryList(QDir::Files).filter(U("de-DE")).size(), 3);
  ASSERT_TRUE(FDictionaries->EnableDictionary(1031, true));
  // The word is not in the three-word list of SetUp. It is accepted without a reload in this test,
  // so the installation itself has to bring the new list into use.
  EXPECT_FALSE(FDictionaries->SpellChecker().IsMisspelled(U("Rechtschreibung")));
  EXPECT_TRUE(FDictionaries->SpellChecker().IsMisspelled(U("Rechtschriebung")));
}

TEST_F(Spelling, RefusedPackagesShowTheirErrorAndInstallNothing) {
  struct {
    const char* Package;
    const char* Message;
  } const cases[] = {
      {"missing.oxt",
       "The specified dictionary can't be found. Please make sure the dictionary file exists and is readable."},
      {"not-a-zip.oxt",
       "The specified dictionary file couldn't be extracted. Please make sure to specify a valid OpenOffice.org "
       "dictionary file."},
      {"no-xcu.oxt", "The specified dictionary is invalid. The dictionaries.xcu file does not exist."},
      {"no-spelling.oxt",
       "The specified dictionary couldn't be loaded: the dictionaries.xcu file structure is invalid."},
      {"unknown-locales.oxt", "The locales specified by this dictionary are invalid or unknown: \"xx-YY zz\"."},
      {"escape.oxt", "The specified dictionary couldn't be loaded: the dictionaries.xcu file structure is invalid."},
  };
  // Two pictures of the disk are taken before the installs: the user folder, and the folder above
  // it, where a file from a package that climbs out would land.
  const QStringList before = QDir(FUserFolder).entryList(QDir::Files);
  const QStringList outside = QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const auto& c : cases) {
    // The list of messages is static and shared, so it is emptied to make last() speak of this
    // package only.
    vlx::test::TRecordingNotification::Messages.clear();
    EXPECT_FALSE(FDictionaries->InstallOOoDictionay(Package(c.Package))) << c.Package;
    // Fatal, since last() needs at least one message.
    ASSERT_FALSE(vlx::test::TRecordingNotification::Messages.isEmpty()) << c.Package;
    EXPECT_EQ(vlx::test::TRecordingNotification::Messages.last(), U(c.Message)) << c.Package;
  }
  EXPECT_EQ(QDir(FUserFolder).entryList(QDir::Files), before);
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
}

}  // namespace
