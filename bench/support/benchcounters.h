#ifndef ROAD_BENCH_BENCHCOUNTERS_H
#define ROAD_BENCH_BENCHCOUNTERS_H

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <malloc.h>

// Counters read by bench/report.py. A scenario is named "area/what" and its reference
// "area/what@reference", with the same arguments; the report pairs them by that name.

// "per_item": seconds per item, where one iteration handles `items` items.
inline void setPerItem(benchmark::State &state, double items)
{
    state.counters["per_item"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}

// "target": the highest ratio to the reference that the scenario aims at (none when unset).
inline void setTarget(benchmark::State &state, double ratio)
{
    state.counters["target"] = ratio;
}

// Heap bytes in use (glibc's count of allocated chunks, small and mmapped ones).
inline double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// "mem_per_row": heap bytes that a structure holds per row, measured as the growth of the heap
// in use across building it (glibc mallinfo2), so temporaries freed on the way do not count.
inline void setMemoryPerRow(benchmark::State &state, double bytesBefore, double bytesAfter, double rows)
{
    state.counters["mem_per_row"] = (bytesAfter - bytesBefore) / rows;
}

// The sizes every growing scenario runs at, N = 1 000, 10 000 and 100 000.
inline void itemCounts(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("N")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Nodes of the tree model, and other objects, leave through deleteLater.
inline void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#endif // ROAD_BENCH_BENCHCOUNTERS_H
