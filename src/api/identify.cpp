// SPDX-License-Identifier: MIT

#include <textdes/identify.h>

#include "qt/identify_p.h"

namespace textdes {

// Hands the public call on to the Qt layer unchanged and adds no check of its own.
IdentifyResult identify(const QByteArray& ciphertext, const KeyMaterial& material,
                        const IdentifyOptions& options)
{
    return qtlayer::identify(ciphertext, material, options);
}

} // namespace textdes
