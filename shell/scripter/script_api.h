// The project part of the script API as data: one table per class (its script name, parent,
// members and optional global object), registered in table order. A later subsystem adds its
// business objects by writing one more table function and listing it in ScriptApiClassTables().
//
// A global object is bound to the address of the program's own global reference, so scripts
// always see the instance the program holds at that moment (nil while it holds none).
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/pascal/host.h"

namespace vlx::shell {

struct TVlxScriptClassTable {
  QString FName;
  QString FParent;                    // empty: TObject
  void (*FDeleter)(void*) = nullptr;  // frees an instance a script created with a constructor
  std::vector<pascal::THostMethod> FMethods;
  std::vector<pascal::THostProperty> FProperties;
  QString FDeclarationsBefore;  // Pascal type declarations the members need (records...)
  QString FGlobalName;          // empty: no global object
  void* const* FGlobalAddress = nullptr;
};

// Every project class in registration order.
std::vector<TVlxScriptClassTable> ScriptApiClassTables(pascal::TPascalRegistry& aRegistry);

// The class table of the generator information object (scripts reach it as VlxGeneratorInfo).
TVlxScriptClassTable GeneratorInfoClassTable(pascal::TPascalRegistry& aRegistry);

// Registers the class, then its global object. Returns the class's type id (> 0).
int RegisterScriptClassTable(pascal::TPascalRegistry& aRegistry, const TVlxScriptClassTable& aTable);

// The eleven helper functions and TVlxIntegerArray. aFilter is the strings service's
// FilterAlphaNumericString, read at each call (it may change between containers).
using TVlxFilterFn = std::function<QString(const QString&, bool, bool, bool)>;
void RegisterScriptHelperFunctions(pascal::TPascalRegistry& aRegistry, std::function<TVlxFilterFn()> aFilter);

// Type ids handed out by RegisterScriptClassTable: 1, 2, ... in registration order.
int ScriptTypeIdOf(const QString& aClassName);
QString ScriptTypeNameOf(int aTypeId);

}  // namespace vlx::shell
