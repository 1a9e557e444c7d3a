#include "shell/scripter/registration.h"

#include "platform/pascal/rtl.h"
#include "shell/scripter/script_api.h"

namespace vlx::shell {

namespace {
// The strings service of the newest registration service; the filter helpers read it per call.
std::weak_ptr<services::IVlxCliServiceStrings>& CurrentStrings() {
  static std::weak_ptr<services::IVlxCliServiceStrings> strings;
  return strings;
}
}  // namespace

QString TVlxCliServiceScripter_Pax_Registration::TypeNameOf(int aTypeId) { return ScriptTypeNameOf(aTypeId); }

void TVlxCliServiceScripter_Pax_Registration::Step(const QString& aTitle,
                                                   void (TVlxCliServiceScripter_Pax_Registration::*aStep)()) {
  try {
    (this->*aStep)();
  } catch (const std::exception& e) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(e, aTitle);
    throw;
  }
}

void TVlxCliServiceScripter_Pax_Registration::RegisterAll(void* aScripter) {
  if (FSvcStrings) CurrentStrings() = FSvcStrings;
  SetScriptDataSession(FDataSession);
  if (FRegistered) return;
  FRegistered = true;
  try {
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterClasses()"),
         &TVlxCliServiceScripter_Pax_Registration::DoRegisterClasses);
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterSysUtils()"),
         &TVlxCliServiceScripter_Pax_Registration::DoRegisterSysUtils);
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterGraphics()"),
         &TVlxCliServiceScripter_Pax_Registration::DoRegisterGraphics);
    Step(QStringLiteral("TVlxCliServiceScripter_Pax_Registration.DoRegisterCommon()"),
         &TVlxCliServiceScripter_Pax_Registration::DoRegisterCommon);
  } catch (const std::exception& e) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(e, QStringLiteral("TVlxCliServiceScripter_Pax_Registration.RegisterAll(OBJECT)"));
    throw;
  }
}

void TVlxCliServiceScripter_Pax_Registration::DoRegisterClasses() {
  pascal::RegisterClassesUnit(pascal::TPascalRegistry::Global());
}

void TVlxCliServiceScripter_Pax_Registration::DoRegisterSysUtils() {
  pascal::RegisterSysUtilsUnit(pascal::TPascalRegistry::Global());
}

void TVlxCliServiceScripter_Pax_Registration::DoRegisterCommon() {
  pascal::TPascalRegistry& reg = pascal::TPascalRegistry::Global();
  // The symbol table is process-wide: a second service (a new container) finds it filled.
  if (!reg.TestAndSet(QStringLiteral("vlxcommon"))) {
    RegisterScriptHelperFunctions(reg, []() -> TVlxFilterFn {
      std::shared_ptr<services::IVlxCliServiceStrings> strings = CurrentStrings().lock();
      if (!strings) throw rtl::Exception(QStringLiteral("The strings service is not available"));
      return [strings](const QString& s, bool spaces, bool underscore, bool dash) {
        return strings->FilterAlphaNumericString(s, spaces, underscore, dash);
      };
    });
    for (const TVlxScriptClassTable& table : ScriptApiClassTables(reg)) RegisterScriptClassTable(reg, table);
  }
  H_TVlxGeneratorInfo = ScriptTypeIdOf(QStringLiteral("TVlxGeneratorInfo"));
}

}  // namespace vlx::shell
