// The session of a run of vlx6: one object that owns the run's objects of every layer, the data
// session with the project controller (app::TVlxAppSession) and the editing, generation and import
// parts. The run's container makes it for the interface data::TVlxDataSession; the layers get it
// or their part handed in (editing::EditingPartOf(session), ...). The start-up loader
// fills it and empties it; the destructor frees what is left, the upper parts first. Main thread
// only.
#pragma once

#include "app/app_session.h"
#include "editing/editing_session.h"
#include "generation/generation_session.h"
#include "import/import_session.h"

namespace vlx::shell {

class TVlxRunSession : public app::TVlxAppSession,
                       public editing::TVlxEditingSession,
                       public generation::TVlxGenerationSession,
                       public import::TVlxImportSession {
 public:
  TVlxRunSession() = default;
  // The parts are freed before the app session (members of later bases first): the higher
  // layers' objects before the business objects they use.
  ~TVlxRunSession() override = default;
};

// The run's session from the run's container; raises EDiContainerException naming
// data::TVlxDataSession when there is none, and rtl::Exception when the run's session is not one.
TVlxRunSession& RunSession();

}  // namespace vlx::shell
