/*
 * Moves a document between its object model and an XML element tree. Every save form ends in
 * SaveRange, which fills the root element, and every load form ends in LoadXMLImpl, which reads it
 * back; both return without effect when ZediVeru or its style sheet is missing. The file forms set
 * BaseFilePath first, because the tree takes it over and picture files are resolved against it.
 * Styles are read before items, since reading the sheet yields the number maps that the items
 * need. The meta element outlives a load in FMeta and is written again by the next save.
 */
#include "document/formats/xml/xmlcomponent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/formats/xml/xmlvalues.h"
#include "document/model/zvdata.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/rtl/streams.h"

namespace vlx::formats::xml {

using namespace vlx::model;

namespace {

// Returns the folder with a trailing slash, so a file name can be appended directly. With aExpand
// a relative name is resolved against the current directory; without it "docs/a.xml" gives "docs/"
// and a bare "a.xml" gives "./".
QString FolderOf(const QString& aFileName, bool aExpand) {
  const QFileInfo info(aFileName);
  QString dir = aExpand ? info.absolutePath() : info.path();
  if (dir.isEmpty()) return QString();
  dir = QDir::cleanPath(dir);
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Keeps the low byte of each UTF-16 unit, so U+0141 becomes 0x41, "A". Element names pass through
// here both on saving and on loading, which is why they still match.
QByteArray LowBytes(const QString& aName) {
  QByteArray r;
  r.reserve(aName.size());
  for (QChar c : aName) r.append(static_cast<char>(c.unicode() & 0xFF));
  return r;
}

// A deep copy of a tag without parent.
std::unique_ptr<TXMLTag> CloneTag(const TXMLTag& aSource) {
  auto copy = std::make_unique<TXMLTag>(QByteArray(), true, nullptr, nullptr);
  copy->Name = aSource.Name;
  copy->Value = aSource.Value;
  copy->ValueType = aSource.ValueType;
  copy->Attr = aSource.Attr;
  // Children are cloned as well, so the tree being saved shares no node with FMeta and the same
  // meta can be saved again.
  for (const auto& child : aSource.Items) copy->Items.Append(CloneTag(*child));
  return copy;
}

}  // namespace

// FMeta exists from construction on and TakeMeta replaces it with another element, so Meta() can
// dereference it without a test.
VUvazIrovXML::VUvazIrovXML() : FMeta(std::make_unique<TXMLTag>(QByteArray("meta"), true, nullptr, nullptr)) {}

VUvazIrovXML::~VUvazIrovXML() = default;

// ---- saving ----

void VUvazIrovXML::SaveToFile(const QString& aFileName) {
  BaseFilePath = FolderOf(aFileName, true);
  // The whole text is built in memory before the target is opened, so an exception during
  // conversion leaves an existing file untouched.
  vlx::rtl::TBytesStream out;
  SaveToStreamImpl(out, false);
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  file.WriteBytes(out.Bytes());
}

void VUvazIrovXML::SaveSelectionToFile(const QString& aFileName) {
  // Here the folder stays as relative as the given name, unlike in SaveToFile.
  BaseFilePath = FolderOf(aFileName, false);
  vlx::rtl::TBytesStream out;
  SaveToStreamImpl(out, true);
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  file.WriteBytes(out.Bytes());
}

void VUvazIrovXML::SaveToStream(vlx::rtl::TStream& aStream) { SaveToStreamImpl(aStream, false); }
void VUvazIrovXML::SaveSelectionToStream(vlx::rtl::TStream& aStream) { SaveToStreamImpl(aStream, true); }

void VUvazIrovXML::SaveToStreamImpl(vlx::rtl::TStream& aStream, bool aSelection) {
  TXMLTree tree(Encoding);
  // The stream forms come here with whatever BaseFilePath the caller set; the file forms have just
  // replaced it.
  tree.BaseFilePath = BaseFilePath;
  TXMLTag* root = tree.Items.AddTag(LowBytes(RootElement));
  SaveRange(*root, aSelection);
  tree.SaveToStream(aStream, WantTabs);
}

void VUvazIrovXML::SaveToXML(TXMLTag& aRoot) { SaveRange(aRoot, false); }
void VUvazIrovXML::SaveSelectionToXML(TXMLTag& aRoot) { SaveRange(aRoot, true); }

void VUvazIrovXML::SaveRange(TXMLTag& aRoot, bool aSelection) {
  if (!ZediVeru) return;
  TCustomZVData& data = *ZediVeru;
  TZVStyle* style = data.GetZVStyle();
  if (!style) return;
  // Offsets of -1 stand for the outer edges of the first and last item and are resolved in
  // XmlSaveItems. For an empty document endItem is -1, which the ItemCount test before the final
  // call keeps away.
  int startItem = 0, startOffs = -1, endItem = data.ItemCount() - 1, endOffs = -1;
  if (aSelection) {
    // Without a selection aRoot stays untouched, not even receiving the meta element.
    if (!SelectionBounds || !SelectionBounds(startItem, startOffs, endItem, endOffs)) return;
  }
  const bool saveStyles = aSelection ? SaveSelectionStyles : SaveStyles;
  const bool imagesToFiles = aSelection ? SaveSelectionImgToFiles : SaveImgToFiles;
  const bool saveLayout = aSelection ? SaveSelectionBackground : SaveBackground;
  const bool savePrint = aSelection ? SaveSelectionPrint : SavePrint;
  TZVDataRootProperties* root = data.RootProperties();
  const bool useTemplates = root && root->UseStyleTemplates;
  if (!FMeta->Value.isEmpty() || FMeta->Items.Count() > 0) aRoot.Items.Append(CloneTag(*FMeta));
  // Template adjustments may add text styles: they happen before the style sheet is written.
  XmlApplyStyleTemplates(data);
  if (root)
    if (auto* extra = root->GetExtraDocuments())
      for (auto& entry : *extra)
        if (entry.second) XmlApplyStyleTemplates(*entry.second);
  if (saveStyles) SaveStylesToXML(*aRoot.AddChild("style"), *style, SaveStyleNames, useTemplates, imagesToFiles);
  if (!aSelection && SaveDocParameters && root) {
    if (root->IsDocParametersAssigned())
      SaveDocParametersToXML(*aRoot.AddChild("docparameters"), root->DocParameters());
    if (!root->DocProperties().isEmpty())
      SaveDocPropertiesToXML(*aRoot.AddChild("docproperties"), root->DocProperties());
  }
  // The table must be complete before any item is written: bullets look up their number in it, and
  // a picture not collected gets -1.
  TXmlBulletImages bullets;
  XmlCollectBullets(data, bullets);
  if (bullets.Count() > 0) bullets.SaveToXML(*aRoot.AddChild("bullets"), imagesToFiles);
  if (savePrint && ZVPrint) SavePrintToXML(*aRoot.AddChild("print"), *ZVPrint);
  TXmlSaveOptions options;
  options.Defaults = Defaults;
  options.SaveLineBreaks = SaveLineBreaks;
  options.UseStyleNames = UseStyleNames;
  options.SaveImagesToFiles = imagesToFiles;
  options.Callbacks = SaveCallbacks;
  options.Bullets = &bullets;
  if (root)
    if (auto* extra = root->GetExtraDocuments()) {
      // Sub-documents are written whole even when a selection of the main document is saved. A
      // null entry still leaves its named, empty element.
      TXMLTag* subs = aRoot.AddChild("subdocuments");
      for (auto& [name, doc] : *extra) {
        TXMLTag* sub = subs->AddChild(LowBytes(name));
        if (!doc) continue;
        if (saveStyles)
          if (TZVStyle* subStyle = doc->GetZVStyle()) {
            TZVDataRootProperties* subRoot = doc->RootProperties();
            SaveStylesToXML(*sub->AddChild("style"), *subStyle, SaveStyleNames, subRoot && subRoot->UseStyleTemplates,
                            imagesToFiles);
          }
        TXMLTag* body = sub->AddChild("document");
        body->SetAttr("stringtags", QStringLiteral("1"));
        if (doc->ItemCount() > 0) XmlSaveItems(*doc, *body, options, 0, -1, doc->ItemCount() - 1, -1, true);
      }
    }
  TXMLTag* body = aRoot.AddChild("document");
  body->SetAttr("stringtags", QStringLiteral("1"));
  if (saveLayout && View) SaveLayoutToXML(*body, *View, imagesToFiles);
  if (data.ItemCount() > 0) XmlSaveItems(data, *body, options, startItem, startOffs, endItem, endOffs, true);
}

// ---- loading ----

TXMLTag* VUvazIrovXML::FindRoot(TXMLTree& aTree) const {
  const QByteArray name = XMLLower(LowBytes(RootElement));
  for (const auto& t : aTree.Items)
    if (XMLLower(t->Name) == name) return t.get();
  return nullptr;
}

void VUvazIrovXML::LoadFromFile(const QString& aFileName) {
  // Set before parsing, because LoadImpl copies the folder into the tree and picture names in the
  // file are resolved against it.
  BaseFilePath = FolderOf(aFileName, true);
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  LoadImpl(file, false);
}

void VUvazIrovXML::AppendFromFile(const QString& aFileName) {
  BaseFilePath = FolderOf(aFileName, true);
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  LoadImpl(file, true);
}

void VUvazIrovXML::LoadFromStream(vlx::rtl::TStream& aStream) { LoadImpl(aStream, false); }
void VUvazIrovXML::AppendFromStream(vlx::rtl::TStream& aStream) { LoadImpl(aStream, true); }
void VUvazIrovXML::LoadFromXML(TXMLTag& aRoot) { LoadXMLImpl(aRoot, false); }
void VUvazIrovXML::AppendFromXML(TXMLTag& aRoot) { LoadXMLImpl(aRoot, true); }

void VUvazIrovXML::LoadImpl(vlx::rtl::TStream& aStream, bool aAppend) {
  TXMLTree tree(Encoding);
  tree.BaseFilePath = BaseFilePath;
  // Parsing and the search for the root finish before LoadXMLImpl clears anything, so an exception
  // from the parser leaves the document as it was.
  tree.LoadFromStream(aStream);
  TXMLTag* root = FindRoot(tree);
  if (!root) throw EZediVeruXMLError(QStringLiteral("No root element"));
  LoadXMLImpl(*root, aAppend);
}

// Replaces FMeta even when the file has no meta element; it is then an empty one.
void VUvazIrovXML::TakeMeta(TXMLTag& aRoot) {
  auto meta = std::make_unique<TXMLTag>(QByteArray("meta"), true, nullptr, nullptr);
  if (TXMLTag* found = aRoot.FindChild("meta")) meta->TakeContentFrom(*found);
  // The links are cut because FMeta outlives the tree, which LoadImpl destroys when it returns.
  meta->Parent = nullptr;
  meta->SetRootDeep(nullptr);
  FMeta = std::move(meta);
}

namespace {

// Reads one document's "style" and "document" elements.
struct TDocumentLoad {
  TCustomZVData& Data;
  const TXMLTag* StyleElement;
  const TXMLTag* Body;
  TStyleLoadingMode Mode;
  bool CanChangeUnits;
  TZVStyleTemplateCollection* Templates;
  const std::vector<IZVImageList*>& Bullets;
  const TXmlLoadCallbacks& Callbacks;
  // Index of the first item to insert.
  int Position;
};

// Reads the sheet first, because that call fills the three maps from file numbers to sheet numbers
// and settles the units; the item reader then works through them. Without a body only the styles
// are loaded.
void LoadOneDocument(TDocumentLoad& aLoad) {
  TZVStyle* style = aLoad.Data.GetZVStyle();
  if (!style) return;
  TZVDataRootProperties* root = aLoad.Data.RootProperties();
  const bool useTemplates = root && root->UseStyleTemplates;
  const TZVStyleTemplateInsertMode insertMode =
      root ? root->StyleTemplateInsertMode : TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
  TZVIntegerList textMap, paraMap, listMap;
  TZVStyleUnits units = TZVStyleUnits::zvstuPixels;
  // The target's units may change only when its sheet is being replaced, so a merge keeps them
  // whatever CanChangeUnits says.
  LoadStylesFromXML(aLoad.StyleElement, *style, aLoad.Mode, textMap, paraMap, listMap,
                    aLoad.CanChangeUnits && aLoad.Mode == TStyleLoadingMode::slmReplace, units, useTemplates,
                    insertMode, aLoad.Templates);
  if (!aLoad.Body) return;
  TXmlLoadState state;
  state.FileUnits = units;
  // The state points at the local maps, so it must not be kept beyond this call.
  state.TextMap = &textMap;
  state.ParaMap = &paraMap;
  state.ListMap = &listMap;
  state.BulletLists = aLoad.Bullets;
  state.Callbacks = aLoad.Callbacks;
  XmlLoadItems(aLoad.Data, *aLoad.Body, state, aLoad.Position);
}

}  // namespace

// The order matters: meta and clearing, then the bullet pictures that items refer to by number,
// then settings, sub-documents and finally the main document.
void VUvazIrovXML::LoadXMLImpl(TXMLTag& aRoot, bool aAppend) {
  if (!ZediVeru) return;
  TCustomZVData& data = *ZediVeru;
  TZVStyle* style = data.GetZVStyle();
  if (!style) return;
  TakeMeta(aRoot);
  if (!aAppend) data.Clear();
  TZVDataRootProperties* root = data.RootProperties();
  // One collection is shared by the main document and all sub-documents. It is made only when
  // templates are in use, the source's are not ignored and the sheet has no main sheet above it.
  std::unique_ptr<TZVStyleTemplateCollection> templates;
  if (root && root->UseStyleTemplates &&
      root->StyleTemplateInsertMode != TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates &&
      !style->MainZVStyle())
    templates = std::make_unique<TZVStyleTemplateCollection>(nullptr);
  // The destructor raises the event on every way out, including an exception from the item reader.
  // Being declared after templates, it runs while that collection still exists.
  struct TTemplatesChanged {
    TCustomZVData& Data;
    bool Active;
    ~TTemplatesChanged() {
      if (Active)
        if (TZVDataRootEvents* events = Data.RootEvents()) events->ExecuteStyleTemplatesChange();
    }
  } templatesChanged{data, templates != nullptr};
  std::vector<IZVImageList*> bullets;
  if (const TXMLTag* b = aRoot.FindChild("bullets"))
    for (const auto& child : b->Items) {
      const QByteArray n = XMLLower(child->Name);
      QByteArray bytes;
      if (n == "img") bytes = XmlHexToBytes(child->Value);
      else if (n == "imgsource") {
        const QString path = XmlPictureFilePath(child->Root ? child->Root->BaseFilePath : QString(), child->Value);
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
      } else {
        // Other elements take no index, so bullet number 2 means the third "img" or "imgsource"
        // child.
        continue;
      }
      // An unreadable picture keeps its place, so later bullets keep their indexes.
      IZVImageList* list = XmlImageListFromBitmap(*style, bytes);
      if (!list) list = style->AdoptImageList(std::make_unique<TZVXMLImageList>(0, 0));
      bullets.push_back(list);
    }
  if (LoadPrint && ZVPrint)
    if (const TXMLTag* p = aRoot.FindChild("print")) LoadPrintFromXML(*p, *ZVPrint);
  if (LoadDocParameters && root) {
    // Without the element the page setup is the defaults; an unassigned one stays unassigned.
    const TXMLTag* parameters = aRoot.FindChild("docparameters");
    if (parameters || root->IsDocParametersAssigned()) LoadDocParametersFromXML(parameters, root->DocParameters());
    LoadDocPropertiesFromXML(aRoot.FindChild("docproperties"), root->DocProperties());
  }
  if (root)
    if (const TXMLTag* subs = aRoot.FindChild("subdocuments"))
      if (auto* extra = root->GetExtraDocuments())
        for (auto& [name, doc] : *extra) {
          // The target decides which sub-documents are read: an element without a counterpart here
          // is skipped, as is a null entry.
          const TXMLTag* sub = doc ? subs->FindChild(LowBytes(name)) : nullptr;
          if (!sub) continue;
          TDocumentLoad load{*doc,
                             sub->FindChild("style"),
                             sub->FindChild("document"),
                             StyleLoadingMode,
                             CanChangeUnits,
                             templates.get(),
                             bullets,
                             LoadCallbacks,
                             0};
          LoadOneDocument(load);
        }
  // Appending to a document of 5 items starts at position 5; after a replace the document was
  // cleared above.
  TDocumentLoad load{data,
                     aRoot.FindChild("style"),
                     aRoot.FindChild("document"),
                     StyleLoadingMode,
                     CanChangeUnits,
                     templates.get(),
                     bullets,
                     LoadCallbacks,
                     data.ItemCount()};
  if (load.Body && LoadBackground && View) LoadLayoutFromXML(*load.Body, *View);
  LoadOneDocument(load);
}

}  // namespace vlx::formats::xml
