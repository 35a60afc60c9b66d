// SPDX-License-Identifier: MIT
//
// The textdes tool on a terminal: the passphrase it asks for with the echo
// off, and no asking without a controlling terminal.
#include "tool/tool_runner.h"

#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

#include <string>
#include <vector>

namespace {

using namespace textdes::testing;

#ifdef Q_OS_UNIX
// The tool on a pseudo-terminal of the test's own, its controlling terminal
// and its standard streams, or (without one) on the terminal as its
// standard streams alone. Each answer is typed once the transcript ends in
// a prompt; the transcript is everything the terminal showed.
struct Typed {
    std::string transcript;
    int status = -1;
};

Typed onTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& answers,
                 bool controlling = true)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    std::vector<std::string> words = {name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    const QProcessEnvironment environment = environmentWith({});
    for (const QString& key : environment.keys())
        variables.push_back((key + QLatin1Char('=') + environment.value(key)).toStdString());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string program = tool.toStdString();

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(terminal.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    Typed typed;
    std::size_t answered = 0;
    for (;;) {
        pollfd ready = {master, POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0) {
            ADD_FAILURE() << "the tool printed nothing for 30 s: " << typed.transcript;
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) // EIO once the tool has closed the terminal
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\r')
                typed.transcript += buffer[i];
        }
        if (answered < answers.size() && typed.transcript.size() >= 2
            && typed.transcript.compare(typed.transcript.size() - 2, 2, ": ") == 0) {
            EXPECT_EQ(::write(master, answers[answered].data(), answers[answered].size()),
                      static_cast<ssize_t>(answers[answered].size()));
            ++answered;
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    typed.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return typed;
}

const std::string encryptPrompt = "enter the passphrase to encrypt with: \n";
const std::string verifyPrompt = "Verifying - enter the passphrase again: \n";

// No key and no passphrase: one is asked for on the terminal with its echo
// off, as openssl enc asks, twice to encrypt.
TEST(ToolTerminalTest, AsksForThePassphraseWithoutEchoTwiceToEncrypt)
{
    const Typed sealed = onTerminal({"encrypt", "Hello"}, {"pw\n", "pw\n"});
    EXPECT_EQ(sealed.status, 0) << sealed.transcript;
    ASSERT_EQ(sealed.transcript.rfind(encryptPrompt + verifyPrompt, 0), 0u) << sealed.transcript;
    const std::string ciphertext = sealed.transcript.substr(encryptPrompt.size() + verifyPrompt.size());
    EXPECT_EQ(ciphertext.rfind("U2FsdGVkX1", 0), 0u) << ciphertext;
    EXPECT_EQ(runTool({QStringLiteral("--pass"), QStringLiteral("pw"), QStringLiteral("decrypt"),
                       QString::fromStdString(ciphertext)},
                      {})
                  .out,
              "Hello");

    const Typed opened = onTerminal({"decrypt", "U2FsdGVkX197ww3IWGYMRehUIHDo3U7T"}, {"secret\n"});
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.transcript, "enter the passphrase to decrypt with: \nHello");
}

TEST(ToolTerminalTest, RefusesTwoPassphrasesThatDiffer)
{
    const Typed typed = onTerminal({"encrypt", "Hello"}, {"pw\n", "pv\n"});
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.transcript,
              encryptPrompt + verifyPrompt + said("the two passphrases typed differ; nothing was encrypted"));
}

// Standard streams on a terminal are not one to ask on: without a
// controlling terminal, no key is a usage error as before.
TEST(ToolTerminalTest, WithoutAControllingTerminalNoKeyIsAUsageError)
{
    const Typed typed = onTerminal({"encrypt", "Hello"}, {}, false);
    EXPECT_EQ(typed.status, 2);
    EXPECT_EQ(typed.transcript,
              usage("no key: give --key-file PATH, TEXTDES_KEY, --key-hex HEX or --key TEXT"));
}
#endif

} // namespace
