#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
#
# The values that programs built against the public headers hold as
# constants: every enumerator of include/textdes/*.h, C++ and C, and every
# macro of textdes_c.h and version.h but the version's own numbers, which each
# release changes. abidiff sees none of them in the library. The names come
# from the headers; the values from the compiler, which reads the headers as
# a program does, so an enumerator without "= n" counts too.
#   abi-values.py list INCLUDE_DIR [COMPILER_FLAG...]
#     prints "name = value" per line, in the headers' order, under a few
#     lines of comment, as abi/values-VERSION.txt has them
#   abi-values.py check KEPT INCLUDE_DIR [COMPILER_FLAG...]
#     fails when a value of the kept list changed or is gone; new names are
#     compatible
# INCLUDE_DIR holds textdes/*.h; the flags find Qt's headers. CXX is the
# compiler (c++ when unset).
import os
import re
import subprocess
import sys
import tempfile

MACRO_HEADERS = ("textdes_c.h", "version.h")
# The version itself: each release changes these.
VERSION_MACROS = {"TEXTDES_VERSION", "TEXTDES_VERSION_MAJOR", "TEXTDES_VERSION_MINOR", "TEXTDES_VERSION_PATCH",
                  "TEXTDES_VERSION_STRING"}
HEADER = """\
# The values of the public headers' enumerators and macros, which programs
# built against them hold as constants: make abi-check fails when one of
# them changes or is gone, make abi-dump writes them (cmake/abi-values.py).
"""
# The generated export header, which the values do not depend on.
EXPORT_HEADER = "#pragma once\n#define TEXTDES_EXPORT\n#define TEXTDES_NO_EXPORT\n"


def without_comments(text):
    # Line continuations first, so that a macro is one line.
    text = text.replace("\\\n", " ")
    return re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: " " if m.group(0).startswith("/*") else "", text, flags=re.S)


def macros(text):
    found = []
    for line in text.splitlines():
        m = re.match(r"\s*#\s*define\s+(\w+)(\(([^)]*)\))?\s*(.*?)\s*$", line)
        if not m or not m.group(4) or m.group(1) in VERSION_MACROS:
            continue
        name = m.group(1)
        if m.group(2):
            # A function-like macro by its value for the arguments 1, 2, ...
            count = len([p for p in m.group(3).split(",") if p.strip()])
            name += "(" + ", ".join(str(i + 1) for i in range(count)) + ")"
        found.append(name)
    return found


def enumerators(text):
    code = "\n".join("" if re.match(r"\s*#", line) else line for line in text.splitlines())
    token = re.compile(r"\benum\s+(class\s+|struct\s+)?(\w+)?\s*(?::\s*[\w:\s]+?)?\s*\{"
                       r"|\bnamespace\s+(\w+)\s*\{"
                       r"|\b(?:class|struct)\s+(?:TEXTDES_EXPORT\s+)?(\w+)\s*(?:final\s*)?(?::[^;{}]*)?\{"
                       r"|[{}]")
    scopes, found, position = [], [], 0
    while True:
        m = token.search(code, position)
        if not m:
            return found
        position = m.end()
        if m.group(0).startswith("enum"):
            end = code.index("}", position)
            prefix = [s for s in scopes if s]
            if m.group(1):
                prefix.append(m.group(2))
            for item in code[position:end].split(","):
                name = re.match(r"\s*(\w+)", item)
                if name:
                    found.append("::".join(prefix + [name.group(1)]))
            position = end + 1
        elif m.group(0) == "}":
            scopes.pop()
        else:
            scopes.append(m.group(3) or m.group(4))


def values(include_dir, flags):
    headers = sorted(f for f in os.listdir(os.path.join(include_dir, "textdes")) if f.endswith(".h"))
    names = []
    for header in headers:
        with open(os.path.join(include_dir, "textdes", header), encoding="utf-8") as file:
            text = without_comments(file.read())
        names += enumerators(text)
        if header in MACRO_HEADERS:
            names += macros(text)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "stub", "textdes"))
        with open(os.path.join(work, "stub", "textdes", "textdes_export.h"), "w") as file:
            file.write(EXPORT_HEADER)
        program = ["#include <textdes/%s>" % h for h in headers if h != "textdes_export.h"]
        program += ["#include <cstdio>", "#include <type_traits>",
                    "template <typename T> void show(const char* name, const T& value)", "{",
                    "    if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)",
                    "        std::printf(\"%s = %lld\\n\", name, static_cast<long long>(value));",
                    "    else",
                    "        std::printf(\"%s = \\\"%s\\\"\\n\", name, value);", "}", "int main()", "{"]
        program += ["    show(\"%s\", (%s));" % (name, name) for name in names]
        program += ["}"]
        source = os.path.join(work, "values.cpp")
        with open(source, "w") as file:
            file.write("\n".join(program) + "\n")
        binary = os.path.join(work, "values")
        compiler = os.environ.get("CXX") or "c++"
        # Linked without QtCore: Qt 5's headers would otherwise ask for its version tag.
        built = subprocess.run([compiler, "-std=c++17", "-fPIC", "-DQT_NO_VERSION_TAGGING", "-I" + include_dir,
                                "-I" + os.path.join(work, "stub")] + flags + [source, "-o", binary])
        if built.returncode != 0:
            sys.exit("abi-values: %s could not build a program of the headers in %s" % (compiler, include_dir))
        output = subprocess.run([binary], check=True, stdout=subprocess.PIPE, text=True).stdout
    return [line.split(" = ", 1) for line in output.splitlines()]


def check(kept_path, include_dir, flags):
    now = dict(values(include_dir, flags))
    kept, problems = 0, []
    with open(kept_path, encoding="utf-8") as file:
        for line in file:
            if not line.strip() or line.startswith("#"):
                continue
            name, value = line.rstrip("\n").split(" = ", 1)
            kept += 1
            if name not in now:
                problems.append("%s (%s) is gone" % (name, value))
            elif now[name] != value:
                problems.append("%s is %s, was %s" % (name, now[name], value))
    if problems:
        for problem in problems:
            print("abi-check: " + problem, file=sys.stderr)
        print("abi-check: programs built against %s hold its values as constants: give them back, and add "
              "new enumerators at the end of their enums" % kept_path, file=sys.stderr)
        return 1
    print("abi-check: the headers keep the %d values of %s (%d added)" % (kept, kept_path, len(now) - kept))
    return 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "list":
        print(HEADER, end="")
        for name, value in values(argv[1], argv[2:]):
            print(name, "=", value)
        return 0
    if len(argv) >= 3 and argv[0] == "check":
        return check(argv[1], argv[2], argv[3:])
    print("usage: abi-values.py list INCLUDE_DIR [FLAG...] | check KEPT INCLUDE_DIR [FLAG...]", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
