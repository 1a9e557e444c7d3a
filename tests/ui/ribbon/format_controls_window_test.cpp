// The formatting controls in the main window over a project's topic open in an editor widget: the
// font boxes follow the caret and apply a typed size, the style gallery lists the project's
// templates, the "Format" tab shows on a picture; each tab saved as a PNG into $VLX_WIDGET_SHOTS
// when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFontComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/editor/topic_view.h"
#include "app/project_controller.h"
#include "data/topics/func_topics.h"
#include "document/model/zvdump.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "editing/vlx_editor.h"
#include "tests/ui/window_session_fixture.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/icons/icon_lists.h"
#include "ui/main_window.h"
#include "ui/ribbon/format_controls.h"
#include "ui/ribbon/ribbon.h"

namespace {

using namespace vlx::model;

void RunEventLoop(int aMs) {
  QEventLoop loop;
  QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
  loop.exec();
}

class FormatControlsWindow : public vlx::test::WindowSessionFixture {};

TEST_F(FormatControlsWindow, TheControlsFollowAProjectsTopicInAnEditor) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.resize(1400, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(FSession->ProjectController->NewProject(QStringLiteral("Format"), -1, {QStringLiteral("Welcome")},
                                                      FDir.filePath(QStringLiteral("format.vlx")), true));
  QApplication::processEvents();
  const QString topic = Topics().GetTopicLast();

  // The topic in an editor widget of the window, with the project's sheet and set-up, and an
  // editor helper in place of the run's.
  auto* host = window.Ribbon()->findChild<vlx::ui::TVlxFormatControlsHost*>();
  ASSERT_TRUE(host);
  vlx::editing::TVlxEditor helper(*FSession);
  host->Sources().Helper = [&helper] { return &helper; };
  vlx::editing::TCustomZediVeruEdit control(FSession->ProjectController->ZVStyleTemplates());
  vlx::app::SetUpTopicViewer(*FSession, control);
  vlx::app::LoadTopicIntoViewer(*FSession, topic, control);
  control.ReadOnly = false;
  control.UndoLimit = -1;
  TCustomZVData& data = control.RVData();
  data.Clear();
  data.AddNL(QStringLiteral("Getting started with the guide"), 0, 0);
  data.AddNL(QStringLiteral("Open a project, pick a topic and write: the ribbon's boxes follow the caret."), 0, 0);
  data.AddItem(QStringLiteral("pic"),
               std::make_unique<TZVGraphicItemInfo>(&data, vlx::editing::TVlxEditorHelper::MissingPicture(),
                                                    TZVVAlign::zvvaBaseline));
  data.AddNL(QStringLiteral("The picture above has its own tab."), 0, 0);
  control.Format();
  auto* editor = new vlx::ui::VUvazIrovEdit(control);
  QWidget* main = window.findChild<QWidget*>(QStringLiteral("pnlMain"));
  ASSERT_TRUE(main && main->layout());
  for (QWidget* frame : main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) frame->hide();
  main->layout()->addWidget(editor);
  editor->show();
  editor->setFocus();
  editor->DocumentChanged();
  control.SetCaret(1, 5);
  RunEventLoop(50);
  ASSERT_EQ(vlx::ui::WindowLastEditor(), editor);

  host->Sync();
  const vlx::app::TVlxFontFormat font = *host->Controls().CaretFont();
  EXPECT_EQ(host->FontSize()->currentText(), vlx::app::FontSizeText(font.SizeDouble));
  EXPECT_EQ(host->FontName()->currentText(), font.Name);
  EXPECT_GT(host->StyleGallery()->List()->count(), 0) << "the project's templates";

  // A size typed into the box applies to the selected word, and the editor has the focus again.
  control.SetSelection(1, 1, 1, 5);
  QLineEdit* size = host->FontSize()->lineEdit();
  size->setFocus();
  size->selectAll();
  QTest::keyClicks(size, QStringLiteral("13.5"));
  QTest::keyClick(size, Qt::Key_Return);
  RunEventLoop(20);
  EXPECT_TRUE(ModelDumpText(*control.Style(), &data).contains(QStringLiteral("SizeDouble = 27")));
  EXPECT_TRUE(editor->hasFocus());

  const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (!shots.isEmpty()) QDir().mkpath(shots);
  auto shot = [&](const char* aTab) {
    window.Ribbon()->SetCurrentTab(QString::fromLatin1(aTab));
    RunEventLoop(100);
    if (!shots.isEmpty())
      window.grab().save(
          QDir(shots).filePath(QStringLiteral("format_controls_%1.png").arg(QString::fromLatin1(aTab).toLower())));
  };
  shot("Write");
  // Wide enough, the style gallery shows in the ribbon with the caret's template selected.
  window.resize(1800, 800);
  shot("Write_wide");
  EXPECT_FALSE(window.Ribbon()->FindGroup(QStringLiteral("barGroupStyles"))->IsCollapsed());
  window.resize(1400, 800);
  shot("Insert");
  // The table gallery's drop-down, hovered at item 23: the 4 x 3 rectangle.
  QTimer::singleShot(200, &window, [&] {
    vlx::ui::TVlxTableGallery* gallery = host->TableGallery();
    const QPointF at = gallery->ItemRect(23).center();
    QMouseEvent move(QEvent::MouseMove, at, gallery->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(gallery, &move);
    RunEventLoop(50);
    if (!shots.isEmpty())
      gallery->window()->grab().save(QDir(shots).filePath(QStringLiteral("format_controls_table_gallery.png")));
    gallery->window()->close();
  });
  host->TableButton()->showMenu();
  EXPECT_EQ(host->TableGallery()->HotItem(), 23);

  // The caret on the picture: the "Format" tab with its boxes filled.
  editor->setFocus();
  int picture = 0;
  while (picture < data.ItemCount() && !dynamic_cast<TZVGraphicItemInfo*>(data.GetItem(picture))) ++picture;
  control.SetCaret(picture, 1);
  RunEventLoop(50);
  EXPECT_TRUE(window.Ribbon()->VisibleTabs().contains(QStringLiteral("Format")));
  EXPECT_EQ(host->PictureWidth()->value(), 50);
  shot("Format");
  control.SetCaret(0, 1);
  RunEventLoop(50);
  EXPECT_FALSE(window.Ribbon()->VisibleTabs().contains(QStringLiteral("Format")));
  main->layout()->removeWidget(editor);
  delete editor;
  host->Sources().Helper = nullptr;
}

}  // namespace
