/*
 * Checks the joining of dialog filters, the globals that exist between InitGlobals and
 * DoneGlobals, and texts whose placeholders must survive.
 */
#include "shared/stringres/vlx_stringres.h"

#include <gtest/gtest.h>

#include "shared/stringres/vlx_resstrings.h"

namespace vlx {
namespace {

TEST(StringResTest, JoinDialogFilters) {
  EXPECT_EQ(JoinDialogFilters(
                {QStringLiteral("Text"), QStringLiteral("*.txt"), QStringLiteral("All"), QStringLiteral("*.*")}),
            QStringLiteral("Text|*.txt|All|*.*"));
  EXPECT_EQ(JoinDialogFilters({QStringLiteral("One")}), QStringLiteral("One"));
  EXPECT_EQ(JoinDialogFilters({}), QString());
}

TEST(StringResTest, GlobalsLiveFromInitToDone) {
  // Expects untouched globals, so nothing earlier in the process may have called InitGlobals
  // without DoneGlobals.
  EXPECT_EQ(VlxTopicClipboardFormat, 0u);
  EXPECT_TRUE(VlxLanguageList().isEmpty());
  InitGlobals();
  // The same identifier in every process: it depends on the name only.
  EXPECT_EQ(VlxTopicClipboardFormat, RegisterClipboardFormat(QStringLiteral("CF_Vlx3Topic")));
  // Registered clipboard formats start at 0xC000 on Windows, and this identifier has to stay in
  // that range.
  EXPECT_GE(VlxTopicClipboardFormat, 0xC000u);
  EXPECT_NE(RegisterClipboardFormat(QStringLiteral("CF_Other")), VlxTopicClipboardFormat);
  EXPECT_EQ(ClipboardFormatMimeType(QStringLiteral("CF_Vlx3Topic")), QStringLiteral("application/x-cf_vlx3topic"));
  ASSERT_FALSE(VlxLanguageList().isEmpty());
  // Starts as false, so a missing entry fails the test just as a wrong name does.
  bool german = false;
  for (const TVlxLanguageItem& item : VlxLanguageList())
    if (item.Lcid == 0x0407) german = item.Name == QStringLiteral("German (Germany)");
  EXPECT_TRUE(german);
  DoneGlobals();
  EXPECT_TRUE(VlxLanguageList().isEmpty());
}

TEST(StringResTest, ResourceTextsKeepTheirPlaceholders) {
  EXPECT_EQ(SSystemError(), QStringLiteral("System Error: %s"));
  EXPECT_TRUE(SHttpServerFooter().contains(QStringLiteral("href=\"%s\"")));
  EXPECT_TRUE(SAllImagesFilter().startsWith(QStringLiteral("All images|*.bmp;")));
}

}  // namespace
}  // namespace vlx
