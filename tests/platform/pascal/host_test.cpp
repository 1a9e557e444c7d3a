// Host binding: routines by declaration, a fake host class by table, records, variables bound to
// the host's current object, and exceptions crossing in both directions.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/pascal/script_runner.h"

using namespace vlx::pascal;
using namespace vlx::pascal::test;

namespace {

// The C++ side of a script's TFakeTopic object. The handlers in Registry() reach it through
// SelfHost and change it in place, so caption, tags and call count live here and not in the
// script. It has to stay an aggregate, because the code builds it from a brace list of caption,
// tags and count.
struct TFakeTopic {
  QString FCaption;
  QStringList FTags;
  int FCalls = 0;
};

// A registry of this test only, so names stay out of the process-wide one.
TPascalRegistry& Registry() {
  // Built on the first call and never deleted, since several tests share it and handlers look
  // types up in it while scripts run. The static pointer keeps it reachable.
  static TPascalRegistry* reg = [] {
    auto* r = new TPascalRegistry;
    r->RegisterDeclarations(QStringLiteral("type TFakeKind = (fkNone, fkPage, fkLink);"));
    // Infos fills these fields by position, Id as 0 and Level as 1, so a change of order here must
    // be made there too.
    r->RegisterRecord(QStringLiteral("TFakeInfo"), {{QStringLiteral("Id"), QStringLiteral("string")},
                                                    {QStringLiteral("Level"), QStringLiteral("Integer")}});
    r->RegisterDeclarations(QStringLiteral("type TFakeInfoArray = array of TFakeInfo;"));
    r->RegisterConst(QStringLiteral("FakeMax"), QStringLiteral("Integer"), TValue::Int(42));
    THostClassDef def;
    def.FName = QStringLiteral("TFakeTopic");
    // The object is held as void*, so it is cast back to the type the constructor handler
    // allocated; deleting through void* would be undefined and would skip the Qt members'
    // destructors.
    def.FDeleter = [](void* p) { delete static_cast<TFakeTopic*>(p); };
    def.FMethods = {
        {QStringLiteral("constructor Create(const aCaption: string);"),
         [](TCallArgs& a) {
           // Ties the new C++ object to the script object under construction. It comes from new to
           // match the delete in FDeleter.
           a.InitHost(new TFakeTopic{a.Str(0), {}, 0});
         }},
        {QStringLiteral("function Shout(aTimes: Integer = 1): string;"),
         [](TCallArgs& a) {
           TFakeTopic* t = a.SelfHost<TFakeTopic>();
           ++t->FCalls;
           // Argument 0 is present even when the script leaves it out: for the caption abc,
           // t.Shout gives ABC through the default of 1 and t.Shout(2) gives ABCABC.
           a.SetResult(t->FCaption.toUpper().repeated(int(a.Int(0))));
         }},
        {QStringLiteral("function Infos: TFakeInfoArray;"),
         [](TCallArgs& a) {
           // Looked up when the script calls, not when the handler is registered: calling
           // Registry() while its own static initialiser still runs would be undefined behaviour.
           const TType* rec = Registry().FindType(QStringLiteral("TFakeInfo"));
           std::vector<TValue> items;
           for (int i = 0; i < 2; ++i) {
             TValue r = NewRecordValue(rec);
             RecordField(r, 0) = TValue::Str(QStringLiteral("id%1").arg(i));
             RecordField(r, 1) = TValue::Int(i * 10);
             items.push_back(r);
           }
           a.SetResult(NewArrayValue(Registry().FindType(QStringLiteral("TFakeInfoArray")), items));
         }},
        {QStringLiteral("procedure Fail;"),
         [](TCallArgs&) { throw vlx::rtl::EConvertError(QStringLiteral("host says no")); }},
        {QStringLiteral("function KindName(aKind: TFakeKind): string;"),
         [](TCallArgs& a) {
           // QStringList::value returns an empty string for an index out of range, where
           // operator[] would be invalid. fkLink has ordinal 2 and gives link.
           a.SetResult(QStringList{QStringLiteral("none"), QStringLiteral("page"), QStringLiteral("link")}.value(
               int(a.Int(0))));
         }},
    };
    // Each entry gives a declaration, a getter and, where the property can be written, a setter. A
    // plain setter finds the new value in argument 0; an indexed one finds the index in 0 and the
    // value in 1. The trailing Tag and true on Tags give scripts the accessor names _GetTag and
    // _SetTag and the short form t[0].
    def.FProperties = {
        {QStringLiteral("Caption: string"), [](TCallArgs& a) { a.SetResult(a.SelfHost<TFakeTopic>()->FCaption); },
         [](TCallArgs& a) { a.SelfHost<TFakeTopic>()->FCaption = a.Str(0); }},
        {QStringLiteral("Tags[Index: Integer]: string"),
         [](TCallArgs& a) { a.SetResult(a.SelfHost<TFakeTopic>()->FTags.value(int(a.Int(0)))); },
         [](TCallArgs& a) {
           // The list is padded with empty strings up to the index before the write. Writing x at
           // 1 into an empty list gives two entries, the first empty; writing y at 0 and z at 2
           // then leaves y, x, z.
           TFakeTopic* t = a.SelfHost<TFakeTopic>();
           while (t->FTags.size() <= a.Int(0)) t->FTags << QString();
           t->FTags[int(a.Int(0))] = a.Str(1);
         },
         QStringLiteral("Tag"), true},
        {QStringLiteral("Calls: Integer"), [](TCallArgs& a) { a.SetResult(a.SelfHost<TFakeTopic>()->FCalls); }},
    };
    r->RegisterClass(def);
    r->RegisterRoutine(QStringLiteral("function Twice(const S: string; N: Integer = 2): string;"),
                       [](TCallArgs& a) { a.SetResult(a.Str(0).repeated(int(a.Int(1)))); });
    // SetVar writes the new value back into the caller's variable, so n goes from 1 to 2; the
    // procedure has no result to carry it.
    r->RegisterRoutine(QStringLiteral("procedure Bump(var X: Integer);"),
                       [](TCallArgs& a) { a.SetVar(0, TValue::Int(a.Int(0) + 1)); });
    r->RegisterRoutine(QStringLiteral("function CallBack(F: TFakeKind; const S: string): string;"),
                       [](TCallArgs& a) { a.SetResult(a.Str(1)); });
    r->RegisterRoutine(QStringLiteral("function Joined(const Args: array of const): string;"), [](TCallArgs& a) {
      QStringList parts;
      // Text is accepted as either String or Char, so a one-letter literal works whichever kind it
      // arrives as. Other kinds are read as integers, so callers pass only text and whole numbers.
      for (const vlx::rtl::TVarRec& v : a.ConstArray(0))
        parts << (v.Kind() == vlx::rtl::TVarRec::TKind::String || v.Kind() == vlx::rtl::TVarRec::TKind::Char
                      ? v.AsString()
                      : QString::number(v.AsInt64()));
      a.SetResult(parts.join(u','));
    });
    return r;
  }();
  return *reg;
}

// Passes the caller's engine on, so that what a test registered on it is visible to the script.
TScriptResult RunIn(TPascalEngine& e, const char* src) { return RunScript(QString::fromUtf8(src), &e); }

// One script covers the whole table, and its arguments are printed from left to right: Calls shows
// 2 because both Shout calls before it have already run. In the last line, abab, qqq and 2 come
// from Twice with its default, Twice with 3, and Bump.
TEST(PascalHost, RoutinesAndClassTable) {
  TPascalEngine e(Registry());
  TScriptResult r =
      RunIn(e,
            "var t: TFakeTopic; a: TFakeInfoArray; n: Integer;\n"
            "begin\n"
            "  t := TFakeTopic.Create('ab');\n"
            "  t.Caption := t.Caption + 'c';\n"
            "  t[1] := 'x'; t.Tags[0] := 'y'; t._SetTag(2, 'z');\n"
            "  WriteLn(t.Shout, t.Shout(2), ' ', t.Calls, ' ', t._GetCaption, ' ', t[0], t._GetTag(1), t.Tags[2]);\n"
            "  a := t.Infos; WriteLn(Length(a), a[1].Id, a[1].Level, ' ', t.KindName(fkLink), ' ', FakeMax);\n"
            "  n := 1; Bump(n); WriteLn(Twice('ab'), Twice('q', 3), n, ' ', Joined(['a', 7, 'b']));\n"
            "  t.Free;\n"
            "end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  EXPECT_EQ(r.FOutput, QStringLiteral("ABCABCABC 2 abc yxz\r\n2id110 link 42\r\nababqqq2 a,7,b\r\n"));
}

// Fail is called twice: the first exception is caught by its Pascal class name, the second leaves
// the script and ends the run. The text printed before that must survive, and the error must carry
// the C++ exception's class and message with the line of the second call.
TEST(PascalHost, HostExceptionIsCatchableWithItsClass) {
  TPascalEngine e(Registry());
  TScriptResult r =
      RunIn(e,
            "var t: TFakeTopic;\n"
            "begin\n"
            "  t := TFakeTopic.Create('a');\n"
            "  try t.Fail; except on E: EConvertError do WriteLn('caught ', E.ClassName, ' ', E.Message); end;\n"
            "  t.Fail;\n"
            "end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_FALSE(r.FRan);
  EXPECT_EQ(r.FOutput, QStringLiteral("caught EConvertError host says no\r\n"));
  EXPECT_EQ(r.FRunError.FClassName, QStringLiteral("EConvertError"));
  EXPECT_EQ(r.FRunError.FMessage, QStringLiteral("host says no"));
  EXPECT_EQ(r.FRunError.FLine, 5);
}

TEST(PascalHost, VariableSeesTheObjectTheHostHoldsNow) {
  TFakeTopic first{QStringLiteral("first"), {}, 0}, second{QStringLiteral("second"), {}, 0};
  // The engine is given the address of this pointer, not its value, so changing it here changes
  // what the script sees. It is declared before the engine and therefore outlives it.
  TFakeTopic* current = &first;
  TPascalEngine e(Registry());
  e.RegisterObjectVariable(QStringLiteral("Current"), QStringLiteral("TFakeTopic"),
                           reinterpret_cast<void* const*>(&current));
  // Registered on the engine and not in the shared Registry(), because the lambda refers to locals
  // of this test.
  e.RegisterHeader(QStringLiteral("procedure SwitchTopic;"), [&](TCallArgs&) { current = &second; });
  TScriptResult r = RunIn(e,
                          "begin Write(Current.Caption, ' '); SwitchTopic; WriteLn(Current.Caption); Current.Free; "
                          "WriteLn(Current.Caption); end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  // Free on an object the script does not own leaves the host's object alone
  EXPECT_EQ(r.FOutput, QStringLiteral("first second\r\nsecond\r\n"));
}

TEST(PascalHost, RegistryVariableFollowsTheProgramsGlobal) {
  // Static because the shared registry keeps its address after this test has returned.
  static TFakeTopic* global = nullptr;
  // The static initialiser limits the registration to once per process, even if the test is
  // repeated in the same run.
  static const bool once = [] {
    Registry().RegisterObjectVariable(QStringLiteral("GlobalTopic"), QStringLiteral("TFakeTopic"),
                                      reinterpret_cast<void* const*>(&global));
    return true;
  }();
  (void)once;
  TFakeTopic a{QStringLiteral("a"), {}, 0}, b{QStringLiteral("b"), {}, 0};
  TPascalEngine e(Registry());
  e.AddCode(QStringLiteral("m"),
            QStringLiteral("begin if GlobalTopic = nil then WriteLn('none') else WriteLn(GlobalTopic.Caption); end."));
  QString out;
  e.SetOnPrint([&out](const QString& s) { out += s; });
  ASSERT_TRUE(e.Compile());
  // Compiled once and run three times, so the variable has to be read afresh in each run. The cast
  // gives the brace list a single element type; a bare nullptr would stop the loop from deducing
  // one.
  for (TFakeTopic* t : {static_cast<TFakeTopic*>(nullptr), &a, &b}) {
    global = t;
    EXPECT_TRUE(e.Run());
  }
  // The registry still knows the address of global, and a and b are about to go out of scope, so
  // no later script may find them through it.
  global = nullptr;
  EXPECT_EQ(out, QStringLiteral("none\r\na\r\nb\r\n"));
}

// The inherited Create runs the host constructor, which makes the TFakeTopic behind the script
// object. Caption and Shout then work on that host part, while Extra is a field of the script
// class: <k>, 5 and <K>.
TEST(PascalHost, ScriptClassDerivesFromHostClass) {
  TPascalEngine e(Registry());
  TScriptResult r = RunIn(e,
                          "type TMine = class(TFakeTopic)\n"
                          "  Extra: Integer;\n"
                          "  constructor Create(const aCaption: string);\n"
                          "end;\n"
                          "constructor TMine.Create(const aCaption: string); begin inherited Create('<' + aCaption + "
                          "'>'); Extra := 5; end;\n"
                          "var m: TMine; begin m := TMine.Create('k'); WriteLn(m.Caption, m.Extra, m.Shout); end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  EXPECT_EQ(r.FOutput, QStringLiteral("<k>5<K>\r\n"));
}

// Declarations are parsed when a script first uses them: a bad one is found by CompleteAll
// without any script, and makes the build of a script that uses it fail with the error. A
// missing parent class is found at once.
TEST(PascalHost, RegistrationErrorsAreReported) {
  // Returns a function that registers one declaration with an empty handler. Only the pointer is
  // captured, which is enough because the cases pass string literals.
  auto routine = [](const char* aDecl) {
    return [aDecl](TPascalRegistry& r) { r.RegisterRoutine(QString::fromLatin1(aDecl), [](TCallArgs&) {}); };
  };
  // A null argument leaves that kind of member out, so each case has just one bad declaration.
  auto classWith = [](const char* aMethod, const char* aProperty) {
    return [aMethod, aProperty](TPascalRegistry& r) {
      THostClassDef def;
      def.FName = QStringLiteral("TBad");
      if (aMethod) def.FMethods = {{QString::fromLatin1(aMethod), [](TCallArgs&) {}}};
      if (aProperty) def.FProperties = {{QString::fromLatin1(aProperty), [](TCallArgs&) {}}};
      r.RegisterClass(def);
    };
  };
  // Every script names the bad declaration, since one that did not would leave it unparsed.
  const struct {
    const char* FWhat;
    std::function<void(TPascalRegistry&)> FRegister;
    const char* FScript;
  } cases[] = {
      {"a routine that does not parse", routine("function Broken(: Integer;"), "begin Broken; end."},
      {"a routine of an unknown type", routine("function F(x: TUnknown): Integer;"), "begin F(1); end."},
      {"a method that does not parse", classWith("procedure M(: Integer;", nullptr),
       "var b: TBad; begin b := nil; b.M; end."},
      {"a property of an unknown type", classWith(nullptr, "Size: TUnknown"),
       "var b: TBad; begin b := nil; WriteLn(b.Size); end."},
      {"an override without a virtual method", classWith("procedure Nothing; override;", nullptr),
       "begin WriteLn(TBad.ClassName); TBad.Create; end."},
  };
  for (const auto& c : cases) {
    TPascalRegistry all;
    EXPECT_NO_THROW(c.FRegister(all)) << c.FWhat;
    EXPECT_THROW(all.CompleteAll(), EPascalRegistrationError) << c.FWhat;
    // A second registry, so that the use by a script is tested without the CompleteAll that
    // already failed on the first.
    TPascalRegistry used;
    c.FRegister(used);
    TPascalEngine e(used);
    // The error reaches the host as a C++ exception and is not listed among the script's compile
    // errors, since the script itself is not at fault.
    EXPECT_THROW(RunIn(e, c.FScript), EPascalRegistrationError) << c.FWhat;
  }
  TPascalRegistry reg;
  THostClassDef def;
  def.FName = QStringLiteral("TChild");
  def.FParent = QStringLiteral("TMissing");
  EXPECT_THROW(reg.RegisterClass(def), EPascalRegistrationError);
}

// What a script sees does not depend on when a declaration was parsed: a host object reached
// through its parent type dispatches to its own class's overrides, a script class overrides a
// host class no script used before, overloads all arrive, and of a routine and another
// declaration of one name the later one counts, as when everything was parsed at once.
TEST(PascalHost, DeclarationsParsedOnFirstUseBehaveAsParsedAtOnce) {
  TPascalRegistry reg;
  // Serves only as an address for the wrapped object; the Kind handlers never look at it.
  static int derivedHost = 0;
  THostClassDef base;
  base.FName = QStringLiteral("TLazyBase");
  base.FMethods = {
      {QStringLiteral("function Kind: string; virtual;"), [](TCallArgs& a) { a.SetResult(QStringLiteral("base")); }}};
  reg.RegisterClass(base);
  THostClassDef derived;
  derived.FName = QStringLiteral("TLazyDerived");
  derived.FParent = QStringLiteral("TLazyBase");
  derived.FMethods = {{QStringLiteral("function Kind: string; override;"),
                       [](TCallArgs& a) { a.SetResult(QStringLiteral("derived")); }}};
  reg.RegisterClass(derived);
  reg.RegisterRoutine(QStringLiteral("function MakeDerived: TLazyBase;"), [&reg](TCallArgs& a) {
    // The routine is declared to return TLazyBase but wraps the object as TLazyDerived, so Kind
    // must print derived although the script has named only the base.
    a.SetResult(WrapHostObject(reg.FindClass(QStringLiteral("TLazyDerived")), &derivedHost));
  });
  reg.RegisterRoutine(QStringLiteral("function Pick(X: Integer): string; overload;"),
                      [](TCallArgs& a) { a.SetResult(QStringLiteral("int")); });
  reg.RegisterRoutine(QStringLiteral("function Pick(const S: string): string; overload;"),
                      [](TCallArgs& a) { a.SetResult(QStringLiteral("str")); });
  // These two pairs register one name twice in opposite orders. ConstLater ends as the constant 2
  // and RoutineLater as the routine returning 4, which print together as 24.
  reg.RegisterRoutine(QStringLiteral("function ConstLater: Integer;"), [](TCallArgs& a) { a.SetResult(1); });
  reg.RegisterConst(QStringLiteral("ConstLater"), QStringLiteral("Integer"), TValue::Int(2));
  reg.RegisterConst(QStringLiteral("RoutineLater"), QStringLiteral("Integer"), TValue::Int(3));
  reg.RegisterRoutine(QStringLiteral("function RoutineLater: Integer;"), [](TCallArgs& a) { a.SetResult(4); });

  TPascalEngine e(reg);
  TScriptResult r = RunIn(e,
                          "type TMine = class(TLazyBase) function Kind: string; override; end;\n"
                          "function TMine.Kind: string; begin Result := 'mine'; end;\n"
                          "var b: TLazyBase;\n"
                          "begin\n"
                          "  WriteLn(MakeDerived.Kind, ' ', Pick(1), Pick('a'), ' ', ConstLater, RoutineLater);\n"
                          "  b := TMine.Create; WriteLn(b.Kind); b.Free;\n"
                          "end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FMessage.toStdString();
  EXPECT_EQ(r.FOutput, QStringLiteral("derived intstr 24\r\nmine\r\n"));
  // Parses what the script left untouched, and must also accept the declarations that were already
  // parsed.
  EXPECT_NO_THROW(reg.CompleteAll());
}

// Registrations deferred to the first miss: a script naming only the language's own names never
// runs them; any other name runs them once, before the name is looked up again, so every script
// compiles, fails with the same messages at the same places, and prints as when they were made
// at once.
TEST(PascalHost, RegistrationsOnFirstMissBehaveAsMadeAtOnce) {
  // Both registries of a case are filled by this one function, so a difference in the results can
  // come only from when it ran.
  auto registerAll = [](TPascalRegistry& r) {
    r.RegisterDeclarations(QStringLiteral("type TLateKind = (lkOne, lkTwo);"));
    r.RegisterRoutine(QStringLiteral("function Late(X: Integer): Integer;"),
                      [](TCallArgs& a) { a.SetResult(a.Int(0) * 10); });
    THostClassDef def;
    def.FName = QStringLiteral("TLate");
    def.FMethods = {{QStringLiteral("function Twice(const S: string): string;"),
                     [](TCallArgs& a) { a.SetResult(a.Str(0) + a.Str(0)); }}};
    r.RegisterClass(def);
    r.RegisterVariable(QStringLiteral("LateCount"), QStringLiteral("Integer"), [] { return TValue::Int(7); });
  };
  // FRegisters tells whether the script looks up a name that neither it nor the language declares.
  // A script with its own variable Late never misses, while Nowhere triggers the registrations and
  // still stays undeclared.
  const struct {
    const char* FScript;
    bool FRegisters;
  } cases[] = {
      {"var i: Integer; s: string;\nbegin i := Length('abc'); s := Copy('xyz', 2, i); WriteLn(s, Ord(High(i) > 0)); end.",
       false},
      {"type TMine = class function Name: string; end;\nfunction TMine.Name: string; begin Result := 'm'; end;\n"
       "var m: TMine; begin m := TMine.Create; WriteLn(m.Name); m.Free; end.",
       false},
      {"begin WriteLn(Late(2), ' ', Ord(lkTwo), ' ', LateCount); end.", true},
      {"var t: TLate; begin t := nil; if t = nil then WriteLn(TLate.ClassName); end.", true},
      {"var Late: Integer; begin Late := 5; WriteLn(Late); end.", false},
      {"begin\n  WriteLn(Nowhere);\n  Late := 1;\nend.", true},
      {"type TLateKind = Integer;\nvar x: TLateKind; begin x := 3; WriteLn(x, lkOne); end.", true},
      {"procedure P; begin WriteLn(Missing.Field); end;\nbegin P; end.", true},
  };
  for (const auto& c : cases) {
    const QString script = QString::fromLatin1(c.FScript);
    TPascalRegistry atOnce;
    registerAll(atOnce);
    TPascalEngine eager(atOnce);
    const TScriptResult expected = RunScript(script, &eager);

    TPascalRegistry later;
    int runs = 0;
    // The callback adds to the very registry that is calling it, in the middle of a name lookup.
    later.RegisterOnFirstMiss([&] {
      ++runs;
      registerAll(later);
    });
    TPascalEngine lazy(later);
    const TScriptResult r = RunScript(script, &lazy);
    EXPECT_EQ(r.FCompiled, expected.FCompiled) << c.FScript;
    EXPECT_EQ(r.FErrors, expected.FErrors) << c.FScript;
    EXPECT_EQ(r.FOutput, expected.FOutput) << c.FScript;
    EXPECT_EQ(r.FRan, expected.FRan) << c.FScript;
    EXPECT_EQ(runs, c.FRegisters ? 1 : 0) << c.FScript;
    // A second script over the same registry and CompleteAll never run them again.
    TPascalEngine again(later);
    // Where the case itself missed nothing, Late is the first miss and raises runs from 0 to 1;
    // elsewhere runs is already 1 and has to stay there.
    EXPECT_EQ(RunScript(QStringLiteral("begin WriteLn(Late(1)); end."), &again).FOutput, QStringLiteral("10\r\n"));
    later.CompleteAll();
    EXPECT_EQ(runs, 1) << c.FScript;
  }
  TPascalRegistry completed;
  int runs = 0;
  completed.RegisterOnFirstMiss([&] { ++runs; });
  // CompleteAll alone, with no engine or script, must also trigger the deferred registrations.
  completed.CompleteAll();
  EXPECT_EQ(runs, 1);
}

// The inner scope destroys the first engine. OnlyHere was registered on that engine and goes with
// it, while Twice belongs to the registry.
TEST(PascalHost, RegistrationsLiveAcrossEnginesAndCompileNamesDoNot) {
  {
    TPascalEngine e(Registry());
    e.RegisterHeader(QStringLiteral("function OnlyHere: Integer;"), [](TCallArgs& a) { a.SetResult(1); });
    EXPECT_TRUE(RunIn(e, "begin WriteLn(OnlyHere, Twice('x')); end.").FRan);
  }
  TPascalEngine e2(Registry());
  TScriptResult r = RunIn(e2, "begin WriteLn(OnlyHere); end.");
  EXPECT_FALSE(r.FCompiled);
  // There is no Reset after the failed compile, and the expected output is empty, not the yy that
  // Twice would give.
  EXPECT_EQ(RunIn(e2, "begin WriteLn(Twice('y')); end.").FOutput, QString());
}

}  // namespace

namespace {

TEST(PascalHost, ArrayOfTVarRecIsArrayOfConst) {
  TPascalEngine e(Registry());
  QString printed;
  // Declared with array of TVarRec, yet the handler reads the values with ConstArray, just as
  // Joined does for array of const.
  e.RegisterHeader(QStringLiteral("procedure printf(const aFormat: string; const Args: array of TVarRec);"),
                   [](TCallArgs& a) { TPascalEngine::PrintToRunning(vlx::rtl::Format(a.Str(0), a.ConstArray(1))); });
  TScriptResult r = RunIn(e, "begin printf('%d-%s-%.1f', [3, 'x', 2.25]); printf('none', []); end.");
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  // 2.25 with one decimal gives 2.3, so the half is rounded away from zero. The second call passes
  // an empty array, and no line break appears because printf adds none.
  EXPECT_EQ(r.FOutput, QStringLiteral("3-x-2.3none"));
}

TEST(PascalHost, ModulesShareDeclarationsAndReportTheirNames) {
  TPascalEngine e(Registry());
  e.AddModule(QStringLiteral("lib"));
  e.AddCode(QStringLiteral("lib"),
            QStringLiteral("function Greet(const S: string): string; begin Result := 'hi ' + S; end;\nbegin end."));
  e.AddModule(QStringLiteral("main"));
  e.AddCode(QStringLiteral("main"),
            QStringLiteral("begin\n  WriteLn(Greet('you'));\n  raise Exception.Create('stop');\nend."));
  QString out;
  e.SetOnPrint([&out](const QString& s) { out += s; });
  ASSERT_TRUE(e.Compile());
  EXPECT_FALSE(e.Run());
  EXPECT_EQ(out, QStringLiteral("hi you\r\n"));
  EXPECT_EQ(e.LastError().FModule, QStringLiteral("main"));
  EXPECT_EQ(e.LastError().FLine, 3);
  // Drops both modules, so that the next compile sees only other and reports exactly one error.
  e.Reset();
  e.AddCode(QStringLiteral("other"), QStringLiteral("begin\n  Missing;\nend."));
  EXPECT_FALSE(e.Compile());
  // An assertion, because the checks below index the first error. Lines and columns count from 1,
  // so Missing after two spaces is at 2:3.
  ASSERT_EQ(e.Errors().size(), 1u);
  EXPECT_EQ(e.Errors()[0].FModule, QStringLiteral("other"));
  EXPECT_EQ(e.Errors()[0].FLine, 2);
  EXPECT_EQ(e.Errors()[0].FCol, 3);
}

}  // namespace
