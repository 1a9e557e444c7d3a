/*
 * Builds the tables of commands and options at construction, runs arguments through them and
 * prints the usage texts from the same tables. Each option carries a lambda that hands its text to
 * one of three option holders, so parsing writes straight into those holders, while the command
 * name and error text stay in this object. Construction comes first, then injection of the holders
 * and logging services, and only then Parse or the printing methods. A newly registered option
 * that is not hidden therefore appears in the help without further code.
 */
#include "shell/command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "platform/rtl/strings.h"
#include "shared/vlx_strings.h"

namespace vlx::shell {

namespace {
// The match is exact and case-sensitive: "true" gives true, while "True", "1" or an empty text
// give false.
bool IsTrue(const QString& aValue) { return aValue == QLatin1String("true"); }

// Pads but never cuts: "-help" at width 13 gains 8 spaces, while a text of 13 or more characters
// comes back unchanged and pushes the next column right.
QString PadRight(const QString& aText, int aWidth) {
  return aText.size() >= aWidth ? aText : aText + QString(aWidth - aText.size(), u' ');
}
}  // namespace

// Runs before injection, so the option holders are still null here. The lambdas registered now
// capture this, which ties the registry to the object at its present address.
TVlxCliServiceCommandLine::TVlxCliServiceCommandLine() { DoSetupCommands(); }

QString TVlxCliServiceCommandLine::ExecutableName() {
  // Before the application object exists (SelectsNoCommand) Qt knows no program path.
  if (!QCoreApplication::instance()) return QStringLiteral("vlx6");
  // Drops the directory, so a program at /opt/bin/vlx6 is shown as vlx6.
  QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  return name.isEmpty() ? QStringLiteral("vlx6") : name;
}

// Works on a temporary instance that is never injected, so its option holders stay null. The false
// argument must stay: an action that ran here would call through a null holder.
bool TVlxCliServiceCommandLine::SelectsNoCommand(const QStringList& aArguments) {
  const TVlxCliServiceCommandLine declarations;
  return declarations.Registry().Parse(aArguments, false).Command.isEmpty();
}

// Fills the registry once per instance; the default command holds the global options, and build
// and script are registered as commands of their own.
void TVlxCliServiceCommandLine::DoSetupCommands() {
  FRegistry.NameValueSeparator = QStringLiteral("=");
  DoSetupCommandGlobal();
  DoSetupCommandBuild();
  DoSetupCommandScript();
}

// The actions reach the option holders only when the parser calls them, after injection.
void TVlxCliServiceCommandLine::DoSetupCommandGlobal() {
  // The default command is also what DisplayUsage lists under "global options".
  cmdline::TCommandDefinition& c = FRegistry.DefaultCommand();
  // An argument without an option name lands here and becomes the project path.
  c.RegisterUnNamedOption(QStringLiteral("Project path"),
                          [this](const QString& v) { FOptionsGlobal->SetProjectPath(v); });
  // The name help and its short form h are registered again under build and script, each time with
  // a different holder, so every level has its own help flag.
  c.RegisterOption(QStringLiteral("help"), QStringLiteral("h"), QStringLiteral("Help on this software"),
                   [this](const QString& v) { FOptionsGlobal->SetShowHelp(IsTrue(v)); })
      .IsFlag = true;
  c.RegisterOption(QStringLiteral("log"), QStringLiteral("l"), QStringLiteral("Log file path"),
                   [this](const QString& v) { FOptionsGlobal->SetLogFilePath(v); });
  c.RegisterOption(QStringLiteral("reset"), QStringLiteral("r"), QStringLiteral("Reset Vellarix settings"),
                   [this](const QString& v) { FOptionsGlobal->SetResetSettings(IsTrue(v)); })
      .IsFlag = true;
  // The reference is kept because two fields are set on it; the other flags set IsFlag directly on
  // the returned definition.
  cmdline::TOptionDefinition& screencast =
      c.RegisterOption(QStringLiteral("screencast"), QStringLiteral("scast"), QStringLiteral("Screencast mode"),
                       [this](const QString& v) { FOptionsGlobal->SetScreencastMode(IsTrue(v)); });
  screencast.IsFlag = true;
  // Hidden keeps the option out of the usage listing, which skips such definitions.
  screencast.Hidden = true;
  c.RegisterOption(QStringLiteral("silent"), QStringLiteral("s"), QStringLiteral("Silent mode"),
                   [this](const QString& v) { FOptionsGlobal->SetIsSilent(IsTrue(v)); })
      .IsFlag = true;
  c.RegisterOption(QStringLiteral("verysilent"), QStringLiteral("ss"), QStringLiteral("Very silent mode"),
                   [this](const QString& v) {
                     // Very silent implies silent, so a true value sets both. A false value clears
                     // only the very silent setting and leaves silent as it was.
                     FOptionsGlobal->SetIsVerySilent(IsTrue(v));
                     if (IsTrue(v)) FOptionsGlobal->SetIsSilent(true);
                   })
      .IsFlag = true;
  c.RegisterOption(QStringLiteral("verbose"), QStringLiteral("v"), QStringLiteral("Verbose mode"),
                   [this](const QString& v) { FOptionsGlobal->SetIsVerbose(IsTrue(v)); })
      .IsFlag = true;
}

void TVlxCliServiceCommandLine::DoSetupCommandBuild() {
  // The usage text is formatted here and stored, so the program name in it is the one known at
  // construction. The general usage line in DisplayUsage asks for the name at the time of
  // printing.
  cmdline::TCommandDefinition& c = FRegistry.RegisterCommand(
      QStringLiteral("build"), QStringLiteral("b"), QStringLiteral("Build a project"),
      QStringLiteral("Build a specific Vellarix project from the command line"),
      rtl::Format(QStringLiteral("%s [project] [global-options] build [command-options]"), {ExecutableName()}));
  c.RegisterOption(QStringLiteral("help"), QStringLiteral("h"), QStringLiteral("Help on this command"),
                   [this](const QString& v) { FOptionsBuild->SetShowHelp(IsTrue(v)); })
      .IsFlag = true;
  // This and the following build options call Add operations with the raw text of the value;
  // nothing is split or checked at this point.
  c.RegisterOption(QStringLiteral("except"), QStringLiteral("e"), QStringLiteral("Except specified build names"),
                   [this](const QString& v) { FOptionsBuild->AddExcept(v); });
  c.RegisterOption(QStringLiteral("only"), QStringLiteral("x"), QStringLiteral("Only specified build names"),
                   [this](const QString& v) { FOptionsBuild->AddOnly(v); });
  c.RegisterOption(QStringLiteral("output"), QStringLiteral("o"), QStringLiteral("Override output path"),
                   [this](const QString& v) { FOptionsBuild->AddOutputOverride(v); });
  c.RegisterOption(QStringLiteral("statuses"), QStringLiteral("u"), QStringLiteral("Override statuses"),
                   [this](const QString& v) { FOptionsBuild->AddStatusOverride(v); });
  // The short form is a, since t belongs to template below.
  c.RegisterOption(QStringLiteral("tags"), QStringLiteral("a"), QStringLiteral("Override tags"),
                   [this](const QString& v) { FOptionsBuild->AddTagOverride(v); });
  c.RegisterOption(QStringLiteral("template"), QStringLiteral("t"), QStringLiteral("Override template"),
                   [this](const QString& v) { FOptionsBuild->AddTemplateOverride(v); });
  // Under build, v stands for variable, whereas among the global options it stands for verbose.
  c.RegisterOption(QStringLiteral("variable"), QStringLiteral("v"), QStringLiteral("Override variable"),
                   [this](const QString& v) { FOptionsBuild->AddVariableOverride(v); });
}

void TVlxCliServiceCommandLine::DoSetupCommandScript() {
  // Under script, x means execute, while under build it means only; the short names are chosen per
  // command.
  cmdline::TCommandDefinition& c = FRegistry.RegisterCommand(
      QStringLiteral("script"), QStringLiteral("s"), QStringLiteral("Run a script"),
      QStringLiteral("Automate project creation or modification by targeting Vellarix's API via a script"),
      rtl::Format(QStringLiteral("%s [project] [global-options] script [command-options]"), {ExecutableName()}));
  c.RegisterOption(QStringLiteral("help"), QStringLiteral("h"), QStringLiteral("Help on this command"),
                   [this](const QString& v) { FOptionsScript->SetShowHelp(IsTrue(v)); })
      .IsFlag = true;
  // Inline code and a script file go to separate settings of the holder, and no choice between
  // them is made here.
  c.RegisterOption(QStringLiteral("execute"), QStringLiteral("x"), QStringLiteral("Execute inline script code"),
                   [this](const QString& v) { FOptionsScript->SetScriptContent(v); });
  c.RegisterOption(QStringLiteral("file"), QStringLiteral("f"), QStringLiteral("Load and run script from file"),
                   [this](const QString& v) { FOptionsScript->SetScriptFileName(v); });
}

bool TVlxCliServiceCommandLine::Parse() {
  // Needs the application object, because Qt returns an empty list without one.
  QStringList arguments = QCoreApplication::arguments();
  // The first entry is the program's own path, which would otherwise be read as the project path.
  // The check is needed because removeFirst must not be called on an empty list.
  if (!arguments.isEmpty()) arguments.removeFirst();
  return ParseArguments(arguments);
}

// Only the three result fields are reset, not the option holders, so values stored by an earlier
// call are not cleared here.
bool TVlxCliServiceCommandLine::ParseArguments(const QStringList& aArguments) {
  try {
    // Clearing first means that an exception from the parser leaves no command or error text from
    // a previous call behind.
    FCommand.clear();
    FErrorText.clear();
    FHasErrors = false;
    // The option actions run inside this call, so the holders must be injected by now.
    cmdline::TParseResult result = FRegistry.Parse(aArguments);
    FCommand = result.Command;
    FErrorText = result.ErrorText();
    FHasErrors = result.HasErrors();
    return !FHasErrors;
  } catch (...) {
    // Has to stay inside the handler: this overload takes no exception and looks up the one being
    // handled.
    FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceCommandLine.Parse"));
    throw;
  }
}

void TVlxCliServiceCommandLine::DisplayHeader() {
  FSvcLogging->LogRaw(rtl::Format(QStringLiteral("%s v%s"), {QStringLiteral("Vellarix"), VlxVersionText}));
  FSvcLogging->LogRaw(QString());
}

void TVlxCliServiceCommandLine::doEnumerateCommandOptions(const cmdline::TCommandDefinition& aCommand) {
  // Holds borrowed pointers, so sorting changes only this list and not the registry.
  QList<const cmdline::TOptionDefinition*> options;
  for (const auto& o : aCommand.RegisteredOptions())
    if (!o->Hidden) options.append(o.get());
  // Names that compare equal keep their registration order.
  std::stable_sort(options.begin(), options.end(),
                   [](auto* a, auto* b) { return rtl::CompareText(a->LongName, b->LongName) < 0; });
  // The help flag prints as "-help" padded to 13, "(-h)" padded to 5, then its text. "(-ss)" fills
  // its column exactly.
  for (const cmdline::TOptionDefinition* o : options) {
    FSvcLogging->LogRaw(rtl::Format(
        QStringLiteral(" %s %s %s"),
        {PadRight(u'-' + o->LongName, 13), PadRight(QStringLiteral("(-") + o->ShortName + u')', 5), o->HelpText}));
  }
}

void TVlxCliServiceCommandLine::DisplayUsage(const QString& aCommandText, bool doDisplayHeader) {
  // Stays null when no command matches, which selects the general usage. The loop has no break, so
  // the last match would win.
  const cmdline::TCommandDefinition* command = nullptr;
  for (const auto& c : FRegistry.Commands())
    if (rtl::AnsiSameText(c->Name(), aCommandText)) command = c.get();
  if (doDisplayHeader) DisplayHeader();
  if (!command) {
    FSvcLogging->LogRaw(rtl::Format(QStringLiteral("usage : %s [project] [global-options] [command] [command-options]"),
                                    {ExecutableName()}));
    FSvcLogging->LogRaw(QString());
    FSvcLogging->LogRaw(QStringLiteral("commands :"));
    QList<const cmdline::TCommandDefinition*> commands;
    for (const auto& c : FRegistry.Commands())
      if (c->Visible()) commands.append(c.get());
    std::stable_sort(commands.begin(), commands.end(),
                     [](auto* a, auto* b) { return rtl::CompareText(a->Name(), b->Name()) < 0; });
    for (const cmdline::TCommandDefinition* c : commands)
      FSvcLogging->LogRaw(rtl::Format(QStringLiteral(" %s %s"), {PadRight(c->Name(), 19), c->Description()}));
    FSvcLogging->LogRaw(QString());
  } else {
    FSvcLogging->LogRaw(rtl::Format(QStringLiteral("usage : %s"), {command->Usage()}));
    FSvcLogging->LogRaw(QString());
    FSvcLogging->LogRaw(rtl::Format(QStringLiteral("  %s"), {command->Description()}));
    // Commands without a help text get no empty indented line.
    if (!command->HelpText().isEmpty())
      FSvcLogging->LogRaw(rtl::Format(QStringLiteral("    %s"), {command->HelpText()}));
    FSvcLogging->LogRaw(QString());
  }
  // Printed in both cases, since the global options can accompany a command too.
  FSvcLogging->LogRaw(QStringLiteral("global options :"));
  doEnumerateCommandOptions(FRegistry.DefaultCommand());
  if (command) {
    FSvcLogging->LogRaw(QString());
    FSvcLogging->LogRaw(QStringLiteral("command options :"));
    doEnumerateCommandOptions(*command);
  }
  // Comes last so that the whole text has been logged before the wait begins.
  FSvcLogging->WaitForUserInput();
}

}  // namespace vlx::shell
