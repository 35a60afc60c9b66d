// SPDX-License-Identifier: MIT
//
// What the table ran on: the processor's name and the flags of the paths
// the engine and the peers choose between, from /proc/cpuinfo where there
// is one, else from the compiler's own check of the processor.
#include "rows.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace textdes::bench {

namespace {

constexpr const char* flagsThatMatter[] = {"sse2", "avx2", "avx512f", "gfni", "sha_ni"};

// The value of the first line of /proc/cpuinfo that starts with `field`.
std::string cpuinfoField(const std::string& field)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.compare(0, field.size(), field) == 0) {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? std::string() : line.substr(colon + 2);
        }
    }
    return {};
}

bool hasFlag(const std::string& flags, const char* flag)
{
    if (!flags.empty()) {
        std::istringstream words(flags);
        std::string word;
        while (words >> word) {
            if (word == flag)
                return true;
        }
        return false;
    }
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    const std::string name = flag;
    __builtin_cpu_init();
    if (name == "sse2")
        return __builtin_cpu_supports("sse2") != 0;
    if (name == "avx2")
        return __builtin_cpu_supports("avx2") != 0;
    if (name == "avx512f")
        return __builtin_cpu_supports("avx512f") != 0;
#endif
    return false;
}

} // namespace

void printProcessor()
{
    const std::string name = cpuinfoField("model name");
    const std::string flags = cpuinfoField("flags");
    const std::string clock = cpuinfoField("cpu MHz");
    std::string found;
    for (const char* flag : flagsThatMatter)
        found += std::string(found.empty() ? "" : " ") + flag + (hasFlag(flags, flag) ? "" : " (no)");
    std::printf("processor: %s%s\nflags: %s\n", name.empty() ? "unknown" : name.c_str(),
                clock.empty() ? "" : (", " + clock + " MHz").c_str(), found.c_str());
}

} // namespace textdes::bench
