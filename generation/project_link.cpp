#include "generation/project_link.h"

#include <utility>

namespace vlx::generation {

namespace {

TVlxGenerationProjectLink& Link() {
  static TVlxGenerationProjectLink link;
  return link;
}

}  // namespace

const TVlxGenerationProjectLink& GenerationProjectLink() { return Link(); }

void SetGenerationProjectLink(TVlxGenerationProjectLink aLink) { Link() = std::move(aLink); }

std::optional<QString> ProjectBuildMetaValue(const QString& aBuildId, const QString& aKey) {
  const auto& read = Link().BuildMetaValue;
  return read ? read(aBuildId, aKey) : std::nullopt;
}

int ProjectCharset() {
  const auto& read = Link().ProjectCharset;
  return read ? read() : 1;
}

}  // namespace vlx::generation
