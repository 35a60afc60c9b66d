// SPDX-License-Identifier: MIT
#include "secret_checks.h"

#include "command_line.h"
#include "failure.h"
#include "utf8.h"

#include <textdes/textdes.h>

#include <QStringList>

#include <limits>
#include <optional>

namespace tool {

namespace {

// Why a text key counts only its first characters: the sizes from the one
// it is cut to up, with what each is called.
QString cutReason(int keySize)
{
    // The size is the one textKeySize settled on: a key of 20 characters arrives here as 16, and
    // the reason names 24 as the next size up.
    switch (keySize) {
    case 8:
        return QStringLiteral("DES takes 8, two-key Triple-DES 16, three-key 24");
    case 16:
        return QStringLiteral("two-key Triple-DES takes 16, three-key 24");
    case 24:
        return QStringLiteral("three-key Triple-DES takes 24");
    }
    // Any other size gives an empty reason, which warnAboutLength would print as empty brackets,
    // so a further key size needs a case above.
    return {};
}

} // namespace

bool isHexDigit(QChar c)
{
    // Only ASCII ranges pass, not the digits of other scripts that QChar::isDigit accepts, so that
    // what passes survives toLatin1 unchanged before it is decoded.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Asked of a passphrase key, whose size the library checks with no bytes to
// copy, so that the question costs the same however long the key.
bool isKeySize(qsizetype bytes)
{
    // Without this bound the cast below could turn a huge size into a valid one: 4294967304
    // narrows to 8 in a 32-bit int.
    if (bytes > std::numeric_limits<int>::max())
        return false;
    // Only KeyLength counts as a refusal. Under any other status the size is taken, so the empty
    // passphrase need not yield a usable key.
    return textdes::Key::fromPassphrase(QByteArray(), int(bytes)).status() != textdes::Status::KeyLength;
}

int textKeySize(qsizetype characters)
{
    // The longest size is tried first, so 30 characters settle on 24 and 20 on 16. An empty text
    // skips the loop.
    for (qsizetype size = characters; size > 0; --size) {
        if (isKeySize(size))
            return int(size);
    }
    // The text's own size and those below it have been refused, so the search goes on upwards: 5
    // characters try 6 and 7 and end at 8.
    qsizetype shortest = characters + 1;
    while (shortest < std::numeric_limits<int>::max() && !isKeySize(shortest))
        ++shortest;
    return int(shortest);
}

// OpenSSL pads a short key or IV in hex with zero bytes and cuts a long
// one; here a wrong length is refused.
QByteArray hexBytes(const QString& hex, const QString& source, const SecretOptions& options)
{
    const bool isKey = options.kind == SecretKind::Key;
    const QString lengths = isKey ? QStringLiteral("8, 16 or 24 bytes (16, 32 or 48 hex digits)")
                                  : QStringLiteral("8 bytes (16 hex digits)");
    // QByteArray::fromHex skips characters that are not hex digits without an error, so they have
    // to be refused before decoding.
    for (const QChar c : hex) {
        if (!isHexDigit(c))
            usageError(QStringLiteral("%1 takes hex digits only, 0-9 and a-f").arg(source));
    }
    const qsizetype size = hex.size() / 2;
    // The halving rounds down, so the parity test is needed: 17 digits would otherwise count as 8
    // bytes.
    const bool goodSize = hex.size() % 2 == 0 && (isKey ? isKeySize(size) : size == ivSize);
    if (!goodSize)
        usageError(
            QStringLiteral("%1 takes %2, not %3 digits").arg(source, lengths, QString::number(hex.size())));
    return QByteArray::fromHex(hex.toLatin1());
}

[[noreturn]] void notUtf8(const SecretOptions& options)
{
    usageError(QStringLiteral("the %1 is not UTF-8 text; give its bytes with --%2")
                   .arg(whatOf(options.kind), nameOf(options.hex)));
}

QString utf8Secret(const QByteArray& bytes, const SecretOptions& options)
{
    std::optional<QString> text = utf8Text(bytes);
    // notUtf8 does not return, so the text is present below.
    if (!text)
        notUtf8(options);
    return *text;
}

void warnAboutLength(const QString& text, SecretKind kind)
{
    const QString what = whatOf(kind);
    const qsizetype length = text.size();
    const bool isKey = kind == SecretKind::Key;
    // A key of 5 characters is measured against 8 and reported as extended, one of 20 against 16
    // and reported as cut. An IV is measured against 8 whatever its length.
    const int used = isKey ? textKeySize(length) : ivSize;
    if (length < used) {
        warn(QStringLiteral("the %1 has fewer than %2 characters and is extended with zero bytes")
                 .arg(what, QString::number(used)));
        return;
    }
    if (length == used)
        return;
    const QString reason = isKey ? cutReason(used) : QStringLiteral("an IV is one 8-byte block");
    warn(QStringLiteral("the %1 has %2 characters; only the first %3 count (%4)")
             .arg(what, QString::number(length), QString::number(used), reason));
}

void warnAboutCharacters(const QString& text, const SecretOptions& options)
{
    // The first such character settles the matter, so a text gets this warning at most once.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            warn(QStringLiteral("the %1 has characters outside ASCII, whose bytes depend on the system's "
                                "encoding; --%2 gives its bytes exactly")
                     .arg(whatOf(options.kind), nameOf(options.hex)));
            return;
        }
    }
}

QString passphraseFileNote(const QByteArray& line)
{
    QStringList held;
    if (line.startsWith(byteOrderMark))
        held << QStringLiteral("a byte-order mark");
    // A file saved with "\r\n" line ends lands here with its "\r", except on Windows, where
    // passphraseLine has dropped it.
    if (line.contains('\r'))
        held << QStringLiteral("a \"\\r\"");
    if (held.isEmpty())
        return {};
    return QStringLiteral(
               "; the passphrase file's line holds %1, part of the passphrase as openssl enc -pass "
               "file: reads it too")
        .arg(held.join(QStringLiteral(" and ")));
}

} // namespace tool
