/*
 * Turns the output of the script-driven HTML generator into compiled Qt help by running
 * qhelpgenerator once the pages are written. WriteToFile catches the name of the first collection
 * project; DoAfterCompile copies the icons and calls RunCompiler, which splits the project text so
 * that each help file, and then the collection, is built in a step of its own. FProjectFile and
 * FCompiled carry the state between these steps: the first is cleared before a run, the second
 * before compiling. A failed compile is logged and makes the run return false, while a failed icon
 * copy is logged and the run goes on.
 */
#include "generation/generator_qthelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QXmlStreamReader>

#include "data/library/func_library_items.h"
#include "generation/generator_info.h"
#include "generation/outside_compiler.h"
#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"
#include "services/options/settings.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::generation {

// Keeps the names of the open elements in a stack, so an element is recognised by its depth and
// its parents: an "input" counts at depth 5, below "generate" and "file". The text outside the
// sections is copied by offset and not written anew, so it stays character for character as it
// was.
std::optional<TQtHelpCollectionProject> SplitQtHelpCollectionProject(const QString& aText) {
  TQtHelpCollectionProject project;
  QXmlStreamReader reader(aText);
  QStringList path;
  // generateStart is the offset of the open section's "<", or -1 outside a section; kept is the
  // offset of the first character not yet copied or skipped.
  qsizetype generateStart = -1, kept = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      path << reader.name().toString();
      if (path.size() == 3 && path[1] == u"docFiles" && path[2] == u"generate" && generateStart < 0) {
        // The reader stands just past the tag, whose values cannot hold a "<".
        generateStart = aText.lastIndexOf(u'<', reader.characterOffset() - 1);
      } else if (path.size() == 4 && path[2] == u"generate" && path[3] == u"file") {
        project.Generated.push_back({});
      } else if (path.size() == 5 && path[2] == u"generate" && path[3] == u"file") {
        // readElementText also consumes the end tag, so the loop will not see an EndElement for
        // this element and its name has to leave the stack here. The reader then stands on that
        // end tag, which is why name() still tells input from output.
        const QString value = reader.readElementText().trimmed();
        path.removeLast();
        if (reader.name() == u"input") project.Generated.back().Input = value;
        else if (reader.name() == u"output") project.Generated.back().Output = value;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (path.size() == 3 && path[2] == u"generate" && generateStart >= 0) {
        // For "A<generate>x</generate>B" this copies "A" and moves kept to just behind the end
        // tag; the "B" is added after the loop.
        project.Registering += aText.mid(kept, generateStart - kept);
        kept = reader.characterOffset();
        generateStart = -1;
      }
      if (!path.isEmpty()) path.removeLast();
    }
  }
  // An error also ends the loop above, so it has to be told apart from the real end of the text
  // here.
  if (reader.hasError()) return std::nullopt;
  // Checked after the loop because input and output may stand in either order within a file
  // element.
  for (const TQtHelpGeneratedFile& generated : project.Generated)
    if (generated.Input.isEmpty() || generated.Output.isEmpty()) return std::nullopt;
  project.Registering += aText.mid(kept);
  return project;
}

// The suffix is compared in lower case, so "Help.QHCP" counts too. Later collection projects are
// written like other files but not compiled.
void TVlxGeneratorQtHelp::WriteToFile(const QString& aFileName, const QString& aText) {
  if (FProjectFile.isEmpty() && QFileInfo(aFileName).suffix().toLower() == u"qhcp") FProjectFile = aFileName;
  TVlxGeneratorBaseScriptHtml::WriteToFile(aFileName, aText);
}

QString TVlxGeneratorQtHelp::FindCollectionGenerator() {
  auto settings = di::FindService<services::IVlxCliOptionsSettings>();
  // A program set by the user wins over the search; without a settings service the setting counts
  // as empty.
  const QString configured = ExecutableFromSetting(settings ? settings->GetQtCompilerUserPath() : QString());
  if (!configured.isEmpty()) return configured;
  return FindExecutableFile(QStringLiteral("qhelpgenerator"),
                            {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)});
}

// Failures end in the log and are not passed on, so the help is still compiled without the
// picture.
void TVlxGeneratorQtHelp::CopyIconToLib(const QString& aItemId, const QString& aDisplayName) {
  if (aItemId.isEmpty()) return;
  try {
    data::TVlxLibraryItems& items = Scope().LibraryItems();
    const int source = items.GetItemSource(aItemId);
    if (items.GetItemKind(aItemId) == -1 || source == -1) {
      Log(rtl::Format(VlxTranslate("A picture used for the following icon couldn't be found in the library: \"%s\"."),
                      {aDisplayName}),
          TVlxGeneratorLogType::ltWarning);
      return;
    }
    const QString lib = OutputPath() + QStringLiteral("lib/");
    // Source 1 is a picture whose content the library hands out, source 2 a file on disk that it
    // links to. Another value copies nothing and logs nothing.
    if (source == 1) {
      const QString target =
          lib + rtl::SafeFileNameComponent(items.GetItemCaption(aItemId) + u'.' + items.GetItemExtension(aItemId));
      if (QFileInfo::exists(target)) return;
      const std::optional<QByteArray> content = items.GetItemContent(aItemId);
      QDir().mkpath(lib);
      QFile file(target);
      // The content is tested first, so an item without content leaves no empty file behind.
      // NewOnly makes the opening fail if the file has appeared since the check above, which keeps
      // the rule that a file in "lib/" is not overwritten.
      if (!content || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*content) != content->size())
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write \"%s\""), {target}));
    } else if (source == 2) {
      const QString linked = items.GetItemUrlFileAbsolute(aItemId);
      if (!QFileInfo(linked).isFile())
        throw rtl::EInOutError(rtl::Format(VlxTranslate("External file not found: %s"), {linked}));
      const QString target = lib + rtl::SafeFileNameComponent(QFileInfo(linked).fileName());
      if (QFileInfo::exists(target)) return;
      QDir().mkpath(lib);
      if (!QFile::copy(linked, target))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot copy \"%s\" to \"%s\""), {linked, target}));
    }
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while generating the Qt Help icon \"%s\". Error message: \"%s\"."),
                    {aDisplayName, rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
  }
}

bool TVlxGeneratorQtHelp::DoBeforeCompile() {
  // Without this, a run whose template writes no collection project would compile the one
  // remembered from the run before.
  FProjectFile.clear();
  return TVlxGeneratorBaseScriptHtml::DoBeforeCompile();
}

// The steps depend on their order: the icons must be in "lib/" before the compiler reads the
// projects, and the compiled files are entered in the manifest before it is finished.
bool TVlxGeneratorQtHelp::DoAfterCompile() {
  if (!TVlxGeneratorBaseScriptHtml::DoAfterCompile()) return false;
  // The compiled files come after the pages' manifest: a run killed while it compiles leaves its
  // temporary files listed, and the finished list names the help files and the collection.
  ReopenManifest();
  FCompiled.clear();
  CopyIconToLib(GetCustomSettingValue(QStringLiteral("AboutIcon")).toString(), VlxTranslate("About icon"));
  CopyIconToLib(GetCustomSettingValue(QStringLiteral("ApplicationIcon")).toString(), VlxTranslate("Application icon"));
  // The result is kept rather than returned at once: after a failure the temporary files still
  // have to go, and help files completed before it still have to be listed.
  const bool result = RunCompiler();
  DeleteTemporaryFiles();
  for (const QString& file : FCompiled) AddGeneratedFile(file);
  FinishManifest();
  return result;
}

bool TVlxGeneratorQtHelp::RunCompiler() {
  // Covers both a template that wrote no collection project and one whose file is no longer on
  // disk.
  if (FProjectFile.isEmpty() || !QFileInfo(FProjectFile).isFile()) {
    Log(VlxTranslate("The QtHelp template didn't generate any QHCP project file. The QtHelp generator can't continue."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  const QString compiler = FindCollectionGenerator();
  if (compiler.isEmpty()) {
    Log(VlxTranslate("The required QtHelp compiler hasn't been found on this system. Download and install it or set "
                     "its path in the options dialog."),
        TVlxGeneratorLogType::ltError);
    return false;
  }
  Log(VlxTranslate("Running the QtHelp Compiler"), TVlxGeneratorLogType::ltInfo);
  try {
    // The paths are made absolute because the compiler runs with the project's folder as its
    // working directory, where a relative path would mean another place.
    const QString projectFile = QFileInfo(FProjectFile).absoluteFilePath();
    const QString folder = QFileInfo(projectFile).absolutePath();
    const auto compile = [&](const QString& anInput, const QString& anOutput) {
      const TVlxCompilerRun run = RunOutsideCompiler(compiler, {anInput, QStringLiteral("-o"), anOutput}, folder);
      // What the compiler prints is logged after a success as well, so its warnings are not lost.
      if (!run.Output.isEmpty())
        Log(run.Output, run.Succeeded ? TVlxGeneratorLogType::ltInfo : TVlxGeneratorLogType::ltError);
      return run.Succeeded;
    };
    // Each file is written under a temporary name, which takes its place when it is complete: first
    // the help files the collection project generates, each from its help project, then the
    // collection from the project without them, which registers the files now in place.
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
      throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot read \"%s\""), {projectFile}));
    const std::optional<TQtHelpCollectionProject> collection =
        SplitQtHelpCollectionProject(QString::fromUtf8(file.readAll()));
    file.close();
    const auto compileWhole = [&](const QString& anInput, const QString& anOutput) {
      // The compiler gets the temporary name; the final name enters FCompiled only after
      // WriteWholeOutput succeeded, so the manifest does not list a help file that was not
      // completed.
      if (!WriteWholeOutput(anOutput, [&](const QString& aPartial) { return compile(anInput, aPartial); }))
        return false;
      FCompiled << anOutput;
      return true;
    };
    if (!collection) return compileWhole(projectFile, FileName());  // unreadable: the compiler says why
    // Names in the project are relative to its folder: with the folder "/out", "help.qhp" becomes
    // "/out/help.qhp", and an absolute name stays as it is. The first failure ends the run, since
    // the collection would register a help file that was not made.
    for (const TQtHelpGeneratedFile& generated : collection->Generated)
      if (!compileWhole(QDir(folder).absoluteFilePath(generated.Input), QDir(folder).absoluteFilePath(generated.Output)))
        return false;
    const QString registering = PartialOutputName(projectFile);
    // Noted before the file is created, so it is never on disk without being listed.
    NoteManifestEntry(registering);
    QFile staged(registering);
    const QByteArray text = collection->Registering.toUtf8();
    // flush brings a full disk to light here; without it the error could surface as late as close,
    // whose outcome is not tested. The file is closed before the compile so that the other process
    // reads the whole text.
    if (!staged.open(QIODevice::WriteOnly | QIODevice::Truncate) || staged.write(text) != text.size() ||
        !staged.flush())
      throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write \"%s\""), {registering}));
    staged.close();
    const bool result = compileWhole(registering, FileName());
    QFile::remove(registering);
    return result;
  } catch (const std::exception& e) {
    Log(rtl::Format(VlxTranslate("An error occurred while generating the QtHelp documentation: %s."),
                    {rtl::ExceptionMessage(e)}),
        TVlxGeneratorLogType::ltError);
    return false;
  }
}

}  // namespace vlx::generation
