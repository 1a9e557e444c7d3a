// Fuzz target for the XML reader of imported material: any input gives a tree or the reader's
// exception, within the depth limit, without a crash, a hang or a sanitizer report.
// CTest replays corpus/import_xml/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/common/xml_reader.h"

namespace {

int Depth(const vlx::import::TXmlElement& anElement) {
  int deepest = 0;
  for (const vlx::import::TXmlElement& c : anElement.Children) deepest = std::max(deepest, Depth(c));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  vlx::import::TXmlReadLimits limits;
  limits.MaxDepth = 64;
  try {
    const vlx::import::TXmlDocument doc = vlx::import::ReadXmlDocument(
        QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize)), QStringLiteral("fuzz.xml"), limits);
    if (Depth(doc.Root) > limits.MaxDepth) std::abort();
    (void)doc.Root.AllText();
  } catch (const vlx::import::EImportXmlError&) {}
  return 0;
}
