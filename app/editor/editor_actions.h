// The editor's ready-made actions, headless: clipboard, undo and redo, character and paragraph
// formats, lists, insertions, table operations and styles, each over the default editor (the
// rich-text editor that last had the focus) with its enabled rule and, when it changes the
// document, one undo step. Dialogs are asked through IVlxEditorDialogs, which the window
// implements; without it the actions that need one do nothing. Main thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "document/model/zvliststyles.h"
#include "document/model/zvstyletypes.h"
#include "document/model/zvtypes.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TFontInfo;
class TParaInfo;
}  // namespace vlx::model

namespace vlx::app {

class TVlxActionList;

// The character format a font dialog edits; the fields of Valid are the ones read and applied.
struct TVlxFontFormat {
  enum TField : std::uint16_t {
    fName = 1,
    fSize = 2,
    fBold = 4,
    fItalic = 8,
    fUnderline = 16,
    fStrikeOut = 32,
    fScript = 64,
    fColor = 128,
    fBackColor = 256,
    fAll = 511
  };
  std::uint16_t Valid = fAll;
  QString Name;
  // In half points.
  int SizeDouble = 20;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  vlx::model::TZVSubSuperScriptType Script = vlx::model::TZVSubSuperScriptType::zvsssNormal;
  vlx::model::TColor Color = vlx::model::clWindowText;
  vlx::model::TColor BackColor = vlx::model::clNone;
  bool operator==(const TVlxFontFormat&) const = default;
};

// The paragraph format a paragraph dialog edits (lengths in the style's units, line spacing in
// percent); the fields of Valid are the ones applied.
struct TVlxParagraphFormat {
  enum TField : std::uint16_t {
    fAlignment = 1,
    fLeftIndent = 2,
    fRightIndent = 4,
    fFirstIndent = 8,
    fSpaceBefore = 16,
    fSpaceAfter = 32,
    fLineSpacing = 64,
    fAll = 127
  };
  std::uint16_t Valid = fAll;
  vlx::model::TZVAlignment Alignment = vlx::model::TZVAlignment::zvaLeft;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  int SpaceBefore = 0, SpaceAfter = 0;
  int LineSpacing = 100;
  bool operator==(const TVlxParagraphFormat&) const = default;
};

// Bullets and numbering of the selected paragraphs.
struct TVlxListFormat {
  enum class TKind { None, Bullets, Numbering };
  TKind Kind = TKind::None;
  // The marker kind for bullets (bullet or Unicode bullet) or numbering (decimal .. upper Roman).
  vlx::model::TZVListType ListType = vlx::model::TZVListType::zvlstBullet;
  // The bullet character (bullets only).
  QString Bullet = QString(QChar(0x2022));
  int StartFrom = 1;
  // The marker's distance from the text, in the style's units.
  int Indent = 24;
  bool operator==(const TVlxListFormat&) const = default;
};

// A new table's size.
struct TVlxTableSize {
  int Rows = 2;
  int Columns = 2;
};

// The properties of the table at the caret a table dialog edits (lengths in the style's units;
// BestWidth: > 0 in units, < 0 in percent of the available width, 0 automatic).
struct TVlxTableFormat {
  int BestWidth = -100;
  int BorderWidth = 1;
  int CellBorderWidth = 1;
  int CellPadding = 1;
  int CellSpacing = 2;
  vlx::model::TColor Color = vlx::model::clNone;
  int HeadingRowCount = 0;
  bool operator==(const TVlxTableFormat&) const = default;
};

// A character chosen in a symbol dialog, in a font (empty: the current one).
struct TVlxSymbol {
  QString Text;
  QString FontName;
};

// The window's dialogs the actions ask; each answers nullopt when cancelled.
class IVlxEditorDialogs {
 public:
  virtual ~IVlxEditorDialogs() = default;
  virtual std::optional<TVlxFontFormat> EditFont(const TVlxFontFormat& aCurrent) = 0;
  virtual std::optional<TVlxParagraphFormat> EditParagraph(const TVlxParagraphFormat& aCurrent) = 0;
  virtual std::optional<TVlxListFormat> EditList(const TVlxListFormat& aCurrent) = 0;
  virtual std::optional<TVlxTableSize> InsertTable(const TVlxTableSize& aDefault) = 0;
  virtual std::optional<TVlxTableFormat> EditTable(const TVlxTableFormat& aCurrent) = 0;
  virtual std::optional<TVlxSymbol> ChooseSymbol(const QString& aFontName) = 0;
  // A colour for the text (aBackground false) or its background; clNone is a choice.
  virtual std::optional<vlx::model::TColor> ChooseColor(vlx::model::TColor aCurrent, bool aBackground) = 0;
};

class TVlxEditorActions {
 public:
  using TEditorSource = std::function<vlx::editing::TCustomZediVeruEdit*()>;
  // aDefaultEditor answers the default editor, nullptr when there is none.
  explicit TVlxEditorActions(TEditorSource aDefaultEditor);

  // Not owned; nullptr: the dialog actions do nothing.
  void SetDialogs(IVlxEditorDialogs* aDialogs) { FDialogs = aDialogs; }
  IVlxEditorDialogs* Dialogs() const { return FDialogs; }

  // The equation dialog of "&Equation": the expression to insert from anInitial, nullopt when
  // cancelled; without one the initial expression goes in as it is.
  using TEquationDialog = std::function<std::optional<QString>(const QString& anInitial)>;
  void SetEquationDialog(TEquationDialog aDialog) { FEquationDialog = std::move(aDialog); }
  const TEquationDialog& EquationDialog() const { return FEquationDialog; }
  static QString InitialEquation() { return QStringLiteral("a=b+c"); }

  // Adds the actions to aList; the object must outlive them.
  void Register(TVlxActionList& aList);

  vlx::editing::TCustomZediVeruEdit* Editor() const;

  // What the dialogs start from: the format at the caret (the first selected item).
  TVlxFontFormat CurrentFont() const;
  TVlxParagraphFormat CurrentParagraph() const;
  TVlxListFormat CurrentList() const;
  // The table at the caret or the one whose cell is edited; false when there is none.
  bool CurrentTable(TVlxTableFormat& aFormat) const;

  // The operations behind the actions, one undo step each; false when nothing changed (no
  // editor, a read-only one, nothing to change).
  bool ApplyFont(const TVlxFontFormat& aFormat);
  bool ApplyParagraph(const TVlxParagraphFormat& aFormat);
  bool ApplyList(const TVlxListFormat& aFormat);
  bool InsertTable(const TVlxTableSize& aSize);
  bool ApplyTable(const TVlxTableFormat& aFormat);
  bool InsertSymbol(const TVlxSymbol& aSymbol);
  bool ApplyStyleTemplate(int aStyleTemplateId);

  // Largest left indent and the indent step of the indent actions, in the style's units.
  static constexpr int kIndentLimit = 200;
  static constexpr int kIndentStep = 24;

 private:
  struct TEntry;
  bool HasEditor() const;
  bool CanEdit() const;
  TEditorSource FDefaultEditor;
  IVlxEditorDialogs* FDialogs = nullptr;
  TEquationDialog FEquationDialog;
};

// The styles of the selected text (the caret's) and of the selected paragraphs changed by aSet, as
// one undo step through the editor's style conversion; false when no style changed.
bool ChangeSelectedTextStyles(vlx::editing::TCustomZediVeruEdit& anEditor,
                              const std::function<void(vlx::model::TFontInfo&)>& aSet);
bool ChangeSelectedParaStyles(vlx::editing::TCustomZediVeruEdit& anEditor,
                              const std::function<void(vlx::model::TParaInfo&)>& aSet);

}  // namespace vlx::app
