#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
#
# Checks that every relative link of the project's Markdown pages leads
# somewhere: README.md, CONTRIBUTING.md, CHANGELOG.md and docs/**/*.md. A
# link's file must exist, and its #anchor must be a heading of that page as
# GitHub makes anchors of headings (lower case, punctuation dropped, spaces
# as "-", "-1", "-2" after a repeated one). Links with a scheme (https:,
# mailto:) are not followed. Run from the top of the tree by `make docs`;
# prints each broken link with what to do, and fails if there is one.
#   python3 cmake/check-links.py [TOP]
import os
import re
import sys
import unicodedata

PAGES = ["README.md", "CONTRIBUTING.md", "CHANGELOG.md"]

FENCE = re.compile(r"^\s{0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
INLINE_LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*<?([^)\s>]*)>?(?:\s+[\"'][^)]*[\"'])?\s*\)")
HTML_LINK = re.compile(r"<a\s[^>]*href=\"([^\"]*)\"", re.IGNORECASE)
DEFINITION = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """The lines outside fenced code, with their numbers."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        match = FENCE.match(line)
        if match:
            mark = match.group(1)
            if fence is None:
                fence = mark[0] * len(mark)
            elif mark.startswith(fence):
                fence = None
            continue
        if fence is None:
            yield number, line


def heading_text(markdown):
    """A heading's text as GitHub renders it: code spans, links and emphasis
    give their text."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), markdown)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"(\*{1,3}|_{1,3})(\S(?:.*?\S)?)\1", r"\2", text)
    return text


def slug(text):
    """GitHub's anchor of a heading's text."""
    kept = []
    for char in text.lower():
        category = unicodedata.category(char)
        if char in " -_" or category[0] in "LN" or category == "Mn":
            kept.append(char)
    return "".join(kept).replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found = set()
        counts = {}
        with open(path, encoding="utf-8") as page:
            for _, line in prose_lines(page.read()):
                match = HEADING.match(line)
                if not match:
                    continue
                base = slug(heading_text(match.group(2)))
                count = counts.get(base, 0)
                counts[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def links(text):
    for number, line in prose_lines(text):
        bare = CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)
        for match in INLINE_LINK.finditer(bare):
            yield number, match.group(2)
        for match in HTML_LINK.finditer(bare):
            yield number, match.group(1)
        match = DEFINITION.match(bare)
        if match:
            yield number, match.group(1)


def problem(page, target):
    """What is wrong with a link of `page` to `target`, or None."""
    if not target or SCHEME.match(target) or target.startswith("//"):
        return None
    path, _, anchor = target.partition("#")
    if path.startswith("/"):
        return "a path from the root of the machine; make it relative to the page's folder"
    linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
    if not os.path.exists(linked):
        return (f"{linked} does not exist; correct the path (relative to the page's folder) "
                "or create the file")
    if anchor and linked.endswith(".md") and os.path.isfile(linked):
        if anchor not in anchors(linked):
            return (f"no heading of {linked} has the anchor #{anchor}; link to one of its headings "
                    "(GitHub's anchor: the heading in lower case, punctuation dropped, spaces as \"-\") "
                    "or rename the heading")
    return None


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else "."
    os.chdir(top)
    pages = [page for page in PAGES if os.path.exists(page)]
    for folder, subfolders, files in os.walk("docs"):
        subfolders.sort()
        pages += sorted(os.path.join(folder, name) for name in files if name.endswith(".md"))
    broken = 0
    for page in pages:
        with open(page, encoding="utf-8") as source:
            text = source.read()
        for number, target in links(text):
            reason = problem(page, target)
            if reason:
                broken += 1
                print(f"check-links: {page}:{number}: the link \"{target}\" leads nowhere: {reason}",
                      file=sys.stderr)
    if broken:
        print(f"check-links: {broken} broken link(s) in {len(pages)} pages", file=sys.stderr)
        return 1
    print(f"check-links: every relative link and anchor of {len(pages)} pages resolves")
    return 0


if __name__ == "__main__":
    sys.exit(main())
