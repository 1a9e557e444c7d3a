// The console of a command-line run. Nothing is written before AllocConsole, and nothing at all
// with the very silent option. Colours and cursor moves reach the terminal only when standard
// output is one; ReadKey never blocks when standard input is not a terminal or is at its end.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/console/terminal.h"
#include "platform/di/container.h"
#include "services/options/options.h"
#include "shared/vlx_service.h"

namespace vlx::shell {

enum class IVlxCliServiceConsoleColor : std::uint8_t {
  ccBlack,
  ccBlue,
  ccGreen,
  ccCyan,
  ccRed,
  ccMagenta,
  ccBrown,
  ccLightGray,
  ccDarkGray,
  ccLightBlue,
  ccLightGreen,
  ccLightCyan,
  ccLightRed,
  ccLightMagenta,
  ccYellow,
  ccWhite
};

class IVlxCliServiceConsole : public virtual IVlxService {
 public:
  virtual void AllocConsole() = 0;
  virtual QChar ReadKey() = 0;
  virtual void Write(const QString& aText) = 0;
  virtual void WriteLn(const QString& aText) = 0;
  virtual QChar Pause(const QString& Msg) = 0;
  virtual void GetScreenSizes(std::int16_t& aWidth, std::int16_t& aHeight) = 0;
  virtual std::int16_t ScreenWidth() = 0;
  virtual std::int16_t ScreenHeight() = 0;
  virtual int GetCursorX() = 0;
  virtual int GetCursorY() = 0;
  virtual void SetCursorPos(std::int16_t X, std::int16_t Y) = 0;
  virtual void ResetColors() = 0;
  virtual void SetBackColor(std::uint8_t aColor) = 0;
  virtual void SetBackColor(IVlxCliServiceConsoleColor aColor) = 0;
  virtual void SetTextColor(std::uint8_t aColor) = 0;
  virtual void SetTextColor(IVlxCliServiceConsoleColor aColor) = 0;
  virtual void Scroll(int Left, int Top, int Right, int Bottom, int Distance) = 0;
  virtual void InsertLine() = 0;
  virtual void DeleteLine() = 0;
  // Whether the output is a terminal, which can rewrite its current line.
  virtual bool OutputIsTerminal() = 0;
};

class TVlxCliServiceConsole : public TVlxService, public IVlxCliServiceConsole {
  VLX_CLASS_NAME(TVlxCliServiceConsole)
 public:
  TVlxCliServiceConsole();
  void Inject(di::TInjector& aInjector) { aInjector.Field(FOptionsGlobal); }

  void AllocConsole() override;
  QChar ReadKey() override;
  void Write(const QString& aText) override;
  void WriteLn(const QString& aText) override;
  QChar Pause(const QString& Msg) override;
  void GetScreenSizes(std::int16_t& aWidth, std::int16_t& aHeight) override;
  std::int16_t ScreenWidth() override;
  std::int16_t ScreenHeight() override;
  int GetCursorX() override;
  int GetCursorY() override;
  void SetCursorPos(std::int16_t X, std::int16_t Y) override;
  void ResetColors() override;
  void SetBackColor(std::uint8_t aColor) override;
  void SetBackColor(IVlxCliServiceConsoleColor aColor) override { SetBackColor(std::uint8_t(aColor)); }
  void SetTextColor(std::uint8_t aColor) override;
  void SetTextColor(IVlxCliServiceConsoleColor aColor) override { SetTextColor(std::uint8_t(aColor)); }
  void Scroll(int Left, int Top, int Right, int Bottom, int Distance) override;
  void InsertLine() override;
  void DeleteLine() override;
  bool OutputIsTerminal() override { return HasConsole() && FTerminal->OutputIsTerminal(); }

  // Test seam: the terminal the console talks to.
  console::TTerminal& Terminal() { return *FTerminal; }
  std::uint8_t TextAttr() const { return FTextAttr; }

 private:
  bool HasConsole() const { return FConsoleAllocated && FHasTerminal; }

  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionsGlobal;
  bool FConsoleAllocated = false;
  bool FHasTerminal = false;  // false after a very silent AllocConsole: writes go nowhere
  char16_t FExtendedChar = 0;
  std::uint16_t FInitialColorAttributes = 0x07;
  std::uint8_t FTextAttr = 0x07;
  std::unique_ptr<console::TTerminal> FTerminal;
};

}  // namespace vlx::shell
