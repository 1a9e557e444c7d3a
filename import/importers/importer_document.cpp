/*
 * Reads a document into a temporary editor and stores it as one topic, or as one topic per heading
 * when FSplit is set. The split road finds the sections, creates their topics, files anchors under
 * sections, re-points links and only then writes each body. The steps share FSections, and each
 * one relies on what the earlier ones put there. When no heading is found, the same editor content
 * goes down the unsplit road.
 */
#include "import/importers/importer_document.h"

#include <QFileInfo>
#include <algorithm>

#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "import/importers/importer_help.h"
#include "import/importers/importer_topics_p.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/user_notification.h"
#include "services/zediveru.h"
#include "shared/utils/vlx_text.h"

namespace vlx::import {

using editing::TVlxHyperlinkInfo;
using editing::TVlxHyperlinkKind;
using model::TCustomZVData;
using model::TCustomZVItemInfo;

namespace {

// CollectAnchors compares an item's style number with this before it tries the cast to a table.
constexpr std::int32_t TableStyleNo = -60;

// Every link item of the document (table cells included) whose stored string is a topic link with
// a topic id: aRepoint may change the record (true) and the item's tag is rebuilt.
void RepointTopicLinks(TCustomZVData& aData, const std::function<bool(TVlxHyperlinkInfo&)>& aRepoint) {
  const auto walk = [&](TCustomZVData& aContainer, TCustomZVItemInfo& anItem, int) {
    model::TZVStyle* style = aContainer.GetZVStyle();
    if (!style || !anItem.GetBoolValueEx(model::TZVItemBoolPropertyEx::zvbpJump, *style)) return true;
    const QString stored = editing::StoredHyperlinkString(anItem);
    if (stored.isEmpty()) return true;
    TVlxHyperlinkInfo info;
    // The callback comes last in the test, so it sees only topic links with a non-empty topic id.
    // When it returns false, the item's tag stays as it was.
    if (!editing::GetHyperlinkInfoFromString(stored, info) || info.Kind != TVlxHyperlinkKind::vlkTopic ||
        info.Param1.isEmpty() || !aRepoint(info))
      return true;
    const QString link = editing::SetHyperlinkInfoToString(info);
    // Items of this family carry a tag of their own as well as the link, so the link is wrapped
    // and put behind it: own tag "a" and link "L" give "a#/L\#". For other items the tag is the
    // link alone.
    if (const auto* own = dynamic_cast<const editing::TVlxZVItemBase*>(&anItem))
      anItem.Tag = own->GetTagAsString() + QStringLiteral("#/") + link + QStringLiteral("\\#");
    else anItem.Tag = link;
    return true;
  };
  // The registered service does the walk when there is one; otherwise a local instance does it, so
  // links are re-pointed either way.
  if (auto service = data::FindService<services::IVlxCliServiceZediVeru>()) {
    service->IterateZVItems_Forward(&aData, walk, 0);
  } else {
    services::TVlxCliServiceZediVeru local;
    local.IterateZVItems_Forward(&aData, walk, 0);
  }
}

// A heading's text as one caption line: breaks and tabs (which would nest the topic) as blanks.
QString CaptionLine(QString aText) {
  for (QChar& c : aText)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  aText = aText.trimmed();
  // The fallback keeps captions from being blank, which CreateSectionTopics needs to match topic
  // ids to sections by position.
  return aText.isEmpty() ? QStringLiteral("New topic") : aText;
}

// True when the items hold nothing but blank text (no anchor, no other item).
bool IsBlankRange(TCustomZVData& aData, int aFirst, int aLast) {
  // An anchor makes the range count as content even without visible text, because links may lead
  // to it. An empty range is blank.
  for (int i = aFirst; i <= aLast; ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    if (!item->IsTextItem() || item->Checkpoint || !item->ItemText.trimmed().isEmpty()) return false;
  }
  return true;
}

}  // namespace

// ---- sections

void TVlxImporterDocumentSections::AddAnchorToSection(const QString& anAnchorName, int anItemNo) {
  for (const auto& section : Items) {
    // The range starts at the heading, not at the body, so an anchor in the heading is found too.
    // It also works for an empty body: a heading at item 4 followed by one at item 5 has FSelStart
    // 5 and FSelEnd 4, and item 4 still matches.
    if (anItemNo < section->FHeadStart || anItemNo > section->FSelEnd) continue;
    QStringList& anchors = section->FAnchors;
    // Inserting at the lower bound keeps the names sorted and single. GetSectionWithAnchor
    // searches them with binary_search, which gives wrong answers on an unsorted list.
    const auto at = std::lower_bound(anchors.begin(), anchors.end(), anAnchorName);
    if (at == anchors.end() || *at != anAnchorName) anchors.insert(at, anAnchorName);
    return;
  }
}

TVlxImporterDocumentSection* TVlxImporterDocumentSections::GetSectionWithAnchor(const QString& anAnchorName) {
  // When two sections hold the same anchor name, the earlier one in the document wins.
  for (const auto& section : Items)
    if (std::binary_search(section->FAnchors.begin(), section->FAnchors.end(), anAnchorName)) return section.get();
  return nullptr;
}

// ---- the importer

TVlxImporterDocument::TVlxImporterDocument(const TVlxImportContext& aContext, const QString& aFileName)
    : TVlxImporterBase(aContext, aFileName) {
  for (int i = 0; i < 9; ++i) FSplitLevels.append({20 - i, i + 1});
}

TVlxImporterDocument::~TVlxImporterDocument() = default;

// The position in the list is returned, not the level's value, because it becomes the nesting
// depth. With the initial list and font size mode, size 18 is the third entry and gives 2.
int TVlxImporterDocument::GetSplitLevelIndex(int aValue) const {
  for (int i = 0; i < FSplitLevels.size(); ++i) {
    const TVlxImporterDocumentSplitLevel& level = FSplitLevels[i];
    if ((FSplitMode == TVlxImporterDocumentSplitMode::smFontSize ? level.FontSize : level.OutlineLevel) == aValue)
      return i;
  }
  return -1;
}

// The number compared with the split levels: the paragraph's outline level or the text style's
// font size, depending on FSplitMode. A missing style or an index outside the style list gives -1.
int TVlxImporterDocument::SplitValue(TCustomZVData& aData, int anItemNo) const {
  model::TZVStyle* style = aData.GetZVStyle();
  if (!style) return -1;
  if (FSplitMode == TVlxImporterDocumentSplitMode::smOutlineLevel) {
    const std::int32_t para = aData.GetItemPara(anItemNo);
    return para >= 0 && para < style->ParaStyles().Count() ? style->ParaStyles()[para].OutlineLevel() : -1;
  }
  // Pictures and other items are measured with the first text style.
  std::int32_t text = aData.GetItemStyle(anItemNo);
  if (text < 0) text = 0;
  return text < style->TextStyles().Count() ? style->TextStyles()[text].Size() : -1;
}

void TVlxImporterDocument::FindSections(TCustomZVData& aData) {
  FSections.Items.clear();
  const int count = aData.ItemCount();
  struct THeading {
    int Start, BodyStart, Level;
    QString Title;
  };
  std::vector<THeading> headings;
  for (int i = 0; i < count;) {
    const int value = SplitValue(aData, i);
    const int level = GetSplitLevelIndex(value);
    // An item of a matching value in the middle of a paragraph is no heading; it stays in the body
    // of the section around it.
    if (level < 0 || !aData.IsParaStart(i)) {
      ++i;
      continue;
    }
    // The heading runs to the paragraph's end or to the first item of another value.
    QString title = aData.GetItem(i)->IsTextItem() ? aData.GetItemTextW(i) : QString();
    int next = i + 1;
    // In a paragraph of items 3 and 4 at size 20 and item 5 at size 12, with 20 a split level, the
    // heading is items 3 to 4 and next becomes 5. Item 5 then opens the body, though it stands in
    // the heading's paragraph. Items that are not text belong to the heading but add nothing to
    // its title.
    for (; next < count && !aData.IsParaStart(next) && SplitValue(aData, next) == value; ++next)
      if (aData.GetItem(next)->IsTextItem()) title += aData.GetItemTextW(next);
    headings.push_back({i, next, level, CaptionLine(title)});
    i = next;
  }
  // An empty section list is how SplitDocument learns that there is nothing to split.
  if (headings.empty()) return;
  const auto addSection = [&](int aHeadStart, int aBodyStart, int aBodyEnd, int aLevel, const QString& aTitle) {
    auto section = std::make_unique<TVlxImporterDocumentSection>();
    section->FLevel = aLevel;
    section->FHeadStart = aHeadStart;
    section->FSelStart = aBodyStart;
    section->FSelEnd = aBodyEnd;
    // With an empty body the start index lies past the end and may even equal the item count, so
    // no offsets are asked for. StoreSectionContents skips such a section.
    if (aBodyStart <= aBodyEnd) {
      section->FOffsetStart = aData.GetOffsBeforeItem(aBodyStart);
      section->FOffsetEnd = aData.GetOffsAfterItem(aBodyEnd);
    }
    section->FTitle = aTitle;
    FSections.Items.push_back(std::move(section));
  };
  // Content before the first heading gets a section only if it is more than blank text. Its head
  // and body both start at item 0, so its anchors are found like those of other sections, and
  // level 0 puts it at the top.
  if (headings.front().Start > 0 && !IsBlankRange(aData, 0, headings.front().Start - 1))
    addSection(0, 0, headings.front().Start - 1, 0, CaptionLine(QFileInfo(FileName()).fileName()));
  for (std::size_t h = 0; h < headings.size(); ++h) {
    // A body ends just before the next heading, and the last one at the document's end. With
    // headings at items 2 and 7 of 10 items, the bodies end at 6 and 9.
    const int end = h + 1 < headings.size() ? headings[h + 1].Start - 1 : count - 1;
    addSection(headings[h].Start, headings[h].BodyStart, end, headings[h].Level, headings[h].Title);
  }
}

void TVlxImporterDocument::CreateSectionTopics() {
  if (FSections.Items.empty()) return;
  QStringList lines;
  // The number of leading tabs tells CreateMultipleTopics how deep a topic nests: a section of
  // level 2 gives two tabs and its title. This is why CaptionLine turns tabs inside a title into
  // blanks.
  for (const auto& section : FSections.Items)
    lines << QString(section->FLevel, u'\t') + RemoveXmlForbiddenControls(section->FTitle);
  QStringList ids;
  Context().Project.Topics().CreateMultipleTopics(lines, QString(), &ids);
  // Titles are never blank, so every line gave one id.
  for (std::size_t i = 0; i < FSections.Items.size() && int(i) < ids.size(); ++i)
    FSections.Items[i]->FTopicId = ids[int(i)];
}

void TVlxImporterDocument::CollectAnchors(TCustomZVData& aData, int aTopItemNo) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    // Item numbers inside a table cell count from the cell's own start and would hit the wrong
    // section. The outermost table's number is therefore handed down through the recursion: an
    // anchor in item 0 of a cell of table item 12 is filed under 12, also when tables are nested.
    const int owner = aTopItemNo >= 0 ? aTopItemNo : i;
    if (model::TZVCPInfo* checkpoint = aData.GetItemCheckpoint(i))
      FSections.AddAnchorToSection(checkpoint->Name, owner);
    if (aData.GetItem(i)->StyleNo != TableStyleNo) continue;
    auto* table = dynamic_cast<model::TZVTableItemInfo*>(aData.GetItem(i));
    if (!table) continue;
    for (int row = 0; row < table->RowCount(); ++row)
      for (int col = 0; col < table->Rows().Get(row)->Count(); ++col)
        if (model::TZVTableCellData* cell = table->Cells(row, col)) CollectAnchors(*cell, owner);
  }
}

void TVlxImporterDocument::FixLinksToAnchors(TCustomZVData& aData) {
  RepointTopicLinks(aData, [this](TVlxHyperlinkInfo& anInfo) {
    // Param2 is the anchor and Param1 the topic id. A link without an anchor, or with one that no
    // section holds, keeps its old target.
    if (anInfo.Param2.isEmpty()) return false;
    const TVlxImporterDocumentSection* section = FSections.GetSectionWithAnchor(anInfo.Param2);
    if (!section || section->FTopicId.isEmpty()) return false;
    anInfo.Param1 = section->FTopicId;
    return true;
  });
}

void TVlxImporterDocument::StoreSectionContents(editing::TCustomZediVeruEdit& anEditor) {
  TCustomZVData& document = anEditor.RVData();
  rtl::TBytesStream stream;
  for (const auto& section : FSections.Items) {
    // A section without a body keeps its topic, but no content is written for it.
    if (section->FTopicId.isEmpty() || section->FSelStart > section->FSelEnd) continue;
    // One stream serves all sections. Both size and position go back to zero, so that no bytes of
    // a longer earlier section remain behind a shorter one.
    stream.SetSize(0);
    stream.SetPosition(0);
    // The range covers the body only; the heading's text lives on as the topic's caption.
    const formats::TZVZvfRange range{section->FSelStart, section->FOffsetStart, section->FSelEnd, section->FOffsetEnd};
    if (!editing::WriteStoredForm(document, stream, {.Selection = range}))
      throw editing::EVlxEditorContentError(
          QStringLiteral("The section \"%1\" could not be written as ZVF").arg(section->FTitle));
    Context().Project.Topics().SetTopicContent(section->FTopicId, stream.Bytes());
  }
}

bool TVlxImporterDocument::SplitDocument(editing::TCustomZediVeruEdit& anEditor) {
  anEditor.Format();
  TCustomZVData& document = anEditor.RVData();
  FindSections(document);
  if (FSections.Items.empty()) return false;
  // Topics come before the link pass because links need their ids, and anchors come before it
  // because they tell which section a link means. Storing is last: a body written earlier would
  // keep the old link targets.
  CreateSectionTopics();
  CollectAnchors(document, -1);
  FixLinksToAnchors(document);
  StoreSectionContents(anEditor);
  return true;
}

QString TVlxImporterDocument::ImportUnsplit(editing::TCustomZediVeruEdit& anEditor) {
  // The topic is created first because its id goes into the links, and the links are changed
  // before the editor's content is stored.
  const QString topicId = CreateTopicNamedAfter(Context(), FileName());
  DoFixAnchorsToSingleTopic(&anEditor, topicId);
  Context().Editing.VlxEditor->SetAsTopicContent(&anEditor, topicId);
  return topicId;
}

void TVlxImporterDocument::ReportRepairs(const rtl::TReadWarnings& aWarnings, const QString& aTopicId) {
  QStringList lines = aWarnings.ToLines();
  // With a topic id, each line is put behind the topic's caption and help id. After a split the id
  // is empty, since a repair is not traced to a section, and the lines go out as they are.
  if (!aTopicId.isEmpty()) {
    data::TVlxTopics& topics = Context().Project.Topics();
    const QString caption = topics.GetTopicCaption(aTopicId);
    const QString helpId = topics.GetTopicHelpId(aTopicId);
    for (QString& line : lines)
      line = rtl::Format(QStringLiteral("The body of the topic \"%s\" (help id \"%s\"): %s"), {caption, helpId, line});
  }
  ReportSkippedParts(FSvcUserNotification.get(), FileName(), lines);
}

void TVlxImporterDocument::DoFixAnchorsToSingleTopic(editing::TCustomZediVeru* anEditor, const QString& aTopicId) {
  if (!anEditor) return;
  anEditor->Format();
  RepointTopicLinks(anEditor->RVData(), [&](TVlxHyperlinkInfo& anInfo) {
    // Unlike FixLinksToAnchors, this changes links without an anchor as well, since the whole
    // document is now this one topic.
    anInfo.Param1 = aTopicId;
    return true;
  });
}

bool TVlxImporterDocument::DoImport() {
  FSections.Items.clear();
  const QFileInfo file(FileName());
  if (!file.isFile()) {
    ReportError(QString::fromUtf8(ImportInputMissingMessage));
    return false;
  }
  TTemporaryEditor editor(Context());
  rtl::TReadWarnings warnings;
  if (!ReadIntoEditor(Context(), *editor.Control, FileName(), warnings)) {
    ReportError(QString::fromUtf8(ImportUnreadableMessage));
    return false;
  }
  // SplitDocument returns false before it creates any topic, so the unsplit road below can use the
  // same editor without leaving duplicates.
  if (FSplit && SplitDocument(*editor.Control)) {
    ReportRepairs(warnings, QString());
    return true;
  }
  if (FSplit && FSvcUserNotification)
    FSvcUserNotification->NotifyUser(QString::fromUtf8(ImportNoHeadingNotice), services::TMsgDlgType::mtInformation,
                                     services::mbOK, -1);
  // ImportUnsplit runs first, as its result is the argument; the report can then look up the new
  // topic's caption and help id.
  ReportRepairs(warnings, ImportUnsplit(*editor.Control));
  return true;
}

void RegisterDocumentImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register({QStringLiteral("document"),
                      {QStringLiteral(".doc"), QStringLiteral(".docx"), QStringLiteral(".htm"), QStringLiteral(".html"),
                       QStringLiteral(".rtf"), QStringLiteral(".zvf")},
                      [](const TVlxImportContext& aContext, const QString& aFileName,
                         const TVlxImportOptions& anOptions) {
                        auto importer = std::make_unique<TVlxImporterDocument>(aContext, aFileName);
                        importer->FSplit = anOptions.Split;
                        importer->FSplitMode = anOptions.SplitMode;
                        // The levels are taken over only for a split; otherwise the constructor's
                        // list stays in place.
                        if (anOptions.Split) importer->FSplitLevels = anOptions.SplitLevels;
                        return importer;
                      },
                      {}});
}

}  // namespace vlx::import
