// SPDX-License-Identifier: MIT
//
// Java's own cipher as a peer of the tests: encrypts or decrypts hex bytes
// with a transformation such as DES/ECB/PKCS5Padding and prints the result
// in Base64 (encrypt) or hex (decrypt). Run as a single source file:
//   java JavaPeer.java encrypt|decrypt TRANSFORMATION KEYHEX IVHEX|- INPUT
// where INPUT is hex to encrypt or Base64 to decrypt.
import java.util.Base64;
import java.util.HexFormat;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;

public class JavaPeer {
    public static void main(String[] args) throws Exception {
        boolean encrypt = args[0].equals("encrypt");
        String transformation = args[1];
        byte[] key = HexFormat.of().parseHex(args[2]);
        int slash = transformation.indexOf('/');
        String algorithm = slash < 0 ? transformation : transformation.substring(0, slash);
        Cipher cipher = Cipher.getInstance(transformation);
        int mode = encrypt ? Cipher.ENCRYPT_MODE : Cipher.DECRYPT_MODE;
        SecretKeySpec keySpec = new SecretKeySpec(key, algorithm);
        if (args[3].equals("-"))
            cipher.init(mode, keySpec);
        else
            cipher.init(mode, keySpec, new IvParameterSpec(HexFormat.of().parseHex(args[3])));
        if (encrypt)
            System.out.print(Base64.getEncoder().encodeToString(cipher.doFinal(HexFormat.of().parseHex(args[4]))));
        else
            System.out.print(HexFormat.of().formatHex(cipher.doFinal(Base64.getDecoder().decode(args[4]))));
    }
}
