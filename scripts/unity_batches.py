#!/usr/bin/env python3
"""Puts the files of each folder library and test program into batches for a
unity build.

The unity build (cmake/FolivantUnity.cmake) compiles each batch as one
translation unit. A batch must mean the same as its files one by one, so two
files share a batch only when neither could change what a name of the other
means: no file-local name of one (anonymous namespace or static: helpers,
constants, types; a using-declaration or alias in the file's namespaces) is
a word of the other or of the project's headers the other includes. Otherwise the two would clash, or
an unqualified call would silently pick the neighbour's overload. Likewise a
file that means GoogleTest's `testing::` unqualified stays apart from the
files that bring in the tests' own folivant::testing, which would hide it.
A file is compiled alone when it
  - has a `using namespace` at file scope, which would reach the files after
    it (but for the standard library's literal operators), or
  - includes Xlib, whose macros (None, Bool, Status ...) rename words, or
  - uses a word Qt's headers rename (emit, slots ...) without including
    Qt itself.
The check reads the text, not the grammar: it errs on the side of apart.

CMake runs it when it configures a unity build:
    scripts/unity_batches.py BATCH_SIZE
prints one line a file: the batch's name, a tab, and the file's path
relative to the source folder; the batch is "-" for a file compiled alone.
"""
import collections
import functools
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


# A name the file brings into one of its namespaces, which the files after
# it in a batch would see: `using a::b::Name;`, `namespace name = a::b;`.
INTRODUCED = re.compile(r'^\s*(?:using\s+(?:typename\s+)?(::)?([\w:]*::(\w+))\s*;'
                        r'|namespace\s+(\w+)\s*=\s*(::)?([\w:]+)\s*;)')


def local_names(text):
    """The file's own names, which a neighbour in a batch could see:
    (names, introduced). names: declared at the top of an anonymous
    namespace, static or const at namespace scope, or #defined; introduced:
    name -> what it stands for, of the names the file brings into its
    namespaces."""
    names = set()
    introduced = {}
    depth = 0
    anonymous = []  # brace depths at which anonymous namespaces opened
    for raw in text.split('\n'):
        line = code_of(raw)
        in_anonymous = anonymous and depth == anonymous[-1] + 1
        # Class members are indented; a line that starts in the first
        # column is at namespace scope, where static and const mean the
        # file's own.
        file_static = re.match(r'^(?:(?:static|const|constexpr)\b|using\s+\w+\s*=)', line) is not None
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
        m = INTRODUCED.match(line)
        if m:
            if m.group(3):
                introduced[m.group(3)] = m.group(2)
            else:
                introduced[m.group(4)] = m.group(6)
        if re.match(r'^\s*namespace\s*\{', line):
            anonymous.append(depth)
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if anonymous and depth == anonymous[-1]:
                    anonymous.pop()
    return names, introduced


def brings_own_testing(text):
    """Whether the file declares folivant::testing or includes a tests/ header (which may)."""
    return (re.search(r'^#include "tests/', text, re.M) is not None
            or re.search(r'namespace folivant::testing|namespace testing\s*\{', text) is not None)


def means_gtest_testing(text):
    """Whether an unqualified `testing::` of the file can only mean GoogleTest's."""
    return not brings_own_testing(text) and re.search(r'(?<![:\w])testing::', text) is not None


def unqualified_words(text):
    """The words of the text that appear somewhere without a scope or an
    object before them (not after ::, . or ->), which a using-declaration
    of a neighbour could reach."""
    return set(re.findall(r'(?<![\w:.])(?<!->)(\w+)', text))


def introduces_for(a, b):
    """Whether a name file a brings into its namespaces is an unqualified
    word of file b that b does not bring in as the same thing."""
    return any(name in b[5] and b[4].get(name) != meant for name, meant in a[4].items())


def apart(a, b):
    """Whether the files a and b, each (names, words, own, gtest, introduced,
    unqualified words), must not share a batch."""
    return bool(a[0] & b[1] or b[0] & a[1] or (a[2] and b[3]) or (a[3] and b[2])
                or introduces_for(a, b) or introduces_for(b, a))


# The standard library's literal namespaces hold only literal operators
# (100ms, "name"s): a neighbour can use those suffixes only after bringing
# in the same operators itself, so using them at file scope changes nothing
# of a neighbour's.
STANDARD_LITERALS = re.compile(r'^using namespace std::(?:literals::)?(?:literals|\w+_literals)\s*;')


# Qt's headers define these words as macros; a neighbour that includes Qt
# would rename them in a file that uses them as names of its own.
QT_KEYWORDS = {'emit', 'signals', 'slots', 'foreach', 'forever'}


OPEN_HEADERS = set()  # the headers header_closure is reading, against include cycles


@functools.lru_cache(maxsize=None)
def header_closure(path):
    """{path: text} of the project's header at path and of the headers it
    includes, directly or through others."""
    found = {path: path.read_text(errors='replace')}
    OPEN_HEADERS.add(path)
    for header in re.findall(r'^#include "([^"]+)"', found[path], re.M):
        included = ROOT / header
        if included not in found and included not in OPEN_HEADERS and included.is_file():
            found.update(header_closure(included))
    OPEN_HEADERS.discard(path)
    return found


def project_headers(text):
    """The texts of the project's headers the text includes, directly or
    through other headers, by path."""
    found = {}
    for header in re.findall(r'^#include "([^"]+)"', text, re.M):
        path = ROOT / header
        if path not in found and path.is_file():
            found.update(header_closure(path))
    return found


def reaches_qt(text):
    """Whether the text includes a Qt header, itself or through the
    project's headers."""
    return any(re.search(r'^#include <Q', t, re.M) is not None
               for t in [text] + list(project_headers(text).values()))


def always_alone(path, text):
    code = '\n'.join(code_of(line) for line in text.split('\n'))
    return (any(not STANDARD_LITERALS.match(line)
                for line in re.findall(r'^using namespace.*$', text, re.M))
            or re.search(r'^#include <X11/', text, re.M) is not None
            or (QT_KEYWORDS & set(re.findall(r'\w+', code)) and not reaches_qt(text)))


def folder_libraries():
    """{folder: the folders whose libraries it links, itself included}, for
    each folder built as a library (folivant_folder_library in its
    CMakeLists.txt), as far as its LIBS and target_link_libraries say."""
    direct = {}
    for lists in sorted(ROOT.glob('*/CMakeLists.txt')):
        text = lists.read_text(errors='replace')
        m = re.search(r'folivant_folder_library\(\s*(\w+)\s+(\w+)([^)]*)\)', text)
        if not m:
            continue
        linked = set(re.findall(r'folivant_(\w+)', m.group(3)))
        for more in re.finditer(r'target_link_libraries\(\s*%s\b([^)]*)\)' % m.group(1), text):
            linked |= set(re.findall(r'folivant_(\w+)', more.group(1)))
        direct[m.group(2)] = linked
    closed = {}
    for folder in direct:
        seen, todo = {folder}, [folder]
        while todo:
            for linked in direct.get(todo.pop(), ()):
                if linked not in seen:
                    seen.add(linked)
                    todo.append(linked)
        closed[folder] = seen
    return closed


def calls_unlinked_folder(text, linked, libraries):
    """Whether a library file includes a header of a folder library its own
    library does not link. The programs that link only part of the folders
    (the tests' peer programs link app/ alone) take no such file from the
    library, and must not get it along with a neighbour in its batch."""
    folders = set(re.findall(r'^#include "(\w+)/', text, re.M))
    return bool((folders & set(libraries)) - linked)


def programs():
    """The files of each folder library, keyed (folder, 'library'), and of
    each test program, keyed (folder, 'plain' or 'gui'), as the CMakeLists
    group them; with each, whether it must be compiled alone."""
    result = collections.defaultdict(list)
    libraries = folder_libraries()
    for folder, linked in sorted(libraries.items()):
        for path in sorted((ROOT / folder).glob('**/*.cpp')):
            if path == ROOT / folder / 'main.cpp':
                continue
            text = path.read_text(errors='replace')
            result[(folder, 'library')].append(
                (path, text, calls_unlinked_folder(text, linked, libraries)))
    for path in sorted((ROOT / 'tests').glob('*/**/*_test.cpp')):
        folder = path.relative_to(ROOT / 'tests').parts[0]
        if folder == 'fuzz':
            continue
        kind = 'gui' if path.name.endswith('_gui_test.cpp') else 'plain'
        result[(folder, kind)].append((path, path.read_text(errors='replace'), False))
    # Xlib's helper for the app tests is added to them by hand.
    helper = ROOT / 'tests/support/x_display.cpp'
    result[('app', 'plain')].append((helper, helper.read_text(errors='replace'), False))
    return result


def batches(batch_size):
    """(batch name or "-", path) for every library and test file.

    Files that must stay apart from many others are placed first, each in
    the first batch with room where it clashes with no file: taken in the
    order of their names, such files ended up in batches of their own once
    the batches that could take them had filled up."""
    result = []
    for (folder, kind), files in sorted(programs().items()):
        program = {'library': 'lib_' + folder, 'gui': folder + '_gui'}.get(kind, folder)
        placed = []  # (relative path, traits) of the files that may share a batch
        for path, text, alone in sorted(files):
            relative = path.relative_to(ROOT).as_posix()
            if alone or always_alone(path, text):
                result.append(('-', relative))
                continue
            names, introduced = local_names(text)
            # A neighbour's own names could also clash with, or overload,
            # what the file's headers declare.
            seen = ' '.join([text] + list(project_headers(text).values()))
            traits = (names, set(re.findall(r'\w+', seen)),
                      brings_own_testing(text), means_gtest_testing(text), introduced,
                      unqualified_words(text))
            placed.append((relative, traits))
        clashes = [{j for j, (_, other) in enumerate(placed) if j != i and apart(traits, other)}
                   for i, (_, traits) in enumerate(placed)]
        order = sorted(range(len(placed)), key=lambda i: (-len(clashes[i]), placed[i][0]))
        batches = []  # lists of indexes into placed
        for i in order:
            for batch in batches:
                if len(batch) < batch_size and not clashes[i].intersection(batch):
                    batch.append(i)
                    break
            else:
                batches.append([i])
        for number, batch in enumerate(batches):
            name = '%s_%d' % (program, number) if len(batch) > 1 else '-'
            result.extend((name, placed[i][0]) for i in sorted(batch))
    return result


if __name__ == '__main__':
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit('usage: unity_batches.py BATCH_SIZE')
    sys.stdout.write(''.join('%s\t%s\n' % line for line in batches(int(sys.argv[1]))))
