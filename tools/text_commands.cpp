// SPDX-License-Identifier: MIT
#include "commands_p.h"

#include <QBuffer>

#include <optional>

namespace tool {

namespace {

// What encrypt ends its ciphertext with: a line break after a text on one
// line (Base64 in lines ends in one of its own), nothing after raw bytes.
QByteArray lineEnd(const textdes::Options& options)
{
    const bool ended
        = options.encoding == textdes::Encoding::Base64Lines || options.encoding == textdes::Encoding::Raw;
    return ended ? QByteArray() : QByteArray("\n");
}

} // namespace

void encryptText(const Invocation& invocation)
{
    // Line-by-line work has its own function and returns before any input is read here.
    if (invocation.eachLine.wanted) {
        encryptLines(invocation);
        return;
    }
    if (!fromStandardInput(invocation)) {
        // toUtf8() replaces an unpaired surrogate, so an argument with escaped bytes would
        // otherwise be encrypted as a different text without notice.
        if (!invocation.line.isUtf8(invocation.arguments.front()))
            fail(QStringLiteral("the text is not UTF-8; encrypt-file carries any bytes"));
        const textdes::BytesResult ciphertext
            = checked(invocation,
                      textdes::encryptToBytes(invocation.key, invocation.arguments.front().toUtf8(),
                                              invocation.options));
        writeStandardOutput(ciphertext.bytes + lineEnd(invocation.options));
        return;
    }
    StandardInput standardInput;
    // Text in another encoding is read whole and made UTF-8 first: a
    // code page's character may be two bytes, which pieces would cut.
    QBuffer converted;
    if (invocation.inputEncoding != InputEncoding::Utf8) {
        const std::optional<QByteArray> text
            = utf8FromInput(standardInput.readAll(), invocation.inputEncoding);
        if (!text)
            fail(QStringLiteral("cannot read standard input: it is not text in that encoding"));
        converted.setData(*text);
        converted.open(QIODevice::ReadOnly);
    }
    // Either source goes through the same UTF-8 check. Both outlive this reference, as they are
    // declared in the function's own scope.
    TextInput in(invocation.inputEncoding == InputEncoding::Utf8 ? static_cast<QIODevice&>(standardInput)
                                                                 : converted);
    HeldBackOutput out(standardOutputName, heldBack);
    textdes::FileResult result;
    {
        // The block ends the Operation as soon as the library call is done, before the line end is
        // added and the result is reported.
        Operation running(invocation, false, isTerminal(0), isTerminal(1));
        result = textdes::encryptStream(invocation.key, in, out, invocation.options, running.options());
    }
    const QByteArray end = lineEnd(invocation.options);
    // The line end goes through the same device, so a short ciphertext is still held back together
    // with it. After a failure none is added, and for Raw or Base64Lines the write is of 0 bytes,
    // which matches the size. A failed write here replaces the successful result.
    if (result && out.write(end) != end.size())
        result = {textdes::Status::OutputNotWritable, out.errorString(), textdes::Side::Output};
    finishStream(invocation, result, out, &in);
}

void decryptText(const Invocation& invocation)
{
    if (invocation.eachLine.wanted) {
        decryptLines(invocation);
        return;
    }
    if (!fromStandardInput(invocation)) {
        if (invocation.options.encoding == textdes::Encoding::Raw)
            usageError(QStringLiteral("--format raw is bytes, which an argument cannot carry: give them on "
                                      "standard input or decrypt-file them"));
        const QString& ciphertext = invocation.arguments.front();
        textdes::TextResult plaintext = textdes::decryptText(invocation.key, ciphertext, invocation.options);
        // The hint is added only when the format was refused and the argument is not text; a
        // mistyped but readable ciphertext keeps the plain message.
        if (isTextFormatRefused(plaintext.status) && !isText(ciphertext))
            plaintext.errorString += bytesNotText
                + QStringLiteral("give them on standard input with --format raw, or decrypt-file --format "
                                 "raw IN OUT");
        writeStandardOutput(checked(invocation, plaintext).text.toUtf8());
        return;
    }
    StandardInput standardInput;
    WatchedInput in(standardInput);
    HeldBackOutput out(standardOutputName, heldBack);
    // Bytes run from standardInput through in, which notes whether they are text, to the library,
    // then through text, which lets only UTF-8 on, into out, which holds back the beginning. Each
    // device refers to the one before it, so the order of these declarations matters.
    TextOutput text(out);
    textdes::FileResult result;
    {
        Operation running(invocation, false, isTerminal(0), isTerminal(1));
        result = textdes::decryptStream(invocation.key, in, text, invocation.options, running.options());
    }
    // Asked only after success, so a bad decrypt is reported as such and not as a plaintext that
    // is not UTF-8. isText() also turns down a plaintext that ends in the middle of a character.
    if (result && !text.isText())
        result = {textdes::Status::NotUtf8, QString(), textdes::Side::None};
    // Must come after the stream has been read, since in knows only the bytes that passed through
    // it.
    if (isTextFormatRefused(result.status) && !in.isText())
        result.errorString += bytesNotText
            + QStringLiteral("give --format raw, or decrypt-file --format raw IN OUT for a plaintext of any "
                             "bytes");
    finishStream(invocation, result, out, &in);
}

} // namespace tool
