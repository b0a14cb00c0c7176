#include "Support/QtPrinters.h"
#include "VelumoraCore/PublicAddress.h"

#include <gtest/gtest.h>

namespace {

// What of an address may go into tags, data files and the log.
TEST(PublicAddress, LeavesOutUserInfoQueryAndFragment)
{
    const struct {
        const char *address;
        const char *shown;
        bool secrets;
    } cases[] = {
        {"http://radio.example:8000/live.mp3", "http://radio.example:8000/live.mp3", false},
        {"https://radio.example/live.mp3?listen_key=SECRET", "https://radio.example/live.mp3", true},
        {"http://listener:SECRET@radio.example/live", "http://radio.example/live", true},
        {"http://radio.example/a%20b?", "http://radio.example/a%20b", true},
        {"icy://radio.example/live#SECRET", "icy://radio.example/live", true},
        {"http://[::1]:8000/x?token=SECRET&y=1", "http://[::1]:8000/x", true},
    };
    for (const auto &c : cases) {
        const QUrl address(QString::fromUtf8(c.address), QUrl::StrictMode);
        ASSERT_TRUE(address.isValid()) << c.address;
        EXPECT_EQ(PublicAddress::text(address), QString::fromUtf8(c.shown)) << c.address;
        EXPECT_EQ(PublicAddress::of(address), QUrl(QString::fromUtf8(c.shown))) << c.address;
        EXPECT_EQ(PublicAddress::hasSecrets(address), c.secrets) << c.address;
    }
}

} // namespace
