// The reporters of the project analyser: hyperlinks and anchors, counts, uses of library items and
// keyword associations. Each resets its results in Starting, never stops the walk and never asks
// for the topic to be stored back; the results are read from the fields after Analyze.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "import/analyzer/analyzer.h"

namespace vlx::import {

struct TVlxAnalyzerReporterLinkInfo {
  QString Caption, Info, TopicId;
  int LinearPos = 0, SelStart = 0, SelLength = 0;
};

struct TVlxAnalyzerReporterLibItemInfo {
  QString Id, Caption, Extension;
  int Kind = 0, Source = 0;
  QStringList UsedInPlaces;
};

struct TVlxZvItemSelection {
  QString TopicId;
  int SelectionStart = 0, SelectionLength = 0;
  QString MisspelledWord;
};

struct TVlxAnalyzerReporterKeywordsInfo {
  QString Id, Caption;
  QStringList UsedInTopics;
};

// "<Broken>": the caption of a referenced library item that is not found.
QString AnalyzerBrokenMarker();
// Linear positions of an item in its topic's document: start (offset 1 of a text, 0 of another
// item) and length (to the end offset of the item).
int AnalyzerItemStart(TVlxAnalyzerLinearPositions& aPositions, vlx::model::TCustomZVData& aZVData, int anItemNo);
int AnalyzerItemLength(TVlxAnalyzerLinearPositions& aPositions, vlx::model::TCustomZVData& aZVData, int anItemNo);
// Plain and hot pictures, image maps and barcodes: their item text names the library item.
bool AnalyzerIsPictureStyle(std::int32_t aStyleNo);
// Whether the item is a hyperlink (its jump property).
bool AnalyzerItemIsLink(vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem);
// The library item an item refers to: a library reference's tag without its link target, a
// picture's item text; empty for any other item.
QString AnalyzerReferencedLibItemId(vlx::model::TCustomZVData& aZVData, int anItemNo);

// Every non-empty "libpicture" setting of the builds' templates, in build order: (build id,
// variable id, value). The template folders are rescanned first.
void AnalyzerForEachBuildPictureSetting(
    const TVlxImportContext& aContext,
    const std::function<void(const QString& aBuildId, const QString& aVariableId, const QString& aValue)>& aVisit);

class TVlxAnalyzerReporterLinks : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  void CallBack(const QString& aTopicId, vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem,
                int anItemNo, bool& aDoContinue) override;
  void Starting() override;

  std::vector<TVlxAnalyzerReporterLinkInfo> FAnchors;
  std::vector<TVlxAnalyzerReporterLinkInfo> FLinks;
};

class TVlxAnalyzerReporterCounter : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  void CallBack(const QString& aTopicId, vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem,
                int anItemNo, bool& aDoContinue) override;
  void Starting() override;

  int FAnchorCount = 0;
  int FCharacterCount = 0;
  int FKeywordCount = 0;
  int FLibItemBarcodeCount = 0;
  int FLibItemDocumentCount = 0;
  int FLibItemHtmlCodeCount = 0;
  int FLibItemImageMapCount = 0;
  int FLibItemMovieCount = 0;
  int FLibItemPictureCount = 0;
  int FLibItemSnippetCount = 0;
  int FLibItemVariableCount = 0;
  int FLinkCount = 0;
  int FParagraphCount = 0;
};

class TVlxAnalyzerReporterLibraryItems : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  // Only items of these kinds are listed; empty: all kinds.
  void IncludeOnly(const QList<int>& aKindList) { FIncludingOnly = aKindList; }
  void CallBack(const QString& aTopicId, vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem,
                int anItemNo, bool& aDoContinue) override;
  void Starting() override;

  QList<int> FIncludingOnly;
  // By library item id.
  QMap<QString, TVlxAnalyzerReporterLibItemInfo> FLibItemList;

 private:
  TVlxAnalyzerReporterLibItemInfo& EntryOf(const QString& anId);
};

class TVlxAnalyzerReporterKeywords : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  void Starting() override;

  // By keyword id.
  QMap<QString, TVlxAnalyzerReporterKeywordsInfo> FKeywordsList;
};

// Counts every word of each topic and lists the misspelled ones (the project's enabled
// dictionaries; words of link text are never checked).
class TVlxAnalyzerReporterWordsAndSpelling : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  void ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId) override;
  void Starting() override;

  QString FCurrentTopicId;
  std::vector<TVlxZvItemSelection> FMisspelledWordList;
  editing::TCustomZediVeruEdit* FRvEditor = nullptr;
  quint32 FWordCount = 0;
};

}  // namespace vlx::import
