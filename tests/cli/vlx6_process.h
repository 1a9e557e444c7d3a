// Starting the real vlx6 for the black-box tests.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts vlx6 as a user without a display would: HOME, the settings and the working folder in
// aHome, no standard input; aTempFolder, when given, is the system's temporary folder; aProgram,
// when given, is a copy of vlx6 to run instead.
void StartVlx6(QProcess& aProcess, const QString& aHome, const QStringList& aArguments,
               const QString& aTempFolder = QString(), const QString& aProgram = QString());
