// The PDF file writer over the document engine: the plain-sheet layer with its outline entries,
// the PDF engine that numbers, writes and cross-references the objects of one file, and the
// extended engine with link annotations and the hooks of the interactive extras.
//
// Design: the file is written strictly forward. BeginDoc opens the output and writes the header;
// each page is replayed into one content buffer and one image buffer, which are appended to the
// output when the page ends; EndDoc writes the shared objects (catalog, outlines, page tree,
// resources, fonts, encryption and information dictionaries), the cross-reference table in
// object-number order with the offsets recorded at writing time, and the trailer. Objects 1 to 5
// are fixed (catalog, page tree, information, ProcSet, shared resources); every other number is
// handed out by NewObjectNumber and written exactly once.
#pragma once

#include <QStringList>
#include <map>
#include <memory>

#include "pdf/pwdocengine.h"
#include "pdf/pwpdfannot.h"
#include "pdf/pwpdfcontent.h"
#include "pdf/pwpdfforms.h"
#include "pdf/pwpdfprefs.h"
#include "pdf/pwpdfsign.h"

namespace vlx::fonts {
class TFontFace;
}  // namespace vlx::fonts

namespace vlx::pdf {

class TpwPDFEncryption;
class TpwPDFFont;

// One outline entry: a page position (X, Y in the measurement unit from the page's top left, as
// the drawing and the link rectangles) or a web link.
struct TpwTOCItem {
  QString Title;
  int ParentNode = -1;
  int PageNumber = 0;
  double X = 0;
  double Y = 0;
  QString URL;
};

class TpwCustomPlainSheetEngine : public TpwCustomDocumentEngine {
 public:
  TpwCustomPlainSheetEngine();
  // The entry's number; -1 without a document, with a parent outside -1 .. count - 1, or a page
  // outside 1 .. pages produced so far.
  virtual int AddTOCItem(const QString& aTitle, int aParentNode, int aPageNumber, double aTop);
  virtual int AddTOCItem(const QString& aTitle, int aParentNode, const QString& aURL);
  const std::vector<TpwTOCItem>& TOCItems() const { return FTOCItems; }
  TpwPlainSheetPreferences& PlainSheetPreferences() { return static_cast<TpwPlainSheetPreferences&>(Preferences()); }
  void EndDoc() override;

 protected:
  void StartDocumentOutput() override { FTOCItems.clear(); }

 private:
  std::vector<TpwTOCItem> FTOCItems;
};

// Where a page resource is listed in the shared resource dictionary.
enum class TpwResourceKind { rkFont, rkXObject, rkExtGState, rkPattern, rkColorSpace };

class TpwCustomPDFEngine : public TpwCustomPlainSheetEngine {
 public:
  TpwCustomPDFEngine();
  ~TpwCustomPDFEngine() override;
  TpwPDFPreferences& PDFPreferences() { return static_cast<TpwPDFPreferences&>(Preferences()); }
  TpwViewerPreferences ViewerPreferences;
  TpwCompression Compression;
  TpwPDFEncryptionSettings Encryption;
  // Names of fonts left out of the file. A font stays out only when its face is the named font
  // itself (not a stand-in) and its text is written with the simple encoding; a composite
  // (Identity-H or -V) font always goes in, as a subset unless full embedding is chosen, even with
  // embedding off, since its glyph numbers fit that face alone.
  QStringList FontEmbedExcludeList;
  TpwPDFFontEncoding FontEncoding = TpwPDFFontEncoding::feWinAnsiEncoding;
  TpwPDFVersion PDFVersion = TpwPDFVersion::PDF_VER14;
  TpwDigitalSignature DigitalSignature;
  bool IsPDFA() const;

  // A file of a folder embedded in the document: recorded only between BeginDoc and EndDoc and
  // when every argument is given. A file missing at the end of the document is left out and
  // reported in Warnings; one that cannot be read fails EndDoc.
  void AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName, const QString& aDescription);
  void AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName);
  // What the last document left out, in order; cleared when a document starts.
  const QStringList& Warnings() const { return FWarnings; }
  bool IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription) override;

  // "/ID [<h><h>]" for a file name and a time text: h the MD5 of both, upper-case hexadecimal.
  static QByteArray GetIdASstring(const QString& aFileName, const QString& aCurrentTime);
  // The creation date text "D:yyyymmddhhnnss+hh'mm'" of a local time with its UTC offset
  // (daylight saving included).
  static QByteArray FormatCreationTime(const QDateTime& aLocalTime);
  // "+hh'mm'" (aSeparator "'", closed) or "+hh:mm" for the moment's offset from UTC.
  static QByteArray FormatUtcOffset(const QDateTime& aLocalTime, char aSeparator, bool aClosing);
  // "Vellarix " and the version: the information dictionary's producer.
  static QString ProducerText();

  // Stroke and fill colour operators for "r g b" components (PDF/A: through the ICC space CS0).
  QByteArray GetCSForStroke(const QByteArray& aComponents) const;
  QByteArray GetCSForFill(const QByteArray& aComponents) const;

  // Fixed-point with four decimals and ".": coordinates, sizes and widths.
  static QByteArray FormatPdfNumber(double aValue);
  // "n 0 R".
  static QByteArray Ref(int aObjNo);
  // Deflate (zlib format) with the level map; with aEnabled false a copy.
  static QByteArray CompressStream(const QByteArray& aSource, TpwCompressionLevel aLevel, bool aEnabled);
  // A URI as UTF-8 with bytes outside printable ASCII percent-encoded; a Windows or absolute
  // Unix file path becomes a "file:" URI (nothing is ever launched).
  static QByteArray NormalizeUri(const QString& aUri);

 protected:
  void StartDocumentOutput() override;
  void EndDocumentOutput() override;
  void StartPageOutput() override;
  void EndPageOutput() override;
  void AbandonOutput() override;

  // --- Writing objects (usable by every part of the writer) ---
  // Increments the last object number and returns it.
  int NewObjectNumber() { return ++FLastObjNo; }
  int LastObjectNumber() const { return FLastObjNo; }
  // ObjNo " 0 obj" CR LF, the body (wrapped in "<<" CR LF .. ">>" when it holds a CR LF), CR LF,
  // and "endobj" CR LF when aClose; an open object is continued by a stream the caller writes.
  void WriteObject(const QByteArray& aBody, int aObjNo, bool aClose);
  // A stream object: the dictionary entries aDictionary (without "<<" ">>"), then "/Length" and,
  // when aCompress and compression is on, "/Filter /FlateDecode"; the data deflated at the
  // compression level and encrypted for aObjNo. With aLengthObjNo > 0 the length is written as
  // that object, after the stream. Returns the data's written byte count.
  qint64 WriteStreamObject(int aObjNo, const QByteArray& aDictionary, const QByteArray& aData, bool aCompress,
                           int aLengthObjNo = 0);
  // Raw bytes to the output (after an open WriteObject).
  void WriteRaw(const QByteArray& aBytes);
  qint64 OutputSize() const { return FOutputSize; }
  // Records an object's offset for the cross-reference table (the first record of a number holds).
  void AddXRefEntry(qint64 aOffset, int aObjNo);
  // CompressStream with the engine's settings.
  QByteArray CompressData(const QByteArray& aSource) const {
    return CompressStream(aSource, Compression.Level, Compression.Enabled);
  }
  // The data encrypted for its object when encryption is on; unchanged otherwise. AES changes the
  // length (IV and padding): a stream's /Length is the size of the returned bytes.
  QByteArray EncryptStreamData(const QByteArray& aData, int aObjNo, int aGenNo = 0) const;
  QByteArray EncryptStringData(const QByteArray& aData, int aObjNo, int aGenNo = 0) const;
  // FE FF and UTF-16 high byte first, encrypted for the object, upper-case hexadecimal.
  QByteArray EncodeTextString(const QString& aText, int aObjNo, int aGenNo = 0) const;
  // The bytes encrypted for the object, upper-case hexadecimal (without the angle brackets).
  QByteArray EncryptedHex(const QByteArray& aBytes, int aObjNo) const;
  // NormalizeUri, encrypted for the object, in hexadecimal.
  QByteArray UriHex(const QString& aUri, int aObjNo) const;
  // A string of an object: "(" + the text with "(", ")" and "\" escaped + ")" when it is printable
  // ASCII and encryption is off; otherwise "<" + hexadecimal + ">" of its bytes (UTF-16 with a
  // byte-order mark for other text) encrypted for the object.
  QByteArray PdfString(const QString& aText, int aObjNo) const;
  QByteArray PdfByteString(const QByteArray& aBytes, int aObjNo) const;
  // Ends a document whose output failed: the output released, the file deleted, not started.
  void FailDocument();
  void AddWarning(const QString& aText) { FWarnings << aText; }

  // --- The current page ---
  // The page's content stream, buffered until the page ends: append operators here.
  QByteArray& Content() { return FContentStream; }
  void AppendContent(const QByteArray& aBytes) { FContentStream.append(aBytes); }
  // An image (or other) object of the page, complete from "n 0 obj" to "endobj" CR LF: kept in
  // the page image buffer and appended after the page's content stream.
  void AddPageImageObject(int aObjNo, const QByteArray& aObjectText);
  // Adds " n 0 R" to the page's /Annots.
  void AddPageAnnotation(int aObjNo);
  // Clipping "q" states open on the current page; page end closes every one of them.
  int OpenClipStates() const { return FOpenClipStates; }
  void PushClipState() { ++FOpenClipStates; }
  // False when none is open.
  bool PopClipState();
  // Page object number, width and height in points by page (1-based); null when unknown.
  struct TpwPageInfo {
    int ObjNo = 0;
    double Width = 0;
    double Height = 0;
  };
  const TpwPageInfo* PageInfo(int aPage) const;
  int PageObjectCount() const;
  // 72 / screen resolution.
  double PixelToPointMultiplier() const { return FPixelToPointMultiplier; }
  // Engine pixels to content space (under the page's opening "cm"), y flipped on the page.
  double ToPdfX(double aX) const;
  double ToPdfY(int aPage, double aY) const;
  // The same in the page's default space (annotations and destinations).
  double ToPageX(double aX) const;
  double ToPageY(int aPage, double aY) const;

  // --- Shared resources ---
  // Lists a resource (a name without "/", and its value, usually "n 0 R") in the shared resource
  // dictionary, once per kind and name; the first value stays.
  void RegisterResource(TpwResourceKind aKind, const QByteArray& aName, const QByteArray& aValue);
  void RegisterResource(TpwResourceKind aKind, const QByteArray& aName, int aObjNo);
  bool HasResource(TpwResourceKind aKind, const QByteArray& aName) const;
  // Object number of a registered "n 0 R" resource, 0 when none.
  int ResourceObjNo(TpwResourceKind aKind, const QByteArray& aName) const;

  // --- Hooks of the content writer, called at their places in the file structure ---
  // Defined in pwpdfhooks.cpp; empty until the content writer fills them.
  // After the file header: per-document state of the content writer.
  void ContentDocumentStarted();
  // At page start, after the scaling line: the page background.
  void ContentPageStarted();
  // At page end before the page object: returns entries added to the page dictionary (thumbnail).
  QByteArray ContentPageEnding();
  // After the catalog: thumbnail objects.
  void WriteContentThumbnails();
  // Before the resource dictionary: resources registered late (background pattern).
  void PrepareContentResources();
  // After the ProcSet: pattern objects, then font objects.
  void WriteContentResources();
  // At document end or abort: frees the content writer's per-document state.
  void ContentDocumentReleased();

  // --- Document-level entries the extended engine adds to ---
  virtual QByteArray GetCatalogEntries();
  virtual QByteArray GetPageEntries(int aPageObjNo);
  virtual QByteArray GetTrailerEntries();
  virtual void WriteEncryptDictionary();
  // Objects written before the catalog (annotations and the extras).
  virtual void WriteObjectsBeforeCatalog() {}
  // Entries of the current page's /Annots added at page end.
  virtual void CollectPageAnnotations() {}
  // The rdf:Description elements of custom metadata the PDF/A packet carries too.
  virtual QByteArray CustomMetadataDescriptions() { return {}; }
  // Names of the files embedded by the document being finished.
  const QStringList& EmbeddedFileNames() const { return FEmbeddedFileNames; }

  // --- Signing (pwpdfsign.cpp) ---
  // The field's rectangle (engine units on the page) and its page.
  void SetSignatureRect(const TpwRect& aRect, int aPageNumber);
  // Switches signing on with the signer's data: loads the certificate with its private key and
  // measures the signature dictionary. EPDFSignatureError when the certificate cannot be opened,
  // the sub-filter is not "adbe.pkcs7.detached" or the texts do not fit; the password's copies
  // are wiped.
  void PrepareSigning(TpwSignature& aSignature, const QString& aFieldName);
  bool SignDoc() const { return FSignDoc; }
  // The signature widget's object number once its page is written, 0 before.
  int SignatureWidgetObjNo() const { return FSigObjNumber; }
  int SignaturePageNumber() const { return FSigPageNumber; }
  // Index of a form field's font in the font table: the last equal font, or a new one without
  // subsetting (composite with subset embedding, its program embedded whole; simple otherwise).
  int FieldFontIndex(const TFont& aFont);
  // Index of a simple (WinAnsi) font for a text the writer draws itself, the text's characters
  // recorded for subsetting.
  int SimpleFontIndex(const TFont& aFont, const QString& aText);

  // The monochrome image encoder of the fax formats; none here.
  virtual std::unique_ptr<QByteArray> EncodeMonochromeImage(const QImage& aBitmap, TpwOutputImageFormat aFormat);
  virtual bool HasMonochromeEncoder() const { return false; }

  // The writer's PDF/A profile and metadata (pwpdfxmp.cpp): object numbers as decimal text.
  QByteArray GetDestinationProfileObjStr();
  QByteArray GetMatafileDictionaryObjStr();
  // Outline objects (pwpdfoutline.cpp).
  void WriteOutlines();

  int FOutlines = 0;
  int FDestinationProfileObj = 0;
  int FMetadataObject = 0;
  int FColourSpaceObject = 0;
  int FEncryptionObjNo = 0;
  QByteArray FCreationTime;
  QByteArray FAnnots;

  // ===== content stream operations =====
  // The content writer (drawing, text runs, font objects, images, patterns) declares its members
  // and render overrides here.

 public:
  // Page thumbnails (pwpdfimages.cpp): a picture, or an image resource by index, for a page.
  void AddThumbnailImage(const TpwGraphic& aGraphic, int aPageNo);
  void AddThumbnailImage(int aIndex, int aPageNo);

 protected:
  // Drawing (pwpdfdraw.cpp).
  void RenderLine(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1) override;
  void RenderRectangle(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1) override;
  void RenderRoundRect(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                       const TpwPoint& aP2) override;
  void RenderEllipse(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1) override;
  void RenderPolygon(const TpwPoints& aPoints, int aCount, const TBrush* aBrush, const TPen& aPen,
                     bool aClosed) override;
  void RenderPolyShape(TpwPolyShapeItem& aItem, bool aClosed) override;
  void RenderArc(const TPen& aPen, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                 const TpwPoint& aP3) override;
  void RenderPie(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2,
                 const TpwPoint& aP3) override;
  void RenderChord(const TPen& aPen, const TBrush* aBrush, const TpwPoint& aP0, const TpwPoint& aP1,
                   const TpwPoint& aP2, const TpwPoint& aP3) override;
  void RenderPolyBezier(const TpwPoints& aPoints, int aCount, const TPen& aPen) override;
  void RenderPath(TpwPathItem& aItem) override;
  void RenderClip(TpwClipItem& aItem) override;
  void RenderEndOfFile(TpwEOFItem& aItem) override;
  void RenderPolyDraw(TpwPolyDrawItem& aItem) override;
  void RenderPolyPolygon(TpwPolyPolygonItem& aItem) override;
  // "/GSn gs": one ExtGState object per distinct opacity (0 to 100), named in order of first use.
  QByteArray GetOpacityState(int aOpacity);
  // "PH", "PV", "PFD", "PBD", "PC" or "PDC" for a hatch style (registered on first use); empty
  // for the others.
  QByteArray GetHatchPatternName(TZVBrushStyle aStyle);
  void WritePatternObjects();
  // Text (pwpdftext.cpp).
  void RenderText(TpwTextItem& aItem) override;
  void CollectTextRun(const QString& aText, int aRunIndex, int aRunCount, std::unique_ptr<TpwGlyphInfoList>& aGlyphs,
                      const TpwRunInfo& aDetail, const TpwWordArray& aLogClust);
  void FlushTextRuns();
  void WriteFontObjects();
  const std::vector<std::unique_ptr<TpwPDFFont>>& FontTable() const { return FFontTable; }
  // Images (pwpdfimages.cpp).
  void RenderImage(TpwImageItem& aItem) override;
  void RenderImageStream(TpwImageStream& aItem) override;
  void WritePageBackground();
  void WriteThumbnailObjects();

 private:
  struct TpwPDGState {
    int ObjNo = 0;
    int Opacity = 100;
    QByteArray Tag;
  };
  QByteArray PdfPoint(const TpwPoint& aPoint) const;
  double PdfWidth(double aExtent) const;
  double PdfHeight(double aExtent) const;
  QByteArray PenWidthAndDash(const TPen& aPen) const;
  QByteArray PenSetup(const TPen& aPen) const;
  QByteArray FillSetup(const TBrush& aBrush);
  QByteArray HatchPatternFill(const TBrush& aBrush);
  QByteArray LineArtOpacityPrefix();
  void PaintShape(const QByteArray& aText, const char* aClose);
  void PaintClosedShape(const TPen& aPen, const TBrush* aBrush, const QByteArray& aPath);
  void RegisterPattern(const QByteArray& aName);
  void CloseClipStates();
  QByteArray RectanglePath(const TpwPoint& aP0, const TpwPoint& aP1) const;
  QByteArray EllipseCurves(const TpwPoint& aP0, const TpwPoint& aP1, QByteArray* aStart) const;
  QByteArray RoundRectPath(const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2) const;
  QByteArray ArcPath(const TpwPoint& aP0, const TpwPoint& aP1, const TpwPoint& aP2, const TpwPoint& aP3,
                     double* aCx = nullptr, double* aCy = nullptr) const;
  TpwTTFontEmbedding FontEmbedding() const;
  bool IsFontExcluded(const QString& aName) const;
  // Whether a font object for aFont drawn with aFace goes into the file (FontEmbedExcludeList);
  // aGlyphMode: a composite font.
  bool EmbedsFont(const TFont& aFont, const vlx::fonts::TFontFace* aFace, bool aGlyphMode) const;
  void ShapeAsGlyphs(const QString& aText, const TpwRunInfo& aDetail, std::unique_ptr<TpwGlyphInfoList>& aGlyphs,
                     TpwRunInfo& aInfo, TpwWordArray& aLogClust);
  void CloseRunStore();
  double StoreNaturalWidth(const TpwRunStore& aStore) const;
  TpwPDFFont& SelectRunFont(const TFont& aFont, bool aGlyphMode, bool aIdentityH, int& aIndex);
  void WriteTextRun(TpwRunStore& aStore, double aCharSpacing, double aPixelSpacing, int aLastIndex, int aIndex);
  void WriteLineLinks(const TpwTextItem& aItem, double aLineX, double aLineY);
  QByteArray ImageObjectText(int aObjNo, const QByteArray& aName, int aWidth, int aHeight,
                             const QByteArray& aColorSpace, const QByteArray& aFilter, const QByteArray& aData,
                             int aBitsPerComponent = 8) const;
  QByteArray ImagePlacement(const TpwImageItem& aItem, const QByteArray& aName);
  QByteArray ImageFrame(const TpwImageItem& aItem);
  static QByteArray ImageName(int aIndex, int aSequence);
  // Records a new image object of the item's picture; answers its number.
  int AddImageVariant(const TpwImageItem& aItem, std::vector<TpwPDFImageSettings>& aVariants);
  QByteArray ThumbnailPageEntry();
  void ResetContentDocument();

  // Drawing state of the page.
  TpwPathStatus FPathStatus = TpwPathStatus::psNoPath;
  bool FIsPathClosed = false;
  bool FFirstPoint = true;
  QByteArray FPath;
  bool FPattern_Hatcy = false;
  // Per document: patterns, opacity states, fonts, image variants, background, thumbnails.
  std::vector<std::pair<QByteArray, int>> FPattern;
  std::vector<TpwPDGState> FPDGStateList;
  std::vector<std::unique_ptr<TpwPDFFont>> FFontTable;
  std::unique_ptr<TpwMapFont> FMapFont;
  std::vector<std::vector<TpwPDFImageSettings>> FImageVariants;
  int FBGImageObj = -1;
  double FBackgroundImageLeft = 0, FBackgroundImageTop = 0, FBackgroundImageWidth = 0, FBackgroundImageHeight = 0;
  std::map<int, TpwPDFThumbnailItem> FThumbnails;
  std::vector<TpwPDFThumbnailItem> FThumbnailObjects;
  std::map<int, QImage> FThumbnailPictures;
  // Text state of the item being written.
  TpwTextItem* FCurrentTextObj = nullptr;
  double FRunTextX = 0, FRunTextY = 0;
  TFont FRunFont;
  std::vector<std::unique_ptr<TpwRunStore>> FRunStoreList;
  std::unique_ptr<TpwRunStore> FRunStore;

 protected:
  // ===== end of content stream operations =====

 private:
  void WriteFileHeader();
  void WriteDocumentBody();
  void ReleaseDocument();
  QByteArray ResourceDictionary();
  std::pair<int, int> WriteOutlineLevel(int aStart, int aParentObj, int& aCount);
  QByteArray OutlineTarget(const TpwTOCItem& aItem, int aObjNo);
  void Output(const QByteArray& aBytes);

  struct TpwAttachment {
    QString Name, Folder, Description;
  };
  QByteArray WriteAttachments();
  void WriteSignatureWidget();
  void WriteSignaturePlaceholder(int aObjNo);
  void WriteSignatureAppearance(int aObjNo);
  QByteArray SignatureAppearanceContent(double aWidth, double aHeight);
  QByteArray SignatureDictionaryEntries(int aObjNo) const;
  void SignDocument();
  void ReleaseSigning();

  std::vector<TpwAttachment> FAttachments;
  QStringList FEmbeddedFileNames;
  QStringList FWarnings;
  // Signing state: the signer's data, the field, the placeholder and the contents' size.
  bool FSignDoc = false;
  TpwSignature* FSignature = nullptr;
  int FSigPageNumber = 0;
  TpwRect FRect;
  QString FSigFieldName;
  int FSigObjNumber = 0;
  int FSigPageObjNumber = 0;
  int FSigDictObjNumber = 0;
  qint64 FTmpSigOffset1 = 0;
  qint64 FTmpSigOffset2 = 0;
  int FSigContentDigits = 3000;
  int FSigPlaceholderSize = 3501;
  QDateTime FSigDateTime;
  std::unique_ptr<TpwDigitalIntf> FSigner;

  std::unique_ptr<QIODevice> FFile;
  QIODevice* FOutputStream = nullptr;
  qint64 FOutputSize = 0;
  std::unique_ptr<TpwPDFEncryption> FPDFEncrypt;
  std::vector<std::pair<qint64, int>> FXRefTable;
  std::map<int, qint64> FXRefByObject;
  QByteArray FContentStream;
  QByteArray FImageStream;
  std::vector<std::pair<qint64, int>> FImageXRefList;
  std::vector<TpwPageInfo> FPageList;
  struct TResource {
    QByteArray Name, Value;
  };
  std::array<std::vector<TResource>, 5> FResources;
  int FLastObjNo = 5;
  int FContentsObjNo = 0;
  int FLengthObjNo = 0;
  int FOpenClipStates = 0;
  double FPixelToPointMultiplier = 0.75;
  bool FDocumentOpen = false;
};

class TpwExPDFEngine : public TpwCustomPDFEngine {
 public:
  TpwExPDFEngine();
  ~TpwExPDFEngine() override;
  // Always takes the annotation: kept for the current page when its top-left corner lies inside
  // the content band, freed otherwise or without a document.
  void AddAnnotItem(std::unique_ptr<TpwPDFAnnot> aAnnotation);
  // The annotations kept so far, in order, with their reserved object numbers.
  const std::vector<std::pair<int, std::unique_ptr<TpwPDFAnnot>>>& Annotations() const { return FAnnotList; }
  // Always takes the field: kept for the current page when a document is started, the field is of
  // a field type (not the base class) and its top-left corner lies inside the content band.
  void AddFormItem(std::unique_ptr<TpwPDFFormField> aField);
  const std::vector<std::pair<int, std::unique_ptr<TpwPDFFormField>>>& FormFields() const { return FPDFFormFields; }
  // Always takes the item; kept when a document is started and its name is an XML name.
  void AddCustomDocInfo(std::unique_ptr<TpwPDFCustomDocInfo> aCustomDocInfo);
  // Always takes the actions; kept when a document is started, replacing those of the same page.
  void AddPageEventAction(std::unique_ptr<TpwPageEventAction> aPageEventAction);
  // The five document scripts, cleared when a document starts.
  TpwDocEventJSAction& DocEventJSAction() { return *FDocEventJSAction; }
  void SetDocEventJSAction(std::unique_ptr<TpwDocEventJSAction> aAction);
  // A file by its full path (the folder is the path's parent when its last part is the name) or
  // by its folder.
  void AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName, const QString& aDescription);
  void AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName);
  static QString AttachmentFolder(const QString& aPath, const QString& aName);

 protected:
  void StartDocumentOutput() override;
  void EndDocumentOutput() override;
  void CollectPageAnnotations() override;
  void WriteObjectsBeforeCatalog() override;
  QByteArray GetCatalogEntries() override;
  QByteArray GetPageEntries(int aPageObjNo) override;
  QByteArray CustomMetadataDescriptions() override;
  std::unique_ptr<QByteArray> EncodeMonochromeImage(const QImage& aBitmap, TpwOutputImageFormat aFormat) override;
  bool HasMonochromeEncoder() const override { return true; }
  // The body of one annotation object (pwpdfannot.cpp).
  QByteArray AnnotationBody(const TpwPDFAnnot& aAnnotation, int aObjNo);
  // "/D [page 0 R /XYZ ... ]" of a go-to action; empty when its page is not written yet.
  QByteArray GoToDestination(const TpwAnnotGoToAction& aAction);

 private:
  // Converts a rectangle in the measurement unit relative to the content band to engine units on
  // the page; false when its top-left corner lies outside the band.
  bool PlaceInContentBand(TpwRect& aRect);
  void SetUpSignature();
  void WriteFormFields();
  void WriteDocumentScripts();
  void WriteCustomMetadata();
  QByteArray PageActionText(const TpwAnnotAction& aAction, int aPageObjNo);
  void ReleaseExtras();

  int FAcroForms = 0;
  int FCstDocInfo = 0;
  int FDocEventJS = 0;
  std::vector<std::pair<int, std::unique_ptr<TpwPDFAnnot>>> FAnnotList;
  std::vector<std::pair<int, std::unique_ptr<TpwPDFFormField>>> FPDFFormFields;
  std::vector<std::unique_ptr<TpwPDFCustomDocInfo>> FCstDocInfoList;
  std::map<int, std::unique_ptr<TpwPageEventAction>> FPageEventActionList;
  std::unique_ptr<TpwDocEventJSAction> FDocEventJSAction;
  std::unique_ptr<TpwPDFFormSignatureField> FSigFormField;
};

class TpwPDFEngine : public TpwExPDFEngine {};

}  // namespace vlx::pdf
