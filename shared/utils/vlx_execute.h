// The runner of external programs by argument list, with their output captured.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace vlx {

// Turns the captured bytes of a program's output into text.
using TVlxTextDecoder = std::function<QString(const QByteArray&)>;
// Answers whether an exit code means success.
using TVlxExitCodeCheck = std::function<bool(int)>;

// How long an outside program may run before it and every process it started are killed.
inline constexpr int kVlxProgramTimeLimitMs = 10 * 60 * 1000;
// The most bytes of a program's captured output that are read back.
inline constexpr qint64 kVlxCapturedOutputLimit = 1024 * 1024;

// Runs aProgram with the argument list aParameters (no shell), in aWorkingFolder, without
// standard input, its standard output and error captured in a file of the volatile folder, and
// waits for it at most aTimeLimitMs (negative: no limit); past it the program's whole process group
// is killed and the run fails with "System Error: ..." before what it printed. The result is aExitCodeCheck(exit code)
// when given, else exit code 0; a program that crashed has failed. aOutput receives the captured text (decoded by
// aDecoder, else by byte-order mark, else UTF-8, else Windows-1252) passed through CleanLineBreaks, or "System Error:
// ..." when the program cannot be started (or failed without output), or "Warning: Compiler output couldn't be
// retrieved. ..." when the capture cannot be read. Output past kVlxCapturedOutputLimit bytes is cut off. The capture
// file is always removed. aUseAnsi has no effect here (arguments are passed as UTF-8).
bool ExecuteAndCaptureOutput(const QString& aWorkingFolder, const QString& aProgram, const QStringList& aParameters,
                             QString& aOutput, bool aUseAnsi = false, const TVlxExitCodeCheck& aExitCodeCheck = {},
                             const TVlxTextDecoder& aDecoder = {}, int aTimeLimitMs = kVlxProgramTimeLimitMs);

}  // namespace vlx
