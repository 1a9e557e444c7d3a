// The editor helper's content exchange (TVlxEditor, scripts' VlxEditor) and the standard set-up and
// document events of every control (TVlxEditorHelper). Both are process-wide singletons made by the
// start-up loader (VlxEditor, VlxEditorHelper) and freed by its counterpart.
//
// Every operation takes the control first; a control of the wrong kind (a viewer where an editor is
// needed) or none makes the operation do nothing and answer its empty result. Failures are reported
// to the debug log under the operation's title and raised again. Topic bodies are ZVF in the stored
// form (binary, text and paragraph styles, no picture bodies): pictures are stored by the library
// item id they show and come back through the picture answer.
#pragma once

#include <QString>
#include <memory>

#include "document/model/zvgraphics.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/exception.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::shell {
class IVlxCliServiceDebugLogging;
class IVlxCliServiceGraphics;
class IVlxCliServiceZediVeru;
class IVlxCliServiceUtils;
}  // namespace vlx::shell

namespace vlx::editing {

// A body that could not be written: nothing is stored.
VLX_DECLARE_EXCEPTION(EVlxEditorContentError, rtl::Exception)

class TVlxEditorHelper {
 public:
  TVlxEditorHelper();
  ~TVlxEditorHelper();

  // The standard property set of every control (the steps the content exchange needs: style
  // templates on, ZVF options 0x18E0, both style read modes merging, the sheet in pixels at 96 per
  // inch, the picture answer).
  void SetupEditorProperties(TCustomZediVeru* aControl);
  // A picture named in ZVF: a table's or a cell's background, else the library picture of the item
  // id aItemName, else a 50 x 50 placeholder with a red diagonal, so no stored reference is lost.
  std::unique_ptr<vlx::model::TZVGraphic> DoOnZVFPictureNeeded(TCustomZediVeru& aControl, const QString& aItemName,
                                                               vlx::model::TCustomZVItemInfo* aItem, int aIndex1 = -1,
                                                               int aIndex2 = -1);
  // The 50 x 50 placeholder.
  static std::unique_ptr<vlx::model::TZVGraphic> MissingPicture();

 private:
  std::shared_ptr<vlx::shell::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<vlx::shell::IVlxCliServiceZediVeru> FSvcZediVeru;
  std::shared_ptr<vlx::shell::IVlxCliServiceUtils> FSvcUtils;
};

class TVlxEditor {
 public:
  TVlxEditor();
  ~TVlxEditor();

  // A hidden editor with its own style sheet and the standard set-up; destroyed through
  // DestroyTemporaryEditor (nullptr does nothing).
  TCustomZediVeruEdit* CreateTemporaryEditor();
  void DestroyTemporaryEditor(TCustomZediVeru* aControl);
  void Clear(TCustomZediVeru* aControl);
  // The whole document as stored ZVF, replacing the stream's content; raises
  // EVlxEditorContentError when the writer answers false (the stream is left empty).
  void GetContentAsStream(TCustomZediVeru* aControl, vlx::rtl::TStream* aStream);
  // Loads ZVF from the stream's position, replacing the document; the loader's result. A failed
  // load leaves the control read-only, so a partial body is never saved over the stored one.
  bool SetContent(TCustomZediVeru* aControl, vlx::rtl::TStream* aContentStream);
  // The document as the topic's pending body; raises EVlxEditorContentError and stores nothing
  // when the writer answers false.
  void SetAsTopicContent(TCustomZediVeru* aControl, const QString& aTopicId);
  // A normal topic's stored body appended at the end (no undo step, no picture import).
  void InsertTopicContent(TCustomZediVeru* aControl, const QString& aTopicId);
  // The plain text of the whole document (UTF-16, no line wrapping).
  QString GetContentAsText(TCustomZediVeru* aControl);
  // The document's body as HTML with CSS classes (UTF-8, no head, no pictures saved: there is no
  // folder) and, in aCssContent, the style sheet's CSS. The options are 0x5124 and zvcssUTF8; a
  // running generator adds markers as text ("NumberingAsText" true), no rule for style 0
  // ("NormalStyleExport" false) and XHTML (ePub), and receives the progress for the call.
  QString GetContentAsHtml(TCustomZediVeru* aControl, QString& aCssContent);

 private:
  template <class F>
  auto Logged(const QString& aTitle, F aBody) -> decltype(aBody());
  std::shared_ptr<vlx::shell::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<vlx::shell::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<vlx::shell::IVlxCliServiceZediVeru> FSvcZediVeru;
  std::shared_ptr<vlx::shell::IVlxCliServiceUtils> FSvcUtils;
};

extern TVlxEditor* VlxEditor;
extern TVlxEditorHelper* VlxEditorHelper;

}  // namespace vlx::editing
