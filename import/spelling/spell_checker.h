// The program's spell checker over libhunspell: an ordered list of dictionaries, each a Hunspell
// dictionary (".dic" and ".aff" with a locale id) or the user dictionary ("custom.dic", one UTF-8
// word a line, language 0), each enabled or not; an enabled Hunspell dictionary is loaded when it
// is enabled. A word is misspelled when at least one Hunspell dictionary is enabled, none of them
// takes the word (in its own SET encoding), the enabled user dictionary does not list it and it
// was not ignored. Main thread only.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vlx::import {

class TVlxHunspellDictionary;

class TVlxSpellChecker {
 public:
  TVlxSpellChecker();
  ~TVlxSpellChecker();
  TVlxSpellChecker(const TVlxSpellChecker&) = delete;
  TVlxSpellChecker& operator=(const TVlxSpellChecker&) = delete;

  struct TEntry {
    QString DictionaryPath;  // the ".dic" (or the user dictionary's file)
    QString GrammarPath;     // the ".aff"; empty for the user dictionary
    unsigned Language = 0;
    bool IsUserDictionary = false;
    bool Enabled = false;
  };

  int Count() const { return int(FEntries.size()); }
  const TEntry& Entry(int anIndex) const;
  // Appends a disabled Hunspell dictionary; its index.
  int AddHunspellDictionary(const QString& aDictionaryPath, const QString& aGrammarPath, unsigned aLanguage);
  // Appends the user dictionary (enabled; its words read now, a missing file is an empty list).
  int AddUserDictionary(const QString& aPath);
  void Delete(int anIndex);
  void Clear();
  // Enabling loads a Hunspell dictionary; raises rtl::EInOutError when its files cannot be read.
  void SetEnabled(int anIndex, bool aValue);
  bool IsLoaded(int anIndex) const;

  bool IsMisspelled(const QString& aWord) const;
  // Suggestions of the enabled Hunspell dictionaries, each once, in dictionary order.
  QStringList Suggestions(const QString& aWord) const;
  // Adds the word to the user dictionary and its file (made when missing).
  void AddWord(const QString& aWord);
  // The user dictionary's words, sorted; none without a user dictionary.
  QStringList UserWords() const;
  // Takes the word as correct for the rest of the run.
  void Ignore(const QString& aWord);

 private:
  struct TSlot;
  std::vector<std::unique_ptr<TSlot>> FEntries;
  QSet<QString> FIgnored;
};

}  // namespace vlx::import
