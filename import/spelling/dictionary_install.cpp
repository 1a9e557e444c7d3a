// TVlxDictionaries.InstallOOoDictionay: an extension package (".oxt") unpacked into a private work
// folder, its "dictionaries.xcu" read for the spelling node's files and locales, the ".dic" and
// ".aff" copied into the user folder under the package's name with their descriptor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "import/common/work_folder.h"
#include "import/common/xml_reader.h"
#include "import/common/zip_extract.h"
#include "import/spelling/dictionaries.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/safepaths.h"
#include "services/debug_logging_service.h"
#include "services/options/settings.h"
#include "services/user_notification.h"
#include "shared/utils/vlx_charsets.h"

namespace vlx::import {

namespace {

const QString XcuName = QStringLiteral("dictionaries.xcu");

// Raw text of the spelling node's two lists. Both are separated by blanks and are split only when
// the files are installed.
struct TXcuValues {
  QString Locations;
  QString Locales;
};

// Writes the file under a temporary name beside it, then renames it into place.
void WriteFileAtomically(const QString& aFileName, const QByteArray& aContent) {
  // A short write counts as a failure like a refused open. Until commit succeeds the target keeps
  // its former content, and a QSaveFile destroyed without commit discards its temporary file.
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(aContent) != aContent.size() || !file.commit())
    throw rtl::EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(aFileName, file.errorString()));
}

QByteArray ReadWholeFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::EInOutError(QStringLiteral("Cannot read \"%1\": %2").arg(aFileName, file.errorString()));
  return file.readAll();
}

}  // namespace

// Runs the steps in order inside Logged: unpack, read the descriptor, resolve locales and files,
// copy, reload. A step that fails tells the user and ends the run with false; otherwise the result
// is that of ReloadDictionaries.
bool TVlxDictionaries::InstallOOoDictionay(const QString& aFileName) {
  // Returns false so that a failing step can report and leave in one statement. Without a
  // notification service the message is dropped, but the result is the same.
  const auto error = [this](const QString& aMessage) {
    if (FSvcUserNotification)
      FSvcUserNotification->NotifyUser(aMessage, services::TMsgDlgType::mtError, services::mbOK, -1);
    return false;
  };
  // Called inside the catch blocks, while the exception being handled is still the current one.
  const auto logStep = [this](const QString& aTitle) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitle);
  };
  return Logged(QStringLiteral("TVlxDictionaries.InstallOOoDictionay(\"%1\")").arg(aFileName), [&] {
    if (!QFileInfo(aFileName).isFile())
      return error(QStringLiteral(
          "The specified dictionary can't be found. Please make sure the dictionary file exists and is readable."));
    // A folder of this installation alone: no earlier package's files can be taken for this one's.
    TVlxImportWorkFolder work;
    // Names are appended to this path without a separator, so it has to end with one.
    const QString folder = work.Path();

    // OOoExtractZipFile
    try {
      const TZipExtractResult extracted = ExtractZipFile(aFileName, folder);
      // Refused entries only cause a warning here. If one of them was needed, the later checks for
      // the descriptor or for the two dictionary files end the installation.
      if (!extracted.Refused.isEmpty() && FSvcUserNotification)
        FSvcUserNotification->NotifyUser(QStringLiteral("These entries of the dictionary package were left out:\r\n%1")
                                             .arg(extracted.Refused.join(QStringLiteral("\r\n"))),
                                         services::TMsgDlgType::mtWarning, services::mbOK, -1);
    } catch (const rtl::Exception&) {
      logStep(QStringLiteral("TVlxDictionaries.InstallOOoDictionay.OOoExtractZipFile(\"%1\", \"%2\")")
                  .arg(aFileName, folder));
      return error(
          QStringLiteral("The specified dictionary file couldn't be extracted. Please make sure to specify a "
                         "valid OpenOffice.org dictionary file."));
    }

    // OOoLoadXcuFile
    const QString xcu = folder + XcuName;
    // Tested before reading, so that a package without the descriptor gets its own message instead
    // of the general loading error.
    if (!QFileInfo(xcu).isFile())
      return error(QStringLiteral("The specified dictionary is invalid. The %1 file does not exist.").arg(XcuName));
    const QString structureInvalid =
        QStringLiteral("The specified dictionary couldn't be loaded: the %1 file structure is invalid.").arg(XcuName);
    TXcuValues values;
    try {
      QByteArray bytes = ReadWholeFile(xcu);
      // The byte order mark has to go first, since the Latin-1 step would turn it into three
      // characters ahead of the XML. Latin-1 maps each byte to one character and back, so UTF-8
      // sequences survive the text replacement. An attribute "oor:name" comes out as "name", the
      // form looked up below.
      if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      // The prefix is dropped by name, also where a file forgets to declare it.
      bytes = QString::fromLatin1(bytes)
                  .remove(QRegularExpression(QStringLiteral("oor:"), QRegularExpression::CaseInsensitiveOption))
                  .toLatin1();
      const TXmlDocument document = ReadXmlDocument(bytes, XcuName);
      if (document.Root.Name != QStringLiteral("component-data")) throw EImportXmlError(structureInvalid);
      // The list of dictionaries is found by position, not by name: the first node under the root,
      // then the first node inside that one. Its child nodes are the single dictionaries.
      const TXmlElement* first = document.Root.Child(QStringLiteral("node"));
      const TXmlElement* dictionaries = first ? first->Child(QStringLiteral("node")) : nullptr;
      if (!dictionaries) return error(structureInvalid);
      bool spelling = false;
      for (const TXmlElement& node : dictionaries->Children) {
        if (node.Name != QStringLiteral("node")) continue;
        // Fresh for each node, so that a hyphenation node's files or locales cannot carry over
        // into the spelling node.
        TXcuValues current;
        QString format;
        for (const TXmlElement& prop : node.Children) {
          if (prop.Name != QStringLiteral("prop")) continue;
          const TXmlElement* value = prop.Child(QStringLiteral("value"));
          // A property without a value element reads as empty text, which the check after the loop
          // rejects for the two lists.
          const QString text = value ? value->AllText().trimmed() : QString();
          const QString name = prop.Attribute(QStringLiteral("name"));
          if (name == QStringLiteral("Locations")) current.Locations = text;
          else if (name == QStringLiteral("Format")) format = text;
          else if (name == QStringLiteral("Locales")) current.Locales = text;
        }
        // Tested after all properties are read, because Format may stand before or after the
        // others. The first spelling node wins and later ones are not looked at.
        if (format == QStringLiteral("DICT_SPELL")) {
          values = current;
          spelling = true;
          break;
        }
      }
      // A package of hyphenation or thesaurus files alone has nothing to install here.
      if (!spelling || values.Locations.isEmpty() || values.Locales.isEmpty()) return error(structureInvalid);
    } catch (const rtl::Exception&) {
      logStep(QStringLiteral("TVlxDictionaries.InstallOOoDictionay.OOoLoadXcuFile(\"%1\")").arg(xcu));
      return error(
          QStringLiteral("The specified dictionary couldn't be loaded: error while loading the %1 file.").arg(XcuName));
    }

    // OOoInstallFiles
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Locale ids as decimal text, in the order of the tags. Tags without a known id are skipped,
    // and two tags that resolve to 1033 leave a single "1033".
    QStringList ids;
    for (const QString& tag : values.Locales.split(blanks, Qt::SkipEmptyParts)) {
      const TVlxLocaleInfo locale = GetLocaleInfoFromTag(tag);
      if (locale.Lcid > 0 && !ids.contains(QString::number(locale.Lcid))) ids << QString::number(locale.Lcid);
    }
    // One known locale is enough to go on; only a list without any stops the installation.
    if (ids.isEmpty())
      return error(QStringLiteral("The locales specified by this dictionary are invalid or unknown: \"%1\".")
                       .arg(values.Locales));
    // The files the package names, each inside its folder and a ".dic" or ".aff".
    QMap<QString, QString> sources;  // extension -> file
    QStringList leftOut;
    for (QString location : values.Locations.split(blanks, Qt::SkipEmptyParts)) {
      // The location is made relative to the unpacked package: "%origin%/en/en_US.dic" becomes
      // "en/en_US.dic".
      location.replace(QRegularExpression(QStringLiteral("^%origin%/?"), QRegularExpression::CaseInsensitiveOption),
                       QString());
      const QString ext = QFileInfo(location).suffix().toLower();
      QString reason;
      const std::optional<QString> path = ConfinedPath(folder, location, &reason);
      // The order of the tests matters: path may be dereferenced only once it is known to hold a
      // value. The reason stays empty when the extension or a missing file is the cause, and then
      // the bare location is listed.
      if ((ext != QStringLiteral("dic") && ext != QStringLiteral("aff")) || !path || !QFileInfo(*path).isFile()) {
        leftOut << (reason.isEmpty() ? location : location + QStringLiteral(": ") + reason);
        continue;
      }
      // One file is kept per extension, so a later ".dic" replaces an earlier one.
      sources.insert(ext, *path);
    }
    if (!leftOut.isEmpty() && FSvcUserNotification)
      FSvcUserNotification->NotifyUser(
          QStringLiteral("These files named by the dictionary package were left out:\r\n%1")
              .arg(leftOut.join(QStringLiteral("\r\n"))),
          services::TMsgDlgType::mtWarning, services::mbOK, -1);
    // Hunspell needs the word list and the affix file together; one without the other is not
    // installed.
    if (!sources.contains(QStringLiteral("dic")) || !sources.contains(QStringLiteral("aff")))
      return error(structureInvalid);
    try {
      const QString userFolder = FOptionsSettings ? FOptionsSettings->GetDictionariesUserPath() : QString();
      if (userFolder.isEmpty() || !QDir().mkpath(userFolder))
        throw rtl::EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(userFolder));
      // Only the last suffix is cut, so "en_US-2.1.oxt" gives the base name "en_US-2.1".
      // Installing a package of the same name again writes to the same three files.
      const QString base = userFolder + rtl::SafeFileNameComponent(QFileInfo(aFileName).completeBaseName());
      for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        WriteFileAtomically(base + u'.' + it.key(), ReadWholeFile(it.value()));
      // The descriptor comes last, so a copy that fails leaves no new descriptor behind. Its text
      // is taken from the ini object and written by the same write-and-rename routine as the
      // dictionary files.
      ini::TMemIniFile info(base + QStringLiteral(".info"));
      info.WriteString(QStringLiteral("dictionary"), QStringLiteral("locale"), ids.join(u','));
      WriteFileAtomically(base + QStringLiteral(".info"), info.GetText().toUtf8());
    } catch (const std::exception& e) {
      logStep(QStringLiteral("TVlxDictionaries.InstallOOoDictionay.OOoInstallFiles"));
      return error(
          QStringLiteral("The specified dictionary couldn't be installed. Make sure that you have write access "
                         "to the dictionaries' path defined in Vellarix's \"File\" / \"Options\" menu. Error "
                         "message: \"%1\".")
              .arg(rtl::ExceptionMessage(e)));
    }
    // The new files take effect through this reload, and its result becomes the result of the
    // installation.
    return ReloadDictionaries();
  });
}

}  // namespace vlx::import
