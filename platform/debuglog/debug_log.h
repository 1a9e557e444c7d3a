// A small diagnostic log: named log sources writing levelled entries to one file.
//
// Configuration file (text, one "key=value" a line, '#' starts a comment):
//   enabled=1            log at all (default 0)
//   file=/path/log.txt   where entries go (default: "debug.log" beside the configuration file)
//   level=debug          lowest level written: debug, verbose, message, warning, error, fatal
// Without a configuration file, or with one that does not enable logging, nothing is written and
// every call returns at once. Set-up and write failures are swallowed: the log never raises.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace vlx::debuglog {

enum class TSiLevel { lvDebug, lvVerbose, lvMessage, lvWarning, lvError, lvFatal, lvControl };

class TDebugLogSink;

class TDebugLog {
 public:
  explicit TDebugLog(QString aAppName);
  ~TDebugLog();

  // Reads the configuration file; a missing or unreadable file leaves the log disabled.
  void LoadConfiguration(const QString& aFileName);
  // The connection text used when no configuration file exists; kept for diagnosis only.
  void SetConnections(const QString& aConnections) { FConnections = aConnections; }
  const QString& Connections() const { return FConnections; }

  bool Enabled() const;
  const QString& AppName() const { return FAppName; }
  TSiLevel Level() const { return FLevel; }
  QString FileName() const;

  // Writes one entry: time, application, session, level, title and optional detail lines.
  void Write(const QString& aSession, TSiLevel aLevel, const QString& aTitle, const QString& aDetail = QString());

 private:
  QString FAppName;
  QString FConnections;
  TSiLevel FLevel = TSiLevel::lvDebug;
  std::unique_ptr<TDebugLogSink> FSink;
};

// A named log source of a TDebugLog ("session"); what the program's services log through.
class TDebugLogSession {
 public:
  TDebugLogSession(TDebugLog& aLog, QString aName) : FLog(aLog), FName(std::move(aName)) {}
  const QString& Name() const { return FName; }
  bool IsOn(TSiLevel aLevel) const;

  void EnterThread(TSiLevel aLevel, const QString& aName);
  void LeaveThread(TSiLevel aLevel, const QString& aName);
  void LogBoolean(TSiLevel aLevel, const QString& aName, bool aValue);
  void LogInteger(TSiLevel aLevel, const QString& aName, qint64 aValue, bool aIncludeHex);
  void LogStringList(TSiLevel aLevel, const QString& aTitle, const QStringList& aStrings);
  void LogMessage(TSiLevel aLevel, const QString& aTitle);
  void LogException(const QString& aTitle, const QString& aClassName, const QString& aMessage);
  void EnterMethod(TSiLevel aLevel, const QString& aName);
  void LeaveMethod(TSiLevel aLevel, const QString& aName);

 private:
  TDebugLog& FLog;
  QString FName;
};

// Logs the entry of a method at construction and its exit at destruction.
class TMethodTracker {
 public:
  TMethodTracker(TDebugLogSession* aSession, TSiLevel aLevel, QString aName);
  ~TMethodTracker();
  TMethodTracker(const TMethodTracker&) = delete;
  TMethodTracker& operator=(const TMethodTracker&) = delete;

 private:
  TDebugLogSession* FSession;
  TSiLevel FLevel;
  QString FName;
};

QString LevelName(TSiLevel aLevel);

}  // namespace vlx::debuglog
