// The "pdf" build. TVlxGeneratorPdf owns the page loop any PDF engine shares: paginate (twice when
// the table of contents changed the numbers), a pass on the measuring canvas that learns where
// every anchor and link lies, then each page drawn with its header and footer onto the engine's
// page canvas with its link annotations, and the outline at the end. It reaches the engine only
// through the PDFEngine* hooks; TVlxGeneratorPdfNative binds them to the program's PDF engine.
//
// Passwords of the build settings never reach the log; they go to the engine as UTF-8.
#pragma once

#include <QRectF>
#include <QStringList>
#include <memory>
#include <vector>

#include "generation/generator_report.h"

namespace vlx::data {
class TVlxFuncBaseMetaWithId;
}  // namespace vlx::data

namespace vlx::canvas {
class IZVCanvas;
}
namespace vlx::pdf {
class TpwPDFEngine;
class TpwAnnotAction;
}  // namespace vlx::pdf

namespace vlx::generation {

struct TVlxGeneratorPdfLinkToCheckpoint {
  QRectF Area;
  QString CheckpointName;
  int PageIndex = 0;
};

struct TVlxGeneratorPdfLinkToInternet {
  QRectF Area;
  int PageIndex = 0;
  QString Url;
};

class TVlxGeneratorPdf : public TVlxGeneratorBaseReport {
 public:
  explicit TVlxGeneratorPdf(const TVlxGenerationContext& aContext);
  ~TVlxGeneratorPdf() override;
  QString Kind() const override { return QStringLiteral("pdf"); }
  // "Arial", "Courier", "Courier New", "Times New Roman".
  static QStringList GetDefaultFontExclusionList();
  // The build's "PdfFontEmbedExclude": the default list when the build has no such setting, the
  // list it holds otherwise (none when it holds an empty one).
  static QStringList FontEmbedExclusionList(data::TVlxFuncBaseMetaWithId* aBuildsMeta, const QString& aBuildId);

  const std::vector<TVlxGeneratorPdfLinkToCheckpoint>& LinksToCheckpoints() const { return FLinksToCheckpoints; }
  const std::vector<TVlxGeneratorPdfLinkToInternet>& LinksToInternet() const { return FLinksToInternet; }

 protected:
  bool IsPdfGenerator() const override { return true; }
  bool DoBeforeCompile() override;
  bool DoFinishReport() override;
  void DoOnDrawCheckpoints(doclayout::TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int anItemNo, int aX,
                           int aY) override;
  void DoOnDrawHyperLinks(doclayout::TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int anItemNo,
                          const QRect& aRect) override;

  // The engine hooks: empty, or true, here.
  virtual void PDFEngineCheckpoint(TVlxGeneratorBaseReportCheckPoint& aCheckpoint) { (void)aCheckpoint; }
  virtual void PDFEngineAddLinkToCheckpoint(int aPageNumber, const QString& aCheckpointName, double aLeft, double aTop,
                                            double aRight, double aBottom, double aTargetTop) {
    (void)aPageNumber, (void)aCheckpointName, (void)aLeft, (void)aTop, (void)aRight, (void)aBottom, (void)aTargetTop;
  }
  virtual void PDFEngineAddLinkToInternet(const QString& anUrl, double aLeft, double aTop, double aRight,
                                          double aBottom) {
    (void)anUrl, (void)aLeft, (void)aTop, (void)aRight, (void)aBottom;
  }
  virtual void PDFEngineNewPage() {}
  virtual void PDFEngineAddTocItem(TVlxGeneratorBaseReportCheckPoint& aCheckpoint, const QString& aTitle,
                                   int aParentIndex, int aPageNumber, double aTop) {
    (void)aCheckpoint, (void)aTitle, (void)aParentIndex, (void)aPageNumber, (void)aTop;
  }
  virtual void PDFEngineAddTocItemUrl(TVlxGeneratorBaseReportCheckPoint& aCheckpoint, const QString& aTitle,
                                      int aParentIndex, const QString& anUrl) {
    (void)aCheckpoint, (void)aTitle, (void)aParentIndex, (void)anUrl;
  }
  virtual bool PDFEngineCreate() { return true; }
  virtual bool PDFEngineDestroy() { return true; }
  virtual void PDFEngineEndPage() {}
  virtual canvas::IZVCanvas* PDFEngineCanvas() { return nullptr; }
  virtual bool PDFEngineStart() { return true; }
  virtual bool PDFEngineStop() { return true; }
  virtual void PDFEngineUpdate() {}
  // Removes what a run that failed after the start wrote; nothing here.
  virtual void PDFEngineDiscardOutput() {}
  // The file the engine writes: the output's temporary name while the report is finished.
  QString FEngineFileName;

 private:
  void SetupHeadersFooters();
  void DrawPdfPage(canvas::IZVCanvas& aCanvas, bool aCollecting);
  void WriteLinksToCheckpointsForCurrentPage();
  void WriteLinksToInternetForCurrentPage();
  void SavePdfToc();
  bool RunPages();

  std::vector<TVlxGeneratorPdfLinkToCheckpoint> FLinksToCheckpoints;
  std::vector<TVlxGeneratorPdfLinkToInternet> FLinksToInternet;
  // Header normal, first, even; footer normal, first, even.
  doclayout::TZVReportHelper* FReportParts[6] = {};
};

class TVlxGeneratorPdfNative : public TVlxGeneratorPdf {
 public:
  explicit TVlxGeneratorPdfNative(const TVlxGenerationContext& aContext);
  ~TVlxGeneratorPdfNative() override;
  pdf::TpwPDFEngine* Engine() const { return FPDFEngine.get(); }

 protected:
  void PDFEngineAddLinkToCheckpoint(int aPageNumber, const QString& aCheckpointName, double aLeft, double aTop,
                                    double aRight, double aBottom, double aTargetTop) override;
  void PDFEngineAddLinkToInternet(const QString& anUrl, double aLeft, double aTop, double aRight,
                                  double aBottom) override;
  void PDFEngineNewPage() override;
  void PDFEngineAddTocItem(TVlxGeneratorBaseReportCheckPoint& aCheckpoint, const QString& aTitle, int aParentIndex,
                           int aPageNumber, double aTop) override;
  void PDFEngineAddTocItemUrl(TVlxGeneratorBaseReportCheckPoint& aCheckpoint, const QString& aTitle, int aParentIndex,
                              const QString& anUrl) override;
  bool PDFEngineCreate() override;
  bool PDFEngineDestroy() override;
  canvas::IZVCanvas* PDFEngineCanvas() override;
  bool PDFEngineStart() override;
  bool PDFEngineStop() override;
  void PDFEngineUpdate() override;
  void PDFEngineDiscardOutput() override;

 private:
  // A link annotation on the current page (the engine takes it); a failure is only written to the
  // debug log.
  void AddLinkAnnotation(const QString& aTitle, double aLeft, double aTop, double aRight, double aBottom,
                         std::unique_ptr<pdf::TpwAnnotAction> anAction);
  std::unique_ptr<pdf::TpwPDFEngine> FPDFEngine;
  QStringList FEngineFiles;
};

}  // namespace vlx::generation
