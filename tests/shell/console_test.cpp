/*
 * These tests drive the console service with a scripted byte source for the keyboard and collect
 * what it writes in FOutput. Text goes out only after AllocConsole, and the silent flag is read at
 * that moment. ReadKey turns terminal sequences into the two-step codes of a DOS console: first 0,
 * then the key's code on the next call.
 */
#include "shell/console.h"

#include "tests/shell/shell_fixture.h"

namespace vlx::shell::testing {
namespace {

class ConsoleTest : public ShellFixture {
 protected:
  // Replaces the input and starts again at its first byte. The cast to uchar keeps bytes from 80
  // up positive, so that they cannot be taken for the -1 that marks the end.
  void Feed(const QByteArray& aBytes) {
    FInput = aBytes;
    FPos = 0;
    Terminal().SetByteSource([this]() { return FPos < FInput.size() ? int(uchar(FInput[FPos++])) : -1; }, true);
  }
  console::TTerminal& Terminal() { return std::dynamic_pointer_cast<TVlxCliServiceConsole>(Console())->Terminal(); }
  QByteArray FInput;
  qsizetype FPos = 0;
};

TEST_F(ConsoleTest, NothingIsWrittenBeforeAllocationOrWhenVerySilent) {
  Console()->WriteLn(QStringLiteral("lost"));
  EXPECT_EQ(FOutput, QString());
  Global()->SetIsVerySilent(true);
  Console()->AllocConsole();
  EXPECT_TRUE(Global()->GetIsRunningFromCommandLine());
  Console()->WriteLn(QStringLiteral("lost too"));
  // Clearing the flag now is too late: the first allocation has already settled that nothing is
  // written.
  Global()->SetIsVerySilent(false);
  Console()->AllocConsole();  // a second call does nothing
  Console()->WriteLn(QStringLiteral("still lost"));
  EXPECT_EQ(FOutput, QString());
}

TEST_F(ConsoleTest, PauseWritesThePromptAndNeverBlocksWithoutATerminal) {
  Console()->AllocConsole();
  Terminal().SetByteSource(nullptr, false);
  // With no source to read from, Pause returns a null character at once instead of waiting.
  EXPECT_EQ(Console()->Pause(QString()), QChar(u'\0'));
  EXPECT_EQ(FOutput, QStringLiteral("\nPress any key...\n"));
}

TEST_F(ConsoleTest, KeysAndExtendedKeys) {
  Console()->AllocConsole();
  // Two results mean two ReadKey calls on one key press. Alt+A is split into two literals because
  // "a" would otherwise be read as part of the hex escape.
  struct {
    QByteArray Bytes;
    std::vector<char16_t> Results;
  } cases[] = {
      {"a", {u'a'}},
      {"\x1bOP", {0, 0x3B}},     // F1
      {"\x1b[1;3P", {0, 0x68}},  // Alt+F1
      {"\x1b[23~", {0, 0x85}},   // F11
      {"\x1b[A", {0, 0x48}},     // Up
      {"\x1b[1;5A", {0, 0x8D}},  // Ctrl+Up
      {"\x1b[3~", {0, 0x53}},    // Delete
      {"\x1b"
       "a",
       {0, 0x1E}},            // Alt+A
      {"\xC3\xA9", {0xE9}},   // a UTF-8 character
      {"\x1b[99~x", {u'x'}},  // a sequence without a code is skipped
      {"", {0}},              // end of input
  };
  for (const auto& c : cases) {
    Feed(c.Bytes);
    for (char16_t expected : c.Results) EXPECT_EQ(Console()->ReadKey().unicode(), expected) << c.Bytes.toStdString();
  }
}

TEST_F(ConsoleTest, ColoursKeepTheBackgroundAndResetGoesBackToTheStart) {
  auto console = std::dynamic_pointer_cast<TVlxCliServiceConsole>(Console());
  console->AllocConsole();
  Terminal().SetOutput([this](const QString& s) { FOutput += s; }, true);
  console->SetBackColor(IVlxCliServiceConsoleColor::ccBlue);
  console->SetTextColor(IVlxCliServiceConsoleColor::ccYellow);
  // Background in the high digit, text in the low one: blue 1 and yellow E give 1E.
  EXPECT_EQ(console->TextAttr(), 0x1E);
  console->ResetColors();
  // The reset is sent to the terminal but leaves the stored value alone, so white text afterwards
  // gives 1F, still on blue.
  EXPECT_EQ(console->TextAttr(), 0x1E);
  console->SetTextColor(IVlxCliServiceConsoleColor::ccWhite);
  EXPECT_EQ(console->TextAttr(), 0x1F);
  EXPECT_EQ(FOutput, QStringLiteral("\x1b[37;44m\x1b[93;44m\x1b[0m\x1b[97;44m"));
}

}  // namespace
}  // namespace vlx::shell::testing
