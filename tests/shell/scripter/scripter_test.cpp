/*
 * Runs small Pascal scripts through the scripter service and checks what they print, the messages
 * they leave and what they can reach in the program. The fixture builds the full container,
 * registers the script API and collects printed pieces in FPrinted; a test then loads, compiles
 * and runs, in that order. The later tests look beneath the engine, at the process-wide registry
 * of script declarations and at the run session whose members scripts see as globals. The last one
 * needs no engine and checks how a session lacking a part refuses a request for it.
 */
#include "data/session/data_session.h"
#include "shell/scripter/scripter.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "editing/vlx_editor.h"
#include "generation/generator_info.h"
#include "import/import_session.h"
#include "platform/pascal/host.h"
#include "platform/rtl/exception.h"
#include "shell/init.h"
#include "shell/run_session.h"

namespace vlx::shell {
namespace {

using L = services::TVlxCliServiceLoggingLevel;

class Scripter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the container is built, so a service that looks up the home folder while being
    // created finds the temporary one.
    qputenv("HOME", FHome.path().toUtf8());
    TVlxCliInit::BuildDiContainer(FContainer);
    FEngine = FContainer.Resolve<IVlxCliServiceScripter>();
    FEngine->RegisterAll();
    FSubscription = FEngine->OnPrint().Subscribe([this](const QString& s) { FPrinted.append(s); });
  }
  // Loads, compiles and runs; the compile result, then the run result.
  std::pair<bool, bool> Run(const QString& aScript, const QString& aName = QString()) {
    // Each call starts with an empty list, whereas calling FEngine->RunScript directly adds to
    // what earlier runs printed. Some tests use that to compare several runs at once.
    FPrinted.clear();
    EXPECT_TRUE(FEngine->LoadFromString(aScript, aName));
    // Without a compiled script there is nothing to run, so the second value is false as well.
    if (!FEngine->CompileScript(true)) return {false, false};
    return {true, FEngine->RunScript(true)};
  }
  // The file closes when the function returns, so its bytes are written out before a caller loads
  // the path.
  QString Write(const QString& aName, const QByteArray& aBytes) {
    const QString path = FHome.filePath(aName);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
    return path;
  }

  // Members are destroyed in reverse order: the subscription goes before the engine pointer, the
  // engine pointer before the container, and the temporary folder last.
  QTemporaryDir FHome;
  di::TContainer FContainer;
  std::shared_ptr<IVlxCliServiceScripter> FEngine;
  services::TVlxEventSubscription FSubscription;
  QStringList FPrinted;
};

TEST_F(Scripter, EachResolutionIsANewEngineAndTheRegistrationRunsOnce) {
  auto second = FContainer.Resolve<IVlxCliServiceScripter>();
  EXPECT_NE(second.get(), FEngine.get());
  EXPECT_EQ(FEngine->ServiceName(), QStringLiteral("Scripter_Pax"));
  auto registration = FContainer.Resolve<IVlxCliServiceScripter_Registration>();
  EXPECT_GT(registration->GetTypeId_TVlxGeneratorInfo(), 0);
  ASSERT_TRUE(Run(QStringLiteral("begin printf('%s', [HTMLEscape('<')]); end.")).second);
  // RegisterAll was never called on this engine, yet JSEncode is known to it: the registration
  // made through the first one serves both.
  ASSERT_TRUE(second->LoadFromString(QStringLiteral("begin printf('%s', [JSEncode(' ')]); end."), QString()));
  EXPECT_TRUE(second->CompileScript(true));
  EXPECT_TRUE(second->RunScript(true));
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("&lt;")}) << "each engine prints to its own handlers";
}

TEST_F(Scripter, ModuleNames) {
  // A blank name falls back to "script".
  FEngine->LoadFromString(QStringLiteral("begin end."), QStringLiteral("  "));
  EXPECT_EQ(dynamic_cast<TVlxCliServiceScripter&>(*FEngine).CurrentScriptName(), QStringLiteral("script"));
  // Without a given name the module takes the full file name, both extensions included. The
  // undeclared x forces a compile message that carries it.
  const QString path = Write(QStringLiteral("index.pas.htm"), "begin x; end.");
  ASSERT_TRUE(FEngine->LoadFromFile(path, QString()));
  ASSERT_FALSE(FEngine->CompileScript(true));
  ASSERT_FALSE(FEngine->GetMessagesCompile().empty());
  EXPECT_EQ(FEngine->GetMessagesCompile()[0].module, QStringLiteral("index.pas.htm"));
  ASSERT_TRUE(FEngine->LoadFromFile(path, QStringLiteral("named")));
  EXPECT_EQ(dynamic_cast<TVlxCliServiceScripter&>(*FEngine).CurrentScriptName(), QStringLiteral("named"));

  // A failed load also clears the earlier name and content, so the previous script cannot be run
  // by mistake under the new request.
  EXPECT_FALSE(FEngine->LoadFromFile(FHome.filePath(QStringLiteral("missing.pas")), QStringLiteral("x")));
  auto& base = dynamic_cast<TVlxCliServiceScripter&>(*FEngine);
  EXPECT_TRUE(base.CurrentScriptName().isEmpty());
  EXPECT_TRUE(base.ScriptContent().isEmpty());
}

TEST_F(Scripter, FileEncodingsGiveTheSameScript) {
  const QString script = QStringLiteral("begin printf('%s', ['caf\u00E9']); end.");
  QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
  for (QChar c : script) {
    const char16_t u = c.unicode();
    le.append(char(u & 0xFF)).append(char(u >> 8));
    be.append(char(u >> 8)).append(char(u & 0xFF));
  }
  // Three files start with a byte-order mark and two have none. In the Latin-1 one, the byte E9 is
  // followed by a quote, which is not valid UTF-8, and that tells it apart from the unmarked UTF-8
  // file.
  const QByteArray files[] = {QByteArray("\xEF\xBB\xBF") + script.toUtf8(), le, be, script.toUtf8(), script.toLatin1()};
  int n = 0;
  for (const QByteArray& bytes : files) {
    SCOPED_TRACE(n);
    FPrinted.clear();
    ASSERT_TRUE(FEngine->LoadFromFile(Write(QStringLiteral("s%1.pas").arg(n++), bytes), QString()));
    // Compared with the original text, so a mark left at the start of the content would fail here.
    EXPECT_EQ(dynamic_cast<TVlxCliServiceScripter&>(*FEngine).ScriptContent(), script);
    ASSERT_TRUE(FEngine->CompileScript(true));
    ASSERT_TRUE(FEngine->RunScript(true));
    EXPECT_EQ(FPrinted, QStringList{QStringLiteral("caf\u00E9")});
  }
}

TEST_F(Scripter, CompileErrorsAreErrorMessagesAndASecondCompileClearsThem) {
  EXPECT_FALSE(Run(QStringLiteral("begin\n  y := 1;\nend.")).first);
  const TVlxScriptMessageList& m = FEngine->GetMessagesCompile();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, L::llError);
  EXPECT_EQ(m[0].line, 2);
  EXPECT_GT(m[0].col, 0);
  EXPECT_EQ(m[0].module, QStringLiteral("script"));
  EXPECT_TRUE(m[0].msg.contains(u'y'));
  EXPECT_TRUE(Run(QStringLiteral("begin end.")).second);
  EXPECT_TRUE(FEngine->GetMessagesCompile().empty());
  EXPECT_TRUE(FEngine->GetMessagesRuntime().empty());
}

TEST_F(Scripter, HandledAndUnhandledExceptions) {
  EXPECT_TRUE(Run(QStringLiteral("begin try StrToInt('x'); except end; printf('on', []); end.")).second);
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("on")});
  // A handled exception may leave messages or none, but whatever it leaves must be a warning and
  // not an error.
  for (const TVlxScriptMessage& m : FEngine->GetMessagesRuntime()) {
    EXPECT_EQ(m.kind, L::llWarning);
    EXPECT_EQ(m.col, 0);
  }
  // The script compiles and then fails while running, hence true and false.
  EXPECT_EQ(Run(QStringLiteral("begin\n  printf('a', []);\n  raise EConvertError.Create('bad value');\nend."),
                QStringLiteral("m")),
            std::make_pair(true, false));
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("a")}) << "text printed before the failure was delivered";
  const TVlxScriptMessageList& m = FEngine->GetMessagesRuntime();
  // Only the last message is checked, as others may come before the one for the exception that
  // ended the run.
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().kind, L::llError);
  EXPECT_EQ(m.back().msg, QStringLiteral("bad value"));
  EXPECT_EQ(m.back().module, QStringLiteral("m"));
  EXPECT_EQ(m.back().line, 3);
  // Runtime messages know the line but no column, so the column stays 0, unlike in compile
  // messages.
  EXPECT_EQ(m.back().col, 0);
}

TEST_F(Scripter, RunWithoutACompiledScriptFails) {
  FEngine->LoadFromString(QStringLiteral("begin end."), QString());
  // Running a script that was loaded but not compiled returns false and records one error instead
  // of throwing.
  EXPECT_FALSE(FEngine->RunScript(true));
  ASSERT_EQ(FEngine->GetMessagesRuntime().size(), 1u);
  EXPECT_EQ(FEngine->GetMessagesRuntime()[0].kind, L::llError);
}

TEST_F(Scripter, Printing) {
  ASSERT_TRUE(Run(QStringLiteral("begin printf('n=%d', [3]); printfln('plain', []); printf('', []); write(''); "
                                 "printfln('%.2f|%s', [1.5, 'x']); writeln('w'); end."))
                  .second);
  // Six print statements give four pieces, because the empty printf and the empty write deliver
  // nothing.
  ASSERT_EQ(FPrinted.size(), 4) << FPrinted.join(u'|').toStdString();
  EXPECT_EQ(FPrinted.mid(0, 3),
            (QStringList{QStringLiteral("n=3"), QStringLiteral("plain\r\n"), QStringLiteral("1.50|x\r\n")}));
  // Only the final line feed is required of writeln, while printfln is held to CR LF above.
  EXPECT_TRUE(FPrinted[3].startsWith(u'w') && FPrinted[3].endsWith(u'\n')) << "the language's own print statements";
}

TEST_F(Scripter, APrintedTextIsNeverFormattedAgain) {
  // A page printed as '%s' keeps its own percent signs; a format with more in it is formatted.
  ASSERT_TRUE(Run(QStringLiteral("begin printf('%s', ['50% <b>%d</b>']); printf('%s'#10, ['a%s']); "
                                 "printf('%s%%', ['x']); printf('%s|%s', ['a', 'b']); printf('%s', ['']); end."))
                  .second);
  // Formatting the first result again would trip over its "% " and "%d". The fifth call prints an
  // empty text and so adds no entry.
  EXPECT_EQ(FPrinted, (QStringList{QStringLiteral("50% <b>%d</b>"), QStringLiteral("a%s\n"), QStringLiteral("x%"),
                                   QStringLiteral("a|b")}));
}

TEST_F(Scripter, GeneratorInfoIsWhatTheVariableHoldsAtEachRead) {
  generation::TVlxGeneratorInfo first, second;
  first.OutputDir = QStringLiteral("one/");
  second.SetCurrentBuildId(QStringLiteral("B2"));
  generation::TVlxGeneratorInfo* holder = nullptr;
  // The engine receives the address of the pointer, not of the object, so a later change of holder
  // is seen by the next run without compiling again. The pointer must stay alive while scripts
  // run.
  FEngine->SetVariableAddress_GeneratorInfo(&holder);
  const QString script = QStringLiteral(
      "begin if VlxGeneratorInfo = nil then printf('nil', []) else begin "
      "printf('%s/%s', [VlxGeneratorInfo.OutputDir, VlxGeneratorInfo.CurrentBuildId]); "
      "VlxGeneratorInfo.CurrentFile := './a.htm'; VlxGeneratorInfo.BOMOutput := True; end; end.");
  ASSERT_TRUE(Run(script).second);
  holder = &first;
  ASSERT_TRUE(FEngine->RunScript(true));
  holder = &second;
  ASSERT_TRUE(FEngine->RunScript(true));
  // The script joins OutputDir and CurrentBuildId with a slash: "one/" with an empty id gives
  // "one//", and an empty folder with "B2" gives "/B2".
  EXPECT_EQ(FPrinted, (QStringList{QStringLiteral("nil"), QStringLiteral("one//"), QStringLiteral("/B2")}));
  // The script assigned './a.htm'; the leading "./" is dropped when the value is stored or read.
  EXPECT_EQ(second.CurrentFile(), QStringLiteral("a.htm"));
  EXPECT_TRUE(second.BOMOutput);
}

TEST_F(Scripter, GeneratorInfoTemplateAndCustomSettings) {
  generation::TVlxGeneratorInfo info;
  generation::TVlxTemplateInfo ti;
  ti.name = QStringLiteral("Classic");
  generation::TVlxTemplateVariableInfo count, title;
  // No custom value is set, so the lookup answers with the variable's default. The text "12" of
  // kind int must convert to an integer, which the script proves by printing 12 + 1 = 13.
  count.id = QStringLiteral("count");
  count.kind = QStringLiteral("int");
  count.default_ = QStringLiteral("12");
  title.id = QStringLiteral("title");
  title.kind = QStringLiteral("string");
  // The script asks for this one as 'var_title', so a name with the "var_" prefix has to find the
  // same variable as the plain id.
  title.default_ = QStringLiteral("Help");
  ti.variables = {count, title};
  info.SetTemplateInfo(ti);
  generation::TVlxGeneratorInfo* holder = &info;
  FEngine->SetVariableAddress_GeneratorInfo(&holder);
  ASSERT_TRUE(Run(QStringLiteral("var v: Variant; i: Integer; t: string; begin v := "
                                 "VlxGeneratorInfo.GetCustomSettingValue('count'); i := v; "
                                 "t := VlxGeneratorInfo.GetCustomSettingValue('var_title'); "
                                 "printf('%s %d %s', [VlxGeneratorInfo.TemplateInfo.name, i + 1, t]); end."))
                  .second)
      << (FEngine->GetMessagesRuntime().empty() ? std::string()
                                                : FEngine->GetMessagesRuntime().back().msg.toStdString());
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("Classic 13 Help")});
}

TEST_F(Scripter, HelperFunctionsAndRuntimeLibrary) {
  struct TCase {
    const char* expr;
    const char* expected;
  };
  // Quotes are doubled because the expressions are Pascal literals. A colour number keeps red in
  // its lowest byte, so 255 becomes FF0000, and unreadable input gives zero. The toString case
  // joins two texts, position 1 and length 1, into "11" and does not add them.
  const TCase cases[] = {
      {"JSEncode('a b/\u00E9')", "a%20b/%u00E9"},
      {"HTMLEscape('\"&''<>x')", "&quot;&amp;&#39;&lt;&gt;x"},
      {"HTMLEncode('<\u00E9>')", "&lt;&eacute;&gt;"},
      {"HTMLDecode('&lt;&#233;&#xE9;&bogus;')", "<\u00E9\u00E9&bogus;"},
      {"HTMLToText('<p>a</p><p>b</p>')", nullptr},
      {"JSEscapeQuote('a\"b''c')", "a\\\"b\\'c"},
      {"TColorToHex('255')", "FF0000"},
      {"TColorToHex('not a number')", "000000"},
      {"TColorToHex(HexToTColor('#00FF80'))", "00FF80"},
      {"IntToStr(HexToTColor('zz'))", "0"},
      {"FilterString('a-b_c d\u00E9')", "ab_cde"},
      {"FilterString('a b', True)", "a b"},
      {"FilterAlphaNumericString('a-b_c d', False, False, True)", "a-bcd"},
      {"IntToStr(Pos(#2, toString)) + IntToStr(Length(toString + ''))", "11"},
      {"IntToStr(fmCreate) + ' ' + IntToStr(faAnyFile)", "65280 511"},
  };
  for (const TCase& c : cases) {
    const QString expr = QString::fromUtf8(c.expr);
    SCOPED_TRACE(expr.toStdString());
    ASSERT_TRUE(Run(QStringLiteral("begin printf('%s', [") + expr + QStringLiteral("]); end.")).second)
        << (FEngine->GetMessagesCompile().empty() ? std::string() : FEngine->GetMessagesCompile()[0].msg.toStdString());
    // A null expectation asks only that no tag is left, without fixing how the paragraphs are
    // separated.
    if (c.expected) EXPECT_EQ(FPrinted.join(QString()), QString::fromUtf8(c.expected));
    else EXPECT_FALSE(FPrinted.join(QString()).contains(u'<'));
  }
  // Assigning the same key twice replaces its value, so Count is 1. Dynamic arrays start at 0,
  // which makes a[1] the last of two elements.
  ASSERT_TRUE(Run(QStringLiteral("var s: TStringList; a: TVlxIntegerArray; begin s := TStringList.Create; "
                                 "s.Values['k'] := '1'; s.Values['k'] := '2'; SetLength(a, 2); a[1] := 7; "
                                 "printf('%s %d %d', [s.Values['k'], s.Count, a[1]]); s.Free; end."))
                  .second);
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("2 1 7")});
}

// The script API's declarations are parsed when a script first names them; parsing all of them
// at once finds none that is wrong.
TEST_F(Scripter, EveryScriptApiDeclarationParses) {
  try {
    // A faulty declaration raises here instead of in the first script that happens to name it. The
    // catch reports its message and lets the test go on to a normal run against the completed
    // registry.
    pascal::TPascalRegistry::Global().CompleteAll();
  } catch (const pascal::EPascalRegistrationError& e) {
    ADD_FAILURE() << e.Message().toStdString();
  }
  ASSERT_TRUE(Run(QStringLiteral("begin printf('%s', [HTMLEscape('<')]); end.")).second);
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("&lt;")});
}

// Most of the script API is declared when a script first names something the language does not
// know; until then the language's own names are found, so no name of the API may be one of them.
TEST_F(Scripter, NoScriptApiNameHidesALanguageName) {
  pascal::TPascalRegistry& reg = pascal::TPascalRegistry::Global();
  // Without this the scope would hold only the names declared so far, and a clash among the others
  // would go unnoticed.
  reg.CompleteAll();
  // The API scope is nested in the language's own scope, so its parent is the place to look for
  // clashes.
  const pascal::TScope* language = reg.Scope()->FParent;
  ASSERT_NE(language, nullptr);
  QStringList hidden;
  for (auto it = reg.Scope()->FNames.constBegin(); it != reg.Scope()->FNames.constEnd(); ++it)
    if (language->Find(it.key())) hidden << it.key();
  EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
  // Guards against an empty pass: with few or no names registered, the loop above would find no
  // clash either.
  EXPECT_GT(reg.Scope()->FNames.size(), 100);
}

// The script globals read the session of the newest registration: here the test's own container.
TEST_F(Scripter, GlobalsReadTheMembersOfTheRegistrationsRunSession) {
  // The cast throws if the container's session is of another type. The reference outlives the
  // temporary pointer, so it relies on the container keeping the session alive.
  auto& session = dynamic_cast<TVlxRunSession&>(*FContainer.Resolve<data::TVlxDataSession>());
  const QString script =
      QStringLiteral("begin if VlxEditor = nil then printf('%s', ['nil']) else printf('%s', ['set']); end.");
  ASSERT_TRUE(Run(script).second);
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("nil")});
  // The test owns this editor. It deletes it and puts null back before the last check, so the
  // session is not left with a dangling pointer at teardown.
  session.VlxEditor = new editing::TVlxEditor(session);
  ASSERT_TRUE(Run(script).second);
  delete session.VlxEditor;
  session.VlxEditor = nullptr;
  EXPECT_EQ(FPrinted, QStringList{QStringLiteral("set")});
}

// Each layer's part of the run's session, asked of a run's container whose session is the data
// session alone (the test environment's): a clear refusal, never a null part.
TEST(RunSessionParts, ASessionWithoutThePartIsRefusedNamingIt) {
  struct TCase {
    // Held as a function so that the request is made inside the try block below and not while the
    // table is built.
    std::function<void()> Ask;
    const char* Message;
  };
  const TCase cases[] = {
      {[] { app::RunAppSession(); }, "The run's data session has no general module"},
      {[] { vlx::editing::EditingPartOf(vlx::data::RunDataSession()); }, "The run's session has no editing part"},
      {[] { vlx::generation::GenerationPartOf(vlx::data::RunDataSession()); }, "The run's session has no generation part"},
      {[] { import::ImportPartOf(data::RunDataSession()); }, "The run's session has no import part"},
      {[] { RunSession(); }, "The run's data session is not the session of a run"},
  };
  for (const TCase& c : cases) {
    try {
      c.Ask();
      // Reached only when the request returned normally, which means that the missing part was not
      // refused.
      ADD_FAILURE() << c.Message;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
  }
}

}  // namespace
}  // namespace vlx::shell
