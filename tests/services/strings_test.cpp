/*
 * Checks the text helpers of the string service and the order in which it may be started. A
 * container builds the service together with a fake localisation service, and the tests reach both
 * through shared pointers. Most helpers are called directly, since they work before any start.
 * Only InitStringSystem needs the localisation flag set first; after that the version-dependent
 * global texts are filled in.
 */
#include "services/strings.h"

#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "platform/rtl/version.h"
#include "services_env.h"
#include "shared/vlx_strings.h"

namespace vlx::services {
namespace {

// A localisation service that only answers whether it has started.
class TFakeLocalization : public TVlxService, public IVlxCliServiceLocalization {
 public:
  void ClearRibbonCustomCaptionFromRegistry() override {}
  int ExtensionToLocale(const QString&) override { return 0; }
  int GetActiveLangId(int aDefaultLangId) override { return aDefaultLangId; }
  QStringList GetLanguageResourceList() override { return {}; }
  QString GetWindowsLocaleName(int, bool, const QString&) override { return {}; }
  // Only raises the flag that IsInitialized reports, which is all the start of the string service
  // has to see.
  void InitLocalizationSystem() override { Started = true; }
  bool IsInitialized() override { return Started; }
  void LocalizeFormsAndModules() override {}
  void SaveAppLocaleToRegistry(const QString&) override {}
  bool Started = false;
};

// Builds a new container for each test, so the fake begins as not started each time.
class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FContainer.RegisterType<TFakeLocalization, IVlxCliServiceLocalization>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliServiceStrings, IVlxCliServiceStrings>(di::TLifetime::Singleton);
    FContainer.Build();
    FStringsService = FContainer.Resolve<IVlxCliServiceStrings>();
    // The cast back to the fake gives the tests its flag and methods. As a singleton it is the
    // same object the string service is given.
    FLocalization = std::dynamic_pointer_cast<TFakeLocalization>(FContainer.Resolve<IVlxCliServiceLocalization>());
  }

  // Declared first and so destroyed last, after the two pointers below have let go of their
  // services.
  di::TContainer FContainer;
  std::shared_ptr<IVlxCliServiceStrings> FStringsService;
  std::shared_ptr<TFakeLocalization> FLocalization;
  IVlxCliServiceStrings& Strings() { return *FStringsService; }
};

// Accented letters keep their base letter and ß becomes ss. Ø and æ, which don't split into a
// letter and an accent, turn into question marks. The emoji takes two UTF-16 units but gives a
// single mark, so the last sample of three characters gives three.
TEST_F(StringsTest, StripAccentsInItsOrder) {
  struct TCase {
    const char16_t* Text;
    const char* Stripped;
  };
  const TCase cases[] = {
      {u"Straße", "Strasse"},
      {u"café crème", "cafe creme"},
      {u"ÀÉÎÕÜ ñ ç å", "AEIOU n c a"},
      {u"λόγος", "????"},
      {u"Привет", "??????"},
      {u"Øre æ", "?re ?"},
      {u"日本😀", "???"},
      {u"", ""},
      {u"plain ASCII 123", "plain ASCII 123"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Strings().StripAccents(QString::fromUtf16(c.Text)), QString::fromLatin1(c.Stripped))
        << QString::fromUtf16(c.Text).toStdString();
}

TEST_F(StringsTest, FiltersKeepWhatTheyPromise) {
  // The accents go first, so Ü and é survive as U and e; then blanks, the colon and the
  // exclamation mark are dropped, while _ and - stay.
  EXPECT_EQ(Strings().FilterHelpId(QStringLiteral(u"Über uns: café_2-b!")), QStringLiteral("Uberunscafe_2-b"));
  // No letter here has a plain ASCII form, so nothing remains.
  EXPECT_EQ(Strings().FilterHelpId(QStringLiteral(u"Привет")), QString());
  // The first switch keeps blanks; the last two together keep the underscore and the hyphen.
  EXPECT_EQ(Strings().FilterAlphaNumericString(QStringLiteral("a b_c-d"), false, false, false), QStringLiteral("abcd"));
  EXPECT_EQ(Strings().FilterAlphaNumericString(QStringLiteral("a b_c-d"), true, false, false), QStringLiteral("a bcd"));
  EXPECT_EQ(Strings().FilterAlphaNumericString(QStringLiteral("a b_c-d"), false, true, true), QStringLiteral("ab_c-d"));
  EXPECT_EQ(Strings().FilterAlphaNumericString(QString(), true, true, true), QString());
}

TEST_F(StringsTest, DialogFiltersAndVideoLinks) {
  const QString filters = QStringLiteral("Pictures|*.png;*.jpg|Text|*.txt");
  EXPECT_TRUE(Strings().IsExtensionInDialogFilterList(QStringLiteral("PNG"), filters));
  EXPECT_TRUE(Strings().IsExtensionInDialogFilterList(QStringLiteral(".jpg"), filters));
  // txt stands in the second group of the filter, which this check doesn't accept, while
  // FileExtensionInDialogFilter below finds it there. Both take the extension in either letter
  // case.
  EXPECT_FALSE(Strings().IsExtensionInDialogFilterList(QStringLiteral("txt"), filters));
  EXPECT_FALSE(Strings().IsExtensionInDialogFilterList(QString(), filters));
  EXPECT_TRUE(Strings().FileExtensionInDialogFilter(QStringLiteral(".TXT"), filters));
  EXPECT_FALSE(Strings().FileExtensionInDialogFilter(QStringLiteral(".doc"), filters));

  // The scheme may be missing or cut down to two slashes, and letter case doesn't matter.
  for (const char* yes :
       {"https://www.youtube.com/watch?v=x", "HTTP://WWW.YOUTUBE.COM/watch", "youtube.com/embed/x", "//m.youtube.com/x",
        "https://youtu.be/x", "youtube-nocookie.com/embed/x", "https://youtube/x"})
    EXPECT_TRUE(Strings().IsUrlYouTube(QString::fromLatin1(yes))) << yes;
  // The name has to be the host; in the path of another host it doesn't count.
  EXPECT_FALSE(Strings().IsUrlYouTube(QStringLiteral("https://example.com/youtube.com/x")));
  for (const char* yes : {"https://vimeo.com/1", "http://player.vimeo.com/video/1", "www.vimeo.com/1", "vimeoXcom/1"})
    EXPECT_TRUE(Strings().IsUrlVimeo(QString::fromLatin1(yes))) << yes;
  // Refused are a further label before the host, a longer name that merely ends in vimeo.com, and
  // a scheme other than http or https.
  for (const char* no : {"https://www.example.vimeo.com/1", "https://notvimeo.com/1", "ftp://vimeo.com/1"})
    EXPECT_FALSE(Strings().IsUrlVimeo(QString::fromLatin1(no))) << no;
}

TEST_F(StringsTest, TheStringSystemStartsOnlyAfterLocalisation) {
  try {
    Strings().InitStringSystem();
    // Without this, a start that raises no error would pass unnoticed.
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Internal Error: Localization service must be initialized before the String service"));
  }
  FLocalization->InitLocalizationSystem();
  // Before the start a string object can already be had, and its value is simply its id.
  TVlxStrObj* before = Strings().GetStringObject(QStringLiteral("id-1"));
  EXPECT_EQ(before->Value(), QStringLiteral("id-1"));
  Strings().InitStringSystem();
  // Built from the same four numbers the service uses, so a new version needs no change here.
  const QString version = rtl::Format(QStringLiteral("%d.%d.%d.%d"), {rtl::VlxVersionMajor, rtl::VlxVersionMinor,
                                                                      rtl::VlxVersionRelease, rtl::VlxVersionBuild});
  EXPECT_EQ(VlxVersionText, version);
  // The link is put together during the start, because it contains the version text set in the
  // same step.
  EXPECT_EQ(VlxLinkCheckUpdates, rtl::Format(VlxLinkCheckUpdatesFormat, {version, QString::fromLatin1(VlxProductId)}));
  EXPECT_TRUE(VlxLinkCheckUpdates.contains(version));
  EXPECT_EQ(QString::fromLatin1(VlxProductId).size(), 36);
  EXPECT_TRUE(VlxHttpServerFooter.contains(QStringLiteral("<a href=\"") + VlxLinkWebSite + u'"'));
}

}  // namespace
}  // namespace vlx::services
