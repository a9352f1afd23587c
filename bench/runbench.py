#!/usr/bin/env python3
"""Runs every benchmark of a build and reports each scenario beside its reference.

usage: runbench.py BUILD_DIR OUT_DIR [--min-time SECONDS] [--repetitions R] [--filter REGEX]
                   [--exclude REGEX]

Every benchmark runs in a process of its own, so that none inherits another's heap or loaded
libraries, R times over, taking turns with its reference; the fastest repetition counts, which
keeps most of a shared machine's noise out of the table. A scenario "area/what" is paired with its reference
"area/what@reference" of the same arguments. Writes OUT_DIR/results.json and OUT_DIR/results.md
and prints the table.
"""
import argparse
import datetime
import glob
import json
import os
import re
import subprocess
import sys

# Name parts that Google Benchmark appends and that are no arguments of the scenario.
RUN_OPTIONS = re.compile(r'^(iterations:\d+|real_time|manual_time|min_time:.*|repeats:\d+)$')
ARGUMENT = re.compile(r'^(\w+):(-?\d+)$')
REGEX_SPECIAL = re.compile(r'([.^$*+?()\[\]{}|\\])')


def split_name(name):
    """'selection/x@floor/V:4/M:100/real_time' -> ('selection/x', 'floor', [('V', 4), ('M', 100)])."""
    parts = name.split('/')
    args = []
    while parts:
        if RUN_OPTIONS.match(parts[-1]):
            parts.pop()
            continue
        match = ARGUMENT.match(parts[-1])
        if not match:
            break
        args.insert(0, (match.group(1), int(match.group(2))))
        parts.pop()
    family = '/'.join(parts)
    scenario, _, reference = family.partition('@')
    return scenario, reference, args


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def run_once(program, name, min_time):
    """One repetition of one benchmark, in a process of its own."""
    command = [program, '--benchmark_filter=^' + REGEX_SPECIAL.sub(r'\\\1', name) + '$',
               '--benchmark_format=json', '--benchmark_min_time=%g' % min_time]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        how = 'signal %d' % -done.returncode if done.returncode < 0 else 'exit code %d' % done.returncode
        return {'name': name, 'error_occurred': True, 'error_message': '%s: %s' % (how, done.stderr.strip()[-300:])}
    runs = [b for b in json.loads(done.stdout)['benchmarks'] if b.get('run_type', 'iteration') == 'iteration']
    return runs[0] if runs else {'name': name, 'error_occurred': True, 'error_message': 'no result'}


def combine(runs):
    """The benchmark's result from its fastest repetition: a shared machine's noise only ever adds
    time. The heap figure is the median."""
    failed = [b for b in runs if b.get('error_occurred')]
    if failed:
        return failed[0]
    result = dict(min(runs, key=lambda b: b.get('per_item', b.get('real_time', 0))),
                  repetitions=len(runs), iterations=sum(b['iterations'] for b in runs))
    if 'mem_per_row' in runs[0]:
        result['mem_per_row'] = median([b['mem_per_row'] for b in runs])
    result['per_item_repetitions'] = [b.get('per_item') for b in runs]
    return result


def run_pair(program, names, min_time, repetitions):
    """A scenario and its reference, their repetitions taking turns, so that a change in the
    machine's load falls on both."""
    runs = {name: [] for name in names}
    for _ in range(repetitions):
        for name in names:
            print('%s %s' % (os.path.basename(program), name), file=sys.stderr, flush=True)
            runs[name].append(run_once(program, name, min_time))
    return [combine(runs[name]) for name in names]


def format_time(seconds):
    if seconds is None:
        return '—'
    for unit, scale in (('s', 1.0), ('ms', 1e-3), ('µs', 1e-6)):
        if seconds >= scale:
            return '%.3g %s' % (seconds / scale, unit)
    return '%.3g ns' % (seconds / 1e-9)


def format_size(value):
    return '—' if value is None else '%.0f B' % value


def format_args(args):
    if len(args) == 1 and args[0][0] == 'N':
        return str(args[0][1])
    return ' '.join('%s=%d' % arg for arg in args) or '—'


def table_rows(benchmarks):
    results = {}
    order = []
    for bench in benchmarks:
        scenario, reference, args = split_name(bench['name'])
        key = (scenario, tuple(args))
        if key not in results:
            results[key] = {'scenario': scenario, 'args': args}
            order.append(key)
        side = 'reference' if reference else 'library'
        entry = results[key]
        entry[side] = bench
        if reference:
            entry['reference_name'] = reference
    rows = []
    for key in order:
        entry = results[key]
        library, reference = entry.get('library'), entry.get('reference')
        row = {'scenario': entry['scenario'], 'arguments': dict(entry['args']),
               'reference': entry.get('reference_name')}
        for side, bench in (('library', library), ('reference', reference)):
            if bench is None:
                continue
            if bench.get('error_occurred'):
                row[side + '_error'] = bench.get('error_message', 'error')
                continue
            row[side + '_per_item'] = bench.get('per_item')
            row[side + '_iterations'] = bench.get('iterations')
            if 'mem_per_row' in bench:
                row[side + '_memory_per_row'] = bench['mem_per_row']
        if library is not None and library.get('target'):
            row['target'] = library['target']
        if row.get('library_per_item') and row.get('reference_per_item'):
            row['ratio'] = row['library_per_item'] / row['reference_per_item']
            if 'target' in row:
                row['meets_target'] = row['ratio'] <= row['target']
        rows.append(row)
    return rows


def markdown(rows, context):
    memory = any('library_memory_per_row' in row for row in rows)
    header = ['scenario', 'N', 'time per item', 'reference', 'reference per item', 'ratio', 'target']
    if memory:
        header += ['memory per row', 'reference memory per row']
    lines = ['# Benchmark results', '',
             '%s, %s; Release build; each benchmark in a process of its own, the fastest of %d '
             'repetitions of at least %g s.' % (context['date'], context['host'], context['repetitions'], context['min_time']), '',
             '| ' + ' | '.join(header) + ' |', '|' + '---|' * len(header)]
    for row in rows:
        arguments = [(k, v) for k, v in row['arguments'].items()]
        ratio = '%.2f×' % row['ratio'] if 'ratio' in row else '—'
        if 'target' in row:
            target = '≤ %g× (%s)' % (row['target'], 'met' if row.get('meets_target') else 'not met')
        else:
            target = '—'
        cells = [row['scenario'], format_args(arguments),
                 row.get('library_error') or format_time(row.get('library_per_item')),
                 row.get('reference') or '—',
                 row.get('reference_error') or format_time(row.get('reference_per_item')),
                 ratio, target]
        if memory:
            cells += [format_size(row.get('library_memory_per_row')), format_size(row.get('reference_memory_per_row'))]
        lines.append('| ' + ' | '.join(cells) + ' |')
    return '\n'.join(lines) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build_dir')
    parser.add_argument('out_dir')
    parser.add_argument('--min-time', type=float, default=0.1)
    parser.add_argument('--repetitions', type=int, default=3)
    parser.add_argument('--filter', default='', help='run only benchmarks whose name matches')
    parser.add_argument('--exclude', default='', help='leave out benchmarks whose name matches')
    options = parser.parse_args()

    programs = sorted(glob.glob(os.path.join(options.build_dir, 'bench', '*', 'bench_*')))
    programs = [p for p in programs if os.path.isfile(p) and os.access(p, os.X_OK)]
    if not programs:
        sys.exit('no benchmark programs in %s/bench' % options.build_dir)
    benchmarks = []
    for program in programs:
        listed = subprocess.run([program, '--benchmark_list_tests'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, check=True)
        names = [line for line in listed.stdout.splitlines() if line.strip()]
        names = [n for n in names if (not options.filter or re.search(options.filter, n))
                 and not (options.exclude and re.search(options.exclude, n))]
        pairs = {}
        for name in names:
            scenario, _, args = split_name(name)
            pairs.setdefault((scenario, tuple(args)), []).append(name)
        for pair in pairs.values():
            benchmarks += run_pair(program, pair, options.min_time, options.repetitions)

    uname = os.uname()
    context = {'date': datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC'),
               'host': '%s %s, %d CPUs, load %.1f' % (uname.sysname, uname.machine, os.cpu_count(), os.getloadavg()[0]),
               'min_time': options.min_time, 'repetitions': options.repetitions}
    rows = table_rows(benchmarks)
    os.makedirs(options.out_dir, exist_ok=True)
    with open(os.path.join(options.out_dir, 'results.json'), 'w') as out:
        json.dump({'context': context, 'results': rows, 'benchmarks': benchmarks}, out, indent=1, ensure_ascii=False)
    text = markdown(rows, context)
    with open(os.path.join(options.out_dir, 'results.md'), 'w') as out:
        out.write(text)
    print(text)


if __name__ == '__main__':
    main()
