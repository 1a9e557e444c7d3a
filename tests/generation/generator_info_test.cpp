/*
 * Checks the state a generator run carries (output file, topic, build, template variables, log
 * counters) and how the generator base class logs lines and exceptions. The fixture installs a
 * project link whose callbacks read and write its own members, so a test can plant stored build
 * values and watch topic changes without a real project. Setting lookups combine three inputs: the
 * template's variable, the current build id and the meta table. The log test drives a real
 * generator and shows that exception reports depend on which generator is active in the data
 * session.
 */
#include "generation/generator_info.h"

#include <gtest/gtest.h>

#include <QHash>
#include <stdexcept>

#include "generation/generator_base.h"
#include "generation/project_link.h"
#include "platform/rtl/boolstr.h"
#include "platform/rtl/exception.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// A project link over an in-memory build meta table (keys compared ignoring case).
class GeneratorInfoTest : public ::testing::Test {
 protected:
  // Both callbacks capture the fixture, so the link may stay installed only as long as the fixture
  // lives.
  void SetUp() override {
    TVlxGenerationProjectLink link;
    link.BuildMetaValue = [this](const QString& aBuildId, const QString& aKey) -> std::optional<QString> {
      // Only the key is lowercased; the build id must match exactly. Build B1 with key Title is
      // looked up as "B1|title".
      const auto found = FMeta.constFind(aBuildId + u'|' + aKey.toLower());
      // Returning nullopt marks a missing row, which a stored empty string could not express; the
      // lookup then falls back to the variable's default.
      if (found == FMeta.constEnd()) return std::nullopt;
      return *found;
    };
    link.SetCurrentTopic = [this](const QString& aTopicId) { FCurrentTopics.append(aTopicId); };
    SetGenerationProjectLink(link);
  }
  // Replaces the link before the fixture is destroyed, since its lambdas would otherwise keep a
  // dangling pointer to it.
  void TearDown() override { SetGenerationProjectLink({}); }

  // Must build the key exactly as the BuildMetaValue callback does, or planted rows are never
  // found.
  void SetMeta(const QString& aBuildId, const QString& aKey, const QString& aValue) {
    FMeta.insert(aBuildId + u'|' + aKey.toLower(), aValue);
  }
  static TVlxTemplateVariableInfo Variable(const QString& anId, const QString& aKind, const QString& aDefault) {
    TVlxTemplateVariableInfo variable;
    variable.id = anId;
    variable.name = anId;
    variable.kind = aKind;
    variable.default_ = aDefault;
    return variable;
  }

  QHash<QString, QString> FMeta;
  // Topic ids in the order the link received them, repeats included.
  QStringList FCurrentTopics;
};

TEST_F(GeneratorInfoTest, StartsEmpty) {
  const TVlxGeneratorInfo info;
  EXPECT_TRUE(info.CurrentBuildId().isEmpty());
  EXPECT_TRUE(info.CurrentTopic().isEmpty());
  EXPECT_TRUE(info.AssetsList().isEmpty());
  EXPECT_TRUE(info.GeneratedFiles().isEmpty());
  EXPECT_EQ(info.LogInfoCount() + info.LogWarningCount() + info.LogErrorCount(), 0);
  EXPECT_FALSE(info.BOMOutput);
  EXPECT_FALSE(info.ForceOutputEncoding);
  EXPECT_TRUE(info.TemplateInfo().folder.isEmpty());
}

// Only steps at the start are removed, with either kind of slash. In the second case "..", both
// slashes, "." and a backslash go in turn, leaving x.js. The dot of .htaccess stays because no
// slash follows it, and steps after a real folder name are left alone. A path made only of steps
// ends up empty.
TEST_F(GeneratorInfoTest, CurrentFileLosesLeadingFolderStepsAndSlashesButNotANamesOwnDot) {
  struct TCase {
    QString written;
    QString stored;
  };
  const TCase cases[] = {
      {QStringLiteral("./folder/file.html"), QStringLiteral("folder/file.html")},
      {QStringLiteral("..\\/.\\x.js"), QStringLiteral("x.js")},
      {QStringLiteral(".htaccess"), QStringLiteral(".htaccess")},
      {QStringLiteral("../../.well-known/x"), QStringLiteral(".well-known/x")},
      {QStringLiteral("a/../../escape.txt"), QStringLiteral("a/../../escape.txt")},  // the writer refuses it
      {QStringLiteral(".."), QString()},
      {QStringLiteral("sub/./a.html"), QStringLiteral("sub/./a.html")},
      {QStringLiteral("./"), QString()},
  };
  // One object serves all cases, so an empty result also proves that the previous path was
  // overwritten.
  TVlxGeneratorInfo info;
  for (const TCase& c : cases) {
    info.SetCurrentFile(c.written);
    EXPECT_EQ(info.CurrentFile(), c.stored) << c.written.toStdString();
  }
}

TEST_F(GeneratorInfoTest, CurrentTopicAlsoBecomesTheProjectsCurrentTopic) {
  TVlxGeneratorInfo info;
  info.SetCurrentTopic(QStringLiteral("T1"));
  info.SetCurrentTopic(QStringLiteral("T2"));
  EXPECT_EQ(info.CurrentTopic(), QStringLiteral("T2"));
  EXPECT_EQ(FCurrentTopics, QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
  // An empty link has no SetCurrentTopic callback, so the next call must cope with its absence.
  SetGenerationProjectLink({});
  info.SetCurrentTopic(QStringLiteral("T3"));  // no project: only stored
  EXPECT_EQ(info.CurrentTopic(), QStringLiteral("T3"));
}

TEST_F(GeneratorInfoTest, CustomSettingValueIsTypedByTheVariablesKind) {
  TVlxTemplateInfo templateInfo;
  templateInfo.variables = {
      Variable(QStringLiteral("Title"), QStringLiteral("string"), QStringLiteral("Default title")),
      Variable(QStringLiteral("Picture"), QStringLiteral("libpicture"), QString()),
      Variable(QStringLiteral("Notes"), QStringLiteral("memo"), QStringLiteral("a\r\nb")),
      Variable(QStringLiteral("Choice"), QStringLiteral("enum"), QStringLiteral("Never")),
      Variable(QStringLiteral("Levels"), QStringLiteral("int"), QStringLiteral("9")),
      Variable(QStringLiteral("BadInt"), QStringLiteral("int"), QStringLiteral("nine")),
      Variable(QStringLiteral("Flag"), QStringLiteral("bool"), QStringLiteral("0")),
      Variable(QStringLiteral("EmptyFlag"), QStringLiteral("bool"), QString()),
      Variable(QStringLiteral("Color"), QStringLiteral("color"), QStringLiteral("FF0000")),
      Variable(QStringLiteral("Odd"), QStringLiteral("unknown"), QStringLiteral("x")),
  };
  TVlxGeneratorInfo info;
  // A lookup needs both settings: the template info supplies a variable's kind and default, the
  // build id selects the meta row.
  info.SetTemplateInfo(templateInfo);
  info.SetCurrentBuildId(QStringLiteral("B1"));

  struct TCase {
    QString setting;
    QVariant expected;
  };
  // Evaluated while the meta table is still empty, so every value comes from a default. Unparsable
  // integers give 0, an empty bool default gives true, and an unknown kind gives an empty string
  // instead of its default. Color FF0000 is read as hex with red first but returned with red in
  // the low byte, hence 255.
  const TCase defaults[] = {
      {QStringLiteral("Title"), QStringLiteral("Default title")},
      {QStringLiteral("var_title"), QStringLiteral("Default title")},
      {QStringLiteral("Picture"), QString()},
      {QStringLiteral("Notes"), QStringLiteral("a\r\nb")},
      {QStringLiteral("Choice"), QStringLiteral("Never")},
      {QStringLiteral("Levels"), 9},
      {QStringLiteral("BadInt"), 0},
      {QStringLiteral("Flag"), false},
      {QStringLiteral("EmptyFlag"), true},
      {QStringLiteral("Color"), 255},
      {QStringLiteral("Odd"), QString()},
  };
  for (const TCase& c : defaults) {
    const QVariant value = info.GetCustomSettingValue(c.setting);
    EXPECT_EQ(value, c.expected) << c.setting.toStdString();
    // QVariant compares numeric types by value, so 0 and false could pass as equal; the type needs
    // its own check.
    EXPECT_EQ(value.metaType(), c.expected.metaType()) << c.setting.toStdString();
  }

  // Rows planted from here on override the defaults. Their keys differ in case from the variable
  // ids on purpose.
  SetMeta(QStringLiteral("B1"), QStringLiteral("title"), QStringLiteral("Stored"));
  SetMeta(QStringLiteral("B1"), QStringLiteral("Levels"), QStringLiteral("3"));
  SetMeta(QStringLiteral("B1"), QStringLiteral("Flag"), QStringLiteral("True"));
  SetMeta(QStringLiteral("B1"), QStringLiteral("EmptyFlag"), QStringLiteral("0"));
  SetMeta(QStringLiteral("B1"), QStringLiteral("Color"), QStringLiteral("65280"));
  SetMeta(QStringLiteral("B2"), QStringLiteral("Choice"), QStringLiteral("Always"));
  // A stored color is a plain decimal number, so 65280 comes back unchanged, unlike the hex
  // default.
  const TCase stored[] = {
      {QStringLiteral("TITLE"), QStringLiteral("Stored")},
      // the prefixed name reads the bare id's row, where the generation window stores the value
      {QStringLiteral("var_Title"), QStringLiteral("Stored")},
      {QStringLiteral("Levels"), 3},
      {QStringLiteral("Flag"), true},
      {QStringLiteral("EmptyFlag"), false},
      {QStringLiteral("Color"), 65280},
      {QStringLiteral("Choice"), QStringLiteral("Never")},  // another build's row
  };
  for (const TCase& c : stored) EXPECT_EQ(info.GetCustomSettingValue(c.setting), c.expected) << c.setting.toStdString();

  // A name no variable has is unassigned, even with a meta row of that name.
  SetMeta(QStringLiteral("B1"), QStringLiteral("Stray"), QStringLiteral("x"));
  // Unassigned means an invalid QVariant, distinct from the valid empty string that Picture and
  // Odd return.
  EXPECT_FALSE(info.GetCustomSettingValue(QStringLiteral("Stray")).isValid());
  // With the prefix removed nothing is left, and no variable has an empty id.
  EXPECT_FALSE(info.GetCustomSettingValue(QStringLiteral("var_")).isValid());
}

TEST_F(GeneratorInfoTest, TextToBoolean) {
  struct TCase {
    QString text;
    bool parses;
    bool value;
  };
  // Numbers are true unless zero, fractions and surrounding spaces included; words are accepted in
  // any case, but "yes" and empty text fail to parse.
  const TCase cases[] = {
      {QStringLiteral("0"), true, false},
      {QStringLiteral("1"), true, true},
      {QStringLiteral("-1"), true, true},
      {QStringLiteral(" 2.5 "), true, true},
      {QStringLiteral("0.0"), true, false},
      {QStringLiteral("true"), true, true},
      {QStringLiteral("FALSE"), true, false},
      {QStringLiteral("yes"), false, false},
      {QString(), false, false},
  };
  for (const TCase& c : cases) {
    // Starts as the opposite of the expected result, so a parser that succeeds without writing its
    // output is caught.
    bool value = !c.value;
    EXPECT_EQ(vlx::rtl::TryStrToBool(c.text, value), c.parses) << c.text.toStdString();
    if (c.parses) {
      EXPECT_EQ(value, c.value) << c.text.toStdString();
    }
  }
}

// A generator that records its log lines.
struct TLogRecorder {
  QStringList lines;
  QList<TVlxGeneratorLogType> types;
  // The handler keeps a pointer to this recorder, so the generator must not log through it once
  // the recorder is gone.
  void Attach(TVlxGeneratorBase& aGenerator) {
    aGenerator.OnLog = [this](TVlxGeneratorBase&, const QString& aText, TVlxGeneratorLogType aType) {
      lines.append(aText);
      types.append(aType);
    };
  }
};

TEST_F(GeneratorInfoTest, GeneratorLogCountsLinesAndReportsExceptionsOfTheActiveGenerator) {
  const TTestProjectObjects project;
  TVlxGeneratorBase generator(TestGenerationContext());
  TLogRecorder recorder;
  recorder.Attach(generator);
  // Info is logged twice so that its counter cannot be mistaken for the others. All seven lines
  // reach the handler, but text, volatile and debug lines raise none of the three counters.
  for (const auto type : {TVlxGeneratorLogType::ltText, TVlxGeneratorLogType::ltInfo, TVlxGeneratorLogType::ltInfo,
                          TVlxGeneratorLogType::ltWarning, TVlxGeneratorLogType::ltError,
                          TVlxGeneratorLogType::ltVolatile, TVlxGeneratorLogType::ltDebug})
    generator.Log(QStringLiteral("line"), type);
  EXPECT_EQ(generator.GeneratorInfo().LogInfoCount(), 2);
  EXPECT_EQ(generator.GeneratorInfo().LogWarningCount(), 1);
  EXPECT_EQ(generator.GeneratorInfo().LogErrorCount(), 1);
  EXPECT_EQ(recorder.lines.size(), 7);

  // Without an active generator the exception text is lost.
  generator.LogException(vlx::rtl::EInOutError(QStringLiteral("lost")));
  EXPECT_EQ(recorder.lines.size(), 7);

  // LogException reports through the session's active generator, so the same call now produces a
  // line.
  SetActiveGenerator(vlx::data::RunDataSession(), &generator);
  generator.LogException(vlx::rtl::EInOutError(QStringLiteral("disk full")));
  // Stops the test here if the line is missing, because the checks below read the last entry.
  ASSERT_EQ(recorder.lines.size(), 8);
  EXPECT_EQ(recorder.lines.last(), QStringLiteral("An exception occurred: [ EInOutError: disk full ]"));
  EXPECT_EQ(recorder.types.last(), TVlxGeneratorLogType::ltError);
  // One error from the loop plus the reported exception; the lost one was not counted.
  EXPECT_EQ(generator.GeneratorInfo().LogErrorCount(), 2);

  // A log handler that fails does not turn the report into a new failure.
  generator.OnLog = [](TVlxGeneratorBase&, const QString&, TVlxGeneratorLogType) { throw std::runtime_error("x"); };
  EXPECT_NO_THROW(generator.LogException(std::runtime_error("again")));
  // The session holds a plain pointer to a local object, so it is cleared before the generator
  // goes out of scope.
  SetActiveGenerator(vlx::data::RunDataSession(), nullptr);

  generator.GeneratorInfo().ResetLogCounts();
  EXPECT_EQ(generator.GeneratorInfo().LogErrorCount(), 0);
  // GeneratorInfoAddress yields a pointer to a pointer; following it once must lead to the same
  // info object.
  EXPECT_EQ(*generator.GeneratorInfoAddress(), &generator.GeneratorInfo());
}

}  // namespace
}  // namespace vlx::generation
