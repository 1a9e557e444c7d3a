// The template manager's page of a report template ("word", "pdf"), without a window: the page
// set-up, the cover, the headers and footers and the two sets of nine level looks over the model
// TVlxReportTemplate. Every change is held in the model and marks the manager's template modified;
// the manager writes the model when it saves. A read-only template refuses every change.
#pragma once

#include <QString>
#include <QStringList>

#include "generation/generator_types.h"
#include "generation/report_template.h"

namespace vlx::model {
class TCustomZVData;
}

namespace vlx::app {

class TVlxTemplateManager;

class TVlxReportTemplatePage {
 public:
  explicit TVlxReportTemplatePage(TVlxTemplateManager& aManager);

  void Load(const generation::TVlxTemplateInfo& aTemplate);
  void Reset() { FModel.Reset(); }
  void Save(const QString& anIniFilePath) const { FModel.SaveToIniFile(anIniFilePath); }
  generation::TVlxReportTemplate& Model() { return FModel; }
  bool ReadOnly() const;

  // Page settings.
  // The 41 paper size names in their order, "Custom" last.
  static QStringList PaperSizeNames();
  // The name equal to PaperSize ignoring case, else the last (Custom).
  int PaperSizeIndex() const;
  // The custom width and height fields are enabled only for Custom.
  bool CustomSizeEnabled() const;
  void SetPaperSize(int anIndex);
  void SetLandscape(bool isLandscape);
  enum class TNumber {
    PaperWidth,
    PaperHeight,
    MarginTop,
    MarginBottom,
    MarginLeft,
    MarginRight,
    HeaderFromTop,
    FooterFromBottom
  };
  double Number(TNumber aWhich) const;
  void SetNumber(TNumber aWhich, double aValue);

  // Cover, headers and footers. Rows 0 to 2 are the headers (default, first page, even pages),
  // 3 to 5 the footers.
  static QStringList PartRowCaptions();
  QByteArray& PartStream(int aRow);
  // The content editor popup on the cover (aRow -1) or a row's stream.
  bool EditPart(int aRow);
  bool ClearPart(int aRow);
  // Rows 1, 2, 4 and 5: their "Specific ..." box; the default rows are always enabled.
  bool IsSpecific(int aRow) const;
  void SetSpecific(int aRow, bool isChecked);
  bool PartLinksEnabled(int aRow) const;

  // The level views: the text of level i (0 to 8) and the text layout dialog on it.
  QString LevelText(bool isToc, int aLevel) const;
  // The view's document: a paragraph per level in its look (the text a link), tagged with the
  // level; a contents level with page numbers also gets a right tab with its leader at
  // aTextWidth - 1 (less the right indent) and "123". The view's style sheet is cleared first.
  void BuildLevelView(model::TCustomZVData& aData, bool isToc, int aTextWidth) const;
  // The level of a clicked item's tag; -1 for none or one outside 0 to 8.
  static int LevelOfTag(const QString& aTag);
  bool EditLevel(bool isToc, int aLevel);

 private:
  void Changed();
  generation::TVlxReportTemplateHeadersFootersInfo& Part(int aRow);

  TVlxTemplateManager& FManager;
  generation::TVlxReportTemplate FModel;
  generation::TVlxTemplateInfo FTemplate;
};

}  // namespace vlx::app
