// The data client's business objects as script classes: the class tables of the business-object
// bases, the projects, topics, keywords, topic links, custom topic properties and library items,
// with the records they use, in the order scripts expect; each object with a global name is
// bound to the address of its reference in data/cli_globals.h.
//
// Host parts are always held as the vlx::data::TVlxFuncBase they derive from (single
// inheritance, so the address is the object's own). "Create(aDataTable)" makes an object of the
// class being constructed over a table that a script got from another object's DataTable (or
// nil: an object whose operations take their empty path); the script owns it. TStringList
// values are real script string lists (the caller frees a returned one); lists of ids are
// TStringDynArray. Failures of the business objects reach the script as exceptions with their
// messages.
#pragma once

#include <vector>

#include "shell/scripter/script_api.h"

namespace vlx::data {
struct TVlxFuncTableState;
}

namespace vlx::shell {

// Class tables from the opaque data table class through TVlxLibraryItemsMeta.
std::vector<TVlxScriptClassTable> DataClassTables(pascal::TPascalRegistry& aRegistry);

// The script record TVlxFuncTableState of a saved state: the table (nil when nothing was saved),
// the record number, the filter's readable text, the filtered flag, the sort directions (0
// ascending, 1 descending) and the sort field names. The record type must be registered.
pascal::TValue TableStateToScript(pascal::TPascalRegistry& aRegistry, const data::TVlxFuncTableState& aState);

}  // namespace vlx::shell
