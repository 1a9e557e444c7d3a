// Types shared by the generators, the template catalogue and the scripts: log line types and the
// records of the template catalogue. Plain values, copied freely.
#pragma once

#include <QList>
#include <QString>

#include "data/running_generator.h"

namespace vlx::generation {

// The type of one generation log line (the running generator's view shares it).
using TVlxGeneratorLogType = data::TVlxGeneratorLogType;

// One template variable as the catalogue lists it. The script name of `default_` is "default".
struct TVlxTemplateVariableInfo {
  QString id;
  QString name;
  QString name_de;
  QString name_fr;
  QString name_es;
  QString kind;
  QString default_;
  QString values;
  QString description;
  QString description_de;
  QString description_fr;
  QString description_es;
  QString extra;

  bool operator==(const TVlxTemplateVariableInfo&) const = default;
};

using TVlxTemplateVariableInfoArray = QList<TVlxTemplateVariableInfo>;

// One catalogue entry; an empty record (empty folder) stands for "no template".
struct TVlxTemplateInfo {
  QString category;
  QString name;
  QString folder;  // full path, without trailing delimiter
  QString kind;    // the kind folder's name
  QString extension;
  QString inherits;
  bool standard = false;  // under the built-in root
  TVlxTemplateVariableInfoArray variables;

  bool operator==(const TVlxTemplateInfo&) const = default;
};

// One node of the category tree.
struct TVlxTemplateHierarchy {
  QString name;
  QString folder;
  QString kind;
  QString extension;
  QString inherits;
  QList<TVlxTemplateHierarchy> subtemplates;

  bool operator==(const TVlxTemplateHierarchy&) const = default;
};

enum class TVlxTemplateGroup { tgCode = 0, tgHtml = 1, tgReport = 2 };

}  // namespace vlx::generation
