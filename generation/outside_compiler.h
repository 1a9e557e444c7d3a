// The outside compilers of the packaging generators (CHM, Kindle, Qt help): where the program is
// found and how it runs. A program is an existing executable file named by an absolute path, from
// the user's setting or a search of given folders and the absolute folders of PATH; never one of
// the project or of the current folder. It runs by argument list (no shell) in a working folder
// that is always set, for at most CompilerTimeLimitMs(); its output is captured and capped.
#pragma once

#include <QString>
#include <QStringList>

#include "shared/utils/vlx_execute.h"

namespace vlx::generation {

// aPath when it is absolute and names an executable file; empty otherwise.
QString ExecutableFromSetting(const QString& aPath);
// The first executable file aName in aFolders, then in the absolute folders of PATH; empty when
// there is none.
QString FindExecutableFile(const QString& aName, const QStringList& aFolders = {});

// How long one compiler run may take (milliseconds); tests shorten it.
int CompilerTimeLimitMs();
void SetCompilerTimeLimitMs(int aMilliseconds);

struct TVlxCompilerRun {
  bool Succeeded = false;
  QString Output;  // what it printed, or "System Error: ..."
};

// Runs aProgram with aArguments in aWorkingFolder within the time limit; aExitCodeCheck decides
// (exit code 0 without one). A program that does not start fails with "System Error: ...".
TVlxCompilerRun RunOutsideCompiler(const QString& aProgram, const QStringList& aArguments,
                                   const QString& aWorkingFolder, const TVlxExitCodeCheck& aExitCodeCheck = {});

}  // namespace vlx::generation
