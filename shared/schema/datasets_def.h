// The one source of the project datasets: their names, ids and fields in schema order.
// Everything in shared/schema (the descriptors, the typed table interfaces and rules, the typed
// delta interfaces and rules) expands these lists; change a dataset here and nowhere else.
//
// VLX_DATASETS(X) calls X(table, interface id of I<table>, rule id of T<table>DataTableRules,
// rule id of T<table>BusinessProcessorRules = interface id of I<table>Delta), in the order in
// which the datasets are listed and the rules classes registered.
// VLX_FIELDS_<table>(F, T) calls F(T, field, type, size, in primary key, required, default,
// display label) for each field in order, T being passed through; the size counts UTF-16 code
// units of a datWideString.
//
// The tag-name fields of the link tables "topics_tags" and "builds_tags" are 255 wide, as the
// project file's columns and "tags"."name" are, so that long tag names are not cut in links.
#pragma once

// The list puts no separator between the calls, so the macro passed as X brings its own:
// VLX_DATASET_INFO ends in a comma, VLX_DR_REGISTER in a semicolon. The table argument is pasted
// onto VLX_FIELDS_, so an entry added here needs a field list of exactly that name or the
// expansions do not compile. The interface id is written without braces and the rule ids with
// them; the descriptors keep each text as written.
#define VLX_DATASETS(X)                                                                                    \
  X(vlxmeta, "D41CB0F4-1145-4628-9599-8218FCC4CA1C", "{A3416948-F31A-4B62-B13B-FD916A33619B}",             \
    "{1DA3B036-9625-4B8D-9AAE-217095A26480}")                                                              \
  X(libraryitemsmeta, "9E62B210-773E-4191-92A1-EC18FC440C18", "{6651EDEF-A994-492E-84BD-9C15841C8D06}",    \
    "{F729C624-9A53-4A68-BAEA-E63CE48D1F72}")                                                              \
  X(status, "2AFC4027-0DCE-4D34-8357-769C8DD54274", "{0B7C7640-4D2C-4AC0-8D0A-01BA174A4886}",              \
    "{3FD0EAB9-A7B2-4688-9D59-E6016CABF4E0}")                                                              \
  X(topics_keywords, "6C097EA8-C9ED-4844-9E18-04B235AAFF22", "{97D37305-3B8A-4EDA-A54B-5B2AB7AE66B9}",     \
    "{00BF7FA6-38F9-41E2-9C81-C8EE6DBB6D81}")                                                              \
  X(topicsmeta, "DE9FFC74-637D-4F04-B4AB-71764652F640", "{8B1030EE-0ECA-4097-95B3-1148C79E9247}",          \
    "{DC299158-EA6C-4226-8C45-66BD66CDC93D}")                                                              \
  X(projects, "F2BA67DD-FD04-43A6-BD3B-76ED0054CF5A", "{B92B69E5-6DD8-4412-AB97-BD72DAA13A9E}",            \
    "{565C3B68-920F-4776-BB85-EBA699E805D7}")                                                              \
  X(projectsmeta, "94D0AA81-10C2-4064-BFAF-0E1FACB48528", "{19C4F656-B205-4385-B535-6E586A1178A7}",        \
    "{8E00323C-1866-4160-96D2-4FBA4EF2D438}")                                                              \
  X(topics, "8899CE21-2E82-4D25-A24E-292D4E855C9C", "{86596E11-8E09-40E2-855B-12E6AB07491F}",              \
    "{1A8A506B-F7DC-400C-A641-2540F2D9CA36}")                                                              \
  X(keywordsmeta, "0207A3CD-CF06-4D15-BF22-6026B4BA88F3", "{A5805FB8-1496-4FF0-AA35-74D6FC6C3B74}",        \
    "{70646097-18EA-48F6-B882-BF940EC6845C}")                                                              \
  X(keywords, "59AA967F-E518-4B35-B07C-ACA9B0E6DB4A", "{B89B274F-84AD-4476-A59D-43652FF80F02}",            \
    "{97EB124C-EFA0-4D46-86D8-EEF0208F6C32}")                                                              \
  X(libraryitems, "253B220A-7574-4C3F-B7B9-85D8650788E5", "{B00A1ACE-2F0E-4A55-8E2B-DE2E3AE8CB8C}",        \
    "{845A2AB2-5B33-4155-B370-55DB04FA3F18}")                                                              \
  X(libraryitemscontent, "F4D53E52-D99F-410E-AE9C-EF810FB06D5B", "{B62B35FF-40A9-433B-A277-C842018FB51A}", \
    "{1AFC5925-250C-4FB5-BABD-1AE1B7ABDFD9}")                                                              \
  X(topicscontent, "A8B5C665-ABA7-40FE-8149-BF9557615945", "{EEF603CF-3BF6-4D9E-9CDA-72220436200D}",       \
    "{91F43A7F-59FE-48B5-A8A8-43B476BC8F6C}")                                                              \
  X(builds, "4B92A2DC-7F5D-4E2A-9A29-0A522F20D45E", "{E558CF03-7A0E-459F-8D95-092131EAEE18}",              \
    "{6AE489EF-DE77-4201-8CC3-AAD0E07718A2}")                                                              \
  X(buildsmeta, "4F163D62-3631-40BA-AE21-38F1F74C4C2B", "{CAB42A66-DE98-45F8-82D3-073645F9B3FA}",          \
    "{F1D9FAA6-AC37-486E-A5A8-58FB63249B07}")                                                              \
  X(tags, "3321A931-A401-4222-877F-AE638C89DE7E", "{CE7A6602-7194-48C6-BA7D-A30E68183AC1}",                \
    "{7D2B8457-F010-4100-BE19-7DBAF3FFB826}")                                                              \
  X(topics_tags, "9F42C34A-99C7-4BA9-9EB4-59C1DE241361", "{CE4033BC-BBC7-4734-9FD7-4C2CD8713D91}",         \
    "{1CE0AC1E-2637-4079-87EE-6B8C4FE2F5CA}")                                                              \
  X(builds_tags, "3FD1BD2D-4EF0-4DEB-919B-FDF8716DE4B7", "{EBB7EF5F-036E-4EBF-BCED-62C13818A436}",         \
    "{37D05E3A-8A9B-4E57-9A31-771A57CE0B9F}")                                                              \
  X(builds_status, "93866A79-067E-4967-99A6-835B2E051BD7", "{6CF6D5D9-AD55-429C-A92F-3523AD5B2E2C}",       \
    "{6443E7A4-48DB-4BF5-85D5-696D2968942C}")                                                              \
  X(topicsproperties, "9D600D21-95FC-4889-9C5D-907C94C9B517", "{3C300972-9F98-42A3-9785-21A88EA85961}",    \
    "{530FDD0D-1FD7-4A4D-ABD8-5FA5F61913E7}")

// The one dataset without an idproject field, so code that handles the idproject of arbitrary
// datasets must leave this one out. Memo, blob, number and date fields give 0 as their size,
// because the size counts only for a datWideString.
#define VLX_FIELDS_vlxmeta(F, T)              \
  F(T, key, datWideString, 255, 1, 1, "", "") \
  F(T, value, datWideMemo, 0, 0, 0, "", "")   \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// The primary key is the pair of key and idlibraryitem, so the same key text can occur once for
// each library item. The two are not adjacent: value sits between them, at index 1, and
// idlibraryitem is at 2.
#define VLX_FIELDS_libraryitemsmeta(F, T)              \
  F(T, key, datWideString, 255, 1, 1, "", "")          \
  F(T, value, datWideMemo, 0, 0, 0, "", "")            \
  F(T, idlibraryitem, datWideString, 32, 1, 0, "", "") \
  F(T, idproject, datWideString, 32, 0, 0, "", "")     \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// order and color have no required flag and may be null. The typed delta getters raise a cast
// error for a null number, so test the IsNull getter before reading either of them.
#define VLX_FIELDS_status(F, T)                    \
  F(T, idstatus, datWideString, 32, 1, 1, "", "")  \
  F(T, caption, datWideString, 255, 0, 0, "", "")  \
  F(T, order, datInteger, 0, 0, 0, "", "")         \
  F(T, color, datInteger, 0, 0, 0, "", "")         \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// A pure link: the two ids together are the key, so a topic and a keyword can be paired once.
// Neither id has the required flag here, whereas both halves of the key have it in topics_tags.
#define VLX_FIELDS_topics_keywords(F, T)           \
  F(T, idtopic, datWideString, 32, 1, 0, "", "")   \
  F(T, idkeyword, datWideString, 32, 1, 0, "", "") \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Has the same five fields in the same order as topicsproperties; the difference is that idtopic
// is not marked required here. Each is a dataset of its own with its own ids, so a change to one
// list does not reach the other.
#define VLX_FIELDS_topicsmeta(F, T)                \
  F(T, key, datWideString, 255, 1, 1, "", "")      \
  F(T, value, datWideMemo, 0, 0, 0, "", "")        \
  F(T, idtopic, datWideString, 32, 1, 0, "", "")   \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Defaults are written as text even for numbers, since the descriptor macro makes a string literal
// of them: language gets the string 1033, not an integer. idproject is the key here, while most
// other lists carry it as an ordinary field.
#define VLX_FIELDS_projects(F, T)                       \
  F(T, idproject, datWideString, 32, 1, 1, "", "")      \
  F(T, author, datWideString, 255, 0, 0, "", "")        \
  F(T, summary, datWideString, 255, 0, 0, "", "")       \
  F(T, copyright, datWideString, 255, 0, 0, "", "")     \
  F(T, comment, datWideMemo, 0, 0, 0, "", "")           \
  F(T, version, datWideString, 20, 0, 0, "", "")        \
  F(T, language, datInteger, 0, 0, 0, "1033", "")       \
  F(T, charset, datInteger, 0, 0, 0, "0", "")           \
  F(T, iddefaulttopic, datWideString, 32, 0, 0, "", "") \
  F(T, datecreated, datDateTime, 0, 0, 0, "", "")       \
  F(T, datemodified, datDateTime, 0, 0, 0, "", "")      \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// idproject is part of the key here, next to key, so each project can have its own row for the
// same key text. In the other lists ending in meta that have an idproject, it stands outside the
// key.
#define VLX_FIELDS_projectsmeta(F, T)              \
  F(T, key, datWideString, 255, 1, 1, "", "")      \
  F(T, value, datWideMemo, 0, 0, 0, "", "")        \
  F(T, idproject, datWideString, 32, 1, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// The order of the lines sets the field indexes: idtopics is 0, idparent 1, order 2, kind 3 and
// caption 4. A field inserted before caption would make topics_caption 5 and shift everything
// after it, so code should use the enum names and not literal numbers. The key is spelled
// idtopics, while the link and meta lists say idtopic; the spelling is part of the field name used
// in lookups, so the two cannot be interchanged.
#define VLX_FIELDS_topics(F, T)                       \
  F(T, idtopics, datWideString, 32, 1, 1, "", "")     \
  F(T, idparent, datWideString, 32, 0, 0, "", "")     \
  F(T, order, datInteger, 0, 0, 0, "", "")            \
  F(T, kind, datShortInt, 0, 0, 0, "0", "")           \
  F(T, caption, datWideString, 255, 0, 0, "", "")     \
  F(T, description, datWideMemo, 0, 0, 0, "", "")     \
  F(T, urllink, datWideString, 1024, 0, 0, "", "")    \
  F(T, urlfile, datWideString, 1024, 0, 0, "", "")    \
  F(T, urlcontent, datWideString, 1024, 0, 0, "", "") \
  F(T, headertext, datWideMemo, 0, 0, 0, "", "")      \
  F(T, headerkind, datShortInt, 0, 0, 0, "0", "")     \
  F(T, footertext, datWideMemo, 0, 0, 0, "", "")      \
  F(T, footerkind, datShortInt, 0, 0, 0, "0", "")     \
  F(T, helpid, datWideString, 32, 0, 0, "", "")       \
  F(T, helpcontext, datInteger, 0, 0, 0, "", "")      \
  F(T, visibility, datShortInt, 0, 0, 0, "0", "")     \
  F(T, iconindex, datInteger, 0, 0, 0, "-1", "")      \
  F(T, idstatus, datWideString, 32, 0, 0, "", "")     \
  F(T, datecreated, datDateTime, 0, 0, 0, "", "")     \
  F(T, datemodified, datDateTime, 0, 0, 0, "", "")    \
  F(T, idproject, datWideString, 32, 0, 0, "", "")    \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// The second half of the key is spelled idkeywords, as in keywords itself, whereas topics_keywords
// says idkeyword. Copying a field name from one list to the other gives a name that the dataset
// does not have.
#define VLX_FIELDS_keywordsmeta(F, T)               \
  F(T, key, datWideString, 255, 1, 1, "", "")       \
  F(T, value, datWideMemo, 0, 0, 0, "", "")         \
  F(T, idkeywords, datWideString, 32, 1, 0, "", "") \
  F(T, idproject, datWideString, 32, 0, 0, "", "")  \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// idparent is as wide as idkeywords, 32 code units, so it can hold the id of another row. It is
// not required, so a row can exist without one.
#define VLX_FIELDS_keywords(F, T)                   \
  F(T, idkeywords, datWideString, 32, 1, 1, "", "") \
  F(T, idparent, datWideString, 32, 0, 0, "", "")   \
  F(T, caption, datWideString, 255, 0, 0, "", "")   \
  F(T, idproject, datWideString, 32, 0, 0, "", "")  \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Widths differ from the fields of the same name in topics: caption holds 45 code units against
// 255, urllink and urlfile 512 against 1024. A text that fits a topic may therefore be too long
// here. kind and source default to -1, while the kind of a topic defaults to 0.
#define VLX_FIELDS_libraryitems(F, T)                   \
  F(T, idlibraryitems, datWideString, 32, 1, 1, "", "") \
  F(T, idparent, datWideString, 32, 0, 0, "", "")       \
  F(T, caption, datWideString, 45, 0, 0, "", "")        \
  F(T, extension, datWideString, 16, 0, 0, "", "")      \
  F(T, urllink, datWideString, 512, 0, 0, "", "")       \
  F(T, urlfile, datWideString, 512, 0, 0, "", "")       \
  F(T, kind, datShortInt, 0, 0, 0, "-1", "")            \
  F(T, source, datShortInt, 0, 0, 0, "-1", "")          \
  F(T, idproject, datWideString, 32, 0, 0, "", "")      \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Has the same key as libraryitems, so an item has at most one content row. With the blob in a
// dataset of its own, the rows of libraryitems can be read without it.
#define VLX_FIELDS_libraryitemscontent(F, T)            \
  F(T, idlibraryitems, datWideString, 32, 1, 1, "", "") \
  F(T, content, datBlob, 0, 0, 0, "", "")               \
  F(T, idproject, datWideString, 32, 0, 0, "", "")      \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Pairs with topics through idtopics, in the same way as libraryitemscontent does with
// libraryitems. Being a datBlob, content gets stream accessors in the typed delta rules in place
// of plain value accessors.
#define VLX_FIELDS_topicscontent(F, T)             \
  F(T, idtopics, datWideString, 32, 1, 1, "", "")  \
  F(T, content, datBlob, 0, 0, 0, "", "")          \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// template is a C++ keyword, which works because field names are only turned into strings or
// pasted into longer identifiers such as builds_template; a new expansion must not use the bare
// name. kind is text of up to 16 code units here, not the small number it is in topics. enabled is
// a datShortInt, so the typed delta rules pass it as a number and not as a bool.
#define VLX_FIELDS_builds(F, T)                     \
  F(T, idbuilds, datWideString, 32, 1, 1, "", "")   \
  F(T, order, datInteger, 0, 0, 0, "", "")          \
  F(T, name, datWideString, 255, 0, 0, "", "")      \
  F(T, kind, datWideString, 16, 0, 0, "", "")       \
  F(T, enabled, datShortInt, 0, 0, 0, "0", "")      \
  F(T, output, datWideString, 1024, 0, 0, "", "")   \
  F(T, template, datWideString, 1024, 0, 0, "", "") \
  F(T, idproject, datWideString, 32, 0, 0, "", "")  \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Both halves of the key, key and idbuild, are required, which is stricter than libraryitemsmeta,
// topicsmeta and keywordsmeta, where the owner's id is in the key without that flag.
#define VLX_FIELDS_buildsmeta(F, T)                \
  F(T, key, datWideString, 255, 1, 1, "", "")      \
  F(T, value, datWideMemo, 0, 0, 0, "", "")        \
  F(T, idbuild, datWideString, 32, 1, 1, "", "")   \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// The name is itself the key; there is no separate id. The link lists therefore carry the tag's
// text in tagName, and a change to the width of name has to be made in topics_tags and builds_tags
// too.
#define VLX_FIELDS_tags(F, T)                      \
  F(T, name, datWideString, 255, 1, 1, "", "")     \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// The label idtag is for display; lookups in the delta rules still use the name tagName, with that
// capital N. The pair of idtopic and tagName is the key, so a tag can be linked once to a topic.
#define VLX_FIELDS_topics_tags(F, T)                   \
  F(T, idtopic, datWideString, 32, 1, 1, "", "")       \
  F(T, tagName, datWideString, 255, 1, 1, "", "idtag") \
  F(T, idproject, datWideString, 32, 0, 0, "", "")     \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Matches topics_tags field by field, with idbuild for idtopic and no display label on tagName.
// tagName is at index 1 in both.
#define VLX_FIELDS_builds_tags(F, T)               \
  F(T, idbuild, datWideString, 32, 1, 1, "", "")   \
  F(T, tagName, datWideString, 255, 1, 1, "", "")  \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Both ids form the key, so a build can be linked to several statuses and a status to several
// builds, but each pair occurs once. The table name itself contains an underscore, so its first
// index is builds_status_idbuild.
#define VLX_FIELDS_builds_status(F, T)             \
  F(T, idbuild, datWideString, 32, 1, 1, "", "")   \
  F(T, idstatus, datWideString, 32, 1, 1, "", "")  \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")

// Last in the dataset order, and so last in the descriptors and in the registration of the rules.
// Unlike in topicsmeta, idtopic is required.
#define VLX_FIELDS_topicsproperties(F, T)          \
  F(T, key, datWideString, 255, 1, 1, "", "")      \
  F(T, value, datWideMemo, 0, 0, 0, "", "")        \
  F(T, idtopic, datWideString, 32, 1, 1, "", "")   \
  F(T, idproject, datWideString, 32, 0, 0, "", "") \
  F(T, lockedby, datWideString, 32, 0, 0, "", "")
