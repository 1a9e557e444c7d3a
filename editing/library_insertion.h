// Library items in documents: inserting a reference to one, inserting outside files (their
// pictures become new library items), inserting the content of document and snippet items,
// replacing references by their content before output, refreshing references after a library item
// changed, and taking the pictures of pasted or imported content into the library.
//
// Insertion goes to the editor's caret, replacing its selection; replacement works on the document
// model in place. The opened project comes with the call (an editing context, made where a command
// starts). A control that is no editor does nothing and answers false (ReplaceLibraryItems answers
// true). Failures are reported to the debug log under the operation's title and raised again,
// except where noted.
#pragma once

#include <QString>
#include <memory>

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model

namespace vlx::editing {

class TCustomZediVeru;
struct TVlxEditingContext;

// Extensions are compared and stored lower case without a leading dot ("png", never ".png").
QString PlainFileExtension(const QString& anExtension);

// The reference item of a library item kind (2 movie, 3 document, 4 and 5 variables, 6 HTML code,
// 7 snippet, 9 image map, 10 barcode) with its tag; nullptr for other kinds. Pictures (kinds 1, 9,
// 10) get the library picture through the editor helper.
std::unique_ptr<vlx::model::TCustomZVItemInfo> CreateLibraryReference(const TVlxEditingContext& aContext,
                                                                      vlx::model::TCustomZVData& aData,
                                                                      const QString& anItemId,
                                                                      std::int32_t aTextStyleNo);

// A reference to the library item, named by its id; a folder (kind 8) changes nothing. With
// OnlyReplaceContent and a picture at the caret, that picture takes the new graphic and name,
// keeping its tag and alignment.
void InsertLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor, const QString& aLibraryItem,
                       bool OnlyReplaceContent);
// A picture file becomes a library item (PNG with "CompressIncludedPics") referenced at the
// insertion point; ".zvf" and ".rtf" are inserted as ZVF and RTF, ".txt" as UTF-8 text; other
// files go through the program's Office import converters whose filter names the extension (the
// first that converts the file wins), else in as UTF-8 text (HTML takes that road until its
// reader exists). A relative name is also tried beside the project file. False when no file exists.
// Without a project (aProject nullptr) a relative name is not tried, a picture file answers false
// and the pictures of inserted content stay in the document.
bool InsertFile(const TVlxEditingContext* aProject, TCustomZediVeru* anEditor, const QString& aFile);
// The content of a document or snippet item (ZVF, RTF, text; other extensions through the Office
// import converters as InsertFile, an included one from a temporary file, else as text with the
// generator's warning); pictures of it taken into the library when asked.
bool InsertFileFromLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor,
                               const QString& aLibraryItem, bool doImportNewImagesToLibrary);
// References to content before output: variables become their values (the page-number and
// page-count variables become page fields), documents and snippets their content, in table cells
// too. False when any part failed (the rest is still replaced); never raises during the walk.
bool ReplaceLibraryItems(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor);
// Items whose tag is the id: pictures get their graphic again, variables the cached caption.
void UpdateLibraryItem(const TVlxEditingContext& aContext, TCustomZediVeru* anEditor, const QString& anItemId);
// Pictures that name no library item (image maps and barcodes aside) become library items.
void ImportImagesToLibrary(const TVlxEditingContext& aContext, TCustomZediVeru* aViewer);
void ImportImagesToLibrary(const TVlxEditingContext& aContext, vlx::model::TCustomZVData& aData, bool aCanChange);
// Every anchor name, table cells included, lower-cased.
void ReplaceAnchorsToLowercase(TCustomZediVeru* aViewer);

// The built-in variables replaced by page fields.
inline constexpr const char16_t* PageNumberVariableId = u"F8E10321CC6B4D6D981EB13776E2AA16";
inline constexpr const char16_t* PageCountVariableId = u"0A564A207AD24A2C8FA189CD7D5094E5";

}  // namespace vlx::editing
