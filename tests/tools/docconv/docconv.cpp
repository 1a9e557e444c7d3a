// docconv: converts a document between the formats of the registry, chosen by file extension.
//
//   docconv [-i key=value]... [-o key=value]... IN OUT
//
// -i gives an option to the reader of IN, -o one to the writer of OUT (the keys are the format's).
// OUT ".model.txt" writes the model's text dump (with the document after the sheet when IN has
// content: .zvf in its text or binary form, .txt). A failed read or write prints the step and the
// message to standard error and exits 1; a bad command line prints the usage and exits 2. Random
// numbers are seeded, so the output is the same on every run.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "document/formats/registry.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/rtl/exception.h"

namespace {

using vlx::formats::TZVFormatOptions;
using vlx::formats::TZVFormatRegistry;

void Print(FILE* aFile, const QString& aText) {
  const QByteArray bytes = (aText + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, bytes.size(), aFile);
}

int Usage() {
  Print(stderr, QStringLiteral("usage: docconv [-i key=value]... [-o key=value]... IN OUT\nformats: ") +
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

QString MessageOf(const std::exception& e) {
  if (const auto* own = dynamic_cast<const vlx::rtl::Exception*>(&e)) return own->Message();
  return QString::fromUtf8(e.what());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  TZVFormatOptions readOptions, writeOptions;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == u"-i" || arg == u"-o") {
      if (i + 1 >= args.size() || !AddOption(arg == u"-i" ? readOptions : writeOptions, args[++i])) return Usage();
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      return Usage();
    } else {
      files.append(arg);
    }
  }
  if (files.size() != 2) return Usage();

  // Identifiers made while reading (list ids) are the same on every run.
  vlx::model::SetZVEnvironment(std::make_shared<vlx::model::TZVSeededEnvironment>());
  vlx::model::TZVStyle sheet;
  // A file with templates alone should show them alone.
  sheet.StyleTemplates().Clear();
  // Formats with content read into (and write) a document; the dump then shows it after the sheet.
  vlx::model::TZVRootData data(&sheet);
  const vlx::formats::TZVFormat* in = TZVFormatRegistry::Global().FindByFileName(files[0]);
  const vlx::formats::TZVFormat* out = TZVFormatRegistry::Global().FindByFileName(files[1]);
  const bool withDocument = (in && in->NeedsDocument) || (out && out->NeedsDocument);
  const vlx::formats::TZVDocumentRef document{&sheet, withDocument ? &data : nullptr, withDocument ? &data : nullptr};
  // Pictures of an HTML output go beside it unless a folder is given.
  if (IsHtmlFile(files[1]) && !writeOptions.Has(QStringLiteral("path")))
    writeOptions.Set(QStringLiteral("path"), QFileInfo(files[1]).absolutePath());
  QString step = QStringLiteral("reading ") + files[0];
  try {
    TZVFormatRegistry::Global().ReadFile(files[0], document, readOptions);
    step = QStringLiteral("writing ") + files[1];
    TZVFormatRegistry::Global().WriteFile(files[1], document, writeOptions);
  } catch (const std::exception& e) {
    Print(stderr, QStringLiteral("docconv: %1: %2").arg(step, MessageOf(e)));
    return 1;
  }
  return 0;
}
