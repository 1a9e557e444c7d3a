// The document engine: pages, bands, items in native pixels, units, settings, states, the page
// flow and the render pass. Each page offers a recording canvas; at page end its display list
// becomes items (pwmetafileprocessor.h) and every item goes to a virtual render operation that
// the PDF file writer implements.
#pragma once

#include <QIODevice>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

#include "pdf/pwitems.h"
#include "platform/canvas/zvdisplaylist.h"

namespace vlx::pdf {

// Turns drawing calls into paged output in two phases. Between BeginDoc and EndDoc, calls record
// on the working page's canvas or add items to the current lists, using the engine's font, pen,
// brush and band; a later pass hands those items to the protected Render operations. NewPage moves
// the flow from one page to the next, and the start and end hooks let a subclass write around
// pages and documents. Rich text and tables feed the same pages: a loader supplies documents to
// paginate, while a table item gathers columns, rows and their items. Because calls share this
// state, their order matters, and SaveEngineState and RestoreEngineState exist to bracket changes
// to it.
VLX_DECLARE_EXCEPTION(EInvalidRichText, vlx::rtl::Exception)

enum class TpwBandType { btContent, btHeader, btFooter, btWatermark, btStamp };
// The values are bits, not ordinals, because they are tested against a mask: text and shapes
// without images is 1 + 4 = 5. A further kind needs the next power of two, and the default mask of
// 7 would have to grow with it.
enum class TpwItemsToRenderKind { irText = 1, irImage = 2, irShape = 4 };
// These are ordinals used as shift counts, unlike the render kinds above. ckImageStretch is the
// eighth name, so its value is 7 and its bit is 1 << 7 = 128. Reordering the names changes the
// bits, and the 32-bit mask leaves room for 32 names.
enum class TpwCapabilityKind {
  ckText,
  ckImage,
  ckShape,
  ckHeader,
  ckFooter,
  ckWatermark,
  ckStamp,
  ckImageStretch,
  ckImageFrame,
  ckInputRes,
  ckImageReusable
};
// Kept apart from the IsDocumentStarted flag: the status also records how a document ended, so
// finished, cancelled and failed documents can be told apart once the flag is down.
enum class TpwEngineStatus { esNone, esStarted, esFinished, esCancelled, esError };
enum class TpwReferencePoint { rpPage, rpMargin, rpBand };

// Declared ahead because the engine names both classes in its signatures and in FTableItem, while
// the table item itself needs the engine type. Inline engine code can't reach into either class
// before its definition further down.
class TpwTableItem;
class TpwColumn;

// Rich text the engine draws: a laid-out document paginated onto the engine's pages.
class IpwRichTextDocument {
 public:
  // Virtual because LoadRtf hands documents out as a unique_ptr to this base, so deletion goes
  // through the base pointer.
  virtual ~IpwRichTextDocument() = default;
  // Lays the whole document out in pages of aPageSize (pixels at aPixelsPerInch), measured on
  // aCanvas; answers the page count.
  virtual int Paginate(vlx::canvas::IZVCanvas& aCanvas, const QSizeF& aPageSize, int aPixelsPerInch) = 0;
  // Draws page aPage (from 1) with its top-left corner at aTopLeft.
  virtual void DrawPage(int aPage, vlx::canvas::IZVCanvas& aCanvas, const QPointF& aTopLeft) = 0;
};

// Loads RTF into a document the engine can draw; the document formats register one.
class IpwRichTextLoader {
 public:
  virtual ~IpwRichTextLoader() = default;
  // Ownership of the document passes to the caller, whose unique_ptr deletes it. The result can be
  // drawn once Paginate has laid it out: at 96 pixels per inch a page of 8.5 by 11 inches is
  // passed as 816 by 1056, and DrawPage then takes numbers from 1 up to the returned count.
  virtual std::unique_ptr<IpwRichTextDocument> LoadRtf(const QByteArray& aRtf) = 0;
};
// The registered loader, or null.
IpwRichTextLoader* RichTextLoader();
// Takes a raw pointer with no transfer of ownership in its type, so a registered loader has to
// stay alive as long as an engine may ask RichTextLoader for it.
void SetRichTextLoader(IpwRichTextLoader* aLoader);

class TpwCustomDocumentEngine {
 public:
  using TNotifyEvent = std::function<void(TpwCustomDocumentEngine&)>;
  using TErrorMessageEvent = std::function<void(TpwCustomDocumentEngine&, const std::exception&)>;
  using TCalcVariablesEvent = std::function<void(TpwCustomDocumentEngine&, const QString&, QString&)>;
  using TCellDrawEvent = std::function<void(TpwCustomDocumentEngine&, int aRow, int aColumn, TPen&, TBrush&, TFont&,
                                            TpwFrame&, TpwHAlignment&)>;

  TpwCustomDocumentEngine();
  virtual ~TpwCustomDocumentEngine();
  // Copying is ruled out because the engine owns its pages, canvas and bands through unique_ptr
  // and is itself referred to by raw pointer from table items. Declaring the copy operations
  // deleted also suppresses the implicit moves, so an engine keeps its address for life.
  TpwCustomDocumentEngine(const TpwCustomDocumentEngine&) = delete;
  TpwCustomDocumentEngine& operator=(const TpwCustomDocumentEngine&) = delete;

  // Page flow.
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void NewPage();
  // The working page's recording canvas; null between pages.
  vlx::canvas::TZVDisplayListCanvas* Canvas() const { return FCanvas.get(); }
  // Starts at 0, meaning no page yet. It is held separately from PageCount, since the working page
  // need not be the last one once SetWorkingPage has been used.
  int CurrentPage() const { return FCurrentPage; }
  int PageCount() const { return FPageCount; }
  TpwEngineStatus EngineStatus() const { return FEngineStatus; }
  bool IsDocumentStarted() const { return FIsDocumentStarted; }
  // Just raises a flag; the call itself stops nothing, so work already under way goes on until
  // engine code looks at the flag.
  void SetAbortCreation(bool aValue) { FAbortCreation = aValue; }
  bool AbortCreation() const { return FAbortCreation; }

  // Text.
  virtual void HTMLTextOut(double aX, double aY, const QString& aHTMLText);
  virtual void TextOutV(double aX, double aY, const QString& aText, bool aTopDown);
  // The overloads share one name, so a subclass that overrides one of them hides the rest for
  // calls made through the subclass type unless it adds a using declaration.
  virtual void TextOut(double aX, double aY, const QString& aText);
  virtual void TextOut(double aX, double aY, const QString& aText, bool aWrapAtMargin);
  virtual void TextOut(int aColumnNo, const QString& aText);
  // Takes no position, so it depends on where the running text stands, and is the one overload
  // that returns a value.
  virtual double TextOut(const QString& aText);
  virtual void TextRect(const TpwRect& aRect, double aX, double aY, const QString& aText);
  virtual void TextBox(const TpwRect& aTextRect, const QString& aText, TpwHAlignment aHAlignment,
                       TpwVAlignment aVAlignment);
  // The remainder keeps the sign of the angle in C++: 450 becomes 90 and 360 becomes 0, but -90
  // stays -90 and does not turn into 270. Code that reads TextRotation has to accept values from
  // -359 to 359.
  virtual void SetTextRotation(int aAngle) { FTextRotationAngle = aAngle % 360; }
  virtual void SetTextAlignment(TpwHAlignment aAlignment) { FTextAlignment = aAlignment; }
  int TextRotation() const { return FTextRotationAngle; }
  double TextWidth(const QString& aText);
  double TextHeight(const QString& aText);
  TpwSize GetTextSize(const QString& aText, const TFont& aFont) const;
  TpwSize GetPlainTextSize(const QString& aText, const TFont& aFont) const;
  // Rich text laid out into the rectangle on the working page and on as many new pages as it
  // needs. A layout document has no character positions: it is drawn whole (aStartPos and aEndPos
  // are kept for callers).
  virtual void DrawRichText(IpwRichTextDocument& aDocument, double aLeft, double aTop, double aRight, double aBottom,
                            int aStartPos, int aEndPos, std::int32_t aBackgroundColor);
  // EInvalidRichText when no RTF loader is registered or the file cannot be read.
  virtual void ExportRichText(const QString& aFilePath, double aLeft, double aTop, double aRight, double aBottom,
                              int aStartPos, int aEndPos, std::int32_t aBackgroundColor);
  virtual void ExportRichText(const QByteArray& aRtf, double aLeft, double aTop, double aRight, double aBottom,
                              int aStartPos, int aEndPos, std::int32_t aBackgroundColor);

  // Images.
  virtual void DrawJPEGDirect(const TpwRect& aRect, int aImagePixelWidth, int aImagePixelHeight,
                              const QByteArray& aStream);
  virtual void DrawJPEGDirect(const TpwRect& aImageRect, const TpwGraphic& aGraphic);
  virtual void DrawImage(double aX, double aY, const TpwGraphic& aGraphic);
  virtual void DrawImage(const TpwRect& aImageRect, const TpwGraphic& aGraphic);
  virtual void DrawImage(const TpwRect& aImageRect, int aIndex);
  virtual void DrawImage(int aColumnNo, double aWidth, double aHeight, const TpwGraphic& aGraphic);
  // Returns an index for DrawImage(rect, index), so a graphic can be stored once and placed
  // repeatedly. The index refers to the engine's resource list and loses its meaning when
  // FreeImageResources runs, which the default EndDocumentOutput does.
  virtual int AddImageAsResource(const TpwGraphic& aGraphic) { return AddImage(aGraphic, true); }
  int AddImage(const TpwGraphic& aGraphic, bool aAsResource);
  TpwGraphicPtr GetImageResource(int aIndex) const;
  int ImageResourceCount() const { return int(FImageResourceList.size()); }
  const std::vector<TpwGraphicPtr>& ImageResources() const { return FImageResourceList; }
  const std::vector<std::unique_ptr<TpwHashValue>>& ImageHashes() const { return FImageResourceHashList; }

  // Shapes.
  virtual void Line(double aX1, double aY1, double aX2, double aY2);
  virtual void Rectangle(double aX1, double aY1, double aX2, double aY2, bool aIsFill);
  virtual void RoundRect(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, bool aIsFill);
  virtual void Ellipse(double aX1, double aY1, double aX2, double aY2, bool aIsFill);
  virtual void Polygon(const TpwPoints& aPoints, bool aIsFill);
  virtual void PolyLine(const TpwPoints& aPoints);
  virtual void Arc(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4, double aY4);
  virtual void Pie(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4, double aY4,
                   bool aIsFill);
  virtual void Chord(double aX1, double aY1, double aX2, double aY2, double aX3, double aY3, double aX4, double aY4,
                     bool aIsFill);
  virtual void PolyBezier(const TpwPoints& aPoints);

  // Paragraphs and tables.
  virtual void BeginPara();
  virtual void EndPara();
  // The result is a raw pointer to a vector of shared columns, the same type as
  // TpwTableItem::Columns. The caller sets widths, titles and alignment through it and must not
  // delete it, nor keep using it once the table is gone.
  virtual std::vector<std::shared_ptr<TpwColumn>>* BeginTable(double aX, double aY, int aNoColumns);
  virtual double NewRow(double aHeight);
  virtual double NewRow();
  virtual void EndTable();

  // Metafiles: a recorded display list played into the working page.
  virtual void PlayMetafile(const vlx::canvas::TZVDisplayListCanvas& aMetafile);
  virtual void PlayMetafile(const TpwRect& aDestRect, const vlx::canvas::TZVDisplayListCanvas& aMetafile);
  virtual void PlayMetafile(double aX, double aY, const vlx::canvas::TZVDisplayListCanvas& aMetafile);
  virtual void ProcessMetafile(const std::vector<vlx::canvas::TZVDisplayRecord>& aRecords, double aX, double aY);

  // Bands.
  void BeginHeader() { BeginBand(TpwBandType::btHeader); }
  void EndHeader() { EndBand(TpwBandType::btHeader); }
  void ClearHeader() { ClearBand(TpwBandType::btHeader); }
  void BeginFooter() { BeginBand(TpwBandType::btFooter); }
  void EndFooter() { EndBand(TpwBandType::btFooter); }
  void ClearFooter() { ClearBand(TpwBandType::btFooter); }
  void BeginWaterMark() { BeginBand(TpwBandType::btWatermark); }
  void EndWaterMark() { EndBand(TpwBandType::btWatermark); }
  void ClearWaterMark() { ClearBand(TpwBandType::btWatermark); }
  void BeginStamp() { BeginBand(TpwBandType::btStamp); }
  void EndStamp() { EndBand(TpwBandType::btStamp); }
  void ClearStamp() { ClearBand(TpwBandType::btStamp); }

  // States.
  int SaveEngineState();
  void RestoreEngineState(int aIndex);
  void ClearEngineStates();
  int EngineStateCount() const { return int(FEngineStateList.size()); }
  void SetWorkingPage(int aPageNo);

  // Variables.
  void ExpandVariables(const QString& aText, bool aWithPageVariables, QString& aResult);
  void ExpandPageVariables(const QString& aText, QString& aResult) const;

  // Items.
  TpwPageItem* GetPageItem(int aIndex) const;
  // The header, footer, watermark and stamp have an owned item behind them; btContent has no such
  // member. The returned pointer is borrowed, so clearing a band can leave an earlier result
  // dangling.
  TpwBandItem* Band(TpwBandType aType) const;
  TpwItemList* CurrentDocumentItemList() const { return FCurrentDocumentItemList; }
  TpwItemList* CurrentTextItemList() const { return FCurrentTextItemList; }
  const TpwRect& BandRect() const { return FBandRect; }
  TpwBandType BandType() const { return FBandType; }
  void AddItem(const TpwItemPtr& aItem);
  bool IsPageToRender(int aPageNo) const;

  // Units.
  double ToNativeX(double aValue) const;
  double ToNativeY(double aValue) const;
  TpwRect ToNativeRect(const TpwRect& aRect) const;
  double NativeConversionFactor() const { return FNativeConversionFactor; }
  TpwUnitType MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TpwUnitType aUnit);
  int InputXRes() const { return FInputXRes; }
  int InputYRes() const { return FInputYRes; }
  void SetInputXRes(int aValue) { FInputXRes = aValue; }
  void SetInputYRes(int aValue) { FInputYRes = aValue; }
  TpwReferencePoint ReferencePoint() const { return FReferencePoint; }
  void SetReferencePoint(TpwReferencePoint aValue);

  // Capabilities and selections.
  bool HasCapability(TpwCapabilityKind aKind) const { return FCapabilities & (1u << unsigned(aKind)); }
  void SetCapabilities(std::initializer_list<TpwCapabilityKind> aKinds);
  bool ItemsToRender(TpwItemsToRenderKind aKind) const { return FItemsToRender & unsigned(aKind); }
  // Replaces the whole mask instead of adding to it. The kinds are a scoped enum without an
  // operator to combine them, so callers cast first: unsigned(irText) | unsigned(irImage) gives 3,
  // and 0 switches off the three kinds.
  void SetItemsToRender(unsigned aKinds) { FItemsToRender = aKinds; }
  QString PagesToRender() const { return FPagesToRender; }
  void SetPagesToRender(const QString& aValue) { FPagesToRender = aValue; }
  bool AutoPaginate() const { return FIsAutoPaginate; }
  void SetAutoPaginate(bool aValue) { FIsAutoPaginate = aValue; }

  // Settings.
  QString FileName() const { return FFileName; }
  void SetFileName(const QString& aName);
  QString FileExtension() const { return FFileExtension; }
  void SetFileExtension(const QString& a) { FFileExtension = a; }
  QString FileDescription() const { return FDescription; }
  void SetFileDescription(const QString& a) { FDescription = a; }
  QStringList EngineFileNames() const { return FEngineFileNames; }
  void SetUserStream(QIODevice* aStream);
  QIODevice* UserStream() const { return FUserStream; }
  // Hands out the engine's own font by reference, so changing the result changes the current
  // setting without a call to SetFont. Code that wants to keep the old value must copy it into a
  // TFont first. Pen, Brush and the settings objects work alike.
  TFont& Font() { return FFont; }
  void SetFont(const TFont& aFont) { FFont = aFont; }
  TPen& Pen() { return FPen; }
  void SetPen(const TPen& aPen) { FPen = aPen; }
  TBrush& Brush() { return FBrush; }
  void SetBrush(const TBrush& aBrush) { FBrush = aBrush; }
  TFont& DefaultFont() { return FDefaultFont; }
  TpwTextEffects& TextEffects() { return FTextEffects; }
  TpwLineArtSettings& LineArtSettings() { return FLineArtSettings; }
  TpwFrame& Frame() { return FFrame; }
  TpwPageSettings& Page() { return FPage; }
  TpwDocInfo& DocInfo() { return FDocInfo; }
  // Dereferences an owned pointer without a check, so a preferences object has to be in place at
  // all times. TextFormatting and PageBorder rest on the same rule.
  TpwPreferences& Preferences() { return *FPreferences; }
  TpwImageSettings& ImageSettings() { return FImageSettings; }
  TpwTextFormatting& TextFormatting() { return *FTextFormatting; }
  // Takes the object over and scales its indents by the unit factor.
  void SetTextFormatting(std::unique_ptr<TpwTextFormatting> aFormatting);
  TpwTableSettings& TableSettings() { return FTableSettings; }
  void SetTableSettings(const TpwTableSettings& aSettings);
  TpwBorder& PageBorder() { return *FPageBorder; }
  // Destroys the previous border, which invalidates references obtained earlier from PageBorder. A
  // null argument would break the next PageBorder call, so the caller must pass a real object.
  void SetPageBorder(std::unique_ptr<TpwBorder> aBorder) { FPageBorder = std::move(aBorder); }
  TpwEmailSettings& EMailSettings() { return FEmailSettings; }
  TpwEmailAdapter* EmailAdapter() const { return FEmailAdapter; }
  // Stores the pointer and leaves the previous adapter untouched, so replacing one does not free
  // it. The caller keeps the adapter alive while the engine can still use it.
  void SetEmailAdapter(TpwEmailAdapter* aAdapter) { FEmailAdapter = aAdapter; }
  std::int32_t BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(std::int32_t aColor) { FBackgroundColor = aColor; }
  TpwBackgroundDisplayType BackgroundImageDisplayType() const { return FBackgroundDisplayType; }
  void SetBackgroundImageDisplayType(TpwBackgroundDisplayType a) { FBackgroundDisplayType = a; }
  const QImage& BackgroundImage() const { return FBackgroundImage; }
  void SetBackgroundImage(const QImage& aImage) { FBackgroundImage = aImage; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode aMode) { FBiDiMode = aMode; }
  TpwDocSettings* Settings() const { return FSettings; }
  void SetSettings(TpwDocSettings* aSettings);

  // Format check of image settings owned by the engine.
  virtual bool IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription);
  virtual int ShowDefaultSetupDialog() { return 1; }

  // Events.
  TNotifyEvent OnBeforeBeginDoc, OnAfterBeginDoc, OnBeforeEndDoc, OnAfterEndDoc, OnBeforeBeginPage, OnAfterBeginPage,
      OnBeforeEndPage, OnAfterEndPage;
  // The handler gets a reference to an exception that lives on the stack of Error, valid during
  // the call alone; to keep the message, copy it out.
  TErrorMessageEvent OnErrorMessage;
  // The text argument is constant while the last argument is writable, which is how a handler
  // hands a value back. An unassigned std::function throws when called, so code that fires an
  // event must test it first, as Raise does.
  TCalcVariablesEvent OnCalcVariables;
  // The pen, brush, font, frame and alignment come as writable references, so a handler can
  // restyle a cell in place for the given row and column.
  TCellDrawEvent OnCellDraw;

  // Text layout helpers.
  int WrapWideText(const QString& aText, QStringList& aLines, const TFont& aFont, bool aAutoFit, double aFirstWidth,
                   double aWidth);
  int WrapText(const QString& aText, QStringList& aLines, const TFont& aFont, bool aAutoFit, double aFirstWidth,
               double aWidth);
  virtual void ReorderBiDiText(const QString& aText, QString& aResult);
  static void FindLinkInText(const QString& aText, int& aPosition, QString& aLink);

  // Conversion routines of the base render pass.
  QImage ImageItemToBitmap(const TpwImageItem& aItem);
  static QByteArray BitmapToJpegStream(const QImage& aBitmap, int aQuality);
  // The screen resolution used by new engines; tests set it.
  static void SetScreenPPIForTests(int aPixelsPerInch);

 protected:
  virtual void StartPageOutput() {}
  virtual void EndPageOutput() {}
  virtual void StartDocumentOutput() {}
  // The one hook here with work in its default: it releases the stored images when the output
  // ends. An override that does not call the base version has to call FreeImageResources itself,
  // or the images stay in memory until something else releases them.
  virtual void EndDocumentOutput() { FreeImageResources(); }
  virtual void RenderText(TpwTextItem& aItem);
  virtual void RenderTextBox(TpwTextBoxItem& aItem);
  virtual void RenderParagraph(TpwParagraphItem& aItem);
  // The hooks with empty bodies drop their item silently, so an output format that leaves one out
  // loses that content without an error. Those declared without a body here have base behaviour
  // that a subclass may keep.
  virtual void RenderImage(TpwImageItem&) {}
  virtual void RenderImageStream(TpwImageStream&) {}
  virtual void RenderTable(TpwTableItem& aItem);
  virtual void RenderOtherItem(TpwDocumentItem&) {}
  virtual void RenderClip(TpwClipItem&) {}
  virtual void RenderPath(TpwPathItem&) {}
  virtual void RenderPolyPolygon(TpwPolyPolygonItem& aItem);
  virtual void RenderEndOfFile(TpwEOFItem&) {}
  virtual void RenderPolyDraw(TpwPolyDrawItem&) {}
  virtual void RenderLine(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1);
  // The pen is a reference but the brush is a pointer, so an override must be ready for null,
  // meaning an outline without fill. The same holds for the other filled shapes.
  virtual void RenderRectangle(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1);
  virtual void RenderRoundRect(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                               const TpwPoint& aP2);
  virtual void RenderEllipse(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1);
  // The count travels apart from the points, so an override should go by aCount and not by the
  // size of the container. aClosed tells a polygon, whose last point joins the first, from an open
  // line.
  virtual void RenderPolygon(const TpwPoints& aPoints, int aCount, const TBrush* aBrush, const TPen& aPen,
                             bool aClosed);
  virtual void RenderPolyShape(TpwPolyShapeItem& aItem, bool aClosed);
  virtual void RenderArc(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                         const TpwPoint& aP3);
  virtual void RenderPie(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                         const TpwPoint& aP2, const TpwPoint& aP3);
  virtual void RenderChord(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                           const TpwPoint& aP2, const TpwPoint& aP3);
  virtual void RenderPolyBezier(const TpwPoints& aPoints, int aCount, const TPen& aPen);
  virtual void RenderBitmap(const QImage&, double, double) {}
  virtual void RenderPageBorder();
  virtual void RenderTextItems(TpwItemList& aList);
  virtual void SortTextItems(TpwItemList& aList);
  virtual void PrepareEmail();
  void RenderTextInBox(TpwTextItem& aItem, TpwHAlignment aHAlignment, const TpwRect& aMargins, double aBoxHeight,
                       double aBoxWidth, TpwVAlignment aVAlignment);

  // Creates (or replaces) the output file; EFileCreateError when it cannot.
  std::unique_ptr<QIODevice> CreateOutputFile(const QString& aFileName);
  void AddEngineFileName(const QString& aName) { FEngineFileNames.append(aName); }
  // Raises, or hands to OnErrorMessage when assigned.
  template <class E>
  void Error(const QString& aMessage) {
    // Built before the handler test so that both routes carry the same object. E therefore needs a
    // constructor from QString, and it must derive from std::exception, since the handler branch
    // is compiled for each E even if no handler is assigned.
    E error(aMessage);
    // With a handler assigned, Error returns normally, so code after the call still runs; a caller
    // that cannot continue must return by itself. Without one, the throw keeps the exact type E,
    // and a catch for EInvalidRichText works.
    if (OnErrorMessage) OnErrorMessage(*this, error);
    else throw error;
  }

  void FreeImageResources();
  void ReleaseStreamResources();
  int AddImageResource(TpwGraphicPtr aGraphic);
  int AddStreamResource(TpwGraphicPtr aStream);
  // The index of an equal stored image, -1 when none or when images are not reused.
  int FindImageResource(const QByteArray& aSaved, MD5Digest& aDigest);
  // The rectangle is passed by value, so it can be adjusted during placement without altering the
  // caller's copy.
  void PlaceImage(TpwRect aRect, int aIndex);

  TpwBandType FBandType = TpwBandType::btContent;
  TPen FPenForRender;
  TpwPenJoinStyle FPenJoin = TpwPenJoinStyle::pjsNone;
  TpwPenCapStyle FPenCap = TpwPenCapStyle::pcsNone;
  bool FIsLastElementInTextList = false;
  bool FNoSorting = false;
  bool FSortTextItems = false;
  double FYFactor = 0;
  unsigned FCapabilities = 0;
  // 7 is 1 + 2 + 4, so text, images and shapes are rendered until SetItemsToRender narrows the
  // choice.
  unsigned FItemsToRender = 7;
  std::vector<TpwGraphicPtr> FImageResourceList;
  std::vector<std::unique_ptr<TpwHashValue>> FImageResourceHashList;
  TpwMD5 FMD5ImageHash;

 private:
  friend class TpwMetafileProcessor;
  friend class TpwDocSettings;
  void BeginBand(TpwBandType aType);
  void EndBand(TpwBandType aType);
  void ClearBand(TpwBandType aType);
  void SetBandType(TpwBandType aType);
  void UpdateBandRect();
  void StartDocument();
  void FinishDocument();
  void ProcessPage();
  void RenderPage(TpwPageItem& aPage);
  void CloseCanvasAndProcess();
  void OpenCanvas(const TpwPageSettings& aSettings);
  void RenderItems(TpwItemList& aList);
  void RenderShape(TpwShapeItem& aItem);
  void FreeItems(TpwItemList& aList);
  // Empties the hash list and leaves FImageResourceList as it is. Clearing the two at different
  // times matters to code that looks up an image by its hash and then uses the index.
  void FreeImageHashes() { FImageResourceHashList.clear(); }
  void ShapeItem(TpwShapeType aType, const TpwPoints& aPoints, bool aIsFill, bool aNeedsItemsFlag);
  void NewTextItem(double aX, double aY, const QString& aText, bool aCopyBiDi, bool aClip, const TpwRect& aClipRect);
  bool TextGate() const;
  void RenderTableRows(TpwTableItem& aItem);
  void Raise(const TNotifyEvent& aEvent) {
    // The test is needed because calling an empty std::function throws std::bad_function_call, and
    // events are optional. An exception from a handler passes straight through to the code that
    // raised the event.
    if (aEvent) aEvent(*this);
  }

  // Pages sit behind unique_ptr so that growth of the vector moves the pointers, not the pages. A
  // TpwPageItem pointer from GetPageItem thus survives NewPage adding a page, but not the removal
  // of its own page.
  std::vector<std::unique_ptr<TpwPageItem>> FPages;
  int FTextRotationAngle = 0;
  TpwHAlignment FTextAlignment = TpwHAlignment::haLeft;
  TpwRect FBandRect;
  int FCurrentPage = 0;
  int FPageCount = 0;
  // -1 lies outside the indexes of FEngineStateList, which start at 0, and so marks that no
  // default state is saved.
  int FDefaultState = -1;
  double FNativeConversionFactor = 1.0;
  std::unique_ptr<TpwBandItem> FHeaderItem, FFooterItem, FWatermarkItem, FStampItem;
  std::vector<std::unique_ptr<TpwEngineState>> FEngineStateList;
  // Points to the list that receives new items and owns nothing. Whoever frees or replaces the
  // page or band holding that list must redirect this pointer and FCurrentTextItemList first, or
  // the next item goes into freed memory.
  TpwItemList* FCurrentDocumentItemList = nullptr;
  TpwItemList* FCurrentTextItemList = nullptr;
  double FCurrentOffsetY = 0;
  TFont FFont;
  TBrush FBrush;
  TpwTextEffects FTextEffects;
  TpwLineArtSettings FLineArtSettings;
  TPen FPen;
  TpwFrame FFrame;
  std::unique_ptr<vlx::canvas::TZVDisplayListCanvas> FCanvas;
  std::shared_ptr<TpwParagraphItem> FParagraphItem;
  std::vector<std::shared_ptr<TpwParagraphItem>> FParaItem;
  // A vector<bool> packs its flags into bits and returns proxies, so an element cannot be bound to
  // a bool&. The same applies to TableOnLastpage.
  std::vector<bool> FIsParaStarted;
  TpwImageSettings FImageSettings;
  std::unique_ptr<TpwTextFormatting> FTextFormatting;
  TpwTableSettings FTableSettings;
  std::unique_ptr<TpwPreferences> FPreferences;
  QString FFileName;
  TpwUnitType FMeasurementUnit = TpwUnitType::muInches;
  QIODevice* FUserStream = nullptr;
  QString FDescription, FFileExtension;
  TpwDocInfo FDocInfo;
  TpwPageSettings FPage;
  std::unique_ptr<TpwBorder> FPageBorder;
  TFont FDefaultFont;
  std::int32_t FBackgroundColor = 0xFFFFFF;
  TpwBackgroundDisplayType FBackgroundDisplayType = TpwBackgroundDisplayType::dtCenter;
  QImage FBackgroundImage;
  QString FPagesToRender;
  TpwDocSettings* FSettings = nullptr;
  QStringList FEngineFileNames;
  TpwEngineStatus FEngineStatus = TpwEngineStatus::esNone;
  TpwReferencePoint FReferencePoint = TpwReferencePoint::rpBand;
  int FInputXRes = 96, FInputYRes = 96;
  bool FAbortCreation = false;
  // Separate from FAbortCreation, which callers set and read through the public accessors; this
  // flag has no accessor and belongs to the engine's own control flow.
  bool FAbortRequested = false;
  TpwEmailAdapter* FEmailAdapter = nullptr;
  TpwEmailSettings FEmailSettings;
  std::shared_ptr<TpwTableItem> FTableItem;
  bool FIsDocumentStarted = false, FIsTableStarted = false, FIsParagraphStarted = false;
  std::vector<bool> TableOnLastpage;
  std::vector<std::vector<int>> RowsOnPage;
  int FTablenumber = -1;
  bool FIsAutoPaginate = true;
  TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;

 protected:
  // Ends a document whose output failed: status esError, its output files deleted, not started.
  void AbandonDocument();
  // Called when a page fails half-way: releases the output, then abandons the document.
  virtual void AbandonOutput() { AbandonDocument(); }
  // Selects a band and recomputes its rectangle on the current page.
  void SwitchBandType(TpwBandType aType) { SetBandType(aType); }
  // For subclasses that choose their own preferences class.
  void SetPreferencesObject(std::unique_ptr<TpwPreferences> aPreferences) { FPreferences = std::move(aPreferences); }
};

// A table column: width in native pixels, alignment and title.
class TpwColumn {
 public:
  double Width() const { return FWidth; }
  void SetWidth(double aValue) {
    // Stored before the handler runs, because the handler works on the field itself and not on the
    // argument.
    FWidth = aValue;
    // Passes the field by reference, so the handler may correct the width: after SetWidth(50), a
    // handler that lowers its argument to 40 leaves Width() at 40. A handler that calls SetWidth
    // on the same column starts this again and must have a way to stop.
    if (Onchange) Onchange(FWidth);
  }
  TpwHAlignment Alignment = TpwHAlignment::haLeft;
  QString Title;
  std::function<void(double&)> Onchange;

 private:
  double FWidth = 0;
};

class TpwTableItem : public TpwDocumentItem {
 public:
  TpwTableItem(TpwCustomDocumentEngine* aParent, int aColumns);
  // A back pointer without ownership: the engine holds the table item through shared_ptr, so
  // another holder must not follow Parent after the engine is destroyed.
  TpwCustomDocumentEngine* Parent;
  double X = 0, Y = 0;
  // Starts at -1, not 0, so before the first row it does not equal RowHeights.size(). Loops over
  // rows have to take that offset into account.
  int RowCount = -1;
  int ColCount = 0;
  TFont Font;
  TBrush Brush;
  TPen Pen;
  // Whole numbers, although NewRow takes and returns double. A plain conversion cuts the fraction,
  // so 20.7 would be kept as 20, and a height that must not shrink has to be rounded up before it
  // is stored.
  std::vector<int> RowHeights;
  std::vector<std::shared_ptr<TpwColumn>> Columns;
  // The lists are held by value, so adding a row may relocate the earlier ones. A raw pointer to
  // one of them, of the kind the engine uses for its current list, must be taken again after the
  // vector grows.
  std::vector<TpwItemList> RowItemsList;
  TpwTableSettings Settings;
  double MaxWidth = 0, MaxHeight = 0;
  TpwTextEffects TextEffects;
  TpwColumn* GetColumns(int aIndex) const;
  double CalculateRowHeight() const;
};

}  // namespace vlx::pdf
