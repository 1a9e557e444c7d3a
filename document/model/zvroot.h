// What belongs to a whole document tree: the root properties (headers and footers, extra
// documents, caches, document properties, page parameters, options), the root events with their
// defaults, the page parameters, the layout record, and the root document that owns them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvstyle.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::model {

enum class TZVFullHeaderFooterType : std::uint8_t {
  zvfhftFirstPageHeader,
  zvfhftEvenPagesHeader,
  zvfhftNormalHeader,
  zvfhftFirstPageFooter,
  zvfhftEvenPagesFooter,
  zvfhftNormalFooter
};
enum class TZVHFType : std::uint8_t { zvhftNormal, zvhftFirstPage, zvhftEvenPages };
enum class TZVStyleTemplateInsertMode : std::uint8_t {
  zvstimUseTargetFormatting,
  zvstimUseSourceFormatting,
  zvstimIgnoreSourceStyleTemplates
};
enum class TZVFReaderStyleMode : std::uint8_t { zvf_sIgnore, zvf_sInsertMap, zvf_sInsertMerge };
enum class TZVFOption : std::uint8_t {
  zvfoSavePicturesBody,
  zvfoSaveControlsBody,
  zvfoIgnoreUnknownPicFmt,
  zvfoIgnoreUnknownCtrls,
  zvfoIgnoreUnknownCtrlProperties,
  zvfoConvUnknownStylesToZero,
  zvfoConvLargeImageIdxToZero,
  zvfoSaveBinary,
  zvfoUseStyleNames,
  zvfoSaveBack,
  zvfoLoadBack,
  zvfoSaveTextStyles,
  zvfoSaveParaStyles,
  zvfoSaveLayout,
  zvfoLoadLayout,
  zvfoSaveDocProperties,
  zvfoLoadDocProperties,
  zvfoCanChangeUnits,
  zvfoSaveStyleTemplatesOnlyNames,
  zvfoSaveDocObjects,
  zvfoLoadDocObjects,
  zvfoIgnoreGraphicClasses
};
using TZVFOptions = TZVSet<TZVFOption, 22>;
enum class TZVRTFOption : std::uint8_t {
  zvrtfSaveStyleSheet,
  zvrtfDuplicateUnicode,
  zvrtfSaveEMFAsWMF,
  zvrtfSaveJpegAsJpeg,
  zvrtfSavePngAsPng,
  zvrtfSaveBitmapDefault,
  zvrtfSaveEMFDefault,
  zvrtfSavePicturesBinary,
  zvrtfPNGInsteadOfBitmap,
  zvrtfSaveDocParameters,
  zvrtfSaveHeaderFooter
};
using TZVRTFOptions = TZVSet<TZVRTFOption, 11>;
enum class TZVPrinterOrientation : std::uint8_t { poPortrait, poLandscape };
enum class TZVZoomMode : std::uint8_t { zvzmFullPage, zvzmPageWidth, zvzmCustom };

// The page set-up of a document tree. Lengths are in Units; defaults are compared as inches.
class TZVDocParameters {
 public:
  explicit TZVDocParameters(const TZVStyle* aZVStyle = nullptr) : FZVStyle(aZVStyle) { Reset(); }
  TZVLength PageWidth, PageHeight;
  TZVUnits Units;
  TZVPrinterOrientation Orientation;
  TZVLength LeftMargin, RightMargin, TopMargin, BottomMargin, HeaderY, FooterY;
  std::int32_t ZoomPercent;
  TZVZoomMode ZoomMode;
  bool MirrorMargins;
  QString Author, Title, Comments;
  bool FacingPages;
  bool TitlePage;

  void Reset();
  void ResetLayout();
  void ConvertToUnits(TZVUnits aUnits);
  double UnitsPerInch(TZVUnits aUnits) const;
  std::int32_t ToTwips(TZVLength aValue) const;
  TZVLength FromTwips(std::int32_t aValue) const;
  // Every property but the style sheet reference.
  void Assign(const TZVDocParameters& aSource);
  bool AreAllValuesDefault() const;
  // The stored lines, name=value, in their fixed order; only the stored properties.
  QList<QByteArray> ZVFLines() const;
  int GetZVFLineCount() const { return static_cast<int>(ZVFLines().size()); }
  // One line; unknown names and lines without "=" are ignored. A malformed integer raises
  // EConvertError.
  void ReadProperyFromString(const QByteArray& s, bool aUTF8, TZVCodePage aCodePage);
  // 15 significant digits, always "." as the decimal separator.
  static QByteArray LengthToText(TZVLength aValue);
  static TZVLength TextToLength(const QByteArray& s);

 private:
  const TZVStyle* FZVStyle;
};

// A document-wide settings object of an item kind; subclasses add their values as published
// properties and are stored by class name (DocObjectClasses).
class TZVDocObject : public vlx::componentstream::TStreamable {};
class TZVDocObjectCollection {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  std::vector<const vlx::componentstream::TStreamable*> Streamables() const {
    std::vector<const vlx::componentstream::TStreamable*> list;
    for (const auto& o : FItems) list.push_back(o.get());
    return list;
  }
  TZVDocObject* Items(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)].get(); }
  void Add(std::unique_ptr<TZVDocObject> aObject) { FItems.push_back(std::move(aObject)); }
  void Clear() { FItems.clear(); }
  // The first object of class T or a subclass; a new one when asked.
  template <class T>
  T* GetFirstObject(bool aAllowCreate) {
    for (auto& o : FItems)
      if (auto* t = dynamic_cast<T*>(o.get())) return t;
    if (!aAllowCreate) return nullptr;
    auto created = std::make_unique<T>();
    T* result = created.get();
    FItems.push_back(std::move(created));
    return result;
  }

 private:
  std::vector<std::unique_ptr<TZVDocObject>> FItems;
};

// The document object classes a stored class name may create; TZVMathDocObject is registered.
vlx::componentstream::TClassRegistry& DocObjectClasses();

// The layout of one document as ZVF carries it.
class TZVLayoutInfo {
 public:
  bool Loaded = false;
  std::int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0, MinTextWidth = 0, MaxTextWidth = 0;
  TZVBiDiMode BiDiMode = TZVBiDiMode::zvbdUnspecified;
  std::int32_t LastParaAborted = 0, FirstParaAborted = 0, FirstMarkerListNo = -1, FirstMarkerLevel = 0;
  // Kind 0 is the full layout, kind 1 the page information only.
  std::int32_t Kind = 0;

  QByteArray SaveToBytes(bool aIncludeSize) const;
  // Two upper-case hexadecimal digits per byte, without the size.
  QByteArray SaveText() const;
  // EZediVeruError "Invalid ZVF format" for a truncated record or a data size beyond the bytes.
  void LoadBinary(const QByteArray& aBytes, bool aWithSize);
  void LoadText(const QByteArray& aHex);
};

struct TZVTablePrintPart;

// A printed page of a document as the page layer gives it to the ZVF writer's page scopes (and,
// through TCustomZVData::SaveAsZVF, to a cell's printable copy): the items from
// StartItemNo at StartOffs to EndItemNo at EndOffs (text offsets from 1; a non-text item 0 before
// it, 1 after it), with the table parts that open and close the page; FromPage runs to the end.
struct TZVPageSave {
  int StartItemNo = 0, StartOffs = 0, EndItemNo = -1, EndOffs = 0;
  const TZVTablePrintPart* StartPart = nullptr;
  const TZVTablePrintPart* EndPart = nullptr;
  bool FromPage = false;
  // Receives the cut-paragraph marks; nullptr writes no layout and no page markers.
  TZVLayoutInfo* Layout = nullptr;
  const TZVScreenAndDevice* Sad = nullptr;
};

using TZVHandlerOwner = const void*;
// Handlers registered by other components, each keyed by its owner.
class TZVEventHandlerList {
 public:
  void RegisterHandler(TZVHandlerOwner aComponent, std::function<void(void* aSender)> aEvent);
  void UnregisterHandler(TZVHandlerOwner aComponent);
  // From the last registered to the first.
  void Execute(void* aSender) const;
  int Find(TZVHandlerOwner aComponent) const;
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<std::pair<TZVHandlerOwner, std::function<void(void*)>>> FItems;
};

class TZVDataRootProperties {
 public:
  explicit TZVDataRootProperties(const TZVStyle* aZVStyle = nullptr, int aScreenPixelsPerInch = 96);
  ~TZVDataRootProperties();

  void SetHeader(TCustomZVData* aZVData, TZVHFType aType);
  void SetFooter(TCustomZVData* aZVData, TZVHFType aType);
  TCustomZVData* GetHeaderFooter(TZVFullHeaderFooterType aType) const {
    return FHeadersFooters[static_cast<int>(aType)];
  }
  bool HasHeaderOrFooter() const;
  // Name with the document; created on first use; the documents are not owned.
  std::vector<std::pair<QString, TCustomZVData*>>* GetExtraDocuments() const { return FExtraDocuments.get(); }
  std::vector<std::pair<QString, TCustomZVData*>>& ExtraDocumentsList();
  TZVGraphicCache& GraphicCache();
  TZVGraphicCache* GraphicCacheIfAny() const { return FGraphicCache.get(); }
  QStringList& DocProperties();
  void ClearDocProperties();
  TZVDocParameters& DocParameters();
  void SetDocParameters(const TZVDocParameters* aValue);
  bool IsDocParametersAssigned() const { return FDocParameters != nullptr; }
  bool AreAllDocParametersDefault() const;
  void ResetDocParameters();
  int GetRealDocumentPixelsPerInch() const;

  bool UseStyleTemplates = false;
  TZVStyleTemplateInsertMode StyleTemplateInsertMode = TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
  TZVFReaderStyleMode ZVFTextStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  TZVFReaderStyleMode ZVFParaStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  TZVFOptions ZVFOptions{TZVFOption::zvfoSavePicturesBody,  TZVFOption::zvfoSaveControlsBody,
                         TZVFOption::zvfoSaveBinary,        TZVFOption::zvfoSaveDocProperties,
                         TZVFOption::zvfoLoadDocProperties, TZVFOption::zvfoSaveDocObjects,
                         TZVFOption::zvfoLoadDocObjects};
  TZVRTFOptions RTFOptions{TZVRTFOption::zvrtfDuplicateUnicode, TZVRTFOption::zvrtfSaveEMFAsWMF,
                           TZVRTFOption::zvrtfSaveJpegAsJpeg, TZVRTFOption::zvrtfSavePngAsPng};
  bool UseVCLThemes = false;
  std::int32_t DocumentPixelsPerInch = 0;
  QString NoteText = QStringLiteral("?");
  QString Delimiters;
  int ScreenPixelsPerInch;

 private:
  void SetHF(TCustomZVData* aZVData, TZVFullHeaderFooterType aType, const QString& aName);
  const TZVStyle* FZVStyle;
  std::array<TCustomZVData*, 6> FHeadersFooters{};
  std::unique_ptr<std::vector<std::pair<QString, TCustomZVData*>>> FExtraDocuments;
  std::unique_ptr<TZVGraphicCache> FGraphicCache;
  std::unique_ptr<QStringList> FDocProperties;
  std::unique_ptr<TZVDocParameters> FDocParameters;
};

enum class TZVLongOperation : std::uint8_t {
  zvloRTFRead,
  zvloRTFWrite,
  zvloZVFRead,
  zvloZVFWrite,
  zvloHTMLRead,
  zvloHTMLWrite,
  zvloTextRead,
  zvloTextWrite,
  zvloConvertImport,
  zvloConvertExport,
  zvloXMLRead,
  zvloXMLWrite,
  zvloDocXRead,
  zvloDocXWrite,
  zvloOtherRead,
  zvloOtherWrite
};
enum class TZVProgressStage : std::uint8_t { zvpstgStarting, zvpstgRunning, zvpstgEnding };
// Where the HTML writers place the application's extra code.
enum class TZVHTMLSaveArea : std::uint8_t { zv_thms_Head, zv_thms_BodyAttribute, zv_thms_Body, zv_thms_End };

// The points of a save where the owner may insert code of its own.
enum class TZVRTFSaveArea : std::uint8_t {
  zv_rtfs_TextStyle,
  zv_rtfs_ParaStyle,
  zv_rtfs_ListStyle,
  zv_rtfs_StyleTemplate,
  zv_rtfs_StyleTemplateText,
  zv_rtfs_CellProps,
  zv_rtfs_RowProps,
  zv_rtfs_Doc
};
enum class TZVDocXSaveArea : std::uint8_t {
  zv_docxs_TextStyle,
  zv_docxs_ParaStyle,
  zv_docxs_ListStyle,
  zv_docxs_StyleTemplate,
  zv_docxs_StyleTemplateText,
  zv_docxs_StyleTemplatePara,
  zv_docxs_CellProps,
  zv_docxs_RowProps,
  zv_docxs_TableProps,
  zv_docxs_SectProps,
  zv_docxs_Settings,
  zv_docxs_CoreProperties
};

// The export properties of an object for one format (the writers fill the defaults).
struct TZVObjectExportProperties {
  QString Id;
  QString Name;
  QString Class;
};

// The points where the model asks the owning editor for a decision; every unassigned handler has
// its default.
class TZVDataRootEvents {
 public:
  explicit TZVDataRootEvents(void* aOwner = nullptr) : FOwner(aOwner) {}
  void* Owner() const { return FOwner; }

  std::function<void()> OnStyleTemplatesChange;
  std::function<void()> OnCopy;
  std::function<void(TCustomZVData& aData, const QString& aTarget, const QString& aExtras, TZVLoadFormat aFormat,
                     std::int32_t& aStyleNo, QString& aItemTag, QString& aItemName)>
      OnReadHyperlink;
  std::function<void(int aId, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, QString& aTarget,
                     QString& aExtras)>
      OnWriteHyperlink;
  std::function<void(TZVLongOperation aOperation, TZVProgressStage aStage, int aPercentDone)> OnProgress;
  std::function<void(const QString& aPath, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, QString& aText,
                     bool& aDoDefault)>
      OnSaveItemToFile;
  std::function<void(TCustomZVData& aData, int aItemNo, const TZVGraphic& aGraphic, TZVSaveFormat aFormat,
                     const QString& aPath, const QString& aImagePrefix, int& aImageSaveNo, QString& aLocation,
                     bool& aDoDefault)>
      OnSaveImage2;
  std::function<void(TCustomZVData& aData, int aItemNo, const QString& aPath, TColor aBackgroundColor,
                     QString& aLocation, bool& aDoDefault)>
      OnHTMLSaveImage;
  std::function<QString(const QString& aFileName)> OnAssignImageFileName;
  std::function<QString(TZVHTMLSaveArea aArea, bool aCSSVersion)> OnGetExtraHTMLCode;
  std::function<QString(TCustomZVData& aData, int aItemNo, bool aParaStart, bool aCSSVersion)> OnGetParaHTMLCode;
  std::function<std::unique_ptr<TZVGraphic>(const QString& aLocation, int aWidth, int aHeight, bool& aInvalid)>
      OnImportPicture;
  std::function<IZVImageList*(int aImageListTag)> OnZVFImageListNeeded;
  // Index1 and Index2 are a cell's row and column for a table's cell background, else -1.
  std::function<std::unique_ptr<TZVGraphic>(const QString& aItemName, TCustomZVItemInfo* aItem, int aIndex1,
                                            int aIndex2, bool aPictureInsideZVF)>
      OnZVFPictureNeeded;
  std::function<void(TZVControlData& aControl)> OnInsertControl;
  std::function<void(TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, TZVObjectExportProperties& aProps)>
      OnWriteObjectProperties;
  std::function<void(TCustomZVData& aData, const QString& aFieldName, const QString& aExtras, TZVLoadFormat aFormat,
                     std::int32_t& aStyleNo, QString& aItemTag, QString& aItemName)>
      OnReadMergeField;
  // The text of a control in a format; aControl is the item's opaque control.
  std::function<QString(const QString& aPath, const TZVControlData& aControl, TCustomZVData& aData, int aItemNo,
                        TZVSaveFormat aFormat)>
      OnSaveComponentToFile;
  std::function<std::unique_ptr<TZVControlData>(const QString& aItemName, const QString& aItemTag)> OnZVFControlNeeded;
  std::function<void(TZVRTFSaveArea aArea, const void* aObject, int aIndex1, int aIndex2, bool aInStyleSheet,
                     QString& aCode)>
      OnSaveRTFExtra;
  std::function<void(TZVDocXSaveArea aArea, const void* aObject, int aIndex1, int aIndex2, QString& aCode)>
      OnSaveDocXExtra;

  TZVEventHandlerList StyleTemplatesChangeHandlers, HScrollHandlers, VScrollHandlers, SaveHandlers, ClearHandlers,
      ResizeHandlers;
  // Each runs its handler list with the owner as sender.
  void ExecuteAfterHScroll() const { HScrollHandlers.Execute(FOwner); }
  void ExecuteAfterVScroll() const { VScrollHandlers.Execute(FOwner); }
  void ExecuteResize() const { ResizeHandlers.Execute(FOwner); }
  void ExecuteSave() const { SaveHandlers.Execute(FOwner); }
  void ExecuteClear() const { ClearHandlers.Execute(FOwner); }

  void ExecuteStyleTemplatesChange();
  bool IsOnProgressAssigned() const { return bool(OnProgress); }
  bool IsOnCopyAssigned() const { return bool(OnCopy); }
  void DoCopy() {
    if (OnCopy) OnCopy();
  }
  bool IsOnReadHyperlinkAssigned() const { return bool(OnReadHyperlink); }
  bool IsOnWriteHyperlinkAssigned() const { return bool(OnWriteHyperlink); }
  bool IsOnReadMergeFieldAssigned() const { return bool(OnReadMergeField); }
  bool IsOnSaveItemToFileAssigned() const { return bool(OnSaveItemToFile); }
  // The handler may change the properties the writer filled in; unchanged without one.
  void GetObjectPropertiesForSaving(TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat,
                                    TZVObjectExportProperties& aProps);
  // Without a handler nothing changes.
  void ReadMergeField(TCustomZVData& aData, const QString& aFieldName, const QString& aExtras, TZVLoadFormat aFormat,
                      std::int32_t& aStyleNo, QString& aItemTag, QString& aItemName);
  // Empty without a handler.
  QString SaveComponentToFile(const QString& aPath, const TZVControlData& aControl, TCustomZVData& aData, int aItemNo,
                              TZVSaveFormat aFormat);
  // nullptr without a handler.
  std::unique_ptr<TZVControlData> ZVFControlNeeded(const QString& aItemName, const QString& aItemTag);
  // The handler's text as 8-bit text in aCodePage; empty without a handler.
  QByteArray GetExtraRTFCode(TZVRTFSaveArea aArea, const void* aObject, int aIndex1, int aIndex2, bool aInStyleSheet,
                             TZVCodePage aCodePage);
  // The handler's text as UTF-8; empty without a handler.
  QByteArray GetExtraDocXCode(TZVDocXSaveArea aArea, const void* aObject, int aIndex1, int aIndex2);
  void DoProgress(TZVLongOperation aOperation, TZVProgressStage aStage, int aPercentDone);
  // A bullet becomes a hotspot and a picture a hot picture; without a handler the tag is the target.
  void ReadHyperlink(TCustomZVData& aData, const QString& aTarget, const QString& aExtras, TZVLoadFormat aFormat,
                     std::int32_t& aStyleNo, QString& aItemTag, QString& aItemName);
  // Without a handler the target is the item's tag.
  void WriteHyperlink(int aId, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, QString& aTarget,
                      QString& aExtras);
  // True when the handler cleared DoDefault (its text is then used); false without one.
  bool SaveItemToFile(const QString& aPath, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat, QString& aText);
  void SaveImage2(TCustomZVData& aData, int aItemNo, const TZVGraphic& aGraphic, TZVSaveFormat aFormat,
                  const QString& aPath, const QString& aImagePrefix, int& aImageSaveNo, QString& aLocation,
                  bool& aDoDefault);
  // Location empty and DoDefault true unless the handler decides.
  void HTMLSaveImage(TCustomZVData& aData, int aItemNo, const QString& aPath, TColor aBackgroundColor,
                     QString& aLocation, bool& aDoDefault);
  // Extra HTML of a save area and of a paragraph's start or end; empty without a handler.
  QString GetExtraHTMLCode(TZVHTMLSaveArea aArea, bool aCSSVersion) const;
  QString GetParaHTMLCode(TCustomZVData& aData, int aItemNo, bool aParaStart, bool aCSSVersion) const;
  IZVImageList* ZVFImageListNeeded(int aImageListTag);
  std::unique_ptr<TZVGraphic> ImportPicture(const QString& aLocation, int aWidth, int aHeight, bool& aInvalid);
  QString GetImageFileName(const QString& aFileName);
  std::unique_ptr<TZVGraphic> ZVFPictureNeeded(const QString& aItemName, TCustomZVItemInfo* aItem, int aIndex1 = -1,
                                               int aIndex2 = -1, bool aPictureInsideZVF = false);
  void DoOnInsertControl(TZVControlData& aControl);
  void LockOnSelect() { ++FSelectCounter; }
  void UnlockOnSelect() { --FSelectCounter; }
  bool IsOnSelectLocked() const { return FSelectCounter > 0; }

 private:
  void* FOwner;
  int FSelectCounter = 0;
};

// The RTF import settings a root document owns; the formats make them (document/formats/rtf).
class TZVRTFReaderPropertiesBase {
 public:
  virtual ~TZVRTFReaderPropertiesBase() = default;
};
using TZVRTFReaderPropertiesFactory = std::function<std::unique_ptr<TZVRTFReaderPropertiesBase>(TCustomZVData*)>;
void SetRTFReaderPropertiesFactory(TZVRTFReaderPropertiesFactory aFactory);

// What the program that makes a document hands the items in its tree; opaque to the model.
class IZVItemContext {
 public:
  virtual ~IZVItemContext() = default;
};

// The document of an editor: the absolute root of its tree. It owns the root properties and
// events and the special-item lists; the style sheet is the caller's.
class TZVRootData : public TCustomZVData {
 public:
  explicit TZVRootData(TZVStyle* aZVStyle, IZVEditorHost* aHost = nullptr);
  ~TZVRootData() override;
  TZVStyle* GetZVStyle() override { return FZVStyle; }
  void SetZVStyle(TZVStyle* aZVStyle) { FZVStyle = aZVStyle; }
  TZVDataRootProperties* RootProperties() override { return &FRootProperties; }
  TZVDataRootEvents* RootEvents() override { return &FRootEvents; }
  IZVEditorHost& EditorHost() override { return FHost ? *FHost : NullEditorHost(); }
  void SetEditorHost(IZVEditorHost* aHost) { FHost = aHost; }
  // The items' context (not owned; it must outlive the document or be replaced); nullptr: none.
  IZVItemContext* ItemContext() const { return FItemContext; }
  void SetItemContext(IZVItemContext* aContext) { FItemContext = aContext; }
  TZVOptions GetOptions() override { return FOptions; }
  void SetOptions(TZVOptions aValue) override { FOptions = aValue; }
  TZVBiDiMode GetBiDiMode() override { return BiDiMode; }
  TZVDocObjectCollection* GetDocObjects() override { return &FDocObjects; }
  TZVDocParameters* GetDocParameters(bool aAllowCreate) override;
  QString GetNoteText() override { return FRootProperties.NoteText; }
  // Made on first use by the factory the formats install; nullptr without one.
  TZVRTFReaderPropertiesBase* GetRTFProperties();
  // Appends the RTF of the file (its folder is the base path of linked files) or of the stream;
  // true only when the read ended without an error. What the read repaired or left out goes to
  // aWarnings.
  bool LoadRTF(const QString& aFileName, vlx::rtl::TReadWarnings& aWarnings);
  bool LoadRTFFromStream(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings);
  void ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText, TCustomZVData* aZVData) override;
  TZVBiDiMode BiDiMode = TZVBiDiMode::zvbdUnspecified;
  // Told of every item action (the editor's own handling).
  std::function<void(TZVItemAction, TCustomZVItemInfo*, QString&, TCustomZVData*)> OnItemAction;

 private:
  TZVStyle* FZVStyle;
  IZVEditorHost* FHost;
  IZVItemContext* FItemContext = nullptr;
  TZVOptions FOptions{TZVOption::zvoAllowSelection, TZVOption::zvoScrollToEnd, TZVOption::zvoShowPageBreaks};
  TZVDataRootProperties FRootProperties;
  TZVDataRootEvents FRootEvents;
  TZVDocObjectCollection FDocObjects;
  std::unique_ptr<TZVRTFReaderPropertiesBase> FRTFProperties;
};

}  // namespace vlx::model
