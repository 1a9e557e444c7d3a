// The analyser commands of vlx6-testdriver ("analyse", "merge").
#pragma once

#include <QString>
#include <QStringList>

bool IsAnalyserCommand(const QString& aCommand);
// Run after the loader, inside the driver's bracket; the process's exit code (2: usage).
int RunAnalyserCommand(const QString& aCommand, const QStringList& anArguments);
