// The generator information object as scripts see it (VlxGeneratorInfo): its lists as new string
// lists, the template entry as a record with its variables.
#include <QVariant>

#include "generation/generator_info.h"
#include "shell/scripter/script_api.h"
#include "shell/scripter/script_api_data_p.h"

namespace vlx::shell {

using generation::TVlxGeneratorInfo;
using pascal::TCallArgs;
using pascal::THostMethod;
using pascal::THostProperty;
using pascal::TValue;

namespace {

THostMethod GeneratorMethod(const char* aDecl, pascal::THostFn aFn) {
  return {QString::fromLatin1(aDecl), std::move(aFn)};
}
// Without aSet the setter stays empty, as for the lists and the log counters, which scripts can
// only read. The final flag is false here and true in GeneratorField; otherwise both build the
// same entry.
THostProperty GeneratorProperty(const char* aDecl, pascal::THostFn aGet, pascal::THostFn aSet = nullptr) {
  return {QString::fromLatin1(aDecl), std::move(aGet), std::move(aSet), QString(), false, false};
}
// For public data members of the information object, which the handlers read and assign directly
// instead of going through accessor methods. Both handlers are required here.
THostProperty GeneratorField(const char* aDecl, pascal::THostFn aGet, pascal::THostFn aSet) {
  return {QString::fromLatin1(aDecl), std::move(aGet), std::move(aSet), QString(), false, true};
}

// Turns a setting's value into a script value by its stored type, without trying to parse text: a
// QString "5" stays a string, while an int 5 becomes an integer. Both integer widths are widened
// to 64 bits. A type not listed, including an invalid QVariant, gives an empty TValue.
TValue GeneratorValueOf(const QVariant& aValue) {
  switch (aValue.typeId()) {
    case QMetaType::Bool: return TValue::Bool(aValue.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong: return TValue::Int(aValue.toLongLong());
    case QMetaType::Double: return TValue::Float(aValue.toDouble());
    case QMetaType::QString: return TValue::Str(aValue.toString());
    default: return TValue();
  }
}

TVlxGeneratorInfo* Info(TCallArgs& a) { return a.SelfHost<TVlxGeneratorInfo>(); }

// The field order has to match TemplateInfoValue, which fills the records by index and not by
// name. The variable record comes first because the array type names it, and the array type comes
// before the record that contains it.
const char* const kTemplateInfoDeclarations =
    "type TVlxTemplateVariableInfo = record id, name, name_de, name_fr, name_es, kind, default, values, "
    "description, description_de, description_fr, description_es, extra: string; end; "
    "TVlxTemplateVariableInfoArray = array of TVlxTemplateVariableInfo; "
    "TVlxTemplateInfo = record category, name, folder, kind, extension, inherits: string; standard: Boolean; "
    "variables: TVlxTemplateVariableInfoArray; end;";

// Copies the template entry into a fresh record, so a script that changes fields of the result
// leaves the generator's own entry as it was. The types are looked up by name, so the declarations
// above must have been registered by the time this runs.
TValue TemplateInfoValue(pascal::TPascalRegistry& aRegistry, const generation::TVlxTemplateInfo& aInfo) {
  TValue v = pascal::NewRecordValue(aRegistry.FindType(QStringLiteral("TVlxTemplateInfo")));
  // The index runs through the declared fields: 0 to 5 are the strings from category to inherits,
  // 6 is standard and 7 is variables. A field added in the middle of the declaration must be added
  // at the same place here.
  int i = 0;
  for (const QString* s : {&aInfo.category, &aInfo.name, &aInfo.folder, &aInfo.kind, &aInfo.extension, &aInfo.inherits})
    pascal::RecordField(v, i++) = TValue::Str(*s);
  pascal::RecordField(v, i++) = TValue::Bool(aInfo.standard);
  const pascal::TType* variableType = aRegistry.FindType(QStringLiteral("TVlxTemplateVariableInfo"));
  std::vector<TValue> variables;
  variables.reserve(size_t(aInfo.variables.size()));
  // One record per variable, in the entry's order. A template without variables skips the loop and
  // gives an empty array.
  for (const generation::TVlxTemplateVariableInfo& var : aInfo.variables) {
    TValue r = pascal::NewRecordValue(variableType);
    // Restarts for each variable and runs from 0 for id to 12 for extra. The list below has to
    // follow the declared order; as these fields are all strings, a swapped pair would go
    // unnoticed by the compiler.
    int k = 0;
    for (const QString* s :
         {&var.id, &var.name, &var.name_de, &var.name_fr, &var.name_es, &var.kind, &var.default_, &var.values,
          &var.description, &var.description_de, &var.description_fr, &var.description_es, &var.extra})
      pascal::RecordField(r, k++) = TValue::Str(*s);
    variables.push_back(std::move(r));
  }
  // The array is built last because it takes over the finished records; variables must not be used
  // after the move.
  pascal::RecordField(v, i) =
      pascal::NewArrayValue(aRegistry.FindType(QStringLiteral("TVlxTemplateVariableInfoArray")), std::move(variables));
  return v;
}

}  // namespace

// Describes the class to the script registry. Handlers find their object through Info at call
// time, and those that build lists or records also keep a pointer to the registry, which therefore
// has to outlive the table's handlers.
TVlxScriptClassTable GeneratorInfoClassTable(pascal::TPascalRegistry& aRegistry) {
  TVlxScriptClassTable t;
  t.FName = QStringLiteral("TVlxGeneratorInfo");
  // The host is held as void*, so it must be cast back to its real type for the destructor to run.
  // This matches the plain new in the Create handler.
  t.FDeleter = [](void* p) { delete static_cast<TVlxGeneratorInfo*>(p); };
  // The TemplateInfo property below uses TVlxTemplateInfo as its type, so the class depends on
  // these declarations.
  t.FDeclarationsBefore = QString::fromLatin1(kTemplateInfoDeclarations);
  // Takes a lambda without captures, which converts to a function pointer; a lambda that captures
  // something would not compile here. The getter returns its QString by value, so it suits
  // accessor methods and data members alike.
  auto str = [](QString (*aGet)(TVlxGeneratorInfo&)) { return [aGet](TCallArgs& a) { a.SetResult(aGet(*Info(a))); }; };
  pascal::TPascalRegistry* reg = &aRegistry;
  // The lists reach scripts as new string lists holding the run's entries at the time of the read.
  auto list = [reg](const QStringList& (*aGet)(TVlxGeneratorInfo&)) {
    return [reg, aGet](TCallArgs& a) { a.SetResult(dataapi::NewStringList(*reg, a, aGet(*Info(a)))); };
  };
  // Create ties the new object to the session that is current when the script calls it, not to the
  // one at registration.
  t.FMethods = {
      GeneratorMethod("constructor Create;",
                      [](TCallArgs& a) { a.InitHost(new TVlxGeneratorInfo(&ScriptDataSession())); }),
      GeneratorMethod("function GetCustomSettingValue(const aCustomSetting: string): Variant;",
                      [](TCallArgs& a) { a.SetResult(GeneratorValueOf(Info(a)->GetCustomSettingValue(a.Str(0)))); }),
  };
  // A setter receives the assigned value as argument 0, since the object itself comes from Info
  // and is not counted among the arguments.
  t.FProperties = {
      GeneratorProperty("AssetsList: TStringList",
                        list([](TVlxGeneratorInfo& i) -> const QStringList& { return i.AssetsList(); })),
      GeneratorProperty("CurrentBuildId: string", str([](TVlxGeneratorInfo& i) { return i.CurrentBuildId(); }),
                        [](TCallArgs& a) { Info(a)->SetCurrentBuildId(a.Str(0)); }),
      GeneratorProperty("CurrentFile: string", str([](TVlxGeneratorInfo& i) { return i.CurrentFile(); }),
                        [](TCallArgs& a) { Info(a)->SetCurrentFile(a.Str(0)); }),
      GeneratorProperty("CurrentTopic: string", str([](TVlxGeneratorInfo& i) { return i.CurrentTopic(); }),
                        [](TCallArgs& a) { Info(a)->SetCurrentTopic(a.Str(0)); }),
      GeneratorProperty("GeneratedFiles: TStringList",
                        list([](TVlxGeneratorInfo& i) -> const QStringList& { return i.GeneratedFiles(); })),
      GeneratorProperty("LogInfoCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogInfoCount()); }),
      GeneratorProperty("LogWarningCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogWarningCount()); }),
      GeneratorProperty("LogErrorCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogErrorCount()); }),
      GeneratorProperty("TemplateInfo: TVlxTemplateInfo",
                        [reg](TCallArgs& a) { a.SetResult(TemplateInfoValue(*reg, Info(a)->TemplateInfo())); }),
      GeneratorField(
          "BOMOutput: Boolean", [](TCallArgs& a) { a.SetResult(Info(a)->BOMOutput); },
          [](TCallArgs& a) { Info(a)->BOMOutput = a.Bool(0); }),
      GeneratorField(
          "ForceOutputEncoding: Boolean", [](TCallArgs& a) { a.SetResult(Info(a)->ForceOutputEncoding); },
          [](TCallArgs& a) { Info(a)->ForceOutputEncoding = a.Bool(0); }),
      GeneratorField("VellarixVersion: string", str([](TVlxGeneratorInfo& i) { return i.VellarixVersion; }),
                     [](TCallArgs& a) { Info(a)->VellarixVersion = a.Str(0); }),
      GeneratorField("OutputDir: string", str([](TVlxGeneratorInfo& i) { return i.OutputDir; }),
                     [](TCallArgs& a) { Info(a)->OutputDir = a.Str(0); }),
      GeneratorField("OutputFile: string", str([](TVlxGeneratorInfo& i) { return i.OutputFile; }),
                     [](TCallArgs& a) { Info(a)->OutputFile = a.Str(0); }),
  };
  return t;
}

}  // namespace vlx::shell
