// The module "vlx6spell.so": Hunspell's speller behind the table of speller_api.h.
#include <hunspell/hunspell.hxx>

#include "import/spelling/speller_api.h"

namespace {

Hunspell* AsSpeller(void* aSpeller) { return static_cast<Hunspell*>(aSpeller); }

// No exception may leave the module, so a failed construction becomes null.
void* CreateSpeller(const char* anAff, const char* aDic) {
  try {
    return new Hunspell(anAff, aDic);
  } catch (...) {
    return nullptr;
  }
}

// Pairs with the new in CreateSpeller; deleting null does nothing.
void DestroySpeller(void* aSpeller) { delete AsSpeller(aSpeller); }

std::string SpellerEncoding(void* aSpeller) {
  try {
    return AsSpeller(aSpeller)->get_dict_encoding();
  } catch (...) {
    return {};
  }
}

// A failure reads the same as a word the dictionary does not take.
bool SpellWord(void* aSpeller, const std::string& aWord) {
  try {
    return AsSpeller(aSpeller)->spell(aWord);
  } catch (...) {
    return false;
  }
}

std::vector<std::string> SuggestWords(void* aSpeller, const std::string& aWord) {
  try {
    return AsSpeller(aSpeller)->suggest(aWord);
  } catch (...) {
    return {};
  }
}

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as text. The initializers
// must follow the field order of TSpellerApi.
extern "C" __attribute__((visibility("default"))) const vlx::import::TSpellerApi* VlxSpellerApi() {
  static const vlx::import::TSpellerApi api{&CreateSpeller, &DestroySpeller, &SpellerEncoding, &SpellWord,
                                            &SuggestWords};
  return &api;
}
