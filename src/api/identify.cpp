// SPDX-License-Identifier: MIT

#include <textdes/identify.h>

#include "core/memory/secure_zero.h"
#include "identify_ciphertext_p.h"
#include "identify_commands_p.h"
#include "identify_keys_p.h"
#include "identify_score_p.h"
#include "qt/byte_arrays_p.h"
#include "qt/messages_p.h"
#include "qt/passphrase_p.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace textdes {

namespace {

// Tries the key material against a ciphertext in many dialects and returns the readings that score
// as plaintext, best first. identify() validates the material, decodes the ciphertext and hands
// each pairing of decoding and key to Search::keyed(), then each passphrase derivation to
// Search::derived(). Both decipher the blocks once per key, get the CBC readings from that result
// by XOR, and pass each plaintext to check(), which appends the accepted candidates to the vector
// shared with identify(). The order of appending settles ties, since the final sort is stable.
class Search {
public:
    Search(const KeyMaterial& material, std::vector<Candidate>& out)
        : m_material(material)
        , m_out(out)
    {
    }

    // Checks every padding of one deciphered plaintext.
    void check(const Dialect& base, const ByteVector& plain, const ByteVector& key, const ByteVector& iv)
    {
        for (const PaddingReading& reading : paddingReadings(plain)) {
            QByteArray plaintext(reinterpret_cast<const char*>(plain.data()),
                                 static_cast<int>(reading.length));
            const std::optional<int> score = scoreOf(base, reading, plaintext, key);
            if (!score)
                continue;
            Candidate candidate;
            candidate.dialect = base;
            candidate.dialect.padding = reading.padding;
            candidate.score = *score;
            // The preview has to be taken before the plaintext is moved away, and describe() needs
            // the dialect complete, padding included.
            candidate.preview = previewOf(plaintext);
            candidate.plaintext = std::move(plaintext);
            describe(candidate, key, iv, m_material);
            m_out.push_back(std::move(candidate));
        }
    }

    // ECB, and CBC with each IV, of one key over one decoded ciphertext
    // (and over its blocks after the first, read as the IV).
    void keyed(Dialect base, const ByteVector& bytes, const ByteVector& key, const std::vector<IvChoice>& ivs)
    {
        const ByteVector plain = decipherBlocks(key, bytes.data(), bytes.size());
        base.keySize = static_cast<int>(key.size());
        ByteVector chained = plain;
        // From the second block on, CBC needs only the ciphertext block before, not the IV. With
        // 24 bytes in 8-byte blocks, bytes 8 to 23 are XORed with ciphertext bytes 0 to 15, and
        // the first block waits for an IV.
        for (std::size_t i = block; i < chained.size(); ++i)
            chained[i] ^= bytes[i - block];

        Dialect ecb = base;
        ecb.mode = Mode::ECB;
        ecb.iv = IvSource::None;
        ecb.framing = Framing::Plain;

        for (const IvChoice& choice : ivs) {
            Dialect cbc = base;
            cbc.mode = Mode::CBC;
            cbc.iv = choice.source;
            cbc.framing = Framing::Plain;
            ByteVector withIv = chained;
            // Only the first block depends on the IV, so each further IV costs one XOR and no
            // deciphering.
            for (std::size_t i = 0; i < block; ++i)
                withIv[i] ^= choice.iv[i];
            check(cbc, withIv, key, choice.iv);
        }
        // ECB goes after the CBC readings, so CBC comes first in a tie; a single block under a
        // zero IV gives the same plaintext both ways.
        check(ecb, plain, key, {});
        // At least one block must remain once the first is taken as the IV. The rest of chained is
        // already XORed with the ciphertext before it, so it is the plaintext as it stands.
        if (bytes.size() >= 2 * block) {
            Dialect prefixed = base;
            prefixed.mode = Mode::CBC;
            prefixed.iv = IvSource::FirstBlock;
            prefixed.framing = Framing::IvPrefix;
            const ByteVector rest(chained.begin() + block, chained.end());
            const ByteVector firstBlock(bytes.begin(), bytes.begin() + block);
            check(prefixed, rest, key, firstBlock);
        }
    }

    // One derivation's key and IV for each key size, over a passphrase's
    // ciphertext.
    void derived(Dialect base, const ByteVector& body, const ByteVector& keyAndIv)
    {
        for (const std::size_t size : {8, 16, 24}) {
            const ByteVector key(keyAndIv.begin(), keyAndIv.begin() + static_cast<std::ptrdiff_t>(size));
            // The IV directly follows the key, so it moves with the key size: with 8-byte blocks,
            // bytes 8 to 15 for an 8-byte key and 24 to 31 for a 24-byte one. keyAndIv therefore
            // needs at least 24 + block bytes.
            const ByteVector iv(keyAndIv.begin() + static_cast<std::ptrdiff_t>(size),
                                keyAndIv.begin() + static_cast<std::ptrdiff_t>(size + block));
            const ByteVector plain = decipherBlocks(key, body.data(), body.size());
            Dialect d = base;
            d.keySize = static_cast<int>(size);
            d.mode = Mode::CBC;
            d.iv = IvSource::Derived;
            ByteVector chained = plain;
            for (std::size_t i = 0; i < chained.size(); ++i)
                chained[i] ^= i < block ? iv[i] : body[i - block];
            check(d, chained, key, iv);
            d.mode = Mode::ECB;
            d.iv = IvSource::None;
            check(d, plain, key, {});
        }
    }

private:
    const KeyMaterial& m_material;
    std::vector<Candidate>& m_out;
};

} // namespace

IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options)
{
    IdentifyResult result;
    const bool withPassphrase = material.passphrase.has_value();
    // A passphrase, even an empty one, takes precedence: the key is then neither checked nor
    // tried.
    if (!withPassphrase && material.key.isEmpty()) {
        result.status = Status::KeyLength;
        result.errorString = Messages::tr("no key or passphrase to identify the ciphertext with");
        return result;
    }
    if (!withPassphrase && !material.keyIsText && material.key.size() != 8 && material.key.size() != 16
        && material.key.size() != 24) {
        result.status = Status::KeyLength;
        result.errorString = Messages::tr("a key given as bytes has 8, 16 or 24 of them");
        return result;
    }

    std::vector<Candidate> found;
    Search search(material, found);
    const std::vector<Decoded> decoded = decodings(ciphertext);

    // A passphrase is also tried as a key text, before any derivation: a
    // passphrase taken for a key (or a key for a passphrase) is among the
    // commonest mistakes between peers.
    KeyMaterial keyed = material;
    if (withPassphrase) {
        keyed.key = *material.passphrase;
        keyed.keyIsText = true;
    }
    // An empty passphrase skips the key trials but still goes through the derivations below.
    if (!keyed.key.isEmpty()) {
        std::vector<KeyChoice> keys = keyChoices(keyed);
        for (const Decoded& d : decoded)
            for (const KeyChoice& key : keys) {
                Dialect base;
                base.encoding = d.encoding;
                base.keyForm = key.form;
                search.keyed(base, d.bytes, key.key, ivChoices(keyed, key.key));
            }
        // The keys can be cleared only here, because every decoding is tried with all of them.
        for (KeyChoice& key : keys)
            secureZero(key.key.data(), key.key.size());
    }
    if (withPassphrase) {
        QElapsedTimer timer;
        timer.start();
        ByteVector passphrase = bytesOf(*material.passphrase);
        for (const DerivationChoice& choice : derivationChoices(options)) {
            // The budget covers the derivations only and is checked between choices, so one that
            // has started runs over all decodings. Zero or less means no limit. Running out keeps
            // the candidates found so far.
            if (options.budgetMilliseconds > 0 && timer.elapsed() > options.budgetMilliseconds)
                break;
            for (const Decoded& d : decoded) {
                // The size test comes first so that memcmp stays inside the bytes, and it asks for
                // at least one block after the header. With an 8-byte magic, salt and block that
                // is 24 bytes; anything shorter is read as unsalted.
                const bool salted = d.bytes.size() >= saltedMagicSize + saltSize + block
                    && std::memcmp(d.bytes.data(), saltedMagic, saltedMagicSize) == 0;
                const auto bodyStart = d.bytes.begin() + (salted ? saltedMagicSize + saltSize : 0);
                const ByteVector salt
                    = salted ? ByteVector(d.bytes.begin() + saltedMagicSize, bodyStart) : ByteVector();
                const ByteVector body(bodyStart, d.bytes.end());
                // Both derivations give a longer output that begins with the shorter one, so a
                // single run for the largest key and its IV serves all three key sizes in
                // derived().
                ByteVector keyAndIv = choice.derivation == Derivation::Pbkdf2
                    ? pbkdf2(digestAlgorithm(choice.digest), passphrase, salt, choice.iterations, 24 + block)
                    : bytesToKey(digestAlgorithm(choice.digest), passphrase, salt, 24 + block);
                Dialect base;
                base.encoding = d.encoding;
                base.framing = salted ? Framing::Salted : Framing::Plain;
                base.keyForm = KeyForm::Passphrase;
                base.derivation = choice.derivation;
                base.digest = choice.digest;
                base.iterations = choice.iterations;
                search.derived(base, body, keyAndIv);
                secureZero(keyAndIv.data(), keyAndIv.size());
            }
        }
        secureZero(passphrase.data(), passphrase.size());
    }

    // Equal scores keep the order in which they were tried, which puts the commoner key forms
    // first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (options.maxCandidates > 0 && found.size() > static_cast<std::size_t>(options.maxCandidates))
        found.resize(static_cast<std::size_t>(options.maxCandidates));
    for (Candidate& candidate : found)
        result.candidates.append(std::move(candidate));
    return result;
}

} // namespace textdes
