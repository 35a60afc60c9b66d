// SPDX-License-Identifier: MIT

#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include "api/key_access_p.h"
#include "api/textdes_c_p.h"
#include "core/memory/secure_zero.h"
#include "core/text/utf8_check.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace textdes::c_interface;

namespace {

// The results' block: its size stored before it, so that
// textdes_results_free can clear it whole; the arrays, then the bytes.
struct alignas(std::max_align_t) ResultsHeader {
    // Counts the whole block, this header included, unlike ResultHeader's size in the
    // single-message functions.
    std::size_t size;
};

// Each element's status and bytes while the call runs.
struct Element {
    // Starts as TEXTDES_OK, so an element that is neither refused nor given a result would be
    // reported as an empty success. The list functions below must set every one.
    textdes_status status = TEXTDES_OK;
    QByteArray bytes;
};

// Packs all elements into one block: header, textdes_results, three arrays, then the bytes. For
// "abc" and one refused element, bytes is 4, data holds a pointer and null, and sizes holds 3 and
// 0. The return value tells only whether the block was made; failed elements show in statuses.
textdes_status handOut(std::vector<Element>& elements, textdes_results** results)
{
    const std::size_t count = elements.size();
    std::size_t bytes = 0;
    // Must count just what the copying loop below writes: successful elements, each with one
    // terminating zero. If the two differ, at runs past the block or stops short of its end.
    for (const Element& element : elements)
        if (element.status == TEXTDES_OK)
            bytes += static_cast<std::size_t>(element.bytes.size()) + 1;
    const std::size_t arrays = sizeof(textdes_results)
        + count * (sizeof(unsigned char*) + sizeof(std::size_t)) + count * sizeof(textdes_status);
    const std::size_t total = sizeof(ResultsHeader) + arrays + bytes;
    auto* block = static_cast<unsigned char*>(std::malloc(total));
    if (block == nullptr)
        return TEXTDES_OUT_OF_MEMORY;
    reinterpret_cast<ResultsHeader*>(block)->size = total;
    auto* made = reinterpret_cast<textdes_results*>(block + sizeof(ResultsHeader));
    // The arrays start right behind the struct. Pointers and sizes come before the statuses, whose
    // alignment is smaller, so no padding is needed between them; the bytes come last as they need
    // no alignment.
    auto* at = reinterpret_cast<unsigned char*>(made + 1);
    made->count = count;
    made->data = reinterpret_cast<unsigned char**>(at);
    at += count * sizeof(unsigned char*);
    made->sizes = reinterpret_cast<std::size_t*>(at);
    at += count * sizeof(std::size_t);
    made->statuses = reinterpret_cast<textdes_status*>(at);
    at += count * sizeof(textdes_status);
    for (std::size_t i = 0; i < count; ++i) {
        Element& element = elements[i];
        made->statuses[i] = element.status;
        made->data[i] = nullptr;
        made->sizes[i] = 0;
        // A failed element keeps null data, while a successful empty one points to a zero byte, so
        // the two can be told apart by the pointer too.
        if (element.status != TEXTDES_OK)
            continue;
        const auto size = static_cast<std::size_t>(element.bytes.size());
        if (size != 0)
            std::memcpy(at, element.bytes.constData(), size);
        at[size] = 0;
        made->data[i] = at;
        made->sizes[i] = size;
        at += size + 1;
    }
    *results = made;
    return TEXTDES_OK;
}

// What kept the call from looking at its elements, or nothing.
std::optional<textdes_status> refusedCall(const textdes_key* key,
                                          const std::optional<textdes::Options>& options, std::size_t count,
                                          const void* inputs, const std::size_t* sizes,
                                          textdes_results** results)
{
    // Checked before the write below, which gives the caller null on every later refusal.
    if (results == nullptr)
        return TEXTDES_INVALID_ARGUMENT;
    *results = nullptr;
    // The arrays may be null only for an empty list, which then yields results with count 0.
    // Callers dereference their options after this, relying on the check here.
    if (key == nullptr || !options || (count != 0 && (inputs == nullptr || sizes == nullptr)))
        return TEXTDES_INVALID_ARGUMENT;
    return std::nullopt;
}

// IVs that no element can use, as the reporting API refuses them.
bool ivsRefused(const textdes_key* key, const textdes::Options& options, const unsigned char* const* ivs)
{
    // Null ivs are never refused here. When this holds, the whole list is refused, as no element
    // could use its IV.
    return ivs != nullptr && (key->key.isPassphrase() || options.mode == textdes::Mode::ECB);
}

// The elements the list function takes, each as its one-element function
// checks it first; the others hold their status.
template <typename Input, typename Check>
void checkElements(std::vector<Element>& elements, std::size_t count, const Input* const* inputs,
                   const std::size_t* sizes, const unsigned char* const* ivs, QByteArrayList& taken,
                   QByteArrayList& takenIvs, std::vector<std::size_t>& indices, Check check)
{
    // Refused elements are left out of taken, so positions shift: if the second of three is
    // refused, taken has two entries and indices is {0, 2}, which sends result 1 back to element
    // 2. One bad element does not stop the others.
    for (std::size_t i = 0; i < count; ++i) {
        // Comes first because the later steps read the input through this pointer and size. A null
        // entry in ivs spoils only its own element.
        if (!readable(inputs[i], sizes[i]) || (ivs != nullptr && ivs[i] == nullptr)) {
            elements[i].status = TEXTDES_INVALID_ARGUMENT;
            continue;
        }
        if (!fits(sizes[i])) {
            elements[i].status = TEXTDES_INPUT_TOO_LARGE;
            continue;
        }
        if (const textdes_status status = check(inputs[i], sizes[i]); status != TEXTDES_OK) {
            elements[i].status = status;
            continue;
        }
        taken.append(viewOf(inputs[i], sizes[i]));
        // Appended in step with taken, so both lists have equal length and order. Each IV is read
        // as 8 bytes, which the caller's buffer must hold, as no IV size is passed.
        if (ivs != nullptr)
            takenIvs.append(viewOf(ivs[i], 8));
        indices.push_back(i);
    }
}

enum class Form { Bytes, Text };

// Encrypts the accepted elements in one library call and puts the results back in the caller's
// order. Refusals that concern the call itself are returned directly; those that concern elements
// are found in the results' statuses.
template <typename Input>
textdes_status encryptedList(const textdes_key* key, const textdes_options* options, std::size_t count,
                             const Input* const* plaintexts, const std::size_t* sizes,
                             const unsigned char* const* ivs, textdes_results** results, Form form)
{
    const std::optional<textdes::Options> chosen = optionsOf(options);
    if (const std::optional<textdes_status> refused
        = refusedCall(key, chosen, count, plaintexts, sizes, results))
        return *refused;
    std::vector<Element> elements(count);
    const bool raw = chosen->encoding == textdes::Encoding::Raw;
    // Unlike the single-message functions, these refusals are written to every element and the
    // call itself can still return TEXTDES_OK. When both apply, the encoding is the one reported.
    if (ivsRefused(key, *chosen, ivs) || (form == Form::Text && raw)) {
        for (Element& element : elements)
            element.status = form == Form::Text && raw ? TEXTDES_ENCODING_NOT_TEXT : TEXTDES_IV_LENGTH;
        return handOut(elements, results);
    }
    QByteArrayList taken;
    QByteArrayList takenIvs;
    std::vector<std::size_t> indices;
    checkElements(elements, count, plaintexts, sizes, ivs, taken, takenIvs, indices,
                  [&](const Input* plaintext, std::size_t size) {
                      if (const textdes::Outcome<> fit = textdes::encryptionFits(key->key, size, *chosen);
                          !fit.ok())
                          return cStatus(fit.status);
                      if (form == Form::Text && !textdes::isUtf8(static_cast<const char*>(plaintext), size))
                          return TEXTDES_NOT_UTF8;
                      return TEXTDES_OK;
                  });
    // Raw bytes through the list function's hex, which holds the same bytes.
    textdes::Options listed = *chosen;
    // Changes a copy of the options; raw keeps the caller's choice for the conversion back.
    if (raw)
        listed.encoding = textdes::Encoding::Hex;
    const QVector<textdes::TextResult> sealed = ivs
        ? textdes::encryptByteArrays(key->key, taken, takenIvs, listed)
        : textdes::encryptByteArrays(key->key, taken, listed);
    // The sealed list follows taken, so indices gives the element each result belongs to.
    for (std::size_t j = 0; j < indices.size(); ++j) {
        Element& element = elements[indices[j]];
        const textdes::TextResult& one = sealed[static_cast<int>(j)];
        element.status = cStatus(one.status);
        // For raw output the hex is turned back into bytes, so "0a1f" becomes the two bytes 0A and
        // 1F. Other encodings are handed over as their characters. What is stored for a failed
        // element is not used, as handOut skips it.
        element.bytes = raw ? QByteArray::fromHex(one.text.toLatin1()) : one.text.toLatin1();
    }
    return handOut(elements, results);
}

// Follows encryptedList, but the raw encoding needs no detour through hex here, since both input
// and output are byte arrays.
textdes_status decryptedList(const textdes_key* key, const textdes_options* options, std::size_t count,
                             const char* const* ciphertexts, const std::size_t* sizes,
                             const unsigned char* const* ivs, textdes_results** results, Form form)
{
    const std::optional<textdes::Options> chosen = optionsOf(options);
    if (const std::optional<textdes_status> refused
        = refusedCall(key, chosen, count, ciphertexts, sizes, results))
        return *refused;
    std::vector<Element> elements(count);
    const bool textOfRaw = form == Form::Text && chosen->encoding == textdes::Encoding::Raw;
    if (ivsRefused(key, *chosen, ivs) || textOfRaw) {
        for (Element& element : elements)
            element.status = textOfRaw ? TEXTDES_ENCODING_NOT_TEXT : TEXTDES_IV_LENGTH;
        return handOut(elements, results);
    }
    QByteArrayList taken;
    QByteArrayList takenIvs;
    std::vector<std::size_t> indices;
    // There is nothing to check beyond pointers and sizes: whether a ciphertext is well formed
    // shows only when it is decrypted, in that element's status.
    checkElements(elements, count, ciphertexts, sizes, ivs, taken, takenIvs, indices,
                  [](const char*, std::size_t) { return TEXTDES_OK; });
    QVector<textdes::BytesResult> opened = ivs
        ? textdes::decryptByteArrays(key->key, taken, takenIvs, *chosen)
        : textdes::decryptByteArrays(key->key, taken, *chosen);
    for (std::size_t j = 0; j < indices.size(); ++j) {
        Element& element = elements[indices[j]];
        textdes::BytesResult& one = opened[static_cast<int>(j)];
        element.status = cStatus(one.status);
        // Swapped, not copied, so the plaintext stays in one buffer, which the loop at the end
        // clears.
        element.bytes.swap(one.bytes);
        // Changing the status is enough to withhold the bytes, since handOut copies only
        // successful elements. They stay in element.bytes until they are cleared below.
        if (one && form == Form::Text
            && !textdes::isUtf8(element.bytes.constData(), static_cast<std::size_t>(element.bytes.size())))
            element.status = TEXTDES_NOT_UTF8;
    }
    // The status is held back so that the plaintexts are cleared whether or not the block could be
    // allocated. The clearing covers withheld elements too.
    const textdes_status handed = handOut(elements, results);
    for (Element& element : elements)
        textdes::secureZero(element.bytes.data(), static_cast<std::size_t>(element.bytes.size()));
    return handed;
}

} // namespace

extern "C" {

// Null ivs select the library call without explicit IVs; otherwise ivs needs one 8-byte IV for
// each plaintext.
textdes_status textdes_encrypt_byte_arrays(const textdes_key* key, const textdes_options* options,
                                           size_t count, const void* const* plaintexts,
                                           const size_t* plaintext_sizes, const unsigned char* const* ivs,
                                           textdes_results** results)
{
    return guarded([&] {
        return encryptedList(key, options, count, plaintexts, plaintext_sizes, ivs, results, Form::Bytes);
    });
}

textdes_status textdes_encrypt_texts(const textdes_key* key, const textdes_options* options, size_t count,
                                     const char* const* plaintexts, const size_t* plaintext_sizes,
                                     const unsigned char* const* ivs, textdes_results** results)
{
    return guarded([&] {
        return encryptedList(key, options, count, plaintexts, plaintext_sizes, ivs, results, Form::Text);
    });
}

textdes_status textdes_decrypt_byte_arrays(const textdes_key* key, const textdes_options* options,
                                           size_t count, const char* const* ciphertexts,
                                           const size_t* ciphertext_sizes, const unsigned char* const* ivs,
                                           textdes_results** results)
{
    return guarded([&] {
        return decryptedList(key, options, count, ciphertexts, ciphertext_sizes, ivs, results, Form::Bytes);
    });
}

textdes_status textdes_decrypt_texts(const textdes_key* key, const textdes_options* options, size_t count,
                                     const char* const* ciphertexts, const size_t* ciphertext_sizes,
                                     const unsigned char* const* ivs, textdes_results** results)
{
    return guarded([&] {
        return decryptedList(key, options, count, ciphertexts, ciphertext_sizes, ivs, results, Form::Text);
    });
}

// Releases the struct, its arrays and all the elements' bytes together. The data pointers lie
// inside this block, so they must not be passed to textdes_free and end with this call.
void textdes_results_free(textdes_results* results)
{
    if (results == nullptr)
        return;
    unsigned char* block = reinterpret_cast<unsigned char*>(results) - sizeof(ResultsHeader);
    // The stored size already includes the header, so nothing is added to it, and it is read
    // before the wipe overwrites it.
    textdes::secureZero(block, reinterpret_cast<ResultsHeader*>(block)->size);
    std::free(block);
}

} // extern "C"
