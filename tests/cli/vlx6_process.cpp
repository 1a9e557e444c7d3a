/*
 * Copies the test process's environment, points the home and settings folders into the given one
 * and drops the display variables, then starts the program without waiting, so the caller must
 * wait for it.
 */
#include "vlx6_process.h"

#include <QProcessEnvironment>

void StartVlx6(QProcess& aProcess, const QString& aHome, const QStringList& aArguments, const QString& aTempFolder,
               const QString& aProgram) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), aHome);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), aHome + QStringLiteral("/.config"));
  if (!aTempFolder.isEmpty()) env.insert(QStringLiteral("TMPDIR"), aTempFolder);
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // A platform inherited from the caller would choose Qt's platform plugin.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  aProcess.setProcessEnvironment(env);
  aProcess.setWorkingDirectory(aHome);
  aProcess.setStandardInputFile(QProcess::nullDevice());
  aProcess.start(aProgram.isEmpty() ? QStringLiteral(VLX6_PATH) : aProgram, aArguments);
}
