// The classes unit: TParser.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal::rtlclasses {

// Splits form-style text into tokens for scripts. The constructor decodes the whole stream and
// scans the first token, so there is always a current one; NextToken replaces it, and the other
// methods test or convert it. FPos stands just behind the current token, which lets HexToBinary
// and TokenComponentIdent go on reading raw text from there. Failures are raised as EParserError
// with the line reached so far.
struct TParserImpl : TRtlObject {
  QString FText;
  qsizetype FPos = 0, FTokenStart = 0;
  int FLine = 1;
  // Holds 0 at the end, 1 for an identifier, 2 for a string, 3 for an integer, 4 for a float and 5
  // for a string with characters above 255; otherwise it is the character itself.
  QChar FToken;
  QString FTokenText;  // raw text, or the decoded value of string tokens
  QChar FFloatType;

  [[noreturn]] void ErrorStr(const QString& msg) const {
    throw EParserError(QStringLiteral("%1 on line %2").arg(msg).arg(FLine));
  }
  QChar NextToken() {
    const qsizetype n = FText.size();
    // Control characters count as blanks too. Line feeds are counted here, so a CR LF pair is one
    // line.
    while (FPos < n && FText[FPos].unicode() <= u' ') {
      if (FText[FPos] == u'\n') ++FLine;
      ++FPos;
    }
    // Taken after the blanks, so SourcePos points at the token itself.
    FTokenStart = FPos;
    // Cleared for each token, so that a suffix does not carry over from an earlier number.
    FFloatType = QChar();
    if (FPos >= n) {
      FToken = QChar(0);
      FTokenText.clear();
      return FToken;
    }
    const QChar c = FText[FPos];
    // Just ASCII letters and digits belong to identifiers; a letter such as é comes out as a token
    // of its own.
    auto isIdent = [](QChar x) { return x == u'_' || (x.unicode() < 128 && x.isLetterOrNumber()); };
    if (c == u'_' || (c.unicode() < 128 && c.isLetter())) {
      while (FPos < n && isIdent(FText[FPos])) ++FPos;
      FToken = QChar(1);
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
    } else if (c == u'\'' || c == u'#') {
      QString v;
      bool wide = false;
      // Adjacent quoted and # parts join into one token: 'ab'#13'c' gives four characters, with a
      // carriage return as the third.
      while (FPos < n && (FText[FPos] == u'\'' || FText[FPos] == u'#')) {
        if (FText[FPos] == u'#') {
          ++FPos;
          int code = 0;
          if (FPos < n && FText[FPos] == u'$') {
            ++FPos;
            while (FPos < n && QStringLiteral("0123456789abcdefABCDEF").contains(FText[FPos]))
              code = code * 16 + QString(FText[FPos++]).toInt(nullptr, 16);
          } else {
            while (FPos < n && FText[FPos].isDigit()) code = code * 10 + (FText[FPos++].unicode() - u'0');
          }
          if (code > 255) wide = true;
          v += QChar(char16_t(code & 0xFFFF));
        } else {
          ++FPos;
          while (true) {
            // A quoted part has to close on its own line.
            if (FPos >= n || FText[FPos] == u'\n') ErrorStr(QStringLiteral("Unterminated string"));
            if (FText[FPos] == u'\'') {
              // Two quotes in a row stand for one: 'it''s' becomes it's.
              if (FPos + 1 < n && FText[FPos + 1] == u'\'') {
                v += u'\'';
                FPos += 2;
                continue;
              }
              ++FPos;
              break;
            }
            if (FText[FPos].unicode() > 255) wide = true;
            v += FText[FPos++];
          }
        }
      }
      FToken = QChar(wide ? 5 : 2);
      FTokenText = v;
    } else if (c == u'$') {
      ++FPos;
      while (FPos < n && QStringLiteral("0123456789abcdefABCDEF").contains(FText[FPos])) ++FPos;
      FToken = QChar(3);
      // The dollar sign stays in the text, so $1F is token 3 with the text "$1F".
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
    } else if (c == u'-' || c.isDigit()) {
      ++FPos;
      bool isFloat = false;
      while (FPos < n && FText[FPos].isDigit()) ++FPos;
      if (FPos < n && FText[FPos] == u'.') {
        isFloat = true;
        ++FPos;
        while (FPos < n && FText[FPos].isDigit()) ++FPos;
      }
      if (FPos < n && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
        isFloat = true;
        ++FPos;
        if (FPos < n && (FText[FPos] == u'+' || FText[FPos] == u'-')) ++FPos;
        while (FPos < n && FText[FPos].isDigit()) ++FPos;
      }
      // Taken before the suffix is read, so 12s has the text "12" and FFloatType 's'.
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
      if (FPos < n && QStringLiteral("cCdDsSfF").contains(FText[FPos])) {
        FFloatType = FText[FPos++];
        isFloat = true;
      }
      // A fraction, an exponent or a suffix makes a float: 12 is token 3, while 1.5, 1e3 and 12s
      // are token 4.
      FToken = QChar(isFloat ? 4 : 3);
    } else {
      ++FPos;
      FToken = c;
      FTokenText = QString(c);
    }
    return FToken;
  }
};

// Words the token kind for the message of CheckToken; other characters are shown in quotes.
QString TokenName(QChar t) {
  switch (t.unicode()) {
    case 1: return QStringLiteral("Identifier");
    case 2:
    case 5: return QStringLiteral("String");
    case 3:
    case 4: return QStringLiteral("Number");
    default: return QStringLiteral("'%1'").arg(t);
  }
}

THostClassDef ParserClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TParser");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create(Stream: TStream);",
        [](A& a) {
          auto* p = new TParserImpl;
          p->FText = DecodeText(ReadAll(StreamArg(a, 0)));
          Init(a, p);
          // Loads the first token, so Token and TokenString can be used without calling NextToken
          // first.
          p->NextToken();
        }),
      M("procedure CheckToken(T: Char);",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          const QChar t(char16_t(a.Int(0)));
          if (p->FToken != t) p->ErrorStr(QStringLiteral("%1 expected").arg(TokenName(t)));
        }),
      M("procedure CheckTokenSymbol(const S: string);",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          // The kind is tested as well as the text, so a quoted 'end' does not pass for the symbol
          // end. Case is ignored.
          if (!(p->FToken == QChar(1) && rtl::SameText(p->FTokenText, a.Str(0))))
            p->ErrorStr(QStringLiteral("'%1' expected").arg(a.Str(0)));
        }),
      M("procedure Error(const Ident: string);", [](A& a) { Me<TParserImpl>(a)->ErrorStr(a.Str(0)); }),
      M("procedure ErrorStr(const Message: string);", [](A& a) { Me<TParserImpl>(a)->ErrorStr(a.Str(0)); }),
      M("procedure HexToBinary(Stream: TStream);",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          TStreamImpl* out = StreamArg(a, 0);
          QByteArray bytes;
          auto hex = [](QChar c) { return QStringLiteral("0123456789abcdef").indexOf(c.toLower()); };
          while (p->FPos < p->FText.size() && p->FText[p->FPos].unicode() <= u' ') ++p->FPos;
          // Starts right behind the current token and takes digits in pairs. Blanks may stand
          // between pairs but not inside one; the first thing that is not a pair ends the data.
          while (p->FPos + 1 < p->FText.size() && hex(p->FText[p->FPos]) >= 0 && hex(p->FText[p->FPos + 1]) >= 0) {
            // For example, 4A gives 4 * 16 + 10 = 74.
            bytes += char(hex(p->FText[p->FPos]) * 16 + hex(p->FText[p->FPos + 1]));
            p->FPos += 2;
            while (p->FPos < p->FText.size() && p->FText[p->FPos].unicode() <= u' ') ++p->FPos;
          }
          out->Write(bytes.constData(), bytes.size());
          // Makes whatever follows the data the current token: after 0A FF} the bytes are 10 and
          // 255 and the token is }.
          p->NextToken();
        }),
      M("function NextToken: Char;",
        [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->NextToken().unicode())); }),
      M("function SourcePos: Longint;", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FTokenStart)); }),
      M("function TokenComponentIdent: string;",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          if (p->FToken != QChar(1)) p->ErrorStr(QStringLiteral("Identifier expected"));
          QString r = p->FTokenText;
          // The dot has to follow the identifier directly. For Form1.Edit1 the result is the full
          // name, while the current token is left at Edit1.
          while (p->FPos < p->FText.size() && p->FText[p->FPos] == u'.') {
            ++p->FPos;
            p->NextToken();
            if (p->FToken != QChar(1)) p->ErrorStr(QStringLiteral("Identifier expected"));
            r += u'.' + p->FTokenText;
          }
          a.SetResult(r);
        }),
      M("function TokenFloat: Extended;",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          double v = 0;
          // Goes by the text and not by the token kind, so an integer token is tried as well.
          if (!TryTextToFloat(p->FTokenText, v)) p->ErrorStr(QStringLiteral("Invalid floating point value"));
          a.SetResult(v);
        }),
      M("function TokenString: string;", [](A& a) { a.SetResult(Me<TParserImpl>(a)->FTokenText); }),
      M("function TokenSymbolIs(const S: string): Boolean;",
        [](A& a) {
          auto* p = Me<TParserImpl>(a);
          a.SetResult(p->FToken == QChar(1) && rtl::SameText(p->FTokenText, a.Str(0)));
        }),
  };
  d.FProperties = {
      P("FloatType: Char", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FFloatType.unicode())); }),
      P("SourceLine: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FLine)); }),
      P("Token: Char", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FToken.unicode())); }),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
