// The template manager's page of an HTML-based template, without a window: its general settings,
// variables, script files, assets and HTML tags over the model TVlxHtmlBasedTemplate. Every change
// is held in the model (the assets' as pending file actions) and marks the manager's template
// modified; the manager writes the model when it saves. A read-only template (standard, or none)
// refuses every change.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "generation/generator_types.h"
#include "generation/html_based_template.h"

namespace vlx::app {

class TVlxTemplateManager;

// One node of the assets tree as the page shows it.
struct TVlxAssetNode {
  QString Name;
  bool IsFolder = false;
  // The file the node stands for (on disk, or the file an import copies in); for a new node its
  // asset path.
  QString FullPath;
  // The working copy of an external edit; empty before the first edit.
  QString TempEditedPath;
  TVlxAssetNode* Parent = nullptr;
  std::vector<std::unique_ptr<TVlxAssetNode>> Children;  // by name, ignoring case
};

// Where assets are dropped, relative to the node under the mouse.
enum class TVlxAssetDropPosition { dpOnto, dpAbove, dpBelow };

class TVlxHtmlTemplatePage {
 public:
  explicit TVlxHtmlTemplatePage(TVlxTemplateManager& aManager);
  ~TVlxHtmlTemplatePage();

  // The model of aTemplate's folder; every list filled from it.
  void Load(const generation::TVlxTemplateInfo& aTemplate);
  void Reset();
  void Save(const QString& anIniFilePath);
  generation::TVlxHtmlBasedTemplate& Model() { return FModel; }
  bool ReadOnly() const;

  // General settings.
  // An empty item, then the catalogue's other templates of the same kind (exact comparisons).
  const QStringList& InheritsItems() const { return FInheritsItems; }
  // The item equal to InheritsFrom ignoring case, else 0.
  int InheritsIndex() const;
  void SetFileExtension(const QString& aText);
  void SetInheritsFrom(const QString& aText);
  void SetLinkFormatTopics(const QString& aText);
  void SetLinkFormatAnchors(const QString& aText);

  // Variables.
  struct TVariableRow {
    QString Id, Name, Kind, DefaultValue;
  };
  QList<TVariableRow> VariableRows() const;
  bool NewVariable();
  bool EditVariable(const QString& anId);
  // After the question "Do you want to delete the selected variables ?".
  bool DeleteVariables(const QStringList& anIds);

  // Script files.
  // By name, ignoring case.
  QStringList ScriptNames() const;
  bool NewScript();
  bool EditScript(const QString& aName);
  // The refusal of a new name (empty when accepted or unchanged); accepted names take the text.
  QString RenameScript(const QString& anOldName, const QString& aNewName);
  bool DeleteScripts(const QStringList& aNames);

  // Assets.
  // The assets folder's node; null when the template has none.
  TVlxAssetNode* AssetRoot() const { return FAssetRoot.get(); }
  // "/" before each name from the top node down; a folder's ends with "/".
  static QString AssetPath(const TVlxAssetNode* aNode);
  TVlxAssetNode* FindAsset(const QString& anAssetPath) const;
  // Under the top node whatever is focused: "New Folder" or "New Folder-1", ...; null without a
  // top node or when read-only.
  TVlxAssetNode* NewAssetFolder();
  TVlxAssetNode* NewAssetFile();
  // The open dialog's file under the top node ("name-1.ext", ... when taken); null when cancelled.
  TVlxAssetNode* ImportAsset();
  // The refusal (empty when accepted); an accepted name is a pending rename.
  QString RenameAsset(TVlxAssetNode* aNode, const QString& aNewName);
  // After the question "Do you want to delete the selected assets ?": the nodes (and the focused
  // one), deepest first.
  bool DeleteAssets(const QList<TVlxAssetNode*>& aNodes, TVlxAssetNode* aFocused);
  // Drags inside the tree; a "replace" No ends the move there.
  bool MoveAssets(const QList<TVlxAssetNode*>& aNodes, TVlxAssetNode* aDropNode, TVlxAssetDropPosition aPosition);
  // "Edit asset" (or "Edit asset with..."): the external editor on the node's working copy.
  bool EditAsset(TVlxAssetNode* aNode, bool doChooseProgram);
  // Whether the asset commands may run on a selection of that many nodes.
  bool CanEditAsset(const QList<TVlxAssetNode*>& aSelection) const;

  // HTML tags.
  struct TTagRow {
    int Index = 0;
    QString Kind, Extensions, Content;
  };
  QList<TTagRow> TagRows() const;
  bool NewMovieTag();
  bool EditTag(int anIndex);
  bool DeleteTag(int anIndex);

  static QString AssetRefusal(const TVlxAssetNode* aNode, const QString& aNewName);

 private:
  void Changed();
  bool Confirm(const QString& aQuestion) const;
  void FillAssets();
  TVlxAssetNode* AddAssetNode(TVlxAssetNode* aParent, const QString& aName, bool isFolder, const QString& aFullPath);
  void SortChildren(TVlxAssetNode* aNode);
  std::unique_ptr<TVlxAssetNode> TakeNode(TVlxAssetNode* aNode);
  void RemoveAsset(TVlxAssetNode* aNode);
  QString UniqueChildName(const QString& aBase, const QString& anExtension) const;

  TVlxTemplateManager& FManager;
  mutable generation::TVlxHtmlBasedTemplate FModel;  // its parts have no const accessors
  generation::TVlxTemplateInfo FTemplate;
  QStringList FInheritsItems;
  std::unique_ptr<TVlxAssetNode> FAssetRoot;
};

}  // namespace vlx::app
