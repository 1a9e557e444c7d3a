// Expressions: factors, designators, member access, calls, casts and constructors.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Handles the comparison operators, in and is, which bind loosest. SimpleExpr, Term and Factor
// take the tighter levels in turn. With aAllowRef the tree comes back without Materialize, so a
// caller such as ParseArgs can still see a bare routine reference; whoever asks for this must call
// Materialize or Convert itself.
TExpr* TCompiler::Expression(bool aAllowRef) {
  // Expression and Factor share this counter, because nested brackets, chains of not and signs,
  // and index lists all recurse through them. Without the limit, deeply nested source would
  // exhaust the native stack of the compiler.
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Expression too complex"));
  TExpr* l = SimpleExpr();
  // Comparisons chain to the left: a = b = c becomes (a = b) = c.
  while (true) {
    TTok k = Kind();
    if (k == TTok::tEq || k == TTok::tNe || k == TTok::tLt || k == TTok::tLe || k == TTok::tGt || k == TTok::tGe ||
        k == TTok::kIn || k == TTok::kIs) {
      // The position is read before Next so that an error from Binary points at the operator and
      // not at its right operand.
      const int line = Tok().FLine, col = Tok().FCol;
      Next();
      TExpr* r = SimpleExpr();
      l = Binary(k, l, r, line, col);
    } else {
      break;
    }
  }
  return aAllowRef ? l : Materialize(l);
}

// Adding operators, or and xor share one level and group to the left: 10 - 3 - 2 is built as (10 -
// 3) - 2 and gives 5.
TExpr* TCompiler::SimpleExpr() {
  TExpr* l = Term();
  while (Kind() == TTok::tPlus || Kind() == TTok::tMinus || Kind() == TTok::kOr || Kind() == TTok::kXor) {
    TTok k = Kind();
    const int line = Tok().FLine, col = Tok().FCol;
    Next();
    TExpr* r = Term();
    l = Binary(k, l, r, line, col);
  }
  return l;
}

// Since and sits at this level, above the comparisons, "a > 0 and b > 0" groups as (a > (0 and b))
// > 0; scripts need brackets round each comparison. The as operator also binds here, so its right
// side is a single factor.
TExpr* TCompiler::Term() {
  TExpr* l = Factor();
  while (Kind() == TTok::tStar || Kind() == TTok::tSlash || Kind() == TTok::kDiv || Kind() == TTok::kMod ||
         Kind() == TTok::kAnd || Kind() == TTok::kShl || Kind() == TTok::kShr || Kind() == TTok::kAs) {
    TTok k = Kind();
    const int line = Tok().FLine, col = Tok().FCol;
    Next();
    TExpr* r = Factor();
    l = Binary(k, l, r, line, col);
  }
  return l;
}

// Parses one operand with its prefix operators. A prefix operator calls Factor again, so it binds
// tighter than the binary ones: "not a = b" is (not a) = b, and -2 * 3 is (-2) * 3.
TExpr* TCompiler::Factor() {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Expression too complex"));
  const TToken& t = Tok();
  switch (t.FKind) {
    case TTok::tInt: {
      // Parsing goes on after this error, with whatever value the token holds, so later mistakes
      // are still reported.
      if (t.FIntTooLarge) Error(QStringLiteral("Integer constant too large"));
      std::int64_t v = t.FInt;
      Next();
      // The literal's size picks its type: 2147483647 is an Integer, 2147483648 an Int64. The sign
      // is not part of the token, so -2147483648 starts as an Int64 constant to which the minus is
      // then applied.
      const bool small = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
      return Const(small ? T.Integer : T.Int64, TValue::Int(v));
    }
    case TTok::tFloat: {
      double v = t.FFloat;
      Next();
      return Const(T.Extended, TValue::Float(v));
    }
    case TTok::tString: {
      QString v = t.FText;
      Next();
      // A literal of exactly one character has type Char; an empty or longer one is a String.
      // Where a string is wanted, the conversion of the context has to turn the Char into one.
      if (v.size() == 1) return Const(T.Char, TValue::Char(v[0].unicode()));
      return Const(T.String, TValue::Str(v));
    }
    case TTok::kNil: Next(); return Const(T.Nil, TValue());
    case TTok::tLParen: {
      Next();
      TExpr* e = Expression();
      Expect(TTok::tRParen);
      // A bracketed expression may be followed by a member or index, as in (a + b)[1]. It is
      // wrapped as a designator so that DesigPostfix can handle the suffix, and DesigValue is then
      // needed because the chain may end in a property or a string character.
      TDesig d;
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = e;
      if (Kind() == TTok::tDot || Kind() == TTok::tLBrack) {
        DesigPostfix(d);
        return DesigValue(d);
      }
      return e;
    }
    case TTok::tLBrack: {
      Next();
      // The same brackets can mean a set or an array, so the items are only collected here under a
      // provisional type. SetCtor or ArrayCtor builds the value once the target is known.
      auto* c = A.Own<TCtorExpr>(T.EmptySet);
      c->FConst = true;
      if (Kind() != TTok::tRBrack) {
        // Each item is a low and an optional high bound: [1, 3..5] gives (1, none) and (3, 5).
        do {
          TExpr* lo = Expression();
          TExpr* hi = nullptr;
          if (Accept(TTok::tDotDot)) hi = Expression();
          if (!lo->FConst || (hi && !hi->FConst)) c->FConst = false;
          c->FItems.push_back({lo, hi});
        } while (Accept(TTok::tComma));
      }
      Expect(TTok::tRBrack);
      c->FConst = false;  // decided when the constructor becomes a set or array
      return c;
    }
    case TTok::kNot: {
      Next();
      return Unary(TTok::kNot, Factor());
    }
    case TTok::tMinus:
    case TTok::tPlus: {
      // The kind is copied before Next, and passed on after the operand has been parsed.
      TTok k = t.FKind;
      Next();
      return Unary(k, Factor());
    }
    case TTok::tAt: {
      Next();
      TDesig d = Designator();
      // Taking the address of a routine name gives a reference to it, together with its Self, and
      // never calls it.
      if (d.FKind == TDesig::TKind::dRoutines)
        return A.Own<TRoutineRef>(T.Pointer, d.FRoutines, d.FExpr, d.FSelfIsClass);
      if (d.FKind == TDesig::TKind::dExpr) {
        // "@x" of a variable: an opaque pointer value holding the variable's value
        return Convert(d.FExpr, T.Pointer, true);
      }
      Error(QStringLiteral("Variable required"));
      return Err();
    }
    case TTok::tIdent:
    case TTok::kInherited:
    case TTok::kString: {
      // A designator may end as a routine list, property or string character; DesigValue turns
      // each into an expression. A bare routine name stays an uncalled reference here, and
      // Expression's Materialize deals with it later.
      TDesig d = Designator();
      return DesigValue(d);
    }
    // FailExpected must not return, since no value is returned after the switch.
    default: FailExpected(QStringLiteral("Expression"));
  }
}

namespace {
// A character of a peekable string at an index that changes nothing: read in place, without a
// copy of the string.
class TStrCharExpr final : public TExpr {
 public:
  TStrCharExpr(const TType* t, TExpr* s, TExpr* i) : TExpr(t), FS(s), FI(i) {}
  // The pointer from Peek is held while the index is evaluated. That works because DesigValue
  // picks this node only when the index is a constant or a local variable, which cannot run code
  // that changes the string. Do not use it for other indexes.
  std::int64_t EvalInt(TFrame& f) override {
    const TValue* v = FS->Peek(f);
    const std::int64_t k = FI->EvalInt(f);
    // With no stored value the type's default string is indexed instead, and a stored value that
    // is not a string is converted first. The temporary string lives until Char has returned.
    if (!v) return Char(f, StrOf(DefaultValue(FS->FType)), k);
    if (!v->IsString()) return Char(f, StrOf(*v), k);
    return Char(f, v->S(), k);
  }
  // The other evaluations all go through EvalInt, so the range check sits in one place.
  TValue Eval(TFrame& f) override { return TValue::Char(char16_t(EvalInt(f))); }
  double EvalFloat(TFrame& f) override { return double(EvalInt(f)); }
  bool EvalBool(TFrame& f) override { return EvalInt(f) != 0; }

 private:
  // String indexes start at 1: for 'abc', 1 gives 'a' and 3 gives 'c', while 0 and 4 raise
  // ERangeError. An empty string has no valid index.
  static std::int64_t Char(TFrame& f, const QString& v, std::int64_t k) {
    if (k < 1 || k > v.size()) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
    return v[qsizetype(k - 1)].unicode();
  }
  TExpr* FS;
  TExpr* FI;
};

// Reads through a peekable base: an element of a dynamic or open array, a field of a record or
// of an object, copied out of the storage itself (no copy of the array, record or reference).
// Writes go as they go through TAddrExpr.
class TPeekedExpr : public TExpr {
 public:
  // Marking the node as peekable lets the next field or index in the chain peek through it in
  // turn, so a long chain such as a[i].b.c copies just the final value.
  explicit TPeekedExpr(const TType* t) : TExpr(t) { FPeekable = true; }
  // A null from Peek means there is no storage yet; it reads as the default of the type. The typed
  // variants below follow the same rule but skip building a TValue for the result.
  TValue Eval(TFrame& f) override {
    const TValue* v = Peek(f);
    return v ? *v : DefaultValue(FType);
  }
  std::int64_t EvalInt(TFrame& f) override {
    const TValue* v = Peek(f);
    return v ? v->I() : DefaultValue(FType).I();
  }
  double EvalFloat(TFrame& f) override {
    const TValue* v = Peek(f);
    return v ? v->F() : DefaultValue(FType).F();
  }
  QString EvalStr(TFrame& f) override {
    const TValue* v = Peek(f);
    return v ? StrOf(*v) : StrOf(DefaultValue(FType));
  }
  // Being an lvalue obliges each derived class to supply Addr as well as Peek.
  bool IsLValue() const override { return true; }
};

// Finds an element by zero-based index; an array of 3 takes 0 to 2. A value without an aggregate
// raises the same range error, so an empty array has no valid index. The pointer returned leads
// into the array's own items and holds no reference, so the caller must keep the array alive while
// using it.
TValue* DynElement(TFrame& f, const TValue& arr, std::int64_t i) {
  TAggregate* ag = AsAggregate(arr);
  if (!ag || i < 0 || i >= std::int64_t(ag->FItems.size()))
    RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
  return &ag->FItems[size_t(i)];
}

// Element of a dynamic or open array whose base can be peeked. IndexExpr creates it and reserves
// the temporary slot FTmp for the write path.
class TPeekedDynIndex final : public TPeekedExpr {
 public:
  TPeekedDynIndex(const TType* t, TExpr* base, TExpr* index, int tmp)
      : TPeekedExpr(t), FBase(base), FIndex(index), FTmp(tmp) {}
  const TValue* Peek(TFrame& f) override {
    // The index goes first because it may call script code that reassigns or resizes the array. A
    // base pointer taken earlier could then be stale.
    const std::int64_t i = FIndex->EvalInt(f);
    const TValue* arr = FBase->Peek(f);
    return DynElement(f, arr ? *arr : TValue(), i);
  }
  TValue* Addr(TFrame& f) override {
    const std::int64_t i = FIndex->EvalInt(f);
    // The slot holds a reference to the array, so the element's address stays valid after this
    // method returns, even if the base was the last other holder. The copied value shares the
    // aggregate, so a write still reaches the script's array.
    f.FSlots[FTmp] = FBase->Eval(f);
    return DynElement(f, f.FSlots[FTmp], i);
  }
  TExpr* FBase;
  TExpr* FIndex;
  int FTmp;
};

// Field of a record that is itself peekable and addressable. Reading and writing differ: Peek
// looks at storage that may be shared, while Addr must first get a private copy of it.
class TPeekedRecordField final : public TPeekedExpr {
 public:
  TPeekedRecordField(const TType* t, TExpr* base, const TType* aRecord, int idx)
      : TPeekedExpr(t), FBase(base), FRecord(aRecord), FIdx(idx) {}
  const TValue* Peek(TFrame& f) override {
    const TValue* rec = FBase->Peek(f);
    // A record without storage yields null, which the base class turns into the field's default.
    const TAggregate* ag = rec ? AsAggregate(*rec) : nullptr;
    return ag ? &ag->FItems[size_t(FIdx)] : nullptr;
  }
  // Records are values, yet copies may share one aggregate until written. Asking the base for its
  // address first makes nested fields unshare from the outermost record inwards; writing through
  // Peek's pointer instead would change the other copies too.
  TValue* Addr(TFrame& f) override { return &WritableAggregate(FBase->Addr(f), FRecord)->FItems[size_t(FIdx)]; }
  TExpr* FBase;
  const TType* FRecord;
  int FIdx;
};

// Field of an object reached through a peekable reference. Objects are shared by reference, so
// unlike a record field nothing is unshared before a write.
class TPeekedObjectField final : public TPeekedExpr {
 public:
  TPeekedObjectField(const TType* t, TExpr* base, int slot, int tmp)
      : TPeekedExpr(t), FBase(base), FSlot(slot), FTmp(tmp) {}
  const TValue* Peek(TFrame& f) override {
    const TValue* obj = FBase->Peek(f);
    // An absent reference is passed to CheckObject as an empty value, so that one function decides
    // how a missing object is reported.
    return &CheckObject(*f.FRt, obj ? *obj : TValue())->FFields[size_t(FSlot)];
  }
  TValue* Addr(TFrame& f) override {
    // Storing the reference in the temporary slot keeps the object alive for as long as the caller
    // uses the field's address.
    f.FSlots[FTmp] = FBase->Eval(f);
    return &CheckObject(*f.FRt, f.FSlots[FTmp])->FFields[size_t(FSlot)];
  }
  TExpr* FBase;
  int FSlot;
  int FTmp;
};
}  // namespace

// Turns a parsed designator into a readable expression without consuming tokens. Assignment
// targets need the unconverted designator, since a property or string character loses its parts
// here.
TExpr* TCompiler::DesigValue(TDesig& d) {
  switch (d.FKind) {
    case TDesig::TKind::dExpr: return d.FExpr;
    case TDesig::TKind::dRoutines:
      // An inherited method named without brackets is called at once. ClassMember lists the most
      // derived candidate first, so index 0 is the nearest ancestor's version.
      if (d.FInherited) return BuildCall(d.FRoutines[0], d.FExpr, d.FSelfIsClass, true, {}, d.FLine);
      return A.Own<TRoutineRef>(T.Pointer, d.FRoutines, d.FExpr, d.FSelfIsClass, d.FLine, d.FCol);
    case TDesig::TKind::dProperty: return PropertyRead(d);
    case TDesig::TKind::dStrChar: {
      TExpr* s = d.FExpr;
      TExpr* i = d.FIndex[0];
      // Reading in place is allowed only for an index that cannot alter the string while
      // TStrCharExpr holds a pointer to it.
      if (s->FPeekable && (i->FConst || dynamic_cast<TLocalVar*>(i))) return A.Own<TStrCharExpr>(T.Char, s, i);
      return A.Own<TIntFnExpr>(T.Char, [s, i](TFrame& f) -> std::int64_t {
        // The string is copied before the index runs, so an index expression that changes the
        // variable still picks from the text as it was. The bounds are 1 to the length, as in
        // TStrCharExpr.
        const QString v = s->EvalStr(f);
        const std::int64_t k = i->EvalInt(f);
        if (k < 1 || k > v.size())
          RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
        return v[qsizetype(k - 1)].unicode();
      });
    }
    case TDesig::TKind::dType:
      // A class name used as a value becomes a class reference; other type names have no value.
      if (d.FType->FKind == TTypeKind::tkClass) return Const(d.FType->FClass->FRefType, TValue::Class(d.FType->FClass));
      Error(QStringLiteral("Expression expected but type identifier found"));
      return Err();
    case TDesig::TKind::dUnit:
      Error(QStringLiteral("'.' expected but %1 found").arg(TokenDisplay(Tok())));
      return Err();
    // The error designator was already reported when it arose, so no second message is given.
    default: return Err();
  }
}

// Parses a name with its suffixes and decides what it refers to. The order of the searches is the
// scoping rule: with-blocks, then scopes from the inside out with Self's members after the
// method's own scope, then NestedLookup. The first match wins.
TDesig TCompiler::Designator() {
  TDesig d;
  d.FLine = Tok().FLine;
  d.FCol = Tok().FCol;
  // The word string is a keyword token, not an identifier, so it would never be found by the name
  // search. DesigPostfix then handles a cast such as string(x).
  if (Kind() == TTok::kString) {
    Next();
    d.FKind = TDesig::TKind::dType;
    d.FType = T.String;
    DesigPostfix(d);
    return d;
  }
  if (Accept(TTok::kInherited)) {
    TClassInfo* cls = nullptr;
    TRoutine* cur = nullptr;
    // The search goes outwards through enclosing routines so that inherited also works in a
    // routine nested inside a method.
    for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
      if (c->FClass) {
        cls = c->FClass;
        cur = c->FRoutine;
        break;
      }
    if (!cls || !cls->FParent) Fail(QStringLiteral("'inherited' is only allowed in a method"));
    // Without a name after it, inherited means the ancestor's version of the current method.
    QString name = cur ? cur->FName : QString();
    const bool named = Kind() == TTok::tIdent;
    if (named) name = ExpectIdent();
    TExpr* self = SelfExpr();
    bool selfIsClass = FCtx && FCtx->FClassMethod;
    // The search starts at the parent class, which is what skips the current override. Passing
    // true for inherited also suppresses the message when nothing is found.
    ClassMember(d, cls->FParent, self, selfIsClass, name, true);
    if (d.FKind == TDesig::TKind::dError) {
      // inherited of a method the ancestors lack: nothing to call
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(T.Void, TValue());
      return d;
    }
    if (d.FKind == TDesig::TKind::dRoutines && !named && cur) {
      // bare "inherited": pass the current method's own parameters
      std::vector<TExpr*> args;
      // In a method P(a; var b), a bare inherited becomes the ancestor's P(a, b), each argument
      // read from the slot of the running method. Values changed before the call are therefore
      // passed on as changed.
      for (size_t i = 0; i < cur->FSig.FParams.size(); ++i) {
        const TParam& p = cur->FSig.FParams[i];
        args.push_back(SlotExpr(p.FType, FCtx->FLevel, cur->ParamSlot(int(i)), p.IsByRef()));
      }
      d.FExpr = CallRoutines(d.FRoutines, d.FExpr, d.FSelfIsClass, true, args, name, d.FLine, d.FCol);
      d.FKind = TDesig::TKind::dExpr;
    }
    DesigPostfix(d);
    return d;
  }
  const QString name = ExpectIdent();
  const QString key = Lower(name);
  // with-blocks first, innermost first
  for (auto it = FWith.rbegin(); it != FWith.rend(); ++it) {
    // The with-target was stored in a slot, so each member reads that slot instead of evaluating
    // the target again.
    const TType* wt = it->FType;
    TExpr* base = it->FIsRef ? SlotExpr(wt, it->FLevel, it->FSlot, true) : SlotExpr(wt, it->FLevel, it->FSlot, false);
    if (wt->FKind == TTypeKind::tkRecord) {
      // Fields are searched in FFields and other members in FMembers, whose keys are lower case. A
      // block without the name is passed over, and the next outer one is tried.
      bool member = wt->FMembers && wt->FMembers->contains(key);
      for (const TField& fl : wt->FFields) member = member || Lower(fl.FName) == key;
      if (member) {
        RecordMember(d, wt, base, name);
        DesigPostfix(d);
        return d;
      }
    } else if (wt->FKind == TTypeKind::tkClass && wt->FClass->Find(key)) {
      ClassMember(d, wt->FClass, base, false, name, false);
      DesigPostfix(d);
      return d;
    }
  }
  // locals, then the members of Self's class, then the rest
  TSymbol* sym = nullptr;
  TScope* methodScope = nullptr;
  TClassInfo* selfClass = nullptr;
  const TType* selfRecord = nullptr;
  int recordLevel = 0;
  // The nearest enclosing method supplies Self. Its scope is remembered because the walk below
  // must offer the class or record members exactly at that point.
  for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
    if (c->FClass || c->FRecord) {
      methodScope = c->FScope;
      selfClass = c->FClass;
      selfRecord = c->FRecord;
      recordLevel = c->FLevel;
      break;
    }
  // Members are tried just after the method's own scope has failed. So parameters and locals,
  // including those of nested routines, hide fields, and fields hide names declared further out.
  // Moving the member test would change which one a script gets.
  for (TScope* s = FScope; s; s = s->FParent) {
    sym = s->FindLocal(key);
    if (sym) break;
    if (s == methodScope && selfRecord) {
      bool member = selfRecord->FMembers && selfRecord->FMembers->contains(key);
      for (const TField& fl : selfRecord->FFields) member = member || Lower(fl.FName) == key;
      if (member) {
        // The record was passed by reference, and its reference is read from slot 2 of the
        // method's frame. Writes to a field therefore reach the record the method was called on.
        RecordMember(d, selfRecord, SlotExpr(selfRecord, recordLevel, 2, true), name);
        DesigPostfix(d);
        return d;
      }
    }
    if (s == methodScope && selfClass && selfClass->Find(key)) {
      ClassMember(d, selfClass, SelfExpr(), FCtx->FClassMethod, name, false);
      DesigPostfix(d);
      return d;
    }
  }
  if (!sym) sym = NestedLookup(key);
  if (!sym) {
    ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), d.FLine, d.FCol);
    d.FKind = TDesig::TKind::dError;
    // skip what would belong to the name
    if (Kind() == TTok::tLParen) {
      Next();
      // Stopping at a semicolon as well keeps a missing bracket from swallowing the statements
      // that follow.
      SkipTo({TTok::tRParen, TTok::tSemi});
      Accept(TTok::tRParen);
    }
    return d;
  }
  switch (sym->FKind) {
    case TSymbol::TKind::skVar:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = SlotExpr(sym->FType, sym->FLevel, sym->FSlot, sym->FByRef);
      // The symbol is attached only to read-only variables, as a mark for whoever uses the
      // designator as a target. DesigPostfix removes it when a suffix leads to something other
      // than the variable.
      if (sym->FReadOnly) d.FSym = sym;
      break;
    case TSymbol::TKind::skConst:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(sym->FType, sym->FConst);
      break;
    case TSymbol::TKind::skType:
      d.FKind = TDesig::TKind::dType;
      d.FType = sym->FType;
      break;
    case TSymbol::TKind::skRoutine: {
      d.FKind = TDesig::TKind::dRoutines;
      d.FRoutines = sym->FRoutines;
      // the name of an enclosing function stands for its result when assigned
      int depth = 0;
      // Level and routine of the enclosing function are noted without deciding anything yet. If
      // brackets follow, DesigPostfix resets the level to -1, because F(1) is a recursive call and
      // not the result variable.
      for (TRoutineCtx* c = FCtx; c; c = c->FOuter, ++depth)
        if (c->FRoutine && c->FRoutine->FSig.FResult &&
            std::find(sym->FRoutines.begin(), sym->FRoutines.end(), c->FRoutine) != sym->FRoutines.end()) {
          d.FResultOf = c->FLevel;
          d.FResultRoutine = c->FRoutine;
          break;
        }
      break;
    }
    case TSymbol::TKind::skHostVar: {
      d.FKind = TDesig::TKind::dExpr;
      // The getter runs on each evaluation, so a script sees the host's current value. The node
      // keeps a pointer to the symbol, which must therefore outlive the compiled tree.
      TSymbol* hs = sym;
      d.FExpr = A.Own<TFnExpr>(sym->FType, [hs](TFrame&) { return hs->FGet(); });
      d.FSym = sym;
      break;
    }
    case TSymbol::TKind::skUnit: d.FKind = TDesig::TKind::dUnit; break;
    case TSymbol::TKind::skIntrinsic:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Intrinsic(sym, d.FLine, d.FCol);
      break;
  }
  DesigPostfix(d);
  return d;
}

// The Self argument of a record method: the record itself when it is a variable, else a
// temporary (a new default record for a constructor, whose slot is returned in aSlot).
TExpr* TCompiler::RecordSelfArg(TExpr* self, const TType* rec, int& aSlot) {
  // A variable is handed over as it is, so changes made by the method reach it.
  if (self && self->IsLValue()) return self;
  // aSlot is set only on this path. CallRoutines needs it to fetch the finished record after a
  // constructor.
  const int slot = NewTemp();
  aSlot = slot;
  if (!self)
    return A.Own<TAddrExpr>(rec, [rec, slot](TFrame& f) {
      // The default is stored at each evaluation, not once at compile time, so a constructor call
      // inside a loop starts from a fresh record every time.
      f.FSlots[slot] = DefaultValue(rec);
      return &f.FSlots[slot];
    });
  // A method called on a value, such as a function result, works on this temporary; what it
  // changes there does not flow back.
  return A.Own<TAddrExpr>(rec, [self, slot](TFrame& f) {
    f.FSlots[slot] = self->Eval(f);
    return &f.FSlots[slot];
  });
}

// A member of a record: a field, a method (aSelf nullptr: called on the type), a property or a constant.
void TCompiler::RecordMember(TDesig& d, const TType* rec, TExpr* self, const QString& name) {
  // Fills the designator for one member step. A field takes precedence over a member of the same
  // name.
  const QString key = Lower(name);
  const bool isField =
      std::any_of(rec->FFields.begin(), rec->FFields.end(), [&](const TField& fl) { return Lower(fl.FName) == key; });
  const TMember* m = rec->FMembers && rec->FMembers->contains(key) ? &*rec->FMembers->constFind(key) : nullptr;
  // Called on the type there is no record to read, so fields and properties are refused; methods
  // and constants pass.
  if ((isField || (m && m->FKind == TMember::TKind::mkProperty)) && !self) {
    Error(QStringLiteral("Instance member '%1' inaccessible here").arg(name));
    d.FKind = TDesig::TKind::dError;
    return;
  }
  if (isField || !m) {
    // The kind is set before the call because MemberAccess overwrites it with dError on failure.
    // An unknown name also comes this way, and MemberAccess reports it.
    d.FKind = TDesig::TKind::dExpr;
    d.FExpr = MemberAccess(self, rec, name, d, false);
    return;
  }
  switch (m->FKind) {
    case TMember::TKind::mkMethod:
      d.FKind = TDesig::TKind::dRoutines;
      d.FRoutines = m->FMethods;
      d.FExpr = self;
      // A missing self marks a call on the type, which CallRoutines accepts for constructors only.
      d.FSelfIsClass = !self;
      return;
    case TMember::TKind::mkProperty: {
      const TProperty* p = m->FProperty;
      d.FKind = TDesig::TKind::dExpr;
      if (p->FReadField >= 0) {
        TExpr* field = MemberAccess(self, rec, rec->FFields[size_t(p->FReadField)].FName, d, false);
        // When reading and writing use the same field, the field node itself serves for both.
        // Otherwise it is wrapped so that the result cannot be assigned to.
        if (p->FWriteField == p->FReadField) d.FExpr = field;
        else d.FExpr = A.Own<TFnExpr>(p->FType, [field](TFrame& f) { return field->Eval(f); });  // read-only
      } else if (p->FRead) {
        // The getter call is built right here, with no arguments; unlike a class property, the
        // designator keeps no trace of the property.
        d.FExpr = CallRoutines({p->FRead}, self, false, false, {}, name, d.FLine, d.FCol);
      } else {
        Error(QStringLiteral("Cannot read a write-only property"));
        d.FKind = TDesig::TKind::dError;
      }
      return;
    }
    case TMember::TKind::mkClassConst:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(m->FConstType, m->FConst);
      return;
    case TMember::TKind::mkField: break;
  }
  d.FKind = TDesig::TKind::dError;
}

// Resolves a name in a class and its ancestors. Fields and constants become expressions at once,
// while methods and properties stay open, because arguments or indexes may still follow.
void TCompiler::ClassMember(TDesig& d, TClassInfo* cls, TExpr* self, bool selfIsClass, const QString& name,
                            bool inherited) {
  const QString key = Lower(name);
  const TClassInfo* where = nullptr;
  const TMember* m = cls->Find(key, &where);
  if (!m) {
    // For inherited the miss stays silent: Designator turns it into a call that does nothing.
    if (!inherited) Error(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    d.FKind = TDesig::TKind::dError;
    return;
  }
  switch (m->FKind) {
    case TMember::TKind::mkField: {
      if (selfIsClass || !self) {
        Error(QStringLiteral("Instance member '%1' inaccessible here").arg(name));
        d.FKind = TDesig::TKind::dError;
        return;
      }
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = MemberAccess(self, cls->FType, name, d, false);
      return;
    }
    case TMember::TKind::mkMethod: {
      d.FKind = TDesig::TKind::dRoutines;
      // The designator may still carry candidates from an earlier step of the chain.
      d.FRoutines.clear();
      // overloads from this class and its ancestors, most derived first
      for (const TClassInfo* c = cls; c; c = c->FParent) {
        auto it = c->FMembers.constFind(key);
        if (it == c->FMembers.constEnd() || it->FKind != TMember::TKind::mkMethod) continue;
        for (TRoutine* r : it->FMethods) {
          bool hidden = false;
          for (TRoutine* have : d.FRoutines)
            if (SameSignature(have->FSig, r->FSig)) hidden = true;
          if (!hidden) d.FRoutines.push_back(r);
        }
      }
      d.FExpr = self;
      d.FSelfIsClass = selfIsClass;
      d.FInherited = inherited;
      return;
    }
    case TMember::TKind::mkProperty:
      // Left unread so that DesigPostfix can add an index list first; DesigValue then builds the
      // read.
      d.FKind = TDesig::TKind::dProperty;
      d.FProp = m->FProperty;
      d.FExpr = self;
      d.FSelfIsClass = selfIsClass;
      d.FIndex.clear();
      return;
    case TMember::TKind::mkClassConst:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(m->FConstType, m->FConst);
      return;
  }
}

// Builds the node for a field of a record or object. Each form gives both an address for writing
// and a value for reading; which one is used depends on whether the base can be peeked, can be
// addressed, or is just a computed value. On failure it reports the error and sets the designator
// to dError.
TExpr* TCompiler::MemberAccess(TExpr* base, const TType* bt, const QString& name, TDesig& d, bool) {
  const QString key = Lower(name);
  if (bt->FKind == TTypeKind::tkRecord) {
    for (const TField& fl : bt->FFields) {
      if (Lower(fl.FName) != key) continue;
      const int idx = fl.FSlot;
      const TType* ft = fl.FType;
      if (base->IsLValue() && base->FPeekable) return A.Own<TPeekedRecordField>(ft, base, bt, idx);
      if (base->IsLValue()) {
        return A.Own<TAddrExpr>(
            ft, [base, bt, idx](TFrame& f) { return &WritableAggregate(base->Addr(f), bt)->FItems[size_t(idx)]; },
            [base, ft, idx](TFrame& f) {
              // The local value keeps the aggregate alive until the field has been copied out of
              // it.
              TValue v = base->Eval(f);
              const TAggregate* ag = AsAggregate(v);
              return ag ? ag->FItems[size_t(idx)] : DefaultValue(ft);
            });
      }
      // The base is a computed value without a home, such as a function result. Its record is
      // parked in a temporary slot so that the field's address points at something that outlasts
      // the call.
      const int tmp = NewTemp();
      return A.Own<TAddrExpr>(
          ft,
          [base, bt, idx, tmp](TFrame& f) {
            f.FSlots[tmp] = base->Eval(f);
            return &WritableAggregate(&f.FSlots[tmp], bt)->FItems[size_t(idx)];
          },
          [base, ft, idx](TFrame& f) {
            TValue v = base->Eval(f);
            const TAggregate* ag = AsAggregate(v);
            return ag ? ag->FItems[size_t(idx)] : DefaultValue(ft);
          });
    }
    Error(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    d.FKind = TDesig::TKind::dError;
    return Err();
  }
  if (bt->FKind == TTypeKind::tkClass) {
    const TMember* m = bt->FClass->Find(key);
    if (m && m->FKind == TMember::TKind::mkField) {
      const int slot = m->FField.FSlot;
      const TType* ft = m->FField.FType;
      // The slot keeps a reference to the object while the field's address is in use. The read
      // path returns a copy and needs no slot.
      const int tmp = NewTemp();
      if (base->FPeekable) return A.Own<TPeekedObjectField>(ft, base, slot, tmp);
      return A.Own<TAddrExpr>(
          ft,
          [base, slot, tmp](TFrame& f) {
            f.FSlots[tmp] = base->Eval(f);
            return &CheckObject(*f.FRt, f.FSlots[tmp])->FFields[size_t(slot)];
          },
          [base, slot](TFrame& f) {
            TValue v = base->Eval(f);
            return CheckObject(*f.FRt, v)->FFields[size_t(slot)];
          });
    }
  }
  Error(QStringLiteral("Record, object or class type required"));
  d.FKind = TDesig::TKind::dError;
  return Err();
}

// Builds one indexing step; a[i, j] arrives here twice. Static arrays use their declared bounds,
// other arrays start at 0, and variants can be read only. In every array form the index is
// evaluated before the base.
TExpr* TCompiler::IndexExpr(TExpr* base, TExpr* index) {
  const TType* bt = base->FType;
  if (bt->FKind == TTypeKind::tkStaticArray) {
    index = Convert(index, bt->FIndex && bt->FIndex->IsOrdinal() ? bt->FIndex : T.Integer);
    const std::int64_t lo = bt->FLow, hi = bt->FHigh;
    const TType* et = bt->FBase;
    // For array[5..9] an index of 7 gives position 2, while 4 and 10 raise ERangeError. The lambda
    // holds copies of the bounds, so the nodes do not depend on this method's locals.
    auto check = [lo, hi](TFrame& f, std::int64_t i) {
      if (i < lo || i > hi) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
      return size_t(i - lo);
    };
    auto read = [base, index, et, check](TFrame& f) {
      const std::int64_t i = index->EvalInt(f);
      TValue v = base->Eval(f);
      // The check comes before the test for storage, so a bad index raises an error even when the
      // array has never been written and would read as defaults.
      const size_t k = check(f, i);
      const TAggregate* ag = AsAggregate(v);
      return ag ? ag->FItems[k] : DefaultValue(et);
    };
    if (base->IsLValue())
      return A.Own<TAddrExpr>(
          et,
          [base, index, bt, check](TFrame& f) {
            // Index and check run before the base is made writable, so an index that fails causes
            // no copy of the array.
            const std::int64_t i = index->EvalInt(f);
            const size_t k = check(f, i);
            return &WritableAggregate(base->Addr(f), bt)->FItems[k];
          },
          read);
    // As in MemberAccess, an array that is only a computed value needs a slot to live in while one
    // of its elements is addressed.
    const int tmp = NewTemp();
    return A.Own<TAddrExpr>(
        et,
        [base, index, bt, check, tmp](TFrame& f) {
          const std::int64_t i = index->EvalInt(f);
          const size_t k = check(f, i);
          f.FSlots[tmp] = base->Eval(f);
          return &WritableAggregate(&f.FSlots[tmp], bt)->FItems[k];
        },
        read);
  }
  if (bt->FKind == TTypeKind::tkDynArray || bt->FKind == TTypeKind::tkOpenArray ||
      bt->FKind == TTypeKind::tkArrayOfConst) {
    index = Convert(index, T.Int64);
    // Elements of an array of const have no common declared type and are treated as variants.
    const TType* et = bt->FKind == TTypeKind::tkArrayOfConst ? T.Variant : bt->FBase;
    if (bt->FKind == TTypeKind::tkOpenArray && base->IsLValue()) {
      // a var open array may be a static array shared with another variable: unshare it first
      return A.Own<TAddrExpr>(
          et,
          [base, index, bt](TFrame& f) {
            const std::int64_t i = index->EvalInt(f);
            TValue* v = base->Addr(f);
            // This pointer serves the bounds check only. WritableAggregate may replace the
            // storage, so the element is taken from its result and not from ag.
            const TAggregate* ag = AsAggregate(*v);
            if (!ag || i < 0 || i >= std::int64_t(ag->FItems.size()))
              RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            return &WritableAggregate(v, bt)->FItems[size_t(i)];
          },
          [base, index](TFrame& f) {
            const std::int64_t i = index->EvalInt(f);
            TValue v = base->Eval(f);
            const TAggregate* ag = AsAggregate(v);
            if (!ag || i < 0 || i >= std::int64_t(ag->FItems.size()))
              RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            return ag->FItems[size_t(i)];
          });
    }
    const int tmp = NewTemp();
    if (base->FPeekable) return A.Own<TPeekedDynIndex>(et, base, index, tmp);
    // No unsharing happens here: dynamic arrays are shared by reference, and a write through one
    // holder is meant to be seen by the others.
    auto at = [](TFrame& f, const TValue& arr, std::int64_t i) -> TValue* {
      TAggregate* ag = AsAggregate(arr);
      if (!ag || i < 0 || i >= std::int64_t(ag->FItems.size()))
        RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
      return &ag->FItems[size_t(i)];
    };
    return A.Own<TAddrExpr>(
        et,
        [base, index, tmp, at](TFrame& f) {
          const std::int64_t i = index->EvalInt(f);
          f.FSlots[tmp] = base->Eval(f);
          return at(f, f.FSlots[tmp], i);
        },
        [base, index, at](TFrame& f) {
          const std::int64_t i = index->EvalInt(f);
          // The local value must live until the element has been copied, since the pointer from at
          // leads into the array it holds.
          TValue v = base->Eval(f);
          return *at(f, v, i);
        });
  }
  if (bt->FKind == TTypeKind::tkVariant) {
    return A.Own<TFnExpr>(T.Variant, [base, index](TFrame& f) {
      // Whether a variant holds an array is known only at run time. A value that is no array and
      // an index outside 0 to size - 1 both end in EVariantError.
      TValue v = base->Eval(f);
      const std::int64_t i = index->EvalInt(f);
      if (const TAggregate* ag = AsAggregate(v))
        if (i >= 0 && i < std::int64_t(ag->FItems.size())) return ag->FItems[size_t(i)];
      RaiseScript(*f.FRt, QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
    });
  }
  Error(QStringLiteral("Array type required"));
  return Err();
}

// Expects the opening bracket to be consumed already, and consumes the closing one. F() gives an
// empty list. Arguments stay unmaterialized, because whether one is taken by value or by reference
// depends on the parameter, which is not chosen yet.
std::vector<TExpr*> TCompiler::ParseArgs(TTok close) {
  std::vector<TExpr*> args;
  if (Kind() != close) {
    do {
      args.push_back(Expression(true));
    } while (Accept(TTok::tComma));
  }
  Expect(close);
  return args;
}

// Applies the suffixes after a name one at a time, each pass rewriting d, until a token that is no
// suffix appears. Cases that change d go on with continue, so the next pass sees the new kind.
void TCompiler::DesigPostfix(TDesig& d) {
  while (true) {
    // a member of a const parameter is not the parameter itself; an element of a const array is
    if (d.FSym && d.FSym->FKind == TSymbol::TKind::skVar &&
        (Kind() == TTok::tDot || Kind() == TTok::tLBrack || Kind() == TTok::tLParen) &&
        !(Kind() == TTok::tLBrack && d.FSym->FType &&
          (d.FSym->FType->FKind == TTypeKind::tkOpenArray || d.FSym->FType->FKind == TTypeKind::tkStaticArray)))
      d.FSym = nullptr;
    if (d.FKind == TDesig::TKind::dError) {
      // consume the rest of the chain quietly
      while (Kind() == TTok::tDot || Kind() == TTok::tLBrack || Kind() == TTok::tLParen) {
        if (Accept(TTok::tDot)) {
          if (Kind() == TTok::tIdent) Next();
          continue;
        }
        TTok open = Kind();
        Next();
        SkipTo({open == TTok::tLBrack ? TTok::tRBrack : TTok::tRParen, TTok::tSemi});
        Accept(open == TTok::tLBrack ? TTok::tRBrack : TTok::tRParen);
      }
      return;
    }
    if (Kind() == TTok::tDot) {
      Next();
      const int line = Tok().FLine, col = Tok().FCol;
      const QString name = ExpectIdent();
      switch (d.FKind) {
        case TDesig::TKind::dUnit: {
          TSymbol* s = Lookup(name);
          if (!s) {
            ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), line, col);
            d.FKind = TDesig::TKind::dError;
            continue;
          }
          // ExpectIdent has moved past the name, so the position is put back by one. The inner
          // call also parses all further suffixes, which is why this method returns straight after
          // it.
          --FPos;  // re-read the name as a plain designator
          TDesig inner = Designator();
          d = inner;
          return;
        }
        case TDesig::TKind::dType:
          if (d.FType->FKind == TTypeKind::tkClass) {
            TClassInfo* c = d.FType->FClass;
            // Nested types are registered under their full name, so TOuter.TInner is looked up as
            // that one string. This comes before the member search, which would report it as
            // undeclared.
            if (TSymbol* n = Lookup(c->FName + u'.' + name); n && n->FKind == TSymbol::TKind::skType) {
              d.FType = n->FType;
              continue;
            }
            // The class itself is passed as Self with selfIsClass set. That flag later makes
            // BuildCall construct a new object for a constructor and reject instance methods.
            ClassMember(d, c, Const(c->FRefType, TValue::Class(c)), true, name, false);
            continue;
          }
          if (d.FType->FKind == TTypeKind::tkRecord && d.FType->FMembers && d.FType->FMembers->contains(Lower(name))) {
            RecordMember(d, d.FType, nullptr, name);
            continue;
          }
          if (d.FType->FKind == TTypeKind::tkEnum) {
            const int idx = int(d.FType->FEnumNames.indexOf(name, 0));
            int found = -1;
            for (int i = 0; i < d.FType->FEnumNames.size(); ++i)
              if (Lower(d.FType->FEnumNames[i]) == Lower(name)) found = i;
            (void)idx;
            if (found >= 0) {
              // The value is the position of the name counted from the type's low bound: with a
              // low bound of 0, the third name gives 2.
              d.FExpr = Const(d.FType, TValue::Int(d.FType->FLow + found));
              d.FKind = TDesig::TKind::dExpr;
              continue;
            }
          }
          ErrorAt(QStringLiteral("Record, object or class type required"), line, col);
          d.FKind = TDesig::TKind::dError;
          continue;
        case TDesig::TKind::dRoutines:
        case TDesig::TKind::dProperty:
        case TDesig::TKind::dStrChar: {
          // What stands before the dot must be read or called first, so GetList.Count calls
          // GetList and then looks up Count in its result.
          TExpr* v = Materialize(DesigValue(d));
          // A new designator drops the old candidates, index list and inherited flag, which would
          // otherwise affect the next step.
          d = TDesig();
          d.FKind = TDesig::TKind::dExpr;
          d.FExpr = v;
          [[fallthrough]];
        }
        case TDesig::TKind::dExpr: {
          TExpr* base = d.FExpr;
          if (IsErr(base)) {
            d.FKind = TDesig::TKind::dError;
            continue;
          }
          const TType* bt = base->FType;
          // An instance and a class reference look up the same class; the flag tells them apart,
          // so that fields are refused on the reference.
          if (bt->FKind == TTypeKind::tkClass) {
            ClassMember(d, bt->FClass, base, false, name, false);
          } else if (bt->FKind == TTypeKind::tkClassRef) {
            ClassMember(d, bt->FClass, base, true, name, false);
          } else if (bt->FKind == TTypeKind::tkRecord) {
            RecordMember(d, bt, base, name);
          } else {
            ErrorAt(QStringLiteral("Record, object or class type required"), line, col);
            d.FKind = TDesig::TKind::dError;
          }
          continue;
        }
        default: d.FKind = TDesig::TKind::dError; continue;
      }
    }
    if (Kind() == TTok::tLBrack) {
      // The first bracket after an indexed property holds its arguments. With Items[1][2] the
      // second bracket finds FIndex filled, so Items[1] is read and its result indexed by 2.
      if (d.FKind == TDesig::TKind::dProperty && !d.FProp->FIndexParams.empty() && d.FIndex.empty()) {
        Next();
        d.FIndex = ParseArgs(TTok::tRBrack);
        continue;
      }
      if (d.FKind == TDesig::TKind::dRoutines || d.FKind == TDesig::TKind::dProperty ||
          d.FKind == TDesig::TKind::dStrChar) {
        TExpr* v = Materialize(DesigValue(d));
        d = TDesig();
        d.FKind = TDesig::TKind::dExpr;
        d.FExpr = v;
      }
      if (d.FKind != TDesig::TKind::dExpr) {
        Error(QStringLiteral("Array type required"));
        d.FKind = TDesig::TKind::dError;
        continue;
      }
      const int line = Tok().FLine, col = Tok().FCol;
      Next();
      TExpr* base = d.FExpr;
      if (IsErr(base)) {
        SkipTo({TTok::tRBrack, TTok::tSemi});
        Accept(TTok::tRBrack);
        d.FKind = TDesig::TKind::dError;
        continue;
      }
      const TType* bt = base->FType;
      if (bt->FKind == TTypeKind::tkClass) {
        // obj[3] on an object is short for its default property with index 3. The object stays in
        // FExpr as the property's Self.
        TProperty* p = bt->FClass->FindDefaultProperty();
        if (!p) {
          ErrorAt(QStringLiteral("Class does not have a default property"), line, col);
          d.FKind = TDesig::TKind::dError;
          SkipTo({TTok::tRBrack, TTok::tSemi});
          Accept(TTok::tRBrack);
          continue;
        }
        d.FKind = TDesig::TKind::dProperty;
        d.FProp = p;
        d.FSelfIsClass = false;
        d.FIndex = ParseArgs(TTok::tRBrack);
        continue;
      }
      if (bt->FKind == TTypeKind::tkString) {
        TExpr* i = Convert(Expression(), T.Int64);
        Expect(TTok::tRBrack);
        // Text and index are kept apart rather than joined into a read, so that s[i] can also
        // serve as an assignment target. FExpr still holds the string.
        d.FKind = TDesig::TKind::dStrChar;
        d.FIndex = {i};
        continue;
      }
      // a[i, j] is a[i][j]
      while (true) {
        TExpr* i = Expression();
        base = IndexExpr(base, i);
        // After a failed step the remaining indexes are not applied, since there is no type to
        // check them against.
        if (IsErr(base)) break;
        if (!Accept(TTok::tComma)) break;
      }
      Expect(TTok::tRBrack);
      d.FExpr = base;
      if (IsErr(base)) d.FKind = TDesig::TKind::dError;
      continue;
    }
    if (Kind() == TTok::tLParen) {
      if (d.FKind == TDesig::TKind::dRoutines) {
        Next();
        std::vector<TExpr*> args = ParseArgs(TTok::tRParen);
        d.FExpr = CallRoutines(d.FRoutines, d.FExpr, d.FSelfIsClass, d.FInherited, std::move(args),
                               d.FRoutines[0]->FName, d.FLine, d.FCol);
        d.FKind = TDesig::TKind::dExpr;
        // With an argument list the name is a call, so it no longer stands for the enclosing
        // function's result.
        d.FResultOf = -1;
        continue;
      }
      if (d.FKind == TDesig::TKind::dType) {
        Next();
        TExpr* e = Expression(true);
        Expect(TTok::tRParen);
        d.FExpr = TypeCast(d.FType, e);
        d.FKind = TDesig::TKind::dExpr;
        continue;
      }
      // A value of procedural type is called through its signature. There is no routine to pick,
      // so the argument checks of CallRoutines are done here.
      if (d.FKind == TDesig::TKind::dExpr && d.FExpr->FType->FKind == TTypeKind::tkProc) {
        Next();
        std::vector<TExpr*> args = ParseArgs(TTok::tRParen);
        const TSignature* sig = d.FExpr->FType->FSig;
        if (args.size() > sig->FParams.size()) Error(QStringLiteral("Too many actual parameters"));
        else if (int(args.size()) < sig->RequiredCount()) Error(QStringLiteral("Not enough actual parameters"));
        TCallSite site;
        for (size_t i = 0; i < sig->FParams.size(); ++i) {
          const TParam& p = sig->FParams[i];
          // Omitted arguments are filled with the declared defaults, so the call site has one
          // entry for each parameter.
          TExpr* a = i < args.size() ? args[i] : Const(p.FType, p.FDefault);
          // A by-reference argument is passed unconverted, as a conversion would yield a new value
          // instead of the caller's variable.
          site.FByRef.push_back(p.IsByRef());
          site.FArgs.push_back(p.IsByRef() ? a : Convert(a, p.FType));
        }
        site.FLine = d.FLine;
        site.FModule = FModule;
        auto* call = A.Own<TCallExpr>(sig->FResult ? sig->FResult : T.Void, std::move(site));
        // The node takes its target from this expression when the call runs, since FRoutine is not
        // set on this call site.
        call->FProcValue = d.FExpr;
        d.FExpr = call;
        continue;
      }
      return;
    }
    if (Kind() == TTok::tCaret) {
      Fail(QStringLiteral("Pointer dereference is not supported"));
    }
    return;
  }
}

// Builds the read of a class property, either straight from the object's field or as a call of the
// getter. The field form yields a plain value, not an address.
TExpr* TCompiler::PropertyRead(TDesig& d) {
  TProperty* p = d.FProp;
  if (p->FReadField < 0 && !p->FRead) {
    Error(QStringLiteral("Cannot read a write-only property"));
    return Err();
  }
  if (p->FReadField >= 0) {
    TExpr* self = d.FExpr;
    const int slot = p->FReadField;
    // The object is checked at each read, since the reference may be empty or changed by then.
    return A.Own<TFnExpr>(p->FType, [self, slot](TFrame& f) {
      TValue v = self->Eval(f);
      return CheckObject(*f.FRt, v)->FFields[size_t(slot)];
    });
  }
  if (!p->FIndexParams.empty() && d.FIndex.empty()) {
    Error(QStringLiteral("Not enough actual parameters"));
    return Err();
  }
  // The index list becomes the getter's arguments, and BuildCall checks the getter against an
  // instance or class Self.
  return BuildCall(p->FRead, d.FExpr, d.FSelfIsClass, false, d.FIndex, d.FLine);
}

// A var open array takes any array of exactly its element type.
bool VarOpenArrayTakes(const TType* aParam, const TType* aArg) {
  // Element types are compared by identity, without conversion, because the callee writes straight
  // into the caller's array.
  const TTypeKind k = aArg->FKind;
  return (k == TTypeKind::tkStaticArray || k == TTypeKind::tkDynArray || k == TTypeKind::tkOpenArray) &&
         aArg->FBase == aParam->FBase;
}

// Chooses among the overloads and passes the winner to BuildCall. Record methods take a detour:
// their record becomes an ordinary first argument, and the method calls itself once more with the
// longer list.
TExpr* TCompiler::CallRoutines(const std::vector<TRoutine*>& cands, TExpr* self, bool selfIsClass, bool inherited,
                               std::vector<TExpr*> args, const QString& name, int line, int col) {
  // A faulty argument was reported when it was parsed, so the call gives up without another
  // message.
  for (TExpr* a : args)
    if (IsErr(a)) return Err();
  if (!cands.empty() && cands[0]->FRecord && !FRecordSelfPassed) {
    const TType* rec = cands[0]->FRecord;
    const bool fresh = !self;  // called on the type: a constructor
    std::vector<TRoutine*> methods;
    // Called on the type only constructors qualify, called on a record only the other methods.
    for (TRoutine* r : cands)
      if (r->FRecordCtor == fresh) methods.push_back(r);
    if (methods.empty()) {
      if (fresh) ErrorAt(QStringLiteral("Method '%1' needs a record").arg(name), line, col);
      else
        ErrorAt(
            QStringLiteral("There is no overloaded version of '%1' that can be called with these arguments").arg(name),
            line, col);
      return Err();
    }
    int slot = -1;
    args.insert(args.begin(), RecordSelfArg(self, rec, slot));
    // The flag tells the inner call that Self is already in the list; without it the record would
    // be inserted again and the recursion would not end.
    FRecordSelfPassed = true;
    TExpr* call = CallRoutines(methods, nullptr, false, false, std::move(args), name, line, col);
    FRecordSelfPassed = false;
    if (!fresh || IsErr(call)) return call;
    // a constructor yields the record it filled
    return A.Own<TFnExpr>(rec, [call, slot](TFrame& f) {
      // Evaluating the call fills the temporary slot and its own result is dropped. The record can
      // be moved out, because the next evaluation stores a new default there first.
      call->Eval(f);
      return std::move(f.FSlots[slot]);
    });
  }
  // A sole candidate skips the scoring, so a mismatch gets the specific message from BuildCall or
  // the conversion rather than the general one about overloads.
  if (cands.size() == 1) {
    TRoutine* r = cands[0];
    if (args.size() > r->FSig.FParams.size()) {
      ErrorAt(QStringLiteral("Too many actual parameters"), line, col);
      return Err();
    }
    if (int(args.size()) < r->FSig.RequiredCount()) {
      ErrorAt(QStringLiteral("Not enough actual parameters"), line, col);
      return Err();
    }
    return BuildCall(r, self, selfIsClass, inherited, std::move(args), line);
  }
  TRoutine* best = nullptr;
  int bestCost = std::numeric_limits<int>::max();
  bool ambiguous = false;
  for (TRoutine* r : cands) {
    // Parameters with defaults may be left out, so the count must lie between RequiredCount and
    // the full number.
    if (args.size() > r->FSig.FParams.size() || int(args.size()) < r->FSig.RequiredCount()) continue;
    int cost = 0;
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
      const TParam& p = r->FSig.FParams[i];
      // By-reference arguments add no cost: they fit or they do not. The types must be identical,
      // except that two types of the same kind also match unless they are records, enums or
      // classes; an untyped parameter takes any variable.
      if (p.IsByRef()) {
        if (!args[i]->IsLValue()) ok = false;
        else if (p.FType->FKind == TTypeKind::tkOpenArray) ok = VarOpenArrayTakes(p.FType, args[i]->FType);
        else if (p.FType->FKind != TTypeKind::tkUntyped && args[i]->FType != p.FType &&
                 !(args[i]->FType->FKind == p.FType->FKind && p.FType->FKind != TTypeKind::tkRecord &&
                   p.FType->FKind != TTypeKind::tkEnum && p.FType->FKind != TTypeKind::tkClass))
          ok = false;
        continue;
      }
      // A negative cost means that no conversion exists; one such argument rules the candidate
      // out.
      const int c = ConvertCost(args[i], p.FType);
      if (c < 0) ok = false;
      else cost += c;
    }
    if (!ok) continue;
    // For P(1), a P(a) beats a P(a; b = 0) with equal conversions, since the latter pays 1 for its
    // unused parameter.
    cost += int(r->FSig.FParams.size() - args.size());  // prefer fewer defaults
    // The strict comparison keeps the earlier candidate on a tie, which is what lets a derived
    // class's method win over an ancestor's.
    if (cost < bestCost) {
      best = r;
      bestCost = cost;
      ambiguous = false;
    } else if (cost == bestCost) ambiguous = true;
  }
  if (!best) {
    ErrorAt(QStringLiteral("There is no overloaded version of '%1' that can be called with these arguments").arg(name),
            line, col);
    return Err();
  }
  if (ambiguous && best->FOwner == nullptr) {
    // equal candidates: the first declared wins, as for ancestors' hidden overloads
  }
  return BuildCall(best, self, selfIsClass, inherited, std::move(args), line);
}

// A call of a plain script routine: no Self, no dispatch.
class TScriptCallExpr final : public TExpr {
 public:
  TScriptCallExpr(const TType* t, TCallSite site) : TExpr(t), FSite(std::move(site)) {}
  // Runs the routine and lets take pick the result out of slot 0. The slots belong to the guard
  // and go when it does, so take must return its result by value; each evaluation below supplies
  // the form it needs.
  template <class TTake>
  auto Call(TFrame& f, TTake take) {
    TRuntime& rt = *f.FRt;
    // Checked before a frame is taken, so endless recursion in a script ends in an error instead
    // of a native stack overflow.
    CheckStack(rt);
    TRoutine* r = FSite.FRoutine;
    TFrameGuard g(rt, r->FFrameSize);
    TValue* slots = g.FSlots;
    // Arguments are evaluated in the caller's frame f and stored in the new slots; this must be
    // done before the body runs.
    FillArgs(FSite, f, slots);
    TFrame* link = nullptr;
    // A nested routine needs the frame of the routine that declares it. With 0 hops that is the
    // caller itself, with 1 the caller's parent. A negative count means that no link is needed.
    if (FSite.FHops >= 0) {
      link = &f;
      for (int i = 0; i < FSite.FHops && link; ++i) link = link->FParent;
    }
    // The body moves the current module and line along as it runs. Restoring them makes a later
    // error in the caller's statement report the caller's place.
    const int savedModule = rt.FModule, savedLine = rt.FLine;
    TFrame nf{slots, link, &rt};
    r->FBody->Exec(nf);
    rt.FModule = savedModule;
    rt.FLine = savedLine;
    return take(slots[0]);
  }
  TValue Eval(TFrame& f) override {
    return Call(f, [](TValue& v) { return std::move(v); });
  }
  std::int64_t EvalInt(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.I(); });
  }
  double EvalFloat(TFrame& f) override {
    // The slot may hold an ordinal although a float is asked for, so the value is converted rather
    // than read as a float.
    return Call(f, [](TValue& v) { return v.IsFloat() ? v.F() : double(v.I()); });
  }
  bool EvalBool(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.I() != 0; });
  }
  QString EvalStr(TFrame& f) override {
    // The slot is about to be released, so a string result can be moved out without a copy.
    return Call(f, [](TValue& v) { return v.IsString() ? std::move(v.SMut()) : v.AsString(); });
  }
  TCallSite FSite;
};

// A call of a global host routine.
class THostCallExpr final : public TExpr {
 public:
  THostCallExpr(const TType* t, TCallSite site) : TExpr(t), FSite(std::move(site)) {}
  // Works like the script version, except that there is no body with a frame of its own to link,
  // and neither module nor line is saved round the call. The host routine reads its arguments from
  // the slots and leaves its result in slot 0.
  template <class TTake>
  auto Call(TFrame& f, TTake take) {
    TRuntime& rt = *f.FRt;
    TRoutine* r = FSite.FRoutine;
    TFrameGuard g(rt, r->FFrameSize);
    TValue* slots = g.FSlots;
    FillArgs(FSite, f, slots);
    CallHost(rt, r, slots);
    return take(slots[0]);
  }
  TValue Eval(TFrame& f) override {
    return Call(f, [](TValue& v) { return std::move(v); });
  }
  std::int64_t EvalInt(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.I(); });
  }
  double EvalFloat(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.IsFloat() ? v.F() : double(v.I()); });
  }
  bool EvalBool(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.I() != 0; });
  }
  QString EvalStr(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.IsString() ? std::move(v.SMut()) : v.AsString(); });
  }
  TCallSite FSite;
};

// A value open array is the callee's own: an array the caller still holds is copied.
TExpr* TCompiler::OwnCopy(TExpr* e) {
  return A.Own<TFnExpr>(e->FType, [e](TFrame& f) {
    TValue v = e->Eval(f);
    const TAggregate* ag = AsAggregate(v);
    // A count of 1 means that v is the only holder, as with a freshly built array, so it can be
    // given away uncopied. At 2 or more someone else still sees the array, and the callee's writes
    // would show there.
    if (!ag || ag->RefCount() <= 1) return v;
    auto* copy = new TAggregate(ag->FType);
    copy->FItems = ag->FItems;
    return TValue::Heap(copy);
  });
}

// Checks the arguments against the chosen routine and builds the matching call node. It expects
// CallRoutines, or a caller that knows the routine, to have checked the argument count; missing
// arguments are filled from the defaults. A type error is reported and ends in Err.
TExpr* TCompiler::BuildCall(TRoutine* r, TExpr* self, bool selfIsClass, bool inherited, std::vector<TExpr*> args,
                            int line) {
  TCallSite site;
  site.FRoutine = r;
  site.FLine = line;
  site.FModule = FModule;
  for (size_t i = 0; i < r->FSig.FParams.size(); ++i) {
    const TParam& p = r->FSig.FParams[i];
    if (i < args.size()) {
      TExpr* a = args[i];
      if (p.IsByRef()) {
        a = Materialize(a);
        if (!a->IsLValue()) {
          Error(QStringLiteral("Variable required"));
          return Err();
        }
        // Open arrays are compared by element type, since the array types of argument and
        // parameter differ by nature.
        if (p.FType->FKind == TTypeKind::tkOpenArray) {
          if (!VarOpenArrayTakes(p.FType, a->FType)) {
            Error(QStringLiteral("Types of actual and formal var parameters must be identical"));
            return Err();
          }
        } else if (p.FType->FKind != TTypeKind::tkUntyped && a->FType != p.FType && a->FType->FKind != p.FType->FKind) {
          Error(QStringLiteral("Types of actual and formal var parameters must be identical"));
          return Err();
        }
        site.FByRef.push_back(true);
        site.FArgs.push_back(a);
      } else {
        TExpr* c = Convert(a, p.FType);
        if (IsErr(c)) return Err();
        // A const parameter may share the caller's array because the callee does not write to it;
        // a value parameter gets its own.
        if (p.FType->FKind == TTypeKind::tkOpenArray && p.FMode != TParamMode::pmConst) c = OwnCopy(c);
        site.FByRef.push_back(false);
        site.FArgs.push_back(c);
      }
    } else {
      site.FByRef.push_back(false);
      site.FArgs.push_back(Const(p.FType, p.FDefault));
    }
  }
  // the level of the routine's static link
  if (!r->FOwner && r->FLevel > 1 && !r->IsHost()) {
    // A routine at level 2 is declared inside one at level 1. Called from that outer routine the
    // count is 1 - (2 - 1) = 0; calling itself from level 2 it is 2 - 1 = 1, so both reach the
    // same outer frame.
    const int cur = FCtx ? FCtx->FLevel : 0;
    site.FHops = cur - (r->FLevel - 1);
  }
  const TType* rt = r->FSig.FResult ? r->FSig.FResult : T.Void;
  // A constructor declares no result, but as an expression it has the type of its class.
  if (r->FKind == TRoutineKind::rkConstructor && r->FOwner) rt = r->FOwner->FType;
  // Global routines need neither Self nor virtual dispatch and get the two lighter nodes. Methods
  // go through TCallExpr.
  if (!r->FOwner && r->IsHost()) return A.Own<THostCallExpr>(rt, std::move(site));
  if (!r->FOwner && r->FKind != TRoutineKind::rkConstructor) return A.Own<TScriptCallExpr>(rt, std::move(site));
  auto* call = A.Own<TCallExpr>(rt, std::move(site));
  if (r->FOwner) {
    // A method named without an object, from within another method, is called on the current Self.
    if (!self) self = SelfExpr();
    if (!self) {
      Error(QStringLiteral("Method '%1' needs an object").arg(r->FName));
      return Err();
    }
    call->FSelf = self;
    if (r->FKind == TRoutineKind::rkConstructor) {
      // TFoo.Create makes a new object. Through an instance, or with inherited, the constructor's
      // body runs on the object that already exists, and the call has no value.
      if (selfIsClass && !inherited) {
        call->FConstruct = true;
        // a constructor called on a class reference yields that reference's class
        if (self->FType->FKind == TTypeKind::tkClassRef) call->FType = self->FType->FClass->FType;
      } else {
        call->FInheritedCtor = true;
        call->FType = T.Void;
      }
    }
    // An inherited call is bound to the ancestor's routine directly. Dispatching it virtually
    // would lead back to the override that is making the call and recurse without end.
    call->FVirtual = r->FVmtIndex >= 0 && !inherited;
    if (r->FAbstract && inherited) {
      Error(QStringLiteral("Abstract method cannot be called with inherited"));
    }
    if (!r->FIsClassMethod && r->FKind != TRoutineKind::rkConstructor && selfIsClass) {
      Error(QStringLiteral("Instance member '%1' inaccessible here").arg(r->FName));
      return Err();
    }
  }
  return call;
}

// Handles casts written as Type(value). The special pairs come first, because they differ from
// implicit conversion; what is left falls back on Convert, and a pair without a conversion is an
// error.
TExpr* TCompiler::TypeCast(const TType* t, TExpr* e) {
  e = Materialize(e);
  if (IsErr(e)) return e;
  const TType* s = e->FType;
  if (t->IsOrdinal() && (s->IsOrdinal() || s->FKind == TTypeKind::tkPointer || s->FKind == TTypeKind::tkClass)) {
    const TType* th = t->OrdinalHost();
    const bool isBool = t->FKind == TTypeKind::tkBoolean;
    const bool isChar = t->FKind == TTypeKind::tkChar;
    auto* n = A.Own<TIntFnExpr>(t, [e, th, isBool, isChar](TFrame& f) -> std::int64_t {
      if (e->FType->FKind == TTypeKind::tkPointer || e->FType->FKind == TTypeKind::tkClass) {
        TValue v = e->Eval(f);
        // A pointer value may carry a plain ordinal, which is returned unchanged. For a heap
        // reference the low 31 bits of its address are used, so the result is never negative but
        // need not be unique.
        if (v.IsOrdinal()) return v.I();
        return std::int64_t(reinterpret_cast<std::uintptr_t>(v.H()) & 0x7fffffff);
      }
      const std::int64_t v = e->EvalInt(f);
      // Any nonzero value casts to True as 1. A Char keeps the low 16 bits, so 65601 becomes 65,
      // the letter A. Integer types are narrowed to their host type.
      if (isBool) return v != 0;
      if (isChar) return std::uint16_t(v);
      return th->FKind == TTypeKind::tkInteger ? Narrow(v, th) : v;
    });
    // A constant operand makes the cast constant, so it is computed now and can be used where a
    // constant is required.
    n->FConst = e->FConst;
    return n->FConst ? Fold(n) : n;
  }
  if (t->FKind == TTypeKind::tkClass && (s->FKind == TTypeKind::tkClass || s->FKind == TTypeKind::tkPointer ||
                                         s->FKind == TTypeKind::tkNil || s->FKind == TTypeKind::tkVariant)) {
    TClassInfo* c = t->FClass;
    return A.Own<TFnExpr>(t, [e, c](TFrame& f) {
      TValue v = e->Eval(f);
      // An empty reference passes every class cast. Otherwise the object must be alive and of the
      // target class or a descendant, or EInvalidCast is raised at run time.
      if (v.IsEmpty()) return v;
      const TObjectObj* o = AsObject(v);
      if (!o || o->FFreed || !o->FClass->InheritsFrom(c))
        RaiseScript(*f.FRt, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
      return v;
    });
  }
  if (t->FKind == TTypeKind::tkPointer) return Convert(e, t, true, true);
  if (t->FKind == TTypeKind::tkString && s->FKind == TTypeKind::tkPointer) {
    return A.Own<TStrFnExpr>(t, [e](TFrame& f) { return StrOf(e->Eval(f)); });
  }
  // The value passes through as it is; the cast changes just the type the compiler works with.
  if (t->FKind == TTypeKind::tkClassRef && (s->FKind == TTypeKind::tkClassRef || s->FKind == TTypeKind::tkPointer))
    return A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
  if (t->FKind == TTypeKind::tkFloat && s->IsNumeric()) return Convert(e, t);
  if (t->FKind == TTypeKind::tkVariant || s->FKind == TTypeKind::tkVariant) return Convert(e, t);
  if (t->FKind == TTypeKind::tkString && IsStrLike(s)) return Convert(e, t);
  if (t->FKind == TTypeKind::tkProc && (s->FKind == TTypeKind::tkPointer || s->FKind == TTypeKind::tkProc))
    return A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
  if (ConvertCost(e, t) >= 0) return Convert(e, t);
  Error(QStringLiteral("Invalid typecast"));
  return Err();
}

// Builds a set from the collected items. With a target type st the set takes that type; without
// one, the first item's ordinal type decides, and an empty list stays the general empty set.
TExpr* TCompiler::SetCtor(TCtorExpr* c, const TType* st) {
  const TType* elem = st ? st->FBase : nullptr;
  bool allConst = true;
  std::vector<std::pair<TExpr*, TExpr*>> items;
  for (auto& it : c->FItems) {
    TExpr* lo = Materialize(it.FLow);
    TExpr* hi = it.FHigh ? Materialize(it.FHigh) : nullptr;
    if (IsErr(lo) || (hi && IsErr(hi))) return Err();
    if (!lo->FType->IsOrdinal() || (hi && !hi->FType->IsOrdinal())) {
      Error(QStringLiteral("Ordinal type required"));
      return Err();
    }
    if (!elem) elem = lo->FType->OrdinalHost();
    if (lo->FType->FKind == TTypeKind::tkString) lo = Convert(lo, T.Char);
    if (!lo->FConst || (hi && !hi->FConst)) allConst = false;
    items.push_back({lo, hi});
  }
  const TType* type = st ? st : (elem ? SetOf(elem) : T.EmptySet);
  auto* n = A.Own<TFnExpr>(type, [items](TFrame& f) {
    auto* s = new TSetObj;
    // The new set is handed to a TValue at once, so it is released if evaluating one of the items
    // raises an error.
    TValue r = TValue::Heap(s);
    for (auto& [lo, hi] : items) {
      const std::int64_t a = lo->EvalInt(f);
      const std::int64_t b = hi ? hi->EvalInt(f) : a;
      // Members outside 0 to 255 are dropped without an error: 250..300 adds 250 to 255, and -5..2
      // adds 0, 1 and 2. A reversed range such as 5..3 adds nothing.
      for (std::int64_t v = std::max<std::int64_t>(a, 0); v <= b && v < 256; ++v) s->Include(v);
    }
    return r;
  });
  n->FConst = allConst;
  return allConst ? Fold(n) : n;
}

// Builds an array from the collected items. With elem given each item is converted to it; without,
// the items keep their own types. The array is created anew at each evaluation, so two runs of the
// same constructor never share storage.
TExpr* TCompiler::ArrayCtor(TCtorExpr* c, const TType* elem, const TType* arrType) {
  std::vector<TExpr*> items;
  for (auto& it : c->FItems) {
    // A range such as 1..3 has a meaning in a set only, so it is refused here.
    if (it.FHigh) {
      Error(QStringLiteral("Ordinal type required"));
      return Err();
    }
    TExpr* e = elem ? Convert(it.FLow, elem) : Materialize(it.FLow);
    if (IsErr(e)) return Err();
    items.push_back(e);
  }
  return A.Own<TFnExpr>(arrType, [items, arrType](TFrame& f) {
    auto* ag = new TAggregate(arrType);
    TValue r = TValue::Heap(ag);
    ag->FItems.reserve(items.size());
    for (TExpr* e : items) ag->FItems.push_back(e->Eval(f));
    return r;
  });
}

}  // namespace vlx::pascal::comp
