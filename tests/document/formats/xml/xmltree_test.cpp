#include <gtest/gtest.h>

#include "document/formats/xml/xmltree.h"

using namespace vlx::formats::xml;

TEST(XmlTree, Placeholder) { EXPECT_EQ(XMLLower("AbC"), QByteArray("abc")); }
