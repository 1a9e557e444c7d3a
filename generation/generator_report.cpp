/*
 * Builds one paged document out of a project's topics; the concrete generators complete it in
 * DoFinishReport. DoBeforeCompile reads the template, the page measures and the topic lists,
 * DoCompile fills the pipeline's hidden document with cover, contents and topics, and
 * DoAfterCompile carries that document through its stored form into the report viewer and adds
 * headers and footers. FPrepared and FCompiled let a stage do its work only if the one before it
 * succeeded. Page numbers come last: the contents holds placeholders, which UpdatePageNumbers can
 * fill once Paginate has laid out the pages.
 */
#include "generation/generator_report.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>

#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "document/layout/zvfontmeasurer.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/conditionals.h"
#include "editing/document_pipeline.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/library_insertion.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "generation/generator_html_parallel_p.h"
#include "generation/generator_info.h"
#include "platform/di/container.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/utils.h"
#include "services/zediveru.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

using vlx::model::TCustomZVData;
using vlx::model::TCustomZVItemInfo;

namespace {

// Starts the name of each topic's checkpoint: the help id "intro" gives "_topic_intro".
// AddTopicCheckpoint writes these names, UpdatePageNumbers and GetTopicTitlePageNb look them up,
// so all three must build them alike.
const QString kTopicPrefix = QStringLiteral("_topic_");

// Returns an empty string when the utilities service is not there. The numbers are copied because
// the data layer and the service each have an array type of their own.
QString FormatNumbers(const QString& aFormat, const data::TVlxIntegerArray& aNumbers) {
  auto utils = di::FindService<services::IVlxCliServiceUtils>();
  if (!utils) return QString();
  return utils->FormatListNumbers(aFormat, services::TVlxIntegerArray(aNumbers.begin(), aNumbers.end()));
}

// The topic of the last topic beginner of a document's top level; empty when it has none.
QString LastTopicBegun(TCustomZVData& aData) {
  // Searched from the end, as the beginner nearest to the end names the topic in which a broken
  // reading stopped.
  for (int i = aData.ItemCount() - 1; i >= 0; --i)
    if (const auto* beginner = dynamic_cast<const editing::TVlxZVItemInvisibleTopicBeginner*>(aData.GetItem(i)))
      return beginner->Text();
  return QString();
}

// Deletes the topic's body from item aFrom on (from its start when aFrom lies before it), up to
// its separator; false when nothing is left to delete.
bool DropTopicBody(TCustomZVData& aData, const QString& aTopicId, int aFrom) {
  // Stays -1 until the topic's beginner is found, then holds the index of the item after it.
  int first = -1;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    if (first < 0) {
      const auto* beginner = dynamic_cast<const editing::TVlxZVItemInvisibleTopicBeginner*>(item);
      if (beginner && beginner->Text() == aTopicId) first = i + 1;
      continue;
    }
    const auto* separator = dynamic_cast<const editing::TVlxZVItemInvisibleTopicSeparator*>(item);
    if (!separator || separator->Text() != aTopicId) continue;
    // With the beginner at item 10 and the separator at item 20, aFrom 15 deletes items 15 to 19,
    // while -1 or 25 deletes 11 to 19. Beginner and separator stay, so the topic can still be
    // found on a later pass.
    const int from = aFrom > first && aFrom < i ? aFrom : first;
    // Nothing lies between the markers any more. DoAfterCompile relies on this answer to give up
    // instead of reading the same document again without end.
    if (i == from) return false;
    aData.DeleteItems(from, i - from);
    return true;
  }
  return false;
}

// Whether a topic's body, items aFrom on, reads right to left: the direction of its first paragraph
// that holds text or an object (markers and empty text skipped).
bool BodyReadsRightToLeft(TCustomZVData& aData, int aFrom) {
  // The first item that counts decides, so a later paragraph in the other direction changes
  // nothing. A body without such an item reads as left to right.
  for (int i = aFrom; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    if (dynamic_cast<const editing::TVlxZVItemInvisible*>(item) ||
        dynamic_cast<const editing::TVlxZVItemConditional*>(item))
      continue;
    if (item->IsTextItem() && item->ItemText.trimmed().isEmpty()) continue;
    return aData.GetParaBiDiMode(item->ParaNo) == vlx::model::TZVBiDiMode::zvbdRightToLeft;
  }
  return false;
}

// Items of a document from the last to the first, table cells included.
void WalkItemsBackward(TCustomZVData& aData, const std::function<void(TCustomZVData&, TCustomZVItemInfo&)>& aVisit) {
  // The service descends into table cells; the plain loop below, used when there is no service,
  // sees the document's own items and does not enter cells.
  if (auto svc = di::FindService<services::IVlxCliServiceZediVeru>()) {
    svc->IterateZVItems_Backward(
        &aData,
        [&](TCustomZVData& aContainer, TCustomZVItemInfo& anItem, int) {
          aVisit(aContainer, anItem);
          return true;
        },
        0);
    return;
  }
  for (int i = aData.ItemCount() - 1; i >= 0; --i) aVisit(aData, *aData.GetItem(i));
}

// A template part appended with its own paragraphs (an insertion at the caret would give its first
// paragraph the caret's style, and the cover would lose its centring).
void AppendPart(editing::TCustomZediVeruEdit* anEditor, const QByteArray& aZVF) {
  // A part the template leaves empty adds nothing and is no error. One that cannot be read throws,
  // which ends the step that wanted it.
  if (aZVF.isEmpty()) return;
  rtl::TBytesStream stream(aZVF);
  TCustomZVData& data = anEditor->RVData();
  if (!editing::ReadStoredForm(data, stream, {.InsertAt = data.ItemCount()}))
    throw editing::EVlxEditorContentError(QStringLiteral("A part of the report template could not be read"));
}

}  // namespace

// Meant for errors the caller goes on after: they reach the debug log if that service exists and
// are dropped otherwise.
void DebugLogReportException(const std::exception& E, const QString& aTitle) {
  if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>()) debug->LogException(E, aTitle);
}

TVlxGeneratorBaseReportCheckPoint::TVlxGeneratorBaseReportCheckPoint() : Id(rtl::CreateNewId()) {}

TVlxGeneratorBaseReport::TVlxGeneratorBaseReport(const TVlxGenerationContext& aContext)
    : TVlxGeneratorBase(aContext) {
  // An editor given by the context is borrowed. Otherwise the generator makes one and owns it
  // through FOwnEditor; FEditor points to whichever is in use.
  FEditor = aContext.Editing.VlxEditor;
  if (!FEditor) {
    FOwnEditor = std::make_unique<editing::TVlxEditor>(Session());
    FEditor = FOwnEditor.get();
  }
  FPipeline = std::make_unique<editing::TVlxDocumentPipeline>(aContext.EditingContext(),
                                                              aContext.Editing.VlxEditorHelper);
  FZVEditor = &FPipeline->Document();
  // The document travels to the report as stored form, so pictures have to be saved with their
  // data to arrive there. The header and footer editors below get the same option.
  FZVEditor->RootProperties().ZVFOptions.Include(vlx::model::TZVFOption::zvfoSavePicturesBody);
  FZVReport = FEditor->CreateTemporaryReportHelper();
  FZVReport->TransparentBackground = true;
  // The report's layout runs ahead on the threads a site export would take.
  FZVReport->LayoutThreads = SiteExportThreadCount();
  // Both handlers capture this, so the report helper must not outlive the generator; the
  // destructor hands it back.
  FZVReport->OnDrawHyperlink = [this](doclayout::TZVReportHelper& aSender, TCustomZVData& aData, int anItemNo,
                                      const QRect& aRect) { DoOnDrawHyperLinks(aSender, aData, anItemNo, aRect); };
  FZVReport->OnDrawCheckpoint = [this](doclayout::TZVReportHelper& aSender, TCustomZVData& aData, int anItemNo, int aX,
                                       int aY) { DoOnDrawCheckpoints(aSender, aData, anItemNo, aX, aY); };
  // Bound by reference to the pointer, so that the new editor is stored in the member array and
  // not in a copy.
  for (editing::TCustomZediVeruEdit*& hf : FZVHeadersFooters) {
    hf = FEditor->CreateTemporaryEditor();
    hf->RootProperties().ZVFOptions.Include(vlx::model::TZVFOption::zvfoSavePicturesBody);
  }
}

TVlxGeneratorBaseReport::~TVlxGeneratorBaseReport() {
  // The temporary editors and the helper go back to the editor that made them. This runs before
  // the members are destroyed, so an editor held by FOwnEditor is still alive.
  for (editing::TCustomZediVeruEdit* hf : FZVHeadersFooters) FEditor->DestroyTemporaryEditor(hf);
  FEditor->DestroyTemporaryReportHelper(FZVReport);
}

TCustomZVData& TVlxGeneratorBaseReport::ReportDocument() const { return FZVReport->Document(); }

// The total only ever rises here: after 12 pages, setting the current page back to 0 leaves it at
// 12, so it can still be shown during a later pass.
void TVlxGeneratorBaseReport::SetCurrentPageNumber(int aValue) {
  if (aValue == FCurrentPageNumber) return;
  FCurrentPageNumber = aValue;
  if (aValue > FTotalPageNumber) FTotalPageNumber = aValue;
}

// Whole numbers are judged by value, so "0" is false and " 2 " is true. Other text follows
// QVariant: "false" and the empty string are false, "yes" is true. A setting that does not exist
// is false.
bool TVlxGeneratorBaseReport::SettingIsTrue(const QString& aName) const {
  const QVariant v = GetCustomSettingValue(aName);
  if (!v.isValid()) return false;
  bool ok = false;
  const int n = v.toString().trimmed().toInt(&ok);
  if (ok) return n != 0;
  return v.toBool();
}

bool TVlxGeneratorBaseReport::Compile(const QString& aFileName, const QString& aTemplatePath) {
  // The items measure with the layout's faces for the whole run.
  FSeams = std::make_unique<doclayout::TZVLayoutSeams>();
  // The result is held in a variable because the seams have to last until the base class has gone
  // through all its stages.
  const bool result = TVlxGeneratorBase::Compile(aFileName, aTemplatePath);
  FSeams.reset();
  return result;
}

TVlxReportTemplateFontInfo& TVlxGeneratorBaseReport::GetFontInfoForLevel(int aLevel) {
  // Levels count from 1 and the list from 0, so level 1 is item 0. Level 0, which DoCompile can
  // pass, asks for item -1 and leaves the choice to GetFontInfoForItem.
  return FTemplateInfo.FontForLevels.GetFontInfoForItem(aLevel - 1);
}

TVlxReportTemplateFontInfo& TVlxGeneratorBaseReport::GetFontInfoForTocLevel(int aLevel) {
  // A negative level uses the entry of its positive counterpart: 3 and -3 both give item 2. Level
  // 0 gives -1, as with the headings.
  return FTemplateInfo.FontForTocLevels.GetFontInfoForItem(aLevel > 0 ? aLevel - 1 : std::abs(aLevel) - 1);
}

void TVlxGeneratorBaseReport::LoadTemplateInfo() {
  // Joined without a separator, so TemplatePath() has to end with one. A template without this
  // file is allowed and gets the default values.
  const QString path = TemplatePath() + QStringLiteral("template.info");
  if (QFileInfo::exists(path)) {
    Log(VlxTranslate("Template info file found. Reading customized settings."), TVlxGeneratorLogType::ltInfo);
    FTemplateInfo.LoadFromIniFile(path);
  } else {
    Log(VlxTranslate("The template folder didn't contain any template info file. Using default values."),
        TVlxGeneratorLogType::ltWarning);
    FTemplateInfo.Reset();
  }
}

// Has to run after LoadTemplateInfo, whose values it uses, and before DoCompile, which sets
// headings and contents lines in the styles added here.
void TVlxGeneratorBaseReport::UpdatePageInfoAndStyles() {
  ReportStep(QStringLiteral("TVlxGeneratorBaseReport.UpdatePageInfoAndStyles"), [&] {
    vlx::model::TZVDataRootProperties& root = FZVEditor->RootProperties();
    root.ResetDocParameters();
    vlx::model::TZVDocParameters& p = root.DocParameters();
    // The measures below are pixels scaled to the target resolution, so the unit must be pixels as
    // well for them to be read correctly.
    p.Units = vlx::model::TZVUnits::zvuPixels;
    const TVlxReportTemplatePageInfo& page = FTemplateInfo.PageInfo;
    p.PageWidth = ScaleToDpiTarget(page.CalculatedWidth());
    p.PageHeight = ScaleToDpiTarget(page.CalculatedHeight());
    p.LeftMargin = ScaleToDpiTarget(page.MarginLeft());
    p.TopMargin = ScaleToDpiTarget(page.MarginTop());
    p.RightMargin = ScaleToDpiTarget(page.MarginRight());
    p.BottomMargin = ScaleToDpiTarget(page.MarginBottom());
    p.Title = Scope().Projects().GetProjectTitle();
    p.Author = Scope().Projects().GetProjectAuthor();
    p.HeaderY = ScaleToDpiTarget(page.HeaderFromTop());
    p.FooterY = ScaleToDpiTarget(page.FooterFromBottom());
    vlx::model::TZVStyle& style = *FZVEditor->Style();
    for (int i = 0; i < FTemplateInfo.FontForLevels.Count(); ++i) {
      vlx::model::TFontInfo& text = style.TextStyles().Add();
      vlx::model::TParaInfo& para = style.ParaStyles().Add();
      text.SetStandard(true);
      para.SetStandard(true);
      // Heading levels are numbered 1, 2, 3 and so on, the contents levels below -101, -102 and on
      // downwards, so the two series cannot meet.
      FTemplateInfo.FontForLevels[i].ApplyToTextAndParaStyle(&text, &para, i + 1, false);
      vlx::model::TZVParaOptions options = para.Options();
      // Keeps a heading on the same page as the paragraph after it. The contents styles below go
      // without it, or the whole list would have to hold together.
      options.Include(vlx::model::TZVParaOption::zvpaoKeepWithNext);
      para.SetOptions(options);
    }
    for (int i = 0; i < FTemplateInfo.FontForTocLevels.Count(); ++i) {
      vlx::model::TFontInfo& text = style.TextStyles().Add();
      vlx::model::TParaInfo& para = style.ParaStyles().Add();
      text.SetStandard(true);
      para.SetStandard(true);
      FTemplateInfo.FontForTocLevels[i].ApplyToTextAndParaStyle(&text, &para, -101 - i, true);
    }
  });
}

bool TVlxGeneratorBaseReport::DoBeforeCompile() {
  // Both flags fall before anything can fail, so a run that stops early cannot go on with the
  // state of the previous one.
  FPrepared = false;
  FCompiled = false;
  return ReportStep(QStringLiteral("TVlxGeneratorBaseReport.DoBeforeCompile"), [&] {
    if (!TVlxGeneratorBase::DoBeforeCompile()) return false;
    LoadTemplateInfo();
    const TVlxReportTemplatePageInfo& page = FTemplateInfo.PageInfo;
    // A page without room for text would lay out nothing at all.
    if (page.CalculatedDocWidthRounded() <= 0 || page.CalculatedDocHeightRounded() <= 0) {
      Log(QStringLiteral("The page of the template leaves no room for text: its text column would be %1 x %2 "
                         "pixels. Check the page size and the margins of the template.")
              .arg(page.CalculatedDocWidthRounded())
              .arg(page.CalculatedDocHeightRounded()),
          TVlxGeneratorLogType::ltError);
      return false;
    }
    UpdatePageInfoAndStyles();
    // FTopicsGenerated holds the topics that get a place in the document, FTopicsGeneratedInToc
    // those considered for the contents. Both are filled once here and emptied in DoAfterCompile.
    FTopicsGenerated = Scope().TopicsEx().GetTopicListGenerated(false, false);
    FTopicsGeneratedInToc = Scope().TopicsEx().GetTopicListGenerated(true, false);
    FPrepared = true;
    return true;
  });
}

// Records a topic in FCheckpointList and sets the matching checkpoint in the document. DoCompile
// calls it before it adds the topic's heading, and the contents list must be filled by then for
// the parent to be found.
void TVlxGeneratorBaseReport::AddTopicCheckpoint(const QString& aTopicId) {
  ReportStep(QStringLiteral("TVlxGeneratorBaseReport.AddTopicCheckpoint(\"%1\")").arg(aTopicId), [&] {
    auto cp = std::make_unique<TVlxGeneratorBaseReportCheckPoint>();
    TVlxGeneratorBaseReportCheckPoint& c = *cp;
    // The list takes ownership before the fields are filled. The reference stays good because the
    // object itself does not move, even when the list grows.
    FCheckpointList.push_back(std::move(cp));
    const QString parent = Scope().Topics().GetTopicParent(aTopicId);
    c.Name = kTopicPrefix + Scope().Topics().GetTopicHelpId(aTopicId);
    // A topic without a parent gets the bare prefix as its parent's name.
    c.ParentCheckpointName =
        kTopicPrefix + (parent.isEmpty() ? QString() : Scope().Topics().GetTopicHelpId(parent));
    c.IsTopicCheckPoint = true;
    c.Url.clear();
    c.Level = Scope().Topics().GetTopicLevel(aTopicId);
    // The parent's position in the contents list; it stays -1 for a topic at the top or one whose
    // parent is not in that list.
    c.ParentIndexInToc = -1;
    for (size_t i = 0; i < FTopicsGeneratedInToc.size(); ++i)
      if (FTopicsGeneratedInToc[i].Id == parent) {
        c.ParentIndexInToc = static_cast<int>(i);
        break;
      }
    c.VisibleInToc = Scope().TopicsEx().GetTopicIsGenerated(aTopicId, true, true);
    const TVlxReportTemplateFontInfo& f = GetFontInfoForTocLevel(c.Level);
    QString prefix;
    if (!f.NumberingFormat.isEmpty())
      prefix = FormatNumbers(f.NumberingFormat,
                             Scope().TopicsEx().GetTopicIndexHierarchyGenerated(aTopicId, false, false)) +
               u' ';
    c.Title = prefix + Scope().Topics().GetTopicCaption(aTopicId);
    // The tag is the record's index in FCheckpointList, "0" for the first topic. Since the record
    // was already added above, its index is the size less one.
    c.RvCheckPointIndex = FZVEditor->RVData().AddCheckpoint(c.Name, true, QString::number(FCheckpointList.size() - 1));
  });
}

void TVlxGeneratorBaseReport::AddMarker(std::unique_ptr<TCustomZVItemInfo> anItem) {
  // Markers continue the paragraph in Word output; elsewhere each starts one of its own.
  anItem->ParaNo = IsWordGenerator() ? -1 : 0;
  // Copied first, because the item is moved away in the same call and its text could be gone
  // before it is read.
  const QString text = anItem->ItemText;
  FZVEditor->RVData().AddItem(text, std::move(anItem));
}

// Writes cover, contents and topics one after another into the hidden document, then works on the
// whole: conditionals, picture sizes and library items. The page numbers are still placeholders
// when it returns.
bool TVlxGeneratorBaseReport::DoCompile() {
  if (!FPrepared) return false;
  return ReportStep(QStringLiteral("TVlxGeneratorBaseReport.DoCompile"), [&] {
    if (!TVlxGeneratorBase::DoCompile()) return false;
    TCustomZVData& doc = FZVEditor->RVData();
    vlx::model::TZVStyle& style = *FZVEditor->Style();
    // pendingBreak asks for a new page before the next part. Set after the cover, it puts one
    // before the contents title and, as it is not cleared there, another before the first heading.
    bool pendingBreak = false, firstTopic = true;
    FCheckpointList.clear();
    if (!SettingIsTrue(QStringLiteral("HideCoverPage"))) {
      AppendPart(FZVEditor, FTemplateInfo.Cover.CoverZVF);
      pendingBreak = true;
    }
    if (!SettingIsTrue(QStringLiteral("HideToc"))) {
      Log(VlxTranslate("Generating the table of contents") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
      const TVlxReportTemplateFontInfo& h = GetFontInfoForLevel(1);
      QString title = GetCustomSettingValue(QStringLiteral("TocTitle")).toString();
      doc.AddNL(title, h.TextStyleNo, h.ParaStyleNo);
      const int titleItem = doc.ItemCount() - 1;
      // The title starts below objects that float at either side instead of flowing around them;
      // headings are treated the same way further down.
      doc.SetClearLeft(titleItem, true);
      doc.SetClearRight(titleItem, true);
      if (pendingBreak) doc.SetPageBreaksBeforeItems(titleItem, true);
      bool ok = false;
      // Text that is not a number, or no setting at all, means 9. With "2" the topics of levels 0,
      // 1 and 2 are listed.
      int maxLevels = GetCustomSettingValue(QStringLiteral("TocMaxLevels")).toString().toInt(&ok);
      if (!ok) maxLevels = 9;
      for (const data::TVlxTopicsInfo& topic : FTopicsGeneratedInToc) {
        if (topic.Kind == 2) continue;
        const int level = std::max(0, Scope().Topics().GetTopicLevel(topic.Id));
        if (level > maxLevels) continue;
        const TVlxReportTemplateFontInfo& f = GetFontInfoForTocLevel(level);
        // Built from the template's values for each entry because the tab stop depends on the page
        // width and the output format. Entries with equal values end up sharing one style.
        vlx::model::TParaInfo para(nullptr);
        para.Background().SetColor(f.BackgroundColor);
        para.Border().SetStyle(vlx::model::TZVBorderStyle::zvbSingle);
        para.Border().SetColor(f.BorderColor);
        para.Border().SetWidth(f.BorderSize);
        para.Border().VisibleBorders().SetValues(f.BorderLeft, f.BorderTop, f.BorderRight, f.BorderBottom);
        para.Border().BorderOffsets().SetLeft(f.BorderOffsetLeft);
        para.Border().BorderOffsets().SetTop(f.BorderOffsetTop);
        para.Border().BorderOffsets().SetRight(f.BorderOffsetRight);
        para.Border().BorderOffsets().SetBottom(f.BorderOffsetBottom);
        para.SetSpaceBefore(f.SpaceBefore);
        para.SetSpaceAfter(f.SpaceAfter);
        para.SetLeftIndent(f.IndentLeft);
        para.SetRightIndent(f.IndentRight);
        // One right-aligned tab near the edge of the column lines up the page numbers. With a
        // column of 600 and a right indent of 10 it lies at 600 - 10 - 1 = 589, and at 575 for
        // PDF.
        vlx::model::TZVTabInfo& tab = para.Tabs().Add();
        tab.SetAlign(vlx::model::TZVTabAlign::zvtaRight);
        tab.SetLeader(f.LeaderChar);
        tab.SetPosition(FTemplateInfo.PageInfo.CalculatedDocWidthRounded() - f.IndentRight - 1 -
                        (IsPdfGenerator() ? 14 : 0));
        // An equal style is reused, else a non-standard copy is added.
        const int paraNo = style.ParaStyles().FindSuchStyleEx(0, para, vlx::model::TZVParaInfoProperties::Full());
        QString prefix;
        if (!f.NumberingFormat.isEmpty())
          prefix = FormatNumbers(f.NumberingFormat,
                                 Scope().TopicsEx().GetTopicIndexHierarchyGenerated(topic.Id, false, true)) +
                   u' ';
        // The tag turns the line into a link to its topic: the id "42" gives "topiclink,42". Both
        // values go into one arg call, so a "%1" within an id would not be replaced in turn.
        doc.AddNL(prefix + topic.Caption, f.TextStyleNo, paraNo, QStringLiteral("%1,%2").arg(u"topiclink", topic.Id));
        if (f.ShowPageNumber) {
          // The -1 continues the paragraph, so that tab and number stay on the line of the
          // caption.
          doc.AddTab(f.TextStyleNo, -1);
          // The page is not known before the layout, so "XXXXX" holds its place and takes up room
          // on the line until then.
          auto number = std::make_unique<editing::TVlxZVTocNumberItem>(&doc, QStringLiteral("XXXXX"), f.TextStyleNo);
          number->TopicId = topic.Id;
          // The writers map the anchor name to its bookmark, so the help id stays as it is.
          number->TopicHelpId = topic.HelpId;
          number->ParaNo = -1;
          // UpdatePageNumbers finds the placeholders by this "P#" and takes the topic's id from
          // the rest of the tag.
          number->Tag = QStringLiteral("P#") + topic.Id;
          doc.AddItem(QStringLiteral("XXXXX"), std::move(number));
        }
      }
    }
    Log(VlxTranslate("Preparing topics") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
    int done = 0;
    // A topic of kind 0 or 3 becomes END, checkpoint, heading, beginner, body, END, separator.
    // Other kinds get the first END, the checkpoint and the separator, and no heading or body.
    for (const data::TVlxTopicsInfo& topic : FTopicsGenerated) {
      Log(VlxTranslate("Preparing") + u' ' + topic.Caption, TVlxGeneratorLogType::ltVolatile);
      AddMarker(std::make_unique<editing::TVlxZVItemConditional>(&doc, QStringLiteral("END"), 0));
      AddTopicCheckpoint(topic.Id);
      if (topic.Kind == 0 || topic.Kind == 3) {
        const QString header = Scope().Topics().GetTopicHeaderTextCalculated(topic.Id).trimmed();
        const int level = std::clamp(Scope().Topics().GetTopicLevel(topic.Id), 0, 9);
        const TVlxReportTemplateFontInfo& h = GetFontInfoForLevel(level);
        // Taken before the item is added, so it names the heading or, if the topic has no header
        // text, the placeholder put in its stead.
        const int headingItem = doc.ItemCount();
        if (!header.isEmpty()) {
          QString prefix;
          if (!h.NumberingFormat.isEmpty())
            prefix = FormatNumbers(h.NumberingFormat,
                                   Scope().TopicsEx().GetTopicIndexHierarchyGenerated(topic.Id, false, false)) +
                     u' ';
          doc.AddNL(prefix + header, h.TextStyleNo, h.ParaStyleNo);
        } else {
          // Without header text an invisible item takes the heading's paragraph, so that the page
          // break and the clearing below still have an item of their own to act on.
          auto placeholder = std::make_unique<editing::TVlxZVItemInvisible>(&doc, QString(), 0);
          placeholder->ParaNo = h.ParaStyleNo;
          doc.AddItem(QString(), std::move(placeholder));
        }
        // The first topic gets no break from its style, which would leave an empty page at the
        // start of a report without a cover. After a cover, pendingBreak brings the break in any
        // case.
        if (pendingBreak || (h.PageBreakBefore && !firstTopic)) {
          doc.SetPageBreaksBeforeItems(headingItem, true);
          pendingBreak = false;
        }
        doc.SetClearLeft(headingItem, true);
        doc.SetClearRight(headingItem, true);
        firstTopic = false;
        // Comes after the heading, so DropTopicBody, which deletes from behind this marker, leaves
        // the heading in place when a body is damaged.
        AddMarker(std::make_unique<editing::TVlxZVItemInvisibleTopicBeginner>(&doc, topic.Id, 0));
        GeneratorInfo().SetCurrentTopic(topic.Id);
        const int bodyStart = doc.ItemCount();
        // A damaged body is reported and the run goes on. The warnings read further down belong to
        // this call, so they must be fetched before the next body is appended.
        if (!FPipeline->AppendBody(topic.Id)) WarnDamagedBody(topic.Id);
        // The heading reads the way its body does: a right-to-left copy of its paragraph style.
        if (h.ParaStyleNo >= 0 && h.ParaStyleNo < style.ParaStyles().Count() && BodyReadsRightToLeft(doc, bodyStart) &&
            style.ParaStyles()[h.ParaStyleNo].BiDiMode() != vlx::model::TZVBiDiMode::zvbdRightToLeft) {
          // Works on a copy, since changing the shared style would turn the headings of all topics
          // on this level.
          vlx::model::TParaInfo para(nullptr);
          para.Assign(style.ParaStyles()[h.ParaStyleNo]);
          para.SetBiDiMode(vlx::model::TZVBiDiMode::zvbdRightToLeft);
          // Alignment is the side on the page: a heading set to the left moves to the right.
          if (para.Alignment() == vlx::model::TZVAlignment::zvaLeft) para.SetAlignment(vlx::model::TZVAlignment::zvaRight);
          // Only this heading's item moves to the style found or added, and a second right-to-left
          // topic on the same level finds it again.
          doc.GetItem(headingItem)->ParaNo =
              style.ParaStyles().FindSuchStyleEx(h.ParaStyleNo, para, vlx::model::TZVParaInfoProperties::Full());
        }
        WarnBodyRepairs(topic.Id, FPipeline->BodyWarnings());
        AddMarker(std::make_unique<editing::TVlxZVItemConditional>(&doc, QStringLiteral("END"), 0));
      }
      AddMarker(std::make_unique<editing::TVlxZVItemInvisibleTopicSeparator>(&doc, topic.Id, 0));
      Progress(VlxTranslate("Preparing topics"), ++done, int(FTopicsGenerated.size()));
    }
    doc.NormalizeDocument(0, true);
    // Every topic between END markers: each bounds its own conditional sections.
    if (Session().RunningGenerator()) FPipeline->ApplyConditionals(editing::CurrentBuildTags(Scope()));
    Log(VlxTranslate("Resizing pictures"), TVlxGeneratorLogType::ltInfo);
    // Comes after the conditionals, so that pictures in sections they removed are no longer
    // measured.
    ResizeFitPictures();
    Log(VlxTranslate("Replacing library items"), TVlxGeneratorLogType::ltInfo);
    if (!FPipeline->ReplaceLibraryItems())
      Log(VlxTranslate("Some library items couldn't be replaced. Make sure associated files are available and "
                       "handled by Vellarix."),
          TVlxGeneratorLogType::ltWarning);
    // Set as the very last step: if anything above throws or fails, DoAfterCompile makes no report
    // from a half-filled document.
    FCompiled = true;
    return true;
  });
}

// Shrinks pictures wider than the text column to its width and leaves the others alone. Widths are
// compared at the target resolution, for which the column is scaled as well.
void TVlxGeneratorBaseReport::ResizeFitPictures() {
  ReportStep(QStringLiteral("TVlxGeneratorBaseReport.ResizeFitPictures"), [&] {
    FZVEditor->Format();
    const vlx::model::TZVStyle* style = FZVEditor->Style();
    const int available = ScaleToDpiTarget(FTemplateInfo.PageInfo.CalculatedDocWidthRounded());
    WalkItemsBackward(FZVEditor->RVData(), [&](TCustomZVData&, TCustomZVItemInfo& anItem) {
      auto* picture = dynamic_cast<vlx::model::TZVGraphicItemInfo*>(&anItem);
      if (!picture) return;
      // Both sides as displayed, so the picture keeps its proportions.
      const int width = picture->GetImageWidth(style, FDpiTarget);
      const int height = picture->GetImageHeight(style, FDpiTarget);
      // A width of 0 or less leaves here too, which keeps the division below from dividing by
      // zero.
      if (width <= 0 || available >= width) return;
      // A picture of 1200 by 900 in a column of 600 gets 600 / 1200 * 900 = 450 as its height.
      const int newHeight = static_cast<int>(std::nearbyint(double(available) / width * height));
      const int units = style ? style->UnitsPixelsPerInch : 96;
      // The sizes are stored in the style's own units, not in target pixels: 600 at a target of
      // 192 dpi with 96 units per inch becomes 300. Multiplying before dividing keeps the integer
      // rounding small.
      picture->SetExtraIntProperty(vlx::model::TZVExtraItemProperty::zvepImageWidth, available * units / FDpiTarget);
      picture->SetExtraIntProperty(vlx::model::TZVExtraItemProperty::zvepImageHeight, newHeight * units / FDpiTarget);
    });
  });
}

// Moves the finished document into the report viewer and has DoFinishReport complete it. The topic
// lists are emptied and the base class gets its turn even when there is nothing to finish.
bool TVlxGeneratorBaseReport::DoAfterCompile() {
  bool result = false;
  FTopicsGenerated.clear();
  FTopicsGeneratedInToc.clear();
  if (FCompiled) {
    try {
      result = ReportStep(QStringLiteral("TVlxGeneratorBaseReport.DoAfterCompile"), [&] {
        FZVReport->Clear();
        editing::TCustomZediVeru* viewer = FEditor->ReportViewer(FZVReport);
        vlx::model::TZVStyle* reportStyle = viewer->Style();
        vlx::model::TZVStyle* own[6];
        // The six editors borrow the report's style while the report is made. Their own styles are
        // noted here and put back by the destructor of restore, which also runs when an exception
        // leaves the block.
        for (int i = 0; i < 6; ++i) own[i] = FZVHeadersFooters[i]->Style();
        struct TRestore {
          editing::TCustomZediVeruEdit** Editors;
          vlx::model::TZVStyle** Styles;
          ~TRestore() {
            for (int i = 0; i < 6; ++i) Editors[i]->SetStyle(Styles[i]);
          }
        } restore{FZVHeadersFooters, own};
        // Must come before the parts are attached, so that they are read with the report's style
        // and their style numbers mean the same in both.
        for (editing::TCustomZediVeruEdit* hf : FZVHeadersFooters) hf->SetStyle(reportStyle);
        vlx::model::TZVDataRootProperties& root = viewer->RootProperties();
        const auto attach = [&](int anIndex, const QByteArray& aZVF, bool aHeader, vlx::model::TZVHFType aType) {
          editing::TCustomZediVeruEdit* hf = FZVHeadersFooters[anIndex];
          FEditor->Clear(hf);
          AppendPart(hf, aZVF);
          // DoCompile replaced the library items of the main document alone; those in headers and
          // footers are replaced here, once the part has been read.
          editing::ReplaceLibraryItems(Context().EditingContext(), hf);
          // The report is given the address of the editor's data, so the editor must stay alive
          // and keep its content as long as the report is in use.
          if (aHeader) root.SetHeader(&hf->RVData(), aType);
          else root.SetFooter(&hf->RVData(), aType);
        };
        TCustomZVData& hidden = FZVEditor->RVData();
        hidden.DeleteUnusedStyles(true, true, true);
        // A body whose damage the document carries stops the reading back inside that topic: the
        // topic's body is cut there (left out if that is not enough), with a warning, and the rest
        // read again.
        QSet<QString> cut;
        // Each round writes and reads the whole document again. The loop comes to an end because a
        // failed round either deletes at least one item or throws.
        while (true) {
          rtl::TBytesStream stream;
          if (!editing::WriteStoredForm(hidden, stream))
            throw editing::EVlxEditorContentError(QStringLiteral("The report document could not be written as ZVF"));
          // Writing leaves the position at the end of the stream, where there would be nothing to
          // read.
          stream.SetPosition(0);
          if (editing::ReadStoredForm(viewer->RVData(), stream)) break;
          // Items are read back one for one: the reading stopped at the item of that number. A topic
          // met a second time loses its whole body.
          const QString topic = LastTopicBegun(viewer->RVData());
          // If the reading stopped after 120 items, the first cut removes the topic's items from
          // number 120 on. Should the same topic fail again, -1 makes DropTopicBody take all of
          // its body.
          const bool again = cut.contains(topic);
          if (topic.isEmpty() || !DropTopicBody(hidden, topic, again ? -1 : viewer->RVData().ItemCount()))
            throw editing::EVlxEditorContentError(QStringLiteral("The report document could not be read back"));
          cut.insert(topic);
          Log(rtl::Format(again ? QStringLiteral("The body of the topic \"%s\" (help id \"%s\") cannot be written "
                                                 "into the report: it is left out.")
                                : QStringLiteral("The body of the topic \"%s\" (help id \"%s\") cannot be written "
                                                 "into the report whole: it is cut where the damage begins."),
                          {Scope().Topics().GetTopicCaption(topic), Scope().Topics().GetTopicHelpId(topic)}),
              TVlxGeneratorLogType::ltWarning);
        }
        // The page measures and the title are taken out before the hidden editor is cleared, and
        // are given to the report once its headers and footers are attached.
        vlx::model::TZVDocParameters parameters;
        parameters.Assign(FZVEditor->RootProperties().DocParameters());
        FEditor->Clear(FZVEditor);
        FZVEditor->Format();
        // The headers and footers join the report after its document, whose reading replaces the styles.
        using vlx::model::TZVHFType;
        const TVlxReportTemplateHeadersFootersInfo& headers = FTemplateInfo.HeadersInfo;
        const TVlxReportTemplateHeadersFootersInfo& footers = FTemplateInfo.FootersInfo;
        // Slots 0 to 2 are the headers and 3 to 5 the footers, each in the order normal, first
        // page, even pages. A part that is the same as the default is not attached.
        attach(0, headers.DefaultZVF, true, TZVHFType::zvhftNormal);
        attach(3, footers.DefaultZVF, false, TZVHFType::zvhftNormal);
        if (!headers.FirstPageSameAsDefault) attach(1, headers.FirstPageZVF, true, TZVHFType::zvhftFirstPage);
        if (!footers.FirstPageSameAsDefault) attach(4, footers.FirstPageZVF, false, TZVHFType::zvhftFirstPage);
        if (!headers.EvenPagesSameAsDefault) attach(2, headers.EvenPagesZVF, true, TZVHFType::zvhftEvenPages);
        if (!footers.EvenPagesSameAsDefault) attach(5, footers.EvenPagesZVF, false, TZVHFType::zvhftEvenPages);
        root.DocParameters().Assign(parameters);
        // Called while restore is still in scope, so headers and footers share the report's style
        // until the report is finished.
        return DoFinishReport();
      });
    } catch (const std::exception& e) {
      // The exception ends here as a failed result, so that the base class below can still do its
      // own closing work.
      LogException(e);
      result = false;
    }
  }
  // Called before the results are combined; written directly into the && it would be skipped after
  // a failure.
  const bool after = TVlxGeneratorBase::DoAfterCompile();
  return result && after;
}

// Lays out the report page by page for the canvas, at the column size scaled to the target
// resolution. After three pages the current number is 3, and the total is at least 3.
void TVlxGeneratorBaseReport::Paginate(vlx::canvas::IZVCanvas& aCanvas, const QString& aMessage) {
  const TVlxReportTemplatePageInfo& page = FTemplateInfo.PageInfo;
  FZVReport->Init(aCanvas, ScaleToDpiTarget(page.CalculatedDocWidthRounded()));
  SetCurrentPageNumber(0);
  while (FZVReport->FormatNextPage(ScaleToDpiTarget(page.CalculatedDocHeightRounded()))) {
    // The message is translated here, so callers pass the untranslated text.
    Log(VlxTranslate(aMessage.toUtf8().constData()) + QStringLiteral(" #") + QString::number(FCurrentPageNumber),
        TVlxGeneratorLogType::ltVolatile);
    SetCurrentPageNumber(FCurrentPageNumber + 1);
  }
}

int TVlxGeneratorBaseReport::PageOfItem(TCustomZVData& aData, int anItemNo) const {
  const TCustomZVItemInfo* item = aData.GetItem(anItemNo);
  // Asks for the page at the item's first position, which is offset 1 for text and 0 for other
  // items, those with a negative style number.
  return FZVReport->GetPageNo(&aData, anItemNo, item && item->StyleNo >= 0 ? 1 : 0);
}

// Needs a finished layout, since the pages are asked of the report helper. It first maps
// checkpoint names to pages, then writes the numbers into the placeholders of the contents.
void TVlxGeneratorBaseReport::UpdatePageNumbers() {
  if (SettingIsTrue(QStringLiteral("HideToc"))) return;
  ReportStep(QStringLiteral("TVlxGeneratorBaseReport.UpdatePageNumbers"), [&] {
    Log(VlxTranslate("Updating the table of contents") + QStringLiteral("..."), TVlxGeneratorLogType::ltInfo);
    TCustomZVData& doc = ReportDocument();
    QHash<QString, int> pages;
    for (vlx::model::TZVCPInfo* cp = doc.GetFirstCheckpoint(); cp; cp = doc.GetNextCheckpoint(cp)) {
      // Caught for each checkpoint, so that one that fails costs its own page number and not those
      // of the other topics.
      try {
        QString tag, name;
        bool raise = false;
        doc.GetCheckpointInfo(cp, tag, name, raise);
        if (!name.startsWith(kTopicPrefix)) continue;
        const int itemNo = doc.GetCheckpointItemNo(cp);
        if (itemNo < 0) continue;
        const int page = PageOfItem(doc, itemNo);
        // If two checkpoints bear the same name, the later one decides the page.
        if (page >= 0) pages.insert(name, page);
      } catch (const std::exception& e) {
        DebugLogReportException(e, QStringLiteral("TVlxGeneratorBaseReport.UpdatePageNumbers.UpdateCheckPointToPage"));
      }
    }
    WalkItemsBackward(doc, [&](TCustomZVData&, TCustomZVItemInfo& anItem) {
      if (!anItem.Tag.startsWith(QStringLiteral("P#"))) return;
      const QString topicId = anItem.Tag.mid(2);
      const int page = pages.value(kTopicPrefix + Scope().Topics().GetTopicHelpId(topicId), -1);
      // An entry whose page was not found keeps its placeholder and its tag.
      if (page <= 0) return;
      const QString text = QString::number(page);
      // The number is kept in several places, the item's property, its text and the field's own
      // values, and they have to be changed together to agree.
      anItem.SetExtraCustomProperty(QByteArrayLiteral("vlxpagenb"), text);
      anItem.ItemText = text;
      if (auto* field = dynamic_cast<editing::TVlxZVPageFieldBase*>(&anItem)) {
        field->PageNumber = text;
        field->SetText(text);
      }
      // "P#42" becomes "topiclink,42", so the number links to the topic just as its caption does.
      // As the mark is gone, a second call finds nothing left to fill in for this entry.
      anItem.Tag = QStringLiteral("%1,%2").arg(u"topiclink", topicId);
    });
  });
}

// Goes through the checkpoints on each call and returns the page of the first match that has an
// item, or -1 when there is none. Like UpdatePageNumbers it needs a report that has been laid out.
int TVlxGeneratorBaseReport::GetTopicTitlePageNb(const QString& aTopicId) {
  const QString wanted = kTopicPrefix + Scope().Topics().GetTopicHelpId(aTopicId);
  TCustomZVData& doc = ReportDocument();
  for (vlx::model::TZVCPInfo* cp = doc.GetFirstCheckpoint(); cp; cp = doc.GetNextCheckpoint(cp)) {
    try {
      QString tag, name;
      bool raise = false;
      doc.GetCheckpointInfo(cp, tag, name, raise);
      const int itemNo = doc.GetCheckpointItemNo(cp);
      if (name == wanted && itemNo >= 0) return PageOfItem(doc, itemNo);
    } catch (const std::exception& e) {
      DebugLogReportException(e, QStringLiteral("GetTopicTitlePageNb exception"));
    }
  }
  return -1;
}

}  // namespace vlx::generation
