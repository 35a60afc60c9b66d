// SPDX-License-Identifier: MIT

#pragma once

// The dialect search behind textdes::identify: each encoding decoded once,
// each key form's blocks deciphered once without padding, and every IV,
// framing and padding checked on those same bytes.

#include <textdes/identify.h>

namespace textdes::qtlayer {

IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options);

} // namespace textdes::qtlayer
