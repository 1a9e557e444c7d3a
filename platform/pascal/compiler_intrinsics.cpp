// Built-in routines of the language that take any type or a var argument; compiled inline.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Turns a call of a built-in routine into an expression node. The table pairs each source name
// with an id, and the compiler switches on the id carried by the symbol: it parses the arguments,
// checks their count and types, then returns either a constant or a node whose lambda does the
// work against a frame at run time. Nodes built only from constant operands are mostly handed to
// Fold at once. Write and WriteLn have their own argument syntax and leave before the general
// path. Random and Randomize share one generator state that outlives any single run.
enum TIntrinsicId {
  iLength = 1,
  iSetLength,
  iHigh,
  iLow,
  iCopy,
  iDelete,
  iInsert,
  iPos,
  iInc,
  iDec,
  iOrd,
  iChr,
  iSucc,
  iPred,
  iOdd,
  iAbs,
  iSqr,
  iSqrt,
  iSin,
  iCos,
  iArcTan,
  iExp,
  iLn,
  iRound,
  iTrunc,
  iInt,
  iFrac,
  iRandom,
  iRandomize,
  iAssigned,
  iInclude,
  iExclude,
  iConcat,
  iUpCase,
  iWrite,
  iWriteLn,
  iAssert,
  iSizeOf,
  iExit,
  iBreak,
  iContinue,
  iStringOfChar,
  iPi,
};

// Built once, on the first call. Each pair carries its own id, so the order of the entries has no
// effect on which routine a name selects.
const std::vector<std::pair<const char*, int>>& IntrinsicNames() {
  static const std::vector<std::pair<const char*, int>> names = {
      {"Length", iLength},
      {"SetLength", iSetLength},
      {"High", iHigh},
      {"Low", iLow},
      {"Copy", iCopy},
      {"Delete", iDelete},
      {"Insert", iInsert},
      {"Pos", iPos},
      {"Inc", iInc},
      {"Dec", iDec},
      {"Ord", iOrd},
      {"Chr", iChr},
      {"Succ", iSucc},
      {"Pred", iPred},
      {"Odd", iOdd},
      {"Abs", iAbs},
      {"Sqr", iSqr},
      {"Sqrt", iSqrt},
      {"Sin", iSin},
      {"Cos", iCos},
      {"ArcTan", iArcTan},
      {"Exp", iExp},
      {"Ln", iLn},
      {"Round", iRound},
      {"Trunc", iTrunc},
      {"Int", iInt},
      {"Frac", iFrac},
      {"Random", iRandom},
      {"Randomize", iRandomize},
      {"Assigned", iAssigned},
      {"Include", iInclude},
      {"Exclude", iExclude},
      {"Concat", iConcat},
      {"UpCase", iUpCase},
      {"Write", iWrite},
      {"WriteLn", iWriteLn},
      {"Assert", iAssert},
      {"SizeOf", iSizeOf},
      {"Exit", iExit},
      {"Break", iBreak},
      {"Continue", iContinue},
      {"StringOfChar", iStringOfChar},
      {"Pi", iPi},
  };
  return names;
}

// One state for the whole process, so scripts share a single sequence. It starts from a fixed
// non-zero value: without Randomize every process start yields the same numbers, and a zero state
// would stay zero for good.
std::uint64_t& RandomState() {
  static std::uint64_t state = 0x2545F4914F6CDD1DULL;
  return state;
}
// One xorshift step. x is a reference, so the three shifts update the shared state in place and
// the new state is also the result.
std::uint64_t NextRandom() {
  std::uint64_t& x = RandomState();
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

// Text of one Write/WriteLn argument, with optional width and decimals.
QString WriteText(TRuntime& rt, const TType* t, const TValue& v, int width, int decimals) {
  QString s;
  switch (t->FKind) {
    case TTypeKind::tkBoolean: s = v.AsInt() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
    case TTypeKind::tkChar: s = QString(QChar(char16_t(v.I()))); break;
    case TTypeKind::tkFloat:
      // Negative decimals mean that none were given, which selects the general format; zero is a
      // real request for no digits after the point.
      s = decimals >= 0 ? rtl::FloatToStrF(v.F(), rtl::TFloatFormat::ffFixed, 18, decimals) : rtl::FloatToStr(v.F());
      break;
    case TTypeKind::tkEnum:
    case TTypeKind::tkInteger: s = QString::number(v.I()); break;
    default: s = v.AsString(); break;
  }
  (void)rt;
  // Width is a minimum and pads on the left: 42 with width 5 becomes three spaces and 42. Longer
  // text is kept whole, and a zero or negative width changes nothing.
  if (width > s.size()) s = QString(width - s.size(), u' ') + s;
  return s;
}

// Expects the routine name to be consumed already, as the next token it tests is the opening
// parenthesis. line and col are those of the call. A rejected call is reported and comes back as
// an error node, so the caller can go on parsing.
TExpr* TCompiler::Intrinsic(TSymbol* sym, int line, int col) {
  const int id = sym->FIntrinsic;
  const QString name = sym->FName;
  // Counts are checked after the closing parenthesis has been read, so the message is placed at
  // the call and not at the current token. Each case must return Err() when this yields false,
  // before it indexes args.
  auto need = [&](size_t have, size_t lo, size_t hi) {
    if (have < lo) {
      ErrorAt(QStringLiteral("Not enough actual parameters"), line, col);
      return false;
    }
    if (have > hi) {
      ErrorAt(QStringLiteral("Too many actual parameters"), line, col);
      return false;
    }
    return true;
  };
  // arguments; High/Low/SizeOf also take a type name
  std::vector<TExpr*> args;
  // Set when the first argument was a type name. args then still receives a placeholder constant
  // of that type, so the count checks see one argument.
  const TType* typeArg = nullptr;
  if (id == iWrite || id == iWriteLn) {
    // w and d stay null when the source gives no width or decimals.
    struct TW {
      TExpr* e;
      TExpr* w;
      TExpr* d;
    };
    std::vector<TW> items;
    if (Accept(TTok::tLParen)) {
      // Both the parentheses and their content are optional, so WriteLn and WriteLn() each give an
      // empty item list and print just the line end.
      if (Kind() != TTok::tRParen) {
        do {
          TExpr* e = Expression();
          TExpr* w = nullptr;
          TExpr* d = nullptr;
          // Reads value:width:decimals, as in x:8:2. Decimals can only follow a width.
          if (Accept(TTok::tColon)) {
            w = Convert(Expression(), T.Integer);
            if (Accept(TTok::tColon)) d = Convert(Expression(), T.Integer);
          }
          // These kinds have no text form. An argument that already failed is skipped to avoid a
          // second message, and parsing goes on so that later arguments are checked too.
          if (!IsErr(e) && (e->FType->FKind == TTypeKind::tkClass || e->FType->FKind == TTypeKind::tkRecord ||
                            e->FType->FKind == TTypeKind::tkSet || e->FType->FKind == TTypeKind::tkDynArray ||
                            e->FType->FKind == TTypeKind::tkStaticArray || e->FType->FKind == TTypeKind::tkVoid))
            Error(QStringLiteral("Illegal type in Write/Writeln statement"));
          items.push_back({e, w, d});
        } while (Accept(TTok::tComma));
      }
      Expect(TTok::tRParen);
    }
    const bool ln = id == iWriteLn;
    // items is captured by value because the local vector is gone by the time the node runs.
    return A.Own<TFnExpr>(T.Void, [items, ln](TFrame& f) {
      QString out;
      for (const TW& it : items) {
        TValue v = it.e->Eval(f);
        // Width 0 and decimals -1 stand for absent ones. The pieces are joined before anything is
        // printed, so an exception raised by a later argument leaves no partial output from this
        // statement.
        out += WriteText(*f.FRt, it.e->FType, v, it.w ? int(it.w->EvalInt(f)) : 0, it.d ? int(it.d->EvalInt(f)) : -1);
      }
      if (ln) out += QStringLiteral("\r\n");
      // Without a print callback the arguments have still been evaluated, so their side effects
      // happen either way.
      if (f.FRt->FPrint && !out.isEmpty()) f.FRt->FPrint(out);
      return TValue();
    });
  }
  if (Accept(TTok::tLParen)) {
    if (Kind() != TTok::tRParen) {
      do {
        // Only the first argument may be a type name. The string type is a keyword token and has
        // no symbol to look up, hence the separate test for it.
        if ((id == iHigh || id == iLow || id == iSizeOf) && args.empty() &&
            (Kind() == TTok::tIdent || Kind() == TTok::kString)) {
          TSymbol* s = Kind() == TTok::kString ? nullptr : Lookup(Tok().FText);
          if (Kind() == TTok::kString || (s && s->FKind == TSymbol::TKind::skType)) {
            // The name must be the entire argument. In SizeOf(Integer(x)) the token after the name
            // is another parenthesis, so it is left to Expression as a cast.
            if (Peek().FKind == TTok::tRParen || Peek().FKind == TTok::tComma) {
              typeArg = Kind() == TTok::kString ? T.String : s->FType;
              Next();
              args.push_back(Const(typeArg, TValue()));
              // In a do-while loop this jumps to the condition, so the comma after the type name
              // is still consumed.
              continue;
            }
            // Looks four tokens ahead without consuming any. If Outer.Inner turns out not to be a
            // type, for instance a class constant, Expression can still parse it from the start.
            if (s && s->FType->FKind == TTypeKind::tkClass && Peek().FKind == TTok::tDot &&
                Peek(2).FKind == TTok::tIdent && (Peek(3).FKind == TTok::tRParen || Peek(3).FKind == TTok::tComma)) {
              // a nested type: Outer.Inner
              TSymbol* n = Lookup(s->FType->FClass->FName + u'.' + Peek(2).FText);
              if (n && n->FKind == TSymbol::TKind::skType) {
                typeArg = n->FType;
                // Steps over the outer name, the dot and the inner name.
                Next();
                Next();
                Next();
                args.push_back(Const(typeArg, TValue()));
                continue;
              }
            }
          }
        }
        args.push_back(Expression());
      } while (Accept(TTok::tComma));
    }
    Expect(TTok::tRParen);
  }
  // A failed argument ends the call here, so the cases below need not test the parsed arguments
  // again, only the results of their own conversions.
  for (TExpr* a : args)
    if (IsErr(a)) return Err();
  // Wraps an action as a node of type Void. The function is copied into the node and runs after
  // this method has returned, so the lambdas passed in must capture by value, never by reference.
  auto voidFn = [&](std::function<void(TFrame&)> fn) {
    return A.Own<TFnExpr>(T.Void, [fn](TFrame& f) {
      fn(f);
      return TValue();
    });
  };
  // Guards each use of Addr: routines that change an argument need storage to write to, which a
  // constant or a computed value lacks.
  auto lvalue = [&](TExpr* e) {
    if (!e->IsLValue()) {
      Error(QStringLiteral("Variable required"));
      return false;
    }
    return true;
  };
  // Shared by the one-argument maths routines. It takes a plain function pointer, so the lambdas
  // given to it cannot capture anything; a routine that has to raise a script error needs the
  // frame and builds its own node instead.
  auto floatFn = [&](double (*fn)(double)) -> TExpr* {
    if (!need(args.size(), 1, 1)) return Err();
    TExpr* a = Convert(args[0], T.Extended);
    if (IsErr(a)) return a;
    auto* n = A.Own<TFloatFnExpr>(T.Extended, [a, fn](TFrame& f) { return fn(a->EvalFloat(f)); });
    n->FConst = a->FConst;
    return n->FConst ? Fold(n) : n;
  };
  switch (id) {
    case iLength: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = args[0];
      const TType* t = a->FType;
      TExpr* n = nullptr;
      // String-like operands are converted to String first, so that EvalStr applies. The result
      // counts UTF-16 units, not visible characters.
      if (IsStrLike(t)) {
        a = Convert(a, T.String);
        n = A.Own<TIntFnExpr>(T.Integer, [a](TFrame& f) { return std::int64_t(a->EvalStr(f).size()); });
      } else if (t->FKind == TTypeKind::tkStaticArray) {
        // The bounds are part of the type, so the argument is never evaluated: for array[3..7]
        // this is 7 - 3 + 1 = 5.
        return Const(T.Integer, TValue::Int(t->FHigh - t->FLow + 1));
      } else if (t->FKind == TTypeKind::tkDynArray || t->FKind == TTypeKind::tkOpenArray ||
                 t->FKind == TTypeKind::tkArrayOfConst) {
        n = A.Own<TIntFnExpr>(T.Integer, [a](TFrame& f) {
          TValue v = a->Eval(f);
          const TAggregate* ag = AsAggregate(v);
          // An empty dynamic array may have no aggregate at all, so null counts as length 0.
          return ag ? std::int64_t(ag->FItems.size()) : 0;
        });
      } else {
        Error(QStringLiteral("Incompatible types"));
        return Err();
      }
      n->FConst = a->FConst;
      return n->FConst ? Fold(n) : n;
    }
    case iSetLength: {
      // The target plus one to seven lengths, one for each dimension.
      if (!need(args.size(), 2, 8)) return Err();
      TExpr* a = args[0];
      if (!lvalue(a)) return Err();
      std::vector<TExpr*> dims;
      for (size_t i = 1; i < args.size(); ++i) dims.push_back(Convert(args[i], T.Int64));
      if (a->FType->FKind == TTypeKind::tkString) {
        if (dims.size() != 1) {
          Error(QStringLiteral("Too many actual parameters"));
          return Err();
        }
        TExpr* n = dims[0];
        // The length is evaluated and checked before the string is touched, so a raised error
        // leaves the old text intact. The upper limit is 268435456 characters. Growth is filled
        // with spaces.
        return voidFn([a, n](TFrame& f) {
          const std::int64_t len = n->EvalInt(f);
          if (len < 0) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
          if (len > (1 << 28)) RaiseScript(*f.FRt, QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
          a->Addr(f)->StrForAppend().resize(qsizetype(len), QChar(u' '));
        });
      }
      if (a->FType->FKind != TTypeKind::tkDynArray) {
        Error(QStringLiteral("Incompatible types"));
        return Err();
      }
      const TType* at = a->FType;
      return voidFn([a, at, dims](TFrame& f) {
        std::vector<std::int64_t> sizes;
        // All sizes are evaluated and checked before any level is resized, so a bad inner size
        // cannot leave the array half changed. The limit of 16777216 applies to each dimension
        // separately.
        for (TExpr* d : dims) {
          const std::int64_t n = d->EvalInt(f);
          if (n < 0) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
          if (n > (1 << 24)) RaiseScript(*f.FRt, QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
          sizes.push_back(n);
        }
        // Calls itself once per nested array, which is why it is a std::function captured by
        // reference. SetLength(a, 2, 3) sizes the outer array to 2 at level 0, then each of its
        // two items to 3 at level 1.
        std::function<void(TValue*, const TType*, size_t)> resize = [&](TValue* v, const TType* t, size_t level) {
          const std::int64_t n = sizes[level];
          TAggregate* old = AsAggregate(*v);
          TAggregate* ag = old;
          // Copy on write: an aggregate that other values also hold is duplicated first, so they
          // keep their length and items. The copied inner arrays are then shared as well, and the
          // recursion detaches them in the same way.
          if (!old || old->RefCount() > 1) {
            ag = new TAggregate(t);
            if (old) ag->FItems = old->FItems;
            *v = TValue::Heap(ag);
          }
          // An empty innermost array is stored as a cleared value with no aggregate, the form that
          // Length, High and Copy read as size 0.
          if (n == 0 && level + 1 == sizes.size()) {
            v->Clear();
            return;
          }
          const size_t oldSize = ag->FItems.size();
          ag->FItems.resize(size_t(n));
          // Existing items survive a resize; only the added ones get the default of the element
          // type.
          for (size_t i = oldSize; i < size_t(n); ++i) ag->FItems[i] = DefaultValue(t->FBase);
          if (level + 1 < sizes.size() && t->FBase->FKind == TTypeKind::tkDynArray)
            for (auto& item : ag->FItems) resize(&item, t->FBase, level + 1);
        };
        resize(a->Addr(f), at, 0);
      });
    }
    case iHigh:
    case iLow: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = args[0];
      const TType* t = typeArg ? typeArg : a->FType;
      const bool high = id == iHigh;
      // The bounds come from the type, even when a variable was passed, so the argument is not
      // evaluated. The constant keeps the operand's type and is built as a char, boolean or
      // integer value to match it.
      if (t->IsOrdinal()) {
        const TType* h = t;
        std::int64_t lo = h->FLow, hi = h->FHigh;
        return Const(t, t->FKind == TTypeKind::tkChar      ? TValue::Char(char16_t(high ? hi : lo))
                        : t->FKind == TTypeKind::tkBoolean ? TValue::Bool(high)
                                                           : TValue::Int(high ? hi : lo));
      }
      if (t->FKind == TTypeKind::tkStaticArray) {
        // The result has the array's index type where there is one, so an array indexed by an enum
        // yields enum values.
        return Const(t->FIndex ? t->FIndex : T.Integer, TValue::Int(high ? t->FHigh : t->FLow));
      }
      // From here on the answer depends on a value. A bare type name of a string or dynamic array
      // has none, so it is rejected.
      if (typeArg) {
        Error(QStringLiteral("Ordinal type required"));
        return Err();
      }
      if (t->FKind == TTypeKind::tkString) {
        // Strings count from 1, so High equals the length. For an empty string it is 0, below Low,
        // and a loop from Low to High runs zero times.
        if (!high) return Const(T.Integer, TValue::Int(1));
        return A.Own<TIntFnExpr>(T.Integer, [a](TFrame& f) { return std::int64_t(a->EvalStr(f).size()); });
      }
      if (t->FKind == TTypeKind::tkDynArray || t->FKind == TTypeKind::tkOpenArray ||
          t->FKind == TTypeKind::tkArrayOfConst) {
        if (!high) return Const(T.Integer, TValue::Int(0));
        return A.Own<TIntFnExpr>(T.Integer, [a](TFrame& f) {
          TValue v = a->Eval(f);
          const TAggregate* ag = AsAggregate(v);
          // These arrays count from 0, so an empty or missing one gives -1.
          return ag ? std::int64_t(ag->FItems.size()) - 1 : -1;
        });
      }
      Error(QStringLiteral("Ordinal type required"));
      return Err();
    }
    case iCopy: {
      if (!need(args.size(), 1, 3)) return Err();
      TExpr* a = args[0];
      // Arrays are handled first because they may be copied whole with a single argument, and
      // their start index counts from 0. Strings need at least a start index, which the second
      // count check enforces.
      if (a->FType->FKind == TTypeKind::tkDynArray) {
        TExpr* i = args.size() > 1 ? Convert(args[1], T.Int64) : Const(T.Int64, TValue::Int(0));
        TExpr* n = args.size() > 2 ? Convert(args[2], T.Int64)
                                   : Const(T.Int64, TValue::Int(std::numeric_limits<std::int32_t>::max()));
        const TType* at = a->FType;
        return A.Own<TFnExpr>(at, [a, i, n, at](TFrame& f) {
          TValue v = a->Eval(f);
          const TAggregate* src = AsAggregate(v);
          // A negative start becomes 0 without shortening the count. With 5 items, start 3 and
          // count 10, the count is cut to min(10, 5 - 3) = 2; a start past the end leaves 0.
          std::int64_t from = std::max<std::int64_t>(0, i->EvalInt(f));
          std::int64_t cnt = n->EvalInt(f);
          const std::int64_t size = src ? std::int64_t(src->FItems.size()) : 0;
          if (from > size) from = size;
          cnt = std::max<std::int64_t>(0, std::min(cnt, size - from));
          // Also covers a null source, so src is never dereferenced below.
          if (cnt == 0) return TValue();
          // The items go into a new aggregate, so changing the length or an element of the copy
          // leaves the source array alone.
          auto* ag = new TAggregate(at);
          ag->FItems.assign(src->FItems.begin() + from, src->FItems.begin() + from + cnt);
          return TValue::Heap(ag);
        });
      }
      if (!need(args.size(), 2, 3)) return Err();
      a = Convert(a, T.String);
      TExpr* i = Convert(args[1], T.Int64);
      // Without a count, the largest 32-bit integer stands for "to the end"; the copy routine gets
      // it as an ordinary count.
      TExpr* n = args.size() > 2 ? Convert(args[2], T.Int64)
                                 : Const(T.Int64, TValue::Int(std::numeric_limits<std::int32_t>::max()));
      if (IsErr(a) || IsErr(i) || IsErr(n)) return Err();
      auto* r = A.Own<TStrFnExpr>(
          T.String, [a, i, n](TFrame& f) { return rtl::Copy(a->EvalStr(f), i->EvalInt(f), n->EvalInt(f)); });
      r->FConst = a->FConst && i->FConst && n->FConst;
      return r->FConst ? Fold(r) : r;
    }
    case iDelete: {
      if (!need(args.size(), 3, 3)) return Err();
      TExpr* s = args[0];
      // lvalue has already reported an operand that is no variable, so the type message is given
      // only for real variables.
      if (!lvalue(s) || s->FType->FKind != TTypeKind::tkString) {
        if (s->IsLValue()) Incompatible(T.String, s->FType);
        return Err();
      }
      TExpr* i = Convert(args[1], T.Int64);
      TExpr* n = Convert(args[2], T.Int64);
      return voidFn([s, i, n](TFrame& f) {
        // Index and count are evaluated before the address is taken, since either expression may
        // call script code that changes the string.
        const std::int64_t a = i->EvalInt(f), b = n->EvalInt(f);
        rtl::Delete(s->Addr(f)->StrForAppend(), a, b);
      });
    }
    case iInsert: {
      if (!need(args.size(), 3, 3)) return Err();
      TExpr* src = Convert(args[0], T.String);
      TExpr* s = args[1];
      if (!lvalue(s) || s->FType->FKind != TTypeKind::tkString) {
        if (s->IsLValue()) Incompatible(T.String, s->FType);
        return Err();
      }
      TExpr* i = Convert(args[2], T.Int64);
      return voidFn([src, s, i](TFrame& f) {
        // The source text is held in its own QString before the target is opened for writing, so
        // Insert(s, s, 2) inserts the unmodified text.
        const QString a = src->EvalStr(f);
        const std::int64_t k = i->EvalInt(f);
        rtl::Insert(a, s->Addr(f)->StrForAppend(), k);
      });
    }
    case iPos: {
      if (!need(args.size(), 2, 3)) return Err();
      TExpr* sub = Convert(args[0], T.String);
      TExpr* s = Convert(args[1], T.String);
      // Positions count from 1, so the default offset starts the search at the first character.
      TExpr* off = args.size() > 2 ? Convert(args[2], T.Int64) : Const(T.Int64, TValue::Int(1));
      if (IsErr(sub) || IsErr(s) || IsErr(off)) return Err();
      auto* r = A.Own<TIntFnExpr>(T.Integer, [sub, s, off](TFrame& f) {
        const QString a = sub->EvalStr(f);
        const QString b = s->EvalStr(f);
        return std::int64_t(rtl::Pos(a, b, off->EvalInt(f)));
      });
      r->FConst = sub->FConst && s->FConst && off->FConst;
      return r->FConst ? Fold(r) : r;
    }
    case iInc:
    case iDec: {
      if (!need(args.size(), 1, 2)) return Err();
      TExpr* v = args[0];
      if (!lvalue(v)) return Err();
      if (!v->FType->IsOrdinal()) {
        Error(QStringLiteral("Ordinal type required"));
        return Err();
      }
      TExpr* n = args.size() > 1 ? Convert(args[1], T.Int64) : Const(T.Int64, TValue::Int(1));
      const bool inc = id == iInc;
      const TType* t = v->FType->OrdinalHost();
      const TValueKind kind = t->FKind == TTypeKind::tkChar      ? TValueKind::vkChar
                              : t->FKind == TTypeKind::tkBoolean ? TValueKind::vkBool
                                                                 : TValueKind::vkInt;
      // Shortcut for local variables held as integers of at least 4 bytes: it works on the frame
      // slot directly and skips the address lookup. Chars, booleans and narrower types take the
      // general route below.
      if (auto* lv = dynamic_cast<TLocalVar*>(v); lv && kind == TValueKind::vkInt && t->FSize >= 4) {
        const int slot = lv->FSlot;
        return voidFn([slot, n, inc, t](TFrame& f) {
          TValue& x = f.FSlots[slot];
          const std::int64_t d = n->EvalInt(f);
          x.SetInt(Narrow(inc ? x.I() + d : x.I() - d, t));
        });
      }
      // The step is evaluated before the address is taken, so script code run by the step
      // expression cannot leave a stale pointer.
      return voidFn([v, n, inc, t, kind](TFrame& f) {
        const std::int64_t d = n->EvalInt(f);
        TValue* x = v->Addr(f);
        std::int64_t r = inc ? x->I() + d : x->I() - d;
        if (t->FKind == TTypeKind::tkInteger) r = Narrow(r, t);
        // Chars and booleans are rebuilt so the value keeps its kind. A char wraps at 16 bits: Dec
        // on #0 gives #65535. A boolean is true for any non-zero result, so Dec turns True into 1
        // - 1 = False, and False into -1, which is True.
        if (kind == TValueKind::vkChar) *x = TValue::Char(char16_t(r));
        else if (kind == TValueKind::vkBool) *x = TValue::Bool(r != 0);
        else x->SetInt(r);
      });
    }
    case iOrd:
    case iChr:
    case iSucc:
    case iPred:
    case iOdd: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = args[0];
      if (!a->FType->IsOrdinal()) {
        Error(QStringLiteral("Ordinal type required"));
        return Err();
      }
      // Ord yields Int64 only for 8-byte hosts. Chr keeps the low 16 bits, so Chr(65601) is 65601
      // - 65536 = 65, the letter A.
      TIntFnExpr* n;
      if (id == iOrd)
        n = A.Own<TIntFnExpr>(a->FType->OrdinalHost()->FSize >= 8 ? T.Int64 : T.Integer,
                              [a](TFrame& f) { return a->EvalInt(f); });
      else if (id == iChr)
        n = A.Own<TIntFnExpr>(T.Char, [a](TFrame& f) { return std::int64_t(std::uint16_t(a->EvalInt(f))); });
      else if (id == iOdd) {
        // Testing the low bit also works for negative numbers: -3 & 1 is 1. This case returns by
        // itself because its node is a boolean one and does not fit n.
        auto* b = A.Own<TBoolFn>(T.Boolean, [a](TFrame& f) { return (a->EvalInt(f) & 1) != 0; });
        b->FConst = a->FConst;
        return b->FConst ? Fold(b) : b;
      } else {
        // The result keeps the operand's own type, so the successor of an enum value is still of
        // that enum.
        const std::int64_t d = id == iSucc ? 1 : -1;
        n = A.Own<TIntFnExpr>(a->FType, [a, d](TFrame& f) { return a->EvalInt(f) + d; });
      }
      n->FConst = a->FConst;
      return n->FConst ? Fold(n) : n;
    }
    case iAbs:
    case iSqr: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = args[0];
      TExpr* n;
      const bool abs = id == iAbs;
      // Integers stay integers and are computed in 64 bits. A variant takes the floating path,
      // whatever it holds, because its content is unknown at compile time.
      if (a->FType->FKind == TTypeKind::tkInteger)
        n = A.Own<TIntFnExpr>(a->FType->OrdinalHost()->FSize >= 8 ? T.Int64 : T.Integer, [a, abs](TFrame& f) {
          const std::int64_t v = a->EvalInt(f);
          return abs ? (v < 0 ? -v : v) : v * v;
        });
      else if (a->FType->FKind == TTypeKind::tkFloat || a->FType->FKind == TTypeKind::tkVariant) {
        a = Convert(a, T.Extended);
        n = A.Own<TFloatFnExpr>(T.Extended, [a, abs](TFrame& f) {
          const double v = a->EvalFloat(f);
          return abs ? std::fabs(v) : v * v;
        });
      } else {
        Error(QStringLiteral("Incompatible types"));
        return Err();
      }
      n->FConst = a->FConst;
      return n->FConst ? Fold(n) : n;
    }
    case iSqrt: return floatFn([](double x) { return std::sqrt(x); });
    case iSin: return floatFn([](double x) { return std::sin(x); });
    case iCos: return floatFn([](double x) { return std::cos(x); });
    case iArcTan: return floatFn([](double x) { return std::atan(x); });
    case iExp: return floatFn([](double x) { return std::exp(x); });
    // Left unfolded even for a constant argument, since the error has to be raised through the
    // frame's runtime when the script reaches the call.
    case iLn: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = Convert(args[0], T.Extended);
      if (IsErr(a)) return a;
      return A.Own<TFloatFnExpr>(T.Extended, [a](TFrame& f) {
        const double v = a->EvalFloat(f);
        // Written as a negation so that NaN is refused along with zero and negative numbers.
        if (!(v > 0))
          RaiseScript(*f.FRt, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return std::log(v);
      });
    }
    case iInt: return floatFn([](double x) { return std::trunc(x); });
    // The sign follows the operand: -2.75 - (-2) = -0.75.
    case iFrac: return floatFn([](double x) { return x - std::trunc(x); });
    case iRound:
    case iTrunc: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = Convert(args[0], T.Extended);
      if (IsErr(a)) return a;
      const bool round = id == iRound;
      auto* n = A.Own<TIntFnExpr>(T.Int64, [a, round](TFrame& f) -> std::int64_t {
        const double v = a->EvalFloat(f);
        // With the default rounding mode, 2.5 rounds to 2 and 3.5 to 4, while truncation turns 2.9
        // into 2 and -2.9 into -2.
        const double r = round ? std::nearbyint(v) : std::trunc(v);  // Round: halves to even
        // The limit lies just inside the 64-bit range, because converting a double outside that
        // range is undefined in C++. The negated test also catches NaN.
        if (!(r >= -9.2e18 && r <= 9.2e18))
          RaiseScript(*f.FRt, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return std::int64_t(r);
      });
      n->FConst = a->FConst;
      return n->FConst ? Fold(n) : n;
    }
    case iRandom: {
      if (!need(args.size(), 0, 1)) return Err();
      // Keeps the top 53 bits and divides by 2^53, so the result is at least 0 and below 1.
      // Neither form of Random is marked constant: folding would freeze one draw into the program.
      if (args.empty())
        return A.Own<TFloatFnExpr>(T.Extended, [](TFrame&) { return double(NextRandom() >> 11) / 9007199254740992.0; });
      TExpr* a = Convert(args[0], T.Int64);
      return A.Own<TIntFnExpr>(T.Integer, [a](TFrame& f) -> std::int64_t {
        const std::int64_t n = a->EvalInt(f);
        // Gives 0 to n - 1. A zero or negative limit returns 0 without advancing the generator,
        // which also avoids a modulo by zero.
        return n <= 0 ? 0 : std::int64_t(NextRandom() % std::uint64_t(n));
      });
    }
    case iRandomize:
      if (!need(args.size(), 0, 0)) return Err();
      // The product is formed first, then the low bit is set, so the new state can never be zero
      // and stall the generator.
      return voidFn(
          [](TFrame&) { RandomState() = std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 2654435761ULL | 1; });
    case iAssigned: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = args[0];
      // A direct reference to a routine is known to be assigned, so the answer is a constant and
      // the routine is not called.
      if (auto* ref = dynamic_cast<TRoutineRef*>(a)) {
        (void)ref;
        return Const(T.Boolean, TValue::Bool(true));
      }
      return A.Own<TBoolFn>(T.Boolean, [a](TFrame& f) {
        TValue v = a->Eval(f);
        if (const TObjectObj* o = AsObject(v)) return !o->FFreed || true;
        return !v.IsEmpty();
      });
    }
    case iInclude:
    case iExclude: {
      if (!need(args.size(), 2, 2)) return Err();
      TExpr* s = args[0];
      if (!lvalue(s) || s->FType->FKind != TTypeKind::tkSet) {
        if (s->IsLValue()) Error(QStringLiteral("Incompatible types"));
        return Err();
      }
      // A set without an element type takes the argument unconverted.
      TExpr* e = s->FType->FBase ? Convert(args[1], s->FType->FBase) : args[1];
      if (IsErr(e)) return e;
      const bool inc = id == iInclude;
      return voidFn([s, e, inc](TFrame& f) {
        const std::int64_t v = e->EvalInt(f);
        TValue* p = s->Addr(f);
        // The change goes into a new set object, so other values that share the old one keep their
        // members. A missing set counts as empty. The old bits are copied before the variable is
        // overwritten, since that may release the old object.
        TSetObj* old = AsSet(*p);
        auto* n = new TSetObj;
        if (old) std::copy(old->FBits, old->FBits + 4, n->FBits);
        if (inc) n->Include(v);
        else n->Exclude(v);
        *p = TValue::Heap(n);
      });
    }
    case iConcat: {
      if (args.empty()) {
        // Called only for its message, as no arguments at all is the one wrong count here.
        need(0, 1, 1);
        return Err();
      }
      TExpr* r = args[0];
      // Builds the same tree as the plus operator, from the left: Concat(a, b, c) is (a + b) + c.
      // The final conversion matters for a single argument, which passes through no operator.
      for (size_t i = 1; i < args.size(); ++i) r = Binary(TTok::tPlus, r, args[i], line, col);
      return Convert(r, T.String);
    }
    case iUpCase: {
      if (!need(args.size(), 1, 1)) return Err();
      TExpr* a = Convert(args[0], T.Char);
      if (IsErr(a)) return a;
      auto* n = A.Own<TIntFnExpr>(T.Char, [a](TFrame& f) -> std::int64_t {
        const std::int64_t c = a->EvalInt(f);
        // Only a to z change, for example 97 - 32 = 65; accented and other letters come back as
        // they are.
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
      });
      n->FConst = a->FConst;
      return n->FConst ? Fold(n) : n;
    }
    case iAssert: {
      if (!need(args.size(), 1, 2)) return Err();
      TExpr* c = Convert(args[0], T.Boolean);
      TExpr* m = args.size() > 1 ? Convert(args[1], T.String) : nullptr;
      // The module index and the line are fixed at compile time, because the frame does not supply
      // the position of the call.
      const int mod = FModule;
      return voidFn([c, m, mod, line](TFrame& f) {
        // The message expression is evaluated only after a failure, so its cost and side effects
        // are absent while the condition holds.
        if (c->EvalBool(f)) return;
        QString msg = m ? m->EvalStr(f) : QStringLiteral("Assertion failure");
        // Without a module list, or with an index past its end, the name is left empty and the
        // error is still raised.
        const QString module = f.FRt->FModules && mod < f.FRt->FModules->size() ? f.FRt->FModules->at(mod) : QString();
        RaiseScript(*f.FRt, QStringLiteral("EAssertionFailed"),
                    QStringLiteral("%1 (%2, line %3)").arg(msg, module).arg(line));
      });
    }
    case iSizeOf: {
      if (!need(args.size(), 1, 1)) return Err();
      // Only the type matters, so the operand is never evaluated. The sizes are the nominal ones
      // of the language, not the memory a TValue takes.
      const TType* t = typeArg ? typeArg : args[0]->FType;
      int size = 8;
      switch (t->FKind) {
        case TTypeKind::tkInteger: size = t->OrdinalHost()->FSize; break;
        case TTypeKind::tkBoolean: size = 1; break;
        case TTypeKind::tkChar: size = 2; break;
        case TTypeKind::tkEnum: size = 1; break;
        case TTypeKind::tkFloat:
          size = t->FFloatKind == TFloatKind::fkSingle ? 4 : t->FFloatKind == TFloatKind::fkExtended ? 10 : 8;
          break;
        case TTypeKind::tkVariant: size = 16; break;
        case TTypeKind::tkSet: size = 32; break;
        default: size = 8; break;
      }
      return Const(T.Integer, TValue::Int(size));
    }
    case iStringOfChar: {
      if (!need(args.size(), 2, 2)) return Err();
      TExpr* c = Convert(args[0], T.Char);
      TExpr* n = Convert(args[1], T.Int64);
      if (IsErr(c) || IsErr(n)) return Err();
      return A.Own<TStrFnExpr>(T.String, [c, n](TFrame& f) {
        const std::int64_t k = n->EvalInt(f);
        if (k > (1 << 28)) RaiseScript(*f.FRt, QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
        // A count of zero or less gives an empty string, and the character expression is then not
        // evaluated.
        return k <= 0 ? QString() : QString(qsizetype(k), QChar(char16_t(c->EvalInt(f))));
      });
    }
    case iPi:
      if (!need(args.size(), 0, 0)) return Err();
      return Const(T.Extended, TValue::Float(3.14159265358979323846));
    // These names are known but produce no value, so using one inside an expression is an error at
    // the position of the name.
    case iExit:
    case iBreak:
    case iContinue:
      ErrorAt(QStringLiteral("Statement expected, but expression of type 'procedure' found"), line, col);
      return Err();
    default: ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), line, col); return Err();
  }
}

}  // namespace vlx::pascal::comp
