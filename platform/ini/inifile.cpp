/*
 * Keeps INI data in memory as an ordered list of sections, each an ordered list of entries, with a
 * hash index beside each list that maps a case-folded name to its position. The typed reads and
 * writes of the base class convert to and from text and go through the virtual ReadString and
 * WriteString, so a store has to supply just strings. SetText parses text into the lists and
 * GetText renders them again; Reload and UpdateFile put file access around those two. Because the
 * indexes hold positions, each erase has to rebuild the index of the list it shortens.
 */
#include "platform/ini/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>

#include <unordered_map>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace vlx::ini {

// A section that is there but holds no keys counts as missing here. TMemIniFile overrides this and
// answers true for such a section.
bool TCustomIniFile::SectionExists(const QString& aSection) const { return !ReadSection(aSection).isEmpty(); }

bool TCustomIniFile::ValueExists(const QString& aSection, const QString& aKey) const {
  for (const QString& key : ReadSection(aSection))
    if (key.compare(aKey, Qt::CaseInsensitive) == 0) return true;
  return false;
}

qsizetype TCustomIniFile::KeyCount(const QString& aSection) const { return ReadSection(aSection).size(); }

// Rewrites a "0x" prefix to "$" before converting: " 0x1F " is trimmed to "0x1F" and goes on as
// "$1F". A bare "0x" has no digits and is passed on unchanged.
bool TryParseIniInteger(const QString& aText, int& aValue) {
  QString text = vlx::rtl::Trim(aText);
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text = u'$' + text.mid(2);
  return vlx::rtl::TryStrToInt(text, aValue);
}

int TCustomIniFile::ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const {
  int value = 0;
  // The text is parsed into a local, so whatever a failed parse leaves there is not returned.
  return TryParseIniInteger(ReadString(aSection, aKey, QString()), value) ? value : aDefault;
}

void TCustomIniFile::WriteInteger(const QString& aSection, const QString& aKey, int aValue) {
  WriteString(aSection, aKey, QString::number(aValue));
}

// The default travels through ReadInteger as 1 or 0, so text such as "yes", which is no number,
// gives aDefault, while "2" reads as true.
bool TCustomIniFile::ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const {
  return ReadInteger(aSection, aKey, aDefault ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& aSection, const QString& aKey, bool aValue) {
  WriteString(aSection, aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& aSection, const QString& aKey, double aDefault) const {
  const QString text = vlx::rtl::Trim(ReadString(aSection, aKey, QString()));
  bool ok = false;
  const double value = text.toDouble(&ok);  // QString::toDouble is locale-independent
  // The conversion takes the whole text or fails: "1.5" is read, "1.5px" gives the default.
  return ok ? value : aDefault;
}

void TCustomIniFile::WriteFloat(const QString& aSection, const QString& aKey, double aValue) {
  WriteString(aSection, aKey, vlx::rtl::FloatToStr(aValue));
}

// Uses the virtual ReadSection and ReadString, so it works for any store, at the cost of one
// lookup per key.
QStringList TCustomIniFile::ReadSectionValues(const QString& aSection) const {
  QStringList result;
  for (const QString& key : ReadSection(aSection)) result << key + u'=' + ReadString(aSection, key, QString());
  return result;
}

namespace {

struct TEntry {
  QString Key;
  QString Value;
};

// Names compare by their case-folded forms. An ASCII name folds a character at a time, through a
// table, in one pass with the check that it is ASCII, so a lookup makes no folded copy.
constexpr std::array<char16_t, 128> kAsciiFold = [] {
  std::array<char16_t, 128> fold{};
  // Capital letters move up by 32, so "A" (65) becomes "a" (97); the other characters map to
  // themselves.
  for (char16_t c = 0; c < 128; ++c) fold[c] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return fold;
}();

constexpr std::size_t kHashStart = 1469598103934665603ull;
// The order of the characters counts, as each is mixed in before the multiplication. Overflow
// wraps, the type being unsigned.
inline std::size_t HashMix(std::size_t aHash, char16_t aChar) { return (aHash ^ aChar) * 1099511628211ull; }

// Must agree with TFoldedEqual: names that compare equal there have to hash alike here, or the
// index would miss them.
struct TFoldedHash {
  std::size_t operator()(const QString& aName) const {
    std::size_t h = kHashStart;
    for (QChar c : aName) {
      const char16_t u = c.unicode();
      if (u >= 0x80) {
        // The partial hash is dropped and the name folded as a whole, because folding can turn a
        // character outside ASCII into an ASCII one. U+212A, the Kelvin sign, folds to "k" and has
        // to hash as a plain "k" does.
        h = kHashStart;
        for (QChar f : aName.toCaseFolded()) h = HashMix(h, f.unicode() < 0x80 ? kAsciiFold[f.unicode()] : f.unicode());
        return h;
      }
      h = HashMix(h, kAsciiFold[u]);
    }
    return h;
  }
};

struct TFoldedEqual {
  bool operator()(const QString& a, const QString& b) const {
    const qsizetype n = std::min(a.size(), b.size());
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    // Combining the two characters with "|" tests both at once: the result stays below 0x80 only
    // if both are ASCII.
    qsizetype i = 0;
    // Up to the first character outside ASCII in either, the folded forms are the names' own
    // characters folded one by one.
    for (; i < n && (pa[i] | pb[i]) < 0x80; ++i)
      if (kAsciiFold[pa[i]] != kAsciiFold[pb[i]]) return false;
    // Matching ASCII to the end of the shorter: equal only at the same length, as no character
    // folds to nothing.
    if (i == n) return a.size() == b.size();
    return a.toCaseFolded() == b.toCaseFolded();
  }
};

// Each name to its position.
using TNameIndex = std::unordered_map<QString, int, TFoldedHash, TFoldedEqual>;

// Index gives for each key its place in Entries, and the two must change together. Positions are
// stored, not pointers, since the vector may move its entries when it grows; for the same reason a
// pointer from Find is good only until the next Add or Erase.
struct TSection {
  QString Name;
  std::vector<TEntry> Entries;
  TNameIndex Index;

  TEntry* Find(const QString& aKey) {
    const auto it = Index.find(aKey);
    return it == Index.end() ? nullptr : &Entries[static_cast<std::size_t>(it->second)];
  }
  const TEntry* Find(const QString& aKey) const { return const_cast<TSection*>(this)->Find(aKey); }
  // Callers look the key up first. For a key already present, emplace would keep the old position
  // and the new entry could not be found.
  void Add(const QString& aKey, const QString& aValue) {
    Index.emplace(aKey, static_cast<int>(Entries.size()));
    Entries.push_back(TEntry{aKey, aValue});
  }
  void Erase(const QString& aKey) {
    const auto it = Index.find(aKey);
    if (it == Index.end()) return;
    Entries.erase(Entries.begin() + it->second);
    // Entries behind the erased one move down: after erasing position 1 of three, the entry at 2
    // stands at 1. The index is therefore built anew, in time linear in the number of entries.
    Index.clear();
    for (std::size_t i = 0; i < Entries.size(); ++i) Index.emplace(Entries[i].Key, static_cast<int>(i));
  }
};

}  // namespace

// The same scheme one level up, with the same limit on pointers and references to sections: adding
// or erasing a section ends their validity.
struct TMemIniFile::TImpl {
  QString FileName;
  std::vector<TSection> Sections;
  TNameIndex Index;

  TSection* Find(const QString& aName) {
    const auto it = Index.find(aName);
    return it == Index.end() ? nullptr : &Sections[static_cast<std::size_t>(it->second)];
  }
  const TSection* Find(const QString& aName) const { return const_cast<TImpl*>(this)->Find(aName); }
  TSection& FindOrAdd(const QString& aName) {
    if (TSection* section = Find(aName)) return *section;
    Index.emplace(aName, static_cast<int>(Sections.size()));
    Sections.push_back(TSection{aName, {}, {}});
    return Sections.back();
  }
  void Erase(const QString& aName) {
    const auto it = Index.find(aName);
    if (it == Index.end()) return;
    Sections.erase(Sections.begin() + it->second);
    // The positions of the later sections have changed. The sections' own indexes move along with
    // them and stay right, as they count within the section.
    Index.clear();
    for (std::size_t i = 0; i < Sections.size(); ++i) Index.emplace(Sections[i].Name, static_cast<int>(i));
  }
  void Clear() {
    Sections.clear();
    Index.clear();
  }
};

TMemIniFile::TMemIniFile(const QString& aFileName) : FImpl(std::make_unique<TImpl>()) {
  FImpl->FileName = aFileName;
  Reload();
}

TMemIniFile::~TMemIniFile() = default;

const QString& TMemIniFile::FileName() const { return FImpl->FileName; }

void TMemIniFile::Clear() { FImpl->Clear(); }

void TMemIniFile::Reload() {
  // Clearing comes before the file is opened, so a file that cannot be opened leaves an empty
  // store, and changes not yet written are lost.
  Clear();
  if (FImpl->FileName.isEmpty()) return;
  QFile file(FImpl->FileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  SetText(QString::fromUtf8(bytes));
}

void TMemIniFile::SetText(const QString& aText) {
  Clear();
  TSection* current = nullptr;
  QString text = aText;
  // CR LF is replaced first so that the pair makes one line end; a lone CR that remains then ends
  // a line too.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  for (const QString& rawLine : text.split(u'\n')) {
    const QString line = vlx::rtl::Trim(rawLine);
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // Blanks inside the brackets stay part of the name.
      const QString name = line.mid(1, line.size() - 2);
      // A repeated header continues the section that is already there, so its keys join the
      // earlier ones.
      current = &FImpl->FindOrAdd(name);
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    // Skips lines without "=" (-1) and lines that begin with it (0).
    if (!current || equals <= 0) continue;
    const QString key = vlx::rtl::Trim(line.left(equals));
    if (key.isEmpty() || current->Find(key)) continue;  // the first of duplicate keys counts
    // The first "=" separates, so "a=b=c" gives the key "a" with the value "b=c".
    current->Add(key, vlx::rtl::Trim(line.mid(equals + 1)));
  }
}

QString TMemIniFile::GetText() const {
  QString result;
  for (const TSection& section : FImpl->Sections) {
    result += u'[' + section.Name + QStringLiteral("]\r\n");
    for (const TEntry& entry : section.Entries) result += entry.Key + u'=' + entry.Value + QStringLiteral("\r\n");
    result += QStringLiteral("\r\n");
  }
  return result;
}

QString TMemIniFile::ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const {
  const TSection* section = FImpl->Find(aSection);
  const TEntry* entry = section ? section->Find(aKey) : nullptr;
  // A key that is present with an empty value gives that empty value, not the default.
  return entry ? entry->Value : aDefault;
}

void TMemIniFile::WriteString(const QString& aSection, const QString& aKey, const QString& aValue) {
  TSection& section = FImpl->FindOrAdd(aSection);
  // An existing entry keeps its place and the spelling of its key; just the value changes.
  if (TEntry* entry = section.Find(aKey)) entry->Value = aValue;
  else section.Add(aKey, aValue);
}

QStringList TMemIniFile::ReadSection(const QString& aSection) const {
  QStringList result;
  if (const TSection* section = FImpl->Find(aSection))
    for (const TEntry& entry : section->Entries) result << entry.Key;
  return result;
}

QStringList TMemIniFile::ReadSections() const {
  QStringList result;
  for (const TSection& section : FImpl->Sections) result << section.Name;
  return result;
}

void TMemIniFile::EraseSection(const QString& aSection) { FImpl->Erase(aSection); }

// Deleting the last key leaves the section itself in place, and GetText still writes its header.
void TMemIniFile::DeleteKey(const QString& aSection, const QString& aKey) {
  if (TSection* section = FImpl->Find(aSection)) section->Erase(aKey);
}

bool TMemIniFile::SectionExists(const QString& aSection) const { return FImpl->Find(aSection) != nullptr; }

bool TMemIniFile::ValueExists(const QString& aSection, const QString& aKey) const {
  const TSection* section = FImpl->Find(aSection);
  return section && section->Find(aKey);
}

qsizetype TMemIniFile::KeyCount(const QString& aSection) const {
  const TSection* section = FImpl->Find(aSection);
  return section ? static_cast<qsizetype>(section->Entries.size()) : 0;
}

void TMemIniFile::UpdateFile() {
  if (FImpl->FileName.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target in commit. When a step fails, the
  // old file stays as it was and the content in memory is kept, so the caller can try again.
  QSaveFile file(FImpl->FileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(GetText().toUtf8()) < 0 || !file.commit())
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FImpl->FileName));
}

}  // namespace vlx::ini
