// Office text converters: documents of formats we have no reader or writer for (Word, Word 2007,
// OpenDocument Text, WordPerfect, Works, HTML) turned into RTF and RTF into them, by LibreOffice run
// headless as an outside program, one run per conversion. No converter library is ever loaded into
// the process.
//
// The converters form a built-in list (import: "Word" doc dot, "Word 2007" docx, "OpenDocument Text"
// odt, "WordPerfect" wpd, "Works" wps, "HTML" htm html; export: "Word", "Word 2007", "OpenDocument
// Text"). ClsName is the LibreOffice filter of the format, Path the "soffice" (else "libreoffice")
// found on PATH when the list is made (empty when neither is). A run gets its argument list only (no
// shell): "--headless --norestore", "--convert-to" the target filter, "--outdir" a private folder
// (mkdtemp, 0700, removed afterwards), "-env:UserInstallation=" a private profile (one per process,
// removed at exit), for an import "--infilter=" its ClsName, and the input as an absolute path. A
// run past the component's time limit is killed with every process it started. The result is read
// only from the private folder. An export converts the RTF from a private file. The format test
// reads the file's signature and starts no program. One conversion runs at a time in a process.
//
// ErrorCode: 0 success (and "recognised" for the format test), -1 a missing file in the format
// test, 1 no converter program, 2 no converter or filter for that direction (an index outside the
// list among them), 3 no result file, or the program killed at the time limit or by a signal, else
// the program's exit status as a signed 16-bit number.
//
// Usage, e.g. for an importer: the program's component is ProgramOfficeConverter() (HTML converters
// excluded, extensions in filters). For a file, walk ImportConverters() in order and take the
// converters whose Filter, lower-cased, contains the lower-cased extension with its dot (".doc");
// IsValidImporter(file, i) tells without a run whether the file looks like that format (it raises
// EAbort when the file or the program is missing). Then either ImportZV(file, root, i), which
// appends the document to a root document, or ImportRTF(file, i), after which Stream() holds the
// RTF (rewind it, and clear it when done). Before importing several files, PrepareImports converts
// them with one start of the program; the ImportRTF calls then take the kept results. Main thread
// only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/streams.h"

namespace vlx::rtl {
class TReadWarnings;
}
namespace vlx::model {
class TZVRootData;
}

namespace vlx::formats {

class TZVOfficeConverter;

// How long one conversion may run by default before it is killed.
inline constexpr int kZVOfficeConversionTimeLimitMs = 5 * 60 * 1000;
// How many files one run of PrepareImports converts at most.
inline constexpr int kZVOfficeBatchSize = 20;

struct TZVOfficeConverterInfo {
  QString ClsName;     // the LibreOffice filter ("MS Word 97")
  QString Name;        // display name ("Word")
  QString Path;        // the converter program; empty when none was found
  QString Extensions;  // the extensions, split at spaces ("doc dot"); the first is an export's
  QString Filter;      // "*.doc;*.dot"
};

enum class TZVOfficeDirection : std::uint8_t { zvodImport, zvodExport };

// The converters of one direction. The conversions raise EAbort after setting the owner's ErrorCode.
class TZVOfficeCnvList {
 public:
  TZVOfficeCnvList(TZVOfficeConverter& aOwner, TZVOfficeDirection aDirection, bool aExcludeHTML, bool aExcludeDocX);
  int Count() const { return int(FItems.size()); }
  // EListError outside the list.
  const TZVOfficeConverterInfo& Get(int aIndex) const;
  const TZVOfficeConverterInfo& operator[](int aIndex) const { return Get(aIndex); }
  // "Name (Filter)|Filter" (without " (Filter)" unless asked) per converter, joined with "|".
  QString GetFilter(bool aIncludeExtensions) const;

  // The file into RTF in the owner's Stream (cleared first).
  bool ImportRTF(const QString& aFileName, int aIndex);
  // The owner's Stream from its position to its end into the file; nothing to export is done.
  bool ExportRTF(const QString& aFileName, int aIndex);
  // Whether the file's signature is the converter's format; ErrorCode -1 (and EAbort) when the file
  // does not exist.
  bool IsFormatCorrect(const QString& aFileName, int aIndex);
  // The files converted by converter aIndex in as few runs as possible (up to kZVOfficeBatchSize
  // files a run, each run within the time limit), their RTF kept for the next ImportRTF of each
  // file while it is unchanged. Files of the same name in other folders, and files a run did not
  // convert, are left to their own run. The number of files converted; nothing is raised.
  int PrepareImports(const QStringList& aFileNames, int aIndex);
  // Drops what PrepareImports kept and was not used.
  void ClearPreparedImports() { FPrepared.clear(); }

  // The root document told of the running conversion's progress, or none.
  vlx::model::TZVRootData* FZediVeru = nullptr;

 private:
  const TZVOfficeConverterInfo& Checked(int aIndex) const;
  [[noreturn]] void Fail(int aErrorCode) const;
  void Progress(int aPercent);
  // Runs the program; the bytes of aResultFile in aFolder, or a failure.
  QByteArray Run(const TZVOfficeConverterInfo& anInfo, const QString& aConvertTo, const QString& anInFilter,
                 const QString& anInput, const QString& aFolder, const QString& aResultFile);
  // Runs the program on the inputs; raises as Run does.
  void RunProgram(const TZVOfficeConverterInfo& anInfo, const QString& aConvertTo, const QString& anInFilter,
                  const QStringList& anInputs, const QString& aFolder);

  struct TPreparedImport {
    int Index = -1;
    qint64 Size = -1;
    qint64 Modified = -1;
    QByteArray Rtf;
  };
  // By absolute path.
  std::map<QString, TPreparedImport> FPrepared;

  TZVOfficeConverter& FOwner;
  TZVOfficeDirection FDirection;
  std::vector<TZVOfficeConverterInfo> FItems;
};

class TZVOfficeConverter {
 public:
  // aTimeLimitMs: how long one conversion may run.
  explicit TZVOfficeConverter(int aTimeLimitMs = kZVOfficeConversionTimeLimitMs);
  ~TZVOfficeConverter();
  TZVOfficeConverter(const TZVOfficeConverter&) = delete;
  TZVOfficeConverter& operator=(const TZVOfficeConverter&) = delete;

  // A changed value discards the matching list; it is made again on next use.
  bool ExcludeHTMLImportConverter() const { return FExcludeHTMLImport; }
  void SetExcludeHTMLImportConverter(bool aValue);
  bool ExcludeHTMLExportConverter() const { return FExcludeHTMLExport; }
  void SetExcludeHTMLExportConverter(bool aValue);
  bool ExcludeDocXImportConverter() const { return FExcludeDocXImport; }
  void SetExcludeDocXImportConverter(bool aValue);
  bool ExcludeDocXExportConverter() const { return FExcludeDocXExport; }
  void SetExcludeDocXExportConverter(bool aValue);
  // Kept for callers; LibreOffice run headless shows no message boxes anyway.
  bool PreviewMode = false;
  bool ExtensionsInFilter = false;
  // Progress of a conversion: 0 when it starts, 100 when its result is in.
  std::function<void(TZVOfficeConverter& aSender, int aPercent)> OnConverting;

  TZVOfficeCnvList& ImportConverters();
  TZVOfficeCnvList& ExportConverters();
  // The RTF of the last import, or the RTF to export.
  vlx::rtl::TBytesStream& Stream() { return FStream; }
  int ErrorCode() const { return FErrorCode; }
  int TimeLimitMs() const { return FTimeLimitMs; }

  // False on any failure, ErrorCode telling why; nothing is raised.
  bool ImportRTF(const QString& aFileName, int aConverterIndex);
  bool ExportRTF(const QString& aFileName, int aConverterIndex);
  // The file appended to aZV through its LoadRTFFromStream (true when both steps succeed), and
  // aZV's whole document saved as RTF into the file; Stream is cleared at the end.
  // What the RTF read repaired or left out goes to aWarnings.
  bool ImportZV(const QString& aFileName, vlx::model::TZVRootData& aZV, int aConverterIndex,
                vlx::rtl::TReadWarnings& aWarnings);
  bool ExportZV(const QString& aFileName, vlx::model::TZVRootData& aZV, int aConverterIndex);
  // The format test; raises EAbort when the file or the converter program is missing.
  bool IsValidImporter(const QString& aFileName, int anIndex);
  QString GetImportFilter() { return ImportConverters().GetFilter(ExtensionsInFilter); }
  QString GetExportFilter() { return ExportConverters().GetFilter(ExtensionsInFilter); }

 private:
  friend class TZVOfficeCnvList;
  template <class F>
  bool Caught(F aBody);
  void ClearStream();

  int FTimeLimitMs;
  bool FExcludeHTMLImport = false, FExcludeHTMLExport = false, FExcludeDocXImport = false, FExcludeDocXExport = false;
  std::unique_ptr<TZVOfficeCnvList> FImport, FExport;
  vlx::rtl::TBytesStream FStream;
  int FErrorCode = 0;
};

// The program's component: HTML import and export converters excluded, extensions in filters.
TZVOfficeConverter& ProgramOfficeConverter();

}  // namespace vlx::formats
