/*
 * Writes tagged messages, raw text and progress to the console and the log file, and shows or
 * prints user notifications. The level shortcuts end in Log, which builds the line and hands it to
 * LogRaw or, when the console is to stay quiet, only to the file. Two states describe an
 * unfinished console line: raw text still open, or a progress line on show. At most one holds at a
 * time, because each writer ends or clears the other's before it starts. InitLogging has to run
 * before anything reaches the file; until then file writes do nothing.
 */
#include "shell/logging.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace vlx::shell {

namespace {
IVlxCliServiceConsoleColor LevelColor(services::TVlxCliServiceLoggingLevel aLevel) {
  switch (aLevel) {
    case services::TVlxCliServiceLoggingLevel::llVerbose: return IVlxCliServiceConsoleColor::ccWhite;
    case services::TVlxCliServiceLoggingLevel::llInfo: return IVlxCliServiceConsoleColor::ccCyan;
    case services::TVlxCliServiceLoggingLevel::llWarning: return IVlxCliServiceConsoleColor::ccYellow;
    case services::TVlxCliServiceLoggingLevel::llError: return IVlxCliServiceConsoleColor::ccLightRed;
  }
  return IVlxCliServiceConsoleColor::ccWhite;
}

// Made at first use, so the presenter can be installed at any point of start-up; until then it is
// empty and tests as false.
TVlxMessageDialogPresenter& Presenter() {
  static TVlxMessageDialogPresenter presenter;
  return presenter;
}
}  // namespace

QString TVlxCliServiceLogging::LevelTag(services::TVlxCliServiceLoggingLevel aLevel) {
  switch (aLevel) {
    case services::TVlxCliServiceLoggingLevel::llVerbose: return QStringLiteral("...");
    case services::TVlxCliServiceLoggingLevel::llInfo: return QStringLiteral("(i)");
    case services::TVlxCliServiceLoggingLevel::llWarning: return QStringLiteral("/!\\");
    case services::TVlxCliServiceLoggingLevel::llError: return QStringLiteral("[X]");
  }
  return QString();
}

TVlxCliServiceLogging::~TVlxCliServiceLogging() {
  // A destructor must not let an exception out, or the program terminates, so a failing console or
  // file write only leaves a warning.
  try {
    EndRawText();
    // A phase cut short keeps its last count on the screen.
    if (FProgressShown) FSvcConsole->Write(QStringLiteral("\n"));
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcShell(), "TVlxCliServiceLogging.Destroy");
  }
}

void TVlxCliServiceLogging::InitLogging() {
  QString path = rtl::Trim(FOptionGlobal->GetLogFilePath());
  if (path.isEmpty()) return;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
    throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file->errorString()));
  FLogFileWriter = std::move(file);
}

void TVlxCliServiceLogging::WriteToLogFile(const QString& aLine) {
  if (!FLogFileWriter) return;
  // Line breaks inside the text become CR LF as well.
  QString text = aLine;
  // CR LF is reduced to LF first, so that both kinds of line break expand to one CR LF; without
  // that step a CR LF in the text would come out as CR CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  FLogFileWriter->write((text + QStringLiteral("\r\n")).toUtf8());
  FLogFileWriter->flush();
}

void TVlxCliServiceLogging::ClearProgressLine() {
  if (!FProgressShown) return;
  FProgressShown = false;
  // CR goes back to the start of the line and the escape sequence erases from there to its end.
  FSvcConsole->Write(QStringLiteral("\r\x1b[K"));
}

// On a terminal each call redraws one line in place; elsewhere, and in the log file, a line
// appears only when a new tenth is reached. With a total of 40, count 3 gives tenth 0 and writes
// nothing there, count 4 gives 1 and writes a line, and counts 5 to 7 write none.
void TVlxCliServiceLogging::LogProgress(const QString& aValue, int aDone, int aTotal, const QString& aService) {
  if (aTotal <= 0) return;
  aDone = std::clamp(aDone, 0, aTotal);
  const QString phase = aService.toUpper() + u'\n' + aValue;
  // Another phase, or the same one counted again from the start.
  if (phase != FProgressPhase || aDone < FProgressDone) FProgressTenths = 0;
  FProgressPhase = phase;
  FProgressDone = aDone;
  const QString line =
      rtl::Format(QStringLiteral("%s [%s] - %s %d/%d"),
                  {LevelTag(services::TVlxCliServiceLoggingLevel::llInfo), aService.toUpper(), aValue, aDone, aTotal});
  // Widened before multiplying, as a count above 214,748,364 times 10 no longer fits an int.
  const int tenths = int(qint64(aDone) * 10 / aTotal);
  const bool milestone = tenths > FProgressTenths;
  if (milestone) FProgressTenths = tenths;
  EndRawText();
  if (!FOptionGlobal->GetIsVerySilent() && FSvcConsole->OutputIsTerminal()) {
    FSvcConsole->SetTextColor(LevelColor(services::TVlxCliServiceLoggingLevel::llInfo));
    // The trailing erase removes what is left of a longer previous line.
    FSvcConsole->Write(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    FSvcConsole->ResetColors();
    // At the full count the line is closed with a line feed and stays on screen; before that, the
    // next output wipes it.
    FProgressShown = aDone < aTotal;
    if (!FProgressShown) FSvcConsole->Write(QStringLiteral("\n"));
    if (milestone) WriteToLogFile(line);
  } else if (milestone) {
    ClearProgressLine();
    Log(rtl::Format(QStringLiteral("%s %d/%d"), {aValue, aDone, aTotal}), services::TVlxCliServiceLoggingLevel::llInfo,
        aService);
  }
}

void TVlxCliServiceLogging::LogRaw(const QString& aValue) {
  EndRawText();
  ClearProgressLine();
  if (!FOptionGlobal->GetIsVerySilent()) FSvcConsole->WriteLn(aValue);
  WriteToLogFile(aValue);
}

// The console gets the text at once, the file only whole lines, so the tail waits in FOpenLine.
// Printing "ab" and then "c\nd" writes "abc" to the file and keeps "d".
void TVlxCliServiceLogging::LogRawText(const QString& aText) {
  if (aText.isEmpty()) return;
  ClearProgressLine();
  QString text = aText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!FOptionGlobal->GetIsVerySilent()) FSvcConsole->Write(text);
  qsizetype start = 0;
  for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
    WriteToLogFile(FOpenLine + text.mid(start, end - start));
    FOpenLine.clear();
    start = end + 1;
  }
  FOpenLine += text.mid(start);
  // False when the text ends in a line feed, as nothing is then left to end.
  FLineOpen = start < text.size();
}

void TVlxCliServiceLogging::EndRawText() {
  if (!FLineOpen) return;
  FLineOpen = false;
  if (!FOptionGlobal->GetIsVerySilent()) FSvcConsole->Write(QStringLiteral("\n"));
  WriteToLogFile(FOpenLine);
  FOpenLine.clear();
}

void TVlxCliServiceLogging::LogRaw(const QString& aFormat, const rtl::TVarRecList& aData) {
  LogRaw(rtl::Format(aFormat, aData));
}

void TVlxCliServiceLogging::Log(const QString& aValue, services::TVlxCliServiceLoggingLevel aLevel,
                                const QString& aService) {
  QString line = rtl::Format(QStringLiteral("%s [%s] - %s"), {LevelTag(aLevel), aService.toUpper(), aValue});
  // Only the console is filtered: a verbose line sent straight to Log still reaches the file
  // without the verbose option.
  bool toConsole = !FOptionGlobal->GetIsVerySilent() &&
                   (FOptionGlobal->GetIsVerbose() || aLevel != services::TVlxCliServiceLoggingLevel::llVerbose);
  EndRawText();
  if (toConsole) {
    ClearProgressLine();
    FSvcConsole->SetTextColor(LevelColor(aLevel));
    LogRaw(line);
    FSvcConsole->ResetColors();
  } else {
    WriteToLogFile(line);
  }
}

void TVlxCliServiceLogging::Log(const QString& aFormat, const rtl::TVarRecList& aData,
                                services::TVlxCliServiceLoggingLevel aLevel, const QString& aService) {
  Log(rtl::Format(aFormat, aData), aLevel, aService);
}

void TVlxCliServiceLogging::LogInfo(const QString& aValue, const QString& aService) {
  Log(aValue, services::TVlxCliServiceLoggingLevel::llInfo, aService);
}
void TVlxCliServiceLogging::LogInfo(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) {
  LogInfo(rtl::Format(aFormat, aData), aService);
}
void TVlxCliServiceLogging::LogVerbose(const QString& aValue, const QString& aService) {
  // Tested here as well, so that without the verbose option the line is kept out of the file too,
  // unlike a direct call of Log.
  if (FOptionGlobal->GetIsVerbose()) Log(aValue, services::TVlxCliServiceLoggingLevel::llVerbose, aService);
}
void TVlxCliServiceLogging::LogVerbose(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) {
  if (FOptionGlobal->GetIsVerbose()) LogVerbose(rtl::Format(aFormat, aData), aService);
}
void TVlxCliServiceLogging::LogWarning(const QString& aValue, const QString& aService) {
  Log(aValue, services::TVlxCliServiceLoggingLevel::llWarning, aService);
}
void TVlxCliServiceLogging::LogWarning(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) {
  LogWarning(rtl::Format(aFormat, aData), aService);
}
void TVlxCliServiceLogging::LogError(const QString& aValue, const QString& aService) {
  Log(aValue, services::TVlxCliServiceLoggingLevel::llError, aService);
}
void TVlxCliServiceLogging::LogError(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) {
  LogError(rtl::Format(aFormat, aData), aService);
}

void TVlxCliServiceLogging::WaitForUserInput() {
  if (FOptionGlobal->GetIsSilent()) return;
  ClearProgressLine();
  FSvcConsole->Pause(QString());
}

QString TVlxCliServiceUserNotification::DialogPrefix(services::TMsgDlgType aType) {
  switch (aType) {
    case services::TMsgDlgType::mtWarning: return QStringLiteral("/!\\ ");
    case services::TMsgDlgType::mtError: return QStringLiteral("[X] ");
    case services::TMsgDlgType::mtInformation: return QStringLiteral("-i- ");
    case services::TMsgDlgType::mtConfirmation: return QStringLiteral("(?) ");
    case services::TMsgDlgType::mtCustom: return QString();
  }
  return QString();
}

void TVlxCliServiceUserNotification::SetMessageDialogPresenter(TVlxMessageDialogPresenter aPresenter) {
  Presenter() = std::move(aPresenter);
}

// Returns the presenter's result, or -1 when no dialog was shown, because the run is silent or the
// message was printed.
int TVlxCliServiceUserNotification::NotifyUser(const QString& Msg, services::TMsgDlgType DlgType,
                                               services::TMsgDlgButtons Buttons, int HelpCtx) {
  int result = -1;
  if (!FOptionsGlobal->GetIsSilent()) {
    if (FOptionsGlobal->GetIsRunningFromCommandLine() || !Presenter()) {
      FSvcLogging->LogRaw(rtl::Format(QStringLiteral("%s%s"), {DialogPrefix(DlgType), Msg}));
    } else {
      // A help context of 0 or more adds the Help button, and the history below records the
      // buttons with it.
      if (HelpCtx >= 0) Buttons |= services::mbHelp;
      result = Presenter()(Msg, DlgType, Buttons, HelpCtx);
    }
  }
  // Recorded in a silent run too, so a message that was never shown can still be found through
  // GetPastNotifications.
  FPastNotifications.append({Msg, DlgType, Buttons, HelpCtx, result});
  return result;
}

}  // namespace vlx::shell
