/*
 * Converts word-processor files to RTF and back by running LibreOffice as a child process, and
 * passes the RTF to or from a document. A converter object owns one RTF stream, one error code and
 * two lists built on first use, one per direction; the lists work on the owner's stream and error
 * code. An import runs the program in a private folder, reads the result into the stream and then
 * loads the document from it; an export takes the same path backwards. Failures inside a list set
 * the error code and throw EAbort, which the converter's import and export calls turn into false.
 */
#include "document/formats/converters/officeconverter.h"

#include <stdlib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <mutex>

#include "document/formats/rtf/rtfheaders.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvroot.h"
#include "platform/process/process.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"

namespace vlx::formats {

using vlx::model::TZVLongOperation;
using vlx::model::TZVProgressStage;
using vlx::model::TZVRootData;

namespace {

// ClsName is the filter name given to LibreOffice and the key SignatureMatches tests; Name is the
// label shown in file filters and the key for excluding an entry. Extensions are separated by
// spaces, and an export writes with the first one.
struct TBuiltInConverter {
  const char* ClsName;
  const char* Name;
  const char* Extensions;
};

// The position here becomes the converter index, less the excluded entries before it: with "Word
// 2007" left out, "OpenDocument Text" moves from index 2 to 1.
constexpr TBuiltInConverter kImportConverters[] = {
    {"MS Word 97", "Word", "doc dot"},
    {"MS Word 2007 XML", "Word 2007", "docx"},
    {"writer8", "OpenDocument Text", "odt"},
    {"WordPerfect", "WordPerfect", "wpd"},
    {"MS_Works", "Works", "wps"},
    {"HTML (StarWriter)", "HTML", "htm html"},
};
constexpr TBuiltInConverter kExportConverters[] = {
    {"MS Word 97", "Word", "doc"},
    {"MS Word 2007 XML", "Word 2007", "docx"},
    {"writer8", "OpenDocument Text", "odt"},
};
// These two must equal the Name column of the tables, not ClsName, or the exclusion flags match
// nothing.
constexpr const char* kHTMLConverterName = "HTML";
constexpr const char* kDocXConverterName = "Word 2007";
// What an import converts to.
constexpr const char* kRTFFilter = "rtf:Rich Text Format";

// Empty when neither name is on the search path. The lists are still filled then, and Checked
// reports the lack as error 1 when a converter is used.
QString ConverterProgram() {
  QString path = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (path.isEmpty()) path = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  return path;
}

// "doc dot" becomes "*.doc;*.dot".
QString FilterOfExtensions(const QString& anExtensions) {
  QStringList patterns;
  for (const QString& ext : anExtensions.split(u' ', Qt::SkipEmptyParts)) patterns.append(QStringLiteral("*.") + ext);
  return patterns.join(u';');
}

// A new folder only this user can enter (mkdtemp gives 0700); removed with its content.
class TPrivateFolder {
 public:
  TPrivateFolder() {
    // mkdtemp replaces the six X's in place, so it needs a writable byte array in the file
    // system's encoding.
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vlx-office-XXXXXX"));
    // On failure FPath stays empty; whoever makes a folder has to test Path() before using it.
    if (::mkdtemp(name.data())) FPath = QFile::decodeName(name);
  }
  ~TPrivateFolder() { Remove(); }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const QString& Path() const { return FPath; }
  void Remove() {
    // The test matters: QDir of an empty path means the current folder, which would then be
    // deleted with its content.
    if (!FPath.isEmpty()) QDir(FPath).removeRecursively();
    // Clearing the path lets the destructor run after an explicit Remove without doing anything.
    FPath.clear();
  }

 private:
  QString FPath;
};

// The LibreOffice profile of this process, made on first use and removed at exit (or after a run
// that was killed, which may leave it locked or half written).
class TPrivateProfile {
 public:
  // Its URL, or empty when it cannot be made.
  QString Url() {
    if (!FFolder) FFolder = std::make_unique<TPrivateFolder>();
    if (FFolder->Path().isEmpty()) return QString();
    // The program takes its UserInstallation setting as a URL, so blanks and other special
    // characters in the path must be encoded.
    return QUrl::fromLocalFile(FFolder->Path()).toString(QUrl::FullyEncoded);
  }
  // The next Url() call makes a fresh folder. Called with ConversionMutex held, so that no other
  // conversion is using the profile.
  void Discard() { FFolder.reset(); }

 private:
  std::unique_ptr<TPrivateFolder> FFolder;
};

TPrivateProfile& Profile() {
  static TPrivateProfile profile;
  return profile;
}

// LibreOffice runs with one profile: one conversion at a time (a progress handler may start the
// next one on the same thread).
std::recursive_mutex& ConversionMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The signature ends at its first zero byte, so it cannot contain one. A head shorter than
// anOffset gives an empty remainder and thus false.
bool StartsWith(const QByteArray& aHead, const char* aSignature, qsizetype anOffset = 0) {
  return aHead.mid(anOffset).startsWith(aSignature);
}

bool IsCompoundFile(const QByteArray& aHead) { return StartsWith(aHead, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }
bool IsZip(const QByteArray& aHead) { return StartsWith(aHead, "PK\x03\x04"); }
// An OpenDocument package names its media type in a first stored entry "mimetype".
bool HasPackageMimeType(const QByteArray& aHead) { return IsZip(aHead) && StartsWith(aHead, "mimetype", 30); }

// The first byte that is not skipped decides. UTF-16 text starting FF FE 3C 00 passes: the two
// mark bytes are skipped and 3C is '<'. An empty head, or one of skipped bytes alone, gives false.
bool LooksLikeHTML(const QByteArray& aHead) {
  for (const char c : aHead) {
    // Byte-order marks, the zero bytes of UTF-16 and white space come before the first tag.
    switch (static_cast<unsigned char>(c)) {
      case 0x00:
      case 0x09:
      case 0x0A:
      case 0x0D:
      case 0x20:
      case 0xEF:
      case 0xBB:
      case 0xBF:
      case 0xFE:
      case 0xFF: continue;
      default: return c == '<';
    }
  }
  return false;
}

// Whether the first bytes of a file are of the converter's format; false in aKnown for a filter
// whose signature is not known.
bool SignatureMatches(const QString& aClsName, const QByteArray& aHead, bool& aKnown) {
  aKnown = true;
  // Both formats are stored in the same kind of container, so this test does not tell one from the
  // other.
  if (aClsName == u"MS Word 97" || aClsName == u"MS_Works") return IsCompoundFile(aHead);
  // DOCX and ODT are both zip archives; the leading "mimetype" entry is what separates them here.
  if (aClsName == u"MS Word 2007 XML") return IsZip(aHead) && !HasPackageMimeType(aHead);
  // A zip entry's fixed header takes 30 bytes and the name "mimetype" 8, so the stored media type
  // starts at 38. It is compared as a prefix, so longer types that begin with it pass too.
  if (aClsName == u"writer8")
    return HasPackageMimeType(aHead) && StartsWith(aHead, "application/vnd.oasis.opendocument.text", 38);
  if (aClsName == u"WordPerfect") return StartsWith(aHead, "\xFFWPC");
  if (aClsName == u"HTML (StarWriter)") return LooksLikeHTML(aHead);
  aKnown = false;
  return false;
}

// The file the program wrote into the folder: the expected name, else the only file with its suffix.
QString ResultFile(const QString& aFolder, const QString& anExpected) {
  // Symbolic links are refused here and in the search below, so the result read is a file in the
  // folder itself.
  const QFileInfo expected(aFolder + u'/' + anExpected);
  if (expected.isFile() && !expected.isSymLink()) return expected.filePath();
  const QFileInfoList found = QDir(aFolder).entryInfoList({QStringLiteral("*.") + expected.suffix()},
                                                          QDir::Files | QDir::NoSymLinks | QDir::Hidden);
  // With several candidates there is no telling which one is the result, so the answer is empty,
  // as with none; Run reports that as error 3.
  return found.size() == 1 ? found.front().filePath() : QString();
}

}  // namespace

// --- TZVOfficeCnvList ---

TZVOfficeCnvList::TZVOfficeCnvList(TZVOfficeConverter& aOwner, TZVOfficeDirection aDirection, bool aExcludeHTML,
                                   bool aExcludeDocX)
    : FOwner(aOwner), FDirection(aDirection) {
  // Looked up once per list, so all entries share the path. A program installed later is found
  // when the list is built anew.
  const QString program = ConverterProgram();
  const auto add = [&](const TBuiltInConverter& aConverter) {
    const QString name = QString::fromLatin1(aConverter.Name);
    if ((aExcludeHTML && name == QLatin1String(kHTMLConverterName)) ||
        (aExcludeDocX && name == QLatin1String(kDocXConverterName)))
      return;
    TZVOfficeConverterInfo info;
    info.ClsName = QString::fromLatin1(aConverter.ClsName);
    info.Name = name;
    info.Path = program;
    info.Extensions = QString::fromLatin1(aConverter.Extensions);
    info.Filter = FilterOfExtensions(info.Extensions);
    FItems.push_back(std::move(info));
  };
  if (aDirection == TZVOfficeDirection::zvodImport)
    for (const TBuiltInConverter& c : kImportConverters) add(c);
  else
    for (const TBuiltInConverter& c : kExportConverters) add(c);
}

// A bad index throws EListError here and leaves the owner's error code alone, unlike Checked,
// which the conversions use.
const TZVOfficeConverterInfo& TZVOfficeCnvList::Get(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw vlx::rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return FItems[std::size_t(aIndex)];
}

// Builds pairs of label and pattern joined by '|', for example "Word
// (*.doc;*.dot)|*.doc;*.dot|Word 2007 (*.docx)|*.docx". Pair n belongs to converter index n.
QString TZVOfficeCnvList::GetFilter(bool aIncludeExtensions) const {
  QStringList parts;
  for (const TZVOfficeConverterInfo& info : FItems) {
    QString text = info.Name;
    if (aIncludeExtensions) text += QStringLiteral(" (") + info.Filter + u')';
    parts.append(text + u'|' + info.Filter);
  }
  return parts.join(u'|');
}

// Does not return, and the callers rely on that. Codes set in this code: 1 the program is missing
// or did not start, 2 no usable converter, 3 a file or the run failed, -1 the file to be tested
// cannot be read; other values are the program's exit code.
void TZVOfficeCnvList::Fail(int aErrorCode) const {
  FOwner.FErrorCode = aErrorCode;
  throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
}

const TZVOfficeConverterInfo& TZVOfficeCnvList::Checked(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) Fail(2);
  const TZVOfficeConverterInfo& info = FItems[std::size_t(aIndex)];
  // Tested at each use, because the program may have been removed since the list was built.
  if (info.Path.isEmpty() || !QFileInfo(info.Path).isExecutable()) Fail(1);
  if (info.ClsName.isEmpty()) Fail(2);
  return info;
}

// Tells the converter's own handler first, then the document's, if one is attached. FZediVeru is
// set while a TAttachedDocument lives, so plain RTF conversions reach the first handler alone.
void TZVOfficeCnvList::Progress(int aPercent) {
  if (FOwner.OnConverting) FOwner.OnConverting(FOwner, aPercent);
  if (FZediVeru && FZediVeru->RootEvents()->IsOnProgressAssigned())
    FZediVeru->RootEvents()->DoProgress(FDirection == TZVOfficeDirection::zvodImport
                                            ? TZVLongOperation::zvloConvertImport
                                            : TZVLongOperation::zvloConvertExport,
                                        TZVProgressStage::zvpstgRunning, aPercent);
}

QByteArray TZVOfficeCnvList::Run(const TZVOfficeConverterInfo& anInfo, const QString& aConvertTo,
                                 const QString& anInFilter, const QString& anInput, const QString& aFolder,
                                 const QString& aResultFile) {
  // The caller holds ConversionMutex and owns aFolder, which must last until the result has been
  // read into memory here.
  RunProgram(anInfo, aConvertTo, anInFilter, {anInput}, aFolder);
  const QString result = ResultFile(aFolder, aResultFile);
  QFile file(result);
  if (result.isEmpty() || !file.open(QIODevice::ReadOnly)) Fail(3);
  return file.readAll();
}

// Runs the program once for all anInputs and returns normally on exit code 0 alone. That does not
// prove that each input gave a result, so callers look for the files themselves.
void TZVOfficeCnvList::RunProgram(const TZVOfficeConverterInfo& anInfo, const QString& aConvertTo,
                                  const QString& anInFilter, const QStringList& anInputs, const QString& aFolder) {
  const QString profile = Profile().Url();
  if (profile.isEmpty()) Fail(3);
  process::TProcessRequest request;
  request.Program = anInfo.Path;
  request.Arguments = {QStringLiteral("--headless"),
                       QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + profile,
                       QStringLiteral("--convert-to"),
                       aConvertTo,
                       QStringLiteral("--outdir"),
                       aFolder};
  // An export passes no input filter and leaves it to the program to recognise the RTF.
  if (!anInFilter.isEmpty()) request.Arguments.append(QStringLiteral("--infilter=") + anInFilter);
  request.Arguments.append(anInputs);
  request.WorkingFolder = aFolder;
  request.TimeLimitMs = FOwner.FTimeLimitMs;
  const process::TProcessResult run = process::RunProcess(request);
  if (!run.Started) Fail(1);
  if (run.TimedOut || run.Crashed) {
    // Without this the next conversion would start on a profile that the dead run may have left
    // locked.
    Profile().Discard();
    Fail(3);
  }
  // The exit code itself becomes the error code, cut to 16 bits with sign.
  if (run.ExitCode != 0) Fail(static_cast<std::int16_t>(run.ExitCode));
}

// Converts many files in few program starts and keeps the RTF in FPrepared, keyed by absolute
// path, for later ImportRTF calls. Returns how many were kept. Files it skips or fails on are no
// error: ImportRTF converts them one by one.
int TZVOfficeCnvList::PrepareImports(const QStringList& aFileNames, int aIndex) {
  if (FDirection != TZVOfficeDirection::zvodImport || aIndex < 0 || aIndex >= Count() || Get(aIndex).Path.isEmpty())
    return 0;
  const TZVOfficeConverterInfo& info = Get(aIndex);
  // The program names each result after its input: one name per run.
  QStringList inputs;
  // a/report.doc and b/Report.doc would both be written as report.rtf where case does not count,
  // so the second is left to its own run. Names are compared over the whole call, not per batch.
  QStringList names;
  for (const QString& name : aFileNames) {
    const QFileInfo input(name);
    if (!input.isFile() || FPrepared.count(input.absoluteFilePath()) ||
        names.contains(input.completeBaseName(), Qt::CaseInsensitive))
      continue;
    inputs << input.absoluteFilePath();
    names << input.completeBaseName();
  }
  int converted = 0;
  std::lock_guard<std::recursive_mutex> lock(ConversionMutex());
  for (qsizetype first = 0; first < inputs.size(); first += kZVOfficeBatchSize) {
    const QStringList part = inputs.mid(first, kZVOfficeBatchSize);
    if (part.size() < 2) break;  // a single file keeps its own run
    // One folder per batch, removed at the end of each pass, also when the pass is cut short by
    // continue.
    TPrivateFolder folder;
    if (folder.Path().isEmpty()) break;
    try {
      RunProgram(info, QString::fromLatin1(kRTFFilter), info.ClsName, part, folder.Path());
    } catch (const vlx::rtl::EAbort&) {
      // RunProgram has set an error code on the owner; it is cleared because this batch can still
      // be imported file by file. The next batch is tried all the same.
      FOwner.FErrorCode = 0;
      continue;
    }
    for (const QString& input : part) {
      const QFileInfo source(input);
      QFile result(folder.Path() + u'/' + source.completeBaseName() + QStringLiteral(".rtf"));
      // A missing or unreadable result drops this one file; the others of the batch are kept.
      if (QFileInfo(result.fileName()).isSymLink() || !result.open(QIODevice::ReadOnly)) continue;
      // Index, size and modification time are stored so that ImportRTF can tell whether the kept
      // RTF still fits the request.
      FPrepared[input] = {aIndex, source.size(), source.lastModified().toMSecsSinceEpoch(), result.readAll()};
      ++converted;
    }
  }
  return converted;
}

bool TZVOfficeCnvList::ImportRTF(const QString& aFileName, int aIndex) {
  // Done before any check, so a failed import does not leave the RTF of an earlier one in the
  // stream.
  FOwner.ClearStream();
  const TZVOfficeConverterInfo& info = Checked(aIndex);
  const QFileInfo input(aFileName);
  if (!input.isFile()) Fail(3);
  std::lock_guard<std::recursive_mutex> lock(ConversionMutex());
  Progress(0);
  if (const auto kept = FPrepared.find(input.absoluteFilePath()); kept != FPrepared.end()) {
    const TPreparedImport prepared = std::move(kept->second);
    // A kept result is taken out before it is compared: it serves one import at most, and a stale
    // one is dropped and the file converted afresh below.
    FPrepared.erase(kept);
    if (prepared.Index == aIndex && prepared.Size == input.size() &&
        prepared.Modified == input.lastModified().toMSecsSinceEpoch()) {
      FOwner.FStream.WriteBytes(prepared.Rtf);
      Progress(100);
      return true;
    }
  }
  TPrivateFolder folder;
  if (folder.Path().isEmpty()) Fail(3);
  const QByteArray rtf = Run(info, QString::fromLatin1(kRTFFilter), info.ClsName, input.absoluteFilePath(),
                             folder.Path(), input.completeBaseName() + QStringLiteral(".rtf"));
  // The RTF is in memory by now, so the files go before the final progress call runs foreign code.
  folder.Remove();
  FOwner.FStream.WriteBytes(rtf);
  Progress(100);
  return true;
}

bool TZVOfficeCnvList::ExportRTF(const QString& aFileName, int aIndex) {
  vlx::rtl::TBytesStream& stream = FOwner.FStream;
  // Exports from the stream's position to its end. With nothing left it reports success without
  // checking the index or touching the target file, so callers must set the position first.
  if (stream.Size() - stream.Position() <= 0) return true;
  const TZVOfficeConverterInfo& info = Checked(aIndex);
  const QString extension = info.Extensions.section(u' ', 0, 0, QString::SectionSkipEmpty);
  if (extension.isEmpty()) Fail(2);
  std::lock_guard<std::recursive_mutex> lock(ConversionMutex());
  Progress(0);
  TPrivateFolder folder;
  if (folder.Path().isEmpty()) Fail(3);
  const QString source = folder.Path() + QStringLiteral("/document.rtf");
  {
    QFile file(source);
    const QByteArray rtf = stream.ReadRest();
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.flush()) Fail(3);
  }
  // The conversion target is written as extension and filter, for example "docx:MS Word 2007 XML".
  // The source is document.rtf, so the expected result is document.docx in the same folder.
  const QByteArray result = Run(info, extension + u':' + info.ClsName, QString(), source, folder.Path(),
                                QStringLiteral("document.") + extension);
  folder.Remove();
  // Written under a temporary name and renamed: a failed write keeps the file that was there.
  QSaveFile target(aFileName);
  if (!target.open(QIODevice::WriteOnly) || target.write(result) != result.size() || !target.commit()) Fail(3);
  Progress(100);
  return true;
}

// False means that the first bytes do not fit the format; being unable to tell throws EAbort with
// the code set. Looks at the first 4096 bytes and does not start the program, though Checked
// requires it to be installed.
bool TZVOfficeCnvList::IsFormatCorrect(const QString& aFileName, int aIndex) {
  QFile file(aFileName);
  if (!QFileInfo(aFileName).isFile()) Fail(-1);
  const TZVOfficeConverterInfo& info = Checked(aIndex);
  if (!file.open(QIODevice::ReadOnly)) Fail(-1);
  bool known = false;
  const bool recognised = SignatureMatches(info.ClsName, file.read(4096), known);
  if (!known) Fail(2);
  FOwner.FErrorCode = 0;
  return recognised;
}

// --- TZVOfficeConverter ---

TZVOfficeConverter::TZVOfficeConverter(int aTimeLimitMs) : FTimeLimitMs(aTimeLimitMs) {}

TZVOfficeConverter::~TZVOfficeConverter() = default;

// A real change drops the import list, and with it the prepared imports and references to its
// entries. The next ImportConverters() builds it anew, and indexes may shift; setting the same
// value again keeps the list. The three setters below work alike.
void TZVOfficeConverter::SetExcludeHTMLImportConverter(bool aValue) {
  if (aValue == FExcludeHTMLImport) return;
  FExcludeHTMLImport = aValue;
  FImport.reset();
}

void TZVOfficeConverter::SetExcludeHTMLExportConverter(bool aValue) {
  if (aValue == FExcludeHTMLExport) return;
  FExcludeHTMLExport = aValue;
  FExport.reset();
}

void TZVOfficeConverter::SetExcludeDocXImportConverter(bool aValue) {
  if (aValue == FExcludeDocXImport) return;
  FExcludeDocXImport = aValue;
  FImport.reset();
}

void TZVOfficeConverter::SetExcludeDocXExportConverter(bool aValue) {
  if (aValue == FExcludeDocXExport) return;
  FExcludeDocXExport = aValue;
  FExport.reset();
}

// The reference holds until an exclusion setter changes a value for this direction.
TZVOfficeCnvList& TZVOfficeConverter::ImportConverters() {
  if (!FImport)
    FImport = std::make_unique<TZVOfficeCnvList>(*this, TZVOfficeDirection::zvodImport, FExcludeHTMLImport,
                                                 FExcludeDocXImport);
  return *FImport;
}

TZVOfficeCnvList& TZVOfficeConverter::ExportConverters() {
  if (!FExport)
    FExport = std::make_unique<TZVOfficeCnvList>(*this, TZVOfficeDirection::zvodExport, FExcludeHTMLExport,
                                                 FExcludeDocXExport);
  return *FExport;
}

void TZVOfficeConverter::ClearStream() {
  FStream.SetSize(0);
  FStream.SetPosition(0);
}

// Runs a conversion with a fresh error code and turns exceptions into false. A false with code 0
// therefore means a failure that did not come from Fail, such as a document that could not be
// loaded or saved.
template <class F>
bool TZVOfficeConverter::Caught(F aBody) {
  FErrorCode = 0;
  try {
    return aBody();
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Must come before the general handler: a failed assertion is passed on to the caller and not
    // reported as a failed conversion.
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool TZVOfficeConverter::ImportRTF(const QString& aFileName, int aConverterIndex) {
  return Caught([&] { return ImportConverters().ImportRTF(aFileName, aConverterIndex); });
}

bool TZVOfficeConverter::ExportRTF(const QString& aFileName, int aConverterIndex) {
  return Caught([&] { return ExportConverters().ExportRTF(aFileName, aConverterIndex); });
}

namespace {

// The document told of a conversion's start and end; attached to the list meanwhile.
class TAttachedDocument {
 public:
  TAttachedDocument(TZVOfficeCnvList& aList, TZVRootData& aZV, TZVLongOperation anOperation)
      : FList(aList), FZV(aZV), FOperation(anOperation) {
    // Reported before attaching: if the handler throws, the destructor does not run, and the list
    // must not be left pointing to the document.
    Report(TZVProgressStage::zvpstgStarting);
    FList.FZediVeru = &FZV;
  }
  ~TAttachedDocument() {
    // Detached first, so the end is the last thing the document hears of this conversion. Runs on
    // a throw from the list as well.
    FList.FZediVeru = nullptr;
    Report(TZVProgressStage::zvpstgEnding);
  }
  TAttachedDocument(const TAttachedDocument&) = delete;
  TAttachedDocument& operator=(const TAttachedDocument&) = delete;

 private:
  void Report(TZVProgressStage aStage) {
    if (FZV.RootEvents()->IsOnProgressAssigned()) FZV.RootEvents()->DoProgress(FOperation, aStage, 0);
  }
  TZVOfficeCnvList& FList;
  TZVRootData& FZV;
  TZVLongOperation FOperation;
};

}  // namespace

bool TZVOfficeConverter::ImportZV(const QString& aFileName, TZVRootData& aZV, int aConverterIndex,
                                  vlx::rtl::TReadWarnings& aWarnings) {
  const bool done = Caught([&] {
    TZVOfficeCnvList& list = ImportConverters();
    {
      const TAttachedDocument attached(list, aZV, TZVLongOperation::zvloConvertImport);
      // The result needs no test: this call returns true or throws.
      list.ImportRTF(aFileName, aConverterIndex);
    }
    // The inner block has ended, so the document has been told of the end of the conversion before
    // it starts loading the RTF.
    InstallRTFReading();
    // Loading has to start at the beginning of the RTF just written.
    FStream.SetPosition(0);
    return aZV.LoadRTFFromStream(FStream, aWarnings);
  });
  // The stream is a mere carrier here, so its content is released after success and failure alike.
  ClearStream();
  return done;
}

bool TZVOfficeConverter::ExportZV(const QString& aFileName, TZVRootData& aZV, int aConverterIndex) {
  const bool done = Caught([&] {
    ClearStream();
    // If the document cannot be written as RTF, the export ends before the program is started and
    // before any progress is reported.
    if (!SaveRootRTFToStream(aZV, FStream, false, vlx::model::clWindow)) return false;
    // ExportRTF takes what lies after the position; left at the end, it would find nothing and
    // report success.
    FStream.SetPosition(0);
    TZVOfficeCnvList& list = ExportConverters();
    const TAttachedDocument attached(list, aZV, TZVLongOperation::zvloConvertExport);
    return list.ExportRTF(aFileName, aConverterIndex);
  });
  ClearStream();
  return done;
}

bool TZVOfficeConverter::IsValidImporter(const QString& aFileName, int anIndex) {
  FErrorCode = 0;
  // Not wrapped in Caught, so the EAbort of a check that could not be made reaches the caller,
  // while false stays a plain "not this format".
  return ImportConverters().IsFormatCorrect(aFileName, anIndex);
}

// One converter shared by the whole program, made on the first call. HTML is the last import
// entry, so leaving it out does not move the other indexes.
TZVOfficeConverter& ProgramOfficeConverter() {
  struct TProgramOfficeConverter : TZVOfficeConverter {
    TProgramOfficeConverter() {
      SetExcludeHTMLImportConverter(true);
      SetExcludeHTMLExportConverter(true);
      ExtensionsInFilter = true;
    }
  };
  static TProgramOfficeConverter converter;
  return converter;
}

}  // namespace vlx::formats
