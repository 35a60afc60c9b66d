/* SPDX-License-Identifier: MIT */

#ifndef TEXTDES_TEXTDES_C_H
#define TEXTDES_TEXTDES_C_H

/// @file textdes_c.h
/// @brief The reporting API as plain C99, for every other compiler and
/// language: MSVC, C#, Python, Delphi, Rust.
///
/// The same ciphertexts as textdes.h, from the same library. Texts are UTF-8,
/// checked as RFC 3629 has it, which encodes no surrogate: a text here holds
/// no lone one, so TEXTDES_NOT_UTF16 never comes from this interface. Byte
/// buffers and texts come with their sizes in bytes; paths are UTF-8 and
/// end with a zero byte. Every function returns a textdes_status and never
/// lets an exception out. A result is a buffer that the library allocates,
/// with a zero byte after its last one, and that the caller hands back to
/// textdes_free(). Every function may be called from any thread; one key may
/// serve several threads at once.
///
/// The padding check is not authentication: see textdes.h.
///
/// @code{.c}
/// textdes_key* key;
/// char* base64;
/// if (textdes_key_from_text("8bytekey", 8, "initvect", 8, &key) == TEXTDES_OK) {
///     textdes_status status = textdes_encrypt_text(key, NULL, "Hello", 5, &base64, NULL);
///     if (status == TEXTDES_OK)
///         puts(base64); /* 8SoGNgjKSVI= */
///     else
///         fprintf(stderr, "%s\n", textdes_status_text(status));
///     textdes_free(base64);
///     textdes_key_free(key);
/// }
/// @endcode

#include <textdes/textdes_export.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// @brief What kept an operation from its result. The values from 0 up are
/// those of textdes::Status; the negative ones are this interface's own.
typedef enum textdes_status {
    TEXTDES_OK = 0,                          ///< no error
    TEXTDES_NOT_BASE64 = 1,                  ///< the ciphertext is not Base64
    TEXTDES_PASSPHRASE_FORMAT = 2,           ///< OpenSSL's "Salted__" format, for a key and IV
    TEXTDES_NOT_WHOLE_BLOCKS = 3,            ///< the ciphertext is no whole number of blocks
    TEXTDES_BAD_PADDING = 4,                 ///< a wrong key or IV, or a damaged ciphertext
    TEXTDES_NOT_UTF8 = 5,                    ///< a plaintext taken or asked for as text is not UTF-8
    TEXTDES_KEY_LENGTH = 6,                  ///< a key is not 8, 16 or 24 bytes long
    TEXTDES_IV_LENGTH = 7,                   ///< an IV is not 8 bytes long
    TEXTDES_INPUT_NOT_FOUND = 8,             ///< the input file does not exist
    TEXTDES_INPUT_IS_FOLDER = 9,             ///< the input is a folder
    TEXTDES_INPUT_NOT_PERMITTED = 10,        ///< the input may not be read
    TEXTDES_INPUT_TOO_LARGE = 11,            ///< past what the library can hold or encode
    TEXTDES_INPUT_READ_ERROR = 12,           ///< the input could not be read
    TEXTDES_OUTPUT_NOT_WRITABLE = 13,        ///< the output could not be written
    TEXTDES_OUTPUT_IS_INPUT = 14,            ///< the output path names the input file
    TEXTDES_PLAINTEXT_NOT_WHOLE_BLOCKS = 15, ///< without padding, a plaintext must be whole blocks
    TEXTDES_NOT_SALTED = 16,                 ///< a passphrase's ciphertext lacks "Salted__" and a salt
    TEXTDES_ITERATION_COUNT = 17,            ///< PBKDF2 takes 1 iteration or more
    TEXTDES_CANCELLED = 18,                  ///< stopped (never by this interface, which has no callback)
    TEXTDES_MULTIPLE_LINKS = 19,             ///< the output has other names, which would keep the old bytes
    TEXTDES_EMPTY_CIPHERTEXT = 20,           ///< no ciphertext at all, where padding always adds a block
    TEXTDES_DANGLING_LINK = 21,              ///< the output is a symbolic link to nothing
    TEXTDES_ENCODING_NOT_TEXT = 22,          ///< raw bytes asked of a text operation
    TEXTDES_NOT_HEX = 23,                    ///< the ciphertext is not hex
    TEXTDES_SALT_LENGTH = 24,                ///< a salt given is not 8 bytes long
    TEXTDES_NOT_UTF16 = 25,                  ///< a text holds a lone surrogate (textdes.h; never here)
    TEXTDES_INVALID_ARGUMENT = -1,           ///< a null pointer, an unknown option, a path not UTF-8
    TEXTDES_OUT_OF_MEMORY = -2,              ///< the library could not allocate what it needed
    TEXTDES_INTERNAL_ERROR = -3              ///< anything else that went wrong inside
} textdes_status;

/// @brief The chaining mode: CBC (the default) or ECB, which never reads the IV.
typedef enum textdes_mode { TEXTDES_CBC = 0, TEXTDES_ECB = 1 } textdes_mode;

/// @brief The padding: PKCS#5 (the default), zero bytes (nothing added to
/// whole blocks), 0x80 then zero bytes, none (a plaintext of whole 8-byte
/// blocks), ANSI X9.23 (zero bytes then their count) or ISO 10126 (random
/// bytes then their count). Zero and no padding cannot be checked, so only
/// the others give TEXTDES_BAD_PADDING.
typedef enum textdes_padding {
    TEXTDES_PKCS5 = 0,
    TEXTDES_ZERO_PADDING = 1,
    TEXTDES_BIT_PADDING = 2,
    TEXTDES_NO_PADDING = 3,
    TEXTDES_X923_PADDING = 4,
    TEXTDES_ISO10126_PADDING = 5
} textdes_padding;

/// @brief How the ciphertext is written and read: Base64 on one line (the
/// default), Base64 in lines of 64 (`openssl enc -a`), URL-safe Base64
/// (without "=", read with or without), hex (lower case, read in either), or
/// the raw bytes (`openssl enc` without -a).
typedef enum textdes_encoding {
    TEXTDES_BASE64 = 0,
    TEXTDES_BASE64_LINES = 1,
    TEXTDES_BASE64_URL = 2,
    TEXTDES_HEX = 3,
    TEXTDES_RAW = 4
} textdes_encoding;

/// @brief The mode, the padding and the encoding of an operation. A null
/// pointer in its place means CBC with PKCS#5 padding and one line of
/// Base64, as the DES class has them; so does a struct of zeros.
///
/// The reserved room is for the fields of a later 0.x, with zero meaning
/// what this version does: zero it (`= {0}`, or name the fields you set, as
/// `{.mode = TEXTDES_ECB}`), since a slot that is not zero gives
/// TEXTDES_INVALID_ARGUMENT.
typedef struct textdes_options {
    int mode;                   ///< a textdes_mode
    int padding;                ///< a textdes_padding
    int encoding;               ///< a textdes_encoding
    int reserved[3];            ///< zero
    void* reserved_pointers[2]; ///< null pointers
} textdes_options;

/// @brief How `openssl enc` derives a key and IV from a passphrase.
typedef enum textdes_derivation { TEXTDES_PBKDF2 = 0, TEXTDES_BYTES_TO_KEY = 1 } textdes_derivation;

/// @brief The hash of the derivation, as `openssl enc -md` names it.
typedef enum textdes_digest {
    TEXTDES_SHA256 = 0, ///< OpenSSL's default
    TEXTDES_MD5 = 1,
    TEXTDES_SHA1 = 2,
    TEXTDES_SHA224 = 3,
    TEXTDES_SHA384 = 4,
    TEXTDES_SHA512 = 5
} textdes_digest;

/// @brief A passphrase's derivation and salt. A null pointer in its place
/// means PBKDF2 with SHA-256 and 10000 iterations and a fresh salt each
/// time, as `openssl enc -pbkdf2` has it. The reserved room is zero, as in
/// textdes_options (TEXTDES_INVALID_ARGUMENT otherwise).
typedef struct textdes_passphrase_options {
    int derivation;   ///< a textdes_derivation
    int digest;       ///< a textdes_digest
    int iterations;   ///< PBKDF2's, 1 or more
    const void* salt; ///< 8 bytes for every encryption (`-S`), or a null pointer for a fresh salt
    size_t salt_size; ///< 8, or 0 with a null salt
    int nosalt;       ///< nonzero: no "Salted__" header and no salt (`-nosalt`); the salt is not read
    int reserved[3];  ///< zero
    void* reserved_pointers[2]; ///< null pointers
} textdes_passphrase_options;

/// @brief A key and an IV, made by a textdes_key_from_ function and released
/// by textdes_key_free(), which clears its bytes.
typedef struct textdes_key textdes_key;

/// @brief A key of raw bytes, as `openssl enc -K ... -iv ...` takes them in
/// hex: 8 (DES), 16 (two-key) or 24 bytes (three-key Triple-DES), and an IV
/// of 8.
/// @param key the key's bytes
/// @param key_size their number
/// @param iv the IV's bytes
/// @param iv_size their number
/// @param[out] made the key, or a null pointer when the status is not TEXTDES_OK
/// @return TEXTDES_KEY_LENGTH or TEXTDES_IV_LENGTH for other sizes
///
/// @code{.c}
/// /* openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 */
/// const unsigned char bytes[8] = {0x38, 0x62, 0x79, 0x74, 0x65, 0x6b, 0x65, 0x79};
/// textdes_key* key;
/// textdes_status status = textdes_key_from_bytes(bytes, 8, "initvect", 8, &key);
/// /* ... */
/// textdes_key_free(key); /* a null pointer, where it failed, is fine */
/// @endcode
TEXTDES_EXPORT textdes_status textdes_key_from_bytes(const void* key, size_t key_size, const void* iv,
                                                     size_t iv_size, textdes_key** made);

/// @brief A key as the DES class takes its texts: each text's local 8-bit
/// form, as many bytes as it has UTF-16 code units, zero bytes after them up
/// to 8; 16 or more units make two-key, 24 or more three-key Triple-DES.
/// @param key the key text, UTF-8
/// @param key_size its size in bytes
/// @param iv the IV text, UTF-8
/// @param iv_size its size in bytes
/// @param[out] made the key, or a null pointer when the status is not TEXTDES_OK
/// @return TEXTDES_INVALID_ARGUMENT for a text that is not UTF-8
TEXTDES_EXPORT textdes_status textdes_key_from_text(const char* key, size_t key_size, const char* iv,
                                                    size_t iv_size, textdes_key** made);

/// @brief A passphrase, for OpenSSL's format: "Salted__", an 8-byte salt,
/// then the ciphertext, with the key and IV derived from the passphrase and
/// the salt as `openssl enc` derives them. Encryption draws a fresh salt each
/// time. PBKDF2 with 10000 iterations costs some milliseconds a call.
/// @param passphrase the passphrase's bytes
/// @param passphrase_size their number
/// @param key_size 8 (des), 16 (des-ede) or 24 (des-ede3)
/// @param options the derivation, or a null pointer for the default
/// @param[out] made the key, or a null pointer when the status is not TEXTDES_OK
/// @return TEXTDES_KEY_LENGTH for another key_size, TEXTDES_ITERATION_COUNT
/// for fewer than 1 PBKDF2 iteration
///
/// @code{.c}
/// /* openssl enc -d -des-ede3-cbc -pbkdf2 -pass pass:secret -a -A decrypts it */
/// textdes_key* key;
/// char* base64;
/// if (textdes_key_from_passphrase("secret", 6, 24, NULL, &key) == TEXTDES_OK
///     && textdes_encrypt_text(key, NULL, "Hello", 5, &base64, NULL) == TEXTDES_OK) {
///     puts(base64); /* U2FsdGVkX1... */
///     textdes_free(base64);
/// }
/// textdes_key_free(key);
/// @endcode
TEXTDES_EXPORT textdes_status textdes_key_from_passphrase(const void* passphrase, size_t passphrase_size,
                                                          int key_size,
                                                          const textdes_passphrase_options* options,
                                                          textdes_key** made);

/// @brief Clears and releases a key; a null pointer is ignored.
/// @param key the key
TEXTDES_EXPORT void textdes_key_free(textdes_key* key);

/// @brief The ciphertext of bytes in the options' encoding (one line of
/// Base64 by default; raw bytes too). No bytes give the one block of padding
/// that OpenSSL writes for them.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param plaintext the bytes (may be null when plaintext_size is 0)
/// @param plaintext_size their number
/// @param[out] ciphertext the ciphertext, for textdes_free()
/// @param[out] ciphertext_size its size in bytes, or a null pointer
/// @return TEXTDES_PLAINTEXT_NOT_WHOLE_BLOCKS without padding and whole
/// blocks; TEXTDES_INPUT_TOO_LARGE at once, before the plaintext is read,
/// when the ciphertext in the encoding would pass what the library holds
/// (under Qt 5 about 1.5 GiB of plaintext for Base64, 1 GiB for hex: see
/// the manual)
TEXTDES_EXPORT textdes_status textdes_encrypt_bytes(const textdes_key* key, const textdes_options* options,
                                                    const void* plaintext, size_t plaintext_size,
                                                    char** ciphertext, size_t* ciphertext_size);

/// @brief As textdes_encrypt_bytes(), for a text that must be UTF-8, and a
/// ciphertext that is text.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param plaintext the text, UTF-8
/// @param plaintext_size its size in bytes
/// @param[out] ciphertext the Base64 text, for textdes_free()
/// @param[out] ciphertext_size its size in bytes, or a null pointer
/// @return TEXTDES_NOT_UTF8 for a plaintext that is not UTF-8;
/// TEXTDES_ENCODING_NOT_TEXT for TEXTDES_RAW, which gives no text
TEXTDES_EXPORT textdes_status textdes_encrypt_text(const textdes_key* key, const textdes_options* options,
                                                   const char* plaintext, size_t plaintext_size,
                                                   char** ciphertext, size_t* ciphertext_size);

/// @brief The plaintext bytes of a ciphertext in the options' encoding, read
/// strictly: for a text, white space around it and line breaks inside are
/// ignored, nothing else outside the alphabet is. An empty ciphertext gives TEXTDES_EMPTY_CIPHERTEXT under
/// a padding that adds bytes, no bytes without padding.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param ciphertext the Base64 text
/// @param ciphertext_size its size in bytes
/// @param[out] plaintext the bytes, for textdes_free(), which clears them
/// @param[out] plaintext_size their number, or a null pointer
/// @return TEXTDES_BAD_PADDING for a wrong key (about one wrong key in 256
/// gives TEXTDES_OK and other bytes)
TEXTDES_EXPORT textdes_status textdes_decrypt_bytes(const textdes_key* key, const textdes_options* options,
                                                    const char* ciphertext, size_t ciphertext_size,
                                                    unsigned char** plaintext, size_t* plaintext_size);

/// @brief As textdes_decrypt_bytes(), for a ciphertext that is text and a
/// plaintext that must be UTF-8.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param ciphertext the Base64 text
/// @param ciphertext_size its size in bytes
/// @param[out] plaintext the text, UTF-8, for textdes_free(), which clears it
/// @param[out] plaintext_size its size in bytes, or a null pointer
/// @return TEXTDES_NOT_UTF8 for a plaintext that is not UTF-8;
/// TEXTDES_ENCODING_NOT_TEXT for TEXTDES_RAW, whose ciphertext is no text
///
/// @code{.c}
/// textdes_key* key;
/// char* text;
/// size_t size;
/// if (textdes_key_from_text("8bytekey", 8, "initvect", 8, &key) == TEXTDES_OK) {
///     if (textdes_decrypt_text(key, NULL, "8SoGNgjKSVI=", 12, &text, &size) == TEXTDES_OK)
///         printf("%.*s\n", (int)size, text); /* Hello */
///     textdes_free(text);
///     textdes_key_free(key);
/// }
/// @endcode
TEXTDES_EXPORT textdes_status textdes_decrypt_text(const textdes_key* key, const textdes_options* options,
                                                   const char* ciphertext, size_t ciphertext_size,
                                                   char** plaintext, size_t* plaintext_size);

/// @brief The results of a list function: one per element, in order, all
/// in one allocation that textdes_results_free() clears and releases.
typedef struct textdes_results {
    size_t count;             ///< the number of elements
    textdes_status* statuses; ///< each element's status, as its one-element function gives it
    unsigned char** data; ///< each element's result, a zero byte after it; a null pointer unless TEXTDES_OK
    size_t* sizes;        ///< each result's size in bytes, 0 unless TEXTDES_OK
} textdes_results;

/// @brief Many byte arrays under one key, each encrypted as
/// textdes_encrypt_bytes() encrypts it, its status and ciphertext those that
/// function gives for it. The blocks of all elements are enciphered in one
/// run of the engine, the key schedule built once (see encryptTexts in
/// textdes.h, which this calls, for what runs in constant time); a
/// passphrase key goes one element at a time, each with its own salt.
/// @param key the key
/// @param options the mode, padding and encoding, or a null pointer for the default
/// @param count the number of elements
/// @param plaintexts `count` pointers to the elements' bytes (one may be null where its size is 0)
/// @param plaintext_sizes `count` sizes
/// @param ivs a null pointer for the key's IV, or `count` pointers to 8 bytes
/// each, one IV per element (CBC only: under ECB or with a passphrase key
/// every element gives TEXTDES_IV_LENGTH)
/// @param[out] results the results, for textdes_results_free()
/// @return TEXTDES_OK when each element has its status in the results;
/// TEXTDES_INVALID_ARGUMENT for a null key, results or array, or unknown
/// options, and then no results; an element whose pointer is null with a
/// size gives TEXTDES_INVALID_ARGUMENT alone
///
/// @code{.c}
/// const char* texts[3] = {"Hello", "", "World"};
/// const size_t sizes[3] = {5, 0, 5};
/// textdes_key* key;
/// textdes_results* sealed;
/// if (textdes_key_from_text("8bytekey", 8, "initvect", 8, &key) == TEXTDES_OK) {
///     if (textdes_encrypt_texts(key, NULL, 3, texts, sizes, NULL, &sealed) == TEXTDES_OK) {
///         for (size_t i = 0; i < sealed->count; ++i)
///             if (sealed->statuses[i] == TEXTDES_OK)
///                 puts((const char*)sealed->data[i]); /* 8SoGNgjKSVI= first */
///         textdes_results_free(sealed);
///     }
///     textdes_key_free(key);
/// }
/// @endcode
TEXTDES_EXPORT textdes_status textdes_encrypt_byte_arrays(
    const textdes_key* key, const textdes_options* options, size_t count, const void* const* plaintexts,
    const size_t* plaintext_sizes, const unsigned char* const* ivs, textdes_results** results);

/// @brief As textdes_encrypt_byte_arrays(), each element a text encrypted as
/// textdes_encrypt_text() encrypts it (TEXTDES_NOT_UTF8 for one that is not
/// UTF-8, TEXTDES_ENCODING_NOT_TEXT for all under TEXTDES_RAW).
TEXTDES_EXPORT textdes_status textdes_encrypt_texts(const textdes_key* key, const textdes_options* options,
                                                    size_t count, const char* const* plaintexts,
                                                    const size_t* plaintext_sizes,
                                                    const unsigned char* const* ivs,
                                                    textdes_results** results);

/// @brief Many ciphertexts under one key, each decrypted as
/// textdes_decrypt_bytes() decrypts it: a damaged element fails alone (see
/// textdes_encrypt_byte_arrays() for the arguments, the IVs and the return).
TEXTDES_EXPORT textdes_status textdes_decrypt_byte_arrays(
    const textdes_key* key, const textdes_options* options, size_t count, const char* const* ciphertexts,
    const size_t* ciphertext_sizes, const unsigned char* const* ivs, textdes_results** results);

/// @brief As textdes_decrypt_byte_arrays(), each plaintext a text as
/// textdes_decrypt_text() gives it (TEXTDES_NOT_UTF8 for one that is not UTF-8).
TEXTDES_EXPORT textdes_status textdes_decrypt_texts(const textdes_key* key, const textdes_options* options,
                                                    size_t count, const char* const* ciphertexts,
                                                    const size_t* ciphertext_sizes,
                                                    const unsigned char* const* ivs,
                                                    textdes_results** results);

/// @brief Clears and releases the results of a list function, every
/// element's bytes with them; a null pointer is ignored.
/// @param results the results
TEXTDES_EXPORT void textdes_results_free(textdes_results* results);

/// @brief Writes the Base64 ciphertext of a file's bytes, with no line break.
/// The output is replaced only once written whole; the same file twice gives
/// TEXTDES_OUTPUT_IS_INPUT.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param input_path the plaintext file, UTF-8
/// @param output_path the ciphertext file, UTF-8, or a null pointer to
/// encrypt the input in place
/// @return the input's or the output's status when either fails
///
/// @code{.c}
/// const textdes_options ecb = {.mode = TEXTDES_ECB, .padding = TEXTDES_PKCS5, .encoding = TEXTDES_HEX};
/// textdes_key* key;
/// if (textdes_key_from_text("8bytekey", 8, "", 0, &key) == TEXTDES_OK) {
///     textdes_status status = textdes_encrypt_file(key, &ecb, "notes.txt", "notes.hex");
///     if (status != TEXTDES_OK)
///         fprintf(stderr, "notes.txt: %s\n", textdes_status_text(status));
///     textdes_key_free(key);
/// }
/// @endcode
TEXTDES_EXPORT textdes_status textdes_encrypt_file(const textdes_key* key, const textdes_options* options,
                                                   const char* input_path, const char* output_path);

/// @brief Writes the plaintext bytes of a Base64 ciphertext file (white
/// space and a UTF-8 byte-order mark allowed; with a passphrase key also
/// OpenSSL's binary form). The output is replaced only once written whole.
/// @param key the key
/// @param options the mode and padding, or a null pointer for CBC and PKCS#5
/// @param input_path the ciphertext file, UTF-8
/// @param output_path the plaintext file, UTF-8
/// @return the input's or the output's status when either fails
TEXTDES_EXPORT textdes_status textdes_decrypt_file(const textdes_key* key, const textdes_options* options,
                                                   const char* input_path, const char* output_path);

/// @brief Clears and releases a result of this interface; a null pointer is
/// ignored.
/// @param result the buffer
TEXTDES_EXPORT void textdes_free(void* result);

/// @brief A status in a few words, UTF-8, owned by the library and never
/// released: "no error" for TEXTDES_OK, "unknown status" for any other int,
/// which a caller in another language may pass (a status of a later
/// version, for instance).
/// @param status the status
/// @return the text
TEXTDES_EXPORT const char* textdes_status_text(textdes_status status);

/// @brief The library's version, "major.minor.patch".
/// @return the text, owned by the library
TEXTDES_EXPORT const char* textdes_version(void);

#ifdef __cplusplus
}
#endif

#endif /* TEXTDES_TEXTDES_C_H */
