/*
 * Loads stored rich text from a file or a stream into an editor it does not own, and writes it
 * back when the window may close. A Prepare call picks the source and runs Load(); CanClose()
 * later decides whether Save() runs, and both Load() and Save() look at the file before the
 * stream. The editor's ReadOnly flag carries a failed read on to Save() and CanClose(). Font and
 * variable commands need FDefaultEditor, which EditorEntered() sets and EditorLeft() and Closed()
 * clear.
 */
#include "app/editor/editor_popup.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

#include "app/dialogs/dialog_messages.h"
#include "app/editor/editor_actions.h"
#include "app/project_controller.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/library_insertion.h"
#include "editing/stored_form.h"
#include "editing/vlx_editor.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"

namespace vlx::app {

using editing::TCustomZediVeruEdit;
using vlx::model::TZVFOption;
using vlx::model::TZVOption;

TVlxEditorPopup::TVlxEditorPopup(data::TVlxDataSession& aSession, TCustomZediVeruEdit& anEditor,
                                 TVlxProjectController* aGeneralModule)
    : FSession(aSession), FEditor(anEditor), FGeneralModule(aGeneralModule) {
  auto* editing = dynamic_cast<editing::TVlxEditingSession*>(&aSession);
  // The helper's set-up runs first, so the explicit settings below have the last word. A session
  // that is no editing session skips it.
  if (editing && editing->VlxEditorHelper) editing->VlxEditorHelper->SetupEditorProperties(&FEditor);
  FEditor.UndoLimit = -1;
  FEditor.RootProperties().UseStyleTemplates = false;
  FEditor.EditorOptions = {editing::TZVEditorOption::zvoWantTabs, editing::TZVEditorOption::zvoNoCaretHighlightJumps};
  vlx::model::TZVOptions options = FEditor.Options();
  options.Include(TZVOption::zvoFormatInvalidate);
  FEditor.SetOptions(options);
  FEditor.RootProperties().ZVFOptions.Include(TZVFOption::zvfoSavePicturesBody);
  if (FGeneralModule) {
    // The callback captures this, so it may run only while the popup lives. The dictionaries are
    // looked up at each call; without them aMisspelled keeps the value the caller gave it.
    FEditor.OnSpellingCheck = [this](TCustomZediVeruEdit&, const QString& aWord, int, bool& aMisspelled) {
      if (import::TVlxDictionaries* dictionaries = Dictionaries())
        aMisspelled = dictionaries->SpellChecker().IsMisspelled(aWord);
    };
  }
  SuggestionSource = [this](const QString& aWord) {
    import::TVlxDictionaries* dictionaries = Dictionaries();
    return dictionaries ? dictionaries->SpellChecker().Suggestions(aWord) : QStringList();
  };
  // FSnippetMode is false already; the call matters because it also hands the hyperlink mode to
  // the controller.
  SetSnippetMode(false);
}

import::TVlxDictionaries* TVlxEditorPopup::Dictionaries() const {
    auto* part = dynamic_cast<import::TVlxImportSession*>(&FSession);
return part ? part->VlxDictionaries : nullptr;
}  // namespace vlx::app

void TVlxEditorPopup::SetHyperlinkUseStandardAction(bool aValue) {
  if (FGeneralModule) FGeneralModule->SetHyperlinkUseStandardAction(aValue);
}

void TVlxEditorPopup::SetSnippetMode(bool aValue) {
  FSnippetMode = aValue;
  SetHyperlinkUseStandardAction(!aValue);
}

bool TVlxEditorPopup::PrepareFile(const QString& aDocumentFile, bool isSnippetMode) {
  SetSnippetMode(isSnippetMode);
  FDocumentFile = aDocumentFile;
  FDocumentStream = nullptr;
  return Load();
}

bool TVlxEditorPopup::PrepareStream(rtl::TStream* aDocumentStream, bool isSnippetMode) {
  SetSnippetMode(isSnippetMode);
  // The name has to go, since Load() and Save() look at the file first and could pass the new
  // stream by.
  FDocumentFile.clear();
  FDocumentStream = aDocumentStream;
  if (FDocumentStream) FDocumentStream->SetPosition(0);
  return Load();
}

// Two flags keep the outcomes apart: loaded is the answer, damaged is raised only by a read that
// began and failed. A missing or empty source gives false with damaged still false, so the editor
// stays writable and Save() can create the content.
bool TVlxEditorPopup::Load() {
  bool loaded = false;
  bool damaged = false;
  {
    TCustomZediVeruEdit::TUpdateGuard update(FEditor);
    FEditor.Clear();
    vlx::model::TZVStyle& style = *FEditor.Style();
    style.ResetTextStyles();
    style.ResetParaStyles();
    style.ListStyles().ClearItems();
    style.StyleTemplates().Clear();
    // An empty file or stream is new content, not a damaged one.
    auto read = [&](rtl::TStream& aStream) {
      if (aStream.Size() - aStream.Position() <= 0) return false;
      const bool ok = editing::ReadStoredForm(FEditor.RVData(), aStream);
      damaged = !ok;
      FEditor.Format();
      return ok;
    };
    if (!FDocumentFile.isEmpty() && QFileInfo(FDocumentFile).isFile()) {
      rtl::TFileStream file(FDocumentFile, rtl::TFileStream::TMode::fmOpenRead);
      loaded = read(file);
    } else if (FDocumentStream) {
      FDocumentStream->SetPosition(0);
      loaded = read(*FDocumentStream);
    }
  }
  // Assigned in both directions: a sound load also lifts the read-only state that an earlier
  // damaged one left.
  FEditor.ReadOnly = damaged;
  if (damaged) NotifyDialogUser(QString::fromLatin1(DamagedMessage), services::TMsgDlgType::mtWarning, services::mbOK);
  // Has to follow the load, whose own changes could otherwise be undone or make CanClose() ask
  // about content the user never edited.
  FEditor.ClearUndo();
  FEditor.Modified = false;
  vlx::model::TCustomZVData& data = FEditor.RVData();
  // Offsets in a text item start at 1 and in other items at 0, so this is the position before the
  // first item.
  if (data.ItemCount() > 0) FEditor.SetCaret(0, data.GetItem(0)->IsTextItem() ? 1 : 0);
  return loaded;
}

void TVlxEditorPopup::Save() {
  if (FEditor.ReadOnly) return;
  if (!FDocumentFile.isEmpty()) {
    // The file is replaced only once the whole content is written.
    rtl::TBytesStream content;
    // Written to memory first: a failure here throws before the target file is opened.
    if (!editing::WriteStoredForm(FEditor.RVData(), content))
      throw rtl::Exception(QStringLiteral("The content could not be written to \"%1\"").arg(FDocumentFile));
    QSaveFile file(FDocumentFile);
    // A short write counts as a failure too. Without commit() QSaveFile leaves the old file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content.Bytes()) != content.Bytes().size() || !file.commit())
      throw rtl::EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(FDocumentFile, file.errorString()));
  } else if (FDocumentStream) {
    // Truncated before writing, or shorter content would leave the tail of the old behind it.
    FDocumentStream->SetSize(0);
    FDocumentStream->SetPosition(0);
    if (!editing::WriteStoredForm(FEditor.RVData(), *FDocumentStream))
      throw rtl::Exception(QStringLiteral("The content could not be written"));
    FDocumentStream->SetPosition(0);
  }
}

// With mrOk it saves without looking at Modified; with another result only modified, writable
// content raises the question. Example: mrCancel on edited content, answered Yes, sets save, turns
// aModalResult into mrOk and goes on to Save(). For a read-only editor mrOk still reaches Save(),
// which returns at once, and the window closes.
bool TVlxEditorPopup::CanClose(int& aModalResult) {
  bool save = aModalResult == mrOk;
  if (!save && FEditor.Modified && !FEditor.ReadOnly) {
    const int answer = NotifyDialogUser(QString::fromLatin1(ModifiedQuestion), services::TMsgDlgType::mtConfirmation,
                                        services::mbYes | services::mbNo | services::mbCancel);
    if (answer == mrCancel) return false;
    if (answer == mrYes) {
      save = true;
      aModalResult = mrOk;
    }
  }
  if (!save) return true;
  try {
    Save();
  } catch (const rtl::Exception& e) {
    NotifyDialogUser(e.Message(), services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  return true;
}

void TVlxEditorPopup::Closed() {
  SetHyperlinkUseStandardAction(false);
  FDefaultEditor = nullptr;
}

std::vector<TVlxVariableMenuEntry> TVlxEditorPopup::VariableMenu() {
  std::vector<TVlxVariableMenuEntry> entries;
  if (data::TVlxProjectScope* project = FSession.FindProjectScope())
    for (const data::TVlxLibraryItemsInfo& item : project->LibraryItems().GetItemList({data::likSystemVariable}))
      entries.push_back({item.Caption, item.Id, true});
  if (entries.empty()) entries.push_back({QString::fromLatin1(NoVariableCaption), QString(), false});
  return entries;
}

void TVlxEditorPopup::InsertVariable(const QString& aLibraryItemId) {
  if (!FDefaultEditor || aLibraryItemId.isEmpty()) return;
  const std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(FSession);
  if (!context) return;
  editing::InsertLibraryItem(*context, FDefaultEditor, aLibraryItemId, false);
}

void TVlxEditorPopup::EditorEntered() {
  FDefaultEditor = &FEditor;
  FEditor.ClearLiveSpellingResults();
  if (import::TVlxDictionaries* dictionaries = Dictionaries()) dictionaries->UpdateLiveSpell();
}

void TVlxEditorPopup::EditorLeft() {
  FDefaultEditor = nullptr;
  FEditor.ClearLiveSpellingResults();
  if (import::TVlxDictionaries* dictionaries = Dictionaries()) dictionaries->UpdateLiveSpell();
}

TVlxFontBoxTexts TVlxEditorPopup::FontBoxTexts() {
  const vlx::model::TZVStyle* style = FEditor.Style();
  const int no = FEditor.CurTextStyleNo();
  if (!style || no < 0 || no >= style->TextStyles().Count()) return {};
  const vlx::model::TFontInfo& font = style->TextStyles()[no];
  // SizeDouble counts half points: 21 shows as "10.5" and 24 as "12".
  return {font.FontName(), QString::number(font.SizeDouble() / 2.0)};
}

namespace {

// The font action with only some fields valid and no dialog, on the default editor.
bool ApplyFontFields(TCustomZediVeruEdit* anEditor, const TVlxFontFormat& aFormat) {
  if (!anEditor) return false;
  TVlxEditorActions actions([anEditor] { return anEditor; });
  return actions.ApplyFont(aFormat);
}

}  // namespace

bool TVlxEditorPopup::ApplyFontName(const QString& aName) {
  if (UpdatingFontBoxes() || !FDefaultEditor) return false;
  TVlxFontFormat format;
  format.Valid = TVlxFontFormat::fName;
  format.Name = aName;
  return ApplyFontFields(FDefaultEditor, format);
}

bool TVlxEditorPopup::ApplyFontSize(const QString& aText) {
  if (UpdatingFontBoxes() || !FDefaultEditor) return false;
  bool ok = false;
  double points = aText.trimmed().toDouble(&ok);
  // NaN has to be caught here: it compares false with both limits below and would reach the
  // conversion to int.
  if (!ok || !std::isfinite(points)) points = -1;
  const double halfPoints = std::round(points * 2);
  // The limits are in half points, so they stand for 0.5 and 1638 points. "10.5" gives 21 and
  // passes; "0.2" gives 0.4, rounds to 0 and beeps; a text that is no number arrives as -2.
  if (halfPoints < 1 || halfPoints > 2 * 1638) {
    ++FBeeps;
    return false;
  }
  TVlxFontFormat format;
  format.Valid = TVlxFontFormat::fSize;
  format.SizeDouble = int(halfPoints);
  return ApplyFontFields(FDefaultEditor, format);
}

void TVlxEditorPopup::ToggleNonprintingCharacters() {
  vlx::model::TZVOptions options = FEditor.Options();
  // The new state comes from the special characters alone and both options take it, so a pair that
  // got out of step is aligned again.
  const bool show = !options.Contains(TZVOption::zvoShowSpecialCharacters);
  options.Set(TZVOption::zvoShowSpecialCharacters, show);
  options.Set(TZVOption::zvoShowHiddenText, show);
  FEditor.SetOptions(options);
  // Showing or hiding text changes the line layout, so a repaint alone would not do.
  FEditor.Format();
  FEditor.Invalidate();
}

bool TVlxEditorPopup::NonprintingCharactersChecked() const {
  return FEditor.Options().Contains(TZVOption::zvoShowSpecialCharacters);
}

QStringList TVlxEditorPopup::Suggestions(const QString& aWord) const {
  return editing::CutSuggestions(SuggestionSource ? SuggestionSource(aWord) : QStringList(), 10, 9);
}

void TVlxEditorPopup::AddWordToDictionary(const QString& aWord) {
  if (import::TVlxDictionaries* dictionaries = Dictionaries()) dictionaries->SpellChecker().AddWord(aWord);
  // Runs without dictionaries too, so the editor's own live spelling still takes the word as
  // valid.
  FEditor.LiveSpelling().Validate(aWord);
}

void TVlxEditorPopup::IgnoreAll(const QString& aWord) {
  if (import::TVlxDictionaries* dictionaries = Dictionaries()) dictionaries->SpellChecker().Ignore(aWord);
  FEditor.LiveSpelling().Validate(aWord);
}

}  // namespace vlx::app
