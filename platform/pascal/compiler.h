// The one-pass compiler: parses Pascal source and, as it goes, resolves every name to a slot, a
// constant, a type or a routine and builds the node tree. Errors go to a list; after an error
// the compiler skips to the next statement or declaration and goes on, so one compile can report
// several errors. Never throws on bad source.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/pascal/nodes.h"

namespace vlx::pascal {

struct TCompileError {
  QString FMessage;
  int FModule = 0;
  int FLine = 0;
  int FCol = 0;
};

// A compiled script: its nodes, its global slots and its main blocks in module order.
struct TProgram {
  TArena FArena;
  std::vector<TStmt*> FMain;
  std::vector<int> FMainFrameSize;
  int FGlobalCount = 0;
  TValue* FGlobals = nullptr;  // the globals of the current run
  QStringList FModules;
};

// The built-in types of the language.
struct TStdTypes {
  const TType *Error, *Void, *Integer, *Int64, *Cardinal, *Byte, *Word, *ShortInt, *SmallInt, *UInt64, *Boolean, *Char,
      *String, *Double, *Single, *Extended, *Currency, *DateTime, *Variant, *Pointer, *Nil, *Untyped, *ArrayOfConst,
      *EmptySet, *TObject, *TClass, *Exception;
};

// The process-wide System scope: built-in types, intrinsic routines, TObject and the exception
// classes. Built on first use; never changes afterwards.
struct TSystem {
  TArena FArena;
  TScope* FScope = nullptr;
  TStdTypes T{};
  TClassInfo* FTObject = nullptr;
  TClassInfo* FException = nullptr;
  QHash<QString, TClassInfo*> FExceptionClasses;  // lower-case name
};
const TSystem& System();

struct TModuleSource {
  QString FName;
  QString FCode;
};

// Compiles aModules into aProgram with aOuter as the scope around the program (registry and
// engine registrations). Returns false when any error was reported.
bool CompileProgram(TProgram& aProgram, TScope* aOuter, const std::vector<TModuleSource>& aModules,
                    std::vector<TCompileError>& aErrors);

// Declaration helpers for registries: type and const sections, routine headers, type names.
bool CompileDeclarations(TArena& aArena, TScope* aTarget, const QString& aText, std::vector<TCompileError>& aErrors);
// Parses "function Name(params): Type;" (or procedure/constructor/destructor, with directives
// such as overload, virtual and default parameter values); nullptr and aError on failure.
TRoutine* ParseRoutineHeader(TArena& aArena, TScope* aLookup, const QString& aDecl, QString& aError);
const TType* ParseTypeName(TArena& aArena, TScope* aLookup, const QString& aText, QString& aError);

// Adds a routine to aScope under its name, as an overload when the name already holds routines.
void AddRoutineToScope(TArena& aArena, TScope* aScope, TRoutine* aRoutine);
// Creates a class type (and its class-reference type) derived from aParent.
TClassInfo* NewClassType(TArena& aArena, const QString& aName, TClassInfo* aParent);
// Adds aRoutine as a method of aClass (virtual slots, overloads).
void AddMethod(TClassInfo* aClass, TRoutine* aRoutine);
bool SameSignature(const TSignature& a, const TSignature& b);

}  // namespace vlx::pascal
