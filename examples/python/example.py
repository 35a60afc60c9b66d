# SPDX-License-Identifier: MIT
"""textdes from Python: encrypts and decrypts as `openssl enc` does.
    TEXTDES_LIBRARY=/path/to/libtextdes.so python3 example.py"""

import textdes

key = textdes.Key.from_text("8bytekey", "initvect")
ciphertext = key.encrypt_text("Hello")
print("Hello ->", ciphertext, "->", key.decrypt_text(ciphertext))

# ECB and hex, as `openssl enc -des-ecb -K 38627974656b6579` and `xxd -p`.
ecb_hex = textdes.Options(mode=textdes.ECB, encoding=textdes.HEX)
print("ECB, hex:", key.encrypt_text("Hello", ecb_hex))

# OpenSSL's passphrase format: openssl enc -d -des-ede3-cbc -pbkdf2 -pass pass:secret -a -A
with textdes.Key.from_passphrase("secret", 24) as passphrase:
    print("passphrase:", passphrase.encrypt_text("Hello"))

try:
    textdes.Key.from_text("otherkey", "initvect").decrypt_text(ciphertext)
except textdes.Error as error:
    print("with a wrong key:", error)
