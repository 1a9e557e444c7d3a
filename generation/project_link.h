// What generation reads of the open project besides the business objects: the build meta rows,
// the current topic and the character set. A member of the link replaces the business objects'
// answer (tests); an empty member asks the data client's objects, and without them generation
// behaves as when no project is open (no build meta rows, no current topic, default charset).
#pragma once

#include <QString>
#include <functional>
#include <optional>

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

// Reads through the link, else through the business objects.
std::optional<QString> ProjectBuildMetaValue(const QString& aBuildId, const QString& aKey);
void SetProjectCurrentTopic(const QString& aTopicId);
// 1 (the default charset) when no project link gives one.
int ProjectCharset();

}  // namespace vlx::generation
