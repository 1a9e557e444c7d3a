// Conditional sections per build: "IF" <tags>, "IF NOT" <tags>, "ELSE" and "END" markers in the
// top-level document (markers inside table cells are not looked at) bound sections that the
// current build keeps or drops. Each marker starts a section that ends at the next marker; content
// before the first marker is always kept.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxProjectScope;
}
namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

class TCustomZediVeru;

// One marker's state: its item index, the condition list C and the exclusion list E as
// comma-delimited text (ForcedInclusionList stays empty).
struct TConditionPoint {
  int ItemIndex = -1;
  QString ConditionText;
  QString ForcedExclusionList;
  QString ForcedInclusionList;
};

// The points of the document's markers in order (C and E after each marker).
std::vector<TConditionPoint> CollectConditionPoints(const vlx::data::TVlxProjectScope& aProject,
                                                    vlx::model::TCustomZVData& aData);
// Removes the sections excluded for a build with the tags aBuildTags (the build kind among them);
// no reformatting. Tags compare without regard to case.
void ProcessConditionals(const vlx::data::TVlxProjectScope& aProject, vlx::model::TCustomZVData& aData,
                         const QStringList& aBuildTags);
// The running generator's build: its tags and its kind. Nothing without an editor or a generator.
// A failure is reported under "TVlxEditor.ProcessConditionalsForCurrentBuild" and raised again.
void ProcessConditionalsForCurrentBuild(const vlx::data::TVlxProjectScope& aProject, TCustomZediVeru* aControl);
// A marker at the editor's insertion point: text style 0, operation and condition upper-cased,
// named operation + " " + condition. Nothing for a control that is no editor. A failure is reported
// under "TVlxEditor.InsertCondition(OBJECT, \"<operation>\", \"<condition>\")" and raised again.
void InsertCondition(TCustomZediVeru* anEditor, const QString& anOperation, const QString& aCondition);
// The current build's tag set (the build's tags and the generator's kind; empty without one).
QStringList CurrentBuildTags(const vlx::data::TVlxProjectScope& aProject);

}  // namespace vlx::editing
