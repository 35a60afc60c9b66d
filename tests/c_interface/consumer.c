/* SPDX-License-Identifier: MIT */

/* A C99 program on the C interface alone. It prints one line a result,
   which check_consumer.sh holds against `openssl enc`:
     enc MODE PADDING KEYHEX IVHEX PLAINHEX BASE64
     pass KEYSIZE PASSPHRASE PLAINHEX BASE64
     status NAME VALUE
     file ENCRYPTSTATUS DECRYPTSTATUS
   (the list functions' elements as enc and status lines too)
   and "fail ..." for any decryption that did not give its plaintext back.
   Built three ways: with the C library (Linux, MinGW), and, with
   TEXTDES_FREESTANDING, for the MSVC ABI with no C runtime at all, only
   kernel32 and its own entry point. So it brings its own small helpers. */

#include <textdes/textdes_c.h>

#include <stddef.h>

#ifdef TEXTDES_FREESTANDING
#include <windows.h>

/* Exercises keys, single messages, passphrases, files, errors and lists in turn, and writes what
   it sees as text for a script to judge. All output passes through one small writer, which has a
   version for each build, and the helpers above it format text, hexadecimal and numbers without
   the C library. A failure the program can recognise itself is counted in one shared counter that
   decides the exit code; plain status and file lines are only printed. Each section makes its own
   keys and frees the library's results with the library's own functions. */
static void out(const char* text, size_t size)
{
    /* WriteFile needs somewhere to store the count when it is given no OVERLAPPED structure, even
       though the count is not used. */
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)size, &written, NULL);
}

/* clang may turn the loops of an initialiser into calls of these. */
void* memset(void* target, int value, size_t size);
void* memset(void* target, int value, size_t size)
{
    unsigned char* bytes = (unsigned char*)target;
    while (size-- > 0)
        *bytes++ = (unsigned char)value;
    return target;
}
void* memcpy(void* target, const void* source, size_t size);
/* Copies forwards one byte at a time, so, as with the standard function, the two ranges must not
   overlap. */
void* memcpy(void* target, const void* source, size_t size)
{
    unsigned char* to = (unsigned char*)target;
    const unsigned char* from = (const unsigned char*)source;
    while (size-- > 0)
        *to++ = *from++;
    return target;
}
#else
#include <stdio.h>

static void out(const char* text, size_t size)
{
    fwrite(text, 1, size, stdout);
}
#endif

/* Raised only by fail and read only at the end of run. A status line with an unexpected number
   does not raise it. */
static int failures = 0;

/* Stands in for strlen, which the freestanding build lacks. The text must end in a zero byte; raw
   ciphertext may hold zeros inside and needs its size carried along instead. */
static size_t length(const char* text)
{
    size_t size = 0;
    while (text[size] != '\0')
        ++size;
    return size;
}

static void say(const char* text)
{
    out(text, length(text));
}

static void sayHex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    size_t i;
    /* A dash keeps the field present, so a line for an empty plaintext has as many space-separated
       fields as any other. */
    if (size == 0)
        say("-");
    for (i = 0; i < size; ++i) {
        char pair[2];
        pair[0] = digits[bytes[i] >> 4];
        pair[1] = digits[bytes[i] & 15];
        out(pair, 2);
    }
}

static void sayNumber(int value)
{
    /* Room for the ten digits of a 32-bit magnitude; the sign is written separately. */
    char digits[12];
    int count = 0;
    /* Negated as unsigned, because -value would overflow for the smallest int: -2147483648 becomes
       2147483648 here. */
    unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    if (value < 0)
        say("-");
    /* The body runs before the test so that 0 prints as "0". Digits come out last first: 120 is
       stored as '0', '2', '1' and then written from the end. */
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        out(&digits[--count], 1);
}

static int same(const unsigned char* a, size_t aSize, const unsigned char* b, size_t bSize)
{
    size_t i;
    /* Settles the sizes before any byte is read, so two empty ranges are equal whatever their
       pointers are. */
    if (aSize != bSize)
        return 0;
    for (i = 0; i < aSize; ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}

static void fail(const char* what, textdes_status status)
{
    ++failures;
    say("fail ");
    say(what);
    say(": ");
    say(textdes_status_text(status));
    say("\n");
}

/* The plaintext of n bytes that every consumer makes alike. */
static void pattern(unsigned char* bytes, size_t size)
{
    size_t i;
    /* The size is part of every byte, so messages of different lengths do not merely extend each
       other: 8 bytes start 69 70, and 9 bytes start 76 7d. */
    for (i = 0; i < size; ++i)
        bytes[i] = (unsigned char)((i * 7 + size * 13 + 1) & 0xFF);
}

/* Its first 8, 16 or 24 bytes serve as the key, which covers DES and Triple DES with two and three
   keys. The three parts differ, so mixing up their order would change the ciphertext. */
static const unsigned char key24[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98,
                                        0x76, 0x54, 0x32, 0x10, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67};
static const unsigned char iv8[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};

/* Encrypts, prints the line, and decrypts it back. */
static void roundTrip(textdes_key* key, const unsigned char* keyBytes, size_t keySize, const unsigned char* iv,
                      int mode, int padding, const unsigned char* plaintext, size_t size, int asText)
{
    textdes_options options = {0};
    char* ciphertext = NULL;
    size_t ciphertextSize = 0;
    unsigned char* back = NULL;
    size_t backSize = 0;
    textdes_status status;
    options.mode = mode;
    options.padding = padding;
    options.encoding = TEXTDES_BASE64;
    /* Both calls get the same bytes; with asText set they must be valid UTF-8. */
    status = asText ? textdes_encrypt_text(key, &options, (const char*)plaintext, size, &ciphertext, &ciphertextSize)
                    : textdes_encrypt_bytes(key, &options, plaintext, size, &ciphertext, &ciphertextSize);
    if (status != TEXTDES_OK) {
        fail("encrypt", status);
        return;
    }
    say("enc ");
    say(mode == TEXTDES_ECB ? "ecb " : "cbc ");
    say(padding == TEXTDES_NO_PADDING      ? "none "
        : padding == TEXTDES_ZERO_PADDING  ? "zero "
        : padding == TEXTDES_BIT_PADDING   ? "bit "
                                           : "pkcs5 ");
    sayHex(keyBytes, keySize);
    say(" ");
    sayHex(iv, 8);
    say(" ");
    sayHex(plaintext, size);
    say(" ");
    out(ciphertext, ciphertextSize);
    say("\n");
    /* The text form returns its result through the same pointer, so one comparison and one free
       serve both forms. */
    status = asText ? textdes_decrypt_text(key, &options, ciphertext, ciphertextSize, (char**)&back, &backSize)
                    : textdes_decrypt_bytes(key, &options, ciphertext, ciphertextSize, &back, &backSize);
    /* Besides the same bytes, the result must have a zero byte just behind its reported size, for
       bytes as well as for text. The result is looked at only after a successful status. */
    if (status != TEXTDES_OK)
        fail("decrypt", status);
    else if (!same(back, backSize, plaintext, size) || back[backSize] != 0)
        fail("decrypt gave other bytes", status);
    textdes_free(back);
    textdes_free(ciphertext);
}

/* Prints the number without judging it, so errors that are expected can be reported too. */
static void report(const char* name, textdes_status status)
{
    say("status ");
    say(name);
    say(" ");
    sayNumber(status);
    say("\n");
}

static void withKeys(void)
{
    /* Lengths on both sides of the 8-byte block. With PKCS5 a full block gains another: 8 bytes
       encrypt to 16, and 7 bytes to 8. */
    static const size_t sizes[] = {0, 1, 7, 8, 9, 16, 31};
    static const size_t keySizes[] = {8, 16, 24};
    unsigned char plaintext[32];
    size_t k, s;
    for (k = 0; k < sizeof keySizes / sizeof keySizes[0]; ++k) {
        textdes_key* key = NULL;
        textdes_status status = textdes_key_from_bytes(key24, keySizes[k], iv8, 8, &key);
        if (status != TEXTDES_OK) {
            fail("key", status);
            /* No key was made, so there is nothing to free; the other key sizes are still tried. */
            continue;
        }
        for (s = 0; s < sizeof sizes / sizeof sizes[0]; ++s) {
            pattern(plaintext, sizes[s]);
            roundTrip(key, key24, keySizes[k], iv8, TEXTDES_CBC, TEXTDES_PKCS5, plaintext, sizes[s], 0);
        }
        pattern(plaintext, 13);
        roundTrip(key, key24, keySizes[k], iv8, TEXTDES_ECB, TEXTDES_PKCS5, plaintext, 13, 0);
        /* Without padding the plaintext must be whole blocks, here two. */
        pattern(plaintext, 16);
        roundTrip(key, key24, keySizes[k], iv8, TEXTDES_CBC, TEXTDES_NO_PADDING, plaintext, 16, 0);
        /* Zero padding can be undone only if the plaintext does not end in a zero byte itself. The
           last of these 13 bytes is 12 * 7 + 13 * 13 + 1 = 254, so nothing of the message is
           stripped. */
        pattern(plaintext, 13);
        roundTrip(key, key24, keySizes[k], iv8, TEXTDES_CBC, TEXTDES_ZERO_PADDING, plaintext, 13, 0);
        roundTrip(key, key24, keySizes[k], iv8, TEXTDES_ECB, TEXTDES_BIT_PADDING, plaintext, 13, 0);
        textdes_key_free(key);
    }
}

/* The class's rule for an ASCII key text is its bytes. */
static void withText(void)
{
    /* Nine characters in 14 bytes of UTF-8, so a count of characters taken for a count of bytes
       would show. The call below passes sizeof less 1 to leave out the closing zero. */
    static const char text[] = "h\xC3\xA9llo, \xE6\x96\x87\xE4\xBB\xB6";
    textdes_key* key = NULL;
    textdes_status status = textdes_key_from_text("8bytekey", 8, "initvect", 8, &key);
    if (status != TEXTDES_OK) {
        fail("key from text", status);
        return;
    }
    roundTrip(key, (const unsigned char*)"8bytekey", 8, (const unsigned char*)"initvect", TEXTDES_CBC,
              TEXTDES_PKCS5, (const unsigned char*)text, sizeof text - 1, 1);
    textdes_key_free(key);
}

/* PBKDF2 as `openssl enc -pbkdf2` has it, and OpenSSL's older
   EVP_BytesToKey with MD5 (`-md md5`). */
static void withPassphrase(const textdes_passphrase_options* options, const char* line)
{
    unsigned char plaintext[20];
    textdes_key* key = NULL;
    char* ciphertext = NULL;
    size_t ciphertextSize = 0;
    textdes_status status = textdes_key_from_passphrase("secret", 6, 24, options, &key);
    pattern(plaintext, sizeof plaintext);
    /* Encryption is tried only with a key in hand, and status keeps whichever failure came first
       for the one check below. */
    if (status == TEXTDES_OK)
        status = textdes_encrypt_bytes(key, NULL, plaintext, sizeof plaintext, &ciphertext, &ciphertextSize);
    if (status != TEXTDES_OK) {
        fail("passphrase", status);
    } else {
        say(line);
        /* Repeats the key size and passphrase given to textdes_key_from_passphrase above; change
           them together, or the script would check against the wrong input. */
        say(" 24 secret ");
        sayHex(plaintext, sizeof plaintext);
        say(" ");
        out(ciphertext, ciphertextSize);
        say("\n");
    }
    textdes_free(ciphertext);
    textdes_key_free(key);
}

/* check_consumer.sh made the input; the names are outside any ANSI code page. */
static void withFiles(void)
{
    static const char input[] = "\xE6\x96\x87\xE4\xBB\xB6-caf\xC3\xA9.txt";
    static const char encrypted[] = "\xE6\x96\x87\xE4\xBB\xB6-caf\xC3\xA9.des";
    static const char decrypted[] = "\xE6\x96\x87\xE4\xBB\xB6-caf\xC3\xA9.out";
    textdes_key* key = NULL;
    /* Decryption starts as an error, so if the key or the encryption fails, the line still has
       both numbers and the second does not read as success. */
    textdes_status encrypt, decrypt = TEXTDES_INTERNAL_ERROR;
    encrypt = textdes_key_from_bytes(key24, 8, iv8, 8, &key);
    if (encrypt == TEXTDES_OK)
        encrypt = textdes_encrypt_file(key, NULL, input, encrypted);
    if (encrypt == TEXTDES_OK)
        decrypt = textdes_decrypt_file(key, NULL, encrypted, decrypted);
    say("file ");
    sayNumber(encrypt);
    say(" ");
    sayNumber(decrypt);
    say("\n");
    textdes_key_free(key);
}

/* A wrong key, and the statuses that guard the interface's edge. */
static void withErrors(void)
{
    /* Differs from the first eight bytes of key24 in its first byte only, 0x80 for 0x01. */
    static const unsigned char other[8] = {0x80, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    unsigned char plaintext[16];
    textdes_key* key = NULL;
    textdes_key* wrong = NULL;
    textdes_key* failed = NULL;
    char* ciphertext = NULL;
    char* none = NULL;
    char* raw = NULL;
    size_t rawSize = 0;
    /* Deliberately not NULL: the failed decryption must clear it, and a pointer that was NULL from
       the start could not show that. */
    unsigned char* back = (unsigned char*)&plaintext;
    textdes_options unknown = {0};
    textdes_status status;
    pattern(plaintext, sizeof plaintext);
    if (textdes_key_from_bytes(key24, 8, iv8, 8, &key) != TEXTDES_OK
        || textdes_key_from_bytes(other, 8, iv8, 8, &wrong) != TEXTDES_OK
        || textdes_encrypt_bytes(key, NULL, plaintext, sizeof plaintext, &ciphertext, NULL) != TEXTDES_OK) {
        fail("keys", TEXTDES_INTERNAL_ERROR);
        return;
    }
    /* No size was asked for when encrypting, so the length is found from the closing zero of the
       Base64 text. */
    status = textdes_decrypt_bytes(wrong, NULL, ciphertext, length(ciphertext), &back, NULL);
    report("wrong-key", status);
    if (back != NULL)
        fail("a failed decryption left a result", status);
    report("wrong-key-text", textdes_decrypt_text(wrong, NULL, ciphertext, length(ciphertext), (char**)&back, NULL));
    report("key-length", textdes_key_from_bytes(key24, 7, iv8, 8, &failed));
    if (failed != NULL)
        fail("a failed key was made", TEXTDES_INTERNAL_ERROR);
    /* 0xE9 opens a three-byte sequence in UTF-8, but the text ends there. */
    report("not-utf8", textdes_encrypt_text(key, NULL, "caf\xE9", 4, &none, NULL));
    report("null-key", textdes_encrypt_bytes(NULL, NULL, plaintext, 1, &none, NULL));
    /* Only the mode is out of range; the other fields are valid, so the status can come from
       nothing else. */
    unknown.mode = 7;
    unknown.padding = TEXTDES_PKCS5;
    unknown.encoding = TEXTDES_BASE64;
    report("unknown-mode", textdes_encrypt_bytes(key, &unknown, plaintext, 1, &none, NULL));
    /* The mode is made valid again, which leaves the 7 bytes, not a whole block, as the one reason
       to refuse. */
    unknown.mode = TEXTDES_CBC;
    unknown.padding = TEXTDES_NO_PADDING;
    report("no-padding-7", textdes_encrypt_bytes(key, &unknown, plaintext, 7, &none, NULL));
    report("missing-input", textdes_encrypt_file(key, NULL, "no such file", "never written"));
    /* Raw bytes are no text, in either direction. */
    unknown.padding = TEXTDES_PKCS5;
    /* With valid padding restored, the raw encoding alone makes the text functions refuse. The
       byte function accepts it, and its output is then used to try the text decryption. */
    unknown.encoding = TEXTDES_RAW;
    report("raw-encrypt-text", textdes_encrypt_text(key, &unknown, "Hello", 5, &none, NULL));
    if (textdes_encrypt_bytes(key, &unknown, "Hello", 5, &raw, &rawSize) != TEXTDES_OK)
        fail("raw encryption", TEXTDES_INTERNAL_ERROR);
    else
        report("raw-decrypt-text", textdes_decrypt_text(key, &unknown, raw, rawSize, (char**)&back, NULL));
    textdes_free(back);
    textdes_free(raw);
    /* The failing encryptions above share this pointer, which began as NULL and must still be so. */
    if (none != NULL)
        fail("a failed encryption left a result", TEXTDES_INTERNAL_ERROR);
    textdes_free(ciphertext);
    textdes_key_free(key);
    textdes_key_free(wrong);
}

/* The list functions: each element's line as roundTrip prints it, each
   from its own IV, then damaged ciphertexts among good ones, each failing
   alone. */
static void withLists(void)
{
    /* The largest size, 40, is also the row length of plaintexts; raise both together. */
    static const size_t sizes[] = {0, 5, 8, 13, 40};
    /* An enumerator is a constant expression in C, so the arrays below have fixed sizes; a const
       variable would make them variable-length. */
    enum { count = sizeof sizes / sizeof sizes[0] };
    unsigned char plaintexts[count][40];
    const void* inputs[count];
    const unsigned char* ivs[count];
    unsigned char ivBytes[count][8];
    const char* ciphertexts[count + 3];
    size_t ciphertextSizes[count + 3];
    const char* texts[2] = {"caf\xC3\xA9", "caf\xE9"};
    const size_t textSizes[2] = {5, 4};
    textdes_results* sealed = NULL;
    textdes_results* opened = NULL;
    textdes_results* words = NULL;
    textdes_key* key = NULL;
    size_t i, k;
    for (i = 0; i < count; ++i) {
        pattern(plaintexts[i], sizes[i]);
        inputs[i] = plaintexts[i];
        /* Gives each element a different IV: the first bytes are 0, 31, 62, 93 and 124. An element
           enciphered under its neighbour's IV would therefore differ from what the script
           computes. */
        for (k = 0; k < 8; ++k)
            ivBytes[i][k] = (unsigned char)(i * 31 + k);
        ivs[i] = ivBytes[i];
    }
    /* Two rounds, with 8 and 24 key bytes, so the status lines for the damaged ciphertexts appear
       once for each. */
    for (k = 8; k <= 24; k += 16) {
        if (textdes_key_from_bytes(key24, k, iv8, 8, &key) != TEXTDES_OK
            || textdes_encrypt_byte_arrays(key, NULL, count, inputs, sizes, ivs, &sealed) != TEXTDES_OK) {
            fail("list keys", TEXTDES_INTERNAL_ERROR);
            textdes_key_free(key);
            return;
        }
        for (i = 0; i < count; ++i) {
            if (sealed->statuses[i] != TEXTDES_OK) {
                fail("list encrypt", sealed->statuses[i]);
                continue;
            }
            say("enc cbc pkcs5 ");
            sayHex(key24, k);
            say(" ");
            sayHex(ivs[i], 8);
            say(" ");
            sayHex(plaintexts[i], sizes[i]);
            say(" ");
            out((const char*)sealed->data[i], sealed->sizes[i]);
            say("\n");
            /* Only the pointer is kept, so sealed must outlive both decryptions below. */
            ciphertexts[i] = (const char*)sealed->data[i];
            ciphertextSizes[i] = sealed->sizes[i];
        }
        /* Three kinds of damage: a "$" outside the Base64 alphabet, an empty text, and valid
           Base64 whose 8 characters decode to 5 bytes, not a whole block. */
        ciphertexts[count] = "8SoG$gjKSVI=";
        ciphertextSizes[count] = 12;
        ciphertexts[count + 1] = "";
        ciphertextSizes[count + 1] = 0;
        ciphertexts[count + 2] = "AAAAAAA=";
        ciphertextSizes[count + 2] = 8;
        /* Without IVs: the key's IV deciphers none of them but by chance. */
        if (textdes_decrypt_byte_arrays(key, NULL, count + 3, ciphertexts, ciphertextSizes, NULL, &opened)
            == TEXTDES_OK) {
            report("list-not-base64", opened->statuses[count]);
            report("list-empty", opened->statuses[count + 1]);
            report("list-wrong-length", opened->statuses[count + 2]);
        }
        textdes_results_free(opened);
        /* Now with the IVs used for encryption and without the damaged entries, so each element
           must give back its plaintext. */
        if (textdes_decrypt_byte_arrays(key, NULL, count, ciphertexts, ciphertextSizes, ivs, &opened) != TEXTDES_OK)
            fail("list decrypt", TEXTDES_INTERNAL_ERROR);
        else
            for (i = 0; i < count; ++i)
                if (opened->statuses[i] != TEXTDES_OK
                    || !same(opened->data[i], opened->sizes[i], plaintexts[i], sizes[i]))
                    fail("list decrypt gave other bytes", opened->statuses[i]);
        textdes_results_free(opened);
        /* Cleared together with sealed and key, so the next round does not start with pointers to
           freed memory. */
        opened = NULL;
        textdes_results_free(sealed);
        sealed = NULL;
        textdes_key_free(key);
        key = NULL;
    }
    /* The second text is not UTF-8, yet the call as a whole must return TEXTDES_OK; the failure
       belongs in that element's status, with NULL as its data. */
    if (textdes_key_from_bytes(key24, 8, iv8, 8, &key) == TEXTDES_OK
        && textdes_encrypt_texts(key, NULL, 2, texts, textSizes, NULL, &words) == TEXTDES_OK) {
        report("list-text", words->statuses[0]);
        report("list-not-utf8", words->statuses[1]);
        if (words->data[1] != NULL)
            fail("a failed element left a result", words->statuses[1]);
    }
    textdes_results_free(words);
    textdes_key_free(key);
}

static int run(void)
{
    textdes_passphrase_options md5 = {0};
    md5.derivation = TEXTDES_BYTES_TO_KEY;
    md5.digest = TEXTDES_MD5;
    md5.iterations = 0;
    md5.salt = NULL;
    md5.salt_size = 0;
    md5.nosalt = 0;
    say("version ");
    say(textdes_version());
    say("\n");
    /* The order of these calls is the order of the printed lines. Each makes its own keys, so a
       failure in one does not stop the next. */
    withKeys();
    withText();
    withPassphrase(NULL, "pass");
    withPassphrase(&md5, "pass-md5");
    withFiles();
    withErrors();
    withLists();
    /* Zero means only that fail was never called; the values on the other lines are for the script
       to compare. */
    return failures == 0 ? 0 : 1;
}

#ifdef TEXTDES_FREESTANDING
void mainCRTStartup(void);
/* The default console entry point of the MSVC linker. With no runtime to return to, it must hand
   the result to ExitProcess itself. */
void mainCRTStartup(void)
{
    ExitProcess((UINT)run());
}
#else
int main(void)
{
    return run();
}
#endif
