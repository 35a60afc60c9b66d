// SPDX-License-Identifier: MIT
//
// Many chains under one key: desCipherChains on every message at once
// against OpenSSL taking them one at a time, as a program without a call
// for many does: EVP with the key set once and each message's IV set on its
// own, and the DES_ API's CBC calls with the key schedule made once.
#include "rows.h"

#include "core/cipher/chains.h"
#include "support/openssl_providers.h"

// The DES_ API is deprecated in OpenSSL 3 but is what older programs call.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace textdes::bench {

namespace {

// The messages one after another in one buffer, and each one's IV.
struct ChainInputs {
    std::size_t count;
    std::size_t blocks;
    ByteVector messages;
    ByteVector ivs;
};

std::vector<BlockChain> chainsOver(ByteVector& messages, const ChainInputs& inputs)
{
    std::vector<BlockChain> chains(inputs.count);
    for (std::size_t i = 0; i < inputs.count; ++i)
        chains[i] = {messages.data() + 8 * inputs.blocks * i, inputs.blocks, inputs.ivs.data() + 8 * i};
    return chains;
}

void oursOnce(bool encrypt, const ByteVector& key, std::vector<BlockChain>& chains)
{
    desCipherChains(encrypt ? CipherDirection::Encrypt : CipherDirection::Decrypt, ChainMode::CBC, key.data(),
                    key.size(), chains.data(), chains.size());
}

// EVP with the cipher and key set once; each message sets its IV alone.
class EvpLoop {
public:
    EvpLoop(bool encrypt, const ByteVector& key)
        : m_context(EVP_CIPHER_CTX_new())
    {
        textdes::testing::loadOpenSslProviders();
        const char* name = key.size() == 8 ? "DES-CBC" : key.size() == 16 ? "DES-EDE-CBC" : "DES-EDE3-CBC";
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
        const bool set = cipher != nullptr
            && EVP_CipherInit_ex(m_context, cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0)
            && EVP_CIPHER_CTX_set_padding(m_context, 0);
        EVP_CIPHER_free(cipher);
        if (!set)
            throw std::runtime_error("OpenSSL's legacy provider is not available");
    }
    ~EvpLoop() { EVP_CIPHER_CTX_free(m_context); }
    EvpLoop(const EvpLoop&) = delete;
    EvpLoop& operator=(const EvpLoop&) = delete;

    void run(const ChainInputs& inputs, const std::uint8_t* source, std::uint8_t* target)
    {
        const int length = static_cast<int>(8 * inputs.blocks);
        for (std::size_t i = 0; i < inputs.count; ++i) {
            int written = 0;
            if (!EVP_CipherInit_ex(m_context, nullptr, nullptr, nullptr, inputs.ivs.data() + 8 * i, -1)
                || !EVP_CipherUpdate(m_context, target, &written, source, length))
                throw std::runtime_error("EVP_CipherUpdate failed");
            source += length;
            target += length;
        }
    }

private:
    EVP_CIPHER_CTX* m_context;
};

// DES_ncbc_encrypt, or DES_ede3_cbc_encrypt for Triple-DES, each message
// from a copy of its IV.
class DesLoop {
public:
    DesLoop(bool encrypt, const ByteVector& key)
        : m_encrypt(encrypt ? DES_ENCRYPT : DES_DECRYPT)
        , m_passes(key.size() == 8 ? 1 : 3)
    {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t at = key.size() == 8 ? 0 : key.size() == 16 && k == 2 ? 0 : 8 * k;
            DES_cblock block;
            std::copy_n(key.data() + at, 8, block);
            DES_set_key_unchecked(&block, &m_schedules[k]);
        }
    }

    void run(const ChainInputs& inputs, const std::uint8_t* source, std::uint8_t* target)
    {
        const long length = static_cast<long>(8 * inputs.blocks);
        for (std::size_t i = 0; i < inputs.count; ++i) {
            DES_cblock iv;
            std::copy_n(inputs.ivs.data() + 8 * i, 8, iv);
            if (m_passes == 1)
                DES_ncbc_encrypt(source, target, length, &m_schedules[0], &iv, m_encrypt);
            else
                DES_ede3_cbc_encrypt(source, target, length, &m_schedules[0], &m_schedules[1],
                                     &m_schedules[2], &iv, m_encrypt);
            source += length;
            target += length;
        }
    }

private:
    int m_encrypt;
    int m_passes;
    DES_key_schedule m_schedules[3] = {};
};

template <typename Loop>
Side loopSide(const char* name, bool encrypt, const ByteVector& key,
              std::shared_ptr<const ChainInputs> inputs)
{
    return {name,
            [=](benchmark::State& state) {
                Loop loop(encrypt, key);
                ByteVector output(inputs->messages.size());
                for (auto _ : state) {
                    loop.run(*inputs, inputs->messages.data(), output.data());
                    benchmark::DoNotOptimize(output.data());
                }
                setThroughput(state, inputs->messages.size());
            },
            [=] {
                Loop loop(encrypt, key);
                ByteVector output(inputs->messages.size());
                loop.run(*inputs, inputs->messages.data(), output.data());
                return stringOf(output);
            }};
}

} // namespace

Comparison chainRow(bool encrypt, int keys, std::size_t count, std::size_t blocks, double mark)
{
    const ByteVector key = engineKey(keys);
    const unsigned seed = 60 + static_cast<unsigned>(keys) + (encrypt ? 0 : 10);
    const auto inputs = std::make_shared<const ChainInputs>(ChainInputs{
        count, blocks, randomBytes(8 * count * blocks, seed), randomBytes(8 * count, seed + 100)});
    const std::string row = std::string(keys == 1 ? "DES-CBC " : "3DES-CBC ")
        + (encrypt ? "encrypt " : "decrypt ") + std::to_string(count) + " chains of "
        + std::to_string(blocks);
    // Ours works in place, so every call after the first ciphers the output
    // of the one before: the same work on other bytes.
    Side ours{"textdes",
              [=](benchmark::State& state) {
                  ByteVector messages = inputs->messages;
                  std::vector<BlockChain> chains = chainsOver(messages, *inputs);
                  const AllocationCounter counter(state);
                  for (auto _ : state) {
                      oursOnce(encrypt, key, chains);
                      benchmark::DoNotOptimize(messages.data());
                  }
                  setThroughput(state, messages.size());
              },
              [=] {
                  ByteVector messages = inputs->messages;
                  std::vector<BlockChain> chains = chainsOver(messages, *inputs);
                  oursOnce(encrypt, key, chains);
                  return stringOf(messages);
              }};
    return {row,
            mark,
            ours,
            {loopSide<EvpLoop>("OpenSSL EVP, a message at a time", encrypt, key, inputs),
             loopSide<DesLoop>("OpenSSL DES_ API, a message at a time", encrypt, key, inputs)}};
}

} // namespace textdes::bench
