/*
 * Keeps a table of document formats and routes reading, writing and inserting to the callbacks
 * registered for them. A call by name or file name picks a format, turns the textual options into
 * that format's own options through its converter, and ends in ReadAs or WriteAs, which callers
 * holding typed options can use directly. There, a missing callback or an incomplete document
 * raises EZediVeruError before the format's code runs. The process-wide table is filled with the
 * built-in formats on first use. Option keys, format names and extensions are stored in lower
 * case, and the lookups depend on that.
 */
#include "document/formats/registry.h"

#include <QFileInfo>
#include <algorithm>

#include "document/formats/docoperations.h"
#include "document/formats/docx/docxformat.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/ini/iniformat.h"
#include "document/formats/rtf/rtfformat.h"
#include "document/formats/text/textformat.h"
#include "document/formats/xml/xmlformat.h"
#include "document/formats/zvf/zvfformat.h"
#include "document/model/zvdump.h"
#include "document/model/zvtypes.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using vlx::model::EZediVeruError;

// Pairs are applied in order, so of two keys differing only in case the later wins: {"Path", "a"},
// {"PATH", "b"} leaves one entry, "path" = "b".
TZVFormatOptions::TZVFormatOptions(std::initializer_list<std::pair<QString, QString>> aValues) {
  for (const auto& [key, value] : aValues) Set(key, value);
}

namespace {

bool IsAscii(const QString& aText) {
  return std::all_of(aText.cbegin(), aText.cend(), [](QChar aChar) { return aChar.unicode() < 0x80; });
}

// Lower-case ASCII letters lie 32 above the capitals: 'A' is 65 and 'a' is 97. Other characters
// come back unchanged.
char16_t AsciiLower(char16_t aChar) { return aChar >= u'A' && aChar <= u'Z' ? char16_t(aChar + 32) : aChar; }

// A key as the options keep it, in lower case; one in ASCII is lowered here, without the tables.
QString KeyOf(const QString& aKey) {
  if (!IsAscii(aKey)) return aKey.toLower();
  QString key = aKey;
  for (QChar& c : key) c = QChar(AsciiLower(c.unicode()));
  return key;
}

// The value of aKey in any case: a key in ASCII (the writers' own names) is compared as it is, without
// a lower-case copy.
const QString* FindValue(const QMap<QString, QString>& aValues, const QString& aKey) {
  // Must lower the key exactly as KeyOf does for such keys, otherwise a value stored by Set would
  // not be found.
  if (!IsAscii(aKey)) {
    const auto found = aValues.constFind(aKey.toLower());
    return found == aValues.cend() ? nullptr : &found.value();
  }
  // A scan rather than a map lookup, since the map could only be searched with a lowered copy. The
  // stored side is already lower case, so just the characters of aKey are lowered.
  for (auto it = aValues.cbegin(); it != aValues.cend(); ++it) {
    const QString& stored = it.key();
    // Lowering ASCII keeps the length, so a different size cannot match; equal sizes also keep
    // aKey[i] within range below.
    if (stored.size() != aKey.size()) continue;
    qsizetype i = 0;
    while (i < stored.size() && stored[i].unicode() == AsciiLower(aKey[i].unicode())) ++i;
    if (i == stored.size()) return &it.value();
  }
  return nullptr;
}

}  // namespace

void TZVFormatOptions::Set(const QString& aKey, const QString& aValue) { FValues.insert(KeyOf(aKey), aValue); }

bool TZVFormatOptions::Has(const QString& aKey) const { return FindValue(FValues, aKey) != nullptr; }

// aDefault stands in for a missing key only; a key set to an empty string returns that empty
// string.
QString TZVFormatOptions::Str(const QString& aKey, const QString& aDefault) const {
  const QString* value = FindValue(FValues, aKey);
  return value ? *value : aDefault;
}

namespace {

// Being noreturn, it lets Bool end on this call without a return value. The two-argument arg fills
// both places in one pass, so a "%1" inside the key is not replaced by the value.
[[noreturn]] void InvalidOption(const QString& aKey, const QString& aValue) {
  throw EZediVeruError(QStringLiteral("Invalid value of option %1: %2").arg(aKey, aValue));
}

}  // namespace

// Decimal, with surrounding blanks allowed: " 12 " gives 12. Empty text, "12px" or a number beyond
// the range of int raises EZediVeruError instead of falling back to aDefault, which is for a
// missing key.
int TZVFormatOptions::Int(const QString& aKey, int aDefault) const {
  if (!Has(aKey)) return aDefault;
  const QString text = Str(aKey);
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) InvalidOption(aKey, text);
  return value;
}

bool TZVFormatOptions::Bool(const QString& aKey, bool aDefault) const {
  if (!Has(aKey)) return aDefault;
  const QString text = Str(aKey).trimmed().toLower();
  if (text == u"1" || text == u"true" || text == u"yes" || text == u"on") return true;
  if (text == u"0" || text == u"false" || text == u"no" || text == u"off") return false;
  // Str is read again so that the message shows the value as it was set, not the trimmed, lowered
  // copy.
  InvalidOption(aKey, Str(aKey));
}

TZVFormatRegistry& TZVFormatRegistry::Global() {
  static TZVFormatRegistry registry = [] {
    TZVFormatRegistry r;
    // The filler gets the local registry and must not call Global() itself: that would re-enter
    // the initialisation of the static still under way.
    RegisterBuiltInFormats(r);
    return r;
  }();
  return registry;
}

// A format with a known name replaces the old entry in its place, so its rank among equal
// extensions in FindByFileName stays. Find hands out pointers into FFormats, so none should be
// kept across a Register.
void TZVFormatRegistry::Register(TZVFormat aFormat) {
  aFormat.Name = aFormat.Name.toLower();
  for (QString& extension : aFormat.Extensions) extension = extension.toLower();
  for (TZVFormat& format : FFormats)
    if (format.Name == aFormat.Name) {
      format = std::move(aFormat);
      return;
    }
  FFormats.push_back(std::move(aFormat));
}

const TZVFormat* TZVFormatRegistry::Find(const QString& aName) const {
  const QString name = aName.toLower();
  for (const TZVFormat& format : FFormats)
    if (format.Name == name) return &format;
  return nullptr;
}

// The longest matching extension wins, as extensions may contain dots: "a.model.txt" matches
// "model.txt" with 10 characters, dot included, ahead of a plain "txt" with 4. On equal lengths
// the format registered first stays.
const TZVFormat* TZVFormatRegistry::FindByFileName(const QString& aFileName) const {
  const QString name = QFileInfo(aFileName).fileName().toLower();
  const TZVFormat* best = nullptr;
  qsizetype bestLength = 0;
  for (const TZVFormat& format : FFormats)
    for (const QString& extension : format.Extensions) {
      const QString suffix = u'.' + extension;
      // The strict size comparison asks for at least one character before the dot, so a file named
      // just ".rtf" has no format.
      if (name.size() > suffix.size() && name.endsWith(suffix) && suffix.size() > bestLength) {
        best = &format;
        bestLength = suffix.size();
      }
    }
  return best;
}

QStringList TZVFormatRegistry::Names() const {
  QStringList names;
  for (const TZVFormat& format : FFormats) names.append(format.Name);
  names.sort();
  return names;
}

const TZVFormat& TZVFormatRegistry::Get(const QString& aName) const {
  if (const TZVFormat* format = Find(aName)) return *format;
  throw EZediVeruError(QStringLiteral("Unknown document format: %1").arg(aName));
}

const TZVFormat& TZVFormatRegistry::GetForFile(const QString& aFileName) const {
  if (const TZVFormat* format = FindByFileName(aFileName)) return *format;
  throw EZediVeruError(QStringLiteral("Unknown document format of file: %1").arg(aFileName));
}

namespace {

// A style sheet is required whatever the format; the document itself only where the format sets
// NeedsDocument. Callbacks may therefore dereference Style without testing it.
void CheckDocument(const TZVFormat& aFormat, const TZVDocumentRef& aDocument) {
  if (!aDocument.Style)
    throw EZediVeruError(QStringLiteral("The document format %1 needs a style sheet").arg(aFormat.Name));
  if (aFormat.NeedsDocument && !aDocument.Data)
    throw EZediVeruError(QStringLiteral("The document format %1 needs a document").arg(aFormat.Name));
}

}  // namespace

void TZVFormatRegistry::ReadAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                               const TZVReadOptions& aOptions, vlx::rtl::TReadWarnings& aWarnings) {
  if (!aFormat.Read) throw EZediVeruError(QStringLiteral("The document format %1 cannot be read").arg(aFormat.Name));
  CheckDocument(aFormat, aDocument);
  aFormat.Read(aStream, aDocument, aOptions, aWarnings);
}

void TZVFormatRegistry::WriteAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                                const TZVWriteOptions& aOptions) {
  if (!aFormat.Write)
    throw EZediVeruError(QStringLiteral("The document format %1 cannot be written").arg(aFormat.Name));
  CheckDocument(aFormat, aDocument);
  aFormat.Write(aStream, aDocument, aOptions);
}

TZVInsertion TZVFormatRegistry::InsertAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream,
                                         const TZVDocumentRef& aDocument, int aIndex, const TZVReadOptions& aOptions,
                                         vlx::rtl::TReadWarnings& aWarnings) {
  if (!aFormat.Insert)
    throw EZediVeruError(QStringLiteral("The document format %1 cannot be inserted").arg(aFormat.Name));
  CheckDocument(aFormat, aDocument);
  return aFormat.Insert(aStream, aDocument, aIndex, aOptions, aWarnings);
}

namespace {

// A format without a converter gets default options, and the textual ones are then ignored.
TZVReadOptions ReadOptionsOf(const TZVFormat& aFormat, const TZVFormatOptions& aOptions) {
  return aFormat.ReadOptions ? aFormat.ReadOptions(aOptions) : TZVReadOptions{};
}

TZVWriteOptions WriteOptionsOf(const TZVFormat& aFormat, const TZVFormatOptions& aOptions) {
  return aFormat.WriteOptions ? aFormat.WriteOptions(aOptions) : TZVWriteOptions{};
}

}  // namespace

void TZVFormatRegistry::Read(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                             vlx::rtl::TReadWarnings& aWarnings, const TZVFormatOptions& aOptions) const {
  const TZVFormat& format = Get(aFormat);
  ReadAs(format, aStream, aDocument, ReadOptionsOf(format, aOptions), aWarnings);
}

void TZVFormatRegistry::Write(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                              const TZVFormatOptions& aOptions) const {
  const TZVFormat& format = Get(aFormat);
  WriteAs(format, aStream, aDocument, WriteOptionsOf(format, aOptions));
}

void TZVFormatRegistry::ReadFile(const QString& aFileName, const TZVDocumentRef& aDocument,
                                 vlx::rtl::TReadWarnings& aWarnings, const TZVFormatOptions& aOptions) const {
  const TZVFormat& format = GetForFile(aFileName);
  // Converted before the file is opened, so a rejected option value raises first.
  const TZVReadOptions options = ReadOptionsOf(format, aOptions);
  vlx::rtl::TFileStream stream(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  ReadAs(format, stream, aDocument, options, aWarnings);
}

void TZVFormatRegistry::WriteFile(const QString& aFileName, const TZVDocumentRef& aDocument,
                                  const TZVFormatOptions& aOptions) const {
  const TZVFormat& format = GetForFile(aFileName);
  // An unknown extension or a bad option value raises here, before fmCreate touches an existing
  // file.
  const TZVWriteOptions options = WriteOptionsOf(format, aOptions);
  // The whole output first, so a failed write leaves no half-written file.
  vlx::rtl::TBytesStream bytes;
  WriteAs(format, bytes, aDocument, options);
  vlx::rtl::TFileStream stream(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  stream.WriteBytes(bytes.Bytes());
}

// The order of these calls decides ties between equal extensions, and a later format of the same
// name replaces an earlier one.
void RegisterBuiltInFormats(TZVFormatRegistry& aRegistry) {
  RegisterINIFormats(aRegistry);
  RegisterRTFFormats(aRegistry);
  RegisterHTMLFormats(aRegistry);
  RegisterDocXFormats(aRegistry);
  RegisterZVFFormats(aRegistry);
  RegisterTextFormats(aRegistry);
  RegisterXMLFormats(aRegistry);
  InstallBuiltInDocumentOperations();
  // With only Write given, ReadAs and InsertAs refuse this format with their "cannot be" errors.
  aRegistry.Register({.Name = QStringLiteral("model"),
                      .Extensions = {QStringLiteral("model.txt")},
                      .Write = [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions&) {
                        aStream.WriteBytes(vlx::model::ModelDumpText(*aDocument.Style, aDocument.Dumpable).toUtf8());
                      }});
}

}  // namespace vlx::formats
