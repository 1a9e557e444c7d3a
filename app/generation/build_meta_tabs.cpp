/*
 * Loads and stores the settings of one build: template variables, overrides of project settings
 * and library variables, and the CHM and PDF options. Load picks the build and fills rows and
 * choice lists from the session; the setters for these take positions in them, so Load has to come
 * first. Such a setter writes to the build's meta store and updates the loaded copy, whereas the
 * CHM and PDF options keep no copy and go to the store on each call. Choices are stored by topic
 * id, language or charset number, so a new sort order does not disturb them. Without a loaded
 * build nothing is written.
 */
#include "app/generation/build_meta_tabs.h"

#include <algorithm>

#include "data/builds/func_builds.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/topics/func_topics.h"
#include "generation/build_meta_keys.h"
#include "generation/css_color.h"
#include "generation/templates.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "shared/stringres/vlx_stringres.h"
#include "shared/utils/vlx_charsets.h"

namespace vlx::app {

namespace {

// Overrides share the meta store with the template settings, and the prefix keeps them apart: a
// template variable is stored under its bare id, an author override under
// ProjectSettingsOverride_author. Changing a prefix would leave the values already stored unread.
const QString OverridePrefix = QStringLiteral("ProjectSettingsOverride_");
// Followed by the id of the library item, not its caption.
const QString VariablePrefix = QStringLiteral("VarOverride_");

QStringList Latin(std::initializer_list<const char*> aTexts) {
  QStringList list;
  // fromLatin1 makes one character of each byte, so the texts passed in should stay plain ASCII; a
  // UTF-8 umlaut would come out as two characters.
  for (const char* text : aTexts) list << QString::fromLatin1(text);
  return list;
}

// The variable's text in the user-interface language, else its English one.
QString ByLanguage(int aLanguage, const QString& anEnglish, const QString& aGerman, const QString& aSpanish,
                   const QString& aFrench) {
  QString text;
  switch (aLanguage) {
    // The cases are bare language numbers without a region. A full Windows locale id such as 1031
    // for German would fall to the default and give English.
    case 7: text = aGerman; break;
    case 10: text = aSpanish; break;
    case 12: text = aFrench; break;
    default: text = anEnglish; break;
  }
  // A translation the template leaves empty also falls back, so a caption is blank only if the
  // English text is.
  return text.isEmpty() ? anEnglish : text;
}

}  // namespace

// The order is a contract: SetChmButtons takes its states by position in this list. The static is
// built on the first call, so the returned reference stays valid.
const std::vector<TVlxChmButton>& ChmButtons() {
  static const std::vector<TVlxChmButton> buttons = {{"Show / Hide", "WinBtnShowHideVisible"},
                                                     {"Locate", "WinBtnLocateVisible"},
                                                     {"Previous", "WinBtnPreviousVisible"},
                                                     {"Next", "WinBtnNextVisible"},
                                                     {"Stop", "WinBtnStopVisible"},
                                                     {"Refresh", "WinBtnRefreshVisible"},
                                                     {"Home", "WinBtnHomeVisible"},
                                                     {"Print", "WinBtnPrintVisible"},
                                                     {"Options", "WinBtnOptionsVisible"},
                                                     {"Jump 1", "WinBtnJump1Visible"},
                                                     {"Jump 2", "WinBtnJump2Visible"}};
  return buttons;
}

const QStringList& PdfPageLayouts() {
  static const QStringList list =
      Latin({"Single page - Display one page at a time", "One Column - Display the pages in one column",
             "Two Columns Left - Display the pages in two columns, with oddnumbered pages on the left",
             "Two Columns Right - Display the pages in two columns, with oddnumbered pages on the right"});
  return list;
}
const QStringList& PdfPageModes() {
  static const QStringList list =
      Latin({"None - Neither document outline not thumbnail images visible", "Outlines - Document outline visible",
             "Thumbs - Thumbnail images visible",
             "Full Screen - Fullscreen mode, with no menu bar, window controls, or any other window visible"});
  return list;
}
// Runs parallel to PdfViewerModeKeys: the caption at a position belongs to the key at the same
// position, so an entry has to be added or moved in both lists.
const QStringList& PdfViewerModes() {
  static const QStringList list =
      Latin({"Center Window", "Fit Window", "Hide Menu Bar", "Hide Toolbar", "Hide Windows UI"});
  return list;
}
const QStringList& PdfViewerModeKeys() {
  static const QStringList list =
      Latin({"PdfCenterWindow", "PdfFitWindow", "PdfHideMenu", "PdfHideToolbar", "PdfHideWindowUI"});
  return list;
}
const QStringList& PdfCompressionLevels() {
  static const QStringList list = Latin({"None", "Fastest", "Normal", "Maximum"});
  return list;
}
const QStringList& PdfEncryptionLevels() {
  static const QStringList list = Latin({"40 Bit", "128 Bit"});
  return list;
}
// The positions are the values of PrintingIndex and SetPrintingIndex: 0 not allowed, 1 low
// resolution, 2 high resolution. Reordering the texts would change what a choice stores.
const QStringList& PdfPrintings() {
  static const QStringList list = Latin({"Not Allowed", "Low Resolution (150 dpi)", "High Resolution"});
  return list;
}
// The positions are the values of CopyingIndex and SetCopyingIndex.
const QStringList& PdfCopyings() {
  static const QStringList list =
      Latin({"Disabled", "Enable text access for screen read devices for the visually impaired",
             "Enable copying of text, images, and other content"});
  return list;
}
// Runs parallel to PdfModifyingKeys, position by position.
const QStringList& PdfModifyings() {
  static const QStringList list = Latin({"Modify", "Form Fill", "Annotation", "Document Assembly"});
  return list;
}
const QStringList& PdfModifyingKeys() {
  static const QStringList list =
      Latin({"PdfPermModify", "PdfPermFormFill", "PdfPermAnnotation", "PdfPermDocAssembly"});
  return list;
}
const QStringList& PdfFontEmbeddings() {
  static const QStringList list = Latin({"None (Smallest)", "Subset", "Full (Largest)"});
  return list;
}

// aTemplates may be null, which leaves the template rows empty. The session is held by reference
// and has to outlive this object.
TVlxBuildMetaTabs::TVlxBuildMetaTabs(data::TVlxDataSession& aSession, generation::TVlxTemplates* aTemplates)
    : FSession(aSession), FTemplates(aTemplates) {}

void TVlxBuildMetaTabs::Load(const QString& anId) {
  FBuild = anId;
  FTemplateRows.clear();
  FVariables.clear();
  FOverrides = TVlxOptionOverrides();
  // An empty id leaves no rows and no overrides. The topic, language and charset lists may still
  // hold an earlier load, but their setters test FBuild first and so write nothing.
  if (FBuild.isEmpty()) return;
  LoadTemplateRows();
  LoadOverrides();
  LoadVariables();
}

// --- template settings ---

void TVlxBuildMetaTabs::LoadTemplateRows() {
  if (!FTemplates || !FSession.VlxBuilds || !FSession.VlxBuildsEx) return;
  const QString kind = FSession.VlxBuilds->GetBuildKind(FBuild);
  QString name = FSession.VlxBuildsEx->GetBuildTemplateOrDefault(FBuild);
  // A second fallback: when the build yields no template name even by default, the template that
  // its kind prescribes is taken.
  if (name.isEmpty()) name = FTemplates->GetDefaultTemplateFor(kind).name;
  const generation::TVlxTemplateInfo info = FTemplates->GetTemplateFromName(name, kind);
  QStringList pictures;
  if (FSession.VlxLibraryItems)
    for (const data::TVlxLibraryItemsInfo& item : FSession.VlxLibraryItems->GetItemList({data::likPicture}))
      pictures << item.Caption;
  // Sorted before the empty caption goes on top, so that the choice of no picture comes first.
  pictures.sort(Qt::CaseInsensitive);
  pictures.prepend(QString());
  for (int i = 0; i < info.variables.size(); ++i) {
    const generation::TVlxTemplateVariableInfo& v = info.variables[i];
    TVlxTemplateSettingRow row;
    // The position among the template's variables, which can differ from the row's own: if the
    // second of three variables has an unknown kind, the rows 0 and 1 carry Index 0 and 2.
    row.Index = i;
    row.Id = v.id;
    // Lower case here, so the comparisons below accept a kind in whatever case the template writes
    // it.
    row.Kind = v.kind.toLower();
    row.Caption = ByLanguage(LanguageId, v.name, v.name_de, v.name_es, v.name_fr);
    // The default in the form the row works with. A bool "1" becomes "True" and other bool
    // defaults "False"; a CSS colour becomes its decimal TColor number, or an empty text when it
    // does not parse.
    QString initial = v.default_;
    if (row.Kind == QStringLiteral("bool")) {
      initial = v.default_ == QStringLiteral("1") ? QStringLiteral("True") : QStringLiteral("False");
    } else if (row.Kind == QStringLiteral("color")) {
      const std::optional<model::TColor> color = generation::ParseCssColor(v.default_);
      initial = color ? QString::number(*color) : QString();
    } else if (row.Kind == QStringLiteral("enum")) {
      row.Items = v.values.split(u'|');
      // The values "b|a" are offered as a, b unless the variable's extra contains "notsorted",
      // which keeps the template's order.
      if (!v.extra.contains(QStringLiteral("notsorted"))) row.Items.sort();
    } else if (row.Kind == QStringLiteral("libpicture")) {
      row.Items = pictures;
    } else if (row.Kind != QStringLiteral("string") && row.Kind != QStringLiteral("memo") &&
               row.Kind != QStringLiteral("int")) {
      continue;  // no row for a kind the grid does not know
    }
    // The converted default goes along as the fallback for a variable the build has no value for;
    // without a meta store it is the value itself.
    const QString stored =
        FSession.VlxBuildsMeta ? FSession.VlxBuildsMeta->GetItemMetaStringValue(FBuild, v.id, initial) : initial;
    // A library picture is stored as an item id but shown by its caption. SetTemplateSetting
    // translates the other way.
    row.Value = row.Kind == QStringLiteral("libpicture") && FSession.VlxLibraryItems
                    ? FSession.VlxLibraryItems->GetItemCaption(stored)
                    : stored;
    const QString description =
        ByLanguage(LanguageId, v.description, v.description_de, v.description_es, v.description_fr);
    // The hint quotes the default as the template writes it, so a colour stays in CSS form here
    // although the row's value is a number. Only a bool is reworded: "1" reads "checked".
    const QString defaultText =
        row.Kind == QStringLiteral("bool")
            ? (v.default_ == QStringLiteral("1") ? QStringLiteral("checked") : QStringLiteral("unchecked"))
            : v.default_;
    row.Description = rtl::Format(QStringLiteral("%s (%s: %s)"), {description, QStringLiteral("default"), defaultText});
    FTemplateRows.push_back(row);
  }
}

void TVlxBuildMetaTabs::SetTemplateSetting(int aRow, const QString& aText) {
  // aRow is a position in FTemplateRows, not the row's Index. Rows exist only after a Load with a
  // build, so the range test also covers the case of no build.
  if (aRow < 0 || aRow >= static_cast<int>(FTemplateRows.size()) || !FSession.VlxBuildsMeta) return;
  TVlxTemplateSettingRow& row = FTemplateRows[aRow];
  // The row keeps the caption the user sees, while the store gets the item id for a library
  // picture.
  row.Value = aText;
  const QString value = row.Kind == QStringLiteral("libpicture") && FSession.VlxLibraryItems
                            ? FSession.VlxLibraryItems->GetItemByCaption(aText)
                            : aText;
  FSession.VlxBuildsMeta->SetItemMetaStringValue(FBuild, row.Id, value);
}

// --- options overrides ---

void TVlxBuildMetaTabs::LoadOverrides() {
  // Position 0 stands for "no override" in the three choice lists. Its value is empty for the
  // topic and "-1" for language and charset, which is what the setters then store.
  FTopics = {{UseDefaultValue, QString()}};
  if (FSession.VlxTopics) {
    data::TVlxTopicsInfoArray topics = FSession.VlxTopics->GetTopicList(false);
    // The stable sort keeps topics whose captions differ only in case in the order the topic list
    // gave them.
    std::stable_sort(topics.begin(), topics.end(), [](const data::TVlxTopicsInfo& a, const data::TVlxTopicsInfo& b) {
      return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
    });
    for (const data::TVlxTopicsInfo& topic : topics) FTopics.push_back({topic.Caption, topic.Id});
  }
  FLanguages.clear();
  for (const TVlxLanguageItem& language : VlxLanguageList())
    FLanguages.push_back({language.Name, QString::number(language.Lcid)});
  std::stable_sort(FLanguages.begin(), FLanguages.end(), [](const TVlxMetaChoice& a, const TVlxMetaChoice& b) {
    return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
  });
  // Inserted after the sort, as the default entry would otherwise land somewhere among the names.
  // The charsets follow the same steps.
  FLanguages.insert(FLanguages.begin(), {UseDefaultValue, QStringLiteral("-1")});
  FCharsets.clear();
  for (const TVlxCharsetEntry& charset : VlxCharsets())
    FCharsets.push_back({charset.DisplayName, QString::number(charset.Charset)});
  std::stable_sort(FCharsets.begin(), FCharsets.end(), [](const TVlxMetaChoice& a, const TVlxMetaChoice& b) {
    return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
  });
  FCharsets.insert(FCharsets.begin(), {UseDefaultValue, QStringLiteral("-1")});

  // The choice lists are complete by now; without this store only the overrides stay at their
  // defaults.
  if (!FSession.VlxBuildsMetaEx) return;
  const data::TVlxProjectSettings settings = FSession.VlxBuildsMetaEx->GetProjectSettingsOverrides(FBuild, false);
  FOverrides.Title = settings.Title;
  FOverrides.Author = settings.Author;
  FOverrides.Version = settings.Version;
  FOverrides.Copyright = settings.Copyright;
  FOverrides.Summary = settings.Summary;
  FOverrides.Comment = settings.Comment;
  // A value that is not in the list gives position 0. A build whose default topic has since been
  // deleted therefore shows the default entry, while the stored id stays until another choice is
  // made.
  const auto find = [](const std::vector<TVlxMetaChoice>& aList, const QString& aValue) {
    for (size_t i = 0; i < aList.size(); ++i)
      if (aList[i].Value == aValue) return static_cast<int>(i);
    return 0;
  };
  // An empty topic id or a negative number means that nothing is overridden, so the search is
  // skipped.
  FOverrides.DefaultTopic = settings.DefaultTopic.isEmpty() ? 0 : find(FTopics, settings.DefaultTopic);
  FOverrides.Language = settings.Language < 0 ? 0 : find(FLanguages, QString::number(settings.Language));
  FOverrides.Charset = settings.Charset < 0 ? 0 : find(FCharsets, QString::number(settings.Charset));
}

void TVlxBuildMetaTabs::SetOverrideText(const QString& aField, const QString& aText) {
  if (FBuild.isEmpty() || !FSession.VlxBuildsMeta) return;
  // The placeholder text is stored as an empty string, so its wording does not end up in the build
  // as a real title or author.
  const QString text = aText == UseDefaultValue ? QString() : aText;
  FSession.VlxBuildsMeta->SetItemMetaStringValue(FBuild, OverridePrefix + aField, text);
  // aField is the lower-case name used in the stored key; the title goes by "caption". A field not
  // listed here is still stored, but there is no loaded copy to update.
  QString* field = aField == QStringLiteral("caption")     ? &FOverrides.Title
                   : aField == QStringLiteral("author")    ? &FOverrides.Author
                   : aField == QStringLiteral("version")   ? &FOverrides.Version
                   : aField == QStringLiteral("copyright") ? &FOverrides.Copyright
                   : aField == QStringLiteral("summary")   ? &FOverrides.Summary
                   : aField == QStringLiteral("comment")   ? &FOverrides.Comment
                                                           : nullptr;
  if (field) *field = text;
}

void TVlxBuildMetaTabs::SetDefaultTopic(int anItem) {
  if (FBuild.isEmpty() || anItem < 0 || anItem >= static_cast<int>(FTopics.size()) || !FSession.VlxBuildsMeta) return;
  FOverrides.DefaultTopic = anItem;
  // Item 0 stores an empty id, which LoadOverrides reads as no override.
  FSession.VlxBuildsMeta->SetItemMetaStringValue(FBuild, OverridePrefix + QStringLiteral("iddefaulttopic"),
                                                 FTopics[anItem].Value);
}

void TVlxBuildMetaTabs::SetLanguage(int anItem) {
  if (FBuild.isEmpty() || anItem < 0 || anItem >= static_cast<int>(FLanguages.size()) || !FSession.VlxBuildsMeta)
    return;
  FOverrides.Language = anItem;
  // Item 0 stores -1, which LoadOverrides takes as no override because it is negative. Other items
  // store the language number, not their position.
  FSession.VlxBuildsMeta->SetItemMetaIntValue(FBuild, OverridePrefix + QStringLiteral("language"),
                                              FLanguages[anItem].Value.toInt());
}

void TVlxBuildMetaTabs::SetCharset(int anItem) {
  if (FBuild.isEmpty() || anItem < 0 || anItem >= static_cast<int>(FCharsets.size()) || !FSession.VlxBuildsMeta) return;
  // The position is kept for display and the charset number goes to the store, as in SetLanguage.
  FOverrides.Charset = anItem;
  FSession.VlxBuildsMeta->SetItemMetaIntValue(FBuild, OverridePrefix + QStringLiteral("charset"),
                                              FCharsets[anItem].Value.toInt());
}

void TVlxBuildMetaTabs::ResetOverrides() {
  if (FBuild.isEmpty() || !FSession.VlxBuildsMetaEx) return;
  // Clears the project settings and the date and time formats; the overrides of variables are left
  // alone. The reload then brings FOverrides back in line with the store.
  FSession.VlxBuildsMetaEx->ResetProjectSettingsOverrides(FBuild);
  FSession.VlxBuildsMetaEx->ResetProjectDateTimeFormatOverrides(FBuild);
  LoadOverrides();
}

bool TVlxBuildMetaTabs::CustomizeDateTimeFormats() {
  // EditDateTimeFormats is a callback that has to be set beforehand; without it nothing can be
  // customized and the answer is false.
  if (FBuild.isEmpty() || !FSession.VlxBuildsMetaEx || !EditDateTimeFormats) return false;
  const data::TVlxProjectDateTimeFormat formats =
      FSession.VlxBuildsMetaEx->GetProjectDateTimeFormatOverrides(FBuild, false);
  QStringList list;
  // The formats travel as a plain list in the order of ProjectDateTimeFormatKeys, with key.Field
  // as a pointer to the member. The callback has to keep that order, since the way back goes by
  // position.
  for (const data::TVlxProjectDateTimeFormatKey& key : data::ProjectDateTimeFormatKeys) list << formats.*key.Field;
  // False from the callback means that the edit is dropped and nothing is stored.
  if (!EditDateTimeFormats(list)) return false;
  data::TVlxProjectDateTimeFormat changed;
  int i = 0;
  // A list that came back shorter leaves the remaining formats empty instead of reading past its
  // end; surplus entries are ignored.
  for (const data::TVlxProjectDateTimeFormatKey& key : data::ProjectDateTimeFormatKeys)
    changed.*key.Field = i < list.size() ? list[i++] : QString();
  FSession.VlxBuildsMetaEx->SetProjectDateTimeOverrides(FBuild, changed);
  return true;
}

// --- variables overrides ---

void TVlxBuildMetaTabs::LoadVariables() {
  if (!FSession.VlxLibraryItems) return;
  data::TVlxLibraryItemsInfoArray items = FSession.VlxLibraryItems->GetItemList({data::likVariable});
  // Sorted by caption without regard to case. SetVariableOverride takes positions in this sorted
  // order, not in that of the library.
  std::stable_sort(items.begin(), items.end(),
                   [](const data::TVlxLibraryItemsInfo& a, const data::TVlxLibraryItemsInfo& b) {
                     return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
                   });
  for (const data::TVlxLibraryItemsInfo& item : items) {
    // A variable without an override still gets a row, with an empty value. As the key holds the
    // item's id, renaming the variable keeps its override.
    const QString value = FSession.VlxBuildsMeta ? FSession.VlxBuildsMeta->GetItemMetaStringValue(
                                                       FBuild, VariablePrefix + item.Id, QString())
                                                 : QString();
    FVariables.push_back({item.Id, item.Caption, value});
  }
}

void TVlxBuildMetaTabs::SetVariableOverride(int aRow, const QString& aText) {
  if (aRow < 0 || aRow >= static_cast<int>(FVariables.size()) || !FSession.VlxBuildsMeta) return;
  FVariables[aRow].Value = aText == UseDefaultValue ? QString() : aText;
  // Stores the row's value rather than aText, so the placeholder for the default goes in as an
  // empty string.
  FSession.VlxBuildsMeta->SetItemMetaStringValue(FBuild, VariablePrefix + FVariables[aRow].Id, FVariables[aRow].Value);
}

// --- CHM and PDF settings ---

bool TVlxBuildMetaTabs::Bool(const QString& aKey) const {
  return generation::BuildMetaBool(FSession.VlxBuildsMeta, FBuild, aKey);
}
int TVlxBuildMetaTabs::Int(const QString& aKey) const {
  return generation::BuildMetaInt(FSession.VlxBuildsMeta, FBuild, aKey);
}
QString TVlxBuildMetaTabs::Text(const QString& aKey) const {
  return generation::BuildMetaText(FSession.VlxBuildsMeta, FBuild, aKey);
}
QStringList TVlxBuildMetaTabs::List(const QString& aKey) const {
  return generation::BuildMetaList(FSession.VlxBuildsMeta, FBuild, aKey);
}

void TVlxBuildMetaTabs::SetBool(const QString& aKey, bool aValue) {
  // The key is looked up before the guard and the result dropped, so the lookup also happens when
  // no build is loaded and nothing is written. SetInt, SetText and SetList do the same.
  generation::BuildMetaKey(aKey);
  if (!FBuild.isEmpty() && FSession.VlxBuildsMeta) FSession.VlxBuildsMeta->SetItemMetaBoolValue(FBuild, aKey, aValue);
}
void TVlxBuildMetaTabs::SetInt(const QString& aKey, int aValue) {
  generation::BuildMetaKey(aKey);
  if (!FBuild.isEmpty() && FSession.VlxBuildsMeta) FSession.VlxBuildsMeta->SetItemMetaIntValue(FBuild, aKey, aValue);
}
void TVlxBuildMetaTabs::SetText(const QString& aKey, const QString& aValue) {
  generation::BuildMetaKey(aKey);
  if (!FBuild.isEmpty() && FSession.VlxBuildsMeta) FSession.VlxBuildsMeta->SetItemMetaStringValue(FBuild, aKey, aValue);
}
void TVlxBuildMetaTabs::SetList(const QString& aKey, const QStringList& aValue) {
  generation::BuildMetaKey(aKey);
  if (!FBuild.isEmpty() && FSession.VlxBuildsMeta) FSession.VlxBuildsMeta->SetItemMetaListValue(FBuild, aKey, &aValue);
}

void TVlxBuildMetaTabs::SetChmButtons(const std::vector<bool>& aStates) {
  const std::vector<TVlxChmButton>& buttons = ChmButtons();
  // Stops at the shorter of the two lists: three states set Show / Hide, Locate and Previous and
  // leave the other buttons as stored.
  for (size_t i = 0; i < buttons.size() && i < aStates.size(); ++i) SetBool(QLatin1String(buttons[i].Key), aStates[i]);
}

void TVlxBuildMetaTabs::ResetChmButtons() {
  std::vector<bool> states;
  // The default states come from the key table, where "1" means visible, so a changed default
  // there needs no change here. The states are collected in the order SetChmButtons expects.
  for (const TVlxChmButton& button : ChmButtons())
    states.push_back(QLatin1String(generation::BuildMetaKey(QLatin1String(button.Key)).Default) == QLatin1String("1"));
  for (const char* key : {"WinHomeUrl", "WinJump1Caption", "WinJump1Url", "WinJump2Caption", "WinJump2Url"})
    SetText(QLatin1String(key), QString());
  SetBool(QStringLiteral("WinBtnCaptionVisible"), true);
  SetChmButtons(states);
}

void TVlxBuildMetaTabs::ResetChmPosition() {
  // The positions are stored as text, not through SetInt, and so are the tab width and font size
  // in ResetChmTabs.
  for (const char* key : {"WinPosLeft", "WinPosTop", "WinPosRight", "WinPosBottom"})
    SetText(QLatin1String(key), QStringLiteral("-1"));
  SetBool(QStringLiteral("WinPosSave"), true);
}

void TVlxBuildMetaTabs::ResetChmTabs() {
  SetText(QStringLiteral("WinTabNavWidth"), QStringLiteral("200"));
  SetText(QStringLiteral("WinTabFontName"), QStringLiteral("Arial"));
  SetText(QStringLiteral("WinTabFontSize"), QStringLiteral("8"));
  // The three tabs become visible again together with the reset of width and font.
  for (const char* key : {"WinTabNavVisible", "WinTabSearchVisible", "WinTabFavoriteVisible"})
    SetBool(QLatin1String(key), true);
}

int TVlxBuildMetaTabs::PrintingIndex() const {
  // The high resolution flag is tested first because SetPrintingIndex(2) sets both flags; asking
  // for PdfPermPrint first would report 1 for such a build.
  if (Bool(QStringLiteral("PdfPermHighResPrint"))) return 2;
  return Bool(QStringLiteral("PdfPermPrint")) ? 1 : 0;
}

void TVlxBuildMetaTabs::SetPrintingIndex(int anIndex) {
  // Index 0 clears both flags, 1 sets PdfPermPrint alone and 2 sets both. A negative index, as
  // from a box without a selection, acts like 0.
  SetBool(QStringLiteral("PdfPermPrint"), anIndex > 0);
  SetBool(QStringLiteral("PdfPermHighResPrint"), anIndex == 2);
}

int TVlxBuildMetaTabs::CopyingIndex() const {
  // Copying includes text access: index 2 sets both flags, so the wider permission has to be
  // tested first.
  if (Bool(QStringLiteral("PdfPermCopy"))) return 2;
  return Bool(QStringLiteral("PdfPermAccessibility")) ? 1 : 0;
}

void TVlxBuildMetaTabs::SetCopyingIndex(int anIndex) {
  // Both flags are written on each call, so going from 2 down to 1 also takes the copy permission
  // back.
  SetBool(QStringLiteral("PdfPermAccessibility"), anIndex > 0);
  SetBool(QStringLiteral("PdfPermCopy"), anIndex == 2);
}

void TVlxBuildMetaTabs::ResetPdfViewer() {
  SetInt(QStringLiteral("PdfPageLayout"), 1);
  SetInt(QStringLiteral("PdfPageMode"), 0);
  // Goes through the key list, so a viewer mode added there is switched off here as well.
  for (const QString& key : PdfViewerModeKeys()) SetBool(key, false);
}

}  // namespace vlx::app
