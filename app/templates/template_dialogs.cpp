/*
 * Holds the decisions behind several template dialogs, so that a window only passes in the typed
 * texts and shows what comes back. The duplicate, variable and tag editors work on a copy of their
 * subject and hand out a new value, leaving the original to the caller; the text layout editor
 * also draws its copy as a small preview document. An outside edit runs in a fixed order: Begin
 * makes a working copy, DefaultCommand or CommandFor names the program to start on it, and Finish
 * copies it back or drops it. CommaText and FromCommaText carry the enum options between list and
 * text field.
 */
#include "app/templates/template_dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/service_access.h"
#include "document/model/zvdata.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "services/strings.h"
#include "services/utils.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::app {

namespace {

// Only these two kinds can be turned into each other by a copy; the kind choice and NewKind both
// depend on this test.
bool IsReportKind(const QString& aKind) {
  return aKind == QStringLiteral("word") || aKind == QStringLiteral("pdf");
}

// Trimming comes after the filter, because dropping a character at either end can leave a blank
// there.
QString FilterName(const QString& aName, bool doKeepSpaces) {
  return data::TryService<services::IVlxCliServiceStrings>()
      ->FilterAlphaNumericString(aName, doKeepSpaces, true, false)
      .trimmed();
}

}  // namespace

// --- Duplicate ---

bool TVlxTemplateDuplicate::KindChoiceVisible() const { return IsReportKind(FTemplate.kind); }

bool TVlxTemplateDuplicate::PdfPreselected() const { return FTemplate.kind == QStringLiteral("word"); }

// The kind test also runs where the choice is hidden, so for an "html" template the dialog still
// has to pass one of the two flags as true.
QString TVlxTemplateDuplicate::CheckClose(const QString& aTypedName, bool isPdfChecked, bool isWordChecked) const {
  // Blanks are dropped for this test only, so a name made of nothing but blanks counts as empty;
  // NewName keeps the inner blanks of an accepted name.
  if (FilterName(aTypedName, false).isEmpty())
    return QStringLiteral("The new template name is empty. Please specify a new template name.");
  if (!isPdfChecked && !isWordChecked)
    return QStringLiteral("The new template kind is empty. Please specify a new template kind.");
  return QString();
}

QString TVlxTemplateDuplicate::NewName(const QString& aTypedName) const { return FilterName(aTypedName, true); }

QString TVlxTemplateDuplicate::NewKind(bool isPdfChecked) const {
  // Any other kind stays as it is whatever the flag says: an "html" template gives "html" even
  // with isPdfChecked true.
  if (!IsReportKind(FTemplate.kind)) return FTemplate.kind;
  return isPdfChecked ? QStringLiteral("pdf") : QStringLiteral("word");
}

// --- Text layout ---

TVlxTextLayoutEditor::TVlxTextLayoutEditor(const generation::TVlxReportTemplateFontInfo& aFontInfo,
                                           TTextLayoutMode aMode)
    : FFontInfo(aFontInfo), FMode(aMode) {}

// The whole trimmed text must be a number: " 12 " gives 12, while "12pt" and an empty box give 10.
int TVlxTextLayoutEditor::ReadFontSize(const QString& aText) {
  bool ok = false;
  const int size = aText.trimmed().toInt(&ok);
  return ok ? size : 10;
}

int TVlxTextLayoutEditor::ReadSpin(const QString& aText) {
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok);
  return ok ? value : 0;
}

// Works on a copy of the font description, so drawing the preview leaves the edited one as it is.
// The styles are rebuilt on each call, and the caller's document loses its former content and
// styles.
void TVlxTextLayoutEditor::BuildPreview(model::TCustomZVData& aData, int aTextWidth) const {
  aData.Clear();
  model::TZVStyle& style = *aData.GetZVStyle();
  // Both collections are emptied first so that the styles added below get index 0, the number the
  // AddNL and AddTab calls refer to.
  style.TextStyles().Clear();
  style.ParaStyles().Clear();
  generation::TVlxReportTemplateFontInfo font = FFontInfo;
  model::TFontInfo& text = style.TextStyles().Add();
  model::TParaInfo& para = style.ParaStyles().Add();
  font.ApplyToTextAndParaStyle(&text, &para, 0, false);
  QString caption = QStringLiteral("Topic title preview");
  // With no numbering format the caption stands alone, without the blank that would otherwise
  // separate it from the number.
  if (!font.NumberingFormat.isEmpty())
    caption = data::TryService<services::IVlxCliServiceUtils>()->FormatListNumbers(font.NumberingFormat, {1, 2, 3, 4}) +
              u' ' + caption;
  const bool pageNumber = FMode == TTextLayoutMode::tlmToc && font.ShowPageNumber;
  if (pageNumber) {
    model::TZVTabInfo& tab = para.Tabs().Add();
    tab.SetAlign(model::TZVTabAlign::zvtaRight);
    tab.SetLeader(font.LeaderChar);
    // The tab sits at the right edge of the text: for a width of 400 it is 399 pixels converted to
    // the style's units, less the right indent, which is already in those units.
    tab.SetPosition(style.StandardPixelsToUnits(aTextWidth - 1) - font.IndentRight);
  }
  aData.AddNL(caption, 0, 0);
  if (pageNumber) {
    // Paragraph number -1 continues the current paragraph, which keeps the tab and "123" on the
    // caption's line.
    aData.AddTab(0, -1);
    aData.AddNL(QStringLiteral("123"), 0, -1);
  }
}

// --- Variable ---

TVlxTemplateVariableEditor::TVlxTemplateVariableEditor(const generation::TVlxHtmlBasedTemplateVariableList& aList,
                                                       const generation::TVlxHtmlBasedTemplateVariable& aVariable,
                                                       bool isNew)
    : FList(aList), FVariable(aVariable), FNew(isNew) {}

QStringList TVlxTemplateVariableEditor::KindTexts() {
  return {QStringLiteral("bool"),       QStringLiteral("color"),  QStringLiteral("enum"),
          QStringLiteral("int"),        QStringLiteral("libpicture"), QStringLiteral("string")};
}

TVlxTemplateVariableEditor::TFields TVlxTemplateVariableEditor::Fields() const {
  const generation::TVlxHtmlBasedTemplateVariable& v = FVariable;
  // Filled by position, so the order here must follow the declaration of TFields; as these are all
  // texts, two swapped values would still compile.
  return {v.Id,     v.Name,          v.Description, v.GetKindAsString(), v.DefaultValue,  CommaText(v.EnumValues),
          v.NameDE, v.DescriptionDE, v.NameFR,      v.DescriptionFR,     v.NameES, v.DescriptionES};
}

// The checks run in the order of the fields and stop at the first refusal. An ID in use is refused
// only for a new variable, as an existing one is found in the list under its own ID.
QString TVlxTemplateVariableEditor::CheckClose(const TFields& aFields) const {
  const QString again = QStringLiteral(" Please enter a valid ID for this variable.");
  const QString id = aFields.Id.trimmed();
  if (id.isEmpty()) return QStringLiteral("Variable's ID field is empty.") + again;
  if (FNew && FList.FindById(id) >= 0) return QStringLiteral("Variable's ID field is already used by another variable.") + again;
  if (aFields.Name.trimmed().isEmpty())
    return QStringLiteral("Variable's Name field is empty. Please enter a valid Name for this variable.");
  return QString();
}

generation::TVlxHtmlBasedTemplateVariable TVlxTemplateVariableEditor::Store(const TFields& aFields) const {
  // Starting from the edited variable keeps whatever the form has no field for, and the old ID
  // when the variable is not new.
  generation::TVlxHtmlBasedTemplateVariable v = FVariable;
  if (FNew) v.Id = aFields.Id.trimmed();
  v.Name = aFields.Name;
  v.Description = aFields.Description;
  // The kind has to be set before the enum test below, which looks at the new kind and not at the
  // former one.
  v.SetKindFromString(aFields.Kind);
  v.DefaultValue = aFields.DefaultValue;
  // For another kind the typed options are ignored and the variable keeps the enum values it had.
  if (v.Kind == generation::TVlxHtmlBasedTemplateVariableKind::vkEnum) v.EnumValues = FromCommaText(aFields.Options);
  v.NameDE = aFields.NameDE;
  v.DescriptionDE = aFields.DescriptionDE;
  v.NameFR = aFields.NameFR;
  v.DescriptionFR = aFields.DescriptionFR;
  v.NameES = aFields.NameES;
  v.DescriptionES = aFields.DescriptionES;
  return v;
}

// The items a, b c and an empty one become a,"b c","". Quoting the empty item keeps a list with
// one empty text apart from an empty list, which gives an empty text.
QString CommaText(const QStringList& aList) {
  QStringList parts;
  for (const QString& item : aList) {
    // The comparison with the blank also covers tabs, line breaks and other control characters,
    // since their codes lie below it.
    const bool quote = item.isEmpty() || item.contains(u',') || item.contains(u'"') ||
                       std::any_of(item.begin(), item.end(), [](QChar c) { return c.unicode() <= u' '; });
    parts << (quote ? u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"' : item);
  }
  return parts.join(u',');
}

// Reads what CommaText writes and also accepts looser typing: a,,b gives three items with an empty
// one in the middle, and an unquoted red green stays one item. A blank text gives no items at all.
QStringList FromCommaText(const QString& aText) {
  QStringList items;
  if (aText.trimmed().isEmpty()) return items;
  qsizetype i = 0;
  const qsizetype n = aText.size();
  while (true) {
    while (i < n && aText[i] == u' ') ++i;
    QString item;
    if (i < n && aText[i] == u'"') {
      ++i;
      while (i < n) {
        if (aText[i] == u'"') {
          // A doubled quote inside quotes stands for one quote, so "say ""hi""" is read as say
          // "hi"; a single one ends the item. Without a closing quote the item runs to the end of
          // the text.
          if (i + 1 < n && aText[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += aText[i++];
      }
      while (i < n && aText[i] != u',') ++i;
    } else {
      while (i < n && aText[i] != u',') item += aText[i++];
      item = item.trimmed();
    }
    items << item;
    // The end is tested after the item is stored, so a text ending in a comma gives a last empty
    // item: "a," yields a and an empty text.
    if (i >= n) break;
    ++i;  // the comma
  }
  return items;
}

// --- HTML tag ---

QString TVlxTemplateHtmlTagEditor::AllText() { return QStringLiteral("<all>"); }

// An override without extensions applies as "<all>" in the label; ListForEditor and Store turn
// that label back into an empty list.
QString TVlxTemplateHtmlTagEditor::ExtensionsText() const {
  const QString text = FTag.ExtensionsAsString();
  return text.isEmpty() ? AllText() : text;
}

QStringList TVlxTemplateHtmlTagEditor::ListForEditor(const QString& aLabel) {
  if (aLabel.compare(AllText(), Qt::CaseInsensitive) == 0) return {};
  QStringList items = aLabel.toLower().split(u',');
  // Splitting an empty label, or one with doubled commas, leaves empty items; ".HTM,,.css" comes
  // out as .htm and .css.
  items.removeAll(QString());
  return items;
}

QString TVlxTemplateHtmlTagEditor::LabelFromList(const QStringList& aList) {
  return aList.isEmpty() ? AllText() : aList.join(u',').toLower();
}

services::TVlxCliServiceTemplateHtmlTag TVlxTemplateHtmlTagEditor::Store(const QString& aLabel,
                                                                          const QString& aContent) const {
  services::TVlxCliServiceTemplateHtmlTag tag = FTag;
  // "<all>" is only a label and must not be parsed as an extension, so it clears the list instead.
  if (aLabel.compare(AllText(), Qt::CaseInsensitive) == 0) tag.Extensions.clear();
  else tag.ExtensionsFromString(aLabel);
  tag.Content = aContent;
  return tag;
}

// --- External file ---

TVlxExternalFileEdit::~TVlxExternalFileEdit() {
  // Removes the working copy when the editor goes away without Finish. After Finish the path is
  // empty and there is nothing left to delete.
  if (!FTempFilePath.isEmpty()) QFile::remove(FTempFilePath);
}

bool TVlxExternalFileEdit::Begin(const QString& aFilePath) {
  const QFileInfo file(aFilePath);
  // The working copy keeps the last extension, so "page.html" becomes a random name ending in
  // ".html"; the desktop and ApplicationsFor can then still tell the type from the name.
  const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
  const QString temp = QDir(GetSessionFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128) + suffix);
  // QFile::copy does not overwrite, so a file of that name has to go first.
  QFile::remove(temp);
  if (!file.isFile() || !QFile::copy(aFilePath, temp)) {
    NotifyDialogUser(CreateFailedText(), services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  // The paths are set only once the copy exists, so after a refused first Begin a call of Finish
  // does nothing.
  FInitialFilePath = file.absoluteFilePath();
  FTempFilePath = temp;
  return true;
}

void TVlxExternalFileEdit::Finish(bool isFinished) {
  // Makes a second Finish, or one without Begin, do nothing.
  if (FTempFilePath.isEmpty()) return;
  if (isFinished && QFileInfo(FTempFilePath).isFile()) {
    // The copy goes first to a neighbour of the target, so a copy that breaks off leaves the file
    // itself untouched.
    const QString staged = FInitialFilePath + QStringLiteral(".vlxnew");
    QFile::remove(staged);
    // The file is replaced only by a whole copy.
    if (QFile::copy(FTempFilePath, staged)) {
      QFile::remove(FInitialFilePath);
      if (!QFile::rename(staged, FInitialFilePath)) QFile::remove(staged);
    }
  }
  QFile::remove(FTempFilePath);
  FTempFilePath.clear();
}

QStringList TVlxExternalFileEdit::DefaultCommand() const {
  return {QStringLiteral("xdg-open"), QUrl::fromLocalFile(FTempFilePath).toString()};
}

namespace {

// A desktop entry's Exec value split as its specification quotes it.
QStringList SplitExec(const QString& anExec) {
  // The flag has records that an argument was begun, even with no characters in it: app "" "a b"
  // gives three arguments, the second one empty. Repeated blanks add none.
  QStringList args;
  QString current;
  bool inQuotes = false, has = false;
  for (qsizetype i = 0; i < anExec.size(); ++i) {
    const QChar c = anExec[i];
    if (inQuotes) {
      // Inside quotes a backslash takes the next character as it is, so \" does not end the quoted
      // part; outside quotes a backslash is an ordinary character.
      if (c == u'\\' && i + 1 < anExec.size()) current += anExec[++i];
      else if (c == u'"') inQuotes = false;
      else current += c;
    } else if (c == u'"') {
      inQuotes = has = true;
    } else if (c == u' ' || c == u'\t') {
      if (has) args << current;
      current.clear();
      has = false;
    } else {
      current += c;
      has = true;
    }
  }
  if (has) args << current;
  return args;
}

// Shown starts as true and is withdrawn by the reader. A file that cannot be opened keeps it, but
// has no Name or Exec and is dropped by ApplicationsFor on that ground.
struct TDesktopEntry {
  QString Name, Exec;
  QStringList MimeTypes;
  bool Shown = true;
};

TDesktopEntry ReadDesktopEntry(const QString& aPath) {
  TDesktopEntry entry;
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entry;
  bool inMain = false;
  bool application = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(u'[')) {
      // Other groups, such as those for extra actions, may hold their own Name and Exec, which
      // must not replace the main ones.
      inMain = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (!inMain) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    // Keys are compared whole, so a translated key such as Name[de] is passed over and the plain
    // name is used.
    if (key == QStringLiteral("Name")) entry.Name = value;
    else if (key == QStringLiteral("Exec")) entry.Exec = value;
    else if (key == QStringLiteral("MimeType")) entry.MimeTypes = value.split(u';', Qt::SkipEmptyParts);
    else if (key == QStringLiteral("Type")) application = value == QStringLiteral("Application");
    else if ((key == QStringLiteral("NoDisplay") || key == QStringLiteral("Hidden")) && value == QStringLiteral("true"))
      entry.Shown = false;
  }
  if (!application) entry.Shown = false;
  return entry;
}

}  // namespace

// An argument that is just a file code becomes the path or the URL of the working copy: gedit %U
// gives gedit and a file URL. Codes within a longer argument are removed.
QStringList TVlxExternalFileEdit::CommandFor(const TVlxExternalApplication& anApplication) const {
  QStringList argv;
  bool placed = false;
  for (const QString& arg : anApplication.Command) {
    if (arg == QStringLiteral("%f") || arg == QStringLiteral("%F")) {
      argv << FTempFilePath;
      placed = true;
    } else if (arg == QStringLiteral("%u") || arg == QStringLiteral("%U")) {
      argv << QUrl::fromLocalFile(FTempFilePath).toString();
      placed = true;
    } else if (arg == QStringLiteral("%i") || arg == QStringLiteral("%c") || arg == QStringLiteral("%k")) {
      continue;
    } else {
      QString text = arg;
      // The doubled percent sign is parked under a control character while the codes are removed,
      // so "50%%f" ends as "50%f" instead of losing its "%f".
      text.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
      static const QStringList kCodes{"%f", "%F", "%u", "%U", "%d", "%D", "%n", "%N", "%i", "%c", "%k", "%v", "%m"};
      for (const QString& code : kCodes) text.remove(code);
      text.replace(QStringLiteral("\x01"), QStringLiteral("%"));
      if (!text.isEmpty()) argv << text;
    }
  }
  // A command without a file code of its own still has to receive the file, so the path goes last.
  // An empty command stays empty, which the caller can test for.
  if (!placed && !argv.isEmpty()) argv << FTempFilePath;
  return argv;
}

QList<TVlxExternalApplication> TVlxExternalFileEdit::ApplicationsFor(const QStringList& aDataFolders) const {
  QStringList folders = aDataFolders;
  // The user's data folder goes before the system ones, and that order decides which of two
  // entries with the same id counts.
  if (folders.isEmpty()) {
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders << home;
    folders << qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                   .split(u':', Qt::SkipEmptyParts);
  }
  const QMimeDatabase mimes;
  const QMimeType type = mimes.mimeTypeForFile(FTempFilePath.isEmpty() ? FInitialFilePath : FTempFilePath);
  // An application qualifies by naming the type itself or a direct parent; plain text is added for
  // types that derive from it further up, so that text editors are offered too.
  QStringList accepted = {type.name()};
  accepted << type.parentMimeTypes();
  if (type.inherits(QStringLiteral("text/plain"))) accepted << QStringLiteral("text/plain");
  QSet<QString> seen;
  QList<TVlxExternalApplication> result;
  for (const QString& folder : folders) {
    QDirIterator it(folder + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString id = QDir(folder + QStringLiteral("/applications")).relativeFilePath(path);
      if (seen.contains(id)) continue;  // an earlier folder's entry overrides
      // The id is recorded before the entry is judged, so a hidden entry in an earlier folder also
      // hides its namesake in a later one.
      seen.insert(id);
      const TDesktopEntry entry = ReadDesktopEntry(path);
      if (!entry.Shown || entry.Exec.isEmpty() || entry.Name.isEmpty()) continue;
      if (std::none_of(entry.MimeTypes.begin(), entry.MimeTypes.end(),
                       [&](const QString& aMime) { return accepted.contains(aMime); }))
        continue;
      result.append({entry.Name, SplitExec(entry.Exec)});
    }
  }
  std::sort(result.begin(), result.end(), [](const TVlxExternalApplication& a, const TVlxExternalApplication& b) {
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
  return result;
}

}  // namespace vlx::app
