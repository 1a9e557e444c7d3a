/*
 * Runs one program to its end on the calling thread and reduces what happened to a single result.
 * The request is first turned into process settings, then come the start, the wait with its
 * optional limit, and the reading of exit state and output. A failed start returns early, so the
 * later steps can rely on a process that did run.
 */
#include "platform/process/process.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <QProcess>
#include <csignal>

namespace vlx::process {

TProcessResult RunProcess(const TProcessRequest& aRequest) {
  TProcessResult result;
  QProcess process;
  process.setProgram(aRequest.Program);
  process.setArguments(aRequest.Arguments);
  if (!aRequest.WorkingFolder.isEmpty()) process.setWorkingDirectory(aRequest.WorkingFolder);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(aRequest.MergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
  if (!aRequest.OutputFile.isEmpty()) process.setStandardOutputFile(aRequest.OutputFile, QIODevice::Truncate);
  // Its own process group, so that the time limit also ends what the program started; and it ends
  // with this process, so that a killed run leaves no program writing into its files.
  const pid_t parent = ::getpid();
  // Runs in the child before the program is loaded, so it makes only direct system calls.
  process.setChildProcessModifier([parent] {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (::getppid() != parent) ::_exit(127);
  });
  process.start();
  if (!process.waitForStarted(-1)) {
    result.ErrorText = process.errorString();
    return result;
  }
  result.Started = true;
  const qint64 pid = process.processId();
  // The wait also answers false for a process that is already over, so the state decides whether
  // time ran out.
  if (!process.waitForFinished(aRequest.TimeLimitMs < 0 ? -1 : aRequest.TimeLimitMs) &&
      process.state() != QProcess::NotRunning) {
    result.TimedOut = true;
    ::kill(-pid_t(pid), SIGKILL);
    // Collects the killed process, so that its exit state and remaining output can be read below.
    process.waitForFinished(-1);
    result.ErrorText = QStringLiteral("The program did not end within %1 ms").arg(aRequest.TimeLimitMs);
  }
  // The kill at the time limit also counts as a crash exit, hence the exclusion.
  result.Crashed = !result.TimedOut && process.exitStatus() == QProcess::CrashExit;
  if (result.Crashed) result.ErrorText = process.errorString();
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  if (aRequest.OutputFile.isEmpty()) result.Output = process.readAllStandardOutput();
  if (!aRequest.MergeChannels) result.ErrorOutput = process.readAllStandardError();
  result.Succeeded = !result.TimedOut && !result.Crashed &&
                     (aRequest.ExitCodeCheck ? aRequest.ExitCodeCheck(result.ExitCode) : result.ExitCode == 0);
  // Timeouts and crashes have their text by now; this covers a refused exit code, such as 3 when
  // no check is given.
  if (!result.Succeeded && result.ErrorText.isEmpty())
    result.ErrorText = QStringLiteral("The program ended with exit code %1").arg(result.ExitCode);
  return result;
}

}  // namespace vlx::process
