// What a run loads: a script without a project, one that makes and saves a project on disk and
// one that opens it load none of the libraries only some runs need; those come with their modules
// (TCP, archives, PDF encryption and signing, spelling, compiled help, barcodes, HTML pages, font
// subsets, status icons) when first used; nor the window layer with Qt Widgets, nor a platform
// plugin of Qt, as only the window run opens the window module and makes a widget application.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "vlx6_process.h"

namespace {

// The files the dynamic loader loaded for one run of vlx6, by file name.
QSet<QString> LoadedFiles(const QString& aHome, const QStringList& aArguments) {
  qputenv("LD_DEBUG", "files");
  QProcess p;
  StartVlx6(p, aHome, aArguments);
  qunsetenv("LD_DEBUG");
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
  QSet<QString> files;
  static const QRegularExpression loaded(QStringLiteral(R"(\bfile=(\S+))"));
  const QString log = QString::fromLocal8Bit(p.readAllStandardError());
  for (auto it = loaded.globalMatch(log); it.hasNext();) files.insert(it.next().captured(1).section(u'/', -1));
  return files;
}

TEST(StartUp, RunsWithoutNetworkArchivesOrSigningLoadNoneOfTheirLibraries) {
  QTemporaryDir home;
  const QString project = home.filePath(QStringLiteral("start.vlx"));
  const QList<QStringList> runs = {
      {QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--execute=begin end.")},
      {QStringLiteral("--silent"), QStringLiteral("script"),
       QStringLiteral("--execute=begin VlxProjects.NewProject('") + project +
           QStringLiteral("'); VlxProjects.SaveProject; VlxProjects.CloseProject; end.")},
      {project, QStringLiteral("--silent"), QStringLiteral("script"), QStringLiteral("--execute=begin end.")},
  };
  static const QRegularExpression unwanted(QStringLiteral(
      R"(^(libQt6Network|libQt6Svg|libQt6Widgets|vlx6ui|libcrypto|libssl|libzip|libbz2|libgssapi_krb5|libkrb5|libhunspell-1\.7|libchm|libzint|libxlsxwriter|libgumbo|libharfbuzz-subset|libqxcb|libqoffscreen|libqwayland-generic|vlx6tcp|vlx6zip|vlx6crypto|vlx6spell|vlx6chm|vlx6barcode|vlx6xlsx|vlx6gumbo|vlx6subset|vlx6svg)\.)"));
  for (const QStringList& arguments : runs) {
    const QSet<QString> files = LoadedFiles(home.path(), arguments);
    EXPECT_TRUE(files.contains(QStringLiteral("libQt6Core.so.6"))) << "no loader log";
    for (const QString& file : files)
      EXPECT_FALSE(unwanted.match(file).hasMatch())
          << file.toStdString() << " in " << arguments.join(u' ').toStdString();
  }
}

// The window road of a program whose window module is not beside it: the module named, exit 1.
TEST(StartUp, AWindowRunWithoutTheWindowModuleNamesItAndFails) {
  QTemporaryDir home;
  QTemporaryDir bin;
  ASSERT_TRUE(home.isValid() && bin.isValid());
  const QString program = bin.filePath(QStringLiteral("vlx6"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VLX6_PATH), program));
  QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  ASSERT_TRUE(QFileInfo::exists(QFileInfo(QStringLiteral(VLX6_PATH)).absolutePath() + QStringLiteral("/vlx6ui.so")));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(home.path());
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, QStringList());
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(p.readAll());
  EXPECT_EQ(p.exitCode(), 1) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("The module \"") + bin.filePath(QStringLiteral("vlx6ui.so")) +
                              QStringLiteral("\" could not be loaded")))
      << output.toStdString();
}

}  // namespace
