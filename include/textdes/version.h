// SPDX-License-Identifier: MIT

#pragma once

/// @file
/// The version of textdes these headers belong to, for the preprocessor. The
/// build checks these numbers against the project's version, so the two
/// cannot drift apart.

/// The major version: a new one may break source and binary compatibility
/// (and comes with a new SONAME).
#define TEXTDES_VERSION_MAJOR 0
/// The minor version.
#define TEXTDES_VERSION_MINOR 1
/// The patch version: fixes only.
#define TEXTDES_VERSION_PATCH 0
/// The version as a string, "major.minor.patch".
#define TEXTDES_VERSION_STRING "0.1.0"
/// The version as one number, for comparisons such as
/// `#if TEXTDES_VERSION >= TEXTDES_VERSION_CHECK(0, 2, 0)`.
#define TEXTDES_VERSION                                                                                      \
    TEXTDES_VERSION_CHECK(TEXTDES_VERSION_MAJOR, TEXTDES_VERSION_MINOR, TEXTDES_VERSION_PATCH)
/// A version as one number, as TEXTDES_VERSION is, in the manner of QT_VERSION_CHECK.
#define TEXTDES_VERSION_CHECK(major, minor, patch) (((major) << 16) | ((minor) << 8) | (patch))
