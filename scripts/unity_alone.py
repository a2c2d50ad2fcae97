#!/usr/bin/env python3
"""Lists the test files that must be compiled alone in a unity build.

The unity build (cmake/FolivantUnity.cmake) compiles a test program's files in
batches. A batch must mean the same as its files one by one, so a file is kept
out of the batches when, next to another file of its test program, it could
change what a name means:
  - one of its file-local names (anonymous namespace or static: helpers,
    constants, types) is a word of another file, or the other way round: the
    two would clash, or an unqualified call would silently pick the
    neighbour's overload;
  - it has a `using namespace` at file scope, which would reach the files
    after it;
  - it includes Xlib, whose macros (None, Bool, Status ...) rename words.
Files are taken in name order and each is checked against the files kept
before it, so the result does not depend on how the files fall into batches.
The check reads the text, not the grammar: it errs on the side of "alone".

CMake runs it when it configures a unity build; it prints one path a line,
relative to the source folder.
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

DECLARATION = [
    re.compile(r'^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)'),
    re.compile(r'^using\s+(\w+)\s*='),
    re.compile(r'^(?:static\s+)?(?:inline\s+)?(?:constexpr\s+|const\s+)*'
               r'(?:[\w:<>,*&\s]+?)\s+[*&]?(\w+)\s*(?:\(|=|\[|\{|;)'),
]


def code_of(line):
    """The line without string and character literals and // comments."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
    return line.split('//')[0]


def local_names(text):
    """Names declared at the top of an anonymous namespace, or static at file scope."""
    names = set()
    depth = 0
    anonymous = []  # brace depths at which anonymous namespaces opened
    for raw in text.split('\n'):
        line = code_of(raw)
        in_anonymous = anonymous and depth == anonymous[-1] + 1
        file_static = depth == 0 and line.startswith('static ')
        if (in_anonymous or file_static) and re.match(r'^[^\s#]', line) \
                and not line.startswith('namespace'):
            for pattern in DECLARATION:
                m = pattern.match(line)
                if m:
                    if m.group(1) not in ('operator', 'return'):
                        names.add(m.group(1))
                    break
        m = re.match(r'^#define\s+(\w+)', line)
        if m:
            names.add(m.group(1))
        if re.match(r'^\s*namespace\s*\{', line):
            anonymous.append(depth)
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if anonymous and depth == anonymous[-1]:
                    anonymous.pop()
    return names


def always_alone(text):
    return (re.search(r'^using namespace', text, re.M) is not None
            or re.search(r'^#include <X11/', text, re.M) is not None)


def test_programs():
    """The files of each test program, as tests/CMakeLists.txt groups them."""
    programs = collections.defaultdict(list)
    for path in sorted((ROOT / 'tests').glob('*/**/*_test.cpp')):
        folder = path.relative_to(ROOT / 'tests').parts[0]
        if folder == 'fuzz':
            continue
        kind = 'gui' if path.name.endswith('_gui_test.cpp') else 'plain'
        programs[(folder, kind)].append(path)
    # Xlib's helper for the app tests is added to them by hand.
    programs[('app', 'plain')].append(ROOT / 'tests/support/x_display.cpp')
    return programs


def alone_files():
    alone = []
    for files in test_programs().values():
        kept = []  # (names, words) of the files kept in batches
        for path in sorted(files):
            text = path.read_text(errors='replace')
            names = local_names(text)
            words = set(re.findall(r'\w+', text))
            clash = any(names & other_words or other_names & words
                        for other_names, other_words in kept)
            if clash or always_alone(text):
                alone.append(path.relative_to(ROOT).as_posix())
            else:
                kept.append((names, words))
    return sorted(alone)


if __name__ == '__main__':
    sys.stdout.write(''.join(f + '\n' for f in alone_files()))
