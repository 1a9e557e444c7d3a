/*
 * Edits an HTML-based template in memory: Load fills FModel, the editing calls change it, and Save
 * writes it to an ini file. An editing call refuses a read-only template, takes its input from
 * arguments or a manager dialog, changes the model and marks the template modified. Settings,
 * variables, scripts and tags are held in FModel alone. Assets also have a node tree under
 * FAssetRoot, which shows them as they will be once the pending actions are applied. Asset calls
 * therefore append to ActionList and change the tree together, and since action paths come from
 * the tree at that moment, the list's order matters.
 */
#include "app/templates/html_template_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "app/templates/template_manager.h"
#include "generation/template_info_file.h"
#include "generation/templates.h"
#include "services/template_html_tags.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::app {

namespace {

using Action = generation::TVlxHtmlBasedTemplateAssetsAction;
using ActionKind = generation::TVlxHtmlBasedTemplateAssetsActionKind;

// Blank after trimming, or holding a character some system refuses in a file name.
bool IsBadFileName(const QString& aName) {
  // "." and ".." hold no refused character but name directories, so they need their own test.
  if (aName.trimmed().isEmpty() || aName == QStringLiteral(".") || aName == QStringLiteral("..")) return true;
  // Codes below 32 are control characters, such as tab and line feed.
  for (const QChar c : aName)
    if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) return true;
  return false;
}

// Shared by RenameScript and AssetRefusal, so both refuse a bad name in the same words.
QString BadFileNameText() { return QStringLiteral("Invalid file name. Please specify a valid name."); }

// Ignores case as ChildNamed does, so the order of siblings and the test for a taken name agree.
bool LessByName(const std::unique_ptr<TVlxAssetNode>& a, const std::unique_ptr<TVlxAssetNode>& b) {
  return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
}

// Counts the steps up to the top node: 0 for the top node, 1 for its children. aNode must not be
// null.
int Depth(const TVlxAssetNode* aNode) {
  int depth = 0;
  for (const TVlxAssetNode* node = aNode; node->Parent; node = node->Parent) ++depth;
  return depth;
}

// The walk starts at aNode itself, so a folder counts as inside itself. MoveAssets relies on that
// to refuse a drop of a folder onto itself.
bool IsInside(const TVlxAssetNode* aNode, const TVlxAssetNode* aFolder) {
  for (const TVlxAssetNode* node = aNode; node; node = node->Parent)
    if (node == aFolder) return true;
  return false;
}

// anExcept leaves one child out of the search, so a node being renamed doesn't clash with its own
// name.
TVlxAssetNode* ChildNamed(const TVlxAssetNode* aParent, const QString& aName, const TVlxAssetNode* anExcept = nullptr) {
  for (const auto& child : aParent->Children)
    if (child.get() != anExcept && child->Name.compare(aName, Qt::CaseInsensitive) == 0) return child.get();
  return nullptr;
}

}  // namespace

TVlxHtmlTemplatePage::TVlxHtmlTemplatePage(TVlxTemplateManager& aManager) : FManager(aManager) {}

TVlxHtmlTemplatePage::~TVlxHtmlTemplatePage() = default;

bool TVlxHtmlTemplatePage::ReadOnly() const { return FManager.ReadOnly(); }

void TVlxHtmlTemplatePage::Changed() { FManager.SetModified(); }

// Any answer other than Yes, a closed dialog included, counts as a refusal.
bool TVlxHtmlTemplatePage::Confirm(const QString& aQuestion) const {
  return NotifyDialogUser(aQuestion, services::TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo) == mrYes;
}

// Destroys the asset tree, so node pointers a caller got earlier are invalid after this call and
// after Load, which starts with it.
void TVlxHtmlTemplatePage::Reset() {
  FModel.Reset();
  FTemplate = {};
  FInheritsItems.clear();
  FAssetRoot.reset();
}

void TVlxHtmlTemplatePage::Load(const generation::TVlxTemplateInfo& aTemplate) {
  Reset();
  FTemplate = aTemplate;
  FModel.LoadFromIniFile(QDir(aTemplate.folder).filePath(generation::kTemplateInfoFileName));
  // The empty item must stay first: InheritsIndex returns 0 for "inherits from nothing" as well as
  // for a name the list doesn't hold.
  FInheritsItems << QString();
  for (const generation::TVlxTemplateInfo& info : FManager.Catalogue().GetTemplateList())
    if (info.kind == aTemplate.kind && info.name != aTemplate.name) FInheritsItems << info.name;
  FillAssets();
}

void TVlxHtmlTemplatePage::Save(const QString& anIniFilePath) { FModel.SaveToIniFile(anIniFilePath); }

// --- General settings ---

int TVlxHtmlTemplatePage::InheritsIndex() const {
  const QString& inherits = FModel.GlobalSettings().InheritsFrom;
  for (int i = 0; i < FInheritsItems.size(); ++i)
    if (FInheritsItems[i].compare(inherits, Qt::CaseInsensitive) == 0) return i;
  return 0;
}

// Like the setters below, this marks the template modified even when the text is the same, so it
// is meant for the user's edits and not for filling controls after Load.
void TVlxHtmlTemplatePage::SetFileExtension(const QString& aText) {
  if (ReadOnly()) return;
  FModel.GlobalSettings().FileExtension = aText;
  Changed();
}

void TVlxHtmlTemplatePage::SetInheritsFrom(const QString& aText) {
  if (ReadOnly()) return;
  FModel.GlobalSettings().InheritsFrom = aText;
  Changed();
}

void TVlxHtmlTemplatePage::SetLinkFormatTopics(const QString& aText) {
  if (ReadOnly()) return;
  FModel.GlobalSettings().LinkFormatTopics = aText;
  Changed();
}

void TVlxHtmlTemplatePage::SetLinkFormatAnchors(const QString& aText) {
  if (ReadOnly()) return;
  FModel.GlobalSettings().LinkFormatAnchors = aText;
  Changed();
}

// --- Variables ---

QList<TVlxHtmlTemplatePage::TVariableRow> TVlxHtmlTemplatePage::VariableRows() const {
  QList<TVariableRow> rows;
  // Each row carries the variable's Id because EditVariable and DeleteVariables find the variable
  // by Id, not by its row.
  for (const auto& variable : FModel.VariableList().Items)
    rows.append({variable.Id, variable.Name, variable.GetKindAsString(), variable.DefaultValue});
  return rows;
}

bool TVlxHtmlTemplatePage::NewVariable() {
  if (ReadOnly()) return false;
  // The dialog gets the current list along with the request. An empty result means no variable was
  // made, and the model stays as it was.
  const auto variable = FManager.Dialogs().NewVariable(FModel.VariableList());
  if (!variable) return false;
  FModel.VariableList().Items.append(*variable);
  Changed();
  return true;
}

bool TVlxHtmlTemplatePage::EditVariable(const QString& anId) {
  if (ReadOnly()) return false;
  const int index = FModel.VariableList().FindById(anId);
  if (index < 0) return false;
  // The dialog works on a copy, which replaces the list's entry only after it is accepted, so a
  // cancelled edit changes nothing.
  generation::TVlxHtmlBasedTemplateVariable variable = FModel.VariableList().Items[index];
  if (!FManager.Dialogs().EditVariable(FModel.VariableList(), variable)) return false;
  FModel.VariableList().Items[index] = variable;
  Changed();
  return true;
}

bool TVlxHtmlTemplatePage::DeleteVariables(const QStringList& anIds) {
  if (ReadOnly() || anIds.isEmpty() || !Confirm(QStringLiteral("Do you want to delete the selected variables ?")))
    return false;
  for (const QString& id : anIds) {
    // The index is looked up again for each id, because removing entry 1 moves entry 2 down to 1.
    // Ids that aren't found are skipped.
    const int index = FModel.VariableList().FindById(id);
    if (index >= 0) FModel.VariableList().Items.removeAt(index);
  }
  Changed();
  return true;
}

// --- Scripts ---

QStringList TVlxHtmlTemplatePage::ScriptNames() const {
  QStringList names = FModel.Scripts().Scripts.keys();
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

bool TVlxHtmlTemplatePage::NewScript() {
  if (ReadOnly()) return false;
  auto& scripts = FModel.Scripts().Scripts;
  const QStringList names = scripts.keys();
  QString name, text;
  // Handed to the dialog to test a name. It holds its own copy of the names and ignores case, so
  // "Main.pas.html" is taken once "main.pas.html" exists.
  const auto isFree = [names](const QString& aName) { return !names.contains(aName, Qt::CaseInsensitive); };
  if (FManager.Dialogs().EditTemplateScript(name, text, isFree) != mrOk) return false;
  scripts.insert(name, text);
  Changed();
  return true;
}

bool TVlxHtmlTemplatePage::EditScript(const QString& aName) {
  auto& scripts = FModel.Scripts().Scripts;
  if (ReadOnly() || !scripts.contains(aName)) return false;
  const QStringList names = scripts.keys();
  QString name = aName, text = scripts.value(aName);
  // The script's own name is accepted in any case, so the text can be edited without renaming, or
  // just the case of the name changed.
  const auto isFree = [names, aName](const QString& aNew) {
    return aNew.compare(aName, Qt::CaseInsensitive) == 0 || !names.contains(aNew, Qt::CaseInsensitive);
  };
  if (FManager.Dialogs().EditTemplateScript(name, text, isFree) != mrOk) return false;
  // The name is the key of the entry, so a renamed script must lose its old key or it would be
  // stored twice.
  if (name != aName) scripts.remove(aName);
  scripts.insert(name, text);
  Changed();
  return true;
}

// An empty result stands for three outcomes: renamed, unchanged, or read-only. A caller can't tell
// from it alone that a rename took place.
QString TVlxHtmlTemplatePage::RenameScript(const QString& anOldName, const QString& aNewName) {
  auto& scripts = FModel.Scripts().Scripts;
  if (ReadOnly()) return QString();
  if (anOldName.isEmpty() || !scripts.contains(anOldName)) return QStringLiteral("Select a script first.");
  if (aNewName == anOldName) return QString();
  if (IsBadFileName(aNewName)) return BadFileNameText();
  for (const QString& name : scripts.keys())
    if (name != anOldName && name.compare(aNewName, Qt::CaseInsensitive) == 0)
      return QStringLiteral("There is already a script with that name in that folder. Please specify a unique name.");
  // ".pas." needs a dot on both sides and matches case: "index.pas.html" is accepted, "index.pas"
  // and "index.PAS.html" are refused.
  if (!aNewName.contains(QStringLiteral(".pas.")))
    return QStringLiteral("Invalid script name. Please make sure that it includes \".pas.\" in its name.");
  // take() removes the old entry and returns its text, which then goes in under the new key, so
  // the script's text isn't changed by a rename.
  const QString text = scripts.take(anOldName);
  scripts.insert(aNewName, text);
  Changed();
  return QString();
}

bool TVlxHtmlTemplatePage::DeleteScripts(const QStringList& aNames) {
  if (ReadOnly() || aNames.isEmpty() || !Confirm(QStringLiteral("Do you want to delete the selected scripts ?")))
    return false;
  for (const QString& name : aNames) FModel.Scripts().Scripts.remove(name);
  Changed();
  return true;
}

// --- Assets ---

void TVlxHtmlTemplatePage::FillAssets() {
  FAssetRoot.reset();
  const auto& tree = FModel.Assets().FileTree;
  // Without an entry for the assets folder FAssetRoot stays null, and the calls that add assets
  // then refuse.
  if (tree.empty()) return;
  // Copies the model's items depth first. The reference to a new node stays good while its
  // siblings are added and sorted, because the vector holds pointers and sorting moves those, not
  // the nodes.
  const std::function<void(TVlxAssetNode&, const generation::TVlxHtmlBasedTemplateAssetsFileItem&)> fill =
      [&](TVlxAssetNode& aNode, const generation::TVlxHtmlBasedTemplateAssetsFileItem& anItem) {
        for (const auto& item : anItem.Children)
          fill(*AddAssetNode(&aNode, item.sName, item.isFolder, item.sFullPath), item);
      };
  FAssetRoot = std::make_unique<TVlxAssetNode>();
  // The first entry of the tree is taken as the top node. It has no Parent, which is how the other
  // methods recognise it and keep it from being renamed, moved or deleted.
  FAssetRoot->Name = tree.front().sName;
  FAssetRoot->IsFolder = true;
  FAssetRoot->FullPath = tree.front().sFullPath;
  fill(*FAssetRoot, tree.front());
}

// Adds to the tree only: it records no action, so FillAssets can use it for existing files.
// Callers that create an asset append the action themselves. The returned pointer is owned by
// aParent.
TVlxAssetNode* TVlxHtmlTemplatePage::AddAssetNode(TVlxAssetNode* aParent, const QString& aName, bool isFolder,
                                                  const QString& aFullPath) {
  auto node = std::make_unique<TVlxAssetNode>();
  node->Name = aName;
  node->IsFolder = isFolder;
  node->FullPath = aFullPath;
  node->Parent = aParent;
  TVlxAssetNode* added = node.get();
  aParent->Children.push_back(std::move(node));
  SortChildren(aParent);
  return added;
}

void TVlxHtmlTemplatePage::SortChildren(TVlxAssetNode* aNode) {
  std::stable_sort(aNode->Children.begin(), aNode->Children.end(), LessByName);
}

// Built from the parents on every call, so renaming or moving a folder changes the paths of all
// nodes below it at once. A file "a.png" in "img" under the top node "assets" gives
// "/assets/img/a.png", and the folder gives "/assets/img/". Null gives an empty path.
QString TVlxHtmlTemplatePage::AssetPath(const TVlxAssetNode* aNode) {
  if (!aNode) return QString();
  QString path;
  for (const TVlxAssetNode* node = aNode; node; node = node->Parent) path.prepend(u'/' + node->Name);
  if (aNode->IsFolder) path += u'/';
  return path;
}

// Searches depth first and compares the whole path exactly, so case counts and a folder is found
// only with its closing "/".
TVlxAssetNode* TVlxHtmlTemplatePage::FindAsset(const QString& anAssetPath) const {
  const std::function<TVlxAssetNode*(TVlxAssetNode*)> find = [&](TVlxAssetNode* aNode) -> TVlxAssetNode* {
    if (AssetPath(aNode) == anAssetPath) return aNode;
    for (const auto& child : aNode->Children)
      if (TVlxAssetNode* found = find(child.get())) return found;
    return nullptr;
  };
  return FAssetRoot ? find(FAssetRoot.get()) : nullptr;
}

// Tries the plain name, then adds a number before the extension: with "logo.png" and "logo-1.png"
// taken, the result is "logo-2.png". Case is ignored, so "LOGO.PNG" also blocks "logo.png".
// FAssetRoot must not be null.
QString TVlxHtmlTemplatePage::UniqueChildName(const QString& aBase, const QString& anExtension) const {
  QString name = aBase + anExtension;
  for (int n = 1; ChildNamed(FAssetRoot.get(), name); ++n)
    name = QStringLiteral("%1-%2%3").arg(aBase).arg(n).arg(anExtension);
  return name;
}

TVlxAssetNode* TVlxHtmlTemplatePage::NewAssetFolder() {
  if (ReadOnly() || !FAssetRoot) return nullptr;
  const QString name = UniqueChildName(QStringLiteral("New Folder"), QString());
  Action action;
  action.kind = ActionKind::akAddFile;
  // The top node's path already ends with "/", and the one added here marks the new path as a
  // folder's, in the form AssetPath gives for the node.
  action.path = AssetPath(FAssetRoot.get()) + name + u'/';
  action.is_folder = true;
  FModel.Assets().ActionList.append(action);
  TVlxAssetNode* node = AddAssetNode(FAssetRoot.get(), name, true, action.path);
  Changed();
  return node;
}

TVlxAssetNode* TVlxHtmlTemplatePage::NewAssetFile() {
  if (ReadOnly() || !FAssetRoot) return nullptr;
  const QString name = UniqueChildName(QStringLiteral("New File"), QString());
  Action action;
  action.kind = ActionKind::akAddFile;
  action.path = AssetPath(FAssetRoot.get()) + name;
  FModel.Assets().ActionList.append(action);
  // The node's FullPath is its asset path, as no file exists yet. EditAsset finds no file there
  // and starts from an empty one.
  TVlxAssetNode* node = AddAssetNode(FAssetRoot.get(), name, false, action.path);
  Changed();
  return node;
}

TVlxAssetNode* TVlxHtmlTemplatePage::ImportAsset() {
  if (ReadOnly() || !FAssetRoot) return nullptr;
  const QString file = FManager.Dialogs().ChooseImportFile();
  if (file.isEmpty()) return nullptr;
  const QFileInfo info(file);
  const QString suffix = info.suffix();
  // suffix() is the part after the last dot, so "site.min.css" splits into "site.min" and ".css",
  // and a clash gives "site.min-1.css". A name without a suffix is used whole.
  const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
  const QString base = extension.isEmpty() ? info.fileName() : info.fileName().chopped(extension.size());
  const QString name = UniqueChildName(base, extension);
  Action action;
  action.kind = ActionKind::akAddFile;
  action.path = AssetPath(FAssetRoot.get()) + name;
  action.added_FilePath = info.absoluteFilePath();
  FModel.Assets().ActionList.append(action);
  // FullPath points to the chosen file, so the asset can be edited before the pending copy has
  // been carried out.
  TVlxAssetNode* node = AddAssetNode(FAssetRoot.get(), name, false, info.absoluteFilePath());
  Changed();
  return node;
}

// The tests run in this order because the later ones need a node with a parent. The node itself is
// left out of the search, so a change of case alone is accepted.
QString TVlxHtmlTemplatePage::AssetRefusal(const TVlxAssetNode* aNode, const QString& aNewName) {
  if (!aNode) return QStringLiteral("Select an asset first.");
  if (!aNode->Parent) return QStringLiteral("This asset can't be modified. Please select another asset.");
  if (IsBadFileName(aNewName)) return BadFileNameText();
  if (ChildNamed(aNode->Parent, aNewName, aNode))
    return QStringLiteral("There is already an asset with that name in that folder. Please specify a unique name.");
  return QString();
}

QString TVlxHtmlTemplatePage::RenameAsset(TVlxAssetNode* aNode, const QString& aNewName) {
  if (ReadOnly()) return QString();
  const QString refusal = AssetRefusal(aNode, aNewName);
  // A null node always has a refusal, so the name is compared only when aNode is valid. An
  // unchanged name returns empty without recording an action.
  if (!refusal.isEmpty() || aNode->Name == aNewName) return refusal;
  Action action;
  action.kind = ActionKind::akRenameFile;
  // The old path must be read before Name changes, since AssetPath is built from the names.
  action.path = AssetPath(aNode);
  action.is_folder = aNode->IsFolder;
  action.renamed_NewFileName = AssetPath(aNode->Parent) + aNewName;
  FModel.Assets().ActionList.append(action);
  aNode->Name = aNewName;
  SortChildren(aNode->Parent);
  Changed();
  return QString();
}

// Unlinks aNode from its parent and hands its ownership to the caller, children included. aNode
// must have a parent, so the top node can't be passed.
std::unique_ptr<TVlxAssetNode> TVlxHtmlTemplatePage::TakeNode(TVlxAssetNode* aNode) {
  auto& siblings = aNode->Parent->Children;
  const auto it =
      std::find_if(siblings.begin(), siblings.end(), [aNode](const auto& aChild) { return aChild.get() == aNode; });
  std::unique_ptr<TVlxAssetNode> taken = std::move(*it);
  siblings.erase(it);
  taken->Parent = nullptr;
  return taken;
}

void TVlxHtmlTemplatePage::RemoveAsset(TVlxAssetNode* aNode) {
  Action action;
  action.kind = ActionKind::akDeleteFile;
  // The path must be taken while the node is still linked to its parents.
  action.path = AssetPath(aNode);
  action.is_folder = aNode->IsFolder;
  FModel.Assets().ActionList.append(action);
  // The returned pointer is dropped, which destroys the node and everything below it. Pointers to
  // any of them must not be used afterwards.
  TakeNode(aNode);
}

bool TVlxHtmlTemplatePage::DeleteAssets(const QList<TVlxAssetNode*>& aNodes, TVlxAssetNode* aFocused) {
  if (ReadOnly() || (aNodes.isEmpty() && !aFocused)) return false;
  if (!Confirm(QStringLiteral("Do you want to delete the selected assets ?"))) return false;
  QList<TVlxAssetNode*> nodes = aNodes;
  // A focused node that is also selected is added once, since RemoveAsset frees it and a second
  // pass would use a freed node.
  if (aFocused && !nodes.contains(aFocused)) nodes.append(aFocused);
  nodes.removeAll(nullptr);
  nodes.removeAll(FAssetRoot.get());  // the assets folder itself stays
  // Deepest first, so a file at depth 2 is removed before its folder at depth 1. The other way
  // round, the folder would free the file's node while it still waits in the list.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const TVlxAssetNode* a, const TVlxAssetNode* b) { return Depth(a) > Depth(b); });
  // A node inside another deleted folder goes with it; its own action comes first.
  for (TVlxAssetNode* node : nodes) RemoveAsset(node);
  Changed();
  return true;
}

bool TVlxHtmlTemplatePage::MoveAssets(const QList<TVlxAssetNode*>& aNodes, TVlxAssetNode* aDropNode,
                                      TVlxAssetDropPosition aPosition) {
  if (ReadOnly() || !aDropNode || aNodes.isEmpty()) return false;
  // A drop above or below a node, or onto a file, goes to that node's parent, and a drop onto a
  // folder goes into the folder. Above and below give the same result, as children are sorted by
  // name.
  TVlxAssetNode* target = aDropNode->Parent ? aDropNode->Parent : FAssetRoot.get();
  if (aPosition == TVlxAssetDropPosition::dpOnto && (aDropNode->IsFolder || !aDropNode->Parent)) target = aDropNode;
  bool moved = false;
  for (TVlxAssetNode* node : aNodes) {
    if (!node || !node->Parent || IsInside(target, node)) continue;  // the top node, or a folder into itself
    const QString oldPath = AssetPath(node);
    const QString newPath = AssetPath(target) + node->Name + (node->IsFolder ? QStringLiteral("/") : QString());
    // The node is already in the target folder, so there is nothing to move and no clash to ask
    // about.
    if (newPath.compare(oldPath, Qt::CaseInsensitive) == 0) continue;
    if (TVlxAssetNode* existing = ChildNamed(target, node->Name)) {
      // The clashing asset is itself among the dragged nodes, so it isn't offered for replacement
      // and this node stays where it is.
      if (aNodes.contains(existing)) continue;
      // No stops the loop, but nodes moved before it stay moved, and the moved flag makes sure
      // they are still marked as a change.
      if (!Confirm(QStringLiteral(
              "There is already an asset with that name in that folder. Do you want to replace that asset ?")))
        break;
      RemoveAsset(existing);
    }
    Action action;
    action.kind = ActionKind::akMoveFile;
    action.path = oldPath;
    action.is_folder = node->IsFolder;
    action.moved_NewPath = newPath;
    FModel.Assets().ActionList.append(action);
    // Ownership passes from the old parent to the target. The node object stays the same, so its
    // working copy and children go with it.
    std::unique_ptr<TVlxAssetNode> taken = TakeNode(node);
    taken->Parent = target;
    target->Children.push_back(std::move(taken));
    SortChildren(target);
    moved = true;
  }
  if (moved) Changed();
  return moved;
}

bool TVlxHtmlTemplatePage::CanEditAsset(const QList<TVlxAssetNode*>& aSelection) const {
  return !ReadOnly() && aSelection.size() == 1 && aSelection.front() && !aSelection.front()->IsFolder;
}

bool TVlxHtmlTemplatePage::EditAsset(TVlxAssetNode* aNode, bool doChooseProgram) {
  if (ReadOnly() || !aNode || aNode->IsFolder) return false;
  // The first edit creates the working copy and later edits reopen it, so earlier changes aren't
  // lost. A cancelled edit keeps the copy too but records no action.
  if (aNode->TempEditedPath.isEmpty()) {
    const QFileInfo source(aNode->FullPath);
    // The copy keeps the file's extension. A new asset has no file on disk, so its extension comes
    // from the node's name.
    const QString suffix = source.isFile() ? source.suffix() : QFileInfo(aNode->Name).suffix();
    const QString copy = GetSessionFolder() + CreateNewId(32) + (suffix.isEmpty() ? QString() : u'.' + suffix);
    // QFile::copy refuses to overwrite an existing file.
    QFile::remove(copy);
    if (source.isFile()) {
      if (!QFile::copy(source.absoluteFilePath(), copy)) return false;
      // QFile::copy also copies the permissions, so the copy of a write-protected file couldn't be
      // saved by the editor without this.
      QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    } else {
      // Opening for writing creates the file, and the destructor closes it before the editor
      // starts.
      QFile empty(copy);
      if (!empty.open(QIODevice::WriteOnly)) return false;
    }
    aNode->TempEditedPath = copy;
  }
  if (FManager.Dialogs().EditExternalFile(aNode->TempEditedPath, doChooseProgram) != mrOk) return false;
  Action action;
  action.kind = ActionKind::akUpdateFile;
  // The path is read now, not when the copy was made, so it is right even if the asset was renamed
  // or moved between two edits.
  action.path = AssetPath(aNode);
  action.updated_ContentPath = aNode->TempEditedPath;
  FModel.Assets().ActionList.append(action);
  Changed();
  return true;
}

// --- HTML tags ---

QList<TVlxHtmlTemplatePage::TTagRow> TVlxHtmlTemplatePage::TagRows() const {
  QList<TTagRow> rows;
  const auto& tags = FModel.HtmlTags().GetItems();
  // The index is the tag's current position, so rows read before a tag is deleted may point to the
  // wrong tag afterwards.
  for (int i = 0; i < tags.size(); ++i)
    rows.append({i, tags[i].KindAsString(), tags[i].Extensions.join(u','), tags[i].Content});
  return rows;
}

bool TVlxHtmlTemplatePage::NewMovieTag() {
  if (ReadOnly()) return false;
  services::TVlxCliServiceTemplateHtmlTag tag;
  if (FManager.Dialogs().NewHtmlTag(services::TVlxCliServiceTemplateHtmlTagKind::vtkMovie, tag) != mrOk) return false;
  FModel.HtmlTags().AddItem(tag);
  Changed();
  return true;
}

bool TVlxHtmlTemplatePage::EditTag(int anIndex) {
  auto& tags = FModel.HtmlTags();
  if (ReadOnly() || anIndex < 0 || anIndex >= tags.Count()) return false;
  services::TVlxCliServiceTemplateHtmlTag tag = tags.GetItems()[anIndex];
  if (FManager.Dialogs().EditHtmlTag(tag) != mrOk) return false;
  Changed();
  // The tag is replaced by removing it and inserting the edited copy at the same index, which
  // keeps the order of the tags.
  tags.DeleteItem(anIndex);
  tags.InsertItem(anIndex, tag);
  return true;
}

bool TVlxHtmlTemplatePage::DeleteTag(int anIndex) {
  auto& tags = FModel.HtmlTags();
  // The index is checked before the question, so the user isn't asked about a tag that doesn't
  // exist.
  if (ReadOnly() || anIndex < 0 || anIndex >= tags.Count() ||
      !Confirm(QStringLiteral("Do you want to delete the selected HTML Tag ?")))
    return false;
  tags.DeleteItem(anIndex);
  Changed();
  return true;
}

}  // namespace vlx::app
