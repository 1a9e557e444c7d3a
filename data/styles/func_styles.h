// The style templates of a project: loaded from the project meta ("StyleTemplates", the lines of
// an INI text with the section "Styles") into a style sheet, saved back, and reset to the default
// set (the user's "default.vxs", else the system's, else the 44 standard templates).
//
// The start-up loader makes the one instance (VlxStyles) and frees it. It keeps no templates: they
// live in the style sheet passed in. Nothing is caught or logged here; a failure reaches the caller
// after the template collection's update bracket has been closed.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace vlx::model {
class TZVStyle;
}
namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceEvents;
}  // namespace vlx::services

namespace vlx::data {

class TVlxDataSession;

class TVlxStyles {
 public:
  // Resolves the user settings and the events hub through the service locator (either may be
  // missing: no style files, no change events).
  explicit TVlxStyles(TVlxDataSession& aSession);
  // With the styles folders given instead of read from the settings (each ends with "/").
  TVlxStyles(TVlxDataSession& aSession, const QString& aStylesUserPath, const QString& aStylesSystemPath);

  TVlxDataSession& Session() const { return FSession; }

  // Replaces the templates of aZVStyle by the open project's stored ones, or by the default set
  // when none are stored; notifies.
  void _LoadFromProject(model::TZVStyle* aZVStyle);
  // Stores the templates of aZVStyle in the open project; nothing without an open project.
  void _SaveToProject(model::TZVStyle* aZVStyle);
  // Replaces the templates of aZVStyle by the default set; nothing for a null sheet.
  void _ResetStyleTemplates(model::TZVStyle* aZVStyle, bool doNotify);
  // Fires OnStyleTemplatesChanged (aSender is not passed on).
  void _NotifyStyleTemplatesChange(QObject* aSender);

  QString UserStyleFileName() const;
  QString SystemStyleFileName() const;

 private:
  TVlxDataSession& FSession;
  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  bool FFixedPaths = false;
  QString FStylesUserPath, FStylesSystemPath;
};

}  // namespace vlx::data
