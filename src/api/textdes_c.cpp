// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include "api/key_access_p.h"
#include "api/status_texts_p.h"
#include "api/textdes_c_p.h"
#include "core/memory/secure_zero.h"
#include "core/text/utf8_check.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

using namespace textdes::c_interface;

namespace {

// Gives C callers single-message, file and key functions over the C++ textdes API, turning sizes,
// pointers and option structs into Qt types and C++ results into status codes. A key handle comes
// first, from bytes, texts or a passphrase; the encrypt and decrypt functions then borrow it until
// textdes_key_free. The byte and text functions share encrypted and decrypted, the file functions
// share onFiles, and a Form or a lambda carries what differs. Results leave through handOut in a
// block that only textdes_free can release, since the pointer given out lies past a hidden header.
constexpr int lastStatus = static_cast<int>(textdes::Status::NotUtf16);

// The C constants and textdes::Status must keep the same numbers, since statusTexts is indexed by
// the C value. A status appended to the C++ enum has to be named in lastStatus as well, or its
// number falls above the range that textdes_status_text looks up.
static_assert(TEXTDES_NOT_UTF16 == lastStatus, "the C statuses follow textdes::Status");
// These samples from inside the range catch a reordering that leaves the last number unchanged.
static_assert(TEXTDES_SALT_LENGTH == static_cast<int>(textdes::Status::SaltLength));
static_assert(TEXTDES_NOT_HEX == static_cast<int>(textdes::Status::NotHex));
static_assert(TEXTDES_BAD_PADDING == static_cast<int>(textdes::Status::BadPadding));
static_assert(TEXTDES_OUTPUT_IS_INPUT == static_cast<int>(textdes::Status::OutputIsInput));

// A result's buffer: its size stored before it, so that textdes_free can
// clear it whole. The header keeps the bytes as aligned as malloc's.
struct alignas(std::max_align_t) ResultHeader {
    // Counts the bytes after the header, including the terminating zero, but not the header
    // itself.
    std::size_t size;
};

// Copies size bytes into a new block and passes ownership to the caller. For 5 bytes it allocates
// the header plus 6, stores 6 in the header, puts the terminator at data[5] and reports 5. On
// failure neither *result nor *resultSize is written, so a caller of this function must have set
// *result to null beforehand.
template <typename Char>
textdes_status handOut(const char* bytes, std::size_t size, Char** result, std::size_t* resultSize)
{
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(ResultHeader) + size + 1));
    if (block == nullptr)
        return TEXTDES_OUT_OF_MEMORY;
    reinterpret_cast<ResultHeader*>(block)->size = size + 1;
    unsigned char* data = block + sizeof(ResultHeader);
    // An empty result may come with a null source pointer, which memcpy does not accept even for
    // zero bytes.
    if (size != 0)
        std::memcpy(data, bytes, size);
    // The terminator lets a C caller read a text result as a string. It is not part of the
    // reported size, and binary results may hold zeros before it.
    data[size] = 0;
    *result = reinterpret_cast<Char*>(data);
    // The size is optional: a caller that relies on the terminator can pass null.
    if (resultSize != nullptr)
        *resultSize = size;
    return TEXTDES_OK;
}

// Strict UTF-8 as text, a leading U+FEFF kept as a character, as the
// reporting API reads its texts (QString::fromUtf8 alone drops one).
std::optional<QString> utf8Text(const char* text, std::size_t size)
{
    // Returns an empty text, not nullopt, so that callers can tell empty input from malformed
    // input. It also keeps a null pointer with size 0 away from the calls below.
    if (size == 0)
        return QString();
    // The check has to come before fromUtf8, which replaces malformed sequences instead of
    // reporting them.
    if (!textdes::isUtf8(text, size))
        return std::nullopt;
    // Leading marks are counted, skipped and put back by hand. The bytes EF BB BF 41 give marks 1
    // and start 3, so fromUtf8 sees only "A" and the result is U+FEFF followed by "A".
    const std::size_t marks = textdes::leadingByteOrderMarks(text, size);
    const std::size_t start = marks * textdes::utf8ByteOrderMarkSize;
    QString made = QString::fromUtf8(text + start, static_cast<qsizetype>(size - start));
    if (marks != 0)
        made.prepend(QString(static_cast<qsizetype>(marks), QChar(0xFEFF)));
    return made;
}

// Gives nullopt both for a null path and for one that is not UTF-8; a caller to whom the two
// differ must look at the pointer itself. The path must end in a zero, as its length comes from
// strlen.
std::optional<QString> pathOf(const char* path)
{
    if (path == nullptr)
        return std::nullopt;
    return utf8Text(path, std::strlen(path));
}

// The last step of the three key functions. A key whose status is not Ok is dropped and its status
// returned, so a handle given out holds a key that was made successfully. *made is assigned only
// after the allocation, and stays null if that throws.
textdes_status madeKey(textdes::Key key, textdes_key** made)
{
    if (key.status() != textdes::Status::Ok)
        return cStatus(key.status());
    *made = new textdes_key{std::move(key)};
    return TEXTDES_OK;
}

// Whether a text operation was asked for the raw encoding, which gives no text.
enum class Form { Bytes, Text };

// Bytes may be encrypted to or decrypted from the raw encoding; only the text form is turned away.
bool refused(Form form, const textdes::Options& options)
{
    return form == Form::Text && options.encoding == textdes::Encoding::Raw;
}

// Every check comes before the plaintext is read: a plaintext too large for
// its result is refused at once, not after its copies have been made.
textdes_status encrypted(const textdes_key* key, const textdes_options* options, const void* plaintext,
                         std::size_t plaintextSize, char** ciphertext, std::size_t* ciphertextSize, Form form)
{
    // The result pointer is checked and cleared before anything else, so every later return leaves
    // the caller with null and not with a stale pointer. *ciphertextSize is written only on
    // success.
    if (ciphertext == nullptr)
        return TEXTDES_INVALID_ARGUMENT;
    *ciphertext = nullptr;
    const std::optional<textdes::Options> chosen = optionsOf(options);
    // Past this line *chosen may be dereferenced and key->key used, which the checks below rely
    // on.
    if (key == nullptr || !chosen || !readable(plaintext, plaintextSize))
        return TEXTDES_INVALID_ARGUMENT;
    if (refused(form, *chosen))
        return TEXTDES_ENCODING_NOT_TEXT;
    // Must come before viewOf, which is given the size as it stands.
    if (!fits(plaintextSize))
        return TEXTDES_INPUT_TOO_LARGE;
    // Works from the size, key and options alone, so a refusal here costs no pass over the
    // plaintext.
    if (const textdes::Outcome<> fit = textdes::encryptionFits(key->key, plaintextSize, *chosen); !fit.ok())
        return cStatus(fit.status);
    // A UTF-8 text's ciphertext is that of its bytes: checked, then
    // encrypted as they stand.
    if (form == Form::Text && !textdes::isUtf8(static_cast<const char*>(plaintext), plaintextSize))
        return TEXTDES_NOT_UTF8;
    const textdes::BytesResult result
        = textdes::encryptToBytes(key->key, viewOf(plaintext, plaintextSize), *chosen);
    if (!result)
        return cStatus(result.status);
    return handOut(result.bytes.constData(), static_cast<std::size_t>(result.bytes.size()), ciphertext,
                   ciphertextSize);
}

// Shares the argument checks, the hand-out and the clearing between bytes and text. Char is the
// type of the caller's result, unsigned char or char. The operation fills bytes and returns a
// status; when that status is not TEXTDES_OK nothing is handed out, so an operation that rejects
// plaintext it has already produced must clear it itself.
template <typename Char, typename Operation>
textdes_status decrypted(const textdes_key* key, const textdes_options* options, const char* ciphertext,
                         std::size_t ciphertextSize, Char** plaintext, std::size_t* plaintextSize, Form form,
                         Operation&& operation)
{
    if (plaintext == nullptr)
        return TEXTDES_INVALID_ARGUMENT;
    *plaintext = nullptr;
    const std::optional<textdes::Options> chosen = optionsOf(options);
    if (key == nullptr || !chosen || !readable(ciphertext, ciphertextSize))
        return TEXTDES_INVALID_ARGUMENT;
    if (refused(form, *chosen))
        return TEXTDES_ENCODING_NOT_TEXT;
    if (!fits(ciphertextSize))
        return TEXTDES_INPUT_TOO_LARGE;
    const QByteArray text = viewOf(ciphertext, ciphertextSize);
    QByteArray bytes;
    const textdes_status status = operation(key->key, text, *chosen, bytes);
    if (status != TEXTDES_OK)
        return status;
    // The status is kept instead of returned at once, so that the plaintext is cleared even when
    // the allocation fails.
    const textdes_status handed
        = handOut(bytes.constData(), static_cast<std::size_t>(bytes.size()), plaintext, plaintextSize);
    // Must follow handOut, which copies from bytes, and come before bytes goes out of scope and
    // gives up its storage. The caller's copy is cleared later, by textdes_free.
    textdes::secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return handed;
}

// Runs a file operation once key, options and paths have been checked. The operation gets an empty
// optional when the caller gave no output path, which is possible only when outputNeeded is false.
template <typename Operation>
textdes_status onFiles(const textdes_key* key, const textdes_options* options, const char* inputPath,
                       const char* outputPath, bool outputNeeded, Operation&& operation)
{
    const std::optional<textdes::Options> chosen = optionsOf(options);
    const std::optional<QString> input = pathOf(inputPath);
    const std::optional<QString> output = outputPath == nullptr ? std::nullopt : pathOf(outputPath);
    // An empty output has two causes that must be kept apart: a null outputPath means none was
    // given, while a non-null one means the path is not UTF-8. The second is refused even where
    // the output is optional, so that a bad path is not taken for an absent one.
    if (key == nullptr || !chosen || !input || (outputPath != nullptr && !output)
        || (outputNeeded && outputPath == nullptr))
        return TEXTDES_INVALID_ARGUMENT;
    return cStatus(operation(key->key, *input, output, *chosen).status);
}

// The status texts as UTF-8, made once and kept for the program's life;
// untranslated, as a C caller's texts are the same in every program.
const std::array<std::string, lastStatus + 1>& statusTexts()
{
    // A function-local static is initialised once even when several threads arrive together. If
    // building a string throws, the static stays uninitialised and the next call tries again. As
    // the array is const afterwards, the c_str pointers given to callers stay valid.
    static const std::array<std::string, lastStatus + 1> texts = [] {
        std::array<std::string, lastStatus + 1> made;
        for (int status = 0; status <= lastStatus; ++status)
            made[static_cast<std::size_t>(status)]
                = textdes::untranslatedStatusText(static_cast<textdes::Status>(status));
        return made;
    }();
    return texts;
}

} // namespace

extern "C" {

textdes_status textdes_key_from_bytes(const void* key, size_t key_size, const void* iv, size_t iv_size,
                                      textdes_key** made)
{
    return guarded([&] {
        if (made == nullptr)
            return TEXTDES_INVALID_ARGUMENT;
        *made = nullptr;
        if (!readable(key, key_size) || !readable(iv, iv_size))
            return TEXTDES_INVALID_ARGUMENT;
        // Only these exact lengths pass, which also bounds the size, so no fits check is needed
        // before viewOf. With both lengths wrong the caller hears about the key first.
        if (key_size != 8 && key_size != 16 && key_size != 24)
            return TEXTDES_KEY_LENGTH;
        if (iv_size != 8)
            return TEXTDES_IV_LENGTH;
        return madeKey(textdes::Key::fromBytes(viewOf(key, key_size), viewOf(iv, iv_size)), made);
    });
}

textdes_status textdes_key_from_text(const char* key, size_t key_size, const char* iv, size_t iv_size,
                                     textdes_key** made)
{
    return guarded([&] {
        if (made == nullptr)
            return TEXTDES_INVALID_ARGUMENT;
        *made = nullptr;
        if (!readable(key, key_size) || !readable(iv, iv_size))
            return TEXTDES_INVALID_ARGUMENT;
        // Must precede utf8Text, which casts the size to qsizetype.
        if (!fits(key_size) || !fits(iv_size))
            return TEXTDES_INPUT_TOO_LARGE;
        std::optional<QString> keyText = utf8Text(key, key_size);
        std::optional<QString> ivText = utf8Text(iv, iv_size);
        // Malformed text is reported as an invalid argument, not as TEXTDES_NOT_UTF8, which here
        // stands for message texts; the wording in textdes_status_text says so.
        if (!keyText || !ivText)
            return TEXTDES_INVALID_ARGUMENT;
        textdes::Key fromText = textdes::Key::fromText(*keyText, *ivText);
        // The texts are the key's: cleared before their storage goes.
        keyText->fill(QChar());
        ivText->fill(QChar());
        return madeKey(std::move(fromText), made);
    });
}

textdes_status textdes_key_from_passphrase(const void* passphrase, size_t passphrase_size, int key_size,
                                           const textdes_passphrase_options* options, textdes_key** made)
{
    return guarded([&] {
        if (made == nullptr)
            return TEXTDES_INVALID_ARGUMENT;
        *made = nullptr;
        if (!readable(passphrase, passphrase_size))
            return TEXTDES_INVALID_ARGUMENT;
        if (!fits(passphrase_size))
            return TEXTDES_INPUT_TOO_LARGE;
        // With null options these defaults are used unchanged.
        textdes::PassphraseOptions chosen;
        if (options != nullptr) {
            // The digest range is checked here because the value becomes an array index below, and
            // the salt's size because it is cast to int.
            if ((options->derivation != TEXTDES_PBKDF2 && options->derivation != TEXTDES_BYTES_TO_KEY)
                || options->digest < TEXTDES_SHA256 || options->digest > TEXTDES_SHA512
                || !readable(options->salt, options->salt_size) || !fits(options->salt_size)
                || !reservedZero(*options))
                return TEXTDES_INVALID_ARGUMENT;
            chosen.derivation = options->derivation == TEXTDES_PBKDF2 ? textdes::Derivation::Pbkdf2
                                                                      : textdes::Derivation::BytesToKey;
            // The order must follow the C digest constants from TEXTDES_SHA256 to TEXTDES_SHA512,
            // since the constant itself is the index. A digest added to the C enum needs its entry
            // at the same place and a wider range check above.
            constexpr std::array<textdes::Digest, 6> digests
                = {textdes::Digest::Sha256, textdes::Digest::Md5,    textdes::Digest::Sha1,
                   textdes::Digest::Sha224, textdes::Digest::Sha384, textdes::Digest::Sha512};
            chosen.digest = digests[static_cast<std::size_t>(options->digest)];
            // Neither the iterations nor key_size is checked here; a refusal by fromPassphrase
            // reaches the caller as the key's status, through madeKey.
            chosen.iterations = options->iterations;
            // This constructor copies the salt, so chosen does not depend on the caller's buffer.
            chosen.salt
                = QByteArray(static_cast<const char*>(options->salt), static_cast<int>(options->salt_size));
            // The C field is negative, so a zeroed struct means salted.
            chosen.salted = options->nosalt == 0;
        }
        // fromPassphrase keeps its own copy, cleared when the key goes.
        return madeKey(textdes::Key::fromPassphrase(viewOf(passphrase, passphrase_size), key_size, chosen),
                       made);
    });
}

// Null is accepted, as delete ignores it. Results already handed out do not depend on the key and
// are released on their own.
void textdes_key_free(textdes_key* key)
{
    delete key;
}

textdes_status textdes_encrypt_bytes(const textdes_key* key, const textdes_options* options,
                                     const void* plaintext, size_t plaintext_size, char** ciphertext,
                                     size_t* ciphertext_size)
{
    return guarded([&] {
        return encrypted(key, options, plaintext, plaintext_size, ciphertext, ciphertext_size, Form::Bytes);
    });
}

textdes_status textdes_encrypt_text(const textdes_key* key, const textdes_options* options,
                                    const char* plaintext, size_t plaintext_size, char** ciphertext,
                                    size_t* ciphertext_size)
{
    return guarded([&] {
        return encrypted(key, options, plaintext, plaintext_size, ciphertext, ciphertext_size, Form::Text);
    });
}

textdes_status textdes_decrypt_bytes(const textdes_key* key, const textdes_options* options,
                                     const char* ciphertext, size_t ciphertext_size,
                                     unsigned char** plaintext, size_t* plaintext_size)
{
    return guarded([&] {
        return decrypted(
            key, options, ciphertext, ciphertext_size, plaintext, plaintext_size, Form::Bytes,
            [](const textdes::Key& k, const QByteArray& text, const textdes::Options& o, QByteArray& bytes) {
                textdes::BytesResult result = textdes::decryptFromBytes(k, text, o);
                // Swapping moves the plaintext without copying it, so the buffer that decrypted
                // clears is the one that held it.
                bytes.swap(result.bytes);
                return cStatus(result.status);
            });
    });
}

textdes_status textdes_decrypt_text(const textdes_key* key, const textdes_options* options,
                                    const char* ciphertext, size_t ciphertext_size, char** plaintext,
                                    size_t* plaintext_size)
{
    return guarded([&] {
        return decrypted(
            key, options, ciphertext, ciphertext_size, plaintext, plaintext_size, Form::Text,
            [](const textdes::Key& k, const QByteArray& text, const textdes::Options& o, QByteArray& bytes) {
                textdes::BytesResult result = textdes::decryptFromBytes(k, text, o);
                bytes.swap(result.bytes);
                // Checked in place: a QString of the plaintext would leave a copy in freed memory.
                if (result && !textdes::isUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
                    // decrypted returns early on this status without clearing, so it has to happen
                    // here, and before clear(), which lets go of the storage.
                    textdes::secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
                    bytes.clear();
                    return TEXTDES_NOT_UTF8;
                }
                return cStatus(result.status);
            });
    });
}

textdes_status textdes_encrypt_file(const textdes_key* key, const textdes_options* options,
                                    const char* input_path, const char* output_path)
{
    return guarded([&] {
        return onFiles(key, options, input_path, output_path, false,
                       [](const textdes::Key& k, const QString& in, const std::optional<QString>& out,
                          const textdes::Options& o) {
                           // Without an output path the overload taking only the input is called,
                           // which leaves the choice of output to the library.
                           return out ? textdes::encryptFile(k, in, *out, o) : textdes::encryptFile(k, in, o);
                       });
    });
}

textdes_status textdes_decrypt_file(const textdes_key* key, const textdes_options* options,
                                    const char* input_path, const char* output_path)
{
    return guarded([&] {
        // The true makes onFiles refuse a null output path, which is why the lambda may
        // dereference out unconditionally.
        return onFiles(key, options, input_path, output_path, true,
                       [](const textdes::Key& k, const QString& in, const std::optional<QString>& out,
                          const textdes::Options& o) { return textdes::decryptFile(k, in, *out, o); });
    });
}

// Takes only pointers that handOut gave out. A textdes_results block has a different header and
// goes to textdes_results_free.
void textdes_free(void* result)
{
    if (result == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(result) - sizeof(ResultHeader);
    // The size is read from the header before the call wipes it. A 5-byte result has 6 stored, so
    // the header and 6 bytes are cleared.
    textdes::secureZero(block, sizeof(ResultHeader) + reinterpret_cast<ResultHeader*>(block)->size);
    std::free(block);
}

// The returned text is a literal or belongs to the static table, so the caller must not free it.
const char* textdes_status_text(textdes_status status)
{
    // A caller in C, C#, Python or Rust may pass any int, which the enum
    // need not hold: its bits are read as the int they are, never loaded as
    // the enum, whose values outside its range are undefined in C++.
    static_assert(std::is_same_v<std::underlying_type_t<textdes_status>, int>,
                  "the status is passed as an int");
    int value = 0;
    std::memcpy(&value, &status, sizeof value);
    // These codes are answered before the range check, so they need no entry in the table.
    switch (value) {
    case TEXTDES_INVALID_ARGUMENT:
        return "an invalid argument: a null pointer, an unknown option, or a path or key text that is not "
               "UTF-8";
    case TEXTDES_OUT_OF_MEMORY:
        return "out of memory";
    case TEXTDES_INTERNAL_ERROR:
        return "an internal error";
    default:
        break;
    }
    if (value < 0 || value > lastStatus)
        return "unknown status";
    // Building the table on first use allocates and may throw, and no exception may pass into a C
    // caller. The fallback is a literal and needs no memory.
    try {
        return statusTexts()[static_cast<std::size_t>(value)].c_str();
    } catch (...) {
        return "out of memory";
    }
}

const char* textdes_version(void)
{
    return TEXTDES_VERSION;
}

} // extern "C"
