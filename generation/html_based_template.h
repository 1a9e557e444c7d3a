// The editable form of one HTML-based template folder for the template manager: the global
// settings and variables of its "template.info", its script files, its assets tree with the
// changes pending on it, and its HTML tags. Loaded from the folder and written back whole.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::services {
class TVlxCliServiceTemplateHtmlTagList;
}

namespace vlx::generation {

enum class TVlxHtmlBasedTemplateVariableKind {
  vkColor = 0,
  vkBoolean = 1,
  vkEnum = 2,
  vkInteger = 3,
  vkString = 4,
  vkLibraryPicture = 5,
  vkMemo = 6
};

// One [var_<id>] section. Translations stay empty when absent (no fall-back to the name).
class TVlxHtmlBasedTemplateVariable {
 public:
  explicit TVlxHtmlBasedTemplateVariable(const QString& anId = QString());

  // Empties every field but the id; the kind becomes vkString.
  void Reset();
  void LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile);
  // Every key in order, empty ones too; "extra" only when it holds something.
  void SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const;
  QString GetKindAsString() const;
  // Any letter case; an unknown text gives vkString.
  void SetKindFromString(const QString& aValue);
  void Assign(const TVlxHtmlBasedTemplateVariable& aSource) { *this = aSource; }

  QString Id;
  QString Name, NameDE, NameES, NameFR;
  QString Description, DescriptionDE, DescriptionES, DescriptionFR;
  TVlxHtmlBasedTemplateVariableKind Kind = TVlxHtmlBasedTemplateVariableKind::vkString;
  QString DefaultValue;
  QStringList EnumValues;  // "values", split at "|" only
  QString Extra;           // kept as read, for the generators' own use
};

class TVlxHtmlBasedTemplateVariableList {
 public:
  // One variable per "var_" section (any case), in the file's order.
  void LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile);
  // Erases every "var_" section, then writes the variables in list order.
  void SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const;
  // The first variable whose id matches in any letter case, or -1.
  int FindById(const QString& anId) const;
  void Reset() { Items.clear(); }
  void Assign(const TVlxHtmlBasedTemplateVariableList& aSource) { Items = aSource.Items; }

  QList<TVlxHtmlBasedTemplateVariable> Items;
};

// [config] extension, inherits, linkformattopic and linkformatanchor; other keys are not touched.
class TVlxHtmlBasedTemplateGlobalSettings {
 public:
  void LoadFromIni(const vlx::ini::TCustomIniFile& anIniFile);
  void SaveToIni(vlx::ini::TCustomIniFile& anIniFile) const;
  void Reset() { *this = {}; }
  void Assign(const TVlxHtmlBasedTemplateGlobalSettings& aSource) { *this = aSource; }

  QString FileExtension;
  QString InheritsFrom;
  QString LinkFormatTopics;
  QString LinkFormatAnchors;
};

// The files directly in the folder whose name contains ".pas.", by name.
class TVlxHtmlBasedTemplateScripts {
 public:
  // Read as the program reads its text files (byte-order mark, else UTF-8, else Windows-1252).
  void LoadFromFolder(const QString& aFolder);
  // Deletes the folder's script files first (failures ignored), then writes each script as UTF-8:
  // a renamed or removed script leaves no file behind.
  void SaveToFolder(const QString& aFolder) const;
  void Reset() { Scripts.clear(); }
  void Assign(const TVlxHtmlBasedTemplateScripts& aSource) { Scripts = aSource.Scripts; }

  QMap<QString, QString> Scripts;
};

struct TVlxHtmlBasedTemplateAssetsFileItem {
  QString sName;
  QString sFullPath;  // a folder's ends with "/"
  bool isFolder = false;
  std::vector<TVlxHtmlBasedTemplateAssetsFileItem> Children;
};

enum class TVlxHtmlBasedTemplateAssetsActionKind {
  akAddFile = 0,
  akDeleteFile = 1,
  akMoveFile = 2,
  akRenameFile = 3,
  akUpdateFile = 4
};

// One change waiting to be applied to the template folder; paths are relative to it.
struct TVlxHtmlBasedTemplateAssetsAction {
  TVlxHtmlBasedTemplateAssetsActionKind kind = TVlxHtmlBasedTemplateAssetsActionKind::akAddFile;
  QString path;
  bool is_folder = false;
  QString added_FilePath;       // empty: a new empty file or folder
  QString moved_NewPath;
  QString updated_ContentPath;  // the file holding the new content
  QString renamed_NewFileName;  // the new relative path
};

class TVlxHtmlBasedTemplateAssets {
 public:
  // The tree of aFolder/assets (its root node first), entries in the file system's order.
  void LoadFromFolder(const QString& aFolder);
  // Applies the pending actions in order to aFolder (nothing when it does not exist). An action
  // whose target is missing does nothing; a file operation that fails raises EInOutError. The
  // list is kept.
  void SaveToFolder(const QString& aFolder) const;
  void Reset();

  QList<TVlxHtmlBasedTemplateAssetsAction> ActionList;
  std::vector<TVlxHtmlBasedTemplateAssetsFileItem> FileTree;  // empty or the assets folder's node
};

class TVlxHtmlBasedTemplate {
 public:
  TVlxHtmlBasedTemplate();
  ~TVlxHtmlBasedTemplate();

  void Reset();
  // Reset; then, when the file exists, its settings and variables, and the assets, scripts and
  // HTML tags of its folder.
  void LoadFromIniFile(const QString& anIniFilePath);
  // Keeps every section and key the file has beyond the model's; the file is written also when an
  // earlier step raised, then the exception goes on.
  void SaveToIniFile(const QString& anIniFilePath);

  TVlxHtmlBasedTemplateAssets& Assets() { return FAssets; }
  TVlxHtmlBasedTemplateGlobalSettings& GlobalSettings() { return FGlobalSettings; }
  vlx::services::TVlxCliServiceTemplateHtmlTagList& HtmlTags() { return *FHtmlTags; }
  TVlxHtmlBasedTemplateScripts& Scripts() { return FScripts; }
  TVlxHtmlBasedTemplateVariableList& VariableList() { return FVariableList; }

 private:
  std::unique_ptr<vlx::services::TVlxCliServiceTemplateHtmlTagList> FHtmlTags;
  TVlxHtmlBasedTemplateAssets FAssets;
  TVlxHtmlBasedTemplateGlobalSettings FGlobalSettings;
  TVlxHtmlBasedTemplateVariableList FVariableList;
  TVlxHtmlBasedTemplateScripts FScripts;
};

}  // namespace vlx::generation
