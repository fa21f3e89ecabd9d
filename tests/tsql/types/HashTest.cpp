#include <gtest/gtest.h>

#include "types/Hash.h"

namespace tsql {
namespace {

std::string hex(const Blob& b) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t c : b) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s;
}

Blob bytes(std::string_view s) {
    return Blob(s.begin(), s.end());
}

TEST(Hash, KnownDigests) {
    struct Case {
        Blob input;
        const char* md5;
        const char* sha1;
        const char* sha256;
    };
    const Case cases[] = {
        {bytes("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {bytes(""), "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {bytes(utf8ToUtf16le("abc")), "ce1473cf80c6b3fda8e3dfc006adc315",
         "9f04f41a848514162050e3d68c1a7abb441dc2b5",
         "13e228567e8249fce53337f25d7970de3bd68ab2653424c7b8f9fd05e33caedf"},
        {bytes(utf8ToUtf16le("Příliš žluťoučký kůň")), "da4368006cf5364556ac459ad0a4bb16",
         "0bd75103d8587aa0ac7137b2d1b288c159a85243",
         "cccefb8715b3952f9bab837261befd8a3251aea9bcee49f90ece0db619bc6abe"},
        {Blob(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8", "291e9a6c66994949b57ba5e650361e98fc36b1ba",
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(md5(c.input)), c.md5);
        EXPECT_EQ(hex(sha1(c.input)), c.sha1);
        EXPECT_EQ(hex(sha256(c.input)), c.sha256);
    }
}

TEST(Hash, Utf16RoundTrip) {
    std::string text = "Žluťoučký 😀";
    std::string utf16 = utf8ToUtf16le(text);
    EXPECT_EQ(utf16.size(), 2u * 11 + 2);  // the emoji takes a surrogate pair
    EXPECT_EQ(utf16leToUtf8(utf16), text);
}

}  // namespace
}  // namespace tsql
