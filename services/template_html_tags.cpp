/*
 * Keeps an ordered list of HTML snippets for movie content and stores it as one file per tag. Kind
 * and extensions live only in the file name, so ParseTagFileName and TagFileName must change
 * together; the file body is just the snippet. Lookup goes from a tag that names the extension, to
 * a tag without extensions, to the built-in snippet. Loading replaces the list, while saving
 * writes a complete new folder before it touches the old one.
 */
#include "services/template_html_tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/rtl/safepaths.h"
#include "platform/rtl/text_encoding.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::services {

namespace {

const QString kTagsFolder = QStringLiteral("tags");
const QString kMoviePart = QStringLiteral("movie");

// Comma-separated items, strictly delimited; an item starting with a double quote runs to its
// closing quote (doubled quotes inside stand for one).
QStringList SplitExtensions(const QString& aText) {
  QStringList items;
  qsizetype p = 0;
  const qsizetype n = aText.size();
  while (p < n) {
    QString item;
    // Text between the closing quote and the next comma is added to the item: "a,b"c,d gives the
    // items a,bc and d. An unclosed quote runs to the end of the text. Blanks are kept.
    if (aText[p] == u'"') {
      for (++p; p < n; ++p) {
        if (aText[p] != u'"') {
          item += aText[p];
        } else if (p + 1 < n && aText[p + 1] == u'"') {
          item += u'"';
          ++p;
        } else {
          ++p;
          break;
        }
      }
    }
    while (p < n && aText[p] != u',') item += aText[p++];
    items << item;
    // A trailing comma stands for one more, empty item: "mp4," gives "mp4" and "". Empty text
    // gives no items at all.
    if (p < n && ++p == n) items << QString();
  }
  return items;
}

[[noreturn]] void RaiseIO(const QString& aWhat, const QString& aPath) {
  throw rtl::EInOutError(QStringLiteral("%1: \"%2\"").arg(aWhat, QDir::toNativeSeparators(aPath)));
}

// aLast is inclusive. DeleteItem passes Count() - 1, which is -1 for an empty list and so rejects
// every index; InsertItem passes Count() to allow appending at the end.
void CheckIndex(int anIndex, int aLast) {
  if (anIndex < 0 || anIndex > aLast)
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(anIndex));
}

}  // namespace

QString TVlxCliServiceTemplateHtmlTag::ExtensionsAsString() const { return ExtensionsAsStringList().join(u','); }

QStringList TVlxCliServiceTemplateHtmlTag::ExtensionsAsStringList() const {
  QStringList list;
  list.reserve(Extensions.size());
  for (const QString& ext : Extensions) list << ext.toLower();
  return list;
}

void TVlxCliServiceTemplateHtmlTag::ExtensionsFromString(const QString& aText) {
  Extensions = SplitExtensions(aText.toLower());
}

bool TVlxCliServiceTemplateHtmlTag::HasExtension(const QString& anExtension) const {
  return Extensions.contains(anExtension, Qt::CaseInsensitive);
}

QString TVlxCliServiceTemplateHtmlTag::KindAsString() const {
  return Kind == TVlxCliServiceTemplateHtmlTagKind::vtkMovie ? VlxTranslate("Movie") : QStringLiteral("Unknown");
}

// The %WIDTH%, %HEIGHT% and %LOCATION% markers are returned as they stand, for the caller to fill.
QString BuiltInMovieTagContent(const QString& anExtension) {
  if (anExtension.compare(u"vimeo", Qt::CaseInsensitive) == 0 ||
      anExtension.compare(u"youtube", Qt::CaseInsensitive) == 0)
    return QStringLiteral(
        "<iframe width=\"%WIDTH%\" height=\"%HEIGHT%\" src=\"%LOCATION%\" frameborder=\"0\" allowfullscreen=\"true\" "
        "allow=\"accelerometer; autoplay; encrypted-media; fullscreen; gyroscope; picture-in-picture\"></iframe>");
  return QStringLiteral(
      "<video width=\"%WIDTH%\" height=\"%HEIGHT%\" controls><source src=\"%LOCATION%\">Your browser does not support "
      "the video tag.</video>");
}

void TVlxCliServiceTemplateHtmlTagList::AddItem(const TVlxCliServiceTemplateHtmlTag& anItem) { FList.append(anItem); }
void TVlxCliServiceTemplateHtmlTagList::Clear() { FList.clear(); }
int TVlxCliServiceTemplateHtmlTagList::Count() const { return static_cast<int>(FList.size()); }

void TVlxCliServiceTemplateHtmlTagList::DeleteItem(int Index) {
  CheckIndex(Index, Count() - 1);
  FList.removeAt(Index);
}

QList<TVlxCliServiceTemplateHtmlTag>& TVlxCliServiceTemplateHtmlTagList::GetItems() { return FList; }

void TVlxCliServiceTemplateHtmlTagList::InsertItem(int Index, const TVlxCliServiceTemplateHtmlTag& anItem) {
  CheckIndex(Index, Count());
  FList.insert(Index, anItem);
}

QString TVlxCliServiceTemplateHtmlTagList::GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind aTagKind,
                                                            const QString& anExtension) {
  QString result =
      aTagKind == TVlxCliServiceTemplateHtmlTagKind::vtkMovie ? BuiltInMovieTagContent(anExtension) : QString();
  for (const TVlxCliServiceTemplateHtmlTag& tag : FList) {
    if (tag.Kind != aTagKind) continue;
    // A tag without extensions only changes the fallback, and the scan goes on because a later tag
    // may name the extension. With a catch-all A followed by B for "mp4", "mp4" gives B and "webm"
    // gives A.
    if (tag.Extensions.isEmpty()) result = tag.Content;
    else if (tag.HasExtension(anExtension)) return tag.Content;
  }
  return result;
}

// On false neither output is changed. The file's own extension is not checked, so "movie.txt"
// counts as a tag file too.
bool TVlxCliServiceTemplateHtmlTagList::ParseTagFileName(const QString& aFileName,
                                                         TVlxCliServiceTemplateHtmlTagKind& aKind,
                                                         QStringList& anExtensions) {
  QString base = aFileName;
  const qsizetype dot = base.lastIndexOf(u'.');
  if (dot >= 0) base.truncate(dot);
  const QStringList parts = base.split(u'_');
  if (parts.isEmpty() || parts[0].compare(kMoviePart, Qt::CaseInsensitive) != 0) return false;
  aKind = TVlxCliServiceTemplateHtmlTagKind::vtkMovie;
  // "movie_mp4,webm.html" gives "mp4" and "webm". Only the part up to a second "_" is read, so
  // "movie_mp4_x.html" gives just "mp4".
  anExtensions = parts.size() > 1 ? SplitExtensions(parts[1]) : QStringList();
  return true;
}

QString TVlxCliServiceTemplateHtmlTagList::TagFileName(const TVlxCliServiceTemplateHtmlTag& aTag) {
  QString name = kMoviePart;
  if (!aTag.Extensions.isEmpty()) name += u'_' + aTag.Extensions.join(u',');
  return rtl::SafeFileNameComponent(name + QStringLiteral(".html"));
}

void TVlxCliServiceTemplateHtmlTagList::LoadFromFolder(const QString& aFolder) {
  FList.clear();
  const QDir tags(QDir(aFolder).filePath(kTagsFolder));
  if (!tags.exists()) return;
  // Sorting by name makes the list order, and so the first match in GetTagContentFor, independent
  // of the file system. The order the list had when saved is not restored.
  for (const QFileInfo& entry : tags.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
    TVlxCliServiceTemplateHtmlTag tag;
    if (!ParseTagFileName(entry.fileName(), tag.Kind, tag.Extensions)) continue;
    QFile file(entry.filePath());
    // The tags read before the failing file stay in the list when this throws.
    if (!file.open(QIODevice::ReadOnly)) RaiseIO(QStringLiteral("Cannot open file"), entry.filePath());
    tag.Content = rtl::DecodeTextBytes(file.readAll());
    FList.append(tag);
  }
}

void TVlxCliServiceTemplateHtmlTagList::SaveToFolder(const QString& aFolder) {
  const QString target = QDir(aFolder).filePath(kTagsFolder);
  // The unique suffix keeps the working folders from clashing with leftovers of another save. Both
  // sit beside the target, so the renames below stay within one parent folder.
  const QString suffix = QUuid::createUuid().toString(QUuid::Id128);
  const QString fresh = target + QStringLiteral(".new-") + suffix;
  const QString old = target + QStringLiteral(".old-") + suffix;
  if (!QDir().mkpath(fresh)) RaiseIO(QStringLiteral("Cannot create folder"), fresh);
  try {
    for (const TVlxCliServiceTemplateHtmlTag& tag : FList) {
      // TagFileName writes "movie" whatever the kind, so another kind has to be stopped here.
      if (tag.Kind != TVlxCliServiceTemplateHtmlTagKind::vtkMovie)
        throw rtl::Exception(QStringLiteral("Internal Error: Unkonwn tag kind"));
      const QString path = QDir(fresh).filePath(TagFileName(tag));
      QFile file(path);
      const QByteArray bytes = tag.Content.toUtf8();
      // flush() brings out errors of buffered writes now, while the old folder is still in place.
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        RaiseIO(QStringLiteral("Cannot write file"), path);
    }
    // The old folder is moved aside rather than deleted, so that it can be put back if the second
    // rename fails.
    const bool hadOld = QFileInfo(target).exists();
    if (hadOld && !QDir().rename(target, old)) RaiseIO(QStringLiteral("Cannot replace folder"), target);
    if (!QDir().rename(fresh, target)) {
      if (hadOld) QDir().rename(old, target);
      RaiseIO(QStringLiteral("Cannot replace folder"), target);
    }
    // Runs only once the new folder is in place. The result is ignored: a leftover ".old-" folder
    // does not make the save fail.
    if (hadOld) QDir(old).removeRecursively();
  } catch (...) {
    // Unwinding has already closed the file being written, so the unfinished folder can be
    // removed, also on Windows. The caller gets the original exception.
    QDir(fresh).removeRecursively();
    throw;
  }
}

}  // namespace vlx::services
