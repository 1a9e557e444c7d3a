/*
 * Gives the session three functions that work on stored topic bodies, each by loading the body
 * into a hidden editor that lives for one call. Copying writes the body out again with its picture
 * data, checking only tries the load, and storing changes the loaded document before saving it
 * under a topic id. A body that does not load raises EVlxEditorContentError before any of this
 * work starts.
 */
#include "editing/topic_clipboard_bodies.h"

#include "data/session/data_session.h"
#include "document/model/zvroot.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/streams.h"

namespace vlx::editing {

namespace {

// A hidden editor holding a body, destroyed with the guard; raises when the body does not load.
class TBodyEditor {
 public:
  TBodyEditor(data::TVlxDataSession& aSession, const QByteArray& aBody)
      : FEditor(aSession), FControl(FEditor.CreateTemporaryEditor()) {
    vlx::rtl::TBytesStream in(aBody);
    if (!FEditor.SetContent(FControl, &in)) {
      // The destructor does not run when the constructor throws, so the control is given back
      // here.
      FEditor.DestroyTemporaryEditor(FControl);
      throw EVlxEditorContentError(
          QStringLiteral("The clipboard does not hold topics that can be pasted: a topic body cannot be read"));
    }
  }
  ~TBodyEditor() { FEditor.DestroyTemporaryEditor(FControl); }
  TBodyEditor(const TBodyEditor&) = delete;
  TBodyEditor& operator=(const TBodyEditor&) = delete;
  TVlxEditor& Editor() { return FEditor; }
  TCustomZediVeruEdit* Control() { return FControl; }

 private:
  // Must stay declared before FControl, which is created through it.
  TVlxEditor FEditor;
  TCustomZediVeruEdit* FControl;
};

}  // namespace

void InstallTopicClipboardBodies(data::TVlxDataSession& aSession) {
  data::TVlxTopicClipboardBodies& bodies = aSession.VlxTopicClipboardBodies;
  bodies.ForCopy = [&aSession](const QByteArray& aBody) {
    TBodyEditor body(aSession, aBody);
    body.Control()->RootProperties().ZVFOptions.Include(vlx::model::TZVFOption::zvfoSavePicturesBody);
    vlx::rtl::TBytesStream out;
    if (!WriteStoredForm(body.Control()->RVData(), out))
      throw EVlxEditorContentError(QStringLiteral("The document could not be written as ZVF"));
    return out.Bytes();
  };
  bodies.Check = [&aSession](const QByteArray& aBody) { TBodyEditor body(aSession, aBody); };
  bodies.Store = [&aSession](const QString& aTopicId, const QByteArray& aBody,
                             const QHash<QString, QString>& anOldToNew) {
    TBodyEditor body(aSession, aBody);
    // Links and pictures are changed in the loaded document, so both steps must come before
    // SetAsTopicContent writes it out.
    ReplaceHyperlinksToTopicIds(body.Control(), anOldToNew);
    ImportImagesToLibrary(EditingContextOf(aSession), body.Control());
    body.Editor().SetAsTopicContent(body.Control(), aTopicId);
  };
}

}  // namespace vlx::editing
