// Command and option registry and parser of the command line.
//
// Syntax: an argument beginning with "--", "-", "/" or "@" names an option (prefix removed; the
// name ends at the first separator, after which comes the value). An argument beginning with "/"
// names an option only when its name is a known option, otherwise it is a plain argument (on POSIX
// "/" starts an absolute path). A plain argument selects a command when none is selected yet and
// it equals a command's full name (ignoring case); otherwise it fills the next unnamed option of
// the current command. Option names match long or short names ignoring case, first among the
// selected command's options, then among the default command's (global) options. Each occurrence
// calls the option's action; an exception raised by an action becomes a parse error.
// Parse never throws for bad input: errors are collected as lines.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/exception.h"

namespace vlx::cmdline {

VLX_DECLARE_EXCEPTION(ECommandLineException, rtl::Exception)

using TOptionAction = std::function<void(const QString& aValue)>;

struct TOptionDefinition {
  QString LongName;
  QString ShortName;
  QString HelpText;
  bool IsFlag = false;
  bool Hidden = false;
  TOptionAction Action;
};

class TCommandDefinition {
 public:
  TCommandDefinition(QString aName, QString aAlias, QString aDescription, QString aHelpText, QString aUsage,
                     bool aVisible);

  // Raises ECommandLineException "Option : <name>already registered" on a clash of names.
  TOptionDefinition& RegisterOption(const QString& aLongName, const QString& aShortName, const QString& aHelpText,
                                    TOptionAction aAction);
  TOptionDefinition& RegisterUnNamedOption(const QString& aHelpText, TOptionAction aAction);

  const TOptionDefinition* FindOption(const QString& aName) const;

  const QString& Name() const { return FName; }
  const QString& Alias() const { return FAlias; }
  const QString& Description() const { return FDescription; }
  const QString& HelpText() const { return FHelpText; }
  const QString& Usage() const { return FUsage; }
  bool Visible() const { return FVisible; }
  const QList<std::shared_ptr<TOptionDefinition>>& RegisteredOptions() const { return FOptions; }
  const QList<std::shared_ptr<TOptionDefinition>>& RegisteredUnnamedOptions() const { return FUnnamed; }

 private:
  QString FName, FAlias, FDescription, FHelpText, FUsage;
  bool FVisible;
  QList<std::shared_ptr<TOptionDefinition>> FOptions;
  QList<std::shared_ptr<TOptionDefinition>> FUnnamed;
};

struct TParseResult {
  QString Command;     // name of the selected command, empty when none
  QStringList Errors;  // one line per error
  bool HasErrors() const { return !Errors.isEmpty(); }
  QString ErrorText() const;  // the lines, each ended by "\n"
};

class TOptionsRegistry {
 public:
  TOptionsRegistry();

  QString NameValueSeparator = QStringLiteral(":");

  TCommandDefinition& DefaultCommand() { return *FDefault; }
  const TCommandDefinition& DefaultCommand() const { return *FDefault; }
  TCommandDefinition& RegisterCommand(const QString& aName, const QString& aAlias, const QString& aDescription,
                                      const QString& aHelpText, const QString& aUsage, bool aVisible = true);
  // By full name or alias, ignoring case; nullptr when none.
  const TCommandDefinition* FindCommand(const QString& aName) const;
  const QList<std::shared_ptr<TCommandDefinition>>& Commands() const { return FCommands; }

  // Runs each option's action unless aRunActions is false (the command and the errors only).
  TParseResult Parse(const QStringList& aArguments, bool aRunActions = true) const;

 private:
  std::shared_ptr<TCommandDefinition> FDefault;
  QList<std::shared_ptr<TCommandDefinition>> FCommands;
};

}  // namespace vlx::cmdline
