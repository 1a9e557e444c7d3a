/*
 * Hands out free values from two hashes and two running maxima held in memory, appends the topic's
 * row under the root, then feeds the stored values back so that the next call sees them as taken.
 * The caches count as current only while the project id and the number of topics equal those
 * recorded at the last fill; each creation compares them first and refills on a difference. A
 * creation raises the recorded count itself, so a batch does not reload after its own rows.
 */
#include "data/topics/func_topics_fast.h"

#include <algorithm>

#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_tree_p.h"
#include "services/strings.h"
#include "shared/schema/datasets.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

TVlxTopics_Fast::TVlxTopics_Fast(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxTreeFuncBase(aSession, aDataTable),
      FTopics(std::make_unique<TVlxTopics>(aSession, aDataTable)),
      FSvcStrings(ResolveStringsService()) {
  FCachedHelpIds.reserve(100);
  FCachedHelpContext.reserve(100);
}

TVlxTopics_Fast::~TVlxTopics_Fast() = default;

void TVlxTopics_Fast::RefreshCache() {
  if (!FDataTable || !FDataTable->Active()) return;
  const TVlxTopicsInfoArray topics = FTopics->GetTopicList(false);
  FCachedHelpIds.clear();
  FCachedHelpContext.clear();
  // Both maxima start at 0 and only grow, so negative stored values are ignored and a project
  // without topics below the root hands out order 1 and automatic help context 1.
  FCachedMaxHelpContext = 0;
  FCachedMaxOrder = 0;
  for (const TVlxTopicsInfo& topic : topics) {
    if (topic.Id.isEmpty()) continue;  // a row the tree walk does not reach
    FCachedMaxOrder = std::max(FCachedMaxOrder, topic.Order);
    FCachedMaxHelpContext = std::max(FCachedMaxHelpContext, topic.HelpContext);
    const QString key = topic.HelpId.toCaseFolded();
    // QHash::insert replaces an existing value, so the contains test is what keeps the first topic
    // of a shared id.
    if (!FCachedHelpIds.contains(key)) FCachedHelpIds.insert(key, topic.Id);
    if (!FCachedHelpContext.contains(topic.HelpContext)) FCachedHelpContext.insert(topic.HelpContext, topic.Id);
  }
  FCacheFilled = true;
  FCachedProjectId = Session().CurrentProjectId();
  FCachedRowCount = FTopics->GetTopicCount();
}

bool TVlxTopics_Fast::CacheIsCurrent() {
  return FCacheFilled && FCachedProjectId == Session().CurrentProjectId() &&
         FCachedRowCount == FTopics->GetTopicCount();
}

QString TVlxTopics_Fast::CreateTopic_Fast(const QString& aTopicCaption, int aTopicKind, const QString& aTopicUrlLink,
                                          const QString& aTopicHelpId, int aTopicHelpContext) {
  return Frame<QString>(
      FormatTitle("CreateTopic_Fast(\"%s\", %d, \"%s\", \"%s\", %d)",
                  {aTopicCaption, aTopicKind, aTopicUrlLink, aTopicHelpId, aTopicHelpContext}),
      QString(), [&] {
        if (!CacheIsCurrent()) RefreshCache();
        const QString id = CreateNewId(32);
        // The candidate is case-folded like the cache keys; without that, "Intro" would pass as
        // free beside an existing "intro".
        const QString helpId =
            UniqueHelpId(FSvcStrings->FilterHelpId(aTopicHelpId.isEmpty() ? aTopicCaption : aTopicHelpId),
                         [&](const QString& aCandidate) { return FCachedHelpIds.contains(aCandidate.toCaseFolded()); });
        int helpContext = aTopicHelpContext;
        // With a highest context of 40, a request of -1 or of a taken 12 gives 41, while a free 50
        // is kept and raises the maximum, so the next automatic one is 51.
        if (helpContext < 0 || FCachedHelpContext.contains(helpContext)) {
          helpContext = ++FCachedMaxHelpContext;
        } else {
          FCachedMaxHelpContext = std::max(FCachedMaxHelpContext, helpContext);
        }
        TMemDataTable& table = *FDataTable;
        table.Append();
        PostOrCancel(table, [&] {
          table.SetValue(schema::topics_caption, TValue(aTopicCaption));
          table.SetValue(schema::topics_idtopics, TValue(id));
          table.SetValue(schema::topics_idparent, TValue(QString::fromUtf16(RootTopicId)));
          // The low byte is read as signed: 2 stays 2, but 255 is stored as -1.
          table.SetValue(schema::topics_kind, TValue(int(static_cast<signed char>(aTopicKind & 0xFF))));
          table.SetValue(schema::topics_urllink, TValue(aTopicUrlLink));
          table.SetValue(schema::topics_order, TValue(FCachedMaxOrder + 1));
          table.SetValue(schema::topics_helpid, TValue(helpId));
          table.SetValue(schema::topics_helpcontext, TValue(helpContext));
        });
        // The values are read back by the new id, so the caches record what the table really holds
        // rather than what was passed in.
        const QList<TValue> stored =
            table.Lookup(QStringLiteral("idtopics"), {TValue(id)}, QStringLiteral("helpid;helpcontext"));
        if (stored.size() == 2) {
          FCachedHelpIds.insert(stored[0].Text().toCaseFolded(), id);
          FCachedHelpContext.insert(stored[1].Int(), id);
        }
        // Reached only after a successful post, so a failed creation leaves order and row count
        // matching the table; a help context already drawn is skipped.
        ++FCachedMaxOrder;
        ++FCachedRowCount;
        return id;
      });
}

}  // namespace vlx::data
