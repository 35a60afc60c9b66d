// SPDX-License-Identifier: MIT

#pragma once

#include <textdes/status.h>

#include <QString>

#include <utility>

namespace textdes::steps {

struct Nothing {};

// What a step made, or the status that kept it from that and the reason in
// words (the system's for a file, the place for a ciphertext).
template <typename T = Nothing>
struct Outcome {
    T value{};
    Status status = Status::Ok;
    QString detail;

    bool ok() const { return status == Status::Ok; }

    static Outcome made(T value) { return {std::move(value), Status::Ok, QString()}; }
    static Outcome failed(Status status, QString detail = QString())
    {
        return {T{}, status, std::move(detail)};
    }
};

} // namespace textdes::steps
