/*
 * Checks how option text becomes stored values: the split of "Name:Value" overrides, the build
 * options that keep them by name, and the trimming and resolving of the project path. Each test
 * works on its own fresh objects, without a container or a command line.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "platform/rtl/exception.h"
#include "services/options/build.h"
#include "services/options/global.h"

namespace vlx::shell {
namespace {

TEST(SplitOverride, SplitsAtTheFirstColonAfterTrimming) {
  struct {
    const char* Text;
    bool Stored;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"Web:C:\\out\\site", true, "Web", "C:\\out\\site"},
      {"Web:/srv/site", true, "Web", "/srv/site"},
      {"  Web: spaced \t", true, "Web", " spaced"},
      {"Web", true, "Web", ""},
      {"Web:", true, "Web", ""},
      {"   ", false, "", ""},
      {":value", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    QString name, value;
    EXPECT_EQ(services::SplitOverride(QString::fromLatin1(c.Text), name, value), c.Stored) << c.Text;
    // The outputs are compared only for accepted text; a refused one promises nothing about them.
    if (c.Stored) {
      EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.Text;
      EXPECT_EQ(value, QString::fromLatin1(c.Value)) << c.Text;
    }
  }
}

TEST(OptionsBuild, OverridesReplaceByNameIgnoringCaseAndListsKeepEmptyPieces) {
  services::TVlxCliOptionsBuild b;
  b.AddOutputOverride(QStringLiteral("Web:/a"));
  b.AddOutputOverride(QStringLiteral("WEB:/b"));
  b.AddOutputOverride(QStringLiteral(":ignored"));
  EXPECT_EQ(b.GetOutputOverrides().Count(), 1);
  EXPECT_EQ(*b.GetOutputOverrides().Find(QStringLiteral("web")), QStringLiteral("/b"));
  b.AddTagOverride(QStringLiteral("Web:one,,two"));
  EXPECT_EQ(*b.GetTagOverrides().Find(QStringLiteral("Web")),
            QStringList({QStringLiteral("one"), QString(), QStringLiteral("two")}));
  // An empty value gives an empty list, not a list with one empty piece.
  b.AddStatusOverride(QStringLiteral("Web:"));
  EXPECT_TRUE(b.GetStatusesOverrides().Find(QStringLiteral("Web"))->isEmpty());
  // Neither trimmed, split at the comma nor checked for duplicates.
  b.AddOnly(QStringLiteral(" A,B "));
  b.AddOnly(QStringLiteral(" A,B "));
  EXPECT_EQ(b.GetOnly(), QStringList({QStringLiteral(" A,B "), QStringLiteral(" A,B ")}));
}

TEST(OptionsGlobal, ProjectPathIsTrimmedAndMadeAbsolute) {
  services::TVlxCliOptionsGlobal g;
  g.SetProjectPath(QStringLiteral("  guide.vlx \n"));
  EXPECT_EQ(g.GetProjectPath(), QDir::currentPath() + QStringLiteral("/guide.vlx"));
  g.SetProjectPath(QStringLiteral("/abs/guide.vlx"));
  EXPECT_EQ(g.GetProjectPath(), QStringLiteral("/abs/guide.vlx"));
  // Blank text clears the path instead of resolving to the current folder.
  g.SetProjectPath(QStringLiteral("   "));
  EXPECT_EQ(g.GetProjectPath(), QString());
  EXPECT_THROW(g.SetProjectPath(QStringLiteral("ba") + QChar(u'\0') + QStringLiteral("d")), rtl::EArgumentException);
}

}  // namespace
}  // namespace vlx::shell
