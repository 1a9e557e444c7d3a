/*
 * Loads a page into the viewer's document and sets up the empty state of its blocks and cells. A
 * file is read to bytes, the bytes are decoded to text, and the text goes to BuildDocument, which
 * fills the cleared FSectionList. The decoder trusts a byte-order mark first, then a charset the
 * page names, and otherwise leaves the choice to DecodeTextBytes.
 */
#include "platform/htmlview/htmlview.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include "platform/rtl/streams.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::htmlview {

namespace detail {
void BuildDocument(const QString& aHtml, const QString& aServerRoot, ThtDocument& aDocument);
}

// Null when Fonts is empty or aPos lies before its first entry. With entries at 0 and 5, position
// 4 takes the first and 5 the second.
TFontObj* TSection::FontAt(int aPos) const {
  TFontObj* font = nullptr;
  // Fonts are in position order; a binary search finds the last entry at or before aPos.
  auto it = std::upper_bound(Fonts.begin(), Fonts.end(), aPos,
                             [](int pos, const std::pair<int, TFontObj*>& e) { return pos < e.first; });
  if (it != Fonts.begin()) font = std::prev(it)->second;
  return font;
}

TBlock::TBlock() {
  MargArray.fill(0);
  // Zero would mean black here, so "no colour" has to be set explicitly.
  MargArray[BackgroundColor] = htClNone;
  // IntNull tells a property without a value from a stated 0.
  for (auto& v : MargArrayO) v = IntNull;
}

TCellObj::TCellObj() {
  MargArray.fill(0);
  MargArray[BackgroundColor] = htClNone;
}

void ThtDocument::Clear() {
  // The names and sections hold plain pointers into the lists below, so they go before the objects
  // they point at.
  IDNameList.clear();
  BackGround = htClNone;
  BackgroundImageName.clear();
  BackgroundImagePosition = {};
  Sections.clear();
  FontObjs.clear();
  ImageObjs.clear();
  FormControlObjs.clear();
  ChPosObjs.clear();
  Warnings.Clear();
}

THtmlViewer::THtmlViewer() = default;
THtmlViewer::~THtmlViewer() = default;

void THtmlViewer::LoadFromBytes(const QByteArray& aBytes) { LoadFromString(DecodeHtmlBytes(aBytes)); }

void THtmlViewer::LoadFromString(const QString& aHtml) {
  // This frees the previous page: pointers taken from SectionList() do not survive a second load.
  // ServerRoot is kept, and has to be set before loading.
  FSectionList.Clear();
  detail::BuildDocument(aHtml, ServerRoot, FSectionList);
}

void THtmlViewer::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  // Throwing before anything is cleared leaves the former document in place.
  if (!file.open(QIODevice::ReadOnly))
    throw vlx::rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
  LoadFromBytes(file.readAll());
}

namespace {

// The charset a "<meta charset>" or "<meta http-equiv ... content="...; charset=...">" names.
QByteArray MetaCharset(const QByteArray& aHead) {
  // The name is returned in lower case, which the comparisons in DecodeHtmlBytes rely on.
  const QByteArray lower = aHead.toLower();
  qsizetype pos = 0;
  while ((pos = lower.indexOf("<meta", pos)) >= 0) {
    const qsizetype end = lower.indexOf('>', pos);
    const QByteArray tag = lower.mid(pos, end < 0 ? -1 : end - pos);
    // Moving past "<meta" lets the search go on when this tag names no charset.
    pos += 5;
    const qsizetype cs = tag.indexOf("charset");
    if (cs < 0) continue;
    qsizetype i = cs + 7;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\'')) ++i;
    qsizetype j = i;
    while (j < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[j])) || tag[j] == '-' || tag[j] == '_' ||
                              tag[j] == ':' || tag[j] == '.'))
      ++j;
    if (j > i) return tag.mid(i, j - i);
  }
  return {};
}

}  // namespace

QString DecodeHtmlBytes(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF") || aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF"))
    return vlx::rtl::DecodeTextBytes(aBytes);
  const QByteArray charset = MetaCharset(aBytes.left(1024));
  if (!charset.isEmpty()) {
    if (charset == "utf-8" || charset == "utf8") {
      // Bytes that are not valid UTF-8 despite the label fall through to the last line instead of
      // being decoded with replacement characters.
      if (vlx::rtl::IsValidUtf8(aBytes)) return QString::fromUtf8(aBytes);
    } else if (charset == "windows-1252" || charset == "iso-8859-1" || charset == "us-ascii" || charset == "latin1" ||
               charset == "cp1252") {
      return vlx::rtl::DecodeWindows1252(aBytes);  // as browsers read these names
    } else {
      QStringDecoder decoder(charset.constData());
      if (decoder.isValid()) {
        QString text = decoder.decode(aBytes);
        // An unknown charset or a decoding error also ends in the fallback below.
        if (!decoder.hasError()) return text;
      }
    }
  }
  return vlx::rtl::DecodeTextBytes(aBytes);
}

}  // namespace vlx::htmlview
