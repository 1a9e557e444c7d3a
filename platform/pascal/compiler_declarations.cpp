// Declarations: constants, types, variables, classes, records and routines.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Materialize runs before Fold, and only a tree that folds down to a TConstExpr yields a value. An
// expression already marked as an error returns an empty TValue without a second message; anything
// else that is not constant is reported with the caller's text aWhat. Both failures return
// normally, so callers go on parsing with the empty value.
TValue TCompiler::ConstValue(TExpr* e, const char* aWhat) {
  e = Materialize(e);
  if (IsErr(e)) return TValue();
  e = Fold(e);
  if (auto* c = dynamic_cast<TConstExpr*>(e)) return c->FValue;
  Error(QString::fromLatin1(aWhat));
  return TValue();
}

std::int64_t TCompiler::ConstInt(TExpr* e) {
  TValue v = ConstValue(e);
  return v.AsInt();
}

// Consumes declaration sections in whatever order they come, until a token that starts none of
// them, normally BEGIN. The section methods loop over their own entries and return at the first
// token that is not an identifier, which brings control back to this switch.
void TCompiler::DeclSections(bool aAllowRoutines) {
  while (!ErrorsFull()) {
    // Remembered so that the handler below can tell whether the failed section moved forward at
    // all.
    const size_t before = FPos;
    try {
      switch (Kind()) {
        case TTok::kConst:
          Next();
          ConstSection();
          continue;
        case TTok::kType:
          Next();
          TypeSection();
          continue;
        case TTok::kVar:
          Next();
          VarSection();
          continue;
        case TTok::kUses:
          Next();
          do {
            // Unit names are checked for syntax and then dropped, including dotted names such as
            // A.B and the file string after IN. Nothing is loaded or declared here.
            ExpectIdent();
            while (Accept(TTok::tDot)) ExpectIdent();
            if (Accept(TTok::kIn)) Expect(TTok::tString);
          } while (Accept(TTok::tComma));
          Expect(TTok::tSemi);
          continue;
        case TTok::kProcedure:
        case TTok::kFunction:
        case TTok::kConstructor:
        case TTok::kDestructor:
        case TTok::kClass:
          // With aAllowRoutines false the keyword is left unread, so the caller sees the routine
          // heading as the next token.
          if (!aAllowRoutines) return;
          RoutineDecl();
          continue;
        case TTok::kLabel: Fail(QStringLiteral("GOTO and labels are not supported"));
        default: return;
      }
    } catch (const TAbort&) {
      // Once the error limit is reached the abort travels on to the caller. Otherwise parsing
      // resumes after the next semicolon. If the skip consumed nothing, one token is dropped by
      // force, because the same token would otherwise raise the same error forever.
      if (ErrorsFull()) throw;
      SkipTo({TTok::tSemi});
      Accept(TTok::tSemi);
      if (FPos == before) Next();
    }
  }
}

// "(a, b, c)" for a static array, "(f1: v; f2: v)" for a record; nested to any depth.
TValue TCompiler::AggregateConst(const TType* type) {
  const bool isArray = type->FKind == TTypeKind::tkStaticArray;
  if (!isArray && type->FKind != TTypeKind::tkRecord) return ConstValue(Convert(Expression(), type));
  // The guard and the limit bound the recursion, so deeply nested parentheses end in an error
  // message and not in a stack overflow.
  TNestGuard guard(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Expression too complex"));
  Expect(TTok::tLParen);
  auto* ag = new TAggregate(type);
  TValue value = TValue::Heap(ag);
  if (isArray) {
    // Bounds are inclusive: for array[1..3] the count is 3 - 1 + 1 = 3.
    const std::int64_t count = type->FHigh - type->FLow + 1;
    do {
      ag->FItems.push_back(AggregateConst(type->FBase));
    } while (Accept(TTok::tComma));
    if (std::int64_t(ag->FItems.size()) != count) Error(QStringLiteral("Number of elements differs from declaration"));
    // After a count mismatch the list is still brought to the declared length, by cutting extra
    // items or adding defaults. Later code can thus index FItems by position minus FLow even when
    // the error was reported.
    ag->FItems.resize(size_t(count), DefaultValue(type->FBase));
  } else {
    // Each field first gets its default in declaration order, so fields left out of the constant
    // stay valid and an empty "()" is accepted for a record. The named values then overwrite their
    // slots; a field named twice keeps the last value.
    for (const TField& fl : type->FFields) ag->FItems.push_back(DefaultValue(fl.FType));
    while (Kind() == TTok::tIdent) {
      const QString fname = ExpectIdent();
      Expect(TTok::tColon);
      const TField* field = nullptr;
      for (const TField& fl : type->FFields)
        if (Lower(fl.FName) == Lower(fname)) field = &fl;
      if (!field) Fail(QStringLiteral("Undeclared identifier: '%1'").arg(fname));
      // FSlot is used as an index into FItems. This holds because ParseRecordType numbers the
      // fields by their position in FFields.
      ag->FItems[size_t(field->FSlot)] = AggregateConst(field->FType);
      // The semicolon separates fields and may also follow the last one, since the loop then ends
      // at the closing parenthesis.
      if (!Accept(TTok::tSemi)) break;
    }
  }
  Expect(TTok::tRParen);
  return value;
}

void TCompiler::ConstSection() {
  while (Kind() == TTok::tIdent) {
    const int line = Tok().FLine, col = Tok().FCol;
    const QString name = ExpectIdent();
    const TType* type = nullptr;
    if (Accept(TTok::tColon)) type = ParseType();
    Expect(TTok::tEq);
    TValue value;
    // vt starts as the declared type and stays null for an untyped constant, whose type is then
    // taken from its expression.
    const TType* vt = type;
    // The parenthesis test matters: a typed constant of array or record type that does not start
    // with "(" is parsed as an ordinary expression and converted.
    if (type && (type->FKind == TTypeKind::tkStaticArray || type->FKind == TTypeKind::tkRecord) &&
        Kind() == TTok::tLParen) {
      value = AggregateConst(type);
    } else {
      TExpr* e = Expression();
      if (type) e = Convert(e, type);
      e = Materialize(e);
      if (!IsErr(e)) {
        if (!vt) vt = e->FType;
        // A bracket constructor has no declared set type to follow here, so SetCtor is called with
        // a null target and the type it settles on replaces vt. This has to happen before
        // ConstValue folds the expression.
        if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) e = SetCtor(ctor, nullptr), vt = e->FType;
        value = ConstValue(e);
      } else {
        vt = T.Error;
      }
    }
    Expect(TTok::tSemi);
    // The symbol is declared even when its value was wrong, with the error type if need be, so
    // later uses of the name do not add "undeclared" messages. It is also declared after its
    // expression, so a constant cannot refer to itself.
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skConst, name);
    s->FType = vt ? vt : T.Error;
    s->FConst = value;
    Declare(s, line, col);
  }
}

void TCompiler::TypeSection() {
  // classes declared forward here; a program must complete them in the same section
  std::vector<std::tuple<TClassInfo*, int, int>> forwards;
  while (Kind() == TTok::tIdent) {
    const int line = Tok().FLine, col = Tok().FCol;
    const QString name = ExpectIdent();
    if (Kind() == TTok::tLt) Fail(QStringLiteral("Generics are not supported"));
    Expect(TTok::tEq);
    Accept(TTok::kType);
    // "class;" forward declarations and completions of them
    TClassInfo* forward = nullptr;
    // A match needs a class in this very scope whose FDeclared is still false. A finished class of
    // the same name is no completion and takes the normal path to Declare.
    if (TSymbol* old = FScope->FindLocal(Lower(name)); old && old->FKind == TSymbol::TKind::skType &&
                                                       old->FType->FKind == TTypeKind::tkClass &&
                                                       !old->FType->FClass->FDeclared)
      forward = old->FType->FClass;
    // "class;" needs one token of lookahead to be told from "class(TParent);" and from a class
    // with a body. Repeating the forward declaration has no effect, because the existing entry is
    // kept.
    if (Kind() == TTok::kClass && Peek().FKind == TTok::tSemi) {
      Next();
      Next();
      if (!forward) {
        // A forward class starts out as a child of TObject; ParseClassType replaces the inherited
        // data once the real parent is known. Its TClassInfo is reused then, so types that already
        // refer to it stay valid.
        TClassInfo* c = NewClassType(A, name, SysRef().FTObject);
        c->FDeclared = false;
        TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
        s->FType = c->FType;
        Declare(s, line, col);
        forwards.push_back({c, line, col});
      }
      continue;
    }
    const TType* t = nullptr;
    // "class of" is a class reference and belongs to ParseType. Other class types go to
    // ParseClassType, which declares the name itself, so nothing is declared here for them.
    if (Kind() == TTok::kClass && Peek().FKind != TTok::kOf) {
      t = ParseClassType(name, forward);
      if (!forward) {
        // declared before its body so that members can name it
      }
    } else {
      t = ParseType(name);
      // Types built without a name, such as static arrays, take the name of their declaration
      // here. A type that already has one, as with an alias of a named type, keeps it.
      if (t && t->FName.isEmpty()) const_cast<TType*>(t)->FName = name;
      TSymbol* early = FScope->FindLocal(Lower(name));
      // ParseRecordType may have declared this name already, with the same type object. Declaring
      // it again would turn a correct record into a redeclaration; a different type under the name
      // still goes through Declare.
      if (!(early && t && early->FType == t)) {
        TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
        s->FType = t ? t : T.Error;
        Declare(s, line, col);
      }
    }
    Expect(TTok::tSemi);
  }
  // The check waits until the section ends, because a class may be completed after other types
  // that use it. It applies to programs only and reports at the place of the forward declaration.
  if (FProgram)
    for (auto& [c, line, col] : forwards)
      if (!c->FDeclared) ErrorAt(QStringLiteral("Type '%1' is not yet completely defined").arg(c->FName), line, col);
}

void TCompiler::VarSection() {
  if (!FProgram) Fail(QStringLiteral("Variables cannot be declared here"));
  while (Kind() == TTok::tIdent) {
    // Names are collected with their positions first, because the type that they share comes only
    // after the last of them.
    std::vector<std::tuple<QString, int, int>> names;
    do {
      const int line = Tok().FLine, col = Tok().FCol;
      names.push_back({ExpectIdent(), line, col});
    } while (Accept(TTok::tComma));
    Expect(TTok::tColon);
    const TType* t = ParseType();
    TExpr* init = nullptr;
    const int iline = Tok().FLine;
    if (Accept(TTok::tEq)) {
      if ((t->FKind == TTypeKind::tkStaticArray || t->FKind == TTypeKind::tkRecord) && Kind() == TTok::tLParen)
        init = Const(t, AggregateConst(t));
      else init = Convert(Expression(), t);
    }
    Expect(TTok::tSemi);
    for (auto& [n, l, c] : names) {
      TSymbol* s = NewVar(n, t, l, c);
      if (init && !IsErr(init)) {
        TExpr* target = SlotExpr(t, s->FLevel, s->FSlot, false);
        // An initialiser becomes an assignment statement, queued in FInits. RoutineBody puts the
        // queue in front of the routine's first statement, so locals get their values on every
        // call, in declaration order. With "a, b: Integer = 5" two assignments are queued, one for
        // each variable.
        FInits.push_back(Stamp(A.Own<TAssignStmt>(target, init), iline));
      }
    }
  }
}

// Returns a type for the construct at the current token. Named records, enumerations, sets,
// subranges and dynamic arrays receive aName directly; other forms are left for the caller to
// name. Mistakes that leave the syntax intact are reported and answered with T.Error or a
// substitute, so callers need no null check for them.
const TType* TCompiler::ParseType(const QString& aName) {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Type too complex"));
  Accept(TTok::kPacked);
  switch (Kind()) {
    case TTok::kString:
      Next();
      if (Accept(TTok::tLBrack)) {
        // The length in string[N] must be constant but is not kept: such a type is the same
        // T.String as a plain string.
        ConstInt(Expression());
        Expect(TTok::tRBrack);
      }
      return T.String;
    case TTok::tCaret: {
      // Outside programs the pointer's target is parsed for syntax only, and the type becomes the
      // untyped T.Pointer.
      if (FProgram) Fail(QStringLiteral("Pointer types are not supported"));
      Next();
      ParseType();
      return T.Pointer;
    }
    case TTok::kInterface: Fail(QStringLiteral("Interfaces are not supported"));
    case TTok::kArray: {
      Next();
      if (Accept(TTok::tLBrack)) {
        std::vector<const TType*> ranges;
        do {
          const TType* it = ParseType();
          if (!it->IsOrdinal()) {
            Error(QStringLiteral("Ordinal type required"));
            it = T.Integer;
          }
          ranges.push_back(it);
        } while (Accept(TTok::tComma));
        Expect(TTok::tRBrack);
        Expect(TTok::kOf);
        const TType* elem = ParseType();
        // Built from the last range inwards to the first, since each new array wraps the one
        // before. For array[1..3, 0..1] of Char the first pass makes 0..1 of Char and the second
        // 1..3 of that, which equals array[1..3] of array[0..1] of Char.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
          TType* a = NewType(TTypeKind::tkStaticArray);
          a->FIndex = *it;
          a->FLow = (*it)->FLow;
          a->FHigh = (*it)->FHigh;
          if (a->FHigh - a->FLow + 1 > (std::int64_t(1) << 31) || a->FHigh < a->FLow) {
            Error(QStringLiteral("Data type too large"));
            a->FHigh = a->FLow;
          }
          a->FBase = elem;
          elem = a;
        }
        return elem;
      }
      Expect(TTok::kOf);
      // "array of const" maps to a single shared type and has no element type to parse.
      if (Accept(TTok::kConst)) return T.ArrayOfConst;
      const TType* elem = ParseType();
      TType* a = NewType(TTypeKind::tkDynArray, aName);
      a->FBase = elem;
      return a;
    }
    case TTok::kSet: {
      Next();
      Expect(TTok::kOf);
      const TType* e = ParseType();
      if (!e->IsOrdinal()) Error(QStringLiteral("Ordinal type required"));
      else if (e->FLow < 0 || (e->FHigh > 255 && e->FKind != TTypeKind::tkChar))
        Error(QStringLiteral("Sets may have at most 256 elements"));
      TType* s = NewType(TTypeKind::tkSet, aName);
      s->FBase = e;
      return s;
    }
    case TTok::kRecord: return ParseRecordType(aName);
    case TTok::kClass: {
      Next();
      Expect(TTok::kOf);
      const int line = Tok().FLine, col = Tok().FCol;
      const QString cn = ExpectIdent();
      TSymbol* s = Lookup(cn);
      if (!s || s->FKind != TSymbol::TKind::skType || s->FType->FKind != TTypeKind::tkClass) {
        ErrorAt(s ? QStringLiteral("Class type required") : QStringLiteral("Undeclared identifier: '%1'").arg(cn), line,
                col);
        return T.Error;
      }
      // "class of X" yields the reference type stored with X. It works for a class that is only
      // declared forward, as FDeclared is not tested here.
      return s->FType->FClass->FRefType;
    }
    case TTok::kProcedure:
    case TTok::kFunction: {
      const bool isFn = Kind() == TTok::kFunction;
      Next();
      return ParseProcType(isFn);
    }
    case TTok::tLParen: {
      Next();
      TType* e = NewType(TTypeKind::tkEnum, aName);
      e->FBase = nullptr;
      // next is the ordinal of the coming name and hi the largest so far, which becomes FHigh.
      // FEnumNames is indexed by ordinal, so gaps are filled with empty strings. For (a, b = 3,
      // c): a is 0, two empty names fill 1 and 2, b lands at 3, c at 4, and FHigh is 4.
      std::int64_t next = 0;
      std::int64_t hi = -1;
      do {
        const int line = Tok().FLine, col = Tok().FCol;
        const QString n = ExpectIdent();
        if (Accept(TTok::tEq)) next = ConstInt(Expression());
        while (e->FEnumNames.size() < next) e->FEnumNames << QString();
        e->FEnumNames << n;
        // Enumeration names become constants of the surrounding scope, not of the type, so two
        // enumerations in one scope compete for names.
        TSymbol* s = A.NewSymbol(TSymbol::TKind::skConst, n);
        s->FType = e;
        s->FConst = TValue::Int(next);
        Declare(s, line, col);
        hi = std::max(hi, next);
        ++next;
      } while (Accept(TTok::tComma));
      Expect(TTok::tRParen);
      e->FLow = 0;
      e->FHigh = hi;
      e->FSize = 1;
      return e;
    }
    case TTok::tIdent: {
      if (Peek().FKind == TTok::tLt) Fail(QStringLiteral("Generics are not supported"));
      TSymbol* s = Lookup(Tok().FText);
      // A nested type was declared under the single name "Outer.Inner" by ParseClassType, so it is
      // looked up by that joined text. All three tokens are consumed only once the lookup
      // succeeds; otherwise the cases below still see the untouched input.
      if (s && s->FKind == TSymbol::TKind::skType && s->FType->FKind == TTypeKind::tkClass &&
          Peek().FKind == TTok::tDot && Peek(2).FKind == TTok::tIdent) {
        // Outer.Inner
        if (TSymbol* n = Lookup(s->FType->FClass->FName + u'.' + Peek(2).FText);
            n && n->FKind == TSymbol::TKind::skType) {
          Next();
          Next();
          Next();
          return n->FType;
        }
      }
      // A name followed by ".." begins a subrange, as in Low..High, and must reach the expression
      // parser below. The same goes for a declared constant, which is no type and so falls through
      // as well.
      if (s && s->FKind == TSymbol::TKind::skType && Peek().FKind != TTok::tDotDot) {
        Next();
        return s->FType;
      }
      if (!s && Peek().FKind != TTok::tDotDot && Peek().FKind != TTok::tDot) {
        Error(QStringLiteral("Undeclared identifier: '%1'").arg(Tok().FText));
        Next();
        return T.Error;
      }
      [[fallthrough]];
    }
    default: {
      // a subrange of constants
      TExpr* lo = Expression();
      Expect(TTok::tDotDot);
      TExpr* hi = Expression();
      if (IsErr(lo) || IsErr(hi)) return T.Error;
      if (!lo->FType->IsOrdinal()) {
        Error(QStringLiteral("Ordinal type required"));
        return T.Error;
      }
      const TType* host = lo->FType->OrdinalHost();
      // An integer high bound keeps its own type, so that a large bound is not squeezed into the
      // narrower type of the low one. For other hosts the conversion makes both ends agree, so
      // that 'a'..5 is no valid pair.
      hi = Convert(hi, host->FKind == TTypeKind::tkInteger ? hi->FType : host);
      const std::int64_t a = ConstInt(lo), b = ConstInt(hi);
      if (b < a) Error(QStringLiteral("Low bound exceeds high bound"));
      // The copy from the host brings its layout and also overwrites the name, which is why FName
      // is set again afterwards, followed by the bounds.
      TType* t = NewType(host->FKind, aName);
      *t = *host;
      t->FName = aName;
      t->FBase = host->FKind == TTypeKind::tkInteger ? host : host;
      t->FLow = a;
      t->FHigh = b;
      // The base of an integer subrange depends on its bounds: 0..255 fits 32 bits and gets
      // T.Integer, while 0..5000000000 exceeds 2147483647 and gets T.Int64.
      if (host->FKind == TTypeKind::tkInteger)
        t->FBase = (a >= std::numeric_limits<std::int32_t>::min() && b <= std::numeric_limits<std::int32_t>::max())
                       ? T.Integer
                       : T.Int64;
      return t;
    }
  }
}

// The caller has already consumed the PROCEDURE or FUNCTION keyword; isFn only says whether a
// result type must follow. FOfObject separates method pointers from plain routine pointers, which
// may otherwise have the same signature.
const TType* TCompiler::ParseProcType(bool isFn) {
  auto* sig = A.NewSignature();
  if (Accept(TTok::tLParen)) {
    ParseParams(*sig);
    Expect(TTok::tRParen);
  }
  if (isFn) {
    Expect(TTok::tColon);
    sig->FResult = ParseType();
  }
  TType* t = NewType(TTypeKind::tkProc);
  t->FSig = sig;
  if (Accept(TTok::kOf)) {
    Expect(TTok::kObject);
    t->FOfObject = true;
  }
  return t;
}

const TType* TCompiler::ParseRecordType(const QString& aName) {
  const int line = Tok().FLine, col = Tok().FCol;
  Expect(TTok::kRecord);
  TType* t = NewType(TTypeKind::tkRecord, aName);
  // declared before its body so that its methods can name it
  if (!aName.isEmpty() && !FScope->FindLocal(Lower(aName))) {
    // If the name is already taken in this scope the step is left out, and TypeSection's own
    // Declare deals with the clash. Anonymous records have no name to declare.
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, aName);
    s->FType = t;
    Declare(s, line, col);
  }
  // The member table is created on first use, so a record with fields only keeps FMembers null.
  // Readers of FMembers have to test for that, as taken and RecordMethodDecl do.
  auto members = [&]() -> QHash<QString, TMember>& {
    if (!t->FMembers) t->FMembers = A.Own<QHash<QString, TMember>>();
    return *t->FMembers;
  };
  // Fields and other members live in two containers but share one name space, so both are
  // searched, without regard to case.
  auto taken = [&](const QString& n) {
    for (const TField& fl : t->FFields)
      if (Lower(fl.FName) == Lower(n)) return true;
    return t->FMembers && t->FMembers->contains(Lower(n));
  };
  while (Kind() != TTok::kEnd && Kind() != TTok::tEOF && Kind() != TTok::kCase) {
    if (Kind() == TTok::tIdent) {
      const QString low = Lower(Tok().FText);
      // Visibility words are skipped and not recorded, so record members are equally visible.
      if (low == QLatin1String("private") || low == QLatin1String("public") || low == QLatin1String("strict")) {
        Next();
        continue;
      }
      std::vector<std::tuple<QString, int, int>> names;
      do {
        const int l = Tok().FLine, c = Tok().FCol;
        names.push_back({ExpectIdent(), l, c});
      } while (Accept(TTok::tComma));
      Expect(TTok::tColon);
      const TType* ft = ParseType();
      for (auto& [n, l, c] : names) {
        if (taken(n)) ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(n), l, c);
        // The slot is the field's index in FFields. A redeclared name is added too after its
        // error, which keeps slots and indexes in step.
        t->FFields.push_back({n, ft, int(t->FFields.size())});
      }
      // The last field may lack its semicolon. The loop then stops and the END check below decides
      // whether the record really ended.
      if (!Accept(TTok::tSemi)) break;
      continue;
    }
    if (Kind() == TTok::kVar) {
      Next();
      continue;
    }
    if (Kind() == TTok::kProcedure || Kind() == TTok::kFunction || Kind() == TTok::kConstructor) {
      const TToken start = Tok();
      TRoutine* r = ParseHeader(nullptr, true, nullptr);
      // A name already used by methods is allowed, which lets overloads gather under one member. A
      // clash with a field, property or constant is an error.
      if (taken(r->FName) &&
          !(members().contains(Lower(r->FName)) && members()[Lower(r->FName)].FKind == TMember::TKind::mkMethod))
        ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName), r->FLine, r->FCol);
      r->FLevel = 1;
      r->FRecord = t;
      // A record constructor has no object to create: it runs as a procedure on the Self passed to
      // it, and FRecordCtor keeps the fact that it was written as a constructor.
      if (r->FKind == TRoutineKind::rkConstructor) {
        r->FKind = TRoutineKind::rkProcedure;
        r->FRecordCtor = true;
      }
      TParam self;
      self.FName = QStringLiteral("Self");
      self.FType = t;
      self.FMode = TParamMode::pmVar;
      // Self becomes a real first parameter, passed by reference so that the method changes the
      // caller's record. Code that counts or compares parameters must allow for it: a getter
      // without arguments has one entry here, and RecordMethodDecl removes the entry before
      // comparing.
      r->FSig.FParams.insert(r->FSig.FParams.begin(), self);
      TMember& m = members()[Lower(r->FName)];
      m.FKind = TMember::TKind::mkMethod;
      m.FMethods.push_back(r);
      // The routine has no body yet; it is queued with its first token, which carries the position
      // for later messages.
      FForwards.push_back({r, start});
      continue;
    }
    if (Kind() == TTok::kProperty) {
      Next();
      const int pl = Tok().FLine, pc = Tok().FCol;
      TProperty* p = A.NewProperty();
      p->FName = ExpectIdent();
      Expect(TTok::tColon);
      p->FType = ParseType();
      // Resolves the name after read or write, fields first. Only members parsed so far can be
      // found, so fields and getters must stand before the property that uses them.
      auto accessor = [&](bool write) {
        const int al = Tok().FLine, ac = Tok().FCol;
        const QString an = Lower(ExpectIdent());
        for (const TField& fl : t->FFields)
          if (Lower(fl.FName) == an) {
            (write ? p->FWriteField : p->FReadField) = fl.FSlot;
            return;
          }
        if (t->FMembers && t->FMembers->contains(an) && t->FMembers->value(an).FKind == TMember::TKind::mkMethod) {
          for (TRoutine* r : t->FMembers->value(an).FMethods)
            if (!write && r->FSig.FParams.size() == 1 && r->FSig.FResult) {
              p->FRead = r;
              return;
            }
          if (write) {
            ErrorAt(QStringLiteral("Record properties cannot be written through a method"), al, ac);
            return;
          }
        }
        ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(an), al, ac);
      };
      while (Kind() == TTok::tIdent) {
        const QString d = Lower(Tok().FText);
        if (d == QLatin1String("read")) {
          Next();
          accessor(false);
        } else if (d == QLatin1String("write")) {
          Next();
          accessor(true);
        } else break;
      }
      Expect(TTok::tSemi);
      if (taken(p->FName)) ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(p->FName), pl, pc);
      TMember m{TMember::TKind::mkProperty, {}, {}, p, TValue(), nullptr};
      members().insert(Lower(p->FName), m);
      continue;
    }
    if (Kind() == TTok::kConst) {
      Next();
      while (Kind() == TTok::tIdent) {
        const QString cn = ExpectIdent();
        Expect(TTok::tEq);
        TExpr* e = Expression();
        Expect(TTok::tSemi);
        TMember m{TMember::TKind::mkClassConst, {}, {}, nullptr, ConstValue(e), e->FType};
        members().insert(Lower(cn), m);
      }
      continue;
    }
    if (Kind() == TTok::kClass || Kind() == TTok::kDestructor)
      Fail(QStringLiteral("Class methods and destructors of records are not supported"));
    if (Kind() == TTok::kType) Fail(QStringLiteral("Nested types in records are not supported"));
    FailExpected(QStringLiteral("'END'"));
  }
  if (Kind() == TTok::kCase) Fail(QStringLiteral("Variant records are not supported"));
  Expect(TTok::kEnd);
  return t;
}

void TCompiler::ParseParams(TSignature& sig) {
  if (Kind() == TTok::tRParen) return;
  do {
    TParamMode mode = TParamMode::pmValue;
    if (Accept(TTok::kVar)) mode = TParamMode::pmVar;
    else if (Accept(TTok::kConst)) mode = TParamMode::pmConst;
    else if (IsIdent("out") && Peek().FKind == TTok::tIdent) {
      Next();
      mode = TParamMode::pmOut;
    }
    QStringList names;
    do {
      names << ExpectIdent();
    } while (Accept(TTok::tComma));
    // Without a type the parameter stays untyped, which is allowed for var, const and out. A value
    // parameter must have one, as the branch below enforces.
    const TType* t = T.Untyped;
    if (Accept(TTok::tColon)) {
      // In a parameter list "array of X" is an open array and not the dynamic array that ParseType
      // would build, so it has to be caught before ParseType is called.
      if (Kind() == TTok::kArray && Peek().FKind == TTok::kOf) {
        Next();
        Next();
        if (Accept(TTok::kConst)) t = T.ArrayOfConst;
        else {
          const TType* elem = ParseType();
          // "array of TVarRec" is the host's spelling of "array of const"
          t = elem->FName.compare(QLatin1String("TVarRec"), Qt::CaseInsensitive) == 0 &&
                      elem->FKind == TTypeKind::tkVariant
                  ? T.ArrayOfConst
                  : OpenArrayOf(elem);
        }
      } else {
        t = ParseType();
      }
    } else if (mode == TParamMode::pmValue) {
      FailExpected(QStringLiteral("':'"));
    }
    TValue def;
    bool hasDef = false;
    if (Accept(TTok::tEq)) {
      // The default must be constant and is converted to the parameter's type at once. It applies
      // to the whole group: "a, b: Integer = 3" gives both a default of 3.
      def = ConstValue(Convert(Expression(), t));
      hasDef = true;
    }
    for (const QString& n : names) {
      TParam p;
      p.FName = n;
      p.FType = t;
      p.FMode = mode;
      p.FHasDefault = hasDef;
      p.FDefault = def;
      sig.FParams.push_back(std::move(p));
    }
  } while (Accept(TTok::tSemi));
}

// Parses a routine heading from its keyword to the directives after the ';'.
TRoutine* TCompiler::ParseHeader(TClassInfo* aOwner, bool aInClassBody, QString* aQualifiedClass) {
  TRoutine* r = A.NewRoutine();
  r->FModule = FModule;
  bool isClassMethod = false;
  if (Accept(TTok::kClass)) isClassMethod = true;
  switch (Kind()) {
    case TTok::kProcedure: r->FKind = TRoutineKind::rkProcedure; break;
    case TTok::kFunction: r->FKind = TRoutineKind::rkFunction; break;
    case TTok::kConstructor: r->FKind = TRoutineKind::rkConstructor; break;
    case TTok::kDestructor: r->FKind = TRoutineKind::rkDestructor; break;
    default: FailExpected(QStringLiteral("'PROCEDURE'"));
  }
  Next();
  r->FIsClassMethod = isClassMethod;
  r->FLine = Tok().FLine;
  r->FCol = Tok().FCol;
  r->FName = ExpectIdent();
  // A dotted name is accepted outside class bodies only. For "TFoo.Bar" the first part goes to
  // aQualifiedClass and the second becomes the routine's name; a plain heading leaves
  // aQualifiedClass untouched, and RoutineDecl tells the two apart by that.
  if (!aInClassBody && Accept(TTok::tDot)) {
    if (aQualifiedClass) *aQualifiedClass = r->FName;
    r->FName = ExpectIdent();
  }
  (void)aOwner;
  if (Accept(TTok::tLParen)) {
    ParseParams(r->FSig);
    Expect(TTok::tRParen);
  }
  if (r->FKind == TRoutineKind::rkFunction) {
    if (Accept(TTok::tColon)) r->FSig.FResult = ParseType();
    else if (!aQualifiedClass || aQualifiedClass->isEmpty()) FailExpected(QStringLiteral("':'"));
  }
  Accept(TTok::tSemi);
  // directives
  while (Kind() == TTok::tIdent) {
    // Directives are ordinary identifiers, each with an optional semicolon after it. The first
    // word not in the list ends the loop unread, since it may be the next field or declaration.
    const QString d = Lower(Tok().FText);
    if (d == QLatin1String("overload")) r->FOverload = true;
    else if (d == QLatin1String("forward")) r->FForward = true;
    else if (d == QLatin1String("virtual") || d == QLatin1String("dynamic")) r->FVirtual = true;
    else if (d == QLatin1String("override")) {
      r->FVirtual = true;
      // -2 marks an override whose table slot is not known yet, because the parent is not
      // available here. ParseClassType replaces it with the slot of the overridden method, or with
      // -1 if there is none.
      r->FVmtIndex = -2;
    } else if (d == QLatin1String("abstract")) r->FAbstract = true;
    else if (d == QLatin1String("reintroduce") || d == QLatin1String("static") || d == QLatin1String("stdcall") ||
             d == QLatin1String("cdecl") || d == QLatin1String("register") || d == QLatin1String("inline") ||
             d == QLatin1String("pascal") || d == QLatin1String("safecall") || d == QLatin1String("final"))
      ;
    else break;
    Next();
    Accept(TTok::tSemi);
  }
  return r;
}

const TType* TCompiler::ParseClassType(const QString& name, TClassInfo* forward) {
  const int line = Tok().FLine, col = Tok().FCol;
  Expect(TTok::kClass);
  if (IsIdent("abstract") || IsIdent("sealed")) Next();
  TClassInfo* parent = SysRef().FTObject;
  if (Accept(TTok::tLParen)) {
    const int pl = Tok().FLine, pc = Tok().FCol;
    const QString pn = ExpectIdent();
    TSymbol* ps = Lookup(pn);
    if (!ps) ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(pn), pl, pc);
    else if (ps->FKind != TSymbol::TKind::skType || ps->FType->FKind != TTypeKind::tkClass)
      ErrorAt(QStringLiteral("Class type required"), pl, pc);
    else if (!ps->FType->FClass->FDeclared)
      ErrorAt(QStringLiteral("Type '%1' is not yet completely defined").arg(pn), pl, pc);
    else parent = ps->FType->FClass;
    while (Accept(TTok::tComma)) ExpectIdent();  // interfaces are accepted and ignored
    Expect(TTok::tRParen);
  }
  parent->EnsureMembers();  // a host class: its virtual methods before the copy of its table
  TClassInfo* c;
  if (forward) {
    // The object made for "class;" is filled in place, so references taken earlier stay valid.
    // What NewClassType derived from TObject must be replaced by the real parent's data before the
    // body is read, because new fields count on from FFieldCount and overrides refer to slots of
    // the parent's table.
    c = forward;
    c->FParent = parent;
    c->FFieldCount = parent->FFieldCount;
    c->FVmt = parent->FVmt;
    c->FHostBacked = parent->FHostBacked;
    c->FHostDeleter = parent->FHostDeleter;
    c->FDeclared = true;
  } else {
    c = NewClassType(A, name, parent);
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
    s->FType = c->FType;
    // The class is declared before its body so that its members can use its name as a type.
    Declare(s, line, col);
  }
  // The semicolon is left for TypeSection to consume; such a class has no END.
  if (Kind() == TTok::tSemi) return c->FType;  // "class(TParent);"
  TClassInfo* outerBody = FClassBody;
  FClassBody = c;
  // The destructor restores the enclosing class on each way out, including an abort that is thrown
  // on from the loop.
  struct TRestore {
    TClassInfo*& FRef;
    TClassInfo* FOld;
    ~TRestore() { FRef = FOld; }
  } restore{FClassBody, outerBody};
  while (Kind() != TTok::kEnd && Kind() != TTok::tEOF) {
    // Used twice: to detect a lack of progress after an error, and to find the first token of a
    // method heading.
    const size_t before = FPos;
    try {
      if (Kind() == TTok::tIdent) {
        const QString low = Lower(Tok().FText);
        if (low == QLatin1String("private") || low == QLatin1String("protected") || low == QLatin1String("public") ||
            low == QLatin1String("published") || low == QLatin1String("strict") || low == QLatin1String("automated")) {
          Next();
          continue;
        }
        // fields
        std::vector<std::tuple<QString, int, int>> names;
        do {
          const int l = Tok().FLine, cc = Tok().FCol;
          names.push_back({ExpectIdent(), l, cc});
        } while (Accept(TTok::tComma));
        Expect(TTok::tColon);
        const TType* ft = ParseType();
        Expect(TTok::tSemi);
        for (auto& [n, l, cc] : names) {
          const QString key = Lower(n);
          // Only the class's own members are checked, so a field may reuse an inherited name. A
          // duplicate is skipped without using up a slot.
          if (c->FMembers.contains(key)) {
            ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(n), l, cc);
            continue;
          }
          // Slots continue after the inherited fields: with a parent of two fields, the first new
          // field gets slot 2 and the next slot 3.
          TMember m{TMember::TKind::mkField, {n, ft, c->FFieldCount++}, {}, nullptr, TValue(), nullptr};
          c->FMembers.insert(key, m);
        }
        continue;
      }
      if (Kind() == TTok::kVar) {
        Next();
        continue;
      }
      if (Kind() == TTok::kType) {
        // nested types, named "Outer.Inner" in the enclosing scope
        Next();
        while (Kind() == TTok::tIdent && Peek().FKind == TTok::tEq) {
          const int tl = Tok().FLine, tc = Tok().FCol;
          const QString tn = ExpectIdent();
          Expect(TTok::tEq);
          if (Kind() == TTok::kClass) Fail(QStringLiteral("Nested classes are not supported"));
          const TType* nt = ParseType(tn);
          if (nt && nt->FName.isEmpty()) const_cast<TType*>(nt)->FName = tn;
          Expect(TTok::tSemi);
          // The dot cannot be part of an ordinary identifier, so the joined name cannot collide
          // with a plain type. ParseType puts the same text together to find it.
          TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, c->FName + u'.' + tn);
          s->FType = nt ? nt : T.Error;
          Declare(s, tl, tc);
        }
        continue;
      }
      // "class var" is kept out of this branch and ends in the error at the bottom of the loop.
      if (Kind() == TTok::kProcedure || Kind() == TTok::kFunction || Kind() == TTok::kConstructor ||
          Kind() == TTok::kDestructor || (Kind() == TTok::kClass && Peek().FKind != TTok::kVar)) {
        TRoutine* r = ParseHeader(c, true, nullptr);
        r->FLevel = 1;
        if (r->FVmtIndex == -2) {
          r->FVmtIndex = -1;
          const TMember* m = parent->Find(Lower(r->FName));
          TRoutine* base = nullptr;
          if (m && m->FKind == TMember::TKind::mkMethod)
            for (TRoutine* cand : m->FMethods)
              if (cand->FVmtIndex >= 0 && SameSignature(cand->FSig, r->FSig)) base = cand;
          if (!base && m && m->FKind == TMember::TKind::mkMethod)
            for (TRoutine* cand : m->FMethods)
              if (cand->FVmtIndex >= 0 && cand->FSig.FParams.size() == r->FSig.FParams.size()) base = cand;
          if (!base) ErrorAt(QStringLiteral("Method '%1' not found in base class").arg(r->FName), r->FLine, r->FCol);
          else r->FVmtIndex = base->FVmtIndex;
        }
        // An abstract method counts as defined so that no body is awaited. RoutineDecl still finds
        // it by signature if a body is written, and then reports the error.
        if (r->FAbstract) r->FDefined = true;
        AddMethod(c, r);
        FForwards.push_back({r, FToks[before]});
        continue;
      }
      if (Kind() == TTok::kProperty) {
        Next();
        const int pl = Tok().FLine, pc = Tok().FCol;
        TProperty* p = A.NewProperty();
        p->FName = ExpectIdent();
        if (Accept(TTok::tLBrack)) {
          TSignature sig;
          ParseParams(sig);
          // Index parameters reuse the parameter syntax, so "Items[Index: Integer]" is read by
          // ParseParams up to the closing bracket.
          p->FIndexParams = sig.FParams;
          Expect(TTok::tRBrack);
        }
        const TMember* inheritedProp = nullptr;
        if (Accept(TTok::tColon)) p->FType = ParseType();
        else {
          inheritedProp = parent->Find(Lower(p->FName));
          // A property without a type takes over the parent's whole definition, accessors and
          // index parameters included. The specifiers that follow then replace single parts, so
          // "property Count write SetCount;" keeps the inherited reader.
          if (inheritedProp && inheritedProp->FKind == TMember::TKind::mkProperty) *p = *inheritedProp->FProperty;
          else ErrorAt(QStringLiteral("Property '%1' does not exist in base class").arg(p->FName), pl, pc);
          if (!p->FType) p->FType = T.Error;
        }
        auto accessor = [&](bool write) {
          const int al = Tok().FLine, ac = Tok().FCol;
          const QString an = ExpectIdent();
          const TMember* m = c->Find(Lower(an));
          if (!m) {
            ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(an), al, ac);
            return;
          }
          if (m->FKind == TMember::TKind::mkField) {
            // A field cannot take an index, so an indexed property needs methods as accessors.
            if (!p->FIndexParams.empty()) {
              ErrorAt(QStringLiteral("Incompatible types"), al, ac);
              return;
            }
            (write ? p->FWriteField : p->FReadField) = m->FField.FSlot;
            return;
          }
          if (m->FKind == TMember::TKind::mkMethod) {
            // Accessors are chosen by parameter count; the first match wins. For Items[Index] the
            // getter needs one parameter and a result, and the setter two, the last being the new
            // value. Unlike record methods, class methods do not list Self among their parameters,
            // so nothing is added for it.
            const size_t want = p->FIndexParams.size() + (write ? 1 : 0);
            for (TRoutine* r : m->FMethods)
              if (r->FSig.FParams.size() == want && (write || r->FSig.FResult)) {
                (write ? p->FWrite : p->FRead) = r;
                return;
              }
          }
          ErrorAt(QStringLiteral("Incompatible types"), al, ac);
        };
        while (Kind() == TTok::tIdent) {
          const QString d = Lower(Tok().FText);
          if (d == QLatin1String("read")) {
            Next();
            accessor(false);
          } else if (d == QLatin1String("write")) {
            Next();
            accessor(true);
          } else if (d == QLatin1String("default")) {
            Next();
            // "default" has two meanings. Followed by an expression it gives a stored default,
            // which must be constant but is not kept. Directly before the semicolon, on an indexed
            // property, it makes this the class's default property.
            if (Kind() != TTok::tSemi) ConstValue(Expression());
            else if (!p->FIndexParams.empty()) {
              p->FDefault = true;
              c->FDefaultProperty = p;
            }
          } else if (d == QLatin1String("stored") || d == QLatin1String("index")) {
            Next();
            Expression();
          } else if (d == QLatin1String("nodefault")) Next();
          else break;
        }
        Expect(TTok::tSemi);
        // The default marker may also stand after the property's semicolon, with a semicolon of
        // its own.
        if (IsIdent("default")) {
          Next();
          Expect(TTok::tSemi);
          p->FDefault = true;
          c->FDefaultProperty = p;
        }
        TMember m{TMember::TKind::mkProperty, {}, {}, p, TValue(), nullptr};
        c->FMembers.insert(Lower(p->FName), m);
        continue;
      }
      if (Kind() == TTok::kConst) {
        Next();
        while (Kind() == TTok::tIdent) {
          const QString cn = ExpectIdent();
          Expect(TTok::tEq);
          TExpr* e = Expression();
          Expect(TTok::tSemi);
          TMember m{TMember::TKind::mkClassConst, {}, {}, nullptr, ConstValue(e), e->FType};
          c->FMembers.insert(Lower(cn), m);
        }
        continue;
      }
      FailExpected(QStringLiteral("'END'"));
    } catch (const TAbort&) {
      if (ErrorsFull()) throw;
      // END is a stopping point too, so an error in the last member does not swallow the rest of
      // the program. The loop then ends normally and the class is closed below.
      SkipTo({TTok::tSemi, TTok::kEnd});
      Accept(TTok::tSemi);
      if (FPos == before) Next();
    }
  }
  Expect(TTok::kEnd);
  return c->FType;
}

void TCompiler::RoutineDecl() {
  const TToken start = Tok();
  QString clsName;
  TRoutine* r = ParseHeader(nullptr, false, &clsName);
  // Level 1 is the outermost; a routine declared inside another lies one level deeper than the
  // routine around it.
  const int level = FCtx && FCtx->FRoutine ? FCtx->FLevel + 1 : 1;
  r->FLevel = level;
  if (!clsName.isEmpty()) {
    // implementation of a method declared in a class
    TSymbol* cs = Lookup(clsName);
    if (cs && cs->FKind == TSymbol::TKind::skType && cs->FType->FKind == TTypeKind::tkRecord) {
      RecordMethodDecl(r, cs->FType, start.FLine, start.FCol);
      return;
    }
    if (!cs || cs->FKind != TSymbol::TKind::skType || cs->FType->FKind != TTypeKind::tkClass) {
      ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(clsName), start.FLine, start.FCol);
      // The class is unknown, but the body is still parsed and thrown away, which puts the parser
      // behind its END and avoids a chain of follow-up errors.
      SkipTo({TTok::kBegin});
      if (Kind() == TTok::kBegin) {
        CompoundStmt();
        Accept(TTok::tSemi);
      }
      return;
    }
    TClassInfo* c = cs->FType->FClass;
    auto it = c->FMembers.find(Lower(r->FName));
    TRoutine* decl = nullptr;
    if (it != c->FMembers.end() && it->FKind == TMember::TKind::mkMethod) {
      for (TRoutine* m : it->FMethods)
        if (!m->FDefined && (m->FSig.FParams.empty() == r->FSig.FParams.empty() || it->FMethods.size() == 1)) {
          if (it->FMethods.size() == 1 || SameSignature(m->FSig, r->FSig) ||
              (r->FSig.FParams.empty() && !r->FSig.FResult)) {
            decl = m;
            break;
          }
        }
      // The second pass includes methods already defined, so that a second body or a body for an
      // abstract method gets its own message and not "Method identifier expected".
      if (!decl)
        for (TRoutine* m : it->FMethods)
          if (SameSignature(m->FSig, r->FSig)) decl = m;
    }
    if (!decl) {
      ErrorAt(QStringLiteral("Method identifier expected"), r->FLine, r->FCol);
      // The body is compiled in the context of the class even though no declaration matches, so
      // errors inside it are still found.
      decl = r;
      decl->FOwner = c;
    } else if (decl->FAbstract) {
      ErrorAt(QStringLiteral("Abstract methods must not have an implementation"), r->FLine, r->FCol);
    }
    // The declared routine is compiled, not r: parameter names, types and modes come from the
    // class declaration, and the heading parsed here served only to find it.
    RoutineBody(decl, c);
    return;
  }
  // a plain routine: complete a forward declaration or declare a new one
  TRoutine* target = r;
  if (TSymbol* s = FScope->FindLocal(Lower(r->FName)); s && s->FKind == TSymbol::TKind::skRoutine) {
    for (TRoutine* old : s->FRoutines)
      if (!old->FDefined && !old->IsHost() &&
          (SameSignature(old->FSig, r->FSig) || (r->FSig.FParams.empty() && s->FRoutines.size() == 1))) {
        target = old;
        break;
      }
    // Two routines may share a name if the new one or the first one is marked overload; with
    // neither marked it is a redeclaration.
    if (target == r && !r->FOverload && !s->FRoutines.empty() && !s->FRoutines[0]->FOverload)
      ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName), r->FLine, r->FCol);
  } else if (TSymbol* s2 = FScope->FindLocal(Lower(r->FName))) {
    (void)s2;
    ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName), r->FLine, r->FCol);
  }
  // Entered into the scope before the body is compiled, so that the routine can call itself.
  if (target == r) AddRoutineToScope(A, FScope, r);
  // Interface headings have no body after them, so they are treated as forward and queued for a
  // later implementation.
  if (FInterface) r->FForward = true;
  if (r->FForward && target == r) {
    FForwards.push_back({r, start});
    return;
  }
  RoutineBody(target, nullptr);
}

// The body of a method declared in a record: matched by name and parameters after Self.
void TCompiler::RecordMethodDecl(TRoutine* r, const TType* rec, int line, int col) {
  TRoutine* decl = nullptr;
  if (rec->FMembers) {
    auto it = rec->FMembers->constFind(Lower(r->FName));
    if (it != rec->FMembers->constEnd() && it->FKind == TMember::TKind::mkMethod) {
      for (TRoutine* m : it->FMethods) {
        if (m->FDefined) continue;
        // The copy is needed because Self must stay in the declared signature, while a heading
        // such as "procedure TRec.Move(x: Integer)" lists only x. Without the erase, two
        // parameters would be compared with one.
        TSignature own = m->FSig;
        own.FParams.erase(own.FParams.begin());
        if (it->FMethods.size() == 1 || SameSignature(own, r->FSig) || (r->FSig.FParams.empty() && !r->FSig.FResult)) {
          decl = m;
          break;
        }
      }
    }
  }
  if (!decl) {
    ErrorAt(QStringLiteral("Method identifier expected"), line, col);
    SkipTo({TTok::kBegin});
    if (Kind() == TTok::kBegin) {
      CompoundStmt();
      Accept(TTok::tSemi);
    }
    return;
  }
  RoutineBody(decl, nullptr, rec);
}

void TCompiler::RoutineBody(TRoutine* r, TClassInfo* cls, const TType* rec) {
  TNestGuard nest(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Routines nested too deeply"));
  if (r->FDefined && !r->FAbstract) {
    Error(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName));
  }
  TRoutineCtx ctx;
  ctx.FRoutine = r;
  // Methods run at level 1 wherever the class or record was declared, so the routine's own level
  // is set to match.
  ctx.FLevel = cls || rec ? 1 : r->FLevel;
  if (cls || rec) r->FLevel = 1;
  ctx.FRecord = rec;
  // Slot 0 is reserved for Result and slot 1 for Self, used or not. With three parameters the
  // first free slot for a local variable is 5.
  ctx.FNextSlot = 2 + int(r->FSig.FParams.size());
  ctx.FClass = cls;
  ctx.FClassMethod = r->FIsClassMethod;
  ctx.FOuter = FCtx;
  TScope* saved = FScope;
  // A new scope inside the current one: parameters and locals may hide outer names, and the outer
  // names stay reachable.
  FScope = A.NewScope(FScope);
  ctx.FScope = FScope;
  TRoutineCtx* savedCtx = FCtx;
  FCtx = &ctx;
  // A with block around the declaration does not reach into the routine, so the list starts empty
  // and is put back at the end.
  auto savedWith = std::move(FWith);
  FWith.clear();
  for (size_t i = 0; i < r->FSig.FParams.size(); ++i) {
    const TParam& p = r->FSig.FParams[i];
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, p.FName);
    s->FType = p.FType;
    s->FLevel = ctx.FLevel;
    s->FSlot = r->ParamSlot(int(i));
    s->FByRef = p.IsByRef();
    s->FReadOnly = p.FMode == TParamMode::pmConst;
    Declare(s, r->FLine, r->FCol);
  }
  if (r->FSig.FResult) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, QStringLiteral("Result"));
    s->FType = r->FSig.FResult;
    s->FLevel = ctx.FLevel;
    s->FSlot = 0;
    FScope->FNames.insert(QStringLiteral("result"), s);
  }
  // Only class methods come here. In a record method Self is the first parameter and was declared
  // by the loop above. In a class method declared with "class", Self is the class reference and
  // not an instance.
  if (cls) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, QStringLiteral("Self"));
    s->FType = r->FIsClassMethod ? cls->FRefType : cls->FType;
    s->FLevel = ctx.FLevel;
    s->FSlot = 1;
    FScope->FNames.insert(QStringLiteral("self"), s);
  }
  // Set before the body is parsed, so a routine whose body fails still counts as defined, and a
  // second body is reported as a redeclaration.
  r->FDefined = true;
  // Initialisers of the surrounding routine may already be queued. They are set aside because this
  // routine, and those nested in it, would otherwise insert them into their own bodies.
  auto savedInits = std::move(FInits);
  FInits.clear();
  try {
    DeclSections(true);
    TCompound* body = CompoundStmt();
    // The queued assignments go in front of the first statement, in the order of declaration.
    if (!FInits.empty()) body->FList.insert(body->FList.begin(), FInits.begin(), FInits.end());
    r->FBody = body;
    Expect(TTok::tSemi);
  } catch (const TAbort&) {
    FInits = std::move(savedInits);
    FCtx = savedCtx;
    FScope = saved;
    FWith = std::move(savedWith);
    r->FFrameSize = std::max(r->FFrameSize, ctx.FNextSlot);
    throw;
  }
  FInits = std::move(savedInits);
  // The frame covers Result, Self, the parameters and each slot handed out while the body was
  // compiled, so it can be fixed only now.
  r->FFrameSize = ctx.FNextSlot;
  FCtx = savedCtx;
  FScope = saved;
  FWith = std::move(savedWith);
}

}  // namespace vlx::pascal::comp
