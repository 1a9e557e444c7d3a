// The data client's business objects as script classes: the class tables of the business-object
// bases, the projects and project meta, builds with their meta, overrides and tags, keywords,
// topic links, statuses, tags, topic tags, topics and generated topics, topic meta, custom topic
// properties, library items with their extension and meta, with the records, arrays and attach
// modes they use, in the order scripts expect. Each object with a global name is bound to the
// address of its reference in data/ (nil while the program holds none). TVlxBuildsTagsEx has no
// table: "constructor Create;". A TStringList given for a "var" condition list gets the lines
// the operation leaves; nil is passed on as no list.
//
// Host parts are always held as the vlx::data::TVlxFuncBase they derive from (single
// inheritance, so the address is the object's own). "Create(aDataTable)" makes an object of the
// class being constructed over a table that a script got from another object's DataTable (nil:
// an object whose operations take their empty path; any other object raises EInvalidCast; an
// abstract class raises EAbstractError); the script owns it. TStringList and TMemoryStream
// results are new script objects the caller frees; lists of ids are TStringDynArray. A stream
// argument is read whole from its start. Failures of the business objects reach the script as
// exceptions with their messages.
#pragma once

#include <vector>

#include "shell/scripter/script_api.h"

namespace vlx::data {
struct TVlxFuncTableState;
}

namespace vlx::shell {

// Class tables from the opaque data table class through TVlxLibraryItemsMeta, in import order.
std::vector<TVlxScriptClassTable> DataClassTables(pascal::TPascalRegistry& aRegistry);

// The script record TVlxFuncTableState of a saved state: the table (nil when nothing was saved),
// the record number, the filter's readable text, the filtered flag, the sort directions (0
// ascending, 1 descending) and the sort field names. The record type must be registered.
pascal::TValue TableStateToScript(pascal::TPascalRegistry& aRegistry, const data::TVlxFuncTableState& aState);

}  // namespace vlx::shell
