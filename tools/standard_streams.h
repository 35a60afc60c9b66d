// SPDX-License-Identifier: MIT
//
// Standard input and output, read and written byte for byte.
#pragma once

#include <QByteArray>

namespace tool {

QByteArray readStandardInput();
void writeStandardOutput(const QByteArray& bytes);

} // namespace tool
