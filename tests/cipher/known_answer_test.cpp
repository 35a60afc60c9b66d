// Published DES and Triple-DES known answers through the engine, both ways.
#include "des/cipher/des_cipher.h"
#include "support/hex.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace textdes {
namespace {

using testing::fromHex;
using testing::toHex;

struct KnownAnswer {
    std::string name;
    ChainMode mode;
    std::string key;
    std::string iv;
    std::string plain;
    std::string cipher;

    friend void PrintTo(const KnownAnswer& c, std::ostream* out) { *out << c.name; }
};

std::vector<KnownAnswer> loadKnownAnswers()
{
    std::ifstream file(TEXTDES_TEST_DATA_DIR "/des_known_answers.txt");
    std::vector<KnownAnswer> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        KnownAnswer row;
        std::string mode;
        fields >> row.name >> mode >> row.key >> row.iv >> row.plain >> row.cipher;
        row.mode = mode == "CBC" ? ChainMode::CBC : ChainMode::ECB;
        if (row.iv == "-")
            row.iv.clear();
        rows.push_back(row);
    }
    return rows;
}

class KnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {};

// SP 800-20 states its vectors for Triple-DES with K1 = K2 = K3, where it is
// single DES, so every single-DES row runs with the key once, twice (two-key
// TDEA) and three times (three-key TDEA).
std::vector<ByteVector> keysOf(const KnownAnswer& row)
{
    const ByteVector key = fromHex(row.key);
    if (key.size() != 8)
        return {key};
    return {key, testing::repeated(key, 2), testing::repeated(key, 3)};
}

// The vectors are unpadded, so ZeroPadding's whole extra block is cut off when
// encrypting, and decrypting with it removes nothing.
TEST_P(KnownAnswerTest, Encrypts)
{
    const KnownAnswer& row = GetParam();
    const ByteVector plain = fromHex(row.plain);
    for (const ByteVector& key : keysOf(row)) {
        SCOPED_TRACE("key " + toHex(key));
        ByteVector output;
        ASSERT_TRUE(desCipher(CipherDirection::Encrypt, row.mode, PaddingScheme::ZeroPadding, fromHex(row.iv),
                              plain, output, key));
        ASSERT_EQ(output.size(), plain.size() + 8);
        output.resize(plain.size());
        EXPECT_EQ(toHex(output), row.cipher);
    }
}

TEST_P(KnownAnswerTest, Decrypts)
{
    const KnownAnswer& row = GetParam();
    for (const ByteVector& key : keysOf(row)) {
        SCOPED_TRACE("key " + toHex(key));
        ByteVector output;
        ASSERT_TRUE(desCipher(CipherDirection::Decrypt, row.mode, PaddingScheme::ZeroPadding, fromHex(row.iv),
                              fromHex(row.cipher), output, key));
        EXPECT_EQ(toHex(output), row.plain);
    }
}

// A moved or unreadable data file must fail, not silently test nothing.
TEST(KnownAnswerFile, HoldsEveryPublishedSet)
{
    std::vector<std::string> sets;
    for (const KnownAnswer& row : loadKnownAnswers())
        sets.push_back(row.name.substr(0, row.name.rfind('_')));
    for (const char* set : {"SP800_20_varplain", "SP800_20_varkey", "SP800_20_permutation",
                            "SP800_20_substitution", "FIPS81", "SP800_67_TDEA"})
        EXPECT_NE(std::find(sets.begin(), sets.end(), set), sets.end()) << set;
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswerTest, ::testing::ValuesIn(loadKnownAnswers()),
                         testing::caseName);

} // namespace
} // namespace textdes
