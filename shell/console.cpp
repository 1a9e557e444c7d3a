/*
 * Passes console input and output to a terminal object, gated by a state that AllocConsole sets
 * once. Until then, and for good if the very silent option was on at that moment, writes, colours,
 * cursor moves and scrolling are dropped. Key reading and size queries go to the terminal
 * regardless of that gate.
 */
#include "shell/console.h"

namespace vlx::shell {

TVlxCliServiceConsole::TVlxCliServiceConsole() : FTerminal(std::make_unique<console::TTerminal>()) {}

// Needs the injected global options. Later calls return at once, so a change to the very silent
// option after the first call has no effect.
void TVlxCliServiceConsole::AllocConsole() {
  if (FConsoleAllocated) return;
  FOptionsGlobal->SetIsRunningFromCommandLine(true);
  if (!FOptionsGlobal->GetIsVerySilent()) {
    // The process's own terminal stands in for a console window; its colours start as the
    // console's defaults (light grey on black).
    FHasTerminal = true;
    FInitialColorAttributes = 0x07;
    FTextAttr = std::uint8_t(FInitialColorAttributes & 0xFF);
  }
  // Set in the very silent case too; FHasTerminal alone then keeps the output closed.
  FConsoleAllocated = true;
}

// An extended key takes two calls: the first returns a null character and stores the code, the
// second returns that code. A failed read also returns null.
QChar TVlxCliServiceConsole::ReadKey() {
  if (FExtendedChar != 0) {
    char16_t c = FExtendedChar;
    FExtendedChar = 0;
    return QChar(c);
  }
  char16_t key = 0;
  std::uint16_t extended = 0;
  if (!FTerminal->ReadKey(key, extended)) return QChar(u'\0');
  if (extended != 0) {
    FExtendedChar = char16_t(extended);
    return QChar(u'\0');
  }
  return QChar(key);
}

void TVlxCliServiceConsole::Write(const QString& aText) {
  if (HasConsole()) FTerminal->Write(aText);
}

void TVlxCliServiceConsole::WriteLn(const QString& aText) {
  if (HasConsole()) FTerminal->Write(aText + u'\n');
}

QChar TVlxCliServiceConsole::Pause(const QString& Msg) {
  WriteLn(QString());
  Write(Msg.isEmpty() ? QStringLiteral("Press any key") + QStringLiteral("...") : Msg);
  // Without a console no key is awaited and the result is null.
  QChar key = HasConsole() ? ReadKey() : QChar(u'\0');
  // Leave the line so that whatever follows (the shell's prompt) starts on a new one.
  Write(QStringLiteral("\n"));
  return key;
}

void TVlxCliServiceConsole::GetScreenSizes(std::int16_t& aWidth, std::int16_t& aHeight) {
  int w, h;
  FTerminal->GetScreenSize(w, h);
  aWidth = std::int16_t(w);
  aHeight = std::int16_t(h);
}

std::int16_t TVlxCliServiceConsole::ScreenWidth() {
  std::int16_t w, h;
  GetScreenSizes(w, h);
  return w;
}

std::int16_t TVlxCliServiceConsole::ScreenHeight() {
  std::int16_t w, h;
  GetScreenSizes(w, h);
  return h;
}

// Reports 0 when there is no console.
int TVlxCliServiceConsole::GetCursorX() {
  int x = 0, y = 0;
  if (HasConsole()) FTerminal->GetCursorPos(x, y);
  return x;
}

int TVlxCliServiceConsole::GetCursorY() {
  int x = 0, y = 0;
  if (HasConsole()) FTerminal->GetCursorPos(x, y);
  return y;
}

void TVlxCliServiceConsole::SetCursorPos(std::int16_t X, std::int16_t Y) {
  if (HasConsole()) FTerminal->SetCursorPos(X, Y);
}

void TVlxCliServiceConsole::ResetColors() {
  if (HasConsole()) FTerminal->ResetAttributes();
}

// Replaces the high four bits and keeps the text colour: 0x07 with colour 1 becomes 0x17. The
// value is remembered even without a console.
void TVlxCliServiceConsole::SetBackColor(std::uint8_t aColor) {
  FTextAttr = std::uint8_t((FTextAttr & 0x0F) | ((aColor & 0x0F) << 4));
  if (HasConsole()) FTerminal->ApplyAttributes(FTextAttr);
}

// Replaces the low four bits: 0x17 with colour 14 becomes 0x1E.
void TVlxCliServiceConsole::SetTextColor(std::uint8_t aColor) {
  FTextAttr = std::uint8_t((FTextAttr & 0xF0) | (aColor & 0x0F));
  if (HasConsole()) FTerminal->ApplyAttributes(FTextAttr);
}

void TVlxCliServiceConsole::Scroll(int Left, int Top, int Right, int Bottom, int Distance) {
  // A terminal scrolls whole lines: the columns of the rectangle are not kept apart.
  if (HasConsole()) FTerminal->ScrollRegion(Top, Bottom, Distance);
}

// Scrolls from the cursor's row to the last one by 1; DeleteLine does the same by -1.
void TVlxCliServiceConsole::InsertLine() {
  std::int16_t w, h;
  GetScreenSizes(w, h);
  Scroll(0, GetCursorY(), w - 1, h - 1, 1);
}

void TVlxCliServiceConsole::DeleteLine() {
  std::int16_t w, h;
  GetScreenSizes(w, h);
  Scroll(0, GetCursorY(), w - 1, h - 1, -1);
}

}  // namespace vlx::shell
