// Statements and their nodes.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Parses statements into arena-owned nodes and defines the nodes that execute them. Each Exec gets
// a frame and returns a TFlow: loops absorb break and continue, while exit travels outward through
// the enclosing nodes. Stamp gives a node its module and line, and the node classes pass these to
// SetLine before evaluating, so that runtime errors carry a position. On the parsing side,
// StatementList catches TAbort and resumes at a later statement, whereas milder errors are
// recorded and often leave a null statement. The parse methods share FLoopDepth, FHandlerDepth,
// FScope and FWith, which describe the constructs around the current token.
class TExprStmt final : public TStmt {
 public:
  explicit TExprStmt(TExpr* e) : FE(e) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    FE->Eval(f);
    return TFlow::fNormal;
  }
  TExpr* FE;
};

// Fast path for an integer local that writes straight into the frame slot. It does no narrowing of
// its own, so MakeAssign hands it a value that has already passed through Convert.
class TAssignLocalInt final : public TStmt {
 public:
  TAssignLocalInt(int s, TExpr* v) : FSlot(s), FV(v) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    const std::int64_t v = FV->EvalInt(f);
    f.FSlots[FSlot].SetInt(v);
    return TFlow::fNormal;
  }
  int FSlot;
  TExpr* FV;
};

// s := s + a + b: appends in place instead of copying s.
class TAppendStmt final : public TStmt {
 public:
  TAppendStmt(TExpr* t, std::vector<TExpr*> parts) : FT(t), FParts(std::move(parts)) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    if (FParts.size() == 1) {
      // The added text is evaluated into its own string before the target's address is taken, so
      // evaluating it cannot invalidate that address, and s := s + s appends a stable copy.
      QString add = FParts[0]->EvalStr(f);
      FT->Addr(f)->StrForAppend() += add;
    } else {
      // The parts first: they may read the target as it was. Then each goes straight onto it.
      QVarLengthArray<QString, 8> parts;
      // With s = 'x', the statement s := s + 'y' + s must give 'xyx'. Evaluating and appending in
      // turn would read the last s after 'y' was added and give 'xyxy'.
      for (TExpr* p : FParts) parts.push_back(p->EvalStr(f));
      QString& target = FT->Addr(f)->StrForAppend();
      for (const QString& part : parts) target += part;
    }
    return TFlow::fNormal;
  }
  TExpr* FT;
  std::vector<TExpr*> FParts;
};

// A null branch stands for an empty statement. The flow of the branch taken is returned unchanged,
// so a break inside an IF reaches the loop around it.
class TIfStmt final : public TStmt {
 public:
  TIfStmt(TExpr* c, TStmt* a, TStmt* b) : FC(c), FA(a), FB(b) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    if (FC->EvalBool(f)) return FA ? FA->Exec(f) : TFlow::fNormal;
    return FB ? FB->Exec(f) : TFlow::fNormal;
  }
  TExpr* FC;
  TStmt *FA, *FB;
};

class TWhileStmt final : public TStmt {
 public:
  TWhileStmt(TExpr* c, TStmt* b) : FC(c), FBody(b) {}
  TFlow Exec(TFrame& f) override {
    while (true) {
      // The line is set again on each round because the body has moved it on; an error in the
      // condition would otherwise be reported at the body's last statement.
      SetLine(*f.FRt, FModule, FLine);
      if (!FC->EvalBool(f)) break;
      // With an empty body the condition is still evaluated repeatedly, as its side effects may be
      // what ends the loop.
      if (!FBody) continue;
      // Normal completion and continue both fall through to the next test of the condition. Break
      // ends this loop only, and exit is passed up.
      const TFlow r = FBody->Exec(f);
      if (r == TFlow::fBreak) break;
      if (r == TFlow::fExit) return r;
    }
    return TFlow::fNormal;
  }
  TExpr* FC;
  TStmt* FBody;
};

class TRepeatStmt final : public TStmt {
 public:
  TRepeatStmt(TStmt* b, TExpr* c) : FBody(b), FC(c) {}
  TFlow Exec(TFrame& f) override {
    while (true) {
      // The body runs before the first test, so it executes at least once. A continue lands on the
      // condition below, which can still end the loop.
      const TFlow r = FBody ? FBody->Exec(f) : TFlow::fNormal;
      if (r == TFlow::fBreak) break;
      if (r == TFlow::fExit) return r;
      SetLine(*f.FRt, FModule, FLine);
      if (FC->EvalBool(f)) break;
    }
    return TFlow::fNormal;
  }
  TStmt* FBody;
  TExpr* FC;
};

class TForStmt final : public TStmt {
 public:
  TForStmt(TExpr* v, TExpr* from, TExpr* to, bool down, TStmt* body, TValueKind kind)
      : FVar(v), FFrom(from), FTo(to), FDown(down), FBody(body), FKind(kind) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    // Both bounds and the variable's address are computed once, before the first store. Changing a
    // variable used in a bound from inside the body does not alter the number of rounds.
    const std::int64_t a = FFrom->EvalInt(f);
    const std::int64_t b = FTo->EvalInt(f);
    TValue* v = FVar->Addr(f);
    // An empty range, such as 5 to 4, returns before the first store, so the variable keeps its
    // old value.
    if (FDown ? a < b : a > b) return TFlow::fNormal;
    // The loop has no condition here because the end test must come before the step. Stepping past
    // a bound equal to the largest Int64 would overflow; this way the last round leaves first.
    // After 1 to 3 the variable holds 3.
    for (std::int64_t i = a;; FDown ? --i : ++i) {
      // The counter i is separate from the variable, so an assignment to the variable in the body
      // lasts only until the next round.
      Store(v, i);
      if (FBody) {
        const TFlow r = FBody->Exec(f);
        if (r == TFlow::fBreak) break;
        if (r == TFlow::fExit) return r;
      }
      if (i == b) break;
    }
    return TFlow::fNormal;
  }
  // Writes the counter back in the representation of the variable's type, as chosen by ForStmt, so
  // that the body reads a proper character or Boolean and not a plain integer.
  void Store(TValue* v, std::int64_t i) {
    if (FKind == TValueKind::vkInt) v->SetInt(i);
    else if (FKind == TValueKind::vkChar) *v = TValue::Char(char16_t(i));
    else *v = TValue::Bool(i != 0);
  }
  TExpr *FVar, *FFrom, *FTo;
  bool FDown;
  TStmt* FBody;
  TValueKind FKind;
};

class TTryExceptStmt final : public TStmt {
 public:
  struct THandler {
    TClassInfo* FClass;  // nullptr: "else" or a bare except block
    int FSlot;           // -1: no variable
    TStmt* FBody;
  };
  // The exception is moved or translated into err and the catch block is left before a handler
  // runs. Script errors keep their object, and host C++ exceptions are turned into script errors
  // so that the same handlers can match them. Break and exit from the body are plain return values
  // and pass through without touching the handlers.
  TFlow Exec(TFrame& f) override {
    TRuntime& rt = *f.FRt;
    TScriptError err;
    try {
      return FBody ? FBody->Exec(f) : TFlow::fNormal;
    } catch (TScriptError& e) {
      err = std::move(e);
    } catch (const std::exception& e) {
      err = ErrorFromHost(rt, &e);
    }
    const TObjectObj* obj = AsObject(err.FObj);
    for (const THandler& h : FHandlers) {
      // Handlers are tried in source order and the first match wins, so one for a base class hides
      // later ones for its descendants. An error without an object matches only a handler whose
      // class is null.
      if (h.FClass && !(obj && obj->FClass->InheritsFrom(h.FClass))) continue;
      if (h.FSlot >= 0) f.FSlots[h.FSlot] = err.FObj;
      rt.FHandling.push_back(err.FObj);
      // A destructor does the popping so that the entry goes away even when the handler raises.
      // The stack's top is what a bare RAISE throws again, and nested handlers need their own
      // entry above the outer one.
      struct TPop {
        TRuntime& FRt;
        ~TPop() { FRt.FHandling.pop_back(); }
      } pop{rt};
      return h.FBody ? h.FBody->Exec(f) : TFlow::fNormal;
    }
    // No handler matched, so the error goes on to the next enclosing one. The catch block has
    // already ended, hence the stored copy is thrown.
    throw err;
  }
  TStmt* FBody = nullptr;
  std::vector<THandler> FHandlers;
};

class TTryFinallyStmt final : public TStmt {
 public:
  TFlow Exec(TFrame& f) override {
    TFlow r;
    try {
      r = FBody ? FBody->Exec(f) : TFlow::fNormal;
    } catch (...) {
      // Runs the finally part for whatever was thrown, script or host, and then lets the same
      // exception continue.
      if (FFinally) FFinally->Exec(f);
      throw;
    }
    const TFlow r2 = FFinally ? FFinally->Exec(f) : TFlow::fNormal;
    // A break, continue or exit in the finally part replaces the body's own flow. When the finally
    // part ends normally, an exit from the body still takes effect.
    return r2 != TFlow::fNormal ? r2 : r;
  }
  TStmt* FBody = nullptr;
  TStmt* FFinally = nullptr;
};

// Accepts null, so a failed or empty statement can be stamped without a test, and returns its
// argument to allow use inside a return.
TStmt* TCompiler::Stamp(TStmt* s, int aLine) {
  if (s) {
    s->FModule = FModule;
    s->FLine = aLine;
  }
  return s;
}

TStmt* TCompiler::ExprStmt(TExpr* e, int aLine) {
  if (IsErr(e)) return nullptr;
  // A bare variable or constant is no statement. Call nodes are exempt because they do work even
  // if their result counts as assignable or constant.
  if (!dynamic_cast<TCallExpr*>(e) && (e->IsLValue() || e->FConst) && e->FType != T.Void) {
    Error(QStringLiteral("Statement expected, but expression of type '%1' found").arg(e->FType->DisplayName()));
    return nullptr;
  }
  return Stamp(A.Own<TExprStmt>(e), aLine);
}

// StatementList stops in front of END without consuming it, so both BEGIN and END are taken here.
TCompound* TCompiler::CompoundStmt() {
  Expect(TTok::kBegin);
  TStmt* s = StatementList({TTok::kEnd});
  Expect(TTok::kEnd);
  if (auto* c = dynamic_cast<TCompound*>(s)) return c;
  auto* c = A.Own<TCompound>();
  if (s) c->FList.push_back(s);
  return c;
}

// Parses statements until one of the tokens in ends or the end of the source, and leaves that
// token for the caller, whose Expect then reports a missing closer. Null results, from empty or
// rejected statements, are not added, so the list may be empty but the returned compound is not
// null.
TStmt* TCompiler::StatementList(std::initializer_list<TTok> ends) {
  auto* c = A.Own<TCompound>();
  while (true) {
    bool atEnd = Kind() == TTok::tEOF;
    for (TTok e : ends)
      if (Kind() == e) atEnd = true;
    if (atEnd) break;
    // The position is remembered so that the recovery below can tell whether anything was
    // consumed.
    const size_t before = FPos;
    try {
      TStmt* s = Statement();
      if (s) c->FList.push_back(s);
      bool atEnd2 = Kind() == TTok::tEOF;
      for (TTok e : ends)
        if (Kind() == e) atEnd2 = true;
      if (atEnd2) break;
      if (!Accept(TTok::tSemi)) {
        // A closing keyword that belongs to another construct means this list was not closed, so
        // the message names the first expected closer. Asking for a semicolon would mislead here.
        if (Kind() == TTok::kEnd || Kind() == TTok::kExcept || Kind() == TTok::kFinally || Kind() == TTok::kUntil ||
            Kind() == TTok::kElse) {
          FailExpected(TokKindText(*ends.begin()));
        }
        FailExpected(QStringLiteral("';'"));
      }
    } catch (const TAbort&) {
      // Once the error limit is reached the abort must leave this loop too, otherwise each level
      // would go on parsing.
      if (ErrorsFull()) throw;
      std::initializer_list<TTok> stops = {TTok::tSemi, TTok::kEnd, TTok::kUntil, TTok::kExcept, TTok::kFinally};
      SkipTo(stops);
      Accept(TTok::tSemi);
      // Guarantees progress. A stray UNTIL at the start of a BEGIN block parses as an empty
      // statement, fails, and also stops SkipTo at once; without this step the loop would meet the
      // same token forever.
      if (FPos == before) Next();
    }
  }
  return c;
}

TStmt* TCompiler::Statement() {
  // Statements nest by recursion, so the guard counts the depth and stops overly deep source
  // before it exhausts the native stack.
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Statement too complex"));
  const int line = Tok().FLine;
  switch (Kind()) {
    case TTok::kBegin: return Stamp(CompoundStmt(), line);
    case TTok::kIf: return IfStmt();
    case TTok::kWhile: return WhileStmt();
    case TTok::kRepeat: return RepeatStmt();
    case TTok::kFor: return ForStmt();
    case TTok::kCase: return CaseStmt();
    case TTok::kTry: return TryStmt();
    case TTok::kRaise: return RaiseStmt();
    case TTok::kWith: return WithStmt();
    // These tokens can follow an empty statement. They are left in place, since they belong to the
    // caller.
    case TTok::tSemi:
    case TTok::kEnd:
    case TTok::kElse:
    case TTok::kUntil:
    case TTok::kExcept:
    case TTok::kFinally: return nullptr;
    case TTok::kGoto:
    case TTok::kLabel: Fail(QStringLiteral("GOTO and labels are not supported"));
    case TTok::tIdent: {
      const QString key = Lower(Tok().FText);
      // These three words are ordinary identifiers, not keywords. The lookup lets a declaration of
      // the same name take precedence, in which case the text is parsed as an assignment or call.
      if (key == QLatin1String("exit") || key == QLatin1String("break") || key == QLatin1String("continue")) {
        TSymbol* s = Lookup(key);
        if (s && s->FKind == TSymbol::TKind::skIntrinsic) {
          Next();
          if (key == QLatin1String("break") || key == QLatin1String("continue")) {
            if (!FCtx || FCtx->FLoopDepth == 0) {
              Error(QStringLiteral("BREAK or CONTINUE outside of loop"));
              return nullptr;
            }
            const TFlow fl = key == QLatin1String("break") ? TFlow::fBreak : TFlow::fContinue;
            return Stamp(A.Own<TFnStmt>([fl](TFrame&) { return fl; }), line);
          }
          TExpr* value = nullptr;
          if (Accept(TTok::tLParen)) {
            if (Kind() != TTok::tRParen) {
              TExpr* e = Expression(true);
              TRoutine* r = FCtx ? FCtx->FRoutine : nullptr;
              // A value is accepted only inside a routine that has a result, and it is converted
              // to that result's type at compile time.
              if (!r || !r->FSig.FResult) Error(QStringLiteral("Too many actual parameters"));
              else value = Convert(e, r->FSig.FResult);
            }
            Expect(TTok::tRParen);
          }
          if (value && !IsErr(value)) {
            return Stamp(A.Own<TFnStmt>([value](TFrame& f) {
              // Slot 0 receives the function's result before the exit flow starts to unwind the
              // enclosing statements.
              f.FSlots[0] = value->Eval(f);
              return TFlow::fExit;
            }),
                         line);
          }
          return Stamp(A.Own<TFnStmt>([](TFrame&) { return TFlow::fExit; }), line);
        }
      }
      return AssignOrCall();
    }
    case TTok::kInherited:
    case TTok::tLParen:
    case TTok::kString: return AssignOrCall();
    default: FailExpected(QStringLiteral("Statement"));
  }
}

TStmt* TCompiler::AssignOrCall() {
  const int line = Tok().FLine, col = Tok().FCol;
  TDesig d;
  // A statement may start with a parenthesis, as in (x as TFoo).Bar. The inner expression is
  // wrapped as a designator so that DesigPostfix can apply the member access and indexes after it.
  if (Kind() == TTok::tLParen) {
    Next();
    TExpr* e = Expression();
    Expect(TTok::tRParen);
    d.FKind = TDesig::TKind::dExpr;
    d.FExpr = e;
    d.FLine = line;
    d.FCol = col;
    DesigPostfix(d);
  } else {
    d = Designator();
  }
  if (Kind() == TTok::tAssign) {
    Next();
    const int vline = Tok().FLine, vcol = Tok().FCol;
    TExpr* v = Expression(true);
    // Points the anchor position at the start of the assigned value while MakeAssign works, and
    // puts the old one back in the destructor, so it is restored even if MakeAssign aborts by an
    // exception.
    struct TAnchor {
      int& FL;
      int& FC;
      int FOldL, FOldC;
      TAnchor(int& l, int& c, int nl, int nc) : FL(l), FC(c), FOldL(l), FOldC(c) {
        FL = nl;
        FC = nc;
      }
      ~TAnchor() {
        FL = FOldL;
        FC = FOldC;
      }
    } anchor(FAnchorLine, FAnchorCol, vline, vcol);
    return MakeAssign(d, v, d.FLine, d.FCol);
  }
  if (d.FKind == TDesig::TKind::dError) return nullptr;
  if (d.FKind == TDesig::TKind::dType || d.FKind == TDesig::TKind::dUnit) {
    ErrorAt(QStringLiteral("Statement expected but type identifier found"), line, col);
    return nullptr;
  }
  // Without an assignment the designator stands for its value, and Materialize turns a bare
  // routine name into the call the statement means.
  TExpr* e = Materialize(DesigValue(d));
  return ExprStmt(e, line);
}

// Chooses the store by what the designator denotes. Cases that leave the switch by break share the
// final message that the left side cannot be assigned to; the others return a statement, or null
// once an error is known.
TStmt* TCompiler::MakeAssign(TDesig& d, TExpr* v, int line, int col) {
  if (IsErr(v) && d.FKind != TDesig::TKind::dError) {
    if (IsErr(Materialize(v))) return nullptr;
  }
  switch (d.FKind) {
    case TDesig::TKind::dError: return nullptr;
    case TDesig::TKind::dRoutines:
      // Inside a function its own name on the left means the result. The designator is rewritten
      // as the result's slot and sent through the method again, so that it gets the normal
      // conversion and fast paths.
      if (d.FResultOf >= 0) {
        TExpr* target = SlotExpr(d.FResultRoutine->FSig.FResult, d.FResultOf, 0, false);
        d.FKind = TDesig::TKind::dExpr;
        d.FExpr = target;
        return MakeAssign(d, v, line, col);
      }
      break;
    case TDesig::TKind::dExpr: {
      TExpr* t = d.FExpr;
      if (d.FSym && d.FSym->FKind == TSymbol::TKind::skVar) {
        ErrorAt(QStringLiteral("Left side cannot be assigned to"), line, col);
        return nullptr;
      }
      if (!t->IsLValue() || d.FSym) {
        // A host variable has no slot in the frame, so the converted value goes to its setter.
        // Without a setter it counts as not assignable.
        if (d.FSym && d.FSym->FKind == TSymbol::TKind::skHostVar && d.FSym->FSet) {
          TSymbol* hs = d.FSym;
          TExpr* cv = Convert(v, hs->FType);
          if (IsErr(cv)) return nullptr;
          return Stamp(A.Own<TFnStmt>([hs, cv](TFrame& f) {
            hs->FSet(cv->Eval(f));
            return TFlow::fNormal;
          }),
                       line);
        }
        break;
      }
      TExpr* cv = Convert(v, t->FType);
      if (IsErr(cv)) return nullptr;
      // The direct slot write is limited to integers of at least 4 bytes whose signedness equals
      // that of the converted value. Other targets use TAssignStmt.
      if (auto* lv = dynamic_cast<TLocalVar*>(t); lv && t->FType->FKind == TTypeKind::tkInteger &&
                                                  t->FType->FSize >= 4 && t->FType->FSigned == cv->FType->FSigned)
        return Stamp(A.Own<TAssignLocalInt>(lv->FSlot, cv), line);
      if (t->FType->FKind == TTypeKind::tkString) {
        if (auto* cc = dynamic_cast<TConcat*>(cv); cc && cc->FParts.size() >= 2) {
          TExpr* first = cc->FParts[0];
          // Detects an assignment that only lengthens its own target. For s := s + a + b the parts
          // are s, a and b; the first is dropped and TAppendStmt adds the rest. Target and first
          // part must be the same kind of variable node with the same slot.
          bool same = false;
          if (auto* a = dynamic_cast<TLocalVar*>(t))
            if (auto* b = dynamic_cast<TLocalVar*>(first)) same = a->FSlot == b->FSlot;
          if (auto* a = dynamic_cast<TGlobalVar*>(t))
            if (auto* b = dynamic_cast<TGlobalVar*>(first)) same = a->FSlot == b->FSlot;
          if (auto* a = dynamic_cast<TRefVar*>(t))
            if (auto* b = dynamic_cast<TRefVar*>(first)) same = a->FSlot == b->FSlot && a->FHops == b->FHops;
          if (auto* a = dynamic_cast<TOuterVar*>(t))
            if (auto* b = dynamic_cast<TOuterVar*>(first)) same = a->FSlot == b->FSlot && a->FHops == b->FHops;
          if (same)
            return Stamp(A.Own<TAppendStmt>(t, std::vector<TExpr*>(cc->FParts.begin() + 1, cc->FParts.end())), line);
        }
      }
      return Stamp(A.Own<TAssignStmt>(t, cv), line);
    }
    case TDesig::TKind::dStrChar: {
      TExpr* s = d.FExpr;
      TExpr* i = d.FIndex[0];
      if (!s->IsLValue()) break;
      TExpr* cv = Convert(v, T.Char);
      if (IsErr(cv)) return nullptr;
      return Stamp(A.Own<TFnStmt>([s, i, cv](TFrame& f) {
        // Index and value are evaluated before the reference into the string is taken, because
        // either may run script code that changes the string.
        const std::int64_t k = i->EvalInt(f);
        const std::int64_t c = cv->EvalInt(f);
        QString& str = s->Addr(f)->StrForAppend();
        // Script strings count from 1, so index 1 addresses str[0] and the length itself is still
        // valid. On an empty string every index raises ERangeError.
        if (k < 1 || k > str.size())
          RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
        str[qsizetype(k - 1)] = QChar(char16_t(c));
        return TFlow::fNormal;
      }),
                   line);
    }
    case TDesig::TKind::dProperty: {
      TProperty* p = d.FProp;
      TExpr* self = d.FExpr;
      if (p->FWriteField >= 0) {
        const int slot = p->FWriteField;
        TExpr* cv = Convert(v, p->FType);
        if (IsErr(cv)) return nullptr;
        return Stamp(A.Own<TFnStmt>([self, slot, cv](TFrame& f) {
          // The value is computed before the object, so an object expression with side effects
          // runs second. CheckObject then vets the object before its field is written.
          TValue val = cv->Eval(f);
          TValue o = self->Eval(f);
          CheckObject(*f.FRt, o)->FFields[size_t(slot)] = std::move(val);
          return TFlow::fNormal;
        }),
                     line);
      }
      if (!p->FWrite) {
        ErrorAt(QStringLiteral("Cannot assign to a read-only property"), line, col);
        return nullptr;
      }
      std::vector<TExpr*> args = d.FIndex;
      // The setter takes the index arguments first and the new value last, so Items[2] := x passes
      // 2 and then x.
      args.push_back(v);
      TExpr* call = BuildCall(p->FWrite, self, d.FSelfIsClass, false, std::move(args), line);
      return ExprStmt(call, line);
    }
    default: break;
  }
  ErrorAt(QStringLiteral("Left side cannot be assigned to"), line, col);
  return nullptr;
}

TStmt* TCompiler::IfStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    // A variant condition is converted to Boolean at run time. For another wrong type the error is
    // recorded without aborting, so the branches are still parsed and checked.
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  Expect(TTok::kThen);
  TStmt* a = Statement();
  TStmt* b = nullptr;
  // The inner statement has already had its chance to take ELSE, so in nested IFs it belongs to
  // the nearest one.
  if (Accept(TTok::kElse)) b = Statement();
  return Stamp(A.Own<TIfStmt>(c, a, b), line);
}

TStmt* TCompiler::WhileStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  Expect(TTok::kDo);
  // Only the body counts as inside the loop. Statement reads this depth to reject a BREAK or
  // CONTINUE with no loop around it.
  ++FCtx->FLoopDepth;
  TStmt* body = Statement();
  --FCtx->FLoopDepth;
  return Stamp(A.Own<TWhileStmt>(c, body), line);
}

TStmt* TCompiler::RepeatStmt() {
  const int line = Tok().FLine;
  Next();
  ++FCtx->FLoopDepth;
  TStmt* body = StatementList({TTok::kUntil});
  --FCtx->FLoopDepth;
  // The node is stamped with the line of UNTIL, because TRepeatStmt sets its line just before
  // testing the condition there.
  const int cline = Tok().FLine;
  Expect(TTok::kUntil);
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  (void)line;
  return Stamp(A.Own<TRepeatStmt>(body, c), cline);
}

TStmt* TCompiler::ForStmt() {
  const int line = Tok().FLine;
  Next();
  TDesig d = Designator();
  TExpr* v = d.FKind == TDesig::TKind::dExpr ? d.FExpr : nullptr;
  if (d.FKind != TDesig::TKind::dError && (!v || !v->IsLValue()))
    Error(QStringLiteral("For loop control variable must be simple local variable"));
  if (Accept(TTok::kIn)) {
    TExpr* coll = Expression();
    Expect(TTok::kDo);
    ++FCtx->FLoopDepth;
    // The body is parsed before the collection's type is judged. Even a faulty loop is thus
    // consumed in full, and parsing continues after it.
    TStmt* body = Statement();
    --FCtx->FLoopDepth;
    if (!v || IsErr(coll)) return nullptr;
    const TType* ct = coll->FType;
    if (ct->FKind == TTypeKind::tkString) {
      if (v->FType->FKind != TTypeKind::tkChar && v->FType->FKind != TTypeKind::tkString)
        Incompatible(v->FType, T.Char);
      const bool asStr = v->FType->FKind == TTypeKind::tkString;
      return Stamp(A.Own<TFnStmt>([v, coll, body, asStr](TFrame& f) {
        // The loop walks its own copy, so changing the source string in the body does not affect
        // it. It steps by UTF-16 code unit, and an empty string gives no rounds.
        const QString s = coll->EvalStr(f);
        for (QChar c : s) {
          *v->Addr(f) = asStr ? TValue::Str(QString(c)) : TValue::Char(c.unicode());
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }),
                   line);
    }
    if (ct->FKind == TTypeKind::tkDynArray || ct->FKind == TTypeKind::tkStaticArray ||
        ct->FKind == TTypeKind::tkOpenArray) {
      if (ConvertCost(A.Own<TConstExpr>(ct->FBase, TValue()), v->FType) < 0) Incompatible(v->FType, ct->FBase);
      TExpr* probe = A.Own<TLocalVar>(ct->FBase, 0);
      TExpr* conv = Convert(probe, v->FType, false);
      // Each raw element is first put into this temporary slot, from which cv reads it and
      // converts it to the variable's type. This lets the conversion be compiled once, although
      // the element differs on each round.
      const int tmp = NewTemp();
      auto* reader = A.Own<TLocalVar>(ct->FBase, tmp);
      TExpr* cv = Convert(reader, v->FType, false);
      (void)conv;
      return Stamp(A.Own<TFnStmt>([v, coll, body, tmp, cv](TFrame& f) {
        // The value is held in arr for the whole loop because ag points into it. An array without
        // an aggregate means there is nothing to visit.
        TValue arr = coll->Eval(f);
        const TAggregate* ag = AsAggregate(arr);
        if (!ag) return TFlow::fNormal;
        for (size_t i = 0; i < ag->FItems.size(); ++i) {
          f.FSlots[tmp] = ag->FItems[i];
          *v->Addr(f) = cv->Eval(f);
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }),
                   line);
    }
    if (ct->FKind == TTypeKind::tkSet) {
      const TValueKind kind = v->FType->FKind == TTypeKind::tkChar ? TValueKind::vkChar : TValueKind::vkInt;
      return Stamp(A.Own<TFnStmt>([v, coll, body, kind](TFrame& f) {
        TValue sv = coll->Eval(f);
        const TSetObj* so = AsSet(sv);
        // Members come in ascending order from 0 to 255, whatever order the set was written in. A
        // null set ends the loop at once.
        for (int i = 0; so && i < 256; ++i) {
          if (!so->Has(i)) continue;
          *v->Addr(f) = kind == TValueKind::vkChar ? TValue::Char(char16_t(i)) : TValue::Int(i);
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }),
                   line);
    }
    Error(QStringLiteral("For-in statement cannot operate on collection type '%1'").arg(ct->DisplayName()));
    return nullptr;
  }
  Expect(TTok::tAssign);
  TExpr* from = Expression();
  bool down = false;
  if (Accept(TTok::kDownto)) down = true;
  else Expect(TTok::kTo);
  TExpr* to = Expression();
  Expect(TTok::kDo);
  ++FCtx->FLoopDepth;
  TStmt* body = Statement();
  --FCtx->FLoopDepth;
  if (!v || IsErr(v)) return nullptr;
  if (!v->FType->IsOrdinal()) {
    Error(QStringLiteral("Ordinal type required"));
    return nullptr;
  }
  // The bounds take the variable's type, so a Char loop needs Char bounds and a mismatch is
  // reported while compiling.
  from = Convert(from, v->FType);
  to = Convert(to, v->FType);
  if (IsErr(from) || IsErr(to)) return nullptr;
  const TValueKind kind = v->FType->FKind == TTypeKind::tkChar      ? TValueKind::vkChar
                          : v->FType->FKind == TTypeKind::tkBoolean ? TValueKind::vkBool
                                                                    : TValueKind::vkInt;
  return Stamp(A.Own<TForStmt>(v, from, to, down, body, kind), line);
}

TStmt* TCompiler::CaseStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* sel = Expression();
  Expect(TTok::kOf);
  const bool isStr = !IsErr(sel) && IsStrLike(sel->FType) && sel->FType->FKind == TTypeKind::tkString;
  if (!IsErr(sel) && !isStr && !sel->FType->IsOrdinal()) Error(QStringLiteral("Ordinal type required"));
  struct TBranch {
    std::vector<std::pair<std::int64_t, std::int64_t>> FRanges;
    QStringList FStrings;
    TStmt* FBody;
  };
  std::vector<TBranch> branches;
  TStmt* elseBody = nullptr;
  // Collects the ranges of all branches, not just the current one, so that overlaps between
  // branches are found.
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  while (Kind() != TTok::kEnd && Kind() != TTok::kElse && Kind() != TTok::tEOF) {
    TBranch b;
    do {
      const int lline = Tok().FLine, lcol = Tok().FCol;
      TExpr* lo = Expression();
      TExpr* hi = nullptr;
      if (Accept(TTok::tDotDot)) hi = Expression();
      // In this do-while a continue jumps to the comma test at the bottom, so the remaining labels
      // of the branch are still read after a bad one.
      if (IsErr(lo) || IsErr(sel)) continue;
      if (isStr) {
        TExpr* c = Convert(lo, T.String);
        if (!IsErr(c)) b.FStrings << ConstValue(c).AsString();
        continue;
      }
      TExpr* clo = Convert(lo, sel->FType);
      // A single label is stored as a range with equal ends, which leaves one form to test at run
      // time.
      TExpr* chi = hi ? Convert(hi, sel->FType) : clo;
      if (IsErr(clo) || IsErr(chi)) continue;
      const std::int64_t a = ConstInt(clo), z = ConstInt(chi);
      for (auto& [sa, sz] : seen)
        if (!(z < sa || a > sz)) ErrorAt(QStringLiteral("Duplicate case label"), lline, lcol);
      seen.push_back({a, z});
      b.FRanges.push_back({a, z});
    } while (Accept(TTok::tComma));
    Expect(TTok::tColon);
    b.FBody = Statement();
    branches.push_back(std::move(b));
    if (!Accept(TTok::tSemi)) break;
  }
  if (Accept(TTok::kElse)) elseBody = StatementList({TTok::kEnd});
  Expect(TTok::kEnd);
  if (IsErr(sel)) return nullptr;
  if (isStr) {
    // The lambda copies the branch table, which is local to this method. String labels match
    // exactly, including case, and the first branch containing the value runs.
    return Stamp(A.Own<TFnStmt>([sel, branches, elseBody](TFrame& f) {
      const QString v = sel->EvalStr(f);
      for (const TBranch& b : branches)
        if (b.FStrings.contains(v)) return b.FBody ? b.FBody->Exec(f) : TFlow::fNormal;
      return elseBody ? elseBody->Exec(f) : TFlow::fNormal;
    }),
                 line);
  }
  // Ranges are tried in source order. When none holds the value the ELSE part runs, and without
  // one the statement does nothing.
  return Stamp(A.Own<TFnStmt>([sel, branches, elseBody](TFrame& f) {
    const std::int64_t v = sel->EvalInt(f);
    for (const TBranch& b : branches)
      for (auto& [lo, hi] : b.FRanges)
        if (v >= lo && v <= hi) return b.FBody ? b.FBody->Exec(f) : TFlow::fNormal;
    return elseBody ? elseBody->Exec(f) : TFlow::fNormal;
  }),
               line);
}

TStmt* TCompiler::TryStmt() {
  const int line = Tok().FLine;
  Next();
  TStmt* body = StatementList({TTok::kExcept, TTok::kFinally});
  if (Accept(TTok::kFinally)) {
    auto* s = A.Own<TTryFinallyStmt>();
    s->FBody = body;
    s->FFinally = StatementList({TTok::kEnd});
    Expect(TTok::kEnd);
    return Stamp(s, line);
  }
  Expect(TTok::kExcept);
  auto* s = A.Own<TTryExceptStmt>();
  s->FBody = body;
  // Marks the handler part for RaiseStmt, which allows RAISE without an operand only there. The
  // guarded body was parsed before this point and does not count.
  ++FHandlerDepth;
  if (Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String("on")) {
    while (Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String("on")) {
      Next();
      QString varName;
      int vline = Tok().FLine, vcol = Tok().FCol;
      // The token after the current one tells the two forms apart: a colon means a variable name
      // precedes the class, as in on E: EFoo do.
      if (Peek().FKind == TTok::tColon) {
        varName = ExpectIdent();
        Next();
      }
      const int cline = Tok().FLine, ccol = Tok().FCol;
      const QString cname = ExpectIdent();
      TSymbol* cs = Lookup(cname);
      TClassInfo* cls = nullptr;
      if (!cs) ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(cname), cline, ccol);
      else if (cs->FKind != TSymbol::TKind::skType || cs->FType->FKind != TTypeKind::tkClass)
        ErrorAt(QStringLiteral("Class type required"), cline, ccol);
      else cls = cs->FType->FClass;
      Expect(TTok::kDo);
      TScope* saved = FScope;
      int slot = -1;
      if (!varName.isEmpty()) {
        // The variable lives in a scope of its own, so it is visible in this handler only, and two
        // handlers may use the same name.
        FScope = A.NewScope(FScope);
        slot = NewTemp();
        TSymbol* vs = A.NewSymbol(TSymbol::TKind::skVar, varName);
        // If the class could not be resolved the variable falls back to Exception, so the handler
        // body can still be checked.
        vs->FType = cls ? cls->FType : T.Exception;
        vs->FLevel = FCtx->FLevel;
        vs->FSlot = slot;
        Declare(vs, vline, vcol);
      }
      TStmt* h = Statement();
      FScope = saved;
      // A null class would turn this entry into a catch-all, so an unresolved class is replaced by
      // TObject.
      s->FHandlers.push_back({cls ? cls : SysRef().FTObject, slot, h});
      if (!Accept(TTok::tSemi)) break;
    }
    if (Accept(TTok::kElse)) s->FHandlers.push_back({nullptr, -1, StatementList({TTok::kEnd})});
  } else {
    // Without any ON clause the whole part is one handler that takes each exception and binds no
    // variable.
    s->FHandlers.push_back({nullptr, -1, StatementList({TTok::kEnd})});
  }
  --FHandlerDepth;
  Expect(TTok::kEnd);
  return Stamp(s, line);
}

TStmt* TCompiler::RaiseStmt() {
  const int line = Tok().FLine;
  Next();
  if (Kind() == TTok::tSemi || Kind() == TTok::kEnd || Kind() == TTok::kElse || Kind() == TTok::kExcept ||
      Kind() == TTok::kFinally || Kind() == TTok::kUntil) {
    if (FHandlerDepth == 0) Error(QStringLiteral("Re-raising an exception only allowed in exception handler"));
    return Stamp(A.Own<TFnStmt>([](TFrame& f) -> TFlow {
      TRuntime& rt = *f.FRt;
      // The check while parsing looks only at the source's nesting; this one looks at the
      // exceptions being handled when the statement runs.
      if (rt.FHandling.empty())
        RaiseScript(rt, QStringLiteral("Exception"),
                    QStringLiteral("Re-raising an exception only allowed in exception handler"));
      // Throws the object of the innermost active handler again, with the current module and line
      // as its position.
      throw TScriptError{rt.FHandling.back(), rt.FModule, rt.FLine};
    }),
                 line);
  }
  TExpr* e = Expression();
  if (IsErr(e)) return nullptr;
  if (e->FType->FKind != TTypeKind::tkClass) {
    Error(QStringLiteral("Class type required"));
    return nullptr;
  }
  return Stamp(A.Own<TFnStmt>([e](TFrame& f) -> TFlow {
    TValue v = e->Eval(f);
    // Nil cannot be thrown as an exception object, so it is reported as an access violation the
    // script can catch.
    if (!AsObject(v))
      RaiseScript(*f.FRt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: raise of nil"));
    RaiseScriptObj(*f.FRt, std::move(v));
  }),
               line);
}

TStmt* TCompiler::WithStmt() {
  const int line = Tok().FLine;
  Next();
  struct TItem {
    TExpr* FExpr;
    int FSlot;
    bool FRef;
  };
  std::vector<TItem> items;
  const size_t withBase = FWith.size();
  do {
    TExpr* e = Expression();
    if (IsErr(e)) continue;
    const TType* t = e->FType;
    if (t->FKind != TTypeKind::tkRecord && t->FKind != TTypeKind::tkClass) {
      Error(QStringLiteral("Record, object or class type required"));
      continue;
    }
    const int slot = NewTemp();
    // A record that can be addressed is bound by reference, so that assignments in the body change
    // the original and not a copy. Other records and class instances are bound by value.
    const bool ref = t->FKind == TTypeKind::tkRecord && e->IsLValue();
    items.push_back({e, slot, ref});
    // The entry is pushed before the next item is parsed, so in with A, B do the name B may
    // already refer to a member of A.
    FWith.push_back({t, slot, FCtx->FLevel, ref});
  } while (Accept(TTok::tComma));
  Expect(TTok::kDo);
  TStmt* body = Statement();
  // Drops the entries of this statement and keeps those of the WITH statements around it.
  FWith.resize(withBase);
  return Stamp(A.Own<TFnStmt>([items, body](TFrame& f) {
    // The items are evaluated once on entry, in source order, since a later one may read the slot
    // of an earlier one. Reassigning the variable named in the WITH does not redirect a class item
    // during the body.
    for (const TItem& it : items) {
      if (it.FRef) f.FSlots[it.FSlot] = TValue::Ref(it.FExpr->Addr(f));
      else f.FSlots[it.FSlot] = it.FExpr->Eval(f);
    }
    return body ? body->Exec(f) : TFlow::fNormal;
  }),
               line);
}

}  // namespace vlx::pascal::comp
