"""Facts of running processes read from /proc: a process's children, its
name, its memory (resident, proportional and private), its open descriptors
and its CPU time, for the benchmarks."""

import os


def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                children.setdefault(int(stat_fields(entry)[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def kib_sum(pid, name, keys):
    """The sum of the kB values of `keys` in /proc/PID/`name` (0 when the
    process is gone)."""
    total = 0
    try:
        with open(f"/proc/{pid}/{name}") as f:
            for line in f:
                if line.startswith(keys):
                    total += int(line.split()[1])
    except OSError:
        pass
    return total


def pss_kib(pid):
    return kib_sum(pid, "smaps_rollup", ("Pss:",))


def cpu_ticks(pids):
    """User and system time of the processes, in clock ticks."""
    total = 0
    for pid in pids:
        try:
            fields = stat_fields(pid)
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def rss_kib(pid):
    return kib_sum(pid, "status", ("VmRSS:",))


def private_kib(pid):
    """Private_Clean + Private_Dirty: memory no other process shares, which,
    unlike PSS, does not move with what other processes map."""
    return kib_sum(pid, "smaps_rollup", ("Private_Clean:", "Private_Dirty:"))


def fd_count(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return None


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"
