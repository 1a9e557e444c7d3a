// Folder and file helpers shared by both deliverables, and the process temporary folder.
//
// The process temporary folder is "<system temp>/<32 hex digits>/" with the sub-folders
// "session/" and "volatile/", all mode 0700. It is made on first need (GetProcessTempFolder,
// GetSessionFolder, GetVolatileFolder) and removed by DeleteProcessTempFolder, which the program
// calls at the end of every run; should a run end without that call, the folder is removed when
// the process exits normally. Every path returned ends with "/".
#pragma once

#include <QString>
#include <QStringList>

namespace vlx {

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

}  // namespace vlx
