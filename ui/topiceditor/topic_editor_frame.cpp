/*
 * Shows the current topic on one of four stacked pages (text, empty, URL, file) below a
 * breadcrumb, and hands what the user does to a controller that carries out the topic work. The
 * way back goes through hooks set in the constructor: the controller calls them after a change,
 * and the frame then reads captions, path and link texts from it again. Actions of the main window
 * are run by name through RunAction. The edit control is shared by the controller and the view, so
 * it is created before both and must outlive them.
 */
#include "ui/topiceditor/topic_editor_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_session.h"
#include "app/commands/project_commands.h"
#include "app/editor/auto_completion.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "document/model/zvstyle.h"
#include "editing/editor/vlx_zediveru_edit.h"
#include "import/import_session.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "ui/editor/auto_completion_popup.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/general/general_dialogs.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"
#include "ui/topiceditor/ruler.h"

namespace vlx::ui {

namespace {

// Runs a handler of a control: no failure crosses the event loop.
template <class F>
void Guarded(const char* aTitle, F aBody) {
  try {
    aBody();
  } catch (...) {
    // Exceptions of every type end here, and the handler gets a name such as
    // "TfrmTopicEditor.edFilePathChange" to tell where it happened.
    HandleUiFailure(QStringLiteral("TfrmTopicEditor.") + QLatin1String(aTitle));
  }
}

// Both arrays are indexed by the kind number that ConvertTopicKind takes, and the pages are added
// to FPages in the same order. A new kind needs an entry in both and a page at the same position.
const char* const KindCaptions[] = {"Normal Topic", "Empty Topic", "Linked to URL", "Linked to File"};
const char* const ConvertCaptions[] = {
    "Convert this topic to a topic with text", "Convert this topic to a link to an empty topic",
    "Convert this topic to a link to a URL", "Convert this topic to a link to an external file"};

}  // namespace

// The edit control is built on the style's pointer, so the style has to be initialised first. The
// body then creates the controls, connects the controller's hooks and the editor's events, and
// applies the settings last, when everything they touch exists.
TfrmTopicEditor::TfrmTopicEditor(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates, QWidget* aParent)
    : TfrmBase(aParent),
      FSession(aSession),
      FStyle(std::make_unique<model::TZVStyle>()),
      FEditor(std::make_unique<editing::TVlxZediVeruEdit>(FStyle.get())) {
  setObjectName(QStringLiteral("frmTopicEditor"));
  // The service may be missing; OnShow then leaves the zoom as it is.
  FSettings = di::FindService<services::IVlxCliOptionsSettings>();
  FController = std::make_unique<app::TVlxTopicEditor>(aSession, *FEditor, aStyleTemplates);
  app::TVlxTopicEditor& c = *FController;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The breadcrumb: history buttons, then one button per topic down to the current one.
  FBreadcrumb = new QWidget(this);
  FBreadcrumb->setObjectName(QStringLiteral("BreadCrumbTopic"));
  FBreadcrumb->setAccessibleName(QStringLiteral("Topic path"));
  FPath = new QHBoxLayout(FBreadcrumb);
  FPath->setContentsMargins(4, 2, 4, 2);
  FPath->setSpacing(2);
  // The object name is the action's name, which ShowBreadcrumb later uses to ask whether the
  // button is enabled. The click handler holds its own copy of the name, as it runs long after
  // this lambda's arguments are gone.
  auto historyButton = [&](const char* anAction, const QString& aCaption, Qt::ArrowType anArrow) {
    auto* button = new QToolButton(FBreadcrumb);
    button->setObjectName(QString::fromLatin1(anAction));
    button->setArrowType(anArrow);
    button->setAutoRaise(true);
    button->setAccessibleName(aCaption);
    button->setToolTip(aCaption);
    const QString action = QString::fromLatin1(anAction);
    connect(button, &QToolButton::clicked, this, [this, action] {
      Guarded("BreadCrumbTopicButtonClick", [&] {
        if (RunAction) RunAction(action);
      });
    });
    FPath->addWidget(button);
    return button;
  };
  FHistoryPrevious = historyButton("actnHistoryPrevious", QStringLiteral("Previous"), Qt::LeftArrow);
  FHistoryNext = historyButton("actnHistoryNext", QStringLiteral("Next"), Qt::RightArrow);
  // The two history buttons must stay at positions 0 and 1: ShowBreadcrumb removes everything from
  // position 2 on, this stretch included, and builds it anew.
  FPath->addStretch(1);
  layout->addWidget(FBreadcrumb);

  FPages = new QStackedWidget(this);
  FPages->setObjectName(QStringLiteral("pcTopicKind"));
  layout->addWidget(FPages, 1);

  // The normal page: header panel, ruler, editor.
  auto* normal = new QWidget(FPages);
  normal->setObjectName(QStringLiteral("pcTabNormalTopic"));
  normal->setAccessibleName(QString::fromLatin1(KindCaptions[0]));
  auto* normalLayout = new QVBoxLayout(normal);
  normalLayout->setContentsMargins(0, 0, 0, 0);
  normalLayout->setSpacing(0);
  auto* header = new QWidget(normal);
  header->setObjectName(QStringLiteral("pnlTopicHeader"));
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(8, 4, 8, 4);
  auto* caption = new QLabel(QStringLiteral("This is a normal topic with content."), header);
  caption->setObjectName(QStringLiteral("lblNormalTopic"));
  headerLayout->addWidget(caption);
  headerLayout->addStretch(1);
  // Kind 0 only gives the links a first caption; ShowCaptions replaces it with the topic's own.
  FHeaderKind = MakeLink(QStringLiteral("lblTopicHeaderKind"), app::TopicHeaderCaption(0),
                         QStringLiteral("Change topic header"), header);
  FFooterKind = MakeLink(QStringLiteral("lblTopicFooterKind"), app::TopicFooterCaption(0),
                         QStringLiteral("Change topic footer"), header);
  QPushButton* change =
      MakeLink(QStringLiteral("cxLabel3"), QStringLiteral("Change..."), QStringLiteral("Change topic kind"), header);
  headerLayout->addWidget(FHeaderKind);
  headerLayout->addWidget(FFooterKind);
  headerLayout->addWidget(change);
  normalLayout->addWidget(header);
  FDamaged =
      new QLabel(QStringLiteral("The content of this topic could not be read completely. It is shown read-only so "
                                "that saving cannot lose what could not be read."),
                 normal);
  FDamaged->setObjectName(QStringLiteral("lblTopicDamaged"));
  FDamaged->setWordWrap(true);
  FDamaged->setContentsMargins(8, 4, 8, 4);
  FDamaged->setStyleSheet(QStringLiteral("QLabel { background: #FFF4CE; color: #5C4400; }"));
  // ContentShown decides after each load whether the warning appears.
  FDamaged->hide();
  normalLayout->addWidget(FDamaged);
  FRuler = new TVlxRuler(normal);
  FRuler->hide();
  normalLayout->addWidget(FRuler);
  FView = new VUvazIrovEdit(*FEditor, normal);
  FView->setObjectName(QStringLiteral("zvTopicContent"));
  FView->setAccessibleName(QStringLiteral("Topic content"));
  FEditor->EventSender = FView;
  normalLayout->addWidget(FView, 1);
  FPages->addWidget(normal);

  // The numbers are the kinds the page offers to convert to, with its own left out: this is page
  // 1, so it offers 0, 2 and 3.
  FPages->addWidget(
      MakeKindPage(QStringLiteral("pcTabEmptyTopic"), QStringLiteral("This is an empty topic."),
                   QStringLiteral("This topic's kind has been set to an empty chapter topic."),
                   QStringLiteral("No content will be associated with this topic once exported. Note: The "
                                  "associated content hasn't been deleted and will be saved with the "
                                  "project. You can still convert this topic to a normal topic."),
                   {0, 2, 3}));
  QWidget* url =
      MakeKindPage(QStringLiteral("pcTabLinkedToUrl"), QStringLiteral("This is a URL topic."),
                   QStringLiteral("This topic has been set to display a URL when viewed."),
                   QStringLiteral("The URL indicated below will be displayed instead of the normal content when "
                                  "the topic is viewed. Note: The associated content hasn't been deleted and "
                                  "will be saved with the project. You can still convert this topic to a "
                                  "normal topic."),
                   {0, 1, 3});
  QWidget* file = MakeKindPage(QStringLiteral("pcTabLinkedToFile"), QStringLiteral("This is an external file topic."),
                               QStringLiteral("This topic has been set to import an external file when generated."),
                               QStringLiteral("The file indicated below will be inserted as the topic content when the "
                                              "documentation is generated. Note: The associated content hasn't been "
                                              "deleted and will be saved with the project. You can still convert this "
                                              "topic to a normal topic."),
                               {0, 1, 2});
  auto addBox = [&](QWidget* aPage, const QString& aLabel, const char* aName, QPushButton*& aButton,
                    const QString& aButtonCaption, const QString& aHint) {
    auto* row = new QWidget(aPage);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 8, 0, 0);
    auto* label = new QLabel(aLabel, row);
    auto* box = new QLineEdit(row);
    box->setObjectName(QString::fromLatin1(aName));
    box->setAccessibleName(aLabel);
    label->setBuddy(box);
    aButton = new QPushButton(aButtonCaption, row);
    aButton->setToolTip(aHint);
    aButton->setAccessibleName(aHint.isEmpty() ? aButtonCaption : aButtonCaption);
    rowLayout->addWidget(label);
    rowLayout->addWidget(box, 1);
    rowLayout->addWidget(aButton);
    // MakeKindPage ends its layout with a stretch, so inserting at count - 1 puts the row below
    // the "Change..." link and keeps the free space at the bottom. The URL page has 8 items before
    // this, so its row goes to index 7. The cast relies on that page having a vertical layout.
    static_cast<QVBoxLayout*>(aPage->layout())->insertWidget(aPage->layout()->count() - 1, row);
    return box;
  };
  QPushButton* testUrl = nullptr;
  QPushButton* browse = nullptr;
  FUrl = addBox(url, QStringLiteral("Specify URL :"), "edSpecifyUrl", testUrl, QStringLiteral("Test URL"),
                QStringLiteral("Test URL using default web browser"));
  FFile = addBox(file, QStringLiteral("Specify file path :"), "edFilePath", browse, QStringLiteral("..."), QString());
  // The caption "..." tells a screen reader nothing, so the accessible name addBox took from it is
  // replaced.
  browse->setAccessibleName(QStringLiteral("Browse"));
  browse->setFixedWidth(32);
  FPages->addWidget(url);
  FPages->addWidget(file);
  connect(testUrl, &QPushButton::clicked, this,
          [this] { Guarded("edSpecifyUrlButtonClick", [&] { FController->TestUrl(FUrl->text()); }); });
  connect(browse, &QPushButton::clicked, this,
          [this] { Guarded("edFilePathButtonClick", [&] { ChooseTopicFile(); }); });
  // editingFinished comes on Enter or when the box loses focus, not with each key, so a half-typed
  // address is not stored while the user is typing.
  connect(FUrl, &QLineEdit::editingFinished, this,
          [this] { Guarded("edSpecifyUrlChange", [&] { FController->SetUrlLink(FUrl->text()); }); });
  connect(FFile, &QLineEdit::editingFinished, this,
          [this] { Guarded("edFilePathChange", [&] { FController->SetUrlFile(FFile->text()); }); });

  // The galleries of the header, the footer and the kind, as menus below their labels.
  FHeaderMenu = new QMenu(this);
  FFooterMenu = new QMenu(this);
  FKindMenu = new QMenu(this);
  // Each entry captures its kind by value and so keeps its own number after the loop. Headers and
  // footers have kinds 0 to 2, topics 0 to 3.
  for (int kind = 0; kind < 3; ++kind) {
    FHeaderMenu->addAction(app::TopicHeaderCaption(kind), this,
                           [this, kind] { Guarded("mnuTopicHeader", [&] { FController->SetHeaderKind(kind); }); });
    FFooterMenu->addAction(app::TopicFooterCaption(kind), this,
                           [this, kind] { Guarded("mnuTopicFooter", [&] { FController->SetFooterKind(kind); }); });
  }
  for (int kind = 0; kind < 4; ++kind)
    FKindMenu->addAction(QString::fromLatin1(KindCaptions[kind]), this,
                         [this, kind] { Guarded("mnuChangeTopicKind", [&] { FController->ConvertTopicKind(kind); }); });
  connect(FHeaderKind, &QPushButton::clicked, this, [this] { PopUpBelow(*FHeaderMenu, FHeaderKind); });
  connect(FFooterKind, &QPushButton::clicked, this, [this] { PopUpBelow(*FFooterMenu, FFooterKind); });
  // The normal page's header and the three kind pages each have a link of this name. The search
  // must come after all pages are built, because a link created later would open no menu.
  for (QPushButton* changeLink : findChildren<QPushButton*>(QStringLiteral("cxLabel3")))
    connect(changeLink, &QPushButton::clicked, this, [this, changeLink] { PopUpBelow(*FKindMenu, changeLink); });

  // The controller's hooks.
  c.CurrentTopic = [this] { return VlxUI() ? VlxUI()->GetCurrentTopic() : QString(); };
  c.OpenTopic = [this](const QString& aTopicId, const QString& anAnchor) {
    if (!VlxUI()) return;
    if (anAnchor.isEmpty()) {
      VlxUI()->SetCurrentTopic(aTopicId);
    } else {
      VlxUI()->SetCurrentTopicAndShowCheckpoint(aTopicId, anAnchor);
    }
  };
  c.PostLinkEdits = [this] { PostLinkEdits(); };
  c.KindChanged = [this] { ShowKindPage(); };
  c.CaptionsChanged = [this] { ShowCaptions(); };
  c.BreadcrumbChanged = [this] { ShowBreadcrumb(); };
  // Several changed rows lead to one rebuild: the first sets the flag and starts a zero timer, and
  // the others return until it fires. The flag is cleared before the rebuild, so a change made
  // during it queues another. With the frame as its context, the timer does nothing once the frame
  // is destroyed.
  c.BreadcrumbRowChanged = [this] {
    if (FBreadcrumbQueued) return;
    FBreadcrumbQueued = true;
    QTimer::singleShot(0, this, [this] {
      FBreadcrumbQueued = false;
      ShowBreadcrumb();
    });
  };
  c.ContentLoaded = [this] { ContentShown(); };

  // The editor's events.
  FView->OnJump = [this](VUvazIrov&, int anItemNo) {
    Guarded("zvTopicContentJump", [&] { FController->JumpToItem(anItemNo); });
  };
  FView->OnItemHint = [this](VUvazIrov&, int anItemNo, QString& aHint) {
    // A number outside the document leaves the hint as it was, and so does an empty answer from
    // the controller.
    if (anItemNo < 0 || anItemNo >= FEditor->RVData().ItemCount()) return;
    const QString hint = FController->ItemHint(FEditor->RVData().GetItem(anItemNo));
    if (!hint.isEmpty()) aHint = hint;
  };
  FEditor->OnDropFiles = [this](editing::TCustomZediVeruEdit&, const QStringList& aFiles, model::TCustomZVData&, int,
                                int, bool& aHandled) {
    // Set before the guarded call, so the drop counts as handled even when DropFiles fails.
    aHandled = true;
    Guarded("zvTopicContentDropFiles", [&] { FController->DropFiles(aFiles); });
  };
  // Drags: the library tree's items go where the mouse is; besides them only the editor's own
  // selection and files.
  FEditor->OnDragOver = [this](editing::TCustomZediVeruEdit&, QObject* aSource, const QMimeData& aData,
                               model::TCustomZVData& aHitData, int anItemNo, int anOffset, bool& anAccept) {
    if (FromLibraryTree(aSource)) {
      anAccept = !FEditor->ReadOnly;
      if (anAccept) {
        if (!FView->hasFocus()) FView->setFocus();
        FView->SetDeepCaret({&aHitData, anItemNo, anOffset});
      }
      return;
    }
    // For other sources the flag is only ever lowered, so the control's own decision stands for
    // its selection and for files. Only the first URL is looked at: a list that begins with a web
    // address is refused even if local files follow.
    const bool files = aData.hasUrls() && !aData.urls().isEmpty() && aData.urls().first().isLocalFile();
    if (aSource != FView && !files) anAccept = false;
  };
  FEditor->OnDragDrop = [this](editing::TCustomZediVeruEdit&, QObject* aSource, const QMimeData&,
                               model::TCustomZVData& aHitData, int anItemNo, int anOffset, bool& aHandled) {
    if (!FromLibraryTree(aSource) || FController->IsBusy()) return;
    aHandled = true;
    // The insert action is run by name and gets no position, so the caret has to be at the drop
    // point first. Without an ActionEnabled hook the action counts as enabled.
    FView->SetDeepCaret({&aHitData, anItemNo, anOffset});
    const QString insert = QStringLiteral("actnLibraryInsert");
    if (RunAction && (!ActionEnabled || ActionEnabled(insert)))
      Guarded("zvTopicContentDragDrop", [&] { RunAction(insert); });
  };
  connect(FView, &VUvazIrov::CaretMoved, this, [this] {
    ShowRuler();
    // A hidden frame does not report its selection. The ruler needs no such test here, as
    // ShowRuler returns by itself when the ruler is not visible.
    if (isVisible()) FController->SelectionChanged();
  });
  // The view's mouse events arrive at its viewport, so the filter goes there. The pointer is kept
  // for eventFilter to compare with and for the destructor to clear.
  FViewport = FView->viewport();
  FViewport->installEventFilter(this);
  FRuler->OnIndentsChanged = [this](int aFirst, int aLeft, int aRight) {
    Guarded("ZVRulerChange", [&] { FController->SetParagraphIndents(aFirst, aLeft, aRight); });
    // Outside the guard on purpose of order: the ruler has not stored the dragged values, so it is
    // refilled from the controller, and after a failed change it goes back to the indents the
    // paragraph really has.
    ShowRuler();
  };
  // Only an import session has dictionaries to give; with another session the view gets none from
  // here.
  if (auto* import = dynamic_cast<import::TVlxImportSession*>(&FSession))
    FView->SetDictionaries(import->VlxDictionaries);

  if (auto events = di::FindService<services::IVlxCliServiceEvents>()) {
    FSubscriptions.push_back(events->OnZoomLevelChanged().Subscribe([this](int aPercent) { ApplyZoom(aPercent); }));
    FSubscriptions.push_back(events->OnMainFormDpiChanged().Subscribe([this](QObject*) { ShowRuler(); }));
    // Ctrl+Space and Ctrl+K in this editor.
    FSubscriptions.push_back(events->OnAutoCompletionNeeded().Subscribe([this](QObject* aSender, const QString& aWord) {
      // The event carries its sender, so a request raised in another editor is passed over.
      if (aSender == FView) ShowAutoCompletion(aWord);
    }));
    FSubscriptions.push_back(events->OnAddWordToKeywords().Subscribe([this](QObject* aSender, const QString&) {
      if (aSender == FView && RunAction) RunAction(QStringLiteral("actnTopicAddToKeywords"));
    }));
  }
  FController->SetupZVDefaults();
  FPages->setCurrentIndex(0);
  ApplySettings();
}

TfrmTopicEditor::~TfrmTopicEditor() {
  // The view and the controller go before the control they work on.
  FViewport->removeEventFilter(this);
  // eventFilter tests this pointer first, so events that arrive during the rest of the teardown
  // are not handled here.
  FViewport = nullptr;
  FController.reset();
  // The view has a Qt parent, but Qt would delete it only in the base destructor, after the
  // members and with them the edit control are gone. Deleting it here keeps its reference valid to
  // the end, and also takes it off its parent's list of children.
  delete FView;
}

QPushButton* TfrmTopicEditor::MakeLink(const QString& aName, const QString& aCaption, const QString& aHint,
                                       QWidget* aParent) {
  auto* link = new QPushButton(aCaption, aParent);
  link->setObjectName(aName);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setToolTip(aHint);
  link->setAccessibleName(aCaption);
  link->setStyleSheet(
      QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                     "text-align: left; padding: 1px 4px; }"));
  return link;
}

QWidget* TfrmTopicEditor::MakeKindPage(const QString& aName, const QString& aTitle, const QString& aSubtitle,
                                       const QString& aText, const std::vector<int>& aConversions) {
  auto* page = new QWidget(FPages);
  page->setObjectName(aName);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(24, 24, 24, 24);
  auto* title = new QLabel(aTitle, page);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  title->setFont(font);
  pageLayout->addWidget(title);
  auto* subtitle = new QLabel(aSubtitle, page);
  QFont bold = subtitle->font();
  bold.setBold(true);
  subtitle->setFont(bold);
  pageLayout->addWidget(subtitle);
  auto* text = new QLabel(aText, page);
  text->setWordWrap(true);
  pageLayout->addWidget(text);
  for (int kind : aConversions) {
    // The kind gives both the name and the caption: 2 makes "lblConvertTo2" with the text about a
    // link to a URL.
    QPushButton* link = MakeLink(QStringLiteral("lblConvertTo%1").arg(kind), QString::fromLatin1(ConvertCaptions[kind]),
                                 QString(), page);
    connect(link, &QPushButton::clicked, this,
            [this, kind] { Guarded("ConvertTopicKind", [&] { FController->ConvertTopicKind(kind); }); });
    pageLayout->addWidget(link, 0, Qt::AlignLeft);
  }
  // This link gets no handler here; the constructor finds it by its name and connects it to the
  // menu of kinds.
  pageLayout->addWidget(
      MakeLink(QStringLiteral("cxLabel3"), QStringLiteral("Change..."), QStringLiteral("Change topic kind"), page), 0,
      Qt::AlignLeft);
  pageLayout->addStretch(1);
  return page;
}

QObject* TfrmTopicEditor::EditorControl() const { return FView; }

app::TVlxUI* TfrmTopicEditor::VlxUI() const {
  // A session of another type gives null, as does an application session without a UI, so callers
  // must test the result.
  auto* session = dynamic_cast<app::TVlxAppSession*>(&FSession);
  return session ? session->VlxUI : nullptr;
}

void TfrmTopicEditor::ReloadTopicContent(bool aKeepCaret) {
  FController->ReloadTopicContent(aKeepCaret);
  // A reload in place (after the library item editor) gives the editor back its focus.
  if (aKeepCaret && FView->isVisible()) FView->setFocus();
}

// A save started by a shortcut leaves the focus in the box, and then editingFinished has not come
// yet. The text is therefore taken from the focused box before the content is written.
void TfrmTopicEditor::SaveContentToDb() {
  // A pending edit of a box goes first.
  if (FUrl->hasFocus()) FController->SetUrlLink(FUrl->text());
  if (FFile->hasFocus()) FController->SetUrlFile(FFile->text());
  FController->SaveContentToDb();
}

void TfrmTopicEditor::UpdateContent() {
  ApplySettings();
  FController->UpdateContent();
}

void TfrmTopicEditor::OnFirstTimeShown() {}

void TfrmTopicEditor::OnShow() {
  // The zoom goes first: while the ruler is still hidden ApplyZoom does not update it, and
  // ApplySettings then shows it and sets its column with the new zoom.
  if (FSettings) ApplyZoom(FSettings->GetZoomLevel());
  ApplySettings();
  FController->OnShow();
}

void TfrmTopicEditor::OnHide() { FController->OnHide(); }

void TfrmTopicEditor::HandleVlxMessage(services::TVlxMessage& aMessage) {
  // This is the message that PostLinkEdits sends; others are ignored. At most one of the two boxes
  // can have the focus, and without it there is nothing pending.
  if (aMessage.Msg != app::CMsgCommitTopicLink) return;
  Guarded("CMsg_TopicEditor_PostLinkEdits", [&] {
    if (FUrl->hasFocus()) {
      FController->SetUrlLink(FUrl->text());
    } else if (FFile->hasFocus()) {
      FController->SetUrlFile(FFile->text());
    }
  });
}

// The filter only watches: both cases fall through to the base class, so the view still gets the
// double click and the release for its own work.
bool TfrmTopicEditor::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (FViewport && aWatched == FViewport && anEvent->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(anEvent);
    model::TCustomZVData* data = nullptr;
    int itemNo = -1, offset = 0;
    // The item number belongs to the data object returned with it, so it is checked against that
    // object's count and not against the editor's main document. A double click that hits no item
    // does nothing.
    if (mouse->button() == Qt::LeftButton &&
        FView->PositionAtClient(mouse->position().toPoint(), data, itemNo, offset) && data && itemNo >= 0 &&
        itemNo < data->ItemCount())
      Guarded("zvTopicContentZVMouseDown", [&] { FController->DoubleClickItem(data->GetItem(itemNo)); });
  }
  // The menu opens on release, when the view has already had the press. The position is in
  // viewport coordinates and has to be mapped to the screen.
  if (FViewport && aWatched == FViewport && anEvent->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(anEvent)->button() == Qt::RightButton && ShowRichTextPopup)
    ShowRichTextPopup(FViewport->mapToGlobal(static_cast<QMouseEvent*>(anEvent)->position().toPoint()));
  return TfrmBase::eventFilter(aWatched, anEvent);
}

void TfrmTopicEditor::ShowKindPage() {
  // The page kind is used directly as the page index, which is why the order of the addWidget
  // calls in the constructor matters.
  FPages->setCurrentIndex(static_cast<int>(FController->KindPage()));
  // setText does not emit editingFinished, so filling the boxes does not store the link again.
  FUrl->setText(FController->UrlLink());
  FFile->setText(FController->UrlFile());
}

void TfrmTopicEditor::ShowCaptions() {
  FHeaderKind->setText(FController->HeaderCaption());
  // MakeLink set the accessible name from the first caption, so it has to follow each new text.
  FHeaderKind->setAccessibleName(FHeaderKind->text());
  FFooterKind->setText(FController->FooterCaption());
  FFooterKind->setAccessibleName(FFooterKind->text());
}

void TfrmTopicEditor::ShowBreadcrumb() {
  ApplySettings();
  // Everything after the history buttons goes, then the path of the current topic.
  while (FPath->count() > 2) {
    // The items behind move up, so position 2 is taken each time. A path of three topics has two
    // buttons, three topics, two separators and a stretch, 8 items in all, and six are removed.
    QLayoutItem* item = FPath->takeAt(2);
    if (QWidget* w = item->widget()) {
      // The rebuild may have been started by a click on one of these buttons, so the widget is
      // hidden at once but deleted only later from the event loop. The layout item is separate
      // from the widget and belongs to the caller after takeAt.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const std::vector<app::TVlxBreadcrumbItem> items = FController->Breadcrumb();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      auto* separator = new QLabel(QStringLiteral("\u203A"), FBreadcrumb);
      FPath->addWidget(separator);
    }
    auto* button = new QToolButton(FBreadcrumb);
    button->setObjectName(QStringLiteral("btnTopicPath"));
    button->setText(items[i].Caption);
    button->setAccessibleName(items[i].Caption);
    button->setAutoRaise(true);
    // Without an icon list, or with a negative index, the button shows its text only.
    if (const TVlxIcons* icons = WindowIcons(); icons && items[i].IconIndex >= 0) {
      button->setIcon(icons->List(TVlxIconListKind::TopicIcons).Icon(items[i].IconIndex));
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    const QString id = items[i].Id;
    // The last item of the path is the current topic and is set in bold.
    const bool current = i + 1 == items.size();
    if (current) {
      QFont f = button->font();
      f.setBold(true);
      button->setFont(f);
    }
    connect(button, &QToolButton::clicked, this, [this, id] {
      Guarded("BreadCrumbTopicPathSelected", [&] {
        // A click on the topic already shown is ignored. The handler uses a copied id, since the
        // list of items ends with this method.
        if (id != FController->CurrentTopicId() && FController->OpenTopic) FController->OpenTopic(id, QString());
      });
    });
    FPath->addWidget(button);
  }
  FPath->addStretch(1);
  // Without this hook the history buttons keep the state they have.
  if (ActionEnabled) {
    FHistoryPrevious->setEnabled(ActionEnabled(FHistoryPrevious->objectName()));
    FHistoryNext->setEnabled(ActionEnabled(FHistoryNext->objectName()));
  }
}

void TfrmTopicEditor::ShowRuler() {
  // A hidden ruler is not kept up to date, so whoever shows it must call this method afterwards.
  if (!FRuler->isVisible()) return;
  const app::TVlxTopicEditor::TIndents i = FController->ParagraphIndents();
  FRuler->SetIndents({i.First, i.Left, i.Right, i.Tabs});
  // The document's origin and the ruler's left edge are both mapped to this frame, so their
  // difference is where the text column starts inside the ruler: 60 and 10 give an offset of 50.
  const QPoint origin = FView->viewport()->mapTo(this, FView->ToViewport(QPointF(0, 0)).toPoint());
  const QPoint ruler = FRuler->mapTo(this, QPoint(0, 0));
  FRuler->SetColumn(app::TVlxTopicEditor::TextWidth, origin.x() - ruler.x(), FView->Zoom());
}

void TfrmTopicEditor::ApplySettings() {
  const bool crumbs = FController->ShowBreadcrumb();
  FBreadcrumb->setVisible(crumbs);
  FBreadcrumb->setEnabled(crumbs);
  // Visibility is set before ShowRuler, which would otherwise return early and leave a newly shown
  // ruler with old indents.
  FRuler->setVisible(FController->ShowRuler());
  ShowRuler();
}

void TfrmTopicEditor::ApplyZoom(int aPercent) {
  // Zero and negative percentages are ignored and the last zoom stays; 150 becomes a factor of
  // 1.5.
  if (aPercent <= 0) return;
  FView->SetZoom(aPercent / 100.0);
  ShowRuler();
}

void TfrmTopicEditor::ContentShown() {
  FDamaged->setVisible(FController->Damaged());
  // The view is told of the new document before it is asked to scroll to the caret in it. An empty
  // document, or no current topic, leaves the scrolling out.
  FView->DocumentChanged();
  if (FEditor->RVData().ItemCount() > 0 && FController->CurrentTopicId().size() > 0) FView->ScrollToCaret();
  ShowRuler();
}

void TfrmTopicEditor::PopUpBelow(QMenu& aMenu, QWidget* aLabel) {
  // The menu opens at the label's lower left corner. popup returns at once, so the choice is
  // handled later by the entry's own handler.
  aMenu.popup(aLabel->mapToGlobal(QPoint(0, aLabel->height())));
}

void TfrmTopicEditor::ChooseTopicFile() {
  app::TVlxFileDialogRequest request;
  request.DefaultExt = QStringLiteral("txt");
  request.Filter = app::TopicFileDialogFilter();
  request.FilterIndex = 1;
  // A ChooseFile hook takes the place of the dialog. An empty result changes neither the box nor
  // the topic.
  const QString chosen = ChooseFile ? ChooseFile(request) : TVlxGeneralDialogs(this).ChooseOpenFile(request);
  if (chosen.isEmpty()) return;
  FFile->setText(chosen);
  // Setting the text emits no editingFinished, so the path has to be stored explicitly.
  FController->SetUrlFile(chosen);
}

void TfrmTopicEditor::ShowAutoCompletion(const QString& aWord) {
  std::unique_ptr<app::IVlxAutoCompletionSource> source = FController->AutoCompletionSource();
  if (!source || FEditor->ReadOnly) return;
  // The popup is made on first use and kept for later words; the top-level window is its parent.
  if (!FAutoCompletion) FAutoCompletion = new TVlxAutoCompletionPopup(window());
  FAutoCompletion->ShowAutoCompleteFor(FView, aWord, *source, [this](const app::TVlxAutoCompletionAction& anAction) {
    Guarded("DoOnAutoCompletionNeeded", [&] { FController->AutoCompletionDone(anAction); });
  });
}

bool TfrmTopicEditor::FromLibraryTree(QObject* aSource) const {
  auto* source = qobject_cast<QWidget*>(aSource);
  QWidget* tree = LibraryTree ? LibraryTree() : nullptr;
  // A drag may name the tree itself or a child such as its viewport as its source, so both count.
  // A source that is no widget, or a missing tree, gives false.
  return source && tree && (source == tree || tree->isAncestorOf(source));
}

// Sent as a message to all forms instead of a direct call, so other forms can store their pending
// link edits too; this frame's part is in HandleVlxMessage.
void TfrmTopicEditor::PostLinkEdits() { services::SendMessageToAllForms(app::CMsgCommitTopicLink, 0, 0); }

}  // namespace vlx::ui
