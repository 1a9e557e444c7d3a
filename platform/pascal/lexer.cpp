/*
 * Splits Pascal source into tokens for the parser and words token kinds for its messages. Tokenize
 * makes one pass over the text: each round skips blanks and comments, notes the position, then
 * reads a single token chosen by its first character. Errors are collected in the caller's list
 * and scanning goes on, so one pass can report several, and the result ends with an end-of-file
 * token. The keyword table serves both directions, from text to kind when scanning and from kind
 * to text in messages.
 */
#include "platform/pascal/lexer.h"

#include <QHash>
#include <cmath>

namespace vlx::pascal {

namespace {

// Keys must be lower case, as Tokenize lowers an identifier before the look-up. Each kind should
// appear once, because TokKindText searches the table backwards by kind.
const QHash<QString, TTok>& Keywords() {
  static const QHash<QString, TTok> map = {
      {u"and"_qs, TTok::kAnd},
      {u"array"_qs, TTok::kArray},
      {u"as"_qs, TTok::kAs},
      {u"begin"_qs, TTok::kBegin},
      {u"case"_qs, TTok::kCase},
      {u"class"_qs, TTok::kClass},
      {u"const"_qs, TTok::kConst},
      {u"constructor"_qs, TTok::kConstructor},
      {u"destructor"_qs, TTok::kDestructor},
      {u"div"_qs, TTok::kDiv},
      {u"do"_qs, TTok::kDo},
      {u"downto"_qs, TTok::kDownto},
      {u"else"_qs, TTok::kElse},
      {u"end"_qs, TTok::kEnd},
      {u"except"_qs, TTok::kExcept},
      {u"file"_qs, TTok::kFile},
      {u"finalization"_qs, TTok::kFinalization},
      {u"finally"_qs, TTok::kFinally},
      {u"for"_qs, TTok::kFor},
      {u"function"_qs, TTok::kFunction},
      {u"goto"_qs, TTok::kGoto},
      {u"if"_qs, TTok::kIf},
      {u"implementation"_qs, TTok::kImplementation},
      {u"in"_qs, TTok::kIn},
      {u"inherited"_qs, TTok::kInherited},
      {u"initialization"_qs, TTok::kInitialization},
      {u"interface"_qs, TTok::kInterface},
      {u"is"_qs, TTok::kIs},
      {u"label"_qs, TTok::kLabel},
      {u"mod"_qs, TTok::kMod},
      {u"nil"_qs, TTok::kNil},
      {u"not"_qs, TTok::kNot},
      {u"object"_qs, TTok::kObject},
      {u"of"_qs, TTok::kOf},
      {u"or"_qs, TTok::kOr},
      {u"packed"_qs, TTok::kPacked},
      {u"procedure"_qs, TTok::kProcedure},
      {u"program"_qs, TTok::kProgram},
      {u"property"_qs, TTok::kProperty},
      {u"raise"_qs, TTok::kRaise},
      {u"record"_qs, TTok::kRecord},
      {u"repeat"_qs, TTok::kRepeat},
      {u"set"_qs, TTok::kSet},
      {u"shl"_qs, TTok::kShl},
      {u"shr"_qs, TTok::kShr},
      {u"string"_qs, TTok::kString},
      {u"then"_qs, TTok::kThen},
      {u"to"_qs, TTok::kTo},
      {u"try"_qs, TTok::kTry},
      {u"type"_qs, TTok::kType},
      {u"unit"_qs, TTok::kUnit},
      {u"until"_qs, TTok::kUntil},
      {u"uses"_qs, TTok::kUses},
      {u"var"_qs, TTok::kVar},
      {u"while"_qs, TTok::kWhile},
      {u"with"_qs, TTok::kWith},
      {u"xor"_qs, TTok::kXor},
  };
  return map;
}

// Letters outside ASCII are accepted too, so names may use any script. Digits within a name are
// limited to 0 to 9.
bool IsIdentStart(QChar c) { return c == u'_' || (c.unicode() < 128 ? c.isLetter() : c.isLetter()); }
bool IsIdentPart(QChar c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
// Returns -1 for a character that is not a hexadecimal digit, which the callers use as the end of
// the number.
int HexValue(QChar c) {
  char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// Appends to errors without clearing it, so the caller must check the list rather than the tokens,
// which are returned in either case.
std::vector<TToken> Tokenize(const QString& src, std::vector<TLexError>& errors) {
  std::vector<TToken> out;
  const qsizetype n = src.size();
  qsizetype i = 0;
  int line = 1;
  qsizetype lineStart = 0;
  auto col = [&](qsizetype p) { return int(p - lineStart + 1); };
  // Reads as a null character past the end, so the look-ahead below needs no bounds checks of its
  // own.
  auto at = [&](qsizetype p) { return p < n ? src[p] : QChar(0); };
  auto newline = [&](qsizetype p) {  // p is the index of '\n' or a lone '\r'
    ++line;
    lineStart = p + 1;
  };
  while (true) {
    // blanks and comments
    while (i < n) {
      QChar c = src[i];
      if (c == u'\n') {
        newline(i);
        ++i;
        continue;
      }
      if (c == u'\r') {
        // In a "\r\n" pair the '\n' counts the line. Counting here as well would number every line
        // twice.
        if (at(i + 1) != u'\n') newline(i);
        ++i;
        continue;
      }
      // Control characters count as blanks, and so does a byte order mark, wherever it stands.
      if (c.unicode() <= u' ' || c == QChar(0xFEFF)) {
        ++i;
        continue;
      }
      if (c == u'/' && at(i + 1) == u'/') {
        while (i < n && src[i] != u'\n' && src[i] != u'\r') ++i;
        // The line end is left in place, so the branches above count it.
        continue;
      }
      if (c == u'{' || (c == u'(' && at(i + 1) == u'*')) {
        const bool brace = c == u'{';
        // Kept because newline moves the line on while the comment is read, and an unclosed
        // comment is reported where it began.
        const int startLine = line, startCol = col(i);
        // Stepping over both characters of "(*" keeps its star from also closing the comment:
        // "(*)" is still open.
        i += brace ? 1 : 2;
        bool closed = false;
        while (i < n) {
          QChar d = src[i];
          // Each comment ends only at its own kind of closer, and comments do not nest: "{ a { b
          // }" is closed by the first brace.
          if (brace && d == u'}') {
            ++i;
            closed = true;
            break;
          }
          if (!brace && d == u'*' && at(i + 1) == u')') {
            i += 2;
            closed = true;
            break;
          }
          if (d == u'\n') newline(i);
          else if (d == u'\r' && at(i + 1) != u'\n') newline(i);
          ++i;
        }
        if (!closed)
          errors.push_back({QStringLiteral("Unexpected end of file in comment started on line %1").arg(startLine),
                            startLine, startCol});
        continue;
      }
      break;
    }
    TToken t;
    // Taken before any character of the token is read, so errors found later in the token still
    // point to its start.
    t.FLine = line;
    t.FCol = col(i);
    // The end-of-file token has a position as well, so a message about missing text can name a
    // place.
    if (i >= n) {
      t.FKind = TTok::tEOF;
      out.push_back(t);
      break;
    }
    QChar c = src[i];
    if (IsIdentStart(c)) {
      qsizetype b = i;
      while (i < n && IsIdentPart(src[i])) ++i;
      t.FText = src.mid(b, i - b);
      // Must grow if a longer keyword is added, or that word would be read as an identifier.
      // Longer names skip the lower-casing and the look-up.
      constexpr qsizetype LongestKeyword = 14;  // "implementation", "initialization"
      auto it = t.FText.size() > LongestKeyword ? Keywords().constEnd() : Keywords().constFind(t.FText.toLower());
      t.FKind = it != Keywords().constEnd() ? it.value() : TTok::tIdent;
      out.push_back(std::move(t));
      continue;
    }
    if (c.isDigit() && c.unicode() < 128) {
      qsizetype b = i;
      while (i < n && src[i].isDigit() && src[i].unicode() < 128) ++i;
      bool isFloat = false;
      // The dot belongs to the number only if a digit follows. "1..10" therefore gives 1, '..' and
      // 10, and a closing "end." or "1." keeps its dot as a token.
      if (at(i) == u'.' && at(i + 1).isDigit()) {
        isFloat = true;
        ++i;
        while (i < n && src[i].isDigit()) ++i;
      }
      // An exponent needs a digit, with or without a sign before it. "2e" is the number 2 followed
      // by the identifier e.
      if ((at(i) == u'e' || at(i) == u'E') &&
          (at(i + 1).isDigit() || ((at(i + 1) == u'+' || at(i + 1) == u'-') && at(i + 2).isDigit()))) {
        isFloat = true;
        // Passes the letter and the character after it, which is the sign in "1e-5" and the first
        // digit in "1e10". The loop takes the remaining digits.
        i += 2;
        while (i < n && src[i].isDigit()) ++i;
      }
      QString text = src.mid(b, i - b);
      if (isFloat) {
        t.FKind = TTok::tFloat;
        t.FFloat = text.toDouble();
      } else {
        bool ok = false;
        t.FKind = TTok::tInt;
        t.FInt = text.toLongLong(&ok);
        // A decimal constant above 9223372036854775807 becomes a real constant. FIntTooLarge lets
        // the parser tell it from one written as a real.
        if (!ok) {
          t.FIntTooLarge = true;
          t.FKind = TTok::tFloat;
          t.FFloat = text.toDouble();
        }
      }
      t.FText = text;
      out.push_back(std::move(t));
      continue;
    }
    if (c == u'$') {
      // b is the first digit, so the token text starts at b - 1 to include the '$'.
      qsizetype b = ++i;
      while (i < n && HexValue(src[i]) >= 0) ++i;
      t.FKind = TTok::tInt;
      t.FText = src.mid(b - 1, i - b + 1);
      if (i == b) {
        // A lone '$' is reported but still yields an integer token, so the parser sees a complete
        // expression.
        errors.push_back({QStringLiteral("Syntax error in real number"), t.FLine, t.FCol});
      } else {
        bool ok = false;
        // Read as unsigned, so all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes -1. With more
        // bits the conversion fails and sets FIntTooLarge, but the token stays an integer, unlike
        // a decimal one.
        t.FInt = static_cast<std::int64_t>(src.mid(b, i - b).toULongLong(&ok, 16));
        if (!ok) t.FIntTooLarge = true;
      }
      out.push_back(std::move(t));
      continue;
    }
    if (c == u'\'' || c == u'#') {
      // A run of quoted pieces and #char codes is one string constant.
      QString value;
      bool bad = false;
      // 'It''s'#33 makes one token with the text It's!, because a doubled quote stands for one
      // quote and #33 is the character '!'. Blanks end the run.
      while (i < n && (src[i] == u'\'' || src[i] == u'#')) {
        if (src[i] == u'\'') {
          ++i;
          bool closed = false;
          while (i < n) {
            if (src[i] == u'\'') {
              if (at(i + 1) == u'\'') {
                value += u'\'';
                i += 2;
                continue;
              }
              ++i;
              closed = true;
              break;
            }
            // A string cannot span lines. The line break is not consumed, so the main loop still
            // counts it, and scanning resumes on the next line.
            if (src[i] == u'\n' || src[i] == u'\r') break;
            value += src[i++];
          }
          if (!closed) {
            // The text read so far still becomes a string token after the error.
            errors.push_back({QStringLiteral("Unterminated string"), t.FLine, t.FCol});
            bad = true;
            break;
          }
        } else {
          ++i;
          std::int64_t code = 0;
          bool any = false;
          if (at(i) == u'$') {
            ++i;
            while (i < n && HexValue(src[i]) >= 0) {
              code = code * 16 + HexValue(src[i++]);
              any = true;
              // Holding the value just above the limit keeps a long run of digits from
              // overflowing, while it still fails the check below.
              if (code > 0x10FFFF) code = 0x110000;
            }
          } else {
            while (i < n && src[i].isDigit() && src[i].unicode() < 128) {
              code = code * 10 + (src[i++].unicode() - u'0');
              any = true;
              if (code > 0x10FFFF) code = 0x110000;
            }
          }
          // A code must fit one UTF-16 unit: #65 and #$41 both give 'A', while #65536 and a bare
          // '#' are errors. The digits are consumed by then, so they do not come back as a number.
          if (!any || code > 0xFFFF) {
            errors.push_back({QStringLiteral("Illegal character constant"), t.FLine, t.FCol});
            bad = true;
            break;
          }
          value += QChar(char16_t(code));
        }
      }
      t.FKind = TTok::tString;
      t.FText = value;
      (void)bad;
      out.push_back(std::move(t));
      continue;
    }
    // Steps over the character first, so at(i) below is the one after it, and an illegal character
    // cannot stall the loop.
    ++i;
    switch (c.unicode()) {
      case u'+': t.FKind = TTok::tPlus; break;
      case u'-': t.FKind = TTok::tMinus; break;
      case u'*': t.FKind = TTok::tStar; break;
      case u'/': t.FKind = TTok::tSlash; break;
      case u'=': t.FKind = TTok::tEq; break;
      case u'<':
        // The two-character operators are tried before '<' alone, so "a<=b" does not split into
        // '<' and '='.
        if (at(i) == u'>') {
          t.FKind = TTok::tNe;
          ++i;
        } else if (at(i) == u'=') {
          t.FKind = TTok::tLe;
          ++i;
        } else t.FKind = TTok::tLt;
        break;
      case u'>':
        if (at(i) == u'=') {
          t.FKind = TTok::tGe;
          ++i;
        } else t.FKind = TTok::tGt;
        break;
      case u':':
        if (at(i) == u'=') {
          t.FKind = TTok::tAssign;
          ++i;
        } else t.FKind = TTok::tColon;
        break;
      case u'(':
        // "(." and ".)" are the alternative spellings of the square brackets and give the same
        // tokens. "(*" does not get here, as it was skipped as a comment.
        if (at(i) == u'.') {
          t.FKind = TTok::tLBrack;
          ++i;
        } else t.FKind = TTok::tLParen;
        break;
      case u')': t.FKind = TTok::tRParen; break;
      case u'[': t.FKind = TTok::tLBrack; break;
      case u']': t.FKind = TTok::tRBrack; break;
      case u'.':
        // Tested before ".)", so "..)" reads as '..' and ')'.
        if (at(i) == u'.') {
          t.FKind = TTok::tDotDot;
          ++i;
        } else if (at(i) == u')') {
          t.FKind = TTok::tRBrack;
          ++i;
        } else t.FKind = TTok::tDot;
        break;
      case u',': t.FKind = TTok::tComma; break;
      case u';': t.FKind = TTok::tSemi; break;
      case u'^': t.FKind = TTok::tCaret; break;
      case u'@': t.FKind = TTok::tAt; break;
      default:
        errors.push_back({QStringLiteral("Illegal character in input file: '%1' ($%2)")
                              .arg(c)
                              .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0')),
                          t.FLine, t.FCol});
        // Continues the outer loop, so an illegal character adds an error but no token.
        continue;
    }
    out.push_back(std::move(t));
  }
  return out;
}

QString TokKindText(TTok k) {
  switch (k) {
    case TTok::tEOF: return QStringLiteral("end of file");
    case TTok::tIdent: return QStringLiteral("identifier");
    case TTok::tInt: return QStringLiteral("integer constant");
    case TTok::tFloat: return QStringLiteral("real constant");
    case TTok::tString: return QStringLiteral("string constant");
    case TTok::tPlus: return QStringLiteral("'+'");
    case TTok::tMinus: return QStringLiteral("'-'");
    case TTok::tStar: return QStringLiteral("'*'");
    case TTok::tSlash: return QStringLiteral("'/'");
    case TTok::tEq: return QStringLiteral("'='");
    case TTok::tNe: return QStringLiteral("'<>'");
    case TTok::tLt: return QStringLiteral("'<'");
    case TTok::tLe: return QStringLiteral("'<='");
    case TTok::tGt: return QStringLiteral("'>'");
    case TTok::tGe: return QStringLiteral("'>='");
    case TTok::tAssign: return QStringLiteral("':='");
    case TTok::tLParen: return QStringLiteral("'('");
    case TTok::tRParen: return QStringLiteral("')'");
    case TTok::tLBrack: return QStringLiteral("'['");
    case TTok::tRBrack: return QStringLiteral("']'");
    case TTok::tDot: return QStringLiteral("'.'");
    case TTok::tDotDot: return QStringLiteral("'..'");
    case TTok::tComma: return QStringLiteral("','");
    case TTok::tSemi: return QStringLiteral("';'");
    case TTok::tColon: return QStringLiteral("':'");
    case TTok::tCaret: return QStringLiteral("'^'");
    case TTok::tAt: return QStringLiteral("'@'");
    default: break;
  }
  // Keywords are not listed in the switch but found by their kind and shown in upper case, so
  // kBegin gives 'BEGIN'. The search is linear, which is acceptable for message text.
  for (auto it = Keywords().constBegin(); it != Keywords().constEnd(); ++it)
    if (it.value() == k) return QLatin1Char('\'') + it.key().toUpper() + QLatin1Char('\'');
  return QStringLiteral("?");
}

// Describes a token as found in the source, where TokKindText describes a kind that was expected.
// An identifier shows its spelling, integers and reals are both called a number, and a string
// constant does not show its text.
QString TokenDisplay(const TToken& t) {
  switch (t.FKind) {
    case TTok::tIdent: return QStringLiteral("identifier '%1'").arg(t.FText);
    case TTok::tInt:
    case TTok::tFloat: return QStringLiteral("number");
    default: return TokKindText(t.FKind);
  }
}

}  // namespace vlx::pascal
