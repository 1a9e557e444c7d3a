// The template manager's small dialogs on the offscreen platform: keys and clicks in, the
// dialogs' results out; each dialog saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#include "ui/templates/template_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "document/model/zvroot.h"
#include "editing/editor/zediveru.h"
#include "tests/support/run/run_services.h"

namespace {

using vlx::test::TRecordingNotification;

// Queues aStep to run inside the modal dialog that the test opens next. The zero-delay timer fires
// once an event loop runs, and the next loop is the dialog's own, so this has to come before the
// blocking call. aStep must also close the dialog, by a button or Escape, or that call doesn't
// return.
void WhenModal(std::function<void(QWidget*)> aStep) {
  // The step is moved into the closure because the timer fires after this function has returned.
  QTimer::singleShot(0, [aStep = std::move(aStep)] {
    QWidget* modal = QApplication::activeModalWidget();
    // A fatal assertion leaves just this lambda, so aStep is skipped when no dialog is open but
    // the test body goes on.
    ASSERT_NE(modal, nullptr);
    aStep(modal);
  });
}

void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// Gives null when the dialog has no push button of that object name. The callers click the result
// without checking it.
QPushButton* Button(QWidget* aDialog, const char* aName) {
  return aDialog->findChild<QPushButton*>(QString::fromUtf8(aName));
}

class TemplateDialogs : public ::testing::Test {
 protected:
  // The recorded messages are static and outlive a test. They are emptied here because the tests
  // compare the whole list.
  void SetUp() override { TRecordingNotification::Messages.clear(); }
};

// One dialog object is run twice, first accepted and then dismissed, so the second half also
// checks that nothing is carried over from the first.
TEST_F(TemplateDialogs, DuplicateRefusesAnEmptyNameAndGivesTheFilteredNameAndOtherKind) {
  vlx::ui::TwinTemplateDuplicate dialog;
  vlx::generation::TVlxTemplateInfo word;
  word.kind = QStringLiteral("word");
  QString name, kind;
  WhenModal([&](QWidget* aModal) {
    EXPECT_TRUE(dialog.PdfButton()->isChecked());
    EXPECT_TRUE(dialog.PdfButton()->isVisible());
    // A dash doesn't count towards the name, so "-" alone is still an empty name: the click is
    // refused with one message and the dialog stays open.
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("-"));
    QTest::mouseClick(Button(aModal, "btnDuplicate"), Qt::LeftButton);
    EXPECT_TRUE(aModal->isVisible());
    EXPECT_EQ(TRecordingNotification::Messages,
              QStringList{QStringLiteral("The new template name is empty. Please specify a new template name.")});
    // This is typed after the refused dash. Neither dash reaches the result, while the space and
    // the digit do, which gives "MyTemplate 2".
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("My-Template 2"));
    Shot(aModal, QStringLiteral("template-duplicate"));
    QTest::mouseClick(Button(aModal, "btnDuplicate"), Qt::LeftButton);
  });
  // The accepted run returns 1. The PDF button was already checked on opening, so a word template
  // is duplicated as "pdf" without a click on the kind.
  EXPECT_EQ(dialog.DuplicateTemplate(word, name, kind), 1);
  EXPECT_EQ(name, QStringLiteral("MyTemplate 2"));
  EXPECT_EQ(kind, QStringLiteral("pdf"));

  vlx::generation::TVlxTemplateInfo html;
  html.kind = QStringLiteral("html");
  WhenModal([&](QWidget* aModal) {
    EXPECT_FALSE(dialog.PdfButton()->isVisible());
    // The same dialog held a name in the run before, so the box must be emptied for each new run.
    EXPECT_TRUE(dialog.NameEdit()->text().isEmpty());
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Copy"));
    QTest::keyClick(aModal, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DuplicateTemplate(html, name, kind), 2);
  // Both strings still held "MyTemplate 2" and "pdf" before this call, so a dismissed run has to
  // clear them, not just leave them alone.
  EXPECT_TRUE(name.isEmpty() && kind.isEmpty());
}

// NewVariable and then EditVariable run on the same dialog, over a list that already holds one
// variable.
TEST_F(TemplateDialogs, VariableDialogChecksANewIdAndShowsOptionsForAnEnum) {
  vlx::generation::TVlxHtmlBasedTemplateVariableList list;
  vlx::generation::TVlxHtmlBasedTemplateVariable colour(QStringLiteral("Colour"));
  colour.Name = QStringLiteral("Colour");
  list.Items.append(colour);
  vlx::ui::TwinTemplateVariable dialog;
  WhenModal([&](QWidget* aModal) {
    QLineEdit* options = dialog.Field(QStringLiteral("edOptions"));
    EXPECT_FALSE(options->isVisible());
    // This differs from the existing "Colour" in case alone and is refused, so IDs are compared
    // without regard to case.
    QTest::keyClicks(dialog.Field(QStringLiteral("edId")), QStringLiteral("COLOUR"));
    QTest::keyClicks(dialog.Field(QStringLiteral("edName")), QStringLiteral("Layout"));
    QTest::mouseClick(Button(aModal, "btnSave"), Qt::LeftButton);
    EXPECT_TRUE(aModal->isVisible());
    // setText replaces the refused ID, where further key clicks would have added to it.
    dialog.Field(QStringLiteral("edId"))->setText(QStringLiteral("layout"));
    // Choosing the enum kind brings up the options field, which was hidden when the dialog opened.
    dialog.KindBox()->setCurrentText(QStringLiteral("enum"));
    EXPECT_TRUE(options->isVisible());
    // Commas separate the options and quotes keep a space inside one, so this text becomes the two
    // values wide and very narrow.
    QTest::keyClicks(options, QStringLiteral("wide,\"very narrow\""));
    QTest::keyClicks(dialog.Field(QStringLiteral("edNameFR")), QStringLiteral("Mise en page"));
    Shot(aModal, QStringLiteral("template-variable"));
    QTest::mouseClick(Button(aModal, "btnSave"), Qt::LeftButton);
  });
  const std::optional<vlx::generation::TVlxHtmlBasedTemplateVariable> made = dialog.NewVariable(list);
  // Two clicks on Save left one message, so the second one passed the check.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("Variable's ID field is already used by another variable. Please enter a valid "
                                       "ID for this variable.")});
  // This assertion is fatal because the lines below dereference the optional.
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->Id, QStringLiteral("layout"));
  EXPECT_EQ(made->EnumValues, QStringList({QStringLiteral("wide"), QStringLiteral("very narrow")}));
  EXPECT_EQ(made->NameFR, QStringLiteral("Mise en page"));

  WhenModal([&](QWidget* aModal) {
    // The ID can't be changed once the variable exists; the other fields are filled from it.
    EXPECT_FALSE(dialog.Field(QStringLiteral("edId"))->isEnabled());
    EXPECT_EQ(dialog.Field(QStringLiteral("edName"))->text(), QStringLiteral("Colour"));
    QTest::keyClicks(dialog.Field(QStringLiteral("edDescription")), QStringLiteral("Main colour"));
    QTest::mouseClick(Button(aModal, "btnSave"), Qt::LeftButton);
  });
  // The second argument is an element of the list itself, so an accepted edit shows up in the list
  // directly.
  ASSERT_TRUE(dialog.EditVariable(list, list.Items[0]));
  EXPECT_EQ(list.Items[0].Description, QStringLiteral("Main colour"));
}

TEST_F(TemplateDialogs, HtmlTagDialogEditsTheExtensionsThroughTheListEditor) {
  vlx::ui::TwinTemplateHtmlTag dialog;
  QStringList seen;
  // This handler takes the place of the list editor, so the click on the label opens no second
  // modal dialog. Returning true accepts the changed list.
  dialog.EditList = [&](QStringList& aList) {
    seen = aList;
    // The upper-case entry shows that extensions are lowered: MP4 comes back as mp4 in both the
    // label and the tag.
    aList = {QStringLiteral("MP4"), QStringLiteral("webm")};
    return true;
  };
  vlx::services::TVlxCliServiceTemplateHtmlTag tag;
  WhenModal([&](QWidget* aModal) {
    // An empty extension list is displayed as <all>.
    EXPECT_EQ(dialog.ExtensionsLabel()->text(), QStringLiteral("<all>"));
    QTest::mouseClick(dialog.ExtensionsLabel(), Qt::LeftButton);
    EXPECT_EQ(dialog.ExtensionsLabel()->text(), QStringLiteral("mp4,webm"));
    QTest::keyClicks(dialog.Content(), QStringLiteral("<video src=\"%LOCATION%\">"));
    Shot(aModal, QStringLiteral("template-html-tag"));
    QTest::mouseClick(Button(aModal, "btnSave"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.NewHtmlTag(vlx::services::TVlxCliServiceTemplateHtmlTagKind::vtkMovie, tag), 1);
  // The handler received the empty list itself, not the label's <all> text.
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(tag.Extensions, QStringList({QStringLiteral("mp4"), QStringLiteral("webm")}));
  EXPECT_EQ(tag.Content, QStringLiteral("<video src=\"%LOCATION%\">"));
}

// The same dialog is opened in two modes, which show different groups of controls, once accepted
// and once dismissed.
TEST_F(TemplateDialogs, TextLayoutShowsItsModesOptionsAndRedrawsThePreview) {
  vlx::ui::TwinReportTemplateTextLayout dialog;
  vlx::generation::TVlxReportTemplateFontInfo font(QStringLiteral("TocLevel1"));
  font.NumberingFormat = QStringLiteral("n");
  WhenModal([&](QWidget* aModal) {
    EXPECT_TRUE(aModal->findChild<QGroupBox*>(QStringLiteral("grpPageNumber"))->isVisible());
    EXPECT_FALSE(aModal->findChild<QCheckBox*>(QStringLiteral("cbPageBreakBefore"))->isVisible());
    EXPECT_FALSE(aModal->findChild<QToolButton*>(QStringLiteral("btnAlignCenter"))->isVisible());
    // Filling the controls from the font must not count as a change.
    EXPECT_FALSE(dialog.Modified());
    EXPECT_EQ(dialog.Preview().RVData().GetItem(0)->ItemText, QStringLiteral("4 Topic title preview"));
    QTest::mouseClick(aModal->findChild<QToolButton*>(QStringLiteral("btnFontBold")), Qt::LeftButton);
    auto* numbering = aModal->findChild<QComboBox*>(QStringLiteral("edNumberingFormat"));
    // The placeholders take 1, 2, 3 and 4 in turn: R gives I, r gives ii, n gives 3 and a gives d.
    // The lone n before showed 4, the last of these.
    numbering->setCurrentText(QStringLiteral("R.r n.a"));
    EXPECT_TRUE(dialog.Modified());
    EXPECT_EQ(dialog.Preview().RVData().GetItem(0)->ItemText, QStringLiteral("I.ii 3.d Topic title preview"));
    Shot(aModal, QStringLiteral("template-text-layout"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.EditFontInfo(font, vlx::app::TTextLayoutMode::tlmToc), 1);
  EXPECT_TRUE(font.Bold);
  EXPECT_EQ(font.NumberingFormat, QStringLiteral("R.r n.a"));

  WhenModal([&](QWidget* aModal) {
    EXPECT_FALSE(aModal->findChild<QGroupBox*>(QStringLiteral("grpPageNumber"))->isVisible());
    EXPECT_TRUE(aModal->findChild<QToolButton*>(QStringLiteral("btnAlignCenter"))->isVisible());
    QTest::mouseClick(aModal->findChild<QToolButton*>(QStringLiteral("btnFontItalic")), Qt::LeftButton);
    QTest::keyClick(aModal, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.EditFontInfo(font, vlx::app::TTextLayoutMode::tlmTitle), 2);
  // Italic was clicked before Escape, so a dismissed dialog leaves the caller's font as it was.
  EXPECT_FALSE(font.Italic);
}

TEST_F(TemplateDialogs, ExternalEditLaunchesOnTheWorkingCopyAndTakesItBackOnFinish) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("style.css"));
  // Fatal assertions need a function returning void, so the writer can use one. The reader below
  // returns empty bytes on failure, which then fail the comparison.
  const auto write = [](const QString& aPath, const QByteArray& aBytes) {
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
  };
  const auto read = [](const QString& aPath) {
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  write(file, "old");
  vlx::ui::TwinEditExternalFile dialog;
  QList<QStringList> launched;
  // Records the command line and reports success, so no program is started.
  dialog.Launch = [&](const QStringList& anArgv) {
    launched << anArgv;
    return true;
  };
  // The %f argument is replaced by the path of the working copy, as the second launch shows.
  dialog.ChooseCommand = [](vlx::app::TVlxExternalFileEdit& anEdit) {
    return anEdit.CommandFor({QStringLiteral("Editor"), {QStringLiteral("editor"), QStringLiteral("%f")}});
  };
  QString copy;
  WhenModal([&](QWidget* aModal) {
    // The path is taken while the dialog is open, since the copy is gone by the time the call
    // returns.
    copy = dialog.Edit().TempFilePath();
    write(copy, "new");
    Shot(aModal, QStringLiteral("template-external-file"));
    QTest::mouseClick(Button(aModal, "backOrderOptionsCancel"), Qt::LeftButton);
  });
  // Cancel returns 2 and drops the changed copy, so the original still reads "old".
  EXPECT_EQ(dialog.EditFile(file), 2);
  EXPECT_EQ(read(file), QByteArray("old"));
  ASSERT_EQ(launched.size(), 1);
  EXPECT_EQ(launched[0].first(), QStringLiteral("xdg-open"));
  EXPECT_FALSE(QFileInfo::exists(copy));

  WhenModal([&](QWidget* aModal) {
    copy = dialog.Edit().TempFilePath();
    write(copy, "new");
    QTest::mouseClick(Button(aModal, "backOrderOptionsFinish"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.EditFileWith(file), 1);
  EXPECT_EQ(read(file), QByteArray("new"));
  // The list isn't cleared between the runs, so the second launch is entry 1.
  ASSERT_EQ(launched.size(), 2);
  EXPECT_EQ(launched[1], QStringList({QStringLiteral("editor"), copy}));
  EXPECT_FALSE(QFileInfo::exists(copy));

  // A missing source file fails with 0 and a message before a dialog opens, which is why no step
  // is queued for this call.
  EXPECT_EQ(dialog.EditFile(dir.filePath(QStringLiteral("none.css"))), 0);
  EXPECT_EQ(TRecordingNotification::Messages.last(), QStringLiteral("Couldn't create temporary file for external editor."));
}

}  // namespace
