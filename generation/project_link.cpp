/*
 * Answers generation's questions about the open project, from replaceable functions or from the
 * session's business objects. Each accessor tries its function in the link first and, if that is
 * empty, checks the session pointers before using them.
 */
#include "generation/project_link.h"

#include <utility>

#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_topics.h"

namespace vlx::generation {

namespace {

// Made on first use, so it is ready even for a caller that runs during static initialisation.
TVlxGenerationProjectLink& Link() {
  static TVlxGenerationProjectLink link;
  return link;
}

}  // namespace

const TVlxGenerationProjectLink& GenerationProjectLink() { return Link(); }

void SetGenerationProjectLink(TVlxGenerationProjectLink aLink) { Link() = std::move(aLink); }

namespace {
// Stands for a missing row: no stored value holds it.
const QString kNoMetaRow = QStringLiteral("\x01\x02no row\x02\x01");
}  // namespace

std::optional<QString> ProjectBuildMetaValue(data::TVlxDataSession* aSession, const QString& aBuildId,
                                             const QString& aKey) {
  // An installed function has the last word: its nullopt is returned as it is, without asking the
  // session.
  if (const auto& read = Link().BuildMetaValue) return read(aBuildId, aKey);
  if (!aSession || !aSession->VlxBuildsMeta || aBuildId.isEmpty()) return std::nullopt;
  // The marker as default keeps a missing row (nullopt) apart from a row that stores an empty
  // string.
  const QString value = aSession->VlxBuildsMeta->GetItemMetaStringValue(aBuildId, aKey, kNoMetaRow);
  if (value == kNoMetaRow) return std::nullopt;
  return value;
}

void SetProjectCurrentTopic(data::TVlxDataSession* aSession, const QString& aTopicId) {
  if (const auto& set = Link().SetCurrentTopic) {
    set(aTopicId);
    return;
  }
  if (aSession && aSession->VlxTopics) aSession->VlxTopics->SetCurrentTopic(aTopicId);
}

int ProjectCharset(data::TVlxDataSession* aSession) {
  if (const auto& read = Link().ProjectCharset) return read();
  // The charset is asked for only while a project is open; otherwise the fallback below applies.
  if (aSession && aSession->VlxProjects && aSession->VlxProjects->GetProjectIsOpen())
    return aSession->VlxProjects->GetProjectCharset();
  return 1;
}

}  // namespace vlx::generation
