// The reporters of the project analyser: hyperlinks and anchors, counts, uses of library items and
// keyword associations. Each resets its results in Starting, never stops the walk and never asks
// for the topic to be stored back; the results are read from the fields after Analyze.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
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

struct TVlxAnalyzerReporterKeywordsInfo {
  QString Id, Caption;
  QStringList UsedInTopics;
};

// "<Broken>": the caption of a referenced library item that is not found.
QString AnalyzerBrokenMarker();
// Linear positions of an item in its topic's document: start (offset 1 of a text, 0 of another
// item) and length (to the end offset of the item).
int AnalyzerItemStart(vlx::model::TCustomZVData& aZVData, int anItemNo);
int AnalyzerItemLength(vlx::model::TCustomZVData& aZVData, int anItemNo);
// Whether the item is a hyperlink (its jump property).
bool AnalyzerItemIsLink(vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem);
// The library item an item refers to: a library reference's tag without its link target, a
// picture's item text; empty for any other item.
QString AnalyzerReferencedLibItemId(vlx::model::TCustomZVData& aZVData, int anItemNo);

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

}  // namespace vlx::import
