// SPDX-License-Identifier: MIT

#pragma once

#include <textdes/status.h>

#include <QString>

#include <utility>

namespace textdes {

struct Nothing {};

// What a step made, or the status that kept it from that, the reason in
// words (the system's for a file, the place for a ciphertext) and the file
// at fault: the input, the output, or neither (a ciphertext's contents).
template <typename T = Nothing>
struct Outcome {
    T value{};
    Status status = Status::Ok;
    QString detail;
    Side side = Side::None;

    bool ok() const { return status == Status::Ok; }

    static Outcome made(T value) { return {std::move(value), Status::Ok, QString(), Side::None}; }
    static Outcome failed(Status status, QString detail = QString(), Side side = Side::None)
    {
        return {T{}, status, std::move(detail), side};
    }
    static Outcome inputFailed(Status status, QString detail)
    {
        return failed(status, std::move(detail), Side::Input);
    }
    static Outcome outputFailed(Status status, QString detail)
    {
        return failed(status, std::move(detail), Side::Output);
    }

    // The same failure as another step's, of any value type.
    template <typename U>
    static Outcome failed(const Outcome<U>& other)
    {
        return {T{}, other.status, other.detail, other.side};
    }
};

} // namespace textdes
