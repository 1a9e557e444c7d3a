/*
 * Drives a script engine from inside the generator's build steps. Constructing the generator ties
 * the engine to this object: it gets the address of the generator info and a print handler. During
 * the build each template script is loaded, compiled and run in turn, and its printed text comes
 * back through that handler into whichever output file is current at that moment. The generator
 * info is therefore the state shared by the loop, the running script and the handler. Cleaning the
 * output folder and removing generated files work on the same output path.
 */
#include "generation/generator_script.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/connection/data_connection.h"
#include "generation/generator_info.h"
#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "services/user_notification.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

namespace {

// Brackets a run with the data controls held still; ends the bracket also on failure.
class TDataControlsHeld {
 public:
  explicit TDataControlsHeld(data::TVlxDataSession& aSession) : FSession(aSession) {
    if (FSession.modDataConnection) FSession.modDataConnection->BeginUpdateDataControls(255);
  }
  ~TDataControlsHeld() {
    if (FSession.modDataConnection) FSession.modDataConnection->EndUpdateDataControls(255);
  }
  // A copy would end the bracket a second time in its own destructor.
  TDataControlsHeld(const TDataControlsHeld&) = delete;
  TDataControlsHeld& operator=(const TDataControlsHeld&) = delete;

 private:
  // Held by reference, so the session has to outlive the bracket.
  data::TVlxDataSession& FSession;
};

}  // namespace

TVlxGeneratorBaseScript::TVlxGeneratorBaseScript(const TVlxGenerationContext& aContext)
    : TVlxGeneratorBaseScript(aContext, di::FindService<IVlxGeneratorScripter>()) {}

TVlxGeneratorBaseScript::TVlxGeneratorBaseScript(const TVlxGenerationContext& aContext,
                                                 std::shared_ptr<IVlxGeneratorScripter> aScripter)
    : TVlxGeneratorBase(aContext), FSvcScripter(std::move(aScripter)) {
  SetUpScripter();
}

TVlxGeneratorBaseScript::~TVlxGeneratorBaseScript() {
  // The engine is shared and may live longer than this object, while the handler captures a raw
  // this; clearing it keeps a later print from reaching a destroyed generator.
  if (FSvcScripter) FSvcScripter->SetOnPrint(nullptr);
}

void TVlxGeneratorBaseScript::SetUpScripter() {
  // Having no engine is accepted here and becomes an error in DoCompile only if the template has
  // scripts.
  if (!FSvcScripter) return;
  FSvcScripter->RegisterAll();
  FSvcScripter->SetVariableAddress_GeneratorInfo(GeneratorInfoAddress());
  FSvcScripter->SetUseHtmlFilter(true);
  FSvcScripter->SetOnPrint([this](const QString& aText) { DoOnScriptPrint(aText); });
}

bool TVlxGeneratorBaseScript::Compile(const QString& aFileName, const QString& aTemplatePath) {
  TDataControlsHeld held(Session());
  return TVlxGeneratorBase::Compile(aFileName, aTemplatePath);
}

void TVlxGeneratorBaseScript::DoOnScriptPrint(const QString& aText) {
  // Read again at each print, so a script that changes CurrentFile halfway sends the rest of its
  // text to the new file.
  QString name = GeneratorInfo().CurrentFile();
  name.replace(u'\\', u'/');
  // Plain concatenation: OutputPath has to end with a separator. With "out/" and "sub\page.html"
  // the text goes to "out/sub/page.html".
  WriteToFile(OutputPath() + name, aText);
}

void TVlxGeneratorBaseScript::DoCheckOutputDirectory() {
  try {
    const QDir folder(OutputPath());
    // Hidden and system entries count as content, so a folder holding just a hidden file still
    // gets the question or the warning.
    if (!folder.exists() || folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      return;
    const QString value = GeneratorInfo().GetCustomSettingValue(QStringLiteral("CleanOutputDirectory")).toString();
    bool clean = false;
    // Compared with translated text, not with a fixed key. A value that matches neither choice
    // leaves clean false, as does "Ask Before" when no notification service is registered.
    if (value == VlxTranslate("Ask Before")) {
      if (auto notification = di::FindService<services::IVlxCliServiceUserNotification>()) {
        const QString message =
            VlxTranslate(
                "Output directory is not empty: this can cause files to be overwritten and generation "
                "problems.") +
            u' ' +
            rtl::Format(VlxTranslate("Do you want to clean the output directory ? WARNING: This will delete any file "
                                     "and folder in \"%s\"."),
                        {OutputPath()});
        clean = notification->NotifyUser(message, services::TMsgDlgType::mtWarning,
                                         services::TMsgDlgButtons(services::mbYes | services::mbNo), -1) == 6;
      }
    } else clean = value == VlxTranslate("Always");
    // Tells whether the general warning is due. It is when cleaning was not chosen or
    // CleanOutputDirectory returns false; if cleaning throws, kept stays false and the more
    // specific warning stands alone.
    bool kept = !clean;
    if (clean) {
      Log(VlxTranslate("Output directory is not empty and is being cleaned") + QStringLiteral("..."),
          TVlxGeneratorLogType::ltInfo);
      try {
        kept = !CleanOutputDirectory();
      } catch (const std::exception& e) {
        Log(rtl::Format(VlxTranslate("An error occurred while cleaning the output directory. Some files and folders "
                                     "might remain in that directory and could cause generation problems. Error "
                                     "message: \"%s\"."),
                        {rtl::ExceptionMessage(e)}),
            TVlxGeneratorLogType::ltWarning);
      }
    }
    if (kept)
      Log(VlxTranslate("Output directory is not empty: this can cause files to be overwritten and generation "
                       "problems."),
          TVlxGeneratorLogType::ltWarning);
  } catch (const std::exception&) {
    // Generation goes on whatever happened here.
  }
}

QStringList TVlxGeneratorBaseScript::TemplateScriptFiles(const QString& aTemplatePath) {
  // Returns bare names, without the folder; the caller puts the template path in front. The match
  // below is case-sensitive and needs the dot after the extension: "page.pas.html" is taken,
  // "unit.pas" is not.
  QStringList names = QDir(aTemplatePath).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const QString& aName) { return !aName.contains(QStringLiteral(".pas.")); }),
              names.end());
  // Ordinal order, so that runs repeat whatever the file system lists first.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  return names;
}

bool TVlxGeneratorBaseScript::DoCompile() {
  if (!TVlxGeneratorBase::DoCompile()) return false;
  Log(VlxTranslate("Processing template files") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  // A template without scripts skips the loop and counts as a successful build.
  const QStringList scripts = TemplateScriptFiles(TemplatePath());
  if (!scripts.isEmpty() && !FSvcScripter)
    throw rtl::Exception(QStringLiteral("No script engine is available to run the template's scripts"));
  for (const QString& name : scripts) {
    QString output = name;
    // The name filter guarantees a match, so the index is not negative. For "page.pas.html" it is
    // 4, and removing 4 characters leaves "page.html".
    output.remove(output.indexOf(QStringLiteral(".pas")), 4);
    // Name and encoding flags are set anew before each script, so what one script changed does not
    // carry over to the next.
    GeneratorInfo().SetCurrentFile(output);
    GeneratorInfo().BOMOutput = false;
    GeneratorInfo().ForceOutputEncoding = false;
    Log(VlxTranslate("Reading") + u' ' + name, TVlxGeneratorLogType::ltVolatile);
    FSvcScripter->LoadFromFile(TemplatePath() + name, name);
    Log(VlxTranslate("Building") + u' ' + name, TVlxGeneratorLogType::ltVolatile);
    if (!FSvcScripter->CompileScript(true)) {
      const TVlxGeneratorScriptMessageList messages = FSvcScripter->GetMessagesCompile();
      Log(rtl::Format(VlxTranslate("%d errors occurred while building the Templates"), {int(messages.size())}),
          TVlxGeneratorLogType::ltError);
      LogScriptMessages(messages);
      return false;
    }
    Log(VlxTranslate("Running") + u' ' + name, TVlxGeneratorLogType::ltVolatile);
    if (!FSvcScripter->RunScript(true)) {
      LogScriptMessages(FSvcScripter->GetMessagesRuntime());
      return false;
    }
  }
  return true;
}

void TVlxGeneratorBaseScript::LogScriptMessages(const TVlxGeneratorScriptMessageList& aMessages) {
  for (const TVlxGeneratorScriptMessage& m : aMessages) {
    QString format = QStringLiteral("%s(%d, %d): %s");
    TVlxGeneratorLogType type = TVlxGeneratorLogType::ltText;
    if (m.kind == TVlxGeneratorScriptMessageKind::smWarning) {
      format = QStringLiteral("[Warning] %s(%d, %d): %s");
      type = TVlxGeneratorLogType::ltWarning;
    } else if (m.kind == TVlxGeneratorScriptMessageKind::smError) {
      format = QStringLiteral("[Error] %s(%d, %d): %s");
      type = TVlxGeneratorLogType::ltError;
    }
    Log(rtl::Format(format, {m.module, m.line, m.col, m.msg}), type);
  }
}

void TVlxGeneratorBaseScript::DeleteTemporaryFiles() {
  const QVariant keep = GeneratorInfo().GetCustomSettingValue(QStringLiteral("KeepTemporaryFiles"));
  // A missing setting gives an invalid variant and counts as false, so deletion is the default.
  if (keep.isValid() && keep.toBool()) {
    Log(rtl::Format(VlxTranslate("Keeping temporary files. Location: %s"), {OutputPath()}),
        TVlxGeneratorLogType::ltInfo);
    return;
  }
  Log(VlxTranslate("Deleting temporary files"), TVlxGeneratorLogType::ltInfo);
  QStringList folders;  // as written: folder names keep their letter case
  for (const QString& path : GeneratorInfo().GeneratedFiles()) {
    if (path.isEmpty()) continue;
    const std::optional<QString> resolved = ResolveOutputPath(path);
    if (!resolved) continue;  // never outside the output folder
    const QString folder = QFileInfo(*resolved).absolutePath() + u'/';
    // Noted before the file is checked, so the folder is still considered when its file is already
    // gone.
    if (!folders.contains(folder)) folders << folder;
    const QFileInfo info(*resolved);
    // The link test lets a dangling link through, which isFile alone would reject because it
    // follows the link. Directories are skipped here.
    if (!info.isFile() && !info.isSymLink()) continue;
    Log(rtl::Format(VlxTranslate("Deleting file %s"), {path}), TVlxGeneratorLogType::ltVolatile);
    if (!QFile::remove(*resolved))
      Log(rtl::Format(VlxTranslate("An error occurred while deleting a temporary file: %s"),
                      {QStringLiteral("Cannot delete \"%1\"").arg(path)}),
          TVlxGeneratorLogType::ltWarning);
  }
  Log(VlxTranslate("Deleting temporary directories"), TVlxGeneratorLogType::ltInfo);
  // A nested path is longer than its parent's, so sorting by length puts children first:
  // "/out/a/b/" (9) goes before "/out/a/" (7), which may become empty only then.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& folder : folders) {
    const QDir dir(folder);
    if (!dir.exists() || !dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) continue;
    Log(rtl::Format(VlxTranslate("Deleting directory %s"), {folder}), TVlxGeneratorLogType::ltVolatile);
    // rmdir refuses a folder that is not empty, so a file created since the check above is not
    // lost; the refusal is just logged.
    if (!QDir().rmdir(folder))
      Log(rtl::Format(VlxTranslate("An error occurred while deleting a temporary directory: %s"),
                      {QStringLiteral("Cannot delete \"%1\"").arg(folder)}),
          TVlxGeneratorLogType::ltWarning);
  }
}

}  // namespace vlx::generation
