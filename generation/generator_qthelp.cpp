#include "generation/generator_qthelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include "data/library/func_library_items.h"
#include "generation/generator_info.h"
#include "generation/outside_compiler.h"
#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

void TVlxGeneratorQtHelp::WriteToFile(const QString& aFileName, const QString& aText) {
  if (FProjectFile.isEmpty() && QFileInfo(aFileName).suffix().toLower() == u"qhcp") FProjectFile = aFileName;
  TVlxGeneratorBaseScriptHtml::WriteToFile(aFileName, aText);
}

QString TVlxGeneratorQtHelp::FindCollectionGenerator() {
  auto settings = di::FindService<shell::IVlxCliOptionsSettings>();
  const QString configured = ExecutableFromSetting(settings ? settings->GetQtCompilerUserPath() : QString());
  if (!configured.isEmpty()) return configured;
  return FindExecutableFile(QStringLiteral("qhelpgenerator"),
                            {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)});
}

void TVlxGeneratorQtHelp::CopyIconToLib(const QString& aItemId, const QString& aDisplayName) {
  if (aItemId.isEmpty() || !Session().VlxLibraryItems) return;
  try {
    data::TVlxLibraryItems& items = *Session().VlxLibraryItems;
    const int source = items.GetItemSource(aItemId);
    if (items.GetItemKind(aItemId) == -1 || source == -1) {
      Log(rtl::Format(VlxTranslate("A picture used for the following icon couldn't be found in the library: \"%s\"."),
                      {aDisplayName}),
          TVlxGeneratorLogType::ltWarning);
      return;
    }
    const QString lib = OutputPath() + QStringLiteral("lib/");
    if (source == 1) {
      const QString target =
          lib + rtl::SafeFileNameComponent(items.GetItemCaption(aItemId) + u'.' + items.GetItemExtension(aItemId));
      if (QFileInfo::exists(target)) return;
      const std::optional<QByteArray> content = items.GetItemContent(aItemId);
      QDir().mkpath(lib);
      QFile file(target);
      if (!content || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*content) != content->size())
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write \"%s\""), {target}));
    } else if (source == 2) {
      const QString linked = items.GetItemUrlFileAbsolute(aItemId);
      if (!QFileInfo(linked).isFile())
        throw rtl::EInOutError(rtl::Format(VlxTranslate("External file not found: %s"), {linked}));
      const QString target = lib + rtl::SafeFileNameComponent(QFileInfo(linked).fileName());
      if (QFileInfo::exists(target)) return;
      QDir().mkpath(lib);
      if (!QFile::copy(linked, target))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot copy \"%s\" to \"%s\""), {linked, target}));
    }
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while generating the Qt Help icon \"%s\". Error message: \"%s\"."),
                    {aDisplayName, rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
  }
}

bool TVlxGeneratorQtHelp::DoBeforeCompile() {
  FProjectFile.clear();
  return TVlxGeneratorBaseScriptHtml::DoBeforeCompile();
}

bool TVlxGeneratorQtHelp::DoAfterCompile() {
  if (!TVlxGeneratorBaseScriptHtml::DoAfterCompile()) return false;
  CopyIconToLib(GetCustomSettingValue(QStringLiteral("AboutIcon")).toString(), VlxTranslate("About icon"));
  CopyIconToLib(GetCustomSettingValue(QStringLiteral("ApplicationIcon")).toString(), VlxTranslate("Application icon"));
  const bool result = RunCompiler();
  DeleteTemporaryFiles();
  return result;
}

bool TVlxGeneratorQtHelp::RunCompiler() {
  if (FProjectFile.isEmpty() || !QFileInfo(FProjectFile).isFile()) {
    Log(VlxTranslate("The QtHelp template didn't generate any QHCP project file. The QtHelp generator can't continue."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  const QString compiler = FindCollectionGenerator();
  if (compiler.isEmpty()) {
    Log(VlxTranslate("The required QtHelp compiler hasn't been found on this system. Download and install it or set "
                     "its path in the options dialog."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  Log(VlxTranslate("Running the QtHelp Compiler"), TVlxGeneratorLogType::ltInfo);
  try {
    const QString projectFile = QFileInfo(FProjectFile).absoluteFilePath();
    // The collection is written under a temporary name, which takes its place when it is complete.
    return WriteWholeOutput(FileName(), [&](const QString& aPartial) {
      const TVlxCompilerRun run = RunOutsideCompiler(compiler, {projectFile, QStringLiteral("-o"), aPartial},
                                                     QFileInfo(projectFile).absolutePath());
      if (!run.Output.isEmpty())
        Log(run.Output, run.Succeeded ? TVlxGeneratorLogType::ltInfo : TVlxGeneratorLogType::ltError);
      return run.Succeeded;
    });
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while generating the QtHelp documentation: %s."),
                    {rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
}

}  // namespace vlx::generation
