// The lines a script build and run report, the same in the script window and the command line's
// script command.
#pragma once

#include <QString>

#include "generation/generator_scripter.h"

namespace vlx::app {

inline QString ScriptBuildingText() { return QStringLiteral("Building") + QStringLiteral("..."); }
inline QString ScriptRunningText() { return QStringLiteral("Running") + QStringLiteral("..."); }
inline QString ScriptDoneText() { return QStringLiteral("Done") + QStringLiteral("."); }
// One "%d": the number of compile messages.
inline QString ScriptBuildErrorsFormat() { return QStringLiteral("%d errors occurred while building the Templates"); }
// Four fields: module, line, column, message; "[Warning] " or "[Error] " before a warning or an
// error, nothing before any other message.
QString ScriptMessageFormat(generation::TVlxGeneratorScriptMessageKind aKind);
// A compile or run message as one line.
QString ScriptMessageLine(const generation::TVlxGeneratorScriptMessage& aMessage);

// The prefixes of the script window's message list; printed text has none.
inline QString ScriptInfoPrefix() { return QStringLiteral("[Info] "); }
inline QString ScriptWarningPrefix() { return QStringLiteral("[Warning] "); }
inline QString ScriptErrorPrefix() { return QStringLiteral("[Error] "); }

}  // namespace vlx::app
