/*
 * Reads languages from text tables, splits code into attributed tokens, and moves attribute
 * colours to and from settings files. Parse fills a TSyntaxLanguage; Tokenize only reads it, and
 * BuiltInLanguages keeps the parsed tables. The index of an attribute in FAttributes ties the
 * parts together: rules, keywords and tokens store it, and LoadAttributes keeps order and count,
 * so the same index fits the coloured list. Indexes 0, 1 and 2 are reserved for "Space",
 * "Identifier" and "Symbol".
 */
#include "services/syntax/syntax_language.h"

#include <QFileInfo>

#include "document/model/zvcolors.h"
#include "platform/ini/inifile.h"

namespace vlx::services::syntax {

namespace {

// The built-in look of an attribute by its name.
TSyntaxAttribute DefaultLook(const QString& aName) {
  struct TLook {
    const char* Names;
    int Foreground;
    bool Bold, Italic;
  };
  static const TLook kLooks[] = {
      {"|Comment|", 0x008000, false, true},
      {"|Reserved Word|Section|Label|", 0x000080, true, false},
      {"|Directive|Preprocessor|Processing Instruction|Annotation|Decorator|", 0x808000, false, false},
      {"|String|Character|CDATA|Delimited Identifier|Name|", 0xA31515, false, false},
      {"|Number|Math|", 0x0000FF, false, false},
      {"|Tag|Selector|Control Sequence|", 0x800000, false, false},
      {"|Entity|Key|Property|Attribute|Operator|", 0xC00000, false, false},
      {"|Variable|Symbol Literal|Constant|", 0x800080, false, false},
      {"|Register|Type|Function|Widget|Parameter|", 0x2B6F8F, false, false},
  };
  TSyntaxAttribute a;
  a.Name = aName;
  // The bars make the search match whole names: "Word" becomes "|Word|", which is not found in
  // "|Reserved Word|". A name in no row, such as "Symbol", keeps unset colours and plain style.
  const QString key = u'|' + aName + u'|';
  for (const TLook& look : kLooks)
    if (QLatin1String(look.Names).contains(key)) {
      a.Foreground = look.Foreground;
      a.Bold = look.Bold;
      a.Italic = look.Italic;
    }
  return a;
}

[[noreturn]] void TableError(const QString& aName, int aLine, const QString& aReason) {
  throw ESyntaxTableError(QStringLiteral("Syntax table %1, line %2: %3").arg(aName).arg(aLine).arg(aReason));
}

// Checks the pattern while the table is read, so a bad one is reported with its line instead of
// silently failing to match in Tokenize.
QRegularExpression Compile(const QString& aPattern, const QString& aName, int aLine) {
  QRegularExpression re(aPattern, QRegularExpression::MultilineOption);
  if (!re.isValid()) TableError(aName, aLine, re.errorString() + QStringLiteral(" in ") + aPattern);
  re.optimize();
  return re;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

}  // namespace

// Appends a name on its first use, so later rules and keyword lists that name the same attribute
// share one index. Names compare case-sensitively.
int TSyntaxLanguage::AttributeIndex(const QString& aName) {
  for (int i = 0; i < FAttributes.size(); ++i)
    if (FAttributes[i].Name == aName) return i;
  FAttributes << DefaultLook(aName);
  return static_cast<int>(FAttributes.size()) - 1;
}

TSyntaxLanguage TSyntaxLanguage::Parse(const QString& aTable) {
  TSyntaxLanguage lang;
  // This order is fixed: Tokenize uses the literal indexes 0, 1 and 2 for these three.
  for (const char* name : {"Space", "Identifier", "Symbol"}) lang.AttributeIndex(QLatin1String(name));
  // Entries with their continuation lines joined.
  QList<QPair<int, QString>> entries;
  const QStringList lines = aTable.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    if (IsBlank(line[0]) && !entries.isEmpty()) entries.last().second += u' ' + line.trimmed();
    else entries.append({i + 1, line.trimmed()});
  }
  QString identifier = QStringLiteral("[A-Za-z_][A-Za-z0-9_]*");
  int identifierLine = 0;
  QList<QPair<int, QString>> keywordEntries;
  for (const auto& [lineNo, entry] : entries) {
    // Without a blank the index is -1; left(-1) then returns the whole entry as the word, and the
    // rest is empty.
    const qsizetype blank = entry.indexOf(u' ');
    const QString word = entry.left(blank);
    const QString rest = blank < 0 ? QString() : entry.mid(blank + 1).trimmed();
    if (word == QLatin1String("name")) lang.FName = rest;
    else if (word == QLatin1String("title")) lang.FTitle = rest;
    else if (word == QLatin1String("case")) {
      if (rest != QLatin1String("sensitive") && rest != QLatin1String("insensitive"))
        TableError(lang.FName, lineNo, QStringLiteral("case is sensitive or insensitive"));
      lang.FCaseSensitive = rest == QLatin1String("sensitive");
    } else if (word == QLatin1String("identifier")) {
      identifier = rest;
      identifierLine = lineNo;
    } else if (word == QLatin1String("keywords") || word == QLatin1String("rule")) {
      // Rejects a missing separator (-1) and an empty attribute name (0). For "Comment: //.*$" the
      // colon is at 7, so the pattern starts at 9.
      const qsizetype colon = rest.indexOf(QLatin1String(": "));
      if (colon <= 0) TableError(lang.FName, lineNo, QStringLiteral("no attribute name before \": \""));
      if (word == QLatin1String("rule")) {
        const QString pattern = rest.mid(colon + 2);
        if (pattern.isEmpty()) TableError(lang.FName, lineNo, QStringLiteral("empty pattern"));
        lang.FRules.append({Compile(pattern, lang.FName, lineNo), lang.AttributeIndex(rest.left(colon))});
      } else {
        // Held back until the whole table is read, because a later "case" entry still decides
        // whether the words are lower-cased. Attributes named by rules therefore get their indexes
        // before those named only by keyword lists.
        keywordEntries.append({lineNo, rest});
      }
    } else {
      TableError(lang.FName, lineNo, QStringLiteral("unknown entry \"%1\"").arg(word));
    }
  }
  if (lang.FName.isEmpty()) TableError(QStringLiteral("?"), 1, QStringLiteral("no name"));
  if (lang.FTitle.isEmpty()) lang.FTitle = lang.FName;
  lang.FIdentifier = Compile(identifier, lang.FName, identifierLine);
  for (const auto& [lineNo, rest] : keywordEntries) {
    const qsizetype colon = rest.indexOf(QLatin1String(": "));
    const int attribute = lang.AttributeIndex(rest.left(colon));
    // Inserting replaces, so a word in two lists takes the attribute of the later one.
    for (const QString& w : rest.mid(colon + 2).split(u' ', Qt::SkipEmptyParts))
      lang.FKeywords.insert(lang.FCaseSensitive ? w : w.toLower(), attribute);
  }
  return lang;
}

// Length 0 means that no stage has matched yet. The last stage takes at least one character, so
// each pass moves forward, the loop ends and the tokens leave no gaps.
QList<TSyntaxToken> TSyntaxLanguage::Tokenize(const QString& aCode) const {
  QList<TSyntaxToken> tokens;
  // Joins a token to the one before when they touch and share an attribute: symbols at 5 and 6
  // become one token with start 5 and length 2.
  auto add = [&tokens](int aStart, int aLength, int aAttribute) {
    if (!tokens.isEmpty() && tokens.last().Attribute == aAttribute &&
        tokens.last().Start + tokens.last().Length == aStart)
      tokens.last().Length += aLength;
    else tokens.append({aStart, aLength, aAttribute});
  };
  // A match must begin exactly at pos; without this the engine would search ahead and the skipped
  // text would be miscounted. The whole text is still passed, so look-behind and ^ can see what
  // precedes pos.
  const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
  const int n = static_cast<int>(aCode.size());
  int pos = 0;
  while (pos < n) {
    int length = 0, attribute = 0;
    for (const TRule& rule : FRules) {
      const QRegularExpressionMatch m = rule.Pattern.match(aCode, pos, QRegularExpression::NormalMatch, anchored);
      // A rule that matches the empty string is passed over, so that the rules after it get their
      // turn.
      if (m.hasMatch() && m.capturedLength() > 0) {
        length = static_cast<int>(m.capturedLength());
        attribute = rule.Attribute;
        break;
      }
    }
    if (!length) {
      const QRegularExpressionMatch m = FIdentifier.match(aCode, pos, QRegularExpression::NormalMatch, anchored);
      if (m.hasMatch() && m.capturedLength() > 0) {
        length = static_cast<int>(m.capturedLength());
        const QString word = m.captured();
        // A word in no keyword list gets 1, the "Identifier" attribute.
        attribute = FKeywords.value(FCaseSensitive ? word : word.toLower(), 1);
      }
    }
    if (!length && IsBlank(aCode[pos])) {
      while (pos + length < n && IsBlank(aCode[pos + length])) ++length;
      attribute = 0;
    }
    if (!length) {
      // A character outside the basic plane takes two QChars, which must stay in one token; the
      // bound covers a high surrogate at the very end.
      length = aCode[pos].isHighSurrogate() && pos + 1 < n ? 2 : 1;
      attribute = 2;
    }
    add(pos, length, attribute);
    pos += length;
  }
  return tokens;
}

const QList<TSyntaxLanguage>& BuiltInLanguages() {
  // Parsed once, on the first call, and the initialisation is thread-safe. If a table raises
  // ESyntaxTableError, the list stays uninitialised and the next call parses again.
  static const QList<TSyntaxLanguage> languages = [] {
    static const char* const kTables[] = {
#include "services/syntax/languages.inc"
    };
    QList<TSyntaxLanguage> list;
    for (const char* table : kTables) list << TSyntaxLanguage::Parse(QString::fromUtf8(table));
    return list;
  }();
  return languages;
}

namespace {

// Returns 0xRRGGBB, or -1 for an explicit "no colour". A missing key is different: it keeps
// aDefault.
int ColorValue(const vlx::ini::TCustomIniFile& aIni, const QString& aSection, const char* aKey, int aDefault) {
  if (!aIni.ValueExists(aSection, QLatin1String(aKey))) return aDefault;
  const QString text = aIni.ReadString(aSection, QLatin1String(aKey), QString()).trimmed();
  if (text.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0) return -1;
  const int value = aIni.ReadInteger(aSection, QLatin1String(aKey), vlx::model::clNone);
  if (value == vlx::model::clNone || value == vlx::model::clDefault) return -1;
  // The settings hold red in the low byte, so the channels are swapped: 0x0000FF in the file is
  // red and becomes 0xFF0000.
  const vlx::model::TColor rgb = vlx::model::ColorToRGB(value);
  return (vlx::model::GetRValue(rgb) << 16) | (vlx::model::GetGValue(rgb) << 8) | vlx::model::GetBValue(rgb);
}

}  // namespace

// Works on a copy of the defaults, so order and count stay the same and token indexes remain
// usable. A missing section or key keeps the built-in value.
QList<TSyntaxAttribute> LoadAttributes(const QList<TSyntaxAttribute>& aDefaults, const vlx::ini::TCustomIniFile& aIni) {
  QList<TSyntaxAttribute> result = aDefaults;
  for (TSyntaxAttribute& a : result) {
    if (!aIni.SectionExists(a.Name)) continue;
    a.Foreground = ColorValue(aIni, a.Name, "Foreground", a.Foreground);
    a.Background = ColorValue(aIni, a.Name, "Background", a.Background);
    // A present "Style" replaces all four flags: 5 sets bold and underline and clears italic and
    // strike-out, even where the built-in look has them.
    if (aIni.ValueExists(a.Name, QStringLiteral("Style"))) {
      const int style = aIni.ReadInteger(a.Name, QStringLiteral("Style"), 0);
      a.Bold = style & 1;
      a.Italic = style & 2;
      a.Underline = style & 4;
      a.StrikeOut = style & 8;
    }
  }
  return result;
}

void SaveAttributes(const QList<TSyntaxAttribute>& anAttributes, vlx::ini::TCustomIniFile& anIni) {
  // Reverses the swap in ColorValue: 0xA31515 is written as 0x1515A3. A negative colour becomes
  // clNone, which ColorValue reads back as -1.
  auto colorValue = [](int anRgb) {
    if (anRgb < 0) return int(vlx::model::clNone);
    // Blue in the high byte, as the settings files hold colours.
    return ((anRgb & 0xFF) << 16) | (anRgb & 0xFF00) | ((anRgb >> 16) & 0xFF);
  };
  for (const TSyntaxAttribute& a : anAttributes) {
    anIni.WriteInteger(a.Name, QStringLiteral("Foreground"), colorValue(a.Foreground));
    anIni.WriteInteger(a.Name, QStringLiteral("Background"), colorValue(a.Background));
    anIni.WriteInteger(a.Name, QStringLiteral("Style"),
                       (a.Bold ? 1 : 0) | (a.Italic ? 2 : 0) | (a.Underline ? 4 : 0) | (a.StrikeOut ? 8 : 0));
  }
}

QList<TSyntaxAttribute> LanguageAttributes(const TSyntaxLanguage& aLanguage, const QString& aUserFolder,
                                           const QString& aSystemFolder) {
  const QString fileName = aLanguage.Name() + QStringLiteral(".ini");
  // The first file found is used alone; the two are not merged. What the user's file leaves out
  // comes from the built-in looks, not from the system file.
  for (const QString& folder : {aUserFolder, aSystemFolder})
    if (!folder.isEmpty() && QFileInfo(folder + fileName).isFile()) {
      const vlx::ini::TMemIniFile ini(folder + fileName);
      return LoadAttributes(aLanguage.DefaultAttributes(), ini);
    }
  return aLanguage.DefaultAttributes();
}

}  // namespace vlx::services::syntax
