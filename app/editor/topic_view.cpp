#include "app/editor/topic_view.h"

#include "data/session/data_session.h"
#include "document/model/zvitem.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/warnings.h"

namespace vlx::app {

void SetUpTopicViewer(vlx::data::TVlxDataSession& aSession, vlx::editing::TCustomZediVeruEdit& aViewer) {
  // A session without the editing part (a test's) leaves the viewer as it is.
  auto* editing = dynamic_cast<vlx::editing::TVlxEditingSession*>(&aSession);
  if (editing && editing->VlxEditorHelper) editing->VlxEditorHelper->SetupEditorProperties(&aViewer);
  aViewer.ReadOnly = true;
}

bool LoadTopicIntoViewer(vlx::data::TVlxDataSession& aSession, const QString& aTopicId,
                         vlx::editing::TCustomZediVeruEdit& aViewer) {
  auto* editing = dynamic_cast<vlx::editing::TVlxEditingSession*>(&aSession);
  if (!editing || !editing->VlxEditor) return false;
  editing->VlxEditor->Clear(&aViewer);
  // The insertion is the loader's, not the user's: the viewer takes it while it is writable.
  aViewer.ReadOnly = false;
  // What a damaged body's read repaired shows when the topic is opened for editing, not here.
  vlx::rtl::TReadWarnings warnings;
  const bool loaded = !aTopicId.isEmpty() && editing->VlxEditor->InsertTopicContent(&aViewer, aTopicId, warnings);
  aViewer.ReadOnly = true;
  aViewer.Modified = false;
  if (aViewer.RVData().ItemCount() > 0) aViewer.SetCaret(0, aViewer.RVData().GetItem(0)->IsTextItem() ? 1 : 0);
  return loaded;
}

}  // namespace vlx::app
