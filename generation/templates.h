// The template catalogue: the templates found under the built-in and the user template roots,
// each root holding kind folders ("html", "chm", ...) that hold template folders.
//
// Ownership: the start-up loader creates one TVlxTemplates and one TVlxTemplatesEx, publishes
// them in VlxTemplates and VlxTemplatesEx, and frees them at teardown. The roots come from the
// user settings through TVlxTemplateFolders, asked again at each UpdateTemplateList. Look-ups
// never raise for missing entries: they answer empty records or texts. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "generation/generator_types.h"

namespace vlx::generation {

class TVlxGenerationSession;

// Where the template roots are; each answers a folder path (a missing trailing delimiter is added;
// an empty path or an unset callback means no such root).
struct TVlxTemplateFolders {
  std::function<QString()> SystemPath;  // the built-in templates: the program's folder + "Templates"
  std::function<QString()> UserPath;    // the user templates folder of the settings
};

class TVlxTemplates {
 public:
  // Scans the roots when first asked (a run that never asks reads no folder).
  explicit TVlxTemplates(TVlxTemplateFolders aFolders);

  // Rebuilds the list and the category tree from disk. A template.info that cannot be read raises
  // (EInOutError), also from the first question that scans; the list then holds what was read
  // before.
  void UpdateTemplateList();

  const QList<TVlxTemplateInfo>& GetTemplateList() const {
    EnsureScanned();
    return FTemplateList;
  }
  // The two roots as this catalogue asks them.
  const TVlxTemplateFolders& Folders() const { return FFolders; }
  const QList<TVlxTemplateHierarchy>& GetTemplateCategoryHierarchy() const {
    EnsureScanned();
    return FHierarchy;
  }

  // The first entry whose name and kind equal the arguments, ignoring case; an empty record when
  // none does.
  TVlxTemplateInfo GetTemplateFromName(const QString& aTemplateName, const QString& aTemplateKind) const;
  // The entry of that kind (ignoring case) whose folder is named "default" or "c-consts"; else
  // the first entry of that kind; an empty record when the kind has no template.
  TVlxTemplateInfo GetDefaultTemplateFor(const QString& aTemplateKind) const;

 private:
  void EnsureScanned() const {
    if (!FScanned) Scan();
  }
  // The lists are a cache of the folders, filled by the first question: const like the questions.
  void Scan() const;
  QStringList GetTemplateKinds(const QString& aSystemRoot, const QString& aUserRoot) const;
  void ScanDirectory(const QString& aRoot, const QString& aKind, const QString& aSystemRoot) const;
  void UpdateVariables() const;
  void CreateTemplateHierarchy() const;

  TVlxTemplateFolders FFolders;
  mutable bool FScanned = false;
  mutable QList<TVlxTemplateInfo> FTemplateList;
  mutable QList<TVlxTemplateHierarchy> FHierarchy;
};

// Path-based look-ups on a catalogue (the run's session's unless another is given) and the
// copy-and-merge step of template inheritance.
class TVlxTemplatesEx {
 public:
  // aCatalogue nullptr: empty answers.
  explicit TVlxTemplatesEx(const TVlxTemplates* aCatalogue);
  // The catalogue of the generation part (VlxTemplates) when called (none: empty answers).
  explicit TVlxTemplatesEx(const TVlxGenerationSession& aPart);

  // The first entry whose folder, with a trailing delimiter, equals aTemplatePath with one
  // (exact comparison); an empty record when none does.
  TVlxTemplateInfo GetTemplateInfoFromPath(const QString& aTemplatePath) const;
  QString GetTemplateKindFromPath(const QString& aTemplatePath) const;
  // The last path element: one trailing delimiter removed, then the text after the last one.
  static QString GetTemplateRawNameFromPath(const QString& aTemplatePath);

  // Copies the template's folder tree over aFolder (created when missing) and merges its
  // template.info into the one already there, key by key, the template's keys winning. On a
  // failure aLog (when given) logs an error line and the result is false.
  bool CopyAndMergeTemplateToFolder(const TVlxTemplateInfo& aTemplateInfo, const QString& aFolder,
                                    data::IVlxRunningGenerator* aLog = nullptr) const;

 private:
  const QList<TVlxTemplateInfo>& List() const;

  const TVlxTemplates* FCatalogue = nullptr;
  const TVlxGenerationSession* FPart = nullptr;
};

// tgCode for "code", tgReport for "word" and "pdf", tgHtml for any other kind (exact comparison).
TVlxTemplateGroup GetTemplateGroupFromKind(const QString& aKind);

}  // namespace vlx::generation
