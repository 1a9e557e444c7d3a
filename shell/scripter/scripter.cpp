/*
 * Loads a Pascal script, compiles and runs it in an embedded engine, and gathers compile errors,
 * run-time messages and printed text for the caller. The normal order is to load the script, set
 * the address of the generator information, compile and then run. Compiling resets the engine and
 * registers the whole script API again, so nothing registered earlier carries over. A file-level
 * pointer, set only while a script runs, leads the print procedures back to the right object.
 */
#include "shell/scripter/scripter.h"

#include <QFile>
#include <QFileInfo>

#include "platform/pascal/engine.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::shell {

namespace {
// The engine whose RunScript is under way; printf and printfln print through it.
TVlxCliServiceScripter* gCurrentRunning = nullptr;

const QString GeneratorInfoName = QStringLiteral("VlxGeneratorInfo");

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// What printf prints: a page written as printf('%s', [page]) is the text itself, not a copy, and
// printf('%s'#10, [page]) the text and the line break.
QString PrintedText(const QString& aFormat, const rtl::TVarRecList& anArgs) {
  // The shortcut needs a leading %s, exactly one string argument and no further % sign. For "%s:
  // ok" with "Page" the result is "Page" plus ": ok". A format such as "%s%%" contains another %
  // and goes to Format, which has to interpret it.
  if (aFormat.startsWith(u"%s") && anArgs.size() == 1 && anArgs[0].Kind() == rtl::TVarRec::TKind::String &&
      !QStringView(aFormat).mid(2).contains(u'%')) {
    if (aFormat.size() == 2) return anArgs[0].AsString();
    return anArgs[0].AsString() + aFormat.mid(2);
  }
  return rtl::Format(aFormat, anArgs);
}
}  // namespace

// ---- TVlxCliServiceScripter

TVlxCliServiceScripter::TVlxCliServiceScripter() = default;

// The event is created on first use, so a null FOnPrint means that nobody has asked for it, and
// DeliverPrint then drops the text.
services::TVlxEvent<const QString&>& TVlxCliServiceScripter::OnPrint() {
  if (!FOnPrint) FOnPrint = std::make_unique<services::TVlxEvent<const QString&>>();
  return *FOnPrint;
}

void TVlxCliServiceScripter::DeliverPrint(const QString& aText) {
  if (aText.isEmpty() || !FOnPrint) return;
  FOnPrint->Invoke(aText);
}

void TVlxCliServiceScripter::LogFailure(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) {
  if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitleFmt, aArgs);
}

// Returns false if the path is not an existing file, but throws if the file exists and cannot be
// opened. The previous script is cleared first, so neither failure leaves old content behind to be
// compiled by mistake.
bool TVlxCliServiceScripter::LoadFromFile(const QString& aScriptFilePath, const QString& aScriptName) {
  try {
    FCurrentScriptName.clear();
    FScriptContent.clear();
    const QFileInfo info(aScriptFilePath);
    if (!info.isFile()) return false;
    // A blank script name falls back to the file name without its folder: "scripts/a.pas" gives
    // "a.pas".
    const QString name = rtl::Trim(aScriptName).isEmpty() ? info.fileName() : aScriptName;
    QFile file(aScriptFilePath);
    if (!file.open(QIODevice::ReadOnly))
      throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(aScriptFilePath, file.errorString()));
    LoadFromString(rtl::DecodeTextBytes(file.readAll()), name);
    return true;
  } catch (const std::exception&) {
    LogFailure(QStringLiteral("TVlxCliServiceScripter.LoadFromFile(\"%s\", \"%s\")"), {aScriptFilePath, aScriptName});
    throw;
  }
}

bool TVlxCliServiceScripter::LoadFromString(const QString& aScriptContent, const QString& aScriptName) {
  try {
    FCurrentScriptName.clear();
    FScriptContent.clear();
    // Trimming only decides whether the name is blank; a name with outer spaces is kept as given.
    // The fallback matters because CompileScript uses this name for the module.
    FCurrentScriptName = rtl::Trim(aScriptName).isEmpty() ? QStringLiteral("script") : aScriptName;
    FScriptContent = aScriptContent;
    return true;
  } catch (const std::exception&) {
    LogFailure(QStringLiteral("TVlxCliServiceScripter.LoadFromString(CONTENT, \"%s\")"), {aScriptName});
    throw;
  }
}

// ---- TVlxCliServiceScripter_Pax

struct TVlxCliServiceScripter_Pax::TImpl {
  pascal::TPascalEngine FEngine;
};

// The engine's callbacks capture this. They cannot outlive the object, because it owns the engine
// through FImpl.
TVlxCliServiceScripter_Pax::TVlxCliServiceScripter_Pax() : FImpl(std::make_unique<TImpl>()) {
  pascal::TPascalEngine& engine = FImpl->FEngine;
  // The leading 0 is the column, where compile messages carry FCol; run-time messages give only
  // the line.
  auto message = [this](const pascal::TPascalRunError& e, services::TVlxCliServiceLoggingLevel aKind) {
    FMessagesRunTime.push_back({0, e.FLine, e.FMessage, e.FModule, aKind});
  };
  // An exception reported here is recorded as a warning and does not make the run fail. Only the
  // unhandled kind below sets the flag that RunScript turns into its result.
  engine.SetOnException(
      [message](const pascal::TPascalRunError& e) { message(e, services::TVlxCliServiceLoggingLevel::llWarning); });
  engine.SetOnUnhandledException([this, message](const pascal::TPascalRunError& e) {
    FRuntimeExceptionOccured = true;
    message(e, services::TVlxCliServiceLoggingLevel::llError);
  });
  engine.SetOnPrint([this](const QString& aText) { DeliverPrint(aText); });
}

TVlxCliServiceScripter_Pax::~TVlxCliServiceScripter_Pax() {
  // Leaves no dangling pointer for printf and printfln if the object goes away while it is marked
  // as running.
  if (gCurrentRunning == this) gCurrentRunning = nullptr;
}

void TVlxCliServiceScripter_Pax::RegisterAll() {
  try {
    if (FSvcPaxRegistration) FSvcPaxRegistration->RegisterAll(nullptr);
  } catch (const std::exception&) {
    LogFailure(QStringLiteral("TVlxCliServiceScripter_Pax.RegisterAll()"), {});
    throw;
  }
}

// Keeps the address of the caller's pointer, not the object it points to. That pointer variable
// therefore has to stay alive as long as scripts are compiled or run with it.
void TVlxCliServiceScripter_Pax::SetVariableAddress_GeneratorInfo(generation::TVlxGeneratorInfo* const* anAddress) {
  FGeneratorInfoAddress = anAddress;
}

// Errors in the script itself give false and fill the compile messages, whatever isSilent says.
// The flag concerns exceptions only: silent mode logs them and returns false, otherwise they are
// logged and thrown on.
bool TVlxCliServiceScripter_Pax::CompileScript(bool isSilent) {
  pascal::TPascalEngine& engine = FImpl->FEngine;
  bool result = false;
  // Used on the normal path and in the handler, so errors the engine has already noted reach the
  // caller even if an exception cuts the compilation short.
  auto collectErrors = [&]() {
    for (const pascal::TPascalMessage& e : engine.Errors())
      FMessagesCompileTime.push_back(
          {e.FCol, e.FLine, e.FMessage, e.FModule, services::TVlxCliServiceLoggingLevel::llError});
  };
  try {
    // The reset comes before any registration, as the steps below build up the engine's state
    // afresh. Both message lists are cleared too, so messages of an earlier run do not mix with
    // this compilation.
    engine.Reset();
    FMessagesCompileTime.clear();
    FMessagesRunTime.clear();
    if (!FSvcPaxRegistration)
      throw rtl::Exception(QStringLiteral("The script API registration service is not available"));
    FSvcPaxRegistration->RegisterAll(nullptr);

    engine.RegisterHeader(QStringLiteral("procedure printf(const aFormat: string; const Args: array of TVarRec);"),
                          [](pascal::TCallArgs& a) {
                            // Looks up the running object at call time instead of capturing this.
                            // With no run under way the cast yields null and nothing is printed.
                            if (auto* running = dynamic_cast<TVlxCliServiceScripter_Pax*>(gCurrentRunning))
                              running->DeliverPrint(PrintedText(a.Str(0), a.ConstArray(1)));
                          });
    engine.RegisterHeader(QStringLiteral("procedure printfln(const aFormat: string; const Args: array of TVarRec);"),
                          [](pascal::TCallArgs& a) {
                            // The line break is added to the format before formatting, so printfln
                            // goes through Format even for a plain '%s'.
                            if (auto* running = dynamic_cast<TVlxCliServiceScripter_Pax*>(gCurrentRunning))
                              running->DeliverPrint(rtl::Format(a.Str(0) + QStringLiteral("\r\n"), a.ConstArray(1)));
                          });
    // The service is captured by value, so one assigned later is used only after the next
    // compilation. Without a service showmessage does nothing.
    auto notification = FSvcUserNotification;
    engine.RegisterHeader(
        QStringLiteral("procedure showmessage(const Msg: string);"), [notification](pascal::TCallArgs& a) {
          if (notification)
            notification->NotifyUser(a.Str(0), services::TMsgDlgType::mtInformation, services::mbOK, -1);
        });
    // The type id is resolved after RegisterAll, and an empty name is treated as an error because
    // the global variable cannot be declared without its class.
    const QString infoClass =
        TVlxCliServiceScripter_Pax_Registration::TypeNameOf(FSvcPaxRegistration->GetTypeId_TVlxGeneratorInfo());
    if (infoClass.isEmpty()) throw rtl::Exception(QStringLiteral("The generator information class is not registered"));
    // Must precede Compile, so that the script text can refer to VlxGeneratorInfo.
    engine.RegisterObjectVariable(GeneratorInfoName, infoClass, reinterpret_cast<void* const*>(FGeneratorInfoAddress));

    engine.AddModule(FCurrentScriptName);
    engine.AddCode(FCurrentScriptName, FScriptContent);
    result = engine.Compile();
    collectErrors();
    return result;
  } catch (const std::exception&) {
    collectErrors();
    LogFailure(QStringLiteral("TVlxCliServiceScripter_Pax.CompileScript(%s)"), {BoolText(isSilent)});
    if (!isSilent) throw;
    return false;
  }
}

// Returns true if no unhandled exception occurred; exceptions reported as warnings still count as
// success. Exceptions that escape from the engine are treated by isSilent as in CompileScript.
bool TVlxCliServiceScripter_Pax::RunScript(bool isSilent) {
  pascal::TPascalEngine& engine = FImpl->FEngine;
  // Clears the running pointer on each way out of the try block, including a thrown exception.
  struct TRunningGuard {
    explicit TRunningGuard(TVlxCliServiceScripter* aEngine) { gCurrentRunning = aEngine; }
    ~TRunningGuard() { gCurrentRunning = nullptr; }
  };
  try {
    FRuntimeExceptionOccured = false;
    FMessagesRunTime.clear();
    TRunningGuard running(this);
    // The address is passed again because it may have been changed since the script was compiled.
    engine.SetHostAddress(GeneratorInfoName, reinterpret_cast<void* const*>(FGeneratorInfoAddress));
    // The flag is tested as well so that a failure already recorded by the unhandled-exception
    // callback is not reported twice.
    if (!engine.Run() && !FRuntimeExceptionOccured) {
      // Stopped before the script began (not compiled): report it like an unhandled exception.
      FRuntimeExceptionOccured = true;
      const pascal::TPascalRunError& e = engine.LastError();
      FMessagesRunTime.push_back(
          {0, e.FLine, e.FMessage, FCurrentScriptName, services::TVlxCliServiceLoggingLevel::llError});
    }
    return !FRuntimeExceptionOccured;
  } catch (const std::exception&) {
    LogFailure(QStringLiteral("TVlxCliServiceScripter_Pax.RunScript(%s)"), {BoolText(isSilent)});
    if (!isSilent) throw;
    return false;
  }
}

}  // namespace vlx::shell
