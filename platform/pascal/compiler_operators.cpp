// Operator nodes and the binary and unary operators.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Turns parsed operators into arena-owned expression nodes and defines the nodes that evaluate
// them. TCompiler::Binary and Unary first settle their operands with Materialize, then choose a
// node by operand kind, testing variants before the static kinds. A node carries FConst when its
// operands are constant, and the local fold helpers hand such nodes to Fold, so the flag must be
// set before folding. At run time a node pulls its operands through the typed Eval methods with
// the frame passed down. Failures then surface as script exceptions raised through the frame's
// runtime, while type mismatches are reported during compilation and yield an Err node.
[[noreturn]] void DivByZero(TFrame& f) {
  RaiseScript(*f.FRt, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
}

// TOut: the type a store narrows the result to, computed in the same node.
template <TBinOp OP, class TOut = std::int64_t>
class TIntBin final : public TIntBinBase {
 public:
  TIntBin(const TType* t, TExpr* l, TExpr* r) : TIntBinBase(t), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  std::int64_t EvalInt(TFrame& f) override { return std::int64_t(TOut(Compute(f))); }
  // Builds a twin of this node that wraps to the width of host, so a store needs no separate
  // narrowing step. The twin shares FL and FR with this node. A nullptr result tells the caller
  // that no such twin exists and it must narrow by other means.
  TExpr* Narrowed(TArena& A, const TType* t, const TType* host) override {
    // Shifts are excluded because Compute reads their width from FType, and rebuilding the node
    // under type t could change the shift itself. A node that already narrows is not narrowed
    // again.
    if constexpr (OP == TBinOp::opShl || OP == TBinOp::opShr || !std::is_same_v<TOut, std::int64_t>) {
      return nullptr;
    } else {
      switch (host->FSize) {
        case 1:
          // The cast gives both arms of the conditional a common type, since the signed and
          // unsigned instantiations are unrelated classes.
          return host->FSigned ? static_cast<TExpr*>(A.Own<TIntBin<OP, std::int8_t>>(t, FL, FR))
                               : A.Own<TIntBin<OP, std::uint8_t>>(t, FL, FR);
        case 2:
          return host->FSigned ? static_cast<TExpr*>(A.Own<TIntBin<OP, std::int16_t>>(t, FL, FR))
                               : A.Own<TIntBin<OP, std::uint16_t>>(t, FL, FR);
        case 4:
          return host->FSigned ? static_cast<TExpr*>(A.Own<TIntBin<OP, std::int32_t>>(t, FL, FR))
                               : A.Own<TIntBin<OP, std::uint32_t>>(t, FL, FR);
        default: return nullptr;
      }
    }
  }
  // Both operands are evaluated into locals first, left before right, so side effects in the
  // operands keep source order and a zero divisor is detected only after both have run.
  std::int64_t Compute(TFrame& f) {
    const std::int64_t a = FL->EvalInt(f);
    const std::int64_t b = FR->EvalInt(f);
    // Addition, subtraction and multiplication go through unsigned arithmetic because signed
    // overflow is undefined in C++. The largest Int64 plus 1 therefore wraps to the smallest.
    if constexpr (OP == TBinOp::opAdd) return std::int64_t(std::uint64_t(a) + std::uint64_t(b));
    else if constexpr (OP == TBinOp::opSub) return std::int64_t(std::uint64_t(a) - std::uint64_t(b));
    else if constexpr (OP == TBinOp::opMul) return std::int64_t(std::uint64_t(a) * std::uint64_t(b));
    else if constexpr (OP == TBinOp::opDiv) {
      if (b == 0) DivByZero(f);
      // Dividing the smallest Int64 by -1 overflows and can trap on the processor, so the quotient
      // is formed by an unsigned negation, which wraps back to the same smallest value. Other
      // quotients truncate toward zero: -7 div 2 is -3.
      if (b == -1) return std::int64_t(0 - std::uint64_t(a));
      return a / b;
    } else if constexpr (OP == TBinOp::opMod) {
      if (b == 0) DivByZero(f);
      // Any integer is divisible by -1, so the remainder is 0 and the trapping division is
      // avoided. Otherwise the remainder takes the sign of the left operand: -7 mod 2 is -1.
      if (b == -1) return 0;
      return a % b;
    } else if constexpr (OP == TBinOp::opAnd) return a & b;
    else if constexpr (OP == TBinOp::opOr) return a | b;
    else if constexpr (OP == TBinOp::opXor) return a ^ b;
    else if constexpr (OP == TBinOp::opShl) {
      // C++ leaves a shift by a negative count or by 64 and more undefined, so those counts yield
      // 0.
      if (b < 0 || b > 63) return 0;
      const std::uint64_t v = std::uint64_t(a) << b;
      if (FType->FSize >= 8) return std::int64_t(v);
      // The shift ran in 64 bits, so a 32-bit result has to be cut and extended again by its
      // signedness. 1 shl 31 becomes -2147483648 as a signed type and 2147483648 as an unsigned
      // one; 1 shl 40 becomes 0.
      return FType->FSigned ? std::int64_t(std::int32_t(v)) : std::int64_t(std::uint32_t(v));
    } else {
      // shr is a logical shift of the operand's width
      if (b < 0 || b > 63) return 0;
      // Dropping the sign extension first keeps the upper 32 bits from shifting into the result.
      // For a 32-bit -8, the value is 4294967288, and shr 1 gives 2147483644.
      std::uint64_t ua = FType->FSize >= 8 ? std::uint64_t(a) : std::uint64_t(std::uint32_t(a));
      return std::int64_t(ua >> b);
    }
  }
  TValue Eval(TFrame& f) override { return TValue::Int(EvalInt(f)); }
  double EvalFloat(TFrame& f) override { return double(EvalInt(f)); }
  TExpr *FL, *FR;
};

// The operator is a template argument, so each comparison has its own node class and Compare
// receives a constant operator. The operands are compared as signed 64-bit values.
template <TCmpOp OP>
class TIntCmp final : public TBoolExpr {
 public:
  TIntCmp(const TType* t, TExpr* l, TExpr* r) : TBoolExpr(t), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  bool EvalBool(TFrame& f) override {
    const std::int64_t a = FL->EvalInt(f);
    const std::int64_t b = FR->EvalInt(f);
    return Compare(OP, a, b);
  }
  TExpr *FL, *FR;
};

class TFloatCmp final : public TBoolExpr {
 public:
  TFloatCmp(const TType* t, TCmpOp op, TExpr* l, TExpr* r) : TBoolExpr(t), FOp(op), FL(l), FR(r) {
    FConst = l->FConst && r->FConst;
  }
  bool EvalBool(TFrame& f) override { return Compare(FOp, FL->EvalFloat(f), FR->EvalFloat(f)); }
  TCmpOp FOp;
  TExpr *FL, *FR;
};

// Equality uses the direct QString tests, and only the ordering operators need the three-way
// compare, whose sign is then tested against 0. The order follows UTF-16 code units rather than a
// locale, so 'B' sorts before 'a' (66 against 97).
class TStrCmp final : public TBoolExpr {
 public:
  TStrCmp(const TType* t, TCmpOp op, TExpr* l, TExpr* r) : TBoolExpr(t), FOp(op), FL(l), FR(r) {
    FConst = l->FConst && r->FConst;
  }
  bool EvalBool(TFrame& f) override {
    const QString a = FL->EvalStr(f);
    const QString b = FR->EvalStr(f);
    if (FOp == TCmpOp::cEq) return a == b;
    if (FOp == TCmpOp::cNe) return a != b;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return Compare(FOp, c, 0);
  }
  TCmpOp FOp;
  TExpr *FL, *FR;
};

class TAndOr final : public TBoolExpr {
 public:
  TAndOr(const TType* t, bool isAnd, TExpr* l, TExpr* r) : TBoolExpr(t), FAnd(isAnd), FL(l), FR(r) {
    FConst = l->FConst && r->FConst;
  }
  bool EvalBool(TFrame& f) override {
    // Evaluation short-circuits: the right operand does not run when the left one decides the
    // result. Conditions such as a nil test followed by a member access depend on this.
    return FAnd ? (FL->EvalBool(f) && FR->EvalBool(f)) : (FL->EvalBool(f) || FR->EvalBool(f));
  }
  bool FAnd;
  TExpr *FL, *FR;
};

// Settles an operand whose meaning was left open by the parser. A bare routine name becomes a call
// without arguments, and a constructor expression goes to SetCtor with no target type. Other nodes
// come back unchanged, so a repeated call is harmless for them. A reference without a recorded
// line reports at the current token.
TExpr* TCompiler::Materialize(TExpr* e) {
  if (auto* ref = dynamic_cast<TRoutineRef*>(e))
    return CallRoutines(ref->FRoutines, ref->FSelf, ref->FSelfIsClass, false, {}, ref->FRoutines[0]->FName,
                        ref->FLine ? ref->FLine : Tok().FLine, ref->FLine ? ref->FCol : Tok().FCol);
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) return SetCtor(ctor, nullptr);
  return e;
}

TExpr* TCompiler::Binary(TTok op, TExpr* l, TExpr* r, int aLine, int aCol) {
  // This has to precede reading FType, because the rules below must see the type of the call's
  // result and not of the routine reference.
  l = Materialize(l);
  r = Materialize(r);
  // An operand that already failed gives Err without a new message, so one mistake is not reported
  // again at each enclosing operator.
  if (IsErr(l) || IsErr(r)) return Err();
  const TType* lt = l->FType;
  const TType* rt = r->FType;
  auto opError = [&]() -> TExpr* {
    ErrorAt(QStringLiteral("Operator not applicable to this operand type"), aLine, aCol);
    return Err();
  };
  const bool lv = lt->FKind == TTypeKind::tkVariant, rvv = rt->FKind == TTypeKind::tkVariant;
  // With a variant on either side the real kinds are known only at run time, so VariantBinary
  // decides then. Comparisons are typed Boolean at compile time, which lets them serve directly as
  // conditions.
  if (lv || rvv) {
    if (op == TTok::kIn) return opError();
    const bool cmp =
        op == TTok::tEq || op == TTok::tNe || op == TTok::tLt || op == TTok::tLe || op == TTok::tGt || op == TTok::tGe;
    const TType* rtype = cmp ? T.Boolean : T.Variant;
    TExpr* n =
        A.Own<TFnExpr>(rtype, [op, l, r](TFrame& f) { return VariantBinary(*f.FRt, op, l->Eval(f), r->Eval(f)); });
    n->FConst = l->FConst && r->FConst;
    return n->FConst ? Fold(n) : n;
  }
  const bool li = lt->FKind == TTypeKind::tkInteger, ri = rt->FKind == TTypeKind::tkInteger;
  const bool lnum = lt->IsNumeric(), rnum = rt->IsNumeric();
  // +, -, *, div and mod compute in 64 bits; a store narrows to its type
  auto arithType = [&]() -> const TType* { return T.Int64; };
  // The bitwise operators yield Int64 when either operand's host type takes 8 bytes, otherwise
  // Integer.
  auto intType = [&]() -> const TType* {
    if (lt->OrdinalHost()->FSize >= 8 || rt->OrdinalHost()->FSize >= 8) return T.Int64;
    return T.Integer;
  };
  // shifts keep the width and signedness of their left operand (at least 32 bits)
  auto shiftType = [&]() -> const TType* {
    const TType* h = lt->OrdinalHost();
    if (h->FSize >= 8) return h->FSigned ? T.Int64 : T.UInt64;
    return h->FSigned ? T.Integer : T.Cardinal;
  };
  auto fold = [&](TExpr* n) { return n->FConst ? Fold(n) : n; };
  switch (op) {
    case TTok::tPlus:
      if (IsStrLike(lt) && IsStrLike(rt)) {
        // A chain folds as it is parsed: the left operand is a node of this chain only, so it
        // grows in place, keeping compile memory linear in the source.
        auto* lc = dynamic_cast<TConstExpr*>(l);
        // Only a left side that is already a string constant grows in place. In 'a' + 'b' + 'c'
        // with character literals, the first plus goes through TConcat and folds to 'ab'; the
        // second plus then lands here and extends that node to 'abc'.
        if (lc && lt->FKind == TTypeKind::tkString && lc->FValue.IsString() && r->FConst) {
          auto* rc = static_cast<TConstExpr*>(Fold(r));
          lc->FValue.SMut() +=
              rt->FKind == TTypeKind::tkChar ? QString(QChar(char16_t(rc->FValue.I()))) : StrOf(rc->FValue);
          return lc;
        }
        if (auto* chain = dynamic_cast<TConcat*>(l)) {
          // For a + b + c the node made for a + b simply gains a third part, so the chain stays
          // one flat list, which MakeAssign relies on to recognise appending. Characters are
          // converted because the parts are evaluated as strings.
          chain->FParts.push_back(rt->FKind == TTypeKind::tkChar ? Convert(r, T.String) : r);
          chain->FConst = false;
          return chain;
        }
        auto* c = A.Own<TConcat>(T.String);
        auto addPart = [&](TExpr* x) {
          // A concatenation on the right, as in a + (b + c), is spliced in part by part, giving
          // the same flat list as a + b + c.
          if (auto* inner = dynamic_cast<TConcat*>(x))
            c->FParts.insert(c->FParts.end(), inner->FParts.begin(), inner->FParts.end());
          else c->FParts.push_back(x->FType->FKind == TTypeKind::tkChar ? Convert(x, T.String) : x);
        };
        addPart(l);
        addPart(r);
        c->FConst = l->FConst && r->FConst;
        return fold(c);
      }
      [[fallthrough]];
    case TTok::tMinus:
    case TTok::tStar:
      if (lt->FKind == TTypeKind::tkSet && rt->FKind == TTypeKind::tkSet) {
        // A set type without a base, where FBase is null, takes the type of the other operand.
        const TType* st = lt->FBase ? lt : rt;
        TExpr* n = A.Own<TFnExpr>(st, [op, l, r](TFrame& f) {
          TValue a = l->Eval(f), b = r->Eval(f);
          auto* res = new TSetObj;
          const TSetObj* x = AsSet(a);
          const TSetObj* y = AsSet(b);
          for (int i = 0; i < 4; ++i) {
            // A null set object counts as empty, so a missing side contributes zero bits. For
            // words 6 and 12, plus gives 14, minus gives 2 and star gives 4.
            std::uint64_t u = x ? x->FBits[i] : 0, v = y ? y->FBits[i] : 0;
            res->FBits[i] = op == TTok::tPlus ? (u | v) : op == TTok::tMinus ? (u & ~v) : (u & v);
          }
          return TValue::Heap(res);
        });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      // Integer pairs must be tested before the general numeric case below, otherwise they would
      // be computed in double and lose exactness beyond 53 bits.
      if (li && ri) {
        const TType* t = arithType();
        if (op == TTok::tPlus) return fold(A.Own<TIntBin<TBinOp::opAdd>>(t, l, r));
        if (op == TTok::tMinus) return fold(A.Own<TIntBin<TBinOp::opSub>>(t, l, r));
        return fold(A.Own<TIntBin<TBinOp::opMul>>(t, l, r));
      }
      if (lnum && rnum) {
        // Currency on either side wins. DateTime survives addition and subtraction, so a date plus
        // 1 stays a date, but a product becomes Extended. The choice affects only the node's type,
        // as the arithmetic runs in double in each case.
        const TType* t = (lt->FKind == TTypeKind::tkFloat && lt->FFloatKind == TFloatKind::fkCurrency) ||
                                 (rt->FKind == TTypeKind::tkFloat && rt->FFloatKind == TFloatKind::fkCurrency)
                             ? T.Currency
                         : (lt == T.DateTime || rt == T.DateTime) && op != TTok::tStar ? T.DateTime
                                                                                       : T.Extended;
        l = Convert(l, T.Extended);
        r = Convert(r, T.Extended);
        TExpr* n;
        if (op == TTok::tPlus)
          n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) + r->EvalFloat(f); });
        else if (op == TTok::tMinus)
          n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) - r->EvalFloat(f); });
        else n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) * r->EvalFloat(f); });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      return opError();
    case TTok::tSlash:
      // The slash yields a float even for two integers, so 7 / 2 is 3.5.
      if (lnum && rnum) {
        l = Convert(l, T.Extended);
        r = Convert(r, T.Extended);
        TExpr* n = A.Own<TFloatFnExpr>(T.Extended, [l, r](TFrame& f) {
          const double a = l->EvalFloat(f), b = r->EvalFloat(f);
          if (b == 0) {
            // 0 / 0 and NaN / 0 have no meaningful quotient and raise EInvalidOp, while 1 / 0
            // raises EZeroDivide. Neither an infinity nor a NaN comes out of a zero divisor.
            if (a == 0 || std::isnan(a))
              RaiseScript(*f.FRt, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            RaiseScript(*f.FRt, QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
          }
          return a / b;
        });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      return opError();
    case TTok::kDiv:
    case TTok::kMod:
    case TTok::kShl:
    case TTok::kShr:
      if (!li || !ri) return opError();
      if (op == TTok::kDiv) return fold(A.Own<TIntBin<TBinOp::opDiv>>(arithType(), l, r));
      if (op == TTok::kMod) return fold(A.Own<TIntBin<TBinOp::opMod>>(arithType(), l, r));
      if (op == TTok::kShl) return fold(A.Own<TIntBin<TBinOp::opShl>>(shiftType(), l, r));
      return fold(A.Own<TIntBin<TBinOp::opShr>>(shiftType(), l, r));
    case TTok::kAnd:
    case TTok::kOr:
    case TTok::kXor:
      if (lt->FKind == TTypeKind::tkBoolean && rt->FKind == TTypeKind::tkBoolean) {
        if (op == TTok::kXor)
          return fold(A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) { return l->EvalBool(f) != r->EvalBool(f); }));
        return fold(A.Own<TAndOr>(T.Boolean, op == TTok::kAnd, l, r));
      }
      if (li && ri) {
        if (op == TTok::kAnd) return fold(A.Own<TIntBin<TBinOp::opAnd>>(intType(), l, r));
        if (op == TTok::kOr) return fold(A.Own<TIntBin<TBinOp::opOr>>(intType(), l, r));
        return fold(A.Own<TIntBin<TBinOp::opXor>>(intType(), l, r));
      }
      return opError();
    case TTok::kIn: {
      if (!lt->IsOrdinal() || rt->FKind != TTypeKind::tkSet) return opError();
      if (r->FConst) {
        TValue sv = static_cast<TConstExpr*>(Fold(r))->FValue;
        // A constant set is evaluated once here and its 256 bits are copied into storage the node
        // shares. The copy is needed because sv, which the set pointer came from, ends with this
        // block.
        auto bits = std::make_shared<TSetObj>();
        if (const TSetObj* so = AsSet(sv)) std::copy(so->FBits, so->FBits + 4, bits->FBits);
        return fold(A.Own<TBoolFn>(T.Boolean, [l, bits](TFrame& f) { return bits->Has(l->EvalInt(f)); }));
      }
      return fold(A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) {
        const std::int64_t v = l->EvalInt(f);
        TValue s = r->Eval(f);
        const TSetObj* so = AsSet(s);
        return so && so->Has(v);
      }));
    }
    case TTok::tEq:
    case TTok::tNe:
    case TTok::tLt:
    case TTok::tLe:
    case TTok::tGt:
    case TTok::tGe: {
      const TCmpOp c = CmpOpOf(op);
      // Integers are compared before the numeric test below converts to floating point. As
      // doubles, 9007199254740993 and 9007199254740992 would compare equal.
      if (li && ri) {
        switch (c) {
          case TCmpOp::cEq: return fold(A.Own<TIntCmp<TCmpOp::cEq>>(T.Boolean, l, r));
          case TCmpOp::cNe: return fold(A.Own<TIntCmp<TCmpOp::cNe>>(T.Boolean, l, r));
          case TCmpOp::cLt: return fold(A.Own<TIntCmp<TCmpOp::cLt>>(T.Boolean, l, r));
          case TCmpOp::cLe: return fold(A.Own<TIntCmp<TCmpOp::cLe>>(T.Boolean, l, r));
          case TCmpOp::cGt: return fold(A.Own<TIntCmp<TCmpOp::cGt>>(T.Boolean, l, r));
          case TCmpOp::cGe: return fold(A.Own<TIntCmp<TCmpOp::cGe>>(T.Boolean, l, r));
        }
      }
      if (lnum && rnum) return fold(A.Own<TFloatCmp>(T.Boolean, c, Convert(l, T.Extended), Convert(r, T.Extended)));
      if (IsStrLike(lt) && IsStrLike(rt)) {
        // Two characters compare by code unit without building strings. A character against a
        // string is converted and goes through TStrCmp.
        if (lt->FKind == TTypeKind::tkChar && rt->FKind == TTypeKind::tkChar)
          return fold(
              A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) { return Compare(c, l->EvalInt(f), r->EvalInt(f)); }));
        return fold(A.Own<TStrCmp>(T.Boolean, c, Convert(l, T.String), Convert(r, T.String)));
      }
      if (lt->IsOrdinal() && rt->IsOrdinal() && SameOrdinalFamily(lt, rt))
        return fold(
            A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) { return Compare(c, l->EvalInt(f), r->EvalInt(f)); }));
      // Sets know equality, subset (<=) and superset (>=). The strict forms < and > are left out
      // here and end in the operator error.
      if (lt->FKind == TTypeKind::tkSet && rt->FKind == TTypeKind::tkSet && c != TCmpOp::cLt && c != TCmpOp::cGt) {
        return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) {
          TValue a = l->Eval(f), b = r->Eval(f);
          const TSetObj* x = AsSet(a);
          const TSetObj* y = AsSet(b);
          bool eq = true, sub = true, sup = true;
          for (int i = 0; i < 4; ++i) {
            std::uint64_t u = x ? x->FBits[i] : 0, v = y ? y->FBits[i] : 0;
            if (u != v) eq = false;
            // A bit in u that v lacks disproves the subset, and the reverse disproves the
            // superset. For u = 2 and v = 6, u & ~v is 0 and v & ~u is 4, so <= holds and >= does
            // not.
            if (u & ~v) sub = false;
            if (v & ~u) sup = false;
          }
          return c == TCmpOp::cEq ? eq : c == TCmpOp::cNe ? !eq : c == TCmpOp::cLe ? sub : sup;
        }));
      }
      auto isRefKind = [](const TType* t) {
        return t->FKind == TTypeKind::tkClass || t->FKind == TTypeKind::tkClassRef ||
               t->FKind == TTypeKind::tkPointer || t->FKind == TTypeKind::tkNil || t->FKind == TTypeKind::tkProc ||
               t->FKind == TTypeKind::tkDynArray;
      };
      // References have identity but no order, so only = and <> are accepted, and nil may stand on
      // either side.
      if (isRefKind(lt) && isRefKind(rt) && (c == TCmpOp::cEq || c == TCmpOp::cNe)) {
        return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) {
          const bool eq = SameIdentity(l->Eval(f), r->Eval(f));
          return c == TCmpOp::cEq ? eq : !eq;
        }));
      }
      return opError();
    }
    case TTok::kIs: {
      if ((lt->FKind != TTypeKind::tkClass && lt->FKind != TTypeKind::tkNil) || rt->FKind != TTypeKind::tkClassRef)
        return opError();
      return A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) {
        TValue o = l->Eval(f);
        TValue c = r->Eval(f);
        const TObjectObj* obj = AsObject(o);
        // Nil, a freed object and a null class reference all answer False instead of raising.
        return obj && !obj->FFreed && c.C() && obj->FClass->InheritsFrom(c.C());
      });
    }
    case TTok::kAs: {
      if ((lt->FKind != TTypeKind::tkClass && lt->FKind != TTypeKind::tkNil) || rt->FKind != TTypeKind::tkClassRef)
        return opError();
      // The static type comes from the class reference's declared class, while the check uses the
      // class value found at run time, which may be a descendant.
      return A.Own<TFnExpr>(rt->FClass->FType, [l, r](TFrame& f) {
        TValue o = l->Eval(f);
        TValue c = r->Eval(f);
        const TObjectObj* obj = AsObject(o);
        // Nil passes through an AS cast unchanged. A freed object, a null class reference or an
        // unrelated class raises EInvalidCast.
        if (obj && (obj->FFreed || !c.C() || !obj->FClass->InheritsFrom(c.C())))
          RaiseScript(*f.FRt, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
        return o;
      });
    }
    default: return opError();
  }
}

TExpr* TCompiler::Unary(TTok op, TExpr* e) {
  e = Materialize(e);
  if (IsErr(e)) return e;
  const TType* t = e->FType;
  // Copies the operand's constness to the new node before folding, so -5 becomes a constant
  // instead of a node evaluated each time.
  auto fold = [&](TExpr* n) {
    n->FConst = e->FConst;
    return n->FConst ? Fold(n) : n;
  };
  if (op == TTok::kNot) {
    if (t->FKind == TTypeKind::tkBoolean)
      return fold(A.Own<TBoolFn>(T.Boolean, [e](TFrame& f) { return !e->EvalBool(f); }));
    if (t->FKind == TTypeKind::tkInteger) {
      const TType* h = t->OrdinalHost();
      // The complement is taken in 64 bits and must be brought back to the host width: ~5 is -6,
      // which is 250 in an unsigned byte.
      return fold(A.Own<TIntFnExpr>(h, [e, h](TFrame& f) { return Narrow(~e->EvalInt(f), h); }));
    }
    if (t->FKind == TTypeKind::tkVariant)
      return fold(A.Own<TFnExpr>(T.Variant, [e](TFrame& f) { return VariantNot(*f.FRt, e->Eval(f)); }));
  } else if (op == TTok::tMinus) {
    if (t->FKind == TTypeKind::tkInteger)
      return fold(
          A.Own<TIntFnExpr>(T.Int64, [e](TFrame& f) { return std::int64_t(0 - std::uint64_t(e->EvalInt(f))); }));
    if (t->FKind == TTypeKind::tkFloat)
      return fold(A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return -e->EvalFloat(f); }));
    if (t->FKind == TTypeKind::tkVariant)
      return fold(A.Own<TFnExpr>(
          T.Variant, [e](TFrame& f) { return VariantBinary(*f.FRt, TTok::tMinus, TValue::Int(0), e->Eval(f)); }));
  } else if (op == TTok::tPlus) {
    if (t->IsNumeric() || t->FKind == TTypeKind::tkVariant) return e;
  }
  Error(QStringLiteral("Operator not applicable to this operand type"));
  return Err();
}

}  // namespace vlx::pascal::comp
