// What generation needs of the open project, given by the program through callbacks so that this
// layer does not depend on the project data client. Every member may stay empty: generation then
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

// Convenience reads through the link.
std::optional<QString> ProjectBuildMetaValue(const QString& aBuildId, const QString& aKey);
// 1 (the default charset) when no project link gives one.
int ProjectCharset();

}  // namespace vlx::generation
