/*
 * Pins down the dataset schemas: their order, keys, required fields, types, sizes and defaults.
 * The first test walks a list of expectations side by side with Datasets() and checks on the way
 * that ids are unique and that names lead back to their entries. The second picks single fields
 * through position constants, which are right only while the field order stays as it is.
 */
#include "shared/schema/datasets.h"

#include <gtest/gtest.h>

#include <QSet>

#include "platform/dataset/errors.h"

using namespace vlx::dataset;
using namespace vlx::schema;

namespace {

// Keeps the schema's order, so comparing the result with a list checks the order of the fields as
// well as their choice.
QStringList Names(const TTableSchema& s, bool (*pick)(const TFieldDef&)) {
  QStringList out;
  for (const TFieldDef& f : s.Fields())
    if (pick(f)) out << f.Name;
  return out;
}
bool Any(const TFieldDef&) { return true; }
bool Key(const TFieldDef& f) { return f.InPrimaryKey; }
bool Required(const TFieldDef& f) { return f.Required; }

}  // namespace

TEST(DatasetSchema, TwentyDatasetsInOrderWithTheirKeys) {
  // Keys and required fields are listed apart because they differ: topics_keywords has two key
  // fields and requires neither, and topicsmeta requires only the first of its two.
  struct TExpect {
    const char* Name;
    int FieldCount;
    QStringList Keys, Required;
  } expect[] = {
      {"vlxmeta", 3, {"key"}, {"key"}},
      {"libraryitemsmeta", 5, {"key", "idlibraryitem"}, {"key"}},
      {"status", 6, {"idstatus"}, {"idstatus"}},
      {"topics_keywords", 4, {"idtopic", "idkeyword"}, {}},
      {"topicsmeta", 5, {"key", "idtopic"}, {"key"}},
      {"projects", 12, {"idproject"}, {"idproject"}},
      {"projectsmeta", 4, {"key", "idproject"}, {"key"}},
      {"topics", 22, {"idtopics"}, {"idtopics"}},
      {"keywordsmeta", 5, {"key", "idkeywords"}, {"key"}},
      {"keywords", 5, {"idkeywords"}, {"idkeywords"}},
      {"libraryitems", 10, {"idlibraryitems"}, {"idlibraryitems"}},
      {"libraryitemscontent", 4, {"idlibraryitems"}, {"idlibraryitems"}},
      {"topicscontent", 4, {"idtopics"}, {"idtopics"}},
      {"builds", 9, {"idbuilds"}, {"idbuilds"}},
      {"buildsmeta", 5, {"key", "idbuild"}, {"key", "idbuild"}},
      {"tags", 3, {"name"}, {"name"}},
      {"topics_tags", 4, {"idtopic", "tagName"}, {"idtopic", "tagName"}},
      {"builds_tags", 4, {"idbuild", "tagName"}, {"idbuild", "tagName"}},
      {"builds_status", 4, {"idbuild", "idstatus"}, {"idbuild", "idstatus"}},
      {"topicsproperties", 5, {"key", "idtopic"}, {"key", "idtopic"}},
  };
  // Must stop the test on a mismatch, because the loop uses the length of the expectations to
  // index Datasets().
  ASSERT_EQ(Datasets().size(), std::size(expect));
  QSet<QString> ids;
  for (size_t i = 0; i < std::size(expect); ++i) {
    const TDatasetInfo& d = Datasets()[i];
    SCOPED_TRACE(d.Name.toStdString());
    EXPECT_EQ(d.Name, expect[i].Name);
    EXPECT_EQ(d.Schema->Name(), d.Name);
    EXPECT_EQ(d.Schema->FieldCount(), expect[i].FieldCount);
    EXPECT_EQ(Names(*d.Schema, Key), expect[i].Keys);
    EXPECT_EQ(Names(*d.Schema, Required), expect[i].Required);
    EXPECT_EQ(d.Schema->Fields().back().Name, "lockedby");
    // Each dataset belongs to a project except vlxmeta, which has no such field.
    EXPECT_EQ(d.Schema->FieldIndex("idproject") >= 0, d.Name != "vlxmeta");
    for (const QString& id : {d.InterfaceId, d.TableRulesId, d.DeltaRulesId}) {
      // 32 hex digits and 4 hyphens make 36 characters, and braces bring it to 38.
      EXPECT_EQ(id.size(), id.startsWith('{') ? 38 : 36) << id.toStdString();
      // One set serves all datasets and all three kinds of id, so 20 * 3 = 60 ids must differ from
      // each other.
      EXPECT_FALSE(ids.contains(id));
      ids.insert(id);
    }
    // Compares addresses: the lookup has to return the entry itself, not an equal one.
    EXPECT_EQ(FindDataset(d.Name), &d);
  }
  // Names are matched with their case. An unknown name gives null here, while DatasetSchema
  // throws.
  EXPECT_EQ(FindDataset("Topics"), nullptr);
  EXPECT_THROW(DatasetSchema("nope"), EDatabaseError);
}

TEST(DatasetSchema, TypesSizesDefaultsAndTheTagNameWidth) {
  const TTableSchema& topics = *DatasetSchema("topics");
  // Spells out all 22 names, since a moved or inserted field would shift the positions that the
  // constants stand for.
  EXPECT_EQ(Names(topics, Any).join(','),
            "idtopics,idparent,order,kind,caption,description,urllink,urlfile,urlcontent,headertext,headerkind,"
            "footertext,footerkind,helpid,helpcontext,visibility,iconindex,idstatus,datecreated,datemodified,"
            "idproject,lockedby");
  EXPECT_EQ(topics.Field(topics_kind).DataType, datShortInt);
  EXPECT_EQ(topics.DefaultValue(topics_iconindex), TValue(-1));
  EXPECT_EQ(topics.Field(topics_description).DataType, datWideMemo);
  EXPECT_EQ(topics.Field(topics_urllink).Size, 1024);
  EXPECT_EQ(topics.Field(topics_datecreated).DataType, datDateTime);
  const TTableSchema& projects = *DatasetSchema("projects");
  EXPECT_EQ(projects.DefaultValue(projects_language), TValue(1033));
  EXPECT_EQ(projects.DefaultValue(projects_charset), TValue(0));
  EXPECT_EQ(projects.Field(projects_version).Size, 20);
  const TTableSchema& items = *DatasetSchema("libraryitems");
  EXPECT_EQ(items.Field(libraryitems_caption).Size, 45);
  EXPECT_EQ(items.DefaultValue(libraryitems_source), TValue(-1));
  EXPECT_EQ(DatasetSchema("topicscontent")->Field(topicscontent_content).DataType, datBlob);
  EXPECT_EQ(DatasetSchema("builds")->Field(builds_template).Name, "template");
  // Link tables carry tag names as wide as the tags themselves.
  EXPECT_EQ(DatasetSchema("tags")->Field(tags_name).Size, 255);
  // A narrower field here could not hold each name that the tags table accepts.
  EXPECT_EQ(DatasetSchema("topics_tags")->Field(topics_tags_tagName).Size, 255);
  EXPECT_EQ(DatasetSchema("builds_tags")->Field(builds_tags_tagName).Size, 255);
  EXPECT_EQ(DatasetSchema("topics_tags")->Field(topics_tags_tagName).DisplayLabel, "idtag");
}
