// The insert-hyperlink action ("Insert / Edit hyperlink", Ctrl+L) over the default editor: what the
// hyperlink dialog starts from at the editor's caret (the link under it, a library variable's link,
// the selected text or nothing) and how its answer is written back (the text as one link in the
// chosen style template, the link's new target, or the link removed), each one undo step. The
// dialog itself is the window's (ShowDialog). Main thread only.
#pragma once

#include <QString>
#include <functional>

#include "app/hyperlink/hyperlink_editor.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::app {

class TVlxActionList;

// Where the link of the caret lives.
enum class TVlxLinkPlace {
  None,        // nothing selected: a new link is inserted
  Selection,   // selected text becomes a link
  TextLink,    // the link item at the caret (selected whole)
  Variable     // a library variable reference: its tag carries the link
};

struct TVlxLinkAtCaret {
  TVlxLinkPlace Place = TVlxLinkPlace::None;
  TVlxHyperlinkRequest Request;
};

// The dialog's request at the editor's caret; a link item at the caret gets selected whole.
TVlxLinkAtCaret HyperlinkAtCaret(editing::TCustomZediVeruEdit& anEditor);
// The dialog's answer written back: an empty target removes the link. aStyleName (a template of
// aStyleTemplates, copied into the editor's sheet when it lacks it) styles a text link; empty keeps
// the text style at the caret. False when the editor refuses changes.
bool ApplyHyperlink(editing::TCustomZediVeruEdit& anEditor, const TVlxLinkAtCaret& aPlace, const QString& aText,
                    const QString& aTarget, const QString& aStyleName, const model::TZVStyle* aStyleTemplates);

class TVlxHyperlinkAction {
 public:
  using TEditorSource = std::function<editing::TCustomZediVeruEdit*()>;
  // Shows the dialog; false when cancelled. aStyleName receives the chosen style template.
  using TDialog = std::function<bool(const TVlxHyperlinkRequest& aRequest, QString& aText, QString& aTarget,
                                     QString& aStyleName)>;
  TVlxHyperlinkAction(TEditorSource anEditor, std::function<model::TZVStyle*()> aStyleTemplates, TDialog aDialog);

  // Adds "zvActionInsertHyperlink"; the object must outlive it.
  void Register(TVlxActionList& aList);
  // The action's run: the dialog on the default editor's caret, its answer written back.
  void Execute();
  // The style template links get, as the dialog chose it last.
  const QString& StyleTemplateName() const { return FStyleTemplateName; }

 private:
  TEditorSource FEditor;
  std::function<model::TZVStyle*()> FStyleTemplates;
  TDialog FDialog;
  QString FStyleTemplateName;
};

}  // namespace vlx::app
