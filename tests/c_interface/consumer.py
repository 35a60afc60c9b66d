# SPDX-License-Identifier: MIT
"""The C interface from Python through examples/python/textdes.py (ctypes),
printing the lines that check_consumer.sh holds against `openssl enc` (see
consumer.c).
    python3 consumer.py PATH-OF-THE-LIBRARY FOLDER-OF-TEXTDES.PY"""

import sys

sys.path.insert(0, sys.argv[2])
import textdes  # noqa: E402

textdes.load(sys.argv[1])


def pattern(size):
    return bytes((i * 7 + size * 13 + 1) & 0xFF for i in range(size))


def status_of(function, *arguments):
    try:
        function(*arguments)
    except textdes.Error as error:
        return error.status
    return textdes.OK


key24 = bytes.fromhex("0123456789abcdeffedcba987654321089abcdef01234567")
iv8 = bytes.fromhex("1234567890abcdef")

print("version", textdes.version())
for key_size in (8, 16, 24):
    with textdes.Key.from_bytes(key24[:key_size], iv8) as key:
        cases = [(textdes.CBC, textdes.PKCS5, size) for size in (0, 1, 7, 8, 9, 16, 31)]
        cases += [(textdes.ECB, textdes.PKCS5, 13), (textdes.CBC, textdes.NO_PADDING, 16)]
        for mode, padding, size in cases:
            plaintext, options = pattern(size), textdes.Options(mode, padding)
            ciphertext = key.encrypt_bytes(plaintext, options)
            print("enc", "ecb" if mode == textdes.ECB else "cbc", "none" if padding == textdes.NO_PADDING else "pkcs5",
                  key24[:key_size].hex(), iv8.hex(), plaintext.hex() or "-", ciphertext.decode())
            if key.decrypt_bytes(ciphertext, options) != plaintext:
                print("fail decrypt", plaintext.hex())

text = "h\u00e9llo, \u6587\u4ef6"
with textdes.Key.from_passphrase(b"secret", 24) as passphrase:
    print("pass 24 secret", text.encode().hex(), passphrase.encrypt_text(text))

key = textdes.Key.from_bytes(key24[:8], iv8)
stem = "\u6587\u4ef6-caf\u00e9"
print("file", status_of(key.encrypt_file, stem + ".txt", stem + ".des"),
      status_of(key.decrypt_file, stem + ".des", stem + ".out"))
ciphertext = key.encrypt_bytes(pattern(16))
wrong = textdes.Key.from_bytes(bytes.fromhex("8023456789abcdef"), iv8)
print("status wrong-key", status_of(wrong.decrypt_bytes, ciphertext))
print("status wrong-key-text", status_of(wrong.decrypt_text, ciphertext.decode()))
print("status not-utf8", status_of(key.encrypt_text, b"caf\xe9"))
print("status key-length", status_of(textdes.Key.from_bytes, key24[:7], iv8))
