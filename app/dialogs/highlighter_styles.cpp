/*
 * Keeps the syntax highlighters' attributes in memory, lets one attribute of one language be
 * selected and restyled, and writes the changed languages to ini files in the user folder. Load
 * fills the list and clears the selection; SelectLanguage has to come before SelectAttribute, and
 * WriteStyle acts on that selection. FChanged links editing to saving: WriteStyle adds language
 * indexes to it, and Save empties it once all files are written.
 */
#include "app/dialogs/highlighter_styles.h"

#include <QDir>
#include <QFile>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/service_access.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/format.h"
#include "services/options/settings.h"
#include "services/syntax/syntax_highlighter.h"

namespace vlx::app {

using services::syntax::TSyntaxAttribute;

void TVlxHighlighterStyles::Load() {
  FLanguages.clear();
  FChanged.clear();
  FLanguage = FAttribute = -1;
  if (auto settings = data::FindService<services::IVlxCliOptionsSettings>()) {
    // A folder that is already set wins; the settings only fill an empty one.
    if (UserFolder.isEmpty()) UserFolder = settings->GetSyntaxHighlightersUserPath();
    if (SystemFolder.isEmpty()) SystemFolder = settings->GetSyntaxHighlightersSystemPath();
  }
  services::TVlxSyntaxHighlighterClassArray classes;
  if (auto service = data::FindService<services::IVlxCliServiceSyntaxHighlighter>()) classes = service->GetAvailableHighlighters();
  else classes = services::TVlxCliServiceSyntaxHighlighter().GetAvailableHighlighters();
  for (const services::TVlxSyntaxHighlighterClass& entry : classes) {
    // Entries without a class get no row, so a language index counts the kept entries, not those
    // the service returned.
    if (!entry.ClassType) continue;
    FLanguages.append({entry.ClassType, entry.FriendlyName,
                       services::syntax::LanguageAttributes(*entry.ClassType, UserFolder, SystemFolder)});
  }
}

QStringList TVlxHighlighterStyles::Languages() const {
  QStringList names;
  for (const TLanguage& language : FLanguages) names << language.FriendlyName;
  return names;
}

void TVlxHighlighterStyles::SelectLanguage(int anIndex) {
  FLanguage = anIndex >= 0 && anIndex < FLanguages.size() ? anIndex : -1;
  // An attribute index belongs to one language, so it is dropped with each language choice;
  // Selected and WriteStyle can then take FAttribute >= 0 as proof that FLanguage is valid too.
  FAttribute = -1;
}

QStringList TVlxHighlighterStyles::Attributes() const {
  QStringList names;
  if (FLanguage >= 0)
    for (const TSyntaxAttribute& attribute : FLanguages[FLanguage].Attributes) names << attribute.Name;
  return names;
}

void TVlxHighlighterStyles::SelectAttribute(int anIndex) {
  FAttribute = FLanguage >= 0 && anIndex >= 0 && anIndex < FLanguages[FLanguage].Attributes.size() ? anIndex : -1;
}

const TSyntaxAttribute* TVlxHighlighterStyles::Selected() const {
  return FAttribute >= 0 ? &FLanguages[FLanguage].Attributes[FAttribute] : nullptr;
}

void TVlxHighlighterStyles::WriteStyle(int aForeground, int aBackground, bool isBold, bool isItalic, bool isUnderline,
                                       bool isStrikeOut) {
  if (FAttribute < 0) return;
  TSyntaxAttribute& attribute = FLanguages[FLanguage].Attributes[FAttribute];
  attribute.Foreground = aForeground;
  attribute.Background = aBackground;
  attribute.Bold = isBold;
  attribute.Italic = isItalic;
  attribute.Underline = isUnderline;
  attribute.StrikeOut = isStrikeOut;
  // Each language is noted once, however many of its attributes change, and even when the style
  // written equals the old one.
  if (!FChanged.contains(FLanguage)) FChanged.append(FLanguage);
}

bool TVlxHighlighterStyles::Save() {
  const QString folder = UserFolder;
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    NotifyDialogUser(rtl::Format(QStringLiteral("The folder \"%s\" could not be created."), {folder}),
                     services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  for (const int index : FChanged) {
    const TLanguage& language = FLanguages[index];
    const QString file = QDir(folder).filePath(language.Class->Name() + QStringLiteral(".ini"));
    // Removed before the ini object is made, so that it starts empty and no entry of an earlier
    // save survives beside the new ones.
    QFile::remove(file);
    vlx::ini::TMemIniFile ini(file);
    services::syntax::SaveAttributes(language.Attributes, ini);
    try {
      ini.UpdateFile();
    } catch (const std::exception& e) {
      NotifyDialogUser(ExceptionText(e), services::TMsgDlgType::mtError, services::mbOK);
      // FChanged stays whole on a failure, so the next Save writes each changed language again,
      // those already written included.
      return false;
    }
  }
  FChanged.clear();
  return true;
}

bool TVlxHighlighterStyles::CanCancel() {
  if (!IsChanged()) return true;
  const int answer = NotifyDialogUser(
      QStringLiteral("Some syntax highlighters have been modified. Do you want to save the modifications ?"),
      services::TMsgDlgType::mtWarning, services::mbYes | services::mbNo | services::mbCancel);
  // Yes allows the close only when the save succeeds; after a failed one the dialog's changes are
  // still there.
  if (answer == mrYes) return Save();
  return answer == mrNo;
}

QString HighlighterColorText(int anRgb) {
  // Swaps the lowest and third bytes and drops whatever lies above them: 0xFF8000 becomes
  // 0x0080FF, shown as "#0080FF", with zeros padding it to six digits.
  const int bgr = ((anRgb & 0xFF) << 16) | (anRgb & 0xFF00) | ((anRgb >> 16) & 0xFF);
  return QStringLiteral("#%1").arg(bgr, 6, 16, QChar(u'0')).toUpper();
}

}  // namespace vlx::app
