// The document importer: a word-processor or web document (".doc", ".docx", ".htm", ".html",
// ".rtf", ".zvf") read into a hidden editor through the editor helper's InsertFile, then stored as
// one topic named after the file, or split into one topic per section.
//
// Splitting: every paragraph that begins with an item whose outline level (or font size) is one
// of the split levels is a heading; its section runs from the first item after the heading to the
// item before the next heading, and its topic nests at the depth of the matched level. A heading
// right after another keeps the first as an empty section; a blank heading gives "New topic".
// Content before the first heading becomes a first topic named after the file. Every anchor
// belongs to the section whose heading or body holds it (a table's anchors to the table's
// section), and links to anchors are re-pointed to the anchor's topic. A document without any
// heading is imported unsplit, with a notice.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "import/importers/importer_base.h"

namespace vlx::model {
class TCustomZVData;
}
namespace vlx::editing {
class TCustomZediVeru;
class TCustomZediVeruEdit;
}  // namespace vlx::editing
namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::import {

struct TVlxImporterDocumentSection {
  QStringList FAnchors;  // sorted, duplicates once
  int FLevel = 0;        // the index of the matched split level
  int FHeadStart = 0;    // the first item of the heading (the body's first item for the preamble)
  int FOffsetStart = 0;
  int FOffsetEnd = 0;
  int FSelStart = 0;  // the body's first and last items; FSelStart > FSelEnd: an empty body
  int FSelEnd = -1;
  QString FTitle;
  QString FTopicId;
};

class TVlxImporterDocumentSections {
 public:
  // To the section whose heading or body holds the item; nothing when none does.
  void AddAnchorToSection(const QString& anAnchorName, int anItemNo);
  // The first section whose anchors hold the name exactly; null when none.
  TVlxImporterDocumentSection* GetSectionWithAnchor(const QString& anAnchorName);

  std::vector<std::unique_ptr<TVlxImporterDocumentSection>> Items;
};

class TVlxImporterDocument : public TVlxImporterBase {
 public:
  TVlxImporterDocument(const TVlxImportContext& aContext, const QString& aFileName);
  ~TVlxImporterDocument() override;

  bool FSplit = false;
  QList<TVlxImporterDocumentSplitLevel> FSplitLevels;  // (20, 1), (19, 2) ... (12, 9) at creation
  TVlxImporterDocumentSplitMode FSplitMode = TVlxImporterDocumentSplitMode::smOutlineLevel;

  const TVlxImporterDocumentSections& Sections() const { return FSections; }
  // The first split level whose value (of the current mode) equals aValue; -1 when none.
  int GetSplitLevelIndex(int aValue) const;
  // Every topic link with a topic id in the editor's document (table cells included) points to
  // aTopicId.
  static void DoFixAnchorsToSingleTopic(editing::TCustomZediVeru* anEditor, const QString& aTopicId);

 protected:
  bool DoImport() override;

 private:
  // False when the document holds no heading (nothing is made then).
  bool SplitDocument(editing::TCustomZediVeruEdit& anEditor);
  int SplitValue(model::TCustomZVData& aData, int anItemNo) const;
  void FindSections(model::TCustomZVData& aData);
  void CreateSectionTopics();
  void CollectAnchors(model::TCustomZVData& aData, int aTopItemNo);
  void FixLinksToAnchors(model::TCustomZVData& aData);
  void StoreSectionContents(editing::TCustomZediVeruEdit& anEditor);
  // The topic's id.
  QString ImportUnsplit(editing::TCustomZediVeruEdit& anEditor);
  // What the read repaired or left out, shown as the help importers show what they left out; each
  // line names the topic when the document became one (aTopicId), else the file alone is named.
  void ReportRepairs(const rtl::TReadWarnings& aWarnings, const QString& aTopicId);

  TVlxImporterDocumentSections FSections;
};

inline constexpr const char* ImportInputMissingMessage = "Error importing file - Input file doesn't exist";
inline constexpr const char* ImportUnreadableMessage =
    "Error importing file - The file couldn't be read: its format isn't supported here or the file is damaged";
inline constexpr const char* ImportNoHeadingNotice =
    "No heading of the chosen split levels was found: the document has been imported as one topic.";

void RegisterDocumentImporter(TVlxImporterRegistry& aRegistry);

}  // namespace vlx::import
