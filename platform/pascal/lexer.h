// Tokens of Pascal source text. The lexer never throws: a bad character or an unterminated
// string or comment becomes an error entry and lexing goes on, so that the parser can report
// several errors in one compile.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace vlx::pascal {

enum class TTok : std::uint8_t {
  tEOF,
  tIdent,
  tInt,
  tFloat,
  tString,
  // symbols
  tPlus,
  tMinus,
  tStar,
  tSlash,
  tEq,
  tNe,
  tLt,
  tLe,
  tGt,
  tGe,
  tAssign,
  tLParen,
  tRParen,
  tLBrack,
  tRBrack,
  tDot,
  tDotDot,
  tComma,
  tSemi,
  tColon,
  tCaret,
  tAt,
  // reserved words
  kAnd,
  kArray,
  kAs,
  kBegin,
  kCase,
  kClass,
  kConst,
  kConstructor,
  kDestructor,
  kDiv,
  kDo,
  kDownto,
  kElse,
  kEnd,
  kExcept,
  kFile,
  kFinalization,
  kFinally,
  kFor,
  kFunction,
  kGoto,
  kIf,
  kImplementation,
  kIn,
  kInherited,
  kInitialization,
  kInterface,
  kIs,
  kLabel,
  kMod,
  kNil,
  kNot,
  kObject,
  kOf,
  kOr,
  kPacked,
  kProcedure,
  kProgram,
  kProperty,
  kRaise,
  kRecord,
  kRepeat,
  kSet,
  kShl,
  kShr,
  kString,
  kThen,
  kTo,
  kTry,
  kType,
  kUnit,
  kUntil,
  kUses,
  kVar,
  kWhile,
  kWith,
  kXor,
};

struct TToken {
  TTok FKind = TTok::tEOF;
  int FLine = 1, FCol = 1;
  QString FText;  // identifiers as written, string literal contents
  std::int64_t FInt = 0;
  double FFloat = 0;
  bool FIntTooLarge = false;
};

struct TLexError {
  QString FMessage;
  int FLine, FCol;
};

// Splits aSource into tokens ending with one tEOF.
std::vector<TToken> Tokenize(const QString& aSource, std::vector<TLexError>& aErrors);

// How a token is named in messages: "'END'", "identifier 'foo'", "end of file", "string constant".
QString TokenDisplay(const TToken& aToken);
QString TokKindText(TTok aKind);

}  // namespace vlx::pascal
