// Text in page content streams: a text item is analysed into runs of one script and font, the
// runs of a line are merged and written as text objects (characters in WinAnsi or glyph ids of a
// composite font), with background, underline, strike-out and the links the line holds; at the
// end of the document every font of the table is written with its descriptor, ToUnicode map and
// program.
#include <QSet>
#include <cmath>

#include "pdf/pwpdfengine.h"
#include "pdf/pwpdffont.h"
#include "platform/fonts/fontface.h"
#include "platform/fonts/fontlibrary.h"

namespace vlx::pdf {

using namespace content;

namespace {

// Windows-1252 codes 0x80 to 0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character's Windows-1252 byte, or -1 when the page has none.
int WinAnsiCode(QChar aChar) {
  // Code units below 0x80 and from 0xA0 to 0xFF are their own code. The others are searched in the
  // table, where the position gives the code: U+2022 at position 21 becomes 0x95. The zeros in the
  // table cannot match, since zero has already returned here.
  const char16_t u = aChar.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return 0x80 + i;
  return -1;
}

bool IsWinAnsiText(const QString& aText) {
  for (QChar c : aText)
    if (WinAnsiCode(c) < 0) return false;
  return true;
}

// Adding 0x10000 forces five hexadecimal digits, and dropping the first leaves exactly four with
// leading zeros: glyph 0x2A becomes 1002a and then 002A.
QByteArray Hex4(std::uint16_t aGlyph) { return QByteArray::number(aGlyph + 0x10000, 16).mid(1).toUpper(); }

std::shared_ptr<vlx::fonts::TFontFace> FaceOf(const TFont& aFont) {
  return vlx::fonts::TFontLibrary::Default().Face(aFont.Name, aFont.Bold, aFont.Italic);
}

// A character's advance in screen pixels at the font's size, from the face's design widths.
double NaturalCharWidth(const vlx::fonts::TFontFace* aFace, const TFont& aFont, QChar aChar) {
  const double size = std::abs(aFont.Size);
  if (!aFace) return GetTextExtent(QString(aChar), aFont).cx;
  const int code = WinAnsiCode(aChar);
  // Control characters and characters without a Windows-1252 code (-1) are measured by
  // GetTextExtent instead of through the face's glyph table.
  if (code < 32) return GetTextExtent(QString(aChar), aFont).cx;
  return aFace->GlyphAdvanceUnits(aFace->GlyphIndex(aChar.unicode())) / aFace->UnitsPerEm() * size * PixelsPerPoint();
}

bool InList(const QStringList& aList, const QString& aName) { return aList.contains(aName, Qt::CaseInsensitive); }

}  // namespace

QByteArray content::EncodeWinAnsi(const QString& aText) {
  QByteArray bytes;
  bytes.reserve(aText.size());
  for (QChar c : aText) {
    const int code = WinAnsiCode(c);
    // A character outside the code page becomes a question mark. Each code unit gives one byte, so
    // the result is as long as the text.
    bytes.append(code < 0 ? '?' : char(code));
  }
  return bytes;
}

QByteArray EscapePDFName(const QString& aName) {
  static const QByteArray kDelimiters = QByteArrayLiteral("()<>[]{}/%#");
  QByteArray result;
  for (char c : aName.toUtf8()) {
    const auto b = static_cast<unsigned char>(c);
    // Blanks, control bytes, bytes above 0x7E and delimiters are written as # and two hexadecimal
    // digits: "Arial Bold" becomes Arial#20Bold. The # itself is among them, or a name containing
    // it would be read as an escape.
    if (b < 0x21 || b > 0x7E || kDelimiters.contains(c))
      result += '#' + QByteArray::number(b + 0x100, 16).mid(1).toUpper();
    else result += c;
  }
  return result;
}

TpwTTFontEmbedding TpwCustomPDFEngine::FontEmbedding() const {
  return const_cast<TpwCustomPDFEngine*>(this)->PDFPreferences().EmbedTrueTypeFonts;
}

bool TpwCustomPDFEngine::IsFontExcluded(const QString& aName) const { return InList(FontEmbedExcludeList, aName); }

// ---- text items

void TpwCustomPDFEngine::RenderText(TpwTextItem& aItem) {
  if (!ItemsToRender(TpwItemsToRenderKind::irText) || aItem.Lines.isEmpty()) return;
  // The unexpanded line is kept and put back at the end, so the item can be rendered again with
  // its variables still in place. While runs are written, Lines[0] holds the expanded text, which
  // FlushTextRuns reads.
  const QString kept = aItem.Lines.first();
  QString line = kept;
  if (Preferences().CalculateVariables()) ExpandVariables(kept, true, line);
  if (line.isEmpty()) return;
  aItem.Lines[0] = line;
  if (!FMapFont) FMapFont = std::make_unique<TpwMapFont>();

  TFont font = aItem.Font;
  // Takes over the spelling of the system's font list, so a name that differs only in case does
  // not count as another font in later exact comparisons.
  for (const QString& name : FMapFont->SysFontList())
    if (name.compare(font.Name, Qt::CaseInsensitive) == 0) {
      font.Name = name;
      break;
    }
  const bool vertical = font.Name.startsWith(QLatin1Char('@'));
  FMapFont->GetTrueTypeFont(line, font);
  // Mapping to a TrueType font may lose the leading @. WriteTextRun needs that sign to recognise
  // vertical text, so it is restored.
  if (vertical && !font.Name.startsWith(QLatin1Char('@'))) font.Name.prepend(QLatin1Char('@'));
  aItem.Font = font;

  TFont measuring = font;
  // The analysis measures at size 1000, so glyph advances come back for that size and are scaled
  // later as advance * size / 1000.
  measuring.Size = 1000;
  FRunFont = font;
  FCurrentTextObj = &aItem;
  FRunTextX = aItem.X;
  FRunTextY = aItem.Y;
  FRunStore.reset();
  FRunStoreList.clear();
  TpwStringAnalyzer analyzer;
  // The analyser hands each run to CollectTextRun, which merges neighbours into FRunStore and
  // writes the line with the last one. FRunFont, FCurrentTextObj and the start position must be
  // set before this call, because the collecting and writing methods work from them.
  analyzer.StringAnalyze(
      line, aItem.BiDiMode, measuring,
      [this](const QString& aText, int aRunIndex, int aRunCount, std::unique_ptr<TpwGlyphInfoList>& aGlyphs,
             const TpwRunInfo& aDetail, const TpwWordArray& aLogClust) {
        CollectTextRun(aText, aRunIndex, aRunCount, aGlyphs, aDetail, aLogClust);
      },
      *FMapFont);
  // A line whose last run was dropped still has its runs written.
  if (FRunStore) CloseRunStore();
  if (!FRunStoreList.empty()) FlushTextRuns();
  aItem.Lines[0] = kept;
  FCurrentTextObj = nullptr;
}

void TpwCustomPDFEngine::ShapeAsGlyphs(const QString& aText, const TpwRunInfo& aDetail,
                                       std::unique_ptr<TpwGlyphInfoList>& aGlyphs, TpwRunInfo& aInfo,
                                       TpwWordArray& aLogClust) {
  // Characters Windows-1252 cannot hold are written as glyphs of the run's font.
  TFont font = FRunFont;
  font.Name = aDetail.MappedFontName.isEmpty() ? FRunFont.Name : aDetail.MappedFontName;
  auto face = FaceOf(font);
  aGlyphs = std::make_unique<TpwGlyphInfoList>(true);
  aInfo.VisAttr.clear();
  aLogClust.clear();
  // Advances are computed at size 1000 to match those from the analysis. With 4/3 pixels per point
  // the em is 1333.3 pixels, so a glyph of 1024 units in a face of 2048 units per em gets 667.
  // Without a face, glyph and advance are 0.
  const double em = 1000 * PixelsPerPoint();
  for (int i = 0; i < aText.size(); ++i) {
    const std::uint32_t glyph = face ? face->GlyphIndex(aText.at(i).unicode()) : 0;
    const int advance = face ? int(std::lround(face->GlyphAdvanceUnits(glyph) * em / face->UnitsPerEm())) : 0;
    aGlyphs->Add(new TpwGlyphInfo(std::uint16_t(glyph), TABC{0, std::uint32_t(advance), 0}, i, font.Name));
    // One glyph stands for one character here, so each glyph starts a cluster of its own and the
    // cluster map is simply 0, 1, 2 and so on.
    TpwScriptVisAttrs attrs;
    attrs.Include(TpwScriptVisAttr::svClusterStart);
    aInfo.VisAttr.push_back(attrs);
    aLogClust.push_back(std::uint16_t(i));
  }
  aInfo.ScriptProcessingRequired = true;
  aInfo.MappedFontName = font.Name;
}

// Takes ownership of the run's glyphs, turns the run into glyphs if Windows-1252 cannot hold its
// text, and then either extends the open store or closes it and starts a new one. The last run of
// the line closes the store and writes everything collected.
void TpwCustomPDFEngine::CollectTextRun(const QString& aText, int aRunIndex, int aRunCount,
                                        std::unique_ptr<TpwGlyphInfoList>& aGlyphs, const TpwRunInfo& aDetail,
                                        const TpwWordArray& aLogClust) {
  TpwRunInfo info = aDetail;
  TpwWordArray logClust = aLogClust;
  std::unique_ptr<TpwGlyphInfoList> glyphs = std::move(aGlyphs);
  if (info.MappedFontName.isEmpty()) info.MappedFontName = FRunFont.Name;
  if (!info.ScriptProcessingRequired && !IsWinAnsiText(aText)) ShapeAsGlyphs(aText, aDetail, glyphs, info, logClust);
  // A run that needs glyphs but has none cannot be drawn and is dropped. The test for the last run
  // stands outside this condition, so the line is still written when its last run is dropped.
  const bool usable = !(info.ScriptProcessingRequired && (!glyphs || glyphs->Count() == 0));
  if (usable) {
    TpwRunStore* open = FRunStore.get();
    // Runs are merged if font, glyph type and mode agree and the new one begins where the open one
    // ends. The position test also keeps runs apart when a dropped run lay between them.
    const bool continues = aRunIndex > 0 && open && open->Font.Name == info.MappedFontName &&
                           open->RunInfo.GlyphType == info.GlyphType &&
                           open->RunInfo.ScriptProcessingRequired == info.ScriptProcessingRequired &&
                           open->RunInfo.EndPos == info.StartPos;
    if (continues) {
      open->RunText += aText;
      open->RunInfo.EndPos = info.EndPos;
    } else {
      if (open) CloseRunStore();
      FRunStore = std::make_unique<TpwRunStore>();
      FRunStore->Font = FRunFont;
      FRunStore->Font.Name = info.MappedFontName;
      FRunStore->RunInfo = info;
      // The attributes are appended further down for new and extended stores alike; without
      // clearing the copy here, a new store would hold its first run's attributes twice.
      FRunStore->RunInfo.VisAttr.clear();
      FRunStore->RunText = aText;
    }
    TpwRunStore& store = *FRunStore;
    if (glyphs)
      while (glyphs->Count() > 0) store.GlyphInfoList.Add(glyphs->Extract(0));
    // Cluster numbers of a run start at its own beginning, so an appended run is shifted past the
    // last number in the store: after 0, 1, 2 a run with 0, 0, 1 is stored as 3, 3, 4.
    const int base = store.LogClust.empty() ? 0 : store.LogClust.back() + 1;
    for (std::uint16_t v : logClust) store.LogClust.push_back(std::uint16_t(base + v));
    store.RunInfo.VisAttr.insert(store.RunInfo.VisAttr.end(), info.VisAttr.begin(), info.VisAttr.end());
  }
  if (aRunIndex == aRunCount - 1) {
    if (FRunStore) CloseRunStore();
    FlushTextRuns();
  }
}

// Moves the open store to the end of the line's list, which leaves FRunStore empty so that the
// next run starts a new one. The item's rotation is copied along.
void TpwCustomPDFEngine::CloseRunStore() {
  if (!FRunStore) return;
  FRunStore->Angle = FCurrentTextObj ? FCurrentTextObj->RotationAngle : 0;
  FRunStoreList.push_back(std::move(FRunStore));
}

double TpwCustomPDFEngine::StoreNaturalWidth(const TpwRunStore& aStore) const {
  const double size = std::abs(aStore.Font.Size);
  double width = 0;
  // Glyph advances were taken at size 1000 and are scaled down here: two glyphs of 667 at size 12
  // give about 16 pixels. Plain text is summed character by character at its real size.
  if (aStore.RunInfo.ScriptProcessingRequired) {
    for (int g = 0; g < aStore.GlyphInfoList.Count(); ++g) width += aStore.GlyphInfoList.GetItem(g)->AdvWidth();
    return width * size / 1000;
  }
  auto face = FaceOf(aStore.Font);
  for (QChar c : aStore.RunText) width += NaturalCharWidth(face.get(), aStore.Font, c);
  return width;
}

void TpwCustomPDFEngine::FlushTextRuns() {
  TpwTextItem* item = FCurrentTextObj;
  if (!item || FRunStoreList.empty()) {
    FRunStoreList.clear();
    return;
  }
  const QString line = item->Lines.value(0);
  // Justification spacing: what the measured line is wider than its natural width, per gap.
  double s = 0;
  bool scripted = false;
  for (const auto& store : FRunStoreList) scripted |= store->RunInfo.ScriptProcessingRequired;
  // Spacing is derived only for lines without shaped runs that do not come from a metafile, and at
  // least two characters are needed to have a gap. A measured width of 105 against a natural 100
  // over 11 characters gives 10 gaps of 0.5 pixels. Tiny rounding remainders count as zero.
  if (!scripted && !item->IsFromMetafile && line.size() >= 2) {
    double natural = 0;
    for (const auto& store : FRunStoreList) natural += StoreNaturalWidth(*store);
    const double measured = GetTextExtent(line, FRunFont).cx;
    s = (measured - natural) / (line.size() - 1);
    if (std::abs(s) < 1e-9) s = 0;
  }
  // For an item that is not left to right, X is the right edge of the line, so the start moves
  // left by the full width. That width counts the spacing once per character, as the advance in
  // WriteTextRun does.
  if (item->BiDiMode != TBiDiMode::bdLeftToRight && !item->IsFromMetafile) {
    double total = 0;
    for (const auto& store : FRunStoreList)
      total += StoreNaturalWidth(*store) + (store->RunInfo.ScriptProcessingRequired ? 0 : store->RunText.size() * s);
    FRunTextX -= total;
  }
  // The start is saved because WriteTextRun moves FRunTextX and FRunTextY on by each run's
  // advance, while the links are measured from the beginning of the line.
  const double lineX = FRunTextX, lineY = FRunTextY;
  const int last = int(FRunStoreList.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    TpwRunStore& store = *FRunStoreList[std::size_t(i)];
    // The spacing is passed twice, in points for the content stream and in pixels for the advance:
    // 0.5 pixels at 96 pixels per inch are 0.375 points.
    WriteTextRun(store, s * 72 / ScreenPPI(), s, last, i);
  }
  // Addresses of the line become links once, measured from the line's start.
  if (PlainSheetPreferences().ActiveHyperLinks && item->RotationAngle % 360 == 0) WriteLineLinks(*item, lineX, lineY);
  FRunStoreList.clear();
}

bool TpwCustomPDFEngine::EmbedsFont(const TFont& aFont, const vlx::fonts::TFontFace* aFace, bool aGlyphMode) const {
  // Glyph ids mean something only inside the font program they were taken from, so a font used by
  // glyph id is embedded whatever the preferences or the exclusion list say.
  if (aGlyphMode) return true;
  if (FontEmbedding() == TpwTTFontEmbedding::etfNone) return false;
  return !(IsFontExcluded(aFont.Name) && IsNamedFace(aFace, aFont.Name));
}

TpwPDFFont& TpwCustomPDFEngine::SelectRunFont(const TFont& aFont, bool aGlyphMode, bool aIdentityH, int& aIndex) {
  const TpwFontEncoding encoding = aGlyphMode ? TpwFontEncoding::feCID : TpwFontEncoding::feWinAnsi;
  const TpwTTFontEmbedding embedding = FontEmbedding();
  const auto face = FaceOf(aFont);
  // One object per face, style, encoding and direction, whatever the size or the name that led
  // to the face; a use that must be embedded embeds the object.
  for (std::size_t n = 0; n < FFontTable.size(); ++n) {
    TpwPDFFont& font = *FFontTable[n];
    // The first object that serves the run is reused. Its position in the table is also the number
    // in its resource name /F, so entries must not be removed or reordered once content refers to
    // them.
    if (!font.ServesRun(face.get(), aFont, encoding, aIdentityH)) continue;
    aIndex = int(n);
    // An object may have been created for a use that needed no embedding. The flag is raised here
    // and not lowered, so the strictest use decides what WriteFontObjects writes.
    if (!font.Embedded() && EmbedsFont(aFont, face.get(), aGlyphMode)) font.SetEmbedded(true);
    return font;
  }
  // Glyphs are collected for a subset whenever the object may be embedded as one.
  const bool subset =
      embedding != TpwTTFontEmbedding::etfFull && (aGlyphMode || embedding == TpwTTFontEmbedding::etfSubset);
  auto font = std::make_unique<TpwPDFFont>(aFont, NewObjectNumber(), aGlyphMode, subset, true);
  font->SetIsIdentityH(aIdentityH);
  font->SetEmbedded(EmbedsFont(aFont, face.get(), aGlyphMode));
  // The index is read before the object is added, so it is the position the object is about to
  // take. The table holds pointers, so references returned earlier stay valid when it grows.
  aIndex = int(FFontTable.size());
  RegisterResource(TpwResourceKind::rkFont, "F" + QByteArray::number(aIndex), font->FontInfo().FfiFontObjRef);
  FFontTable.push_back(std::move(font));
  return *FFontTable.back();
}

int TpwCustomPDFEngine::FieldFontIndex(const TFont& aFont) {
  int index = -1;
  // The loop does not stop at the first match, so the latest equal entry is the one that is
  // reused.
  for (std::size_t n = 0; n < FFontTable.size(); ++n)
    if (FFontTable[n]->IsEqual(aFont)) index = int(n);
  if (index >= 0) return index;
  const bool cid = FontEmbedding() == TpwTTFontEmbedding::etfSubset;
  auto font = std::make_unique<TpwPDFFont>(aFont, NewObjectNumber(), cid, false, true);
  // A composite font is no use without its program; a field's font goes in whole, since the
  // viewer draws whatever is typed.
  if (cid) font->SetEmbedded(true);
  index = int(FFontTable.size());
  RegisterResource(TpwResourceKind::rkFont, "F" + QByteArray::number(index), font->FontInfo().FfiFontObjRef);
  FFontTable.push_back(std::move(font));
  return index;
}

int TpwCustomPDFEngine::SimpleFontIndex(const TFont& aFont, const QString& aText) {
  int index = 0;
  // The font is asked for in WinAnsi mode, and the text's characters are recorded as used so that
  // a subset contains them. The signature appearance calls this before it writes its /F operator,
  // with all its lines joined into one text.
  SelectRunFont(aFont, false, true, index).AddUsedCharacters(aText);
  return index;
}

void TpwCustomPDFEngine::WriteTextRun(TpwRunStore& aStore, double aCharSpacing, double aPixelSpacing, int aLastIndex,
                                      int aIndex) {
  TpwTextItem& item = *FCurrentTextObj;
  const QString& text = aStore.RunText;
  const TFont& font = aStore.Font;
  const double S = ScreenPPI();
  const double mult = PixelToPointMultiplier();
  const int page = CurrentPage();
  int angle = aStore.Angle;
  // Text is turned only when its first character lies between U+4E00 and U+9FFF and the font name
  // starts with @. It then gets 90 degrees on top of the item's angle, and the font is selected as
  // not IdentityH.
  const bool identityH = !(!text.isEmpty() && text.at(0).unicode() >= 0x4E00 && text.at(0).unicode() <= 0x9FFF &&
                           font.Name.startsWith(QLatin1Char('@')));
  if (!identityH) angle += 90;
  const bool glyphMode = aStore.RunInfo.ScriptProcessingRequired;

  int index = 0;
  TpwPDFFont& pdfFont = SelectRunFont(font, glyphMode, identityH, index);
  if (glyphMode)
    pdfFont.AddUsedGlyphs(text, aStore.GlyphInfoList, aStore.LogClust,
                          aStore.RunInfo.GlyphType.Contains(TpwGlyphType::gdRTL));
  else pdfFont.AddUsedCharacters(text);
  const TpwPDFFontInfo& info = pdfFont.FontInfo();

  // Geometry: the baseline one em below the item's top, turned with the text.
  const TpwSize extent = GetTextExtent(text, font);
  const double size = std::abs(font.Size);
  const double theta = DegToRad(angle);
  const double m = size * (S / 72) * (S / InputXRes());
  const double x0 = ToPdfX(FRunTextX), yT = ToPdfY(page, FRunTextY);
  const double d = yT - ToPdfY(page, FRunTextY + m);
  // d is the drop from the item's top to the baseline in page units, turned with the text. At 0
  // degrees the origin is (x0, yT - d); at 90 degrees it is (x0 + d, yT).
  const double ox = x0 + d * std::sin(theta), oy = yT - d * std::cos(theta);

  QByteArray out;
  // Background box.
  const double w = extent.cx * mult, h = extent.cy * mult;
  const double L = std::hypot(w, h);
  const double phi = w == 0 ? theta - M_PI : theta - std::atan(h / w);
  const double p2y = yT + L * std::sin(phi);
  // White and clear brushes draw no box. The path runs from bottom left over bottom right and top
  // right to top left: unrotated, with w 100 and h 12, it goes (x0, yT - 12), (x0 + 100, yT - 12),
  // (x0 + 100, yT), (x0, yT). It is written before the text so the text lies on top.
  if ((item.Brush.Color & 0xFFFFFF) != 0xFFFFFF && item.Brush.Style != TZVBrushStyle::bsClear) {
    auto P = [](double x, double y) { return N(x) + ' ' + N(y); };
    const QByteArray path = P(x0 + h * std::sin(theta), yT - h * std::cos(theta)) + " m " +
                            P(x0 + L * std::cos(phi), p2y) + " l " +
                            P(x0 + w * std::cos(theta), yT + w * std::sin(theta)) + " l " + P(x0, yT) + " l ";
    if (item.Brush.Style == TZVBrushStyle::bsSolid)
      out += "\r\n\r\nq\r\n" + GetCSForFill(Components(item.Brush.Color)) + ' ' + path + " f\r\nQ\r\n";
    else
      out += "\r\n\r\nq\r\n/CSP cs " + Components(item.Brush.Color) + " /" + GetHatchPatternName(item.Brush.Style) +
             " scn n " + path + " f\r\nQ\r\n";
  }

  // Adjustments from the recorded advances.
  const bool adjusted =
      PDFPreferences().ApplyEmfCharSpacing && item.IsFromMetafile &&
      int(item.CharSpaceArray.size()) >= aStore.RunInfo.StartPos + int(text.size()) &&
      int(item.CharSpaceArray.size()) >= (glyphMode ? aStore.GlyphInfoList.Count() : text.size()) &&
      !(font.Name.compare(QLatin1String("Arial Unicode MS"), Qt::CaseInsensitive) == 0 && font.Charset == 161);
  std::vector<double> A;
  double T = 0;
  if (adjusted && size != 0) {
    auto c = [&](int i) { return item.CharSpaceArray[std::size_t(aStore.RunInfo.StartPos + i)]; };
    if (!glyphMode) {
      auto face = FaceOf(font);
      for (int i = 0; i < text.size(); ++i) {
        const double natural = NaturalCharWidth(face.get(), font, text.at(i));
        T += c(i);
        // TJ subtracts its numbers, in thousandths of the font size, from the position. A natural
        // width of 6 pixels and a recorded one of 7 at size 10 give -100; times 0.75 points per
        // pixel that is -75, which moves the next character 0.75 points, or one pixel, to the
        // right.
        A.push_back((natural - c(i)) / size * 1000);
      }
    } else {
      const int glyphCount = aStore.GlyphInfoList.Count();
      auto glyphWidth = [&](int g) {
        return pdfFont.WidthOfGlyph(aStore.GlyphInfoList.GetItem(g)->ID()) * (S / 72) * size / 1000;
      };
      const int attrs = int(aStore.RunInfo.VisAttr.size());
      int g = 0;
      double natural = 0, recorded = 0;
      for (int i = 0; i < text.size(); ++i) {
        const int k = i < int(aStore.LogClust.size()) ? aStore.LogClust[std::size_t(i)] : i;
        const bool sameCluster =
            i > 0 && i - 1 < int(aStore.LogClust.size()) && k == aStore.LogClust[std::size_t(i - 1)];
        // Characters that share a cluster number are drawn by the same glyphs, so their recorded
        // advances are added up before they are compared with the glyphs' width. A ends up with
        // one entry per cluster, and T with the sum of all recorded advances.
        if (sameCluster) {
          recorded += c(i);
          const bool nextStarts = i < attrs - 1 && k + 1 < attrs &&
                                  aStore.RunInfo.VisAttr[std::size_t(k + 1)].Contains(TpwScriptVisAttr::svClusterStart);
          if (!(nextStarts || i == attrs - 1)) {
            if (g < glyphCount) natural += glyphWidth(g);
            ++g;
          }
        } else {
          if (i > 0) {
            T += recorded;
            A.push_back((natural - recorded) / size * 1000);
          }
          natural = g < glyphCount ? glyphWidth(g) : 0;
          recorded = c(i);
          ++g;
        }
      }
      // The last cluster closes with the line.
      T += recorded;
      A.push_back((natural - recorded) / size * 1000);
    }
  }

  // Shaped text of a recorded page comes without advances: its producer measured it at the
  // platform's whole-pixel em (PixelEm of the size at the input resolution), so each glyph is
  // followed by the difference to that width and the text ends where it was laid out.
  double emScale = 1;
  if (glyphMode && item.IsFromMetafile && !adjusted && size > 0) {
    // The em is computed in device pixels and compared with the whole-pixel one. Size 10 at 96 per
    // inch is 13.33 pixels; if PixelEm gives 13, emScale is 0.975. PixelEm receives the size
    // doubled and rounded, so half points are kept.
    const double em = size * InputYRes() / 72.0;
    const int pixelEm = vlx::fonts::PixelEm(int(std::lround(size * 2)), InputYRes());
    if (pixelEm > 0 && std::abs(pixelEm - em) > 1e-6) emScale = pixelEm / em;
  }

  // Text object.
  QByteArray body;
  if (aIndex == 0 && PDFPreferences().ApplyEmfCharSpacing) body += " 0 Tw\r\n" + N(aCharSpacing) + " Tc\r\n";
  if (glyphMode) {
    const int count = aStore.GlyphInfoList.Count();
    if (adjusted) {
      body += '[';
      std::size_t next = 0;
      for (int i = 0; i < count; ++i) {
        const bool starts = i < int(aStore.RunInfo.VisAttr.size()) &&
                            aStore.RunInfo.VisAttr[std::size_t(i)].Contains(TpwScriptVisAttr::svClusterStart);
        // The adjustment belongs between two clusters, so it is written just before a glyph that
        // starts the next one. The last entry of A remains unused, because nothing follows the
        // last cluster.
        if (i >= 1 && starts && next < A.size()) body += N(A[next++] * mult);
        body += '<' + Hex4(aStore.GlyphInfoList.GetItem(i)->ID()) + '>';
      }
      body += "] TJ";
    } else if (emScale != 1) {
      body += '[';
      for (int i = 0; i < count; ++i) {
        const std::uint16_t id = aStore.GlyphInfoList.GetItem(i)->ID();
        body += '<' + Hex4(id) + '>';
        const double extra = (emScale - 1) * pdfFont.WidthOfGlyph(id);
        // With a scale of 0.975 a glyph 500 wide gives -12.5, written as 12.5, which pulls the
        // next glyph closer. The last glyph gets no number, since the end of the run is carried by
        // the advance computed below.
        if (i + 1 < count && extra != 0) body += N(-extra);
      }
      body += "] TJ";
    } else {
      body += '<';
      for (int i = 0; i < count; ++i) body += Hex4(aStore.GlyphInfoList.GetItem(i)->ID());
      body += "> Tj";
    }
  } else if (adjusted) {
    body += '[';
    for (int i = 0; i < text.size(); ++i) {
      // The number before character i is the difference of character i - 1, since TJ moves the
      // text that comes after the number.
      if (i >= 1 && std::size_t(i - 1) < A.size()) body += N(A[std::size_t(i - 1)] * mult);
      const QChar ch = text.at(i);
      body += '(';
      // Brackets and the backslash need an escape inside a PDF string; an unescaped closing
      // bracket would end the string and damage the rest of the operator.
      if (ch == QLatin1Char('(') || ch == QLatin1Char(')') || ch == QLatin1Char('\\')) body += '\\';
      body += EncodeWinAnsi(QString(ch));
      body += ')';
    }
    body += "] TJ";
  } else {
    body += '(' + EncodeWinAnsi(EscapePdfString(text)) + ") Tj";
  }

  if (info.FfiType == TpwFontType::ftTrueType) {
    out += "\r\n q ";
    // The clip is set after q and before BT: path operators are not allowed inside a text object,
    // and the closing Q removes the clip again so that it does not affect later content.
    if (item.IsClipRect()) {
      const TpwRect& r = item.ClipRect;
      out += N(ToPdfX(r.Left)) + ' ' + N(ToPdfY(page, r.Bottom)) + ' ' +
             N((r.Right - r.Left) * mult * InputXRes() / S) + ' ' + N((r.Bottom - r.Top) * mult * InputYRes() / S) +
             " re W n\r\n";
    }
    out += "BT\r\n";
    switch (item.TextEffects.TextRenderMode) {
      case TpwTextRenderMode::trmFill: out += "0 Tr"; break;
      case TpwTextRenderMode::trmStroke: out += "1 Tr"; break;
      case TpwTextRenderMode::trmFillStroke: out += "2 Tr"; break;
    }
    if (item.TextEffects.TextRise == TpwTextRise::trSuperscript) out += ' ' + N(font.Size / 2) + " Ts";
    else if (item.TextEffects.TextRise == TpwTextRise::trSubscript) out += ' ' + N(-font.Size / 2) + " Ts";
    out += kCrLf + GetCSForFill(Components(font.Color)) + kCrLf;
    const QByteArray sizeText = size == std::round(size) ? QByteArray::number(qint64(size)) : N(size);
    out += "/F" + QByteArray::number(index) + ' ' + sizeText + " Tf\r\n";
    if (item.TextEffects.Opacity < 100) out += GetOpacityState(item.TextEffects.Opacity) + kCrLf;
    // A new text object starts with the identity matrix, so Td alone gives an absolute position.
    // Turned text needs Tm, which sets rotation and origin together.
    if (angle % 360 == 0) {
      out += N(ox) + ' ' + N(oy) + " Td " + body + "\r\nET Q \r\n";
    } else {
      out += N(std::cos(theta)) + ' ' + N(std::sin(theta)) + ' ' + N(-std::sin(theta)) + ' ' + N(std::cos(theta)) +
             ' ' + N(ox) + ' ' + N(oy) + " Tm \r\n" + body + "\r\nET Q \r\n";
    }
  }
  AppendContent(out);

  // The run's advance in screen pixels.
  if (!adjusted) {
    T = 0;
    if (glyphMode) {
      for (int g = 0; g < aStore.GlyphInfoList.Count(); ++g) T += aStore.GlyphInfoList.GetItem(g)->AdvWidth();
      T = T * size / 1000 * emScale;
    } else {
      T = StoreNaturalWidth(aStore) + text.size() * aPixelSpacing;
    }
  }
  // The start of the run is kept for underline and strike-out, which are drawn after the position
  // has moved on.
  const double runX = FRunTextX, runY = FRunTextY;
  FRunTextX += std::cos(theta) * T * S / InputXRes();
  // The item's vertical coordinate grows downwards while angles turn counter-clockwise, so the
  // sine part is subtracted.
  FRunTextY -= std::sin(theta) * T * S / InputXRes();

  // Underline before strike-out.
  QByteArray lines;
  auto decoration = [&](double aWidth, double aPosition) {
    // g is the distance from the top of the text down to the line. At size 10 a position of -1
    // gives 11, one unit below the baseline. Both ends are turned by the text's angle, and the
    // length is the run's advance T.
    const double g = size - aPosition;
    const double v = T * mult;
    const double len = std::hypot(v, g);
    const double psi = g == 0 ? theta + M_PI : theta + std::atan(v / g);
    const double sx0 = ToPdfX(runX), sy0 = ToPdfY(page, runY);
    lines += "\r\nq\r\n" + GetCSForStroke(Components(font.Color)) + ' ' + N(aWidth) + " w " +
             N(sx0 + g * std::sin(theta)) + ' ' + N(sy0 - g * std::cos(theta)) + " m " + N(sx0 + len * std::sin(psi)) +
             ' ' + N(sy0 - len * std::cos(psi)) + " l S\r\nQ";
  };
  // The object's line metrics are for the size it was made at.
  const double made = std::abs(pdfFont.Font().Size);
  // The font object may have been created for a run of another size. Metrics made at size 10 are
  // doubled for a run at size 20.
  const double scale = made > 0 ? size / made : 1;
  if (font.Underline) decoration(info.FfiUnderscoreSize * scale, info.FfiUnderscorePosition * scale);
  if (font.StrikeOut) decoration(info.FfiStrikeoutSize * scale, info.FfiStrikeoutPosition * scale);
  if (!lines.isEmpty()) AppendContent(lines + kCrLf);
  Q_UNUSED(aLastIndex);
  Q_UNUSED(p2y);
}

void TpwCustomPDFEngine::WriteLineLinks(const TpwTextItem& aItem, double aLineX, double aLineY) {
  QString line = aItem.Lines.value(0);
  // A line end is cut off so that it does not count in the measured width or the search.
  if (line.endsWith(QLatin1String("\r\n"))) line.chop(2);
  const int page = CurrentPage();
  const double mult = PixelToPointMultiplier();
  const TpwSize lineExtent = GetTextExtent(line, aItem.Font);
  const double top = ToPageY(page, aLineY);
  const double bottom = top - lineExtent.cy * mult;
  const double x = ToPageX(aLineX);
  int position = 0;
  for (;;) {
    QString address;
    FindLinkInText(line, position, address);
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) break;
    // The link's left edge is found by measuring the text before it, and the width covers only the
    // trimmed address. Both are horizontal distances, which is why FlushTextRuns calls this method
    // for unrotated items alone.
    const double x1 = x + GetTextExtent(line.left(position), aItem.Font).cx * mult;
    const double x2 = x1 + GetTextExtent(trimmed, aItem.Font).cx * mult;
    const int k = NewObjectNumber();
    QString target = trimmed;
    // An address with @ but without a scheme is taken as a mail address and gets the mailto:
    // prefix; other addresses are written as found.
    if (trimmed.contains(QLatin1Char('@')) && !trimmed.contains(QLatin1String("://")))
      target = QStringLiteral("mailto:") + trimmed;
    const QByteArray action = "/S/URI /URI<" + UriHex(target, k) + ">\r\n";
    const QByteArray body = "/Type/Annot/Border [0 0 0]/H/I/Subtype/Link" + QByteArray(IsPDFA() ? "/F 4" : "/F 0") +
                            "/C [00 00 00]/Rect [" + N(x1) + ' ' + N(bottom) + ' ' + N(x2) + ' ' + N(top) +
                            "]\r\n/A\r\n<<\r\n" + action + ">>";
    WriteObject(body, k, true);
    AddPageAnnotation(k);
    // The search goes on after the untrimmed address, so blanks around it are skipped too and the
    // same link is not found again.
    position += int(address.size());
    if (position >= line.size()) break;
  }
}

// ---- font objects

void TpwCustomPDFEngine::WriteFontObjects() {
  // Runs at the end of the document, because subsets and character maps need all glyphs and
  // characters used on the pages.
  QSet<QString> tags;
  for (auto& font : FFontTable) {
    // A font without a program has nothing to cut down, so its subset mark is dropped and its name
    // gets no tag. The tags of the others are settled before anything is written, because the font
    // dictionary and the descriptor must carry the same name.
    if (!font->Embedded()) font->SetSubset(false);
    if (font->Subset()) font->MakeSubsetTagUnique(tags);
  }
  for (std::size_t i = 0; i < FFontTable.size(); ++i) {
    TpwPDFFont& font = *FFontTable[i];
    const TpwPDFFontInfo& info = font.FontInfo();
    if (info.FfiType != TpwFontType::ftTrueType) continue;
    const bool embed = font.Embedded();
    // This number was given out when the font was first selected and is already in the resources;
    // writing under a new one would leave the pages pointing at nothing.
    const int dictNo = info.FfiFontObjRef;
    const QByteArray prefix = font.Subset() ? font.SubsetTag().toLatin1() + '+' : QByteArray();
    int programNo = 0;
    if (font.FontEncoding() == TpwFontEncoding::feCID) {
      // Numbers are drawn before the objects exist, because the composite font's dictionary names
      // its ToUnicode map and its descendant font, both of which are written later.
      const int unicodeNo = NewObjectNumber();
      const int descendantNo = NewObjectNumber();
      WriteObject(font.GetType0FontDictionary(int(i), QString::number(unicodeNo) + QStringLiteral(" 0 R"),
                                              QString::number(descendantNo) + QStringLiteral(" 0 R"))
                      .toLatin1(),
                  dictNo, true);
      const int descriptorNo = NewObjectNumber();
      const QByteArray registry = '<' + EncryptedHex(font.GetCIDFontRegistryEntry().toLatin1(), descendantNo) + '>';
      const QByteArray ordering = '<' + EncryptedHex(font.GetCIDFontOrderingEntry().toLatin1(), descendantNo) + '>';
      WriteObject("<<" +
                      font.GetCIDFontDictionary(QString::number(descriptorNo) + QStringLiteral(" 0 R"),
                                                QString::fromLatin1(registry), QString::fromLatin1(ordering))
                          .toLatin1() +
                      ">>",
                  descendantNo, true);
      if (embed) programNo = NewObjectNumber();
      WriteObject(font.GetFontDescriptor(programNo ? QString::number(programNo) + QStringLiteral(" 0 R") : QString())
                      .toLatin1(),
                  descriptorNo, true);
      QByteArray cmap;
      font.GetCMap(cmap);
      WriteStreamObject(unicodeNo, QByteArray(), cmap, true, NewObjectNumber());
    } else {
      const int descriptorNo = NewObjectNumber();
      QByteArray widths;
      // The widths array starts at code 32, so the code is shifted down: the width of code 65 is
      // at position 33. The loop gives 224 numbers, matching the FirstChar 32 and LastChar 255
      // written below.
      for (int code = 32; code <= 255; ++code) {
        if (code > 32) widths += ' ';
        widths += FloatToPdfStr(info.FfiWidths[std::size_t(code - 32)]).toLatin1();
      }
      const QByteArray name = prefix + EscapePDFName(font.BaseFont());
      WriteObject("/Type /Font/Subtype /TrueType/Name /F" + QByteArray::number(qsizetype(i)) + "/BaseFont /" + name +
                      " /Encoding /WinAnsiEncoding/FirstChar 32/LastChar 255/Widths [" + widths + "]/FontDescriptor " +
                      QByteArray::number(descriptorNo) + " 0 R\r\n",
                  dictNo, true);
      if (embed) programNo = NewObjectNumber();
      // An italic font whose face reports an upright angle is given -12 degrees, so the descriptor
      // still describes it as slanted.
      const int italicAngle = font.Font().Italic && info.FfiItalicAngle == 0 ? -12 : info.FfiItalicAngle;
      const TpwIntRect& box = info.FfiFontBBox;
      QByteArray descriptor =
          "/Type /FontDescriptor/FontName /" + name + " /Flags " + QByteArray::number(info.FfiFlags) + "/FontBBox[" +
          QByteArray::number(box.Left) + ' ' + QByteArray::number(box.Bottom) + ' ' + QByteArray::number(box.Right) +
          ' ' + QByteArray::number(box.Top) + "]/Ascent " + FloatToPdfStr(info.FfiAscent).toLatin1() + "/Descent " +
          FloatToPdfStr(info.FfiDescent).toLatin1() + "/CapHeight " + FloatToPdfStr(info.FfiCapHeight).toLatin1() +
          "/AvgWidth " + QByteArray::number(info.FfiAvgWidth) + "/MaxWidth " + QByteArray::number(info.FfiMaxWidth) +
          "/MissingWidth " + QByteArray::number(info.FfiMaxWidth) + "/StemH " + QByteArray::number(info.FfiStemV) +
          "/StemV " + QByteArray::number(info.FfiStemV) + "/FontWeight " + QByteArray::number(info.FfiFontWeight) +
          "/ItalicAngle " + QByteArray::number(italicAngle);
      if (programNo) descriptor += "/FontFile2 " + QByteArray::number(programNo) + " 0 R";
      WriteObject(descriptor + kCrLf, descriptorNo, true);
    }
    // The program comes last, under the number its descriptor already names. Length1 is the size
    // of the uncompressed program, so it is taken from the bytes before they go to the stream
    // writer.
    if (programNo) {
      QByteArray program;
      if (font.Subset()) font.GetFontFile2Subset(program);
      else font.GetFontFile2(program);
      WriteStreamObject(programNo, "/Length1 " + QByteArray::number(program.size()), program, true,
                        Compression.Enabled ? NewObjectNumber() : 0);
    }
  }
}

}  // namespace vlx::pdf
