// The editor commands beside the ready-made actions: the remembered colours, picture alignment and
// reset, table cell alignment, page break toggle, paragraph-to-line-break conversion, non-printing
// characters, conditions, inserting a file's content or a picture, paragraph borders and background,
// style templates and the style inspector, text flow and anchors. Each works on the default editor
// through the editor helper's operations, with its enabled rule and, when it changes the document,
// one undo step. Dialogs are asked through IVlxEditorCommandDialogs; without it the actions that need
// one do nothing. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "document/model/zvstyletypes.h"
#include "document/model/zvtypes.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
class TVlxEditor;
}  // namespace vlx::editing

namespace vlx::app {

class TVlxActionList;
class IVlxProjectDialogs;

// The vertical alignment of a picture, as the editor's.
enum class TVlxVAlign {
  vlxVaBaseline,
  vlxVaMiddle,
  vlxVaAbsTop,
  vlxVaAbsBottom,
  vlxVaAbsMiddle,
  vlxVaLeft,
  vlxVaRight
};
// A cell alignment: value / 3 the vertical position, value % 3 the horizontal one.
enum class TVlxHVAlignment {
  vlxHVaTopLeft,
  vlxHVaTopCenter,
  vlxHVaTopRight,
  vlxHVaCenterLeft,
  vlxHVaCenter,
  vlxHVaCenterRight,
  vlxHVaBottomLeft,
  vlxHVaBottomCenter,
  vlxHVaBottomRight
};

// The border and background of the selected paragraphs (lengths in the style's units).
struct TVlxBorderFormat {
  vlx::model::TZVBorderStyle Style = vlx::model::TZVBorderStyle::zvbNone;
  int Width = 1;
  vlx::model::TColor Color = vlx::model::clWindowText;
  bool Left = true, Top = true, Right = true, Bottom = true;
  // Distance between the border and the text.
  int Padding = 0;
  vlx::model::TColor BackColor = vlx::model::clNone;
  bool operator==(const TVlxBorderFormat&) const = default;
};

// A style template of the editor's sheet as a style dialog lists it.
struct TVlxStyleTemplateRow {
  int Id = -1;
  QString Name;
  // "Paragraph and text", "Paragraph" or "Text".
  QString Kind;
};

// What the style inspector shows about the caret.
struct TVlxStyleInspection {
  int TextStyleNo = -1, ParaStyleNo = -1;
  int StyleTemplateId = -1;
  QString StyleTemplateName;
  // "Name: value" lines of the text and paragraph style.
  QStringList TextLines, ParaLines;
};

// The choice made in the anchors dialog.
struct TVlxAnchorChoice {
  enum class TOperation { Add, Delete, GoTo };
  TOperation Operation = TOperation::Add;
  QString Name;
};

class IVlxEditorCommandDialogs {
 public:
  virtual ~IVlxEditorCommandDialogs() = default;
  // A file to open, nullopt when cancelled; aFilter as "Caption|*.a;*.b|...".
  virtual std::optional<QString> ChooseFile(const QString& aTitle, const QString& aFilter,
                                            const QString& aDefaultExt) = 0;
  virtual void ShowWarning(const QString& aText) = 0;
  virtual void ShowError(const QString& aText) = 0;
  virtual std::optional<TVlxBorderFormat> EditBorders(const TVlxBorderFormat& aCurrent) = 0;
  // The id of the template to apply.
  virtual std::optional<int> ChooseStyleTemplate(const QList<TVlxStyleTemplateRow>& aRows, int aCurrentId) = 0;
  virtual void InspectStyle(const TVlxStyleInspection& anInspection) = 0;
  virtual std::optional<TVlxAnchorChoice> EditAnchors(const QStringList& anAnchors, const QString& aCurrent) = 0;
};

class TVlxEditorCommands {
 public:
  using TEditorSource = std::function<vlx::editing::TCustomZediVeruEdit*()>;
  using THelperSource = std::function<vlx::editing::TVlxEditor*()>;
  // aDefaultEditor answers the default editor; aHelper the editor helper whose operations run
  // (nullptr: the commands that need it do nothing).
  TVlxEditorCommands(TEditorSource aDefaultEditor, THelperSource aHelper);

  void SetDialogs(IVlxEditorCommandDialogs* aDialogs) { FDialogs = aDialogs; }
  IVlxEditorCommandDialogs* Dialogs() const { return FDialogs; }
  // The condition dialog's owner; nullptr: "Insert / Edit condition" does nothing.
  void SetProjectDialogs(IVlxProjectDialogs* aDialogs) { FProjectDialogs = aDialogs; }
  IVlxProjectDialogs* ProjectDialogs() const { return FProjectDialogs; }
  void Register(TVlxActionList& aList);

  vlx::editing::TCustomZediVeruEdit* Editor() const;
  vlx::editing::TVlxEditor* Helper() const { return FHelper ? FHelper() : nullptr; }

  // The remembered colours the colour actions apply; a setter tells aOnChanged (the window repaints
  // the split button) only when the value changed.
  enum class TColorSlot { Text, Highlight, Paragraph, PictureBack };
  vlx::model::TColor RememberedColor(TColorSlot aSlot) const { return FColors[static_cast<int>(aSlot)]; }
  void SetRememberedColor(TColorSlot aSlot, vlx::model::TColor aColor);
  std::function<void(TColorSlot)> OnColorChanged;
  // Applies the remembered colour of the slot to the selection, the paragraphs or the picture.
  bool ApplyColor(TColorSlot aSlot);

  // The operations behind the dialogs, one undo step each; false when nothing changed.
  TVlxBorderFormat CurrentBorder() const;
  bool ApplyBorder(const TVlxBorderFormat& aFormat);
  QList<TVlxStyleTemplateRow> StyleTemplates() const;
  TVlxStyleInspection InspectCurrentStyle() const;
  bool ApplyAnchor(const TVlxAnchorChoice& aChoice);
  // The file's content at the caret (a document, RTF, HTML or text), as one step; false when it
  // cannot be read.
  bool InsertDocument(const QString& aFilePath);
  bool InsertPicture(const QString& aFilePath);

  // The filter of the content insertion.
  static QString DocumentFilter();
  static QString PictureFilter();

 private:
  TEditorSource FDefaultEditor;
  THelperSource FHelper;
  IVlxEditorCommandDialogs* FDialogs = nullptr;
  IVlxProjectDialogs* FProjectDialogs = nullptr;
  vlx::model::TColor FColors[4] = {vlx::model::clWindowText, 0x00FFFF, vlx::model::clNone, vlx::model::clNone};
};

// The editor helper of the run's session, nullptr without one.
vlx::editing::TVlxEditor* RunEditorHelper();

}  // namespace vlx::app
