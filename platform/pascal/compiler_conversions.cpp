// Type conversions: assignment compatibility, overload costs, constant folding.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Decides whether a value of one type may be used as another and builds the node that makes the
// change. ConvertCost judges: -1 refuses, and a lower cost is a better overload match. Convert
// handles routine references and bracket constructors first, as their meaning depends on the
// target, then asks ConvertCost and picks a node by the two kinds. Fold evaluates constant nodes
// during the compile, so a converted constant can stay a constant. Failures come back as Err(),
// which Convert passes on without a second message.
bool SameOrdinalFamily(const TType* a, const TType* b) {
  a = a->OrdinalHost();
  b = b->OrdinalHost();
  if (a == b) return true;
  // Any two integer types belong together whatever their size, while enumerations must share the
  // same host type.
  if (a->FKind == TTypeKind::tkInteger && b->FKind == TTypeKind::tkInteger) return true;
  if (a->FKind == TTypeKind::tkEnum && b->FKind == TTypeKind::tkEnum) return a == b;
  return a->FKind == b->FKind && a->FKind != TTypeKind::tkEnum;
}

bool ProcCompatible(const TSignature* a, const TSignature* b) {
  if (!a || !b) return false;
  if (a->FParams.size() != b->FParams.size()) return false;
  if ((a->FResult == nullptr) != (b->FResult == nullptr)) return false;
  if (a->FResult && a->FResult->FKind != b->FResult->FKind) return false;
  for (size_t i = 0; i < a->FParams.size(); ++i) {
    const TType* x = a->FParams[i].FType;
    const TType* y = b->FParams[i].FType;
    // Looser than SameSignature: types of the same kind match even when they differ, so an integer
    // parameter of 2 bytes matches one of 4. By-reference passing must still agree, and a function
    // never matches a procedure.
    if (x != y && x->FKind != y->FKind) return false;
    if (a->FParams[i].IsByRef() != b->FParams[i].IsByRef()) return false;
  }
  return true;
}

std::int64_t Narrow(std::int64_t v, const TType* t) {
  switch (t->FSize) {
    // Keeps the low bytes and then extends by sign or with zeros: 300 becomes 44 in an unsigned
    // byte, and 200 becomes -56 in a signed one. An 8-byte type returns the value as it is.
    case 1: return t->FSigned ? std::int64_t(std::int8_t(v)) : std::int64_t(std::uint8_t(v));
    case 2: return t->FSigned ? std::int64_t(std::int16_t(v)) : std::int64_t(std::uint16_t(v));
    case 4: return t->FSigned ? std::int64_t(std::int32_t(v)) : std::int64_t(std::uint32_t(v));
    default: return v;
  }
}

void TCompiler::Incompatible(const TType* aTarget, const TType* aSource) {
  Error(QStringLiteral("Incompatible types: '%1' and '%2'").arg(aTarget->DisplayName(), aSource->DisplayName()));
}

// Cost of converting e to aTarget for overload resolution; -1 when impossible.
int TCompiler::ConvertCost(TExpr* e, const TType* t) {
  const TType* s = e->FType;
  // An expression already in error fits everything, so one mistake doesn't also make the overload
  // search fail.
  if (s->FKind == TTypeKind::tkError || t->FKind == TTypeKind::tkError) return 0;
  if (s == t) return 0;
  if (auto* ref = dynamic_cast<TRoutineRef*>(e)) {
    if (t->FKind == TTypeKind::tkProc) {
      for (TRoutine* r : ref->FRoutines)
        if (ProcCompatible(&r->FSig, t->FSig)) return 1;
      return -1;
    }
    // Where no procedure type is wanted, the name stands for a call without arguments. The first
    // overload that returns a result and needs no arguments decides the cost, with the probe
    // standing for its result.
    for (TRoutine* r : ref->FRoutines)
      if (r->FSig.RequiredCount() == 0 && r->FSig.FResult) {
        TConstExpr probe(r->FSig.FResult, TValue());
        return ConvertCost(&probe, t);
      }
    return -1;
  }
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) {
    if (t->FKind == TTypeKind::tkSet) return 1;
    // Costs more than a set or a typed array, so for [1, 2] an overload with "array of Integer"
    // beats one with "array of const".
    if (t->FKind == TTypeKind::tkArrayOfConst) return 2;
    if (t->FKind == TTypeKind::tkOpenArray || t->FKind == TTypeKind::tkDynArray) {
      // Every item must convert to the element type. A range such as 1..5 is refused, because only
      // a set can hold one.
      for (auto& it : ctor->FItems)
        if (it.FHigh || ConvertCost(it.FLow, t->FBase) < 0) return -1;
      return 1;
    }
    if (t->FKind == TTypeKind::tkVariant) return -1;
    return -1;
  }
  const TTypeKind sk = s->FKind, tk = t->FKind;
  if (tk == TTypeKind::tkUntyped) return 1;
  // Variant costs 6 as a target and 7 as a source, above the fixed costs between concrete types,
  // so such an overload is preferred where one fits.
  if (tk == TTypeKind::tkVariant) return sk == TTypeKind::tkRecord || sk == TTypeKind::tkStaticArray ? -1 : 6;
  if (sk == TTypeKind::tkVariant) {
    if (t->IsOrdinal() || tk == TTypeKind::tkFloat || tk == TTypeKind::tkString) return 7;
    return -1;
  }
  switch (tk) {
    case TTypeKind::tkInteger:
      if (sk == TTypeKind::tkInteger) {
        const TType* a = s->OrdinalHost();
        const TType* b = t->OrdinalHost();
        if (a == b) return 0;
        // Widening costs more the further it goes: 1 to 2 bytes gives 1, 1 to 4 gives 2, 4 to 8
        // gives 3, in integer division. Narrowing is allowed at a flat 4, and the sign is ignored.
        return (b->FSize >= a->FSize) ? 1 + (b->FSize - a->FSize) / 2 : 4;
      }
      return -1;
    case TTypeKind::tkFloat:
      if (sk == TTypeKind::tkFloat) return t->FFloatKind == s->FFloatKind ? 0 : 1;
      if (sk == TTypeKind::tkInteger) return 3;
      return -1;
    case TTypeKind::tkString:
      if (sk == TTypeKind::tkString) return 0;
      if (sk == TTypeKind::tkChar) return 2;
      return -1;
    case TTypeKind::tkChar:
      if (sk == TTypeKind::tkChar) return 0;
      // Only a constant string of exactly one character can become a Char; the length of any other
      // string isn't known while compiling.
      if (sk == TTypeKind::tkString && e->FConst) {
        TValue v = static_cast<TConstExpr*>(e)->FValue;
        return v.AsString().size() == 1 ? 1 : -1;
      }
      return -1;
    case TTypeKind::tkBoolean: return sk == TTypeKind::tkBoolean ? 0 : -1;
    case TTypeKind::tkEnum: return sk == TTypeKind::tkEnum && s->OrdinalHost() == t->OrdinalHost() ? 0 : -1;
    case TTypeKind::tkSet:
      if (sk != TTypeKind::tkSet) return -1;
      // A set without an element type, such as the empty set, fits every set type.
      if (!s->FBase || !t->FBase) return 0;
      return SameOrdinalFamily(s->FBase, t->FBase) ? 0 : -1;
    case TTypeKind::tkPointer:
      if (sk == TTypeKind::tkPointer || sk == TTypeKind::tkNil || sk == TTypeKind::tkClass ||
          sk == TTypeKind::tkClassRef || sk == TTypeKind::tkDynArray || sk == TTypeKind::tkProc)
        return 2;
      return -1;
    case TTypeKind::tkClass:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkClass && s->FClass->InheritsFrom(t->FClass)) {
        int d = 0;
        // The cost is the number of steps up to the target: a grandparent costs 2 and the parent
        // 1, so the overload with the closest ancestor wins.
        for (const TClassInfo* c = s->FClass; c && c != t->FClass; c = c->FParent) ++d;
        return d;
      }
      return -1;
    case TTypeKind::tkClassRef:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkClassRef && s->FClass->InheritsFrom(t->FClass)) return 1;
      return -1;
    case TTypeKind::tkProc:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkProc && ProcCompatible(s->FSig, t->FSig)) return 0;
      return -1;
    case TTypeKind::tkDynArray:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkDynArray && s->FBase == t->FBase) return 0;
      // Differing element types pass if their kinds are equal, but records and classes must be the
      // very same type, as equal kinds say nothing about their fields.
      if (sk == TTypeKind::tkDynArray && s->FBase && t->FBase && s->FBase->FKind == t->FBase->FKind &&
          s->FBase->FKind != TTypeKind::tkRecord && s->FBase->FKind != TTypeKind::tkClass)
        return 1;
      return -1;
    case TTypeKind::tkOpenArray:
      if ((sk == TTypeKind::tkDynArray || sk == TTypeKind::tkStaticArray || sk == TTypeKind::tkOpenArray) &&
          (s->FBase == t->FBase || (s->FBase && t->FBase && s->FBase->FKind == t->FBase->FKind &&
                                    s->FBase->FKind != TTypeKind::tkRecord && s->FBase->FKind != TTypeKind::tkClass)))
        return 0;
      return -1;
    case TTypeKind::tkArrayOfConst: return (sk == TTypeKind::tkArrayOfConst) ? 0 : -1;
    // These match by type identity alone; two records with equal fields are still different types.
    case TTypeKind::tkRecord:
    case TTypeKind::tkStaticArray: return s == t ? 0 : -1;
    default: return -1;
  }
}

TExpr* TCompiler::Fold(TExpr* e) {
  // Literals and non-constant nodes come back unchanged, so calling Fold twice does no harm.
  if (!e->FConst || dynamic_cast<TConstExpr*>(e)) return e;
  TRuntime& rt = CompileRuntime();
  // The expression runs in a scratch frame with no outer frame, which is enough because a constant
  // reads no script variables.
  TValue slots[4];
  TFrame f{slots, nullptr, &rt};
  try {
    TValue v = e->Eval(f);
    return Const(e->FType, std::move(v));
  } catch (const TScriptError& err) {
    // An exception raised by the evaluation is reported as a compile error, and Err() takes the
    // expression's place.
    Error(ExceptionObjMessage(err.FObj));
    return Err();
  } catch (const std::exception& ex) {
    Error(QString::fromUtf8(ex.what()));
    return Err();
  }
}

namespace {

// An integer stored into a narrower type: wraps as the hardware does.
template <class TInt>
class TNarrowExpr final : public TExpr {
 public:
  // Takes over FConst from the operand, so a narrowed constant can still be folded.
  TNarrowExpr(const TType* t, TExpr* e) : TExpr(t), FE(e) { FConst = e->FConst; }
  // 70000 stored in an unsigned 16-bit type gives 4464. The other Eval methods go through this
  // one, so they all see the wrapped value.
  std::int64_t EvalInt(TFrame& f) override { return std::int64_t(TInt(FE->EvalInt(f))); }
  TValue Eval(TFrame& f) override { return TValue::Int(EvalInt(f)); }
  double EvalFloat(TFrame& f) override { return double(EvalInt(f)); }
  bool EvalBool(TFrame& f) override { return EvalInt(f) != 0; }
  TExpr* FE;
};

}  // namespace

TExpr* TCompiler::NarrowExpr(const TType* t, const TType* host, TExpr* e) {
  // The host type sets width and sign, while the node carries t, which may be a subrange of it. An
  // 8-byte host needs no wrapping, so e comes back with its own type.
  switch (host->FSize) {
    case 1:
      return host->FSigned ? static_cast<TExpr*>(A.Own<TNarrowExpr<std::int8_t>>(t, e))
                           : A.Own<TNarrowExpr<std::uint8_t>>(t, e);
    case 2:
      return host->FSigned ? static_cast<TExpr*>(A.Own<TNarrowExpr<std::int16_t>>(t, e))
                           : A.Own<TNarrowExpr<std::uint16_t>>(t, e);
    case 4:
      return host->FSigned ? static_cast<TExpr*>(A.Own<TNarrowExpr<std::int32_t>>(t, e))
                           : A.Own<TNarrowExpr<std::uint32_t>>(t, e);
    default: return e;
  }
}

TExpr* TCompiler::Convert(TExpr* e, const TType* t, bool aReport, bool aExplicit) {
  if (IsErr(e) || t->FKind == TTypeKind::tkError) return e ? e : Err();
  if (auto* ref = dynamic_cast<TRoutineRef*>(e)) {
    if (t->FKind == TTypeKind::tkProc) {
      for (TRoutine* r : ref->FRoutines)
        if (ProcCompatible(&r->FSig, t->FSig)) {
          TExpr* self = ref->FSelf;
          // A method named without an instance binds to the Self of the current method, unless it
          // was named through a class.
          if (!self && r->FOwner && !ref->FSelfIsClass) self = SelfExpr();
          // With no instance to bind, the procedure value is the same on every run, so it is made
          // once here as a constant.
          if (!self || !t->FOfObject) {
            auto* po = new TProcObj(r, TValue());
            TValue v = TValue::Heap(po);
            return Const(t, std::move(v));
          }
          // Self is evaluated when this node runs, so the value binds the instance that is current
          // at that moment.
          return A.Own<TFnExpr>(t, [r, self](TFrame& f) { return TValue::Heap(new TProcObj(r, self->Eval(f))); });
        }
      if (aReport)
        Error(QStringLiteral("Incompatible types: '%1' and '%2'").arg(t->DisplayName(), QStringLiteral("procedure")));
      return Err();
    }
    e = Materialize(e);
    if (IsErr(e)) return e;
  }
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) {
    if (t->FKind == TTypeKind::tkSet) return SetCtor(ctor, t);
    if (t->FKind == TTypeKind::tkOpenArray || t->FKind == TTypeKind::tkDynArray)
      return ArrayCtor(ctor, t->FBase, t->FKind == TTypeKind::tkDynArray ? t : DynArrayOf(t->FBase));
    if (t->FKind == TTypeKind::tkArrayOfConst) return ArrayCtor(ctor, nullptr, t);
    if (t->FKind == TTypeKind::tkVariant || t->FKind == TTypeKind::tkUntyped) return SetCtor(ctor, nullptr);
    if (aReport) Incompatible(t, e->FType);
    return Err();
  }
  const TType* s = e->FType;
  if (s == t) return e;
  if (t->FKind == TTypeKind::tkUntyped) return e;
  const int cost = ConvertCost(e, t);
  if (cost < 0) {
    if (aReport) Incompatible(t, s);
    return Err();
  }
  const TTypeKind sk = s->FKind, tk = t->FKind;
  TExpr* r = nullptr;
  if (sk == TTypeKind::tkVariant && tk != TTypeKind::tkVariant) {
    // What a Variant holds is known only at run time, so the check and the conversion happen
    // there.
    r = A.Own<TFnExpr>(t, [e, t](TFrame& f) { return VariantTo(*f.FRt, e->Eval(f), t); });
  } else if (tk == TTypeKind::tkInteger && sk == TTypeKind::tkInteger) {
    const TType* th = t->OrdinalHost();
    // Skips the wrapping only if the value surely fits: an 8-byte target, or one at least as wide
    // with the same sign. Unsigned to signed at 4 bytes must still wrap. The node returned
    // unchanged keeps its source type, not t.
    if (th->FSize >= 8 || (th->FSize >= s->OrdinalHost()->FSize && th->FSigned == s->OrdinalHost()->FSigned)) {
      if (e->FConst) return Const(t, static_cast<TConstExpr*>(Fold(e))->FValue);
      return e;  // every integer is held as 64 bits: widening changes nothing
    } else {
      // An integer operator node may offer a narrowed form of itself, which saves a wrapper; null
      // means it can't, and NarrowExpr adds one.
      auto* bin = dynamic_cast<TIntBinBase*>(e);
      r = bin ? bin->Narrowed(A, t, th) : nullptr;
      if (!r) r = NarrowExpr(t, th, e);
    }
  } else if (tk == TTypeKind::tkFloat && sk == TTypeKind::tkInteger) {
    auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return double(e->EvalInt(f)); });
    // FConst is copied by hand here and in the branches below; without it the last line would not
    // fold the constant.
    c->FConst = e->FConst;
    r = c;
  } else if (tk == TTypeKind::tkFloat && sk == TTypeKind::tkFloat) {
    if (t->FFloatKind == TFloatKind::fkSingle) {
      // The trip through float drops the precision a Single can't hold, although the value travels
      // as a double.
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return double(float(e->EvalFloat(f))); });
      c->FConst = e->FConst;
      r = c;
    } else if (t->FFloatKind == TFloatKind::fkCurrency) {
      // Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
      // 1.2346.
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return std::round(e->EvalFloat(f) * 10000.0) / 10000.0; });
      c->FConst = e->FConst;
      r = c;
    } else {
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return e->EvalFloat(f); });
      c->FConst = e->FConst;
      r = c;
    }
  } else if (tk == TTypeKind::tkString && sk == TTypeKind::tkChar) {
    auto* c = A.Own<TStrFnExpr>(t, [e](TFrame& f) { return QString(QChar(char16_t(e->EvalInt(f)))); });
    c->FConst = e->FConst;
    r = c;
  } else if (tk == TTypeKind::tkChar && sk == TTypeKind::tkString) {
    // ConvertCost has already refused non-constant strings and any length other than 1, so the
    // value can be read here while compiling.
    QString s1 = static_cast<TConstExpr*>(e)->FValue.AsString();
    return Const(t, TValue::Char(s1.isEmpty() ? 0 : s1[0].unicode()));
  } else {
    // same representation (classes, sets, arrays, procedure values, Variant targets)
    if (e->FConst) {
      TValue v = static_cast<TConstExpr*>(Fold(e))->FValue;
      return Const(t, std::move(v));
    }
    // The value passes through untouched; the wrapper exists only to give the expression the type
    // t.
    auto* c = A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
    r = c;
  }
  (void)aExplicit;
  // Constant results are evaluated now, so callers get a TConstExpr they can read the value from.
  return r->FConst ? Fold(r) : r;
}

}  // namespace vlx::pascal::comp
