// Fuzz target for the clipboard stream of copied topics: any input reads or raises the conversion
// error, never a crash; what was read writes a stream that reads back to the same topics. CTest
// replays corpus/topic_clipboard/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "data/topics/func_topics_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  using vlx::data::TVlxTopicsCopyInfo;
  TVlxTopicsCopyInfo info;
  try {
    info.ReadFromStream(QByteArray(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize)));
  } catch (const vlx::rtl::EConvertError&) {
    if (!info.aTopicList.empty() || info.bIsCut) __builtin_trap();
    return 0;
  }
  const QByteArray written = info.WriteToStream();
  TVlxTopicsCopyInfo again;
  again.ReadFromStream(written);
  if (again.WriteToStream() != written || again.aTopicList.size() != info.aTopicList.size()) __builtin_trap();
  return 0;
}
