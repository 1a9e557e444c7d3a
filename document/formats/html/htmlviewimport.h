// HTML import: TZVHTMLViewImporter rebuilds the laid-out document of an HTML viewer
// (platform/htmlview) as items, text, paragraph and list styles and tables of a target's document,
// and reads the clipboard's HTML ("Version:" data in the CF_HTML form, else plain HTML).
//
// Pictures come only through the root events' ImportPicture, "data:" URLs, and files inside the
// base path (ResolveLinkedPicturePath): nothing is fetched from the network, and an empty base path
// (plain clipboard HTML, streams) loads no file at all.
//
// Failures: the import operations raise Exception "HTMLViewer is not defined" without a viewer;
// clipboard data out of form raises EAbort before anything changes; LoadFromFile and
// LoadFromClipboard(target, UseSelection) answer false for every failure.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "document/formats/html/htmlwriter.h"
#include "document/model/zvstyletypes.h"
#include "document/model/zvtypes.h"
#include "platform/rtl/warnings.h"

namespace vlx::htmlview {
class THtmlViewer;
}
namespace vlx::model {
class TCustomZVData;
class TCustomZVInfo;
class TZVGraphic;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::formats {

struct TZVHtmlReadOptions;
struct TZVDocumentRef;

// What the import changes on the control that shows the document besides its content.
class IZVHTMLImportTarget {
 public:
  virtual ~IZVHTMLImportTarget() = default;
  // The root document and its style sheet.
  virtual vlx::model::TCustomZVData& HTMLImportDocument() = 0;
  virtual vlx::model::TZVStyle& HTMLImportStyle() = 0;
  virtual void ClearHTMLImportDocument() = 0;
  // The control's own colour (clNone: the style sheet's colour is used).
  virtual vlx::model::TColor HTMLImportColor() const = 0;
  virtual void SetHTMLImportColor(vlx::model::TColor aColor) = 0;
  // Standard pixels.
  virtual void SetHTMLImportMargins(int aLeft, int aRight, int aTop, int aBottom) = 0;
  // Takes the bitmap (nullptr: none).
  virtual void SetHTMLImportBackground(TZVBackgroundStyle aStyle, std::unique_ptr<vlx::model::TZVGraphic> aBitmap) = 0;
  // The control's OnAddStyle: a style the import added to the sheet. The target leaves it as it is:
  // the import gives it again to what would make an equal style.
  virtual void HTMLImportStyleAdded(vlx::model::TCustomZVInfo& aStyle) {}
};

// A target over a bare document: keeps what the import set (docconv, tests).
class TZVHTMLImportDocumentTarget : public IZVHTMLImportTarget {
 public:
  TZVHTMLImportDocumentTarget(vlx::model::TCustomZVData& aData, vlx::model::TZVStyle& aStyle);
  ~TZVHTMLImportDocumentTarget() override;
  vlx::model::TCustomZVData& HTMLImportDocument() override { return FData; }
  vlx::model::TZVStyle& HTMLImportStyle() override { return FStyle; }
  void ClearHTMLImportDocument() override;
  vlx::model::TColor HTMLImportColor() const override { return Color; }
  void SetHTMLImportColor(vlx::model::TColor aColor) override { Color = aColor; }
  void SetHTMLImportMargins(int aLeft, int aRight, int aTop, int aBottom) override;
  void SetHTMLImportBackground(TZVBackgroundStyle aStyle, std::unique_ptr<vlx::model::TZVGraphic> aBitmap) override;
  void HTMLImportStyleAdded(vlx::model::TCustomZVInfo& aStyle) override { ++StylesAdded; }

  vlx::model::TColor Color = vlx::model::clNone;
  int LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  TZVBackgroundStyle BackgroundStyle = TZVBackgroundStyle::bsNoBitmap;
  std::unique_ptr<vlx::model::TZVGraphic> BackgroundBitmap;
  int StylesAdded = 0;

 private:
  vlx::model::TCustomZVData& FData;
  vlx::model::TZVStyle& FStyle;
};

// The clipboard's HTML as the window installs it (Qt's "text/html"); headless runs have none.
class IZVHTMLClipboard {
 public:
  virtual ~IZVHTMLClipboard() = default;
  // False when the clipboard holds no HTML.
  virtual bool GetHTML(QByteArray& aData) = 0;
};
// Not owned; nullptr removes it.
void SetHTMLClipboard(IZVHTMLClipboard* aClipboard);
IZVHTMLClipboard* HTMLClipboard();

enum class TZVFileFormatOperation : std::uint8_t { zvffoLoad, zvffoInsert, zvffoSave };
using TZVFileFormatOperations = vlx::model::TZVSet<TZVFileFormatOperation, 3>;

class TZVHTMLViewImporter {
 public:
  TZVHTMLViewImporter();
  ~TZVHTMLViewImporter();

  // Not owned.
  vlx::htmlview::THtmlViewer* HTMLViewer = nullptr;
  bool UseCommonBulletLists = true;  // kept; the import does not consult it
  bool CompleteLists = true;
  bool AutoHyperlinks = true;
  bool ImgSrcToImageName = false;
  int DefaultHMargin = 5, DefaultVMargin = 5;  // pixels
  TZVFileFormatOperations Operations{TZVFileFormatOperation::zvffoLoad, TZVFileFormatOperation::zvffoInsert};
  // What the last import cut at a read limit or could not read (the viewer's warnings first);
  // cleared when an import starts.
  vlx::rtl::TReadWarnings Warnings;

  // Replaces the target's content with the viewer's document (nullptr: HTMLViewer).
  void ImportHtmlViewer(IZVHTMLImportTarget& aTarget, const QString& aBasePath);
  void ImportHtmlViewer(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget, const QString& aBasePath);
  void AppendHtmlViewer(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget, const QString& aBasePath);
  // The file into the viewer, imported with its folder as the base path; false without a viewer or
  // on any failure.
  bool LoadFromFile(const QString& aFileName, IZVHTMLImportTarget& aTarget);
  // False when the installed clipboard holds no HTML; otherwise imports it (raising as
  // ImportClipboardData does) and answers true.
  bool LoadFromClipboard(IZVHTMLImportTarget& aTarget, vlx::htmlview::THtmlViewer* aViewer);
  // UseSelection becomes false; every failure answers false.
  bool LoadFromClipboard(IZVHTMLImportTarget& aTarget, bool& aUseSelection);
  // Clipboard data: "Version:" data in the CF_HTML form (offsets and "SourceURL:" the base path;
  // EAbort when a field is missing or 0 <= start <= end <= size fails), else HTML read whole with an
  // empty base path. A document of one single-cell table is then unwrapped to the cell's content.
  void ImportClipboardData(const QByteArray& aData, IZVHTMLImportTarget& aTarget, vlx::htmlview::THtmlViewer* aViewer);
  bool InsertFromFile(const QString&, IZVHTMLImportTarget&) { return false; }
  bool SaveToFile(const QString&, IZVHTMLImportTarget&) { return false; }
  TZVFileFormatOperations GetSupportedOperations() const {
    return {TZVFileFormatOperation::zvffoLoad, TZVFileFormatOperation::zvffoInsert};
  }
  // A source or link of the page resolved against the base path of the import under way.
  QString GetFullFileName(const QString& aFileName) const;
  // The base path as an import keeps it ("file://" dropped, "/c:" made "c:", a "/" added for viewer
  // imports).
  static QString NormalizeBasePath(const QString& aPath, bool aAddSlash);

 private:
  void Import(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget, const QString& aBasePath,
              bool aAppend);
  QString FBasePath;
};

// The program's settings of its importer: AutoHyperlinks off.
void SetProgramHTMLImportSettings(TZVHTMLViewImporter& aImporter);

// The registry's "html" reader (TZVHtmlReadOptions: the folder of linked pictures, none by default;
// clipboard data). The content is replaced.
void ReadHTMLDocument(vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVHtmlReadOptions& aOptions,
                      vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::formats
