// Fuzz target for the XML tree and the XML load: any input parses without a crash, a hang or a
// sanitizer report; a load either fails with the library's exception or gives a document whose
// XML form loads again without failing, and after one more round saves to the same bytes.
// CTest replays corpus/xml_load/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>

#include "document/formats/xml/xmlcomponent.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"

namespace {

using namespace vlx::model;
using namespace vlx::formats::xml;

QByteArray Save(TZVRootData& aData) {
  VUvazIrovXML xml;
  xml.ZediVeru = &aData;
  vlx::rtl::TBytesStream out;
  xml.SaveToStream(out);
  return out.Bytes();
}

QByteArray Reload(const QByteArray& aXml, bool aTemplates) {
  TZVStyle style;
  TZVRootData data(&style);
  data.RootProperties()->UseStyleTemplates = aTemplates;
  VUvazIrovXML reader;
  reader.ZediVeru = &data;
  reader.CanChangeUnits = true;
  vlx::rtl::TBytesStream in(aXml);
  reader.LoadFromStream(in);
  return Save(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  TXMLTree tree;
  tree.Parse(bytes);
  TXMLTree again;
  again.Parse(tree.SaveToBytes(true));

  TZVStyle style;
  TZVRootData data(&style);
  data.RootProperties()->UseStyleTemplates = aSize % 2 == 0;
  VUvazIrovXML xml;
  xml.ZediVeru = &data;
  xml.CanChangeUnits = true;
  try {
    vlx::rtl::TBytesStream in(bytes);
    xml.LoadFromStream(in);
  } catch (const vlx::rtl::Exception&) {
    return 0;
  }
  // A load may normalise once (a file without text styles keeps the sheet's own, references fall
  // back to the Normal template); from then on load and save are a fixed point, and our own output
  // never fails to load.
  const QByteArray second = Reload(Save(data), data.RootProperties()->UseStyleTemplates);
  if (Reload(second, data.RootProperties()->UseStyleTemplates) != second) __builtin_trap();
  return 0;
}
