// The build settings panel of the generation window without widgets: what is shown for the
// current build (output, template, the tabs that apply) and every edit stored in the project at
// once. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/generation/build_meta_tabs.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::generation {
class TVlxTemplates;
}

namespace vlx::app {

// The settings tabs, in their order.
enum TVlxSettingsTab : int {
  stTemplateSettings = 0,
  stConditional,
  stOptionsOverrides,
  stVariablesOverrides,
  stChm,
  stPdf,
  stCount
};
QString SettingsTabCaption(int aTab);

// An item of the tag or status list.
struct TVlxCheckItem {
  QString Caption;
  // The status id; empty for tags.
  QString Id;
  bool Checked = false;
  bool Enabled = true;
  // Statuses: the ring icon's SVG text.
  QString IconSvg;
};

class TVlxBuildSettings {
 public:
  TVlxBuildSettings(data::TVlxDataSession& aSession, generation::TVlxTemplates* aTemplates);

  // Each showing of the window: the statuses (and their order) read again.
  void UpdateCaches();
  // Everything shown for anId ("" for no build).
  void UpdateBuildSettings(const QString& anId);
  const QString& Build() const { return FBuild; }
  bool HasBuild() const { return !FBuild.isEmpty(); }

  // The tabs of per-build values, loaded with the build.
  TVlxBuildMetaTabs& MetaTabs() { return FMetaTabs; }

  // --- output ---
  const QString& Output() const { return FOutput; }
  // Shown without storing (the default output after a rename).
  void ShowOutput(const QString& anOutput) { FOutput = anOutput; }
  void SetOutput(const QString& anOutput);
  // The output folder's warning; empty when the folder exists and can be written.
  static QString OutputWarning(const QString& anOutput);
  // The save dialog's filter for the build's template and its default extension.
  QString OutputFilter() const;
  QString OutputExtension() const;

  // --- template ---
  const QString& TemplateName() const { return FTemplateName; }
  // The catalogue's templates of the build's kind (exact), for the template menu.
  QStringList TemplateChoices() const;
  void ChooseTemplate(const QString& aName);
  // "Edit" is hidden for code templates.
  bool CanEditTemplate() const;
  QString Kind() const { return FKind; }

  // --- tabs ---
  bool TabVisible(int aTab) const { return aTab >= 0 && aTab < stCount && FTabVisible[aTab]; }
  bool AnyTabVisible() const;
  bool CustomizeSettings = false;
  // The tab made active again after a refresh: aPrevious when still visible, else the first
  // visible one; -1 when none is.
  int ActiveTabAfterRefresh(int aPrevious) const;
  QString CustomizeCaption() const {
    return CustomizeSettings ? QStringLiteral("Hide customization") : QStringLiteral("Customize");
  }

  // --- conditional generation ---
  const std::vector<TVlxCheckItem>& Tags() const { return FTags; }
  void SetTagChecked(int anIndex, bool isChecked);
  const std::vector<TVlxCheckItem>& Statuses() const { return FStatuses; }
  void SetStatusChecked(int anIndex, bool isChecked);
  void ReloadTags();
  void ReloadStatuses();

 private:
  data::TVlxDataSession& FSession;
  generation::TVlxTemplates* FTemplates;
  QString FBuild;
  QString FKind;
  QString FOutput;
  QString FTemplateName;
  bool FTabVisible[stCount] = {};
  std::vector<TVlxCheckItem> FTags;
  std::vector<TVlxCheckItem> FStatuses;
  struct TStatus {
    QString Id, Caption;
    int Color = 0;
  };
  std::vector<TStatus> FStatusCache;
  TVlxBuildMetaTabs FMetaTabs;
};

}  // namespace vlx::app
