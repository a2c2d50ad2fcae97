#!/usr/bin/env python3
"""Puts the test files of each test program into batches for a unity build.

The unity build (cmake/FolivantUnity.cmake) compiles each batch as one
translation unit. A batch must mean the same as its files one by one, so two
files share a batch only when neither could change what a name of the other
means: no file-local name of one (anonymous namespace or static: helpers,
constants, types) is a word of the other. Otherwise the two would clash, or
an unqualified call would silently pick the neighbour's overload. Likewise a
file that means GoogleTest's `testing::` unqualified stays apart from the
files that bring in the tests' own folivant::testing, which would hide it.
A file is compiled alone when it
  - has a `using namespace` at file scope, which would reach the files after
    it, or
  - includes Xlib, whose macros (None, Bool, Status ...) rename words.
The check reads the text, not the grammar: it errs on the side of apart.

CMake runs it when it configures a unity build:
    scripts/unity_batches.py BATCH_SIZE
prints one line a file: the batch's name, a tab, and the file's path
relative to the source folder; the batch is "-" for a file compiled alone.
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


def brings_own_testing(text):
    """Whether the file declares folivant::testing or includes a tests/ header (which may)."""
    return (re.search(r'^#include "tests/', text, re.M) is not None
            or re.search(r'namespace folivant::testing|namespace testing\s*\{', text) is not None)


def means_gtest_testing(text):
    """Whether an unqualified `testing::` of the file can only mean GoogleTest's."""
    return not brings_own_testing(text) and re.search(r'(?<![:\w])testing::', text) is not None


def apart(a, b):
    """Whether the files a and b, each (names, words, own, gtest), must not share a batch."""
    return bool(a[0] & b[1] or b[0] & a[1] or (a[2] and b[3]) or (a[3] and b[2]))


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


def batches(batch_size):
    """(batch name or "-", path) for every test file."""
    result = []
    for (folder, kind), files in sorted(test_programs().items()):
        program = folder + ('_gui' if kind == 'gui' else '')
        batches = []  # lists of (path, names, words)
        for path in sorted(files):
            text = path.read_text(errors='replace')
            relative = path.relative_to(ROOT).as_posix()
            if always_alone(text):
                result.append(('-', relative))
                continue
            traits = (local_names(text), set(re.findall(r'\w+', text)),
                      brings_own_testing(text), means_gtest_testing(text))
            for batch in batches:
                if len(batch) < batch_size and not any(apart(traits, other) for _, other in batch):
                    batch.append((relative, traits))
                    break
            else:
                batches.append([(relative, traits)])
        for number, batch in enumerate(batches):
            name = '%s_%d' % (program, number) if len(batch) > 1 else '-'
            result.extend((name, relative) for relative, _ in batch)
    return result


if __name__ == '__main__':
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit('usage: unity_batches.py BATCH_SIZE')
    sys.stdout.write(''.join('%s\t%s\n' % line for line in batches(int(sys.argv[1]))))
