#include "editing/vlx_editor.h"

#include <QImage>
#include <QPainter>
#include <optional>

#include "data/cli_globals.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items_ex.h"
#include "data/topics/func_topics.h"
#include "document/formats/docoperations.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/text/textformat.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/graphics.h"
#include "services/utils.h"
#include "services/zediveru.h"

namespace vlx::editing {

using namespace vlx::model;
using vlx::data::FindService;
using vlx::data::IVlxRunningGenerator;
using vlx::data::TryService;

TVlxEditor* VlxEditor = nullptr;
TVlxEditorHelper* VlxEditorHelper = nullptr;

namespace {

constexpr std::int32_t kTableStyleNo = -60;

// The stored-content options: binary, text and paragraph styles, unknown styles and large image
// indexes read as 0 (0x18E0).
TZVFOptions StoredContentOptions() {
  return {TZVFOption::zvfoConvUnknownStylesToZero, TZVFOption::zvfoConvLargeImageIdxToZero, TZVFOption::zvfoSaveBinary,
          TZVFOption::zvfoSaveTextStyles, TZVFOption::zvfoSaveParaStyles};
}

}  // namespace

// --- the helper ---

TVlxEditorHelper::TVlxEditorHelper()
    : FSvcGraphics(TryService<vlx::shell::IVlxCliServiceGraphics>()),
      FSvcZediVeru(TryService<vlx::shell::IVlxCliServiceZediVeru>()),
      FSvcUtils(TryService<vlx::shell::IVlxCliServiceUtils>()) {
  vlx::formats::InstallBuiltInDocumentOperations();
}

TVlxEditorHelper::~TVlxEditorHelper() = default;

void TVlxEditorHelper::SetupEditorProperties(TCustomZediVeru* aControl) {
  if (!aControl) return;
  TZVDataRootProperties& props = aControl->RootProperties();
  props.UseStyleTemplates = true;                                       // step 4
  props.ZVFOptions = StoredContentOptions();                            // step 8
  props.ZVFTextStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;  // step 9
  props.ZVFParaStylesReadMode = TZVFReaderStyleMode::zvf_sInsertMerge;
  if (TZVStyle* style = aControl->Style()) {  // step 10
    style->InactiveSelColor = clNone;
    style->InactiveSelTextColor = clNone;
    if (style->Units != TZVStyleUnits::zvstuPixels) style->ConvertToDifferentUnits(TZVStyleUnits::zvstuPixels);
    style->UnitsPixelsPerInch = 96;
  }
  props.DocumentPixelsPerInch = 96;
  aControl->RootEvents().OnZVFPictureNeeded = [this, aControl](const QString& aItemName, TCustomZVItemInfo* aItem,
                                                               int aIndex1, int aIndex2, bool) {
    return DoOnZVFPictureNeeded(*aControl, aItemName, aItem, aIndex1, aIndex2);
  };
  if (auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl)) editor->UndoLimit = 0;  // step 12
}

std::unique_ptr<TZVGraphic> TVlxEditorHelper::MissingPicture() {
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(QColor(255, 0, 0));
    painter.drawLine(0, 0, 49, 49);
  }
  auto bitmap = std::make_unique<TZVBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

std::unique_ptr<TZVGraphic> TVlxEditorHelper::DoOnZVFPictureNeeded(TCustomZediVeru& aControl, const QString& aItemName,
                                                                   TCustomZVItemInfo* aItem, int aIndex1, int aIndex2) {
  // Step 1: a cell's background, else the table's own, as the table holds it.
  if (aItemName.isEmpty() && aItem && aItem->StyleNo == kTableStyleNo) {
    auto& table = static_cast<TZVTableItemInfo&>(*aItem);
    const TZVGraphic* current = table.BackgroundImage();
    if (aIndex1 >= 0 && aIndex2 >= 0 && aIndex1 < table.RowCount() && aIndex2 < table.ColCount())
      if (const TZVTableCellData* cell = table.Cells(aIndex1, aIndex2)) current = cell->BackgroundImage();
    return current ? GlobalGraphicHandler().Clone(current) : nullptr;
  }
  // Step 3: the library's picture of that item id, at the picture's display size.
  try {
    if (vlx::data::VlxLibraryItemsEx && !aItemName.isEmpty()) {
      int width = 0, height = 0;
      if (auto* picture = dynamic_cast<TZVGraphicItemInfo*>(aItem); picture && aControl.Style()) {
        const int ppi = aControl.RVData().GetDocumentPixelsPerInch();
        width = picture->GetImageWidth(aControl.Style(), ppi);
        height = picture->GetImageHeight(aControl.Style(), ppi);
      }
      if (auto graphic = vlx::data::VlxLibraryItemsEx->GetItemContentGraphic(aItemName, width, height))
        if (auto converted = vlx::formats::CreateGraphicFromBytes(graphic->SaveToStream())) return converted;
    }
  } catch (const std::exception&) {}
  // Step 4: the placeholder keeps the reference.
  return MissingPicture();
}

// --- the content exchange ---

TVlxEditor::TVlxEditor()
    : FSvcDebugLogging(FindService<vlx::shell::IVlxCliServiceDebugLogging>()),
      FSvcGraphics(TryService<vlx::shell::IVlxCliServiceGraphics>()),
      FSvcZediVeru(TryService<vlx::shell::IVlxCliServiceZediVeru>()),
      FSvcUtils(TryService<vlx::shell::IVlxCliServiceUtils>()) {
  vlx::formats::InstallBuiltInDocumentOperations();
}

TVlxEditor::~TVlxEditor() = default;

template <class F>
auto TVlxEditor::Logged(const QString& aTitle, F aBody) -> decltype(aBody()) {
  try {
    return aBody();
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitle);
    throw;
  }
}

TCustomZediVeruEdit* TVlxEditor::CreateTemporaryEditor() {
  return Logged(QStringLiteral("TVlxEditor.CreateTemporaryEditor"), [&] {
    auto editor = std::make_unique<TCustomZediVeruEdit>();
    if (VlxEditorHelper) VlxEditorHelper->SetupEditorProperties(editor.get());
    else TVlxEditorHelper().SetupEditorProperties(editor.get());
    return editor.release();
  });
}

void TVlxEditor::DestroyTemporaryEditor(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.DestroyTemporaryEditor"), [&] { delete aControl; });
}

void TVlxEditor::Clear(TCustomZediVeru* aControl) {
  Logged(QStringLiteral("TVlxEditor.Clear"), [&] {
    if (!aControl) return;
    aControl->Clear();
    aControl->Format();
  });
}

namespace {

// The whole document as stored ZVF; EVlxEditorContentError when the writer answers false.
QByteArray StoredBody(TCustomZediVeru& aControl) {
  vlx::rtl::TBytesStream out;
  if (!vlx::formats::SaveZVFToStream(aControl.RVData(), out, false, clNone, nullptr, nullptr, true))
    throw EVlxEditorContentError(QStringLiteral("The document could not be written as ZVF"));
  return out.Bytes();
}

}  // namespace

void TVlxEditor::GetContentAsStream(TCustomZediVeru* aControl, vlx::rtl::TStream* aStream) {
  Logged(QStringLiteral("TVlxEditor.GetContentAsStream"), [&] {
    if (!aControl || !aStream) return;
    aStream->SetSize(0);
    aStream->SetPosition(0);
    const QByteArray body = StoredBody(*aControl);
    aStream->WriteBytes(body);
  });
}

bool TVlxEditor::SetContent(TCustomZediVeru* aControl, vlx::rtl::TStream* aContentStream) {
  return Logged(QStringLiteral("TVlxEditor.SetContent"), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !aContentStream) return false;
    TColor color = clNone;
    const bool ok = vlx::formats::LoadZVFFromStream(editor->RVData(), *aContentStream, color, nullptr, nullptr);
    editor->ReadOnly = !ok;
    return ok;
  });
}

void TVlxEditor::SetAsTopicContent(TCustomZediVeru* aControl, const QString& aTopicId) {
  Logged(QStringLiteral("TVlxEditor.SetAsTopicContent(OBJECT, \"%1\")").arg(aTopicId), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor) return;
    const QByteArray body = StoredBody(*editor);
    if (vlx::data::VlxTopics) vlx::data::VlxTopics->SetTopicContent(aTopicId, body);
  });
}

void TVlxEditor::InsertTopicContent(TCustomZediVeru* aControl, const QString& aTopicId) {
  Logged(QStringLiteral("TVlxEditor.InsertTopicContent(OBJECT, \"%1\")").arg(aTopicId), [&] {
    auto* editor = dynamic_cast<TCustomZediVeruEdit*>(aControl);
    if (!editor || !vlx::data::VlxTopics) return;
    if (vlx::data::VlxTopics->GetTopicKind(aTopicId) != 0) return;
    const std::optional<QByteArray> body = vlx::data::VlxTopics->GetTopicContent(aTopicId);
    if (!body || body->isEmpty()) return;
    vlx::rtl::TBytesStream in(*body);
    TColor color = clNone;
    TCustomZVData& data = editor->RVData();
    vlx::formats::InsertZVFFromStream(data, in, data.ItemCount(), color, nullptr, nullptr, false);
  });
}

QString TVlxEditor::GetContentAsText(TCustomZediVeru* aControl) {
  return Logged(QStringLiteral("TVlxEditor.GetContentAsText"), [&] {
    if (!aControl) return QString();
    vlx::rtl::TBytesStream out;
    vlx::formats::SaveTextToStreamW(aControl->RVData(), QString(), out, 1, false, false, false, false, true);
    const QByteArray& bytes = out.Bytes();
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  });
}

namespace {

// Binds the generator's progress handler to the control for the call, also when it raises.
class TProgressBinding {
 public:
  TProgressBinding(TCustomZediVeru& aControl, IVlxRunningGenerator* aGenerator)
      : FEvents(aControl.RootEvents()), FSaved(FEvents.OnProgress) {
    if (aGenerator)
      FEvents.OnProgress = [aGenerator](vlx::model::TZVLongOperation, vlx::model::TZVProgressStage aStage,
                                        int aPercent) { aGenerator->DoOnZvProgress(int(aStage), aPercent); };
  }
  ~TProgressBinding() { FEvents.OnProgress = FSaved; }
  TProgressBinding(const TProgressBinding&) = delete;
  TProgressBinding& operator=(const TProgressBinding&) = delete;

 private:
  vlx::model::TZVDataRootEvents& FEvents;
  decltype(vlx::model::TZVDataRootEvents::OnProgress) FSaved;
};

}  // namespace

QString TVlxEditor::GetContentAsHtml(TCustomZediVeru* aControl, QString& aCssContent) {
  return Logged(QStringLiteral("TVlxEditor.GetContentAsHtml"), [&] {
    aCssContent.clear();
    if (!aControl || !aControl->Style()) return QString();
    using vlx::formats::SaveOptionBit;
    using vlx::formats::TZVSaveOption;
    using vlx::model::TZVSaveCSSOption;
    unsigned options = vlx::formats::kHTMLBodyExportOptions;
    vlx::model::TZVSaveCSSOptions css{TZVSaveCSSOption::zvcssUTF8};
    IVlxRunningGenerator* generator = vlx::data::RunningGenerator();
    if (generator) {
      if (generator->CustomSettingIsTrue(QStringLiteral("NumberingAsText")))
        options |= SaveOptionBit(TZVSaveOption::zvsoMarkersAsText);
      if (generator->CustomSettingIsFalse(QStringLiteral("NormalStyleExport"))) {
        options |= SaveOptionBit(TZVSaveOption::zvsoDefault0Style);
        css.Include(TZVSaveCSSOption::zvcssDefault0Style);
      }
      if (generator->IsEpubGenerator()) options |= SaveOptionBit(TZVSaveOption::zvsoXHTML);
    }
    vlx::rtl::TBytesStream html;
    {
      TProgressBinding binding(*aControl, generator);
      vlx::model::TColor current = vlx::model::clNone;
      int imgSaveNo = 0;
      if (!vlx::formats::SaveHTMLToStreamEx(aControl->RVData(), html, {}, {}, {}, {}, {}, {}, options,
                                            vlx::model::clNone, current, imgSaveNo, 0, 0, 0, 0, nullptr, nullptr,
                                            nullptr))
        throw EVlxEditorContentError(QStringLiteral("The content could not be written as HTML"));
    }
    vlx::rtl::TBytesStream sheet;
    vlx::formats::SaveCSSToStream(*aControl->Style(), sheet, css);
    aCssContent = QString::fromUtf8(sheet.Bytes());
    return QString::fromUtf8(html.Bytes());
  });
}

}  // namespace vlx::editing
