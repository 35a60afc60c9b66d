// SPDX-License-Identifier: MIT

#pragma once

// What identify tries of the key material given: the key bytes each key
// form makes of the key, the IVs beside them, and a passphrase's
// derivations.

#include "core/memory/byte_vector.h"

#include <textdes/identify.h>

#include <vector>

namespace textdes {

struct KeyChoice {
    KeyForm form;
    ByteVector key; // 8, 16 or 24 bytes
};

struct IvChoice {
    IvSource source;
    ByteVector iv;
};

struct DerivationChoice {
    Derivation derivation;
    Digest digest;
    int iterations;
};

// Every key form that the key given can be in, cheapest and commonest
// first; forms that give the engine the same key are kept once, as the first.
std::vector<KeyChoice> keyChoices(const KeyMaterial& material);

// The IVs a CBC key is tried with: the one given, zeros, and the key's first
// block; an IV already tried is left out.
std::vector<IvChoice> ivChoices(const KeyMaterial& material, const ByteVector& key);

// EVP_BytesToKey first (one hash), then PBKDF2 by rising cost.
std::vector<DerivationChoice> derivationChoices(const IdentifyOptions& options);

} // namespace textdes
