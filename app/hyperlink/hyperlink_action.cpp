/*
 * Reads the link at the editor's caret into a request for the hyperlink dialog and writes the
 * dialog's answer back. Execute runs the whole path: HyperlinkAtCaret fills a TVlxLinkAtCaret, the
 * dialog callback edits copies of its text and target, and ApplyHyperlink chooses how to write by
 * the Place found before the dialog opened. The caret and selection therefore have to stay as
 * HyperlinkAtCaret left them until ApplyHyperlink runs. A text link is recognised by a text style
 * with Jump set, while a variable carries its link in the item tag.
 */
#include "app/hyperlink/hyperlink_action.h"

#include <algorithm>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "document/model/zvdata.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"
#include "services/options/settings.h"

namespace vlx::app {

using editing::TCustomZediVeruEdit;

namespace {

// Looks up the item's actual style number and asks that text style for its Jump flag. The number
// is checked against the style count first, so one outside the list means no link.
bool IsLinkText(TCustomZediVeruEdit& anEditor, const model::TCustomZVItemInfo& anItem) {
  if (!anItem.IsTextItem() || !anEditor.Style()) return false;
  const std::int32_t style = anEditor.InnermostDocument().GetActualStyle(const_cast<model::TCustomZVItemInfo*>(&anItem));
  return style >= 0 && style < anEditor.Style()->TextStyles().Count() && anEditor.Style()->TextStyles()[style].Jump();
}

// The style template of that name in the editor's sheet, copied there from the shared ones when
// the sheet lacks it; nullptr when neither has it.
const model::TZVStyleTemplate* EditorTemplate(model::TZVStyle& aSheet, const QString& aName,
                                              const model::TZVStyle* aStyleTemplates) {
  if (aName.isEmpty()) return nullptr;
  model::TZVStyleTemplateCollection& own = aSheet.StyleTemplates();
  // The sheet's own template wins over a shared one of the same name, so local changes to it are
  // kept.
  if (const model::TZVStyleTemplate* found = own.FindItemByName(aName)) return found;
  const model::TZVStyleTemplate* shared = aStyleTemplates ? aStyleTemplates->StyleTemplates().FindItemByName(aName) : nullptr;
  if (!shared) return nullptr;
  model::TZVStyleTemplate& copy = own.Add();
  copy.Assign(*shared);
  return &copy;
}

// The text style of a link (or, with isLink false, of plain text) made from aBase with the template.
std::int32_t LinkStyle(model::TZVStyle& aSheet, std::int32_t aBase, bool isLink, const model::TZVStyleTemplate* aTemplate) {
  model::TFontInfos& styles = aSheet.TextStyles();
  // A base outside the list falls back to style 0: with 4 styles, both -1 and 4 become 0.
  if (aBase < 0 || aBase >= styles.Count()) aBase = 0;
  model::TFontInfo style(nullptr);
  style.Assign(styles[aBase]);
  if (aTemplate) {
    style.SetStyleTemplateId(aTemplate->Id());
    model::TZVStyleTemplate::ApplyToTextStyle(aTemplate, style, nullptr);
  } else if (!isLink && style.StyleTemplateId() >= 0) {
    // Without this the plain style would still refer to the template copied from the base.
    style.SetStyleTemplateId(-1);
  }
  // Set after the template is applied, so the caller decides the flag, whatever the base or
  // template brought along.
  style.SetJump(isLink);
  return styles.FindSuchStyleEx(aBase, style, model::TZVFontInfoProperties::Full());
}

}  // namespace

// The order of the tests is their precedence: a variable or link at the caret wins over a
// selection. When nothing matches, InsertNew stays true and the text and target stay empty.
TVlxLinkAtCaret HyperlinkAtCaret(TCustomZediVeruEdit& anEditor) {
  TVlxLinkAtCaret at;
  at.Request.HasAction = true;
  int id = -1;
  editing::TVlxEditorHelper::GetCurrentStyleTemplateInfo(&anEditor, id, at.Request.CaretStyleTemplateName);
  model::TCustomZVItemInfo* item = anEditor.GetCurrentItem();
  if (auto* variable = dynamic_cast<editing::TVlxZVItemLibVariable*>(item)) {
    at.Place = TVlxLinkPlace::Variable;
    at.Request.InsertNew = false;
    at.Request.Text = variable->ItemText;
    at.Request.Target = variable->GetTargetAsString();
  } else if (item && IsLinkText(anEditor, *item)) {
    at.Place = TVlxLinkPlace::TextLink;
    anEditor.SelectItem(anEditor.CurItemNo());
    at.Request.InsertNew = false;
    at.Request.Text = item->ItemText;
    at.Request.Target = item->Tag;
  } else if (anEditor.SelectionExists()) {
    at.Place = TVlxLinkPlace::Selection;
    // The target stays empty here, so the dialog preselects the standard link style although
    // InsertNew is false.
    at.Request.InsertNew = false;
    at.Request.Text = anEditor.GetSelText();
  }
  return at;
}

bool ApplyHyperlink(TCustomZediVeruEdit& anEditor, const TVlxLinkAtCaret& aPlace, const QString& aText,
                    const QString& aTarget, const QString& aStyleName, const model::TZVStyle* aStyleTemplates) {
  if (!anEditor.CanChange() || !anEditor.Style()) return false;
  model::TCustomZVData& data = anEditor.InnermostDocument();
  if (aPlace.Place == TVlxLinkPlace::Variable) {
    const int itemNo = anEditor.CurItemNo();
    // Fetched again because the dialog ran since the place was found; if the caret is no longer on
    // a variable, nothing is written.
    auto* variable = dynamic_cast<editing::TVlxZVItemLibVariable*>(anEditor.GetCurrentItem());
    if (!variable) return false;
    // Tag "T" with target "abc" becomes T#/abc\#, and an empty target adds nothing. The text and
    // style name play no part for a variable.
    const QString tag = variable->GetTagAsString() + (aTarget.isEmpty() ? QString() : "#/" + aTarget + "\\#");
    anEditor.BeginUndoGroup(QStringLiteral("Hyperlink"));
    anEditor.BeginItemModify(data, itemNo);
    data.SetItemTag(itemNo, tag);
    anEditor.EndItemModify(data, itemNo);
    anEditor.EndUndoGroup();
    anEditor.Changed();
    return true;
  }
  model::TZVStyle& sheet = *anEditor.Style();
  const std::int32_t base = anEditor.CurTextStyleNo();
  if (aTarget.isEmpty()) {
    // The link removed: its text stays, in the style without the link.
    if (aPlace.Place != TVlxLinkPlace::TextLink || aText.isEmpty()) return false;
    // A link styled by a template gave up the text's own format: it becomes plain text.
    const bool templated = base >= 0 && base < sheet.TextStyles().Count() && sheet.TextStyles()[base].StyleTemplateId() >= 0;
    // Base 5 with template id 2 restarts from style 0; base 5 with template id -1 keeps its format
    // and loses only the Jump flag.
    return anEditor.InsertTextInStyle(aText, LinkStyle(sheet, templated ? 0 : base, false, nullptr), QString());
  }
  if (aText.isEmpty()) return false;
  // An empty or unknown name gives nullptr, and the link then keeps the base format with Jump
  // added.
  const model::TZVStyleTemplate* tmpl = EditorTemplate(sheet, aStyleName, aStyleTemplates);
  return anEditor.InsertTextInStyle(aText, LinkStyle(sheet, base, true, tmpl), aTarget);
}

TVlxHyperlinkAction::TVlxHyperlinkAction(TEditorSource anEditor, std::function<model::TZVStyle*()> aStyleTemplates,
                                         TDialog aDialog)
    : FEditor(std::move(anEditor)), FStyleTemplates(std::move(aStyleTemplates)), FDialog(std::move(aDialog)) {}

void TVlxHyperlinkAction::Register(TVlxActionList& aList) {
  TVlxAction& action = aList.Add(QStringLiteral("zvActionInsertHyperlink"), QStringLiteral("Insert / Edit hyperlink"));
  action.SetShortCut(std::uint16_t(services::scCtrl | 'L'));
  action.SetImageIndex(aiHyperlink);
  action.SetRule([this] {
    TCustomZediVeruEdit* editor = FEditor ? FEditor() : nullptr;
    return editor && editor->CanChange();
  });
  action.SetHandler([this] { Execute(); });
}

void TVlxHyperlinkAction::Execute() {
  TCustomZediVeruEdit* editor = FEditor ? FEditor() : nullptr;
  // Execute can be called directly, without the action's rule, so it checks the editor itself.
  if (!editor || !editor->CanChange() || !FDialog) return;
  TVlxLinkAtCaret at = HyperlinkAtCaret(*editor);
  at.Request.ActionStyleTemplateName = FStyleTemplateName;
  // Seeded from the request, so a dialog that leaves them alone hands back the existing link.
  QString text = at.Request.Text, target = at.Request.Target, style;
  if (!FDialog(at.Request, text, target, style)) return;
  // An empty answer keeps the last chosen name for the next request.
  if (!style.isEmpty()) FStyleTemplateName = style;
  ApplyHyperlink(*editor, at, text, target, style, FStyleTemplates ? FStyleTemplates() : nullptr);
}

}  // namespace vlx::app
