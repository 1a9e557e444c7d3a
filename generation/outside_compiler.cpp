/*
 * Locates an executable by absolute path or by folder search and runs it with a captured result.
 * The search tests each candidate with the same check that a configured path gets, so both ways
 * give a cleaned absolute path or an empty string. Runs read one process-wide time limit.
 */
#include "generation/outside_compiler.h"

#include <QDir>
#include <QFileInfo>

namespace vlx::generation {

namespace {
// Returned by reference so that the getter and the setter share one variable.
int& TimeLimit() {
  static int limit = kVlxProgramTimeLimitMs;
  return limit;
}
}  // namespace

QString ExecutableFromSetting(const QString& aPath) {
  if (aPath.isEmpty() || !QDir::isAbsolutePath(aPath)) return QString();
  const QFileInfo info(aPath);
  return info.isFile() && info.isExecutable() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

QString FindExecutableFile(const QString& aName, const QStringList& aFolders) {
  // A slash would let the name lead out of the folder being searched.
  if (aName.isEmpty() || aName.contains(u'/')) return QString();
  QStringList folders = aFolders;
  // PATH comes after the given folders, so a match in those wins.
  folders += qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    // A relative entry would search the current folder.
    if (!QDir::isAbsolutePath(folder)) continue;
    const QString found = ExecutableFromSetting(QDir(folder).filePath(aName));
    if (!found.isEmpty()) return found;
  }
  return QString();
}

int CompilerTimeLimitMs() { return TimeLimit(); }
void SetCompilerTimeLimitMs(int aMilliseconds) { TimeLimit() = aMilliseconds; }

TVlxCompilerRun RunOutsideCompiler(const QString& aProgram, const QStringList& aArguments,
                                   const QString& aWorkingFolder, const TVlxExitCodeCheck& aExitCodeCheck) {
  TVlxCompilerRun run;
  // Never the current folder of the program.
  const QString folder = aWorkingFolder.isEmpty() ? QFileInfo(aProgram).absolutePath() : aWorkingFolder;
  // An exception-free failure is seen in Succeeded; Output is filled in place.
  run.Succeeded =
      ExecuteAndCaptureOutput(folder, aProgram, aArguments, run.Output, false, aExitCodeCheck, {}, TimeLimit());
  return run;
}

}  // namespace vlx::generation
