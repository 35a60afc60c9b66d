# SPDX-License-Identifier: MIT
"""pycryptodome as a peer of the tests: DES and DES3 in ECB and CBC, with
Crypto.Util.Padding's pkcs7, x923 and iso7816, or none. Reads one case a line
on standard input and prints one line for each, as peer_test.cpp writes them:
    encrypt|decrypt cbc|ecb PADDING KEYHEX IVHEX INHEX
INHEX and the line printed are hex ("-" for no bytes); a refusal prints
"error" and the reason."""

import sys

try:
    from Crypto.Cipher import DES, DES3
    from Crypto.Util.Padding import pad, unpad
except ImportError:  # Debian's python3-pycryptodome names it Cryptodome
    from Cryptodome.Cipher import DES, DES3
    from Cryptodome.Util.Padding import pad, unpad


def run(direction, mode, padding, key, iv, data):
    module = DES if len(key) == 8 else DES3
    if mode == "cbc":
        cipher = module.new(key, module.MODE_CBC, iv=iv)
    else:
        cipher = module.new(key, module.MODE_ECB)
    if direction == "encrypt":
        return cipher.encrypt(data if padding == "none" else pad(data, 8, style=padding))
    plain = cipher.decrypt(data)
    return plain if padding == "none" else unpad(plain, 8, style=padding)


def unhex(field):
    return b"" if field == "-" else bytes.fromhex(field)


for line in sys.stdin:
    direction, mode, padding, key, iv, data = line.split()
    try:
        out = run(direction, mode, padding, unhex(key), unhex(iv), unhex(data))
        print(out.hex() or "-")
    except ValueError as error:
        print("error", error)
