// The date and time formats dialog's work without a window: the eleven formats of the date and
// time system variables, in the record's order (Current Date/Time, Date, Date - long, Day,
// Day - long, Month, Month - long, Time, Time - long, Year, Year - long), edited for the project or
// as a build's overrides (an empty override is the project's format), previewed with the format
// settings of the project's language.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::app {

inline constexpr int DateTimeFormatCount = 11;
inline constexpr int DateTimeFormatHelpContext = 97;

// The row captions, in the record's order.
const QStringList& DateTimeFormatCaptions();

class TVlxDateTimeFormatEditor {
 public:
  // aFormats: DateTimeFormatCount texts (missing ones empty); aLanguage: the project's locale id.
  TVlxDateTimeFormatEditor(const QStringList& aFormats, bool isOverrideEdit, int aLanguage);

  bool IsOverrideEdit() const { return FIsOverrideEdit; }
  // The grey hint of an empty box: "<use default value>" in override mode, none for the project.
  QString EmptyHint() const;
  const QStringList& Values() const { return FValues; }
  // A box's change: the value, and the modified mark.
  void SetValue(int anIndex, const QString& aValue);
  bool Modified() const { return FModified; }
  // The current local date and time in aFormat with the language's settings.
  QString Preview(const QString& aFormat) const;
  static QString NoPreview() { return QStringLiteral("Click a value to preview"); }

  // "Reset": override mode empties every value; project mode asks first and on Yes puts the
  // language's defaults. False when nothing changed.
  bool Reset();

  enum class TClose { KeepOpen, Confirmed, Cancelled };
  // Cancel (button, Escape, close box): closes unless modified; when modified asks "The content
  // has been modified. Do you want to save it first ?": Yes confirms, No cancels, Cancel keeps it.
  TClose Cancel();
  // The confirmed formats (after OK or Yes).
  const QStringList& Result() const { return FResult; }
  void Confirm() { FResult = FValues; }

 private:
  QStringList FValues;
  QStringList FResult;
  bool FIsOverrideEdit;
  int FLanguage;
  bool FModified = false;
};

}  // namespace vlx::app
