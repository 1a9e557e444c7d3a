// Template HTML tags: the HTML snippets an HTML-based template sets for embedded content, per
// content extension (only movies so far), kept in the template's "tags" folder one file per tag
// ("movie_mp4,webm.html", "movie.html" for every extension no other tag claims). Transient in the
// container: every request gets a new, empty list owned by the requester.
//
// Files are UTF-8 without a header (a byte-order mark and older Windows-1252 files are read too).
// SaveToFolder builds the new folder beside the old one and swaps it in, so a failed save keeps
// the tags that were there.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/rtl/exception.h"
#include "shared/vlx_service.h"

namespace vlx::services {

enum class TVlxCliServiceTemplateHtmlTagKind { vtkMovie = 0 };

struct TVlxCliServiceTemplateHtmlTag {
  TVlxCliServiceTemplateHtmlTagKind Kind = TVlxCliServiceTemplateHtmlTagKind::vtkMovie;
  // Empty: every extension no other tag claims.
  QStringList Extensions;
  QString Content;

  // Lower-cased and joined with ",".
  QString ExtensionsAsString() const;
  QStringList ExtensionsAsStringList() const;
  // Lower-cases, then splits at "," only (an item may be in double quotes).
  void ExtensionsFromString(const QString& aText);
  bool HasExtension(const QString& anExtension) const;
  // "Movie" (translated) or "Unknown".
  QString KindAsString() const;
  bool operator==(const TVlxCliServiceTemplateHtmlTag&) const = default;
};

// The built-in snippets: an embedded frame for "vimeo" and "youtube", a video element otherwise.
QString BuiltInMovieTagContent(const QString& anExtension);

class IVlxCliServiceTemplateHtmlTagList : public virtual IVlxService {
 public:
  virtual void AddItem(const TVlxCliServiceTemplateHtmlTag& anItem) = 0;
  virtual void Clear() = 0;
  virtual int Count() const = 0;
  // EListError "List index out of bounds (n)" outside 0 .. Count - 1.
  virtual void DeleteItem(int Index) = 0;
  // The list itself.
  virtual QList<TVlxCliServiceTemplateHtmlTag>& GetItems() = 0;
  // The first tag of the kind that has the extension (any case); else the last tag of the kind
  // without extensions; else the built-in snippet ('' for another kind).
  virtual QString GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind aTagKind, const QString& anExtension) = 0;
  // Index 0 .. Count; EListError outside.
  virtual void InsertItem(int Index, const TVlxCliServiceTemplateHtmlTag& anItem) = 0;
  // Clears, then reads every file of aFolder/tags whose name starts with the part "movie"; a
  // missing folder leaves the list empty. File errors raise EInOutError.
  virtual void LoadFromFolder(const QString& aFolder) = 0;
  // Replaces aFolder/tags by one file per tag in list order. "Internal Error: Unkonwn tag kind" for
  // a tag of another kind, and EInOutError for file errors; either leaves the old folder whole.
  virtual void SaveToFolder(const QString& aFolder) = 0;
};

class TVlxCliServiceTemplateHtmlTagList : public TVlxService, public IVlxCliServiceTemplateHtmlTagList {
  VLX_CLASS_NAME(TVlxCliServiceTemplateHtmlTagList)
 public:
  void AddItem(const TVlxCliServiceTemplateHtmlTag& anItem) override;
  void Clear() override;
  int Count() const override;
  void DeleteItem(int Index) override;
  QList<TVlxCliServiceTemplateHtmlTag>& GetItems() override;
  QString GetTagContentFor(TVlxCliServiceTemplateHtmlTagKind aTagKind, const QString& anExtension) override;
  void InsertItem(int Index, const TVlxCliServiceTemplateHtmlTag& anItem) override;
  void LoadFromFolder(const QString& aFolder) override;
  void SaveToFolder(const QString& aFolder) override;

  // A file name of the tags folder: false when it is no tag file; else its kind and extensions
  // (the part after the first "_" of the name without its last extension, split at ",").
  static bool ParseTagFileName(const QString& aFileName, TVlxCliServiceTemplateHtmlTagKind& aKind,
                               QStringList& anExtensions);
  // "movie", then "_" and the extensions joined with "," when there are any, then ".html"; one
  // file-name component whatever the extensions hold.
  static QString TagFileName(const TVlxCliServiceTemplateHtmlTag& aTag);

 private:
  QList<TVlxCliServiceTemplateHtmlTag> FList;
};

}  // namespace vlx::services
