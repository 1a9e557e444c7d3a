/*
 * Keeps or drops marked stretches of a document according to the tags of the running build. One
 * pass over the items turns each marker into a point holding the condition and exclusion lists in
 * force after it; a second pass takes the points from last to first and deletes the stretches that
 * the build's tags do not select. Other functions gather those tags from the session and the
 * generator, or insert new markers at the caret.
 */
#include "editing/conditionals.h"

#include "data/connection/service_access.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics_ex.h"
#include "document/model/zvdata.h"
#include "editing/caret_insert_p.h"
#include "editing/delimited_list.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "services/debug_logging_service.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

QStringList Split(const QString& aText) { return ReadStrictDelimitedList(aText, u','); }

bool Intersects(const QStringList& aTags, const QStringList& aSet) {
  for (const QString& tag : aTags)
    if (aSet.contains(tag, Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

// The lists c and e carry over from marker to marker, so ELSE depends on what came before it. IF
// A,B leaves e empty; the ELSE after it copies A,B into e, and a second ELSE clears e again. An
// unrecognised operation leaves both lists as they were but still starts a new section.
std::vector<TConditionPoint> CollectConditionPoints(const data::TVlxProjectScope& aProject, TCustomZVData& aData) {
  data::TVlxBuildsTagsEx& tags = aProject.BuildsTagsEx();
  QStringList c, e;
  tags.ConditionReset(&c);
  std::vector<TConditionPoint> points;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const auto* marker = dynamic_cast<const TVlxZVItemConditional*>(aData.GetItem(i));
    if (!marker) continue;
    const QString op = marker->Operation().toUpper();
    const QStringList condition = Split(marker->Condition());
    if (op == u"IF") {
      c.clear();
      for (const QString& tag : condition) tags.ConditionAdd(tag, &c);
      e.clear();
    } else if (op == u"IF NOT") {
      tags.ConditionReset(&c);
      e.clear();
      for (const QString& tag : condition) {
        if (!e.contains(tag, Qt::CaseInsensitive)) e << tag;
        tags.ConditionRemove(tag, &c);
      }
    } else if (op == u"ELSE") {
      if (!e.isEmpty()) e.clear();
      else e = c;
      tags.ConditionInvert(&c);
    } else if (op == u"END") {
      e.clear();
      tags.ConditionReset(&c);
    }
    points.push_back({i, WriteStrictDelimitedList(c, u','), WriteStrictDelimitedList(e, u','), QString()});
  }
  return points;
}

void ProcessConditionals(const data::TVlxProjectScope& aProject, TCustomZVData& aData,
                         const QStringList& aBuildTags) {
  const std::vector<TConditionPoint> points = CollectConditionPoints(aProject, aData);
  // Going backwards keeps the earlier indices valid. With markers at 2, 5 and 9 among 12 items,
  // the sections are tested as 9 to 11, 5 to 8 and 2 to 4, and a dropped section takes its marker
  // with it.
  for (std::size_t k = points.size(); k-- > 0;) {
    const TConditionPoint& p = points[k];
    bool kept;
    // Exclusion wins over the condition: under IF NOT A, a build tagged A and B loses the section
    // even when B is still in the condition list.
    if (Intersects(Split(p.ForcedExclusionList), aBuildTags)) kept = false;
    else kept = Intersects(Split(p.ConditionText), aBuildTags);
    if (kept) continue;
    const int end = k + 1 < points.size() ? points[k + 1].ItemIndex : aData.ItemCount();
    aData.DeleteItems(p.ItemIndex, end - p.ItemIndex);
  }
}

QStringList CurrentBuildTags(const data::TVlxProjectScope& aProject) {
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(&aProject.Session());
  if (!gen.Runs()) return {};
  QStringList tags;
  data::TVlxDataSession& session = aProject.Session();
  const QString build = session.VlxCurrentBuildIdHook ? session.VlxCurrentBuildIdHook() : QString();
  if (!build.isEmpty()) tags = aProject.BuildsTags().GetTagsAssociatedWithBuild(build);
  tags << gen.Kind();
  return tags;
}

void InsertCondition(TCustomZediVeru* anEditor, const QString& anOperation, const QString& aCondition) {
  if (!anEditor || !anEditor->IsEditor()) return;
  try {
    const QString op = anOperation.toUpper(), condition = aCondition.toUpper();
    auto marker = std::make_unique<TVlxZVItemConditional>(&anEditor->RVData(), op, 0);
    marker->SetOperation(op);
    marker->SetCondition(condition);
    InsertItemAtCaret(*anEditor, op + u' ' + condition, std::move(marker));
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(
          e, QStringLiteral("TVlxEditor.InsertCondition(OBJECT, \"%1\", \"%2\")").arg(anOperation, aCondition));
    throw;
  }
}

void ProcessConditionalsForCurrentBuild(const data::TVlxProjectScope& aProject, TCustomZediVeru* aControl) {
  // The generator check matters: with none running the tag list is empty, no section would match,
  // and everything from the first marker on would be deleted.
  if (!aControl || !aControl->IsEditor() || !TVlxItemGenerator::Of(&aProject.Session()).Runs()) return;
  try {
    aControl->Format();
    ProcessConditionals(aProject, aControl->RVData(), CurrentBuildTags(aProject));
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(e, QStringLiteral("TVlxEditor.ProcessConditionalsForCurrentBuild"));
    throw;
  }
}

}  // namespace vlx::editing
