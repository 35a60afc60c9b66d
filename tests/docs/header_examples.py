# SPDX-License-Identifier: MIT
"""Writes the @code examples of the public headers into programs: those of
the C++ headers into CPP, each as a function of its own, with a main that
runs them all in the current folder (where notes.txt is made first, as the
file examples read it), and those of textdes_c.h into C, as C99. A header
without an example fails, so that each keeps one.
    python3 header_examples.py INCLUDE-FOLDER CPP C"""

import pathlib
import re
import sys

include, cpp, c = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
functions = {"cpp": [], "c": []}
for header in ("des.h", "textdes.h", "options.h", "status.h", "identify.h", "textdes_c.h"):
    language = "c" if header == "textdes_c.h" else "cpp"
    text = (include / header).read_text(encoding="utf-8")
    blocks = re.findall(r"^ */// ?@code[^\n]*\n(.*?)^ */// ?@endcode", text, re.M | re.S)
    if not blocks:
        sys.exit(f"{include / header} has no @code example")
    for number, block in enumerate(blocks, 1):
        body = "".join("    " + re.sub(r"^ */// ?", "", line) + "\n" for line in block.splitlines())
        name = f"example_{header.replace('.', '_')}_{number}"
        functions[language].append((name, f"// {header}, example {number}\nstatic void {name}(void)\n{{\n{body}}}\n"
                                    if language == "cpp" else
                                    f"/* {header}, example {number} */\nstatic void {name}(void)\n{{\n{body}}}\n"))

calls = {language: "".join(f"    {name}();\n" for name, _ in found) for language, found in functions.items()}
bodies = {language: "\n".join(code for _, code in found) for language, found in functions.items()}
cpp.write_text(f"""// Made of the headers' @code examples by tests/docs/header_examples.py.
#include <textdes/des.h>
#include <textdes/identify.h>
#include <textdes/options.h>
#include <textdes/status.h>
#include <textdes/textdes.h>

#include <QDebug>
#include <QFile>

extern "C" void textdesCExamples(void);

{bodies["cpp"]}
int main()
{{
    QFile notes("notes.txt");
    if (!notes.open(QIODevice::WriteOnly) || notes.write("A note.\\n") < 0)
        return 1;
    notes.close();
{calls["cpp"]}    textdesCExamples();
    return 0;
}}
""", encoding="utf-8")
c.write_text(f"""/* Made of textdes_c.h's @code examples by tests/docs/header_examples.py. */
#include <textdes/textdes_c.h>

#include <stdio.h>

void textdesCExamples(void);

{bodies["c"]}
void textdesCExamples(void)
{{
{calls["c"]}}}
""", encoding="utf-8")
