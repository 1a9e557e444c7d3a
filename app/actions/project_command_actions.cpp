/*
 * Describes the project commands as one constant table and turns each row into an action of a
 * list. Registration binds a row's rule and function to the command object, so the idle pass asks
 * that object whether an action is enabled and Execute calls back into it. A second table maps the
 * keys of the project trees to action names from the first, which a caller can then look up in the
 * list. Both tables are searched from the top, and the first matching row wins.
 */
#include "app/actions/project_command_actions.h"

#include "app/actions/action_images.h"

namespace vlx::app {

namespace {

using R = TVlxCommandRule;
using C = TVlxProjectCommands;

// One row per action. The rows hold constants and a plain function pointer, so the table refers to
// no command object; that object comes in at registration.
struct TCommandAction {
  const char* Name;
  const char* Caption;
  // 0 stands for no shortcut, and registration then leaves the action without one.
  std::uint16_t ShortCut;
  // Rows with the same number other than 0 exclude each other when checked. The topic kinds share
  // 10, the headers 199, the footers 198 and the visibility choices 17, so a new group needs a
  // number not yet used in the list.
  int GroupIndex;
  R Rule;
  // The lambdas in the table capture nothing, which is what lets them convert to this pointer
  // type. What they work on has to arrive as the argument.
  void (*Run)(C&);
};

// Combines the Ctrl flag with the character code of the key, given as a capital letter: Ctrl('K')
// is scCtrl | 'K'. The cast is needed because the operands of | are promoted to int.
constexpr std::uint16_t Ctrl(char aKey) { return std::uint16_t(services::scCtrl | aKey); }

// In the order the general module lists them.
const TCommandAction CommandActions[] = {
    {"actnTocAdd", "Add topic", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddTopic(TVlxTopicAddMode::Add); }},
    {"actnTocAddChild", "Add child topic", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddTopic(TVlxTopicAddMode::AddChild); }},
    {"actnTocAddBefore", "Add before selected topic", 0, 0, R::TopicSelected,
     [](C& c) { c.AddTopic(TVlxTopicAddMode::AddBefore); }},
    {"actnTocAddAfter", "Add after selected topic", 0, 0, R::TopicSelected,
     [](C& c) { c.AddTopic(TVlxTopicAddMode::AddAfter); }},
    {"actnTocDelete", "Delete", 0, 0, R::TopicSelected, [](C& c) { c.DeleteTopics(); }},
    {"actnTocRename", "Rename", 0, 0, R::TopicsSelected, [](C& c) { c.RenameTopic(); }},
    {"actnMoveUp", "Move up", 0, 0, R::TopicSelected, [](C& c) { c.MoveTopics(TVlxTopicMove::Up); }},
    {"actnMoveDown", "Move down", 0, 0, R::TopicSelected, [](C& c) { c.MoveTopics(TVlxTopicMove::Down); }},
    {"actnMoveLeft", "Move left", 0, 0, R::TopicSelected, [](C& c) { c.MoveTopics(TVlxTopicMove::Left); }},
    {"actnMoveRight", "Move right", 0, 0, R::TopicSelected, [](C& c) { c.MoveTopics(TVlxTopicMove::Right); }},
    {"actnTocSetDefaultIcon", "Restore default icon", 0, 0, R::TopicsSelected, [](C& c) { c.SetDefaultIcon(); }},
    {"actnTopicNormal", "Normal topic", 0, 10, R::Always, [](C& c) { c.SetTopicKind(0); }},
    {"actnTopicEmpty", "Empty topic", 0, 10, R::Always, [](C& c) { c.SetTopicKind(1); }},
    {"actnTopicLinkUrl", "Show external URL", 0, 10, R::Always, [](C& c) { c.SetTopicKind(2); }},
    {"actnTopicLinkFile", "Include external file", 0, 10, R::Always, [](C& c) { c.SetTopicKind(3); }},
    {"actnTopicHeaderDefault", "Display topic title", 0, 199, R::Always, [](C& c) { c.SetTopicHeaderKind(0); }},
    {"actnTopicHeaderCustom", "Display custom text :", 0, 199, R::Always, [](C& c) { c.SetTopicHeaderKind(1); }},
    {"actnTopicHeaderHidden", "Hide the header", 0, 199, R::Always, [](C& c) { c.SetTopicHeaderKind(2); }},
    {"actnTopicFooterDefault", "Display project copyright", 0, 198, R::Always, [](C& c) { c.SetTopicFooterKind(0); }},
    {"actnTopicFooterCustom", "Display custom text", 0, 198, R::Always, [](C& c) { c.SetTopicFooterKind(1); }},
    {"actnTopicFooterHidden", "Hide the footer", 0, 198, R::Always, [](C& c) { c.SetTopicFooterKind(2); }},
    {"actnTopicVisible", "Visible", 0, 17, R::Always, [](C& c) { c.SetTopicVisibility(0); }},
    {"actnTopicHiddenInToc", "Hidden in table of contents", 0, 17, R::Always, [](C& c) { c.SetTopicVisibility(1); }},
    {"actnTopicHidden", "Hidden", 0, 17, R::Always, [](C& c) { c.SetTopicVisibility(2); }},
    {"actnTopicIncludedInBuildAll", "All Builds", 0, 0, R::TopicSelected, [](C& c) { c.IncludeInAllBuilds(); }},
    {"actnTopicCustomPropertyAdd", "Add custom property", 0, 0, R::TopicOrProjectSelected,
     [](C& c) { c.AddCustomProperty(); }},
    {"actnTopicCustomPropertyDelete", "Delete custom property", 0, 0, R::CustomPropertySelected,
     [](C& c) { c.DeleteCustomProperty(); }},
    {"actnTopicCustomPropertyRename", "Rename custom property", 0, 0, R::CustomPropertySelected,
     [](C& c) { c.RenameCustomProperty(); }},
    {"actnTocExtendedView", "Compact / Extended view", 0, 0, R::ProjectIsOpen, [](C& c) { c.ToggleTocExtendedView(); }},
    {"actnTopicStats", "Topic Stats", 0, 0, R::ProjectIsOpen, [](C& c) { c.RunTopicStats(); }},
    {"actnTopicAddToKeywords", "Add to keywords", Ctrl('K'), 0, R::EditorExists,
     [](C& c) { c.AddSelectionToKeywords(); }},
    {"actnKeywordAdd", "Add keyword", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddKeyword(QString(), false); }},
    {"actnKeywordAddChild", "Add child keyword", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddKeyword(QString(), true); }},
    {"actnKeywordDelete", "Delete", 0, 0, R::KeywordSelected, [](C& c) { c.DeleteKeywords(); }},
    {"actnKeywordMoveLeft", "Move left", 0, 0, R::KeywordSelected, [](C& c) { c.MoveKeywords(true); }},
    {"actnKeywordMoveRight", "Move right", 0, 0, R::KeywordSelected, [](C& c) { c.MoveKeywords(false); }},
    {"actnKeywordRename", "Rename", 0, 0, R::KeywordSelected, [](C& c) { c.RenameKeyword(); }},
    {"actnKeywordAssociation", "Associate with topic", 0, 0, R::TopicAndKeywordSelected,
     [](C& c) { c.ToggleKeywordAssociation(); }},
    {"actnKeywordAssociatedTopics", "Associated topics", 0, 0, R::KeywordSelected, [](C& c) { c.ShowAssociatedTopics(); }},
    {"actnLibraryAddFolder", "Add folder...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(8); }},
    {"actnLibraryAddBarcode", "Add barcode...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(10); }},
    {"actnLibraryAddDocument", "Add document...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(3); }},
    {"actnLibraryAddHtmlCode", "Add HTML code...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(6); }},
    {"actnLibraryAddImage", "Add picture...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(1); }},
    {"actnLibraryAddImageMap", "Add image map...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(9); }},
    {"actnLibraryAddMovie", "Add movie...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(2); }},
    {"actnLibraryAddVariable", "Add variable...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(5); }},
    {"actnLibraryAddSnippet", "Add snippet...", 0, 0, R::ProjectIsOpen, [](C& c) { c.AddLibraryItem(7); }},
    {"actnLibraryEdit", "Item properties", 0, 0, R::LibraryItemSelectedNotSystem, [](C& c) { c.EditLibraryItem(); }},
    {"actnLibraryInsert", "Insert in topic", 0, 0, R::TopicAndLibraryItemSelected,
     [](C& c) { c.InsertSelectedLibraryItems(); }},
    {"actnLibraryImport", "Import files", 0, 0, R::ProjectIsOpen, [](C& c) {
       // The import is a callable member that may be unset. The action is then enabled by its rule
       // all the same, and running it does nothing.
       if (c.ImportLibraryFiles) c.ImportLibraryFiles();
     }},
    {"actnPasteAsText", "Paste as text", std::uint16_t(services::scCtrl | services::scShift | 'V'), 0, R::EditorExists,
     [](C& c) { c.PasteAsText(); }},
    {"actnPasteSpecial", "Paste Special...", 0, 0, R::EditorExists, [](C& c) { c.PasteSpecial(); }},
    {"actnInsertPictureOther", "Insert another picture...", 0, 0, R::EditorExists, [](C& c) { c.InsertNewLibraryItem(1); }},
    {"actnInsertMovieOther", "Insert another movie...", 0, 0, R::EditorExists, [](C& c) { c.InsertNewLibraryItem(2); }},
    {"actnInsertDocumentOther", "Insert another document...", 0, 0, R::EditorExists,
     [](C& c) { c.InsertNewLibraryItem(3); }},
    {"actnInsertVariableOther", "Insert another variable...", 0, 0, R::EditorExists,
     [](C& c) { c.InsertNewLibraryItem(5); }},
    {"actnInsertHtmlCodeOther", "Insert another HTML code...", 0, 0, R::EditorExists,
     [](C& c) { c.InsertNewLibraryItem(6); }},
    {"actnInsertSnippetOther", "Insert another snippet...", 0, 0, R::EditorExists, [](C& c) { c.InsertNewLibraryItem(7); }},
    {"actnInsertImageMapOther", "Insert another image map...", 0, 0, R::EditorExists,
     [](C& c) { c.InsertNewLibraryItem(9); }},
    {"actnInsertBarcodeOther", "Insert another barcode...", 0, 0, R::EditorExists, [](C& c) { c.InsertNewLibraryItem(10); }},
    {"actnLibraryDelete", "Delete", 0, 0, R::LibraryItemSelectedNotSystem, [](C& c) { c.DeleteLibraryItems(); }},
    {"actnLibraryRename", "Rename", 0, 0, R::LibraryItemSelectedNotSystem, [](C& c) { c.RenameLibraryItem(); }},
    {"actnCopy", "Copy", Ctrl('C'), 0, R::Copy, [](C& c) { c.Copy(); }},
    {"actnCut", "Cut", Ctrl('X'), 0, R::Copy, [](C& c) { c.Cut(); }},
    {"actnPaste", "Paste", Ctrl('V'), 0, R::Paste, [](C& c) { c.Paste(); }},
    {"actnHistoryPrevious", "Previous", 0, 0, R::HistoryPrevious, [](C& c) { c.HistoryPrevious(); }},
    {"actnHistoryNext", "Next", 0, 0, R::HistoryNext, [](C& c) { c.HistoryNext(); }},
    {"actnSearchClearResults", "Clear results", 0, 0, R::SearchClearResults, [](C& c) { c.ClearFindResults(); }},
    {"actnSearchLocate", "Locate", 0, 0, R::SearchLocate, [](C& c) { c.LocateFindResult(); }},
    {"actnProjectOptions", "Project options", 0, 0, R::ProjectIsOpen, [](C& c) { c.ShowProjectOptions(); }},
};

// One key of one tree. The same key may stand in several rows, as Ctrl+Delete does for the topics,
// the keywords and the library, each with its own action.
struct TTreeKey {
  TVlxProjectTree Tree;
  std::uint16_t Key;
  // The complete set of modifiers, compared for equality and not bit by bit.
  services::TShiftState Shift;
  // Must be spelled as in the command table, since the name is the only link between the two
  // tables.
  const char* Action;
};

// Windows virtual-key codes, spelled out here so that the table needs no platform header.
constexpr std::uint16_t VkReturn = 0x0D, VkSpace = 0x20, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                        VkInsert = 0x2D, VkDelete = 0x2E;
using T = TVlxProjectTree;
// Ctrl+Insert and Ctrl+Shift+Insert run different actions, which works because a row matches its
// exact modifiers.
constexpr services::TShiftState Ctl = services::ssCtrl, CtlShift = services::ssCtrl | services::ssShift;

// Space has two rows for the keywords, plain and with Shift, because one row can't cover both
// states. Ctrl+Space is in neither and gives no action.
const TTreeKey TreeKeys[] = {
    {T::Topics, VkLeft, Ctl, "actnMoveLeft"},
    {T::Topics, VkUp, Ctl, "actnMoveUp"},
    {T::Topics, VkRight, Ctl, "actnMoveRight"},
    {T::Topics, VkDown, Ctl, "actnMoveDown"},
    {T::Topics, VkInsert, Ctl, "actnTocAdd"},
    {T::Topics, VkInsert, CtlShift, "actnTocAddChild"},
    {T::Topics, VkDelete, Ctl, "actnTocDelete"},
    {T::Keywords, VkLeft, Ctl, "actnKeywordMoveLeft"},
    {T::Keywords, VkRight, Ctl, "actnKeywordMoveRight"},
    {T::Keywords, VkInsert, Ctl, "actnKeywordAdd"},
    {T::Keywords, VkInsert, CtlShift, "actnKeywordAddChild"},
    {T::Keywords, VkDelete, Ctl, "actnKeywordDelete"},
    {T::Keywords, VkSpace, 0, "actnKeywordAssociation"},
    {T::Keywords, VkSpace, services::ssShift, "actnKeywordAssociation"},
    {T::Library, VkReturn, Ctl, "actnLibraryEdit"},
    {T::Library, VkDelete, Ctl, "actnLibraryDelete"},
};

}  // namespace

// For the topics tree, 0x2D with Ctrl gives "actnTocAdd", and with Ctrl and Shift
// "actnTocAddChild". Ctrl+Up in the keywords tree has no row and gives an empty string. The name
// alone is returned: whether the action is enabled is settled when it is executed.
QString ProjectTreeKeyAction(TVlxProjectTree aTree, std::uint16_t aKey, services::TShiftState aShift) {
  for (const TTreeKey& entry : TreeKeys)
    if (entry.Tree == aTree && entry.Key == aKey && entry.Shift == aShift) return QString::fromLatin1(entry.Action);
  return {};
}

// Always is also the rule of some registered actions, such as "actnTopicNormal", so the answer
// does not tell whether a name is registered.
TVlxCommandRule ProjectCommandRule(const QString& anActionName) {
  for (const TCommandAction& entry : CommandActions)
    if (anActionName == QLatin1String(entry.Name)) return entry.Rule;
  return R::Always;
}

// Meant to run once per list, because Add asserts that a name is new. The actions join the list in
// table order, which is also the order in which UpdateAll runs their rules.
void RegisterProjectCommandActions(TVlxActionList& aList, TVlxProjectCommands& aCommands) {
  for (const TCommandAction& entry : CommandActions) {
    TVlxAction& action = aList.Add(QString::fromLatin1(entry.Name), QString::fromLatin1(entry.Caption));
    // The shortcut is set only for a code other than 0; the other actions keep the empty shortcut
    // they were created with.
    if (entry.ShortCut) action.SetShortCut(entry.ShortCut);
    // A name the image table does not know yields -1, the value for no image.
    action.SetImageIndex(ActionImageIndex(action.Name()));
    action.SetGroupIndex(entry.GroupIndex);
    // Rule and function are copied into the closures, while the command object is captured by
    // reference. That reference is why the object has to outlive the actions: the idle pass calls
    // the rule without any user action.
    const R rule = entry.Rule;
    action.SetRule([&aCommands, rule] { return aCommands.RuleHolds(rule); });
    auto run = entry.Run;
    // The handler does not test the rule itself. Execute re-runs it just before, so a shortcut or
    // tree key that goes through Execute can't run a command whose rule fails.
    action.SetHandler([&aCommands, run] { run(aCommands); });
  }
}

}  // namespace vlx::app
