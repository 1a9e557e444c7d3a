// File-name components from content and paths kept inside a folder, links included.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/rtl/safepaths.h"

using namespace vlx::rtl;

namespace {

TEST(SafeFileNameComponent, NeverASeparatorControlCharacterOrDotName) {
  // Each bad character becomes one replacement, so the carriage return, line feed and 0x7F at the
  // end give three underscores. Empty text, "." and ".." are replaced as a whole, since they would
  // name no file, the folder itself or its parent; three dots are an ordinary name and stay.
  const struct {
    QString Text;
    QString Expected;
  } cases[] = {
      {QStringLiteral("Getting started"), QStringLiteral("Getting started")},
      {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
      {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
      {QStringLiteral("x") + QChar(0) + QStringLiteral("y\ty\r\n\x7f"), QStringLiteral("x_y_y___")},
      {QStringLiteral(""), QStringLiteral("_")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QStringLiteral(".."), QStringLiteral("_")},
      {QStringLiteral("..."), QStringLiteral("...")},
      {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
      {QString::fromUtf16(u"Größe – 日本"), QString::fromUtf16(u"Größe – 日本")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileNameComponent(c.Text), c.Expected) << c.Text.toStdString();
  EXPECT_EQ(SafeFileNameComponent(QStringLiteral("a/b"), u'-'), QStringLiteral("a-b"));
  // An unsafe replacement is not used.
  EXPECT_EQ(SafeFileNameComponent(QStringLiteral("a/b"), u'/'), QStringLiteral("a_b"));
  // A dot is allowed inside a name, but here the result would be "." itself, so the underscore is
  // used instead.
  EXPECT_EQ(SafeFileNameComponent(QStringLiteral(".."), u'.'), QStringLiteral("_"));
}

// GoogleTest builds a new fixture for each test, so a folder added by one test, such as base2, is
// not there for the next.
class ResolvePathInFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FRoot.isValid());
    // root/base/sub, root/outside, links inside base to both.
    QDir root(FRoot.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("base/sub")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("outside")));
    // QFile::link takes the target first and the place of the link second. A relative target is
    // read from the folder that holds the link.
    ASSERT_TRUE(QFile::link(Path("outside"), Path("base/out")));
    ASSERT_TRUE(QFile::link(QStringLiteral("sub"), Path("base/in")));                   // relative, inside
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), Path("base/up")));            // relative, outside
    // Following it step by step, "in" leads to base/sub, the first ".." to base and the second to
    // the root, so the end is root/outside.
    ASSERT_TRUE(QFile::link(QStringLiteral("in/../../outside"), Path("base/tricky")));  // .. after a link
    // The link names itself, so following it never reaches a file or folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop"), Path("base/loop")));
    // The temporary folder may itself be reached through a link, and results come back in
    // canonical form, so the expected paths need the canonical base.
    Base = QDir(Path("base")).canonicalPath();
  }
  QString Path(const char* aRelative) const { return FRoot.path() + u'/' + QString::fromLatin1(aRelative); }

  QTemporaryDir FRoot;
  QString Base;
};

TEST_F(ResolvePathInFolderTest, PathsInsideResolveToTheirCanonicalForm) {
  // The target need not exist: the new/folder row resolves without anything being created. Links
  // are replaced by what they lead to, so in/page.html comes back below sub.
  const struct {
    const char* Path;
    const char* Expected;  // below the base; "" is the base itself
  } cases[] = {
      {"", ""},
      {".", ""},
      {"page.html", "/page.html"},
      {"sub/page.html", "/sub/page.html"},
      {"sub/../page.html", "/page.html"},
      {"./sub//./x", "/sub/x"},
      {"in/page.html", "/sub/page.html"},
      {"new/folder/page.html", "/new/folder/page.html"},
      {"new/../sub", "/sub"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolvePathInFolder(Path("base"), QString::fromLatin1(c.Path)), Base + QString::fromLatin1(c.Expected))
        << c.Path;
  // An absolute path is accepted too when it lies inside the base.
  EXPECT_EQ(ResolvePathInFolder(Path("base"), Base + QStringLiteral("/sub/a")), Base + QStringLiteral("/sub/a"));
}

TEST_F(ResolvePathInFolderTest, PathsLeavingTheFolderAreRefused) {
  // The link "out" is refused by itself as well as with a name behind it. In the last path "in"
  // leads to base/sub, two steps up reach the root, and base2 lies beside the base.
  for (const char* path :
       {"..", "../outside/x", "sub/../../x", "out/x", "out", "up/x", "tricky/x", "/etc/passwd", "in/../../base2"}) {
    try {
      ResolvePathInFolder(Path("base"), QString::fromLatin1(path));
      ADD_FAILURE() << path << " was accepted";
    } catch (const EPathOutsideFolder& e) {
      // The message quotes the path and the folder as the caller wrote them, not their canonical
      // forms.
      EXPECT_EQ(
          e.Message(),
          QStringLiteral("The path \"%1\" is outside the folder \"%2\"").arg(QString::fromLatin1(path), Path("base")));
    }
  }
}

TEST_F(ResolvePathInFolderTest, BadBaseNulAndLinkLoopsAreErrors) {
  EXPECT_THROW(ResolvePathInFolder(Path("missing"), QStringLiteral("a")), EInOutError);
  // System calls end a path at the NUL, so "a\0b" would be opened as "a", a different path from
  // the one checked.
  EXPECT_THROW(ResolvePathInFolder(Path("base"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")), EInOutError);
  EXPECT_THROW(ResolvePathInFolder(Path("base"), QStringLiteral("loop/x")), EInOutError);
  // A folder named like the base with a suffix is not inside it.
  ASSERT_TRUE(QDir(FRoot.path()).mkpath(QStringLiteral("base2")));
  // The text of this path starts with that of the base, so comparing prefixes without the
  // separator would accept it.
  EXPECT_THROW(ResolvePathInFolder(Path("base"), Path("base2/x")), EPathOutsideFolder);
}

}  // namespace
