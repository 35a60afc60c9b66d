// SPDX-License-Identifier: MIT

#pragma once

// OpenSSL 3 keeps single DES in its legacy provider. Loads it and the default
// one, once for the process; both are unloaded at exit, so that leak checkers
// see a clean process. Throws std::runtime_error when either cannot be loaded.
// For the test oracle and the benchmarks alike.

namespace textdes::testing {

void loadOpenSslProviders();

} // namespace textdes::testing
