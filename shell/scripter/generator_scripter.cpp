/*
 * Lets script generators use a scripter through their own types: printed text goes to one handler,
 * and script messages are converted one by one, in order.
 */
#include "shell/scripter/generator_scripter.h"

namespace vlx::shell {

void TVlxCliGeneratorScripter::SetOnPrint(std::function<void(const QString&)> aHandler) {
  // The old handler goes before the new one comes, so at most one is subscribed; an empty handler
  // just stops the output.
  FPrint.Disconnect();
  if (aHandler) FPrint = FScripter->OnPrint().Subscribe(std::move(aHandler));
}

generation::TVlxGeneratorScriptMessageList TVlxCliGeneratorScripter::Converted(const TVlxScriptMessageList& aMessages) {
  using generation::TVlxGeneratorScriptMessageKind;
  generation::TVlxGeneratorScriptMessageList result;
  for (const TVlxScriptMessage& m : aMessages) {
    // Starts as an error, so a level outside the four cases is reported as one.
    TVlxGeneratorScriptMessageKind kind = TVlxGeneratorScriptMessageKind::smError;
    switch (m.kind) {
      case services::TVlxCliServiceLoggingLevel::llVerbose: kind = TVlxGeneratorScriptMessageKind::smVerbose; break;
      case services::TVlxCliServiceLoggingLevel::llInfo: kind = TVlxGeneratorScriptMessageKind::smInfo; break;
      case services::TVlxCliServiceLoggingLevel::llWarning: kind = TVlxGeneratorScriptMessageKind::smWarning; break;
      case services::TVlxCliServiceLoggingLevel::llError: kind = TVlxGeneratorScriptMessageKind::smError; break;
    }
    result.append({m.col, m.line, m.msg, m.module, kind});
  }
  return result;
}

}  // namespace vlx::shell
