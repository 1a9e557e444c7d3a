// Notes: numbered items that own a small document of their own (footnotes, endnotes; sidenotes and
// text boxes in zvbox.h), and the note reference shown inside a note's content. A note is a
// numbered sequence counted among the notes of its kind; its content (TZVNoteData) uses the style
// sheet of the main document but keeps its own sequence and marker lists.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

#include "document/model/zvdata.h"
#include "document/model/zvseq.h"

namespace vlx::model {

inline constexpr std::int32_t zvsFootnote = -203;
inline constexpr std::int32_t zvsEndnote = -204;
inline constexpr std::int32_t zvsNoteReference = -205;
inline constexpr std::int32_t zvsSidenote = -206;
inline constexpr std::int32_t zvsTextBox = -207;

class TCustomZVNoteItemInfo;
class TZVMarkerList;

// What a note's content is, for the writers (the RTF document type of the content).
enum class TZVSubDocKind : std::uint8_t { zvsdkNote, zvsdkSidenote, zvsdkTextBox };

// The content of a note. Questions about its parent, root and style sheet are answered by the main
// document (the absolute root of the document that holds the note); its sequence and marker lists
// are its own; it keeps no print fields.
class TZVNoteData : public TZVSubData {
 public:
  TZVNoteData(TCustomZVNoteItemInfo* aOwner, TCustomZVData* aMainZVData);
  ~TZVNoteData() override;
  TCustomZVNoteItemInfo* Owner() const { return FOwner; }
  TCustomZVData* MainZVData() const { return const_cast<TZVNoteData*>(this)->GetParentData(); }
  // The absolute root of aData becomes the main document.
  void SetMainZVData(TCustomZVData* aData);
  void GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) override;
  std::vector<TCustomZVItemInfo*>* GetPrintFieldList(bool aAllowCreate) override { return nullptr; }
  TColor GetColor() const override;
  // The owner's text (the note number as shown).
  QString GetNoteText() override;
  // Set by the printing side while printing; empty otherwise.
  QString NoteTextForPrinting;
  QString GetNoteTextForPrinting() { return NoteTextForPrinting.isEmpty() ? GetNoteText() : NoteTextForPrinting; }
  // Every content item is told, with its index and this document.
  void MovingToUndoList();
  void MovingFromUndoList();

 protected:
  bool KeepsOwnSpecialLists() const override { return true; }

 private:
  TCustomZVNoteItemInfo* FOwner;
};

// An undo record of a replaced note content: the previous content as ZVF.
class TZVUndoChangeItemDocInfo : public TZVUndoRecord {
 public:
  TZVUndoChangeItemDocInfo(int aItemNo, QByteArray aStream) : ItemNo(aItemNo), Stream(std::move(aStream)) {}
  int ItemNo;
  QByteArray Stream;
  // Replaces the content of the note at ItemNo again, which records the replaced content in turn.
  void Undo(TCustomZVData& aData) override;
};

class TCustomZVNoteItemInfo : public TZVSeqItemInfo {
 public:
  explicit TCustomZVNoteItemInfo(TCustomZVData* aZVData);
  ~TCustomZVNoteItemInfo() override;
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  TZVNoteData& Document() const { return *FDocument; }
  // The number given by the printing side when notes are renumbered per page; -1 = none.
  std::int32_t SZVCounter = -1;
  // Layout data of the printing side (kind 0 = none).
  std::int32_t FormattingKind = 0;
  QByteArray FormattingBytes;

  // The numbering type is the style sheet's for the kind; setting it does nothing.
  int NumberTypeOrdinal() const override;
  void SetNumberTypeOrdinal(int aValue) override {}
  virtual TZVSeqType NoteNumbering(const TZVStyle& aZVStyle) const = 0;
  // The text that stands for the note in references and exports.
  virtual QString GetNoteText() const { return FText; }
  virtual TZVSubDocKind SubDocKind() const { return TZVSubDocKind::zvsdkNote; }
  // The link target in HTML: empty for the base.
  virtual QString GetHTMLAnchorName() const { return {}; }
  virtual bool IsFixedHeight() const { return false; }
  // The colour behind the content: the main document's.
  virtual TColor GetSubDocColor() const;
  // The index of the note in its document's sequence list; -1 when not there.
  int IndexInDocumentList() const;
  // A one-character format string makes a custom-mark note.
  bool HasCustomMark() const { return FormatString.size() == 1; }

  void SetParentZVData(TCustomZVData* aValue) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  // The other note's content (as ZVF when the format is there), then the sequence's properties.
  void Assign(const TCustomZVItemInfo& aSource) override;
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
  void ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                             TZVIntegerList* aOldIndices, int& aIndex) override;
  void ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                        TZVIntegerList* aOldIndices, int& aIndex) override;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  // "format" sets FormatString.
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const override;

  // Replaces the content by the ZVF in aStream (cleared when aStream is nullptr). With an editor host
  // that keeps undo, the previous content is recorded first (aItemNo -1: found in the document).
  void ReplaceDocument(const QByteArray* aStream, int aItemNo);
  // The same inside the editor's undo group of an item change.
  void ReplaceDocumentEd(const QByteArray* aStream);

  // The layout cache: the label's block, then the formatting kind and bytes (a 32-bit 0 for none).
  QByteArray SaveFormattingToBytes() const;
  bool LoadFormattingFromBytes(const QByteArray& aBytes, int& aPos);

 protected:
  // The content as ZVF (not the root form); empty when the stored form is not available.
  QByteArray ContentAsZVF() const;
  void LoadContentFromZVF(const QByteArray& aBytes);

  std::unique_ptr<TZVNoteData> FDocument;
};

// The intermediate class of footnotes and endnotes.
class TZVFootOrEndnoteItemInfo : public TCustomZVNoteItemInfo {
 public:
  using TCustomZVNoteItemInfo::TCustomZVNoteItemInfo;
  // What the RTF writer puts right after "{\footnote".
  virtual QByteArray GetRTFNoteKind() const { return " "; }
};

class TZVFootnoteItemInfo : public TZVFootOrEndnoteItemInfo {
 public:
  explicit TZVFootnoteItemInfo(TCustomZVData* aZVData);
  TZVFootnoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom, bool aReset);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVFootnoteItemInfo"); }
  TZVSeqType NoteNumbering(const TZVStyle& aZVStyle) const override { return aZVStyle.FootnoteNumbering; }
  QByteArray GetRTFNoteKind() const override { return "{}"; }
  QString GetHTMLAnchorName() const override;
  // SZVCounter when the printing side set one.
  void CalcDisplayString() override;
  // With FootnotePageReset: the number 4 (to measure the mark), or SZVCounter when set.
  QString GetTextForFormatting() override;
  // With FootnotePageReset and a draw item with a page-local number: that number's text.
  QString GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;

 private:
  bool PageReset() const;
};

class TZVEndnoteItemInfo : public TZVFootOrEndnoteItemInfo {
 public:
  explicit TZVEndnoteItemInfo(TCustomZVData* aZVData);
  TZVEndnoteItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo, std::int32_t aStartFrom, bool aReset);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVEndnoteItemInfo"); }
  TZVSeqType NoteNumbering(const TZVStyle& aZVStyle) const override { return aZVStyle.EndnoteNumbering; }
  QByteArray GetRTFNoteKind() const override { return "\\ftnalt "; }
  QString GetHTMLAnchorName() const override;
};

// Inside a note's content: shows the number of the note that contains it.
class TZVNoteReferenceItemInfo : public TZVLabelItemInfo {
 public:
  explicit TZVNoteReferenceItemInfo(TCustomZVData* aZVData);
  TZVNoteReferenceItemInfo(TCustomZVData* aZVData, std::int32_t aTextStyleNo);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVNoteReferenceItemInfo"); }
  // The note whose content holds the reference (through nested documents); nullptr outside notes.
  TCustomZVNoteItemInfo* OwnerNote() const;
  // The owner's note text; empty without an owner.
  QString OwnerNoteText() const;
  // Text := the owner's note text.
  void RefreshText();
  QString GetTextForPrinting(const TZVPrintDrawItem* aDrawItem, int aDispPageNo, int aPageCount) override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas, TCustomZVData* aZVData,
                        const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                        TZVDocWidthChangeStates aState) override;
};

// The first note after aAfterItem (from the start for nullptr) in aData's sequence list that
// aIsOfClass accepts and, unless aAllowHidden, is not hidden; nullptr when none.
TCustomZVNoteItemInfo* FindNextNoteOfClass(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                           const std::function<bool(const TCustomZVNoteItemInfo&)>& aIsOfClass,
                                           bool aAllowHidden);
TCustomZVNoteItemInfo* FindFirstFootnote(TCustomZVData& aData, bool aAllowHidden);
TCustomZVNoteItemInfo* FindFirstEndnote(TCustomZVData& aData, bool aAllowHidden);
TCustomZVNoteItemInfo* FindFirstSidenote(TCustomZVData& aData, bool aAllowHidden);
TCustomZVNoteItemInfo* FindNextFootnote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                        bool aAllowHidden);
TCustomZVNoteItemInfo* FindNextEndnote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                       bool aAllowHidden);
TCustomZVNoteItemInfo* FindNextSidenote(TCustomZVData& aData, const TCustomZVNoteItemInfo* aAfterItem,
                                        bool aAllowHidden);
// The same on the document of a view; aAllowHidden exactly when the view shows hidden text.
TCustomZVNoteItemInfo* FindFirstFootnoteOfView(IZVDocumentView& aView, bool aAllowHidden);
TCustomZVNoteItemInfo* FindFirstEndnoteOfView(IZVDocumentView& aView, bool aAllowHidden);
TCustomZVNoteItemInfo* FindNextFootnoteOfView(IZVDocumentView& aView, const TCustomZVNoteItemInfo* aAfterItem,
                                              bool aAllowHidden);
TCustomZVNoteItemInfo* FindNextEndnoteOfView(IZVDocumentView& aView, const TCustomZVNoteItemInfo* aAfterItem,
                                             bool aAllowHidden);

}  // namespace vlx::model
