// The project part of the script API as data: one table per class (its script name, parent,
// members and optional global object), registered in table order. A later subsystem adds its
// business objects by writing one more table function and listing it in ScriptApiClassTables().
//
// A global object is bound to a business object of the session's project scope, or to a member of
// one of the session's parts (the pointer it holds), read at each access in the session of the
// newest registration service, so scripts always see the instance the run holds at that moment
// (nil while it holds no project scope or no such object, or without a session).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pascal/host.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::shell {

// The object a script global stands for, read from a data session (null: none).
using TVlxScriptGlobalFn = void* (*)(const data::TVlxDataSession& aSession);

struct TVlxScriptClassTable {
  QString FName;
  QString FParent;                    // empty: TObject
  void (*FDeleter)(void*) = nullptr;  // frees an instance a script created with a constructor
  std::vector<pascal::THostMethod> FMethods;
  std::vector<pascal::THostProperty> FProperties;
  QString FDeclarationsBefore;  // Pascal type declarations the members need (records...)
  QString FGlobalName;          // empty: no global object
  TVlxScriptGlobalFn FGlobalObject = nullptr;
};

// Every project class in registration order: the generator information class, then the rest.
std::vector<TVlxScriptClassTable> ScriptApiClassTables(pascal::TPascalRegistry& aRegistry);
std::vector<TVlxScriptClassTable> ProjectClassTables(pascal::TPascalRegistry& aRegistry);

// The class table of the generator information object (scripts reach it as VlxGeneratorInfo).
TVlxScriptClassTable GeneratorInfoClassTable(pascal::TPascalRegistry& aRegistry);

// The data session the script globals and the business objects scripts create belong to: the
// session of the newest registration service (the script registry outlives containers).
void SetScriptDataSession(const std::shared_ptr<data::TVlxDataSession>& aSession);
// That session; raises rtl::Exception when there is none.
data::TVlxDataSession& ScriptDataSession();

// Registers the class, then its global object. Returns the class's type id (> 0).
int RegisterScriptClassTable(pascal::TPascalRegistry& aRegistry, const TVlxScriptClassTable& aTable);

// The eleven helper functions and services::TVlxIntegerArray. aFilter is the strings service's
// FilterAlphaNumericString, read at each call (it may change between containers).
using TVlxFilterFn = std::function<QString(const QString&, bool, bool, bool)>;
void RegisterScriptHelperFunctions(pascal::TPascalRegistry& aRegistry, std::function<TVlxFilterFn()> aFilter);

// Type ids handed out by RegisterScriptClassTable: 1, 2, ... in registration order.
int ScriptTypeIdOf(const QString& aClassName);
QString ScriptTypeNameOf(int aTypeId);

}  // namespace vlx::shell
