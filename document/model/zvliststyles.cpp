/*
 * Implements the numbering text, comparison, copying and streaming of list styles and their
 * levels. Levels enter a list style through one function that links them to their collection, and
 * that link leads from a level up to the style collection and the document attached to it, which
 * turns image list tags into pointers while streaming. Class descriptions are built once, on first
 * use, and name the published properties; DefineProperties adds those that need their own reading
 * and writing. Equality tests find reusable styles, while similarity scores grade near matches.
 * Copies duplicate fonts and pictures but share image lists, which the document owns.
 */
#include "document/model/zvliststyles.h"

#include <algorithm>

#include "document/model/zvcodepages.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvhex.h"
#include "document/model/zvmemorystream.h"
#include "document/model/zvmodel.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

using namespace vlx::componentstream;

// ---- marker font ----

bool TZVMarkerFont::IsEqual(const TZVMarkerFont& aFont) const {
  // Pitch takes no part, so fonts that differ only in pitch are equal and a font with only its
  // pitch changed still counts as default.
  return Size == aFont.Size && Style == aFont.Style && Color == aFont.Color && Charset == aFont.Charset &&
         Name.compare(aFont.Name, Qt::CaseInsensitive) == 0;
}

bool TZVMarkerFont::IsDefault() const { return IsEqual(TZVMarkerFont()); }

namespace {

// Scales by a ratio and rounds halves away from zero. The product is formed in 64 bits so that it
// cannot overflow int. Negative products are negated, rounded and negated back, because integer
// division truncates toward zero. The denominator must be positive.
int MulDivRound(int aValue, int aNumerator, int aDenominator) {
  const long long p = static_cast<long long>(aValue) * aNumerator;
  const long long half = aDenominator / 2;
  return static_cast<int>(p >= 0 ? (p + half) / aDenominator : -((-p + half) / aDenominator));
}

const TIdentMap& PitchIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"fpDefault", "fpVariable", "fpFixed"});
  return map;
}

}  // namespace

// Size 8 gives 8 * 96 = 768, then (768 + 36) / 72 = 11, so the height is -11.
int TZVMarkerFont::Height() const { return -MulDivRound(Size, 96, 72); }

// The inverse of Height(): -11 gives -792, rounded to -8 and negated to Size 8. A positive height
// yields a negative Size, which Height() turns back into a positive height.
void TZVMarkerFont::SetHeight(int aHeight) { Size = -MulDivRound(aHeight, 72, 96); }

const TClassInfo& TZVMarkerFont::Info() {
  using T = TZVMarkerFont;
  static TClassInfo info(QStringLiteral("TZVMarkerFont"));
  // The static initialiser runs the builder once, on the first call; later calls return the
  // finished description. The other Info() functions here that list properties use the same
  // pattern.
  static const bool built = [] {
    // Height and Size share one field, and their Stored conditions never hold together: a Size of
    // 1 or more goes out as Size (8 is left out as the default), while zero or a negative Size
    // goes out as Height. The colour passes through qint32, so 0xFF000008 appears as a negative
    // number; the setter's cast to quint32 restores the same bits. The trailing values match the
    // member initialisers and must change with them.
    TClassBuilder<T>(info)
        .Mapped(
            QStringLiteral("Charset"), CharsetIdents(), [](const T& o) { return o.Charset; },
            [](T& o, std::int64_t v) { o.Charset = static_cast<int>(v); }, 1)
        .Mapped(
            QStringLiteral("Color"), ColorIdents(), [](const T& o) { return static_cast<qint32>(o.Color); },
            [](T& o, std::int64_t v) { o.Color = static_cast<quint32>(v); }, static_cast<qint32>(0xFF000008u))
        .Integer(
            QStringLiteral("Height"), [](const T& o) { return o.Height(); },
            [](T& o, std::int64_t v) { o.SetHeight(static_cast<int>(v)); })
        .Stored([](const T& o) { return o.Height() >= 0; })
        .String(
            QStringLiteral("Name"), [](const T& o) { return o.Name; }, [](T& o, const QString& v) { o.Name = v; },
            QStringLiteral("Arial"))
        .Enum(
            QStringLiteral("Pitch"), PitchIdents(), [](const T& o) { return o.Pitch; },
            [](T& o, std::int64_t v) { o.Pitch = static_cast<int>(v); }, 0)
        .Integer(
            QStringLiteral("Size"), [](const T& o) { return o.Size; },
            [](T& o, std::int64_t v) { o.Size = static_cast<int>(v); })
        .Stored([](const T& o) { return o.Size >= 1 && o.Size != 8; })
        .Set(
            QStringLiteral("Style"), FontStyleIdents(), [](const T& o) { return o.Style; },
            [](T& o, std::int64_t v) { o.Style = static_cast<int>(v); }, 0);
    return true;
  }();
  (void)built;
  return info;
}

// ---- number texts ----

namespace {

// Letters have no zero digit, so n is lowered by one before each division. For 28: 27 % 26 = 1
// gives "B", 27 / 26 = 1 remains, which is lowered to 0 and gives "A", so the result is "AB". 26
// gives "Z" and 27 gives "AA".
QString AlphaText(int aValue, bool aUpper) {
  if (aValue < 1) return QStringLiteral("?");
  QString result;
  long long n = aValue;
  const char16_t base = aUpper ? u'A' : u'a';
  while (n > 0) {
    --n;
    result.prepend(QChar(char16_t(base + n % 26)));
    n /= 26;
  }
  return result;
}

QString RomanText(int aValue, bool aUpper) { return aUpper ? RomanNumber(aValue) : RomanNumber(aValue).toLower(); }

}  // namespace

QString ZVListNumberText(int aValue, TZVListType aType) {
  switch (aType) {
    case TZVListType::zvlstDecimal:
    case TZVListType::zvlstImageListCounter: return QString::number(aValue);
    case TZVListType::zvlstUpperAlpha: return AlphaText(aValue, true);
    case TZVListType::zvlstLowerAlpha: return AlphaText(aValue, false);
    case TZVListType::zvlstUpperRoman: return RomanText(aValue, true);
    case TZVListType::zvlstLowerRoman: return RomanText(aValue, false);
    // Bullets, pictures and plain image lists have no number to show.
    default: return {};
  }
}

// ---- list level ----

TZVListLevel::TZVListLevel() = default;
// Defined here because the header only forward-declares TZVGraphic, and the unique_ptr that holds
// the picture needs the complete type to destroy it.
TZVListLevel::~TZVListLevel() = default;

// The members first take their initialisers from the header, then the assignment copies over them;
// the new level belongs to no collection until one takes it.
TZVListLevel::TZVListLevel(const TZVListLevel& aSource) { *this = aSource; }

// FCollection and FPictureStreamer are left alone on purpose: the target stays in its own
// collection, and a streamer points at the level it was made for. A new field must be added here,
// or copies will silently lose it.
TZVListLevel& TZVListLevel::operator=(const TZVListLevel& aSource) {
  if (this == &aSource) return *this;
  ListType = aSource.ListType;
  // Only the pointer is copied, so both levels refer to the same image list of the document.
  ImageList = aSource.ImageList;
  ImageIndex = aSource.ImageIndex;
  FormatString = aSource.FormatString;
  FormatStringW = aSource.FormatStringW;
  LeftIndent = aSource.LeftIndent;
  FirstIndent = aSource.FirstIndent;
  MarkerIndent = aSource.MarkerIndent;
  MarkerAlignment = aSource.MarkerAlignment;
  Options = aSource.Options;
  StartFrom = aSource.StartFrom;
  // A source without a font object leaves the target without one too.
  SetFont(aSource.FFont.get());
  if (aSource.FPicture) FPicture = GlobalGraphicHandler().Clone(aSource.FPicture.get());
  else FPicture.reset();
  return *this;
}

void TZVListLevel::SetPicture(const TZVGraphic* aGraphic) {
  if (!aGraphic || aGraphic->Empty()) {
    FPicture.reset();
    return;
  }
  // The clone exists before the old picture is released, so a level's own Picture() may be passed
  // in. The result is tested because a clone may be null.
  FPicture = GlobalGraphicHandler().Clone(aGraphic);
  if (FPicture) FPicture->SetTransparent(true);
}

bool TZVListLevel::HasPicture() const { return FPicture && !FPicture->Empty(); }

// Two levels without a picture are equal, and a graphic without content counts as no picture. The
// class (compared by address) and the dimensions are tested first, so the bytes are compared only
// when those agree.
bool TZVListLevel::PicturesEqual(const TZVListLevel& aValue) const {
  const bool mine = HasPicture(), other = aValue.HasPicture();
  if (!mine || !other) return mine == other;
  return &FPicture->GraphicClass() == &aValue.FPicture->GraphicClass() &&
         FPicture->Width() == aValue.FPicture->Width() && FPicture->Height() == aValue.FPicture->Height() &&
         FPicture->Data() == aValue.FPicture->Data();
}

namespace {

// A picture streamed as an object with the defined binary property "Data": the graphic's class
// name as a short string, then the graphic's bytes.
class TZVListLevelPictureStream : public TStreamable {
 public:
  explicit TZVListLevelPictureStream(TZVListLevel* aLevel) : FLevel(aLevel) {}
  static const TClassInfo& Info() {
    static TClassInfo info(QStringLiteral("TPicture"));
    return info;
  }
  const TClassInfo& StreamClass() const override { return Info(); }
  void DefineProperties(TFiler& aFiler) override;

 private:
  // Not owned: the level owns this streamer, so the pointer stays valid as long as the streamer
  // exists.
  TZVListLevel* FLevel;
};

}  // namespace

// Gives the streamer above access to a level's private picture. It stands outside the unnamed
// namespace because the friend declaration in the header names a class of vlx::model.
class TZVListLevelPicture {
 public:
  static TZVGraphic* Get(const TZVListLevel& aLevel) { return aLevel.FPicture.get(); }
  // Takes the graphic over without cloning it or changing its transparency; null removes the
  // picture.
  static void Set(TZVListLevel& aLevel, std::unique_ptr<TZVGraphic> aGraphic) { aLevel.FPicture = std::move(aGraphic); }
  // One helper object per level, kept for the streaming of that level.
  static TStreamable* StreamFor(const TZVListLevel& aLevel) {
    // The getters for writing see a const level, yet the same helper also serves reading, which
    // changes the level. Hence the mutable member and the const_cast.
    if (!aLevel.FPictureStreamer)
      aLevel.FPictureStreamer = std::make_unique<TZVListLevelPictureStream>(const_cast<TZVListLevel*>(&aLevel));
    return aLevel.FPictureStreamer.get();
  }
};

void TZVListLevelPictureStream::DefineProperties(TFiler& aFiler) {
  // May be null. The writer below dereferences it without a test and relies on the condition
  // passed last, which allows writing only for a graphic with content. The reader goes through
  // FLevel instead, since a level being read usually has no picture yet.
  const TZVGraphic* g = TZVListLevelPicture::Get(*FLevel);
  aFiler.DefineBinaryProperty(
      QStringLiteral("Data"),
      [this](vlx::rtl::TStream& aStream) {
        TBinaryReader r(aStream);
        // The name must be read first: it selects the class whose object then reads the bytes that
        // follow.
        const QString className = r.ReadShortString();
        const TZVGraphicClass* cls = GlobalGraphicHandler().GetGraphicClass(className);
        std::unique_ptr<TZVGraphic> graphic = cls ? cls->Create() : nullptr;
        // An unknown class name or a failed load ends with a null graphic, and the Set below then
        // clears any picture the level had.
        if (graphic && !graphic->LoadFromStream(aStream)) graphic.reset();
        if (graphic) graphic->SetTransparent(true);
        TZVListLevelPicture::Set(*FLevel, std::move(graphic));
      },
      [g](vlx::rtl::TStream& aStream) {
        TBinaryWriter w(aStream);
        w.WriteShortString(g->GraphicClass().Name());
        g->SaveToStream(aStream);
      },
      g && !g->Empty());
}

namespace {

const TIdentMap& ListTypeIdents() {
  // The position of a name is its TZVListType value, so the order here must follow the enum.
  static const TIdentMap map = TIdentMap::Ordinals({"zvlstBullet", "zvlstPicture", "zvlstImageList", "zvlstDecimal",
                                                    "zvlstLowerAlpha", "zvlstUpperAlpha", "zvlstLowerRoman",
                                                    "zvlstUpperRoman", "zvlstImageListCounter", "zvlstUnicodeBullet"});
  return map;
}
const TIdentMap& MarkerAlignmentIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvmaLeft", "zvmaRight", "zvmaCenter"});
  return map;
}
const TIdentMap& LevelOptionIdents() {
  // Positions 0, 1 and 2 stand for the bits 1, 2 and 4 of TZVListLevelOption.
  static const TIdentMap map = TIdentMap::Ordinals({"zvloContinuous", "zvloLevelReset", "zvloLegalStyleNumbering"});
  return map;
}

// Must equal the initialiser of FormatString in the header: a pattern equal to this one is not
// written, so a level that is read back keeps the initialiser.
QString DefaultFormatString() { return QString(QChar(0x00B7)); }

}  // namespace

const TClassInfo& TZVListLevel::Info() {
  using T = TZVListLevel;
  static TClassInfo info(QStringLiteral("TZVListLevel"), nullptr, [] { return std::make_unique<TZVListLevel>(); });
  static const bool built = [] {
    // The trailing defaults repeat the initialisers of a new level, such as FirstIndent 10,
    // StartFrom 1 and both zvloContinuous and zvloLevelReset. The Font getter for writing returns
    // null when no font object exists, so writing does not create one; the getter for reading
    // creates it. Options is masked with 7 to keep only the three known bits.
    TClassBuilder<T>(info)
        .Enum(
            QStringLiteral("ListType"), ListTypeIdents(), [](const T& o) { return static_cast<int>(o.ListType); },
            [](T& o, std::int64_t v) {
              // The value is limited to the known kinds because GetDisplayName uses ListType as an
              // index into a table of ten names.
              o.ListType =
                  OrdinalOrDefault(static_cast<int>(v), TZVListType::zvlstUnicodeBullet, TZVListType::zvlstBullet);
            },
            0)
        .Integer(
            QStringLiteral("StartFrom"), [](const T& o) { return o.StartFrom; },
            [](T& o, std::int64_t v) { o.StartFrom = static_cast<int>(v); }, 1)
        .Integer(
            QStringLiteral("ImageIndex"), [](const T& o) { return o.ImageIndex; },
            [](T& o, std::int64_t v) { o.ImageIndex = static_cast<int>(v); }, 0)
        .Integer(
            QStringLiteral("LeftIndent"), [](const T& o) { return o.LeftIndent; },
            [](T& o, std::int64_t v) { o.LeftIndent = static_cast<TZVStyleLength>(v); }, 0)
        .Integer(
            QStringLiteral("FirstIndent"), [](const T& o) { return o.FirstIndent; },
            [](T& o, std::int64_t v) { o.FirstIndent = static_cast<TZVStyleLength>(v); }, 10)
        .Integer(
            QStringLiteral("MarkerIndent"), [](const T& o) { return o.MarkerIndent; },
            [](T& o, std::int64_t v) { o.MarkerIndent = static_cast<TZVStyleLength>(v); }, 0)
        .Enum(
            QStringLiteral("MarkerAlignment"), MarkerAlignmentIdents(),
            [](const T& o) { return static_cast<int>(o.MarkerAlignment); },
            [](T& o, std::int64_t v) {
              o.MarkerAlignment =
                  OrdinalOrDefault(static_cast<int>(v), TZVMarkerAlignment::zvmaCenter, TZVMarkerAlignment::zvmaLeft);
            },
            0)
        .Object(
            QStringLiteral("Picture"),
            [](const T& o) -> const TStreamable* {
              // Without a picture no helper is made and null stands for the absent object.
              return o.HasPicture() ? TZVListLevelPicture::StreamFor(o) : nullptr;
            },
            [](T& o) -> TStreamable* { return TZVListLevelPicture::StreamFor(o); })
        .Object(
            QStringLiteral("Font"), [](const T& o) -> const TStreamable* { return o.FontObject(); },
            [](T& o) -> TStreamable* { return &o.Font(); })
        .Set(
            QStringLiteral("Options"), LevelOptionIdents(), [](const T& o) { return o.Options; },
            [](T& o, std::int64_t v) { o.Options = static_cast<quint8>(v & 7); }, zvloContinuous | zvloLevelReset);
    return true;
  }();
  (void)built;
  return info;
}

namespace {

// Climbs from the level's collection to its list style and on to the style collection that holds
// FZVData. The result is null for a free level, for a list style outside a TZVListInfos, and while
// no document is attached.
IZVImageListSource* AttachedDocument(const TZVListLevelCollection* aCollection) {
  if (!aCollection || !aCollection->Owner()) return nullptr;
  const auto* lists = dynamic_cast<const TZVListInfos*>(aCollection->Owner()->Collection());
  return lists ? lists->FZVData : nullptr;
}

}  // namespace

void TZVListLevel::DefineProperties(TFiler& aFiler) {
  // Decides how "ILTag" is handled: with a document the tag is turned into an image list and back,
  // without one it cannot be resolved. FZVData must therefore be set before the levels are
  // streamed.
  IZVImageListSource* doc = AttachedDocument(FCollection);
  if (doc)
    aFiler.DefineProperty(
        QStringLiteral("ILTag"), [this, doc](TReader& r) { ImageList = doc->ImageListOfTag(r.ReadInteger()); },
        [this](TWriter& w) { w.WriteInteger(ImageList->Tag()); }, ImageList != nullptr);
  else
    aFiler.DefineProperty(
        QStringLiteral("ILTag"),
        [this](TReader& r) {
          // The value must still be consumed so that the reader stands at the next property; the
          // tag itself is dropped.
          r.ReadInteger();
          ImageList = nullptr;
        },
        {}, false);
  // The two names are easily confused: "FormatStringWCode" carries FormatStringW, while
  // "FormatStringCodeW" below carries FormatString.
  aFiler.DefineProperty(
      QStringLiteral("FormatStringWCode"), [this](TReader& r) { HexToWideStr(r.ReadString(), FormatStringW); },
      [this](TWriter& w) { w.WriteString(WideStrToHexW(FormatStringW)); }, !FormatStringW.isEmpty());
  aFiler.DefineProperty(
      QStringLiteral("FormatStringCodeW"), [this](TReader& r) { HexToWideStr(r.ReadString(), FormatString); },
      [this](TWriter& w) { w.WriteString(WideStrToHexW(FormatString)); }, FormatString != DefaultFormatString());
  // Accepted on reading but never written. It fills the same field as "FormatStringCodeW", so if a
  // stream holds both, the one read later wins.
  aFiler.DefineProperty(
      QStringLiteral("FormatStringCode"),
      [this](TReader& r) {
        QByteArray bytes;
        HexStrToBytes(r.ReadString().toLatin1(), bytes);
        // The bytes are interpreted in the code page of the running system, so the same stream can
        // give different characters on different systems.
        FormatString = AnsiToUnicodeCP(SystemAnsiCodePage(), bytes);
      },
      {}, false);
}

// Even a call that only looks at the font creates the object. That does not upset comparisons,
// because FontsEqual treats a default font like a missing one; use FontObject() or FontName() to
// look without creating.
TZVMarkerFont& TZVListLevel::Font() {
  if (!FFont) FFont = std::make_unique<TZVMarkerFont>();
  return *FFont;
}

void TZVListLevel::SetFont(const TZVMarkerFont* aFont) {
  // The copy is made before the old font is released, so the level's own font may be passed.
  if (aFont) FFont = std::make_unique<TZVMarkerFont>(*aFont);
  else FFont.reset();
}

QString TZVListLevel::FontName() const { return FFont ? FFont->Name : QStringLiteral("Arial"); }

bool TZVListLevel::HasNumbering() const {
  // The range test relies on the order of TZVListType: 3 is zvlstDecimal and 8 is
  // zvlstImageListCounter.
  const int t = static_cast<int>(ListType);
  return t >= 3 && t <= 8;
}

bool TZVListLevel::HasVariableWidth() const {
  const int t = static_cast<int>(ListType);
  // Stops at 7, zvlstUpperRoman: the image-list counter numbers its items but is not counted as
  // variable in width.
  return t >= 3 && t <= 7;
}

bool TZVListLevel::UsesFont() const {
  const int t = static_cast<int>(ListType);
  return t == 0 || (t >= 3 && t <= 7) || t == 9;
}

QString TZVListLevel::GetDisplayName() const {
  // Indexed by ListType, so a new kind needs an entry here at the same position. A new level shows
  // as "bullet 0/0/10".
  static const char* const kNames[] = {"bullet",   "pic",      "image-list",         "1,2,3",         "a,b,c", "A,B,C",
                                       "i,ii,iii", "I,II,III", "image-list counter", "unicode bullet"};
  return QStringLiteral("%1 %2/%3/%4")
      .arg(QLatin1String(kNames[static_cast<int>(ListType)]))
      .arg(LeftIndent)
      .arg(MarkerIndent)
      .arg(FirstIndent);
}

// A missing font equals one that has the default values, so it makes no difference whether Font()
// has ever been called. Two fonts are compared directly only when neither is default.
bool TZVListLevel::FontsEqual(const TZVListLevel& aValue) const {
  const bool mineDefault = !FFont || FFont->IsDefault();
  const bool otherDefault = !aValue.FFont || aValue.FFont->IsDefault();
  if (mineDefault || otherDefault) return mineDefault && otherDefault;
  return FFont->IsEqual(*aValue.FFont);
}

// StartFrom matters only for numbering kinds; since the kinds have already matched, testing this
// level's HasNumbering() covers both. Image lists are compared by pointer, not by their images.
// Pictures come last because their bytes can be long.
bool TZVListLevel::IsSimpleEqual(const TZVListLevel& aValue) const {
  return ListType == aValue.ListType && (!HasNumbering() || StartFrom == aValue.StartFrom) &&
         ImageList == aValue.ImageList && ImageIndex == aValue.ImageIndex && FormatString == aValue.FormatString &&
         FormatStringW == aValue.FormatStringW && LeftIndent == aValue.LeftIndent &&
         FirstIndent == aValue.FirstIndent && MarkerIndent == aValue.MarkerIndent &&
         MarkerAlignment == aValue.MarkerAlignment && FontsEqual(aValue) && Options == aValue.Options &&
         PicturesEqual(aValue);
}

// A matching kind earns 5000 and each of the twelve other properties 100, so equal levels score
// 6200. Levels that differ only in kind reach 1200, so one level of the same kind always outscores
// one of another kind. Unlike IsSimpleEqual, StartFrom counts here for every kind.
int TZVListLevel::SimilarityValue(const TZVListLevel& aValue) const {
  int result = ListType == aValue.ListType ? 5000 : 0;
  const bool same[] = {StartFrom == aValue.StartFrom,
                       ImageList == aValue.ImageList,
                       ImageIndex == aValue.ImageIndex,
                       FormatString == aValue.FormatString,
                       FormatStringW == aValue.FormatStringW,
                       LeftIndent == aValue.LeftIndent,
                       FirstIndent == aValue.FirstIndent,
                       MarkerIndent == aValue.MarkerIndent,
                       MarkerAlignment == aValue.MarkerAlignment,
                       Options == aValue.Options,
                       FontsEqual(aValue),
                       PicturesEqual(aValue)};
  for (bool b : same)
    if (b) result += 100;
  return result;
}

void TZVListLevel::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {
  // Just these three fields are lengths. Each call converts the stored numbers in place, so it
  // must run once per change of units.
  LeftIndent = aZVStyle.GetAsDifferentUnitsEx(LeftIndent, aOldUnits, aNewUnits);
  FirstIndent = aZVStyle.GetAsDifferentUnitsEx(FirstIndent, aOldUnits, aNewUnits);
  MarkerIndent = aZVStyle.GetAsDifferentUnitsEx(MarkerIndent, aOldUnits, aNewUnits);
}

namespace {

bool InList(char16_t aChar, std::initializer_list<char16_t> aList) {
  return std::find(aList.begin(), aList.end(), aChar) != aList.end();
}

}  // namespace

// The font decides how the character is read: Wingdings and Symbol go by the symbol byte, every
// other font by the Unicode value. A new level has U+00B7 in "Arial" and yields Disc.
TZVBulletShape TZVListLevel::BulletShape() const {
  QString text;
  if (ListType == TZVListType::zvlstBullet) text = FormatString;
  else if (ListType == TZVListType::zvlstUnicodeBullet) text = FormatStringW;
  else return TZVBulletShape::None;
  // size() counts UTF-16 units, so a character stored as a surrogate pair is also rejected, as are
  // empty and longer patterns.
  if (text.size() != 1) return TZVBulletShape::None;
  const QString font = FontName();
  if (font.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0) {
    const QByteArray b = SymbolTextToBytes(text);
    if (b.size() != 1) return TZVBulletShape::None;
    // The cast to quint8 keeps bytes from 0x80 up positive; where char is signed, 0xA7 would
    // otherwise be extended to 0xFFA7 and match nothing.
    const char16_t c = static_cast<quint8>(b[0]);
    if (InList(c, {0x6C, 0xAD, 0xAE})) return TZVBulletShape::Disc;
    if (InList(c, {0x6E, 0xA7})) return TZVBulletShape::Square;
    if (InList(c, {0x6D, 0xA1, 0xA2, 0xA3, 0xA6})) return TZVBulletShape::Circle;
    return TZVBulletShape::None;
  }
  if (font.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
    const QByteArray b = SymbolTextToBytes(text);
    return b.size() == 1 && static_cast<quint8>(b[0]) == 0xB7 ? TZVBulletShape::Disc : TZVBulletShape::None;
  }
  const char16_t c = text[0].unicode();
  if (InList(c, {0x00B7, 0x2022, 0x2219, 0x25CF, 0x2B24, 0x2B2C, 0x2B2E})) return TZVBulletShape::Disc;
  if (InList(c, {0x2B1B, 0x2B1D, 0x25A0, 0x25AA, 0x25AC, 0x25AE, 0x25FC, 0x25FE})) return TZVBulletShape::Square;
  if (InList(c, {0x006F, 0x004F, 0x0030, 0x25EF, 0x25E6, 0x25CB, 0x2B2D, 0x2B2F, 0x2B55, 0x2B58}))
    return TZVBulletShape::Circle;
  return TZVBulletShape::None;
}

// ---- level collection ----

const TClassInfo& TZVListLevelCollection::Info() {
  static TClassInfo info(QStringLiteral("TZVListLevelCollection"));
  return info;
}

const TStreamable& TZVListLevelCollection::ItemAt(int aIndex) const {
  // An index outside the items raises std::out_of_range here, not the EListError of
  // TZVListInfo::Level.
  return *FItems.at(static_cast<std::size_t>(aIndex));
}

TStreamable& TZVListLevelCollection::AddItem() { return Take(FItems.size(), std::make_unique<TZVListLevel>()); }

// Adding, inserting, copying and reading levels all end here. The index must lie between 0 and the
// item count, which callers ensure. The returned reference survives later insertions, because the
// vector moves only the owning pointers and not the levels.
TZVListLevel& TZVListLevelCollection::Take(std::size_t aIndex, std::unique_ptr<TZVListLevel> aLevel) {
  // Without this link AttachedDocument finds no document, and the level's image list would be
  // neither written nor resolved on reading.
  aLevel->FCollection = this;
  return **FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(aIndex), std::move(aLevel));
}

// ---- list style ----

TZVListInfo::TZVListInfo(TCustomZVInfos* aCollection) : TCustomZVInfo(aCollection), FLevels(this) {
  // The same text as DefaultStyleName() returns; the two must change together.
  InitStyleName(QStringLiteral("List Style"));
}

TZVListInfo::~TZVListInfo() = default;

const vlx::componentstream::TClassInfo& TZVListInfo::Info() {
  using T = TZVListInfo;
  static TClassInfo info(QStringLiteral("TZVListInfo"), &TCustomZVInfo::Info());
  static const bool built = [] {
    TClassBuilder<T>(info)
        .Collection(
            QStringLiteral("Levels"), [](const T& o) { return &o.Levels(); }, [](T& o) { return &o.Levels(); })
        .Boolean(
            QStringLiteral("OneLevelPreview"), [](const T& o) { return o.OneLevelPreview; },
            [](T& o, bool v) { o.OneLevelPreview = v; }, false);
    return true;
  }();
  (void)built;
  return info;
}

void TZVListInfo::DefineProperties(TFiler& aFiler) {
  TCustomZVInfo::DefineProperties(aFiler);
  // Writing calls ListID(), so saving a style that has no identifier yet creates one. A 0 that is
  // read counts as none and is replaced on the next ListID() call.
  aFiler.DefineProperty(
      QStringLiteral("LstID"), [this](TReader& r) { FListID = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(ListID()); }, true);
}

TZVListLevel& TZVListInfo::Level(int aIndex) const {
  // The check comes before the cast to size_t, which would turn a negative index into a huge one.
  if (aIndex < 0 || aIndex >= LevelCount())
    throw vlx::rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return *FLevels.FItems[static_cast<std::size_t>(aIndex)];
}

TZVListLevel& TZVListInfo::AddLevel() { return InsertLevel(LevelCount()); }

TZVListLevel& TZVListInfo::InsertLevel(int aIndex) {
  // An index equal to LevelCount() is allowed and appends; AddLevel relies on this.
  if (aIndex < 0 || aIndex > LevelCount())
    throw vlx::rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return FLevels.Take(static_cast<std::size_t>(aIndex), std::make_unique<TZVListLevel>());
}

void TZVListInfo::DeleteLevel(int aIndex) {
  // Called only for its range check, which raises EListError before erase could receive an invalid
  // iterator.
  Level(aIndex);
  FLevels.FItems.erase(FLevels.FItems.begin() + aIndex);
}

void TZVListInfo::SetLevels(const std::vector<TZVListLevel>& aLevels) {
  FLevels.FItems.clear();
  for (const auto& l : aLevels) FLevels.Take(FLevels.FItems.size(), std::make_unique<TZVListLevel>(l));
}

bool TZVListInfo::LevelsEqual(const TZVListInfo& aValue) const {
  // Besides settling the result early, this keeps the loop from asking aValue for a level it
  // lacks.
  if (LevelCount() != aValue.LevelCount()) return false;
  for (int i = 0; i < LevelCount(); ++i)
    if (!Level(i).IsSimpleEqual(aValue.Level(i))) return false;
  return true;
}

// 0 means that no identifier exists yet, so a draw of 0 is repeated. The result is kept in a
// mutable field and later calls return the same number. Comparing or scoring styles can therefore
// assign identifiers to const objects.
int TZVListInfo::ListID() const {
  while (FListID == 0) FListID = ZVEnvironment().Random(2147483647);
  return FListID;
}

bool TZVListInfo::HasNumbering() const {
  return std::any_of(FLevels.FItems.begin(), FLevels.FItems.end(), [](const auto& l) { return l->HasNumbering(); });
}

bool TZVListInfo::AllNumbered() const {
  return std::all_of(FLevels.FItems.begin(), FLevels.FItems.end(), [](const auto& l) { return l->HasNumbering(); });
}

bool TZVListInfo::HasVariableWidth() const {
  return std::any_of(FLevels.FItems.begin(), FLevels.FItems.end(), [](const auto& l) { return l->HasVariableWidth(); });
}

void TZVListInfo::Assign(const TCustomZVInfo& aSource) {
  const auto* src = dynamic_cast<const TZVListInfo*>(&aSource);
  // AssignError must not return here, since src is dereferenced right after it.
  if (!src) AssignError(aSource);
  // Assigning a style to itself must skip this block: clearing the levels would destroy the source
  // before it is copied.
  if (src != this) {
    FLevels.FItems.clear();
    for (const auto& l : src->FLevels.FItems) FLevels.Take(FLevels.FItems.size(), std::make_unique<TZVListLevel>(*l));
    OneLevelPreview = src->OneLevelPreview;
    // Normally the target keeps its own identifier, so a copy remains a distinct list; it takes
    // over the source's only while its collection has the flag set.
    const auto* coll = dynamic_cast<const TZVListInfos*>(Collection());
    if (coll && coll->FZediVeruAllowAssignListID) FListID = src->FListID;
  }
  TCustomZVInfo::Assign(aSource);
}

// The unnamed parameter, aIgnoreReferences in the header, has no effect for list styles.
bool TZVListInfo::IsSimpleEqual(const TCustomZVInfo& aValue, bool, bool aIgnoreID) const {
  const auto* v = dynamic_cast<const TZVListInfo*>(&aValue);
  if (!v || OneLevelPreview != v->OneLevelPreview || LevelCount() != v->LevelCount()) return false;
  // Two styles that both still lack an identifier each draw a random one here, so they will almost
  // surely compare as different. Pass aIgnoreID to compare content alone.
  if (!aIgnoreID && ListID() != v->ListID()) return false;
  if (!LevelsEqual(*v)) return false;
  // Style names count only while CompareStyleNames is on.
  return !ProcessSwitches().CompareStyleNames || StyleName() == v->StyleName();
}

// The mapping is not used; unlike the search in FindSuchStyle, the list identifiers must match.
bool TZVListInfo::IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList&) const {
  return IsSimpleEqual(aValue, true, false);
}

// Levels are scored pairwise by position, and each surplus level costs 100. A style with one level
// against one with three, where the first levels are equal, OneLevelPreview agrees and the
// identifiers differ, scores 100 + 6200 - 200 = 6100. The result can be negative, for example when
// one style has no levels and the other has five: 100 - 500 = -400.
int TZVListInfo::SimilarityValue(const TCustomZVInfo& aValue) const {
  const auto* v = dynamic_cast<const TZVListInfo*>(&aValue);
  if (!v) return 0;
  int result = 0;
  if (ListID() == v->ListID()) result += 50;
  if (OneLevelPreview == v->OneLevelPreview) result += 100;
  const int common = std::min(LevelCount(), v->LevelCount());
  for (int i = 0; i < common; ++i) result += Level(i).SimilarityValue(v->Level(i));
  result -= 100 * (std::max(LevelCount(), v->LevelCount()) - common);
  return result;
}

void TZVListInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) {
  for (auto& l : FLevels.FItems) l->ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits);
}

// ---- collection ----

TZVListInfos::TZVListInfos(TZVStyle* aOwner)
    : TCustomZVInfos([](TCustomZVInfos* c) { return std::make_unique<TZVListInfo>(c); }, aOwner) {}

int TZVListInfos::FindSuchStyle(const TZVListInfo& aStyle, bool aAddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (ListAt(i).IsSimpleEqual(aStyle, false, true)) return i;
  if (!aAddIfNotFound) return -1;
  TZVListInfo& added = Add();
  added.Assign(aStyle);
  // Follows Assign so that nothing copied from aStyle can undo it.
  if (ProcessSwitches().ResetStandardOnMerge) added.SetStandard(false);
  return Count() - 1;
}

// Compares levels alone: name, identifier and OneLevelPreview of the existing styles are ignored,
// so the style returned may have a name other than aStyleNameForAdding.
int TZVListInfos::FindStyleWithLevels(const TZVListInfo& aLevels, const QString& aStyleNameForAdding,
                                      bool aAddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (ListAt(i).LevelsEqual(aLevels)) return i;
  if (!aAddIfNotFound) return -1;
  TZVListInfo& added = Add();
  if (ProcessSwitches().ResetStandardOnMerge) added.SetStandard(false);
  added.SetStyleName(aStyleNameForAdding);
  added.OneLevelPreview = true;
  // AddLevel links the new level to its collection first; the assignment then copies the content
  // and leaves that link in place.
  for (int j = 0; j < aLevels.LevelCount(); ++j) added.AddLevel() = aLevels.Level(j);
  return Count() - 1;
}

// Levels hold plain pointers, so this has to run before the image list is destroyed; otherwise
// writing "ILTag" would call Tag() on a dead object. The pointer is only compared, never
// dereferenced.
void TZVListInfos::RemoveImageList(const IZVImageList* aImageList) {
  for (int i = 0; i < Count(); ++i) {
    TZVListInfo& list = ListAt(i);
    for (int j = 0; j < list.LevelCount(); ++j)
      if (list.Level(j).ImageList == aImageList) list.Level(j).ImageList = nullptr;
  }
}

}  // namespace vlx::model
