// The options of the script command.
#pragma once

#include "services/options/options.h"

namespace vlx::services {

// Holds a script text and a script file name independently: setting one does not clear the other,
// so both may be present and the code that reads them has to choose.
class TVlxCliOptionsScript : public IVlxCliOptionsScript {
 public:
  QString GetScriptContent() const override { return FScriptContent; }
  QString GetScriptFileName() const override { return FScriptFileName; }
  bool GetShowHelp() const override { return FShowHelp; }
  void SetScriptContent(const QString& aValue) override { FScriptContent = aValue; }
  void SetScriptFileName(const QString& aValue) override { FScriptFileName = aValue; }
  void SetShowHelp(bool aValue) override { FShowHelp = aValue; }

 private:
  QString FScriptContent;
  QString FScriptFileName;
  bool FShowHelp = false;
};

}  // namespace vlx::services
