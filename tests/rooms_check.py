#!/usr/bin/env python3
"""The walls between layers and rooms, checked on the sources.

Layers: core < sources < shell; a file includes only from its own layer or
one below. Inside core, the rooms are floors, from the bottom:
base < text < reading/decompression < reading < matching < lists < filtering;
a file includes only from its own room or one below. Every file of core
lives in a room. Exits 1 naming each include that goes up."""
import os
import re
import sys

ROOMS = ['base', 'text', 'reading/decompression', 'reading', 'matching', 'lists', 'filtering']
LAYERS = ['core', 'sources', 'shell']
INCLUDE = re.compile(r'^\s*#\s*include\s+"((core|sources|shell)/[^"]+)"', re.M)


def room_of(path):
    """The room of a core file: its folder below core/."""
    return os.path.dirname(path)[len('core/'):]


def floor(path):
    if path.startswith('core/'):
        return (0, ROOMS.index(room_of(path)) if room_of(path) in ROOMS else -1)
    return (LAYERS.index(path.split('/')[0]), 0)


def main(top):
    os.chdir(top)
    problems = []
    for layer in LAYERS:
        for folder, _, names in os.walk(layer):
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(folder, name)
                if layer == 'core' and room_of(path) not in ROOMS:
                    problems.append('%s is in no room of core/' % path)
                    continue
                text = open(path, encoding='utf-8', errors='replace').read()
                for target, _ in INCLUDE.findall(text):
                    if not os.path.exists(target):
                        problems.append('%s includes %s, which is not there' % (path, target))
                    elif floor(target) > floor(path):
                        problems.append('%s includes %s, above it' % (path, target))
    for p in problems:
        print(p)
    print('%d includes go up or astray' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')))
