// SPDX-License-Identifier: MIT
//
// The C interface from C# through P/Invoke, printing the lines that
// check_consumer.sh holds against `openssl enc` (see consumer.c). Mono finds
// "textdes" as libtextdes.so on the library path, as .NET on Windows finds
// textdes.dll beside the program.

using System;
using System.Runtime.InteropServices;
using System.Text;

static class TextDes
{
    const string Library = "textdes";

    [StructLayout(LayoutKind.Sequential)]
    public struct Options
    {
        public int Mode;
        public int Padding;
        public int Encoding;
    }

    [DllImport(Library)]
    public static extern int textdes_key_from_bytes(byte[] key, UIntPtr keySize, byte[] iv, UIntPtr ivSize,
                                                    out IntPtr made);
    [DllImport(Library)]
    public static extern void textdes_key_free(IntPtr key);
    [DllImport(Library)]
    public static extern int textdes_encrypt_bytes(IntPtr key, ref Options options, byte[] plaintext,
                                                   UIntPtr size, out IntPtr ciphertext, out UIntPtr ciphertextSize);
    [DllImport(Library)]
    public static extern int textdes_decrypt_bytes(IntPtr key, ref Options options, byte[] ciphertext,
                                                   UIntPtr size, out IntPtr plaintext, out UIntPtr plaintextSize);
    [DllImport(Library)]
    public static extern int textdes_encrypt_file(IntPtr key, IntPtr options, byte[] input, byte[] output);
    [DllImport(Library)]
    public static extern int textdes_decrypt_file(IntPtr key, IntPtr options, byte[] input, byte[] output);
    [DllImport(Library)]
    public static extern void textdes_free(IntPtr result);
    [DllImport(Library)]
    public static extern IntPtr textdes_version();

    // A result's bytes, copied out before the library's buffer is freed.
    public static byte[] Take(IntPtr result, UIntPtr size)
    {
        var bytes = new byte[(int)size];
        Marshal.Copy(result, bytes, 0, bytes.Length);
        textdes_free(result);
        return bytes;
    }

    // UTF-8 with the zero byte that ends a path.
    public static byte[] Path(string path) => Encoding.UTF8.GetBytes(path + "\0");
}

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

    static IntPtr Key(byte[] key, byte[] iv)
    {
        int status = TextDes.textdes_key_from_bytes(key, (UIntPtr)key.Length, iv, (UIntPtr)iv.Length, out IntPtr made);
        if (status != 0)
            throw new Exception("key: status " + status);
        return made;
    }

    static byte[] Bytes(string hex)
    {
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; ++i)
            bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return bytes;
    }

    static int Main()
    {
        Console.WriteLine("version " + Marshal.PtrToStringAnsi(TextDes.textdes_version()));
        byte[] key24 = Bytes("0123456789abcdeffedcba987654321089abcdef01234567");
        byte[] iv = Bytes("1234567890abcdef");
        int failures = 0;
        foreach (int keySize in new[] { 8, 16, 24 }) {
            byte[] keyBytes = new byte[keySize];
            Array.Copy(key24, keyBytes, keySize);
            IntPtr key = Key(keyBytes, iv);
            var cases = new (int mode, int padding, int size)[] {
                (0, 0, 0), (0, 0, 1), (0, 0, 7), (0, 0, 8), (0, 0, 9), (0, 0, 16), (0, 0, 31), (1, 0, 13), (0, 3, 16)
            };
            foreach (var row in cases) {
                int mode = row.mode, padding = row.padding, size = row.size;
                var options = new TextDes.Options { Mode = mode, Padding = padding };
                byte[] plaintext = Pattern(size);
                int status = TextDes.textdes_encrypt_bytes(key, ref options, plaintext, (UIntPtr)size, out IntPtr result,
                                                           out UIntPtr resultSize);
                if (status != 0)
                    throw new Exception("encrypt: status " + status);
                byte[] ciphertext = TextDes.Take(result, resultSize);
                Console.WriteLine(string.Join(" ", "enc", mode == 1 ? "ecb" : "cbc", padding == 3 ? "none" : "pkcs5",
                                              Hex(keyBytes), Hex(iv), Hex(plaintext), Encoding.ASCII.GetString(ciphertext)));
                status = TextDes.textdes_decrypt_bytes(key, ref options, ciphertext, (UIntPtr)ciphertext.Length,
                                                       out result, out resultSize);
                if (status != 0 || Hex(TextDes.Take(result, resultSize)) != Hex(plaintext)) {
                    Console.WriteLine("fail decrypt " + Hex(plaintext));
                    ++failures;
                }
            }
            TextDes.textdes_key_free(key);
        }

        byte[] key8 = new byte[8];
        Array.Copy(key24, key8, 8);
        IntPtr fileKey = Key(key8, iv);
        Console.WriteLine("file {0} {1}",
                          TextDes.textdes_encrypt_file(fileKey, IntPtr.Zero, TextDes.Path("文件-café.txt"), TextDes.Path("文件-café.des")),
                          TextDes.textdes_decrypt_file(fileKey, IntPtr.Zero, TextDes.Path("文件-café.des"), TextDes.Path("文件-café.out")));

        var defaults = new TextDes.Options { Mode = 0, Padding = 0 };
        byte[] sixteen = Pattern(16);
        TextDes.textdes_encrypt_bytes(fileKey, ref defaults, sixteen, (UIntPtr)16, out IntPtr sealedText, out UIntPtr sealedSize);
        byte[] sealedBytes = TextDes.Take(sealedText, sealedSize);
        IntPtr wrong = Key(Bytes("8023456789abcdef"), iv);
        int wrongStatus = TextDes.textdes_decrypt_bytes(wrong, ref defaults, sealedBytes, (UIntPtr)sealedBytes.Length,
                                                        out IntPtr none, out UIntPtr noneSize);
        Console.WriteLine("status wrong-key " + wrongStatus);
        if (none != IntPtr.Zero)
            ++failures;
        Console.WriteLine("status key-length " +
                          TextDes.textdes_key_from_bytes(new byte[7], (UIntPtr)7, iv, (UIntPtr)8, out IntPtr _));
        TextDes.textdes_key_free(wrong);
        TextDes.textdes_key_free(fileKey);
        return failures == 0 ? 0 : 1;
    }
}
