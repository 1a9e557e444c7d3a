// Path helpers with the run-time library's meaning, over the native "/" delimiter.
#pragma once

#include <QString>

namespace vlx {

// The full form of a path: relative paths are taken against the current folder, "." and ".."
// names are resolved and doubled delimiters dropped (a leading "//" stays); a trailing delimiter
// stays. An empty path gives an empty text.
QString ExpandFileName(const QString& aPath);
// "/" appended unless the path is empty or already ends with it.
QString IncludeTrailingPathDelimiter(const QString& aPath);
// One trailing "/" removed, unless the path is the root "/".
QString ExcludeTrailingPathDelimiter(const QString& aPath);
// The text after the last "/" (the whole path without one).
QString ExtractFileName(const QString& aPath);
// The text up to and including the last "/" (empty without one).
QString ExtractFilePath(const QString& aPath);

// Full path of the running program file, and its folder with a trailing delimiter.
QString GetProgramFileName();
QString GetProgramFolder();

// File-name wildcard test: "*" any run, "?" one character, letter case ignored.
bool MatchesMask(const QString& aFileName, const QString& aMask);

}  // namespace vlx
