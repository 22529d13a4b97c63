/*
 * Checks how a value holding one of several types copies, compares and converts. The cases build
 * values in place and read them back through const and mutable accessors, which behave differently
 * on a type mismatch.
 */
#include "eng/value.h"

#include <gtest/gtest.h>

namespace {

TEST(Value, CopiesContainersDeeply) {
    eng::Value original(eng::ValueMap{{"list", eng::Value(eng::ValueVector{eng::Value("a")})}});
    eng::Value copy = original;
    // Goes two containers deep, so sharing at either level would make the original's list grow to
    // 2.
    copy.asValueMap()["list"].asValueVector().push_back(eng::Value("b"));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_FALSE(copy == original);
    copy = original;
    EXPECT_TRUE(copy == original);
}

TEST(Value, ReadsAsAnotherTypeGiveThatTypesEmptyValue) {
    // Const matters: the text "7" is not parsed as a number, and a const read leaves its type
    // alone.
    const eng::Value text("7");
    EXPECT_EQ(text.type(), eng::Value::Type::String);
    EXPECT_EQ(text.asInt(), 0);
    EXPECT_FALSE(text.asBool());
    EXPECT_TRUE(text.asValueMap().empty());
    const eng::Value none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.asString(), "");
    EXPECT_EQ(eng::Value(int64_t{1} << 40).asInt(), int64_t{1} << 40);
    EXPECT_DOUBLE_EQ(eng::Value(0.5).asDouble(), 0.5);
    EXPECT_TRUE(eng::Value(true).asBool());
}

TEST(Value, MutableAccessTurnsAScalarIntoAnEmptyContainer) {
    eng::Value value(3);
    // The 3 is dropped, not kept as a first element, so the size afterwards is 1.
    value.asValueVector().push_back(eng::Value("x"));
    EXPECT_EQ(value.type(), eng::Value::Type::Vector);
    EXPECT_EQ(value.asValueVector().size(), 1u);
}

}  // namespace
