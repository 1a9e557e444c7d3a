// The analyser commands of vlx6-testdriver:
//   analyse PROJECT   runs the five reporters in the analyser window's order and prints
//     "general|<row>|<value>", "link|...", "anchor|...", "libitem|...", "keyword|...",
//     "misspelled|..." lines; exit 1 when the analysis failed.
//   merge PROJECT --final=ID ID...   merges the listed library items into ID and saves.
#include "tests/tools/testdriver/analyse_commands.h"

#include <QFileInfo>
#include <cstdio>

#include "app/project_controller.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "editing/hyperlinks.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/modifiers.h"
#include "import/analyzer/reporters.h"
#include "shell/run_session.h"

using namespace vlx;

namespace {

// Runs the two analyser commands against the session that the driver has already loaded.
// RunAnalyserCommand picks the command; each one opens the project named first, does its work
// through the shared run and data sessions, prints results to standard output one UTF-8 line at a
// time, and closes the project again. The result is a process exit code: 0 for success, 1 for a
// project that could not be opened or work that failed, 2 for bad arguments, which also puts the
// usage text on standard error.
void Print(const QString& aLine) { std::printf("%s\n", aLine.toUtf8().constData()); }

// The file must already exist: the check comes first in the && so a missing path never reaches the
// controller. Both kinds of failure give the same message, and the caller then has nothing to
// close.
bool OpenProject(const QString& aFileName) {
  const QString file = QFileInfo(aFileName).absoluteFilePath();
  const bool opened = QFileInfo::exists(file) && shell::RunSession().ProjectController->OpenProject(file, false, false);
  if (!opened) Print(QStringLiteral("Invalid or missing project file specified"));
  return opened;
}

// The reporters are built on the analyzer before Analyze runs, and their fields are read only once
// it has answered true. Being declared after the analyzer, they are destroyed before it, so the
// pointer they were given stays valid for them.
int RunAnalyse(const QStringList& anArguments) {
  if (anArguments.size() != 1) return 2;
  if (!OpenProject(anArguments[0])) return 1;
  import::TVlxAnalyzer analyzer(import::ImportContextOf(vlx::data::RunDataSession()));
  import::TVlxAnalyzerReporterCounter counter(&analyzer);
  import::TVlxAnalyzerReporterLinks links(&analyzer);
  import::TVlxAnalyzerReporterLibraryItems items(&analyzer);
  items.IncludeOnly({1, 2, 3, 4, 5, 6, 7, 9, 10});
  import::TVlxAnalyzerReporterKeywords keywords(&analyzer);
  import::TVlxAnalyzerReporterWordsAndSpelling words(&analyzer);
  const bool done = analyzer.Analyze();
  if (done) {
    // Both values go into one arg call, which fills the placeholders in a single pass, so a title
    // containing "%1" is printed as it stands.
    const auto general = [](const char* aRow, const QString& aValue) {
      Print(QStringLiteral("general|%1|%2").arg(QString::fromUtf8(aRow), aValue));
    };
    general("Project title", vlx::data::RunDataSession().VlxProjects->GetProjectTitle());
    general("Number of topics", QString::number(analyzer.TopicList().size()));
    general("Number of paragraphs", QString::number(counter.FParagraphCount));
    // The word count comes from the spelling reporter; the other element counts come from the
    // counter.
    general("Number of words", QString::number(words.FWordCount));
    general("Number of characters", QString::number(counter.FCharacterCount));
    general("Number of hyperlinks", QString::number(counter.FLinkCount));
    general("Number of anchors", QString::number(counter.FAnchorCount));
    general("Number of keywords", QString::number(counter.FKeywordCount));
    general("Number of barcodes", QString::number(counter.FLibItemBarcodeCount));
    general("Number of documents", QString::number(counter.FLibItemDocumentCount));
    general("Number of HTML codes", QString::number(counter.FLibItemHtmlCodeCount));
    general("Number of movies", QString::number(counter.FLibItemMovieCount));
    general("Number of pictures", QString::number(counter.FLibItemPictureCount));
    general("Number of image maps", QString::number(counter.FLibItemImageMapCount));
    general("Number of variables", QString::number(counter.FLibItemVariableCount));
    general("Number of snippets", QString::number(counter.FLibItemSnippetCount));
    for (const import::TVlxAnalyzerReporterLinkInfo& link : links.FLinks) {
      // The target stays empty unless the link parses as a topic link with an id. A topic id for
      // which no caption is found gets the broken marker instead, so an empty last field means
      // "not a topic link", not "broken".
      QString target;
      editing::TVlxHyperlinkInfo info;
      if (editing::GetHyperlinkInfoFromString(link.Info, info) && info.Kind == editing::TVlxHyperlinkKind::vlkTopic &&
          !info.Param1.isEmpty()) {
        target = analyzer.GetTopicCaptionForTopicId(info.Param1);
        if (target.isEmpty()) target = import::AnalyzerBrokenMarker();
      }
      Print(QStringLiteral("link|%1|%2|%3|%4|%5|%6|%7")
                .arg(link.TopicId, link.Caption, link.Info)
                .arg(link.LinearPos)
                .arg(link.SelStart)
                .arg(link.SelLength)
                .arg(target));
    }
    for (const import::TVlxAnalyzerReporterLinkInfo& anchor : links.FAnchors)
      Print(
          QStringLiteral("anchor|%1|%2|%3|%4").arg(anchor.TopicId, anchor.Caption, anchor.Info).arg(anchor.LinearPos));
    for (auto it = items.FLibItemList.cbegin(); it != items.FLibItemList.cend(); ++it) {
      const import::TVlxAnalyzerReporterLibItemInfo& item = it.value();
      // The head ends in "|" so that a place can be appended directly. An item used in three
      // places gives three lines with the same head; an unused one gives a single line whose last
      // field is empty.
      const QString head =
          QStringLiteral("libitem|%1|%2|%3|%4|").arg(it.key(), item.Caption).arg(item.Kind).arg(item.Source);
      if (item.UsedInPlaces.isEmpty()) Print(head);
      for (const QString& place : item.UsedInPlaces) Print(head + place);
    }
    for (const import::TVlxAnalyzerReporterKeywordsInfo& keyword : keywords.FKeywordsList)
      Print(QStringLiteral("keyword|%1|%2|%3").arg(keyword.Id, keyword.Caption, keyword.UsedInTopics.join(u',')));
    for (const import::TVlxZvItemSelection& word : words.FMisspelledWordList)
      Print(QStringLiteral("misspelled|%1|%2|%3|%4")
                .arg(word.TopicId, word.MisspelledWord)
                .arg(word.SelectionStart)
                .arg(word.SelectionLength));
  } else {
    Print(QStringLiteral("An error occurred while analyzing this project"));
  }
  // Reached after a failed analysis too, and no save comes before it.
  vlx::data::RunDataSession().VlxProjects->CloseProject();
  return done ? 0 : 1;
}

// Options may stand anywhere among the arguments, and a repeated --final= replaces the earlier
// one. For "P --final=A B C" the project is P, final is A and the ids passed on are B and C.
// Without --final=, an empty id is passed to the merge.
int RunMerge(const QStringList& anArguments) {
  QString final;
  QStringList positional;
  for (const QString& argument : anArguments) {
    if (argument.startsWith(QStringLiteral("--final="))) final = argument.mid(8);
    else if (argument.startsWith(QStringLiteral("--"))) return 2;
    else positional << argument;
  }
  if (positional.isEmpty()) return 2;
  // takeFirst removes the project name, leaving only item ids in the list for the merge.
  if (!OpenProject(positional.takeFirst())) return 1;
  const import::TVlxLibItemMergeResult result = import::MergeLibraryItems(import::ImportContextOf(vlx::data::RunDataSession()), positional, final);
  Print(result.Message);
  // Saving must come before closing, and happens only when the merge reports Done; its message is
  // printed either way.
  if (result.Done) vlx::data::RunDataSession().VlxProjects->SaveProject();
  vlx::data::RunDataSession().VlxProjects->CloseProject();
  return result.Done ? 0 : 1;
}

}  // namespace

// The driver asks this first, to leave these commands' arguments unparsed. A name added here also
// needs a branch in RunAnalyserCommand, which runs anything other than "analyse" as a merge.
bool IsAnalyserCommand(const QString& aCommand) {
  return aCommand == QStringLiteral("analyse") || aCommand == QStringLiteral("merge");
}

int RunAnalyserCommand(const QString& aCommand, const QStringList& anArguments) {
  const int code = aCommand == QStringLiteral("analyse") ? RunAnalyse(anArguments) : RunMerge(anArguments);
  if (code == 2)
    std::fprintf(stderr,
                 "usage: vlx6-testdriver analyse PROJECT\n"
                 "       vlx6-testdriver merge PROJECT --final=ID ID...\n");
  return code;
}
