// The template manager's small dialogs without a window: duplicate, text layout with its preview,
// template variable, HTML tag and the file edited outside.
#include "app/templates/template_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "document/model/zvdump.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "shared/utils/vlx_folders.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::test::TRecordingNotification;

// One instance at namespace scope serves the whole run, so the tests below share it instead of
// setting up their own.
vlx::test::TIsolatedHome IsolatedHome;

// Sets the kind and a fixed name; the other fields keep their defaults, so the duplicate tests
// depend on the kind alone.
vlx::generation::TVlxTemplateInfo TemplateOfKind(const char* aKind) {
  vlx::generation::TVlxTemplateInfo info;
  info.kind = QString::fromUtf8(aKind);
  info.name = QStringLiteral("Blue");
  return info;
}

TEST(TemplateDialogs, DuplicateOffersTheOtherReportKindAndFiltersTheName) {
  // The preselection is the opposite report kind: a word template offers pdf and a pdf template
  // offers word. The argument of NewKind picks pdf for true and word for false, but a kind without
  // the choice, like html, ignores it and keeps its own kind.
  const struct {
    const char* kind;
    bool visible, pdf;
    const char* kindIfPdf;
    const char* kindIfWord;
  } kinds[] = {{"word", true, true, "pdf", "word"}, {"pdf", true, false, "pdf", "word"}, {"html", false, false, "html", "html"}};
  for (const auto& k : kinds) {
    const TVlxTemplateDuplicate duplicate(TemplateOfKind(k.kind));
    EXPECT_EQ(duplicate.KindChoiceVisible(), k.visible) << k.kind;
    EXPECT_EQ(duplicate.PdfPreselected(), k.pdf) << k.kind;
    EXPECT_EQ(duplicate.NewKind(true), QString::fromUtf8(k.kindIfPdf)) << k.kind;
    EXPECT_EQ(duplicate.NewKind(false), QString::fromUtf8(k.kindIfWord)) << k.kind;
  }
  const TVlxTemplateDuplicate duplicate(TemplateOfKind("pdf"));
  // A hyphen is dropped, not replaced by a space, while the inner space stays. The next case shows
  // that outer spaces are trimmed and accented letters lose their accent.
  EXPECT_EQ(duplicate.NewName(QStringLiteral("My-Template 2")), QStringLiteral("MyTemplate 2"));
  EXPECT_EQ(duplicate.NewName(QStringLiteral("  Été_final ")), QStringLiteral("Ete_final"));
  // An empty result from CheckClose means that the dialog may close; otherwise the result is the
  // message to show.
  EXPECT_EQ(duplicate.CheckClose(QStringLiteral("My-Template 2"), true, false), QString());
  // This name consists solely of characters the filter removes, so the emptiness check has to run
  // on the filtered name and not on the typed one.
  EXPECT_EQ(duplicate.CheckClose(QStringLiteral(" - -  "), true, false),
            QStringLiteral("The new template name is empty. Please specify a new template name."));
  // With neither kind flag set there is no kind to create, even though the name is fine.
  EXPECT_EQ(duplicate.CheckClose(QStringLiteral("Copy"), false, false),
            QStringLiteral("The new template kind is empty. Please specify a new template kind."));
}

TEST(TemplateDialogs, TextLayoutShowsTheOptionsOfItsModeAndPreviewsTheLayout) {
  vlx::generation::TVlxReportTemplateFontInfo font(QStringLiteral("TocLevel1"));
  // The letters choose the style of each number: R gives I, r gives ii, n gives 3 and a gives d,
  // which makes "I.ii 3.d" in the preview below.
  font.NumberingFormat = QStringLiteral("R.r n.a");
  font.IndentRight = 20;
  font.LeaderChar = QStringLiteral("-");
  font.Bold = true;

  // Both editors start from the same font but in different modes, so differences in their visible
  // options come from the mode.
  TVlxTextLayoutEditor toc(font, TTextLayoutMode::tlmToc);
  EXPECT_TRUE(toc.PageNumberVisible());
  EXPECT_FALSE(toc.AlignmentVisible());
  EXPECT_FALSE(toc.Modified());
  TVlxTextLayoutEditor title(font, TTextLayoutMode::tlmTitle);
  EXPECT_FALSE(title.PageNumberVisible());
  EXPECT_TRUE(title.AlignmentVisible());

  vlx::model::TZVStyle style;
  vlx::model::TZVRootData data(&style);
  toc.BuildPreview(data, 400);
  // A contents level with a page number needs three items: the numbered title first and the page
  // number last, with the tab stop aligning the number at the right.
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_EQ(data.GetItem(0)->ItemText, QStringLiteral("I.ii 3.d Topic title preview"));
  EXPECT_EQ(data.GetItem(2)->ItemText, QStringLiteral("123"));
  ASSERT_EQ(style.ParaStyles().Count(), 1);
  const vlx::model::TZVTabInfos& tabs = style.ParaStyles()[0].Tabs();
  ASSERT_EQ(tabs.Count(), 1);
  EXPECT_EQ(tabs.Items(0).Leader(), QStringLiteral("-"));
  // The stop sits at the last pixel of the 400 wide view, converted to the style's units, less the
  // right indent. The 20 is subtracted after the conversion because the indent is already in those
  // units.
  EXPECT_EQ(tabs.Items(0).Position(), style.StandardPixelsToUnits(399) - 20);
  EXPECT_EQ(style.ParaStyles()[0].RightIndent(), 20);
  EXPECT_TRUE(style.TextStyles()[0].Style().Contains(vlx::model::TFontStyle::fsBold));

  // A title level, or no page number: one paragraph without tab; the editor's copy is what changes.
  title.FontInfo().NumberingFormat.clear();
  // The same data and style are used again: one item and no tab stop show that BuildPreview
  // replaces the earlier preview instead of adding to it.
  title.BuildPreview(data, 400);
  ASSERT_EQ(data.ItemCount(), 1);
  EXPECT_EQ(data.GetItem(0)->ItemText, QStringLiteral("Topic title preview"));
  EXPECT_EQ(style.ParaStyles()[0].Tabs().Count(), 0);
  // Clearing the format through FontInfo() must not reach the font passed to the constructor,
  // since a cancelled dialog has to leave it as it was.
  EXPECT_EQ(font.NumberingFormat, QStringLiteral("R.r n.a"));

  EXPECT_EQ(TVlxTextLayoutEditor::ReadFontSize(QStringLiteral(" 14 ")), 14);
  // Text that is no number falls back to size 10, whereas an empty spin field reads as 0 and a
  // negative one is accepted.
  EXPECT_EQ(TVlxTextLayoutEditor::ReadFontSize(QStringLiteral("big")), 10);
  EXPECT_EQ(TVlxTextLayoutEditor::ReadSpin(QStringLiteral("")), 0);
  EXPECT_EQ(TVlxTextLayoutEditor::ReadSpin(QStringLiteral("-3")), -3);
}

TEST(TemplateDialogs, VariableEditorChecksTheIdOnlyForANewVariable) {
  vlx::generation::TVlxHtmlBasedTemplateVariableList list;
  vlx::generation::TVlxHtmlBasedTemplateVariable colour(QStringLiteral("Colour"));
  colour.Name = QStringLiteral("Colour");
  colour.Kind = vlx::generation::TVlxHtmlBasedTemplateVariableKind::vkEnum;
  // The three values cover the quoting cases used further down: a plain word, one with a space and
  // one with a comma.
  colour.EnumValues = {QStringLiteral("red"), QStringLiteral("dark blue"), QStringLiteral("a,b")};
  list.Items.append(colour);

  // The last argument marks the variable as new, which makes the id editable and switches on the
  // id checks.
  const TVlxTemplateVariableEditor fresh(list, vlx::generation::TVlxHtmlBasedTemplateVariable(), true);
  EXPECT_TRUE(fresh.IdEditable());
  TVlxTemplateVariableEditor::TFields fields = fresh.Fields();
  EXPECT_EQ(fields.Kind, QStringLiteral("string"));
  const QString again = QStringLiteral(" Please enter a valid ID for this variable.");
  // CheckClose reports one problem at a time, in the order id empty, id taken, name empty. The
  // fields are filled step by step here to reach each message in turn.
  EXPECT_EQ(fresh.CheckClose(fields), QStringLiteral("Variable's ID field is empty.") + again);
  // Clashes with "Colour" although case and outer spaces differ, so ids are compared trimmed and
  // without regard to case.
  fields.Id = QStringLiteral(" colour ");
  EXPECT_EQ(fresh.CheckClose(fields), QStringLiteral("Variable's ID field is already used by another variable.") + again);
  fields.Id = QStringLiteral(" Size ");
  EXPECT_EQ(fresh.CheckClose(fields),
            QStringLiteral("Variable's Name field is empty. Please enter a valid Name for this variable."));
  fields.Name = QStringLiteral("Size");
  fields.Kind = QStringLiteral("int");
  // Options belong to enum variables; for an int they neither block closing nor reach the stored
  // variable.
  fields.Options = QStringLiteral("ignored");
  EXPECT_EQ(fresh.CheckClose(fields), QString());
  const vlx::generation::TVlxHtmlBasedTemplateVariable size = fresh.Store(fields);
  EXPECT_EQ(size.Id, QStringLiteral("Size"));
  EXPECT_EQ(size.Kind, vlx::generation::TVlxHtmlBasedTemplateVariableKind::vkInteger);
  EXPECT_TRUE(size.EnumValues.isEmpty());

  const TVlxTemplateVariableEditor existing(list, colour, false);
  EXPECT_FALSE(existing.IdEditable());
  fields = existing.Fields();
  // Values with a space or a comma are put in quotes, because both would otherwise be read as
  // separators when the text is parsed back.
  EXPECT_EQ(fields.Options, QStringLiteral("red,\"dark blue\",\"a,b\""));
  EXPECT_EQ(existing.CheckClose(fields), QString());  // its own id is no clash
  // An existing variable keeps its id whatever the field holds: Store returns "Colour" and ignores
  // "Other".
  fields.Id = QStringLiteral("Other");
  // Inside quotes a doubled quote stands for one, and spaces next to a comma are skipped. The text
  // therefore yields three values: green, say "hi" and blue.
  fields.Options = QStringLiteral("green, \"say \"\"hi\"\"\" ,blue");
  const vlx::generation::TVlxHtmlBasedTemplateVariable stored = existing.Store(fields);
  EXPECT_EQ(stored.Id, QStringLiteral("Colour"));
  EXPECT_EQ(stored.EnumValues, QStringList({QStringLiteral("green"), QStringLiteral("say \"hi\""), QStringLiteral("blue")}));
  EXPECT_TRUE(TVlxTemplateVariableEditor::OptionsVisible(QStringLiteral("enum")));
  EXPECT_FALSE(TVlxTemplateVariableEditor::OptionsVisible(QStringLiteral("string")));
  // Round trip of the comma text. An empty list and a list with one empty string must be written
  // differently, or reading could not tell them apart; empty items between others and quotes
  // inside a value have to survive as well.
  for (const QStringList& values : {QStringList(), QStringList{QString()}, QStringList{"x", "", "y z", "\"q\""}})
    EXPECT_EQ(FromCommaText(CommaText(values)), values) << CommaText(values).toStdString();
}

TEST(TemplateDialogs, HtmlTagEditorReadsAllForNoExtensions) {
  vlx::services::TVlxCliServiceTemplateHtmlTag tag;
  // The extensions are left empty, which stands for a tag that applies to all of them and is shown
  // as "<all>".
  tag.Content = QStringLiteral("<video src=\"%LOCATION%\">");
  const TVlxTemplateHtmlTagEditor all(tag);
  EXPECT_EQ(all.ExtensionsText(), QStringLiteral("<all>"));
  EXPECT_EQ(all.KindText(), QStringLiteral("Movie"));
  // The label is recognised in any letter case and turns back into the empty list. Real extensions
  // are split at the comma and made lower case.
  EXPECT_EQ(TVlxTemplateHtmlTagEditor::ListForEditor(QStringLiteral("<ALL>")), QStringList());
  EXPECT_EQ(TVlxTemplateHtmlTagEditor::ListForEditor(QStringLiteral("MP4,webm")),
            QStringList({QStringLiteral("mp4"), QStringLiteral("webm")}));
  EXPECT_EQ(TVlxTemplateHtmlTagEditor::LabelFromList({}), QStringLiteral("<all>"));
  EXPECT_EQ(TVlxTemplateHtmlTagEditor::LabelFromList({QStringLiteral("OGV"), QStringLiteral("mp4")}),
            QStringLiteral("ogv,mp4"));
  const vlx::services::TVlxCliServiceTemplateHtmlTag stored = all.Store(QStringLiteral("ogv,mp4"), QStringLiteral("x"));
  EXPECT_EQ(stored.Extensions, QStringList({QStringLiteral("ogv"), QStringLiteral("mp4")}));
  EXPECT_EQ(stored.Content, QStringLiteral("x"));
  // Goes the other way with a tag that has extensions: storing the label must clear the list, not
  // add an extension called "<all>".
  EXPECT_TRUE(TVlxTemplateHtmlTagEditor(stored).Store(QStringLiteral("<all>"), QString()).Extensions.isEmpty());
}

TEST(TemplateDialogs, ExternalEditWorksOnACopyAndTakesItBackOnlyWhenFinished) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page.html"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // The recorded messages are shared by the tests in this program, so old ones are dropped before
  // the exact comparison below.
  TRecordingNotification::Messages.clear();
  {
    TVlxExternalFileEdit missing;
    // A source file that doesn't exist makes Begin return false and report it once; no exception
    // is expected.
    EXPECT_FALSE(missing.Begin(dir.filePath(QStringLiteral("none.html"))));
    EXPECT_EQ(TRecordingNotification::Messages,
              QStringList{QStringLiteral("Couldn't create temporary file for external editor.")});
  }
  // The order matters: the unfinished pass must come first while the file still holds "old". After
  // the finished pass it holds "new", and the other check could no longer hold.
  for (const bool finished : {false, true}) {
    TVlxExternalFileEdit edit;
    ASSERT_TRUE(edit.Begin(file));
    const QString copy = edit.TempFilePath();
    EXPECT_TRUE(copy.startsWith(vlx::GetSessionFolder())) << copy.toStdString();
    // The copy keeps the extension, which lets the desktop pick a program by file type.
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".html")));
    EXPECT_EQ(edit.DefaultCommand().first(), QStringLiteral("xdg-open"));
    {
      QFile f(copy);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("new");
    }
    edit.Finish(finished);
    // The working copy is removed on both ways out, whether or not its content was taken back.
    EXPECT_FALSE(QFileInfo::exists(copy));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), finished ? QByteArray("new") : QByteArray("old"));
  }
}

TEST(TemplateDialogs, ExternalApplicationsComeFromTheDesktopEntriesOfTheFilesType) {
  QTemporaryDir data, dir;
  // Writes one desktop entry below the data folder. A failed ASSERT_TRUE in here leaves just the
  // lambda, and the test itself goes on.
  const auto entry = [&](const char* aName, const QByteArray& aText) {
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    QFile f(data.filePath(QStringLiteral("applications/") + QString::fromUtf8(aName)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aText);
  };
  // The quoted program path contains a space and must stay one argument; %U asks for a URL instead
  // of a path.
  entry("web.desktop",
        "[Desktop Entry]\nType=Application\nName=Web Editor\nExec=\"/opt/web edit/bin\" --new %U\nMimeType=text/html;\n");
  // Registered for plain text only, yet expected for the page, since HTML is a kind of text. Its
  // Exec has no placeholder for the file.
  entry("any.desktop", "[Desktop Entry]\nType=Application\nName=Any Text\nExec=anytext\nMimeType=text/plain;\n");
  // The type matches, but NoDisplay has to keep this entry out of the list.
  entry("hidden.desktop",
        "[Desktop Entry]\nType=Application\nName=Hidden\nExec=hidden %f\nNoDisplay=true\nMimeType=text/html;\n");
  entry("image.desktop", "[Desktop Entry]\nType=Application\nName=Image\nExec=img %f\nMimeType=image/png;\n");
  // The second group has its own Name and Exec, which must not overwrite those of the main group.
  entry("action.desktop",
        "[Desktop Entry]\nType=Application\nName=Actions\nExec=act %f\nMimeType=text/html;\n"
        "[Desktop Action x]\nName=Other\nExec=other\n");
  const QString file = dir.filePath(QStringLiteral("page.html"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>x</p>");
  }
  TVlxExternalFileEdit edit;
  ASSERT_TRUE(edit.Begin(file));
  const QList<TVlxExternalApplication> apps = edit.ApplicationsFor({data.path()});
  QStringList names;
  for (const TVlxExternalApplication& app : apps) names << app.Name;
  // The list is ordered by name, not by the order the entries were written in; the indexes used
  // below rely on that.
  EXPECT_EQ(names, QStringList({QStringLiteral("Actions"), QStringLiteral("Any Text"), QStringLiteral("Web Editor")}));
  const QString url = QUrl::fromLocalFile(edit.TempFilePath()).toString();
  EXPECT_EQ(edit.CommandFor(apps[2]), QStringList({QStringLiteral("/opt/web edit/bin"), QStringLiteral("--new"), url}));
  // Without a placeholder in Exec the path of the working copy is appended as the last argument. A
  // program picked by hand, in the next check, is treated the same way.
  EXPECT_EQ(edit.CommandFor(apps[1]), QStringList({QStringLiteral("anytext"), edit.TempFilePath()}));
  EXPECT_EQ(edit.CommandFor({QStringLiteral("Picked"), {QStringLiteral("/usr/bin/picked")}}),
            QStringList({QStringLiteral("/usr/bin/picked"), edit.TempFilePath()}));
}

}  // namespace
