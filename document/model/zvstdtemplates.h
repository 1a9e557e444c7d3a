// The standard style templates: 36 names shared with word processors ("heading %d" stands for the
// nine headings), their recognition, their default formatting and their English display names.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/model/zvstyletemplates.h"

namespace vlx::model {

enum class TZVStandardStyle : std::uint8_t {
  zvssnNormal,
  zvssnNormalIndent,
  zvssnNoSpacing,
  zvssnHeadingN,
  zvssnListParagraph,
  zvssnHyperlink,
  zvssnTitle,
  zvssnSubtitle,
  zvssnEmphasis,
  zvssnSubtleEmphasis,
  zvssnIntenseEmphasis,
  zvssnStrong,
  zvssnQuote,
  zvssnIntenseQuote,
  zvssnSubtleReference,
  zvssnIntenseReference,
  zvssnBlockText,
  zvssnHTMLVariable,
  zvssnHTMLCode,
  zvssnHTMLAcronym,
  zvssnHTMLDefinition,
  zvssnHTMLKeyboard,
  zvssnHTMLSample,
  zvssnHTMLTypewriter,
  zvssnHTMLPreformatted,
  zvssnHTMLCite,
  zvssnHeader,
  zvssnFooter,
  zvssnPageNumber,
  zvssnCaption,
  zvssnEndnoteReference,
  zvssnFootnoteReference,
  zvssnEndnoteText,
  zvssnFootnoteText,
  zvssnSidenoteReference,
  zvssnSidenoteText
};
inline constexpr int StandardStyleCount = 36;
using TZVStandardStyles = TZVSet<TZVStandardStyle, StandardStyleCount>;

// The stored name ("heading %d" for the headings) and the English caption ("Heading %d").
QString StandardStyleName(TZVStandardStyle aKind);
QString StandardStyleCaption(TZVStandardStyle aKind);

// True for a standard name (exact case); aLevel is 1..9 for a heading, else -1.
bool IdentifyStandardStyleName(const QString& aName, TZVStandardStyle& aKind, int& aLevel);

// Names aTemplate after the standard style and gives it its formatting: copied from a same-named
// template of aSourceCollection (whose lengths are in aSourceUnits, converted to aZVStyle's units)
// when there is one, else the built-in table. aTargetCollection defaults to aZVStyle's templates,
// else to the template's own collection; its "Normal" template becomes parent and next as the
// standard style asks.
void MakeStandardStyleTemplate(TZVStandardStyle aKind, int aLevel, TZVStyleTemplate& aTemplate,
                               TZVStyle* aZVStyle = nullptr, TZVStyleTemplateCollection* aTargetCollection = nullptr,
                               const TZVStyleTemplateCollection* aSourceCollection = nullptr,
                               std::optional<TZVStyleUnits> aSourceUnits = std::nullopt);

// The caption of a standard name with its level, plus " (Standard)" when aMarkStandard; any other
// name unchanged.
QString GetStyleDisplayName(const QString& aName, bool aMarkStandard);

// Like AssignToStrings, with display names; aObjects (when given) gets the templates.
void ListStyleTemplateNames(const TZVStyleTemplateCollection& aCollection, QStringList& aStrings,
                            std::vector<TZVStyleTemplate*>* aObjects, const TZVStyleTemplate* aExcludeItem,
                            TZVStyleTemplateKinds aKinds);
// The index of aTemplate in aObjects; -1 when absent.
int IndexOfStyleTemplate(const std::vector<TZVStyleTemplate*>& aObjects, const TZVStyleTemplate* aTemplate);

struct TZVUsedStandardStyles {
  TZVStandardStyles Styles;
  // Bit n for heading level n (1..9).
  std::uint16_t HeadingLevels = 0;
};
TZVUsedStandardStyles CollectUsedStandardStyles(const TZVStyleTemplateCollection& aCollection);

// The 44 standard templates in order (the headings 1 to 9 in place of "heading %d") appended to
// aCollection with their built-in formatting in aZVStyle's units.
void AddStandardStyleTemplates(TZVStyleTemplateCollection& aCollection, TZVStyle* aZVStyle);

}  // namespace vlx::model
