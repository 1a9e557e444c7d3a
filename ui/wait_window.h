// The modeless "Please wait..." window of long work on the main thread (reopening with
// migrations, imports): a title, a message, a status line and a progress bar. While it shows, the
// other windows take no input (the main window does not close); the user cannot close it until
// ForceClose; the caller then frees it. The window run sets it as the session's
// import wait window while it exists.
#pragma once

#include <QDialog>

#include "import/importers/importer_base.h"

class QLabel;
class QProgressBar;

namespace vlx::ui {

class TwinWait : public QDialog, public import::IVlxImportWaitWindow {
  Q_OBJECT
 public:
  explicit TwinWait(QWidget* aOwner = nullptr);

  // Sets the title and the message and shows the window without waiting.
  void ShowMessage(const QString& aTitle, const QString& aMessage) override;
  // The status line (an empty text is "Please wait..."); aPos of aMax, or a running bar when
  // either is negative or aMax is below aPos.
  void SetLog(const QString& aText, int aPos, int aMax) override;
  void ForceClose() override;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void reject() override;

 private:
  QLabel* FTitle = nullptr;
  QLabel* FMessage = nullptr;
  QLabel* FHeaderImage = nullptr;
  QLabel* FStatus = nullptr;
  QProgressBar* FProgress = nullptr;
  bool FCanClose = true;
};

}  // namespace vlx::ui
