// The generation window's per-build tabs over app/generation/build_meta_tabs.h: template
// settings, option and variable overrides, the CHM window and the PDF output. Each tab's widgets
// are made with the build's values first and wired after, so a load stores nothing; every edit
// goes to the project at once. The PDF passwords are typed into masked fields.
#pragma once

#include <QWidget>
#include <functional>

namespace vlx::app {
class TVlxBuildMetaTabs;
}

namespace vlx::ui {

// Fills aPage (emptied first) with tab aTab (app::TVlxSettingsTab) of aTabs' current build.
// aReload: what a reset calls to show the tab again.
void FillBuildSettingsTab(QWidget& aPage, int aTab, app::TVlxBuildMetaTabs& aTabs,
                          const std::function<void()>& aReload);

}  // namespace vlx::ui
