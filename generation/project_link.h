// What generation reads of the open project besides the business objects: the build meta rows,
// the current topic and the character set. A member of the link replaces the business objects'
// answer (tests); an empty member asks the business objects of the project open in the session
// handed in, and without a session, a project or the object generation behaves as when no project
// is open (no build meta rows, no current topic, default charset).
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::generation {

struct TVlxGenerationProjectLink {
  // The build meta value of a build under a key (keys compare ignoring case); nullopt when the row
  // is missing.
  std::function<std::optional<QString>(const QString& aBuildId, const QString& aKey)> BuildMetaValue;
  // Makes a topic the current topic of the topics business object.
  std::function<void(const QString& aTopicId)> SetCurrentTopic;
  // The open project's character set (a Windows font charset number).
  std::function<int()> ProjectCharset;
};

// The process-wide link; set by the program at start-up (main thread only).
const TVlxGenerationProjectLink& GenerationProjectLink();
void SetGenerationProjectLink(TVlxGenerationProjectLink aLink);

// Reads through the link, else through the business objects of aSession (may be null).
std::optional<QString> ProjectBuildMetaValue(data::TVlxDataSession* aSession, const QString& aBuildId,
                                             const QString& aKey);
void SetProjectCurrentTopic(data::TVlxDataSession* aSession, const QString& aTopicId);
// 1 (the default charset) when neither the link nor an open project gives one.
int ProjectCharset(data::TVlxDataSession* aSession);

}  // namespace vlx::generation
