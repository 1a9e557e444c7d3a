/*
 * Turns the pages of the HTML script generator into one compiled help file with an outside
 * compiler. During the run, WriteToFile picks out the .hhp project and deals with characters the
 * project's code page cannot hold. Once the base's DoAfterCompile has succeeded, RunCompiler
 * compiles that project, by one route for hhc and another for other compilers, and leaves the
 * result's name in FCompiled. DoAfterCompile reopens the manifest before this step and finishes it
 * afterwards, also when compiling failed. The project file and the collected characters belong to
 * one run and are cleared in DoBeforeCompile.
 */
#include "generation/generator_chm.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "generation/chm_api.h"
#include "generation/generator_info.h"
#include "generation/html_utils.h"
#include "generation/outside_compiler.h"
#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_encoding.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_text.h"

namespace vlx::generation {

namespace {

// What tells one version of a file from another.
struct TFileStamp {
  // While this is false, Size and Modified keep their defaults, so two stamps of a missing file
  // are equal and count as no change.
  bool Exists = false;
  qint64 Size = 0;
  QDateTime Modified;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const QString& aFileName) {
  const QFileInfo info(aFileName);
  TFileStamp stamp;
  stamp.Exists = info.isFile();
  if (stamp.Exists) {
    stamp.Size = info.size();
    stamp.Modified = info.lastModified();
  }
  return stamp;
}

// Judged by the file name alone, ignoring case: "HHC.EXE" in any folder matches, "chmcmd" does
// not. The answer selects the route in RunCompiler.
bool IsHtmlHelpWorkshopCompiler(const QString& aProgram) {
  const QString name = QFileInfo(aProgram).fileName().toLower();
  return name == u"hhc" || name == u"hhc.exe";
}

// The "Compiled file" of the project's [OPTIONS], against the project's folder; empty when unset.
QString CompiledFileOf(const QString& aProjectFile) {
  QFile file(aProjectFile);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QStringList lines =
      rtl::DecodeTextBytes(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  bool options = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      // Each bracketed line switches the section, so a "Compiled file" entry outside [OPTIONS] is
      // ignored.
      options = line.compare(QStringLiteral("[OPTIONS]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!options || equals < 0) continue;
    if (line.left(equals).trimmed().compare(QStringLiteral("Compiled file"), Qt::CaseInsensitive) != 0) continue;
    QString value = line.mid(equals + 1).trimmed();
    // Projects may use Windows separators, which Qt does not split on elsewhere. With the project
    // in /p/src, "..\out\a.chm" becomes /p/out/a.chm.
    value.replace(u'\\', u'/');
    // The first entry decides, even an empty one; resolved like the others, an empty value would
    // name the project's folder itself.
    if (value.isEmpty()) return QString();
    return QDir::cleanPath(QDir(QFileInfo(aProjectFile).absolutePath()).absoluteFilePath(value));
  }
  return QString();
}

// A copy of the project beside it whose "Compiled file" is aCompiled; empty when it cannot be made.
QString ProjectCompilingTo(const QString& aProjectFile, const QString& aCompiled) {
  QFile file(aProjectFile);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QStringList lines = rtl::DecodeTextBytes(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  bool options = false, set = false;
  for (QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      options = trimmed.compare(QStringLiteral("[OPTIONS]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = trimmed.indexOf(u'=');
    if (!options || equals < 0 ||
        trimmed.left(equals).trimmed().compare(QStringLiteral("Compiled file"), Qt::CaseInsensitive) != 0)
      continue;
    // Lines are edited in place and the rest keep their text and order. Every matching entry is
    // replaced, so no old target remains in the copy.
    line = QStringLiteral("Compiled file=") + aCompiled;
    set = true;
  }
  // Without an entry to redirect, a copy would be no use; the empty result makes RunCompiler
  // compile the original project.
  if (!set) return QString();
  const QFileInfo info(aProjectFile);
  // The copy sits in the project's own folder so that relative paths in it still resolve:
  // /out/help.hhp gives /out/.help.partial.hhp.
  const QString copy = info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".partial.hhp");
  QFile out(copy);
  const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return QString();
  return copy;
}

// Enumeration callback: aContext points to the caller's int counter, and the returned value keeps
// the enumeration going.
int CountChmObject(chmFile*, chmUnitInfo*, void* aContext) {
  ++*static_cast<int*>(aContext);
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

// Opening alone does not prove the file usable: its directory must also enumerate without failure
// and yield at least one object. The handle is closed before either result is returned.
bool TVlxGeneratorChm::IsReadableChm(const QString& aFileName) {
  chmFile* chm = ChmApi().chm_open(QFile::encodeName(aFileName).constData());
  if (!chm) return false;
  int objects = 0;
  const bool listed = ChmApi().chm_enumerate(chm, CHM_ENUMERATE_NORMAL, &CountChmObject, &objects) != 0;
  ChmApi().chm_close(chm);
  return listed && objects > 0;
}

// RunCompiler asks this only when the exit code did not mean success. The run is still accepted
// when HHC5003 errors are the only errors reported: those are cut from aOutput, and any other
// "HHC...: error" left makes it false. Output without an HHC5003 error is a failure and stays
// untouched.
bool TVlxGeneratorChm::CheckCompilerOutput(QString& aOutput) {
  static const QRegularExpression notFound(
      QStringLiteral("HHC5003: Error:.*\\."),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  static const QRegularExpression anyError(QStringLiteral("HHC\\w+:\\s*error"),
                                           QRegularExpression::CaseInsensitiveOption);
  if (!notFound.match(aOutput).hasMatch()) return false;
  aOutput.remove(notFound);
  aOutput = CleanLineBreaks(aOutput);
  return !anyError.match(aOutput).hasMatch();
}

void TVlxGeneratorChm::WriteToFile(const QString& aFileName, const QString& aText) {
  // The first .hhp written is the one compiled; later writes, to it or to another .hhp, do not
  // change the choice. For "out/help.hhp" the file "out/help.log" is listed as generated too.
  if (FProjectFile.isEmpty() && QFileInfo(aFileName).suffix().toLower() == u"hhp") {
    FProjectFile = aFileName;
    const QFileInfo info(aFileName);
    AddGeneratedFile(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".log"));
  }
  if (!GeneratorInfo().ForceOutputEncoding) {
    TVlxGeneratorBaseScriptHtml::WriteToFile(aFileName, aText);
    return;
  }
  // These formats can hold character references, so a character outside the code page survives as
  // one. Other files, such as the .hhp, have no such escape; their lost characters are collected
  // for a warning.
  static const QStringList kHtmlSuffixes = {QStringLiteral("hhc"), QStringLiteral("hhk"), QStringLiteral("htm"),
                                            QStringLiteral("html")};
  if (kHtmlSuffixes.contains(QFileInfo(aFileName).suffix().toLower())) {
    TVlxGeneratorBaseScriptHtml::WriteToFile(aFileName, ReferencesForCharactersNotInCodePage(aText, OutputCodePage()));
    return;
  }
  const QString lost = CharactersNotInCodePage(aText, OutputCodePage());
  if (!lost.isEmpty()) {
    // Each character once per file, over all the writes to it.
    QString& known = FCharactersNotCarried[aFileName];
    known = CharactersNotInCodePage(known + lost, OutputCodePage());
  }
  TVlxGeneratorBaseScriptHtml::WriteToFile(aFileName, aText);
}

void TVlxGeneratorChm::LogCharactersNotCarried() {
  for (auto it = FCharactersNotCarried.cbegin(); it != FCharactersNotCarried.cend(); ++it) {
    QStringList named;
    // Going by code points keeps a surrogate pair together as one character. Code 0x3B1 is shown
    // as U+03B1, padded to four digits.
    for (const char32_t code : it.value().toUcs4())
      named << u'"' + QString::fromUcs4(&code, 1) + QStringLiteral("\" (U+") +
                   QString::number(code, 16).toUpper().rightJustified(4, u'0') + u')';
    Log(rtl::Format(VlxTranslate("The project's code page %d cannot hold these characters of \"%s\", which are "
                                 "written as \"?\": %s."),
                    {OutputCodePage(), QFileInfo(it.key()).fileName(), named.join(QStringLiteral(", "))}),
        TVlxGeneratorLogType::ltWarning);
  }
  FCharactersNotCarried.clear();
}

bool TVlxGeneratorChm::DoBeforeCompile() {
  if (FilterNonAscii(FileName()) != FileName())
    Log(VlxTranslate("The Microsoft HTML help compiler has known problems with non ASCII paths. You may consider "
                     "exporting your CHM documentation elsewhere."),
        TVlxGeneratorLogType::ltWarning);
  // Must be empty before the run writes anything, or WriteToFile would keep the project of an
  // earlier run.
  FProjectFile.clear();
  FCharactersNotCarried.clear();
  return TVlxGeneratorBaseScriptHtml::DoBeforeCompile();
}

QString TVlxGeneratorChm::ProcessHref(const QString& aHref) const {
  QString value = TVlxGeneratorBaseScriptHtml::ProcessHref(aHref);
  const qsizetype hash = value.indexOf(u'#');
  // Only the anchor gets its spaces back, the file part stays escaped: "a%20b.htm#my%20part"
  // becomes "a%20b.htm#my part".
  if (hash >= 0) value = value.left(hash + 1) + value.mid(hash + 1).replace(QStringLiteral("%20"), QStringLiteral(" "));
  return value;
}

// With the setting on, pixel sizes move from attributes into an inch style at 96 pixels per inch:
// <img src="a.png" width="480"/> becomes <img src="a.png" style="width:5.000in;"/>. With it off or
// absent, the tag is returned as it came.
QString TVlxGeneratorChm::ProcessImageTag(const QString& aTagCode) const {
  const QVariant inches = GetCustomSettingValue(QStringLiteral("SaveImgSizeAsInches"));
  if (!inches.isValid() || !inches.toBool()) return aTagCode;
  QString style;
  for (const char* name : {"width", "height"}) {
    const QRegularExpression size(QStringLiteral("\\s%1=\"([0-9]+)(px)?\"").arg(QLatin1String(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = size.match(aTagCode);
    // A missing, zero or overflowing number gives 0 and adds no style.
    const int pixels = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (pixels > 0) style += rtl::Format(QStringLiteral("%s:%.3fin;"), {QString::fromLatin1(name), pixels / 96.0});
  }
  // A percentage such as width="50%" matches neither this pattern nor the one above, so it stays
  // an attribute.
  static const QRegularExpression sizes(QStringLiteral("(\\s+)(width=\"|height=\")([0-9]+[A-Za-z]*)(\")"));
  QString tag = aTagCode;
  tag.remove(sizes);
  if (style.isEmpty()) return tag;
  static const QRegularExpression styleOpening(QStringLiteral("style\\s*=\\s*\""),
                                               QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch opening = styleOpening.match(tag);
  // The sizes go in front of the declarations already there, so a width or height the tag's own
  // style sets later still wins.
  if (opening.hasMatch()) return tag.insert(opening.capturedEnd(), style);
  const qsizetype close = tag.endsWith(QStringLiteral("/>")) ? tag.size() - 2 : tag.size() - 1;
  return tag.insert(close > 0 ? close : tag.size(), QStringLiteral(" style=\"") + style + u'"');
}

bool TVlxGeneratorChm::DoAfterCompile() {
  LogCharactersNotCarried();
  // The base closes the output files here, which has to happen before an outside program reads
  // them; if it fails, nothing is compiled.
  if (!TVlxGeneratorBaseScriptHtml::DoAfterCompile()) return false;
  // The compiled file comes after the pages' manifest: a run killed while it compiles leaves its
  // temporary file listed, and the finished list names the compiled file.
  ReopenManifest();
  // RunCompiler sets this only on success, so clearing it keeps an earlier run's file out of the
  // list.
  FCompiled.clear();
  const bool result = RunCompiler();
  DeleteTemporaryFiles();
  if (result && !FCompiled.isEmpty()) AddGeneratedFile(FCompiled);
  FinishManifest();
  return result;
}

bool TVlxGeneratorChm::RunCompiler() {
  // The name is remembered when a write is requested, which does not prove that the file was made,
  // so the disk is checked as well.
  if (FProjectFile.isEmpty() || !QFileInfo(FProjectFile).isFile()) {
    Log(VlxTranslate("The CHM template didn't generate any HHP project file. The CHM generator can't continue."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  auto settings = di::FindService<services::IVlxCliOptionsSettings>();
  // The compiler set in the options comes first; chmcmd is searched for only when that yields
  // nothing.
  QString compiler = ExecutableFromSetting(settings ? settings->GetChmCompilerUserPath() : QString());
  if (compiler.isEmpty()) compiler = FindExecutableFile(QStringLiteral("chmcmd"));
  if (compiler.isEmpty()) {
    Log(VlxTranslate("The required Microsoft HTML HelpWorkshop CHM compiler hasn't been found on this system. "
                     "Download and install it or set its path in the options dialog."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  Log(VlxTranslate("Running the Microsoft HTML Help Compiler"), TVlxGeneratorLogType::ltInfo);
  try {
    const QString projectFile = QFileInfo(FProjectFile).absoluteFilePath();
    bool succeeded = false;
    QString output;
    if (IsHtmlHelpWorkshopCompiler(compiler)) {
      const QString compiled = CompiledFileOf(projectFile);
      // Noted before the compiler starts, since hhc writes straight to the final name and a killed
      // run would otherwise leave it unlisted.
      if (!compiled.isEmpty()) NoteManifestEntry(compiled);
      // hhc reports success with exit code 1, against the usual convention, so it needs its own
      // test.
      const TVlxCompilerRun run = RunOutsideCompiler(compiler, {projectFile}, QFileInfo(compiler).absolutePath(),
                                                     [](int aExitCode) { return aExitCode == 1; });
      output = run.Output;
      succeeded = run.Succeeded || CheckCompilerOutput(output);
      if (succeeded) FCompiled = compiled;
    } else {
      QString compiled = CompiledFileOf(projectFile);
      if (compiled.isEmpty()) compiled = FileName();
      // Compiled under a temporary name, which takes the file's place once it is readable.
      const QString partial = PartialOutputName(compiled);
      const QString partialProject = ProjectCompilingTo(projectFile, partial);
      // When no redirected copy could be made, the compiler writes the final name directly and no
      // rename follows.
      const QString target = partialProject.isEmpty() ? compiled : partial;
      QFile::remove(partial);
      NoteManifestEntry(target);
      // An earlier file may already stand under either name, so existence proves nothing;
      // comparing stamps shows what this run wrote.
      const TFileStamp before = StampOf(target), finalBefore = StampOf(compiled);
      const TVlxCompilerRun run = RunOutsideCompiler(
          compiler, {partialProject.isEmpty() ? projectFile : partialProject}, QFileInfo(projectFile).absolutePath());
      if (!partialProject.isEmpty()) QFile::remove(partialProject);
      output = run.Output;
      const TFileStamp after = StampOf(target);
      const bool written = after.Exists && !(after == before);
      // A good exit code is not enough: the file must have changed, hold bytes and open as a CHM.
      succeeded = run.Succeeded && written && after.Size > 0 && IsReadableChm(target);
      // Removed only when this run wrote it; an earlier file that the compiler never touched is
      // kept.
      if (!succeeded && written) QFile::remove(target);
      // A compiler that wrote the final name itself, and failed, leaves nothing there either.
      if (!succeeded && target != compiled && !(StampOf(compiled) == finalBefore)) QFile::remove(compiled);
      if (succeeded && target == partial) succeeded = CommitPartialOutput(partial, compiled);
      if (succeeded) FCompiled = compiled;
      // The compiler claimed success here, so its own output may not explain the failure; this
      // line adds the reason.
      if (run.Succeeded && !succeeded)
        output = CleanLineBreaks(
            output + u'\n' +
            rtl::Format(QStringLiteral("The compiler did not write a readable file \"%s\"."), {compiled}));
    }
    if (!output.isEmpty()) Log(output, succeeded ? TVlxGeneratorLogType::ltInfo : TVlxGeneratorLogType::ltError);
    return succeeded;
  } catch (const std::exception& e) {
    // Ending an exception as false lets DoAfterCompile go on to delete the temporary files and
    // finish the manifest.
    Log(rtl::Format(VlxTranslate("An error occurred while generating the CHM documentation: %s."),
                    {rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
}

}  // namespace vlx::generation
