/*
 * Filters log entries by level, formats them as text and appends them to one file.
 * LoadConfiguration decides whether a sink exists, and its presence is what makes the log enabled.
 * Session methods test IsOn before building their text, then pass it to TDebugLog::Write, which
 * formats the whole entry for the sink. The sink's lock covers file writes only, not the level or
 * the sink pointer, so load the configuration while no other thread is logging.
 */
#include "platform/debuglog/debug_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>
#include <QThread>

namespace vlx::debuglog {

// Owns the open log file and serialises writes to it, as sessions on several threads can share one
// log.
class TDebugLogSink {
 public:
  explicit TDebugLogSink(const QString& aFileName) : FFile(aFileName) {}
  // Append mode keeps the entries of earlier runs.
  bool Open() { return FFile.open(QIODevice::WriteOnly | QIODevice::Append); }
  void Write(const QByteArray& aBytes) {
    QMutexLocker lock(&FMutex);
    FFile.write(aBytes);
    // Hands each entry to the operating system at once, so it does not sit in QFile's buffer if
    // the process dies.
    FFile.flush();
  }
  QString FileName() const { return FFile.fileName(); }

 private:
  QMutex FMutex;
  QFile FFile;
};

QString LevelName(TSiLevel aLevel) {
  switch (aLevel) {
    case TSiLevel::lvDebug: return QStringLiteral("Debug");
    case TSiLevel::lvVerbose: return QStringLiteral("Verbose");
    case TSiLevel::lvMessage: return QStringLiteral("Message");
    case TSiLevel::lvWarning: return QStringLiteral("Warning");
    case TSiLevel::lvError: return QStringLiteral("Error");
    case TSiLevel::lvFatal: return QStringLiteral("Fatal");
    case TSiLevel::lvControl: return QStringLiteral("Control");
  }
  return QString();
}

TDebugLog::TDebugLog(QString aAppName) : FAppName(std::move(aAppName)) {}
// Defined here because destroying the unique_ptr needs the complete TDebugLogSink, which the
// header only declares.
TDebugLog::~TDebugLog() = default;

// When the file cannot be opened, the current level and sink stay as they were. Otherwise settings
// are gathered in locals and applied at the end, so a repeated key takes its last valid value.
void TDebugLog::LoadConfiguration(const QString& aFileName) {
  QFile config(aFileName);
  if (!config.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  bool enabled = false;
  QString file = QFileInfo(aFileName).absolutePath() + QStringLiteral("/debug.log");
  TSiLevel level = TSiLevel::lvDebug;
  while (!config.atEnd()) {
    QString line = QString::fromUtf8(config.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    // Splits at the first '=', so a value may itself contain that character.
    QString key = line.left(eq).trimmed().toLower(), value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("enabled")) {
      enabled = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    } else if (key == QLatin1String("file") && !value.isEmpty()) {
      file = value;
    } else if (key == QLatin1String("level")) {
      // The loop stops at lvFatal, so "control" is not accepted as a threshold. An unknown name
      // keeps the level found so far.
      for (int l = int(TSiLevel::lvDebug); l <= int(TSiLevel::lvFatal); ++l)
        if (LevelName(TSiLevel(l)).compare(value, Qt::CaseInsensitive) == 0) level = TSiLevel(l);
    }
  }
  FLevel = level;
  // Drops the previous sink first, so a reload that disables logging, or whose file fails to open,
  // leaves the log off.
  FSink.reset();
  if (!enabled) return;
  auto sink = std::make_unique<TDebugLogSink>(file);
  if (sink->Open()) FSink = std::move(sink);
}

bool TDebugLog::Enabled() const { return FSink != nullptr; }

QString TDebugLog::FileName() const { return FSink ? FSink->FileName() : QString(); }

void TDebugLog::Write(const QString& aSession, TSiLevel aLevel, const QString& aTitle, const QString& aDetail) {
  // Levels compare by their order in the enum: with a threshold of lvWarning, lvMessage is dropped
  // and lvError is written. Control entries pass whatever the threshold.
  if (!FSink || (aLevel < FLevel && aLevel != TSiLevel::lvControl)) return;
  QString line = QStringLiteral("%1 %2 [%3] %4 (thread %5): %6\n")
                     .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), FAppName, aSession,
                          LevelName(aLevel), QString::number(quintptr(QThread::currentThreadId()), 16), aTitle);
  if (!aDetail.isEmpty()) {
    // Indents each detail line by four spaces to set it apart from the entry's header line.
    for (const QString& detail : aDetail.split(u'\n')) line += QStringLiteral("    ") + detail + u'\n';
  }
  // The entry goes out in a single call, so lines from other threads cannot land between its title
  // and details.
  FSink->Write(line.toUtf8());
}

// Lets the methods below skip building text for an entry that would be dropped.
bool TDebugLogSession::IsOn(TSiLevel aLevel) const { return FLog.Enabled() && aLevel >= FLog.Level(); }

void TDebugLogSession::EnterThread(TSiLevel aLevel, const QString& aName) {
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, QStringLiteral("Enter thread: ") + aName);
}

void TDebugLogSession::LeaveThread(TSiLevel aLevel, const QString& aName) {
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, QStringLiteral("Leave thread: ") + aName);
}

void TDebugLogSession::LogBoolean(TSiLevel aLevel, const QString& aName, bool aValue) {
  if (IsOn(aLevel))
    FLog.Write(FName, aLevel,
               aName + QStringLiteral(" = ") + (aValue ? QStringLiteral("True") : QStringLiteral("False")));
}

void TDebugLogSession::LogInteger(TSiLevel aLevel, const QString& aName, qint64 aValue, bool aIncludeHex) {
  if (!IsOn(aLevel)) return;
  QString text = aName + QStringLiteral(" = ") + QString::number(aValue);
  // The cast to unsigned shows negative numbers in 64-bit two's complement: -1 gives
  // 0xFFFFFFFFFFFFFFFF, and 255 gives 0xFF. Only the digits are upper-cased, not the 0x prefix.
  if (aIncludeHex) text += QStringLiteral(" (0x%1)").arg(QString::number(quint64(aValue), 16).toUpper());
  FLog.Write(FName, aLevel, text);
}

void TDebugLogSession::LogStringList(TSiLevel aLevel, const QString& aTitle, const QStringList& aStrings) {
  // Joined with line feeds because Write splits the detail there again, giving one indented line
  // per string. An empty list leaves just the title.
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, aTitle, aStrings.join(u'\n'));
}

void TDebugLogSession::LogMessage(TSiLevel aLevel, const QString& aTitle) {
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, aTitle);
}

void TDebugLogSession::LogException(const QString& aTitle, const QString& aClassName, const QString& aMessage) {
  if (IsOn(TSiLevel::lvError))
    FLog.Write(FName, TSiLevel::lvError, aTitle, aClassName + QStringLiteral(": ") + aMessage);
}

void TDebugLogSession::EnterMethod(TSiLevel aLevel, const QString& aName) {
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, QStringLiteral("Enter: ") + aName);
}

void TDebugLogSession::LeaveMethod(TSiLevel aLevel, const QString& aName) {
  if (IsOn(aLevel)) FLog.Write(FName, aLevel, QStringLiteral("Leave: ") + aName);
}

// A null session makes the tracker do nothing. The pointer is not owned, so the session must
// outlive the tracker.
TMethodTracker::TMethodTracker(TDebugLogSession* aSession, TSiLevel aLevel, QString aName)
    : FSession(aSession), FLevel(aLevel), FName(std::move(aName)) {
  if (FSession) FSession->EnterMethod(FLevel, FName);
}

// Also runs while an exception unwinds the scope, so the leave entry is written on that path too.
TMethodTracker::~TMethodTracker() {
  if (FSession) FSession->LeaveMethod(FLevel, FName);
}

}  // namespace vlx::debuglog
