// The document controls without a window. A viewer (TCustomZediVeru) shows a root document over a
// style sheet and keeps a caret and a selection; an editor (TCustomZediVeruEdit) also changes the
// document at the caret. Events are callbacks; nothing here draws or lays out lines.
//
// The caret and the selection live in one document at a time: the control's own, or the cell
// being edited in place (the innermost document). Positions are (item, offset) as the model counts
// them: a text item's offsets run from 1 (before the first character) to its length + 1, any other
// item's are 0 (before) and 1 (after). They also map to linear character positions over the whole
// tree. Editing normalises only the paragraphs it touched; the editor's undo list is
// zediveru_undo.h (none while UndoLimit is 0).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "document/formats/options/rtfoptions.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/exception.h"

class QMimeData;
class QObject;

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}  // namespace vlx::rtl
namespace vlx::editing {

class IZediVeruView;
class IZVClipboard;

// An insertion the control cannot do yet, or an operation outside the document.
VLX_DECLARE_EXCEPTION(EZediVeruEditError, rtl::Exception)

enum class TZVLiveSpellingMode { zvlspManualStart, zvlspOnEdit };

// How the RTF reader treats the styles it meets.
enum class TZVReaderStyleMode { zvrsIgnore, zvrsAddIfNeeded, zvrsOverride };

struct TZVRTFReadProperties {
  bool AutoHideTableGridLines = true;
  bool BasePathLinks = true;
  bool IgnoreNotes = false;
  TZVReaderStyleMode ParaStyleMode = TZVReaderStyleMode::zvrsOverride;
  TZVReaderStyleMode TextStyleMode = TZVReaderStyleMode::zvrsOverride;
};

// SearchText's options: forward (else backward), letter case, whole words only.
enum class TZVSearchOption : std::uint8_t { zvseoDown, zvseoMatchCase, zvseoWholeWord };
using TZVSearchOptions = vlx::model::TZVSet<TZVSearchOption, 3>;

class TCustomZediVeru : public vlx::model::IZVDocumentView {
 public:
  // aStyle is not owned (nullptr: a sheet the control makes and owns).
  explicit TCustomZediVeru(vlx::model::TZVStyle* aStyle = nullptr);
  TCustomZediVeru(const TCustomZediVeru&) = delete;
  TCustomZediVeru& operator=(const TCustomZediVeru&) = delete;
  ~TCustomZediVeru() override;

  vlx::model::TZVRootData& RVData() { return *FData; }
  vlx::model::TZVStyle* Style() const { return FStyle; }
  // The sheet stays the caller's.
  void SetStyle(vlx::model::TZVStyle* aStyle);
  vlx::model::TZVDataRootProperties& RootProperties() { return *FData->RootProperties(); }
  vlx::model::TZVDataRootEvents& RootEvents() { return *FData->RootEvents(); }

  vlx::model::TZVOptions Options() const { return FData->GetOptions(); }
  void SetOptions(vlx::model::TZVOptions aValue) { FData->SetOptions(aValue); }
  TZVLiveSpellingMode LiveSpellingMode = TZVLiveSpellingMode::zvlspOnEdit;
  int MinTextWidth = 0;
  int MaxTextWidth = 0;
  TZVRTFReadProperties RTFReadProperties;
  // A headless control never takes the focus.
  bool CanFocus() const { return false; }

  // Empties the document (the caret goes nowhere; an editor's undo list goes too).
  virtual void Clear();
  // Normalisation of the whole tree; line layout belongs to the page layer.
  void Format();
  virtual bool IsEditor() const { return false; }

  // Key events (aShift: the settings' shift-state bits, 1 Shift, 2 Alt, 4 Ctrl); a handler sets the
  // key to 0 (#0) to swallow it. KeyDown and KeyPress run them as a key does and answer whether the
  // key is left.
  std::function<void(TCustomZediVeru& aSender, int& aKey, std::uint16_t aShift)> OnKeyDown;
  std::function<void(TCustomZediVeru& aSender, QChar& aKey, std::uint16_t aShift)> OnKeyPress;
  virtual bool KeyDown(int& aKey, std::uint16_t aShift);
  bool KeyPress(QChar& aKey, std::uint16_t aShift);
  // The window object that shows the control; events name it as their sender (nullptr headless).
  QObject* EventSender = nullptr;
  // The window side (editor/zediveru_view_seam.h); nullptr headless. Not owned.
  IZediVeruView* View = nullptr;

  // --- caret and selection (IZVDocumentView) ---
  vlx::model::TCustomZVData& Document() override { return *FData; }
  vlx::model::TCustomZVData& InnermostDocument() override;
  int CurItemNo() override;
  int CurOffset() override;
  bool GetSelectionBounds(vlx::model::TCustomZVData& aData, int& aStartItemNo, int& aStartOffs, int& aEndItemNo,
                          int& aEndOffs) override;
  void SetSelectionBounds(vlx::model::TCustomZVData& aData, int aStartItemNo, int aStartOffs, int aEndItemNo,
                          int aEndOffs) override;
  void Invalidate() override { ++FInvalidations; }
  int InvalidateCount() const { return FInvalidations; }

  // The selection of the innermost document as anchor and caret (the caret is the second end).
  void SetSelection(int aStartItemNo, int aStartOffs, int aEndItemNo, int aEndOffs);
  void SetCaret(int aItemNo, int aOffset) { SetSelection(aItemNo, aOffset, aItemNo, aOffset); }
  // Ordered bounds of the innermost selection; false when there is no caret.
  bool GetNormalizedSelection(int& aStartItemNo, int& aStartOffs, int& aEndItemNo, int& aEndOffs) const;
  bool SelectionExists() const;
  void Deselect();
  // The whole item aItemNo of the innermost document.
  void SelectItem(int aItemNo);
  void SelectAll();
  // The selected characters of the innermost document (breaks as CR LF, non-text items as a space).
  QString GetSelText();
  // The item at the caret in the innermost document; nullptr when none.
  vlx::model::TCustomZVItemInfo* GetCurrentItem();
  int CurTextStyleNo();
  int CurParaStyleNo();

  // Cell editing: the cell (aRow, aCol) of the table at aItemNo of the control's document becomes
  // the innermost document with the caret at its start. False when that is no table or no cell.
  bool EditCell(int aItemNo, int aRow, int aCol);
  void EndCellEditing();
  vlx::model::TZVTableItemInfo* EditedTable() const { return FTable; }

  // Linear positions over the whole tree (aBreakLen < 0: the default, 2).
  int GetCaretLinearPos(int aBreakLen = -1);
  void SetCaretLinearPos(int aLinearPos, int aBreakLen = -1);
  void GetSelectionLinear(int& aSelStart, int& aSelLength, int aBreakLen = -1);
  void SetSelectionLinear(int aSelStart, int aSelLength, int aBreakLen = -1);
  int GetLinearDocLength(int aBreakLen = -1);

  // Finds aText from the caret in the innermost document only, forward or backward, selects the
  // hit and answers true; false (selection unchanged) when there is none.
  bool SearchText(const QString& aText, TZVSearchOptions aOptions);

 protected:
  // The innermost document and the selection in it (item -1: no caret).
  vlx::model::TCustomZVData* FSelData = nullptr;
  int FStartItemNo = -1, FStartOffs = 0, FEndItemNo = -1, FEndOffs = 0;
  // Keeps the caret inside the innermost document after its items changed.
  void ClampSelection();

 private:
  std::unique_ptr<vlx::model::TZVStyle> FOwnStyle;
  vlx::model::TZVStyle* FStyle;
  std::unique_ptr<vlx::model::TZVRootData> FData;
  vlx::model::TZVTableItemInfo* FTable = nullptr;
  int FInvalidations = 0;
};

class TZVEditorUndo;
class TZVLiveSpelling;

// The editor's own options: a link jumps on Ctrl+click (without it a click in an editor never
// jumps), Tab is a key of the document (without it Tab moves the focus), the link at the caret is
// not highlighted.
enum class TZVEditorOption : std::uint8_t { zvoCtrlJumps, zvoWantTabs, zvoNoCaretHighlightJumps };
using TZVEditorOptions = vlx::model::TZVSet<TZVEditorOption, 3>;

class TCustomZediVeruEdit : public TCustomZediVeru,
                            public vlx::model::IZVEditorHost,
                            public vlx::model::IZVTableEditorHost {
 public:
  explicit TCustomZediVeruEdit(vlx::model::TZVStyle* aStyle = nullptr);
  ~TCustomZediVeruEdit() override;
  bool IsEditor() const override { return true; }
  void Clear() override;
  // Undo steps kept: 0 none (temporary editors), -1 (any negative) unlimited.
  int UndoLimit = 0;
  TZVEditorOptions EditorOptions{TZVEditorOption::zvoCtrlJumps, TZVEditorOption::zvoWantTabs};
  bool ReadOnly = false;
  bool Modified = false;

  // Style conversions of the selection: the handler answers the new style for an old one.
  std::function<int(TCustomZediVeruEdit& aSender, int aStyleNo, int aUserData)> OnStyleConversion;
  std::function<int(TCustomZediVeruEdit& aSender, int aParaNo, int aUserData)> OnParaStyleConversion;
  // After every change.
  std::function<void(TCustomZediVeruEdit& aSender)> OnChange;

  // The before-change check: false for a read-only editor.
  bool CanChange() const { return !ReadOnly; }
  // Marks the document changed and tells OnChange (not while updates are held). Outside an undo
  // step the redo list goes, unless aClearRedo is false (a change the steps leave alone).
  void Changed(bool aClearRedo = true);
  // Updates held: changes are not reported until the last EndUpdate, which reports once.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  class TUpdateGuard {
   public:
    explicit TUpdateGuard(TCustomZediVeruEdit& aEditor) : FEditor(aEditor) { FEditor.BeginUpdate(); }
    ~TUpdateGuard() { FEditor.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

   private:
    TCustomZediVeruEdit& FEditor;
  };

  // Steps taken back and made again, the caret as it stood; false when there is none, or when the
  // document was changed without a step since (the lists are then emptied).
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void ClearUndo();
  // Text typed at the caret (keys, an input method's commit): InsertText, one undo step per word.
  bool TypeText(const QString& aText);

  // The installed clipboard (zediveru_clipboard.h). Copy puts the selection there as ZVF, RTF, a
  // picture selected alone and text, as the zvoAutoCopy options ask, and always as HTML; false
  // without a selection or a clipboard. Paste takes the first form that inserts anything: ours,
  // RTF, HTML, a picture, text; one undo step. False when the editor refuses changes or nothing
  // was inserted.
  bool Copy();
  bool Cut();
  bool CanPaste() const;
  virtual bool Paste();
  // The forms Copy gives the selection (a range of cells selected in the edited cell's table: those
  // cells as a table); none without a selection.
  QMap<QString, QByteArray> SelectionForms();
  // The forms the clipboard holds that Paste takes, in its order (MIME types).
  QStringList PasteForms() const;
  // Paste of that one form alone (kTextMimeType: paste as text); false as Paste.
  bool PasteForm(const QString& aMimeType);
  // What Paste inserts, from aSource's forms (a drop's data): one undo step.
  bool InsertForms(IZVClipboard& aSource);

  // Drags over the view and drops on it: the drag's source object (nullptr from another program)
  // and data, and the position under the mouse (the document holding it, item, offset).
  // OnDragOver may refuse or accept (aAccept comes as the editor would decide alone); OnDragDrop
  // may take a drop (aHandled) before the editor inserts the data; dropped files go only to
  // OnDropFiles (the editor never opens them itself), which says whether it took them.
  std::function<void(TCustomZediVeruEdit& aSender, QObject* aSource, const QMimeData& aData,
                     vlx::model::TCustomZVData& aHitData, int aItemNo, int aOffset, bool& aAccept)>
      OnDragOver;
  std::function<void(TCustomZediVeruEdit& aSender, QObject* aSource, const QMimeData& aData,
                     vlx::model::TCustomZVData& aHitData, int aItemNo, int aOffset, bool& aHandled)>
      OnDragDrop;
  std::function<void(TCustomZediVeruEdit& aSender, const QStringList& aFiles, vlx::model::TCustomZVData& aHitData,
                     int aItemNo, int aOffset, bool& aHandled)>
      OnDropFiles;

  // Live spelling (zediveru_spell.h): the view says which items it shows and gives idle slices;
  // OnSpellingCheck answers whether a word (in a text style) is misspelled. With zvlspOnEdit it
  // starts at the first change; ClearLiveSpellingResults stops it and drops every mark.
  std::function<void(TCustomZediVeruEdit& aSender, const QString& aWord, int aStyleNo, bool& aMisspelled)>
      OnSpellingCheck;
  TZVLiveSpelling& LiveSpelling() { return *FLiveSpelling; }
  void StartLiveSpelling();
  void ClearLiveSpellingResults();
  // One idle slice of about aWordBudget words; true while visible words are left to check.
  bool LiveSpellingIdle(int aWordBudget);

  // Deletes the selected content; false when nothing is selected or the editor refuses changes.
  bool DeleteSelection();
  // Insertions at the caret, replacing the selection; the caret ends after the inserted content.
  // False when the editor refuses changes or nothing was inserted.
  bool InsertText(const QString& aText);
  bool InsertTextFromUtf8(const QByteArray& aText) { return InsertText(QString::fromUtf8(aText)); }
  // aText in text style aStyleNo (< 0: the current one) with aTag; lines become paragraphs.
  bool InsertTextInStyle(const QString& aText, std::int32_t aStyleNo, const QString& aTag);
  // aText in the current text style with aTag.
  bool InsertStringTag(const QString& aText, const QString& aTag);
  // The readers' insertions below report what their read repaired or left out to aWarnings.
  // ZVF from the stream's position, styles merged as the read modes say.
  bool InsertZVF(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings);
  // One item (the editor takes it); aText is its name or text.
  bool InsertItem(const QString& aText, std::unique_ptr<vlx::model::TCustomZVItemInfo> aItem);
  // RTF from the stream's position, read with RTFReadProperties (kept on the document's RTF reader);
  // linked pictures and relative links from aBasePath (a folder with its final separator; none: the
  // reader's own). False when nothing was inserted or the read failed (what was read before the
  // failure stays).
  bool InsertRTF(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings,
                 const std::optional<QString>& aBasePath = std::nullopt);
  // RTFReadProperties as the RTF reader's settings.
  vlx::formats::TZVRtfReaderSettings RTFReaderSettings() const;
  // The XML form (root element aRootElement), its styles merged as a ZVF insertion merges them;
  // EZediVeruXMLError "No root element" when the stream has none.
  bool InsertXML(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings,
                 const QString& aRootElement = QStringLiteral("zvxml"));

  // The text style conversion through OnStyleConversion of every selected text item (the current
  // item without a selection); the paragraph one through OnParaStyleConversion of the selected
  // paragraphs. False when nothing changed.
  bool ApplyStyleConversion(int aUserData);
  bool ApplyParaStyleConversion(int aUserData);
  // The style template with that id to the selection (paragraph templates to its paragraphs, text
  // templates to its text); false for an unknown id.
  bool ApplyStyleTemplate(vlx::model::TZVStyleTemplateId aId);

  // --- IZVEditorHost: a group is one undo step, an item modified inside it is recorded ---
  void BeginUndoGroup(const QString& aName) override;
  void EndUndoGroup() override;
  void BeginItemModify(vlx::model::TCustomZVData& aData, int aItemNo) override;
  void EndItemModify(vlx::model::TCustomZVData& aData, int aItemNo) override;
  void SetItemExtraIntPropertyEd(vlx::model::TCustomZVData& aData, int aItemNo, int aProp,
                                 std::int32_t aValue) override;
  void SetItemExtraStrPropertyEd(vlx::model::TCustomZVData& aData, int aItemNo, int aProp,
                                 const QString& aValue) override;
  vlx::model::TCustomZVData* InplaceEditor(vlx::model::TCustomZVData& aData) override;
  void Beep() override { ++FBeeps; }
  int BeepCount() const { return FBeeps; }
  // --- IZVTableEditorHost: a table's named changes as an undo step ---
  void ChangeProperties(vlx::model::TCustomZVData& aData, const std::vector<vlx::model::TZVTablePropertyChange>& aChanges,
                        const std::function<void()>& aApply) override;
  // Conversions apply to the selection only: a cell's whole content is left as it is.
  void ApplyToWholeContent(vlx::model::TCustomZVData&, vlx::model::TZVEStyleConversionType, int) override {}

 private:
  friend class TZVEditorUndo;
  // Where new items go: the index, whether the caret stood at its paragraph's start, and whether
  // the item at the index is the rest of the caret's paragraph.
  struct TInsertionPoint {
    int Index = 0;
    bool AtParaStart = false;
    bool RestInPara = false;
  };
  // Splits the caret's position so new items can go in between.
  TInsertionPoint PrepareInsertion();
  // After items [aFirst, aFirst + aCount) went in: paragraph starts mended, the touched paragraphs
  // normalised, the caret after the last of them.
  void FinishInsertion(int aFirst, int aCount, const TInsertionPoint& aPoint);
  // Splits the text item at an inner offset; the index of the second part (aItemNo + 1), or the
  // position's own boundary index when there is nothing to split.
  int SplitAt(int aItemNo, int aOffset);
  // A scratch document for a reader: the control's style template settings, ZVF with its styles.
  void PrepareScratch(vlx::model::TZVRootData& aScratch);
  // What a reader left in a scratch document, inserted at the caret through the ZVF road.
  bool InsertScratch(vlx::model::TZVStyle& aStyle, vlx::model::TZVRootData& aScratch,
                     vlx::rtl::TReadWarnings& aWarnings);
  // The selection split into items of its own: [aFirst, result).
  int SelectedRange(int& aFirst);
  void NormalizeRange(int aFirstItemNo, int aLastItemNo,
                      vlx::model::TCustomZVData::TZVTrackedPosition* aTracked = nullptr);
  int FUpdateCount = 0;
  bool FChangedWhileHeld = false;
  std::unique_ptr<TZVEditorUndo> FUndo;
  std::unique_ptr<TZVLiveSpelling> FLiveSpelling;
  int FBeeps = 0;
};

}  // namespace vlx::editing
