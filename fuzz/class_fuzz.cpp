// The exported class on any key, IV and text: DESDecrypt of anything returns,
// and DESEncrypt then DESDecrypt with the same key and IV gives the text back.
#include <des/des.h>

#include "fuzz_input.h"

#include <QByteArray>
#include <QString>

namespace {

QString textOf(const textdes::ByteVector& bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    textdes::fuzz::FuzzInput in(data, size);
    const bool flag = (in.byte() & 1) != 0;
    const QString key = textOf(in.bytes(in.byte() % 40));
    const QString iv = textOf(in.bytes(in.byte() % 20));
    const textdes::ByteVector rest = in.rest();
    const QString text = textOf(rest);

    DES des;
    des.DESDecrypt(key, iv, flag, text);
    // Also as Latin-1, which gives characters U+0080..U+00FF one per byte.
    des.DESDecrypt(key, iv, flag, QString::fromLatin1(reinterpret_cast<const char*>(rest.data()), static_cast<int>(rest.size())));

    const QString ciphertext = des.DESEncrypt(key, iv, flag, text);
    FUZZ_CHECK(des.DESDecrypt(key, iv, !flag, ciphertext) == text);
    return 0;
}
