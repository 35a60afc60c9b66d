// SPDX-License-Identifier: MIT

#pragma once

// Every message the library writes for a person is translated in the one
// context "textdes": Messages::tr("...") is QCoreApplication::translate with
// it, and lupdate finds its texts as it finds a class's tr().

#include <QCoreApplication>
#include <QString>

namespace textdes {

class Messages {
    Q_DECLARE_TR_FUNCTIONS(textdes)
};

} // namespace textdes
