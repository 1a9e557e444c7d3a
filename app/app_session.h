// The session of a run that works on projects: the project data session (data connection module,
// business objects, hooks, running generator) and the project controller over it. The run's container
// makes it for the interface data::TVlxDataSession; the command and window runs make the general
// module and the data connection module in that order and free them in the other (the destructor
// frees what is left the same way). Main thread only.
#pragma once

#include <QString>

#include "data/session/data_session.h"

namespace vlx::app {

class TVlxProjectController;
class TVlxUI;

class TVlxAppSession : public data::TVlxDataSession {
 public:
  TVlxAppSession();
  ~TVlxAppSession() override;

  // The project controller, then the data connection module over the server library (the default
  // one when empty).
  void CreateModules(const QString& aServerLibrary = QString());
  // The business objects must be gone; frees the data connection module, then the project controller.
  void FreeModules();

  TVlxProjectController* ProjectController = nullptr;
  // The UI state object (vlx_ui.h), made and freed by the start-up loader.
  TVlxUI* VlxUI = nullptr;
};

// The run's session from the run's container; raises EDiContainerException naming
// data::TVlxDataSession when there is none, and rtl::Exception when the run's session is not an
// app session.
TVlxAppSession& RunAppSession();

}  // namespace vlx::app
