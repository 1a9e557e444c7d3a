// The rows every new project file starts with.
#include "platform/rtl/ids.h"
#include "server/db/db_driver.h"
#include "server/migrations/svr_migrations.h"
#include "server/server_version.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {
// Names each log entry after its routine, so Title("InsertContent_Status") gives
// "TVlxSvrMigrations.InsertContent_Status".
QString Title(const char* aRoutine) { return QStringLiteral("TVlxSvrMigrations.") + QLatin1StringView(aRoutine); }
}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. InsertContent_Library uses each Id as the row id of a library item. Because the ids
// are constants, a variable has the same id in every file filled from this list; changing one
// would make new files differ from existing ones.
const QList<TVlxBuiltInVariable>& VlxBuiltInVariables() {
  static const QList<TVlxBuiltInVariable> Variables{
      {QLatin1StringView("B9235B49A5C64DEEAD6502F78F73EC3D"), QLatin1StringView("Project Title")},
      {QLatin1StringView("AC51F826D7DC46FE87CA564F5541A6B7"), QLatin1StringView("Project Copyright")},
      {QLatin1StringView("CF7150479D3B46889E6D1C41742D7173"), QLatin1StringView("Project Author")},
      {QLatin1StringView("EEAE286DB25D4A9AB26A596ED5E76F39"), QLatin1StringView("Project Version")},
      {QLatin1StringView("3F8D1A5F6D97428C86FFC2BF75EA047C"), QLatin1StringView("Project Summary")},
      {QLatin1StringView("76216A9BE275454EA7B940F39655BE9E"), QLatin1StringView("Project Comment")},
      {QLatin1StringView("6B1CCA8480784B0DA83E2D173605ACEC"), QLatin1StringView("Date")},
      {QLatin1StringView("8A6A46D3C9D34B558D829A3EBDF9440D"), QLatin1StringView("Date - long")},
      {QLatin1StringView("AE9B94E597074036869BD4F5F6E43ED5"), QLatin1StringView("Day")},
      {QLatin1StringView("476707ED1F624EE48FF896D15DD5211A"), QLatin1StringView("Day - long")},
      {QLatin1StringView("3E656C47DBA342D8B1459F4A62A38956"), QLatin1StringView("Month")},
      {QLatin1StringView("D0BCC520090046CB9857363166EEB75C"), QLatin1StringView("Month - long")},
      {QLatin1StringView("48024B1A532C487987F5A4AC6F9F5148"), QLatin1StringView("Current Date/Time")},
      {QLatin1StringView("F8E10321CC6B4D6D981EB13776E2AA16"), QLatin1StringView("Current Page Number")},
      {QLatin1StringView("0A564A207AD24A2C8FA189CD7D5094E5"), QLatin1StringView("Total Number of Pages")},
      {QLatin1StringView("CA58D6C455B54579BB715B5963A94A82"), QLatin1StringView("Time")},
      {QLatin1StringView("BF107718A22A4A838A8BCBFB6939F484"), QLatin1StringView("Time - long")},
      {QLatin1StringView("28B12790AD814335B259D5BF8DC67AD1"), QLatin1StringView("Topic Title")},
      {QLatin1StringView("7F954CA9E198407099F1CF5A85D20F09"), QLatin1StringView("Year")},
      {QLatin1StringView("09911E0E49C44D75A706105FB8797E5A"), QLatin1StringView("Year - long")},
  };
  return Variables;
}

// Writes the version row that GetSchemaVersionFromDb reads back. A new file starts at
// VlxSchemaVersion, so ApplyMigrations finds no step to run on it. These are plain inserts, meant
// for an empty table: a key that is already there collides with the primary key.
void TVlxSvrMigrations::InsertContent_VlxMeta(TVlxDbConnection& aConnection) {
  SvrLogged(Title("InsertContent_VlxMeta"), [&] {
    TVlxSqliteStatement insert =
        aConnection.Prepare(QStringLiteral("INSERT INTO `vlxmeta` (`key`, `value`) VALUES (:key, :value)"));
    insert.Bind(QStringLiteral(":key"), QStringLiteral("SchemaVersion"));
    insert.Bind(QStringLiteral(":value"), VlxSchemaVersion);
    insert.Execute();
    // The prepared statement is used a second time. Both parameters are bound again, so nothing of
    // the first row carries over.
    insert.Bind(QStringLiteral(":key"), QStringLiteral("VlxVersion"));
    insert.Bind(QStringLiteral(":value"), ServerVersionString());
    insert.Execute();
  });
}

// Creates the project row under a fresh id and returns that id. The builds, keywords, library,
// status and topic rows all store it in their idproject column, so this insert has to come before
// theirs.
QString TVlxSvrMigrations::InsertContent_Projects(TVlxDbConnection& aConnection) {
  return SvrLogged(Title("InsertContent_Projects"), [&] {
    const QString projectId = rtl::CreateNewId();
    TVlxSqliteStatement insert = aConnection.Prepare(QStringLiteral(
        "INSERT INTO `projects` (`idproject`, `copyright`, `version`) VALUES (:projectid, :copyright, :version)"));
    insert.Bind(QStringLiteral(":projectid"), projectId);
    // The parts in angle brackets are stored literally as text for the user to see; nothing here
    // fills them in.
    insert.Bind(QStringLiteral(":copyright"),
                QStringLiteral("Copyright \u00A9 <Dates> by <Authors>. All Rights Reserved."));
    insert.Bind(QStringLiteral(":version"), QStringLiteral("1.0"));
    insert.Execute();
    return projectId;
  });
}

// Adds one enabled build for each output kind, all tied to aProjectId. The position in the kinds
// array becomes the order value, so chm gets 0, html 1 and qthelp 6; moving an entry changes the
// order in new projects.
void TVlxSvrMigrations::InsertContent_Builds(TVlxDbConnection& aConnection, const QString& aProjectId) {
  SvrLogged(Title("InsertContent_Builds"), [&] {
    TVlxSqliteStatement insert = aConnection.Prepare(
        QStringLiteral("INSERT INTO `builds` (`idbuilds`, `order`, `name`, `kind`, `enabled`, `idproject`) "
                       "VALUES (:idbuilds, :order, :name, :kind, :enabled, :idproject)"));
    const char* kinds[] = {"chm", "html", "word", "pdf", "epub", "mobi", "qthelp"};
    int order = 0;
    for (const char* kind : kinds) {
      // Each pass needs its own id, since it identifies the build row. Unlike the root rows and
      // the built-in variables, default builds have different ids in each project.
      insert.Bind(QStringLiteral(":idbuilds"), rtl::CreateNewId());
      insert.Bind(QStringLiteral(":order"), order++);
      insert.Bind(QStringLiteral(":name"), QString());
      insert.Bind(QStringLiteral(":kind"), QString::fromLatin1(kind));
      // True is stored as -1 in this column. The step from version 4 writes the same value for an
      // enabled build and 0 for a disabled one.
      insert.Bind(QStringLiteral(":enabled"), -1);
      insert.Bind(QStringLiteral(":idproject"), aProjectId);
      insert.Execute();
    }
  });
}

// Adds the single root of the keyword tree. Its id is a constant rather than a generated one, so
// code can address the root without searching for it. VlxIdRootParent marks it as a top entry, as
// it does for the library folder and the root topic.
void TVlxSvrMigrations::InsertContent_Keywords(TVlxDbConnection& aConnection, const QString& aProjectId) {
  SvrLogged(Title("InsertContent_Keywords"), [&] {
    TVlxSqliteStatement insert =
        aConnection.Prepare(QStringLiteral("INSERT INTO `keywords` (`idkeywords`, `idparent`, `caption`, `idproject`) "
                                           "VALUES (:keywordid, :parentid, :caption, :projectid)"));
    insert.Bind(QStringLiteral(":keywordid"), VlxIdRootKeyword);
    insert.Bind(QStringLiteral(":parentid"), VlxIdRootParent);
    insert.Bind(QStringLiteral(":caption"), QStringLiteral("Project keywords"));
    insert.Bind(QStringLiteral(":projectid"), aProjectId);
    insert.Execute();
  });
}

// Writes the root folder and then one item for each built-in variable below it: 21 rows for the 20
// variables in the list.
void TVlxSvrMigrations::InsertContent_Library(TVlxDbConnection& aConnection, const QString& aProjectId) {
  SvrLogged(Title("InsertContent_Library"), [&] {
    TVlxSqliteStatement insert = aConnection.Prepare(QStringLiteral(
        "INSERT INTO `libraryitems` (`idlibraryitems`, `idparent`, `caption`, `kind`, `source`, `idproject`) "
        "VALUES (:itemid, :parentid, :caption, :kind, :source, :projectid)"));
    // One statement serves all rows. The lambda binds all six parameters on every call, so no
    // value of an earlier item can slip into the next one.
    auto write = [&](const QString& aId, const QString& aParent, const QString& aCaption, int aKind, int aSource) {
      insert.Bind(QStringLiteral(":itemid"), aId);
      insert.Bind(QStringLiteral(":parentid"), aParent);
      insert.Bind(QStringLiteral(":caption"), aCaption);
      insert.Bind(QStringLiteral(":kind"), aKind);
      insert.Bind(QStringLiteral(":source"), aSource);
      insert.Bind(QStringLiteral(":projectid"), aProjectId);
      insert.Execute();
    };
    // The folder is written before its children, so the parent id they refer to is already
    // present.
    write(VlxIdRootLibraryFolder, VlxIdRootParent, QStringLiteral("Library items"), -1, -1);
    for (const TVlxBuiltInVariable& variable : VlxBuiltInVariables())
      write(variable.Id, VlxIdRootLibraryFolder, variable.Caption, 4, 1);
  });
}

// Adds the four default statuses. The step from version 5 to 6 calls this too, on files that may
// already hold statuses of their own, so a change here affects migrated projects as well as new
// ones.
void TVlxSvrMigrations::InsertContent_Status(TVlxDbConnection& aConnection, const QString& aProjectId) {
  SvrLogged(Title("InsertContent_Status"), [&] {
    TVlxSqliteStatement insert = aConnection.Prepare(
        QStringLiteral("INSERT INTO `status` (`idstatus`, `caption`, `order`, `color`, `idproject`) "
                       "VALUES (:idstatus, :caption, :order, :color, :idproject)"));
    int order = 0;
    // An empty aFixedId asks for a generated id. Only "Complete" passes a constant, and the step
    // to version 6 looks for exactly that id to decide whether the defaults are already present.
    auto write = [&](const QString& aCaption, int aColor, const QString& aFixedId) {
      insert.Bind(QStringLiteral(":idstatus"), aFixedId.isEmpty() ? rtl::CreateNewId() : aFixedId);
      insert.Bind(QStringLiteral(":caption"), aCaption);
      insert.Bind(QStringLiteral(":order"), order);
      insert.Bind(QStringLiteral(":color"), aColor);
      insert.Bind(QStringLiteral(":idproject"), aProjectId);
      insert.Execute();
      // The counter is captured by reference and moves on after each successful insert, so the
      // calls below get 0, 1, 2 and 3 in the order they are written.
      ++order;
    };
    write(QStringLiteral("Complete"), 16777215, VlxIdStatusComplete);
    write(QStringLiteral("Needs Review"), 15057820, QString());
    write(QStringLiteral("In Progress"), 6674943, QString());
    write(QStringLiteral("Out of Date"), 255, QString());
  });
}

// Adds the root topic under its constant id; the step from version 4 finds the root through the
// same id.
void TVlxSvrMigrations::InsertContent_Topics(TVlxDbConnection& aConnection, const QString& aProjectId) {
  SvrLogged(Title("InsertContent_Topics"), [&] {
    TVlxSqliteStatement insert = aConnection.Prepare(
        QStringLiteral("INSERT INTO `topics` (`idtopics`, `idparent`, `order`, `caption`, `idproject`) "
                       "VALUES (:topicid, :parentid, :order, :caption, :projectid)"));
    insert.Bind(QStringLiteral(":topicid"), VlxIdRootTopic);
    insert.Bind(QStringLiteral(":parentid"), VlxIdRootParent);
    // In an ascending sort by order, -9999 places the root ahead of topics numbered from 0
    // upwards.
    insert.Bind(QStringLiteral(":order"), -9999);
    insert.Bind(QStringLiteral(":caption"), QStringLiteral("Title of this help project"));
    insert.Bind(QStringLiteral(":projectid"), aProjectId);
    insert.Execute();
  });
}

// Fills an empty schema and returns the new project id. It opens no transaction itself:
// CreateProjectContent wraps it in one, and another caller needs its own if a failure halfway must
// leave no rows behind.
QString TVlxSvrMigrations::InsertInitialContent(TVlxDbConnection& aConnection) {
  return SvrLogged(Title("InsertInitialContent"), [&] {
    InsertContent_VlxMeta(aConnection);
    const QString projectId = InsertContent_Projects(aConnection);
    InsertContent_Builds(aConnection, projectId);
    InsertContent_Keywords(aConnection, projectId);
    InsertContent_Library(aConnection, projectId);
    InsertContent_Status(aConnection, projectId);
    InsertContent_Topics(aConnection, projectId);
    return projectId;
  });
}

// Builds the schema and its first rows as one unit. SQLite includes table creation in the
// transaction, so a failure in any insert takes the new tables away again too.
QString TVlxSvrMigrations::CreateProjectContent(TVlxDbConnection& aConnection) {
  return SvrLogged(Title("CreateProjectContent"), [&] {
    // This stands outside the try block, so a transaction that could not be started is not rolled
    // back.
    aConnection.BeginTransaction();
    try {
      CreateSchema(aConnection);
      QString projectId = InsertInitialContent(aConnection);
      aConnection.CommitTransaction();
      return projectId;
    } catch (...) {
      // A failing rollback is logged here and goes no further. Otherwise its exception would
      // replace the one that tells why the creation failed, which the throw below passes on to the
      // caller.
      try {
        aConnection.RollbackTransaction();
      } catch (const std::exception& e) {
        SvrLogException(Title("CreateProjectContent"), e);
      }
      throw;
    }
  });
}

}  // namespace vlx::server
