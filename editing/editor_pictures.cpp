// The editor helper's picture handlers of HTML saves while a script HTML generator runs: library
// pictures go into the export's "lib" folder (DoOnHTMLSaveImage), other pictures (backgrounds,
// bullets) too (DoOnSaveImage2). File failures become warnings of the generator's log.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/library/func_library_items.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "document/model/zvitems.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "services/graphics.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::editing {

using namespace vlx::model;
using data::IVlxRunningGenerator;
using data::TVlxGeneratorLogType;

namespace {

// These constants stay in the source language. They are translated only when a warning is logged,
// before the picture's caption or path takes the place of %s.
const char* const kSaveFileError = "An error occurred while saving the file: \"%s\"";  // A
const char* const kOwnerHint =                                                         // B
    "Make sure you are the owner of both the source and destination files and you have Read/Write permissions";
const char* const kMissingLinkedFile =  // C
    "An error occurred while including external library item \"%s\". The linked file doesn't exist on this system.";
const char* const kOptimizeError =
    "An error occurred while optimizing picture \"%s\". This picture won't be optimized.";  // D
const char* const kNameHint =                                                               // E
    "Make sure the file name only have valid characters and you have the proper permissions to access the file";

// The running generator when it exports HTML for scripts.
IVlxRunningGenerator* HtmlScriptGenerator(data::TVlxDataSession& aSession) {
  // Null covers both no running generator and one of another kind, so the handlers need a single
  // test before they leave the picture to the default saving.
  IVlxRunningGenerator* generator = aSession.RunningGenerator();
  return generator && generator->IsHtmlScriptGenerator() ? generator : nullptr;
}

// The format is translated while it still holds its %s, so the lookup sees the constant text and
// not one with a path in it. The hint is translated separately and joined on.
void LogWarning(IVlxRunningGenerator& aGenerator, const QString& aFormat, const QString& aArg, const char* aHint) {
  aGenerator.Log(
      rtl::Format(VlxTranslate(aFormat.toUtf8().constData()), {aArg}) + QStringLiteral(". ") + VlxTranslate(aHint),
      TVlxGeneratorLogType::ltWarning);
}

QString WithDelimiter(const QString& aPath) { return aPath.isEmpty() || aPath.endsWith(u'/') ? aPath : aPath + u'/'; }

// True when aFile resolves inside aRoot (both through their real paths; aFile need not exist).
bool ResolvesUnder(const QString& aRoot, const QString& aFile) {
  // canonicalFilePath gives an empty string for a path that does not exist, so the root and the
  // file's folder must be there before the call. The handlers create the folder first for this
  // reason.
  const QString root = QFileInfo(aRoot).canonicalFilePath();
  const QFileInfo file(aFile);
  const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  if (root.isEmpty() || folder.isEmpty()) return false;
  // A link is judged by where it leads, and one that leads nowhere gives an empty target and
  // false. For other names the real folder is joined with the file name, since the file itself may
  // not have been written yet.
  const QString target =
      QFileInfo(aFile).isSymLink() ? QFileInfo(aFile).canonicalFilePath() : folder + u'/' + file.fileName();
  // The slash after the root keeps a sibling folder out: with root "/out", the file
  // "/output/a.png" begins with "/out" but not with "/out/".
  return !target.isEmpty() && target.startsWith(WithDelimiter(root));
}

}  // namespace

// Makes one path component of a name: "Q1/Q2.png" becomes "Q1_Q2.png". An empty result means that
// no usable name is left, and callers must not join it to a folder.
QString LibFileNameComponent(const QString& aName) {
  QString result;
  result.reserve(aName.size());
  for (const QChar c : aName)
    result += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? u'_' : c;
  // A picture with neither caption nor extension arrives here as "." and is turned down.
  if (result.isEmpty() || result == u"." || result == u"..") return QString();
  return result;
}

// The item's library source decides the result: an address becomes the location as it is, a linked
// file is copied, and included content is written out. The folder comes from the generator's
// export path, so aPath plays no part.
void TVlxEditorHelper::DoOnHTMLSaveImage(TCustomZVData& aData, int aItemNo, const QString& aPath,
                                         TColor aBackgroundColor, QString& aLocation, bool& aDoDefault) {
  aDoDefault = true;
  IVlxRunningGenerator* generator = HtmlScriptGenerator(FSession);
  data::TVlxProjectScope* project = FSession.FindProjectScope();
  // The index is tested before GetItem uses it. Leaving here or on an empty id keeps aDoDefault
  // true, so the caller's own saving goes ahead.
  if (aItemNo < 0 || aItemNo >= aData.ItemCount() || !generator || !project) return;
  data::TVlxLibraryItems& items = project->LibraryItems();
  const QString id = aData.GetItem(aItemNo)->ItemText;
  if (id.isEmpty()) return;
  const QString caption = items.GetItemCaption(id);
  aDoDefault = false;
  // Every road below that writes nothing leaves no location (no link to a file that is not there).
  aLocation.clear();
  const QString exportRoot = WithDelimiter(generator->GetHtmlExportPath());
  const QString folder = exportRoot + QStringLiteral("lib/");
  // Also tells the end of the method whether a file was written: it stays empty for addresses and
  // for the roads that give up early, and finish empties it on failure.
  QString target;
  // Both file roads end here: the written file's location, else the save warning and no file.
  auto finish = [&](bool aWritten, const QString& aName, const char* aHint) {
    if (aWritten) {
      aLocation = QStringLiteral("lib/") + aName;
      return;
    }
    aLocation.clear();
    // The warning quotes target, so it has to be logged before target is cleared.
    LogWarning(*generator, QString::fromLatin1(kSaveFileError), target, aHint);
    target.clear();
  };
  switch (items.GetItemSource(id)) {
    case data::lisUrlLink: aLocation = items.GetItemUrlLink(id); break;
    case data::lisExternalFile: {
      const QString source = items.GetItemUrlFileAbsolute(id);
      if (!QFileInfo(source).isFile()) {
        generator->Log(rtl::Format(VlxTranslate(kMissingLinkedFile), {caption}), TVlxGeneratorLogType::ltWarning);
        break;
      }
      const QString name = LibFileNameComponent(QFileInfo(source).fileName());
      target = folder + name;
      bool copied = false;
      // The order matters: mkpath must have made the folder before ResolvesUnder can find its real
      // path.
      if (!name.isEmpty() && QDir().mkpath(folder) && ResolvesUnder(exportRoot, target)) {
        // QFile::copy does not overwrite, so an earlier regular file of this name is removed
        // first. A link is left alone; the exists test below then refuses the copy.
        if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink()) QFile::remove(target);
        copied = !QFileInfo::exists(target) && QFile::copy(source, target);
      }
      finish(copied, name, kOwnerHint);
      break;
    }
    case data::lisIncluded: {
      // For this CHM setting the item needs an explicit size, so a width or height of 0 is filled
      // with the picture's own at the document's resolution. The two are independent: with w = 0
      // and h = 80 only the width is set.
      auto* picture = dynamic_cast<TZVGraphicItemInfo*>(aData.GetItem(aItemNo));
      if (picture && generator->IsChmGenerator() &&
          generator->CustomSettingIsTrue(QStringLiteral("SaveImgSizeAsInches"))) {
        const int ppi = aData.GetDocumentPixelsPerInch();
        std::int32_t w = 0, h = 0;
        picture->GetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth, w);
        picture->GetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight, h);
        if (w == 0)
          picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageWidth,
                                       picture->GetImageWidth(aData.GetZVStyle(), ppi));
        if (h == 0)
          picture->SetExtraIntProperty(TZVExtraItemProperty::zvepImageHeight,
                                       picture->GetImageHeight(aData.GetZVStyle(), ppi));
      }
      QString ext = items.GetItemExtension(id);
      std::optional<QByteArray> content = items.GetItemContent(id);
      // Without content there is no warning, just an empty location.
      if (!content) break;
      const bool compress = project->ProjectsMeta().GetItemMetaBoolValue(FSession.CurrentProjectId(),
                                                                         QStringLiteral("CompressIncludedPics"), true);
      if (compress) {
        if (FSvcGraphics) {
          // The optimizer works on a copy, so if it throws halfway the stored bytes are still
          // whole. The catch only logs, and the picture is then written unoptimized.
          QByteArray optimized = *content;
          try {
            ext = FSvcGraphics->OptimizePicture(ext, &optimized);
            *content = optimized;
          } catch (const std::exception& e) {
            generator->Log(
                rtl::Format(VlxTranslate(kOptimizeError), {caption}) +
                    rtl::Format(QStringLiteral(" %s: %s"), {rtl::ExceptionClassName(e), rtl::ExceptionMessage(e)}),
                TVlxGeneratorLogType::ltWarning);
          }
        }
      } else if (ext.isEmpty() && FSvcGraphics) {
        services::TVlxGraphicClass cls;
        FSvcGraphics->FindGraphicClass(content->constData(), content->size(), cls, ext);
      }
      // The dot is added again when the name is built, so ".png" and "png" both make "Logo.png"
      // from the caption "Logo".
      if (ext.startsWith(u'.')) ext.remove(0, 1);
      const QString name = LibFileNameComponent(caption + u'.' + ext);
      target = folder + name;
      bool saved = false;
      // ResolvesUnder accepts a link that leads to a place inside the export, but opening it would
      // write through to the file it points to, so links are refused separately.
      if (!name.isEmpty() && QDir().mkpath(folder) && ResolvesUnder(exportRoot, target) &&
          !QFileInfo(target).isSymLink()) {
        QFile file(target);
        // Truncate replaces an older file of the same name. Comparing the count with the size
        // catches a short write as well as the -1 of a failed one.
        saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(*content) == content->size();
      }
      finish(saved, name, kNameHint);
      break;
    }
    // Any other source ends with an empty location and no default saving.
    default: break;
  }
  // Only a file that was written joins the run's files (the clean-up reads an empty path as a folder).
  if (!target.isEmpty()) generator->AddGeneratedFile(target);
}

// Unlike DoOnHTMLSaveImage, this handler turns the default saving off only after the picture is
// saved, so a refused name still leaves the picture to the caller. Neither aPath nor aImagePrefix
// affects the name.
void TVlxEditorHelper::DoOnSaveImage2(TCustomZVData& aData, int aItemNo, const TZVGraphic& aGraphic,
                                      TZVSaveFormat aFormat, const QString& aPath, const QString& aImagePrefix,
                                      int& aImageSaveNo, QString& aLocation, bool& aDoDefault) {
  aDoDefault = true;
  IVlxRunningGenerator* generator = HtmlScriptGenerator(FSession);
  if (aFormat != TZVSaveFormat::zvsfHTML || !generator) return;
  const QString exportRoot = WithDelimiter(generator->GetHtmlExportPath());
  const QString folder = exportRoot + QStringLiteral("lib/");
  // The result needs no test here: if the folder could not be made, ResolvesUnder finds no real
  // path for it and the warning follows.
  QDir().mkpath(folder);
  const QString ext = u'.' + GlobalGraphicHandler().GetGraphicExt(aGraphic);
  const QString path = aData.GetNextFileName(QString(), folder, ext, aImageSaveNo, false);
  const QString name = QFileInfo(path).fileName();
  if (name.isEmpty() || !ResolvesUnder(exportRoot, path)) {
    LogWarning(*generator, QString::fromLatin1(kSaveFileError), path, kNameHint);
    return;
  }
  GlobalGraphicHandler().SaveToFile(aGraphic, path);
  aLocation = QStringLiteral("lib/") + name;
  aDoDefault = false;
  // The two lists take different forms of the path: for an export to "/out" the generated file is
  // "/out/lib/a.png" and the asset is "lib/a.png".
  generator->AddGeneratedFile(exportRoot + aLocation);
  generator->AddAssetFile(aLocation);
}

}  // namespace vlx::editing
