// Paragraphs take the outline level of their style: its own, else that of a "heading 1" to
// "heading 9" name, else that of the style it is based on; the paragraph's own level comes first.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyletemplates.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

const char* const HeadingSheet =
    "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}{\\s2\\sbasedon1 Heading 2;}{\\s3\\outlinelevel3 heading 3;}"
    "{\\s4 heading 10;}{\\s5 Heading;}{\\s6 heading 0;}{\\*\\cs7 heading 4;}{\\s8\\sbasedon1 My Heading;}"
    "{\\s9\\outlinelevel0 Chapter Title;}{\\s10\\sbasedon10 Loop;}{\\s11\\sbasedon5 Below Heading;}}";

// Each paragraph's text and the outline level of its paragraph style.
QString HeadingLevels(TDoc& aDoc) {
  QStringList out;
  for (int i = 0; i < aDoc.Data.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aDoc.Data.GetItem(i);
    if (item->SameAsPrev()) continue;
    out << item->ItemText + u'=' + QString::number(aDoc.Sheet.ParaStyles()[item->ParaNo].OutlineLevel());
  }
  return out.join(u' ');
}

TEST(RtfImportHeadings, TheStyleNameGivesTheLevel) {
  // Without style templates the style sheet is not read; the closest style search has only the
  // document's own styles to choose from.
  const struct {
    TZVReaderStyleMode Mode;
    bool Templates;
    const char* Levels;
  } modes[] = {
      {TZVReaderStyleMode::zvrsAddIfNeeded, true, "A=1 B=2 C=4 D=0 E=0 F=0 G=5 H=10 I=0 J=0 K=1 L=1 M=0 N=0"},
      {TZVReaderStyleMode::zvrsAddIfNeeded, false, "A=0 B=0 C=0 D=0 E=0 F=0 G=5 H=10 I=0 J=0 K=0 L=0 M=0 N=0"},
      {TZVReaderStyleMode::zvrsUseClosest, false, "A=0 B=0 C=0 D=0 E=0 F=0 G=0 H=0 I=0 J=0 K=0 L=0 M=0 N=0"},
  };
  for (const auto& m : modes) {
    TDoc d;
    d.Data.RootProperties()->UseStyleTemplates = m.Templates;
    d.Props().ParaStyleMode = m.Mode;
    const QByteArray body =
        "\\pard\\s1 A\\par\\pard\\s2 B\\par\\pard\\s3 C\\par\\pard\\s4 D\\par\\pard\\s5 E\\par\\pard\\s6 F\\par"
        "\\pard\\s1\\outlinelevel4 G\\par\\pard\\s2\\outlinelevel9 H\\par\\pard{\\cs7 I}\\par\\pard J\\par"
        "\\pard\\s8 K\\par\\pard\\s9 L\\par\\pard\\s10 M\\par\\pard\\s11 N\\par}";
    ASSERT_EQ(d.Read(QByteArray(HeadingSheet) + body), TZVRTFErrorCode::rtf_ec_OK);
    EXPECT_EQ(HeadingLevels(d), QString::fromUtf8(m.Levels)) << m.Templates << static_cast<int>(m.Mode);
  }
}

TEST(RtfImportHeadings, TemplatesOfHeadingStylesHaveTheirLevel) {
  TDoc d;
  ASSERT_EQ(d.Read(QByteArray(HeadingSheet) + "\\pard\\s1 A\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  const TZVStyleTemplateCollection& templates = d.Sheet.StyleTemplates();
  const auto level = [&](const char* aName) {
    for (int i = 0; i < templates.Count(); ++i) {
      const TZVStyleTemplate& t = templates[i];
      if (t.Name() == QLatin1String(aName)) {
        const bool valid = t.ValidParaProperties().Contains(TZVParaInfoProperty::zvpiOutlineLevel);
        return QString::number(t.ParaStyle().OutlineLevel()) + (valid ? QStringLiteral("v") : QString());
      }
    }
    return QStringLiteral("none");
  };
  EXPECT_EQ(level("heading 1"), QStringLiteral("1v"));
  // Based on "heading 1": its own level differs from its parent's.
  EXPECT_EQ(level("Heading 2"), QStringLiteral("2v"));
  EXPECT_EQ(level("heading 3"), QStringLiteral("4v"));
  EXPECT_EQ(level("heading 10"), QStringLiteral("0"));
  EXPECT_EQ(level("Heading"), QStringLiteral("0"));
}

}  // namespace
