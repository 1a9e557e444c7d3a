// The built-in template variables each generator kind adds to its templates, kept as data: one
// table per generator class, and one function per class that appends its parent's list first and
// then its own table, as the generator classes' AddCustomVariables do. Names, descriptions,
// defaults and choices are texts of the user-interface language (translated when appended).
#pragma once

#include <QString>

#include "generation/generator_types.h"

namespace vlx::generation {

// One row of a built-in variable table (English texts; empty fields as "").
struct TVlxBuiltInVariable {
  const char* id;
  const char* name;
  const char* kind;
  const char* default_;
  const char* values;  // choices joined by "|"
  const char* extra;
  const char* description;
  bool localisedDefault;  // the default is a text of the user-interface language
};

// Per generator class, parent's variables first.
void AddScriptVariables(TVlxTemplateVariableInfoArray& aList);      // script base, code
void AddScriptHtmlVariables(TVlxTemplateVariableInfoArray& aList);  // HTML pieces base, html
void AddChmVariables(TVlxTemplateVariableInfoArray& aList);
void AddEPubVariables(TVlxTemplateVariableInfoArray& aList);
void AddMobiVariables(TVlxTemplateVariableInfoArray& aList);
void AddQtHelpVariables(TVlxTemplateVariableInfoArray& aList);
void AddReportVariables(TVlxTemplateVariableInfoArray& aList);  // report base
void AddWordVariables(TVlxTemplateVariableInfoArray& aList);
void AddPdfVariables(TVlxTemplateVariableInfoArray& aList);

// The variables of the generator class of a build kind (exact comparison: "chm", "code", "pdf",
// "word", "epub", "mobi", "qthelp", "html"); any other kind appends nothing.
void AddCustomVariablesForKind(const QString& aKind, TVlxTemplateVariableInfoArray& aList);

}  // namespace vlx::generation
