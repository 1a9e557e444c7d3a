/*
 * Runs one generation from the open project to files on disk. Compile wraps RunPipeline, which
 * settles the paths, merges inherited templates, copies assets and then calls DoBeforeCompile,
 * DoCompile and DoAfterCompile in that order. WriteToFile feeds a pool of output files whose bytes
 * go through a queue to a writer thread, so write failures surface only when that queue is
 * drained. Beside the output a manifest lists what the run touches, and cleaning deletes only what
 * a manifest names. Project state overridden for the run is saved before compiling and put back
 * after it.
 */
#include "generation/generator_base.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/model/zvcodepages.h"
#include "generation/generation_session.h"
#include "generation/generator_info.h"
#include "generation/output_writer_p.h"
#include "generation/project_link.h"
#include "generation/templates.h"
#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/version.h"
#include "platform/rtl/warnings.h"
#include "services/debug_logging_service.h"
#include "services/options/settings.h"
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"
#include "shared/utils/vlx_text.h"

namespace vlx::generation {

namespace {

const QString ltInfoDots = QStringLiteral("...");

// Folder names end with "/" here; the family's texts speak of the same folders.
QString WithDelimiter(const QString& aPath) { return AddTrailingBackslash(aPath); }

// "/out/img/a.png" gives "a.png"; a path that ends with "/" gives an empty string, which
// RunPipeline rejects as an output name.
QString FilePart(const QString& aPath) {
  const qsizetype slash = aPath.lastIndexOf(u'/');
  return slash < 0 ? aPath : aPath.mid(slash + 1);
}

// Keeps the slash, so FolderPart and FilePart joined give the path back. Without a slash the
// folder is empty, not ".".
QString FolderPart(const QString& aPath) {
  const qsizetype slash = aPath.lastIndexOf(u'/');
  return slash < 0 ? QString() : aPath.left(slash + 1);
}

// A canonical folder path with a trailing "/", or empty when it does not exist.
QString CanonicalFolder(const QString& aFolder) {
  // Links are resolved here, so two spellings of one folder become equal and can be compared as
  // text prefixes.
  const QString canonical = QFileInfo(aFolder).canonicalFilePath();
  return canonical.isEmpty() ? QString() : WithDelimiter(canonical);
}

// True when aInner is aOuter or lies below it (both canonical, with "/").
bool IsSameOrBelow(const QString& aInner, const QString& aOuter) {
  // The closing "/" makes the prefix test exact: "/output/" does not start with "/out/". The empty
  // check is needed because every string starts with an empty one.
  return !aOuter.isEmpty() && aInner.startsWith(aOuter);
}

// Makes aFolder and its parents; the system's reason when that fails, else empty.
QString MakeOutputFolder(const QString& aFolder) {
  std::error_code error;
  // The overload with an error code does not throw. A folder that exists already is no error, so
  // success is judged by the code together with isDir().
  std::filesystem::create_directories(std::filesystem::path(aFolder.toStdString()), error);
  if (!error && QFileInfo(aFolder).isDir()) return QString();
  return error ? QString::fromStdString(error.message()) : QStringLiteral("not a folder");
}

std::shared_ptr<services::IVlxCliOptionsSettings> SettingsService() {
  return di::FindService<services::IVlxCliOptionsSettings>();
}

}  // namespace

// One output file of the pool: its path and, while open, its stream.
struct TVlxGeneratorBase::TOutputFile {
  // For the main output of a single-file generator this is the partial name, not the final one.
  QString Path;
  QString Name;                 // as the generator first wrote to it
  std::shared_ptr<QFile> File;  // the writer's: made, opened and written on its thread
  // The entry's node in FOpenFiles, meaningful only while File is set. A list iterator stays valid
  // while other nodes come and go.
  std::list<TOutputFile*>::iterator OpenPosition;
};

// Null when nothing runs, and also when the running generator is not of this family.
TVlxGeneratorBase* ActiveGenerator(const data::TVlxDataSession& aSession) {
  return dynamic_cast<TVlxGeneratorBase*>(aSession.RunningGenerator());
}

void SetActiveGenerator(data::TVlxDataSession& aSession, TVlxGeneratorBase* aGenerator) {
  aSession.SetRunningGenerator(aGenerator);
}

TVlxGeneratorBase::TVlxGeneratorBase(const TVlxGenerationContext& aContext)
    : FContext(aContext), FSession(aContext.Project.Session()), FGeneratorInfo(new TVlxGeneratorInfo(&FSession)) {}

TVlxGeneratorBase::~TVlxGeneratorBase() {
  // Another generator may have registered itself since, and its entry must stay.
  if (FSession.RunningGenerator() == this) FSession.SetRunningGenerator(nullptr);
  CloseAllOutputFiles();
  delete FGeneratorInfo;
}

QString TVlxGeneratorBase::Kind() const { return QString(); }

void TVlxGeneratorBase::Log(const QString& aLogLines, TVlxGeneratorLogType aLogType) {
  // Counted even when no handler is attached, so the totals do not depend on who listens.
  FGeneratorInfo->CountLogLine(aLogType);
  if (OnLog) OnLog(*this, aLogLines, aLogType);
}

// Reports through the session's running generator, not necessarily this object. With none
// registered the message is dropped, so Compile calls this before it clears the registration.
void TVlxGeneratorBase::LogException(const std::exception& E) const {
  TVlxGeneratorBase* generator = ActiveGenerator(FSession);
  if (!generator) return;
  try {
    const QString text = vlx::rtl::ExceptionClassName(E) + QStringLiteral(": ") + vlx::rtl::ExceptionMessage(E);
    generator->Log(QStringLiteral("An exception occurred: [ %1 ]").arg(text), TVlxGeneratorLogType::ltError);
  } catch (...) {
    // A failing log handler must not turn an exception report into a new failure.
  }
}

void TVlxGeneratorBase::LogDebugException(const std::exception& E, const QString& aTitle) const {
  if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>()) debug->LogException(E, aTitle);
}

void TVlxGeneratorBase::Progress(const QString& aPhase, int aDone, int aTotal) {
  if (OnProgress) OnProgress(*this, aPhase, aDone, aTotal);
}

void TVlxGeneratorBase::DoOnZvProgress(int aStage, int aPercentDone) {
  // Stage 0 shows 0 and stage 1 the given percentage; a later stage shows 100. So stage 1 with 40
  // logs "Progress: 40%".
  const int percent = aStage == 0 ? 0 : aStage == 1 ? aPercentDone : 100;
  Log(rtl::Format(QStringLiteral("Progress: %d%%"), {percent}), TVlxGeneratorLogType::ltVolatile);
}

// Keeps FOutputPath in step with FFileName, so the two must not be set apart. A relative name is
// taken from the folder of the open project, or from the current folder when the project has no
// file name: with the project in "/docs", "out/index.htm" becomes "/docs/out/index.htm" and
// FOutputPath "/docs/out/".
void TVlxGeneratorBase::SetFileName(const QString& aValue) {
  if (aValue == FFileName) return;
  FFileName = aValue;
  if (!FFileName.isEmpty() && QFileInfo(FFileName).isRelative()) {
    QString base;
    if (!Scope().Projects().GetProjectName().isEmpty())
      base = QFileInfo(Scope().Projects().GetProjectName()).absolutePath();
    else base = QDir::currentPath();
    // cleanPath drops a closing "/". It is put back, so a name that gives only a folder still has
    // an empty file part and is refused later, instead of its last folder being taken for a file.
    FFileName =
        QDir::cleanPath(WithDelimiter(base) + FFileName) + (aValue.endsWith(u'/') ? QStringLiteral("/") : QString());
    Log(rtl::Format(QStringLiteral("Exporting to a relative path. Changed to \"%s\""), {FFileName}),
        TVlxGeneratorLogType::ltInfo);
  }
  FOutputPath = FolderPart(FFileName);
}

void TVlxGeneratorBase::SetTemplatePath(const QString& aValue) {
  if (aValue == FTemplatePath) return;
  // Stored with its closing "/", because TemplateCopyAssets appends "assets/" directly.
  FTemplatePath = WithDelimiter(aValue);
}

QString TVlxGeneratorBase::GetHtmlPieceFromTopicPart(const QString&) const { return QString(); }

QVariant TVlxGeneratorBase::GetCustomSettingValue(const QString& aName) const {
  return FGeneratorInfo->GetCustomSettingValue(aName);
}

QString TVlxGeneratorBase::CurrentTopic() const { return FGeneratorInfo->CurrentTopic(); }

void TVlxGeneratorBase::SetCurrentTopic(const QString& aTopicId) { FGeneratorInfo->SetCurrentTopic(aTopicId); }

// Enters the file twice: in the list from which WriteManifest builds the final manifest, and at
// once in the running log, which is what counts if the run is killed.
void TVlxGeneratorBase::AddGeneratedFile(const QString& aFullPath) {
  FGeneratorInfo->GeneratedFiles() << aFullPath;
  NoteManifestEntry(aFullPath);
}

// Only the asset list grows here. A file that cleaning should know about also has to go through
// AddGeneratedFile.
void TVlxGeneratorBase::AddAssetFile(const QString& aRelativePath) { FGeneratorInfo->AssetsList() << aRelativePath; }

bool TVlxGeneratorBase::Compile() { return Compile(FFileName, FTemplatePath); }

// Turns an exception from the pipeline into a logged error and a false result. The registration is
// cleared last, because LogException finds its generator through it.
bool TVlxGeneratorBase::Compile(const QString& aFileName, const QString& aTemplatePath) {
  bool result = false;
  try {
    result = RunPipeline(aFileName, aTemplatePath);
  } catch (const std::exception& e) {
    LogDebugException(e, rtl::Format(QStringLiteral("%s.Compile(\"%s\", \"%s\")"),
                                     {QStringLiteral("TVlxGeneratorBase"), aFileName, aTemplatePath}));
    LogException(e);
    result = false;
  }
  FLastResult = result;
  SetActiveGenerator(FSession, nullptr);
  return result;
}

bool TVlxGeneratorBase::RunPipeline(const QString& aFileName, const QString& aTemplatePath) {
  // 1
  FGeneratorInfo->ResetLogCounts();
  // From here on LogException, called on any object of the session's family, reaches this
  // generator's log.
  SetActiveGenerator(FSession, this);
  // 2
  QString templatePath = aTemplatePath.trimmed();
  if (templatePath.isEmpty() && FContext.Generation.VlxTemplates)
    templatePath = FContext.Generation.VlxTemplates->GetDefaultTemplateFor(Kind()).folder;
  // 3
  QString fileName = aFileName.trimmed();
  // With no name given one is built from the user's output folder, the kind, the project title and
  // the template's extension: kind "web", title "Manual" and extension "html" end in
  // "web/Manual.html".
  if (fileName.isEmpty()) {
    const auto settings = SettingsService();
    const QString title = Scope().Projects().GetProjectTitle();
    const TVlxTemplateInfo info = TVlxTemplatesEx(FContext.Generation).GetTemplateInfoFromPath(templatePath);
    fileName = WithDelimiter(settings ? settings->GetOutputUserPath() : QString()) + Kind() + u'/' + title + u'.' +
               info.extension;
  }
  // 4
  SetFileName(fileName);
  SetTemplatePath(templatePath);
  bool result = false;
  // Cleared before the assets are copied, not in DoBeforeCompile: the copy adds the paths it was
  // refused, and DoAfterCompile reports them and fails the run.
  FErrorFilePool.clear();
  // 5, 6, 7
  if (FilePart(FFileName).trimmed().isEmpty()) {
    Log(QStringLiteral("Specified output file name is invalid."), TVlxGeneratorLogType::ltError);
  } else if (FTemplatePath.isEmpty() || !QFileInfo(FTemplatePath).isDir()) {
    Log(QStringLiteral("The template folder can't be found on this system. Make sure the specified template is "
                       "available."),
        TVlxGeneratorLogType::ltError);
  } else {
    // A folder that can't be made ends the run, unless FTemporaryOutputFallback allows a temporary
    // one.
    const QString folderError = MakeOutputFolder(FOutputPath);
    if (!folderError.isEmpty() && !FTemporaryOutputFallback) {
      // Nobody would find a temporary folder after the run: the build fails and says why.
      Log(rtl::Format(QStringLiteral("Can't create the specified output directory: \"%s\" (%s)."),
                      {FOutputPath, folderError}),
          TVlxGeneratorLogType::ltError);
      RepairDefaultTopic();
      return false;
    }
    if (!folderError.isEmpty()) {
      Log(QStringLiteral("Can't create the specified output directory. Using a temporary output directory instead."),
          TVlxGeneratorLogType::ltWarning);
      // SetFileName moves FOutputPath too, so the assets, the manifest and the written files all
      // follow to the temporary folder.
      SetFileName(GetVolatileFolder() + FilePart(FFileName));
    }
    // The lock check only warns. Neither a locked file nor a check that throws stops the run.
    try {
      if (IsFileLocked(FFileName))
        Log(QStringLiteral("The file to generate seems to be in use by another application. This might cause the "
                           "generation to fail."),
            TVlxGeneratorLogType::ltWarning);
    } catch (const std::exception&) {
      Log(QStringLiteral("Couldn't check if the file is already in use. The output directory might not be valid or "
                         "accessible at this time."),
          TVlxGeneratorLogType::ltWarning);
    }
    TVlxGeneratorInfo& info = *FGeneratorInfo;
    info.AssetsList().clear();
    // Both switches start off in each run, so a value set before Compile is lost here.
    // OpenOutputFile reads them for the byte order mark and WriteToFile for the encoding, so they
    // have to be set before the first write.
    info.BOMOutput = false;
    info.ForceOutputEncoding = false;
    info.GeneratedFiles().clear();
    info.VellarixVersion = QStringLiteral("Vellarix %1.%2.%3.%4")
                               .arg(rtl::VlxVersionMajor)
                               .arg(rtl::VlxVersionMinor)
                               .arg(rtl::VlxVersionRelease)
                               .arg(rtl::VlxVersionBuild);
    info.OutputFile = FFileName;
    info.OutputDir = FOutputPath;
    // Read before the inheritance step, which points FTemplatePath at a merged copy; the info
    // therefore describes the template that was asked for.
    info.SetTemplateInfo(TVlxTemplatesEx(FContext.Generation).GetTemplateInfoFromPath(FTemplatePath));
    // Comes before BeginManifest, so the list on disk is still that of the last run while the
    // folder is checked.
    DoCheckOutputDirectory();
    // The log has to be open before the first asset is copied, or a killed run would leave assets
    // that no list names.
    BeginManifest();
    result = TemplateUpdateWithInheritance();
    if (result) result = TemplateCopyAssets();
  }
  // 8
  RepairDefaultTopic();
  // Skipped after a failure, because it writes corrected values into the project.
  if (result) CheckProjectValues();
  // 9: once DoBeforeCompile has started, DoAfterCompile runs whatever happens.
  if (result) {
    // A false from DoBeforeCompile does not skip DoCompile; only an exception does. The run
    // succeeds when all three flags are true.
    bool before = false, compiled = false, after = false;
    FBeforeCompileStarted = true;
    try {
      before = DoBeforeCompile();
      compiled = DoCompile();
    } catch (const std::exception& e) {
      LogDebugException(e, QStringLiteral("TVlxGeneratorBase.Compile"));
      LogException(e);
    }
    try {
      after = DoAfterCompile();
    } catch (const std::exception& e) {
      LogDebugException(e, QStringLiteral("TVlxGeneratorBase.DoAfterCompile"));
      LogException(e);
    }
    FBeforeCompileStarted = false;
    result = before && compiled && after;
    // Done only after DoAfterCompile, which drains and closes the writer, so the partial file has
    // all its bytes. On failure it is deleted and the output of an earlier run stays as it was.
    // WriteManifest has by then listed the file under its final name.
    if (FPartialMain) {
      const QString partial = PartialOutputName(*FPartialMain);
      if (result) result = CommitPartialOutput(partial, *FPartialMain);
      else QFile::remove(partial);
      FPartialMain.reset();
    }
  }
  return result;
}

// Follows the "inherits" names upwards and merges the chain into a new session folder, which then
// serves as FTemplatePath. If C inherits B and B inherits A, the merge order is A, B, C, so the
// template itself comes last. A template without a parent is used where it lies.
bool TVlxGeneratorBase::TemplateUpdateWithInheritance() {
  Log(QStringLiteral("Preparing final template with inherited data") + ltInfoDots, TVlxGeneratorLogType::ltInfo);
  const TVlxTemplatesEx templatesEx(FContext.Generation);
  const TVlxTemplateInfo own = templatesEx.GetTemplateInfoFromPath(FTemplatePath);
  if (own.inherits.isEmpty()) {
    Log(QStringLiteral("No inheritence information for this template"), TVlxGeneratorLogType::ltInfo);
    return true;
  }
  try {
    // The whole chain, the template first; a name met twice is a cycle.
    QList<TVlxTemplateInfo> chain{own};
    // Names are compared without regard to case, so "Base" and "base" count as the same template.
    QStringList seen{own.name.toCaseFolded()};
    TVlxTemplateInfo current = own;
    bool cycle = false;
    while (!current.inherits.isEmpty()) {
      const TVlxTemplateInfo parent =
          FContext.Generation.VlxTemplates
              ? FContext.Generation.VlxTemplates->GetTemplateFromName(current.inherits, current.kind)
              : TVlxTemplateInfo();
      // A missing parent fails the run; the template is not built from the part of the chain that
      // was found.
      if (parent.folder.isEmpty()) {
        Log(rtl::Format(QStringLiteral("The parent %s template \"%s\" is missing on this system"),
                        {current.kind, current.inherits}),
            TVlxGeneratorLogType::ltError);
        return false;
      }
      // If A inherits B and B inherits A, the list holds "a" and "b" when A comes up again. The
      // loop ends there, nothing is merged and the method returns false.
      if (seen.contains(parent.name.toCaseFolded())) {
        cycle = true;
        break;
      }
      seen << parent.name.toCaseFolded();
      chain << parent;
      current = parent;
    }
    const QString folder = GetSessionFolder(CreateNewId(32));
    // Set before the merge, so after a failed one FTemplatePath already names the session folder
    // and no longer the original template.
    SetTemplatePath(folder);
    bool merged = !cycle;
    for (qsizetype i = chain.size() - 1; merged && i >= 0; --i)
      merged = templatesEx.CopyAndMergeTemplateToFolder(chain[i], folder, this);
    if (!merged) {
      Log(QStringLiteral("Unable to merge the base template with the parent template"), TVlxGeneratorLogType::ltError);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    LogDebugException(e, QStringLiteral("TVlxGeneratorBase.TemplateUpdateWithInheritance"));
    Log(QStringLiteral("An error occurred while preparing the final template"), TVlxGeneratorLogType::ltError);
    return false;
  }
}

// The gate for paths inside the output folder. No value means the path must not be used: the
// output folder is missing, or the resolver threw. Callers skip such a path or report it, and
// don't fall back to the raw text.
std::optional<QString> TVlxGeneratorBase::ResolveOutputPath(const QString& aPath) const {
  if (FOutputPath.isEmpty() || !QFileInfo(FOutputPath).isDir()) return std::nullopt;
  try {
    return rtl::ResolvePathInFolder(FOutputPath, aPath);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Copies the template's "assets" tree into the output folder. A path that can't be resolved there
// does not stop the copy: it goes to the error pool, and this method still returns true. A copy
// that fails throws and ends the run.
bool TVlxGeneratorBase::TemplateCopyAssets() {
  const QString assets = FTemplatePath + QStringLiteral("assets/");
  if (!QFileInfo(assets).isDir()) {
    Log(QStringLiteral("No assets found for this template. Nothing will be copied."), TVlxGeneratorLogType::ltInfo);
    return true;
  }
  Log(QStringLiteral("Assets found for this template. Copying assets to the output folder."),
      TVlxGeneratorLogType::ltInfo);
  TVlxGeneratorInfo& info = *FGeneratorInfo;
  try {
    const QDir source(assets);
    QDirIterator it(assets, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList copied;
    while (it.hasNext()) {
      const QString sourceFile = it.next();
      const QString relative = source.relativeFilePath(sourceFile);
      // Skips a file when any part of its path is ".svn", as in "img/.svn/entries". Hidden files
      // are otherwise copied, since the iterator asks for them.
      if (relative.split(u'/').contains(QStringLiteral(".svn"), Qt::CaseInsensitive)) continue;
      const std::optional<QString> target = ResolveOutputPath(relative);
      if (!target) {
        if (!FErrorFilePool.contains(FOutputPath + relative, Qt::CaseInsensitive))
          FErrorFilePool << FOutputPath + relative;
        continue;
      }
      QDir().mkpath(QFileInfo(*target).absolutePath());
      // Listed before the copy starts, so a run killed in the middle still names the half-written
      // file.
      NoteManifestEntry(*target);
      // The target may have become a link since it was resolved: replace the entry, never its target.
      if (QFileInfo(*target).exists() || QFileInfo(*target).isSymLink()) QFile::remove(*target);
      // QFile::copy refuses an existing target, which is why the old entry was removed first. The
      // link test there is needed as well, because exists() is false for a link whose target is
      // gone.
      if (!QFile::copy(sourceFile, *target))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot copy \"%s\" to \"%s\""), {sourceFile, *target}));
      // The copy takes over the source's permissions, so an asset from a read-only template would
      // otherwise be unwritable for its owner.
      QFile::setPermissions(*target, QFile::permissions(*target) | QFileDevice::WriteOwner);
      copied << *target;
    }
    info.AssetsList() << copied;
    // Takes the absolute paths, before the loop below shortens those in the asset list.
    info.GeneratedFiles() << copied;
    // A resolved path may start with the canonical folder instead of FOutputPath. With "/out/"
    // being a link to "/data/out/", "/data/out/css/a.css" misses the first test and is cut to
    // "css/a.css" by the second.
    const QString canonicalOutput = CanonicalFolder(FOutputPath);
    for (QString& path : info.AssetsList()) {
      if (path.startsWith(FOutputPath, Qt::CaseInsensitive)) path = path.mid(FOutputPath.size());
      else if (!canonicalOutput.isEmpty() && path.startsWith(canonicalOutput, Qt::CaseInsensitive))
        path = path.mid(canonicalOutput.size());
    }
    return true;
  } catch (const std::exception& e) {
    LogDebugException(e, QStringLiteral("TVlxGeneratorBase.TemplateCopyAssets"));
    Log(QStringLiteral("An error occurred while copying assets for this template. Make sure the assets folder is "
                       "readable and the output folder is writable."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
}

// Sets a default topic when the project has none or names the root topic. RunPipeline calls it on
// failed runs as well, and the change stays in the project.
void TVlxGeneratorBase::RepairDefaultTopic() {
  if (!Scope().Projects().GetProjectIsOpen()) return;
  const QString root = Scope().Topics().GetProjectTopic();
  const QString current = Scope().Projects().GetProjectDefaultTopic();
  if (!current.isEmpty() && current != root) return;
  Scope().Projects().SetProjectDefaultTopic(Scope().TopicsEx().GetTopicNextGenerated(root, true));
  Log(QStringLiteral("Using the first generated topic as the default one as none were specified in project options."),
      TVlxGeneratorLogType::ltWarning);
}

// Corrects topics and keywords in the project itself. Unlike the overridden settings, these values
// are not put back after the run.
void TVlxGeneratorBase::CheckProjectValues() {
  if (!Scope().Projects().GetProjectIsOpen()) return;
  // A file made elsewhere may hold any text: it becomes what the API would have stored.
  data::TVlxTopics& topics = Scope().Topics();
  for (const data::TVlxTopicsInfo& topic : topics.GetTopicList(false)) {
    if (topic.Id.isEmpty()) continue;
    const QString caption = RemoveXmlForbiddenControls(topic.Caption);
    QString helpId = topic.HelpId;
    if (!data::IsValidHelpId(helpId)) {
      // The setter returns the id it really stored, which may differ from the text passed in, so
      // the log and the check below use the returned one. An empty help id is derived from the
      // caption.
      helpId = topics.SetTopicHelpId(topic.Id, helpId.isEmpty() ? caption : helpId);
      Log(rtl::Format(QStringLiteral("The help id \"%s\" of the topic \"%s\" is not valid: \"%s\" is used instead."),
                      {topic.HelpId, caption, helpId}),
          TVlxGeneratorLogType::ltWarning);
    }
    if (caption != topic.Caption) {
      // The caption alone: a caption that names the help id must not rename it here.
      topics.SetTopicCaption(topic.Id, caption);
      // Setting the caption may have changed the help id along with it; this puts the one chosen
      // above back.
      if (topics.GetTopicHelpId(topic.Id) != helpId) topics.SetTopicHelpId(topic.Id, helpId);
      Log(rtl::Format(QStringLiteral("The caption of the topic \"%s\" (help id \"%s\") holds control characters: "
                                     "they are left out."),
                      {caption, helpId}),
          TVlxGeneratorLogType::ltWarning);
    }
  }
  for (const data::TVlxKeywordsInfo& keyword : Scope().Keywords().GetKeywordList(false)) {
    if (keyword.Id.isEmpty() || !HasXmlForbiddenControl(keyword.Caption)) continue;
    const QString caption = Scope().Keywords().SetKeywordCaption(keyword.Id, RemoveXmlForbiddenControls(keyword.Caption));
    Log(rtl::Format(QStringLiteral("The keyword \"%s\" holds control characters: they are left out."), {caption}),
        TVlxGeneratorLogType::ltWarning);
  }
}

// Takes each snapshot before the override that would spoil it. If a step throws, the later
// snapshots stay empty and DoAfterCompile leaves those values alone.
bool TVlxGeneratorBase::DoBeforeCompile() {
  FInitialTopic = Scope().Topics().GetCurrentTopic();
  FCodePage = CharsetToCodePage(ProjectCharset(&FSession));
  // Drops whatever an earlier run left in the pool, along with its writer, before writing is
  // allowed again.
  CloseAllOutputFiles();
  FPoolOpen = true;  // the error pool keeps what the asset copy refused
  // Serves twice: DoOverrideVariables goes through it right away, and DoAfterCompile deletes the
  // items that are not in it.
  FInitialLibItems = Scope().LibraryItems().GetItemList({});
  DoOverrideVariables();
  FInitialProjectDateTimeFormat = Scope().ProjectsMetaEx().GetProjectDateTimeFormat();
  FInitialProjectSettings = Scope().ProjectsEx().GetProjectSettings();
  DoOverrideProjectSettings();
  return true;
}

// Replaces the text of library items of kind 5 with the values the current build holds for them.
// An item with id "abc" is looked up as "VarOverride_abc"; a missing or empty value leaves the
// item as it is.
void TVlxGeneratorBase::DoOverrideVariables() {
  FOverridenVariables.clear();
  const QString build = FGeneratorInfo->CurrentBuildId();
  for (const data::TVlxLibraryItemsInfo& item : FInitialLibItems) {
    if (item.Kind != 5) continue;
    const std::optional<QString> value =
        ProjectBuildMetaValue(&FSession, build, QStringLiteral("VarOverride_") + item.Id);
    if (!value || value->isEmpty()) continue;
    // The old text has to be saved before the next line overwrites it.
    FOverridenVariables.insert(item.Id, Scope().LibraryItems().GetItemContentAsText(item.Id));
    Scope().LibraryItems().SetItemContentFromText(item.Id, *value);
  }
}

// Relies on the snapshots in DoBeforeCompile: after these calls the project's own date format and
// settings exist only there.
void TVlxGeneratorBase::DoOverrideProjectSettings() {
  const QString build = FGeneratorInfo->CurrentBuildId();
  Scope().ProjectsMetaEx().SetProjectDateTimeFormat(
      Scope().BuildsMetaEx().GetProjectDateTimeFormatOverrides(build, true));
  Scope().ProjectsEx().SetProjectSettings(Scope().BuildsMetaEx().GetProjectSettingsOverrides(build, true));
}

void TVlxGeneratorBase::DoRestoreVariablesValues() {
  for (auto it = FOverridenVariables.cbegin(); it != FOverridenVariables.cend(); ++it)
    Scope().LibraryItems().SetItemContentFromText(it.key(), it.value());
  // Emptied so that a second call can't write old texts over later edits.
  FOverridenVariables.clear();
}

void TVlxGeneratorBase::RestoreProjectState() {
  // An empty optional means the snapshot was never taken, and the current value is kept.
  if (FInitialProjectDateTimeFormat) Scope().ProjectsMetaEx().SetProjectDateTimeFormat(*FInitialProjectDateTimeFormat);
  if (FInitialProjectSettings) Scope().ProjectsEx().SetProjectSettings(*FInitialProjectSettings);
  FInitialProjectDateTimeFormat.reset();
  FInitialProjectSettings.reset();
}

// Undoes what DoBeforeCompile set up and finishes the output. Each step catches its own exception,
// so a failing manifest, for example, does not keep the project's settings from being restored. A
// false result means that at least one file could not be written.
bool TVlxGeneratorBase::DoAfterCompile() {
  // Every step runs; the first failure is raised after the last.
  std::exception_ptr failure;
  auto step = [&failure](const auto& aBody) {
    try {
      aBody();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  bool result = true;
  // Must come first: only the drain brings the writer's failed names into the pool that the next
  // step reports.
  step([&] { DrainOutputWriter(); });
  step([&] {
    for (const QString& name : FErrorFilePool) {
      Log(rtl::Format(QStringLiteral("Couldn't write to file: \"%s\". Make sure you have the correct rights"), {name}),
          TVlxGeneratorLogType::ltError);
      result = false;
    }
  });
  // The writer also holds queued manifest lines. It has to be finished before WriteManifest
  // replaces the file they go to.
  step([&] { CloseAllOutputFiles(); });
  step([&] { WriteManifest(); });
  FErrorFilePool.clear();
  FPoolOpen = false;
  // Deletes the library items added during the run. An empty snapshot deletes nothing, as it can't
  // be told from one that was never taken, and taking it at its word would delete every item.
  step([&] {
    if (FInitialLibItems.empty()) return;
    QSet<QString> initial;
    for (const data::TVlxLibraryItemsInfo& item : FInitialLibItems) initial.insert(item.Id);
    for (const data::TVlxLibraryItemsInfo& item : Scope().LibraryItems().GetItemList({}))
      if (!initial.contains(item.Id)) Scope().LibraryItems().DeleteItem(item.Id);
  });
  step([&] { DoRestoreVariablesValues(); });
  step([&] { RestoreProjectState(); });
  FInitialLibItems.clear();
  step([&] {
    if (FInitialTopic) Scope().Topics().SetCurrentTopic(*FInitialTopic);
    FInitialTopic.reset();
  });
  // RunPipeline catches this, logs it and counts the run as failed.
  if (failure) std::rethrow_exception(failure);
  return result;
}

// ---- output files ----

void TVlxGeneratorBase::WarnDamagedBody(const QString& aTopicId) {
  data::TVlxTopics& topics = Scope().Topics();
  Log(rtl::Format(QStringLiteral("The body of the topic \"%s\" (help id \"%s\") is damaged: what could be read "
                                 "before the damage is kept."),
                  {topics.GetTopicCaption(aTopicId), topics.GetTopicHelpId(aTopicId)}),
      TVlxGeneratorLogType::ltWarning);
}

// Logs one warning per line, each with the topic's caption and help id, so it can be understood
// apart from the others.
void TVlxGeneratorBase::WarnBodyRepairs(const QString& aTopicId, const rtl::TReadWarnings& aWarnings) {
  if (aWarnings.IsEmpty()) return;
  data::TVlxTopics& topics = Scope().Topics();
  const QString caption = topics.GetTopicCaption(aTopicId);
  const QString helpId = topics.GetTopicHelpId(aTopicId);
  for (const QString& line : aWarnings.ToLines())
    Log(rtl::Format(QStringLiteral("The body of the topic \"%s\" (help id \"%s\"): %s"), {caption, helpId, line}),
        TVlxGeneratorLogType::ltWarning);
}

// "/out/guide.v2.pdf" becomes "/out/.guide.v2.partial.pdf" and "/out/README" becomes
// "/out/.README.partial". It stays in the same folder because rename() can't cross file systems.
QString TVlxGeneratorBase::PartialOutputName(const QString& aFinal) {
  const QFileInfo info(aFinal);
  const QString suffix = info.suffix();
  return WithDelimiter(info.absolutePath()) + u'.' + info.completeBaseName() + QStringLiteral(".partial") +
         (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// Lets aWrite fill a partial file and renames it over aFinal only when that worked, so an earlier
// aFinal survives a failure. aWrite must write to the path it is given, not to aFinal, and return
// whether it succeeded; if it throws, the partial file is removed and the exception goes on.
bool TVlxGeneratorBase::WriteWholeOutput(const QString& aFinal,
                                         const std::function<bool(const QString& aPartial)>& aWrite) {
  // A folder in the way: the writer meets it and reports it in its own words.
  if (QFileInfo(aFinal).isDir()) return aWrite(aFinal);
  const QString partial = PartialOutputName(aFinal);
  // With leftovers gone, the isFile() test below proves that this call of aWrite made the file.
  QFile::remove(partial);
  // Listed, so that the next run deletes what a killed one left under that name.
  NoteManifestEntry(partial);
  bool written = false;
  try {
    written = aWrite(partial);
  } catch (...) {
    QFile::remove(partial);
    throw;
  }
  if (!written || !QFileInfo(partial).isFile()) {
    QFile::remove(partial);
    return false;
  }
  return CommitPartialOutput(partial, aFinal);
}

bool TVlxGeneratorBase::CommitPartialOutput(const QString& aPartial, const QString& aFinal) {
  // On the disk before its name is: a crash right after the rename finds the whole file.
  {
    QFile file(aPartial);
    if (file.open(QIODevice::ReadWrite)) ::fsync(file.handle());
  }
  // rename() replaces an existing file in one step: a reader finds either the old output or the
  // new one, not a mixture.
  if (::rename(QFile::encodeName(aPartial).constData(), QFile::encodeName(aFinal).constData()) != 0) {
    // Read before the partial file is removed, since that call may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(aPartial);
    Log(rtl::Format(QStringLiteral("Couldn't write to file: \"%s\". %s"), {aFinal, reason}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  // The "whole" mark tells the next run to keep this file even if the current run never finishes.
  NoteWholeManifestEntry(aFinal);
  return true;
}

// Keeps the number of open files within kMaxOpenOutputFiles. FOpenFiles is ordered by last use,
// with the oldest in front; a file in use moves to the back, and one that was closed to make room
// is opened again.
bool TVlxGeneratorBase::EnsureOpen(TOutputFile& aFile) {
  if (aFile.File) {
    // splice() moves the node without remaking it, so OpenPosition still points to it.
    FOpenFiles.splice(FOpenFiles.end(), FOpenFiles, aFile.OpenPosition);
    return true;
  }
  if (int(FOpenFiles.size()) >= kMaxOpenOutputFiles) CloseOldestOutputFile();
  auto file = std::make_shared<QFile>(aFile.Path);
  // Opened in its turn on the writer's thread, after the writes and the closing queued before.
  if (!FWriter) FWriter = std::make_unique<TVlxOutputWriter>();
  // Reopen and not Create: OpenOutputFile made this file earlier in the run, and the bytes already
  // in it must stay.
  FWriter->Reopen(file, aFile.Name);
  aFile.File = std::move(file);
  aFile.OpenPosition = FOpenFiles.insert(FOpenFiles.end(), &aFile);
  return true;
}

namespace {
// The folder part of an output file's name as the resolved folders hold it: "." for a name
// directly in the output folder.
QString OutputFolderKey(const QString& aFileName) {
  const qsizetype slash = aFileName.lastIndexOf(u'/');
  return slash < 0 ? QStringLiteral(".") : aFileName.left(slash);
}
}  // namespace

// Resolves an output name in full once per folder rather than once per file. After "img/a.png",
// "img/b.png" takes its folder from FResolvedFolders and needs only one lstat. Only this short way
// fills aTarget; on the others its Known stays false and the caller has to look for itself.
std::optional<QString> TVlxGeneratorBase::ResolveOutputFile(const QString& aFileName, TOutputTarget* aTarget) {
  const qsizetype slash = aFileName.lastIndexOf(u'/');
  const QString leaf = aFileName.mid(slash + 1);
  // Names the short way can't split into a folder and a plain leaf take the full one: "/a.htm" has
  // an empty folder part, and ".." as a leaf would climb out of the cached folder.
  if (slash == 0 || leaf.isEmpty() || leaf == u"." || leaf == u".." || aFileName.contains(QChar(0)))
    return ResolveOutputPath(aFileName);
  const QString folder = OutputFolderKey(aFileName);
  QString resolved = FResolvedFolders.value(folder);
  if (resolved.isEmpty()) {
    const std::optional<QString> found = ResolveOutputPath(folder);
    if (!found) return std::nullopt;
    // Only a folder that exists keeps its resolution for the run.
    if (!QFileInfo(*found).isDir()) return ResolveOutputPath(aFileName);
    resolved = *found;
    FResolvedFolders.insert(folder, resolved);
  }
  const QString path = resolved + u'/' + leaf;
  // One look at the name: a link is resolved in full; anything else answers the caller too.
  struct stat status {};
  // lstat describes a link itself, where stat would follow it and hide that the name leads
  // elsewhere.
  const bool there = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
  if (there && S_ISLNK(status.st_mode)) return ResolveOutputPath(aFileName);
  if (aTarget) *aTarget = TOutputTarget{true, there, there && S_ISDIR(status.st_mode)};
  return path;
}

// Makes the pool entry for a name written for the first time and queues the making of its file.
// Returns null when the path is refused, is a folder or can't be prepared; the name is then in the
// error pool, which fails the run at its end. The pool owns the entry, and the pointer is good
// until the pool is cleared.
TVlxGeneratorBase::TOutputFile* TVlxGeneratorBase::OpenOutputFile(const QString& aFileName) {
  const auto addError = [this](const QString& aName) {
    // The same name may fail on many writes but is reported once. Names that differ only in case
    // count as one.
    if (!FErrorFilePool.contains(aName, Qt::CaseInsensitive)) {
      FErrorFilePool << aName;
      std::sort(FErrorFilePool.begin(), FErrorFilePool.end(),
                [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
  };
  // Outside the output folder nothing is written, listed or made.
  TOutputTarget target;
  const std::optional<QString> resolved = ResolveOutputFile(aFileName, &target);
  if (resolved && !target.Known) {
    const QFileInfo info(*resolved);
    target = TOutputTarget{true, info.exists(), info.isDir()};
  }
  if (!resolved || target.Dir) {
    addError(aFileName);
    return nullptr;
  }
  // Kept as the caller spelled it; WriteManifest resolves it again at the end of the run.
  FGeneratorInfo->GeneratedFiles() << aFileName;
  // The output itself is written whole: an earlier one stays until the new one takes its place at
  // the end of a run that succeeded.
  const bool main =
      IsSingleFileOutput() && !FPartialMain && *resolved == CanonicalFolder(FOutputPath) + FilePart(FFileName);
  NoteManifestEntry(main ? PartialOutputName(*resolved) : *resolved);
  try {
    // A folder resolved for the run exists; another one is made.
    if (!FResolvedFolders.contains(OutputFolderKey(aFileName)) && !QDir().mkpath(QFileInfo(*resolved).absolutePath()))
      throw rtl::EInOutError(QStringLiteral("no folder"));
    auto entry = std::make_shared<TOutputFile>();
    entry->Path = main ? PartialOutputName(*resolved) : *resolved;
    entry->Name = aFileName;
    // Tells RunPipeline to rename or delete the partial file afterwards. While it is set, no
    // second file is treated as the main one.
    if (main) FPartialMain = *resolved;
    // The same file made again under another name: its queued bytes go first, as they went before.
    if (FWriter && FMadePaths.contains(entry->Path)) DrainOutputWriter();
    FMadePaths.insert(entry->Path);
    // The earlier look at the target concerned the final name, so a partial name needs a look of
    // its own.
    const bool remove = entry->Path == *resolved ? target.Exists : QFileInfo(entry->Path).exists();
    if (int(FOpenFiles.size()) >= kMaxOpenOutputFiles) CloseOldestOutputFile();
    QByteArray bom;
    // The mark has to match the bytes WriteToFile sends. Without a forced encoding the text goes
    // out as UTF-8 and gets EF BB BF, whatever FCodePage says. With one, 65001 gets the same mark,
    // 1200 gets FF FE, and another page such as 1252 gets none.
    if (FGeneratorInfo->BOMOutput) {
      if (!FGeneratorInfo->ForceOutputEncoding || FCodePage == 65001) bom = QByteArrayLiteral("\xEF\xBB\xBF");
      else if (FCodePage == 1200) bom = QByteArrayLiteral("\xFF\xFE");
    }
    // Removed and made on the writer's thread, in order with the writes queued before and after.
    auto file = std::make_shared<QFile>(entry->Path);
    if (!FWriter) FWriter = std::make_unique<TVlxOutputWriter>();
    // Only queued here: a file that can't be made shows up as a failed name at the next drain, not
    // as an exception in this block.
    FWriter->Create(file, remove, bom, aFileName);
    entry->File = std::move(file);
    entry->OpenPosition = FOpenFiles.insert(FOpenFiles.end(), entry.get());
    // The key ignores case, so "Index.htm" and "index.htm" share one entry and the second name
    // adds to the first file.
    FFilePool.insert(aFileName.toCaseFolded(), entry);
    return entry.get();
  } catch (const std::exception& e) {
    LogDebugException(e, rtl::Format(QStringLiteral("TVlxGeneratorBase.WriteToFile(\"%s\")"), {aFileName}));
    addError(aFileName);
    return nullptr;
  }
}

// Adds aText to the named file, which the first call of a run creates. Nothing is reported to the
// caller; failures collect in FErrorFilePool. A refused name gets no pool entry, so each further
// write to it tries again.
void TVlxGeneratorBase::WriteToFile(const QString& aFileName, const QString& aText) {
  if (!FPoolOpen) {
    // Outside a run there is no pool: nothing is written.
    return;
  }
  TOutputFile* file = nullptr;
  const auto found = FFilePool.constFind(aFileName.toCaseFolded());
  if (found != FFilePool.cend()) file = found.value().get();
  else file = OpenOutputFile(aFileName);
  if (!file) return;
  if (!EnsureOpen(*file)) {
    FFilePool.remove(aFileName.toCaseFolded());
    if (!FErrorFilePool.contains(aFileName, Qt::CaseInsensitive)) FErrorFilePool << aFileName;
    return;
  }
  if (!FWriter) FWriter = std::make_unique<TVlxOutputWriter>();
  // UTF-8 on the writer's thread; another code page here.
  if (FGeneratorInfo->ForceOutputEncoding && FCodePage != 65001)
    FWriter->Write(file->File, QString(), model::UnicodeToAnsiCP(model::TZVCodePage(FCodePage), aText), aFileName);
  else FWriter->Write(file->File, aText, QByteArray(), aFileName);
}

// FOpenFiles must not be empty. The entry stays in FFilePool with a null File, which is how
// EnsureOpen knows to open it again at the next write.
void TVlxGeneratorBase::CloseOldestOutputFile() {
  TOutputFile* oldest = FOpenFiles.front();
  FOpenFiles.pop_front();
  // Handed over rather than closed here, because writes to this file may still be queued.
  if (FWriter) FWriter->Close(std::move(oldest->File));
  oldest->File.reset();
}

// Collects what went wrong on the writer's thread. Failed writes go to the error pool and so fail
// the run; files that could not be deleted are only noted in the debug log.
void TVlxGeneratorBase::DrainOutputWriter() {
  if (!FWriter) return;
  const QStringList failed = FWriter->Drain();
  for (const QString& path : FWriter->TakeUndeleted())
    if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
      debug->LogWarning(QStringLiteral("Cannot delete \"%s\""), {path});
  for (const QString& name : failed)
    if (!FErrorFilePool.contains(name, Qt::CaseInsensitive)) FErrorFilePool << name;
}

void TVlxGeneratorBase::CloseAllOutputFiles() {
  // A run raises its writer's failure from its own drain; here (the destructor too) nothing is.
  try {
    DrainOutputWriter();
  } catch (const std::exception&) {}
  FWriter.reset();
  FMadePaths.clear();
  // The list holds plain pointers into entries that FFilePool owns, so it is walked and cleared
  // before the pool lets them go.
  for (TOutputFile* file : FOpenFiles) file->File.reset();
  FOpenFiles.clear();
  FFilePool.clear();
  FResolvedFolders.clear();
}

// A run's manifest: "# incomplete", what the last finished run listed, "# written" and a line per
// file the run goes on to write, added before the file is made; so a run killed half-way leaves a
// list of what it touched, which the next run deletes. A file renamed into place whole is added as
// "# whole <name>" once it is there: the next run keeps it as it keeps the last finished run's
// files. The complete list, without the marks, replaces it at the end.
namespace {
const QByteArray kManifestIncomplete = QByteArrayLiteral("# incomplete");
const QByteArray kManifestWritten = QByteArrayLiteral("# written");
const QByteArray kManifestWhole = QByteArrayLiteral("# whole ");

struct TManifestText {
  QStringList Finished;  // what the last finished run wrote (all of a complete manifest)
  QStringList Written;   // what an unfinished run wrote
  bool Incomplete = false;
};

TManifestText ParseManifest(const QByteArray& aText) {
  TManifestText manifest;
  bool written = false;
  for (const QByteArray& line : aText.split('\n')) {
    if (line == kManifestIncomplete) manifest.Incomplete = true;
    else if (line == kManifestWritten) written = true;
    else if (line.startsWith(kManifestWhole) && line.size() > kManifestWhole.size()) {
      // In place now, whole: what the run wrote there before is gone.
      const QString name = QString::fromUtf8(line.mid(kManifestWhole.size()));
      // Left in Written, the name would be among the files the next BeginManifest deletes.
      manifest.Written.removeAll(name);
      manifest.Finished << name;
    }
    else if (!line.isEmpty() && !line.startsWith("# "))
      (written ? manifest.Written : manifest.Finished) << QString::fromUtf8(line);
  }
  return manifest;
}
}  // namespace

// Reads the list left in the output folder, removes the files of a run that did not finish, and
// starts this run's log. FPreviousManifest stays empty when there was no readable list, which
// CleanOutputDirectory tells apart from a list without entries.
void TVlxGeneratorBase::BeginManifest() {
  FManifestLog.reset();
  FPreviousManifest.reset();
  FManifestListed.clear();
  const std::optional<QString> manifest = ResolveOutputPath(kOutputManifestName);
  if (!manifest) return;
  QFile previous(*manifest);
  if (previous.open(QIODevice::ReadOnly)) {
    const TManifestText text = ParseManifest(previous.readAll());
    previous.close();
    // The same refusals as for cleaning apply, so a list found in, say, the home folder deletes
    // nothing.
    if (text.Incomplete && !text.Written.isEmpty() && CleanRefusalReason(FOutputPath).isEmpty()) {
      Log(rtl::Format(QStringLiteral("The last generation in \"%s\" did not finish: the files it wrote are deleted."),
                      {FOutputPath}),
          TVlxGeneratorLogType::ltWarning);
      DeleteListedFiles(text.Written);
    }
    FPreviousManifest = text.Finished;
  }
  // The finished run's entries are carried into the new log, so a kill during this run does not
  // lose track of them.
  RestartManifestLog(FPreviousManifest.value_or(QStringList()));
}

// Opens a manifest already on disk for further entries. All its old ones are carried as finished,
// so if this ends without a complete list, the next run keeps them and deletes only what was added
// since. Without a readable manifest nothing happens.
void TVlxGeneratorBase::ReopenManifest() {
  const std::optional<QString> manifest = ResolveOutputPath(kOutputManifestName);
  if (!manifest) return;
  QFile finished(*manifest);
  if (!finished.open(QIODevice::ReadOnly)) return;
  const TManifestText text = ParseManifest(finished.readAll());
  finished.close();
  RestartManifestLog(text.Finished + text.Written);
}

// On any early return FManifestLog stays null. ManifestRelative then gives an empty string, so the
// later notes are skipped and the run goes on without a log.
void TVlxGeneratorBase::RestartManifestLog(const QStringList& aCarried) {
  FManifestLog.reset();
  FManifestListed.clear();
  const std::optional<QString> manifest = ResolveOutputPath(kOutputManifestName);
  if (!manifest) return;
  // The marked list replaces the old one in one rename, so a kill never leaves the folder without
  // a list; the run then appends to it.
  QByteArray text = kManifestIncomplete + '\n';
  for (const QString& entry : aCarried) text += entry.toUtf8() + '\n';
  if (!ReplaceManifest(*manifest, text + kManifestWritten + '\n')) return;
  // Opened after the rename: a handle from before it would go on writing to the file that was
  // replaced.
  auto log = std::make_shared<QFile>(*manifest);
  if (!log->open(QIODevice::WriteOnly | QIODevice::Append)) return;
  FManifestRoot = CanonicalFolder(FOutputPath);
  FManifestLog = std::move(log);
}

bool TVlxGeneratorBase::ReplaceManifest(const QString& aManifest, const QByteArray& aText) {
  // Staged under one fixed name, which the next run removes when a kill leaves it.
  const QString staged = aManifest + QStringLiteral(".partial");
  {
    QFile::remove(staged);
    QFile file(staged);
    // Flushed and synced before the rename, so the manifest's name never stands for a list that is
    // not yet on disk. On any failure the staged file is removed and the old manifest remains.
    if (!file.open(QIODevice::WriteOnly) || file.write(aText) != aText.size() || !file.flush() ||
        ::fsync(file.handle()) != 0) {
      file.close();
      QFile::remove(staged);
      return false;
    }
  }
  // rename() replaces a planted link itself, never its target.
  if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(aManifest).constData()) != 0) {
    QFile::remove(staged);
    return false;
  }
  return true;
}

// Written even when the name is already listed: ParseManifest needs this mark to move the entry
// from Written to Finished.
void TVlxGeneratorBase::NoteWholeManifestEntry(const QString& aPath) {
  const QString relative = ManifestRelative(aPath);
  if (relative.isEmpty()) return;
  FManifestListed.insert(relative);
  AppendManifestLine(kManifestWhole + relative.toUtf8() + '\n');
}

// FManifestLog must be set; both callers make sure of it through ManifestRelative.
void TVlxGeneratorBase::AppendManifestLine(const QByteArray& aLine) {
  // Queued before the making of the file it names: the writer makes it after the line is written.
  if (FWriter) {
    FWriter->AppendLine(FManifestLog, aLine);
    return;
  }
  FManifestLog->write(aLine);
  // Flushed at once, so the line does not sit in this process's buffer if it is killed.
  FManifestLog->flush();
}

// Gives the path as the manifest lists it, or an empty string when it is not to be listed. With
// the output folder "/out/", both "img/a.png" and "/out/img/a.png" give "img/a.png", while
// "/tmp/x" gives nothing. Both spellings of the folder are tried, since resolved paths may carry
// the canonical one. The manifest does not list itself.
QString TVlxGeneratorBase::ManifestRelative(const QString& aPath) const {
  if (!FManifestLog) return QString();
  const QString absolute = QDir::cleanPath(QFileInfo(aPath).isAbsolute() ? aPath : FOutputPath + aPath);
  QString relative;
  for (const QString& root : {FManifestRoot, WithDelimiter(QDir::cleanPath(FOutputPath))})
    if (!root.isEmpty() && absolute.startsWith(root)) {
      relative = absolute.mid(root.size());
      break;
    }
  if (relative == kOutputManifestName || relative.startsWith(QStringLiteral("../"))) return QString();
  return relative;
}

void TVlxGeneratorBase::NoteManifestEntry(const QString& aPath) {
  const QString relative = ManifestRelative(aPath);
  if (relative.isEmpty() || FManifestListed.contains(relative)) return;
  FManifestListed.insert(relative);
  AppendManifestLine(relative.toUtf8() + '\n');
}

// Replaces the log with the complete list, built from GeneratedFiles and not from the log, so
// partial names that were noted only there drop out.
void TVlxGeneratorBase::WriteManifest() {
  FManifestLog.reset();
  FManifestListed.clear();
  const std::optional<QString> manifest = ResolveOutputPath(kOutputManifestName);
  if (!manifest) return;
  const QString canonicalOutput = CanonicalFolder(FOutputPath);
  // The folders resolved afresh for the list, once each, and forgotten after it.
  FResolvedFolders.clear();
  QStringList entries;
  QSet<QString> listed;
  for (const QString& path : FGeneratorInfo->GeneratedFiles()) {
    const std::optional<QString> resolved = ResolveOutputFile(path);
    // Resolved paths are compared with the canonical folder, so two spellings of one file give a
    // single line and a path that leads outside gives none.
    if (!resolved || !resolved->startsWith(canonicalOutput)) continue;
    const QString relative = resolved->mid(canonicalOutput.size());
    if (relative.isEmpty() || relative == kOutputManifestName || listed.contains(relative)) continue;
    listed.insert(relative);
    entries << relative;
  }
  FResolvedFolders.clear();
  QByteArray text = entries.join(u'\n').toUtf8();
  if (!entries.isEmpty()) text += '\n';
  ReplaceManifest(*manifest, text);
}

// Says why a folder must not have files deleted from it; an empty string allows it. Folders are
// compared in canonical form, so a link to the home folder is refused like the folder itself.
QString TVlxGeneratorBase::CleanRefusalReason(const QString& aFolder) const {
  const QString folder = CanonicalFolder(aFolder);
  if (folder.isEmpty()) return QStringLiteral("it does not exist");
  if (folder == QStringLiteral("/")) return QStringLiteral("it is the root folder");
  // True when the output folder is aOther or lies above it: "/home/" contains "/home/u/", but
  // "/home/u/out/" does not, so output below the home folder can still be cleaned.
  const auto contains = [&folder](const QString& aOther) {
    const QString other = CanonicalFolder(aOther);
    return !other.isEmpty() && IsSameOrBelow(other, folder);
  };
  if (contains(QDir::homePath())) return QStringLiteral("it is or holds the home folder");
  if (contains(GetDocumentsFolder())) return QStringLiteral("it is or holds the documents folder");
  QStringList roots;
  if (FContext.Generation.VlxTemplates) {
    const TVlxTemplateFolders& folders = FContext.Generation.VlxTemplates->Folders();
    // Folders() holds callables that may be unset, hence the test before each call.
    if (folders.SystemPath) roots << folders.SystemPath();
    if (folders.UserPath) roots << folders.UserPath();
  }
  if (const auto settings = SettingsService())
    roots << settings->GetTemplatesSystemPath() << settings->GetTemplatesUserPath();
  for (const QString& root : roots) {
    const QString canonicalRoot = CanonicalFolder(root);
    // Tested both ways, unlike the other folders: output inside a template folder is refused too,
    // not only output that holds one.
    if (!canonicalRoot.isEmpty() && (IsSameOrBelow(canonicalRoot, folder) || IsSameOrBelow(folder, canonicalRoot)))
      return QStringLiteral("it is, holds or lies in a template folder");
  }
  if (!Scope().Projects().GetProjectName().isEmpty()) {
    const QString projectFolder = CanonicalFolder(QFileInfo(Scope().Projects().GetProjectName()).absolutePath());
    // Only a folder that holds the project is refused. One below it, as a relative output name
    // gives, is allowed.
    if (IsSameOrBelow(projectFolder, folder)) return QStringLiteral("it holds the open project");
  }
  return QString();
}

// Deletes the files that an earlier generation listed and leaves the rest of the folder alone.
// Returns false, after a warning, when the folder is refused or has no list.
bool TVlxGeneratorBase::CleanOutputDirectory() {
  const QString reason = CleanRefusalReason(FOutputPath);
  if (!reason.isEmpty()) {
    Log(rtl::Format(QStringLiteral("The output directory \"%s\" is not cleaned: %s."), {FOutputPath, reason}),
        TVlxGeneratorLogType::ltWarning);
    return false;
  }
  const QString canonicalOutput = CanonicalFolder(FOutputPath);
  // During a run the manifest on disk is the run's own: the one before it was read at its start.
  std::optional<QStringList> entries = FPreviousManifest;
  if (!FManifestLog) {
    QFile manifest(canonicalOutput + kOutputManifestName);
    if (manifest.open(QIODevice::ReadOnly)) {
      // Both parts are taken, so the leftovers of an unfinished run go too.
      const TManifestText text = ParseManifest(manifest.readAll());
      entries = text.Finished + text.Written;
    }
  }
  if (!entries) {
    Log(rtl::Format(QStringLiteral("The output directory \"%s\" holds no list of an earlier generation: nothing is "
                                   "deleted."),
                    {FOutputPath}),
        TVlxGeneratorLogType::ltWarning);
    return false;
  }
  DeleteListedFiles(*entries);
  // Empty but set: a second call in the same run finds a list with nothing in it and succeeds.
  FPreviousManifest = QStringList();
  // A running log is started anew with nothing carried over, since the old entries are gone.
  // Outside a run the manifest itself goes as well.
  if (FManifestLog) RestartManifestLog({});
  else QFile::remove(canonicalOutput + kOutputManifestName);
  return true;
}

// Deletes the listed files, then the folders this leaves empty. Entries come from a file on disk,
// so each is checked again before anything is removed.
void TVlxGeneratorBase::DeleteListedFiles(const QStringList& anEntries) {
  const QString canonicalOutput = CanonicalFolder(FOutputPath);
  if (canonicalOutput.isEmpty()) return;
  const QStringList& entries = anEntries;
  QStringList folders;
  for (const QString& entry : entries) {
    // Only plain files (or links) inside the folder, never what a link points to.
    const QString lexical = QDir::cleanPath(canonicalOutput + entry);
    // With "/out/" as the folder, the entry "../x" cleans to "/x" and is skipped here.
    if (!lexical.startsWith(canonicalOutput)) continue;
    // The parent is resolved, not the entry: links on the way are followed and checked, while an
    // entry that is itself a link is deleted as a link.
    const std::optional<QString> parent =
        ResolveOutputPath(FolderPart(entry).isEmpty() ? QStringLiteral(".") : FolderPart(entry));
    if (!parent || !IsSameOrBelow(WithDelimiter(*parent), canonicalOutput)) continue;
    const QString target = WithDelimiter(*parent) + FilePart(entry);
    const QFileInfo info(target);
    if (info.isSymLink() || info.isFile()) QFile::remove(target);
    // Climbs from the file's folder up to, but not including, the output folder: "a/b/c.htm" adds
    // "/out/a/b/" and then "/out/a/".
    for (QString folder = WithDelimiter(*parent); folder.size() > canonicalOutput.size();
         folder = FolderPart(folder.left(folder.size() - 1)))
      if (!folders.contains(folder)) folders << folder;
  }
  // Longer paths first, so a folder is tried after the ones inside it.
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  // rmdir fails on a folder that still holds something, which is what keeps folders with other
  // files in them.
  for (const QString& folder : folders) QDir().rmdir(folder);
}

// ---- the family ----

QString OutputFileProblem(const QString& aFileName) {
  // Tests whether the file could be written without creating or changing anything, and answers
  // with the system's own error text, or an empty string if no problem was found.
  const auto systemText = [](int anError) { return QString::fromLocal8Bit(std::strerror(anError)); };
  const QByteArray path = QFile::encodeName(aFileName);
  struct stat st;
  if (::stat(path.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return systemText(EISDIR);
    return ::access(path.constData(), W_OK) == 0 ? QString() : systemText(errno);
  }
  // ENOENT alone means the file may simply not exist yet; any other error is the answer already.
  if (errno != ENOENT) return systemText(errno);
  const QByteArray folder = QFile::encodeName(QFileInfo(aFileName).absolutePath());
  // Making a new file needs both write and search permission on its folder. If the folder is
  // missing too, its ENOENT text is returned.
  return ::access(folder.constData(), W_OK | X_OK) == 0 ? QString() : systemText(errno);
}

}  // namespace vlx::generation
