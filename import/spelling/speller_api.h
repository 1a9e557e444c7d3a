// Hunspell behind a table of routines. libhunspell lives in the module "vlx6spell.so", loaded when
// a dictionary is first enabled, so that runs that check no spelling do not load it. The module
// raises nothing: a failure comes back as a null speller, false or an empty list.
#pragma once

#include <string>
#include <vector>

namespace vlx::import {

struct TSpellerApi {
  // A speller over the affix file anAff and the dictionary aDic (paths in the file system's
  // encoding); null when Hunspell cannot be made. Each is given back to Destroy.
  void* (*Create)(const char* anAff, const char* aDic);
  void (*Destroy)(void* aSpeller);
  // The dictionary's encoding as Hunspell names it ("ISO8859-1", "UTF-8").
  std::string (*Encoding)(void* aSpeller);
  // aWord in the dictionary's encoding.
  bool (*Spell)(void* aSpeller, const std::string& aWord);
  std::vector<std::string> (*Suggest)(void* aSpeller, const std::string& aWord);
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TSpellerApi& SpellerApi();

// The module's one export.
using TVlxSpellerApiEntry = const TSpellerApi* (*)();
inline constexpr const char* VlxSpellerModuleFile = "vlx6spell.so";
inline constexpr const char* VlxSpellerApiEntryName = "VlxSpellerApi";

}  // namespace vlx::import
