/*
 * Keeps the registered commands with their options and turns a list of arguments into calls of the
 * options' actions. Registration comes first and fills lists of shared definitions; Parse then
 * walks the arguments once, starting at the nameless default command and moving to a named one
 * when a plain argument selects it. What it carries from one argument to the next is the current
 * command, the position among its unnamed options and the result. A bad argument adds an error
 * line and the walk goes on, so one run reports all the errors.
 */
#include "platform/cmdline/options_registry.h"

#include "platform/rtl/strings.h"

namespace vlx::cmdline {

TCommandDefinition::TCommandDefinition(QString aName, QString aAlias, QString aDescription, QString aHelpText,
                                       QString aUsage, bool aVisible)
    : FName(std::move(aName)),
      FAlias(std::move(aAlias)),
      FDescription(std::move(aDescription)),
      FHelpText(std::move(aHelpText)),
      FUsage(std::move(aUsage)),
      FVisible(aVisible) {}

// Both names are tested before anything is added, so a clash leaves the command as it was. The
// returned reference is meant for setting further fields such as IsFlag; it stays valid when more
// options are added, as the list holds pointers and not the definitions.
TOptionDefinition& TCommandDefinition::RegisterOption(const QString& aLongName, const QString& aShortName,
                                                      const QString& aHelpText, TOptionAction aAction) {
  // Each new name is compared with the long and the short names already there, so a short name "o"
  // clashes with a long name "O".
  for (const QString& name : {aLongName, aShortName}) {
    if (!name.isEmpty() && FindOption(name))
      throw ECommandLineException(QStringLiteral("Option : %1already registered").arg(name));
  }
  auto option = std::make_shared<TOptionDefinition>();
  option->LongName = aLongName;
  option->ShortName = aShortName;
  option->HelpText = aHelpText;
  option->Action = std::move(aAction);
  FOptions.append(option);
  return *option;
}

// Unnamed options are filled by position, so the order of registration is the order of the
// arguments on the command line.
TOptionDefinition& TCommandDefinition::RegisterUnNamedOption(const QString& aHelpText, TOptionAction aAction) {
  auto option = std::make_shared<TOptionDefinition>();
  option->HelpText = aHelpText;
  option->Action = std::move(aAction);
  FUnnamed.append(option);
  return *option;
}

const TOptionDefinition* TCommandDefinition::FindOption(const QString& aName) const {
  for (const auto& option : FOptions) {
    // Without the test for an empty short name, an empty name, as from a lone "-", would match any
    // option that has no short form.
    if (rtl::AnsiSameText(option->LongName, aName) ||
        (!option->ShortName.isEmpty() && rtl::AnsiSameText(option->ShortName, aName)))
      return option.get();
  }
  return nullptr;
}

QString TParseResult::ErrorText() const {
  QString text;
  for (const QString& line : Errors) text += line + u'\n';
  return text;
}

// The default command is not put into FCommands, so it is neither listed nor found by name.
TOptionsRegistry::TOptionsRegistry()
    : FDefault(std::make_shared<TCommandDefinition>(QString(), QString(), QString(), QString(), QString(), false)) {}

TCommandDefinition& TOptionsRegistry::RegisterCommand(const QString& aName, const QString& aAlias,
                                                      const QString& aDescription, const QString& aHelpText,
                                                      const QString& aUsage, bool aVisible) {
  auto command = std::make_shared<TCommandDefinition>(aName, aAlias, aDescription, aHelpText, aUsage, aVisible);
  FCommands.append(command);
  return *command;
}

const TCommandDefinition* TOptionsRegistry::FindCommand(const QString& aName) const {
  for (const auto& command : FCommands)
    if (rtl::AnsiSameText(command->Name(), aName) ||
        (!command->Alias().isEmpty() && rtl::AnsiSameText(command->Alias(), aName)))
      return command.get();
  return nullptr;
}

namespace {

// Reads a flag's value ignoring case. No value counts as true, so "--x" and "--x:" switch on and
// "--x:off" switches off. On false aResult is not set.
bool TryParseFlag(const QString& aValue, bool& aResult) {
  if (aValue.isEmpty()) {
    aResult = true;
    return true;
  }
  static const QString trues[] = {QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("-1"),
                                  QStringLiteral("yes"), QStringLiteral("on")};
  static const QString falses[] = {QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
                                   QStringLiteral("off")};
  for (const QString& t : trues)
    if (rtl::SameText(aValue, t)) return aResult = true, true;
  for (const QString& f : falses)
    if (rtl::SameText(aValue, f)) return aResult = false, true;
  return false;
}

}  // namespace

TParseResult TOptionsRegistry::Parse(const QStringList& aArguments, bool aRunActions) const {
  TParseResult result;
  const TCommandDefinition* current = FDefault.get();
  qsizetype unnamedIndex = 0;

  auto findOption = [&](const QString& aName) -> const TOptionDefinition* {
    if (const TOptionDefinition* o = current->FindOption(aName)) return o;
    if (current != FDefault.get()) return FDefault->FindOption(aName);
    return nullptr;
  };
  // Runs the action and turns a standard exception into an error line. With aRunActions false
  // nothing is called, but unknown names, missing values and bad flag values are still reported by
  // the code below.
  auto apply = [&](const TOptionDefinition& aOption, const QString& aName, const QString& aValue) {
    if (!aRunActions) return;
    try {
      aOption.Action(aValue);
    } catch (const std::exception& e) {
      result.Errors.append(
          QStringLiteral("Error setting option : %1 to %2 : %3").arg(aName, aValue, rtl::ExceptionMessage(e)));
    }
  };

  for (const QString& argument : aArguments) {
    QString text = argument;
    bool isOption = false;
    bool slash = false;
    // The longer prefix is tested first, otherwise "--name" would lose one dash and look for
    // "-name".
    if (text.startsWith(QStringLiteral("--"))) {
      text = text.mid(2);
      isOption = true;
    } else if (text.startsWith(u'-') || text.startsWith(u'@')) {
      text = text.mid(1);
      isOption = true;
    } else if (text.startsWith(u'/')) {
      text = text.mid(1);
      isOption = true;
      slash = true;
    }

    QString name = text, value;
    bool hasValue = false;
    if (isOption) {
      // Only the first separator counts, so "--out:C:\x" gives the name "out" and the value
      // "C:\x".
      qsizetype sep = text.indexOf(NameValueSeparator);
      if (sep >= 0) {
        name = text.left(sep);
        value = text.mid(sep + NameValueSeparator.size());
        hasValue = true;
      }
      // A "/" argument that names no option is a plain argument (an absolute path).
      if (slash && !findOption(name)) isOption = false;
    }

    if (!isOption) {
      // A command can be selected once. After that a plain argument equal to a command's name is
      // an ordinary value for the current command.
      if (current == FDefault.get()) {
        const TCommandDefinition* command = nullptr;
        for (const auto& c : FCommands)
          if (rtl::AnsiSameText(c->Name(), argument)) command = c.get();
        if (command) {
          current = command;
          // The selected command has its own unnamed options, so counting starts again, whatever
          // the default command has already taken.
          unnamedIndex = 0;
          result.Command = command->Name();
          continue;
        }
      }
      if (unnamedIndex < current->RegisteredUnnamedOptions().size()) {
        // The position moves on even when the action fails, so the next argument does not fill the
        // same option. With no name to show, the help text stands for it in errors.
        const TOptionDefinition& option = *current->RegisteredUnnamedOptions()[unnamedIndex++];
        apply(option, option.HelpText, argument);
      } else {
        result.Errors.append(QStringLiteral("Unknown option : %1").arg(argument));
      }
      continue;
    }

    const TOptionDefinition* option = findOption(name);
    if (!option) {
      result.Errors.append(QStringLiteral("Unknown command line option : %1").arg(argument));
      continue;
    }
    if (option->IsFlag) {
      bool flag;
      if (!TryParseFlag(value, flag)) {
        result.Errors.append(
            QStringLiteral("Error setting option : %1 to %2 : '%2' is not a valid boolean value").arg(name, value));
        continue;
      }
      // Actions of flags get only "true" or "false", whichever spelling was typed: "--x:yes"
      // arrives as "true".
      apply(*option, name, flag ? QStringLiteral("true") : QStringLiteral("false"));
      continue;
    }
    // "--out" without a separator is an error, while "--out:" passes an empty value to the action.
    if (!hasValue) {
      result.Errors.append(QStringLiteral("Option [%1] expected a following %2<value> but none was found")
                               .arg(name, NameValueSeparator));
      continue;
    }
    apply(*option, name, value);
  }
  return result;
}

}  // namespace vlx::cmdline
