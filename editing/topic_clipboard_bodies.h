// The topic clipboard's work on bodies (data::TVlxTopicClipboardBodies), through hidden editors:
// a copied body travels with its pictures' data; a pasted body is read before anything changes,
// then stored with its links to copied topics rewritten and its foreign pictures taken into the
// library.
#pragma once

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::editing {

// Installs the three functions on the session (the start-up loader does).
void InstallTopicClipboardBodies(data::TVlxDataSession& aSession);

}  // namespace vlx::editing
