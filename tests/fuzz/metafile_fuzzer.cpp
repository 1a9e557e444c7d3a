// Fuzz target for the EMF and WMF player: any input plays to its end or is refused, never a crash,
// a hang or a sanitizer report, onto the recorder and onto the null canvas; the recorded
// operations replay.
// CTest replays corpus/metafile/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "platform/canvas/zvdisplaylist.h"
#include "platform/canvas/zvmetafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  QStringList warnings;
  vlx::canvas::TZVDisplayListCanvas recorder(96);
  vlx::canvas::PlayMetafile(recorder, QRectF(10, 20, 300, 200), bytes, &warnings);
  vlx::canvas::TZVNullCanvas null(144);
  recorder.Replay(null);
  vlx::canvas::PlayMetafile(null, QRectF(0, 0, 1, 1), bytes);
  if (warnings.size() > 20) __builtin_trap();
  return 0;
}
