// Runs an outside program with an argument list (never through a shell): standard input from
// /dev/null, output captured, an optional time limit, and one rule for what counts as success.
// The program is killed when the process running it dies (a killed run leaves none writing on).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace vlx::process {

// Answers whether an exit code means success.
using TExitCodeCheck = std::function<bool(int)>;

struct TProcessRequest {
  QString Program;
  QStringList Arguments;
  QString WorkingFolder;  // empty: the caller's current folder
  // Milliseconds the program may run; past it the program and every process it started are
  // killed. Negative: no limit.
  int TimeLimitMs = -1;
  // Standard error goes with standard output (in their order) unless false.
  bool MergeChannels = true;
  // Non-empty: the output goes to this file (created or truncated) instead of memory.
  QString OutputFile;
  // Success when it answers true for the exit code; without one, exit code 0.
  TExitCodeCheck ExitCodeCheck;
};

struct TProcessResult {
  bool Started = false;
  bool Crashed = false;   // ended by a signal
  bool TimedOut = false;  // killed at the time limit
  int ExitCode = -1;
  QByteArray Output;       // standard output (and error when merged); empty with OutputFile
  QByteArray ErrorOutput;  // standard error when not merged
  QString ErrorText;       // why it did not succeed (the system's message when it did not start)
  // Started, ended by itself within the limit and its exit code accepted.
  bool Succeeded = false;
};

// Blocks the calling thread until the program ends or its time is up.
TProcessResult RunProcess(const TProcessRequest& aRequest);

}  // namespace vlx::process
