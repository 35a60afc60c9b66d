#!/bin/sh
# SPDX-License-Identifier: MIT
#
# Makes the identify corpus with real peers on this machine: openssl enc,
# Java, PHP, .NET through Mono and pycryptodome. Each case is one file here
# and one line of corpus.tsv:
#   NAME  FILE  PLAINTEXT  MATERIAL  DIALECT[|EQUIVALENT...]
# MATERIAL is key=TEXT, keyhex=HEX, iv=TEXT, ivhex=HEX or pass=TEXT, joined
# by ";". DIALECT is what made it, as encoding/framing/keyform/iv/keysize/
# mode/padding[/derivation/digest/iterations]; a dialect after "|" gives
# the engine the same key, and is accepted too.
# Run from anywhere; needs openssl, javac, java, php, mcs, mono, python3
# with pycryptodome. The output differs from run to run (salts, IVs).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here"
rm -f ./*.b64 ./*.bin ./*.hex ./*.txt corpus.tsv
export OPENSSL_CONF="$here/../../peers/openssl_legacy.cnf"
legacy="-provider legacy -provider default"
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }
row() { printf '%s\t%s\t%s\t%s\t%s\n' "$@" >> corpus.tsv; }

P1='The quick brown fox, 42 times.'
P2='Pack my box with five dozen liquor jugs; then carry it to the ship and sail away at dawn!'
P3='{"user":"ada","id":7}'

# openssl enc: raw keys
printf %s "$P1" | openssl enc -des-cbc $legacy -K "$(hex secret12)" -iv "$(hex initvec8)" -a -A > ossl_des_cbc.b64
row ossl_des_cbc ossl_des_cbc.b64 "$P1" "key=secret12;iv=initvec8" base64/plain/classrule/given/8/cbc/pkcs5
K24=0123456789abcdeffedcba9876543210f0e1d2c3b4a59687
printf %s "$P1" | openssl enc -des-ede3-cbc -K $K24 -iv 1122334455667788 > ossl_ede3_raw.bin
row ossl_ede3_raw ossl_ede3_raw.bin "$P1" "keyhex=$K24;ivhex=1122334455667788" raw/plain/bytes/given/24/cbc/pkcs5
printf %s "$P2" | openssl enc -des-ecb $legacy -K "$(hex ecbkey!!)" -a > ossl_des_ecb_lines.b64
row ossl_des_ecb_lines ossl_des_ecb_lines.b64 "$P2" "key=ecbkey!!" base64lines/plain/classrule/none/8/ecb/pkcs5
printf %s "$P1" | openssl enc -des-ede -K 00112233445566778899aabbccddeeff -a -A > ossl_ede_ecb.b64
row ossl_ede_ecb ossl_ede_ecb.b64 "$P1" "keyhex=00112233445566778899aabbccddeeff" base64/plain/bytes/none/16/ecb/pkcs5
printf %s "$P3" | openssl enc -des-cbc $legacy -K "$(hex samekey8)" -iv "$(hex samekey8)" -a -A > ossl_key_is_iv.b64
row ossl_key_is_iv ossl_key_is_iv.b64 "$P3" "key=samekey8" base64/plain/classrule/key/8/cbc/pkcs5
# The first 8 bytes of MD5 of the key text, as .NET and PHP code hashes a password to a DES key
md5cut() { printf %s "$1" | openssl md5 -r | cut -c1-16; }
printf %s "$P1" | openssl enc -des-cbc $legacy -K "$(md5cut 'php md5 key')" -iv "$(hex phpivmd5)" -a -A > ossl_md5_cut.b64
row ossl_md5_cut ossl_md5_cut.b64 "$P1" "key=php md5 key;iv=phpivmd5" base64/plain/md5cut/given/8/cbc/pkcs5

# openssl enc: passphrases
printf %s "$P1" | openssl enc -des-ede3-cbc -pbkdf2 -pass pass:correct-horse -a > ossl_pbkdf2.b64
row ossl_pbkdf2 ossl_pbkdf2.b64 "$P1" "pass=correct-horse" base64lines/salted/passphrase/derived/24/cbc/pkcs5/pbkdf2/sha256/10000
printf %s "$P2" | openssl enc -des-cbc $legacy -pbkdf2 -iter 1000 -pass pass:correct-horse > ossl_pbkdf2_iter.bin
row ossl_pbkdf2_iter ossl_pbkdf2_iter.bin "$P2" "pass=correct-horse" raw/salted/passphrase/derived/8/cbc/pkcs5/pbkdf2/sha256/1000
printf %s "$P1" | openssl enc -des-ede3-cbc -md md5 -pass pass:old-files -a > ossl_md5.b64
row ossl_md5 ossl_md5.b64 "$P1" "pass=old-files" base64lines/salted/passphrase/derived/24/cbc/pkcs5/bytestokey/md5/0
printf %s "$P3" | openssl enc -des-ede3-cbc -md sha256 -pass pass:newer-files > ossl_sha256.bin
row ossl_sha256 ossl_sha256.bin "$P3" "pass=newer-files" raw/salted/passphrase/derived/24/cbc/pkcs5/bytestokey/sha256/0

# Java: DES is DES/ECB/PKCS5Padding, DESede DESede/ECB/PKCS5Padding
cat > "$work/MakeJava.java" <<'JAVA'
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;
import java.nio.charset.StandardCharsets;
import java.util.Base64;

public class MakeJava {
    public static void main(String[] a) throws Exception {
        String transformation = a[0], algorithm = a[1];
        byte[] key = a[2].getBytes(StandardCharsets.UTF_8);
        Cipher c = Cipher.getInstance(transformation);
        if (a.length > 4)
            c.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(key, algorithm),
                   new IvParameterSpec(a[4].getBytes(StandardCharsets.UTF_8)));
        else
            c.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(key, algorithm));
        System.out.print(Base64.getEncoder().encodeToString(c.doFinal(a[3].getBytes(StandardCharsets.UTF_8))));
    }
}
JAVA
javac -d "$work" "$work/MakeJava.java"
java -cp "$work" MakeJava DES DES javakey1 "$P1" > java_des.b64
row java_des java_des.b64 "$P1" "key=javakey1" base64/plain/classrule/none/8/ecb/pkcs5
java -cp "$work" MakeJava DESede DESede 'twenty-four-byte-key!!!!' "$P2" > java_desede.b64
row java_desede java_desede.b64 "$P2" "key=twenty-four-byte-key!!!!" base64/plain/classrule/none/24/ecb/pkcs5
java -cp "$work" MakeJava DES/CBC/PKCS5Padding DES javakey2 "$P3" 12345678 > java_des_cbc.b64
row java_des_cbc java_des_cbc.b64 "$P3" "key=javakey2;iv=12345678" base64/plain/classrule/given/8/cbc/pkcs5

# PHP: a key short of the cipher's is zero-filled to it
php -r 'echo openssl_encrypt($argv[1], "des-ede3-cbc", "a-twenty-char-key!!!", 0, "php-iv-8");' "$P1" > php_ede3_20.b64
row php_ede3_20 php_ede3_20.b64 "$P1" "key=a-twenty-char-key!!!;iv=php-iv-8" base64/plain/phpzerofill/given/24/cbc/pkcs5
php -r 'echo openssl_encrypt($argv[1], "des-cbc", "phpkey", OPENSSL_RAW_DATA, "\0\0\0\0\0\0\0\0");' "$P2" > php_des_raw.bin
row php_des_raw php_des_raw.bin "$P2" "key=phpkey" "raw/plain/classrule/zero/8/cbc/pkcs5|raw/plain/phpzerofill/zero/8/cbc/pkcs5"

# .NET through Mono
cat > "$work/MakeNet.cs" <<'CS'
using System;
using System.Security.Cryptography;
using System.Text;

public static class MakeNet {
    public static void Main(string[] a) {
        SymmetricAlgorithm alg;
        byte[] key;
        if (a[0] == "md5") {
            alg = TripleDES.Create();
            key = MD5.Create().ComputeHash(Encoding.UTF8.GetBytes(a[1]));
        } else {
            alg = DES.Create();
            key = Encoding.UTF8.GetBytes(a[1]);
        }
        alg.Key = key;
        alg.Mode = a[2] == "ecb" ? CipherMode.ECB : CipherMode.CBC;
        alg.Padding = (PaddingMode)Enum.Parse(typeof(PaddingMode), a[3]);
        if (a.Length > 5) alg.IV = Encoding.UTF8.GetBytes(a[5]);
        byte[] plain = Encoding.UTF8.GetBytes(a[4]);
        byte[] cipher = alg.CreateEncryptor().TransformFinalBlock(plain, 0, plain.Length);
        Console.Write(Convert.ToBase64String(cipher));
    }
}
CS
mcs -nologo -out:"$work/MakeNet.exe" "$work/MakeNet.cs"
mono "$work/MakeNet.exe" md5 'dotnet passphrase' ecb PKCS7 "$P1" > net_md5_ecb.b64
row net_md5_ecb net_md5_ecb.b64 "$P1" "key=dotnet passphrase" base64/plain/md5twokey/none/16/ecb/pkcs5
mono "$work/MakeNet.exe" des netkey12 cbc Zeros "$P1" netiv123 > net_zeros.b64
row net_zeros net_zeros.b64 "$P1" "key=netkey12;iv=netiv123" base64/plain/classrule/given/8/cbc/zero
mono "$work/MakeNet.exe" des netkey12 cbc ANSIX923 "$P1" netiv123 > net_x923.b64
row net_x923 net_x923.b64 "$P1" "key=netkey12;iv=netiv123" base64/plain/classrule/given/8/cbc/x923
mono "$work/MakeNet.exe" des netkey12 cbc ISO10126 "$P2" netiv123 > net_iso10126.b64
row net_iso10126 net_iso10126.b64 "$P2" "key=netkey12;iv=netiv123" base64/plain/classrule/given/8/cbc/iso10126

# pycryptodome: a fresh IV written as the first block; hex and URL-safe Base64
# The system's python3 has Debian's pycryptodome where one on the PATH may not.
python=python3
$python -c 'import Cryptodome' 2>/dev/null || $python -c 'import Crypto' 2>/dev/null || python=/usr/bin/python3
$python - "$P1" "$P3" <<'PY'
import base64, sys
try:
    from Crypto.Cipher import DES, DES3
    from Crypto.Util.Padding import pad
    from Crypto.Random import get_random_bytes
except ImportError:
    from Cryptodome.Cipher import DES, DES3
    from Cryptodome.Util.Padding import pad
    from Cryptodome.Random import get_random_bytes
iv = get_random_bytes(8)
c = DES3.new(b"python-three-key-24-byte", DES3.MODE_CBC, iv=iv)
open("py_iv_prefix.hex", "w").write((iv + c.encrypt(pad(sys.argv[1].encode(), 8))).hex())
c = DES.new(b"pykey-88", DES.MODE_ECB)
open("py_url.txt", "w").write(base64.urlsafe_b64encode(c.encrypt(pad(sys.argv[2].encode(), 8))).decode().rstrip("="))
PY
row py_iv_prefix py_iv_prefix.hex "$P1" "key=python-three-key-24-byte" hex/ivprefix/classrule/firstblock/24/cbc/pkcs5
row py_url py_url.txt "$P3" "key=pykey-88" base64url/plain/classrule/none/8/ecb/pkcs5
