// The action images' indexes: which image of the action image lists (263 images, small and large in
// the same order) each action shows, and the indexes the window and its dialogs name.
#pragma once

#include <QString>

namespace vlx::app {

inline constexpr int ActionImageCount = 263;

// Images named by the window and its dialogs, beside the actions'.
enum TVlxActionImage : int {
  aiNewProject = 0,
  aiOpenProject = 1,
  aiSave = 2,
  aiSaveAs = 3,
  aiClose = 4,
  aiVacuumProject = 5,
  aiExit = 6,
  aiServerConnect = 7,
  aiServerDisconnect = 8,
  aiPictureMissing = 9,
  aiTocAdd = 10,
  aiTocAddChild = 11,
  aiTocAddBefore = 12,
  aiTocAddAfter = 13,
  aiTocDelete = 14,
  aiTocRename = 15,
  aiMoveUp = 16,
  aiMoveDown = 17,
  aiMoveLeft = 18,
  aiMoveRight = 19,
  aiTocSetDefaultIcon = 20,
  aiPanelToc = 21,
  aiPanelLibrary = 22,
  aiKeyword = 23,
  aiProject = 24,
  aiHistoryPrevious = 25,
  aiHistoryNext = 26,
  aiKeywordAdd = 27,
  aiKeywordAddChild = 28,
  aiKeywordDelete = 29,
  aiKeywordRename = 30,
  aiKeywordMoveLeft = 31,
  aiKeywordMoveRight = 32,
  aiKeywordAssociation = 33,
  aiKeywordAssociatedTopics = 34,
  aiLibraryDelete = 35,
  aiLibraryRename = 36,
  aiCopy = 37,
  aiCut = 38,
  aiPaste = 39,
  aiSearchClearResults = 40,
  aiSearchLocate = 41,
  aiProjectOptions = 42,
  aiHighlightColor = 43,
  aiTextColor = 44,
  aiUndo = 45,
  aiRedo = 46,
  aiParagraphColor = 55,
  aiPanelKeywords = 56,
  aiImport = 61,
  aiLibraryAddImage = 110,
  aiLibraryAddFolder = 111,
  aiLibraryAddDocument = 112,
  aiLibraryAddMovie = 113,
  aiLibraryAddVariable = 114,
  aiLibraryAddHtmlCode = 115,
  aiLibraryAddSnippet = 116,
  aiLibraryAddImageMap = 117,
  aiLibraryAddBarcode = 118,
  aiLibraryEdit = 119,
  aiPanelTopicProperties = 71,
  aiDictionaries = 120,
  aiAnalyze = 133,
  aiScript = 135,
  aiPanelFindResults = 144,
  aiTable = 153,
  aiWebServerWarning = 190,
  aiFolder = 195,
  aiWebServer = 220,
  aiHyperlink = 258,
};

// The image index of the action of that name; -1 for an action without an image.
int ActionImageIndex(const QString& anActionName);

}  // namespace vlx::app
