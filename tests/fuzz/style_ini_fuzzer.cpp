// Fuzz target for the style sheet's INI text and the style template file: any input reads into a
// sheet without a crash, a hang or a sanitizer report; what was read saves and reads again.
// CTest replays corpus/style_ini/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  using namespace vlx::model;
  using namespace vlx::formats;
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
