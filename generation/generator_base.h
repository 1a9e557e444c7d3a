// The root of the generator family and its compile pipeline.
//
// A generator owns its generator information object (created with it, freed with it). Callers
// set OnLog, the output file, the template folder and GeneratorInfo().CurrentBuildId, then call
// Compile() once and read LastResult and the log counters. A generator works on the generation
// context it is made with (the opened project and the session's parts). While Compile runs the generator is
// the session's running generator (ActiveGenerator(session)); that is cleared when Compile ends, also
// when a step raises, and by the destructor when it still names the destroyed generator. Main thread only; nested runs
// are not supported.
//
// Output files are written through WriteToFile: a pool keeps at most kMaxOpenOutputFiles files
// open (the least recently written is closed and reopened to append), names compare ignoring case,
// a file is truncated at its first write of the run; the file is made here, what is written into
// it goes there in order on a writer thread (output_writer_p.h), drained before the run reports
// its failures or closes its files. Every output path is resolved (symbolic
// links too) and must stay inside the output folder; a path outside it, or a file that cannot be
// made, is reported once at the end of the run ("Couldn't write to file: ...") and fails it.
// Before the run's own steps, topic values read from the project that the API would have refused
// (help ids outside its rule, captions and keywords holding characters XML cannot carry) are mended
// as the API mends them, each with a warning naming the topic or keyword.
// Each run leaves a manifest of the files it wrote in the output folder (kOutputManifestName);
// cleaning the output folder deletes only what that manifest lists.
#pragma once

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "generation/generation_session.h"
#include "generation/generator_types.h"


namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::generation {

class TVlxGeneratorInfo;
class TVlxGeneratorBase;
class TVlxOutputWriter;

// Sender, text of the line(s), type.
using TOnGeneratorLogEvent =
    std::function<void(TVlxGeneratorBase& aSender, const QString& aLogLines, TVlxGeneratorLogType aLogType)>;

// Sender, the phase, items done, items in the phase.
using TOnGeneratorProgressEvent =
    std::function<void(TVlxGeneratorBase& aSender, const QString& aPhase, int aDone, int aTotal)>;

// The most output files a run keeps open at once.
inline constexpr int kMaxOpenOutputFiles = 64;
// The list of the files the last run wrote, kept in the output folder.
inline constexpr QLatin1String kOutputManifestName{".vellarix-generated.lst"};

class TVlxGeneratorBase : public data::IVlxRunningGenerator {
 public:
  explicit TVlxGeneratorBase(const TVlxGenerationContext& aContext);
  ~TVlxGeneratorBase() override;

  // What the generator works on: the opened project, its data session and the session's parts.
  const TVlxGenerationContext& Context() const { return FContext; }
  data::TVlxProjectScope& Scope() const { return FContext.Project; }
  data::TVlxDataSession& Session() const { return FSession; }
  TVlxGeneratorBase(const TVlxGeneratorBase&) = delete;
  TVlxGeneratorBase& operator=(const TVlxGeneratorBase&) = delete;

  // The build kind of the class; empty in the base.
  QString Kind() const override;

  // Compile(FileName(), TemplatePath()).
  bool Compile();
  // The pipeline: defaults, checks, template inheritance and assets, default topic repair, then
  // DoBeforeCompile, DoCompile and DoAfterCompile (the last also when one of the others raises).
  // Never raises: a failure is an error line and a false result.
  virtual bool Compile(const QString& aFileName, const QString& aTemplatePath);

  // Appends text to an output file of this run (see the header comment).
  virtual void WriteToFile(const QString& aFileName, const QString& aText);

  // Counts information, warning and error lines in the generator information object, then hands
  // the line to OnLog when it is assigned.
  void Log(const QString& aLogLines, TVlxGeneratorLogType aLogType) override;

  // On the active generator of the generator's session, an error line "An exception occurred:
  // [ <class>: <message> ]"; nothing without one. Never raises.
  void LogException(const std::exception& E) const;

  // aDone of the aTotal items of a long phase are done; handed to OnProgress when assigned.
  void Progress(const QString& aPhase, int aDone, int aTotal);
  TOnGeneratorProgressEvent OnProgress;

  // Progress of a long document operation: "Progress: %d%%" as a volatile line (stage 0 starting,
  // 1 running, 2 ending).
  void DoOnZvProgress(int aStage, int aPercentDone) override;

  // The output file. A relative name is made absolute against the open project's folder (and
  // reported); the output folder follows the file.
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& aValue);
  // The output folder, with a trailing "/".
  const QString& OutputPath() const { return FOutputPath; }
  // The template folder, with a trailing "/" (unless empty).
  const QString& TemplatePath() const { return FTemplatePath; }
  void SetTemplatePath(const QString& aValue);
  bool LastResult() const { return FLastResult; }
  // Whether an output folder that cannot be made is replaced by a temporary one (true, the
  // window) or fails the run with the system's reason (false, a command run).
  void SetTemporaryOutputFallback(bool aValue) { FTemporaryOutputFallback = aValue; }

  TVlxGeneratorInfo& GeneratorInfo() { return *FGeneratorInfo; }
  const TVlxGeneratorInfo& GeneratorInfo() const { return *FGeneratorInfo; }
  // The address of the reference to the information object, for the script variable binding.
  TVlxGeneratorInfo* const* GeneratorInfoAddress() const { return &FGeneratorInfo; }

  TOnGeneratorLogEvent OnLog;

  // The rest of the data client's view of the running generator.
  QString GetHtmlPieceFromTopicPart(const QString& aKey) const override;
  QVariant GetCustomSettingValue(const QString& aName) const override;
  QString GetOutputPath() const override { return FOutputPath; }
  QString GetHtmlExportPath() const override { return QString(); }
  QString GetLinkFormatTopic() const override { return QString(); }
  QString GetLinkFormatAnchor() const override { return QString(); }
  QString CurrentTopic() const override;
  void SetCurrentTopic(const QString& aTopicId) override;
  void AddGeneratedFile(const QString& aFullPath) override;
  void AddAssetFile(const QString& aRelativePath) override;
  void LogExceptionLine(const std::exception& E) override { LogException(E); }
  int CurrentPageNumber() const override { return 0; }
  int TotalPageNumber() const override { return 0; }

  // The canonical path of aPath (relative to the output folder, or absolute) when it lies inside
  // the output folder; nullopt otherwise (also when the output folder does not exist).
  std::optional<QString> ResolveOutputPath(const QString& aPath) const;

 protected:
  // Prepares a run: remembers state, applies the build's overrides, opens the file pool.
  virtual bool DoBeforeCompile();
  // Ends a run: reports unwritable files, closes the pool, writes the manifest, deletes library
  // items the run made, restores everything DoBeforeCompile changed. Safe after a partial
  // DoBeforeCompile.
  virtual bool DoAfterCompile();
  // Inspects the output folder before the template is prepared; empty in the base.
  virtual void DoCheckOutputDirectory() {}
  // Produces the output; true in the base.
  virtual bool DoCompile() { return true; }

  // Deletes the files the manifest of the last run in the output folder lists and the folders
  // they leave empty; refuses a folder that must never be emptied (warning). True when the
  // folder could be cleaned.
  bool CleanOutputDirectory();
  // Why a folder must never be cleaned; empty when it may be.
  QString CleanRefusalReason(const QString& aFolder) const;

  // Writes the single-file output aFinal whole: aWrite writes it under the temporary name it is
  // handed (hidden, in aFinal's folder, with its extension; a leftover of a killed run is replaced),
  // which then takes aFinal's place at once, only when aWrite returned true. Otherwise, and when
  // aWrite raises (raised again), the temporary file is removed and an earlier aFinal stays as it
  // was. A failed rename is an error line and false. When aFinal is a folder, aWrite is handed aFinal
  // itself, so that the writer reports it.
  bool WriteWholeOutput(const QString& aFinal, const std::function<bool(const QString& aPartial)>& aWrite);
  // A warning naming the topic (caption and help id) whose body could be read only up to damage.
  void WarnDamagedBody(const QString& aTopicId);
  // A warning naming the topic for each thing its body's read repaired or left out.
  void WarnBodyRepairs(const QString& aTopicId, const vlx::rtl::TReadWarnings& aWarnings);
  // The temporary name of aFinal.
  static QString PartialOutputName(const QString& aFinal);
  // Lists aPath in the run's manifest before it is written, so that the next run deletes it when
  // this one is killed.
  void NoteManifestEntry(const QString& aPath);
  // Renames the complete aPartial onto aFinal at once; an error line and false when that fails.
  bool CommitPartialOutput(const QString& aPartial, const QString& aFinal);
  // For files made after DoAfterCompile wrote the manifest (an outside compiler's outputs): the
  // run's manifest is marked incomplete again and lists what is made from here on, until
  // FinishManifest writes the complete list (the generated files) once more.
  void ReopenManifest();
  void FinishManifest() { WriteManifest(); }
  // Whether the output file itself, written through WriteToFile, is one whole file: then it is
  // written under its temporary name and takes its place when a run succeeded (false here).
  virtual bool IsSingleFileOutput() const { return false; }

  // The project's text code page for the run (1252 when unknown).
  int OutputCodePage() const { return FCodePage; }

 private:
  struct TOutputFile;

  TVlxGenerationContext FContext;
  data::TVlxDataSession& FSession;

  bool RunPipeline(const QString& aFileName, const QString& aTemplatePath);
  bool TemplateUpdateWithInheritance();
  bool TemplateCopyAssets();
  void RepairDefaultTopic();
  // Topic values read from the project that the API would have refused are mended for the run
  // and after it, each with a warning naming the topic.
  void CheckProjectValues();
  void DoOverrideVariables();
  void DoOverrideProjectSettings();
  void DoRestoreVariablesValues();
  void RestoreProjectState();
  TOutputFile* OpenOutputFile(const QString& aFileName);
  // ResolveOutputPath of a file to open, its folder resolved once per run.
  // What ResolveOutputFile read of the file's name, when it read it (Known).
  struct TOutputTarget {
    bool Known = false;
    bool Exists = false;
    bool Dir = false;
  };
  std::optional<QString> ResolveOutputFile(const QString& aFileName, TOutputTarget* aTarget = nullptr);
  bool EnsureOpen(TOutputFile& aFile);
  // Lets the least recently written file go (closed by the writer, after its queued writes).
  void CloseOldestOutputFile();
  // Waits for the queued writes; their failures join the error pool.
  void DrainOutputWriter();
  void CloseAllOutputFiles();
  void WriteManifest();
  void BeginManifest();
  void RestartManifestLog(const QStringList& aCarried);
  // Writes aText to aManifest under a staged name and renames it into place; false when that fails.
  static bool ReplaceManifest(const QString& aManifest, const QByteArray& aText);
  // aPath relative to the output folder for the run's manifest; empty when it is not listed.
  QString ManifestRelative(const QString& aPath) const;
  // Lists a file that now stands whole under its final name.
  void NoteWholeManifestEntry(const QString& aPath);
  // Deletes the listed files (relative to the output folder, never through a link) and the
  // folders they leave empty.
  void DeleteListedFiles(const QStringList& anEntries);
  void LogDebugException(const std::exception& E, const QString& aTitle) const;

  QString FFileName;
  QString FOutputPath;
  QString FTemplatePath;
  int FCodePage = 1252;
  QStringList FErrorFilePool;                              // sorted, case-insensitive, each name once
  QHash<QString, std::shared_ptr<TOutputFile>> FFilePool;  // by case-folded name
  std::list<TOutputFile*> FOpenFiles;                      // open files, most recently written last
  QHash<QString, QString> FResolvedFolders;                // folder as named -> existing canonical folder
  bool FPoolOpen = false;
  std::unique_ptr<TVlxOutputWriter> FWriter;  // the bytes of the open files, while any were written
  QSet<QString> FMadePaths;                   // the files the pool made in this run
  TVlxGeneratorInfo* FGeneratorInfo;  // owned
  data::TVlxLibraryItemsInfoArray FInitialLibItems;
  std::optional<data::TVlxProjectDateTimeFormat> FInitialProjectDateTimeFormat;
  std::optional<data::TVlxProjectSettings> FInitialProjectSettings;
  std::optional<QString> FInitialTopic;
  bool FLastResult = false;
  QHash<QString, QString> FOverridenVariables;  // library item id -> former text
  bool FBeforeCompileStarted = false;
  bool FTemporaryOutputFallback = true;
  std::optional<QString> FPartialMain;             // the output itself, while written whole
  // The run's incomplete manifest, open; while the writer runs, its lines go through the writer.
  std::shared_ptr<QFile> FManifestLog;
  void AppendManifestLine(const QByteArray& aLine);
  QSet<QString> FManifestListed;                   // what it lists
  QString FManifestRoot;                           // the canonical output folder, with "/"
  std::optional<QStringList> FPreviousManifest;  // what the last finished run listed; none without one
};

// The generator whose compile pipeline runs: the running generator of the data session when it is
// one of the family; nullptr otherwise.
TVlxGeneratorBase* ActiveGenerator(const data::TVlxDataSession& aSession);
// Sets the running generator of a data session.
void SetActiveGenerator(data::TVlxDataSession& aSession, TVlxGeneratorBase* aGenerator);

// Why aFileName cannot be written, in the system's words ("Is a directory", "Permission denied"),
// as far as the file and its folder tell; empty when nothing stands in the way.
QString OutputFileProblem(const QString& aFileName);

// A member of the generator family: its kind, how to make one (empty for kinds this version does
// not generate) and the built-in template variables of its templates.
struct TVlxGeneratorClass {
  QString Kind;
  std::function<std::unique_ptr<TVlxGeneratorBase>(const TVlxGenerationContext&)> Create;
  void (*AddCustomVariables)(TVlxTemplateVariableInfoArray& aList) = nullptr;
};

// The class of a build kind (ASCII letters compared ignoring case): "chm", "html", "word", "pdf",
// "epub", "mobi", "qthelp", "code"; nullptr for any other kind, also an empty one.
const TVlxGeneratorClass* GetGeneratorClassFromBuildKind(const QString& aBuildKind);

}  // namespace vlx::generation
