// Free routines shared by both deliverables: the process temporary folder, folder and file
// helpers, the runner of external programs, identifiers and versions, text filters, link tests,
// and the character-set and locale tables. Each deliverable has its own copy of the state.
//
// The process temporary folder is "<system temp>/<32 hex digits>/" with the sub-folders
// "session/" and "volatile/", all mode 0700. It is made on first need (GetProcessTempFolder,
// GetSessionFolder, GetVolatileFolder) and removed by DeleteProcessTempFolder, which the program
// calls at the end of every run; should a run end without that call, the folder is removed when
// the process exits normally. Every path returned ends with "/".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vlx {

// --- Folders and files ---

// The path with the native delimiter "/" appended, unless it is empty or already ends with it.
QString AddTrailingBackslash(const QString& aPath);
// The system's temporary folder ($TMPDIR, else /tmp), with a trailing delimiter.
QString GetTempFolder();
// The process temporary folder, made (with its two sub-folders) when missing.
QString GetProcessTempFolder();
// The session or volatile folder, or a named sub-folder of it (made with all missing parents).
// Raises rtl::EInOutError when a folder cannot be made.
QString GetSessionFolder(const QString& aSubFolder = QString());
QString GetVolatileFolder(const QString& aSubFolder = QString());
// Deletes the process temporary folder with everything in it, when it was made and still exists.
void DeleteProcessTempFolder();
// The folder of the system's programs ("/usr/bin/").
QString GetSystemFolder();
// The folder of a shell folder number (the CSIDL numbers of documents, desktop, pictures, music,
// videos, application data, local application data, fonts, program files, system); empty for others.
QString GetSpecialFolder(int aCsidl);
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_FONTS = 0x0014;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
// The user's documents folder.
QString GetDocumentsFolder();
// There are no short names here: the path itself when it exists, else empty.
QString GetShortPath(const QString& aPath);
// Copies a folder tree over the target (existing files are replaced); a source folder named
// ".svn" (any letter case) is not copied. Hidden files are copied; a folder link that leads back
// into the tree being copied is skipped. Each copied file's target path is appended to aList.
// Raises rtl::EInOutError when a folder cannot be made or a file cannot be copied.
void CopyFolder(const QString& aSource, const QString& aTarget, QStringList* aList = nullptr);
// Deletes the folder and everything in it; false on any failure. Refuses (false) an empty path
// and the root folder.
bool DeleteFolder(const QString& aFolder);
// Deletes everything inside the folder and keeps the folder.
void EmptyFolder(const QString& aFolder);
// False when the file does not exist; true when it cannot be opened for reading and writing or
// another process holds a lock on it.
bool IsFileLocked(const QString& aFileName);
// The version of a program file formatted with four integers (major, minor, release, build).
// Only the running program carries a version here (an empty or own module name); empty for others.
QString GetFileVersionString(const QString& aModule, const QString& aFormat);

// Turns the captured bytes of a program's output into text.
using TVlxTextDecoder = std::function<QString(const QByteArray&)>;
// Answers whether an exit code means success.
using TVlxExitCodeCheck = std::function<bool(int)>;

// Runs aProgram with the argument list aParameters (no shell), in aWorkingFolder, without
// standard input, its standard output and error captured in a file of the volatile folder, and
// waits for it. The result is aExitCodeCheck(exit code) when given, else exit code 0; a program
// that crashed has failed. aOutput receives the captured text (decoded by aDecoder, else by
// byte-order mark, else UTF-8, else Windows-1252) passed through CleanLineBreaks, or
// "System Error: ..." when the program cannot be started (or failed without output), or
// "Warning: Compiler output couldn't be retrieved. ..." when the capture cannot be read. The
// capture file is always removed. aUseAnsi has no effect here (arguments are passed as UTF-8).
bool ExecuteAndCaptureOutput(const QString& aWorkingFolder, const QString& aProgram, const QStringList& aParameters,
                             QString& aOutput, bool aUseAnsi = false, const TVlxExitCodeCheck& aExitCodeCheck = {},
                             const TVlxTextDecoder& aDecoder = {});

// --- Identifiers, versions, numbers ---

// A new identifier of 32 upper-case hexadecimal digits, cut to aLength.
QString CreateNewId(int aLength);
// -1, 0 or 1: dotted versions compared part by part as integers (missing or non-numeric parts count 0).
int CompareVersions(const QString& aVersionA, const QString& aVersionB);
// The number formed by the trailing digits (only the last nine count); -1 without trailing digits.
int GetTrailingNumber(const QString& aText);
// aSize given for 96 pixels per inch scaled to aPPI (96 when aPPI <= 0), rounded.
int ScaleToPPI(int aSize, int aPPI);

struct TVlxCharsetEntry {
  QString CharsetName;
  QString DisplayName;
  int Charset;
  int CodePage;
  QString HtmlCharset;
};
const QList<TVlxCharsetEntry>& VlxCharsets();
// The code page of a font charset number; 1252 when the number is not in the table.
int CharsetToCodePage(int aCharset);

struct TVlxLocaleInfo {
  QString Name;            // a lower-case language tag
  quint32 Lcid = 0;
  int CodePageId = 0;      // the ANSI code page, or 0
};
const QList<TVlxLocaleInfo>& VlxLocales();
// The row of a language tag: its full form ("fr" is taken as "fr-fr") wins over its two letters.
TVlxLocaleInfo GetLocaleInfoFromTag(const QString& aTag);

// --- Text ---

// Runs of CR CR and of CR LF CR LF collapsed, line breaks at both ends removed.
QString CleanLineBreaks(const QString& aText);
// TAB, LF, FF and CR removed; no-break spaces become spaces.
QString FilterCaption(const QString& aText);
// Only the characters 32 to 127, CR and LF kept.
QString FilterNonAscii(const QString& aText);
// Sorted without regard to case; of entries equal without regard to case only the first stays.
void RemoveDuplicateStrings(QStringList& aList);
QStringList StringArrayToStringList(const QList<QString>& aArray);

// --- Links and file names ---

bool IsMailtoUrl(const QString& aText);
bool IsUrl(const QString& aText);
// True for the picture extensions of the "All images" filter ("png", ".PNG", "*.png").
bool IsImageFileExtension(const QString& aExtension);
// Whether a mask of the first filter of a "description|masks|..." list equals the extension
// (given as "png", ".png" or "*.png"), without regard to case.
bool IsExtensionInFirstFilter(const QString& aExtension, const QString& aFilterList);

}  // namespace vlx
