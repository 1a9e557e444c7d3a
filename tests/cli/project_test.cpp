// Projects through the real vlx6: created by a script, refused files, the lock between two
// runs, and a run that does not save leaving the file untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "vlx6_process.h"

namespace {

// The lock file beside a project: its name with ".lck" in place of the extension.
QString LockOf(const QString& aFile) { return aFile.left(aFile.lastIndexOf(u'.')) + QStringLiteral(".lck"); }

struct TRun {
  int ExitCode = -1;
  QString Output;
};

TRun RunVlx6(const QString& aHome, const QStringList& aArguments) {
  QProcess p;
  StartVlx6(p, aHome, aArguments);
  TRun run;
  if (!p.waitForFinished(60000)) return run;
  run.ExitCode = p.exitCode();
  run.Output = QString::fromUtf8(p.readAllStandardOutput());
  return run;
}

QString Query(const QString& aFile, const QString& aSql) {
  sqlite3* db = nullptr;
  QString result;
  if (sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, aSql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

QByteArray Digest(const QString& aFile) {
  QFile f(aFile);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ProjectRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FHome.isValid()); }
  QString Path(const char* aName) const { return FHome.filePath(QString::fromLatin1(aName)); }
  // A new project made and saved by a script.
  void MakeProject(const QString& aFile) {
    const TRun run =
        RunVlx6(FHome.path(), {QStringLiteral("--silent"), QStringLiteral("script"),
                               QStringLiteral("--execute=begin VlxProjects.NewProject('") + aFile +
                                   QStringLiteral("'); VlxProjects.SetProjectTitle('Sea Guide'); "
                                                  "VlxProjects.SaveProject; VlxProjects.CloseProject; end.")});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  }
  QTemporaryDir FHome;
};

TEST_F(ProjectRun, AScriptCreatesSavesAndClosesAProject) {
  const QString file = Path("sea.vlx");
  MakeProject(file);
  EXPECT_EQ(
      Query(file, QStringLiteral("SELECT caption FROM topics WHERE idtopics = '923BBCA384CB4BD1B935C8C7AA8AB7CC'")),
      QStringLiteral("Sea Guide"));
  EXPECT_EQ(Query(file, QStringLiteral("SELECT value FROM vlxmeta WHERE key = 'SchemaVersion'")),
            QStringLiteral("6000"));
  EXPECT_EQ(Query(file, QStringLiteral("SELECT count(*) FROM builds")), QStringLiteral("7"));
  // The general module stored the project's style templates before the save.
  EXPECT_TRUE(Query(file, QStringLiteral("SELECT value FROM projectsmeta WHERE key = 'StyleTemplates'"))
                  .contains(QStringLiteral("heading 1")));
  EXPECT_FALSE(QFileInfo::exists(LockOf(file)));

  // A script that changes the project without saving leaves the file as it was, byte for byte.
  const QByteArray before = Digest(file);
  const TRun run = RunVlx6(FHome.path(), {file, QStringLiteral("--silent"), QStringLiteral("script"),
                                          QStringLiteral("--execute=begin VlxProjects.SetProjectAuthor('Someone'); "
                                                         "printfln('%s', [VlxProjects.GetProjectTitle]); end.")});
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("Sea Guide"))) << run.Output.toStdString();
  EXPECT_EQ(Digest(file), before);
  EXPECT_FALSE(QFileInfo::exists(LockOf(file)));
}

TEST_F(ProjectRun, RefusedFilesEndTheBuildWithTheirReason) {
  const QString good = Path("good.vlx");
  MakeProject(good);
  auto copyWith = [&](const char* aName, const QString& aSql) {
    const QString f = Path(aName);
    QFile::copy(good, f);
    Query(f, aSql);
    return f;
  };
  const QString older =
      copyWith("older.vlx", QStringLiteral("UPDATE vlxmeta SET value = '5000' WHERE key = 'SchemaVersion'"));
  const QString newer =
      copyWith("newer.vlx", QStringLiteral("UPDATE vlxmeta SET value = '9000' WHERE key = 'SchemaVersion'"));
  const QString readOnly = copyWith("readonly.vlx", QString());
  QFile(readOnly).setPermissions(QFileDevice::ReadOwner);
  auto write = [&](const char* aName, const QByteArray& aBytes) {
    QFile f(Path(aName));
    if (f.open(QIODevice::WriteOnly)) f.write(aBytes);
    return Path(aName);
  };
  const QString empty = write("empty.vlx", QByteArray());
  const QString zip = write("old.vlx", QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0'));
  const QString xml = write("older2.vlx", "<?xml version=\"1.0\"?><project/>");

  struct TCase {
    QString File;
    QString Reason;
  };
  const std::vector<TCase> cases = {
      {Path("missing.vlx"), QStringLiteral("The specified file doesn't exist")},
      {empty, QStringLiteral("This project is not a valid Vellarix project.")},
      {zip, QStringLiteral("Please open it and save it using Vellarix version 3.9 to convert it first.")},
      {xml, QStringLiteral("Please open it and save it using Vellarix version 2.9 to convert it first.")},
      {readOnly, QStringLiteral("This VLX project file is marked as read-only.")},
      {newer, QStringLiteral("it has been edited with a newer version of Vellarix")},
      {older, QStringLiteral("This project can't be opened because it needs a migration first.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    // Not silent, so that the reason is printed; without standard input nothing waits for a key.
    const TRun run = RunVlx6(FHome.path(), {c.File, QStringLiteral("build")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Output.contains(c.Reason)) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Invalid or missing project file specified: \"") + c.File + u'"'))
        << run.Output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(LockOf(c.File)));
  }
}

TEST_F(ProjectRun, ARefusedProjectsReasonIsAnErrorLineUnderSilentAndNothingUnderVerySilent) {
  const QString good = Path("good.vlx");
  MakeProject(good);
  const QString locked = Path("locked.vlx");
  QFile::copy(good, locked);
  QFile lockedFile(locked);
  ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(lockedFile.handle(), LOCK_EX | LOCK_NB), 0);  // as another process holding it
  const QString truncated = Path("truncated.vlx");
  {
    QFile in(good), out(truncated);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    out.write(in.read(in.size() / 3));
  }
  const QString folder = Path("folder.vlx");
  QDir().mkpath(folder);
  const QString text = Path("notes.vlx");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Meeting notes, not a project.\n");
  }
  struct TCase {
    QString File;
    QString Reason;
  };
  const std::vector<TCase> cases = {
      {locked, QStringLiteral("This project is already opened by another software or instance of Vellarix.")},
      {truncated, QStringLiteral("database disk image is malformed")},
      {folder, QStringLiteral("This is a folder, not a Vellarix project file.")},
      {text, QStringLiteral("This project is not a valid Vellarix project.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    const QString reasonLine = QStringLiteral("[X] [GLOBAL] - Vellarix hasn't been able to open \"") + c.File +
                               QStringLiteral("\". Error message: ");
    for (const QString& command : {QStringLiteral("build"), QStringLiteral("script")}) {
      SCOPED_TRACE(command.toStdString());
      QStringList args{c.File, QStringLiteral("--silent"), command};
      if (command == u"script") args << QStringLiteral("--execute=begin end.");
      const TRun run = RunVlx6(FHome.path(), args);
      EXPECT_EQ(run.ExitCode, 1);
      // Once, before the failure of the command.
      const qsizetype at = run.Output.indexOf(reasonLine);
      ASSERT_GE(at, 0) << run.Output.toStdString();
      EXPECT_EQ(run.Output.count(reasonLine), 1) << run.Output.toStdString();
      EXPECT_TRUE(run.Output.mid(at + reasonLine.size()).startsWith(c.Reason)) << run.Output.toStdString();
      EXPECT_LT(at, run.Output.indexOf(QStringLiteral("Invalid or missing project file specified: \"") + c.File));
    }
    // Very silent: nothing printed, the reason in the log file.
    const QString log = Path("run.log");
    QFile::remove(log);
    const TRun quiet = RunVlx6(FHome.path(), {c.File, QStringLiteral("--verysilent"), QStringLiteral("--log=") + log,
                                              QStringLiteral("build")});
    EXPECT_EQ(quiet.ExitCode, 1);
    EXPECT_EQ(quiet.Output, QString());
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll()).contains(reasonLine));
  }
  // The held file was left as it was and no lock file stays behind.
  EXPECT_EQ(Digest(locked), Digest(good));
  EXPECT_FALSE(QFileInfo::exists(LockOf(locked)));
}

TEST_F(ProjectRun, ASecondRunIsRefusedWhileTheFirstHoldsTheProjectUntilItIsKilled) {
  const QString file = Path("shared.vlx");
  MakeProject(file);
  // The first run keeps the project open in a script that never ends.
  QProcess holder;
  StartVlx6(holder, FHome.path(),
            {file, QStringLiteral("--silent"), QStringLiteral("script"),
             QStringLiteral("--execute=begin printfln('%s', ['held']); repeat until False; end.")});
  ASSERT_TRUE(holder.waitForStarted(10000));
  QByteArray seen;
  while (!seen.contains("held") && holder.waitForReadyRead(30000)) seen += holder.readAllStandardOutput();
  ASSERT_TRUE(seen.contains("held")) << seen.toStdString();

  const TRun refused = RunVlx6(FHome.path(), {file, QStringLiteral("build")});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_TRUE(refused.Output.contains(
      QStringLiteral("This project is already opened by another software or instance of Vellarix.")))
      << refused.Output.toStdString();

  ::kill(pid_t(holder.processId()), SIGKILL);
  ASSERT_TRUE(holder.waitForFinished(10000));
  const TRun again =
      RunVlx6(FHome.path(), {file, QStringLiteral("--silent"), QStringLiteral("script"),
                             QStringLiteral("--execute=begin printfln('%s', [VlxProjects.GetProjectTitle]); end.")});
  EXPECT_EQ(again.ExitCode, 0) << again.Output.toStdString();
  EXPECT_TRUE(again.Output.contains(QStringLiteral("Sea Guide"))) << again.Output.toStdString();
}

}  // namespace

namespace {

TEST_F(ProjectRun, TheBuildCommandSelectsBuildsByNameAndReportsEachOne) {
  const QString file = Path("builds.vlx");
  MakeProject(file);
  struct TCase {
    QStringList Options;
    QStringList Generated;  // the names of the "Generating" lines, in order
    int ExitCode;           // -1: as the installed compilers decide
  };
  const std::vector<TCase> cases = {
      {{QStringLiteral("--only=BUILD CHM DOCUMENTATION")}, {QStringLiteral("Build chm documentation")}, -1},
      {{QStringLiteral("--only=Build pdf documentation"), QStringLiteral("--only=Build html documentation")},
       {QStringLiteral("Build html documentation"), QStringLiteral("Build pdf documentation")},
       0},
      {{QStringLiteral("--only=Build pdf documentation"), QStringLiteral("--except=build pdf documentation")}, {}, 1},
      {{QStringLiteral("--only=No such build")}, {}, 1},
      // The overrides of one run: a new variable, no status, a tag; the selection stays.
      {{QStringLiteral("--only=Build epub documentation"), QStringLiteral("--variable=Edition:Second"),
        QStringLiteral("--statuses=Build epub documentation:"),
        QStringLiteral("--tags=Build epub documentation:pdf,Beta"),
        QStringLiteral("--output=Build epub documentation:") + Path("epub/x.epub")},
       {QStringLiteral("Build epub documentation")},
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options.join(u' ').toStdString());
    const TRun run =
        RunVlx6(FHome.path(), QStringList{file, QStringLiteral("--silent"), QStringLiteral("build")} + c.Options);
    if (c.ExitCode >= 0) EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output.toStdString();
    QStringList generated;
    for (const QString& line : run.Output.split(u'\n'))
      if (line.contains(QStringLiteral("[Generating \""))) generated << line.section(u'"', 1, 1);
    EXPECT_EQ(generated, c.Generated) << run.Output.toStdString();
    if (c.Generated.isEmpty()) {
      EXPECT_TRUE(run.Output.contains(QStringLiteral("/!\\ [GLOBAL] - No valid build to generate.")))
          << run.Output.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(LockOf(file)));
  }
}

}  // namespace

namespace {

TEST_F(ProjectRun, TopicsAndKeywordsMadeByAScriptAreInTheSavedFile) {
  const QString file = Path("topics.vlx");
  MakeProject(file);
  const TRun run = RunVlx6(
      FHome.path(),
      {file, QStringLiteral("--silent"), QStringLiteral("script"),
       QStringLiteral(
           "--execute=var i: Integer; begin for i := 1 to 3 do begin VlxTopics.CreateTopic; VlxKeywords.CreateKeyword; "
           "end; VlxProjects.SaveProject; end.")});
  ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  auto column = [&](const char* aSql) {
    QStringList values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, aSql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
          values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
  };
  const char* root = "'923BBCA384CB4BD1B935C8C7AA8AB7CC'";
  EXPECT_EQ(column((std::string("SELECT helpid || ' ' || helpcontext FROM topics WHERE idtopics <> ") + root +
                    " AND datecreated IS NOT NULL ORDER BY helpcontext")
                       .c_str()),
            (QStringList{"Newtopic 0", "Newtopic1 1", "Newtopic2 2"}));
  EXPECT_EQ(
      column("SELECT caption FROM keywords WHERE idkeywords <> 'C674637898DE49E3BB4167F6BFCE2FEB' ORDER BY caption"),
      (QStringList{"New keyword", "New keyword 1", "New keyword 2"}));
}

}  // namespace

namespace {

TEST_F(ProjectRun, AScriptReadsBuildsTagsAndLibraryCaptionsOfANewProject) {
  const QString file = Path("library.vlx");
  MakeProject(file);
  const QString script = QStringLiteral(
      "var b, t, pdf, html, item: string; begin "
      "b := VlxBuilds.GetBuildFirst; "
      "printfln('%s|%s|%s', [VlxBuildsMetaEx.GetChmButtonVisibilityHex(b), "
      "VlxBuildsMetaEx.GetChmNavigationPaneStyleHex(b), "
      "VlxBuilds.GetBuildName(b)]); "
      "printfln('[%s][%s]', [VlxTags.CreateTag('  Beta  '), VlxTags.CreateTag('HTML')]); "
      "printfln('%d', [VlxTags.GetTagCount(True)]); "
      "t := VlxTopics.CreateTopic; VlxTopicsTags.AssociateTopicWithTag(t, 'pdf'); "
      "pdf := VlxBuilds.GetBuildFirstOfKind('pdf'); html := VlxBuilds.GetBuildFirstOfKind('html'); "
      "printfln('%d %d', [Ord(VlxBuildsTagsEx.IsTopicIncludedInBuild(t, pdf)), "
      "Ord(VlxBuildsTagsEx.IsTopicIncludedInBuild(t, html))]); "
      "item := VlxLibraryItems.CreateItem; printfln('%s', [VlxLibraryItems.SetItemCaption(item, 'Photo: sea (1)')]); "
      "end.");
  const TRun run = RunVlx6(FHome.path(), {file, QStringLiteral("--silent"), QStringLiteral("script"),
                                          QStringLiteral("--execute=") + script});
  ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  QStringList printed;
  for (const QString& line : run.Output.split(u'\n'))
    if (!line.isEmpty() && !line.contains(QStringLiteral("[GLOBAL]")) && !line.startsWith(QStringLiteral("Vellarix v")))
      printed << line;
  EXPECT_EQ(printed, (QStringList{"0x304E|0x61520|Build chm documentation", "[Beta][]", "9", "1 0", "Photo sea 1"}))
      << run.Output.toStdString();
}

}  // namespace

namespace {

TEST_F(ProjectRun, AScriptCopiesATopicWithItsChildrenUnderAnotherTopic) {
  const QString file = Path("clipboard.vlx");
  MakeProject(file);
  const QString script = QStringLiteral(
      "var p, one, two, target: string; e: TObject; begin "
      "p := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(p, 'Parent'); "
      "VlxTopics.SetTopicHeaderText(p, 'Header'#13#10'second line'); VlxTopics.SetTopicIconIndex(p, 4); "
      "one := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(one, 'One'); VlxTopics.MoveTopic(one, p, vtamAddChild); "
      "two := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(two, 'Two'); VlxTopics.MoveTopic(two, p, vtamAddChild); "
      "VlxTopics.SetTopicVisibility(two, 1); "
      "target := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(target, 'Target'); "
      "e := VlxEditor.CreateTemporaryEditor; VlxEditor.InsertHyperLinkToTopicId(e, 'see two', two); "
      "VlxEditor.SetAsTopicContent(e, one); VlxEditor.DestroyTemporaryEditor(e); "
      "VlxTopics.CopyTopicToClipboard(p, False); VlxTopics.PasteTopicFromClipboard(target); "
      "VlxProjects.SaveProject; end.");
  const TRun run = RunVlx6(FHome.path(), {file, QStringLiteral("--silent"), QStringLiteral("script"),
                                          QStringLiteral("--execute=") + script});
  ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  auto q = [&](const QString& aSql) { return Query(file, aSql); };
  const QString target = q(QStringLiteral("SELECT idtopics FROM topics WHERE caption = 'Target'"));
  const QString original = q(QStringLiteral("SELECT idtopics FROM topics WHERE caption = 'Parent' AND idparent <> '%1'").arg(target));
  const QString copy = q(QStringLiteral("SELECT idtopics FROM topics WHERE idparent = '%1'").arg(target));
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_NE(copy, original);
  EXPECT_EQ(q(QStringLiteral("SELECT caption || '|' || headertext || '|' || iconindex FROM topics WHERE idtopics = '%1'").arg(copy)),
            QStringLiteral("Parent|Header\r\nsecond line|4"));
  EXPECT_EQ(q(QStringLiteral("SELECT group_concat(caption || ':' || visibility, ',') FROM (SELECT caption, visibility FROM "
                             "topics WHERE idparent = '%1' ORDER BY \"order\")")
                  .arg(copy)),
            QStringLiteral("One:0,Two:1"));
  // Eight topics (the root, the three originals, the target, the three copies) with eight help ids.
  EXPECT_EQ(q(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT lower(helpid)) FROM topics")), QStringLiteral("8 8"));
  const QString copyOne = q(QStringLiteral("SELECT idtopics FROM topics WHERE idparent = '%1' AND caption = 'One'").arg(copy));
  const QString copyTwo = q(QStringLiteral("SELECT idtopics FROM topics WHERE idparent = '%1' AND caption = 'Two'").arg(copy));
  const QString two = q(QStringLiteral("SELECT idtopics FROM topics WHERE idparent = '%1' AND caption = 'Two'").arg(original));
  // The copy's body links to the copy of Two, the original's to Two.
  auto linksTo = [&](const QString& aBodyOf, const QString& anId) {
    return q(QStringLiteral("SELECT instr(CAST(content AS TEXT), '%1') > 0 FROM topicscontent WHERE idtopics = '%2'")
                 .arg(anId, aBodyOf));
  };
  EXPECT_EQ(linksTo(copyOne, copyTwo), QStringLiteral("1"));
  EXPECT_EQ(linksTo(copyOne, two), QStringLiteral("0"));
  const QString one = q(QStringLiteral("SELECT idtopics FROM topics WHERE idparent = '%1' AND caption = 'One'").arg(original));
  EXPECT_EQ(linksTo(one, two), QStringLiteral("1"));

  // A run's clipboard starts empty: a paste there changes nothing, not even the file.
  const QByteArray before = Digest(file);
  const TRun empty = RunVlx6(FHome.path(), {file, QStringLiteral("--silent"), QStringLiteral("script"),
                                            QStringLiteral("--execute=begin VlxTopics.PasteTopicFromClipboard(''); "
                                                           "printfln('%d', [VlxTopics.GetTopicCount]); end.")});
  EXPECT_EQ(empty.ExitCode, 0) << empty.Output.toStdString();
  EXPECT_TRUE(empty.Output.contains(QStringLiteral("\n8\n"))) << empty.Output.toStdString();
  EXPECT_EQ(Digest(file), before);
}

}  // namespace
