// Programs and units, and the declaration-only entry points of registries.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal::comp {

// Drives the parser from the top, over a whole module or a single fragment. A module run reads an
// optional program or unit header, the declarations and the main statements, and adds the
// resulting block to the program. The other entry points stop at declarations, one routine header
// or one type. Each sets the scope first and catches the abort that error handling throws, so
// callers learn of failures from the error list or the error text.
void TCompiler::CompileModule(TScope* aScope) {
  FScope = aScope;
  TRoutineCtx main;
  main.FLevel = 0;
  main.FScope = aScope;
  FCtx = &main;
  TCompound* block = A.Own<TCompound>();
  try {
    if (Accept(TTok::kProgram)) {
      ExpectIdent();
      if (Accept(TTok::tLParen)) {
        // The parameter list of a program header is skipped and has no effect.
        SkipTo({TTok::tRParen});
        Expect(TTok::tRParen);
      }
      Expect(TTok::tSemi);
    } else if (Accept(TTok::kUnit)) {
      ExpectIdent();
      Expect(TTok::tSemi);
      if (Accept(TTok::kInterface)) {
        // Raised only while the interface section is parsed, so declarations can tell which
        // section they belong to.
        FInterface = true;
        DeclSections(true);
        FInterface = false;
      }
      Expect(TTok::kImplementation);
    }
    DeclSections(true);
    TStmt* body = nullptr;
    if (Kind() == TTok::kBegin) {
      body = CompoundStmt();
      // The final dot may be missing when the text ends right after the block.
      if (Kind() != TTok::tEOF) Expect(TTok::tDot);
    } else if (Accept(TTok::kInitialization)) {
      body = StatementList({TTok::kFinalization, TTok::kEnd});
      if (Accept(TTok::kFinalization)) StatementList({TTok::kEnd});
      Expect(TTok::kEnd);
      Expect(TTok::tDot);
    } else if (Kind() == TTok::kEnd) {
      Next();
      Expect(TTok::tDot);
    } else if (Kind() != TTok::tEOF) {
      // statements without "begin ... end." run as the main block
      body = StatementList({TTok::tEOF});
    }
    // Initialisers go ahead of the body, so the main statements find their variables already set.
    block->FList.insert(block->FList.end(), FInits.begin(), FInits.end());
    if (body) block->FList.push_back(body);
  } catch (const TAbort&) {}
  // main is a local of this method, so the pointer must be cleared before returning; this line
  // also runs after an abort.
  FCtx = nullptr;
  // Checked only now because a body may come anywhere later in the text. Host routines need none.
  if (!ErrorsFull())
    for (auto& [r, tok] : FForwards)
      if (!r->FDefined && !r->IsHost()) {
        try {
          ErrorAt(QStringLiteral("Unsatisfied forward or external declaration: '%1'")
                      .arg(r->FOwner ? r->FOwner->FName + QLatin1Char('.') + r->FName : r->FName),
                  tok.FLine, tok.FCol);
        } catch (const TAbort&) {
          break;
        }
      }
  // Both lists grow together, even after an abort, so one index finds a block and its frame size.
  // The slot count is read last because parsing raises it.
  if (FProgram) {
    FProgram->FMain.push_back(block);
    FProgram->FMainFrameSize.push_back(main.FNextSlot);
  }
}

void TCompiler::CompileDeclarationsOnly(TScope* aScope) {
  FScope = aScope;
  try {
    DeclSections(true);
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("Declaration"));
  } catch (const TAbort&) {}
  // Unlike a full module, this also accepts abstract methods without a body.
  for (auto& [r, tok] : FForwards)
    if (!r->FDefined && !r->IsHost() && !r->FAbstract) {
      try {
        ErrorAt(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->FName), tok.FLine, tok.FCol);
      } catch (const TAbort&) {
        break;
      }
    }
}

TRoutine* TCompiler::RoutineHeaderOnly(TScope* aScope, QString& aError) {
  FScope = aScope;
  // Errors from earlier work may already be listed; only those added from here on count, and the
  // first of them is passed back.
  const size_t before = FErrors.size();
  TRoutine* r = nullptr;
  try {
    r = ParseHeader(nullptr, true, nullptr);
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("end of declaration"));
  } catch (const TAbort&) {
    r = nullptr;
  }
  // An error that did not abort parsing still discards the routine, so a non-null result means no
  // new errors.
  if (FErrors.size() > before) {
    aError = FErrors[before].FMessage;
    return nullptr;
  }
  return r;
}

const TType* TCompiler::TypeOnly(TScope* aScope, QString& aError) {
  FScope = aScope;
  const size_t before = FErrors.size();
  const TType* t = nullptr;
  try {
    t = ParseType();
    // Text left over after a complete type is an error too, so only an exact match is accepted.
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("end of type"));
  } catch (const TAbort&) {
    t = nullptr;
  }
  if (FErrors.size() > before) {
    aError = FErrors[before].FMessage;
    return nullptr;
  }
  return t;
}

}  // namespace vlx::pascal::comp
