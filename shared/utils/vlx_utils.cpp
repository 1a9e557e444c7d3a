/*
 * Keeps one temporary folder for the process and supplies the folder, program-running, version,
 * text and link routines around it. Requests for the session or volatile folder go through
 * EnsureTempFolders, which chooses the folder name once, under a lock, and makes missing folders
 * again. ExecuteAndCaptureOutput puts its capture file in the volatile folder and passes the
 * captured text through CleanLineBreaks. DeleteProcessTempFolder and EmptyFolder both rely on
 * DeleteFolder, which reports failure by its result. The folder state is a function-local static,
 * so its destructor cleans up at normal exit.
 */
#include "platform/rtl/assertion.h"
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"
#include "shared/utils/vlx_links.h"
#include "shared/utils/vlx_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

#include "platform/process/process.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"
#include "platform/rtl/version.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_paths.h"

namespace vlx {

// --- The process temporary folder ---

namespace {

struct TTempFolders {
  QMutex Lock;
  QString Root;  // empty until first made
  // A forked child inherits Root but has another process id, so its exit leaves the parent's
  // folder alone.
  pid_t Owner = 0;

  ~TTempFolders() {
    // A run that ended without removing its folder: remove it now (only in the process that made it).
    if (!Root.isEmpty() && Owner == ::getpid()) QDir(Root).removeRecursively();
  }
};

TTempFolders& TempFolders() {
  // Built on the first call, so it can be used during static initialization too, and destroyed at
  // normal exit.
  static TTempFolders folders;
  return folders;
}

// Makes one level only, so the parent must exist. The mode is given to mkdir itself, which leaves
// no moment with wider rights. EEXIST counts as success because EnsureTempFolders calls this on
// every request.
void MakePrivateFolder(const QString& aPath) {
  const QByteArray name = QFile::encodeName(ExcludeTrailingPathDelimiter(aPath));
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    throw rtl::EInOutError(
        QStringLiteral("Cannot create folder \"%1\". %2").arg(aPath, QString::fromLocal8Bit(std::strerror(errno))));
}

// Makes the folder and its two sub-folders (again, when something removed them).
QString EnsureTempFolders() {
  TTempFolders& f = TempFolders();
  QMutexLocker guard(&f.Lock);
  // The name is chosen once and kept. After DeleteProcessTempFolder the next request makes the
  // same path again, so paths built from it earlier keep their meaning, though the files are gone.
  if (f.Root.isEmpty()) {
    f.Root = GetTempFolder() + rtl::CreateNewId() + u'/';
    f.Owner = ::getpid();
  }
  // The root comes first, since mkdir cannot make missing parents.
  MakePrivateFolder(f.Root);
  MakePrivateFolder(f.Root + QStringLiteral("session/"));
  MakePrivateFolder(f.Root + QStringLiteral("volatile/"));
  return f.Root;
}

// The base must already exist with its private mode, which EnsureTempFolders sees to; mkpath then
// makes whatever levels are missing below it. An empty name returns the base itself.
QString SubFolder(const QString& aBase, const QString& aSubFolder) {
  if (aSubFolder.isEmpty()) return aBase;
  const QString path = AddTrailingBackslash(aBase + aSubFolder);
  if (!QDir().mkpath(path)) throw rtl::EInOutError(QStringLiteral("Cannot create folder \"%1\".").arg(path));
  return path;
}

}  // namespace

QString AddTrailingBackslash(const QString& aPath) { return IncludeTrailingPathDelimiter(aPath); }

QString GetTempFolder() { return AddTrailingBackslash(QDir::tempPath()); }

QString GetProcessTempFolder() { return EnsureTempFolders(); }

QString GetSessionFolder(const QString& aSubFolder) {
  return SubFolder(EnsureTempFolders() + QStringLiteral("session/"), aSubFolder);
}

QString GetVolatileFolder(const QString& aSubFolder) {
  return SubFolder(EnsureTempFolders() + QStringLiteral("volatile/"), aSubFolder);
}

void DeleteProcessTempFolder() {
  TTempFolders& f = TempFolders();
  QMutexLocker guard(&f.Lock);
  // The result of DeleteFolder is not passed on. Root stays set, so the destructor tries again at
  // exit if something was left behind.
  if (!f.Root.isEmpty() && QFileInfo::exists(f.Root)) DeleteFolder(f.Root);
}

QString GetSystemFolder() { return QStringLiteral("/usr/bin/"); }

QString GetSpecialFolder(int aCsidl) {
  // A location unknown to Qt comes back empty, and AddTrailingBackslash leaves it empty rather
  // than turning it into "/".
  auto location = [](QStandardPaths::StandardLocation aLocation) {
    return AddTrailingBackslash(QStandardPaths::writableLocation(aLocation));
  };
  switch (aCsidl) {
    case CSIDL_PERSONAL: return GetDocumentsFolder();
    case CSIDL_DESKTOPDIRECTORY: return location(QStandardPaths::DesktopLocation);
    case CSIDL_MYMUSIC: return location(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return location(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES: return location(QStandardPaths::PicturesLocation);
    case CSIDL_FONTS: return location(QStandardPaths::FontsLocation);
    // The generic locations leave out the organization and application names, so callers get the
    // shared parent folder.
    case CSIDL_APPDATA: return location(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA: return location(QStandardPaths::GenericDataLocation);
    case CSIDL_PROGRAM_FILES: return QStringLiteral("/usr/");
    case CSIDL_SYSTEM: return GetSystemFolder();
    default: return QString();
  }
}

QString GetDocumentsFolder() {
  return AddTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetShortPath(const QString& aPath) { return QFileInfo::exists(aPath) ? aPath : QString(); }

namespace {

// Copies one folder level and calls itself for each sub-folder. aVisited holds the canonical paths
// of the folders now being copied, from the top down to this one, not of all folders seen so far.
void CopyFolderTree(const QString& aSource, const QString& aTarget, QStringList* aList, QSet<QString>& aVisited) {
  const QString source = AddTrailingBackslash(aSource);
  const QString target = AddTrailingBackslash(aTarget);
  // The comparison relies on the delimiter added above, and it comes before mkpath so that a
  // skipped folder leaves no empty target.
  if (rtl::LowerCase(source.right(5)) == QStringLiteral(".svn/")) return;
  const QString canonical = QFileInfo(source).canonicalFilePath();
  // A link back to a folder that is still being copied would recurse without end; its canonical
  // path is already in the set, so it is skipped.
  if (aVisited.contains(canonical)) return;
  aVisited.insert(canonical);
  if (!QDir().mkpath(target)) throw rtl::EInOutError(QStringLiteral("Cannot create folder \"%1\".").arg(target));
  const QDir dir(source);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    const QString targetPath = target + entry.fileName();
    // isDir follows links, so a link to a folder is copied as a real folder with its content.
    if (entry.isDir()) {
      CopyFolderTree(entry.filePath(), targetPath, aList, aVisited);
      continue;
    }
    // QFile::copy refuses to overwrite, so an old file goes first. The link test also catches a
    // link whose target is missing, for which isFile is false. A folder of that name is not
    // removed, and the copy then raises.
    if (QFileInfo(targetPath).isFile() || QFileInfo(targetPath).isSymLink()) QFile::remove(targetPath);
    QFile file(entry.filePath());
    if (!file.copy(targetPath))
      throw rtl::EInOutError(
          QStringLiteral("Cannot copy \"%1\" to \"%2\". %3").arg(entry.filePath(), targetPath, file.errorString()));
    if (aList) aList->append(targetPath);
  }
  // Taken out again on the way back, so two sibling links to the same folder are both copied.
  aVisited.remove(canonical);
}

}  // namespace

void CopyFolder(const QString& aSource, const QString& aTarget, QStringList* aList) {
  QSet<QString> visited;
  CopyFolderTree(aSource, aTarget, aList, visited);
}

bool DeleteFolder(const QString& aFolder) {
  try {
    const QString path = ExcludeTrailingPathDelimiter(aFolder);
    // The canonical form also catches other spellings of the root, such as "/tmp/..". Trim serves
    // only the test for a blank path; the deletion uses the path as given.
    if (rtl::Trim(path).isEmpty() || QFileInfo(path).canonicalFilePath() == QStringLiteral("/")) return false;
    const QFileInfo info(path);
    // exists follows links and is false for a dangling one, so isSymLink is asked as well.
    if (!info.exists() && !info.isSymLink()) return false;
    // A link to a folder is removed as a link, and the content it points to stays.
    if (info.isSymLink() || !info.isDir()) return QFile::remove(path);
    return QDir(path).removeRecursively();
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion must reach the caller; other exceptions become false.
    throw;
  } catch (...) {
    return false;
  }
}

void EmptyFolder(const QString& aFolder) {
  const QDir dir(aFolder);
  // The System flag also lists dangling links and special files, which would otherwise stay
  // behind.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    // Links to folders go to QFile::remove, so only the link disappears. A failed deletion does
    // not stop the loop.
    if (entry.isDir() && !entry.isSymLink()) DeleteFolder(entry.filePath());
    else QFile::remove(entry.filePath());
  }
}

bool IsFileLocked(const QString& aFileName) {
  if (!QFileInfo(aFileName).isFile()) return false;
  // Opening for writing too makes a file without write permission count as locked.
  const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_GETLK sets no lock. It asks whether a write lock on the whole file (start and length are
  // zero) would be refused, so read locks of others count as well; l_type becomes F_UNLCK when
  // nothing stands in the way. Locks of this same process are not reported.
  const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

QString GetFileVersionString(const QString& aModule, const QString& aFormat) {
  const QString module = rtl::Trim(aModule);
  // Both sides are made canonical, so a link to the running program is recognized as the program
  // itself.
  if (!module.isEmpty() && QFileInfo(module).canonicalFilePath() != QFileInfo(GetProgramFileName()).canonicalFilePath())
    return QString();
  return rtl::Format(aFormat,
                     {rtl::VlxVersionMajor, rtl::VlxVersionMinor, rtl::VlxVersionRelease, rtl::VlxVersionBuild});
}

bool ExecuteAndCaptureOutput(const QString& aWorkingFolder, const QString& aProgram, const QStringList& aParameters,
                             QString& aOutput, bool aUseAnsi, const TVlxExitCodeCheck& aExitCodeCheck,
                             const TVlxTextDecoder& aDecoder, int aTimeLimitMs) {
  (void)aUseAnsi;
  aOutput.clear();
  const QString captureFile = GetVolatileFolder() + rtl::CreateNewId();
  // Removes the capture file on every way out, exceptions included. It holds a reference to
  // captureFile and must be declared after it, so that it is destroyed first.
  struct TRemoveCapture {
    const QString& FFile;
    ~TRemoveCapture() { QFile::remove(FFile); }
  } removeCapture{captureFile};
  process::TProcessRequest request;
  request.Program = aProgram;
  request.Arguments = aParameters;
  request.WorkingFolder = aWorkingFolder;
  request.OutputFile = captureFile;
  request.ExitCodeCheck = aExitCodeCheck;
  request.TimeLimitMs = aTimeLimitMs;
  const process::TProcessResult run = process::RunProcess(request);
  // Without a started program there is no output to read, so the error text is the whole answer.
  if (!run.Started) {
    aOutput = rtl::Format(SSystemError(), {run.ErrorText});
    return false;
  }
  QFile capture(captureFile);
  if (capture.open(QIODevice::ReadOnly)) {
    // One byte more than the limit is read to tell a full capture from a longer one: with a limit
    // of 1000, 1001 bytes mean that output was cut. It also bounds the memory used for a very
    // talkative program.
    QByteArray bytes = capture.read(kVlxCapturedOutputLimit + 1);
    const bool cut = bytes.size() > kVlxCapturedOutputLimit;
    if (cut) bytes.truncate(kVlxCapturedOutputLimit);
    aOutput = aDecoder ? aDecoder(bytes) : rtl::DecodeTextBytes(bytes);
    if (cut) aOutput += QStringLiteral("\n(output cut after %1 bytes)").arg(kVlxCapturedOutputLimit);
  } else {
    aOutput = rtl::Format(SWarning(), {SCompilerOutputNotRetrieved() + u' ' + capture.errorString()});
  }
  // After a timeout the error comes first and the text captured so far follows on a new line.
  // Another failure puts in the error text only when there is no output, so a compiler's own
  // messages stay unmixed and the caller must look at the result to know that the run failed.
  if (run.TimedOut) {
    const QString captured = aOutput;
    aOutput = rtl::Format(SSystemError(), {run.ErrorText});
    if (!captured.isEmpty()) aOutput += u'\n' + captured;
  } else if (!run.Succeeded && aOutput.isEmpty()) aOutput = rtl::Format(SSystemError(), {run.ErrorText});
  aOutput = CleanLineBreaks(aOutput);
  return run.Succeeded;
}

// --- Identifiers, versions, numbers ---

QString CreateNewId(int aLength) { return rtl::CreateNewId().left(std::max(aLength, 0)); }

// Parts are compared as numbers, not text: "1.10" is above "1.9", and "2" equals "2.0".
int CompareVersions(const QString& aVersionA, const QString& aVersionB) {
  const QStringList a = aVersionA.split(u'.');
  const QStringList b = aVersionB.split(u'.');
  const qsizetype count = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < count; ++i) {
    const int x = i < a.size() ? rtl::StrToIntDef(a[i], 0) : 0;
    const int y = i < b.size() ? rtl::StrToIntDef(b[i], 0) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int GetTrailingNumber(const QString& aText) {
  static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
  const QRegularExpressionMatch m = digits.match(aText);
  if (!m.hasMatch()) return -1;
  // Nine digits always fit an int, whereas ten may not: "x12345678901" gives 345678901.
  return m.captured().right(9).toInt();
}

int ScaleToPPI(int aSize, int aPPI) {
  const qint64 ppi = aPPI <= 0 ? 96 : aPPI;
  const qint64 product = qint64(aSize) * ppi;
  // Division truncates toward zero, so half of 96 is added away from zero first. Size 9 at 144
  // gives (1296 + 48) / 96 = 14, and -9 gives -14. The product is 64-bit so that it cannot
  // overflow.
  return int(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

int CharsetToCodePage(int aCharset) {
  for (const TVlxCharsetEntry& row : VlxCharsets())
    if (row.Charset == aCharset) return row.CodePage;
  return 1252;
}

// Tries both forms in one pass over the table. "ro-mo" meets the rows "ro" and "ro-mo" and takes
// the second; "pl-pl" has no row of its own and falls back to "pl". With neither row the result
// has an empty Name and Lcid 0.
TVlxLocaleInfo GetLocaleInfoFromTag(const QString& aTag) {
  QString shortForm, fullForm;
  if (aTag.size() == 2) {
    shortForm = rtl::LowerCase(aTag);
    fullForm = shortForm + u'-' + shortForm;
  } else {
    fullForm = rtl::LowerCase(aTag);
    shortForm = fullForm.left(2);
  }
  const TVlxLocaleInfo* shortMatch = nullptr;
  const TVlxLocaleInfo* fullMatch = nullptr;
  for (const TVlxLocaleInfo& row : VlxLocales()) {
    if (row.Name == shortForm) {
      if (!shortMatch) shortMatch = &row;
    } else if (row.Name == fullForm) {
      if (!fullMatch) fullMatch = &row;
    }
  }
  if (fullMatch) return *fullMatch;
  if (shortMatch) return *shortMatch;
  return TVlxLocaleInfo();
}

// --- Text ---

namespace {
// One replace pass does not look at its own output: four CR become two, and only the next pass
// leaves one. aTo must not contain aFrom, or the loop never ends.
void ReplaceWhileFound(QString& aText, const QString& aFrom, const QString& aTo) {
  while (aText.contains(aFrom)) aText.replace(aFrom, aTo);
}
bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
}  // namespace

QString CleanLineBreaks(const QString& aText) {
  QString text = aText;
  // CR pairs go first because that can create the pairs handled next: CR CR LF CR CR LF becomes CR
  // LF CR LF and then one CR LF. Runs of bare LF inside the text are kept.
  ReplaceWhileFound(text, QStringLiteral("\r\r"), QStringLiteral("\r"));
  ReplaceWhileFound(text, QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
  qsizetype start = 0, end = text.size();
  while (start < end && IsLineBreak(text[start])) ++start;
  while (end > start && IsLineBreak(text[end - 1])) --end;
  return text.mid(start, end - start);
}

QString FilterCaption(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  for (QChar c : aText) {
    // Breaks are dropped without a space in their place, so "a", LF, "b" becomes "ab".
    if (c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r') continue;
    out += c == QChar(0x00A0) ? QChar(u' ') : c;
  }
  return out;
}

namespace {
bool IsXmlForbiddenControl(QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; }
}  // namespace

bool HasXmlForbiddenControl(const QString& aText) {
  return std::any_of(aText.cbegin(), aText.cend(), IsXmlForbiddenControl);
}

QString RemoveXmlForbiddenControls(const QString& aText) {
  // Text without such characters is returned as it is, with no rebuilding.
  if (!HasXmlForbiddenControl(aText)) return aText;
  QString out;
  out.reserve(aText.size());
  for (QChar c : aText)
    if (!IsXmlForbiddenControl(c)) out += c;
  return out;
}

// TAB is below 32 and is dropped along with accented letters.
QString FilterNonAscii(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  for (QChar c : aText)
    if ((c.unicode() >= 32 && c.unicode() <= 127) || c == u'\r' || c == u'\n') out += c;
  return out;
}

void RemoveDuplicateStrings(QStringList& aList) {
  QStringList sorted = aList;
  // A stable sort keeps equal entries in list order, so the earliest spelling survives: "b", "A",
  // "a" gives "A", "b". Equal entries become neighbours, which is why the loop below looks only at
  // the last one kept; both must use the same comparison.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b) < 0; });
  QStringList result;
  for (const QString& s : sorted)
    if (result.isEmpty() || rtl::AnsiCompareText(result.back(), s) != 0) result << s;
  aList = result;
}

QStringList StringArrayToStringList(const QList<QString>& aArray) { return QStringList(aArray); }

// --- Links and file names ---

bool IsMailtoUrl(const QString& aText) {
  // The scheme must be in lower case, and the anchors refuse anything after the address, such as
  // "?subject=".
  static const QRegularExpression mailto(QStringLiteral("^mailto:[a-zA-Z0-9._%-]+@[a-zA-Z0-9_\\.-]+\\.[a-zA-Z]{2,6}$"));
  return mailto.match(aText).hasMatch();
}

bool IsUrl(const QString& aText) {
  const QString text = rtl::Trim(aText);
  // A final "." or a ".." anywhere refuses the text before any scheme is looked at.
  if (text.size() < 5 || text.endsWith(u'.') || text.contains(QStringLiteral(".."))) return false;
  for (QChar c : text)
    if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
  const qsizetype dot = rtl::Pos(QStringLiteral("."), text);
  if (rtl::StartsText(QStringLiteral("www."), text)) return true;
  if (rtl::StartsText(QStringLiteral("news:"), text) && text.size() > 6) return true;
  if (rtl::StartsText(QStringLiteral("http://"), text) && text.size() > 10 && dot > 7) return true;
  if (rtl::StartsText(QStringLiteral("https://"), text) && text.size() > 11 && dot > 8) return true;
  if (rtl::StartsText(QStringLiteral("ftp://"), text) && text.size() > 10 && dot > 7) return true;
  return IsMailtoUrl(text);
}

bool IsExtensionInFirstFilter(const QString& aExtension, const QString& aFilterList) {
  if (aExtension.isEmpty()) return false;
  QString extension = aExtension;
  // The three spellings are brought to the form used in the masks: "png" and ".png" both become
  // "*.png".
  if (extension.startsWith(u'.')) extension = u'*' + extension;
  else if (!extension.startsWith(u'*')) extension = QStringLiteral("*.") + extension;
  extension = rtl::AnsiLowerCase(extension);
  const QStringList parts = aFilterList.split(u'|');
  if (parts.size() < 2) return false;
  // Only the masks of the first description are searched. In "Images|*.png;*.jpg|All|*.*" these
  // are "*.png" and "*.jpg". A mask is compared as text, not applied as a wildcard.
  for (const QString& mask : parts[1].split(u';'))
    if (rtl::AnsiLowerCase(mask) == extension) return true;
  return false;
}

bool IsImageFileExtension(const QString& aExtension) {
  return IsExtensionInFirstFilter(aExtension, SAllImagesFilter());
}

}  // namespace vlx
