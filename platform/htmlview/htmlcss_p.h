// The viewer's style sheet: rules of "<style>" elements, declarations, colours and lengths.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/htmlview/htmlview.h"

namespace vlx::htmlview::detail {

struct TCssDecl {
  QString Property;  // lower case
  QString Value;     // trimmed, without "!important"
};
std::vector<TCssDecl> ParseCssDeclarations(const QString& aText);

struct TCssRule {
  QString Type;  // lower case; empty for "*" or none
  QStringList Classes;
  QString Id;
  int Specificity = 0;  // ids * 10000 + classes * 100 + types
  int Order = 0;
  std::vector<TCssDecl> Decls;
};

class TCssSheet {
 public:
  // Appends the rules of a style sheet text; at-rules are skipped.
  void Parse(const QString& aText);
  // The rules that match, by specificity, then order.
  std::vector<const TCssRule*> Matching(const QString& aType, const QStringList& aClasses, const QString& aId) const;
  bool IsEmpty() const { return FRules.empty(); }

 private:
  void AddRule(const QString& aSelectors, const std::vector<TCssDecl>& aDecls);
  std::vector<TCssRule> FRules;
  QHash<QString, std::vector<int>> FByType, FByClass, FById;
  std::vector<int> FUniversal;
};

// "#rgb", "#rrggbb", "rrggbb" (legacy attributes), "rgb(...)", names; false when not a colour.
bool ParseCssColor(const QString& aText, THtColor& aColor);

}  // namespace vlx::htmlview::detail
