// vlx6-testdriver: runs the program's container and start-up loader as a command of vlx6 does and
// then one of its own commands; notifications print as in a command run.
//
//   vlx6-testdriver import PROJECT FILE... [--split=outline:1,2|fontsize:20,18] [--folder=DIR [--subfolders]]
//     opens PROJECT (a new project when the file does not exist), imports the files (and the
//     importable files of DIR) with the import job, its messages as notifications, saves; exit 0
//     when the run answered true.
//   vlx6-testdriver dictionaries [PROJECT] [--install=FILE] [--enable=ID,...]
//     opens PROJECT when given, installs the package, enables exactly the listed locale ids, prints
//     "localeid|name|dic|aff|active" per dictionary and saves the project.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "app/import_job.h"
#include "app/project_controller.h"
#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "import/import_files.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "services/logging_service.h"
#include "shared/utils/vlx_folders.h"
#include "shell/console.h"
#include "shell/init.h"
#include "shell/loader.h"
#include "shell/run_session.h"
#include "tests/tools/testdriver/analyse_commands.h"

using namespace vlx;

namespace {

// Parses the command line, starts the application, runs one command inside it and takes everything
// down again. main refuses an unknown command or option before anything is started, then builds
// the container, console, logging and session in that order and hands over to an analyser command,
// RunImport or RunDictionaries. Those two work on the global run and data sessions, so they can
// run only between loading and unloading. Their exit code is kept until the teardown is finished;
// an exception caught by main turns it into 1.
void Print(const QString& aLine) { std::printf("%s\n", aLine.toUtf8().constData()); }

// Returns 2 so that callers can print the text and leave in one statement.
int Usage() {
  std::fprintf(stderr,
               "usage: vlx6-testdriver import PROJECT FILE... [--split=outline:1,2|fontsize:20,18] "
               "[--folder=DIR [--subfolders]]\n"
               "       vlx6-testdriver dictionaries [PROJECT] [--install=FILE] [--enable=ID,...]\n");
  return 2;
}

// One set of fields serves both commands: RunImport reads Split, Folder and SubFolders,
// RunDictionaries reads Install and Enable.
struct TArguments {
  QStringList Positional;
  QString Split;
  QString Folder;
  bool SubFolders = false;
  QString Install;
  // Unset means the enabled dictionaries are left alone; "--enable=" sets it to an empty text,
  // which still leads to a call with an empty list.
  std::optional<QString> Enable;
};

// The numbers given to mid are the prefix lengths, 8 for "--split=". The general "--" test must
// stay behind the known options, or it would refuse them all. A repeated option keeps its last
// value.
bool ParseArguments(const QStringList& anArguments, TArguments& aResult) {
  for (const QString& argument : anArguments) {
    if (argument.startsWith(QStringLiteral("--split="))) aResult.Split = argument.mid(8);
    else if (argument.startsWith(QStringLiteral("--folder="))) aResult.Folder = argument.mid(9);
    else if (argument == QStringLiteral("--subfolders")) aResult.SubFolders = true;
    else if (argument.startsWith(QStringLiteral("--install="))) aResult.Install = argument.mid(10);
    else if (argument.startsWith(QStringLiteral("--enable="))) aResult.Enable = argument.mid(9);
    else if (argument.startsWith(QStringLiteral("--"))) return false;
    else aResult.Positional << argument;
  }
  return true;
}

// "outline:1,2" or "fontsize:20,18".
bool ParseSplit(const QString& aText, import::TVlxImportOptions& anOptions) {
  // No --split leaves the job's default options untouched and counts as success.
  if (aText.isEmpty()) return true;
  // Without a colon this is -1, and both left(-1) and mid(0) give the whole text: "outline" alone
  // passes the mode test and is then refused because it is not a number.
  const int colon = aText.indexOf(u':');
  const QString mode = aText.left(colon);
  if (mode == QStringLiteral("outline")) anOptions.SplitMode = import::TVlxImporterDocumentSplitMode::smOutlineLevel;
  else if (mode == QStringLiteral("fontsize")) anOptions.SplitMode = import::TVlxImporterDocumentSplitMode::smFontSize;
  else return false;
  anOptions.Split = true;
  // "outline:1,2" appends the pairs {1, 1} and {2, 2}. Empty parts are skipped, so "1,,2" gives
  // the same two.
  for (const QString& part : aText.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int value = part.toInt(&ok);
    if (!ok) return false;
    anOptions.SplitLevels.append({value, value});
  }
  return colon > 0;
}

// The project named on the command line, opened or made; false after the refusal was shown.
bool OpenOrCreateProject(const QString& aFileName) {
  const QString file = QFileInfo(aFileName).absoluteFilePath();
  // NewProject reports failure by returning an empty text, hence the negation.
  const bool opened = QFileInfo::exists(file) ? shell::RunSession().ProjectController->OpenProject(file, false, false)
                                              : !vlx::data::RunDataSession().VlxProjects->NewProject(file).isEmpty();
  if (!opened) Print(QStringLiteral("Invalid or missing project file specified"));
  return opened;
}

int RunImport(const TArguments& anArguments) {
  if (anArguments.Positional.size() < 1) return Usage();
  app::TVlxImportJob job(vlx::data::RunDataSession(), vlx::import::ImportPartOf(vlx::data::RunDataSession()));
  // Checked before the project is opened, so a malformed split does not create a new project.
  if (!ParseSplit(anArguments.Split, job.Options)) return Usage();
  if (!OpenOrCreateProject(anArguments.Positional[0])) return 1;
  // Everything after the project name is a file to import; the files found in the folder are
  // appended behind these.
  for (const QString& file : anArguments.Positional.mid(1)) job.Files << QFileInfo(file).absoluteFilePath();
  if (!anArguments.Folder.isEmpty()) {
    const QString folder = QFileInfo(anArguments.Folder).absoluteFilePath();
    job.Files << import::BuildFileList(folder, import::ScanFolder(folder, folder, anArguments.SubFolders));
  }
  app::TVlxImportNotificationView view;
  const bool done = job.Run(view);
  // Saved whatever Run answered, so what a partly failed import brought in is kept; only the exit
  // code tells the difference.
  vlx::data::RunDataSession().VlxProjects->SaveProject();
  vlx::data::RunDataSession().VlxProjects->CloseProject();
  return done ? 0 : 1;
}

int RunDictionaries(const TArguments& anArguments) {
  if (anArguments.Positional.size() > 1) return Usage();
  import::TVlxDictionaries& dictionaries = *vlx::import::ImportPartOf(vlx::data::RunDataSession()).VlxDictionaries;
  // Without a project the dictionaries are still installed, enabled and listed, but nothing is
  // opened or saved.
  const bool withProject = !anArguments.Positional.isEmpty();
  if (withProject && !OpenOrCreateProject(anArguments.Positional[0])) return 1;
  bool done = true;
  if (!anArguments.Install.isEmpty())
    done = dictionaries.InstallOOoDictionay(QFileInfo(anArguments.Install).absoluteFilePath());
  // Runs after the install so that one call can install a package and enable its locale. "&& done"
  // stands last so that enabling is attempted even after a failed install, while the exit code
  // still becomes 1.
  if (anArguments.Enable)
    done = dictionaries.EnableDictionaries(anArguments.Enable->split(u',', Qt::SkipEmptyParts), true) && done;
  // Read after both steps, so the list shows their outcome.
  for (const import::TVlxDictionaryInfo& info : dictionaries.GetDictionariesList())
    Print(QStringLiteral("%1|%2|%3|%4|%5")
              .arg(info.localeid)
              .arg(info.name, info.dictionaryfile, info.grammarfile,
                   info.active ? QStringLiteral("active") : QStringLiteral("inactive")));
  if (withProject) {
    vlx::data::RunDataSession().VlxProjects->SaveProject();
    vlx::data::RunDataSession().VlxProjects->CloseProject();
  }
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vellarix"));
  QStringList arguments = app.arguments().mid(1);
  if (arguments.isEmpty()) return Usage();
  const QString command = arguments.takeFirst();
  TArguments parsed;
  const bool isAnalyser = IsAnalyserCommand(command);
  // Analyser arguments skip this parser, which would refuse their --final= option.
  if (!isAnalyser && !ParseArguments(arguments, parsed)) return Usage();
  const bool isImport = command == QStringLiteral("import");
  // RunDictionaries is the last choice in the dispatch below, so other names have to be stopped
  // here.
  if (!isImport && !isAnalyser && command != QStringLiteral("dictionaries")) return Usage();
  // Stays 1 when start-up throws before a command has run.
  int exitCode = 1;
  try {
    // The container comes first because the two locator calls that follow need its services.
    shell::TVlxCliInit::BuildDiContainer();
    di::ServiceLocator<shell::IVlxCliServiceConsole>()->AllocConsole();
    di::ServiceLocator<services::IVlxCliServiceLogging>()->InitLogging();
    shell::TVlxRunSession& session = shell::RunSession();
    session.CreateModules();
    shell::LoadApplication(session);
    // The inner try covers only the command: if it throws, the application is unloaded and the
    // exception passed on. The normal unload stands outside, so an exception from it cannot cause
    // a second one.
    try {
      exitCode = isAnalyser ? RunAnalyserCommand(command, arguments)
                 : isImport ? RunImport(parsed)
                            : RunDictionaries(parsed);
    } catch (...) {
      shell::UnloadApplication(session);
      throw;
    }
    shell::UnloadApplication(session);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Exception %s: %s\n", qPrintable(rtl::ExceptionClassName(e)),
                 qPrintable(rtl::ExceptionMessage(e)));
    // Needed when unloading throws after a command has already set 0.
    exitCode = 1;
  }
  // The container frees the run's session with the modules it still holds.
  di::GlobalContainer().Clear();
  // Runs after success and after a reported exception alike, once the container has let go of its
  // objects.
  DeleteProcessTempFolder();
  return exitCode;
}
