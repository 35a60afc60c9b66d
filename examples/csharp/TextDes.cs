// SPDX-License-Identifier: MIT
//
// textdes from C#: the C interface (textdes_c.h) through P/Invoke, with no
// other dependency. Copy this file into your project. "textdes" is found as
// textdes.dll beside the program on Windows, as libtextdes.so on the library
// path on Linux (Mono: or as a <dllmap> in the program's .config names it).

using System;
using System.Runtime.InteropServices;
using System.Text;

namespace TextDes
{
    public enum Mode { Cbc = 0, Ecb = 1 }
    public enum Padding { Pkcs5 = 0, Zero = 1, Bit = 2, None = 3, X923 = 4, Iso10126 = 5 }
    public enum Encoding { Base64 = 0, Base64Lines = 1, Base64Url = 2, Hex = 3, Raw = 4 }

    // textdes_options; the default value is CBC, PKCS#5 and one line of Base64.
    // The reserved room, which a later version gives meaning to, stays zero.
    [StructLayout(LayoutKind.Sequential)]
    public struct Options
    {
        public Mode Mode;
        public Padding Padding;
        public Encoding Encoding;
#pragma warning disable 169
        int reserved0, reserved1, reserved2;
        IntPtr reservedPointer0, reservedPointer1;
#pragma warning restore 169
    }

    // A failure: Status is the textdes_status number, the message its text.
    public class TextDesException : Exception
    {
        public readonly int Status;
        public TextDesException(int status) : base(Native.StatusText(status)) { Status = status; }
    }

    // The C functions as they are; Key is the way to call them.
    public static class Native
    {
        const string Library = "textdes";

        [DllImport(Library)]
        public static extern int textdes_key_from_bytes(byte[] key, UIntPtr keySize, byte[] iv, UIntPtr ivSize,
                                                        out IntPtr made);
        [DllImport(Library)]
        public static extern int textdes_key_from_text(byte[] key, UIntPtr keySize, byte[] iv, UIntPtr ivSize,
                                                       out IntPtr made);
        [DllImport(Library)]
        public static extern int textdes_key_from_passphrase(byte[] passphrase, UIntPtr size, int keySize,
                                                             IntPtr options, out IntPtr made);
        [DllImport(Library)]
        public static extern void textdes_key_free(IntPtr key);
        [DllImport(Library)]
        public static extern int textdes_encrypt_bytes(IntPtr key, ref Options options, byte[] plaintext,
                                                       UIntPtr size, out IntPtr ciphertext, out UIntPtr ciphertextSize);
        [DllImport(Library)]
        public static extern int textdes_encrypt_text(IntPtr key, ref Options options, byte[] plaintext,
                                                      UIntPtr size, out IntPtr ciphertext, out UIntPtr ciphertextSize);
        [DllImport(Library)]
        public static extern int textdes_decrypt_bytes(IntPtr key, ref Options options, byte[] ciphertext,
                                                       UIntPtr size, out IntPtr plaintext, out UIntPtr plaintextSize);
        [DllImport(Library)]
        public static extern int textdes_decrypt_text(IntPtr key, ref Options options, byte[] ciphertext,
                                                      UIntPtr size, out IntPtr plaintext, out UIntPtr plaintextSize);
        [DllImport(Library)]
        public static extern int textdes_encrypt_file(IntPtr key, ref Options options, byte[] input, byte[] output);
        [DllImport(Library)]
        public static extern int textdes_decrypt_file(IntPtr key, ref Options options, byte[] input, byte[] output);
        [DllImport(Library)]
        public static extern void textdes_free(IntPtr result);
        [DllImport(Library)]
        static extern IntPtr textdes_status_text(int status);
        [DllImport(Library)]
        static extern IntPtr textdes_version();

        public static string StatusText(int status) => Utf8(textdes_status_text(status));
        public static string Version() => Utf8(textdes_version());

        // A text the library owns, up to its zero byte.
        static string Utf8(IntPtr text)
        {
            int size = 0;
            while (Marshal.ReadByte(text, size) != 0)
                ++size;
            var bytes = new byte[size];
            Marshal.Copy(text, bytes, 0, size);
            return System.Text.Encoding.UTF8.GetString(bytes);
        }
    }

    // A key and an IV; Dispose clears and releases their bytes.
    public sealed class Key : IDisposable
    {
        IntPtr handle;
        Key(IntPtr made) { handle = made; }

        static void Check(int status)
        {
            if (status != 0)
                throw new TextDesException(status);
        }

        // 8, 16 or 24 raw bytes and an IV of 8, as `openssl enc -K -iv`.
        public static Key FromBytes(byte[] key, byte[] iv)
        {
            Check(Native.textdes_key_from_bytes(key, (UIntPtr)key.Length, iv, (UIntPtr)iv.Length, out IntPtr made));
            return new Key(made);
        }

        // Texts as the DES class takes them.
        public static Key FromText(string key, string iv)
        {
            byte[] keyBytes = Utf8(key), ivBytes = Utf8(iv);
            Check(Native.textdes_key_from_text(keyBytes, (UIntPtr)keyBytes.Length, ivBytes, (UIntPtr)ivBytes.Length,
                                               out IntPtr made));
            return new Key(made);
        }

        // OpenSSL's passphrase format (`openssl enc -pbkdf2`); keySize 8, 16 or 24.
        public static Key FromPassphrase(string passphrase, int keySize = 8)
        {
            byte[] bytes = Utf8(passphrase);
            Check(Native.textdes_key_from_passphrase(bytes, (UIntPtr)bytes.Length, keySize, IntPtr.Zero,
                                                     out IntPtr made));
            return new Key(made);
        }

        public byte[] EncryptBytes(byte[] plaintext, Options options = default(Options))
        {
            Check(Native.textdes_encrypt_bytes(handle, ref options, plaintext, (UIntPtr)plaintext.Length,
                                               out IntPtr result, out UIntPtr size));
            return Take(result, size);
        }

        public string EncryptText(string plaintext, Options options = default(Options))
        {
            byte[] bytes = Utf8(plaintext);
            Check(Native.textdes_encrypt_text(handle, ref options, bytes, (UIntPtr)bytes.Length, out IntPtr result,
                                              out UIntPtr size));
            return System.Text.Encoding.UTF8.GetString(Take(result, size));
        }

        public byte[] DecryptBytes(byte[] ciphertext, Options options = default(Options))
        {
            Check(Native.textdes_decrypt_bytes(handle, ref options, ciphertext, (UIntPtr)ciphertext.Length,
                                               out IntPtr result, out UIntPtr size));
            return Take(result, size);
        }

        public string DecryptText(string ciphertext, Options options = default(Options))
        {
            byte[] bytes = Utf8(ciphertext);
            Check(Native.textdes_decrypt_text(handle, ref options, bytes, (UIntPtr)bytes.Length, out IntPtr result,
                                              out UIntPtr size));
            return System.Text.Encoding.UTF8.GetString(Take(result, size));
        }

        public void EncryptFile(string input, string output, Options options = default(Options)) =>
            Check(Native.textdes_encrypt_file(handle, ref options, Path(input), Path(output)));

        public void DecryptFile(string input, string output, Options options = default(Options)) =>
            Check(Native.textdes_decrypt_file(handle, ref options, Path(input), Path(output)));

        public void Dispose()
        {
            Native.textdes_key_free(handle);
            handle = IntPtr.Zero;
        }

        // A result's bytes, copied out before the library clears and frees its buffer.
        static byte[] Take(IntPtr result, UIntPtr size)
        {
            var bytes = new byte[(int)size];
            Marshal.Copy(result, bytes, 0, bytes.Length);
            Native.textdes_free(result);
            return bytes;
        }

        static byte[] Utf8(string text) => System.Text.Encoding.UTF8.GetBytes(text);
        // UTF-8 with the zero byte that ends a path.
        static byte[] Path(string path) => Utf8(path + "\0");
    }
}
