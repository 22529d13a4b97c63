#!/usr/bin/env python3
"""Prints the machine's cores one a line, the idlest over a second first, so that measures on a
shared machine go where the others' load is not."""

import time


def sample():
    cpus = {}
    with open("/proc/stat") as stat:
        for line in stat:
            name, *fields = line.split()
            if name.startswith("cpu") and name != "cpu":
                values = [int(v) for v in fields]
                cpus[int(name[3:])] = (sum(values), values[3] + values[4])
    return cpus


before = sample()
time.sleep(1)
after = sample()
idle = {cpu: (after[cpu][1] - before[cpu][1]) / max(1, after[cpu][0] - before[cpu][0])
        for cpu in after}
for cpu in sorted(idle, key=lambda c: (-idle[c], c)):
    print(cpu)
