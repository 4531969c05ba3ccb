#!/usr/bin/env python3
"""Fails on an include that the folders' own READMEs forbid.

The rules are read from the READMEs, so the written rule and the enforced one cannot drift:
- ledger/README.md's table: each ledger folder's "May use" column;
- a line "May use `ledger/` and nothing else" in shell/README.md and companion/README.md;
- operating-system headers only in files named *_windows.* or *_posix.* and in shell/win32/.

    tools/check_includes.py [ROOT]

Prints one line per forbidden include (file:line: what and why) and exits 1 when there is any.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
BACKTICKED = re.compile(r'`([^`]+)`')
SOURCE_SUFFIXES = {'.h', '.cpp', '.c'}

# Headers of the operating system; the C and C++ standard libraries are not among them.
SYSTEM_HEADER = re.compile(
    r'^(windows|winbase|winuser|winnt|winreg|shlobj|shellapi|shlwapi|commctrl|commdlg|objbase|'
    r'wtsapi32|powrprof|dwmapi|uxtheme|psapi|tlhelp32|sddl|aclapi|accctrl|winternl|ntstatus|'
    r'ktmw32|knownfolders|combaseapi|processthreadsapi|versionhelpers|io|direct|'
    r'unistd|fcntl|dirent|pwd|dlfcn|pthread|poll|signal)\.h$|^(sys|linux|netinet|arpa)/',
    re.IGNORECASE)


def ledger_rules(root):
    """Folder inside ledger/ ('' for the domain itself) -> the ledger folders it may include."""
    rules = {}
    listed = []
    table = (root / 'ledger' / 'README.md').read_text(encoding='utf-8')
    for line in table.splitlines():
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) != 3 or cells[0] in ('Folder', '') or set(cells[0]) <= set('-:'):
            continue
        folder = '' if cells[0] == '(here)' else cells[0].strip('`').rstrip('/')
        may_use = cells[2]
        allowed = {folder}
        if 'all of the above' in may_use:
            allowed.update(listed)
        if 'the domain' in may_use:
            allowed.add('')
        allowed.update(name.rstrip('/') for name in BACKTICKED.findall(may_use) if name.endswith('/'))
        rules[folder] = allowed
        listed.append(folder)
    if not rules:
        sys.exit('check_includes.py: no "May use" table found in ledger/README.md')
    return rules


def top_level_may_use(root, folder):
    """The top-level folders that `folder`'s README lets it include, itself included."""
    readme = root / folder / 'README.md'
    for line in readme.read_text(encoding='utf-8').splitlines():
        if line.startswith('May use '):
            clause = line.split(';')[0]
            return {folder} | {name.rstrip('/') for name in BACKTICKED.findall(clause)}
    sys.exit(f'check_includes.py: {readme} has no "May use" line')


def ledger_folder(path):
    """'' for a file of the domain, else its folder below ledger/ (path is relative to the root)."""
    parts = path.parts
    return parts[1] if len(parts) > 2 else ''


def may_hold_system_headers(path):
    stem = path.stem
    return stem.endswith('_windows') or stem.endswith('_posix') or path.parts[:2] == ('shell', 'win32')


def check(root):
    rules = ledger_rules(root)
    top_rules = {'ledger': {'ledger'}}
    for folder in ('shell', 'companion'):
        top_rules[folder] = top_level_may_use(root, folder)
    breaches = []
    for top in top_rules:
        for file in sorted((root / top).rglob('*')):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            rel = file.relative_to(root)
            for number, line in enumerate(file.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, header = match.groups()
                where = f'{rel}:{number}: {header}'
                if bracket == '<':
                    if SYSTEM_HEADER.search(header) and not may_hold_system_headers(rel):
                        breaches.append(f'{where}: a system header outside a *_windows or *_posix file')
                    continue
                target_top = header.split('/')[0]
                if target_top not in top_rules:
                    continue  # a header beside the file, or a library's
                if target_top not in top_rules[top]:
                    breaches.append(f'{where}: {top}/ may not use {target_top}/ ({top}/README.md)')
                elif top == 'ledger' and target_top == 'ledger':
                    source = ledger_folder(rel)
                    target = ledger_folder(pathlib.PurePath(header))
                    if source in rules and target not in rules[source]:
                        name = f'ledger/{source}/' if source else 'ledger/'
                        breaches.append(f'{where}: {name} may not use ledger/{target}/ (ledger/README.md)')
    return breaches


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    breaches = check(root)
    for breach in breaches:
        print(breach)
    if breaches:
        print(f'{len(breaches)} include(s) break the folders\' rules')
        return 1
    print('every include keeps its folder\'s rules')
    return 0


if __name__ == '__main__':
    sys.exit(main())
