/*
 * Finds the editing part of a session and pairs it with the open project into the context that
 * editing code works with.
 */
#include "editing/editing_session.h"

#include "data/session/data_session.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/exception.h"

namespace vlx::editing {

TVlxEditingSession::~TVlxEditingSession() {
  delete VlxEditorHelper;
  delete VlxEditor;
}

TVlxEditingSession& EditingPartOf(data::TVlxDataSession& aSession) {
  // A cast across to a sibling base: neither class derives from the other, and a session with an
  // editing part has both as bases.
  auto* part = dynamic_cast<TVlxEditingSession*>(&aSession);
  if (!part) throw rtl::Exception(QStringLiteral("The run's session has no editing part"));
  return *part;
}

TVlxEditingContext EditingContextOf(data::TVlxDataSession& aSession) {
  data::TVlxProjectScope& project = aSession.ProjectScope();
  return {project, EditingPartOf(aSession)};
}

std::optional<TVlxEditingContext> FindEditingContext(data::TVlxDataSession& aSession) {
  data::TVlxProjectScope* project = aSession.FindProjectScope();
  if (!project) return std::nullopt;
  return TVlxEditingContext{*project, EditingPartOf(aSession)};
}

}  // namespace vlx::editing
