/*
 * These tests feed argument lists to the command-line service and read the results back from the
 * option services. An argument may be a command word, a project path, or an option written with
 * one dash, two dashes or a slash. Once a command is chosen, its own options are looked up before
 * the global ones. Problems do not stop the parse; they are gathered as lines of text. The last
 * test checks the usage text, which goes through the console.
 */
#include "shell/command_line.h"

#include "tests/shell/shell_fixture.h"

namespace vlx::shell::testing {
namespace {

using CommandLineTest = ShellFixture;

// No arguments is a valid command line: no command, no path and all flags off.
TEST_F(CommandLineTest, NoArgumentsParseToTheWindowDefaults) {
  EXPECT_TRUE(Parse({}));
  EXPECT_EQ(CommandLine()->GetCommand(), QString());
  EXPECT_FALSE(Global()->GetShowHelp());
  EXPECT_FALSE(Global()->GetIsSilent());
  EXPECT_EQ(Global()->GetProjectPath(), QString());
}

TEST_F(CommandLineTest, ProjectPathCommandAndRepeatedOptions) {
  // Long and short names and all three prefixes are mixed on purpose, and the path stands before
  // the command, where it is still accepted.
  EXPECT_TRUE(Parse({QStringLiteral("/docs/guide.vlx"), QStringLiteral("build"), QStringLiteral("--only=Web"),
                     QStringLiteral("-x=CHM"), QStringLiteral("/statuses=Web:A,B"), QStringLiteral("-u=CHM:"),
                     QStringLiteral("--verbose")}));
  EXPECT_EQ(CommandLine()->GetCommand(), QStringLiteral("build"));
  EXPECT_EQ(Global()->GetProjectPath(), QStringLiteral("/docs/guide.vlx"));
  // --only and -x feed the same list, in the order given, instead of the second replacing the
  // first.
  EXPECT_EQ(Build()->GetOnly(), QStringList({QStringLiteral("Web"), QStringLiteral("CHM")}));
  // Stored as "Web" but found as "web", so section names ignore case. The assert guards the
  // dereference that follows.
  ASSERT_NE(Build()->GetStatusesOverrides().Find(QStringLiteral("web")), nullptr);
  EXPECT_EQ(*Build()->GetStatusesOverrides().Find(QStringLiteral("web")),
            QStringList({QStringLiteral("A"), QStringLiteral("B")}));
  // "CHM:" without names makes an entry with an empty list, which is not the same as having no
  // entry.
  EXPECT_TRUE(Build()->GetStatusesOverrides().Find(QStringLiteral("CHM"))->isEmpty());
  // The global option is found after the command's own.
  EXPECT_TRUE(Global()->GetIsVerbose());
}

TEST_F(CommandLineTest, CommandOptionsShadowGlobalOnes) {
  // After build, -v takes a variable and -h asks for the command's own help, so the global verbose
  // and help flags must stay off.
  EXPECT_TRUE(Parse({QStringLiteral("build"), QStringLiteral("-v=Name:Value"), QStringLiteral("-h")}));
  EXPECT_FALSE(Global()->GetIsVerbose());
  EXPECT_FALSE(Global()->GetShowHelp());
  EXPECT_TRUE(Build()->GetShowHelp());
  EXPECT_EQ(*Build()->GetVariableOverrides().Find(QStringLiteral("name")), QStringLiteral("Value"));
}

TEST_F(CommandLineTest, TheWindowRunIsTheOneWithoutACommandAndItsTestRunsNoAction) {
  // Window is true when the arguments name no command. A command word counts in any case and even
  // after an unknown option, but not as the value of an option, as in "--log=build".
  struct {
    QStringList Arguments;
    bool Window;
  } cases[] = {
      {{}, true},
      {{QStringLiteral("p.vlx")}, true},
      {{QStringLiteral("p.vlx"), QStringLiteral("--reset")}, true},
      {{QStringLiteral("b")}, true},  // an alias is a project path
      {{QStringLiteral("--log=build")}, true},
      {{QStringLiteral("p.vlx"), QStringLiteral("script")}, false},
      {{QStringLiteral("BUILD")}, false},
      {{QStringLiteral("--bogus"), QStringLiteral("script"), QStringLiteral("--execute=x")}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TVlxCliServiceCommandLine::SelectsNoCommand(c.Arguments), c.Window) << c.Arguments.join(u' ').toStdString();
  }
  // The check is static and only looks at the arguments. Although "p.vlx" and "--reset" were among
  // them, no option was set.
  EXPECT_EQ(Global()->GetProjectPath(), QString());
  EXPECT_FALSE(Global()->GetResetSettings());
}

TEST_F(CommandLineTest, AliasesDoNotSelectCommandsAndCommandWordsIgnoreCase) {
  EXPECT_TRUE(Parse({QStringLiteral("SCRIPT"), QStringLiteral("--file=a.pas"), QStringLiteral("--file=b.pas")}));
  EXPECT_EQ(CommandLine()->GetCommand(), QStringLiteral("script"));
  // An option with a single value takes the last one given, unlike the list behind --only.
  EXPECT_EQ(Script()->GetScriptFileName(), QStringLiteral("b.pas"));
  // "b" is the alias of build: as a plain argument it is the project path.
  EXPECT_TRUE(Parse({QStringLiteral("b")}));
  EXPECT_EQ(CommandLine()->GetCommand(), QString());
  // The relative argument is stored as a longer path that ends in "/b".
  EXPECT_TRUE(Global()->GetProjectPath().endsWith(QStringLiteral("/b")));
}

TEST_F(CommandLineTest, ErrorsAreCollectedAsLines) {
  // Each message ends with its own line break. The last case has two unknown options and expects
  // two lines, so parsing goes on after the first error.
  struct {
    QStringList Arguments;
    const char* Error;
  } cases[] = {
      {{QStringLiteral("--bogus")}, "Unknown command line option : --bogus\n"},
      {{QStringLiteral("--log")}, "Option [log] expected a following =<value> but none was found\n"},
      {{QStringLiteral("build"), QStringLiteral("guide.vlx")}, "Unknown option : guide.vlx\n"},
      {{QStringLiteral("one.vlx"), QStringLiteral("two.vlx")}, "Unknown option : two.vlx\n"},
      {{QStringLiteral("--silent=maybe")},
       "Error setting option : silent to maybe : 'maybe' is not a valid boolean value\n"},
      {{QStringLiteral("-q"), QStringLiteral("-w")},
       "Unknown command line option : -q\nUnknown command line option : -w\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Parse(c.Arguments));
    EXPECT_TRUE(CommandLine()->GetHasErrors());
    // Compared as a whole, so messages from an earlier case must not carry over into the next.
    EXPECT_EQ(CommandLine()->GetErrorText(), QString::fromLatin1(c.Error));
  }
}

TEST_F(CommandLineTest, SlashArgumentsAreOptionsOnlyWhenTheyNameOne) {
  // A slash can start a path or an option. "/home/me/guide.vlx" names no option and becomes the
  // project path, while "/SILENT" matches one regardless of case.
  EXPECT_TRUE(Parse({QStringLiteral("/home/me/guide.vlx"), QStringLiteral("/SILENT"), QStringLiteral("build")}));
  EXPECT_EQ(Global()->GetProjectPath(), QStringLiteral("/home/me/guide.vlx"));
  EXPECT_TRUE(Global()->GetIsSilent());
  // After the command a plain argument is no longer taken as the project path, so this one is an
  // error.
  EXPECT_FALSE(Parse({QStringLiteral("build"), QStringLiteral("/tmp/p.vlx")}));
  EXPECT_EQ(CommandLine()->GetErrorText(), QStringLiteral("Unknown option : /tmp/p.vlx\n"));
  // The error does not undo the choice of the command.
  EXPECT_EQ(CommandLine()->GetCommand(), QStringLiteral("build"));
}

TEST_F(CommandLineTest, VerySilentAlsoSetsSilent) {
  EXPECT_TRUE(Parse({QStringLiteral("-ss")}));
  EXPECT_TRUE(Global()->GetIsVerySilent());
  // Code that asks only for the silent flag therefore covers the very silent mode too.
  EXPECT_TRUE(Global()->GetIsSilent());
}

TEST_F(CommandLineTest, UsageListsVisibleOptionsSortedAndNeverTheHiddenOne) {
  Global()->SetIsSilent(true);
  // Needed first, as the console drops text written before it is allocated.
  Console()->AllocConsole();
  CommandLine()->DisplayUsage(QString(), false);
  EXPECT_TRUE(FOutput.startsWith(QStringLiteral("usage : ")));
  EXPECT_FALSE(FOutput.contains(QStringLiteral("screencast")));
  EXPECT_LT(FOutput.indexOf(QStringLiteral(" build ")), FOutput.indexOf(QStringLiteral(" script ")));
  EXPECT_TRUE(FOutput.contains(QStringLiteral("\n -verysilent   (-ss) Very silent mode\n")));
  EXPECT_FALSE(FOutput.contains(QStringLiteral("Press any key")));
  // Otherwise the searches below could hit text from the general usage.
  FOutput.clear();
  // The command name is given in another case than in the list and is still found.
  CommandLine()->DisplayUsage(QStringLiteral("Script"), false);
  qsizetype commandOptions = FOutput.indexOf(QStringLiteral("command options :"));
  // Without the heading the position would be -1 and the comparison at the end would prove
  // nothing.
  ASSERT_GT(commandOptions, 0);
  EXPECT_LT(FOutput.indexOf(QStringLiteral("-execute")), FOutput.indexOf(QStringLiteral("-file")));
  EXPECT_GT(FOutput.indexOf(QStringLiteral("-execute")), commandOptions);
}

}  // namespace
}  // namespace vlx::shell::testing
