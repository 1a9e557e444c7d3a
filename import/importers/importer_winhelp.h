// The WinHelp importer: the outside decompiler "helpdeco" (in "helpdeco/" of the program's tools
// folder) unpacks the help file into the import's own work folder, run with an argument list
// there; the project file names the RTF files, each read with hidden text and footnotes kept and
// cut into one topic per page; jumps become topic links, "{bmc name}" picture references become
// picture library items (one per picture file and run). Main thread only.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "import/importers/importer_base.h"
#include "import/importers/winhelp_file.h"

namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceDebugLogging;
class IVlxCliServiceGraphics;
}  // namespace vlx::services

namespace vlx::import {

class TVlxImporterWinhelp : public TVlxImporterBase {
 public:
  TVlxImporterWinhelp(const TVlxImportContext& aContext, const QString& aFileName);
  ~TVlxImporterWinhelp() override;

  TVlxImporterWinhelpTopicInfoList& TopicList() { return FTopicList; }
  const QStringList& RtfFiles() const { return FRtfFiles; }

 protected:
  bool DoImport() override;

 private:
  bool DoDecompileHlp(QString& aOutput);
  void DoParseHPJFile();
  void DoParseRTFFiles();
  void DoParseRTFFile(const QString& aPath);
  void ImportPictures(editing::TCustomZediVeruEdit& anEditor);
  void FindTopics(editing::TCustomZediVeruEdit& anEditor);
  void CreateTopicFromFootnotes(editing::TCustomZediVeruEdit& anEditor, int aStart);
  void AssignKeywords(const TVlxImporterWinhelpTopicInfo& anInfo);
  void ConvertLinks(editing::TCustomZediVeruEdit& anEditor);
  QString DoGetLinkTitle(editing::TCustomZediVeruEdit& anEditor, int anItemNo);
  void StoreTopicContents(editing::TCustomZediVeruEdit& anEditor);
  QString DefaultRtfPath() const;
  void ReportWarnings();

  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceGraphics> FSvcGraphics;
  QString FFolder;  // the work folder the decompiler wrote into, with a trailing "/"
  QString FIndexSeparators = QStringLiteral(",");
  TVlxImporterWinhelpTopicInfoList FTopicList;
  QStringList FRtfFiles;
  // Picture file (lower case) -> its library item, so each picture is imported once per run.
  QHash<QString, QString> FPictureItems;
  // The infos whose pages are in the RTF file being read.
  QSet<int> FCurrentFileInfos;
  QStringList FWarnings;
};

void RegisterWinhelpImporter(TVlxImporterRegistry& aRegistry);

inline constexpr const char* WinhelpDecompileFailedMessage = "Error importing HLP file - Can't decompile the HLP file";
inline constexpr const char* WinhelpNoDecompilerMessage = "The WinHelp decompiler \"%s\" doesn't exist.";
inline constexpr const char* WinhelpRtfUnreadableMessage =
    "Error importing HLP file - RTF content file couldn't be loaded";

}  // namespace vlx::import
