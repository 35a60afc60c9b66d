// SPDX-License-Identifier: MIT
//
// The C interface from C# through examples/csharp/TextDes.cs (P/Invoke),
// compiled with it, printing the lines that check_consumer.sh holds against
// `openssl enc` (see consumer.c).

using System;
using TextDes;

static class Consumer
{
    static string Hex(byte[] bytes) => bytes.Length == 0 ? "-" : BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();

    static byte[] Pattern(int size)
    {
        var bytes = new byte[size];
        for (int i = 0; i < size; ++i)
            bytes[i] = (byte)((i * 7 + size * 13 + 1) & 0xFF);
        return bytes;
    }

    static byte[] Bytes(string hex)
    {
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; ++i)
            bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return bytes;
    }

    static int StatusOf(Action action)
    {
        try {
            action();
        } catch (TextDesException failed) {
            return failed.Status;
        }
        return 0;
    }

    static int Main()
    {
        Console.WriteLine("version " + Native.Version());
        byte[] key24 = Bytes("0123456789abcdeffedcba987654321089abcdef01234567");
        byte[] iv = Bytes("1234567890abcdef");
        int failures = 0;
        foreach (int keySize in new[] { 8, 16, 24 }) {
            byte[] keyBytes = new byte[keySize];
            Array.Copy(key24, keyBytes, keySize);
            using (var key = Key.FromBytes(keyBytes, iv)) {
                var cases = new (Mode mode, Padding padding, int size)[] {
                    (Mode.Cbc, Padding.Pkcs5, 0), (Mode.Cbc, Padding.Pkcs5, 1), (Mode.Cbc, Padding.Pkcs5, 7),
                    (Mode.Cbc, Padding.Pkcs5, 8), (Mode.Cbc, Padding.Pkcs5, 9), (Mode.Cbc, Padding.Pkcs5, 16),
                    (Mode.Cbc, Padding.Pkcs5, 31), (Mode.Ecb, Padding.Pkcs5, 13), (Mode.Cbc, Padding.None, 16)
                };
                foreach (var row in cases) {
                    var options = new Options { Mode = row.mode, Padding = row.padding };
                    byte[] plaintext = Pattern(row.size);
                    byte[] ciphertext = key.EncryptBytes(plaintext, options);
                    Console.WriteLine(string.Join(" ", "enc", row.mode == Mode.Ecb ? "ecb" : "cbc",
                                                  row.padding == Padding.None ? "none" : "pkcs5", Hex(keyBytes), Hex(iv),
                                                  Hex(plaintext), System.Text.Encoding.ASCII.GetString(ciphertext)));
                    if (Hex(key.DecryptBytes(ciphertext, options)) != Hex(plaintext)) {
                        Console.WriteLine("fail decrypt " + Hex(plaintext));
                        ++failures;
                    }
                }
            }
        }

        byte[] key8 = new byte[8];
        Array.Copy(key24, key8, 8);
        using (var fileKey = Key.FromBytes(key8, iv))
        using (var wrong = Key.FromBytes(Bytes("8023456789abcdef"), iv)) {
            Console.WriteLine("file {0} {1}", StatusOf(() => fileKey.EncryptFile("文件-café.txt", "文件-café.des")),
                              StatusOf(() => fileKey.DecryptFile("文件-café.des", "文件-café.out")));
            byte[] sealedBytes = fileKey.EncryptBytes(Pattern(16));
            Console.WriteLine("status wrong-key " + StatusOf(() => wrong.DecryptBytes(sealedBytes)));
            Console.WriteLine("status wrong-key-text " +
                              StatusOf(() => wrong.DecryptText(System.Text.Encoding.ASCII.GetString(sealedBytes))));

            // A failure leaves the result null, which the wrapper does not show.
            var defaults = new Options();
            IntPtr made;
            Native.textdes_key_from_bytes(Bytes("8023456789abcdef"), (UIntPtr)8, iv, (UIntPtr)8, out made);
            Native.textdes_decrypt_bytes(made, ref defaults, sealedBytes, (UIntPtr)sealedBytes.Length, out IntPtr none,
                                         out UIntPtr noneSize);
            if (none != IntPtr.Zero)
                ++failures;
            Native.textdes_key_free(made);
        }
        Console.WriteLine("status key-length " + StatusOf(() => Key.FromBytes(new byte[7], iv)));

        return failures == 0 ? 0 : 1;
    }
}
