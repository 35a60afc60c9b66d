<?php
// SPDX-License-Identifier: MIT
//
// PHP's openssl_encrypt and openssl_decrypt as a peer of the tests. Reads one
// case a line on standard input and prints one line for each, as
// peer_test.cpp writes them:
//   encrypt|decrypt CIPHER raw|base64 pkcs5|none KEYHEX IVHEX|- IN
// CIPHER is an OpenSSL name (des-cbc, des-ede3, ...). A plaintext is hex; a
// ciphertext is hex for raw (OPENSSL_RAW_DATA) and PHP's own Base64 for
// base64; "-" is no bytes. none is OPENSSL_ZERO_PADDING, which adds and
// removes nothing. A refusal prints "error" and OpenSSL's reason.
while (($line = fgets(STDIN)) !== false) {
    [$direction, $cipher, $form, $padding, $key, $iv, $in] = explode(' ', trim($line));
    $in = $in === '-' ? '' : $in;
    $options = ($form === 'raw' ? OPENSSL_RAW_DATA : 0) | ($padding === 'none' ? OPENSSL_ZERO_PADDING : 0);
    $key = hex2bin($key);
    $iv = $iv === '-' ? '' : hex2bin($iv);
    if ($direction === 'encrypt') {
        $out = openssl_encrypt(hex2bin($in), $cipher, $key, $options, $iv);
        if ($out !== false && $form === 'raw')
            $out = bin2hex($out);
    } else {
        $out = openssl_decrypt($form === 'raw' ? hex2bin($in) : $in, $cipher, $key, $options, $iv);
        if ($out !== false)
            $out = bin2hex($out);
    }
    if ($out === false)
        echo 'error ', openssl_error_string(), "\n";
    else
        echo $out === '' ? '-' : $out, "\n";
}
