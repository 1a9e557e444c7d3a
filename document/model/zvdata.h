// The document: an ordered list of items grouped into paragraphs by their options, its add, access,
// delete and move operations, checkpoints, joining and normalising, linear positions, style use,
// the special-item lists and text direction. Documents nest (cells, notes); what a document does
// not own it asks of its parent, root or absolute root.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvcodepages.h"
#include "document/model/zvdump.h"
#include "document/model/zvitem.h"

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}  // namespace vlx::rtl

namespace vlx::model {

class TZVStyle;
class TZVGraphic;
class IZVImageList;
class TZVMarkerList;
struct TZVMarkersBefore;
class TZVLayoutInfo;
class TZVDataRootProperties;
class TZVDataRootEvents;
class TZVDocParameters;
class TZVDocObjectCollection;
class TZVStoreSubZVData;
class TZVBreakItemInfo;
class TZVGraphicItemInfo;
class TZVControlItemInfo;
class TZVMarkerItemInfo;
class TZVControlData;
class TZVSeqList;
class TZVSeqItemInfo;
enum class TZVBreakStyle : std::uint8_t;

enum class TZVState : std::uint8_t {
  zvstMakingSelection,
  zvstLineSelection,
  zvstDrawHover,
  zvstSkipFormatting,
  zvstFormatting,
  zvstFormattingPart,
  zvstChangingBkPalette,
  zvstCompletelySelected,
  zvstClearing,
  zvstDoNotMoveChildren,
  zvstForceStyleChangeEvent,
  zvstIgnoreNextChar,
  zvstDoNotTab,
  zvstDeselecting,
  zvstUnAssigningChosen,
  zvstNoScroll,
  zvstFinalizingUndo,
  zvstRTFSkipPar,
  zvstLoadingAsPartOfItem,
  zvstLoadingAsSubDoc,
  zvstNoKillFocusEvents,
  zvstEditorUnformatted,
  zvstNameSet,
  zvstFirstParaAborted,
  zvstLastParaAborted,
  zvstInvalidSelection,
  zvstDoNotClearCurTag,
  zvstStartingDragDrop,
  zvstCanDragDropDeleteSelection,
  zvstKeyPress,
  zvstDoNotSaveContent,
  zvstPreserveSoftPageBreaks,
  zvstNoDBExitUpdate,
  zvstSavingPage,
  zvstZVFUsesUnits,
  zvstCreatingInplace,
  zvstNoSpecialCharacters,
  zvstJumpsJustBuilt,
  zvstNoStyleTemplateAdustment,
  zvstTouchMouseDown,
  zvstControlHiding
};
using TZVStates = TZVSet<TZVState, 41>;

enum class TZVFlag : std::uint8_t {
  zvflUseJumps,
  zvflIgnoreMouseLeave,
  zvflTrim,
  zvflShareContents,
  zvflUseExternalLeading,
  zvflMouseXYAlwaysCorrect,
  zvflAllowCustomDrawItems,
  zvflPrinting,
  zvflCanReUsePrintFormatting,
  zvflRootEditor,
  zvflRoot,
  zvflDBZediVeruEdit,
  zvflCanUseCustomPPI,
  zvflCanProcessGetText,
  zvflProcessedWidthHeight
};
using TZVFlags = TZVSet<TZVFlag, 15>;

enum class TZVOption : std::uint8_t {
  zvoAllowSelection,
  zvoSingleClick,
  zvoScrollToEnd,
  zvoClientTextWidth,
  zvoShowCheckpoints,
  zvoShowPageBreaks,
  zvoShowSpecialCharacters,
  zvoShowHiddenText,
  zvoTagsArePChars,
  zvoAutoCopyText,
  zvoAutoCopyUnicodeText,
  zvoAutoCopyZVF,
  zvoAutoCopyImage,
  zvoAutoCopyRTF,
  zvoFormatInvalidate,
  zvoDblClickSelectsWord,
  zvoRClickDeselects,
  zvoDisallowDrag,
  zvoShowItemHints,
  zvoShowGridLines,
  zvoFastFormatting,
  zvoPercentEncodedURL,
  zvoAssignImageFileNames
};
using TZVOptions = TZVSet<TZVOption, 23>;

enum class TZVItemAction : std::uint8_t {
  zviaInserting,
  zviaInserted,
  zviaTextModifying,
  zviaDestroying,
  zviaMovingToUndoList
};
enum class TZVControlAction : std::uint8_t { zvcaAfterZVFLoad, zvcaDestroy, zvcaMoveToUndoList, zvcaMoveFromUndoList };
enum class TZVDocRotation : std::uint8_t { zvrotNone, zvrot90, zvrot180, zvrot270 };

struct TZVPageSave;

// What the model asks of the formats: the stored form (ZVF) of a sub-document (a cell, a note, a
// page of a printable copy), RTF appended to a document, and text added with its line breaks. The
// formats install theirs (document/formats/docoperations.h); without one every call raises
// EZediVeruError "... is not available".
class IZVDocumentFormats {
 public:
  virtual ~IZVDocumentFormats() = default;
  virtual void AddTextNLW(TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                          std::int32_t aOtherParaNo, bool aDefAsSingleParagraph, const QString& aTag) = 0;
  // aPage: only that page of a printable copy; none: the whole document.
  virtual void SaveZVF(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVPageSave* aPage) = 0;
  // Appends what the stream holds; false when the data cannot be read.
  virtual bool LoadZVF(TCustomZVData& aData, vlx::rtl::TStream& aStream) = 0;
  // aFileName: the file the stream reads (the base of linked pictures), empty when none; what the
  // read repaired or left out goes to aWarnings.
  virtual bool LoadRTF(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aFileName,
                       vlx::rtl::TReadWarnings& aWarnings) = 0;
};
// The installed formats, else the stand-in that raises.
IZVDocumentFormats& DocumentFormats();
// Installs aFormats (nullptr: none) and returns the formats installed before.
IZVDocumentFormats* SetDocumentFormats(IZVDocumentFormats* aFormats);
bool DocumentFormatsInstalled();

// A change the editor can take back; it owns what the change replaced.
class TZVUndoRecord {
 public:
  virtual ~TZVUndoRecord() = default;
  // Takes the change back in aData (the document the record was added for).
  virtual void Undo(TCustomZVData& aData) = 0;
};

// What a document needs of the editor that shows it: undo groups, the item-modify bracket, named
// property changes, the in-place editor and the beep. Without one, changes apply directly.
class IZVEditorHost {
 public:
  virtual ~IZVEditorHost() = default;
  virtual void BeginUndoGroup(const QString& aName) = 0;
  virtual void EndUndoGroup() = 0;
  virtual void BeginItemModify(TCustomZVData& aData, int aItemNo) = 0;
  virtual void EndItemModify(TCustomZVData& aData, int aItemNo) = 0;
  // An undoable change of an item's extra property; the host applies it.
  virtual void SetItemExtraIntPropertyEd(TCustomZVData& aData, int aItemNo, int aProp, std::int32_t aValue) = 0;
  virtual void SetItemExtraStrPropertyEd(TCustomZVData& aData, int aItemNo, int aProp, const QString& aValue) = 0;
  // The document being edited in place inside aData (a cell), nullptr when none.
  virtual TCustomZVData* InplaceEditor(TCustomZVData& aData) = 0;
  virtual void Beep() = 0;
  // The editor keeps an undo list; the null host keeps none.
  virtual bool KeepsUndo() { return false; }
  // A record for the current undo group (ignored without an undo list).
  virtual void AddUndoRecord(TCustomZVData& aData, std::unique_ptr<TZVUndoRecord> aRecord) {}
  // A reader finished the content of the note item aItemNo of aData.
  virtual void AfterReadNote(TCustomZVData& aData, int aItemNo) {}
};
// The host that applies every change directly and records nothing.
IZVEditorHost& NullEditorHost();

// What linear caret and selection positions need of a view of the document.
class IZVDocumentView {
 public:
  virtual ~IZVDocumentView() = default;
  virtual TCustomZVData& Document() = 0;
  // The innermost document being edited (the view's own when none).
  virtual TCustomZVData& InnermostDocument() = 0;
  // The current item of that document, -1 when none, and the offset in it.
  virtual int CurItemNo() = 0;
  virtual int CurOffset() = 0;
  // The selection of aData (start before end); false when nothing is selected.
  virtual bool GetSelectionBounds(TCustomZVData& aData, int& aStartItemNo, int& aStartOffs, int& aEndItemNo,
                                  int& aEndOffs) = 0;
  virtual void SetSelectionBounds(TCustomZVData& aData, int aStartItemNo, int aStartOffs, int aEndItemNo,
                                  int aEndOffs) = 0;
  virtual void Invalidate() = 0;
};

// The document base.
class TCustomZVData : public IZVDumpable {
 public:
  TCustomZVData();
  TCustomZVData(const TCustomZVData&) = delete;
  TCustomZVData& operator=(const TCustomZVData&) = delete;
  virtual ~TCustomZVData();

  // --- items ---
  const std::vector<TCustomZVItemInfo*>& Items() const { return FItems; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TCustomZVItemInfo* GetItem(int aItemNo) const { return FItems[static_cast<std::size_t>(aItemNo)]; }
  int GetItemNo(const TCustomZVItemInfo* aItem) const;
  QString GetItemTextW(int aItemNo) const { return GetItem(aItemNo)->ItemText; }
  void SetItemTextW(int aItemNo, const QString& s) { GetItem(aItemNo)->ItemText = s; }
  QByteArray GetItemTextA(int aItemNo);
  QByteArray GetItemTextExA(int aItemNo, TZVCodePage aCodePage);
  void SetItemTextA(int aItemNo, const QByteArray& s);
  int GetItemLength(int aItemNo);
  int GetItemTextLength(int aItemNo) const;
  int GetOffsBeforeItem(int aItemNo) const;
  int GetOffsAfterItem(int aItemNo);
  std::int32_t GetItemStyle(int aItemNo) { return GetActualStyle(GetItem(aItemNo)); }
  std::int32_t GetActualStyle(TCustomZVItemInfo* aItem);
  std::int32_t GetActualTextStyle(TCustomZVItemInfo* aItem);
  std::int32_t GetActualStyleEx(std::int32_t aStyleNo, std::int32_t aParaNo);
  virtual void ModifyStyleNoByTemplate(TCustomZVItemInfo* aItem, std::int32_t aNewStyleNo);
  std::int32_t GetFirstTextStyleNo(bool aOnlyWithEmptyTags);
  std::int32_t GetFirstParaStyleNo() const;
  std::int32_t GetItemPara(int aItemNo) const { return GetItem(aItemNo)->ParaNo; }
  TZVItemOptions GetItemOptions(int aItemNo) const { return GetItem(aItemNo)->ItemOptions; }
  bool IsParaStart(int aItemNo) const;
  bool IsFromNewLine(int aItemNo) const { return !GetItem(aItemNo)->SameAsPrev(); }
  int GetFirstParaItem(int aItemNo) const;
  int GetFirstParaSectionItem(int aItemNo) const;
  void ExpandToPara(int aItemNo1, int aItemNo2, int& aFirstItemNo, int& aLastItemNo) const;
  void ExpandToParaSection(int aItemNo1, int aItemNo2, int& aFirstItemNo, int& aLastItemNo) const;
  void SetParagraphStyleToAll(std::int32_t aParaNo);
  bool GetPageBreaksBeforeItems(int aIndex) const;
  void SetPageBreaksBeforeItems(int aIndex, bool aValue);
  bool GetClearLeft(int aIndex) const;
  void SetClearLeft(int aIndex, bool aValue);
  bool GetClearRight(int aIndex) const;
  void SetClearRight(int aIndex, bool aValue);
  void SetGrouped(int aItemNo, bool aGrouped);
  QString GetItemTag(int aItemNo) const { return GetItem(aItemNo)->Tag; }
  void SetItemTag(int aItemNo, const QString& aTag);
  TZVVAlign GetItemVAlign(int aItemNo) const;
  void SetItemVAlign(int aItemNo, TZVVAlign aVAlign);
  void GetTextInfo(int aItemNo, QString& aText, QString& aTag) const;
  void GetBreakInfo(int aItemNo, TZVStyleLength& aWidth, TZVBreakStyle& aStyle, TColor& aColor, QString& aTag) const;
  void SetBreakInfo(int aItemNo, TZVStyleLength aWidth, TZVBreakStyle aStyle, TColor aColor, const QString& aTag);
  void GetBulletInfo(int aItemNo, QString& aName, int& aImageIndex, IZVImageList*& aImageList, QString& aTag) const;
  void SetBulletInfo(int aItemNo, const QString& aName, int aImageIndex, const QString& aTag);
  void GetHotspotInfo(int aItemNo, QString& aName, int& aImageIndex, int& aHotImageIndex, IZVImageList*& aImageList,
                      QString& aTag) const;
  void SetHotspotInfo(int aItemNo, const QString& aName, int aImageIndex, int aHotImageIndex, const QString& aTag);
  void GetPictureInfo(int aItemNo, QString& aName, TZVGraphic*& aGr, TZVVAlign& aVAlign, QString& aTag) const;
  // Takes the graphic; true when the size or the alignment changed.
  bool SetPictureInfo(int aItemNo, const QString& aName, std::unique_ptr<TZVGraphic> aGr, TZVVAlign aVAlign,
                      const QString& aTag);
  void GetControlInfo(int aItemNo, QString& aName, TZVControlData*& aCtrl, TZVVAlign& aVAlign, QString& aTag) const;
  bool SetControlInfo(int aItemNo, const QString& aName, TZVVAlign aVAlign, const QString& aTag);
  bool GetItemExtraIntProperty(int aItemNo, TZVExtraItemProperty aProp, std::int32_t& aValue) const;
  bool SetItemExtraIntProperty(int aItemNo, TZVExtraItemProperty aProp, std::int32_t aValue);
  bool GetItemExtraIntPropertyEx(int aItemNo, int aProp, std::int32_t& aValue) const;
  bool SetItemExtraIntPropertyEx(int aItemNo, int aProp, std::int32_t aValue);
  bool GetItemExtraStrProperty(int aItemNo, TZVExtraItemStrProperty aProp, QString& aValue) const;
  bool SetItemExtraStrProperty(int aItemNo, TZVExtraItemStrProperty aProp, const QString& aValue);
  bool GetItemExtraStrPropertyEx(int aItemNo, int aProp, QString& aValue) const;
  bool SetItemExtraStrPropertyEx(int aItemNo, int aProp, const QString& aValue);
  int FindControlItemNo(const TZVControlData* aCtrl) const;
  bool IsEmpty() const;
  bool IsWideEmptyTextItem(int aItemNo);

  // --- adding ---
  void AddNLW(const QString& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag = {},
              bool aProcessTabs = true);
  void AddNL(const QString& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag = {}) {
    AddNLW(s, aStyleNo, aParaNo, aTag, true);
  }
  void AddNLA(const QByteArray& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag = {});
  void AddTextNL(const QString& s, std::int32_t aStyleNo, std::int32_t aFirstParaNo, std::int32_t aOtherParaNo,
                 bool aAsSingleParagraph = false, const QString& aTag = {});
  void AddTextNLA(const QByteArray& s, std::int32_t aStyleNo, std::int32_t aFirstParaNo, std::int32_t aOtherParaNo,
                  bool aAsSingleParagraph, const QString& aTag, TZVCodePage aCodePage);
  void AddTextBlockNLA(const QByteArray& s, std::int32_t aStyleNo, std::int32_t aParaNo, const QString& aTag,
                       TZVCodePage aCodePage) {
    AddTextNLA(s, aStyleNo, aParaNo, aParaNo, true, aTag, aCodePage);
  }
  void AddTab(std::int32_t aTextStyleNo, std::int32_t aParaNo);
  // Width 0: one standard pixel in the style sheet's units.
  void AddBreakEx(TZVStyleLength aWidth, TZVBreakStyle aStyle, TColor aColor, const QString& aTag = {});
  void AddBreakTag(const QString& aTag);
  void AddPicture(const QString& aName, std::unique_ptr<TZVGraphic> aGr, std::int32_t aParaNo, TZVVAlign aVAlign,
                  const QString& aTag = {});
  void AddHotPicture(const QString& aName, std::unique_ptr<TZVGraphic> aGr, std::int32_t aParaNo, TZVVAlign aVAlign,
                     const QString& aTag = {});
  void AddBullet(const QString& aName, int aImageIndex, IZVImageList* aImageList, std::int32_t aParaNo,
                 TZVVAlign aVAlign = TZVVAlign::zvvaBaseline, const QString& aTag = {});
  void AddHotspot(const QString& aName, int aImageIndex, int aHotImageIndex, IZVImageList* aImageList,
                  std::int32_t aParaNo, TZVVAlign aVAlign = TZVVAlign::zvvaBaseline, const QString& aTag = {});
  void AddControl(const QString& aName, std::unique_ptr<TZVControlData> aCtrl, std::int32_t aParaNo, TZVVAlign aVAlign,
                  const QString& aTag = {});
  // The number of the pending checkpoint (an existing pending one is kept).
  int AddCheckpoint(const QString& aCpName, bool aRaiseEvent, const QString& aTag);
  int AddCheckpointTag(const QString& aTag) { return AddCheckpoint({}, false, aTag); }
  int AddNamedCheckpoint(const QString& aCpName) { return AddCheckpoint(aCpName, false, {}); }
  int AddNamedCheckpointEx(const QString& aCpName, bool aRaiseEvent) { return AddCheckpoint(aCpName, aRaiseEvent, {}); }
  // The document takes the item.
  void AddItem(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem);
  void AddItemAsIs(const QString& aText, std::unique_ptr<TCustomZVItemInfo> aItem);
  void DoAddItem(const QString& aText, TCustomZVItemInfo* aItem);
  // A rectangle item with its paragraph and tag.
  void AddRectItem(const QString& aName, TCustomZVItemInfo* aItem, std::int32_t aParaNo, const QString& aTag);
  void SetAddParagraphMode(bool aAllowNewPara) { FAllowNewPara = aAllowNewPara; }
  bool AddParagraphMode() const { return FAllowNewPara; }
  // Inserts at aIndex as the readers do: told it is inserted safely, numbered, registered.
  virtual bool InsertFirstZVFItem(int& aIndex, QString& s, TCustomZVItemInfo*& aItem, bool aEditFlag,
                                  bool& aFullReformat, int& aNewListNo);

  // --- deleting and moving ---
  void FreeItem(int aItemNo, bool aClearing);
  virtual void ReleaseItem(TCustomZVItemInfo* aItem, bool aClearing);
  virtual void DeleteItems(int aFirstItemNo, int aCount);
  // Takes the item out without freeing it: it leaves the lists of special items, and its checkpoint
  // leaves the document's chain (the item keeps it).
  std::unique_ptr<TCustomZVItemInfo> ExtractItem(int aItemNo);
  virtual void Clear();
  void AppendFrom(TCustomZVData& aSource);
  void DrainFrom(TCustomZVData* aVictim);
  int ComparePositions(int aItemNo1, TCustomZVData* aZVData2, int aItemNo2);
  void UpdateItemsPaletteInfo() {}
  void Beep();

  // --- the document tree ---
  virtual TCustomZVData* GetParentData() { return nullptr; }
  virtual TCustomZVData* GetRootData() { return this; }
  virtual TCustomZVData* GetAbsoluteParentData() { return nullptr; }
  virtual TCustomZVData* GetAbsoluteRootData() { return this; }
  virtual TCustomZVData* GetSourceZVData() { return this; }
  // The item of the parent document that holds this document, -1 and nullptr when none.
  virtual void GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) {
    aParentItemNo = -1;
    aLocation = nullptr;
  }
  int GetAbsoluteRootItemNo(int aItemNo);
  virtual TZVStyle* GetZVStyle();
  virtual TZVDataRootProperties* RootProperties();
  virtual TZVDataRootEvents* RootEvents();
  virtual IZVEditorHost& EditorHost();
  // Tells the editor that the note item aItemNo was read completely.
  void AfterReadNote(int aItemNo) { EditorHost().AfterReadNote(*this, aItemNo); }
  virtual TZVOptions GetOptions();
  virtual void SetOptions(TZVOptions aValue);
  virtual TZVFlags GetFlags() const { return FFlags; }
  virtual void SetFlags(TZVFlags aValue) { FFlags = aValue; }
  virtual bool ItemsAreShared() const { return false; }
  virtual bool AllowsPageBreaks() const { return true; }
  virtual TZVBiDiMode GetBiDiMode();
  virtual TZVDocRotation GetRotation() const { return TZVDocRotation::zvrotNone; }
  virtual TColor GetColor() const { return clNone; }
  virtual TZVDocParameters* GetDocParameters(bool aAllowCreate);
  virtual TZVDocObjectCollection* GetDocObjects() { return nullptr; }
  virtual int GetDocumentPixelsPerInch();
  virtual void ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText, TCustomZVData* aZVData);
  virtual void ControlAction2(TCustomZVData* aZVData, TZVControlAction aAction, int aItemNo, TZVControlData* aControl) {
  }
  void ControlAction(TCustomZVData* aZVData, TZVControlAction aAction, int aItemNo, TCustomZVItemInfo* aItem);
  virtual void AfterDeleteStyles(TZVDeleteUnusedStylesData& aData) {}
  // A writer is about to save the document (every call but a selection save): a document that
  // keeps pending changes finishes them. The model's own documents have none.
  virtual void DoBeforeSaving() {}
  virtual void ConvertToDifferentUnits(TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits, bool aConvertItems);
  virtual void ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                     TZVIntegerList* aOldIndices, int& aIndex);
  virtual void ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                TZVIntegerList* aOldIndices, int& aIndex);
  virtual QString GetNoteText();
  TZVStates State;
  int FirstJumpNo() const { return FFirstJumpNo; }
  void SetFirstJumpNo(int aValue) { FFirstJumpNo = aValue; }
  int FirstParaListNo() const { return FFirstParaListNo; }
  int FirstParaLevel() const { return FFirstParaLevel; }
  void SetFirstParaMarker(int aListNo, int aLevel) {
    FFirstParaListNo = aListNo;
    FFirstParaLevel = aLevel;
  }
  // The cut-paragraph marks of a page part read with its layout record (when the record was read):
  // the first paragraph cut with its marker's list and level (-1 and -1 without), the last cut.
  void TakeCutParagraphMarks(const TZVLayoutInfo& aLayout);
  // A document that stands for a printed page keeps the list markers of the pages before it
  // (KeepMarkersBefore); nullptr for other documents. Clear empties them.
  TZVMarkersBefore* MarkersBefore() const { return FMarkersBefore.get(); }
  void KeepMarkersBefore();

  // --- checkpoints ---
  int CPCount() const { return FCPCount; }
  TZVCPInfo* FirstCP() const { return FFirstCP; }
  TZVCPInfo* LastCP() const { return FLastCP; }
  TZVCPInfo* NotAddedCP() const { return FNotAddedCP; }
  void SetCheckpointInfo(int aItemNo, const QString& aTag, const QString& aName, bool aRaiseEvent);
  bool RemoveCheckpoint(int aItemNo);
  TZVCPInfo* GetFirstCheckpoint() const;
  TZVCPInfo* GetLastCheckpoint() const;
  TZVCPInfo* GetNextCheckpoint(TZVCPInfo* aCp) const;
  TZVCPInfo* GetPrevCheckpoint(TZVCPInfo* aCp) const;
  TZVCPInfo* GetItemCheckpoint(int aItemNo) const { return GetItem(aItemNo)->Checkpoint; }
  TZVCPInfo* FindCheckpointByName(const QString& aName) const;
  TZVCPInfo* FindCheckpointByTag(const QString& aTag) const;
  TZVCPInfo* GetCheckpointByNo(int aNo);
  int GetCheckpointItemNo(TZVCPInfo* aCp);
  int GetCheckpointNo(TZVCPInfo* aCp) const;
  void GetCheckpointInfo(TZVCPInfo* aCp, QString& aTag, QString& aName, bool& aRaiseEvent) const;
  void DeleteSection(const QString& aCpName);
  void UpdateCPPos(TZVCPInfo* aCp, int aItemNo);
  void FreeCheckpoint(TZVCPInfo*& aCp, bool aAdjustLinks, bool aDecCPCount);
  TZVCPInfo* FindCheckpointBefore(int aItemNo);

  // --- text helpers ---
  QString ReplaceTabs(const QString& s);
  bool IsDelimiterW(QChar aCh);
  bool IsDelimiterAt(const QString& s, int aIndex);
  bool IsHiddenItem(int aItemNo);
  bool IsHiddenParaEnd(int aFirstItemNo);
  TZVCodePage GetStyleCodePage(std::int32_t aStyleNo);
  TZVCodePage GetItemCodePage(int aItemNo);
  TZVCodePage GetDefaultCodePage();
  bool IsSymbolCharset(int aItemNo);
  std::int32_t GetStyleFromStyleTemplate(std::int32_t aStyleNo, std::int32_t aParaNo);

  // --- joining and normalising ---
  bool CanJoinItems(TCustomZVItemInfo* aItem1, TCustomZVItemInfo* aItem2, bool aAllowNonText, bool aIgnorePara,
                    bool aIgnoreTags);
  bool CanJoinItemWithNext(int aItemNo, bool aAllowNonText, bool aIgnorePara);
  void JoinItemWithNext(int aItemNo);
  void JoinItemsInRange(int aFirst, int aLast);
  void MassSimpleConcateAll() { JoinItemsInRange(0, ItemCount() - 1); }
  // A position that NormalizeDocument keeps pointing at the same place while items are joined,
  // removed or inserted.
  struct TZVTrackedPosition {
    int ItemNo = -1;
    int Offset = 0;
  };
  // aLastItemNo >= 0 stops the walk at the first paragraph start after that item (shifted by the
  // items removed or added before it); aFirstItemNo must then start a paragraph.
  void NormalizeDocument(int aFirstItemNo, bool aRecursive, int aLastItemNo = -1,
                         TZVTrackedPosition* aTracked = nullptr);

  // --- linear positions (aBreakLen < 0: the default, 2) ---
  int GetItemLinearLength(int aItemNo, int aBreakLen);
  int GetLinearLength(int aBreakLen);
  // In aRoot, the position of offset aOffset of item aItemNo of aZVData; false when not reached.
  static bool ItemPosToLinear(TCustomZVData& aRoot, TCustomZVData& aZVData, int aBreakLen, int& aLinearPos, int aOffset,
                              int aItemNo);
  // false when the position lies past the end (nothing is changed).
  static bool LinearToItemPos(TCustomZVData& aZVData, int& aLinearPos, int aBreakLen, int& aOffset, int& aItemNo,
                              TCustomZVData*& aFoundZVData);
  static QString GetLinearRangeText(TCustomZVData& aRoot, int aSelStart, int aSelLength, int aBreakLen);
  static int GetCaretLinearPos(IZVDocumentView& aView, int aBreakLen);
  static void SetCaretLinearPos(IZVDocumentView& aView, int aLinearPos, int aBreakLen);
  static void GetSelectionLinear(IZVDocumentView& aView, int& aSelStart, int& aSelLength, int aBreakLen);
  static void SetSelectionLinear(IZVDocumentView& aView, int aSelStart, int aSelLength, int aBreakLen);
  static int GetLinearDocLength(IZVDocumentView& aView, int aBreakLen);

  // --- style use ---
  void DeleteUnusedStyles(bool aTextStyles, bool aParaStyles, bool aListStyles);
  virtual void MarkStylesInUse(TZVDeleteUnusedStylesData& aData);
  void DoMarkStylesInUse(TZVDeleteUnusedStylesData& aData);
  void DeleteMarkedStyles(TZVDeleteUnusedStylesData& aData);
  void DoUpdateStyles(TZVDeleteUnusedStylesData& aData);

  // --- special-item lists ---
  virtual TZVSeqList* GetSeqList(bool aAllowCreate);
  void FreeSequenceList();
  // A sequence item not yet listed goes after the nearest sequence item before it in document order
  // (nested documents included); its name is recounted from there.
  void AddSeqInList(int aItemNo);
  // Unless clearing, the name of the item now at the removed index is recounted.
  void DeleteSeqFromList(TCustomZVItemInfo* aItem, bool aClearing);
  // The nearest sequence item at or before aItemNo in document order; nullptr when none.
  TZVSeqItemInfo* FindPrevSeq(int aItemNo);
  // The highest index above aLastSeqIndex of a sequence named in aSeqNames; -1 when none.
  int FindLastSeqOfNames(int aLastSeqIndex, const QStringList& aSeqNames);
  virtual TZVMarkerList* GetMarkers(bool aAllowCreate);
  virtual std::vector<TCustomZVItemInfo*>* GetPrintFieldList(bool aAllowCreate);
  void FreeMarkerList();
  void DestroyPrintFieldList();
  void DoOnAddSpecialItem(int aItemNo);
  void DoOnDeleteSpecialItem(TCustomZVItemInfo* aItem, bool aClearing);
  void AddMarkerInList(int aItemNo);
  void DeleteMarkerFromList(TCustomZVItemInfo* aItem, bool aClearing);
  void AddPrintFieldInList(int aItemNo);
  void DeletePrintFieldFromList(TCustomZVItemInfo* aItem);
  // While locked, markers added are not counted; the last unlock counts the whole list once.
  void LockRecalcMarkers();
  void UnlockRecalcMarkers();
  void RecalcMarker(int aItemNo, bool aAllowCreateList);
  int SetListMarkerInfo(int aItemNo, int aListNo, int aListLevel, int aStartFrom, std::int32_t aParaNo,
                        bool aUseStartFrom);
  void RemoveListMarker(int aItemNo);
  int GetListMarkerInfo(int aItemNo, int& aListNo, int& aListLevel, int& aStartFrom, bool& aUseStartFrom);
  TZVMarkerItemInfo* FindPrevMarker(int aItemNo);
  // The nearest item at or before aItemNo in document order that aAccept takes: this document
  // backwards (inside items' sub-documents last to first), then the earlier sub-documents of the
  // containing item and the parent document before it, up to the absolute root.
  TCustomZVItemInfo* FindPrevItem(int aItemNo, const std::function<bool(const TCustomZVItemInfo*)>& aAccept);
  int FindItemOrOwnerIndex(int aFirstItemNo, const TCustomZVItemInfo* aItem) const;
  using TEnumItemsProc = std::function<void(TCustomZVData& aData, int aItemNo, bool& aContinue)>;
  bool EnumItems(const TEnumItemsProc& aProc);

  // --- direction and rotation ---
  TZVBiDiMode GetParaBiDiMode(std::int32_t aParaNo);
  TZVBiDiMode GetItemBiDiMode(int aItemNo);
  void GetItemBiDiModeEx(int aItemNo, TZVBiDiMode& aStart, TZVBiDiMode& aEnding);
  TZVDocRotation GetRealRotation(bool aFromAbsRoot);
  bool IsVerticalText() const;
  bool IsReallyVerticalText();
  bool IsRotationUsed();

  // --- picture saving ---
  // Asks the root events first; the location relative to aPath.
  virtual QString DoSavePicture(TZVSaveFormat aFormat, TCustomZVData* aZVData, int aItemNo,
                                const QString& aImgSavePrefix, const QString& aPath, int& aImgSaveNo,
                                bool aOverrideFiles, TColor aCurrentFileColor, const TZVGraphic& aGr);
  QString SavePicture(TZVSaveFormat aFormat, const QString& aImgSavePrefix, const QString& aPath, int& aImgSaveNo,
                      bool aOverrideFiles, TColor aCurrentFileColor, const TZVGraphic& aGr);
  virtual QString GetNextFileName(const QString& aImagesPrefix, const QString& aPath, const QString& aExt,
                                  int& aImgSaveNo, bool aOverrideFiles);

  // Every item in order with its style numbers and the properties that differ from the defaults;
  // sub-documents nested below their item.
  void DumpTo(TZVDumpWriter& aWriter) const override;

  // --- the stored form, through DocumentFormats() ---
  // aPage: only that page of a printable copy.
  void SaveAsZVF(vlx::rtl::TStream& aStream, const TZVPageSave* aPage = nullptr);
  // Appends the stream's items; false when the data cannot be read.
  bool AppendZVF(vlx::rtl::TStream& aStream);

 protected:
  // A note's content keeps its own sequence and marker lists instead of its parent's.
  virtual bool KeepsOwnSpecialLists() const { return false; }
  void InsertItemAt(int aIndex, TCustomZVItemInfo* aItem) { FItems.insert(FItems.begin() + aIndex, aItem); }
  void RemoveEntries(int aFirst, int aCount) {
    FItems.erase(FItems.begin() + aFirst, FItems.begin() + aFirst + aCount);
  }
  void RefreshCheckpointNumbers();

 private:
  void AdjustNewItemPara(TCustomZVItemInfo* aItem);
  void SetCP(TCustomZVItemInfo* aItem, TZVCPInfo* aPrevCP);
  void AttachPendingCheckpoint(TCustomZVItemInfo* aItem);
  void UnlinkCheckpoint(TZVCPInfo* aCp);
  TCustomZVItemInfo* CheckedItem(int aItemNo) const;
  template <class T>
  T* TypedItem(int aItemNo) const;

  std::vector<TCustomZVItemInfo*> FItems;
  int FFirstJumpNo = 0;
  bool FAllowNewPara = true;
  TZVCPInfo* FFirstCP = nullptr;
  TZVCPInfo* FLastCP = nullptr;
  TZVCPInfo* FNotAddedCP = nullptr;
  int FCPCount = 0;
  int FFirstParaListNo = -1;
  int FFirstParaLevel = -1;
  TZVFlags FFlags;
  std::unique_ptr<TZVMarkerList> FMarkers;
  std::unique_ptr<TZVMarkersBefore> FMarkersBefore;
  std::unique_ptr<std::vector<TCustomZVItemInfo*>> FPrintFields;
  std::unique_ptr<TZVSeqList> FSeqList;
};

// A document inside an item of another document (a cell, a note): it delegates to its parent.
class TZVSubData : public TCustomZVData {
 public:
  TZVSubData(TCustomZVData* aParent, TCustomZVItemInfo* aOwnerItem, TZVStoreSubZVData* aLocation = nullptr)
      : FParent(aParent), FOwnerItem(aOwnerItem), FLocation(aLocation) {}
  ~TZVSubData() override;
  TCustomZVData* GetParentData() override { return FParent; }
  TCustomZVData* GetRootData() override { return FParent ? FParent->GetRootData() : this; }
  TCustomZVData* GetAbsoluteParentData() override;
  TCustomZVData* GetAbsoluteRootData() override { return FParent ? FParent->GetAbsoluteRootData() : this; }
  void GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) override;
  TZVDocRotation GetRotation() const override { return Rotation; }
  bool AllowsPageBreaks() const override { return PageBreaks; }
  TCustomZVItemInfo* OwnerItem() const { return FOwnerItem; }
  void SetParentData(TCustomZVData* aParent) { FParent = aParent; }
  TZVDocRotation Rotation = TZVDocRotation::zvrotNone;
  bool PageBreaks = false;

 private:
  TCustomZVData* FParent;
  TCustomZVItemInfo* FOwnerItem;
  TZVStoreSubZVData* FLocation;
};

// The stored position of a sub-document inside its item; the base compares equal to all.
class TZVStoreSubZVData {
 public:
  virtual ~TZVStoreSubZVData() = default;
  virtual std::unique_ptr<TZVStoreSubZVData> Duplicate() const { return nullptr; }
  virtual int Compare(const TZVStoreSubZVData& aStoreSub) const { return 0; }
};

void NormalizeZVData(TCustomZVData& aZVData, int aFirstItemNo, bool aRecursive);

// Holds a document's marker recount for its lifetime (LockRecalcMarkers, then UnlockRecalcMarkers
// also on failure), so that markers a bulk change adds are counted once at its end.
class TZVMarkerRecountLock {
 public:
  explicit TZVMarkerRecountLock(TCustomZVData& aData) : FData(aData) { FData.LockRecalcMarkers(); }
  ~TZVMarkerRecountLock() { FData.UnlockRecalcMarkers(); }
  TZVMarkerRecountLock(const TZVMarkerRecountLock&) = delete;
  TZVMarkerRecountLock& operator=(const TZVMarkerRecountLock&) = delete;

 private:
  TCustomZVData& FData;
};

// The pixels drawn over a 24-bit image of the size filled with aColor (white for clNone).
QImage PaintOnColor(const QImage& aPixels, int aWidth, int aHeight, TColor aColor);

}  // namespace vlx::model
