// SPDX-License-Identifier: MIT
//
// textdes from C#: encrypts and decrypts as `openssl enc` does.
//   mcs Example.cs TextDes.cs && mono Example.exe

using System;

static class Example
{
    static int Main()
    {
        using (var key = TextDes.Key.FromText("8bytekey", "initvect")) {
            string ciphertext = key.EncryptText("Hello");
            Console.WriteLine("Hello -> " + ciphertext + " -> " + key.DecryptText(ciphertext));

            // ECB and hex, as `openssl enc -des-ecb -K 38627974656b6579` and `xxd -p`.
            var ecbHex = new TextDes.Options { Mode = TextDes.Mode.Ecb, Encoding = TextDes.Encoding.Hex };
            Console.WriteLine("ECB, hex: " + key.EncryptText("Hello", ecbHex));

            // OpenSSL's passphrase format: openssl enc -d -des-ede3-cbc -pbkdf2 -pass pass:secret -a -A
            using (var passphrase = TextDes.Key.FromPassphrase("secret", 24))
                Console.WriteLine("passphrase: " + passphrase.EncryptText("Hello"));

            try {
                using (var wrong = TextDes.Key.FromText("otherkey", "initvect"))
                    wrong.DecryptText(ciphertext);
            } catch (TextDes.TextDesException error) {
                Console.WriteLine("with a wrong key: " + error.Message);
            }
        }
        return 0;
    }
}
