// The registry of document formats: a format's name and file extensions mapped to its reader and
// writer entry points over a document. Layers above the formats (data/, editing/, generation/,
// the test tools) reach a format only through it.
//
// Design note. A format entry reads bytes from a stream into a document, or writes a document to a
// stream, with named options (each format lists the keys it takes beside its registration). The
// document is a TZVDocumentRef: the style sheet always, the document container when the format has
// content (style-only formats such as "ini" and "zvst" ignore it). Formats are registered by
// RegisterBuiltInFormats (registry.cpp), which the global registry calls once on first use; a layer
// above may Register more at start-up.
//
// Failures: an unknown format name or extension, or a format that cannot read (or write), raise
// EZediVeruError with a message naming the format; a format's own failures pass through as the
// format raises them (EReadError for damaged data, ...).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::rtl {
class TStream;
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

// Named options of one read or write, "key" -> "value" (keys compared case-insensitively).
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

struct TZVFormat {
  using TReadProc = std::function<void(vlx::rtl::TStream&, const TZVDocumentRef&, const TZVFormatOptions&)>;
  using TWriteProc = std::function<void(vlx::rtl::TStream&, const TZVDocumentRef&, const TZVFormatOptions&)>;
  // Lower case: "ini", "zvst", "model".
  QString Name;
  // Lower case, without the leading dot; the longest one matching a file name wins ("model.txt"
  // before "txt").
  QStringList Extensions{};
  // Either may be empty: a format that is only read or only written.
  TReadProc Read{};
  TWriteProc Write{};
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
  void Read(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
            const TZVFormatOptions& aOptions = {}) const;
  void Write(const QString& aFormat, vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument,
             const TZVFormatOptions& aOptions = {}) const;
  // Over files, the format chosen by extension; a file that cannot be opened raises EFOpenError.
  void ReadFile(const QString& aFileName, const TZVDocumentRef& aDocument, const TZVFormatOptions& aOptions = {}) const;
  void WriteFile(const QString& aFileName, const TZVDocumentRef& aDocument,
                 const TZVFormatOptions& aOptions = {}) const;

 private:
  std::vector<TZVFormat> FFormats;
};

// Adds the formats of document/formats to aRegistry.
void RegisterBuiltInFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
