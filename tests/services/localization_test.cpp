/*
 * Runs the localisation service against language files on disk and a language choice in the
 * registry. A test first writes the files and the choice, then calls InitLocalizationSystem, and
 * then looks at the active language id, the link strings and the translated texts; files and
 * choice must be in place before that call. The links and the default locale belong to the whole
 * process, so the fixture restores them after each test. Other tests cover language codes, locale
 * names, saving the choice, clearing ribbon captions and the localisation event.
 */
#include "services/localization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/settings/registry.h"
#include "services/options/global.h"
#include "services_env.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/vlx_strings.h"

namespace vlx::services {
namespace {

// A French catalogue made by lrelease from:
//   context "Vellarix": "System Error: %s" -> "Erreur système : %s"
//   context "LocaleNames": "1031" -> "allemand (Allemagne)"
const QByteArray FrenchCatalogue = QByteArray::fromHex(
    "3cb86418caef9c95cd211cbf60a1bddda70000000266724200000010000343610000000003df3ef30000004c690000009f03"
    "000000280061006c006c0065006d0061006e0064002000280041006c006c0065006d00610067006e00650029080000000006"
    "0000000431303331070000000b4c6f63616c654e616d65730103000000260045007200720065007500720020007300790073"
    "007400e8006d00650020003a0020002500730800000000060000001053797374656d204572726f723a202573070000000856"
    "656c6c617269780188000000020301");

// Builds a container with the localisation service and the services registered beside it, and
// points it at a program folder and a user folder below the test's directory.
class LocalizationTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Starting with a French file replaces these global strings. TearDown puts them back by index,
    // so the order here and there must agree.
    FSavedLinks = {VlxLinkWebSite, VlxLinkCheckUpdatesFormat, VlxLinkNewsFeed};
    // Singletons, so an object that a test resolves is the same one the service works with. The
    // registrations come before Build.
    FContainer.RegisterType<TVlxCliOptionsSettings, IVlxCliOptionsSettings>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliServiceEvents, IVlxCliServiceEvents>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliServiceLocalization, IVlxCliServiceLocalization>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(di::TLifetime::Singleton);
    FContainer.Build();
    FLocalization =
        std::dynamic_pointer_cast<TVlxCliServiceLocalization>(FContainer.Resolve<IVlxCliServiceLocalization>());
    QDir().mkpath(Folder());
    QDir().mkpath(UserFolder());
    // The first argument is the program's path. It is also the name of the registry value that
    // holds the choice, so it must equal the one in ChooseLanguage.
    FLocalization->SetLanguageFiles(QStringLiteral("/opt/vellarix/vlx6"), Folder(), UserFolder());
  }
  void TearDown() override {
    FContainer.Clear();
    VlxLinkWebSite = FSavedLinks[0];
    VlxLinkCheckUpdatesFormat = FSavedLinks[1];
    VlxLinkNewsFeed = FSavedLinks[2];
    // A loaded language also changes the default QLocale, which would otherwise carry over into
    // later tests.
    QLocale::setDefault(QLocale::c());
  }
  QString Folder() const { return FDir.path() + QStringLiteral("/bin"); }
  QString UserFolder() const { return FDir.path() + QStringLiteral("/user"); }
  // A failed open ends only this helper, not the calling test. The file is closed, and so fully
  // written, when the helper returns.
  void AddLanguageFile(const QString& aFolder, const QString& aName, const QByteArray& aContent = FrenchCatalogue) {
    QFile f(aFolder + u'/' + aName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aContent);
  }
  void ChooseLanguage(const QString& aCode) {
    settings::TRegistry reg;
    reg.OpenKey(QString::fromLatin1(VlxLocalesKey), true);
    reg.WriteString(QStringLiteral("/opt/vellarix/vlx6"), aCode);
    reg.CloseKey();
  }

  di::TContainer FContainer;
  // A second owner beside the container: the service lives until both have let go of it.
  std::shared_ptr<TVlxCliServiceLocalization> FLocalization;
  QStringList FSavedLinks;
};

TEST_F(LocalizationTest, LanguageCodesNameLocales) {
  struct TCase {
    const char* Code;
    int Locale;
  };
  // A locale id is the language in the low ten bits and the country variant above them. "de" gives
  // 7 alone, "de-DE" gives 0x0407 = 1 * 1024 + 7, and "de-at" gives 0x0C07 = 3 * 1024 + 7.
  // Three-letter codes name a country variant too, case and a leading dot do not count, and
  // unknown or empty codes give 0.
  const TCase cases[] = {{"DEU", 0x0407}, {"deu", 0x0407}, {".DEU", 0x0407}, {"de-DE", 0x0407}, {"de-at", 0x0C07},
                         {"de", 7},       {"DE", 7},       {"fr", 12},       {"fr-FR", 0x040C}, {"ESN", 0x0C0A},
                         {"es", 10},      {"sr", 26},      {"", 0},          {"xx", 0},         {"klingon", 0}};
  for (const TCase& c : cases)
    EXPECT_EQ(FLocalization->ExtensionToLocale(QString::fromLatin1(c.Code)), c.Locale) << c.Code;
}

TEST_F(LocalizationTest, WithoutALanguageFileTheRunIsEnglish) {
  // A single space stands for no chosen language; it is what SaveAppLocaleToRegistry stores for an
  // empty code.
  ChooseLanguage(QStringLiteral(" "));
  AddLanguageFile(Folder(), QStringLiteral("vlx6.fr.qm"));  // there, but not chosen
  EXPECT_FALSE(FLocalization->IsInitialized());
  const QString site = VlxLinkWebSite;
  FLocalization->InitLocalizationSystem();
  EXPECT_TRUE(FLocalization->IsInitialized());
  // 9 is the id of English and is passed in here. Tests that load a file pass 0, so that the id
  // they get can only come from the language.
  EXPECT_EQ(FLocalization->GetActiveLangId(9), 9);
  EXPECT_EQ(FLocalization->LoadedLanguageCode(), QString());
  EXPECT_EQ(VlxLinkWebSite, site);
  EXPECT_EQ(SSystemError(), QStringLiteral("System Error: %s"));
}

TEST_F(LocalizationTest, AFrenchFileNamedByItsLanguagePicksTheFrenchLinksAndTexts) {
  // The file says FR and the choice fr: the two must meet even where file names are
  // case-sensitive.
  AddLanguageFile(Folder(), QStringLiteral("vlx6.FR.qm"));
  ChooseLanguage(QStringLiteral("fr"));
  FLocalization->InitLocalizationSystem();
  EXPECT_EQ(FLocalization->GetActiveLangId(0), 12);
  EXPECT_TRUE(VlxLinkWebSite.contains(QStringLiteral("/fr/")));
  EXPECT_TRUE(VlxLinkCheckUpdatesFormat.contains(QStringLiteral("/fr/")));
  // The French link is a format as well and must keep both places for its arguments.
  EXPECT_EQ(VlxLinkCheckUpdatesFormat.count(QStringLiteral("%s")), 2);
  EXPECT_EQ(SSystemError(), QStringLiteral(u"Erreur système : %s"));
  // The name comes from the catalogue, where it is filed under the decimal id: 1031 is 0x0407.
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(1031, false, QString()), QStringLiteral("allemand (Allemagne)"));
  EXPECT_EQ(QLocale().language(), QLocale::French);
  // Both owners must go before the service is destroyed; clearing the container alone would leave
  // this pointer holding it.
  FLocalization.reset();
  FContainer.Clear();  // the catalogue goes with the service
  EXPECT_EQ(SSystemError(), QStringLiteral("System Error: %s"));
}

TEST_F(LocalizationTest, AFileNamedByLanguageAndCountryKeepsTheEnglishLinks) {
  // Neither folder rule nor ending is strict: the file lies in the user folder and has no .qm, and
  // is still found.
  AddLanguageFile(UserFolder(), QStringLiteral("vlx6.fr-FR"));  // the user folder is the fallback
  ChooseLanguage(QStringLiteral("fr-FR"));
  const QString site = VlxLinkWebSite;
  FLocalization->InitLocalizationSystem();
  // With a country the id is 0x040C = 1036 and not the plain 12 of "fr", and the links stay as
  // they were.
  EXPECT_EQ(FLocalization->GetActiveLangId(0), 0x040C);
  EXPECT_EQ(VlxLinkWebSite, site);
}

TEST_F(LocalizationTest, AnUnreadableLanguageFileIsNotUsed) {
  // The name fits the choice, so only the content can make the load fail; the run then stays as
  // without a language.
  AddLanguageFile(Folder(), QStringLiteral("vlx6.de.qm"), QByteArray("not a catalogue"));
  ChooseLanguage(QStringLiteral("de"));
  FLocalization->InitLocalizationSystem();
  EXPECT_EQ(FLocalization->GetActiveLangId(9), 9);
}

TEST_F(LocalizationTest, TheLanguageListNamesEachFileOnce) {
  EXPECT_TRUE(FLocalization->GetLanguageResourceList().isEmpty());
  AddLanguageFile(UserFolder(), QStringLiteral("vlx6.es.qm"));
  EXPECT_EQ(FLocalization->GetLanguageResourceList(), QStringList{QStringLiteral("es")});
  AddLanguageFile(Folder(), QStringLiteral("vlx6.de.qm"));
  AddLanguageFile(Folder(), QStringLiteral("vlx6.DEU.qm"));
  AddLanguageFile(Folder(), QStringLiteral("vlx6.fr-CA"));
  // The program's name does not match, so this file is missing from the list. The others lose
  // prefix and ending but keep their case, and de and DEU stay two entries although both mean
  // German.
  AddLanguageFile(Folder(), QStringLiteral("other.it.qm"));
  // The program folder has files now, so the user folder is not looked at.
  EXPECT_EQ(FLocalization->GetLanguageResourceList(),
            (QStringList{QStringLiteral("de"), QStringLiteral("DEU"), QStringLiteral("fr-CA")}));
}

TEST_F(LocalizationTest, LocaleNames) {
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(0x0407, false, QString()), QStringLiteral("German (Germany)"));
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(7, false, QString()), QStringLiteral("German"));
  // The flag asks for the name in the language itself; without it the name is English.
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(0x0407, true, QString()), QStringLiteral("Deutsch (Deutschland)"));
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(0x040C, true, QString()), QStringLiteral(u"français (France)"));
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(1034, true, QString()),
            QStringLiteral(u"español (España, Alfabetización tradicional)"));
  // 1034 is 0x040A and 3082 is 0x0C0A: same language and country, told apart by the sort order in
  // the name.
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(3082, false, QString()),
            QStringLiteral("Spanish (Spain, International Sort)"));
  // Croatian and Serbian share language id 26, so the code decides, and "sr" leads to the name of
  // 0x0C1A.
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(26, false, QStringLiteral("sr")),
            FLocalization->GetWindowsLocaleName(0x0C1A, false, QString()));
  EXPECT_EQ(FLocalization->GetWindowsLocaleName(0x7777, true, QString()), QString());
}

TEST_F(LocalizationTest, SavingTheChoiceMarksTheLanguageChanged) {
  FLocalization->SaveAppLocaleToRegistry(QString());
  settings::TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromLatin1(VlxLocalesKey)));
  // The empty code is stored as one space.
  EXPECT_EQ(reg.ReadString(QStringLiteral("/opt/vellarix/vlx6")), QStringLiteral(" "));
  EXPECT_TRUE(FContainer.Resolve<IVlxCliOptionsSettings>()->GetLanguageChangedSinceLastRun());
  FLocalization->SaveAppLocaleToRegistry(QStringLiteral("fr"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromLatin1(VlxLocalesKey)));
  EXPECT_EQ(reg.ReadString(QStringLiteral("/opt/vellarix/vlx6")), QStringLiteral("fr"));
}

TEST_F(LocalizationTest, RibbonCaptionsGoAtEveryDepthAndNothingElse) {
  FLocalization->ClearRibbonCustomCaptionFromRegistry();  // no key: nothing
  const QString bars = QString::fromLatin1(VlxSettingsRootKey) + QStringLiteral("\\Bars");
  {
    // The inner block closes this registry object before the captions are cleared.
    settings::TRegistry reg;
    reg.OpenKey(bars, true);
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("a"));
    reg.WriteString(QStringLiteral("Visible"), QStringLiteral("1"));
    reg.OpenKey(bars + QStringLiteral("\\Ribbon\\Tab1"), true);
    reg.WriteString(QStringLiteral("CAPTION"), QStringLiteral("b"));
    // Names are compared whole and without regard to case: CAPTION goes, Captions stays.
    reg.WriteString(QStringLiteral("Captions"), QStringLiteral("keep"));
  }
  FLocalization->ClearRibbonCustomCaptionFromRegistry();
  auto& store = settings::TVlxSettingsStore::User();
  EXPECT_EQ(store.ValueNames(bars), QStringList{QStringLiteral("Visible")});
  EXPECT_EQ(store.ValueNames(bars + QStringLiteral("\\Ribbon\\Tab1")), QStringList{QStringLiteral("Captions")});
}

TEST_F(LocalizationTest, LocalizingFiresTheEvent) {
  int fired = 0;
  // The events service is a singleton, so this is the object the localisation service fires on.
  auto s = FContainer.Resolve<IVlxCliServiceEvents>()->OnLocalizationNeeded().Subscribe([&]() { ++fired; });
  FLocalization->LocalizeFormsAndModules();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace vlx::services
