# SPDX-License-Identifier: MIT
"""The C interface from Python through ctypes, printing the lines that
check_consumer.sh holds against `openssl enc` (see consumer.c).
    python3 consumer.py PATH-OF-THE-LIBRARY"""

import ctypes
import sys

lib = ctypes.CDLL(sys.argv[1])
Key = ctypes.c_void_p
lib.textdes_key_from_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t,
                                       ctypes.POINTER(Key)]
lib.textdes_key_from_passphrase.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_void_p,
                                            ctypes.POINTER(Key)]
lib.textdes_key_free.argtypes = [Key]
lib.textdes_key_free.restype = None
for name in ("textdes_encrypt_bytes", "textdes_encrypt_text", "textdes_decrypt_bytes", "textdes_decrypt_text"):
    getattr(lib, name).argtypes = [Key, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                   ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]
for name in ("textdes_encrypt_file", "textdes_decrypt_file"):
    getattr(lib, name).argtypes = [Key, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
lib.textdes_free.argtypes = [ctypes.c_void_p]
lib.textdes_free.restype = None
lib.textdes_status_text.argtypes = [ctypes.c_int]
lib.textdes_status_text.restype = ctypes.c_char_p
lib.textdes_version.restype = ctypes.c_char_p


class Options(ctypes.Structure):
    _fields_ = [("mode", ctypes.c_int), ("padding", ctypes.c_int), ("encoding", ctypes.c_int)]


CBC, ECB, PKCS5, NO_PADDING = 0, 1, 0, 3


class Failed(Exception):
    def __init__(self, what, status):
        super().__init__(f"{what}: {lib.textdes_status_text(status).decode()}")
        self.status = status


def key_from_bytes(key, iv):
    made = Key()
    status = lib.textdes_key_from_bytes(key, len(key), iv, len(iv), ctypes.byref(made))
    if status != 0:
        raise Failed("key", status)
    return made


def call(function, key, options, data):
    result, size = ctypes.c_void_p(), ctypes.c_size_t()
    status = function(key, ctypes.byref(options) if options else None, data, len(data), ctypes.byref(result),
                      ctypes.byref(size))
    if status != 0:
        return status, None
    try:
        return 0, ctypes.string_at(result, size.value)
    finally:
        lib.textdes_free(result)


def pattern(size):
    return bytes((i * 7 + size * 13 + 1) & 0xFF for i in range(size))


key24 = bytes.fromhex("0123456789abcdeffedcba987654321089abcdef01234567")
iv8 = bytes.fromhex("1234567890abcdef")

print("version", lib.textdes_version().decode())
for key_size in (8, 16, 24):
    key = key_from_bytes(key24[:key_size], iv8)
    cases = [(CBC, PKCS5, size) for size in (0, 1, 7, 8, 9, 16, 31)] + [(ECB, PKCS5, 13), (CBC, NO_PADDING, 16)]
    for mode, padding, size in cases:
        plaintext, options = pattern(size), Options(mode, padding)
        status, ciphertext = call(lib.textdes_encrypt_bytes, key, options, plaintext)
        if status != 0:
            raise Failed("encrypt", status)
        print("enc", "ecb" if mode == ECB else "cbc", "none" if padding == NO_PADDING else "pkcs5",
              key24[:key_size].hex(), iv8.hex(), plaintext.hex() or "-", ciphertext.decode())
        if call(lib.textdes_decrypt_bytes, key, options, ciphertext) != (0, plaintext):
            print("fail decrypt", plaintext.hex())
    lib.textdes_key_free(key)

passphrase = Key()
if lib.textdes_key_from_passphrase(b"secret", 6, 24, None, ctypes.byref(passphrase)) != 0:
    raise Failed("passphrase", -3)
status, ciphertext = call(lib.textdes_encrypt_text, passphrase, None, "h\u00e9llo, \u6587\u4ef6".encode())
print("pass 24 secret", "h\u00e9llo, \u6587\u4ef6".encode().hex(), ciphertext.decode())
lib.textdes_key_free(passphrase)

key = key_from_bytes(key24[:8], iv8)
stem = "\u6587\u4ef6-caf\u00e9".encode()
print("file", lib.textdes_encrypt_file(key, None, stem + b".txt", stem + b".des"),
      lib.textdes_decrypt_file(key, None, stem + b".des", stem + b".out"))
_, ciphertext = call(lib.textdes_encrypt_bytes, key, None, pattern(16))
wrong = key_from_bytes(bytes.fromhex("8023456789abcdef"), iv8)
print("status wrong-key", call(lib.textdes_decrypt_bytes, wrong, None, ciphertext)[0])
print("status wrong-key-text", call(lib.textdes_decrypt_text, wrong, None, ciphertext)[0])
print("status not-utf8", call(lib.textdes_encrypt_text, key, None, b"caf\xe9")[0])
try:
    key_from_bytes(key24[:7], iv8)
except Failed as failed:
    print("status key-length", failed.status)
lib.textdes_key_free(wrong)
lib.textdes_key_free(key)
