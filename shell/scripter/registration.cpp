#include "shell/scripter/registration.h"

#include <functional>

#include "platform/pascal/rtl.h"
#include "shell/scripter/script_api.h"

namespace vlx::shell {

namespace {
// The strings service of the newest registration service; the filter helpers read it per call.
std::weak_ptr<services::IVlxCliServiceStrings>& CurrentStrings() {
  static std::weak_ptr<services::IVlxCliServiceStrings> strings;
  return strings;
}

// The debug log of the newest registration service, for a failed step of the deferred ones.
std::weak_ptr<services::IVlxCliServiceDebugLogging>& CurrentDebugLogging() {
  static std::weak_ptr<services::IVlxCliServiceDebugLogging> logging;
  return logging;
}

void Step(const QString& aTitle, const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (const std::exception& e) {
    if (std::shared_ptr<services::IVlxCliServiceDebugLogging> logging = CurrentDebugLogging().lock())
      logging->LogException(e, aTitle);
    throw;
  }
}

void RegisterCommon(pascal::TPascalRegistry& reg) {
  RegisterScriptHelperFunctions(reg, []() -> TVlxFilterFn {
    std::shared_ptr<services::IVlxCliServiceStrings> strings = CurrentStrings().lock();
    if (!strings) throw rtl::Exception(QStringLiteral("The strings service is not available"));
    return [strings](const QString& s, bool spaces, bool underscore, bool dash) {
      return strings->FilterAlphaNumericString(s, spaces, underscore, dash);
    };
  });
  for (const TVlxScriptClassTable& table : ProjectClassTables(reg)) RegisterScriptClassTable(reg, table);
}

// Everything but the generator information class, declared when a script first names something
// the language does not know (a run of an empty script needs none of it).
void RegisterDeferred() {
  pascal::TPascalRegistry& reg = pascal::TPascalRegistry::Global();
  try {
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterClasses()"),
         [&reg] { pascal::RegisterClassesUnit(reg); });
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterSysUtils()"),
         [&reg] { pascal::RegisterSysUtilsUnit(reg); });
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterCommon()"), [&reg] { RegisterCommon(reg); });
  } catch (const std::exception& e) {
    if (std::shared_ptr<services::IVlxCliServiceDebugLogging> logging = CurrentDebugLogging().lock())
      logging->LogException(e, QStringLiteral("TVlxCliServiceScripter_Pax_Registration.RegisterAll(OBJECT)"));
    throw;
  }
}

}  // namespace

QString TVlxCliServiceScripter_Pax_Registration::TypeNameOf(int aTypeId) { return ScriptTypeNameOf(aTypeId); }

void TVlxCliServiceScripter_Pax_Registration::RegisterAll(void* aScripter) {
  if (FSvcStrings) CurrentStrings() = FSvcStrings;
  if (FSvcDebugLogging) CurrentDebugLogging() = FSvcDebugLogging;
  SetScriptDataSession(FDataSession);
  if (FRegistered) return;
  FRegistered = true;
  pascal::TPascalRegistry& reg = pascal::TPascalRegistry::Global();
  try {
    // The symbol table is process-wide: a second service (a new container) finds it filled.
    // Every compile binds the generator information object, so its class is there at once.
    if (!reg.TestAndSet(QStringLiteral("vlxcommon"))) {
      Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterCommon()"),
           [&reg] { RegisterScriptClassTable(reg, GeneratorInfoClassTable(reg)); });
      reg.RegisterOnFirstMiss(RegisterDeferred);
    }
  } catch (const std::exception& e) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(e, QStringLiteral("TVlxCliServiceScripter_Pax_Registration.RegisterAll(OBJECT)"));
    throw;
  }
  H_TVlxGeneratorInfo = ScriptTypeIdOf(QStringLiteral("TVlxGeneratorInfo"));
}

}  // namespace vlx::shell
