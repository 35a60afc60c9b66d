// SPDX-License-Identifier: MIT
//
// The tool's invocations with their exact output, messages, exit status and
// the file they write. The ciphertexts in the table are openssl's.
#include "tool/invocation_table.h"

namespace textdes::testing {

namespace {

// The plaintext of wrapped.enc and the output expected of DecryptsOpensslsWrappedBase64, so a
// change to one needs a change to the other. Its 91 bytes take 5 bytes of padding to make 96,
// which is twelve DES blocks, and 96 bytes become 128 Base64 characters with no "=" at the end. At
// 64 characters a line that is two full lines, so the row shows that decrypt-file reads on past a
// line break between Base64 groups. A plaintext of 47 bytes or fewer would pad to 48 at most, fit
// on one line and leave that untested.
const std::string wrappedText
    = "Hello, wrapped Base64 from openssl enc -a, over more than one line of sixty-four characters";

// What a failed padding check says. It comes with status 1, as the command line itself was in
// order. "Hello" is padded with three bytes of 0x03, and two rows use that to show that each
// scheme checks its own form: under x923 the bytes before the count 0x03 would have to be zero,
// and under bit padding the last byte that is not zero would have to be 0x80, so 8SoGNgjKSVI=
// fails both. The passphrase rows and the --each-line rows spell out their own text, because the
// first names other causes and the second puts the line number inside the message.
const std::string badDecrypt = said("bad decrypt: wrong key or IV, or damaged ciphertext");
// What decrypt says when the padding holds but the bytes are no UTF-8. Padding alone cannot prove
// the key: a wrong key leaves a last byte of 0x01 about once in 256 times, and that passes as one
// byte of padding. In CBC, damage to an early block garbles that block and flips only the same
// bits in the next, so padding at the end can survive it. The plaintext of latin1.enc meets this
// message too, since 0xfc occurs nowhere in UTF-8, while decrypt-file writes the same bytes
// without complaint.
const std::string notUtf8Plaintext
    = said("the plaintext is not UTF-8 text: a bad decrypt whose padding looked right by chance (wrong key "
           "or IV, or damaged ciphertext), or bytes that are no text, which decrypt-file carries");
// The answer to a ciphertext that begins with "Salted__" when only a key and IV are at hand. The
// 32 Base64 characters of salted.enc are 24 bytes: 8 of that marker, 8 of salt and 8 of
// ciphertext. That is three whole blocks, so the check for whole blocks would let it through, and
// a decrypt with the key would most likely end in the bad decrypt message, which points at the
// wrong cause. PassphraseOnUnsaltedText holds the opposite case, a passphrase given for a
// ciphertext without the marker.
const std::string saltedFormat = said("this is OpenSSL's passphrase format (Salted__): give the passphrase "
                                      "with --pass-file, TEXTDES_PASS or --pass");
// Only the start of a message, so it is not wrapped in said() here: each row adds its detail first
// and wraps the whole. Positions in the detail count from 1, so the "*" in 8So*NgjKSVI= is
// character 4. In BitsPastTheEnd the last group, "SVJ=", carries two bytes in 18 bits, so the low
// two bits of its third character must be zero: "I" is 001000 and passes, "J" is 001001 and is
// refused. DamagedCiphertext ends in "A", 000000, for that reason: it is valid Base64 and gets as
// far as the padding.
const std::string notBase64 = "the ciphertext is not Base64: ";
// Follows the Base64 complaint when the input holds control characters, and ends in a colon
// because the advice after it depends on where the bytes came from: standard input, an argument or
// a file. The rows with 0x00, 0x01 and 0x7f expect it. Those with "Hello, world" and the euro sign
// do not, for both are text that merely is no Base64. The complaint and this hint are found
// separately: in ZeroByteInside the complaint is about the "=" at character 12, while the zero
// byte after it is what brings the hint.
const std::string bytesNotText = "; this is bytes, not text (as openssl enc writes without -a): ";
// The form for decrypt, which prints text only; its advice therefore also names decrypt-file for a
// plaintext of any bytes. The doubled backslash matters: the tool prints the four characters \xf1,
// not the byte 0xf1, which would make the message itself invalid UTF-8. The sum has to begin with
// notBase64, a std::string, since two string literals cannot be added. It also has to stay below
// notBase64 and bytesNotText, because objects at namespace scope in one source file are
// constructed from top to bottom, and reading either of them earlier would be undefined behaviour.
const std::string binaryOnStandardInput
    = said(notBase64 + "character 1 (\"\\xf1\") is outside the Base64 alphabet" + bytesNotText
           + "give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any bytes");
// The form for decrypt-file, which carries any bytes already, so --format raw is the whole of its
// advice. Two rows share it, one that prints to standard output and one that names out.txt, which
// fixes that the message does not depend on the output. The byte 0xf1 it quotes is the first of
// hello.bin; a change to that file's first byte changes this text and the standard input form
// above. The 0x06 and 0x08 further on in hello.bin are the control characters that mark it as
// bytes.
const std::string binaryFile = said(notBase64 + "character 1 (\"\\xf1\") is outside the Base64 alphabet"
                                    + bytesNotText + "give --format raw");
// The environment for rows about a faulty hex key or hex IV. Passing it to env() takes the place
// of the text key and IV that a row otherwise starts with; NoKey shows this, where setting only
// the IV leaves no key. Without the swap, a hex option would stand beside a text value, which
// KeyAndIvInTwoForms shows is refused, and that could hide the fault the row is about. Both values
// here are good, as HexFromTheEnvironment decrypts with them, and an option goes before its
// variable, so the one thing left to complain of is the option in the row.
const std::vector<std::string> hexKeyAndIv = {"TEXTDES_KEY_HEX=" + keyHex, "TEXTDES_IV_HEX=" + ivHex};

} // namespace

const std::map<std::string, std::string> fixture = {
    {"hello.txt", "Hello"},
    {"hello.enc", "8SoGNgjKSVI=\n"},
    {"latin1.enc", "uswO4FYhKTI="}, // "Grüße" in Latin-1
    {"junk.enc", "8SoG*gjKSVI="},
    {"salted.enc", "U2DjnEMrM041kj0GVNBCJrvELJYd2R8F"}, // openssl enc -pass pass:secret -pbkdf2
    // printf Hello | openssl enc -des-cbc -K 38627974656b6579 -iv 696e697476656374 -provider legacy
    // -provider default
    {"hello.bin", "\xf1\x2a\x06\x36\x08\xca\x49\x52"},
    {"wrapped.enc",
     "OkuPwS/bYt+OtRyAWBzpgc7IHuC1PzNOrNZCBZoEokmIkRMme7w1DC8WlRr4LGem\n"
     "jJlTjLHWDaxekqoZV/sjvh1A4R7aobBImsEEzFbM7JyYK9oDKwYae0LnjANKLM9o\n"}, // openssl enc -a
    {"empty.txt", ""},
    {"key.txt", "8bytekey\r\nnot the key"},
    {"bare-key.txt", "8bytekey"},
    {"bom-key.txt",
     "\xef\xbb\xbf"
     "8bytekey\n"},
    {"iv.txt", "initvect\n"},
    {"key.hex", "38627974656b6579\r\n"},
    {"iv.hex", " \t696e697476656374\n\n"},
    {"three-keys.hex",
     "\xef\xbb\xbf"
     "303132333435363738396162636465666768696A6B6C6D6E\n"},
    {"not.hex", "38627974656b657g\n"},
    {"short.hex", "38627974\n"},
    {"key-and-iv.hex", "38627974656b6579\n696e697476656374\n"},
    {"pass.txt", "secret\n"},
    {"out.txt", "old contents"},
    {"folder/", ""},
};

// A row without exits() expects status 0, even with a warning; 2 is for usage errors, 1 for other
// failures. Row order carries no meaning, but the table must stay below the strings it uses, which
// are constructed first. Empty text still encrypts to one block, all padding: 8A28BqM1fAc=. Bytes
// after a hex escape need a split literal if they are hex digits, and a zero byte needs
// std::string with a length: 14 is twelve characters, the zero and "x". In the control character
// rows, characters 17 and 21 are the first and fifth bytes of the third group of eight.
const std::vector<Invocation> invocations = {
    // Text.
    row("EncryptsAnArgument").with({"encrypt", "Hello"}).prints("8SoGNgjKSVI=\n"),
    row("EncryptsStandardInput").with({"encrypt"}).feeds("Grüße").prints("WqZ/k/18vIs=\n"),
    row("EncryptsAFinalLineBreakToo").with({"encrypt"}).feeds("Hello\n").prints("Q6SXtvS3mHw=\n"),
    row("EncryptsAByteOrderMark").with({"encrypt"}).feeds("\xef\xbb\xbfhi").prints("1YNfo0fkqZo=\n"),
    row("EncryptsTheEmptyTextAsOpensslDoes").with({"encrypt", ""}).prints("8A28BqM1fAc=\n"),
    row("DecryptsOpensslsEmptyText").with({"decrypt", "8A28BqM1fAc="}),
    row("DecryptsAnArgument").with({"decrypt", "8SoGNgjKSVI="}).prints("Hello"),
    row("DecryptsStandardInputIgnoringWhiteSpaceAround")
        .with({"decrypt"})
        .feeds(" \t8SoGNgjKSVI=\r\n")
        .prints("Hello"),
    row("DecryptsLineBreaksInside").with({"decrypt"}).feeds("8SoG\r\nNgjK\nSVI=\n").prints("Hello"),
    row("DecryptsAByteOrderMarkExactly").with({"decrypt", "1YNfo0fkqZo="}).prints("\xef\xbb\xbfhi"),

    // Keys and IVs.
    row("ThreeKeyTripleDes")
        .with({"--key", "0123456789abcdefghijklmn", "encrypt", "Hello"})
        .prints("GZZmiFcBO5M=\n"),
    row("TwoKeyTripleDes").with({"--key", "0123456789abcdef", "encrypt", "Hello"}).prints("YyaW+Ragnck=\n"),
    row("KeyOf12CharactersCountsItsFirst8")
        .with({"--key", "8bytekeyabcd", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI=\n")
        .says(
            warning("the key has 12 characters; only the first 8 count (DES takes 8, two-key Triple-DES 16, "
                    "three-key 24)")),
    row("KeyOf20CharactersCountsItsFirst16")
        .with({"--key", "0123456789abcdefghij", "encrypt", "Hello"})
        .prints("YyaW+Ragnck=\n")
        .says(warning("the key has 20 characters; only the first 16 count (two-key Triple-DES takes 16, "
                      "three-key 24)")),
    row("KeyOf27CharactersCountsItsFirst24")
        .with({"--key", "0123456789abcdefghijklmnopq", "encrypt", "Hello"})
        .prints("GZZmiFcBO5M=\n")
        .says(warning("the key has 27 characters; only the first 24 count (three-key Triple-DES takes 24)")),
    row("IvOf10CharactersCountsItsFirst8")
        .with({"--iv", "initvector", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI=\n")
        .says(warning("the IV has 10 characters; only the first 8 count (an IV is one 8-byte block)")),
    row("ShortKeyIsExtendedWithAWarning")
        .with({"--key", "short", "encrypt", "x"})
        .prints("fopeJaBQG/0=\n")
        .says(warning("the key has fewer than 8 characters and is extended with zero bytes")),
    row("KeyOutsideAsciiWarns")
        .with({"--key", "clé-1234", "encrypt", "Hello"})
        .prints("9IzU9RQaLD4=\n")
        .says(warning(
            "the key has characters outside ASCII, whose bytes depend on the system's encoding; --key-hex "
            "gives its bytes exactly")),
    row("OptionsOverTheEnvironment")
        .with({"--key", "8bytekey", "--iv", "initvect", "encrypt", "Hello"})
        .env({"TEXTDES_KEY=wrongkey", "TEXTDES_IV=wrongvec"})
        .prints("8SoGNgjKSVI=\n"),
    row("KeyAndIvFilesGiveTheirFirstLine")
        .with({"--key-file", "@/key.txt", "--iv-file", "@/iv.txt", "decrypt", "8SoGNgjKSVI="})
        .env({})
        .prints("Hello"),
    row("KeyFileWithoutALineBreak")
        .with({"--key-file", "@/bare-key.txt", "encrypt", "Hello"})
        .env({"TEXTDES_IV=initvect"})
        .prints("8SoGNgjKSVI=\n"),
    row("KeyFileWithAByteOrderMark")
        .with({"--key-file", "@/bom-key.txt", "encrypt", "Hello"})
        .env({"TEXTDES_IV=initvect"})
        .prints("8SoGNgjKSVI=\n"),
    row("HexKeyAndIv")
        .with({"--key-hex", keyHex, "--iv-hex", ivHex, "encrypt", "Hello"})
        .env({})
        .prints("8SoGNgjKSVI=\n"),
    row("HexKeyAndIvFiles")
        .with({"--key-hex-file", "@/key.hex", "--iv-hex-file", "@/iv.hex", "encrypt", "Hello"})
        .env({})
        .prints("8SoGNgjKSVI=\n"),
    row("HexIvFileWithAHexKey")
        .with({"--key-hex", keyHex, "--iv-hex-file", "@/iv.hex", "decrypt", "8SoGNgjKSVI="})
        .env({})
        .prints("Hello"),
    row("HexKeyFileWithAByteOrderMark")
        .with({"--key-hex-file", "@/three-keys.hex", "encrypt", "Hello"})
        .env({"TEXTDES_IV_HEX=" + ivHex})
        .prints("GZZmiFcBO5M=\n"),
    row("HexFromTheEnvironment").with({"decrypt", "8SoGNgjKSVI="}).env(hexKeyAndIv).prints("Hello"),
    row("ThreeKeyHexIsTheTextKeysBytes")
        .with({"--key-hex", "303132333435363738396162636465666768696A6B6C6D6E", "encrypt", "Hello"})
        .env({"TEXTDES_IV_HEX=" + ivHex})
        .prints("GZZmiFcBO5M=\n"),

    // Files.
    row("EncryptsAFileIntoAnother")
        .with({"encrypt-file", "@/hello.txt", "@/out.txt"})
        .writes("out.txt", "8SoGNgjKSVI="),
    row("EncryptsAFileInPlace").with({"encrypt-file", "@/hello.txt"}).writes("hello.txt", "8SoGNgjKSVI="),
    row("EncryptsAnEmptyFileAsOpensslDoes")
        .with({"encrypt-file", "@/empty.txt", "@/out.txt"})
        .writes("out.txt", "8A28BqM1fAc="),
    row("EncryptsStandardInputIntoAFile")
        .with({"encrypt-file", "/dev/stdin", "@/out.txt"})
        .feeds("Hello")
        .writes("out.txt", "8SoGNgjKSVI="),
    row("EncryptsToStandardOutputInAPipe")
        .with({"encrypt-file", "@/hello.txt", "/dev/stdout"})
        .prints("8SoGNgjKSVI="),
    row("DecryptsAFileIntoANewOne")
        .with({"decrypt-file", "@/hello.enc", "@/new.txt"})
        .writes("new.txt", "Hello"),
    row("DecryptsAnyBytesIntoAFile")
        .with({"decrypt-file", "@/latin1.enc", "@/out.txt"})
        .writes("out.txt",
                "Gr\xfc\xdf"
                "e"),
    row("DecryptsAnyBytesToStandardOutput")
        .with({"decrypt-file", "@/latin1.enc"})
        .prints("Gr\xfc\xdf"
                "e"),
    row("DecryptsStandardInput").with({"decrypt-file", "/dev/stdin"}).feeds("8SoGNgjKSVI=").prints("Hello"),
    row("NoStreamInPlace")
        .with({"encrypt-file", "/dev/stdin"})
        .feeds("Hello")
        .says(said("cannot write /dev/stdin in place: it is no regular file"))
        .exits(1),
    row("DecryptsOpensslsWrappedBase64").with({"decrypt-file", "@/wrapped.enc"}).prints(wrappedText),

    // Usage errors.
    row("UnknownCommand").with({"frob"}).says(usage("unknown command \"frob\"")).exits(2),
    row("MistypedCommand")
        .with({"encrpyt", "x"})
        .says(usage("unknown command \"encrpyt\"; did you mean encrypt?"))
        .exits(2),
    row("MistypedCommandTwoEditsOff")
        .with({"decrpyt-fle", "x"})
        .says(usage("unknown command \"decrpyt-fle\"; did you mean decrypt-file?"))
        .exits(2),
    row("MistypedIdentify")
        .with({"identfy"})
        .says(usage("unknown command \"identfy\"; did you mean identify?"))
        .exits(2),
    row("CommandBegunOfTwo").with({"enc", "x"}).says(usage("unknown command \"enc\"")).exits(2),
    row("MistypedOption")
        .with({"--formt", "hex", "encrypt", "x"})
        .says(usage("unknown option '--formt'; did you mean --format?"))
        .exits(2),
    row("MistypedOptionWithItsValue")
        .with({"--pas-file=@/pass.txt", "encrypt", "x"})
        .says(usage("unknown option '--pas-file'; did you mean --pass-file?"))
        .exits(2),
    row("MistypedOptionOfOneDash")
        .with({"-fromat", "hex", "encrypt", "x"})
        .says(usage("unknown option '-fromat'; did you mean --format?"))
        .exits(2),
    row("OptionBegun")
        .with({"--replace", "encrypt", "x"})
        .says(usage("unknown option '--replace'; did you mean --replace-links?"))
        .exits(2),
    row("OptionBegunOfTwo")
        .with({"--pass-f", "x", "encrypt", "x"})
        .says(usage("unknown option '--pass-f'"))
        .exits(2),
    row("ShortOptionMistyped")
        .with({"--ky", "k", "encrypt", "x"})
        .says(usage("unknown option '--ky'; did you mean --key?"))
        .exits(2),
    row("NearTwoOptionsAlike").with({"--ix", "encrypt", "x"}).says(usage("unknown option '--ix'")).exits(2),
    row("UnknownOption").with({"--bogus", "encrypt"}).says(usage("unknown option '--bogus'")).exits(2),
    row("UnknownShortOption").with({"-X"}).says(usage("unknown option '-X'")).exits(2),
    row("NoHelpAll").with({"--help-all"}).says(usage("unknown option '--help-all'")).exits(2),
    row("NoCommand").with({}).says(usage("no command given")).exits(2),
    row("TooManyArguments").with({"encrypt", "a", "b"}).says(usage("encrypt takes [TEXT]")).exits(2),
    row("NoInputFile").with({"decrypt-file"}).says(usage("decrypt-file takes IN [OUT]")).exits(2),
    row("NoKey")
        .with({"encrypt", "x"})
        .env({"TEXTDES_IV=initvect"})
        .says(usage("no key: give --key-file PATH, TEXTDES_KEY, --key-hex HEX or --key TEXT"))
        .exits(2),
    row("NoIv")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=8bytekey"})
        .says(usage("no IV: give --iv-file PATH, TEXTDES_IV, --iv-hex HEX or --iv TEXT"))
        .exits(2),
    row("KeyGivenTwoWays")
        .with({"--key", "8bytekey", "--key-file", "@/key.txt", "encrypt", "x"})
        .says(usage("give the key once: with --key, --key-file, --key-hex or --key-hex-file"))
        .exits(2),
    row("OptionGivenTwice")
        .with({"--key", "8bytekey", "--key", "wrongkey", "encrypt", "x"})
        .says(usage("--key is given twice"))
        .exits(2),
    row("VariablesGivenTwoWays")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=8bytekey", "TEXTDES_KEY_HEX=" + keyHex, "TEXTDES_IV=initvect"})
        .says(usage("TEXTDES_KEY and TEXTDES_KEY_HEX are both set; give the key once"))
        .exits(2),
    row("EmptyKey").with({"--key", "", "encrypt", "x"}).says(usage("the key is empty")).exits(2),
    row("EmptyKeyVariable")
        .with({"encrypt", "x"})
        .env({"TEXTDES_KEY=", "TEXTDES_IV=initvect"})
        .says(usage("the key is empty"))
        .exits(2),
    row("EmptyKeyFile")
        .with({"--key-file", "@/empty.txt", "encrypt", "x"})
        .says(usage("the key is empty"))
        .exits(2),
    row("EmptyIv").with({"--iv", "", "encrypt", "x"}).says(usage("the IV is empty")).exits(2),
    row("HexKeyOfAWrongLength")
        .with({"--key-hex", "38627974", "--iv-hex", ivHex, "encrypt", "x"})
        .env({})
        .says(usage("--key-hex takes 8, 16 or 24 bytes (16, 32 or 48 hex digits), not 8 digits"))
        .exits(2),
    row("HexIvOfAWrongLength")
        .with({"--key-hex", keyHex, "encrypt", "x"})
        .env({"TEXTDES_IV_HEX=696e"})
        .says(usage("TEXTDES_IV_HEX takes 8 bytes (16 hex digits), not 4 digits"))
        .exits(2),
    row("HexKeyNotHex")
        .with({"--key-hex", "38627974656b657g", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--key-hex takes hex digits only, 0-9 and a-f"))
        .exits(2),
    row("HexKeyAndHexKeyFile")
        .with({"--key-hex", keyHex, "--key-hex-file", "@/key.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("give the key once: with --key, --key-file, --key-hex or --key-hex-file"))
        .exits(2),
    row("HexIvFileGivenTwice")
        .with({"--iv-hex-file", "@/iv.hex", "--iv-hex-file", "@/iv.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--iv-hex-file is given twice"))
        .exits(2),
    row("HexKeyFileAndPassphrase")
        .with({"--key-hex-file", "@/key.hex", "--pass", "secret", "encrypt", "x"})
        .env({})
        .says(usage("give a key and IV or a passphrase, not both"))
        .exits(2),
    row("HexKeyFileNotHex")
        .with({"--key-hex-file", "@/not.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--key-hex-file @/not.hex takes hex digits only, 0-9 and a-f"))
        .exits(2),
    row("HexKeyFileOfTwoLines")
        .with({"--key-hex-file", "@/key-and-iv.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--key-hex-file @/key-and-iv.hex takes hex digits only, 0-9 and a-f"))
        .exits(2),
    row("HexKeyFileOfAWrongLength")
        .with({"--key-hex-file", "@/short.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage(
            "--key-hex-file @/short.hex takes 8, 16 or 24 bytes (16, 32 or 48 hex digits), not 8 digits"))
        .exits(2),
    row("EmptyHexKeyFile")
        .with({"--key-hex-file", "@/empty.txt", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage(
            "--key-hex-file @/empty.txt takes 8, 16 or 24 bytes (16, 32 or 48 hex digits), not 0 digits"))
        .exits(2),
    row("HexIvFileOfAWrongLength")
        .with({"--iv-hex-file", "@/three-keys.hex", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(usage("--iv-hex-file @/three-keys.hex takes 8 bytes (16 hex digits), not 48 digits"))
        .exits(2),
    row("KeyAndIvInTwoForms")
        .with({"--key-hex", keyHex, "encrypt", "x"})
        .says(usage("give the key and the IV in one form: both in hex (--key-hex, --iv-hex) or both as text"))
        .exits(2),

    // Failures: input.
    row("StandardInputNotUtf8")
        .with({"encrypt"})
        .feeds("\xff")
        .says(said("standard input is not UTF-8 text; encrypt-file carries any bytes"))
        .exits(1),
    row("UnreadableKeyFile")
        .with({"--key-file", "@/missing", "encrypt", "x"})
        .says(said("cannot read the key file @/missing: No such file or directory"))
        .exits(1),
    row("UnreadableHexIvFile")
        .with({"--iv-hex-file", "@/missing", "encrypt", "x"})
        .env(hexKeyAndIv)
        .says(said("cannot read the IV file @/missing: No such file or directory"))
        .exits(1),
    row("UnreadableInputFile")
        .with({"encrypt-file", "@/missing", "@/out.txt"})
        .says(said("cannot read @/missing: No such file or directory"))
        .exits(1),
    row("InputIsAFolder")
        .with({"encrypt-file", "@/folder", "@/out.txt"})
        .says(said("cannot read @/folder: it is a folder"))
        .exits(1),
    row("EmptyInputName")
        .with({"encrypt-file", "", "@/out.txt"})
        .says(said("no file name given for the input"))
        .exits(1),
    row("EmptyInputNameInPlace")
        .with({"encrypt-file", ""})
        .says(said("no file name given for the input"))
        .exits(1),
    row("EmptyInputNameToStandardOutput")
        .with({"decrypt-file", ""})
        .says(said("no file name given for the input"))
        .exits(1),
    row("EmptyOutputName")
        .with({"decrypt-file", "@/hello.enc", ""})
        .says(said("no file name given for the output"))
        .exits(1),
    row("EmptyKeyFileName")
        .with({"--key-file", "", "encrypt", "x"})
        .says(said("no file name given for the key file"))
        .exits(1),
    row("EmptyHexKeyFileName")
        .with({"--key-hex-file", "", "encrypt", "x"})
        .says(said("no file name given for the key file"))
        .exits(1),
    row("EmptyPassphraseFileName")
        .with({"--pass-file", "", "encrypt", "x"})
        .says(said("no file name given for the passphrase file"))
        .exits(1),
    row("EmptyIdentifyInputName")
        .with({"--key", "8bytekey", "identify", "--in", ""})
        .says(said("no file name given for --in"))
        .exits(1),
    row("UnreadableCiphertextFile")
        .with({"decrypt-file", "@/missing"})
        .says(said("cannot read @/missing: No such file or directory"))
        .exits(1),

    // Failures: ciphertexts that cannot be DES in Base64.
    row("EndsInsideAGroup")
        .with({"decrypt", "8SoGNgjKSVI"})
        .says(said(notBase64 + "it ends inside a group of four characters"))
        .exits(1),
    row("OutsideTheAlphabet")
        .with({"decrypt", "8So*NgjKSVI="})
        .says(said(notBase64 + "character 4 (\"*\") is outside the Base64 alphabet"))
        .exits(1),
    row("SpaceInside")
        .with({"decrypt", "8SoG NgjKSV="})
        .says(said(notBase64 + "character 5 (\" \") is outside the Base64 alphabet"))
        .exits(1),
    row("BitsPastTheEnd")
        .with({"decrypt", "8SoGNgjKSVJ="})
        .says(said(notBase64 + "character 11, the last before \"=\", has bits set past the data"))
        .exits(1),
    row("NoWholeBlocks")
        .with({"decrypt", "8SoG"})
        .says(said("the ciphertext is no whole number of 8-byte blocks: it is 3 bytes long"))
        .exits(1),
    row("CiphertextFileNotBase64")
        .with({"decrypt-file", "@/junk.enc", "@/out.txt"})
        .says(said(notBase64 + "character 5 (\"*\") is outside the Base64 alphabet"))
        .exits(1),
    row("ZeroByteInside")
        .with({"decrypt"})
        .feeds(std::string("8SoGNgjKSVI=\0x", 14))
        .says(said(notBase64 + "\"=\" at character 12 does not close the text" + bytesNotText
                   + "give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any bytes"))
        .exits(1),
    // Standard input is watched for control characters eight bytes at a
    // time: one inside a word of text is found, UTF-8 past ASCII is text.
    row("ControlByteInsideAWordOfStandardInput")
        .with({"decrypt"})
        .feeds("AAAAAAAAAAAAAAAA\x01"
               "AAAAAAAAAAAAAAA")
        .says(said(notBase64 + "character 17 (\"\\x01\") is outside the Base64 alphabet" + bytesNotText
                   + "give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any bytes"))
        .exits(1),
    row("DeleteInsideAWordOfStandardInput")
        .with({"decrypt"})
        .feeds("AAAAAAAAAAAAAAAAAAAA\x7f"
               "AAAAAAAAAAA")
        .says(said(notBase64 + "character 21 (\"\\x7f\") is outside the Base64 alphabet" + bytesNotText
                   + "give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any bytes"))
        .exits(1),
    row("NonAsciiTextInsideAWordOfStandardInput")
        .with({"decrypt"})
        .feeds("AAAAAAAAAAAAAAAAAAAA\u20ac"
               "AAAAAAAAAAA")
        .says(said(notBase64 + "character 21 (\"\\xe2\") is outside the Base64 alphabet"))
        .exits(1),
    row("BinaryCiphertextOnStandardInput")
        .with({"decrypt"})
        .feeds("\xf1\x2a\x06\x36\x08\xca\x49\x52")
        .says(binaryOnStandardInput)
        .exits(1),
    row("BinaryCiphertextInAnArgument")
        .with({"decrypt", "\x7f\x01\x06\x36"})
        .says(said(notBase64 + "character 1 (\"\\x7f\") is outside the Base64 alphabet" + bytesNotText
                   + "give them on standard input with --format raw, or decrypt-file --format raw IN OUT"))
        .exits(1),
    row("BinaryCiphertextFileToStandardOutput")
        .with({"decrypt-file", "@/hello.bin"})
        .says(binaryFile)
        .exits(1),
    row("BinaryCiphertextFileIntoAFile")
        .with({"decrypt-file", "@/hello.bin", "@/out.txt"})
        .says(binaryFile)
        .exits(1),
    row("RawDecryptsOpensslsBinary")
        .with({"--format", "raw", "decrypt"})
        .feeds("\xf1\x2a\x06\x36\x08\xca\x49\x52")
        .prints("Hello"),
    row("TextThatIsNoBase64GetsNoWordOnBytes")
        .with({"decrypt"})
        .feeds("Hello, world\n")
        .says(said(notBase64 + "character 6 (\",\") is outside the Base64 alphabet"))
        .exits(1),
    row("OpensslsPassphraseFormat").with({"decrypt-file", "@/salted.enc"}).says(saltedFormat).exits(1),

    // Failures: bad decrypt.
    row("WrongKey").with({"--key", "wrongkey", "decrypt", "8SoGNgjKSVI="}).says(badDecrypt).exits(1),
    row("WrongIvOfOneBlock").with({"decrypt", "hHxoUy6+A24="}).says(badDecrypt).exits(1),
    // IV "initvecu"
    row("DamagedCiphertext").with({"decrypt", "8SoGNgjKSVA="}).says(badDecrypt).exits(1),
    row("DamagedFirstOfTwoBlocks")
        .with({"decrypt", "AkuPwS/bYt8uRME0fMLpVg=="})
        .says(notUtf8Plaintext)
        .exits(1),
    row("WrongKeyLeavesTheOutputAlone")
        .with({"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/out.txt"})
        .says(badDecrypt)
        .exits(1),
    row("WrongKeyWritesNoNewOutput")
        .with({"--key", "wrongkey", "decrypt-file", "@/hello.enc", "@/new.txt"})
        .says(badDecrypt)
        .exits(1),
    row("PlaintextNotUtf8").with({"decrypt", "uswO4FYhKTI="}).says(notUtf8Plaintext).exits(1),
    // A wrong key whose last block ends in 0x01 by chance: openssl enc -d -K 6767656d6f656e61 gives
    // 42 55 fd cd 31 2c 9a and exits 0.
    row("WrongKeyWhosePaddingLooksRight")
        .with({"--key", "ggemoena", "decrypt", "8SoGNgjKSVI="})
        .says(notUtf8Plaintext)
        .exits(1),

    // Failures: outputs.
    row("EncryptIntoAMissingFolder")
        .with({"encrypt-file", "@/hello.txt", "@/none/out.txt"})
        .says(said("cannot write @/none/out.txt: the folder @/none does not exist"))
        .exits(1),
    row("EncryptOntoAFolder")
        .with({"encrypt-file", "@/hello.txt", "@/folder"})
        .says(said("cannot write @/folder: it is a folder"))
        .exits(1),
    row("DecryptIntoAMissingFolder")
        .with({"decrypt-file", "@/hello.enc", "@/none/out.txt"})
        .says(said("cannot write @/none/out.txt: the folder @/none does not exist"))
        .exits(1),
    row("EncryptIntoAMissingFolderTwoDeep")
        .with({"encrypt-file", "@/hello.txt", "@/none/below/out.txt"})
        .says(said("cannot write @/none/below/out.txt: the folder @/none/below does not exist"))
        .exits(1),
    row("DecryptOntoItsInput")
        .with({"decrypt-file", "@/hello.enc", "@/./hello.enc"})
        .says(said("cannot write @/./hello.enc: it is the input file @/hello.enc"))
        .exits(1),

    // Modes and paddings; the ciphertexts are openssl's (-nopad on the padded bytes for zero and bit).
    row("EcbNeedsNoIv")
        .with({"--key", "8bytekey", "--mode", "ecb", "encrypt", "Hello"})
        .env({})
        .prints("CE6nrz3/ccs=\n"),
    row("EcbByCipherName")
        .with({"--cipher", "des-ecb", "decrypt", "CE6nrz3/ccs="})
        .env({"TEXTDES_KEY=8bytekey"})
        .prints("Hello"),
    row("EcbWarnsOfAnIvGiven")
        .with({"--cipher", "des-ecb", "--iv", "initvect", "encrypt", "Hello"})
        .env({"TEXTDES_KEY=8bytekey"})
        .prints("CE6nrz3/ccs=\n")
        .says(warning("ECB uses no IV; the IV given is not read")),
    row("EcbWarnsOfAHexIvFileGiven")
        .with({"--cipher", "des-ecb", "--key-hex-file", "@/key.hex", "--iv-hex-file", "@/iv.hex", "encrypt",
               "Hello"})
        .env({})
        .prints("CE6nrz3/ccs=\n")
        .says(warning("ECB uses no IV; the IV given is not read")),
    row("NoPadding").with({"--padding", "none", "encrypt", "8 bytes!"}).prints("qlpIrL+F9ok=\n"),
    row("NoPaddingTakesWholeBlocksOnly")
        .with({"--padding", "none", "encrypt", "Hello"})
        .says(said(
            "without padding, the plaintext must be a whole number of 8-byte blocks: it is 5 bytes long"))
        .exits(1),
    row("NoPaddingNeverSaysBadDecrypt")
        .with({"--padding", "none", "decrypt", "8SoGNgjKSVI="})
        .prints("Hello\x03\x03\x03"),
    row("NoPaddingTakesWholeBlocksOnlyInFilesToo")
        .with({"--padding", "none", "encrypt-file", "@/hello.txt", "@/out.txt"})
        .says(said("cannot encrypt @/hello.txt: without padding, the plaintext must be a whole number of "
                   "8-byte blocks: it is 5 bytes long"))
        .exits(1),
    row("ZeroPadding").with({"--padding", "zero", "encrypt", "Hello"}).prints("nkn2qtmiuRw=\n"),
    row("ZeroPaddingNeverSaysBadDecrypt")
        .with({"--padding", "zero", "decrypt", "8SoGNgjKSVI="})
        .prints("Hello\x03\x03\x03"),
    row("BitPadding").with({"--padding", "bit", "decrypt", "ysvZ7paSL4w="}).prints("Hello"),
    row("BitPaddingChecked").with({"--padding", "bit", "decrypt", "8SoGNgjKSVI="}).says(badDecrypt).exits(1),
    row("UnknownPadding")
        .with({"--padding", "pkcs7", "encrypt", "Hello"})
        .says(usage("--padding takes pkcs5|zero|bit|x923|iso10126|none, not \"pkcs7\""))
        .exits(2),
    row("UnknownInputEncoding")
        .with({"--encoding", "latin9", "encrypt"})
        .says(usage("unknown encoding \"latin9\": utf-8, console or ansi"))
        .exits(2),
    row("UnknownCipher")
        .with({"--cipher", "aes-128-cbc", "encrypt", "Hello"})
        .says(usage("unknown cipher \"aes-128-cbc\": textdes knows des-cbc, des-ecb, des-ede-cbc, des-ede, "
                    "des-ede3-cbc "
                    "and des-ede3"))
        .exits(2),
    row("CipherAndModeDisagree")
        .with({"--cipher", "des-cbc", "--mode", "ecb", "encrypt", "Hello"})
        .says(usage("--cipher des-cbc and --mode ecb disagree"))
        .exits(2),
    row("CipherAndKeyLengthDisagree")
        .with({"--cipher", "des-ede3-cbc", "encrypt", "Hello"})
        .says(usage("--cipher des-ede3-cbc takes a key of 24 bytes, and this one gives 8"))
        .exits(2),

    // Encodings: the forms of 8SoGNgjKSVI=, and what each refuses.
    row("EncryptsHex").with({"--format", "hex", "encrypt", "Hello"}).prints("f12a063608ca4952\n"),
    row("DecryptsHexOfEitherCase").with({"--format", "hex", "decrypt", "F12a063608CA4952"}).prints("Hello"),
    row("EncryptsUrlSafeBase64WithoutEquals")
        .with({"--format", "base64url", "encrypt", "Hello"})
        .prints("8SoGNgjKSVI\n"),
    row("Base64LinesEndsItsOwnLine").with({"-a", "encrypt", "Hello"}).prints("8SoGNgjKSVI=\n"),
    row("EncryptsRawBytes")
        .with({"--format", "raw", "encrypt-file", "@/hello.txt", "@/out.txt"})
        .writes("out.txt", "\xf1\x2a\x06\x36\x08\xca\x49\x52"),
    row("HexNotAHexDigit")
        .with({"--format", "hex", "decrypt", "8SoGNgjKSVI="})
        .says(said("the ciphertext is not hex: character 2 (\"S\") is not a hex digit"))
        .exits(1),
    row("HexOfAnOddNumberOfDigits")
        .with({"--format", "hex", "decrypt", "f12a063608ca495"})
        .says(said("the ciphertext is not hex: it is an odd number of hex digits"))
        .exits(1),
    row("UrlSafeBase64RefusesPlus")
        .with({"--format", "base64url", "decrypt", "8SoG+gjKSVI"})
        .says(said(notBase64 + "character 5 (\"+\") is outside the URL-safe Base64 alphabet"))
        .exits(1),
    row("RawIsNoArgument")
        .with({"--format", "raw", "decrypt", "x"})
        .says(usage("--format raw is bytes, which an argument cannot carry: give them on standard input or "
                    "decrypt-file them"))
        .exits(2),
    row("FormatAndOpensslsFlagDisagree")
        .with({"--format", "hex", "-a", "encrypt", "Hello"})
        .says(usage("--format hex and -a disagree"))
        .exits(2),
    row("X923ChecksItsZeros")
        .with({"--padding", "x923", "decrypt", "8SoGNgjKSVI="})
        .says(badDecrypt)
        .exits(1),

    // Passphrases.
    row("OpensslsPassphraseFile")
        .with({"--pass", "secret", "decrypt-file", "@/salted.enc"})
        .env({})
        .prints("Hello"),
    row("PassphraseFromTheEnvironment")
        .with({"decrypt-file", "@/salted.enc"})
        .env({"TEXTDES_PASS=secret"})
        .prints("Hello"),
    row("PassphraseFile")
        .with({"--pass-file", "@/pass.txt", "decrypt-file", "@/salted.enc"})
        .env({})
        .prints("Hello"),
    row("PassphraseOptionOverKeyVariables")
        .with({"--pass", "secret", "decrypt-file", "@/salted.enc"})
        .prints("Hello"),
    row("WrongPassphrase")
        .with({"--pass", "secrets", "decrypt-file", "@/salted.enc"})
        .env({})
        .says(said(
            "bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was made, or damaged "
            "ciphertext"))
        .exits(1),
    row("PassphraseOnUnsaltedText")
        .with({"--pass", "secret", "decrypt", "8SoGNgjKSVI="})
        .env({})
        .says(said(
            "the ciphertext does not begin with \"Salted__\" and a salt: it was not made with a passphrase"))
        .exits(1),
    row("KeyAndPassphrase")
        .with({"--key", "8bytekey", "--pass", "secret", "encrypt", "Hello"})
        .env({})
        .says(usage("give a key and IV or a passphrase, not both"))
        .exits(2),
    row("KeyAndPassphraseVariables")
        .with({"encrypt", "Hello"})
        .env({"TEXTDES_KEY=8bytekey", "TEXTDES_PASS=secret"})
        .says(usage("TEXTDES_PASS and TEXTDES_KEY are both set; give a key and IV or a passphrase"))
        .exits(2),
    row("DerivationWithoutPassphrase")
        .with({"--pbkdf2", "encrypt", "Hello"})
        .says(
            usage("--pbkdf2, --iter, --md, --salt and --nosalt derive a key from a passphrase: give one with "
                  "--pass-file, --pass-fd, --pass-stdin, TEXTDES_PASS or --pass"))
        .exits(2),
    row("NoIterations")
        .with({"--pass", "secret", "--iter", "0", "encrypt", "Hello"})
        .env({})
        .says(usage("--iter takes a whole number of 1 or more, not \"0\""))
        .exits(2),
    row("PassphraseFromStandardInputThenTheText")
        .with({"--pass-stdin", "decrypt"})
        .env({})
        .feeds("sejovw\nT7SvtUMkL051mg0MYUQSFbhLTYVx5D3I")
        .prints("Hello"),
    row("PassphraseFromADescriptor")
        .with({"--pass-fd", "0", "decrypt-file", "@/salted.enc"})
        .env({})
        .feeds("secret\nthe rest")
        .prints("Hello"),
    row("PassphraseFromAClosedDescriptor")
        .with({"--pass-fd", "250", "encrypt", "Hello"})
        .env({})
        .says(said("cannot read the passphrase from descriptor 250: Bad file descriptor"))
        .exits(1),
    row("PassphraseDescriptorNotANumber")
        .with({"--pass-fd", "stdin", "encrypt", "Hello"})
        .env({})
        .says(usage("--pass-fd takes a descriptor's number, 0 or more, not \"stdin\""))
        .exits(2),
    row("PassphraseGivenTwoWays")
        .with({"--pass", "secret", "--pass-stdin", "encrypt", "Hello"})
        .env({})
        .says(usage("give the passphrase once: with --pass-file, --pass-fd, --pass-stdin, TEXTDES_PASS or "
                    "--pass"))
        .exits(2),
    row("PassphraseAndIvVariables")
        .with({"decrypt-file", "@/salted.enc"})
        .env({"TEXTDES_PASS=secret", "TEXTDES_IV=initvect"})
        .says(usage("TEXTDES_PASS and TEXTDES_IV are both set; give a key and IV or a passphrase"))
        .exits(2),
    row("SaltOfAWrongLength")
        .with({"--pass", "secret", "--salt", "0011", "--print-key"})
        .env({})
        .says(usage("--salt takes 8 bytes (16 hex digits), not 4 digits"))
        .exits(2),
    row("SaltAndNoSalt")
        .with({"--pass", "secret", "--salt", "0011223344556677", "--nosalt", "encrypt", "Hello"})
        .env({})
        .says(usage("give --salt or --nosalt, not both"))
        .exits(2),
    row("UnknownDigest")
        .with({"--pass", "secret", "--md", "sha3", "encrypt", "Hello"})
        .env({})
        .says(usage("--md takes sha1|sha224|sha256|sha384|sha512|md5, not \"sha3\""))
        .exits(2),
    row("PrintKeyTakesAPassphrase")
        .with({"--print-key"})
        .says(usage("--print-key prints what a passphrase gives: give one with --pass-file, --pass-fd, "
                    "--pass-stdin, TEXTDES_PASS or --pass"))
        .exits(2),
    row("EmptyPassphrase")
        .with({"--pass", "", "encrypt", "Hello"})
        .env({})
        .says(usage("the passphrase is empty"))
        .exits(2),

    // Each line a text of its own ("last" is QnODluRicu0= to openssl enc), with its line end; an
    // empty line stays empty. A line that fails is said with its number and left empty, and the
    // status says so; an OUT is replaced only when every line gave its result.
    row("EachLineEncryptsEveryLineWithItsLineEnd")
        .with({"encrypt", "--each-line"})
        .feeds("Hello\r\n\nGrüße\nlast")
        .prints("8SoGNgjKSVI=\r\n\nWqZ/k/18vIs=\nQnODluRicu0="),
    row("EachLineDecryptsEveryLineWithItsLineEnd")
        .with({"decrypt", "--each-line", "-"})
        .feeds("8SoGNgjKSVI=\r\n\nWqZ/k/18vIs=\nQnODluRicu0=")
        .prints("Hello\r\n\nGrüße\nlast"),
    row("EachLineOptionsApplyToEveryLine")
        .with({"--format", "hex", "encrypt", "--each-line"})
        .feeds("Hello\nHello\n")
        .prints("f12a063608ca4952\nf12a063608ca4952\n"),
    row("EachLineOfAnEmptyFileIsNothing").with({"encrypt", "--each-line", "--in", "@/empty.txt"}),
    row("EachLineSaysADamagedLineAndGoesOn")
        .with({"decrypt", "--each-line"})
        .feeds("8SoGNgjKSVI=\n8SoG*gjKSVI=\n\n8SoGNgjKSVI=\n")
        .prints("Hello\n\n\nHello\n")
        .says(said("line 2: the ciphertext is not Base64: character 5 (\"*\") is outside the Base64 alphabet")
              + said("1 line of 4 failed; each has an empty line in its place"))
        .exits(1),
    row("EachLineSaysEveryLineAWrongKeyFails")
        .with({"--key", "wrongkey", "decrypt", "--each-line"})
        .feeds("8SoGNgjKSVI=\nWqZ/k/18vIs=\n")
        .prints("\n\n")
        .says(said("line 1: bad decrypt: wrong key or IV, or damaged ciphertext")
              + said("line 2: bad decrypt: wrong key or IV, or damaged ciphertext")
              + said("2 lines of 2 failed; each has an empty line in its place"))
        .exits(1),
    // printf 'a\nb' | openssl enc -des-cbc ... -a -A
    row("EachLineRefusesAPlaintextOfTwoLines")
        .with({"decrypt", "--each-line"})
        .feeds("SnU43DHOuR4=\n8SoGNgjKSVI=")
        .prints("\nHello")
        .says(said("line 1: its plaintext holds a line break, which would make it two lines: decrypt it "
                   "without --each-line")
              + said("1 line of 2 failed; each has an empty line in its place"))
        .exits(1),
    row("EachLineRefusesALineNotUtf8")
        .with({"encrypt", "--each-line"})
        .feeds("Hello\n\xff\nASCII first, then a cut \xc3\n")
        .prints("8SoGNgjKSVI=\n\n\n")
        .says(said("line 2: it is not UTF-8 text; encrypt-file carries any bytes")
              + said("line 3: it is not UTF-8 text; encrypt-file carries any bytes")
              + said("2 lines of 3 failed; each has an empty line in its place"))
        .exits(1),
    row("EachLineFromAFileIntoAFile")
        .with({"encrypt", "--each-line", "--in", "@/hello.txt", "--out", "@/out.txt"})
        .writes("out.txt", "8SoGNgjKSVI="),
    row("EachLineIntoAFileThatAFailedLineLeavesAlone")
        .with({"decrypt", "--each-line", "--in", "@/junk.enc", "--out", "@/out.txt"})
        .says(said("line 1: the ciphertext is not Base64: character 5 (\"*\") is outside the Base64 alphabet")
              + said("1 line of 1 failed, so @/out.txt is left as it was; to standard output the other lines "
                     "print, an empty line in place of each that failed"))
        .exits(1),
    row("EachLineRefusesRawBytes")
        .with({"--format", "raw", "encrypt", "--each-line"})
        .says(usage("--each-line keeps one ciphertext on each line, and --format raw is bytes, which make no "
                    "lines: give --format base64, base64url or hex, or encrypt-file or decrypt-file the file "
                    "whole"))
        .exits(2),
    row("EachLineRefusesBase64InLines")
        .with({"-a", "decrypt", "--each-line"})
        .says(
            usage("--each-line keeps one ciphertext on each line, and base64-lines (-a) breaks a ciphertext "
                  "over lines: give --format base64 (or -a -A)"))
        .exits(2),
    row("EachLineTakesNoText")
        .with({"encrypt", "--each-line", "Hello"})
        .says(usage("--each-line reads its lines from standard input or --in FILE, not from an argument"))
        .exits(2),
    row("EachLineTakesItsInputOnce")
        .with({"encrypt", "--each-line", "--in", "@/hello.txt", "-"})
        .says(usage("give the input once: as \"-\" or with --in FILE"))
        .exits(2),
    row("EachLineIsNoFileCommands")
        .with({"encrypt-file", "--each-line", "@/hello.txt", "@/out.txt"})
        .says(usage("--each-line is encrypt's and decrypt's: encrypt-file takes a file whole"))
        .exits(2),
    row("OutGoesWithEachLine")
        .with({"encrypt", "--out", "@/out.txt", "Hello"})
        .says(usage("--out goes with --each-line: encrypt-file and decrypt-file take OUT as an argument, and "
                    "encrypt and decrypt print to standard output"))
        .exits(2),
    row("InGoesWithEachLineOrIdentify")
        .with({"decrypt", "--in", "@/hello.enc"})
        .says(usage("--in is identify's, and --each-line's: encrypt-file and decrypt-file take IN as an "
                    "argument"))
        .exits(2),
};

} // namespace textdes::testing
