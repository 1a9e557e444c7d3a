// The global options of the command line.
#pragma once

#include "services/options/options.h"

namespace vlx::services {

// Plain storage for the global options. Apart from SetProjectPath, the setters store what they are
// given and touch no other member, so the silent, very silent and verbose flags can all be on at
// once and their readers have to settle which one counts.
class TVlxCliOptionsGlobal : public IVlxCliOptionsGlobal {
 public:
  bool GetIsRunningFromCommandLine() const override { return FIsRunningFromCommandLine; }
  bool GetIsSilent() const override { return FIsSilent; }
  bool GetIsVerbose() const override { return FIsVerbose; }
  bool GetIsVerySilent() const override { return FIsVerySilent; }
  QString GetLogFilePath() const override { return FLogFilePath; }
  QString GetProjectPath() const override { return FProjectPath; }
  bool GetResetSettings() const override { return FResetSettings; }
  bool GetScreencastMode() const override { return FScreencastMode; }
  bool GetShowHelp() const override { return FShowHelp; }
  // A reference to the member, so a caller can append in place; a later SetVariablesNames shows
  // through the same reference.
  QStringList& GetVariablesNames() override { return FVariablesNames; }
  QStringList& GetVariablesValues() override { return FVariablesValues; }
  void SetIsRunningFromCommandLine(bool aValue) override { FIsRunningFromCommandLine = aValue; }
  void SetIsSilent(bool aValue) override { FIsSilent = aValue; }
  void SetIsVerbose(bool aValue) override { FIsVerbose = aValue; }
  void SetIsVerySilent(bool aValue) override { FIsVerySilent = aValue; }
  void SetLogFilePath(const QString& aValue) override { FLogFilePath = aValue; }
  // The one setter that changes its input, so GetProjectPath may return another text than the one
  // passed in.
  void SetProjectPath(const QString& aValue) override;
  void SetResetSettings(bool aValue) override { FResetSettings = aValue; }
  void SetScreencastMode(bool aValue) override { FScreencastMode = aValue; }
  void SetShowHelp(bool aValue) override { FShowHelp = aValue; }
  void SetVariablesNames(const QStringList& aValue) override { FVariablesNames = aValue; }
  void SetVariablesValues(const QStringList& aValue) override { FVariablesValues = aValue; }

 private:
  bool FIsRunningFromCommandLine = false;
  bool FIsSilent = false;
  bool FIsVerbose = false;
  bool FIsVerySilent = false;
  QString FLogFilePath;
  QString FProjectPath;
  bool FResetSettings = false;
  bool FScreencastMode = false;
  bool FShowHelp = false;
  // Nothing here keeps the two lists equally long; code that pairs them by position must fill them
  // in step.
  QStringList FVariablesNames;
  QStringList FVariablesValues;
};

}  // namespace vlx::services
