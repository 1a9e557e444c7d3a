/*
 * Writes the HTML of movies, stored HTML code, image maps and topic separators to the stream of
 * the item context. The library-based writers go from the document data to its session and open
 * project, and look the item up there. A movie is first turned into a location and a kind, with
 * its file placed in the export's library folder where needed, and the tag is written last. An
 * image map is built by letting a picture writer fill a private buffer, which is then extended
 * with the map.
 */
#include "editing/items/vlx_item_html.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/connection/service_access.h"
#include "data/func/func_base.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/model/zvdata.h"
#include "editing/delimited_list.h"
#include "editing/hyperlinks.h"
#include "editing/items/imagemap_text.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/streams.h"
#include "services/strings.h"

namespace vlx::editing {

using namespace vlx::model;
using namespace vlx::formats;

const QString SLibFileCopyHint = QStringLiteral(
    "Make sure you are the owner of both the source and destination files and you have Read/Write "
    "permissions");
const QString SLibFileNameHint = QStringLiteral(
    "Make sure the file name only have valid characters and you have the proper permissions to access the file");

QString SLibFileSaveError(const QString& aPath) {
  return QStringLiteral("An error occurred while saving the file: \"%1\"").arg(aPath);
}

QString SLinkedFileMissing(const QString& aCaption) {
  return QStringLiteral(
             "An error occurred while including external library item \"%1\". The linked file doesn't exist on this "
             "system.")
      .arg(aCaption);
}

namespace {

// An empty result leaves the stream untouched, so callers need no test of their own.
void Write(TZVHTMLItemContext& c, const QByteArray& aBytes) {
  if (!aBytes.isEmpty()) c.Stream.WriteBytes(aBytes);
}

// Stored extensions may carry a leading dot; compared and used without it, lower case.
QString PlainExtension(const QString& anExtension) {
  QString ext = anExtension.trimmed().toLower();
  while (ext.startsWith(u'.')) ext.remove(0, 1);
  return ext;
}

// http, https or a relative location; anything else gives nothing.
QString SafeMovieLocation(const QString& aLocation) {
  const qsizetype colon = aLocation.indexOf(u':');
  if (colon < 0) return aLocation;
  const QString before = aLocation.left(colon);
  // A colon after a slash, question mark or hash belongs to the path, query or fragment, so
  // "a/b:c.mp4" still counts as relative. In "C:clip.mp4" the part before the colon is read as the
  // scheme "c" and the result is empty.
  if (before.contains(u'/') || before.contains(u'?') || before.contains(u'#')) return aLocation;
  const QString scheme = before.trimmed().toLower();
  return scheme == u"http" || scheme == u"https" ? aLocation : QString();
}

QString LibraryFolder(const TVlxItemGenerator& aGen) {
  QString folder = aGen.HtmlExportPath();
  // Either slash closes the folder name; an empty export path gives the relative folder "lib/".
  if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  return folder + QStringLiteral("lib/");
}

// aName inside the library folder (created); empty, with the warning A + E, when it cannot be.
QString LibraryTarget(const TVlxItemGenerator& aGen, const QString& aFolder, const QString& aName) {
  try {
    // mkpath also succeeds when the folder already exists, so later movies of the same export pass
    // here. A failure is thrown so that it ends in the same warning as an exception from the path
    // functions.
    if (!QDir().mkpath(aFolder)) throw rtl::EInOutError(aFolder);
    return rtl::ResolvePathInFolder(aFolder, rtl::SafeFileNameComponent(aName));
  } catch (const std::exception&) {
    aGen.LogWarning(SLibFileSaveError(aFolder + aName) + QStringLiteral(". ") + SLibFileNameHint);
    return {};
  }
}

QString HtmlTitleText(const QString& aText) {
  QString out = HtmlEscapeAttrW(aText);
  // Runs after the escaping; done before it, the ampersand of the numeric entity would be escaped
  // in turn.
  out.replace(QStringLiteral("&quot;"), QStringLiteral("&#34;"));
  return out;
}

}  // namespace

// Every early return comes before the single write at the end, so a failed copy leaves no partial
// movie tag in the output. The kind picks the template's tag: it starts as the plain extension, so
// a stored ".MP4" asks for "mp4".
void SaveMovieHtml(const TCustomZVItemInfo& anItem, TZVHTMLItemContext& c) {
  data::TVlxDataSession* session = ItemSessionOf(&c.Data);
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(session);
  data::TVlxProjectScope* project = session ? session->FindProjectScope() : nullptr;
  if (!gen.IsScriptHtml() || !project) return;
  const auto& movie = static_cast<const TVlxZVItemBase&>(anItem);
  const QString id = movie.GetTagAsString();
  if (id.isEmpty()) return;
  data::TVlxLibraryItems& library = project->LibraryItems();
  const QString folder = LibraryFolder(gen);
  const QString caption = library.GetItemCaption(id);
  const int source = library.GetItemSource(id);
  const int width = project->LibraryItemsMeta().GetItemMetaIntValue(id, QStringLiteral("width"), 320);
  const int height = project->LibraryItemsMeta().GetItemMetaIntValue(id, QStringLiteral("height"), 200);
  const QString ext = PlainExtension(library.GetItemExtension(id));
  QString kind = ext, location;
  switch (source) {
    case data::lisUrlLink: {
      location = library.GetItemUrlLink(id);
      // The strings service may be absent; a video page then keeps the kind taken from its
      // extension.
      auto strings = data::FindService<services::IVlxCliServiceStrings>();
      if (strings && strings->IsUrlVimeo(location)) kind = QStringLiteral("vimeo");
      else if (strings && strings->IsUrlYouTube(location)) kind = QStringLiteral("youtube");
      break;
    }
    case data::lisExternalFile: {
      const QString path = library.GetItemUrlFileAbsolute(id);
      if (path.isEmpty() || !QFileInfo(path).isFile()) {
        gen.LogWarning(SLinkedFileMissing(caption));
        return;
      }
      const QString fileName = QFileInfo(path).fileName();
      const QString target = LibraryTarget(gen, folder, fileName);
      if (target.isEmpty()) return;
      // QFile::copy does not overwrite, so a file already at the target has to go first.
      if (QFileInfo(target).exists() && !QFile::remove(target)) {
        gen.LogWarning(SLibFileSaveError(target) + QStringLiteral(". ") + SLibFileCopyHint);
        return;
      }
      if (!QFile::copy(path, target)) {
        gen.LogWarning(SLibFileSaveError(target) + QStringLiteral(". ") + SLibFileCopyHint);
        return;
      }
      gen.AddGeneratedFile(target);
      // The name is taken from the target, not from the source path, because LibraryTarget may
      // have changed it to make it a valid file name.
      location = QStringLiteral("lib/") + QFileInfo(target).fileName();
      break;
    }
    case data::lisIncluded: {
      // Caption "Intro" with extension "mp4" gives "Intro.mp4"; without an extension the caption
      // stands alone.
      const QString name = rtl::SafeFileNameComponent(ext.isEmpty() ? caption : caption + u'.' + ext);
      location = name;
      const std::optional<QByteArray> content = library.GetItemContent(id);
      // Without stored content no file is written and the location stays the bare name.
      if (content && !content->isEmpty()) {
        location = QStringLiteral("lib/") + name;
        // A CHM export gets the same "lib/" location in its tag, but the file is not written here.
        if (!gen.IsChm()) {
          const QString target = LibraryTarget(gen, folder, name);
          if (target.isEmpty()) return;
          QFile file(target);
          // write returns the number of bytes taken, so a short write counts as a failure just
          // like a file that cannot be opened.
          if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*content) != content->size()) {
            gen.LogWarning(SLibFileSaveError(target) + QStringLiteral(". ") + SLibFileNameHint);
            return;
          }
          gen.AddGeneratedFile(target);
        }
      }
      break;
    }
    // Other sources leave the location empty; the tag is still looked up by extension.
    default: break;
  }
  QString html = gen.MovieTagContent(kind);
  if (!html.isEmpty()) {
    html.replace(QStringLiteral("%LOCATION%"), HtmlEscapeAttrW(SafeMovieLocation(location)), Qt::CaseInsensitive);
    html.replace(QStringLiteral("%WIDTH%"), QString::number(width), Qt::CaseInsensitive);
    html.replace(QStringLiteral("%HEIGHT%"), QString::number(height), Qt::CaseInsensitive);
  }
  Write(c, html.toUtf8());
}

void SaveHtmlCodeHtml(const TCustomZVItemInfo& anItem, TZVHTMLItemContext& c) {
  data::TVlxDataSession* session = ItemSessionOf(&c.Data);
  data::TVlxProjectScope* project = session ? session->FindProjectScope() : nullptr;
  if (!project) return;
  const QString id = static_cast<const TVlxZVItemBase&>(anItem).GetTagAsString();
  if (id.isEmpty()) return;
  data::TVlxLibraryItems& library = project->LibraryItems();
  const int source = library.GetItemSource(id);
  // Stays empty for a source that is neither of the two handled below, and Write then adds
  // nothing.
  QString text;
  if (source == data::lisIncluded || source == -1) {
    text = library.GetItemContentAsText(id);
  } else if (source == data::lisExternalFile) {
    QFile file(library.GetItemUrlFileAbsolute(id));
    if (QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly)) {
      text = QString::fromUtf8(file.readAll());
    } else {
      const TVlxItemGenerator gen = TVlxItemGenerator::Of(session);
      // The warning needs a running generator; without one the missing file is passed over
      // silently.
      if (gen.Runs()) gen.LogWarning(SLinkedFileMissing(library.GetItemCaption(id)));
      return;
    }
  }
  Write(c, text.toUtf8());
}

// Walks the same records as LoadImageMapFromText, but ends at the first unknown letter or record
// cut short, without a notification, and keeps the areas made so far. The coordinates are passed
// on as text, since the stored corners, centre with radius and point pairs already have the order
// HTML expects.
QString TVlxZVItemImageMap::ConvertImageMapTextToHtml(const QString& anImageMapText, bool aXhtml,
                                                      const data::TVlxProjectScope* aProject) {
  const QStringList f = ReadStrictDelimitedList(anImageMapText, u'|');
  const qsizetype n = f.size();
  QString result;
  qsizetype k = 0;
  while (k < n) {
    const QString& kind = f[k];
    qsizetype values;  // after the kind: coordinates, title, link
    if (kind == u"R") values = 6;
    else if (kind == u"C") values = 5;
    else if (kind == u"P") values = k + 1 < n ? 1 + 2 * std::max(0, f[k + 1].toInt()) + 2 : 3;
    else break;
    // Also ends the walk at a "P" that is the last field: values is 3 there while no field is
    // left.
    if (n - k - 1 < values) break;
    QStringList coords;
    QString shape;
    if (kind == u"R") {
      shape = QStringLiteral("rect");
      coords = f.mid(k + 1, 4);
    } else if (kind == u"C") {
      shape = QStringLiteral("circle");
      coords = f.mid(k + 1, 3);
    } else {
      shape = QStringLiteral("poly");
      // Leaves out the count in front and the title and link behind. For three points values is 9,
      // so the six fields from k + 2 on are the coordinates.
      coords = f.mid(k + 2, values - 3);
    }
    const QString title = HtmlTitleText(f[k + values - 1]);
    QString target, extras;
    GetHyperlinkTargetExtraFromString(aProject, f[k + values], target, extras);
    // A refused target leaves the area in place with its shape and title, but with an empty href.
    if (!IsSafeLinkTarget(target)) target.clear();
    result += QStringLiteral("<area shape=\"%1\" coords=\"%2\"").arg(shape, HtmlEscapeAttrW(coords.join(u',')));
    result += QStringLiteral(" alt=\"%1\" title=\"%1\"").arg(title);
    result += QStringLiteral(" href=\"%1\" %2").arg(HtmlEscapeAttrW(target), extras);
    result += aXhtml ? QStringLiteral("/>") : QStringLiteral(">");
    k += values + 1;
  }
  return result;
}

void SaveImageMapHtml(const TCustomZVItemInfo& anItem, TZVHTMLItemContext& c,
                      const std::function<void(const TCustomZVItemInfo&, TZVHTMLItemContext&)>& aPictureWriter) {
  const QString tag = anItem.Tag;
  data::TVlxDataSession* session = ItemSessionOf(&c.Data);
  data::TVlxProjectScope* project = session ? session->FindProjectScope() : nullptr;
  const QString mapText =
      project ? project->LibraryItemsMeta().GetItemMetaStringValue(tag, QStringLiteral("imagemap"), QString())
              : QString();
  // The picture is written to a buffer of its own because its closing characters must be cut off
  // again before the usemap attribute can be added; the real stream gets the finished result.
  rtl::TBytesStream buffer;
  TZVHTMLItemContext picture{buffer,        c.Data,        c.ItemNo,      c.Text,
                             c.Path,        c.ImagePrefix, c.ImageSaveNo, c.CurrentFileColor,
                             c.SaveOptions, c.UseCSS,      c.Bullets,     c.ListBullets};
  if (aPictureWriter) aPictureWriter(anItem, picture);
  QByteArray img = buffer.Bytes();
  // Without a picture there is nothing that could refer to the map, so neither is written.
  if (img.isEmpty()) return;
  const bool xhtml = HasSaveOption(c.SaveOptions, TZVSaveOption::zvsoXHTML);
  // Removes the closing bracket and, in XHTML, the slash before it with or without its space. This
  // reopens the tag for the usemap attribute, and the tail closes it again in the matching form.
  if (img.endsWith('>')) img.chop(1);
  if (xhtml && img.endsWith(" /")) img.chop(2);
  else if (xhtml && img.endsWith('/')) img.chop(1);
  // The same escaped tag serves as usemap reference and as map name; the two must be equal for the
  // browser to connect them.
  const QString name = HtmlEscapeAttrW(tag);
  const QString tail = QStringLiteral(" usemap=\"#%1\"%2<map name=\"%1\">%3</map>")
                           .arg(name, xhtml ? QStringLiteral(" />") : QStringLiteral(">"),
                                TVlxZVItemImageMap::ConvertImageMapTextToHtml(mapText, xhtml, project));
  Write(c, img + tail.toUtf8());
}

void SaveHtmlSeparHtml(const TCustomZVItemInfo& anItem, TZVHTMLItemContext& c) {
  const QString text = static_cast<const TVlxZVItemBase&>(anItem).Text();
  Write(c, QStringLiteral("<br class=\"%1\" id=\"%2\"/>")
               .arg(QStringLiteral("_VlxHtmlSepar"), HtmlEscapeAttrW(text))
               .toUtf8());
  const TVlxItemGenerator gen = TVlxItemGenerator::Of(&c.Data);
  // The topic is the text without its last three characters: "abcdef" gives "abc". The lower bound
  // matters for shorter texts, because QString::left returns the whole string for a negative
  // length.
  if (gen.IsScriptHtml()) gen.SetCurrentTopic(text.left(std::max<qsizetype>(0, text.size() - 3)));
}

}  // namespace vlx::editing
