/*
 * Turns the finished run of the HTML generator into an e-book. While topics are cut, each tag
 * passes through AddHtmlPiece, where anchors are rewritten, and the cut options set in
 * DoBeforeSplitHtml decide how entities are decoded. After the scripts have run, DoAfterCompile
 * writes the cover, lets the base class finish, packs the files and only then deletes the
 * temporary ones. The steps share the run's list of generated files: what is not on it, nor among
 * the assets, does not reach the package.
 */
#include "generation/generator_epub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "data/library/func_library_items.h"
#include "document/formats/zip/zippacker.h"
#include "generation/generator_info.h"
#include "platform/di/container.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"
#include "services/graphics.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

namespace {

const QString kMimetypeName = QStringLiteral("mimetype");

// Writes the bytes to a new file; raises when it cannot.
void SaveBytes(const QString& aFileName, const QByteArray& aBytes) {
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
    throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write \"%s\": %s"), {aFileName, file.errorString()}));
}

}  // namespace

// Serves as the fallback in PackageFiles, for a run whose scripts wrote no such file.
const QByteArray& TVlxGeneratorEPub::MimetypeContent() {
  static const QByteArray content = QByteArrayLiteral("application/epub+zip");
  return content;
}

QString TVlxGeneratorEPub::GetHtmlExportPath() const { return OutputPath() + QStringLiteral("OEBPS/"); }

// Relies on CutHtml passing each tag in a call of its own, so a text starting with "<a" is a
// single tag. For example, <a name="x"> is stored as <a id="x">.
void TVlxGeneratorEPub::AddHtmlPiece(const QString& aKey, const QString& aText) {
  if (aText.size() >= 2 && aText.startsWith(QStringLiteral("<a"))) {
    QString text = aText;
    // The leading space keeps the search from matching the tail of a longer attribute name such as
    // "data-name=".
    const qsizetype at = text.indexOf(QStringLiteral(" name="), 0, Qt::CaseInsensitive);
    if (at >= 0) text.replace(at, 6, QStringLiteral(" id="));
    TVlxGeneratorBaseScriptHtml::AddHtmlPiece(aKey, text);
    return;
  }
  TVlxGeneratorBaseScriptHtml::AddHtmlPiece(aKey, aText);
}

void TVlxGeneratorEPub::DoBeforeSplitHtml() {
  // The base resets FCutEntities to fresh options, so the flag has to be set after this call or it
  // would be lost.
  TVlxGeneratorBaseScriptHtml::DoBeforeSplitHtml();
  FCutEntities.DecodeNoBreakSpace = true;
}

bool TVlxGeneratorEPub::DoBeforeCompile() {
  if (!TVlxGeneratorBaseScriptHtml::DoBeforeCompile()) return false;
  if (GetCustomSettingValue(QStringLiteral("BookId")).toString().isEmpty())
    Log(VlxTranslate("Unique book ID hasn't been defined. Using project title instead."),
        TVlxGeneratorLogType::ltWarning);
  return true;
}

bool TVlxGeneratorEPub::DoAfterCompile() {
  // The cover files must be on the generated list before PackageFiles reads it.
  GenerateCoverPicture();
  if (!TVlxGeneratorBaseScriptHtml::DoAfterCompile()) return false;
  // The result is held back so that the temporary files are deleted after a failed packing too.
  const bool packaged = PackageFiles();
  DeleteTemporaryFiles();
  return packaged;
}

// A cover that is unset or cannot be made costs a warning and not the run, hence no result.
void TVlxGeneratorEPub::GenerateCoverPicture() {
  const QString itemId = GetCustomSettingValue(QStringLiteral("CoverPicture")).toString();
  if (itemId.isEmpty()) {
    Log(VlxTranslate("No cover picture has been set: cover picture is displayed in most readers"),
        TVlxGeneratorLogType::ltWarning);
    return;
  }
  Log(VlxTranslate("Generating a cover picture as a JPEG file") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  const auto failed = [this] {
    Log(VlxTranslate("An error occurred while trying to convert the cover picture to JPEG"),
        TVlxGeneratorLogType::ltWarning);
  };
  std::optional<QByteArray> original;
  QByteArray jpeg;
  try {
    original = Scope().LibraryItems().GetItemContent(itemId);
    auto graphics = di::FindService<services::IVlxCliServiceGraphics>();
    // The conversion works in place on this copy; the original bytes are still needed for the
    // library copy below.
    jpeg = original ? *original : QByteArray();
    if (!original || original->isEmpty() || !graphics || !graphics->ConvertPictureToJpeg(&jpeg)) {
      failed();
      return;
    }
  } catch (const std::exception& e) {
    LogException(e);
    failed();
    return;
  }
  // If the second file fails, the cover written before it stays on the list and is still packed.
  try {
    const QString exportPath = GetHtmlExportPath();
    QDir().mkpath(exportPath);
    const QString cover = exportPath + QStringLiteral("_cover.jpg");
    SaveBytes(cover, jpeg);
    AddGeneratedFile(cover);
    // The library's own copy keeps the item's bytes, so its extension tells their type.
    const QString lib = exportPath + QStringLiteral("lib/");
    QDir().mkpath(lib);
    const QString copy = lib + rtl::SafeFileNameComponent(Scope().LibraryItems().GetItemCaption(itemId) + u'.' +
                                                          Scope().LibraryItems().GetItemExtension(itemId));
    SaveBytes(copy, *original);
    AddGeneratedFile(copy);
  } catch (const std::exception& e) {
    LogException(e);
    failed();
  }
}

bool TVlxGeneratorEPub::PackageFiles() {
  Log(VlxTranslate("Building EPub file") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  // The closing slash makes the prefix test match whole folder names: with root "/tmp/out/", the
  // file "/tmp/out/OEBPS/a.html" becomes entry "OEBPS/a.html", while "/tmp/out2/a.html" is left
  // out.
  const QString root = QFileInfo(OutputPath()).canonicalFilePath() + u'/';
  QByteArray mimetype = MimetypeContent();
  QStringList names;
  QHash<QString, QString> sources;  // entry name -> file
  const auto take = [&](const QString& aPath) {
    const std::optional<QString> resolved = ResolveOutputPath(aPath);
    if (!resolved || !resolved->startsWith(root) || !QFileInfo(*resolved).isFile()) return;
    const QString name = resolved->mid(root.size());
    // The run's own file replaces the default content, unless it cannot be opened. It stays out of
    // the names because it is added separately, ahead of them.
    if (name == kMimetypeName) {
      QFile file(*resolved);
      if (file.open(QIODevice::ReadOnly)) mimetype = file.readAll();
      return;
    }
    if (name.endsWith(QStringLiteral(".epub"), Qt::CaseInsensitive) || name == kOutputManifestName ||
        sources.contains(name))
      return;
    // The list keeps the order of the entries, which the hash does not.
    names << name;
    sources.insert(name, *resolved);
  };
  // A file that is both generated and an asset is taken once, at its place among the generated
  // files.
  for (const QString& path : GeneratorInfo().GeneratedFiles()) take(path);
  for (const QString& path : GeneratorInfo().AssetsList()) take(OutputPath() + path);

  // Entries carry the environment's clock, so a fixed clock gives the same bytes every run.
  formats::TZVZipPacker packer([] { return rtl::DateTimeToQDateTime(rtl::Environment().Now()); });
  Log(VlxTranslate("Saving EPub file") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
  // Failures end here as a logged error and false, so DoAfterCompile still gets to delete the
  // temporary files.
  try {
    if (!WriteWholeOutput(FileName(), [&](const QString& aPartial) {
          if (!packer.CreateZipFile(aPartial))
            throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot create \"%s\""), {FileName()}) +
                                   (OutputFileProblem(aPartial).isEmpty()
                                        ? QString()
                                        : QStringLiteral(": ") + OutputFileProblem(aPartial)));
          bool ok = packer.AddStored(kMimetypeName.toUtf8(), mimetype);
          // Stops at the first entry that fails. With three files the progress reads 33, 66 and
          // 100 percent.
          for (qsizetype i = 0; ok && i < names.size(); ++i) {
            ok = packer.AddFile(names[i].toUtf8(), sources.value(names[i]));
            Log(rtl::Format(VlxTranslate("Progress: %d%%"), {int((i + 1) * 100 / names.size())}),
                TVlxGeneratorLogType::ltVolatile);
          }
          // Close comes first in the test so that the archive is closed even when an entry has
          // failed.
          if (!packer.Close() || !ok)
            throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write \"%s\""), {FileName()}));
          return true;
        }))
      return false;
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while saving the file: \"%s\""), {rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  return true;
}

}  // namespace vlx::generation
