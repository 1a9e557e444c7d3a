// What the script window's code editor colours, over the syntax service's language tables and
// tokenizer: a script as Object Pascal (comments green, directives teal, keywords navy, strings
// blue), a template script that holds "<%" as HTML that switches inside its style, script and
// "<%" "%>" sections (start and end texts compared without regard to case) to CSS, JavaScript and
// Pascal; a template script without one is a Pascal program, coloured as a script.
#pragma once

#include <QList>
#include <QString>

#include "services/syntax/syntax_language.h"

namespace vlx::app {

struct TVlxHighlightSpan {
  int Start = 0;
  int Length = 0;
  services::syntax::TSyntaxAttribute Look;  // its Name is the token attribute's
};

// The spans of aText that have a look of their own (a colour or a style), in text order.
QList<TVlxHighlightSpan> ScriptHighlightSpans(const QString& aText, bool isTemplateMode);

// A template script's sections: which language colours each stretch of the text.
struct TVlxTemplateSection {
  int Start = 0;
  int Length = 0;
  QString Language;  // "HTML", "CascadingStyleSheet", "JavaScript" or "ObjectPascal"
  bool operator==(const TVlxTemplateSection&) const = default;
};
QList<TVlxTemplateSection> TemplateScriptSections(const QString& aText);

}  // namespace vlx::app
