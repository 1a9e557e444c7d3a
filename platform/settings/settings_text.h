// The tree of the settings store and its text form (internal to the store; tests use it too).
//
// Text form, UTF-8:
//   ; comment            (also "#"; blank lines are skipped)
//   [Software\Maker\Program]          one section per key that holds values or has no sub-key
//   Name="text"          a string: "\\", "\"", "\n", "\r", "\t" and "\uXXXX" escapes
//   Count=42             an integer: decimal, 32-bit signed
//   Blob=hex:0a,ff       binary data
//   Other=text           a bare text that is no integer is read as a string (hand edits)
// A value name that is empty or holds "=", quotes, control characters or outer blanks is written
// quoted like a string. In a section name "%" and control characters are written as "%XX".
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/settings/settings_store.h"

namespace vlx::settings {

struct TVlxSettingsNode {
  QString Name;
  std::vector<std::pair<QString, TRegValue>> Values;
  std::vector<std::unique_ptr<TVlxSettingsNode>> Children;

  TVlxSettingsNode* FindChild(const QString& aName) const;
  TVlxSettingsNode* Child(const QString& aName);    // created when missing
  qsizetype FindValue(const QString& aName) const;  // -1 when missing
  void SetValue(const QString& aName, const TRegValue& aValue);
  bool DeleteValue(const QString& aName);
  bool DeleteChild(const QString& aName);
  void Clear();
};

// Splits a key path into its names ("\" separated; empty names dropped).
QStringList SplitKeyPath(const QString& aPath);

// Fills aRoot (cleared first) from aText; false with aError ("line N: ...") when it does not parse.
bool ParseSettingsText(const QString& aText, TVlxSettingsNode& aRoot, QString& aError);
QString WriteSettingsText(const TVlxSettingsNode& aRoot);

}  // namespace vlx::settings
