// Fuzz target for what the CHM importer reads from a help file: the sitemap through the HTML
// tokenizer (the tree within the nesting cap, every entry reached once in pre-order), #STRINGS and
// #IVB, without a crash, a hang or a sanitizer report.
// CTest replays corpus/chm_sitemap/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/importers/chm_file.h"
#include "platform/rtl/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  vlx::import::TChmTocTree tree;
  vlx::import::ParseChmSitemap(vlx::rtl::DecodeTextBytes(bytes), tree, 8);
  const std::vector<int> order = tree.PreOrder();
  if (int(order.size()) != tree.Count()) std::abort();
  for (int node : order)
    if (tree.Depth(node) > 8) std::abort();
  vlx::import::AssignChmHelpContexts(tree, vlx::import::ParseChmStrings(bytes), vlx::import::ParseChmIvb(bytes));
  return 0;
}
