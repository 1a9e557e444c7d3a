// Tests that run an outside program (vlx6, a validator, a compiler) and read what it printed.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TProgramRun {
  int exitCode = -1;  // -1: did not start, crashed or was stopped at the time limit
  QString output;     // standard output and error together
};

// Runs aProgram in aFolder with anEnvironment and no input; after aSeconds it is killed.
inline TProgramRun RunProgramIn(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                                const QProcessEnvironment& anEnvironment, int aSeconds) {
  QProcess process;
  process.setWorkingDirectory(aFolder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessEnvironment(anEnvironment);
  process.start(aProgram, anArguments);
  TProgramRun run;
  if (!process.waitForStarted(10000)) {
    run.output = QStringLiteral("cannot start ") + aProgram;
    return run;
  }
  process.waitForFinished(aSeconds * 1000);
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = QString::fromUtf8(process.readAll());
  return run;
}
