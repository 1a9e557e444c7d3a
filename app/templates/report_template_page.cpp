/*
 * Edits a report template in memory: page settings, the cover, headers and footers, and the fonts
 * of title and table of contents levels. Load fills FModel, and accepted changes go into it and
 * mark the template modified through the manager. Headers and footers are addressed by a row from
 * 0 to 5, and a row outside that range stands for the cover where a stream is read or edited.
 * Levels are addressed from 0 to 8, and BuildLevelView tags what it draws with that number so that
 * LevelOfTag can turn a tag back into a level.
 */
#include "app/templates/report_template_page.h"

#include <QDir>

#include "app/dialogs/dialog_messages.h"
#include "app/templates/template_manager.h"
#include "data/connection/service_access.h"
#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "generation/template_info_file.h"
#include "services/utils.h"

namespace vlx::app {

TVlxReportTemplatePage::TVlxReportTemplatePage(TVlxTemplateManager& aManager) : FManager(aManager) {}

bool TVlxReportTemplatePage::ReadOnly() const { return FManager.ReadOnly(); }

void TVlxReportTemplatePage::Changed() { FManager.SetModified(); }

void TVlxReportTemplatePage::Load(const generation::TVlxTemplateInfo& aTemplate) {
  FTemplate = aTemplate;
  FModel.LoadFromIniFile(QDir(aTemplate.folder).filePath(generation::kTemplateInfoFileName));
}

// --- Page settings ---

QStringList TVlxReportTemplatePage::PaperSizeNames() {
  QStringList names;
  for (int i = 0; i < generation::kVlxPaperSizeCount; ++i)
    names << QString::fromLatin1(generation::VlxPaperSize(i).Name);
  return names;
}

// A stored name that matches no known size is treated as the custom size, which also enables the
// width and height through CustomSizeEnabled.
int TVlxReportTemplatePage::PaperSizeIndex() const {
  const QStringList names = PaperSizeNames();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(FModel.PageInfo.PaperSize(), Qt::CaseInsensitive) == 0) return i;
  return generation::kVlxPaperSizeCustom;
}

bool TVlxReportTemplatePage::CustomSizeEnabled() const {
  return !ReadOnly() && PaperSizeIndex() == generation::kVlxPaperSizeCustom;
}

void TVlxReportTemplatePage::SetPaperSize(int anIndex) {
  if (ReadOnly() || anIndex < 0 || anIndex >= generation::kVlxPaperSizeCount) return;
  // The index is turned into a name from the same list PaperSizeIndex searches, so the size set
  // here is found again at the same index.
  FModel.PageInfo.SetPaperSize(PaperSizeNames()[anIndex]);
  Changed();
}

void TVlxReportTemplatePage::SetLandscape(bool isLandscape) {
  if (ReadOnly()) return;
  FModel.PageInfo.SetLandscape(isLandscape);
  Changed();
}

double TVlxReportTemplatePage::Number(TNumber aWhich) const {
  const auto& page = FModel.PageInfo;
  switch (aWhich) {
    case TNumber::PaperWidth: return page.PaperWidthAsInches();
    case TNumber::PaperHeight: return page.PaperHeightAsInches();
    case TNumber::MarginTop: return page.MarginTop();
    case TNumber::MarginBottom: return page.MarginBottom();
    case TNumber::MarginLeft: return page.MarginLeft();
    case TNumber::MarginRight: return page.MarginRight();
    case TNumber::HeaderFromTop: return page.HeaderFromTop();
    case TNumber::FooterFromBottom: return page.FooterFromBottom();
  }
  // Reached only with a value outside the enumeration.
  return 0;
}

void TVlxReportTemplatePage::SetNumber(TNumber aWhich, double aValue) {
  if (ReadOnly()) return;
  auto& page = FModel.PageInfo;
  switch (aWhich) {
    case TNumber::PaperWidth: page.SetPaperWidthAsInches(aValue); break;
    case TNumber::PaperHeight: page.SetPaperHeightAsInches(aValue); break;
    case TNumber::MarginTop: page.SetMarginTop(aValue); break;
    case TNumber::MarginBottom: page.SetMarginBottom(aValue); break;
    case TNumber::MarginLeft: page.SetMarginLeft(aValue); break;
    case TNumber::MarginRight: page.SetMarginRight(aValue); break;
    case TNumber::HeaderFromTop: page.SetHeaderFromTop(aValue); break;
    case TNumber::FooterFromBottom: page.SetFooterFromBottom(aValue); break;
  }
  Changed();
}

// --- Cover, headers and footers ---

QStringList TVlxReportTemplatePage::PartRowCaptions() {
  // The order is fixed by Part, PartStream and SetSpecific: headers before footers, and within
  // each the default, first page and even pages. Changing it here alone would put captions on the
  // wrong parts.
  return {QStringLiteral("Default header"),
          QStringLiteral("Specific first page header"),
          QStringLiteral("Specific even pages header"),
          QStringLiteral("Default footer"),
          QStringLiteral("Specific first page footer"),
          QStringLiteral("Specific even pages footer")};
}

generation::TVlxReportTemplateHeadersFootersInfo& TVlxReportTemplatePage::Part(int aRow) {
  return aRow < 3 ? FModel.HeadersInfo : FModel.FootersInfo;
}

// Row 4 isn't below 3, so it is a footer, and 4 % 3 is 1, so it is the first page footer. The
// range test comes first, as a row such as -1 means the cover.
QByteArray& TVlxReportTemplatePage::PartStream(int aRow) {
  if (aRow < 0 || aRow > 5) return FModel.Cover.CoverZVF;
  auto& part = Part(aRow);
  switch (aRow % 3) {
    case 1: return part.FirstPageZVF;
    case 2: return part.EvenPagesZVF;
    default: return part.DefaultZVF;
  }
}

bool TVlxReportTemplatePage::EditPart(int aRow) {
  if (ReadOnly() || !PartLinksEnabled(aRow)) return false;
  // The dialog gets a copy, so the stored part changes only when the edit is accepted.
  QByteArray stream = PartStream(aRow);
  if (FManager.Dialogs().EditStream(stream) != mrOk) return false;
  PartStream(aRow) = stream;
  Changed();
  return true;
}

bool TVlxReportTemplatePage::ClearPart(int aRow) {
  // Unlike EditPart, this refuses rows outside 0 to 5, so the cover can't be cleared here.
  if (ReadOnly() || aRow < 0 || aRow > 5 || !PartLinksEnabled(aRow)) return false;
  PartStream(aRow).clear();
  Changed();
  return true;
}

// The model stores the opposite, "same as default", so the flags are negated. Rows 0 and 3 are the
// defaults themselves and always count as specific.
bool TVlxReportTemplatePage::IsSpecific(int aRow) const {
  auto& part = const_cast<TVlxReportTemplatePage*>(this)->Part(aRow);
  switch (aRow % 3) {
    case 1: return !part.FirstPageSameAsDefault;
    case 2: return !part.EvenPagesSameAsDefault;
    default: return true;
  }
}

void TVlxReportTemplatePage::SetSpecific(int aRow, bool isChecked) {
  // Rows 0 and 3 have no flag to set. Unchecking a row changes only its flag: its stream is kept
  // and shows up again when the row is checked.
  if (ReadOnly() || aRow < 0 || aRow > 5 || aRow % 3 == 0) return;
  auto& part = Part(aRow);
  (aRow % 3 == 1 ? part.FirstPageSameAsDefault : part.EvenPagesSameAsDefault) = !isChecked;
  Changed();
}

// The cover has no default to fall back on, so its links don't depend on a flag.
bool TVlxReportTemplatePage::PartLinksEnabled(int aRow) const { return aRow < 0 || aRow > 5 || IsSpecific(aRow); }

// --- Levels ---

QString TVlxReportTemplatePage::LevelText(bool isToc, int aLevel) const {
  auto& list = const_cast<TVlxReportTemplatePage*>(this)->FModel;
  auto& font = (isToc ? list.FontForTocLevels : list.FontForLevels)[aLevel];
  QString sample;
  // The numbering sample is made from the numbers 1, 2, 3, 4 whatever the level, and is left out
  // when the level has no numbering format.
  if (!font.NumberingFormat.isEmpty())
    sample =
        data::TryService<services::IVlxCliServiceUtils>()->FormatListNumbers(font.NumberingFormat, {1, 2, 3, 4}) + u' ';
  return QStringLiteral("%1 %2 %3")
      .arg(sample, isToc ? QStringLiteral("Level") : QStringLiteral("Title level"))
      .arg(aLevel + 1);
}

void TVlxReportTemplatePage::BuildLevelView(model::TCustomZVData& aData, bool isToc, int aTextWidth) const {
  // The items are cleared before the styles they refer to by index. aData must already have a
  // style object, as it is used without a test.
  aData.Clear();
  model::TZVStyle& style = *aData.GetZVStyle();
  style.TextStyles().Clear();
  style.ParaStyles().Clear();
  auto& levels = isToc ? FModel.FontForTocLevels : FModel.FontForLevels;
  for (int i = 0; i < 9; ++i) {
    // A copy: applying records the style numbers in the font description.
    generation::TVlxReportTemplateFontInfo font = const_cast<generation::TVlxReportTemplateFontInfoList&>(levels)[i];
    model::TFontInfo& text = style.TextStyles().Add();
    model::TParaInfo& para = style.ParaStyles().Add();
    font.ApplyToTextAndParaStyle(&text, &para, 0, true);
    // The tag is the level's index from 0, not the number shown. The tab and page number below get
    // it too, so any item of the line leads back to its level.
    const QString tag = QString::number(i);
    aData.AddNL(LevelText(isToc, i), text.Index(), para.Index(), tag);
    if (isToc && font.ShowPageNumber) {
      model::TZVTabInfo& tab = para.Tabs().Add();
      tab.SetAlign(model::TZVTabAlign::zvtaRight);
      tab.SetLeader(font.LeaderChar);
      // Places the right-aligned tab at the right edge of the text less the right indent: for a
      // width of 600, 599 pixels converted to the style's units, minus IndentRight.
      tab.SetPosition(style.StandardPixelsToUnits(aTextWidth - 1) - font.IndentRight);
      aData.AddTab(text.Index(), -1);
      aData.SetItemTag(aData.ItemCount() - 1, tag);
      aData.AddNL(QStringLiteral("123"), text.Index(), -1, tag);
    }
  }
}

// toInt() gives 0 for text that isn't a number, so isNumber is needed to tell that from level 0.
// "8" gives 8, while "9", "-1" and "abc" give -1.
int TVlxReportTemplatePage::LevelOfTag(const QString& aTag) {
  bool isNumber = false;
  const int level = aTag.toInt(&isNumber);
  return isNumber && level >= 0 && level <= 8 ? level : -1;
}

bool TVlxReportTemplatePage::EditLevel(bool isToc, int aLevel) {
  if (ReadOnly() || aLevel < 0 || aLevel > 8) return false;
  // A reference, so the dialog works on the model's own entry, not on a copy as in EditPart. The
  // template is marked modified only when the dialog is accepted.
  auto& font = (isToc ? FModel.FontForTocLevels : FModel.FontForLevels)[aLevel];
  if (FManager.Dialogs().EditFontInfo(font, isToc ? TTextLayoutMode::tlmToc : TTextLayoutMode::tlmTitle) != mrOk)
    return false;
  Changed();
  return true;
}

}  // namespace vlx::app
