// SPDX-License-Identifier: MIT

#include "support/openssl_providers.h"

#include <openssl/provider.h>

#include <stdexcept>

namespace textdes::testing {

namespace {

class Providers {
public:
    // Loading a provider by hand turns off OpenSSL's automatic loading of the default one, so both
    // are asked for.
    Providers()
        : m_legacy(OSSL_PROVIDER_load(nullptr, "legacy"))
        , m_default(OSSL_PROVIDER_load(nullptr, "default"))
    {
    }
    ~Providers()
    {
        if (m_default != nullptr)
            OSSL_PROVIDER_unload(m_default);
        if (m_legacy != nullptr)
            OSSL_PROVIDER_unload(m_legacy);
    }
    // A copy would unload the same providers a second time.
    Providers(const Providers&) = delete;
    Providers& operator=(const Providers&) = delete;

    bool loaded() const { return m_legacy != nullptr && m_default != nullptr; }

private:
    OSSL_PROVIDER* m_legacy;
    OSSL_PROVIDER* m_default;
};

} // namespace

void loadOpenSslProviders()
{
    // Built on the first call and kept until exit; a failed load is kept too, so later calls throw
    // again without a retry.
    static const Providers providers;
    if (!providers.loaded())
        throw std::runtime_error("OpenSSL's legacy provider could not be loaded");
}

} // namespace textdes::testing
