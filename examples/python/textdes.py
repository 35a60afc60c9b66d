# SPDX-License-Identifier: MIT
"""textdes from Python: the C interface (textdes_c.h) through ctypes, with
no other dependency. Copy this file beside your program.

    import textdes
    key = textdes.Key.from_text("8bytekey", "initvect")
    ciphertext = key.encrypt_text("Hello")          # '8SoGNgjKSVI='
    key.decrypt_text(ciphertext)                    # 'Hello'

The library is found as TEXTDES_LIBRARY names it (a path), else by
ctypes.util.find_library("textdes") (libtextdes.so, textdes.dll); load()
takes a path too. A failure raises textdes.Error, whose status is the
textdes_status number."""

import ctypes
import ctypes.util
import os

CBC, ECB = 0, 1
PKCS5, ZERO_PADDING, BIT_PADDING, NO_PADDING, X923_PADDING, ISO10126_PADDING = range(6)
BASE64, BASE64_LINES, BASE64_URL, HEX, RAW = range(5)
PBKDF2, BYTES_TO_KEY = 0, 1
SHA256, MD5, SHA1, SHA224, SHA384, SHA512 = range(6)
OK, BAD_PADDING, INVALID_ARGUMENT = 0, 4, -1


class Options(ctypes.Structure):
    """The mode, padding and encoding (textdes_options); all zero: CBC,
    PKCS#5 and one line of Base64. The reserved room stays zero."""
    _fields_ = [("mode", ctypes.c_int), ("padding", ctypes.c_int), ("encoding", ctypes.c_int),
                ("reserved", ctypes.c_int * 3), ("reserved_pointers", ctypes.c_void_p * 2)]


class PassphraseOptions(ctypes.Structure):
    """How a passphrase gives a key (textdes_passphrase_options); use
    passphrase_options() to fill one."""
    _fields_ = [("derivation", ctypes.c_int), ("digest", ctypes.c_int), ("iterations", ctypes.c_int),
                ("salt", ctypes.c_char_p), ("salt_size", ctypes.c_size_t), ("nosalt", ctypes.c_int),
                ("reserved", ctypes.c_int * 3), ("reserved_pointers", ctypes.c_void_p * 2)]


def passphrase_options(derivation=PBKDF2, digest=SHA256, iterations=10000, salt=None, nosalt=False):
    """`openssl enc`'s -pbkdf2 or EVP_BytesToKey, -md, -iter, -S and -nosalt."""
    return PassphraseOptions(derivation, digest, iterations, salt, len(salt) if salt else 0, int(nosalt))


_library = None


def load(path=None):
    """Loads the library from `path`, TEXTDES_LIBRARY or the system's folders,
    once; later calls return the library loaded."""
    global _library
    if _library is not None:
        return _library
    path = path or os.environ.get("TEXTDES_LIBRARY") or ctypes.util.find_library("textdes")
    if not path:
        raise OSError("libtextdes not found: set TEXTDES_LIBRARY to its path")
    lib = ctypes.CDLL(path)
    out_key = ctypes.POINTER(ctypes.c_void_p)
    lib.textdes_key_from_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t,
                                           out_key]
    lib.textdes_key_from_text.argtypes = lib.textdes_key_from_bytes.argtypes
    lib.textdes_key_from_passphrase.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int,
                                                ctypes.POINTER(PassphraseOptions), out_key]
    lib.textdes_key_free.argtypes = [ctypes.c_void_p]
    lib.textdes_key_free.restype = None
    for name in ("textdes_encrypt_bytes", "textdes_encrypt_text", "textdes_decrypt_bytes", "textdes_decrypt_text"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.POINTER(Options), ctypes.c_char_p, ctypes.c_size_t,
                                       ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]
    for name in ("textdes_encrypt_file", "textdes_decrypt_file"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.POINTER(Options), ctypes.c_char_p, ctypes.c_char_p]
    lib.textdes_free.argtypes = [ctypes.c_void_p]
    lib.textdes_free.restype = None
    lib.textdes_status_text.argtypes = [ctypes.c_int]
    lib.textdes_status_text.restype = ctypes.c_char_p
    lib.textdes_version.argtypes = []
    lib.textdes_version.restype = ctypes.c_char_p
    _library = lib
    return lib


def version():
    """The library's version, "major.minor.patch"."""
    return load().textdes_version().decode()


def status_text(status):
    """A status in a few words."""
    return load().textdes_status_text(status).decode()


class Error(Exception):
    """An operation's failure: `status` is the textdes_status number."""

    def __init__(self, status):
        super().__init__(status_text(status))
        self.status = status


def _check(status):
    if status != OK:
        raise Error(status)


def _path(path):
    return os.fsencode(path)  # UTF-8, as the C interface takes paths, on Linux and Windows alike


class Key:
    """A key and an IV; their bytes are cleared when the key is closed or
    collected. Make one with from_bytes, from_text or from_passphrase."""

    def __init__(self, handle):
        self._handle = handle

    @classmethod
    def from_bytes(cls, key, iv):
        """8, 16 or 24 raw bytes and an IV of 8, as `openssl enc -K -iv`."""
        return cls._made(load().textdes_key_from_bytes, bytes(key), len(key), bytes(iv), len(iv))

    @classmethod
    def from_text(cls, key, iv):
        """Texts as the DES class takes them."""
        key, iv = key.encode(), iv.encode()
        return cls._made(load().textdes_key_from_text, key, len(key), iv, len(iv))

    @classmethod
    def from_passphrase(cls, passphrase, key_size=8, options=None):
        """OpenSSL's passphrase format; key_size 8, 16 or 24."""
        if isinstance(passphrase, str):
            passphrase = passphrase.encode()
        return cls._made(load().textdes_key_from_passphrase, passphrase, len(passphrase), key_size,
                         ctypes.byref(options) if options else None)

    @classmethod
    def _made(cls, function, *arguments):
        handle = ctypes.c_void_p()
        _check(function(*arguments, ctypes.byref(handle)))
        return cls(handle)

    def close(self):
        """Clears and releases the key now."""
        if self._handle:
            load().textdes_key_free(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        if _library is not None:
            self.close()

    def _call(self, function, data, options):
        result, size = ctypes.c_void_p(), ctypes.c_size_t()
        _check(function(self._handle, ctypes.byref(options) if options else None, data, len(data),
                        ctypes.byref(result), ctypes.byref(size)))
        try:
            return ctypes.string_at(result, size.value)
        finally:
            load().textdes_free(result)

    def encrypt_bytes(self, plaintext, options=None):
        """The ciphertext of bytes, as bytes (Base64's ASCII unless RAW)."""
        return self._call(load().textdes_encrypt_bytes, bytes(plaintext), options)

    def encrypt_text(self, plaintext, options=None):
        """The ciphertext of a text (a str, or UTF-8 bytes, which the library
        checks), as text."""
        if isinstance(plaintext, str):
            plaintext = plaintext.encode()
        return self._call(load().textdes_encrypt_text, bytes(plaintext), options).decode()

    def decrypt_bytes(self, ciphertext, options=None):
        """The plaintext bytes of a ciphertext (text or bytes)."""
        if isinstance(ciphertext, str):
            ciphertext = ciphertext.encode()
        return self._call(load().textdes_decrypt_bytes, bytes(ciphertext), options)

    def decrypt_text(self, ciphertext, options=None):
        """The plaintext of a ciphertext, which must be UTF-8 text."""
        return self._call(load().textdes_decrypt_text, ciphertext.encode(), options).decode()

    def encrypt_file(self, input_path, output_path=None, options=None):
        """Writes a file's ciphertext, or encrypts it in place."""
        output = _path(output_path) if output_path is not None else None
        _check(load().textdes_encrypt_file(self._handle, ctypes.byref(options) if options else None,
                                           _path(input_path), output))

    def decrypt_file(self, input_path, output_path, options=None):
        """Writes a ciphertext file's plaintext."""
        _check(load().textdes_decrypt_file(self._handle, ctypes.byref(options) if options else None,
                                           _path(input_path), _path(output_path)))
