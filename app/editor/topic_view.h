// The topic page's read-only view of a topic: a viewer control given the standard set-up once,
// then loaded with a topic's stored body whenever the page shows another topic.
#pragma once

#include <QString>

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::app {

// The standard set-up of the session's editor helper; once per control, before any content.
void SetUpTopicViewer(vlx::data::TVlxDataSession& aSession, vlx::editing::TCustomZediVeruEdit& aViewer);
// The document emptied, then aTopicId's stored body in it; the control stays read-only. False
// when no project is open, the topic has no body or the body is damaged (what was read stays).
bool LoadTopicIntoViewer(vlx::data::TVlxDataSession& aSession, const QString& aTopicId,
                         vlx::editing::TCustomZediVeruEdit& aViewer);

}  // namespace vlx::app
