#include "editing/editing_session.h"

#include "data/session/data_session.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/exception.h"

namespace vlx::editing {

TVlxEditingSession::~TVlxEditingSession() {
  delete VlxEditorHelper;
  delete VlxEditor;
}

TVlxEditingSession& RunEditingSession() {
  auto* part = dynamic_cast<TVlxEditingSession*>(&data::RunDataSession());
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no editing part"));
  return *part;
}

}  // namespace vlx::editing
