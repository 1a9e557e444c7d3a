// Bookmark names of one save. A checkpoint name or the bookmark of a link inside the document goes
// through one map, so a link and the checkpoint it names get the same bookmark; distinct names
// never share a bookmark (the second of two names that escape alike gets a numeric suffix), equal
// names always do. The RTF and DOCX writers and the program's PAGEREF fields share the map.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace vlx::formats {

// A link target split at "#": a target starting with "#" is all bookmark; a "#" whose left part
// has no "." stays in the address.
void SplitURLBookmark(const QString& aTarget, QString& aAddress, QString& aBookmark);

class TZVBookmarkNameMap {
 public:
  // The bookmark of aName: MakeRtfBookmarkName's form, made unique within the save and kept at 43
  // characters; empty for a name whose form is empty.
  QString Get(const QString& aName);
  void Clear() {
    FNames.clear();
    FUsed.clear();
  }

 private:
  QHash<QString, QString> FNames;
  QSet<QString> FUsed;
};

}  // namespace vlx::formats
