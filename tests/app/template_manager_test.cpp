// The template manager and its HTML-based and report pages without a window, on copies of the
// program's templates (the built-in root) and a user template root in a temporary folder.
#include "app/templates/template_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>

#include "app/dialogs/dialog_messages.h"
#include "app/templates/html_template_page.h"
#include "app/templates/report_template_page.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "generation/template_info_file.h"
#include "generation/templates.h"
#include "platform/ini/inifile.h"
#include "shared/utils/vlx_folders.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::generation::TVlxTemplateInfo;
using vlx::test::TRecordingNotification;

// Shared by all tests of this program part, unlike the fixture's temporary folder, which is new
// for each test.
vlx::test::TIsolatedHome ManagerIsolatedHome;

// Returns empty bytes for a file that can't be opened as well as for an empty one. Comparing with
// non-empty content therefore also proves that the file exists.
QByteArray ReadBytes(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders and replaces an earlier file completely. The assertion
// returns from this helper alone, so a caller continues after a failed write with the failure
// recorded.
void WriteBytes(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aBytes);
}

// The dialogs answer from the test's queues and record what they were asked.
class TScriptedDialogs : public IVlxTemplateManagerDialogs {
 public:
  // Answers for InputText, taken from the front one per call. Once the queue is empty the answer
  // is an empty string, which the manager sees as a cancelled box.
  std::deque<QString> Inputs;
  // Records the text each input box was opened with, for checking what the manager proposes.
  QStringList InputDefaults;
  QString DuplicateName, DuplicateKind;
  // The result the duplicate dialog closes with; the tests set it to mrCancel to check that
  // nothing is created.
  int DuplicateResult = mrOk;
  // Left unset it means that the user cancelled the dialog for a new variable.
  std::optional<vlx::generation::TVlxHtmlBasedTemplateVariable> NewVariableAnswer;
  // The callbacks receive the page's object by reference and play the user by changing it; their
  // return value is the dialog's result. A callback that isn't set counts as cancel.
  std::function<bool(vlx::generation::TVlxHtmlBasedTemplateVariable&)> EditVariableAnswer;
  std::function<int(QString&, QString&, const std::function<bool(const QString&)>&)> ScriptAnswer;
  std::function<int(const QString&, bool)> ExternalAnswer;
  // Serves both the new-tag and the edit-tag dialog, so a test replaces it between the two steps.
  std::function<int(vlx::services::TVlxCliServiceTemplateHtmlTag&)> TagAnswer;
  std::function<int(vlx::generation::TVlxReportTemplateFontInfo&, TTextLayoutMode)> FontAnswer;
  std::function<int(QByteArray&)> StreamAnswer;
  QString ImportFile;
  QStringList OpenedFolders;

  QString InputText(const QString&, const QString&, const QString& aDefault) override {
    InputDefaults << aDefault;
    if (Inputs.empty()) return QString();
    QString answer = Inputs.front();
    Inputs.pop_front();
    return answer;
  }
  // Name and kind are handed over even when the result is mrCancel, so the manager has to look at
  // the result before it uses them.
  int DuplicateTemplate(const TVlxTemplateInfo&, QString& aNewName, QString& aNewKind) override {
    aNewName = DuplicateName;
    aNewKind = DuplicateKind;
    return DuplicateResult;
  }
  std::optional<vlx::generation::TVlxHtmlBasedTemplateVariable> NewVariable(
      const vlx::generation::TVlxHtmlBasedTemplateVariableList&) override {
    return NewVariableAnswer;
  }
  bool EditVariable(const vlx::generation::TVlxHtmlBasedTemplateVariableList&,
                    vlx::generation::TVlxHtmlBasedTemplateVariable& aVariable) override {
    // The first operand guards the call: calling an empty std::function would throw.
    return EditVariableAnswer && EditVariableAnswer(aVariable);
  }
  int EditTemplateScript(QString& aName, QString& aText, std::function<bool(const QString&)> aCheck) override {
    // The check is passed on to the test, which can then ask the page's own rule about names while
    // the dialog is "open".
    return ScriptAnswer ? ScriptAnswer(aName, aText, aCheck) : mrCancel;
  }
  int EditExternalFile(const QString& aFilePath, bool doChooseProgram) override {
    return ExternalAnswer ? ExternalAnswer(aFilePath, doChooseProgram) : mrCancel;
  }
  int NewHtmlTag(vlx::services::TVlxCliServiceTemplateHtmlTagKind,
                 vlx::services::TVlxCliServiceTemplateHtmlTag& aTag) override {
    return TagAnswer ? TagAnswer(aTag) : mrCancel;
  }
  int EditHtmlTag(vlx::services::TVlxCliServiceTemplateHtmlTag& aTag) override {
    return TagAnswer ? TagAnswer(aTag) : mrCancel;
  }
  QString ChooseImportFile() override { return ImportFile; }
  void OpenFolder(const QString& aFolder) override { OpenedFolders << aFolder; }
  int EditFontInfo(vlx::generation::TVlxReportTemplateFontInfo& aFont, TTextLayoutMode aMode) override {
    return FontAnswer ? FontAnswer(aFont, aMode) : mrCancel;
  }
  int EditStream(QByteArray& aZVF) override { return StreamAnswer ? StreamAnswer(aZVF) : mrCancel; }
};

// Gives each test its own built-in root and user root in a temporary folder, with a catalogue over
// both and a manager on top. The built-in root is a copy, so tests may try to change a standard
// template without touching the sources. Dialog answers come from Dialogs, and answers to
// questions from AnswerAll.
class TemplateManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a usable folder the rest of the setup would write elsewhere; a fatal failure in
    // SetUp also keeps the test body from running.
    ASSERT_TRUE(Root.isValid());
    vlx::CopyFolder(QStringLiteral(VLX_TEMPLATES_SOURCE_DIR), SystemRoot());
    QDir().mkpath(UserRoot());
    // A user template of its own: an extra [config] key, a variable with "extra", a UTF-8 script,
    // assets in a sub-folder.
    WriteBytes(UserFolder("html/Blue") + "/template.info",
               "[config]\nname=Blue\ncategory=Own\nextension=htm\nauthor=Ann\n"
               "[var_Colour]\nname=Colour\nkind=color\ndefault=#0000FF\nextra=keep me\n"
               "[var_Size]\nname=Size\nkind=int\ndefault=3\n");
    // The script has characters outside ASCII, so a save that changed its encoding would show up
    // in the byte comparison.
    WriteBytes(UserFolder("html/Blue") + "/page.pas.html", QStringLiteral("begin // café ☕\nend.\n").toUtf8());
    WriteBytes(UserFolder("html/Blue") + "/assets/site.css", "body{}");
    WriteBytes(UserFolder("html/Blue") + "/assets/img/logo.png", "PNG");
    // The "-1" name next to logo.png is there for the sorting and deletion checks of the asset
    // test.
    WriteBytes(UserFolder("html/Blue") + "/assets/img/logo-1.png", "PNG1");
    // The roots are passed as callbacks that capture the fixture; this holds because the fixture
    // outlives its own members.
    Catalogue = std::make_unique<vlx::generation::TVlxTemplates>(
        vlx::generation::TVlxTemplateFolders{[this] { return SystemRoot(); }, [this] { return UserRoot(); }});
    Manager = std::make_unique<TVlxTemplateManager>(*Catalogue, Dialogs);
    // Messages and Answer are static and would otherwise carry over from an earlier test.
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Answer = nullptr;
  }
  // Drops the last answer, so tests that don't use this fixture aren't answered by it.
  void TearDown() override { TRecordingNotification::Answer = nullptr; }

  QString SystemRoot() const { return Root.filePath(QStringLiteral("system")); }
  QString UserRoot() const { return Root.filePath(QStringLiteral("user")); }
  QString UserFolder(const char* aRelative) const { return QDir(UserRoot()).filePath(QString::fromUtf8(aRelative)); }
  QString ConfigValue(const QString& aFolder, const char* aKey, const char* aSection = "config") const {
    const auto ini = vlx::generation::OpenTemplateInfoFile(aFolder + QStringLiteral("/template.info"));
    return ini->ReadString(QString::fromUtf8(aSection), QString::fromUtf8(aKey), QStringLiteral("<none>"));
  }
  // Gives the same button for whatever question comes next, without looking at its text. It stays
  // in force until it is replaced or cleared, which is why tests set it again before each step
  // that asks.
  void AnswerAll(int aResult) {
    TRecordingNotification::Answer = [aResult](const QString&) { return aResult; };
  }

  // Members are destroyed in reverse order: the manager goes before the catalogue and dialogs it
  // was built with, and the temporary folder goes last.
  QTemporaryDir Root;
  TScriptedDialogs Dialogs;
  std::unique_ptr<vlx::generation::TVlxTemplates> Catalogue;
  std::unique_ptr<TVlxTemplateManager> Manager;
};

// Takes the text form "[kind] name (Standard)" apart. The kind comes back in lower case, the
// suffix is removed in either spelling, and double spaces within the name stay, since they are
// part of it.
TEST(TemplateManagerEntries, ValuesAreParsedBack) {
  const struct {
    const char* value;
    const char* name;
    const char* kind;
  } cases[] = {{"[html] Blue", "Blue", "html"},
               {"[pdf] My Book (Standard)", "My Book", "pdf"},
               {"[QtHelp] Default (standard)", "Default", "qthelp"},
               {"[epub] Two  spaces", "Two  spaces", "epub"}};
  for (const auto& c : cases) {
    QString name, kind;
    TVlxTemplateManager::ParseEntryValue(QString::fromUtf8(c.value), name, kind);
    EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.value;
    EXPECT_EQ(kind, QString::fromUtf8(c.kind)) << c.value;
  }
  TVlxTemplateInfo info;
  info.kind = QStringLiteral("word");
  info.name = QStringLiteral("Letter");
  info.standard = true;
  // The opposite direction; the suffix comes from the standard flag and not from the name.
  EXPECT_EQ(TVlxTemplateManager::EntryValue(info), QStringLiteral("[word] Letter (Standard)"));
}

TEST_F(TemplateManager, ListsTheSevenKindsByTextAndSelectsTheInitialTemplate) {
  // Empty arguments ask for no particular template, so the first entry is selected.
  Manager->Show(QString(), QString());
  QStringList texts;
  for (const TVlxTemplateListEntry& entry : Manager->Entries()) {
    texts << entry.Text;
    // Code templates exist in the catalogue's world but don't belong in this list.
    EXPECT_NE(entry.Kind, QStringLiteral("code"));
    EXPECT_EQ(entry.ImageIndex, TVlxTemplateManager::KindImageIndex(entry.Kind));
  }
  // Seven standard templates, one for each listed kind, plus the user's Blue. Sorting by text puts
  // Blue in front of the "Default (Standard)" entries.
  EXPECT_EQ(texts.size(), 8);
  EXPECT_EQ(texts.front(), QStringLiteral("Blue"));
  EXPECT_EQ(texts.back(), QStringLiteral("Default (Standard)"));
  EXPECT_EQ(Manager->CurrentTemplate().name, QStringLiteral("Blue"));
  EXPECT_FALSE(Manager->ReadOnly());

  // Seven entries share the name Default, so the kind is needed to find the right one.
  Manager->Show(QStringLiteral("Default"), QStringLiteral("pdf"));
  EXPECT_EQ(Manager->CurrentTemplate().kind, QStringLiteral("pdf"));
  EXPECT_TRUE(Manager->IsStandard());
  EXPECT_TRUE(Manager->ReadOnly());
  EXPECT_EQ(Manager->CurrentIndex(), Manager->IndexOf(QStringLiteral("Default"), QStringLiteral("pdf")));

  // Exact comparison: another letter case or a template that is gone selects nothing.
  TVlxTemplateManager other(*Catalogue, Dialogs);
  // A second manager starts without a selection, so the index -1 can't be confused with one left
  // from the calls above. "blue" differs from "Blue" by case alone.
  other.Show(QStringLiteral("blue"), QStringLiteral("html"));
  EXPECT_FALSE(other.HasTemplate());
  EXPECT_EQ(other.CurrentIndex(), -1);
}

TEST_F(TemplateManager, CreatesATemplateFromTheKindsDefaultWithAFilteredName) {
  Manager->Show(QString(), QString());
  // The filter trims the outer spaces and drops the hyphen and the exclamation mark, but keeps the
  // inner space: the folder becomes "MyTemplate 2".
  Dialogs.Inputs = {QStringLiteral("  My-Template 2! ")};
  Manager->CreateTemplate(QStringLiteral("html"));
  const QString folder = UserFolder("html/MyTemplate 2");
  ASSERT_TRUE(QFileInfo(folder + "/vlx.pages.pas.html").isFile());
  // The copied template.info must carry the new name, or the list would show the default's name
  // for this folder.
  EXPECT_EQ(ConfigValue(folder, "name"), QStringLiteral("MyTemplate 2"));
  EXPECT_EQ(ConfigValue(folder, "category"), QStringLiteral("HTML"));
  EXPECT_EQ(Manager->CurrentTemplate().name, QStringLiteral("MyTemplate 2"));
  EXPECT_FALSE(Manager->IsStandard());
  // One box was shown, and it started out empty because there is no name to propose for a new
  // template.
  EXPECT_EQ(Dialogs.InputDefaults, QStringList{QString()});

  // Refusals: a cancelled box, a name the standard template has, a kind without default.
  const struct {
    // One row per refusal: an empty answer, "default" clashing with the standard "Default" in
    // another letter case, and a kind the catalogue has no default for.
    const char* kind;
    const char* answer;
    const char* message;
  } refusals[] = {
      {"html", "", "Invalid template name: Please use alpha-numeric and underscore characters only."},
      {"pdf", "default", "Invalid template name: A template with the same name already exists on this system."},
      {"code2", "X", "Can't create a new template: no default template found."},
  };
  for (const auto& r : refusals) {
    TRecordingNotification::Messages.clear();
    // Assigned anew in each pass, so an answer that was not fetched can't slip into the next one.
    Dialogs.Inputs = {QString::fromUtf8(r.answer)};
    Manager->CreateTemplate(QString::fromUtf8(r.kind));
    EXPECT_EQ(TRecordingNotification::Messages, QStringList{QString::fromUtf8(r.message)}) << r.kind;
  }
  EXPECT_FALSE(QFileInfo::exists(UserFolder("pdf/default")));
  // A refused creation leaves the selection on the template created before.
  EXPECT_EQ(Manager->CurrentTemplate().name, QStringLiteral("MyTemplate 2"));
}

TEST_F(TemplateManager, DuplicateTakesTheDefaultsCategoryAndExtension) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  // The cancelled dialog comes first, while the target folder can't exist yet.
  Dialogs.DuplicateResult = mrCancel;
  Manager->Duplicate();
  EXPECT_FALSE(QFileInfo::exists(UserFolder("html/Green")));

  Dialogs.DuplicateResult = mrOk;
  Dialogs.DuplicateName = QStringLiteral("Green");
  Dialogs.DuplicateKind = QStringLiteral("html");
  Manager->Duplicate();
  const QString folder = UserFolder("html/Green");
  EXPECT_EQ(ConfigValue(folder, "name"), QStringLiteral("Green"));
  // Blue itself has the category Own and the extension htm. The copy takes both values from the
  // html default, while other keys such as the author come from Blue.
  EXPECT_EQ(ConfigValue(folder, "category"), QStringLiteral("HTML"));
  EXPECT_EQ(ConfigValue(folder, "extension"), QStringLiteral("html"));
  EXPECT_EQ(ConfigValue(folder, "author"), QStringLiteral("Ann"));
  // Files in sub-folders of the assets are copied too, not just the top level.
  EXPECT_EQ(ReadBytes(folder + "/assets/img/logo.png"), QByteArray("PNG"));
  EXPECT_EQ(Manager->CurrentTemplate().name, QStringLiteral("Green"));

  // The same name again (another letter case) is refused.
  TRecordingNotification::Messages.clear();
  // Names that differ by case alone count as the same, although a Linux file system could hold
  // both folders.
  Dialogs.DuplicateName = QStringLiteral("GREEN");
  Manager->Duplicate();
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{
                QStringLiteral("Invalid template name: A template with the same name already exists on this system.")});
}

TEST_F(TemplateManager, SavesSettingsAndVariablesKeepingOtherKeysAndScriptsByteIdentical) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  TVlxHtmlTemplatePage& page = Manager->HtmlPage();
  const QString folder = UserFolder("html/Blue");
  // Read before any change, for the comparison after the save.
  const QByteArray script = ReadBytes(folder + "/page.pas.html");
  EXPECT_EQ(page.Model().GlobalSettings().FileExtension, QStringLiteral("htm"));
  EXPECT_FALSE(Manager->Modified());

  page.SetFileExtension(QStringLiteral("xhtml"));
  page.SetLinkFormatTopics(QStringLiteral("%topicid%.xhtml"));
  // The empty first item stands for no parent. Default follows at index 1, and the template being
  // edited isn't offered as its own parent.
  ASSERT_EQ(page.InheritsItems(), QStringList({QString(), QStringLiteral("Default")}));
  page.SetInheritsFrom(QStringLiteral("Default"));
  EXPECT_EQ(page.InheritsIndex(), 1);
  vlx::generation::TVlxHtmlBasedTemplateVariable width(QStringLiteral("Width"));
  width.Name = QStringLiteral("Width");
  width.Kind = vlx::generation::TVlxHtmlBasedTemplateVariableKind::vkInteger;
  // The dialog's answer has to be in place before the page command, because the page calls the
  // dialog and uses its answer within the same call.
  Dialogs.NewVariableAnswer = width;
  EXPECT_TRUE(page.NewVariable());
  Dialogs.EditVariableAnswer = [](auto& aVariable) {
    aVariable.DefaultValue = QStringLiteral("#FF0000");
    return true;
  };
  // The variable is found although its id is written "Colour".
  EXPECT_TRUE(page.EditVariable(QStringLiteral("colour")));
  // Deleting variables asks first; without a Yes the command would not delete Size.
  AnswerAll(mrYes);
  EXPECT_TRUE(page.DeleteVariables({QStringLiteral("Size")}));
  ASSERT_TRUE(Manager->Modified());
  // Two variables at the start, one added and one deleted leave Colour and Width.
  EXPECT_EQ(page.VariableRows().size(), 2);

  // Up to here the changes live in the page's model; the checks below read what this call wrote to
  // the folder.
  ASSERT_TRUE(Manager->SaveAndClose());
  EXPECT_FALSE(Manager->Modified());
  EXPECT_EQ(ConfigValue(folder, "extension"), QStringLiteral("xhtml"));
  EXPECT_EQ(ConfigValue(folder, "inherits"), QStringLiteral("Default"));
  EXPECT_EQ(ConfigValue(folder, "linkformatanchor"), QString());
  EXPECT_EQ(ConfigValue(folder, "name"), QStringLiteral("Blue"));
  EXPECT_EQ(ConfigValue(folder, "author"), QStringLiteral("Ann"));
  // "extra" is no key the variable dialog knows. The save must update the section in place, since
  // writing it from scratch would lose the user's key.
  EXPECT_EQ(ConfigValue(folder, "extra", "var_Colour"), QStringLiteral("keep me"));
  EXPECT_EQ(ConfigValue(folder, "default", "var_Colour"), QStringLiteral("#FF0000"));
  EXPECT_EQ(ConfigValue(folder, "kind", "var_Width"), QStringLiteral("int"));
  // The whole section of the deleted variable is gone, not just its default.
  EXPECT_EQ(ConfigValue(folder, "name", "var_Size"), QStringLiteral("<none>"));
  // The scripts were not edited, so their bytes have to be the same as before, line ends and
  // encoding included.
  EXPECT_EQ(ReadBytes(folder + "/page.pas.html"), script);
}

TEST_F(TemplateManager, StandardTemplatesAreNeverWritten) {
  Manager->Show(QStringLiteral("Default"), QStringLiteral("html"));
  const QString folder = SystemRoot() + "/html/default";
  // The complete file is kept for comparison, which catches even a rewrite that would leave the
  // values equal but change the layout.
  const QByteArray info = ReadBytes(folder + "/template.info");
  TVlxHtmlTemplatePage& page = Manager->HtmlPage();
  // Setters and commands on a read-only template have no effect: they don't mark it as modified,
  // and the commands answer false or null.
  page.SetFileExtension(QStringLiteral("changed"));
  Dialogs.NewVariableAnswer = vlx::generation::TVlxHtmlBasedTemplateVariable(QStringLiteral("X"));
  EXPECT_FALSE(page.NewVariable());
  EXPECT_EQ(page.NewAssetFolder(), nullptr);
  EXPECT_FALSE(Manager->Modified());
  // With nothing modified there is nothing to write, so saving and closing succeed without a
  // question.
  EXPECT_TRUE(Manager->SaveAndClose());
  EXPECT_TRUE(Manager->CanClose());
  EXPECT_EQ(ReadBytes(folder + "/template.info"), info);

  // The commands are kept as functions that capture the test's locals by reference and run one
  // after another in the loop below, within the lifetime of those locals.
  const struct {
    std::function<void()> command;
    const char* message;
  } refusals[] = {
      {[&] {
         Dialogs.Inputs = {QStringLiteral("Other")};
         Manager->Rename();
       },
       "An error occurred while renaming the template: Can't modify a Standard template. Please choose another "
       "template."},
      {[&] { Manager->Delete(); },
       "An error occurred while deleting the template: Can't modify a Standard template. Please choose another "
       "template."},
  };
  // Yes is answered to whatever is asked, so a refusal must come from the rule about standard
  // templates and not from a declined question.
  AnswerAll(mrYes);
  for (const auto& r : refusals) {
    TRecordingNotification::Messages.clear();
    r.command();
    // The last message counts, because a question may be recorded before it. value() returns an
    // empty string for an index outside the list, so a missing message fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(TRecordingNotification::Messages.value(TRecordingNotification::Messages.size() - 1),
              QString::fromUtf8(r.message));
  }
  EXPECT_TRUE(QFileInfo(folder + "/template.info").isFile());
}

TEST_F(TemplateManager, ChoosingAnotherTemplateAsksToSaveTheModifiedOne) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  // The index is remembered to check that a cancelled switch leaves the selection where it was.
  const int blue = Manager->CurrentIndex();
  const int pdf = Manager->IndexOf(QStringLiteral("Default"), QStringLiteral("pdf"));
  Manager->HtmlPage().SetFileExtension(QStringLiteral("one"));

  AnswerAll(mrCancel);
  // Cancel stops the switch and keeps both the selection and the unsaved edit. Exactly one
  // question is asked.
  EXPECT_FALSE(Manager->SelectEntry(pdf));
  EXPECT_EQ(Manager->CurrentIndex(), blue);
  EXPECT_TRUE(Manager->Modified());
  EXPECT_EQ(TRecordingNotification::Messages, QStringList{TVlxTemplateManager::DiscardQuestion()});
  // Closing asks the same way, and Cancel is still the active answer.
  EXPECT_FALSE(Manager->CanClose());

  AnswerAll(mrNo);
  // No lets the switch happen and throws the edit away: the file keeps "htm" instead of "one".
  EXPECT_TRUE(Manager->SelectEntry(pdf));
  EXPECT_EQ(ConfigValue(UserFolder("html/Blue"), "extension"), QStringLiteral("htm"));

  EXPECT_TRUE(Manager->SelectEntry(Manager->IndexOf(QStringLiteral("Blue"), QStringLiteral("html"))));
  Manager->HtmlPage().SetFileExtension(QStringLiteral("two"));
  AnswerAll(mrYes);
  // Yes saves before the other template is loaded, so "two" is on disk once the switch is done.
  EXPECT_TRUE(Manager->SelectEntry(pdf));
  EXPECT_EQ(ConfigValue(UserFolder("html/Blue"), "extension"), QStringLiteral("two"));
}

TEST_F(TemplateManager, AFailedSaveShowsTheReasonAndKeepsTheTemplateModified) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  Manager->HtmlPage().SetFileExtension(QStringLiteral("lost?"));
  // The folder is taken away and a file stands in its place.
  const QString folder = UserFolder("html/Blue");
  // The loaded template loses its folder, and a plain file takes the same path. The save then
  // can't write template.info, whatever rights the user running the test has.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  WriteBytes(folder, "not a folder");
  EXPECT_FALSE(Manager->SaveAndClose());
  EXPECT_TRUE(Manager->Modified());
  // The failure is shown once; SaveAndClose doesn't follow it with another message.
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(
      TRecordingNotification::Messages[0].startsWith(QStringLiteral("An error occurred while saving the template: ")))
      << TRecordingNotification::Messages[0].toStdString();
  EXPECT_EQ(TRecordingNotification::Shown.back().DlgType, vlx::services::TMsgDlgType::mtError);
  // The edit is still in the page, so the user can correct the cause and save again.
  EXPECT_EQ(Manager->HtmlPage().Model().GlobalSettings().FileExtension, QStringLiteral("lost?"));
}

TEST_F(TemplateManager, RenamesAndDeletesUserTemplates) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  // Onto an existing folder: the move fails.
  QDir().mkpath(UserFolder("html/Taken"));
  // The target folder exists but holds no template, so the catalogue knows no such name and it's
  // the folder move that fails.
  Dialogs.Inputs = {QStringLiteral("Taken")};
  Manager->Rename();
  EXPECT_EQ(
      TRecordingNotification::Messages,
      QStringList{QStringLiteral("An error occurred while renaming the template: Can't rename the template folder. "
                                 "Make sure the folder is not used or read-only.")});
  // The failed rename leaves the template where it was.
  EXPECT_TRUE(QFileInfo(UserFolder("html/Blue/template.info")).isFile());
  // Removes the obstacle, which would otherwise stay in the user root for the rest of the test.
  QDir(UserFolder("html/Taken")).removeRecursively();

  // The filter applies to renaming too: the hyphen goes, and the folder becomes NavyBlue.
  Dialogs.Inputs = {QStringLiteral("Navy-Blue")};
  Manager->Rename();
  // Unlike creation, renaming starts the box with the current name.
  EXPECT_EQ(Dialogs.InputDefaults.back(), QStringLiteral("Blue"));
  EXPECT_FALSE(QFileInfo::exists(UserFolder("html/Blue")));
  // Both the folder and the name inside template.info change; the list shows the latter.
  EXPECT_EQ(ConfigValue(UserFolder("html/NavyBlue"), "name"), QStringLiteral("NavyBlue"));
  EXPECT_EQ(Manager->CurrentTemplate().name, QStringLiteral("NavyBlue"));
  // The list is sorted by text, so the index is looked up again after the rename instead of being
  // assumed.
  EXPECT_EQ(Manager->CurrentIndex(), Manager->IndexOf(QStringLiteral("NavyBlue"), QStringLiteral("html")));

  // No keeps it; Yes deletes the only user template and selects the first remaining entry.
  AnswerAll(mrNo);
  Manager->Delete();
  EXPECT_TRUE(QFileInfo::exists(UserFolder("html/NavyBlue")));
  AnswerAll(mrYes);
  // Clears the question answered with No, although the check below looks at the last message
  // alone.
  TRecordingNotification::Messages.clear();
  Manager->Delete();
  EXPECT_FALSE(QFileInfo::exists(UserFolder("html/NavyBlue")));
  // The report follows the question, so it is the last message.
  EXPECT_EQ(TRecordingNotification::Messages.back(),
            QStringLiteral("The selected template has been deleted from the file system."));
  // Eight entries less the deleted one leave the seven standard templates, and the first of them
  // is selected.
  EXPECT_EQ(Manager->Entries().size(), 7);
  EXPECT_EQ(Manager->CurrentIndex(), 0);
  EXPECT_TRUE(Manager->IsStandard());
  // Deleting works on the user root; the built-in templates are still there.
  EXPECT_TRUE(QDir(SystemRoot()).exists(QStringLiteral("html/default/template.info")));

  EXPECT_TRUE(Manager->OpenLocation());
  // The manager passes the folder of the selected template to the dialogs instead of opening it
  // itself.
  EXPECT_EQ(Dialogs.OpenedFolders, QStringList{Manager->CurrentTemplate().folder});
}

TEST_F(TemplateManager, ScriptsAreAddedEditedRenamedAndDeleted) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  TVlxHtmlTemplatePage& page = Manager->HtmlPage();
  // Plays the dialog for a new script. The check returns true for an acceptable name, and it
  // ignores case: "PAGE.pas.html" clashes with the existing page.pas.html.
  Dialogs.ScriptAnswer = [](QString& aName, QString& aText, const std::function<bool(const QString&)>& aCheck) {
    EXPECT_TRUE(aName.isEmpty());
    EXPECT_FALSE(aCheck(QStringLiteral("PAGE.pas.html")));
    aName = QStringLiteral("toc.pas.js");
    aText = QStringLiteral("var toc;");
    return aCheck(aName) ? mrOk : mrCancel;
  };
  EXPECT_TRUE(page.NewScript());
  // When editing, a script's own name is no clash, even in another letter case, but the name of
  // another script still is.
  Dialogs.ScriptAnswer = [](QString& aName, QString& aText, const std::function<bool(const QString&)>& aCheck) {
    EXPECT_EQ(aText, QStringLiteral("var toc;"));
    EXPECT_TRUE(aCheck(QStringLiteral("TOC.pas.js")));
    EXPECT_FALSE(aCheck(QStringLiteral("page.pas.html")));
    // Name and text change in one go, so the script must be found under its new name afterwards.
    aName = QStringLiteral("menu.pas.js");
    aText = QStringLiteral("var menu;");
    return mrOk;
  };
  EXPECT_TRUE(page.EditScript(QStringLiteral("toc.pas.js")));
  EXPECT_EQ(page.ScriptNames(), QStringList({QStringLiteral("menu.pas.js"), QStringLiteral("page.pas.html")}));

  // An empty refusal means that the rename was done. The successful row has to be last, because
  // the rows before it need menu.pas.js to exist under that name.
  const struct {
    const char* oldName;
    const char* newName;
    const char* refusal;
  } renames[] = {
      {"", "x.pas.js", "Select a script first."},
      {"menu.pas.js", "PAGE.pas.html",
       "There is already a script with that name in that folder. Please specify a unique name."},
      {"menu.pas.js", "menu.js", "Invalid script name. Please make sure that it includes \".pas.\" in its name."},
      {"menu.pas.js", "a/b.pas.js", "Invalid file name. Please specify a valid name."},
      {"menu.pas.js", "   ", "Invalid file name. Please specify a valid name."},
      {"menu.pas.js", "nav.pas.js", ""},
  };
  for (const auto& r : renames)
    EXPECT_EQ(page.RenameScript(QString::fromUtf8(r.oldName), QString::fromUtf8(r.newName)),
              QString::fromUtf8(r.refusal))
        << r.newName;
  AnswerAll(mrYes);
  EXPECT_TRUE(page.DeleteScripts({QStringLiteral("page.pas.html")}));
  // Adding, editing, renaming and deleting took place in the model; this call brings the folder in
  // line with it.
  ASSERT_TRUE(Manager->SaveTemplate());
  const QString folder = UserFolder("html/Blue");
  // Just the final name may be left: no file under an intermediate name, and page.pas.html is
  // removed.
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.pas.*")}, QDir::Files),
            QStringList{QStringLiteral("nav.pas.js")});
  EXPECT_EQ(ReadBytes(folder + "/nav.pas.js"), QByteArray("var menu;"));
}

TEST_F(TemplateManager, AssetChangesArePendingUntilTheSave) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  TVlxHtmlTemplatePage& page = Manager->HtmlPage();
  ASSERT_NE(page.AssetRoot(), nullptr);
  // Asset paths start at the template folder with a slash, and the path of a folder also ends with
  // one.
  TVlxAssetNode* img = page.FindAsset(QStringLiteral("/assets/img/"));
  ASSERT_NE(img, nullptr);
  // The children are sorted by name, where the hyphen comes before the dot: logo-1.png stands
  // before logo.png.
  EXPECT_EQ(TVlxHtmlTemplatePage::AssetPath(img->Children.front().get()), QStringLiteral("/assets/img/logo-1.png"));

  // New folders and files go under the top node, named apart.
  TVlxAssetNode* folderNode = page.NewAssetFolder();
  EXPECT_EQ(TVlxHtmlTemplatePage::AssetPath(folderNode), QStringLiteral("/assets/New Folder/"));
  // The first free name is used: "New Folder" is taken by the node above, so a number is added.
  EXPECT_EQ(page.NewAssetFolder()->Name, QStringLiteral("New Folder-1"));
  EXPECT_EQ(page.NewAssetFile()->Name, QStringLiteral("New File"));

  // An import whose name and its "-1" variant are taken gives "-2".
  const QString outside = Root.filePath(QStringLiteral("outside/site.css"));
  WriteBytes(outside, "h1{}");
  // A decoy. Its name equals the one the first import ends up with, but the imported bytes must
  // come from site.css; the "h1{}" read after the save confirms that.
  WriteBytes(Root.filePath(QStringLiteral("outside/site-1.css")), "x");
  Dialogs.ImportFile = outside;
  // /assets/site.css exists, so the first import becomes site-1.css and the second one site-2.css.
  // The number goes in front of the extension.
  EXPECT_EQ(page.ImportAsset()->Name, QStringLiteral("site-1.css"));
  EXPECT_EQ(page.ImportAsset()->Name, QStringLiteral("site-2.css"));

  // The rows go from no node and the protected top node to a clash that ignores case and a
  // character not allowed in names. The last row succeeds and turns "New Folder" into "fonts",
  // which the later steps use.
  const struct {
    TVlxAssetNode* node;
    const char* name;
    const char* refusal;
  } renames[] = {
      {nullptr, "x", "Select an asset first."},
      {page.AssetRoot(), "x", "This asset can't be modified. Please select another asset."},
      {folderNode, "SITE.css",
       "There is already an asset with that name in that folder. Please specify a unique name."},
      {folderNode, "a:b", "Invalid file name. Please specify a valid name."},
      {folderNode, "fonts", ""},
  };
  for (const auto& r : renames)
    EXPECT_EQ(page.RenameAsset(r.node, QString::fromUtf8(r.name)), QString::fromUtf8(r.refusal)) << r.name;

  // A file dropped onto another file goes into that file's folder; a declined replacement ends
  // the move there.
  TVlxAssetNode* css = page.FindAsset(QStringLiteral("/assets/site.css"));
  TVlxAssetNode* logo = page.FindAsset(QStringLiteral("/assets/img/logo.png"));
  // The target is a file, so its parent folder receives the asset.
  EXPECT_TRUE(page.MoveAssets({css}, logo, TVlxAssetDropPosition::dpOnto));
  // The same node is found at the new path: a move changes the tree but keeps the node, so
  // pointers held by a caller stay valid.
  EXPECT_EQ(page.FindAsset(QStringLiteral("/assets/img/site.css")), css);
  TVlxAssetNode* copy = page.FindAsset(QStringLiteral("/assets/site-1.css"));
  TVlxAssetNode* fonts = page.FindAsset(QStringLiteral("/assets/fonts/"));
  WriteBytes(Root.filePath(QStringLiteral("outside/logo.png")), "new logo");
  Dialogs.ImportFile = Root.filePath(QStringLiteral("outside/logo.png"));
  // Keeps its name, since /assets has no logo.png; the file of that name is in /assets/img.
  TVlxAssetNode* newLogo = page.ImportAsset();
  AnswerAll(mrNo);
  // The first node meets an existing logo.png, and the replacement is declined. The move ends
  // right there: copy stays too, although it has no clash in that folder.
  EXPECT_FALSE(page.MoveAssets({newLogo, copy}, img, TVlxAssetDropPosition::dpOnto));
  EXPECT_EQ(page.FindAsset(QStringLiteral("/assets/logo.png")), newLogo);
  EXPECT_EQ(page.FindAsset(QStringLiteral("/assets/site-1.css")), copy);
  // With its target free of clashes the same node moves without a question.
  EXPECT_TRUE(page.MoveAssets({copy}, fonts, TVlxAssetDropPosition::dpOnto));

  // Deleting a folder and one of its files deletes the file first.
  AnswerAll(mrYes);
  // Earlier steps have queued actions already, so the new ones are checked relative to this count.
  const int before = page.Model().Assets().ActionList.size();
  // The folder is passed before the file inside it, but the queue must hold the file first: once
  // the folder was gone, the file's action would find nothing to delete. Two actions are added,
  // one per selected node.
  EXPECT_TRUE(page.DeleteAssets({img, page.FindAsset(QStringLiteral("/assets/img/logo-1.png"))}, nullptr));
  const auto& actions = page.Model().Assets().ActionList;
  ASSERT_EQ(actions.size(), before + 2);
  EXPECT_EQ(actions[before].path, QStringLiteral("/assets/img/logo-1.png"));
  EXPECT_EQ(actions[before + 1].path, QStringLiteral("/assets/img/"));

  // An external edit on the working copy; a cancelled one leaves no action.
  TVlxAssetNode* file = page.FindAsset(QStringLiteral("/assets/New File"));
  // No answer is set for the external editor, so it counts as cancelled and the command returns
  // false.
  EXPECT_FALSE(page.EditAsset(file, false));
  // The working copy made for the cancelled edit is kept with the node.
  ASSERT_FALSE(file->TempEditedPath.isEmpty());
  Dialogs.ExternalAnswer = [](const QString& aPath, bool doChoose) {
    EXPECT_TRUE(doChoose);
    WriteBytes(aPath, "edited");
    return mrOk;
  };
  // The next edit must continue on this same copy, not create another.
  const QString temp = file->TempEditedPath;
  EXPECT_TRUE(page.EditAsset(file, true));
  EXPECT_EQ(file->TempEditedPath, temp);

  const QString folder = UserFolder("html/Blue");
  // The deletion is still pending: the file stays on disk until the save.
  EXPECT_TRUE(QFileInfo(folder + "/assets/img/logo.png").isFile());
  ASSERT_TRUE(Manager->SaveTemplate());
  // The queued deletions have run, in an order that leaves the folder removed.
  EXPECT_FALSE(QFileInfo::exists(folder + "/assets/img"));
  EXPECT_TRUE(QFileInfo(folder + "/assets/New Folder-1").isDir());
  // Follows one asset through the whole queue: imported as site-1.css, then moved into the folder
  // that was created as "New Folder" and renamed to "fonts".
  EXPECT_EQ(ReadBytes(folder + "/assets/fonts/site-1.css"), QByteArray("h1{}"));
  EXPECT_EQ(ReadBytes(folder + "/assets/site-2.css"), QByteArray("h1{}"));
  EXPECT_EQ(ReadBytes(folder + "/assets/logo.png"), QByteArray("new logo"));
  // The content comes from the working copy written by the external edit.
  EXPECT_EQ(ReadBytes(folder + "/assets/New File"), QByteArray("edited"));
  // The page is loaded again from the folder: nothing is pending.
  EXPECT_TRUE(Manager->HtmlPage().Model().Assets().ActionList.isEmpty());
}

TEST_F(TemplateManager, HtmlTagsAreAddedEditedAndDeleted) {
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  TVlxHtmlTemplatePage& page = Manager->HtmlPage();
  // Fills in the tag as the dialog would; both additions below get the same values, so the two
  // rows start out equal.
  Dialogs.TagAnswer = [](vlx::services::TVlxCliServiceTemplateHtmlTag& aTag) {
    aTag.Extensions = {QStringLiteral("mp4"), QStringLiteral("webm")};
    aTag.Content = QStringLiteral("<video/>");
    return mrOk;
  };
  EXPECT_TRUE(page.NewMovieTag());
  EXPECT_TRUE(page.NewMovieTag());
  // The edit must receive the stored tag, not a blank one. Clearing the extensions makes it apply
  // to all.
  Dialogs.TagAnswer = [](vlx::services::TVlxCliServiceTemplateHtmlTag& aTag) {
    EXPECT_EQ(aTag.Content, QStringLiteral("<video/>"));
    aTag.Extensions.clear();
    aTag.Content = QStringLiteral("<object/>");
    return mrOk;
  };
  // Tags are addressed by their row, so the index matches TagRows() and moves up when an earlier
  // row is deleted.
  EXPECT_TRUE(page.EditTag(1));
  ASSERT_EQ(page.TagRows().size(), 2);
  EXPECT_EQ(page.TagRows()[0].Extensions, QStringLiteral("mp4,webm"));
  EXPECT_EQ(page.TagRows()[1].Content, QStringLiteral("<object/>"));
  AnswerAll(mrNo);
  // Declining the question leaves both rows in place.
  EXPECT_FALSE(page.DeleteTag(0));
  AnswerAll(mrYes);
  EXPECT_TRUE(page.DeleteTag(0));
  ASSERT_TRUE(Manager->SaveTemplate());
  // The remaining tag has no extensions and is stored as plain movie.html. A tag with extensions
  // would carry them in the file name, as in the next check, and that file must not be left
  // behind.
  EXPECT_EQ(ReadBytes(UserFolder("html/Blue/tags/movie.html")), QByteArray("<object/>"));
  EXPECT_FALSE(QFileInfo::exists(UserFolder("html/Blue/tags/movie_mp4,webm.html")));
}

}  // namespace

namespace {

TEST_F(TemplateManager, ReportPagesEditTheModelAndShowTheLevels) {
  const QString folder = UserFolder("pdf/Book");
  // The standard pdf template can't be edited, so a copy in the user root under another name takes
  // its place.
  vlx::CopyFolder(SystemRoot() + "/pdf/default", folder);
  {
    const auto ini = vlx::generation::OpenTemplateInfoFile(folder + "/template.info");
    ini->WriteString(QStringLiteral("config"), QStringLiteral("name"), QStringLiteral("Book"));
    // No known paper size has this name, which forces the fallback to Custom.
    ini->WriteString(QStringLiteral("config"), QStringLiteral("PageSize"), QStringLiteral("Poster"));
    ini->WriteString(QStringLiteral("toclevel2"), QStringLiteral("NumberingFormat"), QStringLiteral("n.n"));
    // Writes the changes to disk before the manager loads the template below.
    ini->UpdateFile();
  }
  Manager->Show(QStringLiteral("Book"), QStringLiteral("pdf"));
  TVlxReportTemplatePage& page = Manager->ReportPage();
  // An unknown paper size shows as Custom, with the custom fields enabled.
  EXPECT_EQ(page.PaperSizeIndex(), vlx::generation::kVlxPaperSizeCustom);
  EXPECT_TRUE(page.CustomSizeEnabled());
  // The index is looked up by name, so the test doesn't depend on the order of the sizes.
  page.SetPaperSize(TVlxReportTemplatePage::PaperSizeNames().indexOf(QStringLiteral("A5")));
  EXPECT_FALSE(page.CustomSizeEnabled());
  page.SetNumber(TVlxReportTemplatePage::TNumber::MarginLeft, 50);

  // Unchecking a specific footer disables its links but keeps its content; Clear empties a part.
  page.PartStream(4) = QByteArray("first footer");
  // Part 4 is the first page's footer, as the last check of this test shows. Its links depend on
  // the specific flag.
  page.SetSpecific(4, true);
  EXPECT_TRUE(page.PartLinksEnabled(4));
  page.SetSpecific(4, false);
  EXPECT_FALSE(page.PartLinksEnabled(4));
  // A part that is switched off refuses to be cleared, so its content is still there if the flag
  // is set again.
  EXPECT_FALSE(page.ClearPart(4));
  EXPECT_EQ(page.PartStream(4), QByteArray("first footer"));
  Dialogs.StreamAnswer = [](QByteArray& aZVF) {
    aZVF = "new cover";
    return mrOk;
  };
  // Index -1 stands for the cover, which lies outside the numbered header and footer parts.
  EXPECT_TRUE(page.EditPart(-1));
  EXPECT_EQ(page.Model().Cover.CoverZVF, QByteArray("new cover"));
  EXPECT_TRUE(page.ClearPart(0));

  // Levels: a leading space without numbering; the numbered sample; the layout dialog's mode.
  EXPECT_EQ(page.LevelText(true, 0), QStringLiteral(" Level 1"));
  // Levels count from 0 while their titles and sections count from 1: index 1 is "Level 2" and
  // reads its format "n.n" from toclevel2. The leading space of the unnumbered form remains, which
  // gives two spaces after the numbers.
  EXPECT_EQ(page.LevelText(true, 1), QStringLiteral("3.4  Level 2"));
  EXPECT_EQ(page.LevelText(false, 8), QStringLiteral(" Title level 9"));
  vlx::model::TZVStyle style;
  vlx::model::TZVRootData data(&style);
  page.BuildLevelView(data, true, 400);
  // Nine contents levels with three items each make 27. Item 5 is the third item of the second
  // level (3 + 2), its page number, and its tag leads back to level index 1.
  ASSERT_EQ(data.ItemCount(), 27);
  EXPECT_EQ(data.GetItem(5)->ItemText, QStringLiteral("123"));
  EXPECT_EQ(TVlxReportTemplatePage::LevelOfTag(data.GetItemTag(5)), 1);
  const vlx::model::TZVTabInfos& tabs = style.ParaStyles()[1].Tabs();
  ASSERT_EQ(tabs.Count(), 1);
  // Each level has its own paragraph style, and the stop is worked out as in the layout preview:
  // the last pixel of the width, less the right indent of that level.
  EXPECT_EQ(tabs.Items(0).Position(), style.StandardPixelsToUnits(399) - style.ParaStyles()[1].RightIndent());
  // Building into the same data replaces the old view: title levels have no page number, so one
  // item per level remains.
  page.BuildLevelView(data, false, 400);
  EXPECT_EQ(data.ItemCount(), 9);
  // Valid level indexes run from 0 to 8, so 9 is just outside. An empty tag gives -1 as well,
  // which lets a click beside the levels be ignored.
  EXPECT_EQ(TVlxReportTemplatePage::LevelOfTag(QStringLiteral("9")), -1);
  EXPECT_EQ(TVlxReportTemplatePage::LevelOfTag(QString()), -1);
  // The mode tells the dialog which options to show; a title level must not be opened as a
  // contents level.
  Dialogs.FontAnswer = [](vlx::generation::TVlxReportTemplateFontInfo& aFont, TTextLayoutMode aMode) {
    EXPECT_EQ(aMode, TTextLayoutMode::tlmTitle);
    aFont.Size = 30;
    return mrOk;
  };
  EXPECT_TRUE(page.EditLevel(false, 2));

  ASSERT_TRUE(Manager->SaveTemplate());
  EXPECT_EQ(ConfigValue(folder, "PageSize"), QStringLiteral("A5"));
  EXPECT_EQ(ConfigValue(folder, "MarginLeft"), QStringLiteral("50"));
  // The title level with index 2 is stored in section level3, without the "toc" prefix of the
  // contents levels.
  EXPECT_EQ(ConfigValue(folder, "Size", "level3"), QStringLiteral("30"));
  EXPECT_EQ(ConfigValue(folder, "name"), QStringLiteral("Book"));
  EXPECT_EQ(ReadBytes(folder + "/cover.vxc"), QByteArray("new cover"));
  // The footer is still in the model after the save although its specific flag is off, so
  // switching a part off loses nothing.
  EXPECT_EQ(Manager->ReportPage().Model().FootersInfo.FirstPageZVF, QByteArray("first footer"));
}

}  // namespace

namespace {

TEST_F(TemplateManager, AssetActionsStayInsideTheTemplateFolder) {
  const QString outside = Root.filePath(QStringLiteral("outside"));
  QDir().mkpath(outside);
  // A symbolic link inside the assets that leads out of the template: a path can look harmless as
  // text and still end up elsewhere.
  ASSERT_TRUE(QFile::link(outside, UserFolder("html/Blue/assets/out")));
  // Three ways to leave the folder. From user/html/Blue, three steps up reach the temporary root,
  // so the first path would land in the outside folder. The second goes through the link, and the
  // third names the template folder itself, whose deletion would take everything with it.
  const struct {
    const char* path;
    vlx::generation::TVlxHtmlBasedTemplateAssetsActionKind kind;
  } cases[] = {
      {"/../../../outside/escaped.txt", vlx::generation::TVlxHtmlBasedTemplateAssetsActionKind::akAddFile},
      {"/assets/out/through-link.txt", vlx::generation::TVlxHtmlBasedTemplateAssetsActionKind::akAddFile},
      {"/", vlx::generation::TVlxHtmlBasedTemplateAssetsActionKind::akDeleteFile},
  };
  for (const auto& c : cases) {
    Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
    TRecordingNotification::Messages.clear();
    vlx::generation::TVlxHtmlBasedTemplateAssetsAction action;
    action.kind = c.kind;
    action.path = QString::fromUtf8(c.path);
    // Appended straight to the queue, past the page's commands, so it's the save that has to
    // refuse the path.
    Manager->HtmlPage().Model().Assets().ActionList.append(action);
    // Marks the template as modified; otherwise the save would have nothing to do and would not
    // get to the queue.
    Manager->HtmlPage().SetFileExtension(QStringLiteral("x"));
    EXPECT_FALSE(Manager->SaveTemplate()) << c.path;
    ASSERT_EQ(TRecordingNotification::Messages.size(), 1) << c.path;
    EXPECT_TRUE(TRecordingNotification::Messages[0].contains(QStringLiteral("is outside the folder")))
        << TRecordingNotification::Messages[0].toStdString();
    // Checks the effect and not just the message: nothing was written through either path.
    EXPECT_TRUE(QDir(outside).isEmpty()) << c.path;
    EXPECT_TRUE(QFileInfo(UserFolder("html/Blue/template.info")).isFile());
    AnswerAll(mrNo);
    // Answers No to drop the bad action together with the edit, so the next pass loads an
    // unmodified template.
    ASSERT_TRUE(Manager->ConfirmDiscard());
    TRecordingNotification::Answer = nullptr;
  }
  // Deleting the link removes the link, not what it leads to.
  Manager->Show(QStringLiteral("Blue"), QStringLiteral("html"));
  AnswerAll(mrYes);
  ASSERT_TRUE(
      Manager->HtmlPage().DeleteAssets({Manager->HtmlPage().FindAsset(QStringLiteral("/assets/out/"))}, nullptr));
  // Written after the loop, because the checks there expect the outside folder to be empty.
  WriteBytes(outside + "/keep.txt", "keep");
  ASSERT_TRUE(Manager->SaveTemplate());
  // exists() follows links, and the target is still there, so false can only mean that the link
  // itself is gone.
  EXPECT_FALSE(QFileInfo(UserFolder("html/Blue/assets/out")).exists());
  // The file behind the link survives, which shows that the deletion didn't descend into the
  // target.
  EXPECT_EQ(ReadBytes(outside + "/keep.txt"), QByteArray("keep"));
}

}  // namespace
