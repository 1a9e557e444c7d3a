/*
 * Turns the content written for an ePub into a Kindle book by running an outside command-line
 * tool. PackageFiles looks up the tool's path, has KindleArguments build the command line from the
 * output path, file name, compression setting and interface language, and runs the tool in the
 * tool's own folder. The exit code decides the result, and what the tool printed goes to the log.
 * A missing tool or an exception is logged as an error and gives false.
 */
#include "generation/generator_mobi.h"

#include <QFileInfo>

#include "generation/outside_compiler.h"
#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "services/localization.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

QStringList TVlxGeneratorMobi::KindleArguments(const QString& anOutputPath, const QString& aFileName,
                                               const QString& aCompression, int aUserInterfaceLangId) {
  // The setting holds translated text, so it matches only in the language VlxTranslate now
  // returns; any other text, an empty one included, stays at -c1.
  QString compression = QStringLiteral("-c1");
  if (aCompression == VlxTranslate("No compression")) compression = QStringLiteral("-c0");
  else if (aCompression == VlxTranslate("Kindle huffdic compression")) compression = QStringLiteral("-c2");
  QString locale = QStringLiteral("en");
  // The mask keeps the low ten bits, the primary language: 0x0407 and 0x0C07 both give 0x07 and so
  // "de".
  switch (aUserInterfaceLangId & 0x3FF) {
    case 0x07: locale = QStringLiteral("de"); break;
    case 0x0A: locale = QStringLiteral("es"); break;
    case 0x0C: locale = QStringLiteral("fr"); break;
    default: break;
  }
  return {anOutputPath + QStringLiteral("content.opf"),
          QStringLiteral("-o"),
          QFileInfo(aFileName).fileName(),
          compression,
          QStringLiteral("-locale"),
          locale};
}

bool TVlxGeneratorMobi::PackageFiles() {
  Log(VlxTranslate("Building Mobipocket file") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  auto settings = di::FindService<services::IVlxCliOptionsSettings>();
  const QString tool = ExecutableFromSetting(settings ? settings->GetKindleGenUserPath() : QString());
  if (tool.isEmpty()) {
    Log(VlxTranslate("The required Amazon Kindle Generator hasn't been found on this system. Download and install it "
                     "or set its path in the options dialog."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  Log(VlxTranslate("Running the Amazon Kindle Generator"), TVlxGeneratorLogType::ltInfo);
  try {
    auto localization = di::FindService<services::IVlxCliServiceLocalization>();
    // Without a localization service the id is 9, which KindleArguments turns into "en".
    const QStringList arguments = KindleArguments(
        OutputPath(), FileName(), GetCustomSettingValue(QStringLiteral("MobiCompressionLvl")).toString(),
        localization ? localization->GetActiveLangId(9) : 9);
    // 1: the book was made, with warnings.
    const TVlxCompilerRun run = RunOutsideCompiler(tool, arguments, QFileInfo(tool).absolutePath(),
                                                   [](int aExitCode) { return aExitCode == 0 || aExitCode == 1; });
    if (!run.Output.isEmpty())
      Log(run.Output, run.Succeeded ? TVlxGeneratorLogType::ltInfo : TVlxGeneratorLogType::ltError);
    return run.Succeeded;
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while generating the Mobipocket/Kindle documentation: %s."),
                    {rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
}

}  // namespace vlx::generation
