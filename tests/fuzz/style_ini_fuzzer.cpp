// Fuzz target for the style sheet's INI text and the style template file: any input reads into a
// sheet without a crash, a hang or a sanitizer report; what was read saves and reads again.
// CTest replays corpus/style_ini/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  using namespace vlx::model;
  using namespace vlx::formats;
  // A smaller cap than a real read's: a stored count is cut at 32 entries (a real read cuts at 64
  // beyond the keys of its section), which each input still reaches, and each entry reads all its
  // keys, so a run grown to the cuts tries several times more inputs a second.
  static const bool limited = [] {
    vlx::rtl::TReadLimits limits = vlx::rtl::ReadLimits();
    limits.MaxListCount = 32;
    vlx::rtl::SetReadLimits(limits);
    return true;
  }();
  (void)limited;
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  vlx::ini::TMemIniFile ini;
  ini.SetText(vlx::rtl::DecodeTextBytes(bytes));

  TZVStyle sheet;
  LoadFromINI(sheet, ini, QStringLiteral("ZVStyle"));
  vlx::ini::TMemIniFile saved;
  SaveToINI(sheet, saved, QStringLiteral("ZVStyle"));
  TZVStyle again;
  LoadFromINI(again, saved, QStringLiteral("ZVStyle"));

  TZVStyle target;
  LoadFromZVSTIni(target.StyleTemplates(), ini, TZVStyleUnits::zvstuTwips, &target);
  vlx::ini::TMemIniFile templates;
  SaveToZVSTIni(target.StyleTemplates(), templates, TZVStyleUnits::zvstuPixels);
  TZVStyle target2;
  LoadFromZVSTIni(target2.StyleTemplates(), templates, TZVStyleUnits::zvstuPixels, &target2);
  return 0;
}
