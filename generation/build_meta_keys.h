// Every key of the build meta table that the generation window edits and the generators read
// (the CHM window and the PDF output), with its type and default: an absent key reads as its
// default, everywhere. The prefixed families (template variables by their id, "VarOverride_",
// "ProjectSettingsOverride_", "DateTimeOverride_") are the data layer's.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxFuncBaseMetaWithId;
}

namespace vlx::generation {

enum class TVlxBuildMetaType { bmText, bmInteger, bmBoolean, bmList };

struct TVlxBuildMetaKey {
  const char* Key;
  TVlxBuildMetaType Type;
  // Integers in decimal, Booleans "1" or "0", lists "|"-separated.
  const char* Default;
};

// In the order of the window's tabs: the CHM window, then the PDF output.
const std::vector<TVlxBuildMetaKey>& BuildMetaKeys();
// The entry of aKey (exact); raises for a key the table does not hold.
const TVlxBuildMetaKey& BuildMetaKey(const QString& aKey);

// A build's value of a table key, its default when the build has none (aMeta may be null).
int BuildMetaInt(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey);
bool BuildMetaBool(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey);
QString BuildMetaText(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey);
// A list key absent gives its default list; a stored empty list stays empty.
QStringList BuildMetaList(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey);

}  // namespace vlx::generation
