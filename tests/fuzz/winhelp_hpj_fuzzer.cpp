// Fuzz target for the WinHelp project file reader and the topic infos it fills: any input reads
// without a crash, a hang or a sanitizer report.
// CTest replays corpus/winhelp_hpj/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "import/importers/winhelp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const vlx::import::THpjProject project =
      vlx::import::ParseHpjBytes(QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize)));
  vlx::import::TVlxImporterWinhelpTopicInfoList infos;
  for (const auto& [context, number] : project.Map) infos.SetTopic_Help_TopicContextNb(context, number);
  for (const QString& file : project.Files) {
    infos.SetTopic_Help_TopicKeywords(file, project.Title);
    (void)vlx::import::WinhelpValidLink(file);
  }
  return 0;
}
