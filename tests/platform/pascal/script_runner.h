// Compiles and runs one script, collecting what it printed and every message.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/pascal/engine.h"

namespace vlx::pascal::test {

struct TScriptResult {
  bool FCompiled = false;
  bool FRan = false;
  QString FOutput;
  QStringList FErrors;  // "line:col: message"
  TPascalRunError FRunError;
  QStringList FRaised;  // every exception event: "Class: message @line"
};

inline TScriptResult RunScript(const QString& aSource, TPascalEngine* aEngine = nullptr) {
  TPascalEngine own;
  TPascalEngine& e = aEngine ? *aEngine : own;
  TScriptResult r;
  e.AddModule(QStringLiteral("test"));
  e.AddCode(QStringLiteral("test"), aSource);
  e.SetOnPrint([&r](const QString& s) { r.FOutput += s; });
  e.SetOnException([&r](const TPascalRunError& x) {
    r.FRaised << QStringLiteral("%1: %2 @%3").arg(x.FClassName, x.FMessage).arg(x.FLine);
  });
  r.FCompiled = e.Compile();
  for (const TPascalMessage& m : e.Errors())
    r.FErrors << QStringLiteral("%1:%2: %3").arg(m.FLine).arg(m.FCol).arg(m.FMessage);
  if (r.FCompiled) {
    r.FRan = e.Run();
    r.FRunError = e.LastError();
  }
  return r;
}

}  // namespace vlx::pascal::test
