// What the project data client asks of the layers above it, installed on the run's data session
// by the layer that knows the answer (the start-up loader, the window). Every function may be
// unset; each says what an unset one answers.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

namespace vlx::services {
class TVlxImageList;
}

namespace vlx::data {

// The user interface's current topic (the designed topics table's current row); the window
// layer installs it. Unset: the current row of the data connection's designed topics table.
using TVlxCurrentTopicFn = std::function<QString()>;

// The build id of the running generation; installed by the generation layer. Empty (or unset):
// no build runs and only the visibility counts.
using TVlxCurrentBuildIdFn = std::function<QString()>;

// The tag and status rules of builds; installed by the layer that owns build tags and statuses.
// An unset rule includes every topic. Version() must change whenever an answer of the two may
// have changed (unset: answers never change).
struct TVlxTopicBuildRules {
  std::function<bool(const QString& aTopicId, const QString& aBuildId)> IsTopicIncludedByTags;
  std::function<bool(const QString& aTopicId, const QString& aBuildId)> IsTopicIncludedByStatus;
  std::function<std::uint64_t()> Version;
};

// What the builds objects need of the template catalogue (generation layer, which installs it):
// the name of a kind's default template, and the file extension of the template found by name
// and kind. A missing function answers "".
struct TVlxBuildTemplateLookup {
  std::function<QString(const QString& aKind)> DefaultTemplateName;
  std::function<QString(const QString& aTemplateName, const QString& aKind)> TemplateExtension;
};

// What the item pictures need of the program beyond the running generator; the loader installs
// it. A missing function answers null.
struct TVlxLibraryPictureHooks {
  // The general module's large image list (the placeholder's icon 32); may answer null.
  std::function<const services::TVlxImageList*()> LargeImageList;
};

// What the topic clipboard needs of the editor (the editing layer installs it). Unset: bodies
// travel and are stored as they are.
struct TVlxTopicClipboardBodies {
  // A stored body as it travels, with its pictures' data inside.
  std::function<QByteArray(const QByteArray& aBody)> ForCopy;
  // Raises when a pasted body cannot be read; changes nothing.
  std::function<void(const QByteArray& aBody)> Check;
  // Stores a pasted body as the topic's pending body: links to copied topics rewritten through
  // the map of old to new ids, pictures that name no library item taken into the library.
  std::function<void(const QString& aTopicId, const QByteArray& aBody, const QHash<QString, QString>& anOldToNew)>
      Store;
};

}  // namespace vlx::data
