// The hyperlink dialog without a window: the link being created or edited (a topic and one of its
// anchors, a navigation target, an Internet or e-mail address, a file), its displayed text and the
// style template it gets. Set up from the hyperlink string by its kind (editing/hyperlinks.h), the
// fields follow the window's inputs (the displayed text follows the topic, address, path or
// navigation choice until the user types in it), and OK checks the shown page and builds the
// string. The window reads the fields after each input (Changed). Errors and the clear-link question
// go through the user-notification service. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/hyperlink/hyperlink_topic_tree.h"
#include "app/project_controller.h"

class QAbstractItemModel;

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::app {

enum class TVlxHyperlinkPage { Topic, Navigation, Internet, File };
enum class TVlxNavigationChoice { None, Default, First, Last, Parent, Previous, Next };

// What the caller hands the dialog.
struct TVlxHyperlinkRequest {
  // Called by the insert-hyperlink action: the displayed text, the style and "Clear link" shown.
  bool HasAction = false;
  bool InsertNew = true;
  QString Text;
  // A hyperlink string; empty for none.
  QString Target;
  // The style template at the caret of the default editor, and the action's style template.
  QString CaretStyleTemplateName;
  QString ActionStyleTemplateName;
};

// The dialog's controls, as the window shows them.
struct TVlxHyperlinkFields {
  QString Caption;
  TVlxHyperlinkPage Page = TVlxHyperlinkPage::Topic;
  bool TextVisible = false;
  bool TextEnabled = true;
  QString DisplayedText;
  bool StyleVisible = false;
  QStringList Styles;
  int StyleIndex = -1;
  bool ClearLinkVisible = false;
  bool ClearLinkEnabled = false;
  // Topic page: the focused node, the anchor list and its choice.
  QString FocusedTopic;
  QStringList Anchors;
  int AnchorIndex = -1;
  bool AnchorsEnabled = false;
  // Navigation page.
  TVlxNavigationChoice Navigation = TVlxNavigationChoice::Default;
  bool PreviousSibling = false;
  bool NextSibling = false;
  bool PreviousSiblingEnabled = false;
  bool NextSiblingEnabled = false;
  // Internet page: "Internet link :" or "E-mail address :".
  bool EmailLink = false;
  QString Url;
  bool NewWindow = false;
  QString EmailAddress;
  QString EmailSubject;
  // File page.
  QString FilePath;
  bool RelativePath = false;
};

class TVlxHyperlinkEditor {
 public:
  // The main window's side; an unset member does nothing (no file is chosen).
  struct THost {
    // The current page frame's edited content into the project (so its anchors are current).
    std::function<void()> SaveCurrentFrame;
    // The main window's contents tree disabled and its changes locked (true), or back (false).
    std::function<void(bool isLocked)> LockContentsTree;
    // The open dialog; the chosen file, empty when cancelled.
    std::function<QString(const TVlxFileDialogRequest&)> ChooseOpenFile;
  };

  // aStyleTemplates: the shared style templates (the project controller's); nullptr: none.
  // aContents: the main window's topic tree to copy; nullptr: a tree over the session's topics.
  TVlxHyperlinkEditor(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates,
                      const QAbstractItemModel* aContents = nullptr, THost aHost = {});
  ~TVlxHyperlinkEditor();
  TVlxHyperlinkEditor(const TVlxHyperlinkEditor&) = delete;
  TVlxHyperlinkEditor& operator=(const TVlxHyperlinkEditor&) = delete;

  static constexpr const char* NoAnchors = "No anchors in this topic";
  static constexpr const char* NoAnchor = "Do not link to any anchor";

  // The fields from the request; the topic tree copied again.
  void Setup(const TVlxHyperlinkRequest& aRequest);
  const TVlxHyperlinkFields& Fields() const { return F; }
  TVlxHyperlinkTopicTree& Topics() { return FTopics; }
  // After every change of the fields.
  std::function<void()> Changed;

  // --- the window's events ---
  // Shown: the frame saved, the contents tree locked, the topic tree expanded, the node and anchor
  // to focus chosen. Hidden: the contents tree back. Closed: the node and anchor to focus forgotten.
  void Shown();
  void Hidden();
  void Closed();
  void ChoosePage(TVlxHyperlinkPage aPage);
  // The topic tree's focused node ('' for none): the displayed text and the anchors follow.
  void FocusTopic(const QString& aTopicId);
  void ChooseAnchor(int anIndex);
  void ChooseNavigation(TVlxNavigationChoice aChoice);
  void SetPreviousSibling(bool isChecked);
  void SetNextSibling(bool isChecked);
  void ChooseEmailLink(bool isEmail);
  void EditUrl(const QString& aText);
  void SetNewWindow(bool isChecked);
  void EditEmailAddress(const QString& aText);
  void EditEmailSubject(const QString& aText);
  void EditFilePath(const QString& aText);
  void SetRelativePath(bool isChecked);
  void BrowseFile();
  // Typed by the user: the text no longer follows the other fields.
  void TypeDisplayedText(const QString& aText);
  void ChooseStyle(int anIndex);
  // "Clear link": true when the user confirms (the dialog then closes with OK).
  bool ClearLink();
  // OK: true when the dialog may close; a failed check is shown and keeps it open.
  bool Accept();
  // The first failure of OK's checks, in their order; empty when none.
  QString Validate() const;

  // --- the results after OK ---
  const QString& ResultText() const { return FText; }
  const QString& ResultTarget() const { return FTarget; }
  // The chosen style template's name (with an action); empty for none.
  QString ResultStyleName() const;
  bool ClearLinkChosen() const { return FClearLink; }

  // The caption of a navigation choice ("Default topic", ...) and its keyword ("default", ...).
  static QString NavigationCaption(TVlxNavigationChoice aChoice);
  static QString NavigationKeyword(TVlxNavigationChoice aChoice);

 private:
  void FillTopics();
  void FillStyles(const TVlxHyperlinkRequest& aRequest);
  void LoadAnchors(const QString& aTopicId);
  void Follow(const QString& aText);
  void Notify();
  // The link of the shown page; false with the error text when its check fails.
  bool BuildLink(QString& aTargetOrError) const;

  data::TVlxDataSession& FSession;
  model::TZVStyle* FStyleTemplates;
  const QAbstractItemModel* FContents;
  THost FHost;
  TVlxHyperlinkFields F;
  TVlxHyperlinkTopicTree FTopics;
  editing::TCustomZediVeruEdit* FTemporaryEditor = nullptr;
  bool FHasAction = false;
  bool FUserEditedText = false;
  bool FClearLink = false;
  QString FNodeToFocus;
  QString FAnchorToFocus;
  QString FText;
  QString FTarget;
};

}  // namespace vlx::app
