// SPDX-License-Identifier: MIT

#pragma once

// Qt's messages (qWarning and the like, Qt's own among them) kept while an
// object of this class lives, where they would be printed on standard
// error: the library prints nothing on its caller's streams.

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace textdes::testing {

class QtMessages {
public:
    QtMessages()
        : m_previous(qInstallMessageHandler(&QtMessages::keep))
    {
        kept().clear();
    }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    QStringList taken() const { return kept(); }

private:
    static QStringList& kept()
    {
        static QStringList messages;
        return messages;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) { kept() << message; }

    QtMessageHandler m_previous;
};

} // namespace textdes::testing
