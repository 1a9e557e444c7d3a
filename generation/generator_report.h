// The common base of the paginated builds (Word, PDF): one document built in a hidden editor from
// the report template (cover, table of contents, every generated topic with its heading, markers
// and an anchor per topic), moved into a report helper with the template's headers and footers,
// then paginated and written by the subclass (DoFinishReport).
//
// Geometry is kept in pixels at 96 per inch and scaled to DpiTarget. While Compile runs the
// layout's measuring and table seams are installed, so the model's items measure with the faces
// the pages are drawn in.
#pragma once

#include <QRect>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

#include "data/topics/func_topics.h"
#include "generation/generator_base.h"
#include "generation/report_template.h"

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model
namespace vlx::doclayout {
class TZVReportHelper;
class TZVLayoutSeams;
}  // namespace vlx::doclayout
namespace vlx::canvas {
class IZVCanvas;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
class TCustomZediVeru;
class TVlxDocumentPipeline;
class TVlxEditor;
}  // namespace vlx::editing

namespace vlx::generation {

// Writes a failure to the debug log under a title.
void DebugLogReportException(const std::exception& E, const QString& aTitle);
// Runs a step of a report generator; a failure is written to the debug log under the title and
// raised again.
template <class F>
auto ReportStep(const QString& aTitle, F aBody) -> decltype(aBody()) {
  try {
    return aBody();
  } catch (const std::exception& e) {
    DebugLogReportException(e, aTitle);
    throw;
  }
}

// One anchor of the report document.
struct TVlxGeneratorBaseReportCheckPoint {
  TVlxGeneratorBaseReportCheckPoint();
  QString Name;
  QString Id;
  QString AssociatedTopicId;
  bool IsTopicCheckPoint = false;
  int Level = 0;
  int PageIndex = -1;
  double PageTop = 0;
  QString ParentCheckpointName;
  int ParentIndexInToc = -1;
  int RvCheckPointIndex = -1;
  QString Title;
  QString Url;
  bool VisibleInToc = false;
};

class TVlxGeneratorBaseReport : public TVlxGeneratorBase {
 public:
  explicit TVlxGeneratorBaseReport(const TVlxGenerationContext& aContext);
  ~TVlxGeneratorBaseReport() override;

  bool Compile(const QString& aFileName, const QString& aTemplatePath) override;

  // Zero-based page being laid out or drawn; raising it raises the total too.
  int CurrentPageNumber() const override { return FCurrentPageNumber; }
  int TotalPageNumber() const override { return FTotalPageNumber; }
  void SetCurrentPageNumber(int aValue);

  int DpiTarget() const { return FDpiTarget; }
  void SetDpiTarget(int aValue) { FDpiTarget = aValue; }
  double ScaleToDpiTarget(double aValue) const { return FDpiTarget * aValue / 96; }
  int ScaleToDpiTarget(int aValue) const { return aValue * FDpiTarget / 96; }

  // The page (from 1) of a topic's anchor in the paginated document; -1 when not found.
  int GetTopicTitlePageNb(const QString& aTopicId);

  std::vector<std::unique_ptr<TVlxGeneratorBaseReportCheckPoint>>& CheckpointList() { return FCheckpointList; }
  TVlxReportTemplate& TemplateInfo() { return FTemplateInfo; }
  // The report helper that paginates the final document, and that document.
  doclayout::TZVReportHelper* Report() const { return FZVReport; }
  vlx::model::TCustomZVData& ReportDocument() const;
  editing::TCustomZediVeruEdit* HiddenEditor() const { return FZVEditor; }

 protected:
  bool DoBeforeCompile() override;
  bool DoCompile() override;
  bool DoAfterCompile() override;
  // Paginates and writes the output; true here.
  virtual bool DoFinishReport() { return true; }
  virtual void DoOnDrawCheckpoints(doclayout::TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int anItemNo,
                                   int aX, int aY) {
    (void)aSender, (void)aData, (void)anItemNo, (void)aX, (void)aY;
  }
  virtual void DoOnDrawHyperLinks(doclayout::TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int anItemNo,
                                  const QRect& aRect) {
    (void)aSender, (void)aData, (void)anItemNo, (void)aRect;
  }
  // The table of contents' right tab is 14 pixels further left for PDF output.
  virtual bool IsPdfGenerator() const { return false; }

  void AddTopicCheckpoint(const QString& aTopicId);
  // Page numbers of the table of contents from the pagination.
  void UpdatePageNumbers();
  TVlxReportTemplateFontInfo& GetFontInfoForLevel(int aLevel);
  TVlxReportTemplateFontInfo& GetFontInfoForTocLevel(int aLevel);
  // Init on aCanvas and FormatNextPage until the document is on pages, logging aMessage + " #n"
  // per page; CurrentPageNumber ends at the page count.
  void Paginate(vlx::canvas::IZVCanvas& aCanvas, const QString& aMessage);
  // A Boolean template setting of the run.
  bool SettingIsTrue(const QString& aName) const;
  editing::TVlxEditor& Editor() const { return *FEditor; }
  editing::TCustomZediVeruEdit* HeaderFooterEditor(int anIndex) const { return FZVHeadersFooters[anIndex]; }

 private:
  void LoadTemplateInfo();
  void UpdatePageInfoAndStyles();
  void AddMarker(std::unique_ptr<vlx::model::TCustomZVItemInfo> anItem);
  void ResizeFitPictures();
  int PageOfItem(vlx::model::TCustomZVData& aData, int anItemNo) const;

  std::unique_ptr<editing::TVlxEditor> FOwnEditor;
  editing::TVlxEditor* FEditor = nullptr;
  int FCurrentPageNumber = 0;
  int FTotalPageNumber = 0;
  std::vector<std::unique_ptr<TVlxGeneratorBaseReportCheckPoint>> FCheckpointList;
  int FDpiTarget = 96;
  // The document all topics go into, and its pipeline.
  std::unique_ptr<editing::TVlxDocumentPipeline> FPipeline;
  editing::TCustomZediVeruEdit* FZVEditor = nullptr;
  // Header default, first, even; footer default, first, even.
  editing::TCustomZediVeruEdit* FZVHeadersFooters[6] = {};
  doclayout::TZVReportHelper* FZVReport = nullptr;
  TVlxReportTemplate FTemplateInfo;
  data::TVlxTopicsInfoArray FTopicsGenerated;
  data::TVlxTopicsInfoArray FTopicsGeneratedInToc;
  std::unique_ptr<doclayout::TZVLayoutSeams> FSeams;
  bool FPrepared = false;
  bool FCompiled = false;
};

}  // namespace vlx::generation
