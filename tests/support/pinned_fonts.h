// Tests measure with a pinned set of fonts: Liberation, DejaVu core and WenQuanYi Micro Hei, seen
// through a private fonts.conf over a folder of links, whatever else the machine has installed.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "platform/fonts/fontlibrary.h"

namespace vlx::testing {

// Limits the font library to a fixed list of font files. The constructor links them into a
// temporary folder, writes a configuration that names this folder, opens a library on that
// configuration and makes it the default. PinnedFonts keeps one such set for the whole process and
// reinstates its library at each call, while the destructor clears the default.
class TPinnedFonts {
 public:
  TPinnedFonts() {
    static const char* const kFiles[] = {"liberation2/LiberationSans-Regular.ttf",
                                         "liberation2/LiberationSans-Bold.ttf",
                                         "liberation2/LiberationSans-Italic.ttf",
                                         "liberation2/LiberationSans-BoldItalic.ttf",
                                         "liberation2/LiberationSerif-Regular.ttf",
                                         "liberation2/LiberationSerif-Bold.ttf",
                                         "liberation2/LiberationSerif-Italic.ttf",
                                         "liberation2/LiberationSerif-BoldItalic.ttf",
                                         "liberation2/LiberationMono-Regular.ttf",
                                         "liberation2/LiberationMono-Bold.ttf",
                                         "liberation2/LiberationMono-Italic.ttf",
                                         "liberation2/LiberationMono-BoldItalic.ttf",
                                         "dejavu/DejaVuSans.ttf",
                                         "dejavu/DejaVuSans-Bold.ttf",
                                         "dejavu/DejaVuSansMono.ttf",
                                         "dejavu/DejaVuSansMono-Bold.ttf",
                                         "dejavu/DejaVuSerif.ttf",
                                         "dejavu/DejaVuSerif-Bold.ttf",
                                         "wqy/wqy-microhei.ttc"};
    const QString fonts = FDir.filePath(QStringLiteral("fonts"));
    QDir().mkpath(fonts);
    for (const char* file : kFiles) {
      const QString source = QStringLiteral("/usr/share/fonts/truetype/") + QLatin1String(file);
      // The link keeps only the file name: "dejavu/DejaVuSans.ttf" becomes "fonts/DejaVuSans.ttf".
      // File names in the list must therefore differ even across subfolders, since a second link
      // of the same name is not made.
      QFile::link(source, fonts + QLatin1Char('/') + QFileInfo(source).fileName());
    }
    ConfigFile = FDir.filePath(QStringLiteral("fonts.conf"));
    QFile conf(ConfigFile);
    conf.open(QIODevice::WriteOnly);
    // The links folder is the one font folder named, which keeps the system's folders out, and the
    // cache stays in the temporary folder too. Both paths go in with one arg call, so a percent
    // sign in the first is not taken for a marker.
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                              "<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n</fontconfig>\n")
                   .arg(fonts, FDir.filePath(QStringLiteral("cache")))
                   .toUtf8());
    // Closing flushes the text to disk; the library opens the file by its path on the next line.
    conf.close();
    Library = std::make_shared<vlx::fonts::TFontLibrary>(ConfigFile);
    vlx::fonts::TFontLibrary::SetDefault(Library);
  }
  // Clears the default whichever library is installed by then, so a second set that ends also
  // removes the first one's until PinnedFonts is called again.
  ~TPinnedFonts() { vlx::fonts::TFontLibrary::SetDefault(nullptr); }

  QString ConfigFile;
  std::shared_ptr<vlx::fonts::TFontLibrary> Library;

 private:
  QTemporaryDir FDir;
};

// One pinned set for the whole test program (scanning the fonts is the slow part), installed as
// the default library.
inline TPinnedFonts& PinnedFonts() {
  static TPinnedFonts fonts;
  // Repeats the constructor's work on the first call; later it puts the pinned library back if a
  // test has installed another.
  vlx::fonts::TFontLibrary::SetDefault(fonts.Library);
  return fonts;
}

}  // namespace vlx::testing
