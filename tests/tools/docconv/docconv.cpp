// docconv: converts a document between the formats of the registry (.xml among them), chosen by
// file extension.
//
//   docconv [-i key=value]... [-o key=value]... [--rtf-option=value]... IN OUT
//
// -i gives an option to the reader of IN, -o one to the writer of OUT (the keys are the format's).
// OUT ".model.txt" writes the model's text dump (with the document after the sheet when IN has
// content: .zvf in its text or binary form, .txt). A failed read or write prints the step and the
// message to standard error and exits 1; a bad command line prints the usage and exits 2. Random
// numbers are seeded, so the output is the same on every run.
//
// OUT ".rtf": the document is set up as the Word generator's report control: style templates on
// with the standard templates, RTF options 920 with the header and footer groups, 96 pixels per
// inch, random numbers from seed 1. --rtf-options=N, --templates=0 and --seed=N change that;
// --header=F, --footer=F, --first-header=F, --first-footer=F, --even-header=F and --even-footer=F
// read F into that header or footer, set up as the main document over its style sheet. Hyperlinks
// keep their target as the item's tag and write it back.
//
// IN ".rtf" is read with the program's RTF import settings (both style modes add what is missing,
// notes ignored, links kept as written, style templates on) and IN's folder as the base path of
// linked pictures; --winhelp keeps hidden text and notes as the WinHelp importer does. A failed
// read prints the result code's name ("rtf_ec_UnmatchedBrace") and exits 1.
//
// IN ".html" or ".htm" is read through the HTML viewer with IN's folder as the base path of
// pictures; --clipboard reads IN as clipboard data instead (the CF_HTML form, else plain HTML, with
// no base path): a refused import prints its step and exits 1.
//
// OUT ".docx": set up and given headers and footers as for ".rtf"; with SOURCE_DATE_EPOCH set, every
// entry of the archive carries that time (unless -o zip-time=N says otherwise), so two runs give
// the same bytes.
//
// --converter=N: IN is imported through import converter N of the program's Office text converters
// (HTML converters excluded; LibreOffice run headless) with the program's RTF import settings; a
// failure prints "ErrorCode <n>" and exits 1. --list-converters prints the import filter, then the
// export filter (extensions shown), one line each, and exits 0.
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "document/formats/converters/officeconverter.h"
#include "document/formats/registry.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvroot.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace {

using vlx::formats::TZVFormatOptions;
using vlx::formats::TZVFormatRegistry;

void Print(FILE* aFile, const QString& aText) {
  const QByteArray bytes = (aText + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, bytes.size(), aFile);
}

// The HTML reading of IN: "--clipboard", and the folder of an HTML file as its base path.
struct THtmlSetup {
  bool Clipboard = false;
};

bool AddHtmlOption(THtmlSetup& aSetup, const QString& aArg) {
  if (aArg != u"--clipboard") return false;
  aSetup.Clipboard = true;
  return true;
}

void SetUpHtmlRead(const THtmlSetup& aSetup, const QString& aIn, TZVFormatOptions& aReadOptions) {
  if (aSetup.Clipboard) aReadOptions.Set(QStringLiteral("clipboard"), QStringLiteral("1"));
  else if (!aReadOptions.Has(QStringLiteral("base-path")))
    aReadOptions.Set(QStringLiteral("base-path"), QFileInfo(aIn).absolutePath());
}

// IN by its extension; clipboard data always as HTML.
void ReadInput(const THtmlSetup& aSetup, const QString& aIn, const vlx::formats::TZVDocumentRef& aDocument,
               const TZVFormatOptions& aReadOptions, vlx::rtl::TReadWarnings& aWarnings) {
  if (!aSetup.Clipboard) {
    TZVFormatRegistry::Global().ReadFile(aIn, aDocument, aWarnings, aReadOptions);
    return;
  }
  vlx::rtl::TFileStream in(aIn, vlx::rtl::TFileStream::TMode::fmOpenRead);
  TZVFormatRegistry::Global().Read(QStringLiteral("html"), in, aDocument, aWarnings, aReadOptions);
}

int Usage() {
  Print(stderr, QStringLiteral("usage: docconv [-i key=value]... [-o key=value]... [--rtf-options=N] [--templates=0|1] "
                               "[--seed=N] [--header=F] [--footer=F] [--first-header=F] [--first-footer=F] "
                               "[--even-header=F] [--even-footer=F] [--winhelp] [--clipboard] [--converter=N] IN OUT\n"
                               "       docconv --list-converters\nformats: ") +
                    TZVFormatRegistry::Global().Names().join(QStringLiteral(", ")));
  return 2;
}

bool AddOption(TZVFormatOptions& aOptions, const QString& aText) {
  const qsizetype eq = aText.indexOf(u'=');
  if (eq <= 0) return false;
  aOptions.Set(aText.left(eq), aText.mid(eq + 1));
  return true;
}

bool IsHtmlFile(const QString& aFileName) {
  return aFileName.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
         aFileName.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
}

// The settings of an RTF output and the header and footer files, by their option names.
struct TRtfSetup {
  unsigned Options = vlx::formats::kZVRTFProgramOptions | 0x400u;  // with zvrtfSaveHeaderFooter
  bool Templates = true;
  std::uint64_t Seed = 1;
  QMap<QString, QString> HeaderFooterFiles;
  bool WinHelp = false;
};

const QStringList& HeaderFooterOptions() {
  static const QStringList names{QStringLiteral("header"),       QStringLiteral("footer"),
                                 QStringLiteral("first-header"), QStringLiteral("first-footer"),
                                 QStringLiteral("even-header"),  QStringLiteral("even-footer")};
  return names;
}

// "--name=value"; false for an unknown name or a bad number.
bool AddRtfOption(TRtfSetup& aSetup, const QString& aArg) {
  const qsizetype eq = aArg.indexOf(u'=');
  if (aArg == u"--winhelp") {
    aSetup.WinHelp = true;
    return true;
  }
  if (!aArg.startsWith(QStringLiteral("--")) || eq < 0) return false;
  const QString name = aArg.mid(2, eq - 2), value = aArg.mid(eq + 1);
  bool ok = true;
  if (name == u"rtf-options") aSetup.Options = value.toUInt(&ok);
  else if (name == u"templates") aSetup.Templates = value.toInt(&ok) != 0;
  else if (name == u"seed") aSetup.Seed = value.toULongLong(&ok);
  else if (HeaderFooterOptions().contains(name) && !value.isEmpty()) aSetup.HeaderFooterFiles.insert(name, value);
  else return false;
  return ok;
}

void SetUpLikeTheReport(vlx::model::TZVRootData& aData, const TRtfSetup& aSetup) {
  vlx::model::TZVDataRootProperties& props = *aData.RootProperties();
  props.UseStyleTemplates = aSetup.Templates;
  props.RTFOptions = vlx::formats::RTFOptionsFromInt(aSetup.Options);
  props.DocumentPixelsPerInch = 96;
}

// The Office converter options.
struct TOfficeSetup {
  int Converter = -1;
  bool ListConverters = false;
};

// "--converter=N" or "--list-converters"; false for any other argument (a bad number included).
bool AddOfficeOption(TOfficeSetup& aSetup, const QString& anArg) {
  if (anArg == u"--list-converters") {
    aSetup.ListConverters = true;
    return true;
  }
  if (!anArg.startsWith(QStringLiteral("--converter="))) return false;
  bool ok = false;
  aSetup.Converter = anArg.mid(int(qstrlen("--converter="))).toInt(&ok);
  return ok && aSetup.Converter >= 0;
}

void ListConverters() {
  vlx::formats::TZVOfficeConverter& converter = vlx::formats::ProgramOfficeConverter();
  Print(stdout, converter.GetImportFilter());
  Print(stdout, converter.GetExportFilter());
}

// aFile appended to aData through import converter aIndex; "ErrorCode <n>" printed when it fails.
bool ImportThroughConverter(const QString& aFile, vlx::model::TZVRootData& aData, int aIndex,
                            vlx::rtl::TReadWarnings& aWarnings) {
  vlx::formats::InstallRTFReading();
  aData.RootProperties()->UseStyleTemplates = true;
  vlx::formats::SetProgramRTFReadingSettings(
      *static_cast<vlx::formats::TZVRTFReaderProperties*>(aData.GetRTFProperties()));
  vlx::formats::TZVOfficeConverter& converter = vlx::formats::ProgramOfficeConverter();
  if (converter.ImportZV(aFile, aData, aIndex, aWarnings)) return true;
  Print(stderr, QStringLiteral("ErrorCode %1").arg(converter.ErrorCode()));
  return false;
}

QString MessageOf(const std::exception& e) {
  if (const auto* own = dynamic_cast<const vlx::rtl::Exception*>(&e)) return own->Message();
  return QString::fromUtf8(e.what());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  TZVFormatOptions readOptions, writeOptions;
  TRtfSetup rtf;
  TOfficeSetup office;
  THtmlSetup html;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (AddOfficeOption(office, arg)) continue;
    if (arg == u"-i" || arg == u"-o") {
      if (i + 1 >= args.size() || !AddOption(arg == u"-i" ? readOptions : writeOptions, args[++i])) return Usage();
    } else if (arg.startsWith(QStringLiteral("--"))) {
      if (!AddHtmlOption(html, arg) && !AddRtfOption(rtf, arg)) return Usage();
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      return Usage();
    } else {
      files.append(arg);
    }
  }
  if (office.ListConverters && files.isEmpty()) {
    ListConverters();
    return 0;
  }
  if (files.size() != 2) return Usage();

  // A DOCX output is set up as the report control too.
  const bool asReport = files[1].endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) ||
                        files[1].endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
  if (files[1].endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) &&
      !writeOptions.Has(QStringLiteral("zip-time")) && qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
    writeOptions.Set(QStringLiteral("zip-time"), qEnvironmentVariable("SOURCE_DATE_EPOCH"));
  // Identifiers made while reading (list ids) are the same on every run.
  vlx::model::SetZVEnvironment(std::make_shared<vlx::model::TZVSeededEnvironment>(asReport ? rtf.Seed : 1));
  vlx::model::TZVStyle sheet;
  // A file with templates alone should show them alone; the report keeps the standard ones.
  sheet.StyleTemplates().Clear();
  if (asReport && rtf.Templates) vlx::model::AddStandardStyleTemplates(sheet.StyleTemplates(), &sheet);
  // Formats with content read into (and write) a document; the dump then shows it after the sheet.
  vlx::model::TZVRootData data(&sheet);
  const vlx::formats::TZVFormat* in = html.Clipboard ? TZVFormatRegistry::Global().Find(QStringLiteral("html"))
                                                     : TZVFormatRegistry::Global().FindByFileName(files[0]);
  const vlx::formats::TZVFormat* out = TZVFormatRegistry::Global().FindByFileName(files[1]);
  const bool withDocument = (in && in->NeedsDocument) || (out && out->NeedsDocument) || office.Converter >= 0;
  const vlx::formats::TZVDocumentRef document{&sheet, withDocument ? &data : nullptr, withDocument ? &data : nullptr};
  // Pictures of an HTML output go beside it unless a folder is given.
  if (IsHtmlFile(files[1]) && !writeOptions.Has(QStringLiteral("path")))
    writeOptions.Set(QStringLiteral("path"), QFileInfo(files[1]).absolutePath());
  std::vector<std::unique_ptr<vlx::model::TZVRootData>> headersFooters;
  if (asReport) SetUpLikeTheReport(data, rtf);
  if (files[0].endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive)) {
    data.RootProperties()->UseStyleTemplates = true;
    if (!readOptions.Has(QStringLiteral("program"))) readOptions.Set(QStringLiteral("program"), QStringLiteral("1"));
    if (rtf.WinHelp) readOptions.Set(QStringLiteral("winhelp"), QStringLiteral("1"));
    if (!readOptions.Has(QStringLiteral("base-path")))
      readOptions.Set(QStringLiteral("base-path"), QFileInfo(files[0]).absolutePath() + u'/');
  }
  if (html.Clipboard || IsHtmlFile(files[0])) SetUpHtmlRead(html, files[0], readOptions);
  QString step = QStringLiteral("reading ") + files[0];
  vlx::rtl::TReadWarnings warnings;
  try {
    if (asReport)
      for (auto it = rtf.HeaderFooterFiles.cbegin(); it != rtf.HeaderFooterFiles.cend(); ++it) {
        step = QStringLiteral("reading ") + it.value();
        auto doc = std::make_unique<vlx::model::TZVRootData>(&sheet);
        SetUpLikeTheReport(*doc, rtf);
        TZVFormatRegistry::Global().ReadFile(it.value(), {&sheet, doc.get(), doc.get()}, warnings, readOptions);
        const int place = static_cast<int>(HeaderFooterOptions().indexOf(it.key()));
        using vlx::model::TZVHFType;
        const TZVHFType type = place < 2   ? TZVHFType::zvhftNormal
                               : place < 4 ? TZVHFType::zvhftFirstPage
                                           : TZVHFType::zvhftEvenPages;
        if (place % 2 == 0) data.RootProperties()->SetHeader(doc.get(), type);
        else data.RootProperties()->SetFooter(doc.get(), type);
        headersFooters.push_back(std::move(doc));
      }
    step = QStringLiteral("reading ") + files[0];
    if (office.Converter >= 0) {
      if (!ImportThroughConverter(files[0], data, office.Converter, warnings)) return 1;
    } else {
      ReadInput(html, files[0], document, readOptions, warnings);
    }
    step = QStringLiteral("writing ") + files[1];
    TZVFormatRegistry::Global().WriteFile(files[1], document, writeOptions);
  } catch (const std::exception& e) {
    Print(stderr, QStringLiteral("docconv: %1: %2").arg(step, MessageOf(e)));
    return 1;
  }
  return 0;
}
