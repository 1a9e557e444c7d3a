/*
 * Holds the state of the hyperlink dialog and converts it from and to a hyperlink string. Setup
 * decodes the request's target into the fields F, Shown then focuses the remembered topic and
 * anchor, and the window's input methods change F and call Notify. Accept validates the current
 * page and lets BuildLink encode it into FTarget, using the same Param1 and Param2 meanings that
 * Setup reads. Setup has to come before Shown, because it fills the topic tree and the node to
 * focus. A temporary editor, kept for the object's lifetime, loads topics to list their anchors.
 */
#include "app/hyperlink/hyperlink_editor.h"

#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "app/trees/tree_models.h"
#include "data/connection/data_connection.h"
#include "data/fixed_ids.h"
#include "data/session/data_session.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/hyperlinks.h"
#include "editing/vlx_editor.h"
#include "platform/rtl/warnings.h"

namespace vlx::app {

namespace {

// Besides the root topic's id, the other id for which LoadAnchors loads no content.
constexpr char16_t kParentOfRootsId[] = u"B83B441ACA1447F09375D76FE462A435";
// The preselected style for a new link, and the fallback when a wanted template is not in the
// collection.
const QString kHyperlinkStyle = QStringLiteral("Hyperlink");

// The data-aware controls suspended for a scope; nothing without a data connection.
class THyperlinkControlsLock {
 public:
  explicit THyperlinkControlsLock(data::TVlxDataSession& aSession) : FConnection(aSession.modDataConnection) {
    if (FConnection) FConnection->BeginUpdateDataControls(data::dcgAll);
  }
  ~THyperlinkControlsLock() {
    if (FConnection) FConnection->EndUpdateDataControls(data::dcgAll);
  }
  // A copy would call EndUpdateDataControls a second time for one BeginUpdateDataControls.
  THyperlinkControlsLock(const THyperlinkControlsLock&) = delete;
  THyperlinkControlsLock& operator=(const THyperlinkControlsLock&) = delete;

 private:
  data::TmodDataConnection* FConnection;
};

// Turns the exception of a session that cannot give its editing part into nullptr. The destructor
// relies on this too, since an exception leaving a destructor ends the program.
editing::TVlxEditor* EditorHelper(data::TVlxDataSession& aSession) {
  try {
    return editing::EditingPartOf(aSession).VlxEditor;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

TVlxHyperlinkEditor::TVlxHyperlinkEditor(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates,
                                         const QAbstractItemModel* aContents, THost aHost)
    : FSession(aSession), FStyleTemplates(aStyleTemplates), FContents(aContents), FHost(std::move(aHost)) {
  // Without a helper the temporary editor stays null, and each topic is then shown as having no
  // anchors.
  if (editing::TVlxEditor* helper = EditorHelper(FSession)) FTemporaryEditor = helper->CreateTemporaryEditor();
}

TVlxHyperlinkEditor::~TVlxHyperlinkEditor() {
  if (FTemporaryEditor)
    if (editing::TVlxEditor* helper = EditorHelper(FSession)) helper->DestroyTemporaryEditor(FTemporaryEditor);
}

QString TVlxHyperlinkEditor::NavigationCaption(TVlxNavigationChoice aChoice) {
  switch (aChoice) {
    case TVlxNavigationChoice::Default: return QStringLiteral("Default topic");
    case TVlxNavigationChoice::First: return QStringLiteral("First topic");
    case TVlxNavigationChoice::Last: return QStringLiteral("Last topic");
    case TVlxNavigationChoice::Parent: return QStringLiteral("Parent topic");
    case TVlxNavigationChoice::Previous: return QStringLiteral("Previous topic");
    case TVlxNavigationChoice::Next: return QStringLiteral("Next topic");
    case TVlxNavigationChoice::None: break;
  }
  return {};
}

// These keywords are stored in the hyperlink string and matched again by Setup, so changing one
// would stop existing links from being recognised. None has no keyword, and BuildLink refuses it
// before asking.
QString TVlxHyperlinkEditor::NavigationKeyword(TVlxNavigationChoice aChoice) {
  switch (aChoice) {
    case TVlxNavigationChoice::Default: return QStringLiteral("default");
    case TVlxNavigationChoice::First: return QStringLiteral("first");
    case TVlxNavigationChoice::Last: return QStringLiteral("last");
    case TVlxNavigationChoice::Parent: return QStringLiteral("parent");
    case TVlxNavigationChoice::Previous: return QStringLiteral("previous");
    case TVlxNavigationChoice::Next: return QStringLiteral("next");
    case TVlxNavigationChoice::None: break;
  }
  return {};
}

void TVlxHyperlinkEditor::Notify() {
  if (Changed) Changed();
}

void TVlxHyperlinkEditor::FillTopics() {
  if (FContents) {
    FTopics.SetNodes(TVlxHyperlinkTopicTree::CopyOf(*FContents));
  } else if (FSession.modDataConnection) {
    // The model lives only in this block, so the tree gets a copy of its nodes rather than a
    // reference to it.
    const TVlxTopicTreeModel contents(*FSession.modDataConnection);
    FTopics.SetNodes(TVlxHyperlinkTopicTree::CopyOf(contents));
  } else {
    FTopics.SetNodes({});
  }
}

// Chooses the style to preselect, then lists the template names. A new link, or one without a
// target, starts from "Hyperlink"; an existing link takes the caret's template, or the action's
// when the caret has none. A name not found falls back to "Hyperlink", which is added to the
// shared templates if they lack it.
void TVlxHyperlinkEditor::FillStyles(const TVlxHyperlinkRequest& aRequest) {
  F.Styles.clear();
  F.StyleIndex = -1;
  if (!FStyleTemplates) return;
  model::TZVStyleTemplateCollection& templates = FStyleTemplates->StyleTemplates();
  QString name = kHyperlinkStyle;
  if (!aRequest.InsertNew && !aRequest.Target.isEmpty()) {
    name = aRequest.CaretStyleTemplateName;
    if (name.isEmpty() && aRequest.HasAction) name = aRequest.ActionStyleTemplateName;
  }
  if (!templates.FindItemByName(name)) {
    name = kHyperlinkStyle;
    if (!templates.FindItemByName(name)) {
      model::TZVStyleTemplate& added = templates.Add();
      model::MakeStandardStyleTemplate(model::TZVStandardStyle::zvssnHyperlink, -1, added, FStyleTemplates);
      added.SetQuickAccess(false);
      // Read back from the template, so the search below uses the name it really got.
      name = added.Name();
    }
  }
  for (int i = 0; i < templates.Count(); ++i) F.Styles << templates[i].Name();
  // Sorting separates list positions from template indexes, which is why the result is handed out
  // by name. Templates "Normal", "Hyperlink", "body" are listed as body, Hyperlink, Normal, and
  // "Hyperlink" gets StyleIndex 1.
  std::stable_sort(F.Styles.begin(), F.Styles.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  F.StyleIndex = F.Styles.indexOf(name);
  if (F.StyleIndex < 0 && !F.Styles.isEmpty()) F.StyleIndex = 0;
}

// Starts from default fields, so nothing of an earlier link remains. The topic tree is filled
// before the target is decoded, because a topic link is looked up in it. Changed may fire several
// times on the way, through the input methods used here; the last Notify reports the finished
// state.
void TVlxHyperlinkEditor::Setup(const TVlxHyperlinkRequest& aRequest) {
  F = TVlxHyperlinkFields{};
  FHasAction = aRequest.HasAction;
  // An existing link's text counts as the user's own, so Follow does not replace it while the
  // target is being loaded.
  FUserEditedText = !aRequest.InsertNew;
  FClearLink = false;
  FNodeToFocus.clear();
  FAnchorToFocus.clear();
  // Kept as the result for a cleared link, where Accept does not take over the displayed text.
  FText = aRequest.Text;
  FTarget = aRequest.Target;
  // 1. The text, style and clear controls only with an action.
  F.TextVisible = F.StyleVisible = F.ClearLinkVisible = aRequest.HasAction;
  // 2. The topic tree; 3. the styles.
  FillTopics();
  FillStyles(aRequest);
  // 4. New or existing link.
  if (aRequest.InsertNew) {
    F.Caption = QStringLiteral("Insert hyperlink");
    F.TextEnabled = true;
    F.DisplayedText.clear();
    F.ClearLinkEnabled = false;
    F.Page = TVlxHyperlinkPage::Topic;
  } else {
    F.Caption = QStringLiteral("Edit hyperlink");
    F.TextEnabled = false;
    F.DisplayedText = aRequest.Text;
    F.ClearLinkEnabled = true;
  }
  // 5. The target's kind chooses the page and fills it.
  if (!aRequest.Target.isEmpty()) {
    // A target makes the link clearable even when the request says InsertNew.
    F.ClearLinkEnabled = true;
    editing::TVlxHyperlinkInfo info;
    editing::GetHyperlinkInfoFromString(aRequest.Target, info);
    switch (info.Kind) {
      case editing::TVlxHyperlinkKind::vlkTopic:
        F.Page = TVlxHyperlinkPage::Topic;
        // Only remembered here; Shown focuses it after the current frame is saved. A topic missing
        // from the tree leaves this empty, and Shown then ignores the anchor as well.
        FNodeToFocus = FTopics.IndexOfId(info.Param1).isValid() ? info.Param1 : QString();
        FAnchorToFocus = info.Param2;
        break;
      case editing::TVlxHyperlinkKind::vlkNavigation: {
        F.Page = TVlxHyperlinkPage::Navigation;
        const QString where = info.Param1.toLower();
        for (TVlxNavigationChoice choice :
             {TVlxNavigationChoice::Default, TVlxNavigationChoice::First, TVlxNavigationChoice::Last,
              TVlxNavigationChoice::Parent, TVlxNavigationChoice::Previous, TVlxNavigationChoice::Next})
          if (where == NavigationKeyword(choice)) ChooseNavigation(choice);
        // "previous" with "sibling" checks only the Previous box; with any other keyword both
        // boxes stay unchecked.
        const bool sibling = info.Param2.toLower() == u"sibling";
        if (where == u"previous") F.PreviousSibling = sibling;
        if (where == u"next") F.NextSibling = sibling;
        break;
      }
      case editing::TVlxHyperlinkKind::vlkInternetMail:
        F.Page = TVlxHyperlinkPage::Internet;
        // An address the pattern refuses but the dialog accepted ("mailto:a") is shown as one too,
        // so that its subject is not lost when the link is edited again.
        if (editing::IsEmailLink(info.Param1) || info.Param1.startsWith(QStringLiteral("mailto:"))) {
          ChooseEmailLink(true);
          EditEmailAddress(info.Param1.mid(7));
          F.EmailSubject = info.Param2;
        } else {
          ChooseEmailLink(false);
          EditUrl(info.Param1);
          F.NewWindow = info.Param2.toLower() == u"blank";
        }
        break;
      case editing::TVlxHyperlinkKind::vlkFile:
        F.Page = TVlxHyperlinkPage::File;
        EditFilePath(info.Param1);
        F.RelativePath = info.Param2.toLower() == u"relative";
        break;
    }
  }
  Notify();
}

void TVlxHyperlinkEditor::Shown() {
  // Has to come before FocusTopic, which loads the topic's content to list its anchors.
  if (FHost.SaveCurrentFrame) FHost.SaveCurrentFrame();
  if (FHost.LockContentsTree) FHost.LockContentsTree(true);
  FClearLink = false;
  FTopics.ExpandAll();
  if (!FNodeToFocus.isEmpty()) {
    FocusTopic(FNodeToFocus);
    if (!FAnchorToFocus.isEmpty()) {
      // FocusTopic has just reset the choice to entry 0, so the anchor is selected afterwards. One
      // that is no longer in the list leaves entry 0 chosen.
      const int at = F.Anchors.indexOf(FAnchorToFocus);
      if (at >= 0) F.AnchorIndex = at;
    }
  }
  Notify();
}

void TVlxHyperlinkEditor::Hidden() {
  // Undoes the lock taken in Shown, so the two calls have to come in pairs.
  if (FHost.LockContentsTree) FHost.LockContentsTree(false);
}

void TVlxHyperlinkEditor::Closed() {
  // Without this, showing the dialog again without a new Setup would jump back to the old topic.
  FNodeToFocus.clear();
  FAnchorToFocus.clear();
}

void TVlxHyperlinkEditor::ChoosePage(TVlxHyperlinkPage aPage) {
  F.Page = aPage;
  Notify();
}

void TVlxHyperlinkEditor::Follow(const QString& aText) {
  // The text follows other inputs only for a link whose text the user has not typed and may still
  // edit.
  if (!FUserEditedText && F.TextEnabled) F.DisplayedText = aText;
}

// Loads the topic into the temporary editor and collects its anchors. Entry 0 is a placeholder in
// either case, so a real anchor has index 1 or more: anchors a and b give three entries, with b at
// index 2. Ids that stand for no topic skip the loading and get the "No anchors" entry.
void TVlxHyperlinkEditor::LoadAnchors(const QString& aTopicId) {
  F.Anchors.clear();
  const bool projectNode = aTopicId.isEmpty() || aTopicId == QString::fromUtf16(data::RootTopicId) ||
                           aTopicId == QString::fromUtf16(kParentOfRootsId);
  QStringList anchors;
  if (!projectNode && FTemporaryEditor) {
    THyperlinkControlsLock lock(FSession);
    editing::TVlxEditor& helper = *EditorHelper(FSession);
    // The same editor serves topic after topic, so the previous content has to go first or its
    // anchors would be listed again.
    helper.Clear(FTemporaryEditor);
    // Only there to receive the load's warnings; they are dropped with the scope.
    rtl::TReadWarnings warnings;
    helper.InsertTopicContent(FTemporaryEditor, aTopicId, warnings);
    anchors = helper.GetAnchorList(FTemporaryEditor);
  }
  if (anchors.isEmpty()) {
    F.Anchors << QString::fromLatin1(NoAnchors);
    F.AnchorsEnabled = false;
  } else {
    F.Anchors << QString::fromLatin1(NoAnchor) << anchors;
    F.AnchorsEnabled = true;
  }
  F.AnchorIndex = 0;
}

// An id not in the tree empties FocusedTopic but leaves the displayed text and the anchor list as
// they were.
void TVlxHyperlinkEditor::FocusTopic(const QString& aTopicId) {
  const QModelIndex node = FTopics.IndexOfId(aTopicId);
  F.FocusedTopic = node.isValid() ? aTopicId : QString();
  if (node.isValid()) {
    Follow(FTopics.CaptionOf(node));
    LoadAnchors(aTopicId);
  }
  Notify();
}

void TVlxHyperlinkEditor::ChooseAnchor(int anIndex) {
  // An index out of range is ignored, and the Notify that follows lets the window show the kept
  // choice again.
  if (anIndex >= 0 && anIndex < F.Anchors.size()) F.AnchorIndex = anIndex;
  Notify();
}

// After Next and then First, the Next box stays enabled and keeps its check, yet BuildLink writes
// "sibling" only when the choice itself is Previous or Next.
void TVlxHyperlinkEditor::ChooseNavigation(TVlxNavigationChoice aChoice) {
  F.Navigation = aChoice;
  // "Previous topic" enables its sibling box, "Next topic" its own; the others leave them.
  if (aChoice == TVlxNavigationChoice::Previous || aChoice == TVlxNavigationChoice::Next) {
    F.PreviousSiblingEnabled = aChoice == TVlxNavigationChoice::Previous;
    F.NextSiblingEnabled = !F.PreviousSiblingEnabled;
  }
  Follow(NavigationCaption(aChoice));
  Notify();
}

void TVlxHyperlinkEditor::SetPreviousSibling(bool isChecked) {
  F.PreviousSibling = isChecked;
  Notify();
}

void TVlxHyperlinkEditor::SetNextSibling(bool isChecked) {
  F.NextSibling = isChecked;
  Notify();
}

void TVlxHyperlinkEditor::ChooseEmailLink(bool isEmail) {
  // Only the flag changes: the URL and the e-mail address are both kept, and BuildLink reads the
  // one it selects.
  F.EmailLink = isEmail;
  Notify();
}

void TVlxHyperlinkEditor::EditUrl(const QString& aText) {
  // Stored as typed, so the window's text does not change under the user; BuildLink trims its own
  // copy.
  F.Url = aText;
  Follow(aText);
  Notify();
}

void TVlxHyperlinkEditor::SetNewWindow(bool isChecked) {
  F.NewWindow = isChecked;
  Notify();
}

void TVlxHyperlinkEditor::EditEmailAddress(const QString& aText) {
  F.EmailAddress = aText;
  Follow(aText);
  Notify();
}

void TVlxHyperlinkEditor::EditEmailSubject(const QString& aText) {
  F.EmailSubject = aText;
  Notify();
}

void TVlxHyperlinkEditor::EditFilePath(const QString& aText) {
  F.FilePath = aText;
  Follow(aText);
  Notify();
}

void TVlxHyperlinkEditor::SetRelativePath(bool isChecked) {
  F.RelativePath = isChecked;
  Notify();
}

void TVlxHyperlinkEditor::BrowseFile() {
  if (!FHost.ChooseOpenFile) return;
  TVlxFileDialogRequest request;
  request.Filter = QStringLiteral("All Files  (*.*)|*.*");
  request.FilterIndex = 1;
  const QString file = FHost.ChooseOpenFile(request);
  // Goes through EditFilePath so the displayed text follows the chosen file; cancelling leaves the
  // path unchanged.
  if (!file.isEmpty()) EditFilePath(file);
}

void TVlxHyperlinkEditor::TypeDisplayedText(const QString& aText) {
  F.DisplayedText = aText;
  // Stays set until the next Setup, even if the user empties the text again.
  FUserEditedText = true;
  Notify();
}

void TVlxHyperlinkEditor::ChooseStyle(int anIndex) {
  if (anIndex >= 0 && anIndex < F.Styles.size()) F.StyleIndex = anIndex;
  Notify();
}

QString TVlxHyperlinkEditor::ResultStyleName() const {
  // The styles are listed without an action too, so FHasAction decides whether a name is returned.
  // The bounds also cover the -1 left when there are no templates.
  return FHasAction && F.StyleIndex >= 0 && F.StyleIndex < F.Styles.size() ? F.Styles[F.StyleIndex] : QString();
}

bool TVlxHyperlinkEditor::ClearLink() {
  if (NotifyDialogUser(QStringLiteral("Are you sure you want to clear the link associated with the selected text ?"),
                       services::TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo) != mrYes)
    return false;
  // Set before Accept, which then skips the page checks; an incomplete page cannot stop a link
  // from being cleared.
  FClearLink = true;
  return Accept();
}

// Checks and encodes only the current page; input on the other pages is ignored. The one output
// parameter holds the link on success and the error text on failure, so the return value has to be
// read first.
bool TVlxHyperlinkEditor::BuildLink(QString& aTargetOrError) const {
  editing::TVlxHyperlinkInfo info;
  switch (F.Page) {
    case TVlxHyperlinkPage::Topic: {
      const QModelIndex node = FTopics.IndexOfId(F.FocusedTopic);
      // A top-level node is refused like a missing one, although it can be focused in the tree.
      if (!node.isValid() || FTopics.IsTopLevel(node)) {
        aTargetOrError = QStringLiteral("No topic or invalid topic selection. Please select a topic to link to.");
        return false;
      }
      info.Kind = editing::TVlxHyperlinkKind::vlkTopic;
      info.Param1 = F.FocusedTopic;
      // Index 0 is the placeholder, so choosing it leaves Param2 empty and the link goes to the
      // topic as a whole.
      if (F.AnchorIndex > 0 && F.AnchorIndex < F.Anchors.size()) info.Param2 = F.Anchors[F.AnchorIndex];
      break;
    }
    case TVlxHyperlinkPage::Navigation:
      if (F.Navigation == TVlxNavigationChoice::None) {
        aTargetOrError = QStringLiteral("No navigation option has been selected. Please select a navigation item.");
        return false;
      }
      info.Kind = editing::TVlxHyperlinkKind::vlkNavigation;
      info.Param1 = NavigationKeyword(F.Navigation);
      if ((F.Navigation == TVlxNavigationChoice::Previous && F.PreviousSibling) ||
          (F.Navigation == TVlxNavigationChoice::Next && F.NextSibling))
        info.Param2 = QStringLiteral("sibling");
      break;
    case TVlxHyperlinkPage::Internet:
      if (!F.EmailLink && F.Url.isEmpty()) {
        aTargetOrError = QStringLiteral("The Internet link provided is empty. Please specify an Internet link.");
        return false;
      }
      if (F.EmailLink && F.EmailAddress.isEmpty()) {
        aTargetOrError = QStringLiteral("The e-mail address provided is empty. Please specify an e-mail address.");
        return false;
      }
      info.Kind = editing::TVlxHyperlinkKind::vlkInternetMail;
      if (!F.EmailLink) {
        info.Param1 = F.Url.trimmed();
        if (F.NewWindow) info.Param2 = QStringLiteral("blank");
      } else {
        info.Param1 = (QStringLiteral("mailto:") + F.EmailAddress).trimmed();
        info.Param2 = F.EmailSubject;
      }
      break;
    case TVlxHyperlinkPage::File:
      if (F.FilePath.isEmpty()) {
        aTargetOrError = QStringLiteral("The file path specified is empty. Please specify a file path.");
        return false;
      }
      info.Kind = editing::TVlxHyperlinkKind::vlkFile;
      info.Param1 = F.FilePath.trimmed();
      if (F.RelativePath) info.Param2 = QStringLiteral("relative");
      break;
  }
  aTargetOrError = editing::SetHyperlinkInfoToString(info);
  return true;
}

QString TVlxHyperlinkEditor::Validate() const {
  // Clearing needs neither a text nor a complete page, so this comes before the other checks.
  if (FClearLink) return {};
  // The text check only where the text box shows (not for the image map editor).
  if (FHasAction && F.TextEnabled && F.DisplayedText.trimmed().isEmpty())
    return QStringLiteral("The displayed text field is empty. Please enter a text to be displayed for the new link.");
  // Built into a local string, so validating does not touch FTarget.
  QString result;
  return BuildLink(result) ? QString() : result;
}

bool TVlxHyperlinkEditor::Accept() {
  if (FClearLink) {
    // The empty target tells ApplyHyperlink to remove the link, while FText still holds the text
    // given to Setup.
    FTarget.clear();
    return true;
  }
  if (const QString error = Validate(); !error.isEmpty()) {
    NotifyDialogUser(error, services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  FText = F.DisplayedText.trimmed();
  // Cannot fail here, since Validate has just built the same fields; on a failure it would have
  // put the error text into FTarget.
  BuildLink(FTarget);
  return true;
}

}  // namespace vlx::app
