// Languages as data and the one tokenizer over them.
//
// A language is a table in text form, one entry per line ('#' starts a comment line; a line that
// begins with a blank continues the entry before it):
//   name <language code>
//   title <display name>
//   case sensitive | insensitive          (how keywords compare; default sensitive)
//   identifier <regular expression>       (words looked up in the keyword lists)
//   keywords <attribute>: <words>         (blank-separated; several lists allowed)
//   rule <attribute>: <regular expression>
// Rules are tried in their order at each position, the first non-empty match wins; then an
// identifier (a keyword's attribute or "Identifier"), a run of blanks ("Space"), else one
// character ("Symbol"). Patterns are Perl-compatible with ^ and $ at line ends.
#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/rtl/exception.h"

namespace vlx::ini {
class TCustomIniFile;
}

namespace vlx::services::syntax {

// A language table that cannot be read: "Syntax table <name>, line <n>: <reason>".
VLX_DECLARE_EXCEPTION(ESyntaxTableError, vlx::rtl::Exception)

// One token attribute's look; colours are 0xRRGGBB, -1 for "not set".
struct TSyntaxAttribute {
  QString Name;
  int Foreground = -1;
  int Background = -1;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TSyntaxAttribute&) const = default;
};

struct TSyntaxToken {
  int Start = 0;
  int Length = 0;
  int Attribute = 0;  // index into the language's attributes
};

class TSyntaxLanguage {
 public:
  // Raises ESyntaxTableError.
  static TSyntaxLanguage Parse(const QString& aTable);

  const QString& Name() const { return FName; }
  const QString& Title() const { return FTitle; }
  // The attributes with their built-in looks, "Space", "Identifier" and "Symbol" first.
  const QList<TSyntaxAttribute>& DefaultAttributes() const { return FAttributes; }
  // The tokens cover the code without gaps.
  QList<TSyntaxToken> Tokenize(const QString& aCode) const;

 private:
  struct TRule {
    QRegularExpression Pattern;
    int Attribute = 0;
  };
  int AttributeIndex(const QString& aName);

  QString FName, FTitle;
  bool FCaseSensitive = true;
  QRegularExpression FIdentifier;
  QHash<QString, int> FKeywords;  // word (lower-cased when insensitive) -> attribute
  QList<TRule> FRules;
  QList<TSyntaxAttribute> FAttributes;
};

// Every built-in language, in table order.
const QList<TSyntaxLanguage>& BuiltInLanguages();

// The attributes of a colour settings file: one section per attribute name with "Foreground" and
// "Background" (colour values, blue in the high byte; none when absent or "clNone") and "Style"
// (1 bold, 2 italic, 4 underline, 8 strike-out). Sections of other names are ignored.
QList<TSyntaxAttribute> LoadAttributes(const QList<TSyntaxAttribute>& aDefaults, const vlx::ini::TCustomIniFile& aIni);

// The inverse of LoadAttributes: a section per attribute with its colours (the no-colour value for
// none) and its style bits.
void SaveAttributes(const QList<TSyntaxAttribute>& anAttributes, vlx::ini::TCustomIniFile& anIni);

// A language's looks as the highlighters use them: its settings file ("<name>.ini") in the user
// folder, else in the system folder, else the built-in looks. Folders end with a separator.
QList<TSyntaxAttribute> LanguageAttributes(const TSyntaxLanguage& aLanguage, const QString& aUserFolder,
                                           const QString& aSystemFolder);

// Whole documents: HTML with the code in 'Courier New' 10 pt and background colours; RTF likewise.
QByteArray ExportHtml(const QString& aCode, const QList<TSyntaxToken>& aTokens,
                      const QList<TSyntaxAttribute>& aAttributes, const QString& aTitle);
QByteArray ExportRtf(const QString& aCode, const QList<TSyntaxToken>& aTokens,
                     const QList<TSyntaxAttribute>& aAttributes);

}  // namespace vlx::services::syntax
