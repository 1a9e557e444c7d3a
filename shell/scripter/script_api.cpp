#include "shell/scripter/script_api.h"

#include <QStringList>
#include <QVariant>

#include "generation/generator_info.h"
#include "generation/html_utils.h"
#include "shell/scripter/script_api_data.h"
#include "shell/scripter/script_api_editor.h"

namespace vlx::shell {

using generation::TVlxGeneratorInfo;
using pascal::TCallArgs;
using pascal::THostMethod;
using pascal::THostProperty;
using pascal::TValue;

namespace {

QStringList& TypeNames() {
  static QStringList names;
  return names;
}

THostMethod Method(const char* aDecl, pascal::THostFn aFn) { return {QString::fromLatin1(aDecl), std::move(aFn)}; }
THostProperty Property(const char* aDecl, pascal::THostFn aGet, pascal::THostFn aSet = nullptr) {
  return {QString::fromLatin1(aDecl), std::move(aGet), std::move(aSet), QString(), false, false};
}
THostProperty Field(const char* aDecl, pascal::THostFn aGet, pascal::THostFn aSet) {
  return {QString::fromLatin1(aDecl), std::move(aGet), std::move(aSet), QString(), false, true};
}

TValue FromVariant(const QVariant& aValue) {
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

}  // namespace

int ScriptTypeIdOf(const QString& aClassName) {
  const qsizetype i = TypeNames().indexOf(aClassName, 0);
  return i < 0 ? 0 : int(i) + 1;
}

QString ScriptTypeNameOf(int aTypeId) {
  return aTypeId > 0 && aTypeId <= TypeNames().size() ? TypeNames().at(aTypeId - 1) : QString();
}

int RegisterScriptClassTable(pascal::TPascalRegistry& aRegistry, const TVlxScriptClassTable& aTable) {
  if (!aTable.FDeclarationsBefore.isEmpty()) aRegistry.RegisterDeclarations(aTable.FDeclarationsBefore);
  pascal::THostClassDef def;
  def.FName = aTable.FName;
  def.FParent = aTable.FParent;
  def.FDeleter = aTable.FDeleter;
  def.FMethods = aTable.FMethods;
  def.FProperties = aTable.FProperties;
  pascal::TClassInfo* cls = aRegistry.RegisterClass(def);
  if (!aTable.FGlobalName.isEmpty()) {
    void* const* address = aTable.FGlobalAddress;
    aRegistry.RegisterVariable(aTable.FGlobalName, aTable.FName,
                               [cls, address]() { return address ? pascal::WrapHostObject(cls, *address) : TValue(); });
  }
  if (!TypeNames().contains(aTable.FName)) TypeNames().append(aTable.FName);
  return ScriptTypeIdOf(aTable.FName);
}

void RegisterScriptHelperFunctions(pascal::TPascalRegistry& aRegistry, std::function<TVlxFilterFn()> aFilter) {
  using namespace generation;
  auto& r = aRegistry;
  r.RegisterRoutine(QStringLiteral("function HTMLEncode(const AStr: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLEncode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLDecode(const AStr: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLDecode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLEscape(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLEscape(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLToText(HtmlInput: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLToText(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function JSEncode(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(JSEncode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function JSEscapeQuote(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(JSEscapeQuote(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HexToTColor(sColor : string) : TColor;"),
                    [](TCallArgs& a) { a.SetResult(std::int64_t(HexToTColor(a.Str(0)))); });
  r.RegisterRoutine(QStringLiteral("function TColorToHex(Color : TColor) : string; overload;"),
                    [](TCallArgs& a) { a.SetResult(TColorToHex(TColor(a.Int(0)))); });
  r.RegisterRoutine(QStringLiteral("function TColorToHex(Color : string) : string; overload;"),
                    [](TCallArgs& a) { a.SetResult(TColorToHex(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function FilterString(aStr: string; const doKeepSpaces: Boolean = False): string;"),
                    [aFilter](TCallArgs& a) { a.SetResult(aFilter()(a.Str(0), a.Bool(1), true, false)); });
  r.RegisterRoutine(
      QStringLiteral("function FilterAlphaNumericString(aStr: string; const doKeepSpaces: Boolean = False; "
                     "const doKeepUnderscore: Boolean = True; const doKeepDash: Boolean = False): string;"),
      [aFilter](TCallArgs& a) { a.SetResult(aFilter()(a.Str(0), a.Bool(1), a.Bool(2), a.Bool(3))); });
  r.RegisterDeclarations(QStringLiteral("type TVlxIntegerArray = array of Integer;"));
}

TVlxScriptClassTable GeneratorInfoClassTable(pascal::TPascalRegistry& aRegistry) {
  TVlxScriptClassTable t;
  t.FName = QStringLiteral("TVlxGeneratorInfo");
  t.FDeleter = [](void* p) { delete static_cast<TVlxGeneratorInfo*>(p); };
  t.FDeclarationsBefore = QStringLiteral(
      "type TVlxTemplateInfo = record category, name, folder, kind, extension, inherits: string; "
      "standard: Boolean; end;");
  auto str = [](QString (*aGet)(TVlxGeneratorInfo&)) { return [aGet](TCallArgs& a) { a.SetResult(aGet(*Info(a))); }; };
  pascal::TPascalRegistry* reg = &aRegistry;
  t.FMethods = {
      Method("constructor Create;", [](TCallArgs& a) { a.InitHost(new TVlxGeneratorInfo); }),
      Method("function GetCustomSettingValue(const aCustomSetting: string): Variant;",
             [](TCallArgs& a) { a.SetResult(FromVariant(Info(a)->GetCustomSettingValue(a.Str(0)))); }),
  };
  t.FProperties = {
      Property("CurrentBuildId: string", str([](TVlxGeneratorInfo& i) { return i.CurrentBuildId(); }),
               [](TCallArgs& a) { Info(a)->SetCurrentBuildId(a.Str(0)); }),
      Property("CurrentFile: string", str([](TVlxGeneratorInfo& i) { return i.CurrentFile(); }),
               [](TCallArgs& a) { Info(a)->SetCurrentFile(a.Str(0)); }),
      Property("CurrentTopic: string", str([](TVlxGeneratorInfo& i) { return i.CurrentTopic(); }),
               [](TCallArgs& a) { Info(a)->SetCurrentTopic(a.Str(0)); }),
      Property("LogInfoCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogInfoCount()); }),
      Property("LogWarningCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogWarningCount()); }),
      Property("LogErrorCount: Integer", [](TCallArgs& a) { a.SetResult(Info(a)->LogErrorCount()); }),
      Property("TemplateInfo: TVlxTemplateInfo",
               [reg](TCallArgs& a) {
                 const generation::TVlxTemplateInfo& ti = Info(a)->TemplateInfo();
                 TValue v = pascal::NewRecordValue(reg->FindType(QStringLiteral("TVlxTemplateInfo")));
                 int i = 0;
                 for (const QString* s : {&ti.category, &ti.name, &ti.folder, &ti.kind, &ti.extension, &ti.inherits})
                   pascal::RecordField(v, i++) = TValue::Str(*s);
                 pascal::RecordField(v, i) = TValue::Bool(ti.standard);
                 a.SetResult(std::move(v));
               }),
      Field(
          "BOMOutput: Boolean", [](TCallArgs& a) { a.SetResult(Info(a)->BOMOutput); },
          [](TCallArgs& a) { Info(a)->BOMOutput = a.Bool(0); }),
      Field(
          "ForceOutputEncoding: Boolean", [](TCallArgs& a) { a.SetResult(Info(a)->ForceOutputEncoding); },
          [](TCallArgs& a) { Info(a)->ForceOutputEncoding = a.Bool(0); }),
      Field("VellarixVersion: string", str([](TVlxGeneratorInfo& i) { return i.VellarixVersion; }),
            [](TCallArgs& a) { Info(a)->VellarixVersion = a.Str(0); }),
      Field("OutputDir: string", str([](TVlxGeneratorInfo& i) { return i.OutputDir; }),
            [](TCallArgs& a) { Info(a)->OutputDir = a.Str(0); }),
      Field("OutputFile: string", str([](TVlxGeneratorInfo& i) { return i.OutputFile; }),
            [](TCallArgs& a) { Info(a)->OutputFile = a.Str(0); }),
  };
  return t;
}

std::vector<TVlxScriptClassTable> ScriptApiClassTables(pascal::TPascalRegistry& aRegistry) {
  // Project classes of later subsystems take their place here, in the order scripts expect.
  std::vector<TVlxScriptClassTable> tables{GeneratorInfoClassTable(aRegistry)};
  for (TVlxScriptClassTable& t : DataClassTables(aRegistry)) tables.push_back(std::move(t));
  for (TVlxScriptClassTable& t : EditorClassTables(aRegistry)) tables.push_back(std::move(t));
  return tables;
}

}  // namespace vlx::shell
