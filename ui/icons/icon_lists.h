// The window's image lists by the indexes the actions, trees and dialogs name: the action images
// (small 16 x 16 and large 32 x 32, in the same order), the topic icons, the keyword icons (built
// from action images and two check boxes), the library icons and the compiled-help icons (24 x 24).
// Each image is the breeze theme's icon of its name where the theme has one, otherwise a drawn
// stand-in; the colour buttons' images 43, 44 and 55 are templates whose "#CCCCCC" and "#999999"
// become a colour and its shade (DrawColorButton). Pictures are vector sources (SVG text) drawn
// through Qt's SVG image plugin, which only the window run loads. Main thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <vector>

#include "services/graphics.h"

namespace vlx::ui {

// One image list of the kit: its images' sources, drawn at the list's size when first asked for.
class TVlxKitImageList : public services::TVlxImageList {
 public:
  struct TSource {
    QString Svg;       // the vector source; empty for a raster image
    QImage Raster;     // a built image (the keyword list's check boxes)
    bool FromTheme = false;
  };
  TVlxKitImageList(int aSize, std::vector<TSource> aSources);

  int Width() const override { return FSize; }
  int Height() const override { return FSize; }
  int Count() const { return int(FSources.size()); }
  QImage Image(int anIndex) const override;
  bool IsKitImageList() const override { return true; }
  // The SVG text of a vector image; empty for a raster image and out of range.
  QString SvgSource(int anIndex) const override;
  QIcon Icon(int anIndex) const;
  // Whether the image came from the icon theme (not a drawn stand-in).
  bool IsThemeImage(int anIndex) const;
  // Puts a new vector source in place of an image; out of range does nothing.
  void ReplaceSvg(int anIndex, const QString& aSvg);

 private:
  int FSize;
  std::vector<TSource> FSources;
  mutable std::vector<QImage> FImages;  // drawn on first use
};

enum class TVlxIconListKind { SmallImages, LargeImages, TopicIcons, KeywordIcons, LibraryIcons, ChmIcons };

class TVlxIcons {
 public:
  // The breeze theme's folder, found on Qt's icon theme search paths; empty when not installed.
  static QString DefaultThemeFolder();
  // aThemeFolder: the theme's root folder (empty: every image a stand-in).
  explicit TVlxIcons(const QString& aThemeFolder = DefaultThemeFolder());

  TVlxKitImageList& List(TVlxIconListKind aKind) { return FLists[std::size_t(aKind)]; }
  const TVlxKitImageList& List(TVlxIconListKind aKind) const { return FLists[std::size_t(aKind)]; }
  // An action image, large or small; a null icon out of range.
  QIcon ActionIcon(int anIndex, bool isLarge) const;
  // The colour buttons' templates of image 43, 44 or 55 as they were at creation (small or large);
  // empty for another index.
  QString ColorTemplate(int anIndex, bool isLarge) const;

 private:
  std::vector<TVlxKitImageList> FLists;
  struct TTemplates {
    int Index;
    QString Small;
    QString Large;
  };
  std::vector<TTemplates> FTemplates;
};

// The icons of the running window, where dialogs take their header pictures from; the main window
// sets them for its lifetime (null: none).
void SetWindowIcons(const TVlxIcons* anIcons);
const TVlxIcons* WindowIcons();
// Image anIndex of the window's large action images; a null pixmap without window icons or out of
// range.
QPixmap HeaderImage(int anIndex);

// The theme's icon named aName at aSize pixels; the stand-in of anIndex when the theme has none.
QImage ThemeImage(const char* aName, int aSize, int aStandInIndex);

// "#RRGGBB" of a colour (a system colour resolved first).
QString ColorText(services::TVlxColor aColor);
// The template with every "#CCCCCC" replaced by aColor's text and every "#999999" by aShade's,
// ignoring case.
QString ColorizeTemplate(const QString& aTemplate, services::TVlxColor aColor, services::TVlxColor aShade);
// Redraws colour button image 43 (highlight), 44 (text colour) or 55 (paragraph and picture
// background) of both action lists in aColor; none (clNone) is black with isText, else light grey;
// the shade is the colour darkened or lightened by 70. Another index raises
// "Internal Error: Unknown color icon index.".
void DrawColorButton(TVlxIcons& anIcons, services::IVlxCliServiceGraphics& aGraphics, int anImageIndex,
                     services::TVlxColor aColor, bool isText);

}  // namespace vlx::ui
