// Fuzz target for the binary data and delta packets: any input loads or raises EDataStreamError,
// without a crash, a hang or a sanitizer report; what loaded saves, and that message loads and
// saves to the same bytes. The first byte picks the kind, the rest is the payload, which the
// target frames with its mark, length and checksum so that the reader gets past them.
// CTest replays corpus/dataset_packet/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/dataset/binary.h"
#include "platform/dataset/errors.h"

namespace {

std::uint32_t Crc32(const char* aData, qsizetype aSize) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < aSize; ++i) {
    crc ^= std::uint8_t(aData[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void AppendU32(QByteArray& aOut, std::uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aOut.append(char((aValue >> (8 * i)) & 0xFF));
}

QByteArray Frame(const char* aMark, const QByteArray& aPayload) {
  QByteArray message(aMark, 4);
  message.append(char(1));
  AppendU32(message, std::uint32_t(aPayload.size()));
  message.append(aPayload);
  AppendU32(message, Crc32(aPayload.constData(), aPayload.size()));
  return message;
}

template <typename TLoad, typename TSave>
void LoadSaveLoad(const QByteArray& aMessage, TLoad aLoad, TSave aSave) {
  QByteArray saved;
  try {
    saved = aSave(aLoad(aMessage));
  } catch (const vlx::dataset::EDataStreamError&) {
    return;
  }
  if (aSave(aLoad(saved)) != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  if (aSize == 0) return 0;
  const QByteArray payload(reinterpret_cast<const char*>(aData + 1), qsizetype(aSize - 1));
  using namespace vlx::dataset;
  switch (aData[0] % 3) {
    case 0: LoadSaveLoad(Frame("VXDT", payload), LoadDataPacket, SaveDataPacket); break;
    case 1: LoadSaveLoad(Frame("VXDD", payload), LoadDeltaPacket, SaveDeltaPacket); break;
    default:  // the whole input as it stands: marks, versions, lengths and checksums
      LoadSaveLoad(payload, LoadDataPacket, SaveDataPacket);
      LoadSaveLoad(payload, LoadDeltaPacket, SaveDeltaPacket);
      break;
  }
  return 0;
}
