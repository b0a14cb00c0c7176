/*
 * Tests a result type that holds either a value or an error, `void` values included. `half`
 * supplies both sides for most of the tests. Beyond access and copying, they fix two strict rules:
 * opening the wrong side aborts, and in debug builds so does a failure that nobody examined.
 */
#include "VelumoraCore/Expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class Failure { notFound, format };

// Even numbers succeed and odd ones fail: 8 gives 4, 3 gives `format`. Both returns convert
// implicitly to Expected.
Expected<int, Failure> half(int value)
{
    if (value % 2 != 0)
        return Unexpected(Failure::format);
    return value / 2;
}

TEST(Expected, CarriesValueOrError)
{
    auto good = half(8);
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.value(), 4);
    EXPECT_EQ(good.value_or(-1), 4);

    auto bad = half(3);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), Failure::format);
    EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Expected, MoveOnlyValuesAndArrow)
{
    Expected<std::unique_ptr<std::string>, Failure> result = std::make_unique<std::string>("radio");
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)->size(), 5u);
    // A unique_ptr cannot be copied, so `value()` on the moved result has to hand it over by move.
    std::unique_ptr<std::string> taken = std::move(result).value();
    EXPECT_EQ(*taken, "radio");

    Expected<std::string, Failure> text = std::string("abc");
    EXPECT_EQ(text->size(), 3u);
}

TEST(Expected, ErrorsOfRicherTypes)
{
    struct Wrapped {
        std::string file;
        Failure inner;
    };
    Expected<int, Wrapped> result = Unexpected(Wrapped{"Library.json", Failure::notFound});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().file, "Library.json");
    EXPECT_EQ(result.error().inner, Failure::notFound);
}

TEST(Expected, VoidSuccessAndFailure)
{
    Expected<void, Failure> ok;
    EXPECT_TRUE(ok.has_value());
    ok.value();

    Expected<void, Failure> failed = Unexpected(Failure::notFound);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), Failure::notFound);
}

TEST(Expected, CopiesAndAssignmentsKeepTheirSide)
{
    Expected<std::string, Failure> a = std::string("one");
    Expected<std::string, Failure> b = Unexpected(Failure::format);
    // Examined before further use, since an unexamined failure would abort a debug build.
    ASSERT_FALSE(b);
    Expected<std::string, Failure> c = b;
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), Failure::format);
    // Assignment switches `c` from its error to a value.
    c = a;
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, "one");
}

#ifndef NDEBUG
TEST(ExpectedDeathTest, UnexaminedFailureAbortsInDebugBuilds)
{
    // The empty pattern accepts any message; only the abort counts.
    EXPECT_DEATH({ [[maybe_unused]] auto dropped = half(1); }, "");
}
#endif

TEST(ExpectedDeathTest, WrongSideAborts)
{
    // Outside the NDEBUG condition, so this holds in release builds too.
    EXPECT_DEATH(
        {
            auto bad = half(1);
            [[maybe_unused]] int value = bad.value();
        },
        "");
    EXPECT_DEATH(
        {
            auto good = half(2);
            [[maybe_unused]] Failure failure = good.error();
        },
        "");
}

} // namespace
