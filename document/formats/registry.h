// The registry of document formats: a format's name and file extensions mapped to its reader and
// writer entry points over a document. Layers above the formats (data/, editing/, generation/,
// the test tools) reach a format only through it.
//
// Design note. A format entry reads bytes from a stream into a document, or writes a document to a
// stream, with the format's typed options (document/formats/options/: one struct per format and
// direction, naming its format). Code calls Read or Write with that struct, so the options always
// fit the format. Text options ("key=value", TZVFormatOptions) are only for text input (the test
// tools): each format converts them once into its struct (the keys are listed beside the format).
// A read reports recoverable damage to the TReadWarnings it is given. The document is a
// TZVDocumentRef: the style sheet always, the document container when the format has content
// (style-only formats such as "ini" and "zvst" ignore it). Formats are registered by
// RegisterBuiltInFormats (registry.cpp), which the global registry calls once on first use; a layer
// above may Register more at start-up.
//
// A format may also insert at an item of a document as an editor inserts at its caret (Insert):
// the content with its own paragraphs, its styles merged into the document's sheet; the answer says
// where the inserted items start.
//
// Failures: an unknown format name or extension, or a format that cannot read (or write, or
// insert), raise
// EZediVeruError with a message naming the format; a format's own failures pass through as the
// format raises them (EReadError for damaged data, ...).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

#include "document/formats/options/docxoptions.h"
#include "document/formats/options/htmloptions.h"
#include "document/formats/options/modeloptions.h"
#include "document/formats/options/rtfoptions.h"
#include "document/formats/options/styleoptions.h"
#include "document/formats/options/textoptions.h"
#include "document/formats/options/xmloptions.h"
#include "document/formats/options/zvfoptions.h"
#include "platform/rtl/assertion.h"

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}
namespace vlx::model {
class TZVStyle;
class TCustomZVData;
class IZVDumpable;
}  // namespace vlx::model

namespace vlx::formats {

struct TZVDocumentRef {
  vlx::model::TZVStyle* Style = nullptr;
  // The document (none for style-only formats).
  vlx::model::TCustomZVData* Data = nullptr;
  // The same document as the model's text dump sees it (the container implements IZVDumpable).
  const vlx::model::IZVDumpable* Dumpable = nullptr;
};

// The typed options of one read or write: the struct of the format read or written, or none (the
// format's defaults).
using TZVReadOptions = std::variant<std::monostate, TZVZvfReadOptions, TZVRtfReadOptions, TZVHtmlReadOptions,
                                    TZVTextReadOptions, TZVIniOptions, TZVZvstOptions, TZVXmlOptions>;
using TZVWriteOptions = std::variant<std::monostate, TZVZvfWriteOptions, TZVRtfWriteOptions, TZVHtmlWriteOptions,
                                     TZVCssWriteOptions, TZVDocxWriteOptions, TZVTextWriteOptions, TZVIniOptions,
                                     TZVZvstOptions, TZVXmlOptions, TZVModelWriteOptions>;

template <class T, class TVariant>
struct TZVIsOptionOf : std::false_type {};
template <class T, class... TAlternatives>
struct TZVIsOptionOf<T, std::variant<TAlternatives...>>
    : std::bool_constant<(std::is_same_v<T, TAlternatives> || ...)> {};
template <class T>
concept ZVReadOptions = TZVIsOptionOf<T, TZVReadOptions>::value;
template <class T>
concept ZVWriteOptions = TZVIsOptionOf<T, TZVWriteOptions>::value;

// A format's own struct out of the options it was handed (the registry hands a format only its own
// or none): none gives the defaults.
template <class T, class TVariant>
T ZVOptionsAs(const TVariant& aOptions) {
  if (const T* options = std::get_if<T>(&aOptions)) return *options;
  VLX_ASSERT(std::holds_alternative<std::monostate>(aOptions));
  return T{};
}

// Text options of one read or write, "key" -> "value" (keys compared case-insensitively), as the
// test tools take them.
class TZVFormatOptions {
 public:
  TZVFormatOptions() = default;
  TZVFormatOptions(std::initializer_list<std::pair<QString, QString>> aValues);
  void Set(const QString& aKey, const QString& aValue);
  bool Has(const QString& aKey) const;
  QString Str(const QString& aKey, const QString& aDefault = QString()) const;
  // EZediVeruError "Invalid value of option <key>: <value>" when the value is not an integer.
  int Int(const QString& aKey, int aDefault) const;
  // "1", "true", "yes" and "on" (any case) are true; "0", "false", "no" and "off" false; anything
  // else raises as Int does.
  bool Bool(const QString& aKey, bool aDefault) const;

 private:
  QMap<QString, QString> FValues;
};

// Where an insertion went.
struct TZVInsertion {
  // The first inserted item, when the document grew.
  int Index = -1;
  // False when the read stopped at damage or failed; what it read before stays inserted.
  bool Complete = true;
};

struct TZVFormat {
  using TReadProc =
      std::function<void(vlx::rtl::TStream&, const TZVDocumentRef&, const TZVReadOptions&, vlx::rtl::TReadWarnings&)>;
  using TWriteProc = std::function<void(vlx::rtl::TStream&, const TZVDocumentRef&, const TZVWriteOptions&)>;
  // Inserts before item aIndex of the document (its item count: at the end).
  using TInsertProc = std::function<TZVInsertion(vlx::rtl::TStream&, const TZVDocumentRef&, int aIndex,
                                                 const TZVReadOptions&, vlx::rtl::TReadWarnings&)>;
  // Text options into the format's struct; EZediVeruError "Invalid value of option <key>: <value>".
  using TReadOptionsProc = std::function<TZVReadOptions(const TZVFormatOptions&)>;
  using TWriteOptionsProc = std::function<TZVWriteOptions(const TZVFormatOptions&)>;
  // Lower case: "ini", "zvst", "model".
  QString Name;
  // Lower case, without the leading dot; the longest one matching a file name wins ("model.txt"
  // before "txt").
  QStringList Extensions{};
  // Either may be empty: a format that is only read or only written.
  TReadProc Read{};
  TWriteProc Write{};
  // Empty: the format cannot insert.
  TInsertProc Insert{};
  // Empty: the format takes no text options (its struct keeps its defaults).
  TReadOptionsProc ReadOptions{};
  TWriteOptionsProc WriteOptions{};
  // True when the format needs the document container, not only the style sheet.
  bool NeedsDocument = false;
};

class TZVFormatRegistry {
 public:
  // The program's registry with the built-in formats.
  static TZVFormatRegistry& Global();

  // A later registration under the same name replaces the earlier one.
  void Register(TZVFormat aFormat);
  // Case-insensitive; nullptr when unknown.
  const TZVFormat* Find(const QString& aName) const;
  const TZVFormat* FindByFileName(const QString& aFileName) const;
  QStringList Names() const;

  // The format by name; EZediVeruError "Unknown document format: <name>".
  const TZVFormat& Get(const QString& aName) const;
  // The format by the file name's extension; EZediVeruError "Unknown document format of file: <file>".
  const TZVFormat& GetForFile(const QString& aFileName) const;

  // EZediVeruError "The document format <name> cannot be read" / "... cannot be written", and
  // "The document format <name> needs a document" when Data is none but the format needs it.
  // The options' struct names the format.
  template <ZVReadOptions TOptions>
  void Read(vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TOptions& aOptions,
            vlx::rtl::TReadWarnings& aWarnings) const {
    ReadAs(Get(QString::fromLatin1(TOptions::Format)), aStream, aDocument, TZVReadOptions(aOptions), aWarnings);
  }
  template <ZVWriteOptions TOptions>
  void Write(vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TOptions& aOptions) const {
    WriteAs(Get(QString::fromLatin1(TOptions::Format)), aStream, aDocument, TZVWriteOptions(aOptions));
  }
  // Before item aIndex of aDocument.Data; EZediVeruError "The document format <name> cannot be
  // inserted". A failure the format raises passes through; what was inserted before it stays.
  template <ZVReadOptions TOptions>
  TZVInsertion Insert(vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, int aIndex, const TOptions& aOptions,
                      vlx::rtl::TReadWarnings& aWarnings) const {
    return InsertAs(Get(QString::fromLatin1(TOptions::Format)), aStream, aDocument, aIndex, TZVReadOptions(aOptions),
                    aWarnings);
  }

  // By name or over files (the format chosen by extension), with text options; a file that cannot
  // be opened raises EFOpenError.
  void Read(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
            vlx::rtl::TReadWarnings& aWarnings, const TZVFormatOptions& aOptions = {}) const;
  void Write(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
             const TZVFormatOptions& aOptions = {}) const;
  void ReadFile(const QString& aFileName, const TZVDocumentRef& aDocument, vlx::rtl::TReadWarnings& aWarnings,
                const TZVFormatOptions& aOptions = {}) const;
  void WriteFile(const QString& aFileName, const TZVDocumentRef& aDocument,
                 const TZVFormatOptions& aOptions = {}) const;

 private:
  static void ReadAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                     const TZVReadOptions& aOptions, vlx::rtl::TReadWarnings& aWarnings);
  static void WriteAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                      const TZVWriteOptions& aOptions);
  static TZVInsertion InsertAs(const TZVFormat& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
                               int aIndex, const TZVReadOptions& aOptions, vlx::rtl::TReadWarnings& aWarnings);
  std::vector<TZVFormat> FFormats;
};

// Adds the formats of document/formats to aRegistry.
void RegisterBuiltInFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
