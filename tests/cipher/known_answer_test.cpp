// SPDX-License-Identifier: MIT
//
// Published DES and Triple-DES known answers through the engine, both ways.
#include "core/cipher/engine.h"
#include "support/hex.h"
#include "support/known_answer_file.h"
#include "support/named_row.h"
#include "support/table_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace textdes {
namespace {

using testing::fromHex;
using testing::toHex;

struct KnownAnswer : textdes::testing::NamedRow<KnownAnswer> {
    ChainMode mode;
    std::string key;
    std::string iv;
    std::string plain;
    std::string cipher;
};

std::vector<KnownAnswer> loadKnownAnswers()
{
    std::vector<KnownAnswer> rows;
    for (const testing::Record& record :
         testing::readRecords(TEXTDES_TEST_DATA_DIR "/des_known_answers.txt",
                              {"name", "mode", "key", "plaintext", "ciphertext"}, {"iv"})) {
        const std::string& mode = record["mode"];
        if (mode != "ECB" && mode != "CBC")
            throw std::runtime_error(record.where() + ": the mode is ECB or CBC");
        rows.push_back({record["name"], mode == "CBC" ? ChainMode::CBC : ChainMode::ECB, record["key"],
                        record.has("iv") ? record["iv"] : std::string(), record["plaintext"],
                        record["ciphertext"]});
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

// Fields are read by name only: a misnamed, missing or repeated field, or a
// line that names none, stops the loading instead of leaving a value unread
// or reading it as another's.
TEST(KnownAnswerFile, RefusesFieldsItCannotReadByName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"misnamed", "key = 00\nplaintxt = 00\n"},
        {"missing", "key = 00\n\nkey = 01\nplaintext = 01\n"},
        {"repeated", "key = 00\nkey = 01\nplaintext = 00\n"},
        {"unnamed", "key = 00\n= 00\n"},
        {"no equals sign", "key = 00\nplaintext 00\n"},
        {"no records", "# key = 00\n\n"},
    };
    for (const auto& [what, text] : cases) {
        std::istringstream in(text);
        EXPECT_THROW(testing::readRecords(in, what, {"key", "plaintext"}), std::runtime_error) << what;
    }

    std::istringstream in("# two records\n\nkey = 00\n# within one\nplaintext =\n\n\n"
                          "plaintext =  A = B \nkey = 01\n");
    const std::vector<testing::Record> records = testing::readRecords(in, "good", {"key", "plaintext"});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["key"], "00");
    EXPECT_EQ(records[0]["plaintext"], "");
    EXPECT_EQ(records[1]["plaintext"], "A = B");
    EXPECT_EQ(records[1].where(), "good:8");
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswerTest, ::testing::ValuesIn(loadKnownAnswers()),
                         testing::caseName);

} // namespace
} // namespace textdes
