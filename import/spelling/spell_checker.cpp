/*
 * Keeps the dictionaries as an ordered list of slots addressed by position, so deleting one shifts
 * the indexes behind it. A slot joins the public entry with what a lookup needs: a speller and its
 * codec, or the user's word set. The speller is made when a Hunspell entry is first enabled and is
 * kept when it is disabled again. Lookups walk the slots in order and convert the word to each
 * dictionary's own encoding before calling the speller.
 */
#include "import/spelling/spell_checker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>

#include "import/spelling/speller_api.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::import {

namespace {

// Hunspell names its encodings "ISO8859-1", "KOI8-R", "microsoft-cp1251", "UTF-8".
QByteArray CodecName(const std::string& aSetName) {
  // Turns Hunspell's spelling into a name Qt's converters know: "ISO8859-1" becomes "ISO-8859-1",
  // and "microsoft-cp1251" loses its 12-character prefix to become "windows-1251". A dictionary
  // that names no encoding is read as Latin-1.
  QByteArray name = QByteArray::fromStdString(aSetName).trimmed();
  if (name.startsWith("ISO8859")) name.insert(3, '-');
  if (name.startsWith("microsoft-cp")) name = "windows-" + name.mid(12);
  return name.isEmpty() ? QByteArray("ISO-8859-1") : name;
}

// One Hunspell speller of the module, given back when the slot goes.
struct TSpellerDeleter {
  // The speller was allocated inside the module, so it also has to be freed there.
  void operator()(void* aSpeller) const { SpellerApi().Destroy(aSpeller); }
};
using TSpeller = std::unique_ptr<void, TSpellerDeleter>;

}  // namespace

struct TVlxSpellChecker::TSlot {
  TEntry Entry;
  TSpeller Speller;
  QByteArray Codec;
  QSet<QString> Words;  // the user dictionary's

  // The word in the dictionary's encoding; false when that encoding cannot hold it.
  bool Encode(const QString& aWord, std::string& aResult) const {
    // A new converter for each word, so that an error met in one word cannot mark the next.
    QStringEncoder encoder(Codec.constData());
    if (!encoder.isValid()) return false;
    // Qt converts only when the result is stored as a QByteArray, so this has to happen before
    // hasError is asked.
    const QByteArray bytes = encoder.encode(aWord);
    if (encoder.hasError()) return false;
    aResult = bytes.toStdString();
    return true;
  }
  QString Decode(const std::string& aText) const {
    QStringDecoder decoder(Codec.constData());
    // With an encoding Qt does not know, the bytes are read as UTF-8.
    return decoder.isValid() ? decoder.decode(QByteArray::fromStdString(aText)) : QString::fromStdString(aText);
  }
};

TVlxSpellChecker::TVlxSpellChecker() = default;
TVlxSpellChecker::~TVlxSpellChecker() = default;

const TVlxSpellChecker::TEntry& TVlxSpellChecker::Entry(int anIndex) const {
  VLX_ASSERT(anIndex >= 0 && anIndex < Count());
  return FEntries[std::size_t(anIndex)]->Entry;
}

int TVlxSpellChecker::AddHunspellDictionary(const QString& aDictionaryPath, const QString& aGrammarPath,
                                            unsigned aLanguage) {
  auto slot = std::make_unique<TSlot>();
  slot->Entry = {aDictionaryPath, aGrammarPath, aLanguage, false, false};
  FEntries.push_back(std::move(slot));
  return Count() - 1;
}

int TVlxSpellChecker::AddUserDictionary(const QString& aPath) {
  auto slot = std::make_unique<TSlot>();
  // Language 0, enabled from the start and without a speller, since lookups use the word set
  // alone.
  slot->Entry = {aPath, QString(), 0, true, true};
  QFile file(aPath);
  if (file.open(QIODevice::ReadOnly))
    for (const QString& line : rtl::DecodeTextBytes(file.readAll()).split(u'\n')) {
      // Trimming also removes the carriage return of files with Windows line ends.
      const QString word = line.trimmed();
      if (!word.isEmpty()) slot->Words.insert(word);
    }
  FEntries.push_back(std::move(slot));
  return Count() - 1;
}

void TVlxSpellChecker::Delete(int anIndex) {
  VLX_ASSERT(anIndex >= 0 && anIndex < Count());
  FEntries.erase(FEntries.begin() + anIndex);
}

void TVlxSpellChecker::Clear() { FEntries.clear(); }

void TVlxSpellChecker::SetEnabled(int anIndex, bool aValue) {
  VLX_ASSERT(anIndex >= 0 && anIndex < Count());
  TSlot& slot = *FEntries[std::size_t(anIndex)];
  // Loads only once: enabling again after a disable finds the speller still there. Enabled is set
  // at the very end, so an exception leaves a disabled entry disabled.
  if (aValue && !slot.Entry.IsUserDictionary && !slot.Speller) {
    const QString aff = slot.Entry.GrammarPath, dic = slot.Entry.DictionaryPath;
    // Checked here because Hunspell's constructor does not report a missing file.
    if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
      throw rtl::EInOutError(QStringLiteral("The dictionary files \"%1\" and \"%2\" cannot be read").arg(dic, aff));
    const TSpellerApi& api = SpellerApi();
    slot.Speller.reset(api.Create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
    if (!slot.Speller)
      throw rtl::EInOutError(QStringLiteral("The dictionary files \"%1\" and \"%2\" cannot be read").arg(dic, aff));
    slot.Codec = CodecName(api.Encoding(slot.Speller.get()));
  }
  slot.Entry.Enabled = aValue;
}

bool TVlxSpellChecker::IsLoaded(int anIndex) const {
  VLX_ASSERT(anIndex >= 0 && anIndex < Count());
  return FEntries[std::size_t(anIndex)]->Speller != nullptr;
}

// One enabled dictionary that takes the word settles it. A word that a dictionary's encoding
// cannot hold counts as not taken by it, so a Cyrillic word under a Latin-1 dictionary alone is
// misspelled. With only user dictionaries enabled nothing is misspelled, because anyDictionary
// stays false.
bool TVlxSpellChecker::IsMisspelled(const QString& aWord) const {
  if (aWord.isEmpty() || FIgnored.contains(aWord)) return false;
  bool anyDictionary = false;
  for (const auto& slot : FEntries) {
    if (!slot->Entry.Enabled) continue;
    if (slot->Entry.IsUserDictionary) {
      if (slot->Words.contains(aWord)) return false;
      continue;
    }
    if (!slot->Speller) continue;
    anyDictionary = true;
    std::string word;
    if (slot->Encode(aWord, word) && SpellerApi().Spell(slot->Speller.get(), word)) return false;
  }
  return anyDictionary;
}

QStringList TVlxSpellChecker::Suggestions(const QString& aWord) const {
  QStringList result;
  for (const auto& slot : FEntries) {
    if (!slot->Entry.Enabled || !slot->Speller) continue;
    std::string word;
    if (!slot->Encode(aWord, word)) continue;
    for (const std::string& suggestion : SpellerApi().Suggest(slot->Speller.get(), word)) {
      const QString text = slot->Decode(suggestion);
      // Keeps the first occurrence, so the suggestions of earlier dictionaries stay in front.
      if (!result.contains(text)) result << text;
    }
  }
  return result;
}

void TVlxSpellChecker::AddWord(const QString& aWord) {
  const QString word = aWord.trimmed();
  if (word.isEmpty()) return;
  for (const auto& slot : FEntries) {
    if (!slot->Entry.IsUserDictionary || slot->Words.contains(word)) continue;
    // The file is opened before the set is changed: when that fails, the word is not taken as
    // known. Append mode makes a missing file.
    QFile file(slot->Entry.DictionaryPath);
    if (!file.open(QIODevice::Append))
      throw rtl::EInOutError(QStringLiteral("The user dictionary \"%1\" cannot be written").arg(file.fileName()));
    file.write((word + u'\n').toUtf8());
    slot->Words.insert(word);
    return;
  }
}

QStringList TVlxSpellChecker::UserWords() const {
  QStringList words;
  for (const auto& slot : FEntries)
    if (slot->Entry.IsUserDictionary) words += QStringList(slot->Words.begin(), slot->Words.end());
  // The sets have no order of their own, so the list is sorted after it is gathered.
  words.sort(Qt::CaseInsensitive);
  return words;
}

// Matched exactly, case included, and kept when dictionaries are deleted or cleared.
void TVlxSpellChecker::Ignore(const QString& aWord) { FIgnored.insert(aWord); }

}  // namespace vlx::import
