/*
 * Runs registered reporters over the topics of a project, using one hidden editor that is refilled
 * for each topic. Analyze reads the topic and build lists, calls Starting, then loads each topic
 * of kind 0 and hands it to WalkTopic, which offers the whole document, walks its items and stores
 * the result if a reporter asks. Caption look-ups answer from the lists of the last run. The
 * linear-position cache belongs to one document and is cleared when that changes.
 */
#include "import/analyzer/analyzer.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <memory>

#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitem.h"
#include "document/model/zvroot.h"
#include "document/model/zvtable.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"
#include "platform/di/container.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"

namespace vlx::import {

using model::TCustomZVData;
using model::TCustomZVItemInfo;
using model::TZVTableItemInfo;

// ---- linear positions ----

int TVlxAnalyzerLinearPositions::Of(TCustomZVData& aZVData, int anItemNo, int anOffset) {
  constexpr int bl = kBreakLen;
  const auto lead = [](const TCustomZVItemInfo& anItem) { return anItem.SameAsPrev() ? 0 : bl; };
  // Keyed by address, and the editor is reused, so an entry kept from an earlier topic could
  // answer for a new document at the same address; hence the clears in WalkTopic.
  auto [it, added] = FLists.try_emplace(&aZVData);
  TList& list = it->second;
  if (added) {
    TCustomZVData& root = *aZVData.GetAbsoluteRootData();
    if (&root != &aZVData && aZVData.ItemCount() > 0) {
      // A place inside a cell lies past the document's first break, so the answer is the raw
      // position less that break.
      TCustomZVItemInfo& first = *aZVData.GetItem(0);
      int position = 0;
      TCustomZVData::ItemPosToLinear(root, aZVData, bl, position, first.IsTextItem() ? 1 : 0, 0);
      // The return below adds the first item's break and takes 2 off, so both are balanced here: a
      // cell whose new paragraph starts at 40 stores 40 + 2 - 2 = 40, and its first character
      // gives 40 + 2 + 1 - 1 - 2 = 40.
      list.Start = position + bl - lead(first);
    }
    list.Before.resize(static_cast<std::size_t>(aZVData.ItemCount()) + 1);
    for (int i = 0; i < aZVData.ItemCount(); ++i)
      list.Before[static_cast<std::size_t>(i) + 1] =
          list.Before[static_cast<std::size_t>(i)] + aZVData.GetItemLinearLength(i, bl);
  }
  // anItemNo must be an item the list already had when it was measured; the index is not checked.
  const TCustomZVItemInfo& item = *aZVData.GetItem(anItemNo);
  int position = list.Start + list.Before[static_cast<std::size_t>(anItemNo)];
  // Text offsets count from 1. After a first item of length 7, break included, offset 3 in an item
  // that starts a paragraph is 7 + 2 + 3 - 1 = 11, and 9 once the document's first break is taken
  // off.
  if (item.IsTextItem()) position += lead(item) + anOffset - 1;
  else position += anOffset > 0 ? aZVData.GetItemLinearLength(anItemNo, bl) : lead(item);
  return position > 0 ? position - bl : position;
}

// ---- reporter ----

TVlxAnalyzerReporter::TVlxAnalyzerReporter(TVlxAnalyzer* aParent) : FParent(aParent) {
  if (FParent) FParent->RegisterReporter(this);
}

TVlxAnalyzerReporter::~TVlxAnalyzerReporter() {
  if (FParent) FParent->UnregisterReporter(this);
}

void TVlxAnalyzerReporter::CallBack(const QString&, TCustomZVData&, TCustomZVItemInfo&, int, bool&) {}
bool TVlxAnalyzerReporter::DoSaveBack() { return false; }
void TVlxAnalyzerReporter::Finished() {}
void TVlxAnalyzerReporter::ProcessWholeDocument(editing::TCustomZediVeruEdit&, const QString&) {}
void TVlxAnalyzerReporter::Starting() {}

// ---- analyser ----

TVlxAnalyzer::TVlxAnalyzer(const TVlxImportContext& aContext) : FContext(aContext) {}

TVlxAnalyzer::~TVlxAnalyzer() {
  // Reporters left registered must not unregister from a freed analyser.
  for (TVlxAnalyzerReporter* reporter : FAnalyzerReporterList)
    if (reporter) reporter->FParent = nullptr;
}

void TVlxAnalyzer::RegisterReporter(TVlxAnalyzerReporter* aReporter) {
  // A second registration is ignored, so a reporter is not called twice for one item. The order
  // here is the call order, and the list must not change while a loop runs over it, as that would
  // invalidate the iterators.
  if (std::find(FAnalyzerReporterList.begin(), FAnalyzerReporterList.end(), aReporter) == FAnalyzerReporterList.end())
    FAnalyzerReporterList.push_back(aReporter);
}

void TVlxAnalyzer::UnregisterReporter(TVlxAnalyzerReporter* aReporter) {
  const auto it = std::find(FAnalyzerReporterList.begin(), FAnalyzerReporterList.end(), aReporter);
  if (it != FAnalyzerReporterList.end()) FAnalyzerReporterList.erase(it);
}

QString TVlxAnalyzer::GetTopicCaptionForTopicId(const QString& aTopicId) const {
  if (const auto it = FTopicIndex.constFind(aTopicId); it != FTopicIndex.cend()) return FTopicList[it.value()].Caption;
  // Links to the root topic are not broken.
  if (!FRootTopicId.isEmpty() && aTopicId == FRootTopicId) return FRootTopicCaption;
  return QString();
}

QString TVlxAnalyzer::GetBuildCaptionForBuildId(const QString& aBuildId) const {
  for (const data::TVlxBuildInfo& build : FBuildList)
    if (build.Id == aBuildId) return build.Name;
  return QString();
}

void TVlxAnalyzer::DoProgress(int aPosition, int aMax) {
  if (FOnProgress) FOnProgress(*this, aPosition, aMax);
  // Keeps the program responsive during a run. Event handlers therefore run in the middle of the
  // topic loop and must not start Analyze on this object.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool TVlxAnalyzer::WalkList(TCustomZVData& aZVData) {
  // From last to first, so that a reporter removing item i, or adding items after it, does not
  // shift the indices still to come.
  for (int i = aZVData.ItemCount() - 1; i >= 0; --i) {
    TCustomZVItemInfo* item = aZVData.GetItem(i);
    if (!item) continue;
    if (item->StyleNo == model::zvsTable) {
      if (auto* table = dynamic_cast<TZVTableItemInfo*>(item)) {
        model::TZVTableRows& rows = table->Rows();
        for (int r = 0; r < rows.Count(); ++r) {
          model::TZVTableRow* row = rows[r];
          for (int c = 0; c < row->Count(); ++c) {
            model::TZVTableCellData* cell = row->Get(c);
            if (!cell) continue;  // merged into another cell
            // A stop inside a cell ends this list's walk; the caller goes on.
            if (!WalkList(*cell->GetZVData())) return true;
          }
        }
      }
    }
    // A table gets here only when no cell's own list was stopped. With four items and a table at
    // index 2, such a stop leaves items 2, 1 and 0 unshown, while item 3 has already been seen.
    bool doContinue = true;
    for (TVlxAnalyzerReporter* reporter : FAnalyzerReporterList) {
      if (!reporter) continue;
      reporter->CallBack(FCurrentTopicId, aZVData, *item, i, doContinue);
      if (!doContinue) return false;
    }
  }
  return true;
}

void TVlxAnalyzer::WalkTopic(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId, bool aLoaded) {
  FLinearPositions.Clear();
  for (TVlxAnalyzerReporter* reporter : FAnalyzerReporterList)
    if (reporter) reporter->ProcessWholeDocument(anEditor, aTopicId);
  FLinearPositions.Clear();  // the whole-document step may have changed it
  WalkList(anEditor.Document());
  // The first reporter to say yes settles it, since all share one document and one store holds
  // their changes together. Those after it are not asked, so DoSaveBack is no dependable
  // end-of-topic call.
  for (TVlxAnalyzerReporter* reporter : FAnalyzerReporterList) {
    if (!reporter || !reporter->DoSaveBack()) continue;
    // A body that did not load whole is never stored over the stored one.
    if (aLoaded) FContext.Editing.VlxEditor->SetAsTopicContent(&anEditor, aTopicId);
    break;
  }
}

bool TVlxAnalyzer::Analyze() {
  editing::TVlxEditingSession& editingPart = FContext.Editing;
  data::TVlxTopics& topics = FContext.Project.Topics();
  data::TmodDataConnection& connection = FContext.Project.Connection();
  VLX_ASSERT(editingPart.VlxEditor);
  editing::TCustomZediVeruEdit* editor = nullptr;
  // Set once BeginUpdateDataControls has returned, so that the End call below is made just when it
  // has a Begin to match.
  bool bracket = false;
  bool result = false;
  try {
    editor = editingPart.VlxEditor->CreateTemporaryEditor();
    // No picture is fetched from the library during a run.
    editor->RootEvents().OnZVFPictureNeeded = [](const QString&, TCustomZVItemInfo*, int, int, bool) {
      QImage image(1, 1, QImage::Format_RGB32);
      image.fill(Qt::white);
      auto bitmap = std::make_unique<model::TZVBitmap>();
      bitmap->SetImage(image);
      return std::unique_ptr<model::TZVGraphic>(std::move(bitmap));
    };
    connection.BeginUpdateDataControls(data::dcgAll);
    bracket = true;
    FTopicList = topics.GetTopicList(false);
    FTopicIndex.clear();
    // Inserting again would replace the earlier index, so the test keeps the first topic when an
    // id occurs twice.
    for (std::size_t i = 0; i < FTopicList.size(); ++i)
      if (!FTopicIndex.contains(FTopicList[i].Id)) FTopicIndex.insert(FTopicList[i].Id, i);
    FBuildList = FContext.Project.Builds().GetBuildList();
    FRootTopicId = topics.GetProjectTopic();
    FRootTopicCaption = FRootTopicId.isEmpty() ? QString() : topics.GetTopicCaption(FRootTopicId);
    const int count = static_cast<int>(FTopicList.size());
    DoProgress(0, count);
    for (TVlxAnalyzerReporter* reporter : FAnalyzerReporterList)
      if (reporter) reporter->Starting();
    for (int i = 0; i < count; ++i) {
      const data::TVlxTopicsInfo topic = FTopicList[static_cast<std::size_t>(i)];
      FCurrentTopicId = topic.Id;
      // Cleared for every topic, so nothing is left of the one before. A topic of kind 0 without a
      // body is walked as an empty document and counts as loaded, so a reporter may still have it
      // stored.
      editor->Clear();
      editor->Format();
      if (topic.Kind == 0) {
        bool loaded = true;
        if (const std::optional<QByteArray> body = topics.GetTopicContent(topic.Id)) {
          rtl::TBytesStream stream(*body);
          loaded = editingPart.VlxEditor->SetContent(editor, &stream);
          editor->Format();
        }
        WalkTopic(*editor, topic.Id, loaded);
      }
      DoProgress(i + 1, count);
    }
    result = true;
  } catch (const std::exception& E) {
    // A raise from one topic ends the run for the rest; nothing here undoes the topics stored
    // before it.
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogException(E, QStringLiteral("TVlxAnalyzer.Analyze"));
  } catch (...) {
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogException(QStringLiteral("TVlxAnalyzer.Analyze"));
  }
  // Kept apart from the run's own try so that the editor is given back after a failure too, and a
  // raise here does not skip the steps below.
  try {
    if (editor) editingPart.VlxEditor->DestroyTemporaryEditor(editor);
  } catch (...) {
    result = false;
  }
  // Addresses of item lists in the editor just given back must not stay behind as keys.
  FLinearPositions.Clear();
  if (bracket) connection.EndUpdateDataControls(data::dcgAll);
  return result;
}

}  // namespace vlx::import
