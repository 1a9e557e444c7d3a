// The Pascal script engine: compiler, language and runner in one object.
//
// Design
// - Source becomes a compiled form in one pass: the lexer makes tokens, and the compiler parses
//   them while it resolves every name (to a frame slot, a global slot, a constant, a type or a
//   routine) and type-checks, building a tree of nodes (nodes.h). Nothing is looked up by name
//   at run time. Expression nodes have typed entry points (EvalInt, EvalFloat, EvalStr) so that
//   integer and string code runs without boxing; the less frequent constructs are closures.
// - Values (value.h) are 32-byte tagged unions: ordinals as int64, floats as double, strings as
//   QString (UTF-16, so lengths and positions are Delphi's), and counted heap objects for
//   arrays, records, sets, objects and procedure values. Records and static arrays are values
//   (copied on write when shared), dynamic arrays and objects are references. Freeing an object
//   runs its destructor and empties it; later use raises EAccessViolation, never a crash.
//   Pointer values are opaque: scripts cannot reach host memory through them.
// - A call takes its frame from a value stack of fixed chunks: slot 0 Result, slot 1 Self,
//   then parameters (var parameters hold a reference to the caller's storage), locals and
//   temporaries. Nested routines reach outer frames through a static link.
// - Host calls (host.h): a host routine is a TRoutine with a C++ callable; the caller fills its
//   frame as for a script routine and the callable reads it through TCallArgs. C++ exceptions
//   thrown there become script exceptions of the same class name; script exceptions are C++
//   exceptions (TScriptError) carrying the exception object and the raising line.
// - Deep recursion is caught by checking the native stack against the thread's bounds: the
//   script gets EStackOverflow "Stack overflow" long before the process could crash.
//
// Use: optionally Reset; RegisterHeader/RegisterVariable for this compile's own names; AddModule
// and AddCode; Compile (false: read Errors); Run (false: an exception escaped, see LastError).
// Process-wide names live in TPascalRegistry (host.h); they are visible to every engine.
// Main thread only; one Run at a time per process (runs must not nest).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pascal/host.h"

namespace vlx::pascal {

// One compile error.
struct TPascalMessage {
  QString FMessage;
  QString FModule;
  int FLine = 0;
  int FCol = 0;
};

// One exception raised while a script runs.
struct TPascalRunError {
  QString FMessage;
  QString FClassName;
  QString FModule;
  int FLine = 0;
};

class TPascalEngine {
 public:
  explicit TPascalEngine(TPascalRegistry& aRegistry = TPascalRegistry::Global());
  ~TPascalEngine();
  TPascalEngine(const TPascalEngine&) = delete;
  TPascalEngine& operator=(const TPascalEngine&) = delete;

  // Drops the modules, the compiled program, the errors and this engine's own registrations.
  void Reset();
  // A host routine for the next compiles of this engine, by its Pascal declaration.
  void RegisterHeader(const QString& aDecl, THostFn aFn);
  void RegisterVariable(const QString& aName, const QString& aTypeName, std::function<TValue()> aGet,
                        std::function<void(const TValue&)> aSet = nullptr);
  // A variable of a host class that reads *aAddress at each use (the object the program
  // holds at that moment); SetHostAddress rebinds it.
  void RegisterObjectVariable(const QString& aName, const QString& aClassName, void* const* aAddress);
  void SetHostAddress(const QString& aName, void* const* aAddress);

  void AddModule(const QString& aName);
  // Appends text to a module (created when missing).
  void AddCode(const QString& aModule, const QString& aText);

  bool Compile();
  bool IsCompiled() const;
  const std::vector<TPascalMessage>& Errors() const;

  // Runs the main blocks of the modules in order. False when an exception escaped.
  bool Run();
  const TPascalRunError& LastError() const;

  // Every text the script prints (WriteLn, Write, and host routines through Print).
  void SetOnPrint(std::function<void(const QString&)> aHandler);
  // Every exception raised while the script runs, handled or not.
  void SetOnException(std::function<void(const TPascalRunError&)> aHandler);
  // An exception that escaped the script.
  void SetOnUnhandledException(std::function<void(const TPascalRunError&)> aHandler);

  // Delivers text through the print event of the engine that is running (from host routines).
  static bool PrintToRunning(const QString& aText);
  static TPascalEngine* Running();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::pascal
