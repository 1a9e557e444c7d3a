// The state of one generation run, shared by the generator, the template scripts (as the script
// variable "VlxGeneratorInfo") and the rest of the program.
//
// Ownership: each generator creates one and frees it with itself; the script command and the script
// window create one for their run. The public fields are read and written directly by scripts.
// Build meta values and the current topic go through the project link (project_link.h) to the
// project open in the info's session; without a session or a project no meta row exists and
// setting the current topic only stores the id.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "generation/generator_types.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::generation {

class TVlxGeneratorInfo {
 public:
  // No build, no topic, empty lists, counters at 0; the session (may be null) must outlive the info.
  explicit TVlxGeneratorInfo(data::TVlxDataSession* aSession = nullptr);
  TVlxGeneratorInfo(const TVlxGeneratorInfo&) = delete;
  TVlxGeneratorInfo& operator=(const TVlxGeneratorInfo&) = delete;

  // Paths, relative to the output folder, of the asset files copied from the template.
  QStringList& AssetsList() { return FAssetsList; }
  const QStringList& AssetsList() const { return FAssetsList; }

  // The build being generated; keys every build meta lookup of the run.
  const QString& CurrentBuildId() const { return FCurrentBuildId; }
  void SetCurrentBuildId(const QString& aValue) { FCurrentBuildId = aValue; }

  // Output file of the running script, relative to the output folder. Writing strips leading
  // "./", "../", "/" and "\" (repeatedly); a name's own leading dot (".htaccess") stays.
  const QString& CurrentFile() const { return FCurrentFile; }
  void SetCurrentFile(const QString& aValue);

  // The topic being rendered; writing it also makes it the project's current topic.
  const QString& CurrentTopic() const { return FCurrentTopic; }
  void SetCurrentTopic(const QString& aValue);

  // Full paths of every file the run produced.
  QStringList& GeneratedFiles() { return FGeneratedFiles; }
  const QStringList& GeneratedFiles() const { return FGeneratedFiles; }

  int LogInfoCount() const { return FLogInfoCount; }
  int LogWarningCount() const { return FLogWarningCount; }
  int LogErrorCount() const { return FLogErrorCount; }
  // Sets the three counters to 0 (start of a run).
  void ResetLogCounts();
  // Adds one to the counter of an information, warning or error line; other types count nothing.
  void CountLogLine(TVlxGeneratorLogType aLogType);

  // The catalogue entry of the template asked for.
  const TVlxTemplateInfo& TemplateInfo() const { return FTemplateInfo; }
  void SetTemplateInfo(const TVlxTemplateInfo& aValue) { FTemplateInfo = aValue; }

  // The value of a template variable for the current build: the variable whose id equals
  // aCustomSetting, or "var_" + id (ignoring case), read from the build meta under the bare id
  // (where the generation window stores it), with the variable's default as fallback, typed by its kind: a string for
  // "string", "libpicture", "memo" and "enum", an int for "int" and "color", a bool for "bool", an empty string for
  // other kinds. An invalid (unassigned) value when no variable matches.
  QVariant GetCustomSettingValue(const QString& aCustomSetting) const;

  // Files opened from now on begin with a byte-order mark.
  bool BOMOutput = false;
  // Output is encoded in the project's character set instead of UTF-8.
  bool ForceOutputEncoding = false;
  // Product name and program version joined by a space.
  QString VellarixVersion;
  // The output folder with a trailing delimiter.
  QString OutputDir;
  // The output file (full path).
  QString OutputFile;

 private:
  data::TVlxDataSession* FSession;
  QStringList FAssetsList;
  QString FCurrentBuildId;
  QString FCurrentFile;
  QString FCurrentTopic;
  QStringList FGeneratedFiles;
  int FLogInfoCount = 0;
  int FLogWarningCount = 0;
  int FLogErrorCount = 0;
  TVlxTemplateInfo FTemplateInfo;
};

}  // namespace vlx::generation
