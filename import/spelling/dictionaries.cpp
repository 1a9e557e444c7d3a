#include "import/spelling/dictionaries.h"

namespace vlx::import {

TVlxDictionaries* VlxDictionaries = nullptr;

TVlxDictionaries::TVlxDictionaries() = default;
TVlxDictionaries::~TVlxDictionaries() = default;

void TVlxDictionaries::PauseLiveSpell() {}

void TVlxDictionaries::UpdateLiveSpell() {}

}  // namespace vlx::import
