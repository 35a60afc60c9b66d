// SPDX-License-Identifier: MIT
//
// .NET's DES and TripleDES, through Mono, as a peer of the tests. Reads one
// case a line on standard input and prints one line for each, as
// peer_test.cpp writes them:
//   encrypt|decrypt CBC|ECB PADDING KEYHEX IVHEX INHEX
// PADDING is a PaddingMode name (PKCS7, Zeros, ANSIX923, ISO10126, None);
// an 8-byte key is DES, 16 or 24 bytes TripleDES. Bytes are hex, "-" for
// none. A refusal prints "error" and the exception's message.

using System;
using System.Security.Cryptography;

static class Peer
{
    static byte[] Unhex(string hex)
    {
        if (hex == "-")
            return new byte[0];
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; ++i)
            bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return bytes;
    }

    static string Hex(byte[] bytes)
    {
        return bytes.Length == 0 ? "-" : BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();
    }

    static byte[] Run(string[] fields)
    {
        byte[] key = Unhex(fields[3]);
        SymmetricAlgorithm algorithm = key.Length == 8 ? (SymmetricAlgorithm)DES.Create() : TripleDES.Create();
        using (algorithm) {
            algorithm.Mode = (CipherMode)Enum.Parse(typeof(CipherMode), fields[1]);
            algorithm.Padding = (PaddingMode)Enum.Parse(typeof(PaddingMode), fields[2]);
            byte[] iv = fields[4] == "-" ? new byte[8] : Unhex(fields[4]);
            byte[] input = Unhex(fields[5]);
            ICryptoTransform transform = fields[0] == "encrypt" ? algorithm.CreateEncryptor(key, iv)
                                                                : algorithm.CreateDecryptor(key, iv);
            using (transform)
                return transform.TransformFinalBlock(input, 0, input.Length);
        }
    }

    static void Main()
    {
        string line;
        while ((line = Console.ReadLine()) != null) {
            try {
                Console.WriteLine(Hex(Run(line.Split(' '))));
            } catch (CryptographicException error) {
                Console.WriteLine("error " + error.Message);
            }
        }
    }
}
