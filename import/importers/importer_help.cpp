/*
 * Turns a parsed table of contents into project topics and fills them with the pages it names.
 * AddTocToProject runs two passes over the same pre-order list: CreateTopics makes and nests the
 * topics and stores their ids in the tree, then ImportPages reads each page and resolves its links
 * against those ids. The derived importers supply the topic for an entry and the path of its page.
 * Warnings gather in FWarnings until they are shown together.
 */
#include "import/importers/importer_help.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editing_session.h"
#include "editing/hyperlinks.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "import/common/work_folder.h"
#include "import/importers/importer_topics_p.h"
#include "platform/rtl/format.h"
#include "services/user_notification.h"
#include "shared/utils/vlx_text.h"

namespace vlx::import {

namespace {

// The same text style without the link.
std::int32_t PlainVariant(editing::TCustomZediVeru& anEditor, std::int32_t aStyleNo) {
  model::TZVStyle* style = anEditor.Style();
  if (!style || aStyleNo < 0 || aStyleNo >= style->TextStyles().Count()) return aStyleNo;
  // The change is made on a copy, because the style in the list may be in use by other text that
  // has to stay a link.
  model::TFontInfo plain(nullptr);
  plain.Assign(style->TextStyles()[aStyleNo]);
  if (!plain.Jump()) return aStyleNo;
  plain.SetJump(false);
  return style->TextStyles().FindSuchStyleEx(aStyleNo, plain, model::TZVFontInfoProperties::Full());
}

// A bracket of the data-aware controls of every group.
struct TDataControlsBracket {
  explicit TDataControlsBracket(data::TmodDataConnection& aConnection) : Connection(aConnection) {
    Connection.BeginUpdateDataControls(data::dcgAll);
  }
  // Ending the update in the destructor keeps the calls paired even when an exception leaves the
  // import.
  ~TDataControlsBracket() { Connection.EndUpdateDataControls(data::dcgAll); }
  data::TmodDataConnection& Connection;
  // A copy would end the same update a second time.
  TDataControlsBracket(const TDataControlsBracket&) = delete;
  TDataControlsBracket& operator=(const TDataControlsBracket&) = delete;
};

// aRelative below aFolder, each part matched without regard to case (an exact match first).
QString FindIgnoringCase(const QString& aFolder, const QString& aRelative) {
  QString current = aFolder;
  for (const QString& part : aRelative.split(u'/', Qt::SkipEmptyParts)) {
    if (!current.endsWith(u'/')) current += u'/';
    // The exact name is tried first, so on a file system that tells "A.htm" from "a.htm" the one
    // really named is taken. Only then is the folder listed; a single part without a match ends
    // the search with an empty result.
    if (QFileInfo::exists(current + part)) {
      current += part;
      continue;
    }
    const QStringList names = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const auto match = std::find_if(names.begin(), names.end(), [&](const QString& aName) {
      return aName.compare(part, Qt::CaseInsensitive) == 0;
    });
    if (match == names.end()) return {};
    current += *match;
  }
  return current;
}

}  // namespace

// Finds the file an entry names, trying the name as written and then percent-decoded: "a%20b.htm"
// is also looked for as "a b.htm". Every candidate must pass ConfinedPath before the disk is
// searched, so one refused form ends the lookup with a warning, even if the other form would have
// matched.
QString TVlxHelpImporter::MaterialFile(const QString& aFolder, const QString& aName) {
  QStringList candidates{aName};
  if (aName.contains(u'%')) candidates << QUrl::fromPercentEncoding(aName.toUtf8());
  QStringList paths;
  for (const QString& name : candidates) {
    QString reason;
    const std::optional<QString> path = ConfinedPath(aFolder, name, &reason);
    if (!path) {
      FWarnings << reason;
      return {};
    }
    paths << *path;
  }
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (QFileInfo(paths[i]).isFile()) return paths[i];
    QString relative = candidates[i];
    // FindIgnoringCase splits at forward slashes only, so a name with backslashes would otherwise
    // be taken as one part.
    relative.replace(u'\\', u'/');
    const QString found = FindIgnoringCase(aFolder, relative);
    // The names found are the folder's own entries, but one of them may be a link.
    if (!found.isEmpty() && QFileInfo(found).isFile())
      if (const std::optional<QString> path = ConfinedPath(aFolder, found.mid(aFolder.size()))) return *path;
  }
  return {};
}

TVlxHelpImporter::TVlxHelpImporter(const TVlxImportContext& aContext, const QString& aFileName,
                                   THelpLinkFlavour aFlavour)
    : TVlxImporterBase(aContext, aFileName), FFlavour(aFlavour) {}

void ReportSkippedParts(services::IVlxCliServiceUserNotification* aNotification, const QString& aFile,
                        QStringList& aWarnings) {
  if (aWarnings.isEmpty()) return;
  QString text = rtl::Format(QStringLiteral("Some parts of \"%s\" were left out:"), {aFile});
  // A hostile file may name thousands: the first ones say enough.
  constexpr int kShown = 20;
  // With 25 warnings, 20 are listed and the closing line says "... and 5 more".
  for (int i = 0; i < aWarnings.size() && i < kShown; ++i) text += QStringLiteral("\r\n") + aWarnings[i];
  if (aWarnings.size() > kShown)
    text += QStringLiteral("\r\n") + rtl::Format(QStringLiteral("... and %d more"), {int(aWarnings.size() - kShown)});
  // Emptying the caller's list keeps a later report from repeating these lines. It happens even
  // when there is no notification service to show them.
  aWarnings.clear();
  if (aNotification) aNotification->NotifyUser(text, services::TMsgDlgType::mtWarning, services::mbOK, -1);
}

void TVlxHelpImporter::ReportWarnings() { ReportSkippedParts(FSvcUserNotification.get(), FileName(), FWarnings); }

void TVlxHelpImporter::AddTocToProject(const QString& aParentTopic) {
  TDataControlsBracket bracket(Context().Project.Connection());
  const std::vector<int> order = FTocTree.PreOrder();
  FTotalItems = int(order.size());
  // All topics have to exist before the first page is read, since a page may link to an entry that
  // comes later in the contents.
  CreateTopics(aParentTopic, order);
  ImportPages(order);
  ReportWarnings();
}

void TVlxHelpImporter::CreateTopics(const QString& aParentTopic, const std::vector<int>& anOrder) {
  data::TVlxTopics& topics = Context().Project.Topics();
  const QString root = topics.GetProjectTopic();
  QString previousTopic = aParentTopic;
  const int initialLevel = topics.GetTopicLevel(aParentTopic);
  int previousLevel = initialLevel;
  int index = 0;
  for (int node : anOrder) {
    // A reference, not a copy: the cleaned name and the topic id set below are written into the
    // tree, where ImportPages reads them.
    THelpTocItem& item = FTocTree.Item(node);
    // A caption cannot hold the controls XML cannot carry: a file's are left out.
    item.sName = RemoveXmlForbiddenControls(item.sName);
    DoProgress(rtl::Format(QStringLiteral("Creating topic \"%s\""), {item.sName}), index++, FTotalItems);
    // Tree depth is shifted to sit below the parent topic: under a parent of level 2, an entry of
    // depth 0 gets level 3.
    const int level = FTocTree.Depth(node) + initialLevel + 1;
    const QString topic = CreateTopicForEntry(item);
    // The new topic is placed relative to the one before it. While there is no usable predecessor,
    // as when the parent is the root, it stays where CreateTopicForEntry put it.
    if (previousLevel > 0 && !previousTopic.isEmpty() && previousTopic != root) {
      if (level < previousLevel) {
        QString t = previousTopic;
        // Climbs one parent for each level gone up: after a topic of level 4, one of level 2
        // climbs twice and is added beside the ancestor found there. The climb stops below the
        // root, so a topic is not placed beside the root itself.
        for (int i = 0; i < previousLevel - level; ++i) {
          const QString p = topics.GetTopicParent(t);
          if (p.isEmpty() || p == root) break;
          t = p;
        }
        topics.MoveTopic(topic, t, data::vtamAdd);
      } else if (level == previousLevel) {
        topics.MoveTopic(topic, previousTopic, data::vtamAdd);
      } else {
        topics.MoveTopic(topic, previousTopic, data::vtamAddChild);
      }
    }
    item.sAssociatedTopicId = topic;
    previousTopic = topic;
    previousLevel = level;
  }
}

void TVlxHelpImporter::WriteLinkToPage(const THelpTocItem& anItem, const QString& aHolderTopic) {
  TTemporaryEditor editor(Context());
  editing::TCustomZediVeru& control = *editor.Control;
  model::TZVStyle* style = control.Style();
  if (!style || style->TextStyles().Count() == 0) return;
  model::TFontInfo jump(nullptr);
  jump.Assign(style->TextStyles()[0]);
  // The link's look is the first text style with the jump flag set, so without a text style
  // nothing is written.
  jump.SetJump(true);
  const std::int32_t styleNo = style->TextStyles().FindSuchStyleEx(0, jump, model::TZVFontInfoProperties::Full());
  const qsizetype hash = anItem.sUrl.indexOf(u'#');
  // The part after "#" in the address wins over the entry's own anchor field: "page.htm#Sec2"
  // gives "Sec2". It is lowered when the importer lowers anchors, to match those ImportPages
  // stores in the page's topic.
  QString anchor = hash < 0 ? anItem.sAnchor : anItem.sUrl.mid(hash + 1);
  if (LowersAnchors()) anchor = anchor.toLower();
  const QString tag =
      editing::SetHyperlinkInfoToString({editing::TVlxHyperlinkKind::vlkTopic, aHolderTopic, anchor, QString()});
  control.RVData().AddNL(anItem.sName.isEmpty() ? anItem.sUrl : anItem.sName, styleNo, 0, tag);
  control.Format();
  editor.Owner.SetAsTopicContent(editor.Control, anItem.sAssociatedTopicId);
}

void TVlxHelpImporter::ImportPages(const std::vector<int>& anOrder) {
  editing::TVlxEditingSession& editingPart = Context().Editing;
  data::TVlxTopics& topics = Context().Project.Topics();
  const QString root = topics.GetProjectTopic();
  std::vector<THelpLinkEntry> entries;
  entries.reserve(anOrder.size());
  for (int node : anOrder) entries.push_back({FTocTree.Item(node).sUrl, FTocTree.Item(node).sAssociatedTopicId});
  // The resolver is given the address of the entries, so the list is filled beforehand and
  // declared first, which lets it outlive the resolver.
  THelpLinkResolver links(FFlavour, &entries);
  QHash<QString, QString> importedPages;  // page path to the topic holding it
  int index = 0;
  for (int node : anOrder) {
    const THelpTocItem& item = FTocTree.Item(node);
    DoProgress(rtl::Format(QStringLiteral("Updating topic \"%s\""), {item.sName}), index++, FTotalItems);
    // Only topics of kind 0 take a page; those made for web addresses are passed over.
    if (item.sAssociatedTopicId == root || topics.GetTopicKind(item.sAssociatedTopicId) != 0) continue;
    const QString page = PagePath(item);
    if (ImportsEachPageOnce()) {
      if (page.isEmpty()) continue;
      // The first entry in contents order that names a page holds its text. A later one gets a
      // short link to that topic if LinksRepeatedPages allows it, and otherwise no body.
      if (const auto holder = importedPages.constFind(page); holder != importedPages.cend()) {
        if (LinksRepeatedPages()) WriteLinkToPage(item, *holder);
        continue;
      }
      importedPages.insert(page, item.sAssociatedTopicId);
    }
    topics.SetCurrentTopic(item.sAssociatedTopicId);
    links.SetPage(item.sAssociatedTopicId, item.sUrl);
    TTemporaryEditor editor(Context());
    // The handler has to be in place before InsertFile, as it acts on links while the page is
    // being read. A dropped link loses its tag and its link style but keeps its text, one of kind
    // lkNone is left as read, and the others get the resolved tag.
    editor.Control->RootEvents().OnReadHyperlink = [&](model::TCustomZVData&, const QString& aTarget,
                                                       const QString& aExtras, model::TZVLoadFormat,
                                                       std::int32_t& aStyleNo, QString& aItemTag, QString&) {
      const THelpLink link = links.Resolve(aTarget, aExtras);
      if (link.Kind == THelpLink::lkDropped) {
        aItemTag.clear();
        aStyleNo = PlainVariant(*editor.Control, aStyleNo);
      } else if (link.Kind != THelpLink::lkNone) {
        aItemTag = link.Tag;
      }
    };
    if (!page.isEmpty()) editingPart.VlxEditor->InsertFile(editor.Control, page);
    if (links.DroppedCount() > 0)
      FWarnings << rtl::Format(
          QStringLiteral("%s: links to scripts, inline data or local files kept their text without the link (%d)"),
          {item.sUrl, links.DroppedCount()});
    // Anchors are lowered before the content is stored, so that the saved topic matches the
    // lowered anchors used in links to it.
    if (LowersAnchors()) editing::ReplaceAnchorsToLowercase(editor.Control);
    editingPart.VlxEditor->SetAsTopicContent(editor.Control, item.sAssociatedTopicId);
  }
}

}  // namespace vlx::import
