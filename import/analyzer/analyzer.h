// The project analyser (TVlxAnalyzer): loads the body of every normal topic into one hidden
// editor and shows it to its registered reporters, first whole, then item by item from the last
// item to the first (table cells before their table). A reporter may change the document and ask
// for it to be stored back as the topic's pending content. Main thread only; a run is not
// re-entered.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

#include "data/builds/func_builds.h"
#include "data/topics/func_topics.h"
#include "import/import_session.h"

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model
namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::import {

class TVlxAnalyzer;

// Linear positions (breaks of 2) in one document, the same as ItemPosToLinear gives, in constant
// time once the item list holding the place has been measured; ItemPosToLinear sums every item
// before the place, which made a topic's positions quadratic in its items. An item list is
// measured at its first question, so changes the walk makes to the item it is at, or to items
// after it, never stale the answers for the items before it. Clear for another document.
class TVlxAnalyzerLinearPositions {
 public:
  static constexpr int kBreakLen = 2;
  void Clear() { FLists.clear(); }
  int Of(vlx::model::TCustomZVData& aZVData, int anItemNo, int anOffset);

 private:
  struct TList {
    int Start = 0;            // position of the list's start, its first break included
    std::vector<int> Before;  // lengths of the items before each item
  };
  std::unordered_map<const vlx::model::TCustomZVData*, TList> FLists;
};

// A reporter registers itself with its analyser on construction and unregisters on destruction.
// The owner frees the reporters before the analyser.
class TVlxAnalyzerReporter {
 public:
  explicit TVlxAnalyzerReporter(TVlxAnalyzer* aParent);
  virtual ~TVlxAnalyzerReporter();
  TVlxAnalyzerReporter(const TVlxAnalyzerReporter&) = delete;
  TVlxAnalyzerReporter& operator=(const TVlxAnalyzerReporter&) = delete;

  // One item of the walk; leaving aDoContinue false ends the walk of the item's list.
  virtual void CallBack(const QString& aTopicId, vlx::model::TCustomZVData& aZVData,
                        vlx::model::TCustomZVItemInfo& anItem, int anItemNo, bool& aDoContinue);
  // Whether the topic just walked is stored back.
  virtual bool DoSaveBack();
  // End hook; the analyser never calls it.
  virtual void Finished();
  // The topic's whole document, before its item walk.
  virtual void ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId);
  // Start of every run: results are reset here.
  virtual void Starting();

  TVlxAnalyzer* Parent() const { return FParent; }

 protected:
  TVlxAnalyzer* FParent;

 private:
  friend class TVlxAnalyzer;
};

// (Sender, position, maximum)
using TVlxAnalyzerProgress = std::function<void(TVlxAnalyzer& aSender, int aPosition, int aMax)>;

class TVlxAnalyzer {
 public:
  explicit TVlxAnalyzer(const TVlxImportContext& aContext);
  ~TVlxAnalyzer();
  TVlxAnalyzer(const TVlxAnalyzer&) = delete;
  TVlxAnalyzer& operator=(const TVlxAnalyzer&) = delete;

  void RegisterReporter(TVlxAnalyzerReporter* aReporter);
  void UnregisterReporter(TVlxAnalyzerReporter* aReporter);
  // One run; false when an exception was raised during it (logged under "TVlxAnalyzer.Analyze").
  bool Analyze();
  // The caption of a topic of the last run's list, or of the root topic; empty when none.
  QString GetTopicCaptionForTopicId(const QString& aTopicId) const;
  // The name of a build of the last run's list; empty when none.
  QString GetBuildCaptionForBuildId(const QString& aBuildId) const;

  const TVlxImportContext& Context() const { return FContext; }
  const std::vector<TVlxAnalyzerReporter*>& Reporters() const { return FAnalyzerReporterList; }
  const QString& CurrentTopicId() const { return FCurrentTopicId; }
  const data::TVlxBuildInfoArray& BuildList() const { return FBuildList; }
  // Without the root topic, in table-of-contents order.
  const data::TVlxTopicsInfoArray& TopicList() const { return FTopicList; }
  // Positions in the document of the topic being walked.
  TVlxAnalyzerLinearPositions& LinearPositions() { return FLinearPositions; }

  TVlxAnalyzerProgress FOnProgress;

 private:
  void DoProgress(int aPosition, int aMax);
  void WalkTopic(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId, bool aLoaded);
  // false when a reporter stopped the walk of this list.
  bool WalkList(vlx::model::TCustomZVData& aZVData);

  TVlxImportContext FContext;
  std::vector<TVlxAnalyzerReporter*> FAnalyzerReporterList;
  QString FCurrentTopicId;
  data::TVlxBuildInfoArray FBuildList;
  data::TVlxTopicsInfoArray FTopicList;
  // Topic id to its first index in FTopicList, so that resolving every link of a run stays linear.
  QHash<QString, std::size_t> FTopicIndex;
  QString FRootTopicId;
  QString FRootTopicCaption;
  TVlxAnalyzerLinearPositions FLinearPositions;
};

}  // namespace vlx::import
