// Levelled, tagged lines and raw lines to the console of a command-line run and to the log file
// named by the "log" option. Lines: "%s [%s] - %s" (level tag, service tag in upper case, text).
// The log file is appended as UTF-8 without a byte-order mark, each line ended by CR LF and
// flushed at once. InitLogging raises EFOpenError when the file cannot be opened.
#pragma once

#include <QFile>
#include <memory>

#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "services/logging_service.h"
#include "services/options/options.h"
#include "services/user_notification.h"
#include "shared/vlx_service.h"
#include "shell/console.h"

namespace vlx::shell {

class TVlxCliServiceLogging : public TVlxService, public services::IVlxCliServiceLogging {
  VLX_CLASS_NAME(TVlxCliServiceLogging)
 public:
  ~TVlxCliServiceLogging() override;
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionGlobal);
    aInjector.Field(FSvcConsole);
  }

  void InitLogging() override;
  void LogRaw(const QString& aValue) override;
  void LogRaw(const QString& aFormat, const rtl::TVarRecList& aData) override;
  void LogRawText(const QString& aText) override;
  void EndRawText() override;
  void Log(const QString& aValue, services::TVlxCliServiceLoggingLevel aLevel, const QString& aService) override;
  void Log(const QString& aFormat, const rtl::TVarRecList& aData, services::TVlxCliServiceLoggingLevel aLevel,
           const QString& aService) override;
  void LogInfo(const QString& aValue, const QString& aService) override;
  void LogInfo(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) override;
  void LogVerbose(const QString& aValue, const QString& aService) override;
  void LogVerbose(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) override;
  void LogWarning(const QString& aValue, const QString& aService) override;
  void LogWarning(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) override;
  void LogError(const QString& aValue, const QString& aService) override;
  void LogError(const QString& aFormat, const rtl::TVarRecList& aData, const QString& aService) override;
  void WaitForUserInput() override;
  void LogProgress(const QString& aValue, int aDone, int aTotal, const QString& aService) override;

  static QString LevelTag(services::TVlxCliServiceLoggingLevel aLevel);

 private:
  void WriteToLogFile(const QString& aLine);
  // Clears the progress line from the terminal, before anything else is written there.
  void ClearProgressLine();

  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionGlobal;
  std::shared_ptr<IVlxCliServiceConsole> FSvcConsole;
  std::unique_ptr<QFile> FLogFileWriter;
  QString FOpenLine;            // printed text after the last line end, not yet in the log file
  bool FLineOpen = false;       // the console holds the start of a printed line
  bool FProgressShown = false;  // the terminal's current line is a progress line
  QString FProgressPhase;       // the phase of the last progress line, with its service
  int FProgressDone = 0;        // its count
  int FProgressTenths = 0;      // the tenths done that have a line of their own
};

// Shows a modal message dialog in a window run and returns its modal result; the window layer
// installs it. Without one, a window-run notification is printed as in a command-line run.
using TVlxMessageDialogPresenter = std::function<int(const QString& aMsg, services::TMsgDlgType aType,
                                                     services::TMsgDlgButtons aButtons, int aHelpCtx)>;

class TVlxCliServiceUserNotification : public TVlxService, public services::IVlxCliServiceUserNotification {
  VLX_CLASS_NAME(TVlxCliServiceUserNotification)
 public:
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionsGlobal);
    aInjector.Field(FSvcLogging);
  }
  int NotifyUser(const QString& Msg, services::TMsgDlgType DlgType, services::TMsgDlgButtons Buttons,
                 int HelpCtx) override;
  QList<services::TVlxCliServiceUserNotificationInfo>& GetPastNotifications() override { return FPastNotifications; }

  static void SetMessageDialogPresenter(TVlxMessageDialogPresenter aPresenter);
  static QString DialogPrefix(services::TMsgDlgType aType);

 private:
  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionsGlobal;
  std::shared_ptr<services::IVlxCliServiceLogging> FSvcLogging;
  QList<services::TVlxCliServiceUserNotificationInfo> FPastNotifications;
};

}  // namespace vlx::shell
