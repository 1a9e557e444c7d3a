// The library's mass import of pictures and documents into a new project and the project's save.
//   bench_library_import --make FOLDER [--files N]   writes N files (1,000), half pictures, half
//                                                   documents, and import.sql: the same files
//                                                   inserted as blobs by the sqlite3 shell's
//                                                   readfile() in one transaction
//   bench_library_import --import FOLDER --project FILE
//                                                   a new project FILE, every file of FOLDER through
//                                                   the mass import, then the save
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/library/library_import.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "tests/support/run/data_session.h"

namespace {

using namespace vlx;

// Two commands share a folder: one fills it with generated files and an SQL script, the other
// sends its files through the library's own import. Make draws each file's content from FileBytes
// and adds the matching insert to the script as it goes, so both loads work on the same files.
// Import leaves the script out, creates a project in a test data session and compares counts
// before and after the import, so a lost file turns into exit code 1.
const char* const KPictureExtensions[] = {"png", "jpg", "gif", "bmp", "tif"};
const char* const KDocumentExtensions[] = {"html", "txt", "rtf", "docx", "doc"};

// Pictures: bytes that do not compress, 4 to 60 KB; documents: words, 2 to 30 KB.
QByteArray FileBytes(QRandomGenerator& aRandom, bool aPicture) {
  QByteArray bytes;
  if (aPicture) {
    // bounded() excludes its limit, so sizes run from 4,096 to 61,439 bytes.
    bytes.resize(4096 + aRandom.bounded(56 * 1024));
    aRandom.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
  }
  static const char* const words[] = {"the ", "topic ", "shows ", "screen ", "and ", "its ", "settings ", "\n"};
  // The size is a lower bound: words are added whole, so with the longest at 9 characters a
  // document can run over by up to 8 bytes.
  const int size = 2048 + aRandom.bounded(28 * 1024);
  while (bytes.size() < size) bytes += words[aRandom.bounded(8)];
  return bytes;
}

// Makes an SQL string literal; a quote inside the text is doubled, so it's becomes 'it''s'.
QString SqlText(const QString& aText) {
  return u'\'' + QString(aText).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

int Make(const QString& aFolder, int aFiles) {
  QDir().mkpath(aFolder);
  // The fixed seed gives the same file sizes on each run with the same count, which keeps timings
  // comparable.
  QRandomGenerator random(64);
  QString sql = QStringLiteral(
      "CREATE TABLE library(id TEXT PRIMARY KEY, parent TEXT, caption TEXT UNIQUE, kind INTEGER, source INTEGER,\n"
      "  extension TEXT, content BLOB);\nBEGIN;\n");
  for (int n = 0; n < aFiles; ++n) {
    const bool picture = n % 2 == 0;
    // Halving n steps through the extensions separately for each kind: 0 is png, 1 html, 2 jpg, 3
    // txt, and 10 is png again.
    const QString extension =
        QString::fromLatin1(picture ? KPictureExtensions[n / 2 % 5] : KDocumentExtensions[n / 2 % 5]);
    // The number keeps captions distinct, as the UNIQUE column requires: shot_0000, guide_0001,
    // shot_0002.
    const QString name = QStringLiteral("%1_%2").arg(picture ? u"shot" : u"guide").arg(n, 4, 10, QLatin1Char('0'));
    const QString file = name + u'.' + extension;
    QFile f(QDir(aFolder).filePath(file));
    if (!f.open(QIODevice::WriteOnly) || f.write(FileBytes(random, picture)) < 0) return 1;
    // readfile() gets the bare file name, so the script has to be run from inside the folder. The
    // four values go in through one arg() call, so a percent sign in one is not taken for a
    // placeholder.
    sql +=
        QStringLiteral("INSERT INTO library VALUES(lower(hex(randomblob(16))), 'root', %1, %2, 1, %3, readfile(%4));\n")
            .arg(SqlText(name), QString::number(picture ? 1 : 3), SqlText(extension), SqlText(file));
  }
  sql += QStringLiteral("COMMIT;\n");
  QFile script(QDir(aFolder).filePath(QStringLiteral("import.sql")));
  return script.open(QIODevice::WriteOnly) && script.write(sql.toUtf8()) >= 0 ? 0 : 1;
}

int Import(const QString& aFolder, const QString& aProject) {
  QStringList files;
  const QDir folder(aFolder);
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
    if (!name.endsWith(QLatin1String(".sql"))) files << folder.absoluteFilePath(name);
  test::TTestDataSession data(QStringLiteral(VLX_SERVER_LIBRARY));
  data::TVlxDataSession& s = data.Session();
  if (s.VlxProjects->NewProject(aProject).isEmpty()) return 1;
  app::TVlxLibraryImport import(s.ProjectScope());
  import.Reset();
  // A file turned down here would make the import look faster, so the row count must match before
  // anything is imported.
  if (!import.AddItems(files) || import.Rows().size() != files.size()) return 1;
  import.Import(QString());
  s.VlxProjects->SaveProject();
  // The count is taken before the project closes and judged after, so a short import still closes
  // its project.
  const qsizetype imported = import.LastImportedIds().size();
  s.VlxProjects->CloseProject();
  return imported == files.size() ? 0 : 1;
}

const char* Option(int argc, char** argv, const char* aName) {
  // Stopping one short of the end guarantees a value after the name; an option given last counts
  // as absent.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], aName) == 0) return argv[i + 1];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // --make wins when both commands are given.
    if (const char* folder = Option(argc, argv, "--make")) {
      const char* files = Option(argc, argv, "--files");
      return Make(QString::fromLocal8Bit(folder), files ? std::atoi(files) : 1000);
    }
    const char* folder = Option(argc, argv, "--import");
    const char* project = Option(argc, argv, "--project");
    if (folder && project) return Import(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(project));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s --make FOLDER [--files N] | --import FOLDER --project FILE\n", argv[0]);
  return 2;
}
