// The session the program's items of a document work for: its running generator and, while a
// project is open, its business objects. The editor helper sets its own on the root of every
// control it sets up; the items of a document without one see no project and no generator
// (ItemSessionOf, vlx_zvutils.h).
#pragma once

#include "document/model/zvroot.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::editing {

class TVlxItemContext : public vlx::model::IZVItemContext {
 public:
  explicit TVlxItemContext(vlx::data::TVlxDataSession& aSession) : Session(aSession) {}
  vlx::data::TVlxDataSession& Session;
};

}  // namespace vlx::editing
