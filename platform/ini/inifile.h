// INI files: sections of key=value lines.
//
// Sections and keys compare case-insensitively (Unicode rules) and keep the order in which they
// were first seen or written. Integers read leniently: surrounding blanks are ignored, "$" and "0x"
// introduce hexadecimal, and anything else that is not a number gives the default. Booleans are
// integers (0 false, anything else true; written as "1" and "0"). Floats use the C locale. Files are
// UTF-8 (a byte-order mark is skipped when reading, none is written; lines end with CR LF).
// Comment lines (";") and lines before the first section are dropped on reading.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/rtl/exception.h"

namespace vlx::ini {

// Writing a file failed: "Unable to write to <file>".
VLX_DECLARE_EXCEPTION(EIniFileException, vlx::rtl::Exception)

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile() = default;

  virtual QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const = 0;
  virtual void WriteString(const QString& aSection, const QString& aKey, const QString& aValue) = 0;
  // Keys of a section in order (empty for a missing section).
  virtual QStringList ReadSection(const QString& aSection) const = 0;
  virtual QStringList ReadSections() const = 0;
  virtual void EraseSection(const QString& aSection) = 0;
  virtual void DeleteKey(const QString& aSection, const QString& aKey) = 0;
  // Writes pending changes to the backing store (nothing for a store without one).
  virtual void UpdateFile() = 0;

  virtual bool SectionExists(const QString& aSection) const;
  virtual bool ValueExists(const QString& aSection, const QString& aKey) const;
  // The number of keys in a section (0 for a missing section).
  virtual qsizetype KeyCount(const QString& aSection) const;
  int ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const;
  void WriteInteger(const QString& aSection, const QString& aKey, int aValue);
  bool ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const;
  void WriteBool(const QString& aSection, const QString& aKey, bool aValue);
  double ReadFloat(const QString& aSection, const QString& aKey, double aDefault) const;
  void WriteFloat(const QString& aSection, const QString& aKey, double aValue);
  // "key=value" lines of a section.
  QStringList ReadSectionValues(const QString& aSection) const;
};

// An INI file held in memory; reads the file (when a name is given and it exists) on creation and
// writes it back only on UpdateFile.
class TMemIniFile : public TCustomIniFile {
 public:
  // An empty file name gives an INI store without a file.
  explicit TMemIniFile(const QString& aFileName = QString());
  ~TMemIniFile() override;

  QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const override;
  void WriteString(const QString& aSection, const QString& aKey, const QString& aValue) override;
  QStringList ReadSection(const QString& aSection) const override;
  QStringList ReadSections() const override;
  void EraseSection(const QString& aSection) override;
  void DeleteKey(const QString& aSection, const QString& aKey) override;
  bool SectionExists(const QString& aSection) const override;
  bool ValueExists(const QString& aSection, const QString& aKey) const override;
  qsizetype KeyCount(const QString& aSection) const override;
  // Raises EIniFileException when the file cannot be written.
  void UpdateFile() override;

  const QString& FileName() const;
  // Replaces the content by INI text / answers the content as INI text (lines end with CR LF).
  void SetText(const QString& aText);
  QString GetText() const;
  // Re-reads the file (an empty content when it does not exist).
  void Reload();
  void Clear();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Parses C-locale integers the lenient way ReadInteger does; false when the text is no number.
bool TryParseIniInteger(const QString& aText, int& aValue);

}  // namespace vlx::ini
