#!/usr/bin/env python3
"""What a screen reader learns of a window through AT-SPI: every object on screen (showing)
under the window titled TITLE of the application with process id PID, one line each,
"role<TAB>name".

    atspi_reader.py PID TITLE

Exits 1 when no such window shows within a few seconds (the application registers with the
accessibility bus once it has started)."""
import sys
import time

import pyatspi


def window_of(pid, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.get_process_id() != pid:
            continue
        for window in application:
            if window is not None and window.name == title:
                return window
    return None


def walk(accessible, lines):
    for child in accessible:
        if child is None:
            continue
        if child.getState().contains(pyatspi.STATE_SHOWING):
            lines.append('%s\t%s' % (child.getRoleName(), child.name or ''))
        walk(child, lines)


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    for _ in range(100):
        window = window_of(pid, title)
        if window is not None:
            lines = []
            walk(window, lines)
            sys.stdout.write('\n'.join(lines) + '\n')
            return 0
        time.sleep(0.1)
    sys.stderr.write('no window "%s" of process %d on the accessibility bus\n' % (title, pid))
    return 1


if __name__ == '__main__':
    sys.exit(main())
