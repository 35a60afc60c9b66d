// SPDX-License-Identifier: MIT
//
// The core's SHA hashes, HMAC and PBKDF2 on published vectors, on each path
// this processor runs: FIPS 180-4's examples, RFC 4231 (HMAC-SHA-2) and
// RFC 6070 (PBKDF2-HMAC-SHA1). hash_openssl_test.cpp checks them against
// OpenSSL on random inputs.
#include "core/hash/digests.h"
#include "core/hash/pbkdf2.h"
#include "core/hash/sha_path.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace textdes {
namespace {

using testing::bytesOf;
using testing::fromHex;
using testing::toHex;

// Runs each test body once per path. The selected path is state shared beyond the fixture, so a
// test must not change it and expect the rest of its body to run on the parameter's path.
class ShaPathTest : public ::testing::TestWithParam<ShaPath> {
protected:
    void SetUp() override
    {
        // Selection fails where the path is not available, and the skip then keeps the vectors
        // from being checked on some other path under this one's name.
        if (!shaUsePath(GetParam()))
            GTEST_SKIP() << "this processor or build has no SHA instructions";
    }
    // Runs after a skip or a failed body too, so tests that follow in the same process start from
    // the widest path.
    void TearDown() override { shaUsePath(shaWidestPath()); }
};

ByteVector digestOf(ShaDigest digest, const ByteVector& message)
{
    // shaHash gets only a pointer for its output, so the buffer must have the digest's full size
    // before the call.
    ByteVector out(shaDigestSize(digest));
    shaHash(digest, message.data(), message.size(), out.data());
    return out;
}

// One published example. The message hashed is the text written repeat times over, which lets the
// million "a"s be stored as a single letter.
struct DigestRow {
    const char* name;
    ShaDigest digest;
    std::string message;
    std::size_t repeat;
    const char* expected;
};

// 56 bytes, the shortest length that needs a second 64-byte block: the padding's marker byte and
// 8-byte length fit behind 55 bytes at most. Both strings must stay above digestRows, which copies
// them during start-up, in the order of definition.
const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes, the same edge for the 128-byte blocks of SHA-384 and SHA-512, whose length field
// takes 16 bytes: 111 + 1 + 16 fills one block exactly.
const std::string twoLongBlocks = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjk"
                                  "lmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// FIPS 180-4's examples (one block, two blocks whose padding takes a block
// of its own) and the million "a"s of FIPS 180-2's.
const DigestRow digestRows[] = {
    {"Sha1Abc", ShaDigest::Sha1, "abc", 1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"Sha1TwoBlocks", ShaDigest::Sha1, twoBlocks, 1, "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
    {"Sha1Million", ShaDigest::Sha1, "a", 1000000, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    {"Sha224Abc", ShaDigest::Sha224, "abc", 1, "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7"},
    {"Sha224TwoBlocks", ShaDigest::Sha224, twoBlocks, 1,
     "75388B16512776CC5DBA5DA1FD890150B0C6455CB4F58B1952522525"},
    {"Sha224Million", ShaDigest::Sha224, "a", 1000000,
     "20794655980C91D8BBB4C1EA97618A4BF03F42581948B2EE4EE7AD67"},
    {"Sha256Abc", ShaDigest::Sha256, "abc", 1,
     "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {"Sha256TwoBlocks", ShaDigest::Sha256, twoBlocks, 1,
     "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
    {"Sha256Million", ShaDigest::Sha256, "a", 1000000,
     "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    {"Sha384Abc", ShaDigest::Sha384, "abc", 1,
     "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7"},
    {"Sha384TwoBlocks", ShaDigest::Sha384, twoLongBlocks, 1,
     "09330C33F71147E83D192FC782CD1B4753111B173B3B05D22FA08086E3B0F712FCC7C71A557E2DB966C3E9FA91746039"},
    {"Sha384Million", ShaDigest::Sha384, "a", 1000000,
     "9D0E1809716474CB086E834E310A4A1CED149E9C00F248527972CEC5704C2A5B07B8B3DC38ECC4EBAE97DDD87F3D8985"},
    {"Sha512Abc", ShaDigest::Sha512, "abc", 1,
     "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
     "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
    {"Sha512TwoBlocks", ShaDigest::Sha512, twoLongBlocks, 1,
     "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018"
     "501D289E4900F7E4331B99DEC4B5433AC7D329EEB6DD26545E96E55B874BE909"},
    {"Sha512Million", ShaDigest::Sha512, "a", 1000000,
     "E718483D0CE769644E2E42C7BC15B4638E1F98B13B2044285632A803AFA973EB"
     "DE0FF244877EA60A4CB0432CE577C31BEB009C5C2C49AA2E4EADB217AD8CC09B"},
};

TEST_P(ShaPathTest, HashesGiveTheFipsExamples)
{
    for (const DigestRow& row : digestRows) {
        SCOPED_TRACE(row.name);
        std::string message;
        // The whole message is built first and hashed in one call, so the million-letter rows also
        // run many blocks through a single shaHash.
        for (std::size_t i = 0; i < row.repeat; ++i)
            message += row.message;
        // The hex is compared as text, so a new row must use upper-case digits as the others do.
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(toHex(digestOf(row.digest, bytesOf(message))), row.expected);
    }
}

// One key and message with the code expected from each of four digests. SHA-1 has no column, since
// RFC 4231 covers the SHA-2 family only.
struct HmacRow {
    const char* name;
    // Raw bytes rather than text, because most of the keys are byte patterns. The 131-byte ones
    // exceed both block sizes, 64 and 128, so they are hashed first under all four digests.
    ByteVector key;
    std::string message;
    const char* sha224;
    const char* sha256;
    const char* sha384;
    const char* sha512;
};

// RFC 4231's cases but the fifth, whose output is cut short: short keys, a
// key of a byte pattern, and keys longer than a block, hashed first.
const HmacRow hmacRows[] = {
    {"Case1", ByteVector(20, 0x0B), "Hi There", "896FB1128ABBDF196832107CD49DF33F47B4B1169912BA4F53684B22",
     "B0344C61D8DB38535CA8AFCEAF0BF12B881DC200C9833DA726E9376C2E32CFF7",
     "AFD03944D84895626B0825F4AB46907F15F9DADBE4101EC682AA034C7CEBC59CFAEA9EA9076EDE7F4AF152E8B2FA9CB6",
     "87AA7CDEA5EF619D4FF0B4241A1D6CB02379F4E2CE4EC2787AD0B30545E17CDE"
     "DAA833B7D6B8A702038B274EAEA3F4E4BE9D914EEB61F1702E696C203A126854"},
    {"Case2", bytesOf("Jefe"), "what do ya want for nothing?",
     "A30E01098BC6DBBF45690F3A7E9E6D0F8BBEA2A39E6148008FD05E44",
     "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843",
     "AF45D2E376484031617F78D2B58A6B1B9C7EF464F5A01B47E42EC3736322445E8E2240CA5E69E2C78B3239ECFAB21649",
     "164B7A7BFCF819E2E395FBE73B56E0A387BD64222E831FD610270CD7EA250554"
     "9758BF75C05A994A6D034F65F8F0E6FDCAEAB1A34D4A6B4B636E070A38BCE737"},
    {"Case3", ByteVector(20, 0xAA), std::string(50, '\xDD'),
     "7FB3CB3588C6C1F6FFA9694D7D6AD2649365B0C1F65D69D1EC8333EA",
     "773EA91E36800E46854DB8EBD09181A72959098B3EF8C122D9635514CED565FE",
     "88062608D3E6AD8A0AA2ACE014C8A86F0AA635D947AC9FEBE83EF4E55966144B2A5AB39DC13814B94E3AB6E101A34F27",
     "FA73B0089D56A284EFB0F0756C890BE9B1B5DBDD8EE81A3655F83E33B2279D39"
     "BF3E848279A722C806B485A47E67C807B946A337BEE8942674278859E13292FB"},
    {"Case4", fromHex("0102030405060708090A0B0C0D0E0F10111213141516171819"), std::string(50, '\xCD'),
     "6C11506874013CAC6A2ABC1BB382627CEC6A90D86EFC012DE7AFEC5A",
     "82558A389A443C0EA4CC819899F2083A85F0FAA3E578F8077A2E3FF46729665B",
     "3E8A69B7783C25851933AB6290AF6CA77A9981480850009CC5577C6E1F573B4E6801DD23C4A7D679CCF8A386C674CFFB",
     "B0BA465637458C6990E5A8C5F61D4AF7E576D97FF94B872DE76F8050361EE3DB"
     "A91CA5C11AA25EB4D679275CC5788063A5F19741120C4F2DE2ADEBEB10A298DD"},
    {"Case6", ByteVector(131, 0xAA), "Test Using Larger Than Block-Size Key - Hash Key First",
     "95E9A0DB962095ADAEBE9B2D6F0DBCE2D499F112F2D2B7273FA6870E",
     "60E431591EE0B67F0D8A26AACBF5B77F8E0BC6213728C5140546040F0EE37F54",
     "4ECE084485813E9088D2C63A041BC5B44F9EF1012A2B588F3CD11F05033AC4C60C2EF6AB4030FE8296248DF163F44952",
     "80B24263C7C1A3EBB71493C1DD7BE8B49B46D1F41B4AEEC1121B013783F8F352"
     "6B56D037E05F2598BD0FD2215D6A1E5295E64F73F63F0AEC8B915A985D786598"},
    {"Case7", ByteVector(131, 0xAA),
     "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
     "be hashed before being used by the HMAC algorithm.",
     "3A854166AC5D9F023F54D517D0B39DBD946770DB9C2B95C9F6F565D1",
     "9B09FFA71B942FCB27635FBCD5B0E944BFDC63644F0713938A7F51535C3A35E2",
     "6617178E941F020D351E2F254E8FD32C602420FEB0B8FB9ADCCEBB82461E99C5A678CC31E799176D3860E6110C46523E",
     "E37B6A775DC87DBAA4DFA9F96E5E3FFDDEBD71F8867289865DF5A32D20CDC944"
     "B6022CAC3C4982B10D5EEB55C3E4DE15134676FB6DE0446065C97440FA8C6A58"},
};

TEST_P(ShaPathTest, HmacGivesTheRfc4231Vectors)
{
    for (const HmacRow& row : hmacRows) {
        SCOPED_TRACE(row.name);
        const ByteVector message = bytesOf(row.message);
        // Turns the row's four columns into pairs, so that one loop can check them. A column added
        // to HmacRow is not checked until it is listed here.
        const std::pair<ShaDigest, const char*> expected[] = {{ShaDigest::Sha224, row.sha224},
                                                              {ShaDigest::Sha256, row.sha256},
                                                              {ShaDigest::Sha384, row.sha384},
                                                              {ShaDigest::Sha512, row.sha512}};
        for (const auto& [digest, mac] : expected) {
            // Sized anew for each digest, from 28 bytes for SHA-224 to 64 for SHA-512, as shaHmac
            // is given no output length.
            ByteVector out(shaDigestSize(digest));
            shaHmac(digest, row.key.data(), row.key.size(), message.data(), message.size(), out.data());
            EXPECT_EQ(toHex(out), mac);
        }
    }
}

// One published derivation. There is no field for the output length, which the test takes from the
// expected hex.
struct Pbkdf2Row {
    const char* name;
    ShaDigest digest;
    // A std::string carries its own length, so a zero byte inside is kept. A row with one must
    // pass the length to the constructor, since a plain literal would end at the zero.
    std::string passphrase;
    std::string salt;
    std::uint32_t iterations;
    const char* derived;
};

// RFC 6070 but its 2^24 iterations: the iteration loop, an output past one
// digest (the second block, its own counter), and zero bytes in both inputs.
// RFC 7914's PBKDF2-HMAC-SHA256 over two blocks.
const Pbkdf2Row pbkdf2Rows[] = {
    {"Rfc6070One", ShaDigest::Sha1, "password", "salt", 1, "0C8F3569888F28555F1932429C21D7EF468CC74C"},
    {"Rfc6070Two", ShaDigest::Sha1, "password", "salt", 2, "EA2AE9D11CA3B1BD03FC1E171440BBAFDAC4A33C"},
    {"Rfc6070Many", ShaDigest::Sha1, "password", "salt", 4096, "4B1C0F64B4E1AC208BD70B3CC21A0C3054156920"},
    {"Rfc6070Long", ShaDigest::Sha1, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
     "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
    {"Rfc6070Zeros", ShaDigest::Sha1, std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
     "56FA6AA75548099DCC37D7F03425E0C3"},
    {"Rfc7914", ShaDigest::Sha256, "passwd", "salt", 1,
     "55AC046E56E3089FEC1691C22544B605F94185216DDE0465E68B9D57C20DACBC"
     "49CA9CCCF179B645991664B39D77EF317C71B845B1E30BD509112041D3A19783"},
};

TEST_P(ShaPathTest, Pbkdf2GivesThePublishedBytes)
{
    for (const Pbkdf2Row& row : pbkdf2Rows) {
        SCOPED_TRACE(row.name);
        const ByteVector passphrase = bytesOf(row.passphrase);
        const ByteVector salt = bytesOf(row.salt);
        // Two hex digits make a byte, so the row itself sets how much is derived: 40 digits ask
        // for 20 bytes, one SHA-1 block, while the 50 of Rfc6070Long ask for 25, a full block and
        // 5 bytes of the next. The 32 digits of Rfc6070Zeros ask for 16, less than one digest.
        ByteVector derived(std::string(row.derived).size() / 2);
        shaPbkdf2(row.digest, passphrase.data(), passphrase.size(), salt.data(), salt.size(), row.iterations,
                  derived.data(), derived.size());
        EXPECT_EQ(toHex(derived), row.derived);
    }
}

// Many blocks in one call, whose state the instructions carry in registers
// from block to block, against the scalar compression.
TEST_P(ShaPathTest, CompressionsCarryTheStateAcrossBlocksAsTheScalarCodeDoes)
{
    // A fixed seed, so the blocks are the same on every run and on both paths.
    std::mt19937 random(7);
    // Nine blocks of 64 bytes, the block size of SHA-1 and SHA-256 alike.
    ByteVector blocks(64 * 9);
    for (std::uint8_t& byte : blocks)
        byte = static_cast<std::uint8_t>(random());
    // Both functions are asked for here, after SetUp has selected the path; fetched before that,
    // they could not follow the parameter.
    const Sha1Function sha1 = sha1Function();
    const Sha256Function sha256 = sha256Function();
    // Each count starts again from the first block, so the smallest failing count shows how many
    // blocks it takes for the two to part.
    for (std::size_t count = 1; count <= 9; ++count) {
        SCOPED_TRACE(count);
        // Any state will do for a compression, so these are plain small numbers, not the
        // standards' initial values. SHA-1 uses only the first five words; comparing all eight
        // also shows a stray write to the other three.
        std::uint32_t scalar[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint32_t chosen[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        sha1CompressScalar(scalar, blocks.data(), count);
        sha1.compress(chosen, blocks.data(), count);
        EXPECT_TRUE(std::equal(scalar, scalar + 8, chosen)) << "SHA-1";
        // SHA-256 goes on from the state SHA-1 left, without a reset. The two arrays are equal at
        // this point only if the SHA-1 check held, so after a SHA-1 failure a SHA-256 one at the
        // same count says nothing by itself.
        sha256CompressScalar(scalar, blocks.data(), count);
        sha256.compress(chosen, blocks.data(), count);
        EXPECT_TRUE(std::equal(scalar, scalar + 8, chosen)) << "SHA-256";
    }
}

// The scalar path is an instance of its own, so the published vectors check the code that the
// compression test takes as its reference.
INSTANTIATE_TEST_SUITE_P(Paths, ShaPathTest, ::testing::Values(ShaPath::Scalar, ShaPath::Instructions),
                         [](const auto& info) {
                             // Names the instances by path instead of by index, so a skipped or
                             // failed one can be told from its name.
                             return std::string(info.param == ShaPath::Scalar ? "Scalar" : "Instructions");
                         });

} // namespace
} // namespace textdes
