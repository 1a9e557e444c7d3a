// The spelling dictionaries of the program (TVlxDictionaries): one global instance, made and freed
// by the start-up loader. Headless runs have no editor panel, so live spelling has nothing to
// pause or start.
#pragma once

namespace vlx::import {

class TVlxDictionaries {
 public:
  TVlxDictionaries();
  ~TVlxDictionaries();
  TVlxDictionaries(const TVlxDictionaries&) = delete;
  TVlxDictionaries& operator=(const TVlxDictionaries&) = delete;

  // Stops spelling marks while the caller changes documents.
  void PauseLiveSpell();
  // Re-evaluates live spelling for the focused editor.
  void UpdateLiveSpell();
};

extern TVlxDictionaries* VlxDictionaries;

}  // namespace vlx::import
