// The syntax highlighter style editor: the looks loaded from the user's, the system's or the
// built-in settings, changes written at once, and files written on OK for changed languages only.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/highlighter_styles.h"
#include "platform/ini/inifile.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/highlighter_styles_dialog.h"

namespace {

using vlx::services::syntax::TSyntaxAttribute;
using vlx::test::TRecordingNotification;

// Runs the style editor without a window and then through its dialog, against a user folder and a
// system folder inside the fixture's own directory. Each test selects a language and an attribute,
// writes a style and then looks at the files in the user folder, so what counts is what reached
// the disk. SetUp leaves the editor loaded with no files in place; a test that adds a settings
// file must call Load again before selecting.
class HighlighterStyles : public vlx::test::DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    FUser = FDir.filePath(QStringLiteral("user/highlighters/"));
    FSystem = FDir.filePath(QStringLiteral("system/"));
    // Only the system folder is created. The user folder stays absent until a save makes it, and
    // the cancel test reads its existence as the sign that something was written.
    QDir().mkpath(FSystem);
    FStyles.UserFolder = FUser;
    FStyles.SystemFolder = FSystem;
    FStyles.Load();
    // The tests use rows 0 and 1, so at least two languages must be listed.
    ASSERT_GE(FStyles.Languages().size(), 2);
  }
  // The code of the language listed at aRow.
  QString CodeAt(int aRow) {
    // The editor lists titles while the files are named after the language's Name, so the title at
    // aRow is searched for among the built-in languages. The first match wins; a title found
    // nowhere gives an empty string.
    for (const vlx::services::syntax::TSyntaxLanguage& language : vlx::services::syntax::BuiltInLanguages())
      if (language.Title() == FStyles.Languages()[aRow]) return language.Name();
    return QString();
  }
  // Reads a settings file back from disk, independent of the editor's own state. The attributes go
  // in with nothing but their names set, in the order of Attributes(), so callers can index the
  // result with a position taken from that list.
  QList<TSyntaxAttribute> Stored(const QString& aFile) {
    vlx::ini::TMemIniFile ini(aFile);
    QList<TSyntaxAttribute> attributes;
    for (const QString& section : FStyles.Attributes()) {
      TSyntaxAttribute a;
      a.Name = section;
      attributes << a;
    }
    return vlx::services::syntax::LoadAttributes(attributes, ini);
  }
  QString FUser, FSystem;
  vlx::app::TVlxHighlighterStyles FStyles;
};

TEST_F(HighlighterStyles, OnlyChangedLanguagesGetAUserFileHoldingEveryAttribute) {
  // The second language has a system file: its looks start from there.
  const QString code = CodeAt(1);
  {
    vlx::ini::TMemIniFile system(FSystem + code + QStringLiteral(".ini"));
    system.WriteInteger(QStringLiteral("Space"), QStringLiteral("Foreground"), 0x0000FF);  // red, blue first
    system.WriteInteger(QStringLiteral("Space"), QStringLiteral("Style"), 2);
    // The file must be on disk before the Load below, because the Load in SetUp ran when it did
    // not exist yet.
    system.UpdateFile();
  }
  FStyles.Load();
  FStyles.SelectLanguage(1);
  FStyles.SelectAttribute(FStyles.Attributes().indexOf(QStringLiteral("Space")));
  ASSERT_NE(FStyles.Selected(), nullptr);
  // The file keeps red in the lowest byte and the editor keeps it in the highest: 0x0000FF in the
  // file is 0xFF0000 here. Style 2 arrives as italic.
  EXPECT_EQ(FStyles.Selected()->Foreground, 0xFF0000);
  EXPECT_TRUE(FStyles.Selected()->Italic);
  FStyles.SelectLanguage(0);
  FStyles.SelectAttribute(0);
  EXPECT_FALSE(FStyles.IsChanged()) << "selecting is no change";

  // The same values written again still count; no colour is stored as such.
  FStyles.SelectLanguage(1);
  FStyles.SelectAttribute(FStyles.Attributes().indexOf(QStringLiteral("Space")));
  // A copy, since Selected() points at the attribute the editor is working on and WriteStyle is
  // about to replace its values.
  const TSyntaxAttribute before = *FStyles.Selected();
  FStyles.WriteStyle(before.Foreground, -1, true, before.Italic, false, false);
  EXPECT_TRUE(FStyles.IsChanged());
  ASSERT_TRUE(FStyles.Save());
  // Language 0 was selected too but never written to, so it must not get a file.
  EXPECT_EQ(QDir(FUser).entryList(QDir::Files), QStringList{code + QStringLiteral(".ini")});
  const QList<TSyntaxAttribute> stored = Stored(FUser + code + QStringLiteral(".ini"));
  vlx::ini::TMemIniFile written(FUser + code + QStringLiteral(".ini"));
  for (const QString& attribute : FStyles.Attributes()) EXPECT_TRUE(written.SectionExists(attribute)) << attribute.toStdString();
  const TSyntaxAttribute& space = stored[FStyles.Attributes().indexOf(QStringLiteral("Space"))];
  EXPECT_EQ(space.Foreground, 0xFF0000);
  EXPECT_EQ(space.Background, -1);
  EXPECT_TRUE(space.Bold);
  EXPECT_TRUE(space.Italic);
  // The editor's -1 for no colour is 536870911 in the file. The fallback of 0 makes a missing
  // value fail the check as well.
  EXPECT_EQ(written.ReadInteger(QStringLiteral("Space"), QStringLiteral("Background"), 0), 536870911);

  // A second editor reads the user's file first.
  vlx::app::TVlxHighlighterStyles again;
  again.UserFolder = FUser;
  again.SystemFolder = FSystem;
  again.Load();
  again.SelectLanguage(1);
  again.SelectAttribute(again.Attributes().indexOf(QStringLiteral("Space")));
  // Bold was written to the user's file only; the system file has Style 2, which gave italic.
  // Seeing bold here therefore proves which file was read.
  EXPECT_TRUE(again.Selected()->Bold);
}

TEST_F(HighlighterStyles, CancelAsksOnlyAfterAChange) {
  // With nothing changed the window may close at once, and no question is asked.
  EXPECT_TRUE(FStyles.CanCancel());
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());
  FStyles.SelectLanguage(0);
  FStyles.SelectAttribute(0);
  FStyles.WriteStyle(0x123456, -1, false, false, true, false);
  // Each case holds the answer given, whether the window may then close, and whether the user
  // folder exists afterwards. Cancel keeps the window open and No lets it close, but neither
  // writes a file.
  for (const auto& [answer, closes, written] : std::vector<std::tuple<int, bool, bool>>{
           {vlx::app::mrCancel, false, false}, {vlx::app::mrNo, true, false}}) {
    // The init-capture gives the stored function its own copy of the answer; a structured binding
    // cannot be captured by plain name before C++20.
    TRecordingNotification::Answer = [answer = answer](const QString&) { return answer; };
    EXPECT_EQ(FStyles.CanCancel(), closes) << answer;
    EXPECT_TRUE(FStyles.IsChanged()) << "the changes stay in the window";
    EXPECT_EQ(QDir(FUser).exists(), written);
  }
  EXPECT_EQ(TRecordingNotification::Messages.back(),
            "Some syntax highlighters have been modified. Do you want to save the modifications ?");
  TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrYes; };
  EXPECT_TRUE(FStyles.CanCancel());
  // Yes saves before closing is allowed, and only language 0 was changed, hence one file.
  EXPECT_EQ(QDir(FUser).entryList(QDir::Files).size(), 1);
  // The text shows the colour with its bytes reversed, blue first: 0x123456 has red 12, green 34
  // and blue 56, which reads "#563412".
  EXPECT_EQ(vlx::app::HighlighterColorText(0xFF0000), "#0000FF");
  EXPECT_EQ(vlx::app::HighlighterColorText(0x123456), "#563412");
}

TEST_F(HighlighterStyles, TheWindowShowsAStyleWithoutChangingItAndWritesWhatIsClicked) {
  vlx::ui::TwinSyntaxHighlighterEdit dialog(FStyles);
  // Execute blocks until the dialog closes, so the steps to run inside it have to be registered
  // beforehand.
  WhenModal([&](QWidget* aModal) {
    EXPECT_EQ(aModal->windowTitle(), "Syntax highlighting editor");
    EXPECT_EQ(dialog.LanguageList()->count(), FStyles.Languages().size());
    // Until a language is chosen there are no attributes to list, and until an attribute is chosen
    // the style controls stay disabled.
    EXPECT_EQ(dialog.AttributeList()->count(), 0);
    EXPECT_FALSE(dialog.StyleGroup()->isEnabled());
    dialog.LanguageList()->setCurrentRow(0);
    EXPECT_EQ(dialog.AttributeList()->count(), FStyles.Attributes().size());
    dialog.AttributeList()->setCurrentRow(0);
    EXPECT_TRUE(dialog.StyleGroup()->isEnabled());
    EXPECT_FALSE(FStyles.IsChanged()) << "showing a style is no change";
    dialog.StyleBox(0)->click();  // Bold
    EXPECT_TRUE(FStyles.IsChanged());
    EXPECT_TRUE(FStyles.Selected()->Bold);
    QComboBox* foreground = dialog.ForegroundBox()->Box();
    // The box lists colours by their blue-first text, so maroon, 0x800000, is found as "#000080".
    // findText gives -1 when the entry is missing.
    const int maroon = foreground->findText(QStringLiteral("#000080"));
    ASSERT_GE(maroon, 0);
    // Emitted by hand because QComboBox sends activated only for a user's choice, not when code
    // sets the current index.
    foreground->activated(maroon);
    EXPECT_EQ(FStyles.Selected()->Foreground, 0x800000);
    dialog.BackgroundBox()->NoColorButton()->click();
    EXPECT_EQ(FStyles.Selected()->Background, -1);
    Shot(aModal, QStringLiteral("highlighter_styles"));
    dialog.OkButton()->click();
  });
  EXPECT_EQ(dialog.Execute(), QDialog::Accepted);
  // OK saves just the language whose style was clicked, not the others in the list.
  EXPECT_EQ(QDir(FUser).entryList(QDir::Files), QStringList{CodeAt(0) + QStringLiteral(".ini")});
}

}  // namespace
