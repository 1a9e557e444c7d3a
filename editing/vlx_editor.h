// The editor helper's content exchange (TVlxEditor, scripts' VlxEditor) and the standard set-up and
// document events of every control (TVlxEditorHelper). The run's session holds one of each
// (editing_session.h: VlxEditor, VlxEditorHelper), made by the start-up loader and freed by its
// counterpart.
//
// Every operation takes the control first; a control of the wrong kind (a viewer where an editor is
// needed) or none makes the operation do nothing and answer its empty result. Failures are reported
// to the debug log under the operation's title and raised again. Topic bodies are ZVF in the stored
// form (binary, text and paragraph styles, no picture bodies): pictures are stored by the library
// item id they show and come back through the picture answer.
//
// The helper owns the temporary controls it makes; destroying a control it did not make, or one
// already destroyed, raises EVlxEditorControlError. Scripts hold handles that outlive the control.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "document/model/zvgraphics.h"
#include "editing/editor/zediveru.h"
#include "platform/rtl/exception.h"

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}
namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::doclayout {
class TZVReportHelper;
}
namespace vlx::services {
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class IVlxCliServiceGraphics;
class IVlxCliServiceZediVeru;
class IVlxCliServiceUtils;
class IVlxCliOptionsSettings;
}  // namespace vlx::services

namespace vlx::editing {

// A body that could not be written: nothing is stored.
VLX_DECLARE_EXCEPTION(EVlxEditorContentError, rtl::Exception)
// A control the helper did not make, or one already destroyed.
VLX_DECLARE_EXCEPTION(EVlxEditorControlError, rtl::Exception)

// A file name of the export's "lib" folder made from outside text: separators, NUL and control
// characters become "_"; empty when the name would be empty, "." or "..".
QString LibFileNameComponent(const QString& aName);

// The colours of the ribbon's colour commands (text, highlight, paragraph background); the window
// installs them. Without one the colour is clNone.
struct TVlxEditorColors {
  std::function<vlx::model::TColor()> CurrentTextColor;
  std::function<vlx::model::TColor()> CurrentHighlightColor;
  std::function<vlx::model::TColor()> CurrentParaColor;
};

struct TVlxEditingContext;
class TVlxItemContext;

// The helper and the editor work for one session (its running generator, hooks and, while a
// project is open, its business objects); the session must outlive them.
class TVlxEditorHelper {
 public:
  explicit TVlxEditorHelper(vlx::data::TVlxDataSession& aSession);
  ~TVlxEditorHelper();

  // The user data of the colour conversions.
  static constexpr int kTextColorConversion = 999;
  static constexpr int kHighlightConversion = 1000;
  static constexpr int kParaColorConversion = 1001;
  // The indentation step and limit of Tab, in the style's pixels.
  static constexpr int kIndentStep = 48;
  static constexpr int kIndentLimit = 480;

  // The standard property set and handlers of every control (steps 1 to 12); its document's items
  // work for the helper's session (the items' context of its root).
  void SetupEditorProperties(TCustomZediVeru* aControl);

  // A picture named in ZVF: a table's or a cell's background; while a generator runs a placeholder
  // bound to the item id; else the library picture of the item id aItemName, else a 50 x 50
  // placeholder with a red diagonal, so no stored reference is lost.
  std::unique_ptr<vlx::model::TZVGraphic> DoOnZVFPictureNeeded(TCustomZediVeru& aControl, const QString& aItemName,
                                                               vlx::model::TCustomZVItemInfo* aItem, int aIndex1 = -1,
                                                               int aIndex2 = -1);
  // The 50 x 50 placeholder.
  static std::unique_ptr<vlx::model::TZVGraphic> MissingPicture();
  // Library pictures of HTML exports into the export's "lib" folder while a script HTML generator
  // runs; file failures are warnings of its log and leave the location empty.
  void DoOnHTMLSaveImage(vlx::model::TCustomZVData& aData, int aItemNo, const QString& aPath,
                         vlx::model::TColor aBackgroundColor, QString& aLocation, bool& aDoDefault);
  // Other pictures of such an export (backgrounds, bullets) under the next free name there.
  void DoOnSaveImage2(vlx::model::TCustomZVData& aData, int aItemNo, const vlx::model::TZVGraphic& aGraphic,
                      vlx::model::TZVSaveFormat aFormat, const QString& aPath, const QString& aImagePrefix,
                      int& aImageSaveNo, QString& aLocation, bool& aDoDefault);
  // A link target read from RTF or HTML as a hyperlink string: "#anchor" links to that anchor of
  // the current topic, anything else is a URL keeping its extras; written with the stored-form
  // quoting, so a target with a comma reads back whole.
  void DoOnReadHyperlink(vlx::model::TCustomZVData& aData, const QString& aTarget, const QString& aExtras,
                         vlx::model::TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aItemTag,
                         QString& aItemName);
  // The tag is the target, without extras. While a generator runs, the item's stored hyperlink
  // string (a program item's target part) gives the output target and extras by the generator's
  // kind, then the target is URL-decoded until it no longer changes.
  void DoOnWriteHyperlink(int aId, vlx::model::TCustomZVData& aData, int aItemNo, vlx::model::TZVSaveFormat aFormat,
                          QString& aTarget, QString& aExtras);

  // The colour conversions (999 text colour, 1000 highlight, 1001 paragraph background); other
  // codes keep the style. An equal existing style is reused, else a non-standard copy is added.
  int DoOnStyleConversion(TCustomZediVeruEdit& aEditor, int aStyleNo, int aUserData);
  int DoOnParaStyleConversion(TCustomZediVeruEdit& aEditor, int aParaNo, int aUserData);
  TVlxEditorColors Colors;

  // The key rules, without a window. Key down: the style shortcuts ("StyleNormal",
  // "StyleHeading1".."3", "StylePromotePara", "StyleDemotePara"; a match sets aKey to 0), else
  // Ctrl+K raises OnAddWordToKeywords with the word at the caret. Key press: Tab indents (Shift
  // outdents; aKey #0 when handled), Ctrl+Space raises OnAutoCompletionNeeded with the word.
  void DoOnKeyDown(TCustomZediVeruEdit& aEditor, int& aKey, std::uint16_t aShift);
  void DoOnKeyPress(TCustomZediVeruEdit& aEditor, QChar& aKey, std::uint16_t aShift);
  // The heading level at the caret (1 to 10, 11 for another template, -1 without one) and the
  // promoted and demoted levels the shortcuts apply.
  static int HeadingLevel(TCustomZediVeru& aControl);
  static int PromotedLevel(int aLevel) { return aLevel - 1 >= 1 && aLevel - 1 <= 9 ? aLevel - 1 : 1; }
  static int DemotedLevel(int aLevel) { return aLevel + 1 >= 1 && aLevel + 1 <= 9 ? aLevel + 1 : 2; }
  // The run of non-delimiter characters of the current text item around the caret (delimiters: a
  // single space).
  static QString WordAtCaret(TCustomZediVeru& aControl);
  // The indentation rule on the innermost document; true when it changed something.
  bool Indent(TCustomZediVeruEdit& aEditor, int aStep, int aLimit);
  // Id and name of the style template at the caret: -1 and empty without one or on a viewer.
  static void GetCurrentStyleTemplateInfo(TCustomZediVeru* aControl, int& aStyleTemplateId,
                                          QString& aStyleTemplateName);

 private:
  vlx::data::TVlxDataSession& FSession;
  std::shared_ptr<vlx::services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<vlx::services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<vlx::services::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<vlx::services::IVlxCliServiceZediVeru> FSvcZediVeru;
  std::shared_ptr<vlx::services::IVlxCliServiceUtils> FSvcUtils;
  std::unique_ptr<TVlxItemContext> FItemContext;
};

// What a script holds for a control: the control while it lives, nullptr after it was destroyed.
struct TVlxControlHandle {
  TCustomZediVeru* Control = nullptr;
};
// The same for a report helper.
struct TVlxReportHandle {
  vlx::doclayout::TZVReportHelper* Report = nullptr;
};

class TVlxEditor {
 public:
  explicit TVlxEditor(vlx::data::TVlxDataSession& aSession);
  ~TVlxEditor();

  // A hidden editor or viewer with its own style sheet and the standard set-up, owned by the
  // helper until the matching destroy (nullptr does nothing).
  TCustomZediVeruEdit* CreateTemporaryEditor();
  TCustomZediVeru* CreateTemporaryViewer();
  void DestroyTemporaryEditor(TCustomZediVeru* aControl);
  void DestroyTemporaryViewer(TCustomZediVeru* aControl);
  // A report helper over a hidden viewer of its own (own style sheet, the standard set-up without
  // drawn anchors), owned by the helper until DestroyTemporaryReportHelper (nullptr does nothing;
  // another object or a second destroy raises EVlxEditorControlError). Items of its document are
  // in a report context.
  vlx::doclayout::TZVReportHelper* CreateTemporaryReportHelper();
  void DestroyTemporaryReportHelper(vlx::doclayout::TZVReportHelper* aReportHelper);
  // The viewer whose document a report helper lays out; nullptr for another object.
  TCustomZediVeru* ReportViewer(vlx::doclayout::TZVReportHelper* aReportHelper) const;
  // The handle of a control the helper made (nullptr for another one); it stays valid after the
  // control is destroyed, as long as the helper lives.
  TVlxControlHandle* HandleOf(TCustomZediVeru* aControl);
  TVlxReportHandle* HandleOf(vlx::doclayout::TZVReportHelper* aReportHelper);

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
  // A normal topic's stored body appended at the end (no undo step, no picture import); a topic
  // linked to a file inserts the file (InsertFile); other kinds insert nothing. False when the
  // body is damaged: what was read before the damage is inserted, and aWarnings gets what the
  // read repaired or left out.
  bool InsertTopicContent(TCustomZediVeru* aControl, const QString& aTopicId, vlx::rtl::TReadWarnings& aWarnings);
  // ZVF from the stream's position inserted at the caret of an editor (after the content, on a
  // paragraph of its own, while a report generator runs); false for an empty stream or a viewer.
  // What the read repaired or left out goes to aWarnings.
  bool InsertStream(TCustomZediVeru* aControl, vlx::rtl::TStream* aStream, vlx::rtl::TReadWarnings& aWarnings);
  // A file inserted at the caret (the library insertion); false on a viewer.
  bool InsertFile(TCustomZediVeru* aControl, const QString& aFilePath);
  // The caret after the last item, after its last character for text (the document is formatted
  // first); nothing more on an empty one.
  void MoveCarretToEnd(TCustomZediVeru* aControl);
  // The plain text of the whole document (UTF-16, no line wrapping).
  QString GetContentAsText(TCustomZediVeru* aControl);
  // The document's body as HTML with CSS classes (UTF-8, no head, no pictures saved: there is no
  // folder) and, in aCssContent, the style sheet's CSS. The options are 0x5124 and zvcssUTF8; a
  // running generator adds markers as text ("NumberingAsText" true), no rule for style 0
  // ("NormalStyleExport" false) and XHTML (ePub), and receives the progress for the call.
  QString GetContentAsHtml(TCustomZediVeru* aControl, QString& aCssContent);
  // The XML form (root "vlxdoc", pictures as files beside it); the view is formatted after a load.
  void LoadFromXml(TCustomZediVeru* aControl, const QString& aFilePath);
  void SaveToXml(TCustomZediVeru* aControl, const QString& aFilePath);

  // --- operations at the caret or on the selection ---
  vlx::model::TCustomZVItemInfo* GetCurrentItem(TCustomZediVeru* aControl);
  QString GetCurrentPictureAltText(TCustomZediVeru* aControl);
  void SetCurrentPictureAltText(TCustomZediVeru* aControl, const QString& anAltText);
  vlx::model::TColor GetCurrentPictureBackColor(TCustomZediVeru* aControl);
  void SetCurrentPictureBackColor(TCustomZediVeru* aControl, vlx::model::TColor aColor);
  int GetCurrentPictureWidth(TCustomZediVeru* aControl, bool aDoConvertTo96Dpi);
  int GetCurrentPictureHeight(TCustomZediVeru* aControl, bool aDoConvertTo96Dpi);
  void SetCurrentPictureWidth(TCustomZediVeru* aControl, int aNewWidth, bool aDoConstrainProportions);
  void SetCurrentPictureHeight(TCustomZediVeru* aControl, int aNewHeight, bool aDoConstrainProportions);
  int GetCurrentPictureMarginLeftRight(TCustomZediVeru* aControl);
  void SetCurrentPictureMarginLeftRight(TCustomZediVeru* aControl, int aNewMargin);
  int GetCurrentPictureMarginTopBottom(TCustomZediVeru* aControl);
  void SetCurrentPictureMarginTopBottom(TCustomZediVeru* aControl, int aNewMargin);
  int GetCurrentPicturePadding(TCustomZediVeru* aControl);
  void SetCurrentPicturePadding(TCustomZediVeru* aControl, int aNewSpacing);
  int GetCurrentPictureVAlign(TCustomZediVeru* aControl);
  void SetCurrentPictureVAlign(TCustomZediVeru* aControl, int aVAlign);
  // The cells selected in the table at the caret, else the edited cell: a vertical position
  // (value / 3: top, centre, bottom) and a horizontal one (value % 3: left, centre, right) of
  // TVlxHVAlignment; the paragraphs of the selected cells, or the selected paragraphs of the
  // edited cell, take the horizontal one.
  void SetCurrentCellsAlignment(TCustomZediVeru* aControl, int anHVAlignment);
  void ApplyStyleToSelection(TCustomZediVeru* aControl, int aStyleId);
  void ConvertParagraphBreaksToLineBreaks(TCustomZediVeru* aControl, bool aDoProcessSelectionOnly);
  void InsertPageBreakBeforeCurrentItem(TCustomZediVeru* aControl);
  void TogglePageBreak(TCustomZediVeru* aControl);
  QStringList GetAnchorList(TCustomZediVeru* aControl);
  QString GetCurrentAnchorName(TCustomZediVeru* aControl);
  void InsertAnchorBeforeCurrentItem(TCustomZediVeru* aControl, const QString& aName);
  void RemoveCurrentAnchor(TCustomZediVeru* aControl);
  // The selection's paragraph breaks become line breaks, then the selected code is replaced by its
  // highlighted HTML from the syntax highlighting service, inserted at the caret; nothing on a
  // read-only editor, without the service or when it cannot highlight the language.
  void SyntaxHighlightSelection(TCustomZediVeru* aControl, const QString& aLanguageCode);

 private:
  // Runs an operation's body; a failure is logged under the title and raised again.
  template <class F>
  auto Logged(const QString& aTitle, F aBody) -> decltype(aBody()) {
    try {
      return aBody();
    } catch (...) {
      LogFailure(aTitle);
      throw;
    }
  }
  void LogFailure(const QString& aTitle);
  template <class T>
  T* MakeControl();
  void DestroyControl(TCustomZediVeru* aControl);
  TCustomZediVeruEdit* PictureEditor(TCustomZediVeru* aControl);
  vlx::data::TVlxDataSession& FSession;
  std::shared_ptr<vlx::services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<vlx::services::IVlxCliServiceGraphics> FSvcGraphics;
  std::shared_ptr<vlx::services::IVlxCliServiceZediVeru> FSvcZediVeru;
  std::shared_ptr<vlx::services::IVlxCliServiceUtils> FSvcUtils;
  std::unique_ptr<TVlxEditorHelper> FOwnHelper;
  struct TReport;
  std::map<vlx::doclayout::TZVReportHelper*, std::unique_ptr<TReport>> FReports;
  std::map<TCustomZediVeru*, std::pair<std::unique_ptr<TCustomZediVeru>, TVlxControlHandle*>> FControls;
  std::deque<TVlxControlHandle> FHandles;
  std::deque<TVlxReportHandle> FReportHandles;
};

// The insertion preparation of InsertStream and InsertFile: while a report generator of the
// project runs an empty last paragraph with the caret in it, else the document formatted.
void PrepareCaretInsertion(const TVlxEditingContext* aProject, TCustomZediVeruEdit& aEditor);

}  // namespace vlx::editing
